// A console program drives the application's start-up itself and replaces its run:
// the calls of the extractor's entry, in their order, in this process, twice; and the
// framework's own entry of a graphical program with a run that returns at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/KFApplication.h"
#include "core/KFResponder.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRMessageStrings.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "KRSystemUtilities.h"
#include "KRThreadLocal.h"
#include "KRThreads.h"
#include "support/KRFreshProgram.h"
#include "support/KRProcessWindows.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// What one console run saw.
struct RunRecord {
    // The defaults are the values a failed run would show, so a step that never ran fails its
    // expectation instead of passing by accident. windowsDuringRun starts at -1, because the
    // expected count is 0 and a Run that was skipped must not look like one that found no window.
    bool started = false;
    KRErr startUpError = -1;
    bool rootWasApplication = false;
    bool ownerWasApplication = false;
    int windowsDuringRun = -1;
    bool opened = false;
    std::string text;
    bool applicationGone = false;
    bool rootGone = false;
    bool firstGone = false;
    bool queueGone = false;
    bool fileClosed = false;
    bool messageStringsGone = false;
};

std::string gInputPath;
// Run takes no argument, so the record reaches it through this pointer. It must be set before Run
// is called, since Run writes through it without a check; RunLikeTheExtractor sets it first and
// clears it last.
RunRecord* gRecord = nullptr;

// The console program's application: its run reads the input and hands the resource
// file to the application, whose end closes it.
class TConsoleApplication : public TKFApplication {
public:
    static void Create(TKRCountedPtr<TKFApplication>& out)
    {
        TKRCountedPtrOut<TKFApplication>(&out).AdoptNew(new TConsoleApplication);
    }

    void Run() override
    {
        // Counted before any file work, so the number tells what start-up alone has left behind.
        gRecord->windowsDuringRun = KRCountProcessWindows();
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(gInputPath.c_str(), false);
        TKRResourceFile* resources = new TKRResourceFile(file, false, false);
        gRecord->opened = resources->HasMap();
        // The file is installed before the string is asked for: the lookup below names only list
        // 128 and index 2, not a file, so it depends on what the application holds by then. The
        // index counts from 1, as 2 gives "second entry" from a list of two.
        SetResourceFiles(resources);
        TKRDynamicString text;
        if (KRGetIndexedStringCurrent(text, 128, 2) == KRNoErr)
            gRecord->text.assign(text.GetCString(), text.GetByteLength());
    }
};

// True when nobody holds the file open any more.
bool NobodyHolds(const std::string& path)
{
    // A share mode of 0 asks for the file exclusively, so the open fails while another handle to
    // it exists. It fails as well when the path does not exist, so a true result also says that
    // the file is still there.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// The extractor's entry, call by call, with the test's application.
void RunLikeTheExtractor(RunRecord& record)
{
    gRecord = &record;
    KRRunAsAFreshProgram([&] {
        // The pointer lives inside the lambda, and no copy of it leaves. The checks at the
        // lambda's end can therefore expect the application to be gone once this reference and the
        // two global ones are dropped.
        TKRCountedPtr<TKFApplication> app;
        TConsoleApplication::Create(app);
        KFSetRootResponder(app);
        KFSetDefaultOwner(app);
        record.rootWasApplication = KFGetRootResponderPtr() == app.Get();
        record.ownerWasApplication = KFGetCurrentOwner() == app.Get();
        KRSetCoreNotificationCallback(KFApplicationNotificationCallback);
        // The application has to exist by now, because it is asked whether the thread layer should
        // use several processors. StartUp comes only after the layer and the thread-safe memory
        // are in place.
        KRStartThreadLayer(app->UsesMultiprocessing());
        KREnableThreadSafeMemory();
        record.started = app->StartUp();
        record.startUpError = app->GetStartUpError();
        app->Run();
        KRReleaseCachedTables();
        // The two globals are cleared before the application is closed and this last local
        // reference is dropped. The thread layer stops after that, so the application's end still
        // runs with the layer present.
        KFSetRootResponder(nullptr);
        KFSetDefaultOwner(nullptr);
        app->Close();
        app = nullptr;
        KRStopThreadLayer();

        // These are read inside the fresh program, right after the tear-down, so they show what
        // the calls above released and not what the helper cleans up when it returns.
        record.applicationGone = KFGetApplication() == nullptr;
        record.rootGone = KFGetRootResponderPtr() == nullptr;
        record.firstGone = KFGetFirstResponderPtr() == nullptr;
        record.queueGone = KRGetAsyncQueue() == nullptr;
        record.messageStringsGone = KRGetMessageString(1) == nullptr;
    });
    record.fileClosed = NobodyHolds(gInputPath);
    gRecord = nullptr;
}

TEST(ConsoleApplication, TwoRunsThroughTheExtractorsCallsBehaveAlike)
{
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 128, KRStringListBytes({"first", "second entry"}));
    gInputPath = tmp / "input.rsrc";
    const std::vector<uint8_t> bytes = b.Build();
    ASSERT_TRUE(KRWriteWholeFile(gInputPath, std::string(bytes.begin(), bytes.end())));

    // The count sees a window of this process when there is one. Under load Wine now and
    // then adds a passing helper window of its own with the first window, so more may show.
    const int before = KRCountProcessWindows();
    // A message-only window of the predefined STATIC class needs no class registration and never
    // appears on screen. It proves that the counter can see a window, without which the later
    // expectation of 0 would say nothing.
    HWND probe = CreateWindowExW(0, L"STATIC", L"probe", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_GT(KRCountProcessWindows(), before);
    DestroyWindow(probe);
    ASSERT_EQ(KRCountProcessWindows(), 0) << "no window before the runs";

    // The second pass repeats the same expectations in the same process, so state left over from
    // the first, such as a stale root responder or an open file, would show up here.
    for (int run = 1; run <= 2; ++run) {
        RunRecord r;
        RunLikeTheExtractor(r);
        EXPECT_TRUE(r.rootWasApplication) << run;
        EXPECT_TRUE(r.ownerWasApplication) << run;
        EXPECT_TRUE(r.started) << run;
        EXPECT_EQ(r.startUpError, KRNoErr) << run;
        EXPECT_EQ(r.windowsDuringRun, 0) << "start-up needs no window; run " << run;
        EXPECT_TRUE(r.opened) << run;
        EXPECT_EQ(r.text, "second entry") << run;
        EXPECT_TRUE(r.applicationGone) << run;
        EXPECT_TRUE(r.rootGone) << run;
        EXPECT_TRUE(r.firstGone) << run;
        EXPECT_TRUE(r.queueGone) << run;
        EXPECT_TRUE(r.messageStringsGone) << run;
        EXPECT_TRUE(r.fileClosed) << "the resource files are closed; run " << run;
    }
    EXPECT_EQ(KFGetApplication(), nullptr);
}

// ---- the framework's entry

struct MainRecord {
    bool ran = false;
    // Starts at -1 so that the 0 expected with the layer off can come only from a Run that really
    // asked.
    int32_t processors = -1;
    bool threadSafe = false;
};
MainRecord gMain;
bool gWantsMultiprocessing = true;

class TMainApplication : public TKFApplication {
public:
    static void Create(TKRCountedPtr<TKFApplication>& out)
    {
        TKRCountedPtrOut<TKFApplication>(&out).AdoptNew(new TMainApplication);
    }
    bool UsesMultiprocessing() override { return gWantsMultiprocessing; }
    void Run() override
    {
        gMain.ran = true;
        gMain.processors = KRGetSMPProcessorCount();
        gMain.threadSafe = KRIsThreadSafeMemory();
    }
};

// The flag file beside the program, removed again however the test ends.
class NukeFlag {
public:
    NukeFlag()
    {
        TKRDynamicString folder;
        KRGetApplicationFolderPath(folder);
        // The file name is appended directly, so the folder path has to end with its separator.
        // The file is written empty: its presence is the signal, not its content.
        fPath = std::string(folder.GetCString(), folder.GetByteLength()) + "nukesmp.dbg";
        KRWriteWholeFile(fPath, "");
    }
    ~NukeFlag() { DeleteFileA(fPath.c_str()); }
    // A copy would delete the flag file in its own destructor, while the original still counts on
    // it.
    NukeFlag(const NukeFlag&) = delete;
    NukeFlag& operator=(const NukeFlag&) = delete;

private:
    std::string fPath;
};

MainRecord RunMainOnce()
{
    // Reset before each run, so that a run which never reaches Run reports ran as false and not
    // the result of the one before.
    gMain = MainRecord();
    KRRunAsAFreshProgram([] {
        KFSetApplicationFactory(TMainApplication::Create);
        KFApplicationMain();
        KFSetApplicationFactory(nullptr);
    });
    return gMain;
}

TEST(ApplicationMain, StartsTheMultiprocessingLayerOnlyWhenWantedAndNotNuked)
{
    MainRecord wanted = RunMainOnce();
    EXPECT_TRUE(wanted.ran);
    EXPECT_EQ(wanted.processors, KRGetProcessorCount());
    EXPECT_GE(wanted.processors, 1);
    EXPECT_TRUE(wanted.threadSafe);
    EXPECT_EQ(KFGetApplication(), nullptr) << "released at the end of the entry";
    EXPECT_EQ(KFGetRootResponderPtr(), nullptr);
    EXPECT_EQ(KFGetCurrentOwner(), nullptr);

    {
        // The inner scope removes the flag file before the next run. The 0 expected there must
        // come from UsesMultiprocessing answering false, not from a file still lying in the
        // folder.
        NukeFlag nuke;
        MainRecord nuked = RunMainOnce();
        EXPECT_TRUE(nuked.ran);
        EXPECT_EQ(nuked.processors, 0) << "nukesmp.dbg keeps it off";
    }

    gWantsMultiprocessing = false;
    MainRecord unwanted = RunMainOnce();
    gWantsMultiprocessing = true;
    EXPECT_EQ(unwanted.processors, 0);
    KFReadDebugFlags();
}

} // namespace
