/*
 * Walks real temporary folders and checks which files TRecursiveFileIterator shows and which
 * TFolderFilesDeletor removes. TRecorder overrides VisitFile to collect paths relative to the top
 * folder, and can throw at a chosen call to test how Run ends. The cases build a tree on disk, run
 * a walk, and compare the sorted list or the files left over. Folder links and shortcuts lead to a
 * second temporary folder, which shows whether a walk leaves its tree.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRFilePaths.h"
#include "KRRecursiveFileIterator.h"
#include "support/KRExecutionMode.h"
#include "support/KRFolderLink.h"
#include "support/KRShortcutFile.h"
#include "support/KRTempFolder.h"
#include "support/KRWatchdog.h"

namespace {

std::string PathOf(IKRFile* f)
{
    TKRDynamicString s;
    f->GetPathName(s);
    // Built from the byte length, so the copy does not depend on finding a terminating zero.
    return std::string(s.GetCString(), s.GetByteLength());
}

// Records every file it is shown; can be told to throw at the n-th.
class TRecorder : public TRecursiveFileIterator {
public:
    TRecorder(const std::string& folder, bool recursive, bool resolve = false)
        : TRecursiveFileIterator(folder.c_str(), recursive, nullptr, resolve), fTop(folder)
    {
    }
    void VisitFile(IKRFile* file) override
    {
        // Counted before the possible throw, so the call that throws is in fCalls but not in
        // fSeen. Counting starts at 1, which is why fThrowAt = 0 means no throw.
        ++fCalls;
        if (fCalls == fThrowAt)
            throw TKRException(fThrowCode);
        std::string path = PathOf(file);
        // Only paths below the top folder are shortened. A resolved shortcut target elsewhere
        // keeps its full path, so it cannot be mistaken for a file of the tree.
        if (path.compare(0, fTop.size(), fTop) == 0)
            path = path.substr(fTop.size());
        fSeen.push_back(path);
    }
    std::vector<std::string> Sorted() const
    {
        // Sorts a copy: the comparison does not rely on the order in which the system lists files,
        // and fSeen keeps the order of the visits.
        std::vector<std::string> v = fSeen;
        std::sort(v.begin(), v.end());
        return v;
    }

    std::string fTop;
    std::vector<std::string> fSeen;
    int fCalls = 0;
    int fThrowAt = 0;
    KRErr fThrowCode = KRErrSilent;
};

// a.txt, b.txt, e.txt, sub\c.txt, sub\deeper\d.txt and an empty folder.
void MakeTree(const KRTempFolder& tree)
{
    // A failed ASSERT here leaves only this helper, not the calling test, which then goes on with
    // an incomplete tree.
    for (const char* name : {"a.txt", "b.txt", "e.txt"})
        ASSERT_TRUE(KRWriteWholeFile(tree / name, name));
    ASSERT_TRUE(CreateDirectoryA((tree / "sub").c_str(), nullptr));
    // CreateDirectoryA makes a single level, so "sub" has to exist before "sub\\deeper".
    ASSERT_TRUE(CreateDirectoryA((tree / "sub\\deeper").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((tree / "empty").c_str(), nullptr));
    ASSERT_TRUE(KRWriteWholeFile(tree / "sub\\c.txt", "c"));
    ASSERT_TRUE(KRWriteWholeFile(tree / "sub\\deeper\\d.txt", "d"));
}

TEST(RecursiveFileIterator, FlatAndRecursiveWalks)
{
    KRTempFolder tree;
    MakeTree(tree);
    const struct {
        bool recursive;
        std::vector<std::string> files;
    } cases[] = {
        {false, {"a.txt", "b.txt", "e.txt"}},
        {true, {"a.txt", "b.txt", "e.txt", "sub\\c.txt", "sub\\deeper\\d.txt"}},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, because fSeen and fCalls keep growing over repeated
        // runs. Folders themselves are never in the expected lists, only files.
        TRecorder walk(tree.Path(), c.recursive);
        walk.Run();
        EXPECT_EQ(walk.Sorted(), c.files) << c.recursive;
    }
    // A sub-folder's files come together, where the sub-folder is listed.
    TRecorder walk(tree.Path(), true);
    walk.Run();
    const auto& seen = walk.fSeen;
    // rfind with position 0 can match only at the start, so it serves as a prefix test.
    const auto first = std::find_if(seen.begin(), seen.end(),
                                    [](const std::string& s) { return s.rfind("sub\\", 0) == 0; });
    ASSERT_NE(first, seen.end());
    ASSERT_LE(first + 2, seen.end());
    EXPECT_EQ(first[0].rfind("sub\\", 0), 0u);
    EXPECT_EQ(first[1].rfind("sub\\", 0), 0u);
}

TEST(RecursiveFileIterator, AnEmptyFolderVisitsNothing)
{
    KRTempFolder tree;
    ASSERT_TRUE(CreateDirectoryA((tree / "inner").c_str(), nullptr));
    TRecorder walk(tree.Path(), true);
    walk.Run();
    EXPECT_EQ(walk.fCalls, 0);
}

TEST(RecursiveFileIterator, TheSilentCodeStopsQuietlyOthersPassThrough)
{
    KRTempFolder tree;
    MakeTree(tree);
    TRecorder stopped(tree.Path(), true);
    // The third call throws the default silent code: Run returns normally, with three calls
    // counted and two files recorded.
    stopped.fThrowAt = 3;
    stopped.Run();
    EXPECT_EQ(stopped.fCalls, 3);
    EXPECT_EQ(stopped.fSeen.size(), 2u);

    TRecorder failed(tree.Path(), true);
    failed.fThrowAt = 2;
    failed.fThrowCode = KRErrBadParameter;
    // Stays 0 when Run throws nothing, so the check below tells a swallowed exception from one
    // that was passed on.
    KRErr code = 0;
    try {
        failed.Run();
    } catch (const TKRException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, KRErrBadParameter);
    EXPECT_EQ(failed.fSeen.size(), 1u);

    // The walk of a null iterator does nothing.
    TRecorder none(tree.Path(), true);
    none.Iterate(nullptr);
    EXPECT_EQ(none.fCalls, 0);
}

TEST(RecursiveFileIterator, FoldersDeeperThanTheLimitAreNotEntered)
{
    KRTempFolder tree;
    std::string path = tree.Path();
    std::vector<std::string> expected;
    // The top folder is depth 0 and every level holds one f.txt. Files are expected up to and
    // including kMaxDepth; the two levels beyond it also hold one, so entering a folder too many
    // would show as an extra path.
    for (int depth = 0; depth <= TRecursiveFileIterator::kMaxDepth + 2; ++depth) {
        ASSERT_TRUE(KRWriteWholeFile(path + "f.txt", "f")) << depth;
        if (depth <= TRecursiveFileIterator::kMaxDepth)
            expected.push_back(path.substr(tree.Path().size()) + "f.txt");
        path += "d\\";
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << depth;
    }
    TRecorder walk(tree.Path(), true);
    walk.Run();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walk.Sorted(), expected);
}

// A tree with a folder link at the top and one below it, both to a folder outside, and a
// shortcut below to a file outside.
struct TLinkedTree {
    // Members are built in the order of their declaration, whatever this list says: both folders,
    // then made, which fills them, then the links. The inner link needs "sub" to exist, so moving
    // made below the links would break it. Destruction runs in reverse, links before folders.
    TLinkedTree()
        : topLink(tree / "top-link", Bare(outside)),
          innerLink(tree / "sub\\inner-link", Bare(outside))
    {
    }
    static std::string Bare(const KRTempFolder& folder)
    {
        // Path() ends in a separator, as file names are appended to it directly; the link target
        // is given without it.
        return folder.Path().substr(0, folder.Path().size() - 1);
    }
    KRTempFolder outside;
    KRTempFolder tree;
    bool made =
        KRMakeTree(outside.Path(),
                   {{"precious.txt", "keep"}, {"inner", nullptr}, {"inner\\deep.txt", "deep"}}) &&
        KRMakeTree(tree.Path(), {{"a.txt", "a"}, {"sub", nullptr}, {"sub\\c.txt", "c"}});
    KRFolderLink topLink;
    KRFolderLink innerLink;
};

TEST(RecursiveFileIterator, FolderLinksAndShortcutsAreFollowedOnlyWhenAsked)
{
    TLinkedTree linked;
    ASSERT_TRUE(linked.made);
    // Creating a link can fail on some systems; the test is then skipped, because a walk without
    // links would prove nothing about following them.
    if (!linked.topLink.Made() || !linked.innerLink.Made())
        GTEST_SKIP() << "no folder links on this system: " << linked.topLink.Why();
    ASSERT_TRUE(
        KRWriteShortcut(linked.tree / "sub\\to-file.lnk", linked.outside / "precious.txt", false));
    // Not asked: the shortcut is a file of the tree, no link is entered, at any depth.
    TRecorder inside(linked.tree.Path(), true, false);
    inside.Run();
    // The shortcut is listed under its own name, and neither precious.txt nor deep.txt appears, so
    // both the link at the top and the one below it were left alone.
    EXPECT_EQ(inside.Sorted(),
              (std::vector<std::string>{"a.txt", "sub\\c.txt", "sub\\to-file.lnk"}));
}

TEST(RecursiveFileIterator, FolderLinksAreEnteredWhenAskedAtEveryDepth)
{
    TLinkedTree linked;
    ASSERT_TRUE(linked.made);
    if (!linked.topLink.Made() || !linked.innerLink.Made())
        GTEST_SKIP() << "no folder links on this system: " << linked.topLink.Why();
    TRecorder following(linked.tree.Path(), true, true);
    following.Run();
    // Files behind a link are reported under the link's path, not under the real folder. Both
    // links lead to the same folder and its files appear twice, so a folder already visited is not
    // left out.
    EXPECT_EQ(following.Sorted(),
              (std::vector<std::string>{"a.txt", "sub\\c.txt", "sub\\inner-link\\inner\\deep.txt",
                                        "sub\\inner-link\\precious.txt",
                                        "top-link\\inner\\deep.txt", "top-link\\precious.txt"}));
}

TEST(RecursiveFileIterator, ShortcutsBelowTheTopAreResolvedWhenAsked)
{
    KR_SKIP_WHEN_EMULATED("the shell's link object crashes the emulated process later");
    KRTempFolder outside, tree;
    ASSERT_TRUE(KRWriteWholeFile(outside / "precious.txt", "keep"));
    ASSERT_TRUE(KRMakeTree(tree.Path(), {{"sub", nullptr}, {"sub\\deeper", nullptr}}));
    ASSERT_TRUE(
        KRWriteShortcut(tree / "sub\\deeper\\to-file.lnk", outside / "precious.txt", false));
    // The shell's link object may wait for a desktop: the walk gets a time-out and
    // shares its results.
    auto seen = std::make_shared<std::vector<std::string>>();
    const std::string top = tree.Path();
    // The lambda holds its own copies of the path and the shared pointer, so a walk that outlasts
    // the time-out does not touch this function's locals.
    const bool done = KRRunWithTimeout(
        [seen, top] {
            TRecorder walk(top, true, true);
            walk.Run();
            *seen = walk.fSeen;
        },
        120000);
    // Has to come before the results are read: after a time-out the walk could still be writing to
    // them.
    ASSERT_TRUE(done) << "resolving shortcuts did not return";
    ASSERT_EQ(seen->size(), 1u);
    // The target lies outside the walked folder and so keeps its full path; only the file name is
    // looked for.
    EXPECT_NE(seen->front().find("precious.txt"), std::string::npos) << seen->front();
}

TEST(FolderFilesDeletor, DeletesFilesOnlyAndNeverLeavesTheTree)
{
    KRTempFolder outside, tree;
    ASSERT_TRUE(KRWriteWholeFile(outside / "precious.txt", "keep me"));
    MakeTree(tree);
    ASSERT_TRUE(KRWriteShortcut(tree / "sub\\to-file.lnk", outside / "precious.txt", false));
    // Nothing asserts that this link was made. The checks below hold either way; with the link in
    // place they also show that the deletor does not go through it.
    KRFolderLink link(tree / "sub\\to-folder", outside.Path().substr(0, outside.Path().size() - 1));

    TFolderFilesDeletor deletor(tree.Path().c_str(), true, nullptr);
    deletor.Run();
    // GetFileAttributesA reports INVALID_FILE_ATTRIBUTES for a path that does not exist. The
    // shortcut is deleted as a file itself, while its target is checked further down.
    for (const char* gone :
         {"a.txt", "b.txt", "e.txt", "sub\\c.txt", "sub\\deeper\\d.txt", "sub\\to-file.lnk"})
        EXPECT_EQ(GetFileAttributesA((tree / gone).c_str()), INVALID_FILE_ATTRIBUTES) << gone;
    for (const char* kept : {"sub", "sub\\deeper", "empty"})
        EXPECT_NE(GetFileAttributesA((tree / kept).c_str()), INVALID_FILE_ATTRIBUTES) << kept;
    EXPECT_EQ(KRReadWholeFile(outside / "precious.txt"), "keep me");

    // Not recursive: the files of the top folder only.
    ASSERT_TRUE(KRWriteWholeFile(tree / "a.txt", "a"));
    ASSERT_TRUE(KRWriteWholeFile(tree / "sub\\c.txt", "c"));
    TFolderFilesDeletor flat(tree.Path().c_str(), false, nullptr);
    flat.Run();
    EXPECT_EQ(GetFileAttributesA((tree / "a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(KRReadWholeFile(tree / "sub\\c.txt"), "c");
}

} // namespace
