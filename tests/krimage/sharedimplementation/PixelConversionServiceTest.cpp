// The pixel-conversion service: a transform without its display model hands its block to
// it, the library's own converts plainly, and one installed in its place is the one asked.
#include <gtest/gtest.h>

#include <vector>

#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/PixelConversionService.h"
#include "sharedimplementation/TileStore.h"

namespace {

// Wraps memory the caller keeps alive: nothing is copied or owned here. The rows run top-down, so
// the signed rowStep is simply rowBytes. Source planes and output pixels are both described this
// way.
TKRPixelBufferInfo Buffer(void* base, uint32_t rowBytes, int32_t width, int32_t height)
{
    TKRPixelBufferInfo info = {};
    info.base = base;
    info.rowBytes = rowBytes;
    info.rowStep = static_cast<int32_t>(rowBytes);
    info.width = width;
    info.height = height;
    info.topDown = 1;
    info.valid = 1;
    return info;
}

// Answers every block with one colour and counts the blocks.
class OneColour : public IKRPixelConversionService {
public:
    int blocks = 0;
    void InterleaveRGB(const void* const*, uint8_t, uint32_t, uint32_t*) override {}
    void SplitRGB(const uint32_t*, uint32_t, uint8_t, void* const*) override {}
    void CompleteEdges(TKRChannelData&, const TKRRect&) override {}
    void ChannelToRGB(const TKRTileHandle&, uint8_t, TKRTileHandle* const*, uint8_t,
                      const TKRRect&) override
    {
    }
    KRErr RGBAToPixels(TKRTileHandle* const*, uint8_t, const TKRRect&, TKRPixelBufferInfo&) override
    {
        return KRNoErr;
    }
    KRErr ConvertBlock(const TKRColorBlockSource&, TKRPixelBufferInfo& out, const TKRRect&) override
    {
        ++blocks;
        // Only the first pixel is written, whatever the rectangle, which is enough to show that
        // this object's answer reached the caller.
        static_cast<uint32_t*>(out.base)[0] = 0x12345678;
        return KRNoErr;
    }
};

} // namespace

TEST(PixelConversionService, ATransformWithoutItsDisplayModelHandsTheBlockOn)
{
    TKRCountedPtr<TKRColorTransform> transform;
    TKRColorTransform::Create(transform);
    // A gamma other than 1 makes the check meaningful: if it were applied, middle values such as
    // 8192 would not come out as 0x7F.
    transform->SetGamma(2.2f);
    transform->SetFlag(KRTransformDisplayModel, false);
    int16_t r[3] = {16384, 8192, -100}, g[3] = {0, 16384, 20000}, b[3] = {8192, 0, 4096};
    uint8_t r8[3] = {255, 128, 0}, g8[3] = {0, 255, 64}, b8[3] = {10, 0, 255};
    // In the 16-bit rows 16384 is full intensity and the result is cut, not rounded: 8192 * 255 /
    // 16384 = 127.5 gives 0x7F, and 4096 gives 63.75, so 0x3F. Values outside the range are
    // clamped, -100 to 0 and 20000 to 0xFF. The 8-bit samples pass through unchanged, 128 as 0x80.
    // Alpha is 0xFF throughout.
    const struct {
        int32_t format;
        void* planes[3];
        uint32_t rowBytes;
        uint32_t pixels[3];
    } rows[] = {
        {KRBlockFormatPlanes16, {r, g, b}, 6, {0xFFFF007F, 0xFF7FFF00, 0xFF00FF3F}},
        {KRBlockFormatPlanes16Alt, {r, g, b}, 6, {0xFFFF007F, 0xFF7FFF00, 0xFF00FF3F}},
        {KRBlockFormatPlanes8, {r8, g8, b8}, 3, {0xFFFF000A, 0xFF80FF00, 0xFF0040FF}},
    };
    for (const auto& row : rows) {
        TKRColorBlockSource source;
        source.format = row.format;
        for (int p = 0; p < 3; ++p)
            source.planes[p] = Buffer(row.planes[p], row.rowBytes, 3, 1);
        // One pixel more than the three converted; it has to stay 0, which shows that the
        // conversion keeps to the rectangle.
        std::vector<uint32_t> out(4, 0);
        TKRPixelBufferInfo pixels = Buffer(out.data(), 16, 4, 1);
        ASSERT_EQ(transform->ConvertBlock(source, pixels, TKRRect(0, 0, 3, 1)), KRNoErr)
            << row.format;
        // Gamma 1 whatever the transform's: the model is not in use.
        EXPECT_EQ(out, (std::vector<uint32_t>{row.pixels[0], row.pixels[1], row.pixels[2], 0}))
            << row.format;
    }

    OneColour replacement;
    IKRPixelConversionService* before = KRSetPixelConversionService(&replacement);
    EXPECT_EQ(before, nullptr) << "the library's own was in use";
    EXPECT_EQ(KRGetPixelConversionService(), &replacement);
    TKRColorBlockSource source;
    source.format = KRBlockFormatPlanes16;
    // The same plane serves three times because the replacement never looks at the source.
    for (int p = 0; p < 3; ++p)
        source.planes[p] = Buffer(r, 6, 3, 1);
    uint32_t out[3] = {};
    TKRPixelBufferInfo pixels = Buffer(out, 12, 3, 1);
    EXPECT_EQ(transform->ConvertBlock(source, pixels, TKRRect(0, 0, 3, 1)), KRNoErr);
    EXPECT_EQ(replacement.blocks, 1);
    EXPECT_EQ(out[0], 0x12345678u);
    // With the model in use the transform converts itself.
    transform->SetFlag(KRTransformDisplayModel, true);
    EXPECT_EQ(transform->ConvertBlock(source, pixels, TKRRect(0, 0, 3, 1)), KRNoErr);
    EXPECT_EQ(replacement.blocks, 1);
    // The replacement lives on this stack frame, so it must be uninstalled before the test
    // returns. The checks since its installation are EXPECTs for that reason: a failing ASSERT
    // would leave early and skip this line.
    KRSetPixelConversionService(nullptr);
    EXPECT_EQ(KRGetPixelConversionService(), KRGetLibraryPixelConversion());
}

TEST(PixelConversionService, EdgesAreCompletedFromTheNearestInsideSample)
{
    // A 5 x 4 buffer whose middle 2 x 2 holds samples.
    std::vector<int16_t> buffer(20, -1);
    // Relative to the buffer's origin (10, 20) the inside covers columns 2 to 3 and rows 1 to 2,
    // the cells filled below. The corner cell (0, 0) therefore takes the sample at column 2, row
    // 1, which is 1.
    const TKRRect rect(10, 20, 15, 24), inside(12, 21, 14, 23);
    buffer[1 * 5 + 2] = 1;
    buffer[1 * 5 + 3] = 2;
    buffer[2 * 5 + 2] = 3;
    buffer[2 * 5 + 3] = 4;
    TKRChannelData data;
    data.rect = rect;
    data.data = buffer.data();
    // Five samples of two bytes each.
    data.rowBytes = 10;
    data.bitsPerSample = 16;
    KRGetLibraryPixelConversion()->CompleteEdges(data, inside);
    EXPECT_EQ(buffer, (std::vector<int16_t>{1, 1, 1, 2, 2, //
                                            1, 1, 1, 2, 2, //
                                            3, 3, 3, 4, 4, //
                                            3, 3, 3, 4, 4}));
}
