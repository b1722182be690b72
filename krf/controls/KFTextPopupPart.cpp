// Construction, the pop-up interface, the menu and the value.
#include "controls/KFTextPopupPart.h"

#include "KRException.h"
#include "KRMenuBar.h"
#include "controls/KFPoppedPart.h"
#include "menus/KFMenu.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int32_t kItemTextRole = 31; // 'TxVD'
constexpr int32_t kTitleTextStyle = 2;
constexpr int32_t kDefaultMenuMetrics[5] = {10, 0, 0, 0, 0};

// The framework menu behind a top menu: the commands are looked up through it.
TKFMenuBar* AsBar(TKFMenu* menu) { return dynamic_cast<TKFMenuBar*>(menu); }

} // namespace

const char TKFTextPopupPart::kClassName[] = "TKFTextPopupPart";

// The order of the calls counts: LoadImages reads the image ids and BuildMenu the menu id, both
// set in the list above. With the id at -1 BuildMenu makes an empty menu, so items can be added to
// a new pop-up at once. The refill flag starts at 1 so that a provider is asked at the first
// click.
TKFTextPopupPart::TKFTextPopupPart()
    : fMenuID(-1), fUseMenuTitle(0), fSelectedIndex(-1), fSelectedSubmenuID(-1),
      fSelectedCommand(-1), fArrowImageID(KFTextPopupArrowImageID), fCommandStateMode(0),
      fItemIcon(nullptr), fMenuShowing(0), fPositionFlags(KFTextPopupDefaultPosition),
      fTitleWidth(0), fFaceImageID(KFTextPopupFaceImageID),
      fShadowImageID(KFTextPopupShadowImageID), fDrawImages(1), fDrawSelectedItem(1),
      fRefillPending(1), fProvider(nullptr)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    for (int i = 0; i < 5; ++i)
        fMenuMetrics[i] = kDefaultMenuMetrics[i];
    LoadImages();
    fItemTextColor = KFSchemeRoleColor(kItemTextRole);
    fTextStyle.SetStandardStyle(kTitleTextStyle);
    BuildMenu();
    SetCursorID(-1);
}

TKFTextPopupPart::~TKFTextPopupPart()
{
    // A popped part outliving the pop-up would draw from freed memory.
    EndPopUp();
    // Owned through a plain pointer and made on first use; it is still null when no icon was
    // needed.
    delete fItemIcon;
}

void TKFTextPopupPart::Create(TKRCountedPtr<TKFTextPopupPart>& out)
{
    TKRCountedPtrOut<TKFTextPopupPart>(&out).AdoptNew(new TKFTextPopupPart);
}

KRErr TKFTextPopupPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // The id is tested before the slot, so a null slot with another id is the leaf part's to
    // answer. For this id the slot must point to a counted pointer of IKFTextPopupPart; the cast
    // cannot check that.
    if (id != g_KFTextPopupPartInterfaceID)
        return TKFLeafPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFTextPopupPart>(
        static_cast<TKRCountedPtr<IKFTextPopupPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Several bases declare the counting methods. Forwarding to the leaf part gives one count for the
// object, whichever interface a caller holds.
uint32_t TKFTextPopupPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFTextPopupPart::Release() { return TKFLeafPart::Release(); }

const char* TKFTextPopupPart::GetClassName() { return kClassName; }

// ---- the menu

void TKFTextPopupPart::BuildMenu()
{
    fMenu = nullptr;
    // An id of -1 still yields a menu, built from a blank description, to which code or a provider
    // can add items. The resource branch may leave no menu, hence the tests of fMenu further on.
    if (fMenuID == -1)
        TKFMenuBar::CreateFromItem(TKRMenuItemInfo(), fMenu);
    else
        KFCreateMenuFromResource(fMenuID, fMenu);
    // A width of -1 keeps the part without a title area (the icon pop-up's): a new menu
    // brings no title to measure unless the menu's own is taken.
    if (fTitleWidth > 0)
        fTitleWidth = 0;
    // A width of 0 asks for a new measurement. This also ends the -1 state, since there is now a
    // title to show.
    if (fUseMenuTitle && fMenu) {
        fTitle = fMenu->GetTitleString();
        fTitleWidth = 0;
    }
    const int16_t count = CountItems();
    // Keeps the index where it still fits. With 5 items an index of 3 stays, 7 becomes 0, and with
    // no items it becomes -1.
    if (fSelectedIndex < 0 || fSelectedIndex >= count)
        fSelectedIndex = count > 0 ? 0 : -1;
}

void TKFTextPopupPart::SetMenuID(int16_t id)
{
    fMenu = nullptr;
    fMenuID = id;
    BuildMenu();
    Invalidate();
}

TKFMenu* TKFTextPopupPart::GetMenu() { return fMenu.Get(); }

// The pointer carries no reference of its own: it is good only while the menu keeps the item, so
// callers use it at once and do not store it.
TKFMenu* TKFTextPopupPart::ItemAt(int16_t index)
{
    if (!fMenu)
        return nullptr;
    TKRCountedPtr<TKFMenu> item;
    fMenu->GetItem(index, item);
    // The menu holds the item.
    return item.Get();
}

// All the append and insert methods end here. An index of -1 appends. The divider flag and the
// automatic choice go in opposite pairs: plain items may become the choice, divider items leave it
// alone.
void TKFTextPopupPart::InsertDescribed(const TKRString& text, int16_t index, bool divider,
                                       bool select)
{
    if (!fMenu)
        return;
    TKRMenuItemInfo description;
    description.name = text;
    description.command = -1;
    description.isSeparator = divider ? 1 : 0;
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    fMenu->InsertItem(item, index);
    // Chooses the first item of the menu, not necessarily the new one, and only while nothing is
    // chosen. StoreIndex neither redraws nor tells the bound parts.
    if (select && fSelectedIndex < 0 && fMenu->CountItems() > 0)
        StoreIndex(0);
}

void TKFTextPopupPart::AppendItem(const TKRString& text) { InsertDescribed(text, -1, false, true); }

void TKFTextPopupPart::InsertItem(const TKRString& text, int16_t index)
{
    InsertDescribed(text, index, false, true);
}

void TKFTextPopupPart::RemoveItemAt(int16_t index)
{
    if (fMenu)
        fMenu->RemoveItemAt(index);
}

void TKFTextPopupPart::RemoveAllItems()
{
    if (fMenu)
        fMenu->RemoveAllItems();
    // Index, submenu id and command describe one choice together, so they are cleared together,
    // even without a menu. A command left behind would still steer GetSelectedMenuItem, which
    // looks at it first.
    fSelectedIndex = -1;
    fSelectedSubmenuID = -1;
    fSelectedCommand = -1;
}

void TKFTextPopupPart::AppendItemWithoutShortcut(const TKRString& text)
{
    InsertDescribed(text, -1, true, false);
}

void TKFTextPopupPart::AppendEmptyItem() { InsertDescribed(TKRString15(), -1, true, false); }

void TKFTextPopupPart::InsertItemWithoutShortcut(const TKRString& text, int16_t index)
{
    InsertDescribed(text, index, true, false);
}

void TKFTextPopupPart::InsertEmptyItem(int16_t index)
{
    InsertDescribed(TKRString15(), index, true, false);
}

void TKFTextPopupPart::SetItemCommand(int16_t index, int32_t command)
{
    if (TKFMenu* item = ItemAt(index))
        item->SetCommand(command);
}

void TKFTextPopupPart::SetItemMarked(int16_t index, bool marked)
{
    if (TKFMenu* item = ItemAt(index))
        item->SetMarked(marked);
}

void TKFTextPopupPart::SetItemEnabled(int16_t index, bool enabled)
{
    if (TKFMenu* item = ItemAt(index))
        item->SetEnabled(enabled);
}

void TKFTextPopupPart::SetItemText(int16_t index, const TKRString& text)
{
    if (TKFMenu* item = ItemAt(index))
        item->SetTitle(text);
}

void TKFTextPopupPart::SetItemIconID(int16_t index, int16_t id)
{
    if (TKFMenu* item = ItemAt(index))
        item->SetIconID(id);
}

int16_t TKFTextPopupPart::CountItems() { return fMenu ? fMenu->CountItems() : int16_t(0); }

void TKFTextPopupPart::GetItemText(int16_t index, TKRString& text)
{
    if (TKFMenu* item = ItemAt(index))
        text = item->GetTitleString();
    else
        text.SetLength(0);
}

// Only empties the menu and sets the flag; the provider is not called here. Until items are added
// again, CountItems gives 0 and the value reads as -1.
void TKFTextPopupPart::ReloadItems()
{
    RemoveAllItems();
    fRefillPending = 1;
}

// ---- the settings

void TKFTextPopupPart::SetTextStyle(const TKRTextStyle& style)
{
    fTextStyle = style;
    // 0 marks the kept width as stale, so that it is measured again with the new style.
    fTitleWidth = 0;
    Invalidate();
}

void TKFTextPopupPart::SetTitle(const TKRString& text)
{
    fTitle = text;
    fTitleWidth = 0;
}

// Turning this on copies the menu's title over the present one. Turning it off does not bring the
// earlier title back; the copied text stays until SetTitle or a record replaces it.
void TKFTextPopupPart::SetUseMenuTitle(bool use)
{
    fUseMenuTitle = use;
    if (use && fMenu) {
        fTitle = fMenu->GetTitleString();
        fTitleWidth = 0;
    }
    Invalidate();
}

void TKFTextPopupPart::SetDrawSelectedItem(bool draw)
{
    fDrawSelectedItem = draw;
    Invalidate();
}

// The parameter is a reference to an array of exactly five, so a shorter array does not compile.
void TKFTextPopupPart::SetMenuMetrics(const int32_t (&metrics)[5])
{
    for (int i = 0; i < 5; ++i)
        fMenuMetrics[i] = metrics[i];
}

void TKFTextPopupPart::GetMenuMetrics(int32_t (&metrics)[5]) const
{
    for (int i = 0; i < 5; ++i)
        metrics[i] = fMenuMetrics[i];
}

void TKFTextPopupPart::LoadImages()
{
    // The entries hold references to the part's own pointers, so filling an entry fills the field
    // although the table is const. Each entry keeps the line it was written on, which tells the
    // two images apart in an error.
    struct Image {
        TKRCountedPtr<TKFScalableImage>& image;
        int16_t id;
        int32_t line;
    } const images[] = {{fFaceImage, fFaceImageID, __LINE__},
                        {fShadowImage, fShadowImageID, __LINE__}};
    for (const Image& i : images) {
        // An image already loaded is kept even if its id has changed since; its pointer must be
        // cleared first for the new id to take effect. An id of 0 means no image.
        if (i.image || i.id == 0)
            continue;
        TKFScalableImage::Create(i.image);
        if (!i.image)
            KRThrow(KRErrBadParameter, KFTextPopupPartSourcePath, i.line);
        i.image->LoadFromResource(i.id);
    }
}

// ---- the value

void TKFTextPopupPart::StoreIndex(int32_t index)
{
    // With 3 items, index 1 is stored with its item's command, while index 3 clears the choice.
    // The lower bound guards the cast below: -40000 would turn into 25536. The upper side needs no
    // such test, as an index below the count fits 16 bits.
    const int16_t count = CountItems();
    // An index of no item is kept as it is when it is negative (it chooses nothing);
    // one that does not fit the field would read as another index.
    if (count > 0 && index < count && index >= INT16_MIN) {
        fSelectedIndex = static_cast<int16_t>(index);
        TKFMenu* item = ItemAt(fSelectedIndex);
        fSelectedCommand = item ? item->GetCommand() : -1;
        // -1 means that the index counts in the top menu.
        fSelectedSubmenuID = -1;
        return;
    }
    fSelectedIndex = -1;
    fSelectedSubmenuID = -1;
    fSelectedCommand = -1;
}

// Finds the command's place and stores it as menu id and position, so the index then counts within
// that menu and not always in the top one. An unknown command clears the whole choice instead of
// keeping the previous one.
void TKFTextPopupPart::StoreAction(int32_t command)
{
    fSelectedCommand = command;
    int16_t menuID = -1;
    int16_t position = -1;
    if (fMenu && fMenu->FindCommand(command, menuID, position)) {
        fSelectedSubmenuID = menuID;
        fSelectedIndex = position;
        return;
    }
    fSelectedIndex = -1;
    fSelectedSubmenuID = -1;
    fSelectedCommand = -1;
}

void TKFTextPopupPart::GetSelectedMenuItem(TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    if (!fMenu)
        return;
    // The command comes first because it can name an item in a submenu without knowing its
    // position. When it is set, a failed search leaves the result null; there is no second try by
    // index.
    if (fSelectedCommand != -1) {
        if (TKFMenuBar* bar = AsBar(fMenu))
            bar->FindMenuOfCommand(fSelectedCommand, out);
        return;
    }
    if (fSelectedIndex == -1)
        return;
    // Without a command the index is used, in the top menu for -1 or else in the submenu with the
    // stored id.
    if (fSelectedSubmenuID == -1) {
        fMenu->GetItem(fSelectedIndex, out);
        return;
    }
    TKRCountedPtr<TKFMenu> submenu;
    fMenu->FindSubMenu(fSelectedSubmenuID, submenu);
    if (submenu)
        submenu->GetItem(fSelectedIndex, out);
}

// The caller's storage must match the type, since the pointer is untyped: four bytes for the index
// as 'in32' or the command, two for 'in16', a string object for 'str '. The number alone does not
// tell which menu it counts in; GetSelectedSubmenuID does.
void TKFTextPopupPart::GetValue(void* value, uint32_t type)
{
    if (!value) {
        TKFLeafPart::GetValue(value, type);
        return;
    }
    switch (type) {
    case KFValueTypeInt32:
        *static_cast<int32_t*>(value) = fSelectedIndex;
        return;
    case KFValueTypeInt16:
        *static_cast<int16_t*>(value) = fSelectedIndex;
        return;
    case KFValueTypeAction:
        *static_cast<int32_t*>(value) = fSelectedCommand;
        return;
    case KFValueTypeString: {
        // The chosen item's own text, also when a command found it in a submenu.
        TKRString& text = *static_cast<TKRString*>(value);
        TKRCountedPtr<TKFMenu> item;
        GetSelectedMenuItem(item);
        if (item)
            text = item->GetTitleString();
        else
            text.SetLength(0);
        return;
    }
    default:
        TKFLeafPart::GetValue(value, type);
        return;
    }
}

int32_t TKFTextPopupPart::FindItemIndex(const TKRString& text)
{
    const int16_t count = CountItems();
    // The exact pass runs over the whole top menu before case is ignored. With the items "open"
    // and "Open", the text "Open" gives 1, though the first item also matches without case; "OPEN"
    // matches neither exactly and gives 0. Submenus are not searched.
    for (int pass = 0; pass < 2; ++pass) {
        for (int16_t i = 0; i < count; ++i) {
            TKFMenu* item = ItemAt(i);
            if (!item)
                continue;
            const TKRString& title = item->GetTitleString();
            if (pass == 0 ? title == text : title.EqualsIgnoreCase(text))
                return i;
        }
    }
    return -1;
}

// The result tells whether the type was handled, not whether the choice changed: an index past the
// end clears the choice and still returns true. The value must not be null, which both callers
// check first.
bool TKFTextPopupPart::StoreChoice(const void* value, uint32_t type)
{
    switch (type) {
    case KFValueTypeInt16:
        StoreIndex(*static_cast<const int16_t*>(value));
        return true;
    case KFValueTypeInt32:
        StoreIndex(*static_cast<const int32_t*>(value));
        return true;
    case KFValueTypeAction:
        StoreAction(*static_cast<const int32_t*>(value));
        return true;
    default:
        return false;
    }
}

void TKFTextPopupPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!fMenu || !value) {
        TKFLeafPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // A text becomes an index and takes the numeric path below. A text that matches no item leaves
    // the choice as it was, without redraw or notice.
    if (type == KFValueTypeString) {
        const int32_t index = FindItemIndex(*static_cast<const TKRString*>(value));
        if (index >= 0)
            ApplyValue(&index, KFValueTypeInt32, invalidate, notify);
        return;
    }
    if (!StoreChoice(value, type)) {
        TKFLeafPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // The qualified name calls this class's version directly, so an override in a subclass is not
    // reached from here.
    TKFTextPopupPart::ValueChanged(type, invalidate, notify);
}

// Stores like ApplyValue but without redraw or notice, and answers whether the choice differs from
// before. Storing index 2 twice returns false the second time.
bool TKFTextPopupPart::StoreValue(const void* value, uint32_t type)
{
    if (!fMenu || !value)
        return TKFLeafPart::StoreValue(value, type);
    if (type == KFValueTypeString) {
        const int32_t index = FindItemIndex(*static_cast<const TKRString*>(value));
        return index >= 0 && StoreValue(&index, KFValueTypeInt32);
    }
    // All three fields are compared, since the index alone is not enough: position 2 of the top
    // menu and position 2 of a submenu are different choices.
    const int32_t index = fSelectedIndex;
    const int32_t command = fSelectedCommand;
    const int32_t submenu = fSelectedSubmenuID;
    if (!StoreChoice(value, type))
        return TKFLeafPart::StoreValue(value, type);
    return index != fSelectedIndex || command != fSelectedCommand || submenu != fSelectedSubmenuID;
}

void TKFTextPopupPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeString && type != KFValueTypeInt16 && type != KFValueTypeInt32 &&
        type != KFValueTypeAction) {
        TKFLeafPart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (notify) {
        // Whatever type the choice came in, the members get the index as 'in32'; a choice made by
        // command is reported by its position too. The typed value is a local, so its address is
        // good only during the call.
        TKFTypedValue typed = {KFValueTypeInt32, fSelectedIndex};
        UpdateMembers(this, &typed, nullptr);
    }
}

// Goes through SetValue and not straight to StoreAction, which would neither redraw nor tell the
// bound parts.
void TKFTextPopupPart::SetSelectedAction(int32_t command, bool notify)
{
    SetValue(&command, KFValueTypeAction, true, notify);
}

void TKFTextPopupPart::SetSelectedItem(int32_t index, bool notify)
{
    SetValue(&index, KFValueTypeInt32, true, notify);
}

int32_t TKFTextPopupPart::GetSelectedItem()
{
    // Preset so that the answer is "no choice" if GetValue writes nothing.
    int32_t index = -1;
    GetValue(&index, KFValueTypeInt32);
    return index;
}

int32_t TKFTextPopupPart::GetSelectedAction()
{
    int32_t command = -1;
    GetValue(&command, KFValueTypeAction);
    return command;
}
