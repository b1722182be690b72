// Language variants of file and folder names.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "KRFile.h"
#include "KRLocalizedFileName.h"
#include "support/KRTempFolder.h"

namespace {

std::string PathOf(IKRFile* file)
{
    TKRDynamicString path;
    file->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

TKRCountedPtr<IKRFile> Named(const std::string& path, bool isFolder)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName(path.c_str(), isFolder);
    return file;
}

// The suffix is process-wide: every test leaves it empty.
class LocalizedFileName : public ::testing::Test {
protected:
    void TearDown() override { KRSetLocalizationSuffix(""); }
};

TEST_F(LocalizedFileName, WithoutASuffixNamesStayAsTheyAre)
{
    for (bool checkExists : {false, true})
        for (bool withSpace : {false, true}) {
            TKRCountedPtr<IKRFile> file = Named("C:\\res\\Help.txt", false);
            KRLocalizeFileName(file, checkExists, withSpace);
            EXPECT_EQ(PathOf(file), "C:\\res\\Help.txt") << checkExists << withSpace;
        }
    // Setting an empty suffix turns a set one off.
    KRSetLocalizationSuffix("fr");
    KRSetLocalizationSuffix("");
    TKRCountedPtr<IKRFile> file = Named("C:\\res\\Help.txt", false);
    KRLocalizeFileName(file, false, true);
    EXPECT_EQ(PathOf(file), "C:\\res\\Help.txt");
}

TEST_F(LocalizedFileName, TheSuffixFollowsTheBaseNameOrTheFolderName)
{
    KRSetLocalizationSuffix("fr");
    struct Case {
        const char* path;
        bool isFolder;
        bool withSpace;
        const char* localized;
    };
    const Case cases[] = {
        {"C:\\res\\Help.txt", false, false, "C:\\res\\Helpfr.txt"},
        {"C:\\res\\Help.txt", false, true, "C:\\res\\Help fr.txt"},
        // The extension keeps its case; only the last dot starts it.
        {"C:\\res\\Help.TXT", false, true, "C:\\res\\Help fr.TXT"},
        {"C:\\res\\app.v2.rsrc", false, true, "C:\\res\\app.v2 fr.rsrc"},
        {"C:\\res\\Readme", false, true, "C:\\res\\Readme fr"},
        // A dot in a folder above is no extension.
        {"C:\\rel.2\\Readme", false, false, "C:\\rel.2\\Readmefr"},
        {"Help.txt", false, true, "Help fr.txt"},
        // A folder's whole name gets the suffix, dots and all.
        {"C:\\res\\Lang\\", true, true, "C:\\res\\Lang fr\\"},
        {"C:\\res\\v1.2\\", true, false, "C:\\res\\v1.2fr\\"},
        // A drive's root has no name to change; neither has an empty path.
        {"C:\\", true, true, "C:\\"},
        {"", false, true, ""},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = Named(c.path, c.isFolder);
        KRLocalizeFileName(file, false, c.withSpace);
        EXPECT_EQ(PathOf(file), c.localized) << c.path;
        EXPECT_EQ(file->IsFolder(), c.isFolder) << c.path;
    }
}

TEST_F(LocalizedFileName, AVariantThatIsNotThereGivesThePlainNameBack)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Help.txt", "plain"));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Help fr.txt", "french"));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Other.txt", "plain only"));
    ASSERT_TRUE(CreateDirectoryA((tmp / "Lang fr").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((tmp / "Solo").c_str(), nullptr));
    KRSetLocalizationSuffix("fr");
    struct Case {
        std::string path;
        bool isFolder;
        bool withSpace;
        std::string result;
    };
    const Case cases[] = {
        {tmp / "Help.txt", false, true, tmp / "Help fr.txt"},
        // Without the blank the variant is another name, and that one is missing.
        {tmp / "Help.txt", false, false, tmp / "Help.txt"},
        {tmp / "Other.txt", false, true, tmp / "Other.txt"},
        // Neither name need exist for the plain one to come back.
        {tmp / "Nothing.txt", false, true, tmp / "Nothing.txt"},
        {tmp / "Lang\\", true, true, tmp / "Lang fr\\"},
        {tmp / "Solo\\", true, true, tmp / "Solo\\"},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<IKRFile> file = Named(c.path, c.isFolder);
        KRLocalizeFileName(file, true, c.withSpace);
        EXPECT_EQ(PathOf(file), c.result) << c.path;
    }
    // Without the check the variant's name is taken, there or not.
    TKRCountedPtr<IKRFile> unchecked = Named(tmp / "Other.txt", false);
    KRLocalizeFileName(unchecked, false, true);
    EXPECT_EQ(PathOf(unchecked), tmp / "Other fr.txt");
}

TEST_F(LocalizedFileName, ALongSuffixIsCutToFifteenBytes)
{
    KRSetLocalizationSuffix("ABCDEFGHIJKLMNOPQRST");
    TKRCountedPtr<IKRFile> file = Named("C:\\a\\Prefs.txt", false);
    KRLocalizeFileName(file, false, true);
    EXPECT_EQ(PathOf(file), "C:\\a\\Prefs ABCDEFGHIJKLMNO.txt");
}

// The two-letter code of a settings file, with and without the blank, a folder, and
// the plain name back when the variant is missing.
TEST_F(LocalizedFileName, ASettingsFileAndAFolderInFrench)
{
    KRSetLocalizationSuffix("FR");
    const struct {
        const char* path;
        bool isFolder;
        bool withSpace;
        const char* localized;
    } cases[] = {
        {"C:\\a\\Prefs.txt", false, true, "C:\\a\\Prefs FR.txt"},
        {"C:\\a\\Prefs.txt", false, false, "C:\\a\\PrefsFR.txt"},
        {"C:\\a\\Help\\", true, false, "C:\\a\\HelpFR\\"},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<IKRFile> file = Named(c.path, c.isFolder);
        KRLocalizeFileName(file, false, c.withSpace);
        EXPECT_EQ(PathOf(file), c.localized) << c.path;
    }
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> missing = Named(tmp / "Prefs.txt", false);
    KRLocalizeFileName(missing, true, true);
    EXPECT_EQ(PathOf(missing), tmp / "Prefs.txt");
}

} // namespace
