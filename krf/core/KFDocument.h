// The framework's document: an owner of windows that sits in the responder chain
// between its windows and the application. It has a name its windows show in their
// titles, counts the changes made to it, answers the document commands (save, save
// as, save a copy, revert), asks whether to save before it closes and keeps itself in
// the process-wide list of open documents. It holds no content: the file document and
// the programs' own classes add content, files and saving.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "core/KFOwner.h"

class IKRFile;
class TKFBaseWindow;

// The document code's errors under their framework names.
constexpr KRErr KFErrRevertFileMissing = KRErrDocumentFileMissing; // 0x80017536
constexpr KRErr KFErrFileLocked = KRErrAskUser;                    // 0x80017537
constexpr KRErr KFErrNotThisDocument = KRErrViewOfOtherDocument;   // 0x80017538
constexpr KRErr KFErrCannotOpenDocument = KRErrCannotOpenDocument; // 0x80017539

// The document's type code of the base document: 'DOC '.
constexpr uint32_t KFDocumentTypeCode = 0x444F4320;

// Answers of AskSaveChanges.
enum : int32_t {
    KFSaveChangesSave = 1,
    KFSaveChangesCancel = 2,
    KFSaveChangesDiscard = 3,
};

// The document as other parts of the system see it.
class IKFDocument : public IKRUnknown {
public:
    virtual void GetName(TKRString& out) = 0;
    // Renames every window of the document as well.
    virtual void SetName(const TKRString& name) = 0;
    virtual uint32_t GetChangeCount() = 0;
    // Passing from clean (0) to dirty or back marks the application's menus dirty.
    virtual void SetChangeCount(uint32_t count) = 0;
    virtual bool IsFileTemporary() = 0;
    virtual void SetFileTemporary(bool flag) = 0;
    // Closes the document without asking.
    virtual void CloseDocument() = 0;

protected:
    ~IKFDocument() = default;
};

class TKFDocument : public TKFOwner, public IKFDocument {
public:
    // The process-wide current owner becomes the parent owner.
    TKFDocument();
    // Leaves the document list (a document must never stay listed once gone).
    ~TKFDocument() override;
    // A new base document into out (what out held is released).
    static void Create(TKRCountedPtr<TKFDocument>& out);

    // ---- IKRUnknown: the responder's
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- the owner's operations the document replaces
    // 1030, 1032 and 1033 post a save action (1032 while saveAsOnly is set), 1034 a
    // revert action; everything else goes to the action responder.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // Counts a change (an undo, 1101, takes one back); the parent owner hears when the
    // document becomes dirty or clean.
    void NoteChange(int32_t command) override;
    // The owner's, then the window takes the document's name and has the document as
    // its next responder.
    void AddWindow(TKFBaseWindow* window) override;
    // True when clean; otherwise the answer to the save-changes question.
    bool CanCloseWindows() override;
    // A listed window that closes its document leaves the list, and while the document
    // is still linked a close action for it is posted.
    void CloseOwnedWindow(TKFBaseWindow* window) override;

    // ---- IKFDocument
    void GetName(TKRString& out) override;
    void SetName(const TKRString& name) override;
    uint32_t GetChangeCount() override;
    void SetChangeCount(uint32_t count) override;
    bool IsFileTemporary() override;
    void SetFileTemporary(bool flag) override;
    void CloseDocument() override;

    // ---- the document's own operations
    virtual uint32_t GetDocumentTypeCode();
    // When true, an opened or saved file goes into the recent-files list.
    virtual bool WantsRecentFileEntry(int32_t kind, uint32_t& fileType);
    virtual void PrepareRevert();
    virtual bool UsesFile(IKRFile* file);
    // Called when the document is created or opened visibly, before it is shown.
    virtual void CreateWindows();
    virtual void ShowWindows();
    // Shows the notice when asked to, then brings every shown window forward.
    virtual void BringToFront(int32_t kind, TKFDocument* document);
    // KFSaveChangesSave, KFSaveChangesCancel or KFSaveChangesDiscard.
    virtual int32_t AskSaveChanges();
    virtual void OpenFile(uint32_t fileType, bool openAsCopy);
    // The windows whose show-at-open flag is set, in list order.
    virtual void ShowInitialWindows();
    // The untitled name of the template (list 10001, 8) with the run's next number.
    virtual void MakeUntitledName(TKRString& out);
    virtual void DoSave(int32_t command);
    // Raises KFErrNotThisDocument when the document is not this one.
    virtual void VerifySameDocument(intptr_t ignored, TKFDocument* document);
    // Once: closes every window, then disconnects the document.
    virtual void CloseAllWindows();
    // Once: closes the windows and leaves the document list; never asks.
    virtual void CloseNow();
    virtual void Revert();
    virtual void DiscardChanges();
    // The name as the menu's last item; the first window takes that item's index.
    virtual void AddToWindowMenu(int16_t menuID);
    // Appends the document to the document list; whether the list grew.
    virtual bool RegisterDocument();
    virtual void UnregisterDocument();

    // ---- plain members
    // The window's displayed name from its title template with the name in it.
    void ApplyNameToWindow(TKFBaseWindow* window, const TKRString& name);
    int16_t CountShownWindows();
    IKFDocument* AsInterface() { return this; }

    uint32_t GetKind() const { return fKind; }
    void SetKind(uint32_t kind) { fKind = kind; }
    bool IsOpenedVisibly() const { return fOpenedVisibly != 0; }
    void SetOpenedVisibly(bool flag) { fOpenedVisibly = flag; }
    TKFOwner* GetParentOwner() const { return fParentOwner.Get(); }
    bool IsSaveAsOnly() const { return fSaveAsOnly != 0; }
    void SetSaveAsOnly(bool flag) { fSaveAsOnly = flag; }
    void SetNoticeOnReopen(bool flag) { fNoticeOnReopen = flag; }
    bool IsClosed() const { return fClosed != 0; }
    bool AreWindowsClosing() const { return fClosingWindows != 0; }

protected:
    uint32_t fKind;
    uint8_t fOpenedVisibly;
    TKRCountedPtr<TKFOwner> fParentOwner;
    TKRString255 fName;
    uint32_t fChangeCount;
    uint8_t fNoticeOnReopen;
    uint8_t fClosingWindows;
    uint8_t fClosed;
    uint8_t fFileIsTemporary;
    uint8_t fSaveAsOnly;
};

// Performs the document's DoSave with the command.
class TKFSaveDocAction : public TKFAction {
public:
    TKFSaveDocAction(int32_t command, TKFDocument* document);
    void DoIt() override;
    TKFDocument* GetDocument() const { return fDocument; }

private:
    TKFDocument* fDocument; // the action's owner and target hold it
};

// Asks (list 10005, 7) and reverts the document on the first button.
class TKFRevertDocAction : public TKFAction {
public:
    TKFRevertDocAction(int32_t command, TKFDocument* document);
    void DoIt() override;
    TKFDocument* GetDocument() const { return fDocument; }

private:
    TKFDocument* fDocument;
};

// ---- the process-wide document list: plain pointers in the order registered

uint32_t KFCountDocuments();
// Null past the end.
TKFDocument* KFGetDocument(uint32_t index);
// The first listed document whose UsesFile answers true, with a reference; out is
// emptied first and stays empty when none does.
void KFFindDocumentForFile(IKRFile* file, TKRCountedPtr<TKFDocument>& out);
// Empties the list and frees its storage (shutdown).
void KFClearDocumentList();
// The number the next untitled name gets: 1 at the start of a run, never decreased
// within it. The reset starts the numbering of a new run (tests run many in one
// process).
int16_t KFGetUntitledCounter();
void KFResetUntitledCounter();
