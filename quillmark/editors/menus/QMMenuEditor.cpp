// The menu editors, the item and its key byte, the window's controls and the record.
#include "editors/menus/QMMenuEditor.h"

#include <cstring>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMenuBar.h"
#include "KRRecordIO.h"
#include "KRTranscoder.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFRadioCluster.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "lists/KFListPart.h"

namespace {

// The header: id, width, height, procedure id, filler, the enable flags; the title's
// length byte follows.
constexpr uint32_t kTitleOffset = 14;
// The fourteen header bytes and the title's length byte, so a record with an empty title and
// nothing after it still passes.
constexpr uint32_t kShortestRecord = 15;
// Titles and item texts are stored behind a single length byte, which cannot count past 255.
constexpr uint32_t kLongestText = 255;
// The list's row-reordering option.
constexpr uint8_t kRowReordering = 1;

// Words and longs are put together byte by byte, high byte first, so neither the machine's byte
// order nor the alignment of the record matters.
uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }
uint32_t Long(const uint8_t* at)
{
    // Each byte is widened to unsigned before its shift; a plain int would overflow for a top byte
    // of 128 or more.
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}
void PutWord(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}
void PutLong(uint8_t* at, uint32_t value)
{
    PutWord(at, static_cast<uint16_t>(value >> 16));
    PutWord(at + 2, static_cast<uint16_t>(value));
}

TKRDynamicString RomanText(const uint8_t* bytes, uint32_t length, ITranscoder* roman)
{
    TKRDynamicString text;
    if (length > 0)
        text.SetEncodedText(reinterpret_cast<const char*>(bytes), length, roman);
    return text;
}

// One item as read, before it joins the description.
struct ReadItem {
    TKRDynamicString text;
    uint8_t icon, key, mark, style;
    int32_t command;
    bool enabled;
};

// The cast fails for a missing part and for a part of another class alike, so both raise the error
// at the caller's line. The pointer is assigned only after the check.
template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMMenuEditorSourcePath, line);
    out = part;
}

} // namespace

// ---- the key byte

QMMenuKey QMDecodeMenuKey(uint8_t byte)
{
    // The byte's top two bits choose the modifiers and the character always lands in 64 to 127.
    // For 'A' (65), byte 65 is the plain key, 129 is Shift, 193 is Alt and 1 is both. Byte 27
    // would come out as '[' with both modifiers, so a caller has to rule out a submenu first.
    if (byte == 0)
        return {0, false, false};
    if (byte < 64)
        return {static_cast<uint8_t>(byte + 64), true, true};
    if (byte < 128)
        return {byte, false, false};
    if (byte < 192)
        return {static_cast<uint8_t>(byte - 64), true, false};
    return {static_cast<uint8_t>(byte - 128), false, true};
}

// The pair of modifiers is tested before either one alone, or Shift with Alt would be taken for
// Shift. 'A' (65) gives 1 with both, 129 with Shift and, as 65 - 128 wraps around, 193 with Alt.
// Nothing is checked here: QMMenuKeyFits tells whether the result decodes to the same key.
uint8_t QMEncodeMenuKey(uint8_t character, bool shift, bool alt)
{
    if (character == 0)
        return 0;
    if (shift && alt)
        return static_cast<uint8_t>(character - 64);
    if (shift)
        return static_cast<uint8_t>(character + 64);
    if (alt)
        return static_cast<uint8_t>(character - 128);
    return character;
}

bool QMMenuKeyFits(uint8_t character, bool shift, bool alt)
{
    if (character == 0)
        return true;
    // Outside this range the bands of the key byte run into each other: a plain '0' (48) would be
    // read back as 'p' (112) with Shift and Alt.
    if (character < 64 || character > 127)
        return false;
    // With both modifiers '@' (64) encodes to 0 and '[' (91) to 27, values that already mean no
    // key and a submenu.
    const uint8_t byte = QMEncodeMenuKey(character, shift, alt);
    return byte != 0 && byte != QMSubmenuKey;
}

// The first slash that is not escaped and has a byte after it decides: "Save/S" gives 'S', while a
// slash at the very end gives 0. The byte is returned as it stands, without a test that it can be
// a key.
uint8_t QMSlashKeyOfText(const TKRString& text)
{
    const char* bytes = text.GetCString();
    const uint32_t length = text.GetByteLength();
    for (uint32_t i = 0; i < length; ++i) {
        // Stepping over the escaped byte as well keeps a slash written after a backslash from
        // counting.
        if (bytes[i] == '\\') {
            ++i;
            continue;
        }
        if (bytes[i] == '/' && i + 1 < length)
            return static_cast<uint8_t>(bytes[i + 1]);
    }
    return 0;
}

// ---- the item

QMMenuItem::QMMenuItem()
    : QMDatabase(QMMenuItemKey), icon(0), key(0), mark(0), style(0), command(0), enabled(1)
{
}

QMMenuItem::~QMMenuItem() = default;

void QMMenuItem::GetText(TKRString& text)
{
    if (const TKRDynamicString* name = GetName())
        text = *name;
    else
        text = TKRDynamicString();
}

// ---- the editors

void QMMakeMenuWindow(QMEditor* editor, uint32_t kind, TKRCountedPtr<TQMEditorWindow>& out)
{
    // Cleared first, so the caller holds no earlier window if loading raises an error.
    out = nullptr;
    TKRCountedPtr<TQMMenuWindow> window;
    editor->LoadTitledWindow(QMMenuWindowID, QMMenuEditorSourcePath, QMMenuEditorLineNoWindow,
                             window);
    // The kind decides whether LoadData expects the pad and the command number, so it has to be
    // set before the window is handed out.
    window->SetMenuKind(kind);
    out = window.Get();
}

QMCMNUEditor::QMCMNUEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMCMNUEditor::~QMCMNUEditor() = default;

void QMCMNUEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    QMMakeMenuWindow(this, QMCMNUKind, out);
}

QMMenuEditor::QMMenuEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMMenuEditor::~QMMenuEditor() = default;

// The menubar's window has none of the editor window's operations: the menu window,
// keyed 'MENU', edits these records.
void QMMenuEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    QMMakeMenuWindow(this, QMMENUKind, out);
}

// ---- the window

const char TQMMenuWindow::kClassName[] = "TQMMenuWindow";

// No item is current at first. With all the unlisted flags set, a window that has loaded no record
// writes every position without an item as enabled.
TQMMenuWindow::TQMMenuWindow()
    : fDescription(QMCMNUKind), fCurrent(-1), fMenuEnabled(1), fSyncing(0), fItemsChanged(0),
      fUnlistedFlags(~uint64_t(0))
{
}

TQMMenuWindow::~TQMMenuWindow() = default;

void TQMMenuWindow::Create(TKRCountedPtr<TQMMenuWindow>& out)
{
    TKRCountedPtrOut<TQMMenuWindow>(&out).AdoptNew(new TQMMenuWindow);
}

const char* TQMMenuWindow::GetClassName() { return kClassName; }

// The negative test comes before the conversion to unsigned, so the -1 that stands for no current
// item gives null. The cast relies on every child of the description being a QMMenuItem.
QMMenuItem* TQMMenuWindow::GetItem(int32_t position)
{
    if (position < 0)
        return nullptr;
    return static_cast<QMMenuItem*>(fDescription.GetChild(uint32_t(position)));
}

void TQMMenuWindow::ReadSubParts(TKRiostream& stream)
{
    // The inherited call comes first because it reads the parts that FindControls then looks up.
    TQMEditorWindow::ReadSubParts(stream);
    FindControls();
    fList->SetDragCells(kRowReordering != 0);
}

void TQMMenuWindow::FindControls()
{
    FindControl(this, QMMenuItemListID, fList, QMMenuEditorLineList);
    FindControl(this, QMMenuTitleID, fMenuTitle, QMMenuEditorLineMenuTitle);
    FindControl(this, QMItemTitleID, fItemTitle, QMMenuEditorLineItemTitle);
    FindControl(this, QMMenuProcID, fProcID, QMMenuEditorLineProcID);
    FindControl(this, QMMenuIDField, fMenuID, QMMenuEditorLineMenuID);
    FindControl(this, QMItemCommandID, fCommand, QMMenuEditorLineCommand);
    FindControl(this, QMItemMarkID, fMark, QMMenuEditorLineMark);
    FindControl(this, QMItemIconID, fIcon, QMMenuEditorLineIcon);
    FindControl(this, QMItemSubmenuID, fSubmenu, QMMenuEditorLineSubmenu);
    FindControl(this, QMItemKeyID, fKey, QMMenuEditorLineKey);
    FindControl(this, QMMenuEnabledID, fMenuEnabledBox, QMMenuEditorLineMenuEnabled);
    FindControl(this, QMItemEnabledID, fItemEnabled, QMMenuEditorLineItemEnabled);
    FindControl(this, QMItemKindID, fKind, QMMenuEditorLineKind);
    FindControl(this, QMItemDividerID, fDivider, QMMenuEditorLineDivider);
    FindControl(this, QMNewItemID, fNewItem, QMMenuEditorLineNewItem);
    FindControl(this, QMNewItemID, fNewItem, QMMenuEditorLineNewItemAgain);
    FindControl(this, QMCheckMarkButtonID, fCheckMark, QMMenuEditorLineCheckMark);
    FindControl(this, QMDiamondButtonID, fDiamond, QMMenuEditorLineDiamond);
    FindControl(this, QMCommandLabelID, fCommandLabel, QMMenuEditorLineCommandLabel);
    FindControl(this, QMShiftBoxID, fShift, QMMenuEditorLineShift);
    FindControl(this, QMAltBoxID, fAlt, QMMenuEditorLineAlt);
}

void TQMMenuWindow::LoadData(const void* bytes, uint32_t size)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (!data || size < kShortestRecord)
        KR_THROW(KRErrBadFormat);
    const uint32_t titleLength = data[kTitleOffset];
    // The subtraction cannot wrap, since size is known to be at least 15 here. A record of 20
    // bytes leaves room for a title of at most 5.
    if (titleLength > size - kShortestRecord)
        KR_THROW(KRErrBadFormat);
    if (!fList)
        KR_THROW(KRErrBadParameter);
    TKRCountedPtr<ITranscoder> roman;
    KRNewMacTranscoder(&roman);

    // The whole record is read before anything shows.
    const int16_t menuID = static_cast<int16_t>(Word(data));
    const int16_t procID = static_cast<int16_t>(Word(data + 6));
    const uint32_t flags = Long(data + 10);
    const TKRDynamicString title = RomanText(data + kTitleOffset + 1, titleLength, roman);
    const bool cmnu = IsCMNU();
    std::vector<ReadItem> items;
    uint32_t offset = kShortestRecord + titleLength;
    // The last byte ends the items: it is never the start of one.
    while (offset + 1 < size && data[offset] != 0) {
        const uint32_t length = data[offset];
        // The length byte, the text and the four bytes for icon, key, mark and style.
        uint32_t end = offset + 1 + length + 4;
        uint32_t commandAt = end;
        if (cmnu) {
            // The pad makes the command number start at an even offset from the record's start. An
            // item at offset 19 with a 3-byte text has its four bytes end at 27, so the command
            // lies at 28 and the next item starts at 32; in 'MENU' the next item starts at 27.
            commandAt += commandAt & 1;
            end = commandAt + 4;
        }
        if (end > size)
            break;
        const uint8_t* fields = data + offset + 1 + length;
        // Items count from 1 here because bit 0 of the flags belongs to the menu itself.
        const uint32_t i = static_cast<uint32_t>(items.size()) + 1;
        ReadItem item;
        item.text = RomanText(data + offset + 1, length, roman);
        item.icon = fields[0];
        item.key = fields[1];
        item.mark = fields[2];
        item.style = fields[3];
        item.command = cmnu ? static_cast<int32_t>(Long(data + commandAt)) : 0;
        // The comparison also guards the shift: past item 31 it would reach the width of the
        // flags.
        item.enabled = i > QMMenuFlaggedItems || (flags >> i) & 1;
        items.push_back(item);
        offset = end;
    }

    // Set while the description and the controls are refilled, and cleared before each throw below
    // so that a failed load does not leave it on.
    fSyncing = 1;
    fDescription.DeleteChildren();
    for (const ReadItem& read : items) {
        QMMenuItem* item = new QMMenuItem;
        item->SetName(&read.text);
        item->icon = read.icon;
        item->key = read.key;
        item->mark = read.mark;
        item->style = read.style;
        item->command = read.command;
        item->enabled = read.enabled;
        // An item that was not added still belongs to this method and has to be deleted here.
        if (!fDescription.AddChild(item)) {
            delete item;
            fSyncing = 0;
            KR_THROW(KRErrOutOfMemory);
        }
    }
    fMenuEnabled = flags & 1;
    fUnlistedFlags = UnlistedFlags(flags, static_cast<uint32_t>(items.size()));
    fList->RemoveCells(0, -1, false);
    if (!items.empty() && fList->InsertCells(0, int32_t(items.size()), false) != KRNoErr) {
        fSyncing = 0;
        KR_THROW(KRErrOutOfMemory);
    }
    fList->SetAllSelected(false, false);
    fList->Invalidate();
    fMenuTitle->SetValueAsString(title, false);
    fItemTitle->SetValueAsString(TKRDynamicString(), false);
    fProcID->SetValueAsInt32(procID, false);
    fMenuID->SetValueAsInt32(menuID, false);
    const uint8_t enabled = fMenuEnabled;
    fMenuEnabledBox->SetValue(&enabled, KFValueTypeBool, true, false);
    fCommand->SetEnabled(cmnu);
    fCommandLabel->SetEnabled(cmnu);
    fSyncing = 0;
    // The fields are filled again, or disabled, whatever they showed before.
    fItemsChanged = 1;
    ShowSelectedItem();
}

uint64_t TQMMenuWindow::UnlistedFlags(uint32_t flags, uint32_t itemCount)
{
    // Bit j stands for the j-th position after the last item; positions past the 31st
    // have no bit and count as enabled.
    const uint32_t first = itemCount + 1;
    // Also keeps both shifts below in range, as first is then between 1 and 31.
    if (first >= 32)
        return ~uint64_t(0);
    // With 3 items first is 4: the 28 flags left move down to bit 0 and the 36 bits above them are
    // set.
    return (uint64_t(flags) >> first) | (~uint64_t(0) << (32 - first));
}

// The title and the two ids come straight from their controls but the items come from the
// description, so an edit still sitting in the item fields is written only if StoreItemFields has
// run before.
void* TQMMenuWindow::GetData(uint32_t& size)
{
    size = 0;
    TKRCountedPtr<ITranscoder> roman;
    KRNewMacTranscoder(&roman);
    TKRDynamicString title;
    fMenuTitle->GetValueAsString(title);
    const std::string titleBytes = KREncodeRecordText(title, kLongestText, roman);
    const bool cmnu = IsCMNU();

    // Zero-filled, and the width, height and filler are not set afterwards: LoadData does not keep
    // them, so they are written as zero whatever the record held.
    std::vector<uint8_t> content(kShortestRecord + titleBytes.size(), 0);
    PutWord(&content[0], static_cast<uint16_t>(fMenuID->GetValueAsInt32()));
    PutWord(&content[6], static_cast<uint16_t>(fProcID->GetValueAsInt32()));
    content[kTitleOffset] = static_cast<uint8_t>(titleBytes.size());
    std::memcpy(&content[kShortestRecord], titleBytes.data(), titleBytes.size());
    uint32_t flags = fMenuEnabled ? 1 : 0;
    for (uint32_t i = 0; i < fDescription.GetChildCount(); ++i) {
        QMMenuItem* item = GetItem(int32_t(i));
        TKRDynamicString text;
        item->GetText(text);
        std::string textBytes = KREncodeRecordText(text, kLongestText, roman);
        // An empty text would end the items.
        if (textBytes.empty())
            textBytes = " ";
        content.push_back(static_cast<uint8_t>(textBytes.size()));
        content.insert(content.end(), textBytes.begin(), textBytes.end());
        content.push_back(item->icon);
        content.push_back(item->key);
        content.push_back(item->mark);
        content.push_back(item->style);
        if (cmnu) {
            // The content begins with the record's first byte, so its size is the offset that
            // LoadData tests when it skips the pad.
            if (content.size() & 1)
                content.push_back(0);
            const uint32_t command = static_cast<uint32_t>(item->command);
            for (int shift = 24; shift >= 0; shift -= 8)
                content.push_back(static_cast<uint8_t>(command >> shift));
        }
        // Here i counts from 0, so item i owns bit i + 1; the last flagged one, i = 30, takes bit
        // 31.
        if (item->enabled && i < QMMenuFlaggedItems)
            flags |= 1u << (i + 1);
    }
    // The bits after the items' own go back as they were read, after the items now
    // listed: the program the menu belongs to may add items there.
    const uint32_t firstUnlisted = fDescription.GetChildCount() + 1;
    // If a record read with 3 items now has 4, the flag read from bit 4 goes back to bit 5. With
    // only 1 item left, 30 positions need a flag: the 28 that were read, then two of the set bits
    // above them. The cast drops what passes bit 31.
    if (firstUnlisted < 32)
        flags |= static_cast<uint32_t>(fUnlistedFlags << firstUnlisted);
    // The flags are written last because the loop over the items gathers them.
    PutLong(&content[10], flags);
    // The zero length that ends the items.
    content.push_back(0);

    // One spare zero byte after the record.
    const uint32_t bytes = static_cast<uint32_t>(content.size()) + 1;
    uint8_t* block = static_cast<uint8_t*>(QMNewBytes(bytes));
    // The size is still 0 here; it is set only once there is a block to go with it.
    if (!block)
        return nullptr;
    std::memset(block, 0, bytes);
    std::memcpy(block, content.data(), content.size());
    size = bytes;
    return block;
}

bool TQMMenuWindow::CanClose()
{
    // Stored before the inherited check runs, so that the check does not meet an edit that is
    // still only in the fields.
    StoreItemFields();
    return TQMEditorWindow::CanClose();
}

bool TQMMenuWindow::DoCommand(int32_t command)
{
    if (command == QMMenuDeleteItemCommand) {
        DeleteSelectedItem();
        return true;
    }
    return TQMEditorWindow::DoCommand(command);
}

void TQMMenuWindow::DoUpdateCommands()
{
    TQMEditorWindow::DoUpdateCommands();
    // Enabled whether or not a row is selected, so DoCommand can reach DeleteSelectedItem with no
    // selection.
    KREnableCommand(QMMenuDeleteItemCommand, true);
}
