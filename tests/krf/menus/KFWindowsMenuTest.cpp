// The windows menu on a bar kept in memory: the generated items of listed windows and
// documents with their separators and shortcuts, their states (also while memory is
// low), choosing an item, and the queue purge of a removed window.
#include <gtest/gtest.h>

#include "support/KFDocumentTestSupport.h"
#include "windows/KFWindoidPart.h"
#include "menus/KRWindowsMenuBehavior.h"
#include "support/KFFakePlatformWindow.h"
#include "support/KFFakeWindow.h"
#include "support/KFTestDesktop.h"

namespace {

// The bar is built with this menu number and KRGetItemCommand is given the same one, so the
// command made for a generated item leads back to this menu.
constexpr int16_t kWindowsMenu = 8;

// Counts its activations, so that a test can tell which of several windows a chosen item reached;
// the base class still does its own work.
class ActivatedWindow : public KFFakeWindow {
public:
    static void Create(TKRCountedPtr<ActivatedWindow>& out, const char* name, bool listed)
    {
        TKRCountedPtrOut<ActivatedWindow>(&out).AdoptNew(new ActivatedWindow);
        out->SetName(TKRDynamicString(name));
        out->SetWindowMenuFlag(listed);
    }
    void Activate() override
    {
        ++activated;
        KFFakeWindow::Activate();
    }
    int32_t activated = 0;
};

class WindowsMenu : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        behavior = new TKRWindowsMenuBehavior(app);
        app->fWindowsMenuBehavior = behavior;
        app->AddBehavior(behavior);
    }
    // The windows leave the application before the list lets go of them, and both happen before
    // the base fixture takes the application down. The list has to end up empty, because one test
    // calls TearDown and SetUp by hand between its cases.
    void TearDown() override
    {
        for (auto& window : windows)
            app->RemoveWindow(window);
        windows.clear();
        DocumentTest::TearDown();
    }
    // The bare pointer returned stays good because the list holds a reference; it must not be used
    // once the window has been taken out of the list.
    ActivatedWindow* AddWindow(const char* name, bool listed, uint16_t shortcut = 0)
    {
        TKRCountedPtr<ActivatedWindow> window;
        ActivatedWindow::Create(window, name, listed);
        window->SetWindowMenuShortcut(shortcut);
        app->AddWindow(window);
        windows.push_back(window);
        return window.Get();
    }
    TKFDocument* AddDocument(const char* name)
    {
        TKRCountedPtr<KFRecordingDocument> document;
        KFRecordingDocument::Create(document);
        document->SetName(TKRDynamicString(name));
        document->RegisterDocument();
        held.push_back(TKRCountedPtr<TKFDocument>(document.Get()));
        return document.Get();
    }
    // The pass a person would see: states reset, then the behaviour's pass.
    void Pass()
    {
        KRRefreshAllItemStates();
        behavior->UpdateCommands();
    }
    // Reads the first menu of the bar with fixed and generated items alike, so a position in the
    // result is the item's index in the menu.
    std::vector<std::string> Texts(const KFInstalledMemoryBar& menus) const
    {
        std::vector<std::string> out;
        for (const auto& item : menus.bar->menus[0].items)
            out.push_back(item.text);
        return out;
    }

    TKRWindowsMenuBehavior* behavior = nullptr; // the application's chain owns it
    std::vector<TKRCountedPtr<ActivatedWindow>> windows;
};

// Six items at indices 0 to 5, so whatever the behaviour generates starts at index 6. The last
// one, 1069, is the item whose check mark follows KFAreDocumentsMaximized.
KFMemoryMenuBar::Menu FixedItems()
{
    return KFInstalledMemoryBar::MenuOf(kWindowsMenu, {1061, 1062, 1065, 1066, 1067, 1069});
}

TEST_F(WindowsMenu, SeparatorsStandOnlyBeforeWhatIsListed)
{
    struct Case {
        const char* label;
        bool window;
        bool document;
        std::vector<std::string> generated;
    };
    const Case cases[] = {
        {"nothing", false, false, {}},
        {"a window", true, false, {"-", "Palette"}},
        {"a document", false, true, {"-", "Notes"}},
        {"both", true, true, {"-", "Palette", "-", "Notes"}},
    };
    for (const Case& c : cases) {
        KFInstalledMemoryBar menus({FixedItems()});
        // The bar of this round is new, so the behaviour is told that it has no generated items
        // yet and has to build them.
        behavior->firstItem = -1;
        behavior->upToDate = 0;
        if (c.window)
            AddWindow("Palette", true);
        // Added in every case, so that "nothing" also shows that an unlisted window brings neither
        // an item nor a separator.
        AddWindow("Unlisted", false);
        if (c.document)
            AddDocument("Notes");
        Pass();
        std::vector<std::string> expected = {"item 1061", "item 1062", "item 1065",
                                             "item 1066", "item 1067", "item 1069"};
        expected.insert(expected.end(), c.generated.begin(), c.generated.end());
        EXPECT_EQ(Texts(menus), expected) << c.label;
        EXPECT_EQ(behavior->firstItem, 6) << c.label;
        // lastItem is inclusive. With nothing generated it is 5, one below firstItem; with a
        // window and a document the four generated items occupy 6 to 9, so it is 9.
        EXPECT_EQ(behavior->lastItem, 5 + static_cast<int16_t>(c.generated.size())) << c.label;

        // A second pass out of date builds the same items in the same place.
        app->InvalidateWindowsMenu();
        Pass();
        EXPECT_EQ(Texts(menus), expected) << c.label;
        // Each case needs a fresh application without the windows and documents of the one before.
        // SetUp must follow after the last case too, since the test framework runs TearDown once
        // more when the test ends.
        TearDown();
        SetUp();
    }
}

TEST_F(WindowsMenu, AShortcutCharacterFollowsASlash)
{
    KFInstalledMemoryBar menus({FixedItems()});
    ActivatedWindow* keyed = AddWindow("Keys", true, 'K');
    ActivatedWindow* plain = AddWindow("Plain", true);
    Pass();
    const auto& items = menus.bar->menus[0].items;
    // Six fixed items, a separator at index 6 and the two windows at 7 and 8 make nine.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[7].text, "Keys/K");
    EXPECT_EQ(items[8].text, "Plain");
    EXPECT_EQ(keyed->GetWindowMenuIndex(), 7);
    EXPECT_EQ(plain->GetWindowMenuIndex(), 8);
}

TEST_F(WindowsMenu, StatesOfWindowsDocumentsAndCommandsAlsoWhileMemoryIsLow)
{
    KFInstalledMemoryBar menus({FixedItems()});
    ActivatedWindow* shown = AddWindow("Shown", true);
    ActivatedWindow* hidden = AddWindow("Hidden", true);
    shown->Show(true, false);
    AddDocument("Notes");
    const auto& items = menus.bar->menus[0].items;
    for (int low = 0; low < 2; ++low) {
        // An interval other than zero stands for low memory: the first round runs with 0, the
        // second with 600, on the same windows and items.
        app->fLowMemoryInterval = low ? 600 : 0;
        Pass();
        // Six fixed items, a separator at 6, the windows at 7 and 8, a second separator at 9 and
        // the document at 10.
        ASSERT_EQ(items.size(), 11u);
        const KFMemoryMenuBar::Item& shownItem = items[shown->GetWindowMenuIndex()];
        const KFMemoryMenuBar::Item& hiddenItem = items[hidden->GetWindowMenuIndex()];
        EXPECT_EQ(shownItem.enabled, !low);
        EXPECT_TRUE(shownItem.checked);
        EXPECT_EQ(hiddenItem.enabled, !low) << "a hidden window keeps its item";
        EXPECT_FALSE(hiddenItem.checked);
        EXPECT_TRUE(items[10].enabled) << "document items stay enabled";
        EXPECT_FALSE(items[10].checked) << "no front document window";
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(items[k].enabled, !low) << items[k].text;
        // The check mark is compared with the present state, not with a fixed value, and it must
        // hold whether or not memory is low.
        EXPECT_EQ(items[5].checked, KFAreDocumentsMaximized());
    }
    app->fLowMemoryInterval = 0;
}

TEST_F(WindowsMenu, ChoosingAGeneratedItemActivatesItsWindowAndGoesNoFurther)
{
    KFInstalledMemoryBar menus({FixedItems()});
    AddWindow("One", true);
    ActivatedWindow* two = AddWindow("Two", true);
    Pass();
    // The separator is item 6 and "One" is item 7, so the command is made for item 8. A result of
    // true means that the behaviour handled it and nobody further along is asked.
    EXPECT_TRUE(behavior->DoCommand(KRGetItemCommand(kWindowsMenu, two->GetWindowMenuIndex())));
    EXPECT_EQ(two->activated, 1);
    EXPECT_EQ(windows[0]->activated, 0);

    {
        // Maximizing looks for the front document in the desktop's document layer.
        KFStandInDesktop desktop;
        // The command toggles, so the two choices below prove something only if the state starts
        // out as not maximized; the second choice puts it back.
        ASSERT_FALSE(KFAreDocumentsMaximized());
        EXPECT_TRUE(behavior->DoCommand(KFDocumentLayerCommand));
        EXPECT_TRUE(KFAreDocumentsMaximized());
        EXPECT_TRUE(behavior->DoCommand(KFDocumentLayerCommand));
        EXPECT_FALSE(KFAreDocumentsMaximized());
        KFClearRoomTable();
    }

    // A fixed item goes on to the application, which does not know it.
    EXPECT_FALSE(behavior->DoCommand(1061));
}

TEST_F(WindowsMenu, RemovingAWindowPurgesItsQueuedEventsAndKeepsTheRestInOrder)
{
    ActivatedWindow* gone = AddWindow("Gone", true);
    ActivatedWindow* stays = AddWindow("Stays", true);
    KFFakePlatformWindow platformA, platformB;
    gone->platformWindow = &platformA;
    stays->platformWindow = &platformB;
    app->fFrontWindow = gone;
    std::vector<TKREvent*> posted;
    // The events carry A, B, A and no window, in this order. Removing the window of A must take
    // out positions 0 and 2 and leave 1 and 3; an event without a window belongs to none and
    // stays.
    for (void* window : {static_cast<void*>(&platformA), static_cast<void*>(&platformB),
                         static_cast<void*>(&platformA), static_cast<void*>(nullptr)}) {
        TKREvent* event = new TKREvent(4711);
        event->window = window;
        app->PostDeferredEvent(event);
        posted.push_back(event);
    }
    ASSERT_EQ(app->CountDeferredActions(), 4u);
    app->RemoveWindow(gone);
    // The window has already left the application, so it goes out of the list as well, or TearDown
    // would remove it a second time.
    windows.erase(windows.begin());
    EXPECT_EQ(app->fFrontWindow.Get(), nullptr);
    ASSERT_EQ(app->CountDeferredActions(), 2u);
    // Only the addresses of the surviving events are compared; the purged ones are not touched
    // again.
    EXPECT_EQ(app->GetDeferredAction(0), posted[1]);
    EXPECT_EQ(app->GetDeferredAction(1), posted[3]);
    EXPECT_FALSE(behavior->upToDate);
    (void)stays;
    // One of the two events left carries the address of platformB, a local of this test, so the
    // queue is emptied while that object still exists.
    app->DropQueued();
}

} // namespace
