/*
 * Loads wininet.dll at run time and calls it through looked-up pointers, so the program starts
 * without it. KRGetWininetLibrary creates the object and runs Bind before handing it over; the
 * query methods then test the pointers they need and answer null or false when one is missing.
 */
#include "KRWininetLibraryWin.h"

#include "KRRunTimeLibraryWin.h"

namespace {

constexpr DWORD KRInternetConnectionOffline = 0x20;
constexpr DWORD KRHttpQueryStatusCode = 19;
constexpr DWORD KRHttpQueryFlagNumber = 0x20000000;

// The cast checks nothing: Proc must match the export's real signature and calling convention.
template <class Proc> Proc Lookup(HMODULE module, const char* name)
{
    return reinterpret_cast<Proc>(KRGetProcAddress(module, name));
}

} // namespace

KRWininetLibrary::~KRWininetLibrary()
{
    if (module) {
        try {
            FreeLibrary(module);
        } catch (...) {
        }
    }
}

void KRWininetLibrary::Bind()
{
    try {
        module = KRLoadSystemLibrary(L"wininet.dll");
        if (!module)
            return;
        InternetOpenA = Lookup<InternetOpenAProc>(module, "InternetOpenA");
        InternetCloseHandle = Lookup<InternetCloseHandleProc>(module, "InternetCloseHandle");
        InternetGetConnectedState =
            Lookup<InternetGetConnectedStateProc>(module, "InternetGetConnectedState");
        InternetOpenUrlA = Lookup<InternetOpenUrlAProc>(module, "InternetOpenUrlA");
        InternetReadFile = Lookup<InternetReadFileProc>(module, "InternetReadFile");
        HttpQueryInfoA = Lookup<HttpQueryInfoAProc>(module, "HttpQueryInfoA");
        // HttpQueryInfoA is left out of this test, so the library counts as usable without it and
        // QueryStatusCode checks that pointer itself.
        usable = InternetOpenA && InternetCloseHandle && InternetGetConnectedState &&
                 InternetOpenUrlA && InternetReadFile;
    } catch (...) {
        usable = 0;
    }
}

void* KRWininetLibrary::OpenSession() const
{
    if (!usable || !InternetOpenA)
        return nullptr;
    return InternetOpenA("Torvane", 0, nullptr, nullptr, 0);
}

bool KRWininetLibrary::IsConnected() const
{
    if (!usable || !InternetGetConnectedState)
        return false;
    DWORD flags = 0;
    // Being connected is not enough: flags of 0x22 contain the offline bit 0x20 and give false,
    // while 0x02 gives true.
    return InternetGetConnectedState(&flags, 0) && !(flags & KRInternetConnectionOffline);
}

bool KRWininetLibrary::QueryStatusCode(void* request, uint32_t& status) const
{
    if (!HttpQueryInfoA || !request)
        return false;
    DWORD code = 0;
    DWORD length = sizeof code;
    // The number flag makes the system write a DWORD instead of text; status stays untouched on
    // failure.
    if (!HttpQueryInfoA(request, KRHttpQueryStatusCode | KRHttpQueryFlagNumber, &code, &length,
                        nullptr))
        return false;
    status = code;
    return true;
}

void KRGetWininetLibrary(TKROwnedPtr<KRWininetLibrary>& library)
{
    KRWininetLibrary* bound = new KRWininetLibrary;
    bound->Bind();
    library = bound;
}
