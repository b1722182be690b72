/*
 * Turns a command number into questions to the user and then into a call of one tool. Most
 * commands ask with folder choosers; two open a path dialog, whose texts are read back and checked
 * before a tool sees them. The tools are reached through one shared table pointer, which can be
 * redirected to another table. Each tool call goes through RunTool, so a silent cancel ends the
 * command while other errors travel on to the caller.
 */
#include "core/localizers/QMLocalizerCommands.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "core/KFCode.h"
#include "core/QMPreferences.h"
#include "core/localizers/DemoWizardConverter.h"
#include "core/localizers/IncrementalLocalizer.h"
#include "core/localizers/QMCOMPUpgradeIterator.h"
#include "core/localizers/QMSceneCompressor.h"
#include "core/localizers/QMTextToUTF8Converter.h"
#include "core/localizers/QMTranslationUpdater.h"
#include "core/localizers/WizardLocalizer.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "windows/KFAlert.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"
#include "windows/KFDialogoidPart.h"

namespace {

// The entries are matched to the struct's fields by position alone. Several share a signature,
// such as the demo converter, the UTF-8 converter and the component upgrade, so swapping two of
// those would still compile and run the wrong tool.
const QMLocalizerTools kProgramTools = {
    QMRunIncrementalLocalizer, QMRunTranslationUpdater, QMRunDemoLocalizer,
    QMRunDemoConverter,        QMRunSceneCompressor,    QMRunWizardLocalizer,
    QMRunTextToUTF8Converter,  QMRunCOMPUpgrade,
};
// Never null: it starts at the program's table and QMSetLocalizerTools falls back to that one,
// which is why QMGetLocalizerTools can dereference it unchecked.
const QMLocalizerTools* gTools = &kProgramTools;

const char kMissingPaths[] = "You need to setup all the paths";

// The folder object's form of a path: the separator at its end.
void FolderPathOf(const TKRString& path, TKRString& folderPath)
{
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    if (!folder)
        KR_THROW(KRErrOutOfMemory);
    // A path that the folder object refuses raises here, whereas QMPathsExist answers false,
    // because this one comes from the chooser and not from typing.
    const KRErr err = folder->SetPathName(path.GetCString(), true);
    if (err != KRNoErr)
        KR_THROW(err);
    folder->GetPathName(folderPath);
}

// The chooser with the prompt; the chosen folder's path in folder form.
bool ChooseFolder(const char* prompt, TKRString& folderPath)
{
    TKRDynamicString chosen;
    // When no folder is chosen, folderPath is left untouched and only the result tells.
    if (!KRChooseFolder(TKRDynamicString(prompt), chosen))
        return false;
    FolderPathOf(chosen, folderPath);
    return true;
}

// A tool's silent cancel ends the command as if it had run to its end.
template <class Run> void RunTool(Run run)
{
    try {
        run();
    } catch (const TKRException& e) {
        // Only this one code is swallowed; the bare throw passes on the original exception
        // unchanged.
        if (e.GetCode() != KRErrSilent)
            throw;
    }
}

// A path dialog made with its controls, closed however the command ends.
class TPathsDialog {
public:
    TPathsDialog(int16_t id, const ShDialogControlBinding* bindings, uint32_t count)
    {
        ShCreateDialogWithControls(&fDialog, id, true, nullptr, bindings, count);
        fWindow = dynamic_cast<TKFBaseWindow*>(fDialog.Get());
        // The destructor does not run for an object whose constructor throws, so a dialog that was
        // created but is not a window must be closed by hand before raising.
        if (!fWindow) {
            if (fDialog)
                fDialog->CloseDialog();
            KR_THROW(KRErrBadParameter);
        }
    }
    // The body runs before the members are destroyed, so fDialog still holds its reference while
    // the window is being closed.
    ~TPathsDialog() { KFCloseDialog(fWindow); }
    TPathsDialog(const TPathsDialog&) = delete;
    TPathsDialog& operator=(const TPathsDialog&) = delete;

    bool Run() { return KFRunDialog(fWindow); }

private:
    TKRCountedPtr<IKFDialogPart> fDialog;
    TKFBaseWindow* fWindow = nullptr;
};

void SetText(TKFLeafPart* control, const TKRString& text)
{
    control->SetValue(&text, KFValueTypeString, true, false);
}

void GetText(TKFLeafPart* control, TKRString& text) { control->GetValue(&text, KFValueTypeString); }

void RunLocalizerPaths()
{
    QMPreferences* preferences = QMGetPreferences();
    if (!preferences)
        KR_THROW(KRErrBadParameter);
    // The order in which the paths are checked, and the record's field of each.
    TKRDynamicString* const fields[] = {
        &preferences->oldEnglishPath,   &preferences->newEnglishPath,
        &preferences->oldLocalizedPath, &preferences->newLocalizedPath,
        &preferences->translationPath,
    };
    // Declared ahead of the dialog and therefore destroyed after it: these references are let go
    // only once the dialog has been closed.
    TKRCountedPtr<TKFLeafPart> controls[6];
    // Controls 0 to 4 must stand in the order of fields, since one index links control, record
    // field and checked folder. Control 5 is the import switch and has no field in the record.
    const ShDialogControlBinding bindings[] = {
        {KFCode("OldE"), KFValueTypeString, &controls[0]},
        {KFCode("NewE"), KFValueTypeString, &controls[1]},
        {KFCode("OldL"), KFValueTypeString, &controls[2]},
        {KFCode("NewL"), KFValueTypeString, &controls[3]},
        {KFCode("Trns"), KFValueTypeString, &controls[4]},
        {KFCode("Impt"), KFValueTypeBool, &controls[5]},
    };
    TPathsDialog dialog(QMLocalizerPathsDialog, bindings, 6);
    for (int i = 0; i < 5; ++i)
        SetText(controls[i], *fields[i]);
    if (!dialog.Run())
        return;
    // The texts go into the record before they are checked, so a path that is refused below is
    // still there to be corrected. Leaving the dialog without confirming changes nothing.
    for (int i = 0; i < 5; ++i)
        GetText(controls[i], *fields[i]);
    uint8_t import = 0;
    controls[5]->GetValue(&import, KFValueTypeBool);

    // Typed paths keep their form in the record; the tools get the folders' own.
    TKRDynamicString folders[5];
    // The first path that fails ends the command with a single alert. All five must exist even for
    // an import, which uses only folders 3 and 4, the new localized and the translation one.
    for (int i = 0; i < 5; ++i)
        if (!QMPathsExist(*fields[i], &folders[i])) {
            KFShowAlert(TKRDynamicString(kMissingPaths));
            return;
        }
    const QMLocalizerTools& tools = QMGetLocalizerTools();
    if (import) {
        if (tools.translationUpdater)
            RunTool([&] { tools.translationUpdater(folders[3], folders[4]); });
    } else if (tools.incrementalLocalizer) {
        RunTool([&] {
            tools.incrementalLocalizer(folders[0], folders[1], folders[2], folders[3], folders[4]);
        });
    }
}

void RunWizardPaths()
{
    TKRCountedPtr<TKFLeafPart> controls[4];
    const ShDialogControlBinding bindings[] = {
        {KFCode("NewE"), KFValueTypeString, &controls[0]},
        {KFCode("OldL"), KFValueTypeString, &controls[1]},
        {KFCode("NewL"), KFValueTypeString, &controls[2]},
        {KFCode("lext"), KFValueTypeString, &controls[3]},
    };
    TPathsDialog dialog(QMWizardPathsDialog, bindings, 4);
    // This dialog starts blank each time, as its values are not kept in the preferences.
    const TKRDynamicString empty;
    for (int i = 0; i < 4; ++i)
        SetText(controls[i], empty);
    if (!dialog.Run())
        return;
    TKRDynamicString values[4];
    for (int i = 0; i < 4; ++i)
        GetText(controls[i], values[i]);
    TKRDynamicString folders[3];
    // Only the first three values are folders. The fourth is the language extension, which has its
    // own check below and goes to the tool as typed.
    for (int i = 0; i < 3; ++i)
        if (!QMPathsExist(values[i], &folders[i])) {
            KFShowAlert(TKRDynamicString(kMissingPaths));
            return;
        }
    // Tested after the folders, so when both are wrong the user sees only the alert about the
    // paths.
    if (!QMIsUsableLanguageExtension(values[3])) {
        KFShowAlert(TKRDynamicString(QMUnusableExtensionAlert));
        return;
    }
    const QMLocalizerTools& tools = QMGetLocalizerTools();
    if (tools.wizardLocalizer)
        RunTool([&] { tools.wizardLocalizer(folders[0], folders[1], folders[2], values[3]); });
}

// The commands that ask for one folder: the prompt, then the tool.
template <class Run> void WithChosenFolder(const char* prompt, Run run)
{
    // The chooser runs outside RunTool, so an error it raises is not taken for a tool's cancel.
    TKRDynamicString folder;
    if (ChooseFolder(prompt, folder))
        RunTool([&] { run(folder); });
}

} // namespace

const QMLocalizerTools* QMSetLocalizerTools(const QMLocalizerTools* tools)
{
    // Null stands for the program's own table in both directions, so passing the answer back to
    // this function restores the earlier state. The table is not copied and must live as long as
    // it is installed.
    const QMLocalizerTools* before = gTools == &kProgramTools ? nullptr : gTools;
    gTools = tools ? tools : &kProgramTools;
    return before;
}

const QMLocalizerTools& QMGetLocalizerTools() { return *gTools; }

bool QMPathsExist(const TKRString& path, TKRString* folderPath)
{
    if (path.IsEmpty())
        return false;
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    // Failing to make the folder object or to set its path counts as a folder that does not exist;
    // nothing is raised for it here.
    if (!folder || folder->SetPathName(path.GetCString(), true) != KRNoErr)
        return false;
    // The path is handed out before the existence test, so folderPath can be filled although the
    // answer is false.
    if (folderPath)
        folder->GetPathName(*folderPath);
    return folder->Exists();
}

void QMRunLocalizerCommand(int32_t command)
{
    const QMLocalizerTools& tools = QMGetLocalizerTools();
    switch (command) {
    case 10000:
        // The chooser comes up even if the table has no such tool; the entry is tested only after
        // a folder has been picked. The other single-folder commands work the same way.
        WithChosenFolder("", [&](const TKRString& folder) {
            if (tools.componentUpgrade)
                tools.componentUpgrade(folder);
        });
        break;
    case 10001:
        RunLocalizerPaths();
        break;
    case 10002: {
        // The second chooser comes whatever the first one's answer.
        TKRDynamicString english, localized;
        const bool haveEnglish = ChooseFolder("Select the English demo folder", english);
        const bool haveLocalized = ChooseFolder("Select the Localised demo folder", localized);
        // Both folders are needed, so cancelling either chooser ends the command without a call.
        if (haveEnglish && haveLocalized && tools.demoLocalizer)
            RunTool([&] { tools.demoLocalizer(english, localized); });
        break;
    }
    case 10003:
        WithChosenFolder("Select the wizard folder", [&](const TKRString& folder) {
            if (tools.demoConverter)
                tools.demoConverter(folder);
        });
        break;
    case 10004:
    case 10005: {
        // Two commands share one tool: 10004 passes true and 10005 passes false.
        const bool compress = command == 10004;
        WithChosenFolder("Select the folder", [&](const TKRString& folder) {
            if (tools.sceneCompressor)
                tools.sceneCompressor(folder, compress);
        });
        break;
    }
    case 10006:
        RunWizardPaths();
        break;
    case 10007:
        WithChosenFolder("Select the folder", [&](const TKRString& folder) {
            if (tools.textToUTF8)
                tools.textToUTF8(folder);
        });
        break;
    // Numbers outside 10000 to 10007 are ignored without an error.
    default:
        break;
    }
}
