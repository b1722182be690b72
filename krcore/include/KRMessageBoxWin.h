// The system's message boxes behind the core's error alerts and message boxes.
#pragma once

#include <cstdint>

class TKRString;

// MessageBoxW with no owner; tests replace it to see what would be shown.
using KRMessageBoxCall = int (*)(const wchar_t* text, const wchar_t* title, uint32_t flags);
// Installs the call (null: MessageBoxW itself) and answers the one installed before.
KRMessageBoxCall KRSetMessageBoxCall(KRMessageBoxCall call);

// The presenters that KRInstallSystemMessageBoxes installs.
int32_t KRSystemErrorAlert(const TKRString& text);
int32_t KRSystemMessageBox(int32_t buttonsKind, int32_t iconKind, const TKRString& text);
