// Writes and reads back 50 MB of mixed record fields through the big-endian memory
// stream, beside a plain memcpy of the same bytes into a fresh buffer.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KRBenchTiming.h"
#include "KRByteSwapStream.h"
#include "KRMemMgr.h"

namespace {

constexpr int32_t kTargetBytes = 50 * 1024 * 1024;
constexpr int32_t kRecordBytes = 4 + 2 + 4 + 1 + 8 + 4 + 2 + 1;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// One record: a code, a short, a long, a flag, a double, a float, a colour channel, a char.
void WriteRecord(TKRiostream& s, int32_t i)
{
    s.WriteULong(0x53545223u).WriteShort(int16_t(i)).WriteLong(i * 7).WriteUChar(uint8_t(i));
    s.WriteDouble(i * 0.5).WriteFloat(float(i)).WriteUShort(uint16_t(i * 3)).WriteChar('x');
}

uint64_t ReadRecord(TKRiostream& s)
{
    uint32_t code = 0;
    int16_t sh = 0;
    int32_t l = 0;
    uint8_t flag = 0;
    double d = 0;
    float f = 0;
    uint16_t channel = 0;
    char c = 0;
    s.ReadULong(code).ReadShort(sh).ReadLong(l).ReadUChar(flag);
    s.ReadDouble(d).ReadFloat(f).ReadUShort(channel).ReadChar(c);
    return code + uint32_t(sh) + uint32_t(l) + flag + uint64_t(d) + uint64_t(f) + channel + c;
}

} // namespace

int main()
{
    const int32_t records = kTargetBytes / kRecordBytes;
    const int32_t bytes = records * kRecordBytes;
    std::vector<double> writes, reads, copies;
    uint64_t checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        TKRByteSwapStream out;
        double t0 = Now();
        for (int32_t i = 0; i < records; ++i)
            WriteRecord(out, i);
        double t1 = Now();
        if (out.GetOffset() != bytes || !out.IsClear()) {
            std::printf("write failed: %d bytes\n", int(out.GetOffset()));
            return 1;
        }
        out.Seek(0, 0);
        double t2 = Now();
        for (int32_t i = 0; i < records; ++i)
            checksum += ReadRecord(out);
        double t3 = Now();
        writes.push_back(t1 - t0);
        reads.push_back(t3 - t2);

        // The natural alternative: the same bytes copied into a fresh buffer.
        double t4 = Now();
        void* copy = KRAllocate(size_t(bytes));
        std::memcpy(copy, out.GetStart(), size_t(bytes));
        double t5 = Now();
        checksum += static_cast<uint8_t*>(copy)[bytes / 2];
        KRFree(copy);
        copies.push_back(t5 - t4);
    }
    double w = Median(writes), r = Median(reads), c = Median(copies);
    std::printf("bytes %d records %d (checksum %llu)\n", int(bytes), int(records),
                static_cast<unsigned long long>(checksum));
    std::printf("stream write ms %.2f\n", w * 1000);
    std::printf("stream read ms %.2f\n", r * 1000);
    std::printf("memcpy ms %.2f\n", c * 1000);
    std::printf("write/memcpy ratio %.2f\n", w / c);
    std::printf("read/memcpy ratio %.2f\n", r / c);
    std::printf("write+read/2 memcpy ratio %.2f\n", (w + r) / (2 * c));
    return 0;
}
