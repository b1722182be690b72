// The base window as a responder: the rotate action a Control-click posts and its
// tracking, the messages it answers itself, activation and the first responder, the
// close command, the close request, closing once, the window behind brought forward,
// and a window released without being closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/KFBaseWindow.h"
#include "KRException.h"
#include "core/KFBehavior.h"
#include "core/KFCode.h"
#include "support/KFDocumentTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestChain.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KFFakeWindow.h"

namespace {

// Part ids are signed 32-bit values, hence the cast of the four-character code.
constexpr int32_t kButtonID = static_cast<int32_t>(KFCode("Btn1"));

// An owner that counts the windows it is asked to let go of, records the changes it
// is told of and answers whether a window may close.
class CountingOwner : public TKFOwner {
public:
    static TKRCountedPtr<CountingOwner> Make()
    {
        TKRCountedPtr<CountingOwner> owner;
        TKRCountedPtrOut<CountingOwner>(&owner).AdoptNew(new CountingOwner);
        return owner;
    }
    // Counts first, then lets the base owner do the real work, so the window does leave the
    // owner's list and the count tells how often that was asked.
    void CloseOwnedWindow(TKFBaseWindow* window) override
    {
        ++closed;
        TKFOwner::CloseOwnedWindow(window);
    }
    // Asked about the close command of an owned window; false keeps the command's menu item
    // disabled.
    bool CanCloseWindow(TKFBaseWindow*) override { return consents; }
    void NoteChange(int32_t command) override { changes.push_back(command); }
    int32_t closed = 0;
    std::vector<int32_t> changes;
    bool consents = true;
};

// A window that may be told it must not close.
class GuardedWindow : public KFFakeWindow {
public:
    static void Create(TKRCountedPtr<GuardedWindow>& out)
    {
        // Made without a window record, so tests that need a next responder or an owner set them
        // explicitly.
        TKRCountedPtrOut<GuardedWindow>(&out).AdoptNew(new GuardedWindow);
    }
    bool MayClose() override { return mayClose; }
    bool mayClose = true;
};

// A leaf part that becomes the first responder when asked and counts its activation
// hook.
class FocusPart : public TKFLeafPart {
public:
    static TKRCountedPtr<FocusPart> Make()
    {
        TKRCountedPtr<FocusPart> part;
        TKRCountedPtrOut<FocusPart>(&part).AdoptNew(new FocusPart);
        // Without this the part would not be a candidate for the first responder role, on which
        // the activation and Tab tests rest.
        part->SetAcceptsFirstResponder(true);
        part->SetPartID(kButtonID);
        return part;
    }
    // In these tests the value 1 arrives when the part takes the first responder role; giving it
    // up adds no entry, so the list length counts the takeovers.
    void HookSlot25(int32_t value) override { hooks.push_back(value); }
    // A nonzero answer makes the part keep the role, and with it the window stays open in
    // TryClose.
    int32_t GetResignObstacle() override { return refusesToResign ? 1 : 0; }
    std::vector<int32_t> hooks;
    bool refusesToResign = false;
};

class BaseWindowResponder : public ApplicationTest {
protected:
    // The window list is emptied before the base fixture takes down its application.
    void TearDown() override
    {
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    TKRCountedPtr<KFFakeWindow> NewWindow()
    {
        TKRCountedPtr<KFFakeWindow> window;
        KFFakeWindow::Create(window);
        return window;
    }
};

// A leaf part that counts the shown-state changes of its window.
class ShownProbe : public TKFLeafPart {
public:
    static TKRCountedPtr<ShownProbe> Make()
    {
        TKRCountedPtr<ShownProbe> part;
        TKRCountedPtrOut<ShownProbe>(&part).AdoptNew(new ShownProbe);
        return part;
    }
    // Keeps the states in the order they arrive, so a test can check both the number of changes
    // and their sequence.
    void WindowShownChanged(bool shown) override { changes.push_back(shown); }
    std::vector<bool> changes;
};

// ---- the part side

TEST_F(BaseWindowResponder, TheWindowAnswersThePartLookupsForItself)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(30, 40, 130, 90);
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window, info);
    TKRCountedPtr<ShownProbe> child = ShownProbe::Make();
    window->AddChild(child);

    // No next responder was set here: creation from the record linked the window to the
    // application.
    EXPECT_EQ(window->GetNextResponderPtr(), static_cast<TKFResponder*>(app.Get()))
        << "made from a record, the window follows its owner";
    EXPECT_EQ(window->GetOwner(), app.Get());
    EXPECT_EQ(window->GetWindowMenuIndex(), -1);
    EXPECT_EQ(window->GetWindowMenuShortcut(), 0);
    TKRCountedPtr<IKFPart> none;
    // A plain base window has no side bar, title bar or content part; each request reports a
    // missing interface instead of handing back an empty result as success.
    EXPECT_EQ(window->GetSideBarPart(none), KRErrInterfaceNotImplemented);
    EXPECT_EQ(window->GetTitleBarPart(none), KRErrInterfaceNotImplemented);
    EXPECT_EQ(window->AddContentPart(child->AsPart()), KRErrInterfaceNotImplemented);
    EXPECT_EQ(window->GetBaseWindowPtr(), window.Get());
    EXPECT_EQ(window->GetTopBaseWindowPtr(), window.Get());
    EXPECT_EQ(child->GetWindowInterface(), static_cast<IKFWindow*>(window.Get()));
    TKRCountedPtr<IKFPart> side;
    // Seen from the child, the base window is the same part object that the window gives for
    // itself.
    child->GetBaseWindow(side);
    EXPECT_EQ(side.Get(), window->AsPart());
    EXPECT_EQ(window->AsPartAgain(), window->AsPart());

    // Visible while shown, at the root; its own enabled option alone counts.
    EXPECT_FALSE(window->IsVisible());
    window->Show(true, false);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(child->IsVisible());
    // The child's own option is untouched; it reads as disabled because the window above it is.
    window->SetEnabled(false);
    EXPECT_FALSE(window->IsEnabled());
    EXPECT_FALSE(child->IsEnabled());
    window->SetEnabled(true);

    // The cursor is the window's (-1) inside its rectangle, none outside.
    int32_t cursor = 5;
    // The variable starts at 5, a value neither answer uses, so both -1 and 0 must have been
    // written by the call.
    window->GetCursorAt(TKRPoint(10, 10), cursor);
    EXPECT_EQ(cursor, -1);
    // The window is 100 by 50, and its right and bottom edges lie outside: x runs from 0 to 99 and
    // y from 0 to 49, which makes (99, 49) the last point inside.
    window->GetCursorAt(TKRPoint(100, 10), cursor);
    EXPECT_EQ(cursor, 0);
    EXPECT_TRUE(window->HasCursorAt(TKRPoint(99, 49), nullptr));
    EXPECT_FALSE(window->HasCursorAt(TKRPoint(99, 50), nullptr));
    EXPECT_TRUE(window->ShowContextualMenu(TKRPoint(1, 1), nullptr)) << "no menu, inside";
    EXPECT_FALSE(window->ShowContextualMenu(TKRPoint(-1, 1), nullptr));

    // A click brings the window to the front first.
    TKFFlagPair result;
    // A null event is enough here, since bringing the window forward does not depend on what the
    // event holds.
    window->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_EQ(window->broughtToFront, 1);

    // A window's own coordinates are its window coordinates.
    TKRPoint p(3, 4);
    window->LocalToWindowPoint(p);
    window->WindowToLocalPoint(p);
    TKRRect r(1, 2, 3, 4);
    window->LocalToWindowRect(r);
    window->WindowToLocalRect(r);
    EXPECT_EQ(p, TKRPoint(3, 4));
    EXPECT_EQ(r, TKRRect(1, 2, 3, 4));

    // Showing and hiding reach the tree.
    window->SetShown(false, false);
    window->SetShown(true, false);
    // Two entries, although the window was shown with Show earlier: in this fake window the tree
    // hears of the change through SetShown.
    EXPECT_EQ(child->changes, std::vector<bool>({false, true}));

    // Swapping keeps the window where it was.
    window->GetPartInfo().swapsOrientation = 1;
    // No alternate size was set, so the sides are exchanged: 100 by 50 becomes 50 by 100 with the
    // top left corner still at (30, 40). The record must follow, or its bounds would go stale.
    window->SwapOrientation();
    TKRRect bounds;
    window->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(30, 40, 80, 140));
    EXPECT_EQ(window->GetWindowInfo().bounds, TKRRect(30, 40, 80, 140));
    window->Close();
}

TEST_F(BaseWindowResponder, AWindoidShownWithoutActivationBecomesInactive)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    window->SetActiveState(true);
    // Cleared first, so a dirty flag seen below comes from the steps of this test.
    app->fMenusDirty = 0;
    // Shown with activation, the window keeps its active state and the menus are left alone.
    window->NoteShownAsWindoid(true);
    EXPECT_TRUE(window->IsActive());
    EXPECT_FALSE(app->AreMenusDirty());
    // Being listed in the windows menu is what makes the loss of activity matter to the menus.
    window->SetWindowMenuFlag(true);
    window->NoteShownAsWindoid(false);
    EXPECT_FALSE(window->IsActive());
    EXPECT_TRUE(app->AreMenusDirty()) << "listed in the windows menu";
    window->Close();
}

// ---- the rotate action

// A wide window at (30, 40) that may swap its orientation.
TKRCountedPtr<KFFakeWindow> RotatableWindow()
{
    // The window is 200 by 50 here; turned, it is 50 by 200 at the same corner.
    TKRWindowInfo info;
    info.bounds = TKRRect(30, 40, 230, 90);
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window, info);
    window->GetPartInfo().swapsOrientation = 1;
    return window;
}

TEST_F(BaseWindowResponder, OnlyAControlClickOnAWindowThatSwapsPostsTheRotateAction)
{
    // The first case meets every condition; each later one takes away exactly one of them, so a
    // failure names the condition that is no longer checked.
    struct {
        const char* name;
        bool control;
        bool swaps;
        bool closing;
        bool event;
        bool posted;
    } const cases[] = {
        {"control on a window that swaps", true, true, false, true, true},
        {"no control", false, true, false, true, false},
        {"a window that does not swap", true, false, false, true, false},
        {"a closing window", true, true, true, true, false},
        {"no event", true, true, false, false, false},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KFFakeWindow> window = RotatableWindow();
        window->GetPartInfo().swapsOrientation = c.swaps;
        if (c.closing)
            window->Close();
        TKRPlatformEvent event;
        event.modifiers.control = c.control;
        // Both flags start set, so the 0 expected when nothing is posted shows that the handler
        // overwrites the result; 3 means both are set.
        TKFFlagPair result(true, true);
        window->HandleMouseDown(result, TKRPoint(12, 7), c.event ? &event : nullptr);
        EXPECT_EQ(result.GetBits(), c.posted ? 3u : 0u) << c.name;
        ASSERT_EQ(app->CountDeferredActions(), c.posted ? 1u : 0u) << c.name;
        if (c.posted) {
            // The queue holds general actions, so the cast also proves which kind was posted.
            auto* rotate = dynamic_cast<TKFBaseWindowRotateAction*>(app->fDeferredActions[0]);
            ASSERT_NE(rotate, nullptr) << c.name;
            EXPECT_EQ(rotate->GetWindow(), window.Get());
            EXPECT_EQ(rotate->GetTrackedPart(), window.Get());
            EXPECT_EQ(rotate->GetInitialPoint(), TKRPoint(12, 7));
        }
        // Emptied after each case, because the count expected in the next one starts from zero.
        app->DropQueued();
        window->Close();
    }
}

TEST_F(BaseWindowResponder, TrackingTurnsTheWindowToTheShapeThePointDescribes)
{
    TKRCountedPtr<KFFakeWindow> window = RotatableWindow();
    // Built directly instead of through a click, so the tracking can be driven without the action
    // queue.
    TKFBaseWindowRotateAction rotate(window, TKRPoint(5, 5));
    // The points are relative to the window's top left corner: y at least x asks for tall, x above
    // y for wide, and a point with a coordinate at or below zero in this table changes nothing.
    // The steps share one window, so each starts from the shape the previous one left.
    struct {
        TKRPoint current;
        TKRRect after;
    } const steps[] = {
        {TKRPoint(20, 60), TKRRect(30, 40, 80, 240)},  // higher than wide: turned tall
        {TKRPoint(10, 90), TKRRect(30, 40, 80, 240)},  // tall already
        {TKRPoint(60, 0), TKRRect(30, 40, 80, 240)},   // on the top edge: no shape
        {TKRPoint(-40, 10), TKRRect(30, 40, 80, 240)}, // left of the window
        {TKRPoint(60, 20), TKRRect(30, 40, 230, 90)},  // wider than high: wide again
        {TKRPoint(30, 30), TKRRect(30, 40, 80, 240)},  // as high as wide counts as tall
    };
    TKRPoint first(5, 5), previous(5, 5);
    for (const auto& step : steps) {
        TKRPoint current = step.current;
        // Tracking returns the action itself, which keeps it in charge of the next mouse movement,
        // also after a step that changed nothing.
        EXPECT_EQ(rotate.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true),
                  &rotate);
        TKRRect bounds;
        window->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, step.after) << step.current.x << "," << step.current.y;
        TKRRect client;
        window->GetClientRect(client);
        EXPECT_EQ(client, step.after) << "the platform rectangle follows";
        previous = current;
    }

    // Drops the action's hold on the window, as needed when a tracked part goes away during a
    // drag.
    rotate.ForgetPart(window);
    TKRPoint current(40, 10);
    try {
        // The point (40, 10) would describe a wide shape, so the missing window is the reason for
        // the exception.
        rotate.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        ADD_FAILURE() << "no window";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFBaseWindow");
        // The line is compared as a literal number, so the value given at the throw is part of the
        // checked behaviour and must not drift when code around it moves.
        EXPECT_EQ(e.GetLine(), 2335);
    }
    window->Close();
}

// ---- messages

TEST_F(BaseWindowResponder, TheMessagesTheWindowAnswersItself)
{
    TestLog log;
    // Stands behind the window in the responder chain and logs what reaches it, so an empty log
    // means the window let nothing go further.
    TKRCountedPtr<LoggingResponder> next = LoggingResponder::Make("next", log);
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    window->SetNextResponder(next);
    TKRCountedPtr<FocusPart> button = FocusPart::Make();
    // The button has to take enable messages and belong to family 3, the family named in the
    // record relayed below, or the relay would pass it by.
    button->GetPartInfo().receivesEnable = 1;
    button->GetPartInfo().enableFamily = 3;
    window->AddChild(button);

    // 5 comes back as 9, which goes on when nobody in the window takes it.
    EXPECT_EQ(window->HandleMessage(KFPartMessageValueChanged, button->AsResponder(), 0), 1);
    // A single entry shows that 5 itself stopped at the window and just the message made from it
    // went on.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "next message " + Code4(KFWindowValueChangedMessage) + " from ? data 0");
    log.clear();

    // 6 relays its message to the whole tree and is marked done.
    KFEnableFamilyRecord family = {3, 0};
    // The relay wraps another message and its data. Both records live on the stack, which is
    // enough because the call has handled them by the time it returns.
    KFRelayRecord relay = {KFPartMessageEnableFamily, &family, 0};
    EXPECT_EQ(
        window->HandleMessage(KFPartMessageRelay, nullptr, reinterpret_cast<intptr_t>(&relay)), 1);
    EXPECT_EQ(relay.handled, 1);
    // The button was enabled before; the 0 next to the family number is what turns it off.
    EXPECT_FALSE(button->GetPartInfo().enabled);

    // 7 and, for a document window, 12 find the window; 8 is swallowed.
    for (uint32_t code : {KFFrontWindowMessage, KFFrontDocumentWindowMessage}) {
        // Declared anew for each code, so a lookup that finds nothing leaves a null pointer and
        // not the window found before.
        TKRCountedPtr<TKFBaseWindow> found;
        const uint8_t answer =
            window->HandleMessage(code, nullptr, reinterpret_cast<intptr_t>(&found));
        const bool finds = code == KFFrontWindowMessage;
        EXPECT_EQ(answer, finds ? 1 : 0) << code;
        EXPECT_EQ(found.Get(), finds ? window.Get() : nullptr) << code;
    }
    // The same window now counts as a document window, and the message it answered with 0 above
    // succeeds.
    window->SetWindowKind(KRWindowKindDocument);
    TKRCountedPtr<TKFBaseWindow> document;
    EXPECT_EQ(window->HandleMessage(KFFrontDocumentWindowMessage, nullptr,
                                    reinterpret_cast<intptr_t>(&document)),
              1);
    EXPECT_EQ(document.Get(), window.Get());
    EXPECT_EQ(window->HandleMessage(KFSwallowedWindowMessage, nullptr, 0), 1);

    // 16 finds the parts by id, also when the node would not answer the lookup.
    ASSERT_FALSE(window->AnswersPartLookup());
    TKRCountedPtrArray<TKFLeafPart> found;
    TKRArray<int32_t> ids;
    // One id belongs to the button, the other to no part. The unknown id adds nothing to the
    // result and does not keep the lookup from being marked handled.
    ASSERT_TRUE(ids.Append(kButtonID));
    ASSERT_TRUE(ids.Append(static_cast<int32_t>(KFCode("none"))));
    KFPartLookupRecord lookup = {&found, &ids, 0};
    EXPECT_EQ(window->HandleMessage(KFPartMessageLookUpParts, nullptr,
                                    reinterpret_cast<intptr_t>(&lookup)),
              1);
    EXPECT_EQ(lookup.handled, 1);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0], button.Get());
    // Nothing was logged since the clear above, so the relay, the lookups, the swallowed 8 and
    // even the 12 answered with 0 all stayed inside the window.
    EXPECT_TRUE(log.empty()) << log[0];

    // 'BFRe': the sender becomes the window's first responder, 30 goes up.
    EXPECT_EQ(window->HandleMessage(KFBringToFrontMessage, button->AsResponder(), 0), 1);
    EXPECT_EQ(window->GetFirstResponderPart(), button->AsResponder());
    // Without a sender the role goes to the window itself, which replaces the button set by the
    // call before.
    EXPECT_EQ(window->HandleMessage(KFBringToFrontMessage, nullptr, 0), 1);
    EXPECT_EQ(window->GetFirstResponderPart(), window->AsResponder());
    // Both calls sent the message up, the one without a sender as well.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "next message " + Code4(KFWindowToFrontMessage) + " from ? data 0");

    log.clear();
    // False sends nothing; true sends the same message that 'BFRe' leads to.
    window->RequestBringToFront(false);
    EXPECT_TRUE(log.empty());
    window->RequestBringToFront(true);
    EXPECT_EQ(log, TestLog({"next message " + Code4(KFWindowToFrontMessage) + " from ? data 0"}));

    EXPECT_EQ(window->HandleMessage(77, nullptr, 0), 0) << "anything else";
    window->Close();
    next->Disconnect();
}

TEST_F(BaseWindowResponder, ChangesGoToTheOwner)
{
    TestLog log;
    TKRCountedPtr<LoggingResponder> next = LoggingResponder::Make("next", log);
    TKRCountedPtr<CountingOwner> owner = CountingOwner::Make();
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    window->SetNextResponder(next);
    window->SetOwner(owner);
    // The change goes to the owner, not along the responder chain: the logging responder behind
    // the window hears nothing of it.
    window->NoteChange(7);
    EXPECT_EQ(owner->changes, std::vector<int32_t>({7}));
    window->SetOwner(nullptr);
    window->NoteChange(8);
    EXPECT_EQ(owner->changes, std::vector<int32_t>({7}));
    EXPECT_TRUE(log.empty()) << "without an owner, the responder's empty default";
    window->Close();
    owner->Disconnect();
    next->Disconnect();
}

// ---- activation

TEST_F(BaseWindowResponder, ActivationHandsTheFirstResponderRoleOnAndBack)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    TKRCountedPtr<FocusPart> button = FocusPart::Make();
    window->AddChild(button);
    // On an inactive window this just stores the part. The hook has not run yet, as the single
    // entry after the activation shows.
    window->SetFirstResponderPart(button->AsResponder());

    window->SetActiveState(true);
    EXPECT_TRUE(window->IsActive());
    EXPECT_TRUE(window->CanBeTarget());
    EXPECT_EQ(KFGetFirstResponderPtr(), button->AsResponder());
    EXPECT_EQ(button->hooks, std::vector<int32_t>({1}));

    // Deactivating takes the application's role away but leaves the window's stored part, so the
    // next activation can hand the role back to the button.
    window->SetActiveState(false);
    EXPECT_FALSE(window->CanBeTarget());
    EXPECT_EQ(KFGetFirstResponderPtr(), static_cast<TKFResponder*>(app.Get()))
        << "the root once it resigned";

    // A window whose own part stays first responder is not asked again.
    window->SetActiveState(true);
    // The repeated call finds the role already inside the window and adds no third entry to the
    // hooks.
    window->SetActiveState(true);
    EXPECT_EQ(button->hooks, std::vector<int32_t>({1, 1}));

    // Removing the part gives the role back to the window, also the application's.
    window->RemoveChild(button);
    // Two references must go when the part leaves, the window's own and the application's; either
    // one left behind would point at a removed part.
    EXPECT_EQ(window->GetFirstResponderPart(), window->AsResponder());
    EXPECT_EQ(KFGetFirstResponderPtr(), window->AsResponder());
    // The application's role still names the window at this point, so it is cleared before the
    // window closes.
    KFSetFirstResponder(nullptr);
    window->Close();
}

TEST_F(BaseWindowResponder, APartThatLeavesIsForgottenByTheTabBehaviour)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    window->shown = true;
    auto* tab = dynamic_cast<TKFTabBehavior*>(window->FindBehavior(KFTabBehaviorKind));
    ASSERT_NE(tab, nullptr) << "every window has one";
    EXPECT_TRUE(tab->Descends());
    TKRCountedPtr<FocusPart> first = FocusPart::Make();
    TKRCountedPtr<TKFNodePart> group;
    TKFNodePart::Create(group);
    // The group accepts the role itself besides holding a part that does, so Tab stops at the
    // group before going down into it.
    group->AsResponder()->SetAcceptsFirstResponder(true);
    group->AddChild(FocusPart::Make());
    window->AddChild(first);
    window->AddChild(group);

    KFSetFirstResponder(first->AsResponder());
    TKRPlatformEvent tabKey;
    // Character 9 is the tab character.
    tabKey.character = 9;
    // Tab moves the role from the first part to the group, and the walk leaves both in the
    // behaviour: the first candidate met and the one after the current part.
    EXPECT_TRUE(KFDispatchCommandKey(window->AsResponder(), &tabKey));
    ASSERT_EQ(KFGetFirstResponderPtr(), group->AsResponder());
    EXPECT_EQ(window->GetFirstResponderPart(), group->AsResponder()) << "it asked the window";
    // These targets outlive the key press. That is why a part that leaves the window has to be
    // removed from them, as the rest of the test checks.
    ASSERT_EQ(tab->GetFirstTarget(), first.Get());
    ASSERT_EQ(tab->GetNextTarget(), group.Get());
    ASSERT_TRUE(tab->HasPassedCurrent());

    // The next target lay in the subtree removed, so it is cleared together with the passed mark,
    // which would otherwise describe a walk whose result is gone.
    window->RemoveChild(group);
    EXPECT_EQ(tab->GetNextTarget(), nullptr);
    EXPECT_FALSE(tab->HasPassedCurrent());
    EXPECT_EQ(tab->GetFirstTarget(), first.Get()) << "outside the subtree that left";
    EXPECT_EQ(window->GetFirstResponderPart(), window->AsResponder());
    EXPECT_EQ(KFGetFirstResponderPtr(), window->AsResponder());
    // Now the remaining target leaves too, and the behaviour refers to no part any more.
    window->RemoveChild(first);
    EXPECT_EQ(tab->GetFirstTarget(), nullptr);
    KFSetFirstResponder(nullptr);
    window->Close();
}

// ---- closing

TEST_F(BaseWindowResponder, TheCloseCommandNeedsTheCloseBoxTheWindowAndTheOwner)
{
    // A memory menu bar with the close command as its one item, so the item's state can be read
    // back after the window's update.
    KFInstalledMemoryBar menus({KFInstalledMemoryBar::MenuOf(200, {KFCloseCommand})});
    // The close box and MayClose are both required. The owner's consent counts only when there is
    // an owner: the second case is enabled without one, although its consent value is false.
    const struct {
        bool closeBox;
        bool mayClose;
        bool owned;
        bool consents;
        bool enabled;
    } cases[] = {
        {true, true, true, true, true},   {true, true, false, false, true},
        {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, true, false, false},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<CountingOwner> owner = CountingOwner::Make();
        owner->consents = c.consents;
        TKRCountedPtr<GuardedWindow> window;
        GuardedWindow::Create(window);
        window->SetOwner(c.owned ? owner.Get() : nullptr);
        // The record is copied, changed and set again, which keeps its other fields as they were.
        TKRWindowInfo info = window->GetWindowInfo();
        info.closeBox = c.closeBox;
        window->SetWindowInfo(info);
        window->mayClose = c.mayClose;
        // The bar is shared by all the cases, so the item states are refreshed before the window
        // sets its own for this one.
        KRRefreshAllItemStates();
        window->DoUpdateCommands();
        EXPECT_EQ(menus.bar->Enabled(KFCloseCommand), c.enabled)
            << c.closeBox << c.mayClose << c.owned << c.consents;
        window->mayClose = true;
        window->Close();
        owner->Disconnect();
    }
}

TEST_F(BaseWindowResponder, TheCloseCommandClosesAWindowThatMayCloseAndAgrees)
{
    TestLog log;
    TKRCountedPtr<LoggingResponder> next = LoggingResponder::Make("next", log);
    TKRCountedPtr<GuardedWindow> window;
    GuardedWindow::Create(window);
    window->SetNextResponder(next);

    // Two different refusals are told apart: a window that declines while closing has still
    // handled the command, while MayClose answering false passes it on to the next responder.
    window->refusesToClose = true;
    EXPECT_TRUE(window->DoCommand(KFCloseCommand)) << "handled, though it stays";
    EXPECT_EQ(window->closeCount, 0);
    window->mayClose = false;
    EXPECT_FALSE(window->DoCommand(KFCloseCommand));
    EXPECT_EQ(log, TestLog({"next command 1031"})) << "goes on when the window may not close";
    // A command the base window does not know goes on as well, which makes the second log entry.
    EXPECT_FALSE(window->DoCommand(1033));
    EXPECT_EQ(log.size(), 2u);

    window->mayClose = true;
    window->refusesToClose = false;
    EXPECT_TRUE(window->DoCommand(KFCloseCommand));
    EXPECT_EQ(window->closeCount, 1);
    EXPECT_TRUE(window->IsClosing());
    next->Disconnect();
}

TEST_F(BaseWindowResponder, AFirstResponderThatWillNotResignKeepsTheWindowOpen)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    TKRCountedPtr<FocusPart> button = FocusPart::Make();
    window->AddChild(button);
    window->SetFirstResponderPart(button->AsResponder());
    // The button holds both the window's role and the application's, so closing the window has to
    // ask it to resign.
    KFSetFirstResponder(button->AsResponder());
    button->refusesToResign = true;
    // The refusal ends the attempt before closing begins: the window is not marked as closing and
    // the button's hook has not run again.
    EXPECT_FALSE(window->TryClose());
    EXPECT_EQ(button->hooks, std::vector<int32_t>({1}));
    EXPECT_FALSE(window->IsClosing());
    button->refusesToResign = false;
    EXPECT_TRUE(window->TryClose());
    // With the button resigned the role falls back to the application, so it does not stay with a
    // part of a closed window.
    EXPECT_EQ(KFGetFirstResponderPtr(), static_cast<TKFResponder*>(app.Get()));
}

TEST_F(BaseWindowResponder, ClosingTwiceWritesThePreferencesAndClosesOnce)
{
    TKRCountedPtr<CountingOwner> owner = CountingOwner::Make();
    TKRCountedPtr<KFFakeWindow> window = NewWindow();
    // The same owner lists the window and stores its preferences, so one object shows both effects
    // of closing.
    owner->AddWindow(window);
    window->prefsOwner = owner;
    window->SetPrefsKey(KFCode("clos"), 0);
    window->clientRect = TKRRect(1, 2, 3, 4);
    ASSERT_EQ(TKFBaseWindow::CountWindowList(), 1u);

    window->Close();
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(owner->closed, 1);
    EXPECT_EQ(owner->CountWindows(), 0u);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 0u);
    // Closing cuts the link from both sides: the owner has dropped the window and the window has
    // dropped its owner.
    EXPECT_EQ(window->GetOwner(), nullptr);
    // The record stays with the owner after the window has left it; its bounds are the client
    // rectangle set just before closing, top first.
    const TKFPrefsRecord* record = owner->FindPrefsRecord(KFCode("clos"), false);
    ASSERT_NE(record, nullptr);
    const std::string text(reinterpret_cast<const char*>(record->data), record->size);
    EXPECT_EQ(text, " {\r\nbnds 2,1,4,3\r\n}");

    // A new rectangle would make a second write visible as 6,5,8,7; the unchanged text shows that
    // the second Close wrote nothing.
    window->clientRect = TKRRect(5, 6, 7, 8);
    window->Close();
    EXPECT_EQ(owner->closed, 1);
    record = owner->FindPrefsRecord(KFCode("clos"), false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data), record->size), text);
    owner->Disconnect();
}

TEST_F(BaseWindowResponder, ACloseRequestHidesOrPostsTheCloseAction)
{
    // The action is posted only for an owned window that does not hide on close. Without an owner,
    // or with the hide option, the window is hidden and not closed.
    const struct {
        bool owned;
        bool hidesOnClose;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        TKRCountedPtr<KFFakeWindow> window = NewWindow();
        window->SetNextResponder(app);
        window->SetOwner(c.owned ? app.Get() : nullptr);
        window->SetHidesOnClose(c.hidesOnClose);
        window->Show(true, false);
        // Measured after the showing, so whatever that queued does not disturb the counts, and the
        // same number is the index of the action posted next.
        const uint32_t queued = app->CountDeferredActions();
        window->PostCloseAction();
        const bool posts = c.owned && !c.hidesOnClose;
        // Posting alone changes nothing on screen: the window is still shown until the deferred
        // action runs.
        EXPECT_EQ(window->shown, posts) << c.owned << c.hidesOnClose;
        ASSERT_EQ(app->CountDeferredActions(), queued + (posts ? 1 : 0));
        if (posts) {
            auto* action = dynamic_cast<TKFCloseWindowAction*>(app->GetDeferredAction(queued));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetCommand(), KFCloseCommand);
            EXPECT_EQ(action->GetWindow(), window.Get());
            EXPECT_FALSE(action->CanUndo());
            // The close happens here, when the queue runs, and not during the request. The Close
            // at the end of the loop then finds the window closed already.
            app->RunDeferredActions();
            EXPECT_EQ(window->closeCount, 1);
        } else {
            EXPECT_EQ(window->closeCount, 0);
        }
        window->Close();
    }
}

TEST_F(BaseWindowResponder, OnlyTheFrontWindowBringsTheNextOneForward)
{
    // Declared before the windows and so destroyed after them: the window behind it refers to it
    // by a plain pointer.
    KFFakePlatformWindow behindPlatform;
    TKRCountedPtr<KFFakeWindow> front = NewWindow();
    const uint32_t queued = app->CountDeferredActions();
    front->ActivateNextWindow();
    EXPECT_EQ(app->CountDeferredActions(), queued) << "alone";

    TKRCountedPtr<KFFakeWindow> behind = NewWindow();
    // The posted event names a platform window, so the window behind needs one to be recognised
    // by.
    behind->platformWindow = &behindPlatform;
    // A window made later goes behind the earlier one, and entry 0 is the front.
    ASSERT_EQ(TKFBaseWindow::GetWindowListEntry(0), front.Get());
    behind->ActivateNextWindow();
    EXPECT_EQ(app->CountDeferredActions(), queued) << "from behind";

    front->ActivateNextWindow();
    ASSERT_EQ(app->CountDeferredActions(), queued + 1);
    // Bringing forward is deferred: the event carries the platform window of the one behind and
    // waits in the queue.
    TKREvent* event = app->GetDeferredAction(queued);
    EXPECT_EQ(event->kind, KFBringToFrontEventKind);
    EXPECT_EQ(event->window, &behindPlatform);
    EXPECT_EQ(event->family, KREventFamilyPlatform);
    // Emptied, so that the close below can be checked against a queue holding exactly one event.
    app->DropQueued();

    // Closing the front window does the same.
    front->Close();
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_EQ(app->GetDeferredAction(0)->window, &behindPlatform);
    app->DropQueued();
    behind->Close();
}

// A window that says when it goes.
class MortalWindow : public KFFakeWindow {
public:
    // Keeps a reference to the test's flag, which therefore has to outlive the window.
    explicit MortalWindow(bool& gone) : fGone(gone) {}
    ~MortalWindow() override { fGone = true; }

private:
    bool& fGone;
};

// A window released without being closed leaves the list as it goes, so the walks
// over the list (the owner's preference writing among them) never reach the freed
// block.
TEST_F(BaseWindowResponder, AWindowReleasedUnclosedLeavesNoListEntry)
{
    // A second window that stays gives the list a valid entry to keep, so removing the wrong one
    // would show.
    TKRCountedPtr<KFFakeWindow> kept = NewWindow();
    bool gone = false;
    // Used for comparing addresses and not for reaching the window, which is gone by then.
    const void* released = nullptr;
    {
        TKRCountedPtr<MortalWindow> window;
        // The block holds the sole reference, so the window is destroyed at the closing brace
        // without Close having run.
        TKRCountedPtrOut<MortalWindow>(&window).AdoptNew(new MortalWindow(gone));
        window->SetPrefsKey(KFCode("gone"), 0);
        released = window.Get();
        ASSERT_EQ(TKFBaseWindow::CountWindowList(), 2u);
    }
    // A precondition for the rest: the window list does not count as a reference, or the window
    // would still be alive and its entry rightly there.
    ASSERT_TRUE(gone) << "nothing holds a window that is not closed";
    ASSERT_EQ(TKFBaseWindow::CountWindowList(), 1u);
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), kept.Get());
    EXPECT_NE(static_cast<const void*>(TKFBaseWindow::GetWindowListEntry(0)), released);
    // Writing the application's tokens walks the windows for their preferences; no record under
    // 'gone' may come out of it.
    TKRstrstream out(KRTranscoderUTF8);
    app->WriteTokens(out);
    EXPECT_EQ(app->FindPrefsRecord(KFCode("gone"), false), nullptr);
    kept->Close();
}

} // namespace
