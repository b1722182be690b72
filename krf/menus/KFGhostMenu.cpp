/*
 * Builds a menu from a 'ghmn' resource, whose entries give each item a row, a column, an icon, a
 * tool command, a caption and a command. KFCreateGhostMenu makes the menu and has it read its
 * entries, and one item is then made for each entry in the same order. The entry list stays in the
 * menu, and CreateMenuPart passes its address to the part that shows it. The read and write
 * functions share one stream layout, and the caption functions at the end give and take the texts
 * by entry position.
 */
#include "menus/KFGhostMenu.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "menus/KFGhostMenuPart.h"
#include "toolbars/KFToolbarPart.h"

namespace {

constexpr const char* kSourcePath = "krf/KFGhostMenu";
constexpr int32_t kLineMenuFromItem = 72;
constexpr int32_t kLineMenu = 79;
constexpr int32_t kLineNoPart = 122;
constexpr int32_t kLineLookup = 138;
constexpr int32_t kLineNoResource = 143;
constexpr int32_t kLineItemNotMade = 163;
constexpr int32_t kLineItem = 253;
constexpr uint32_t kGhostMenuType = 0x67686D6E; // 'ghmn'
constexpr const char* kCaptionLabel = "Menu Item Caption:";
constexpr int32_t kCaptionKind = 63;

// Four 32-bit values, the caption and the command: an empty plain caption is one
// byte, a caption from the strings a 32-bit index.
constexpr uint32_t PlainEntryBytes = 4 * 4 + 1 + 4;
// These are the least an entry can take: 16 + 1 + 4 = 21 bytes with a plain caption and 16 + 4 + 4
// = 24 with an indexed one.
constexpr uint32_t IndexedEntryBytes = 4 * 4 + 4 + 4;

} // namespace

const TKRString31 g_KFGhostMenuItemPartClass(TKFGhostMenuItemPart::kClassName);

TKRResourceStream& KFReadGhostMenuEntries(TKRResourceStream& stream, TGhostMenuEntryList& entries)
{
    TKRRecordReader in(stream);
    const uint32_t count = in.Count32(stream.GetStrings() ? IndexedEntryBytes : PlainEntryBytes);
    // The list gets its full size first because each entry is read straight into its slot.
    KRSizeRecordArray(entries, count);
    for (uint32_t i = 0; i < count; ++i)
        KFReadGhostMenuEntry(stream, entries[i]);
    return stream;
}

TKRResourceStream& KFWriteGhostMenuEntries(TKRResourceStream& stream,
                                           const TGhostMenuEntryList& entries)
{
    stream.WriteULong(entries.GetCount());
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        KFWriteGhostMenuEntry(stream, entries[i]);
    return stream;
}

TKRResourceStream& KFReadGhostMenuEntry(TKRResourceStream& stream, TGhostMenuEntry& entry)
{
    // The order of these reads is the stream layout and has to change together with
    // KFWriteGhostMenuEntry. The itemIndex field is not in the stream; LoadGhostMenuResource sets
    // it.
    TKRRecordReader in(stream);
    entry.row = in.ULong();
    entry.column = in.ULong();
    entry.iconId = static_cast<int32_t>(in.ULong());
    entry.toolCommand = static_cast<int32_t>(in.ULong());
    in.String(entry.caption);
    entry.command = static_cast<int32_t>(in.ULong());
    return stream;
}

TKRResourceStream& KFWriteGhostMenuEntry(TKRResourceStream& stream, const TGhostMenuEntry& entry)
{
    stream.WriteULong(entry.row);
    stream.WriteULong(entry.column);
    // Signed values go out as their unsigned bit pattern: -1 is written as 0xFFFFFFFF and the
    // reader's cast turns it back into -1.
    stream.WriteULong(static_cast<uint32_t>(entry.iconId));
    stream.WriteULong(static_cast<uint32_t>(entry.toolCommand));
    KRWriteRecordString(stream, entry.caption);
    stream.WriteULong(static_cast<uint32_t>(entry.command));
    return stream;
}

// ---- the menu

TKFGhostMenu::TKFGhostMenu() : TKFMenuBar(false) {}

TKFGhostMenu::TKFGhostMenu(const TKRMenuItemInfo& description) : TKFMenuBar(description) {}

void KFCreateGhostMenu(int16_t id, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFGhostMenu> menu;
    TKRCountedPtrOut<TKFGhostMenu>(&menu).AdoptNew(new TKFGhostMenu());
    if (!menu)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineMenu);
    out = menu.Get();
    menu->LoadGhostMenuResource(id);
}

// Reads no resource: the menu takes its description from the item, and its entry list is not
// filled here.
void KFCreateGhostMenuFromItem(const TKRMenuItemInfo& description, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFGhostMenu> menu;
    TKRCountedPtrOut<TKFGhostMenu>(&menu).AdoptNew(new TKFGhostMenu(description));
    if (!menu)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineMenuFromItem);
    out = menu.Get();
}

void TKFGhostMenu::CreateMenuPart(bool, TKFMenu* menu, TKFResponder* owner, uint8_t notify,
                                  uint8_t post, TKRCountedPtr<TKFMenuPart>& out)
{
    TKRCountedPtr<TKFGhostMenuPart> part;
    // The part gets a pointer to this menu's own list, not a copy, so the list must stay alive for
    // as long as the part uses that pointer.
    KFCreateGhostMenuPart(&fEntries, menu, owner, notify, post, part);
    if (!part)
        KRThrow(KRErrBadParameter, kSourcePath, kLineNoPart);
    out = part.Get();
    out->RefreshKind();
}

void TKFGhostMenu::LoadGhostMenuResource(int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    const KRErr found = KRGetResourceHere(kGhostMenuType, id, handle, true);
    // A failed lookup passes its own error on, while a lookup that succeeds without a handle
    // becomes a bad parameter.
    if (found != KRNoErr)
        KRThrow(found, kSourcePath, kLineLookup);
    if (!handle)
        KRThrow(KRErrBadParameter, kSourcePath, kLineNoResource);
    try {
        const TKRResourceFile* file = handle->GetOwner();
        // A handle without an owning file gives -1; the menu and its items all get the same value.
        const int32_t fileRef = file ? static_cast<int32_t>(file->GetRecordIndex()) : -1;
        SetResourceFileRef(fileRef);
        {
            // The inner block ends the stream before the handle it reads from is released.
            TKRResourceStream stream(handle, 1);
            KFReadGhostMenuEntries(stream, fEntries);
        }
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
            TGhostMenuEntry& entry = fEntries[i];
            TKRMenuItemInfo description;
            description.name = entry.caption;
            description.command = entry.command;
            description.menuId = -1;
            description.isSeparator = 0;
            description.itemPartClass = g_KFGhostMenuItemPartClass;
            TKRCountedPtr<TKFMenu> item;
            KFCreateGhostMenuItem(description, entry.toolCommand, item);
            if (!item)
                KRThrow(KRErrOutOfMemory, kSourcePath, kLineItemNotMade);
            // An icon id of -1 leaves the item without one. Otherwise only the low 16 bits count,
            // so 70000 would become 4464.
            if (entry.iconId != -1)
                item->SetIconID(static_cast<int16_t>(entry.iconId & 0xFFFF));
            item->SetEnabled(false);
            item->SetMarked(false);
            item->SetResourceFileRef(fileRef);
            if (!Items().Append(item.Get()))
                KR_THROW(KRErrOutOfMemory);
            // This reference belongs to the item list, which was given a plain pointer; the local
            // pointer drops its own at the end of the pass. It is added after the append, so a
            // failed append leaves the local pointer to free the item.
            item->AddRef();
            item->SetParentMenu(this);
            // Counts entries, so it is the item's place in the list only if the list was empty
            // before loading.
            entry.itemIndex = static_cast<int32_t>(i);
        }
    } catch (...) {
        // The handle is released on this path too, since the release below is not reached when an
        // error is thrown.
        handle->Release();
        throw;
    }
    handle->Release();
}

// ---- the item

TKFGhostMenuItem::TKFGhostMenuItem(const TKRMenuItemInfo& description, int32_t toolCommand)
    : TKFMenuBar(description), fToolCommand(toolCommand)
{
}

void KFCreateGhostMenuItem(const TKRMenuItemInfo& description, int32_t toolCommand,
                           TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFGhostMenuItem> item;
    TKRCountedPtrOut<TKFGhostMenuItem>(&item).AdoptNew(
        new TKFGhostMenuItem(description, toolCommand));
    if (!item)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineItem);
    out = item.Get();
}

void TKFGhostMenuItem::PostMenuAction(bool post)
{
    // An item with a tool command selects that command and stops, so the base class does not post
    // the item's action. With -1 it acts as an ordinary menu item.
    if (fToolCommand != -1) {
        KFSelectGlobalCommand(fToolCommand, true);
        return;
    }
    TKFMenuBar::PostMenuAction(post);
}

// ---- captions

void KFExchangeGhostMenuCaptions(TGhostMenuEntryList& entries,
                                 TKRClassArray<TKRDynamicString>& captions, bool exportCaptions)
{
    if (exportCaptions) {
        // Emptied first, so that caption i belongs to entry i and older contents do not shift the
        // positions.
        KRSizeRecordArray(captions, 0);
        for (uint32_t i = 0; i < entries.GetCount(); ++i)
            if (!captions.Append(entries[i].caption))
                KR_THROW(KRErrOutOfMemory);
        return;
    }
    // The shorter list sets the limit: with five entries and three captions the first three
    // entries change and the last two keep their text.
    for (uint32_t i = 0; i < entries.GetCount() && i < captions.GetCount(); ++i)
        entries[i].caption = captions[i];
}

void KFGetGhostMenuCaptionLabels(const TGhostMenuEntryList& entries,
                                 TKRClassArray<TKRDynamicString>& labels, TKRArray<int32_t>& kinds)
{
    KRSizeRecordArray(labels, 0);
    KRSizeRecordArray(kinds, 0);
    // Each entry adds one label and one kind, so both arrays run parallel to the exported
    // captions: three entries give three of each.
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        if (!labels.Append(TKRDynamicString(kCaptionLabel)) || !kinds.Append(kCaptionKind))
            KR_THROW(KRErrOutOfMemory);
}
