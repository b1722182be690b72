// The two helpers of the editor's build of the core: the modifier record set in one
// step and the blend of a pixel's alpha byte.
#include <gtest/gtest.h>

#include "KREvent.h"
#include "KRPixel32.h"

TEST(EditorHelpers, BlendPixelAlphaMovesOnlyTheAlphaByte)
{
    struct Case {
        uint32_t colour, pixel;
        int32_t weight;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFF000000u, 0x00123456u, 128, 0x7F123456u},
        {0x00ABCDEFu, 0xFF123456u, 128, 0x7F123456u}, // a fall rounds down
        {0x80000000u, 0x40123456u, 64, 0x50123456u},
        {0xFF000000u, 0x00123456u, 0, 0x00123456u},
        {0xAA000000u, 0x11123456u, 255, 0xAA123456u},
        {0xAA000000u, 0x11123456u, 256, 0xAA123456u},
        {0x00000000u, 0xFF123456u, 1, 0xFE123456u},
        {0xFF000000u, 0x00123456u, 254, 0xFD123456u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRBlendPixelAlpha(c.colour, c.pixel, c.weight), c.expected)
            << std::hex << c.colour << " " << c.pixel << " " << std::dec << c.weight;
}

TEST(EditorHelpers, ModifierStateTakesItsEightBytesInOrder)
{
    const KRModifierState state(1, 0, 1, 1, 0, 1, 0, 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state);
    const uint8_t expected[8] = {1, 0, 1, 1, 0, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
    // The key translation's use: the record again with the shift byte 0.
    const KRModifierState again(state.leftButton, state.rightButton, state.control, 0,
                                state.capsLock, state.alt, state.reserved, state.flag);
    KRModifierState expectedAgain = state;
    expectedAgain.shift = 0;
    EXPECT_TRUE(again == expectedAgain);
}
