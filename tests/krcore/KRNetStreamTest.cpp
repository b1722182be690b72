// The network stream and the string channel, first over a scripted socket, then over
// real sockets on the loopback interface.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRNetStream.h"
#include "KRString.h"

namespace {

// Receives hand out the scripted chunks in order (an empty chunk is an orderly end,
// a negative result an error); sends are recorded one call each.
class TScriptedSocket : public TKRCountedObject, public IKRSocket {
public:
    KR_CLASS_ALLOCATION

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    // Like QueryInterface, these forward to TKRCountedObject, so the socket has one count, which
    // the tests read through GetRefCount.
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }

    void Create(int32_t, int32_t) override {}
    int32_t SendTo(uint32_t, const TKRString&) override { return -1; }
    void Bind() override {}
    // Answers at once from the script and ignores the time-out.
    bool WaitReadable(float) override { return !chunks.empty(); }
    void Listen() override {}
    bool Accept(IKRSocket*, float) override { return false; }
    bool Connect(const char*) override { return false; }
    int32_t Receive(void* buffer, int32_t length) override
    {
        // Counts the calls that meet the end or an error too.
        ++receives;
        // A script that has run out reads as an orderly end, just like an empty chunk.
        if (chunks.empty())
            return 0;
        std::string chunk = chunks.front();
        chunks.pop_front();
        if (chunk == "<error>")
            return -1;
        // What does not fit goes back to the front for the next receive. It must be saved before
        // the resize cuts it off: a chunk of 300 with room for 256 gives 256 now and leaves 44.
        if (static_cast<int32_t>(chunk.size()) > length) {
            chunks.push_front(chunk.substr(length));
            chunk.resize(length);
        }
        chunk.copy(static_cast<char*>(buffer), chunk.size());
        return static_cast<int32_t>(chunk.size());
    }
    int32_t Send(const void* buffer, int32_t length) override
    {
        // Only the accepted part is recorded and reported, so the caller has to offer the rest
        // again.
        int32_t taken = length;
        if (sendLimit > 0 && taken > sendLimit)
            taken = sendLimit;
        sends.emplace_back(static_cast<const char*>(buffer), taken);
        return taken;
    }
    bool IsClosed() override { return closed; }
    void Close() override { closed = true; }

    std::deque<std::string> chunks;
    std::vector<std::string> sends;
    int32_t sendLimit = 0; // 0: every send takes all it is offered
    int receives = 0;
    bool closed = false;
};

struct ScriptedFixture : ::testing::Test {
    // The new socket starts with a count of 1, which belongs to the fixture until its destructor
    // releases it. Streams add their own reference.
    ScriptedFixture() : socket(new TScriptedSocket) {}
    ~ScriptedFixture() override { socket->Release(); }
    TScriptedSocket* socket;
};

using KRNetStreamScripted = ScriptedFixture;

TEST_F(KRNetStreamScripted, WritesGoOutInFullBuffers)
{
    TKRNetStream s(socket);
    EXPECT_EQ(2u, socket->GetRefCount());
    const std::string data(300, 'w');
    // The stream's buffer holds 256 bytes. The write fills it once, which sends it, and the other
    // 44 bytes wait for the flush.
    s.Write(data.data(), 300);
    ASSERT_EQ(1u, socket->sends.size());
    EXPECT_EQ(256u, socket->sends[0].size());
    s.Flush();
    ASSERT_EQ(2u, socket->sends.size());
    EXPECT_EQ(44u, socket->sends[1].size());
    s.Flush(); // nothing pending: nothing sent
    EXPECT_EQ(2u, socket->sends.size());

    // Exactly one buffer goes out at once and leaves nothing pending.
    s.Write(data.data(), 256);
    EXPECT_EQ(3u, socket->sends.size());
    s.Flush();
    EXPECT_EQ(3u, socket->sends.size());
}

TEST_F(KRNetStreamScripted, FlushOffersTheRestOfAPartialSend)
{
    socket->sendLimit = 100;
    TKRNetStream s(socket);
    // 10 and 246 bytes fill the buffer exactly, so it goes out without a Flush, as sends of 100,
    // 100 and 56.
    s.Write("0123456789", 10);
    s.Write(std::string(246, 'x').data(), 246);
    // 256 bytes offered in pieces of at most 100.
    ASSERT_EQ(3u, socket->sends.size());
    EXPECT_EQ(std::string("0123456789") + std::string(90, 'x'), socket->sends[0]);
    EXPECT_EQ(56u, socket->sends[2].size());
}

TEST_F(KRNetStreamScripted, DestructorFlushesAndKeepsTheSocketOpen)
{
    {
        TKRNetStream s(socket);
        s.WriteCString("tail");
        EXPECT_TRUE(socket->sends.empty());
    }
    ASSERT_EQ(1u, socket->sends.size());
    EXPECT_EQ("tail", socket->sends[0]);
    EXPECT_FALSE(socket->closed);
    // The stream has given back its reference, and only the fixture's is left.
    EXPECT_EQ(1u, socket->GetRefCount());

    TKRNetStream closing(socket);
    closing.WriteCString("bye");
    // Close sends what is pending before it closes the socket.
    closing.Close();
    EXPECT_EQ("bye", socket->sends.back());
    EXPECT_TRUE(socket->closed);
}

TEST_F(KRNetStreamScripted, ReadAcrossReceivesAndTheEnd)
{
    socket->chunks = {"ab", "cd"};
    TKRNetStream s(socket);
    char buffer[12];
    // The filler shows which bytes Read has touched.
    std::memset(buffer, '#', sizeof buffer);
    s.Read(buffer, 10);
    // The 4 bytes that came, then the zero byte of the end; nothing beyond.
    EXPECT_EQ(0, std::memcmp(buffer, "abcd\0#####", 10));
    // One receive for each chunk and one that meets the end. Read then stops, though it was asked
    // for 10 bytes.
    EXPECT_EQ(3, socket->receives);
}

TEST_F(KRNetStreamScripted, ReceiveErrorRaisesEndOfFile)
{
    socket->chunks = {"x", "<error>"};
    TKRNetStream s(socket);
    char buffer[4];
    try {
        s.Read(buffer, 3);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrEndOfFile, e.GetCode());
    }
    // The byte that came before the error has already been stored.
    EXPECT_EQ('x', buffer[0]);
}

TEST_F(KRNetStreamScripted, TextOverTheStream)
{
    // The number ends at the blank, the word runs on across the two receives until the carriage
    // return, and the last number is ended by the end of the input.
    socket->chunks = {"  -42 hel", "lo\r\n7"};
    TKRNetStream s(socket);
    int32_t number = 0;
    s.ReadInt(number);
    EXPECT_EQ(-42, number);
    char word[16];
    s.ReadWord(word, sizeof word);
    EXPECT_STREQ("hello", word);
    uint32_t last = 0;
    s.ReadUInt(last);
    EXPECT_EQ(7u, last);
    char c = 'q';
    s.GetByte(c);
    EXPECT_EQ(0, c);
    EXPECT_TRUE(s.AtEnd());
}

TEST_F(KRNetStreamScripted, PutBackStaysInsideTheReceiveBuffer)
{
    socket->chunks = {"ab", "c"};
    TKRNetStream s(socket);
    s.PutBack('z'); // nothing received yet
    EXPECT_TRUE(s.Failed());
    char c = 0;
    s.GetByte(c);
    EXPECT_EQ('a', c);
    // PutBack only steps the read index back and does not store its argument, so 'a' comes again
    // and not 'z'.
    s.PutBack('z'); // the byte handed out again is the one received
    s.GetByte(c);
    EXPECT_EQ('a', c);
    s.GetByte(c);
    EXPECT_EQ('b', c);
    EXPECT_FALSE(s.HasBufferedInput());
    s.GetByte(c); // a new receive: the index starts again at 0
    EXPECT_EQ('c', c);
    s.PutBack('c');
    EXPECT_FALSE(s.Failed());
    // The index is already 0 after the first PutBack, so this one fails and leaves it there. The
    // next GetByte still gives 'c'.
    s.PutBack('b');
    EXPECT_TRUE(s.Failed());
    EXPECT_TRUE(s.HasBufferedInput());
    s.GetByte(c);
    EXPECT_EQ('c', c);
}

TEST_F(KRNetStreamScripted, NoSocketReadsAsTheEnd)
{
    TKRNetStream s(nullptr);
    char c = 'q';
    s.GetByte(c);
    EXPECT_EQ(0, c);
    EXPECT_TRUE(s.AtEnd());
    s.WriteCString("dropped");
    // Without a socket the pending bytes are discarded. They do not wait for the socket set next,
    // which gets only "kept".
    s.Flush();
    s.SetSocket(socket);
    EXPECT_EQ(2u, socket->GetRefCount());
    s.WriteCString("kept");
    s.Flush();
    ASSERT_EQ(1u, socket->sends.size());
    EXPECT_EQ("kept", socket->sends[0]);
    s.SetSocket(nullptr);
    EXPECT_EQ(1u, socket->GetRefCount());
}

TEST_F(KRNetStreamScripted, StringChannel)
{
    // Chunks with a zero byte inside need an explicit length, or the string would end at that
    // byte. In the first case one receive brings two strings: the channel keeps "de" for the
    // second call, and the third finds the end and adds nothing.
    struct Case {
        std::deque<std::string> chunks;
        std::vector<std::string> strings; // after each ReceiveString, starting from ">"
    } cases[] = {
        {{std::string("abc\0de\0", 7)}, {">abc", ">de", ">"}},
        {{"ab", std::string("c\0d", 3), std::string("e\0", 2)}, {">abc", ">de"}},
        {{std::string("\0x", 2)}, {">", ">x"}},
        {{"<error>"}, {">"}},
        // A character split between two receives arrives whole.
        {{"\xC3", std::string("\xA9\0", 2)}, {">\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        TScriptedSocket* scripted = new TScriptedSocket;
        scripted->chunks = c.chunks;
        TKRSocketStringChannel channel(scripted);
        for (const std::string& expected : c.strings) {
            // The ">" shows that ReceiveString appends to the text and does not replace it.
            TKRDynamicString text(">");
            channel.ReceiveString(text);
            EXPECT_EQ(expected, text.GetCString());
        }
        channel.SendString(TKRString15("hi"));
        ASSERT_EQ(1u, scripted->sends.size());
        // The terminating zero is sent too, which makes three bytes.
        EXPECT_EQ(std::string("hi\0", 3), scripted->sends[0]);
        scripted->Release();
    }
}

// ---- real sockets on the loopback interface

// A listening socket on the first free port of a small range, a client connected to
// it and the accepted server side; every wait has a time-out.
struct LoopbackPair {
    TKRCountedPtr<IKRSocket> listener, client, server;
    int32_t port = 0;

    bool Open()
    {
        KRStartWinsock();
        // Tries ports 47310 to 47329 and stops at the first that works. The port is set only after
        // Listen has succeeded, so an exception from either call leaves it 0 and the loop goes on
        // with a new socket.
        for (int32_t candidate = 47310; candidate < 47330 && port == 0; ++candidate) {
            KRNewSocket(listener);
            try {
                listener->Create(KRSocketStream, candidate);
                listener->Listen();
                port = candidate;
            } catch (const TKRException&) {
            }
        }
        if (port == 0)
            return false;
        KRNewSocket(client);
        // The port given here is the one to connect to, as Connect takes only the address.
        client->Create(KRSocketStream, port);
        if (!client->Connect("127.0.0.1"))
            return false;
        KRNewSocket(server);
        // One thread can do both sides: the system completes the connection for a listening
        // socket, so Connect returns before Accept is called.
        return listener->Accept(server, 5.0f);
    }
};

TEST(KRNetStreamLoopback, TwoStreamsTalk)
{
    LoopbackPair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_FALSE(pair.server->IsClosed());
    {
        TKRNetStream clientStream(pair.client);
        TKRNetStream serverStream(pair.server);

        clientStream.WriteInt(-1234);
        // The blank ends the number for ReadInt. Without it the digits of the two numbers would
        // run together.
        clientStream.WriteChar(' ');
        clientStream.WriteDouble(2.5);
        clientStream.ApplyOutputManipulator(KRStreamEndLine);
        const std::string big(600, 'b');
        clientStream.WriteCString(big.c_str());
        // Ends the long word, so that ReadWord does not wait for more input after the 600
        // characters.
        clientStream.WriteChar(' ');
        // The tail that does not fill a buffer would otherwise stay here, and the reads below, on
        // the same thread, would wait for it in vain.
        clientStream.Flush();

        IKRSocket* waiting[] = {pair.listener, pair.server};
        // The answer is an index into the array: the listener at 0 has no caller waiting, the
        // server side at 1 has data.
        ASSERT_EQ(1, KRWaitAnySocketReadable(waiting, 2, 5.0f));
        int32_t number = 0;
        double value = 0;
        serverStream.ReadInt(number);
        serverStream.ReadDouble(value);
        EXPECT_EQ(-1234, number);
        EXPECT_EQ(2.5, value);
        std::vector<char> word(700);
        serverStream.ReadWord(word.data(), 700);
        EXPECT_EQ(big, word.data());

        serverStream.WriteCString("ack");
        serverStream.ApplyOutputManipulator(KRStreamEndString);
        serverStream.Flush();
        ASSERT_TRUE(pair.client->WaitReadable(5.0f));
        // The channel can read the client's socket directly because clientStream has received
        // nothing and so holds back no bytes.
        TKRSocketStringChannel channel(pair.client);
        TKRDynamicString reply;
        channel.ReceiveString(reply);
        EXPECT_STREQ("ack", reply.GetCString());
    }
    // The streams gave their sockets back without closing them.
    EXPECT_FALSE(pair.client->IsClosed());
    pair.client->Close();
    EXPECT_TRUE(pair.client->IsClosed());
    // The peer's end reads as the end of the stream.
    ASSERT_TRUE(pair.server->WaitReadable(5.0f));
    // A new stream, as the earlier one ended with the block above.
    TKRNetStream serverStream(pair.server);
    char c = 'q';
    serverStream.GetByte(c);
    EXPECT_TRUE(serverStream.AtEnd());
    EXPECT_EQ(0, c);
    pair.server->Close();
    pair.listener->Close();
    EXPECT_TRUE(pair.listener->IsClosed());
}

TEST(KRNetStreamLoopback, SocketCases)
{
    KRStartWinsock();
    TKRCountedPtr<IKRSocket> s;
    KRNewSocket(s);
    EXPECT_TRUE(s->IsClosed()); // a new socket has no handle
    s->Close();                 // closing one that was never made only clears the handle
    EXPECT_TRUE(s->IsClosed());
    try {
        s->Create(5, 47400);
        FAIL() << "an unknown kind made a socket";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrFailed, e.GetCode());
        EXPECT_EQ(108, e.GetLine());
        ASSERT_NE(nullptr, e.GetMessage());
        EXPECT_STREQ("Error while creating a socket", e.GetMessage()->GetCString());
    }
    // Nobody listens: connecting raises message 4 with the port.
    TKRCountedPtr<IKRSocket> lonely;
    KRNewSocket(lonely);
    lonely->Create(KRSocketStream, 47399);
    try {
        // The port comes from Create, and the message must name it.
        lonely->Connect("127.0.0.1");
        FAIL() << "connected to nobody";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrFailed, e.GetCode());
        EXPECT_EQ(256, e.GetLine());
        ASSERT_NE(nullptr, e.GetMessage());
        EXPECT_NE(nullptr, std::strstr(e.GetMessage()->GetCString(), "47399"));
    }
    // A listener that nobody calls: accept gives up after its time-out.
    TKRCountedPtr<IKRSocket> listener, target;
    KRNewSocket(listener);
    KRNewSocket(target);
    listener->Create(KRSocketStream, 47398);
    listener->Listen();
    EXPECT_FALSE(listener->WaitReadable(0.1f));
    EXPECT_FALSE(listener->Accept(target, 0.1f));
    IKRSocket* both[] = {target, listener}; // the target has no handle yet
    // -1 says that no socket became readable in time. The one without a handle does not make the
    // call fail.
    EXPECT_EQ(-1, KRWaitAnySocketReadable(both, 2, 0.1f));
}

TEST(KRNetStreamLoopback, AddressHelpers)
{
    KRStartWinsock();
    uint32_t address = 0;
    // The bytes 7F 00 00 01 lie in memory in this order, which a little-endian machine reads as
    // 0x0100007F.
    EXPECT_EQ(0x0100007Fu, KRParseIPAddress("127.0.0.1", address)); // network order
    EXPECT_EQ(0x0100007Fu, address);
    // Text that is no address is answered with all bits set, without an exception.
    EXPECT_EQ(0xFFFFFFFFu, KRParseIPAddress("not an address", address));
    TKRString31 text;
    KRFormatIPAddress(0x0100007F, text);
    EXPECT_STREQ("127.0.0.1", text.GetCString());
    TKRString255 name("unchanged");
    KRGetHostName(name);
    EXPECT_FALSE(name.IsEmpty());
}

} // namespace
