// The balloon: its frame and title as a recording context sees them (7 pixels a
// character) and as pixels, a disabled title, the bands a resize invalidates, and its
// record: the three tokens after the children, the children read back only with
// 'IsNd', and records read back and written byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/KFBalloonPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"

namespace kfballoonparttest {

using Rec = KRRecordingContext;

// The right and bottom edges in Frame, 98 and 58 for one pass and 99 and 59 for the other, follow
// from this 100 by 60 size; change both together.
TKRCountedPtr<TKFBalloonPart> Balloon(const char* title, bool checkBox = false)
{
    TKRCountedPtr<TKFBalloonPart> balloon;
    TKFBalloonPart::Create(balloon);
    balloon->SetSize(TKRPoint(100, 60), false, false);
    balloon->SetTitle(TKRString63(title));
    balloon->SetCheckBoxIndent(checkBox);
    return balloon;
}

// The pen's calls and the lines, then the title's, in order.
std::vector<std::string> Drawn(TKFBalloonPart* balloon)
{
    TKRCountedPtr<Rec> context;
    TKRCountedPtrOut<Rec>(&context).AdoptNew(new Rec);
    balloon->DrawContent(context, TKRRect(0, 0, 100, 60));
    // No name in the list below is the start of another, so a call is added at most once; calls of
    // other kinds are dropped.
    std::vector<std::string> seen;
    for (const std::string& call : context->Calls())
        for (const char* name : {"SetPenColor", "MoveTo", "LineTo", "SetTransparency",
                                 "DrawTextInRect", "SetTextColor"})
            if (call.rfind(name, 0) == 0)
                seen.push_back(call);
    return seen;
}

std::string Pen(uint32_t role) { return "SetPenColor(" + Rec::Text(KFSchemeColor(role)) + ")"; }

// One pass of the frame (l, t, r, b) with the gap of the top edge.
std::vector<std::string> Pass(int32_t l, int32_t t, int32_t r, int32_t b, int32_t gapStart,
                              int32_t gapEnd)
{
    auto at = [](const char* name, int32_t x, int32_t y) {
        return std::string(name) + "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    // From the top left corner to the gap, over it with the pen up, on to the right, down, back
    // left and up to the start. With gapStart equal to gapEnd, as 8 and 8 for an untitled balloon,
    // the move goes nowhere and the edge is closed.
    return {at("MoveTo", l, t), at("LineTo", gapStart, t), at("MoveTo", gapEnd, t),
            at("LineTo", r, t), at("LineTo", r, b),        at("LineTo", l, b),
            at("LineTo", l, t)};
}

std::vector<std::string> Frame(int32_t top, int32_t gapEnd, const std::string& title,
                               const std::string& titleRect)
{
    std::vector<std::string> out = {"SetTextColor(" + Rec::Text(KFSchemeRoleColor(31)) + ")",
                                    Pen(KFCode("BkVL"))};
    // The 'BkVL' pass lies one pixel right and down and comes first, so the 'BkCl' pass covers it
    // where they cross. With top 8 and gapEnd 33 they start at (1, 9) and (0, 8), and both break
    // between x 8 and 33.
    for (const std::string& s : Pass(1, top + 1, 99, 59, 8, gapEnd))
        out.push_back(s);
    out.push_back(Pen(KFCode("BkCl")));
    for (const std::string& s : Pass(0, top, 98, 58, 8, gapEnd))
        out.push_back(s);
    out.push_back(Pen(KFCode("BkCl")));
    // The saved colours come back.
    out.push_back("SetPenColor(" + Rec::Text(TKRColorRGB16(0, 0, 0)) + ")");
    out.push_back("DrawTextInRect(" + titleRect + ", \"" + title + "\", 1, 12)");
    // Sent for an enabled balloon too. The title and this reset must stay the last two entries,
    // since the disabled test inserts its own call two places before the end.
    out.push_back("SetTransparency(0)");
    return out;
}

TEST(BalloonDrawing, TheFrameHasItsGapAndTheTitleItsPlaceByTitleAndIndent)
{
    // The title rectangle's right side is its left plus 7 a character plus 2: 28 + 21 + 2 = 51
    // with the indent, 10 + 0 + 2 = 12 untitled. A titled frame ends its gap at the same x; an
    // untitled one closes at 8 instead. The top of 8 is half the rectangle's height of 16.
    const struct {
        const char* name;
        const char* title;
        bool checkBox;
        int32_t top, gapEnd;
        const char* titleRect;
    } cases[] = {
        {"no title: closed, on the top edge", "", false, 0, 8, "[10 0 12 16]"},
        {"\"abc\": 8 down, the gap to 10 + 21 + 2", "abc", false, 8, 33, "[10 0 33 16]"},
        {"with 'Chck' 18 further", "abc", true, 8, 51, "[28 0 51 16]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen = Drawn(Balloon(c.title, c.checkBox));
        // The colours are restored by setting them back: the last pen call is the
        // restored one, before the title.
        std::vector<std::string> expected = Frame(c.top, c.gapEnd, c.title, c.titleRect);
        ASSERT_GE(seen.size(), expected.size());
        EXPECT_EQ(seen, expected);
    }
}

TEST(BalloonDrawing, ADisabledBalloonDrawsFullLinesAndItsTitleHalfFaded)
{
    TKRCountedPtr<TKFBalloonPart> balloon = Balloon("abc");
    balloon->SetEnabled(false);
    std::vector<std::string> expected = Frame(8, 33, "abc", "[10 0 33 16]");
    // Two places before the end is the DrawTextInRect entry, so the fade comes after the frame's
    // lines and the restored pen: the lines stay at full strength and just the title is faded.
    expected.insert(expected.end() - 2, "SetTransparency(0.5)");
    EXPECT_EQ(Drawn(balloon), expected);
}

TEST(BalloonDrawing, AnUntitledBalloonIsAClosedEtchedRectangleOnItsTopEdge)
{
    TKRCountedPtr<TKFBalloonPart> balloon = Balloon("");
    KRPixelCanvas canvas(101, 61);
    balloon->DrawContent(canvas.Context(), TKRRect(0, 0, 100, 60));
    const uint32_t colours[2] = {KRPixelCanvas::Of(KFSchemeColor(KFCode("BkCl"))),
                                 KRPixelCanvas::Of(KFSchemeColor(KFCode("BkVL")))};
    const std::string key = "mv";
    EXPECT_EQ(canvas.Row(0, 0, 100, key, colours), std::string(99, 'm') + ".");
    // The light top line runs from column 1 to 99, but the dark right edge, drawn later, takes
    // column 98: one m, 97 v, then m and v.
    EXPECT_EQ(canvas.Row(1, 0, 100, key, colours), "m" + std::string(97, 'v') + "mv");
    EXPECT_EQ(canvas.Row(30, 0, 3, key, colours), "mv.");
    EXPECT_EQ(canvas.Row(30, 97, 101, key, colours), ".mv.");
    EXPECT_EQ(canvas.Row(58, 0, 100, key, colours), std::string(99, 'm') + "v");
    EXPECT_EQ(canvas.Row(59, 0, 101, key, colours), "." + std::string(99, 'v') + ".");
}

TEST(BalloonDrawing, ATitledBalloonBreaksItsTopEdgeForTheTitle)
{
    TKRCountedPtr<TKFBalloonPart> balloon = Balloon("abc");
    KRPixelCanvas canvas(101, 61);
    const int32_t width = static_cast<int32_t>(canvas.Context()->GetTextWidth(TKRString15("abc")));
    balloon->DrawContent(canvas.Context(), TKRRect(0, 0, 100, 60));
    const uint32_t colours[1] = {KRPixelCanvas::Of(KFSchemeColor(KFCode("BkCl")))};
    const std::string edge = canvas.Row(8, 0, 99, "m", colours);
    // The dark edge up to the gap's start and from its end, none between.
    const int32_t gapEnd = 10 + width + 2;
    EXPECT_EQ(edge.substr(0, 8), std::string(8, 'm')) << edge;
    // The search starts at 9 because a line paints its end point too, as column 98 of the untitled
    // frame shows, so the dark line may reach into column 8.
    EXPECT_EQ(edge.find('m', 9), size_t(gapEnd)) << edge;
    EXPECT_EQ(canvas.Row(0, 0, 99, "m", colours), std::string(99, '.')) << "nothing on row 0";
}

TEST(BalloonSize, AResizeKeepingTheTopLeftInvalidatesTwoPixelBandsAMoveNone)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 200));
    TKRCountedPtr<TKFBalloonPart> balloon = Balloon("abc");
    window->AddChild(balloon);
    balloon->SetBounds(TKRRect(10, 10, 110, 70), false, false);
    window->passOrder = {balloon.Get()};
    window->MarkVisibilityStale();
    window->invalidated.clear();
    balloon->SetBounds(TKRRect(10, 10, 130, 90), true, false);
    // This refers to the window's own list, so it and the lambda below follow each clear and each
    // later call.
    const std::vector<TKRRect>& seen = window->invalidated;
    auto has = [&](const TKRRect& r) {
        return std::find(seen.begin(), seen.end(), r) != seen.end();
    };
    // The old bounds end at 110 and 70, so the bands run from 108 to 110 and from 68 to 70: the
    // old frame's right and bottom lines lie there and would otherwise stay visible inside the
    // larger balloon.
    EXPECT_TRUE(has(TKRRect(108, 10, 110, 70))) << "the old right edge's band";
    EXPECT_TRUE(has(TKRRect(10, 68, 110, 70))) << "the old bottom edge's band";

    // Moved: no band of the new right edge beyond the leaf part's own invalidation.
    window->invalidated.clear();
    // The size stays 120 by 80 and the left moves from 10 to 20; neither the new right band nor
    // the old one, 128 to 130, may appear as a rectangle of its own.
    balloon->SetBounds(TKRRect(20, 10, 140, 90), true, false);
    EXPECT_FALSE(has(TKRRect(138, 10, 140, 90)));
    EXPECT_FALSE(has(TKRRect(128, 10, 130, 90)));
    // Without invalidation, nothing at all.
    window->invalidated.clear();
    balloon->SetBounds(TKRRect(20, 10, 150, 90), false, false);
    EXPECT_TRUE(seen.empty());
    window->Close();
}

// A balloon titled "Group" with 'Chck' and one child, written.
std::string WrittenBalloon()
{
    TKRCountedPtr<TKFBalloonPart> balloon = Balloon("Group", true);
    TKRCountedPtr<TKFLeafPart> child;
    TKFLeafPart::Create(child);
    child->SetPartID(KFCode("kid1"));
    balloon->AddChild(child);
    const std::string written = KFWrittenRecord(balloon);
    balloon->AsPart()->Close();
    return written;
}

TEST(BalloonRecord, ChckTitlAndIsNdFollowTheChildrenInThatOrder)
{
    TKRCountedPtr<TKFBalloonPart> made;
    TKFBalloonPart::Create(made);
    EXPECT_STREQ(made->GetClassName(), "TKFBallonPart");
    EXPECT_EQ(made->GetSectionKey(), KFCode("Baln"));
    EXPECT_FALSE(made->HoldsChildren());
    EXPECT_FALSE(made->HasCheckBoxIndent());

    const std::string written = WrittenBalloon();
    EXPECT_EQ(written.find("RClN \"TKFBallonPart\"\r\nBaln {\r\n"), written.find("RClN"))
        << written;
    const size_t child = written.find("Chld {");
    const size_t included = written.find("CInN 1\r\n");
    const size_t check = written.find("Chck 1\r\n");
    const size_t title = written.find("Titl \"Group\"\r\n");
    const size_t holds = written.find("IsNd 1\r\n");
    ASSERT_NE(holds, std::string::npos) << written;
    // npos is the largest value, so with holds known to be found this rising chain also proves
    // that the other four were found. The check of holds must come first, because substr throws on
    // npos.
    EXPECT_LT(child, included);
    EXPECT_LT(included, check);
    EXPECT_LT(check, title);
    EXPECT_LT(title, holds);
    EXPECT_EQ(written.substr(holds), "IsNd 1\r\n}\r\n}\r\n") << "the last tokens of the section";

    // Read back: the same balloon, written byte for byte once read.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    auto* balloon = dynamic_cast<TKFBalloonPart*>(read.Get());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(std::string(balloon->GetTitle().GetCString()), "Group");
    EXPECT_TRUE(balloon->HasCheckBoxIndent());
    EXPECT_TRUE(balloon->HoldsChildren());
    EXPECT_EQ(balloon->GetChildCount(), 1);
    const std::string again = KFWrittenRecord(read);
    EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(again)), again);
    read->AsPart()->Close();
}

TEST(BalloonRecord, ChildrenAfterTheBlockAreReadOnlyWithIsNd)
{
    // An older record: version 0, no children in the section, one after it.
    TKRCountedPtr<TKFLeafPart> kid;
    TKFLeafPart::Create(kid);
    kid->SetPartID(KFCode("kid1"));
    const std::string childRecord = KFWrittenRecord(kid);
    // The flag goes last in the Baln section, and the Chld block with its count stands after that
    // section's closing brace. The section has no children of its own, so a child can come from
    // that block alone.
    auto record = [&](const std::string& flag) {
        return KFPartRecord("TKFBallonPart", "Baln {\r\nTitl \"Old\"\r\n" + flag +
                                                 "}\r\nChld {\r\nCCnt 1\r\n" + childRecord +
                                                 "}\r\n");
    };
    const struct {
        const char* flag;
        int32_t children;
    } cases[] = {{"", 0}, {"IsNd 0\r\n", 0}, {"IsNd 1\r\n", 1}};
    // A missing IsNd counts as 0: the child record is there in all three rows, but in two of them
    // it is passed over without an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record(c.flag));
        auto* balloon = dynamic_cast<TKFBalloonPart*>(read.Get());
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(std::string(balloon->GetTitle().GetCString()), "Old");
        EXPECT_EQ(balloon->GetChildCount(), c.children);
        // Written again it holds its children, and says so.
        const std::string written = KFWrittenRecord(read);
        // Chck was absent and is written as 0, and IsNd becomes 1 even where the record read said
        // 0. The brace at the end of the search shows that it is the section's last token.
        EXPECT_NE(written.find("CInN 1\r\nChck 0\r\nTitl \"Old\"\r\nIsNd 1\r\n}"),
                  std::string::npos)
            << written;
        read->AsPart()->Close();
    }
}

} // namespace kfballoonparttest
