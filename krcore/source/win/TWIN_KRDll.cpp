#include "TWIN_KRDll.h"

#include <objbase.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRException.h"
#include "KRString.h"
#include "KRWideTextWin.h"

namespace {

static_assert(KRDllQuietErrorMode == (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
              "the quiet mode is the system's two flags");
// The longest format name taken from a description.
constexpr std::size_t KRMaxFormatName = 255;

std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return std::wstring();
    return std::wstring(full.data(), length);
}

std::wstring CurrentFolder()
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return std::wstring();
    std::vector<wchar_t> folder(needed);
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed)
        return std::wstring();
    return std::wstring(folder.data(), length);
}

// The failure's own code; a loader that failed without one still fails.
int32_t LastErrorOf(DWORD fallback)
{
    const DWORD error = GetLastError();
    return static_cast<int32_t>(error ? error : fallback);
}

struct PluginSearch {
    std::string formatName;
    uint8_t marked = 0;
    TKRCountedPtr<TKRCountedBlock<uint8_t>> data;
    bool found = false;
};

// One description: 2 bytes, the format name up to its NUL, then the data. A
// description too short, without a NUL or with a name beyond the longest taken is
// passed over.
bool ReadDescription(HMODULE module, const wchar_t* name, PluginSearch& search)
{
    HRSRC found = FindResourceW(module, name, L"PiMI");
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size < 3)
        return false;
    const std::size_t available = size - 2;
    const std::size_t scanned = available < KRMaxFormatName + 1 ? available : KRMaxFormatName + 1;
    const void* end = std::memchr(bytes + 2, 0, scanned);
    if (!end)
        return false;
    const std::size_t nameLength = static_cast<const uint8_t*>(end) - (bytes + 2);
    const std::size_t dataLength = available - nameLength - 1;
    KRNewCountedBlock(&search.data, static_cast<int32_t>(dataLength), 0);
    if (dataLength > 0 && !search.data->GetStorage())
        KR_THROW(KRErrOutOfMemory);
    if (dataLength > 0)
        std::memcpy(search.data->GetStorage(), bytes + 2 + nameLength + 1, dataLength);
    search.formatName.assign(reinterpret_cast<const char*>(bytes + 2), nameLength);
    search.marked = FindResourceW(module, name, L"_LUMAVALEPLUGIN") != nullptr;
    search.found = true;
    return true;
}

BOOL CALLBACK VisitDescription(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR context)
{
    auto& search = *reinterpret_cast<PluginSearch*>(context);
    try {
        return ReadDescription(module, name, search) ? FALSE : TRUE;
    } catch (...) {
        // No exception may cross the system's enumeration; this one ends the search.
        return FALSE;
    }
}

} // namespace

int32_t TWIN_KRDll::LoadAlias4(const TKRString& path, int32_t) { return Load(path); }

int32_t TWIN_KRDll::UnloadAlias5() { return Unload(); }

int32_t TWIN_KRDll::Load(const TKRString& path)
{
    return LoadInErrorMode(path, KRDllQuietErrorMode);
}

int32_t TWIN_KRDll::LoadInErrorMode(const TKRString& path, uint32_t errorMode)
{
    // The file asked for, by full path: a bare name would let another library of that
    // name load in its place.
    const std::wstring full = FullPath(KRUTF16FromUTF8(path.GetCString()));
    if (full.empty()) {
        fModule = nullptr;
        return LastErrorOf(ERROR_INVALID_NAME);
    }
    // A full path always holds the folder's separator.
    const std::size_t separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        fModule = nullptr;
        return ERROR_INVALID_NAME;
    }
    const std::wstring moduleFolder = full.substr(0, separator + 1);

    // The library's own folder is current while it loads, so the libraries it needs are
    // found beside it; the caller's folder comes back right after.
    const std::wstring callersFolder = CurrentFolder();
    if (!SetCurrentDirectoryW(moduleFolder.c_str())) {
        fModule = nullptr;
        return LastErrorOf(ERROR_PATH_NOT_FOUND);
    }
    const UINT oldMode = SetErrorMode(errorMode);
    SetLastError(0);
    std::vector<wchar_t> name(full.begin(), full.end());
    name.push_back(0);
    HINSTANCE module = CoLoadLibrary(name.data(), FALSE);
    int32_t result = 0;
    if (reinterpret_cast<UINT_PTR>(module) < 32) {
        result = LastErrorOf(ERROR_MOD_NOT_FOUND);
        module = nullptr;
    }
    SetErrorMode(oldMode);
    if (!callersFolder.empty())
        SetCurrentDirectoryW(callersFolder.c_str());
    fModule = module;
    return result;
}

int32_t TWIN_KRDll::Unload()
{
    if (fModule) {
        CoFreeLibrary(static_cast<HINSTANCE>(fModule));
        fModule = nullptr;
    }
    return 0;
}

int32_t TWIN_KRDll::LoadAlias8(const TKRString& path) { return Load(path); }

int32_t TWIN_KRDll::UnloadAlias9() { return Unload(); }

bool TWIN_KRDll::IsLoaded() const { return fModule != nullptr; }

void* TWIN_KRDll::GetFunction(const TKRString& name) const
{
    if (name.IsEmpty() || !fModule)
        return nullptr;
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(fModule), name.GetCString()));
}

bool TWIN_KRDll::FindPluginResources(TKRString& formatName, uint8_t& marked,
                                     TKRCountedPtr<TKRCountedBlock<uint8_t>>& data) const
{
    // With nothing loaded the enumeration would list the program's own resources.
    if (!fModule)
        return false;
    PluginSearch search;
    EnumResourceNamesW(static_cast<HMODULE>(fModule), L"PiMI", VisitDescription,
                       reinterpret_cast<LONG_PTR>(&search));
    if (!search.found)
        return false;
    formatName.SetText(search.formatName.data(), static_cast<uint32_t>(search.formatName.size()));
    marked = search.marked;
    data = search.data;
    return true;
}

void KRNewDll(TKRCountedPtr<TKRDll>& dll)
{
    TKRCountedPtrOut<TKRDll> out(&dll);
    out.AdoptNew(new TWIN_KRDll);
}
