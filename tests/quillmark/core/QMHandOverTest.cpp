// A second start of the editor while one runs: this test program holds the running
// instance's marker and starts itself again as the second instance with two files. The
// second hands both over and ends with -1 without making an application; the first
// opens one document per file, of the type its file types give.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRStartup.h"
#include "core/KFEditorBuild.h"
#include "core/QMApplication.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMProgramMain.h"
#include "support/KFTestApplication.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"

namespace {

constexpr const wchar_t* kSecondFlag = L" --qm-second-instance";
// The second instance's answer when it made what only a running editor makes.
constexpr int32_t kMadeAnApplication = 7;

// Started with the flag, this program is the second instance: the editor's entry on
// the rest of its command line, then its answer as the exit code.
struct SecondInstance {
    SecondInstance()
    {
        const wchar_t* flag = std::wcsstr(GetCommandLineW(), kSecondFlag);
        if (!flag)
            return;
        KFSetEditorBuild(true);
        const std::wstring line = std::wstring(L"Quillmark ") + (flag + std::wcslen(kSecondFlag));
        int32_t result = QMProgramMain(GetModuleHandleW(nullptr), line.c_str());
        if (QMCountEditorCreators() != 0 || QMGetPreferences() != nullptr)
            result = kMadeAnApplication;
        ExitProcess(static_cast<UINT>(result));
    }
} gSecondInstance;

std::wstring ThisProgram()
{
    wchar_t path[1024];
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return std::wstring(path, n);
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The editor's application, opening no document: it notes what it is asked to open.
class HandOverApplication : public QMApplication {
public:
    void OpenDocument(TKRCountedPtr<TKFDocument>& out, int32_t, IKRFile* file, uint32_t type, bool,
                      bool) override
    {
        out = nullptr;
        TKRDynamicString path;
        file->GetPathName(path);
        opened.push_back({KFText(path), type});
    }
    // What the loop left queued goes unperformed.
    void DropQueued()
    {
        while (fDeferredActions.GetCount() > 0) {
            TKREvent* event = fDeferredActions[0];
            fDeferredActions.RemoveElements(0, 1);
            delete event;
        }
    }
    struct Opened {
        std::string path;
        uint32_t type;
    };
    std::vector<Opened> opened;
};

struct Copy {
    ULONG_PTR kind;
    DWORD size;
};

struct Loop {
    HandOverApplication* application = nullptr;
    HWND marker = nullptr;
    HANDLE child = nullptr;
    DWORD exitCode = 0;
    DWORD start = 0;
    int bringsToFront = 0;
    std::vector<Copy> copies;
    bool done = false;
    bool running = false;
};

constexpr UINT_PTR kPoll = 41;

void Deliver(TKREvent* event, void* userData)
{
    auto* loop = static_cast<Loop*>(userData);
    auto* platform = dynamic_cast<TWIN_KRPlatformEvent*>(event);
    const UINT message = platform ? platform->record.message : 0;
    if (message == WM_APP)
        ++loop->bringsToFront;
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(platform->record.lParam);
        loop->copies.push_back({data ? data->dwData : 0, data ? data->cbData : 0});
    }
    const bool poll = message == WM_TIMER && platform->record.wParam == kPoll;
    if (!poll) {
        loop->application->HandleLoopEvent(event);
        return;
    }
    if (GetTickCount() - loop->start > 10 * 60 * 1000) {
        loop->done = true;
        return;
    }
    if (loop->child && WaitForSingleObject(loop->child, 0) == WAIT_OBJECT_0) {
        GetExitCodeProcess(loop->child, &loop->exitCode);
        CloseHandle(loop->child);
        loop->child = nullptr;
    }
    // The handed-over files open once the child has ended and the queue is worked off.
    loop->done = !loop->child && loop->application->opened.size() >= 2;
}

} // namespace

TEST(EditorHandOver, ASecondStartHandsItsFilesToTheRunningEditor)
{
    KRStartResourceFiles();
    KRTempFolder folder;
    const std::string rsrc = folder / "one.rsr";
    const std::string text = folder / "two.txt";
    ASSERT_TRUE(KRWriteWholeFile(rsrc, "x"));
    ASSERT_TRUE(KRWriteWholeFile(text, "y"));

    TKRCountedPtr<HandOverApplication> application;
    TKRCountedPtrOut<HandOverApplication>(&application).AdoptNew(new HandOverApplication);
    KFSetRootResponder(application);
    KFSetCurrentOwner(application);
    // The application goes however the test ends.
    struct Closer {
        TKRCountedPtr<HandOverApplication>& application;
        ~Closer()
        {
            application->DropQueued();
            KFSetRootResponder(nullptr);
            KFSetFirstResponder(nullptr);
            KFSetCurrentOwner(nullptr);
            application->Close();
            application = nullptr;
            QMDeleteEditorCreators();
            KRStartResourceFiles();
        }
    } closer{application};
    TKRCountedPtr<IKRFile> data;
    KRNewFile(&data);
    data->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile* resources = new TKRResourceFile(data, false, false);
    ASSERT_EQ(resources->GetOpenError(), KRNoErr);
    application->SetResourceFiles(resources);

    TWIN_KRStartup first(TKRDynamicString(""));
    ASSERT_TRUE(first.KRInitPlatform());
    Loop loop;
    loop.application = application.Get();
    loop.marker = first.GetMarkerWindow();
    ASSERT_NE(loop.marker, nullptr);
    SetTimer(loop.marker, kPoll, 100, nullptr);

    std::wstring line = L"\"" + ThisProgram() + L"\"" + kSecondFlag + L" \"" + Wide(rsrc) +
                        L"\" \"" + Wide(text) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(ThisProgram().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    loop.child = pi.hProcess;
    loop.start = GetTickCount();
    KRRunEventLoopUntil(Deliver, &loop, &loop.done, &loop.running, nullptr);
    KillTimer(loop.marker, kPoll);
    if (loop.child) {
        TerminateProcess(loop.child, 1);
        CloseHandle(loop.child);
    }
    first.ShutdownPlatform();
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    EXPECT_EQ(loop.exitCode, 0xFFFFFFFFu) << "the second instance answers -1 and makes nothing";
    EXPECT_EQ(loop.bringsToFront, 1);
    ASSERT_EQ(loop.copies.size(), 2u);
    for (const Copy& copy : loop.copies) {
        EXPECT_EQ(copy.kind, 999u);
        EXPECT_EQ(copy.size, 260u);
    }
    ASSERT_EQ(application->opened.size(), 2u);
    EXPECT_EQ(application->opened[0].path, rsrc);
    EXPECT_EQ(application->opened[0].type, records::Code("Rsrc"));
    EXPECT_EQ(application->opened[1].path, text);
    EXPECT_EQ(application->opened[1].type, records::Code("Text"));
}
