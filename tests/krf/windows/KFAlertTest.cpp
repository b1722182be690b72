// The alert functions build their message from the string lists and hand it to the
// presenter; the default presenter answers at once and writes to standard error.
#include <gtest/gtest.h>

#include <cstdio>

#include "KRDynamicString.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestActions.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// The fixture's list of four strings. The tests read it by position counted from 1, so a string
// inserted ahead of the others shifts the indexes they pass.
constexpr int16_t kList = 3000;

// The member `presenter` is what the show functions reach during a test, although SetUp makes no
// call to install it. Each test gets its own fixture object, so recorded alerts and scripted
// answers do not carry over from one test to the next.
class Alerts : public testing::Test {
public:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), kList,
              KRStringListBytes(
                  {"Say ^0 and ^0 again", "No parameter", "^2, ^1, ^0!", "Drop ^1 on ^0"}));
        // The position matters: the text built for KRErrBadParameter further down is the third
        // item, so the two fillers must stay ahead of it.
        b.Add(FourCC("STR#"), KRErrorStringListId,
              KRStringListBytes({"one", "two", "Bad parameter"}));
        fFile = KROpenResourceImage(fTmp / "alerts.rsrc", b.Build());
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // deleting a null fFile does nothing.
        ASSERT_NE(fFile, nullptr);
    }
    // The file is closed here, while fTmp still exists; the members are destroyed only after
    // TearDown.
    void TearDown() override { delete fFile; }

    // The size check is a non-fatal EXPECT because ASSERT cannot be used in a function that
    // returns a value. The static blank alert gives the caller something valid to refer to when
    // nothing was recorded. Otherwise the reference points into presenter.alerts and is dead after
    // the next clear().
    const KFRecordingAlertPresenter::Alert& Only()
    {
        EXPECT_EQ(presenter.alerts.size(), 1u);
        static const KFRecordingAlertPresenter::Alert none;
        return presenter.alerts.empty() ? none : presenter.alerts.back();
    }

    KFRecordingAlertPresenter presenter;
    KRTempFolder fTmp;

private:
    TKRResourceFile* fFile = nullptr;
};

TEST_F(Alerts, FromStringListReplacesTheFirstPlaceholderOnly)
{
    // No answer has been scripted, so the recording presenter gives 0.
    EXPECT_EQ(KFShowAlertFromStringList(kList, 1, TKRDynamicString("hi")), 0);
    EXPECT_EQ(Only().message, "Say hi and ^0 again");
    EXPECT_EQ(Only().layoutKind, 1);

    presenter.alerts.clear();
    // The second string has no placeholder, so the parameter is dropped rather than appended.
    KFShowAlertFromStringList(kList, 2, TKRDynamicString("unused"));
    EXPECT_EQ(Only().message, "No parameter");

    // A string that cannot be read: the parameter alone.
    for (int16_t index : {int16_t(0), int16_t(9)}) {
        // Both indexes miss the list: 0 lies before the first string and 9 lies past the fourth.
        presenter.alerts.clear();
        KFShowAlertFromStringList(kList, index, TKRDynamicString("alone"));
        EXPECT_EQ(Only().message, "alone") << index;
    }
    presenter.alerts.clear();
    KFShowAlertFromStringList(4321, 1, TKRDynamicString("no list"));
    EXPECT_EQ(Only().message, "no list");
}

TEST_F(Alerts, WithParamsSubstitutesOrJoinsAndAppends)
{
    const TKRDynamicString a("a"), b("b"), c("c"), more("more"), empty;
    // a, b and c stand for ^0, ^1 and ^2 by number, not by where they occur: "^2, ^1, ^0!" becomes
    // "c, b, a!". The last argument is optional text to append, and null adds nothing, not even
    // the returns.
    KFShowAlertWithParams(kList, 3, a, b, c, nullptr);
    EXPECT_EQ(Only().message, "c, b, a!");
    presenter.alerts.clear();
    KFShowAlertWithParams(kList, 3, a, b, c, &more);
    EXPECT_EQ(Only().message, "c, b, a!\r\rmore");
    presenter.alerts.clear();
    KFShowAlertWithParams(kList, 3, a, b, c, &empty);
    EXPECT_EQ(Only().message, "c, b, a!\r\r") << "an empty text still gets its two returns";
    presenter.alerts.clear();
    // Index 99 cannot be read, so there is no pattern to fill and the three parameters are joined
    // by blanks instead.
    KFShowAlertWithParams(kList, 99, a, b, c, nullptr);
    EXPECT_EQ(Only().message, "a b c");
}

TEST_F(Alerts, ButtonsGetTheirIdsAndTheAnswerComesBack)
{
    TKRDynamicString ok("OK"), cancel("Cancel"), other("Other"), drop("file"), target("bin");
    TKRArray<TKRString*> titles;
    titles.Append(&ok);
    titles.Append(&cancel);
    titles.Append(&other);
    TKRArray<TKRString*> params;
    // The order of appending decides the number: target becomes ^0 and drop becomes ^1, which
    // turns "Drop ^1 on ^0" into "Drop file on bin".
    params.Append(&target);
    params.Append(&drop);
    // One scripted answer serves one alert. It is used up by the next call, so the later call with
    // index 50 gets 0 again.
    presenter.Script({2});
    EXPECT_EQ(KFShowAlertFromStringListWithButtons(2, 1, titles, kList, 4, params), 2);
    const KFRecordingAlertPresenter::Alert& alert = Only();
    EXPECT_EQ(alert.message, "Drop file on bin");
    EXPECT_EQ(alert.layoutKind, 2);
    EXPECT_TRUE(alert.hasSeverity);
    EXPECT_EQ(alert.severity, 1);
    EXPECT_EQ(alert.titles, std::vector<std::string>({"OK", "Cancel", "Other"}));
    EXPECT_EQ(alert.ids, std::vector<uint32_t>({FourCC("OkBt"), FourCC("CaBt"), FourCC("ExB0")}));

    // A string that cannot be read leaves the message empty.
    presenter.alerts.clear();
    EXPECT_EQ(KFShowAlertFromStringListWithButtons(0, -1, titles, kList, 50, params), 0);
    EXPECT_EQ(Only().message, "");

    TKRArray<uint32_t> ids;
    // The first two buttons take OkBt and CaBt, and the extra ones are numbered from 0 after them.
    // For five buttons, index 4 is therefore the third extra one, ExB2.
    KFMakeAlertButtonIds(5, ids);
    ASSERT_EQ(ids.GetCount(), 5u);
    EXPECT_EQ(ids[4], FourCC("ExB2"));
    // The same array is passed again with five ids still in it. A count of 1 afterwards shows that
    // the function replaces the contents instead of adding to them.
    KFMakeAlertButtonIds(1, ids);
    ASSERT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids[0], FourCC("OkBt"));
}

TEST_F(Alerts, UnlessSuppressedShowsNothingOnceTheFlagIsSet)
{
    uint8_t flag = 1;
    // The scripted 3 must outlast the suppressed call. That call answers 0 without reaching the
    // presenter, and the 3 is then returned once the flag is cleared.
    presenter.Script({3});
    EXPECT_EQ(KFShowAlertUnlessSuppressed(2, TKRDynamicString("again?"), &flag), 0);
    EXPECT_TRUE(presenter.alerts.empty());

    flag = 0;
    EXPECT_EQ(KFShowAlertUnlessSuppressed(2, TKRDynamicString("again?"), &flag), 3);
    const KFRecordingAlertPresenter::Alert& alert = Only();
    EXPECT_EQ(alert.message, "again?");
    EXPECT_EQ(alert.layoutKind, 2);
    EXPECT_EQ(alert.suppress, &flag) << "the presenter binds its check box to the caller's flag";

    // The other show functions offer no check box.
    presenter.alerts.clear();
    KFShowAlert(TKRDynamicString("plain"));
    EXPECT_EQ(Only().suppress, nullptr);

    // The default presenter answers at once and leaves the flag as it was.
    IKFAlertPresenter* recording = KFSetAlertPresenter(nullptr);
    int32_t answer = -1;
    {
        // The inner block ends the redirection before any expectation runs, so failure messages do
        // not land in the captured file.
        KRStandardErrorToFile capture(fTmp / "suppressed.txt");
        answer = KFShowAlertUnlessSuppressed(1, TKRDynamicString("quiet"), &flag);
    }
    KFSetAlertPresenter(recording);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(flag, 0);
}

TEST_F(Alerts, WithButtonsPutsTheParametersIntoTheGivenMessage)
{
    TKRDynamicString yes("Yes"), no("No"), first("first"), second("second");
    TKRArray<TKRString*> titles;
    titles.Append(&yes);
    titles.Append(&no);
    TKRArray<TKRString*> params;
    params.Append(&first);
    params.Append(&second);
    presenter.Script({1});
    // Here the pattern is passed in directly instead of being read from a list. first is ^0 and
    // second is ^1, so "^1 before ^0" reads "second before first".
    EXPECT_EQ(KFShowAlertWithButtons(0, 2, titles, params, TKRDynamicString("^1 before ^0")), 1);
    const KFRecordingAlertPresenter::Alert& alert = Only();
    EXPECT_EQ(alert.message, "second before first");
    EXPECT_EQ(alert.layoutKind, 0);
    EXPECT_TRUE(alert.hasSeverity);
    EXPECT_EQ(alert.severity, 2);
    EXPECT_EQ(alert.ids, std::vector<uint32_t>({FourCC("OkBt"), FourCC("CaBt")}));
}

TEST_F(Alerts, ErrorMessageUsesTheFrameWhenItCanBeRead)
{
    TKRDynamicString out;
    // Without 'STR#' 10005 item 11: the error's text, a blank and the detail.
    KFBuildErrorMessage(KRErrBadParameter, TKRDynamicString("in the header"), out);
    EXPECT_EQ(KFRecordingAlertPresenter::Text(out), "Bad parameter in the header");

    ResourceFileBuilder b;
    // Ten fillers put the frame at item 11, the one the function reads. In it ^0 takes the error's
    // text and ^1 the detail.
    b.Add(
        FourCC("STR#"), 10005,
        KRStringListBytes({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Failed: ^0 (^1)"}));
    // The new file is not passed to KFBuildErrorMessage; having it open is enough for the list to
    // be found by its id. The error's own text still comes from the file opened in SetUp.
    TKRResourceFile* frames = KROpenResourceImage(fTmp / "frames.rsrc", b.Build());
    ASSERT_NE(frames, nullptr);
    KFBuildErrorMessage(KRErrBadParameter, TKRDynamicString("in the header"), out);
    delete frames;
    EXPECT_EQ(KFRecordingAlertPresenter::Text(out), "Failed: Bad parameter (in the header)");
    EXPECT_TRUE(presenter.alerts.empty()) << "built, not shown";
}

TEST_F(Alerts, TheDefaultPresenterAnswersAtOnceOnStandardError)
{
    IKFAlertPresenter* recording = KFSetAlertPresenter(nullptr);
    const std::string path = fTmp / "stderr.txt";
    // -1 is none of the expected results, so a call that never happened cannot pass for an answer
    // of 0.
    int32_t answer = -1;
    int32_t failedActionReport = -1;
    uint32_t elapsed = 0;
    {
        KRStandardErrorToFile capture(path);
        ASSERT_TRUE(capture.Redirected());
        const uint32_t start = KRGetMilliseconds();
        TKRDynamicString yes("Yes"), no("No"), bin("bin"), file("file");
        TKRArray<TKRString*> titles;
        titles.Append(&yes);
        titles.Append(&no);
        TKRArray<TKRString*> params;
        params.Append(&bin);
        params.Append(&file);
        answer = KFShowAlertFromStringListWithButtons(1, 0, titles, kList, 4, params);

        // A failing action's report takes the same way.
        TestLog log;
        TKRCountedPtr<LoggingResponder> owner = LoggingResponder::Make("owner", log);
        LoggingAction* action = new LoggingAction("act", log, 5, owner, false);
        // The action is set to fail with a disk error, yet PerformAction lets no exception out.
        // The failure is reported as an alert, which the default presenter writes to the captured
        // file.
        action->fails = true;
        action->failure = TKRException(KRErrDiskFull);
        // The name becomes the middle part of the report. The first part is empty here, which is
        // why the expected line has two blanks between "Alert:" and "Save".
        action->actionName = "Save";
        owner->PerformAction(action);
        failedActionReport = static_cast<int32_t>(log.size());
        elapsed = KRGetMilliseconds() - start;
    }
    KFSetAlertPresenter(recording);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(failedActionReport, 2) << "performed and deleted, not raised";
    // The limit is generous because it only has to show that nobody was waited for, neither by the
    // alert nor by the action's report.
    EXPECT_LT(elapsed, 10000u);
    // The file is read only after the block above has ended the capture.
    const std::string text = KRReadWholeFile(path);
    EXPECT_NE(text.find("Alert: Drop file on bin\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Answered: Yes\n"), std::string::npos) << text;
    // No 'STR#' 10005 here: the three parts joined by blanks.
    EXPECT_NE(text.find("Alert:  Save -2147418078\n"), std::string::npos) << text;
}

} // namespace
