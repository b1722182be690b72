// How long a validating scan of a folder of small preset files takes beside a plain walk
// of the folder that opens every file and reads its first 64 bytes: within three times
// the walk, and for twice the files in about the walk's growth (a scan that compared
// every file with every other would take twice as long again).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>

#include "BrowserTestSupport.h"
#include "KRFileIterator.h"

namespace {

using namespace browsertest;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The folder walked with the folder iterator, each file opened and 64 bytes read.
double TimeWalk(const std::string& folder, uint32_t& files)
{
    const auto start = std::chrono::steady_clock::now();
    files = 0;
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, folder.c_str(), nullptr, true);
    TKRCountedPtr<IKRFile> entry;
    KRNewFile(&entry);
    char bytes[64];
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        if (entry->IsFolder())
            continue;
        entry->SetPermission(KRFilePermissionRead);
        if (entry->Open() != KRNoErr)
            continue;
        uint32_t got = 0;
        entry->Read(bytes, sizeof bytes, &got);
        entry->Close();
        files += got > 0 ? 1 : 0;
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

class RescanTime : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        NewBrowserPresetFamily(-1, -1, KFCode("Gcom"), KFCode("clsA"), -1, fFamily);
        fFamily->Init();
        fGroup = Group();
    }
    std::string MakeFolder(const std::string& name, int count)
    {
        const std::string folder = tmp / name;
        EXPECT_TRUE(KRMakeTree(tmp.Path(), {{name.c_str(), nullptr}}));
        for (int i = 0; i < count; ++i) {
            const std::string text = "\xEF\xBB\xBF"
                                     "brow {\r\nkind clsA\r\nprvw 0\r\ncomm \"preset " +
                                     std::to_string(i) +
                                     "\"\r\n}\r\nclsA {\r\nclsA {\r\nvalu 1\r\n}\r\n}\r\n";
            EXPECT_TRUE(KRWriteWholeFile(folder + "\\p" + std::to_string(i) + ".prs", text));
        }
        return folder;
    }
    double TimeRescan(const std::string& path, uint32_t& files)
    {
        TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, path);
        folder->SetFamilyObject(fFamily);
        const auto start = std::chrono::steady_clock::now();
        folder->Rescan(false);
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        files = folder->GetFiles().GetCount();
        fGroup->RemoveFolder(folder);
        return seconds;
    }

    TKRCountedPtr<TBrowserFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
};

TEST_F(RescanTime, AValidatingScanKeepsPaceWithAPlainWalk)
{
    // A walk and a scan measured one after the other see the same machine: their ratio
    // says how the scan keeps pace, whatever else slows both (other test programs beside
    // this one, on the processor or the Wine server). Each ratio is the median of three
    // such pairs: a burst of other work slows one of a pair now and then, the walk as
    // often as the scan, so the smallest ratio is as much an outlier as the largest.
    const int counts[2] = {1000, 2000};
    double ratio[2];
    for (int k = 0; k < 2; ++k) {
        const std::string folder = MakeFolder("S" + std::to_string(k), counts[k]);
        double ratios[3];
        for (int round = 0; round < 3; ++round) {
            uint32_t walked = 0, scanned = 0;
            const double walk = TimeWalk(folder, walked);
            const double scan = TimeRescan(folder, scanned);
            ASSERT_EQ(walked, static_cast<uint32_t>(counts[k]));
            ASSERT_EQ(scanned, static_cast<uint32_t>(counts[k])) << "every file valid";
            std::printf("[ rescan   ] %d files: scan %.3f s, walk %.3f s, ratio %.2f\n", counts[k],
                        scan, walk, scan / walk);
            ratios[round] = scan / std::max(walk, 1e-6);
        }
        std::sort(std::begin(ratios), std::end(ratios));
        ratio[k] = ratios[1];
    }
    for (int k = 0; k < 2; ++k)
        EXPECT_LE(ratio[k], 3.0) << counts[k] << " files";
    // Twice the files in about the walk's growth: a scan that compared every file with
    // every other would double its ratio to the walk.
    EXPECT_LE(ratio[1], 1.5 * ratio[0]) << "twice the files: the scan grows with the walk";
}

} // namespace
