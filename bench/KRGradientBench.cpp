// A 1024 x 1024 map of 32-bit pixels: the vertical and horizontal gradients and the
// binomial blur at radius 1 and 5, beside the uniform mix of RunOnPixelMap at
// transparency 0.5 (one weight for every pixel), with the packed loops on and off.
// Medians of 5 runs, interleaved; each ratio is to the uniform mix of the same loops.
#include <cstdio>
#include <vector>

#include "KRBenchTiming.h"
#include "KRGaussianBlur.h"
#include "KRMemFill.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

enum class TWork { uniform, vertical, horizontal, blur1, blur5 };

const struct {
    const char* name;
    TWork work;
} kCases[] = {
    {"uniform mix at 0.5", TWork::uniform},     {"vertical gradient", TWork::vertical},
    {"horizontal gradient", TWork::horizontal}, {"GaussianBlur32 radius 1", TWork::blur1},
    {"GaussianBlur32 radius 5", TWork::blur5},
};

void Run(TWork work, TKRPixelBufferInfo* map)
{
    TKRPixelFX fx;
    switch (work) {
    case TWork::uniform:
        fx.transparency = 0.5f;
        fx.RunOnPixelMap(map, nullptr, 0x00336699);
        break;
    case TWork::vertical:
        // Weights that mix every row: neither the fill at 0 nor the skip from 255.
        fx.DrawVerticalGradient(map, nullptr, 16, 240, 0x00FF0000, 0x000000FF);
        break;
    case TWork::horizontal:
        fx.DrawHorizontalGradient(map, nullptr, 16, 240, 0x00FF0000, 0x000000FF);
        break;
    case TWork::blur1:
        fx.GaussianBlur32(map, nullptr, 1.0f, nullptr);
        break;
    case TWork::blur5:
        fx.GaussianBlur32(map, nullptr, 5.0f, nullptr);
        break;
    }
}

} // namespace

int main()
{
    KRInitPlatform();
    const bool hasMMX = KRProcessorHasMMX();
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    uint32_t state = 0x9E3779B9;
    for (uint32_t& p : pixels) {
        state = state * 1103515245 + 12345;
        p = state;
    }
    TKRPixelBufferInfo map(pixels.data(), kSide * 4, kSide, kSide, 32, 32, 4, true, 0);

    const int count = int(sizeof(kCases) / sizeof(kCases[0]));
    std::vector<double> times[2][8];
    uint32_t checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (int loops = 0; loops < 2; ++loops) {
            const bool packed = loops == 1 && hasMMX;
            KRSetProcessorHasMMX(packed);
            KRSetProcessorKind3(packed);
            for (int i = 0; i < count; ++i) {
                const double t0 = Now();
                Run(kCases[i].work, &map);
                times[loops][i].push_back(Now() - t0);
                checksum += pixels[size_t(run) * 977 + size_t(i)];
            }
        }
    }
    KRSetProcessorHasMMX(hasMMX);
    KRSetProcessorKind3(false);

    std::printf("%d x %d pixels of 32 bits, median of %d runs\n", kSide, kSide, kRuns);
    std::printf("processor has MMX: %s\n", hasMMX ? "yes" : "no");
    for (int loops = 0; loops < 2; ++loops) {
        const double base = Median(times[loops][0]);
        for (int i = 0; i < count; ++i) {
            const double m = Median(times[loops][i]);
            std::printf("%-26s %-6s %9.2f ms  %6.2f x the uniform mix\n", kCases[i].name,
                        loops ? "packed" : "plain", m * 1e3, m / base);
        }
    }
    std::printf("(checksum %u)\n", checksum);
    KRShutdownPlatform();
    return 0;
}
