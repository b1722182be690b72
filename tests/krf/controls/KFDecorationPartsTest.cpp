// The line, rect and frame parts drawn into a 32-bit offscreen of the platform and read
// back pixel by pixel, the frame's shadow as a recording context sees it, and the rect
// part's border drawn again where its size changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "controls/KFFramePart.h"
#include "controls/KFLinePart.h"
#include "controls/KFRectPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"

namespace {

// Letters for the colours a picture may show: the scheme's 'BkCl' (m), 'BkVL' (v),
// black (k), white (.) and red or the colour a case names (r).
const std::string kKey = "mvk.r";
uint32_t gColours[5];

class Decorations : public ::testing::Test {
protected:
    void SetUp() override
    {
        gColours[0] = KRPixelCanvas::Of(KFSchemeColor(KFCode("BkCl")));
        gColours[1] = KRPixelCanvas::Of(KFSchemeColor(KFCode("BkVL")));
        gColours[2] = 0x000000;
        gColours[3] = 0xFFFFFF;
        gColours[4] = 0xFF0000;
        ASSERT_NE(gColours[0], gColours[1]);
    }
    template <class T> TKRCountedPtr<T> Make(int32_t width, int32_t height)
    {
        TKRCountedPtr<T> part;
        T::Create(part);
        part->SetSize(TKRPoint(width, height), false, false);
        return part;
    }
    // The part drawn into a white canvas of its size plus a margin of one pixel beyond
    // its right and bottom edges.
    KRPixelCanvas& Draw(TKFLeafPart* part)
    {
        TKRPoint size;
        part->GetSize(size);
        fCanvas.reset(new KRPixelCanvas(size.x + 1, size.y + 1));
        part->DrawContent(fCanvas->Context(), TKRRect(0, 0, size.x, size.y));
        return *fCanvas;
    }
    std::string Row(int32_t y, int32_t from, int32_t to)
    {
        return fCanvas->Row(y, from, to, kKey, gColours);
    }
    std::string Column(int32_t x, int32_t from, int32_t to)
    {
        return fCanvas->Column(x, from, to, kKey, gColours);
    }

    std::unique_ptr<KRPixelCanvas> fCanvas;
};

TEST_F(Decorations, ALineRunsAlongTheMiddleOfItsLongerSideEmbossedOrPlain)
{
    // A square part draws a horizontal line: 'BkCl' in row 5, 'BkVL' below it.
    TKRCountedPtr<TKFLinePart> square = Make<TKFLinePart>(10, 10);
    Draw(square);
    EXPECT_EQ(Column(3, 0, 11), ".....mv....");
    EXPECT_EQ(Row(5, 0, 11), "mmmmmmmmmm.");
    EXPECT_EQ(Row(6, 0, 11), "vvvvvvvvvv.");

    // Taller than wide: vertical, the light line to the right.
    TKRCountedPtr<TKFLinePart> tall = Make<TKFLinePart>(7, 12);
    Draw(tall);
    EXPECT_EQ(Row(4, 0, 8), "...mv...");
    EXPECT_EQ(Column(3, 0, 13), "mmmmmmmmmmmm.");

    // Not embossed: one line in 'BkCl'.
    square->SetEmbossed(false);
    Draw(square);
    EXPECT_EQ(Column(3, 0, 11), ".....m.....");
}

TEST_F(Decorations, ARectIsEtchedRaisedOrPlain)
{
    TKRCountedPtr<TKFRectPart> rect = Make<TKFRectPart>(10, 8);
    rect->SetColor(TKRColorRGB16(0xFFFF, 0, 0));
    // Etched: the dark outline one pixel up and left of the light one.
    Draw(rect);
    EXPECT_EQ(Row(0, 0, 11), "mmmmmmmmm..");
    EXPECT_EQ(Row(3, 0, 11), "mv......mv.");
    EXPECT_EQ(Row(7, 0, 11), ".vvvvvvvvv.");

    // Raised: the colour along the right and bottom, 'BkVL' along the left and top.
    rect->SetSunken(false);
    Draw(rect);
    EXPECT_EQ(Row(0, 0, 11), "vvvvvvvvvr.");
    EXPECT_EQ(Row(3, 0, 11), "v........r.");
    EXPECT_EQ(Row(7, 0, 11), "vrrrrrrrrr.");

    // Not embossed: one outline in the colour.
    rect->SetEmbossed(false);
    Draw(rect);
    EXPECT_EQ(Row(0, 0, 11), "rrrrrrrrrr.");
    EXPECT_EQ(Row(3, 0, 11), "r........r.");
}

TEST_F(Decorations, AThickBorderHasItsInnerBevelFromThicknessFour)
{
    TKRCountedPtr<TKFRectPart> rect = Make<TKFRectPart>(20, 16);
    rect->SetThickBorder(true);
    rect->SetThickness(3);
    Draw(rect);
    // Outside frame, the light edge at 1, the inside frame at 3; nothing at 2.
    EXPECT_EQ(Row(8, 0, 5), "kv.k.");
    EXPECT_EQ(Row(8, 15, 21), ".k.mk.") << "the right: inside, nothing, 'BkCl' at 18";

    rect->SetThickness(4);
    Draw(rect);
    // The inner edge in reverse: 'BkCl' just outside the inside frame on the left,
    // 'BkVL' on its right.
    EXPECT_EQ(Row(8, 0, 6), "kv.mk.");
    EXPECT_EQ(Row(8, 14, 21), ".kv.mk.");
}

TEST_F(Decorations, AFrameDrawsTheSidesOfItsKindOverItsFill)
{
    struct Case {
        int16_t kind;
        std::string top, middle, bottom;
    };
    const Case cases[] = {
        {15, "kkkkkkkkkk.", "k........k.", "kkkkkkkkkk."},
        // Left and right: each side's line ends short of its last point.
        {5, "k..........", "k........k.", ".........k."},
        {8, ".kkkkkkkkk.", "...........", "..........."},
        {0, "rrrrrrrrrr.", "rrrrrrrrrr.", "rrrrrrrrrr."},
    };
    TKRCountedPtr<TKFFramePart> frame = Make<TKFFramePart>(10, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        frame->SetFrameKind(c.kind);
        frame->SetFillRole(0);
        if (c.kind == 0) {
            // Only the fill, in the scheme colour of its role ('BkVD').
            frame->SetFillRole(25);
            gColours[4] = KRPixelCanvas::Of(KFSchemeRoleColor(25));
        }
        Draw(frame);
        EXPECT_EQ(Row(0, 0, 11), c.top);
        EXPECT_EQ(Row(4, 0, 11), c.middle);
        EXPECT_EQ(Row(7, 0, 11), c.bottom);
    }
    gColours[4] = 0xFF0000;
}

TEST_F(Decorations, AFrameShadowFadesUnderTheTopEdgeAndTheTransparencyIsReset)
{
    TKRCountedPtr<TKFFramePart> frame = Make<TKFFramePart>(40, 30);
    frame->SetShadow(1);
    frame->SetFrameWidth(2);
    TKRColorRGB16 red(0xFFFF, 0, 0);
    frame->SetFrameColor(red);
    for (int16_t kind : {int16_t(15), int16_t(13)}) {
        frame->SetFrameKind(kind);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        frame->DrawContent(context, TKRRect(0, 0, 40, 30));
        const std::string end = std::to_string(kind == 15 ? 40 : 39);
        // The pen's and the shadow's calls, in order.
        std::vector<std::string> seen;
        for (const std::string& call : context->Calls())
            for (const char* name :
                 {"SetDefaultPen", "SetPen(", "SetPenColor", "SetTransparency", "DrawLine"})
                if (call.rfind(name, 0) == 0)
                    seen.push_back(call);
        const std::string black = "SetPenColor(" + KRRecordingContext::Text(g_KRBlackColor) + ")";
        // The recording context sets the default pen through SetPen.
        const std::string defaultPen =
            "SetPen(4, 0, 1, " + KRRecordingContext::Text(g_KRBlackColor) + ")";
        const std::vector<std::string> expected = {
            "SetDefaultPen()",
            defaultPen,
            "SetPen(4, 0, 2, " + KRRecordingContext::Text(red) + ")",
            black,
            "SetTransparency(0.7)",
            "DrawLine(1, 1, " + end + ", 1)",
            "SetTransparency(0.8)",
            "DrawLine(2, 2, " + end + ", 2)",
            "SetTransparency(0.9)",
            "DrawLine(3, 3, " + end + ", 3)",
            "SetTransparency(0)",
            "SetDefaultPen()",
            defaultPen,
        };
        ASSERT_GE(seen.size(), expected.size());
        // The saved colours come back last.
        EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected)
            << kind;
    }
}

TEST(RectPartSize, AGrownBorderIsInvalidatedAlongItsNewEdgesToo)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 200));
    TKRCountedPtr<TKFRectPart> rect;
    TKFRectPart::Create(rect);
    window->AddChild(rect);
    rect->SetBounds(TKRRect(10, 10, 60, 40), false, false);
    rect->SetThickBorder(true);
    rect->SetThickness(5);
    window->passOrder = {rect.Get()};
    window->MarkVisibilityStale();
    window->invalidated.clear();
    rect->SetBounds(TKRRect(10, 10, 80, 50), true, false);
    // The bands of the thickness inside the old right and bottom edges are among them.
    const std::vector<TKRRect>& seen = window->invalidated;
    EXPECT_NE(std::find(seen.begin(), seen.end(), TKRRect(55, 10, 60, 40)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), TKRRect(10, 35, 60, 40)), seen.end());

    // Moved, nothing more than the leaf part's own invalidation.
    window->invalidated.clear();
    rect->SetBounds(TKRRect(20, 10, 90, 50), true, false);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), TKRRect(75, 10, 80, 50)), seen.end());
    window->Close();
}

} // namespace
