// A small HTTP server for the tests on the loopback interface: one listening socket on
// 127.0.0.1 (never on all interfaces) at a free port, one worker thread that answers
// each connection with the next scripted answer and then closes it, and the requests
// it received. Every wait is bounded by a few seconds; the destructor stops and joins
// the worker.
#pragma once

// Winsock's header must come before the system header.
#include <winsock2.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct KRHttpAnswer {
    int status = 200;
    std::string reason = "OK";
    // Further header lines without their line ends ("Content-Type: text/plain");
    // Content-Length and "Connection: close" are always sent.
    std::vector<std::string> headers;
    std::string body;
};

class KRTestHttpServer {
public:
    // Connections beyond the script get a 500 answer.
    explicit KRTestHttpServer(std::vector<KRHttpAnswer> answers = {});
    ~KRTestHttpServer();
    KRTestHttpServer(const KRTestHttpServer&) = delete;
    KRTestHttpServer& operator=(const KRTestHttpServer&) = delete;

    // False when the socket or the worker could not be made.
    bool Running() const { return fThread != nullptr; }
    uint16_t Port() const { return fPort; }
    // The address the listening socket is bound to, as the system reports it.
    std::string BoundAddress() const;
    // A path no earlier request of this process used, so no cache can answer it:
    // "/<stem>-<process>-<count>-<ticks>".
    std::string UniquePath(const std::string& stem);
    std::string Url(const std::string& path) const;

    // The heads of the requests received so far (request line and headers, each line
    // ending in CR LF, the empty line included), and how many connections came in.
    std::vector<std::string> Requests() const;
    int Connections() const;

private:
    static DWORD WINAPI Run(void* self);
    void Serve();
    void Answer(SOCKET connection);
    bool ReadHead(SOCKET connection, std::string& head);
    bool SendAll(SOCKET connection, const std::string& bytes);

    std::vector<KRHttpAnswer> fAnswers;
    SOCKET fListener = INVALID_SOCKET;
    uint16_t fPort = 0;
    HANDLE fThread = nullptr;
    volatile LONG fStop = 0;
    mutable CRITICAL_SECTION fLock;
    std::vector<std::string> fRequests;
    int fConnections = 0;
    bool fWinsock = false;
};

// A port on 127.0.0.1 that was free a moment ago, so nothing listens there; 0 when
// none could be had.
uint16_t KRFreeLoopbackPort();

// The path of a request head's first line ("GET /x HTTP/1.1" gives "/x"), its method,
// and the value of one of its headers (the name compared ignoring case; empty when
// missing).
std::string KRHttpRequestMethod(const std::string& head);
std::string KRHttpRequestPath(const std::string& head);
std::string KRHttpRequestHeader(const std::string& head, const std::string& name);
