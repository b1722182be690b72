/*
 * Runs the file object against real files in temporary folders, and its path methods against paths
 * that need not exist. Objects come from the factory through NewFile; two small subclasses reach
 * the common versions of methods that the platform class replaces. Results are checked from
 * outside the object, through Windows calls or by reading the whole file, so an object that
 * misreports its own work is caught. The file type tests also share a process-wide registry, which
 * their fixture empties around each test. Files have to be closed before another object can write
 * or replace them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRFileTypeRecord.h"
#include "TWIN_KRFile.h"
#include "support/KRExecutionMode.h"
#include "support/KRFolderLink.h"
#include "support/KRPathCase.h"
#include "support/KRShortcutFile.h"
#include "support/KRTempFolder.h"

namespace {

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. A refused path therefore marks the test as failed, but the object still comes back
// and the test goes on.
TKRCountedPtr<IKRFile> NewFile(const std::string& path, bool isFolder = false)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    EXPECT_EQ(file->SetPathName(path.c_str(), isFolder), KRNoErr);
    return file;
}

// The length is passed along with the pointer, so the copy does not end early at a zero byte
// inside the text.
std::string Str(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

std::string PathOf(IKRFile* f)
{
    TKRDynamicString s;
    f->GetPathName(s);
    return Str(s);
}

// The class side of a file from the factory, for the operations the class adds.
TKRFile* Common(IKRFile* f) { return static_cast<TWIN_KRFile*>(f); }

// Asks Windows directly instead of the object under test. Folders count as existing too.
bool ExistsOnDisk(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Repeats part of the path table through the interface, to show that the object hands its stored
// path and folder flag on to the same rules. "C:\docs\sub" is given without a final separator and
// must be stored with one.
TEST(File, PathArithmeticThroughTheObject)
{
    const KRPathCase cases[] = {
        {"D:/work/x.TXT", false, "D:\\work\\x.TXT", "x.TXT", "D:\\work\\", "D:\\work\\", "x", "txt",
         "file://D:/work/x.TXT"},
        {"C:\\a\\b.c.txt", false, "C:\\a\\b.c.txt", "b.c.txt", "C:\\a\\", "C:\\a\\", "b.c", "txt",
         "file://C:/a/b.c.txt"},
        {"C:\\docs\\sub", true, "C:\\docs\\sub\\", "sub", "C:\\docs\\sub\\", "C:\\docs\\", "sub",
         "", "file://C:/docs/sub/"},
        {"Disk:Folder:File", false, "Disk\\Folder\\File", "File", "Disk\\Folder\\",
         "Disk\\Folder\\", "File", "", "file://Disk/Folder/File"},
        {"C:\\a.", false, "C:\\a.", "a.", "C:\\", "C:\\", "a", "", "file://C:/a."},
        {"C:\\x y\\z", false, "C:\\x y\\z", "z", "C:\\x y\\", "C:\\x y\\", "z", "",
         "file://C:/x y/z"},
        {"C:\\rel.2\\readme", false, "C:\\rel.2\\readme", "readme", "C:\\rel.2\\", "C:\\rel.2\\",
         "readme", "", "file://C:/rel.2/readme"},
    };
    // Every getter into the same string, so one that appends instead of replacing shows.
    const struct {
        const char* what;
        // Pointers to members let one loop call the getters and pick the matching expected column.
        // A new getter needs a row here and a field in KRPathCase.
        KRErr (IKRFile::*get)(TKRString&);
        const char* KRPathCase::*expected;
    } getters[] = {
        {"GetPathName", &IKRFile::GetPathName, &KRPathCase::pathName},
        {"GetName", &IKRFile::GetName, &KRPathCase::name},
        {"GetBaseName", &IKRFile::GetBaseName, &KRPathCase::baseName},
        {"GetExtension", &IKRFile::GetExtension, &KRPathCase::extension},
        {"GetFolderPath", &IKRFile::GetFolderPath, &KRPathCase::folderPath},
        {"GetParentPath", &IKRFile::GetParentPath, &KRPathCase::parentPath},
        {"GetURL", &IKRFile::GetURL, &KRPathCase::url},
    };
    for (const KRPathCase& c : cases) {
        SCOPED_TRACE(c.path);
        TKRCountedPtr<IKRFile> f = NewFile(c.path, c.isFolder);
        TKRDynamicString s;
        EXPECT_EQ(f->IsFolder(), c.isFolder);
        for (const auto& g : getters) {
            (f.Get()->*g.get)(s);
            EXPECT_EQ(Str(s), c.*g.expected) << g.what;
        }
    }
}

struct EditCase {
    const char* path;
    const char* extension; // SetExtension, or null
    const char* baseName;  // the platform's SetBaseName, or null
    const char* result;
};

TEST(File, ExtensionsAndBaseNames)
{
    // The platform's SetBaseName keeps the extension, so old.txt becomes new.txt. A dot in a
    // folder name, as in a.b, must not be taken for one.
    const EditCase cases[] = {
        {"C:\\rel.2\\readme", "dat", nullptr, "C:\\rel.2\\readme.dat"},
        {"C:\\a.txt", "dat", nullptr, "C:\\a.dat"},
        {"C:\\a.txt", "", nullptr, "C:\\a."},
        {"C:\\a\\old.txt", nullptr, "new", "C:\\a\\new.txt"},
        {"C:\\a\\old", nullptr, "new", "C:\\a\\new"},
        {"C:\\a.b\\old", nullptr, "new", "C:\\a.b\\new"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.path);
        TKRCountedPtr<IKRFile> f = NewFile(c.path);
        // Null means that the call is not made. An empty string is a real call, which removes
        // "txt" but leaves the dot.
        if (c.extension) {
            EXPECT_EQ(f->SetExtension(c.extension), KRNoErr);
        }
        if (c.baseName) {
            EXPECT_EQ(f->SetBaseName(c.baseName), KRNoErr);
        }
        EXPECT_EQ(PathOf(f), c.result);
    }
}

// The common form replaces the whole last component, extension included.
class TCommonBaseNameFile : public TWIN_KRFile {
public:
    // The qualified call goes past the platform's override, which would keep the old extension.
    KRErr SetBaseName(const char* name) override { return TKRFile::SetBaseName(name); }
};

TEST(File, CommonBaseNameReplacesTheWholeName)
{
    TKRCountedPtr<IKRFile> f;
    // The factory takes no class to create, so the subclass is placed in the counted pointer by
    // hand.
    TKRCountedPtrOut<IKRFile>(&f).AdoptNew(new TCommonBaseNameFile);
    f->SetPathName("C:\\a\\old.txt", false);
    // The new name may bring a folder with it, and its slash is stored as a backslash.
    f->SetBaseName("new/x.dat");
    EXPECT_EQ(PathOf(f), "C:\\a\\new\\x.dat");
    // Without a folder there is nothing to keep, and the new name becomes the whole path.
    f->SetPathName("plain", false);
    f->SetBaseName("other");
    EXPECT_EQ(PathOf(f), "other");
}

// The folder flag adds a final separator only when it is missing, so setting a path that was read
// from a folder object does not make it grow.
TEST(File, SetPathNameAndFolderFlag)
{
    struct Case {
        const char* path;
        bool isFolder;
        const char* stored;
    } cases[] = {
        {"C:\\x", true, "C:\\x\\"},
        {"C:\\x\\", true, "C:\\x\\"},
        {"C:\\x", false, "C:\\x"},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> f = NewFile(c.path, c.isFolder);
        EXPECT_EQ(PathOf(f), c.stored) << c.path;
    }
}

TEST(File, RelativePathsAreMadeAbsolute)
{
    KRTempFolder tmp;
    // The current folder belongs to the whole process and must be put back for the tests that
    // follow. It is saved as wide text, so characters outside the ANSI code page survive.
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(tmp.Path().c_str()));
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);
    // From here until the folder is restored the checks must be EXPECT: a failing ASSERT would
    // leave the test with the temporary folder still current.
    EXPECT_EQ(f->SetFullPathName("a.txt", false), KRNoErr);
    std::string relative = PathOf(f);
    EXPECT_EQ(f->SetFullPathName("sub", true), KRNoErr);
    std::string folder = PathOf(f);
    SetCurrentDirectoryW(saved);
    // Windows may report the current folder in another letter case than the temporary folder was
    // given, so the comparison ignores case.
    EXPECT_TRUE(KRPathIsSame(relative, tmp / "a.txt")) << relative;
    EXPECT_TRUE(KRPathIsSame(folder, tmp / "sub\\")) << folder;

    // A share path and a path with a drive are complete already and must come back unchanged,
    // wherever the current folder is.
    const char* kept[] = {"\\\\server\\share\\a.txt", "Q:\\nowhere\\b.txt"};
    for (const char* p : kept) {
        EXPECT_EQ(f->SetFullPathName(p, false), KRNoErr);
        EXPECT_EQ(PathOf(f), p);
    }
}

TEST(File, RelativeToARoot)
{
    TKRCountedPtr<IKRFile> f = NewFile("C:\\Data\\img\\a.png");
    TKRDynamicString rel;
    // The root differs from the path in case and still counts as its prefix.
    f->GetPathRelativeTo(rel, "C:\\data\\");
    EXPECT_EQ(Str(rel), "\\img\\a.png");
    TKRCountedPtr<IKRFile> g;
    KRNewFile(&g);
    // Joined with the root spelled "Data", the path comes back exactly as it started, since the
    // folder's case is taken from the root.
    EXPECT_EQ(g->SetPathRelativeTo(rel.GetCString(), "C:\\Data\\", false), KRNoErr);
    EXPECT_EQ(PathOf(g), "C:\\Data\\img\\a.png");

    // A root that is not a prefix gives the full path, which reads back unchanged.
    f->GetPathRelativeTo(rel, "D:\\other\\");
    EXPECT_EQ(Str(rel), "C:\\Data\\img\\a.png");
    // The drive in the text shows that it is a full path, so the root is ignored instead of being
    // put in front.
    EXPECT_EQ(g->SetPathRelativeTo(rel.GetCString(), "D:\\other\\", false), KRNoErr);
    EXPECT_EQ(PathOf(g), "C:\\Data\\img\\a.png");
}

TEST(File, SameFileAndSetFromFile)
{
    // Sameness is judged by the path, without regard to case or to the kind of slash. The third
    // path begins with the whole of the second, so a comparison that stops at the shorter length
    // would wrongly match.
    TKRCountedPtr<IKRFile> a = NewFile("C:\\Dir\\File.TXT");
    TKRCountedPtr<IKRFile> b = NewFile("c:/dir/file.txt");
    TKRCountedPtr<IKRFile> c = NewFile("c:/dir/file.txt2");
    EXPECT_TRUE(a->IsSameFile(b));
    EXPECT_FALSE(a->IsSameFile(c));
    EXPECT_FALSE(a->IsSameFile(nullptr));

    TKRCountedPtr<IKRFile> folder = NewFile("Q:\\missing\\dir", true);
    // The permission is changed from the default 3, so that a copy which forgets it can be told
    // from one that takes it over.
    EXPECT_EQ(folder->SetPermission(1), KRNoErr);
    TKRCountedPtr<IKRFile> copy;
    KRNewFile(&copy);
    // Path, folder flag and permission all have to arrive. The source need not exist on disk.
    EXPECT_EQ(copy->SetFromFile(folder), KRNoErr);
    EXPECT_EQ(PathOf(copy), "Q:\\missing\\dir\\");
    EXPECT_TRUE(copy->IsFolder());
    uint32_t permission = 0;
    copy->GetPermission(permission);
    EXPECT_EQ(permission, 1u);
    EXPECT_EQ(copy->SetFromFile(nullptr), KRErrBadParameter);
}

TEST(File, NewFileIsEmptyClosedAndReadWrite)
{
    TKRCountedPtr<IKRFile> f;
    KRNewFile(&f);
    ASSERT_NE(f.Get(), nullptr);
    EXPECT_EQ(PathOf(f), "");
    EXPECT_FALSE(f->IsOpen());
    EXPECT_FALSE(f->Exists());
    uint32_t permission = 0;
    f->GetPermission(permission);
    // The value is a pair of bits, 1 for reading and 2 for writing, so a new object has both.
    EXPECT_EQ(permission, 3u);
    EXPECT_EQ(f->GetPlatformHandle(), nullptr);
    // A second factory call replaces the object the cell held.
    IKRFile* first = f.Get();
    // This extra reference keeps the first object alive once the cell lets go of it. Without it
    // the count below would be read from a destroyed object, and the new object could even get the
    // same address.
    first->AddRef();
    KRNewFile(&f);
    EXPECT_NE(f.Get(), first);
    // Only the test's own reference is left, which shows that the factory call released the one
    // held by the cell.
    EXPECT_EQ(static_cast<TKRFile*>(first)->GetRefCount(), 1u);
    first->Release();
    EXPECT_EQ(f->ReservedA(), KRNoErr);
    EXPECT_EQ(f->ReservedB(), KRNoErr);
    EXPECT_EQ(f->ReservedC(), KRNoErr);
    EXPECT_EQ(f->ReservedD(), KRNoErr);
    EXPECT_EQ(f->ReservedE(), KRNoErr);
}

// Follows one file from missing to deleted. The steps build on each other: the file position and
// length left by one check are the starting point of the next, so a line cannot be moved or
// removed without working the numbers out again.
TEST(File, CreateOpenReadWriteSeekAndTheirErrors)
{
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> f = NewFile(tmp / "data.bin");
    EXPECT_FALSE(f->Exists());
    // Open does not create a missing file; that takes a call to Create.
    EXPECT_EQ(f->Open(), KRErrFileNotFound);
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(f->Create(), KRNoErr);
    EXPECT_TRUE(f->Exists());
    EXPECT_FALSE(f->IsOpen()); // created, not opened
    uint32_t n = 99;
    // Being closed is an error even for a write of zero bytes.
    EXPECT_EQ(f->Write("x", 0, &n), KRErrBadFormat); // closed
    EXPECT_EQ(f->Read(&n, 1, &n), KRErrBadFormat);
    EXPECT_EQ(f->SetPosition(0, 0), KRErrBadFormat);
    EXPECT_EQ(f->SetLength(0), KRErrBadFormat);
    // Closing a closed file is not an error, so callers may close without asking first.
    EXPECT_EQ(f->Close(), KRNoErr);

    ASSERT_EQ(f->Open(), KRNoErr);
    // Opening an open file must keep the handle it has. A second handle would lose the position
    // and leak the first.
    void* handle = f->GetPlatformHandle();
    EXPECT_EQ(f->Open(), KRNoErr);
    EXPECT_EQ(f->GetPlatformHandle(), handle);
    EXPECT_EQ(f->Write("0123456789", 10, &n), KRNoErr);
    EXPECT_EQ(n, 10u);
    // With a length of zero, both the buffer and the count may be null.
    EXPECT_EQ(f->Write(nullptr, 0, nullptr), KRNoErr);
    uint32_t size = 0, position = 0, length = 0;
    EXPECT_EQ(f->GetSize(size), KRNoErr);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(f->GetLength(length), KRNoErr);
    EXPECT_EQ(length, 10u);
    // The second argument chooses the origin: 0 the start, 1 the current position, 2 the end. Four
    // back from the end of 10 bytes is position 6.
    EXPECT_EQ(f->SetPosition(-4, 2), KRNoErr);
    EXPECT_EQ(f->GetPosition(position), KRNoErr);
    EXPECT_EQ(position, 6u);
    char buffer[16] = {};
    // A short read reports the end of the file but still delivers what was there: 10 bytes asked
    // at position 6 give "6789" and a count of 4. Callers must look at the count as well as the
    // error.
    EXPECT_EQ(f->Read(buffer, 10, &n), KRErrEndOfFile);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(f->SetPosition(2, 0), KRNoErr);
    // One on from position 2 is 3, so the next two bytes are "34".
    EXPECT_EQ(f->SetPosition(1, 1), KRNoErr);
    EXPECT_EQ(f->Read(buffer, 2, &n), KRNoErr);
    EXPECT_EQ(std::string(buffer, 2), "34");
    // The count may be null here too. This read moves the position from 5 to 7, beyond the length
    // set below.
    EXPECT_EQ(f->Read(buffer, 2, nullptr), KRNoErr);
    EXPECT_EQ(f->Read(nullptr, 2, &n), KRErrBadFormat);
    // Cutting the file to 3 bytes also leaves the position at the new end.
    EXPECT_EQ(f->SetLength(3), KRNoErr);
    EXPECT_EQ(f->GetPosition(position), KRNoErr);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(f->Close(), KRNoErr);
    EXPECT_EQ(f->GetPlatformHandle(), nullptr);
    EXPECT_EQ(KRReadWholeFile(tmp / "data.bin"), "012");

    // Creating what exists fails and leaves it alone.
    EXPECT_EQ(f->Create(), KRErrBadFormat);
    EXPECT_EQ(KRReadWholeFile(tmp / "data.bin"), "012");
    EXPECT_EQ(f->Delete(), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tmp / "data.bin"));
    // Deleting a missing file gives the general error, not the KRErrFileNotFound that Open gives.
    EXPECT_EQ(f->Delete(), KRErrBadFormat);
}

// A permission is checked against the disk when it is set, not only when the file is opened. A
// file that does not exist has nothing to check against.
TEST(File, PermissionsAndAccess)
{
    KRTempFolder tmp;
    // A missing file takes any permission.
    TKRCountedPtr<IKRFile> missing = NewFile(tmp / "none.txt");
    EXPECT_EQ(missing->SetPermission(2), KRNoErr);
    uint32_t permission = 0;
    missing->GetPermission(permission);
    EXPECT_EQ(permission, 2u);

    ASSERT_TRUE(KRWriteWholeFile(tmp / "ro.txt", "abc"));
    ASSERT_TRUE(SetFileAttributesA((tmp / "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    TKRCountedPtr<IKRFile> ro = NewFile(tmp / "ro.txt");
    EXPECT_EQ(ro->SetPermission(1), KRNoErr);
    // Any value that includes writing is refused for a read-only file, and the value set before
    // stays in force.
    EXPECT_EQ(ro->SetPermission(2), KRErrAccessDenied);
    EXPECT_EQ(ro->SetPermission(3), KRErrAccessDenied);
    ro->GetPermission(permission);
    EXPECT_EQ(permission, 1u);

    // Opened for reading only, the file refuses writes.
    ASSERT_EQ(ro->Open(), KRNoErr);
    uint32_t n = 0;
    // The refusal comes from how the file was opened, and it does not disturb the reads that
    // follow.
    EXPECT_EQ(ro->Write("z", 1, &n), KRErrBadFormat);
    char c[3];
    EXPECT_EQ(ro->Read(c, 3, &n), KRNoErr);
    ro->Close();
    // The attribute has to go before the next part, where two objects ask to write to this same
    // file.
    SetFileAttributesA((tmp / "ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    // A writer shares the file for reading only: a second writer is refused.
    TKRCountedPtr<IKRFile> w1 = NewFile(tmp / "ro.txt");
    TKRCountedPtr<IKRFile> w2 = NewFile(tmp / "ro.txt");
    w1->SetPermission(2);
    w2->SetPermission(2);
    ASSERT_EQ(w1->Open(), KRNoErr);
    // Sharing trouble has its own code, so a caller can tell a busy file from a missing or
    // protected one.
    EXPECT_EQ(w2->Open(), KRErrFileBusy);
    w1->Close();
}

// ReadInfo asks the disk and GetInfo returns what the object holds, so the second must agree with
// the first. A folder reports size zero.
TEST(File, InfoOfFilesAndFolders)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "i.txt", "12345"));
    TKRCountedPtr<IKRFile> f = NewFile(tmp / "i.txt");
    TKRFileInfo info;
    EXPECT_EQ(f->ReadInfo(info), KRNoErr);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.size, 5u);
    EXPECT_NE(info.modified, 0u);
    TKRFileInfo cached;
    f->GetInfo(cached);
    EXPECT_EQ(cached.size, 5u);

    TKRCountedPtr<IKRFile> folder = NewFile(tmp.Path(), true);
    EXPECT_EQ(folder->ReadInfo(info), KRNoErr);
    EXPECT_TRUE(info.isFolder);
    EXPECT_EQ(info.size, 0u);

    TKRCountedPtr<IKRFile> missing = NewFile(tmp / "nothing.txt");
    // The odd size is a marker: a read that fails must leave the caller's record as it was.
    TKRFileInfo untouched;
    untouched.size = 77;
    EXPECT_EQ(missing->ReadInfo(untouched), KRErrFileNotFound);
    EXPECT_EQ(untouched.size, 77u);

    // Times, hidden and read-only go to the disk and come back.
    TKRFileInfo set = info;
    set.created = 0x01D0000000000000ull;
    set.modified = 0x01D1000000000000ull;
    set.isHidden = true;
    set.isReadOnly = true;
    set.type = 0x54455854; // 'TEXT'
    EXPECT_EQ(f->SetInfo(set), KRNoErr);
    TKRFileInfo back;
    // Reading again from the disk shows that the values were really stored there. The type code
    // has to survive this fresh read as well.
    EXPECT_EQ(f->ReadInfo(back), KRNoErr);
    EXPECT_EQ(back.modified, set.modified);
    EXPECT_TRUE(back.isHidden);
    EXPECT_TRUE(back.isReadOnly);
    EXPECT_EQ(back.type, set.type);
    // The attributes are also asked from Windows, so a pair of matching errors in SetInfo and
    // ReadInfo cannot hide.
    DWORD attributes = GetFileAttributesA((tmp / "i.txt").c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    // The way back matters too: false has to clear the attributes, not just leave them as they
    // are.
    set.isHidden = set.isReadOnly = false;
    EXPECT_EQ(f->SetInfo(set), KRNoErr);
    attributes = GetFileAttributesA((tmp / "i.txt").c_str());
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

TEST(File, RenameTakesTheNewPath)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "old.txt", "r"));
    TKRCountedPtr<IKRFile> f = NewFile(tmp / "old.txt");
    // The file is opened first to show that Rename copes with its own open handle. It is closed
    // afterwards, and the caller has to open it again under the new name.
    ASSERT_EQ(f->Open(), KRNoErr);
    EXPECT_EQ(f->Rename((tmp / "new.txt").c_str()), KRNoErr);
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(PathOf(f), tmp / "new.txt");
    EXPECT_FALSE(ExistsOnDisk(tmp / "old.txt"));
    EXPECT_EQ(KRReadWholeFile(tmp / "new.txt"), "r");
    // A failed rename keeps the path.
    EXPECT_EQ(f->Rename((tmp / "no\\such\\x.txt").c_str()), KRErrBadFormat);
    // Rename does not create missing folders. The object must go on naming the file that is really
    // there.
    EXPECT_EQ(PathOf(f), tmp / "new.txt");
}

TEST(File, PlatformCopyAndMove)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "src.txt", "source bytes"));
    // The old destination is longer than the source, so bytes left over at its end would show.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "dst.txt", "a much longer old destination"));
    TKRCountedPtr<IKRFile> src = NewFile(tmp / "src.txt");
    TKRCountedPtr<IKRFile> dst = NewFile(tmp / "dst.txt");
    // An open source must not get in the way of the copy, and it must be open again when the copy
    // returns.
    ASSERT_EQ(src->Open(), KRNoErr);
    EXPECT_EQ(src->CopyTo(dst), KRNoErr);
    EXPECT_TRUE(src->IsOpen()); // opened again
    EXPECT_FALSE(dst->IsOpen());
    src->Close();
    EXPECT_EQ(KRReadWholeFile(tmp / "dst.txt"), "source bytes");

    TKRCountedPtr<IKRFile> missing = NewFile(tmp / "missing.txt");
    // The failure must come before the destination is touched, so its old content is still there.
    EXPECT_EQ(missing->CopyTo(dst), KRErrFileNotFound);
    EXPECT_EQ(KRReadWholeFile(tmp / "dst.txt"), "source bytes");

    // The cast holds because the factory makes objects of the platform class; nothing checks it at
    // run time.
    TWIN_KRFile* platform = static_cast<TWIN_KRFile*>(src.Get());
    TKRCountedPtr<IKRFile> moved = NewFile(tmp / "moved.txt");
    EXPECT_EQ(platform->MoveTo(moved), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tmp / "src.txt"));
    EXPECT_EQ(KRReadWholeFile(tmp / "moved.txt"), "source bytes");
    // Moving over an existing file replaces it.
    EXPECT_EQ(static_cast<TWIN_KRFile*>(moved.Get())->MoveTo(dst), KRNoErr);
    EXPECT_EQ(KRReadWholeFile(tmp / "dst.txt"), "source bytes");
    EXPECT_FALSE(ExistsOnDisk(tmp / "moved.txt"));
}

// Reaches the common forms that the platform file replaces.
class TCommonCopyFile : public TWIN_KRFile {
public:
    // Calls the common version by name, past the platform's override, so the buffered copy gets
    // tested.
    KRErr CopyTo(IKRFile* destination) override { return TKRFile::CopyTo(destination); }
    KRErr MoveTo(IKRFile* destination) override { return TKRFile::MoveTo(destination); }
};

// Like NewFile, but with the subclass above, so CopyTo and MoveTo run in their common forms. The
// destination can still be an ordinary file from the factory.
TKRCountedPtr<IKRFile> NewCommonFile(const std::string& path)
{
    TKRCountedPtr<IKRFile> f;
    TKRCountedPtrOut<IKRFile>(&f).AdoptNew(new TCommonCopyFile);
    f->SetPathName(path.c_str(), false);
    return f;
}

TEST(File, CommonCopyThroughTheBuffer)
{
    KRTempFolder tmp;
    // Larger than the copy buffer, and not a multiple of it.
    std::string bytes;
    // The pattern shifts by one every 256 bytes: byte 0 is 0 and byte 256 is 1792 + 1, which is 1
    // after the cut to a byte. A block that is repeated, lost or out of place therefore changes
    // the result, which a plain repeating pattern could hide.
    for (int i = 0; i < 40000; ++i)
        bytes += static_cast<char>(i * 7 + i / 256);
    ASSERT_TRUE(KRWriteWholeFile(tmp / "big.bin", bytes));
    // 50000 old bytes against 40000 new ones leave 10000 that must be cut off.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "old.bin", std::string(50000, 'x')));

    TKRCountedPtr<IKRFile> src = NewCommonFile(tmp / "big.bin");
    TKRCountedPtr<IKRFile> fresh = NewFile(tmp / "fresh.bin");
    // The destination may only be read, yet the copy has to write to it. The permission is changed
    // for the duration of the copy and must be 1 again afterwards.
    fresh->SetPermission(1);
    EXPECT_EQ(src->CopyTo(fresh), KRNoErr);
    EXPECT_EQ(KRReadWholeFile(tmp / "fresh.bin"), bytes);
    EXPECT_FALSE(src->IsOpen());
    EXPECT_FALSE(fresh->IsOpen());
    uint32_t permission = 0;
    fresh->GetPermission(permission);
    EXPECT_EQ(permission, 1u);
    src->GetPermission(permission);
    // The source gets its permission back as well, here the default of 3.
    EXPECT_EQ(permission, 3u);

    // An older, longer destination keeps none of its tail.
    TKRCountedPtr<IKRFile> old = NewFile(tmp / "old.bin");
    EXPECT_EQ(src->CopyTo(old), KRNoErr);
    EXPECT_EQ(KRReadWholeFile(tmp / "old.bin"), bytes);

    // A missing source fails; the permissions are back as they were.
    TKRCountedPtr<IKRFile> none = NewCommonFile(tmp / "none.bin");
    TKRCountedPtr<IKRFile> target = NewFile(tmp / "target.bin");
    // The restore has to happen on the error path too, and neither file may be left open.
    EXPECT_EQ(none->CopyTo(target), KRErrFileNotFound);
    target->GetPermission(permission);
    EXPECT_EQ(permission, 3u);
    EXPECT_FALSE(target->IsOpen());

    // The common move copies, then deletes the source.
    TKRCountedPtr<IKRFile> mover = NewCommonFile(tmp / "fresh.bin");
    TKRCountedPtr<IKRFile> there = NewFile(tmp / "there.bin");
    // MoveTo is virtual, so the call through the base class still reaches the subclass, and from
    // there the common version.
    EXPECT_EQ(Common(mover)->MoveTo(there), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tmp / "fresh.bin"));
    EXPECT_EQ(KRReadWholeFile(tmp / "there.bin"), bytes);
}

// KRCopyFile takes the source as a path and answers true or false, so the reason for a failure is
// not passed on.
TEST(File, CopyFileByPath)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "a.txt", "copied"));
    TKRCountedPtr<IKRFile> dst = NewFile(tmp / "b.txt");
    EXPECT_TRUE(KRCopyFile((tmp / "a.txt").c_str(), dst));
    EXPECT_EQ(KRReadWholeFile(tmp / "b.txt"), "copied");
    EXPECT_FALSE(KRCopyFile((tmp / "zzz.txt").c_str(), dst));
}

TEST(File, CreateWithParents)
{
    KRTempFolder tmp;
    // Two levels are missing, so the parents have to be made from the outside in: a, then a\b,
    // then the file.
    TKRCountedPtr<IKRFile> f = NewFile(tmp / "a\\b\\c.txt");
    EXPECT_EQ(f->CreateWithParents(), KRNoErr);
    EXPECT_TRUE(GetFileAttributesA((tmp / "a").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(GetFileAttributesA((tmp / "a\\b").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(ExistsOnDisk(tmp / "a\\b\\c.txt"));
    // The new file is empty; only its place is prepared.
    EXPECT_EQ(KRReadWholeFile(tmp / "a\\b\\c.txt"), "");
    // Existing: nothing to do.
    EXPECT_EQ(f->CreateWithParents(), KRNoErr);

    // For a folder object the last component is made as a folder as well, not as a file.
    TKRCountedPtr<IKRFile> folder = NewFile(tmp / "x\\y", true);
    EXPECT_EQ(folder->CreateWithParents(), KRNoErr);
    EXPECT_TRUE(GetFileAttributesA((tmp / "x\\y").c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    TKRCountedPtr<IKRFile> empty;
    KRNewFile(&empty);
    // An empty path and a bare name have no folder part to create, so both are refused. The bare
    // name is not created in the current folder.
    EXPECT_EQ(empty->CreateWithParents(), KRErrFileNotFound);
    TKRCountedPtr<IKRFile> bare = NewFile("nofolder.txt");
    EXPECT_EQ(bare->CreateWithParents(), KRErrFileNotFound);
    // A drive that is not there ends at its root instead of looping.
    TKRCountedPtr<IKRFile> nodrive = NewFile("Q:\\n\\o.txt");
    EXPECT_NE(nodrive->CreateWithParents(), KRNoErr);
}

TEST(File, VolumeFreeSpace)
{
    KR_SKIP_WHEN_EMULATED("the volume query crashes the emulated process now and then");
    // The drive in the path decides which volume is asked; the test does not create x.txt.
    TKRCountedPtr<IKRFile> f = NewFile("C:\\windows\\x.txt");
    uint64_t free = 0;
    EXPECT_EQ(f->GetVolumeFreeSpace(free), KRNoErr);
    EXPECT_GT(free, 0u);
}

TEST(File, ApplicationFolderAndFileTypes)
{
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> f = NewFile("C:\\windows\\x.txt");
    TKRDynamicString folder;
    KRGetApplicationFolderPath(folder);
    std::string path = Str(folder);
    ASSERT_FALSE(path.empty());
    // The final separator is part of the answer, so callers can add a file name directly.
    EXPECT_EQ(path.back(), '\\');
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring w(exe);
    std::string narrow(w.begin(), w.end());
    // The program's own path must begin with the folder. It is cut to the folder's length first,
    // and the comparison ignores case.
    EXPECT_TRUE(KRPathIsSame(narrow.substr(0, path.size()), path)) << narrow;

    // No file-type registry is loaded: there is no type to find or apply.
    uint32_t type = 77;
    // Both calls need a registered type. A failed ApplyFileType must leave the path alone, as the
    // last check shows.
    EXPECT_EQ(f->GetFileType(type), KRErrBadFormat);
    EXPECT_EQ(f->ApplyFileType(0x54455854), KRErrBadFormat);
    EXPECT_EQ(PathOf(f), "C:\\windows\\x.txt");
}

TEST(File, DeleteFolderContentsStaysInsideTheTree)
{
    KRTempFolder outside;
    // A null content makes a folder and a string makes a file with that text. A folder is listed
    // ahead of what goes into it.
    ASSERT_TRUE(KRMakeTree(
        outside.Path(),
        {{"precious.txt", "keep me"}, {"dir", nullptr}, {"dir\\inner.txt", "keep me too"}}));

    KRTempFolder tree;
    ASSERT_TRUE(KRMakeTree(tree.Path(), {{"a.txt", "a"},
                                         {"b.dat", "b"},
                                         {"sub", nullptr},
                                         {"sub\\c.txt", "c"},
                                         {"sub\\deeper", nullptr},
                                         {"sub\\deeper\\d.txt", "d"}}));
    // One shortcut leads to a file, the other to a folder, both outside the tree. Deleting has to
    // remove the shortcut itself and must not follow it to its target.
    ASSERT_TRUE(KRWriteShortcut(tree / "sub\\to-file.lnk", outside / "precious.txt", false));
    ASSERT_TRUE(KRWriteShortcut(tree / "to-dir.lnk", outside / "dir", true));

    // Not recursive: only the top files go.
    TKRCountedPtr<IKRFile> folder = NewFile(tree.Path(), true);
    EXPECT_EQ(Common(folder)->DeleteFolderContents(false, nullptr), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tree / "a.txt"));
    EXPECT_FALSE(ExistsOnDisk(tree / "b.dat"));
    EXPECT_TRUE(ExistsOnDisk(tree / "sub\\c.txt"));

    // The second run goes on from the first and finds only what that one left in the subfolders.
    EXPECT_EQ(Common(folder)->DeleteFolderContents(true, nullptr), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tree / "sub\\c.txt"));
    EXPECT_FALSE(ExistsOnDisk(tree / "sub\\deeper\\d.txt"));
    EXPECT_FALSE(ExistsOnDisk(tree / "sub\\to-file.lnk"));
    EXPECT_FALSE(ExistsOnDisk(tree / "to-dir.lnk"));
    // Folders stay.
    EXPECT_TRUE(ExistsOnDisk(tree / "sub\\deeper"));
    // What the shortcuts pointed to is untouched.
    EXPECT_EQ(KRReadWholeFile(outside / "precious.txt"), "keep me");
    EXPECT_EQ(KRReadWholeFile(outside / "dir\\inner.txt"), "keep me too");

    // A file, or a missing folder, is left alone.
    ASSERT_TRUE(KRWriteWholeFile(tree / "lone.txt", "l"));
    TKRCountedPtr<IKRFile> file = NewFile(tree / "lone.txt");
    // An object that names a file is not an error, but nothing is deleted either.
    EXPECT_EQ(Common(file)->DeleteFolderContents(true, nullptr), KRNoErr);
    EXPECT_TRUE(ExistsOnDisk(tree / "lone.txt"));
}

// The record limits deletion to the extensions it lists, at every depth. They match without regard
// to case, so "tmp" also takes c.TMP.
TEST(File, DeleteFolderContentsWithAFilter)
{
    KRTempFolder tree;
    ASSERT_TRUE(KRMakeTree(
        tree.Path(), {{"a.tmp", "a"}, {"b.keep", "b"}, {"sub", nullptr}, {"sub\\c.TMP", "c"}}));
    TKRFileTypeRecord record;
    ASSERT_TRUE(record.strings.Append(TKRDynamicString("tmp")));
    TKRCountedPtr<IKRFile> folder = NewFile(tree.Path(), true);
    EXPECT_EQ(Common(folder)->DeleteFolderContents(true, &record), KRNoErr);
    EXPECT_FALSE(ExistsOnDisk(tree / "a.tmp"));
    EXPECT_FALSE(ExistsOnDisk(tree / "sub\\c.TMP"));
    EXPECT_TRUE(ExistsOnDisk(tree / "b.keep"));
}

TEST(File, DeleteFolderContentsNeverEntersAFolderLink)
{
    KRTempFolder outside;
    ASSERT_TRUE(KRWriteWholeFile(outside / "precious.txt", "keep me"));
    KRTempFolder tree;
    ASSERT_TRUE(KRWriteWholeFile(tree / "a.txt", "a"));
    // A folder link looks like an ordinary folder to a walk through the tree, so a recursive
    // delete that enters it would empty the target. The target is passed without the last
    // character of Path().
    KRFolderLink link(tree / "link", outside.Path().substr(0, outside.Path().size() - 1));
    // Not every system lets the test make such links, and without one there is nothing to check.
    if (!link.Made())
        GTEST_SKIP() << "no folder links on this system";
    TKRCountedPtr<IKRFile> folder = NewFile(tree.Path(), true);
    EXPECT_EQ(Common(folder)->DeleteFolderContents(true, nullptr), KRNoErr);
    // That a.txt is gone shows that the delete really ran, so the surviving file is not just the
    // result of a call that did nothing.
    EXPECT_FALSE(ExistsOnDisk(tree / "a.txt"));
    EXPECT_EQ(KRReadWholeFile(outside / "precious.txt"), "keep me");
}

// Packs four letters into one number, the first in the highest byte: "TEXT" gives 0x54455854. The
// parameter type admits only arrays of five characters, four letters and the closing zero, so a
// code of another length does not compile. The step through uint8_t keeps letters above 0x7F from
// spreading their sign bit over the other bytes.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// The registry is process-wide: each test starts and ends with none.
class FileTypeOfFile : public ::testing::Test {
protected:
    void SetUp() override { KRFreeFileTypeRegistry(); }
    void TearDown() override { KRFreeFileTypeRegistry(); }

    // The order of both lists counts: the first extension and the first code are the ones
    // ApplyFileType hands out, while the later ones are only recognised.
    static void Register(const char (&type)[5], std::vector<const char*> extensions,
                         std::vector<uint32_t> codes)
    {
        TKRFileTypeRecord record(Code(type), 0);
        for (const char* e : extensions)
            record.AddExtension(TKRDynamicString(e));
        for (uint32_t c : codes)
            record.AddFileTypeCode(c);
        KRGetFileTypeRegistry()->Add(record);
    }

    // Text by extension or code; an image with two of each; one record without
    // extensions and one without codes.
    static void FillRegistry()
    {
        // The order of the records matters to the tests. RAWf comes last, so a .raw file with the
        // cached code TEXT shows that extensions are asked across the whole registry before any
        // code is.
        Register("TEXT", {"txt", "text"}, {Code("TEXT")});
        Register("JPEG", {"jpg", "jpeg"}, {Code("JPEG"), Code("JFIF")});
        Register("NOEX", {}, {Code("NOEX")});
        Register("RAWf", {"raw"}, {});
    }

    // A file object with a path and a cached type code, never opened.
    static TKRCountedPtr<IKRFile> Named(const std::string& path, uint32_t type)
    {
        TKRCountedPtr<IKRFile> file = NewFile(path);
        TKRFileInfo info;
        info.type = type;
        file->SetInfo(info); // the file is not there: only the cached code is kept
        return file;
    }

    // Reads the code held by the object, without a new look at the disk.
    static uint32_t CachedType(IKRFile* file)
    {
        TKRFileInfo info;
        file->GetInfo(info);
        return info.type;
    }
};

// The extension is looked up first, without regard to case, and the cached code only when that
// finds nothing. The answer is the type of the record, not the code that led to it: JFIF gives
// JPEG.
TEST_F(FileTypeOfFile, TheRegisteredTypeOfAFile)
{
    FillRegistry();
    struct Case {
        const char* path;
        uint32_t cachedType;
        KRErr error;
        uint32_t type;
    };
    const Case cases[] = {
        {"C:\\d\\a.TXT", 0, KRNoErr, Code("TEXT")},
        {"C:\\d\\a.jpeg", 0, KRNoErr, Code("JPEG")},
        // No extension: the cached code, also a record's second one.
        {"C:\\d\\a", Code("JFIF"), KRNoErr, Code("JPEG")},
        {"C:\\d\\a.bin", Code("NOEX"), KRNoErr, Code("NOEX")},
        // The extension is asked first, even of a later record.
        {"C:\\d\\a.raw", Code("TEXT"), KRNoErr, Code("RAWf")},
        {"C:\\d\\a.bin", 0, KRErrBadFormat, 0},
        {"C:\\d\\a.bin", Code("BINA"), KRErrBadFormat, 0},
        {"C:\\d\\a", 0, KRErrBadFormat, 0},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = Named(c.path, c.cachedType);
        // The marker must be replaced even on failure, where the expected type is 0.
        uint32_t type = 77;
        EXPECT_EQ(file->GetFileType(type), c.error) << c.path;
        EXPECT_EQ(type, c.type) << c.path;
    }
}

// Extension and code are settled separately. Applying JPEG to a.bin with the code BINA changes
// both, but a.JPEG with JFIF keeps both, because the record lists them already. A record with an
// empty list leaves that half untouched, so RAWf renames a.bin to a.raw and keeps BINA.
TEST_F(FileTypeOfFile, ApplyingATypeGivesItsFirstExtensionAndCode)
{
    FillRegistry();
    struct Case {
        const char* path;
        uint32_t cachedType;
        uint32_t applied;
        KRErr error;
        const char* pathAfter;
        uint32_t cachedTypeAfter;
    };
    const Case cases[] = {
        {"C:\\d\\a", 0, Code("TEXT"), KRNoErr, "C:\\d\\a.txt", Code("TEXT")},
        {"C:\\d\\a.bin", Code("BINA"), Code("JPEG"), KRNoErr, "C:\\d\\a.jpg", Code("JPEG")},
        // An extension or code the record has already stays, whatever its place or case.
        {"C:\\d\\a.JPEG", Code("JFIF"), Code("JPEG"), KRNoErr, "C:\\d\\a.JPEG", Code("JFIF")},
        {"C:\\d\\a.text", 0, Code("TEXT"), KRNoErr, "C:\\d\\a.text", Code("TEXT")},
        // A record without extensions leaves the name, one without codes the code.
        {"C:\\d\\a.bin", 0, Code("NOEX"), KRNoErr, "C:\\d\\a.bin", Code("NOEX")},
        {"C:\\d\\a.bin", Code("BINA"), Code("RAWf"), KRNoErr, "C:\\d\\a.raw", Code("BINA")},
        // An unknown type changes nothing.
        {"C:\\d\\a.bin", Code("BINA"), Code("BMPf"), KRErrBadFormat, "C:\\d\\a.bin", Code("BINA")},
        {"C:\\d\\a", 0, 0, KRErrBadFormat, "C:\\d\\a", 0},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = Named(c.path, c.cachedType);
        // The file is not on disk, so what changes is the object's path and its cached code.
        EXPECT_EQ(file->ApplyFileType(c.applied), c.error) << c.path;
        EXPECT_EQ(PathOf(file), c.pathAfter) << c.path;
        EXPECT_EQ(CachedType(file), c.cachedTypeAfter) << c.path;
    }
}

// The extension and the cached code would both fit a usual text type, but without records neither
// leads anywhere. The type is set to 0, and path and code stay as they were.
TEST_F(FileTypeOfFile, AnEmptyRegistryKnowsNoType)
{
    TKRCountedPtr<IKRFile> file = Named("C:\\d\\a.txt", Code("TEXT"));
    uint32_t type = 77;
    EXPECT_EQ(file->GetFileType(type), KRErrBadFormat);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(file->ApplyFileType(Code("TEXT")), KRErrBadFormat);
    EXPECT_EQ(PathOf(file), "C:\\d\\a.txt");
    EXPECT_EQ(CachedType(file), Code("TEXT"));
}

TEST_F(FileTypeOfFile, ACopyWithoutExtensionIsNamedForTheSourceType)
{
    FillRegistry();
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "notes.Text", "some notes"));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "data.bin", "some data"));
    // The sources use the common copy, since the naming of the destination is tested in that form.
    TKRCountedPtr<IKRFile> notes = NewCommonFile(tmp / "notes.Text");
    TKRCountedPtr<IKRFile> data = NewCommonFile(tmp / "data.bin");

    // The bytes go to the name asked for; the object then names the registered form.
    TKRCountedPtr<IKRFile> copy = NewFile(tmp / "copy");
    EXPECT_EQ(notes->CopyTo(copy), KRNoErr);
    EXPECT_EQ(KRReadWholeFile(tmp / "copy"), "some notes");
    // The source is found as TEXT through its extension, and the copy then takes the first
    // extension of that record. It becomes copy.txt, not copy.Text, and only in the object: the
    // file on disk is still called "copy".
    EXPECT_EQ(PathOf(copy), tmp / "copy.txt");
    EXPECT_EQ(CachedType(copy), Code("TEXT"));

    // A destination with an extension keeps it.
    TKRCountedPtr<IKRFile> kept = NewFile(tmp / "kept.dat");
    EXPECT_EQ(notes->CopyTo(kept), KRNoErr);
    EXPECT_EQ(PathOf(kept), tmp / "kept.dat");

    // A source of no registered type leaves the name as it is.
    TKRCountedPtr<IKRFile> plain = NewFile(tmp / "plain");
    // No record lists "bin", so there is no type to pass on, and the missing extension stays
    // missing.
    EXPECT_EQ(data->CopyTo(plain), KRNoErr);
    EXPECT_EQ(KRReadWholeFile(tmp / "plain"), "some data");
    EXPECT_EQ(PathOf(plain), tmp / "plain");

    // A copy that failed is not renamed.
    TKRCountedPtr<IKRFile> missing = NewCommonFile(tmp / "missing.txt");
    TKRCountedPtr<IKRFile> target = NewFile(tmp / "target");
    // The name is changed only after the bytes have arrived, so after an error the object still
    // names the path the caller gave.
    EXPECT_EQ(missing->CopyTo(target), KRErrFileNotFound);
    EXPECT_EQ(PathOf(target), tmp / "target");
}

} // namespace
