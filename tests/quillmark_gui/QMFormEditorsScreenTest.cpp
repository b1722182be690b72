// The file-type editor, the COMP editor and the textual form of a part resource on the
// screen, in a desktop made the way the program makes it, with the program's own
// resource data, and the font palette with its font menu open, each item in its own
// font. A picture of the screen is kept under the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSharedRecords.h"
#include "QMEditorScreenSupport.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "editors/forms/QMCOMPEditor.h"
#include "editors/forms/QMFileTypeEditor.h"
#include "editors/forms/QMTextualResourceEditor.h"
#include "editors/support/QMFontPalette.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

using namespace qmscreen;

namespace {

std::vector<uint8_t> StreamBytes(TKRResourceStream& stream)
{
    const auto* start = static_cast<const uint8_t*>(stream.GetStart());
    return std::vector<uint8_t>(start, start + stream.GetOffset());
}

} // namespace

TEST(FormEditorsOnScreen, FileTypesAComponentAPartTreeAsTextAndTheFontMenu)
{
    // Menus are kept on the monitors' screen, which the desktop learns when it is made.
    KREnumerateMonitors();
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));

    TFileTypeResourceRecord types;
    TKRFileTypeRecord text(Code("TEXT"), 0);
    text.name.SetCString("Text document");
    text.AddFileTypeCode(Code("TEXT"));
    text.AddExtension(TKRDynamicString("txt"));
    types.list.Add(text);
    TKRFileTypeRecord picture(Code("PICT"), 0);
    picture.name.SetCString("Picture");
    picture.AddFileTypeCode(Code("PICT"));
    picture.AddExtension(TKRDynamicString("pct"));
    types.list.Add(picture);
    TKRResourceStream typeStream(nullptr);
    KRWriteFileTypeRecord(typeStream, types);

    TCOMPRecord component;
    component.familyId = Code("regi");
    component.classId = Code("Tool");
    component.name.SetCString("Brush tool");
    component.classVersion = 3;
    component.shortText.SetCString("1.0");
    component.description.SetCString("Paints with the brush.");
    component.recordVersion = 7;
    TKRResourceStream compStream(nullptr);
    TCOMPRecord::Write(compStream, component);

    const std::string tree = "Wind {\rPCls {\rClsN \"TKFWindoidPart\"\r}\r}\r";
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(Code("FTYP"), 1000, StreamBytes(typeStream));
    b.Add(Code("COMP"), 128, StreamBytes(compStream));
    b.Add(Code("Wind"), 300, std::vector<uint8_t>(tree.begin(), tree.end()));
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

    QMResourceDatabase* typesNode = Find(window, Code("FTYP"), 1000);
    QMResourceDatabase* compNode = Find(window, Code("COMP"), 128);
    QMResourceDatabase* windNode = Find(window, Code("Wind"), 300);
    ASSERT_TRUE(typesNode && compNode && windNode);
    ASSERT_EQ(window->OpenResource(typesNode, QMOpenWithOwnEditor), KRNoErr);
    ASSERT_EQ(window->OpenResource(compNode, QMOpenWithOwnEditor), KRNoErr);
    ASSERT_EQ(window->OpenResource(windNode, QMOpenWithTextualEditor), KRNoErr);
    auto* typesWindow =
        dynamic_cast<TQMFileTypeEditorWindow*>(typesNode->GetEditor()->GetEditorWindow());
    auto* compWindow = dynamic_cast<TQMCOMPWindow*>(compNode->GetEditor()->GetEditorWindow());
    auto* textWindow =
        dynamic_cast<TQMTextualResourceEditorInterface*>(windNode->GetEditor()->GetEditorWindow());
    ASSERT_TRUE(typesWindow && compWindow && textWindow);
    EXPECT_EQ(typesWindow->CountFileTypes(), 2u);
    // On a screen of 1024 x 768: the document and the palette at the top left, the
    // component at the top right, the file types and the text below them.
    window->MovePlatformTo(TKRPoint(20, 40));
    compWindow->MovePlatformTo(TKRPoint(560, 40));
    typesWindow->MovePlatformTo(TKRPoint(20, 400));
    textWindow->MovePlatformTo(TKRPoint(520, 400));
    textWindow->SetPlatformSize(TKRPoint(480, 340));

    TQMFontPalette* palette = QMOpenFontPalette();
    ASSERT_NE(palette, nullptr);
    palette->MovePlatformTo(TKRPoint(280, 60));
    TKFMenu* menu = palette->GetFontMenu()->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->CountItems(), 12) << "the interface fonts and the system's";
    // Below the pop-up.
    TKRRect popup;
    palette->GetFontMenu()->GetLocalBounds(popup);
    TKRPoint at(popup.left + 40, popup.bottom);
    palette->GetFontMenu()->LocalToScreenPoint(at);
    menu->PopUp(nullptr, at, nullptr, nullptr, 0, false, true);
    TKRCountedPtr<TKFMenuPart> menuPart;
    menu->GetMenuPart(menuPart);
    ASSERT_TRUE(menuPart) << "the font menu is open";
    EXPECT_NE(dynamic_cast<TKFFontMenuItemPart*>(menuPart->GetItem(12)), nullptr)
        << "a system font's item draws in its font";
    menuPart->HighlightItemAt(13, false);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\type-comp-text-fonts.bmp", screen));
    EXPECT_EQ(KFText(textWindow->GetTextPart()->GetText()), tree);

    menu->CloseMenuPart(true);
    menuPart = nullptr;
    QMCloseVisualEditorPanels();
    document->CloseNow();
    document = nullptr;
    StopEditorScreen(app, desktop);
}
