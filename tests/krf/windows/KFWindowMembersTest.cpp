// The small members of the window-information record, the base window, the framework
// window and the dialog: one row per operation, each setting or reading what the
// operation stores or answers. Rows of the classes that later issues build (windoids,
// adornments, dialogoids, menus) join the table with them; the back-buffer window's are
// its own case below.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KFWindowTestSupport.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KFFakeWindow.h"
#include "support/KFTestApplication.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/ShowBackBufferWindow.h"

namespace {

// Pairs the label of an operation with the check that exercises it. The loops in the tests put the
// label into the failure trace and call each check on the fixture's window. That window is shared
// by the rows of one test, so what a row changes stays for the rows after it. A row that first
// expects a starting value, such as a window flag of 0, depends on no earlier row having set it.
struct Row {
    const char* operation;
    std::function<void(KFTestWindow&)> check;
};

// Gives each test its own framework window inside a running test application. The tests may change
// the window freely but must leave the pointer set, because TearDown closes through it.
class WindowMembers : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The application comes up before the window is made: the GetOwner row expects the window
        // to be owned by that application.
        ApplicationTest::SetUp();
        // The bounds are left, top, right, bottom, so the window is 300 wide (310 - 10) and 200
        // high (220 - 20), placed away from the origin to keep global and local rectangles apart.
        KFTestWindow::Create(window, KFWindowInfo(TKRRect(10, 20, 310, 220), "Members"));
    }
    void TearDown() override
    {
        // The window is closed and its reference dropped while the application still exists, the
        // reverse of SetUp.
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }
    TKRCountedPtr<KFTestWindow> window;
};

TEST(WindowInfoMembers, TheDefaultRecordAndItsCopies)
{
    TKRWindowInfo info;
    EXPECT_EQ(info.kind, 1u);
    EXPECT_EQ(info.bounds, TKRRect(20, 20, 500, 500));
    EXPECT_EQ(info.resizable, 0);
    EXPECT_EQ(info.closeBox, 0);
    EXPECT_EQ(info.resizeLimits, TKRRect(20, 20, 32767, 32767));
    EXPECT_EQ(info.sizeState, 1u);
    EXPECT_EQ(info.growState, 0u);
    EXPECT_EQ(info.initiallyVisible, 0);
    EXPECT_STREQ(info.title.GetCString(), "");

    // Title and name get different texts, so a copy that mixed up the two fields would fail below.
    info.title.SetCString("first");
    info.name.SetCString("second");
    info.kind = 3;
    const TKRWindowInfo copy(info);
    TKRWindowInfo assigned;
    assigned = info;
    // The cast gives both list entries the type pointer to const, without which the braced list
    // has no single element type. One entry comes from the copy constructor, the other from
    // assignment.
    for (const TKRWindowInfo* other : {&copy, static_cast<const TKRWindowInfo*>(&assigned)}) {
        EXPECT_STREQ(other->title.GetCString(), "first");
        EXPECT_STREQ(other->name.GetCString(), "second");
        EXPECT_EQ(other->kind, 3u);
    }
}

TEST_F(WindowMembers, EveryRowAnswersWhatItStores)
{
    // In a label with an equals sign, the check calls the names to the right of it.
    const Row rows[] = {
        {"ClipsToParent", [](KFTestWindow& w) { EXPECT_TRUE(w.ClipsToParent()); }},
        {"GetBaseWindowPtr, GetTopBaseWindowPtr",
         [](KFTestWindow& w) {
             EXPECT_EQ(w.GetBaseWindowPtr(), &w);
             EXPECT_EQ(w.GetTopBaseWindowPtr(), &w);
         }},
        {"IsVisible",
         [](KFTestWindow& w) {
             // The flag is changed on the platform window behind the window's back, so an answer
             // kept in the window itself would fail one of the two expectations.
             w.Platform()->visible = false;
             EXPECT_FALSE(w.IsVisible());
             w.Platform()->visible = true;
             EXPECT_TRUE(w.IsVisible());
             EXPECT_EQ(w.IsWindowVisible(), w.IsVisible());
         }},
        {"GetContentBounds",
         [](KFTestWindow& w) {
             TKRRect r;
             w.GetContentBounds(r);
             EXPECT_EQ(r, TKRRect(10, 20, 310, 220));
             w.GetLocalContentBounds(r);
             // The local rectangle is the content moved to the origin: (10, 20, 310, 220) becomes
             // (0, 0, 300, 200).
             EXPECT_EQ(r, TKRRect(0, 0, 300, 200));
         }},
        {"GetWindowFlag, SetWindowFlag",
         [](KFTestWindow& w) {
             EXPECT_EQ(w.GetWindowFlag(), 0u);
             // A value with its top bit set shows that all 32 bits are kept.
             w.SetWindowFlag(0xDEADBEEF);
             EXPECT_EQ(w.GetWindowFlag(), 0xDEADBEEFu);
         }},
        {"GetHideOnSuspend, SetHideOnSuspend",
         [](KFTestWindow& w) {
             EXPECT_FALSE(w.GetHideOnSuspend());
             w.SetHideOnSuspend(true);
             EXPECT_TRUE(w.GetHideOnSuspend());
         }},
        {"GetMinimumSize, SetMinimumBounds = GetMaximumSize, SetResizeLimits",
         [](KFTestWindow& w) {
             w.SetResizeLimits(TKRRect(30, 40, 800, 600));
             // The maximum is the right and bottom of the limits, (800, 600), not their extent,
             // which would be 770 by 560.
             EXPECT_EQ(w.GetMaximumSize(), TKRPoint(800, 600));
             EXPECT_EQ(w.GetWindowInfo().resizeLimits, TKRRect(30, 40, 800, 600));
         }},
        {"HasMenuBar, GetMenuBarID and their setters",
         [](KFTestWindow& w) {
             EXPECT_FALSE(w.HasMenuBar());
             w.SetHasMenuBar(true);
             // The flag and the ID are set by separate calls, and a negative ID must come back
             // with its sign.
             w.SetMenuBarID(-300);
             EXPECT_TRUE(w.HasMenuBar());
             EXPECT_EQ(w.GetMenuBarID(), -300);
         }},
        {"HasFirstResponderID, GetFirstResponderID and their setters",
         [](KFTestWindow& w) {
             EXPECT_FALSE(w.HasFirstResponderID());
             w.SetHasFirstResponderID(true);
             w.SetFirstResponderID(0x42746E31);
             EXPECT_TRUE(w.HasFirstResponderID());
             EXPECT_EQ(w.GetFirstResponderID(), 0x42746E31u);
         }},
        {"HasCloseBox, SetHasCloseBox = HidesOnClose, SetHidesOnClose",
         [](KFTestWindow& w) {
             EXPECT_FALSE(w.HidesOnClose());
             w.SetHidesOnClose(true);
             EXPECT_TRUE(w.HidesOnClose());
         }},
        {"GetOwner",
         [](KFTestWindow& w) {
             EXPECT_EQ(w.GetOwner(), static_cast<TKFOwner*>(KFGetApplication()));
             // This count is read after a GetOwner call. If the getter added a reference, the two
             // calls that follow would make the last reading two higher.
             const uint32_t before = w.GetOwner()->GetRefCount();
             w.GetOwner();
             EXPECT_EQ(w.GetOwner()->GetRefCount(), before) << "not counted";
         }},
        {"IsDocumentWindow, ActsAsDocumentWindow",
         [](KFTestWindow& w) {
             // Walks kinds 0 to 6, of which only 3 may answer as a document window, and leaves the
             // window at kind 6.
             for (uint32_t kind = 0; kind <= 6; ++kind) {
                 w.SetWindowKind(kind);
                 EXPECT_EQ(w.IsDocumentWindow(), kind == 3) << kind;
                 EXPECT_EQ(w.ActsAsDocumentWindow(), kind == 3) << kind;
             }
         }},
        {"SetPlatformAttribute",
         [](KFTestWindow& w) {
             w.SetPlatformAttribute(77);
             EXPECT_EQ(w.GetPlatformAttribute(), 77u);
         }},
        {"SetWindowInfoFlag",
         [](KFTestWindow& w) {
             w.SetWindowInfoFlag(true);
             // The bool is kept in the record as a number, so true reads back as 1.
             EXPECT_EQ(w.GetWindowInfo().clickS, 1);
         }},
        {"SetName, IKFWindow::SetName",
         [](KFTestWindow& w) {
             w.SetName(TKRDynamicString("Named"));
             TKRString255 name;
             w.CopyName(name);
             EXPECT_STREQ(name.GetCString(), "Named");
             // One call must reach both the name that CopyName hands out and the title in the
             // information record.
             EXPECT_STREQ(w.GetWindowInfo().title.GetCString(), "Named");
             // Goes through the interface with a new text, since a call that did nothing would
             // leave "Named" in place.
             static_cast<IKFWindow&>(w).SetName(TKRDynamicString("Again"));
             w.CopyName(name);
             EXPECT_STREQ(name.GetCString(), "Again");
         }},
        {"SetWindowKind, SetWindowInfo",
         [](KFTestWindow& w) {
             w.SetWindowKind(2);
             EXPECT_EQ(w.GetWindowInfo().kind, 2u);
             TKRWindowInfo info;
             // Both values differ from what the window holds at this point, kind 2 and title
             // "Again", so the expectations can only pass if the record was taken over.
             info.kind = 6;
             info.title.SetCString("whole");
             w.SetWindowInfo(info);
             EXPECT_EQ(w.GetWindowInfo().kind, 6u);
             EXPECT_STREQ(w.GetWindowInfo().title.GetCString(), "whole");
         }},
        {"CanBeActivated", [](KFTestWindow& w) { EXPECT_TRUE(w.CanBeActivated()); }},
        {"ClosesDocument, IKFWindow::SetClosesDocument",
         [](KFTestWindow& w) {
             EXPECT_TRUE(w.ClosesDocument());
             w.SetClosesDocument(false);
             EXPECT_FALSE(w.ClosesDocument());
         }},
        {"GetButtonBar = GetButtonBarPart",
         [](KFTestWindow& w) { EXPECT_EQ(w.GetButtonBarPart(), nullptr); }},
        {"GetClientRectOf",
         [](KFTestWindow& w) {
             TKRRect of, client;
             w.GetClientRectOf(of);
             w.GetClientRect(client);
             EXPECT_EQ(of, client);
         }},
        {"GetContentPart, GetControllerPart = GetSideBarPart, GetTitleBarPart; AddContentPart",
         [](KFTestWindow& w) {
             // The pointer starts out filled, because with an empty one a call that cleared it
             // would go unnoticed.
             TKRCountedPtr<IKFPart> held(w.AsPart());
             EXPECT_EQ(w.GetSideBarPart(held), KRErrInterfaceNotImplemented);
             EXPECT_EQ(held.Get(), w.AsPart()) << "the out pointer is left alone";
             EXPECT_EQ(w.GetTitleBarPart(held), KRErrInterfaceNotImplemented);
             EXPECT_EQ(held.Get(), w.AsPart());
             EXPECT_EQ(w.AddContentPart(nullptr), KRErrInterfaceNotImplemented);
         }},
        {"GetWindowMenuFlag, SetWindowMenuFlag",
         [](KFTestWindow& w) {
             EXPECT_FALSE(w.GetWindowMenuFlag());
             w.SetWindowMenuFlag(true);
             EXPECT_TRUE(w.GetWindowMenuFlag());
         }},
        {"AsPart, AsPartAgain",
         [](KFTestWindow& w) {
             IKFWindow& side = w;
             EXPECT_EQ(side.AsPart(), w.AsPart());
             EXPECT_EQ(side.AsPartAgain(), w.AsPart());
         }},
        {"GetClassName", [](KFTestWindow& w) { EXPECT_STREQ(w.GetClassName(), "TKFWindow"); }},
        {"TKFShadowAdornment: IsShadowOn = GetOptimizedBlur, SetOptimizedBlur",
         [](KFTestWindow&) {
             TKRCountedPtr<TKFShadowAdornment> shadow;
             TKFShadowAdornment::Create(shadow);
             EXPECT_TRUE(shadow->GetOptimizedBlur()) << "on when made";
             // Builds the cache first so that both checks start from a valid one: setting true
             // again must keep it, and the change to false must drop it.
             shadow->UpdateCache();
             shadow->SetOptimizedBlur(true);
             EXPECT_TRUE(shadow->IsCacheValid()) << "the same value keeps the shadow";
             shadow->SetOptimizedBlur(false);
             EXPECT_FALSE(shadow->GetOptimizedBlur());
             EXPECT_FALSE(shadow->IsCacheValid()) << "a change builds the shadow again";
         }},
        {"TKFWindow: GetWindowPtr, GetPlatformWindowPtr",
         [](KFTestWindow& w) {
             EXPECT_EQ(w.GetWindowPtr(), &w);
             EXPECT_EQ(w.GetPlatformWindowPtr(), static_cast<TKRPlatformWindow*>(w.Platform()));
         }},
        {"TKFWindow: FindMouseTarget, the node part's search",
         [](KFTestWindow& w) {
             // The part covers (5, 5) to (25, 25), so the point (10, 10) used by both searches
             // lies inside it.
             TKRCountedPtr<KFRecordingPart> part = KFRecordingPart::Make(&w, TKRRect(5, 5, 25, 25));
             TKRPlatformEvent event;
             TKRCountedPtr<TKFLeafPart> fromWindow, fromNode;
             const bool a =
                 static_cast<IMyKFWindow&>(w).FindMouseTarget(TKRPoint(10, 10), &event, fromWindow);
             // The qualified name bypasses virtual dispatch and runs the node part's own search,
             // which the call through the interface must match in both result and target.
             const bool b = w.TKFNodePart::FindMouseTarget(TKRPoint(10, 10), &event, fromNode);
             EXPECT_EQ(a, b);
             EXPECT_EQ(fromWindow.Get(), fromNode.Get());
             // Takes the part out again so that the shared window goes on without a leftover
             // child.
             w.RemoveChild(part);
         }},
    };
    for (const Row& row : rows) {
        // The trace lasts for one pass of the loop, so a failure inside a check is reported with
        // its own label, and the remaining rows still run.
        SCOPED_TRACE(row.operation);
        row.check(*window);
    }
}

TEST_F(WindowMembers, TryCloseAsksCanCloseFirst)
{
    TKRCountedPtr<KFFakeWindow> refusing;
    KFFakeWindow::Create(refusing);
    refusing->refusesToClose = true;
    EXPECT_FALSE(refusing->TryClose());
    // A refusal must stop TryClose before it closes anything; once allowed, the count goes from 0
    // to exactly 1.
    EXPECT_EQ(refusing->closeCount, 0);
    refusing->refusesToClose = false;
    EXPECT_TRUE(refusing->TryClose());
    EXPECT_EQ(refusing->closeCount, 1);
    KFFakeWindow* base = refusing.Get();
    EXPECT_STREQ(base->GetClassName(), "TKFNodePart") << "the base window is never registered";
}

TEST_F(WindowMembers, TheDialogsFlags)
{
    TKRCountedPtr<TKFDialog> dialog;
    TKFDialog::Create(dialog);
    EXPECT_STREQ(dialog->GetClassName(), "TKFDialog");
    EXPECT_FALSE(dialog->WasAccepted());
    dialog->SetAccepted(true);
    EXPECT_TRUE(dialog->WasAccepted());
    EXPECT_FALSE(dialog->IsDone());
    dialog->SetDone(true);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_EQ(dialog->GetOKID(), 0);
    EXPECT_EQ(dialog->GetCancelID(), 0);
    // The dialog belongs to this test alone, as the fixture closes only its own window, and this
    // must happen before the application is torn down.
    dialog->Close();
}

// The dialogoid's rows: the dialog interface turns back into the window interface, and
// only the dialogoid answers a button bar.
TEST_F(WindowMembers, TheDialogoidsRows)
{
    TKRCountedPtr<TKFDialogoidPart> dialogoid;
    TKFDialogoidPart::Create(dialogoid);
    // The checks capture the dialogoid by reference, so they may run only while it is held by this
    // test. The window parameter is there to fit Row.
    const Row rows[] = {
        {"IKFDialogPart::AsWindow",
         [&](KFTestWindow&) {
             IKFDialogPart& dialog = *dialogoid;
             IKFWindow* window = dialog.AsWindow();
             // Both sides are compared as the same interface type, so the addresses match only if
             // the way through the dialog interface leads back to the same object.
             EXPECT_EQ(window, static_cast<IKFWindow*>(dialogoid.Get()));
             EXPECT_EQ(window->AsPart(), dialogoid->AsPart());
         }},
        {"GetButtonBar = GetButtonBarPart",
         [&](KFTestWindow& w) {
             TKFBaseWindow* base = dialogoid.Get();
             // A failed assertion returns from this lambda only: it guards the dereference below,
             // while the loop goes on to its next step.
             ASSERT_NE(base->GetButtonBarPart(), nullptr);
             EXPECT_EQ(base->GetButtonBarPart(),
                       static_cast<TKFLeafPart*>(dialogoid->GetButtonBar()));
             EXPECT_STREQ(base->GetButtonBarPart()->GetClassName(), "TKFButtonBarAdornment");
             EXPECT_EQ(w.GetButtonBarPart(), nullptr) << "a window has none";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        row.check(*window);
    }
    dialogoid->Close();
}

// The back-buffer window's small members: the counted object's references, the buffer
// rectangle, the shown flag and the uncounted platform window.
TEST(BackBufferWindowMembers, CountingBoundsFlagAndPlatformWindow)
{
    KFFakePlatformWindow* platform = new KFFakePlatformWindow(TKRWindowInfo());
    TKRCountedPtr<IShowBackBufferWindow> window;
    TShowBackBufferWindow::Create(window, TKRWindowInfo(), platform);
    // The reference count is read through the concrete class. This pointer adds no reference, so
    // the count starts at 1, held by the counted pointer, and AddRef and Release must stay in
    // balance.
    auto* object = static_cast<TShowBackBufferWindow*>(window.Get());
    EXPECT_EQ(window->AddRef(), 2u);
    EXPECT_EQ(object->GetRefCount(), 2u);
    EXPECT_EQ(window->Release(), 1u);
    EXPECT_EQ(window->GetPlatformWindow(), platform);
    EXPECT_EQ(object->GetRefCount(), 1u) << "the platform window is not counted";
    // Starts from a rectangle that is not empty, so the zeros expected below prove that GetBounds
    // wrote to it.
    TKRRect bounds(5, 5, 9, 9);
    window->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 0, 0));
    EXPECT_FALSE(window->IsVisible());
}

} // namespace
