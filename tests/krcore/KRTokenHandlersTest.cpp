/*
 * Checks the token text of windows, colours and text styles, by comparing written text with exact
 * literals and by feeding literal text to the readers. Writers fill a memory stream; readers take
 * a TextInput. Where the text begins with a key, the test takes that key with KRReadTokenKey
 * first, because the block readers start at the opening brace. Bad input is caught through Raised
 * and judged by its error code. The standard text styles sit in a shared table, so a test that
 * changes an entry puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace krtokenhandlerstest {

// Packs four characters into one code with the first in the highest byte, so "Wind" becomes
// 0x57696E64. The parameter type takes exactly four characters and the terminator, which is why
// shorter keys are spelled with a trailing space, as in "Flt ".
constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// The fields not set here (resizable, toggle, zoomBox, dockable) keep their defaults and show up
// as 0 in kSampleWindowText. Change a value here and that text has to change with it.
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

// The order of entries is part of what is compared. Rectangles are written with each pair swapped
// against the constructor's arguments: TKRRect(100, 50, 2000, 1500) gives "50,100,1500,2000". The
// key "Flt " loses its padding space, and the quotes and the backslash in the title each get a
// backslash in front.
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

// Reads into a fresh record, so a value that differs from the defaults must have come from the
// text. The title entry fills two fields, title and name.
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
    // The text has no entry for limits, so the record must still hold the full signed 16-bit range
    // it started with.
    EXPECT_EQ(TKRRect(-32768, -32768, 32767, 32767), info.limits);
}

// Starts from a filled record, so that a reader which reset it first would be noticed. Zoom 7 must
// be stored as 1, and the unknown entry Misc must be passed over with its nested block, or the
// Titl after it would not be reached.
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

// Uses the two ends and the middle of the 16-bit range. 32768 and 65535 would turn negative if a
// component went through a signed 16-bit value. The colour read into starts as 1, 2, 3, so none of
// its old values can pass for a result.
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

// A component without an entry keeps its old value (red 1, green 2), and the unknown Alph is
// passed over. The block also ends right at its brace, with no line end after it.
TEST(KRTokenHandlers, ColourBlockWithMissingAndUnknownKeys)
{
    TextInput in(" {\r\nBluT 9\r\nAlph 4\r\n}");
    TKRColorRGB16 colour{1, 2, 3};
    KRReadRGBColorToken(*in, colour);
    EXPECT_EQ(1, colour.red);
    EXPECT_EQ(2, colour.green);
    EXPECT_EQ(9, colour.blue);
}

// A handler built on a pointer to a constant record can write it, but reading through it must
// raise KRErrBadParameter and leave the record as it was.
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

TEST(KRTokenHandlers, EachWindowFlagKeySetsOnlyItsOwnFlag)
{
    // The order must match the vector built by the lambda below, since index i is used for both
    // the key and its flag.
    const char* keys[] = {"Clos", "Resz", "Flt ", "Togl", "Zoom", "Dock", "ClkS", "Dokd", "IniV"};
    auto flags = [](const TKRWindowInfo& info) {
        return std::vector<int>{info.closeBox, info.resizable, info.floating,
                                info.toggle,   info.zoomBox,   info.dockable,
                                info.clickS,   info.docked,    info.initiallyVisible};
    };
    for (size_t i = 0; i < 9; ++i) {
        TextInput in(std::string(" {\r\n") + keys[i] + " 5\r\n}\r\n");
        TKRWindowInfo info;
        KRReadWindowInfoToken(*in, info);
        // One flag is set in a list of zeros, so an entry that also touched a neighbouring flag
        // would fail the comparison. The text says 5 while 1 is expected: any flag value but zero
        // is stored as 1.
        std::vector<int> expected(9, 0);
        expected[i] = 1;
        EXPECT_EQ(expected, flags(info)) << keys[i];
        // A zero clears the flag again.
        TextInput clear(std::string(" {\r\n") + keys[i] + " 0\r\n}\r\n");
        KRReadWindowInfoToken(*clear, info);
        EXPECT_EQ(std::vector<int>(9, 0), flags(info)) << keys[i];
    }
    const TKRWindowInfo constant;
    TKRWindowInfoTokenHandler handler(&constant);
    TextInput in(" {\r\nZoom 1\r\n}\r\n");
    EXPECT_EQ(KRErrBadParameter, Raised([&] { handler.ReadBlock(*in); }).code);
    // Refused before its value is read.
    EXPECT_NE(std::string::npos, in.Rest().find('1'));
}

TEST(KRTokenHandlers, MalformedHandlerBlocks)
{
    // In order: no opening brace, the text ending inside a block, a rectangle with three numbers,
    // a string without its closing quote, and a brace where a key belongs. Running out of text
    // gives KRErrEndOfFile; text that is present but wrong gives KRErrBadFormat.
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

// ---- text styles

TKRTextStyle StandAlone(uint16_t face, uint16_t size, const char* name)
{
    TKRTextStyle style;
    // An index of -1 means that the style follows no standard entry, so its own face, size and
    // name are the ones written.
    style.standardStyle = -1;
    style.inherited = 1;
    style.face = face;
    style.size = size;
    style.fontName = name;
    return style;
}

// Gives a standard entry known values for one test and puts the old ones back.
class StandardStyleScope {
public:
    // fEntry refers to the table entry itself and fSaved is a copy of it. Members are initialised
    // in the order of their declaration, so fEntry must stay declared before fSaved, which is
    // copied through it.
    StandardStyleScope(int32_t index, const TKRTextStyle& values)
        : fEntry(*KRGetStandardTextStyle(index)), fSaved(fEntry)
    {
        fEntry = values;
        // The assignment above also brought in the standardStyle of the given values, which is -1
        // for a StandAlone style. The entry's own index therefore has to be set after it.
        fEntry.standardStyle = index;
        fEntry.inherited = 1;
    }
    ~StandardStyleScope() { fEntry = fSaved; }

private:
    TKRTextStyle& fEntry;
    TKRTextStyle fSaved;
};

// The Size entry is the whole output, so the default style wrote neither its key nor an empty
// block, and the stream can still be written to afterwards.
TEST(KRTokenHandlers, DefaultTextStyleWritesNothing)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, Key("TxtS"), TKRTextStyle());
    KRWriteLongToken(out, Key("Size"), 3);
    EXPECT_EQ("Size 3\r\n", WrittenText(out));
}

TEST(KRTokenHandlers, StandAloneTextStyleGoldenAndRoundTrip)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, Key("TxtS"), StandAlone(3, 12, "Mono \"X\""));
    const char golden[] =
        "TxtS {\r\nFace 3\r\nLogS 12\r\nFntN \"Mono \\\"X\\\"\"\r\nUISt -1\r\n}\r\n";
    EXPECT_EQ(golden, WrittenText(out));
    TextInput in(golden);
    KRReadTokenKey(*in);
    TKRTextStyle style;
    KRReadTextStyleToken(*in, style);
    EXPECT_EQ(-1, style.standardStyle);
    EXPECT_EQ(3, style.face);
    EXPECT_EQ(12, style.size);
    EXPECT_STREQ("Mono \"X\"", style.fontName.GetCString());
}

TEST(KRTokenHandlers, StyleFollowingAStandardStyle)
{
    StandardStyleScope scope(3, StandAlone(0, 14, "Vela"));
    TKRTextStyle style;
    style.standardStyle = 3; // follows entry 3 without a copy of its values
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, Key("TxtS"), style);
    const char golden[] = "TxtS {\r\nFace 0\r\nLogS 14\r\nFntN \"Vela\"\r\nUISt 3\r\n}\r\n";
    EXPECT_EQ(golden, WrittenText(out));
    // Reading ends with the standard style copied in and marked as inherited.
    TextInput in(golden);
    KRReadTokenKey(*in);
    // Face, size and name all differ from the expected result, so values left over from before the
    // read cannot pass.
    TKRTextStyle read = StandAlone(1, 9, "Other");
    KRReadTextStyleToken(*in, read);
    EXPECT_EQ(3, read.standardStyle);
    EXPECT_EQ(1, read.inherited);
    EXPECT_EQ(14, read.size);
    EXPECT_STREQ("Vela", read.fontName.GetCString());
}

TEST(KRTokenHandlers, StyleFollowingAnUnfilledEntryWritesTheFallback)
{
    // The table is filled at start-up: entry 7 as it was before that, for this test.
    TKRTextStyle& entry = *KRGetStandardTextStyle(7);
    // This must be a copy, not a reference, because the next line overwrites the entry.
    const TKRTextStyle filled = entry;
    entry = TKRTextStyle();
    // Restores the entry from a destructor, so that leaving the test early still does it. It holds
    // references, and being declared after filled it is destroyed first, while filled is still
    // alive.
    struct Restore {
        TKRTextStyle& entry;
        const TKRTextStyle& filled;
        ~Restore() { entry = filled; }
    } restore{entry, filled};
    TKRTextStyle style;
    style.standardStyle = 7;
    style.face = 2; // its own values do not count while it follows
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, Key("TxtS"), style);
    // Face 0 rather than the style's own 2 shows that the entry's side was written. An entry
    // without values gives face 0, size 11 and an empty name.
    EXPECT_EQ("TxtS {\r\nFace 0\r\nLogS 11\r\nFntN \"\"\r\nUISt 7\r\n}\r\n", WrittenText(out));
}

TEST(KRTokenHandlers, NonASCIIFontNameNeedsUTF8)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, Key("TxtS"), StandAlone(0, 10, "Caf\xC3\xA9"));
    TextInput utf8(WrittenText(out), KRTranscoderUTF8);
    KRReadTokenKey(*utf8);
    TKRTextStyle a;
    KRReadTextStyleToken(*utf8, a);
    EXPECT_STREQ("Caf\xC3\xA9", a.fontName.GetCString());
    // The same bytes are read again as Windows-1252, where C3 and A9 are two characters of their
    // own. The name therefore comes back different from the one written.
    TextInput ansi(WrittenText(out), KRTranscoderWindows1252);
    KRReadTokenKey(*ansi);
    TKRTextStyle b;
    KRReadTextStyleToken(*ansi, b);
    EXPECT_STRNE("Caf\xC3\xA9", b.fontName.GetCString());
}

// A font name with characters beyond ASCII is written in the stream's own encoding,
// so that a Mac Roman or code-page stream reads back the name it wrote, and a second
// write gives the first write's text.
TEST(KRTokenHandlers, NonASCIIFontNameReadsBackThroughTheStreamsEncoding)
{
    // Both characters of the name exist in all three encodings, but as different bytes: the dagger
    // is 0x86 in Windows-1252 and 0xA0 in Mac Roman. The reader is given the same kind as the
    // writer, since the text itself does not say which encoding it uses.
    for (const int32_t kind : {KRTranscoderMacRoman, KRTranscoderWindows1252, KRTranscoderUTF8}) {
        SCOPED_TRACE(int(kind));
        TKRstrstream out(kind);
        KRWriteTextStyleToken(out, Key("TxtS"), StandAlone(0, 10, "Caf\xC3\xA9 \xE2\x80\xA0"));
        const std::string first = WrittenText(out);
        TextInput in(first, kind);
        KRReadTokenKey(*in);
        TKRTextStyle read;
        KRReadTextStyleToken(*in, read);
        EXPECT_STREQ("Caf\xC3\xA9 \xE2\x80\xA0", read.fontName.GetCString());
        TKRstrstream again(kind);
        KRWriteTextStyleToken(again, Key("TxtS"), read);
        EXPECT_EQ(first, WrittenText(again));
    }
    // In Mac Roman the e acute is one byte (0x8E) and the dagger another (0xA0).
    TKRstrstream roman(KRTranscoderMacRoman);
    KRWriteTextStyleToken(roman, Key("TxtS"), StandAlone(0, 10, "Caf\xC3\xA9 \xE2\x80\xA0"));
    EXPECT_NE(std::string::npos, WrittenText(roman).find("FntN \"Caf\x8E \xA0\""));
}

TEST(KRTokenHandlers, StandardStyleIndexIsChecked)
{
    // 12 and -2 lie just outside the accepted range of -1 to 11, which the second loop checks at
    // its ends. The error comes at the UISt entry, after LogS 20 has been stored.
    const char* indexes[] = {"12", "-2", "300", "-32768", "32767"};
    for (const char* index : indexes) {
        TextInput in(std::string(" {\r\nLogS 20\r\nUISt ") + index + "\r\nFace 1\r\n}\r\n");
        TKRTextStyle style;
        RaisedError raised = Raised([&] { KRReadTextStyleToken(*in, style); });
        EXPECT_EQ(KRErrBadFormat, raised.code) << index;
        EXPECT_EQ(20, style.size) << index; // what was read before stays
        EXPECT_EQ(-1, style.standardStyle) << index;
    }
    for (int32_t index : {-1, 0, 11}) {
        TextInput in(" {\r\nUISt " + std::to_string(index) + "\r\n}");
        TKRTextStyle style;
        KRReadTextStyleToken(*in, style);
        EXPECT_EQ(index, style.standardStyle);
    }
}

TEST(KRTokenHandlers, FontNameRules)
{
    // UISt 5 comes first in the text, so index shows what the font name then does to it. "Arial"
    // cuts the link and gives -1, an empty name selects entry 2, and a single letter leaves 5 in
    // place. In the last three cases the name "before" must be gone as well.
    struct {
        const char* name;
        int32_t index;
        const char* stored;
    } cases[] = {{"Arial", -1, "Arial"}, {"", 2, ""}, {"a", 5, ""}, {"A", 5, ""}};
    for (const auto& c : cases) {
        TextInput in(std::string(" {\r\nUISt 5\r\nFntN \"") + c.name + "\"\r\n}");
        TKRTextStyle style;
        style.fontName = "before";
        KRReadTextStyleToken(*in, style);
        EXPECT_EQ(c.index, style.standardStyle) << c.name;
        EXPECT_STREQ(c.stored, style.fontName.GetCString()) << c.name;
    }
}

} // namespace krtokenhandlerstest
