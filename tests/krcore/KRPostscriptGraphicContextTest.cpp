// The PostScript context's text, byte for byte, written out by hand from the output
// rules: the setup and trailer, each replaced operation, the operations of its own,
// and the base state it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRGlobals.h"
#include "KRPostscriptGraphicContext.h"
#include "KRTextStyle.h"
#include "support/KRMemoryPrintManager.h"
#include "support/KRPostscriptCases.h"

namespace {

using krps::Drawing;
using krps::kSetup600;
using krps::kTrailer;

// What the drawing wrote between the setup and the trailer.
std::string Drawn(const Drawing& draw)
{
    // Output is cut from both ends: the known setup is checked at the front and the known trailer
    // at the back, and only what lies between goes back to the test. A test's expected string
    // therefore holds nothing but the text of its own calls.
    const std::string text = krps::Output(draw);
    const std::string setup = kSetup600;
    const std::string trailer = kTrailer;
    // compare clips its range to the text's length, so output shorter than the setup gives a
    // mismatch here instead of an exception. The whole text is printed on failure.
    EXPECT_EQ(text.compare(0, setup.size(), setup), 0) << text;
    EXPECT_GE(text.size(), setup.size() + trailer.size());
    // EXPECT_GE records the failure but runs on, and ASSERT_GE cannot be used in a function that
    // returns a value. This return keeps the size subtractions below from wrapping round on text
    // that is too short.
    if (text.size() < setup.size() + trailer.size())
        return "";
    EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
    return text.substr(setup.size(), text.size() - setup.size() - trailer.size());
}

TKRDynamicString Text(const char* bytes) { return TKRDynamicString(bytes); }

TEST(PostscriptContext, SetupAndTrailerAloneThroughTheFactory)
{
    // The manager is declared outside the inner block so that it outlives the context, whose last
    // release still has text to deliver to it.
    KRMemoryPrintManager manager;
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewPostscriptGraphicContext(&context, &manager, 12, 6600, 600, 0);
        ASSERT_NE(context.Get(), nullptr);
        EXPECT_EQ(manager.streamsMade, 1);
        EXPECT_EQ(manager.text, ""); // still buffered in the stream
    }
    // Leaving the block drops the only reference. The destroyed context adds the trailer and the
    // buffered text reaches the manager, which is why the text was empty before and is complete
    // now, with nothing drawn in between.
    EXPECT_EQ(manager.text, std::string(kSetup600) + kTrailer);
}

TEST(PostscriptContext, RegistrationMarkIsSizedFromTheResolution)
{
    // No drawing is needed, because the mark is part of the setup text. Creating the context and
    // releasing it at once is enough to bring that text out to the manager.
    KRMemoryPrintManager manager;
    (new TKRPostscriptGraphicContext(&manager, 0, 0, 300, 0))->Release();
    // 300 x 0.138 = 41.4 (41.399998 in single precision), x 0.85 = 35.189999.
    EXPECT_NE(manager.text.find("newpath 41.399998 0 moveto -41.399998 0 lineto\n"
                                "0 -41.399998 moveto 0 41.399998 lineto 0 0 moveto 0 0 "
                                "35.189999 0 360 arc"),
              std::string::npos)
        << manager.text;
}

const TKRColorRGB16 kBlack(0, 0, 0);
const TKRColorRGB16 kWhite(65535, 65535, 65535);

TEST(PostscriptContext, ReplacedOperationsWriteTheirText)
{
    // Each case goes through its own Drawn call, whose output must open with the setup and close
    // with the trailer, so a case cannot lean on text left by the one before it. The trace names
    // the failing row.
    for (const krps::TextCase& test : krps::ReplacedOperationCases()) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn(test.draw), test.expected);
    }
}

TEST(PostscriptContext, TextInRectByAlignment)
{
    for (const krps::TextCase& test : krps::TextInRectCases()) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn(test.draw), test.expected);
    }
}

TEST(PostscriptContext, OperationsItDoesNotReplaceWriteNothingAndStateStaysFresh)
{
    // An untouched base context supplies the reference values for pen and style, so the test does
    // not have to spell out what the defaults are.
    TKRGraphicContext* fresh = new TKRGraphicContext;
    TKRColorRGB16 freshPen;
    fresh->GetPenColor(freshPen);
    TKRTextStyle freshStyle;
    fresh->GetTextStyle(freshStyle);
    fresh->Release();

    TKRColorRGB16 pen;
    TKRTextStyle style;
    // Origin and width start at values that differ from the expected zeros. The checks below can
    // then only pass if GetOrigin and GetTextWidth really delivered 0.
    TKRPoint origin(5, 5);
    uint32_t width = 99;
    // Of these calls only SetPenColor, SetOrigin and SetTextStyle leave text. Colour parts are
    // divided by 65535, so 1, 2 and 3 become 0.000015, 0.000031 and 0.000046, and the style's size
    // is in tenths, so 30 becomes a scale of 3.
    EXPECT_EQ(Drawn([&](TKRPostscriptGraphicContext& c) {
                  c.EraseRect(TKRRect(0, 0, 10, 10));
                  c.PaintOval(TKRRect(0, 0, 10, 10));
                  c.ClipToRect(TKRRect(0, 0, 10, 10));
                  c.SetPen(KRPenModeCopy, KRPenPatternSolid, 3, kWhite);
                  c.SetFillColor(kWhite);
                  c.FrameRoundRect(TKRRect(0, 0, 10, 10), 3);
                  width = c.GetTextWidth(Text("wide text"));
                  c.SetPenColor(TKRColorRGB16(1, 2, 3));
                  c.SetOrigin(TKRPoint(10, 20));
                  c.SetTextStyle(TKRTextStyle(Text("Times"), 30, 1));
                  // The three setters above changed the printer's state through their text, but
                  // the getters still answer with the base values: the context does not store what
                  // it wrote.
                  c.GetPenColor(pen);
                  c.GetOrigin(origin);
                  c.GetTextStyle(style);
              }),
              "0.000015 0.000031 0.000046 setrgbcolor 10 20 translate\n"
              "currentfont 3 scalefont setfont\n");
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(pen.red, freshPen.red);
    EXPECT_EQ(pen.green, freshPen.green);
    EXPECT_EQ(pen.blue, freshPen.blue);
    EXPECT_EQ(style.GetSize(), freshStyle.GetSize());
}

TEST(PostscriptContext, QueryInterfaceForItsIdentifierAddsOneReference)
{
    KRMemoryPrintManager manager;
    TKRCountedPtr<IKRGraphicContext> context;
    KRNewPostscriptGraphicContext(&context, &manager, 0, 6600, 600, 0);
    // The factory hands out only the interface, and the cast gives access to GetRefCount. The raw
    // pointer holds no reference of its own, so it may be used only while context or own keeps the
    // object alive.
    auto* concrete = static_cast<TKRPostscriptGraphicContext*>(context.Get());
    ASSERT_EQ(concrete->GetRefCount(), 1u);
    {
        TKRCountedPtr<TKRPostscriptGraphicContext> own;
        EXPECT_EQ(context->QueryInterface(g_KRPostscriptContextInterfaceID, &own), 0);
        EXPECT_EQ(own.Get(), concrete);
        // Both pointers now refer to the same object: one reference from the factory and one added
        // by the successful query.
        EXPECT_EQ(concrete->GetRefCount(), 2u);
        TKRCountedPtr<IKRUnknown> other;
        // A query for an identifier the context does not know must fail, leave the result null and
        // add no reference. The count of 1 after the block confirms the last point, since only own
        // had anything to give back.
        EXPECT_EQ(context->QueryInterface(g_KRTranscoderInterfaceID, &other), KRErrNoInterface);
        EXPECT_EQ(other.Get(), nullptr);
    }
    EXPECT_EQ(concrete->GetRefCount(), 1u);
    // Dropping the last reference destroys the context and makes it write its trailer. From here
    // on concrete points to a dead object and must not be used.
    context = nullptr;
    EXPECT_EQ(manager.text, std::string(kSetup600) + kTrailer);
}

TEST(PostscriptContext, ColorSwatchesOfSize16)
{
    // The swatches are centred on the rectangle's middle, 150, and stand 10 away from its edges.
    // Eleven steps of 16 span 176, so the grey row and the left column start at 150 - 88 = 62. The
    // eight pairs on the right span 128 and start at 150 - 64 = 86. The row's y is 200 + 10, the
    // left column's x is 100 - 10 - 16 = 74, and the right columns stand at 210 and 226. The drawn
    // side is one less than the step, 15.
    EXPECT_EQ(Drawn([](auto& c) { c.DrawColorSwatches(TKRRect(100, 100, 200, 200), 10, 16); }),
              "1 dict begin /swatch\n"
              "{gsave newpath moveto 15 0 rlineto 0 15 rlineto -15 0 rlineto closepath fill "
              "stroke grestore} def\n"
              "0 10 div setgray 62 210 swatch\n"
              "1 10 div setgray 78 210 swatch\n"
              "2 10 div setgray 94 210 swatch\n"
              "3 10 div setgray 110 210 swatch\n"
              "4 10 div setgray 126 210 swatch\n"
              "5 10 div setgray 142 210 swatch\n"
              "6 10 div setgray 158 210 swatch\n"
              "7 10 div setgray 174 210 swatch\n"
              "8 10 div setgray 190 210 swatch\n"
              "9 10 div setgray 206 210 swatch\n"
              "10 10 div setgray 222 210 swatch\n"
              "systemdict /setcmykcolor known {"
              "0 10 div dup dup 0 setcmykcolor 74 62 swatch\n"
              "1 10 div dup dup 0 setcmykcolor 74 78 swatch\n"
              "2 10 div dup dup 0 setcmykcolor 74 94 swatch\n"
              "3 10 div dup dup 0 setcmykcolor 74 110 swatch\n"
              "4 10 div dup dup 0 setcmykcolor 74 126 swatch\n"
              "5 10 div dup dup 0 setcmykcolor 74 142 swatch\n"
              "6 10 div dup dup 0 setcmykcolor 74 158 swatch\n"
              "7 10 div dup dup 0 setcmykcolor 74 174 swatch\n"
              "8 10 div dup dup 0 setcmykcolor 74 190 swatch\n"
              "9 10 div dup dup 0 setcmykcolor 74 206 swatch\n"
              "10 10 div dup dup 0 setcmykcolor 74 222 swatch\n"
              "0 0 1 0 setcmykcolor 210 86 swatch\n"
              "0 0 0.5 0 setcmykcolor 226 86 swatch\n"
              "0 1 1 0 setcmykcolor 210 102 swatch\n"
              "0 0.5 0.5 0 setcmykcolor 226 102 swatch\n"
              "0 1 0 0 setcmykcolor 210 118 swatch\n"
              "0 0.5 0 0 setcmykcolor 226 118 swatch\n"
              "1 1 0 0 setcmykcolor 210 134 swatch\n"
              "0.5 0.5 0 0 setcmykcolor 226 134 swatch\n"
              "1 0 0 0 setcmykcolor 210 150 swatch\n"
              "0.5 0 0 0 setcmykcolor 226 150 swatch\n"
              "1 0 1 0 setcmykcolor 210 166 swatch\n"
              "0.5 0 0.5 0 setcmykcolor 226 166 swatch\n"
              "1 1 1 0 setcmykcolor 210 182 swatch\n"
              "0.5 0.5 0.5 0 setcmykcolor 226 182 swatch\n"
              "0 0 0 1 setcmykcolor 210 198 swatch\n"
              "0 0 0 0.5 setcmykcolor 226 198 swatch\n"
              "} if\n"
              "end %% swatch dictionary\n");
}

TEST(PostscriptContext, ColorSwatchesOfSize1HaveSideZeroAndTruncatedStarts)
{
    const std::string text =
        Drawn([](auto& c) { c.DrawColorSwatches(TKRRect(100, 100, 201, 201), 10, 1); });
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix. The side is the step less one, here 0, and the middle of 100 and 201 is cut to
    // 150.
    EXPECT_EQ(text.rfind("1 dict begin /swatch\n{gsave newpath moveto 0 0 rlineto 0 0 rlineto "
                         "0 0 rlineto closepath fill stroke grestore} def\n"
                         "0 10 div setgray 144 211 swatch\n1 10 div setgray 145 211 swatch\n",
                         0),
              0u)
        << text;
    // 150 - 5.5 truncates to 144; the column sits at 100 - 10 - 1.
    EXPECT_NE(text.find("{0 10 div dup dup 0 setcmykcolor 89 144 swatch\n"), std::string::npos);
    // The eight pairs on the right span 8, so they start at 150 - 4 = 146. Their columns are at
    // 201 + 10 = 211 and one step further at 212.
    EXPECT_NE(text.find("0 0 1 0 setcmykcolor 211 146 swatch\n0 0 0.5 0 setcmykcolor 212 146 "
                        "swatch\n"),
              std::string::npos);
}

TEST(PostscriptContext, ImageHeaders)
{
    // The 4 x 3 source gives the matrix, and the destination gives the translation (10, 20) and
    // the scale (100, 75). The data string holds three bytes for each pixel of width, 3 x 4 = 12,
    // which is 24 hex digits. With the last argument false the matrix runs the rows the other way,
    // through -3 and the offset 3.
    EXPECT_EQ(Drawn([](auto& c) {
                  c.BeginImageRGB(TKRRect(0, 0, 4, 3), TKRRect(10, 20, 110, 95), false);
              }),
              "gsave\n10 20 translate\n100 75 scale\nlevel2 { /DeviceRGB setcolorspace } if\n"
              "/picstr1 12 string def\n/readdata {currentfile exch readhexstring pop} def\n"
              "/image2 level2 {/image load def} {{begin Width Height BitsPerComponent "
              "ImageMatrix /DataSource load image end} def} ifelse\n"
              "/beginimage { image2 } def\n12 dict begin\n/ImageType 1 def\n/Width 4 def\n"
              "/Height 3 def\n/ImageMatrix [ 4 0 0 -3 0 3 ] def\n"
              "/BitsPerComponent 12 def\n/Decode [0 1 0 1 0 1] def\n"
              "/DataSource {picstr1 readdata} def\ncurrentdict end beginimage\n");
    // The source starts at (2, 2), yet only its width 4 and height 3 reach the header. Four
    // components make the string 4 x 4 = 16 bytes and the Decode array four pairs long, and with
    // the last argument true the matrix has a plain 3 and no offset.
    EXPECT_EQ(Drawn([](auto& c) {
                  c.BeginImageCMYK(TKRRect(2, 2, 6, 5), TKRRect(10, 20, 110, 95), true);
              }),
              "gsave\n10 20 translate 100 75 scale level2 { /DeviceCMYK setcolorspace } if\n"
              "/picstr1 16 string def\n/readdata {currentfile exch readhexstring pop} def\n"
              "/image2 level2 {/image load def} {{begin Width Height BitsPerComponent "
              "ImageMatrix /DataSource load image end} def} ifelse\n"
              "/beginimage { image2 } def\n12 dict begin\n/ImageType 1 def\n/Width 4 def\n"
              "/Height 3 def\n/ImageMatrix [ 4 0 0 3 0 0 ] def\n"
              " /BitsPerComponent 12 def\n/Decode [0 1 0 1 0 1 0 1] def\n"
              "/DataSource {picstr1 readdata} def\ncurrentdict end beginimage\n");
}

using krps::Planes;

TEST(PostscriptContext, ImageDataDigitsPaddingAndLineBreaks)
{
    for (const krps::ImageDataCase& test : krps::ImageDataCases()) {
        SCOPED_TRACE(test.name);
        Planes planes(test.planes, test.rowBytes);
        EXPECT_EQ(Drawn([&](auto& c) {
                      // The number of planes chooses the call, so one table can hold both RGB and
                      // CMYK cases.
                      if (planes.pointers.size() == 4)
                          c.WriteImageDataCMYK(planes.pointers.data(), test.rect);
                      else
                          c.WriteImageDataRGB(planes.pointers.data(), test.rect);
                  }),
                  test.expected);
    }
}

TEST(PostscriptContext, ImageDataBreaksLinesEverySevenOrSixPixels)
{
    // Full intensity is 16384 and comes out as FFF. A row of 8 pixels has 8 x 9 = 72 digits, while
    // the data string takes 6 x 8 = 48, so two strings need 96 and 24 zeros are added. The row
    // length of 16 is in bytes, two for each sample.
    Planes rgb(
        {std::vector<uint16_t>(8, 0), std::vector<uint16_t>(8, 0), std::vector<uint16_t>(8, 16384)},
        16);
    // 7 pixels fill a 63-digit line; the 8th and 24 filling digits follow.
    std::string expected;
    for (int i = 0; i < 7; ++i)
        expected += "000000FFF";
    expected += "\n000000FFF" + std::string(24, '0') + "\n";
    EXPECT_EQ(
        Drawn([&](auto& c) { c.WriteImageDataRGB(rgb.pointers.data(), TKRRect(0, 0, 8, 1)); }),
        expected);

    // A CMYK pixel takes 12 digits, so 6 of them fill a line of 72. Seven pixels give 84 digits
    // against strings of 8 x 7 = 56, and filling the second string up to 112 takes 28 zeros.
    Planes cmyk({std::vector<uint16_t>(7, 16384), std::vector<uint16_t>(7, 0),
                 std::vector<uint16_t>(7, 0), std::vector<uint16_t>(7, 0)},
                14);
    expected.clear();
    for (int i = 0; i < 6; ++i)
        expected += "FFF000000000";
    expected += "\nFFF000000000" + std::string(28, '0') + "\n";
    EXPECT_EQ(
        Drawn([&](auto& c) { c.WriteImageDataCMYK(cmyk.pointers.data(), TKRRect(0, 0, 7, 1)); }),
        expected);
}

TEST(PostscriptContext, ImageDataReadsNothingOutsideThePlanes)
{
    // Three samples (one row of two, then one) between guards at full intensity: a
    // guard's FFF in the text would be a read outside the plane. Pixels outside read 0.
    std::vector<uint16_t> memory(4, 16384);
    memory.insert(memory.end(), {4, 8, 12});
    memory.insert(memory.end(), 4, 16384);
    KRSamplePlane plane;
    // The plane starts behind the first four guards and its count of 3 ends it before the last
    // four, so a read too far on either side meets a guard. The samples 4, 8 and 12 are written as
    // 001, 002 and 003.
    plane.samples = memory.data() + 4;
    plane.sampleCount = 3;
    const KRSamplePlane* planes[3] = {&plane, &plane, &plane};
    struct Case {
        const char* name;
        int32_t rowBytes;
        TKRRect rect;
        std::string expected;
    };
    // The row length of 4 bytes makes rows of two samples. In "past the row", column 2 must read 0
    // although a third sample exists in memory, because that sample belongs to the next row. In
    // "past the last row", the six pixels give 54 digits, filled to 60 for strings of 12, which
    // leaves 33 zeros after the 27 digits of the first three pixels. A negative or zero row length
    // makes the whole plane read 0.
    const Case cases[] = {
        {"negative column", 4, TKRRect(-1, 0, 1, 1), "000000000001001001000000\n"},
        {"past the row", 4, TKRRect(1, 0, 3, 1), "002002002000000000000000\n"},
        {"past the last row", 4, TKRRect(0, 0, 2, 3),
         "001001001002002002003003003" + std::string(33, '0') + "\n"},
        {"far left", 4, TKRRect(-70000, 0, -69999, 1), std::string(12, '0') + "\n"},
        {"rows going back", -4, TKRRect(0, 0, 1, 2), std::string(24, '0') + "\n"},
        {"no row length", 0, TKRRect(0, 0, 1, 1), std::string(12, '0') + "\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        plane.rowBytes = test.rowBytes;
        EXPECT_EQ(Drawn([&](auto& c) { c.WriteImageDataRGB(planes, test.rect); }), test.expected);
    }
    // A plane without samples reads 0 throughout.
    KRSamplePlane none;
    none.rowBytes = 4;
    none.sampleCount = 3;
    const KRSamplePlane* empty[3] = {&none, &plane, &none};
    // The last case of the loop left the row length at 0, with which this plane would read 0 as
    // well. Restoring it lets the middle component show 001 between the two planes that have no
    // samples.
    plane.rowBytes = 4;
    EXPECT_EQ(Drawn([&](auto& c) { c.WriteImageDataRGB(empty, TKRRect(0, 0, 1, 1)); }),
              "000001000000\n");
}

TEST(PostscriptContext, ImageDataCountsBeyondSixteenBits)
{
    // 40000 columns and a row step of 40000 samples: 16-bit counters would wrap and
    // read outside the planes.
    constexpr int32_t kWidth = 40000;
    // Only two samples are set, one on each side of the step from the first row to the second. A
    // wrong column count or row step would move or lose at least one of them.
    std::vector<uint16_t> red(2 * kWidth, 0);
    red[kWidth - 1] = 16384; // last column of the first row
    red[kWidth] = 8192;      // first column of the second row
    Planes planes({red, std::vector<uint16_t>(2 * kWidth, 0), std::vector<uint16_t>(2 * kWidth, 0)},
                  2 * kWidth);
    const std::string text = Drawn(
        [&](auto& c) { c.WriteImageDataRGB(planes.pointers.data(), TKRRect(0, 0, kWidth, 2)); });
    std::string digits;
    for (char ch : text)
        if (ch != '\n')
            digits += ch;
    // Two rows of 9 digits a pixel, filled to whole strings of 6 x width digits.
    ASSERT_EQ(digits.size(), static_cast<size_t>(6 * kWidth * 3));
    // The 18 digits cover the last pixel of the first row, FFF000000, and the first pixel of the
    // second, 800000000. The check below adds that no digit before them differs from 0.
    EXPECT_EQ(digits.substr(9 * (kWidth - 1), 18), "FFF000000800000000");
    EXPECT_EQ(digits.find_first_not_of('0'), static_cast<size_t>(9 * (kWidth - 1)));
}

// ---- what a printer must be able to run

const TKRColorRGB16 kBlue(0, 0, 65535);
// The distance from -kHuge to kHuge is 4000000000, more than a signed 32-bit integer can hold, so
// these rectangles test that the size is not taken from the raw edges.
constexpr int32_t kHuge = 2000000000;

TEST(PostscriptContext, SizesBeyondTheEdgeBoundAreWrittenWithinIt)
{
    // Each edge is brought within -1000000 and 1000000 before sizes and centres are worked out.
    // The edges 999999 and 1000001 thus leave a width of 1, not 2, and a reversed rectangle keeps
    // its negative width. In "tall oval" the centre of 0 and 3 is cut to 1 while the full width 3
    // is used for the scale.
    const krps::TextCase cases[] = {
        {"huge fill",
         [](auto& c) { c.FillRectWithColor(TKRRect(-kHuge, -kHuge, kHuge, kHuge), kBlue); },
         "0 0 1 setrgbcolor\n-1000000 -1000000 2000000 2000000 rectfill\n"},
        {"widest frame", [](auto& c) { c.FrameRect(TKRRect(INT32_MIN, 0, INT32_MAX, 10)); },
         "-1000000 0 2000000 10 rectstroke\n"},
        {"reversed huge frame", [](auto& c) { c.FrameRect(TKRRect(kHuge, 0, -kHuge, 1)); },
         "1000000 0 -2000000 1 rectstroke\n"},
        {"at the bound", [](auto& c) { c.FrameRect(TKRRect(-1000000, 5, 1000000, 6)); },
         "-1000000 5 2000000 1 rectstroke\n"},
        {"one edge beyond", [](auto& c) { c.FrameRect(TKRRect(999999, 0, 1000001, 1)); },
         "999999 0 1 1 rectstroke\n"},
        {"huge oval", [](auto& c) { c.FrameOval(TKRRect(-kHuge, -kHuge, kHuge, kHuge)); },
         "gsave 0 0 translate 2000000 2000000 scale newpath 0 0 0.5 0 360 arc closepath 0.01 "
         "setlinewidth stroke grestore\n"},
        {"tall oval", [](auto& c) { c.FillOvalWithColor(TKRRect(0, -kHuge, 3, kHuge), kBlack); },
         "0 0 0 setrgbcolor gsave 1 0 translate 3 2000000 scale newpath 0 0 0.5 0 360 arc "
         "closepath fill grestore\n"},
        {"huge arc",
         [](auto& c) { c.FrameArc(TKRRect(INT32_MIN, INT32_MIN, kHuge, kHuge), 0.0f, 0.25f); },
         "gsave 0 0 translate 2000000 2000000 scale newpath 0 0 0.5 0 90 arc closepath stroke "
         "grestore\n"},
    };
    for (const krps::TextCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn(test.draw), test.expected);
    }
}

TEST(PostscriptContext, ArcSweepsOfATurnOrMoreDrawOneAndThoseWithoutAValueNone)
{
    const TKRRect rect(0, 0, 10, 20);
    const std::string arc = "gsave 5 10 translate 10 20 scale newpath 0 0 0.5 ";
    const std::string stroke = " arc closepath stroke grestore\n";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Start and sweep are in turns and are written in degrees, so 0.25 with a sweep of 1.5 starts
    // at 90 and stops one turn later, at 450. A full turn backwards is written as 0 to 360, but
    // half a turn backwards keeps its sign. A start of 65535.5 is written whole, as 23592780,
    // whereas -65536.25 is reduced to its fraction, -0.25, and becomes -90.
    const struct {
        const char* name;
        float start, sweep;
        std::string expected;
    } cases[] = {
        {"infinite", 0.0f, inf, arc + "0 360" + stroke},
        {"minus infinite", 0.0f, -inf, arc + "0 360" + stroke},
        {"beyond a turn", 0.25f, 1.5f, arc + "90 450" + stroke},
        {"a turn backwards", 0.0f, -1.0f, arc + "0 360" + stroke},
        {"backwards within a turn", 0.0f, -0.5f, arc + "0 -180" + stroke},
        {"no sweep", 0.0f, nan, ""},
        {"no start", nan, 0.5f, ""},
        {"infinite start", inf, 0.5f, ""},
        {"a start of many turns keeps its fraction", 10000000.0f, 1.0f, arc + "0 360" + stroke},
        {"below that it stays", 65535.5f, 0.25f, arc + "23592780 23592870" + stroke},
        {"far back", -65536.25f, 0.5f, arc + "-90 90" + stroke},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn([&](auto& c) { c.FrameArc(rect, test.start, test.sweep); }), test.expected);
    }
    // The fill's colour still becomes the printer's current colour.
    EXPECT_EQ(Drawn([&](auto& c) { c.FillArcWithColor(rect, 0.0f, nan, kBlack); }),
              "0 0 0 setrgbcolor ");
    EXPECT_EQ(Drawn([&](auto& c) { c.FillArcWithColor(rect, 0.5f, inf, kBlack); }),
              "0 0 0 setrgbcolor " + arc + "180 540 arc closepath fill grestore\n");
}

TEST(PostscriptContext, TextStyleOfSizeZeroLeavesTheFont)
{
    // Sizes are in tenths, so 12 and 1 give scales of 1.2 and 0.1. The style of size 0 in between
    // must write nothing: scalefont works on the current font, so a scale of 0 would also wipe out
    // every later scaling.
    EXPECT_EQ(Drawn([](auto& c) {
                  c.SetTextStyle(TKRTextStyle(Text("Times"), 12, 0));
                  c.SetTextStyle(TKRTextStyle(Text("Times"), 0, 1));
                  c.SetTextStyle(TKRTextStyle(Text("Times"), 1, 0));
              }),
              "currentfont 1.2 scalefont setfont\ncurrentfont 0.1 scalefont setfont\n");
}

TEST(PostscriptContext, EmptyImageSourceWritesNoImage)
{
    Planes rgb({{16384}, {0}, {0}}, 2);
    Planes cmyk({{16384}, {0}, {0}, {0}}, 2);
    const TKRRect one(0, 0, 1, 1);
    const TKRRect page(10, 20, 110, 120);
    // In "wrapped width" the right edge lies beyond the left, but the distance of 4000000000
    // becomes -294967296 in 32 bits. It has to be refused like the plainly empty and negative
    // sizes.
    const struct {
        const char* name;
        TKRRect source;
        bool cmyk;
    } cases[] = {
        {"0 x 0", TKRRect(0, 0, 0, 0), false},
        {"cmyk 0 x 0", TKRRect(3, 3, 3, 3), true},
        {"no width", TKRRect(0, 0, 0, 5), false},
        {"no height", TKRRect(0, 0, 5, 0), true},
        {"negative width", TKRRect(5, 0, 0, 5), false},
        {"wrapped width", TKRRect(-kHuge, 0, kHuge, 1), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The data calls are valid by themselves, so it is the refused header that must silence
        // them. EndImage has to stay silent too, since its grestore would have no gsave to match.
        EXPECT_EQ(Drawn([&](auto& c) {
                      if (test.cmyk) {
                          c.BeginImageCMYK(test.source, page, false);
                          c.WriteImageDataCMYK(cmyk.pointers.data(), one);
                      } else {
                          c.BeginImageRGB(test.source, page, false);
                          c.WriteImageDataRGB(rgb.pointers.data(), one);
                      }
                      c.EndImage();
                  }),
                  "");
    }
    // The next image is written in full.
    const std::string text = Drawn([&](auto& c) {
        // A refused image followed by its EndImage must leave nothing behind that would silence
        // the image after it.
        c.BeginImageRGB(TKRRect(0, 0, 0, 0), page, false);
        c.EndImage();
        c.BeginImageRGB(one, page, false);
        c.WriteImageDataRGB(rgb.pointers.data(), one);
        c.EndImage();
    });
    EXPECT_EQ(text.rfind("gsave\n10 20 translate\n100 100 scale\n", 0), 0u) << text;
    // One pixel has 9 digits, padded to 10 for whole bytes and then filled to 12, two strings of
    // 6. The first line break ends the data and the second one opens the text of EndImage.
    const std::string tail = "currentdict end beginimage\nFFF000000000\n\ngrestore\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The digits of an image's data, line breaks left out.
std::string Digits(const std::string& text)
{
    // Each data call ends its own line, so the breaks depend on how the rows were split. Leaving
    // them out allows split and unsplit images to be compared.
    std::string digits;
    for (char ch : text)
        if (ch != '\n')
            digits += ch;
    return digits;
}

// Header, data in bands of the given row counts (one call when empty), EndImage.
std::string BandedImage(const Planes& planes, int32_t width, int32_t height,
                        const std::vector<int32_t>& bands)
{
    const bool cmyk = planes.records.size() == 4;
    return Drawn([&](auto& c) {
        const TKRRect source(0, 0, width, height);
        const TKRRect destination(100, 100, 100 + 10 * width, 100 + 10 * height);
        if (cmyk)
            c.BeginImageCMYK(source, destination, false);
        else
            c.BeginImageRGB(source, destination, false);
        int32_t top = 0;
        // The conditional yields a temporary vector, which the range-based loop keeps alive until
        // its end. An empty list of bands becomes a single band of the full height.
        for (int32_t rows : bands.empty() ? std::vector<int32_t>{height} : bands) {
            // The band owns the records that the pointers below refer to, so it has to live until
            // the write has returned.
            const std::vector<KRSamplePlane> band = planes.From(top);
            // An RGB band has only three records, so the fourth pointer is null instead of
            // reaching past the vector's end.
            const KRSamplePlane* pointers[4] = {&band[0], &band[1], &band[2],
                                                cmyk ? &band[3] : nullptr};
            if (cmyk)
                c.WriteImageDataCMYK(pointers, TKRRect(0, top, width, top + rows));
            else
                c.WriteImageDataRGB(pointers, TKRRect(0, top, width, top + rows));
            // A band of 0 rows leaves top where it was, so the next band carries on from the same
            // row.
            top += rows;
        }
        c.EndImage();
    });
}

TEST(PostscriptContext, ImageDataInBandsPadsOnceAfterTheLastRow)
{
    // Three pixels a row (27 digits and a pad), two rows, then 16 digits to fill the last
    // 18-digit string: a band that filled its own strings would put 8 zeros after the
    // first row, which the printer takes for pixels.
    Planes planes({{16384, 0, 8192, 4, 8, 12}, {0, 16384, 0, 0, 0, 0}, {0, 0, 16384, 0, 0, 0}}, 6);
    // The 27 digits of a row are 13 and a half bytes, and image rows start on a byte, hence the
    // one pad digit. Two rows make 56 digits, and four strings of 18 make 72, which leaves the 16
    // zeros.
    const std::string row0 = "FFF000000"
                             "000FFF000"
                             "800000FFF"
                             "0";
    const std::string row1 = "001000000"
                             "002000000"
                             "003000000"
                             "0";
    const std::string whole = BandedImage(planes, 3, 2, {});
    const std::string banded = BandedImage(planes, 3, 2, {1, 1});
    const std::string end = "\n\ngrestore\n";
    EXPECT_NE(whole.find("beginimage\n" + row0 + row1 + std::string(16, '0') + end),
              std::string::npos)
        << whole;
    // The banded text differs from the whole only by the line break that ends the first band. The
    // filling zeros wait until the last row promised by the header has been written.
    EXPECT_NE(banded.find("beginimage\n" + row0 + "\n" + row1 + std::string(16, '0') + end),
              std::string::npos)
        << banded;
}

TEST(PostscriptContext, AnySplitOfTheRowsGivesTheDigitsOfOneCall)
{
    // Seven rows of five pixels, every sample its own.
    std::vector<std::vector<uint16_t>> rgb(3), cmyk(4);
    // The largest samples are 34 x 97 + 2 x 4096 = 11490 and 34 x 89 + 3 x 3000 = 12026, both
    // below the full intensity of 16384, so none is cut to FFF and a row out of place shows up in
    // the digits.
    for (uint16_t i = 0; i < 35; ++i) {
        for (size_t p = 0; p < 3; ++p)
            rgb[p].push_back(static_cast<uint16_t>(i * 97 + p * 4096));
        for (size_t p = 0; p < 4; ++p)
            cmyk[p].push_back(static_cast<uint16_t>(i * 89 + p * 3000));
    }
    Planes rgbPlanes(rgb, 10);
    Planes cmykPlanes(cmyk, 10);
    // Each split adds up to the seven rows of the header, since the filling depends on reaching
    // the last one. The split with a 0 checks that an empty band changes no digits.
    const std::vector<std::vector<int32_t>> splits = {
        {1, 1, 1, 1, 1, 1, 1}, {2, 5}, {3, 3, 1}, {6, 1}, {1, 0, 6}, {4, 3}};
    // Rows of five RGB pixels have 45 digits and need a pad digit, while the 60 digits of five
    // CMYK pixels need none, so the splits are tried both with and without row padding.
    for (const Planes* planes : {&rgbPlanes, &cmykPlanes}) {
        const std::string whole = Digits(BandedImage(*planes, 5, 7, {}));
        for (const std::vector<int32_t>& split : splits) {
            SCOPED_TRACE(testing::PrintToString(split) + (planes == &cmykPlanes ? " cmyk" : ""));
            EXPECT_EQ(Digits(BandedImage(*planes, 5, 7, split)), whole);
        }
    }
}

TEST(PostscriptContext, ImageDataTheHeaderDoesNotTakeIsDropped)
{
    Planes rgb({{16384, 0, 0}, {0, 16384, 0}, {0, 0, 16384}}, 2);
    Planes cmyk({{16384}, {0}, {0}, {0}}, 2);
    const std::string text = Drawn([&](auto& c) {
        // The header promises RGB data of two rows with one pixel each. The calls that follow
        // offer the wrong kind, then three rows, then one more row after the image is full.
        c.BeginImageRGB(TKRRect(0, 0, 1, 2), TKRRect(0, 0, 100, 100), false);
        c.WriteImageDataCMYK(cmyk.pointers.data(), TKRRect(0, 0, 1, 1)); // not RGB
        c.WriteImageDataRGB(rgb.pointers.data(), TKRRect(0, 0, 1, 3));   // one row too many
        c.WriteImageDataRGB(rgb.pointers.data(), TKRRect(0, 0, 1, 1));   // after the last row
        c.EndImage();
    });
    // The dropped CMYK call and the late RGB call still leave a line break each, one before and
    // one after the data. The two accepted rows give 20 digits with their pads and are filled to
    // 24, and the third row's blue FFF does not appear.
    const std::string data = "beginimage\n\nFFF0000000000FFF00000000\n\n\ngrestore\n";
    ASSERT_GE(text.size(), data.size());
    EXPECT_EQ(text.substr(text.size() - data.size()), data);
}

TEST(PostscriptContext, TextBeyondAsciiIsWrittenInLatin1)
{
    // Some literals are split because a hex escape takes in as many hex digits as follow it:
    // without the break, the b and e of "ber" would join \xBC. Characters from 0xA0 to 0xFF are
    // written as octal escapes, such as 0xE9 as \351. A whole character beyond them, or a sequence
    // cut short, gives one question mark, while bytes that cannot start a character give one each.
    const struct {
        const char* name;
        const char* text;
        const char* written;
    } cases[] = {
        {"accents",
         "caf\xC3\xA9 \xC3\xBC"
         "ber Stra\xC3\x9F"
         "e",
         "caf\\351 \\374ber Stra\\337e"},
        {"escapes among them", "( ) \\ \xC3\xA9(", "\\( \\) \\\\ \\351\\("},
        {"first and last of Latin-1", "\xC2\xA0\xC3\xBF", "\\240\\377"},
        {"ASCII control characters stay", "a\tb\x7F", "a\tb\x7F"},
        {"beyond Latin-1", "\xE2\x82\xAC\xC4\x80", "??"},
        {"the controls of Latin-1", "\xC2\x80\xC2\x9F", "??"},
        {"beyond 16 bits", "x\xF0\x9F\x98\x80y", "x?y"},
        {"a byte inside a character",
         "\x80"
         "a\xBF",
         "?a?"},
        {"cut at the end", "a\xC3", "a?"},
        {"cut by ASCII", "\xE2\x82(", "?\\("},
        {"no lead byte", "\xC0\xA9\xFF", "???"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn([&](auto& c) { c.DrawTextAt(0, 0, Text(test.text), 0); }),
                  std::string("gsave 0 0 moveto 1 -1 scale\n(") + test.written +
                      ") show grestore\n");
    }
    // Centred and right-aligned text is measured by the printer in the same bytes.
    EXPECT_EQ(
        Drawn([](auto& c) { c.DrawTextInRect(TKRRect(0, 0, 100, 50), Text("\xC3\x9F"), 2, 0); }),
        "gsave (\\337) dup stringwidth pop 50 exch 2 div sub 50 moveto 1 -1 scale show "
        "grestore\n");
}

} // namespace
