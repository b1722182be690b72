/*
 * Sets up a preset dialog over a temporary folder tree and answers what it shows and where on the
 * screen. Start writes the files, registers a component whose previews ScenePreview paints,
 * creates the dialog and selects a file; the queries rely on a Start that returned true.
 * PresetDialogColourOf serves both the painter and SelectedColour, so the expected colour and the
 * painted one come from the same rule. Stop undoes the work in order: dialog, browser database,
 * component server, then the resource image.
 */
#include "QMPresetDialogScene.h"

#include <vector>

#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRPixelBufferInfo.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "browser/PresetPart.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "kfutils/browser/BrowserFileKind.h"
#include "support/KRTempFolder.h"
#include "windows/KFDialogCalls.h"

namespace {

constexpr uint32_t kKind = KFCode("Sdlg");
constexpr int32_t kPresetDialogSide = 64;

// The Brushes folder's description file: the files' names and comments.
constexpr const char kDescriptions[] =
    "{\r\nname \"Brushes\"\r\n"
    "file {\r\nfNam \"Chalk.dlg\"\r\ndNam \"Chalk\"\r\ncomm \"Dry and grainy\"\r\ndemo 0\r\n}\r\n"
    "file {\r\nfNam \"Round.dlg\"\r\ndNam \"Round\"\r\ncomm \"Soft edges for washes\"\r\n"
    "demo 0\r\n}\r\n"
    "file {\r\nfNam \"Square.dlg\"\r\ndNam \"Square\"\r\ncomm \"Hard flat strokes\"\r\n"
    "demo 0\r\n}\r\n}\r\n";

// Each file's colour: by the first letter of its name.
uint32_t PresetDialogColourOf(const std::string& path)
{
    // Takes the character after the last backslash, or the first one when there is no backslash:
    // "Lists\Brushes\Round.dlg" gives 'R' and so 0xC03030. Square.dlg and Star.dlg share the
    // colour of 'S'. An empty path reads the string's closing zero and falls to the default.
    const size_t slash = path.find_last_of('\\');
    const char first = path[slash == std::string::npos ? 0 : slash + 1];
    switch (first) {
    case 'R':
        return 0xC03030;
    case 'S':
        return 0x3050C0;
    case 'C':
        return 0x30A040;
    default:
        return 0xD09020;
    }
}

// Each file previewed as a square of its colour with a lighter band across it.
bool ScenePreview(IKRFile* file, TKRPixelBufferInfo& map, uint8_t& useMask, uint8_t*& mask)
{
    TKRDynamicString path;
    file->GetPathName(path);
    const uint32_t colour = PresetDialogColourOf(path.GetCString());
    // Four bytes a pixel, 64 * 64 * 4 = 16384 in all. The buffer is not freed here; it leaves
    // through map.
    auto* pixels = static_cast<uint32_t*>(KRAllocate(kPresetDialogSide * kPresetDialogSide * 4));
    for (int32_t y = 0; y < kPresetDialogSide; ++y)
        for (int32_t x = 0; x < kPresetDialogSide; ++x) {
            // The band covers rows 26 to 37 and columns 6 to 57, so the middle of the square, at
            // 32, 32, is the band's 0xF0F0F0 and not the file's colour. A check of the colour has
            // to look above or below the band.
            const bool band = y >= 26 && y < 38 && x >= 6 && x < kPresetDialogSide - 6;
            pixels[y * kPresetDialogSide + x] = 0xFF000000u | (band ? 0xF0F0F0u : colour);
        }
    map = TKRPixelBufferInfo(pixels, kPresetDialogSide * 4, kPresetDialogSide, kPresetDialogSide,
                             32, 32, 4, true, 0);
    useMask = 0;
    mask = nullptr;
    return false;
}

// The browser side of the scene's kind: files ending in ".dlg".
void MakeSceneComponent(TKRCountedPtr<TComponent>& out)
{
    browsertest::MakeFileKindComponent(out, "Brush presets", KFCode("SDLG"), "dlg", ScenePreview);
}

} // namespace

struct QMPresetDialogScene::Parts {
    // Declared first and so destroyed last: the resource image below is made on a path inside this
    // folder.
    KRTempFolder tmp;
    bool ownServer = false;
    std::unique_ptr<KRScopedResourceImage> classes;
    TKRCountedPtr<TKFBaseWindow> dialog;
    TBrowserDialog* browser = nullptr;
};

QMPresetDialogScene::QMPresetDialogScene() : fParts(new Parts) {}

// Defined where Parts is complete, which the unique_ptr needs to delete it. Stop also runs here
// after a Start that failed halfway.
QMPresetDialogScene::~QMPresetDialogScene() { Stop(); }

bool QMPresetDialogScene::Start()
{
    // Entries with a null text are folders, each listed before what it holds.
    if (!KRMakeTree(fParts->tmp.Path(), {{"Lists", nullptr},
                                         {"Lists\\Brushes", nullptr},
                                         {"Lists\\Brushes\\Round.dlg", "r"},
                                         {"Lists\\Brushes\\Square.dlg", "s"},
                                         {"Lists\\Brushes\\Chalk.dlg", "c"},
                                         {"Lists\\Brushes\\Folder Info.txt", kDescriptions},
                                         {"Lists\\Shapes", nullptr},
                                         {"Lists\\Shapes\\Star.dlg", "t"}}))
        return false;
    TComponentServer* server = KRGetComponentServer();
    if (!server) {
        server = KRCreateComponentServer();
        // Set only when the server is made here, so that Stop leaves a server it found running.
        fParts->ownServer = true;
    }
    // The family is registered before the scan below brings in a class record that names it.
    server->RegisterFamily(TKRString63("Browser kinds"), nullptr, KFBrowserDialogComponentFamily,
                           MakeSceneComponent, 0, -1, 1, false);
    KRTestCOMP record;
    record.familyId = KFBrowserDialogComponentFamily;
    record.classId = kKind;
    record.name = "Brush presets";
    record.classVersion = 1;
    ResourceFileBuilder builder;
    builder.Add(KFCode("COMP"), 128, KRCOMPBytes(record));
    // Kept in Parts and not in a local, because the server scans it here and Stop lets it go only
    // after the server's own deletion.
    fParts->classes =
        std::make_unique<KRScopedResourceImage>(fParts->tmp / "classes.rsrc", builder.Build());
    server->ScanCOMPResources(nullptr, nullptr, fParts->classes->Get(), nullptr, 0, nullptr,
                              nullptr);

    KFCreateDialog(KFBrowserPresetDialog, fParts->dialog);
    fParts->browser = dynamic_cast<TBrowserDialog*>(fParts->dialog.Get());
    if (!fParts->browser)
        return false;
    fParts->browser->GetBrowserDialogInterface()->Prepare(
        TKRDynamicString((fParts->tmp / "Lists").c_str()), kKind, 0);
    TPresetPart* preset = fParts->browser->GetPresetPart();
    // Three is the number of .dlg files in Brushes. Shapes has one, so the count also tells that
    // Brushes is the current folder and that its description file is not listed as a preset.
    if (!preset || !preset->GetCurrentFolderPtr() ||
        preset->GetCurrentFolderPtr()->GetFiles().GetCount() != 3)
        return false;
    // The second file as a click on its cell selects it.
    preset->HandleMessage(KFBrowserMsgSelectFile, nullptr,
                          reinterpret_cast<intptr_t>(preset->GetCurrentFolderPtr()->GetFiles()[1]));
    // SelectedColour uses the selected file without a null check, so a selection that did not take
    // has to fail here.
    return preset->GetSelectedFilePtr() != nullptr;
}

TKFBaseWindow* QMPresetDialogScene::Dialog() const { return fParts->dialog.Get(); }

TKRRect QMPresetDialogScene::LargePreviewOnScreen()
{
    TPresetPart* preset = fParts->browser->GetPresetPart();
    TBrowserFolder* folder = preset->GetCurrentFolderPtr();
    // The folder's own layout comes first; the group's default stands in only when the folder has
    // none set and belongs to a group.
    int32_t layout = folder->GetPreviewLayout();
    if (layout == KFBrowserLayoutNotSet && folder->GetGroup())
        layout = folder->GetGroup()->GetDefaultPreviewLayout();
    TKRRect box = preset->PreviewBox(layout);
    preset->LocalToScreenRect(box);
    return box;
}

uint32_t QMPresetDialogScene::SelectedColour() const
{
    TKRDynamicString path;
    fParts->browser->GetPresetPart()->GetSelectedFilePtr()->GetPath(path);
    return PresetDialogColourOf(path.GetCString());
}

std::string QMPresetDialogScene::Shown(int32_t partID, TKRRect* onScreen)
{
    TKFLeafPart* part = fParts->browser->FindPartByIDPtr(partID, nullptr);
    // The cast gives null both for a part not found and for one that is no static text. The answer
    // is then an empty string, and onScreen keeps what the caller had in it.
    auto* text = dynamic_cast<TKFStaticTextPart*>(part);
    if (!text)
        return std::string();
    if (onScreen) {
        text->GetLocalBounds(*onScreen);
        text->LocalToScreenRect(*onScreen);
    }
    TKRDynamicString shown;
    text->GetValue(&shown, KFValueTypeString);
    return shown.GetCString();
}

std::string QMPresetDialogScene::Title(TKRRect* onScreen)
{
    return Shown(KFPresetTitleID, onScreen);
}

std::string QMPresetDialogScene::Comment(TKRRect* onScreen)
{
    return Shown(KFPresetInfoID, onScreen);
}

TKRRect QMPresetDialogScene::ScrollBarOnScreen()
{
    // Stays an empty box at 0, 0 when the dialog has no such part.
    TKRRect box(0, 0, 0, 0);
    if (TKFLeafPart* bar = fParts->browser->FindPartByIDPtr(KFPresetScrollID, nullptr)) {
        bar->GetLocalBounds(box);
        bar->LocalToScreenRect(box);
    }
    return box;
}

void QMPresetDialogScene::Stop()
{
    if (fParts->dialog) {
        KFCloseDialog(fParts->dialog);
        fParts->dialog = nullptr;
        // It pointed into the dialog just closed.
        fParts->browser = nullptr;
    }
    // The database and the remembered folders are not held by this scene, so they are emptied lest
    // a later dialog find entries for its temporary folder.
    TBrowserDB* db = GetBrowserDB();
    db->GetGroups().SetCount(0);
    db->GetFamilies().SetCount(0);
    TBrowserDialog::ForgetRememberedFolders();
    if (fParts->ownServer) {
        KRDeleteComponentServer();
        // Cleared so that a second Stop, such as the destructor's, does not delete the server
        // again.
        fParts->ownServer = false;
    }
    fParts->classes.reset();
}
