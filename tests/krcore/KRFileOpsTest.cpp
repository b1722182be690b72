/*
 * Exercises the file layer on real files and drives: error mapping, version texts, clocks,
 * handle-based reading and writing, file info, folder walks and volumes. Calls mostly answer with
 * an error code and deliver values through reference arguments, so the tests check both, including
 * what a failed call leaves in them. File tests share a fixture that gives each one its own
 * temporary folder, and within a test the steps build on the file state left by earlier ones. The
 * volume tests depend on the machine's drives, expect a C: drive and are skipped under emulation.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KRFileOps.h"
#include "KRFilePaths.h"
#include "KRPlatform.h"
#include "KRVolume.h"
#include "support/KRExecutionMode.h"
#include "support/KRTempFolder.h"

namespace {

struct MapCase {
    uint32_t windowsError;
    uint32_t code;
};

TEST(WindowsErrors, EveryValueOfTheMap)
{
    // Several system errors share one code, such as 32 with 33 and 39 with 112. The last two rows
    // get 0x8001000B, the same code as 3.
    const MapCase cases[] = {
        {0, 0},
        {2, 0x8001002B},
        {3, 0x8001000B},
        {4, 0x8001002A},
        {5, 0x8001002D},
        {8, 0x80010002},
        {14, 0x80010002},
        {15, 0x80010035},
        {32, 0x8001002F},
        {33, 0x8001002F},
        {38, 0x80010027},
        {39, 0x80010022},
        {112, 0x80010022},
        {108, 0x8001002E},
        {110, 0x80010026},
        {120, 0x80010006},
        {1223, 0x800101EA},
        {10022, 0x80010032},
        {1, 0x8001000B},
        {0xFFFFFFFF, 0x8001000B},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(KRMapWindowsError(c.windowsError), KRCode(c.code)) << c.windowsError;
}

struct VersionCase {
    const wchar_t* text;
    uint32_t major, minor, fix;
    char stage;
    uint32_t build;
};

TEST(Utilities, VersionTexts)
{
    const VersionCase cases[] = {
        {L"2.0", 2, 0, 0, 0, 0},   {L"3.1.4.7", 3, 1, 4, 'b', 7}, {L"3.1.4.0", 3, 1, 4, 0, 0},
        {L"5.6.7", 5, 6, 7, 0, 0}, {L"9", 9, 0, 0, 0, 0},         {L"beta 2", 1, 0, 0, 0, 0},
        {L"4.x.2", 4, 0, 0, 0, 0},
    };
    for (const VersionCase& c : cases) {
        // The odd starting values show that every output is written, since a correct 0 could
        // otherwise be a leftover.
        uint32_t major = 77, minor = 77, fix = 77, build = 77;
        char stage = 'z';
        KRParseVersionString(c.text, major, minor, fix, stage, build);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(fix, c.fix);
        EXPECT_EQ(stage, c.stage);
        EXPECT_EQ(build, c.build);
    }
    uint32_t major = 77, minor = 77, fix = 77, build = 77;
    char stage = 'z';
    // A null text leaves the outputs as they were, unlike unreadable text, which sets them to
    // 1.0.0.
    KRParseVersionString(nullptr, major, minor, fix, stage, build);
    EXPECT_EQ(major, 77u);
    EXPECT_EQ(stage, 'z');
    // The test program has no version resource: nothing changes.
    EXPECT_EQ(KRGetApplicationVersion(major, minor, fix, stage, build), KRNoErr);
    EXPECT_EQ(major, 77u);
}

TEST(Utilities, TicksAreSixteenMilliseconds)
{
    uint32_t t0 = KRGetTickCount(), m0 = KRGetMilliseconds();
    KRSleep(320);
    uint32_t t1 = KRGetTickCount(), m1 = KRGetMilliseconds();
    uint32_t ms = m1 - m0;
    // Somewhat less than the 320 asked for, because a sleep can end slightly early by the measured
    // clock.
    EXPECT_GE(ms, 300u);
    // Within one tick of the millisecond count divided by 16.
    int32_t ticks = static_cast<int32_t>(t1 - t0);
    // 320 ms is 20 ticks. Each clock read may fall just before or after a tick edge, so the
    // difference can be off by one.
    EXPECT_LE(std::abs(ticks - static_cast<int32_t>(ms / 16)), 1);
    // The two clocks are one: a millisecond read between two tick reads lies in their span
    // (reads on either side of a tick edge differ by one).
    uint32_t before = KRGetTickCount();
    uint32_t now = KRGetMilliseconds() >> 4;
    uint32_t after = KRGetTickCount();
    // Unsigned subtraction tests both ends at once. With before 100 and after 101, now may be 100
    // or 101; a now of 99 would wrap to 4294967295 and fail.
    EXPECT_LE(now - before, after - before);
}

TEST(Utilities, LaunchMissingFile)
{
    KRTempFolder dir;
    EXPECT_EQ(KRLaunchFile((dir / "missing.txt").c_str()), KRErrFileNotFound);
}

// GoogleTest builds a new fixture for each test, so no test sees files made by another.
class FileOps : public testing::Test {
protected:
    KRTempFolder dir;
};

TEST_F(FileOps, CreateOpenReadWriteAndTheirErrors)
{
    std::string p = dir / "a.bin";
    EXPECT_FALSE(KRFileExists(p));
    KRFileHandle h = nullptr;
    EXPECT_EQ(KRFileOpen(p, 1, h), KRErrFileNotFound);
    // A failed open stores the invalid handle value rather than null, and that value counts as not
    // open.
    EXPECT_EQ(h, KRInvalidFileHandle());
    EXPECT_FALSE(KRFileHandleIsOpen(h));
    h = nullptr;
    ASSERT_EQ(KRFileCreate(p, false), KRNoErr);
    EXPECT_TRUE(KRFileExists(p));
    EXPECT_EQ(KRFileCreate(p, false), KRErrBadFormat); // exists already

    // Writes on a closed file fail; a zero count on an open one makes no call.
    EXPECT_EQ(KRFileWrite(nullptr, "x", 1, nullptr), KRErrBadFormat);
    // The handle is checked before the count, so even an empty write fails on a closed file.
    EXPECT_EQ(KRFileWrite(nullptr, "x", 0, nullptr), KRErrBadFormat);
    ASSERT_EQ(KRFileOpen(p, 3, h), KRNoErr);
    // Opening through a variable that already holds an open handle succeeds and keeps that handle.
    // The caller must close it first to reach another file.
    KRFileHandle same = h;
    EXPECT_EQ(KRFileOpen(p, 3, h), KRNoErr);
    EXPECT_EQ(h, same);
    EXPECT_EQ(KRFileWrite(h, nullptr, 0, nullptr), KRNoErr);
    // A null buffer is accepted only together with a count of zero.
    EXPECT_EQ(KRFileWrite(h, nullptr, 3, nullptr), KRErrBadFormat);
    uint32_t n = 0;
    ASSERT_EQ(KRFileWrite(h, "0123456789", 10, &n), KRNoErr);
    EXPECT_EQ(n, 10u);
    uint32_t size = 0, pos = 0;
    EXPECT_EQ(KRFileGetSize(h, size), KRNoErr);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(KRFileGetPosition(h, pos), KRNoErr);
    EXPECT_EQ(pos, 10u);

    // A read past the end answers end of file with the bytes it got.
    ASSERT_EQ(KRFileSetPosition(h, -4, 2), KRNoErr);
    char buf[16] = {};
    EXPECT_EQ(KRFileRead(h, buf, 10, &n), KRErrEndOfFile);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(KRFileRead(h, nullptr, 5, &n), KRErrBadFormat);
    ASSERT_EQ(KRFileSetPosition(h, 2, 0), KRNoErr);
    // Position 2 plus 3 gives 5, so the two bytes read next are "56".
    ASSERT_EQ(KRFileSetPosition(h, 3, 1), KRNoErr);
    EXPECT_EQ(KRFileRead(h, buf, 2, &n), KRNoErr);
    EXPECT_EQ(std::string(buf, 2), "56");
    EXPECT_EQ(KRFileSetPosition(h, -1, 0), KRErrBadFormat);

    // Setting the length also moves the position to the new end: it stood at 7 after the last read
    // and is 3 afterwards.
    ASSERT_EQ(KRFileSetLength(h, 3), KRNoErr);
    EXPECT_EQ(KRFileGetPosition(h, pos), KRNoErr);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(KRFileClose(h), KRNoErr);
    // Closing resets the caller's variable to null, which makes a second close harmless and lets
    // later calls recognise the file as closed.
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(KRFileClose(h), KRNoErr);
    EXPECT_EQ(KRFileRead(h, buf, 1, &n), KRErrBadFormat);
    EXPECT_EQ(KRFileSetLength(h, 0), KRErrBadFormat);
    EXPECT_EQ(KRReadWholeFile(p), "012");

    // Opened for reading, the file refuses writes; shared for reading only.
    ASSERT_EQ(KRFileOpen(p, 1, h), KRNoErr);
    EXPECT_EQ(KRFileWrite(h, "z", 1, &n), KRErrBadFormat);
    KRFileHandle second = nullptr;
    EXPECT_EQ(KRFileOpen(p, 2, second), KRErrFileBusy); // there, but not shared
    KRFileHandle reader = nullptr;
    // A second reader is let in while the first is open, so the refusal above comes from asking to
    // write.
    EXPECT_EQ(KRFileOpen(p, 1, reader), KRNoErr);
    KRFileClose(reader);
    KRFileClose(h);
}

TEST_F(FileOps, FoldersInfoAndAccess)
{
    std::string folder = dir / "sub\\";
    ASSERT_EQ(KRFileCreate(folder, true), KRNoErr);
    EXPECT_EQ(KRFileCreate(folder, true), KRErrBadFormat);
    TKRFileInfo info;
    ASSERT_EQ(KRFileReadInfo(folder, info), KRNoErr);
    EXPECT_TRUE(info.isFolder);
    EXPECT_EQ(info.size, 0u);

    std::string p = dir / "data.txt";
    ASSERT_TRUE(KRWriteWholeFile(p, "hello"));
    ASSERT_EQ(KRFileReadInfo(p, info), KRNoErr);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.size, 5u);
    EXPECT_NE(info.modified, 0u);
    EXPECT_EQ(KRFileReadInfo(dir / "none.txt", info), KRErrFileNotFound);

    // Times and flags written and read back.
    TKRFileInfo set = info;
    // Windows file times count 100 nanosecond steps from 1601: this value is 13 billion seconds,
    // about 412 years.
    set.modified = 130000000000000000ull; // 2012
    set.created = 129000000000000000ull;
    set.isHidden = true;
    set.isReadOnly = true;
    ASSERT_EQ(KRFileWriteInfo(p, set, nullptr), KRNoErr);
    TKRFileInfo back;
    ASSERT_EQ(KRFileReadInfo(p, back), KRNoErr);
    EXPECT_EQ(back.modified, set.modified);
    EXPECT_TRUE(back.isHidden);
    EXPECT_TRUE(back.isReadOnly);
    // A read-only file allows reading but not writing; a missing file allows anything.
    EXPECT_EQ(KRFileCheckAccess(p, 1), KRNoErr);
    EXPECT_EQ(KRFileCheckAccess(p, 2), KRErrAccessDenied);
    EXPECT_EQ(KRFileCheckAccess(p, 3), KRErrAccessDenied);
    EXPECT_EQ(KRFileCheckAccess(dir / "none.txt", 2), KRNoErr);
    // Writing the times again clears read-only first, so it works on a read-only file.
    set.isReadOnly = false;
    set.isHidden = false;
    ASSERT_EQ(KRFileWriteInfo(p, set, nullptr), KRNoErr);
    EXPECT_EQ(KRFileCheckAccess(p, 2), KRNoErr);

    EXPECT_EQ(KRFileDelete(folder, true), KRNoErr);
    EXPECT_FALSE(KRFileExists(folder));
    // Deleting a folder that is gone is an error, not a silent success.
    EXPECT_EQ(KRFileDelete(folder, true), KRErrBadFormat);
}

TEST_F(FileOps, RenameCopyMoveDelete)
{
    std::string a = dir / "a.txt", b = dir / "b.txt", c = dir / "c.txt";
    ASSERT_TRUE(KRWriteWholeFile(a, "alpha"));
    ASSERT_EQ(KRFileRename(a, b), KRNoErr);
    EXPECT_FALSE(KRFileExists(a));
    EXPECT_EQ(KRReadWholeFile(b), "alpha");
    // A missing source gives a different code here than in copy and move below, which answer file
    // not found.
    EXPECT_EQ(KRFileRename(a, c), KRErrBadFormat);

    // Longer than the text copied over it, so a copy that left the old tail in place would show.
    ASSERT_TRUE(KRWriteWholeFile(c, "old contents"));
    ASSERT_EQ(KRFileCopy(b, c), KRNoErr); // overwrites
    EXPECT_EQ(KRReadWholeFile(c), "alpha");
    EXPECT_EQ(KRFileCopy(dir / "none", c), KRErrFileNotFound);

    ASSERT_TRUE(KRWriteWholeFile(a, "moved"));
    ASSERT_EQ(KRFileMove(a, c), KRNoErr); // replaces
    EXPECT_FALSE(KRFileExists(a));
    EXPECT_EQ(KRReadWholeFile(c), "moved");
    // A failed move (no source) leaves the destination alone.
    EXPECT_EQ(KRFileMove(a, c), KRErrFileNotFound);
    EXPECT_EQ(KRReadWholeFile(c), "moved");

    EXPECT_EQ(KRFileDelete(c, false), KRNoErr);
    EXPECT_EQ(KRFileDelete(c, false), KRErrBadFormat);
}

TEST_F(FileOps, FullPathsAndProgramPath)
{
    wchar_t old[MAX_PATH];
    // The current directory belongs to the whole process, so it is saved here and put back for the
    // other tests. Windows also refuses to remove a folder while it is a process's current
    // directory.
    GetCurrentDirectoryW(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    std::string full;
    ASSERT_EQ(KRFileFullPath("a.txt", full), KRNoErr);
    SetCurrentDirectoryW(old);
    // Compared as paths rather than as raw text, so a difference in letter case doesn't matter.
    EXPECT_TRUE(KRPathIsSame(full, dir / "a.txt")) << full;
    std::string app;
    ASSERT_EQ(KRGetApplicationPath(app), KRNoErr);
    EXPECT_EQ(KRPathGetExtension(app), "exe");
    EXPECT_TRUE(KRFileExists(app));
}

TEST_F(FileOps, LargeFilePositionsAndSizes)
{
    std::string p = dir / "big.bin";
    ASSERT_EQ(KRFileCreate(p, false), KRNoErr);
    KRFileHandle h = nullptr;
    ASSERT_EQ(KRFileOpen(p, 3, h), KRNoErr);
    // This is 2 to the power 32, whose low 32 bits are all 0: a size cut to 32 bits would read as
    // 0.
    const uint64_t fourGiB = 4294967296ull;
    ASSERT_EQ(KRFileSetLength64(h, fourGiB), KRNoErr);
    uint64_t size = 0, pos = 0;
    ASSERT_EQ(KRFileGetSize64(h, size), KRNoErr);
    EXPECT_EQ(size, fourGiB);
    ASSERT_EQ(KRFileGetPosition64(h, pos), KRNoErr);
    EXPECT_EQ(pos, fourGiB);
    // Above 2147483647, so a signed 32-bit offset would turn negative here.
    ASSERT_EQ(KRFileSetPosition64(h, 3000000000ll, 0), KRNoErr);
    ASSERT_EQ(KRFileGetPosition64(h, pos), KRNoErr);
    EXPECT_EQ(pos, 3000000000ull);
    // A position whose low word is all ones is a success.
    ASSERT_EQ(KRFileSetPosition64(h, 0xFFFFFFFFll, 0), KRNoErr);
    ASSERT_EQ(KRFileGetPosition64(h, pos), KRNoErr);
    EXPECT_EQ(pos, 0xFFFFFFFFull);
    uint32_t n = 0;
    // Writes the last byte of the 4 GiB file and leaves the position at exactly 2 to the power 32.
    // The step back by one then has to borrow from the high word to land on the Q again.
    ASSERT_EQ(KRFileWrite(h, "Q", 1, &n), KRNoErr);
    ASSERT_EQ(KRFileSetPosition64(h, -1, 1), KRNoErr);
    char c = 0;
    ASSERT_EQ(KRFileRead(h, &c, 1, &n), KRNoErr);
    EXPECT_EQ(c, 'Q');
    ASSERT_EQ(KRFileSetLength64(h, 10), KRNoErr);
    ASSERT_EQ(KRFileGetSize64(h, size), KRNoErr);
    EXPECT_EQ(size, 10u);
    KRFileClose(h);
    EXPECT_EQ(KRFileSetLength64(h, 5), KRErrBadFormat);
    EXPECT_EQ(KRFileSetPosition64(h, 5, 0), KRErrBadFormat);
    EXPECT_EQ(KRFileGetSize64(h, size), KRErrBadFormat);
    // A failed size query sets the output to 0 instead of leaving the 10 from before.
    EXPECT_EQ(size, 0u);
}

// Collects one folder's names, with a separator added to folders. A null filter accepts all files;
// otherwise the extension must match regardless of case, while folders pass unfiltered.
std::set<std::string> WalkNames(const std::string& folder, const char* filterExtension)
{
    std::set<std::string> names;
    KRFolderEntry e;
    KRFolderWalk* w = KRFolderWalkFirst(folder, e);
    // A null walk means there was no first entry. The loop is then skipped, and the null still
    // goes to KRFolderWalkEnd below.
    bool has = w != nullptr;
    while (has) {
        std::string ext;
        KRGetExtensionOf(e.name.c_str(), ext);
        // The folder's own entry and its parent's are dropped by this caller, so that an empty
        // folder gives an empty set.
        bool accept = e.name != "." && e.name != "..";
        if (accept && filterExtension && !e.info.isFolder)
            accept = KRPathIsSame(ext, filterExtension);
        if (accept)
            names.insert(e.name + (e.info.isFolder ? "\\" : ""));
        has = KRFolderWalkNext(w, e);
    }
    KRFolderWalkEnd(w);
    return names;
}

TEST_F(FileOps, FolderWalk)
{
    EXPECT_TRUE(WalkNames(dir.Path(), nullptr).empty());
    ASSERT_TRUE(KRWriteWholeFile(dir / "a.txt", "1"));
    ASSERT_TRUE(KRWriteWholeFile(dir / "b.TXT", "22"));
    ASSERT_TRUE(KRWriteWholeFile(dir / "c.doc", "333"));
    ASSERT_EQ(KRFileCreate(dir / "sub.doc", true), KRNoErr);
    EXPECT_EQ(WalkNames(dir.Path(), nullptr),
              (std::set<std::string>{"a.txt", "b.TXT", "c.doc", "sub.doc\\"}));
    EXPECT_EQ(WalkNames(dir.Path(), "txt"), (std::set<std::string>{"a.txt", "b.TXT", "sub.doc\\"}));
    KRFolderEntry scratch;
    EXPECT_EQ(KRFolderWalkFirst("", scratch), nullptr);
    EXPECT_EQ(KRFolderWalkFirst(dir / "missing\\", scratch), nullptr);
    KRFolderEntry one;
    // Looks up a single entry by its full path, with no walk to end afterwards.
    ASSERT_TRUE(KRFolderFindOne(dir / "c.doc", one));
    EXPECT_EQ(one.name, "c.doc");
    EXPECT_EQ(one.info.size, 3u);
}

TEST(Volumes, DriveKinds)
{
    KR_SKIP_WHEN_EMULATED("the drive-name query crashes the emulated process now and then");
    std::string name = "x";
    // Drives are numbered from 1 for A:, so 3 is C: and both 0 and 27 lie outside the alphabet.
    // For those the name is left untouched.
    EXPECT_EQ(KRGetDriveKind(27, name), 1);
    EXPECT_EQ(KRGetDriveKind(0, name), 1);
    EXPECT_EQ(name, "x");
    ASSERT_EQ(KRGetDriveKind(3, name), 2); // C: is fixed under Wine
    EXPECT_EQ(name.substr(0, 2), "C:");
}

TEST(Volumes, MatchPath)
{
    KR_SKIP_WHEN_EMULATED("the volume query crashes the emulated process now and then");
    std::unique_ptr<TKRVolume> v(KRNewVolume());
    ASSERT_EQ(v->MatchPath("c:\\windows\\"), KRNoErr);
    EXPECT_EQ(v->rootPath, "C:\\");
    EXPECT_GT(v->totalBytes, 0u);
    // The sum may stay below the total, so equality isn't required.
    EXPECT_EQ(v->usedBytes + v->freeBytes <= v->totalBytes, true);
    EXPECT_FALSE(v->isOptical);
    ASSERT_EQ(v->MatchFilePath("C:\\windows\\win.ini"), KRNoErr);
    EXPECT_EQ(v->rootPath, "C:\\");
    EXPECT_EQ(v->MatchPath(""), KRErrInvalidDrive);
}

TEST(Volumes, IteratorVisitsDrivesAndRestarts)
{
    KR_SKIP_WHEN_EMULATED("asks the drive names of every letter");
    std::unique_ptr<TKRVolume> v(KRNewVolume());
    std::unique_ptr<TKRVolumeIterator> it(KRNewVolumeIterator());
    std::vector<std::string> roots;
    // One volume object is refilled at every step, so the loop copies each root path out before
    // moving on.
    TKRVolume& out = *v;
    for (KRErr e = it->First(out); e == KRNoErr; e = it->Next(out))
        roots.push_back(out.rootPath);
    EXPECT_FALSE(it->HasVolume());
    EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
    // Asking again after the end repeats the end-of-file answer; only First restarts the walk.
    EXPECT_EQ(it->Next(out), KRErrEndOfFile);
    // First after a finished walk starts again.
    ASSERT_EQ(it->First(out), KRNoErr);
    EXPECT_EQ(out.rootPath, roots.front());
}

// Makes C:\QuelmarTmp\ when the prefix has none yet.
TEST(Volumes, TemporaryFolder)
{
    KR_SKIP_WHEN_EMULATED("asks the drive names");
    std::string system;
    KRGetSystemVolumeName(system);
    EXPECT_EQ(system.substr(0, 2), "C:");
    std::string temp;
    KRGetTemporaryFolderPath(temp);
    EXPECT_EQ(temp, "C:\\QuelmarTmp\\");
    TKRFileInfo info;
    // Asking for the path also has to leave the folder in place, which is why its info is read
    // from disk.
    ASSERT_EQ(KRFileReadInfo(temp, info), KRNoErr);
    EXPECT_TRUE(info.isFolder);
    // A drive that cannot take the folder gives its root and a second separator.
    std::string none;
    // Relies on Q: being a drive that can't take the folder on the machine running the test.
    KRBuildTemporaryFolderPath("Q:", none);
    EXPECT_EQ(none, "Q:\\\\");
}

} // namespace
