// A 1024 x 1024 map of 32-bit pixels (4 MB) copied by TransferPixels on its plain opaque
// path and blended by source alpha at opacity 256 and 128, each beside memcpy of the
// same bytes, with the packed loops on and off. Medians of 5 runs, interleaved so that
// a slow phase of the machine hits every figure alike.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KRBenchTiming.h"
#include "KRMemFill.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"

namespace {

// Runs TransferPixels over one source and one destination for each entry of kCases, after a memcpy
// of the same source in every run. The packed and plain variants differ only in global processor
// flags, which are therefore set before each call and set again after the last run. Times collect
// per case, and each median is printed beside its ratio to the memcpy median.
constexpr int32_t kSide = 1024;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

struct TCase {
    const char* name;
    bool effectFlag;
    // Opacity is what this leaves of 256: 0.5 gives the 128 in the case names, 0 gives 256.
    float transparency;
    bool packed;
};

const TCase kCases[] = {
    {"TransferPixels copy, packed", false, 0.0f, true},
    {"TransferPixels copy, plain", false, 0.0f, false},
    {"source alpha at 256, packed", true, 0.0f, true},
    {"source alpha at 256, plain", true, 0.0f, false},
    {"source alpha at 128, packed", true, 0.5f, true},
    {"source alpha at 128, plain", true, 0.5f, false},
};

} // namespace

int main()
{
    KRInitPlatform();
    // Read before the loop overrides the flag, so that it can be put back. Without MMX the packed
    // cases run with the same flags as the plain ones.
    const bool hasMMX = KRProcessorHasMMX();
    std::vector<uint32_t> source(size_t(kSide) * kSide), destination(source.size()),
        copy(source.size());
    uint32_t state = 0x9E3779B9;
    for (uint32_t& p : source) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same pixels at every
        // launch.
        state = state * 1103515245 + 12345;
        p = state;
    }
    TKRPixelBufferInfo src(source.data(), kSide * 4, kSide, kSide, 32, 32, 4, true, 0);
    TKRPixelBufferInfo dst(destination.data(), kSide * 4, kSide, kSide, 32, 32, 4, true, 0);
    const size_t bytes = source.size() * 4;

    const int count = int(sizeof(kCases) / sizeof(kCases[0]));
    std::vector<std::vector<double>> times(count);
    std::vector<double> memcpyTimes;
    uint32_t checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        double t0 = Now();
        std::memcpy(copy.data(), source.data(), bytes);
        memcpyTimes.push_back(Now() - t0);
        checksum += copy[run * 977];
        for (int i = 0; i < count; ++i) {
            const TCase& c = kCases[i];
            KRSetProcessorHasMMX(c.packed && hasMMX);
            KRSetProcessorKind3(c.packed && hasMMX);
            TKRPixelFX fx;
            fx.transparency = c.transparency;
            t0 = Now();
            // The destination is not cleared between cases, so a blend works over what the case
            // before it left there.
            fx.TransferPixels(&dst, nullptr, &src, nullptr, false, c.effectFlag);
            times[i].push_back(Now() - t0);
            // Reading a result into the printed checksum gives the work a visible use. The largest
            // index is 4 * 977 + 5 = 3913, well inside the map.
            checksum += destination[run * 977 + i];
        }
    }
    KRSetProcessorHasMMX(hasMMX);
    KRSetProcessorKind3(false);

    const double base = Median(memcpyTimes);
    std::printf("%d x %d pixels of 32 bits (%u bytes), median of %d runs\n", kSide, kSide,
                unsigned(bytes), kRuns);
    std::printf("processor has MMX: %s\n", hasMMX ? "yes" : "no");
    std::printf("%-32s %8.2f ms\n", "memcpy", base * 1e3);
    for (int i = 0; i < count; ++i) {
        const double m = Median(times[i]);
        std::printf("%-32s %8.2f ms  %5.2f x memcpy\n", kCases[i].name, m * 1e3, m / base);
    }
    std::printf("(checksum %u)\n", checksum);
    KRShutdownPlatform();
    return 0;
}
