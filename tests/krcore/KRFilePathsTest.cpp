/*
 * Checks the functions that take a path apart, edit it, or write it relative to another path, all
 * on plain text and without creating files. Most rules sit in tables that short loops run, so a
 * new rule is often one more row. Slashes, backslashes and colons are accepted as separators and
 * come out as backslashes. Relative references are the exception: they are written with colons,
 * and are read back against the same base file.
 */
#include <gtest/gtest.h>

#include <string>

#include "KRFilePaths.h"
#include "support/KRPathCase.h"

namespace {

// The path rules as one table: separators, names, extensions and folder flags.
const KRPathCase kPaths[] = {
    {"C:\\docs\\a.txt", false, "C:\\docs\\a.txt", "a.txt", "C:\\docs\\", "C:\\docs\\", "a", "txt",
     "file://C:/docs/a.txt"},
    {"C:\\docs\\", true, "C:\\docs\\", "docs", "C:\\docs\\", "C:\\", "docs", "", "file://C:/docs/"},
    {"C:\\docs\\sub\\", true, "C:\\docs\\sub\\", "sub", "C:\\docs\\sub\\", "C:\\docs\\", "sub", "",
     "file://C:/docs/sub/"},
    {"D:/work/x.TXT", false, "D:\\work\\x.TXT", "x.TXT", "D:\\work\\", "D:\\work\\", "x", "txt",
     "file://D:/work/x.TXT"},
    {"Disk:Folder:File", false, "Disk\\Folder\\File", "File", "Disk\\Folder\\", "Disk\\Folder\\",
     "File", "", "file://Disk/Folder/File"},
    {"C:\\a\\b.c.txt", false, "C:\\a\\b.c.txt", "b.c.txt", "C:\\a\\", "C:\\a\\", "b.c", "txt",
     "file://C:/a/b.c.txt"},
    {"C:\\a\\b", false, "C:\\a\\b", "b", "C:\\a\\", "C:\\a\\", "b", "", "file://C:/a/b"},
    {"C:\\a.", false, "C:\\a.", "a.", "C:\\", "C:\\", "a", "", "file://C:/a."},
    {"C:\\rel.2\\readme", false, "C:\\rel.2\\readme", "readme", "C:\\rel.2\\", "C:\\rel.2\\",
     "readme", "", "file://C:/rel.2/readme"},
    {"C:\\x y\\z", false, "C:\\x y\\z", "z", "C:\\x y\\", "C:\\x y\\", "z", "", "file://C:/x y/z"},
    {"C:\\.cfg", false, "C:\\.cfg", ".cfg", "C:\\", "C:\\", "", "cfg", "file://C:/.cfg"},
    {"plain.Dat", false, "plain.Dat", "plain.Dat", "", "", "plain", "dat", "file://plain.Dat"},
};

// The folder flag is applied first, and the getters then read that one string. Name and base name
// take the flag again, because for "C:\docs\" they must skip the final separator and answer
// "docs", not an empty name. The extension comes out in lower case, "txt" for x.TXT, while the
// name keeps its case.
TEST(FilePaths, PathTable)
{
    for (const KRPathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        std::string p = KRPathWithFolderFlag(c.path, c.isFolder);
        EXPECT_EQ(KRPathGetPathName(p), c.pathName);
        EXPECT_EQ(KRPathGetName(p, c.isFolder), c.name);
        EXPECT_EQ(KRPathGetFolderPath(p), c.folderPath);
        EXPECT_EQ(KRPathGetParentPath(p), c.parentPath);
        EXPECT_EQ(KRPathGetBaseName(p, c.isFolder), c.baseName);
        EXPECT_EQ(KRPathGetExtension(p), c.extension);
        EXPECT_EQ(KRPathGetURL(p), c.url);
    }
}

TEST(FilePaths, NormalizeKeepsTheDriveColonOnly)
{
    // The text is changed in place, so it has to be a writable array and not a literal. The colon
    // after a single drive letter stays; the later slash and colon each become one backslash. In
    // "Disk:Folder:File" no colon follows a drive letter, so both are replaced.
    char text[] = "C:a/b:c\\d";
    KRNormalizeSeparators(text);
    EXPECT_STREQ(text, "C:a\\b\\c\\d");
    char mac[] = "Disk:Folder:File";
    KRNormalizeSeparators(mac);
    EXPECT_STREQ(mac, "Disk\\Folder\\File");
}

TEST(FilePaths, FolderFlagAddsOneSeparator)
{
    EXPECT_EQ(KRPathWithFolderFlag("C:\\x", true), "C:\\x\\");
    EXPECT_EQ(KRPathWithFolderFlag("C:\\x\\", true), "C:\\x\\");
    EXPECT_EQ(KRPathWithFolderFlag("C:\\x", false), "C:\\x");
    EXPECT_TRUE(KRPathIsRelative("a.txt"));
    // A drive or a double backslash makes a path count as absolute, even "C:a.txt" with no
    // separator after the colon. A single leading backslash still counts as relative, which is the
    // form KRPathGetRelativeTo gives.
    EXPECT_FALSE(KRPathIsRelative("C:a.txt"));
    EXPECT_FALSE(KRPathIsRelative("\\\\server\\share\\a"));
    EXPECT_TRUE(KRPathIsRelative("\\a.txt"));
}

// The operations that take a path and one more text and give a path.
struct PathEditCase {
    const char* what;
    std::string (*edit)(const std::string&, const std::string&);
    const char* path;
    const char* with;
    const char* expected;
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to update.
template <std::size_t N> void CheckEdits(const PathEditCase (&cases)[N])
{
    for (const PathEditCase& c : cases) {
        EXPECT_EQ(c.edit(c.path, c.with), c.expected)
            << c.what << "(" << c.path << ", " << c.with << ")";
    }
}

TEST(FilePaths, SetExtension)
{
    // Only what follows the last dot of the last component is replaced: a.b.c becomes a.b.d, and
    // the dot in rel.2 is left alone. An empty extension keeps the dot, and a name that ends in a
    // dot does not get a second one.
    const PathEditCase cases[] = {
        {"SetExtension", KRPathSetExtension, "C:\\rel.2\\readme", "dat", "C:\\rel.2\\readme.dat"},
        {"SetExtension", KRPathSetExtension, "C:\\a.txt", "dat", "C:\\a.dat"},
        {"SetExtension", KRPathSetExtension, "C:\\a.txt", "", "C:\\a."},
        {"SetExtension", KRPathSetExtension, "C:\\a.", "bin", "C:\\a.bin"},
        {"SetExtension", KRPathSetExtension, "C:\\a.b.c", "d", "C:\\a.b.d"},
    };
    CheckEdits(cases);
}

TEST(FilePaths, NamesKeepWithin250Characters)
{
    // 249 characters plus ".txt" would make 253, so the base is cut to 246 and the extension
    // survives whole: 246 + 1 + 3 = 250.
    std::string base(249, 'n');
    std::string path = "C:\\f\\" + base;
    std::string result = KRPathSetExtension(path, "txt");
    std::string name = KRPathGetName(result, false);
    EXPECT_EQ(name.size(), 250u);
    EXPECT_EQ(KRPathGetExtension(result), "txt");
    // A cut never splits a character: 200 two-byte characters and a long extension.
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xC3\xA9";
    // The limit counts characters, not bytes. 200 + 1 + 60 is 261, so 11 characters leave the base
    // and 189 remain, which take 378 bytes.
    std::string r2 = KRPathSetExtension("C:\\" + wide, std::string(60, 'e'));
    std::string n2 = KRPathGetName(r2, false);
    std::size_t chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts characters.
    for (unsigned char ch : n2)
        if ((ch & 0xC0) != 0x80)
            ++chars;
    EXPECT_EQ(chars, 250u);
    EXPECT_EQ(n2.substr(0, 2), "\xC3\xA9");
    // The dot and 60 letters fill the last 61 bytes, so the 62nd from the end is the last byte of
    // the base. A cut in mid-character would leave 0xC3 here.
    EXPECT_EQ(static_cast<unsigned char>(n2[n2.size() - 62]), 0xA9); // last byte of a char
}

TEST(FilePaths, SetBaseNameBothForms)
{
    // One form keeps the old extension, the other replaces the whole last component. The second
    // also accepts a folder in the new text and turns its slash into a backslash.
    const PathEditCase cases[] = {
        {"KeepExtension", KRPathSetBaseNameKeepExtension, "C:\\a\\old.txt", "new",
         "C:\\a\\new.txt"},
        {"KeepExtension", KRPathSetBaseNameKeepExtension, "C:\\a\\old", "new", "C:\\a\\new"},
        {"KeepExtension", KRPathSetBaseNameKeepExtension, "C:\\a.d\\old", "new", "C:\\a.d\\new"},
        {"SetBaseName", KRPathSetBaseName, "C:\\a\\old.txt", "sub/new.dat", "C:\\a\\sub\\new.dat"},
        {"SetBaseName", KRPathSetBaseName, "old.txt", "new", "new"},
    };
    CheckEdits(cases);
}

TEST(FilePaths, RelativeToARoot)
{
    // The prefix is matched without regard to case, and the rest keeps the root's final backslash
    // as its first character. Joining must not double that separator, and the folder's spelling
    // then comes from the root: "Data" returns as "data".
    const PathEditCase cases[] = {
        {"RelativeTo", KRPathGetRelativeTo, "C:\\Data\\img\\a.png", "C:\\data\\", "\\img\\a.png"},
        {"RelativeTo", KRPathGetRelativeTo, "D:\\other\\a.png", "C:\\data\\", "D:\\other\\a.png"},
        // Back again with the same root, whether or not the root was a prefix.
        {"JoinRelative", KRPathJoinRelative, "\\img\\a.png", "C:\\data\\", "C:\\data\\img\\a.png"},
        {"JoinRelative", KRPathJoinRelative, "D:\\other\\a.png", "C:\\data\\", "D:\\other\\a.png"},
        {"JoinRelative", KRPathJoinRelative, "\\\\srv\\share\\a", "C:\\data\\",
         "\\\\srv\\share\\a"},
    };
    CheckEdits(cases);
    EXPECT_TRUE(KRPathIsSame("c:/DOCS/a.txt", "C:\\docs\\A.TXT"));
    EXPECT_FALSE(KRPathIsSame("C:\\docs\\a.txt", "C:\\docs\\a.tx"));
    std::string ext;
    // Unlike KRPathGetExtension, this keeps the case of the extension.
    KRGetExtensionOf("Name.TxT", ext);
    EXPECT_EQ(ext, "TxT");
    // The dot belongs to the folder, so the answer is empty, and the "TxT" from the call before
    // must be cleared.
    KRGetExtensionOf("dir.d\\name", ext);
    EXPECT_EQ(ext, "");
}

struct ReferenceCase {
    const char* base;
    const char* target;
    const char* reference;
};

// File references in token text, written and read back against the same file.
const ReferenceCase kReferences[] = {
    {"C:\\a\\b\\file.txt", "C:\\a\\c\\x.txt", "::c:x.txt"},
    {"C:\\a\\b\\file.txt", "C:\\a\\b\\y.txt", ":y.txt"},
    {"C:\\a\\b\\file.txt", "c:\\A\\B\\sub\\y.txt", ":sub:y.txt"},
    {"C:\\a\\b\\file.txt", "C:\\x.txt", ":::x.txt"},
    {"C:\\a\\bc\\file.txt", "C:\\a\\b\\x", "::b:x"},
    {"C:\\a\\b\\file.txt", "D:\\a\\b\\y.txt", "D:\\a\\b\\y.txt"},
};

TEST(FilePaths, RelativeReferencesRoundTrip)
{
    for (const ReferenceCase& c : kReferences) {
        SCOPED_TRACE(c.target);
        std::string ref, back;
        ASSERT_EQ(KRMakeRelativePath(c.target, ref, c.base), KRNoErr);
        EXPECT_EQ(ref, c.reference);
        ASSERT_EQ(KRResolveRelativePath(ref, back, c.base), KRNoErr);
        // The shared folders are read back from the base, so their case can differ from the
        // target's; the comparison ignores case.
        EXPECT_TRUE(KRPathIsSame(back, c.target)) << back;
    }
}

TEST(FilePaths, ResolvingOutsideTheRootFails)
{
    const char* refs[] = {"::::x.txt", ":::::::::::x", "::::"};
    for (const char* r : refs) {
        std::string out = "untouched";
        EXPECT_EQ(KRResolveRelativePath(r, out, "C:\\a\\b\\file.txt"), KRErrBadFormat) << r;
        EXPECT_EQ(out, "untouched");
    }
    std::string out;
    // A base without a folder gives the reference nothing to start from.
    EXPECT_EQ(KRResolveRelativePath(":x", out, "nofolder"), KRErrBadFormat);
    // Slashes and backslashes in a reference read as separators.
    ASSERT_EQ(KRResolveRelativePath(":sub/deep\\x", out, "C:\\a\\f"), KRNoErr);
    EXPECT_EQ(out, "C:\\a\\sub\\deep\\x");
    // A plain path is not a reference.
    ASSERT_EQ(KRResolveRelativePath("C:\\z", out, "C:\\a\\f"), KRNoErr);
    EXPECT_EQ(out, "C:\\z");
    // A name of 40000 characters is refused in both directions, not shortened.
    std::string huge(40000, 'a');
    EXPECT_EQ(KRMakeRelativePath(huge, out, "C:\\a\\f"), KRErrBadFormat);
    EXPECT_EQ(KRResolveRelativePath(":" + huge, out, "C:\\a\\f"), KRErrBadFormat);
}

} // namespace
