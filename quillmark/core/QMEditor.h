// The base of every resource editor: a framework document that edits the bytes of one
// resource node in one editor window. It is made by a creator for the node, builds and
// places its window, loads the node's bytes into it, hands the edited bytes back to the
// node, asks (or not, as the preferences say) before it closes with unsaved changes,
// and tells the resource-file document when it goes. Each editor class supplies its
// window; each window class loads and produces the bytes.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "core/KFDocument.h"
#include "core/QMClassRegistrations.h"

class QMDocument;
class QMResourceDatabase;
class TQMEditorWindow;

// Where the editor's errors are raised from, and the lines they name.
constexpr const char* QMEditorSourcePath = "quillmark/core/QMEditor";
enum : int32_t {
    QMEditorLineNoWindow = 447,
    QMEditorLineShowWithoutNode = 464,
    QMEditorLineCloseWithoutNode = 493,
    QMEditorLineRevertWithoutNode = 521,
    QMEditorLineSaveWithoutNode = 529,
};

// The message an editor sends its resource-file document when its window closed
// (data: the editor).
constexpr uint32_t QMEditorClosedMessage = 0x43444245; // 'CDBE'

// Where a new editor window's top-left corner goes before the cascade places it.
constexpr int32_t QMEditorWindowStartH = 600;
constexpr int32_t QMEditorWindowStartV = 50;

class QMEditor : public TKFDocument {
public:
    // The document becomes the owner (counted) and the title the name.
    QMEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    // The window goes first.
    ~QMEditor() override;

    // ---- the framework document's operations the editor replaces
    // Save (1030) and Save As (1032) go on to the resource-file document, which saves
    // the whole file; everything else is the framework's.
    bool DoCommand(int32_t command) override;
    // The editor's own window: the node takes the unsaved bytes and lets the editor
    // go, the document hears 'CDBE' and a close action for the editor is posted.
    // Other windows are the framework's.
    void CloseOwnedWindow(TKFBaseWindow* window) override;
    // CreateEditorWindow, its top-left corner at (600, 50), added to the editor.
    void CreateWindows() override;
    // The node's bytes into the window, then the cascade places and shows it.
    void ShowWindows() override;
    // With the preferences' close behaviour 1 the framework's question; otherwise
    // Save, unasked.
    int32_t AskSaveChanges() override;
    // The node takes the editor's unsaved bytes; the change count becomes 0.
    void DoSave(int32_t command) override;
    // Closes the window.
    void CloseAllWindows() override;
    // The node's bytes into the window again; the change count becomes 0.
    void Revert() override;

    // ---- the editor's own operations
    using TKFDocument::BringToFront;
    virtual void BringToFront(bool flag);
    // The editor's window into out, loaded from its 'Wind' resource with its own class
    // switched on. The base raises KRErrPureVirtualCall.
    virtual void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out);

    // The window's bytes (KRFree) and their size, null and 0 without a window; the
    // change count becomes 0.
    void* GetData(uint32_t& size);
    using TKFOwner::GetWindow;
    void GetWindow(TKRCountedPtr<TQMEditorWindow>& out);
    TQMEditorWindow* GetEditorWindow() const { return fWindow.Get(); }
    QMResourceDatabase* GetNode() const { return fNode; }
    // The resource-file document the editor belongs to, or null.
    QMDocument* GetOwnerDocument() const;

    // The program's 'Wind' of the id loaded as the editor's window of class Window
    // (QMLoadEditorWindow, which raises at the caller's source and line) and titled with
    // the editor's name.
    template <class Window>
    void LoadTitledWindow(int16_t id, const char* sourcePath, int32_t line,
                          TKRCountedPtr<Window>& window)
    {
        QMLoadEditorWindow(id, sourcePath, line, window);
        TKRDynamicString title;
        GetName(title);
        window->SetName(title);
    }

protected:
    TKRCountedPtr<TQMEditorWindow> fWindow;
    // Not counted: the node holds the editor.
    QMResourceDatabase* fNode;
};

// The cascade's next position and column start as at the start of a run; tests run
// many in one process.
void QMResetEditorCascade();
