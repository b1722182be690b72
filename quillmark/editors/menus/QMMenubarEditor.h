// The menubar editor: an 'MBAR' resource, the ordered menu ids of a menu bar, edited
// row by row. Each row is a small part tree of the program's resources ('Node' 203)
// with the row's position ('MIdx') and an edit text holding the id ('MEnt'); the
// buttons 'NewM' and 'DelM' add and delete rows. Adding, deleting and changing an id
// are undoable in the window's history.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "parts/KFNodePart.h"

class TKFEditTextPart;

// Where the menubar editor's errors are raised from, and the lines they name.
constexpr const char* QMMenubarEditorSourcePath = "quillmark/editors/QMMenubarEditor";
enum : int32_t {
    QMMenubarEditorLineNoWindow = 212,
    QMMenubarEditorLineNoList = 236,
    QMMenubarEditorLineNoDeleteButton = 238,
    QMMenubarEditorLineNoRow = 301,
};

// The program's part trees and the parts the window finds.
constexpr int16_t QMMenubarWindowID = 12012;
constexpr int16_t QMMenubarRowID = 203;
constexpr uint32_t QMMenubarListID = 0x4D4C6973; // 'MLis'
constexpr uint32_t QMNewMenuID = 0x4E65774D;     // 'NewM'
constexpr uint32_t QMDeleteMenuID = 0x44656C4D;  // 'DelM'
constexpr uint32_t QMMenuIndexID = 0x4D496478;   // 'MIdx'
constexpr uint32_t QMMenuEntryID = 0x4D456E74;   // 'MEnt'
// The part ID the first row takes; each new row the next.
constexpr int32_t QMFirstMenubarRowID = 2000;
// What a row sends up its chain when it is brought to the front.
constexpr uint32_t QMMenubarRowFrontMessage = 23246;

// The commands of the undoable edits.
enum : int32_t {
    QMMenubarChangeCommand = 31001,
    QMMenubarNewCommand = 31002,
    QMMenubarDeleteCommand = 31003,
};

class QMMenubarEditor : public QMEditor {
public:
    QMMenubarEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMMenubarEditor() override;

    // 'Wind' 12012 of the program's resources with TQMMenubarWindow's own class switched
    // on, titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

// A row of the bar: a node part that makes itself the window's current row when it
// comes to the front.
class TQMMenuEntryNodePart : public TKFNodePart {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<TQMMenuEntryNodePart>& out);
    const char* GetClassName() override;
    using TKFNodePart::HandleMessage;
    // 'BFRe': message 23246 up the chain first, then the node part's.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
};

class TQMMenubarWindow : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMMenubarWindow();
    ~TQMMenubarWindow() override;
    static void Create(TKRCountedPtr<TQMMenubarWindow>& out);
    const char* GetClassName() override;

    // ---- the editor window's operations
    // One row per id, appended in record order. A count from 0x8000 up is an empty bar;
    // a count reaching past the bytes is refused (KRErrBadFormat) before any row
    // changes. The rows shown before and the history go.
    void LoadData(const void* bytes, uint32_t size) override;
    // 2 + 2n bytes: the count and the ids; the history is cleared once they are made.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then 'MLis' kept and 'DelM' disabled.
    void ReadSubParts(TKRiostream& stream) override;
    using TQMEditorWindow::HandleMessage;
    // 23246 from a row; message 5 of 'DelM', 'NewM' and 'MEnt'.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the rows
    // A row holding the id at the position: -1 is 0, a row's position puts it before
    // that row, anything else last.
    void AddMenu(int32_t position, int16_t id);
    // Nothing outside the rows.
    void RemoveMenu(int32_t position);
    void SetMenuID(int32_t position, int16_t id);
    // -1 without rows; the last row while none was made current; the current row's
    // position, or 0 when no row has its part ID.
    int32_t CurrentRowPosition();
    // Each row's 'MIdx' shows its position from 0.
    void RenumberMenuRows();

    uint32_t CountMenus() const { return fIDs.GetCount(); }
    int16_t GetMenuID(uint32_t position) const { return fIDs[position]; }
    TKFNodePart* GetList() const { return fList.Get(); }
    // Null outside the rows.
    TKFNodePart* GetRow(int32_t position) const;
    TKFEditTextPart* GetRowEntry(int32_t position) const;
    int32_t GetCurrentRowID() const { return fCurrentRowID; }

private:
    void EnableDelete(bool enabled);
    void ShowInRow(TKFLeafPart* row, int16_t id);
    void RemoveAllRows();

    TKRCountedPtr<TKFNodePart> fList;
    TKRArray<int16_t> fIDs;
    int32_t fCurrentRowID;
    int32_t fRowCounter;
    uint8_t fSyncing;
};
