// Keys while a menu shows: a pop-up or an open pull-down of the main bar hears the keys
// before the first responder, and Escape closes the menus and nothing else; with no
// menu showing the first responder hears them as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMenuBar.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTestMenuItems.h"

namespace {

// The first responder stands for a dialog, whose Escape presses its Cancel button, or
// for an editor whose keys change the document: it logs every key it hears.
class KeyLog : public TKFActionResponder {
public:
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : 0);
        return false;
    }
    std::vector<int16_t> keys;
};

class ShowingMenuKeys : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        app->fActive = 1;
        TKRCountedPtrOut<KeyLog>(&first).AdoptNew(new KeyLog);
        first->SetNextResponder(app.Get());
        KFSetFirstResponder(first);
        popUp = KFTestMenuItem("Pop-up");
        popUp->AppendItem(KFTestMenuItem("One", 41).Get());
        popUp->AppendItem(KFTestMenuItem("Two", 42).Get());
    }
    void TearDown() override
    {
        popUp->CloseMenuPart(true);
        if (bar)
            bar->CloseMenuPart(true);
        KRShutDownMenuBars();
        KFSetFirstResponder(nullptr);
        first->SetNextResponder(static_cast<TKFResponder*>(nullptr));
        first = nullptr;
        popUp = bar = file = nullptr;
        ApplicationTest::TearDown();
    }
    void Press(int16_t character)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = character;
        app->HandleKeyEvent(&event);
    }
    TKFMenuPart* PartOf(TKFMenu* menu)
    {
        TKRCountedPtr<TKFMenuPart> part;
        menu->GetMenuPart(part);
        return part.Get();
    }
    bool Shown(TKFMenu* menu)
    {
        TKFMenuPart* part = PartOf(menu);
        return part && part->IsShown();
    }
    // The main bar, with File holding one item, its pull-down open.
    void OpenFileMenu()
    {
        TKRCountedPtrOut<TKFMenu>(&bar).AdoptNew(new TKFMenuBar(true));
        file = KFTestMenuItem("&File", -1, 1);
        file->AppendItem(KFTestMenuItem("Quit", 1036).Get());
        bar->AppendItem(file);
        KRSetMainMenuBar(static_cast<TKRMenuBar*>(static_cast<TKFMenuBar*>(bar.Get())));
        static_cast<TKFMenuBar*>(bar.Get())->BuildFromResource();
        file->SetEnabled(true);
        bar->HighlightItem(file);
    }

    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop{TKRRect(0, 0, 800, 600)};
    TKRCountedPtr<KeyLog> first;
    TKRCountedPtr<TKFMenu> popUp;
    TKRCountedPtr<TKFMenu> bar;
    TKRCountedPtr<TKFMenu> file;
};

TEST_F(ShowingMenuKeys, EscapeClosesAnOpenPopUpAndReachesNothingElse)
{
    // Nothing highlighted, then an item highlighted: both close the pop-up alone.
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted ? "an item highlighted" : "nothing highlighted");
        popUp->PopUp(nullptr, TKRPoint(100, 100), nullptr, nullptr, 0, false, false);
        ASSERT_TRUE(desktop->IsPopUpMenuShowing());
        if (highlighted)
            PartOf(popUp)->HighlightItemAt(1, false);
        Press(27);
        EXPECT_FALSE(Shown(popUp));
        EXPECT_FALSE(desktop->IsPopUpMenuShowing());
        EXPECT_TRUE(first->keys.empty()) << "the dialog's Cancel is not pressed";
    }
    // No menu shows: Escape is the first responder's again.
    Press(27);
    EXPECT_EQ(first->keys, std::vector<int16_t>({27}));
}

TEST_F(ShowingMenuKeys, ThePopUpTakesItsArrowsAndLeavesOtherKeysToTheFirstResponder)
{
    popUp->PopUp(nullptr, TKRPoint(100, 100), nullptr, nullptr, 0, false, false);
    Press(31);
    EXPECT_EQ(PartOf(popUp)->GetHighlightedItemPtr(), PartOf(popUp)->GetItem(0));
    Press(31);
    EXPECT_EQ(PartOf(popUp)->GetHighlightedItemPtr(), PartOf(popUp)->GetItem(1));
    EXPECT_TRUE(first->keys.empty());
    Press('x');
    EXPECT_EQ(first->keys, std::vector<int16_t>({'x'}));
    EXPECT_TRUE(Shown(popUp));
}

TEST_F(ShowingMenuKeys, EscapeClosesTheMainBarsOpenMenuBeforeTheFirstResponderHearsIt)
{
    OpenFileMenu();
    ASSERT_TRUE(Shown(file)) << "highlighting File opened its menu";
    Press(27);
    EXPECT_FALSE(Shown(file));
    EXPECT_FALSE(bar->HasHighlightedItem());
    EXPECT_TRUE(first->keys.empty());
}

} // namespace
