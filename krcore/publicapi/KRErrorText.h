// The text shown to the user for an error code: a string of the 'STR#' -128 list of
// the open resource files, so that each program and language brings its own wording.
#pragma once

#include "KRErrors.h"

class TKRString;

// Reads the string that belongs to the code (KRGetErrorTextIndex) from the current
// resource chain. Answers 0, or the lookup's error with the text left as it was.
KRErr KRGetErrorText(KRErr code, TKRString& text);
