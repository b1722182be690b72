/*
 * Shows the system's modal message boxes for errors and questions. KRInstallSystemMessageBoxes
 * registers the two presenters. Both go through ShowBox, which converts the UTF-8 text to UTF-16
 * and calls g_call if one is set, otherwise MessageBoxW.
 */
#include "KRMessageBoxWin.h"

#include <windows.h>

#include <string>

#include "KRErrorAlert.h"
#include "KRString.h"
#include "KRWideTextWin.h"

namespace {

int CallMessageBoxW(const wchar_t* text, const wchar_t* title, uint32_t flags)
{
    return MessageBoxW(nullptr, text, title, flags);
}

KRMessageBoxCall g_call = nullptr;

int ShowBox(const TKRString& text, const wchar_t* title, uint32_t flags)
{
    const std::wstring units = KRUTF16FromUTF8(text.GetCString());
    return (g_call ? g_call : CallMessageBoxW)(units.c_str(), title, flags);
}

} // namespace

KRMessageBoxCall KRSetMessageBoxCall(KRMessageBoxCall call)
{
    const KRMessageBoxCall before = g_call;
    g_call = call;
    return before;
}

// A null title makes MessageBoxW show its own default error title.
int32_t KRSystemErrorAlert(const TKRString& text)
{
    ShowBox(text, nullptr, MB_ICONHAND | MB_TASKMODAL);
    return 0;
}

// Answers 0 for OK or Yes, 1 for Cancel and 2 for the rest, such as No. With buttonsKind 2, IDNO
// falls to the default and gives 2.
int32_t KRSystemMessageBox(int32_t buttonsKind, int32_t iconKind, const TKRString& text)
{
    uint32_t flags = buttonsKind == 1 ? MB_OKCANCEL : buttonsKind == 2 ? MB_YESNOCANCEL : MB_OK;
    flags |= iconKind == 0 || iconKind == 1 ? MB_ICONEXCLAMATION : MB_ICONHAND;
    flags |= MB_TASKMODAL | MB_SETFOREGROUND;
    switch (ShowBox(text, L"", flags)) {
    case IDOK:
    case IDYES:
        return 0;
    case IDCANCEL:
        return 1;
    case 0:
        // No box came up: nobody chose No, so a question with a way out is cancelled
        // rather than read as "discard".
        return buttonsKind == 1 || buttonsKind == 2 ? 1 : 2;
    default:
        return 2;
    }
}

void KRInstallSystemMessageBoxes()
{
    KRSetErrorAlertPresenter(KRSystemErrorAlert);
    KRSetMessageBoxPresenter(KRSystemMessageBox);
}
