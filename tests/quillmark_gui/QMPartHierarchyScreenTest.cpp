// The visual editor's part hierarchy window on the screen beside its editor, with the
// program's own resource data: the rows of a label, a button and a container holding a
// label, the button selected. A picture of the screen is kept under the build folder.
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
#include "core/QMDocument.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KRScreenshot.h"
#include "support/ResourceFileBuilder.h"

using namespace qmscreen;

namespace {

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

} // namespace

TEST(PartHierarchyOnScreen, TheTreesRowsWithTheButtonSelected)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(Code("Node"), 128, TreeRecord());
    const std::vector<uint8_t> image = b.Build();
    const std::string path = tmp / "hierarchy.rsrc";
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
    editor->DoCommand(QMOpenHierarchyCommand);
    auto* hierarchy = dynamic_cast<TQMPartHierarchyWindow*>(editor->FindHierarchyWindow());
    ASSERT_TRUE(hierarchy);
    TQMPartHierarchyPart* list = hierarchy->GetHierarchyPart();
    ASSERT_TRUE(list);
    TKFLeafPart* button = root->FindPartByIDPtr(12, nullptr);
    ASSERT_TRUE(button);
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
    app->DropQueued();
    QMDeleteEditorCreators();
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    KFCloseTestApplication(app);
    KRStartResourceFiles();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
