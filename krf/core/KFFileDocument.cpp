/*
 * Ties a document to a file. The handler made by CreateFileHandler holds the file, and opening,
 * saving, reverting and the access check go through it, while the document keeps its name, change
 * count and temporary-file state in step. A document on a temporary file also keeps a second file
 * object for it, so that file can still be deleted once the document has been saved elsewhere.
 * CloseNow deletes the handler, so methods that use it test for null first.
 */
#include "core/KFFileDocument.h"

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFApplication.h"
#include "core/KFFileHandler.h"
#include "windows/KFAlert.h"

namespace {

// The lines the file document's errors name.
enum : int32_t {
    kLineTemporaryWithoutFile = 494,
};

constexpr int16_t kLockedFileQuestion = 3; // of the alert list
constexpr int16_t kSavingAction = 12;      // of the menu-text list
constexpr int16_t kRevertingAction = 13;

// Turns a whole number into 16.16 fixed point: 10 becomes 655360 (0x000A0000). A value above 32767
// would overflow the 32-bit result.
constexpr int32_t Fixed(int32_t value) { return value * 65536; }

// Holds the document while a dialog asks it.
TKFFileDocument* DocumentOf(void* value) { return static_cast<TKFFileDocument*>(value); }

} // namespace

// ---- construction

TKFFileDocument::TKFFileDocument(IKRFile* file)
    : fFileType(KFGetApplication() ? KFGetApplication()->GetDefaultFileType() : 0x54455854),
      fFileHandler(nullptr), fPageGeometry{Fixed(532), Fixed(730), Fixed(10),
                                           Fixed(522), Fixed(10),  Fixed(720)}
{
    TKRCountedPtr<IKRFile> own(file);
    if (!own) {
        KRNewFile(&own);
        if (!own)
            KR_THROW(KRErrOutOfMemory);
    }
    fFileHandler = CreateFileHandler(own);
}

TKFFileDocument::~TKFFileDocument()
{
    // CloseNow has already cleared this state, so the deletion here serves a document destroyed
    // without it. Virtual calls made from a destructor stop at this class's versions.
    if (IsFileTemporary()) {
        try {
            DeleteTemporaryFile();
        } catch (...) {
            // A destructor lets nothing out; the temporary file stays behind.
        }
    }
    delete fFileHandler;
    fFileHandler = nullptr;
}

void TKFFileDocument::Create(IKRFile* file, TKRCountedPtr<TKFFileDocument>& out)
{
    out = nullptr;
    TKRCountedPtrOut<TKFFileDocument>(&out).AdoptNew(new TKFFileDocument(file));
}

void TKFFileDocument::RecreateFileHandler()
{
    TKRCountedPtr<IKRFile> file;
    if (fFileHandler)
        fFileHandler->GetFile(file);
    // The new handler is made before the old one is deleted, so if CreateFileHandler raises, the
    // document keeps the handler it had.
    TKFFileHandler* handler = CreateFileHandler(file);
    delete fFileHandler;
    fFileHandler = handler;
}

// ---- the document's operations

void TKFFileDocument::DoUpdateCommands()
{
    TKFDocument::DoUpdateCommands();
    // A clean document leaves the Revert command as the base class set it.
    if (fChangeCount != 0)
        KREnableCommand(KFRevertCommand, fFileHandler && fFileHandler->HasFile());
}

bool TKFFileDocument::WantsRecentFileEntry(int32_t, uint32_t&) { return false; }

bool TKFFileDocument::UsesFile(IKRFile* file)
{
    return fFileHandler && fFileHandler->IsSameFile(file);
}

void TKFFileDocument::OpenFile(uint32_t fileType, bool openAsCopy)
{
    if (!fFileHandler)
        return;
    if (IsStationery(fileType) || openAsCopy) {
        // The content is read from the source first; only then does an empty file object replace
        // it, so the handler no longer points at the stationery or the original. The change count
        // of 1 makes closing ask about saving even if nothing is edited.
        fFileHandler->Open(fileType);
        TKRCountedPtr<IKRFile> empty;
        KRNewFile(&empty);
        if (!empty)
            KR_THROW(KRErrOutOfMemory);
        fFileHandler->SetFile(empty);
        SetChangeCount(1);
        TKRString255 name;
        MakeUntitledName(name);
        SetName(name);
        return;
    }
    TKRCountedPtr<IKRFile> file;
    fFileHandler->GetFile(file);
    if (!file)
        return;
    TKRString255 name;
    file->GetName(name);
    TKFDocument::SetName(name);
    fFileHandler->Open(fileType);
    // The reset comes after the reading, so changes counted while the content loads do not leave
    // the document dirty.
    SetChangeCount(0);
}

void TKFFileDocument::DoSave(int32_t command)
{
    if (!fFileHandler)
        KR_THROW(KRErrWrongState);
    if (fSaveAsOnly)
        command = KFSaveAsCommand;
    // A name is needed unless a save, or a save on closing, can go to a lasting file of the
    // document's own. KFSaveCommand with a bound, non-temporary file gives askForName false and
    // plainSave true; on a temporary file it gives true and false.
    const bool askForName = !(fFileHandler->HasFile() && !IsFileTemporary() &&
                              (command == KFSaveCommand || command == KFCloseCommand));
    const bool isCopy = command == KFSaveACopyCommand;
    const bool plainSave = !askForName && !isCopy;
    // Only a save over the existing file is checked beforehand. With raiseErrors false a locked
    // file still asks the user, while other codes are dropped here and the save goes on.
    if (plainSave)
        CheckFileAccess(KFMenuTextStringList, kSavingAction, false);
    fFileHandler->SaveAs(command, askForName, plainSave, isCopy);
    // The document now lives in the file just saved and its temporary copy goes; after
    // a copy it still lives in the temporary file, and a document saved over its own
    // temporary file keeps that file.
    if (IsFileTemporary() && !isCopy) {
        TKRCountedPtr<IKRFile> file;
        fFileHandler->GetFile(file);
        // If the save landed in the temporary file itself, only the flag and the second file
        // object are dropped, because DeleteTemporaryFile would remove what was just written.
        if (file && fTemporaryFile && file->IsSameFile(fTemporaryFile))
            SetFileTemporary(false);
        else
            DeleteTemporaryFile();
    }
    // Not reached when SaveAs raises, so the next attempt is still forced to save as.
    fSaveAsOnly = 0;
}

void TKFFileDocument::CloseNow()
{
    // The windows closed on the way may hold the last references to the document.
    TKRCountedPtr<TKFDocument> keep(this);
    // The handler outlives the base's closing, so code that runs while windows close can still use
    // it. Once it is null, UsesFile answers false and DoSave raises KRErrWrongState.
    TKFDocument::CloseNow();
    if (IsFileTemporary())
        DeleteTemporaryFile();
    delete fFileHandler;
    fFileHandler = nullptr;
}

void TKFFileDocument::Revert()
{
    // An access error or a Cancel stops the revert before PrepareRevert runs. Both calls stand
    // outside the try block, so only a file found missing during the rereading is translated to
    // KFErrRevertFileMissing.
    CheckFileAccess(KFMenuTextStringList, kRevertingAction, true);
    PrepareRevert();
    try {
        if (fFileHandler && fFileHandler->HasFile()) {
            TKRCountedPtr<IKRFile> file;
            fFileHandler->GetFile(file);
            uint32_t fileType = 0;
            if (file)
                file->GetFileType(fileType);
            // Set before Open, so hooks that look at the kind during the reading find the open
            // command, however the document was created.
            fKind = KFOpenDocumentCommand;
            fFileHandler->Open(fileType);
        } else {
            HookSlot0();
        }
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrFileNotFound)
            KR_THROW(KFErrRevertFileMissing);
        throw;
    }
    SetChangeCount(0);
}

void TKFFileDocument::SetName(const TKRString& name) { TKFDocument::SetName(name); }

void TKFFileDocument::SetFileTemporary(bool flag)
{
    TKFDocument::SetFileTemporary(flag);
    if (!flag) {
        fTemporaryFile = nullptr;
        return;
    }
    TKRCountedPtr<IKRFile> file;
    if (fFileHandler)
        fFileHandler->GetFile(file);
    if (!file)
        KRThrow(KRErrBadParameter, KFFileDocumentSourcePath, kLineTemporaryWithoutFile);
    TKRDynamicString path;
    file->GetPathName(path);
    // A separate object with the same path keeps naming the temporary file after the handler moves
    // to another one, which lets DoSave compare the two.
    TKRCountedPtr<IKRFile> temporary;
    KRNewFile(&temporary);
    if (!temporary)
        KR_THROW(KRErrOutOfMemory);
    temporary->SetFullPathName(path.GetCString(), false);
    fTemporaryFile = temporary;
    if (TKFApplication* application = KFGetApplication())
        application->RemoveRecentFile(file);
}

// ---- hooks

TKFFileHandler* TKFFileDocument::CreateFileHandler(IKRFile* file)
{
    return new TKFFileHandler(this, file);
}

bool TKFFileDocument::SavesAsCopy(int32_t, uint32_t) { return false; }

bool TKFFileDocument::IsStationery(uint32_t) { return false; }

void TKFFileDocument::PrepareSave(IKRFile*, int32_t, bool&, uint32_t) {}

void TKFFileDocument::WriteToFile(IKRFile* file, uint32_t fileType, bool isCopy)
{
    // A document that handles the type itself gets the file object directly, with no permission,
    // stream or signature set up here, and must cope with a null file because the check comes
    // later.
    if (HandlesFileItself(0, fileType)) {
        WriteFileItself(file, fileType);
        return;
    }
    if (!file)
        KR_THROW(KRErrBadParameter);
    TKRfstream stream;
    // The permission is set before the stream opens the file. If that fails, opening is skipped
    // and result keeps the first error.
    KRErr result = file->SetPermission(KRFilePermissionWrite);
    if (result == KRNoErr)
        result = stream.OpenFile(file, KRFileStreamWindowSize, nullptr, KRTranscoderUTF8);
    if (result != KRNoErr)
        KR_THROW(result);
    stream.WriteSignature();
    WriteContent(stream, fileType, isCopy);
    // Closed here, not by the destructor, so that a write that failed at the end (a
    // full disk) is raised before the file can take anyone's place.
    result = stream.Close();
    if (result != KRNoErr)
        KR_THROW(result);
}

void TKFFileDocument::FileWritten(IKRFile*, uint32_t, bool) {}

bool TKFFileDocument::SaveDialogQuery(int32_t, intptr_t) { return false; }

void TKFFileDocument::FileSaved(const TKRString& name)
{
    SetChangeCount(0);
    // Compared first because SetName also renames every window; saving under the same name leaves
    // them alone.
    if (fName != name)
        SetName(name);
}

void TKFFileDocument::AddSaveFileTypes(int32_t, TKRFileTypeList*) {}

void TKFFileDocument::GetSaveFileTypes(int32_t command, TKRFileTypeList* list, uint32_t& fileType)
{
    AddSaveFileTypes(command, list);
    fileType = fFileType;
}

int32_t TKFFileDocument::SaveDialogFilter(int32_t kind, int32_t, intptr_t, intptr_t)
{
    return kind == 1 ? 2 : 1;
}

void TKFFileDocument::CheckFileAccess(int16_t listID, int16_t index, bool raiseErrors)
{
    const KRErr code = fFileHandler ? fFileHandler->CheckAccess(raiseErrors) : KRNoErr;
    if (code == KFErrFileLocked) {
        TKRString255 action;
        // A missing action text only leaves a gap in the question; the user is still asked.
        if (KRGetIndexedStringCurrent(action, listID, index) != KRNoErr)
            action.SetLength(0);
        // Button 1 unwinds the calling save or revert. Any other answer returns normally and lets
        // it continue, whatever raiseErrors says.
        if (KFShowAlertWithParams(KFAlertStringList, kLockedFileQuestion, fName, action,
                                  TKRDynamicString(), nullptr) == 1)
            KRThrow(KRNoErr, nullptr, 0); // Cancel: a silent stop
        return;
    }
    if (code != KRNoErr && raiseErrors)
        KR_THROW(code);
}

void TKFFileDocument::CloseFile()
{
    if (fFileHandler)
        fFileHandler->CloseFile();
}

TKFFileHandler* TKFFileDocument::GetFileHandler() { return fFileHandler; }

void TKFFileDocument::GetExtraText(TKRString& out) { out.SetLength(0); }

bool TKFFileDocument::HandlesFileItself(int32_t, uint32_t) { return false; }

void TKFFileDocument::HandlerNotice(intptr_t, intptr_t) {}

void TKFFileDocument::WriteContent(TKRiostream&, uint32_t, bool) {}

void TKFFileDocument::WriteFileItself(IKRFile*, uint32_t) {}

void TKFFileDocument::ReadContent(TKRiostream& stream, uint32_t)
{
    TKRDynamicString item;
    stream.ReadText(item);
}

void TKFFileDocument::ReadFileItself(IKRFile*, uint32_t) {}

void TKFFileDocument::SetFileType(int32_t, uint32_t fileType) { fFileType = fileType; }

void TKFFileDocument::DeleteFile()
{
    if (!fFileHandler || !fFileHandler->HasFile())
        return;
    TKRCountedPtr<IKRFile> file;
    fFileHandler->GetFile(file);
    if (file)
        file->Delete();
}

void TKFFileDocument::DeleteTemporaryFile()
{
    // Deletion comes first because SetFileTemporary(false) drops this object. A second call then
    // finds it null and touches nothing on disk.
    if (fTemporaryFile)
        fTemporaryFile->Delete();
    SetFileTemporary(false);
}

bool TKFFileDocument::ChooseSaveFile(int32_t command, IKRFile* file, uint32_t& fileType,
                                     const TKRString& prompt)
{
    TKRFileTypeList types;
    // Overwrites the caller's fileType before the dialog sees it, by default with the document's
    // current type.
    GetSaveFileTypes(command, &types, fileType);
    // The callbacks cast the void pointer straight back to TKFFileDocument, so it must be passed
    // as exactly that type.
    return KRChooseFileToSave(prompt, file, &types, fileType, KFSaveDialogFilterCallback, this,
                              KFSaveDialogQueryCallback, this);
}

// ---- the save dialog's callbacks

int32_t KFSaveDialogFilterCallback(int32_t phase, const TKRFileTypeList* types,
                                   uint32_t selectedType, void* document)
{
    TKRCountedPtr<TKFFileDocument> held(DocumentOf(document));
    // Without a document the answer is 1, the same as SaveDialogFilter's default for phases other
    // than 1.
    if (!held)
        return 1;
    return held->SaveDialogFilter(phase, 0, reinterpret_cast<intptr_t>(types),
                                  static_cast<intptr_t>(selectedType));
}

uint8_t KFSaveDialogQueryCallback(int32_t phase, const TKRString& name, void* document)
{
    TKRCountedPtr<TKFFileDocument> held(DocumentOf(document));
    if (!held)
        return 0;
    // An override receives the name's address as an integer and must cast it back to a const
    // TKRString pointer.
    return held->SaveDialogQuery(phase, reinterpret_cast<intptr_t>(&name)) ? 1 : 0;
}
