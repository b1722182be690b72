// The windoid's title bars: where the bar, its close box and its title go, how the bar
// is drawn, what its clicks become, and the close box's tracker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KREvent.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRTextStyle.h"
#include "TKRAAGraphicContext.h"
#include "core/KFCode.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidtitlebartest {

using namespace kruimage;

constexpr int32_t kCloseSize = 16;
constexpr uint32_t kHandled = 3; // both flags of the pair

// Keeps each blended drawing's destination and transparency.
class BlendRecorder : public KRRecordingContext {
public:
    struct Blend {
        TKRRect destination;
        float transparency;
    };
    void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect, const TKRRect& dstRect,
                              const TKRRect& clipRect, TKRPixelFX* engine, bool blitFlag,
                              bool effectFlag) override
    {
        // A drawing without an engine is kept as -1, which matches none of the expected
        // transparencies, so a missing engine fails the test instead of passing as opaque.
        blends.push_back({dstRect, engine ? engine->transparency : -1.0f});
        KRRecordingContext::DrawOffscreenBlended(source, srcRect, dstRect, clipRect, engine,
                                                 blitFlag, effectFlag);
    }
    std::vector<Blend> blends;
};

// Stands where the windoid would: keeps the requests and the posted actions.
class BarHolder : public TKFNodePart {
public:
    // Takes the windoid requests and leaves other messages to the node. The data is a pointer to
    // the sender's request, so the request is copied and stays readable after the sender has
    // returned.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFWindoidRequestMessage)
            return TKFNodePart::HandleMessage(code, sender, data);
        requests.push_back(*reinterpret_cast<const KFWindoidRequest*>(data));
        return 1;
    }
    // The holder becomes the owner of the action and never runs it, so a test can look at a
    // tracker that has not tracked anything yet.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    std::vector<KFWindoidRequest> requests;
    std::vector<std::unique_ptr<TKFAction>> posted;
};

// Puts windoids into a fake window whose context records the calls. The context is set on the
// window before a windoid joins it, because the title is measured through it.
class TitleBar : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kCloseImageID,
              GreyImage(kCloseSize, kCloseSize, 60));
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kPressedCloseImageID,
              GreyImage(kCloseSize, kCloseSize, 20));
        fImages.Open(b);
        TKRCountedPtrOut<BlendRecorder>(&fContext).AdoptNew(new BlendRecorder);
        KFFakeWindowPart::Create(fWindow, TKRPoint(800, 600));
        fWindow->context = fContext;
    }
    void TearDown() override
    {
        fWindoid = nullptr;
        fWindow = nullptr;
        KFClearRoomTable();
        KFClearWindowList();
    }

    // A windoid in the fake window, laid out again there so that the title is measured.
    TKFTitleBarIconAdornment* Windoid(int32_t kind, const char* title,
                                      const TKRRect& bounds = TKRRect(40, 50, 240, 150))
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        info.closeBox = 1;
        info.title = TKRString255(title);
        TKFWindoidPart::Create(fWindoid, info, kind);
        fWindow->AddChild(fWindoid);
        fWindoid->LayoutAdornments();
        TKRCountedPtr<TKFTitleBarAdornment> bar;
        fWindoid->GetTitleBar(bar);
        // Null when the windoid wears another kind of bar. The pointer is not counted: fWindoid
        // keeps the bar alive, so a bar from an earlier call must not be used once this is called
        // again.
        return dynamic_cast<TKFTitleBarIconAdornment*>(bar.Get());
    }
    // Ascent plus descent of the title's text style, without leading; the tests centre the title
    // in the bar with this height.
    int32_t TextHeight()
    {
        TKRFontInfo info;
        fContext->GetFontInfoWithStyle(*KRGetStandardTextStyle(3), info);
        return info.ascent + info.descent;
    }
    TKRRect ScreenBounds(TKFLeafPart* part)
    {
        TKRRect rect;
        part->GetLocalBounds(rect);
        part->LocalToScreenRect(rect);
        return rect;
    }

    KRUIImageFile fImages;
    TKRCountedPtr<BlendRecorder> fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFWindoidPart> fWindoid;
};

TEST_F(TitleBar, BothNamesAreRegisteredAndTheWindoidWearsTheIconForm)
{
    for (const char* name : {"TKFTitleBarIconAdornment", "TKFTitleBarAdornment"}) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString255(name), found);
        ASSERT_EQ(found.GetCount(), 1u) << name;
        TKRCountedPtr<TKFLeafPart> part;
        found[0]->GetFactory()(&part);
        ASSERT_TRUE(part) << name;
        EXPECT_STREQ(part->GetClassName(), name);
        EXPECT_FALSE(part->IsPersistent()) << name;
    }
    EXPECT_NE(Windoid(KFWindoidKindFloating, "Tools"), nullptr);
}

TEST_F(TitleBar, SitsDirectlyAboveTheContentWithTheCloseBoxAndTitleAfterIt)
{
    TKFTitleBarIconAdornment* bar = Windoid(KFWindoidKindFloating, "Layers");
    ASSERT_NE(bar, nullptr);
    TKRRect client;
    fWindoid->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(40, 50, 240, 150)) << "the bar widens the windoid upwards";
    // The bounds handed to the windoid are those of its content, so a bar 23 high above a content
    // top of 50 starts at 27.
    EXPECT_EQ(ScreenBounds(bar), TKRRect(40, 27, 240, 50));

    // In the bar's own coordinates the box runs from 2 to 18 across and from 3 to 19 down, which
    // leaves 3 pixels above it and 4 below.
    EXPECT_EQ(bar->GetCloseRect(), TKRRect(2, 3, 2 + kCloseSize, 3 + kCloseSize));
    const int32_t top = (23 - TextHeight()) / 2;
    // The title starts 6 pixels after the close box, at 2 + 16 + 6 = 24. The recording context
    // gives each character the same width, so "Layers" is six of them wide.
    EXPECT_EQ(bar->GetTitleRect(),
              TKRRect(2 + kCloseSize + 6, top, 2 + kCloseSize + 6 + 6 * fContext->charWidth,
                      top + TextHeight()));
}

TEST_F(TitleBar, ALongTitleIsShortenedToTheRoomBeforeTheRightEdge)
{
    TKFTitleBarIconAdornment* bar = Windoid(KFWindoidKindFloating, "A title far too long for "
                                                                   "a bar two hundred wide");
    // The title starts at 24 and must end 10 before the right edge, which leaves 200 - 10 - 24 =
    // 166 pixels.
    const int32_t room = 200 - 10 - (2 + kCloseSize + 6);
    const std::vector<std::string> cuts = fContext->CallsNamed("TruncateTextWithStyle");
    ASSERT_FALSE(cuts.empty());
    // The last cut belongs to the latest layout. The commas on both sides keep 166 from being
    // found inside a longer number.
    EXPECT_NE(cuts.back().find(", " + std::to_string(room) + ", 32, "), std::string::npos)
        << cuts.back();
    const TKRRect title = bar->GetTitleRect();
    EXPECT_LE(title.right, 200 - 10);
    EXPECT_GT(title.right - title.left, 0);

    // The drawn title is the shortened one, so it fits too.
    TKRString255 text("A title far too long for a bar two hundred wide");
    TKRRect titleRect, closeRect;
    // LayoutTitle shortens the string it is given in place. The full title has 47 characters, so a
    // smaller count afterwards shows that it was cut.
    bar->LayoutTitle(fContext.Get(), KFWindoidKindFloating, text, TKRRect(0, 0, 200, 23), titleRect,
                     closeRect);
    EXPECT_LT(text.GetCharCount(), 47u);
    EXPECT_EQ(titleRect.right - titleRect.left,
              static_cast<int32_t>(text.GetCharCount()) * fContext->charWidth);
}

TEST_F(TitleBar, WithoutCloseBoxTheTitleStillStartsAfterItsPlaceAndTheIconShiftsBoth)
{
    TKFTitleBarIconAdornment* bar = Windoid(KFWindoidKindFloating, "Info");
    bar->SetHasCloseBox(false);
    fContext->ClearCalls();
    bar->DrawContent(fContext.Get(), TKRRect(0, 0, 200, 23));
    // The place of the close box stays reserved while the box is off, so the title does not jump
    // when the box is switched on or off.
    EXPECT_EQ(bar->GetTitleRect().left, 2 + kCloseSize + 6);
    EXPECT_EQ(fContext->Count("DrawOffscreenMasked"), 0) << "no close box is drawn";

    // A 20-pixel icon moves the close box and the title right by its width.
    std::vector<uint32_t> pixels(20 * 16, 0);
    // The icon describes the memory of the local vector, and it is taken off the bar again before
    // the test ends.
    TKRPixelBufferInfo icon{};
    icon.base = pixels.data();
    icon.rowBytes = 20 * 4;
    icon.width = 20;
    icon.height = 16;
    icon.depth = 32;
    icon.bytesPerPixel = 4;
    icon.topDown = 1;
    bar->SetHasCloseBox(true);
    bar->SetIcon(&icon);
    // The close box moves from 2 to 2 + 20 = 22 and the title from 24 to 22 + 16 + 6 = 44. Both
    // are read before the next draw, so in a windoid the places do not wait for one.
    EXPECT_EQ(bar->GetCloseRect().left, 22);
    EXPECT_EQ(bar->GetTitleRect().left, 22 + kCloseSize + 6);
    fContext->ClearCalls();
    bar->DrawContent(fContext.Get(), TKRRect(0, 0, 200, 23));
    // The close box, then the icon 3 pixels down.
    const std::vector<std::string> masked = fContext->CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(masked.size(), 2u);
    EXPECT_NE(masked[1].find("[0 3 20 19]"), std::string::npos) << masked[1];
    bar->SetIcon(nullptr);
    EXPECT_EQ(bar->GetCloseRect().left, 2);
}

TEST_F(TitleBar, TheUpperCornersAreRoundedUnlessMaximized)
{
    TKFTitleBarIconAdornment* bar = Windoid(KFWindoidKindFloating, "");
    fWindow->RemoveChild(fWindoid);
    for (const bool maximized : {false, true}) {
        // The state is not put back within the loop, so the normal case has to come first.
        if (maximized)
            fWindoid->SetDisplayState(KFWindoidStateMaximized);
        std::unique_ptr<TKROffscreen> offscreen(KRNewOffscreen(200, 23, 32, 0, 0, true, true));
        ASSERT_TRUE(offscreen && offscreen->GetPixelMap());
        TKRPixelFX clear;
        // The pixels have to start out transparent, since a corner the bar leaves undrawn is
        // recognized by an alpha of 0.
        clear.RunOnPixelMap(offscreen->GetPixelMap(), nullptr, 0);
        {
            // The context lives only in this inner block, so it has been released before the
            // pixels are read.
            TKRCountedPtr<IKRGraphicContext> context;
            KRNewAAGraphicContext(offscreen.get(), &context);
            ASSERT_TRUE(context);
            bar->DrawContent(context.Get(), TKRRect(0, 0, 200, 23));
        }
        const TKRPixelBufferInfo& map = *offscreen->GetPixelMap();
        auto alpha = [&](int32_t x, int32_t y) {
            // Alpha is the last of a pixel's four bytes. With rows of 800 bytes, the pixel (100,
            // 12) has it at 12 * 800 + 100 * 4 + 3 = 10003.
            return static_cast<const uint8_t*>(map.base)[y * map.rowBytes + x * 4 + 3];
        };
        EXPECT_EQ(alpha(100, 12), 255) << maximized;
        // One comparison serves both rounds: the corner must be untouched in the normal state and
        // must have some alpha when maximized.
        EXPECT_EQ(alpha(0, 0) == 0, !maximized) << "the corner pixel";
        EXPECT_EQ(alpha(199, 0) == 0, !maximized) << "the right corner pixel";
        EXPECT_EQ(alpha(0, 22), 255) << "the lower corners lie below the bar";
    }
}

TEST_F(TitleBar, TheTitleAndItsGlowGoAfterTheCloseBoxOrCentredForDialogs)
{
    const struct {
        int32_t kind;
        bool active;
        float transparency;
    } cases[] = {{KFWindoidKindFloating, false, 0.3f},
                 {KFWindoidKindFloating, true, 0.0f},
                 {KFWindoidKindDialog, false, 0.3f}};
    for (const auto& c : cases) {
        TKFTitleBarIconAdornment* bar = Windoid(c.kind, "Options");
        if (c.kind == KFWindoidKindDialog)
            fWindoid->SetHasFrame(false); // placed above the content, as wide as it
        fWindoid->SetActiveState(c.active);
        ASSERT_EQ(bar->CanBeTarget(), c.active);
        // Only the blends of the draw below may count, not those made while the windoid was set
        // up.
        fContext->blends.clear();
        bar->DrawContent(fContext.Get(), TKRRect(0, 0, 200, 23));
        // The order matters, since the text has to lie on top of its glow; the entries are told
        // apart below by their index.
        ASSERT_EQ(fContext->blends.size(), 2u) << "the glow, then the text";
        for (const BlendRecorder::Blend& blend : fContext->blends)
            EXPECT_FLOAT_EQ(blend.transparency, c.transparency) << c.kind;
        const TKRRect text = fContext->blends[1].destination;
        const TKRRect glow = fContext->blends[0].destination;
        EXPECT_EQ(text.right - text.left, 7 * fContext->charWidth);
        EXPECT_GT(glow.right - glow.left, text.right - text.left) << "the glow has a border";
        if (c.kind == KFWindoidKindDialog) {
            // One pixel of difference is allowed because an odd remainder cannot be halved: a text
            // 61 wide on a bar of 200 leaves 139, that is 69 and 70.
            EXPECT_LE(std::abs(text.left - (200 - text.right)), 1) << "centred on the bar";
            EXPECT_LE(std::abs(glow.left - (200 - glow.right)), 1);
        } else {
            EXPECT_EQ(text, bar->GetTitleRect());
            // The sum of left and right is twice the centre, so a difference of 1 means the two
            // centres are at most half a pixel apart.
            EXPECT_LE(std::abs((glow.left + glow.right) - (text.left + text.right)), 1);
        }
        fWindow->RemoveChild(fWindoid);
    }
}

// Up to 5 the alpha stays as it is. Above that the expected values fit 175 + 0.3 * alpha, rounded
// down: 6 gives 176, 100 gives 205 and 250 stays 250. Past that point the result is slightly lower
// than the input, as 255 gives 251. The lower 24 bits, the colour, must come through unchanged.
TEST(TitleBarGlow, AlphaAboveFiveIsStrengthenedAndTheColourKept)
{
    const struct {
        uint32_t alpha, strengthened;
    } cases[] = {{0, 0}, {5, 5}, {6, 176}, {100, 205}, {250, 250}, {255, 251}};
    for (const auto& c : cases) {
        const uint32_t pixel = c.alpha << 24 | 0x123456u;
        EXPECT_EQ(TKFTitleBarAdornment::StrengthenGlowPixel(pixel),
                  c.strengthened << 24 | 0x123456u)
            << c.alpha;
    }
}

// A title bar laid out by hand under a holder that catches what it sends.
class TitleBarClicks : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kCloseImageID,
              GreyImage(kCloseSize, kCloseSize, 60));
        b.Add(FourCC("UImg"), TKFTitleBarAdornment::kPressedCloseImageID,
              GreyImage(kCloseSize, kCloseSize, 20));
        fImages.Open(b);
        TKRCountedPtrOut<BarHolder>(&fHolder).AdoptNew(new BarHolder);
        TKFTitleBarIconAdornment::Create(fBar);
        fHolder->AddChild(fBar);
        fBar->SetBounds(TKRRect(0, 0, 200, 23), false, false);
        Layout();
    }
    // No windoid lays this bar out, so the test calls LayoutTitle itself, at the start and again
    // after an icon is set. The returned rectangles are dropped because the bar keeps its own,
    // which GetCloseRect and the clicks then use.
    void Layout()
    {
        TKRString255 title("Brushes");
        TKRRect titleRect, closeRect;
        fBar->LayoutTitle(&fContext, KFWindoidKindFloating, title, TKRRect(0, 0, 200, 23),
                          titleRect, closeRect);
    }
    // Sends a mouse down in the bar's coordinates and returns the flags as bits: kHandled when the
    // bar took the click, 0 when it left it alone.
    uint32_t Click(const TKRPoint& point, int16_t clicks)
    {
        TKRPlatformEvent event;
        event.clickCount = clicks;
        TKFFlagPair result;
        fBar->HandleMouseDown(result, point, &event);
        return result.GetBits();
    }

    KRUIImageFile fImages;
    KRRecordingContext fContext;
    TKRCountedPtr<BarHolder> fHolder;
    TKRCountedPtr<TKFTitleBarIconAdornment> fBar;
};

TEST_F(TitleBarClicks, TheCloseBoxStartsTheTrackerAndTheRestOfTheBarDrags)
{
    // The point (5, 6) lies in the close box, which covers (2, 3) to (18, 19).
    EXPECT_EQ(Click(TKRPoint(5, 6), 1), kHandled);
    ASSERT_EQ(fHolder->posted.size(), 1u);
    auto* tracker = dynamic_cast<TKFWindowCloseTracker*>(fHolder->posted[0].get());
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->GetCommand(), TKFWindowCloseTracker::kCommand);
    // Pressing the box asks for nothing yet; the close request is left to the tracker, which sends
    // it when the button is let go.
    EXPECT_TRUE(fHolder->requests.empty());

    // A drag goes to the parent as a request message and not as a posted action, so here it is the
    // other list that grows.
    EXPECT_EQ(Click(TKRPoint(100, 10), 1), kHandled);
    ASSERT_EQ(fHolder->requests.size(), 1u);
    EXPECT_EQ(fHolder->requests[0].request, KFWindoidRequestDrag);

    // Without a windoid a double click is nobody's: not handled, nothing sent.
    EXPECT_EQ(Click(TKRPoint(100, 10), 2), 0u);
    EXPECT_EQ(fHolder->requests.size(), 1u);

    // Hidden, the close box is bar like the rest.
    fBar->SetHasCloseBox(false);
    // The same point that started the tracker now adds a drag request, while the number of posted
    // actions stays at one.
    EXPECT_EQ(Click(TKRPoint(5, 6), 1), kHandled);
    EXPECT_EQ(fHolder->posted.size(), 1u);
    EXPECT_EQ(fHolder->requests.size(), 2u);
}

TEST_F(TitleBarClicks, AnOpaqueIconPixelDragsAndATransparentOneActsAsTheBar)
{
    // 24 x 16, bottom-up rows; one opaque pixel at (1, 2) counted from the top.
    std::vector<uint32_t> pixels(24 * 16, 0x00FFFFFFu);
    // Row 2 from the top is stored as row 16 - 1 - 2 = 13, so the index is 13 * 24 + 1 = 313. The
    // other pixels are white with an alpha of 0, so the hit test has to go by alpha and not by
    // colour.
    pixels[(16 - 1 - 2) * 24 + 1] = 0xFF000000u;
    TKRPixelBufferInfo icon{};
    icon.base = pixels.data();
    icon.rowBytes = 24 * 4;
    icon.width = 24;
    icon.height = 16;
    icon.depth = 32;
    icon.bytesPerPixel = 4;
    icon.topDown = 0;
    fBar->SetIcon(&icon);
    Layout();
    ASSERT_EQ(fBar->GetCloseRect().left, 26) << "the close box moved off the icon";

    // A double click on the opaque pixel still drags; on a clear one it is the bar's.
    EXPECT_EQ(Click(TKRPoint(1, 2 + 3), 2), kHandled);
    ASSERT_EQ(fHolder->requests.size(), 1u);
    EXPECT_EQ(fHolder->requests[0].request, KFWindoidRequestDrag);
    // The neighbouring pixel is clear, so the click is treated as one on the bar: a double click
    // is left alone here, a single one drags.
    EXPECT_EQ(Click(TKRPoint(2, 2 + 3), 2), 0u);
    EXPECT_EQ(fHolder->requests.size(), 1u);
    EXPECT_EQ(Click(TKRPoint(2, 2 + 3), 1), kHandled);
    EXPECT_EQ(fHolder->requests.size(), 2u);
    fBar->SetIcon(nullptr);
}

TEST_F(TitleBarClicks, TheTrackerPressesAtEachCrossingAndClosesOnlyWhenLetGoInside)
{
    // Both points are at the same height. The close box ends at 18, so 60 is well to the right of
    // it.
    const TKRPoint inside(6, 8), outside(60, 8);
    struct Step {
        int32_t phase;
        TKRPoint point;
        // What the bar must report after the step. Letting go clears the pressed look inside as
        // well as outside.
        bool pressed;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        size_t closes;
    } cases[] = {
        {"in, out, in, let go",
         {{TKFMouseAction::kBegin, inside, true},
          {TKFMouseAction::kContinue, outside, false},
          {TKFMouseAction::kContinue, inside, true},
          {TKFMouseAction::kEnd, inside, false}},
         1},
        {"let go outside",
         {{TKFMouseAction::kBegin, inside, true},
          {TKFMouseAction::kContinue, outside, false},
          {TKFMouseAction::kEnd, outside, false}},
         0},
    };
    for (const auto& c : cases) {
        fHolder->requests.clear();
        // The tracker is built directly and driven by hand, so each phase can be checked without a
        // click or an event loop.
        TKFWindowCloseTracker tracker(fBar.Get(), inside);
        TKRPoint first = inside, previous = inside;
        for (const Step& step : c.steps) {
            TKRPoint current = step.point;
            // The first point stays fixed through the whole case, while the previous one follows
            // the step before.
            tracker.TrackMouse(step.phase, first, previous, current, true);
            EXPECT_EQ(fBar->IsClosePressed(), step.pressed) << c.name << " phase " << step.phase;
            previous = current;
        }
        ASSERT_EQ(fHolder->requests.size(), c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(fHolder->requests[0].request, KFWindoidRequestClose);
            // The close comes from the tracker and not from a mouse down, so the request carries
            // no event.
            EXPECT_EQ(fHolder->requests[0].mouseDown, nullptr);
            TKRPoint screen = inside;
            // The request holds screen coordinates. In this case the press and the release are at
            // the same point, so the check does not tell which of the two was used.
            fBar->LocalToScreenPoint(screen);
            EXPECT_EQ(fHolder->requests[0].screenPoint, screen);
        }
    }
}

// Documents maximize into the desktop's 'DocL' element.
class TitleBarDoubleClicks : public testing::Test {
protected:
    void SetUp() override
    {
        // Room entries that an earlier test left behind must not reach the new desktop.
        KFClearRoomTable();
        desktop = std::make_unique<KFStandInDesktop>();
        KFNewLayoutLeaf(documents, nullptr, nullptr);
        documents->SetLayoutID(KFCode("DocL"));
        (*desktop)->SetLayout(documents);
    }
    void TearDown() override
    {
        // A test may have opened only one of the two or closed one already, so null pointers and
        // windoids that are closing are passed over.
        for (TKFWindoidPart* w : {document.Get(), floating.Get()})
            if (w && !w->IsClosing())
                w->Close();
        document = floating = nullptr;
        (*desktop)->SetLayout(nullptr);
        desktop.reset();
        KFClearRoomTable();
        KFClearWindowList();
    }
    TKRCountedPtr<TKFWindoidPart> Open(int32_t kind)
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(40, 60, 240, 200);
        TKRCountedPtr<TKFWindoidPart> w;
        TKFWindoidPart::Create(w, info, kind);
        w->RefreshKind();
        w->Show(true, true);
        return w;
    }
    // The bar is 200 wide here, so x = 120 is far to the right of the close box and the click
    // lands on the bar itself.
    static uint32_t DoubleClick(TKFWindoidPart* windoid)
    {
        TKRCountedPtr<TKFTitleBarAdornment> bar;
        windoid->GetTitleBar(bar);
        TKRPlatformEvent event;
        event.clickCount = 2;
        TKFFlagPair result;
        bar->HandleMouseDown(result, TKRPoint(120, 10), &event);
        return result.GetBits();
    }

    // Members are built from the top down and destroyed in reverse, so the monitors are in place
    // before SetUp makes the desktop and outlast it.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    std::unique_ptr<KFStandInDesktop> desktop;
    TKRCountedPtr<TKFLayoutElement> documents;
    TKRCountedPtr<TKFWindoidPart> document, floating;
};

TEST_F(TitleBarDoubleClicks, ADocumentsTitleTogglesMaximizingAndAFloatersIsNotHandled)
{
    document = Open(KFWindoidKindDocument);
    floating = Open(KFWindoidKindFloating);
    // The floating windoid goes first, while no document is maximized, so a change it caused would
    // show in the checks that follow.
    EXPECT_EQ(DoubleClick(floating), 0u);
    EXPECT_FALSE(KFAreDocumentsMaximized());
    EXPECT_EQ(floating->GetDisplayState(), KFWindoidStateNormal);

    // Maximizing is a state of the documents as a whole and not just of this one, so both the
    // shared flag and the windoid's own display state are checked after each click.
    EXPECT_EQ(DoubleClick(document), kHandled);
    EXPECT_TRUE(KFAreDocumentsMaximized());
    EXPECT_EQ(document->GetDisplayState(), KFWindoidStateMaximized);
    EXPECT_EQ(DoubleClick(document), kHandled);
    EXPECT_FALSE(KFAreDocumentsMaximized());
    EXPECT_EQ(document->GetDisplayState(), KFWindoidStateNormal);
}

TEST_F(TitleBar, HoveringTheCloseBoxLightsItAndLeavingPutsItBack)
{
    TKFTitleBarIconAdornment* bar = Windoid(KFWindoidKindFloating, "Tools");
    bar->MouseEntered(TKRPoint(5, 6), nullptr);
    EXPECT_TRUE(bar->IsCloseHovered());
    EXPECT_FALSE(bar->IsTitleHovered());
    fContext->ClearCalls();
    // The draw has to come before the check, because the close image's transparency is read as the
    // last draw left it: 0 while hovered, 0.3 otherwise.
    bar->DrawContent(fContext.Get(), TKRRect(0, 0, 200, 23));
    EXPECT_FLOAT_EQ(bar->GetCloseImage().GetTransparency(), 0.0f);
    // Moving straight from the box to the title clears one highlight and sets the other, with no
    // exit in between.
    bar->MouseMoved(TKRPoint(bar->GetTitleRect().left + 1, 10), nullptr);
    EXPECT_FALSE(bar->IsCloseHovered());
    EXPECT_TRUE(bar->IsTitleHovered());
    bar->MouseExited(nullptr);
    EXPECT_FALSE(bar->IsTitleHovered());
    bar->DrawContent(fContext.Get(), TKRRect(0, 0, 200, 23));
    EXPECT_FLOAT_EQ(bar->GetCloseImage().GetTransparency(), 0.3f);
    fWindow->RemoveChild(fWindoid);
}

// Unlike the side bar, which keeps its bounds when it is laid out elsewhere, the title bar refuses
// to be drawn or placed outside a windoid.
TEST(TitleBarOutsideWindoids, DrawingOrPlacingInAnotherWindowIsABadParameter)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 200));
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    TKFTitleBarAdornment::Create(bar);
    window->AddChild(bar);
    KRRecordingContext context;
    const struct {
        const char* name;
        std::function<void()> call;
        // The exception carries a source name and a line as fixed values. The two cases expect
        // different lines, which shows that each was refused by its own check.
        int32_t line;
    } cases[] = {
        {"drawn", [&] { bar->DrawContent(&context, TKRRect(0, 0, 10, 10)); }, 596},
        {"placed",
         [&] { bar->ParentBoundsChanged(TKRRect(0, 0, 9, 9), TKRRect(0, 0, 9, 9), false); }, 794},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call returns normally, which would otherwise let the case pass
            // without a check.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.name;
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFWindoidAdornments") << c.name;
            EXPECT_EQ(e.GetLine(), c.line) << c.name;
        }
    }
    window->RemoveChild(bar);
    KFClearWindowList();
}

} // namespace kfwindoidtitlebartest
