// The platform start-up and the hand-over of the command line to a running instance.
#include "TWIN_KRStartup.h"

#include <cpuid.h>

#include <cstring>
#include <string>

#include "KREventLoop.h"
#include "KRFileOps.h"
#include "KRMemFill.h"
#include "KRPlatform.h"
#include "KRProgramEntry.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"

void KRInstallExceptionHandlers(bool install); // KRExceptionHandlersWin.cpp
void KRRecordMainThread();                     // KRThreadSwitchWin.cpp

namespace {

// All three stay false until KRInitPlatform finds a processor class other than 0. For class 1 only
// g_classKnown turns true, which tells class 1 apart from no answer.
bool g_classKnown = false;
bool g_class2 = false;
bool g_class3 = false;

// Asks for the size first, then converts. The length is passed explicitly, so n counts no
// terminating NUL and is the string's exact size; a failed size query gives an empty string.
std::wstring Wide(const char* text, size_t length)
{
    if (length == 0)
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), &w[0], n);
    return w;
}

// With -1 as length the API counts the terminator: "ab" gives n = 3 and a string of 2, and the
// second call writes its NUL onto the string's own terminator.
std::string Utf8(const wchar_t* text)
{
    if (!text || !*text)
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &s[0], n, nullptr, nullptr);
    return s;
}

// The first occurrence of c at or after from; -1 when none.
int32_t FindByteFrom(const std::string& text, char c, size_t from)
{
    const size_t at = text.find(c, from);
    return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

// Adds one path, in its long form when the file is found on disk and as given otherwise. A path
// that SetFullPathName refuses is dropped without a report.
void AppendPath(TKRCountedPtrArray<IKRFile>& files, const std::string& text)
{
    // Two separators in a row leave nothing between them: no path.
    if (text.empty())
        return;
    TKRDynamicString path(text.data(), static_cast<uint32_t>(text.size()));
    TKRDynamicString longForm;
    if (KRGetLongPathName(path, longForm))
        path = longForm;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (file && file->SetFullPathName(path.GetCString(), false) == KRNoErr)
        files.Append(file.Get());
}

} // namespace

// Replaces only the last component by the name the file system reports; the folder part stays as
// given, so C:\DOCUME~1\LETTER~1.TXT may become C:\DOCUME~1\Letter home.txt. When nothing matches,
// it returns false and leaves result untouched.
bool KRGetLongPathName(const TKRString& path, TKRString& result)
{
    const std::wstring wide = Wide(path.GetCString(), path.GetByteLength());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    const std::string text(path.GetCString(), path.GetByteLength());
    const size_t separator = text.rfind('\\');
    if (separator == std::string::npos) {
        result = path;
        return true;
    }
    const std::string longForm = text.substr(0, separator + 1) + Utf8(found.cFileName);
    result.SetText(longForm.data(), static_cast<uint32_t>(longForm.size()));
    return true;
}

bool KRHasMMX() { return KRPlatformDetectMMX(); }

// Keeps the low 14 bits, so the extended family and model fields of a CPUID signature play no
// part. 0x0673 has family 6 and model 7 and gives 3; 0x906EA is cut to 0x06EA, family 6 and model
// 14, and gives 0, meaning none of the three classes.
uint32_t KRProcessorClassOfSignature(uint32_t signature)
{
    signature &= 0x3FFF;
    const uint32_t family = (signature >> 8) & 0xF;
    const uint32_t model = (signature >> 4) & 0xF;
    if (family < 5 || (family == 6 && model == 1))
        return 1;
    if ((family == 6 || family == 7) && model == 3)
        return 2;
    if (family == 6 && (model == 7 || model == 8))
        return 3;
    return 0;
}

// If CPUID leaf 1 cannot be read, signature 0 is classified instead: processorClass becomes 1
// while the return value is false.
bool KRGetProcessorClass(uint32_t& processorClass)
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    const bool asked = __get_cpuid(1, &a, &b, &c, &d) != 0;
    processorClass = KRProcessorClassOfSignature(asked ? a : 0);
    return asked;
}

void KRGetProcessorClassFlags(bool& known, bool& class2, bool& class3)
{
    known = g_classKnown;
    class2 = g_class2;
    class3 = g_class3;
}

TWIN_KRStartup::TWIN_KRStartup(const TKRString& commandLine)
    : TKRDynamicString(commandLine), fMarker(nullptr)
{
}

TWIN_KRStartup::~TWIN_KRStartup()
{
    ShutdownPlatform();
    KRInstallExceptionHandlers(false);
}

// Clearing fMarker makes a second call harmless, which KRWinMain relies on: it calls this before
// the destructor does. DestroyWindow works only on the thread that created the window.
void TWIN_KRStartup::ShutdownPlatform()
{
    if (fMarker) {
        DestroyWindow(fMarker);
        fMarker = nullptr;
    }
}

// No library is loaded from the program's folder: whoever can write there would run
// code in the program.
bool TWIN_KRStartup::KRInitPlatform()
{
    KRRecordMainThread();
    KRSetProcessorHasMMX(KRHasMMX());
    uint32_t processorClass = 0;
    KRGetProcessorClass(processorClass);
    if (processorClass != 0) {
        g_classKnown = true;
        g_class2 = processorClass == 2;
        g_class3 = processorClass == 3;
        KRSetProcessorKind3(g_class3);
    }

    std::string program;
    KRGetApplicationPath(program);
    KRInstallExceptionHandlers(true);
    const std::wstring title = Wide(program.data(), program.size());
    // The program path serves as window title, so only a window with the same text counts as a
    // running instance. The search must come before the marker is made, or it would find this
    // process's own window.
    HWND running = FindWindowW(L"KRMDIFRAME", title.c_str());
    if (!running) {
        KRRegisterWindowClasses();
        // Never shown; being of the frame's class, it answers later starts.
        fMarker =
            CreateWindowExW(WS_EX_TRANSPARENT, L"KRMDIFRAME", title.c_str(), WS_OVERLAPPEDWINDOW, 0,
                            0, 0, 0, nullptr, nullptr, KRGetProgramInstance(), nullptr);
    }

    TKRCountedPtrArray<IKRFile> files;
    SplitCommandLine(files);
    if (!running) {
        if (files.GetCount() > 0) {
            // If the post fails the event still belongs to this code and is deleted; after a
            // successful post it must not be touched here.
            auto* event = new TWIN_KRPlatformEvent(MSG{}, true);
            event->MakeOpenFilesEvent(files);
            if (!KRPostEvent(event))
                delete event;
        }
        KRUpdateAltGrLayoutFlag();
        return true;
    }

    SetForegroundWindow(running);
    SendMessageW(running, WM_APP, 0, 0);
    // Folder and name are joined without a separator, so GetFolderPath has to end its result with
    // one.
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        TKRDynamicString folder, name;
        files[i]->GetFolderPath(folder);
        files[i]->GetName(name);
        const std::string path = std::string(folder.GetCString(), folder.GetByteLength()) +
                                 std::string(name.GetCString(), name.GetByteLength());
        // A path and its NUL must fit the buffer whole: a cut path names another file.
        if (path.size() >= KRHandOverBufferSize)
            continue;
        // Zero filling supplies the terminating NUL and keeps leftover stack bytes out of the
        // message, which sends the whole buffer. SendMessageW returns only after the receiver has
        // handled it, so a local buffer lives long enough.
        char buffer[KRHandOverBufferSize] = {};
        std::memcpy(buffer, path.data(), path.size());
        COPYDATASTRUCT data = {KRHandOverDataKind, KRHandOverBufferSize, buffer};
        SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    return false;
}

// One quote anywhere puts the whole line in quoted mode; otherwise spaces separate the paths. In
// "C:\a b.txt" "D:\c.txt" the first path runs from 1 to the quote at 11, the next quote is at 13,
// and so start becomes 14.
void TWIN_KRStartup::SplitCommandLine(TKRCountedPtrArray<IKRFile>& files) const
{
    const std::string line(GetCString(), GetByteLength());
    const size_t length = line.size();
    if (length == 0)
        return;
    const bool quoted = line.find('"') != std::string::npos;
    size_t start = quoted ? line.find('"') + 1 : 0;
    while (start < length) {
        int32_t end = FindByteFrom(line, quoted ? '"' : ' ', start);
        // A last path without a closing delimiter runs to the end of the line.
        if (end < 0)
            end = static_cast<int32_t>(length);
        AppendPath(files, line.substr(start, static_cast<size_t>(end) - start));
        size_t next = static_cast<size_t>(end) + 1;
        if (quoted) {
            // One past the opening quote of the next path.
            const int32_t open = FindByteFrom(line, '"', static_cast<size_t>(end) + 1);
            if (open >= 0)
                next = static_cast<size_t>(open) + 1;
        }
        start = next;
    }
}

// Returns 0 when this process ran as the application, even with a null applicationMain, and -1
// when a running instance took over. The instance handle must be set first, because KRInitPlatform
// creates the marker window with it.
int32_t KRWinMain(void* instance, void*, const wchar_t* commandLine, int32_t,
                  KRApplicationMain applicationMain)
{
    KRSetProgramInstance(static_cast<HINSTANCE>(instance));
    KRInitModule();
    const std::string line = Utf8(commandLine);
    int32_t result = -1;
    {
        TWIN_KRStartup startup(TKRDynamicString(line.data(), static_cast<uint32_t>(line.size())));
        if (startup.KRInitPlatform()) {
            if (applicationMain)
                applicationMain();
            result = 0;
        }
        startup.ShutdownPlatform();
    }
    return result;
}
