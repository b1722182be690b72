// The PostScript context's text, byte for byte, written out by hand from the output
// rules: the setup and trailer, each replaced operation, the operations of its own,
// and the base state it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRGlobals.h"
#include "KRPostscriptGraphicContext.h"
#include "KRTextStyle.h"
#include "support/KRMemoryPrintManager.h"

namespace {

const char kSetup600[] =
    "%Begin Quelmar specific setup\n"
    "initclip 0 setgray 0.1 setlinewidth 0 setlinecap 1 setlinejoin\n"
    "40 dict begin /level2 systemdict /languagelevel known {languagelevel 2 ge} {false} ifelse "
    "def\n"
    "/level3 systemdict /languagelevel known {languagelevel 3 ge} {false} ifelse def\n"
    "/registrationmark { gsave translate newpath 82.799995 0 moveto -82.799995 0 lineto\n"
    "0 -82.799995 moveto 0 82.799995 lineto 0 0 moveto 0 0 70.379997 0 360 arc closepath "
    "stroke grestore } def\n"
    "/Helvetica findfont 12 scalefont setfont\n"
    "%End Setup\n";
const char kTrailer[] = "end grestore\n";

using Drawing = std::function<void(TKRPostscriptGraphicContext&)>;

// What the drawing wrote between the setup and the trailer.
std::string Drawn(const Drawing& draw)
{
    KRMemoryPrintManager manager;
    TKRPostscriptGraphicContext* context =
        new TKRPostscriptGraphicContext(&manager, 0, 6600, 600, 0);
    draw(*context);
    context->Release();
    const std::string setup = kSetup600;
    const std::string trailer = kTrailer;
    EXPECT_EQ(manager.text.compare(0, setup.size(), setup), 0) << manager.text;
    EXPECT_GE(manager.text.size(), setup.size() + trailer.size());
    if (manager.text.size() < setup.size() + trailer.size())
        return "";
    EXPECT_EQ(manager.text.substr(manager.text.size() - trailer.size()), trailer);
    return manager.text.substr(setup.size(), manager.text.size() - setup.size() - trailer.size());
}

TKRDynamicString Text(const char* bytes) { return TKRDynamicString(bytes); }

TEST(PostscriptContext, SetupAndTrailerAloneThroughTheFactory)
{
    KRMemoryPrintManager manager;
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewPostscriptGraphicContext(&context, &manager, 12, 6600, 600, 0);
        ASSERT_NE(context.Get(), nullptr);
        EXPECT_EQ(manager.streamsMade, 1);
        EXPECT_EQ(manager.text, ""); // still buffered in the stream
    }
    EXPECT_EQ(manager.text, std::string(kSetup600) + kTrailer);
}

TEST(PostscriptContext, RegistrationMarkIsSizedFromTheResolution)
{
    KRMemoryPrintManager manager;
    (new TKRPostscriptGraphicContext(&manager, 0, 0, 300, 0))->Release();
    // 300 x 0.138 = 41.4 (41.399998 in single precision), x 0.85 = 35.189999.
    EXPECT_NE(manager.text.find("newpath 41.399998 0 moveto -41.399998 0 lineto\n"
                                "0 -41.399998 moveto 0 41.399998 lineto 0 0 moveto 0 0 "
                                "35.189999 0 360 arc"),
              std::string::npos)
        << manager.text;
}

struct TextCase {
    const char* name;
    Drawing draw;
    const char* expected;
};

const TKRColorRGB16 kBlack(0, 0, 0);
const TKRColorRGB16 kWhite(65535, 65535, 65535);

TEST(PostscriptContext, ReplacedOperationsWriteTheirText)
{
    const TextCase cases[] = {
        {"SetPenColor", [](auto& c) { c.SetPenColor(TKRColorRGB16(65535, 0, 32768)); },
         "1 0 0.500008 setrgbcolor "},
        {"SetPenColor small channels", [](auto& c) { c.SetPenColor(TKRColorRGB16(1, 0xDDDD, 0)); },
         "0.000015 0.866667 0 setrgbcolor "},
        {"FillRectWithColor",
         [](auto& c) { c.FillRectWithColor(TKRRect(10, 20, 110, 70), kBlack); },
         "0 0 0 setrgbcolor\n10 20 100 50 rectfill\n"},
        {"DrawLine", [](auto& c) { c.DrawLine(1, 2, 3, 4); },
         "gsave newpath 1 2 moveto\n3 4 lineto\nclosepath stroke grestore\n"},
        {"SetOrigin twice",
         [](auto& c) {
             c.SetOrigin(TKRPoint(10, 20));
             c.SetOrigin(TKRPoint(10, 20));
         },
         "10 20 translate\n10 20 translate\n"},
        {"path pieces",
         [](auto& c) {
             c.MoveTo(-1, 2);
             c.LineTo(3, -4);
             c.MoveBy(5, 6);
             c.LineBy(-7, -8);
         },
         "-1 2 moveto\n3 -4 lineto\n5 6 rmoveto\n-7 -8 rlineto\n"},
        {"FrameRect", [](auto& c) { c.FrameRect(TKRRect(1, 2, 11, 22)); },
         "1 2 10 20 rectstroke\n"},
        {"FrameRect negative width", [](auto& c) { c.FrameRect(TKRRect(10, 0, 5, 5)); },
         "10 0 -5 5 rectstroke\n"},
        {"FrameOval rounds its centre down", [](auto& c) { c.FrameOval(TKRRect(-3, -3, 0, 0)); },
         "gsave -2 -2 translate 3 3 scale newpath 0 0 0.5 0 360 arc closepath 0.01 setlinewidth "
         "stroke grestore\n"},
        {"FillOvalWithColor", [](auto& c) { c.FillOvalWithColor(TKRRect(0, 0, 10, 20), kWhite); },
         "1 1 1 setrgbcolor gsave 5 10 translate 10 20 scale newpath 0 0 0.5 0 360 arc closepath "
         "fill grestore\n"},
        {"FrameArc quarter to three quarters",
         [](auto& c) { c.FrameArc(TKRRect(0, 0, 10, 20), 0.25f, 0.5f); },
         "gsave 5 10 translate 10 20 scale newpath 0 0 0.5 90 270 arc closepath stroke grestore\n"},
        {"FillArcWithColor full turn",
         [](auto& c) { c.FillArcWithColor(TKRRect(0, 0, 10, 20), 0.0f, 1.0f, kBlack); },
         "0 0 0 setrgbcolor gsave 5 10 translate 10 20 scale newpath 0 0 0.5 0 360 arc closepath "
         "fill grestore\n"},
        {"SetTextStyle twice",
         [](auto& c) {
             TKRTextStyle style(Text("Times"), 12, 0);
             c.SetTextStyle(style);
             c.SetTextStyle(style);
         },
         "currentfont 1.2 scalefont setfont\ncurrentfont 1.2 scalefont setfont\n"},
        {"DrawTextAt", [](auto& c) { c.DrawTextAt(1.5f, -2.0f, Text("Hi"), 0); },
         "gsave 1.5 -2 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"SetGray", [](auto& c) { c.SetGray(0.25f); }, "0.25 setgray "},
        {"DrawRegistrationMark", [](auto& c) { c.DrawRegistrationMark(100, 200); },
         "100 200 registrationmark\n"},
        {"EndImage", [](auto& c) { c.EndImage(); }, "\ngrestore\n"},
        {"ReservedAfterTextBounds", [](auto& c) { c.ReservedAfterTextBounds(7); }, ""},
    };
    for (const TextCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn(test.draw), test.expected);
    }
}

TEST(PostscriptContext, TextInRectByAlignment)
{
    const TKRRect rect(5, 10, 80, 30);
    const TextCase cases[] = {
        {"0", [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"1", [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 1, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"8", [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 8, 0x20); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"2 centres on the truncated middle",
         [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 2, 0); },
         "gsave (Hi) dup stringwidth pop 42 exch 2 div sub 30 moveto 1 -1 scale show grestore\n"},
        {"4 ends at the right edge", [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 4, 0); },
         "gsave (Hi) dup stringwidth pop 80 exch sub 30 moveto 1 -1 scale show grestore\n"},
        {"6 is neither", [&](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 6, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"negative middle truncates toward zero",
         [&](auto& c) { c.DrawTextInRect(TKRRect(-3, -3, 0, 0), Text("x"), 2, 0); },
         "gsave (x) dup stringwidth pop -1 exch 2 div sub 0 moveto 1 -1 scale show grestore\n"},
        {"escapes", [&](auto& c) { c.DrawTextInRect(rect, Text("a(b)c\\d"), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(a\\(b\\)c\\\\d) show grestore\n"},
        {"escapes at both ends", [&](auto& c) { c.DrawTextInRect(rect, Text(")x("), 4, 0); },
         "gsave (\\)x\\() dup stringwidth pop 80 exch sub 30 moveto 1 -1 scale show grestore\n"},
        {"empty text", [&](auto& c) { c.DrawTextInRect(rect, Text(""), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n() show grestore\n"},
    };
    for (const TextCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Drawn(test.draw), test.expected);
    }
}

TEST(PostscriptContext, OperationsItDoesNotReplaceWriteNothingAndStateStaysFresh)
{
    TKRGraphicContext* fresh = new TKRGraphicContext;
    TKRColorRGB16 freshPen;
    fresh->GetPenColor(freshPen);
    TKRTextStyle freshStyle;
    fresh->GetTextStyle(freshStyle);
    fresh->Release();

    TKRColorRGB16 pen;
    TKRTextStyle style;
    TKRPoint origin(5, 5);
    uint32_t width = 99;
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
    auto* concrete = static_cast<TKRPostscriptGraphicContext*>(context.Get());
    ASSERT_EQ(concrete->GetRefCount(), 1u);
    {
        TKRCountedPtr<TKRPostscriptGraphicContext> own;
        EXPECT_EQ(context->QueryInterface(g_KRPostscriptContextInterfaceID, &own), 0);
        EXPECT_EQ(own.Get(), concrete);
        EXPECT_EQ(concrete->GetRefCount(), 2u);
        TKRCountedPtr<IKRUnknown> other;
        EXPECT_EQ(context->QueryInterface(g_KRTranscoderInterfaceID, &other), KRErrNoInterface);
        EXPECT_EQ(other.Get(), nullptr);
    }
    EXPECT_EQ(concrete->GetRefCount(), 1u);
    context = nullptr;
    EXPECT_EQ(manager.text, std::string(kSetup600) + kTrailer);
}

TEST(PostscriptContext, ColorSwatchesOfSize16)
{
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
    EXPECT_EQ(text.rfind("1 dict begin /swatch\n{gsave newpath moveto 0 0 rlineto 0 0 rlineto "
                         "0 0 rlineto closepath fill stroke grestore} def\n"
                         "0 10 div setgray 144 211 swatch\n1 10 div setgray 145 211 swatch\n",
                         0),
              0u)
        << text;
    // 150 - 5.5 truncates to 144; the column sits at 100 - 10 - 1.
    EXPECT_NE(text.find("{0 10 div dup dup 0 setcmykcolor 89 144 swatch\n"), std::string::npos);
    EXPECT_NE(text.find("0 0 1 0 setcmykcolor 211 146 swatch\n0 0 0.5 0 setcmykcolor 212 146 "
                        "swatch\n"),
              std::string::npos);
}

TEST(PostscriptContext, ImageHeaders)
{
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

// Planes over caller-owned sample rows.
struct Planes {
    std::vector<std::vector<uint16_t>> samples;
    std::vector<KRSamplePlane> records;
    std::vector<const KRSamplePlane*> pointers;

    Planes(std::vector<std::vector<uint16_t>> rows, int32_t rowBytes) : samples(std::move(rows))
    {
        records.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            records[i].samples = samples[i].data();
            records[i].rowBytes = rowBytes;
            records[i].sampleCount = static_cast<uint32_t>(samples[i].size());
        }
        for (const KRSamplePlane& record : records)
            pointers.push_back(&record);
    }
};

TEST(PostscriptContext, ImageDataDigitsPaddingAndLineBreaks)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint16_t>> planes;
        int32_t rowBytes;
        TKRRect rect;
        const char* expected;
    };
    const Case cases[] = {
        // 9 digits, one to end the row on a byte, two to fill the 6-digit string.
        {"one pixel", {{0}, {16384}, {8192}}, 2, TKRRect(0, 0, 1, 1), "000FFF800000\n"},
        {"full scale", {{65535}, {65535}, {16383}}, 2, TKRRect(0, 0, 1, 1), "FFFFFFFFF000\n"},
        // Above 16384 the value stays at FFF instead of growing a fourth digit.
        {"over full intensity",
         {{20000, 4}, {0, 4}, {0, 4}},
         4,
         TKRRect(0, 0, 2, 1),
         "FFF000000001001001000000\n"},
        // Rows start rowBytes/2 samples apart, from the first row whatever the top.
        {"two rows",
         {{4, 9, 9, 8}, {0, 9, 9, 0}, {0, 9, 9, 0}},
         6,
         TKRRect(0, 5, 1, 7),
         "0010000000"
         "0020000000"
         "0000\n"},
        {"columns by index",
         {{1, 2, 8}, {1, 2, 8}, {1, 2, 8}},
         6,
         TKRRect(2, 0, 3, 1),
         "002002002000\n"},
        {"empty rectangle", {{1}, {1}, {1}}, 2, TKRRect(0, 0, 0, 4), "\n"},
        // CMYK pixels end on whole bytes; the 8-digit string is filled.
        {"cmyk pixel",
         {{16384}, {0}, {8192}, {16384}},
         2,
         TKRRect(0, 0, 1, 1),
         "FFF000800FFF0000\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Planes planes(test.planes, test.rowBytes);
        EXPECT_EQ(Drawn([&](auto& c) {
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
    plane.samples = memory.data() + 4;
    plane.sampleCount = 3;
    const KRSamplePlane* planes[3] = {&plane, &plane, &plane};
    struct Case {
        const char* name;
        int32_t rowBytes;
        TKRRect rect;
        std::string expected;
    };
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
    plane.rowBytes = 4;
    EXPECT_EQ(Drawn([&](auto& c) { c.WriteImageDataRGB(empty, TKRRect(0, 0, 1, 1)); }),
              "000001000000\n");
}

TEST(PostscriptContext, ImageDataCountsBeyondSixteenBits)
{
    // 40000 columns and a row step of 40000 samples: 16-bit counters would wrap and
    // read outside the planes.
    constexpr int32_t kWidth = 40000;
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
    EXPECT_EQ(digits.substr(9 * (kWidth - 1), 18), "FFF000000800000000");
    EXPECT_EQ(digits.find_first_not_of('0'), static_cast<size_t>(9 * (kWidth - 1)));
}

} // namespace
