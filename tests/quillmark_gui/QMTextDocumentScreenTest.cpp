// A text document on the screen with a text to find and its occurrence selected, and the
// preferences dialog running over it, in a desktop made the way the program makes it
// with the program's own resource data. A picture of the screen is kept under the build
// folder while the dialog runs.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"
#include "core/KFAction.h"
#include "core/KFCode.h"
#include "core/QMCreateDocuments.h"
#include "core/QMPreferences.h"
#include "core/QMTextEditor.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"

namespace {

// Runs once the loop performs it, again and again until its work says it is done.
class RepeatedStep : public TKFAction {
public:
    explicit RepeatedStep(std::function<bool()> f)
        : TKFAction(5000, KFGetApplication(), false, false, nullptr), fRun(std::move(f))
    {
    }
    void DoIt() override
    {
        if (!fRun())
            KFGetApplication()->PostAction(new RepeatedStep(fRun));
    }

private:
    std::function<bool()> fRun;
};

} // namespace

TEST(TextDocumentOnScreen, ATextWithAFoundWordAndThePreferencesDialogOverIt)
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
    KRTempFolder tmp;
    ResourceFileBuilder art;
    KFAddDesktopArtwork(art);
    TKRResourceFile* artwork = KROpenResourceImage(tmp / "art.rsrc", art.Build());
    ASSERT_NE(artwork, nullptr);
    app->SetResourceFiles(artwork);
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};
    QMMakePreferences();

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = TKRRect(20, 20, 1000, 760);
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    const std::string path = tmp / "Strings.txt";
    ASSERT_TRUE(KRWriteWholeFile(path, "STR {\r\nRsID 128\r\nStrg \"Open\"\r\nStrg \"Save As\"\r\n"
                                       "Strg \"Open Recent\"\r\n}\r\n"));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRCountedPtr<TKFDocument> document;
    QMCreateTextDocument(document, file);
    auto* text = dynamic_cast<QMTextEditor*>(document.Get());
    ASSERT_NE(text, nullptr);
    document->SetNextResponder(app);
    document->OpenFile(KFCode("Text"), false);
    document->CreateWindows();
    TQMTextEditorWindow* window = text->GetTextWindow();
    ASSERT_NE(window, nullptr);
    window->MovePlatformTo(TKRPoint(40, 60));
    window->GetFindField()->SetValueAsString(TKRDynamicString("Open"), false);
    window->FindNext();
    window->FindNext();
    uint32_t start = 0, caret = 0, end = 0;
    window->GetTextPart()->GetSelection(start, caret, end);
    EXPECT_EQ(start, 48u) << "the second \"Open\"";
    EXPECT_EQ(end, 52u);

    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    // Inside the dialog's own loop: the screen drawn for a while, then its picture, then
    // Cancel.
    const DWORD began = GetTickCount();
    bool pictured = false;
    bool dialogShown = false;
    app->PostAction(new RepeatedStep([&] {
        desktop->Invalidate();
        if (GetTickCount() - began < 2500)
            return false;
        TKFLeafPart* dialog = desktop->GetModalPart();
        dialogShown = dialog != nullptr;
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        pictured = KRSaveScreenRect(KRScreenshotFolder() + L"\\text-document.bmp", screen);
        if (dialog)
            KFPressButtonPart(dialog, KFCode("CaBt"));
        return true;
    }));
    QMPreferences* preferences = QMGetPreferences();
    QMRunPreferencesDialog(preferences);
    KillTimer(handle, 1);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(pictured);
    EXPECT_EQ(preferences->startOption, 2u) << "cancelled";

    document->CloseNow();
    document = nullptr;
    app->DropQueued();
    desktop = nullptr;
    KFCloseDesktopWindow();
    KFClearWindowList();
    KFCloseTestApplication(app);
    KRStartResourceFiles();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
