// Lists every resource of one type by index (the lookup without data, the name and
// id, the release) in files of 2,048, 8,192 and 32,768 resources, beside opening the
// same file (reading and checking its map): a walk over every resource should cost
// about as much as reading the map. Also times a unique id for the full type.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRFile.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"

namespace {

constexpr int kRuns = 5;
constexpr uint32_t kType = 0x44415441; // 'DATA'

using krbench::Median;
using krbench::Now;

void Put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

// One type of count unnamed resources of two bytes each, ids 0 upwards. Past 2,727
// references the name list's offset no longer fits its 16 bits; with no names it is
// never used, so it points just past the type count word.
std::string Image(uint32_t count)
{
    const uint32_t dataLength = count * 6;
    const uint32_t mapLength = 28 + 2 + 8 + 12 * count;
    std::string b(256 + dataLength + mapLength, '\0');
    const uint32_t mapOffset = 256 + dataLength;
    for (size_t at : {size_t(0), size_t(mapOffset)}) {
        Put32(b, at, 256);
        Put32(b, at + 4, mapOffset);
        Put32(b, at + 8, dataLength);
        Put32(b, at + 12, mapLength);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Put32(b, 256 + 6 * i, 2);
        Put16(b, 256 + 6 * i + 4, i);
    }
    const size_t map = mapOffset;
    Put16(b, map + 24, 28);
    Put16(b, map + 26, 30);
    Put16(b, map + 28, 0); // one type
    Put32(b, map + 30, kType);
    Put16(b, map + 34, count - 1);
    Put16(b, map + 36, 10);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t ref = map + 38 + 12 * i;
        Put16(b, ref, i);
        Put16(b, ref + 2, 0xFFFF);
        Put32(b, ref + 4, 6 * i);
    }
    return b;
}

} // namespace

int main()
{
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    const std::string path = krbench::TempPath("krbench_list.rsrc");

    for (uint32_t count : {2048u, 8192u, 32768u}) {
        const std::string image = Image(count);
        if (!krbench::WriteWholeFile(path, image.data(), image.size())) {
            std::printf("cannot write %s\n", path.c_str());
            return 1;
        }
        std::vector<double> opens, lists, uniques;
        for (int run = 0; run < kRuns; ++run) {
            double start = Now();
            TKRResourceFile* file = krbench::OpenResourceFile(path, false);
            opens.push_back(Now() - start);
            if (file->GetOpenError() != KRNoErr) {
                std::printf("cannot open the sample: %08lx\n",
                            static_cast<unsigned long>(file->GetOpenError()));
                return 1;
            }
            start = Now();
            uint32_t listed = 0;
            for (uint32_t i = 1; i <= file->CountResources(kType); ++i) {
                TKRResourceHandle* h = nullptr;
                if (file->GetIndexedResource(kType, i, h, false) != KRNoErr)
                    break;
                int16_t id = 0;
                uint32_t type = 0;
                TKRString255 name;
                h->GetInfo(id, type, name);
                listed += uint32_t(id) == i - 1;
                h->Release();
            }
            lists.push_back(Now() - start);
            if (listed != count) {
                std::printf("listed %u of %u\n", listed, count);
                return 1;
            }
            start = Now();
            const int32_t unique = file->GetUniqueID(kType);
            uniques.push_back(Now() - start);
            if (count == 32768u && unique != 32768) {
                std::printf("unique id %ld\n", static_cast<long>(unique));
                return 1;
            }
            delete file;
        }
        const double o = Median(opens), l = Median(lists);
        std::printf("%u resources: open (read the map) %.2f ms, list by index %.2f ms, "
                    "ratio %.2f, unique id %.3f ms (medians of %d)\n",
                    count, o * 1000, l * 1000, o > 0 ? l / o : 0.0, Median(uniques) * 1000, kRuns);
    }
    DeleteFileA(path.c_str());
    KRStopResourceFiles();
    return 0;
}
