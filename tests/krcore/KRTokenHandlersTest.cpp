#include <gtest/gtest.h>

#include <string>

#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace {

constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

TKRWindowInfo SampleWindow()
{
    TKRWindowInfo info;
    info.kind = 4;
    info.closeBox = 1;
    info.floating = 1;
    info.clickS = 1;
    info.resizeLimits = TKRRect(100, 50, 2000, 1500);
    info.title = "Tools \"A\\B\"";
    info.bounds = TKRRect(10, 20, 110, 220);
    info.sizeState = 2;
    info.docked = 1;
    info.growState = 3;
    info.initiallyVisible = 1;
    return info;
}

const char kSampleWindowText[] = "Wind {\r\n"
                                 "WndT 4\r\n"
                                 "Clos 1\r\n"
                                 "Resz 0\r\n"
                                 "RLim 50,100,1500,2000\r\n"
                                 "Flt 1\r\n"
                                 "Togl 0\r\n"
                                 "Zoom 0\r\n"
                                 "Dock 0\r\n"
                                 "ClkS 1\r\n"
                                 "Titl \"Tools \\\"A\\\\B\\\"\"\r\n"
                                 "Bnds 20,10,220,110\r\n"
                                 "SzSt 2\r\n"
                                 "Dokd 1\r\n"
                                 "GrwS 3\r\n"
                                 "IniV 1\r\n"
                                 "}\r\n";

TEST(KRTokenHandlers, WindowInfoGolden)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteWindowInfoToken(out, Key("Wind"), SampleWindow());
    EXPECT_EQ(kSampleWindowText, WrittenText(out));
}

TEST(KRTokenHandlers, WindowInfoReadsBack)
{
    TextInput in(kSampleWindowText);
    EXPECT_EQ(Key("Wind"), KRReadTokenKey(*in));
    TKRWindowInfo info;
    KRReadWindowInfoToken(*in, info);
    const TKRWindowInfo expected = SampleWindow();
    EXPECT_EQ(expected.kind, info.kind);
    EXPECT_EQ(1, info.closeBox);
    EXPECT_EQ(0, info.resizable);
    EXPECT_EQ(1, info.floating);
    EXPECT_EQ(0, info.toggle);
    EXPECT_EQ(0, info.zoomBox);
    EXPECT_EQ(0, info.dockable);
    EXPECT_EQ(1, info.clickS);
    EXPECT_EQ(expected.resizeLimits, info.resizeLimits);
    EXPECT_STREQ(expected.title.GetCString(), info.title.GetCString());
    EXPECT_STREQ(expected.title.GetCString(), info.name.GetCString());
    EXPECT_EQ(expected.bounds, info.bounds);
    EXPECT_EQ(2u, info.sizeState);
    EXPECT_EQ(1, info.docked);
    EXPECT_EQ(3u, info.growState);
    EXPECT_EQ(1, info.initiallyVisible);
    EXPECT_EQ(TKRRect(-32768, -32768, 32767, 32767), info.limits);
}

TEST(KRTokenHandlers, PartialWindowBlockChangesOnlyItsKeys)
{
    TextInput in(" {\r\nZoom 7\r\nMisc { A 1 }\r\nTitl \"Doc\"\r\n}\r\n");
    TKRWindowInfo info = SampleWindow();
    info.name = "old name";
    KRReadWindowInfoToken(*in, info);
    EXPECT_EQ(1, info.zoomBox);
    EXPECT_STREQ("Doc", info.title.GetCString());
    EXPECT_STREQ("Doc", info.name.GetCString());
    const TKRWindowInfo before = SampleWindow();
    EXPECT_EQ(before.kind, info.kind);
    EXPECT_EQ(before.bounds, info.bounds);
    EXPECT_EQ(before.resizeLimits, info.resizeLimits);
    EXPECT_EQ(before.growState, info.growState);
    EXPECT_EQ(1, info.closeBox);
}

TEST(KRTokenHandlers, ColourGoldenAndRoundTrip)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteRGBColorToken(out, Key("Colr"), TKRColorRGB16{0, 32768, 65535});
    EXPECT_EQ("Colr {\r\nRedT 0\r\nGrnT 32768\r\nBluT 65535\r\n}\r\n", WrittenText(out));
    TextInput in(WrittenText(out));
    KRReadTokenKey(*in);
    TKRColorRGB16 colour{1, 2, 3};
    KRReadRGBColorToken(*in, colour);
    EXPECT_EQ(0, colour.red);
    EXPECT_EQ(32768, colour.green);
    EXPECT_EQ(65535, colour.blue);
}

TEST(KRTokenHandlers, ColourBlockWithMissingAndUnknownKeys)
{
    TextInput in(" {\r\nBluT 9\r\nAlph 4\r\n}");
    TKRColorRGB16 colour{1, 2, 3};
    KRReadRGBColorToken(*in, colour);
    EXPECT_EQ(1, colour.red);
    EXPECT_EQ(2, colour.green);
    EXPECT_EQ(9, colour.blue);
}

TEST(KRTokenHandlers, HandlerOverAConstantRecordOnlyWrites)
{
    const TKRColorRGB16 colour{5, 6, 7};
    TKRRGBColorTokenHandler handler(&colour);
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(handler, out, Key("Colr"));
    EXPECT_EQ("Colr {\r\nRedT 5\r\nGrnT 6\r\nBluT 7\r\n}\r\n", WrittenText(out));
    TextInput in(" { RedT 1 }");
    EXPECT_EQ(KRErrBadParameter, Raised([&] { handler.ReadBlock(*in); }).code);
    EXPECT_EQ(5, colour.red);
}

TEST(KRTokenHandlers, MalformedHandlerBlocks)
{
    struct {
        const char* text;
        KRErr code;
    } cases[] = {
        {" RedT 1", KRErrBadFormat},         {" { RedT 1", KRErrEndOfFile},
        {" { Bnds 1,2,3 }", KRErrBadFormat}, {" { Titl \"open", KRErrEndOfFile},
        {" { { } }", KRErrBadFormat},
    };
    for (const auto& c : cases) {
        TextInput window(c.text);
        TKRWindowInfo info;
        EXPECT_EQ(c.code, Raised([&] { KRReadWindowInfoToken(*window, info); }).code) << c.text;
    }
}

} // namespace
