/*
 * Serves scripted HTTP answers from one worker thread, one connection at a time. The constructor
 * binds the listener and starts Run, which loops in Serve; Answer then reads a request head,
 * records it, sends the reply and waits for the client to close. The sockets are non-blocking and
 * are used only after Ready reports them, so the worker keeps coming back to fStop. fLock guards
 * the recorded requests and the connection count, which tests read from their own thread. The free
 * functions at the end pick a port and take recorded heads apart.
 */
#include "KRTestHttpServer.h"

#include <cstdio>

#include "KRJoinThread.h"

namespace {

// How long one connection may take at most, and how often the worker looks at the
// stop flag while it waits.
constexpr DWORD KRConnectionTimeout = 5000;
constexpr long KRPollMicroseconds = 50000;
constexpr size_t KRMaxHead = 64 * 1024;

// Waits for the socket to become readable (or writable), at most one poll interval.
bool Ready(SOCKET socket, bool forWriting)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait = {0, KRPollMicroseconds};
    // Winsock ignores select's first argument. A timeout (0) and an error (-1) both come back as
    // false, so callers loop and check their own limits.
    return select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &wait) > 0;
}

bool NonBlocking(SOCKET socket)
{
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

std::string Lower(std::string text)
{
    // Changes only ASCII letters, whatever the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

KRTestHttpServer::KRTestHttpServer(std::vector<KRHttpAnswer> answers) : fAnswers(std::move(answers))
{
    // Comes before the early returns because the destructor deletes the lock in every case.
    InitializeCriticalSection(&fLock);
    WSADATA data;
    fWinsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!fWinsock)
        return;
    fListener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fListener == INVALID_SOCKET)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    int length = sizeof address;
    if (bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(fListener, 4) != 0 || !NonBlocking(fListener))
        return;
    // The system chose the port during bind, so it is read back through getsockname. The thread
    // starts last, when the listener and port it relies on are set; an early return leaves fThread
    // null, which Running reports.
    fPort = ntohs(address.sin_port);
    fThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

KRTestHttpServer::~KRTestHttpServer()
{
    InterlockedExchange(&fStop, 1);
    // One connection can take about 11 seconds: 5 to read, 5 to send and 1 to wait for the
    // client's end. The 15 allowed here cover that, and the listener is closed only afterwards
    // because the worker uses it.
    if (fThread && !KRJoinThread(fThread, 3 * KRConnectionTimeout))
        std::printf("[ SERVER   ] the test server's worker did not end in time\n");
    if (fListener != INVALID_SOCKET)
        closesocket(fListener);
    if (fWinsock)
        WSACleanup();
    DeleteCriticalSection(&fLock);
}

std::string KRTestHttpServer::BoundAddress() const
{
    sockaddr_in address = {};
    int length = sizeof address;
    if (getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::string();
    // In host order the first part is the top byte: 0x7F000001 gives 127.0.0.1.
    const uint32_t a = ntohl(address.sin_addr.s_addr);
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

std::string KRTestHttpServer::UniquePath(const std::string& stem)
{
    static LONG count = 0;
    char path[160];
    // The process id separates processes running at once, the counter separates calls within one
    // tick, and the ticks separate a later process that gets the same id.
    std::snprintf(path, sizeof path, "/%s-%lu-%ld-%llu", stem.c_str(), GetCurrentProcessId(),
                  InterlockedIncrement(&count), static_cast<unsigned long long>(GetTickCount64()));
    return path;
}

std::string KRTestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(fPort) + path;
}

std::vector<std::string> KRTestHttpServer::Requests() const
{
    EnterCriticalSection(&fLock);
    std::vector<std::string> requests = fRequests;
    LeaveCriticalSection(&fLock);
    return requests;
}

int KRTestHttpServer::Connections() const
{
    EnterCriticalSection(&fLock);
    const int connections = fConnections;
    LeaveCriticalSection(&fLock);
    return connections;
}

DWORD WINAPI KRTestHttpServer::Run(void* self)
{
    static_cast<KRTestHttpServer*>(self)->Serve();
    return 0;
}

void KRTestHttpServer::Serve()
{
    while (!fStop) {
        if (!Ready(fListener, false))
            continue;
        SOCKET connection = accept(fListener, nullptr, nullptr);
        // The client may be gone between select and accept; the non-blocking listener then returns
        // at once instead of hanging the worker.
        if (connection == INVALID_SOCKET)
            continue;
        // Counted before anything is read, so Connections can exceed the number of recorded
        // requests.
        EnterCriticalSection(&fLock);
        ++fConnections;
        LeaveCriticalSection(&fLock);
        if (NonBlocking(connection))
            Answer(connection);
        closesocket(connection);
    }
}

void KRTestHttpServer::Answer(SOCKET connection)
{
    std::string head;
    if (!ReadHead(connection, head))
        return;
    // The script advances by complete request heads, so a connection that sends none uses up no
    // answer. The head is recorded before the reply goes out, so a client that has its answer will
    // find its request in Requests.
    size_t index = 0;
    EnterCriticalSection(&fLock);
    fRequests.push_back(head);
    index = fRequests.size() - 1;
    LeaveCriticalSection(&fLock);

    KRHttpAnswer answer;
    if (index < fAnswers.size())
        answer = fAnswers[index];
    else {
        answer.status = 500;
        answer.reason = "Not scripted";
    }
    std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    for (const std::string& line : answer.headers)
        bytes += line + "\r\n";
    bytes += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += answer.body;
    if (!SendAll(connection, bytes))
        return;
    // Closed while the client still has bytes unread, the connection would be reset
    // and the client could lose the end of the answer: wait for its end first.
    shutdown(connection, SD_SEND);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = GetTickCount();
    char rest[1024];
    while (!fStop && GetTickCount() - start < 1000) {
        // Leftover input, such as a request body, is read and dropped; 0 means the client closed
        // its side, and a negative result is an error.
        if (Ready(connection, false) && recv(connection, rest, sizeof rest, 0) <= 0)
            break;
    }
}

bool KRTestHttpServer::ReadHead(SOCKET connection, std::string& head)
{
    const DWORD start = GetTickCount();
    char chunk[4096];
    while (!fStop && GetTickCount() - start < KRConnectionTimeout && head.size() < KRMaxHead) {
        if (!Ready(connection, false))
            continue;
        const int got = recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        head.append(chunk, got);
        // Searches all the text so far, since the empty line may be split between two reads.
        const size_t end = head.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Cuts off body bytes that came along: after "GET / HTTP/1.1" the end is found at 14,
            // so 18 bytes stay.
            head.resize(end + 4);
            return true;
        }
    }
    return false;
}

bool KRTestHttpServer::SendAll(SOCKET connection, const std::string& bytes)
{
    const DWORD start = GetTickCount();
    size_t sent = 0;
    while (sent < bytes.size() && !fStop && GetTickCount() - start < KRConnectionTimeout) {
        if (!Ready(connection, true))
            continue;
        const int count =
            send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        // send may take only part of the bytes, and the next round goes on from there. A full send
        // buffer is no failure, just a reason to wait again.
        if (count > 0)
            sent += count;
        else if (WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
    }
    return sent == bytes.size();
}

uint16_t KRFreeLoopbackPort()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    uint16_t port = 0;
    // The probe is bound but never listens, and closing it gives the port up. Another program
    // could take it afterwards, so use the number soon.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe != INVALID_SOCKET) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        closesocket(probe);
    }
    WSACleanup();
    return port;
}

// Without a space, find returns npos and the whole text is returned.
std::string KRHttpRequestMethod(const std::string& head) { return head.substr(0, head.find(' ')); }

std::string KRHttpRequestPath(const std::string& head)
{
    // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 are taken.
    const size_t first = head.find(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t second = head.find(' ', first + 1);
    return head.substr(first + 1,
                       second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string KRHttpRequestHeader(const std::string& head, const std::string& name)
{
    // The colon is part of the match, so "Accept" does not find "Accept-Encoding".
    const std::string wanted = Lower(name) + ":";
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        line += 2;
        const size_t end = head.find("\r\n", line);
        // An empty line ends the headers, so nothing after it is searched. The first matching
        // header wins.
        if (end == std::string::npos || end == line)
            break;
        const std::string text = head.substr(line, end - line);
        if (Lower(text.substr(0, wanted.size())) == wanted) {
            size_t value = wanted.size();
            while (value < text.size() && text[value] == ' ')
                ++value;
            return text.substr(value);
        }
        line = end;
    }
    return std::string();
}
