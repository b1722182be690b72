// The core's error alerts go to the installed presenter, never to a prompt that waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRErrorAlert.h"
#include "KRFixedString.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Checks which text reaches the installed alert presenter when an alert is built from a string
// list and its inserts. The fixture installs a presenter that records, the list tests write a
// small resource file into a temporary folder, and the alert calls send their finished text
// through the presenter into one shared vector. Tests compare that whole vector, so the order of
// the alerts counts as well as their texts.
std::vector<std::string> g_shown;

int32_t Recording(const TKRString& text)
{
    // Stored as its own std::string, so the record does not depend on how long the caller's text
    // lives.
    g_shown.push_back(text.GetCString());
    return 0;
}

class ErrorAlerts : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        // The vector is global and outlives each fixture, so texts of an earlier test would spoil
        // the comparison.
        g_shown.clear();
        fBefore = KRSetErrorAlertPresenter(Recording);
    }
    void TearDown() override
    {
        KRSetErrorAlertPresenter(fBefore);
        // Runs before fTmp is destroyed, so the file object goes before its folder. It is still
        // null in a test that opens no file, and deleting null does nothing.
        delete fFile;
    }

    KRErrorAlertPresenter fBefore = nullptr;
    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(ErrorAlerts, TheListStringWithItsThreePlaceholders)
{
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 1000, KRStringListBytes({"first", "^2 after ^0, then ^1 and ^0"}));
    fFile = KROpenResourceImage(fTmp / "alerts.rsrc", b.Build());
    ASSERT_NE(fFile, nullptr);
    // List indexes count from 1, so 2 picks the second string. With ^0 = a, ^1 = b and ^2 = c it
    // becomes "c after a, then b and a".
    EXPECT_EQ(KRAlertIndexedString3(1000, 2, TKRString15("a"), TKRString15("b"), TKRString15("c")),
              0);
    // Entries that cannot be read show the three texts joined by blanks.
    EXPECT_EQ(KRAlertIndexedString3(1000, 3, TKRString15("x"), TKRString15(""), TKRString15("z")),
              0);
    EXPECT_EQ(
        KRAlertIndexedString3(1001, 1, TKRString15("no"), TKRString15("such"), TKRString15("list")),
        0);
    EXPECT_EQ(
        KRAlertIndexedString3(1000, 0, TKRString15("zero"), TKRString15("is"), TKRString15("none")),
        0);
    // "x  z" has two blanks because the empty middle text still keeps the separator on each side.
    const std::vector<std::string> expected = {"c after a, then b and a", "x  z", "no such list",
                                               "zero is none"};
    EXPECT_EQ(g_shown, expected);
}

TEST_F(ErrorAlerts, TheListStringWithItsOnePlaceholder)
{
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 1000, KRStringListBytes({"^0 is missing, ^0 twice; ^1 stays", "plain"}));
    fFile = KROpenResourceImage(fTmp / "alert.rsrc", b.Build());
    ASSERT_NE(fFile, nullptr);
    EXPECT_EQ(KRAlertIndexedString(1000, 1, TKRString15("Caf\xC3\xA9")), 0);
    // The string has no placeholder, so the insert appears nowhere in the alert.
    EXPECT_EQ(KRAlertIndexedString(1000, 2, TKRString15("unused")), 0);
    // Entries that cannot be read show the text itself.
    EXPECT_EQ(KRAlertIndexedString(1000, 3, TKRString15("past the end")), 0);
    EXPECT_EQ(KRAlertIndexedString(1000, 0, TKRString15("index zero")), 0);
    EXPECT_EQ(KRAlertIndexedString(1001, 1, TKRString15("no such list")), 0);
    const std::vector<std::string> expected = {
        "Caf\xC3\xA9 is missing, Caf\xC3\xA9 twice; ^1 stays", "plain", "past the end",
        "index zero", "no such list"};
    EXPECT_EQ(g_shown, expected);
}

TEST_F(ErrorAlerts, TheDefaultPresenterAnswersAtOnce)
{
    KRSetErrorAlertPresenter(nullptr);
    EXPECT_EQ(KRShowErrorAlert(TKRString63("written, not shown")), 0);
    // The setter hands back the presenter it replaces, here the null set above.
    EXPECT_EQ(KRSetErrorAlertPresenter(Recording), nullptr);
    KRShowErrorAlert(TKRString15("recorded"));
    EXPECT_EQ(g_shown, std::vector<std::string>{"recorded"});
}

} // namespace
