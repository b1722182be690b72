// Plain IPv4 sockets: TCP stream sockets (kind 0) and UDP datagram sockets (kind 1)
// bound to one port. Addresses are 32-bit values in network byte order; ports are in
// host order.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class TKRString;

enum : int32_t {
    KRSocketStream = 0,
    KRSocketDatagram = 1,
};

class IKRSocket : public IKRUnknown {
public:
    // Raises KRErrFailed when no socket could be made (also for an unknown kind).
    virtual void Create(int32_t kind, int32_t port) = 0;
    // Broadcasts the text and its NUL to the address at the socket's port.
    virtual int32_t SendTo(uint32_t address, const TKRString& text) = 0;
    virtual void Bind() = 0;
    virtual bool WaitReadable(float timeoutSeconds) = 0;
    // Binds, then listens.
    virtual void Listen() = 0;
    // The target takes the accepted connection; false when none came in time.
    virtual bool Accept(IKRSocket* target, float timeoutSeconds) = 0;
    virtual bool Connect(const char* dottedAddress) = 0;
    // The platform's results: a count, 0 at an orderly end, negative on an error.
    virtual int32_t Receive(void* buffer, int32_t length) = 0;
    virtual int32_t Send(const void* buffer, int32_t length) = 0;
    virtual bool IsClosed() = 0;
    virtual void Close() = 0;

protected:
    ~IKRSocket() = default;
};

// Releases what out held and stores a new, not yet created socket.
void KRNewSocket(TKRCountedPtr<IKRSocket>& out);

// Starts the platform's sockets once; later calls do nothing.
void KRStartWinsock();
// The host's name; unchanged when it cannot be had.
void KRGetHostName(TKRString& name);
// The first address of this host whose bits under the mask equal the wanted one's,
// else the host's first address; 0 when the host has none.
void KRGetLocalAddress(uint32_t& address, uint32_t wanted, uint32_t mask);
uint32_t KRParseIPAddress(const char* dotted, uint32_t& address);
void KRFormatIPAddress(uint32_t address, TKRString& text);
// The address and mask of the system's primary interface; zeros when it has none.
void KRGetPrimaryIPAddress(uint32_t& address, uint32_t& mask);
// Index of a readable socket among the first 64, or -1 when none became readable.
int32_t KRWaitAnySocketReadable(IKRSocket* const* sockets, int32_t count, float timeoutSeconds);
