// The incremental localizer over 200 generated resource files of 100 'STR#' resources
// of 10 strings each (old English, old localized and new English versions, one string
// in ten changed), beside a walk that only opens the three files of each name read-only
// and reads their companions: the floor for getting the strings into memory. Medians of
// three runs of each; the localizer should take at most 3 times as long.
#include <windows.h>

#include <cstdio>
#include <string>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRFileTypeList.h"
#include "KRPlatform.h"
#include "KRRecursiveFileIterator.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "core/localizers/IncrementalLocalizer.h"

namespace {

using krbench::Now;

constexpr uint32_t kStringList = 0x53545223; // 'STR#'
constexpr int kFiles = 200;
constexpr int kResources = 100;
constexpr int kStrings = 10;
constexpr int kRuns = 3;

std::string Text(const char* version, int file, int resource, int string)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s string %d of resource %d of file %d", version, string,
                  resource, file);
    return text;
}

// One version of a file: the resources (their own bytes are a small list each) and the
// companion with the version's strings.
bool MakeFile(const std::string& folder, int n, const char* version, bool changed)
{
    const std::string base = folder + "File" + std::to_string(n);
    DeleteFileA((base + ".rsr").c_str());
    TKRCountedPtr<IKRFile> file = krbench::FileOn(base + ".rsr");
    if (TKRResourceFile::CreateEmpty(file, 0x544F5256, 0x72737263) != KRNoErr)
        return false;
    std::string companion = "\xEF\xBB\xBF";
    {
        TKRResourceFile f(file, true, false);
        for (int r = 0; r < kResources; ++r) {
            TKRResourceHandle* h = new TKRResourceHandle(nullptr, 2, int16_t(128 + r),
                                                         kStringList, true, nullptr);
            h->GetData()[0] = 0;
            h->GetData()[1] = 0;
            if (f.AddResource(h) != KRNoErr)
                return false;
            h->Release();
            companion += "STR {\r\nRsID " + std::to_string(128 + r) + "\r\n";
            for (int s = 0; s < kStrings; ++s) {
                const bool differs = changed && s == (r % kStrings);
                companion += "Strg \"" + Text(differs ? "New" : version, n, r, s) + "\"\r\n";
            }
            companion += "}\r\n";
        }
        if (f.Update(nullptr) != KRNoErr)
            return false;
    }
    return krbench::WriteWholeFile(base + ".txt", companion.data(), companion.size());
}

// The floor: the three files of each name opened and their companions read.
double TimeReadingAlone(const std::string& root)
{
    const double start = Now();
    for (int n = 0; n < kFiles; ++n)
        for (const char* folder : {"oldE\\", "oldL\\", "newE\\"}) {
            TKRSaveResourceFile keeper;
            TKRResourceFile f(krbench::FileOn(root + folder + "File" + std::to_string(n) + ".rsr"),
                              false, false);
            f.ReadLocalizedStrings();
        }
    return Now() - start;
}

double TimeLocalizer(const std::string& root)
{
    // No reference file of the run before: nothing asks.
    for (const char* folder : {"newL\\", "trns\\"}) {
        TFolderFilesDeletor deletor((root + folder).c_str(), false, nullptr);
        deletor.Run();
    }
    const double start = Now();
    QMRunIncrementalLocalizer(TKRDynamicString((root + "oldE\\").c_str()),
                              TKRDynamicString((root + "newE\\").c_str()),
                              TKRDynamicString((root + "oldL\\").c_str()),
                              TKRDynamicString((root + "newL\\").c_str()),
                              TKRDynamicString((root + "trns\\").c_str()));
    return Now() - start;
}

} // namespace

int main()
{
    KRInitPlatform();
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    TKRFileTypeRecord resources(0x52737263, 0); // 'Rsrc'
    resources.AddExtension(TKRDynamicString("rsr"));
    KRGetFileTypeRegistry()->Add(resources);

    const std::string root = krbench::TempPath("localizer_bench\\");
    CreateDirectoryA(root.c_str(), nullptr);
    for (const char* folder : {"oldE", "oldL", "newE", "newL", "trns"})
        CreateDirectoryA((root + folder).c_str(), nullptr);
    for (int n = 0; n < kFiles; ++n)
        if (!MakeFile(root + "oldE\\", n, "English", false) ||
            !MakeFile(root + "oldL\\", n, "Localized", false) ||
            !MakeFile(root + "newE\\", n, "English", true)) {
            std::printf("cannot make the files in %s\n", root.c_str());
            return 1;
        }

    std::vector<double> reading, localizing;
    for (int run = 0; run < kRuns; ++run) {
        reading.push_back(TimeReadingAlone(root));
        try {
            localizing.push_back(TimeLocalizer(root));
        } catch (...) {
            std::printf("the localizer failed\n");
            return 1;
        }
    }
    const double read = krbench::Median(reading), localize = krbench::Median(localizing);
    std::printf("%d files of %d 'STR#' of %d strings: reading the three versions %.0f ms, "
                "localizing %.0f ms, ratio %.2f (target at most 3)\n",
                kFiles, kResources, kStrings, read * 1000, localize * 1000,
                read > 0 ? localize / read : 0.0);

    for (const char* folder : {"oldE\\", "oldL\\", "newE\\", "newL\\", "trns\\"}) {
        TFolderFilesDeletor deletor((root + folder).c_str(), false, nullptr);
        deletor.Run();
        RemoveDirectoryA((root + folder).c_str());
    }
    RemoveDirectoryA(root.c_str());
    KRStopResourceFiles();
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return 0;
}
