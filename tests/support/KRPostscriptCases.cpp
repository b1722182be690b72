/*
 * Builds the shared PostScript cases: drawings paired with the text they must produce, raw sample
 * planes paired with the hex digits they must turn into, and the helpers that run or name them.
 * Output plays one drawing on a fresh context and collects the text from an in-memory print
 * manager. The case tables leave out kSetup600 and kTrailer, so a comparison with Output has to
 * put those around the expected text. Planes ties sample rows to the records and pointers that
 * describe them.
 */
#include "KRPostscriptCases.h"

#include <cctype>

#include "KRDynamicString.h"
#include "KRTextStyle.h"
#include "support/KRMemoryPrintManager.h"

namespace krps {

// Adjacent literals join into one string, so only the \n escapes end a PostScript line; a break in
// this source does not. The dictionary opened by "40 dict begin" stays open for the whole drawing,
// which keeps registrationmark defined when the DrawRegistrationMark case calls it by name.
const char kSetup600[] =
    "%Begin Quelmar specific setup\n"
    "initclip 0 setgray 0.1 setlinewidth 0 setlinecap 1 setlinejoin\n"
    "40 dict begin /level2 systemdict /languagelevel known {languagelevel 2 ge} {false} ifelse "
    "def\n"
    "/level3 systemdict /languagelevel known {languagelevel 3 ge} {false} ifelse def\n"
    "/registrationmark { gsave translate newpath 82.799995 0 moveto -82.799995 0 lineto\n"
    "0 -82.799995 moveto 0 82.799995 lineto 0 0 moveto 0 0 70.379997 0 360 arc closepath "
    "stroke grestore } def\n"
    // Helvetica re-encoded to Latin-1, whose table a level-1 printer gets here.
    "systemdict /ISOLatin1Encoding known not {/ISOLatin1Encoding 256 array def\n"
    "ISOLatin1Encoding 0 StandardEncoding 0 128 getinterval putinterval\n"
    "ISOLatin1Encoding 45 /minus put ISOLatin1Encoding 128 [\n"
    "/.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef\n"
    "/.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef\n"
    "/dotlessi /grave /acute /circumflex /tilde /macron /breve /dotaccent\n"
    "/dieresis /.notdef /ring /cedilla /.notdef /hungarumlaut /ogonek /caron\n"
    "/space /exclamdown /cent /sterling /currency /yen /brokenbar /section\n"
    "/dieresis /copyright /ordfeminine /guillemotleft /logicalnot /hyphen /registered /macron\n"
    "/degree /plusminus /twosuperior /threesuperior /acute /mu /paragraph /periodcentered\n"
    "/cedilla /onesuperior /ordmasculine /guillemotright /onequarter /onehalf /threequarters "
    "/questiondown\n"
    "/Agrave /Aacute /Acircumflex /Atilde /Adieresis /Aring /AE /Ccedilla\n"
    "/Egrave /Eacute /Ecircumflex /Edieresis /Igrave /Iacute /Icircumflex /Idieresis\n"
    "/Eth /Ntilde /Ograve /Oacute /Ocircumflex /Otilde /Odieresis /multiply\n"
    "/Oslash /Ugrave /Uacute /Ucircumflex /Udieresis /Yacute /Thorn /germandbls\n"
    "/agrave /aacute /acircumflex /atilde /adieresis /aring /ae /ccedilla\n"
    "/egrave /eacute /ecircumflex /edieresis /igrave /iacute /icircumflex /idieresis\n"
    "/eth /ntilde /ograve /oacute /ocircumflex /otilde /odieresis /divide\n"
    "/oslash /ugrave /uacute /ucircumflex /udieresis /yacute /thorn /ydieresis\n"
    "] putinterval} if\n"
    "/Helvetica findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall\n"
    "/Encoding ISOLatin1Encoding def currentdict end /Helvetica-ISOLatin1 exch definefont 12 "
    "scalefont setfont\n"
    "%End Setup\n";
// The "end" closes the dictionary that the setup opened with "40 dict begin".
const char kTrailer[] = "end grestore\n";

std::string Output(const Drawing& draw, uint16_t resolution)
{
    // Declared before the context, which is given its address and so must not outlive it.
    KRMemoryPrintManager manager;
    TKRPostscriptGraphicContext* context =
        new TKRPostscriptGraphicContext(&manager, 0, 6600, resolution, 0);
    draw(*context);
    // The text is read only after Release, so anything the context writes while it is being let go
    // is included.
    context->Release();
    return manager.text;
}

namespace {

// The temporary string lives until the end of the statement that uses it, long enough for the
// drawing call it is passed to.
TKRDynamicString Text(const char* bytes) { return TKRDynamicString(bytes); }

// Constants at namespace scope need no capture, so the lambdas below can use them with an empty
// capture list.
const TKRColorRGB16 kBlack(0, 0, 0);
const TKRColorRGB16 kWhite(65535, 65535, 65535);

} // namespace

// Colour channels are divided by 65535 and written with up to six decimals, trailing zeros
// dropped: 32768 gives 0.500008, 1 gives 0.000015 and 65535 gives 1. Rectangles become origin and
// size, so (10, 20, 110, 70) is written as 10 20 100 50. Arc arguments are fractions of a turn:
// start 0.25 with length 0.5 runs from 90 to 270 degrees. The oval in (-3, -3, 0, 0) has its
// middle at -1.5, which is expected as -2.
std::vector<TextCase> ReplacedOperationCases()
{
    return {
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
             // Setting the same origin again is not dropped as redundant: each call writes its own
             // translate.
             c.SetOrigin(TKRPoint(10, 20));
             c.SetOrigin(TKRPoint(10, 20));
         },
         "10 20 translate\n10 20 translate\n"},
        {"path pieces",
         [](auto& c) {
             // The To calls map to absolute operators and the By calls to relative ones, signs
             // kept, with no newpath or stroke around them.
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
             // Size 12 is expected as the factor 1.2 on the current font. The font's name does not
             // appear in the output, and repeating the same style writes the line again.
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
}

// The alignment is matched as a whole value, not bit by bit: 2 centres and 4 aligns right, but 6,
// which has both bits, falls back to the left edge like 0, 1 and 8. The text sits on the
// rectangle's bottom, 30. For 2 and 4 the printer works out the start itself from stringwidth: 42
// minus half the width, or 80 minus the width.
std::vector<TextCase> TextInRectCases()
{
    // The lambdas capture this by value, since the returned cases outlive the function. Its middle
    // is (5 + 80) / 2 = 42.5, cut to 42.
    const TKRRect rect(5, 10, 80, 30);
    return {
        {"0", [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"1", [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 1, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"8", [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 8, 0x20); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"2 centres on the truncated middle",
         [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 2, 0); },
         "gsave (Hi) dup stringwidth pop 42 exch 2 div sub 30 moveto 1 -1 scale show grestore\n"},
        {"4 ends at the right edge", [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 4, 0); },
         "gsave (Hi) dup stringwidth pop 80 exch sub 30 moveto 1 -1 scale show grestore\n"},
        {"6 is neither", [=](auto& c) { c.DrawTextInRect(rect, Text("Hi"), 6, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(Hi) show grestore\n"},
        {"negative middle truncates toward zero",
         [](auto& c) { c.DrawTextInRect(TKRRect(-3, -3, 0, 0), Text("x"), 2, 0); },
         "gsave (x) dup stringwidth pop -1 exch 2 div sub 0 moveto 1 -1 scale show grestore\n"},
        {"escapes", [=](auto& c) { c.DrawTextInRect(rect, Text("a(b)c\\d"), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n(a\\(b\\)c\\\\d) show grestore\n"},
        {"escapes at both ends", [=](auto& c) { c.DrawTextInRect(rect, Text(")x("), 4, 0); },
         "gsave (\\)x\\() dup stringwidth pop 80 exch sub 30 moveto 1 -1 scale show grestore\n"},
        {"empty text", [=](auto& c) { c.DrawTextInRect(rect, Text(""), 0, 0); },
         "gsave 5 30 moveto 1 -1 scale\n() show grestore\n"},
    };
}

// Takes over the rows, then builds two layers on them: records point into samples, and pointers
// point into records. Changing the size of either vector afterwards would leave the layer above it
// dangling, and a copied object would still point into the first one, which is why copying is
// deleted.
Planes::Planes(std::vector<std::vector<uint16_t>> rows, int32_t rowBytes) : samples(std::move(rows))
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

// Returns copies of the records moved down by firstRow rows; the records themselves stay as they
// are. The copies still point into samples, so this object must outlive them.
std::vector<KRSamplePlane> Planes::From(int32_t firstRow) const
{
    std::vector<KRSamplePlane> band = records;
    for (KRSamplePlane& plane : band) {
        // Bytes per row are turned into samples, rounding an odd count up: 6 bytes are 3 samples,
        // so row 2 starts at sample 6.
        const uint32_t skipped = static_cast<uint32_t>(firstRow * ((plane.rowBytes + 1) / 2));
        // A start beyond the data is held at its end, which leaves a plane with a count of 0
        // instead of letting the unsigned subtraction wrap.
        const uint32_t kept = skipped < plane.sampleCount ? skipped : plane.sampleCount;
        plane.samples += kept;
        plane.sampleCount -= kept;
    }
    return band;
}

// Each sample becomes three upper-case hex digits, 16384 being full intensity: 4 gives 001, 8
// gives 002, 8192 gives 800. An empty rectangle still writes the closing newline.
std::vector<ImageDataCase> ImageDataCases()
{
    // In "two rows", 6 bytes are 3 samples, so the second row reads index 3, the 8 in the first
    // plane. Each row is 9 digits plus one, and the resulting 20 are filled with four zeros to 24,
    // a multiple of 6.
    return {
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
}

// "SetPenColor small channels" becomes "setpencolor-small-channels". Names that differ only in
// case or punctuation give the same result, and a name without letters or digits gives an empty
// string.
std::string FileName(const char* name)
{
    std::string out;
    for (const char* at = name; *at != '\0'; ++at) {
        // The character functions accept only values an unsigned char can hold (or EOF), so a
        // negative char must be converted first.
        const unsigned char ch = static_cast<unsigned char>(*at);
        if (std::isalnum(ch))
            out += static_cast<char>(std::tolower(ch));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    // Dashes are never added at the front or twice in a row, so only one at the end can be left to
    // remove.
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

} // namespace krps
