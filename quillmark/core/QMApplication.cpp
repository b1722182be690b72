/*
 * Fits the framework's application object to the resource editor: several overrides run
 * TKFApplication's version and add to it, while others answer their own commands, kinds or keys
 * and pass the rest on. QMCreateApplication starts it, and the constructor makes the editor
 * creators and the preferences record that the later calls rely on. CloseAll takes the creators
 * down once the framework agrees to close. The preferences travel as tagged tokens, so ReadToken
 * and WriteTokens must agree on each key and on the kind of its value.
 */
#include "core/QMApplication.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSheetRecords.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentServer.h"
#include "core/KFCode.h"
#include "core/KFPreferenceServices.h"
#include "core/QMCreateDocuments.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/localizers/QMLocalizerCommands.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"

namespace {

// The interface-image tints the factory sets before start-up sets all nine.
constexpr uint32_t kEarlyTints = 4;

// Makes a leaf, gives it its identifier and hangs it on one side of the split. The local reference
// ends with the function, so after that the leaf lives by what the parent holds.
void AddLeaf(TKFBinaryLayout* parent, uint32_t id, bool main)
{
    TKRCountedPtr<TKFLayoutElement> leaf;
    KFNewLayoutLeaf(leaf, parent, nullptr);
    leaf->SetLayoutID(id);
    if (main)
        parent->SetMainChild(leaf);
    else
        parent->SetSlaveChild(leaf);
}

} // namespace

QMApplication::QMApplication()
{
    // An editor's window brings its own menus: the bar is built again whenever a document
    // window comes to the front, so that they come with it and go when another does.
    SetRebuildsMenusOnDocumentActivation(true);
    QMMakeEditorCreators();
    QMMakePreferences();
}

QMApplication::~QMApplication() = default;

// The tool range includes both ends: 10007 runs a tool, 10008 goes to the framework. A tool
// command counts as handled whatever came of it, so it does not travel on.
bool QMApplication::DoCommand(int32_t command)
{
    if (command >= QMFirstLocalizerCommand && command <= QMLastLocalizerCommand) {
        QMRunLocalizerCommand(command);
        return true;
    }
    return TKFApplication::DoCommand(command);
}

void QMApplication::DoUpdateCommands()
{
    TKFApplication::DoUpdateCommands();
    // Runs after the framework's pass, so that nothing done there leaves the tools disabled. They
    // need no open document; the range must stay the one DoCommand tests.
    for (int32_t command = QMFirstLocalizerCommand; command <= QMLastLocalizerCommand; ++command)
        KREnableCommand(command, true);
}

// The purpose is not looked at: every request loads the same list. The line passed with the error
// is a fixed constant from the header, not the place of the call.
void QMApplication::LoadFileTypes(int32_t, TKRFileTypeList* list)
{
    if (!list)
        KRThrow(KRErrBadParameter, QMApplicationSourcePath, QMApplicationLineFileTypes);
    KRLoadFileTypeResource(QMFileTypesResource, *list);
}

void QMApplication::CreateDocument(TKRCountedPtr<TKFDocument>& out, int32_t, IKRFile* file,
                                   uint32_t& type)
{
    // Cleared first, so that a creation that throws does not leave the caller with the former
    // document. The type is only read, and any value other than 'Text', known or not, leads to a
    // resource document.
    out = nullptr;
    if (type == KFCode("Text"))
        QMCreateTextDocument(out, file);
    else
        QMCreateResourceDocument(out, file, this);
}

void QMApplication::PrepareFileToOpen(int32_t, TKRCountedPtr<IKRFile>& out) { KRNewFile(&out); }

bool QMApplication::CloseAll()
{
    if (!TKFApplication::CloseAll())
        return false;
    // The constructor made the creators and nothing here makes them again, so a true result has to
    // mean that the program is ending. A refused close returns earlier and keeps them.
    QMDeleteEditorCreators();
    return true;
}

void QMApplication::ShowPreferences() { QMRunPreferencesDialog(QMGetPreferences()); }

void QMApplication::ShowVersion(TKFBaseWindow* window)
{
    TKFApplication::ShowVersion(window);
    TKRResourceHandle* handle = nullptr;
    // Missing credits are no error: the window keeps the version text the framework has already
    // set.
    if (KRGetResource(KFCode("Text"), QMCreditsTextResource, handle, true) != KRNoErr || !handle)
        return;
    TKRHeldResource held(handle);
    // The record's one text, read within the resource and from its Mac OS Roman bytes.
    TKRDynamicString text;
    {
        // The inner block ends the stream before the text is put in the window and before held
        // goes; the text is declared outside so that it outlives the stream.
        TKRResourceStream stream(handle, 1);
        KRReadTextRecord(stream, text);
    }
    SetPartText(window, KFCode("Cred"), text);
}

// Turns a kind into an item of the title list; the numbers differ, as kind 4 is item 3 and kind 6
// is item 4. Kind 5 has no case and goes to the framework.
void QMApplication::GetApplicationString(int32_t kind, TKRString& out)
{
    int32_t item = 0;
    switch (kind) {
    case 1:
    case 3:
        item = 1;
        break;
    case 2:
        item = 2;
        break;
    case 4:
        item = 3;
        break;
    case 6:
        item = 4;
        break;
    default:
        TKFApplication::GetApplicationString(kind, out);
        return;
    }
    // A failed read empties the string, so the caller does not show text left over from before.
    if (KRGetIndexedStringCurrent(out, QMTitleStringList, item) != KRNoErr)
        out.SetLength(0);
}

// A null result pointer returns quietly, but a file object that could not be made raises an error.
void QMApplication::GetCompanionDataFile(TKRCountedPtr<IKRFile>* out)
{
    if (!out)
        return;
    KRNewFile(out);
    if (!*out)
        KRThrow(KRErrBadParameter, QMApplicationSourcePath, QMApplicationLineCompanionFile);
    TKRDynamicString path;
    // The name is appended without a separator, so the folder path must already end in one.
    GetApplicationFolderPath(path);
    path.Append(TKRDynamicString(QMResourceFileName));
    (*out)->SetPathName(path.GetCString(), false);
}

void QMApplication::CreateComponentServer()
{
    TKFApplication::CreateComponentServer();
    g_ComponentServerScanMode = QMComponentScanMode;
}

// Builds a tree of two splits: 'Desk' has 'Prop' as main child and the inner split as the other,
// and the inner one divides 'PalT' from 'DocL'. The result is set last, so an exception on the way
// leaves it null.
void QMApplication::HookSlot147(TKRCountedPtr<TKFLayoutElement>& out, TKFBinaryLayout* layout)
{
    out = nullptr;
    TKRCountedPtr<TKFLayoutElement> desk;
    KFNewBinaryLayout(desk, layout);
    // The cast relies on KFNewBinaryLayout having made a binary layout, though the pointer's type
    // is only the general element.
    TKFBinaryLayout* deskLayout = static_cast<TKFBinaryLayout*>(desk.Get());
    deskLayout->SetLayoutID(KFCode("Desk"));
    deskLayout->SetOrientation(KFLayoutRight);
    AddLeaf(deskLayout, KFCode("Prop"), true);
    TKRCountedPtr<TKFLayoutElement> rest;
    KFNewBinaryLayout(rest, deskLayout);
    TKFBinaryLayout* restLayout = static_cast<TKFBinaryLayout*>(rest.Get());
    restLayout->SetOrientation(KFLayoutLeft);
    AddLeaf(restLayout, KFCode("PalT"), true);
    AddLeaf(restLayout, KFCode("DocL"), false);
    deskLayout->SetSlaveChild(restLayout);
    out = desk;
}

void QMApplication::ReadToken(uint32_t key, TKRiostream& stream)
{
    QMPreferences* preferences = QMGetPreferences();
    // Without a record even the editor's own keys go to the framework, which then has to deal with
    // their values.
    if (!preferences) {
        TKFApplication::ReadToken(key, stream);
        return;
    }
    // Each case must take exactly the value WriteTokens wrote, or the next key would be read from
    // the wrong place. The default passes the stream on with the value still unread.
    switch (key) {
    case KFCode("QlPf"):
        preferences->startOption = KRReadTokenULong(stream);
        break;
    case KFCode("QlPe"):
        preferences->closeBehaviour = KRReadTokenULong(stream);
        break;
    case KFCode("Mont"):
        preferences->monitorMask = KRReadTokenLong(stream);
        // Put to use as soon as it is read, not only stored. The cast keeps the bits, so -1
        // becomes 0xFFFFFFFF.
        KRSetMonitorMask(static_cast<uint32_t>(preferences->monitorMask));
        break;
    case KFCode("AppP"):
        // Any nonzero number means on; a stored 5 reads as true and is written back as 1.
        preferences->drawerAutoApply = KRReadTokenLong(stream) != 0;
        break;
    case KFCode("AppF"):
        preferences->fontPaletteAutoApply = KRReadTokenLong(stream) != 0;
        break;
    case KFCode("OldE"):
        KRReadQuotedString(stream, preferences->oldEnglishPath, false);
        break;
    case KFCode("NewE"):
        KRReadQuotedString(stream, preferences->newEnglishPath, false);
        break;
    case KFCode("OldL"):
        KRReadQuotedString(stream, preferences->oldLocalizedPath, false);
        break;
    case KFCode("NewL"):
        KRReadQuotedString(stream, preferences->newLocalizedPath, false);
        break;
    case KFCode("Trns"):
        KRReadQuotedString(stream, preferences->translationPath, false);
        break;
    default:
        TKFApplication::ReadToken(key, stream);
        break;
    }
}

void QMApplication::WriteTokens(TKRiostream& stream)
{
    TKFApplication::WriteTokens(stream);
    const QMPreferences* preferences = QMGetPreferences();
    if (!preferences)
        return;
    // A new setting needs a line here and a case in ReadToken with the matching kind: unsigned,
    // signed or quoted string.
    KRWriteULongToken(stream, KFCode("QlPf"), preferences->startOption);
    KRWriteULongToken(stream, KFCode("QlPe"), preferences->closeBehaviour);
    KRWriteLongToken(stream, KFCode("Mont"), preferences->monitorMask);
    KRWriteLongToken(stream, KFCode("AppP"), preferences->drawerAutoApply ? 1 : 0);
    KRWriteLongToken(stream, KFCode("AppF"), preferences->fontPaletteAutoApply ? 1 : 0);
    KRWriteQuotedToken(stream, KFCode("OldE"), preferences->oldEnglishPath, false);
    KRWriteQuotedToken(stream, KFCode("NewE"), preferences->newEnglishPath, false);
    KRWriteQuotedToken(stream, KFCode("OldL"), preferences->oldLocalizedPath, false);
    KRWriteQuotedToken(stream, KFCode("NewL"), preferences->newLocalizedPath, false);
    KRWriteQuotedToken(stream, KFCode("Trns"), preferences->translationPath, false);
}

void QMCreateApplication(TKRCountedPtr<TKFApplication>* result)
{
    if (!result)
        return;
    *result = nullptr;
    // The constructor runs before the pointer is set, so code it calls cannot yet reach the
    // application through *result.
    TKRCountedPtrOut<TKFApplication>(result).AdoptNew(new QMApplication);
    KFSetUIImageColorsFromScheme(kEarlyTints);
}
