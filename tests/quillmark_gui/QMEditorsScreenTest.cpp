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
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "editors/QMHexEditor.h"
#include "editors/QMStringEditor.h"
#include "support/KFTestApplication.h"
#include "support/KRScreenshot.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"

namespace {

constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

struct Pump {
    int ticks = 0;
    bool done = false;
    bool running = false;
    TKFDesktopWindow* desktop = nullptr;
    TKFApplication* application = nullptr;
};

// Window events to their framework window; every tick the posted actions run (the
// displays' relayout after their first drawing) and what is pending is drawn, the whole
// desktop again in the first ticks, as the X server maps it a while after it is shown.
void Route(TKREvent* event, void* userData)
{
    auto* pump = static_cast<Pump*>(userData);
    if (IMyKFWindow* window =
            KFFindWindowOfPlatformWindow(static_cast<TKRPlatformWindow*>(event->window)))
        window->HandlePlatformEvent(static_cast<TKRPlatformEvent*>(event));
    if (event->kind == 0) {
        pump->application->RunDeferredActions();
        if (++pump->ticks < 10)
            pump->desktop->Invalidate();
        KFInvalidateAllWindows();
        pump->done = pump->ticks >= 25;
    }
}

QMResourceDatabase* Find(TQMWindow* window, uint32_t type, int32_t id)
{
    QMDatabase* root = window;
    QMDatabase* typeNode = root->FindChild(type);
    for (uint32_t i = 0; typeNode && i < typeNode->GetChildCount(); ++i) {
        auto* node = static_cast<QMResourceDatabase*>(typeNode->GetChild(i));
        if (node->GetID() == id)
            return node;
    }
    return nullptr;
}

} // namespace

TEST(EditorsOnScreen, AHexEditorWithASelectionAndAStringListOfThreeRows)
{
    KRStartResourceFiles();
    TKRCountedPtr<KFTestApplication> app;
    KFTestApplication::Create(app);
    KFSetRootResponder(app);
    KFSetCurrentOwner(app);
    TKRCountedPtr<IKRFile> dataPath;
    KRNewFile(&dataPath);
    dataPath->SetFullPathName(QM_DATA_FILE, false);
    auto* data = new TKRResourceFile(dataPath, false, false);
    ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
    app->SetResourceFiles(data);
    QMMakePreferences();
    QMMakeEditorCreators();
    QMResetEditorCascade();
    QMResetDocumentWindowPlacement();

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(20, 20, 1260, 1000);
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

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

    Pump pump;
    pump.desktop = desktop;
    pump.application = app;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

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
