// Menu item parts and menu tracking: the sizes of titles, shortcuts, bar titles and
// separators, separator titles that stay as recorded, submenus opening at the item,
// the arrows and Enter, the tracking action's click guard and a press on an open bar
// title.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRMenuBar.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuAction.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "menus/KFTrackMenuAction.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTestMenuItems.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"

namespace kfmenuitemparttest {

std::string Str(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Texts as wide as the table says (else 7 a character), ascent 9 and descent 3.
class MeasuringContext : public KRRecordingContext {
public:
    // The base is called first so that the call is recorded; its own result is dropped. The width
    // comes from the table by exact text, or is 7 per character: "Inner" gives 35.
    uint32_t GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style) override
    {
        KRRecordingContext::GetTextWidthWithStyle(text, style);
        auto found = widths.find(Str(text));
        return found != widths.end() ? found->second : 7 * text.GetCharCount();
    }
    // Clearing info first leaves the fields other than ascent and descent at their defaults. The
    // text height of 9 + 3 = 12 is what the expected item heights build on.
    void GetFontInfoWithStyle(const TKRTextStyle&, TKRFontInfo& info) override
    {
        info = TKRFontInfo();
        info.ascent = 9;
        info.descent = 3;
    }
    std::map<std::string, uint32_t> widths;
};

// Hands its children the measuring context.
class ContextNode : public TKFNodePart {
public:
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override { out = context.Get(); }
    TKRCountedPtr<MeasuringContext> context;
};

// The first responder: enables what it shows.
class Recorder : public TKFActionResponder {
public:
    // A command is enabled here when it is in shown, so a test fills shown before it opens the
    // menu or sends the key that should choose the item.
    void DoUpdateCommands() override
    {
        for (int32_t command : shown)
            KREnableCommand(command, true);
        TKFActionResponder::DoUpdateCommands();
    }
    std::set<int32_t> shown;
};

TKRRect ScreenRectOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

// A point 3 pixels in from the part's top left corner, in screen coordinates, as ChooseAt and the
// tracking action are given them.
TKRPoint Inside(TKFLeafPart* part)
{
    const TKRRect r = ScreenRectOf(part);
    return TKRPoint(r.left + 3, r.top + 3);
}

// Lets a test pass a key code where an event pointer is expected. The pointer leads into the Key
// itself, so a temporary works in a call, living until the full expression ends, but the pointer
// must not be kept.
struct Key {
    explicit Key(int16_t character) { event.character = character; }
    operator TKRPlatformEvent*() { return &event; }
    TKRPlatformEvent event;
};

TKRCountedPtr<TKFMenu> Child(TKFMenu* menu, int16_t position)
{
    TKRCountedPtr<TKFMenu> item;
    menu->GetItem(position, item);
    return item;
}

// Gives null when the menu has no part yet. The pointer is not counted, so it is good only while
// something else, such as the menu, holds the part.
TKFMenuPart* PartOf(TKFMenu* menu)
{
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    return part.Get();
}

class MenuItems : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // Made after the application, whose actions its parts post.
        desktopHolder.reset(new KFStandInDesktop(TKRRect(0, 0, 800, 600)));
        TKRCountedPtrOut<Recorder>(&recorder).AdoptNew(new Recorder);
        recorder->SetNextResponder(app.Get());
        KFSetFirstResponder(recorder);
        app->fActive = 1;
        TKRCountedPtrOut<ContextNode>(&node).AdoptNew(new ContextNode);
        TKRCountedPtrOut<MeasuringContext>(&node->context).AdoptNew(new MeasuringContext);
        node->SetBounds(TKRRect(0, 0, 400, 400), false, false);
    }
    void TearDown() override
    {
        // The order matters: menus close while the desktop still exists, the two measuring parts
        // are disconnected, and the queued actions are dropped before the responder and the
        // desktop go. The desktop is destroyed ahead of the application, as it was made after it.
        for (TKFMenu* menu : opened)
            menu->CloseMenuPart(true);
        opened.clear();
        KRSetMainMenuBar(nullptr);
        if (pullDown)
            pullDown->Disconnect();
        if (barPart)
            barPart->Disconnect();
        pullDown = barPart = nullptr;
        app->DropQueued();
        KFSetFirstResponder(nullptr);
        recorder->SetNextResponder(static_cast<TKFResponder*>(nullptr));
        recorder = nullptr;
        desktopHolder.reset();
        ApplicationTest::TearDown();
    }
    // An item part of the record in the measuring node, belonging to a pull-down or a bar.
    TKRCountedPtr<TKFMenuItemPart> Measured(TKFMenu* record, bool bar = false)
    {
        // Items share one pull-down part and one bar part per test. The reference picks the slot
        // and the first call fills it, with that call's record; later calls reuse the part, and
        // each item gets its own record through SetMenu.
        TKRCountedPtr<TKFMenuPart>& part = bar ? barPart : pullDown;
        if (!part)
            TKFMenuPart::Create(bar, record, nullptr, 0, 0, part);
        TKRCountedPtr<TKFMenuItemPart> item;
        TKFMenuItemPart::Create(item);
        item->SetMenu(record);
        item->SetMenuPart(part);
        // As a child of node the item is handed the MeasuringContext when it asks for a drawing
        // context, which is how the width table reaches GetPreferredSize.
        node->AddChild(item);
        return item;
    }
    static TKRPoint SizeOf(TKFMenuItemPart* item)
    {
        TKRPoint size(-1, -1);
        item->GetPreferredSize(size);
        return size;
    }
    TKFMenuPart* PopUp(TKFMenu* menu, const TKRPoint& at)
    {
        // The fourth argument is the mouse event; with none given, opening the menu queues no
        // tracking action. The menu is kept in opened, where TearDown closes it, and a menu opened
        // twice in a test is listed twice.
        menu->PopUp(nullptr, at, nullptr, nullptr, 0, false, true);
        opened.push_back(TKRCountedPtr<TKFMenu>(menu));
        return PartOf(menu);
    }
    std::vector<int32_t> Queued()
    {
        std::vector<int32_t> commands;
        for (uint32_t i = 0; i < app->CountDeferredActions(); ++i)
            if (auto* action = dynamic_cast<TKFMenuAction*>(app->GetDeferredAction(i)))
                commands.push_back(int32_t(action->kind));
        return commands;
    }

    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    std::unique_ptr<KFStandInDesktop> desktopHolder;
    TKRCountedPtr<Recorder> recorder;
    TKRCountedPtr<ContextNode> node;
    TKRCountedPtr<TKFMenuPart> pullDown, barPart;
    std::vector<TKRCountedPtr<TKFMenu>> opened;
};

TEST_F(MenuItems, TitlesShortcutsAndBarTitlesMeasureThemselves)
{
    node->context->widths = {{"Open", 50}};
    TKRCountedPtr<TKFMenu> open = KFTestMenuItem("Open", 1020);
    EXPECT_EQ(SizeOf(Measured(open)), TKRPoint(75, 16)) << "10 + 50 + 5 + 7 + 3, 9 + 3 + 4";
    open->SetKeyEquivalent('O', 0, 0, 1);
    ASSERT_FALSE(open->GetShortcutText().IsEmpty());
    // The shortcut's text is known after SetKeyEquivalent, so its width is entered then. The total
    // is 75 + 5 + 20 = 100.
    node->context->widths[Str(open->GetShortcutText())] = 20;
    EXPECT_EQ(SizeOf(Measured(open)).x, 100) << "with 5 + a 20-pixel shortcut";
    EXPECT_EQ(SizeOf(Measured(KFTestMenuItem("Open", 1020), true)), TKRPoint(60, 20))
        << "a bar title: 7 + 50 + 3, 20 high without the highlight image";
    EXPECT_EQ(SizeOf(Measured(KFTestMenuItem("", 1020))), TKRPoint(0, 0)) << "no title, no icon";
}

TEST_F(MenuItems, SeparatorsMeasureAndDrawTheirTitleLessOneDashAndKeepTheirRecord)
{
    // "-word" is measured as "word", 30 + 3 = 33 wide, and "--x" as "-x", 12 + 3 = 15. The entry
    // for "x" is there for the wrong answer: losing both dashes would give 5 + 3 = 8.
    node->context->widths = {{"word", 30}, {"-x", 12}, {"x", 5}};
    EXPECT_EQ(SizeOf(Measured(KFTestMenuItem("-"))), TKRPoint(8, 8));
    TKRCountedPtr<TKFMenu> word = KFTestMenuItem("-word");
    EXPECT_EQ(SizeOf(Measured(word)), TKRPoint(33, 16));
    EXPECT_EQ(Str(word->GetTitleString()), "-word") << "the record keeps its title";

    TKRCountedPtr<TKFMenu> twice = KFTestMenuItem("--x");
    TKRCountedPtr<TKFMenuItemPart> item = Measured(twice);
    item->SetBounds(TKRRect(0, 0, 80, 16), false, false);
    KRRecordingContext drawn;
    // Measuring and drawing run twice because taking the dash off the record itself could pass the
    // first round; the second would then find "-x" and measure "x".
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(SizeOf(item), TKRPoint(15, 16)) << round;
        item->DrawContent(&drawn, TKRRect(0, 0, 80, 16));
    }
    const std::vector<std::string> texts = drawn.CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"-x\""), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0], texts[1]) << "the same title every time";
    EXPECT_EQ(Str(twice->GetTitleString()), "--x");
}

TEST_F(MenuItems, ASubmenuOpensAtTheItemsTopRightAndClosesWithTheHighlight)
{
    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub");
    sub->AppendItem(KFTestMenuItem("Inner", 51).Get());
    menu->AppendItem(KFTestMenuItem("Plain", 50).Get());
    menu->AppendItem(sub.Get());
    opened.push_back(sub);
    TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100));
    part->SetHighlightedItem(part->GetItem(1), true);
    TKFMenuPart* subPart = PartOf(sub);
    ASSERT_NE(subPart, nullptr);
    EXPECT_TRUE(subPart->IsShown());
    TKRRect client;
    subPart->GetClientRect(client);
    const TKRRect item = ScreenRectOf(part->GetItem(1));
    EXPECT_EQ(client.left, item.right);
    EXPECT_EQ(client.top, item.top);
    // Highlighting item 0 hides the submenu, and subPart is still read after that, so the part has
    // to outlive its closing.
    part->SetHighlightedItem(part->GetItem(0), true);
    EXPECT_FALSE(subPart->IsShown()) << "another item closes it";
}

TEST_F(MenuItems, TheArrowsOpenAndCloseASubmenuAndEnterPostsAndClosesTheChain)
{
    recorder->shown = {50, 51};
    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    // Outside the pool's ids: an item without a command of its own answers -1.
    TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub", -1, 300);
    sub->AppendItem(KFTestMenuItem("Inner", 1031).Get());
    sub->AppendItem(KFTestMenuItem("Nothing", -1).Get());
    ASSERT_EQ(Child(sub, 1)->GetCommand(), -1);
    menu->AppendItem(sub.Get());
    opened.push_back(sub);
    TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100));
    part->HighlightItemAt(0, false);
    EXPECT_EQ(PartOf(sub), nullptr) << "a key's highlight opens nothing in a pull-down";

    // Characters 28 and 29 are the left and right arrows, 3 is Enter and 13 Return. The keys go to
    // the outer part each time, and an open submenu gets its chance at them first.
    EXPECT_TRUE(part->HandleCommandKey(Key(29)));
    TKFMenuPart* subPart = PartOf(sub);
    ASSERT_NE(subPart, nullptr);
    EXPECT_TRUE(subPart->IsShown());
    EXPECT_EQ(subPart->GetHighlightedItemPtr(), subPart->GetItem(0)) << "its first item";
    EXPECT_TRUE(part->HandleCommandKey(Key(28))) << "not taken in the submenu: closes it";
    EXPECT_FALSE(subPart->IsShown());
    EXPECT_TRUE(part->IsShown());
    EXPECT_TRUE(part->HandleCommandKey(Key(29)));
    EXPECT_TRUE(subPart->IsShown()) << "shown again";
    EXPECT_EQ(subPart->GetHighlightedItemPtr(), subPart->GetItem(0));

    recorder->shown = {1031};
    EXPECT_TRUE(part->HandleCommandKey(Key(3)));
    EXPECT_EQ(Queued(), std::vector<int32_t>{1031});
    EXPECT_FALSE(subPart->IsShown());
    EXPECT_FALSE(part->IsShown()) << "the chain is closed";
    app->DropQueued();

    // The menu is opened again and the submenu shows in the same part as before, so subPart can
    // still be used. Its second item has command -1: Return is handled and closes the chain, yet
    // the queue stays empty.
    PopUp(menu, TKRPoint(100, 100));
    part->HighlightItemAt(0, false);
    EXPECT_TRUE(part->HandleCommandKey(Key(29)));
    subPart->HighlightItemAt(1, false);
    EXPECT_TRUE(part->HandleCommandKey(Key(13)));
    EXPECT_TRUE(Queued().empty()) << "command -1 posts nothing";
    EXPECT_FALSE(part->IsShown()) << "but closes";
}

// In a menu of a core id an item without a command of its own has the made-up item
// command. A plain item posts it; a submenu's title has nothing to choose and posts
// nothing, on a release over it or on Enter, and still closes the chain.
TEST_F(MenuItems, ASubmenusTitlePostsNoMadeUpCommand)
{
    const struct {
        const char* name;
        bool byEnter;
    } ways[] = {{"release", false}, {"Enter", true}};
    for (const auto& way : ways) {
        TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu", -1, 5);
        TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub", -1, 300);
        sub->AppendItem(KFTestMenuItem("Inner", 1031).Get());
        menu->AppendItem(sub.Get());
        menu->AppendItem(KFTestMenuItem("Plain").Get());
        opened.push_back(sub);
        // Read after both items are appended, because the made-up command comes from the menu's id
        // and the item's position: (5 << 8) | 0 | 0x8000 = 0x8500 for the title and 0x8501 for
        // Plain. The 300 given to Sub plays no part in it.
        const int32_t subCommand = sub->GetCommand();
        const int32_t plainCommand = Child(menu, 1)->GetCommand();
        ASSERT_EQ(subCommand, (5 << 8) | 0 | 0x8000);
        ASSERT_EQ(plainCommand, (5 << 8) | 1 | 0x8000);
        // Both commands are enabled, so the title's silence comes from its being a submenu and not
        // from a disabled command.
        recorder->shown = {subCommand, plainCommand};
        for (int16_t position : {0, 1}) {
            TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100));
            TKFMenuItemPart* item = part->GetItem(position);
            bool handled = false;
            if (way.byEnter) {
                part->HighlightItemAt(position, false);
                handled = item->HandleCommandKey(Key(3));
            } else {
                handled = item->ChooseAt(Inside(item));
            }
            EXPECT_TRUE(handled) << way.name << " " << position;
            const std::vector<int32_t> expected =
                position == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{plainCommand};
            EXPECT_EQ(Queued(), expected) << way.name << " " << position;
            if (way.byEnter) {
                EXPECT_FALSE(part->IsShown()) << way.name << " " << position;
            }
            app->DropQueued();
            // Closes what this round may have left open, so the next one starts from a closed menu
            // and an empty queue.
            menu->CloseMenuPart(false);
        }
    }
}

TEST_F(MenuItems, AGuardedReleaseChoosesOnlyAfterTimeOrMovement)
{
    // Either condition is enough: at 1 pixel 30 ticks are too few and 60 suffice, and at 30 ticks
    // 1 pixel is too little and 3 suffice. The last row is a click released at once on the spot.
    struct Case {
        uint32_t ticks;
        int32_t dx;
        bool chosen;
    } cases[] = {{30, 1, false}, {60, 1, true}, {30, 3, true}, {0, 0, false}};
    KRScriptedInput input;
    recorder->shown = {50};
    for (const Case& c : cases) {
        TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
        menu->AppendItem(KFTestMenuItem("Plain", 50).Get());
        TKFMenuPart* part = PopUp(menu, TKRPoint(100, 100));
        const TKRPoint start = Inside(part->GetItem(0));
        input.now = 1000;
        TKFTrackMenuAction action(start, true);
        TKRPoint first = start, previous = start, current = start;
        action.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        input.now += c.ticks;
        current = TKRPoint(start.x + c.dx, start.y);
        // After this step the guard is lifted or not, and the kEnd feedback below acts on that
        // state: it finishes the action in both cases but chooses the item only when the guard is
        // gone.
        action.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        EXPECT_EQ(action.IsTrackingActive(), c.chosen) << c.ticks << " ticks, " << c.dx;
        action.TrackFeedback(TKFMouseAction::kEnd, first, previous, current, true, false);
        EXPECT_TRUE(action.IsFinished());
        EXPECT_EQ(Queued().size(), c.chosen ? 1u : 0u) << c.ticks << " ticks, " << c.dx;
        EXPECT_EQ(part->IsShown(), !c.chosen) << "a choice closes the menu";
        app->DropQueued();
        menu->CloseMenuPart(false);
    }
    TKFTrackMenuAction unguarded(TKRPoint(0, 0), false);
    EXPECT_TRUE(unguarded.IsTrackingActive()) << "a click on an item needs no guard";
    EXPECT_EQ(unguarded.GetCommand(), 1234);
}

TEST_F(MenuItems, APopUpOpenedByAPressTracksThatPressWithTheGuard)
{
    TKRCountedPtr<TKFMenu> menu = KFTestMenuItem("Menu");
    menu->AppendItem(KFTestMenuItem("Plain", 50).Get());
    menu->PopUp(nullptr, TKRPoint(100, 100), nullptr, nullptr, 0, false, true);
    opened.push_back(menu);
    EXPECT_EQ(app->CountDeferredActions(), 0u) << "no mouse event, no tracking";
    menu->HideMenuPart();

    TKRPlatformEvent press;
    // The press lies away from the pop-up point (100, 100), so the check on the initial point
    // shows that tracking starts from the event's position.
    press.globalWhere = TKRPoint(120, 90);
    menu->PopUp(nullptr, TKRPoint(100, 100), nullptr, &press, 0, false, true);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    auto* action = dynamic_cast<TKFTrackMenuAction*>(app->GetDeferredAction(0));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->HasClickGuard());
    EXPECT_EQ(action->GetInitialPoint(), TKRPoint(120, 90));
}

TEST_F(MenuItems, APressOnABarTitleOpensItsMenuAndASecondPressClosesIt)
{
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    TKRCountedPtr<TKFMenu> file = KFTestMenuItem("File");
    file->AppendItem(KFTestMenuItem("Quit", 1036).Get());
    bar->AppendItem(file.Get());
    KRSetMainMenuBar(bar);
    bar->BuildFromResource();
    opened.push_back(TKRCountedPtr<TKFMenu>(bar.Get()));
    TKFMenuPart* barMenu = PartOf(bar);
    ASSERT_NE(barMenu, nullptr);
    EXPECT_TRUE(barMenu->IsShown());
    // A counted reference, because the first press moves the title out of the bar's content into
    // the menu layer and the second moves it back; the reference keeps it alive in between.
    TKRCountedPtr<TKFMenuItemPart> title(barMenu->GetItem(0));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsInBar());
    // Taken in screen coordinates because the title's parent changes: local bounds could differ
    // between bar and layer even when the title stays in place.
    const TKRRect before = ScreenRectOf(title);

    TKFFlagPair result;
    title->HandleMouseDown(result, TKRPoint(2, 2), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(KFGetMenuItemClicked()) << "the layer keeps its menus open";
    // The flag is shared by the whole program, so it is cleared by hand here before the second
    // press, and again at the end so that it does not reach the next test.
    KFSetMenuItemClicked(false);
    ASSERT_NE(PartOf(file), nullptr);
    EXPECT_TRUE(PartOf(file)->IsShown());
    EXPECT_EQ(barMenu->GetHighlightedMenu(), file.Get());
    TKRCountedPtr<TKFLeafPart> parent;
    title->GetParentRef(parent);
    EXPECT_EQ(parent.Get(), desktopHolder->Get()->GetMenuLayerPtr()) << "drawn above the open menu";
    EXPECT_EQ(ScreenRectOf(title), before) << "at the same place on the screen";
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "the tracking action";

    title->HandleMouseDown(result, TKRPoint(2, 2), nullptr);
    EXPECT_FALSE(PartOf(file)->IsShown());
    EXPECT_EQ(barMenu->GetHighlightedItemPtr(), nullptr);
    title->GetParentRef(parent);
    EXPECT_EQ(parent.Get(), barMenu->GetContent()) << "back in the bar";
    EXPECT_EQ(ScreenRectOf(title), before);
    KFSetMenuItemClicked(false);
}

} // namespace kfmenuitemparttest
