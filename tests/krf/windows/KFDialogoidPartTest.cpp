// The dialogoid: its 'DdPt' tokens and their round trip, the buttons it makes, its
// scripted modal runs (buttons, keys, the close box, nesting, a failing loop, the skip
// box), growing under its content, and wrapping a part in the standard frame.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "KRException.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/StreamTestSupport.h"

namespace kfdialogoidparttest {

using namespace kfdialogoid;

// The tokens in the tests give these ids in decimal: 1094795585 is kA, 1111638594 is kB,
// 1128481603 is kC and 1347572564 is kPreset. A change here has to be made in the token strings
// too.
constexpr int32_t kA = 0x41414141;
constexpr int32_t kB = 0x42424242;
constexpr int32_t kC = 0x43434343;
constexpr int32_t kPreset = 0x50525354;

// A dialogoid whose OK check answers what the test says.
class TestDialogoid : public TKFDialogoidPart {
public:
    explicit TestDialogoid(const TKRWindowInfo& info) : TKFDialogoidPart(info) {}
    bool ValidateOK() override
    {
        // Counts each time the OK check is asked, refused or not, so a test can tell a refusal
        // from a press that never got this far.
        ++validations;
        return okValid;
    }
    bool okValid = true;
    int validations = 0;
};

std::string Written(TKFWindoidPart* windoid)
{
    TKRstrstream out(KRTranscoderUTF8);
    windoid->WriteTokens(out);
    return WrittenText(out);
}

std::string WindoidWritten(TKFDialogoidPart* dialogoid)
{
    TKRstrstream out(KRTranscoderUTF8);
    // Naming the base class skips the dialogoid's own override, so this gives just the windoid's
    // tokens for the same object. The golden tests put the expected dialogoid tokens after it, and
    // so do not depend on what the windoid writes.
    dialogoid->TKFWindoidPart::WriteTokens(out);
    return WrittenText(out);
}

TKRCountedPtr<TKFDialogoidPart> ReadDialogoid(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part;
    // A record the reader rejects becomes a test failure showing the error code in hex and the
    // record, and the function then returns null. Callers assert on the result before using it.
    try {
        part = KFReadPartRecord(record);
    } catch (const TKRException& e) {
        ADD_FAILURE() << std::hex << e.GetCode() << "\n" << record;
    }
    // A part of another class gives null as well. The returned pointer holds a reference of its
    // own, so the part outlives the local one.
    return TKRCountedPtr<TKFDialogoidPart>(dynamic_cast<TKFDialogoidPart*>(part.Get()));
}

// A dialogoid of the tokens, read as the part reader reads one (a part version: its
// children are in its block, none here).
TKRCountedPtr<TKFDialogoidPart> FromTokens(const std::string& tokens)
{
    return ReadDialogoid(
        KFPartRecord("TKFDialogoidPart", "DdPt {\r\nPVrs 1\r\n" + tokens + "}\r\n"));
}

class Dialogoids : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        ResourceFileBuilder b;
        // The number of standard titles decides which standard buttons can be made: with two there
        // are OK and Cancel, with one only OK, with none no button.
        AddDialogoidResources(b, titles);
        OpenResources(b);
    }
    void TearDown() override
    {
        // Closes each one, including those that a test has closed already, so Close must bear
        // being called again.
        for (TKRCountedPtr<TKFDialogoidPart>& d : dialogoids)
            d->Close();
        dialogoids.clear();
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
    // A dialogoid among the desktop's dialogs, with the standard buttons made.
    TestDialogoid* Make()
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 100, 300, 200);
        info.closeBox = 1;
        TKRCountedPtr<TestDialogoid> d;
        TKRCountedPtrOut<TestDialogoid>(&d).AdoptNew(new TestDialogoid(info));
        // The test's subclass is made with new, not through Create, so its kind is brought up to
        // date and its buttons are made by hand here. The steps come before the list takes its
        // reference, which then keeps the returned pointer valid.
        d->RefreshKind();
        d->MakeButtons();
        dialogoids.push_back(TKRCountedPtr<TKFDialogoidPart>(d.Get()));
        return d.Get();
    }
    // One with the three listed buttons A, B and C.
    TestDialogoid* MakeListed()
    {
        TestDialogoid* d = Make();
        TKRDynamicString a("Alpha"), b("Beta"), c("Gamma");
        // Titles and ids belong together by position. The array holds pointers to the three local
        // strings, so they are good only until this function returns.
        TKRArray<TKRString*> titles;
        titles.Append(&a);
        titles.Append(&b);
        titles.Append(&c);
        TKRArray<uint32_t> ids;
        for (int32_t id : {kA, kB, kC})
            ids.Append(static_cast<uint32_t>(id));
        // Make has already put the standard pair in the bar. This replaces it, giving OK the id of
        // Alpha and Cancel the id of Beta, while Gamma has neither role.
        d->SetButtons(titles, ids);
        return d;
    }
    struct Answer {
        int32_t id;
        bool accepted;
    };
    Answer RunIt(TKFDialogoidPart* d)
    {
        // The id starts as -1, which no button here has, so a run that failed to set it would be
        // noticed. The close box, for one, gives 0.
        Answer answer = {-1, false};
        answer.accepted = d->RunModal(answer.id);
        return answer;
    }

    int titles = 2;
    std::vector<TKRCountedPtr<TKFDialogoidPart>> dialogoids;
};

// ---- construction, tokens and buttons

TEST_F(Dialogoids, StartsAsADialogKindWithTheDefaultsAndItsButtonBar)
{
    TKRCountedPtr<TKFDialogoidPart> d;
    TKFDialogoidPart::Create(d);
    dialogoids.push_back(d);
    EXPECT_EQ(d->GetKind(), KFWindoidKindDialog);
    // Set directly: the kind's own adornment options stay those of a document.
    EXPECT_TRUE(d->HasTitleBar());
    // Create alone makes no buttons, so both ids are still zero although the default buttons are
    // switched on. The ids are filled in when the buttons are made.
    EXPECT_EQ(d->GetOKID(), 0);
    EXPECT_EQ(d->GetCancelID(), 0);
    EXPECT_TRUE(d->UsesDefaultButtons());
    EXPECT_FALSE(d->OffersSkipBox());
    EXPECT_FALSE(d->AreButtonsMade());
    EXPECT_TRUE(d->AcceptsFirstResponder());
    ASSERT_NE(d->GetButtonBar(), nullptr);
    EXPECT_EQ(d->GetButtonBarPart(), d->GetButtonBar());
    EXPECT_STREQ(d->GetClassName(), "TKFDialogoidPart");
    TKRCountedPtr<TKFWindoidPart> windoid;
    EXPECT_EQ(d->QueryInterface(g_KFWindoidInterfaceID, &windoid), KRNoErr);
    EXPECT_EQ(windoid.Get(), d.Get());
    TKRCountedPtrArray<TKFLeafPart> adornments;
    d->CollectAdornments(adornments);
    // The bar comes last among the collected adornments, although the layout test finds it first
    // among the children. The two orders are separate.
    EXPECT_EQ(adornments[adornments.GetCount() - 1], d->GetButtonBar());

    // Both registered factories make one of kind 5.
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFDialogoidPart"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> made;
    // The registered factory gives back a general part, so the class is checked with a dynamic
    // cast before the dialogoid's own members are used.
    found[0]->GetFactory()(&made);
    auto* registered = dynamic_cast<TKFDialogoidPart*>(made.Get());
    ASSERT_NE(registered, nullptr);
    dialogoids.push_back(TKRCountedPtr<TKFDialogoidPart>(registered));
    EXPECT_EQ(registered->GetKind(), KFWindoidKindDialog);
    TKRWindowInfo info;
    info.bounds = TKRRect(10, 20, 110, 120);
    TKRCountedPtr<TKFDialogoidPart> fromInfo;
    TKFDialogoidPart::Create(fromInfo, info);
    dialogoids.push_back(fromInfo);
    EXPECT_EQ(fromInfo->GetKind(), KFWindoidKindDialog);
    EXPECT_EQ(fromInfo->GetDisplayState(), KFWindoidStateNormal) << "the record's constructor";
}

TEST_F(Dialogoids, GoldenTokensFollowTheWindoidsAndWriteEveryTitleThenEveryID)
{
    TKRCountedPtr<TKFDialogoidPart> plain;
    TKFDialogoidPart::Create(plain);
    dialogoids.push_back(plain);
    EXPECT_EQ(plain->GetSectionKey(), KFCode("DdPt"));
    EXPECT_EQ(Written(plain), WindoidWritten(plain) + "OkID 0\r\nCnID 0\r\nUDft 1\r\nSkpD 0\r\n");

    // The tokens are given out of order, with each title next to its id and OkID at the end.
    // Writing puts them in its fixed order: the two ids, the two switches, every title, then every
    // button id.
    TKRCountedPtr<TKFDialogoidPart> listed =
        FromTokens("UDft 0\r\nSkpD 1\r\nBtnS \"Alpha\"\r\nBtnI 1094795585\r\nBtnS \"Beta\"\r\n"
                   "BtnI 1111638594\r\nOkID 7\r\n");
    ASSERT_TRUE(listed);
    dialogoids.push_back(listed);
    EXPECT_EQ(Written(listed), WindoidWritten(listed) +
                                   "OkID 7\r\nCnID 0\r\nUDft 0\r\nSkpD 1\r\nBtnS \"Alpha\"\r\n"
                                   "BtnS \"Beta\"\r\nBtnI 1094795585\r\nBtnI 1111638594\r\n");
    // Read: OK was preset, so the first listed button became Cancel.
    EXPECT_EQ(listed->GetOKID(), 7);
    // The preset 7 keeps the OK role, so Alpha, the first listed button, takes the free Cancel
    // role. The written text above still has CnID 0, because a role given by the buttons is not
    // stored.
    EXPECT_EQ(listed->GetCancelID(), kA);
}

TEST_F(Dialogoids, ReadBlocksWriteBackUnchangedWhateverTheButtonsMadeOfTheirIDs)
{
    struct Case {
        std::string block;
        std::string written;
    };
    // The first block has default buttons and the second listed ones with Cancel preset to 9. In
    // both OK has no stored id, so after reading it has one in the object but must still be
    // written as 0.
    const Case cases[] = {
        {"UDft 1\r\n", "OkID 0\r\nCnID 0\r\nUDft 1\r\nSkpD 0\r\n}\r\n"},
        {"UDft 0\r\nBtnS \"Alpha\"\r\nBtnI 1094795585\r\nBtnS \"Beta\"\r\n"
         "BtnI 1111638594\r\nCnID 9\r\n",
         "OkID 0\r\nCnID 9\r\nUDft 0\r\nSkpD 0\r\nBtnS \"Alpha\"\r\nBtnS \"Beta\"\r\n"
         "BtnI 1094795585\r\nBtnI 1111638594\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFDialogoidPart> once = FromTokens(c.block);
        ASSERT_TRUE(once) << c.block;
        dialogoids.push_back(once);
        EXPECT_TRUE(once->AreButtonsMade()) << c.block;
        EXPECT_NE(once->GetOKID(), 0) << "the buttons gave it an OK id";
        // Every generation ends with the ids as read, not as the buttons made them.
        std::string written = KFWrittenRecord(once);
        // Each pass reads the last record and writes it again. The first pass compares just the
        // end of a record whose object was read from a short block; the second also compares a
        // complete record with its rewritten form.
        for (int generation = 0; generation < 2; ++generation) {
            // The text of the case closes the 'DdPt' block itself. The brace added here closes the
            // record around it.
            const std::string tail = c.written + "}\r\n";
            ASSERT_GE(written.size(), tail.size());
            EXPECT_EQ(written.substr(written.size() - tail.size()), tail) << generation;
            TKRCountedPtr<TKFDialogoidPart> again = ReadDialogoid(written);
            ASSERT_TRUE(again) << c.block;
            dialogoids.push_back(again);
            const std::string next = KFWrittenRecord(again);
            // From the first reading on the whole record stays.
            if (generation == 1) {
                EXPECT_EQ(next, written);
            }
            written = next;
        }
    }
}

TEST_F(Dialogoids, MakeButtonsTable)
{
    struct Case {
        const char* name;
        std::string tokens;
        int32_t ok, cancel;
        std::vector<int32_t> bar;
        std::vector<std::string> titles;
    };
    const int32_t okBt = KFCode("OkBt"), caBt = KFCode("CaBt");
    // Three titles go with these two ids, and the cases that need an id for C add it. In the case
    // that does not, button C is still made, with id 0.
    const std::string abc = "UDft 0\r\nBtnS \"A\"\r\nBtnS \"B\"\r\nBtnS \"C\"\r\n";
    const std::string ids = "BtnI 1094795585\r\nBtnI 1111638594\r\n";
    // Roles are given out in list order to whichever of OK and Cancel is still free. With nothing
    // preset A becomes OK and B Cancel; with OK preset to 1347572564 that id stays and A becomes
    // Cancel. With the default buttons off and no titles, making the buttons still counts as done,
    // with an empty bar.
    const Case cases[] = {
        {"defaults", "", okBt, caBt, {okBt, caBt}, {"OK", "Cancel"}},
        {"listed, no ids preset",
         abc + ids + "BtnI 1128481603\r\n",
         kA,
         kB,
         {kA, kB, kC},
         {"A", "B", "C"}},
        {"OK preset",
         abc + ids + "BtnI 1128481603\r\nOkID 1347572564\r\n",
         kPreset,
         kA,
         {kA, kB, kC},
         {"A", "B", "C"}},
        {"fewer ids", abc + ids, kA, kB, {kA, kB, 0}, {"A", "B", "C"}},
        {"no titles", "UDft 0\r\n", 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFDialogoidPart> d = FromTokens(c.tokens);
        ASSERT_TRUE(d) << c.name;
        dialogoids.push_back(d);
        EXPECT_TRUE(d->AreButtonsMade()) << c.name;
        EXPECT_EQ(d->GetOKID(), c.ok) << c.name;
        EXPECT_EQ(d->GetCancelID(), c.cancel) << c.name;
        EXPECT_EQ(BarIDs(d), c.bar) << c.name;
        EXPECT_EQ(BarTitles(d), c.titles) << c.name;
        // The buttons were made while reading, so a further call must not add them a second time.
        d->MakeButtons();
        EXPECT_EQ(BarIDs(d).size(), c.bar.size()) << c.name << ": made once";
    }
}

class UntitledDialogoids : public Dialogoids {
protected:
    // The count has to be set in the constructor, because SetUp uses it to build the resources and
    // runs after the constructor.
    UntitledDialogoids() { titles = 0; }
};

TEST_F(UntitledDialogoids, WithoutTheFirstStandardTitleNothingIsMadeUntilItCanBeRead)
{
    TKRCountedPtr<TKFDialogoidPart> d = FromTokens("");
    ASSERT_TRUE(d);
    dialogoids.push_back(d);
    // Failing to find the first title leaves the buttons marked as not made. That is what lets the
    // later call to MakeButtons try again once a title can be read.
    EXPECT_FALSE(d->AreButtonsMade());
    EXPECT_EQ(d->GetOKID(), 0);
    EXPECT_TRUE(BarIDs(d).empty());
    // Return finds no button.
    EXPECT_FALSE(Key(d->AsResponder(), 13));
    EXPECT_FALSE(d->IsDone());

    ResourceFileBuilder b;
    // One title is enough for OK. Cancel is then left out and its id stays 0, and the buttons
    // still count as made.
    AddDialogoidResources(b, 1);
    OpenMore(b);
    d->MakeButtons();
    EXPECT_TRUE(d->AreButtonsMade());
    EXPECT_EQ(d->GetOKID(), KFCode("OkBt"));
    EXPECT_EQ(d->GetCancelID(), 0) << "no second title";
    EXPECT_EQ(BarIDs(d), std::vector<int32_t>({KFCode("OkBt")}));
}

TEST_F(Dialogoids, SetButtonsMakesTheGivenButtonsAndTurningDefaultsOffEmptiesTheBar)
{
    TestDialogoid* d = MakeListed();
    // Giving buttons by hand does not turn the default switch off; it only changes what is in the
    // bar.
    EXPECT_TRUE(d->UsesDefaultButtons());
    EXPECT_EQ(BarIDs(d), std::vector<int32_t>({kA, kB, kC})) << "not the standard pair";
    EXPECT_EQ(d->GetOKID(), kA);
    EXPECT_EQ(d->GetCancelID(), kB);
    EXPECT_EQ(d->GetButtonBar()->GetParentLeafPtr(), d);
    // The written ids are the stored ones, which SetButtons reset to zero. The getters above show
    // kA and kB because the new buttons took the two roles.
    EXPECT_NE(Written(d).find("OkID 0\r\nCnID 0\r\n"), std::string::npos) << "cleared";

    TestDialogoid* standard = Make();
    // Holding a reference keeps the old bar alive after it is replaced. Its address therefore
    // cannot be reused by the new one, and its parent can still be asked for.
    TKRCountedPtr<TKFButtonBarAdornment> old(standard->GetButtonBar());
    standard->SetUseDefaultButtons(false);
    EXPECT_NE(standard->GetButtonBar(), old.Get()) << "rebuilt";
    EXPECT_TRUE(BarIDs(standard).empty());
    EXPECT_FALSE(standard->AreButtonsMade());
    EXPECT_EQ(old->GetParentLeafPtr(), nullptr);
    TKFButtonBarAdornment* kept = standard->GetButtonBar();
    // Setting the value it already has must do nothing, so a bar that is in use is not thrown
    // away.
    standard->SetUseDefaultButtons(false);
    EXPECT_EQ(standard->GetButtonBar(), kept) << "already off: nothing rebuilt";
}

TEST_F(Dialogoids, LayoutPutsTheBarFirstFramesKind13AndMakesOKTheFirstResponder)
{
    TestDialogoid* d = Make();
    d->SetHasFrame(true);
    // One call to the layout is expected to do everything checked below: order the bar among the
    // children, set the frame's kind, choose the first responder and place the bar under the
    // content.
    d->LayoutAdornments();
    EXPECT_EQ(d->GetOwnChildren()[0], d->GetButtonBar());
    TKRCountedPtr<TKFFrameAdornment> frame;
    d->GetFrame(frame);
    EXPECT_EQ(frame->GetFrameKind(), 13);
    ASSERT_NE(d->GetFirstResponderPart(), nullptr);
    EXPECT_EQ(d->GetFirstResponderPart(),
              d->FindPartByIDPtr(KFCode("OkBt"), nullptr)->AsResponder());
    // The bar lies under the content.
    TKRRect content, bar;
    d->GetContent()->GetBoundsInParent(content);
    d->GetButtonBar()->GetBoundsInParent(bar);
    // Both rectangles are in the dialogoid's coordinates, so equal edges mean that the bar starts
    // exactly where the content ends.
    EXPECT_EQ(bar.top, content.bottom);
}

TEST_F(Dialogoids, AppendPartBelowGrowsByThePartAndPlacesItUnderTheContent)
{
    TestDialogoid* d = Make();
    // Fixes the content at 200 by 100. The part below is 300 wide and 40 high, so the width grows
    // by the missing 100 and the height by the whole 40. The part lands at top 100, the old bottom
    // edge, and the content ends up 300 by 140.
    d->SetPlatformSize(TKRPoint(200, 100));
    ASSERT_EQ(d->GetPlatformSize(), TKRPoint(200, 100));
    TKRPoint before;
    // The outer size also holds the title bar and the button bar, so it is compared with its
    // earlier value and not with fixed numbers.
    d->GetSize(before);
    TKRCountedPtr<TKFNodePart> part;
    TKFNodePart::Create(part);
    part->SetBounds(TKRRect(0, 0, 300, 40), false, false);
    d->AppendPartBelow(part);
    TKRPoint after;
    d->GetSize(after);
    EXPECT_EQ(after, TKRPoint(before.x + 100, before.y + 40));
    EXPECT_EQ(part->GetParentLeafPtr(), d->GetContent());
    TKRRect placed;
    part->GetBoundsInParent(placed);
    EXPECT_EQ(placed, TKRRect(0, 100, 300, 140));
    EXPECT_EQ(d->GetPlatformSize(), TKRPoint(300, 140));
}

// ---- messages and keys

TEST_F(Dialogoids, KeysPressTheirButtonsAndOtherKeysAreKeptFromTheMenus)
{
    struct Case {
        int16_t character;
        bool down;
        int32_t result;
        bool accepted;
    };
    const Case cases[] = {{13, false, KFCode("OkBt"), true},
                          {3, false, KFCode("OkBt"), true},
                          {27, false, KFCode("CaBt"), false},
                          {46, true, KFCode("CaBt"), false}};
    for (const Case& c : cases) {
        TestDialogoid* d = Make();
        TKRPlatformEvent key;
        key.character = c.character;
        // The full stop is sent as a key down and the others as command keys. A key that presses
        // its button is answered with false, unlike the unrelated key at the end of this test,
        // which is answered with true although it does nothing.
        EXPECT_FALSE(c.down ? d->HandleKeyDown(&key) : d->HandleCommandKey(&key)) << c.character;
        EXPECT_TRUE(d->IsDone()) << c.character;
        EXPECT_EQ(d->GetResultID(), c.result) << c.character;
        EXPECT_EQ(d->WasAccepted(), c.accepted) << c.character;
    }
    TestDialogoid* d = Make();
    EXPECT_TRUE(Key(d->AsResponder(), 'a')) << "any other command key is taken";
    EXPECT_FALSE(d->IsDone());
    EXPECT_EQ(d->HandleMessage(KFDialogoidSwallowedMessage, nullptr, 0), 1);
}

TEST_F(Dialogoids, TheFirstListedButtonIsOKOnlyAndARefusedOKEndsNothing)
{
    TestDialogoid* d = MakeListed();
    d->okValid = false;
    // kA is the OK id and also the first entry in the button list, so a press could match twice.
    // When OK is refused the list must not be tried afterwards, or the press would still end the
    // dialogoid. Once OK is valid, the same press ends it as accepted.
    Press(d, kA);
    EXPECT_EQ(d->validations, 1);
    EXPECT_FALSE(d->IsDone()) << "the listed entry must not end what OK refused";
    d->okValid = true;
    Press(d, kA);
    EXPECT_TRUE(d->IsDone());
    EXPECT_TRUE(d->WasAccepted());
    EXPECT_EQ(d->GetResultID(), kA);
}

// ---- the modal run

TEST_F(Dialogoids, ScriptedRunsEndWithTheButtonsResult)
{
    // The action is performed during the run, on the dialogoid of that case, and the last two
    // fields are what the run must hand back.
    struct Case {
        const char* name;
        bool listed;
        std::function<void(TKFDialogoidPart*)> act;
        int32_t id;
        bool accepted;
    };
    // Any listed button ends the run and gives back its own id, but only the one with the OK role
    // is accepted. The third button has no role and still ends it, unlike an extra button in a
    // TKFDialog.
    const Case cases[] = {
        {"Return", false, [](TKFDialogoidPart* d) { Key(d->AsResponder(), 13); }, KFCode("OkBt"),
         true},
        {"Escape", false, [](TKFDialogoidPart* d) { Key(d->AsResponder(), 27); }, KFCode("CaBt"),
         false},
        {"first listed", true, [](TKFDialogoidPart* d) { Press(d, kA); }, kA, true},
        {"second listed", true, [](TKFDialogoidPart* d) { Press(d, kB); }, kB, false},
        {"third listed", true, [](TKFDialogoidPart* d) { Press(d, kC); }, kC, false},
    };
    for (const Case& c : cases) {
        TestDialogoid* d = c.listed ? MakeListed() : Make();
        bool modalMeanwhile = false, shownMeanwhile = false;
        // The state is noted before the action, since the action ends the run and the dialogoid is
        // then hidden and no longer modal.
        Then([&] {
            modalMeanwhile = Desktop()->GetModalPart() == d;
            shownMeanwhile = d->IsShown();
            c.act(d);
        });
        const Answer answer = RunIt(d);
        EXPECT_EQ(answer.id, c.id) << c.name;
        EXPECT_EQ(answer.accepted, c.accepted) << c.name;
        EXPECT_TRUE(modalMeanwhile) << c.name;
        EXPECT_TRUE(shownMeanwhile) << c.name;
        EXPECT_FALSE(d->IsShown()) << c.name;
        EXPECT_EQ(Desktop()->GetModalPart(), nullptr) << c.name;
        // The run sets the application's event loop context while it lasts and has to leave it
        // empty again when it was the outermost one.
        EXPECT_EQ(app->fEventLoopContext, nullptr) << c.name;
    }
}

TEST_F(Dialogoids, TheRunFocusesTheFirstButtonAndReturnReachesItThroughTheApplication)
{
    TestDialogoid* d = MakeListed();
    TKRCountedPtr<TKFResponder> focused;
    // The responder is noted inside the run because the run itself sets it. The key posted
    // afterwards is not sent to the button directly, so its arrival shows that the focus works.
    Then([&] {
        KFGetFirstResponder(focused);
        // As the platform delivers a key to the application.
        TKRPlatformEvent* key = new TKRPlatformEvent;
        key->kind = 19;
        key->character = 13;
        KRPostEvent(key);
    });
    const Answer answer = RunIt(d);
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused.Get(), d->FindPartByIDPtr(kA, nullptr)->AsResponder())
        << "the tab order's first part, the OK button";
    EXPECT_EQ(answer.id, kA);
    EXPECT_TRUE(answer.accepted);
}

class OneTitleDialogoids : public Dialogoids {
protected:
    // With a single title the dialogoid has an OK button and no Cancel, so Escape has nothing to
    // press.
    OneTitleDialogoids() { titles = 1; }
};

TEST_F(OneTitleDialogoids, EscapeWithoutCancelAndARefusedOKKeepTheRun)
{
    TestDialogoid* d = Make();
    ASSERT_EQ(d->GetCancelID(), 0);
    d->okValid = false;
    // Escape finds no Cancel button and asks for no validation; Return asks and is refused. The
    // nested step is reached only because the loop goes on after both. It then allows OK and
    // presses Return again, which makes two validations in all.
    Then([&] {
        Key(d->AsResponder(), 27);
        Key(d->AsResponder(), 13);
        Then([&] {
            EXPECT_FALSE(d->IsDone()) << "Escape has no button, OK was refused";
            EXPECT_EQ(Desktop()->GetModalPart(), d);
            d->okValid = true;
            Key(d->AsResponder(), 13);
        });
    });
    const Answer answer = RunIt(d);
    EXPECT_EQ(answer.id, KFCode("OkBt"));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(d->validations, 2);
}

TEST_F(Dialogoids, TheCloseBoxEndsTheRunUnacceptedAndClosesTheDialogoid)
{
    TestDialogoid* d = Make();
    Then([&] {
        // The request lives on the stack and is passed by address, which is enough because
        // HandleMessage is called directly and returns before the step ends.
        KFWindoidRequest request = {KFWindoidRequestClose, 0, TKRPoint(0, 0), nullptr};
        d->HandleMessage(KFWindoidRequestMessage, nullptr, reinterpret_cast<intptr_t>(&request));
    });
    const Answer answer = RunIt(d);
    // The close box gives the id 0 and no acceptance, whereas a TKFDialog keeps the answer it had.
    EXPECT_EQ(answer.id, 0);
    EXPECT_FALSE(answer.accepted);
    // The closing itself is a posted action, performed here in place of the loop that would
    // surround the run. Until then the dialogoid has only ended its run.
    app->RunDeferredActions();
    EXPECT_TRUE(d->IsClosing()) << "the posted close action closed it";
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
    // Closing it again must be harmless, as a caller may do so after the close box was used.
    d->CloseDialog();
    EXPECT_TRUE(d->IsClosing());
}

TEST_F(Dialogoids, AnInnerRunLeavesTheOuterModalAndVisibleAndEachReturnsItsOwn)
{
    TestDialogoid* outer = Make();
    TestDialogoid* inner = MakeListed();
    Answer innerAnswer = {-1, false};
    bool outerModalAgain = false, outerShownAgain = false;
    // The outer run's step starts the inner run and waits for it. Gamma ends the inner one, and
    // only after that is Escape posted for the outer, so each run gets the action meant for it.
    Then([&] {
        Then([&] { Press(inner, kC); });
        innerAnswer = RunIt(inner);
        // When the inner run ends, the desktop's modal part goes back to the outer dialogoid and
        // is not simply cleared. Clearing it belongs to the end of the outermost run.
        outerModalAgain = Desktop()->GetModalPart() == outer;
        outerShownAgain = outer->IsShown();
        Then([&] { Key(outer->AsResponder(), 27); });
    });
    const Answer outerAnswer = RunIt(outer);
    EXPECT_EQ(innerAnswer.id, kC);
    EXPECT_FALSE(innerAnswer.accepted);
    EXPECT_TRUE(outerModalAgain);
    EXPECT_TRUE(outerShownAgain);
    EXPECT_EQ(outerAnswer.id, KFCode("CaBt"));
    EXPECT_FALSE(outerAnswer.accepted);
    EXPECT_EQ(pump.deepestNesting, 2);
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
}

void ThrowingPump(KREventCallback, void*, const bool*, bool*, TKRPlatformWindow*)
{
    // Throws as soon as the loop is entered, before any step or event, so the run is left by an
    // exception after it has shown the dialogoid and become modal.
    KR_THROW(KRErrDiskFull);
}

TEST_F(Dialogoids, AFailingLoopLeavesTheDesktopNotModalAndTheDialogoidHidden)
{
    TestDialogoid* d = Make();
    TKRCountedPtr<TKFResponder> before(app.Get());
    // A known responder is set first, because the run moves the focus to its first button and has
    // to put the old one back even when the loop fails.
    KFSetFirstResponder(before);
    // Installing a pump returns the one it replaces. It is put back after the catch and before the
    // checks, so a failed check cannot leave the throwing pump in place.
    const KFEventPump scripted = KFSetEventPump(ThrowingPump);
    KRErr caught = KRNoErr;
    try {
        int32_t id = 0;
        d->RunModal(id);
    } catch (const TKRException& e) {
        caught = e.GetCode();
    }
    KFSetEventPump(scripted);
    EXPECT_EQ(caught, KRErrDiskFull) << "passed on";
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(app->fEventLoopContext, nullptr);
    EXPECT_EQ(KFGetFirstResponderPtr(), before.Get()) << "the first responder is back";
}

TEST_F(Dialogoids, TheSkipBoxStartsAsTheFlagSaysAndItsLastValueComesBack)
{
    for (uint8_t start : {uint8_t(1), uint8_t(0)}) {
        TestDialogoid* d = Make();
        uint8_t flag = start;
        uint8_t shown = 0xFF;
        Then([&] {
            TKFCheckboxPart* box = SkipBoxOf(d);
            // An assertion in a step returns from the step only, not from the test around it.
            ASSERT_NE(box, nullptr);
            shown = Ticked(box);
            box->SetChecked(!start, true);
            Key(d->AsResponder(), 13);
        });
        int32_t id = 0;
        EXPECT_TRUE(d->RunModalWithSuppressFlag(id, flag));
        EXPECT_EQ(shown, start);
        EXPECT_EQ(flag, !start) << "the person's last choice";
        // Running with a flag turns the skip box on for the dialogoid, and it stays on after the
        // run with its panel still in the bar. A plain run does not turn it on.
        EXPECT_TRUE(d->OffersSkipBox());
        EXPECT_TRUE(d->GetButtonBar()->HasSkipPanel());
    }
}

// ---- wrapping a part

class Wrapping : public Dialogoids {
protected:
    // Puts the frame and a node tree in the resources. With false the frame is a windoid of the
    // dialog kind: it can be loaded, but it is not a TKFDialogoidPart, which is the failure the
    // error test needs.
    void OpenFrame(bool asDialogoid)
    {
        ResourceFileBuilder b;
        AddDialogoidResources(b);
        TKRWindowInfo info;
        info.bounds = TKRRect(0, 0, 100, 100);
        TKRCountedPtr<TKFWindoidPart> frame;
        if (asDialogoid) {
            TKRCountedPtr<TKFDialogoidPart> d;
            TKFDialogoidPart::Create(d, info);
            frame = d.Get();
        } else {
            TKFWindoidPart::Create(frame, info, KFWindoidKindDialog);
        }
        b.Add(FourCC("Dlog"), KFDialogoidFrameID, RecordBytes(frame));
        TKRCountedPtr<TKFNodePart> node;
        TKFNodePart::Create(node);
        node->SetBounds(TKRRect(0, 0, 240, 120), false, false);
        b.Add(FourCC("Node"), 900, RecordBytes(node));
        // Its bytes are already in the resources, so the frame itself is no longer needed.
        // Wrapping loads a new one from them.
        frame->Close();
        OpenMore(b);
    }
    TKRCountedPtr<TKFNodePart> Part(bool constrained)
    {
        TKRCountedPtr<TKFNodePart> part;
        TKFNodePart::Create(part);
        part->SetBounds(TKRRect(0, 0, 240, 120), false, false);
        // Sticking to the right and bottom edges makes the part follow its parent's size. Wrapping
        // takes this as the sign that the dialogoid should be resizable.
        if (constrained) {
            TKFConstraints c;
            c.stickRight = 1;
            c.stickBottom = 1;
            part->SetConstraints(c);
        }
        return part;
    }
    // Returns the code of the error thrown by f, or KRNoErr when nothing was thrown. In that case
    // line and source keep their old values, so they mean something only after an error.
    static KRErr Failure(const std::function<void()>& f, int32_t& line, std::string& source)
    {
        try {
            f();
        } catch (const TKRException& e) {
            line = e.GetLine();
            // The source name may be null, and a std::string cannot be made from null.
            source = e.GetSourceFile() ? e.GetSourceFile() : "";
            return e.GetCode();
        }
        return KRNoErr;
    }
};

TEST_F(Wrapping, ThePartFillsTheCentredContentAndConstraintsMakeItResizable)
{
    OpenFrame(true);
    for (bool constrained : {false, true}) {
        TKRCountedPtr<TKFNodePart> part = Part(constrained);
        TKRCountedPtr<TKFDialogoidPart> d;
        KFWrapPartInDialogoid(part, &d);
        ASSERT_TRUE(d) << constrained;
        dialogoids.push_back(d);
        EXPECT_EQ(part->GetParentLeafPtr(), d->GetContent()) << constrained;
        // The content takes the part's size, 240 by 120, instead of keeping the 100 by 100 of the
        // stored frame.
        EXPECT_EQ(d->GetPlatformSize(), TKRPoint(240, 120)) << constrained;
        EXPECT_EQ(d->GetWindowInfo().resizable != 0, constrained);
        TKRPoint size;
        d->GetSize(size);
        if (constrained) {
            // The smallest size allowed is the whole dialogoid as first laid out, so the part
            // cannot be made smaller than it was. The largest int32_t leaves growth without a
            // practical limit.
            EXPECT_EQ(d->GetWindowInfo().resizeLimits,
                      TKRRect(size.x, size.y, 0x7FFFFFFF, 0x7FFFFFFF));
        }
        // Centred in the desktop's area (a resizable one then gains its resize box).
        if (!constrained) {
            TKRRect area;
            d->GetAvailableScreenArea(area);
            TKRRect whole;
            d->GetLocalBounds(whole);
            // The bounds are turned into screen coordinates first, as the desktop's area is given
            // in those. The margins on opposite sides may differ by 1, since an odd remainder
            // cannot be halved evenly.
            d->LocalToScreenRect(whole);
            EXPECT_NEAR(whole.left - area.left, area.right - whole.right, 1);
            EXPECT_NEAR(whole.top - area.top, area.bottom - whole.bottom, 1);
        }
    }
}

TEST_F(Wrapping, FailuresNameTheirLinesAndLeaveTheOutPointerEmpty)
{
    int32_t line = 0;
    std::string source;
    TKRCountedPtr<TKFDialogoidPart> d;
    EXPECT_EQ(Failure([&] { KFWrapPartInDialogoid(nullptr, &d); }, line, source),
              KRErrBadParameter);
    // The line carried by the error is part of what is tested, so it stays fixed when the throwing
    // code moves. 557 is the error for having no part to wrap and 549 the one for having nowhere
    // to return the part.
    EXPECT_EQ(line, 557);
    EXPECT_EQ(source, "krf/KFDialogoidPart");

    // No 'Dlog' 10051 in the chain, then one that is no dialogoid.
    for (bool present : {false, true}) {
        if (present)
            OpenFrame(false);
        TKRCountedPtr<TKFDialogoidPart> out;
        // The out pointer starts with a live dialogoid, so finding null afterwards proves that a
        // failure clears it. The fixture's list holds a second reference, through which that
        // dialogoid is closed later.
        TKFDialogoidPart::Create(out);
        dialogoids.push_back(out);
        TKRCountedPtr<TKFNodePart> part = Part(false);
        EXPECT_EQ(Failure([&] { KFWrapPartInDialogoid(part, &out); }, line, source),
                  KRErrBadParameter)
            << present;
        EXPECT_EQ(source, "krf/KFDialogoidPart");
        EXPECT_EQ(out.Get(), nullptr) << present;
    }

    // Tree 900 exists since the frame was opened above, so this failure comes from the null out
    // pointer for the part and not from the loading.
    EXPECT_EQ(Failure([&] { KFRunNodeDialog(900, nullptr, &d); }, line, source), KRErrBadParameter);
    EXPECT_EQ(line, 549);
    TKRCountedPtr<TKFLeafPart> part;
    EXPECT_EQ(Failure([&] { KFRunNodeDialog(901, &part, &d); }, line, source), KRErrBadParameter);
    EXPECT_EQ(line, 557) << "no such 'Node': no part to wrap";
}

TEST_F(Wrapping, RunNodeDialogLoadsTheTreeAndWrapsItWithoutRunning)
{
    OpenFrame(true);
    TKRCountedPtr<TKFLeafPart> part;
    TKRCountedPtr<TKFDialogoidPart> d;
    // Despite the name, the call ends with the wrapped dialogoid: it is hidden and no loop has
    // run. Showing and running it is up to the caller, who gets both the part and its dialogoid.
    KFRunNodeDialog(900, &part, &d);
    ASSERT_TRUE(part);
    ASSERT_TRUE(d);
    dialogoids.push_back(d);
    EXPECT_EQ(part->GetParentLeafPtr(), d->GetContent());
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(pump.loopsRun, 0);
    IKFDialogPart* dialog = d.Get();
    // Both sides are compared as IKFWindow pointers, because with several base classes the address
    // of one object can differ from one interface to another.
    EXPECT_EQ(dialog->AsWindow(), static_cast<IKFWindow*>(d.Get()));
}

} // namespace kfdialogoidparttest
