// The application's main bar when the framework draws it: built and shown in its
// palette with the utility menu's icon, rebuilt with the accessory part moved to the
// new palette, parts placed beside the menu titles, and every menu closed at shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parts/KFLayerPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuBarFactory.h"
#include "support/KFTestApplication.h"
#include "core/KFCode.h"
#include "kflayout/KFLayoutElement.h"
#include "support/KFRecordingMenuPart.h"
#include "support/KRMenuRecordBytes.h"
#include "support/RecordTestSupport.h"

namespace kfframeworkmainbartest {

using records::BE16;
using records::Bytes;
using Log = std::vector<std::string>;

// The Utilities record is stored under resource id 201 but carries this menu id, so FindSubMenu
// has to be given 10000. The File record uses 200 for both.
constexpr int16_t kUtilityMenu = 10000;

// Lays out a bar record as a 16-bit count followed by that many 16-bit resource ids: Mbar({200,
// 201}) holds the values 2, 200, 201. An empty list gives the count 0 alone.
Bytes Mbar(std::vector<uint16_t> ids)
{
    Bytes b = BE16(uint16_t(ids.size()));
    for (uint16_t id : ids) {
        const Bytes two = BE16(id);
        b.insert(b.end(), two.begin(), two.end());
    }
    return b;
}

// Every bar the factory makes records into one log; the main one is shown as a bar.
Log* gLog = nullptr;
std::vector<KFRecordingMenu*> gMade;

// A plain function without access to the fixture, so it logs through gLog, which is dereferenced
// here and must be set before a bar is made.
void MakeBar(int32_t kind, TKRCountedPtr<TKRMenuBar>& out)
{
    TKRCountedPtr<KFRecordingMenu> bar;
    KFRecordingMenu::Create(*gLog, kind == KFMainMenuBarKind, bar);
    gMade.push_back(bar.Get());
    out = bar.Get();
}

class FrameworkMainBar : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        gLog = &log;
        gMade.clear();
        // The factory in force before is kept so that TearDown can put it back for other tests.
        fBefore = KFSetMenuBarFactory(MakeBar);
        ResourceFileBuilder b;
        b.Add(records::Code("CMNU"), 200,
              records::MenuRecord(200, "&File", {{"Quit", 0, 0, 1036}}, 0));
        b.Add(records::Code("CMNU"), 201,
              records::MenuRecord(kUtilityMenu, "Utilities", {{"Tool", 0, 0, 4100}}, 0));
        b.Add(records::Code("CMNU"), 202, records::MenuRecord(202, "Aux", {{"A", 0, 0, 4000}}, 0));
        // The ids are those of the CMNU resources, not of the menus: 201 brings in the menu whose
        // own id is 10000.
        b.Add(records::Code("MBAR"), 128, Mbar({200, 201}));
        b.Add(records::Code("MBAR"), 256, Mbar({202}));
        OpenResources(b);
    }
    void TearDown() override
    {
        // The menus are shut down while the log and the factory are still in place, since a
        // closing palette writes "close" to the log. Two tests have already shut them down
        // themselves, so the call must also work a second time.
        app->ShutDownMenus();
        KFSetMenuBarFactory(fBefore);
        gMade.clear();
        gLog = nullptr;
        ApplicationTest::TearDown();
    }
    // Returns a borrowed pointer: the local reference ends with the call, and a test that needs
    // the bar after a rebuild or shutdown must hold its own. The downcast relies on MakeBar being
    // the installed factory, as it makes nothing but KFRecordingMenu.
    KFRecordingMenu* Main()
    {
        TKRCountedPtr<TKRMenuBar> bar;
        KRGetMainMenuBar(&bar);
        return static_cast<KFRecordingMenu*>(TKFMenu::FromMenuBar(bar.Get()));
    }
    static TKRCountedPtr<TKFLeafPart> PartOfWidth(int32_t width)
    {
        TKRCountedPtr<TKFLeafPart> part;
        TKRCountedPtrOut<TKFLeafPart>(&part).AdoptNew(new TKFLeafPart);
        part->SetBounds(TKRRect(0, 0, width, 16), false, false);
        return part;
    }
    static TKRRect BoundsOf(TKFLeafPart* part)
    {
        TKRRect r;
        part->GetBoundsInParent(r);
        return r;
    }

    Log log;
    KFMenuBarFactory fBefore = nullptr;
};

// The file menu is the counterpart to the utility menu: its icon id stays -1, and its mnemonic F
// comes from the ampersand in "&File".
TEST_F(FrameworkMainBar, TheMainBarShowsItsPaletteAndTheUtilityIcon)
{
    app->InstallMainMenuBar();
    KFRecordingMenu* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsShownAsBar());
    ASSERT_NE(main->lastPart, nullptr) << "BuildFromResource opened the palette";
    EXPECT_NE(std::find(log.begin(), log.end(), "create notify 8 post 1"), log.end());
    TKRCountedPtr<TKFMenu> utility;
    main->FindSubMenu(kUtilityMenu, utility);
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(utility->GetIconID(), 10041);
    TKRCountedPtr<TKFMenu> fileMenu;
    main->FindSubMenu(200, fileMenu);
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->GetMnemonicCharacter(), 'F');
    EXPECT_EQ(fileMenu->GetIconID(), -1) << "only the utility menu takes the icon";
}

TEST_F(FrameworkMainBar, TheDesktopsScreenBoundsStartBelowTheBar)
{
    KFStandInDesktop desktop(TKRRect(100, 0, 900, 600));
    app->InstallMainMenuBar();
    KFRecordingMenuPart* palette = Main()->lastPart;
    ASSERT_NE(palette, nullptr);
    desktop->GetLayer(6)->AddWindow(palette, false);
    palette->SetPlatformBounds(TKRRect(100, 0, 900, 22), false, false);
    TKRRect bounds;
    desktop->GetScreenBounds(bounds, true);
    EXPECT_EQ(bounds, TKRRect(100, 22, 900, 600));
    desktop->GetScreenBounds(bounds, false);
    EXPECT_EQ(bounds, TKRRect(100, 0, 900, 600));
    // The desktop is a local and goes before TearDown closes the palette, so the palette has to
    // leave the layer first.
    desktop->GetLayer(6)->RemoveWindow(palette);
}

TEST_F(FrameworkMainBar, TheBarsPartTakesTheDesktopLayoutsMenuBarLeaf)
{
    app->InstallMainMenuBar();
    EXPECT_EQ(Main()->lastPart->GetLayoutLeaf(), nullptr) << "no layout, no leaf";

    TKRCountedPtr<TKFLayoutElement> layout;
    app->BuildDesktopLayout(layout);
    ASSERT_NE(app->GetMenuBarLayout(), nullptr);
    // The palette opened before the layout existed has no leaf; the rebuild opens a new one, which
    // finds the layout and takes its place there.
    app->RebuildMainMenuBar();
    KFRecordingMenuPart* palette = Main()->lastPart;
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetLayoutBinID(), KFCode("MBar"));
    EXPECT_EQ(app->GetMenuBarLayout()->GetWindow(), palette);

    app->ShutDownMenus();
    EXPECT_EQ(app->GetMenuBarLayout()->GetWindow(), nullptr) << "the closed part left its leaf";
}

TEST_F(FrameworkMainBar, PartsStandBesideTheTitlesInThePalette)
{
    app->InstallMainMenuBar();
    KFRecordingMenuPart* palette = Main()->lastPart;
    ASSERT_NE(palette, nullptr);
    palette->SetPlatformBounds(TKRRect(0, 0, 800, 20), false, false);

    // Starts as a non-empty rectangle so that the zeros below show that the call wrote its result.
    TKRRect extra(1, 1, 1, 1);
    KFGetMainMenuBarExtraBounds(extra);
    EXPECT_EQ(extra, TKRRect(0, 0, 0, 0)) << "no extra part yet";
    TKRCountedPtr<TKFLeafPart> clock = PartOfWidth(40);
    KFAddPartToMainMenuBar(clock, false);
    EXPECT_EQ(BoundsOf(clock), TKRRect(750, 0, 790, 16)) << "width + 10 left of the right edge";
    // Adding 20 pixels at the right moves the clock by 20 + 10, from 750 to 720; the new part then
    // starts at the clock's new right edge, 760.
    TKRCountedPtr<TKFLeafPart> second = PartOfWidth(20);
    KFAddPartToMainMenuBar(second, false);
    EXPECT_EQ(BoundsOf(clock), TKRRect(720, 0, 760, 16)) << "the others move left by 30";
    EXPECT_EQ(BoundsOf(second), TKRRect(760, 0, 780, 16)) << "after them";
    // On the left nothing moves: the part starts its width + 10 before the leftmost one, 720 - 20
    // = 700.
    TKRCountedPtr<TKFLeafPart> left = PartOfWidth(10);
    KFAddPartToMainMenuBar(left, true);
    EXPECT_EQ(BoundsOf(left), TKRRect(700, 0, 710, 16)) << "flag 1: before the others";
    EXPECT_EQ(BoundsOf(clock), TKRRect(720, 0, 760, 16));
    KFAddPartToMainMenuBar(left, true);
    EXPECT_EQ(palette->GetChildren().GetCount(), 3u) << "a part already there is not added";
    // The result spans the parts from the leftmost edge, 700, to the rightmost, 780, gaps
    // included.
    KFGetMainMenuBarExtraBounds(extra);
    EXPECT_EQ(extra, TKRRect(700, 0, 780, 16));

    KFRemovePartFromMainMenuBar(second);
    EXPECT_EQ(palette->GetChildren().GetCount(), 2u);
}

TEST_F(FrameworkMainBar, ARebuildMovesTheAccessoryPartAndClosesTheOldBarsMenu)
{
    app->InstallMainMenuBar();
    KFRecordingMenu* first = Main();
    ASSERT_NE(first->lastPart, nullptr);
    // Holds the old bar past the rebuild, so that it can still be asked for its menu part. While
    // it lives, its address cannot be reused, which keeps the comparison with the second bar
    // meaningful.
    TKRCountedPtr<KFRecordingMenu> keepFirst(first);
    TKRCountedPtr<TKFLeafPart> accessory = PartOfWidth(30);
    // Registers the part with the application, which is what the rebuild moves;
    // KFAddPartToMainMenuBar then puts it into the current palette.
    app->SetMenuBarPart(accessory.Get());
    KFAddPartToMainMenuBar(accessory, false);
    ASSERT_EQ(first->lastPart->GetChildren().GetCount(), 1u);
    TKRCountedPtr<KFRecordingMenuPart> oldPalette(first->lastPart);

    // Emptied so that the count of "close" below covers the rebuild alone.
    log.clear();
    app->RebuildMainMenuBar();
    TKRCountedPtr<KFRecordingMenu> second(Main());
    ASSERT_NE(second.Get(), first);
    ASSERT_NE(second->lastPart, nullptr);
    EXPECT_EQ(oldPalette->GetChildren().GetCount(), 0u) << "taken off the old bar";
    EXPECT_EQ(second->lastPart->GetChildren().GetCount(), 1u) << "and put on the new one";
    TKRCountedPtr<TKFMenuPart> part;
    first->GetMenuPart(part);
    EXPECT_EQ(part, nullptr) << "the old bar's open menu was closed";
    EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 1) << "only the old palette";

    // Shutdown closes every menu and lets the accessory part go.
    app->ShutDownMenus();
    second->GetMenuPart(part);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(app->GetMenuBarPart(), nullptr);
    // Main() passes on whatever bar it is given, so with no bar installed it relies on this null
    // result.
    EXPECT_EQ(TKFMenu::FromMenuBar(nullptr), nullptr);
    TKRCountedPtr<TKRMenuBar> core;
    KRGetMainMenuBar(&core);
    EXPECT_EQ(core, nullptr);
}

} // namespace kfframeworkmainbartest
