// The colour manager: device colours and back, the monitor colour through the display
// model, the gamut tests with and without a transform, and the process-wide objects
// made on first use and replaceable.
#include <gtest/gtest.h>

#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ICCProfile.h"

// Channels are clamped to 0..16383 and multiplied by 4: -5 gives 0, 16384 gives 16383 * 4 = 65532
// and 8192 gives 32768. The way back divides by 4 without restoring what the clamp took, so 65532
// returns as 16383 and not 16384.
TEST(ColorManager, DeviceColoursHoldThreeClampedChannelsTimesFour)
{
    TKRColorManager manager(nullptr);
    KRDeviceColor device;
    // A stale value in an unused channel shows that the conversion clears the channels past the
    // third as well.
    device.channels[5] = 77;
    manager.ToDeviceColor({-5, 16384, 8192}, device);
    EXPECT_EQ(device.count, 3);
    EXPECT_EQ(device.channels[0], 0);
    EXPECT_EQ(device.channels[1], 65532);
    EXPECT_EQ(device.channels[2], 32768);
    EXPECT_EQ(device.channels[5], 0);
    KRColorRGB back;
    manager.FromDeviceColor(device, back);
    EXPECT_EQ(back.red, 0);
    EXPECT_EQ(back.green, 16383);
    EXPECT_EQ(back.blue, 8192);
    // 65535 is no multiple of 4; the division drops the remainder, so the result is still 16383.
    device.channels[0] = 65535;
    manager.FromDeviceColor(device, back);
    EXPECT_EQ(back.red, 16383);
}

TEST(ColorManager, TheMonitorColourIsTheDisplayModelsTimes257)
{
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    TKRColorManager manager(transform);
    // 16384 is full intensity and becomes 255, 8192 becomes 127.5 cut to 127, and -3 is clamped to
    // 0. Multiplying by 257 spreads a byte over 16 bits, so 255 becomes 65535.
    const TKRColorRGB16 shown = manager.ToMonitorColor({16384, 8192, -3});
    EXPECT_EQ(shown, TKRColorRGB16(255 * 257, 127 * 257, 0));
    // The manager holds the transform itself, so a later gamma change shows in its answers: half
    // intensity to the power 1/2.2 is about 0.73, and 255 times that is cut to 186.
    transform->SetGamma(2.2f);
    EXPECT_EQ(manager.ToMonitorColor({8192, 0, 0}).red, 186 * 257);
    TKRColorManager none(nullptr);
    EXPECT_EQ(none.ToMonitorColor({16384, 0, 20000}), TKRColorRGB16(65532, 0, 65532));
}

TEST(ColorManager, WithoutATransformEverythingIsInGamut)
{
    TKRColorManager none(nullptr);
    EXPECT_TRUE(none.IsInGamut({30000, -30000, 0}));
    KRDeviceColor device;
    EXPECT_TRUE(none.IsDeviceColourInGamut(device));
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    TKRColorManager manager(transform);
    // Full intensity, 16384, is still inside; one step more in a single channel is outside.
    EXPECT_TRUE(manager.IsInGamut({16384, 16384, 16384}));
    EXPECT_FALSE(manager.IsInGamut({16385, 16384, 16384}));
    EXPECT_EQ(TKRColorManager::ColourSpaceChannels(0x434D594B), 4); // 'CMYK'
    EXPECT_EQ(TKRColorManager::ColourSpaceChannels(KRICCSpaceRGB), 3);
}

TEST(ColorManager, TheProcessWideObjectsAreMadeOnFirstUseAndReplaceable)
{
    // Both objects outlive a test, so they are dropped first; otherwise the getters could answer
    // what an earlier test installed.
    KRSetColorManager(nullptr);
    KRSetDefaultDisplayTransform(nullptr);
    TKRCountedPtr<TKRColorManager> manager;
    KRGetColorManager(manager);
    ASSERT_NE(manager, nullptr);
    TKRCountedPtr<TKRColorTransform> display;
    KRGetDefaultDisplayTransform(display);
    // The manager made on demand uses the default display transform, the same object the getter
    // hands out.
    EXPECT_EQ(manager->GetTransform(), display.Get());
    TKRCountedPtr<TKRColorManager> again;
    KRGetColorManager(again);
    EXPECT_EQ(again, manager);

    TKRCountedPtr<TKRColorTransform> other;
    TKRColorTransform::Create(other);
    KRSetDefaultDisplayTransform(other);
    KRGetDefaultDisplayTransform(display);
    EXPECT_EQ(display, other);
    // Nothing replaced here may stay for the tests that follow.
    KRSetColorManager(nullptr);
    KRSetDefaultDisplayTransform(nullptr);
}
