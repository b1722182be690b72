// Saving a document: the pending deletions and every modified resource go into the map
// of its resource file, which then writes itself through a temporary file; Save As first
// makes the chosen file a copy of the open one as it is on the disk, then saves there.
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRProgress.h"
#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "core/QMWindow.h"

namespace {

constexpr uint32_t kSaveAsFileType = KFCode("rsr ");
constexpr uint32_t kSaveAsCreator = KFCode("QLMR");

void Raise(KRErr err)
{
    if (err != KRNoErr)
        throw TKRException(err);
}

} // namespace

void TQMWindow::ApplyPendingDeletions()
{
    // The list stays as it is until the file is written.
    for (uint32_t i = 0; i < fPendingDeletions.GetCount(); ++i) {
        const PendingDeletion deletion = fPendingDeletions[i];
        TKRResourceHandle* handle = nullptr;
        if (fResourceFile->GetResourceHere(deletion.type, static_cast<int16_t>(deletion.fileID),
                                           handle, false) != KRNoErr ||
            !handle)
            continue;
        uint32_t attributes = 0;
        KRErr err = fResourceFile->GetAttributes(handle, attributes);
        if (err == KRNoErr && (attributes & QMAttributeProtected))
            err = fResourceFile->SetAttributes(handle, attributes & ~QMAttributeProtected);
        if (err == KRNoErr)
            err = fResourceFile->RemoveResource(handle);
        handle->Release();
        Raise(err);
    }
}

KRErr TQMWindow::Save(TKRResourceFile*)
{
    if (!fResourceFile)
        return SaveAs(0);
    // What the save changes in the map is undone unless the file is written: the
    // document then stays modified, with its marks, bytes and deletions, and the map
    // describes the file on the disk, which the failed write left as it was.
    const bool mapChanged = fResourceFile->IsMapChanged();
    uint8_t* before = nullptr;
    KRErr err = KRNoErr;
    try {
        before = fResourceFile->CopyMap();
        ApplyPendingDeletions();
        err = QMDatabase::Save(fResourceFile);
        if (err == KRNoErr) {
            TKRProgress progress;
            err = fResourceFile->Write(&progress);
        }
    } catch (const TKRException& e) {
        err = e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
    }
    if (err == KRNoErr) {
        KRFree(before);
        fPendingDeletions.RemoveElements(0, fPendingDeletions.GetCount());
    } else {
        fResourceFile->RestoreMap(before, mapChanged);
    }
    QMDatabase::FinishSave(err == KRNoErr);
    RedrawLists();
    return err;
}

KRErr TQMWindow::SaveAs(intptr_t)
{
    try {
        TKRCountedPtr<IKRFile> chosen;
        KRNewFile(&chosen);
        if (!chosen)
            KRThrow(KRErrBadParameter, QMDocumentSourcePath, QMDocumentLineNoSaveFile);
        TKRFileTypeList* types = QMGetSaveAsTypes();
        if (!types)
            KRThrow(KRErrBadParameter, QMDocumentSourcePath, QMDocumentLineNoSaveAsTypes);
        chosen->SetPathName("Untitled", false);
        uint32_t type = kSaveAsFileType;
        if (!KRChooseFileToSave(TKRDynamicString("Save As:"), chosen, types, type, nullptr, nullptr,
                                nullptr, nullptr))
            return KRErrSilent;
        // The document's own file: emptying it first would lose every resource.
        if (fFile && fResourceFile && chosen->IsSameFile(fFile))
            return Save(fResourceFile);

        Raise(TKRResourceFile::CreateEmpty(chosen, kSaveAsCreator, kSaveAsFileType));
        if (fResourceFile) {
            // The new file starts as a copy of the open one as the disk holds it; the
            // unsaved work goes into the copy alone, and the file the person left stays
            // byte for byte as it was.
            Raise(fFile->CopyTo(chosen));
            TKRResourceFile* old = fResourceFile;
            fResourceFile = nullptr;
            QMForgetOpenDocumentFile(old);
            old->SetWriteOnClose(false);
            delete old;
        }
        fFile = chosen;
        {
            TKRSaveResourceFile savedFile;
            TKRResourceFile* opened = new TKRResourceFile(chosen, true, false);
            const KRErr err = opened->GetOpenError();
            if (err != KRNoErr) {
                delete opened;
                throw TKRException(err);
            }
            try {
                QMAddOpenDocumentFile(opened);
            } catch (const TKRException&) {
                delete opened;
                throw;
            }
            fResourceFile = opened;
            fReadOnly = 0;
        }
        const KRErr saved = Save(fResourceFile);
        TKRDynamicString name;
        chosen->GetName(name);
        SetName(&name);
        return saved;
    } catch (const TKRException& e) {
        return e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed;
    }
}
