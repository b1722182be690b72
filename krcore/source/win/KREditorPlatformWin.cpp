// The editor's switch of the Windows layer and its support library.
#include <windows.h>

#include "KRPlatform.h"
#include "KRRunTimeLibraryWin.h"
#include "KRSupportLibraryWin.h"

namespace {

bool g_editorPlatform = false;
// Never freed: the library stays loaded for the program's life.
HMODULE g_supportLibrary = nullptr;

} // namespace

void KRSetEditorPlatform(bool editor) { g_editorPlatform = editor; }

bool KRIsEditorPlatform() { return g_editorPlatform; }

void KRLoadSupportLibrary()
{
    if (g_supportLibrary)
        return;
    HMODULE library = KRLoadProgramLibrary(L"Glassbank.dll");
    if (!library)
        return;
    g_supportLibrary = library;
    using SetUp = void(WINAPI*)();
    if (auto setUp = reinterpret_cast<SetUp>(KRGetProcAddress(library, "MakeVistaUtilities")))
        setUp();
}
