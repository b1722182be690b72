// The window of an editor whose resource is an ordered list of records shown in a list
// part ('LEdt'): a row a record, numbered "1)", "2)", ... with the record's name, a "*"
// on a changed one. Rows are added, deleted, moved and committed here; a subclass makes,
// inserts, removes and fills its own records and reads them from its controls.
#pragma once

#include <cstdint>

#include "core/QMDatabase.h"
#include "core/QMEditorWindow.h"

class TKFListPart;
struct KFListMessageRecord;

constexpr uint32_t QMRecordListID = 0x4C456474; // 'LEdt'

// The commands of the window and the changes it notes.
enum : int32_t {
    QMRecordDeleteCommand = 1106,
    QMRecordAddCommand = 2001,
    QMRecordCommitChange = 23211,
    QMRecordAddChange = 23212,
    QMRecordDeleteChange = 23213,
    QMRecordMoveChange = 23215,
};

// The row's look.
constexpr int32_t QMRecordNumberWidth = 42;
constexpr int32_t QMRecordChangedLeft = 3;
constexpr int32_t QMRecordNameLeft = 48;

class TQMRecordListWindow : public TQMEditorWindow {
public:
    // The records are keyed by the kind.
    explicit TQMRecordListWindow(uint32_t kind);
    ~TQMRecordListWindow() override;

    // ---- the editor window's operations: the subclass's (KRErrPureVirtualCall here)
    void LoadData(const void* bytes, uint32_t size) override;
    void* GetData(uint32_t& size) override;

    // ---- added operations, after the editor window's
    // The controls into the record; true when it changed (KRErrPureVirtualCall here).
    virtual bool ApplyControls(QMDatabase* record);
    // A new record the caller owns: a plain node of the kind, a copy of the model's key,
    // name and changed mark when there is one.
    virtual QMDatabase* CreateRecord(QMDatabase* model);
    // The record becomes the one at the index (owned by the records).
    virtual void InsertRecord(QMDatabase* record, int32_t index);
    // The record at the index goes and is deleted.
    virtual void RemoveRecord(int32_t index);

    // ---- the window
    // The windoid's, then the list part found and listened to.
    void ReadSubParts(TKRiostream& stream) override;
    using TQMEditorWindow::HandleMessage;
    // The list's 'list' messages: kind 2 moves, 3 commits, 0 and 1 draw; what they raise
    // goes no further.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // 1106 deletes the selected record, 2001 adds one.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // Enter and Return commit, Backspace and Escape delete.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // The windoid's, then the list let go.
    void Disconnect() override;

    // ---- the rows
    // A new record at the list's cursor line when it shows one, else after the selected
    // row, else at the end; selected and committed.
    void AddRecord();
    void DeleteSelected();
    void MoveRecord(int32_t from, int32_t to);
    void CommitSelected();
    // The row of the list's message drawn: the number, the changed mark and the name.
    void DrawRow(const KFListMessageRecord& record, bool selected);

    // -1 when none is selected or there is no list.
    int32_t GetSelectedRow();
    // Null outside the records.
    QMDatabase* GetRecord(int32_t row);
    QMDatabase& GetRecords() { return fRecords; }
    // The records as they were before the last structural change.
    QMDatabase& GetSavedRecords() { return fSavedRecords; }
    bool IsStructureChanged() const { return fStructureChanged != 0; }
    uint32_t GetKind() const { return fKind; }
    TKFListPart* GetList() const { return fList.Get(); }

protected:
    // 'LEdt' kept and listened to; none found leaves the window without a list.
    void ConnectList();
    // The records copied into the saved node; the structure marked changed.
    void SaveStructure();
    // Every record and row gone.
    void RemoveAllRecords();

private:
    TKRCountedPtr<TKFListPart> fList;
    QMDatabase fRecords;
    QMDatabase fSavedRecords;
    uint32_t fKind;
    uint8_t fStructureChanged;
};
