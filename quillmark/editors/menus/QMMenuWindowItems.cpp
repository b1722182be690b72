// The menu window's items: the fields of the selected one shown and stored, new,
// deleted and moved items, and the messages of the list and the controls.
#include <cstring>

#include "KRException.h"
#include "KRRecordIO.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFRadioCluster.h"
#include "editors/menus/QMMenuEditor.h"
#include "lists/KFListPart.h"
#include "windows/KFAlert.h"

namespace {

// The syncing flag set for a scope, put back however it ends.
class TSyncing {
public:
    // The earlier value is kept rather than taken to be 0, so a scope inside another leaves the
    // flag at 1 when it ends.
    explicit TSyncing(uint8_t& flag) : fFlag(flag), fWas(flag) { fFlag = 1; }
    ~TSyncing() { fFlag = fWas; }
    TSyncing(const TSyncing&) = delete;
    TSyncing& operator=(const TSyncing&) = delete;

private:
    uint8_t& fFlag;
    uint8_t fWas;
};

bool Ticked(TKFCheckboxPart* box)
{
    uint8_t value = 0;
    box->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

void Tick(TKFCheckboxPart* box, bool ticked)
{
    const uint8_t value = ticked ? 1 : 0;
    box->SetValue(&value, KFValueTypeBool, true, false);
}

// The leading dash is all that makes an item a divider; the tick box is worked out from the text
// and has no field in the item.
bool BeginsWithDash(const TKRString& text)
{
    return text.GetByteLength() > 0 && text.GetCString()[0] == '-';
}

// The one-character text of a key character; empty for none.
TKRDynamicString KeyText(uint8_t character)
{
    TKRDynamicString text;
    if (character != 0)
        text.AppendChar(character);
    return text;
}

} // namespace

// The search starts at row 0. ShowSelectedItem, StoreItemFields and DeleteSelectedItem pass a -1
// on to GetItem and stop when that gives no item.
int32_t TQMMenuWindow::SelectedRow()
{
    int32_t row = 0;
    return fList && fList->FindNextSelected(row) ? row : -1;
}

// The submenu and key fields are never enabled together, since one item has either a submenu or a
// key equivalent. With nothing selected both arguments are false and every field here goes off.
void TQMMenuWindow::EnableItemFields(bool enabled, bool submenu)
{
    fCommand->SetEnabled(enabled && IsCMNU());
    fItemTitle->SetEnabled(enabled);
    fMark->SetEnabled(enabled);
    fIcon->SetEnabled(enabled);
    fKind->SetAllEnabled(enabled);
    fItemEnabled->SetEnabled(enabled);
    fDivider->SetEnabled(enabled);
    fCheckMark->SetEnabled(enabled);
    fDiamond->SetEnabled(enabled);
    fSubmenu->SetEnabled(enabled && submenu);
    fKey->SetEnabled(enabled && !submenu);
}

// Fills the fields from the selected item, but only when the row differs from fCurrent or
// fItemsChanged says the rows no longer hold the same items.
void TQMMenuWindow::ShowSelectedItem()
{
    if (!fList)
        return;
    // While the flag is set HandleMessage drops value changes. Otherwise a report from a
    // half-filled set of fields could store the previous item's values into this one.
    TSyncing syncing(fSyncing);
    const int32_t row = SelectedRow();
    QMMenuItem* item = GetItem(row);
    if (!item) {
        // Fields already cleared for an empty selection are not cleared again.
        if (fCurrent != -1 || fItemsChanged) {
            fCurrent = -1;
            fItemsChanged = 0;
            EnableItemFields(false, false);
            fItemTitle->SetValueAsString(TKRDynamicString(), false);
        }
        return;
    }
    // The row number alone is not enough: delete row 2 of 5 and row 2 is selected again, but it
    // now holds the item that was at 3.
    if (row == fCurrent && !fItemsChanged)
        return;
    fCurrent = row;
    fItemsChanged = 0;
    fCommand->SetValueAsInt32(item->command, false);
    fIcon->SetValueAsInt32(item->icon, false);
    const int32_t choice = item->IsSubmenu() ? QMSubmenuChoice : QMKeyEquivalentChoice;
    fKind->SetValue(&choice, KFValueTypeInt32, true, false);
    if (item->IsSubmenu()) {
        fMark->SetValueAsInt32(item->mark, false);
    } else {
        const QMMenuKey key = QMDecodeMenuKey(item->key);
        Tick(fShift, key.shift);
        Tick(fAlt, key.alt);
        fKey->SetValueAsString(KeyText(key.character), false);
        fMark->SetValueAsInt32(item->mark, false);
    }
    fSubmenu->SetValueAsInt32(0, false);
    EnableItemFields(true, item->IsSubmenu());
    TKRDynamicString text;
    item->GetText(text);
    fItemTitle->SetValueAsString(text, false);
    Tick(fItemEnabled, item->enabled != 0);
    // Follows the text just shown, so the box and the leading dash agree.
    Tick(fDivider, BeginsWithDash(text));
}

// Copies every field into the selected item, whichever one changed, then compares the item with
// the values saved beforehand to decide whether the window has a change to note.
void TQMMenuWindow::StoreItemFields()
{
    QMMenuItem* item = GetItem(SelectedRow());
    if (!item)
        return;
    // A refused key is put right by writing to the key fields below; a report of that must not
    // start a second store.
    TSyncing syncing(fSyncing);
    TKRDynamicString text;
    fItemTitle->GetValueAsString(text);
    // Cut before the item takes it, so the comparison at the end sees the text that was handed
    // over and not the longer one typed.
    KRCutToMacRomanLength(text, 255);
    TKRDynamicString before;
    item->GetText(before);
    // Taken before the first write to the item; the order must match that of the second array, as
    // the two are compared byte by byte.
    const uint8_t was[4] = {item->enabled, item->key, item->mark, item->icon};
    const int32_t wasCommand = item->command;

    item->SetName(&text);
    item->enabled = Ticked(fItemEnabled) ? 1 : 0;
    item->command = fCommand->GetValueAsInt32();
    int32_t choice = 0;
    fKind->GetValue(&choice, KFValueTypeInt32);
    // Choosing a submenu overwrites the key byte, so the item's former key equivalent is lost and
    // the shift, alt and key fields are not read.
    if (choice == int32_t(QMSubmenuChoice)) {
        item->key = QMSubmenuKey;
    } else {
        TKRDynamicString key;
        fKey->GetValueAsString(key);
        // Only the first byte of the field counts: "Qx" gives Q, and an empty field gives 0, no
        // key.
        const uint8_t character =
            key.GetByteLength() > 0 ? static_cast<uint8_t>(key.GetCString()[0]) : 0;
        if (QMMenuKeyFits(character, Ticked(fShift), Ticked(fAlt))) {
            item->key = QMEncodeMenuKey(character, Ticked(fShift), Ticked(fAlt));
        } else {
            // Coded anyway the byte would read back as another key: the item keeps the
            // key it had, and the fields show it again.
            if (item->key == QMSubmenuKey)
                item->key = 0;
            // Decoded after a submenu's marker has been cleared to 0, so an item that was a
            // submenu does not show that marker as a key.
            const QMMenuKey kept = QMDecodeMenuKey(item->key);
            Tick(fShift, kept.shift);
            Tick(fAlt, kept.alt);
            fKey->SetValueAsString(KeyText(kept.character), false);
            KFShowAlert(TKRDynamicString(QMMenuKeyRefusedText));
        }
    }
    // Marks and icons are single bytes in the item, so a value past 255 keeps its low byte: 300
    // would be stored as 44.
    item->mark = static_cast<uint8_t>(fMark->GetValueAsInt32());
    item->icon = static_cast<uint8_t>(fIcon->GetValueAsInt32());
    fList->Invalidate();
    // Storing what the item held already is no change: closing an untouched window
    // stores too.
    const uint8_t now[4] = {item->enabled, item->key, item->mark, item->icon};
    if (!(text == before) || item->command != wasCommand || std::memcmp(was, now, 4) != 0)
        NoteChange(QMMenuItemStoredChange);
}

// Puts the item at the list's insertion point while cells are dragged, else after the selected
// row, else at the end. With 5 items and row 2 selected it becomes item 3; with none selected,
// item 5.
void TQMMenuWindow::NewItem()
{
    if (!fList)
        return;
    const int32_t count = static_cast<int32_t>(fDescription.GetChildCount());
    int32_t position = count;
    if (fList->GetDragCells()) {
        position = fList->ClampInsertionIndex(fList->GetCursorPosition());
    } else {
        const int32_t row = SelectedRow();
        if (row >= 0)
            position = row + 1;
    }
    QMMenuItem* item = new QMMenuItem;
    const TKRDynamicString text(QMNewMenuItemText);
    item->SetName(&text);
    const bool stored = position >= count ? fDescription.AddChild(item)
                                          : fDescription.InsertChild(item, uint32_t(position));
    // Until the description has taken the item it belongs to this method, which must free it
    // before throwing.
    if (!stored) {
        delete item;
        KR_THROW(KRErrOutOfMemory);
    }
    // An appended item sits at index count, so the list's new cell must go there too.
    if (position > count)
        position = count;
    // The description and the list must hold the same number of rows, since DrawItemRow finds an
    // item by its cell number. If the cell can't be added, the item is taken out again.
    if (fList->InsertCells(position, 1, true) != KRNoErr) {
        fDescription.RemoveChild(item);
        delete item;
        KR_THROW(KRErrOutOfMemory);
    }
    // Makes ShowSelectedItem refill the fields even if the new item has the row number they
    // already show.
    fItemsChanged = 1;
    {
        // The list's own report of the selection waits for the fields below.
        TSyncing syncing(fSyncing);
        fList->MakeCellVisible(position, true);
        fList->SetAllSelected(false, true);
        fList->SelectCell(position, true, true);
    }
    // Called directly, because the list's report was dropped while the flag was set.
    ShowSelectedItem();
    NoteChange(QMMenuItemAddedChange);
}

void TQMMenuWindow::DeleteSelectedItem()
{
    const int32_t row = SelectedRow();
    QMMenuItem* item = GetItem(row);
    if (!item)
        return;
    // RemoveChild only detaches the item, as MoveItem relies on when it inserts the same one
    // again, so freeing it is left to this method.
    fDescription.RemoveChild(item);
    delete item;
    // Counted before the cell goes. Of 5 rows, deleting row 4 selects row 3, and deleting row 2
    // selects row 2 again. Deleting the only row gives -1 and selects nothing.
    const int32_t wasLast = fList->GetCellCount() - 1;
    fList->RemoveCells(row, 1, true);
    fItemsChanged = 1;
    const int32_t position = row == wasLast ? row - 1 : row;
    if (fList->GetCellCount() > 0 && position >= 0) {
        TSyncing syncing(fSyncing);
        fList->SetAllSelected(false, true);
        fList->SelectCell(position, true, true);
    }
    ShowSelectedItem();
    NoteChange(QMMenuItemDeletedChange);
}

// The item is taken out before it is put in, so the target is its index in the finished list:
// moving A from 0 to 2 in A B C D gives B C A D.
void TQMMenuWindow::MoveItem(int32_t from, int32_t to)
{
    QMMenuItem* item = GetItem(from);
    const int32_t count = static_cast<int32_t>(fDescription.GetChildCount());
    if (!item || to < 0 || to >= count)
        return;
    fDescription.RemoveChild(item);
    // On failure the item is offered back to its old place before the exception leaves.
    if (!fDescription.InsertChild(item, uint32_t(to))) {
        fDescription.InsertChild(item, uint32_t(from));
        KR_THROW(KRErrOutOfMemory);
    }
    fItemsChanged = 1;
    {
        TSyncing syncing(fSyncing);
        fList->SetAllSelected(false, true);
        fList->SelectCell(to, true, true);
    }
    // Only the description was reordered here, so the rows have to be drawn again from it.
    fList->Invalidate();
    ShowSelectedItem();
    NoteChange(QMMenuItemMovedChange);
}

// List messages draw or move rows; value changes of the controls are sorted by part id. Whatever
// is not the window's own goes to the base class.
uint8_t TQMMenuWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    try {
        if (code == KFPartMessageList && data) {
            auto& record = *reinterpret_cast<KFListMessageRecord*>(data);
            if (!fList || record.list != fList.Get())
                return TQMEditorWindow::HandleMessage(code, sender, data);
            if ((record.kind == KFListDrawCell || record.kind == KFListDrawSelection) &&
                record.context)
                DrawItemRow(record.context, record.cellRect, record.cell,
                            record.argument.selected != 0);
            else if (record.kind == KFListCellMoved)
                MoveItem(record.cell, record.argument.position);
            // Other kinds of message from this list count as handled too.
            return 1;
        }
        auto* part = dynamic_cast<TKFLeafPart*>(sender);
        if (code != KFPartMessageValueChanged || !part)
            return TQMEditorWindow::HandleMessage(code, sender, data);
        // This comes before the switch, so it holds back the buttons and the list's selection
        // report as well as the fields.
        if (fSyncing)
            return 1;
        switch (static_cast<uint32_t>(part->GetPartID())) {
        case QMDeleteItemID:
            DeleteSelectedItem();
            return 1;
        case QMNewItemID:
            NewItem();
            return 1;
        case QMMenuEnabledID:
            fMenuEnabled = Ticked(fMenuEnabledBox) ? 1 : 0;
            // The icons of every row depend on fMenuEnabled as well as on their own item.
            fList->Invalidate();
            NoteChange(QMMenuEnabledChange);
            return 1;
        case QMMenuItemListID:
            ShowSelectedItem();
            return 1;
        case QMCheckMarkButtonID:
        case QMDiamondButtonID: {
            {
                // The mark is set silently and then stored once by the call below.
                TSyncing syncing(fSyncing);
                fMark->SetValueAsInt32(
                    part->GetPartID() == int32_t(QMCheckMarkButtonID) ? QMCheckMark : QMDiamondMark,
                    false);
            }
            StoreItemFields();
            return 1;
        }
        // Ticking turns "Cut" into "-Cut" and an empty title into "-", a plain divider; unticking
        // takes one dash off. A title already in the wanted state stays as it is.
        case QMItemDividerID: {
            TKRDynamicString text;
            fItemTitle->GetValueAsString(text);
            const bool on = Ticked(fDivider);
            if (on && !BeginsWithDash(text)) {
                TKRDynamicString dashed("-");
                dashed.Append(text);
                text = dashed;
            } else if (!on && BeginsWithDash(text)) {
                text = TKRDynamicString(text.GetCString() + 1);
            }
            {
                TSyncing syncing(fSyncing);
                fItemTitle->SetValueAsString(text, false);
            }
            StoreItemFields();
            return 1;
        }
        case QMMenuTitleID:
        case QMMenuIDField:
        case QMMenuProcID:
            // The menu's own fields are read only when the record is made: their change
            // counts whether or not an item is selected or differs.
            StoreItemFields();
            NoteChange(QMMenuItemStoredChange);
            return 1;
        // One store serves all these fields, since it reads them together.
        case QMItemCommandID:
        case QMItemEnabledID:
        case QMItemIconID:
        case QMItemKeyID:
        case QMItemMarkID:
        case QMItemSubmenuID:
        case QMItemKindID:
        case QMItemTitleID:
        case QMShiftBoxID:
        case QMAltBoxID:
            StoreItemFields();
            return 1;
        default:
            return TQMEditorWindow::HandleMessage(code, sender, data);
        }
    } catch (const TKRException&) {
        // A control's report never stops the window.
        return 1;
    }
}
