// Every kind of text the PostScript context writes, left in the build folder for the
// host's interpreter: after this program, krcore_postscript_interpreter puts each
// fragment on a page of printer dots, runs it and checks the pages as fragments.txt
// says (tests/krcore/CheckPostscriptInterpreter.cmake reads it).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRPostscriptGraphicContext.h"
#include "KRTextStyle.h"
#include "support/KRPostscriptCases.h"
#include "support/KRTempFolder.h"

namespace {

using krps::Drawing;
using krps::Planes;

TKRDynamicString Text(const char* bytes) { return TKRDynamicString(bytes); }

// Fragments as files and the manifest of what the check does with them. The check
// renders a page at 60 dots per inch, one pixel for ten printer dots.
class Fragments {
public:
    // The folder is joined straight onto file names, so it must end in a separator.
    // CreateDirectoryA makes only the last folder of the path and fails when that already exists,
    // so its result is not looked at; a folder that could not be made shows up in the writes Add
    // checks.
    explicit Fragments(std::string folder) : fFolder(std::move(folder))
    {
        CreateDirectoryA(fFolder.c_str(), nullptr);
    }

    void Add(const std::string& name, const std::string& text)
    {
        // The name serves as a file name and as a word of a manifest line, so it has to suit both.
        // A repeated name would write to the same file twice and leave earlier checks pointing at
        // the later drawing. Both expectations are non-fatal, so the remaining fragments are still
        // written.
        EXPECT_TRUE(fNames.insert(name).second) << "two fragments named " << name;
        EXPECT_TRUE(KRWriteWholeFile(fFolder + name + ".ps", text)) << name;
        fManifest += "run " + name + "\n";
    }
    // The drawing is run to text before this returns, so a lambda passed here may capture the
    // caller's locals by reference.
    void Draw(const std::string& name, const Drawing& draw) { Add(name, krps::Output(draw)); }

    // The pages are alike pixel for pixel, or differ.
    void Same(const std::string& name, const std::string& other) { Check("same", name, other); }
    void Differs(const std::string& name, const std::string& other)
    {
        Check("differs", name, other);
    }
    // Every pixel dark on the other page is as dark on this one.
    void Covers(const std::string& name, const std::string& other) { Check("covers", name, other); }
    // The pixel over a point in printer dots, as six hexadecimal digits.
    void Colour(const std::string& name, int32_t x, int32_t y, const char* rgb)
    {
        Check("colour", name, std::to_string(x) + " " + std::to_string(y) + " " + rgb);
    }
    // The whole page is one colour.
    void Only(const std::string& name, const char* rgb) { Check("only", name, rgb); }
    // Rendered once more at a reader's resolution into the screenshots folder.
    void Keep(const std::string& name, const char* file) { Check("keep", name, file); }

    // The manifest exists only in memory until this call, so it comes after the last fragment and
    // the last check.
    void Finish() { EXPECT_TRUE(KRWriteWholeFile(fFolder + "fragments.txt", fManifest)); }

private:
    // A check can only follow the Add of its fragment, which keeps the "run" line ahead of it in
    // the manifest. Only the first name is looked up here; rest goes through as plain text,
    // because depending on the verb it holds another fragment, a colour, a point or a file name.
    void Check(const char* verb, const std::string& name, const std::string& rest)
    {
        EXPECT_EQ(fNames.count(name), 1u) << verb << " names no fragment " << name;
        fManifest += std::string(verb) + " " + name + " " + rest + "\n";
    }

    std::string fFolder;
    // One line for each fragment and check, in the order of the calls.
    std::string fManifest;
    std::set<std::string> fNames;
};

// A full channel is 65535 in a colour but 16384 in an image sample; the two scales must not be
// mixed.
const TKRColorRGB16 kRed(65535, 0, 0);
const TKRColorRGB16 kGreen(0, 65535, 0);
const TKRColorRGB16 kBlue(0, 0, 65535);
const TKRColorRGB16 kBlack(0, 0, 0);
// It fits in int32_t, but a rectangle from -kHuge to kHuge is 4000000000 wide, which does not. The
// edge cases use it to reach arithmetic that a 32-bit difference would overflow.
constexpr int32_t kHuge = 2000000000;

// The data cases behind a header of their rectangle's size.
void AddGoldenCases(Fragments& out)
{
    // The page with nothing drawn on it. Later functions compare against it to prove that a
    // fragment left marks, since two blank pages would also pass as the same.
    out.Draw("setup-alone", [](auto&) {});
    out.Add("setup-at-300-dpi", krps::Output([](auto&) {}, 300));
    // These cases get a "run" line and no check of their pixels, as do the other fragments of this
    // function.
    for (const krps::TextCase& test : krps::ReplacedOperationCases())
        out.Draw("op-" + krps::FileName(test.name), test.draw);
    for (const krps::TextCase& test : krps::TextInRectCases())
        out.Draw("text-in-rect-" + krps::FileName(test.name), test.draw);
    out.Draw("not-replaced", [](auto& c) {
        c.EraseRect(TKRRect(0, 0, 10, 10));
        c.PaintOval(TKRRect(0, 0, 10, 10));
        c.ClipToRect(TKRRect(0, 0, 10, 10));
        c.FrameRoundRect(TKRRect(0, 0, 10, 10), 3);
        c.SetPenColor(TKRColorRGB16(1, 2, 3));
        c.SetOrigin(TKRPoint(10, 20));
        c.SetTextStyle(TKRTextStyle(Text("Times"), 30, 1));
    });
    out.Draw("swatches-of-16",
             [](auto& c) { c.DrawColorSwatches(TKRRect(100, 100, 200, 200), 10, 16); });
    out.Draw("swatches-of-1",
             [](auto& c) { c.DrawColorSwatches(TKRRect(100, 100, 201, 201), 10, 1); });

    // Four by three samples make the 12 values of each plane, and a row is 4 samples of 2 bytes,
    // hence 8. The channels are full, empty and half.
    Planes rgb({std::vector<uint16_t>(12, 16384), std::vector<uint16_t>(12, 0),
                std::vector<uint16_t>(12, 8192)},
               8);
    out.Draw("image-header-rgb", [&](auto& c) {
        c.BeginImageRGB(TKRRect(0, 0, 4, 3), TKRRect(10, 20, 110, 95), false);
        c.WriteImageDataRGB(rgb.pointers.data(), TKRRect(0, 0, 4, 3));
        c.EndImage();
    });
    Planes cmyk({std::vector<uint16_t>(12, 16384), std::vector<uint16_t>(12, 0),
                 std::vector<uint16_t>(12, 0), std::vector<uint16_t>(12, 4096)},
                8);
    out.Draw("image-header-cmyk", [&](auto& c) {
        // The source starts at (2, 2) and is still 4 by 3, so the same count of 12 samples fits.
        // The data call names its rectangle in the source's coordinates, not from zero.
        c.BeginImageCMYK(TKRRect(2, 2, 6, 5), TKRRect(10, 20, 110, 95), true);
        c.WriteImageDataCMYK(cmyk.pointers.data(), TKRRect(2, 2, 6, 5));
        c.EndImage();
    });
    for (const krps::ImageDataCase& test : krps::ImageDataCases()) {
        Planes planes(test.planes, test.rowBytes);
        // BeginImage gets the size of the case's rectangle moved to the origin, while the data
        // call below gets the rectangle where the case put it.
        const TKRRect source(0, 0, test.rect.right - test.rect.left,
                             test.rect.bottom - test.rect.top);
        out.Draw("image-data-" + krps::FileName(test.name), [&](auto& c) {
            // The number of planes picks the colour model: four are CMYK, otherwise the case is
            // drawn as RGB.
            if (planes.pointers.size() == 4) {
                c.BeginImageCMYK(source, TKRRect(0, 0, 100, 100), false);
                c.WriteImageDataCMYK(planes.pointers.data(), test.rect);
            } else {
                c.BeginImageRGB(source, TKRRect(0, 0, 100, 100), false);
                c.WriteImageDataRGB(planes.pointers.data(), test.rect);
            }
            c.EndImage();
        });
    }
    // One row of eight pixels, one more than the seven in the fragment's name; 8 samples of 2
    // bytes give the 16 bytes of a row. The CMYK case below does the same with seven pixels
    // against six, 14 bytes a row.
    Planes eight(
        {std::vector<uint16_t>(8, 0), std::vector<uint16_t>(8, 0), std::vector<uint16_t>(8, 16384)},
        16);
    out.Draw("image-data-lines-of-seven-rgb-pixels", [&](auto& c) {
        c.BeginImageRGB(TKRRect(0, 0, 8, 1), TKRRect(0, 0, 800, 100), false);
        c.WriteImageDataRGB(eight.pointers.data(), TKRRect(0, 0, 8, 1));
        c.EndImage();
    });
    Planes seven({std::vector<uint16_t>(7, 16384), std::vector<uint16_t>(7, 0),
                  std::vector<uint16_t>(7, 0), std::vector<uint16_t>(7, 0)},
                 14);
    out.Draw("image-data-lines-of-six-cmyk-pixels", [&](auto& c) {
        c.BeginImageCMYK(TKRRect(0, 0, 7, 1), TKRRect(0, 0, 700, 100), false);
        c.WriteImageDataCMYK(seven.pointers.data(), TKRRect(0, 0, 7, 1));
        c.EndImage();
    });
}

// Five by four samples, each full or empty in each channel: sample (column, row) has
// colour number (column + 5 row) % 8, red its bit 1, green 2, blue 4.
constexpr int32_t kImageWidth = 5, kImageHeight = 4;
const TKRRect kImagePlace(1000, 1000, 3000, 2600); // 400 dots a sample

std::vector<std::vector<uint16_t>> PrimaryPlanes(int32_t planeCount)
{
    std::vector<std::vector<uint16_t>> planes(static_cast<size_t>(planeCount));
    for (int32_t row = 0; row < kImageHeight; ++row)
        for (int32_t column = 0; column < kImageWidth; ++column) {
            // Column 3 of row 3 gives (3 + 15) % 8 = 2, which is green alone. Rows are 5 long and
            // colours repeat after 8, so neighbouring rows start with different colours and a row
            // in the wrong place shows.
            const int32_t colour = (column + kImageWidth * row) % 8;
            // A fourth plane takes its bit from p % 3 = 0, so in CMYK it repeats the first plane.
            // Sample (4, 1) has colour number 9 % 8 = 1 and is full in planes 0 and 3.
            for (int32_t p = 0; p < planeCount; ++p)
                planes[static_cast<size_t>(p)].push_back((colour >> (p % 3)) & 1 ? 16384 : 0);
        }
    return planes;
}

// Draws the test image through one data call for each entry of bands, which are row counts from
// the top and should add up to kImageHeight. The returned drawing keeps a reference to planes, so
// these must outlive it; bands and flip are copied.
Drawing ImageInBands(const Planes& planes, std::vector<int32_t> bands, bool flip)
{
    return [&planes, bands, flip](TKRPostscriptGraphicContext& c) {
        const bool cmyk = planes.records.size() == 4;
        const TKRRect source(0, 0, kImageWidth, kImageHeight);
        if (cmyk)
            c.BeginImageCMYK(source, kImagePlace, flip);
        else
            c.BeginImageRGB(source, kImagePlace, flip);
        int32_t top = 0;
        for (int32_t rows : bands) {
            // The planes are moved on to the band's first row while the rectangle below still says
            // where the band lies in the whole image. Both have to advance together, or a band
            // would carry the samples of another.
            const std::vector<KRSamplePlane> band = planes.From(top);
            // The pointers refer into band, which lives until the end of this round of the loop.
            // With RGB there is no band[3] to point at, so the fourth stays null.
            const KRSamplePlane* pointers[4] = {&band[0], &band[1], &band[2],
                                                cmyk ? &band[3] : nullptr};
            const TKRRect rect(0, top, kImageWidth, top + rows);
            if (cmyk)
                c.WriteImageDataCMYK(pointers, rect);
            else
                c.WriteImageDataRGB(pointers, rect);
            top += rows;
        }
        c.EndImage();
    };
}

void AddImages(Fragments& out)
{
    const Planes rgb(PrimaryPlanes(3), 2 * kImageWidth);
    const Planes cmyk(PrimaryPlanes(4), 2 * kImageWidth);
    // Each split adds up to the 4 rows of the image.
    const std::vector<std::vector<int32_t>> splits = {{1, 3}, {2, 2}, {3, 1}, {1, 1, 1, 1}};
    for (const Planes* planes : {&rgb, &cmyk}) {
        const std::string kind = planes == &rgb ? "rgb" : "cmyk";
        const std::string whole = "image-" + kind + "-in-one-call";
        out.Draw(whole, ImageInBands(*planes, {kImageHeight}, false));
        // Without this, the comparisons of the bands below would also pass if no image were drawn
        // at all.
        out.Differs(whole, "setup-alone");
        for (const std::vector<int32_t>& split : splits) {
            std::string name = "image-" + kind + "-in-bands";
            for (int32_t rows : split)
                name += "-" + std::to_string(rows);
            out.Draw(name, ImageInBands(*planes, split, false));
            // How the rows are divided among the calls must not change a pixel.
            out.Same(name, whole);
        }
    }
    out.Draw("image-rgb-flipped", ImageInBands(rgb, {1, 3}, true));
    // Indexed by colour number: 3 is red 1 plus green 2, so FFFF00.
    static const char* const kColours[8] = {"000000", "FF0000", "00FF00", "FFFF00",
                                            "0000FF", "FF00FF", "00FFFF", "FFFFFF"};
    // 2000 dots over 5 columns give 400. The same step serves the rows, because 1600 dots over 4
    // rows are 400 too; a change of kImagePlace has to keep the samples square.
    const int32_t step = (kImagePlace.right - kImagePlace.left) / kImageWidth;
    // Samples from the first and last rows tell the two directions apart. Sample (4, 0) is blue
    // and its centre is x = 1000 + 1600 + 200 = 2800, at y = 2400 without the flip and y = 1200
    // with it. In the wrong direction the point would show sample (4, 3), which is yellow.
    for (const auto& [column, row] : {std::pair{0, 0}, {1, 0}, {4, 0}, {2, 1}, {3, 3}, {4, 3}}) {
        const char* colour = kColours[(column + kImageWidth * row) % 8];
        const int32_t x = kImagePlace.left + column * step + step / 2;
        // Without the flip the first row lies at the bottom of the place.
        out.Colour("image-rgb-in-one-call", x, kImagePlace.bottom - row * step - step / 2, colour);
        out.Colour("image-rgb-flipped", x, kImagePlace.top + row * step + step / 2, colour);
    }
}

void AddEdgeCases(Fragments& out)
{
    out.Draw("huge-fill",
             [](auto& c) { c.FillRectWithColor(TKRRect(-kHuge, -kHuge, kHuge, kHuge), kBlue); });
    // The rectangle reaches far past the page on every side, so a single pixel of another colour
    // means its coordinates were spoilt on the way.
    out.Only("huge-fill", "0000FF");
    out.Draw("huge-oval-fill",
             [](auto& c) { c.FillOvalWithColor(TKRRect(-kHuge, -kHuge, kHuge, kHuge), kGreen); });
    // The oval is centred on the origin with a radius of 2000000000 dots, so the whole page lies
    // deep inside it.
    out.Only("huge-oval-fill", "00FF00");
    // These only have to run without an error; no pixels are checked. The first frame spans the
    // full int32_t range, a width of 4294967295.
    out.Draw("huge-frames", [](auto& c) {
        c.FrameRect(TKRRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
        c.FrameOval(TKRRect(-kHuge, -kHuge, kHuge, kHuge));
        c.FrameArc(TKRRect(-kHuge, 100, kHuge, 200), 0.0f, 0.5f);
        c.FillArcWithColor(TKRRect(100, -kHuge, 200, kHuge), 0.25f, 0.25f, kRed);
    });

    const TKRRect disc(1000, 1000, 4000, 4000);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Start and sweep are fractions of a turn, so 1.0 is the whole disc wherever it starts. It is
    // the reference for the infinite sweeps, which must come out as one full turn in either
    // direction.
    out.Draw("arc-full-turn", [=](auto& c) { c.FillArcWithColor(disc, 0.1f, 1.0f, kRed); });
    out.Differs("arc-full-turn", "setup-alone");
    out.Draw("arc-infinite", [=](auto& c) { c.FillArcWithColor(disc, 0.1f, inf, kRed); });
    out.Same("arc-infinite", "arc-full-turn");
    out.Draw("arc-minus-infinite", [=](auto& c) { c.FillArcWithColor(disc, 0.1f, -inf, kRed); });
    out.Same("arc-minus-infinite", "arc-full-turn");
    out.Draw("arc-infinite-frame", [=](auto& c) { c.FrameArc(disc, 0.0f, inf); });
    out.Draw("arc-quarter", [=](auto& c) { c.FillArcWithColor(disc, 0.0f, 0.25f, kRed); });
    // Ten million is a whole number of turns and a float holds it exactly, so the arc must start
    // where the one from 0 does.
    out.Draw("arc-start-of-many-turns",
             [=](auto& c) { c.FillArcWithColor(disc, 10000000.0f, 0.25f, kRed); });
    out.Same("arc-start-of-many-turns", "arc-quarter");
    // A sweep that is not a number, or a start that is infinite or not a number, gives no arc to
    // draw. The page has to stay white and the fragment must still run.
    out.Draw("arc-without-a-sweep", [=](auto& c) { c.FillArcWithColor(disc, 0.0f, nan, kRed); });
    out.Only("arc-without-a-sweep", "FFFFFF");
    out.Draw("arc-without-a-start", [=](auto& c) {
        c.FillArcWithColor(disc, inf, 0.5f, kRed);
        c.FrameArc(disc, nan, 0.5f);
    });
    out.Only("arc-without-a-start", "FFFFFF");

    // 24 points: the setup's 12 units scaled by 2.4, then by nothing.
    const TKRTextStyle large(Text("Helvetica"), 24, 0);
    const TKRTextStyle none(Text("Helvetica"), 0, 0);
    out.Draw("text-of-size-24", [&](auto& c) {
        c.SetTextStyle(TKRTextStyle(Text("Helvetica"), 100, 0));
        c.SetTextStyle(large);
        c.DrawTextAt(500.0f, 1000.0f, Text("Size 0 keeps the font"), 0);
    });
    out.Differs("text-of-size-24", "setup-alone");
    // The styles go from 100 to 24 to 0, and the text must come out as it does at 24. Having 100
    // in front makes a return to an older font visible as a difference.
    out.Draw("text-of-size-0", [&](auto& c) {
        c.SetTextStyle(TKRTextStyle(Text("Helvetica"), 100, 0));
        c.SetTextStyle(large);
        c.SetTextStyle(none);
        c.DrawTextAt(500.0f, 1000.0f, Text("Size 0 keeps the font"), 0);
    });
    out.Same("text-of-size-0", "text-of-size-24");

    Planes one({{16384}, {0}, {0}}, 2);
    out.Draw("image-of-an-empty-source", [&](auto& c) {
        c.BeginImageRGB(TKRRect(0, 0, 0, 0), TKRRect(100, 100, 1100, 1100), false);
        // One sample is still handed over although the source has no area. The fragment has to run
        // with it and leave the page white.
        c.WriteImageDataRGB(one.pointers.data(), TKRRect(0, 0, 1, 1));
        c.EndImage();
    });
    out.Only("image-of-an-empty-source", "FFFFFF");
}

// Text in the setup's Helvetica, grown 20 times.
Drawing LargeText(const char* text, uint32_t alignment)
{
    // Only the pointer to the text is copied into the drawing, so callers pass string literals,
    // which live as long as the program.
    return [=](TKRPostscriptGraphicContext& c) {
        c.SetTextStyle(TKRTextStyle(Text("Helvetica"), 200, 0));
        c.DrawTextInRect(TKRRect(300, 500, 4800, 1200), Text(text), alignment, 0);
    };
}

void AddTexts(Fragments& out)
{
    // AddPage uses 1, 2 and 4 for text at the left, centred and at the right; 0 is the case with
    // none of these bits set.
    for (uint32_t alignment : {0u, 2u, 4u}) {
        const std::string suffix = "-aligned-" + std::to_string(alignment);
        // Parentheses delimit a PostScript string and the backslash escapes in it. Balanced
        // parentheses would pass even unescaped, so the text ends in two that are never closed.
        out.Draw("text-with-escapes" + suffix, LargeText("( ) \\ a(b)c\\d ((", alignment));
        // The literals are split because a hexadecimal escape takes every hex digit that follows:
        // the b of "ber" and the final e would otherwise become part of the escape before them.
        out.Draw("text-in-latin-1" + suffix, LargeText("caf\xC3\xA9 \xC3\xBC"
                                                       "ber Stra\xC3\x9F"
                                                       "e",
                                                       alignment));
    }
    // The euro sign, U+0100 just past the end of Latin-1, a character of four UTF-8 bytes, and a
    // lone continuation byte that is not valid UTF-8. The fragment only has to run.
    out.Draw("text-beyond-latin-1", LargeText("\xE2\x82\xAC \xC4\x80 \xF0\x9F\x98\x80 \x80", 0));

    // The accents sit on the letters an ASCII text has in the same places.
    out.Draw("text-accented", LargeText("caf\xC3\xA9 \xC3\xBC"
                                        "ber",
                                        0));
    out.Draw("text-unaccented", LargeText("cafe uber", 0));
    // Covers would hold trivially if the unaccented page were blank, so this comes with it; the
    // next check shows that the accents were really drawn.
    out.Differs("text-unaccented", "setup-alone");
    out.Differs("text-accented", "text-unaccented");
    out.Covers("text-accented", "text-unaccented");

    // A printer of level 1 has no Latin-1 encoding but the setup's: one whose systemdict
    // knows nothing prints the same page.
    const std::string text = krps::Output(LargeText("caf\xC3\xA9 \xC3\xBC"
                                                    "ber",
                                                    0));
    out.Add("text-accented-on-level-1",
            "userdict /systemdict 1 dict put\n" + text + "userdict /systemdict undef\n");
    out.Same("text-accented-on-level-1", "text-accented");

    // And that encoding is the interpreter's own, name for name.
    const std::string setup = krps::Output([](auto&) {});
    const std::string guard = "systemdict /ISOLatin1Encoding known not {";
    const size_t from = setup.find(guard);
    // Searching from npos finds nothing either, so both results can be tested afterwards. A failed
    // ASSERT leaves only this function; the test goes on to the page and the manifest.
    const size_t to = setup.find("} if\n", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The body of the setup's conditional runs in a dictionary of its own, so its table is found
    // ahead of the interpreter's by plain name. The loop compares the two at each code from 0 to
    // 255. On a difference it prints a message and the code, then runs an undefined name, which
    // raises an error and so fails the fragment; on a match it drops the code.
    out.Add("latin-1-table-of-the-setup",
            "1 dict begin\n" + setup.substr(from + guard.size(), to - from - guard.size()) +
                "\n0 1 255 {dup dup ISOLatin1Encoding exch get exch systemdict "
                "/ISOLatin1Encoding get exch get ne\n{(the setup's Latin-1 table differs at) = "
                "== theLatin1TableDiffers} {pop} ifelse} for\nend grestore\n");
}

// One page of everything for a person to look at.
void AddPage(Fragments& out)
{
    // Sixty-four steps from empty to full: i = 32 gives 8322 and i = 63 gives exactly 16384.
    const std::vector<uint16_t> ramp = [] {
        std::vector<uint16_t> values;
        for (int32_t i = 0; i < 64; ++i)
            values.push_back(static_cast<uint16_t>(i * 16384 / 63));
        return values;
    }();
    std::vector<std::vector<uint16_t>> gradient(3);
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column < 8; ++column) {
            // Steps of 9 take columns 0 to 7 over the ramp's indices 0 to 63. Red grows with the
            // column, green with the row, and blue runs against red, full in the first column.
            gradient[0].push_back(ramp[static_cast<size_t>(column * 9)]);
            gradient[1].push_back(ramp[static_cast<size_t>(row * 9)]);
            gradient[2].push_back(ramp[static_cast<size_t>(63 - column * 9)]);
        }
    const Planes image(gradient, 16);
    out.Draw("page", [&](auto& c) {
        c.SetPenColor(kBlack);
        c.DrawRegistrationMark(300, 300);
        c.DrawRegistrationMark(4800, 300);
        c.DrawRegistrationMark(300, 6300);
        c.DrawRegistrationMark(4800, 6300);

        c.FillRectWithColor(TKRRect(600, 600, 1600, 1300), TKRColorRGB16(0xFFFF, 0xCCCC, 0x3333));
        c.SetPenColor(kBlack);
        c.FrameRect(TKRRect(600, 600, 1600, 1300));
        c.FillOvalWithColor(TKRRect(1900, 600, 3100, 1300), TKRColorRGB16(0x3333, 0x9999, 0xFFFF));
        c.SetPenColor(kBlack);
        c.FrameOval(TKRRect(1900, 600, 3100, 1300));
        c.FillArcWithColor(TKRRect(3400, 500, 4400, 1500), 0.0f, 0.75f, kRed);
        c.SetPenColor(kBlack);
        // Starts where the filled three quarters end, so the two arcs together close the circle.
        c.FrameArc(TKRRect(3400, 500, 4400, 1500), 0.75f, 0.25f);
        // The ends move towards each other by 60 dots a line, so all five lines cross at (2500,
        // 1650), halfway between 1500 + 60 i and 1800 - 60 i.
        for (int32_t i = 0; i < 5; ++i)
            c.DrawLine(600, 1500 + 60 * i, 4400, 1800 - 60 * i);

        const TKRRect box(600, 2100, 4400, 2500);
        c.SetPenColor(TKRColorRGB16(0x8888, 0x8888, 0x8888));
        c.FrameRect(box);
        c.SetPenColor(kBlack);
        c.SetTextStyle(TKRTextStyle(Text("Helvetica"), 200, 0)); // 24 points at 600 dpi
        c.DrawTextInRect(box, Text("Left"), 1, 0);
        c.DrawTextInRect(box, Text("Centred (c)"), 2, 0);
        c.DrawTextInRect(box, Text("Right \\"), 4, 0);
        c.DrawTextInRect(TKRRect(600, 2600, 4400, 3000),
                         Text("caf\xC3\xA9 \xC3\xBC"
                              "ber Stra\xC3\x9F"
                              "e"),
                         2, 0);

        c.DrawColorSwatches(TKRRect(1700, 3400, 3300, 4400), 150, 160);

        c.BeginImageRGB(TKRRect(0, 0, 8, 8), TKRRect(1900, 5000, 3100, 6000), false);
        c.WriteImageDataRGB(image.pointers.data(), TKRRect(0, 0, 8, 3));
        // The image goes out in two calls, rows 0 to 2 and then 3 to 7. The second needs planes
        // that start at row 3, and rest has to live until that call is done.
        const std::vector<KRSamplePlane> rest = image.From(3);
        const KRSamplePlane* pointers[3] = {&rest[0], &rest[1], &rest[2]};
        c.WriteImageDataRGB(pointers, TKRRect(0, 3, 8, 8));
        c.EndImage();
    });
    out.Keep("page", "postscript-page.png");
    // Both points lie inside a filled shape and away from its black frame, the second at the
    // centre of the oval. The expected digits are the high bytes of the fill colour: 0xFFFF,
    // 0xCCCC, 0x3333 become FFCC33.
    out.Colour("page", 1000, 800, "FFCC33");
    out.Colour("page", 2500, 950, "3399FF");
}

TEST(PostscriptFragments, WrittenForTheHostsInterpreter)
{
    // The golden cases come first because they add setup-alone, which later checks name. A pass
    // here means only that the fragments and the manifest were written and the checks name known
    // fragments; whether the pages are right is decided when the interpreter runs them.
    Fragments out(KR_POSTSCRIPT_OUTPUT);
    AddGoldenCases(out);
    AddImages(out);
    AddEdgeCases(out);
    AddTexts(out);
    AddPage(out);
    out.Finish();
}

} // namespace
