// The visual editor's panels on the screen, in a desktop laid out the way the program
// lays it out (the property drawer's place at the right, the part palette's at the left,
// the documents between): an editor window with its button selected, the drawer showing
// the button's panel, the palette with its samples and the editor's part hierarchy window
// below the document. A picture is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include "KRFile.h"
#include "QMEditorScreenSupport.h"
#include "QMVisualEditorScene.h"
#include "core/KFCode.h"
#include "core/QMDocument.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KRScreenshot.h"

using namespace qmscreen;

namespace {

void AddLeaf(TKFBinaryLayout* parent, uint32_t id, bool main)
{
    TKRCountedPtr<TKFLayoutElement> leaf;
    KFNewLayoutLeaf(leaf, parent, nullptr);
    leaf->SetLayoutID(id);
    if (main)
        parent->SetMainChild(leaf);
    else
        parent->SetSlaveChild(leaf);
}

// The program's desktop below the menu bar: 'Prop' at the right, then 'PalT' at the left
// of the documents' 'DocL'.
class PanelsApplication : public KFTestApplication {
public:
    void HookSlot147(TKRCountedPtr<TKFLayoutElement>& out, TKFBinaryLayout* layout) override
    {
        TKRCountedPtr<TKFLayoutElement> desk;
        KFNewBinaryLayout(desk, layout);
        auto* deskLayout = static_cast<TKFBinaryLayout*>(desk.Get());
        deskLayout->SetLayoutID(KFCode("Desk"));
        deskLayout->SetOrientation(KFLayoutRight);
        AddLeaf(deskLayout, KFCode("Prop"), true);
        TKRCountedPtr<TKFLayoutElement> rest;
        KFNewBinaryLayout(rest, deskLayout);
        auto* restLayout = static_cast<TKFBinaryLayout*>(rest.Get());
        restLayout->SetOrientation(KFLayoutLeft);
        AddLeaf(restLayout, KFCode("PalT"), true);
        AddLeaf(restLayout, KFCode("DocL"), false);
        deskLayout->SetSlaveChild(restLayout);
        out = desk;
    }
};

void MoveTo(TKFLeafPart* window, int32_t x, int32_t y)
{
    TKRRect frame;
    window->GetBoundsInParent(frame);
    frame.Offset(x - frame.left, y - frame.top);
    window->SetBounds(frame, true, true);
}

// Pixels of the screen rectangle that stand apart from its first one.
int CountDiffering(const TKRRect& r)
{
    const uint32_t first = KRScreenPixel(r.left, r.top);
    int count = 0;
    for (int32_t y = r.top; y < r.bottom; y += 2)
        for (int32_t x = r.left; x < r.right; x += 2)
            count += KRScreenPixel(x, y) != first ? 1 : 0;
    return count;
}

TKRRect OnScreen(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

} // namespace

TEST(EditorPanelsOnScreen, AnEditorItsDrawerAndThePalette)
{
    KRStartResourceFiles();
    TKRCountedPtr<PanelsApplication> app;
    TKRCountedPtrOut<PanelsApplication>(&app).AdoptNew(new PanelsApplication);
    KFSetRootResponder(app);
    KFSetCurrentOwner(app);
    TKRCountedPtr<IKRFile> dataPath;
    KRNewFile(&dataPath);
    dataPath->SetFullPathName(QM_DATA_FILE, false);
    auto* data = new TKRResourceFile(dataPath, false, false);
    ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
    app->SetResourceFiles(data);
    QMMakePreferences();
    // Kinds of the test's own: an earlier test's teardown deleted the program's for good.
    QMPartKindSet kinds;
    QMPartKindSet* programKinds = QMSwapPartKindSet(&kinds);
    QMMakeEditorCreators();
    QMResetEditorCascade();
    QMResetDocumentWindowPlacement();
    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(20, 20, 1260, 1000);
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);
    TKRCountedPtr<TKFLayoutElement> layout;
    app->BuildDesktopLayout(layout);
    desktop->SetLayout(layout);

    // The palette reads, and would write, a file of the test's own.
    VisualEditorScene scene;
    TKRCountedPtr<IKRFile> paletteFile;
    KRNewFile(&paletteFile);
    paletteFile->SetFullPathName((scene.folder / QMPartPaletteFileName).c_str(), false);
    QMSetPartPaletteFile(paletteFile.Get());

    ASSERT_NO_FATAL_FAILURE(OpenVisualEditorScene(app.Get(), "panels.rsrc", scene));
    TKRCountedPtr<QMDocument>& document = scene.document;
    TQMWindow* window = document->GetDocumentWindow();
    TQMWindowPartEditorInterface* editor = scene.editor;
    TKFLeafPart* button = scene.button;

    // The editor's part hierarchy opens below the document, where it opens by itself.
    editor->DoCommand(QMOpenHierarchyCommand);
    auto* hierarchy = dynamic_cast<TQMPartHierarchyWindow*>(editor->FindHierarchyWindow());
    ASSERT_TRUE(hierarchy);
    ASSERT_TRUE(hierarchy->GetHierarchyPart());
    TQMPartPalette* palette = QMOpenPartPalette(false);
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->IsDocked()) << "in the layout's 'PalT'";
    EXPECT_EQ(palette->GetPartList()->GetChildCount(), 28u);
    editor->SelectPart(button, true);
    QMShowPartInDrawer(button, editor);
    TQMPartEditorWindow* drawer = QMShownPropertyDrawer();
    ASSERT_TRUE(drawer);
    ASSERT_TRUE(drawer->GetPlugin()) << "the button's panel";
    EXPECT_TRUE(drawer->IsDocked()) << "in the layout's 'Prop'";
    // The document, and the editor over its right half; below the document the place
    // where the part hierarchy window will open.
    MoveTo(window, 230, 30);
    MoveTo(editor, 380, 140);
    // The palette shows the first sample's description, as after a click on it.
    palette->HandleMessage(QMPartPaletteMessageClick, nullptr, 0);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\editor-panels.bmp", screen));

    // The palette and the drawer stand at the desktop's two sides, and each shows more
    // than its background: samples and their frames, the panel's controls.
    const TKRRect paletteRect = OnScreen(palette);
    const TKRRect drawerRect = OnScreen(drawer);
    EXPECT_LT(paletteRect.left, drawerRect.left);
    EXPECT_LT(paletteRect.right, OnScreen(editor).left);
    EXPECT_GT(drawerRect.left, OnScreen(editor).right - 1);
    EXPECT_GT(CountDiffering(OnScreen(palette->GetPartList())), 100) << "no samples drawn";
    ASSERT_TRUE(drawer->GetPlugin()) << "the drawer lost its panel";
    EXPECT_GT(CountDiffering(OnScreen(drawer->GetPlugin())), 100) << "no panel drawn";
    // Docked, the drawer opens to its open depth at the desktop's right edge, and its
    // panel's place ends above its buttons.
    const TKRRect desk = OnScreen(desktop.Get());
    EXPECT_EQ(drawerRect.right, desk.right);
    EXPECT_EQ(drawerRect.right - drawerRect.left, drawer->GetOpenDepth());
    TKFLeafPart* place = drawer->FindPartByIDPtr(int32_t(QMPartEditorInterfaceID), nullptr);
    TKFLeafPart* apply = drawer->FindPartByIDPtr(int32_t(QMPartEditorApplyID), nullptr);
    ASSERT_TRUE(place && apply);
    EXPECT_GE(OnScreen(apply).top, OnScreen(place).bottom) << "the panel covers the buttons";
    EXPECT_LE(OnScreen(apply).bottom, drawerRect.bottom);
    EXPECT_GT(CountDiffering(OnScreen(hierarchy->GetHierarchyPart())), 100) << "no rows drawn";

    document->CloseNow();
    document = nullptr;
    app->DropQueued();
    QMDeleteEditorCreators();
    QMSwapPartKindSet(programKinds);
    QMSetPartPaletteFile(nullptr);
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    KFCloseTestApplication(app);
    KRStartResourceFiles();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
