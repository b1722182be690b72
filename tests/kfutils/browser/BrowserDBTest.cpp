// The browser database: its 'Brow' block written and read (groups matched, never made),
// the choice of a family through scripted dialogs, the entry-information dialog and the
// view vocabulary's tables.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "KRToken.h"
#include "controls/KFEditTextPart.h"
#include "lists/KFStringListPart.h"
#include "support/KFScriptedDialogs.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Writes the database under its own section key into a UTF-8 memory stream and returns the text,
// so that a test can compare a whole block exactly, down to the CR LF line ends.
std::string WrittenBlock(TBrowserDB& db)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRAttachTokenState(out);
    KRWriteStreamBasedBlock(db, out, db.GetSectionKey());
    return WrittenText(out);
}

// Reads the block's key and then the block, as a reader of a whole file does.
void ReadBlock(TBrowserDB& db, const std::string& text)
{
    TextInput in(text);
    char key[KRTokenBufferSize];
    // The key is taken off the stream first, because ReadBlock starts behind it, at the opening
    // brace. A failed assertion here leaves just this helper; the calling test goes on with a
    // database that has read nothing.
    ASSERT_EQ(KRReadRawToken(*in, key, false), KRNoErr);
    db.ReadBlock(*in);
}

class BrowserDatabase : public BrowserTest {
protected:
    TBrowserDB db;
};

TEST_F(BrowserDatabase, StartsWithSmallIconsTheWideLayoutAndNoCurrentGroup)
{
    // 7777 is the base of the view kinds: a block stores the kind as its distance from it, so this
    // starting kind would be written as Type 0.
    EXPECT_EQ(db.GetViewKind(), 7777);
    EXPECT_EQ(db.GetPreviewLayout(), 1);
    EXPECT_EQ(db.GetCurrentGroupKey(), 0u);
    EXPECT_EQ(db.GetFamilies().GetCount(), 0u);
    EXPECT_EQ(db.GetGroups().GetCount(), 0u);
    EXPECT_EQ(db.GetSectionKey(), KFCode("Brow"));
    // Two calls give the same pointer, so callers share one database.
    EXPECT_EQ(GetBrowserDB(), GetBrowserDB());
}

TEST_F(BrowserDatabase, TheBlockHoldsEachGroupThenCurrentViewKindLessBaseAndLayout)
{
    // The stored Type is the view kind less 7777: 7778 gives 1 and 7779 gives 2. Since 7777 is
    // also the starting kind, the other two rows are the ones that prove the value is really read
    // back.
    const struct {
        int32_t viewKind;
        const char* type;
    } cases[] = {{7777, "0"}, {7778, "1"}, {7779, "2"}};
    for (const auto& c : cases) {
        TBrowserDB written;
        TKRCountedPtr<TBrowserGroup> group = Group(KFCode("grpA"));
        TKRCountedPtr<TBrowserFolder> folder = Folder(group, Prog(), false, false);
        // The collapsed state is set so that a Coll line follows the folder's AFol line and has
        // something to bring back.
        folder->SetCollapsed(true);
        written.AddGroup(group);
        // The second group has no folders. It must still get its own pair of braces, with nothing
        // between them.
        written.AddGroup(Group(KFCode("grpB")));
        written.SetCurrentGroupKey(KFCode("grpB"));
        written.SetViewKind(c.viewKind);
        // Layout 0 differs from the starting layout 1, so finding 0 after the read shows that DMod
        // was applied and not merely left at its default.
        written.SetPreviewLayout(0);
        // The order is part of the format checked here: the groups as they were added, each with
        // its folders inside, then Curr, Type and DMod.
        const std::string expected = "Brow {\r\ngrpA {\r\nAFol \"" + Escaped(Prog()) +
                                     "\"\r\nColl 1\r\n}\r\ngrpB {\r\n}\r\nCurr grpB\r\nType " +
                                     c.type + "\r\nDMod 0\r\n}\r\n";
        EXPECT_EQ(WrittenBlock(written), expected) << c.viewKind;

        // Read into a database that knows the same groups: every value comes back.
        TBrowserDB back;
        // Both groups have to be added before the read, because reading fills groups already in
        // the database. The pointer to the first is kept so that its folders can be looked at
        // afterwards.
        TKRCountedPtr<TBrowserGroup> groupA = Group(KFCode("grpA"));
        back.AddGroup(groupA);
        back.AddGroup(Group(KFCode("grpB")));
        ReadBlock(back, expected);
        EXPECT_EQ(back.GetViewKind(), c.viewKind);
        EXPECT_EQ(back.GetCurrentGroupKey(), KFCode("grpB"));
        EXPECT_EQ(back.GetPreviewLayout(), 0);
        // The count is asserted before the index below is used, so a lost folder ends the test
        // instead of reading past the end.
        ASSERT_EQ(groupA->GetFolders().GetCount(), 1u);
        EXPECT_TRUE(groupA->GetFolders()[0]->IsCollapsed());
        // Writing the database just read must give the same text again, which also catches folders
        // doubled or put into the wrong group.
        EXPECT_EQ(WrittenBlock(back), expected);
    }
}

TEST_F(BrowserDatabase, ABlockOfAnUnregisteredGroupIsSkippedAndTheKeysAfterItStillRead)
{
    TKRCountedPtr<TBrowserGroup> known = Group(KFCode("grpA"));
    db.AddGroup(known);
    // The unknown group holds a folder line of its own, so skipping has to go on to the matching
    // brace. If it stopped earlier, the group's closing brace would be taken for the end of the
    // block and Curr, Type and DMod would be lost.
    ReadBlock(db, "Brow {\r\nZzzz {\r\nAFol \"" + Escaped(Prog()) +
                      "\"\r\n}\r\nCurr Zzzz\r\nType 2\r\nDMod 0\r\n}\r\n");
    EXPECT_EQ(db.GetGroups().GetCount(), 1u) << "groups are matched, never made";
    // The folder inside the skipped block must not end up in the group that is known.
    EXPECT_EQ(known->GetFolders().GetCount(), 0u);
    // The current key is stored as it was read, with no check that a group of that key exists.
    EXPECT_EQ(db.GetCurrentGroupKey(), KFCode("Zzzz"));
    // Type 2 is added to the base: 7777 + 2 = 7779.
    EXPECT_EQ(db.GetViewKind(), 7779);
    EXPECT_EQ(db.GetPreviewLayout(), 0);
}

TEST_F(BrowserDatabase, AMalformedTokenStopsTheReadWithTheReadersCodeAndEarlierValuesStay)
{
    // The bad token stands between good values on purpose: Type and DMod come before it, Curr
    // after it, so the checks below can tell where the read stopped.
    TextInput in("Brow {\r\nType 1\r\nDMod 0\r\nOthr $000$0000\r\nCurr grpA\r\n}\r\n");
    char key[KRTokenBufferSize];
    ASSERT_EQ(KRReadRawToken(*in, key, false), KRNoErr);
    const RaisedError raised = Raised([&] { db.ReadBlock(*in); });
    EXPECT_EQ(raised.code, KRErrBadFormat);
    // Values are applied as they are read and are not rolled back on an error: Type 1 has already
    // made the kind 7778.
    EXPECT_EQ(db.GetViewKind(), 7778);
    EXPECT_EQ(db.GetPreviewLayout(), 0);
    // Still the starting value, since the line with Curr was not reached.
    EXPECT_EQ(db.GetCurrentGroupKey(), 0u);
}

// ---- choosing a family

class ChoosingAFamily : public BrowserDatabase {
protected:
    // Sets up three families and a list part, and makes the dialog available. The tests then
    // decide what is chosen through the callback run while the dialog is shown.
    void SetUp() override
    {
        BrowserDatabase::SetUp();
        for (uint32_t id : {KFCode("AAAA"), KFCode("BBBB"), KFCode("CCCC")}) {
            TKRCountedPtr<TestFamily> family = TestFamily::Make(id);
            db.AddFamily(family);
        }
        // Families keep the order in which they were added, so index 0 is AAAA, 1 is BBBB and 2 is
        // CCCC.
        Name(0, "Alpha");
        Name(1, "Beta");
        Name(2, "Gamma");
        TKFStringListPart::Create(fList);
        KFScriptedDialogs::available = {KFBrowserChooseFamilyDialog};
        KFScriptedDialogs::parts[KFBrowserListPart] = fList.Get();
    }
    void Name(uint32_t index, const char* name)
    {
        TBrowserFamily* family = db.GetFamilies()[index];
        // The cast holds because SetUp puts nothing but TestFamily objects into this database.
        static_cast<TestFamily*>(family)->SetNameForTest(name);
    }

    // The script's settings and records are static members, so the tests reach them through the
    // class name; this instance lives as long as the test does.
    KFScriptedDialogs fDialogs;
    TKRCountedPtr<TKFStringListPart> fList;
};

TEST_F(ChoosingAFamily, NoCandidateGivesNullAndOneIsAnsweredWithoutADialog)
{
    // A filter is a count and an array of family ids. An id that no family has is passed over, so
    // this one leaves no candidate.
    const uint32_t none[] = {KFCode("Zzzz")};
    const TBrowserFamilyFilter noneFilter = {1, none};
    EXPECT_EQ(db.ChooseFamily(&noneFilter), nullptr);
    const uint32_t one[] = {KFCode("Zzzz"), KFCode("BBBB")};
    const TBrowserFamilyFilter oneFilter = {2, one};
    // Two ids but one match: the number of candidates decides whether to ask, not the number of
    // ids in the filter.
    EXPECT_EQ(db.ChooseFamily(&oneFilter), db.GetFamilies()[1]);
    EXPECT_TRUE(KFScriptedDialogs::created.empty()) << "no dialog for one family or none";
}

TEST_F(ChoosingAFamily, SeveralFillTheListInOrderWithTheFirstRowSelected)
{
    // The ids are given in the reverse of the database's order, so the test can tell which of the
    // two orders fills the list.
    const uint32_t ids[] = {KFCode("CCCC"), KFCode("AAAA")};
    const TBrowserFamilyFilter filter = {2, ids};
    // -2 is not a row, so a callback that did not run, or a read that wrote nothing, cannot pass
    // for row 0.
    int32_t selectedWhileShown = -2;
    std::vector<std::string> shown;
    KFScriptedDialogs::confirm = true;
    // The list is read while the dialog is up, and row 1 is then selected in place of the user
    // before the scripted confirmation.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        for (uint32_t i = 0; i < fList->CountStrings(); ++i)
            shown.push_back(Text(fList->GetString(static_cast<int32_t>(i))));
        fList->GetValue(&selectedWhileShown, KFValueTypeInt32);
        int32_t second = 1;
        fList->SetValue(&second, KFValueTypeInt32, false, false);
    };
    // The row counts candidates, not families. The rows are AAAA and CCCC, so row 1 means the
    // family at index 2; taken as a database index it would give BBBB.
    EXPECT_EQ(db.ChooseFamily(&filter), db.GetFamilies()[2]) << "row 1 is the second candidate";
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Gamma"})) << "database order";
    EXPECT_EQ(selectedWhileShown, 0);
    EXPECT_EQ(KFScriptedDialogs::created, (std::vector<int16_t>{7778}));
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
}

TEST_F(ChoosingAFamily, ANullFilterOffersEveryFamilyAndCancellingGivesNull)
{
    std::vector<std::string> shown;
    KFScriptedDialogs::confirm = false;
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        for (uint32_t i = 0; i < fList->CountStrings(); ++i)
            shown.push_back(Text(fList->GetString(static_cast<int32_t>(i))));
    };
    // Null comes back although rows were offered: cancelling outweighs any selection in the list.
    EXPECT_EQ(db.ChooseFamily(nullptr), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u) << "closed also when cancelled";
}

TEST_F(ChoosingAFamily, EachMissingPieceOfTheDialogRaisesAtItsLine)
{
    // An edit text part under the list's id: the lookup finds a part, but not one that holds
    // strings.
    TKRCountedPtr<TKFEditTextPart> notAList;
    TKFEditTextPart::Create(notAList);
    // Each row passes the checks of the rows before it and fails at the next one. The line numbers
    // are part of what is tested, so moving these raises within the source means changing the
    // table too.
    const struct {
        const char* what;
        bool available;
        bool resourceThere;
        TKFLeafPart* listPart;
        int32_t line;
    } cases[] = {
        {"no dialog resource", false, false, fList.Get(), 423},
        {"a resource that is no dialog", false, true, fList.Get(), 427},
        {"no 'List' part", true, false, nullptr, 431},
        {"a 'List' without strings", true, false, notAList.Get(), 435},
    };
    for (const auto& c : cases) {
        // The script's static state outlives a pass of the loop, so both the dialogs and the parts
        // are cleared before each row sets up its own.
        KFScriptedDialogs::available.clear();
        if (c.available)
            KFScriptedDialogs::available.push_back(KFBrowserChooseFamilyDialog);
        KFScriptedDialogs::parts.clear();
        if (c.listPart)
            KFScriptedDialogs::parts[KFBrowserListPart] = c.listPart;
        TKRResourceFile* extra = nullptr;
        if (c.resourceThere) {
            ResourceFileBuilder builder;
            // Two bytes under the dialog's type and id: enough for the resource to be found, but
            // not to make a dialog of it. This is what separates the second row from the first.
            builder.Add(KFCode("Dlog"), KFBrowserChooseFamilyDialog, {'n', 'o'});
            extra = KROpenResourceImage(tmp / "dialog.rsrc", builder.Build());
            ASSERT_NE(extra, nullptr);
        }
        const RaisedError raised = Raised([&] { db.ChooseFamily(nullptr); });
        // Raised has already caught the error, so this is reached in each case. The extra resource
        // must be gone before the next row; deleting null does nothing in the rows without one.
        delete extra;
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.what;
        EXPECT_EQ(raised.line, c.line) << c.what;
        EXPECT_EQ(raised.source, "kfutils/browser/BrowserDB") << c.what;
    }
}

// ---- the entry-information dialog

class EditingInfo : public BrowserDatabase {
protected:
    void SetUp() override
    {
        BrowserDatabase::SetUp();
        // Each of the dialog's four fields gets an edit part of its own, found by the id under
        // which it is stored.
        for (int32_t id :
             {KFBrowserNamePart, KFBrowserCommentPart, KFBrowserPathPart, KFBrowserTypePart}) {
            TKRCountedPtr<TKFEditTextPart> part;
            TKFEditTextPart::Create(part);
            KFScriptedDialogs::parts[id] = part.Get();
        }
        KFScriptedDialogs::available = {KFBrowserEditInfoDialog};
    }
    // Reads a field's text as it stands in the part. The lookup would insert an empty entry for an
    // unknown id, so pass the ids that SetUp filled.
    static std::string Shown(int32_t id)
    {
        TKRDynamicString text;
        KFScriptedDialogs::parts[id]->GetValue(&text, KFValueTypeString);
        return Text(text);
    }
    static void Type(int32_t id, const char* text)
    {
        TKRDynamicString value(text);
        KFScriptedDialogs::parts[id]->SetValue(&value, KFValueTypeString, false, false);
    }

    KFScriptedDialogs fDialogs;
};

TEST_F(EditingInfo, AConfirmedEmptyNameShowsTheDialogAgainWithTheTypedComment)
{
    std::vector<std::string> seen;
    int runs = 0;
    KFScriptedDialogs::confirm = true;
    // Each showing is recorded before anything is typed, so seen holds what the dialog was filled
    // with.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        seen.push_back(Shown(KFBrowserNamePart) + "|" + Shown(KFBrowserCommentPart) + "|" +
                       Shown(KFBrowserPathPart) + "|" + Shown(KFBrowserTypePart));
        if (++runs == 1) {
            // The first showing is confirmed with an empty name, which must be refused; the second
            // gets a usable name and ends the loop.
            Type(KFBrowserNamePart, "");
            Type(KFBrowserCommentPart, "typed");
        } else {
            Type(KFBrowserNamePart, "New name");
        }
    };
    TKRDynamicString name("Old"), comment("was");
    // The type and path come first as arguments, whereas the recorded text has the order name,
    // comment, path, type.
    EXPECT_TRUE(
        KFBrowserEditInfo(TKRDynamicString("Presets"), TKRDynamicString("C:\\p\\"), name, comment));
    // On the second showing the name is back to the old one, because the empty entry was not taken
    // over, while the typed comment has been kept.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Old|was|C:\\p\\|Presets", "Old|typed|C:\\p\\|Presets"}));
    EXPECT_EQ(Text(name), "New name");
    EXPECT_EQ(Text(comment), "typed");
    // Each showing closes its dialog, the refused one included.
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 2u);
}

TEST_F(EditingInfo, CancellingAnswersFalseAndLeavesTheStrings)
{
    KFScriptedDialogs::confirm = false;
    // Both fields are changed before the cancel, so unchanged strings show that nothing was copied
    // out.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        Type(KFBrowserNamePart, "Other");
        Type(KFBrowserCommentPart, "other");
    };
    TKRDynamicString name("Old"), comment("was");
    EXPECT_FALSE(KFBrowserEditInfo(TKRDynamicString("T"), TKRDynamicString("P"), name, comment));
    EXPECT_EQ(Text(name), "Old");
    EXPECT_EQ(Text(comment), "was");
    EXPECT_EQ(KFScriptedDialogs::ran.size(), 1u);
}

TEST_F(EditingInfo, AMissingDialogOrPartRaisesAtItsLine)
{
    // The rising line numbers follow the order of the lookups: the dialog, then name, comment,
    // path and type. A missing dialog raises another code than a missing part does.
    const struct {
        int32_t missing; // 0: the dialog itself
        KRErr code;
        int32_t line;
    } cases[] = {
        {0, KRErrOutOfMemory, 155},
        {KFBrowserNamePart, KRErrBadParameter, 159},
        {KFBrowserCommentPart, KRErrBadParameter, 163},
        {KFBrowserPathPart, KRErrBadParameter, 167},
        {KFBrowserTypePart, KRErrBadParameter, 171},
    };
    // A copy of the full map. Each row removes one part, so the map is restored from this copy
    // before the next.
    const auto all = KFScriptedDialogs::parts;
    for (const auto& c : cases) {
        KFScriptedDialogs::parts = all;
        KFScriptedDialogs::available = {KFBrowserEditInfoDialog};
        if (c.missing == 0)
            KFScriptedDialogs::available.clear();
        else
            KFScriptedDialogs::parts.erase(c.missing);
        TKRDynamicString name("n"), comment("c");
        const RaisedError raised = Raised([&] {
            KFBrowserEditInfo(TKRDynamicString("t"), TKRDynamicString("p"), name, comment);
        });
        EXPECT_EQ(raised.code, c.code) << c.line;
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(raised.source, "kfutils/browser/BrowserDB");
    }
}

// ---- the view vocabulary

TEST(BrowserSizes, CellsAndImagesOfEachKindAndLayoutAndNothingForOthers)
{
    // With an image, the cell is larger by a fixed margin per kind: 4 by 18 for 7777 (32x32 in
    // 36x50, 43x32 in 47x50) and 8 by 20 for 7778 (64x64 in 72x84). Kind 7779 has the same cell in
    // every layout listed, even the unknown 2, and no image.
    const struct {
        int32_t layout, kind;
        TKRPoint cell;  // (-1, -1): nothing written
        TKRPoint image; // (-1, -1): nothing written
    } cases[] = {
        {0, 7777, {36, 50}, {32, 32}},  {1, 7777, {47, 50}, {43, 32}},
        {0, 7778, {72, 84}, {64, 64}},  {1, 7778, {94, 84}, {86, 64}},
        {0, 7779, {104, 16}, {-1, -1}}, {1, 7779, {104, 16}, {-1, -1}},
        {2, 7779, {104, 16}, {-1, -1}}, {2, 7777, {-1, -1}, {-1, -1}},
        {-1, 7778, {-1, -1}, {-1, -1}}, {0, 7780, {-1, -1}, {-1, -1}},
    };
    for (const auto& c : cases) {
        // Prefilled with values that are no size, so an output left untouched can be told from one
        // that was written.
        TKRPoint cell(-1, -1);
        KFBrowserGetCellSize(c.layout, c.kind, cell);
        EXPECT_EQ(cell, c.cell) << c.layout << " " << c.kind;
        TKRRect image(-1, -1, -1, -1);
        KFBrowserGetImageSize(c.layout, c.kind, image);
        // The image's size comes back as a rectangle from the origin: {43, 32} is expected as (0,
        // 0, 43, 32).
        const TKRRect expected =
            c.image.x < 0 ? TKRRect(-1, -1, -1, -1) : TKRRect(0, 0, c.image.x, c.image.y);
        EXPECT_EQ(image, expected) << c.layout << " " << c.kind;
    }
}

TEST(BrowserSizes, LayoutKeys)
{
    // Keys are compared exactly, case included, so Wide is as unknown as ****. Both give -1, a
    // layout for which the size test above finds nothing written for kind 7778.
    EXPECT_EQ(KFBrowserPreviewLayoutFromKey(KFCode("squa")), 0);
    EXPECT_EQ(KFBrowserPreviewLayoutFromKey(KFCode("wide")), 1);
    EXPECT_EQ(KFBrowserPreviewLayoutFromKey(KFCode("****")), -1);
    EXPECT_EQ(KFBrowserPreviewLayoutFromKey(KFCode("Wide")), -1);
}

} // namespace
