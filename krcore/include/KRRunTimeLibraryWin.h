// Libraries the Windows layer binds when first needed instead of linking them, so the
// programs start on machines without them. Each is loaded from one known folder by
// full path, never through the search order: a library of the same name planted in
// the program's or the current folder would run otherwise.
#pragma once

#include <windows.h>

// The system folder's library of that name; null when it is missing (no dialog), and
// the next call tries again.
HMODULE KRLoadSystemLibrary(const wchar_t* fileName);
// The library of that name beside the program (companion libraries shipped with it).
HMODULE KRLoadProgramLibrary(const wchar_t* fileName);
// The export of that name (or an ordinal made with MAKEINTRESOURCEA); null when the
// module or the export is missing.
void* KRGetProcAddress(HMODULE module, const char* name);

// Makes both loaders take the library of that file name (compared ignoring case) from
// the given path instead; a null path removes the redirection. Tests point a name at a
// library of their own or at a missing file.
void KRSetRunTimeLibraryPath(const wchar_t* fileName, const wchar_t* path);
