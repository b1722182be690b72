// The text pop-up under the mouse, through the application's loop with the mouse and the
// clock read from a script and a stand-in desktop: which clicks pop the menu up, where
// and how wide it opens, what a choice and a dismissal leave, the items provider, and a
// pop-up that goes while its menu is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "controls/KFPoppedPart.h"
#include "controls/KFTextPopupPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "menus/KFTrackMenuAction.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFLayerPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFMenuArtwork.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTextPopupResources.h"
#include "support/KRPixelCanvas.h"
#include "support/StreamTestSupport.h"

namespace kftextpopupeventstest {

using namespace kfpopup;

// Logs every numbered message the parts it listens to tell it, but the search for
// bound parts.
class Listener : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        // The member search is left out of the log, so a test can assert that codes is empty even
        // where bound parts were looked up in between.
        if (code != KFPartMessageLocateMembers)
            codes.push_back(code);
        return 0;
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        // The comparison adds 0 or 1, so a log of {5, 42, 5} counts 2 for code 5.
        for (uint32_t c : codes)
            n += c == code;
        return n;
    }
    std::vector<uint32_t> codes;
};

// A bound part: keeps the records of message 15.
class Member : public TKFLeafPart {
public:
    using TKFLeafPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        // The data of this one message is read as the address of a TKFTypedValue. The record is
        // copied, so a test can look at it after the sender has returned.
        if (code == KFPartMessageAutoUpdateValue)
            records.push_back(*reinterpret_cast<const TKFTypedValue*>(data));
        return 1;
    }
    std::vector<TKFTypedValue> records;
};

// Fills the pop-up it is asked for with two items and counts the calls.
class Provider : public TKRCountedObject, public IKFTextPopupItemsProvider {
public:
    // The three counting calls are forwarded to TKRCountedObject, so a reference taken through the
    // provider interface and one taken through the class change the same count.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    // Appends without emptying the pop-up first. A fill that came once too often would therefore
    // show twice: in fills, and as 4 items where the tests expect 2.
    void FillItems(IKFTextPopupPart* popup) override
    {
        ++fills;
        popup->AppendItem(TKRString15("One"));
        popup->AppendItem(TKRString15("Two"));
    }
    int fills = 0;
};

// Takes the part's own bounds and converts them in place. For the popped part of this fixture, (0,
// 0, 200, 24) becomes (120, 80, 320, 104): the window's (100, 50) plus the pop-up's (20, 30).
TKRRect ScreenRectOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

// Integer halves of the edge sums: (120, 80, 320, 104) gives (440 / 2, 184 / 2), that is (220,
// 92), a point inside any rectangle that is not empty.
TKRPoint Middle(const TKRRect& r)
{
    return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Null while the menu has no part, which the click tests use to see that nothing was built. The
// pointer carries no count, since the local reference ends with the function; a test that looks at
// the part after the pop-up has gone takes its own reference while the menu is still there.
TKFMenuPart* PartOf(TKFMenu* menu)
{
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    return part.Get();
}

// A window at (100, 50) on the screen; in it a pop-up titled "Size:" at (20, 30),
// 200 x 24. Its title is 5 characters of 7 pixels: the title area is 39 wide, and the
// menu area covers (39, 0) to (200, 24) of the pop-up, (159, 80) to (320, 104) on the
// screen.
class PopupClicks : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the steps below open resources and build a desktop and
        // a window on the running application it provides.
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        AddPopupResources(b);
        KFAddMenuArtwork(b);
        OpenResources(b);
        // The same 800 x 600 as the monitor in fMonitors, which as a member is already in place
        // when this runs. Desktop and screen coordinates therefore agree.
        fDesktop.reset(new KFStandInDesktop(TKRRect(0, 0, 800, 600)));
        KFFakeWindowPart::Create(fWindow, TKRPoint(400, 200));
        // The client area keeps the window's 400 x 200 and only moves it to (100, 50). A point of
        // the pop-up reaches the screen by adding this and the pop-up's (20, 30): (100, 12)
        // becomes (220, 92).
        fWindow->Adopted()->client = TKRRect(100, 50, 500, 250);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        // One recording context serves both the window and its screen, so the title is measured
        // with the same 7-pixel characters whichever of the two is asked.
        fWindow->Adopted()->screen = fContext;
        TKRCountedPtrOut<Listener>(&fListener).AdoptNew(new Listener);
    }
    void TearDown() override
    {
        // Taken down from the inside out: first the tracking that a click may have left queued,
        // then the pop-up, its window, the desktop they opened menus in, and the application last.
        // An action still queued after the pop-up had gone could reach parts that are being
        // closed.
        app->DropQueued();
        // Null in the two tests that let the pop-up go themselves.
        if (fPopup)
            fPopup->Disconnect();
        fPopup = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        fDesktop.reset();
        ApplicationTest::TearDown();
    }

    // Builds the fixture's pop-up in the window, with no menu record when menuID is -1. It
    // replaces what fPopup held, so a test that calls it twice disconnects the first pop-up before
    // the second call; TearDown reaches just the last one.
    TKFTextPopupPart* Popup(int16_t menuID)
    {
        TKFTextPopupPart::Create(fPopup);
        fWindow->AddChild(fPopup);
        fPopup->SetBounds(TKRRect(20, 30, 220, 54), false, false);
        fPopup->SetTitle(TKRString15("Size:"));
        if (menuID != -1)
            fPopup->SetMenuID(menuID);
        // Listening starts after the bounds, title and menu are set, so codes holds nothing that
        // the set-up itself might have told.
        fPopup->AddListener(fListener);
        // Assigned, not appended: after a second call in one test the earlier pop-up is no longer
        // in the list.
        fWindow->passOrder = {fPopup.Get()};
        fWindow->MarkVisibilityStale();
        return fPopup.Get();
    }
    // Takes a point in the pop-up's own coordinates, not the screen's. The press itself only posts
    // the tracking; a test then runs it with Track or throws it away with DropQueued.
    TKFFlagPair ClickAt(const TKRPoint& local)
    {
        TKFFlagPair result;
        fPopup->DispatchMouseDown(result, local, nullptr);
        return result;
    }
    // The loop runs the tracking the click posted: the mouse goes through the screen
    // points with the button held and is let go after the last.
    void Track(const std::vector<TKRPoint>& screenPoints)
    {
        fPump.input.buttons.assign(screenPoints.size(), true);
        // Put back to 0 so that a new script is read from its first entry, whatever an earlier one
        // used up.
        fPump.input.buttonReads = 0;
        fPump.input.positions = screenPoints;
        app->RunEventLoop();
        // Nothing may be left waiting: the tracking has ended with the button and has not posted
        // itself again.
        EXPECT_EQ(app->CountDeferredActions(), 0u);
    }
    TKFMenuLayerPart* MenuLayer() { return fDesktop->Get()->GetMenuLayerPtr(); }

    KFScriptedPump fPump;
    KFScopedMonitors fMonitors{TKRRect(0, 0, 800, 600)};
    std::unique_ptr<KFStandInDesktop> fDesktop;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<Listener> fListener;
    TKRCountedPtr<TKFTextPopupPart> fPopup;
};

TEST_F(PopupClicks, ClicksOnTheTitleOutsideOrOnAnEmptyPopupAreNotHandled)
{
    TKFTextPopupPart* popup = Popup(kSizesMenu);
    // The title area is 39 pixels wide, so x = 38 is the last column of the title and x = 39 the
    // first of the menu area. The table stays on the near side of that edge; the checks after the
    // loop take the far side.
    const struct {
        const char* name;
        TKRPoint at;
        int32_t area;
    } cases[] = {
        {"the title", TKRPoint(10, 12), KFTextPopupTitleArea},
        {"the title's last pixel", TKRPoint(38, 12), KFTextPopupTitleArea},
        {"below the part", TKRPoint(100, 30), KFTextPopupOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popup->HitTestAreas(c.at), c.area);
        EXPECT_FALSE(ClickAt(c.at).IsHandled());
        EXPECT_EQ(app->CountDeferredActions(), 0u);
        EXPECT_FALSE(popup->IsMenuShowing());
        EXPECT_EQ(PartOf(popup->GetMenu()), nullptr);
    }
    // 5 characters of 7 pixels and 4 more: 35 + 4 = 39.
    EXPECT_EQ(popup->GetMeasuredTitleWidth(), 39);
    EXPECT_EQ(popup->HitTestAreas(TKRPoint(39, 12)), KFTextPopupMenuArea);
    EXPECT_TRUE(popup->HasCursorAt(TKRPoint(39, 12), nullptr));
    EXPECT_FALSE(popup->HasCursorAt(TKRPoint(38, 12), nullptr));

    // Without items the menu area takes no click either.
    fPopup->Disconnect();
    popup = Popup(-1);
    EXPECT_FALSE(ClickAt(TKRPoint(100, 12)).IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    // The listener is shared by both pop-ups of this test, so an empty log covers the clicks on
    // the titled one as well as the click on the empty one.
    EXPECT_TRUE(fListener->codes.empty());
}

TEST_F(PopupClicks, AClickInTheMenuAreaPopsTheMenuAtItsAnchorAsWideAsTheArea)
{
    TKFTextPopupPart* popup = Popup(kSizesMenu);
    const TKFFlagPair result = ClickAt(TKRPoint(100, 12));
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond()) << "consumed";
    EXPECT_TRUE(popup->IsMenuShowing());
    EXPECT_FALSE(popup->IsShown()) << "its popped part stands in for it";
    EXPECT_NE(popup->GetPoppedPart(), nullptr);

    TKFMenu* menu = popup->GetMenu();
    // A negative index means the menu is in no list any more once the click has returned, although
    // its part is still on the screen.
    EXPECT_LT(menu->GetListIndex(), 0) << "registered only while it pops up";
    int32_t metrics[5];
    menu->GetMenuMetrics(metrics);
    EXPECT_EQ(std::vector<int32_t>(metrics, metrics + 5), std::vector<int32_t>({10, 0, 0, 0, 0}));
    TKFMenuPart* part = PartOf(menu);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsShown());
    EXPECT_EQ(part->GetOwnerResponder(), popup->AsResponder());
    ASSERT_EQ(MenuLayer()->CountOpenMenus(), 1u);
    EXPECT_EQ(MenuLayer()->GetOpenMenu(0), part);
    TKRRect client;
    part->GetClientRect(client); // on the screen
    // The pop-up has its default flags, 3. In its own coordinates the anchor is (39 + 10, 24 - 15)
    // = (49, 9); with its place at (120, 80) that is (169, 89) on the screen.
    EXPECT_EQ(client.left, 159 + 10) << "the menu area's left + 10";
    EXPECT_EQ(client.top, 104 - 15) << "its bottom - 15";
    EXPECT_EQ(client.right - client.left, 161 + 2) << "the area's 161 pixels and the frame";

    // The press goes on as a guarded tracking from the screen click point.
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    // The cast fails for any other kind of action, so this also checks that the one action posted
    // is menu tracking.
    auto* tracking = dynamic_cast<TKFTrackMenuAction*>(app->GetDeferredAction(0));
    ASSERT_NE(tracking, nullptr);
    EXPECT_TRUE(tracking->HasClickGuard());
    // Screen coordinates of the click at (100, 12): 120 + 100 and 80 + 12. The guard compares the
    // release with this point, so a local point here would make a quick click count as a choice.
    EXPECT_EQ(tracking->GetInitialPoint(), TKRPoint(220, 92));

    // A quick release where the press was chooses nothing; the menu stays.
    Track({TKRPoint(220, 92)});
    EXPECT_TRUE(part->IsShown());
    EXPECT_EQ(popup->GetSelectedItem(), 0);

    // Closed without a choice (message 42): the pop-up ends, its value stays, no one is
    // told.
    MenuLayer()->CloseMenusExcept(nullptr);
    EXPECT_FALSE(part->IsShown());
    EXPECT_FALSE(popup->IsMenuShowing());
    EXPECT_EQ(popup->GetSelectedItem(), 0);
    EXPECT_EQ(fListener->Count(KFPartMessageValueChanged), 0);

    // Other flags put the anchor elsewhere.
    const TKRRect area(39, 0, 200, 24);
    // Local coordinates, as the function knows nothing of the screen. Bit 2 alone gives left + 10
    // and bottom - 15; bit 4 gives the top left corner and bit 16 the bottom left. Bit 16 wins
    // over 2 and 4 together, bit 32 moves x to the right edge and leaves y, bit 8 beside 4 changes
    // nothing, and no bits at all act like 16.
    const struct {
        uint32_t flags;
        TKRPoint anchor;
    } anchors[] = {
        {2, TKRPoint(49, 9)},         {4, TKRPoint(39, 0)},     {16, TKRPoint(39, 24)},
        {2 | 32, TKRPoint(200, 9)},   {4 | 8, TKRPoint(39, 0)}, {2 | 4 | 16, TKRPoint(39, 24)},
        {16 | 32, TKRPoint(200, 24)}, {0, TKRPoint(39, 24)},
    };
    for (const auto& a : anchors)
        EXPECT_EQ(KFTextPopupAnchor(a.flags, area), a.anchor) << a.flags;
}

TEST_F(PopupClicks, ChoosingAnItemGivesTheValueOneMessage5AndTheIndexToABoundPart)
{
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    TKRCountedPtr<Member> member;
    TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
    popup->AddProceduralMember(member);
    // Red is set without telling anyone, so the records and messages counted below come from the
    // user's choice alone and the later value differs from the start.
    popup->SetSelectedItem(kRedAt, false);

    ASSERT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
    TKFMenuPart* part = PartOf(popup->GetMenu());
    ASSERT_NE(part, nullptr);
    // Stops the test before GetItem is asked for an index the menu part does not have.
    ASSERT_GT(part->CountItems(), uint32_t(kBlueAt));
    // Worked out after the click, because the items have a place on the screen only once the menu
    // part has been opened there.
    const TKRPoint blue = Middle(ScreenRectOf(part->GetItem(kBlueAt)));
    // The script starts at the press, moves to the item and stays there for a second read, so the
    // button is let go over the item and away from the press. A release at (220, 92) would choose
    // nothing.
    Track({TKRPoint(220, 92), blue, blue});

    EXPECT_EQ(popup->GetSelectedItem(), kBlueAt);
    EXPECT_EQ(popup->GetSelectedAction(), kBlue);
    EXPECT_FALSE(popup->IsMenuShowing());
    EXPECT_FALSE(part->IsShown());
    EXPECT_EQ(fListener->Count(KFPartMessageValueChanged), 1);
    // A choice by the user tells both sides once: listeners hear message 5 and the bound part gets
    // one record. A value set from code with notification reaches bound parts but sends no message
    // 5.
    ASSERT_EQ(member->records.size(), 1u);
    EXPECT_EQ(member->records[0].type, KFValueTypeInt32);
    EXPECT_EQ(member->records[0].value, kBlueAt);
    popup->RemoveMember(member);
}

TEST_F(PopupClicks, TheMenusMessagesChooseByCommandOrByIndexAnd42OnlyEnds)
{
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    TKRCountedPtr<Member> member;
    TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
    popup->AddProceduralMember(member);
    // The rows run in order on one pop-up and depend on each other: the dismissal expects index
    // and command exactly as the second row left them. In the first row the notice carries Red's
    // index and Green's command, and Green is what is chosen.
    const struct {
        const char* name;
        uint32_t code;
        KFMenuPartNotice notice;
        int32_t index;
        int32_t command;
        int told;
    } cases[] = {
        {"a command wins over the index", 41, {kRedAt, kGreen, {}}, kGreenAt, kGreen, 1},
        {"without a command, the index", 41, {kDividerAt, -1, {}}, kDividerAt, -1, 1},
        {"dismissed", 42, {-1, -1, {}}, kDividerAt, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so told counts what this one message caused.
        fListener->codes.clear();
        member->records.clear();
        // The notice travels as an address in the data argument. No menu is open here; the pop-up
        // works from the code and the notice alone.
        EXPECT_EQ(popup->HandleMessage(c.code, nullptr, reinterpret_cast<intptr_t>(&c.notice)), 1);
        EXPECT_EQ(popup->GetSelectedItem(), c.index);
        EXPECT_EQ(popup->GetSelectedAction(), c.command);
        EXPECT_EQ(fListener->Count(KFPartMessageValueChanged), c.told);
        EXPECT_EQ(int(member->records.size()), c.told);
    }
    TKRCountedPtr<TKFMenu> chosen;
    popup->GetSelectedMenuItem(chosen);
    ASSERT_TRUE(chosen);
    // The dismissal left the divider chosen, and a divider can be handed out as the chosen item
    // like any other.
    EXPECT_TRUE(chosen->IsSeparatorItem());
    popup->RemoveMember(member);
}

TEST_F(PopupClicks, TheProviderFillsAtTheFirstClickOnlyAndAgainAfterReloadItems)
{
    TKFTextPopupPart* popup = Popup(-1);
    TKRCountedPtr<Provider> provider;
    TKRCountedPtrOut<Provider>(&provider).AdoptNew(new Provider);
    popup->SetItemsProvider(provider);
    // Setting a provider fills nothing yet; the items are fetched when a click needs them.
    EXPECT_EQ(popup->CountItems(), 0);

    // The first round fills, the second finds the two items still there, and the third fills again
    // because ReloadItems emptied the pop-up and marked it for refilling.
    const int expectedFills[] = {1, 1, 2};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            popup->ReloadItems();
            EXPECT_EQ(popup->CountItems(), 0);
            EXPECT_EQ(popup->GetSelectedItem(), -1);
            EXPECT_TRUE(popup->IsRefillPending());
        }
        EXPECT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
        EXPECT_EQ(provider->fills, expectedFills[round]);
        EXPECT_EQ(popup->CountItems(), 2);
        EXPECT_FALSE(popup->IsRefillPending());
        // The first item appended makes index 0 the choice, also when the provider appends it and
        // also after ReloadItems had put the choice back to -1.
        EXPECT_EQ(popup->GetSelectedItem(), 0);
        // Ends the round with no tracking queued and no menu open, so the next click meets a
        // closed pop-up.
        app->DropQueued();
        MenuLayer()->CloseMenusExcept(nullptr);
    }
    // Disconnecting forgets the provider.
    popup->ReloadItems();
    // ReloadItems has just marked a refill as pending, so the click below would call the provider
    // if the pop-up still knew it. With the mark unset, an unchanged count would prove nothing.
    fPopup->Disconnect();
    TKFFlagPair result;
    popup->HandleMouseDown(result, TKRPoint(100, 12), nullptr);
    EXPECT_EQ(provider->fills, 2);
}

TEST_F(PopupClicks, APopupWithoutADrawingContextRaisesAtAClickInItsMenuArea)
{
    // It has no parent, and so nowhere to get a context from. No title is set either, so the title
    // area is 0 wide and (50, 10) lies in the menu area; the menu has items, which gets the click
    // past the check for an empty pop-up.
    TKRCountedPtr<TKFTextPopupPart> alone;
    TKFTextPopupPart::Create(alone);
    alone->SetBounds(TKRRect(0, 0, 100, 20), false, false);
    alone->SetMenuID(kSizesMenu);
    TKFFlagPair result;
    const RaisedError raised =
        Raised([&] { alone->HandleMouseDown(result, TKRPoint(50, 10), nullptr); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krf/KFTextPopupPart");
    // The error comes before anything has been opened, so there is no half-shown menu to undo.
    EXPECT_FALSE(alone->IsMenuShowing());
    EXPECT_EQ(MenuLayer()->CountOpenMenus(), 0u);
}

// The freed pop-up's memory is filled with the freed-block pattern: anything the desktop
// still held of it would point there.
TEST_F(PopupClicks, APopupDisconnectedWithItsMenuOpenLeavesNothingInTheDesktopsLayers)
{
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    ASSERT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
    // A reference of the test's own keeps the menu part alive after the pop-up and its menu have
    // gone, so its state can be read at the end.
    TKRCountedPtr<TKFMenuPart> part(PartOf(popup->GetMenu()));
    ASSERT_TRUE(part);
    ASSERT_EQ(MenuLayer()->CountOpenMenus(), 1u);
    app->DropQueued();

    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(popup));
    // The window's hold goes first, then the pop-up's own ties are cut, then the test drops its
    // reference. Any other reference, such as one kept by a layer, would keep the object alive
    // past this point.
    fPopup->RemoveFromParent();
    fPopup->Disconnect();
    fPopup = nullptr;
    EXPECT_EQ(words[1], KRFreedBlockFill) << "the pop-up is gone";
    EXPECT_EQ(words[2], KRFreedBlockFill);
    EXPECT_EQ(MenuLayer()->CountOpenMenus(), 0u);
    // The pop-up had put two things on the desktop, the menu part and the popped part. Looking
    // through each layer finds either of them wherever it was left.
    for (int32_t layer = 0; layer < KFLayerCount; ++layer)
        EXPECT_EQ(fDesktop->Get()->GetLayer(layer)->GetChildCount(), 0) << layer;
    // The part outlives its owner here, so it must have been told to forget it; a later message to
    // the owner would otherwise go to freed memory.
    EXPECT_EQ(part->GetOwnerResponder(), nullptr);
    EXPECT_FALSE(part->IsShown());
}

// ---- the popped part

TEST_F(PopupClicks, WhileTheMenuIsOpenItsPoppedPartStandsInTheTopLayerAtItsPlace)
{
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    ASSERT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
    // Held by the test, so the popped part can still be asked about its parent and source after
    // the menu has closed.
    TKRCountedPtr<TKFPoppedPart> popped(popup->GetPoppedPart());
    ASSERT_TRUE(popped);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_STREQ(popped->GetClassName(), "TKFLeafPart") << "never registered";
    EXPECT_EQ(popped->GetParentLeafPtr(), fDesktop->Get()->GetLayer(KFLayerMenu));
    // The whole 200 x 24 of the pop-up with its title, not just the menu area from x = 159.
    EXPECT_EQ(ScreenRectOf(popped), TKRRect(120, 80, 320, 104)) << "the pop-up's place";
    EXPECT_EQ(popped->GetSource(), popup);
    EXPECT_EQ(popped->GetSourceRect(), TKRRect(0, 0, 200, 24));

    // A click on it is taken there: the pop-up below neither opens again nor tells.
    TKFFlagPair result;
    popped->DispatchMouseDown(result, TKRPoint(100, 12), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond()) << "consumed";
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "the first click's tracking alone";
    EXPECT_TRUE(fListener->codes.empty());

    // The menu closes: the popped part is gone, without its source, the pop-up shown.
    app->DropQueued();
    MenuLayer()->CloseMenusExcept(nullptr);
    EXPECT_EQ(popup->GetPoppedPart(), nullptr);
    EXPECT_EQ(popped->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(popped->GetSource(), nullptr);
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(PopupClicks, ThePoppedPartDrawsThePopupsOwnLookAndNothingOutsideItsSource)
{
    // A pixel that still has this colour counts as not drawn.
    constexpr uint32_t kGround = 0x102030;
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    popup->SetSelectedItem(kGreenAt, false);
    // The pop-up draws itself here before the click, with the same item chosen, as the picture to
    // compare with. After the click it is hidden and the popped part draws in its place.
    KRPixelCanvas own(200, 24, kGround);
    popup->DrawContent(own.Context(), TKRRect(0, 0, 200, 24));
    ASSERT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
    TKFPoppedPart* popped = popup->GetPoppedPart();
    ASSERT_NE(popped, nullptr);

    // Drawn as its layer draws it: the context's origin at its place in the desktop.
    TKRPoint origin;
    popped->GetOriginInRoot(origin);
    EXPECT_EQ(origin, TKRPoint(120, 80));
    // The update rectangle is in the popped part's own coordinates; the origin alone moves the
    // drawing to (120, 80) on the canvas. DrawContent may shift the origin while it works but has
    // to give it back, as the context is shared with whatever is drawn next.
    auto drawPopped = [&](KRPixelCanvas& canvas, const TKRRect& update) {
        canvas.Context()->SetOrigin(origin);
        popped->DrawContent(canvas.Context(), update);
        TKRPoint after;
        canvas.Context()->GetOrigin(after);
        EXPECT_EQ(after, origin) << "the origin is given back";
    };
    // Room for 10 columns to the right of the source and 6 rows below it, so that drawing past its
    // edges would land on the canvas. The canvas is 330 x 110.
    KRPixelCanvas repeated(origin.x + 210, origin.y + 30, kGround);
    drawPopped(repeated, TKRRect(0, 0, 210, 30));
    int drawn = 0, differ = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            drawn += own.Pixel(x, y) != kGround;
            // Pixel (0, 0) of the pop-up's own picture is compared with (120, 80) of the popped
            // one.
            differ += own.Pixel(x, y) != repeated.Pixel(origin.x + x, origin.y + y);
        }
    // Guards the comparison below: two blank canvases would be equal as well. The look has 200 x
    // 24 = 4800 pixels in all.
    EXPECT_GT(drawn, 1000) << "the pop-up's look has its face and texts";
    EXPECT_EQ(differ, 0);
    int outside = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 200; x < 210; ++x)
            outside += repeated.Pixel(origin.x + x, origin.y + y) != kGround;
    EXPECT_EQ(outside, 0) << "clipped to the source rectangle";

    // An update that misses the source draws nothing at all.
    KRPixelCanvas missed(origin.x + 210, origin.y + 30, kGround);
    // The right edge of a rectangle is not part of it, so an update that starts at x = 200 only
    // touches the source (0, 0, 200, 24) and shares no pixel with it.
    drawPopped(missed, TKRRect(200, 0, 210, 30));
    int changed = 0;
    // The whole canvas is searched, not just the popped part's place, so drawing that ignored the
    // origin would be found too.
    for (int32_t y = 0; y < origin.y + 30; ++y)
        for (int32_t x = 0; x < origin.x + 210; ++x)
            changed += missed.Pixel(x, y) != kGround;
    EXPECT_EQ(changed, 0);
    app->DropQueued();
    MenuLayer()->CloseMenusExcept(nullptr);
}

// The popped half of ending a pop-up that goes with its menu open: something that still
// holds the popped part must find no source in it.
TEST_F(PopupClicks, APoppedPartHeldElsewhereLosesItsSourceWhenThePopupGoes)
{
    TKFTextPopupPart* popup = Popup(kColoursMenu);
    ASSERT_TRUE(ClickAt(TKRPoint(100, 12)).IsHandled());
    app->DropQueued();
    // This reference stands for the other holder: it keeps the popped part alive after the pop-up
    // has let it go.
    TKRCountedPtr<TKFPoppedPart> popped(popup->GetPoppedPart());
    ASSERT_TRUE(popped);
    ASSERT_EQ(popped->GetSource(), popup);
    fPopup->RemoveFromParent();
    fPopup->Disconnect();
    fPopup = nullptr;
    EXPECT_EQ(popped->GetSource(), nullptr);
    EXPECT_EQ(popped->GetParentLeafPtr(), nullptr);
    for (int32_t layer = 0; layer < KFLayerCount; ++layer)
        EXPECT_EQ(fDesktop->Get()->GetLayer(layer)->GetChildCount(), 0) << layer;
    // Drawn now, as a holder might, it reaches nothing of the freed pop-up.
    TKRCountedPtr<KRRecordingContext> context;
    // A new context with no calls recorded yet, so anything in the list below was drawn by the
    // popped part.
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    popped->DrawContent(context, TKRRect(0, 0, 200, 24));
    EXPECT_TRUE(context->Calls().empty()) << context->Names();
}

} // namespace kftextpopupeventstest
