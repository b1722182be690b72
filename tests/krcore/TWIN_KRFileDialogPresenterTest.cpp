// The system's file dialogs as the presenter drives them, with the system's calls
// answered by a fake that keeps the record it was handed.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "TWIN_KRFileDialogPresenter.h"
#include "TWIN_KRPlatformWindow.h"
#include "support/KRFailingFile.h"
#include "support/KRTestWindow.h"
#include "support/ResourceFileBuilder.h"

namespace {

constexpr uint32_t kText = FourCC("TEXT");

// What one dialog call was handed. The strings are copied, because the record points into buffers
// that need not outlive the call.
struct Seen {
    DWORD size = 0;
    DWORD flags = 0;
    DWORD nameUnits = 0;
    DWORD titleUnits = 0;
    std::wstring templateName;
    HINSTANCE instance = nullptr;
    std::wstring name;
    std::wstring filter;
    DWORD entry = 0;
    bool hasState = false;
};

using Answer = std::function<BOOL(OPENFILENAMEW*)>;
// Answers are taken from the front, one per dialog call, and open and save share the queue. g_seen
// therefore lists the calls of both kinds in the order they were made.
std::deque<Answer> g_answers;
std::vector<Seen> g_seen;
DWORD g_error = 0;

// Stands in for both system dialogs: it notes the record first, then lets the next queued answer
// fill it in. The template name, name buffer and filter must not be null, since they are read
// without a check.
BOOL Answered(OPENFILENAMEW* record)
{
    Seen seen;
    seen.size = record->lStructSize;
    seen.flags = record->Flags;
    seen.nameUnits = record->nMaxFile;
    seen.titleUnits = record->nMaxFileTitle;
    seen.templateName = record->lpTemplateName;
    seen.instance = record->hInstance;
    seen.name = record->lpstrFile;
    // The filter is a run of NUL-ended strings closed by one more NUL. The loop stops on the first
    // NUL of the closing pair, and end + 1 keeps that one and drops the other: "a", NUL, "b", NUL,
    // NUL is stored as 4 units.
    const wchar_t* end = record->lpstrFilter;
    while (end[0] || end[1])
        ++end;
    seen.filter.assign(record->lpstrFilter, end + 1);
    seen.entry = record->nFilterIndex;
    seen.hasState = record->lCustData != 0;
    g_seen.push_back(seen);
    // Cleared before the answer runs, so an answer can set its own error and an earlier one does
    // not carry over.
    g_error = 0;
    // With nothing queued the call returns FALSE with error 0, which is how the system reports a
    // cancelled dialog.
    if (g_answers.empty())
        return FALSE;
    // Copied before the pop, which destroys the element at the front.
    const Answer answer = g_answers.front();
    g_answers.pop_front();
    return answer(record);
}

BOOL WINAPI FakeOpen(OPENFILENAMEW* record) { return Answered(record); }
BOOL WINAPI FakeSave(OPENFILENAMEW* record) { return Answered(record); }
DWORD WINAPI FakeError() { return g_error; }

// The folder browser: an identifier per choice, its path from a table.
std::deque<std::function<LPITEMIDLIST(BROWSEINFOW*)>> g_browse;
std::vector<std::pair<LPITEMIDLIST, std::wstring>> g_folderPaths;

LPITEMIDLIST WINAPI FakeBrowse(BROWSEINFOW* info)
{
    // A null identifier is what the system's folder browser returns when the user cancels.
    if (g_browse.empty())
        return nullptr;
    auto answer = g_browse.front();
    g_browse.pop_front();
    return answer(info);
}

BOOL WINAPI FakePath(LPCITEMIDLIST item, LPWSTR path)
{
    for (const auto& [known, text] : g_folderPaths)
        if (known == item) {
            wcscpy(path, text.c_str());
            return TRUE;
        }
    // An identifier missing from the table has no path, which is how a test makes a choice whose
    // path cannot be had.
    return FALSE;
}

LPITEMIDLIST NewItem(const std::wstring& path)
{
    // The shell hands out identifiers that the caller frees with the COM task allocator, so the
    // fake allocates from the same place. The tests tell items apart by address alone.
    auto item = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(16));
    ZeroMemory(item, 16);
    if (!path.empty())
        g_folderPaths.push_back({item, path});
    return item;
}

// The system's answer: the path in the name buffer, the entry chosen.
Answer Choose(const std::wstring& path, DWORD entry = 0)
{
    // Both values are captured by copy, because the answer runs long after the arguments of Choose
    // are gone.
    return [path, entry](OPENFILENAMEW* record) {
        // Clearing the whole buffer first gives a list of several names its closing second NUL.
        // The path may itself contain NULs and must be shorter than nMaxFile, as the copy does not
        // check.
        std::fill(record->lpstrFile, record->lpstrFile + record->nMaxFile, L'\0');
        std::copy(path.begin(), path.end(), record->lpstrFile);
        // Entry 0 leaves the index as the presenter set it, as if the user had not touched the
        // type list.
        if (entry)
            record->nFilterIndex = entry;
        return TRUE;
    };
}

// The verdict the option callback returns. In these tests 2 lets the choice through and 1 turns it
// down.
int32_t g_optionAnswer = 2;
std::vector<int32_t> g_optionPhases;
int32_t AnswerOptions(int32_t phase, const TKRFileTypeList*, uint32_t, void*)
{
    g_optionPhases.push_back(phase);
    return g_optionAnswer;
}

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return path.GetCString();
}

class SystemFileDialogs : public testing::Test {
protected:
    // The queues and records are globals that outlive a test, so they are reset here. The
    // presenter is installed globally too, and the previous one is kept for TearDown.
    void SetUp() override
    {
        g_answers.clear();
        g_seen.clear();
        g_browse.clear();
        g_optionPhases.clear();
        g_optionAnswer = 2;
        fBefore = KRSetFileDialogPresenter(&fPresenter);
        TKRFileTypeRecord record(kText, 0);
        record.name = TKRDynamicString("Text");
        record.AddExtension(TKRDynamicString("txt"));
        fTypes.Add(record);
        KRNewFile(&fFile);
        fFile->SetFullPathName("C:\\docs\\start.txt", false);
    }
    // fPresenter dies with the fixture, so the global must stop pointing at it before then.
    void TearDown() override { KRSetFileDialogPresenter(fBefore); }

    // type goes in as the preferred type and comes back as the chosen one, so tests set it again
    // before reusing it.
    bool Open(uint32_t& type)
    {
        return KRChooseFileToOpen(TKRDynamicString("Open"), fFile.Get(), &fTypes, type,
                                  AnswerOptions, nullptr);
    }
    bool Save(uint32_t& type)
    {
        return KRChooseFileToSave(TKRDynamicString("Save"), fFile.Get(), &fTypes, type,
                                  AnswerOptions, nullptr, nullptr, nullptr);
    }

    // The fakes take the places of the system's calls, so no real dialog appears when a test goes
    // through the KRChoose functions.
    TWIN_KRFileDialogPresenter fPresenter{
        TWIN_KRFileDialogCalls{FakeOpen, FakeSave, FakeError, FakeBrowse, FakePath}};
    IKRFileDialogPresenter* fBefore = nullptr;
    TKRFileTypeList fTypes;
    TKRCountedPtr<IKRFile> fFile;
};

// No answers are queued, so all three dialogs are cancelled and only the records handed over are
// compared.
TEST_F(SystemFileDialogs, TheRecordOfEachKind)
{
    uint32_t type = kText;
    EXPECT_FALSE(Open(type));
    EXPECT_FALSE(Save(type));
    TKRCountedPtrArray<IKRFile> files;
    EXPECT_FALSE(KRChooseFilesToOpen(TKRDynamicString(""), fFile.Get(), files, &fTypes, type,
                                     nullptr, nullptr));
    ASSERT_EQ(g_seen.size(), 3u);
    struct Expected {
        DWORD flags;
        DWORD nameUnits;
        const wchar_t* templateName;
        const wchar_t* name;
        DWORD entry;
        std::wstring filter;
    };
    // The length is given because the text contains NULs and would otherwise end at the first: 9 +
    // 6 units for the first entry and 13 + 6 for Text make 34.
    const std::wstring allAndText(L" (*.txt)\0*.txt\0Text (*.txt)\0*.txt\0", 34);
    // Opening lists an entry for all readable types first, so Text is entry 2; saving lists Text
    // alone, as entry 1. Choosing several files differs from choosing one by the 0x200 flag for
    // multiple selection, a far larger name buffer and an empty initial name.
    const Expected expected[] = {
        {0x81C74, 256, L"KROPEN95", L"start.txt", 2, allAndText},
        {0x80C76, 256, L"KRSAVE95", L"start.txt", 1, std::wstring(L"Text (*.txt)\0*.txt\0", 19)},
        {0x81E74, 64000, L"KROPEN95", L"", 2, allAndText},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // 76 bytes is the 32-bit record without the three fields later added at its end.
        EXPECT_EQ(g_seen[i].size, 76u);
        EXPECT_EQ(g_seen[i].flags, expected[i].flags);
        EXPECT_EQ(g_seen[i].nameUnits, expected[i].nameUnits);
        EXPECT_EQ(g_seen[i].titleUnits, 256u);
        EXPECT_EQ(g_seen[i].templateName, expected[i].templateName);
        EXPECT_EQ(g_seen[i].instance, KRGetProgramInstance());
        EXPECT_EQ(g_seen[i].name, expected[i].name);
        EXPECT_EQ(g_seen[i].entry, expected[i].entry);
        EXPECT_EQ(g_seen[i].filter, expected[i].filter);
        EXPECT_TRUE(g_seen[i].hasState);
    }
    // Cancelled: the file keeps its path.
    EXPECT_EQ(PathOf(fFile.Get()), "C:\\docs\\start.txt");
}

TEST_F(SystemFileDialogs, TheOptionCallbackGivesTheVerdict)
{
    uint32_t type = kText;
    // The system dialog succeeds here, yet the callback's 1 makes the whole call fail and leaves
    // the file's path alone. The callback is asked once, with phase 1.
    g_optionAnswer = 1;
    g_answers.push_back(Choose(L"C:\\docs\\chosen.txt"));
    EXPECT_FALSE(Open(type));
    EXPECT_EQ(PathOf(fFile.Get()), "C:\\docs\\start.txt");
    EXPECT_EQ(g_optionPhases, std::vector<int32_t>{1});

    g_optionAnswer = 2;
    // The open list has two entries, all readable and Text, so index 3 lies one past its end.
    g_answers.push_back(Choose(L"C:\\docs\\chosen.txt", 3));
    type = kText;
    EXPECT_TRUE(Open(type));
    EXPECT_EQ(PathOf(fFile.Get()), "C:\\docs\\chosen.txt");
    // Past the last entry: all readable.
    EXPECT_EQ(type, KRAnyFileType);
}

TEST_F(SystemFileDialogs, AnInvalidProposedNameIsRetriedAsUntitledOnce)
{
    uint32_t type = kText;
    g_answers.push_back([](OPENFILENAMEW*) {
        // 12290 is 0x3002, the common dialogs' code for an invalid file name. It is set inside the
        // answer because Answered has just cleared it.
        g_error = 12290;
        return FALSE;
    });
    g_answers.push_back(Choose(L"C:\\docs\\kept.txt"));
    EXPECT_TRUE(Save(type));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].name, L"Untitled");
    EXPECT_EQ(PathOf(fFile.Get()), "C:\\docs\\kept.txt");

    g_seen.clear();
    // Three failures are queued but only two are used: the proposed name, then Untitled. The third
    // stays behind, hence the clear at the end.
    for (int i = 0; i < 3; ++i)
        g_answers.push_back([](OPENFILENAMEW*) {
            g_error = 12290;
            return FALSE;
        });
    EXPECT_FALSE(Save(type));
    EXPECT_EQ(g_seen.size(), 2u);
    g_answers.clear();
}

TEST_F(SystemFileDialogs, ANameBeginningWithADotShowsTheDialogAgain)
{
    uint32_t type = kText;
    g_answers.push_back([](OPENFILENAMEW* record) {
        // Fills in the record as a normal choice would. The fake runs no hook, so the answer
        // itself reaches the presenter's state through lCustData and has the name checked. The
        // call still returns TRUE, so the second dialog can only come from that check.
        Choose(L"C:\\docs\\.x")(record);
        // What the save hook does when the system asks about the confirmed name.
        auto* state = reinterpret_cast<TWIN_KRFileDialogState*>(record->lCustData);
        state->CheckFileName(TKRDynamicString("C:\\docs\\.x"));
        return TRUE;
    });
    g_answers.push_back(Choose(L"C:\\docs\\b.txt"));
    EXPECT_TRUE(Save(type));
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(PathOf(fFile.Get()), "C:\\docs\\b.txt");
}

TEST_F(SystemFileDialogs, SeveralFilesAreAppended)
{
    uint32_t type = kText;
    TKRCountedPtrArray<IKRFile> files;
    // One file is already in the array, so the final list shows that both calls add to it and do
    // not replace it.
    files.Append(fFile.Get());
    // Several choices arrive as the folder followed by bare names: 8 + 6 + 6 units with their NULs
    // make 20. The presenter has to join each name to the folder, giving C:\docs\a.txt and
    // C:\docs\b.txt.
    g_answers.push_back(Choose(std::wstring(L"C:\\docs\0a.txt\0b.txt\0", 20)));
    EXPECT_TRUE(KRChooseFilesToOpen(TKRDynamicString(""), fFile.Get(), files, &fTypes, type,
                                    nullptr, nullptr));
    // A single choice arrives as one full path with no separate folder, even in the dialog for
    // several files.
    g_answers.push_back(Choose(L"C:\\docs\\only.txt"));
    EXPECT_TRUE(KRChooseFilesToOpen(TKRDynamicString(""), fFile.Get(), files, &fTypes, type,
                                    nullptr, nullptr));
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < files.GetCount(); ++i)
        paths.push_back(PathOf(files[i]));
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\docs\\start.txt", "C:\\docs\\a.txt",
                                               "C:\\docs\\b.txt", "C:\\docs\\only.txt"}));
}

// A file whose name is whatever the test says.
class NamedFile : public KRFailingFile {
public:
    // Makes the name independent of the path, so a test can give it an exact length.
    KRErr GetName(TKRString& name) override
    {
        name = TKRDynamicString(fName.c_str());
        return KRNoErr;
    }
    std::string fName;
};

TEST_F(SystemFileDialogs, AnInitialNameThatDoesNotFitLeavesTheBoxEmpty)
{
    // Held by a bare pointer and given up with Release at the end, not with delete, because files
    // are reference counted.
    auto* file = new NamedFile;
    file->SetFullPathName("C:\\docs\\start.txt", false);
    struct Case {
        size_t length;
        bool shown;
    };
    // 255 units and the NUL fill the buffer.
    for (const Case& c : {Case{255, true}, Case{256, false}, Case{300, false}}) {
        SCOPED_TRACE(c.length);
        // The extension takes 4 of the units: for 255 that is 251 letters and ".txt".
        file->fName = std::string(c.length - 4, 'n') + ".txt";
        g_seen.clear();
        uint32_t type = kText;
        EXPECT_FALSE(
            KRChooseFileToOpen(TKRDynamicString(""), file, &fTypes, type, nullptr, nullptr));
        ASSERT_EQ(g_seen.size(), 1u);
        // A name that is too long is expected to be dropped whole, not cut to fit.
        EXPECT_EQ(g_seen[0].name, c.shown ? std::wstring(c.length - 4, L'n') + L".txt" : L"");
    }
    file->Release();
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The last BFFM_SETSELECTIONW posted to the window: its lParam, 0 when none.
LPARAM PostedSelection(HWND window)
{
    LPARAM posted = 0;
    MSG m;
    // Equal bounds let only this message through, and removing it keeps one chooser's selection
    // from being read again for the next. With several posted, the last one wins.
    while (PeekMessageW(&m, window, BFFM_SETSELECTIONW, BFFM_SETSELECTIONW, PM_REMOVE))
        posted = m.lParam;
    return posted;
}

TEST_F(SystemFileDialogs, TheFolderChooserKeepsTheLastChoice)
{
    // A real window is needed because the browse callback posts its selection there, and
    // PostedSelection reads it from the queue.
    KRTestWindow window(L"KRFolderChooserTest", PlainProc, 0, WS_POPUP, 0, 0, 200, 100);
    ASSERT_NE(window.Get(), nullptr) << GetLastError();
    LPITEMIDLIST first = nullptr;
    BROWSEINFOW seen = {};
    std::wstring title;
    // Runs inside KRChooseFolder. The title is copied as a string because the pointer in the
    // copied record may not be valid after the call.
    g_browse.push_back([&](BROWSEINFOW* info) {
        seen = *info;
        title = info->lpszTitle ? info->lpszTitle : L"";
        return first = NewItem(L"C:\\docs");
    });
    TKRDynamicString path;
    ASSERT_TRUE(KRChooseFolder(TKRDynamicString("Where to?"), path));
    // The path comes back with a closing backslash that the system's answer did not have.
    EXPECT_STREQ(path.GetCString(), "C:\\docs\\");
    EXPECT_EQ(seen.pidlRoot, nullptr);
    EXPECT_EQ(seen.ulFlags, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
    EXPECT_EQ(title, L"Where to?");
    ASSERT_NE(seen.lpfn, nullptr);

    // The next chooser opens at the identifier kept, even when its path cannot be had.
    LPARAM posted = 0;
    LPITEMIDLIST second = nullptr;
    g_browse.push_back([&](BROWSEINFOW* info) {
        // The system would send this message once its dialog is up; the fake calls the callback
        // itself, so that it posts the starting selection.
        info->lpfn(window.Get(), BFFM_INITIALIZED, 0, info->lParam);
        posted = PostedSelection(window.Get());
        // An empty path keeps the item out of the table, so the chooser fails and leaves path as
        // it was.
        return second = NewItem(L"");
    });
    path = TKRDynamicString("untouched");
    EXPECT_FALSE(KRChooseFolder(TKRDynamicString(""), path));
    EXPECT_STREQ(path.GetCString(), "untouched");
    EXPECT_EQ(posted, reinterpret_cast<LPARAM>(first));

    g_browse.push_back([&](BROWSEINFOW* info) {
        info->lpfn(window.Get(), BFFM_INITIALIZED, 0, info->lParam);
        posted = PostedSelection(window.Get());
        return nullptr;
    });
    EXPECT_FALSE(KRChooseFolder(TKRDynamicString(""), path));
    // The second item was kept although its call failed, so it has replaced the first as the
    // starting point.
    EXPECT_EQ(posted, reinterpret_cast<LPARAM>(second));
}

} // namespace
