// The dialog: its modal run under the scripted pump, ended by its buttons, its keys and
// its close box; nested runs; its 'Dlog' section; 'Wind' and 'Dlog' trees written by
// the window classes and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDialog.h"

namespace kfdialogtest {

// The first two are given to the dialog as its OK and Cancel ids. kOther belongs to a button the
// dialog has no role for, so a change in it must leave a run going.
constexpr int32_t kOK = 11;
constexpr int32_t kCancel = 12;
constexpr int32_t kOther = 13;

// A button: message 5 from anyone else presses it, and it announces its own change.
class TestButton : public TKFLeafPart {
public:
    // A change that the button sent itself goes on to the base class. Otherwise its own
    // announcement could be taken for another press and set off a further one. It also means that
    // a test which broadcasts straight from the button leaves presses at 0.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageValueChanged && sender != AsResponder()) {
            ++presses;
            BroadcastValueChanged();
            return 1;
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    int presses = 0;
};

// A dialog whose OK check answers what the test says and that counts its closes.
class TestDialog : public TKFDialog {
public:
    explicit TestDialog(const TKRWindowInfo& info) : TKFDialog(info) {}
    bool ValidateOK() override
    {
        // Counted before answering, so refused checks show up too. The tests use the count to
        // prove that Cancel does not ask and that the close box does.
        ++validations;
        return okValid;
    }
    void Close() override
    {
        // Counts requests to close, including repeated ones, before passing them on to the real
        // close.
        ++closes;
        TKFDialog::Close();
    }
    bool okValid = true;
    int validations = 0;
    int closes = 0;
};

class Dialogs : public ApplicationTest {
protected:
    void TearDown() override
    {
        // Each dialog is closed here, even one that closed during its test, so Close has to bear a
        // second call. Tests that look at the close count do so before this point.
        for (TKRCountedPtr<TestDialog>& dialog : dialogs)
            dialog->Close();
        dialogs.clear();
        KFSetFirstResponder(nullptr);
        ApplicationTest::TearDown();
    }
    TestDialog* Dialog()
    {
        TKRWindowInfo info;
        info.kind = KRWindowKindDialog;
        info.closeBox = 1;
        TKRCountedPtr<TestDialog> dialog;
        TKRCountedPtrOut<TestDialog>(&dialog).AdoptNew(new TestDialog(info));
        dialog->SetOKID(kOK);
        dialog->SetCancelID(kCancel);
        // The dialog finds its buttons by part id, so each must have its id for keys and changes
        // to be matched with OK or Cancel. The list in the fixture then holds the reference that
        // keeps the returned pointer valid.
        for (int32_t id : {kOK, kCancel, kOther}) {
            TKRCountedPtr<TestButton> button;
            TKRCountedPtrOut<TestButton>(&button).AdoptNew(new TestButton);
            button->SetPartID(id);
            dialog->AddChild(button);
        }
        dialogs.push_back(dialog);
        return dialog.Get();
    }
    static TestButton* Button(TKFDialog* dialog, int32_t id)
    {
        // The cast is right only for the three ids added in Dialog(), whose parts are TestButtons.
        // An id that is not found gives null.
        return static_cast<TestButton*>(dialog->FindPartByIDPtr(id, nullptr));
    }
    // Steps are performed by the running loop in the order they were posted. A step may post
    // further steps, which then come in a later pass; several tests rely on this to look at the
    // result of an event.
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }
    // A key event of the character for the dialog, as the platform posts it.
    static void PostKey(TKFDialog* dialog, int16_t character, bool control)
    {
        TKRPlatformEvent* event = new TKRPlatformEvent;
        event->kind = 19;
        event->character = character;
        // The modifier matters for the full stop: character 46 cancels with Control held and does
        // nothing without it.
        event->modifiers.control = control ? 1 : 0;
        event->window = dialog->GetPlatformWindowPtr();
        KRPostEvent(event);
    }
    static void PostClose(TKFDialog* dialog)
    {
        TKRPlatformEvent* event = new TKRPlatformEvent;
        event->kind = 9;
        event->window = dialog->GetPlatformWindowPtr();
        KRPostEvent(event);
    }
    // The dialog run with the key posted and the first responder inside it.
    bool RunWithKey(TestDialog* dialog, int16_t character, bool control)
    {
        // Both the responder and the key have to be in place before RunModal, which returns only
        // once something has ended the run.
        KFSetFirstResponder(dialog->AsResponder());
        PostKey(dialog, character, control);
        return dialog->RunModal();
    }

    // Being a member, the scripted pump is in place before any test body starts a run. Its
    // counters tell the tests how many loops ran, how deeply they nested and whether a run did any
    // work.
    KFScriptedPump pump;
    std::vector<TKRCountedPtr<TestDialog>> dialogs;
};

TEST_F(Dialogs, OKEndsTheRunAcceptedWhenValidAndIsSwallowedWhenNot)
{
    TestDialog* dialog = Dialog();
    // The button announces its own change. The dialog recognises the OK id, asks ValidateOK, and
    // on true marks itself accepted and done, which lets the loop end.
    Then([&] { Button(dialog, kOK)->BroadcastValueChanged(); });
    EXPECT_TRUE(dialog->RunModal());
    EXPECT_TRUE(dialog->WasAccepted());
    EXPECT_EQ(pump.loopsRun, 1);
    EXPECT_EQ(dialog->validations, 1);

    TestDialog* refusing = Dialog();
    refusing->okValid = false;
    // Three steps in a row on one run: OK is asked about and refused, the button without a role
    // changes nothing, and Cancel ends it. If either of the first two ended the run, the
    // validation count or the answer would still look right, so the order here matters when steps
    // are added.
    Then([&] { Button(refusing, kOK)->BroadcastValueChanged(); });
    Then([&] { Button(refusing, kOther)->BroadcastValueChanged(); });
    Then([&] { Button(refusing, kCancel)->BroadcastValueChanged(); });
    EXPECT_FALSE(refusing->RunModal()) << "OK refused, another button, then Cancel";
    EXPECT_EQ(refusing->validations, 1) << "Cancel asks nothing";
    EXPECT_FALSE(refusing->WasAccepted());
}

TEST_F(Dialogs, ReturnEnterAndEscapePressTheirButtonsAndAnswerFalse)
{
    struct Case {
        int16_t character;
        bool control;
        bool accepted;
        int32_t pressed;
    };
    // Characters 13 and 3 stand for OK and 27 for Cancel, all without Control. 46 cancels only
    // together with Control, and is sent to HandleKeyDown instead of HandleCommandKey.
    const Case cases[] = {{13, false, true, kOK},
                          {3, false, true, kOK},
                          {27, false, false, kCancel},
                          {46, true, false, kCancel}};
    for (const Case& c : cases) {
        TestDialog* dialog = Dialog();
        TKRPlatformEvent key;
        key.character = c.character;
        if (c.control)
            EXPECT_FALSE(dialog->HandleKeyDown(&key)) << c.character;
        else
            EXPECT_FALSE(dialog->HandleCommandKey(&key)) << c.character;
        // The dialog does not end itself on a key. It sends the change message to the matching
        // button, which counts one press and announces its change, and that announcement ends the
        // dialog. The false answer alone proves little, as a key without a button gets it too.
        EXPECT_EQ(Button(dialog, c.pressed)->presses, 1) << c.character;
        EXPECT_TRUE(dialog->IsDone()) << c.character;
        EXPECT_EQ(dialog->WasAccepted(), c.accepted) << c.character;

        // The same key through the application's key handling ends a run.
        TestDialog* running = Dialog();
        // A second dialog is needed because the first one is already done, and running it would
        // return at once without looking at the posted key.
        EXPECT_EQ(RunWithKey(running, c.character, c.control), c.accepted) << c.character;
        EXPECT_TRUE(running->IsDone()) << c.character;
    }
}

TEST_F(Dialogs, TheFullStopAloneAndOKIdZeroEndNothing)
{
    TestDialog* dialog = Dialog();
    TKRPlatformEvent key;
    key.character = 46;
    dialog->HandleCommandKey(&key);
    EXPECT_FALSE(dialog->IsDone()) << "the full stop without Control";
    PostKey(dialog, 46, false);
    KFSetFirstResponder(dialog->AsResponder());
    // The first step looks while the run is still going; the second is there to end it, since the
    // full stop must not.
    Then([&] { EXPECT_FALSE(dialog->IsDone()) << "through the application too"; });
    Then([&] { Button(dialog, kCancel)->BroadcastValueChanged(); });
    EXPECT_FALSE(dialog->RunModal());
    EXPECT_EQ(Button(dialog, kCancel)->presses, 0) << "the last step sent the change itself";

    TestDialog* noOK = Dialog();
    // The button with the OK id is still in the dialog, but with the dialog's own id at zero
    // neither key is matched with it. So it gets no press and the dialog is not done.
    noOK->SetOKID(0);
    for (int16_t character : {13, 3}) {
        key.character = character;
        EXPECT_FALSE(noOK->HandleCommandKey(&key));
    }
    EXPECT_FALSE(noOK->IsDone());
    EXPECT_EQ(Button(noOK, kOK)->presses, 0);
}

TEST_F(Dialogs, TheCloseBoxEndsTheRunOnlyWhenOKIsValidAndKeepsTheAnswer)
{
    TestDialog* dialog = Dialog();
    dialog->okValid = false;
    // Each step comes in the pass after the close event it posted was handled.
    Then([&] {
        PostClose(dialog);
        // Posted from inside a step so that it runs after the close event. The refused close has
        // by then asked for validation once, with no call to Close.
        Then([&] {
            EXPECT_FALSE(dialog->IsDone()) << "refused: the dialog stays";
            EXPECT_EQ(dialog->closes, 0);
            EXPECT_EQ(dialog->validations, 1);
            dialog->okValid = true;
            // The close box ends a run without deciding the answer, so the value set here is what
            // RunModal returns. A run ended by OK or Cancel gets its answer from the button
            // instead.
            dialog->SetAccepted(true);
            PostClose(dialog);
        });
    });
    EXPECT_TRUE(dialog->RunModal()) << "accepted as it was";
    // The close request goes on: its action is performed by the loop around the run.
    app->RunDeferredActions();
    EXPECT_EQ(dialog->closes, 1) << "closed once";
    EXPECT_TRUE(dialog->IsClosing());
}

TEST_F(Dialogs, ANestedDialogReturnsBeforeTheOuterAndTheOuterGoesOn)
{
    TestDialog* outer = Dialog();
    TestDialog* inner = Dialog();
    std::vector<std::string> log;
    // The inner run takes place inside a step of the outer one. Its Cancel is posted before it
    // starts, while the outer's OK is posted only after it has returned; posted earlier, it would
    // be performed by the inner loop and the order would prove nothing.
    Then([&] {
        Then([&] { Button(inner, kCancel)->BroadcastValueChanged(); });
        log.push_back(inner->RunModal() ? "inner accepted" : "inner cancelled");
        Then([&] { Button(outer, kOK)->BroadcastValueChanged(); });
    });
    log.push_back(outer->RunModal() ? "outer accepted" : "outer cancelled");
    EXPECT_EQ(log, std::vector<std::string>({"inner cancelled", "outer accepted"}));
    EXPECT_EQ(pump.deepestNesting, 2);
}

TEST_F(Dialogs, ASecondRunReturnsAtOnceUntilDoneIsClearedAndTheDialogStaysReadable)
{
    TestDialog* dialog = Dialog();
    Then([&] { Button(dialog, kOK)->BroadcastValueChanged(); });
    ASSERT_TRUE(dialog->RunModal());
    EXPECT_FALSE(dialog->IsShown()) << "hidden";
    EXPECT_FALSE(dialog->IsClosing()) << "not closed";
    EXPECT_NE(Button(dialog, kOther), nullptr) << "its parts are still there";

    // The sum covers both idle steps and delivered events, so an unchanged total shows that the
    // second call did not turn the loop even once.
    const int steps = pump.idleSteps + pump.eventsDelivered;
    EXPECT_TRUE(dialog->RunModal()) << "the previous answer";
    EXPECT_EQ(pump.idleSteps + pump.eventsDelivered, steps) << "returned at once";

    // Done must be cleared or the next run would return before performing the Cancel step. The
    // accepted mark is cleared with it so that the earlier true does not carry over into the new
    // run.
    dialog->SetDone(false);
    dialog->SetAccepted(false);
    Then([&] { Button(dialog, kCancel)->BroadcastValueChanged(); });
    EXPECT_FALSE(dialog->RunModal());
}

// ---- the 'Dlog' section

std::string Written(TKFLeafPart* part)
{
    // Gives the part's tokens without the surrounding record. KFWrittenRecord is used where the
    // whole record is wanted.
    TKRstrstream out(KRTranscoderUTF8);
    part->WriteTokens(out);
    return WrittenText(out);
}

TEST_F(Dialogs, ADlogWithoutIdsReadsZerosAndWritesBothAfterTheWindowTokens)
{
    TKRCountedPtr<TKFDialog> plain;
    TKFDialog::Create(plain);
    plain->SetPartVersion(1);
    const std::string record = KFWrittenRecord(plain);
    plain->Close();
    // The same record without its two ids.
    std::string withoutIds = record;
    // The lines have to be found before they are cut out, which also shows that ids of zero are
    // written and not left out.
    for (const char* line : {"OkID 0\r\n", "CnID 0\r\n"}) {
        const size_t at = withoutIds.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        withoutIds.erase(at, std::strlen(line));
    }
    TextInput in(withoutIds);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    ASSERT_TRUE(part);
    // The class is checked with an assertion that stops the test, because the cast below is not
    // checked.
    ASSERT_STREQ(part->GetClassName(), "TKFDialog");
    auto* dialog = static_cast<TKFDialog*>(part.Get());
    EXPECT_EQ(dialog->GetOKID(), 0);
    EXPECT_EQ(dialog->GetCancelID(), 0);
    const std::string tokens = Written(dialog);
    const std::string tail = "OkID 0\r\nCnID 0\r\n";
    ASSERT_GE(tokens.size(), tail.size());
    EXPECT_EQ(tokens.substr(tokens.size() - tail.size()), tail) << tokens;
    EXPECT_LT(tokens.find("WInf {"), tokens.find("OkID")) << "after the window's tokens";
    // Reading gave the missing ids the value zero, and writing puts both lines back, so the
    // shortened record grows into the full one again.
    EXPECT_EQ(KFWrittenRecord(dialog), record);
    // This dialog was made by the reader and is not in the fixture's list, so the test has to
    // close it.
    dialog->Close();
}

TEST_F(Dialogs, WindAndDlogTreesWrittenByTheWindowClassesReadBackTheSame)
{
    TKRCountedPtr<TKFWindow> window;
    TKFWindow::Create(window);
    window->SetName(TKRDynamicString("Main"));
    window->SetPartVersion(1);
    TKRCountedPtr<TKFDialog> dialog;
    TKFDialog::Create(dialog);
    // A negative id and the largest 32-bit one show that ids are written as signed decimal
    // numbers: 0x7FFFFFFF appears as 2147483647.
    dialog->SetOKID(-3);
    dialog->SetCancelID(0x7FFFFFFF);
    dialog->SetName(TKRDynamicString("Ask"));
    dialog->SetPartVersion(1);
    const std::string windRecord = KFWrittenRecord(window);
    const std::string dlogRecord = KFWrittenRecord(dialog);
    EXPECT_NE(dlogRecord.find("Dlog {"), std::string::npos);
    EXPECT_NE(dlogRecord.find("OkID -3\r\nCnID 2147483647\r\n"), std::string::npos);
    window->Close();
    dialog->Close();

    ResourceFileBuilder b;
    // The resource type has to fit the class that loads it: TKFWindow looks for 'Wind' and
    // TKFDialog for 'Dlog'. The records are plain strings by now, so the windows that wrote them
    // could be closed.
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(windRecord.begin(), windRecord.end()));
    b.Add(KFCode("Dlog"), 129, std::vector<uint8_t>(dlogRecord.begin(), dlogRecord.end()));
    OpenResources(b);
    TKRCountedPtr<TKFLeafPart> loadedWindow;
    TKFWindow::CreateFromResource(128, loadedWindow);
    TKRCountedPtr<TKFLeafPart> loadedDialog;
    TKFDialog::CreateFromResource(129, loadedDialog);
    ASSERT_TRUE(loadedWindow);
    ASSERT_TRUE(loadedDialog);
    EXPECT_STREQ(loadedWindow->GetClassName(), "TKFWindow");
    EXPECT_STREQ(loadedDialog->GetClassName(), "TKFDialog");
    EXPECT_EQ(KFWrittenRecord(loadedWindow), windRecord);
    EXPECT_EQ(KFWrittenRecord(loadedDialog), dlogRecord);
    // Each on a hidden platform window that took the stored title.
    TKRString255 title;
    auto* asWindow = static_cast<TKFWindow*>(loadedWindow.Get());
    asWindow->GetPlatformWindowPtr()->GetTitle(title);
    EXPECT_STREQ(title.GetCString(), "Main");
    EXPECT_FALSE(asWindow->IsShown());
    // Neither loaded window is in the fixture's list, so both are closed here.
    static_cast<TKFWindow*>(loadedDialog.Get())->Close();
    asWindow->Close();
}

} // namespace kfdialogtest
