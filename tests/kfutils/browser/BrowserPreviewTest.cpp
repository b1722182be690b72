// Previews: their two layouts and blank buffers, the 'Prev' block's four forms read and
// the planes written as the packing rules lay them out, the six-bit text of the older
// forms, pixel maps taken in, and the columns a wide preview shows in a square cell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "KRPixelFX.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Copies the preview's buffer so that it can be compared as a whole. A preview without pixels
// gives an empty vector, which matches the 0 bytes expected when there is no layout.
std::vector<uint8_t> Bytes(const TBrowserPreview& preview)
{
    const uint8_t* p = preview.GetPixels();
    return p ? std::vector<uint8_t>(p, p + preview.GetByteCount()) : std::vector<uint8_t>();
}

// The preview read from a 'Prev' block's text (its key already taken, as a file's
// reader hands it over).
void ReadPreview(TBrowserPreview& preview, const std::string& block)
{
    TextInput in(block);
    preview.ReadBlock(*in);
}

// The text starts with the 'Prev' key itself, while ReadPreview takes a block without it, so a
// round trip has to cut the text at its first brace.
std::string Written(TBrowserPreview& preview)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRAttachTokenState(out);
    preview.WriteBlock(out);
    return WrittenText(out);
}

// Escaping matters for six-bit text: its characters run from 32 to 95 and so include both special
// ones. The value 2 is written as a quote (34) and 60 as a backslash (92).
std::string Quoted(const std::string& text) { return "\"" + Escaped(text) + "\""; }

// Six-bit text of the older forms for bytes: three bytes give four characters of
// ((c - 32) & 63), most significant first.
std::string OldSixBit(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = 0;
        // A last group short of three bytes is filled up with zeros and still gives four
        // characters, so seven bytes give twelve.
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
        // For the bytes 00 01 FE, v is 0x0001FE, its six-bit parts are 0, 0, 7 and 62, and the
        // characters are 32, 32, 39 and 94.
        for (int k = 3; k >= 0; --k)
            text.push_back(static_cast<char>(((v >> (6 * k)) & 63) + 32));
    }
    return text;
}

TEST(BrowserPreviews, TheLayoutsHaveTheirSizesAndStartBlank)
{
    const struct {
        int32_t layout;
        // Four bytes a pixel and 64 rows: 64 * 64 * 4 is 16384 and 86 * 64 * 4 is 22016.
        int32_t width, bytes;
    } cases[] = {{0, 64, 16384}, {1, 86, 22016}, {-1, 0, 0}};
    for (const auto& c : cases) {
        TBrowserPreview preview;
        preview.SetLayout(c.layout);
        preview.UpdatePixelInfo();
        EXPECT_EQ(preview.GetWidth(), c.width) << c.layout;
        EXPECT_EQ(preview.GetByteCount(), c.bytes) << c.layout;
        EXPECT_EQ(Bytes(preview), std::vector<uint8_t>(static_cast<size_t>(c.bytes), 0xFF))
            << c.layout;
        // The description has to agree with the buffer even without a layout: width, height and
        // row bytes are then 0, while the depth, the bytes per pixel and the valid flag are the
        // same as for an image.
        const TKRPixelBufferInfo& info = preview.GetPixelInfo();
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.width ? 64 : 0);
        EXPECT_EQ(info.rowBytes, static_cast<uint32_t>(c.width * 4));
        EXPECT_EQ(info.depth, 32u);
        EXPECT_EQ(info.bytesPerPixel, 4u);
        EXPECT_EQ(info.base, preview.GetPixels());
        EXPECT_TRUE(info.valid);
    }
    // The same layout keeps the buffer and what it holds; another makes a blank one.
    TBrowserPreview preview;
    preview.SetLayout(0);
    preview.GetPixels()[5] = 1;
    preview.SetLayout(0);
    EXPECT_EQ(preview.GetPixels()[5], 1);
    // Going to the wide layout and back has to lose the mark in byte 5; a 1 found there would mean
    // that old contents were kept.
    preview.SetLayout(1);
    preview.SetLayout(0);
    EXPECT_EQ(preview.GetPixels()[5], 0xFF);
}

TEST(BrowserPreviews, PlanesAreWrittenAsThePackingRulesLayThemOutAndReadBackByteForByte)
{
    for (int32_t layout : {0, 1}) {
        SCOPED_TRACE(layout);
        const int32_t pixels = (layout == 0 ? 64 : 86) * 64;
        const std::vector<uint8_t> bytes = PixelBytes(pixels, FixturePlane);
        TBrowserPreview preview;
        preview.SetLayout(layout);
        std::memcpy(preview.GetPixels(), bytes.data(), bytes.size());
        preview.UpdatePixelInfo();
        const std::string text = Written(preview);
        const std::string key = layout == 0 ? "RLEB" : "TVPr";
        // The opening "Prev {\r\n" is eight characters, so the compared part ends right after the
        // layout's key.
        EXPECT_EQ(text.substr(0, 8 + key.size()), "Prev {\r\n" + key) << "one block of the layout";
        EXPECT_EQ(WithoutWhiteSpace(text), "Prev{" + key + "{" + PlanesText(bytes) + "}}");

        // The rule-built text reads back to the bytes, and so does what was written.
        TBrowserPreview fromRules;
        ReadPreview(fromRules, "{\r\n" + key + " {\r\n" + PlanesText(bytes) + "\r\n}\r\n}\r\n");
        EXPECT_EQ(fromRules.GetLayout(), layout);
        EXPECT_EQ(Bytes(fromRules), bytes);
        TBrowserPreview again;
        ReadPreview(again, text.substr(text.find('{')));
        EXPECT_EQ(Bytes(again), bytes);
        // Writing what was read must give the same text with its line breaks, which the comparison
        // without white space does not show.
        EXPECT_EQ(Written(again), text);
        EXPECT_TRUE(again.IsComplete());
    }
    TBrowserPreview none;
    EXPECT_EQ(Written(none), "Prev {\r\n}\r\n") << "no layout, no planes";
}

// The planes block read last decides the layout. The buffer has to go from 22016 bytes to 16384,
// and the description has to follow it to a width of 64.
TEST(BrowserPreviews, ASquareBlockAfterAWideOneGivesAFreshSquareBuffer)
{
    const std::vector<uint8_t> wide = PixelBytes(86 * 64, [](int32_t, int32_t) { return 0x11; });
    const std::vector<uint8_t> square = PixelBytes(64 * 64, FixturePlane);
    TBrowserPreview preview;
    ReadPreview(preview, "{\r\nTVPr {\r\n" + PlanesText(wide) + "\r\n}\r\nRLEB {\r\n" +
                             PlanesText(square) + "\r\n}\r\n}\r\n");
    EXPECT_EQ(preview.GetLayout(), 0);
    EXPECT_EQ(preview.GetByteCount(), 16384);
    EXPECT_EQ(Bytes(preview), square);
    EXPECT_EQ(preview.GetPixelInfo().width, 64);
}

TEST(BrowserPreviews, SixBitTextDecodesGroupsOfFourCharactersAndMissingOnesAsBlank)
{
    // Seven bytes are two whole groups and one byte of a third, so the decoder has to stop inside
    // a group.
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0xFE, 0x7F, 0x80, 0xAA, 0x55};
    std::vector<uint8_t> out(bytes.size(), 0);
    KFBrowserDecodeSixBitText(TKRDynamicString(OldSixBit(bytes).c_str()), out.data(),
                              static_cast<int32_t>(out.size()));
    EXPECT_EQ(out, bytes);
    // Nothing given: every group is three missing characters' bytes.
    std::vector<uint8_t> blank(7, 0);
    // A missing character counts as 0, and (0 - 32) & 63 is 32, or 100000 in bits. Four of these
    // make 0x820820, hence the repeating 82 08 20; the seventh byte is the first of a third group.
    KFBrowserDecodeSixBitText(TKRDynamicString(), blank.data(), 7);
    EXPECT_EQ(blank, (std::vector<uint8_t>{0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82}));
    // A longer text than the bytes asked for writes no byte beyond them.
    std::vector<uint8_t> guarded = {9, 9, 9, 9};
    // The first group alone decodes to 00 01 FE, so with two bytes asked for, its third byte has
    // to be held back as well as the later groups.
    KFBrowserDecodeSixBitText(TKRDynamicString(OldSixBit(bytes).c_str()), guarded.data(), 2);
    EXPECT_EQ(guarded, (std::vector<uint8_t>{0x00, 0x01, 9, 9}));
}

TEST(BrowserPreviews, LinesFillRowsUpToTheLastAndOneMoreStartsOverWithoutARow)
{
    // A row is 86 * 4 = 344 bytes of one value. Rows 0 to 63 hold 1 to 64, so the 201 of row(200)
    // and the 101 of row(100) cannot be mistaken for one of them.
    auto row = [](int32_t n) { return std::vector<uint8_t>(344, static_cast<uint8_t>(n + 1)); };
    std::string block = "{\r\n";
    for (int32_t n = 0; n < 64; ++n)
        block += "Line " + Quoted(OldSixBit(row(n))) + "\r\n";
    block += "Line " + Quoted(OldSixBit(row(200))) + "\r\n"; // the 65th: dropped
    // Taken before the closing brace is added to the block, so that this text can go on with one
    // more line and then close itself.
    std::string withSixtySixth = block + "Line " + Quoted(OldSixBit(row(100))) + "\r\n}\r\n";
    block += "}\r\n";

    TBrowserPreview sixtyFive;
    ReadPreview(sixtyFive, block);
    EXPECT_EQ(sixtyFive.GetLayout(), 1);
    // The 65th line sets the count back to 0 and its own bytes are lost; had they gone to row 0,
    // the comparison below would find 201 there.
    EXPECT_EQ(sixtyFive.GetLinesRead(), 0);
    std::vector<uint8_t> expected;
    for (int32_t n = 0; n < 64; ++n) {
        const std::vector<uint8_t> r = row(n);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(Bytes(sixtyFive), expected) << "the 65th row went nowhere";

    TBrowserPreview sixtySix;
    ReadPreview(sixtySix, withSixtySixth);
    EXPECT_EQ(sixtySix.GetLinesRead(), 1);
    const std::vector<uint8_t> r = row(100);
    // Just the first 344 bytes change; the other 63 rows keep what the first pass gave them.
    std::copy(r.begin(), r.end(), expected.begin());
    EXPECT_EQ(Bytes(sixtySix), expected) << "the 66th fills row 0 again";

    // An empty line fills its row with the bytes of missing characters.
    TBrowserPreview empty;
    ReadPreview(empty, "{\r\nLine \"\"\r\n}\r\n");
    const std::vector<uint8_t> got = Bytes(empty);
    // As 344 is not a multiple of 3, the row ends inside a group: its last two bytes are 82 08.
    for (int32_t i = 0; i < 344; ++i)
        ASSERT_EQ(got[static_cast<size_t>(i)], (std::vector<uint8_t>{0x82, 0x08, 0x20})[i % 3])
            << i;
    EXPECT_EQ(got[344], 0xFF) << "row 1 stays blank";
}

TEST(BrowserPreviews, BitsFillTheWholeWideImage)
{
    std::vector<uint8_t> bytes(22016);
    // As 13 is odd, 256 bytes in a row are all different, and the pattern is out of step with the
    // 344-byte rows: byte 0 is 1 and byte 344 is 121. Two neighbouring rows exchanged would
    // therefore show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    TBrowserPreview preview;
    // The 'othr' entry after the bits has to be passed over without changing the image.
    ReadPreview(preview, "{\r\nBits " + Quoted(OldSixBit(bytes)) + "\r\nothr 5\r\n}\r\n");
    EXPECT_EQ(preview.GetLayout(), 1);
    EXPECT_EQ(Bytes(preview), bytes);
    EXPECT_TRUE(preview.IsComplete()) << "the block's reader sets the description";
}

TEST(BrowserPreviews, MalformedBlocksRaiseTheReadersCodeAndReadNothingBeyondThem)
{
    const std::vector<uint8_t> square = PixelBytes(64 * 64, FixturePlane);
    const std::string planes = PlanesText(square);
    // The code depends on how the text fails: a closing brace in the middle of a plane is a bad
    // parameter, text that runs out is an end of file, and words where a closing brace belongs are
    // a bad format.
    const struct {
        const char* what;
        std::string block;
        KRErr code;
    } cases[] = {
        {"a plane cut short by the block's end",
         "{\r\nRLEB {\r\n" + planes.substr(0, 40) + "\r\n}\r\n}\r\n", KRErrBadParameter},
        {"the text ends inside the planes", "{\r\nRLEB {\r\n" + planes.substr(0, 700),
         KRErrEndOfFile},
        {"no closing brace after the planes", "{\r\nRLEB {\r\n" + planes + "\r\nxy\r\n}\r\n",
         KRErrBadFormat},
        {"an unterminated string", "{\r\nLine \"abc", KRErrEndOfFile},
    };
    for (const auto& c : cases) {
        TBrowserPreview preview;
        const RaisedError raised = Raised([&] { ReadPreview(preview, c.block); });
        EXPECT_EQ(raised.code, c.code) << c.what;
    }
}

TEST(BrowserPreviews, PixelMapsGiveASquareOrAWidePreviewAndTheMaskKeepsBlankPixels)
{
    for (int32_t width : {64, 86}) {
        SCOPED_TRACE(width);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * 64);
        // The pixel's index in the low bits makes each pixel different, so a row or column copied
        // to the wrong place fails the comparison.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
        TKRPixelBufferInfo map(pixels.data(), static_cast<uint32_t>(width * 4), width, 64, 32, 32,
                               4, true, 0);
        TBrowserPreview preview;
        ASSERT_TRUE(preview.SetFromPixelMap(map, nullptr, false));
        EXPECT_EQ(preview.GetLayout(), width == 64 ? 0 : 1);
        const std::vector<uint8_t> got = Bytes(preview);
        ASSERT_EQ(got.size(), pixels.size() * 4);
        // The map's rows are width * 4 bytes with no gap between them, so map and preview can be
        // compared in one run.
        EXPECT_EQ(std::memcmp(got.data(), pixels.data(), got.size()), 0);

        // The mask has one byte for each pixel, and a zero leaves the preview's blank 0xFFFFFFFF
        // in place. Entry 3 is column 3 of row 0, whose own value 0xFF000003 must not get through.
        std::vector<uint8_t> mask(pixels.size(), 1);
        mask[3] = 0;
        TBrowserPreview masked;
        ASSERT_TRUE(masked.SetFromPixelMap(map, mask.data(), true));
        EXPECT_EQ(*masked.GetPixelInfo().GetPixelAddress32(3, 0), 0xFFFFFFFFu);
        EXPECT_EQ(*masked.GetPixelInfo().GetPixelAddress32(4, 0), pixels[4]);
        TBrowserPreview unasked;
        ASSERT_TRUE(unasked.SetFromPixelMap(map, mask.data(), false));
        EXPECT_EQ(*unasked.GetPixelInfo().GetPixelAddress32(3, 0), pixels[3]) << "not asked";
    }
}

TEST(BrowserPreviews, AWidePreviewShowsItsMiddleColumnsInASquareLayout)
{
    // The middle of a wide image starts at column (86 - 64) / 2 = 11 and ends at 11 + 64 = 75. A
    // display layout of -1 cuts it as the square one does, while a square preview is shown whole
    // with either layout.
    const struct {
        int32_t layout, displayLayout;
        const char* source;
    } cases[] = {
        {1, 0, "[11 0 75 64]"}, {1, -1, "[11 0 75 64]"}, {1, 1, "[0 0 86 64]"},
        {0, 1, "[0 0 64 64]"},  {0, 0, "[0 0 64 64]"},
    };
    for (const auto& c : cases) {
        TBrowserPreview preview;
        preview.SetLayout(c.layout);
        preview.UpdatePixelInfo();
        KRRecordingContext context;
        const TKRRect clip(0, 0, 30, 30);
        preview.Draw(&context, TKRRect(10, 20, 74, 84), c.displayLayout, KFBrowserPreviewSmooth,
                     &clip);
        const std::vector<std::string> calls = context.CallsNamed("DrawOffscreenMasked");
        ASSERT_EQ(calls.size(), 1u) << c.layout << c.displayLayout;
        // Source, target and clip stand one after the other in the recorded call, so a single
        // search checks all three and their order.
        EXPECT_NE(calls[0].find(std::string(c.source) + ", [10 20 74 84], [0 0 30 30]"),
                  std::string::npos)
            << calls[0];
    }
    TBrowserPreview none;
    KRRecordingContext context;
    none.Draw(&context, TKRRect(0, 0, 64, 64), 0, 0, nullptr);
    EXPECT_EQ(context.Count("DrawOffscreenMasked"), 0) << "nothing without pixels";
}

} // namespace
