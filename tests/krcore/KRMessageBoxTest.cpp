// The core's message boxes: the system's box gets the flags and answers below, and by
// default nothing is shown: the text and the answer go to standard error at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "KRErrorAlert.h"
#include "KRFixedString.h"
#include "KRMessageBoxWin.h"
#include "KRResourceFile.h"
#include "support/KRProcessWindows.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// One recorded call. titleIsNull is kept apart because a null title and an empty one both end up
// as L"" in title.
struct ShownBox {
    std::wstring text;
    bool titleIsNull;
    std::wstring title;
    uint32_t flags;
};

std::vector<ShownBox> g_boxes;
int g_answer = IDOK;

// Takes the place of the system's call. Null pointers become empty strings, since a std::wstring
// cannot be built from null, and the answer is whatever the test put in g_answer.
int RecordBox(const wchar_t* text, const wchar_t* title, uint32_t flags)
{
    g_boxes.push_back(ShownBox{text ? text : L"", title == nullptr, title ? title : L"", flags});
    return g_answer;
}

// The system's presenters, over a recorded call, for one test.
class SystemBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        g_answer = IDOK;
        // Each setter hands back what was installed before, and TearDown puts it back. A null
        // presenter selects the default one, so the install call has to come last.
        fCall = KRSetMessageBoxCall(RecordBox);
        fAlert = KRSetErrorAlertPresenter(nullptr);
        fBox = KRSetMessageBoxPresenter(nullptr);
        KRInstallSystemMessageBoxes();
    }
    void TearDown() override
    {
        KRSetMessageBoxCall(fCall);
        KRSetErrorAlertPresenter(fAlert);
        KRSetMessageBoxPresenter(fBox);
    }

    KRMessageBoxCall fCall = nullptr;
    KRErrorAlertPresenter fAlert = nullptr;
    KRMessageBoxPresenter fBox = nullptr;
};

const TKRArray<TKRString*>& NoParams()
{
    // Static, so the reference stays valid after the return.
    static TKRArray<TKRString*> none;
    return none;
}

std::string ReadText(const std::string& path) { return KRReadWholeFile(path); }

} // namespace

TEST_F(SystemBoxes, ButtonsAndIconsGiveTheBoxsFlags)
{
    // In the flags, 0x12000 is task modal plus set foreground, the next digit is the icon and the
    // last one the buttons. So {2, 2} gives 0x12013: stop icon with Yes, No and Cancel. Button
    // codes 5 and -1 fall back to a lone OK.
    const struct {
        int32_t buttons, icon;
        uint32_t flags;
    } cases[] = {
        {0, 0, 0x12030}, {1, 1, 0x12031}, {2, 2, 0x12013}, {5, 5, 0x12010}, {-1, 1, 0x12030},
    };
    for (const auto& c : cases) {
        g_boxes.clear();
        EXPECT_EQ(KRShowMessageBox(c.buttons, c.icon, 99, TKRString15("Sure?"), NoParams()), 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].flags, c.flags) << c.buttons << "/" << c.icon;
        EXPECT_FALSE(g_boxes[0].titleIsNull);
        EXPECT_EQ(g_boxes[0].title, L"");
        EXPECT_EQ(g_boxes[0].text, L"Sure?");
    }
}

TEST_F(SystemBoxes, TheSystemsAnswersComeDownToThree)
{
    // Yes and OK give 0, Cancel gives 1 and the other buttons give 2. Only an answer of 0 depends
    // on the button code.
    const struct {
        int32_t buttons;
        int answer;
        int32_t result;
    } cases[] = {
        {2, IDYES, 0},
        {1, IDOK, 0},
        {2, IDCANCEL, 1},
        {1, IDCANCEL, 1},
        {2, IDNO, 2},
        {2, IDABORT, 2},
        {0, IDIGNORE, 2},
        // A box that never came up is no "No": a question with a way out is cancelled.
        {1, 0, 1},
        {2, 0, 1},
        {0, 0, 2},
    };
    for (const auto& c : cases) {
        g_answer = c.answer;
        EXPECT_EQ(KRShowMessageBox(c.buttons, 0, 0, TKRString15("?"), NoParams()), c.result)
            << c.buttons << " answered " << c.answer;
    }
}

TEST_F(SystemBoxes, ParametersAreSubstitutedAndTheErrorAlertHasNoTitle)
{
    // The array holds pointers, so both strings must live until the call is done.
    TKRString15 done("3"), all("7");
    TKRArray<TKRString*> params;
    params.Append(&done);
    params.Append(&all);
    KRShowMessageBox(0, 0, 0, TKRString31("^0 of ^1 caf\xC3\xA9s"), params);
    EXPECT_EQ(KRShowErrorAlert(TKRString15("Disk full")), 0);
    ASSERT_EQ(g_boxes.size(), 2u);
    // The two UTF-8 bytes C3 A9 arrive as the single wide character U+00E9.
    EXPECT_EQ(g_boxes[0].text, L"3 of 7 caf\u00E9s");
    EXPECT_EQ(g_boxes[1].text, L"Disk full");
    EXPECT_TRUE(g_boxes[1].titleIsNull);
    // Task modal with the stop icon, but without the 0x10000 that the message boxes carry.
    EXPECT_EQ(g_boxes[1].flags, 0x2010u);
}

TEST_F(SystemBoxes, TheIndexedQuestionReadsItsListEntry)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 1200, KRStringListBytes({"Save ^0 before closing?"}));
    TKRResourceFile* file = KROpenResourceImage(tmp / "ask.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    TKRString31 name("Notes");
    TKRArray<TKRString*> params;
    params.Append(&name);
    g_answer = IDNO;
    // Entries count from 1, and the name replaces ^0 in the text that was read.
    EXPECT_EQ(KRAskIndexedString(2, 0, 0, 1200, 1, params), 2);
    // An entry that cannot be read asks with an empty text.
    EXPECT_EQ(KRAskIndexedString(1, 0, 0, 1200, 2, params), 2);
    delete file;
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0].text, L"Save Notes before closing?");
    EXPECT_EQ(g_boxes[0].flags, 0x12033u);
    EXPECT_EQ(g_boxes[1].text, L"");
}

TEST(DefaultBoxes, WriteTheTextAndTheirAnswerAndWaitForNobody)
{
    g_boxes.clear();
    // The recorder is installed although no call is expected: a box that still went to the system
    // would show up in g_boxes.
    const KRMessageBoxCall call = KRSetMessageBoxCall(RecordBox);
    const KRMessageBoxPresenter box = KRSetMessageBoxPresenter(nullptr);
    const KRErrorAlertPresenter alert = KRSetErrorAlertPresenter(nullptr);
    const int windows = KRCountProcessWindows();
    KRTempFolder tmp;
    const std::string path = tmp / "stderr.txt";
    // Neither value is a possible answer, so a call that was skipped cannot pass for a 0.
    int32_t answers[2] = {-1, -1};
    {
        // The inner scope ends the capture before the file is read and before the checks below can
        // print.
        KRStandardErrorToFile capture(path);
        ASSERT_TRUE(capture.Redirected());
        answers[0] = KRShowMessageBox(2, 0, 0, TKRString31("Keep\rthis?"), NoParams());
        answers[1] = KRShowMessageBox(1, 5, 0, TKRString31("Go on?"), NoParams());
        KRShowErrorAlert(TKRString15("Stop"));
    }
    KRSetMessageBoxCall(call);
    KRSetMessageBoxPresenter(box);
    KRSetErrorAlertPresenter(alert);
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 0);
    // The carriage return in the text comes out as a line feed. Buttons 2 answer Yes and buttons 1
    // answer OK, both 0 to the caller, while the error alert writes no answer line.
    EXPECT_EQ(ReadText(path), "Message box: Keep\nthis?\nAnswered: Yes\n"
                              "Message box: Go on?\nAnswered: OK\n"
                              "Error alert: Stop\n");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(KRCountProcessWindows(), windows);
}
