// The hex editor and the string-list editor on the screen, in a desktop made the way the
// program makes it, with the program's own resource data: a resource's bytes with a
// selection in the hexadecimal part, and a string list of three rows. A picture of the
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
#include "controls/KFStaticTextPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "editors/hex/QMHexEditor.h"
#include "editors/strings/QMStringEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRScreenshot.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

using namespace qmscreen;

TEST(EditorsOnScreen, AHexEditorWithASelectionAndAStringListOfThreeRows)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    // A resource of 200 bytes and a list of three strings.
    KRTempFolder tmp;
    ResourceFileBuilder b;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 200; ++i)
        bytes.push_back(uint8_t(i * 7 + 32));
    b.Add(Code("Junk"), 1, bytes);
    b.Add(Code("STR#"), 128, KRStringListBytes({"First string", "Second string", "Third"}));
    const std::vector<uint8_t> image = b.Build();
    const std::string path = tmp / "screen.rsrc";
    ASSERT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end())));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, file, app);
    ASSERT_TRUE(document);
    TQMWindow* window = document->GetDocumentWindow();

    QMResourceDatabase* strings = Find(window, Code("STR#"), 128);
    QMResourceDatabase* junk = Find(window, Code("Junk"), 1);
    ASSERT_TRUE(strings && junk);
    ASSERT_EQ(window->OpenResource(strings, QMOpenWithOwnEditor), KRNoErr);
    ASSERT_EQ(window->OpenResource(junk, QMOpenWithOwnEditor), KRNoErr);
    auto* stringWindow = dynamic_cast<TQMStringWindow*>(strings->GetEditor()->GetEditorWindow());
    auto* hexWindow = dynamic_cast<TQMHexWindow*>(junk->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(stringWindow && hexWindow);
    EXPECT_EQ(stringWindow->CountStrings(), 3u);
    // Beside the document's window, where the hex editor's does not cover it.
    stringWindow->MovePlatformTo(TKRPoint(540, 60));
    // The bytes 16 to 40 selected in the focused hexadecimal part.
    hexWindow->GetHexPart()->BecomeFirstResponder();
    hexWindow->GetHexPart()->SetSelection(16, 40, true, true);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\hex-and-strings.bmp", screen));

    // The middle of the selection's first line shows the blue highlight.
    TQMBinaryDisplayPart* hex = hexWindow->GetHexPart();
    ASSERT_GT(hex->GetBytesPerLine(), 0u) << "drawn";
    const uint32_t line = 16 / hex->GetBytesPerLine();
    const uint32_t inLine = 16 - line * hex->GetBytesPerLine();
    TKRPoint inside(QMBinaryHexMargin + hex->OffsetToX(inLine) + 3,
                    int32_t(line) * hex->GetLineHeight() + hex->GetLineHeight() / 2);
    hex->LocalToScreenPoint(inside);
    const uint32_t pixel = KRScreenPixel(inside.x, inside.y);
    EXPECT_LT(pixel >> 16 & 0xFF, 0x60u) << std::hex << pixel;
    EXPECT_GT(pixel & 0xFF, 0xA0u) << std::hex << pixel;
    EXPECT_EQ(KFText(hexWindow->GetSelectionText()->GetTitle()), "16, 40");

    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
