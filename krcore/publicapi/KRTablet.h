// The pen tablet as the framework sees it: a concrete tablet reads the raw sample of a
// packet, and this class turns it into position, pressure, the two extra axes, the
// pen's tilt as magnitude and direction, and rotation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRRect.h"

// One sample, laid out as the tablet driver fills it.
struct TKRTabletPacket {
    int32_t kind = 0; // 1: a plain pointer position; anything else a tablet sample
    uint32_t reserved0 = 0;
    int32_t rawX = 0;
    int32_t rawY = 0;
    int32_t rawPressure = 0;
    uint32_t reserved1[2] = {0, 0};
    int16_t rawFirstAxis = 0;
    int16_t rawSecondAxis = 0;
    int16_t rawRotation = 0;
    uint16_t reserved2 = 0;
    uint16_t tiltX = 0; // the low byte, signed, is the tilt
    uint16_t reserved3 = 0;
    uint16_t tiltY = 0;
    uint16_t reserved4[3] = {0, 0, 0};
    double x = 0;
    double y = 0;
    double pressure = 0;
    double firstAxis = 0;
    double secondAxis = 0;
    double tiltMagnitude = 0; // 255 for 75 degrees
    double tiltDirection = 0; // 256 for a full turn
    double rotation = 0;
};
static_assert(offsetof(TKRTabletPacket, rawX) == 8, "packet layout");
static_assert(offsetof(TKRTabletPacket, rawFirstAxis) == 28, "packet layout");
static_assert(offsetof(TKRTabletPacket, tiltX) == 36, "packet layout");
static_assert(offsetof(TKRTabletPacket, tiltY) == 40, "packet layout");
static_assert(offsetof(TKRTabletPacket, x) == 48, "packet layout");
static_assert(sizeof(TKRTabletPacket) == 112, "packet layout");

class TKRTablet {
public:
    static constexpr int kGridSide = 31;
    static constexpr int kTiltLimit = 100;

    TKRTablet();
    virtual ~TKRTablet();
    TKRTablet(const TKRTablet&) = delete;
    TKRTablet& operator=(const TKRTablet&) = delete;

    // Fills the packet's raw sample; false when there is none.
    virtual bool ReadPacket(TKRTabletPacket& packet) = 0;
    // The tilt magnitude and direction from the packet's two tilt bytes, interpolated
    // over the grid of 5-degree steps.
    virtual void ComputeOrientation(TKRTabletPacket& packet);
    // What the concrete tablet needs to open and run its driver context.
    virtual int32_t TabletOperation3() = 0;
    virtual int32_t TabletOperation4() = 0;
    virtual int32_t TabletOperation5() = 0;
    virtual int32_t TabletOperation6() = 0;
    virtual int32_t TabletOperation7() = 0;

    // ReadPacket, then the eight converted values; false when there was no sample.
    bool ConvertPacket(TKRTabletPacket& packet);

    uint16_t GetGridEntry(int row, int column) const { return fTiltGrid[row * kGridSide + column]; }

protected:
    uint8_t fHasFirstAxis = 0;
    uint8_t fHasSecondAxis = 0;
    uint8_t fHasOrientation = 0;
    uint8_t fHasPressure = 0;
    uint8_t fHasRotation = 0;
    int16_t fLevelCount = 0;
    double fXScale = 0;
    double fYScale = 0;
    double fPressureScale = 0;
    double fXOffset = 0;
    double fYOffset = 0;
    double fRotationScale = 0;
    TKRRect fInputRect{0, 0, 0, 0};
    // Its left and bottom are the origin taken off raw x and y.
    TKRRect fOriginRect{0, 0, 0, 0};

private:
    static constexpr int kTiltInputs = 2 * kTiltLimit + 1;

    // High byte the tilt magnitude, low byte its direction.
    uint16_t fTiltGrid[kGridSide * kGridSide];
    int32_t fRowOffset[kTiltInputs];
    int32_t fColumn[kTiltInputs];
    int32_t fFraction[kTiltInputs]; // 16.16
};
