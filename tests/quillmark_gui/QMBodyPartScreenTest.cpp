// The body-part editor on the screen, in a desktop made the way the program makes it,
// with the program's own resource data: three slices framed over their image, the
// second selected with its controls filled. A picture of the screen is kept under the
// build folder.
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
#include "KRstrstream.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFEditTextPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "editors/forms/QMBodyPartEditor.h"
#include "editors/forms/QMBodyPartImageDisplay.h"
#include "lists/KFListPart.h"
#include "parts/KFScalableImage.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

using namespace qmscreen;

TEST(BodyPartOnScreen, ThreeSlicesFramedOverTheirImageOneSelected)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    // An image of 120 x 80 in two colours and a 'Body' of three slices over it.
    // The image lies in a file of the chain, as artwork the program has open does.
    KRTempFolder tmp;
    ResourceFileBuilder art;
    art.Add(Code("UImg"), 300, kruimage::RawImage(120, 80, 3, [](int plane, int x, int y) {
                const bool band = (x / 20 + y / 20) % 2 == 0;
                return uint8_t(plane == 2 ? 0xE0 : (band ? 0x90 : 0xC8));
            }));
    TKRResourceFile* artFile = KROpenResourceImage(tmp / "art.rsrc", art.Build());
    ASSERT_NE(artFile, nullptr);
    ResourceFileBuilder b;
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    image->GetStateImage(0).SetImageID(300, KRNoTintIndex, 1.0f, 1.0f);
    const uint16_t flags[3] = {0x0001, 0x0021, 0x0200};
    const TKRRect rects[3] = {TKRRect(4, 4, 116, 24), TKRRect(4, 28, 60, 76),
                              TKRRect(64, 28, 116, 76)};
    for (int i = 0; i < 3; ++i)
        image->AddSlice(
            TKFScalableImageSlice(TKRRect(0, 0, 0, 0), rects[i], TKFConstraints(), flags[i]));
    TKRstrstream stream(KRTranscoderMacRoman);
    image->WriteBlock(stream);
    const uint32_t size = uint32_t(stream.GetOffset());
    uint8_t* block = stream.DetachBuffer();
    b.Add(Code("Body"), 128, std::vector<uint8_t>(block, block + size));
    KRFree(block);
    const std::vector<uint8_t> file = b.Build();
    const std::string path = tmp / "body.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(file.begin(), file.end())));
    TKRCountedPtr<IKRFile> resourceFile;
    KRNewFile(&resourceFile);
    resourceFile->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, resourceFile, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();

    QMResourceDatabase* body = Find(window, Code("Body"), 128);
    ASSERT_TRUE(body);
    ASSERT_EQ(window->OpenResource(body, QMOpenWithOwnEditor), KRNoErr);
    auto* bodyWindow = dynamic_cast<TQMBodyPartWindow*>(body->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(bodyWindow);
    bodyWindow->MovePlatformTo(TKRPoint(300, 60));
    // The second slice chosen in the list: its controls filled, its frame red.
    bodyWindow->GetList()->SetAllSelected(false, true);
    bodyWindow->GetList()->SelectCell(1, true, true);
    bodyWindow->GetDisplay()->ZoomIn();
    EXPECT_EQ(bodyWindow->GetDisplay()->GetSelectedSlice(), 1);
    EXPECT_EQ(bodyWindow->GetDisplay()->CountSlices(), 3u);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\body-part-editor.bmp", screen));

    // The selected slice's frame is drawn red at its top edge, zoomed twice.
    TKRPoint onFrame(rects[1].left * 2 + 20, rects[1].top * 2);
    bodyWindow->GetDisplay()->LocalToScreenPoint(onFrame);
    const uint32_t pixel = KRScreenPixel(onFrame.x, onFrame.y);
    EXPECT_GT(pixel >> 16 & 0xFF, 0xC0u) << std::hex << pixel;
    EXPECT_LT(pixel >> 8 & 0xFF, 0x40u) << std::hex << pixel;
    int32_t top = -1;
    bodyWindow->GetControl(Code("STop"))->AsPart()->GetValue(&top, KFValueTypeInt32);
    EXPECT_EQ(top, 28) << "the controls show the selected slice";

    document->CloseNow();
    document = nullptr;
    app->DropQueued();
    QMDeleteEditorCreators();
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    KFCloseTestApplication(app);
    delete artFile;
    KRStartResourceFiles();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
