// Groups and folders on real temporary folders: adding folders, the group's block, the
// subfolders of plain and runtime folders, the scan with its description file, the
// description file written back, and the rows of a tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRToken.h"
#include "lists/KFHierarchicalListPart.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFileFactory.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Writes the group's block into an in-memory UTF-8 stream and returns the text, so two groups can
// be compared by what they write. The token state is attached before the block is written, and the
// block goes under the group's own section key.
std::string WrittenGroup(TBrowserGroup& group)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRAttachTokenState(out);
    KRWriteStreamBasedBlock(group, out, group.GetSectionKey());
    return WrittenText(out);
}

// Takes the leading key token off the stream before ReadBlock, which goes on from there; the key
// itself is not compared with the group's. The assertion returns from this helper alone, so after
// a failed key read the block is not read but the calling test still runs on.
void ReadGroup(TBrowserGroup& group, const std::string& text)
{
    TextInput in(text);
    char key[KRTokenBufferSize];
    ASSERT_EQ(KRReadRawToken(*in, key, false), KRNoErr);
    group.ReadBlock(*in);
}

// Builds the text of a description file in the order of the given names. For "m.prs" the entry
// shows "Shown m.prs", comments "about m.prs" and sets demo to 1, so a test can tell described
// values from defaults. Names are escaped because some hold backslashes. An empty list leaves just
// the folder's name.
std::string Description(const std::vector<std::string>& entries)
{
    std::string text = "{\r\nname \"Described\"\r\n";
    for (const std::string& name : entries)
        text += "file {\r\nfNam \"" + Escaped(name) + "\"\r\ndNam \"Shown " + Escaped(name) +
                "\"\r\ncomm \"about " + Escaped(name) + "\"\r\ndemo 1\r\n}\r\n";
    return text + "}\r\n";
}

class BrowserGroups : public BrowserTest {
protected:
    // Ends the path with a separator, which is the form folders keep their path in and write it to
    // the block.
    std::string Dir(const std::string& name) const { return tmp / (name + "\\"); }
};

TEST_F(BrowserGroups, OneFolderAddedTwiceInOtherLettersOrWithoutItsSeparatorComesBackOnce)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Presets", nullptr}}));
    TKRCountedPtr<TBrowserGroup> group = Group();
    // The three spellings differ in letter case and in the closing separator. They must give one
    // object, because sections and trees refer to folders by pointer.
    TKRCountedPtr<TBrowserFolder> first = Folder(group, tmp / "Presets");
    TKRCountedPtr<TBrowserFolder> again = Folder(group, tmp / "PRESETS\\");
    TKRCountedPtr<TBrowserFolder> third = Folder(group, tmp / "presets");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, third);
    EXPECT_EQ(group->GetFolders().GetCount(), 1u);
    // The path keeps the letters of the first spelling and gains the separator, though "PRESETS\"
    // came later.
    EXPECT_EQ(Text(first->GetPath()), tmp / "Presets\\");
    EXPECT_EQ(Text(first->GetDisplayName()), "Presets");
    EXPECT_TRUE(first->IsOnDisk());
    // A folder that does not exist is still added and just reports that it is not on disk, so the
    // count goes from 1 to 2.
    EXPECT_FALSE(Folder(group, tmp / "Missing")->IsOnDisk());
    EXPECT_EQ(group->GetFolders().GetCount(), 2u);
}

TEST_F(BrowserGroups, AFamilyTokenGivesAFamilyOnlyToAFolderWithoutAnother)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"A", nullptr}, {"B", nullptr}}));
    TKRCountedPtr<TestFamily> mine = Registered(kTestFamilyId);
    TKRCountedPtr<TestFamily> other = Registered(kOtherFamilyId);
    TKRCountedPtr<TBrowserGroup> group = Group();
    TKRCountedPtr<TBrowserFolder> a = Folder(group, tmp / "A");
    // The family is set before the block is read, so the Fmly record meets a folder that already
    // has one.
    a->SetFamilyObject(mine);
    // Folder A is already in the group, so its AFol record finds that folder and the count ends at
    // 2, not 3. Both records name the same family: A keeps its own, while B is new, has none and
    // takes it.
    ReadGroup(*group, "grpA {\r\nAFol \"" + Escaped(Dir("A")) + "\"\r\nFmly Othr\r\nAFol \"" +
                          Escaped(Dir("B")) + "\"\r\nFmly Othr\r\n}\r\n");
    ASSERT_EQ(group->GetFolders().GetCount(), 2u);
    EXPECT_EQ(a->GetFamily(), mine.Get()) << "a family of another id is kept";
    EXPECT_EQ(group->GetFolders()[1]->GetFamily(), other.Get());
    // The same id, and an id no family has.
    a->SetFamily(kTestFamilyId);
    EXPECT_EQ(a->GetFamily(), mine.Get());
    // The family is cleared first. Otherwise the one already held would be kept, and the unknown
    // id would show nothing about the lookup.
    group->GetFolders()[1]->SetFamilyObject(nullptr);
    group->GetFolders()[1]->SetFamily(KFCode("None"));
    EXPECT_EQ(group->GetFolders()[1]->GetFamily(), nullptr);
}

TEST_F(BrowserGroups, TheSeparatorIsAFolderThatIsNeverScanned)
{
    TKRCountedPtr<TestFamily> family = Registered();
    TKRCountedPtr<TBrowserGroup> group = Group();
    TKRCountedPtr<TBrowserFolder> separator = Folder(group, "!Separator");
    // The separator's name goes through the same path handling as a real folder and gains a
    // backslash, while the display name stays without it.
    EXPECT_EQ(Text(separator->GetPath()), "!Separator\\");
    EXPECT_EQ(Text(separator->GetDisplayName()), "!Separator");
    EXPECT_TRUE(separator->IsSeparator());
    EXPECT_FALSE(separator->IsOnDisk());
    // With a family set, the empty lists after the two rescans cannot be put down to a missing
    // family.
    separator->SetFamilyObject(family);
    separator->Rescan(true);
    separator->RescanIfNeeded();
    EXPECT_TRUE(separator->GetFiles().GetCount() == 0);
    EXPECT_TRUE(separator->GetSubfolders().GetCount() == 0);
    // A second separator is a folder of its own, also when the group's block is read.
    EXPECT_NE(Folder(group, "!Separator"), separator);
    TKRCountedPtr<TBrowserGroup> back = Group();
    ReadGroup(*back, WrittenGroup(*group));
    // Two records with the same path give two folders here. An ordinary path would be matched to
    // the folder already in the group and leave a count of 1.
    ASSERT_EQ(back->GetFolders().GetCount(), 2u);
    EXPECT_TRUE(back->GetFolders()[0]->IsSeparator());
    EXPECT_TRUE(back->GetFolders()[1]->IsSeparator());
    EXPECT_FALSE(back->GetFolders()[1]->IsOnDisk());
    EXPECT_EQ(WrittenGroup(*back), WrittenGroup(*group));
}

TEST_F(BrowserGroups, TheBlockOfEveryKindOfFolderReadsBackTheSame)
{
    // One folder on disk for each kind of record: absolute, runtime, relative to the program
    // folder, and an absolute one left at its defaults.
    ASSERT_TRUE(KRMakeTree(
        tmp.Path(),
        {{"Abs", nullptr}, {"Run", nullptr}, {"prog\\Rel", nullptr}, {"Wide", nullptr}}));
    TKRCountedPtr<TestFamily> family = Registered();
    TKRCountedPtr<TBrowserGroup> group = Group();
    TKRCountedPtr<TBrowserFolder> absolute = Folder(group, tmp / "Abs");
    absolute->SetCollapsed(true);
    absolute->SetFamilyObject(family);
    // Layout 0 is written as 'squa' and layout 1 as 'wide'. Any layout that is set but has no
    // code, such as the 7 below, comes out as '****'.
    absolute->SetPreviewLayout(0);
    TKRCountedPtr<TBrowserFolder> runtime = Folder(group, tmp / "Run", true);
    runtime->SetPreviewLayout(7);
    TKRCountedPtr<TBrowserFolder> relative;
    // The relative path is stored as given plus a closing separator and written under XFol. The
    // full path is that text resolved against the program folder, as the GetPath check below
    // shows.
    group->AddRelativeFolder(relative, TKRDynamicString("\\Rel"));
    relative->SetPreviewLayout(1);
    // No layout, family or collapsed state is set on this one, so its record holds just the path
    // and Coll 0.
    TKRCountedPtr<TBrowserFolder> plain = Folder(group, tmp / "Wide");
    // The exact text fixes the order within a record: path, Coll, then Fmly and pfor when there is
    // something to write. Backslashes are doubled inside the quotes, so "\Rel\" appears as
    // "\\Rel\\" in the block.
    const std::string expected =
        "grpA {\r\nAFol \"" + Escaped(Dir("Abs")) +
        "\"\r\nColl 1\r\nFmly Test\r\npfor squa\r\nRunT \"" + Escaped(Dir("Run")) +
        "\"\r\nColl 0\r\npfor ****\r\nXFol \"\\\\Rel\\\\\"\r\nColl 0\r\npfor wide\r\nAFol \"" +
        Escaped(Dir("Wide")) + "\"\r\nColl 0\r\n}\r\n";
    EXPECT_EQ(WrittenGroup(*group), expected);
    EXPECT_TRUE(runtime->IsRuntime());
    EXPECT_EQ(Text(relative->GetPath()), Prog() + "Rel\\");

    TKRCountedPtr<TBrowserGroup> back = Group();
    // Reads the literal text and not the group's own output, so reading is tested against the same
    // fixed form as writing.
    ReadGroup(*back, expected);
    ASSERT_EQ(back->GetFolders().GetCount(), 4u);
    EXPECT_EQ(back->GetFolders()[0]->GetFamily(), family.Get());
    EXPECT_TRUE(back->GetFolders()[1]->IsRuntime());
    EXPECT_EQ(back->GetFolders()[1]->GetPreviewLayout(), -1) << "'****' reads as not set";
    EXPECT_TRUE(back->GetFolders()[2]->IsRelative());
    // The runtime folder's layout was not one of the two; read back it is not set.
    runtime->SetPreviewLayout(-1);
    EXPECT_EQ(WrittenGroup(*back), WrittenGroup(*group));
}

TEST_F(BrowserGroups, OlderKeysAndSeparatorsInPathsReadAsTheirFolders)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"prog\\Old", nullptr}, {"Slashed", nullptr}}));
    // Turns each backslash of the absolute path into a forward slash. Reading must turn them back,
    // since the folder's path is compared with the backslash form below.
    std::string slashed = tmp / "Slashed";
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    TKRCountedPtr<TBrowserGroup> group = Group();
    // Fold is read as a path relative to the program folder, as XFol is. "Othr 5" is a key the
    // group does not know and must be passed over. The last "Coll 1" stands after the closing
    // brace and so belongs to no folder.
    ReadGroup(*group, "grpA {\r\nFold \"/Old\"\r\nColl 1\r\nAFol \"" + slashed +
                          "\"\r\npfor wide\r\nOthr 5\r\n}\r\nColl 1\r\n");
    ASSERT_EQ(group->GetFolders().GetCount(), 2u);
    EXPECT_EQ(Text(group->GetFolders()[0]->GetPath()), Prog() + "Old\\");
    EXPECT_TRUE(group->GetFolders()[0]->IsCollapsed());
    EXPECT_TRUE(group->GetFolders()[0]->IsOnDisk());
    EXPECT_EQ(Text(group->GetFolders()[1]->GetPath()), Dir("Slashed"));
    EXPECT_EQ(group->GetFolders()[1]->GetPreviewLayout(), 1);
    // Would be true if reading ran on past the closing brace, because the stray "Coll 1" would
    // then land on the last folder.
    EXPECT_FALSE(group->GetFolders()[1]->IsCollapsed());
}

TEST_F(BrowserGroups, SubfoldersAreSortedWithoutRegardToCase)
{
    // Created in an order that is neither sorted nor its reverse, with mixed case: a plain byte
    // comparison would put "beta" after "Gamma".
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Top", nullptr},
                                        {"Top\\beta", nullptr},
                                        {"Top\\Alpha", nullptr},
                                        {"Top\\Gamma", nullptr},
                                        {"Top\\file.prs", "x"}}));
    TKRCountedPtr<TestFamily> family = Registered();
    TKRCountedPtr<TBrowserGroup> group = Group();
    TKRCountedPtr<TBrowserFolder> top = Folder(group, tmp / "Top");
    EXPECT_TRUE(top->HasSubfolders()) << "found when the path was set";
    // Setting the path finds out that subfolders exist but builds no objects for them; that waits
    // for a scan.
    EXPECT_EQ(top->GetSubfolders().GetCount(), 0u);
    top->SetFamilyObject(family);
    // The subfolders take the family and the parent from the folder being scanned, so the family
    // has to be set before this call.
    top->ScanSubfolders(1);
    EXPECT_EQ(SubfolderNames(*top), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(top->GetSubfolders()[0]->GetFamily(), family.Get());
    EXPECT_EQ(top->GetSubfolders()[0]->GetParentFolder(), top.Get());
    // Rebuilt keeping what it had: the same folder objects.
    TBrowserFolder* alpha = top->GetSubfolders()[0];
    top->ScanSubfolders(2);
    EXPECT_EQ(top->GetSubfolders()[0], alpha);
    // Rescan(true) takes in both the files and the subfolders. The file appears in the file list
    // alone, not among the subfolders.
    top->Rescan(true);
    EXPECT_EQ(SubfolderNames(*top), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(FileNames(*top), (std::vector<std::string>{"file.prs"}));
}

TEST_F(BrowserGroups, ARuntimeFolderListsOnlyTheSpecialSubfoldersUnderTheirNames)
{
    // "Junk" is not one of the special names, and "BRUSHES" differs from its special name in
    // letter case, so the scan has one folder to leave out and one to match without regard to
    // case.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"App", nullptr},
                                        {"App\\Runtime", nullptr},
                                        {"App\\Runtime\\Plugin", nullptr},
                                        {"App\\Runtime\\Plugin\\Presets", nullptr},
                                        {"App\\Runtime\\Plugin\\BRUSHES", nullptr},
                                        {"App\\Runtime\\Plugin\\Junk", nullptr}}));
    TKRCountedPtr<TestFamily> family = Registered();
    TKRCountedPtr<TBrowserGroup> group = Group(KFCode("RunG"), true);
    TKRCountedPtr<TBrowserFolder> runtime = Folder(group, tmp / "App\\Runtime\\Plugin", true);
    // For App\Runtime\Plugin the last part is dropped and the two before it are joined with a
    // space. A plain folder would show "Plugin".
    EXPECT_EQ(Text(runtime->GetDisplayName()), "App Runtime") << "the two folders above";
    runtime->SetFamilyObject(family);
    runtime->ScanSubfolders(1);
    EXPECT_EQ(SubfolderNames(*runtime),
              (std::vector<std::string>{"Brushes shown", "Presets shown"}));
    // Being a special folder changes the shown name but not the path, which keeps the letters
    // "BRUSHES" found on disk.
    TBrowserFolder* brushes = runtime->GetSubfolders()[0];
    EXPECT_TRUE(brushes->IsRuntime());
    EXPECT_EQ(brushes->GetFamily(), family.Get());
    EXPECT_EQ(Text(brushes->GetPath()), tmp / "App\\Runtime\\Plugin\\BRUSHES\\");
    // Its own subfolders are plain, and its name stays the one it was given.
    brushes->UpdateDisplayName();
    EXPECT_EQ(Text(brushes->GetDisplayName()), "Brushes shown");
}

// ---- the scan and the description file

class ScanningFolders : public BrowserGroups {
protected:
    // The base set-up has to run first. The family and the group made here are what Scanned relies
    // on.
    void SetUp() override
    {
        BrowserGroups::SetUp();
        fFamily = Registered();
        fGroup = Group();
    }
    // Adds the folder to the fixture's group, gives it the family and then scans it, in that
    // order, because the listed files take their family from the folder. Passing false scans the
    // files and the description file but leaves the subfolders unbuilt.
    TKRCountedPtr<TBrowserFolder> Scanned(const std::string& name)
    {
        TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / name);
        folder->SetFamilyObject(fFamily);
        folder->Rescan(false);
        return folder;
    }
    std::string DescriptionPath(const std::string& name) const
    {
        return tmp / (name + "\\" + kDescriptionFile);
    }

    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
};

TEST_F(ScanningFolders, DescribedFilesComeFirstInDescriptionOrderThenTheOthers)
{
    // Lists m and z but not a, so sorting by name alone would give a different result from the
    // expected m, z, a.
    const std::string text = Description({"m.prs", "z.prs"});
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr},
                                        {"F\\a.prs", "a"},
                                        {"F\\m.prs", "m"},
                                        {"F\\note.txt", "n"},
                                        {"F\\z.prs", "z"},
                                        {"F\\sub", nullptr},
                                        {"F\\Folder Info.txt", text.c_str()}}));
    TKRCountedPtr<TBrowserFolder> folder = Scanned("F");
    EXPECT_EQ(Text(folder->GetDisplayName()), "Described");
    // note.txt and the description file itself lie in the folder too, but neither is listed as a
    // file of it.
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"m.prs", "z.prs", "a.prs"}));
    TBrowserFile* m = folder->GetFiles()[0];
    EXPECT_TRUE(m->IsDescribed());
    EXPECT_EQ(Text(m->GetDisplayName()), "Shown m.prs");
    EXPECT_EQ(Text(m->GetComment()), "about m.prs");
    EXPECT_TRUE(m->IsDemo());
    TBrowserFile* a = folder->GetFiles()[2];
    EXPECT_FALSE(a->IsDescribed());
    // Without a description the shown name is the file name less its extension, so "a.prs" becomes
    // "a".
    EXPECT_EQ(Text(a->GetDisplayName()), "a");
    EXPECT_TRUE(a->IsValid());
    TKRDynamicString path;
    a->GetPath(path);
    EXPECT_EQ(Text(path), tmp / "F\\a.prs");
    EXPECT_EQ(a->GetFamily(), fFamily.Get());
    EXPECT_EQ(folder->GetSubfolders().GetCount(), 0u) << "not asked for";
    // Scanned again: the same files once each.
    folder->Rescan(false);
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"m.prs", "z.prs", "a.prs"}));
}

TEST_F(ScanningFolders, ADescribedFileThatIsGoneIsNotAddedAndDropsOnWriting)
{
    // "gone.prs" is described but never created, while "new.prs" below is created but not
    // described: the two ways the description and the disk can disagree.
    const std::string text = Description({"gone.prs", "here.prs"});
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr},
                                        {"F\\here.prs", "h"},
                                        {"F\\new.prs", "n"},
                                        {"F\\Folder Info.txt", text.c_str()}}));
    TKRCountedPtr<TBrowserFolder> folder = Scanned("F");
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"here.prs", "new.prs"}));
    folder->WriteDescriptionFile();
    // The entry for gone.prs has dropped out and new.prs has gained one filled with defaults: the
    // name without its extension, an empty comment and demo 0. The text opens with a space and a
    // brace, with no key before them.
    EXPECT_EQ(KRReadWholeFile(DescriptionPath("F")),
              " {\r\nname \"Described\"\r\nfile {\r\nfNam \"here.prs\"\r\ndNam \"Shown "
              "here.prs\"\r\ncomm \"about here.prs\"\r\ndemo 1\r\n}\r\nfile {\r\nfNam "
              "\"new.prs\"\r\ndNam \"new\"\r\ncomm \"\"\r\ndemo 0\r\n}\r\n}\r\n");
    // The three are here.prs, new.prs and the description file.
    EXPECT_EQ(NamesIn(Dir("F")).size(), 3u) << "no temporary file is left beside it";
    // What was written reads back as the same descriptions.
    folder->Rescan(false);
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"here.prs", "new.prs"}));
    // Before the write this file had no description. It counts as described now because the write
    // gave it an entry, even one that holds defaults.
    EXPECT_TRUE(folder->GetFiles()[1]->IsDescribed());
}

TEST_F(ScanningFolders, AnUnreadableDescriptionFileIsReportedWithItsPathAndTheScanGoesOn)
{
    // The description breaks off inside a quoted name, so the reader reaches the end of the file
    // in the middle of a token.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr},
                                        {"F\\a.prs", "a"},
                                        {"F\\Folder Info.txt", "{\r\nfile {\r\nfNam \"a.prs"}}));
    // Has to exist before the scan, because the alert is raised during it.
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TBrowserFolder> folder = Scanned("F");
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Cannot read " + DescriptionPath("F"));
    // The file is found on disk although its entry could not be read: a broken description costs
    // the descriptions, not the listing.
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"a.prs"}));
    EXPECT_EQ(Text(folder->GetDisplayName()), "F") << "no name could be read";
}

TEST_F(ScanningFolders, NamesThatLeadOutOfTheFolderAreNoFilesOfItAndAreNotWrittenBack)
{
    // Covers a step to the parent, a path into a subfolder, a drive path, a path from the root,
    // and the two dot names.
    const std::vector<std::string> unsafe = {"..\\x.prs", "sub\\x.prs", "C:\\x.prs",
                                             "/x",        ".",          ".."};
    std::vector<std::string> entries = unsafe;
    entries.push_back("in.prs");
    const std::string text = Description(entries);
    // Real files lie at the parent's x.prs and at sub\x.prs, so those two names cannot be turned
    // down merely because nothing is there.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"x.prs", "outside"},
                                        {"F", nullptr},
                                        {"F\\in.prs", "i"},
                                        {"F\\sub", nullptr},
                                        {"F\\sub\\x.prs", "below"},
                                        {"F\\Folder Info.txt", text.c_str()}}));
    TKRCountedPtr<TBrowserFolder> folder = Scanned("F");
    EXPECT_EQ(FileNames(*folder), (std::vector<std::string>{"in.prs"}));
    for (uint32_t i = 0; i < folder->GetFiles().GetCount(); ++i) {
        TKRDynamicString path;
        folder->GetFiles()[i]->GetPath(path);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the path begins with the folder's own path.
        EXPECT_EQ(Text(path).rfind(tmp / "F\\", 0), 0u) << Text(path);
    }
    // Of the seven entries one is left, so the other names are already dropped from the
    // descriptions and not just from the file list.
    ASSERT_EQ(folder->GetDescriptions().GetCount(), 1u);
    folder->WriteDescriptionFile();
    const std::string written = KRReadWholeFile(DescriptionPath("F"));
    EXPECT_NE(written.find("fNam \"in.prs\""), std::string::npos);
    // Searches for the name in its escaped form, since that is how it would stand in the written
    // text.
    for (const std::string& name : unsafe)
        EXPECT_EQ(written.find("fNam \"" + Escaped(name) + "\""), std::string::npos) << name;
    EXPECT_EQ(KRReadWholeFile(tmp / "x.prs"), "outside");
}

TEST_F(ScanningFolders, AFailedDescriptionWriteLeavesTheOldFile)
{
    // Describes a.prs but not b.prs. A write that succeeded would add an entry for b, so an
    // unchanged file shows that nothing was replaced.
    const std::string text = Description({"a.prs"});
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr},
                                        {"F\\a.prs", "a"},
                                        {"F\\b.prs", "b"},
                                        {"F\\Folder Info.txt", text.c_str()}}));
    TKRCountedPtr<TBrowserFolder> folder = Scanned("F");
    ASSERT_EQ(folder->GetFiles().GetCount(), 2u);
    {
        // The inner scope ends the failing factory's life before the file is read back below.
        KRFailingFileFactory files;
        files.failWriteAt = 1;
        const RaisedError raised = Raised([&] { folder->WriteDescriptionFile(); });
        EXPECT_EQ(raised.code, KRErrDiskFull);
        // Shows that the writing really got as far as a file made by this factory, so the error
        // was not raised earlier.
        EXPECT_GT(files.MostWrites(), 0u);
    }
    EXPECT_EQ(KRReadWholeFile(DescriptionPath("F")), text);
    // The three are a.prs, b.prs and the description file.
    EXPECT_EQ(NamesIn(Dir("F")).size(), 3u) << "no temporary file is left";
}

TEST_F(ScanningFolders, TheRowsOfATreeFollowTheSubfoldersDepthFirst)
{
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"T", nullptr},
                                        {"T\\b", nullptr},
                                        {"T\\a", nullptr},
                                        {"T\\a\\a2", nullptr},
                                        {"T\\a\\a1", nullptr}}));
    // No scan is called on this folder before the tree is asked for, so the rows depend on
    // AddRowsToTree finding the subfolders itself.
    TKRCountedPtr<TBrowserFolder> top = Folder(fGroup, tmp / "T");
    TKRCountedPtr<TKFHierarchicalListPart> tree;
    TKFHierarchicalListPart::Create(tree);
    TKRClassArray<TKRString255> root;
    root.Append(TKRString255("T"));
    const uint32_t rootRow = tree->AppendItem(root, true, false);
    TBrowserTreeContext context;
    // The context carries the row under which the folder's rows are hung, here the root row
    // appended just before.
    context.row = rootRow;
    top->AddRowsToTree(&context, tree);
    std::vector<std::string> rows;
    // Row ids rise by one in the order the rows were appended, so counting up from 1 until an id
    // is not found visits the rows in that order. The root comes before them and is left out.
    for (uint32_t id = 1; tree->FindItem(id); ++id) {
        THierarchicalListItem* item = tree->FindItem(id);
        rows.push_back(std::to_string(item->GetDepth()) + " " + Text(item->texts[0]));
    }
    // a is row 1, its children a1 and a2 are rows 2 and 3, and b is row 4. Listing level by level
    // would have put b second.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 a", "2 a1", "2 a2", "1 b"}));
    ASSERT_EQ(context.rowFolders.GetCount(), 4u);
    EXPECT_EQ(Text(context.rowFolders[1]->GetDisplayName()), "a1");
    // rowFolders and rowIds run side by side: index 3 is b in the one and its row id 4 in the
    // other.
    EXPECT_EQ(context.rowIds[3], 4u);
    EXPECT_TRUE(tree->FindItem(1)->canHaveChildren);
    EXPECT_FALSE(tree->FindItem(4)->canHaveChildren);
    // A missing context is refused with an error. The line number it carries is compared as well,
    // so it has to stay as it is.
    const RaisedError raised = Raised([&] { top->AddRowsToTree(nullptr, tree); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.line, 122);
}

TEST_F(ScanningFolders, MarkingATreeMarksEverySubfolderForARescan)
{
    ASSERT_TRUE(KRMakeTree(
        tmp.Path(),
        {{"T", nullptr}, {"T\\a", nullptr}, {"T\\a\\deep", nullptr}, {"T\\a\\deep\\f.prs", "f"}}));
    TKRCountedPtr<TBrowserFolder> top = Folder(fGroup, tmp / "T");
    top->SetFamilyObject(fFamily);
    // The marking has to build the subfolders on its way down, since nothing was scanned before
    // it; the two counts below depend on that.
    top->MarkTree();
    ASSERT_EQ(top->GetSubfolders().GetCount(), 1u);
    TBrowserFolder* a = top->GetSubfolders()[0];
    ASSERT_EQ(a->GetSubfolders().GetCount(), 1u);
    TBrowserFolder* deep = a->GetSubfolders()[0];
    EXPECT_TRUE(a->NeedsRescan());
    EXPECT_TRUE(deep->NeedsRescan());
    // Scans because the folder is marked, and clears the mark, so a second call would find nothing
    // to do.
    deep->RescanIfNeeded();
    EXPECT_FALSE(deep->NeedsRescan());
    EXPECT_EQ(FileNames(*deep), (std::vector<std::string>{"f.prs"}));
    // The cast holds because the files of this folder are made by the test family. It gives access
    // to the counter of dropped previews.
    auto* file = static_cast<TestFile*>(deep->GetFiles()[0]);
    deep->SetPreviewsLoaded(true);
    // Passes the drop on to each file and clears the folder's loaded flag; with one file, the
    // counter goes from 0 to 1.
    deep->DropPreviews();
    EXPECT_EQ(file->drops, 1);
    EXPECT_FALSE(deep->ArePreviewsLoaded());
    // The pointer came out of the folder's list without a reference of its own, so nothing uses it
    // after this call.
    deep->RemoveFile(file);
    EXPECT_EQ(deep->GetFiles().GetCount(), 0u);
}

TEST_F(ScanningFolders, TheFolderAnswersItsInterface)
{
    // The folder does not exist on disk, which is why the interface reports no subfolders at the
    // end.
    TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / "none");
    TKRCountedPtr<IBrowserFolder> side;
    ASSERT_EQ(folder->QueryInterface(g_BrowserFolderInterfaceID, &side), KRNoErr);
    ASSERT_NE(side, nullptr);
    // Set through the interface and read through the class, which shows that both reach the same
    // state.
    side->SetUserFlag(3);
    EXPECT_EQ(folder->GetUserFlag(), 3);
    EXPECT_FALSE(side->HasSubfolders());
}

} // namespace
