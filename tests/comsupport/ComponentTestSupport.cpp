/*
 * Builds big-endian resource records for tests and collects what a loaded test module reports. The
 * module calls the exported KRTestComponentReport, which queues each event with the current
 * resource path under a lock; tests then drain that queue. The remaining helpers copy, query and
 * unload the module, run a body on a system thread, capture error alerts and hold a resource image
 * open for a scope.
 */
#include "ComponentTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>

#include "KRDynamicString.h"
#include "KRErrorAlert.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "support/KRJoinThread.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"

namespace {

// Guards gReports, since reports can arrive on one thread while a test drains them on another.
std::mutex gReportLock;
std::vector<KRModuleReport> gReports;

// Copies by byte length, so an alert text with an embedded zero is kept whole.
int32_t RecordAlert(const TKRString& text)
{
    KRRecordedAlerts::Texts().push_back(std::string(text.GetCString(), text.GetByteLength()));
    return 0;
}

std::string Narrow(const std::wstring& wide)
{
    // A length of -1 makes the count include the terminator: "abc" gives n = 4 and a string of 3.
    // An empty input gives 1 and a failure 0, and both return an empty string without a second
    // conversion.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr);
    return text;
}

} // namespace

// The module's one way into the test program.
extern "C" __declspec(dllexport) void KRTestComponentReport(const char* event)
{
    // Built before the lock is taken and on the calling thread, whose current resource file is the
    // one wanted. A null event becomes an empty text.
    KRModuleReport report{event ? event : "", KRCurrentResourcePath()};
    std::lock_guard<std::mutex> lock(gReportLock);
    gReports.push_back(report);
}

KRInterfaceId KRInterfaceIdOf(const KRTestGuid& g)
{
    return KRMakeInterfaceId(g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2],
                             g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}

void KRAppendBE32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Highest byte first: 0x12345678 is appended as 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void KRAppendBE16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

// Expects at most n characters, because the final resize fixes the field at n + 1 bytes. For "ab"
// with n = 31 it appends the length byte 2, the two letters and 29 zeros, 32 bytes in all.
void KRAppendFixedText(std::vector<uint8_t>& bytes, const std::string& text, uint32_t n)
{
    const size_t start = bytes.size();
    bytes.push_back(uint8_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.resize(start + n + 1, 0);
}

std::vector<uint8_t> KRCOMPBytes(const KRTestCOMP& r)
{
    std::vector<uint8_t> bytes;
    KRAppendBE32(bytes, r.familyId);
    KRAppendBE32(bytes, r.classId);
    KRAppendFixedText(bytes, r.name, 63);
    KRAppendFixedText(bytes, r.properties, 63);
    KRAppendBE32(bytes, uint32_t(r.classVersion));
    KRAppendFixedText(bytes, r.shortText, 31);
    KRAppendFixedText(bytes, r.description, 255);
    KRAppendBE32(bytes, uint32_t(r.recordVersion));
    // 4 + 4 + 64 + 64 + 4 + 32 + 256 + 4 = 432; a text capacity changed above shows up here.
    EXPECT_EQ(bytes.size(), 432u);
    return bytes;
}

std::vector<uint8_t> KRGuidResourceBytes(const KRTestGuid& interfaceId, const KRTestGuid& classId)
{
    std::vector<uint8_t> bytes;
    // The interface identifier comes first, then the class identifier, 16 bytes each. The last
    // eight bytes are copied in array order because they are single bytes without an endianness.
    for (const KRTestGuid* g : {&interfaceId, &classId}) {
        KRAppendBE32(bytes, g->data1);
        KRAppendBE16(bytes, g->data2);
        KRAppendBE16(bytes, g->data3);
        bytes.insert(bytes.end(), g->data4, g->data4 + 8);
    }
    return bytes;
}

std::vector<uint8_t> KRCPUIBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint8_t flag)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : {a, b, c, d})
        KRAppendBE32(bytes, v);
    bytes.push_back(flag);
    return bytes;
}

std::vector<uint8_t> KRCINFBytes(uint32_t preferencesId, uint16_t f1, uint16_t f2, uint16_t f3)
{
    std::vector<uint8_t> bytes;
    KRAppendBE32(bytes, preferencesId);
    for (uint16_t f : {f1, f2, f3})
        KRAppendBE16(bytes, f);
    return bytes;
}

std::vector<uint8_t> KRPMapItemBytes(uint32_t key, uint32_t type, uint32_t flags,
                                     const std::string& name, const std::string& attributes)
{
    std::vector<uint8_t> bytes;
    KRAppendBE32(bytes, key);
    KRAppendBE32(bytes, type);
    KRAppendBE32(bytes, flags);
    KRAppendFixedText(bytes, name, 31);
    KRAppendFixedText(bytes, attributes, 255);
    // Three 4-byte values, then 32 and 256 bytes of text: 12 + 32 + 256 = 300.
    EXPECT_EQ(bytes.size(), 300u);
    return bytes;
}

std::vector<KRModuleReport> KRTakeModuleReports()
{
    std::lock_guard<std::mutex> lock(gReportLock);
    std::vector<KRModuleReport> taken;
    // Swapping empties the shared list while the lock is held, so each report is handed out once
    // and none is lost between reading and clearing.
    taken.swap(gReports);
    return taken;
}

// Drains the list as well, and the recorded file paths are dropped; a test that needs them has to
// call KRTakeModuleReports instead.
std::vector<std::string> KRModuleReportTexts()
{
    std::vector<std::string> texts;
    for (const KRModuleReport& report : KRTakeModuleReports())
        texts.push_back(report.text);
    return texts;
}

void KRClearModuleReports() { KRTakeModuleReports(); }

std::string KRCopyTestModule(const KRTempFolder& folder, const std::string& name)
{
    const std::wstring built = KRTestLibraryPath(L"krtest-components\\krtest_component.dll");
    const std::string target = folder / name;
    // Widens character by character without decoding, which suits ASCII paths.
    std::wstring wideTarget(target.begin(), target.end());
    // The TRUE makes the copy fail when the target already exists, so each copy needs a name
    // unused in its folder.
    EXPECT_TRUE(CopyFileW(built.c_str(), wideTarget.c_str(), TRUE)) << Narrow(built);
    return target;
}

namespace {

// GetModuleHandleW adds no reference, so asking does not keep the module loaded.
HMODULE LoadedModule(const std::string& path)
{
    const std::wstring wide(path.begin(), path.end());
    return GetModuleHandleW(wide.c_str());
}

} // namespace

bool KRIsLibraryLoaded(const std::string& path) { return LoadedModule(path) != nullptr; }

void KRFreeLoadedLibrary(const std::string& path)
{
    // Each FreeLibrary drops one reference, so a module loaded three times takes three passes. The
    // bound of 16 ends the loop for a module that never goes away.
    for (int i = 0; i < 16; ++i) {
        HMODULE module = LoadedModule(path);
        if (!module)
            return;
        FreeLibrary(module);
    }
}

uint32_t KRSetProcessErrorMode(uint32_t mode) { return SetErrorMode(mode); }

uint32_t KRTestModuleErrorModeAtLoad(const std::string& path)
{
    using ModeFunction = UINT (*)();
    HMODULE module = LoadedModule(path);
    void* address =
        module ? reinterpret_cast<void*>(GetProcAddress(module, "KRTestErrorModeAtLoad")) : nullptr;
    // All bits set stands for a module that is not loaded or lacks the export.
    return address ? reinterpret_cast<ModeFunction>(address)() : 0xFFFFFFFFu;
}

bool KRRunOneSystemThread(void (*body)(uint32_t id, void* parameter), void* parameter)
{
    // Read before the thread is created, so that a thread-safe mode already on for the caller
    // stays on afterwards.
    const bool wasThreadSafe = KRIsThreadSafeMemory();
    const uint32_t id = KRCreateSystemThread(0, body, parameter, nullptr, 0, nullptr);
    HANDLE thread = id ? OpenThread(SYNCHRONIZE, FALSE, id) : nullptr;
    // A thread gone before it could be opened has ended all the same.
    const bool ended = id && (!thread || KRJoinThread(thread));
    // The thread's last steps are over: the allocator may go back to one thread.
    if (ended && !wasThreadSafe)
        KRLeaveThreadSafeMemory();
    return ended;
}

KRRecordedAlerts::KRRecordedAlerts()
{
    // The list is shared by all instances, so each new recorder starts by dropping the texts of
    // earlier ones.
    Texts().clear();
    KRSetErrorAlertPresenter(RecordAlert);
}

// Only the presenter is removed; the recorded texts stay readable until the next recorder is
// constructed.
KRRecordedAlerts::~KRRecordedAlerts() { KRSetErrorAlertPresenter(nullptr); }

std::vector<std::string>& KRRecordedAlerts::Texts()
{
    static std::vector<std::string> texts;
    return texts;
}

KRScopedResourceImage::KRScopedResourceImage(const std::string& path,
                                             const std::vector<uint8_t>& image)
    : fFile(KROpenResourceImage(path, image)), fPath(path)
{
}

KRScopedResourceImage::~KRScopedResourceImage() { delete fFile; }

std::string KRPathOfResourceFile(TKRResourceFile* file)
{
    if (!file || !file->GetFile())
        return std::string();
    TKRDynamicString path;
    file->GetFile()->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

std::string KRCurrentResourcePath() { return KRPathOfResourceFile(KRGetCurrentResourceFile()); }
