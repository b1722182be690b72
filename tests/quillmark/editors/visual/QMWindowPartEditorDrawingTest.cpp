// The visual editor's overlay through a recording context: ID labels and their boxes,
// part frames only with their option, selection frames and handles, the drop highlight
// and the marquee; and the exact rectangles each change invalidates.
#include "KRGlobals.h"
#include "QMVisualEditorTestSupport.h"
#include "editors/visual/QMPartDragDrop.h"
#include "support/KRPixelCanvas.h"
#include "windows/KFDesktopWindow.h"

namespace qmwindowparteditordrawingtest {

using namespace qmtest;

using Strings = std::vector<std::string>;

std::string Label(int32_t id) { return KRRecordingContext::Text(QMPartIDLabel(id)); }

// The calls after the first one that holds the text.
Strings CallsFrom(const KRRecordingContext& context, const std::string& text)
{
    const Strings& all = context.Calls();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].find(text) != std::string::npos)
            return Strings(all.begin() + long(i), all.end());
    return {};
}

int CountParts(TKFLeafPart* part)
{
    int n = 1;
    if (part->IsNodePart()) {
        TKRCountedPtrArray<TKFLeafPart>& children = static_cast<TKFNodePart*>(part)->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            n += CountParts(children[i]);
    }
    return n;
}

int CountHolding(const KRRecordingContext& context, const std::string& text)
{
    int n = 0;
    for (const std::string& call : context.Calls())
        n += call.find(text) != std::string::npos;
    return n;
}

class VisualOverlay : public VisualEditorFixture {
protected:
    void Draw(KRRecordingContext& context)
    {
        TKRRect all;
        window->GetLocalBounds(all);
        window->DrawInContext(&context, all);
    }
};

TEST(VisualOverlayLabels, IDsAboveAAAAAreFourCharactersOthersDecimal)
{
    const struct {
        int32_t id;
        const char* label;
    } rows[] = {
        {0x41414141, "\"1094795585\""},
        {0x41414142, "\"AAAB\""},
        {0x7A7A7A7A, "\"zzzz\""},
        {0, "\"0\""},
        {128, "\"128\""},
        {-3, "\"-3\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Label(row.id), row.label) << row.id;
}

TEST(VisualOverlayLabels, TheBoxIsCentredWithHalvesRoundedDown)
{
    // A 6 x 6 part with a 28-pixel label, ascent 10, descent 3: 32 x 17 round (3, 3).
    EXPECT_EQ(KRRecordingContext::Text(QMPartIDLabelBox(TKRRect(200, 100, 206, 106), 28, 10, 3)),
              "[187 95 219 112]");
    // Odd bounds: the centre rounds down too.
    EXPECT_EQ(KRRecordingContext::Text(QMPartIDLabelBox(TKRRect(0, 0, 5, 5), 1, 1, 0)),
              "[0 0 5 5]");
}

TEST_F(VisualOverlay, FramesAndLabelsOnlyWithTheirOptions)
{
    const std::string framePen = "SetPen(4, 1, 1, rgb(0000,0000,0000))";
    const std::string labelFlags = ", 2, 7)";
    int plainFrames = 0;
    {
        KRRecordingContext context;
        Draw(context);
        plainFrames = context.Count("FrameRect");
        EXPECT_EQ(CountHolding(context, framePen), 0);
        EXPECT_EQ(CountHolding(context, labelFlags), 0);
    }
    ASSERT_TRUE(window->DoCommand(QMShowFramesCommand));
    {
        KRRecordingContext context;
        Draw(context);
        EXPECT_EQ(context.Count("FrameRect") - plainFrames, CountParts(root))
            << "every part of the tree";
        EXPECT_GE(CountParts(root), 6);
        const Strings after = CallsFrom(context, framePen);
        ASSERT_GE(after.size(), 2u);
        // Drawn at the root's bounds in the tree's root coordinates, as the context is.
        const TKRPoint a = TreeRoot(TKRPoint(0, 0)), z = TreeRoot(TKRPoint(300, 200));
        EXPECT_EQ(after[1],
                  "FrameRect(" + KRRecordingContext::Text(TKRRect(a.x, a.y, z.x, z.y)) + ")");
        EXPECT_EQ(CountHolding(context, labelFlags), 0);
    }
    ASSERT_TRUE(window->DoCommand(QMShowFramesCommand));
    ASSERT_TRUE(window->DoCommand(QMShowPartIDsCommand));
    {
        KRRecordingContext context;
        Draw(context);
        EXPECT_EQ(CountHolding(context, framePen), 0);
        const int parts = CountParts(root);
        EXPECT_EQ(CountHolding(context, labelFlags), parts);
        EXPECT_EQ(CountHolding(context, "SetTextColor(rgb(ffff,0000,0000))"), parts);
        EXPECT_EQ(CountHolding(context, "SetBackColor(rgb(ffff,ffff,ffff))"), parts);
        // The small part's label keeps its full size, centred on the part.
        KRRecordingContext measure;
        measure.SetTextStyle(g_KRDefaultTextStyle);
        TKRFontInfo info;
        measure.GetFontInfo(info);
        const TKRRect box = QMPartIDLabelBox(InRoot(kSmallPartID), 4 * measure.charWidth,
                                             info.ascent, info.descent);
        EXPECT_EQ(CountHolding(context, "DrawTextInRect(" + KRRecordingContext::Text(box) +
                                            ", \"AAAB\", 2, 7)"),
                  1);
        EXPECT_EQ(CountHolding(context, "\"14\", 2, 7)"), 1) << "a child's label";
    }
}

TEST_F(VisualOverlay, SelectionFramesAreBlueWithGreenHandles)
{
    Select({12});
    KRRecordingContext context;
    Draw(context);
    const Strings after = CallsFrom(context, "rgb(0000,0000,ffff)");
    ASSERT_GE(after.size(), 6u);
    EXPECT_EQ(after[0].rfind("SetPen(", 0), 0u) << after[0];
    EXPECT_EQ(after[1], "FrameRect([0 0 80 20])");
    const std::string green = ", rgb(0000,ffff,0000))";
    EXPECT_EQ(after[2], "FillRectWithColor([0 0 4 4]" + green);
    EXPECT_EQ(after[3], "FillRectWithColor([76 0 80 4]" + green);
    EXPECT_EQ(after[4], "FillRectWithColor([0 16 4 20]" + green);
    EXPECT_EQ(after[5], "FillRectWithColor([76 16 80 20]" + green);
    EXPECT_EQ(CountHolding(context, green), 4) << "one selected part";
}

TEST_F(VisualOverlay, DeselectingInvalidatesExactlyTheFrameAndHandles)
{
    Select({12});
    window->invalidated.clear();
    ASSERT_TRUE(window->SelectPart(Part(12), false));
    // The button is (50, 40)-(130, 60) in the root.
    EXPECT_EQ(window->invalidated, (Strings{
                                       WindowRect(50, 40, 54, 44),
                                       WindowRect(126, 40, 130, 44),
                                       WindowRect(50, 56, 54, 60),
                                       WindowRect(126, 56, 130, 60),
                                       WindowRect(54, 40, 126, 41),
                                       WindowRect(54, 59, 126, 60),
                                       WindowRect(50, 44, 51, 56),
                                       WindowRect(129, 44, 130, 56),
                                   }));
}

TEST_F(VisualOverlay, MarqueeAndHighlightInvalidateTheirBorderStrips)
{
    window->SetMarquee(TKRRect(10, 20, 50, 60));
    EXPECT_EQ(window->invalidated,
              (Strings{"[10 20 50 22]", "[10 20 12 60]", "[10 58 50 60]", "[48 20 50 60]"}));
    window->invalidated.clear();
    window->SetMarquee(TKRRect(0, 0, 0, 0));
    EXPECT_EQ(window->invalidated.size(), 4u) << "the old border goes";
    EXPECT_EQ(window->invalidated[2], "[10 58 50 60]");

    window->invalidated.clear();
    window->SetDropHighlight(Part(13));
    // Invalidated in the window's own coordinates, whatever its place in the tree.
    TKRRect c = QMScreenBounds(Part(13));
    window->ScreenToLocalRect(c);
    auto text = [](int32_t l, int32_t t, int32_t r, int32_t b) {
        return KRRecordingContext::Text(TKRRect(l, t, r, b));
    };
    const Strings strips = {
        text(c.left, c.top, c.right, c.top + 6), text(c.left, c.top, c.left + 6, c.bottom),
        text(c.left, c.bottom - 6, c.right, c.bottom), text(c.right - 6, c.top, c.right, c.bottom)};
    EXPECT_EQ(window->invalidated, strips);
    window->invalidated.clear();
    window->SetDropHighlight(nullptr);
    EXPECT_EQ(window->invalidated, strips);
    EXPECT_EQ(window->GetDropHighlight(), nullptr);
}

TEST_F(VisualOverlay, HighlightAndMarqueeAreDrawnOverTheTree)
{
    window->SetDropHighlight(Part(13));
    window->SetMarquee(TKRRect(20, 30, 90, 70));
    KRRecordingContext context;
    Draw(context);
    const TKRRect c = InRoot(13);
    const Strings after = CallsFrom(context, "SetPen(4, 0, 3, rgb(0000,8888,aaaa))");
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1], "FrameRect(" +
                            KRRecordingContext::Text(
                                TKRRect(c.left + 2, c.top + 2, c.right - 2, c.bottom - 2)) +
                            ")");
    EXPECT_EQ(CountHolding(context, "FrameRect([20 30 90 70])"), 1);
    // Nothing of the overlay outside the update.
    KRRecordingContext missed;
    window->DrawInContext(&missed, TKRRect(290, 0, 300, 5));
    EXPECT_EQ(CountHolding(missed, "rgb(0000,8888,aaaa)"), 0);
    EXPECT_EQ(CountHolding(missed, "FrameRect([20 30 90 70])"), 0);
}

// The same overlay in the pixels of a 32-bit offscreen drawn by the platform's context.
TEST_F(VisualOverlay, FramesAndHandlesInThePixels)
{
    // On the desktop, as every editor window is: a part clips to what its window shows.
    desktop->Get()->AddWindowToLayer(KFLayerDocument, window.Get());
    KRPixelCanvas canvas(640, 480);
    ASSERT_NE(canvas.Context(), nullptr);
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFFFFFF, 0x000000};
    const std::string key = "bgwk";
    Select({12});
    window->DrawSelectionFrame(window->GetSelection()[0], canvas.Context(), true, nullptr);
    // Part 12 covers (50, 40)-(130, 60) of the root: its top row from 4 before to 4 past,
    // in the tree's root coordinates, which the context draws in.
    const TKRPoint a = TreeRoot(TKRPoint(50, 40));
    const std::string top = canvas.Row(a.y, a.x - 2, a.x + 82, key, colours);
    EXPECT_EQ(top, "ww" + std::string(4, 'g') + std::string(72, 'b') + std::string(4, 'g') + "ww");
    // Inside: a handle's second row, then white between the left and right edges.
    EXPECT_EQ(canvas.Row(a.y + 3, a.x, a.x + 6, key, colours), "ggggww");
    EXPECT_EQ(canvas.Row(a.y + 10, a.x - 1, a.x + 81, key, colours),
              "wb" + std::string(78, 'w') + "bw");
    EXPECT_EQ(canvas.Column(a.x + 40, a.y - 1, a.y + 21, key, colours),
              "wb" + std::string(18, 'w') + "bw");

    // The part frames: dashed black round each part, nothing inside.
    KRPixelCanvas frames(640, 480);
    window->DoCommand(QMShowFramesCommand);
    TKRRect inRoot;
    root->GetLocalBounds(inRoot);
    window->DrawPartOverlay(root, frames.Context(), inRoot);
    const TKRPoint b = TreeRoot(TKRPoint(10, 10));
    const std::string edge = frames.Row(b.y, b.x, b.x + 80, key, colours);
    EXPECT_NE(edge.find('k'), std::string::npos) << edge;
    EXPECT_NE(edge.find('w'), std::string::npos) << "dashed: " << edge;
    EXPECT_EQ(edge.find_first_not_of("kw"), std::string::npos) << edge;
    EXPECT_EQ(frames.Row(b.y + 10, b.x + 1, b.x + 79, key, colours), std::string(78, 'w'));
    EXPECT_EQ(frames.Pixel(b.x - 1, b.y + 10), 0xFFFFFFu) << "nothing outside";
    desktop->Get()->RemoveWindow(window.Get());
}

} // namespace qmwindowparteditordrawingtest
