// The Windows graphic context headless: it draws into a 32-bit top-down DIB section in
// a memory device context and the bits are read back. Text depends on the fonts the
// font mapper picks, so it is checked through sizes and ink, with tolerances.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KRPlatformFont.h"
#include "KRPolygon.h"
#include "KRTextStyle.h"
#include "TWIN_KRGraphicContext.h"
#include "support/KRTestDIB.h"

namespace {

// Pixels read from the DIB have red in the highest of three bytes, 0xRRGGBB. A GDI colour has red
// in the lowest byte, so these constants cannot be compared with what KRGDIColor or RGB returns.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Channels are 16 bits wide and only their high byte reaches the device, so 0xFF00 already gives a
// full 0xFF in the pixel.
const TKRColorRGB16 kRed(0xFF00, 0, 0);
const TKRColorRGB16 kGreen(0, 0xFF00, 0);
const TKRColorRGB16 kBlue(0, 0, 0xFF00);
constexpr uint32_t kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF;

// A context on a white DIB of its own.
struct Canvas {
    // The order of the members matters. They are destroyed in reverse, so the context goes first
    // and can still put the old font, brush and pen back into the DIB's device context.
    KRTestDIB dib;
    TKRCountedPtr<TKRGraphicContext> context;
    explicit Canvas(int32_t width = 40, int32_t height = 40, uint32_t fill = kWhite)
        : dib(width, height, fill)
    {
        KRNewWindowsGraphicContext(dib.GetDC(), &context);
    }
    // The cast holds because the constructor makes the context with KRNewWindowsGraphicContext. It
    // gives access to calls that the tests make on the Windows class, such as SetBaseClipRegion
    // and CopyBitsFromContext.
    TWIN_KRGraphicContext* Windows() const
    {
        return static_cast<TWIN_KRGraphicContext*>(context.Get());
    }
};

TKRDynamicString Text(const char* utf8) { return TKRDynamicString(utf8); }

TEST(WinGraphicContext, ColoursAreTheHighBytesOfTheChannels)
{
    // The low bytes are dropped, not rounded: 0x12FF gives 0x12 in the lowest byte, 0x34FF gives
    // 0x34 above it and 0x56FF gives 0x56 on top, which makes 0x563412.
    EXPECT_EQ(KRGDIColor(TKRColorRGB16(0x12FF, 0x34FF, 0x56FF)), 0x563412u);
    EXPECT_EQ(KRGDIColor(TKRColorRGB16(0xFFFF, 0, 0x0100)), 0x0100FFu);
}

TEST(WinGraphicContext, ConstructionSelectsTheDialogFontAndABlackBrush)
{
    KRTestDIB dib(8, 8);
    // These handles are taken before a context exists. They are what the device must hold again
    // once the context is gone.
    HGDIOBJ font = GetCurrentObject(dib.GetDC(), OBJ_FONT);
    HGDIOBJ brush = GetCurrentObject(dib.GetDC(), OBJ_BRUSH);
    HGDIOBJ pen = GetCurrentObject(dib.GetDC(), OBJ_PEN);
    {
        // The inner block limits the life of the context. Its counted pointer drops the last
        // reference at the closing brace, so the restoring is done before the handles are compared
        // below.
        TKRCountedPtr<TKRGraphicContext> context;
        KRNewWindowsGraphicContext(dib.GetDC(), &context);
        auto* windows = static_cast<TWIN_KRGraphicContext*>(context.Get());
        EXPECT_EQ(windows->GetFont(), KRGetDialogFont());
        // The dialog font is shared, so the context must not count it as its own to delete.
        EXPECT_FALSE(windows->OwnsFont());
        EXPECT_EQ(GetCurrentObject(dib.GetDC(), OBJ_FONT), KRGetDialogFont());
        EXPECT_EQ(GetBkMode(dib.GetDC()), TRANSPARENT);
        EXPECT_EQ(GetCurrentObject(dib.GetDC(), OBJ_BRUSH), windows->GetPaintBrush());
        LOGBRUSH logical = {};
        ASSERT_NE(GetObjectW(windows->GetPaintBrush(), sizeof logical, &logical), 0);
        EXPECT_EQ(logical.lbColor, RGB(0, 0, 0));
        // The starting values all differ from the expected 4, 0 and 1, so a GetPen that wrote
        // nothing would be noticed.
        uint32_t mode = 0, pattern = 9, width = 0;
        TKRColorRGB16 colour(1, 1, 1);
        context->GetPen(mode, pattern, width, colour);
        EXPECT_EQ(mode, 4u);
        EXPECT_EQ(pattern, 0u);
        EXPECT_EQ(width, 1u);
        // Paint with the first brush: black, although the fill colour reads light grey.
        context->PaintRect(TKRRect(0, 0, 2, 2));
        EXPECT_EQ(dib.Pixel(1, 1), kBlack);
        TKRColorRGB16 fill(0, 0, 0);
        context->GetFillColor(fill);
        EXPECT_EQ(fill, TKRColorRGB16(0xDDDD, 0xDDDD, 0xDDDD));
        // Pen, font and brush are each replaced once before the context ends. The restoring must
        // therefore reach back to the device's first objects, not merely to the ones selected just
        // before.
        context->SetPen(4, 0, 3, kRed);
        context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 14, 0));
        context->SetFillColor(kGreen);
    }
    // The device has its own objects back.
    EXPECT_EQ(GetCurrentObject(dib.GetDC(), OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(dib.GetDC(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dib.GetDC(), OBJ_PEN), pen);
}

TEST(WinGraphicContext, PaintRectFillsExactlyTheRectangle)
{
    Canvas canvas(20, 20);
    canvas.context->SetFillColor(kRed);
    canvas.context->PaintRect(TKRRect(0, 0, 10, 10));
    // Right and bottom are outside the rectangle, so 0 to 10 covers 10 by 10 pixels. The two
    // counts together show that the 100 red pixels are the ones inside and that none lies
    // elsewhere.
    EXPECT_EQ(canvas.dib.CountAll(kRedPixel), 100);
    EXPECT_EQ(canvas.dib.Count(kRedPixel, 0, 0, 10, 10), 100);
    TKRColorRGB16 fill(0, 0, 0);
    canvas.context->GetFillColor(fill);
    EXPECT_EQ(fill, kRed);
    // The background colour leaves the paint brush alone.
    canvas.context->SetBackColor(kGreen);
    canvas.context->PaintRect(TKRRect(12, 12, 14, 14));
    EXPECT_EQ(canvas.dib.Pixel(13, 13), kRedPixel);
}

TEST(WinGraphicContext, FrameRectDrawsTheOutlineFromZeroToNine)
{
    Canvas canvas(20, 20);
    canvas.context->SetPen(4, 0, 1, kBlue);
    canvas.context->FrameRect(TKRRect(0, 0, 10, 10));
    // Four sides of 10 pixels share four corners, so the outline has 4 * 10 - 4 = 36 pixels. It
    // runs through row and column 9, the last ones inside the rectangle.
    EXPECT_EQ(canvas.dib.CountAll(kBluePixel), 36);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(canvas.dib.Pixel(i, 0), kBluePixel) << i;
        EXPECT_EQ(canvas.dib.Pixel(i, 9), kBluePixel) << i;
        EXPECT_EQ(canvas.dib.Pixel(0, i), kBluePixel) << i;
        EXPECT_EQ(canvas.dib.Pixel(9, i), kBluePixel) << i;
    }
    // Columns and rows 1 to 8 are the inside, 8 * 8 = 64 pixels, which a frame must not fill.
    EXPECT_EQ(canvas.dib.Count(kWhite, 1, 1, 9, 9), 64);
}

TEST(WinGraphicContext, APatternTwoFrameOfWidthOneIsTheFocusRectangle)
{
    // Whatever the pen's colour and mode, the same pixels change, and a second frame
    // takes them away.
    std::vector<uint32_t> first;
    // Four combinations of mode and colour are drawn, each on a fresh canvas. The pixels of the
    // first one become the reference for the other three.
    for (uint32_t mode : {4u, 3u})
        for (const TKRColorRGB16& colour : {kRed, kGreen}) {
            Canvas canvas(20, 20);
            canvas.context->SetPen(mode, 2, 1, colour);
            canvas.context->FrameRect(TKRRect(2, 2, 12, 12));
            std::vector<uint32_t> pixels;
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 20; ++x)
                    pixels.push_back(canvas.dib.Pixel(x, y));
            // The GDI form of the colour tells which pixel constant to look for. None may be
            // found, because this frame ignores the pen's colour.
            EXPECT_EQ(
                canvas.dib.CountAll(KRGDIColor(colour) == RGB(255, 0, 0) ? kRedPixel : kGreenPixel),
                0);
            // The frame is dotted, so the exact number of changed pixels is left open and only a
            // lower limit is set. The inside, 3 to 10 in both directions, must stay white: 8 * 8 =
            // 64.
            EXPECT_GT(canvas.dib.CountOther(kWhite, 0, 0, 20, 20), 10);
            EXPECT_EQ(canvas.dib.Count(kWhite, 3, 3, 11, 11), 64);
            if (first.empty())
                first = pixels;
            EXPECT_EQ(pixels, first) << mode;
            // A focus rectangle is drawn with XOR, so the same frame on the same rectangle cancels
            // the first and leaves 20 * 20 = 400 white pixels. A frame moved by one pixel would
            // not cancel.
            canvas.context->FrameRect(TKRRect(2, 2, 12, 12));
            EXPECT_EQ(canvas.dib.CountAll(kWhite), 400);
        }

    // Width 2: an ordinary frame in the pen's colour, which a second frame keeps.
    Canvas wide(20, 20);
    wide.context->SetPen(4, 2, 2, kRed);
    wide.context->FrameRect(TKRRect(2, 2, 12, 12));
    const int32_t red = wide.dib.CountAll(kRedPixel);
    EXPECT_GT(red, 10);
    // Two pixels of frame on each side of 2 to 12 leave 4 to 10 untouched, 6 * 6 = 36 white
    // pixels.
    EXPECT_EQ(wide.dib.Count(kWhite, 4, 4, 10, 10), 36);
    wide.context->FrameRect(TKRRect(2, 2, 12, 12));
    EXPECT_EQ(wide.dib.CountAll(kRedPixel), red);
}

TEST(WinGraphicContext, InvertingTwiceRestoresThePixels)
{
    Canvas canvas(20, 20);
    // Neighbouring pixels get different values, so a change at the wrong place shows. The largest,
    // 4 * 0x102030 + 19, is 0x4080D3, so no byte carries into the next.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            canvas.dib.SetPixel(x, y, 0x102030u * uint32_t(x % 5) + uint32_t(y));
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            before.push_back(canvas.dib.Pixel(x, y));
    // Despite its name this returns how many pixels differ from the saved ones, so 0 means
    // unchanged. The index runs row by row, in the order in which the saved values were pushed.
    auto same = [&] {
        int32_t i = 0, differ = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                differ += canvas.dib.Pixel(x, y) != before[i++];
        return differ;
    };
    canvas.context->InvertRect(TKRRect(3, 3, 8, 8));
    // Pixel (3, 3) was saved at index 3 * 20 + 3 = 63. The mask drops the top byte of the 32-bit
    // complement, since a pixel compares as 24 bits of colour.
    EXPECT_EQ(canvas.dib.Pixel(3, 3), (~before[3 * 20 + 3]) & 0xFFFFFF);
    // The 5 by 5 pixels of the rectangle have all changed, as no value equals its own complement,
    // and the rest have not.
    EXPECT_EQ(same(), 25);
    // HighlightRect has to invert in the same way as InvertRect, since here it undoes the
    // inversion made above.
    canvas.context->HighlightRect(TKRRect(3, 3, 8, 8));
    EXPECT_EQ(same(), 0);

    // With pen mode 3 a line is undone by drawing it again. The pen colour is neither black nor
    // white and the pixels under the line vary, so the restoring does not rest on one lucky value.
    canvas.context->SetPen(3, 0, 1, TKRColorRGB16(0x4000, 0x8000, 0xC000));
    canvas.context->DrawLine(1, 15, 18, 15);
    // The line is about 17 pixels long. The limit of 10 leaves open whether the end point is
    // drawn.
    EXPECT_GT(same(), 10);
    canvas.context->DrawLine(1, 15, 18, 15);
    EXPECT_EQ(same(), 0);
}

TEST(WinGraphicContext, EraseRectUsesTheBackgroundColour)
{
    Canvas canvas(20, 20);
    canvas.context->SetFillColor(kRed);
    canvas.context->SetBackColor(kGreen);
    // Fill and background colours differ so that it shows which one is used: 3 * 3 = 9 green
    // pixels and no use of the red.
    canvas.context->EraseRect(TKRRect(2, 2, 5, 5));
    EXPECT_EQ(canvas.dib.CountAll(kGreenPixel), 9);
    canvas.context->FillRectWithColor(TKRRect(6, 6, 8, 8), kBlue);
    EXPECT_EQ(canvas.dib.CountAll(kBluePixel), 4);
    // The grey stock brush ORed into white leaves white, into black light grey.
    canvas.context->FillRectWithColor(TKRRect(10, 10, 12, 12), TKRColorRGB16(0, 0, 0));
    // The shaded area starts one pixel before the black square, so it covers both cases: (9, 9)
    // was white and (11, 11) was black.
    canvas.context->ShadeRect(TKRRect(9, 9, 12, 12));
    EXPECT_EQ(canvas.dib.Pixel(9, 9), kWhite);
    EXPECT_EQ(canvas.dib.Pixel(11, 11), 0xC0C0C0u);
}

TEST(WinGraphicContext, OvalsAndRoundRectanglesStayInsideTheirRectangles)
{
    // The rectangle is 26 by 19 and clear of the canvas edges on all four sides, so ink that
    // leaves it is still on the bitmap and can be found.
    const TKRRect r(5, 6, 31, 25);
    const std::vector<std::pair<const char*, std::function<void(TKRGraphicContext*)>>> shapes = {
        {"FrameOval", [&](TKRGraphicContext* c) { c->FrameOval(r); }},
        {"PaintOval", [&](TKRGraphicContext* c) { c->PaintOval(r); }},
        {"FillOval", [&](TKRGraphicContext* c) { c->FillOvalWithColor(r, kBlue); }},
        {"FrameRoundRect", [&](TKRGraphicContext* c) { c->FrameRoundRect(r, 5); }},
        {"PaintRoundRect", [&](TKRGraphicContext* c) { c->PaintRoundRect(r, 5); }},
        {"FillRoundRect", [&](TKRGraphicContext* c) { c->FillRoundRectWithColor(r, kBlue, 5); }},
    };
    for (const auto& shape : shapes) {
        // A new canvas for each shape keeps the ink of one shape out of the bounds of the next.
        Canvas canvas;
        canvas.context->SetFillColor(kRed);
        canvas.context->SetPen(4, 0, 1, kGreen);
        shape.second(canvas.context);
        RECT ink;
        // The bounds are read only after the call has reported ink. The assertion ends the test
        // for an empty canvas instead of comparing unset numbers.
        ASSERT_TRUE(canvas.dib.InkBounds(kWhite, ink)) << shape.first;
        EXPECT_GE(ink.left, r.left) << shape.first;
        EXPECT_GE(ink.top, r.top) << shape.first;
        EXPECT_LE(ink.right, r.right) << shape.first;
        EXPECT_LE(ink.bottom, r.bottom) << shape.first;
        // A shape that fits but is far too small would pass the four checks above. More than 20 of
        // the 26 possible columns must be spanned.
        EXPECT_GT(ink.right - ink.left, 20) << shape.first;
        // The corners stay clear.
        EXPECT_EQ(canvas.dib.Pixel(r.left, r.top), kWhite) << shape.first;
        EXPECT_EQ(canvas.dib.Pixel(r.right - 1, r.bottom - 1), kWhite) << shape.first;
    }
}

TEST(WinGraphicContext, ArcsRunCounterclockwiseFromTheStart)
{
    // A negative arc sweeps the quarter above the start (0 points right); a positive
    // one covers the rest of the circle.
    struct Case {
        float arc;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    };
    // On the screen, -90 runs from the right up to the top, one quarter. 90 runs the same way
    // round, from the right over the top and the left down to the bottom, three quarters.
    const Case cases[] = {{-90.0f, true, false, false, false}, {90.0f, true, true, true, false}};
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.context->SetFillColor(kRed);
        canvas.context->PaintArc(TKRRect(0, 0, 40, 40), 0.0f, c.arc);
        // The centre is (20, 20) and y grows downwards, so (30, 10) lies in the upper right
        // quarter. The four samples are about 14 pixels from the centre, well inside the radius of
        // 20 and away from the edges of the sectors.
        EXPECT_EQ(canvas.dib.Pixel(30, 10) == kRedPixel, c.upperRight) << c.arc;
        EXPECT_EQ(canvas.dib.Pixel(10, 10) == kRedPixel, c.upperLeft) << c.arc;
        EXPECT_EQ(canvas.dib.Pixel(10, 30) == kRedPixel, c.lowerLeft) << c.arc;
        EXPECT_EQ(canvas.dib.Pixel(30, 30) == kRedPixel, c.lowerRight) << c.arc;

        Canvas framed;
        framed.context->SetPen(4, 0, 1, kBlue);
        framed.context->FrameArc(TKRRect(0, 0, 40, 40), 0.0f, c.arc);
        EXPECT_EQ(framed.dib.Count(kBluePixel, 20, 0, 40, 20) > 0, c.upperRight) << c.arc;
        // Neither arc enters the lower right quarter. Counting starts at 21 rather than 20, so
        // pixels on the axes, where the arcs start or end, do not matter.
        EXPECT_EQ(framed.dib.Count(kBluePixel, 21, 21, 40, 40), 0) << c.arc;
    }
}

TEST(WinGraphicContext, TheOriginMovesEveryShape)
{
    // The last LineTo returns to the first point, so the outline is closed.
    TKRPolygon triangle;
    triangle.MoveTo(2, 2);
    triangle.LineTo(12, 2);
    triangle.LineTo(7, 10);
    triangle.LineTo(2, 2);
    const TKRRect r(2, 3, 14, 12);
    // The functions draw in local coordinates and know nothing of the origin. Each one runs once
    // on a plain canvas and once on a moved one.
    const std::vector<std::pair<const char*, std::function<void(TKRGraphicContext*)>>> shapes = {
        {"PaintRect", [&](TKRGraphicContext* c) { c->PaintRect(r); }},
        {"FrameRect", [&](TKRGraphicContext* c) { c->FrameRect(r); }},
        {"EraseRect", [&](TKRGraphicContext* c) { c->EraseRect(r); }},
        {"InvertRect", [&](TKRGraphicContext* c) { c->InvertRect(r); }},
        {"FillRectWithColor", [&](TKRGraphicContext* c) { c->FillRectWithColor(r, kBlue); }},
        {"FrameOval", [&](TKRGraphicContext* c) { c->FrameOval(r); }},
        {"PaintOval", [&](TKRGraphicContext* c) { c->PaintOval(r); }},
        {"FrameRoundRect", [&](TKRGraphicContext* c) { c->FrameRoundRect(r, 3); }},
        {"PaintArc", [&](TKRGraphicContext* c) { c->PaintArc(r, 30.0f, -120.0f); }},
        {"FrameArc", [&](TKRGraphicContext* c) { c->FrameArc(r, 30.0f, -120.0f); }},
        {"DrawLine", [&](TKRGraphicContext* c) { c->DrawLine(1, 1, 12, 9); }},
        {"MoveToLineTo",
         [&](TKRGraphicContext* c) {
             // This depends on the current position kept between the calls: from (3, 9) to (13,
             // 2), then 5 to the left to (8, 2). The position has to work under a moved origin as
             // well.
             c->MoveTo(3, 9);
             c->LineTo(13, 2);
             c->LineBy(-5, 0);
         }},
        {"SetPixelColor", [&](TKRGraphicContext* c) { c->SetPixelColor(4, 5, kBlue); }},
        {"FramePolygon", [&](TKRGraphicContext* c) { c->FramePolygon(triangle); }},
        {"PaintPolygon", [&](TKRGraphicContext* c) { c->PaintPolygon(triangle); }},
        {"FillPolygon", [&](TKRGraphicContext* c) { c->FillPolygonWithColor(triangle, kBlue); }},
        {"Text", [&](TKRGraphicContext* c) { c->DrawTextInRect(r, Text("Wg"), 1, 0x2); }},
    };
    // The two offsets differ, so exchanged axes would be noticed. They are also small enough for
    // the canvas: a rectangle that ends at (14, 12) ends at (21, 16) after the move.
    const int32_t dx = 7, dy = 4;
    for (const auto& shape : shapes) {
        Canvas plain, moved;
        for (Canvas* canvas : {&plain, &moved}) {
            canvas->context->SetFillColor(kRed);
            canvas->context->SetBackColor(kGreen);
            canvas->context->SetPen(4, 0, 1, kBlue);
        }
        moved.context->SetOrigin(TKRPoint(dx, dy));
        shape.second(plain.context);
        shape.second(moved.context);
        RECT ink;
        // Two empty canvases would compare as equal, so the plain one must have ink first.
        ASSERT_TRUE(plain.dib.InkBounds(kWhite, ink)) << shape.first;
        int32_t differ = 0;
        // Pixel (x, y) of the plain canvas must appear at (x + 7, y + 4) of the moved one. The
        // loops stop at 33 columns and 36 rows, where the moved position would leave the 40 by 40
        // bitmap.
        for (int32_t y = 0; y + dy < 40; ++y)
            for (int32_t x = 0; x + dx < 40; ++x)
                differ += plain.dib.Pixel(x, y) != moved.dib.Pixel(x + dx, y + dy);
        EXPECT_EQ(differ, 0) << shape.first;
        // The top four rows of the moved canvas were not part of the comparison. They must hold 40
        // * 4 = 160 white pixels, which fails if part of a shape was drawn there without the
        // offset.
        EXPECT_EQ(moved.dib.Count(kWhite, 0, 0, 40, dy), 40 * dy) << shape.first;
    }
    // The polygon's viewport goes back as it was.
    Canvas canvas;
    // The two points start out different, so the comparison also fails if GetViewportOrgEx fills
    // in neither of them.
    POINT before = {0, 0}, after = {1, 1};
    GetViewportOrgEx(canvas.dib.GetDC(), &before);
    canvas.context->SetOrigin(TKRPoint(5, 5));
    canvas.context->PaintPolygon(triangle);
    GetViewportOrgEx(canvas.dib.GetDC(), &after);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
}

TEST(WinGraphicContext, PixelsAtTheOrigin)
{
    Canvas canvas(10, 10);
    // This sets device pixel (4, 5). With the origin at (1, 2) the context reaches it as (3, 3).
    // The 8-bit channels come back as high bytes, 0x12 as 0x1200.
    canvas.dib.SetPixel(4, 5, 0x123456);
    canvas.context->SetOrigin(TKRPoint(1, 2));
    TKRColorRGB16 colour(0, 0, 0);
    ASSERT_TRUE(canvas.context->GetPixelColor(colour, 3, 3));
    EXPECT_EQ(colour, TKRColorRGB16(0x1200, 0x3400, 0x5600));
    // Outside the bitmap the call reports failure and leaves the colour from the earlier read as
    // it was.
    EXPECT_FALSE(canvas.context->GetPixelColor(colour, 100, 100));
    EXPECT_EQ(colour, TKRColorRGB16(0x1200, 0x3400, 0x5600));
}

TEST(WinGraphicContext, ClippingInDeviceCoordinates)
{
    Canvas canvas(20, 20);
    // Without a clip the answer is a fixed, very large rectangle and not the 20 by 20 of the
    // bitmap. The starting value makes sure that it was really written.
    TKRRect bounds(1, 1, 1, 1);
    canvas.context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(-32767, -32767, 32767, 32767));
    canvas.context->SetFillColor(kRed);
    canvas.context->ClipToRect(TKRRect(5, 5, 10, 10));
    canvas.context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(5, 5, 10, 10));
    canvas.context->PaintRect(TKRRect(0, 0, 20, 20));
    EXPECT_EQ(canvas.dib.CountAll(kRedPixel), 25);
    EXPECT_EQ(canvas.dib.Count(kRedPixel, 5, 5, 10, 10), 25);
    // The origin does not move the clip.
    canvas.context->SetFillColor(kBlue);
    // The painted rectangle now covers the device from 3 onwards, while the clip still covers 5 to
    // 10. The same 25 pixels turn from red to blue; a clip that moved along would give another
    // count.
    canvas.context->SetOrigin(TKRPoint(3, 3));
    canvas.context->PaintRect(TKRRect(0, 0, 20, 20));
    EXPECT_EQ(canvas.dib.CountAll(kBluePixel), 25);

    canvas.context->SetOrigin(TKRPoint(0, 0));
    canvas.context->ResetClip();
    canvas.context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(-32767, -32767, 32767, 32767));
    canvas.context->SetFillColor(kGreen);
    // Cutting out the left half leaves 10 columns of 20 rows, 200 pixels.
    canvas.context->ClipOutRect(TKRRect(0, 0, 10, 20));
    canvas.context->PaintRect(TKRRect(0, 0, 20, 20));
    EXPECT_EQ(canvas.dib.CountAll(kGreenPixel), 200);
    EXPECT_EQ(canvas.dib.Count(kGreenPixel, 10, 0, 20, 20), 200);

    // The base clip region is what ResetClip selects.
    HRGN update = CreateRectRgn(0, 0, 4, 4);
    canvas.Windows()->SetBaseClipRegion(update);
    canvas.context->ResetClip();
    canvas.context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 4, 4));
    // The test made the region and deletes it. The base region is cleared and the clip reset
    // before that, so the handle is no longer in use when it is deleted.
    canvas.Windows()->SetBaseClipRegion(nullptr);
    canvas.context->ResetClip();
    DeleteObject(update);
}

TEST(WinGraphicContext, ScrollingMovesThePixelsAndAnswersTheStrips)
{
    Canvas canvas(20, 20);
    // Each value names its place: the high byte is the row, and the low byte, 3 * y + x, is at
    // most 76 and cannot carry. A moved pixel therefore shows where it came from.
    auto fill = [&] {
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                canvas.dib.SetPixel(x, y, uint32_t(y) * 0x010203u + uint32_t(x));
    };
    fill();
    TKRRect horizontal(9, 9, 9, 9), vertical(9, 9, 9, 9);
    // Moving down by 3 uncovers the top three rows, which come back as the vertical strip. With no
    // sideways movement the horizontal strip must be empty, whatever the rectangle held before.
    canvas.context->ScrollRect(TKRRect(0, 0, 10, 10), 0, 3, horizontal, vertical);
    EXPECT_EQ(horizontal.left, horizontal.right);
    EXPECT_TRUE(horizontal.IsEmpty());
    EXPECT_EQ(vertical, TKRRect(0, 0, 10, 3));
    for (int32_t y = 3; y < 10; ++y)
        EXPECT_EQ(canvas.dib.Pixel(4, y), uint32_t(y - 3) * 0x010203u + 4u) << y;
    // Beside the rectangle nothing moved.
    EXPECT_EQ(canvas.dib.Pixel(15, 5), 5u * 0x010203u + 15u);

    fill();
    canvas.context->ScrollRect(TKRRect(0, 10, 10, 20), -2, 0, horizontal, vertical);
    EXPECT_EQ(horizontal, TKRRect(8, 10, 10, 20));
    EXPECT_EQ(vertical.top, vertical.bottom);
    // Everything moved 2 to the left, so (3, 12) now shows what was at (5, 12).
    EXPECT_EQ(canvas.dib.Pixel(3, 12), 12u * 0x010203u + 5u);
    // Movement in both directions uncovers two strips, each over the full length of its side: the
    // left 4 columns and the bottom 5 rows. They overlap in the corner, so a caller that adds up
    // their areas counts it twice.
    canvas.context->ScrollRect(TKRRect(0, 0, 10, 10), 4, -5, horizontal, vertical);
    EXPECT_EQ(horizontal, TKRRect(0, 0, 4, 10));
    EXPECT_EQ(vertical, TKRRect(0, 5, 10, 10));
}

// ---- text

TEST(WinGraphicContext, TextInkStaysInsideItsRectangle)
{
    // The canvas is much wider than the text rectangle, so ink past its right edge at 60 would
    // land on the bitmap and be found.
    Canvas canvas(120, 40);
    canvas.context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 14, 0));
    canvas.context->SetTextColor(TKRColorRGB16(0, 0, 0));
    const TKRRect r(10, 8, 60, 30);
    canvas.context->DrawTextInRect(r, Text("Wide text that does not fit"), 1, 0x2);
    RECT ink;
    ASSERT_TRUE(canvas.dib.InkBounds(kWhite, ink));
    EXPECT_GE(ink.left, r.left);
    EXPECT_GE(ink.top, r.top);
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
}

TEST(WinGraphicContext, CentredTextIsCutInTheMiddle)
{
    const TKRTextStyle style(TKRString63("Liberation Sans"), 14, 0);
    Canvas canvas(200, 40);
    canvas.context->SetTextStyle(style);
    // Centred: equal margins on both sides.
    const TKRRect r(20, 5, 180, 35);
    canvas.context->DrawTextInRect(r, Text("Mid"), 0x12, 0x4);
    RECT ink;
    ASSERT_TRUE(canvas.dib.InkBounds(kWhite, ink));
    // The tolerances are needed because ink is measured, not the text box: glyphs have uneven
    // space at their sides, and the room above and below the letters differs.
    EXPECT_NEAR(double(ink.left - r.left), double(r.right - ink.right), 2.0);
    EXPECT_NEAR(double(ink.top - r.top), double(r.bottom - ink.bottom), 3.0);

    // An over-long text loses its middle to an ellipsis and fits.
    TKRDynamicString cut("abcdefghijklmnopqrstuvwxyz");
    // The text is shortened in place to a width of 80, so the variable holds the cut text from
    // here on.
    canvas.context->TruncateText(cut, 80, 0x12);
    const std::string shown(cut.GetCString());
    // These three bytes are the ellipsis U+2026 in UTF-8, which is why 3 is subtracted below. With
    // five letters on each side the size is 13, the mark is at 5, and 13 - 5 - 3 = 5 letters
    // follow it.
    const size_t mark = shown.find("\xE2\x80\xA6");
    ASSERT_NE(mark, std::string::npos) << shown;
    EXPECT_EQ(shown.front(), 'a');
    EXPECT_EQ(shown.back(), 'z');
    EXPECT_NEAR(double(mark), double(shown.size() - mark - 3), 2.0) << shown;
    EXPECT_LE(canvas.context->GetTextWidth(cut), 80u);

    // DrawTextInRect draws that cut text.
    Canvas drawn(120, 30), expected(120, 30);
    drawn.context->SetTextStyle(style);
    expected.context->SetTextStyle(style);
    // The rectangle is 90 - 10 = 80 wide, the same width that was given to TruncateText. Both must
    // therefore cut at the same place, and the left and right ends of the ink must agree.
    drawn.context->DrawTextInRect(TKRRect(10, 5, 90, 25), Text("abcdefghijklmnopqrstuvwxyz"), 0x12,
                                  0x2);
    expected.context->DrawTextInRect(TKRRect(10, 5, 90, 25), cut, 0x2, 0x2);
    RECT a, b;
    ASSERT_TRUE(drawn.dib.InkBounds(kWhite, a));
    ASSERT_TRUE(expected.dib.InkBounds(kWhite, b));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_LE(a.right, 90);
}

TEST(WinGraphicContext, FlagOneErasesTheRectangleFirst)
{
    // The canvas starts red, a colour that is neither background nor text, so a pixel that was not
    // erased stands out.
    Canvas canvas(60, 30, kRedPixel);
    canvas.context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 12, 0));
    canvas.context->SetBackColor(kGreen);
    canvas.context->SetTextColor(kBlue);
    canvas.context->DrawTextInRect(TKRRect(5, 5, 40, 25), Text("x"), 1, 0x1);
    EXPECT_EQ(canvas.dib.Count(kRedPixel, 5, 5, 40, 25), 0);
    // The rectangle has 35 * 20 = 700 pixels. Asking for more than 500 green ones leaves room for
    // the letter, whose ink depends on the font.
    EXPECT_GT(canvas.dib.Count(kGreenPixel, 5, 5, 40, 25), 500);
    EXPECT_EQ(canvas.dib.Count(kRedPixel, 0, 0, 60, 5), 300);
    // Without the flag the background stays.
    canvas.context->DrawTextInRect(TKRRect(42, 5, 58, 25), Text("x"), 1, 0);
    // This rectangle starts at 42, to the right of the area erased before, so a green pixel in it
    // could only come from this second call.
    EXPECT_EQ(canvas.dib.Count(kGreenPixel, 42, 5, 58, 25), 0);
}

TEST(WinGraphicContext, TheDefaultStyleTakesTheSharedPlainDialogFont)
{
    Canvas canvas;
    TWIN_KRGraphicContext* windows = canvas.Windows();
    canvas.context->SetTextStyle(TKRTextStyle());
    EXPECT_EQ(windows->GetFont(), KRGetPlainDialogFont());
    EXPECT_FALSE(windows->OwnsFont());
    canvas.context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 20, 0));
    EXPECT_TRUE(windows->OwnsFont());
    HFONT own = windows->GetFont();
    EXPECT_NE(own, KRGetPlainDialogFont());
    // The shared font was not deleted.
    LOGFONTW logical;
    // GetObjectW returns 0 for a handle that has been deleted, so a result other than 0 shows that
    // the shared font outlived the change to another one.
    EXPECT_NE(GetObjectW(KRGetPlainDialogFont(), sizeof logical, &logical), 0);
    canvas.context->SetTextStyle(TKRTextStyle());
    EXPECT_EQ(windows->GetFont(), KRGetPlainDialogFont());
    EXPECT_NE(GetObjectW(KRGetPlainDialogFont(), sizeof logical, &logical), 0);
    // The variable starts with a style that is not the default, so the check shows that
    // GetTextStyle has replaced it.
    TKRTextStyle stored(TKRString63("x"), 1, 1);
    canvas.context->GetTextStyle(stored);
    EXPECT_TRUE(stored.IsDefaultStyle());
}

TEST(WinGraphicContext, TextWidthsFollowTheSize)
{
    Canvas canvas;
    canvas.context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 12, 0));
    const uint32_t small = canvas.context->GetTextWidth(Text("Measure"));
    canvas.context->SetTextStyle(TKRTextStyle(TKRString63("Liberation Sans"), 24, 0));
    const uint32_t large = canvas.context->GetTextWidth(Text("Measure"));
    EXPECT_GT(small, 20u);
    // Doubling the size should double the width. The tolerance of 4 pixels allows for the rounding
    // of single letters at each size.
    EXPECT_NEAR(double(large), 2.0 * small, 4.0);
    EXPECT_EQ(canvas.context->GetTextWidth(Text("")), 0u);
    const int32_t line = KRGetFontLineHeight(TKRTextStyle(TKRString63("Liberation Sans"), 24, 0));
    // The line height may lie between the size itself and one and a half times the size, as fonts
    // differ in the space they add.
    EXPECT_GE(line, 24);
    EXPECT_LE(line, 36);
}

LOGFONTW Logical(HFONT font)
{
    // The structure is cleared first, so a failed GetObjectW gives zeros, which the checks on
    // weight and name then reject.
    LOGFONTW logical = {};
    GetObjectW(font, sizeof logical, &logical);
    return logical;
}

TEST(WinGraphicContext, TheFontsOfStyles)
{
    // Standard style 2 takes the cached dialog fonts; the caller owns none of them.
    struct Dialog {
        uint16_t face;
        HFONT (*cached)();
    };
    // Face 1 is bold and 2 is italic, but 3, both together, gets the plain dialog font. Fonts
    // created for a named family differ here: for them 3 gives weight 700 and italic.
    const Dialog dialogs[] = {{0, KRGetPlainDialogFont},
                              {1, KRGetBoldDialogFont},
                              {2, KRGetItalicDialogFont},
                              {3, KRGetPlainDialogFont}};
    for (const Dialog& d : dialogs) {
        TKRTextStyle style;
        style.face = d.face;
        style.inherited = 1;
        ASSERT_EQ(style.GetStandardStyle(), 2);
        HFONT font = nullptr;
        // The result tells who owns the font. On false the handle is still set but belongs to the
        // cache and must not be deleted; on true the caller has to delete it.
        EXPECT_FALSE(KRCreateFontForStyle(style, font));
        EXPECT_EQ(font, d.cached()) << d.face;
    }
    EXPECT_EQ(Logical(KRGetBoldDialogFont()).lfWeight, 700);
    EXPECT_TRUE(Logical(KRGetItalicDialogFont()).lfItalic);
    EXPECT_EQ(Logical(KRGetPlainDialogFont()).lfWeight, 400);
    EXPECT_EQ(Logical(KRGetPlainDialogFont()).lfCharSet, 128);

    struct Styled {
        const char* name;
        uint16_t size, face;
        LONG weight;
        bool italic;
    };
    const Styled styles[] = {{"Liberation Sans", 13, 0, 400, false},
                             {"Liberation Sans", 9, 1, 700, false},
                             {"Liberation Serif", 30, 2, 400, true},
                             {"Liberation Mono", 11, 3, 700, true}};
    for (const Styled& s : styles) {
        HFONT font = nullptr;
        ASSERT_TRUE(KRCreateFontForStyle(TKRTextStyle(TKRString63(s.name), s.size, s.face), font));
        ASSERT_NE(font, nullptr);
        const LOGFONTW logical = Logical(font);
        // A negative height asks Windows for the height of the characters without the internal
        // leading, so size 13 must be stored as -13.
        EXPECT_EQ(logical.lfHeight, -LONG(s.size)) << s.name;
        EXPECT_EQ(logical.lfWeight, s.weight) << s.name;
        EXPECT_EQ(logical.lfItalic != 0, s.italic) << s.name;
        EXPECT_EQ(logical.lfCharSet, 129) << s.name;
        TKRDynamicString face;
        face.SetUTF16(reinterpret_cast<const uint16_t*>(logical.lfFaceName));
        EXPECT_STREQ(face.GetCString(), s.name);
        DeleteObject(font);
    }

    // "A" names the system's interface font; long names are cut to 31 bytes.
    TKRTextStyle aStyle(TKRString63("placeholder"), 10, 0);
    aStyle.fontName = "A";
    HFONT font = nullptr;
    ASSERT_TRUE(KRCreateFontForStyle(aStyle, font));
    TKRDynamicString face;
    face.SetUTF16(reinterpret_cast<const uint16_t*>(Logical(font).lfFaceName));
    EXPECT_EQ(face, KRGetSystemFontName());
    DeleteObject(font);
    ASSERT_TRUE(KRCreateFontForStyle(
        TKRTextStyle(TKRString63("A very long family name that goes on and on"), 10, 0), font));
    // Windows keeps a face name in 32 characters including the closing zero, so 31 remain and the
    // text ends in the middle of "goes". A name that merely begins with "A" is not treated as the
    // name "A".
    face.SetUTF16(reinterpret_cast<const uint16_t*>(Logical(font).lfFaceName));
    EXPECT_STREQ(face.GetCString(), "A very long family name that go");
    DeleteObject(font);
}

TEST(WinGraphicContext, DialogFontsAndTheirRelease)
{
    HFONT bold = KRCreateDialogFont(0, true, false);
    ASSERT_NE(bold, nullptr);
    const LOGFONTW logical = Logical(bold);
    EXPECT_EQ(logical.lfWeight, 700);
    EXPECT_FALSE(logical.lfItalic);
    EXPECT_EQ(logical.lfCharSet, 128);
    LOGFONTW stock = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    const LONG units = GetDialogBaseUnits();
    // When the low word is not 8, the height is three quarters of the high word, negated: 16 gives
    // -(3 * 16) / 4 = -12. When it is 8, the height of the stock font is taken over.
    const LONG height = LOWORD(units) != 8 ? -(3 * LONG(HIWORD(units))) / 4 : stock.lfHeight;
    EXPECT_EQ(logical.lfHeight, height);
    DeleteObject(bold);

    // This call makes sure that a cached bold font exists, so that the release has something to
    // free.
    KRGetBoldDialogFont();
    KRReleaseDialogFonts();
    // Made again on the next request.
    HFONT again = KRGetBoldDialogFont();
    ASSERT_NE(again, nullptr);
    // The new handle is not compared with an old one, because Windows may give out the same value
    // again. A readable weight shows that the font exists.
    EXPECT_EQ(Logical(again).lfWeight, 700);
}

// ---- the rest

TEST(WinGraphicContext, BitsFromAnotherContextAndTheTextBackground)
{
    Canvas source(20, 20), target(20, 20);
    source.dib.SetPixel(6, 7, 0x445566);
    source.context->SetOrigin(TKRPoint(5, 5));
    target.context->SetOrigin(TKRPoint(10, 0));
    // Each context applies its own origin to the same rectangle. Source pixel (6, 7) minus (5, 5)
    // is local (1, 2), which plus (10, 0) is target pixel (11, 2). The other 399 of the 400 pixels
    // stay white.
    target.Windows()->CopyBitsFromContext(source.Windows(), TKRRect(0, 0, 3, 3));
    EXPECT_EQ(target.dib.Pixel(11, 2), 0x445566u);
    EXPECT_EQ(target.dib.CountAll(kWhite), 399);

    target.Windows()->SetTextBackColor(TKRColorRGB16(0x1100, 0x2200, 0x3300));
    EXPECT_EQ(GetBkColor(target.dib.GetDC()), RGB(0x11, 0x22, 0x33));
    TKRColorRGB16 back(0, 0, 0);
    // The text background goes to the device alone. The context's own background colour still has
    // its first value.
    target.context->GetBackColor(back);
    EXPECT_EQ(back, TKRColorRGB16(0xDDDD, 0xDDDD, 0xDDDD));
}

TEST(WinGraphicContext, WithoutADeviceNothingHappens)
{
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewWindowsGraphicContext(nullptr, &context);
    ASSERT_NE(context.Get(), nullptr);
    EXPECT_EQ(context->GetPlatformHandle(), nullptr);
    EXPECT_EQ(context->GetTextWidth(Text("abc")), 0u);
    // The values given here and below are arbitrary markers. Without a device the calls must leave
    // their output arguments as they were.
    TKRColorRGB16 colour(1, 2, 3);
    EXPECT_FALSE(context->GetPixelColor(colour, 0, 0));
    EXPECT_EQ(colour, TKRColorRGB16(1, 2, 3));
    TKRRect bounds(1, 2, 3, 4), a(5, 5, 5, 5), b(6, 6, 6, 6);
    context->GetClipBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(1, 2, 3, 4));
    context->ScrollRect(TKRRect(0, 0, 4, 4), 1, 1, a, b);
    EXPECT_EQ(a, TKRRect(5, 5, 5, 5));
    // The pen is stored all the same.
    context->SetPen(3, 1, 2, kRed);
    uint32_t mode = 0, pattern = 0, width = 0;
    context->GetPen(mode, pattern, width, colour);
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(pattern, 1u);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(colour, kRed);
    // Nothing can be read back from these last calls. They pass if they return without crashing on
    // the missing device.
    context->PaintRect(TKRRect(0, 0, 4, 4));
    context->DrawTextInRect(TKRRect(0, 0, 4, 4), Text("a"), 1, 0);
    context->ReservedAfterTextBounds(0);
}

} // namespace
