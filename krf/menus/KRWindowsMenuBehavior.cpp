/*
 * Keeps the generated tail of the windows menu in step with the application's windows and
 * documents. UpdateCommands rebuilds the tail when upToDate is clear and then sets the states;
 * DoCommand turns a chosen item back into a window by comparing item indexes. Both rely on the
 * indexes that Rebuild gives the windows, so whatever changes the list has to clear upToDate.
 * Items count from 0, and firstItem to lastItem is the range that the next rebuild removes.
 */
#include "menus/KRWindowsMenuBehavior.h"

#include "KRMenuBar.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/KFDocument.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFWindoidPart.h"

void TKRWindowsMenuBehavior::Rebuild()
{
    // Removes at the same index each time, because the later items move up: for 5 to 7 it removes
    // item 5 three times. If the last rebuild added nothing, lastItem is firstItem - 1 and the
    // loop does not run.
    if (firstItem != -1)
        for (int32_t k = firstItem; k <= lastItem; ++k)
            KRRemoveMenuItem(menuID, firstItem);
    // The count is also the index of the next item: with 5 fixed items, 0 to 4, the separator
    // lands at 5 and the first window at 6.
    firstItem = KRCountMenuItems(menuID);
    bool separated = false;
    for (uint32_t k = 0; k < application->CountWindows(); ++k) {
        TKFBaseWindow* window = application->GetWindow(k);
        if (!window || !window->GetWindowMenuFlag())
            continue;
        if (!separated) {
            KRInsertMenuSeparator(menuID, -1);
            separated = true;
        }
        TKRDynamicString text;
        window->CopyName(text);
        const uint16_t shortcut = window->GetWindowMenuShortcut();
        // A window named Map with shortcut M gives the text Map/M. The last argument of the insert
        // is 1 only for such a text.
        if (shortcut != 0) {
            text.AppendChar('/');
            text.AppendChar(shortcut);
        }
        KRInsertMenuItem(menuID, text, -1, -1, shortcut != 0 ? 1 : 0);
        window->SetWindowMenuIndex(static_cast<int16_t>(KRCountMenuItems(menuID) - 1));
    }
    if (KFCountDocuments() > 0)
        KRInsertMenuSeparator(menuID, -1);
    // Taken after the separator, so it is the first document's index. Without documents it equals
    // the count, and the state loop over documents does nothing.
    firstDocumentItem = KRCountMenuItems(menuID);
    for (uint32_t k = 0; k < KFCountDocuments(); ++k)
        KFGetDocument(k)->AddToWindowMenu(menuID);
    upToDate = 1;
    lastItem = static_cast<int16_t>(KRCountMenuItems(menuID) - 1);
}

void TKRWindowsMenuBehavior::UpdateCommands()
{
    const bool lowMemory = application->GetLowMemoryInterval() > 0;
    TKFBehavior::UpdateCommands();
    if (!upToDate)
        Rebuild();
    const int16_t count = KRCountMenuItems(menuID);

    for (uint32_t k = 0; k < application->CountWindows(); ++k) {
        TKFBaseWindow* window = application->GetWindow(k);
        if (!window || !window->GetWindowMenuFlag())
            continue;
        KRSetCommandState(KRGetItemCommand(menuID, window->GetWindowMenuIndex()), !lowMemory,
                          window->IsShown());
    }
    TKRCountedPtr<TKFBaseWindow> front;
    application->GetFrontWindow(front, true);
    // With no front window this is -1, which matches no item, so no document item is marked.
    const int16_t frontItem = front ? front->GetWindowMenuIndex() : -1;
    for (int16_t item = firstDocumentItem; item >= 0 && item < count; ++item)
        KRSetCommandState(KRGetItemCommand(menuID, item), true, front && item == frontItem);

    const int32_t commands[] = {KFWindowsMenuCommand2, KFWindowsMenuCommand5, KFWindowsMenuCommand1,
                                KFWindowsMenuCommand6, KFWindowsMenuCommand7};
    for (int32_t command : commands)
        KREnableCommand(command, !lowMemory);
    KRSetCommandState(KFDocumentLayerCommand, !lowMemory, KFAreDocumentsMaximized());
}

bool TKRWindowsMenuBehavior::DoCommand(int32_t command)
{
    int16_t menu = 0, item = 0;
    KRFindMenuCommand(command, menu, item);
    if (menu == menuID && firstItem >= 0 && item >= firstItem) {
        // An item that belongs to no window falls through to the checks below.
        for (uint32_t k = 0; k < TKFBaseWindow::CountWindowList(); ++k) {
            TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(k);
            if (window && window->GetWindowMenuIndex() == item) {
                // Held because activating runs other code, which may drop the window's last
                // reference.
                TKRCountedPtr<TKFBaseWindow> held(window);
                window->Activate();
                return true;
            }
        }
    }
    if (command == KFDocumentLayerCommand) {
        KFSetDocumentsMaximized(!KFAreDocumentsMaximized(), nullptr);
        return true;
    }
    return TKFBehavior::DoCommand(command);
}
