/*
 * Keeps a list of menu bars and spreads menu work over it. Requests that change something go to
 * each listed bar through EveryBar; questions go through AskBars and stop at the first bar that
 * answers. The list holds plain pointers, so ~TKRMenuBar takes a bar out before it dies. The rest
 * hands out menu ids, packs a menu id and position into a command number, and installs the menus
 * listed in an 'MBAR' record.
 */
#include "KRMenuBar.h"

#include "KRException.h"
#include "KRRecordIO.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRString.h"

namespace {

constexpr uint32_t MenuBarType = 0x4D424152; // 'MBAR'
constexpr uint32_t MenuType = 0x434D4E55;    // 'CMNU'
constexpr int32_t ItemCommandBit = 0x8000;
// Slot 0 stays unused, which leaves ids 1 to 127: these fit the seven bits between the position
// byte and ItemCommandBit in an item command.
constexpr int16_t MenuIdCount = 128;

// The user-interface thread's alone: nothing here is locked.
TKRArray<TKRMenuBar*>* gMenuBars = nullptr;
// Holds one reference; released by KRSetMainMenuBar and KRShutDownMenuBars, never by
// a static destructor, which could run after the memory manager has gone.
TKRMenuBar* gMainMenuBar = nullptr;
bool gMenuIdUsed[MenuIdCount] = {};

int32_t FindBar(const TKRMenuBar* bar)
{
    if (gMenuBars)
        for (uint32_t i = 0; i < gMenuBars->GetCount(); ++i)
            if ((*gMenuBars)[i] == bar)
                return static_cast<int32_t>(i);
    return -1;
}

// Calls f(bar) for each registered bar in list order until it answers true. The list
// is looked at afresh for every bar, since a bar may unregister while it is asked.
template <class F> bool AskBars(F f)
{
    // A bar destroyed inside f can delete the list itself through ~TKRMenuBar, so the pointer is
    // tested again at each step, not just the count.
    for (uint32_t i = 0; gMenuBars && i < gMenuBars->GetCount(); ++i)
        if (f((*gMenuBars)[i]))
            return true;
    return false;
}

template <class F> void EveryBar(F f)
{
    AskBars([&](TKRMenuBar* bar) {
        f(bar);
        return false;
    });
}

bool ValidMenuId(int16_t id) { return id >= 1 && id < MenuIdCount; }

} // namespace

// ---- TKRMenu and TKRMenuBar: the pure operations

TKRMenu::~TKRMenu() = default;
void TKRMenu::InsertItem(const TKRMenuItemInfo&, int16_t) { KRPureVirtualCalled(); }
void TKRMenu::CheckItem(int16_t, bool) { KRPureVirtualCalled(); }
void TKRMenu::EnableItem(int16_t, bool) { KRPureVirtualCalled(); }

TKRMenuBar::~TKRMenuBar()
{
    KRRegisterMenuBar(this, false);
    // An emptied list goes with the bar, so a reference from KRGetMenuBarList must not be kept;
    // the next call there makes a new list.
    if (gMenuBars && gMenuBars->GetCount() == 0) {
        delete gMenuBars;
        gMenuBars = nullptr;
    }
}

void TKRMenuBar::RecreateMenuBar() { KRPureVirtualCalled(); }
void TKRMenuBar::BuildFromResource() { KRPureVirtualCalled(); }
void TKRMenuBar::RefreshItemStates() { KRPureVirtualCalled(); }
void TKRMenuBar::RefreshMenuStates() { KRPureVirtualCalled(); }
void TKRMenuBar::InsertMenuRecord(TKRResourceStream&, int16_t, bool) { KRPureVirtualCalled(); }
void TKRMenuBar::EnableCommand(int32_t, bool) { KRPureVirtualCalled(); }
void TKRMenuBar::SetCommandState(int32_t, bool, bool) { KRPureVirtualCalled(); }
void TKRMenuBar::SetCommandText(int32_t, const TKRString&) { KRPureVirtualCalled(); }

bool TKRMenuBar::GetCommandText(int32_t, TKRString&)
{
    KRPureVirtualCalled();
    return false;
}

bool TKRMenuBar::IsCommandEnabled(int32_t, bool&)
{
    KRPureVirtualCalled();
    return false;
}

bool TKRMenuBar::FindCommand(int32_t, int16_t&, int16_t&)
{
    KRPureVirtualCalled();
    return false;
}

bool TKRMenuBar::GetItemCommand(int16_t, int16_t, int32_t&)
{
    KRPureVirtualCalled();
    return false;
}

void TKRMenuBar::InsertItemInMenu(int16_t, const TKRString&, int16_t, int32_t, uint8_t)
{
    KRPureVirtualCalled();
}

void TKRMenuBar::InsertSeparator(int16_t, int16_t) { KRPureVirtualCalled(); }

int16_t TKRMenuBar::InsertMenuFromResource(int16_t, const TKRString&, int16_t, int16_t)
{
    KRPureVirtualCalled();
    return -1;
}

void TKRMenuBar::RemoveItem(int16_t, int16_t) { KRPureVirtualCalled(); }

int16_t TKRMenuBar::CountItems(int16_t)
{
    KRPureVirtualCalled();
    return 0;
}

bool TKRMenuBar::AnswersFalse()
{
    KRPureVirtualCalled();
    return false;
}

void TKRMenuBar::GetSubMenu(int16_t, TKRCountedPtr<TKRMenu>* menu)
{
    TKRCountedPtrOut<TKRMenu> out(menu);
}

void* TKRMenuBar::GetMenuPartOf(void*) { return nullptr; }

int8_t TKRMenuBar::GetListIndex() const { return static_cast<int8_t>(FindBar(this)); }

// ---- The registered bars

TKRArray<TKRMenuBar*>& KRGetMenuBarList()
{
    if (!gMenuBars)
        gMenuBars = new TKRArray<TKRMenuBar*>();
    return *gMenuBars;
}

// The old entry goes before the new one is added, so registering again moves a bar instead of
// listing it twice: with A, B, C listed, adding A gives B, C, A, or A, B, C if A is the main bar.
// A failed insertion throws.
void KRRegisterMenuBar(TKRMenuBar* bar, bool add)
{
    if (!bar)
        return;
    const int32_t at = FindBar(bar);
    if (at >= 0)
        gMenuBars->RemoveElements(static_cast<uint32_t>(at), 1);
    if (!add)
        return;
    TKRArray<TKRMenuBar*>& list = KRGetMenuBarList();
    const bool added = bar == gMainMenuBar ? list.InsertAt(0, bar) : list.Append(bar);
    if (!added)
        KR_THROW(KRErrOutOfMemory);
}

void KRSetMainMenuBar(TKRMenuBar* bar)
{
    if (bar == gMainMenuBar)
        return;
    if (gMainMenuBar)
        KRRegisterMenuBar(gMainMenuBar, false);
    if (bar) {
        // Registering can throw, so the reference is taken after it and none is left over on
        // failure.
        KRRegisterMenuBar(bar, true);
        bar->AddRef();
    }
    TKRMenuBar* old = gMainMenuBar;
    // The pointer moves on before the release, which may destroy the old bar, so gMainMenuBar does
    // not name a dead one.
    gMainMenuBar = bar;
    if (old)
        old->Release();
}

void KRGetMainMenuBar(TKRCountedPtr<TKRMenuBar>* bar)
{
    TKRCountedPtrOut<TKRMenuBar>(bar).Assign(gMainMenuBar);
}

void KRShutDownMenuBars()
{
    TKRMenuBar* old = gMainMenuBar;
    gMainMenuBar = nullptr;
    if (old)
        old->Release();
    // Releasing the main bar may already have deleted the list and set it to null, and then this
    // delete does nothing. Bars still listed are not destroyed, only forgotten.
    delete gMenuBars;
    gMenuBars = nullptr;
}

// ---- To every bar

void KRRefreshAllItemStates()
{
    EveryBar([](TKRMenuBar* bar) { bar->RefreshItemStates(); });
}

void KRRefreshAllMenuStates()
{
    EveryBar([](TKRMenuBar* bar) { bar->RefreshMenuStates(); });
}

void KREnableCommand(int32_t command, bool enabled)
{
    EveryBar([&](TKRMenuBar* bar) { bar->EnableCommand(command, enabled); });
}

void KRSetCommandState(int32_t command, bool enabled, bool marked)
{
    EveryBar([&](TKRMenuBar* bar) { bar->SetCommandState(command, enabled, marked); });
}

void KRSetCommandText(int32_t command, const TKRString& text)
{
    EveryBar([&](TKRMenuBar* bar) { bar->SetCommandText(command, text); });
}

void KRInsertMenuItem(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                      uint8_t flags)
{
    EveryBar(
        [&](TKRMenuBar* bar) { bar->InsertItemInMenu(menuId, text, position, command, flags); });
}

void KRInsertMenuSeparator(int16_t menuId, int16_t position)
{
    EveryBar([&](TKRMenuBar* bar) { bar->InsertSeparator(menuId, position); });
}

void KRRemoveMenuItem(int16_t menuId, int16_t position)
{
    EveryBar([&](TKRMenuBar* bar) { bar->RemoveItem(menuId, position); });
}

// ---- Up to the first answer

bool KRGetCommandText(int32_t command, TKRString& text)
{
    return AskBars([&](TKRMenuBar* bar) { return bar->GetCommandText(command, text); });
}

bool KRIsCommandEnabled(int32_t command)
{
    bool enabled = false;
    const bool answered = AskBars([&](TKRMenuBar* bar) {
        bool exists = false;
        enabled = bar->IsCommandEnabled(command, exists);
        return exists;
    });
    // Each bar asked overwrites enabled, so the value counts only if the last one also reported
    // that the command exists; a command found nowhere is not enabled.
    return answered && enabled;
}

void KRFindMenuCommand(int32_t command, int16_t& menuId, int16_t& position)
{
    if (AskBars([&](TKRMenuBar* bar) { return bar->FindCommand(command, menuId, position); }))
        return;
    // With no answer from the bars, an item command is taken apart: 0x8305 without its top bit is
    // 0x0305, so menu 3 and position 5. Other commands give 0 and 0.
    if (KRIsMenuItemCommand(command)) {
        menuId = static_cast<int16_t>((command & 0x7FFF) >> 8);
        position = static_cast<int16_t>(command & 0xFF);
    } else {
        menuId = 0;
        position = 0;
    }
}

// The fallback number reverses the split in KRFindMenuCommand: menu 3, position 5 gives 0x300 | 5
// | 0x8000 = 0x8305. The two agree for menu ids 0 to 127 and positions 0 to 255.
int32_t KRGetItemCommand(int16_t menuId, int16_t position)
{
    int32_t command = 0;
    if (AskBars([&](TKRMenuBar* bar) { return bar->GetItemCommand(menuId, position, command); }))
        return command;
    // Shifted as unsigned: a negative id keeps its sign bits without undefined shifts.
    const uint32_t made = (static_cast<uint32_t>(int32_t(menuId)) << 8) |
                          static_cast<uint32_t>(int32_t(position)) | ItemCommandBit;
    return static_cast<int32_t>(made);
}

int16_t KRCountMenuItems(int16_t menuId)
{
    int16_t count = 0;
    AskBars([&](TKRMenuBar* bar) {
        count = bar->CountItems(menuId);
        // A count of 0 is taken as no answer, so an empty menu in one bar does not hide a filled
        // one in the next.
        return count != 0;
    });
    return count;
}

int16_t KRInsertMenuFromResource(int16_t parentId, const TKRString& text, int16_t resourceId,
                                 int16_t position)
{
    int16_t id = -1;
    AskBars([&](TKRMenuBar* bar) {
        id = bar->InsertMenuFromResource(parentId, text, resourceId, position);
        // One success ends the search, so the menu is not offered to the remaining bars, unlike an
        // item from KRInsertMenuItem. If no bar succeeds, the caller gets -1.
        return id != -1;
    });
    return id;
}

void KRGetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu)
{
    TKRCountedPtrOut<TKRMenu> out(menu);
    AskBars([&](TKRMenuBar* bar) {
        bar->GetSubMenu(menuId, menu);
        return menu->Get() != nullptr;
    });
}

// ---- Item commands, separators and submenu ids

void KRResetCommandItem(int32_t command)
{
    KRSetCommandText(command, TKRString15());
    KREnableCommand(command, true);
}

bool KRIsMenuItemCommand(int32_t command) { return (command & ItemCommandBit) != 0; }

// The first byte alone decides, so "-x" counts here, although TKRMenuItem::IsSeparator accepts
// just a lone "-".
bool KRIsSeparatorText(const TKRString& text)
{
    return !text.IsEmpty() && text.GetCString()[0] == '-';
}

// Finding does not reserve: the same id comes back until KRMarkMenuIdUsed is called for it, and -1
// means all 127 are taken.
int16_t KRFindFreeMenuId()
{
    for (int16_t id = 1; id < MenuIdCount; ++id)
        if (!gMenuIdUsed[id])
            return id;
    return -1;
}

void KRMarkMenuIdUsed(int16_t id)
{
    if (ValidMenuId(id))
        gMenuIdUsed[id] = true;
}

void KRReleaseMenuId(int16_t id)
{
    if (ValidMenuId(id))
        gMenuIdUsed[id] = false;
}

// ---- 'MBAR'

KRErr KRInstallMenuBarResource(TKRMenuBar* bar, int16_t menuBarId, int16_t firstPosition)
{
    if (!bar)
        return KRErrBadParameter;
    TKRResourceHandle* menuBar = nullptr;
    const KRErr err = KRGetResource(MenuBarType, menuBarId, menuBar, true);
    if (err != KRNoErr)
        return err;
    TKRHeldResource heldBar(menuBar);

    // Every id is read before the first menu goes in, so that a damaged record
    // installs nothing.
    TKRValueArray<int16_t> ids;
    // A TKRException while reading the ids becomes the return value; one thrown while menus are
    // inserted further down goes on to the caller.
    try {
        TKRResourceStream stream(menuBar, 1);
        TKRRecordReader in(stream);
        KRReadCountedEntries(in, 2, ids, [&](int16_t& id) { id = in.Short(); });
    } catch (const TKRException& e) {
        return e.GetCode();
    }

    for (uint32_t i = 0; i < ids.GetCount(); ++i) {
        TKRResourceHandle* menu = nullptr;
        // A menu that cannot be loaded is passed over but keeps its place: with firstPosition 10
        // and three ids, a missing second leaves insertions at 10 and 12. The function still
        // returns KRNoErr.
        if (KRGetResource(MenuType, ids[i], menu, true) != KRNoErr || !menu)
            continue;
        TKRHeldResource heldMenu(menu);
        TKRResourceStream stream(menu, 1);
        bar->InsertMenuRecord(stream, static_cast<int16_t>(firstPosition + int32_t(i)), false);
    }
    return KRNoErr;
}
