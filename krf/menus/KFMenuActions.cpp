// Menu choices and keys: the menu action, key equivalents with their shortcut texts,
// mnemonics and the keyboard in an open menu.
#include "KRResourceFile.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/KFResponder.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuAction.h"
#include "menus/KFMenuPart.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The shortcut texts take their modifier names from string list 10000; the three indexes below
// select entries in it.
constexpr int16_t kShortcutStrings = 10000;
constexpr int32_t kControlName = 1;
constexpr int32_t kShiftName = 9;
constexpr int32_t kAltName = 10;

// Compared with the kind of a platform event; any other kind is turned away by
// KFHandleMenuKeyEquivalent.
enum : uint32_t { kKindKeyDown = 19, kKindKeyRepeat = 21 };
enum : int16_t { kKeyLeft = 28, kKeyRight = 29, kKeyUp = 30, kKeyDown = 31, kKeyReturn = 13 };

// A name that cannot be read leaves text as it was, so a shortcut text loses that name but keeps
// its '+' and key.
void AppendListItem(TKRString& text, int32_t index)
{
    TKRDynamicString name;
    if (KRGetIndexedStringCurrent(name, kShortcutStrings, index) == KRNoErr)
        text.Append(name);
}

} // namespace

// ---- the action

TKFMenuAction::TKFMenuAction(int32_t command, TKFResponder* target)
    : TKREvent(static_cast<uint32_t>(command)), fTarget(target)
{
}

TKFMenuAction::~TKFMenuAction() = default;

void TKFMenuAction::Dispatch() { Perform(); }

void TKFMenuAction::Perform()
{
    // The command travelled as the event's unsigned kind, so it is cast back to signed here.
    // Without a target nothing is sent, but the action is still deleted below.
    if (fTarget && KFDispatchCommand(fTarget, static_cast<int32_t>(kind)))
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
    // Has to stay the last statement, and callers of Dispatch or Perform must not touch the action
    // afterwards. It also means an action must be created with new.
    delete this;
}

void TKFMenu::PostMenuAction(bool post)
{
    // A command of -1 means the item has none, so choosing it posts nothing.
    const int32_t command = GetCommand();
    if (!post || command == -1)
        return;
    // The responder is fixed and asked about the command now; Perform later sends to this same one
    // without asking again, even if the first responder has changed meanwhile.
    TKFResponder* first = KFGetFirstResponderPtr();
    if (!first || !first->IsCommandEnabled(command))
        return;
    TKFMenuAction* action = new TKFMenuAction(command, first);
    // Once posted, the action deletes itself in Perform. Without an application there is no queue
    // to run it, so it is deleted here.
    if (TKFApplication* application = KFGetApplication())
        application->PostDeferredEvent(action);
    else
        delete action;
}

// ---- key equivalents

KFDecodedKey KFDecodeMenuKeyByte(uint8_t keyByte)
{
    // A zero byte means no key. Otherwise the low six bits give the key and the top two choose the
    // modifiers.
    if (keyByte == 0)
        return {0, 0, 0, 0};
    // The result lies in 0x40 to 0x7F. For example 0x43 gives 'C' with control alone, and 0x91
    // gives 0x11 | 0x40 = 0x51, 'Q', with shift and control.
    const int8_t key = static_cast<int8_t>((keyByte & 0x3F) | 0x40);
    switch (keyByte & 0xC0) {
    case 0x00:
        return {key, 1, 1, 1};
    case 0x40:
        return {key, 0, 0, 1};
    case 0x80:
        return {key, 1, 0, 1};
    default:
        return {key, 0, 1, 1};
    }
}

void KFBuildShortcutText(TKRString& text, bool control, bool alt, bool shift, uint16_t key)
{
    // Control and shift with 'Q' give entry 1, entry 9, then "+Q ". The control name gets no '+'
    // of its own, and the text ends in a space.
    text.SetLength(0);
    if (control)
        AppendListItem(text, kControlName);
    if (alt) {
        AppendListItem(text, kAltName);
        text.AppendChar('+');
    }
    if (shift) {
        AppendListItem(text, kShiftName);
        text.AppendChar('+');
    }
    text.AppendChar(key);
    text.AppendChar(' ');
}

void TKFMenu::SetKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control)
{
    // A separator never holds a key: zero here also empties its shortcut text below.
    if (fSeparator)
        key = 0;
    // Lower-case letters become upper case ('_' to 0x7F move down with them).
    fKey = key > 0x5E ? static_cast<int8_t>(key - 0x20) : key;
    fShift = shift;
    fAlt = alt;
    fControl = control;
    // Built from the folded key, so 'q' is shown as 'Q'. The cast to uint8_t keeps a negative key
    // from being sign-extended into a 16-bit character.
    if (fKey != 0)
        KFBuildShortcutText(fShortcutText, control, alt, shift, static_cast<uint8_t>(fKey));
    else
        fShortcutText.SetLength(0);
}

bool TKFMenu::MatchesKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control)
{
    if (fSeparator)
        return false;
    // Stored letters are upper case, so a typed 'q' (0x71) matches through 0x71 - 0x20 = 0x51.
    // Other keys must be equal as they stand.
    const bool sameKey = key == fKey || (fKey >= 'A' && fKey <= 'Z' && key - 0x20 == fKey);
    // Modifiers are compared as numbers and must all agree; an extra one held down prevents the
    // match.
    return sameKey && shift == fShift && alt == fAlt && control == fControl;
}

bool TKFMenu::PerformKeyEquivalent(int8_t key, uint8_t shift, uint8_t alt, uint8_t control)
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRCountedPtr<TKFMenu> item(fItems[i]);
        // An item is tried before its own submenu. A disabled match does not end the search, so a
        // later enabled item with the same key can still take it.
        if (item->MatchesKeyEquivalent(key, shift, alt, control) && item->IsEnabled()) {
            item->PostMenuAction(true);
            // The key counts as used even if PostMenuAction posts nothing, for instance because
            // the responder refuses the command.
            return true;
        }
        if (item->PerformKeyEquivalent(key, shift, alt, control))
            return true;
    }
    return false;
}

namespace {

uint16_t UpperCaseLetter(uint16_t c) { return c >= 'a' && c <= 'z' ? uint16_t(c - 0x20) : c; }

} // namespace

bool TKFMenu::HasMnemonic(uint16_t character)
{
    // Only 'a' to 'z' are folded, on both sides; other characters must be identical.
    return UpperCaseLetter(fMnemonicChar) == UpperCaseLetter(character);
}

bool TKFMenu::OpenMenuByMnemonic(int8_t key)
{
    // Key zero clears the highlight and counts as handled.
    if (key == 0) {
        HighlightItem(nullptr);
        return true;
    }
    const uint16_t character = static_cast<uint16_t>(static_cast<int16_t>(key));
    // Looks only at this menu's direct items, and the first enabled match wins.
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        if (fItems[i]->HasMnemonic(character) && fItems[i]->IsEnabled()) {
            HighlightItem(fItems[i]);
            return true;
        }
    return false;
}

bool TKFMenu::HandleMenuKey(int16_t key)
{
    // Mnemonics of this menu come first, then the highlighted item's own menu gets the key, and
    // only then do arrows and Return act here.
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRCountedPtr<TKFMenu> item(fItems[i]);
        if (!item->IsEnabled() || !item->HasMnemonic(static_cast<uint16_t>(key)))
            continue;
        // A leaf is performed at once, after the menu is hidden; an item with a submenu is only
        // highlighted.
        if (item->CountItems() == 0) {
            HideMenuPart();
            item->PostMenuAction(true);
        } else {
            HighlightItem(item);
        }
        return true;
    }
    TKRCountedPtr<TKFMenu> highlighted;
    GetHighlightedItem(highlighted);
    if (highlighted && highlighted->HandleMenuKey(key))
        return true;
    // A leaf has nothing to move through: the key stays with the menu that holds it.
    if (fItems.GetCount() == 0)
        return false;
    if (!fShownAsBar) {
        // The submenu has already declined the key, so Left closes one level for each press,
        // starting with the deepest, and Right steps into the submenu.
        if (highlighted && highlighted->CountItems() > 0) {
            if (key == kKeyLeft) {
                highlighted->HighlightItem(nullptr);
                return true;
            }
            if (key == kKeyRight) {
                highlighted->HighlightFirst();
                return true;
            }
        }
        // HighlightPrevious fails when nothing is highlighted, so Up then starts at the last item;
        // Down likewise starts at the first.
        if (key == kKeyUp) {
            if (!HighlightPrevious())
                HighlightLast();
            return true;
        }
        if (key == kKeyDown) {
            if (!HighlightNext())
                HighlightFirst();
            return true;
        }
    } else if (key == kKeyLeft || key == kKeyRight) {
        // A bar gets Left and Right only when the open menu below did not use them, and then moves
        // to the neighbouring menu.
        if (!(key == kKeyLeft ? HighlightPrevious() : HighlightNext()))
            key == kKeyLeft ? HighlightLast() : HighlightFirst();
        return true;
    }
    if (key == kKeyReturn && highlighted && highlighted->IsEnabled() &&
        highlighted->CountItems() == 0) {
        HideMenuPart();
        highlighted->PostMenuAction(true);
        return true;
    }
    return false;
}

// ---- highlighting through the menu part

void TKFMenu::GetHighlightedItem(TKRCountedPtr<TKFMenu>& out)
{
    out = nullptr;
    if (fMenuPart)
        out = fMenuPart->GetHighlightedMenu();
}

bool TKFMenu::HasHighlightedItem()
{
    TKRCountedPtr<TKFMenu> item;
    GetHighlightedItem(item);
    return item;
}

void TKFMenu::HighlightItem(TKFMenu* item)
{
    // Position -1 stands for no item and clears the highlight.
    if (fMenuPart)
        fMenuPart->HighlightItemAt(item ? PositionOf(item) : -1, IsShownAsBar());
}

bool TKFMenu::HighlightStep(int32_t direction)
{
    TKRCountedPtr<TKFMenu> highlighted;
    GetHighlightedItem(highlighted);
    const int32_t start = highlighted ? PositionOf(highlighted) : -1;
    const int32_t count = static_cast<int32_t>(fItems.GetCount());
    if (start < 0 || count == 0)
        return false;
    int32_t at = start;
    // Adding count keeps the sum from going negative: from 0 with direction -1 and 5 items, (0 - 1
    // + 5) % 5 is 4. Separators are skipped but disabled items are not. Coming back to start ends
    // the loop when all the others are separators.
    do
        at = (at + direction + count) % count;
    while (at != start && fItems[uint32_t(at)]->IsSeparatorItem());
    HighlightItem(fItems[uint32_t(at)]);
    return true;
}

bool TKFMenu::HighlightEdge(bool first)
{
    const int32_t count = static_cast<int32_t>(fItems.GetCount());
    // Walks inward from the chosen end to the first item that is no separator; false means there
    // was none.
    for (int32_t i = 0; i < count; ++i) {
        TKFMenu* item = fItems[uint32_t(first ? i : count - 1 - i)];
        if (!item->IsSeparatorItem()) {
            HighlightItem(item);
            return true;
        }
    }
    return false;
}

bool TKFMenu::HighlightNext() { return HighlightStep(1); }
bool TKFMenu::HighlightPrevious() { return HighlightStep(-1); }
bool TKFMenu::HighlightFirst() { return HighlightEdge(true); }
bool TKFMenu::HighlightLast() { return HighlightEdge(false); }

// ---- the main bar's keys

TKFMenu* KFGetFrameworkMainMenu()
{
    TKRCountedPtr<TKRMenuBar> bar;
    KRGetMainMenuBar(&bar);
    // The list's reference keeps the bar alive while it is main.
    return TKFMenu::FromMenuBar(bar.Get());
}

bool KFHandleMenuKeyEquivalent(TKRPlatformEvent* event)
{
    if (!event || !KFGetDesktopWindow())
        return false;
    if (event->kind != kKindKeyDown && event->kind != kKindKeyRepeat)
        return false;
    const int16_t character = event->character;
    if (character == 0 || character == 6 || character == 16)
        return false;
    if (TKFApplication* application = KFGetApplication())
        application->Idle();
    // A platform main bar takes its keys itself.
    TKRCountedPtr<TKFMenu> bar(KFGetFrameworkMainMenu());
    if (!bar)
        return false;
    // Only the low byte of the character is matched.
    const int8_t key = static_cast<int8_t>(character & 0xFF);
    const KRModifierState& m = event->modifiers;
    if (bar->PerformKeyEquivalent(key, m.shift, m.alt, m.control))
        return true;
    // Key equivalents have had their turn, so an alt combination bound to a command wins over a
    // mnemonic. The answer is final here, even when false.
    if (m.alt && !m.control)
        return bar->OpenMenuByMnemonic(key);
    if (KFIsMenuShowing())
        return KFMenuLayerDispatchCommandKey(event);
    return false;
}

bool KFIsMenuShowing()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return false;
    if (desktop->IsPopUpMenuShowing())
        return true;
    TKRCountedPtr<TKFMenu> bar(KFGetFrameworkMainMenu());
    // The main bar counts as showing only while one of its items is highlighted.
    return bar && bar->HasHighlightedItem();
}
