// The colour part's palette: where the window goes on one screen and on two, and a
// drag from the arrow over a stand-in desktop whose pixels are a memory offscreen's,
// with the messages it sends, the colour it leaves and the window closed after.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KRFloatColor.h"
#include "KRPlatformWindow.h"
#include "KRSharedResource.h"
#include "controls/KFColorPart.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFLayerPart.h"
#include "support/KFColorPartResources.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"

namespace kfcolorpartpopuptest {

// ---- placement

class ColorPopupPlacement : public ApplicationTest {};

// The palette, 100 x 60 here, starts at the swatch's top right corner. Passing the right edge
// moves it left by the excess and down to the swatch's bottom: from 760 it would reach 860, so it
// goes to 700 and from y 100 to 120. Passing the bottom puts its lower edge on the swatch's top.
// The screen is the one holding the starting corner, and a corner at x 800 already belongs to the
// second, because right edges are exclusive.
TEST_F(ColorPopupPlacement, BesideTheSwatchAndPulledBackOntoItsScreen)
{
    const struct {
        const char* name;
        TKRRect desktop;
        std::vector<TKRRect> monitors;
        TKRRect swatch;
        TKRRect placed;
    } cases[] = {
        {"fits at the right",
         TKRRect(0, 0, 800, 600),
         {TKRRect(0, 0, 800, 600)},
         TKRRect(100, 100, 140, 120),
         TKRRect(140, 100, 240, 160)},
        {"past the right edge: left by as much, below the swatch",
         TKRRect(0, 0, 800, 600),
         {TKRRect(0, 0, 800, 600)},
         TKRRect(700, 100, 760, 120),
         TKRRect(700, 120, 800, 180)},
        {"past the bottom: above the swatch",
         TKRRect(0, 0, 800, 600),
         {TKRRect(0, 0, 800, 600)},
         TKRRect(100, 560, 140, 580),
         TKRRect(140, 500, 240, 560)},
        {"past both: left, then above",
         TKRRect(0, 0, 800, 600),
         {TKRRect(0, 0, 800, 600)},
         TKRRect(700, 560, 760, 580),
         TKRRect(700, 500, 800, 560)},
        {"two screens: the corner's screen keeps it from its right edge",
         TKRRect(0, 0, 1600, 600),
         {TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 600)},
         TKRRect(700, 100, 760, 120),
         TKRRect(700, 120, 800, 180)},
        {"two screens: a corner on the second may cross over",
         TKRRect(0, 0, 1600, 600),
         {TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 600)},
         TKRRect(740, 100, 800, 120),
         TKRRect(800, 100, 900, 160)},
        {"two screens: the lower second screen's bottom",
         TKRRect(0, 0, 1600, 600),
         {TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 400)},
         TKRRect(900, 350, 940, 370),
         TKRRect(940, 290, 1040, 350)},
        {"a corner on no screen: the desktop's bounds",
         TKRRect(0, 0, 800, 600),
         {TKRRect(0, 0, 400, 600), TKRRect(400, 0, 800, 300)},
         TKRRect(660, 400, 720, 420),
         TKRRect(700, 420, 800, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitors are set up afresh for each case, the first listed being the primary one,
        // before a desktop is created over them.
        KRShutdownWindows();
        KRSetSplitWideMonitors(false);
        bool primary = true;
        for (const TKRRect& monitor : c.monitors) {
            KRAddMonitorRect(monitor, primary);
            primary = false;
        }
        KRSetMonitorMask(0x1FFFF);
        {
            // The inner block closes the desktop and drops the last pointer held here before the
            // windows are shut down again.
            TKRCountedPtr<TKFDesktopWindow> desktop;
            KFCreateTestDesktop(desktop, c.desktop);
            const TKRRect popup(c.swatch.right, c.swatch.top, c.swatch.right + 100,
                                c.swatch.top + 60);
            EXPECT_EQ(KFFitColorPopup(popup, c.swatch, desktop), c.placed);
            desktop->Close();
        }
        KRSetMonitorMask(0x1FFFF);
        KRShutdownWindows();
    }
    const TKRRect popup(10, 10, 20, 20);
    // With no desktop to fit into, the rectangle comes back as it was given.
    EXPECT_EQ(KFFitColorPopup(popup, TKRRect(0, 0, 10, 10), nullptr), popup) << "no desktop";
}

// ---- the drag

struct Heard {
    uint32_t code;
    // Stays black for a message logged without a colour record, such as message 5.
    TKRColorRGB16 colour;
    int done; // message 4's flag; -1 for the others
};

// Logs messages 2 to 5 with the colour they carry; at message 2 it looks at the palette
// on the desktop, and it can raise at message 3.
class Listener : public TKFResponder {
public:
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> l;
        TKRCountedPtrOut<Listener>(&l).AdoptNew(new Listener);
        return l;
    }
    using TKFResponder::HandleMessage;
    // The range test relies on the codes 2 to 5 being consecutive. What data points to depends on
    // the code: a colour record for messages 2 and 3, and for message 4 a record that holds the
    // done flag and a pointer to the colour. It returns 0 in every case, so the listener does not
    // claim a message as handled.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        if (code < KFPartMessageTrackBegin || code > KFPartMessageValueChanged)
            return 0;
        Heard heard = {code, TKRColorRGB16(0, 0, 0), -1};
        const TKFRGBValue* record = nullptr;
        if (code == KFPartMessageTrackBegin || code == KFPartMessageTracking)
            record = reinterpret_cast<const TKFRGBValue*>(data);
        if (code == KFPartMessageTrackEnd) {
            const auto* end = reinterpret_cast<const TKFColorPickEnd*>(data);
            heard.done = end->done;
            record = end->colour;
        }
        if (record) {
            EXPECT_EQ(record->type, KFValueTypeRGBColor);
            heard.colour = TKRColorRGB16(record->red, record->green, record->blue);
        }
        // Logged before anything can raise, so the step that fails still appears in the log.
        log.push_back(heard);
        if (code == KFPartMessageTrackBegin) {
            // Forgets the palette of an earlier drag, so that a drag which shows none leaves null
            // here.
            palette = nullptr;
            // The one shown window of the menu layer.
            if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
                TKRCountedPtrArray<TKFLeafPart>& windows =
                    desktop->GetLayer(KFLayerMenu)->GetChildren();
                for (uint32_t i = 0; i < windows.GetCount(); ++i)
                    if (windows[i]->IsShown()) {
                        EXPECT_FALSE(palette) << "one palette";
                        palette = windows[i];
                    }
            }
            if (palette) {
                paletteShown = palette->IsShown();
                // The rectangle is taken while the palette is open, since it is closed by the time
                // the test can look.
                palette->GetWindowInterface()->GetClientRect(paletteRect);
            }
        }
        if (code == KFPartMessageTracking && raiseAtTracking)
            throw std::runtime_error("a step fails");
        return 0;
    }
    std::vector<Heard> log;
    // A counted pointer keeps the window object alive after the drag has closed it, which lets
    // PaletteClosed question it.
    TKRCountedPtr<TKFLeafPart> palette;
    bool paletteShown = false;
    TKRRect paletteRect = TKRRect(0, 0, 0, 0);
    bool raiseAtTracking = false;
};

// Reduces the log to the message codes, so that a test can check their order and number in one
// comparison before it looks at the colours.
std::vector<uint32_t> Codes(const std::vector<Heard>& log)
{
    std::vector<uint32_t> codes;
    for (const Heard& h : log)
        codes.push_back(h.code);
    return codes;
}

const KRGraphicsFactories kMemoryFactories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext};

// An 800 x 600 desktop over one screen whose drawing goes to a memory offscreen, with
// patches of red and green on it; a window at (100, 50) holding the part at (30, 20),
// 100 x 24, so that its screen bounds are (130, 70, 230, 94).
class ColorPopup : public ApplicationTest {
protected:
    // The factories are replaced before the desktop is made, so that its drawing surface is a
    // memory offscreen whose pixels can be read back. The resources are opened before the part is
    // created.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        fBefore = KRSetGraphicsFactories(&kMemoryFactories);
        app->fDesktopMode = 0;
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        kfcolour::AddArrowImage(b);
        // WithPalette is virtual and is asked here, not in a constructor, so the derived fixture's
        // answer counts.
        if (WithPalette())
            kfcolour::AddPalette(b);
        OpenResources(b);
        fDesktop.reset(new KFStandInDesktop(TKRRect(0, 0, 800, 600)));
        TKRCountedPtr<IKRGraphicContext> screen;
        (*fDesktop)->GetDesktopDrawingContext(screen);
        ASSERT_TRUE(screen);
        // The patches are painted through the desktop's own drawing context, so picking reads them
        // back as it would read anything else on the screen.
        screen->FillRectWithColor(kRedPatch, TKRColorRGB16(0xFFFF, 0, 0));
        screen->FillRectWithColor(kGreenPatch, TKRColorRGB16(0, 0xFFFF, 0));

        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        MoveWindowTo(TKRPoint(100, 50));
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        fWindow->Adopted()->screen = fContext;
        TKFColorPart::Create(fPart);
        fWindow->AddChild(fPart);
        fPart->SetBounds(TKRRect(30, 20, 130, 44), false, false);
        fListener = Listener::Make();
        fPart->AddListener(fListener);
        // The listener is already attached, but set with these flags the colour sends it no
        // message: the tests find the log starting at message 2.
        fStart = TKRColorRGB16(0x2000, 0x4000, 0x6000);
        fPart->SetValue(&fStart, KFValueTypeRGBColor, false, false);
    }
    // Takes things down from the inside out: listener, part, window, desktop, and then the shared
    // resources. The factories and the base fixture come last, when nothing made with them is in
    // use.
    void TearDown() override
    {
        fPart->RemoveListener(fListener);
        fPart = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        fDesktop.reset();
        KRReleaseAllSharedResources();
        KRSetGraphicsFactories(fBefore);
        ApplicationTest::TearDown();
    }
    virtual bool WithPalette() const { return true; }

    void MoveWindowTo(const TKRPoint& at)
    {
        fWindow->Adopted()->client = TKRRect(at.x, at.y, at.x + 300, at.y + 200);
    }
    // The button stays down for as many reads as there are points.
    void Script(const std::vector<TKRPoint>& points)
    {
        // One pressed reading goes with each position. When they run out the button reads as up
        // and the drag ends; an empty list is a release before the first step.
        fInput.buttons.assign(points.size(), true);
        fInput.positions = points;
    }
    // What the desktop answers for a screen point.
    TKRColorRGB16 DesktopPixel(const TKRPoint& at)
    {
        // The odd starting colour matches neither patch nor the start colour, so a read that
        // leaves it untouched shows up in the comparison.
        TKRColorRGB16 colour(1, 2, 3);
        (*fDesktop)->GetPixelColorAt(at, colour);
        return colour;
    }
    // The palette seen at message 2 was hidden and closed.
    bool PaletteClosed()
    {
        // The cast gives null when no palette was seen, and the answer is then false, so a drag
        // that opened nothing does not pass as one that closed its palette.
        auto* window = dynamic_cast<TKFBaseWindow*>(fListener->palette.Get());
        return window && !window->IsShown() && window->IsClosing();
    }

    const TKRRect kRedPatch = TKRRect(400, 300, 440, 340);
    const TKRRect kGreenPatch = TKRRect(500, 300, 540, 340);
    // Inside the part's screen bounds, at (95, 10) from its corner. Positions over the part stand
    // for its starting colour.
    const TKRPoint kOnSwatch = TKRPoint(225, 80);

    // Declared ahead of the desktop and the window, so the screen exists before they are made and
    // is taken away after they are gone.
    KFScopedMonitors fMonitors{TKRRect(0, 0, 800, 600)};
    const KRGraphicsFactories* fBefore = nullptr;
    std::unique_ptr<KFStandInDesktop> fDesktop;
    KRScriptedInput fInput;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<TKFColorPart> fPart;
    TKRCountedPtr<Listener> fListener;
    TKRColorRGB16 fStart;
};

// No message 3 may appear, as the colour does not change along these paths. Messages 2 and 4 still
// frame the drag and both carry the starting colour, with the done flag set.
TEST_F(ColorPopup, APressLetGoWhereItBeganKeepsTheColour)
{
    const TKRFloatColor grey = {0.5f, 0.5f, 0.5f, 1.0f};
    const struct {
        const char* name;
        bool floats;
        std::vector<TKRPoint> path;
    } cases[] = {
        {"let go at once", false, {}},
        {"held without moving", false, {kOnSwatch, kOnSwatch, kOnSwatch}},
        {"moved within the part", false, {kOnSwatch, TKRPoint(140, 75)}},
        // Its 16-bit form reads back as another float: the float colour itself stays.
        {"a float colour held without moving", true, {kOnSwatch, kOnSwatch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.floats)
            fPart->SetValue(&grey, KFValueTypeColor, false, false);
        else
            fPart->SetValue(&fStart, KFValueTypeRGBColor, false, false);
        TKRColorRGB16 start;
        fPart->GetColor(start);
        fListener->log.clear();
        Script(c.path);
        EXPECT_TRUE(fPart->PickFromPopup());
        ASSERT_EQ(Codes(fListener->log),
                  std::vector<uint32_t>({KFPartMessageTrackBegin, KFPartMessageTrackEnd}));
        EXPECT_EQ(fListener->log[0].colour, start);
        EXPECT_EQ(fListener->log[1].colour, start);
        EXPECT_EQ(fListener->log[1].done, 1);
        // Filled with 9s first, so that a read which writes nothing cannot pass for a kept colour.
        TKRFloatColor after = {9, 9, 9, 9};
        fPart->GetValue(&after, KFValueTypeColor);
        // 0.5 has no exact 16-bit form: 32767 or 32768 over 65535 is not 0.5. The exact comparison
        // therefore shows that the float colour was not written back from its 16-bit copy.
        EXPECT_EQ(after.red, c.floats ? 0.5f : fStart.red / 65535.0f);
        TKRColorRGB16 end;
        fPart->GetColor(end);
        EXPECT_EQ(end, start);
        EXPECT_TRUE(PaletteClosed());
    }
}

TEST_F(ColorPopup, EachNewColourUnderThePointerIsSentOnce)
{
    // The expected colours are read from the desktop and not written out, so the comparison does
    // not depend on how the offscreen stores them. The asserts below make sure that the patches
    // are really there.
    const TKRColorRGB16 red = DesktopPixel(TKRPoint(410, 310));
    const TKRColorRGB16 green = DesktopPixel(TKRPoint(510, 310));
    ASSERT_EQ(red.red >> 8, 0xFF) << "the patches are on the desktop";
    ASSERT_EQ(green.green >> 8, 0xFF);
    // Eight readings. (430, 330) is still on the red patch, (150, 90) is back inside the part's
    // bounds of (130, 70, 230, 94), and the last two lie outside the 800 x 600 desktop.
    Script({kOnSwatch, TKRPoint(410, 310), TKRPoint(410, 310), TKRPoint(430, 330),
            TKRPoint(510, 310), TKRPoint(150, 90), TKRPoint(900, 310), TKRPoint(-5, 20)});
    // Earlier update rectangles are dropped, so that the count below covers this drag alone.
    fWindow->updateRects.clear();
    EXPECT_TRUE(fPart->PickFromPopup());
    // On the red patch, again, elsewhere on it (no change), green, back over the part
    // (its start colour), then off the desktop twice (no pixel: the colour stays).
    ASSERT_EQ(Codes(fListener->log),
              std::vector<uint32_t>({KFPartMessageTrackBegin, KFPartMessageTracking,
                                     KFPartMessageTracking, KFPartMessageTracking,
                                     KFPartMessageTrackEnd}));
    EXPECT_EQ(fListener->log[0].colour, fStart);
    EXPECT_EQ(fListener->log[1].colour, red);
    EXPECT_EQ(fListener->log[2].colour, green);
    EXPECT_EQ(fListener->log[3].colour, fStart);
    EXPECT_EQ(fListener->log[4].colour, fStart);
    TKRColorRGB16 end;
    fPart->GetColor(end);
    EXPECT_EQ(end, fStart);
    // Drawn at once when shown, at each new position (seven: one repeated) and at the end.
    EXPECT_EQ(fWindow->updateRects.size(), 9u);

    // The palette was shown right of the part, at its size, and is closed now.
    ASSERT_NE(fListener->palette, nullptr);
    EXPECT_TRUE(fListener->paletteShown);
    // The palette's corner is the part's top right corner on the screen, 130 + 100 across and 70
    // down.
    EXPECT_EQ(fListener->paletteRect,
              TKRRect(230, 70, 230 + kfcolour::kPaletteWidth, 70 + kfcolour::kPaletteHeight));
    EXPECT_TRUE(PaletteClosed());
}

// The part now lies at (630, 70, 730, 94). Being pulled left to end at 800 would cover the part,
// so the palette also moves down to the part's bottom edge at 94, the same rule as in the
// placement test.
TEST_F(ColorPopup, ThePaletteIsPlacedOnTheDesktopsScreen)
{
    // The part's right edge at 730: the palette passes the screen's right edge by 26.
    MoveWindowTo(TKRPoint(600, 50));
    Script({});
    EXPECT_TRUE(fPart->PickFromPopup());
    EXPECT_EQ(fListener->paletteRect,
              TKRRect(800 - kfcolour::kPaletteWidth, 94, 800, 94 + kfcolour::kPaletteHeight));
}

TEST_F(ColorPopup, AColourKeptAtTheEndReachesTheBoundPartsThroughTheClick)
{
    // The arrow is measured at the first drawing.
    TKRRect bounds;
    fPart->GetLocalBounds(bounds);
    fPart->DrawContent(fContext, bounds);
    ASSERT_EQ(fPart->GetArrowWidth(), kfcolour::kArrowWidth);
    Script({TKRPoint(225, 80), TKRPoint(510, 310)});
    TKFFlagPair result;
    // Column 99 is the last of the part's 100, within the arrow at its right end. The press is in
    // the part's own coordinates, while the scripted positions are in screen coordinates.
    fPart->DispatchMouseDown(result, TKRPoint(99, 10), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    EXPECT_EQ(app->CountDeferredActions(), 0u) << "the palette runs at once";
    // Message 5 follows the end of the drag here. The drags above that call PickFromPopup directly
    // and end on their starting colour get none.
    EXPECT_EQ(Codes(fListener->log),
              std::vector<uint32_t>({KFPartMessageTrackBegin, KFPartMessageTracking,
                                     KFPartMessageTrackEnd, KFPartMessageValueChanged}));
    TKRColorRGB16 end;
    fPart->GetColor(end);
    EXPECT_EQ(end, DesktopPixel(TKRPoint(510, 310)));
}

// The first reading is already on the red patch, so the first message 3 raises and the second
// position is not reached. The exception comes out of PickFromPopup and message 4 is not sent, yet
// the palette must be hidden and closed on the way out.
TEST_F(ColorPopup, AStepThatRaisesStillClosesThePalette)
{
    fListener->raiseAtTracking = true;
    Script({TKRPoint(410, 310), TKRPoint(510, 310)});
    EXPECT_THROW(fPart->PickFromPopup(), std::runtime_error);
    EXPECT_TRUE(PaletteClosed());
    EXPECT_EQ(Codes(fListener->log),
              std::vector<uint32_t>({KFPartMessageTrackBegin, KFPartMessageTracking}));
}

class ColorPopupMissing : public ColorPopup {
protected:
    // Leaves the arrow image in the resources and takes away only the palette, so the arrow can
    // still be drawn and clicked.
    bool WithPalette() const override { return false; }
};

// The script puts the pointer on the green patch, so a drag that ran anyway would change the
// colour and fill the log. PickFromPopup has to give up before message 2.
TEST_F(ColorPopupMissing, WithoutThePaletteTheArrowDoesNothing)
{
    TKRRect bounds;
    fPart->GetLocalBounds(bounds);
    fPart->DrawContent(fContext, bounds);
    Script({TKRPoint(510, 310)});
    EXPECT_FALSE(fPart->PickFromPopup());
    TKFFlagPair result;
    fPart->DispatchMouseDown(result, TKRPoint(99, 10), nullptr);
    // The click on the arrow still counts as taken even though no palette can open.
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_TRUE(fListener->log.empty());
    TKRColorRGB16 end;
    fPart->GetColor(end);
    EXPECT_EQ(end, fStart);
}

} // namespace kfcolorpartpopuptest
