// The file side of a file document: it holds the document's file, reads the file into
// the document, runs the save dialog, checks that the chosen file may be written and
// writes the document, by default into a temporary file beside the target that then
// takes the target's place in one step. The handler calls back into its document for
// everything that concerns content and file types. Every file document owns exactly
// one; it is not counted.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFile.h"

class TKFFileDocument;
class TKRString;

// Where the handler's and the file document's errors are raised from.
constexpr const char* KFFileDocumentSourcePath = "krf/KFFileDocument";

// The two steps of a safe save that no file object performs: the written bytes put
// on the disk, and the temporary file put in the target's place in one step. Tests
// install a set that fails on purpose.
class TKFSaveSteps {
public:
    virtual ~TKFSaveSteps() {}
    // The open file's bytes on the disk, not only in the system's cache.
    virtual KRErr FlushToDisk(IKRFile* file);
    // The closed file at temporaryPath takes the name targetPath in one step (a
    // missing target is fine); on failure both stay as they were. Never raises.
    virtual KRErr Replace(const TKRString& targetPath, const TKRString& temporaryPath);
};
// Answers the set installed before (null for the default); null puts the default
// back. User-interface thread only.
TKFSaveSteps* KFSetSaveSteps(TKFSaveSteps* steps);
TKFSaveSteps* KFGetSaveSteps();

// A free path beside the target for a safe save to write first: the target's name
// without a three-letter extension, then ".tmp", else a number from 0 to 99999 before
// ".tmp". Raises -1 without a target or when every name is taken. Creates nothing.
void KFMakeTemporaryPath(IKRFile* target, TKRString& outPath);

// Writes what a safe save wrote to the disk and closes it: the file is opened again
// when something closed it, flushed and closed. Raises the first failure.
void KFFlushAndCloseWrittenFile(IKRFile* file);

class TKFFileHandler {
public:
    TKFFileHandler(TKFFileDocument* document, IKRFile* file);
    // Closes and lets go of the file.
    virtual ~TKFFileHandler();
    TKFFileHandler(const TKFFileHandler&) = delete;
    TKFFileHandler& operator=(const TKFFileHandler&) = delete;

    // False unless the handler is bound to its file; then whether that is the file.
    virtual bool IsSameFile(IKRFile* file);
    // Reads the file into the document; nothing without a file object.
    virtual void Open(uint32_t fileType);
    // Through a file stream: Mac Roman unless the file starts with the UTF-8 signature.
    virtual void ReadFile(uint32_t fileType);
    // The document's WriteToFile.
    virtual void WriteFile(IKRFile* target, uint32_t fileType, bool isCopy);
    virtual void PrepareSave(IKRFile* target, int32_t command, bool& isCopy, uint32_t fileType);
    // The document's HandlerNotice.
    virtual void NotifyDocument(intptr_t a, intptr_t b);
    virtual void CloseFile();
    // KFMakeTemporaryPath.
    virtual void MakeTemporaryFile(IKRFile* target, TKRString& outPath);
    // False; the framework never asks.
    virtual bool ConfirmReplace(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e,
                                intptr_t f, intptr_t g, intptr_t h);
    // The save: the file chosen (by the dialog when asked for, or when saving as), its
    // access checked, written, and the document told.
    virtual void SaveAs(int32_t command, bool askForName, bool plainSave, bool isCopy);
    // Writes the target in place (save mode other than 0 and 1).
    virtual void WriteDirect(int32_t command, bool isCopy, bool plainSave, IKRFile* target,
                             uint32_t fileType);
    // Writes a temporary file beside the target, puts it on the disk and then in the
    // target's place in one step. On any failure the target's file is as it was, the
    // temporary file is gone and the target object names the target again.
    virtual void WriteViaTemporaryFile(int32_t command, bool isCopy, bool plainSave,
                                       IKRFile* target, uint32_t fileType);
    // 0: nothing keeps the file from being written; a subclass answers a code such as
    // KFErrFileLocked.
    virtual KRErr CheckAccess(bool raiseErrors);
    virtual bool HasFile();
    virtual void GetFile(TKRCountedPtr<IKRFile>& out);
    // Another file object: the old one is closed and the handler is no longer bound.
    virtual void SetFile(IKRFile* file);
    virtual void GetFileName(TKRString& out);
    virtual void SetFilePath(const TKRString& path);

    // Lets go of the file object.
    void ClearFile();
    int32_t GetSaveMode() const { return fSaveMode; }
    void SetSaveMode(int32_t mode) { fSaveMode = mode; }
    TKFFileDocument* GetDocument() const { return fDocument; }

private:
    uint8_t fHasFile;
    TKFFileDocument* fDocument;
    TKRCountedPtr<IKRFile> fFile;
    int32_t fSaveMode;
};
