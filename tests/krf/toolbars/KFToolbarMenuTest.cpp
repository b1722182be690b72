// The pop-up of a multi-item tool: a toolbar menu whose part is a shadowed panel and
// whose entries are toolbar menu item parts drawing the tool's items, choosing them,
// showing each item's own name and key as their tip and dragging the tool off its
// toolbar when pulled away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "parts/KFDragDrop.h"
#include "parts/KFLayerPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "toolbars/KFToolbarMenu.h"
#include "toolbars/KFToolbarWindoid.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFToolTipBehavior.h"

namespace kftoolbarmenutest {

constexpr int16_t kToolImage = 100; // 20 x 20
// Larger than the normal image, so the size of a drawn image tells which of the two looks was
// used.
constexpr int16_t kOverImage = 101; // 24 x 24: the mouse-over look
constexpr int32_t kPen = 601;
constexpr int32_t kStamp = 602;
// Differs from kStamp, so the tests can tell a sent click command from the tool command that a
// drag asks for.
constexpr int32_t kStampClick = 900;

// Counts how often it is drawn again.
class CountingToolbar : public TKFToolbarPart {
public:
    CountingToolbar() : TKFToolbarPart(false) {}
    // Counts the request and then passes it on, so the toolbar still behaves as usual while a test
    // compares the count before and after a step.
    void Invalidate() override
    {
        ++invalidations;
        TKFToolbarPart::Invalidate();
    }
    int invalidations = 0;
};

// The drag source: offers a drop candidate for every tool command.
class DragSource : public TKRCountedObject, public IKFResponderHandler {
public:
    // Both base classes declare the three counting methods. Forwarding them to TKRCountedObject
    // gives the object a single reference count, whichever base it is reached through.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    uint8_t HandleMessage(uint32_t, IKFResponder*, intptr_t) override { return 0; }
    bool DoCommand(int32_t) override { return false; }
    void DoUpdateCommands() override {}
    bool HandleCommandKey(TKRPlatformEvent*) override { return false; }
    void HandleKeyUp(TKRPlatformEvent*) override {}
    bool HandleTwoValueRequest(int32_t, int32_t) override { return true; }
    // Notes which command was asked for and hands back a fresh, unfilled drop candidate. Returning
    // true says that there is something to drag.
    bool RequestToolPart(TKRCountedPtr<IKFPart>& part, int32_t command, IKFToolbarPart*) override
    {
        asked.push_back(command);
        TKRCountedPtr<TKFDropCandidate> candidate;
        KFNewDropCandidate(candidate);
        part = candidate.Get();
        return true;
    }
    void UnusedSlot() override {}
    void FirstResponderChanged(bool) override {}
    std::vector<int32_t> asked;
};

// Takes the commands sent to the first responder.
class Recipient : public TKFActionResponder {
public:
    // Answers true for each command, so whatever is sent to the first responder counts as handled
    // here.
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<int32_t> commands;
};

// Records the tips it is asked to show.
class RecordingTips : public TKFToolTipBehavior {
public:
    // Stores the text and the point instead of putting a tip on the screen. The text is copied by
    // its byte length, so the record does not depend on the string passed in.
    void ShowToolTip(const TKRString& text, uint32_t, TKFLeafPart*, const TKRPoint& point) override
    {
        shown.push_back(std::string(text.GetCString(), text.GetByteLength()));
        points.push_back(point);
    }
    void HideToolTip(bool) override { ++hides; }
    bool HandleIdle(int32_t) override { return false; }
    std::vector<std::string> shown;
    std::vector<TKRPoint> points;
    int hides = 0;
};

class ToolbarMenu : public ApplicationTest {
protected:
    // Images and the desktop come before the toolbar, whose tools use the images and which is
    // added as a child of the desktop window. The tip recorder and the recipient are in place
    // before any pop-up opens.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        images = std::make_unique<KRUIImageFile>();
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kToolImage, kruimage::GreyImage(20, 20, 100));
        b.Add(FourCC("UImg"), kOverImage, kruimage::GreyImage(24, 24, 200));
        images->Open(b);
        desktop = std::make_unique<KFStandInDesktop>(TKRRect(0, 0, 800, 600));
        app->fActive = 1;
        tips = new RecordingTips;
        app->AddBehavior(tips);
        TKRCountedPtrOut<Recipient>(&recipient).AdoptNew(new Recipient);
        KFSetFirstResponder(recipient);

        TKRCountedPtrOut<CountingToolbar>(&toolbar).AdoptNew(new CountingToolbar);
        toolbar->SetBounds(TKRRect(100, 100, 300, 140), false, false);
        KFGetDesktopWindow()->AddChild(toolbar);
        // The open and close markers bracket the two commands between them into one tool with two
        // items. Four calls to Add therefore give one group, one tool and an item count of 2,
        // which the assertions below confirm before a test relies on it.
        Add(KFToolOpenFlyout, 0, -1);
        Add(kPen, 'P', -1);
        Add(kStamp, 'S', kStampClick);
        Add(KFToolCloseFlyout, 0, -1);
        ASSERT_EQ(toolbar->GetGroups().GetCount(), 1u);
        ASSERT_EQ(toolbar->GetGroups()[0]->GetCount(), 1u);
        tool = (*toolbar->GetGroups()[0])[0];
        ASSERT_EQ(tool->CountItems(), 2);
    }
    // An open pop-up is closed and queued work dropped while the toolbar and the desktop still
    // exist. The toolbar then leaves the window and is disconnected before the desktop and the
    // images are let go.
    void TearDown() override
    {
        if (menuPart)
            menuPart->CloseMenuChain();
        menuPart = nullptr;
        app->DropQueued();
        KFSetFirstResponder(nullptr);
        recipient = nullptr;
        KFGetDesktopWindow()->RemoveChild(toolbar);
        toolbar->Disconnect();
        toolbar = nullptr;
        desktop.reset();
        images.reset();
        ApplicationTest::TearDown();
    }
    void Add(int32_t command, uint16_t key, int32_t click)
    {
        // Kind 0 with a mouse-over image: a highlighted tool looks different.
        const int16_t ids[6] = {kToolImage, kOverImage, 0, 0, 0, 0};
        // Builds the name from the command, so 601 becomes T601; the tip test expects these names.
        const std::string name = "T" + std::to_string(command);
        toolbar->AddTool(command, 0, ids, key, TKRDynamicString(name.c_str()), click, true, false,
                         -1);
    }
    // Opens the pop-up as a held press does and answers its part.
    TKFMenuPart* Open()
    {
        // Two pixels in from the tool's top left corner, so the press falls on the tool itself.
        const TKRPoint inside(tool->frame.left + 2, tool->frame.top + 2);
        EXPECT_TRUE(toolbar->OpenToolFlyout(tool, inside));
        // Clears what opening has queued, so that a test which looks through the deferred actions
        // later does not meet leftovers.
        app->DropQueued();
        TKFMenuLayerPart* layer = KFGetDesktopWindow()->GetMenuLayerPtr();
        EXPECT_NE(layer, nullptr);
        if (!layer || layer->CountOpenMenus() == 0)
            return nullptr;
        // The menu with the highest index is taken as the one just opened. The counted reference
        // keeps the part alive after its menu has closed, until the next Open or TearDown replaces
        // it.
        menuPart = layer->GetOpenMenu(layer->CountOpenMenus() - 1);
        return menuPart.Get();
    }
    // Answers null when no pop-up is open or the item is of another class, so callers assert on
    // the result before using it.
    TKFToolbarMenuItemPart* Entry(uint32_t index)
    {
        return menuPart ? dynamic_cast<TKFToolbarMenuItemPart*>(menuPart->GetItem(index)) : nullptr;
    }
    // Gives a screen point three pixels inside the part, which falls within an entry of 20 by 20.
    // ChooseItemAt and the scripted mouse both take screen coordinates.
    static TKRPoint Inside(TKFLeafPart* part)
    {
        TKRPoint p(3, 3);
        part->LocalToScreenPoint(p);
        return p;
    }

    std::unique_ptr<KRUIImageFile> images;
    // Covers the same 800 by 600 area as the desktop. As a member it is set up before SetUp runs
    // and lasts until after TearDown.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    std::unique_ptr<KFStandInDesktop> desktop;
    RecordingTips* tips = nullptr;
    TKRCountedPtr<Recipient> recipient;
    TKRCountedPtr<CountingToolbar> toolbar;
    TTopTool* tool = nullptr;
    TKRCountedPtr<TKFMenuPart> menuPart;
};

TEST_F(ToolbarMenu, TheEntryClassIsRegistered)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFToolbarMenuItemPart"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    // The factory makes a bare entry that has neither a tool nor an item, the state checked by the
    // rest of this test.
    found[0]->GetFactory()(&part);
    ASSERT_NE(dynamic_cast<TKFToolbarMenuItemPart*>(part.Get()), nullptr);
    EXPECT_STREQ(part->GetClassName(), "TKFToolbarMenuItemPart");
    // Without a tool it has no size, no drawing and no tip.
    auto* entry = static_cast<TKFToolbarMenuItemPart*>(part.Get());
    // The value -1 marks the point as untouched: GetPreferredSize must leave it alone and not
    // write a zero size.
    TKRPoint size(-1, -1);
    entry->GetPreferredSize(size);
    EXPECT_EQ(size, TKRPoint(-1, -1));
    KRRecordingContext drawn;
    entry->DrawContent(&drawn, TKRRect(0, 0, 50, 50));
    EXPECT_TRUE(drawn.Calls().empty());
    TKRDynamicString text;
    TKRPoint at;
    EXPECT_FALSE(entry->ShowHelp(text, at));
}

TEST_F(ToolbarMenu, AHeldMultiItemToolOpensAShadowedToolbarMenuOfToolEntries)
{
    TKFMenuPart* part = Open();
    ASSERT_NE(part, nullptr);
    // The class is checked as well as the look, since the toolbar menu has its own part class.
    EXPECT_NE(dynamic_cast<TKFToolbarMenuPart*>(part), nullptr);
    EXPECT_TRUE(part->HasShadow());
    EXPECT_EQ(part->GetBackgroundID(KFWindoidStateNormal), KFToolbarPanelBackgroundID);
    ASSERT_EQ(part->CountItems(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        TKFToolbarMenuItemPart* entry = Entry(i);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->GetTool(), tool);
        EXPECT_EQ(entry->GetToolItem(), (*tool->GetItems())[i]);
        TKRPoint size;
        entry->GetPreferredSize(size);
        // This is the size of the normal image. The mouse-over image of 24 by 24 does not widen
        // the entry.
        EXPECT_EQ(size, TKRPoint(20, 20));
    }
    // Inside means inside the client rectangle, its right and bottom edges outside.
    TKRRect client;
    part->GetClientRect(client);
    // ContainsPoint wants local coordinates, while the client rectangle is handled here in screen
    // coordinates, so each corner is converted first.
    auto local = [&](int32_t x, int32_t y) {
        TKRPoint p(x, y);
        part->ScreenToLocalPoint(p);
        return p;
    };
    EXPECT_TRUE(part->ContainsPoint(local(client.left, client.top)));
    // The last pixel inside is one less than the right and bottom values. With a client rectangle
    // from 0 to 40, 39 would be inside and 40 outside.
    EXPECT_TRUE(part->ContainsPoint(local(client.right - 1, client.bottom - 1)));
    EXPECT_FALSE(part->ContainsPoint(local(client.right, client.top)));
    EXPECT_FALSE(part->ContainsPoint(local(client.left, client.bottom)));
    EXPECT_FALSE(part->ContainsPoint(local(client.left - 1, client.top)));
}

TEST_F(ToolbarMenu, EntriesDrawTheirItemInFourPassesHighlightedAsTheEntryIs)
{
    ASSERT_NE(Open(), nullptr);
    TKFToolbarMenuItemPart* entry = Entry(1);
    ASSERT_NE(entry, nullptr);
    KRRecordingContext plain;
    entry->DrawContent(&plain, TKRRect(0, 0, 40, 40));
    EXPECT_FALSE(plain.Calls().empty());
    // The highlight is set through the menu and not on the entry, so this also shows that the
    // entry follows its menu's state.
    menuPart->SetHighlightedItem(entry, false);
    ASSERT_TRUE(entry->IsHighlighted());
    KRRecordingContext lit;
    entry->DrawContent(&lit, TKRRect(0, 0, 40, 40));
    EXPECT_FALSE(lit.Calls().empty());
    EXPECT_NE(lit.Calls(), plain.Calls()) << "the highlighted look differs";
    // The first recorded call already covers 24 by 24, so the highlighted entry starts with the
    // mouse-over image and not the normal one of 20 by 20.
    EXPECT_NE(lit.Calls()[0].find("[0 0 24 24]"), std::string::npos) << lit.Calls()[0];
}

TEST_F(ToolbarMenu, ChoosingAModeEntrySelectsItAndAClickEntrySendsItsCommand)
{
    ASSERT_NE(Open(), nullptr);
    // Both counts are taken after the pop-up has opened, so redraws and hidden tips caused by
    // opening it do not count towards the choice.
    const int before = toolbar->invalidations;
    const int hidesBefore = tips->hides;
    // The menu reports the highlighted entry, as the mouse leaves it when released.
    menuPart->SetHighlightedItem(Entry(0), false);
    ASSERT_TRUE(menuPart->ChooseItemAt(Inside(Entry(0))));
    EXPECT_EQ(toolbar->GetSelectedCommand(), kPen);
    EXPECT_GT(toolbar->invalidations, before);
    EXPECT_GT(tips->hides, hidesBefore);
    // A mode entry selects its command on the toolbar and sends nothing to the first responder.
    EXPECT_TRUE(recipient->commands.empty());

    ASSERT_NE(Open(), nullptr);
    menuPart->SetHighlightedItem(Entry(1), false);
    ASSERT_TRUE(menuPart->ChooseItemAt(Inside(Entry(1))));
    EXPECT_EQ(recipient->commands, std::vector<int32_t>({kStampClick}));
    // The pen is left from the first choice; choosing the stamp sent 900 and did not touch the
    // selection.
    EXPECT_EQ(toolbar->GetSelectedCommand(), kPen) << "a click entry selects nothing";

    // Closing the pop-up draws the toolbar again.
    ASSERT_NE(Open(), nullptr);
    // Taken after opening, so the increase checked below can only come from closing.
    const int beforeClose = toolbar->invalidations;
    menuPart->CloseMenuChain();
    EXPECT_GT(toolbar->invalidations, beforeClose);
}

TEST_F(ToolbarMenu, EachEntrysTipNamesItsOwnItemsKeyAtItsCorner)
{
    ASSERT_NE(Open(), nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        TKFToolbarMenuItemPart* entry = Entry(i);
        ASSERT_NE(entry, nullptr);
        TKRPoint corner(0, 0);
        entry->LocalToScreenPoint(corner);
        entry->MouseEntered(TKRPoint(2, 2), nullptr);
        // Each entry shows two tips, one on entering and one on the tracking update. The totals
        // are 1 and 2 for the first entry, then 3 and 4 for the second.
        ASSERT_EQ(tips->shown.size(), 2 * i + 1);
        // The tip is the item's name followed by its key in brackets. Each entry must use its own
        // item, although both belong to the same tool.
        EXPECT_EQ(tips->shown[2 * i], i == 0 ? "T601 (P)" : "T602 (S)");
        // The tip is placed at the entry's top left corner in screen coordinates, not at the
        // mouse, which entered at local point 2, 2.
        EXPECT_EQ(tips->points[2 * i], corner);
        // The mouse-over tracking that follows asks the entry again: the same tip, not
        // a hidden one.
        const int hides = tips->hides;
        KFSetMouseOverPart(entry);
        const TKRPoint mouse = Inside(entry);
        // The mouse is now at local 3, 3 and no longer at 2, 2, yet the text and the corner have
        // to stay the same and the hide count must not rise.
        app->UpdateToolTip(&mouse, false);
        EXPECT_EQ(tips->hides, hides);
        ASSERT_EQ(tips->shown.size(), 2 * i + 2);
        EXPECT_EQ(tips->shown[2 * i + 1], tips->shown[2 * i]);
        EXPECT_EQ(tips->points[2 * i + 1], corner);
    }
    // The mouse-over part is kept outside the fixture, so it is cleared before the pop-up and its
    // entries go away.
    KFSetMouseOverPart(nullptr);
}

TEST_F(ToolbarMenu, AnEntryPulledSixPixelsDragsItsToolWhenThereIsADragSource)
{
    TKRCountedPtr<DragSource> handler;
    TKRCountedPtrOut<DragSource>(&handler).AdoptNew(new DragSource);
    TKRCountedPtr<TKFResponder> source;
    TKFResponder::Create(source);
    // The handler answers for the responder, so a request for a tool part made to the linked
    // source ends up in DragSource.
    source->SetHandler(handler);
    const struct {
        const char* name;
        bool withSource;
        int32_t dx;
        bool drags;
    } cases[] = {
        {"pulled with a source", true, 6, true},
        {"within the slop", true, 5, false},
        {"without a source", false, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link is set anew in each round, because the last case needs it gone.
        toolbar->SetSecondLinkedPart(c.withSource ? source->AsInterface() : nullptr);
        ASSERT_NE(Open(), nullptr);
        TKFToolbarMenuItemPart* entry = Entry(1);
        ASSERT_NE(entry, nullptr);
        const TKRPoint press = Inside(entry);
        KRScriptedInput input;
        // The button reads as held three times and then as released, which ends the tracking. The
        // mouse is first at the press point and then dx pixels to the right, with no vertical
        // movement.
        input.buttons = {true, true, true, false};
        input.positions = {press, TKRPoint(press.x + c.dx, press.y)};
        TKFFlagPair result;
        TKRPoint local(3, 3);
        // The local point 3, 3 is the same spot as the scripted press, which Inside gave in screen
        // coordinates.
        entry->HandleMouseDown(result, local, nullptr);
        bool dragged = false;
        // The drag is only queued at this point, so the test searches the deferred actions for one
        // of its class and does not run it.
        for (uint32_t i = 0; i < app->CountDeferredActions(); ++i)
            dragged |= dynamic_cast<TKFDragAndDropAction*>(app->GetDeferredAction(i)) != nullptr;
        EXPECT_EQ(dragged, c.drags);
        if (c.drags) {
            // The pulled entry is the second one, so the tool must now show the stamp.
            EXPECT_EQ(tool->GetCommand(), kStamp) << "the dragged item becomes current";
        }
        // A drag left in the queue would be found again in the next round and make a case without
        // a drag look like one.
        app->DropQueued();
        menuPart->CloseMenuChain();
        menuPart = nullptr;
    }
    // One request over all three rounds: the pull of five pixels did not even ask the source for a
    // part.
    EXPECT_EQ(handler->asked, std::vector<int32_t>({kStamp}));
    // The toolbar lets go of the source, and the source of its handler, before the local
    // references end.
    toolbar->SetSecondLinkedPart(nullptr);
    source->SetHandler(nullptr);
}

TEST_F(ToolbarMenu, TheMenuMakesAToolbarMenuPartOfTheMenuKind)
{
    TKRCountedPtr<TKFMenu> menu;
    ASSERT_TRUE(TKFToolbarMenu::Create(menu));
    ASSERT_NE(dynamic_cast<TKFToolbarMenu*>(menu.Get()), nullptr);
    TKRCountedPtr<TKFMenuPart> part;
    // The part is made directly from the menu, without a toolbar or an open pop-up, so only the
    // menu's own choice of class is tested.
    menu->CreateMenuPart(false, menu, nullptr, 0, 0, part);
    ASSERT_NE(dynamic_cast<TKFToolbarMenuPart*>(part.Get()), nullptr);
    EXPECT_EQ(part->GetKind(), KFWindoidKindMenu);
    // This part never went through the fixture's menuPart, so TearDown would not close it.
    part->Close();
}

} // namespace kftoolbarmenutest
