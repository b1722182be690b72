// The units of the exact-area converter's cells: 22.10 coordinates, a pixel's area
// as 2^21 (its height times twice its width), and the turn of a cell's sum into
// 16.16 coverage.
#pragma once

#include <cstdint>
#include <cstring>

namespace KRScanCells {

constexpr int32_t kCellShift = 10;
constexpr int32_t kCellOne = 1 << kCellShift;
constexpr uint32_t kFullArea = 1u << (2 * kCellShift + 1);

// 16.16 to 22.10, rounded half up.
inline int32_t ToCellUnits(int32_t v) { return (v >> 6) + ((v >> 5) & 1); }

// To the nearest integer, ties to even: the low word of the value plus 1.5 x 2^52.
inline int32_t RoundToInt(double v)
{
    const double shifted = v + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// A cell's sum (the integral of the winding over the pixel, wrapped to 32 bits) as
// 16.16 coverage by the rule.
inline uint32_t CoverageOf(uint32_t sum, bool nonzero)
{
    uint32_t c = static_cast<int32_t>(sum) < 0 ? 0u - sum : sum;
    if (nonzero) {
        if (c >= kFullArea)
            return 0x10000;
    } else {
        c &= 2 * kFullArea - 1;
        if (c > kFullArea)
            c = 2 * kFullArea - c;
    }
    return (c + 16) >> (2 * kCellShift + 1 - 16);
}

} // namespace KRScanCells
