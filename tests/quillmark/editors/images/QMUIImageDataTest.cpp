// The UI image editor's bytes: 'UImg' resources laid out byte by byte read into 32-bit
// pixels, written back packed (byte for byte where the layout is the writer's own), the
// mask plane dropped when it holds nothing, the mask-only form, a run cut at the end of
// the planes, and every malformed header refused before anything is allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "editors/images/QMUIImageData.h"
#include "support/KFTestApplication.h"
#include "support/KRUIImageBytes.h"

namespace qmuiimagedatatest {

using namespace kruimage;

// Owns the offscreen it receives and deletes it at scope end, so it is passed by reference and
// takes one parse only; a second parse would overwrite the pointer. The -7 stands for no save
// form, which shows whether the parser set one. At checks neither coordinate, so x and y must lie
// inside the image.
struct Parsed {
    TKROffscreen* offscreen = nullptr;
    int32_t form = -7;
    ~Parsed() { delete offscreen; }
    uint32_t At(int32_t x, int32_t y) const { return QMPixelRow(offscreen, y)[x]; }
};

void Parse(const Bytes& bytes, Parsed& out)
{
    out.offscreen = QMParseUIImage(bytes.data(), uint32_t(bytes.size()), out.form);
}

// Gives an empty vector when the writer returns null, so tests check the size before slicing. The
// writer's buffer belongs to the caller: it is copied first and then released with KRFree, not
// delete.
Bytes Write(TKROffscreen* offscreen, int32_t form)
{
    uint32_t size = 0;
    void* bytes = QMWriteUIImage(offscreen, form, size);
    if (!bytes)
        return Bytes();
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    Bytes out(b, b + size);
    KRFree(bytes);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Lets a packed stream be built inside an expression: lay appends its runs to an empty buffer, in
// the order they are to be read.
Bytes Runs(const std::function<void(Bytes&)>& lay)
{
    Bytes out;
    lay(out);
    return out;
}

class UIImageData : public ApplicationTest {};

TEST_F(UIImageData, APackedFourChannelImageReadsRightAndWritesBackByteForByte)
{
    // 4 x 2: red 1 to 8, green and blue flat, the mask 0, 0, 0, 0, 255, 255, 128, 128.
    const Bytes runs = Runs([](Bytes& r) {
        // Planes follow one another, eight bytes each, row by row. The comparison at the end holds
        // only if the writer splits the runs just as they are laid here, including the repeats of
        // two.
        Literal(r, {1, 2, 3, 4, 5, 6, 7, 8});
        Repeat(r, 8, 0x33);
        Repeat(r, 8, 0x44);
        Repeat(r, 4, 0);
        Repeat(r, 2, 255);
        Repeat(r, 2, 128);
    });
    const Bytes bytes = PackedImage(4, 2, 4, runs);
    Parsed image;
    Parse(bytes, image);
    ASSERT_NE(image.offscreen, nullptr);
    EXPECT_EQ(image.form, QMUIImageSaveColour);
    EXPECT_EQ(image.offscreen->GetWidth(), 4);
    EXPECT_EQ(image.offscreen->GetHeight(), 2);
    // Alpha is 255 minus the mask: mask 128 gives 127, or 0x7F, and mask 255 gives 0. The colour
    // under a fully masked pixel is kept, as 0x00053344 shows, so nothing is multiplied by alpha.
    const uint32_t expected[2][4] = {
        {0xFF013344, 0xFF023344, 0xFF033344, 0xFF043344},
        {0x00053344, 0x00063344, 0x7F073344, 0x7F083344},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.At(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(Write(image.offscreen, QMUIImageSaveColour), bytes);
}

TEST_F(UIImageData, AnImageWithoutMaskIsWrittenWithThreeChannels)
{
    // Every plane, column and row gives a different colour byte, so swapped planes or axes would
    // show. Pixel (2, 1) holds 7, 17 and 27.
    const auto value = [](int plane, int x, int y) {
        return plane == 3 ? uint8_t(0) : uint8_t(10 * plane + 3 * x + y);
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"four channels, plane 3 all 0", RawImage(3, 2, 4, value)},
        {"three channels", RawImage(3, 2, 3, value)},
    };
    for (const auto& c : cases) {
        Parsed image;
        Parse(c.bytes, image);
        ASSERT_NE(image.offscreen, nullptr) << c.name;
        EXPECT_EQ(image.At(2, 1) >> 24, 255u) << c.name << ": mask 0 reads as opaque";
        const Bytes written = Write(image.offscreen, QMUIImageSaveColour);
        ASSERT_GE(written.size(), 16u) << c.name;
        // Only the 16 header bytes are compared, for the change from four channels to three. The
        // planes are checked by parsing the written bytes again, which leaves the choice of runs
        // open.
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), Header(kPacked, 3, 2, 3)) << c.name;
        Parsed again;
        Parse(written, again);
        ASSERT_NE(again.offscreen, nullptr) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(again.At(x, y), image.At(x, y)) << c.name << " " << x << "," << y;
    }
}

TEST_F(UIImageData, AMaskOnlyImageReadsAsBlackAndIsWrittenInTheSaveForm)
{
    // One row of every fourth mask value and 255.
    Bytes plane;
    // The values 0 to 252 in steps of 4 are 64 bytes, and 255 makes the width 65. No two
    // neighbours are equal, so the writer has nothing to pack as a repeat and the literal can come
    // back unchanged.
    for (int v = 0; v < 256; v += 4)
        plane.push_back(uint8_t(v));
    plane.push_back(255);
    const int32_t w = int32_t(plane.size());
    const Bytes input =
        Concat({Header(kMask | kPacked, w, 1, 1), Runs([&](Bytes& r) { Literal(r, plane); })});
    Parsed image;
    Parse(input, image);
    ASSERT_NE(image.offscreen, nullptr);
    EXPECT_EQ(image.form, QMUIImageSaveMaskOnly);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(image.At(x, 0) & 0xFFFFFF, 0u) << x;
        EXPECT_EQ(image.At(x, 0) >> 24, 255u - plane[size_t(x)]) << x;
    }
    // The form is an argument of the writer and not a property of the offscreen, so the same
    // pixels can be written as mask-only here and as colour below.
    EXPECT_EQ(Write(image.offscreen, QMUIImageSaveMaskOnly), input);

    // As colour: four planes, the colour ones 0, the mask in plane 3.
    Parsed colour;
    Parse(Write(image.offscreen, QMUIImageSaveColour), colour);
    ASSERT_NE(colour.offscreen, nullptr);
    EXPECT_EQ(colour.form, QMUIImageSaveColour);
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(colour.At(x, 0), image.At(x, 0)) << x;
}

TEST_F(UIImageData, TheWrittenFlagsAlwaysHoldTheirPackedBitAndNothingElse)
{
    // Only 0x2 has the packed bit. The other three are read as raw planes, and 0xFFFFFFF9 sets
    // every bit except the packed and the mask one, so unknown bits must neither stop the reading
    // nor reach the written word.
    for (uint32_t flags : {0x0u, 0x2u, 0x1u | 0x8u | 0x100u, 0xFFFFFFF9u}) {
        Bytes bytes = RawImage(2, 2, 3, [](int p, int x, int y) { return uint8_t(p + x + y); });
        // The flags are the first header word, highest byte first. They are patched in after
        // building, so size and channels stay valid for each value.
        bytes[0] = uint8_t(flags >> 24);
        bytes[1] = uint8_t(flags >> 16);
        bytes[2] = uint8_t(flags >> 8);
        bytes[3] = uint8_t(flags);
        Bytes packed;
        if (flags & kPacked) {
            // The same planes as one literal run.
            const Bytes planes(bytes.begin() + 16, bytes.end());
            packed = Concat({Bytes(bytes.begin(), bytes.begin() + 16),
                             Runs([&](Bytes& r) { Literal(r, planes); })});
        }
        Parsed image;
        Parse(flags & kPacked ? packed : bytes, image);
        ASSERT_NE(image.offscreen, nullptr) << std::hex << flags;
        const Bytes written = Write(image.offscreen, QMUIImageSaveColour);
        ASSERT_GE(written.size(), 4u);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0, 0, 0, 2}))
            << std::hex << flags;
    }
}

TEST_F(UIImageData, ARunPastThePlanesIsCutAtTheirEnd)
{
    // 2 x 2, three planes: 12 bytes; the last repeat asks for 129.
    const Bytes bytes = PackedImage(2, 2, 3, Runs([](Bytes& r) {
                                        Literal(r, {9, 8, 7, 6, 5});
                                        Repeat(r, 129, 0x55);
                                    }));
    Parsed image;
    Parse(bytes, image);
    ASSERT_NE(image.offscreen, nullptr);
    EXPECT_EQ(image.At(0, 0), 0xFF090555u) << "green starts with the literal's last byte";
    EXPECT_EQ(image.At(1, 0), 0xFF085555u);
    EXPECT_EQ(image.At(0, 1), 0xFF075555u);
    EXPECT_EQ(image.At(1, 1), 0xFF065555u);
}

TEST_F(UIImageData, AMalformedResourceIsRefusedWithTheSaveFormKept)
{
    const Bytes good = RawImage(2, 2, 3, [](int, int, int) { return uint8_t(1); });
    // Builds a resource from a free choice of header fields and body, so that a case can break one
    // field while the body is long enough. Five channels, for example, get 2 * 2 * 5 = 20 bytes,
    // which leaves the channel count as the only reason to refuse.
    const auto with = [](uint32_t flags, int32_t w, int32_t h, int32_t channels, const Bytes& b) {
        return Concat({Header(flags, w, h, channels), b});
    };
    // The size 0x10000 * 0x10000 * 4 is 2 to the power of 34, which wraps to 0 in 32 bits.
    // Computed that way, the planes would seem to fit into the 12 bytes given.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no bytes", {}},
        {"a header cut short", Bytes(good.begin(), good.begin() + 15)},
        {"width 0", with(0, 0, 2, 3, Bytes(12, 1))},
        {"height below 0", with(0, 2, -1, 3, Bytes(12, 1))},
        {"no channels", with(0, 2, 2, 0, Bytes(12, 1))},
        {"a mask of three channels", with(kMask, 2, 2, 3, Bytes(12, 1))},
        {"a mask of no channels", with(kMask | kPacked, 2, 2, 0, Bytes{0x81, 0})},
        {"colour of two channels", with(0, 2, 2, 2, Bytes(12, 1))},
        {"colour of five channels", with(0, 2, 2, 5, Bytes(20, 1))},
        {"planes past 32 bits", with(0, 0x10000, 0x10000, 4, Bytes(12, 1))},
        {"raw planes a byte short", Bytes(good.begin(), good.end() - 1)},
        {"a packed stream ending early",
         with(kPacked, 2, 2, 3, Runs([](Bytes& r) { Repeat(r, 11, 7); }))},
        {"a literal run past the bytes", with(kPacked, 2, 2, 3, Bytes{11, 1, 2, 3})},
        {"a repeat without its byte", with(kPacked, 2, 2, 3, Bytes{0xF5})},
    };
    for (const auto& c : cases) {
        Parsed image;
        // 42 is neither save form, so finding it afterwards proves that a refusal leaves the
        // output argument untouched.
        image.form = 42;
        Parse(c.bytes, image);
        EXPECT_EQ(image.offscreen, nullptr) << c.name;
        EXPECT_EQ(image.form, 42) << c.name;
    }
}

TEST_F(UIImageData, PixelCopiesStayInsideBothOffscreens)
{
    TKROffscreen* a = QMNewPixelOffscreen(4, 4);
    TKROffscreen* b = QMNewPixelOffscreen(3, 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    QMFillPixels(a, 0x11111111);
    QMFillPixels(b, 0);
    // Half the source lies left of the destination, half of it past its bottom.
    QMCopyPixels(a, TKRRect(0, 0, 4, 4), b, TKRPoint(-2, 1));
    // Source columns 2 and 3 land on columns 0 and 1, and source rows 0 and 1 on rows 1 and 2.
    // Column 2 and row 0 receive nothing and keep the 0 they were filled with.
    const uint32_t expected[3][3] = {
        {0, 0, 0}, {0x11111111, 0x11111111, 0}, {0x11111111, 0x11111111, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(QMPixelRow(b, y)[x], expected[y][x]) << x << "," << y;
    // The rectangle reaches past the left, right and bottom edges. Clipping leaves row 2 alone, so
    // row 1 must still hold the copied value.
    QMFillPixelRect(b, TKRRect(-5, 2, 9, 9), 7);
    EXPECT_EQ(QMPixelRow(b, 2)[0], 7u);
    EXPECT_EQ(QMPixelRow(b, 1)[0], 0x11111111u);
    // A row outside the image gives null and not an address beyond the pixels.
    EXPECT_EQ(QMPixelRow(b, 5), nullptr);
    delete a;
    delete b;
}

} // namespace qmuiimagedatatest
