// A resource-file document on the screen: its window from the program's 'Wind' 131 over
// a desktop made as a program makes it, its types listed with the first one chosen and
// that type's resources beside them. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRGlobals.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/QMDocument.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "lists/KFListPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"

namespace {

using namespace kfscreen;

const TKRRect kDesktopOnScreen(20, 20, 780, 700);

// Packs four letters with the first in the highest byte, so "TEXT" gives 0x54455854. The array of
// five takes exactly four letters and the terminator, and the casts through uint8_t keep a
// negative char from spreading into the higher bytes.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Keeps the high byte of each 16-bit channel, to compare with a screen pixel: 0xFFFF, 0x8000,
// 0x1234 becomes 0xFF8012.
uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class DocumentOnScreen : public ApplicationTest {};

TEST_F(DocumentOnScreen, ItsWindowListsTheTypesAndTheFirstTypesResources)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile* data = new TKRResourceFile(path, false, false);
    ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
    // The desktop's artwork is written to a file in the test's folder and given to the application
    // before the desktop window is made.
    ResourceFileBuilder art;
    KFAddDesktopArtwork(art);
    TKRResourceFile* artwork = KROpenResourceImage(tmp / "art.rsrc", art.Build());
    ASSERT_NE(artwork, nullptr);
    app->SetResourceFiles(artwork);
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};
    QMMakeEditorCreators();
    QMMakePreferences();
    QMResetDocumentWindowPlacement();

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    ResourceFileBuilder b;
    // A big-endian count of one, then a length byte of 5 and the five letters. The next resource
    // is a list with a count of zero and no name.
    b.AddNamed(Code("STR#"), 128, "Titles", {0, 1, 5, 'T', 'i', 't', 'l', 'e'},
               QMAttributePurgeable);
    b.Add(Code("STR#"), 129, {0, 0}, QMAttributeProtected | QMAttributeLocked);
    b.AddNamed(Code("STR#"), 12000, "Questions", std::vector<uint8_t>(12000, 0));
    b.Add(Code("Wind"), 131, {'x'});
    b.Add(Code("TEXT"), 1, {1, 2, 3});
    const std::string file = tmp / "screen.rsrc";
    const std::vector<uint8_t> image = b.Build();
    // The string is built from iterators, so the image's zero bytes are kept and do not end it
    // early.
    ASSERT_TRUE(KRWriteWholeFile(file, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> documentFile;
    KRNewFile(&documentFile);
    documentFile->SetFullPathName(file.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, documentFile, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    // Rows count from zero, so this picks the second resource. The type list is left alone: its
    // first row must be chosen by the window itself.
    window->GetResourceList()->SelectCell(1, true, false);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    // The timer sends a message every 100 ms, so the loop keeps waking without any input until the
    // pump is done.
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\document-window.bmp", screen));

    // The first type's row is chosen: the list's selection colour at its left edge, and
    // the second resource's row likewise.
    const TKRColorRGB16& selection = KFSchemeRoleColor(17);
    for (TKFListPart* list : {window->GetTypeList(), window->GetResourceList()}) {
        // The rows checked are the ones expected to be selected: the first type, and the resource
        // picked above.
        const int32_t row = list == window->GetTypeList() ? 0 : 1;
        TKRRect cell;
        list->GetCellRect(row, cell);
        list->LocalToScreenRect(cell);
        // Samples three pixels inside the left edge at half height: a cell at left 40, from 100 to
        // 118, is read at (43, 109).
        const uint32_t pixel = KRScreenPixel(cell.left + 3, (cell.top + cell.bottom) / 2);
        EXPECT_TRUE(NearScaled(pixel, Pixel(selection), 1.0)) << std::hex << pixel;
    }

    // The document closes while the desktop and the editor creators still exist; the test's own
    // reference to the desktop goes before the desktop window is closed.
    document->CloseNow();
    document = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    QMDeleteEditorCreators();
    MSG m;
    // Messages still queued on this thread are removed without being dispatched, so a later test
    // in the same process does not receive them.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
