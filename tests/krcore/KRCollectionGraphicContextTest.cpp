// The collection context over two recording contexts: collection space and each
// sub-context's local space, the choice of a sub-context by the clip, and which
// sub-contexts each slot reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRCollectionGraphicContext.h"
#include "KRDynamicString.h"
#include "KRPolygon.h"
#include "support/KRRecordingContext.h"

namespace {

using Rec = KRRecordingContext;

const TKRColorRGB16 kRed(0xFFFF, 0, 0);
const TKRRect kSideBySide[2] = {TKRRect(0, 0, 1280, 1024), TKRRect(1280, 0, 2560, 1024)};
// Collection space starts at -1280 here.
const TKRRect kLeftOfMain[2] = {TKRRect(-1280, 0, 0, 1024), TKRRect(0, 0, 1280, 1024)};

// A collection of two recording contexts; the test keeps a reference to each.
struct Pair {
    // The parameter is a reference to an array of exactly two rectangles, so a table of another
    // length doesn't compile. sub[i] always belongs to rects[i].
    explicit Pair(const TKRRect (&rects)[2])
    {
        KRNewCollectionGraphicContext(&collection);
        // The adding order matters to the tests: sub[0] is the first one, which answers the
        // measuring calls, and sub[1] is the later one, which wins when both rectangles hold a
        // clip.
        for (int i = 0; i < 2; ++i) {
            *sub[i].GetCell() = new Rec;
            collection->AddContext(sub[i], rects[i]);
        }
    }
    // Forgets what both recorders have noted so far, so that a later comparison of Calls() sees
    // only what follows. It doesn't touch the collection, so a sub-context chosen by an earlier
    // ClipToRect stays chosen.
    void ClearCalls()
    {
        sub[0]->ClearCalls();
        sub[1]->ClearCalls();
    }
    // Members are destroyed in reverse order, so the test's own references in sub go first and the
    // collection then lets go of its own.
    TKRCountedPtr<TKRCollectionGraphicContext> collection;
    TKRCountedPtr<Rec> sub[2];
};

// A sub-context gets the origin less its rectangle's distance from the left of the collection
// bounds, so that one point in collection space lands in the right place on each.
TEST(CollectionContext, BoundsAndEachSubContextsOrigin)
{
    Pair side(kSideBySide);
    EXPECT_EQ(side.collection->GetCollectionBounds(), TKRRect(0, 0, 2560, 1024));
    // The first rectangle starts where the bounds start and gets (5 7) unchanged; the second
    // starts 1280 further right and gets 5 - 1280 = -1275.
    side.collection->SetOrigin(TKRPoint(5, 7));
    EXPECT_EQ(side.sub[0]->Calls(), std::vector<std::string>{"SetOrigin((5 7))"});
    EXPECT_EQ(side.sub[1]->Calls(), std::vector<std::string>{"SetOrigin((-1275 7))"});
    TKRPoint origin(0, 0);
    side.collection->GetOrigin(origin);
    EXPECT_EQ(origin, TKRPoint(5, 7)) << "the collection keeps the point as given";

    Pair left(kLeftOfMain);
    // The bounds are the union of both rectangles, so their left edge may be negative.
    EXPECT_EQ(left.collection->GetCollectionBounds(), TKRRect(-1280, 0, 1280, 1024));
    // The distance counts from the left edge of the bounds, -1280, and not from zero: the first
    // rectangle is 0 away and the second 0 - (-1280) = 1280 away, hence -1280 for its origin.
    left.collection->SetOrigin(TKRPoint(0, 0));
    EXPECT_EQ(left.sub[0]->Calls(), std::vector<std::string>{"SetOrigin((0 0))"});
    EXPECT_EQ(left.sub[1]->Calls(), std::vector<std::string>{"SetOrigin((-1280 0))"});
}

// Coordinates count from the left edge of the bounds, so x = 1300 means 1300 - 1280 = 20 in the
// rectangles' own terms, which is column 20 of the second. Right and bottom edges are outside:
// 1279 is the last column of the first, 1280 is column 0 of the second, and 2560 belongs to
// neither.
TEST(CollectionContext, APixelBelongsToTheFirstRectangleThatContainsIt)
{
    const struct {
        int32_t x, y;
        int which; // -1: none
        // The coordinates that the owning sub-context should receive, counted from its own top
        // left corner and written as the recorder prints them.
        const char* local;
    } cases[] = {
        {1300, 10, 1, "20, 10"}, {1280, 0, 1, "0, 0"}, {1279, 1023, 0, "1279, 1023"},
        {0, 0, 0, "0, 0"},       {2560, 10, -1, ""},   {-1, 10, -1, ""},
        {10, 1024, -1, ""},      {10, -1, -1, ""},
    };
    // Each case builds its own pair, so no recorded call carries over from the case before.
    for (const auto& c : cases) {
        Pair left(kLeftOfMain);
        for (int i = 0; i < 2; ++i) {
            // Both recorders are ready to answer, each with its own red value, 1 or 2, so the
            // colour that comes back tells which one was asked.
            left.sub[i]->pixelsAnswer = true;
            left.sub[i]->pixelColour = TKRColorRGB16(uint16_t(i + 1), 0, 0);
        }
        // 9 is neither recorder's value, so an untouched colour can be told from an answered one.
        TKRColorRGB16 colour(9, 9, 9);
        const bool found = left.collection->GetPixelColor(colour, c.x, c.y);
        left.collection->SetPixelColor(c.x, c.y, kRed);
        EXPECT_EQ(found, c.which >= 0) << c.x << "," << c.y;
        for (int i = 0; i < 2; ++i) {
            // This stays empty for a sub-context that doesn't own the pixel. As the whole call
            // list is compared, the test also fails if the collection asks the wrong one and drops
            // its answer.
            std::vector<std::string> expected;
            if (i == c.which)
                expected = {"GetPixelColor(" + std::string(c.local) + ")",
                            "SetPixelColor(" + std::string(c.local) + ", " + Rec::Text(kRed) + ")"};
            EXPECT_EQ(left.sub[i]->Calls(), expected) << c.x << "," << c.y << " in " << i;
        }
        if (c.which >= 0)
            EXPECT_EQ(colour.red, c.which + 1) << c.x << "," << c.y;
        else
            EXPECT_EQ(colour.red, 9) << "no answer leaves the colour";
    }
}

// Every sub-context gets the clip, shifted into its local space, but only the one whose rectangle
// holds all of it becomes the chosen one that draws.
TEST(CollectionContext, AClipInsideOneSubContextSelectsIt)
{
    Pair side(kSideBySide);
    side.collection->ClipToRect(TKRRect(10, 10, 20, 20));
    EXPECT_EQ(side.sub[0]->Calls(), std::vector<std::string>{"ClipToRect([10 10 20 20])"});
    // The second one isn't chosen, yet it still gets the clip: 10 - 1280 = -1270 and 20 - 1280 =
    // -1260, which lies wholly to the left of its own area.
    EXPECT_EQ(side.sub[1]->Calls(), std::vector<std::string>{"ClipToRect([-1270 10 -1260 20])"});
    side.ClearCalls();
    // Drawing coordinates are handed on as given, with no shift, unlike those of a clip.
    side.collection->DrawLine(1, 2, 3, 4);
    EXPECT_EQ(side.sub[0]->Calls(), std::vector<std::string>{"DrawLine(1, 2, 3, 4)"});
    EXPECT_TRUE(side.sub[1]->Calls().empty()) << "only the chosen one draws";
    TKRRect bounds(0, 0, 0, 0);
    side.collection->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(10, 10, 20, 20));
    // With a choice made, the bounds come from the chosen sub-context alone; the other isn't even
    // asked.
    EXPECT_EQ(side.sub[1]->Count("GetClipBounds"), 0);

    // Its bounds come back into collection space.
    Pair left(kLeftOfMain);
    // Here 1300 is a distance from the left edge at -1280, so the clip falls in the second
    // rectangle, at 1300 - 1280 = 20 to 1400 - 1280 = 120 locally.
    left.collection->ClipToRect(TKRRect(1300, 10, 1400, 20));
    EXPECT_EQ(left.sub[1]->CallsNamed("ClipToRect"),
              std::vector<std::string>{"ClipToRect([20 10 120 20])"});
    // The local 20 to 120 has 1280 added again on the way back, so the caller reads the same
    // rectangle it set.
    left.collection->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(1300, 10, 1400, 20));
}

// A clip that no single rectangle holds leaves the choice as it was: still none in a fresh
// collection, or the one that an earlier clip selected. Only ResetClip takes a choice away.
TEST(CollectionContext, AStraddlingClipSelectsNoneOrKeepsTheChoice)
{
    Pair side(kSideBySide);
    // It runs 10 units to either side of the shared edge at x = 1280, so neither rectangle
    // contains it.
    const TKRRect straddling(1270, 10, 1290, 20);
    side.collection->ClipToRect(straddling);
    EXPECT_EQ(side.sub[1]->Calls(), std::vector<std::string>{"ClipToRect([-10 10 10 20])"});
    side.ClearCalls();
    side.collection->DrawLine(1, 2, 3, 4);
    EXPECT_EQ(side.sub[0]->Count("DrawLine"), 1);
    EXPECT_EQ(side.sub[1]->Count("DrawLine"), 1) << "none chosen: both draw";
    TKRRect bounds(0, 0, 0, 0);
    // With none chosen both are asked. The second one's local -10 to 10 becomes 1270 to 1290 again
    // before the two are united.
    side.collection->GetClipBounds(bounds);
    EXPECT_EQ(bounds, straddling) << "the union of both clips, each offset back";

    // This clip lies wholly in the second rectangle and selects it; the straddling one that
    // follows selects nothing new, so the second goes on drawing alone.
    side.collection->ClipToRect(TKRRect(1300, 10, 1310, 20));
    side.collection->ClipToRect(straddling);
    side.ClearCalls();
    side.collection->FrameRect(TKRRect(1, 1, 2, 2));
    EXPECT_EQ(side.sub[0]->Count("FrameRect"), 0);
    EXPECT_EQ(side.sub[1]->Count("FrameRect"), 1) << "the earlier choice stays";

    // The reset reaches both sub-contexts although one is chosen, because both were given the
    // clip.
    side.collection->ResetClip();
    EXPECT_EQ(side.sub[0]->Count("ResetClip"), 1);
    EXPECT_EQ(side.sub[1]->Count("ResetClip"), 1);
    // Without this the FrameRect recorded before the reset would be counted as well, and the
    // second sub-context would show 2.
    side.ClearCalls();
    side.collection->FrameRect(TKRRect(1, 1, 2, 2));
    EXPECT_EQ(side.sub[0]->Count("FrameRect"), 1) << "the choice went with the reset";
    EXPECT_EQ(side.sub[1]->Count("FrameRect"), 1);
}

// Both rectangles contain this clip, and the last match is kept. That is the opposite of the pixel
// lookup above, where the first rectangle containing the point wins, so the two searches can't be
// merged into one.
TEST(CollectionContext, ALaterSubContextHoldingTheClipWins)
{
    // The larger rectangle comes second on purpose: both hold the clip at 10 to 20, so only the
    // order decides.
    const TKRRect nested[2] = {TKRRect(0, 0, 100, 100), TKRRect(0, 0, 200, 200)};
    Pair pair(nested);
    pair.collection->ClipToRect(TKRRect(10, 10, 20, 20));
    pair.ClearCalls();
    pair.collection->PaintOval(TKRRect(1, 1, 5, 5));
    EXPECT_EQ(pair.sub[0]->Count("PaintOval"), 0);
    EXPECT_EQ(pair.sub[1]->Count("PaintOval"), 1);
}

// Each sub-context reports two strips from a scroll. Without a choice the collection unites the
// first strips with each other and the second strips with each other; with one chosen, that one's
// strips are returned as they are.
TEST(CollectionContext, ScrollingUnitesTheStripsUnlessOneIsChosen)
{
    Pair side(kSideBySide);
    // The first strips leave a gap from x = 10 to 20. Their union is the enclosing rectangle, 0 to
    // 30, gap included.
    side.sub[0]->scrollFirstAnswer = TKRRect(0, 0, 10, 5);
    side.sub[1]->scrollFirstAnswer = TKRRect(20, 0, 30, 5);
    // Only this sub-context is given a second strip. An empty strip at (0 0) that counted in the
    // union would pull the top from 10 up to 0, so empty ones have to be skipped.
    side.sub[1]->scrollSecondAnswer = TKRRect(0, 10, 4, 20);
    // The outputs start as empty rectangles at (1 1), and nothing of that may remain in the
    // results.
    TKRRect first(1, 1, 1, 1), second(1, 1, 1, 1);
    side.collection->ScrollRect(TKRRect(0, 0, 50, 50), 3, -2, first, second);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(side.sub[i]->Calls(), std::vector<std::string>{"ScrollRect([0 0 50 50], 3, -2)"});
    EXPECT_EQ(first, TKRRect(0, 0, 30, 5));
    EXPECT_EQ(second, TKRRect(0, 10, 4, 20)) << "an empty strip adds nothing";

    side.collection->ClipToRect(TKRRect(1300, 10, 1310, 20));
    side.ClearCalls();
    // The outputs still hold the earlier unions here. The first must shrink from 0 to 30 down to
    // 20 to 30, so results replace the old values and aren't added to them.
    side.collection->ScrollRect(TKRRect(0, 0, 50, 50), 3, -2, first, second);
    EXPECT_TRUE(side.sub[0]->Calls().empty());
    EXPECT_EQ(first, TKRRect(20, 0, 30, 5));
    EXPECT_EQ(second, TKRRect(0, 10, 4, 20));
}

// Which sub-contexts a slot reaches: every one, the chosen one (else every one), the
// first, or none (the collection answers itself).
enum class Reach { Each, CurrentOrEach, First, None };

// One row of the table below: a call on the collection, together with what the sub-contexts it
// reaches should have recorded afterwards.
struct Slot {
    const char* name; // the call each reached sub-context records
    std::function<void(TKRCollectionGraphicContext&)> call;
    // The full recorded text, arguments included. Rows with Reach::None leave it empty, as no
    // sub-context is compared with it.
    std::string line;
    Reach reach;
};

// Builds the table anew for each caller. The lambdas copy r and q, which end with this function,
// and use polygon, text and style without a capture, which works only because those are static.
std::vector<Slot> Slots()
{
    static TKRPolygon polygon;
    // The polygon outlives the call and two tests build the table, so the points are added only
    // the first time. Adding them again would give four points, and the polygon rows, which expect
    // (1 1) (5 1), would fail.
    if (polygon.GetPointCount() == 0) {
        polygon.MoveTo(1, 1);
        polygon.LineTo(5, 1);
    }
    static const TKRDynamicString text("ab");
    static const TKRTextStyle style(TKRString15("Serif"), 14, 1);
    // r and q differ in every coordinate, so a call that passes them on in the wrong order shows
    // in the recorded text.
    const TKRRect r(1, 2, 3, 4);
    const TKRRect q(5, 6, 7, 8);
    using C = TKRCollectionGraphicContext;
    // The expected lines use the recorder's own formatting, so they follow along if it changes.
    const std::string rt = Rec::Text(r), qt = Rec::Text(q), red = Rec::Text(kRed);
    const std::string st = Rec::Text(style);
    // Rows are grouped by reach, in the order of the enum. Pointers are passed as null because
    // only the forwarding is under test. The fractions, such as 0.25 and 1.5, are exact in binary
    // and print without rounding digits.
    return {
        {"ResetClip", [](C& c) { c.ResetClip(); }, "ResetClip()", Reach::Each},
        {"ClipOutRect", [=](C& c) { c.ClipOutRect(r); }, "ClipOutRect(" + rt + ")", Reach::Each},
        {"SetPen", [](C& c) { c.SetPen(4, 1, 2, kRed); }, "SetPen(4, 1, 2, " + red + ")",
         Reach::Each},
        {"SetDefaultPen", [](C& c) { c.SetDefaultPen(); }, "SetDefaultPen()", Reach::Each},
        {"SetFillColor", [](C& c) { c.SetFillColor(kRed); }, "SetFillColor(" + red + ")",
         Reach::Each},
        {"SetBackColor", [](C& c) { c.SetBackColor(kRed); }, "SetBackColor(" + red + ")",
         Reach::Each},
        {"SetPenColor", [](C& c) { c.SetPenColor(kRed); }, "SetPenColor(" + red + ")", Reach::Each},
        {"SetTextStyle", [](C& c) { c.SetTextStyle(style); }, "SetTextStyle(" + st + ")",
         Reach::Each},
        {"SetTextColor", [](C& c) { c.SetTextColor(kRed); }, "SetTextColor(" + red + ")",
         Reach::Each},
        {"SetTransparency", [](C& c) { c.SetTransparency(0.25f); }, "SetTransparency(0.25)",
         Reach::Each},
        {"CopyOffscreen", [=](C& c) { c.CopyOffscreen(nullptr, r, q); },
         "CopyOffscreen(null, " + rt + ", " + qt + ")", Reach::Each},
        {"CopyOffscreenWithMode",
         [=](C& c) { c.CopyOffscreenWithMode(nullptr, r, q, nullptr, true, false); },
         "CopyOffscreenWithMode(null, " + rt + ", " + qt + ", null, true, false)", Reach::Each},
        {"DetachTargetOffscreen", [](C& c) { c.DetachTargetOffscreen(); },
         "DetachTargetOffscreen()", Reach::Each},

        {"DrawLine", [](C& c) { c.DrawLine(1, 2, 3, 4); }, "DrawLine(1, 2, 3, 4)",
         Reach::CurrentOrEach},
        {"MoveBy", [](C& c) { c.MoveBy(1, 2); }, "MoveBy(1, 2)", Reach::CurrentOrEach},
        {"MoveTo", [](C& c) { c.MoveTo(1, 2); }, "MoveTo(1, 2)", Reach::CurrentOrEach},
        {"LineBy", [](C& c) { c.LineBy(1, 2); }, "LineBy(1, 2)", Reach::CurrentOrEach},
        {"LineTo", [](C& c) { c.LineTo(1, 2); }, "LineTo(1, 2)", Reach::CurrentOrEach},
        {"EraseRect", [=](C& c) { c.EraseRect(r); }, "EraseRect(" + rt + ")", Reach::CurrentOrEach},
        {"InvertRect", [=](C& c) { c.InvertRect(r); }, "InvertRect(" + rt + ")",
         Reach::CurrentOrEach},
        {"HighlightRect", [=](C& c) { c.HighlightRect(r); }, "HighlightRect(" + rt + ")",
         Reach::CurrentOrEach},
        {"FrameRect", [=](C& c) { c.FrameRect(r); }, "FrameRect(" + rt + ")", Reach::CurrentOrEach},
        {"FillRectWithColor", [=](C& c) { c.FillRectWithColor(r, kRed); },
         "FillRectWithColor(" + rt + ", " + red + ")", Reach::CurrentOrEach},
        {"PaintRect", [=](C& c) { c.PaintRect(r); }, "PaintRect(" + rt + ")", Reach::CurrentOrEach},
        {"ShadeRect", [=](C& c) { c.ShadeRect(r); }, "ShadeRect(" + rt + ")", Reach::CurrentOrEach},
        {"FrameRoundRect", [=](C& c) { c.FrameRoundRect(r, 3); }, "FrameRoundRect(" + rt + ", 3)",
         Reach::CurrentOrEach},
        {"FillRoundRectWithColor", [=](C& c) { c.FillRoundRectWithColor(r, kRed, 3); },
         "FillRoundRectWithColor(" + rt + ", " + red + ", 3)", Reach::CurrentOrEach},
        {"PaintRoundRect", [=](C& c) { c.PaintRoundRect(r, 3); }, "PaintRoundRect(" + rt + ", 3)",
         Reach::CurrentOrEach},
        {"FrameOval", [=](C& c) { c.FrameOval(r); }, "FrameOval(" + rt + ")", Reach::CurrentOrEach},
        {"FillOvalWithColor", [=](C& c) { c.FillOvalWithColor(r, kRed); },
         "FillOvalWithColor(" + rt + ", " + red + ")", Reach::CurrentOrEach},
        {"PaintOval", [=](C& c) { c.PaintOval(r); }, "PaintOval(" + rt + ")", Reach::CurrentOrEach},
        {"FrameArc", [=](C& c) { c.FrameArc(r, 10.0f, 90.0f); }, "FrameArc(" + rt + ", 10, 90)",
         Reach::CurrentOrEach},
        {"PaintArc", [=](C& c) { c.PaintArc(r, 10.0f, 90.0f); }, "PaintArc(" + rt + ", 10, 90)",
         Reach::CurrentOrEach},
        {"FillArcWithColor", [=](C& c) { c.FillArcWithColor(r, 10.0f, 90.0f, kRed); },
         "FillArcWithColor(" + rt + ", 10, 90, " + red + ")", Reach::CurrentOrEach},
        {"FramePolygon", [](C& c) { c.FramePolygon(polygon); },
         "FramePolygon(polygon{(1 1) (5 1)})", Reach::CurrentOrEach},
        {"FillPolygonWithColor", [](C& c) { c.FillPolygonWithColor(polygon, kRed); },
         "FillPolygonWithColor(polygon{(1 1) (5 1)}, " + red + ")", Reach::CurrentOrEach},
        {"PaintPolygon", [](C& c) { c.PaintPolygon(polygon); },
         "PaintPolygon(polygon{(1 1) (5 1)})", Reach::CurrentOrEach},
        {"DrawTextInRect", [=](C& c) { c.DrawTextInRect(r, text, 1, 2); },
         "DrawTextInRect(" + rt + ", \"ab\", 1, 2)", Reach::CurrentOrEach},
        {"DrawTextAt", [](C& c) { c.DrawTextAt(1.5f, 2.0f, text, 0); },
         "DrawTextAt(1.5, 2, \"ab\", 0)", Reach::CurrentOrEach},
        {"DrawOffscreenBlended",
         [=](C& c) { c.DrawOffscreenBlended(nullptr, r, q, r, nullptr, false, true); },
         "DrawOffscreenBlended(null, " + rt + ", " + qt + ", " + rt + ", null, false, true)",
         Reach::CurrentOrEach},
        {"DrawOffscreenMasked",
         [=](C& c) { c.DrawOffscreenMasked(nullptr, r, q, r, nullptr, true, true); },
         "DrawOffscreenMasked(null, " + rt + ", " + qt + ", " + rt + ", null, true, true)",
         Reach::CurrentOrEach},
        {"DrawPixelMapWithColor",
         [=](C& c) { c.DrawPixelMapWithColor(nullptr, r, q, kRed, nullptr, r); },
         "DrawPixelMapWithColor(null, " + rt + ", " + qt + ", " + red + ", null, " + rt + ")",
         Reach::CurrentOrEach},
        {"ApplyPixelEffect", [=](C& c) { c.ApplyPixelEffect(nullptr, r, q, nullptr, nullptr); },
         "ApplyPixelEffect(null, " + rt + ", " + qt + ", null, null)", Reach::CurrentOrEach},
        {"FillRectWithTransparency", [=](C& c) { c.FillRectWithTransparency(r, kRed, 0.5f); },
         "FillRectWithTransparency(" + rt + ", " + red + ", 0.5)", Reach::CurrentOrEach},

        {"TruncateTextWithStyle",
         [](C& c) {
             // Truncating takes a string it may change, so each call makes its own instead of
             // using the shared constant text.
             TKRDynamicString t("abc");
             c.TruncateTextWithStyle(t, 100, 0, style);
         },
         "TruncateTextWithStyle(\"abc\", 100, 0, " + st + ")", Reach::First},
        {"TruncateText",
         [](C& c) {
             TKRDynamicString t("abc");
             c.TruncateText(t, 100, 0);
         },
         "TruncateText(\"abc\", 100, 0)", Reach::First},
        {"GetTextWidthWithStyle", [](C& c) { c.GetTextWidthWithStyle(text, style); },
         "GetTextWidthWithStyle(\"ab\", " + st + ")", Reach::First},
        {"GetTextWidth", [](C& c) { c.GetTextWidth(text); }, "GetTextWidth(\"ab\")", Reach::First},
        // The float widths ask the first for its integer width.
        {"GetTextWidthWithStyle", [](C& c) { c.GetTextWidthWithStyleF(text, style); },
         "GetTextWidthWithStyle(\"ab\", " + st + ")", Reach::First},
        {"GetTextWidth", [](C& c) { c.GetTextWidthF(text); }, "GetTextWidth(\"ab\")", Reach::First},
        {"GetCharIndexAtOffset", [](C& c) { c.GetCharIndexAtOffset(9, text); },
         "GetCharIndexAtOffset(9, \"ab\")", Reach::First},
        {"GetCharIndexAtOffsetWithStyle",
         [](C& c) { c.GetCharIndexAtOffsetWithStyle(9, text, style); },
         "GetCharIndexAtOffsetWithStyle(9, \"ab\", " + st + ")", Reach::First},
        {"GetFontInfoWithStyle",
         [](C& c) {
             TKRFontInfo info;
             c.GetFontInfoWithStyle(style, info);
         },
         "GetFontInfoWithStyle(" + st + ")", Reach::First},
        {"GetFontInfo",
         [](C& c) {
             TKRFontInfo info;
             c.GetFontInfo(info);
         },
         "GetFontInfo()", Reach::First},
        {"GetTransparency", [](C& c) { c.GetTransparency(); }, "GetTransparency()", Reach::First},
        {"GetPlatformHandle", [](C& c) { c.GetPlatformHandle(); }, "GetPlatformHandle()",
         Reach::First},
        {"GetTargetPixelMap",
         [](C& c) {
             // The pointer is an output that this row ignores; what an empty collection puts in it
             // is tested further down.
             const TKRPixelBufferInfo* map = nullptr;
             c.GetTargetPixelMap(map);
         },
         "GetTargetPixelMap()", Reach::First},
        {"GetTargetOffscreen", [](C& c) { c.GetTargetOffscreen(); }, "GetTargetOffscreen()",
         Reach::First},

        {"GetOrigin",
         [](C& c) {
             // The collection answers from the point it was given in SetOrigin. A sub-context
             // couldn't, since it holds a shifted one.
             TKRPoint p(0, 0);
             c.GetOrigin(p);
         },
         "", Reach::None},
        {"SetClipRegion", [](C& c) { c.SetClipRegion(nullptr); }, "", Reach::None},
        {"GetClipRegion", [](C& c) { c.GetClipRegion(false); }, "", Reach::None},
        {"GetPen",
         [](C& c) {
             uint32_t m, p, w;
             TKRColorRGB16 colour;
             c.GetPen(m, p, w, colour);
         },
         "", Reach::None},
        {"GetFillColor",
         [](C& c) {
             TKRColorRGB16 colour;
             c.GetFillColor(colour);
         },
         "", Reach::None},
        {"GetTextStyle",
         [](C& c) {
             TKRTextStyle s;
             c.GetTextStyle(s);
         },
         "", Reach::None},
        {"GetTextColor",
         [](C& c) {
             TKRColorRGB16 colour;
             c.GetTextColor(colour);
         },
         "", Reach::None},
        {"ReservedAfterPixelEffect", [](C& c) { c.ReservedAfterPixelEffect(1, 2); }, "",
         Reach::None},
        {"ReservedBeforeAdoptClip", [](C& c) { c.ReservedBeforeAdoptClip(1); }, "", Reach::None},
        {"AdoptClipRegion", [](C& c) { c.AdoptClipRegion(nullptr); }, "", Reach::None},
        {"GetTextBounds", [](C& c) { c.GetTextBounds(text, style, 100, 0); }, "", Reach::None},
        {"ReservedAfterTextBounds", [](C& c) { c.ReservedAfterTextBounds(3); }, "", Reach::None},
        {"GetDrawableBounds",
         [](C& c) {
             TKRRect b(0, 0, 0, 0);
             c.GetDrawableBounds(b);
         },
         "", Reach::None},
    };
}

// Runs every row twice, once with no choice and once with the second sub-context chosen, and
// compares the calls recorded by both. A new slot needs only a row in the table.
TEST(CollectionContext, EachSlotReachesItsSubContexts)
{
    for (const Slot& slot : Slots()) {
        // Without a choice, and with the second sub-context chosen.
        for (bool chosen : {false, true}) {
            // A fresh pair for each run keeps choices and settings made by one slot, such as
            // ResetClip, from reaching the next.
            Pair side(kSideBySide);
            if (chosen)
                side.collection->ClipToRect(TKRRect(1300, 10, 1310, 20));
            // The clip that makes the choice is itself recorded by both, so it is cleared before
            // the slot runs.
            side.ClearCalls();
            slot.call(*side.collection);
            bool reached[2] = {false, false};
            switch (slot.reach) {
            case Reach::Each:
                // Settings go to both even when one is chosen, so that the other is up to date
                // when it draws again.
                reached[0] = reached[1] = true;
                break;
            case Reach::CurrentOrEach:
                // The chosen one is the second in this test, so the first is reached only without
                // a choice, while the second is reached either way.
                reached[0] = !chosen;
                reached[1] = true;
                break;
            case Reach::First:
                // The first answers even while the second is chosen: the choice steers drawing and
                // not these questions.
                reached[0] = true;
                break;
            case Reach::None:
                break;
            }
            for (int i = 0; i < 2; ++i) {
                // A sub-context that shouldn't be reached must have no call of this name, so a
                // call too many fails just as a missing one does.
                const std::vector<std::string> expected =
                    reached[i] ? std::vector<std::string>{slot.line} : std::vector<std::string>{};
                // Only calls of the slot's own name are compared, since one slot may leave others
                // behind: SetDefaultPen also leads to a SetPen in the sub-context.
                EXPECT_EQ(side.sub[i]->CallsNamed(slot.name), expected)
                    << slot.name << (chosen ? " with the second chosen" : "") << " in " << i;
            }
        }
    }
}

// The getters for the pen, fill colour, text style and text colour reach no sub-context, as the
// table shows, so the collection must keep its own copy of what it forwards. This test reads those
// copies back.
TEST(CollectionContext, SettersAreKeptByTheCollectionToo)
{
    Pair side(kSideBySide);
    TKRCollectionGraphicContext& c = *side.collection;
    const TKRColorRGB16 green(0, 0xFFFF, 0), blue(0, 0, 0xFFFF);
    // Mode, pattern and width get three different numbers, so outputs returned in the wrong order
    // are noticed.
    c.SetPen(3, 2, 5, kRed);
    c.SetFillColor(green);
    c.SetBackColor(blue);
    c.SetTextColor(green);
    c.SetTextStyle(TKRTextStyle(TKRString15("Serif"), 14, 1));
    uint32_t mode = 0, pattern = 0, width = 0;
    TKRColorRGB16 colour(0, 0, 0);
    c.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(pattern, 2u);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(colour, kRed);
    c.GetFillColor(colour);
    EXPECT_EQ(colour, green);
    c.GetBackColor(colour);
    EXPECT_EQ(colour, blue);
    c.GetTextColor(colour);
    EXPECT_EQ(colour, green);
    TKRTextStyle style;
    c.GetTextStyle(style);
    EXPECT_EQ(style.GetSize(), 14);
    // Only the colour of the kept pen may change here; the width of 5 set above has to survive.
    c.SetPenColor(blue);
    c.GetPenColor(colour);
    EXPECT_EQ(colour, blue);
    c.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(width, 5u) << "a pen colour leaves the width";

    // The default pen is copy mode, width 1 and black. The call also turns the text colour black,
    // which was green until now.
    c.SetDefaultPen();
    c.GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, uint32_t(KRPenModeCopy));
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(colour, TKRColorRGB16(0, 0, 0));
    c.GetTextColor(colour);
    EXPECT_EQ(colour, TKRColorRGB16(0, 0, 0));
    EXPECT_EQ(side.sub[1]->Count("SetDefaultPen"), 1);
    // One SetPen comes from the explicit call at the start and one from SetDefaultPen. Forwarding
    // the pen once more on top of that would make it 3.
    EXPECT_EQ(side.sub[1]->Count("SetPen"), 2) << "its own and the default pen's, no more";
}

// Gives the two sub-contexts different properties, so that each answer can be traced to the first
// one.
TEST(CollectionContext, TheFirstAnswersTheQuestions)
{
    Pair side(kSideBySide);
    // Three characters at 9 each make 27; an answer from the second would be 12, and a sum of both
    // 39.
    side.sub[0]->charWidth = 9;
    side.sub[1]->charWidth = 4;
    // An arbitrary number stands for a handle here. It is only compared and never used to draw.
    side.sub[0]->platformHandle = reinterpret_cast<KRDeviceContext>(0x1234);
    // Set directly on the sub-context, so the collection never saw the value and can return 0.75
    // only by asking.
    side.sub[0]->SetTransparency(0.75f);
    const TKRDynamicString text("abc");
    EXPECT_EQ(side.collection->GetTextWidth(text), 27u);
    EXPECT_EQ(side.collection->GetTextWidthF(text), 27.0f);
    EXPECT_EQ(side.sub[0]->Count("GetTextWidthF"), 0) << "the integer width, converted";
    EXPECT_EQ(side.collection->GetTransparency(), 0.75f);
    EXPECT_EQ(side.collection->GetPlatformHandle(), reinterpret_cast<KRDeviceContext>(0x1234));
}

// GetPlatformHandles pairs every sub-context's handle with the rectangle it was added with, in
// adding order. GetContexts follows the choice instead: all of them without one, otherwise just
// the chosen one.
TEST(CollectionContext, OwnersGetTheHandlesAndTheContexts)
{
    Pair side(kSideBySide);
    side.sub[0]->platformHandle = reinterpret_cast<KRDeviceContext>(0x10);
    side.sub[1]->platformHandle = reinterpret_cast<KRDeviceContext>(0x20);
    TKRValueArray<TKRPlatformContextSpecifier> handles;
    side.collection->GetPlatformHandles(handles);
    ASSERT_EQ(handles.GetCount(), 2u);
    EXPECT_EQ(handles[0].handle, reinterpret_cast<KRDeviceContext>(0x10));
    EXPECT_EQ(handles[0].rect, kSideBySide[0]);
    EXPECT_EQ(handles[1].handle, reinterpret_cast<KRDeviceContext>(0x20));
    EXPECT_EQ(handles[1].rect, kSideBySide[1]);

    TKRCountedPtrArray<IKRGraphicContext> contexts;
    side.collection->GetContexts(contexts);
    ASSERT_EQ(contexts.GetCount(), 2u);
    // The cast makes both sides interface pointers, the type the array holds, before they are
    // compared.
    EXPECT_EQ(contexts[0], static_cast<IKRGraphicContext*>(side.sub[0].Get()));
    EXPECT_EQ(contexts[1], static_cast<IKRGraphicContext*>(side.sub[1].Get()));
    // Emptied first, so the count of 1 below can come only from the second call.
    contexts.Clear();
    side.collection->ClipToRect(TKRRect(1300, 10, 1310, 20));
    side.collection->GetContexts(contexts);
    ASSERT_EQ(contexts.GetCount(), 1u);
    EXPECT_EQ(contexts[0], static_cast<IKRGraphicContext*>(side.sub[1].Get()));
}

// With no sub-context added there is no first one to ask. Numbers come back as zero, pointers as
// null and rectangles as empty, and a string to be truncated stays as it was.
TEST(CollectionContext, AnEmptyCollectionAnswersNothingAndDrawsNothing)
{
    TKRCountedPtr<TKRCollectionGraphicContext> c;
    KRNewCollectionGraphicContext(&c);
    ASSERT_NE(c.Get(), nullptr);
    const TKRDynamicString text("abc");
    EXPECT_EQ(c->GetTextWidth(text), 0u);
    EXPECT_EQ(c->GetTextWidthF(text), 0.0f);
    EXPECT_EQ(c->GetTextWidthWithStyleF(text, TKRTextStyle()), 0.0f);
    EXPECT_EQ(c->GetCharIndexAtOffset(30, text), 0);
    EXPECT_EQ(c->GetTransparency(), 0.0f);
    EXPECT_EQ(c->GetPlatformHandle(), nullptr);
    EXPECT_EQ(c->GetTargetOffscreen(), nullptr);
    // The pointer starts out non-null, borrowing the address of text, so a null afterwards proves
    // that the call wrote to it. It is never read through.
    const TKRPixelBufferInfo* map = reinterpret_cast<const TKRPixelBufferInfo*>(&text);
    c->GetTargetPixelMap(map);
    EXPECT_EQ(map, nullptr);
    TKRFontInfo info;
    // A value other than zero beforehand shows that the info is cleared and not just left alone.
    info.ascent = 5;
    c->GetFontInfo(info);
    EXPECT_EQ(info.ascent, 0);
    TKRColorRGB16 colour(1, 2, 3);
    EXPECT_FALSE(c->GetPixelColor(colour, 0, 0));
    // This isn't empty at the start, so the collection has to write an empty rectangle into it.
    TKRRect bounds(1, 2, 3, 4);
    c->GetClipBounds(bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    // A limit of 1 would cut this text if anything could measure it; without a sub-context all six
    // characters stay.
    TKRDynamicString truncated("abcdef");
    c->TruncateText(truncated, 1, KRTruncateEnd);
    EXPECT_STREQ(truncated.GetCString(), "abcdef");
    // Runs every row of the table once more, now with no sub-context behind any of them; the calls
    // only have to return.
    for (const Slot& slot : Slots())
        slot.call(*c); // nothing to reach and nothing to crash
    TKRCountedPtrArray<IKRGraphicContext> contexts;
    c->GetContexts(contexts);
    EXPECT_EQ(contexts.GetCount(), 0u);
}

// Counts at namespace level, so that the destruction hook can reach it without a capture.
int g_destroyed = 0;

TEST(CollectionContext, TheSubContextsGoWithTheCollection)
{
    // The counter outlives the test, so a repeated run in the same process has to start from zero
    // again.
    g_destroyed = 0;
    {
        // The inner block ends the collection's life before the final count is checked.
        Pair side(kSideBySide);
        for (int i = 0; i < 2; ++i) {
            side.sub[i]->onDestroy = [](Rec*) { ++g_destroyed; };
            // One reference is the test's, in sub, and the other is the collection's.
            EXPECT_EQ(side.sub[i]->GetRefCount(), 2u) << "the collection holds one";
            // Drops the test's reference and leaves the collection as the only owner. The hook
            // must not have run yet, which the check after the loop confirms.
            side.sub[i] = nullptr;
        }
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 2);
}

} // namespace
