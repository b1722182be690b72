// The internet session: first on a binding of scripted functions that records every
// call, then on the system's own library against a test server on the loopback.
#include <gtest/gtest.h>
// Winsock's header must come before the system header.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRFile.h"
#include "KRInternet.h"
#include "KRRunTimeLibraryWin.h"
#include "KRString.h"
#include "WIN_KRInternet.h"
#include "support/KRExecutionMode.h"
#include "support/KRFailingFile.h"
#include "support/KRProcessThreads.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestHttpServer.h"
#include "support/KRTestLibraries.h"

namespace {

std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    // Multiplying by 31 alone would repeat after 256 bytes, and 32512, the download's buffer size,
    // is a multiple of 256. The i / 251 term shifts the sequence, so a buffer written twice or out
    // of order differs from the right bytes. For example, byte 0 is 7, byte 1 is 38 and byte 251
    // is 109.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + i / 251 + 7) & 0xFF);
    return s;
}

// Widens character by character without a code page, which is right for ASCII paths.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TKRCountedPtr<IKRFile> FileAt(const std::string& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    // Only the path is set here; the file need not exist. A failure is expected rather than
    // asserted because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(file->SetFullPathName(path.c_str(), false), KRNoErr);
    return file;
}

// The last write time of a file, 0 when it cannot be read.
uint64_t WriteTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The system hands the time over as two 32-bit halves; joined, they can be compared as one
    // number.
    return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// A file with these bytes and a write time long past, so any write shows.
void MakeOldFile(const std::string& path, const std::string& bytes)
{
    // The contents come first, because writing them would bring the write time up to the present
    // again.
    ASSERT_TRUE(KRWriteWholeFile(path, bytes));
    // The right to write attributes is enough for SetFileTime and leaves the bytes alone.
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 need not
    // match the date.
    SYSTEMTIME old = {2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME time;
    SystemTimeToFileTime(&old, &time);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
}

// A session on the library the system's folder holds (or the one a test points at).
TKRCountedPtr<TWIN_KRInternetSession> SystemSession(const char* name)
{
    // AdoptNew takes over the reference the new object starts with, so the returned pointer is its
    // sole owner and the session closes when that pointer goes.
    TKRCountedPtr<TWIN_KRInternetSession> session;
    TKRCountedPtrOut<TWIN_KRInternetSession>(&session).AdoptNew(
        new TWIN_KRInternetSession(TKRDynamicString(name)));
    return session;
}

// Under the emulator a URL opened through the system's library ends the process once
// any other thread has run in it (also one that has ended), and its connection query
// does so now and then.
constexpr const char* kEmulatorBreaksTheLibrary =
    "the system's internet library ends the process under the emulator once another "
    "thread has run in it";

// ---- a scripted library

void* const kSession = reinterpret_cast<void*>(0x5E55);
// Both handles are mere marks and are never dereferenced. They differ so that a request handle
// passed where the session belongs, or closed in its place, is noticed.
void* const kRequest = reinterpret_cast<void*>(0x0E11);

// One script serves both ways: a test sets the answers before it acts, and the fake functions
// write down what they received. hasQuery is the exception in timing, as it is read when the
// library is built and so must be set before Session().
struct TScript {
    // What the functions answer.
    bool sessionOpens = true;
    bool throwOnOpen = false;
    bool urlOpens = true;
    std::string body;
    int failReadAt = 0;  // the nth read fails (from 1); 0 never
    int throwReadAt = 0; // the nth read raises
    bool hasQuery = true;
    bool queryFails = false;
    DWORD status = 200;
    BOOL connected = TRUE;
    DWORD connectedFlags = 0;

    // What they were given.
    int opens = 0;
    std::string agent;
    // These start at a value the session is not expected to pass, so that a recorded 0 proves the
    // function was called with 0.
    DWORD access = 0xFFFFFFFF, openFlags = 0xFFFFFFFF;
    bool proxyNull = false, bypassNull = false;
    std::vector<std::string> urls;
    bool headersNull = false;
    DWORD headersLength = 0xFFFFFFFF, urlFlags = 0xFFFFFFFF;
    DWORD_PTR context = 0xFFFFFFFF;
    std::vector<DWORD> asked; // per read: the count asked for
    // Failed and raising reads appear in asked but not here, so the two lists differ in length
    // after a failure.
    std::vector<DWORD> given; // per read that succeeded: the count delivered
    std::vector<DWORD> queryLevels;
    std::vector<void*> closed;
    // Position in body of the next byte to hand out. It is not reset by a new request, so a second
    // download on the same script needs it set back to 0.
    std::size_t delivered = 0;
};

// The library's functions are plain function pointers with no place for test data, so they find
// the script through this global. It must be set whenever a session can call them, including the
// close made when a session is released.
TScript* gScript = nullptr;

void* WINAPI FakeOpen(const char* agent, DWORD access, const char* proxy, const char* bypass,
                      DWORD flags)
{
    // Counted before the raise below, so an attempt that throws still shows as one opening.
    ++gScript->opens;
    gScript->agent = agent ? agent : "(null)";
    gScript->access = access;
    gScript->proxyNull = proxy == nullptr;
    gScript->bypassNull = bypass == nullptr;
    gScript->openFlags = flags;
    // Leaves through the session's constructor, which is how a raising library is imitated.
    if (gScript->throwOnOpen)
        KR_THROW(KRErrFailed);
    return gScript->sessionOpens ? kSession : nullptr;
}

BOOL WINAPI FakeClose(void* handle)
{
    gScript->closed.push_back(handle);
    return TRUE;
}

BOOL WINAPI FakeConnected(DWORD* flags, DWORD reserved)
{
    EXPECT_EQ(reserved, 0u);
    *flags = gScript->connectedFlags;
    return gScript->connected;
}

void* WINAPI FakeOpenUrl(void* session, const char* url, const char* headers, DWORD length,
                         DWORD flags, DWORD_PTR context)
{
    EXPECT_EQ(session, kSession);
    gScript->urls.push_back(url ? url : "(null)");
    gScript->headersNull = headers == nullptr;
    gScript->headersLength = length;
    gScript->urlFlags = flags;
    gScript->context = context;
    return gScript->urlOpens ? kRequest : nullptr;
}

BOOL WINAPI FakeRead(void* request, void* buffer, DWORD count, DWORD* read)
{
    EXPECT_EQ(request, kRequest);
    // Recorded first, so the size of the list is the number of this read counted from 1, and
    // failReadAt or throwReadAt of 3 means the third call.
    gScript->asked.push_back(count);
    const int n = static_cast<int>(gScript->asked.size());
    if (n == gScript->throwReadAt)
        KR_THROW(KRErrFailed);
    if (n == gScript->failReadAt)
        return FALSE;
    const std::size_t left = gScript->body.size() - gScript->delivered;
    // Once the body is used up this is 0, and the read still succeeds. A successful read of no
    // bytes is how the library reports the end, so the caller must not take it for an error.
    const DWORD now = static_cast<DWORD>(std::min<std::size_t>(left, count));
    std::copy_n(gScript->body.data() + gScript->delivered, now, static_cast<char*>(buffer));
    gScript->delivered += now;
    gScript->given.push_back(now);
    *read = now;
    return TRUE;
}

BOOL WINAPI FakeQuery(void* request, DWORD level, void* buffer, DWORD* length, DWORD* index)
{
    EXPECT_EQ(request, kRequest);
    EXPECT_EQ(index, nullptr);
    gScript->queryLevels.push_back(level);
    // The status is delivered as a number, so the caller's buffer must hold a DWORD. A failing
    // answer leaves buffer and length untouched.
    if (gScript->queryFails || *length < sizeof(DWORD))
        return FALSE;
    *static_cast<DWORD*>(buffer) = gScript->status;
    *length = sizeof(DWORD);
    return TRUE;
}

KRWininetLibrary* ScriptedLibrary(const TScript& script, bool usable = true)
{
    auto* library = new KRWininetLibrary;
    library->usable = usable;
    library->InternetOpenA = FakeOpen;
    library->InternetCloseHandle = FakeClose;
    library->InternetGetConnectedState = FakeConnected;
    library->InternetOpenUrlA = FakeOpenUrl;
    library->InternetReadFile = FakeRead;
    // A null pointer here stands for a library that lacks this one function; unlike the other
    // entries it is optional, and the session has to work without it.
    library->HttpQueryInfoA = script.hasQuery ? FakeQuery : nullptr;
    return library;
}

class ScriptedInternet : public testing::Test {
protected:
    void SetUp() override { gScript = &script; }
    void TearDown() override
    {
        // Releasing the session calls FakeClose, which writes through gScript, so the global can
        // be cleared only afterwards.
        session = nullptr; // its close goes to the script
        gScript = nullptr;
    }

    // A new session on the scripted functions; the one before is released first.
    void Session(bool usable = true)
    {
        // Dropping the old session first puts its close in the record before the new session's
        // opening; assigning over it would reverse the two.
        session = nullptr;
        TKRCountedPtrOut<TWIN_KRInternetSession>(&session).AdoptNew(
            new TWIN_KRInternetSession(TKRDynamicString("test"), ScriptedLibrary(script, usable)));
    }
    // Starts a case of a table afresh.
    void Reset()
    {
        // The old session's close must land in the old script, which the next line then discards.
        // Done the other way round, it would appear in the record of the new case. The script is
        // assigned in place, so gScript stays valid.
        session = nullptr;
        script = TScript();
    }
    // The address is never contacted, as FakeOpenUrl just records it.
    bool Download(IKRFile* file) { return session->DownloadToFile(TKRDynamicString(kUrl), file); }

    static constexpr const char* kUrl = "http://127.0.0.1:9/scripted";
    TScript script;
    TKRCountedPtr<TWIN_KRInternetSession> session;
    KRTempFolder tmp;
};

} // namespace

TEST_F(ScriptedInternet, DownloadArrivesWholeInReadsOfAtMostTheBufferAndClosesEveryHandleOnce)
{
    script.body = Pattern(100000);
    const std::string path = tmp / "download.bin";
    Session();
    // The session handle is opened by the constructor, before any download is asked for.
    EXPECT_EQ(script.opens, 1);
    EXPECT_EQ(script.agent, "Torvane");
    EXPECT_EQ(script.access, 0u);
    EXPECT_TRUE(script.proxyNull);
    EXPECT_TRUE(script.bypassNull);
    EXPECT_EQ(script.openFlags, 0u);

    EXPECT_TRUE(Download(FileAt(path)));
    EXPECT_EQ(KRReadWholeFile(path), script.body);
    EXPECT_EQ(script.urls, std::vector<std::string>{kUrl});
    EXPECT_TRUE(script.headersNull);
    EXPECT_EQ(script.headersLength, 0u);
    EXPECT_EQ(script.urlFlags, 0x200u);
    EXPECT_EQ(script.context, 0u);
    // 100000 = 3 * 32512 + 2464. The short fourth read does not end the download; the fifth, with
    // no bytes, does.
    EXPECT_EQ(script.given, (std::vector<DWORD>{32512, 32512, 32512, 2464, 0}));
    // The full buffer is asked for even when less is left, since the session does not know the
    // length beforehand.
    for (DWORD asked : script.asked)
        EXPECT_EQ(asked, 32512u);
    EXPECT_EQ(script.queryLevels, std::vector<DWORD>{19u | 0x20000000u});
    // The request is closed within the download, while the session handle stays open for further
    // ones until the session itself is released.
    EXPECT_EQ(script.closed, std::vector<void*>{kRequest});

    session = nullptr;
    EXPECT_EQ(script.closed, (std::vector<void*>{kRequest, kSession}));
}

TEST_F(ScriptedInternet, ALongerFileEndsAtTheDownloadsLength)
{
    script.body = Pattern(100000);
    const std::string path = tmp / "long.bin";
    // The old file is twice as long, so a download that merely wrote over its start would leave
    // 100000 bytes of z at the end.
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(200000, 'z')));
    Session();
    EXPECT_TRUE(Download(FileAt(path)));
    EXPECT_EQ(KRReadWholeFile(path), script.body);
}

TEST_F(ScriptedInternet, AMissingFileIsCreated)
{
    script.body = "small";
    const std::string path = tmp / "new.bin";
    Session();
    EXPECT_TRUE(Download(FileAt(path)));
    EXPECT_EQ(KRReadWholeFile(path), "small");
}

TEST_F(ScriptedInternet, AnswersWithoutTheResourceLeaveTheFileUntouched)
{
    struct Case {
        const char* label;
        bool urlOpens;
        DWORD status;
    };
    // 199 and 300 stand just outside the range of success, 200 to 299. The redirect 301 counts as
    // no resource as well.
    const Case cases[] = {
        {"no URL handle", false, 200},
        {"404", true, 404},
        {"500", true, 500},
        {"199", true, 199},
        {"300", true, 300},
        {"301", true, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        script.body = Pattern(1000);
        script.urlOpens = c.urlOpens;
        script.status = c.status;
        const std::string path = tmp / "kept.bin";
        // Written anew for each case, so contents and time are known whatever the case before did.
        MakeOldFile(path, "earlier bytes");
        const uint64_t before = WriteTime(path);
        Session();
        EXPECT_FALSE(Download(FileAt(path)));
        EXPECT_EQ(KRReadWholeFile(path), "earlier bytes");
        // Equal contents alone would not prove it: a file opened for writing and filled with the
        // same bytes again would get a new time.
        EXPECT_EQ(WriteTime(path), before);
        EXPECT_TRUE(script.asked.empty()); // nothing was read
        // A request that was opened must be closed even though its answer is refused; where no
        // handle came back there is nothing to close.
        if (c.urlOpens)
            EXPECT_EQ(script.closed, std::vector<void*>{kRequest});
        else
            EXPECT_TRUE(script.closed.empty());
    }
}

TEST_F(ScriptedInternet, StatusesOfSuccessAndHandlesWithoutAStatusDownload)
{
    struct Case {
        const char* label;
        bool hasQuery;
        bool queryFails;
        DWORD status;
    };
    // The last two cases carry a status of 404 on purpose: without a query, or with one that
    // fails, the status cannot be learned and the download goes ahead. FakeQuery would hand out
    // 404 if it were asked and did not fail.
    const Case cases[] = {
        {"200", true, false, 200},
        {"299", true, false, 299},
        {"no status query in the library", false, false, 404},
        {"not an HTTP handle", true, true, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        script.body = Pattern(5000);
        script.hasQuery = c.hasQuery;
        script.queryFails = c.queryFails;
        script.status = c.status;
        const std::string path = tmp / "ok.bin";
        Session();
        EXPECT_TRUE(Download(FileAt(path)));
        EXPECT_EQ(KRReadWholeFile(path), script.body);
    }
}

TEST_F(ScriptedInternet, AReadFailingMidwayAnswersFalseAndKeepsWhatCame)
{
    script.body = Pattern(100000);
    script.failReadAt = 3;
    const std::string path = tmp / "partial.bin";
    Session();
    EXPECT_FALSE(Download(FileAt(path)));
    // Two full reads came before the failure, 2 * 32512 = 65024 bytes, and the file keeps them. A
    // caller must therefore go by the answer false, not by the presence of the file.
    EXPECT_EQ(KRReadWholeFile(path), script.body.substr(0, 65024));
    EXPECT_EQ(script.asked.size(), 3u); // no read after the failure
    EXPECT_EQ(script.closed, std::vector<void*>{kRequest});
}

TEST_F(ScriptedInternet, AFailingFileAnswersFalseAtEveryStep)
{
    script.body = Pattern(100000);
    const std::string path = tmp / "failing.bin";
    Session();
    uint32_t writes = 0;
    {
        // The plain pointer is kept beside the counted one to reach the counters; it is valid as
        // long as held is.
        KRFailingFile* file = new KRFailingFile;
        TKRCountedPtr<IKRFile> held;
        TKRCountedPtrOut<IKRFile>(&held).AdoptNew(file);
        ASSERT_EQ(held->SetFullPathName(path.c_str(), false), KRNoErr);
        // A first run without failures counts the writes, so that the table below can fail each of
        // them in turn without fixing how the stream splits them.
        ASSERT_TRUE(Download(held));
        writes = file->writes;
    }
    ASSERT_GE(writes, 2u); // the last write is the one the stream's close makes
    struct Case {
        uint32_t failWriteAt;
        uint32_t failOpenAt;
    };
    // A case sets one of the two counters and leaves the other at 0, which fails nothing. This
    // first one refuses the opening.
    std::vector<Case> cases = {{0, 1}};
    for (uint32_t n = 1; n <= writes; ++n)
        cases.push_back({n, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "write " << c.failWriteAt << " open " << c.failOpenAt);
        // The session is shared by the cases, so the script is rewound by hand. Otherwise the body
        // would be used up already, the first read would give 0 bytes and the failing write might
        // not be reached.
        script.delivered = 0;
        script.asked.clear();
        script.given.clear();
        KRFailingFile* file = new KRFailingFile;
        TKRCountedPtr<IKRFile> held;
        TKRCountedPtrOut<IKRFile>(&held).AdoptNew(file);
        ASSERT_EQ(held->SetFullPathName(path.c_str(), false), KRNoErr);
        file->failWriteAt = c.failWriteAt;
        file->failOpenAt = c.failOpenAt;
        EXPECT_FALSE(Download(held));
        // Checked after a failure at any stage, the last write at the stream's close included: the
        // file must not stay open.
        EXPECT_FALSE(held->IsOpen());
    }
}

TEST_F(ScriptedInternet, ARaiseWhileReadingClosesTheRequestAndTheFile)
{
    script.body = Pattern(100000);
    script.throwReadAt = 2;
    const std::string path = tmp / "raised.bin";
    Session();
    TKRCountedPtr<IKRFile> file = FileAt(path);
    try {
        // Unlike a read that fails, a raise inside the library is passed on to the caller, so
        // cleaning up depends on the destructors run on the way out.
        Download(file);
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrFailed);
    }
    EXPECT_EQ(script.closed, std::vector<void*>{kRequest});
    EXPECT_FALSE(file->IsOpen());
    // The first read's bytes are in the file, so they were written out even though the download
    // left by an exception.
    EXPECT_EQ(KRReadWholeFile(path), script.body.substr(0, 32512));
}

TEST_F(ScriptedInternet, ANullFileRaisesWhereTheSessionChecksIt)
{
    Session();
    try {
        Download(nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        // The number is fixed as well as the name, so that changing the constant is noticed.
        EXPECT_EQ(e.GetCode(), KRCode(0x80010005));
        EXPECT_STREQ(e.GetSourceFile(), "krcore/source/win/WIN_KRInternet");
        EXPECT_EQ(e.GetLine(), 198);
    }
    // The check comes before the URL is opened, so a bad call costs no request and leaves no
    // handle to close.
    EXPECT_TRUE(script.urls.empty());
}

TEST_F(ScriptedInternet, WithoutASessionNothingIsAskedAndTheFileStaysAsItWas)
{
    struct Case {
        const char* label;
        bool usable;
        bool sessionOpens;
        bool throwOnOpen;
        int opens;
    };
    // An unusable binding is not called at all, hence 0 openings although the script would answer.
    // In the third case the constructor must catch the exception itself, since Session() is called
    // without a handler.
    const Case cases[] = {
        {"unusable binding", false, true, false, 0},
        {"no session handle", true, false, false, 1},
        {"opening the session raises", true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        script.sessionOpens = c.sessionOpens;
        script.throwOnOpen = c.throwOnOpen;
        const std::string path = tmp / "offline.bin";
        MakeOldFile(path, "kept");
        const uint64_t before = WriteTime(path);
        Session(c.usable);
        EXPECT_EQ(script.opens, c.opens);
        EXPECT_EQ(session->GetSessionHandle(), nullptr);
        EXPECT_FALSE(session->IsConnected());
        // The download is refused before the file is touched, which is why contents and time are
        // compared again below.
        EXPECT_FALSE(Download(FileAt(path)));
        EXPECT_EQ(KRReadWholeFile(path), "kept");
        EXPECT_EQ(WriteTime(path), before);
        EXPECT_TRUE(script.urls.empty());
        Reset();
        EXPECT_TRUE(script.closed.empty());
    }
}

TEST_F(ScriptedInternet, ConnectedOnlyWhenTheSystemSaysSoAndNotOffline)
{
    struct Case {
        BOOL answer;
        DWORD flags;
        bool connected;
    };
    // Being connected takes both a true answer and a clear 0x20 bit; 0x21 shows that the bit
    // outweighs the others, and the last case that a false answer is enough alone.
    const Case cases[] = {
        {TRUE, 0x01, true},
        {TRUE, 0x20, false},
        {TRUE, 0x21, false},
        {FALSE, 0x01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.flags);
        Reset();
        script.connected = c.answer;
        script.connectedFlags = c.flags;
        Session();
        EXPECT_EQ(session->IsConnected(), c.connected);
    }
}

TEST(InternetSession, ABindingWithoutTheLibraryOrAnEntryPointIsOffline)
{
    KRTempFolder tmp;
    const std::wstring libraries[] = {Wide(tmp / "missing.dll"),
                                      KRTestLibraryPath(L"krtest_wininet4.dll")};
    for (const std::wstring& library : libraries) {
        SCOPED_TRACE(std::string(library.begin(), library.end()));
        // Must stand before the session, which binds the library when it is made. Declared first,
        // it is also destroyed last, so the redirect lasts as long as the session of its turn.
        KRScopedLibraryPath redirect(L"wininet.dll", library);
        const std::string path = tmp / "untouched.bin";
        MakeOldFile(path, "as it was");
        const uint64_t before = WriteTime(path);
        TKRCountedPtr<TWIN_KRInternetSession> session = SystemSession("offline");
        // A binding that fails gives a session that answers false, not an exception, so callers
        // need not know whether the library is there.
        EXPECT_EQ(session->GetSessionHandle(), nullptr);
        EXPECT_FALSE(session->IsConnected());
        EXPECT_FALSE(
            session->DownloadToFile(TKRDynamicString("http://127.0.0.1:9/x"), FileAt(path)));
        EXPECT_EQ(KRReadWholeFile(path), "as it was");
        EXPECT_EQ(WriteTime(path), before);
    }
}

TEST(InternetSession, ConnectedAgreesWithTheSystem)
{
    KR_SKIP_WHEN_EMULATED(kEmulatorBreaksTheLibrary);
    TKRCountedPtr<TWIN_KRInternetSession> session = SystemSession("system");
    ASSERT_NE(session->GetSessionHandle(), nullptr);
    EXPECT_STREQ(session->GetName().GetCString(), "system");

    // The test takes its own reference to the library and gives it back at the end, independent of
    // the one the session uses.
    HMODULE wininet = LoadLibraryW(L"wininet.dll");
    ASSERT_NE(wininet, nullptr);
    auto connected = reinterpret_cast<KRWininetLibrary::InternetGetConnectedStateProc>(
        KRGetProcAddress(wininet, "InternetGetConnectedState"));
    ASSERT_NE(connected, nullptr);
    DWORD flags = 0;
    // Worked out from the system's own answer, so the test holds on machines with and without a
    // connection.
    const bool expected = connected(&flags, 0) && !(flags & 0x20);
    EXPECT_EQ(session->IsConnected(), expected);
    FreeLibrary(wininet);
}

// ---- the system's library on the loopback

TEST(InternetLoopback, ARefusedConnectionAnswersFalseAndLeavesNoThread)
{
    KR_SKIP_WHEN_EMULATED(kEmulatorBreaksTheLibrary);
    const uint16_t port = KRFreeLoopbackPort();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/refused";

    KRTempFolder tmp;
    const std::string path = tmp / "refused.bin";
    MakeOldFile(path, "before");
    const uint64_t before = WriteTime(path);
    // Counted before the session exists, so a thread the library starts and leaves behind makes
    // the later count higher.
    const int threads = KRCountProcessThreads();
    {
        TKRCountedPtr<TWIN_KRInternetSession> session = SystemSession("refused");
        // Without this, a session that never opened would also answer false and the refusal would
        // go untested.
        ASSERT_NE(session->GetSessionHandle(), nullptr);
        EXPECT_FALSE(session->DownloadToFile(TKRDynamicString(url.c_str()), FileAt(path)));
    }
    // The count waits until the block has released the session, whose threads may run while it is
    // open.
    EXPECT_EQ(KRCountProcessThreads(), threads);
    EXPECT_EQ(KRReadWholeFile(path), "before");
    EXPECT_EQ(WriteTime(path), before);
}

TEST(InternetLoopback, ABodyArrivesByteForByteFromOneRequest)
{
    KR_SKIP_WHEN_EMULATED(kEmulatorBreaksTheLibrary);
    const std::string body = Pattern(100000);
    KRHttpAnswer answer;
    answer.headers = {"Content-Type: application/octet-stream"};
    answer.body = body;
    KRTestHttpServer server({answer});
    ASSERT_TRUE(server.Running());
    const std::string unique = server.UniquePath("body");
    KRTempFolder tmp;
    const std::string path = tmp / "body.bin";
    // Taken while the server is running, so its threads are in both counts and cancel out.
    const int threads = KRCountProcessThreads();
    {
        TKRCountedPtr<TWIN_KRInternetSession> session = SystemSession("loopback");
        ASSERT_NE(session->GetSessionHandle(), nullptr);
        EXPECT_TRUE(
            session->DownloadToFile(TKRDynamicString(server.Url(unique).c_str()), FileAt(path)));
    }
    // No thread of the library's own beside the server's.
    EXPECT_EQ(KRCountProcessThreads(), threads);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size instead of 100000 bytes of
    // binary data.
    EXPECT_TRUE(KRReadWholeFile(path) == body) << KRReadWholeFile(path).size() << " bytes";
    const std::vector<std::string> requests = server.Requests();
    // One download must make one request; asserted because the next lines index the list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(KRHttpRequestMethod(requests[0]), "GET");
    EXPECT_EQ(KRHttpRequestPath(requests[0]), unique);
    EXPECT_NE(KRHttpRequestHeader(requests[0], "User-Agent").find("Torvane"), std::string::npos)
        << requests[0];
}

TEST(InternetLoopback, AnErrorAnswerLeavesTheEarlierFile)
{
    KR_SKIP_WHEN_EMULATED(kEmulatorBreaksTheLibrary);
    KRHttpAnswer answer;
    answer.status = 404;
    answer.reason = "Not Found";
    answer.headers = {"Content-Type: text/html"};
    // The error page has a body of its own, which must not end up in the file in place of the
    // earlier download.
    answer.body = "<html><body>no such page</body></html>";
    KRTestHttpServer server({answer});
    ASSERT_TRUE(server.Running());
    const std::string unique = server.UniquePath("missing");
    KRTempFolder tmp;
    const std::string path = tmp / "earlier.bin";
    MakeOldFile(path, "the earlier download");
    const uint64_t before = WriteTime(path);
    {
        TKRCountedPtr<TWIN_KRInternetSession> session = SystemSession("loopback");
        EXPECT_FALSE(
            session->DownloadToFile(TKRDynamicString(server.Url(unique).c_str()), FileAt(path)));
    }
    EXPECT_EQ(KRReadWholeFile(path), "the earlier download");
    EXPECT_EQ(WriteTime(path), before);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(KRHttpRequestPath(requests[0]), unique);
}

// ---- the file getter

namespace {

// Stands in for a real session behind the getter: it notes its arguments and gives back a fixed
// answer. The file pointers are kept without a reference and serve for comparison only.
class TRecordingSession : public TKRInternetSession {
public:
    TRecordingSession() : TKRInternetSession(TKRDynamicString("recording")) {}
    bool IsConnected() override { return true; }
    bool DownloadToFile(const TKRString& url, IKRFile* file) override
    {
        urls.push_back(url.GetCString());
        files.push_back(file);
        return answer;
    }
    bool answer = false;
    std::vector<std::string> urls;
    std::vector<IKRFile*> files;
};

} // namespace

TEST(InternetFileGetter, ForwardsToItsSessionAndAnswersWhatItSays)
{
    TKRCountedPtr<TRecordingSession> session;
    TKRCountedPtrOut<TRecordingSession>(&session).AdoptNew(new TRecordingSession);
    TKRInternetFileGetter getter(session);
    // One reference is the test's and one the getter's, so the getter keeps its session alive by
    // itself.
    EXPECT_EQ(session->GetRefCount(), 2u);
    // The call goes through the interface, as a user of the getter would make it.
    IKRFileGetter& plain = getter;
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> file = FileAt(tmp / "got.bin");
    // Both answers are tried, so a getter that returned a constant would fail.
    for (bool answer : {true, false}) {
        session->answer = answer;
        EXPECT_EQ(plain.GetFile(TKRDynamicString("http://127.0.0.1:9/got"), file), answer);
    }
    EXPECT_EQ(session->urls,
              (std::vector<std::string>{"http://127.0.0.1:9/got", "http://127.0.0.1:9/got"}));
    EXPECT_EQ(session->files, (std::vector<IKRFile*>{file, file}));
}

TEST(InternetFileGetter, WithoutASessionRaisesWhereTheGetterChecksIt)
{
    TKRInternetFileGetter getter(nullptr);
    try {
        // The file is null too, but the missing session is found first: the reported source is the
        // getter's, not that of the Windows session, which has its own check for a null file.
        getter.GetFile(TKRDynamicString("http://127.0.0.1:9/none"), nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krcore/source/common/KRInternet");
        EXPECT_EQ(e.GetLine(), 36);
    }
}
