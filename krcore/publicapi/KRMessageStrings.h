// The program's message strings, read once from 'STR#' 12003 of the current resource
// file and kept until the program ends.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"

constexpr int16_t KRMessageStringsId = 12003;

// Drops a loaded list, then loads the strings of the current file (none when it has
// no such resource).
void KRLoadMessageStrings();
// String n, counted from 1; null before a list is loaded. A number outside the list
// gives an empty text.
const TKRDynamicString* KRGetMessageString(int32_t n);
void KRFreeMessageStrings();
// The core's cached tables, released at the end of a program: the message strings
// (and the command bindings once they exist).
inline void KRReleaseCachedTables() { KRFreeMessageStrings(); }
