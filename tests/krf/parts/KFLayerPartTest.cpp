// The desktop's layers: activation within and across the linked layers, the responder
// chain from the dialogs down to the desktop, the open menus of the menu layer, the
// veil of the dialog layer and the window under a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestChain.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kflayerparttest {

using Log = std::vector<std::string>;

// A windoid that logs the commands that reach it.
class NamedWindoid : public TKFWindoidPart {
public:
    // The log is held by reference, so windows that share one record into a single sequence, and a
    // test can compare the order in which a command reached them.
    NamedWindoid(const std::string& name, Log& log, const TKRWindowInfo& info, int32_t kind)
        : TKFWindoidPart(info, kind), fName(name), fLog(log)
    {
    }
    // Tests that add the window to a layer pass that layer's index as the kind. With shown false
    // the window is never shown here, which is how a test gets one that activation and point
    // searches must pass over.
    static TKRCountedPtr<NamedWindoid> Make(const std::string& name, Log& log, int32_t kind,
                                            const TKRRect& bounds, bool shown = true)
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        TKRCountedPtr<NamedWindoid> w;
        TKRCountedPtrOut<NamedWindoid>(&w).AdoptNew(new NamedWindoid(name, log, info, kind));
        if (shown)
            w->SetShown(true, true);
        return w;
    }
    // Logs first and then gives the base class's answer, so being logged does not end a command's
    // journey. Returning true here would stop it at the first window.
    bool DoCommand(int32_t command) override
    {
        fLog.push_back(fName);
        return TKFWindoidPart::DoCommand(command);
    }

private:
    std::string fName;
    Log& fLog;
};

// An open menu as the menu layer sees it: it logs what it is asked, takes a click in
// its item rectangle as an item click, and leaves the layer's list when it closes.
class LayerMenu : public TKFMenuPart {
public:
    LayerMenu(const std::string& name, Log& log)
        : TKFMenuPart(false, nullptr, nullptr, 0, 0), fName(name), fLog(log)
    {
    }
    // The layer pointer stays null and the menu joins no list. OpenMenu does that part, and the
    // tool tip test relies on its absence.
    static TKRCountedPtr<LayerMenu> Make(const std::string& name, Log& log, const TKRRect& bounds)
    {
        TKRCountedPtr<LayerMenu> m;
        TKRCountedPtrOut<LayerMenu>(&m).AdoptNew(new LayerMenu(name, log));
        m->SetBounds(bounds, false, false);
        m->SetShown(true, false);
        return m;
    }

    // Leaves the layer's list while the layer may still be walking it, so the layer's closing
    // loops have to cope with entries that vanish under them.
    void HideMenu() override
    {
        fLog.push_back("close " + fName);
        if (layer)
            layer->RemoveMenu(this);
    }
    void CloseMenuChain() override { fLog.push_back("close submenu " + fName); }
    // The point is compared in screen coordinates, unlike the one in DispatchMouseDown, which is
    // local to the menu.
    bool ChooseItemAt(const TKRPoint& point) override
    {
        fLog.push_back("track " + fName);
        return over.Contains(point);
    }
    TKFResponder* GetOwnerResponder() override { return owner; }
    TKFMenu* GetMenu() override { return menu.Get(); }
    bool HandleCommandKey(TKRPlatformEvent*) override
    {
        fLog.push_back("key " + fName);
        return takesKeys;
    }
    // Reports the click as handled wherever it lands. Whether an item was hit travels separately,
    // through the global item-clicked flag, and from that the layer decides if its menus stay
    // open.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        fLog.push_back("click " + fName);
        if (items.Contains(point))
            KFSetMenuItemClicked(true);
        result = TKFFlagPair(true, true);
    }

    // Not counted, and set by OpenMenu alone. While it is null, HideMenu only logs.
    TKFMenuLayerPart* layer = nullptr;
    TKFResponder* owner = nullptr;
    TKRCountedPtr<TKFMenu> menu;
    TKRRect over = TKRRect(0, 0, 0, 0);  // screen rectangle TrackPoint answers
    TKRRect items = TKRRect(0, 0, 0, 0); // local rectangle of the items
    bool takesKeys = false;

private:
    std::string fName;
    Log& fLog;
};

class Layers : public testing::Test {
protected:
    TKFLayerPart* Layer(int32_t index) { return desktop->GetLayer(index); }
    TKFMenuLayerPart* Menus() { return desktop->GetMenuLayerPtr(); }
    // An open menu in the menu layer, in front of what is there.
    TKRCountedPtr<LayerMenu> OpenMenu(const std::string& name, const TKRRect& bounds)
    {
        // Two orders are kept apart here: AddWindow and MoveChildToFront settle the stacking among
        // the layer's children, while AddMenu appends to the list of open menus. A child without
        // AddMenu is in the layer but does not count as an open menu.
        TKRCountedPtr<LayerMenu> m = LayerMenu::Make(name, log, bounds);
        m->layer = Menus();
        Menus()->AddWindow(m, false);
        Menus()->MoveChildToFront(m, false);
        Menus()->AddMenu(m);
        return m;
    }

    // Declared before the desktop so that the 800 x 600 monitor is in place when the desktop is
    // built, and goes after it.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop;
    Log log;
};

TKRPlatformEvent* KeyEvent()
{
    // Static, so the returned pointer stays valid after the call. Every call hands out the same
    // event, filled in anew.
    static TKRPlatformEvent event;
    event.kind = 19;
    event.character = 'x';
    return &event;
}

TEST_F(Layers, RemovingTheActiveWindowHandsActivationToTheNextShownOneThenDown)
{
    auto document = NamedWindoid::Make("document", log, 2, TKRRect(0, 0, 100, 100));
    auto dock = NamedWindoid::Make("dock", log, 3, TKRRect(0, 0, 100, 100));
    auto hidden = NamedWindoid::Make("hidden", log, 4, TKRRect(0, 0, 100, 100), false);
    auto back = NamedWindoid::Make("back", log, 4, TKRRect(0, 0, 100, 100));
    auto front = NamedWindoid::Make("front", log, 4, TKRRect(0, 0, 100, 100));
    desktop->AddWindoid(2, document);
    desktop->AddWindoid(3, dock);
    desktop->AddWindoid(4, front);
    desktop->AddWindoid(4, hidden);
    desktop->AddWindoid(4, back); // back to front: back, hidden, front
    EXPECT_EQ(front->GetLayerPart(), Layer(4)) << "the windoid knows its layer";

    // Adding does not activate. front was added first and is already the frontmost child, yet it
    // becomes active only through this call.
    Layer(4)->MoveChildToFront(front, false);
    EXPECT_TRUE(front->IsActive());
    desktop->RemoveWindoid(4, front);
    EXPECT_EQ(front->GetLayerPart(), nullptr);
    EXPECT_FALSE(front->IsActive()) << "deactivated as it left";
    EXPECT_TRUE(back->IsActive()) << "the next shown window, past the hidden one";
    EXPECT_FALSE(hidden->IsActive());

    // Layer 4 now holds just the hidden window, which cannot become active, so the search goes
    // down the link to layer 3.
    desktop->RemoveWindoid(4, back);
    EXPECT_FALSE(back->IsActive());
    EXPECT_TRUE(dock->IsActive()) << "none shown left: the linked layer's front";
    EXPECT_FALSE(hidden->IsActive());

    desktop->RemoveWindoid(3, dock);
    EXPECT_TRUE(document->IsActive()) << "and on down to the document layer";
}

TEST_F(Layers, MovingAWindowToTheFrontActivatesItAndDeactivatesTheOldFront)
{
    auto only = NamedWindoid::Make("only", log, 2, TKRRect(0, 0, 100, 100));
    desktop->AddWindoid(2, only);
    EXPECT_FALSE(only->IsActive());
    Layer(2)->MoveChildToFront(only, false);
    EXPECT_TRUE(only->IsActive()) << "the only window, when it was not active";

    auto other = NamedWindoid::Make("other", log, 2, TKRRect(0, 0, 100, 100));
    // With false the newcomer goes behind the existing children, so only stays in front and active
    // until the move. The last child is the frontmost.
    desktop->AddWindoid(2, other); // behind
    Layer(2)->MoveChildToFront(other, false);
    EXPECT_TRUE(other->IsActive());
    EXPECT_FALSE(only->IsActive());
    EXPECT_EQ(Layer(2)->GetLastChildPtr(), other.Get());

    auto third = NamedWindoid::Make("third", log, 2, TKRRect(0, 0, 100, 100));
    // With true, one call does what adding behind and moving to the front did for other: the
    // window ends up last among the children and active, and the old front is deactivated.
    Layer(2)->AddWindow(third, true);
    EXPECT_EQ(Layer(2)->GetLastChildPtr(), third.Get()) << "added in front";
    EXPECT_TRUE(third->IsActive());
    EXPECT_FALSE(other->IsActive());
}

TEST_F(Layers, PlainAddChildLeavesAnActivationLayerAsItWas)
{
    auto window = NamedWindoid::Make("window", log, 4, TKRRect(0, 0, 100, 100));
    // One window serves all four layers, since each refused AddChild leaves it without a parent.
    // AddWindow or AddWindoid is the way into these layers.
    for (int32_t index : {0, 2, 4, 5}) {
        SCOPED_TRACE(index);
        Layer(index)->AddChild(window);
        EXPECT_EQ(Layer(index)->GetChildCount(), 0);
        EXPECT_EQ(window->GetParentLeafPtr(), nullptr);
    }
}

TEST_F(Layers, ACommandFromTheDialogLayerPassesTheFrontWindowsBelowThenTheDesktop)
{
    // The application writes to a log of its own, apart from the windows' log. Each log proves the
    // order within itself, not between the two.
    TestLog chainLog;
    TKRCountedPtr<LoggingResponder> application = LoggingResponder::Make("application", chainLog);
    desktop->SetNextResponder(application.Get());
    auto document = NamedWindoid::Make("document", log, 2, TKRRect(0, 0, 100, 100));
    auto documentBack = NamedWindoid::Make("document behind", log, 2, TKRRect(0, 0, 100, 100));
    auto dock = NamedWindoid::Make("dock", log, 3, TKRRect(0, 0, 100, 100));
    auto floating = NamedWindoid::Make("floating", log, 4, TKRRect(0, 0, 100, 100));
    auto dialog = NamedWindoid::Make("dialog", log, 5, TKRRect(0, 0, 100, 100));
    auto tool = NamedWindoid::Make("tool", log, 1, TKRRect(0, 0, 100, 100));
    desktop->AddWindoid(2, document);
    // Placed behind document in the same layer and missing from the expected log: a layer passes
    // the command to its front window and then on to the next layer, not to its other windows.
    desktop->AddWindoid(2, documentBack);
    desktop->AddWindoid(3, dock);
    desktop->AddWindoid(4, floating);
    desktop->AddWindoid(5, dialog);
    desktop->AddWindoid(1, tool);

    // False means that nobody took the command, so it travelled the whole chain and the logs show
    // every stop.
    EXPECT_FALSE(KFDispatchCommand(dialog, 4242));
    EXPECT_EQ(log, Log({"dialog", "floating", "dock", "document"}));
    EXPECT_EQ(chainLog, TestLog({"application command 4242"})) << "through the desktop";

    log.clear();
    chainLog.clear();
    // With layer 3 empty the command has to get from layer 4 to layer 2 through layer 3's own
    // link; an empty layer must not break the chain.
    desktop->RemoveWindoid(3, dock);
    EXPECT_FALSE(KFDispatchCommand(floating, 4243));
    EXPECT_EQ(log, Log({"floating", "document"})) << "an empty layer hands on to its own link";

    log.clear();
    chainLog.clear();
    EXPECT_FALSE(KFDispatchCommand(tool, 4244));
    EXPECT_EQ(log, Log({"tool"})) << "layer 1 goes straight to the desktop";
    EXPECT_EQ(chainLog, TestLog({"application command 4244"}));

    // The layer keeps its first next responder.
    Layer(2)->SetNextResponder(application.Get());
    // The call above tried to redirect layer 2 to the application; the link to the desktop that
    // was set earlier stays.
    EXPECT_EQ(Layer(2)->GetOwnNextResponder(), desktop->AsResponder());
    // The application is released when this test body ends, before the fixture's desktop, so the
    // desktop's link to it is taken away first.
    desktop->SetNextResponder(nullptr);
}

TEST_F(Layers, CommandKeysReachTheOpenMenusInOpeningOrder)
{
    auto second = OpenMenu("second", TKRRect(0, 0, 50, 50));
    auto first = OpenMenu("first", TKRRect(0, 0, 50, 50));
    // The open list starts as second, first; removing and adding second makes it first, second.
    // The stacking is untouched, with first still in front, so the log below shows which of the
    // two orders the keys follow.
    Menus()->RemoveMenu(second);
    Menus()->AddMenu(second); // opened after first, though it lies behind it
    Menus()->RemoveMenu(nullptr);
    ASSERT_EQ(Menus()->CountOpenMenus(), 2u);

    // Neither menu takes the key, so both are asked and the answer is false. Once first takes it,
    // second is not asked.
    EXPECT_FALSE(Menus()->HandleKeyEvent(KeyEvent()));
    EXPECT_EQ(log, Log({"key first", "key second"}));

    log.clear();
    first->takesKeys = true;
    EXPECT_TRUE(KFMenuLayerDispatchCommandKey(KeyEvent())) << "the framework's menu keys";
    EXPECT_EQ(log, Log({"key first"}));
}

TEST_F(Layers, AClickOffEveryItemClosesEveryMenuAndOnAnItemNone)
{
    auto back = OpenMenu("back", TKRRect(0, 0, 100, 100));
    // Overlaps back from x = 50 to 100, so the clicks at x = 60 lie over both menus and only the
    // front one may see them.
    auto front = OpenMenu("front", TKRRect(50, 0, 150, 100));
    front->items = TKRRect(0, 0, 100, 20);

    TKFFlagPair result;
    // Screen (60, 10) is (10, 10) in the front menu, inside its item rectangle, so the menus stay
    // open.
    Menus()->DispatchMouseDown(result, TKRPoint(60, 10), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(log, Log({"click front"}));
    EXPECT_EQ(Menus()->CountOpenMenus(), 2u);
    EXPECT_FALSE(KFGetMenuItemClicked()) << "cleared after the click";

    log.clear();
    // Screen (60, 50) is (10, 50) in the front menu, below the items, which end at 20. Both menus
    // then close in opening order. When back leaves the list, front moves from index 1 to 0, so a
    // loop that simply went on to index 1 would miss it.
    Menus()->DispatchMouseDown(result, TKRPoint(60, 50), nullptr);
    EXPECT_TRUE(result.IsHandled()) << "a menu took it, but not an item";
    EXPECT_EQ(log, Log({"click front", "close back", "close front"}));
    EXPECT_EQ(Menus()->CountOpenMenus(), 0u);
}

TEST_F(Layers, EveryOtherMenuEndsClosedThoughEachLeavesTheList)
{
    auto a = OpenMenu("a", TKRRect(0, 0, 10, 10));
    auto b = OpenMenu("b", TKRRect(0, 0, 10, 10));
    auto c = OpenMenu("c", TKRRect(0, 0, 10, 10));
    // Closing a shortens the list from a, b, c to b, c in the middle of the walk; c must still be
    // reached and b passed over.
    Menus()->HideMenusExcept(b);
    EXPECT_EQ(log, Log({"close a", "close c"}));
    ASSERT_EQ(Menus()->CountOpenMenus(), 1u);
    EXPECT_EQ(Menus()->GetOpenMenu(0), b.Get());
    Menus()->RemoveMenu(a); // not open: nothing
    EXPECT_EQ(Menus()->CountOpenMenus(), 1u);
    Menus()->RemoveMenu(b);
    log.clear();
    // The list is empty by now, so no menu is asked to close and a null exception is accepted.
    Menus()->CloseMenusExcept(nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(Layers, ARightClickNoPartTakesClosesTheMenus)
{
    auto menu = OpenMenu("menu", TKRRect(0, 0, 10, 10));
    // The menu covers 0..10, far from the point. The click is reported as not taken, and the menus
    // close all the same.
    EXPECT_FALSE(Menus()->HandleContextClick(TKRPoint(300, 300), nullptr));
    EXPECT_EQ(log, Log({"close menu"}));
}

TEST_F(Layers, TheReleaseGoesToTheFrontmostShownMenuUnderThePoint)
{
    TestLog ownerLog;
    TKRCountedPtr<LoggingResponder> owner = LoggingResponder::Make("owner", ownerLog);
    auto back = OpenMenu("back", TKRRect(0, 0, 100, 100));
    auto hidden = OpenMenu("hidden", TKRRect(0, 0, 100, 100));
    auto front = OpenMenu("front", TKRRect(0, 0, 100, 100));
    // At (50, 50) the answers differ: back and hidden would take the point, while front, with its
    // 10 x 10 rectangle, declines it.
    back->over = hidden->over = TKRRect(0, 0, 100, 100);
    front->over = TKRRect(0, 0, 10, 10);
    back->owner = owner.Get();
    hidden->SetShown(false, false);

    Menus()->HandleMenuRelease(TKRPoint(50, 50));
    // The layer asks from front to back. front declines, hidden is skipped without being asked
    // because it is not shown, and back accepts, so its submenu is closed and its owner gets the
    // message.
    EXPECT_EQ(log, Log({"track front", "track back", "close submenu back"}));
    EXPECT_EQ(ownerLog, TestLog({"owner message " + Code4(28) + " from ? data 0"}));
}

TEST_F(Layers, APopUpIsShowingWhileAShownMenuShowsAPoppedUpMenu)
{
    auto part = OpenMenu("menu", TKRRect(0, 0, 10, 10));
    TKRCountedPtr<TKFMenu> menu;
    TKRCountedPtrOut<TKFMenu>(&menu).AdoptNew(new TKFMenuBar(false));
    part->menu = menu;
    EXPECT_FALSE(desktop->IsPopUpMenuShowing());
    // The menu part was shown before this call and the desktop still answered false. Both
    // conditions have to hold: the part is shown and its menu is popped up.
    menu->PopUp(nullptr, TKRPoint(0, 0), nullptr, nullptr, 0, false, false);
    ASSERT_TRUE(menu->IsPoppedUp());
    EXPECT_TRUE(desktop->IsPopUpMenuShowing());
    part->SetShown(false, false);
    EXPECT_FALSE(desktop->IsPopUpMenuShowing()) << "a hidden menu does not count";
}

TEST_F(Layers, AToolTipInTheMenuLayerStaysAboveAMenuBroughtForward)
{
    auto menu = OpenMenu("menu", TKRRect(0, 0, 10, 10));
    auto tip = LayerMenu::Make("tip", log, TKRRect(0, 0, 10, 10));
    auto label = LayerMenu::Make("label", log, TKRRect(0, 0, 10, 10));
    // tip and label go in through AddWindow without AddMenu, and that sets them apart: the layer
    // keeps such children above the menus.
    Menus()->AddWindow(tip, false);
    Menus()->AddWindow(label, false); // label, tip, menu: neither is an open menu
    Menus()->MoveChildToFront(label, false);
    Menus()->MoveChildToFront(tip, false); // menu, label, tip
    auto second = OpenMenu("second", TKRRect(0, 0, 10, 10));
    // menu, label, tip, second: second came to the front, then the two came forward.
    TKRCountedPtrArray<TKFLeafPart>& children = Menus()->GetChildren();
    // children refers to the layer's live list, so the checks after the next move see the new
    // order without fetching it again. Index 0 is the back.
    ASSERT_EQ(children.GetCount(), 4u);
    EXPECT_EQ(children[0], menu.Get());
    EXPECT_EQ(children[1], second.Get());
    EXPECT_EQ(children[2], label.Get());
    EXPECT_EQ(children[3], tip.Get());

    // menu passes second but stops below label and tip, which also keep their order between
    // themselves.
    Menus()->MoveChildToFront(menu, false);
    EXPECT_EQ(children[0], second.Get());
    EXPECT_EQ(children[1], menu.Get());
    EXPECT_EQ(children[2], label.Get());
    EXPECT_EQ(children[3], tip.Get());
}

TEST_F(Layers, TheVeilCoversTheUpdateOnlyWhileModalWithTheDimOption)
{
    struct {
        const char* name;
        bool modal;
        uint32_t options;
        int veils;
    } const cases[] = {
        {"not modal", false, 0x4, 0},
        {"modal without the option", true, 0, 0},
        {"modal and dimming", true, 0x4, 1},
    };
    auto dialog = NamedWindoid::Make("dialog", log, 5, TKRRect(0, 0, 100, 100));
    desktop->AddWindoid(5, dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->SetOptions(c.options);
        if (c.modal)
            desktop->SetModalPart(dialog);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        // The update differs from the dialog's 100 x 100 bounds on purpose: the veil has to fill
        // exactly the update rectangle.
        Layer(5)->DrawContent(context, TKRRect(10, 20, 30, 40));
        const std::vector<std::string> veils = context->CallsNamed("FillRectWithTransparency");
        ASSERT_EQ(static_cast<int>(veils.size()), c.veils);
        if (c.veils) {
            EXPECT_EQ(veils[0],
                      "FillRectWithTransparency([10 20 30 40], rgb(0000,0000,0000), 0.5)");
        }
        // This follows the modal state alone: in the second case it is true although no veil is
        // drawn.
        EXPECT_EQ(Layer(5)->HasCursorAt(TKRPoint(5, 5), nullptr), c.modal)
            << "the cursor is left alone while modal";
        // The cases share one desktop, so the modal part is cleared before the next one sets its
        // own state.
        desktop->ClearModalPart();
    }
}

TEST_F(Layers, TheWindowUnderAPointIsTheFrontmostShownOneOfTheHighestLayer)
{
    auto document = NamedWindoid::Make("document", log, 2, TKRRect(0, 0, 300, 300));
    auto floating = NamedWindoid::Make("floating", log, 4, TKRRect(100, 100, 200, 200));
    // Lies in the highest of the three layers and covers all the tested points, so a search that
    // ignored whether a window is shown would return it each time.
    auto hidden = NamedWindoid::Make("hidden", log, 5, TKRRect(0, 0, 400, 400), false);
    desktop->AddWindoid(2, document);
    desktop->AddWindoid(4, floating);
    desktop->AddWindoid(5, hidden);
    struct {
        const char* name;
        TKRPoint screen;
        TKFLeafPart* window;
    } const cases[] = {
        {"over both", TKRPoint(150, 150), floating.Get()},
        {"over the document only", TKRPoint(50, 50), document.Get()},
        {"over none", TKRPoint(350, 350), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out holding the document, so the case over none proves that the search sets the
        // result to null and does not merely leave it alone.
        TKRCountedPtr<TKFLeafPart> found(document.Get());
        desktop->FindWindowAt(c.screen, found, true);
        EXPECT_EQ(found.Get(), c.window);
    }
}

} // namespace kflayerparttest
