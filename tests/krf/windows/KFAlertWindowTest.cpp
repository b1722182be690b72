// Alerts shown by the window presenter: the four layouts, the severity icons, the
// caller's buttons and what each answers, the close box, the skip box, the window
// fitted to the message, and the fall-back to the default presenter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "parts/KFImagePart.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRStandardErrorCapture.h"
#include "windows/KFAlert.h"

namespace kfalertwindowtest {

using namespace kfdialogoid;

// Below the 40 pixels that even a short message counts for, so alerts built from these layouts
// grow when their message is set.
constexpr int32_t kMessageHeight = 30;

// A show call does not return until its alert has ended, so a test queues what is to happen with
// Then or PressWhenShown first and calls the show function afterwards. The queued steps run while
// the alert is up and leave what they saw in `seen`, which the test checks once the answer is
// back.
class WindowAlerts : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        fBefore = KFSetAlertPresenter(&presenter);
        ResourceFileBuilder b;
        AddDialogoidResources(b);
        // Read during SetUp, so a derived fixture has to change withLayouts in its constructor; in
        // a test body it would be too late.
        if (withLayouts)
            for (int16_t id : KFAlertLayoutIDs)
                b.Add(FourCC("Dlog"), id, AlertLayoutRecord(id, kMessageHeight));
        OpenResources(b);
    }
    void TearDown() override
    {
        // The earlier presenter goes back first, because `presenter` is a member and dies with the
        // fixture. Leaving it installed would give later tests a dangling pointer.
        KFSetAlertPresenter(fBefore);
        ModalTest::TearDown();
    }
    // The alert now running.
    TKFAlert* Running() { return dynamic_cast<TKFAlert*>(Desktop()->GetModalPart()); }
    // While the alert runs: it is looked at, then a part of it is pressed.
    void PressWhenShown(int32_t id)
    {
        // id is captured by value because the step runs after PressWhenShown has returned. A
        // failing ASSERT leaves only this lambda, not the test.
        Then([this, id] {
            TKFAlert* alert = Running();
            ASSERT_NE(alert, nullptr);
            // Recorded before the press, since the press may end the alert.
            seen.push_back(Seen{KFText(alert->GetTitle()), alert->GetLayoutKind(), BarIDs(alert),
                                SeverityImage(alert)});
            Press(alert, id);
        });
    }
    // Answers -1 when the alert has no image part with the id Sevr, so a missing icon differs from
    // every image number expected here.
    static int16_t SeverityImage(TKFAlert* alert)
    {
        auto* icon = dynamic_cast<TKFImagePart*>(alert->FindPartByIDPtr(KFCode("Sevr"), nullptr));
        return icon ? icon->GetImageID() : -1;
    }
    int32_t WithButtons(int32_t kind, int32_t severity, std::vector<const char*> names)
    {
        // All strings are made before any address is taken. Appending pointers in the first loop
        // would leave them dangling whenever the vector grew and moved its elements.
        std::vector<TKRDynamicString> strings;
        for (const char* name : names)
            strings.emplace_back(name);
        TKRArray<TKRString*> titles;
        for (TKRDynamicString& s : strings)
            titles.Append(&s);
        TKRArray<TKRString*> none;
        return KFShowAlertWithButtons(kind, severity, titles, none, TKRDynamicString("Sure?"));
    }

    struct Seen {
        std::string title;
        int32_t kind;
        std::vector<int32_t> bar;
        int16_t severityImage;
    };
    std::vector<Seen> seen;
    TKFWindoidAlertPresenter presenter;
    bool withLayouts = true;

private:
    IKFAlertPresenter* fBefore = nullptr;
};

TEST_F(WindowAlerts, CallersButtonsGetTheirIdsAndAnswerTheirIndex)
{
    PressWhenShown(KFCode("ExB0"));
    // The answer is the position of the pressed title, counted from 0: "Discard" is the third, so
    // 2.
    EXPECT_EQ(WithButtons(1, 1, {"Save", "Cancel", "Discard"}), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bar, std::vector<int32_t>({KFCode("OkBt"), KFCode("CaBt"), KFCode("ExB0")}));
    EXPECT_EQ(seen[0].severityImage, 10831);
    // The kind selects the layout as 10039 plus the kind: 0 gives 10039, 1 gives 10040, 2 gives
    // 10041 and 3 gives 10042.
    EXPECT_EQ(seen[0].title, "layout 10040");

    struct Case {
        std::vector<const char*> titles;
        int32_t pressed;
        int32_t answer;
    };
    const Case cases[] = {{{"Only"}, KFCode("OkBt"), 0},
                          {{"Save", "Cancel", "Discard"}, KFCode("CaBt"), 1},
                          {{"Save", "Cancel", "Discard"}, KFCode("OkBt"), 0}};
    for (const Case& c : cases) {
        seen.clear();
        PressWhenShown(c.pressed);
        EXPECT_EQ(WithButtons(3, 0, c.titles), c.answer) << c.pressed;
        ASSERT_EQ(seen.size(), 1u);
        // One title leaves one button and three titles leave three, so the caller's titles replace
        // the layout's own two buttons.
        EXPECT_EQ(seen[0].bar.size(), c.titles.size());
        EXPECT_EQ(seen[0].title, "layout 10042");
    }
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);
}

TEST_F(WindowAlerts, TheNoButtonAnswers2OnlyInLayoutKind2)
{
    PressWhenShown(KFCode("NoBt"));
    // An empty title list keeps the buttons of the layout. NoBt is not among those in the bar, but
    // it can still be pressed as a part of the alert.
    EXPECT_EQ(WithButtons(2, 0, {}), 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "layout 10041");
    EXPECT_EQ(seen[0].bar, std::vector<int32_t>({KFCode("OkBt"), KFCode("CaBt")}))
        << "the layout's own buttons";

    // Elsewhere it is any part: the dialogoid does not end, OK then answers 0.
    for (int32_t kind : {0, 7}) {
        seen.clear();
        bool stillRunning = false;
        PressWhenShown(KFCode("NoBt"));
        // Runs after the NoBt press and proves that the alert is still up, then ends it with OK;
        // without this step nothing would end the loop. Capturing by reference works because the
        // show call below returns before these locals go out of scope.
        Then([&] {
            stillRunning = Running() != nullptr && !Running()->IsDone();
            Press(Running(), KFCode("OkBt"));
        });
        EXPECT_EQ(WithButtons(kind, 0, {}), 0) << kind;
        EXPECT_TRUE(stillRunning) << kind;
        ASSERT_EQ(seen.size(), 1u);
        // Kind 7 has no layout of its own and borrows 10040, the one for kind 1, while
        // GetLayoutKind still reports 7.
        EXPECT_EQ(seen[0].kind, kind) << "kept as given";
        EXPECT_EQ(seen[0].title, kind == 0 ? "layout 10039" : "layout 10040");
    }
}

TEST_F(WindowAlerts, SeverityPicksTheIconAndTheCloseBoxAnswers1)
{
    // Severities 0 to 3 pick image 10830 plus the severity. Values outside that range, such as -1
    // and 99, fall back to 10833, the image of severity 3.
    const int32_t severities[] = {0, 1, 2, 3, -1, 99};
    const int16_t images[] = {10830, 10831, 10832, 10833, 10833, 10833};
    for (int i = 0; i < 6; ++i) {
        seen.clear();
        PressWhenShown(KFCode("OkBt"));
        EXPECT_EQ(WithButtons(1, severities[i], {}), 0);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].severityImage, images[i]) << severities[i];
    }

    // The counted pointer keeps the alert alive after the show call has returned, so that its
    // closing state can still be asked for.
    TKRCountedPtr<TKFAlert> closed;
    Then([&] {
        closed = Running();
        // The request lives on this lambda's stack and is passed by address as an integer, so it
        // is valid only for the duration of the HandleMessage call.
        KFWindoidRequest request = {KFWindoidRequestClose, 0, TKRPoint(0, 0), nullptr};
        Running()->HandleMessage(KFWindoidRequestMessage, nullptr,
                                 reinterpret_cast<intptr_t>(&request));
    });
    EXPECT_EQ(KFShowAlert(TKRDynamicString("Close me")), 1);
    // Runs whatever was deferred while the alert ended, before its closing state is checked.
    app->RunDeferredActions();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->IsClosing());
}

TEST_F(WindowAlerts, TheWindowIsFittedToTheMessageOnce)
{
    struct Case {
        int32_t partHeight;
        // The height counted for the message less the height of its part: 40 - 30 = 10, 40 - 60 =
        // -20 and 40 - 40 = 0. A negative value means that the window shrinks.
        int32_t grows;
    };
    // A short message measures below 40 pixels and counts as 40.
    const Case cases[] = {{30, 10}, {60, -20}, {40, 0}};
    for (const Case& c : cases) {
        ResourceFileBuilder b;
        b.Add(FourCC("Dlog"), 10040, AlertLayoutRecord(10040, c.partHeight));
        // SetUp has already opened a layout 10040. The test relies on the record opened last being
        // found first, or every round would measure the same part height.
        OpenMore(b);
        TKRCountedPtr<TKFAlert> alert;
        // Built directly, without presenter or modal loop, so the size can be read before and
        // after the message is set.
        TKFAlert::CreateFromResource(alert, 1);
        ASSERT_TRUE(alert) << c.partHeight;
        TKRRect before;
        alert->GetClientRect(before);
        EXPECT_FALSE(alert->IsMessageFitted());
        alert->SetMessage(TKRDynamicString("Short."));
        EXPECT_TRUE(alert->IsMessageFitted());
        TKRRect after;
        alert->GetClientRect(after);
        // Compares the change in height, which leaves the layout's other measurements out of the
        // expectation.
        EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.grows)
            << c.partHeight;
        // The top edge stays in place; the bottom edge does the moving.
        EXPECT_EQ(after.top, before.top);
        // Before the first show it is fitted already: nothing moves again.
        alert->PrepareFirstShow();
        TKRRect shown;
        alert->GetClientRect(shown);
        EXPECT_EQ(shown.bottom - shown.top, after.bottom - after.top) << c.partHeight;
        // No presenter owns this alert, so the test has to close it itself.
        alert->Close();
    }
}

TEST_F(WindowAlerts, SuppressedShowsNothingAndATickedBoxSetsTheFlag)
{
    uint8_t flag = 1;
    EXPECT_EQ(KFShowAlertUnlessSuppressed(1, TKRDynamicString("Again?"), &flag), 0);
    EXPECT_EQ(pump.loopsRun, 0) << "nothing shown";

    flag = 0;
    Then([&] {
        TKFCheckboxPart* box = SkipBoxOf(Running());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Ticked(box), 0);
        box->SetChecked(true, true);
        // The alert is dismissed with Cancel on purpose: the ticked box must set the caller's flag
        // whichever button ends the alert, and the answer is still 1.
        Press(Running(), KFCode("CaBt"));
    });
    EXPECT_EQ(KFShowAlertUnlessSuppressed(1, TKRDynamicString("Again?"), &flag), 1);
    EXPECT_EQ(flag, 1);
    // Counts both calls together, so the suppressed one added no loop.
    EXPECT_EQ(pump.loopsRun, 1);
}

class LayoutlessAlerts : public WindowAlerts {
protected:
    // Set in the constructor because gtest calls SetUp after construction, and SetUp reads the
    // value to decide whether to add the layouts.
    LayoutlessAlerts() { withLayouts = false; }
    // What the presenter answers, and what went to standard error meanwhile.
    int32_t Show(std::string& written)
    {
        const std::string path = tmp / "stderr.txt";
        int32_t answer = -1;
        {
            KRStandardErrorToFile capture(path);
            answer = KFShowAlert(TKRDynamicString("Nobody sees this"));
        }
        // Read after the inner block has ended the capture.
        written = KRReadWholeFile(path);
        return answer;
    }
};

TEST_F(LayoutlessAlerts, WithoutALayoutOrADesktopTheDefaultAnswers)
{
    std::string written;
    EXPECT_EQ(Show(written), 0);
    EXPECT_NE(written.find("Alert: Nobody sees this\n"), std::string::npos) << written;

    ResourceFileBuilder b;
    // The layout now exists, so the missing desktop is the only reason left for the default
    // presenter to answer.
    b.Add(FourCC("Dlog"), 10040, AlertLayoutRecord(10040, kMessageHeight));
    OpenMore(b);
    // Holds a reference while the desktop is not installed, so that the same object can be put
    // back.
    TKRCountedPtr<TKFDesktopWindow> desktop(Desktop());
    KFSetDesktopWindow(nullptr);
    const int32_t answer = Show(written);
    // Restored before the expectations, so a failing one cannot leave the rest of the fixture
    // without a desktop.
    KFSetDesktopWindow(desktop);
    EXPECT_EQ(answer, 0);
    EXPECT_NE(written.find("Alert: Nobody sees this\n"), std::string::npos) << written;
    EXPECT_EQ(pump.loopsRun, 0);
}

TEST_F(WindowAlerts, ALayoutWithoutAMessagePartThrowsAndLeavesNoAlertBehind)
{
    ResourceFileBuilder b;
    // The last argument leaves the message part out of the record. The alert can still be created,
    // but setting its message then fails.
    b.Add(FourCC("Dlog"), 10040, AlertLayoutRecord(10040, kMessageHeight, false));
    OpenMore(b);
    const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();
    KRErr code = KRNoErr;
    std::string source;
    try {
        KFShowAlert(TKRDynamicString("Lost"));
    } catch (const TKRException& e) {
        code = e.GetCode();
        // The source file may be null, and building a std::string from a null pointer is
        // undefined.
        source = e.GetSourceFile() ? e.GetSourceFile() : "";
    }
    EXPECT_EQ(code, KRErrBadParameter);
    EXPECT_EQ(source, "krf/KFAlert");
    EXPECT_EQ(pump.loopsRun, 0);
    // The window was already created when the exception was thrown, so an equal count shows that
    // it was closed on the way out.
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore) << "the alert was closed";

    TKRCountedPtr<TKFAlert> alert;
    TKFAlert::CreateFromResource(alert, 1);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetLayoutKind(), 1);
    // Reset because the variable still holds KRErrBadParameter from the first half, which would
    // make the last check pass without a new exception.
    code = KRNoErr;
    try {
        alert->SetSeverity(1);
        // With its id set to 0 the icon can no longer be found as Sevr, so the second SetSeverity
        // has no part to change and throws.
        alert->FindPartByIDPtr(KFCode("Sevr"), nullptr)->SetPartID(0);
        alert->SetSeverity(1);
    } catch (const TKRException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, KRErrBadParameter);
    alert->Close();
}

TEST(AlertRegistration, TheAlertIsRegisteredAndAnswersItsName)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFAlert"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    // The factory makes the alert without reading a layout, which is why kind and result are still
    // 0 and no message has been fitted.
    found[0]->GetFactory()(&part);
    auto* alert = dynamic_cast<TKFAlert*>(part.Get());
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(alert->GetClassName(), "TKFAlert");
    EXPECT_EQ(alert->GetKind(), KFWindoidKindDialog);
    EXPECT_EQ(alert->GetLayoutKind(), 0);
    EXPECT_EQ(alert->GetResult(), 0);
    EXPECT_FALSE(alert->IsMessageFitted());
    alert->Close();
    // This test has no fixture to tidy up after it, so it closes the alert and clears the window
    // list itself.
    KFClearWindowList();
}

} // namespace kfalertwindowtest
