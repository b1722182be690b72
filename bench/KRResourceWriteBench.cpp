// Rewrites a resource file of 2,000 resources and about 15 MB (every resource read
// from the file and written again, the temporary file flushed and put in its place),
// beside a CopyFileW of the same file to a new file: the floor for moving those bytes
// once. (Copying over an existing file takes about twice as long here, which would
// flatter the ratio.)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"

namespace {

constexpr int kResources = 2000;
constexpr uint32_t kBytesEach = 7500;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// The writer's services without the flush to the disk: what durability costs.
class TNoFlush : public TKRResourceWriterFiles {
public:
    KRErr Flush(IKRFile*) override { return KRNoErr; }
};

} // namespace

int main()
{
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    const std::string path = krbench::TempPath("krbench_resources.rsrc");
    const std::string copy = krbench::TempPath("krbench_copy.rsrc");
    DeleteFileA(path.c_str());

    {
        if (TKRResourceFile::CreateEmpty(krbench::FileOn(path), 0x544F5256, 0x64617420) !=
            KRNoErr) {
            std::printf("cannot create %s\n", path.c_str());
            return 1;
        }
        TKRResourceFile* f = krbench::OpenResourceFile(path, true);
        for (int i = 0; i < kResources; ++i) {
            TKRResourceHandle* h = new TKRResourceHandle(
                nullptr, kBytesEach, int16_t(i), i % 4 ? 0x44415441 : 0x50494354, true, nullptr);
            std::memset(h->GetData(), i, kBytesEach);
            f->AddResource(h);
        }
        if (f->Update(nullptr) != KRNoErr) {
            std::printf("cannot write the sample file\n");
            return 1;
        }
        delete f;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    std::printf("file: %d resources, %lu bytes\n", kResources,
                static_cast<unsigned long>(data.nFileSizeLow));

    std::vector<double> rewrite, unflushed, copyTimes;
    TNoFlush noFlush;
    for (int run = 0; run < kRuns; ++run) {
        for (bool flush : {true, false}) {
            KRSetResourceWriterFiles(flush ? nullptr : &noFlush);
            TKRResourceFile* f = krbench::OpenResourceFile(path, true);
            const double start = Now();
            const KRErr err = f->Write(nullptr);
            (flush ? rewrite : unflushed).push_back(Now() - start);
            delete f;
            if (err != KRNoErr) {
                std::printf("rewrite failed: %08lx\n", static_cast<unsigned long>(err));
                return 1;
            }
        }
        KRSetResourceWriterFiles(nullptr);
        DeleteFileA(copy.c_str());
        const double copyStart = Now();
        const BOOL copied =
            CopyFileW(krbench::Wide(path).c_str(), krbench::Wide(copy).c_str(), TRUE);
        copyTimes.push_back(Now() - copyStart);
        if (!copied) {
            std::printf("copy failed: %lu\n", static_cast<unsigned long>(GetLastError()));
            return 1;
        }
    }
    const double r = Median(rewrite), c = Median(copyTimes);
    std::printf("resource-file rewrite: %.1f ms (median of %d)\n", r * 1000, kRuns);
    std::printf("the same without the flush to the disk: %.1f ms (median of %d)\n",
                Median(unflushed) * 1000, kRuns);
    std::printf("CopyFileW of the same file to a new file: %.1f ms (median of %d)\n", c * 1000,
                kRuns);
    std::printf("ratio: %.2f\n", c > 0 ? r / c : 0.0);
    DeleteFileA(copy.c_str());
    DeleteFileA(path.c_str());
    KRStopResourceFiles();
    return 0;
}
