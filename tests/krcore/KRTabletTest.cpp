// The tablet: tilt from the grid of 5-degree steps, packets converted by the
// tablet's settings, and the driver's entry points bound by ordinal on first use.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "KRTablet.h"
#include "KRTabletFunctions.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"

namespace {

// A tablet whose packets come from the test.
class ScriptedTablet : public TKRTablet {
public:
    bool ReadPacket(TKRTabletPacket&) override { return fHasPacket; }
    int32_t TabletOperation3() override { return 0; }
    int32_t TabletOperation4() override { return 0; }
    int32_t TabletOperation5() override { return 0; }
    int32_t TabletOperation6() override { return 0; }
    int32_t TabletOperation7() override { return 0; }

    void SetAll(bool on)
    {
        fHasFirstAxis = fHasSecondAxis = fHasOrientation = fHasPressure = fHasRotation = on;
    }
    void SetLevels(int16_t levels) { fLevelCount = levels; }
    void SetScales(double x, double y, double pressure, double rotation)
    {
        fXScale = x;
        fYScale = y;
        fPressureScale = pressure;
        fRotationScale = rotation;
    }
    void SetOffsets(double x, double y)
    {
        fXOffset = x;
        fYOffset = y;
    }
    void SetOrigin(int32_t left, int32_t bottom)
    {
        fOriginRect = TKRRect(left, 999, 999, bottom);
        fInputRect = TKRRect(-5, -6, -7, -8);
    }

    bool fHasPacket = true;
};

uint16_t TiltWord(int tilt)
{
    // Only the low byte counts; the high byte is noise the tablet may leave.
    return static_cast<uint16_t>(0x5A00 | (tilt & 0xFF));
}

} // namespace

TEST(TabletTilt, GoldenOrientations)
{
    const struct {
        int x, y;
        double magnitude, direction;
    } cases[] = {
        {0, 0, 0, 0},
        {7, 0, 17, 0},
        {0, 7, 17, 64},
        {7, 7, 24, 32},
        {3, 0, 477462 / 65536.0, 0},
        {7, -3, 1310721 / 65536.0, 15850345 / 65536.0},
        {100, 0, 15915876 / 65536.0, 0},
        {127, 0, 15915876 / 65536.0, 0},
        {-100, 0, 15915893 / 65536.0, 128},
        {-128, 0, 15915893 / 65536.0, 128},
    };
    ScriptedTablet tablet;
    for (const auto& c : cases) {
        TKRTabletPacket packet;
        packet.tiltX = TiltWord(c.x);
        packet.tiltY = TiltWord(c.y);
        tablet.ComputeOrientation(packet);
        EXPECT_DOUBLE_EQ(packet.tiltMagnitude, c.magnitude) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(packet.tiltDirection, c.direction) << c.x << ", " << c.y;
    }
}

TEST(TabletTilt, TheGridHoldsMagnitudeAndDirectionBytes)
{
    ScriptedTablet tablet;
    EXPECT_EQ(tablet.GetGridEntry(15, 15), 0);
    // 5 degrees along x: 17 (255 for 75), direction 0; a quarter turn is 64.
    EXPECT_EQ(tablet.GetGridEntry(15, 16), 17 * 256 + 0);
    EXPECT_EQ(tablet.GetGridEntry(16, 15), 17 * 256 + 64);
    EXPECT_EQ(tablet.GetGridEntry(15, 14), 17 * 256 + 128);
    // The corner is beyond 75 degrees: the magnitude stops at 255.
    EXPECT_EQ(tablet.GetGridEntry(30, 30) >> 8, 255);
}

TEST(TabletTilt, BothFractionsInterpolateEachRowRoundedThenAcross)
{
    // Down each of the two columns by the y fraction, each result rounded to a whole
    // byte value, then across by the x fraction.
    const struct {
        int x, y;
        int32_t magnitude, direction; // 16.16
    } cases[] = {
        {3, 3, 823870, 1404354},
        {10, -4, 1797546, 15756720},
        {-50, 60, 12423761, 6048038},
    };
    ScriptedTablet tablet;
    for (const auto& c : cases) {
        TKRTabletPacket packet;
        packet.tiltX = TiltWord(c.x);
        packet.tiltY = TiltWord(c.y);
        tablet.ComputeOrientation(packet);
        EXPECT_DOUBLE_EQ(packet.tiltMagnitude, c.magnitude / 65536.0) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(packet.tiltDirection, c.direction / 65536.0) << c.x << ", " << c.y;
    }
}

TEST(TabletPackets, ConvertedByTheTabletsSettings)
{
    ScriptedTablet tablet;
    TKRTabletPacket packet;
    packet.rawX = 1200;
    packet.rawY = 800;
    packet.rawPressure = 512;
    packet.rawFirstAxis = 30;
    packet.rawSecondAxis = -60;
    packet.rawRotation = 90;
    packet.tiltX = TiltWord(7);

    // A plain pointer position: raw x and y, first axis 1, the rest 0.
    packet.kind = 1;
    tablet.SetAll(true);
    tablet.SetLevels(121);
    tablet.SetScales(0.5, 0.25, 0.001, 2);
    tablet.SetOffsets(10, 20);
    tablet.SetOrigin(200, 400);
    ASSERT_TRUE(tablet.ConvertPacket(packet));
    EXPECT_EQ(packet.x, 1200);
    EXPECT_EQ(packet.y, 800);
    EXPECT_EQ(packet.firstAxis, 1);
    EXPECT_EQ(packet.secondAxis, 0);
    EXPECT_EQ(packet.pressure, 0);
    EXPECT_EQ(packet.tiltMagnitude, 0);
    EXPECT_EQ(packet.rotation, 0);

    // A tablet sample: origin (left and bottom of the second rectangle), scales, offsets.
    packet.kind = 2;
    ASSERT_TRUE(tablet.ConvertPacket(packet));
    EXPECT_DOUBLE_EQ(packet.x, (1200 - 200) * 0.5 + 10);
    EXPECT_DOUBLE_EQ(packet.y, (800 - 400) * 0.25 + 20);
    EXPECT_DOUBLE_EQ(packet.pressure, 0.512);
    EXPECT_DOUBLE_EQ(packet.firstAxis, 30 / 120.0);
    EXPECT_DOUBLE_EQ(packet.secondAxis, -60 / 120.0);
    EXPECT_DOUBLE_EQ(packet.tiltMagnitude, 17);
    EXPECT_DOUBLE_EQ(packet.rotation, 180);

    // One level: both axes 1 whatever their raw values.
    tablet.SetLevels(1);
    ASSERT_TRUE(tablet.ConvertPacket(packet));
    EXPECT_EQ(packet.firstAxis, 1);
    EXPECT_EQ(packet.secondAxis, 1);

    // Missing capabilities: pressure, tilt and rotation 0, the axes 1.
    tablet.SetAll(false);
    tablet.SetLevels(121);
    ASSERT_TRUE(tablet.ConvertPacket(packet));
    EXPECT_EQ(packet.pressure, 0);
    EXPECT_EQ(packet.tiltMagnitude, 0);
    EXPECT_EQ(packet.tiltDirection, 0);
    EXPECT_EQ(packet.rotation, 0);
    EXPECT_EQ(packet.firstAxis, 1);
    EXPECT_EQ(packet.secondAxis, 1);

    // No sample: false, the packet as it was.
    tablet.fHasPacket = false;
    packet.x = -1;
    EXPECT_FALSE(tablet.ConvertPacket(packet));
    EXPECT_EQ(packet.x, -1);
}

namespace {

// Each wrapper called with 1, 2, 3... as its arguments; the test library answers the
// ordinal in the high half and the sum of i times argument i in the low half.
uint32_t Call1(uint32_t (*f)(uint32_t)) { return f(1); }
uint32_t Call2(uint32_t (*f)(uint32_t, uint32_t)) { return f(1, 2); }
uint32_t Call3(uint32_t (*f)(uint32_t, uint32_t, uint32_t)) { return f(1, 2, 3); }
uint32_t Call4(uint32_t (*f)(uint32_t, uint32_t, uint32_t, uint32_t)) { return f(1, 2, 3, 4); }
uint32_t Call6(uint32_t (*f)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t))
{
    return f(1, 2, 3, 4, 5, 6);
}

struct Wrapper {
    const char* name;
    uint16_t ordinal;
    int arguments;
    uint32_t (*call)();
};

#define KR_WRAP(name, ordinal, n)                                                                  \
    Wrapper                                                                                        \
    {                                                                                              \
#name, ordinal, n, [] { return Call##n(name); }                                            \
    }

const Wrapper kWrappers[] = {
    KR_WRAP(KRWTInfoA, 20, 3),
    KR_WRAP(KRWTOpenA, 21, 3),
    KR_WRAP(KRWTClose, 22, 1),
    KR_WRAP(KRWTPacketsGet, 23, 3),
    KR_WRAP(KRWTPacket, 24, 3),
    KR_WRAP(KRWTEnable, 40, 2),
    KR_WRAP(KRWTOverlap, 41, 2),
    KR_WRAP(KRWTConfig, 60, 2),
    KR_WRAP(KRWTGetA, 61, 2),
    KR_WRAP(KRWTSetA, 62, 2),
    KR_WRAP(KRWTExtGet, 63, 3),
    KR_WRAP(KRWTExtSet, 64, 3),
    KR_WRAP(KRWTSave, 65, 2),
    KR_WRAP(KRWTRestore, 66, 3),
    KR_WRAP(KRWTPacketsPeek, 80, 3),
    KR_WRAP(KRWTDataGet, 81, 6),
    KR_WRAP(KRWTDataPeek, 82, 6),
    KR_WRAP(KRWTQueueSizeGet, 84, 1),
    KR_WRAP(KRWTQueueSizeSet, 85, 2),
    KR_WRAP(KRWTMgrOpen, 100, 2),
    KR_WRAP(KRWTMgrClose, 101, 1),
    KR_WRAP(KRWTMgrContextEnum, 120, 3),
    KR_WRAP(KRWTMgrContextOwner, 121, 2),
    KR_WRAP(KRWTMgrDefContext, 122, 2),
    KR_WRAP(KRWTMgrDeviceConfig, 140, 3),
    KR_WRAP(KRWTMgrExt, 180, 3),
    KR_WRAP(KRWTMgrCsrEnable, 181, 3),
    KR_WRAP(KRWTMgrCsrButtonMap, 182, 4),
    KR_WRAP(KRWTMgrCsrPressureBtnMarks, 183, 4),
    KR_WRAP(KRWTMgrCsrPressureResponse, 184, 4),
    KR_WRAP(KRWTMgrCsrExt, 185, 4),
    KR_WRAP(KRWTQueuePacketsEx, 200, 3),
};

uint32_t Expected(const Wrapper& w)
{
    uint32_t sum = 0;
    for (int i = 1; i <= w.arguments; ++i)
        sum += static_cast<uint32_t>(i * i);
    return (static_cast<uint32_t>(w.ordinal) << 16) | sum;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace

TEST(TabletLibrary, EveryWrapperReachesItsOrdinalWithItsArguments)
{
    static_assert(sizeof kWrappers / sizeof kWrappers[0] == 32, "one row per entry point");
    KRScopedLibraryPath redirect(L"WINTAB32.DLL", KRTestLibraryPath(L"krtest_wintab.dll"));
    KRUnloadTablet();
    for (const Wrapper& w : kWrappers)
        EXPECT_EQ(w.call(), Expected(w)) << w.name;
    // Bound once, called again from the table.
    for (const Wrapper& w : kWrappers)
        EXPECT_EQ(w.call(), Expected(w)) << w.name << " again";
    EXPECT_FALSE(KRLoadTabletFunction(19));
    EXPECT_FALSE(KRLoadTabletFunction(1250));
    EXPECT_EQ(KRUnloadTablet(), 0);
    EXPECT_EQ(GetModuleHandleW(KRTestLibraryPath(L"krtest_wintab.dll").c_str()), nullptr);
}

TEST(TabletLibrary, WithoutTheLibraryEveryWrapperAnswersZeroAndItIsTriedAgain)
{
    KRTempFolder tmp;
    const std::wstring later = Wide(tmp / "tablet.dll");
    KRUnloadTablet();
    {
        KRScopedLibraryPath redirect(L"WINTAB32.DLL", later);
        for (const Wrapper& w : kWrappers)
            EXPECT_EQ(w.call(), 0u) << w.name;
        ASSERT_TRUE(
            CopyFileW(KRTestLibraryPath(L"krtest_wintab.dll").c_str(), later.c_str(), TRUE));
        // The next call binds.
        EXPECT_EQ(KRWTInfoA(1, 2, 3), Expected(kWrappers[0]));
        EXPECT_EQ(KRUnloadTablet(), 0);
        // After unloading, the next call loads again.
        EXPECT_EQ(KRWTClose(1), Expected(kWrappers[2]));
        EXPECT_EQ(KRUnloadTablet(), 0);
    }
    // Never the prefix's own tablet library: with the name pointed at a missing file
    // nothing is found.
    KRScopedLibraryPath missing(L"WINTAB32.DLL", Wide(tmp / "none.dll"));
    EXPECT_EQ(KRWTInfoA(1, 2, 3), 0u);
    EXPECT_EQ(KRUnloadTablet(), 0);
}
