// What the component tests share: resource bytes laid out from the tables of the 'COMP'
// record and its companions, the reports of the test component module (the test
// program exports the function it calls), a copy of that module beside a resource file,
// recorded alerts, and resource files that close at the end of a scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRCountedObject.h"
#include "support/ResourceFileBuilder.h"

class TKRResourceFile;
class KRTempFolder;

// ---- bytes from the tables

struct KRTestGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
// The identifier as the core lays it out in memory.
KRInterfaceId KRInterfaceIdOf(const KRTestGuid& guid);

struct KRTestCOMP {
    uint32_t familyId = 0;
    uint32_t classId = 0;
    std::string name;
    std::string properties;
    int32_t classVersion = 0;
    std::string shortText;
    std::string description;
    int32_t recordVersion = 0;
};
// 432 bytes: ids, two 64-byte text fields, the version, 32- and 256-byte fixed texts, the
// record version.
std::vector<uint8_t> KRCOMPBytes(const KRTestCOMP& record);
// 32 bytes: each identifier as a big-endian 32-bit value, two 16-bit values, eight bytes.
std::vector<uint8_t> KRGuidResourceBytes(const KRTestGuid& interfaceId, const KRTestGuid& classId);
// 17 bytes.
std::vector<uint8_t> KRCPUIBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint8_t flag);
// 10 bytes.
std::vector<uint8_t> KRCINFBytes(uint32_t preferencesId, uint16_t f1, uint16_t f2, uint16_t f3);
// One 300-byte entry: key, type, flags, a 32-byte text field, a 256-byte fixed text.
std::vector<uint8_t> KRPMapItemBytes(uint32_t key, uint32_t type, uint32_t flags,
                                     const std::string& name, const std::string& attributes);

// A fixed text of n + 1 bytes: length byte, text, zeros.
void KRAppendFixedText(std::vector<uint8_t>& bytes, const std::string& text, uint32_t n);
void KRAppendBE32(std::vector<uint8_t>& bytes, uint32_t value);
void KRAppendBE16(std::vector<uint8_t>& bytes, uint16_t value);

// ---- the test module

// One report of the module: its text and the path of the calling thread's current
// resource file at that moment (empty when none).
struct KRModuleReport {
    std::string text;
    std::string currentFile;
};
// The export the module calls; a test may report from it too.
extern "C" void KRTestComponentReport(const char* event);
// Everything reported since the last clear, in order; safe from any thread.
std::vector<KRModuleReport> KRTakeModuleReports();
std::vector<std::string> KRModuleReportTexts();
void KRClearModuleReports();

// Copies the test module into the folder under the name; the copy's path.
std::string KRCopyTestModule(const KRTempFolder& folder, const std::string& name);

// Whether the library of that path is loaded in this process; frees what a test left
// loaded on purpose.
bool KRIsLibraryLoaded(const std::string& path);
void KRFreeLoadedLibrary(const std::string& path);

// The process's error mode set (the one before answered), and the one the test module
// found while it was loaded from that path.
uint32_t KRSetProcessErrorMode(uint32_t mode);
uint32_t KRTestModuleErrorModeAtLoad(const std::string& path);

// Runs body(parameter) on one new system thread (KRCreateSystemThread) and waits for the
// thread to be gone; false when it could not start or did not end in time.
bool KRRunOneSystemThread(void (*body)(uint32_t id, void* parameter), void* parameter);

// ---- alerts and files

// Records every error alert while it lives (none reaches standard error).
class KRRecordedAlerts {
public:
    KRRecordedAlerts();
    ~KRRecordedAlerts();
    KRRecordedAlerts(const KRRecordedAlerts&) = delete;
    KRRecordedAlerts& operator=(const KRRecordedAlerts&) = delete;
    static std::vector<std::string>& Texts();
};

// Opens a resource image (KROpenResourceImage) and deletes it at the end of the scope.
class KRScopedResourceImage {
public:
    KRScopedResourceImage(const std::string& path, const std::vector<uint8_t>& image);
    ~KRScopedResourceImage();
    KRScopedResourceImage(const KRScopedResourceImage&) = delete;
    KRScopedResourceImage& operator=(const KRScopedResourceImage&) = delete;
    TKRResourceFile* Get() const { return fFile; }
    std::string Path() const { return fPath; }

private:
    TKRResourceFile* fFile;
    std::string fPath;
};

// The path of a file (empty for none), and of the calling thread's current resource file.
std::string KRPathOfResourceFile(TKRResourceFile* file);
std::string KRCurrentResourcePath();
