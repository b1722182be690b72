/*
 * Checks the memory report's text, character by character where the state is known and by its
 * structure where it is not. The fixture tests put a manager's pools into a chosen state, let
 * KRMemWritePoolReport write into a TKRstrstream and compare the result with literal text. The
 * region tests feed KRMemWriteRegionMap from a scripted query instead of the real address space;
 * that script and its log of questions are static, so each test resets what it uses first. The
 * live tests run the whole report on the process itself, where only counts, order and continuity
 * can be expected.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KRPlatform.h"
#include "KRstrstream.h"
#include "support/KRPrivateMemManager.h"

namespace {

std::string Text(TKRstrstream& s)
{
    // The length is taken from the stream's offset, so the buffer needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(s.GetStart()), size_t(s.GetOffset()));
}

const std::string kStars(90, '*');

// Blocks are taken from and returned to the pools of fManager directly, so a test can expect exact
// page counts and percentages: they follow from its own Allocate and Free calls.
class MemReport : public KRPrivateMemManagerTest {
protected:
    void* Allocate(std::size_t size) { return KRAllocateFromPools(&fManager, size); }
    void Free(void* p) { KRFreeToPools(&fManager, p); }
    std::string PoolReport()
    {
        TKRstrstream s(0);
        KRMemWritePoolReport(&fManager, s);
        return Text(s);
    }

    // Class 1 with its first page emptied; class 39 (4096 bytes, three to a page) with
    // a page of two blocks in use and one of a single block.
    void FillTwoClasses()
    {
        Free(Allocate(4));
        void* first = Allocate(4096);
        // The first page holds three blocks, so the fourth allocation of 4096 opens a second page.
        // Freeing the first block then leaves _XX and X__.
        for (int i = 0; i < 3; ++i)
            Allocate(4096);
        Free(first);
    }
};

// Six blocks with three in use give 50%, 6 x 4096 = 24576 usable and 3 x 4096 = 12288 used. "Free
// at ends" counts free blocks after the last used one in a page: none in _XX and two in X__, so 2
// x 100 / 6 = 33. The free block at the front of _XX is not part of it.
const char kTwoClassesReport[] = "Pool: 1\n"
                                 "Summary for pool: 1\n"
                                 "UNUSED BLOCKS in pool:1\n\n"
                                 "Pool: 39\n"
                                 "\t\tSub blocks: \n\t\t\t_XX\n\t\tUsage: 66%\n"
                                 "\t\tSub blocks: \n\t\t\tX__\n\t\tUsage: 33%\n"
                                 "\nSummary for pool: 39\n"
                                 "Data Size:    4096\n"
                                 "Usage:        50%\n"
                                 "Usable mem:   24576 bytes\n"
                                 "Used mem:     12288 bytes\n"
                                 "Free at ends: 33%\n"
                                 "Blocks Size:  16384\n\n\n";

// The emptied page of class 1 counts in the number of pages, the unused pages and the total size,
// but not in the usable memory: 24576 / 1024 = 24 comes from class 39 alone.
std::string TwoClassesSummary()
{
    // 3 pages: (3 x 16384 + 1404) / 1024 = 49.
    return "\n\n\n" + kStars + "\n" +
           "Global summary\n"
           "Usable mem in KRMemMgr: 24 Ko\n"
           "Used mem in KRMemMgr:   12 Ko\n"
           "KRMemMgr efficiency:    50%\n\n"
           "KRMemMgr total size:    49 Ko\n"
           "KRMemMgrBlock count:    3\n"
           "Unused KRMemMgrBlock:   1\n\n";
}

TEST_F(MemReport, PoolsAndSummaryOfAKnownState)
{
    FillTwoClasses();
    EXPECT_EQ(PoolReport(), kTwoClassesReport + TwoClassesSummary());
}

TEST_F(MemReport, EmptyManagerGivesOnlyTheSummary)
{
    // No block ever used: the efficiency has no value and is written as 0.
    EXPECT_EQ(PoolReport(), "\n\n\n" + kStars + "\n" +
                                "Global summary\n"
                                "Usable mem in KRMemMgr: 0 Ko\n"
                                "Used mem in KRMemMgr:   0 Ko\n"
                                "KRMemMgr efficiency:    0%\n\n"
                                "KRMemMgr total size:    1 Ko\n"
                                "KRMemMgrBlock count:    0\n"
                                "Unused KRMemMgrBlock:   0\n\n");
}

TEST_F(MemReport, BlockMapBreaksEveryHundredBlocksAndMarksEveryTag)
{
    // 64-byte blocks: 240 to a page.
    const int c = KRGetSizeClass(64);
    ASSERT_EQ(fManager.blockSize[c], 64);
    const int count = KRMemBlocksPerPage(64);
    ASSERT_EQ(count, 240);
    std::vector<void*> blocks;
    // The expected map relies on a fresh page handing out its blocks in address order, so that
    // blocks[i] is the mark at position i.
    for (int i = 0; i < count; ++i)
        blocks.push_back(Allocate(64));
    std::string marks(count, 'X');
    // Free blocks at the front, in the second row and at the very end: only the last three may
    // count as free at the end.
    for (int i : {0, 2, 3, 4, 130, count - 3, count - 2, count - 1}) {
        Free(blocks[i]);
        marks[i] = '_';
    }
    // A header with neither tag, in place of a free one.
    uint8_t* damaged = static_cast<uint8_t*>(blocks[1]) - 4;
    // The block is freed while its header is still whole; the header is altered only afterwards.
    Free(blocks[1]);
    // Read after the free, so this is the byte of a free block. It is put back as soon as the
    // report is written, before the pools are used again.
    const uint8_t saved = *damaged;
    *damaged = 0x5A;
    marks[1] = '=';
    const std::string report = PoolReport();
    *damaged = saved;

    // Eight blocks freed in the loop and the damaged one are not in use: 240 - 9 = 231, which
    // gives 23100 / 240 = 96% and 64 x 231 = 14784 bytes used.
    const int inUse = count - 9;
    const std::string page = "Pool: " + std::to_string(c) + "\n\t\tSub blocks: \n\t\t\t" +
                             marks.substr(0, 100) + "\n\t\t\t" + marks.substr(100, 100) +
                             "\n\t\t\t" + marks.substr(200) +
                             "\n\t\tUsage: " + std::to_string(inUse * 100 / count) + "%\n";
    EXPECT_EQ(report.substr(0, page.size()), page);
    EXPECT_NE(report.find("Free at ends: 1%\n"), std::string::npos) << report; // 3 x 100 / 240
    EXPECT_NE(report.find("Used mem:     " + std::to_string(64 * inUse) + " bytes\n"),
              std::string::npos);
}

// Adds pages to class 39 the first time it is written to: a report written while the
// walk is under way would then show them.
class TKRAllocatingStream : public TKRstrstream {
public:
    explicit TKRAllocatingStream(KRMemMgr* m) : TKRstrstream(0), fManager(m) {}
    void Write(const void* buffer, int32_t count) override
    {
        if (fManager) {
            KRMemMgr* m = fManager;
            // Cleared before allocating, so that only the first write adds blocks and later writes
            // just pass through.
            fManager = nullptr;
            for (int i = 0; i < 4; ++i)
                KRAllocateFromPools(m, 4096);
        }
        TKRstrstream::Write(buffer, count);
    }

private:
    KRMemMgr* fManager;
};

TEST_F(MemReport, AStreamThatAllocatesDoesNotChangeTheWalk)
{
    FillTwoClasses();
    TKRAllocatingStream s(&fManager);
    KRMemWritePoolReport(&fManager, s);
    EXPECT_EQ(Text(s), kTwoClassesReport + TwoClassesSummary());
    // The stream did add its pages.
    int pages = 0;
    // Class 39 had two pages with three free blocks between them. The stream's four allocations
    // fill those three and need one new page, hence 3.
    for (KRMemMgrBlock* p = fManager.firstPage[39]; p; p = p->next)
        ++pages;
    EXPECT_EQ(pages, 3);
}

// Stands in for the system's region query and logs each address asked. An address outside the
// script returns false, which ends the walk, and leaves the region untouched.
struct ScriptedRegions {
    static std::vector<KRMemoryRegion> regions;
    static std::vector<uintptr_t> asked;
    static bool Query(uintptr_t address, KRMemoryRegion* region)
    {
        asked.push_back(address);
        for (const KRMemoryRegion& r : regions) {
            // Subtracting the base first keeps the test right for a region that reaches the top of
            // the address range, where base + size could wrap to 0.
            if (address >= r.base && address - r.base < r.size) {
                *region = r;
                return true;
            }
        }
        return false;
    }
};
std::vector<KRMemoryRegion> ScriptedRegions::regions;
std::vector<uintptr_t> ScriptedRegions::asked;

TEST(MemReportRegions, EveryStateTypeAndProtectionWord)
{
    // With every flag set, the words come out joined in a fixed order: r, rw, rw+, x, xr, xrw+,
    // then guard, no access and not cached. With no flag at all, as in the reserved region, a
    // single * is written.
    const uint32_t all = KRProtectReadOnly | KRProtectReadWrite | KRProtectWriteCopy |
                         KRProtectExecute | KRProtectExecuteRead | KRProtectExecuteReadWrite |
                         KRProtectGuard | KRProtectNoAccess | KRProtectNoCache;
    ScriptedRegions::regions = {
        {0x0, 0x10000, KRRegionFree, KRRegionUnknown, KRProtectNoAccess},
        {0x10000, 0x1000, KRRegionCommitted, KRRegionPrivate, KRProtectReadWrite | KRProtectGuard},
        {0x11000, 0x2000, KRRegionReserved, KRRegionMapped, 0},
        {0x13000, 0x1000, KRRegionOther, KRRegionImage, KRProtectExecuteRead | KRProtectNoCache},
        {0x14000, 0x1000, KRRegionCommitted, KRRegionImage, all},
        {0x15000, 0x7FFDB000, KRRegionCommitted, KRRegionPrivate, KRProtectReadOnly},
    };
    ScriptedRegions::asked.clear();
    TKRstrstream s(0);
    KRMemWriteRegionMap(s, ScriptedRegions::Query);
    EXPECT_EQ(Text(s), "Range, 0, 65536, 65536, freed,  ?,  *no access*\n"
                       "Range, 65536, 69632, 4096, committed,  private,  rw(GUARD)\n"
                       "Range, 69632, 77824, 8192, reserved,  mapped,  *\n"
                       "Range, 77824, 81920, 4096, **UNDEF**,  image,  xr[Not cached]\n"
                       "Range, 81920, 86016, 4096, committed,  image,  "
                       "rrwrw+xxrxrw+(GUARD)*no access*[Not cached]\n"
                       "Range, 86016, 2147418112, 2147332096, committed,  private,  r\n");
    // Each question is the end of the region before. The last region ends at 0x15000 + 0x7FFDB000
    // = 0x7FFF0000, which is asked too and gets no answer.
    const std::vector<uintptr_t> asked = {0x0,     0x10000, 0x11000,   0x13000,
                                          0x14000, 0x15000, 0x7FFF0000};
    EXPECT_EQ(ScriptedRegions::asked, asked);
}

TEST(MemReportRegions, ARegionThatDoesNotAdvanceEndsTheMap)
{
    // An answer of size 0 would ask for the same address for ever.
    ScriptedRegions::regions.clear();
    ScriptedRegions::asked.clear();
    auto stuck = [](uintptr_t address, KRMemoryRegion* region) {
        ScriptedRegions::asked.push_back(address);
        *region = {0, 0, KRRegionFree, KRRegionUnknown, 0};
        // Gives up at the hundredth question, so a walk that failed to stop would fail the count
        // below instead of hanging. The region of size 0 is still written once.
        return ScriptedRegions::asked.size() < 100;
    };
    TKRstrstream s(0);
    KRMemWriteRegionMap(s, stuck);
    EXPECT_EQ(Text(s), "Range, 0, 0, 0, freed,  ?,  *\n");
    EXPECT_EQ(ScriptedRegions::asked.size(), 1u);
}

TEST(MemReportLive, TheProcessReportCoversThePoolsAndTheWholeAddressSpace)
{
    TKRstrstream s(0);
    const KRMemMgr* m = KRMemPeekManager();
    ASSERT_NE(m, nullptr); // the test program allocated long before this
    // Counted before the report is written, since the strings built from it later may themselves
    // take pool blocks.
    int pages = 0;
    for (int c = 0; c < m->classCount; ++c)
        for (const KRMemMgrBlock* p = m->firstPage[c]; p; p = p->next)
            ++pages;
    KRWriteMemoryReport(s);
    const std::string text = Text(s);

    EXPECT_EQ(text.compare(0, 6, "Pool: "), 0);
    EXPECT_NE(text.find("KRMemMgrBlock count:    " + std::to_string(pages) + "\n"),
              std::string::npos);
    const size_t mapStart = text.find("Unused KRMemMgrBlock:   ");
    ASSERT_NE(mapStart, std::string::npos);
    // Skips the blank line that closes the summary. If it were missing, npos + 2 would wrap to 1
    // and the check below would fail.
    const size_t first = text.find("\n\n", mapStart) + 2;
    ASSERT_EQ(text.compare(first, 9, "Range, 0,"), 0);

    // Every line of the map starts where the one before ended and names a state.
    long long expectedBase = 0;
    int lines = 0;
    size_t at = first;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        long long base = 0, top = 0;
        unsigned long size = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "Range, %lld, %lld, %lu, ", &base, &top, &size), 3)
            << line;
        // Addresses are written as signed 32-bit numbers.
        EXPECT_EQ(uint32_t(base), uint32_t(expectedBase)) << line;
        EXPECT_EQ(uint32_t(top - base), uint32_t(size)) << line;
        EXPECT_TRUE(line.find(", committed,  ") != std::string::npos ||
                    line.find(", reserved,  ") != std::string::npos ||
                    line.find(", freed,  ") != std::string::npos)
            << line;
        expectedBase = top;
        ++lines;
        at = end + 1;
    }
    // Keeps a map of just a few lines from passing on continuity alone.
    EXPECT_GT(lines, 3);
}

TEST(MemReportLive, AManagerObjectWritesItsPoolsThenTheMap)
{
    TKRstrstream s(0);
    KRMemMgr fresh;
    KRMemInitManager(&fresh);
    fresh.WriteReport(s);
    const std::string text = Text(s);
    const size_t summary = text.find("Global summary\n");
    // Three line breaks, the 90 stars and one more line break make 94 characters, so a manager
    // without pages writes no pool section before its summary.
    EXPECT_EQ(summary, 3 + kStars.size() + 1);
    EXPECT_GT(text.find("\n\nRange, 0, "), summary);
}

} // namespace
