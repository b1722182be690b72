/*
 * Reads a document from its file and saves it, normally so that a failed write leaves the old file
 * untouched. SaveAs picks the file, clears a read-only flag after asking, then hands the target to
 * WriteViaTemporaryFile or, for save modes other than 0 and 1, to WriteDirect; both leave the
 * content to the document. The temporary route finds a free name, writes, flushes, closes and then
 * swaps the files, with flush and swap steps that KFSetSaveSteps can replace. fHasFile records
 * whether the handler is bound to fFile, and a save that is not a copy binds it.
 */
#include "core/KFFileHandler.h"

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRPlatform.h"
#include "KRString.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFApplication.h"
#include "core/KFFileDocument.h"
#include "windows/KFAlert.h"

namespace {

// The lines the handler's errors name.
enum : int32_t {
    kLineSaveWithoutFile = 827,
    kLineClearReadOnly = 851,
    kLineWritePermission = 855,
    kLinePointAtTarget = 1034,
    kLineReplace = 1035,
};

constexpr int16_t kReadOnlyQuestion = 13; // of the alert list
// The file layer's longest name less the room for five digits and ".tmp".
constexpr uint32_t kTemporaryBaseLength = 241;
// Five digits at most, so the longest candidate name has 241 + 5 + 4 = 250 characters.
constexpr int32_t kLastTemporaryNumber = 99999;
constexpr KRErr kNoTemporaryName = -1;

TKFSaveSteps gDefaultSteps;
// Null means gDefaultSteps is in use. The pointer is borrowed: nothing here deletes an installed
// set, so it must stay alive until another one replaces it.
TKFSaveSteps* gSteps = nullptr;

void RaiseIf(KRErr result, int32_t line)
{
    if (result != KRNoErr)
        KRThrow(result, KFFileDocumentSourcePath, line);
}

void RaiseIf(KRErr result)
{
    if (result != KRNoErr)
        KRThrow(result, KFFileDocumentSourcePath, 0);
}

// Removes what a failed save left at the temporary path, without raising.
void DeleteTemporary(IKRFile* file)
{
    // Closed first, because the system may refuse to delete a file that is still open.
    file->Close();
    if (file->Exists())
        file->Delete();
}

} // namespace

// ---- the save steps

KRErr TKFSaveSteps::FlushToDisk(IKRFile* file)
{
    return file ? KRPlatformFlushFile(file->GetPlatformHandle()) : KRErrBadParameter;
}

KRErr TKFSaveSteps::Replace(const TKRString& targetPath, const TKRString& temporaryPath)
{
    return KRPlatformReplaceFile(targetPath.GetCString(), temporaryPath.GetCString());
}

TKFSaveSteps* KFSetSaveSteps(TKFSaveSteps* steps)
{
    TKFSaveSteps* before = gSteps;
    gSteps = steps;
    return before;
}

TKFSaveSteps* KFGetSaveSteps() { return gSteps ? gSteps : &gDefaultSteps; }

void KFFlushAndCloseWrittenFile(IKRFile* file)
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    // The flush needs an open file, and a document that handles its file itself may have closed
    // it.
    if (!file->IsOpen()) {
        RaiseIf(file->SetPermission(KRFilePermissionReadWrite));
        RaiseIf(file->Open());
    }
    const KRErr flushed = KFGetSaveSteps()->FlushToDisk(file);
    // Closed before either result is raised, so a failed flush does not leave the file open. When
    // both fail, the flush error is the one reported.
    const KRErr closed = file->Close();
    RaiseIf(flushed);
    RaiseIf(closed);
}

// ---- construction

TKFFileHandler::TKFFileHandler(TKFFileDocument* document, IKRFile* file)
    : fHasFile(0), fDocument(document), fFile(file), fSaveMode(1)
{
}

TKFFileHandler::~TKFFileHandler()
{
    if (fFile) {
        // In a destructor the call reaches this class's CloseFile, not a subclass's override.
        CloseFile();
        fFile = nullptr;
    }
}

// ---- the file

bool TKFFileHandler::IsSameFile(IKRFile* file)
{
    return fHasFile && fFile && file && fFile->IsSameFile(file);
}

bool TKFFileHandler::HasFile() { return fHasFile != 0; }

void TKFFileHandler::GetFile(TKRCountedPtr<IKRFile>& out) { out = fFile.Get(); }

void TKFFileHandler::SetFile(IKRFile* file)
{
    // Setting the same object again must not close it or undo the binding.
    if (file == fFile.Get())
        return;
    CloseFile();
    fFile = file;
    fHasFile = 0;
}

void TKFFileHandler::ClearFile()
{
    // Drops the reference without calling Close, unlike SetFile; a caller that wants the file
    // closed calls CloseFile first.
    fFile = nullptr;
    fHasFile = 0;
}

void TKFFileHandler::GetFileName(TKRString& out)
{
    if (fFile)
        fFile->GetName(out);
}

void TKFFileHandler::SetFilePath(const TKRString& path)
{
    if (fFile)
        fFile->SetFullPathName(path.GetCString(), false);
}

void TKFFileHandler::CloseFile()
{
    if (fFile)
        fFile->Close();
}

KRErr TKFFileHandler::CheckAccess(bool) { return KRNoErr; }

void TKFFileHandler::NotifyDocument(intptr_t a, intptr_t b) { fDocument->HandlerNotice(a, b); }

bool TKFFileHandler::ConfirmReplace(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                    intptr_t, intptr_t)
{
    return false;
}

// ---- reading

void TKFFileHandler::Open(uint32_t fileType)
{
    if (!fFile)
        return;
    // The first argument is 1 for reading; the write methods pass 0. Such a document gets the file
    // unopened and counts as bound afterwards without a check that the file exists.
    if (fDocument->HandlesFileItself(1, fileType)) {
        fDocument->ReadFileItself(fFile, fileType);
        fHasFile = 1;
        return;
    }
    fHasFile = fFile->Exists();
    try {
        ReadFile(fileType);
    } catch (...) {
        // ReadFile can raise with the file already open on the stream; closing it here keeps it
        // from staying locked or held.
        CloseFile();
        throw;
    }
    fFile->Close();
}

void TKFFileHandler::ReadFile(uint32_t fileType)
{
    TKRfstream stream;
    RaiseIf(fFile->SetPermission(KRFilePermissionRead));
    RaiseIf(stream.OpenFile(fFile, KRFileStreamWindowSize, nullptr, KRTranscoderMacRoman));
    // Must come before the content is read: a UTF-8 signature replaces the Mac Roman default set
    // by OpenFile.
    stream.ReadSignature();
    fDocument->ReadContent(stream, fileType);
}

// ---- writing

void TKFFileHandler::WriteFile(IKRFile* target, uint32_t fileType, bool isCopy)
{
    fDocument->WriteToFile(target, fileType, isCopy);
}

void TKFFileHandler::PrepareSave(IKRFile* target, int32_t command, bool& isCopy, uint32_t fileType)
{
    fDocument->PrepareSave(target, command, isCopy, fileType);
}

void TKFFileHandler::MakeTemporaryFile(IKRFile* target, TKRString& outPath)
{
    KFMakeTemporaryPath(target, outPath);
}

void KFMakeTemporaryPath(IKRFile* target, TKRString& outPath)
{
    if (!target)
        KR_THROW(kNoTemporaryName);
    TKRDynamicString base, folder;
    RaiseIf(target->GetName(base));
    RaiseIf(target->GetFolderPath(folder));
    // An empty name is answered with -1 directly, since the backward search would otherwise start
    // at index -1. For "report.txt" dot is 6 and the base becomes "report".
    const int32_t dot =
        base.IsEmpty() ? -1
                       : base.FindCharBackward('.', static_cast<int32_t>(base.GetCharCount()) - 1);
    if (dot >= 0)
        base.Delete(dot, 4); // the dot and at most three characters after it
    // Cuts from the front, so the end of a long name survives: of 250 characters the first 9 go.
    if (base.GetCharCount() > kTemporaryBaseLength)
        base.Delete(0, static_cast<int32_t>(base.GetCharCount() - kTemporaryBaseLength));

    TKRCountedPtr<IKRFile> candidate;
    KRNewFile(&candidate);
    if (!candidate)
        KR_THROW(KRErrOutOfMemory);
    TKRDynamicString path(folder);
    path.Append(base);
    path.Append(TKRDynamicString(".tmp"));
    // Each round tests the path built by the round before. For "report" round 0 tests report.tmp,
    // round 1 report0.tmp, and round 100000 report99999.tmp; if that is taken too, n exceeds the
    // last number and the search raises.
    for (int32_t n = 0;; ++n) {
        if (candidate->SetFullPathName(path.GetCString(), false) == KRNoErr && !candidate->Exists())
            break;
        if (n > kLastTemporaryNumber)
            KR_THROW(kNoTemporaryName);
        TKRDynamicString number;
        number.SetInteger(n);
        path = folder;
        path.Append(base);
        path.Append(number);
        path.Append(TKRDynamicString(".tmp"));
    }
    // Set only once a free name is found; a raise leaves the caller's text as it was.
    outPath = path;
}

void TKFFileHandler::SaveAs(int32_t command, bool askForName, bool plainSave, bool isCopy)
{
    TKFApplication* application = KFGetApplication();
    TKRCountedPtr<IKRFile> chosen;
    KRNewFile(&chosen);
    if (!chosen)
        KR_THROW(KRErrOutOfMemory);
    TKRFileTypeList types;
    uint32_t fileType = KRAnyFileType;
    fDocument->GetSaveFileTypes(command, &types, fileType);

    bool showDialog = askForName;
    // Saving as, with an existing file, starts the dialog at that file and shows it even when
    // askForName is false.
    if (command == KFSaveAsCommand && fFile && fFile->Exists()) {
        RaiseIf(chosen->SetFromFile(fFile));
        showDialog = true;
    } else {
        TKRDynamicString path;
        if (application)
            application->GetSaveFolderPath(path);
        TKRString255 name;
        fDocument->GetName(name);
        path.Append(name);
        // Only a suggestion for the dialog: without one, chosen is overwritten from fFile below.
        chosen->SetFullPathName(path.GetCString(), false);
    }

    if (!showDialog) {
        if (!fFile)
            KRThrow(KRErrBadParameter, KFFileDocumentSourcePath, kLineSaveWithoutFile);
        RaiseIf(chosen->SetFromFile(fFile));
        // The file's own type wins over the document's suggestion, but only if it can be read.
        uint32_t ownType = 0;
        if (chosen->GetFileType(ownType) == KRNoErr)
            fileType = ownType;
    } else if (!KRChooseFileToSave(TKRDynamicString(), chosen, &types, fileType,
                                   KFSaveDialogFilterCallback, fDocument, KFSaveDialogQueryCallback,
                                   fDocument)) {
        KRThrow(KRNoErr, nullptr, 0); // cancelled: a silent stop
    }
    fDocument->SetFileType(command, fileType);

    TKRFileInfo info;
    // A file that does not exist yet, or whose info cannot be read, skips the question.
    if (chosen->Exists() && chosen->ReadInfo(info) == KRNoErr && info.isReadOnly) {
        TKRString255 name;
        chosen->GetName(name);
        if (KFShowAlertWithParams(KFAlertStringList, kReadOnlyQuestion, name, TKRDynamicString(),
                                  TKRDynamicString(), nullptr) == 1)
            KR_THROW(KRErrSilent);
        // The info just read is written back with this one flag changed, so the other attributes
        // keep their values.
        info.isReadOnly = false;
        RaiseIf(chosen->SetInfo(info), kLineClearReadOnly);
    }
    RaiseIf(chosen->SetPermission(KRFilePermissionWrite), kLineWritePermission);

    // isCopy goes by reference, so the document may change it here; SavesAsCopy can afterwards
    // turn it on but not off.
    PrepareSave(chosen, command, isCopy, fileType);
    if (fDocument->SavesAsCopy(command, fileType))
        isCopy = true;
    if (fSaveMode == 0 || fSaveMode == 1)
        WriteViaTemporaryFile(command, isCopy, plainSave, chosen, fileType);
    else
        WriteDirect(command, isCopy, plainSave, chosen, fileType);

    if (!isCopy) {
        if (!fFile) {
            KRNewFile(&fFile);
            if (!fFile)
                KR_THROW(KRErrOutOfMemory);
        }
        // Copies the location into the existing object instead of replacing it, so holders of a
        // pointer from GetFile see the new location too.
        RaiseIf(fFile->SetFromFile(chosen));
        TKRString255 name;
        chosen->GetName(name);
        fDocument->FileSaved(name);
        fHasFile = 1;
        TKRDynamicString folder;
        if (application && chosen->GetFolderPath(folder) == KRNoErr)
            application->SetSaveFolder(folder);
    }
    // Outside the isCopy test: a saved copy can become a recent file as well.
    if (application && fDocument->WantsRecentFileEntry(command, fileType)) {
        TKRCountedPtr<IKRFile> recent;
        KRNewFile(&recent);
        if (recent && recent->SetFromFile(chosen) == KRNoErr)
            application->AddRecentFile(recent, fileType);
    }
}

void TKFFileHandler::WriteDirect(int32_t, bool isCopy, bool, IKRFile* target, uint32_t fileType)
{
    // The target may be the handler's own file, which must not be open while it is rewritten.
    CloseFile();
    // Another file at the target is removed and created anew; the handler's own file is kept and
    // opened in place.
    if (target->Exists() && !(fFile && target->IsSameFile(fFile)))
        RaiseIf(target->Delete());
    try {
        if (!fDocument->HandlesFileItself(0, fileType)) {
            if (!target->Exists())
                RaiseIf(target->Create());
            RaiseIf(target->Open());
        }
        WriteFile(target, fileType, isCopy);
    } catch (const TKRException& e) {
        target->Close();
        // KRNoErr marks a silent stop, such as a cancel, and leaves the target there; a real error
        // removes the partly written file.
        if (e.GetCode() != KRNoErr)
            target->Delete();
        throw;
    }
    target->Close();
    fDocument->FileWritten(target, fileType, isCopy);
}

void TKFFileHandler::WriteViaTemporaryFile(int32_t, bool isCopy, bool, IKRFile* target,
                                           uint32_t fileType)
{
    TKRDynamicString targetPath, temporaryPath;
    // Kept because the target object itself is pointed at the temporary path while writing, and
    // needs the way back.
    RaiseIf(target->GetPathName(targetPath));
    MakeTemporaryFile(target, temporaryPath);
    RaiseIf(target->SetFullPathName(temporaryPath.GetCString(), false));

    // The temporary file is written, on the disk and closed, or it goes.
    try {
        if (!fDocument->HandlesFileItself(0, fileType))
            RaiseIf(target->Create());
        WriteFile(target, fileType, isCopy);
        // Flushed before the swap, so the target's name is not given to bytes that are still only
        // in the cache.
        KFFlushAndCloseWrittenFile(target);
        fDocument->FileWritten(target, fileType, isCopy);
        RaiseIf(target->SetFullPathName(targetPath.GetCString(), false), kLinePointAtTarget);
    } catch (...) {
        // Must precede the next line: once target names the real path again, this call would
        // delete the user's old file.
        DeleteTemporary(target);
        target->SetFullPathName(targetPath.GetCString(), false);
        throw;
    }

    // One step: the old file stays whole until the new one has its name.
    const KRErr replaced = KFGetSaveSteps()->Replace(targetPath, temporaryPath);
    // The target object already names the real file here, so a separate object is made to remove
    // the temporary one.
    if (replaced != KRNoErr) {
        TKRCountedPtr<IKRFile> temporary;
        KRNewFile(&temporary);
        if (temporary && temporary->SetFullPathName(temporaryPath.GetCString(), false) == KRNoErr)
            DeleteTemporary(temporary);
        KRThrow(replaced, KFFileDocumentSourcePath, kLineReplace);
    }
}
