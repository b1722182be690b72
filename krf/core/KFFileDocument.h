// The document that lives in a file. It adds to the document a file type and a file
// handler that holds the file and does the opening and saving, the file side of the
// document commands, the rule that a document opened from a temporary file is saved
// under a new name, and hooks through which a program's class reads and writes its
// content: by default through a text stream over the file (written in UTF-8 with its
// signature, read as Mac Roman unless the file starts with that signature).
#pragma once

#include <cstdint>

#include "KRFileDialogs.h"
#include "core/KFDocument.h"

class TKFFileHandler;
class TKRFileTypeList;
class TKRiostream;

class TKFFileDocument : public TKFDocument {
public:
    // A null file gets a new empty file object.
    explicit TKFFileDocument(IKRFile* file);
    ~TKFFileDocument() override;
    // A new file document for the file into out (what out held is released).
    static void Create(IKRFile* file, TKRCountedPtr<TKFFileDocument>& out);

    // ---- the document's operations it replaces
    // Revert only while modified and bound to a file.
    void DoUpdateCommands() override;
    bool WantsRecentFileEntry(int32_t kind, uint32_t& fileType) override;
    bool UsesFile(IKRFile* file) override;
    // A stationery type or a copy makes an untitled, modified copy of the file;
    // otherwise the document takes the file's name and reads it.
    void OpenFile(uint32_t fileType, bool openAsCopy) override;
    void DoSave(int32_t command) override;
    // Also deletes a temporary file and lets go of the handler.
    void CloseNow() override;
    // Reads the file again; a missing file is raised as KFErrRevertFileMissing.
    void Revert() override;
    void SetName(const TKRString& name) override;
    // Set: a separate object names the temporary file, which leaves the recent files.
    void SetFileTemporary(bool flag) override;

    // ---- its own operations
    virtual TKFFileHandler* CreateFileHandler(IKRFile* file);
    // When true a save keeps the document's file and name as they were.
    virtual bool SavesAsCopy(int32_t command, uint32_t fileType);
    // When true opening a file of the type makes an untitled copy.
    virtual bool IsStationery(uint32_t fileType);
    virtual void PrepareSave(IKRFile* file, int32_t command, bool& isCopy, uint32_t fileType);
    // Through a UTF-8 file stream that starts with the signature, unless the document
    // writes the file itself. A failed write, flush or close is raised.
    virtual void WriteToFile(IKRFile* file, uint32_t fileType, bool isCopy);
    virtual void FileWritten(IKRFile* file, uint32_t fileType, bool isCopy);
    virtual bool SaveDialogQuery(int32_t a, intptr_t b);
    // Clean, and named after the file.
    virtual void FileSaved(const TKRString& name);
    virtual void AddSaveFileTypes(int32_t command, TKRFileTypeList* list);
    virtual void GetSaveFileTypes(int32_t command, TKRFileTypeList* list, uint32_t& fileType);
    virtual int32_t SaveDialogFilter(int32_t kind, int32_t reserved, intptr_t a, intptr_t b);
    // A locked file asks (list 10005, 3) and Cancel stops silently; other codes are
    // raised when asked to.
    virtual void CheckFileAccess(int16_t listID, int16_t index, bool raiseErrors);
    virtual void CloseFile();
    virtual TKFFileHandler* GetFileHandler();
    virtual void GetExtraText(TKRString& out);
    // Direction 1 reading, 0 writing: when true the document reads or writes the file
    // object itself.
    virtual bool HandlesFileItself(int32_t direction, uint32_t fileType);
    virtual void HandlerNotice(intptr_t a, intptr_t b);
    virtual void WriteContent(TKRiostream& stream, uint32_t fileType, bool isCopy);
    virtual void WriteFileItself(IKRFile* file, uint32_t fileType);
    // Reads one text item and drops it.
    virtual void ReadContent(TKRiostream& stream, uint32_t fileType);
    virtual void ReadFileItself(IKRFile* file, uint32_t fileType);
    virtual void SetFileType(int32_t command, uint32_t fileType);
    // The handler's file, from the disk.
    virtual void DeleteFile();
    virtual void DeleteTemporaryFile();

    // The platform's save dialog with the document's type list and callbacks.
    bool ChooseSaveFile(int32_t command, IKRFile* file, uint32_t& fileType,
                        const TKRString& prompt);
    uint32_t GetFileType() const { return fFileType; }
    IKRFile* GetTemporaryFile() const { return fTemporaryFile.Get(); }
    const int32_t* GetPageGeometry() const { return fPageGeometry; }

protected:
    // The handler made again by CreateFileHandler, on the same file. A class that
    // answers CreateFileHandler with a handler of its own calls this from its
    // constructor: the base constructor reaches only the base's CreateFileHandler.
    void RecreateFileHandler();

    uint32_t fFileType;
    TKFFileHandler* fFileHandler;
    int32_t fPageGeometry[6];
    TKRCountedPtr<IKRFile> fTemporaryFile;
};

// The save dialog's callbacks; the value is the document.
int32_t KFSaveDialogFilterCallback(int32_t phase, const TKRFileTypeList* types,
                                   uint32_t selectedType, void* document);
uint8_t KFSaveDialogQueryCallback(int32_t phase, const TKRString& name, void* document);
