// Menu parts: the layout of a pull-down and of a bar (and the bar's palette), placing
// a menu on the screen (flipped up, pulled in, cut and scrolled), the arrow keys and
// Escape, and what the owner responder hears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRMenuBar.h"
#include "lists/KFScrollPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestDesktop.h"
#include "support/KFTestMenuItems.h"
#include "support/KRScriptedInput.h"
#include "windows/KFWindoidAdornments.h"

namespace kfmenuparttest {

// An item part of a fixed size.
class SizedItem : public TKFMenuItemPart {
public:
    // The size given here is what GetPreferredSize reports, so no title text is measured and the
    // expected rectangles don't depend on a font.
    explicit SizedItem(const TKRPoint& size) : fSize(size) {}
    void GetPreferredSize(TKRPoint& size) override { size = fSize; }

private:
    TKRPoint fSize;
};

// Its items are as wide as their records' commands and 18 high.
class SizedMenuPart : public TKFMenuPart {
public:
    using TKFMenuPart::TKFMenuPart;
    // A record with command 120 gives an item of 120 by 18. The fixture's Menu makes its records
    // that way, so the command must not be read as a real one.
    void CreateItemPart(TKFMenu* record) override
    {
        TKRCountedPtr<SizedItem> item;
        TKRCountedPtrOut<SizedItem>(&item).AdoptNew(
            new SizedItem(TKRPoint(record->GetCommand(), 18)));
        item->SetMenu(record);
        AddItemPart(item);
    }
};

// A menu whose parts are SizedMenuParts. Overriding CreateMenuPart is enough, since opening the
// menu makes its part there and the part makes its items in CreateItemPart.
class SizedMenu : public TKFMenuBar {
public:
    explicit SizedMenu(bool bar) : TKFMenuBar(bar) {}
    void CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                        TKRCountedPtr<TKFMenuPart>& out) override
    {
        TKRCountedPtrOut<TKFMenuPart>(&out).AdoptNew(
            new SizedMenuPart(bar, menu, owner, notify, post));
        out->RefreshKind();
    }
};

// Records what a menu part tells it.
class Owner : public TKFResponder {
public:
    struct Notice {
        uint32_t code;
        int16_t index;
        int32_t command;
    };
    // The fields are copied while the message is being handled, so the tests don't depend on how
    // long the sender keeps its notice. A chosen or hidden message without data is not recorded.
    // Every message goes on to the base class, whose result is returned.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if ((code == KFMenuItemChosenMessage || code == KFMenuHiddenMessage) && data) {
            const auto* notice = reinterpret_cast<const KFMenuPartNotice*>(data);
            notices.push_back({code, notice->itemIndex, notice->command});
        } else if (code == 28) {
            // Recorded with zeros for index and command, so the checks on the number of notices
            // would catch a message 28 as well.
            notices.push_back({code, 0, 0});
        }
        return TKFResponder::HandleMessage(code, sender, data);
    }
    std::vector<Notice> notices;
};

TKRPoint Size(const TKRRect& r) { return TKRPoint(r.right - r.left, r.bottom - r.top); }

// Items of a pull-down lie inside its scroll part, so their bounds start at 0 there and not at the
// menu's frame.
TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

// For a placed menu this is its rectangle on the screen, which the placing tests compare with the
// monitor's size.
TKRRect ClientOf(TKFMenuPart* part)
{
    TKRRect r;
    part->GetClientRect(r);
    return r;
}

// The local bounds are converted in place, which makes the result comparable with ClientOf and
// usable as a mouse position.
TKRRect ScreenRectOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

// Lets a call such as HandleCommandKey(Key(31)) pass an event built on the spot. The temporary
// lives until the full expression ends, so the pointer must not be kept beyond the call.
struct Key {
    explicit Key(int16_t character) { event.character = character; }
    operator TKRPlatformEvent*() { return &event; }
    TKRPlatformEvent event;
};

class MenuParts : public testing::Test {
protected:
    void TearDown() override
    {
        // Menus that a test closed itself are still in opened and get closed a second time here.
        for (TKFMenu* menu : opened)
            menu->CloseMenuPart(true);
        KRSetMainMenuBar(nullptr);
    }
    // A menu of sized items (width by command) with the layout values.
    TKRCountedPtr<TKFMenu> Menu(std::vector<int32_t> widths, const int32_t metrics[5],
                                bool bar = false)
    {
        TKRCountedPtr<SizedMenu> menu;
        TKRCountedPtrOut<SizedMenu>(&menu).AdoptNew(new SizedMenu(bar));
        // The five values are the margins at the top, left, right and bottom and the gap between
        // items. {2, 3, 4, 5, 0} moves the scroll part from (1, 4) to (4, 6) and makes the menu 7
        // wider and 7 higher.
        menu->SetMenuMetrics(metrics);
        for (int32_t width : widths)
            menu->AppendItem(KFTestMenuItem("x", width).Get());
        return TKRCountedPtr<TKFMenu>(menu.Get());
    }
    // Opens the part without giving it a place, which is enough for layout tests; PlaceAt follows
    // where the position matters. The returned pointer isn't counted, so it must not be used after
    // the menu closes its part.
    TKFMenuPart* Open(TKFMenu* menu, int32_t minimumWidth, TKFResponder* owner = nullptr,
                      uint8_t notify = 0)
    {
        menu->OpenMenuPart(nullptr, owner, minimumWidth, notify, 0);
        opened.push_back(TKRCountedPtr<TKFMenu>(menu));
        TKRCountedPtr<TKFMenuPart> part;
        menu->GetMenuPart(part);
        return part.Get();
    }
    // Unlike Open, this also places the menu at a point on the screen. The returned pointer has
    // the same limit.
    TKFMenuPart* PopUp(TKFMenu* menu, const TKRPoint& at, TKFResponder* owner = nullptr,
                       bool notify = false)
    {
        menu->PopUp(owner, at, nullptr, nullptr, 0, notify, false);
        opened.push_back(TKRCountedPtr<TKFMenu>(menu));
        TKRCountedPtr<TKFMenuPart> part;
        menu->GetMenuPart(part);
        return part.Get();
    }

    // Members are destroyed in reverse order, so the menus in opened go before the desktop, and
    // the desktop before the monitors.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    std::vector<TKRCountedPtr<TKFMenu>> opened;
    const int32_t kNoMargins[5] = {0, 0, 0, 0, 0};
};

TEST_F(MenuParts, APullDownStacksItsItemsAsWideAsTheWidestInItsScrollPart)
{
    // The first row shows the frame, 1 at the sides and 4 above and below: the widest item is 120,
    // so the scroll part runs from 1 to 121 and from 4 to 4 + 3 * 18 = 58, inside a menu of 122 by
    // 62. In the last row the minimum width of 200 beats 120 and widens the items too.
    struct Case {
        int32_t metrics[5];
        int32_t minimumWidth;
        TKRRect scroll;
        int32_t ys[3];
        TKRPoint menu;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 8, TKRRect(1, 4, 121, 58), {0, 18, 36}, TKRPoint(122, 62)},
        {{2, 3, 4, 5, 0}, 8, TKRRect(4, 6, 124, 60), {0, 18, 36}, TKRPoint(129, 69)},
        {{0, 0, 0, 0, 2}, 8, TKRRect(1, 4, 121, 58), {0, 20, 40}, TKRPoint(122, 62)},
        {{0, 0, 0, 0, 0}, 200, TKRRect(1, 4, 201, 58), {0, 18, 36}, TKRPoint(202, 62)},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFMenu> menu = Menu({100, 120, 80}, c.metrics);
        TKFMenuPart* part = Open(menu, c.minimumWidth);
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->GetScrollPart(), nullptr);
        EXPECT_EQ(BoundsOf(part->GetScrollPart()), c.scroll) << c.minimumWidth;
        ASSERT_EQ(part->CountItems(), 3u);
        // Items take the full width of the scroll part, so those of 100 and 80 are stretched to
        // the common width.
        const int32_t width = c.scroll.right - c.scroll.left;
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(BoundsOf(part->GetItem(i)), TKRRect(0, c.ys[i], width, c.ys[i] + 18)) << i;
        EXPECT_EQ(Size(ClientOf(part)), c.menu);
        menu->CloseMenuPart(false);
    }
}

TEST_F(MenuParts, ABarLaysItsTitlesOutFrom15AndWrapsBeforeItsPalette)
{
    TKRCountedPtr<TKFMenu> bar = Menu({60, 70, 80}, kNoMargins, true);
    // KFAddPartToMainMenuBar further down acts on the main bar, so this one has to be installed
    // first.
    KRSetMainMenuBar(bar->AsMenuBar());
    TKFMenuPart* part = Open(bar, 0);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsBar());
    EXPECT_EQ(part->GetScrollPart(), nullptr);
    EXPECT_EQ(ClientOf(part).left, 0);
    EXPECT_EQ(ClientOf(part).top, 0) << "at the desktop's top";
    EXPECT_EQ(Size(ClientOf(part)), TKRPoint(800, 20)) << "the desktop's width, one row";
    // A title takes its item's width plus 6: 60 gives 15 to 81, 70 gives 81 to 157 and 80 gives
    // 157 to 243.
    const TKRRect one[] = {TKRRect(15, 0, 81, 18), TKRRect(81, 0, 157, 18),
                           TKRRect(157, 0, 243, 18)};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(BoundsOf(part->GetItem(i)), one[i]) << i;

    // A part 600 wide in the palette leaves 200 for the titles.
    TKRCountedPtr<TKFLeafPart> extra;
    TKRCountedPtrOut<TKFLeafPart>(&extra).AdoptNew(new TKFLeafPart);
    extra->SetBounds(TKRRect(0, 0, 600, 16), false, false);
    KFAddPartToMainMenuBar(extra, false);
    EXPECT_EQ(BoundsOf(extra), TKRRect(190, 0, 790, 16)) << "width + 10 left of the right edge";
    // In the first row this title would end at 243, beyond the palette part's left edge at 190, so
    // it moves to the start of a second row. The title before it ends at 157 and stays. The bar
    // grows to 30 + 20 = 50.
    EXPECT_EQ(BoundsOf(part->GetItem(2)), TKRRect(15, 30, 101, 48)) << "a second row, 30 down";
    EXPECT_EQ(BoundsOf(part->GetItem(1)), one[1]);
    EXPECT_EQ(Size(ClientOf(part)).y, 50);
    KFRemovePartFromMainMenuBar(extra);
}

TEST_F(MenuParts, AMenuRunningOffTheBottomFlipsUpAndSwapsItsMargins)
{
    // Two items 40 high and margins 2 above, 10 below: 100 high.
    const int32_t metrics[5] = {2, 0, 0, 10, 0};
    TKRCountedPtr<TKFMenu> menu = Menu({100, 100}, metrics);
    TKFMenuPart* part = Open(menu, 8);
    ASSERT_NE(part, nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        TKRRect r = BoundsOf(part->GetItem(i));
        r.bottom = r.top + 40;
        part->GetItem(i)->SetBounds(r, false, false);
    }
    // The items were resized after the layout, so the menu gets its size by hand: 1 + 100 + 1
    // wide, and 4 + 2 + 80 + 10 + 4 = 100 high.
    part->SetPlatformSize(TKRPoint(102, 100));
    // From 585 the menu would reach 685 on a screen of 600. Flipped, its bottom lies at 585 + 5 =
    // 590 and its top at 490.
    part->PlaceAt(TKRPoint(100, 585), KFMenuPlacePopUp);
    EXPECT_EQ(ClientOf(part), TKRRect(100, 490, 202, 590)) << "up by 95, 5 below the point";
    int32_t margins[5];
    part->GetMargins(margins);
    EXPECT_EQ(margins[0], 10);
    EXPECT_EQ(margins[3], 2);
    EXPECT_EQ(BoundsOf(part->GetScrollPart()).top, 14) << "the new top margin + 4";

    // The swap must not stick: placing starts from the menu's own margins, or a second flip would
    // swap an already swapped pair.
    part->PlaceAt(TKRPoint(100, 100), KFMenuPlacePopUp);
    part->GetMargins(margins);
    EXPECT_EQ(margins[0], 2) << "placed again, the menu's own margins";
    EXPECT_EQ(ClientOf(part).top, 100);
}

TEST_F(MenuParts, AMenuIsPulledInAtTheRightButKeepsItsLeftEdgeOnTheScreen)
{
    // The part is the minimum width plus 2. At 750 a width of 122 would end at 872, so the left
    // edge moves to 800 - 122 = 678; at 300 it ends at 422 and stays. With 902 the same sum gives
    // -102, and the left edge stops at 0.
    struct Case {
        int32_t minimumWidth;
        int32_t x;
        int32_t left;
    } cases[] = {{120, 750, 678}, {120, 300, 300}, {900, 100, 0}};
    for (const Case& c : cases) {
        TKRCountedPtr<TKFMenu> menu = Menu({100}, kNoMargins);
        TKFMenuPart* part = Open(menu, c.minimumWidth);
        part->PlaceAt(TKRPoint(c.x, 100), KFMenuPlacePopUp);
        EXPECT_EQ(ClientOf(part).left, c.left) << c.x;
        EXPECT_EQ(ClientOf(part).top, 100);
        menu->CloseMenuPart(false);
    }
}

// Derived members are built after those of MenuParts and destroyed before them, so the 800 by 500
// screen is set up last and is the one these tests place their menus on.
class TallMenuParts : public MenuParts {
protected:
    KFScopedMonitors shortScreen{TKRRect(0, 0, 800, 500)};
    KFStandInDesktop shortDesktop{TKRRect(0, 0, 800, 500)};
};

TEST_F(TallMenuParts, FiftyItemsAreCutToTheScreenAndTheScrollerScrollsToTheEnd)
{
    TKRCountedPtr<TKFMenu> menu = Menu(std::vector<int32_t>(50, 100), kNoMargins);
    TKFMenuPart* part = Open(menu, 8);
    // The 50 rows need 900 pixels. 27 * 18 = 486 still fits in 490, while 28 rows would need 504.
    part->PlaceAt(TKRPoint(10, 5), KFMenuPlacePopUp);
    // 27 rows of 18 fit in the 490 pixels; the last of them lies under the scroller.
    EXPECT_EQ(ClientOf(part), TKRRect(10, 5, 112, 5 + 2 + 27 * 18));
    EXPECT_EQ(part->GetFirstVisibleIndex(), 0);
    // The end index is exclusive: rows 0 to 25 can be seen, and row 26, the 27th, lies under the
    // down scroller.
    EXPECT_EQ(part->GetEndVisibleIndex(), 26);
    TKFMenuScrollerPart* down = part->GetDownScroller();
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(down->IsShown());
    EXPECT_TRUE(!part->GetUpScroller() || !part->GetUpScroller()->IsShown());
    const TKRRect downOnScreen = ScreenRectOf(down);
    EXPECT_EQ(downOnScreen.bottom, ClientOf(part).bottom) << "covering the last visible row";
    EXPECT_EQ(downOnScreen.bottom - downOnScreen.top, 18);

    // The mouse rests on the down scroller.
    KRScriptedInput input;
    // The scripted position lies 5 pixels inside the scroller in screen coordinates, whereas
    // MouseEntered takes the same point relative to the scroller.
    input.positions = {TKRPoint(downOnScreen.left + 5, downOnScreen.top + 5)};
    down->MouseEntered(TKRPoint(5, 5), nullptr);
    // One MouseEntered call runs the whole way: 24 steps take the end from 26 to 50 and the first
    // visible index from 0 to 24.
    EXPECT_EQ(part->GetEndVisibleIndex(), 50) << "scrolled until the last item is reachable";
    EXPECT_EQ(part->GetFirstVisibleIndex(), 24);
    EXPECT_FALSE(down->IsShown());
    ASSERT_NE(part->GetUpScroller(), nullptr);
    EXPECT_TRUE(part->GetUpScroller()->IsShown());
    EXPECT_EQ(ScreenRectOf(part->GetUpScroller()).top, ClientOf(part).top);
    EXPECT_GT(input.positionReads, 24) << "the mouse was read at every step";
}

TEST_F(TallMenuParts, AFirstOrSecondItemThatOverflowsStillLeavesAnItemToScrollTo)
{
    // In 490 pixels four items of 100 fit and the last of them goes under the scroller, which
    // leaves 3. For 300 one item fits and for 600 none, so the same subtraction would leave
    // nothing to show, and the end index is held at 1.
    struct Case {
        int32_t height;
        int32_t end;
    } cases[] = {{600, 1}, {300, 1}, {100, 3}};
    for (const Case& c : cases) {
        TKRCountedPtr<TKFMenu> menu = Menu({100, 100, 100, 100, 100, 100}, kNoMargins);
        TKFMenuPart* part = Open(menu, 8);
        for (uint32_t i = 0; i < part->CountItems(); ++i) {
            TKRRect r(0, int32_t(i) * c.height, 100, int32_t(i + 1) * c.height);
            part->GetItem(i)->SetBounds(r, false, false);
        }
        // The 8 is the frame, 4 above and 4 below the items.
        part->SetPlatformSize(TKRPoint(102, 6 * c.height + 8));
        part->PlaceAt(TKRPoint(10, 5), KFMenuPlacePopUp);
        EXPECT_EQ(part->GetEndVisibleIndex(), c.end) << c.height;
        // Argument 0 scrolls towards the end by one item, so the first visible index and the end
        // index both rise by 1.
        EXPECT_TRUE(part->ScrollOneItem(0)) << c.height << ": it can scroll";
        EXPECT_EQ(part->GetEndVisibleIndex(), c.end + 1);
        EXPECT_EQ(part->GetFirstVisibleIndex(), 1);
        menu->CloseMenuPart(false);
    }
}

TEST_F(MenuParts, ArrowsSkipSeparatorsAndAMenuOfSeparatorsTakesNoKey)
{
    // With nothing but separators, the search for a next item has to end without one and report
    // the key as not taken.
    TKRCountedPtr<TKFMenu> separators = KFTestMenuItem("Separators");
    separators->AppendSeparator();
    separators->AppendSeparator();
    TKFMenuPart* part = PopUp(separators, TKRPoint(10, 10));
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->HandleCommandKey(Key(31))) << "down";
    EXPECT_FALSE(part->HandleCommandKey(Key(30))) << "up";
    EXPECT_EQ(part->GetHighlightedItemPtr(), nullptr);

    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    menu->AppendItem(KFTestMenuItem("One", 41).Get());
    menu->AppendItem(KFTestMenuItem("Two", 42).Get());
    menu->AppendSeparator();
    part = PopUp(menu, TKRPoint(10, 10));
    EXPECT_FALSE(part->HandleCommandKey(Key(28))) << "left in a pull-down";
    // Up with nothing highlighted starts from the end: index 2 is the separator, so Two at index 1
    // is taken. Down from there passes 2 and wraps to 0, and up from 0 wraps past 2 back to 1.
    EXPECT_TRUE(part->HandleCommandKey(Key(30)));
    EXPECT_EQ(part->GetHighlightedItemPtr(), part->GetItem(1)) << "the last that is no separator";
    EXPECT_TRUE(part->HandleCommandKey(Key(31)));
    EXPECT_EQ(part->GetHighlightedItemPtr(), part->GetItem(0)) << "down wraps past the separator";
    EXPECT_TRUE(part->HandleCommandKey(Key(30)));
    EXPECT_EQ(part->GetHighlightedItemPtr(), part->GetItem(1)) << "up wraps too";
}

TEST_F(MenuParts, EscapeHidesTheMenuAndEveryParentMenu)
{
    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub");
    sub->AppendItem(KFTestMenuItem("Inner", 51).Get());
    menu->AppendItem(KFTestMenuItem("Plain", 50).Get());
    menu->AppendItem(sub.Get());
    TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100));
    part->SetHighlightedItem(part->GetItem(1), true);
    // PopUp put just the outer menu in opened, so the submenu is added by hand for TearDown to
    // close.
    opened.push_back(sub);
    TKRCountedPtr<TKFMenuPart> subPart;
    sub->GetMenuPart(subPart);
    ASSERT_NE(subPart, nullptr) << "highlighting the item opened its submenu";
    EXPECT_TRUE(subPart->IsShown());
    subPart->HighlightItemAt(0, false);
    // 27 is Escape. It is given to the innermost part, and the parent must hide and lose its
    // highlight as well.
    EXPECT_TRUE(subPart->HandleCommandKey(Key(27)));
    EXPECT_FALSE(subPart->IsShown());
    EXPECT_FALSE(part->IsShown());
    EXPECT_EQ(part->GetHighlightedItemPtr(), nullptr);
}

TEST_F(MenuParts, TheOwnerHearsOfChoicesOfPlainItemsAndOfHidingOnlyWhileShown)
{
    // A local of the test body, gone by the time TearDown runs, so the menu that has it as owner
    // is closed at the end of the test and not left to the fixture.
    Owner owner;
    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub");
    sub->AppendItem(KFTestMenuItem("Inner", 51).Get());
    menu->AppendItem(KFTestMenuItem("Plain", 50).Get());
    menu->AppendItem(sub.Get());
    opened.push_back(sub);

    // Without the notify flag: the choice is told, the hiding is not.
    TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100), &owner, false);
    part->HighlightItemAt(1, false);
    // The call returns true for an item with a submenu too, so the result alone doesn't tell
    // whether a command was chosen; the notices do. The point lies 2 pixels inside the item's
    // corner.
    EXPECT_TRUE(part->ChooseItemAt(
        TKRPoint(ScreenRectOf(part->GetItem(1)).left + 2, ScreenRectOf(part->GetItem(1)).top + 2)));
    EXPECT_TRUE(owner.notices.empty()) << "no 41 for an item with a submenu";
    part->HighlightItemAt(0, false);
    const TKRRect plain = ScreenRectOf(part->GetItem(0));
    EXPECT_TRUE(part->ChooseItemAt(TKRPoint(plain.left + 2, plain.top + 2)));
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, 41u);
    EXPECT_EQ(owner.notices[0].index, 0);
    EXPECT_EQ(owner.notices[0].command, 50);
    EXPECT_FALSE(part->ChooseItemAt(TKRPoint(plain.left - 50, plain.top))) << "outside";
    part->HideMenu();
    EXPECT_EQ(owner.notices.size(), 1u);
    menu->CloseMenuPart(false);

    owner.notices.clear();
    // The earlier part was closed with its menu, so the pointer is fetched anew.
    part = PopUp(menu, TKRPoint(100, 100), &owner, true);
    part->HideMenu();
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, 42u);
    // A hiding names no item, hence -1 for both index and command.
    EXPECT_EQ(owner.notices[0].index, -1);
    EXPECT_EQ(owner.notices[0].command, -1);
    EXPECT_FALSE(part->IsShown());
    part->HideMenu();
    EXPECT_EQ(owner.notices.size(), 1u) << "a hidden menu sends no 42";
    menu->CloseMenuPart(false);
}

TEST_F(MenuParts, ABarIsAMaximizedFloatingWindoidAndAPullDownAMenuWindoid)
{
    TKRCountedPtr<TKFMenu> bar = Menu({60}, kNoMargins, true);
    TKRCountedPtr<TKFMenuPart> part;
    // These parts come straight from Create and are not in opened, so the test has to disconnect
    // them itself at the end.
    TKFMenuPart::Create(true, bar, nullptr, 0, 0, part);
    TKRCountedPtr<TKFShadowAdornment> shadow;
    part->GetShadow(shadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetOffset(), TKRPoint(0, 4));
    EXPECT_EQ(shadow->GetBlurRadius(), 8);
    EXPECT_FLOAT_EQ(shadow->GetTransparency(), 0.6f);
    EXPECT_EQ(part->GetKind(), KFWindoidKindFloating);
    EXPECT_EQ(part->GetDisplayState(), KFWindoidStateMaximized);
    TKRCountedPtr<TKFMenuPart> pullDown;
    // The same bar record is passed again; the first argument, not the record, decides the kind.
    TKFMenuPart::Create(false, bar, nullptr, 0, 0, pullDown);
    EXPECT_EQ(pullDown->GetKind(), KFWindoidKindMenu);
    EXPECT_EQ(pullDown->GetDisplayState(), KFWindoidStateNormal);
    EXPECT_FALSE(pullDown->HasTitleBar());
    part->Disconnect();
    pullDown->Disconnect();
}

// A title that changes while the menu's part exists (the Undo item renamed after an edit)
// is measured again: the items are as wide as the new title with its shortcut, and a
// title that stays the same lays nothing out.
TEST_F(MenuParts, ANewTitleLaysTheOpenMenuOutAgain)
{
    TKRCountedPtr<TKFMenuBar> menu;
    // A plain TKFMenuBar and not a SizedMenu, because the widths here must come from the titles
    // themselves.
    TKRCountedPtrOut<TKFMenuBar>(&menu).AdoptNew(new TKFMenuBar(false));
    TKRCountedPtr<TKFMenu> undo = KFTestMenuItem("Undo\tCtrl+Z", 1101);
    menu->AppendItem(undo.Get());
    menu->AppendItem(KFTestMenuItem("Cut\tCtrl+X", 1103).Get());
    TKFMenuPart* part = Open(menu.Get(), 8);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->CountItems(), 2u);
    // Undo must be the widest item for the test to work: the assertion below holds when the column
    // is as wide as this item asks for.
    const int32_t before = Size(BoundsOf(part->GetItem(0))).x;
    TKRPoint wanted;
    part->GetItem(0)->GetPreferredSize(wanted);
    ASSERT_EQ(before, wanted.x) << "measured when made";

    undo->SetTitle(TKRDynamicString("Undo Part Change\tCtrl+Z"));
    part->GetItem(0)->GetPreferredSize(wanted);
    // Guards the checks after it: if the longer title asked for no more width, a layout left
    // unchanged would pass.
    ASSERT_GT(wanted.x, before);
    EXPECT_EQ(Size(BoundsOf(part->GetItem(0))).x, wanted.x);
    EXPECT_EQ(Size(BoundsOf(part->GetItem(1))).x, wanted.x) << "the column is one width";
    EXPECT_GE(Size(ClientOf(part)).x, wanted.x);

    // Back to the short title: the menu narrows again.
    undo->SetTitle(TKRDynamicString("Undo\tCtrl+Z"));
    // The width follows the current titles, with no earlier maximum kept.
    EXPECT_EQ(Size(BoundsOf(part->GetItem(0))).x, before);
}

} // namespace kfmenuparttest
