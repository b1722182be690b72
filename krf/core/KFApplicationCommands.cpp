// The application's commands, their enabling, the Undo and Redo texts and the main
// menu bar.
#include "core/KFApplication.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "core/KFCode.h"
#include "core/KFPrefsManagerLink.h"
#include "core/KFStandardActions.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuBarFactory.h"
#include "menus/KFMenuPart.h"
#include "menus/KRWindowsMenuBehavior.h"
#include "parts/KFPartRegistry.h"
#include "toolbars/KFDockableManager.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFMainFrame.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr int16_t kFirstMenuPosition = 10000;
constexpr int16_t kAuxiliaryMenuBarResource = 256;
constexpr uint32_t kNodeType = 0x4E6F6465; // 'Node'
constexpr int16_t kMenuBarPartResource = 10014;

// The clock panel: its part tree, where it docks at first and its preference key.
constexpr int16_t kClockWindowResource = 10040;
const TKRPoint kClockDockPosition(710, 0);
constexpr uint32_t kClockPrefsKey = KFCode("clk2");

// The cast is checked at run time: a null part gives null, and so does a part of another class.
TKFLeafPart* LeafOf(IKFPart* part) { return dynamic_cast<TKFLeafPart*>(part); }

// Entries of the menu-text list: the templates of Undo and Redo, with something to
// undo or redo and without.
constexpr int16_t kUndoTemplate = 5;
constexpr int16_t kRedoTemplate = 6;
constexpr int16_t kNothingToUndoTemplate = 11;
constexpr int16_t kNothingToRedoTemplate = 14;

// Set for the length of one build. BuildMainMenuBar tests it and returns at once, so a build
// started from within a build does nothing instead of recreating the half-filled bar.
bool gBuildingMainMenuBar = false;

// Ends a menu-bar build however it ends: the guard is cleared and the first responder
// put back.
class TMenuBarBuild {
public:
    // The first responder is held by a counted pointer, so it still exists when the destructor
    // puts it back, even if the build made others let go of it.
    TMenuBarBuild()
    {
        gBuildingMainMenuBar = true;
        KFGetFirstResponder(fFirst);
    }
    // The flag goes down before the responder is set: should that call lead to another
    // BuildMainMenuBar, it runs instead of being turned away.
    ~TMenuBarBuild()
    {
        gBuildingMainMenuBar = false;
        KFSetFirstResponder(fFirst);
    }
    TMenuBarBuild(const TMenuBarBuild&) = delete;
    TMenuBarBuild& operator=(const TMenuBarBuild&) = delete;

private:
    TKRCountedPtr<TKFResponder> fFirst;
};

// Turns the error code into an exception. That ends a build whose main resource fails, and it lets
// InstallMenuBarResources catch the failure of the extra resource alone.
void InstallMenuBarOrRaise(TKRMenuBar* bar, int16_t id)
{
    const KRErr error = KRInstallMenuBarResource(bar, id, kFirstMenuPosition);
    if (error != KRNoErr)
        KR_THROW(error);
}

// The text of the Undo or Redo item from its template.
void SetUndoRedoText(int32_t command, TKFAction* action, int16_t entry, int16_t nothingEntry,
                     int32_t itemCommand)
{
    // The command decides among three cases: 0 leaves the item as it is, -1 stands for nothing to
    // undo or redo and takes the second template, and another value takes the first template, with
    // a name filled in where KFIsValidValue accepts the command.
    if (command == 0)
        return;
    TKRDynamicString text;
    // An unreadable entry gives an empty text, which is still set below, so the item does not keep
    // the name of an earlier action.
    if (KRGetIndexedStringCurrent(text, KFMenuTextStringList,
                                  command == -1 ? nothingEntry : entry) != KRNoErr)
        text.SetLength(0);
    int32_t start = -1;
    int32_t outside = 0;
    if (KFFindTitlePlaceholder(text, start, outside) && KFIsValidValue(command)) {
        TKRString255 name;
        if (action)
            action->GetActionName(name);
        // The action's own name is preferred. Without an action, or with one that gives no name,
        // the menu text of the command stands in.
        if (name.IsEmpty())
            KRGetCommandText(command, name);
        KFReplaceTitlePlaceholder(text, name, start, outside);
    }
    // Stripped after the replacement, so ampersands that came in with the name go too, not just
    // those of the template.
    KFStripAmpersands(text);
    KRSetCommandText(itemCommand, text);
    if (command == -1)
        KREnableCommand(itemCommand, false);
}

} // namespace

// ---- commands

bool TKFApplication::DoCommand(int32_t command)
{
    // Recent files are recognised by their place in the menu and not by a range of commands, so
    // the command is first turned into a menu and an item.
    int16_t menu = 0;
    int16_t item = 0;
    KRFindMenuCommand(command, menu, item);
    if (OpenRecentFile(menu, item))
        return true;
    // Utility, web and help entries each have a fixed first number and a field with the number
    // after the last one in use. The range is half open: when the two are equal, no command
    // matches. DoUpdateCommands walks the same three ranges.
    if (command >= KFFirstUtilityCommand && command < fNextUtilityCommand) {
        // The platform runs utility entries; the Windows build has none to run.
        return true;
    }
    if (command >= KFFirstWebCommand && command < fNextWebCommand) {
        OpenWebMenuEntry(command);
        return true;
    }
    if (command >= KFFirstHelpCommand && command < fNextHelpCommand) {
        OpenHelp(command);
        return true;
    }
    if (command == KFAboutCommand) {
        PostAction(new TKFAboutBoxAction(command));
        return true;
    }
    // Ten consecutive numbers, KFNewDocumentCommand to KFNewDocumentCommand + 9, and one separate
    // number lead here. The action receives the number itself, so the kinds of document can still
    // be told apart later.
    if ((command >= KFNewDocumentCommand && command <= KFNewDocumentCommand + 9) ||
        command == KFNewDocumentCommand2) {
        PostAction(new TKFNewDocumentAction(command));
        return true;
    }
    if (command >= KFOpenDocumentCommand && command <= KFOpenDocumentCommand + 9) {
        TKRCountedPtr<IKRFile> file;
        uint32_t type = KRAnyFileType;
        // The dialog runs here, before anything is posted. A cancelled dialog still counts as
        // handled, so the command does not travel on to TKFActionResponder.
        if (ChooseFileToOpen(command, file, type, TKRDynamicString()))
            PostAction(new TKFOpenDocAction(command, file, type, true, false, false));
        return true;
    }
    switch (command) {
    case KFCloseCommand: {
        // Close is passed to the front document window, and that window's answer is returned. With
        // no such window the command counts as handled and nothing happens.
        TKRCountedPtr<TKFBaseWindow> window;
        GetFrontWindow(window, true);
        return window ? window->DoCommand(command) : true;
    }
    case KFQuitCommand:
        PostAction(new TKFQuitAction(command));
        return true;
    case KFMinimizeCommand:
        KFMinimizeMainFrame();
        return true;
    case KFDismissProgressCommand:
        DismissProgressWindow();
        return true;
    case KFResetPreferencesCommand:
        AskResetPreferences();
        return true;
    case KFPreferencesCommand:
        ShowPreferences();
        return true;
    default:
        return TKFActionResponder::DoCommand(command);
    }
}

void TKFApplication::DoUpdateCommands()
{
    const bool lowMemory = fLowMemoryInterval > 0;
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    const bool modal = desktop && desktop->GetModalPart();
    TKFActionResponder::DoUpdateCommands();
    // A modal dialog keeps every application command off.
    if (modal)
        return;
    // Under low memory these six commands stay as the base class call left them, while the
    // commands further down are enabled regardless.
    if (!lowMemory) {
        const int32_t commands[] = {
            KFAboutCommand,       KFDismissProgressCommand, KFResetPreferencesCommand,
            KFPreferencesCommand, KFNewDocumentCommand,     KFOpenDocumentCommand};
        for (int32_t command : commands)
            KREnableCommand(command, true);
    }
    // A depth of 0 or 1 allows Quit; from 2 on this method leaves it untouched.
    if (fDeferredDepth <= 1)
        KREnableCommand(KFQuitCommand, true);
    KREnableCommand(KFMinimizeCommand, true);
    UpdateRecentFilesMenu();
    for (int32_t c = KFFirstUtilityCommand; c < fNextUtilityCommand; ++c)
        KREnableCommand(c, true);
    for (int32_t c = KFFirstWebCommand; c < fNextWebCommand; ++c)
        KREnableCommand(c, true);
    for (int32_t c = KFFirstHelpCommand; c < fNextHelpCommand; ++c)
        KREnableCommand(c, true);
}

void TKFApplication::ShowPreferences()
{
    IKFPrefsManager* manager = KFGetPrefsManager();
    if (!manager)
        return;
    CloseProgressWindow();
    manager->RunDialog();
}

// The numbers passed in count only where there is no action, since an action's own kind replaces
// them. A caller with nothing to undo therefore passes no action and -1, while no action and 0
// leaves the item alone.
void TKFApplication::UpdateUndoRedoMenuText(int32_t undoCommand, int32_t redoCommand,
                                            TKFAction* undoAction, TKFAction* redoAction)
{
    if (undoAction)
        undoCommand = static_cast<int32_t>(undoAction->kind);
    if (redoAction)
        redoCommand = static_cast<int32_t>(redoAction->kind);
    SetUndoRedoText(undoCommand, undoAction, kUndoTemplate, kNothingToUndoTemplate, KFUndoCommand);
    SetUndoRedoText(redoCommand, redoAction, kRedoTemplate, kNothingToRedoTemplate, KFRedoCommand);
}

void TKFApplication::InvalidateWindowsMenu()
{
    // Nothing is rebuilt here; the field only marks the entries as stale. NewDocument and a
    // visible OpenDocument call this once their document is registered.
    if (fWindowsMenuBehavior)
        fWindowsMenuBehavior->upToDate = 0;
}

// ---- the main menu bar

void TKFApplication::CreateMainMenuBar(TKRCountedPtr<TKRMenuBar>& out)
{
    // The factory's bar is framework-drawn while a desktop window exists; the bar is
    // always the system's with nativeMenuBarOnly.
    if (fNativeMenuBarOnly) {
        KRNewMenuBar(true, &out);
    } else {
        KFCreateMenuBar(KFMainMenuBarKind, out);
        if (TKFMenu* old = KFGetFrameworkMainMenu())
            old->CloseMenuPart(false);
    }
    // The bar is made the main one while still unfilled. PlaceMenuBarInLayout, which runs inside
    // BuildMainMenuBar, asks KRGetMainMenuBar for it, so this step has to come before the build.
    KRSetMainMenuBar(out);
}

void TKFApplication::InstallMainMenuBar()
{
    TKRCountedPtr<TKRMenuBar> bar;
    // A main bar that is already set is filled again and not replaced; RebuildMainMenuBar is the
    // method that makes a new one.
    KRGetMainMenuBar(&bar);
    if (!bar)
        CreateMainMenuBar(bar);
    BuildMainMenuBar(bar);
    KFCreateMenuBar(KFAuxiliaryMenuBarKind, fAuxiliaryMenuBar);
    if (!fAuxiliaryMenuBar)
        return;
    // The auxiliary bar goes through the same order as the main one: recreated, loaded from its
    // resource, then built. BuildFromResource works on what the resource call put in, so it stays
    // last.
    KRRegisterMenuBar(fAuxiliaryMenuBar, true);
    fAuxiliaryMenuBar->RecreateMenuBar();
    InstallMenuBarResource(kAuxiliaryMenuBarResource);
    fAuxiliaryMenuBar->BuildFromResource();
}

void TKFApplication::InstallMenuBarResource(int16_t resourceID)
{
    // Without an auxiliary bar the call does nothing and reports nothing; with one, a failed
    // installation raises.
    if (fAuxiliaryMenuBar)
        InstallMenuBarOrRaise(fAuxiliaryMenuBar, resourceID);
}

void TKFApplication::BuildDesktopLayout(TKRCountedPtr<TKFLayoutElement>& out)
{
    TKRCountedPtr<TKFLayoutElement> element;
    KFNewBinaryLayout(element, nullptr);
    TKFBinaryLayout* layout = static_cast<TKFBinaryLayout*>(element.Get());
    layout->SetLayoutID(KFCode("Appl"));
    layout->SetOrientation(KFLayoutTop);
    // The leaf is kept in a field because PlaceMenuBarInLayout attaches the menu part to it in
    // each build. Until this method has run, that one finds null and returns.
    KFNewLayoutLeaf(fMenuBarLayout, layout, nullptr);
    fMenuBarLayout->SetLayoutID(KFCode("MBar"));
    layout->SetMainChild(fMenuBarLayout);
    TKRCountedPtr<TKFLayoutElement> rest;
    // The hook may leave rest null; the layout then holds the menu bar leaf as its only child.
    HookSlot147(rest, layout);
    if (rest)
        layout->SetSlaveChild(rest);
    out = layout;
}

void TKFApplication::BuildMainMenuBar(TKRMenuBar* bar)
{
    // This test must come before TMenuBarBuild is made. Otherwise the destructor of a refused
    // inner call would clear the guard while the outer build is still running.
    if (gBuildingMainMenuBar || !bar)
        return;
    TMenuBarBuild build;
    TKRAllocationHookBlocker blocker;
    // The order matters: the bar is recreated, the resources and the three generated menus are
    // added, and only then does BuildFromResource work on the whole. The bar's part is placed in
    // the layout after that.
    bar->RecreateMenuBar();
    InstallMenuBarResources(bar);
    BuildUtilityMenu(bar);
    BuildWebMenu(bar);
    BuildHelpMenu(bar);
    bar->BuildFromResource();
    PlaceMenuBarInLayout();
    // A position found before the rebuild no longer holds in the new menu, so it goes back to -1.
    if (fWindowsMenuBehavior)
        fWindowsMenuBehavior->firstItem = -1;
    TKRDynamicString about;
    if (KRGetCommandText(KFAboutCommand, about)) {
        // The two characters of the placeholder give way to the application's name. With "About
        // ^0" and the name "Demo", at is 6, the deletion leaves "About " and the insertion gives
        // "About Demo". A text without the placeholder stays as it is.
        const int32_t at = about.Find(TKRDynamicString("^0"), 0);
        if (at >= 0) {
            TKRDynamicString name;
            GetApplicationString(1, name);
            about.Delete(at, 2);
            about.Insert(name, at);
            KRSetCommandText(KFAboutCommand, about);
        }
    }
}

void TKFApplication::PlaceMenuBarInLayout()
{
    if (!fMenuBarLayout)
        return;
    TKRCountedPtr<TKRMenuBar> main;
    KRGetMainMenuBar(&main);
    // Only a framework-drawn bar has a part that can be docked. A bar without a framework menu, or
    // with one not shown as a bar, takes no place in the layout.
    TKFMenu* framework = TKFMenu::FromMenuBar(main.Get());
    if (!framework || !framework->IsShownAsBar())
        return;
    TKRCountedPtr<TKFMenuPart> part;
    framework->GetMenuPart(part);
    if (!part)
        return;
    // This must equal the layout ID that BuildDesktopLayout gave the leaf, so the two codes change
    // together.
    part->SetLayoutBinID(KFCode("MBar"));
    fMenuBarLayout->AttachWindow(part);
}

void TKFApplication::InstallMenuBarResources(TKRMenuBar* bar)
{
    // The application's own menus go in first, then those of the front document window, then the
    // extra resource. A failure of the first one raises and ends the build.
    InstallMenuBarOrRaise(bar, static_cast<int16_t>(fMenuBarResourceID));
    TKRCountedPtr<TKFBaseWindow> window;
    GetFrontWindow(window, true);
    if (window)
        window->InstallMenuBar(bar);
    if (fExtraMenuBarResourceID != -1) {
        try {
            InstallMenuBarOrRaise(bar, fExtraMenuBarResourceID);
        } catch (const TKRException&) {
            // The number is forgotten, so later builds skip the resource instead of failing on it
            // again.
            fExtraMenuBarResourceID = -1;
        }
    }
}

void TKFApplication::RebuildMainMenuBar()
{
    // The accessory part leaves the framework-drawn bar first and comes back at the end.
    if (fMenuBarFlag && fMenuBarPart)
        KFRemovePartFromMainMenuBar(LeafOf(fMenuBarPart));
    // The entries for recent files and windows belonged to the old bar, so both menus are marked
    // stale before the new bar is filled.
    fRecentMenuDirty = 1;
    InvalidateWindowsMenu();
    TKRCountedPtr<TKRMenuBar> bar;
    CreateMainMenuBar(bar);
    BuildMainMenuBar(bar);
    if (!fMenuBarFlag || fNativeMenuBarOnly)
        return;
    try {
        // The part is loaded at the first rebuild that needs it; later ones put back the part that
        // was taken out at the top.
        if (!fMenuBarPart) {
            TKRCountedPtr<TKFLeafPart> part;
            KFLoadPartFromResource(kNodeType, kMenuBarPartResource, &part, false);
            fMenuBarPart = part.Get();
        }
        if (fMenuBarPart)
            KFAddPartToMainMenuBar(LeafOf(fMenuBarPart), false);
    } catch (const TKRException&) {
        // A missing or broken accessory part leaves the bar without it.
    }
}

void TKFApplication::PostRebuildMenus() { PostAction(new TKFRebuildMenusAction); }

void TKFApplication::ShutDownMenus()
{
    // The accessory part comes out while the framework-drawn bar is still there; after that the
    // bar's own part is closed and the main bar cleared.
    if (fMenuBarFlag && fMenuBarPart) {
        KFRemovePartFromMainMenuBar(LeafOf(fMenuBarPart));
        fMenuBarPart = nullptr;
    }
    if (TKFMenu* framework = KFGetFrameworkMainMenu())
        framework->CloseMenuPart(true);
    KRSetMainMenuBar(nullptr);
    if (fAuxiliaryMenuBar) {
        // Unregistered before the reference is dropped, because the call still needs the bar.
        KRRegisterMenuBar(fAuxiliaryMenuBar, false);
        fAuxiliaryMenuBar = nullptr;
    }
}

void TKFApplication::ShowClockWindow(bool show)
{
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFGetDesktopWindowRef(desktop);
    // The panel is loaded at the first request to show it, and only when there is a desktop
    // window. Hiding it before then loads nothing, and later calls merely switch its visibility.
    if (!fClockWindow && show && desktop) {
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(KFCode("Wind"), kClockWindowResource, &part, false);
        if (part) {
            TKRCountedPtr<TKFWindoidPart> panel;
            part->QueryInterface(g_KFWindoidInterfaceID, &panel);
            if (!panel) {
                // Closed: a window of the tree would stay in its owner's list.
                part->Close();
                KR_THROW(KRErrBadParameter);
            }
            // Kept only once it holds the panel: a refused panel goes with the manager.
            TKRCountedPtr<TKFDockableManager> manager;
            KFCreateDockableManager(manager);
            // The dock state set here is a default. ReadPrefs needs the key and has to follow this
            // call, so that a stored state can replace the default and is not overwritten by it.
            manager->SetDockState(kClockDockPosition, KFCode("TopT"), true);
            manager->SetPrefsKey(kClockPrefsKey, kClockPrefsKey);
            manager->SetWindow(panel);
            manager->ReadPrefs();
            fClockWindow = manager;
        }
    }
    if (fClockWindow)
        fClockWindow->SetVisible(show);
}
