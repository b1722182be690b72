// The menu editor and the menubar editor on the screen, in a desktop made the way the
// program makes it, with the program's own resource data: a menu with a selected item, a
// divider, a submenu and a checked item, and a menu bar of three rows. A picture of the
// screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFEditTextPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "editors/menus/QMMenuEditor.h"
#include "editors/menus/QMMenubarEditor.h"
#include "lists/KFListPart.h"
#include "support/KFTestApplication.h"
#include "support/KRScreenshot.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

using namespace qmscreen;

namespace {

// The File menu of the picture: New (Ctrl+N, selected), Open (Ctrl+O), a divider, Recent
// (a submenu) and a checked Wrap, all enabled.
std::vector<uint8_t> FileMenuBytes()
{
    std::vector<uint8_t> b = {0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 4, 'F', 'i', 'l', 'e'};
    struct Item {
        std::string text;
        uint8_t key, mark;
        int32_t command;
    };
    const Item items[] = {{"New", 'N', 0, 1010},
                          {"Open", 'O', 0, 1011},
                          {"-", 0, 0, 0},
                          {"Recent", 27, 200, 0},
                          {"Wrap", 0, 18, 0}};
    for (const Item& item : items) {
        b.push_back(uint8_t(item.text.size()));
        b.insert(b.end(), item.text.begin(), item.text.end());
        b.insert(b.end(), {0, item.key, item.mark, 0});
        if (b.size() % 2)
            b.push_back(0);
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(uint8_t(uint32_t(item.command) >> shift));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

} // namespace

TEST(MenuEditorsOnScreen, AMenuWithASelectedItemAndAMenuBarOfThreeRows)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(Code("CMNU"), 128, FileMenuBytes());
    b.Add(Code("MBAR"), 128, {0, 3, 0, 128, 0, 129, 0, 130});
    const std::vector<uint8_t> image = b.Build();
    const std::string path = tmp / "menus.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, file, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();

    QMResourceDatabase* menu = Find(window, Code("CMNU"), 128);
    QMResourceDatabase* bar = Find(window, Code("MBAR"), 128);
    ASSERT_TRUE(menu && bar);
    ASSERT_EQ(window->OpenResource(bar, QMOpenWithOwnEditor), KRNoErr);
    ASSERT_EQ(window->OpenResource(menu, QMOpenWithOwnEditor), KRNoErr);
    auto* menuWindow = dynamic_cast<TQMMenuWindow*>(menu->GetEditor()->GetEditorWindow());
    auto* barWindow = dynamic_cast<TQMMenubarWindow*>(bar->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(menuWindow && barWindow);
    EXPECT_EQ(barWindow->CountMenus(), 3u);
    EXPECT_EQ(menuWindow->CountItems(), 5u);
    // Side by side, beside the document's window.
    menuWindow->MovePlatformTo(TKRPoint(420, 40));
    barWindow->MovePlatformTo(TKRPoint(420, 420));
    menuWindow->GetList()->SelectCell(0, true, true);
    EXPECT_EQ(menuWindow->GetCurrentPosition(), 0);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\menu-editors.bmp", screen));

    // The selected row's fill, at its right end where no text stands.
    TKFListPart* list = menuWindow->GetList();
    TKRRect row;
    list->GetCellRect(0, row);
    TKRPoint inside(row.right - 30, (row.top + row.bottom) / 2);
    list->LocalToScreenPoint(inside);
    const uint32_t pixel = KRScreenPixel(inside.x, inside.y);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x35359Bu) << std::hex << pixel;
    // A row below it is not.
    TKRPoint below(row.right - 30, (row.top + row.bottom) / 2 + (row.bottom - row.top));
    list->LocalToScreenPoint(below);
    EXPECT_NE(KRScreenPixel(below.x, below.y) & 0xFFFFFF, 0x35359Bu);

    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
