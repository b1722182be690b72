// IKRSocket over Winsock, and the host and address helpers.
// Winsock must come before the rest of the Windows headers.
#include <winsock2.h>

#include <iphlpapi.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRCoreInterfaceIDs.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRSocket.h"
#include "KRString.h"

namespace {

const char kSocketSourceFile[] = "krcore/source/win/WIN_KRSocket";
constexpr int32_t kCreateFailedLine = 108;
constexpr int32_t kSocketErrorLine = 256;
constexpr int kConnectAttempts = 20;
constexpr int kMaxWaitHandles = 64;
// How long Close waits for the peer to finish after shutting down sending: an
// unresponsive peer must not hold the caller forever.
constexpr float kCloseDrainSeconds = 1.0f;
constexpr float kConnectSeconds = 10.0f;

bool gWinsockStarted = false;

// The texts of the socket failures; ^0 stands for the port.
const char* const kSocketMessages[] = {
    "",
    "Cannot bind a socket to port ^0.",
    "Cannot listen on port ^0.",
    "Cannot wait for a connection on port ^0.",
    "Cannot connect to port ^0.",
};

// messageNumber is an index into kSocketMessages. With number 2 and value 8080 the text becomes
// "Cannot listen on port 8080."
[[noreturn]] void ThrowSocketError(int32_t messageNumber, int32_t value)
{
    std::string text = kSocketMessages[messageNumber];
    const size_t at = text.find("^0");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(value));
    TKRString* message = new TKRDynamicString(text.c_str());
    KRThrow(KRErrFailed, message, kSocketSourceFile, kSocketErrorLine);
}

// Splits seconds into whole seconds and microseconds: 1.5 becomes 1 and 500000. Negative times
// count as 0, which makes select poll without waiting.
timeval ToTimeval(float seconds)
{
    if (seconds < 0)
        seconds = 0;
    timeval value;
    value.tv_sec = static_cast<long>(seconds);
    value.tv_usec = static_cast<long>((seconds - static_cast<float>(value.tv_sec)) * 1000000.0f);
    return value;
}

bool IsReadable(SOCKET handle, float seconds)
{
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(handle, &readSet);
    timeval timeout = ToTimeval(seconds);
    // Winsock ignores the first argument. A socket also counts as readable when the peer has
    // closed, so the next recv may return 0. Timeout and error both give false.
    return select(0, &readSet, nullptr, nullptr, &timeout) > 0;
}

class TKRSocket : public TKRSMPCountedObject, public IKRSocket {
public:
    KR_CLASS_ALLOCATION

    ~TKRSocket() override
    {
        if (fHandle != INVALID_SOCKET)
            Close();
    }

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != g_KRSocketInterfaceID)
            return TKRSMPCountedObject::QueryInterface(id, slot);
        if (!slot)
            return KRErrBadParameter;
        // slot must point to a TKRCountedPtr<IKRSocket>; any other pointer type would be
        // overwritten wrongly.
        KRAssignCountedRef<IKRSocket>(static_cast<TKRCountedPtr<IKRSocket>*>(slot)->GetCell(),
                                      this);
        return KRNoErr;
    }
    // Sends the interface's counting to the base object, so references taken through either base
    // share one count.
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    // Starts Winsock if needed and remembers the port for Bind, Connect and SendTo. An open handle
    // is overwritten, not closed, so call Close before creating again. An unknown kind makes no
    // socket and ends in the same exception as a system failure.
    void Create(int32_t kind, int32_t port) override
    {
        KRStartWinsock();
        fPort = port;
        fHandle = INVALID_SOCKET;
        fKind = kind;
        if (kind == KRSocketStream) {
            fHandle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            if (fHandle != INVALID_SOCKET) {
                BOOL on = TRUE;
                // This has an effect only if set before Bind.
                setsockopt(fHandle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&on),
                           sizeof on);
            }
        } else if (kind == KRSocketDatagram) {
            fHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        }
        if (fHandle == INVALID_SOCKET) {
            TKRString* message = new TKRDynamicString("Error while creating a socket");
            KRThrow(KRErrFailed, message, kSocketSourceFile, kCreateFailedLine);
        }
    }

    // The port given to Create is the destination port here. The terminating zero is sent as well,
    // so "abc" goes out as 4 bytes.
    int32_t SendTo(uint32_t address, const TKRString& text) override
    {
        BOOL on = TRUE;
        // Without this option the system refuses to send to a broadcast address.
        setsockopt(fHandle, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on);
        sockaddr_in to = Address(address);
        return sendto(fHandle, text.GetCString(), static_cast<int>(text.GetByteLength() + 1), 0,
                      reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    void Bind() override
    {
        // INADDR_ANY accepts traffic on all local interfaces.
        sockaddr_in local = Address(INADDR_ANY);
        if (bind(fHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR)
            ThrowSocketError(1, fPort);
    }

    bool WaitReadable(float timeoutSeconds) override
    {
        return fHandle != INVALID_SOCKET && IsReadable(fHandle, timeoutSeconds);
    }

    void Listen() override
    {
        // Listen binds by itself. A socket can be bound once, so a separate Bind before it would
        // make this one fail.
        Bind();
        if (listen(fHandle, 128) == SOCKET_ERROR)
            ThrowSocketError(2, fPort);
    }

    // Waits for a connection and moves it into target, which must be a TKRSocket. A timeout, a
    // null target or a foreign implementation gives false; only a failed wait throws.
    bool Accept(IKRSocket* target, float timeoutSeconds) override
    {
        TKRSocket* into = dynamic_cast<TKRSocket*>(target);
        fd_set readSet;
        FD_ZERO(&readSet);
        FD_SET(fHandle, &readSet);
        timeval timeout = ToTimeval(timeoutSeconds);
        const int ready = select(0, &readSet, nullptr, nullptr, &timeout);
        if (ready == SOCKET_ERROR)
            ThrowSocketError(3, fPort);
        if (ready == 0 || into == nullptr)
            return false;
        sockaddr_in peer;
        int peerSize = sizeof peer;
        SOCKET accepted = accept(fHandle, reinterpret_cast<sockaddr*>(&peer), &peerSize);
        if (accepted == INVALID_SOCKET)
            return false;
        // The target's old connection is closed only after a new one has arrived. That Close may
        // itself wait for the old peer.
        if (into->fHandle != INVALID_SOCKET)
            into->Close();
        into->fHandle = accepted;
        into->fPort = 0;
        // An accepted connection is a stream whatever the target was before, and Close decides by
        // fKind whether to drain.
        into->fKind = KRSocketStream;
        return true;
    }

    // Returns true or throws; it never returns false.
    bool Connect(const char* dottedAddress) override
    {
        uint32_t parsed = 0;
        KRParseIPAddress(dottedAddress, parsed);
        sockaddr_in remote = Address(parsed);
        for (int attempt = 1;; ++attempt) {
            const int error = ConnectWithin(remote);
            if (error == 0)
                return true;
            // Only an address in use is worth waiting for, since it may come free. There are up to
            // 20 attempts with a second between them, so at most 19 pauses; other errors throw at
            // once.
            if (error == WSAEADDRINUSE && attempt < kConnectAttempts) {
                Sleep(1000);
                continue;
            }
            ThrowSocketError(4, fPort);
        }
    }

    // May return fewer bytes than asked for, 0 once the peer has finished sending, and
    // SOCKET_ERROR on failure. Callers that need a full length must loop.
    int32_t Receive(void* buffer, int32_t length) override
    {
        return recv(fHandle, static_cast<char*>(buffer), length, 0);
    }

    int32_t Send(const void* buffer, int32_t length) override
    {
        return send(fHandle, static_cast<const char*>(buffer), length, 0);
    }

    bool IsClosed() override { return fHandle == INVALID_SOCKET; }

    void Close() override
    {
        if (fHandle != INVALID_SOCKET) {
            if (fKind == KRSocketStream) {
                // Tells the peer that nothing more will come, then reads away what it still sends.
                // Closing with unread data can reset the connection and lose bytes that were sent
                // but not yet delivered. The time limit applies to each wait.
                shutdown(fHandle, SD_SEND);
                char rest[10];
                while (IsReadable(fHandle, kCloseDrainSeconds) &&
                       recv(fHandle, rest, sizeof rest, 0) > 0) {
                }
            }
            closesocket(fHandle);
        }
        // Marks the object as closed, so a second Close does nothing.
        fHandle = INVALID_SOCKET;
    }

    SOCKET GetHandle() const { return fHandle; }

private:
    // One connect that gives up after kConnectSeconds instead of waiting on a peer
    // that never answers; 0 or the Winsock error.
    int ConnectWithin(const sockaddr_in& remote)
    {
        // In this mode connect returns at once with WSAEWOULDBLOCK, and select can wait for the
        // outcome with a time limit.
        u_long nonBlocking = 1;
        if (ioctlsocket(fHandle, FIONBIO, &nonBlocking) == SOCKET_ERROR)
            return WSAGetLastError();
        int error = 0;
        if (connect(fHandle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) ==
            SOCKET_ERROR) {
            error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                // Winsock reports a finished connect in the write set and a failed one in the
                // error set, so both must be watched.
                fd_set writeSet, errorSet;
                FD_ZERO(&writeSet);
                FD_ZERO(&errorSet);
                FD_SET(fHandle, &writeSet);
                FD_SET(fHandle, &errorSet);
                timeval timeout = ToTimeval(kConnectSeconds);
                const int ready = select(0, nullptr, &writeSet, &errorSet, &timeout);
                if (ready == 0) {
                    error = WSAETIMEDOUT;
                } else if (ready == SOCKET_ERROR) {
                    error = WSAGetLastError();
                } else {
                    int soError = 0;
                    int size = sizeof soError;
                    getsockopt(fHandle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError),
                               &size);
                    // A socket in the error set has failed even if SO_ERROR holds 0. It is then
                    // reported as refused, because 0 would mean connected to the caller.
                    error =
                        FD_ISSET(fHandle, &errorSet) && soError == 0 ? WSAECONNREFUSED : soError;
                }
            }
        }
        // Reached on success and failure alike: Send, Receive and Accept expect a blocking socket,
        // and so does a further attempt by Connect.
        u_long blocking = 0;
        ioctlsocket(fHandle, FIONBIO, &blocking);
        return error;
    }

    // The address is already in network byte order and is stored as it is; only the port needs
    // converting. Port 8080, hex 1F90, is stored as the bytes 1F 90.
    sockaddr_in Address(uint32_t address) const
    {
        sockaddr_in result;
        std::memset(&result, 0, sizeof result);
        result.sin_family = AF_INET;
        result.sin_addr.s_addr = address;
        result.sin_port = htons(static_cast<u_short>(fPort));
        return result;
    }

    int32_t fPort = -1;
    SOCKET fHandle = INVALID_SOCKET;
    int32_t fKind = 2;
};

} // namespace

// The new object holds no system socket until Create is called or Accept fills it.
void KRNewSocket(TKRCountedPtr<IKRSocket>& out)
{
    TKRCountedPtrOut<IKRSocket> cell(&out);
    cell.AdoptNew(new TKRSocket);
}

// Must run before other Winsock calls. Create does so itself, but KRGetHostName and
// KRGetLocalAddress do not, so their callers have to see to it.
void KRStartWinsock()
{
    if (gWinsockStarted)
        return;
    WSADATA data;
    WSAStartup(MAKEWORD(1, 0), &data);
    gWinsockStarted = true;
}

// If the system gives no name, the string is left unchanged.
void KRGetHostName(TKRString& name)
{
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) == 0) {
        buffer[sizeof buffer - 1] = 0;
        name.SetCString(buffer);
    }
}

// Picks the first local IPv4 address that agrees with wanted in the bits set in mask, otherwise
// the first address of all. A mask of 0 matches at once. The result is 0 when the host cannot be
// looked up.
void KRGetLocalAddress(uint32_t& address, uint32_t wanted, uint32_t mask)
{
    address = 0;
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        return;
    name[sizeof name - 1] = 0;
    hostent* host = gethostbyname(name);
    if (host == nullptr || host->h_addr_list == nullptr || host->h_length != 4)
        return;
    for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
        uint32_t candidate;
        std::memcpy(&candidate, *entry, 4);
        if ((candidate & mask) == (wanted & mask)) {
            address = candidate;
            return;
        }
    }
    if (host->h_addr_list[0] != nullptr)
        std::memcpy(&address, host->h_addr_list[0], 4);
}

// Gives INADDR_NONE for null or unreadable text. The broadcast address with all bits set has the
// same value and cannot be told apart from a failure.
uint32_t KRParseIPAddress(const char* dotted, uint32_t& address)
{
    address = dotted != nullptr ? inet_addr(dotted) : INADDR_NONE;
    return address;
}

void KRFormatIPAddress(uint32_t address, TKRString& text)
{
    in_addr value;
    value.s_addr = address;
    // The text lies in a buffer owned by Winsock that later calls on the same thread reuse.
    const char* dotted = inet_ntoa(value);
    if (dotted != nullptr)
        text.SetCString(dotted);
}

void KRGetPrimaryIPAddress(uint32_t& address, uint32_t& mask)
{
    address = 0;
    mask = 0;
    // Enough for a table with one entry: 4 bytes of count and a row of 24. With more entries the
    // call fails and puts the needed size here for the second try.
    ULONG size = 28;
    std::vector<uint8_t> buffer(size);
    DWORD result = GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data()), &size, FALSE);
    if (result == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(size);
        result = GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data()), &size, FALSE);
    }
    if (result != NO_ERROR)
        return;
    const MIB_IPADDRTABLE* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
    if (table->dwNumEntries == 0)
        return;
    // The first entry stands in when none is both primary and connected.
    const MIB_IPADDRROW* chosen = &table->table[0];
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const unsigned type = table->table[i].wType;
        if ((type & MIB_IPADDR_PRIMARY) != 0 && (type & MIB_IPADDR_DISCONNECTED) == 0) {
            chosen = &table->table[i];
            break;
        }
    }
    address = chosen->dwAddr;
    mask = chosen->dwMask;
}

// Returns the index of the first socket found readable, or -1 on timeout, on error or when there
// is nothing to wait for. Sockets from the 65th on are not looked at.
int32_t KRWaitAnySocketReadable(IKRSocket* const* sockets, int32_t count, float timeoutSeconds)
{
    fd_set readSet;
    FD_ZERO(&readSet);
    std::vector<SOCKET> handles;
    for (int32_t i = 0; i < count && i < kMaxWaitHandles; ++i) {
        TKRSocket* s = dynamic_cast<TKRSocket*>(sockets[i]);
        const SOCKET handle = s != nullptr ? s->GetHandle() : INVALID_SOCKET;
        // Closed and null sockets get a place too, so positions in handles stay equal to positions
        // in sockets.
        handles.push_back(handle);
        if (handle != INVALID_SOCKET)
            FD_SET(handle, &readSet);
    }
    // Winsock's select fails when it is given no socket at all.
    if (readSet.fd_count == 0)
        return -1;
    timeval timeout = ToTimeval(timeoutSeconds);
    if (select(0, &readSet, nullptr, nullptr, &timeout) <= 0)
        return -1;
    // select has reduced the set to the ready sockets, so its first element is traced back to its
    // position. If just the third of three sockets is ready, the answer is 2.
    for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i] == readSet.fd_array[0])
            return static_cast<int32_t>(i);
    return -1;
}
