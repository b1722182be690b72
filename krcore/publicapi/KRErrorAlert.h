// The core's error alerts: a text shown to the user before any framework window
// exists. They go to a presenter; the default never waits: it writes the text to
// standard error and answers at once, so no console run or test hangs on a prompt. A
// graphical program installs the presenter that shows the system's message box.
#pragma once

#include <cstdint>

class TKRString;

// Answers 0 when the text has been shown.
using KRErrorAlertPresenter = int32_t (*)(const TKRString& text);
// Installs a presenter (null: the default) and answers the one installed before (null
// when it was the default).
KRErrorAlertPresenter KRSetErrorAlertPresenter(KRErrorAlertPresenter presenter);

// Shows the text; 0.
int32_t KRShowErrorAlert(const TKRString& text);
// String index (from 1) of the 'STR#' list with ^0 replaced by the text; when it
// cannot be read, the text itself. 0.
int32_t KRAlertIndexedString(int16_t listId, int16_t index, const TKRString& text);
// String index (from 1) of the 'STR#' list with ^0, ^1 and ^2 replaced by the three
// texts; when it cannot be read, the three texts joined by single blanks. 0.
int32_t KRAlertIndexedString3(int16_t listId, int16_t index, const TKRString& first,
                              const TKRString& second, const TKRString& third);
