// The core's error alerts: a text shown to the user before any framework window
// exists. They go to a presenter; the default never waits: it writes the text to
// standard error and answers at once, so no console run or test hangs on a prompt. A
// graphical program installs the presenter that shows the system's message box.
#pragma once

#include <cstdint>

#include "KRArray.h"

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

// Buttons kinds of a message box: 1 OK and Cancel, 2 Yes, No and Cancel, any other OK.
// Icon kinds 0 and 1 warn, any other is the stop sign.
// A presenter shows the text (its parameters already substituted) and answers 0 for OK
// or Yes, 1 for Cancel, 2 for No or anything else.
using KRMessageBoxPresenter = int32_t (*)(int32_t buttonsKind, int32_t iconKind,
                                          const TKRString& text);
// Installs a presenter (null: the default, which writes the text and its answer to
// standard error and answers 0 at once) and answers the one installed before.
KRMessageBoxPresenter KRSetMessageBoxPresenter(KRMessageBoxPresenter presenter);

// The text with ^0, ^1... replaced from the list, asked through the presenter; 0, 1 or 2
// as above. The third value is not used.
int32_t KRShowMessageBox(int32_t buttonsKind, int32_t iconKind, int32_t unused,
                         const TKRString& text, const TKRArray<TKRString*>& params);
// The same with string index (from 1) of the 'STR#' list as the text (empty when it
// cannot be read).
int32_t KRAskIndexedString(int32_t buttonsKind, int32_t iconKind, int32_t unused, int16_t listId,
                           int16_t index, const TKRArray<TKRString*>& params);

// Shows both kinds of box in the system's own message box from now on. Only a graphical
// program calls this: a console run never waits for a person.
void KRInstallSystemMessageBoxes();
