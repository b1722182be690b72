// Folder paths relative to the program folder, folder-list files and folders, the
// folder name files and the set-up of a new folder from the program's templates, on
// real temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRToken.h"
#include "browser/BrowserFolderList.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

class FolderLists : public BrowserTest {
protected:
    // Consumes the leading key, such as grpA, before handing over, so ReadBlock starts at the
    // opening brace. A failed assertion returns only from this helper, so callers still have to
    // check what the group holds.
    static void ReadUserFolder(TBrowserGroup& group, const std::string& text)
    {
        TextInput in(text);
        char key[KRTokenBufferSize];
        ASSERT_EQ(KRReadRawToken(*in, key, false), KRNoErr);
        group.ReadBlock(*in);
    }
    void AddResources(ResourceFileBuilder& builder) override
    {
        BrowserTest::AddResources(builder);
        // The set-up tests rest on these strings: templates are looked for in \Templates, a list
        // there is named Folders, a suffix and .txt, and a written name file is Folder Name, a
        // suffix and .txt.
        builder.Add(kSTRList, 7779,
                    KRStringListBytes({"\\Templates", "Folder Name", "unused", "Folders.txt"}));
        builder.Add(kFTYP, 7777, FileTypes({{"TEXT", "txt"}}));
    }
    // Passing true as the third argument takes the program folder as the base. The standard folder
    // tests below pass false and get another base.
    static std::string Resolved(const std::string& path, bool create = false)
    {
        TKRDynamicString out;
        KFBrowserResolveFolderPath(out, TKRDynamicString(path.c_str()), true, create);
        return Text(out);
    }
    // The list read from a file of the text in the program folder.
    TBrowserFolderList ListFromText(const std::string& text)
    {
        // The list is written where its relative path will look for it. Each call overwrites the
        // file, so a test may read several lists in turn.
        EXPECT_TRUE(KRWriteWholeFile(Prog() + "list.txt", text));
        TBrowserFolderList list;
        KFBrowserReadFolderList(TKRDynamicString("\\list.txt"), list);
        return list;
    }
    static std::vector<std::string> Entries(const TBrowserFolderList& list)
    {
        std::vector<std::string> entries;
        for (uint32_t i = 0; i < list.entries.GetCount(); ++i)
            entries.push_back(Text(list.entries[i].path) + " " +
                              std::to_string(list.entries[i].previewLayout));
        return entries;
    }
};

TEST_F(FolderLists, OneLeadingSeparatorIsRelativeToTheProgramFolderTwoOrADriveAreNot)
{
    // A path under the program folder gets backslashes and a closing separator, so /Presets/Mine
    // ends in Presets\Mine\. Paths with a drive or two leading separators have their slashes
    // turned but gain no closing separator.
    const struct {
        const char* path;
        std::string resolved;
    } cases[] = {
        {"\\Presets", Prog() + "Presets\\"},
        {"/Presets/Mine", Prog() + "Presets\\Mine\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"C:\\Presets", "C:\\Presets"},
        {"C:/Presets", "C:\\Presets"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.path), c.resolved) << c.path;
}

TEST_F(FolderLists, AFolderPathListsItsSubfoldersAndKeepsTheSquareDefault)
{
    ASSERT_TRUE(KRMakeTree(Prog(), {{"Lists", nullptr},
                                    {"Lists\\One", nullptr},
                                    {"Lists\\Two", nullptr},
                                    {"Lists\\file.txt", "x"}}));
    TBrowserFolderList list;
    KFBrowserReadFolderList(TKRDynamicString("\\Lists"), list);
    std::vector<std::string> entries = Entries(list);
    // The order in which a folder lists its subfolders is not fixed, so both sides are compared
    // sorted. The plain file.txt must not show up as an entry.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{Prog() + "Lists\\One\\ -1", Prog() + "Lists\\Two\\ -1"}));
    EXPECT_EQ(list.defaultPreviewLayout, 0);
    // A missing folder gives an empty list and raises nothing.
    TBrowserFolderList none;
    KFBrowserReadFolderList(TKRDynamicString("\\Missing"), none);
    EXPECT_EQ(none.entries.GetCount(), 0u);
}

TEST_F(FolderLists, LayoutsApplyToTheLastEntryAndMissingFoldersAreLeftOut)
{
    ASSERT_TRUE(KRMakeTree(Prog(), {{"A", nullptr}, {"B", nullptr}}));
    // The first pfor comes before any entry and so changes none. The next ones give A layout 0 and
    // the separator layout 1. \\Missing is dropped, the unknown key odd is passed over, and B and
    // the second A stay at -1. A folder named twice by fold is thus listed twice.
    const TBrowserFolderList list = ListFromText("{\r\npfor wide\r\ndpfo wide\r\nfold \"/A\"\r\n"
                                                 "pfor squa\r\nsepa\r\npfor wide\r\n"
                                                 "fold \"\\\\Missing\"\r\nodd\r\nfold \"/B\"\r\n"
                                                 "fold \"/A\"\r\n}\r\n");
    EXPECT_EQ(list.defaultPreviewLayout, 1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{Prog() + "A\\ 0", "!Separator 1",
                                                       Prog() + "B\\ -1", Prog() + "A\\ -1"}));
    // A layout code that is not known gives the square default and does not raise.
    EXPECT_EQ(ListFromText("{\r\ndpfo ****\r\n}\r\n").defaultPreviewLayout, 0);
}

TEST_F(FolderLists, AFamilysFoldersAreListedOnceEachWithTheirLayouts)
{
    ASSERT_TRUE(KRMakeTree(Prog(), {{"Fam1", nullptr}, {"Fam2", nullptr}}));
    TKRCountedPtr<TestFamily> family = Registered();
    TKRCountedPtr<TBrowserGroup> first = Group(KFCode("grp1"));
    TKRCountedPtr<TBrowserGroup> second = Group(KFCode("grp2"));
    second->SetDefaultPreviewLayout(1);
    GetBrowserDB()->AddGroup(first);
    GetBrowserDB()->AddGroup(second);
    // Fam1 is listed once with layout 0 from the first group. The second group names it again as
    // fam1, which differs only in case, so that group's layout 1 reaches Fam2 alone. Gone is not
    // on disk and NoFamily belongs to no family, so neither is listed.
    Folder(first, Prog() + "Fam1")->SetFamilyObject(family);
    Folder(first, Prog() + "Gone")->SetFamilyObject(family);
    Folder(second, Prog() + "fam1")->SetFamilyObject(family);
    Folder(second, Prog() + "Fam2")->SetFamilyObject(family);
    Folder(second, Prog() + "NoFamily");
    const TBrowserFolderList list = ListFromText("{\r\nbfid Test\r\n}\r\n");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{Prog() + "Fam1\\ 0", Prog() + "Fam2\\ 1"}));
}

TEST_F(FolderLists, AMalformedListStopsWithTheReadersCode)
{
    // Text without an opening brace has one fixed code. For a block that ends before its closing
    // brace the test asks only that some error is raised.
    EXPECT_EQ(Raised([&] { ListFromText("fold \"/A\"\r\n"); }).code, KRErrBadFormat);
    EXPECT_NE(Raised([&] { ListFromText("{\r\nsepa\r\n"); }).code, KRNoErr);
}

TEST_F(FolderLists, TheNameFileHoldsTheNameUnderItsSuffix)
{
    ASSERT_TRUE(KRMakeTree(Prog(), {{"Named", nullptr}}));
    KFBrowserWriteFolderNameFile(TKRDynamicString((Prog() + "Named").c_str()),
                                 TKRDynamicString("FR"), TKRDynamicString("Réglages \"x\""));
    // Quotes inside the name are written with a backslash before them, and the space ahead of the
    // opening brace belongs to the expected bytes.
    EXPECT_EQ(KRReadWholeFile(Prog() + "Named\\Folder NameFR.txt"),
              " {\r\nname \"Réglages \\\"x\\\"\"\r\n}\r\n");
    EXPECT_EQ(NamesIn(Prog() + "Named\\"), (std::vector<std::string>{"Folder NameFR.txt"}));
}

TEST_F(FolderLists, ANewFolderGetsItsNameFileAndThoseOfTheTemplatesThatListIt)
{
    // Lists are matched by position: Brushes is the second fold in Folders.txt, so the second fold
    // of FoldersFR.txt, Pinceaux, becomes the French name. Reordering one list without the others
    // would pair the wrong names.
    ASSERT_TRUE(KRMakeTree(
        Prog(), {{"Templates", nullptr},
                 {"Templates\\Folders.txt", "{\r\nfold \"Presets\"\r\nfold \"Brushes\"\r\n}\r\n"},
                 {"Templates\\FoldersFR.txt", "{\r\nfold \"Preglages\"\r\nfold \"Pinceaux\"\r\n}"},
                 {"Templates\\FoldersDE.txt", "{\r\nfold \"Vorgaben\"\r\n}\r\n"},
                 {"Templates\\FoldersLONG.txt", "{\r\nfold \"x\"\r\nfold \"y\"\r\n}\r\n"}}));
    EXPECT_EQ(Resolved("\\Brushes", true), Prog() + "Brushes\\");
    std::vector<std::string> made = NamesIn(Prog() + "Brushes\\");
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Folder Name.txt", "Folder NameFR.txt"}))
        << "German lists no second folder; the long suffix is no language";
    EXPECT_EQ(KRReadWholeFile(Prog() + "Brushes\\Folder Name.txt"),
              " {\r\nname \"Brushes\"\r\n}\r\n");
    EXPECT_EQ(KRReadWholeFile(Prog() + "Brushes\\Folder NameFR.txt"),
              " {\r\nname \"Pinceaux\"\r\n}\r\n");

    // Other is in no template list, so it gets only the name file without a suffix.
    Resolved("\\Other", true);
    EXPECT_EQ(NamesIn(Prog() + "Other\\"), (std::vector<std::string>{"Folder Name.txt"}));
    // An existing folder is left as it is.
    Resolved("\\Other", true);
    EXPECT_EQ(NamesIn(Prog() + "Other\\").size(), 1u);
}

TEST_F(FolderLists, AUserFolderIsMadeInTheFirstStandardFolderAndSetUp)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"docs", nullptr}, {"prog\\Templates", nullptr}}));
    TKRCountedPtr<IKRFile> documents;
    KRNewFile(&documents);
    documents->SetPathName((tmp / "docs").c_str(), true);
    // Element 0 of these folders is the base for a relative path when the program folder is not
    // asked for.
    ASSERT_TRUE(app->fDefaultFolders.SetCount(1));
    app->fDefaultFolders.SetElem(0, documents);

    TKRDynamicString out;
    KFBrowserResolveFolderPath(out, TKRDynamicString("\\Mine"), false, false);
    EXPECT_EQ(Text(out), tmp / "docs\\Mine\\");
    EXPECT_TRUE(NamesIn(tmp / "docs\\").empty()) << "made only when asked";

    TKRCountedPtr<TBrowserGroup> group = Group();
    // Reading UFol creates the folder, unlike the resolve call above, which passed false for
    // creation. The Coll line that follows applies to the folder just read.
    ReadUserFolder(*group, "grpA {\r\nUFol \"/Mine\"\r\nColl 1\r\n}\r\n");
    ASSERT_EQ(group->GetFolders().GetCount(), 1u);
    TBrowserFolder* mine = group->GetFolders()[0];
    EXPECT_EQ(Text(mine->GetPath()), tmp / "docs\\Mine\\");
    EXPECT_TRUE(mine->IsOnDisk());
    EXPECT_FALSE(mine->IsRelative());
    EXPECT_TRUE(mine->IsCollapsed());
    EXPECT_EQ(NamesIn(tmp / "docs\\Mine\\"), (std::vector<std::string>{"Folder Name.txt"}));
}

// Uses no fixture, because it needs a state without an application and so without standard
// folders. The assertion stops the test if an application is still there.
TEST(FolderPaths, ARelativePathWithoutAStandardFolderRaises)
{
    ASSERT_EQ(KFGetApplication(), nullptr);
    TKRDynamicString out;
    const RaisedError raised =
        Raised([&] { KFBrowserResolveFolderPath(out, TKRDynamicString("\\x"), false, false); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    // The line and source name are compared as well as the code, so changing what this error
    // reports fails the test.
    EXPECT_EQ(raised.line, 299);
    EXPECT_EQ(raised.source, "kfutils/browser/BrowserFamily");
}

} // namespace
