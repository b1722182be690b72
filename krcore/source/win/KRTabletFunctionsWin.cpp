/*
 * Forwards calls to WINTAB32.DLL by ordinal, loading the library and finding each function only
 * when it is first needed. The exported wrappers hand their ordinal and arguments to CallTablet,
 * which gets the address from Entry; Entry uses the shared address table and turns to
 * KRLoadTabletFunction for an empty slot. A library or function that cannot be found makes the
 * wrapper return 0. KRUnloadTablet drops library and table together, and a later call loads them
 * again. The shared state has no lock, so loading, calling and unloading must not overlap between
 * threads.
 */
#include "KRTabletFunctions.h"

#include <windows.h>

#include "KRRunTimeLibraryWin.h"

namespace {

// Room for the addresses of ordinals 0 to 1249.
constexpr SIZE_T kTableBytes = 5000;
// The bound follows the pointer size: with 4-byte pointers it is 5000 / 4 = 1250.
constexpr uint16_t kOrdinals = kTableBytes / sizeof(void*);

HMODULE g_library = nullptr;
HGLOBAL g_tableBlock = nullptr;
void** g_table = nullptr;

// This only forgets the handles. The library and the block must be released before it runs.
void ClearTablet()
{
    g_library = nullptr;
    g_tableBlock = nullptr;
    g_table = nullptr;
}

// A set g_library implies a locked table, which is why testing it alone is enough. Each failure
// undoes the earlier steps, so that rule holds and a later call can try again.
bool LoadTabletLibrary()
{
    if (g_library)
        return true;
    g_library = KRLoadSystemLibrary(L"WINTAB32.DLL");
    if (!g_library) {
        ClearTablet();
        return false;
    }
    // Zeroed memory makes a null slot mean that no address is known yet. The block stays locked
    // until KRUnloadTablet, because g_table points into it.
    g_tableBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTableBytes);
    g_table = g_tableBlock ? static_cast<void**>(GlobalLock(g_tableBlock)) : nullptr;
    if (!g_table) {
        if (g_tableBlock)
            GlobalFree(g_tableBlock);
        FreeLibrary(g_library);
        ClearTablet();
        return false;
    }
    return true;
}

// A failed lookup leaves the slot null, so the next call for that ordinal searches again.
void* Entry(uint16_t ordinal)
{
    if (ordinal < kOrdinals && g_table && g_table[ordinal])
        return g_table[ordinal];
    return KRLoadTabletFunction(ordinal) ? g_table[ordinal] : nullptr;
}

// The argument list of the wrapper decides the type of the called function. Under __stdcall the
// callee removes the arguments from the stack, so a wrapper with the wrong number of arguments
// would unbalance it. A returned 0 can mean a missing function or the function's own answer.
template <class... Args> uint32_t CallTablet(uint16_t ordinal, Args... args)
{
    using Proc = uint32_t(__stdcall*)(Args...);
    void* entry = Entry(ordinal);
    return entry ? reinterpret_cast<Proc>(entry)(args...) : 0;
}

} // namespace

bool KRLoadTabletFunction(uint16_t ordinal)
{
    // The range is tested first, so a bad ordinal neither loads the library nor writes outside the
    // table.
    if (ordinal >= kOrdinals || !LoadTabletLibrary())
        return false;
    // MAKEINTRESOURCEA puts the ordinal in the low word with a zero high word, the form in which
    // GetProcAddress tells an ordinal from a name.
    g_table[ordinal] = KRGetProcAddress(g_library, MAKEINTRESOURCEA(ordinal));
    return g_table[ordinal] != nullptr;
}

// Returns 0 whether or not anything was loaded, and a second call does nothing.
int32_t KRUnloadTablet()
{
    if (g_library) {
        if (g_tableBlock) {
            // The table goes together with the library, since its addresses point into code that
            // FreeLibrary may unmap.
            GlobalUnlock(g_tableBlock);
            GlobalFree(g_tableBlock);
        }
        FreeLibrary(g_library);
        ClearTablet();
    }
    return 0;
}

// clang-format off
uint32_t KRWTInfoA(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(20, a, b, c); }
uint32_t KRWTOpenA(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(21, a, b, c); }
uint32_t KRWTClose(uint32_t a) { return CallTablet(22, a); }
uint32_t KRWTPacketsGet(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(23, a, b, c); }
uint32_t KRWTPacket(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(24, a, b, c); }
uint32_t KRWTEnable(uint32_t a, uint32_t b) { return CallTablet(40, a, b); }
uint32_t KRWTOverlap(uint32_t a, uint32_t b) { return CallTablet(41, a, b); }
uint32_t KRWTConfig(uint32_t a, uint32_t b) { return CallTablet(60, a, b); }
uint32_t KRWTGetA(uint32_t a, uint32_t b) { return CallTablet(61, a, b); }
uint32_t KRWTSetA(uint32_t a, uint32_t b) { return CallTablet(62, a, b); }
uint32_t KRWTExtGet(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(63, a, b, c); }
uint32_t KRWTExtSet(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(64, a, b, c); }
uint32_t KRWTSave(uint32_t a, uint32_t b) { return CallTablet(65, a, b); }
uint32_t KRWTRestore(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(66, a, b, c); }
uint32_t KRWTPacketsPeek(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(80, a, b, c); }
uint32_t KRWTDataGet(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) { return CallTablet(81, a, b, c, d, e, f); }
uint32_t KRWTDataPeek(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) { return CallTablet(82, a, b, c, d, e, f); }
uint32_t KRWTQueueSizeGet(uint32_t a) { return CallTablet(84, a); }
uint32_t KRWTQueueSizeSet(uint32_t a, uint32_t b) { return CallTablet(85, a, b); }
uint32_t KRWTMgrOpen(uint32_t a, uint32_t b) { return CallTablet(100, a, b); }
uint32_t KRWTMgrClose(uint32_t a) { return CallTablet(101, a); }
uint32_t KRWTMgrContextEnum(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(120, a, b, c); }
uint32_t KRWTMgrContextOwner(uint32_t a, uint32_t b) { return CallTablet(121, a, b); }
uint32_t KRWTMgrDefContext(uint32_t a, uint32_t b) { return CallTablet(122, a, b); }
uint32_t KRWTMgrDeviceConfig(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(140, a, b, c); }
uint32_t KRWTMgrExt(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(180, a, b, c); }
uint32_t KRWTMgrCsrEnable(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(181, a, b, c); }
uint32_t KRWTMgrCsrButtonMap(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return CallTablet(182, a, b, c, d); }
uint32_t KRWTMgrCsrPressureBtnMarks(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return CallTablet(183, a, b, c, d); }
uint32_t KRWTMgrCsrPressureResponse(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return CallTablet(184, a, b, c, d); }
uint32_t KRWTMgrCsrExt(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return CallTablet(185, a, b, c, d); }
// With 4-byte pointers, ordinal 200 has its slot at byte 800 of the block, well inside the 5000.
uint32_t KRWTQueuePacketsEx(uint32_t a, uint32_t b, uint32_t c) { return CallTablet(200, a, b, c); }
// clang-format on
