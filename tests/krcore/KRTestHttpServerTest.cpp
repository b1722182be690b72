// The loopback test server answers what its script says and records what it got; a
// plain client on this thread talks to it, so it is known to work where the system's
// internet library cannot run beside its worker.
#include <gtest/gtest.h>
// Winsock's header must come before the system header.
#include <winsock2.h>

#include <windows.h>

#include <string>

#include "support/KRTestHttpServer.h"

namespace {

// Sends the request and reads until the server closes, every wait bounded.
std::string Exchange(uint16_t port, const std::string& request)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return "(no socket)";
    // Non-blocking mode makes connect, send and recv return at once, so select is the one place
    // that waits and the 5000 ms limit below holds.
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A non-blocking connect normally reports that it would block, so its result is not examined;
    // select shows the finished connection by marking the socket writable.
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::string answer;
    const DWORD start = GetTickCount();
    size_t sent = 0;
    char chunk[4096];
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps. On
    // time-out the bytes received so far are returned, and a partial answer then fails the
    // caller's comparison.
    while (GetTickCount() - start < 5000) {
        // select overwrites the sets it is given, so they are rebuilt on every round.
        fd_set readable, writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(s, &readable);
        // A connected socket is nearly always writable; asking for that after the last byte was
        // sent would make select return at once and the loop spin.
        if (sent < request.size())
            FD_SET(s, &writable);
        timeval wait = {0, 100000};
        if (select(0, &readable, &writable, nullptr, &wait) <= 0)
            continue;
        if (FD_ISSET(s, &writable)) {
            const int n =
                send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
            // send may take only part of the request, so the position moves by what it took; an
            // error leaves it in place for the next round.
            if (n > 0)
                sent += n;
        }
        if (FD_ISSET(s, &readable)) {
            const int n = recv(s, chunk, sizeof chunk, 0);
            // The headers are not parsed: the server's close (0) marks the end of the answer. The
            // 70000-byte body below needs at least 18 reads of 4096 bytes.
            if (n <= 0)
                break;
            answer.append(chunk, n);
        }
    }
    closesocket(s);
    return answer;
}

class TestHttpServer : public testing::Test {
protected:
    // Winsock must be up before a test body creates its server or sockets; those are locals, so
    // they are gone before TearDown releases it.
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &fData), 0); }
    void TearDown() override { WSACleanup(); }
    WSADATA fData;
};

} // namespace

TEST_F(TestHttpServer, AnswersInScriptOrderAndRecordsEachRequest)
{
    // Status and reason are left alone, so the expected "200 OK" also checks their defaults.
    KRHttpAnswer first;
    first.headers = {"X-Test: one"};
    first.body = std::string(70000, 'b');
    KRHttpAnswer second;
    second.status = 404;
    second.reason = "Not Found";
    second.body = "gone";
    KRTestHttpServer server({first, second});
    ASSERT_TRUE(server.Running());
    ASSERT_NE(server.Port(), 0);
    const std::string a = server.UniquePath("a");
    const std::string b = server.UniquePath("a");
    EXPECT_NE(a, b);
    EXPECT_EQ(server.Url(a), "http://127.0.0.1:" + std::to_string(server.Port()) + a);

    const std::string request =
        "GET " + a + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Probe 1\r\n\r\n";
    EXPECT_EQ(
        Exchange(server.Port(), request),
        "HTTP/1.1 200 OK\r\nX-Test: one\r\nContent-Length: 70000\r\nConnection: close\r\n\r\n" +
            first.body);
    EXPECT_EQ(Exchange(server.Port(), "GET " + b + " HTTP/1.0\r\n\r\n"),
              "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
    // The script holds two answers, so a third request gets a 500. Only the first 13 characters
    // are compared, which leaves the reason and body open.
    const std::string third = Exchange(server.Port(), "GET /x HTTP/1.0\r\n\r\n");
    EXPECT_EQ(third.substr(0, 13), "HTTP/1.1 500 ");

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], request);
    EXPECT_EQ(KRHttpRequestMethod(requests[0]), "GET");
    EXPECT_EQ(KRHttpRequestPath(requests[0]), a);
    // The header was sent as "User-Agent", so the lookup must ignore case.
    EXPECT_EQ(KRHttpRequestHeader(requests[0], "user-agent"), "Probe 1");
    EXPECT_EQ(KRHttpRequestHeader(requests[0], "Accept"), "");
    EXPECT_EQ(KRHttpRequestPath(requests[1]), b);
    EXPECT_EQ(server.Connections(), 3);
}

TEST_F(TestHttpServer, ListensOnTheLoopbackOnly)
{
    KRTestHttpServer server;
    ASSERT_TRUE(server.Running());
    EXPECT_EQ(server.BoundAddress(), "127.0.0.1");
}

TEST_F(TestHttpServer, AClientThatSendsNothingIsLetGoAndTheServerStops)
{
    KRTestHttpServer server;
    ASSERT_TRUE(server.Running());
    SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(silent, INVALID_SOCKET);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    u_long on = 1;
    ioctlsocket(silent, FIONBIO, &on);
    connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The server closes its end within its bound: the read sees the end.
    const DWORD start = GetTickCount();
    char byte = 0;
    // Starting at -1 keeps a time-out from passing for the orderly close, which is 0.
    int got = -1;
    while (GetTickCount() - start < 8000) {
        got = recv(silent, &byte, 1, 0);
        if (got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK))
            break;
        Sleep(50);
    }
    closesocket(silent);
    EXPECT_EQ(got, 0);
    // The connection is counted although no request was recorded for it.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(server.Requests().empty());
}
