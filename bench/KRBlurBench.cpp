// KRBlurMask8 on a 1024 x 768 mask at radius 1 and radius 32, beside memcpy of the same
// bytes. The filter's cost should not depend on the radius. Medians of 5 runs,
// interleaved so that a slow phase of the machine hits every figure alike.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KRBenchTiming.h"
#include "KRBlurredMask.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

} // namespace

int main()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight), copy(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    TKRPixelBufferInfo map(pixels.data(), kWidth, kWidth, kHeight, 8, 8, 1, true, 16);
    std::vector<double> small, large, plain;
    for (int run = 0; run < kRuns; ++run) {
        double t = Now();
        KRBlurMask8(&map, nullptr, 1.0f, true, true);
        small.push_back(Now() - t);
        t = Now();
        KRBlurMask8(&map, nullptr, 32.0f, true, true);
        large.push_back(Now() - t);
        t = Now();
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        plain.push_back(Now() - t);
    }
    const double m1 = Median(small), m32 = Median(large), mc = Median(plain);
    std::printf("KRBlurMask8 1024 x 768, radius 1: %.3f ms (%.1f x memcpy)\n", m1 * 1e3, m1 / mc);
    std::printf("KRBlurMask8 1024 x 768, radius 32: %.3f ms (%.1f x memcpy)\n", m32 * 1e3,
                m32 / mc);
    std::printf("memcpy of the same 768 KB: %.3f ms\n", mc * 1e3);
    std::printf("radius 32 / radius 1: %.2f\n", m32 / m1);
    return copy[12345] == pixels[12345] ? 0 : 1; // the copy is used
}
