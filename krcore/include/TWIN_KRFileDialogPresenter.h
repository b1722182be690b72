// The system's file dialogs and folder chooser behind KRChooseFileToOpen and its kin.
// Every system call goes through one table, so that a test can answer in the system's
// place and see the record it was handed.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "KRFileDialogState.h"
#include "KRFileDialogs.h"

struct TWIN_KRFileDialogCalls {
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW* record);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW* record);
    DWORD(WINAPI* commDlgExtendedError)();
    LPITEMIDLIST(WINAPI* browseForFolder)(BROWSEINFOW* info);
    BOOL(WINAPI* getPathFromIDList)(LPCITEMIDLIST item, LPWSTR path);
};

// The system's own entries.
const TWIN_KRFileDialogCalls& KRSystemFileDialogCalls();

// The state of one dialog as the hooks get it: the record's custom data.
struct TWIN_KRFileDialogState : TKRFileDialogState {
    using TKRFileDialogState::TKRFileDialogState;
    OPENFILENAMEW record = {};
};

class TWIN_KRFileDialogPresenter : public IKRFileDialogPresenter {
public:
    explicit TWIN_KRFileDialogPresenter(const TWIN_KRFileDialogCalls& calls) : fCalls(calls) {}

    bool PresentFileDialog(const TKRFileDialogRequest& request) override;
    bool PresentFolderChooser(const TKRString& prompt, TKRString& path) override;

private:
    TWIN_KRFileDialogCalls fCalls;
};

// The record's size: the layout without the fields the later systems added.
constexpr DWORD KRFileDialogRecordSize = 76;
// The two numbers the hooks answer to, registered on first use.
UINT KRFileDialogSelectionMessage();
UINT KRFileDialogFileNameOKMessage();
// The folder chooser's callback; data is unused.
int CALLBACK KRFolderChooserCallback(HWND window, UINT message, LPARAM param, LPARAM data);
// Centres the window on the screen.
void KRCentreWindowOnScreen(HWND window);
