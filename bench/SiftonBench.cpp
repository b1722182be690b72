// The extraction run in-process on generated files of 250, 1,000 and 2,500 'STR#'
// resources (one run each), beside CopyFileW of the same file: the floor for moving
// those bytes once. Ten times the resources should take about ten times as long. A map
// holds at most about 2,700 resources (its name-list offset is a 16-bit word), so
// 2,500 is the largest count of the series.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "SiftonRun.h"

namespace {

using krbench::Now;

constexpr uint32_t kStringList = 0x53545223; // 'STR#'

// Three strings per list: a name, a sentence and a number.
bool MakeInput(const std::string& path, int resources)
{
    DeleteFileA(path.c_str());
    TKRCountedPtr<IKRFile> file = krbench::FileOn(path);
    if (TKRResourceFile::CreateEmpty(file, 0x544F5256, 0x72737263) != KRNoErr)
        return false;
    TKRResourceFile f(file, true, false);
    for (int i = 0; i < resources; ++i) {
        char texts[3][64];
        std::snprintf(texts[0], sizeof texts[0], "List %d", i);
        std::snprintf(texts[1], sizeof texts[1], "The quick brown fox jumps over list %d.", i);
        std::snprintf(texts[2], sizeof texts[2], "%d", i * 7);
        uint32_t size = 2;
        for (const char* t : texts)
            size += 1 + uint32_t(std::strlen(t));
        TKRResourceHandle* h =
            new TKRResourceHandle(nullptr, size, int16_t(i - 5000), kStringList, true, nullptr);
        uint8_t* p = h->GetData();
        *p++ = 0;
        *p++ = 3;
        for (const char* t : texts) {
            *p++ = uint8_t(std::strlen(t));
            std::memcpy(p, t, std::strlen(t));
            p += std::strlen(t);
        }
        if (f.AddResource(h) != KRNoErr)
            return false;
        h->Release();
    }
    return f.Update(nullptr) == KRNoErr;
}

// Seconds for the run; negative when it failed.
double TimeRun(const std::string& path)
{
    const double start = Now();
    const KRErr err = SiftonExtractResources(path.c_str());
    const double seconds = Now() - start;
    return err == KRNoErr ? seconds : -1;
}

} // namespace

int main()
{
    KRInitPlatform();
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    const std::string base = krbench::TempPath("sifton_bench");
    constexpr int kSizes = 3;
    double runs[kSizes] = {0, 0, 0};
    const int sizes[kSizes] = {250, 1000, 2500};
    for (int k = 0; k < kSizes; ++k) {
        const std::string input = base + std::to_string(sizes[k]) + ".rsr";
        const std::string copy = base + std::to_string(sizes[k]) + "_copy.rsr";
        if (!MakeInput(input, sizes[k])) {
            std::printf("cannot make %s\n", input.c_str());
            return 1;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExA(input.c_str(), GetFileExInfoStandard, &data);
        try {
            runs[k] = TimeRun(input);
        } catch (...) {
            runs[k] = -1;
        }
        if (runs[k] < 0) {
            std::printf("the run on %s failed\n", input.c_str());
            return 1;
        }
        const double copyStart = Now();
        CopyFileW(krbench::Wide(input).c_str(), krbench::Wide(copy).c_str(), FALSE);
        const double copySeconds = Now() - copyStart;
        std::printf("%d 'STR#' resources (%lu bytes): extraction %.1f ms, CopyFileW %.1f ms, "
                    "ratio %.1f\n",
                    sizes[k], static_cast<unsigned long>(data.nFileSizeLow), runs[k] * 1000,
                    copySeconds * 1000, copySeconds > 0 ? runs[k] / copySeconds : 0.0);
        for (const char* extension : {".rsr", ".dat", ".txt", "_copy.rsr"})
            DeleteFileA((base + std::to_string(sizes[k]) + extension).c_str());
    }
    std::printf("time of 2,500 / time of 250 resources: %.1f\n",
                runs[0] > 0 ? runs[2] / runs[0] : 0.0);
    KRStopResourceFiles();
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return 0;
}
