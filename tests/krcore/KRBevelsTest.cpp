// Bevelled frames and shadowed text: each recipe's calls in order, in the scheme's
// colours, the context's colours as they were afterwards; the button frame's edges as
// pixels through the Windows context.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRBevels.h"
#include "KRColorScheme.h"
#include "KRFixedString.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestDIB.h"

namespace {

// The first character goes to the top byte, so "CtCl" gives 0x4374436C. The uint8_t casts keep a
// character above 0x7F from spreading its sign bit over the others. Four characters are read
// without a check, so a code must not be shorter.
uint32_t Code(const char* c)
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

const TKRColorRGB16& RoleColour(const char* code)
{
    return g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(Code(code)));
}

// Expected and recorded calls are formatted by the same Text functions, so the strings can be
// compared exactly. The helpers below must match the recorder's spelling of each call, down to the
// comma and space.
std::string Colour(const TKRColorRGB16& c) { return KRRecordingContext::Text(c); }
std::string Pen(const char* role) { return "SetPenColor(" + Colour(RoleColour(role)) + ")"; }
std::string Pen(const TKRColorRGB16& c) { return "SetPenColor(" + Colour(c) + ")"; }
std::string Fill(const char* role) { return "SetFillColor(" + Colour(RoleColour(role)) + ")"; }
std::string Fill(const TKRColorRGB16& c) { return "SetFillColor(" + Colour(c) + ")"; }
std::string Move(int x, int y)
{
    return "MoveTo(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
std::string Line(int x, int y)
{
    return "LineTo(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
// Here r and b are exclusive, unlike the coordinates given to Move and Line: a rectangle ending at
// 50 has its last pixel column at 49.
std::string Rect(const char* name, int l, int t, int r, int b)
{
    return std::string(name) + "(" + KRRecordingContext::Text(TKRRect(l, t, r, b)) + ")";
}
std::string Round(const char* name, int l, int t, int r, int b, int radius)
{
    return std::string(name) + "(" + KRRecordingContext::Text(TKRRect(l, t, r, b)) + ", " +
           std::to_string(radius) + ")";
}
// Background 'CtCl', the erase, then the back colour the context had.
std::vector<std::string> Erase(int l, int t, int r, int b, const TKRColorRGB16& back)
{
    return {"SetBackColor(" + Colour(RoleColour("CtCl")) + ")", Rect("EraseRect", l, t, r, b),
            "SetBackColor(" + Colour(back) + ")"};
}

// The nine channel values of the pen, fill and back colours all differ, so a swapped colour or
// channel shows in the comparison.
const TKRColorRGB16 kPen(0x1111, 0x2222, 0x3333);
const TKRColorRGB16 kFill(0x4444, 0x5555, 0x6666);
const TKRColorRGB16 kBack(0x7777, 0x8888, 0x9999);
const TKRColorRGB16 kGiven(30000, 3, 0);

// The recorded calls, queries of the current colours left out (saving them is checked
// by their values afterwards).
std::vector<std::string> Drawing(const KRRecordingContext& context)
{
    std::vector<std::string> out;
    for (const std::string& call : context.Calls()) {
        // With position 0, rfind can match only at the start, so this tests for the prefix "Get"
        // without searching the whole text.
        if (call.rfind("Get", 0) != 0)
            out.push_back(call);
    }
    return out;
}

// What the saved colours put back at the end, in this order.
std::vector<std::string> Restored()
{
    // The expected lists of the drawing tests end with these three, since the colours come back
    // after the last drawing step. The order is compared too, so restoring the pen before the fill
    // would fail them.
    return {"SetFillColor(" + Colour(kFill) + ")", "SetBackColor(" + Colour(kBack) + ")",
            "SetPenColor(" + Colour(kPen) + ")"};
}

// A recording context with known colours and no calls yet.
TKRCountedPtr<KRRecordingContext> Fresh()
{
    // The object starts with a reference of its own and the pointer adds another, so the Release
    // gives up the first and leaves the pointer as sole owner. Without it the context would
    // outlive its test.
    TKRCountedPtr<KRRecordingContext> context(new KRRecordingContext);
    context->Release();
    context->SetPenColor(kPen);
    context->SetFillColor(kFill);
    context->SetBackColor(kBack);
    context->ClearCalls();
    return context;
}

struct Recipe {
    const char* name;
    std::function<void(IKRGraphicContext*)> draw;
    std::vector<std::string> expected;
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(Bevels, EachRecipeDrawsItsStepsInTheSchemesColours)
{
    // The rectangle (10, 20, 50, 40): R = 49, B = 39.
    const TKRRect r(10, 20, 50, 40);
    const TKRColorRGB16 darker = KRDarkerColour(kGiven);
    // Shared by the button frames: the outer left and top edges in BkVL, then the bottom and right
    // edges one pixel in, in BkLi. The outer bottom and right edges are left to each recipe
    // because they depend on the pressed flag: BkVL when up, BkDa when pressed.
    const std::vector<std::string> buttonEdges = {
        Pen("BkVL"), Move(10, 39), Line(10, 20), Line(49, 20),
        Pen("BkLi"), Move(11, 38), Line(48, 38), Line(48, 21),
    };
    const std::vector<std::string> sunken = {
        Pen("BkVL"),  Move(10, 39), Line(49, 39), Line(49, 20), Pen("BkDa"),  Move(10, 39),
        Line(10, 20), Line(49, 20), Pen("BkLi"),  Move(11, 38), Line(11, 21), Line(48, 21),
    };
    // A LineTo runs from wherever the last call left the pen, and several recipes lean on this
    // across a colour change: the two-tone frame ends its first colour at (10, 39) and draws the
    // left edge from there with no new MoveTo. Reordering such steps would move a line. The outer
    // edges of the cut-corner frame stop 2 or 3 pixels short, as at (10, 37) and (13, 39), which
    // opens the lower left and upper right corners. The inner round shapes take radius 5 where 6
    // was given.
    const Recipe recipes[] = {
        {"two-tone frame",
         [&](IKRGraphicContext* c) { KRDrawTwoToneFrame(c, r, kGiven); },
         {Pen(kGiven), Move(49, 20), Line(49, 39), Line(10, 39), Pen("BkVL"), Line(10, 20),
          Line(49, 20)}},
        {"button frame", [&](IKRGraphicContext* c) { KRDrawButtonFrame(c, r, false); },
         Join({Erase(11, 21, 48, 38, kBack),
               buttonEdges,
               {Pen("BkVL"), Move(10, 39), Line(49, 39), Line(49, 20)}})},
        {"pressed button frame, no erase",
         [&](IKRGraphicContext* c) { KRDrawButtonFrameNoErase(c, r, true); },
         Join({buttonEdges, {Pen("BkDa"), Move(10, 39), Line(49, 39), Line(49, 20)}})},
        {"cut-corner frame", [&](IKRGraphicContext* c) { KRDrawCutCornerFrame(c, r, true); },
         Join({Erase(10, 20, 49, 39, kBack),
               {Pen("BkVL"), Move(10, 37), Line(10, 20), Line(47, 20), Pen("BkLi"), Move(13, 39),
                Line(49, 39), Line(49, 23), Pen("BkDa"), Move(11, 38), Line(48, 38),
                Line(48, 21)}})},
        {"framed panel", [&](IKRGraphicContext* c) { KRDrawFramedPanel(c, r); },
         Join({{Pen("BkDa"), Rect("FrameRect", 10, 20, 50, 40)},
               Erase(11, 21, 49, 39, kBack),
               {Pen("BkLi"), Move(48, 22), Line(48, 38), Line(11, 38), Pen("BkVL"), Line(11, 21),
                Line(48, 21)}})},
        {"sunken panel", [&](IKRGraphicContext* c) { KRDrawSunkenPanel(c, r); },
         Join({Erase(10, 20, 50, 40, kBack), sunken})},
        {"sunken frame", [&](IKRGraphicContext* c) { KRDrawSunkenFrame(c, r); }, sunken},
        {"thin sunken frame",
         [&](IKRGraphicContext* c) { KRDrawThinSunkenFrame(c, r); },
         {Pen("BkVL"), Move(10, 39), Line(49, 39), Line(49, 20), Pen("BkCl"), Move(10, 39),
          Line(10, 20), Line(49, 20)}},
        {"soft sunken frame",
         [&](IKRGraphicContext* c) { KRDrawSoftSunkenFrame(c, r); },
         {Pen("BkVL"), Move(10, 39), Line(49, 39), Line(49, 20), Pen("BkLi"), Move(10, 39),
          Line(10, 20), Line(49, 20), Pen("BkCl"), Move(11, 38), Line(11, 21), Line(48, 21)}},
        {"round button",
         [&](IKRGraphicContext* c) { KRDrawRoundButton(c, r, 6, false); },
         {Pen("BkVL"), Round("FrameRoundRect", 10, 20, 50, 40, 6), Pen("BkVL"),
          Round("FrameRoundRect", 11, 21, 48, 38, 5), Pen("BkLi"),
          Round("FrameRoundRect", 12, 22, 49, 39, 5), Fill("CtCl"),
          Round("PaintRoundRect", 12, 22, 48, 38, 5)}},
        {"round well",
         [&](IKRGraphicContext* c) { KRDrawRoundWell(c, r, 6); },
         {Pen("BkLi"), Round("FrameRoundRect", 11, 21, 49, 39, 5), Fill("CtCl"),
          Round("PaintRoundRect", 12, 22, 49, 39, 5)}},
        {"colour well",
         [&](IKRGraphicContext* c) { KRDrawColourWell(c, r, kGiven, true); },
         {Pen("BkDa"), Move(10, 39), Line(49, 39), Line(49, 20), Pen("BkLi"), Line(10, 20),
          Line(10, 39), Pen(darker), Move(11, 38), Line(48, 38), Line(48, 21), Pen("BkVL"),
          Line(11, 21), Line(11, 38), Fill(kGiven), Rect("PaintRect", 12, 22, 48, 38)}},
        {"empty colour well",
         [&](IKRGraphicContext* c) { KRDrawColourWell(c, r, kGiven, false); },
         {Pen("BkVL"), Move(10, 39), Line(49, 39), Line(49, 20), Pen("BkLi"), Line(10, 20),
          Line(10, 39), Pen(darker), Move(11, 38), Line(48, 38), Line(48, 21), Pen("BkVL"),
          Line(11, 21), Line(11, 38), Fill("BkVL"), Rect("PaintRect", 12, 22, 48, 38)}},
        {"sunken colour well",
         [&](IKRGraphicContext* c) { KRDrawSunkenColourWell(c, r, kGiven); },
         {Pen("BkDa"), Move(10, 39), Line(10, 20), Line(49, 20), Pen("BkLi"), Line(49, 39),
          Line(10, 39), Pen("BkVL"), Move(11, 38), Line(48, 38), Line(48, 21), Pen(darker),
          Line(11, 21), Line(11, 38), Fill(kGiven), Rect("PaintRect", 12, 22, 48, 38)}},
    };
    for (const Recipe& recipe : recipes) {
        TKRCountedPtr<KRRecordingContext> context = Fresh();
        recipe.draw(context.Get());
        EXPECT_EQ(Drawing(*context), Join({recipe.expected, Restored()})) << recipe.name;
        TKRColorRGB16 pen, fill, back;
        // The recorded calls show that the setters ran; reading the colours back shows that the
        // context really ends with the ones it had.
        context->GetPenColor(pen);
        context->GetFillColor(fill);
        context->GetBackColor(back);
        EXPECT_EQ(pen, kPen) << recipe.name;
        EXPECT_EQ(fill, kFill) << recipe.name;
        EXPECT_EQ(back, kBack) << recipe.name;
    }
}

TEST(Bevels, TheDarkerColourTakesAThirdOffEachChannel)
{
    EXPECT_EQ(KRDarkerColour(TKRColorRGB16(30000, 3, 0)), TKRColorRGB16(20000, 2, 0));
    // 0xFFFF loses 0x5555 and becomes 0xAAAA, while 1 and 2 lose nothing, because the third is
    // rounded down before it is taken off. Multiplying by 2 and then dividing by 3 would turn 2
    // into 1.
    EXPECT_EQ(KRDarkerColour(TKRColorRGB16(0xFFFF, 1, 2)), TKRColorRGB16(0xAAAA, 1, 2));
}

TEST(Bevels, GroovesStepAcrossTheirLine)
{
    const TKRColorRGB16 first(0x1000, 0, 0), second(0, 0x2000, 0);
    // The second line is offset across the groove, not along it: one pixel right for the vertical
    // line at x = 10, one pixel down for the horizontal line at y = 10. Both ends shift alike, so
    // the two lines stay equal in length.
    const struct {
        TKRPoint a, b;
        std::vector<std::string> expected;
    } cases[] = {
        {{10, 5},
         {10, 50},
         {Pen(first), Move(10, 5), Line(10, 50), Pen(second), Move(11, 5), Line(11, 50)}},
        {{5, 10},
         {50, 10},
         {Pen(first), Move(5, 10), Line(50, 10), Pen(second), Move(5, 11), Line(50, 11)}},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KRRecordingContext> context = Fresh();
        KRDrawGroove(context.Get(), c.a, c.b, first, second);
        EXPECT_EQ(Drawing(*context), Join({c.expected, Restored()}));
    }
}

TEST(Bevels, TextIsPlacedByItsAlignmentWithItsShadowFirst)
{
    TKRCountedPtr<KRRecordingContext> context = Fresh();
    context->charWidth = 8; // "abcde" is 40 pixels wide
    TKRFontInfo info;
    context->GetFontInfo(info);
    // The y of 50 is the baseline, so the box reaches up by the ascent and down by the descent,
    // both taken from the context's own font.
    const int top = 50 - info.ascent, bottom = 50 + info.descent;
    const TKRColorRGB16 colour(0x0100, 0x0200, 0x0300);
    const TKRString15 text("abcde");
    // The 40-pixel text is placed against x = 100: 0x2 centres it at 80 to 120, 0x4 ends it there
    // at 60 to 100, and 0x1 starts it there at 100 to 140. With 0x8 added to 0x4 the box starts at
    // x again. The last case repeats the first with a shadow, which must leave the main text where
    // it was.
    const struct {
        uint32_t alignment;
        bool shadow;
        int left, right;
    } cases[] = {
        {0x2, false, 80, 120},        {0x4, false, 60, 100}, {0x1, false, 100, 140},
        {0x8 | 0x4, false, 100, 140}, {0x2, true, 80, 120},
    };
    for (const auto& c : cases) {
        context->ClearCalls();
        KRDrawTextAt(context.Get(), text, colour, 100, 50, c.shadow, c.alignment, 7);
        std::vector<std::string> expected;
        const std::string align = ", \"abcde\", " + std::to_string(c.alignment) + ", 7)";
        // This shadow moves one pixel right only, top and bottom unchanged, and takes CtCl; the
        // rectangle form further down moves both ways and takes TxVD.
        if (c.shadow) {
            expected.push_back("SetTextColor(" + Colour(RoleColour("CtCl")) + ")");
            expected.push_back(
                "DrawTextInRect(" +
                KRRecordingContext::Text(TKRRect(c.left + 1, top, c.right + 1, bottom)) + align);
        }
        expected.push_back("SetTextColor(" + Colour(colour) + ")");
        expected.push_back("DrawTextInRect(" +
                           KRRecordingContext::Text(TKRRect(c.left, top, c.right, bottom)) + align);
        EXPECT_EQ(Drawing(*context), Join({expected, Restored()})) << c.alignment;
    }
    // The text colour stays the given one.
    TKRColorRGB16 after;
    context->GetTextColor(after);
    EXPECT_EQ(after, colour);

    // The rectangle form: the shadow a pixel down and right in 'TxVD'.
    context->ClearCalls();
    KRDrawTextInRectShadowed(context.Get(), text, colour, TKRRect(1, 2, 30, 12), true, 0, 0);
    EXPECT_EQ(Drawing(*context), (std::vector<std::string>{
                                     "SetTextColor(" + Colour(RoleColour("TxVD")) + ")",
                                     "DrawTextInRect([2 3 31 13], \"abcde\", 0, 0)",
                                     "SetTextColor(" + Colour(colour) + ")",
                                     "DrawTextInRect([1 2 30 12], \"abcde\", 0, 0)",
                                     "SetFillColor(" + Colour(kFill) + ")",
                                     "SetBackColor(" + Colour(kBack) + ")",
                                     "SetPenColor(" + Colour(kPen) + ")",
                                 }));

    // Empty texts record nothing at all.
    context->ClearCalls();
    KRDrawTextAt(context.Get(), TKRString15(""), colour, 100, 50, true, 0x2, 0);
    // The text passed through c_str() begins with a null character, so as a C string it is empty
    // in spite of the length of 2.
    KRDrawTextAt(context.Get(), TKRString15(std::string("\0x", 2).c_str()), colour, 1, 1, true, 0,
                 0);
    KRDrawTextInRectShadowed(context.Get(), TKRString15(""), colour, TKRRect(0, 0, 9, 9), true, 0,
                             0);
    // This looks at Calls and not at Drawing, so even a query of the current colours would fail
    // it: the empty text must be noticed before any colour is saved.
    EXPECT_TRUE(context->Calls().empty());
}

TEST(Bevels, TheButtonFramesEdgesOnPixels)
{
    KRTestDIB dib(60, 60, 0x123456);
    TKRCountedPtr<TKRGraphicContext> context;
    KRNewWindowsGraphicContext(dib.GetDC(), &context);
    ASSERT_NE(context.Get(), nullptr);
    KRDrawButtonFrame(context.Get(), TKRRect(10, 20, 50, 40), true);
    // Keeps the high byte of each 16-bit channel and packs them as 0xRRGGBB to compare with Pixel;
    // a channel of 0xABCD gives 0xAB.
    auto pixel = [](const char* role) {
        const TKRColorRGB16& c = RoleColour(role);
        return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    };
    // The edge samples lie well along each line, clear of the corners where differently coloured
    // lines meet.
    EXPECT_EQ(dib.Pixel(10, 30), pixel("BkVL")) << "left edge";
    EXPECT_EQ(dib.Pixel(30, 20), pixel("BkVL")) << "top edge";
    EXPECT_EQ(dib.Pixel(30, 38), pixel("BkLi")) << "inner bottom";
    EXPECT_EQ(dib.Pixel(48, 30), pixel("BkLi")) << "inner right";
    EXPECT_EQ(dib.Pixel(30, 39), pixel("BkDa")) << "pressed bottom";
    EXPECT_EQ(dib.Pixel(49, 30), pixel("BkDa")) << "pressed right";
    EXPECT_EQ(dib.Pixel(30, 30), pixel("CtCl")) << "the face";
    EXPECT_EQ(dib.Pixel(5, 5), 0x123456u) << "outside";
}
