// The framework bar: building from 'CMNU' records and the platform bar's operations
// over the whole tree.
#include "menus/KFMenu.h"

#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRMenuResource.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "menus/KFGhostMenu.h"
#include "menus/KFMenuPart.h"

namespace {

constexpr const char* kSourcePath = "krf/KFMenu";
constexpr int32_t kLineItemNotMade = 499;
constexpr uint32_t kMenuType = 0x434D4E55; // 'CMNU'
// A record item with this key opens a submenu, and its mark field then holds the submenu's
// resource id.
constexpr int8_t kSubmenuKey = 0x1B;

int32_t FileRefOf(const TKRResourceHandle* handle)
{
    // Gives -1 when there is no handle or the resource has no owning file.
    const TKRResourceFile* file = handle ? handle->GetOwner() : nullptr;
    return file ? static_cast<int32_t>(file->GetRecordIndex()) : -1;
}

bool IsSkippedName(const TKRString& name)
{
    // Record items named exactly "#" are left out of the menu; a longer name starting with '#' is
    // kept.
    return name.GetByteLength() == 1 && name.GetCString()[0] == '#';
}

void FixLeadingZero(TKRString& name)
{
    // A zero first byte would end the name at once when read as a C string, so a space takes its
    // place.
    if (!name.IsEmpty() && name.GetByteAt(0) == 0)
        name.SetByteAt(' ', 0);
}

TKRMenuItemInfo Describe(const TKRString& name, int32_t command, int16_t menuId)
{
    TKRMenuItemInfo description;
    description.name = name;
    description.command = command;
    description.menuId = menuId;
    // The separator flag follows from the text alone, which is why callers making a real menu
    // clear it again afterwards.
    description.isSeparator = KRIsSeparatorText(name) ? 1 : 0;
    return description;
}

// Calls f(item, holder) for every object below menu, depth first, until it answers true.
template <class F> bool Walk(TKFMenu* menu, F f)
{
    // An item is tested before the items below it, and the first true answer ends the walk at
    // every level.
    for (int16_t i = 0; i < menu->CountItems(); ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        if (f(item.Get(), menu, i) || Walk(item.Get(), f))
            return true;
    }
    return false;
}

} // namespace

TKFMenuBar::TKFMenuBar(bool shownAsBar) : TKFMenu(), fBarOffset(0) { MakeShownAsBar(shownAsBar); }

TKFMenuBar::TKFMenuBar(const TKRMenuItemInfo& description) : TKFMenu(description), fBarOffset(0) {}

void TKFMenuBar::CreateFromItem(const TKRMenuItemInfo& description, TKRCountedPtr<TKFMenu>& out)
{
    // Items are made as TKFMenuBar objects; the static_casts in InsertMenuRecord and
    // InsertMenuFromResource depend on that.
    TKRCountedPtrOut<TKFMenu>(&out).AdoptNew(new TKFMenuBar(description));
}

void KFCreateMenuFromResource(int16_t resourceId, TKRCountedPtr<TKFMenu>& out)
{
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(false));
    // A missing resource still yields a menu, just an empty one, so callers must check the item
    // count rather than the pointer.
    bar->LoadFromResource(resourceId);
    out = bar.Get();
}

// ---- loading

void TKFMenuBar::LoadFromResource(int16_t resourceId)
{
    TKRResourceHandle* handle = nullptr;
    // Without the resource the menu keeps the id, title and items it had.
    if (KRGetResource(kMenuType, resourceId, handle, true) != KRNoErr || !handle)
        return;
    TKRHeldResource held(handle);
    const int32_t fileRef = FileRefOf(handle);
    SetResourceFileRef(fileRef);
    TKRMenuResource record;
    {
        TKRResourceStream stream(handle, 1);
        KRReadMenuResource(stream, record);
    }
    // A record without an id of its own takes the resource's id.
    SetMenuID(record.menuId == 0 ? resourceId : record.menuId);
    SetTitle(record.title);
    // Arithmetic: items 30 on all take bit 31.
    int32_t flags = static_cast<int32_t>(record.enableFlags) >> 1;
    // Bit 0 is dropped by the first shift, so item 0 uses bit 1: flags of binary 101 leave item 0
    // disabled and item 1 enabled. The shift sits in the loop header so that a skipped item still
    // uses up its bit.
    for (uint32_t i = 0; i < record.items.GetCount(); ++i, flags >>= 1) {
        TKRMenuResourceItem& entry = record.items[i];
        // The record writes "no command" as 0, the menus as -1. The item's key and mark are not
        // used here, unlike in InsertMenuRecord.
        const int32_t command = entry.command == 0 ? -1 : entry.command;
        FixLeadingZero(entry.name);
        if (IsSkippedName(entry.name))
            continue;
        TKRCountedPtr<TKFMenu> item;
        CreateFromItem(Describe(entry.name, command, -1), item);
        if (!item)
            KRThrow(KRErrOutOfMemory, kSourcePath, kLineItemNotMade);
        if (entry.icon != 0)
            item->SetIconID(entry.icon);
        item->SetEnabled((flags & 1) != 0);
        item->SetMarked(false);
        item->SetResourceFileRef(fileRef);
        if (!Items().Append(item.Get()))
            KR_THROW(KRErrOutOfMemory);
        // Gives the list a reference of its own, since the local pointer drops its one at the end
        // of this pass. It comes after Append so that a failed append leaves no extra reference.
        item->AddRef();
        item->SetParentMenu(this);
    }
}

void TKFMenuBar::InsertMenuRecord(TKRResourceStream& stream, int16_t, bool)
{
    TKRMenuResource record;
    KRReadMenuResource(stream, record);
    const int32_t fileRef = FileRefOf(stream.GetHandle());
    TKRCountedPtr<TKFMenu> menu;
    // If a menu with this id already exists, the record's items are added to its end; otherwise a
    // new top-level menu is made.
    FindSubMenu(record.menuId, menu);
    if (!menu) {
        CreateFromItem(Describe(record.title, -1, record.menuId), menu);
        // Describe may have taken the title for separator text; a menu must not be one.
        menu->SetSeparatorItem(false);
        AppendItem(menu);
    }
    for (uint32_t i = 0; i < record.items.GetCount(); ++i) {
        const TKRMenuResourceItem& entry = record.items[i];
        const int32_t command = entry.command == 0 ? -1 : entry.command;
        if (IsSkippedName(entry.name))
            continue;
        TKRCountedPtr<TKFMenu> item;
        if (entry.key == kSubmenuKey) {
            // The mark is read as a signed byte, so 0xC8 becomes id -56.
            const int16_t submenuId = static_cast<int8_t>(entry.mark);
            CreateFromItem(Describe(entry.name, -1, submenuId), item);
            // Loading replaces the title with the submenu record's own, so the entry's name is set
            // again afterwards, unless it is empty.
            static_cast<TKFMenuBar*>(item.Get())->LoadFromResource(submenuId);
            if (!entry.name.IsEmpty())
                item->SetTitle(entry.name);
        } else {
            CreateFromItem(Describe(entry.name, command, -1), item);
            if (entry.icon != 0)
                item->SetIconID(entry.icon);
            // Only items with a command get a key equivalent.
            if (command != -1) {
                KFDecodedKey key = KFDecodeMenuKeyByte(static_cast<uint8_t>(entry.key));
                // An active binding overrides the record's key.
                const TKRCommandBinding* binding = KRGetCommandBindingsDB()->FindBinding(command);
                if (binding && binding->active && binding->key != 0)
                    key = {static_cast<int8_t>(binding->key & 0xFF), binding->shift, binding->alt,
                           binding->control};
                // Zero means that neither the record nor a binding gave a key, and the item stays
                // without one.
                if (key.key != 0)
                    item->SetKeyEquivalent(key.key, key.shift, key.alt, key.control);
            }
        }
        item->SetResourceFileRef(fileRef);
        menu->AppendItem(item);
    }
}

int16_t TKFMenuBar::InsertMenuFromResource(int16_t parentId, const TKRString& text,
                                           int16_t resourceId, int16_t position)
{
    TKRCountedPtr<TKFMenu> parent;
    FindSubMenu(parentId, parent);
    if (!parent)
        return -1;
    TKRCountedPtr<TKFMenu> menu;
    CreateFromItem(Describe(text, -1, resourceId), menu);
    menu->SetSeparatorItem(false);
    // A resource id of -1 asks for an empty menu with an id from the pool, rather than one loaded
    // from a record.
    if (resourceId == -1)
        static_cast<TKFMenuBar*>(menu.Get())->TakeMenuIDFromPool();
    else
        static_cast<TKFMenuBar*>(menu.Get())->LoadFromResource(resourceId);
    if (!text.IsEmpty())
        menu->SetTitle(text);
    parent->InsertItem(menu, position);
    // Callers should use this id: it can differ from resourceId when it came from the pool or when
    // the record carries its own.
    return menu->GetMenuID();
}

void TKFMenuBar::RecreateMenuBar() { RemoveAllItems(); }

// ---- command states

void TKFMenuBar::RefreshItemStates() { RefreshStatesBelow(); }

void TKFMenuBar::RefreshMenuStates()
{
    TKRCountedPtr<TKFMenuPart> part;
    GetMenuPart(part);
    // Only a menu shown as a bar, with a part to draw it, is repainted.
    if (IsShownAsBar() && part)
        part->Invalidate();
}

void TKFMenuBar::EnableCommand(int32_t command, bool enabled)
{
    // The null pointer passes no mark, where SetCommandState hands over one to apply.
    EnableCommandBelow(command, enabled, nullptr);
}

void TKFMenuBar::SetCommandState(int32_t command, bool enabled, bool marked)
{
    EnableCommandBelow(command, enabled, &marked);
}

void TKFMenuBar::SetCommandText(int32_t command, const TKRString& text)
{
    // A local functor, because it has to call itself. Unlike Walk it does not stop at the first
    // match, so every item with the command gets the text, except items below one that matched.
    struct {
        void operator()(TKFMenu* menu, int32_t c, const TKRString& t)
        {
            for (int16_t i = 0; i < menu->CountItems(); ++i) {
                TKRCountedPtr<TKFMenu> item;
                menu->GetItem(i, item);
                if (item->GetCommand() == c)
                    item->SetTitle(t);
                else
                    (*this)(item.Get(), c, t);
            }
        }
    } setText;
    setText(this, command, text);
}

bool TKFMenuBar::GetCommandText(int32_t command, TKRString& text)
{
    return Walk(this, [&](TKFMenu* item, TKFMenu*, int16_t) {
        // The first match in depth-first order supplies the text; without one, text is left
        // unchanged.
        if (item->GetCommand() != command)
            return false;
        text = item->GetTitleString();
        return true;
    });
}

bool TKFMenuBar::IsCommandEnabled(int32_t command, bool& exists)
{
    bool enabled = false;
    // Only the first item with the command is asked. exists tells a disabled command from one that
    // is in no menu, as both return false.
    exists = Walk(this, [&](TKFMenu* item, TKFMenu*, int16_t) {
        if (item->GetCommand() != command)
            return false;
        enabled = item->IsEnabled();
        return true;
    });
    return exists && enabled;
}

bool TKFMenuBar::FindCommand(int32_t command, int16_t& menuId, int16_t& position)
{
    return Walk(this, [&](TKFMenu* item, TKFMenu* holder, int16_t at) {
        if (item->GetCommand() != command)
            return false;
        // The id is that of the menu directly holding the item, and the position counts separators
        // too. Without a match neither output is written.
        menuId = holder->GetMenuID();
        position = at;
        return true;
    });
}

bool TKFMenuBar::GetItemCommand(int16_t menuId, int16_t position, int32_t& command)
{
    TKRCountedPtr<TKFMenu> menu;
    FindSubMenu(menuId, menu);
    if (!menu) {
        command = -1;
        return false;
    }
    TKRCountedPtr<TKFMenu> item;
    menu->GetItem(position, item);
    if (!item)
        return false;
    command = item->GetCommand();
    // An item that has no command, such as a submenu, gives false with command set to -1.
    return command != -1;
}

bool TKFMenuBar::FindMenuOfCommand(int32_t command, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    return Walk(this, [&](TKFMenu* item, TKFMenu*, int16_t) {
        if (item->GetCommand() != command)
            return false;
        // Gives the item carrying the command itself, not the menu that holds it.
        out = item;
        return true;
    });
}

// ---- the loaders of parts' contextual menus

namespace {

// A 'CMNU' that is missing, or holds no item, gives no menu to show.
void MenuOfResource(int16_t id, TKRCountedPtr<TKFMenu>& out)
{
    KFCreateMenuFromResource(id, out);
    if (out && out->CountItems() == 0)
        out = nullptr;
}

const KFMenuLoaders gFrameworkLoaders = {&KFCreateGhostMenu, &MenuOfResource};
// Null selects the framework's own loaders.
const KFMenuLoaders* gLoaders = nullptr;

const KFMenuLoaders& Loaders() { return gLoaders ? *gLoaders : gFrameworkLoaders; }

} // namespace

const KFMenuLoaders* KFSetMenuLoaders(const KFMenuLoaders* loaders)
{
    // Returns the previous setting so that a caller can put it back; passing null restores the
    // framework loaders. Only the pointer is kept, so the structure must outlive its use here.
    const KFMenuLoaders* before = gLoaders;
    gLoaders = loaders;
    return before;
}

void KFLoadFrameworkMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out)
{
    // Cleared first, so a loader that sets nothing leaves no old menu behind.
    out = nullptr;
    Loaders().frameworkMenu(menuID, out);
}

void KFLoadMenuBarMenu(int16_t menuID, TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    Loaders().menuBarMenu(menuID, out);
}
