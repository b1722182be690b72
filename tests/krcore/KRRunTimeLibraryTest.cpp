// Libraries bound at run time come from one known folder by full path; the internet
// binding reads as offline without its library or any of its entry points.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "KRRunTimeLibraryWin.h"
#include "KRWininetLibraryWin.h"
#include "support/KRProcessWindows.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"

namespace {

// GetSystemDirectoryW returns the length without the terminating null, so the string takes just
// the characters written. The path comes back without a closing backslash; adding it here lets a
// caller append a file name directly.
std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\";
}

// Widens each char by itself, with no code page involved, so the text passed in has to be ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The count travels through the process environment as decimal text. An unset or empty variable
// makes GetEnvironmentVariableA return 0, which reads here as no attaches.
int Attaches()
{
    char text[16] = {};
    if (!GetEnvironmentVariableA("KRTEST_WININET_ATTACHES", text, sizeof text))
        return 0;
    return atoi(text);
}

} // namespace

TEST(RunTimeLibraries, EachLoaderTakesItsOwnFolder)
{
    HMODULE wininet = KRLoadSystemLibrary(L"wininet.dll");
    ASSERT_NE(wininet, nullptr);
    // Checks where the module really came from: a library of the same name loaded from another
    // folder would also give a handle.
    EXPECT_TRUE(KRSamePath(KRModuleFile(wininet), SystemFolder() + L"wininet.dll"))
        << std::string(KRModuleFile(wininet).begin(), KRModuleFile(wininet).end());
    FreeLibrary(wininet);

    HMODULE sibling = KRLoadProgramLibrary(L"krtest_answer.dll");
    ASSERT_NE(sibling, nullptr);
    EXPECT_TRUE(KRSamePath(KRModuleFile(sibling), KRTestLibraryPath(L"krtest_answer.dll")));
    FreeLibrary(sibling);

    // Neither looks in the other's folder, and a name that is a path is no file name.
    const struct {
        // Both loaders share this signature, so one table can pair each with the names it must
        // refuse.
        HMODULE (*load)(const wchar_t*);
        const wchar_t* name;
    } refused[] = {
        {KRLoadSystemLibrary, L"krtest_answer.dll"},
        {KRLoadProgramLibrary, L"wininet.dll"},
        {KRLoadProgramLibrary, L"krtest-modules\\krtest_dependency.dll"},
        {KRLoadSystemLibrary, L"..\\wininet.dll"},
        {KRLoadSystemLibrary, L""},
        {KRLoadSystemLibrary, nullptr},
    };
    for (const auto& r : refused) {
        HMODULE module = r.load(r.name);
        // A null name needs its own text in the message, because building a std::string from a
        // null pointer is undefined.
        EXPECT_EQ(module, nullptr)
            << (r.name ? std::string(r.name, r.name + wcslen(r.name)) : "null");
        // Should a row load after all, the module is let go so that it does not stay mapped for
        // the tests that follow.
        if (module)
            FreeLibrary(module);
    }
}

TEST(RunTimeLibraries, AMissingFileIsNullWithoutAWindowAndIsTriedAgain)
{
    KRTempFolder tmp;
    const std::wstring planned = Wide(tmp / "later.dll");
    // The redirect is registered in another case than the name requested below, so it takes effect
    // only if names are compared without regard to case.
    KRScopedLibraryPath redirect(L"WinINet.DLL", planned);
    // Counted before and after the failing load, so an error box left by the loader would show up
    // as a difference.
    const int32_t windows = KRCountProcessWindows();
    EXPECT_EQ(KRLoadSystemLibrary(L"wininet.dll"), nullptr);
    EXPECT_EQ(KRCountProcessWindows(), windows);

    // TRUE makes the copy fail if the file already exists, so this also shows that nothing was at
    // the planned path during the first load.
    ASSERT_TRUE(CopyFileW(KRTestLibraryPath(L"krtest_answer.dll").c_str(), planned.c_str(), TRUE));
    // The same call now succeeds, which it could not if the earlier failure had been remembered.
    HMODULE module = KRLoadSystemLibrary(L"wininet.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(KRSamePath(KRModuleFile(module), planned));
    FreeLibrary(module);
}

TEST(RunTimeLibraries, ExportsByNameAndByOrdinal)
{
    HMODULE module = KRLoadProgramLibrary(L"krtest_answer.dll");
    ASSERT_NE(module, nullptr);
    using Answer = int (*)();
    auto byName = reinterpret_cast<Answer>(KRGetProcAddress(module, "KRTestAnswer"));
    // MAKEINTRESOURCEA puts the ordinal 7 where the name pointer would be, so the value must reach
    // the system lookup without being read as text.
    auto byOrdinal = reinterpret_cast<Answer>(KRGetProcAddress(module, MAKEINTRESOURCEA(7)));
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byName(), 42);
    EXPECT_EQ(byOrdinal(), 7);
    // The ordinal-only export has no name.
    EXPECT_EQ(KRGetProcAddress(module, "KRTestOrdinalSeven"), nullptr);
    EXPECT_EQ(KRGetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(KRGetProcAddress(nullptr, "KRTestAnswer"), nullptr);
    FreeLibrary(module);
}

TEST(WininetBinding, TheSystemsLibraryIsUsable)
{
    TKROwnedPtr<KRWininetLibrary> library;
    KRGetWininetLibrary(library);
    ASSERT_NE(library.Get(), nullptr);
    EXPECT_TRUE(library->usable);
    EXPECT_TRUE(KRSamePath(KRModuleFile(library->module), SystemFolder() + L"wininet.dll"));
    EXPECT_NE(library->InternetReadFile, nullptr);
    EXPECT_NE(library->HttpQueryInfoA, nullptr);
    void* session = library->OpenSession();
    EXPECT_NE(session, nullptr);
    // The session is closed through the same record that opened it, while the record still holds
    // the library.
    if (session)
        library->InternetCloseHandle(session);
}

TEST(WininetBinding, FourOfFiveEntryPointsLeaveItUnusableButLoadedWhileTheRecordLives)
{
    const std::wstring path = KRTestLibraryPath(L"krtest_wininet4.dll");
    KRScopedLibraryPath redirect(L"wininet.dll", path);
    // Starts the count from a known value, so that the number read further down belongs to this
    // test alone.
    SetEnvironmentVariableA("KRTEST_WININET_ATTACHES", "0");
    // The library must not be loaded yet, or the later checks by path would prove nothing about
    // the binding.
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    {
        TKROwnedPtr<KRWininetLibrary> library;
        KRGetWininetLibrary(library);
        // This pointer is good only until the second KRGetWininetLibrary call below, which
        // replaces the record it points to.
        KRWininetLibrary* first = library.Get();
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->usable);
        // One entry point that was found does not make the record usable: the flag is false
        // although this pointer is set.
        EXPECT_NE(first->InternetGetConnectedState, nullptr);
        EXPECT_EQ(first->InternetReadFile, nullptr);
        EXPECT_EQ(first->HttpQueryInfoA, nullptr);
        // The entry points that exist are not called while the binding is unusable.
        EXPECT_EQ(first->OpenSession(), nullptr);
        EXPECT_FALSE(first->IsConnected());
        EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);

        // A second binding through the same pointer loads before the first lets go:
        // the library is attached once.
        KRGetWininetLibrary(library);
        EXPECT_NE(library.Get(), nullptr);
        EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
        // Windows counts references to a loaded module, so the overlapping load only raises that
        // count. Releasing the first binding beforehand would unload the library and attach it
        // again, giving 2.
        EXPECT_EQ(Attaches(), 1);
    }
    // The owning pointer has gone out of scope. A reference leaked by either binding would keep
    // the module loaded and fail here.
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST(WininetBinding, AMissingLibraryReadsAsOffline)
{
    KRTempFolder tmp;
    KRScopedLibraryPath redirect(L"wininet.dll", Wide(tmp / "missing.dll"));
    TKROwnedPtr<KRWininetLibrary> library;
    KRGetWininetLibrary(library);
    // A record is handed out even when the load fails, so callers look at usable and do not have
    // to test for a null record.
    ASSERT_NE(library.Get(), nullptr);
    EXPECT_FALSE(library->usable);
    EXPECT_EQ(library->module, nullptr);
    EXPECT_EQ(library->OpenSession(), nullptr);
    EXPECT_FALSE(library->IsConnected());
}
