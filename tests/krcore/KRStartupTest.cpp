// Program entry and platform start-up: the command line, the single instance and the
// hand-over of files to it, in this process and across two processes; per-thread
// random numbers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KREventLoop.h"
#include "KRException.h"
#include "KRFileOps.h"
#include "KRProgramEntry.h"
#include "KRThreadLocal.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRStartup.h"
#include "support/KRJoinThread.h"
#include "support/KRTempFolder.h"

namespace {

// StartSecondInstance writes this flag and HandOverChild searches for it. The leading space is
// part of it and separates it from the quoted program path.
constexpr const wchar_t* kChildFlag = L" --kr-hand-over-child";

// The entry's callback takes no arguments, so it reports through this global. A test has to clear
// it before each call of the entry.
bool g_applicationRan = false;
void MarkApplicationRan() { g_applicationRan = true; }

// Started again by the hand-over test, this program is a second instance: it hands
// the rest of its command line over and ends with the entry's answer.
struct HandOverChild {
    HandOverChild()
    {
        // This runs while the program's globals are set up, before main, so a child never gets as
        // far as running tests. In an ordinary run the flag is absent and the constructor does
        // nothing.
        const wchar_t* flag = std::wcsstr(GetCommandLineW(), kChildFlag);
        if (!flag)
            return;
        const wchar_t* rest = flag + std::wcslen(kChildFlag);
        // An empty argument list still leaves one space after the flag; skipping it gives the
        // entry an empty line.
        while (*rest == L' ')
            ++rest;
        const int32_t result =
            KRWinMain(GetModuleHandleW(nullptr), nullptr, rest, SW_SHOWNORMAL, MarkApplicationRan);
        // The answer -1 becomes the exit code 0xFFFFFFFF, which the parent process checks.
        ExitProcess(static_cast<UINT>(result));
    }
} g_handOverChild;

// A start-up object restores the exception handlers at its end; the test program
// keeps them installed.
struct KeepHandlers {
    // This object must outlive the start-up objects, or their end would undo it. Split declares it
    // first, and the fixture holds it as a member, which is destroyed after the test body's
    // locals.
    ~KeepHandlers() { KRInstallExceptionHandlers(true); }
};

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

std::vector<std::string> Split(const std::string& line)
{
    KeepHandlers keep;
    // The object is built but KRInitPlatform is not called, so splitting leaves no marker and
    // hands nothing over.
    TWIN_KRStartup startup(TKRDynamicString(line.c_str()));
    TKRCountedPtrArray<IKRFile> files;
    startup.SplitCommandLine(files);
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < files.GetCount(); ++i)
        paths.push_back(PathOf(files[i]));
    return paths;
}

std::string CurrentFolder()
{
    char buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    std::string folder(buffer, n);
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Characters are widened one by one without a code page, which fits ASCII paths.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring ProgramPath()
{
    wchar_t path[1024];
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return std::wstring(path, n);
}

// The marker's title is the program's full path, so copies of the program in different folders do
// not find each other. The result is null when no instance is running.
HWND FindMarker() { return FindWindowW(L"KRMDIFRAME", ProgramPath().c_str()); }

// A destroyed marker, being of the frame's class, posts the quit message.
void DropQuitMessages()
{
    MSG m;
    // The filter takes quit messages out and leaves other messages queued. A quit message left
    // behind would end the message loop of a later test.
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

TEST(CommandLine, SplitsIntoPaths)
{
    const std::string here = CurrentFolder();
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> paths;
    };
    // With quotes in the line, the paths are what stands between pairs of quotes and the rest is
    // ignored, as with the x before the first quote. Without quotes, spaces separate the paths. A
    // piece that is not a full path is completed with the current folder, so the second half of
    // "C:\my files\a.rsrc" turns into a file under that folder.
    const Case cases[] = {
        {"two quoted paths, one with a space",
         "\"C:\\my files\\a.rsrc\" \"C:\\b.rsrc\"",
         {"C:\\my files\\a.rsrc", "C:\\b.rsrc"}},
        {"two unquoted paths", "C:\\a.rsrc C:\\b.rsrc", {"C:\\a.rsrc", "C:\\b.rsrc"}},
        {"an unquoted path with a space is two",
         "C:\\my files\\a.rsrc",
         {"C:\\my", here + "files\\a.rsrc"}},
        {"an empty line", "", {}},
        {"one quoted path", "\"C:\\only.rsrc\"", {"C:\\only.rsrc"}},
        {"a trailing space", "C:\\a.rsrc ", {"C:\\a.rsrc"}},
        {"quoted paths without a space between",
         "\"C:\\a.rsrc\"\"C:\\b.rsrc\"",
         {"C:\\a.rsrc", "C:\\b.rsrc"}},
        {"text before the first quote is no path", "x \"C:\\a.rsrc\"", {"C:\\a.rsrc"}},
        {"two spaces leave no empty path", "C:\\a.rsrc  C:\\b.rsrc", {"C:\\a.rsrc", "C:\\b.rsrc"}},
        {"a relative path", "doc.rsrc", {here + "doc.rsrc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.paths) << c.name;
}

TEST(CommandLine, AShortLastComponentComesBackLong)
{
    KRTempFolder folder;
    const std::string longPath = folder / "LongFileNameOfATest.rsrc";
    // The file has to exist first, since Windows gives a short name only for an existing path.
    ASSERT_TRUE(KRWriteWholeFile(longPath, "x"));
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(Wide(longPath).c_str(), shortPath, MAX_PATH), 0u);
    std::string shortText;
    for (const wchar_t* p = shortPath; *p; ++p)
        shortText += static_cast<char>(*p);
    const size_t cut = shortText.rfind('\\');
    // Short names can be switched off per volume. The path would then come back unchanged and the
    // test would prove nothing, so it stops here.
    ASSERT_NE(shortText.substr(cut + 1), "LongFileNameOfATest.rsrc")
        << "the system made no short name";
    // Only the last component is expected in its long form; the folder part stays as it was
    // passed, even where it is short.
    const std::string expected = shortText.substr(0, cut + 1) + "LongFileNameOfATest.rsrc";
    EXPECT_EQ(Split(Quoted(shortText)), std::vector<std::string>{expected});

    TKRDynamicString result("unchanged");
    // A path that cannot be found returns false and leaves the caller's string as it was.
    EXPECT_FALSE(KRGetLongPathName(TKRDynamicString((folder / "missing.rsrc").c_str()), result));
    EXPECT_STREQ(result.GetCString(), "unchanged");
}

// ---- the hand-over

struct Seen {
    uint32_t kind;
    // The value is 0 for an event that carries no window message.
    UINT message;
    bool synthetic;
    std::vector<std::string> files;
};

// The state shared by the event loop and a test. RecordHandOver fills seen and then calls onEvent;
// that hook sets done, whose address is given to the loop, to end it. A test that runs the loop
// twice has to clear seen and done in between.
struct HandOverLoop {
    std::vector<Seen> seen;
    std::function<void(TKREvent*)> onEvent;
    bool done = false;
    bool running = false;
};

std::vector<std::string> FilesOf(TKREvent* event)
{
    std::vector<std::string> paths;
    // A dynamic_cast of a null pointer gives null, so an event of another type, or one without a
    // list of files, passes through both casts and yields an empty list.
    auto* platform = dynamic_cast<TKRPlatformEvent*>(event);
    auto* data = platform ? dynamic_cast<TKROpenFilesEventData*>(platform->eventData) : nullptr;
    for (uint32_t i = 0; data && i < data->files.GetCount(); ++i)
        paths.push_back(PathOf(data->files[i]));
    return paths;
}

void RecordHandOver(TKREvent* event, void* userData)
{
    auto* loop = static_cast<HandOverLoop*>(userData);
    auto* platform = dynamic_cast<TWIN_KRPlatformEvent*>(event);
    const UINT message = platform ? platform->record.message : 0;
    // The event is recorded before the hook is called, so the hook can take seen.size() as
    // including the current event. The test on the message also catches events of other kinds,
    // such as the 40 that stands for a missing file.
    if (event->kind == 34 || message == WM_APP || message == WM_COPYDATA)
        loop->seen.push_back(
            {event->kind, message, platform && platform->synthetic != 0, FilesOf(event)});
    if (loop->onEvent)
        loop->onEvent(event);
}

// The order of arrival is kept, which ExpectHandedOver needs for its indexes.
std::vector<Seen> Only(const std::vector<Seen>& seen, UINT message)
{
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.message == message)
            out.push_back(s);
    return out;
}

// The files of the hand-over tests: two that exist (one with a space in its name),
// one that does not, and a path too long for the hand-over's buffer.
class HandOver : public testing::Test {
protected:
    void SetUp() override
    {
        fOne = fFolder / "one.rsrc";
        fSpaced = fFolder / "with space.rsrc";
        fMissing = fFolder / "missing.rsrc";
        // The 5 is the length of ".rsrc": with a folder path of 40 characters, 255 letters follow
        // and the total is 300. This file is not created.
        fLong = fFolder.Path() + std::string(300 - fFolder.Path().size() - 5, 'l') + ".rsrc";
        ASSERT_EQ(fLong.size(), 300u);
        ASSERT_TRUE(KRWriteWholeFile(fOne, "1"));
        ASSERT_TRUE(KRWriteWholeFile(fSpaced, "2"));
        // A marker left by another instance would turn the first start of a test into a second
        // one. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(FindMarker(), nullptr) << "another start-up left its marker";
    }
    void TearDown() override { DropQuitMessages(); }

    std::string SecondLine() const
    {
        // The order fixes what ExpectHandedOver finds: one, missing and spaced become messages 0,
        // 1 and 2, and the long path at the end produces none.
        return Quoted(fOne) + " " + Quoted(fMissing) + " " + Quoted(fSpaced) + " " + Quoted(fLong);
    }
    void ExpectHandedOver(const std::vector<Seen>& seen) const
    {
        // The running instance gets a single WM_APP however many files follow.
        EXPECT_EQ(Only(seen, WM_APP).size(), 1u);
        const std::vector<Seen> copies = Only(seen, WM_COPYDATA);
        // This must be a fatal check, as the lines below index three entries.
        ASSERT_EQ(copies.size(), 3u) << "the long path is not sent";
        EXPECT_EQ(copies[0].kind, 34u);
        EXPECT_EQ(copies[0].files, std::vector<std::string>{fOne});
        EXPECT_EQ(copies[1].kind, 40u) << "a missing file opens nothing";
        EXPECT_EQ(copies[2].kind, 34u);
        EXPECT_EQ(copies[2].files, std::vector<std::string>{fSpaced});
    }

    KeepHandlers fKeep;
    KRTempFolder fFolder;
    std::string fOne, fSpaced, fMissing, fLong;
};

TEST_F(HandOver, TheFirstStartPostsItsFilesAndLeavesAMarker)
{
    TWIN_KRStartup first(TKRDynamicString((Quoted(fOne) + " " + Quoted(fMissing)).c_str()));
    ASSERT_TRUE(first.KRInitPlatform());
    HWND marker = first.GetMarkerWindow();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(FindMarker(), marker);
    EXPECT_FALSE(IsWindowVisible(marker));
    EXPECT_TRUE(GetWindowLongW(marker, GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    // Two files travel in one event; they are not posted one by one.
    ASSERT_EQ(KRCountPostedEvents(), 1u);
    // Taking the event passes it to the test, which deletes it below.
    TKREvent* posted = KRTakePostedEvent();
    auto* event = dynamic_cast<TWIN_KRPlatformEvent*>(posted);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind, 34u);
    EXPECT_EQ(event->family, KREventFamilyAction);
    EXPECT_EQ(event->synthetic, 1);
    EXPECT_EQ(FilesOf(event), (std::vector<std::string>{fOne, fMissing}))
        << "the first start's files need not exist";
    delete posted;

    // What start-up found of the processor agrees with asking it again.
    uint32_t processorClass = 0;
    KRGetProcessorClass(processorClass);
    bool known = false, class2 = false, class3 = false;
    KRGetProcessorClassFlags(known, class2, class3);
    // Class 0 stands for a processor that was not recognised, for which the flags are not
    // compared.
    if (processorClass != 0) {
        EXPECT_TRUE(known);
        EXPECT_EQ(class2, processorClass == 2);
        EXPECT_EQ(class3, processorClass == 3);
        EXPECT_EQ(KRProcessorIsKind3(), processorClass == 3);
    }

    // The marker has to be gone after this call, while the start-up object itself still exists.
    first.ShutdownPlatform();
    EXPECT_FALSE(IsWindow(marker));
    EXPECT_EQ(FindMarker(), nullptr);
}

TEST_F(HandOver, NoModuleComesFromTheProgramsFolder)
{
    TWIN_KRStartup first(TKRDynamicString(""));
    ASSERT_TRUE(first.KRInitPlatform());
    const std::wstring program = ProgramPath();
    // The trailing backslash is kept on purpose: without it, C:\bin would also match a file in
    // C:\bin2.
    const std::wstring folder = program.substr(0, program.rfind(L'\\') + 1);
    // Every image mapped into the process, found by walking the address space.
    int modules = 0;
    MEMORY_BASIC_INFORMATION region;
    // Each step jumps to the end of the region just seen, and the walk stops at 2 GB or when
    // VirtualQuery returns 0.
    for (uintptr_t at = 0x10000;
         at < 0x80000000u && VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region);
         at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize) {
        // An image consists of several regions with different protection. Only the first one
        // starts at the allocation base, so each image is counted once, and that base serves as
        // its module handle.
        if (region.Type != MEM_IMAGE || region.AllocationBase != region.BaseAddress)
            continue;
        wchar_t name[1024];
        const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), name, 1024);
        if (n == 0)
            continue;
        ++modules;
        const std::wstring path(name, n);
        if (_wcsicmp(path.c_str(), program.c_str()) == 0)
            continue;
        EXPECT_NE(_wcsnicmp(path.c_str(), folder.c_str(), folder.size()), 0)
            << "loaded from the program's folder: " << std::string(path.begin(), path.end());
    }
    // The program itself is one module; a count of 1 would mean the loop had compared nothing.
    EXPECT_GT(modules, 1);
}

TEST_F(HandOver, ASecondStartInThisProcessFindsTheMarkerAndHandsOver)
{
    TWIN_KRStartup first(TKRDynamicString(Quoted(fOne).c_str()));
    ASSERT_TRUE(first.KRInitPlatform());
    // The first start's own event of kind 34 is removed, or the loop would record it beside those
    // handed over.
    delete KRTakePostedEvent();
    HandOverLoop loop;
    // The kind 1001 is this test's own trigger. It makes the second start run from inside the
    // event loop, as the running instance would be at work in practice.
    KRPostEvent(new TKREvent(1001));
    loop.onEvent = [&](TKREvent* e) {
        if (e->kind != 1001)
            return;
        TWIN_KRStartup second(TKRDynamicString(SecondLine().c_str()));
        EXPECT_FALSE(second.KRInitPlatform());
        EXPECT_EQ(second.GetMarkerWindow(), nullptr);
        loop.done = true;
    };
    KRRunEventLoopUntil(RecordHandOver, &loop, &loop.done, &loop.running, nullptr);
    ExpectHandedOver(loop.seen);
    EXPECT_EQ(KRCountPostedEvents(), 0u) << "a second start posts nothing";

    // With no files the running instance is only brought forward.
    loop.seen.clear();
    // The flag is still true from the first run.
    loop.done = false;
    KRPostEvent(new TKREvent(1001));
    loop.onEvent = [&](TKREvent* e) {
        if (e->kind != 1001)
            return;
        TWIN_KRStartup second(TKRDynamicString(""));
        EXPECT_FALSE(second.KRInitPlatform());
        loop.done = true;
    };
    KRRunEventLoopUntil(RecordHandOver, &loop, &loop.done, &loop.running, nullptr);
    EXPECT_EQ(Only(loop.seen, WM_APP).size(), 1u);
    EXPECT_TRUE(Only(loop.seen, WM_COPYDATA).empty());
}

TEST_F(HandOver, TheEntryRunsTheApplicationOnlyWhenStartUpGoesOn)
{
    g_applicationRan = false;
    EXPECT_EQ(KRWinMain(GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, MarkApplicationRan),
              0);
    EXPECT_TRUE(g_applicationRan);
    EXPECT_EQ(FindMarker(), nullptr) << "the entry's end takes its marker away";
    // The entry destroyed its marker, which posted a quit message; it is removed before the next
    // start.
    DropQuitMessages();

    TWIN_KRStartup first(TKRDynamicString(""));
    ASSERT_TRUE(first.KRInitPlatform());
    g_applicationRan = false;
    // The first start's marker exists now, so the same call that returned 0 above returns -1 and
    // does not run the application. It must also leave the existing marker in place.
    EXPECT_EQ(KRWinMain(GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, MarkApplicationRan),
              -1);
    EXPECT_FALSE(g_applicationRan);
    EXPECT_EQ(FindMarker(), first.GetMarkerWindow());
}

// A second instance of this very program, handed the given arguments.
HANDLE StartSecondInstance(const std::string& arguments)
{
    // The line reads "path" --kr-hand-over-child arguments. HandOverChild in the new process takes
    // what follows the flag.
    std::wstring line = L"\"" + ProgramPath() + L"\"" + kChildFlag + L" ";
    for (char c : arguments)
        line += static_cast<wchar_t>(static_cast<unsigned char>(c));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(ProgramPath().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    // The caller owns the process handle and has to close it; null means that the process did not
    // start.
    return pi.hProcess;
}

// Each start of a program costs about a minute under the processor emulator: the
// second instances run one after the other, with room to spare.
TEST_F(HandOver, ASecondProcessHandsItsFilesToTheFirst)
{
    TWIN_KRStartup first(TKRDynamicString(Quoted(fOne).c_str()));
    ASSERT_TRUE(first.KRInitPlatform());
    HWND marker = first.GetMarkerWindow();
    ASSERT_NE(marker, nullptr);
    constexpr UINT_PTR kPoll = 31;
    // The timer's messages pass through the event loop and drive the hook below even when nothing
    // else arrives.
    SetTimer(marker, kPoll, 100, nullptr);

    HandOverLoop loop;
    HANDLE child = nullptr;
    // Phase 0 waits for the first start's own files, 1 for the child with files, 2 for the child
    // without, and 3 ends the run. In phases 1 and 2 the exit code belongs at index phase - 1.
    int phase = 0;
    DWORD exitCodes[2] = {0, 0};
    size_t firstPhaseEnd = 0;
    const DWORD start = GetTickCount();
    loop.onEvent = [&](TKREvent* e) {
        auto* platform = dynamic_cast<TWIN_KRPlatformEvent*>(e);
        const bool poll =
            platform && platform->record.message == WM_TIMER && platform->record.wParam == kPoll;
        // Files handed over by the child arrive as kind 34 too, so the phase is checked to start
        // it once.
        if (phase == 0 && e->kind == 34) {
            child = StartSecondInstance(SecondLine());
            phase = child ? 1 : 3;
            loop.done = !child;
            return;
        }
        if (!poll || phase == 0)
            return;
        // The limit is 600000 ms. The unsigned difference stays right when the tick count wraps:
        // from 0xFFFFFF00 to 0x100 it gives 512. On a timeout the phase stays below 3, which the
        // check after the loop reports.
        if (GetTickCount() - start > 10 * 60 * 1000) {
            loop.done = true; // the checks below tell what is missing
            return;
        }
        // The wait has a timeout of 0 because this thread must keep handling messages: the child's
        // WM_COPYDATA is sent and waits for an answer, so blocking here would hold up both
        // processes.
        if (WaitForSingleObject(child, 0) != WAIT_OBJECT_0)
            return;
        GetExitCodeProcess(child, &exitCodes[phase - 1]);
        CloseHandle(child);
        child = nullptr;
        if (phase == 1) {
            // The first child has ended, so what it sent is recorded by now. This index separates
            // its events from those of the second child.
            firstPhaseEnd = loop.seen.size();
            child = StartSecondInstance("");
            phase = child ? 2 : 3;
            loop.done = !child;
        } else {
            phase = 3;
            loop.done = true;
        }
    };
    KRRunEventLoopUntil(RecordHandOver, &loop, &loop.done, &loop.running, nullptr);
    KillTimer(marker, kPoll);
    // A handle is left here after a timeout. The child is ended before the fatal check below,
    // which would return and leave it running.
    if (child) {
        TerminateProcess(child, 1);
        CloseHandle(child);
    }
    ASSERT_EQ(phase, 3) << "a second instance did not end in time";

    ASSERT_FALSE(loop.seen.empty());
    EXPECT_EQ(loop.seen[0].kind, 34u) << "the start-up's files come before any other event";
    EXPECT_TRUE(loop.seen[0].synthetic);
    EXPECT_EQ(loop.seen[0].files, std::vector<std::string>{fOne});

    // Entry 0 is the first start's own event, so the first child's events begin at 1.
    const std::vector<Seen> withFiles(loop.seen.begin() + 1, loop.seen.begin() + firstPhaseEnd);
    ExpectHandedOver(withFiles);
    EXPECT_EQ(exitCodes[0], 0xFFFFFFFFu);

    const std::vector<Seen> without(loop.seen.begin() + firstPhaseEnd, loop.seen.end());
    EXPECT_EQ(Only(without, WM_APP).size(), 1u);
    EXPECT_TRUE(Only(without, WM_COPYDATA).empty());
    EXPECT_EQ(exitCodes[1], 0xFFFFFFFFu);
}

// ---- the processor and random numbers

TEST(Processor, ClassesFollowFamilyAndModel)
{
    struct Case {
        uint32_t signature;
        uint32_t processorClass;
    };
    // The family is in bits 8 to 11 and the model in bits 4 to 7: 0x0670 is family 6, model 7 and
    // gives class 3. Other bits do not count, so 0x0633 and 0x1630 give class 2 like 0x0630, and
    // 0x10670 gives class 3 like 0x0670. A result of 0 means no known class, as for 0x0690.
    const Case cases[] = {
        {0x0000, 1}, {0x0480, 1}, {0x0500, 0}, {0x0610, 1},  {0x0630, 2}, {0x0730, 2}, {0x0670, 3},
        {0x0680, 3}, {0x0690, 0}, {0x0F20, 0}, {0x10670, 3}, {0x0633, 2}, {0x1630, 2}, {0x0620, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRProcessorClassOfSignature(c.signature), c.processorClass)
            << std::hex << c.signature;
}

struct RandomWorker {
    uint32_t values[2] = {0, 0};
    uint32_t withoutTable[2] = {0, 0};
};

DWORD WINAPI DrawRandomNumbers(void* parameter)
{
    auto* w = static_cast<RandomWorker*>(parameter);
    // These two calls come before the thread has a table. The seed has nowhere to be kept, so both
    // start from 0 and return 12345.
    w->withoutTable[0] = KRRandom();
    w->withoutTable[1] = KRRandom();
    // From here on the seed is kept for this thread, and the second value follows from the first.
    // The table is deleted by the same thread before it ends.
    KRCreateThreadLocalTable();
    w->values[0] = KRRandom();
    w->values[1] = KRRandom();
    KRDeleteThreadLocalTable();
    return 0;
}

TEST(Random, EachThreadHasItsOwnSequenceFrom12345)
{
    EXPECT_EQ(KRRandomStep(0), 12345u);
    EXPECT_EQ(KRRandomStep(12345), 12345u * 1103515245u + 12345u);
    // The step works modulo 2^32. As 0xFFFFFFFF equals -1 there, the result is 12345 - 1103515245,
    // which wraps to 3191464396.
    EXPECT_EQ(KRRandomStep(0xFFFFFFFFu), 0xFFFFFFFFu * 1103515245u + 12345u);

    // An earlier test may have drawn numbers on this thread, so the seed is set back to 0.
    KRSetRandomSeed(0);
    const uint32_t first = KRRandom();
    EXPECT_EQ(first, 12345u);
    const uint32_t second = KRRandom();
    EXPECT_EQ(second, 12345u * 1103515245u + 12345u);

    RandomWorker worker;
    HANDLE thread = CreateThread(nullptr, 0, DrawRandomNumbers, &worker, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The worker's results live on this stack, so the thread has to be finished before they are
    // read.
    ASSERT_TRUE(KRJoinThread(thread));
    EXPECT_EQ(worker.values[0], first);
    EXPECT_EQ(worker.values[1], second);
    EXPECT_EQ(worker.withoutTable[0], 12345u);
    EXPECT_EQ(worker.withoutTable[1], 12345u) << "nothing is kept without a table";
    EXPECT_EQ(KRRandom(), KRRandomStep(second)) << "the worker did not move this thread's";
}

} // namespace
