// The string list: a list that owns one string per cell, draws it in the part's own text
// style and lets the user edit a cell in place. A double click on a cell, or Return with
// a cell selected, lays an edit text over the cell (made on the first edit, a sibling
// of the list just above it, kept and only shown and hidden afterwards); what the edit
// text reports as changed goes back into the cell, and the list tells of it with part
// message 55. The strings are not part of its part record: it writes the list's 'List'
// section only.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "controls/KFEditTextPart.h"
#include "lists/KFListPart.h"

// Where the string list's errors are raised from.
constexpr const char* KFStringListPartSourcePath = "krf/KFStringListPart";

class TKFStringListPart : public TKFListPart {
public:
    static const char kClassName[];

    TKFStringListPart();
    static void Create(TKRCountedPtr<TKFStringListPart>& out);
    // Deletes the strings and lets the edit text go.
    ~TKFStringListPart() override;

    const char* GetClassName() override;
    // The cell's string in the part's text style; the owner is not asked.
    void DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                  bool selected) override;
    // The owner's kind 3 message, then the cell is edited with the caret where the
    // click was.
    void HandleDoubleClick(const TKRPoint& point, int32_t cell) override;

    // ---- IKFListPart: the strings follow the cells
    // An empty string per new cell where the list puts the cells.
    KRErr InsertCells(int32_t at, int32_t count, bool redraw) override;
    // The strings of exactly the cells the list removes; an edited cell among them ends
    // the editing, one after them takes the editor along.
    KRErr RemoveCells(int32_t at, int32_t count, bool redraw) override;
    // Any change of the selection ends the editing.
    void SelectCell(int32_t cell, bool selected, bool redraw) override;

    // ---- the responder side
    using TKFListPart::HandleMessage;
    // The edit text's 5 (its value changed: the cell takes it) and 57 (editing ended).
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Leaves the edit text's listeners and lets it go.
    void Disconnect() override;
    // Return with a selection edits the first selected cell, all its text selected.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- own operations
    // Lays the edit text over the cell with the cell's string and gives it the key
    // focus; a cell being edited is committed first. A cell outside the list starts
    // nothing.
    void BeginEdit(int32_t cell);
    // New cells at the index with copies of the strings.
    void InsertStrings(int32_t at, const TKRArray<TKRDynamicString*>& strings, bool redraw);
    // Every cell replaced by one per string, each with a copy of its string; an edit in
    // progress ends first and commits nothing. A failure once the old cells are gone
    // leaves the list empty.
    void SetStrings(const TKRArray<TKRDynamicString*>& strings, bool redraw);
    // Appends a new copy of every string, in cell order; the caller owns the copies.
    void GetStrings(TKRArray<TKRDynamicString*>& out);

    // ---- plain members
    uint32_t CountStrings() const { return fStrings.GetCount(); }
    // Empty for a cell outside the list.
    const TKRString& GetString(int32_t cell) const;
    TKFEditTextPart* GetEditPart() const { return fEditPart.Get(); }
    // -1 while no cell is edited.
    int32_t GetEditedCell() const { return fEditedCell; }

private:
    bool IsString(int32_t cell) const
    {
        return cell >= 0 && static_cast<uint32_t>(cell) < fStrings.GetCount();
    }
    // The edit text, a hidden sibling right after the list that the list listens to; all
    // or nothing.
    void MakeEditPart();
    // The edited cell takes the edit text's text when it differs; message 55 then.
    void CommitEdit();
    // The edit text gives up the key focus while the list does not listen, so its end
    // of editing changes nothing here.
    void ResignEditPartDetached();
    // Editing ends without a commit: the edit text resigns detached and is hidden.
    void EndEditWithoutCommit();
    // The edit text over the cell, in the parent's coordinates.
    void PlaceEditPart(int32_t cell);
    // The list's insertion; cells it inserted before it raised go again.
    KRErr InsertListCells(int32_t at, int32_t count, bool redraw);
    // The strings of removed cells deleted (all of them, or removed from first); the
    // edit ends when its cell was among them and moves along when it came after them.
    void DropStrings(int32_t first, int32_t removed, bool all);
    // Room for count more strings, or KRErrOutOfMemory raised at the line.
    void ReserveStrings(uint32_t count, int32_t line);
    // The pointers moved into the strings at the index (room is reserved); the array
    // given is left empty.
    void InsertOwned(uint32_t at, TKRArray<TKRDynamicString*>& strings);

    TKRArray<TKRDynamicString*> fStrings;
    TKRCountedPtr<TKFEditTextPart> fEditPart;
    int32_t fEditedCell;
};
