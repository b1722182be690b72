// The UI image editor on the screen, in a desktop made the way the program makes it, with
// the program's own resource data: a banded image at zoom 4 with a floating selection
// lifted and moved. A picture of the screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMWindow.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRScreenshot.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

using namespace qmscreen;

TEST(UIImageOnScreen, AnImageAtZoomFourWithAFloatingSelection)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    // 24 x 16: orange and blue bands, a green square at (2, 2) to (8, 8).
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(Code("UImg"), 128, kruimage::RawImage(24, 16, 3, [](int plane, int x, int y) {
              if (x >= 2 && x < 8 && y >= 2 && y < 8)
                  return uint8_t(plane == 1 ? 0xC0 : 0x20);
              const bool band = (x / 4) % 2 == 0;
              const uint8_t orange[3] = {0xF0, 0x90, 0x30}, blue[3] = {0x40, 0x70, 0xD0};
              return band ? orange[plane] : blue[plane];
          }));
    const std::vector<uint8_t> file = b.Build();
    const std::string path = tmp / "image.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(file.begin(), file.end())));
    TKRCountedPtr<IKRFile> resourceFile;
    KRNewFile(&resourceFile);
    resourceFile->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, resourceFile, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();

    QMResourceDatabase* node = Find(window, Code("UImg"), 128);
    ASSERT_TRUE(node);
    ASSERT_EQ(window->OpenResource(node, QMOpenWithOwnEditor), KRNoErr);
    auto* editorWindow =
        dynamic_cast<TQMUIImageEditorInterface*>(node->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(editorWindow);
    editorWindow->MovePlatformTo(TKRPoint(260, 60));

    // Zoomed in twice, then the green square lifted and moved right by 8 pixels.
    TQMPixelEditPart* part = editorWindow->GetPixelEditor();
    part->SetTool(QMPixelToolZoom);
    for (int i = 0; i < 2; ++i) {
        TKRPlatformEvent event;
        event.clickCount = 1;
        TKFFlagPair result;
        part->HandleMouseDown(result, TKRPoint(0, 0), &event);
    }
    EXPECT_EQ(part->GetZoom(), 4.0f);
    part->SetTool(QMPixelToolSelection);
    part->SetSelection(TKRRect(2, 2, 8, 8), false);
    part->MoveSelectionTo(TKRRect(10, 2, 16, 8), false);
    EXPECT_TRUE(part->HasFloatingSelection());
    const std::string ratio(editorWindow->GetRatioText()->GetTitle().GetCString());
    EXPECT_EQ(ratio, "4:1");

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\ui-image-editor.bmp", screen));

    // A blue band pixel at zoom 4, outside the selection, and the vacated square white.
    TKRPoint band(5 * 4 + 2, 12 * 4 + 2);
    part->LocalToScreenPoint(band);
    const uint32_t bandPixel = KRScreenPixel(band.x, band.y);
    EXPECT_EQ(bandPixel & 0xFFFFFF, 0x4070D0u) << std::hex << bandPixel;
    TKRPoint vacated(3 * 4 + 2, 3 * 4 + 2);
    part->LocalToScreenPoint(vacated);
    const uint32_t vacatedPixel = KRScreenPixel(vacated.x, vacated.y);
    EXPECT_EQ(vacatedPixel & 0xFFFFFF, 0xFFFFFFu) << std::hex << vacatedPixel;

    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
