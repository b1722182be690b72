// The framework's preference categories over the program's resource data: their order,
// names and defaults, the application's block with 'prmg' in place of the settings'
// own entries and read back whole, the old entries still read, the names read again,
// and the preferences command reaching the manager.
#include <gtest/gtest.h>

#include <string>

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRResourceFile.h"
#include "KRToken.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "comsupportui/KFPrefsManager.h"
#include "core/KFPrefsManagerLink.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

namespace qmpreferencepagestest {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

class PreferencePages : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        OpenData();
        KFSetPrefsManager(&manager);
    }
    // The program's data as the application's resource file, which goes with it.
    void OpenData()
    {
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
    }
    // The manager's block as the application's block holds it.
    static std::string ManagerBlock(const std::string& written)
    {
        const size_t start = written.find("\r\nprmg {\r\n");
        const size_t end = written.find("\r\nMxDc ");
        if (start == std::string::npos || end == std::string::npos || end < start)
            return std::string();
        return written.substr(start + 2, end - start - 2);
    }
    void TearDown() override
    {
        KFSetPrefsManager(nullptr);
        manager.DeleteCategories();
        g_KRColorScheme = TKRColorScheme();
        ApplicationTest::TearDown();
    }

    static std::string Written(TKFApplication& application)
    {
        TKRstrstream out(KRTranscoderUTF8);
        application.WriteState(out);
        return WrittenText(out);
    }
    static void Read(TKFApplication& application, const std::string& text)
    {
        TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
        application.ReadStateBlock(in);
    }

    TKFPrefsManager manager;
};

TEST_F(PreferencePages, TheFourCategoriesComeInGroupOrderWithTheirNamesAndDefaults)
{
    app->GetWindowSettings().showToolTips = 0;
    app->GetDisplayOptions().dimMode = 1;
    app->RegisterPreferencePages();
    ASSERT_EQ(manager.CountCategories(), 4u);
    const uint32_t keys[] = {KFCode("gnrl"), KFCode("ApSp"), KFCode("KeyB"), KFCode("CSch")};
    const char* const names[] = {"General", "Appearance", "Keyboard", "Colours"};
    const int32_t groups[] = {0, 0, 0, 1};
    for (int32_t i = 0; i < 4; ++i) {
        TKFPrefsCategory* category = manager.GetCategory(i);
        EXPECT_EQ(category->GetKey(), keys[i]) << names[i];
        EXPECT_EQ(Text(category->GetCategoryName()), names[i]);
        EXPECT_EQ(category->GetGroup(), groups[i]) << names[i];
    }
    // The defaults of 'gnrl' and 'ApSp' went into the records.
    EXPECT_EQ(app->GetWindowSettings().showToolTips, 1);
    EXPECT_EQ(app->GetDisplayOptions().dimMode, 0);
    // Every map lies within its record.
    EXPECT_EQ(manager.FindCategory(KFCode("gnrl"))->GetData(), &app->GetWindowSettings());
    EXPECT_EQ(manager.FindCategory(KFCode("KeyB"))->GetData(), nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        TKFPrefsCategory* category = manager.GetCategory(i);
        EXPECT_LE(KRComputedParameterSize(category->GetParameterMap()), category->GetDataSize())
            << names[i];
    }

    manager.SetCategoryName(KFCode("CSch"), TKRDynamicString("old"));
    app->RetitlePreferencePages();
    EXPECT_EQ(Text(manager.FindCategory(KFCode("CSch"))->GetCategoryName()), "Colours");
}

TEST_F(PreferencePages, TheBlockHoldsPrmgInPlaceOfTheSettingsAndReadsBackWhole)
{
    app->RegisterPreferencePages();
    TKFWindowSettings& window = app->GetWindowSettings();
    window.showToolTips = 0;
    window.mainWindowBounds = TKRRect(1, 2, 301, 402);
    window.monitorMask = 5;
    window.languageCode = KFCode("frFR");
    app->GetDisplayOptions().dimMode = 1;
    app->GetColorSettings().roleValues[3] = 0.5f;
    const std::string written = Written(*app);
    const size_t prmg = written.find("\r\nprmg {\r\ngnrl {\r\n");
    ASSERT_NE(prmg, std::string::npos) << written;
    EXPECT_LT(written.find("\r\nLsSD "), prmg);
    const std::string golden =
        "gnrl {\r\nShTT 0\r\nClkS 0\r\nDksk 0\r\nFscr 1\r\nMWRc 1,2,301,402\r\nMonM 5\r\n"
        "Lang frFR\r\nSplW 0\r\nPlMT 0\r\n}\r\n"
        "ApSp {\r\nLDrg 1\r\nWShw 1\r\nUIAn 1\r\nDPGr 1\r\nDMod 1\r\n}\r\n"
        "KeyB {\r\n}\r\n";
    EXPECT_EQ(written.substr(prmg + 10, golden.size()), golden);
    const size_t colours = written.find("CSch {\r\nMajC ");
    ASSERT_NE(colours, std::string::npos);
    EXPECT_GT(colours, prmg);
    EXPECT_NE(written.find("\r\nR004 0.5\r\n"), std::string::npos) << written;
    // The settings' own entries stay out; the windoid's and the placement switch follow.
    for (const char* key : {"\r\nShTT", "\r\nFscr", "\r\nMWRc", "\r\nDMod", "\r\nCSch"})
        EXPECT_EQ(written.find(key, written.find("}\r\n}\r\n", prmg)), std::string::npos) << key;
    EXPECT_NE(written.find("\r\nRWPs ", prmg), std::string::npos);

    // The records back at their defaults, then the block read into them.
    app->GetWindowSettings() = TKFWindowSettings();
    app->GetDisplayOptions() = TKFDisplayOptions();
    app->GetColorSettings() = TKFColorSettings();
    Read(*app, written);
    EXPECT_EQ(app->GetWindowSettings().showToolTips, 0);
    EXPECT_EQ(app->GetWindowSettings().mainWindowBounds, TKRRect(1, 2, 301, 402));
    EXPECT_EQ(app->GetWindowSettings().languageCode, KFCode("frFR"));
    EXPECT_EQ(app->GetDisplayOptions().dimMode, 1);
    EXPECT_EQ(app->GetColorSettings().roleValues[3], 0.5f);
    EXPECT_EQ(ManagerBlock(Written(*app)), ManagerBlock(written));
    EXPECT_NE(ManagerBlock(written), "");
}

// The scheme is no longer written as its own block: the colour category carries it.
TEST_F(PreferencePages, TheColourCategoryKeepsTheSchemeFromRunToRun)
{
    const TKRColorRGB16 major(0x1200, 0x3400, 0x5600);
    g_KRColorScheme.SetMajorColor(major);
    g_KRColorScheme.SetRampValue(5, 0.25f);
    app->RegisterPreferencePages();
    EXPECT_EQ(app->GetColorSettings().roleValues[4], 0.25f);
    const std::string written = Written(*app);

    g_KRColorScheme = TKRColorScheme();
    app->GetColorSettings() = TKFColorSettings();
    Read(*app, written);
    TKRColorRGB16 read = g_KRColorScheme.GetMajorColor();
    EXPECT_EQ(read.red, major.red);
    EXPECT_EQ(read.green, major.green);
    EXPECT_EQ(read.blue, major.blue);
    EXPECT_EQ(g_KRColorScheme.GetRampValue(5), 0.25f);

    // An old block's scheme becomes the category's, so a later apply keeps it.
    TKRColorScheme old;
    old.SetMinorColor(TKRColorRGB16(0x0100, 0x0200, 0x0300));
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(old, out, KFCode("CSch"));
    Read(*app, "MApP {\r\n" + WrittenText(out) + "}\r\n");
    app->SetColorScheme();
    read = g_KRColorScheme.GetMinorColor();
    EXPECT_EQ(read.red, 0x0100);
    EXPECT_EQ(read.blue, 0x0300);
    EXPECT_EQ(g_KRColorScheme.GetRampValue(5), old.GetRampValue(5));
}

TEST_F(PreferencePages, TheOldEntriesAreStillReadIntoTheirFields)
{
    app->RegisterPreferencePages();
    Read(*app, "MApP {\r\nShTT 0\r\nFscr 0\r\nDMod 1\r\nUIAn 0\r\n}\r\n");
    EXPECT_EQ(app->GetWindowSettings().showToolTips, 0);
    EXPECT_EQ(app->GetWindowSettings().fullScreen, 0);
    EXPECT_EQ(app->GetDisplayOptions().dimMode, 1);
    EXPECT_EQ(app->GetDisplayOptions().interfaceAnimation, 0);
}

TEST_F(PreferencePages, ThePreferencesCommandRunsTheManagersDialog)
{
    app->RegisterPreferencePages();
    // The program's data holds no framework dialog: the manager's error shows it ran.
    const RaisedError raised = Raised([&] { app->TKFApplication::ShowPreferences(); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.line, KFPrefsManagerLineNoDialog);
    KFSetPrefsManager(nullptr);
    EXPECT_EQ(Raised([&] { app->TKFApplication::ShowPreferences(); }).code, KRNoErr);
}

} // namespace qmpreferencepagestest
