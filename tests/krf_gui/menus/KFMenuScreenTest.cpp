// Framework menus on the screen: the main bar across the top of a desktop, a scripted
// click on a title that opens its menu and a release over an item that posts its
// command, and the bar with an open menu and its submenu kept as a picture under the
// build folder. The desktop and the menus have the artwork a program's resource file
// gives them.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "KREventLoop.h"
#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuAction.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFMenuArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTestMenuItems.h"
#include "support/KRScreenshot.h"
#include "support/KRScriptedInput.h"
#include "windows/KFDesktopWindow.h"

namespace kfmenuscreentest {

using namespace kfscreen;

constexpr uint32_t kLeftDown = 1;
const TKRRect kDesktopOnScreen(40, 40, 680, 520);

TKRCountedPtr<TKFMenu> Item(const char* name, int32_t command = -1)
{
    TKRCountedPtr<TKFMenu> item = KFTestMenuItem(name, command);
    // The states a refresh of the menus would give them.
    item->SetEnabled(!item->IsSeparatorItem());
    return item;
}

// The first responder: enables the commands it shows and records what it performs.
class Recorder : public TKFActionResponder {
public:
    void DoUpdateCommands() override
    {
        for (int32_t command : shown)
            KREnableCommand(command, true);
        TKFActionResponder::DoUpdateCommands();
    }
    bool IsCommandEnabled(int32_t command) override { return shown.count(command) != 0; }
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    std::set<int32_t> shown;
    std::vector<int32_t> commands;
};

TKRRect ScreenRectOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

TKRPoint Middle(const TKRRect& r)
{
    return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TKFMenuPart* PartOf(TKFMenu* menu)
{
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    return part.Get();
}

void RunDeferred(KFTestApplication* app)
{
    for (int guard = 0; guard < 20 && app->CountDeferredActions() > 0; ++guard)
        app->PerformDeferredAction();
}

class MenusOnScreen : public ApplicationTest {};

TEST_F(MenusOnScreen, AClickOpensAMenuAndTheReleasePostsItsCommand)
{
    TKRCountedPtr<Recorder> recorder;
    TKRCountedPtrOut<Recorder>(&recorder).AdoptNew(new Recorder);
    recorder->SetNextResponder(app.Get());
    KFSetFirstResponder(recorder);
    recorder->shown = {4020, 4036, 4101, 4102};
    app->fActive = 1;
    ResourceFileBuilder artwork;
    KFAddDesktopArtwork(artwork);
    KFAddMenuArtwork(artwork);
    OpenResources(artwork);

    // The menus keep to the monitors: the screen's one.
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
    TKRRect onScreen;
    desktop->GetScreenBounds(onScreen, false);

    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    TKRCountedPtr<TKFMenu> file = Item("&File");
    TKRCountedPtr<TKFMenu> recent = Item("Open Recent");
    recent->AppendItem(Item("First.rsrc", 4101).Get());
    recent->AppendItem(Item("Second.rsrc", 4102).Get());
    file->AppendItem(Item("Open...", 4020).Get());
    file->AppendItem(recent.Get());
    file->AppendSeparator();
    file->AppendItem(Item("Quit", 4036).Get());
    TKRCountedPtr<TKFMenu> edit = Item("&Edit");
    edit->AppendItem(Item("Undo", 4050).Get());
    bar->AppendItem(file.Get());
    bar->AppendItem(edit.Get());
    KRSetMainMenuBar(bar);
    bar->BuildFromResource();
    TKFMenuPart* barPart = PartOf(bar);
    ASSERT_NE(barPart, nullptr);
    TKRRect barRect;
    barPart->GetClientRect(barRect);
    EXPECT_EQ(barRect.left, onScreen.left);
    EXPECT_EQ(barRect.top, onScreen.top);
    EXPECT_EQ(barRect.right, onScreen.right) << "across the desktop";

    // The items keep the states they were made with: no refresh of the menus.
    app->fMenusDirty = 0;
    // The press on the title, as the platform delivers it to the desktop.
    TKFMenuItemPart* title = barPart->GetItem(0);
    const TKRPoint press = Middle(ScreenRectOf(title));
    TKRPlatformEvent down;
    down.kind = kLeftDown;
    down.globalWhere = press;
    down.where = TKRPoint(press.x - onScreen.left, press.y - onScreen.top);
    desktop->HandlePlatformEvent(&down);
    TKFMenuPart* filePart = PartOf(file);
    ASSERT_NE(filePart, nullptr) << "the press opened the title's menu";
    EXPECT_TRUE(filePart->IsShown());
    ASSERT_EQ(app->CountDeferredActions(), 1u) << "the tracking action";
    // Whatever the click made first, the command is for the recorder.
    KFSetFirstResponder(recorder);

    // The button stays down while the mouse goes to "Open..." and comes up there.
    const TKRPoint open = Middle(ScreenRectOf(filePart->GetItem(0)));
    {
        KRScriptedInput input;
        input.buttons = {true, true, true, true, false};
        input.positions = {press, TKRPoint(press.x, press.y + 10), open, open, open};
        RunDeferred(app);
    }
    EXPECT_EQ(recorder->commands, std::vector<int32_t>{4020});
    EXPECT_FALSE(filePart->IsShown()) << "the choice closed the menu";
    EXPECT_EQ(barPart->GetHighlightedItemPtr(), nullptr);

    // Opened again with the submenu, for the picture.
    barPart->SetHighlightedItem(title, true);
    filePart->SetHighlightedItem(filePart->GetItem(1), true);
    TKFMenuPart* recentPart = PartOf(recent);
    ASSERT_NE(recentPart, nullptr);
    EXPECT_TRUE(recentPart->IsShown());
    TKRRect subRect;
    recentPart->GetClientRect(subRect);
    EXPECT_EQ(subRect.left, ScreenRectOf(filePart->GetItem(1)).right);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\menu-click.bmp", screen));

    // The bar's own colour right of its last title, the highlight over the open item.
    const TKRRect editRect = ScreenRectOf(barPart->GetItem(1));
    uint32_t pixel = KRScreenPixel(editRect.right + 40, barRect.top + 5);
    const TKRColorRGB16& barColour = KFSchemeColor(KFCode("BkCl"));
    const uint32_t rgb = (uint32_t(barColour.red >> 8) << 16) |
                         (uint32_t(barColour.green >> 8) << 8) | uint32_t(barColour.blue >> 8);
    EXPECT_TRUE(NearScaled(pixel, rgb, 1.0)) << "bar: " << std::hex << pixel;
    // The pull-down's own background below its last item.
    TKRRect menu;
    filePart->GetClientRect(menu);
    pixel = KRScreenPixel(menu.left + 4, menu.bottom - 2);
    const KFMenuArtwork art;
    const uint8_t* grey = art.background;
    const uint32_t background = (uint32_t(grey[0]) << 16) | (uint32_t(grey[1]) << 8) | grey[2];
    EXPECT_TRUE(NearScaled(pixel, background, 1.0)) << "pull-down: " << std::hex << pixel;

    app->DropQueued();
    bar->CloseMenuPart(true);
    KRSetMainMenuBar(nullptr);
    KFSetFirstResponder(nullptr);
    recorder->SetNextResponder(static_cast<TKFResponder*>(nullptr));
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfmenuscreentest
