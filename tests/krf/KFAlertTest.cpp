// The alert functions build their message from the string lists and hand it to the
// presenter; the default presenter answers at once and writes to standard error.
#include <gtest/gtest.h>

#include <cstdio>

#include "KFTestActions.h"
#include "KRDynamicString.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// SetUp stores four strings under this id, and they are counted from 1. Indexes 0, 9, 50 and 99,
// like the list id 4321, therefore lead to the path where no string can be read.
constexpr int16_t kList = 3000;

// Each test gets a fresh recording presenter and a resource file of its own. The alert functions
// are never handed the file: they find the list by its id among the open resource files, so SetUp
// has to open it before a test shows an alert.
class Alerts : public testing::Test {
public:
    // Runs once before the first test of the suite, ahead of the first KROpenResourceImage in
    // SetUp.
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), kList,
              KRStringListBytes(
                  {"Say ^0 and ^0 again", "No parameter", "^2, ^1, ^0!", "Drop ^1 on ^0"}));
        fFile = KROpenResourceImage(fTmp / "alerts.rsrc", b.Build());
        // A fatal failure here keeps the test body from running. TearDown still runs, and deleting
        // the null pointer does nothing.
        ASSERT_NE(fFile, nullptr);
    }
    // The fixture owns the file object. It is deleted here because fTmp, the folder holding the
    // file, is destroyed later, together with the other members.
    void TearDown() override { delete fFile; }

    // Returns a reference into presenter.alerts, so it must not be used after the next clear. A
    // test that shows a second alert clears the list first, or the count would be 2 and the check
    // would fail.
    const KFRecordingAlertPresenter::Alert& Only()
    {
        EXPECT_EQ(presenter.alerts.size(), 1u);
        // Stands in when nothing was recorded, so the caller's comparisons fail normally instead
        // of calling back() on an empty vector.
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
    EXPECT_EQ(KFShowAlertFromStringList(kList, 1, TKRDynamicString("hi")), 0);
    EXPECT_EQ(Only().message, "Say hi and ^0 again");
    EXPECT_EQ(Only().layoutKind, 1);

    // Index 2 has no placeholder: the parameter is dropped, not appended.
    presenter.alerts.clear();
    KFShowAlertFromStringList(kList, 2, TKRDynamicString("unused"));
    EXPECT_EQ(Only().message, "No parameter");

    // A string that cannot be read: the parameter alone.
    for (int16_t index : {int16_t(0), int16_t(9)}) {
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
    // The parameters fill ^0, ^1 and ^2 in the order passed, so "^2, ^1, ^0!" with a, b, c becomes
    // "c, b, a!".
    KFShowAlertWithParams(kList, 3, a, b, c, nullptr);
    EXPECT_EQ(Only().message, "c, b, a!");
    presenter.alerts.clear();
    KFShowAlertWithParams(kList, 3, a, b, c, &more);
    EXPECT_EQ(Only().message, "c, b, a!\r\rmore");
    presenter.alerts.clear();
    KFShowAlertWithParams(kList, 3, a, b, c, &empty);
    EXPECT_EQ(Only().message, "c, b, a!\r\r") << "an empty text still gets its two returns";
    presenter.alerts.clear();
    // With no string to fill, the three parameters are joined by blanks.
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
    // The position in the array is the placeholder number: "bin" fills ^0 and "file" fills ^1,
    // which turns "Drop ^1 on ^0" into "Drop file on bin".
    params.Append(&target);
    params.Append(&drop);
    // Scripts the answer of the first alert below; the second alert, shown without a new script,
    // is expected to answer 0.
    presenter.Script({2});
    EXPECT_EQ(KFShowAlertFromStringListWithButtons(2, 1, titles, kList, 4, params), 2);
    const KFRecordingAlertPresenter::Alert& alert = Only();
    EXPECT_EQ(alert.message, "Drop file on bin");
    EXPECT_EQ(alert.layoutKind, 2);
    EXPECT_TRUE(alert.hasSeverity);
    EXPECT_EQ(alert.severity, 1);
    EXPECT_EQ(alert.titles, std::vector<std::string>({"OK", "Cancel", "Other"}));
    // The first two buttons get fixed ids and later ones are numbered from 0, so the third is ExB0
    // and the fifth, at index 4, is ExB2.
    EXPECT_EQ(alert.ids, std::vector<uint32_t>({FourCC("OkBt"), FourCC("CaBt"), FourCC("ExB0")}));

    // A string that cannot be read leaves the message empty.
    presenter.alerts.clear();
    EXPECT_EQ(KFShowAlertFromStringListWithButtons(0, -1, titles, kList, 50, params), 0);
    EXPECT_EQ(Only().message, "");

    TKRArray<uint32_t> ids;
    KFMakeAlertButtonIds(5, ids);
    ASSERT_EQ(ids.GetCount(), 5u);
    EXPECT_EQ(ids[4], FourCC("ExB2"));
    // The array still holds five ids here; a count of 1 afterwards shows that the call replaces
    // the contents.
    KFMakeAlertButtonIds(1, ids);
    ASSERT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids[0], FourCC("OkBt"));
}

TEST_F(Alerts, TheDefaultPresenterAnswersAtOnceOnStandardError)
{
    // Null selects the default presenter and the call returns the one it displaces, which is kept
    // so that it can be put back below.
    IKFAlertPresenter* recording = KFSetAlertPresenter(nullptr);
    const std::string path = fTmp / "stderr.txt";
    // Starts at a value the checks below reject, so a call that never happened cannot pass for an
    // answer of 0.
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
        action->fails = true;
        action->failure = TKRException(KRErrDiskFull);
        action->actionName = "Save";
        owner->PerformAction(action);
        // Copied out because log is local to this block. PerformAction has already deleted the
        // action, so the test must not touch it from here on.
        failedActionReport = static_cast<int32_t>(log.size());
        elapsed = KRGetMilliseconds() - start;
    }
    KFSetAlertPresenter(recording);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(failedActionReport, 2) << "performed and deleted, not raised";
    // A presenter that waited for a user would exceed these ten seconds.
    EXPECT_LT(elapsed, 10000u);
    const std::string text = KRReadWholeFile(path);
    EXPECT_NE(text.find("Alert: Drop file on bin\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Answered: Yes\n"), std::string::npos) << text;
    // No 'STR#' 10005 here: the three parts joined by blanks.
    EXPECT_NE(text.find("Alert:  Save -2147418078\n"), std::string::npos) << text;
}

} // namespace
