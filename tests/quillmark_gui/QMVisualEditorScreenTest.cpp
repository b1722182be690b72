// The visual editor on the screen, in a desktop made the way the program makes it, with
// the program's own resource data: a part tree of a label, a button and a container
// holding a label, with the button selected. A picture of the screen is kept under the
// build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include "QMEditorScreenSupport.h"
#include "QMVisualEditorScene.h"
#include "core/QMDocument.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "support/KRScreenshot.h"

using namespace qmscreen;

TEST(VisualEditorOnScreen, APartTreeWithTheButtonSelected)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    VisualEditorScene scene;
    ASSERT_NO_FATAL_FAILURE(OpenVisualEditorScene(app.Get(), "visual.rsrc", scene));
    TKRCountedPtr<QMDocument>& document = scene.document;
    TQMWindowPartEditorInterface* editor = scene.editor;
    TKFLeafPart* root = scene.root;
    TKFLeafPart* button = scene.button;
    editor->SelectPart(button, true);
    PutAwayVisualEditorPanels();

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\visual-editor.bmp", screen));

    // The selection frame runs along the button's top edge in the overlay's blue, and the
    // label's text is drawn inside its bounds on the window's light background: the
    // editor draws where its window stands, not at the desktop's corner.
    TKRRect bounds;
    button->GetLocalBounds(bounds);
    TKRPoint top((bounds.left + bounds.right) / 2, bounds.top);
    button->LocalToScreenPoint(top);
    bool blue = false;
    for (int dy = -2; dy <= 2 && !blue; ++dy) {
        const uint32_t pixel = KRScreenPixel(top.x, top.y + dy);
        blue = (pixel & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) < 0x40 && (pixel >> 16 & 0xFF) < 0x40;
    }
    EXPECT_TRUE(blue) << "no selection frame at " << top.x << "," << top.y;
    TKFLeafPart* label = root->FindPartByIDPtr(11, nullptr);
    ASSERT_TRUE(label);
    label->GetLocalBounds(bounds);
    TKRPoint a(bounds.left, bounds.top), z(bounds.right, bounds.bottom);
    label->LocalToScreenPoint(a);
    label->LocalToScreenPoint(z);
    int dark = 0, light = 0;
    for (int32_t y = a.y; y < z.y; ++y)
        for (int32_t x = a.x; x < z.x; ++x) {
            const uint32_t pixel = KRScreenPixel(x, y);
            const uint32_t grey = (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF);
            if (grey < 3 * 0x80)
                ++dark;
            else if (grey > 3 * 0xD0)
                ++light;
        }
    EXPECT_GT(dark, 10) << "the label's text is not drawn";
    EXPECT_GT(light, (z.x - a.x) * (z.y - a.y) / 2) << "the window's background is not drawn";

    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
