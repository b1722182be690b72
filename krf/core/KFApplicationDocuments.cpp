// Where documents are born: file types by command, the open and save dialogs, the
// choice among several types, and the creation and opening of documents through the
// program's document factory.
#include "KRCursor.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRString.h"
#include "KRThreads.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFDocument.h"
#include "parts/KFPartGlobals.h"
#include "windows/KFDialogCalls.h"

namespace {

// The lines the application's own errors name.
enum : int32_t {
    kLineNewDocumentNotMade = 3854,
    kLineLoadFileTypesWithoutList = 4006,
    kLinePrepareFileToOpen = 4280,
};

// The type dialog and its pop-up of the candidates.
constexpr int16_t kTypeDialog = 10050;
constexpr int32_t kTypePopup = static_cast<int32_t>(KFCode("popu"));

// The slice another cooperative thread gets while an opening waits.
constexpr uint32_t kOpeningWaitSlice = 15;

// Whether a cooperative thread other than the calling one can run now: one that is
// ready, or the primary thread when another thread calls.
bool AnotherThreadCanRun() { return KRHasReadyThreads() || !KRIsPrimaryThread(); }

// Clears the flag when an opening ends, however it ends.
class TOpeningGuard {
public:
    explicit TOpeningGuard(TKFApplication* application) : fApplication(application) {}
    ~TOpeningGuard() { fApplication->SetOpeningDocument(false); }
    TOpeningGuard(const TOpeningGuard&) = delete;
    TOpeningGuard& operator=(const TOpeningGuard&) = delete;

private:
    TKFApplication* fApplication;
};

} // namespace

// ---- file types

bool TKFApplication::CanOpenDocument(int32_t, IKRFile*) { return true; }

// The first argument is not looked at: one resource serves each command and purpose. A null list
// raises, so a caller such as ResolveFileType may use its list once this has returned.
void TKFApplication::LoadFileTypes(int32_t, TKRFileTypeList* list)
{
    if (!list)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineLoadFileTypesWithoutList);
    KRLoadFileTypeResource(1000, *list);
}

void TKFApplication::LoadFileTypeRegistry()
{
    // The start-up list takes the same way as the open dialog's list, so both draw on the same
    // source.
    LoadFileTypes(KFStartUpFileTypesPurpose, KRGetFileTypeRegistry());
}

void TKFApplication::SetCommandFileType(int32_t command, uint32_t type)
{
    // The table holds at most one entry per command: a known command has its type replaced, and
    // only a new one is appended. GetCommandFileType relies on this, since its loop does not stop
    // at the first match.
    for (uint32_t i = 0; i < fCommandFileTypes.GetCount(); ++i) {
        if (fCommandFileTypes[i].command == command) {
            fCommandFileTypes[i].fileType = type;
            return;
        }
    }
    if (!fCommandFileTypes.Append(CommandFileType{command, type}))
        KR_THROW(KRErrOutOfMemory);
}

void TKFApplication::GetCommandFileType(int32_t command, uint32_t& type)
{
    // Set before the search, so a command without an entry yields KRAnyFileType.
    type = KRAnyFileType;
    for (uint32_t i = 0; i < fCommandFileTypes.GetCount(); ++i)
        if (fCommandFileTypes[i].command == command)
            type = fCommandFileTypes[i].fileType;
}

void TKFApplication::ResolveFileType(int32_t command, TKRFileTypeList* list, uint32_t& type,
                                     int32_t)
{
    GetCommandFileType(command, type);
    LoadFileTypes(command, list);
    // A remembered type is kept if it is a family or stands in the list just loaded. Another one
    // falls back to KRAnyFileType, so the dialog does not start with a type its list does not
    // have. The list must be loaded before this test.
    if (type != KRAnyFileType && !KRIsFileTypeFamily(type) && !list->Find(type))
        type = KRAnyFileType;
}

bool TKFApplication::DetermineFileType(int32_t, TKRFileTypeList* list, uint32_t& type)
{
    type = KRAnyFileType;
    // No candidate means no type; ChooseFileToOpen takes the false answer as nothing chosen.
    if (!list || list->GetCount() == 0)
        return false;
    const uint32_t count = list->GetCount();
    if (count > 1) {
        // The person picks one of the candidates in the type dialog's pop-up.
        TKRCountedPtr<TKFBaseWindow> dialog;
        KFCreateDialog(kTypeDialog, dialog);
        // Lives to the end of the block, so the dialog and its pop-up are still there when the
        // selection is read after KFRunDialog has returned.
        TKFDialogCloser closer(dialog);
        TKFLeafPart* part = dialog ? KFFindDialogPart(dialog, kTypePopup) : nullptr;
        TKRCountedPtr<IKFTextPopupPart> popup;
        if (part)
            part->QueryInterface(g_KFTextPopupPartInterfaceID, &popup);
        // A dialog that could not be made, a missing part or a part without the pop-up interface
        // all lead past this block to the first candidate.
        if (popup) {
            // The items go in by list order, so the selected index is also an index into the list.
            // With three candidates 0 to 2 are accepted, while -1 and 3 both give false.
            for (uint32_t i = 0; i < count; ++i)
                popup->AppendItem((*list)[i].name);
            if (!KFRunDialog(dialog))
                return false;
            // Nothing chosen, or an item of no candidate: no type.
            const int32_t chosen = popup->GetSelectedItem();
            if (chosen < 0 || static_cast<uint32_t>(chosen) >= count)
                return false;
            type = (*list)[static_cast<uint32_t>(chosen)].firstCode;
            return true;
        }
    }
    // One candidate, or no dialog to choose in: the first stands.
    type = (*list)[0].firstCode;
    return true;
}

// Kind 1 asks whether the chosen file stands. While the type is still open, done is false: the
// filter asks for a second call and lets the file through with 2. ChooseFileToOpen then repeats
// the question with done set and takes 2 as yes. Other kinds get 1.
int32_t TKFApplication::OpenDialogFilter(int32_t queryKind, int32_t, intptr_t, intptr_t, bool done,
                                         bool& askAgain)
{
    if (queryKind != 1)
        return 1;
    if (!done)
        askAgain = true;
    return 2;
}

int32_t KFFileDialogHookCallback(int32_t phase, const TKRFileTypeList* types, uint32_t selectedType,
                                 void* data)
{
    // The data is the context in ChooseFileToOpen's own frame, which lasts as long as the dialog
    // runs. Without a context or an application the answer is 1, the same as for a query the
    // filter does not deal with.
    TKFOpenDialogContext* context = static_cast<TKFOpenDialogContext*>(data);
    if (!context || !context->application)
        return 1;
    bool askAgain = context->askAgain != 0;
    const int32_t answer = context->application->OpenDialogFilter(
        phase, context->command, reinterpret_cast<intptr_t>(types),
        static_cast<intptr_t>(selectedType), context->done != 0, askAgain);
    // Written back so that ChooseFileToOpen sees, once the dialog has closed, whether the filter
    // wants to be asked again.
    context->askAgain = askAgain;
    return answer;
}

// ---- the dialogs

void TKFApplication::PrepareFileToOpen(int32_t, TKRCountedPtr<IKRFile>& out)
{
    KRNewFile(&out);
    if (!out)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLinePrepareFileToOpen);
    TKRDynamicString folder;
    GetOpenFolderPath(folder);
    // Until a file is picked, the object stands for the open folder, which gives the dialog its
    // starting place.
    out->SetPathName(folder.GetCString(), false);
    // The creator goes into the object's record only: the open folder on the disk is
    // no file of ours to write.
    TKRFileInfo info;
    // The record is read first so that only its creator changes when it is put back.
    out->ReadInfo(info);
    info.creator = fCreator;
    // The cached record is a matter of TKRFile; another kind of IKRFile goes on without the
    // creator.
    if (TKRFile* file = dynamic_cast<TKRFile*>(out.Get()))
        file->SetCachedInfo(info);
}

// A choice passes three stages: the dialog yields the file and the types that fit it,
// DetermineFileType narrows these to one, and the filter may still refuse. The result in type is
// what the file opens as, while defaultType belongs to the dialog.
bool TKFApplication::ChooseFileToOpen(int32_t command, TKRCountedPtr<IKRFile>& out, uint32_t& type,
                                      const TKRString& prompt)
{
    out = nullptr;
    try {
        CloseProgressWindow();
        TKRFileTypeList types;
        uint32_t defaultType = KRAnyFileType;
        ResolveFileType(command, &types, defaultType, 0);
        PrepareFileToOpen(command, out);
        TKFOpenDialogContext context = {this, command, 0, 0};
        TKRFileTypeList fitting;
        bool chosen = KRChooseFileToOpenWithTypes(prompt, out, &types, defaultType, &fitting,
                                                  KFFileDialogHookCallback, &context);
        if (chosen)
            chosen = DetermineFileType(command, &fitting, type);
        if (chosen && context.askAgain) {
            // This tells the filter that the type is now known, so it decides instead of asking
            // for another round. An answer other than 2 turns the choice into a cancelled one.
            context.done = 1;
            chosen = KFFileDialogHookCallback(1, &types, type, &context) == 2;
        }
        // Stored after a cancelled dialog as well. What is remembered is the dialog's type and not
        // the one the document opens as.
        SetCommandFileType(command, defaultType);
        // The object made by PrepareFileToOpen still names a folder, so a caller must not receive
        // it as if a file had been chosen.
        if (!chosen)
            out = nullptr;
        return chosen;
    } catch (const TKRException&) {
        out = nullptr;
        throw;
    }
}

bool TKFApplication::ChooseFileToSave(int32_t, TKRCountedPtr<IKRFile>& file, TKRFileTypeList* list,
                                      uint32_t& type, KRFileDialogOptionProc callback1,
                                      void* value1, KRFileDialogNameProc callback2, void* value2)
{
    // The system's dialog shows its own title for an empty prompt.
    if (!KRChooseFileToSave(TKRDynamicString(), file, list, type, callback1, value1, callback2,
                            value2))
        return false;
    // No particular type was picked, so the file's own type is taken. If it cannot be read,
    // KRAnyFileType remains.
    if (type == KRAnyFileType) {
        uint32_t own = 0;
        if (file->GetFileType(own) == KRNoErr)
            type = own;
    }
    // The folder is remembered only after a completed dialog; one that cannot be read leaves the
    // earlier save folder in place.
    TKRDynamicString folder;
    if (file->GetFolderPath(folder) == KRNoErr)
        SetSaveFolder(folder);
    return true;
}

// ---- documents

void TKFApplication::CreateDocument(TKRCountedPtr<TKFDocument>&, int32_t, IKRFile*, uint32_t&) {}

void TKFApplication::PrintDocument(IKRFile*) {}

void TKFApplication::NewDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind)
{
    out = nullptr;
    KRSetCursorShape(KRCursorWait);
    TKRCountedPtr<TKFDocument> document;
    try {
        uint32_t type = KRAnyFileType;
        CreateDocument(document, kind, nullptr, type);
        // The CreateDocument above leaves the pointer empty, so with it a new document ends here
        // in the exception, and OpenDocument ends likewise. The program's own factory has to
        // supply the object.
        if (!document)
            KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineNewDocumentNotMade);
        out = document;
        // The link to the application is made before the hook and the windows run, so the document
        // is already part of the responder chain when they do.
        document->SetNextResponder(this);
        document->SetKind(static_cast<uint32_t>(kind));
        document->HookSlot0();
        document->CreateWindows();
        TKRString255 name;
        // The name is set after the windows are made and before they are shown, so they first
        // appear with their title.
        document->MakeUntitledName(name);
        document->SetName(name);
        document->ShowWindows();
        // A refused registration leaves by the same way as an earlier failure, which also closes
        // the windows already shown.
        if (!document->RegisterDocument())
            KR_THROW(KRErrOutOfMemory);
        InvalidateWindowsMenu();
        KRSetCursorShape(KRCursorArrow);
    } catch (const TKRException&) {
        if (document) {
            // With the count at zero the close finds no unsaved changes in a document that the
            // person never got to use.
            document->SetChangeCount(0);
            document->CloseNow();
        }
        out = nullptr;
        throw;
    }
}

void TKFApplication::OpenDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file,
                                  uint32_t type, bool visible, bool openAsCopy)
{
    out = nullptr;
    // Another opening holds this one back; only a thread that can run meanwhile can
    // end it, and without one the wait would never end.
    while (fOpeningDocument) {
        if (!AnotherThreadCanRun())
            KR_THROW(KRErrWrongState);
        KRYieldThread(kOpeningWaitSlice);
    }
    if (!file)
        KR_THROW(KRErrBadParameter);

    TOpeningGuard guard(this);
    TKRCountedPtr<TKFDocument> document;
    TKRCountedPtr<IKRFile> recent;
    try {
        // A file that is gone also leaves the list of recent files, so its entry is not offered
        // again.
        if (!file->Exists()) {
            RemoveRecentFile(file);
            KR_THROW(KRErrFileNotFound);
        }
        // Only a visible opening reuses a document that already shows the file. A hidden one goes
        // on and creates its own.
        if (visible) {
            TKRCountedPtr<TKFDocument> open;
            KFFindDocumentForFile(file, open);
            if (open) {
                open->BringToFront(kind, nullptr);
                open->ShowWindows();
                out = open;
                return;
            }
        }
        if (!CanOpenDocument(kind, file))
            KR_THROW(KFErrCannotOpenDocument);
        CreateDocument(document, kind, file, type);
        if (!document)
            KR_THROW(KFErrCannotOpenDocument);
        // Handed out before the file is read; the catch below clears it again, so a failed opening
        // returns no document.
        out = document;
        document->SetNextResponder(this);
        document->SetOpenedVisibly(visible);
        // The list gets a file object of its own, copied from the caller's. The entry is made
        // before the file is read, and the pointer kept here lets the catch take it out if a later
        // step fails. A file opened as a copy gets no entry.
        if (document->WantsRecentFileEntry(kind, type) && !openAsCopy) {
            KRNewFile(&recent);
            if (!recent || recent->SetFromFile(file) != KRNoErr)
                KR_THROW(KRErrOutOfMemory);
            AddRecentFile(recent, type);
        }
        // The kind is in place before OpenFile, so reading the file can depend on it.
        document->SetKind(static_cast<uint32_t>(kind));
        document->OpenFile(type, openAsCopy);
        // A hidden opening makes no windows, yet its document is registered below like a visible
        // one.
        if (visible) {
            document->CreateWindows();
            document->ShowWindows();
        }
        if (!document->RegisterDocument())
            KR_THROW(KRErrOutOfMemory);
        if (visible)
            InvalidateWindowsMenu();
    } catch (const TKRException&) {
        // Both pointers stay null until their object is made, which tells the cleanup how far the
        // opening got. A failure before CreateDocument delivered has nothing to close.
        if (document)
            document->CloseNow();
        if (recent)
            RemoveRecentFile(recent);
        out = nullptr;
        throw;
    }
}
