/*
 * Checks how a folder walk behaves: which entries it delivers, how an extension filter and
 * shortcuts change them, and how two walks of one folder exclude each other. The walk is driven by
 * First, HasEntry and Next, with one file object that the iterator refills at each step. Walk
 * wraps that loop and copies path, kind and size into a map, so a test can compare the whole
 * result without depending on delivery order. Folders and links are built in temporary folders,
 * and the two tests that need the shell's link object are skipped under emulation.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "KRFileIterator.h"
#include "KRFileOps.h"
#include "KRFileTypeRecord.h"
#include "support/KRExecutionMode.h"
#include "support/KRProcessWindows.h"
#include "support/KRShortcutFile.h"
#include "support/KRTempFolder.h"
#include "support/KRWatchdog.h"

namespace {

std::string PathOf(IKRFile* f)
{
    TKRDynamicString s;
    f->GetPathName(s);
    return std::string(s.GetCString(), s.GetByteLength());
}

// Holds plain copies, because the file object they are read from is refilled by the next step of
// the walk.
struct Seen {
    bool isFolder;
    uint64_t size;
};

// Every entry of one walk, by full path.
std::map<std::string, Seen> Walk(const std::string& folder, bool resolveShortcuts,
                                 const TKRFileTypeRecord* filter = nullptr)
{
    std::map<std::string, Seen> seen;
    TKRCountedPtr<IKRFileIterator> it;
    KRNewFileIterator(&it, folder.c_str(), filter, resolveShortcuts);
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);
    int guard = 0;
    // The guard ends a walk that doesn't finish by itself: the body runs at most 99 times, so a
    // folder given to this helper must hold fewer than 100 entries.
    for (it->First(f); it->HasEntry() && ++guard < 100; it->Next(f)) {
        TKRFileInfo info;
        f->GetInfo(info);
        // Keyed by path, so an entry delivered twice counts once in the map's size.
        seen[PathOf(f)] = Seen{info.isFolder, info.size};
    }
    return seen;
}

std::string ShortPath(const std::string& path)
{
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // GetShortPathNameA returns 0 on failure and the needed size when the buffer is too small.
    // Both cases fall back to the path as given.
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : path;
}

TEST(FileIterator, EmptyFolderHasNoEntry)
{
    KRTempFolder tmp;
    TKRCountedPtr<IKRFileIterator> it;
    KRNewFileIterator(&it, tmp.Path().c_str(), nullptr, false);
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);
    // A new iterator has no entry until First is called, even before the folder's contents matter.
    EXPECT_FALSE(it->HasEntry());
    it->First(f);
    EXPECT_FALSE(it->HasEntry());
    EXPECT_EQ(PathOf(f), "");
    // An empty folder path walks nothing.
    KRNewFileIterator(&it, "", nullptr, false);
    it->First(f);
    EXPECT_FALSE(it->HasEntry());
}

TEST(FileIterator, FilesAndFoldersWithTheirInfo)
{
    KRTempFolder tmp;
    ASSERT_TRUE(
        KRMakeTree(tmp.Path(),
                   {{"a.txt", "12345"}, {"b.doc", ""}, {"sub", nullptr}, {"sub\\inner.txt", "x"}}));
    std::map<std::string, Seen> seen = Walk(tmp.Path(), false);
    // Three entries for four items made: sub\inner.txt is missing because the walk stays in its
    // folder and doesn't go down into sub.
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_TRUE(seen.count(tmp / "a.txt"));
    EXPECT_FALSE(seen[tmp / "a.txt"].isFolder);
    EXPECT_EQ(seen[tmp / "a.txt"].size, 5u);
    ASSERT_TRUE(seen.count(tmp / "b.doc"));
    // A folder's path is delivered with a closing separator, a file's without one.
    ASSERT_TRUE(seen.count(tmp / "sub\\"));
    EXPECT_TRUE(seen[tmp / "sub\\"].isFolder);
    // A folder path without its separator walks the same folder.
    std::string bare = tmp.Path().substr(0, tmp.Path().size() - 1);
    EXPECT_EQ(Walk(bare, false).size(), 3u);
    // First again starts over.
    TKRCountedPtr<IKRFileIterator> it;
    KRNewFileIterator(&it, tmp.Path().c_str(), nullptr, false);
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);
    int count = 0;
    for (int round = 0; round < 2; ++round)
        for (it->First(f); it->HasEntry(); it->Next(f))
            ++count;
    // Two rounds of three entries. A First that carried on from the finished walk would leave the
    // count at 3.
    EXPECT_EQ(count, 6);
}

TEST(FileIterator, FilterByExtensionIgnoresCaseAndPassesFolders)
{
    KRTempFolder tmp;
    const char* files[] = {"a.TXT", "b.txt", "c.doc", "d", "e.txt.bak", "f.text"};
    for (const char* name : files)
        ASSERT_TRUE(KRWriteWholeFile(tmp / name, "x"));
    ASSERT_TRUE(CreateDirectoryA((tmp / "folder.doc").c_str(), nullptr));
    TKRFileTypeRecord record;
    ASSERT_TRUE(record.strings.Append(TKRDynamicString("txt")));
    ASSERT_TRUE(record.strings.Append(TKRDynamicString("text")));
    std::map<std::string, Seen> seen = Walk(tmp.Path(), false, &record);
    // Only the last extension counts, so e.txt.bak is dropped as bak; d has none and c.doc doesn't
    // match. The three matching files and the folder make four, the folder passing although its
    // own name ends in .doc.
    EXPECT_EQ(seen.size(), 4u);
    for (const char* kept : {"a.TXT", "b.txt", "f.text", "folder.doc\\"})
        EXPECT_TRUE(seen.count(tmp / kept)) << kept;
    // A record with no extensions lets only folders through.
    TKRFileTypeRecord none;
    seen = Walk(tmp.Path(), false, &none);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.begin()->second.isFolder);
}

TEST(FileIterator, OneLiveWalkPerFolder)
{
    KRTempFolder a, b, c;
    ASSERT_TRUE(KRWriteWholeFile(a / "x", "1"));
    ASSERT_TRUE(KRWriteWholeFile(b / "x", "1"));
    ASSERT_TRUE(KRWriteWholeFile(c / "x", "1"));
    // The same folder in other letters, made by shifting ASCII a to z down by 32 (97 becomes 65).
    // It shows that the check for a live walk ignores case.
    std::string upperA = a.Path();
    for (char& ch : upperA)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);

    // Creating an iterator is enough to claim its folder: First isn't called on these three, yet
    // later iterators for a and c are refused.
    TKRCountedPtr<IKRFileIterator> first, second, third;
    KRNewFileIterator(&first, a.Path().c_str(), nullptr, false);
    KRNewFileIterator(&second, b.Path().c_str(), nullptr, false);
    KRNewFileIterator(&third, c.Path().c_str(), nullptr, false);
    {
        // The inner scope ends the refused twin before the probes below. Its end must not release
        // the claim held by first, which the probe of a then confirms.
        TKRCountedPtr<IKRFileIterator> twin;
        KRNewFileIterator(&twin, upperA.c_str(), nullptr, false);
        EXPECT_FALSE(static_cast<TKRFileIterator*>(twin.Get())->IsValid());
        twin->First(f);
        EXPECT_FALSE(twin->HasEntry());
    }
    // Dropping the middle one keeps the others in the list.
    second = nullptr;
    struct Case {
        const KRTempFolder* folder;
        bool valid;
    } cases[] = {{&a, false}, {&b, true}, {&c, false}};
    for (const Case& k : cases) {
        TKRCountedPtr<IKRFileIterator> probe;
        KRNewFileIterator(&probe, k.folder->Path().c_str(), nullptr, false);
        EXPECT_EQ(static_cast<TKRFileIterator*>(probe.Get())->IsValid(), k.valid)
            << k.folder->Path();
        probe->First(f);
        // A refused iterator can still be used like any other; its walk is simply empty.
        EXPECT_EQ(probe->HasEntry(), k.valid);
    }
    // Once the first walk is gone its folder can be walked again.
    first = nullptr;
    TKRCountedPtr<IKRFileIterator> again;
    KRNewFileIterator(&again, upperA.c_str(), nullptr, false);
    again->First(f);
    EXPECT_TRUE(again->HasEntry());
}

TEST(FileIterator, ShortcutsFollowedOnlyWhenAsked)
{
    KR_SKIP_WHEN_EMULATED("the shell's link object crashes the emulated process later");
    // The target lies in a folder of its own, so finding it in the walk's result can come only
    // from following the link.
    KRTempFolder outside, tree;
    ASSERT_TRUE(KRWriteWholeFile(outside / "target.txt", "t"));
    ASSERT_TRUE(CreateDirectoryA((tree / "walked").c_str(), nullptr));
    std::string walked = tree / "walked\\";
    ASSERT_TRUE(KRWriteShortcut(walked + "file.lnk", outside / "target.txt", false));
    ASSERT_TRUE(
        KRWriteShortcut(walked + "up.lnk", tree.Path().substr(0, tree.Path().size() - 1), true));
    ASSERT_TRUE(KRWriteShortcut(walked + "broken.lnk", outside / "gone.txt", false));
    ASSERT_TRUE(KRWriteShortcut(walked + "loop.lnk", walked + "loop.lnk", false));

    std::map<std::string, Seen> plain = Walk(walked, false);
    // Without following, the four links are ordinary files, whatever they point to.
    EXPECT_EQ(plain.size(), 4u);
    EXPECT_TRUE(plain.count(walked + "file.lnk"));

    auto followed = std::make_shared<std::map<std::string, Seen>>(Walk(walked, true));
    // The file shortcut is delivered as its target; the one to the folder above,
    // the broken one and the one to itself are skipped.
    ASSERT_EQ(followed->size(), 1u) << followed->begin()->first;
    const std::string& path = followed->begin()->first;
    // The resolved path may come back in short or long form, so either spelling of the target is
    // accepted.
    EXPECT_TRUE(KRPathIsSame(path, ShortPath(outside / "target.txt")) ||
                KRPathIsSame(path, outside / "target.txt"))
        << path;
    // One byte is the size of the target's text "t", so the info belongs to the target and not to
    // the link file.
    EXPECT_EQ(followed->begin()->second.size, 1u);
}

TEST(FileIterator, AShortcutToAMissingTargetFailsInTimeWithoutAWindow)
{
    KR_SKIP_WHEN_EMULATED("the shell's link object crashes the emulated process later");
    KRTempFolder tree;
    const std::string link = tree / "gone.lnk";
    ASSERT_TRUE(KRWriteShortcut(link, tree / "moved\\gone.txt", false));
    const int windowsBefore = KRCountProcessWindows();
    struct Outcome {
        int32_t result = 0;
        std::string target;
    };
    // Shared with the work, which may outlive this frame when it hangs.
    auto outcome = std::make_shared<Outcome>();
    const DWORD start = GetTickCount();
    // The link path is captured by copy for the same reason as the outcome. The 20 second limit
    // only stops a hang; the stricter limit of 10 seconds is tested next, by an unsigned
    // difference that stays right when the tick count wraps.
    ASSERT_TRUE(KRRunWithTimeout(
        [outcome, link] { outcome->result = KRResolveShortcut(link, outcome->target); }, 20000));
    EXPECT_LT(GetTickCount() - start, 10000u);
    // Two answers are acceptable: a negative result, or a target path at which nothing exists.
    EXPECT_TRUE(outcome->result < 0 ||
                GetFileAttributesA(outcome->target.c_str()) == INVALID_FILE_ATTRIBUTES)
        << outcome->target;
    EXPECT_EQ(KRCountProcessWindows(), windowsBefore);
}

} // namespace
