// The visual editor's panels on the screen, in a desktop laid out the way the program
// lays it out (the property drawer's place at the right, the part palette's at the left,
// the documents between): an editor window with its button selected, the drawer showing
// the button's panel, the palette with its samples and the editor's part hierarchy window
// below the document. A picture is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRstrstream.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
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
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KRScreenshot.h"
#include "support/ResourceFileBuilder.h"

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

template <class T>
void Place(int32_t id, const TKRRect& bounds, TKFNodePart* into, const char* title = nullptr)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    if (title)
        part->SetTitle(TKRDynamicString(title));
    into->AddChild(part.Get());
}

// A 300 x 200 node of a label (11), a button (12) and a container (13) holding a label.
std::vector<uint8_t> TreeRecord()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    Place<TKFStaticTextPart>(11, TKRRect(10, 10, 110, 30), root.Get(), "A label");
    Place<TKFTextButtonPart>(12, TKRRect(50, 40, 150, 64), root.Get(), "Button");
    TKRCountedPtr<TKFNodePart> container;
    TKFNodePart::Create(container);
    container->SetPartID(13);
    container->SetBounds(TKRRect(10, 80, 200, 160), false, false);
    Place<TKFStaticTextPart>(14, TKRRect(5, 5, 120, 25), container.Get(), "Inner label");
    root->AddChild(container.Get());
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    const auto* start = reinterpret_cast<const uint8_t*>(out.GetStart());
    return std::vector<uint8_t>(start, start + out.GetOffset());
}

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
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> paletteFile;
    KRNewFile(&paletteFile);
    paletteFile->SetFullPathName((tmp / QMPartPaletteFileName).c_str(), false);
    QMSetPartPaletteFile(paletteFile.Get());

    ResourceFileBuilder b;
    b.Add(Code("Node"), 128, TreeRecord());
    const std::vector<uint8_t> image = b.Build();
    const std::string path = tmp / "panels.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, file, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();
    QMResourceDatabase* node = Find(window, Code("Node"), 128);
    ASSERT_TRUE(node);
    ASSERT_EQ(window->OpenResource(node, QMOpenWithOwnEditor), KRNoErr);
    auto* editor =
        dynamic_cast<TQMWindowPartEditorInterface*>(node->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(editor);
    TKFLeafPart* root = editor->GetEditedRoot();
    ASSERT_TRUE(root);
    TKFLeafPart* button = root->FindPartByIDPtr(12, nullptr);
    ASSERT_TRUE(button);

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
