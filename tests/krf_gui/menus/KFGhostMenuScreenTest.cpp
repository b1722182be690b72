// Framework menus on the screen: the main bar over a desktop with its File menu open,
// the Recent submenu open beside it and a ghost grid popped up further right. A
// picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "menus/KFGhostMenu.h"
#include "menus/KFGhostMenuPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "support/KFDesktopScreen.h"
#include "support/KFMenuArtwork.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

namespace kfghostmenuscreentest {

using namespace kfscreen;

const TKRRect kDesktopOnScreen(40, 40, 720, 520);
// Each level is compared as a grey 0xRRGGBB value by multiplying it by 0x010101: 225 is 0xE1 and
// gives 0xE1E1E1. The three differ, so a pixel tells which surface was drawn there.
constexpr uint8_t kMenuGrey = 225;
constexpr uint8_t kPlateGrey = 235;
constexpr uint8_t kShadowGrey = 70;

// A name that starts with '-' makes a separator. The item is enabled by hand, so its look does not
// depend on a refresh of the menus.
TKRCountedPtr<TKFMenu> Item(const char* name, int32_t command = -1)
{
    TKRMenuItemInfo description;
    description.name.SetCString(name);
    description.command = command;
    description.isSeparator = name[0] == '-';
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    item->SetEnabled(true);
    return item;
}

std::vector<uint8_t> Entry(uint32_t row, uint32_t column, int32_t icon, const std::string& caption,
                           int32_t command)
{
    using namespace records;
    // The field order is the record's layout: row, column, icon, a field left at all ones, the
    // counted caption and the command, numbers big-endian. An icon of -1 becomes 0xFFFFFFFF
    // through the cast.
    return Cat({BE32(row), BE32(column), BE32(uint32_t(icon)), BE32(0xFFFFFFFF), Counted(caption),
                BE32(uint32_t(command))});
}

void AddArtwork(ResourceFileBuilder& b)
{
    using kruimage::FlatImage;
    using kruimage::GreyImage;
    KFMenuArtwork menus;
    for (uint8_t& level : menus.background)
        level = kMenuGrey;
    KFAddMenuArtwork(b, menus);
    b.Add(KFCode("UImg"), 3102, GreyImage(40, 40, kPlateGrey));
    b.Add(KFCode("UImg"), 3103, FlatImage(40, 40, 250, 190, 60));
    b.Add(KFCode("UImg"), 3104, GreyImage(40, 40, kShadowGrey));
    b.Add(KFCode("Body"), 2010,
          KFResourceText("Body {\r\nBImg {\r\nImag 3102\r\n}\r\nAImg {\r\nImag 3103\r\n}\r\n" +
                         KFBodySlice("0,0,40,40", "1111", 1) + "}\r\n"));
    b.Add(KFCode("Body"), 2011,
          KFResourceText(KFBodyText(3104, KFBodySlice("0,0,40,40", "1111", 1))));
    // The ghost entries' icons.
    b.Add(KFCode("UImg"), 3201, FlatImage(20, 20, 200, 40, 40));
    b.Add(KFCode("UImg"), 3202, FlatImage(20, 20, 40, 160, 40));
    b.Add(KFCode("UImg"), 3203, FlatImage(20, 20, 40, 80, 200));
    using namespace records;
    // The count 4 comes first and must match the entries after it. They run row by row, so "Fill"
    // at row 1, column 1 is item 3, the one probed for pixels.
    b.Add(KFCode("ghmn"), 900,
          Cat({BE32(4), Entry(0, 0, 3201, "Brush", 1501), Entry(0, 1, 3202, "Smudge", 1502),
               Entry(1, 0, 3203, "Eraser", 1503), Entry(1, 1, -1, "Fill", 1504)}));
}

TKRRect ScreenRect(TKFLeafPart* part)
{
    // LocalToScreenRect converts in place, so the part's own bounds have to be fetched first.
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

TEST(GhostGridOnScreen, TheBarWithAnOpenMenuASubmenuAndAGhostGrid)
{
    KRStartResourceFiles();
    // Menus are kept on the monitors' screen.
    KREnumerateMonitors();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    AddArtwork(b);
    TKRResourceFile* file = KROpenResourceImage(tmp / "menus.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
    desktop->Show(true, true);

    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    TKRCountedPtr<TKFMenu> fileMenu = Item("&File"), edit = Item("&Edit"), view = Item("&View");
    TKRCountedPtr<TKFMenu> recent = Item("Open &Recent");
    for (const char* name : {"Harbour.rsr", "Sample.rsr", "Strings.rsr"})
        recent->AppendItem(Item(name, 1200));
    fileMenu->AppendItem(Item("&New\tCtrl+N", 1001));
    fileMenu->AppendItem(Item("&Open...\tCtrl+O", 1002));
    // The submenu is the third item, index 2, which the highlight and the position check below
    // rely on.
    fileMenu->AppendItem(recent);
    fileMenu->AppendSeparator();
    fileMenu->AppendItem(Item("&Save\tCtrl+S", 1003));
    fileMenu->AppendItem(Item("&Quit", 1004));
    edit->AppendItem(Item("&Undo", 1101));
    view->AppendItem(Item("&Zoom", 1201));
    for (TKFMenu* menu : {fileMenu.Get(), edit.Get(), view.Get()})
        bar->AppendItem(menu);
    // The bar is made the main one before it is built, and it is unset at the end before the test
    // lets go of it.
    KRSetMainMenuBar(bar->AsMenuBar());
    bar->BuildFromResource();
    TKRCountedPtr<TKFMenuPart> barPart;
    bar->GetMenuPart(barPart);
    ASSERT_TRUE(barPart);

    // The File menu opens from its title, the Recent submenu from its item.
    barPart->HighlightItemAt(0, true);
    TKRCountedPtr<TKFMenuPart> filePart, recentPart;
    fileMenu->GetMenuPart(filePart);
    ASSERT_TRUE(filePart);
    // Highlighting the item is what opens the submenu, so recentPart can only be asked for after
    // this.
    filePart->HighlightItemAt(2, true);
    recent->GetMenuPart(recentPart);
    ASSERT_TRUE(recentPart);

    TKRCountedPtr<TKFMenu> ghost;
    KFCreateGhostMenu(900, ghost);
    ASSERT_TRUE(ghost);
    // The point is in screen coordinates and is where the grid's centre is expected later. The
    // call returns with the menu still open, so the test can go on to look at it.
    ghost->PopUp(nullptr, TKRPoint(560, 380), nullptr, nullptr, 0, false, true);
    TKRCountedPtr<TKFMenuPart> ghostPart;
    ghost->GetMenuPart(ghostPart);
    ASSERT_NE(dynamic_cast<TKFGhostMenuPart*>(ghostPart.Get()), nullptr);
    // Item 1 is "Smudge". Highlighting it leaves item 3 in its plain look for the pixel checks.
    ghostPart->HighlightItemAt(1, false);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    // The timer sends the desktop a message about every 100 ms, so the loop has something to
    // handle without user input until pump.done ends it.
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\menus.bmp", screen));

    // The submenu stands at the top-right corner of its item; the grid is centred.
    const TKRRect recentItem = ScreenRect(filePart->GetItem(2));
    TKRRect sub;
    recentPart->GetClientRect(sub);
    EXPECT_EQ(sub.left, recentItem.right);
    TKRRect grid;
    ghostPart->GetClientRect(grid);
    // Halving whole numbers drops a half when the sum is odd, so the centre may be one pixel off:
    // 500 and 621 give 560.
    EXPECT_LE(std::abs((grid.left + grid.right) / 2 - 560), 1);
    EXPECT_LE(std::abs((grid.top + grid.bottom) / 2 - 380), 1);

    // Pixels: the menu's background below its last item, a plate beside its icon and
    // a shadow along a plate's right edge.
    TKRRect menu;
    filePart->GetClientRect(menu);
    uint32_t pixel = KRScreenPixel(menu.left + 4, menu.bottom - 2);
    EXPECT_TRUE(NearScaled(pixel, kMenuGrey * 0x010101u, 1.0)) << "menu: " << std::hex << pixel;
    const TKRRect fill = ScreenRect(ghostPart->GetItem(3));
    pixel = KRScreenPixel(fill.left + 8, fill.bottom - 5);
    EXPECT_TRUE(NearScaled(pixel, kPlateGrey * 0x010101u, 1.0)) << "plate: " << std::hex << pixel;
    int dark = 0;
    // The margins keep the scan off the shadow, whose grey 70 (0x46) is also below 0x60 and would
    // be counted as caption. The plate's 235 is well above the limit.
    for (int32_t y = fill.top + 2 + 5; y < fill.bottom - 5; ++y)
        for (int32_t x = fill.left + 4 + 5; x < fill.right - 7; ++x)
            dark += (KRScreenPixel(x, y) & 0xFF) < 0x60;
    EXPECT_GT(dark, 5) << "the black caption on the plate";
    pixel = KRScreenPixel(fill.right - 2, (fill.top + fill.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kShadowGrey * 0x010101u, 1.0)) << "shadow: " << std::hex << pixel;

    // Menus close first, the main bar is cleared, and the references to parts go before the
    // desktop. The file is deleted last, when nothing here still draws from it.
    ghost->CloseMenuPart(true);
    bar->CloseMenuPart(true);
    KRSetMainMenuBar(nullptr);
    ghost = nullptr;
    barPart = filePart = recentPart = ghostPart = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    delete file;
    MSG m;
    // Messages still queued for this thread are removed without being dispatched, so a later test
    // in the process does not receive them.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfghostmenuscreentest
