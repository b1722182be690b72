// A drawer docked at the left of a desktop, open, with its handle; and a windoid in
// the middle of a translucent drag. Pictures of the screen are kept under the build
// folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "core/KFCode.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFLayerPart.h"
#include "support/KFButtonResources.h"
#include "support/KFDesktopScreen.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRScriptedInput.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDrawerPart.h"
#include "windows/KFWindoidPart.h"

namespace kfdrawerscreentest {

using namespace kfscreen;

// Docks, closes and drags real windows, then judges the result by pixels read back from the
// screen. The fixture opens a resource file with the handle's pictures, makes a desktop window and
// lays one flat colour over its decoration layer. Each test puts a drawer or a windoid on that
// desktop and runs the event loop through PumpUntilDrawn, since a pixel means nothing before
// pending paints have been handled. It then compares screen points with the colours below, written
// 0xRRGGBB. The desktop, the background and the resource file are shared fixture state, and
// TearDown takes them down in a fixed order.
constexpr uint32_t kBackground = 0x203060;
constexpr uint32_t kDrawerColour = 0x40A060;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint8_t kTabGrey = 230;
constexpr uint8_t kPieceGrey = 120;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

// The bounds are in the coordinates of the part the fill is added to, so callers pass that part's
// own local rectangle. Sticking to all four sides lets the fill keep covering its parent when
// docking gives the parent another size.
TKRCountedPtr<ColourPart> Fill(uint32_t rgb, const TKRRect& bounds)
{
    TKRCountedPtr<ColourPart> fill;
    TKRCountedPtrOut<ColourPart>(&fill).AdoptNew(new ColourPart(rgb));
    fill->SetBounds(bounds, false, false);
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    fill->SetConstraints(sides);
    return fill;
}

// A desktop as a program makes it, over a background of one colour, with the handle's
// pictures in the current resource file.
class DrawerScreen : public testing::Test {
protected:
    // The resource file is opened before the desktop and the drawers are made, so the handle's
    // pictures can be found by the time a handle needs them.
    void SetUp() override
    {
        KRStartResourceFiles();
        ResourceFileBuilder b;
        // Four pictures, 11000 to 11003, share one grey, so the tab looks the same whichever of
        // them is drawn and the test can expect a single colour.
        for (int16_t id = 11000; id <= 11003; ++id)
            b.Add(FourCC("UImg"), id, kruimage::GreyImage(16, 40, kTabGrey));
        b.Add(FourCC("UImg"), 11100, kruimage::GreyImage(6, 6, kPieceGrey));
        const int16_t piece[4] = {11100, 11100, 11100, 11100};
        // Eight body records, 11004 to 11011, each name the 6 by 6 picture 11100 four times. Its
        // grey, 120, differs from the tab's 230, so the two cannot be confused in a pixel check.
        for (int16_t id = 11004; id <= 11011; ++id)
            b.Add(FourCC("Body"), id, kfbutton::TextBytes(kfbutton::BodyText(piece, "0,0,6,6")));
        fFile = KROpenResourceImage(fFolder / "drawer.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);

        TKRWindowInfo info;
        info.kind = KRWindowKindDialog;
        info.bounds = kDesktopOnScreen;
        KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
        ASSERT_TRUE(desktop);
        TKRRect local;
        desktop->GetLocalBounds(local);
        // Covers the whole desktop, so that a point not under a drawer or windoid has one known
        // colour to compare with.
        background = Fill(kBackground, local);
        desktop->GetLayer(KFLayerDecoration)->AddWindow(background, false);
    }
    // The background and the layout leave the desktop before the fixture lets go of it and the
    // desktop window is closed. Messages still queued are then thrown away so that the next test's
    // loop does not receive them. Shared resources are released before the file they can come from
    // is deleted.
    void TearDown() override
    {
        // The closing test has already taken the background out in its second pass, so there this
        // is a repeated removal.
        desktop->GetLayer(KFLayerDecoration)->RemoveWindow(background);
        desktop->SetLayout(nullptr);
        desktop = nullptr;
        KFCloseDesktopWindow();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        KRReleaseAllSharedResources();
        delete fFile;
    }
    // Runs the loop with a fresh Pump, so a second call in the same test counts from the start
    // again. The 100 ms timer keeps messages arriving, without which the loop could wait for input
    // that never comes. The ASSERT leaves just this helper, not the test that called it.
    void PumpUntilDrawn()
    {
        Pump pump;
        pump.desktop = desktop;
        HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
        ASSERT_NE(handle, nullptr);
        SetTimer(handle, 1, 100, nullptr);
        KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
        KillTimer(handle, 1);
    }
    // The name must begin with a backslash, because it is joined directly to the folder. A picture
    // that cannot be saved fails the test but lets the pixel checks go on.
    static void Keep(const wchar_t* name)
    {
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + name, screen));
    }
    // Both calls work on the same rectangle: it is filled in the part's coordinates, then
    // converted in place to the screen's.
    static TKRRect ScreenBounds(TKFLeafPart* part)
    {
        TKRRect r;
        part->GetLocalBounds(r);
        part->LocalToScreenRect(r);
        return r;
    }

    KRTempFolder fFolder;
    // Owned here and deleted in TearDown, while the folder that holds it still exists.
    TKRResourceFile* fFile = nullptr;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    TKRCountedPtr<ColourPart> background;
};

TEST_F(DrawerScreen, ADrawerDockedAtTheLeftIsOpenWithItsHandle)
{
    // The layout is a split with two leaves: "Drwr" on the main side and "DocL" for the rest. The
    // drawer carries the same "Drwr" code as its bin ID, which ties it to that leaf, so the two
    // codes must stay equal and the layout must be in place before the drawer is attached.
    TKRCountedPtr<TKFLayoutElement> root, strip, documents;
    KFNewBinaryLayout(root, nullptr);
    static_cast<TKFBinaryLayout*>(root.Get())->SetOrientation(KFLayoutLeft);
    KFNewLayoutLeaf(strip, root, nullptr);
    strip->SetLayoutID(KFCode("Drwr"));
    KFNewLayoutLeaf(documents, root, nullptr);
    documents->SetLayoutID(KFCode("DocL"));
    static_cast<TKFBinaryLayout*>(root.Get())->SetMainChild(strip);
    static_cast<TKFBinaryLayout*>(root.Get())->SetSlaveChild(documents);
    desktop->SetLayout(root);

    TKRCountedPtr<TKFDrawerPart> drawer;
    TKFDrawerPart::Create(drawer);
    // A free-standing size of 200 by 300, set before docking. The fill is measured from the
    // content at this size and follows later changes through its constraints.
    drawer->SetPlatformBounds(TKRRect(300, 100, 500, 400), false, false);
    TKRRect content;
    drawer->GetContent()->GetLocalBounds(content);
    drawer->AddChild(Fill(kDrawerColour, content));
    drawer->SetLayoutBinID(KFCode("Drwr"));
    drawer->SetDrawerType(1);
    drawer->SetOpenDepth(180);
    drawer->Show(true, false);
    drawer->AttachToDesktop(2);
    ASSERT_TRUE(drawer->IsDocked());
    ASSERT_TRUE(drawer->IsOpen());
    PumpUntilDrawn();
    Keep(L"\\drawer-docked.bmp");

    const TKRRect panel = ScreenBounds(drawer->GetContent());
    TKFDrawerHandlePart* handle = drawer->GetHandlePart();
    TKRRect tab = handle->GetTabRect();
    // The tab rectangle comes in the handle's coordinates and has to be converted before it can be
    // compared with the panel's screen rectangle.
    handle->LocalToScreenRect(tab);
    TKRRect screen;
    desktop->GetScreenBounds(screen, false);
    EXPECT_EQ(panel.left, screen.left) << "at the desktop's left edge";
    EXPECT_EQ(tab.left, panel.right) << "the tab on the inner edge";
    uint32_t pixel = KRScreenPixel((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kDrawerColour, 1.0)) << "drawer: " << std::hex << pixel;
    // Eight pixels in is the middle of a tab picture 16 wide, clear of its edges. The grey is
    // spread over the three channels by the multiplication: 230 is 0xE6, which gives 0xE6E6E6.
    pixel = KRScreenPixel(tab.left + 8, (tab.top + tab.bottom) / 2);
    EXPECT_TRUE(KRNearColor(pixel, kTabGrey * 0x010101u)) << "tab: " << std::hex << pixel;
    pixel = KRScreenPixel(tab.right + 40, (tab.top + tab.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kBackground, 1.0)) << "beyond the handle: " << std::hex << pixel;

    drawer->Close();
}

// Closed with its animation, a drawer docked at the right leaves the desktop drawn again
// where it stood at each step: over a background windoid and over the desktop's own
// ground.
TEST_F(DrawerScreen, ADrawerClosedAtTheRightLeavesTheDesktopBehindIt)
{
    // The pass with the background must come first, because the second pass removes it and nothing
    // puts it back.
    for (const bool ownGround : {false, true}) {
        SCOPED_TRACE(ownGround ? "the desktop's own ground" : "a background windoid");
        if (ownGround)
            desktop->GetLayer(KFLayerDecoration)->RemoveWindow(background);
        TKRCountedPtr<TKFLayoutElement> root, strip, documents;
        KFNewBinaryLayout(root, nullptr);
        auto* split = static_cast<TKFBinaryLayout*>(root.Get());
        split->SetOrientation(KFLayoutRight);
        KFNewLayoutLeaf(strip, root, nullptr);
        strip->SetLayoutID(KFCode("Drwr"));
        KFNewLayoutLeaf(documents, root, nullptr);
        documents->SetLayoutID(KFCode("DocL"));
        split->SetMainChild(strip);
        split->SetSlaveChild(documents);
        desktop->SetLayout(root);

        TKRCountedPtr<TKFDrawerPart> drawer;
        TKFDrawerPart::Create(drawer);
        drawer->SetPlatformBounds(TKRRect(300, 100, 500, 400), false, false);
        TKRRect content;
        drawer->GetContent()->GetLocalBounds(content);
        drawer->AddChild(Fill(kDrawerColour, content));
        drawer->SetLayoutBinID(KFCode("Drwr"));
        drawer->SetDrawerType(1);
        // The depth is that of the whole drawer part, as the width check of 240 below shows; the
        // content's rectangle is measured separately.
        drawer->SetOpenDepth(240);
        drawer->AttachToDesktop(4);
        ASSERT_TRUE(drawer->IsDocked());
        // The qualified name calls the base class's Show directly, whatever the drawer class
        // overrides.
        drawer->TKFWindoidPart::Show(true, false);
        PumpUntilDrawn();
        const TKRRect open = ScreenBounds(drawer->GetContent());
        ASSERT_EQ(ScreenBounds(drawer).right - ScreenBounds(drawer).left, 240);
        const int32_t y = (open.top + open.bottom) / 2;
        uint32_t pixel = KRScreenPixel(open.left + 20, y);
        ASSERT_TRUE(NearScaled(pixel, kDrawerColour, 1.0)) << "open: " << std::hex << pixel;
        // The ground where no drawer ever stood.
        const uint32_t ground = KRScreenPixel(open.left - 200, y);

        // The state is asserted right after the call, before the loop runs again; the pumping that
        // follows is for the repaints the closing left behind.
        drawer->ToggleState();
        ASSERT_EQ(drawer->GetDrawerState(), KFDrawerStateClosed);
        PumpUntilDrawn();
        Keep(ownGround ? L"\\drawer-closed-right-ground.bmp" : L"\\drawer-closed-right.bmp");
        const TKRRect closed = ScreenBounds(drawer);
        // Under 40 of the 240 pixels may remain, so the panel is gone and the columns tested below
        // are really uncovered.
        ASSERT_LT(closed.right - closed.left, 40);
        // Where the panel stood open, at its steps of a third, and just beside the handle.
        for (int32_t x : {open.left + 20, open.left + 80, open.left + 160, closed.left - 30}) {
            // Names the failing column in the report, as the four columns share one check.
            SCOPED_TRACE(x);
            pixel = KRScreenPixel(x, y);
            // An exact match, with no tolerance: both pixels come from the same screen and row, so
            // a leftover trace of the drawer shows up as a difference.
            EXPECT_EQ(pixel, ground) << std::hex << pixel;
        }
        drawer->Close();
        // Drops this pass's layout after its drawer has closed, so the next pass can build its
        // own.
        desktop->SetLayout(nullptr);
    }
}

TEST_F(DrawerScreen, AWindoidHalfwayThroughATranslucentDrag)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(100, 100, 260, 220);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    TKRRect content;
    windoid->GetContent()->GetLocalBounds(content);
    windoid->AddChild(Fill(kWhite, content));
    windoid->RefreshKind();
    windoid->Show(true, true);
    PumpUntilDrawn();
    const TKRRect start = ScreenBounds(windoid->GetContent());

    // Pressed in the middle and moved 200 to the right and 120 down.
    KRScriptedInput input;
    // A hundred readings that all say pressed, so the drag does not see the button released while
    // it is being tracked.
    input.buttons = std::vector<bool>(100, true);
    TKRPoint from((start.left + start.right) / 2, (start.top + start.bottom) / 2);
    // The same press is needed in two coordinate systems: the windoid's for the docker's
    // constructor and the desktop's for BeginTracking. Each conversion changes its point in place,
    // so each starts from a copy of the screen point.
    TKRPoint local = from;
    windoid->ScreenToLocalPoint(local);
    TKFWindoidDraggerAnDocker docker(windoid, local);
    TKRPoint inDesktop = from;
    desktop->ScreenToLocalPoint(inDesktop);
    input.positions = {from};
    ASSERT_EQ(docker.BeginTracking(&inDesktop, TKRPoint(1, 1)), &docker);
    // The scripted position is replaced before the next tracking call, which makes this one step
    // of 200 by 120. Returning the docker itself means that tracking goes on.
    input.positions = {TKRPoint(from.x + 200, from.y + 120)};
    ASSERT_EQ(docker.ContinueTracking(), &docker);
    ASSERT_TRUE(docker.IsTranslucent());
    // What was drawn reaches the X server while the thread looks at its messages; none
    // is taken, so nothing repaints the desktop meanwhile.
    GdiFlush();
    // Five rounds of 50 ms, about a quarter of a second in all.
    for (int i = 0; i < 5; ++i) {
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(50);
    }
    Keep(L"\\drag-translucent.bmp");

    const TKRRect moved = ScreenBounds(windoid->GetContent());
    EXPECT_EQ(moved.left, start.left + 200);
    // White at 154/256 over the background.
    const double white = 154.0 / 256.0;
    // Each channel is mixed by itself and cut to a whole number. Blue is 255 * 0.6016 + 96 *
    // 0.3984 = 191, green with 48 gives 172 and red with 32 gives 166, so the expected pixel is
    // 0xA6ACBF.
    uint32_t expected = 0;
    for (int shift : {0, 8, 16}) {
        const double bg = (kBackground >> shift) & 0xFF;
        expected |= uint32_t(255 * white + bg * (1 - white)) << shift;
    }
    uint32_t pixel = KRScreenPixel((moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2);
    EXPECT_TRUE(KRNearColor(pixel, expected)) << "blended: " << std::hex << pixel;
    // The windoid is 160 wide and moved 200, so its new place does not overlap this point and the
    // background must show again.
    pixel = KRScreenPixel(start.left + 10, start.top + 10);
    EXPECT_TRUE(NearScaled(pixel, kBackground, 1.0)) << "its old place: " << std::hex << pixel;

    // The drag is ended before its windoid is closed, as the docker was built on that windoid.
    docker.EndTracking();
    windoid->Close();
}

} // namespace kfdrawerscreentest
