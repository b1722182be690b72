// Loaded libraries: the very file asked for, its neighbours found while it loads, the
// caller's current folder kept, and plug-in descriptions read within their bounds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "KRDll.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"

namespace {

// Converts character by character without a code page, which is right for ASCII paths only; Narrow
// has the same limit.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TKRDynamicString PathText(const std::wstring& path)
{
    TKRDynamicString text;
    text.SetCString(Narrow(path).c_str());
    return text;
}

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder, length);
}

// What the system's loader itself says of a file: the raw code a failed load gives.
DWORD SystemLoadError(const std::wstring& path)
{
    // Keeps the system from showing an error box that would halt an unattended run. The earlier
    // mode is put back afterwards.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetLastError(0);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read at once, before SetErrorMode or FreeLibrary can replace it.
    const DWORD error = GetLastError();
    SetErrorMode(mode);
    if (module)
        FreeLibrary(module);
    return module ? 0 : error;
}

// The system's code for a folder that cannot be made current (Windows and Wine differ).
DWORD MissingFolderError(const std::wstring& folder)
{
    // Remembered in case the folder exists after all; the change is then undone and 0 returned,
    // which the callers reject.
    const std::wstring kept = CurrentFolder();
    SetLastError(0);
    if (SetCurrentDirectoryW(folder.c_str())) {
        SetCurrentDirectoryW(kept.c_str());
        return 0;
    }
    return GetLastError();
}

// Wine prefers its own library of a system name even to a file named by full path,
// unless told otherwise; Windows loads the file. Set for one test.
class NativeFirst {
public:
    // Keeps the pointer and not a copy, so the name must outlive the object; the one use passes a
    // literal.
    explicit NativeFirst(const wchar_t* name) : fName(name)
    {
        // A registry failure is not reported, and the test then runs with whatever load order is
        // in force.
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const wchar_t order[] = L"native,builtin";
            // The size is in bytes and includes the terminator, as a REG_SZ value expects.
            RegSetValueExW(key, fName, 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                           sizeof order);
            RegCloseKey(key);
        }
    }
    ~NativeFirst()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, KEY_SET_VALUE,
                          &key) == ERROR_SUCCESS) {
            // Removes only the value for this name; the key may hold other overrides.
            RegDeleteValueW(key, fName);
            RegCloseKey(key);
        }
    }
    // A copy would delete the registry value when it was destroyed, while the first object still
    // relied on it.
    NativeFirst(const NativeFirst&) = delete;
    NativeFirst& operator=(const NativeFirst&) = delete;

private:
    const wchar_t* fName;
};

using Answer = int (*)();

int CallAnswer(const TKRDll& dll)
{
    // Looks the export up anew on each call. A missing function gives -1, which cannot be mistaken
    // for the 42 the tests expect.
    auto answer = reinterpret_cast<Answer>(dll.GetFunction(TKRString31("KRTestAnswer")));
    return answer ? answer() : -1;
}

class Modules : public testing::Test {
protected:
    void SetUp() override
    {
        KRNewDll(fDll);
        ASSERT_NE(fDll.Get(), nullptr);
        // Noted before the test loads anything, and compared in TearDown, so each test on this
        // fixture also checks that the current folder was kept.
        fFolderBefore = CurrentFolder();
    }
    void TearDown() override
    {
        // Unloading has to be explicit, because releasing the object does not do it, and a library
        // loaded from fTmp would still be in use when that folder is destroyed. The object may
        // already be null if the test released it.
        if (fDll)
            fDll->Unload();
        EXPECT_EQ(CurrentFolder(), fFolderBefore);
    }

    TKRCountedPtr<TKRDll> fDll;
    std::wstring fFolderBefore;
    KRTempFolder fTmp;
};

} // namespace

TEST_F(Modules, FunctionsByNameOnlyWhileLoaded)
{
    EXPECT_FALSE(fDll->IsLoaded());
    EXPECT_EQ(fDll->GetFunction(TKRString31("KRTestAnswer")), nullptr);
    ASSERT_EQ(fDll->Load(PathText(KRTestLibraryPath(L"krtest_answer.dll"))), 0);
    EXPECT_TRUE(fDll->IsLoaded());
    EXPECT_EQ(CallAnswer(*fDll), 42);
    // An empty or unknown name gives null and leaves the library loaded.
    EXPECT_EQ(fDll->GetFunction(TKRString31("")), nullptr);
    EXPECT_EQ(fDll->GetFunction(TKRString31("NoSuchExport")), nullptr);

    const std::wstring path = KRTestLibraryPath(L"krtest_answer.dll");
    // GetModuleHandleW adds no reference, so this look-up does not keep the library alive. The
    // same call after Unload must find nothing.
    EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
    EXPECT_EQ(fDll->Unload(), 0);
    EXPECT_FALSE(fDll->IsLoaded());
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    EXPECT_EQ(fDll->GetFunction(TKRString31("KRTestAnswer")), nullptr);
}

TEST_F(Modules, TheAliasesLoadAndUnloadAlike)
{
    const TKRDynamicString path = PathText(KRTestLibraryPath(L"krtest_answer.dll"));
    // The extra number has no effect on the outcome seen here: the library loads and answers as
    // with Load.
    ASSERT_EQ(fDll->LoadAlias4(path, 12345), 0);
    EXPECT_EQ(CallAnswer(*fDll), 42);
    EXPECT_EQ(fDll->UnloadAlias5(), 0);
    EXPECT_FALSE(fDll->IsLoaded());
    ASSERT_EQ(fDll->LoadAlias8(path), 0);
    EXPECT_TRUE(fDll->IsLoaded());
    EXPECT_EQ(fDll->UnloadAlias9(), 0);
    EXPECT_FALSE(fDll->IsLoaded());
}

TEST_F(Modules, ALibraryFindsItsNeighboursAndTheCurrentFolderComesBack)
{
    const std::wstring modules = KRTestProgramFolder() + L"krtest-modules\\";
    // Two folders are prepared: one holds the library with its dependency, this one the library
    // alone.
    const std::wstring lonely = Wide(fTmp / "lonely\\");
    ASSERT_TRUE(CreateDirectoryW(lonely.c_str(), nullptr));
    for (const wchar_t* name : {L"krtest_needsdependency.dll", L"krtest_dependency.dll"})
        ASSERT_TRUE(CopyFileW((modules + name).c_str(), (Wide(fTmp.Path()) + name).c_str(), TRUE));
    ASSERT_TRUE(CopyFileW((modules + L"krtest_needsdependency.dll").c_str(),
                          (lonely + L"krtest_needsdependency.dll").c_str(), TRUE));

    EXPECT_EQ(fDll->Load(PathText(Wide(fTmp / "krtest_needsdependency.dll"))), 0);
    EXPECT_EQ(CallAnswer(*fDll), 42);
    EXPECT_EQ(CurrentFolder(), fFolderBefore);
    // Must come before the second half, since a dependency still in memory could satisfy the
    // lonely copy by its name.
    fDll->Unload();

    // Without its neighbour it fails with the loader's own code.
    const std::wstring alone = lonely + L"krtest_needsdependency.dll";
    // The code is taken from the system at run time and must not be 0, or a load that wrongly
    // succeeded would match it.
    const DWORD expected = SystemLoadError(alone);
    ASSERT_NE(expected, 0u);
    EXPECT_EQ(fDll->Load(PathText(alone)), static_cast<int32_t>(expected));
    EXPECT_FALSE(fDll->IsLoaded());
    EXPECT_EQ(CurrentFolder(), fFolderBefore);
}

TEST_F(Modules, TheFileAskedForLoadsNotAnotherOfItsName)
{
    // Declared before the load, so the override is in place when the loader looks, and removed
    // when the test body ends.
    NativeFirst native(L"version");
    const std::wstring copy = Wide(fTmp / "version.dll");
    ASSERT_TRUE(CopyFileW(KRTestLibraryPath(L"krtest_answer.dll").c_str(), copy.c_str(), TRUE));
    ASSERT_EQ(fDll->Load(PathText(copy)), 0);
    EXPECT_EQ(CallAnswer(*fDll), 42);
    // Asks which file the module really came from, in addition to the answer 42.
    EXPECT_TRUE(
        KRSamePath(KRModuleFile(static_cast<HMODULE>(GetModuleHandleW(copy.c_str()))), copy));
}

TEST_F(Modules, FailuresGiveTheSystemsCodeAndLeaveTheObjectEmpty)
{
    ASSERT_TRUE(KRWriteWholeFile(fTmp / "text.dll", "not a library at all\r\n"));
    // For a missing folder the expected code is the one for a failed change of folder, not for a
    // failed load, so Load has to report that step's own error. The other two cases expect the
    // loader's code.
    const struct {
        std::wstring path;
        DWORD expected;
    } cases[] = {
        {Wide(fTmp / "no such folder\\krtest_answer.dll"),
         MissingFolderError(Wide(fTmp / "no such folder\\"))},
        {Wide(fTmp / "text.dll"), SystemLoadError(Wide(fTmp / "text.dll"))},
        {Wide(fTmp / "missing.dll"), SystemLoadError(Wide(fTmp / "missing.dll"))},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.expected, 0u);
        EXPECT_EQ(fDll->Load(PathText(c.path)), static_cast<int32_t>(c.expected)) << Narrow(c.path);
        EXPECT_FALSE(fDll->IsLoaded());
        EXPECT_EQ(CurrentFolder(), fFolderBefore);
    }
}

TEST_F(Modules, ReleasingTheObjectLeavesTheLibraryLoaded)
{
    const std::wstring path = KRTestLibraryPath(L"krtest_answer.dll");
    ASSERT_EQ(fDll->Load(PathText(path)), 0);
    // Drops the only reference to the object without calling Unload first; TearDown then finds a
    // null pointer and skips it.
    fDll = nullptr;
    HMODULE stays = GetModuleHandleW(path.c_str());
    ASSERT_NE(stays, nullptr);
    // Gives back the one reference left by Load. That the library is gone after a single call
    // shows there was no second one.
    FreeLibrary(stays);
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

namespace {

// When found is false the last three members are not compared; the test then checks that the
// outputs kept their earlier values.
struct PluginCase {
    const wchar_t* library;
    bool found;
    const char* formatName;
    uint8_t marked;
    std::string data;
};

std::string BlockText(const TKRCountedPtr<TKRCountedBlock<uint8_t>>& block)
{
    // A missing block reads differently from one with no bytes, which gives an empty text.
    if (!block)
        return "<none>";
    return std::string(reinterpret_cast<const char*>(block->GetStorage()), block->GetCount());
}

} // namespace

TEST_F(Modules, PluginDescriptionsAreReadWithinTheirBounds)
{
    const PluginCase cases[] = {
        // The first of two, marked by a resource of the marker type under its name.
        {L"krtest_answer.dll", true, "ABCDE", 1, "0123456789"},
        // Too short, no NUL and a 256-character name are passed over; not marked.
        {L"krtest_malformedfirst.dll", true, "GOOD", 0, "ok"},
        {L"krtest_malformedonly.dll", false, "", 0, ""},
        {L"krtest-modules\\krtest_dependency.dll", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(fDll->Load(PathText(KRTestProgramFolder() + c.library)), 0);
        // The name, the mark 9 and a block of three bytes are recognizable values. A failed search
        // must leave all of them, down to the same block pointer; a successful one must replace
        // them.
        TKRDynamicString name("untouched");
        uint8_t marked = 9;
        TKRCountedPtr<TKRCountedBlock<uint8_t>> data;
        KRNewCountedBlock(&data, 3, 1);
        TKRCountedBlock<uint8_t>* before = data.Get();
        const std::string label = Narrow(c.library);
        EXPECT_EQ(fDll->FindPluginResources(name, marked, data), c.found) << label;
        if (c.found) {
            EXPECT_STREQ(name.GetCString(), c.formatName) << label;
            EXPECT_EQ(marked, c.marked) << label;
            EXPECT_EQ(BlockText(data), c.data) << label;
        } else {
            EXPECT_STREQ(name.GetCString(), "untouched") << label;
            EXPECT_EQ(marked, 9) << label;
            EXPECT_EQ(data.Get(), before) << label;
        }
        // Leaves the object empty for the next library of the table.
        fDll->Unload();
    }
}

TEST_F(Modules, NothingLoadedHasNoDescriptionNotEvenTheProgramsOwn)
{
    // A null module means the running program to FindResourceW, and the program does have such a
    // resource. The search must therefore stop when no library is loaded, or it would find the
    // program's own.
    ASSERT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(128), L"PiMI"), nullptr);
    TKRDynamicString name("untouched");
    uint8_t marked = 9;
    TKRCountedPtr<TKRCountedBlock<uint8_t>> data;
    EXPECT_FALSE(fDll->FindPluginResources(name, marked, data));
    EXPECT_STREQ(name.GetCString(), "untouched");
    EXPECT_EQ(marked, 9);
    EXPECT_EQ(data.Get(), nullptr);
}
