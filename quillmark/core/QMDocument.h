// The editor's document: one resource file opened for editing and shown in its window
// (TQMWindow), which lists the file's types and resources and holds the resource tree.
// The document hands the save commands to the window's root node, closes the editors of
// its resources with it and passes the editors' 'CDBE' on to it.
#pragma once

#include "KRCountedPtrHelper.h"
#include "core/KFDocument.h"

class IKRFile;
class TKFApplication;
class TKRResourceFile;
class TQMWindow;

class QMDocument : public TKFDocument {
public:
    // The application becomes the owner and next responder; the name is the file's
    // full path, or the framework's untitled name without a file.
    QMDocument(IKRFile* file, TKFApplication* application);
    ~QMDocument() override;

    // A document on the file (none: untitled) with its window loaded from 'Wind' 131
    // with the application's resources current, the file opened in it and the document
    // resource finder installed. A failure closes the window and raises; out stays empty.
    static void Create(TKRCountedPtr<QMDocument>& out, IKRFile* file, TKFApplication* application);

    // ---- the framework document's operations the document replaces
    // Counted, then the resource list redrawn.
    void NoteChange(int32_t change) override;
    // The document window: every editor closed and the window let go first.
    void CloseOwnedWindow(TKFBaseWindow* window) override;
    // Shows the document window.
    void CreateWindows() override;
    // 1030, 1031 and 1036 save into the open file, 1032 (or any of them without a file)
    // saves as; success clears the change count, a failure but a cancel is alerted.
    void DoSave(int32_t command) override;
    // Every editor closed and the window let go, then the framework's closing.
    void CloseAllWindows() override;
    // The framework's, then the tree's modified state cleared.
    void DiscardChanges() override;
    // The window's file.
    bool UsesFile(IKRFile* file) override;
    // 'CDBE' goes to the window.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFResponder::HandleMessage;

    // The open resource file, or null.
    virtual TKRResourceFile* GetResourceFile();
    // Every user-visible string of the document's resources, by type and resource, to
    // the file's path + ".strings" (Mac Roman, lines ending in CR). A file that cannot
    // be written is alerted with its path and the code, an earlier export kept; an
    // untitled document exports nothing.
    virtual void ExportStrings();

    TQMWindow* GetDocumentWindow() const { return fWindow.Get(); }

private:
    void LetWindowGo();

    TKRCountedPtr<TQMWindow> fWindow;
};
