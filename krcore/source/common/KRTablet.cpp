/*
 * Turns raw tablet packets into scaled position, pressure, axis, tilt and rotation values. The
 * constructor fills a grid of tilt magnitudes and directions, plus lookup tables that lead from a
 * tilt value to a grid cell and a fraction within it. ConvertPacket reads a packet, scales its
 * fields and calls ComputeOrientation, which interpolates between the grid entries around the
 * tilt. Each packet thus costs table lookups and integer steps instead of trigonometry.
 */
#include "KRTablet.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t ClampByte(double value)
{
    const long rounded = std::lround(value);
    return rounded < 0 ? 0 : rounded > 255 ? 255 : static_cast<int32_t>(rounded);
}

struct Sample {
    int32_t magnitude; // 16.16
    int32_t direction; // 16.16
};

// A grid entry packs the magnitude in its high byte and the direction in its low byte.
int32_t Magnitude(uint16_t entry) { return entry >> 8; }

int32_t Direction(uint16_t entry) { return entry & 0xFF; }

// From one grid row to the next: a direction of 0 beyond a first above 128 is the
// full turn, so the step goes the short way round.
Sample StepDown(int32_t m0, int32_t d0, int32_t m1, int32_t d1, int32_t weight)
{
    // For example, from 250 to 0 the step becomes 250 to 256, six up instead of 250 down.
    if (d1 == 0 && d0 > 128)
        d1 = 256;
    return Sample{m0 * 65536 + (m1 - m0) * weight, d0 * 65536 + (d1 - d0) * weight};
}

// Needs no turn correction: the jump from a full turn back to 0 lies where y goes from negative to
// 0, which is between rows and not inside one.
Sample StepAcross(int32_t m0, int32_t d0, int32_t m1, int32_t d1, int32_t weight)
{
    return Sample{m0 * 65536 + (m1 - m0) * weight, d0 * 65536 + (d1 - d0) * weight};
}

// Adding 32768, one half in 16.16, makes the shift round to the nearest whole instead of down.
int32_t NearestWhole(int32_t fixed) { return (fixed + 32768) >> 16; }

// The low byte of the word is a signed tilt: 0x00F6 gives -10.
int32_t TiltOf(uint16_t word)
{
    const int32_t tilt = static_cast<int8_t>(word & 0xFF);
    // The tables end at 100 either way; a byte reaches 127 and -128.
    return tilt < -TKRTablet::kTiltLimit  ? -TKRTablet::kTiltLimit
           : tilt > TKRTablet::kTiltLimit ? TKRTablet::kTiltLimit
                                          : tilt;
}

// Rounds down for negative values too, where plain division rounds towards zero: -10 by 7 gives
// -2, leaving a remainder of 4. The fractions built from it must not be negative.
int32_t FloorDiv(int32_t value, int32_t divisor)
{
    int32_t q = value / divisor;
    if (value % divisor != 0 && value < 0)
        --q;
    return q;
}

} // namespace

TKRTablet::TKRTablet()
{
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            // Index 15 is upright and each index is 5 degrees, so row 18 stands for 15 degrees.
            const double y = (i - 15) * kPi / 36;
            const double x = (j - 15) * kPi / 36;
            // Scaled so that 75 degrees, 15 grid steps, gives 255 and one step gives 17. Corners
            // lean further than that and are clamped.
            const int32_t magnitude = ClampByte(std::sqrt(x * x + y * y) * 12 * 255 / (5 * kPi));
            double theta = std::atan2(y, x);
            if (theta < 0)
                theta += 2 * kPi;
            // A tiny negative angle plus a full turn can round to exactly a full turn, which has
            // to read as 0.
            if (theta >= 2 * kPi)
                theta -= 2 * kPi;
            const int32_t direction = ClampByte(theta * 255 / (2 * kPi));
            fTiltGrid[i * kGridSide + j] = static_cast<uint16_t>(magnitude * 256 + direction);
        }
    }
    for (int32_t t = -kTiltLimit; t <= kTiltLimit; ++t) {
        // Seven tilt units make one grid step. Tilt 10 gives q 1 and f 3, hence column 16 and a
        // fraction of 28086 in 16.16; tilt -100 gives q -15 and f 5, the first column.
        int32_t q = FloorDiv(t, 7);
        int32_t f = t - 7 * q;
        if (q < -15) {
            q = -15;
            f = 0;
        }
        if (q > 15) {
            q = 15;
            f = 0;
        }
        fRowOffset[t + kTiltLimit] = (q + 15) * kGridSide;
        fColumn[t + kTiltLimit] = q + 15;
        fFraction[t + kTiltLimit] = f * 65536 / 7;
    }
}

TKRTablet::~TKRTablet() {}

// tiltX picks the column and tiltY the row. A tilt of 7 and 0 falls exactly on row 15, column 16,
// and gives magnitude 17 and direction 0.
void TKRTablet::ComputeOrientation(TKRTabletPacket& packet)
{
    const int32_t x = TiltOf(packet.tiltX) + kTiltLimit;
    const int32_t y = TiltOf(packet.tiltY) + kTiltLimit;
    const int32_t fx = fFraction[x];
    const int32_t fy = fFraction[y];
    const int32_t cell = fRowOffset[y] + fColumn[x];
    // With a tilt of 100 at most the cell stays below the last row and column, so its
    // three neighbours lie inside the grid.
    const uint16_t e00 = fTiltGrid[cell];
    const uint16_t e01 = fTiltGrid[cell + 1];
    const uint16_t e10 = fTiltGrid[cell + kGridSide];
    const uint16_t e11 = fTiltGrid[cell + kGridSide + 1];
    Sample s;
    if (fx == 0 && fy == 0) {
        s = Sample{Magnitude(e00) * 65536, Direction(e00) * 65536};
    } else if (fx == 0) {
        s = StepDown(Magnitude(e00), Direction(e00), Magnitude(e10), Direction(e10), fy);
    } else if (fy == 0) {
        s = StepAcross(Magnitude(e00), Direction(e00), Magnitude(e01), Direction(e01), fx);
    } else {
        const Sample left =
            StepDown(Magnitude(e00), Direction(e00), Magnitude(e10), Direction(e10), fy);
        const Sample right =
            StepDown(Magnitude(e01), Direction(e01), Magnitude(e11), Direction(e11), fy);
        // StepAcross takes whole numbers, so both column results are rounded first and the
        // fraction from the row step is dropped.
        s = StepAcross(NearestWhole(left.magnitude), NearestWhole(left.direction),
                       NearestWhole(right.magnitude), NearestWhole(right.direction), fx);
    }
    packet.tiltMagnitude = s.magnitude / 65536.0;
    packet.tiltDirection = s.direction / 65536.0;
}

bool TKRTablet::ConvertPacket(TKRTabletPacket& packet)
{
    if (!ReadPacket(packet))
        return false;
    // Packets of this kind skip all scaling: raw coordinates pass through and the rest gets fixed
    // values. Note that secondAxis is 0 here but 1 below when the axis is absent.
    if (packet.kind == 1) {
        packet.x = packet.rawX;
        packet.y = packet.rawY;
        packet.pressure = 0;
        packet.firstAxis = 1;
        packet.secondAxis = 0;
        packet.tiltMagnitude = 0;
        packet.tiltDirection = 0;
        packet.rotation = 0;
        return true;
    }
    packet.x = (static_cast<double>(packet.rawX) - fOriginRect.left) * fXScale + fXOffset;
    packet.y = (static_cast<double>(packet.rawY) - fOriginRect.bottom) * fYScale + fYOffset;
    packet.pressure = fHasPressure ? packet.rawPressure * fPressureScale : 0;
    // With one level or none the division by fLevelCount - 1 would be by zero or negative, so the
    // axes then read as 1. With 256 levels a raw 255 gives 1.0.
    const bool levels = fLevelCount > 1;
    packet.firstAxis =
        fHasFirstAxis && levels ? static_cast<double>(packet.rawFirstAxis) / (fLevelCount - 1) : 1;
    packet.secondAxis = fHasSecondAxis && levels
                            ? static_cast<double>(packet.rawSecondAxis) / (fLevelCount - 1)
                            : 1;
    if (fHasOrientation) {
        ComputeOrientation(packet);
    } else {
        packet.tiltMagnitude = 0;
        packet.tiltDirection = 0;
    }
    packet.rotation = fHasRotation ? packet.rawRotation * fRotationScale : 0;
    return true;
}
