// The editor walked through as a person would use it, on a copy of the sample:
//   QuillmarkWalk <copy of the sample> [--impossible-check <step>]
// runs what the program's entry runs, with its input from the walk's script, compares
// the saved file with the sample's tables, and answers 0 when every step and the
// comparison held;
//   QuillmarkWalk --reopen <Quillmark.exe> <file>
// starts the real program on the saved file, pictures it and closes it as a person
// closes its frame: 0 when it ended by itself with 0 and left the file as it was.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KRFile.h"
#include "WalkComparison.h"
#include "WalkScript.h"
#include "WalkSteps.h"
#include "core/KFApplication.h"
#include "core/KFEditorBuild.h"
#include "core/QMProgramMain.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"

// The run time hands the arguments over as typed.
extern "C" {
int _dowildcard = 0;
}

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring ThisProgram()
{
    wchar_t path[1024];
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return std::wstring(path, n);
}

int Walk(const WalkOptions& options)
{
    const WalkFileKind kind = ReadFileKind(options.file);
    // The program's folder is the one of the built program, beside its "Quillmark.dat".
    TKRCountedPtr<IKRFile> program;
    KRNewFile(&program);
    program->SetFullPathName(QM_PROGRAM_FILE, false);
    KFSetApplicationFile(program);

    std::string preferences;
    int32_t result = -2;
    {
        TWalkScript script(QuillmarkWalkSteps(options));
        KFSetEditorBuild(true);
        const std::wstring line = L"\"" + ThisProgram() + L"\" \"" + Wide(options.file) + L"\"";
        result = QMProgramMain(GetModuleHandleW(nullptr), line.c_str());
        if (script.CurrentNumber() != kQuitStep || !script.CurrentActed())
            script.Fail("the program ended before its quit");
        if (result != 0)
            script.Fail("the program ended with " + std::to_string(result));
        if (!script.alerts.alerts.empty())
            script.Fail("an alert was shown");
        script.Pass();
        preferences = script.preferencesPath;
    }
    // The run's preferences go, so that the next run starts as this one did.
    if (!preferences.empty())
        DeleteFileA(preferences.c_str());

    const std::vector<std::string> differences = CompareSavedFile(options.file, kind);
    for (const std::string& d : differences)
        std::printf("saved file differs: %s\n", d.c_str());
    if (!differences.empty())
        return 3;
    std::printf("saved file as expected\n");
    return 0;
}

struct FoundFrame {
    DWORD process;
    HWND frame;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM data)
{
    auto* found = reinterpret_cast<FoundFrame*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (process == found->process && std::wstring(className) == L"KRMDIFRAME" &&
        IsWindowVisible(window)) {
        found->frame = window;
        return FALSE;
    }
    return TRUE;
}

int Reopen(const std::string& programPath, const std::string& file)
{
    const std::string before = KRReadWholeFile(file);
    std::wstring line = L"\"" + Wide(programPath) + L"\" \"" + Wide(file) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("reopening failed: the program did not start\n");
        return 2;
    }
    CloseHandle(pi.hThread);
    FoundFrame found = {pi.dwProcessId, nullptr};
    const DWORD start = GetTickCount();
    while (!found.frame && GetTickCount() - start < 180000) {
        if (WaitForSingleObject(pi.hProcess, 200) == WAIT_OBJECT_0)
            break;
        EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&found));
    }
    if (!found.frame) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        std::printf("reopening failed: the program showed no frame\n");
        return 2;
    }
    // The X server maps the frame a while after it is shown, and the document draws then.
    Sleep(4000);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const bool pictured =
        KRSaveScreenRect(KRScreenshotFolder() + L"\\quillmark-walk-12-reopened.bmp", screen);
    PostMessageW(found.frame, WM_CLOSE, 0, 0);
    const DWORD ended = WaitForSingleObject(pi.hProcess, 120000);
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    if (ended != WAIT_OBJECT_0) {
        std::printf("reopening failed: the program did not end when its frame was closed\n");
        return 2;
    }
    if (exitCode != 0) {
        std::printf("reopening failed: the program ended with %lu\n", exitCode);
        return 2;
    }
    if (KRReadWholeFile(file) != before) {
        std::printf("reopening failed: the file changed\n");
        return 2;
    }
    if (!pictured) {
        std::printf("reopening failed: the picture could not be written\n");
        return 2;
    }
    std::printf("step 12 reopened: passed, quillmark-walk-12-reopened.bmp\n");
    return 0;
}

int Usage()
{
    std::printf("usage: QuillmarkWalk <copy of the sample> [--impossible-check <step>]\n"
                "       QuillmarkWalk --reopen <Quillmark.exe> <file>\n");
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 4 && std::string(argv[1]) == "--reopen")
        return Reopen(argv[2], argv[3]);
    WalkOptions options;
    if (argc == 2) {
        options.file = argv[1];
    } else if (argc == 4 && std::string(argv[2]) == "--impossible-check") {
        options.file = argv[1];
        options.impossibleStep = size_t(std::atoi(argv[3]));
        if (options.impossibleStep < 1 || options.impossibleStep > kQuitStep)
            return Usage();
    } else {
        return Usage();
    }
    return Walk(options);
}
