// The visual editor on the screen, in a desktop made the way the program makes it, with
// the program's own resource data: a part tree of a label, a button and a container
// holding a label, with the button selected. A picture of the screen is kept under the
// build folder.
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

TEST(VisualEditorOnScreen, APartTreeWithTheButtonSelected)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(Code("Node"), 128, TreeRecord());
    const std::vector<uint8_t> image = b.Build();
    const std::string path = tmp / "visual.rsrc";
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
