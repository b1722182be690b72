// The visual editor's part hierarchy window on the screen beside its editor, with the
// program's own resource data: the rows of a label, a button and a container holding a
// label, the button selected. A picture of the screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include "QMEditorScreenSupport.h"
#include "QMVisualEditorScene.h"
#include "core/QMDocument.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "support/KRScreenshot.h"

using namespace qmscreen;

TEST(PartHierarchyOnScreen, TheTreesRowsWithTheButtonSelected)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    VisualEditorScene scene;
    ASSERT_NO_FATAL_FAILURE(OpenVisualEditorScene(app.Get(), "hierarchy.rsrc", scene));
    TKRCountedPtr<QMDocument>& document = scene.document;
    TQMWindowPartEditorInterface* editor = scene.editor;
    editor->DoCommand(QMOpenHierarchyCommand);
    auto* hierarchy = dynamic_cast<TQMPartHierarchyWindow*>(editor->FindHierarchyWindow());
    ASSERT_TRUE(hierarchy);
    TQMPartHierarchyPart* list = hierarchy->GetHierarchyPart();
    ASSERT_TRUE(list);
    TKFLeafPart* button = scene.button;
    editor->SelectPart(button, true);
    PutAwayVisualEditorPanels();
    ASSERT_TRUE(list->IsSelected(button));

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\part-hierarchy.bmp", screen));

    // The button's row (the third) shows its name on the selection's blue, and the root's
    // row its disclosure triangle left of the names.
    const int32_t row = list->GetRowOfPart(button);
    ASSERT_EQ(row, 2);
    TKRPoint name(QMHierarchyNameLeft + QMHierarchyIndent + 3, row * QMHierarchyRowHeight + 1);
    list->LocalToScreenPoint(name);
    int blue = 0;
    for (int32_t x = name.x; x < name.x + 30; ++x) {
        const uint32_t pixel = KRScreenPixel(x, name.y);
        if ((pixel & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) < 0x40 && (pixel >> 16 & 0xFF) < 0x40)
            ++blue;
    }
    EXPECT_GT(blue, 20) << "no selection colour behind the name at " << name.x << "," << name.y;
    TKRPoint a(QMHierarchyIconLeft, 0), z(QMHierarchyNameLeft, QMHierarchyRowHeight);
    list->LocalToScreenPoint(a);
    list->LocalToScreenPoint(z);
    int dark = 0;
    for (int32_t y = a.y; y < z.y; ++y)
        for (int32_t x = a.x; x < z.x; ++x) {
            const uint32_t pixel = KRScreenPixel(x, y);
            if ((pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF) < 3 * 0x80)
                ++dark;
        }
    EXPECT_GT(dark, 10) << "no disclosure icon on the root's row";

    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
