// How a failing action is reported: through the alert presenter, or raised again.
#include <gtest/gtest.h>

#include "KRDynamicString.h"
#include "KRResourceFile.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestActions.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// A resource file with error texts "E1" to "E32" and the failure template.
class ActionFailure : public ChainTest {
public:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    // Builds the resource image in memory and opens it from the temporary folder, so the reports
    // read these strings and no others. The file is checked before the owner is made.
    void SetUp() override
    {
        ChainTest::SetUp();
        std::vector<std::string> errors;
        // Each text carries its own one-based number, so the expected messages show which entry a
        // code selects: E12 for KRErrBadFormat, E32 for KRErrSystem.
        for (int i = 1; i <= 32; ++i)
            errors.push_back("E" + std::to_string(i));
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), -128, KRStringListBytes(errors));
        // The template is the sixth string. ^1 takes the action's name, ^0 the error text with any
        // source position before it, and ^2 the code as a signed decimal number.
        b.Add(FourCC("STR#"), 10005,
              KRStringListBytes({"1", "2", "3", "4", "5", "Could not ^1. ^0 [^2]"}));
        fFile = KROpenResourceImage(fTmp / "errors.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
        owner = Make("owner");
    }
    void TearDown() override
    {
        // Disconnecting deletes the actions still in the owner's history, so they are gone before
        // the base class is torn down.
        owner->Disconnect();
        delete fFile;
        ChainTest::TearDown();
    }

    // Returns an action that raises the given failure when performed. Command 901 is the key for a
    // menu text when the name is empty. The action belongs to whoever performs it, unless the test
    // turns deletion off.
    LoggingAction* Failing(const TKRException& failure, const char* name, bool canUndo = false)
    {
        LoggingAction* a = new LoggingAction("act", log, 901, owner, canUndo, true, owner);
        a->fails = true;
        a->failure = failure;
        a->actionName = name;
        return a;
    }

    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<LoggingResponder> owner;

private:
    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

// One failure and the exact alert text it must give. A null detail and an empty one are separate
// cases, though both fall back to the listed error text.
struct ReportCase {
    const char* name;
    KRErr code;
    const char* detail; // null: none
    const char* file;   // null: no source position
    int32_t line;
    const char* message;
};

// The number in brackets is the 32-bit code read as signed: 0x80014002 is 2147565570, and
// subtracting 4294967296 gives -2147401726.
const ReportCase kReports[] = {
    {"SystemErrorShowsItsDetail", KRErrSystem, "The disk is on fire", nullptr, 0,
     "The disk is on fire"},
    {"SystemErrorWithoutDetail", KRErrSystem, nullptr, nullptr, 0,
     "Could not Paste. E32 [-2147418101]"},
    {"SystemErrorWithEmptyDetail", KRErrSystem, "", nullptr, 0,
     "Could not Paste. E32 [-2147418101]"},
    {"ErrorTextNumberAndName", KRErrBadFormat, nullptr, nullptr, 0,
     "Could not Paste. E12 [-2147418076]"},
    {"SourcePositionBeforeTheErrorText", KRErrBadFormat, nullptr, "krf/KFSomething", 12,
     "Could not Paste. File: krf/KFSomething\rLine: 12\r\rE12 [-2147418076]"},
    {"UnlistedCodeReadsTextThirtyOne", KRCode(0x80014002), "ignored", "x", 3,
     "Could not Paste. File: x\rLine: 3\r\rE31 [-2147401726]"},
};

class FailureReport : public ActionFailure, public testing::WithParamInterface<ReportCase> {};

TEST_P(FailureReport, ShowsTheAlertAndGoesOn)
{
    const ReportCase& c = GetParam();
    // Only a null detail selects the constructor without one, so the empty string really travels
    // inside the exception.
    TKRException failure =
        c.detail ? TKRException(c.code, new TKRDynamicString(c.detail), c.file, c.line)
                 : TKRException(c.code, c.file, c.line);
    owner->PerformAction(Failing(failure, "Paste"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, c.message);
    EXPECT_EQ(alerts.alerts[0].layoutKind, 1);
    EXPECT_FALSE(alerts.alerts[0].hasSeverity);
    EXPECT_TRUE(alerts.alerts[0].titles.empty());
    // No "owner change" appears: a failed action that is deleted does not tell its target.
    EXPECT_EQ(Take(), TestLog({"act do", "act deleted"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, FailureReport, testing::ValuesIn(kReports),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ActionFailure, CancelIsSilent)
{
    owner->PerformAction(Failing(TKRException(KRErrSilent, "f", 1), "Paste"));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(Take(), TestLog({"act do", "act deleted"}));
}

TEST_F(ActionFailure, UnnamedActionWithoutMenuTextIsDeletedAndRaisedAgain)
{
    // The name is empty and this test creates no menu bar, so there is nothing to put in place of
    // ^1 and the error goes to the caller.
    LoggingAction* a = Failing(TKRException(KRErrDiskFull, "krf/KFWhere", 77), "");
    try {
        owner->PerformAction(a);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrDiskFull);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFWhere");
        EXPECT_EQ(e.GetLine(), 77);
        // Read inside the handler, so the log shows the deletion had already happened when the
        // exception arrived here.
        EXPECT_EQ(Take(), TestLog({"act do", "act deleted"})) << "deleted before it is raised";
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(ActionFailure, AnUnnamedActionIsNamedByItsMenuText)
{
    TKRCountedPtr<RecordingMenuBar> bar;
    TKRCountedPtrOut<RecordingMenuBar>(&bar).AdoptNew(new RecordingMenuBar);
    // The text is stored under the command number that Failing() gives its actions. The bar is not
    // handed to the owner; creating it is enough.
    bar->texts[901] = "Paste Special";
    owner->PerformAction(Failing(TKRException(KRErrBadFormat), ""));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Could not Paste Special. E12 [-2147418076]");
}

TEST_F(ActionFailure, CodeZeroIsRaisedAgainEvenWithAName)
{
    // The name alone would allow an alert, as in the other tests; the zero code is what prevents
    // it.
    EXPECT_THROW(owner->PerformAction(Failing(TKRException(KRNoErr), "Paste")), TKRException);
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(ActionFailure, AFailedUndoableActionLeavesTheHistory)
{
    owner->PerformAction(new LoggingAction("kept", log, 1, owner, true));
    owner->PerformAction(Failing(TKRException(KRErrBadFormat), "Paste", true));
    // Only "kept" remains, and the index is back at 0 as if the second action had never been
    // recorded.
    EXPECT_EQ(owner->CountHistory(), 1u);
    EXPECT_EQ(owner->GetCurrentIndex(), 0);
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

TEST_F(ActionFailure, AnActionThatGaveUpUndoBeforeFailingIsNotLeftInTheHistory)
{
    LoggingAction* a = Failing(TKRException(KRErrBadFormat), "Paste", true);
    // The action withdraws its undo support while it runs and then fails, so both reasons for
    // leaving the history meet in one call.
    a->givesUpUndo = true;
    owner->PerformAction(a);
    EXPECT_EQ(Take(), TestLog({"act do", "act deleted"}));
    // The history must not point at the deleted action.
    EXPECT_EQ(owner->CountHistory(), 0u);
    EXPECT_EQ(owner->GetCurrentIndex(), -1);
    EXPECT_EQ(owner->GetUndoAction(), nullptr);
}

TEST_F(ActionFailure, AnActionKeptByItsCallerIsStillToldAndFinished)
{
    LoggingAction* a = Failing(TKRException(KRErrBadFormat), "Paste");
    a->SetDeleteWhenDone(false);
    owner->PerformAction(a);
    // The change carries 1101, the undo command, instead of the action's own 901, so the target
    // learns that the change does not stand.
    EXPECT_EQ(Take(), TestLog({"act do", "owner change 1101"})) << "the change was not done";
    EXPECT_TRUE(a->IsFinished());
    EXPECT_FALSE(a->IsDone());
    EXPECT_EQ(alerts.alerts.size(), 1u);
    // With deletion turned off the owner leaves the action alone, so the test has to free it.
    delete a;
}

} // namespace
