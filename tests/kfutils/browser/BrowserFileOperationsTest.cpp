// What a browser file does on disk: renaming (never deleting itself or losing a file),
// duplicating under free names, deleting, copying and moving with their alerts, the
// entry dialog's refused characters, a new file from dropped data, files taken from
// other folders, and the edit, delete and duplicate actions of the deferred pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "KRReplacingFile.h"
#include "browser/BrowserActions.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFDragDrop.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedDialogs.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Runs browser file operations on real folders in a temporary tree and compares the returned
// answer, the names and bytes on disk and the alerts shown. The fixture puts two folders, F and G,
// in one group with one preset family, and works with scripted dialogs and alerts, so an answer
// has to be scripted before the call that asks. In those scripts 0 agrees and 1 refuses. Dropped
// objects come from a drag that hands out a single flavour. A second fixture adds a recording part
// and runs edit, delete and duplicate as posted actions.
constexpr uint32_t kBrowserFileOperationsClass = KFCode("clsA");

// The content of a file the preset family takes as its own, told apart by its comment.
std::string Valid(const std::string& tag)
{
    // The three bytes are the UTF-8 byte order mark. The literal is split after them because the b
    // of "brow" is a hex digit and would otherwise be read as part of the last escape.
    return "\xEF\xBB\xBF"
           "brow {\r\nkind clsA\r\ncomm \"" +
           tag + "\"\r\n}\r\n";
}

// Deletes behind the back of the browser objects, so that a test can make a later operation fail.
// The second step runs only when the path was taken, and true means that both succeeded.
bool Remove(const std::string& path, bool isFolder = false)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    return file->SetPathName(path.c_str(), isFolder) == KRNoErr && file->Delete() == KRNoErr;
}

// A drag that hands out one object for one flavour.
class OneObjectDrag : public TKRCountedObject, public IKFDropCandidate {
public:
    // The object is kept as a plain pointer without a reference, so it must outlive the drag.
    OneObjectDrag(uint32_t flavor, IKRUnknown* object) : fFlavor(flavor), fObject(object) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override
    {
        // Requests are recorded before the flavour is checked, so refused ones are listed too.
        asked.push_back(flavor);
        modes.push_back(reserved);
        // A result of 1 declines and leaves data untouched; 0 means that data was set.
        if (flavor != fFlavor)
            return 1;
        // No reference is added for the receiver.
        data = fObject;
        return 0;
    }
    IKRUnknown* GetSource(IKRUnknown*& source) override { return source = nullptr; }
    void GetFlavors(TKRArray<uint32_t>&) override {}

    std::vector<uint32_t> asked;
    std::vector<int32_t> modes;

private:
    uint32_t fFlavor;
    IKRUnknown* fObject;
};

class FileOperations : public BrowserTest {
protected:
    // The base goes first, as the steps below build on its temporary tree. Both folders get the
    // same family, so a file of one is acceptable to the other. A failed assertion here only
    // leaves this function, with the folders still null.
    void SetUp() override
    {
        BrowserTest::SetUp();
        NewBrowserPresetFamily(-1, -1, KFCode("Gcom"), kBrowserFileOperationsClass, -1, fFamily);
        fFamily->Init();
        fGroup = Group();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"G", nullptr}}));
        fFolder = Folder(fGroup, tmp / "F");
        fFolder->SetFamilyObject(fFamily);
        fOther = Folder(fGroup, tmp / "G");
        fOther->SetFamilyObject(fFamily);
        for (int32_t id :
             {KFBrowserNamePart, KFBrowserCommentPart, KFBrowserPathPart, KFBrowserTypePart}) {
            // Each dialog field gets a real edit part under its id. Type writes into these parts,
            // and a test can read back what a dialog offers.
            TKRCountedPtr<TKFEditTextPart> part;
            TKFEditTextPart::Create(part);
            KFScriptedDialogs::parts[id] = part.Get();
        }
        KFScriptedDialogs::available = {KFBrowserEditInfoDialog};
    }
    std::string In(const std::string& folder, const std::string& name) const
    {
        // The escaped backslash is one separator: In("F", "x.prs") gives the tree's path followed
        // by F\x.prs.
        return tmp / (folder + "\\" + name);
    }
    // A file of F on disk and in the folder's list.
    TKRCountedPtr<TBrowserFile> Added(const std::string& name, const std::string& bytes)
    {
        // An ASSERT macro cannot be used in a function that returns a value, so a failed write is
        // recorded and the function goes on.
        EXPECT_TRUE(KRWriteWholeFile(In("F", name), bytes));
        TKRCountedPtr<TBrowserFile> file;
        fFolder->AddFile(TKRDynamicString(In("F", name).c_str()), file, false, false);
        return file;
    }
    static void Type(int32_t id, const char* text)
    {
        TKRDynamicString value(text);
        KFScriptedDialogs::parts[id]->SetValue(&value, KFValueTypeString, false, false);
    }
    std::vector<std::string> Messages() const
    {
        // Collects the messages of all alerts recorded since the list was last cleared. Scripting
        // an answer does not clear it, so a test that wants only newer messages clears the list
        // itself.
        std::vector<std::string> out;
        for (const auto& alert : fAlerts.alerts)
            out.push_back(alert.message);
        return out;
    }

    // Members are destroyed in reverse order, so the folders, the group and the family go before
    // the alert presenter, the stream service and the dialogs they may still use.
    KFScriptedDialogs fDialogs;
    ScriptedStreamService fService;
    KFRecordingAlertPresenter fAlerts;
    TKRCountedPtr<TBrowserFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserFolder> fFolder;
    TKRCountedPtr<TBrowserFolder> fOther;
};

TEST_F(FileOperations, RenamingNeverLosesAFile)
{
    // Gives abc.prs the display name "Fancy", which shares nothing with its file name.
    const std::string description = "{\r\nname \"F\"\r\nfile {\r\nfNam \"abc.prs\"\r\n"
                                    "dNam \"Fancy\"\r\ncomm \"\"\r\ndemo 0\r\n}\r\n}\r\n";
    // Where a rename succeeds, the first of the names must be the new one, because the checks
    // below use it as the target. The expected bytes are read only when the rename succeeds or
    // another file is there, so the other rows leave them empty.
    const struct {
        const char* what;
        bool described;
        const char* newName;
        bool otherThere;
        int32_t answer; // to the replace question; -1: none asked
        bool refuseReplace;
        bool renamed;
        std::vector<std::string> names;    // of F afterwards (the description file left out)
        std::vector<std::string> messages; // shown, % the folder's path
        std::string bytesOfTarget;
    } cases[] = {
        {"the display name in other letters",
         false,
         "ABC",
         false,
         -1,
         false,
         false,
         {"abc.prs"},
         {},
         ""},
        {"a described file's own name in other letters",
         true,
         "ABC",
         false,
         -1,
         false,
         true,
         {"ABC.prs"},
         {},
         Valid("mine")},
        {"another file, replaced once agreed",
         false,
         "other",
         true,
         0,
         false,
         true,
         {"other.prs"},
         {"Replace the file %other.prs?"},
         Valid("mine")},
        {"another file, kept when refused",
         false,
         "other",
         true,
         1,
         false,
         false,
         {"abc.prs", "other.prs"},
         {"Replace the file %other.prs?"},
         Valid("theirs")},
        {"a replacement that fails",
         false,
         "other",
         true,
         0,
         true,
         false,
         {"abc.prs", "other.prs"},
         {"Replace the file %other.prs?", "Cannot rename to %other.prs"},
         Valid("theirs")},
        {"a name the system refuses",
         false,
         "bad*name",
         false,
         -1,
         false,
         false,
         {"abc.prs"},
         {"Cannot rename to %bad*name.prs"},
         ""},
        {"a free name", false, "new", false, -1, false, true, {"new.prs"}, {}, Valid("mine")},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works in a folder of its own, R0 to R6, so files left by one cannot collide
        // with those of the next.
        const std::string R = "R" + std::to_string(index++);
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{R.c_str(), nullptr}}));
        ASSERT_TRUE(KRWriteWholeFile(In(R, "abc.prs"), Valid("mine")));
        if (c.otherThere) {
            ASSERT_TRUE(KRWriteWholeFile(In(R, "other.prs"), Valid("theirs")));
        }
        if (c.described) {
            ASSERT_TRUE(KRWriteWholeFile(In(R, kDescriptionFile), description));
        }
        TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / R);
        folder->SetFamilyObject(fFamily);
        // The scan comes after all files are written, because the list and the description are
        // both taken from the disk here.
        folder->Rescan(false);
        // The description file is not counted: the described case has two files on disk and one in
        // the list.
        ASSERT_EQ(folder->GetFiles().GetCount(), 1u + (c.otherThere ? 1u : 0u));
        TBrowserFile* file = nullptr;
        // The file is looked up by name, so the test does not depend on the order of the list.
        for (uint32_t i = 0; i < folder->GetFiles().GetCount(); ++i)
            if (Text(folder->GetFiles()[i]->GetFileName()) == "abc.prs")
                file = folder->GetFiles()[i];
        ASSERT_NE(file, nullptr);
        // The display name decides the first two cases. "ABC" differs from "abc" only in case and
        // changes nothing, while against "Fancy" it is a new name and the file is renamed.
        ASSERT_EQ(Text(file->GetDisplayName()), c.described ? "Fancy" : "abc");
        fAlerts.alerts.clear();
        // Only cases that expect the replace question script an answer. The failing replacement
        // shows two alerts but needs one answer, as its second alert only reports.
        if (c.answer >= 0)
            fAlerts.Script({c.answer});
        // Held by pointer so that the refusal exists only in the case that wants it and can be
        // ended right after the rename, before the disk is examined.
        std::unique_ptr<RefusingReplacement> refusing;
        if (c.refuseReplace) {
            refusing = std::make_unique<RefusingReplacement>();
            refusing->replace = KRErrAccessDenied;
        }
        EXPECT_EQ(file->RenameFile(TKRDynamicString(c.newName)), c.renamed);
        refusing.reset();
        std::vector<std::string> names;
        for (const std::string& name : NamesIn(tmp / R))
            if (name != kDescriptionFile)
                names.push_back(name);
        // The expected lists are written in alphabetical order, so the names found are sorted to
        // match.
        std::sort(names.begin(), names.end());
        // Which letters the disk keeps for a name changed only in case is the
        // platform's (Wine keeps the old ones): the file is the same either way.
        auto upper = [](std::vector<std::string> list) {
            // toupper is undefined for negative values other than EOF, which a plain char above
            // 127 can be; hence the detour through unsigned char.
            for (std::string& name : list)
                for (char& ch : name)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return list;
        };
        EXPECT_EQ(upper(names), upper(c.names));
        std::vector<std::string> messages;
        // The loop works on a copy, so the table stays as it is. In the third case "%other.prs"
        // becomes the path of R2 followed by other.prs. Each message in the table must hold a %,
        // since replace throws when find comes back empty-handed.
        for (std::string message : c.messages)
            messages.push_back(message.replace(message.find('%'), 1, tmp / (R + "\\")));
        EXPECT_EQ(Messages(), messages);
        if (c.renamed) {
            // The object must follow the rename: its name, and below that the path it builds, have
            // to lead to the moved bytes.
            EXPECT_EQ(Text(file->GetFileName()), c.names[0]);
            EXPECT_EQ(KRReadWholeFile(In(R, c.names[0])), c.bytesOfTarget);
            TKRDynamicString path;
            file->GetPath(path);
            EXPECT_EQ(KRReadWholeFile(Text(path)), c.bytesOfTarget) << "the file reads by its name";
        } else {
            // After a failed or refused rename the object still has its former name and its bytes
            // are in place. When a replacement was attempted, the other file must have kept its
            // bytes as well.
            EXPECT_EQ(Text(file->GetFileName()), "abc.prs");
            EXPECT_EQ(KRReadWholeFile(In(R, "abc.prs")), Valid("mine"));
            if (c.otherThere) {
                EXPECT_EQ(KRReadWholeFile(In(R, "other.prs")), c.bytesOfTarget);
            }
        }
        // The group lives through the whole loop, so each case takes its folder out again.
        fGroup->RemoveFolder(folder);
    }
}

TEST_F(FileOperations, DuplicatesTakeTheFirstFreeCopyName)
{
    TKRCountedPtr<TBrowserFile> file = Added("x.prs", "content");
    TKRDynamicString first, second;
    // The first call finds "x copy.prs" free. The second finds it taken and goes on to "x copy
    // 2.prs", so numbering starts at 2. Each call hands back the full path of its copy.
    EXPECT_TRUE(file->Duplicate(first, true));
    EXPECT_TRUE(file->Duplicate(second, true));
    EXPECT_EQ(Text(first), In("F", "x copy.prs"));
    EXPECT_EQ(Text(second), In("F", "x copy 2.prs"));
    EXPECT_EQ(KRReadWholeFile(In("F", "x copy.prs")), "content");
    EXPECT_EQ(KRReadWholeFile(In("F", "x copy 2.prs")), "content");
    EXPECT_EQ(KRReadWholeFile(In("F", "x.prs")), "content");
    EXPECT_TRUE(fAlerts.alerts.empty()) << "free names need no question";
    // A copy the file layer cannot make is reported.
    TKRCountedPtr<TBrowserFile> gone = Added("y.prs", "y");
    // The browser object stays while its file goes from the disk, which leaves the copy nothing to
    // read.
    ASSERT_TRUE(Remove(In("F", "y.prs")));
    // The marker text shows that a failed duplicate does not write to its out parameter.
    TKRDynamicString path("unchanged");
    EXPECT_FALSE(gone->Duplicate(path, true));
    EXPECT_EQ(Text(path), "unchanged");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot duplicate as " + In("F", "y copy.prs")});
}

TEST_F(FileOperations, DeletingAsksFirstAndARefusalKeepsTheFile)
{
    TKRCountedPtr<TBrowserFile> file = Added("d.prs", "d");
    // The same object is asked twice: the refused call must leave the file in a state where the
    // agreed one can still delete it.
    fAlerts.Script({1});
    EXPECT_FALSE(file->DeleteFile(true));
    EXPECT_EQ(KRReadWholeFile(In("F", "d.prs")), "d");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Delete " + In("F", "d.prs") + "?"});
    fAlerts.Script({0});
    EXPECT_TRUE(file->DeleteFile(true));
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{});
    // The object outlives its file, so the call can be repeated; with nothing left on disk the
    // answer is false.
    EXPECT_FALSE(file->DeleteFile(false)) << "a file that is gone is not deleted again";
}

TEST_F(FileOperations, CopyingAndMovingIntoAnotherFolderAndTheirFailures)
{
    TKRCountedPtr<TBrowserFile> file = Added("c.prs", "c");
    // The second argument chooses between copying (false) and moving (true). A copy leaves the
    // source in F, and no question comes up while G has no file of that name.
    EXPECT_TRUE(file->CopyOrMoveTo(fOther, false, true));
    EXPECT_EQ(KRReadWholeFile(In("G", "c.prs")), "c");
    EXPECT_EQ(KRReadWholeFile(In("F", "c.prs")), "c");
    // The copy is there now: replacing it is asked, and refused nothing moves.
    fAlerts.Script({1});
    EXPECT_FALSE(file->CopyOrMoveTo(fOther, true, true));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Replace " + In("G", "c.prs") + "?"});
    EXPECT_EQ(KRReadWholeFile(In("F", "c.prs")), "c");
    // Other bytes are put in the target first. Both files held "c" until now, so without this a
    // replacement could not be told from a file left alone.
    ASSERT_TRUE(KRWriteWholeFile(In("G", "c.prs"), "older"));
    fAlerts.Script({0});
    EXPECT_TRUE(file->CopyOrMoveTo(fOther, true, true));
    EXPECT_EQ(KRReadWholeFile(In("G", "c.prs")), "c");
    // The agreed move has taken the source off the disk.
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{});

    // Into a folder that is not on the disk: copy and move fail with their items.
    TKRCountedPtr<TBrowserFile> kept = Added("k.prs", "k");
    // The folder exists while its path is set and is removed only afterwards, so it is the copy
    // and the move that meet the missing directory.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"nowhere", nullptr}}));
    TKRCountedPtr<TBrowserFolder> missing;
    NewBrowserFolder(fGroup, true, missing);
    missing->SetPath(TKRDynamicString((tmp / "nowhere").c_str()));
    ASSERT_TRUE(Remove(tmp / "nowhere", true));
    // Drops the replace questions from above, so that just the two failure reports are compared.
    fAlerts.alerts.clear();
    EXPECT_FALSE(kept->CopyOrMoveTo(missing, false, true));
    EXPECT_FALSE(kept->CopyOrMoveTo(missing, true, true));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot copy to " + In("nowhere", "k.prs"),
                                                    "Cannot move to " + In("nowhere", "k.prs")}));
    // One button is enough, as the alert reports a failure and leaves nothing to choose.
    EXPECT_EQ(fAlerts.alerts[0].titles, std::vector<std::string>{"OK"});
    EXPECT_EQ(KRReadWholeFile(In("F", "k.prs")), "k");
    // No target folder at all is answered with false.
    EXPECT_FALSE(kept->CopyOrMoveTo(nullptr, false, true));
}

TEST_F(FileOperations, TakingAFileMovesItOutOfItsFolderAndTheFoldersOwnFileIsNoDrop)
{
    TKRCountedPtr<TBrowserFile> file = Added("t.prs", "t");
    // The file is handed over as its counted-object base. The drag holds no reference, so the
    // local pointer has to keep the file alive during the drops.
    OneObjectDrag drag(KFCode("Gcom"), static_cast<TKRCountedObject*>(file.Get()));
    // A file dropped on the folder it already belongs to is declined and stays in the list.
    EXPECT_FALSE(fFolder->AcceptDrop(&drag, KFCode("Gcom"), 1));
    // The folder asked the drag once and passed its own drop mode, 1, on as the reserved argument.
    EXPECT_EQ(drag.modes, (std::vector<int32_t>{1}));
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 1u);
    EXPECT_TRUE(fOther->AcceptDrop(&drag, KFCode("Gcom"), 1)) << "mode 1 moves";
    // The move shows in two places: the source folder's list has lost the file, and so has its
    // directory.
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 0u);
    EXPECT_EQ(KRReadWholeFile(In("G", "t.prs")), "t");
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{});
    TKRCountedPtr<TBrowserFile> copied = Added("u.prs", "u");
    // With false as the second argument the file is copied, so the list of F keeps its entry.
    EXPECT_TRUE(fOther->TakeFile(copied, false));
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 1u) << "a copy stays in its folder";
    EXPECT_EQ(KRReadWholeFile(In("G", "u.prs")), "u");
}

TEST_F(FileOperations, ANameWithARefusedCharacterShowsTheAlertAndThenTheDialogAgain)
{
    TKRCountedPtr<TBrowserFile> file;
    // This file is not given a path, so its name comes from the dialog alone. That is why "plain"
    // is expected below without an extension.
    fFamily->CreateFile(fFolder, file);
    int runs = 0;
    KFScriptedDialogs::confirm = true;
    // The callback runs each time the dialog is shown. The first run types a name with a colon,
    // the second an acceptable one, so a run count of 2 proves that the dialog came back once.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        ++runs;
        Type(KFBrowserNamePart, runs == 1 ? "a:b" : "plain");
        Type(KFBrowserCommentPart, "said");
    };
    // Answer 0 returns to the dialog; the loop below answers 1, which gives up.
    fAlerts.Script({0});
    EXPECT_TRUE(file->EditInfo());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Names hold none of \\ / : * ? \" < > |"});
    EXPECT_EQ(Text(file->GetFileName()), "plain");
    EXPECT_EQ(Text(file->GetDisplayName()), "plain");
    // The comment must arrive in both places, the file's own and the one in its information block.
    EXPECT_EQ(Text(file->GetComment()), "said");
    EXPECT_EQ(Text(file->GetInfo().comment), "said");

    // Every refused character; an alert answered otherwise ends the editing.
    for (const char* name : {"q\"", "s*", "t/", "c:", "l<", "g>", "w?", "b\\", "p|"}) {
        runs = 0;
        fAlerts.alerts.clear();
        // The callback refers to the loop's name and to the run counter, so it is set anew for
        // each character and is used only within that round.
        KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
            ++runs;
            Type(KFBrowserNamePart, name);
        };
        fAlerts.Script({1});
        EXPECT_FALSE(file->EditInfo()) << name;
        EXPECT_EQ(runs, 1) << name;
        EXPECT_EQ(fAlerts.alerts.size(), 1u) << name;
    }
    // After nine abandoned edits the name is still the one accepted before the loop.
    EXPECT_EQ(Text(file->GetFileName()), "plain") << "nothing taken";
}

TEST_F(FileOperations, ANewFileFromDroppedDataIsNamedAndSavedOrNothingIsWritten)
{
    // Value 3 and the name "Dropped" can be recognised later in the saved text and in the dialog.
    TKRCountedPtr<TestComponent> component =
        TestComponent::Make(kBrowserFileOperationsClass, 3, "Dropped");
    // The drag keeps a bare pointer; the component held above stays alive for both attempts.
    OneObjectDrag drag(kBrowserFileOperationsClass, static_cast<IComponent*>(component.Get()));
    KFScriptedDialogs::confirm = false;
    std::string shownName;
    // The offered name can only be seen while the dialog is open, since a cancelled attempt leaves
    // no file to look at.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        TKRDynamicString text;
        KFScriptedDialogs::parts[KFBrowserNamePart]->GetValue(&text, KFValueTypeString);
        shownName = Text(text);
    };
    EXPECT_FALSE(fFamily->NewFileFromData(fFolder, &drag, kBrowserFileOperationsClass, 0));
    EXPECT_EQ(shownName, "Dropped") << "the component's name is offered";
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{});
    // An empty call list shows that the component's write was not even begun.
    EXPECT_TRUE(fService.calls.empty()) << "nothing written";

    KFScriptedDialogs::confirm = true;
    // The same drag serves again. Nothing is typed, so the offered name is taken, and the saved
    // file carries the extension .prs.
    EXPECT_TRUE(fFamily->NewFileFromData(fFolder, &drag, kBrowserFileOperationsClass, 0));
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"Dropped.prs"});
    const std::string saved = KRReadWholeFile(In("F", "Dropped.prs"));
    // The outer clsA is the key of the block and the inner one the class of the component, whose
    // value 3 follows.
    EXPECT_NE(saved.find("clsA {\r\nclsA {\r\nvalu 3\r\n}\r\n}\r\n"), std::string::npos);
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 0u) << "the caller refreshes the folder";
}

TEST_F(FileOperations, AChangedCommentIsSavedAndARefusedSaveKeepsTheOldOne)
{
    // A lone pair of braces is not content that can be read, so the first attempt fails before any
    // question is asked.
    Added("n.prs", "{}");
    TKRCountedPtr<TBrowserFile> file(fFolder->GetFiles()[0]);
    // A file that does not read keeps its comment and says so.
    EXPECT_FALSE(file->SetNameAndComment(file->GetDisplayName(), TKRDynamicString("new")));
    EXPECT_TRUE(file->GetComment().IsEmpty());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot save " + In("F", "n.prs")});
    // An empty file does read, so from here on the result depends on the answer to the replace
    // question.
    ASSERT_TRUE(KRWriteWholeFile(In("F", "n.prs"), ""));
    fAlerts.alerts.clear();
    fAlerts.Script({1});
    EXPECT_FALSE(file->SetNameAndComment(file->GetDisplayName(), TKRDynamicString("new")));
    EXPECT_TRUE(file->GetComment().IsEmpty()) << "the refused save put the old one back";
    EXPECT_EQ(KRReadWholeFile(In("F", "n.prs")), "");
    fAlerts.Script({0});
    // Name and comment change in one call with one scripted answer, and the folder ends up with
    // m.prs alone, holding the new comment.
    EXPECT_TRUE(file->SetNameAndComment(TKRDynamicString("m"), TKRDynamicString("new")));
    EXPECT_EQ(Text(file->GetComment()), "new");
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"m.prs"});
    EXPECT_NE(KRReadWholeFile(In("F", "m.prs")).find("comm \"new\""), std::string::npos);
}

TEST_F(FileOperations, ADescribedFileChangesItsEntryAndAMissingEntryRaises)
{
    ASSERT_TRUE(KRWriteWholeFile(In("F", "e.prs"), ""));
    ASSERT_TRUE(KRWriteWholeFile(In("F", kDescriptionFile),
                                 "{\r\nname \"F\"\r\nfile {\r\nfNam \"e.prs\"\r\ndNam \"Shown\"\r\n"
                                 "comm \"was\"\r\ndemo 0\r\n}\r\n}\r\n"));
    // The scan reads the description together with the files, which is what marks e.prs as
    // described.
    fFolder->Rescan(false);
    ASSERT_EQ(fFolder->GetFiles().GetCount(), 1u);
    TBrowserFile* file = fFolder->GetFiles()[0];
    ASSERT_TRUE(file->IsDescribed());
    file->SetDisplayName(TKRDynamicString("Other"));
    file->SetComment(TKRDynamicString("now"));
    // The entry in the folder's description is checked rather than the file's getters, because
    // that is where a described file's new texts have to arrive.
    TBrowserDescription* entry = fFolder->FindDescription(TKRDynamicString("e.prs"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry->displayName), "Other");
    EXPECT_EQ(Text(entry->comment), "now");
    EXPECT_EQ(Text(file->GetFileName()), "e.prs") << "a described file keeps its name";

    // This file is marked as described although the description has no entry for stray.prs, so
    // both setters have nothing to change and raise.
    TestFile stray(fFolder, fFamily);
    stray.SetFile(TKRDynamicString(In("F", "stray.prs").c_str()));
    stray.SetDescribed(true);
    const RaisedError name = Raised([&] { stray.SetDisplayName(TKRDynamicString("x")); });
    const RaisedError comment = Raised([&] { stray.SetComment(TKRDynamicString("x")); });
    EXPECT_EQ(name.code, KRErrBadParameter);
    // Both setters raise the same code; the line tells which of them it came from.
    EXPECT_EQ(name.line, 811);
    EXPECT_EQ(comment.code, KRErrBadParameter);
    EXPECT_EQ(comment.line, 835);
    EXPECT_EQ(comment.source, "kfutils/browser/BrowserFile");
}

// ---- the actions of the deferred pass

class FileActions : public FileOperations {
protected:
    void SetUp() override
    {
        FileOperations::SetUp();
        // The actions get this part to report to, and its list of calls shows whether a relayout
        // was asked for.
        TKRCountedPtrOut<RecordingPart>(&fPart).AdoptNew(new RecordingPart);
    }
    void Run(TKFAction* action)
    {
        // Posting only queues the action: one is waiting before the pass and none after it. A
        // failed assertion leaves this helper only, and the calling test goes on.
        app->PostAction(action);
        ASSERT_EQ(app->CountDeferredActions(), 1u);
        app->RunDeferredActions();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
    }
    TKRCountedPtr<RecordingPart> fPart;
};

TEST_F(FileActions, EditingRenamesAndReadsTheFolderAgain)
{
    TKRCountedPtr<TBrowserFile> file = Added("before.prs", Valid("b"));
    KFScriptedDialogs::confirm = true;
    // Stays installed for both runs; in the second one the typed name is thrown away because the
    // dialog is not confirmed.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) { Type(KFBrowserNamePart, "after"); };
    Run(new TBrowserEditFileAction(fPart, file));
    // The disk and the folder's list are compared separately, since a rename without reading the
    // folder again would leave the list behind.
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"after.prs"});
    EXPECT_EQ(FileNames(*fFolder), std::vector<std::string>{"after.prs"});
    EXPECT_EQ(fPart->calls, std::vector<std::string>{"relayout"});
    // Cancelled: nothing changes and the part is left alone.
    KFScriptedDialogs::confirm = false;
    // The folder has been read again, so the second edit takes its file from the present list and
    // not from the earlier pointer.
    TKRCountedPtr<TBrowserFile> current(fFolder->GetFiles()[0]);
    Run(new TBrowserEditFileAction(fPart, current));
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"after.prs"});
    EXPECT_EQ(fPart->calls.size(), 1u);
}

TEST_F(FileActions, DeletingTakesTheFileFromItsFolderOnlyWhenAgreed)
{
    TKRCountedPtr<TBrowserFile> file = Added("d.prs", "d");
    fAlerts.Script({1});
    // A refused delete keeps the file on disk and in the list.
    Run(new TBrowserDeleteFileAction(file, fPart));
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 1u);
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"d.prs"});
    fAlerts.Script({0});
    Run(new TBrowserDeleteFileAction(file, fPart));
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 0u);
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{});
    // The part is laid out again after the refusal too, unlike after a cancelled edit.
    EXPECT_EQ(fPart->calls, (std::vector<std::string>{"relayout", "relayout"}));
}

TEST_F(FileActions, DuplicatingAddsTheCopyToTheFolder)
{
    TKRCountedPtr<TBrowserFile> file = Added("x.prs", "");
    Run(new TBrowserDuplicateFileAction(file, fPart));
    // The copy is added after the existing entries. Duplicating the same file again yields "x copy
    // 2.prs", just as direct calls do.
    EXPECT_EQ(FileNames(*fFolder), (std::vector<std::string>{"x.prs", "x copy.prs"}));
    Run(new TBrowserDuplicateFileAction(file, fPart));
    EXPECT_EQ(FileNames(*fFolder),
              (std::vector<std::string>{"x.prs", "x copy.prs", "x copy 2.prs"}));
    EXPECT_EQ(fPart->calls, (std::vector<std::string>{"relayout", "relayout"}));
}

} // namespace
