// The dialog calls with nothing installed: 'Dlog' trees loaded as dialog windows or
// dialogoids (anything else is no dialog), run in the modal loop of the scripted pump
// until a button ends them, the skip box of a run bound to the caller's flag, parts
// found, dialogs closed; installed calls stand in for them until they go.
#include <gtest/gtest.h>

#include "support/KFDialogoidTestSupport.h"
#include "support/KFScriptedDialogs.h"
#include "windows/KFDialogCalls.h"

namespace kfdialogcallstest {

using namespace kfdialogoid;

// Ids 300 to 302 each get a 'Dlog' resource in SetUp. 303 gets none, so asking for it shows what a
// missing resource gives.
constexpr int16_t kWindowDialog = 300;
constexpr int16_t kNoDialog = 301;
constexpr int16_t kDialogoid = 302;
constexpr int16_t kMissing = 303;
// kOK is also the id of a dialogoid's standard OK button, so it serves both kinds of dialog here.
// The Cancel ids differ: the dialog window gets 'Cncl', a dialogoid makes 'CaBt', so the
// dialogoid's run below presses that code instead of kCancel.
constexpr int32_t kOK = static_cast<int32_t>(KFCode("OkBt"));
constexpr int32_t kCancel = static_cast<int32_t>(KFCode("Cncl"));
constexpr int32_t kLabel = static_cast<int32_t>(KFCode("Labl"));

std::vector<uint8_t> PlainNodeRecord()
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    return RecordBytes(node);
}

std::vector<uint8_t> DialogoidRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(100, 100, 300, 200);
    TKRCountedPtr<TKFDialogoidPart> dialogoid;
    TKFDialogoidPart::Create(dialogoid, info);
    std::vector<uint8_t> bytes = RecordBytes(dialogoid);
    dialogoid->Close();
    return bytes;
}

class DialogCalls : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        ResourceFileBuilder b;
        // The titles of a dialogoid's standard buttons come from these resources. Without them a
        // loaded dialogoid would make no buttons and there would be nothing to press to end its
        // run.
        AddDialogoidResources(b);
        b.Add(FourCC("Dlog"), kWindowDialog, DialogWindowRecord(kOK, kCancel, kLabel));
        b.Add(FourCC("Dlog"), kNoDialog, PlainNodeRecord());
        b.Add(FourCC("Dlog"), kDialogoid, DialogoidRecord());
        OpenResources(b);
    }
    void TearDown() override
    {
        // Dialogs a test has closed already are passed over. The others are closed through the
        // installed calls, so a test that installs its own table has to take it out again first,
        // or this loop would close nothing.
        for (TKRCountedPtr<TKFBaseWindow>& d : dialogs)
            if (!d->IsClosing())
                KFCloseDialog(d);
        dialogs.clear();
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
    TKFBaseWindow* Create(int16_t id)
    {
        TKRCountedPtr<TKFBaseWindow> dialog;
        KFCreateDialog(id, dialog);
        // Null results are kept out of the list because TearDown dereferences each entry. The
        // list's reference is also what keeps the returned raw pointer valid until the end of the
        // test.
        if (dialog)
            dialogs.push_back(dialog);
        return dialog.Get();
    }

    std::vector<TKRCountedPtr<TKFBaseWindow>> dialogs;
};

TEST_F(DialogCalls, WithoutInstalledCallsDialogTreesLoadAndOtherTreesAreNoDialog)
{
    struct {
        int16_t id;
        const char* className; // null: no dialog
    } const cases[] = {
        {kWindowDialog, "TKFDialog"},
        {kDialogoid, "TKFDialogoidPart"},
        {kNoDialog, nullptr},
        {kMissing, nullptr},
    };
    for (const auto& c : cases) {
        // The count is taken before each load, so a refused tree that had left a window behind
        // would show. Resource 301 is such a case: its tree can be read, but its root is a plain
        // node.
        const uint32_t windows = TKFBaseWindow::CountWindowList();
        TKFBaseWindow* dialog = Create(c.id);
        if (!c.className) {
            EXPECT_EQ(dialog, nullptr) << c.id;
            EXPECT_EQ(TKFBaseWindow::CountWindowList(), windows) << c.id;
            continue;
        }
        ASSERT_NE(dialog, nullptr) << c.id;
        EXPECT_STREQ(dialog->GetClassName(), c.className);
        EXPECT_FALSE(dialog->IsShown()) << "loaded hidden";
    }
}

TEST_F(DialogCalls, ADialogWindowRunsInTheModalLoopUntilAButtonEndsIt)
{
    struct {
        const char* name;
        int32_t pressed;
        bool confirmed;
    } const cases[] = {
        {"OK", kOK, true},
        {"Cancel", kCancel, false},
    };
    for (const auto& c : cases) {
        // Both ways to run are tried with each button, four runs in all, each on a newly created
        // dialog.
        for (bool withSkip : {false, true}) {
            TKFBaseWindow* dialog = Create(kWindowDialog);
            ASSERT_NE(dialog, nullptr);
            TKFLeafPart* label = KFFindDialogPart(dialog, kLabel);
            ASSERT_NE(label, nullptr);
            EXPECT_STREQ(label->GetClassName(), "TKFStaticTextPart");
            EXPECT_EQ(KFFindDialogPart(dialog, static_cast<int32_t>(KFCode("none"))), nullptr);
            bool shownWhileRunning = false;
            // The step has to be queued before the run starts, because the run does not return
            // until something ends it. It refers to locals of this pass, which stay alive since
            // the run returns within the same pass.
            Then([&] {
                shownWhileRunning = dialog->IsShown();
                KFPressButtonPart(dialog, c.pressed);
            });
            int32_t ended = -1;
            // 7 is neither value of a tick, so finding it again afterwards shows that the run did
            // not write the flag at all.
            uint8_t skip = 7;
            const bool confirmed =
                withSkip ? KFRunDialogWithSkip(dialog, ended, skip) : KFRunDialog(dialog);
            EXPECT_EQ(confirmed, c.confirmed) << c.name;
            EXPECT_TRUE(shownWhileRunning) << c.name;
            EXPECT_FALSE(dialog->IsShown()) << c.name << ": hidden after the run";
            if (withSkip) {
                EXPECT_EQ(ended, c.pressed) << c.name << ": the button that ended it";
                EXPECT_EQ(skip, 7) << c.name << ": a dialog window has no skip box";
            }
            // A run only hides its dialog; closing is a separate step left to the caller.
            KFCloseDialog(dialog);
            EXPECT_TRUE(dialog->IsClosing()) << c.name;
        }
    }
}

TEST_F(DialogCalls, ADialogoidsSkipBoxStartsAsTheFlagAndItsLastValueComesBack)
{
    for (uint8_t start : {uint8_t(0), uint8_t(1)}) {
        TKFBaseWindow* dialog = Create(kDialogoid);
        ASSERT_NE(dialog, nullptr);
        uint8_t shown = 0xFF;
        bool modalWhileRunning = false;
        Then([&] {
            modalWhileRunning = Desktop()->GetModalPart() == dialog;
            TKFCheckboxPart* box = SkipBoxOf(dialog);
            ASSERT_NE(box, nullptr);
            shown = Ticked(box);
            // The box is turned to the opposite of what it showed. Starting with 0, shown is 0,
            // the box is set to 1, and the run hands back 1 in flag.
            box->SetChecked(!start, true);
            Press(dialog, kOK);
        });
        int32_t ended = 0;
        uint8_t flag = start;
        EXPECT_TRUE(KFRunDialogWithSkip(dialog, ended, flag));
        EXPECT_TRUE(modalWhileRunning);
        EXPECT_EQ(shown, start);
        EXPECT_EQ(flag, !start) << "the person's last choice";
        EXPECT_EQ(ended, kOK);
        KFCloseDialog(dialog);
    }

    // A plain run, ended by Cancel, offers no skip box.
    TKFBaseWindow* dialog = Create(kDialogoid);
    ASSERT_NE(dialog, nullptr);
    // Starts as true, so the false expected below can only come from the step having looked during
    // the run.
    bool boxOffered = true;
    Then([&] {
        boxOffered = SkipBoxOf(dialog) != nullptr;
        Press(dialog, static_cast<int32_t>(KFCode("CaBt")));
    });
    EXPECT_FALSE(KFRunDialog(dialog));
    EXPECT_FALSE(boxOffered);
}

TEST_F(DialogCalls, InstalledCallsStandInForTheDefaultsUntilTheyGo)
{
    {
        // The scripted calls are in force for the lifetime of this object, so the block's closing
        // brace is what brings the defaults back.
        KFScriptedDialogs scripted;
        EXPECT_EQ(Create(kWindowDialog), nullptr) << "the script lists no dialog";
        // The request is recorded even though it was refused, so the list shows what was asked for
        // and not what was made.
        EXPECT_EQ(KFScriptedDialogs::created, std::vector<int16_t>({kWindowDialog}));
        KFScriptedDialogs::available = {kWindowDialog};
        TKFBaseWindow* fake = Create(kWindowDialog);
        ASSERT_NE(fake, nullptr);
        EXPECT_STRNE(fake->GetClassName(), "TKFDialog");
        KFScriptedDialogs::confirm = true;
        EXPECT_TRUE(KFRunDialog(fake));
        EXPECT_EQ(KFScriptedDialogs::ran.size(), 1u);
    }
    // Setting calls returns the table that was installed before. Null here means that none was
    // left behind by the script.
    EXPECT_EQ(KFSetDialogCalls(nullptr), nullptr) << "the defaults are back";
    TKFBaseWindow* dialog = Create(kWindowDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetClassName(), "TKFDialog");

    // Calls that leave some out answer as when there is no dialog.
    const KFDialogCalls partial = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // The table's address is kept, not a copy, as the last check shows by getting the same pointer
    // back. This local must therefore be taken out before the function ends.
    KFSetDialogCalls(&partial);
    TKRCountedPtr<TKFBaseWindow> none;
    KFCreateDialog(kWindowDialog, none);
    EXPECT_EQ(none.Get(), nullptr);
    // The dialog is a real one made by the defaults, so the refusals from here on come from the
    // empty table and not from the dialog.
    EXPECT_FALSE(KFRunDialog(dialog));
    int32_t ended = 5;
    uint8_t skip = 0;
    EXPECT_FALSE(KFRunDialogWithSkip(dialog, ended, skip));
    EXPECT_EQ(KFFindDialogPart(dialog, kLabel), nullptr);
    KFCloseDialog(dialog);
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_EQ(KFSetDialogCalls(nullptr), &partial);
}

} // namespace kfdialogcallstest
