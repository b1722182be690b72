// The framework's own actions on documents and on the application as a whole. Each is
// owned by the application (its action-responder side performs it), cannot be undone,
// has no target and is deleted once performed.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "core/KFAction.h"

#include "core/KFDocument.h"

class IKRFile;

// A new document of kind command - 1010.
class TKFNewDocumentAction : public TKFAction {
public:
    explicit TKFNewDocumentAction(int32_t command);
    void DoIt() override;
};

// The base of the actions on a file.
class TKFDocAction : public TKFAction {
public:
    TKFDocAction(int32_t command, IKRFile* file);
    ~TKFDocAction() override;

    IKRFile* GetFile() const { return fFile.Get(); }

private:
    TKRCountedPtr<IKRFile> fFile;
};

class TKFOpenDocAction : public TKFDocAction {
public:
    TKFOpenDocAction(int32_t command, IKRFile* file, uint32_t fileType, bool rememberFolder,
                     bool openFlag, bool saveAsOnly);
    // Opens the file; a remembered folder becomes the open folder.
    void DoIt() override;

    uint32_t GetFileType() const { return fFileType; }
    bool RemembersFolder() const { return fRememberFolder != 0; }
    bool GetOpenFlag() const { return fOpenFlag != 0; }
    bool IsSaveAsOnly() const { return fSaveAsOnly != 0; }

private:
    uint32_t fFileType;
    uint8_t fRememberFolder;
    uint8_t fOpenFlag;
    uint8_t fSaveAsOnly;
};

class TKFPrintDocAction : public TKFDocAction {
public:
    TKFPrintDocAction(int32_t command, IKRFile* file);
    void DoIt() override;
};

class TKFCloseDocAction : public TKFAction {
public:
    TKFCloseDocAction(int32_t command, TKFDocument* document);
    ~TKFCloseDocAction() override;
    void DoIt() override;

    TKFDocument* GetDocument() const { return fDocument.Get(); }

private:
    TKRCountedPtr<TKFDocument> fDocument;
};

// Sets the quit flag and closes everything; a refusal or a failure clears the flag.
class TKFQuitAction : public TKFAction {
public:
    explicit TKFQuitAction(int32_t command);
    void DoIt() override;
};

class TKFAboutBoxAction : public TKFAction {
public:
    explicit TKFAboutBoxAction(int32_t command);
    void DoIt() override;
};

// Command 3101; a queued one is replaced by the newer.
class TKFRebuildMenusAction : public TKFAction {
public:
    TKFRebuildMenusAction();
    void DoIt() override;
};

// Command 3100; not queued while one waits.
class TKFUpdateAction : public TKFAction {
public:
    TKFUpdateAction();
    void DoIt() override;
};
