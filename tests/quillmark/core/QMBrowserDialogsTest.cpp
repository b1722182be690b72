// The browser's entry-information and family dialogs and the monitor profile dialog,
// loaded from the program's resource data and run under the scripted pump as a person
// answers them.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderList.h"
#include "colormanagement/ColorUI.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "lists/KFStringListPart.h"
#include "sharedimplementation/ColorConversion.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRScriptedFileDialog.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogCalls.h"

namespace qmbrowserdialogstest {

using namespace kfdialogoid;

// Copies the characters, so the result can outlive the dialog part it was read from.
std::string Text(const TKRString& text) { return std::string(text.GetCString()); }

// Asks the part for its value in string form, so the same call serves the name, path and type
// parts whatever class each one is.
std::string ValueText(TKFLeafPart* part)
{
    TKRDynamicString text;
    part->GetValue(&text, KFValueTypeString);
    return Text(text);
}

void SetValueText(TKFLeafPart* part, const char* text)
{
    const TKRDynamicString value(text);
    part->SetValue(&value, KFValueTypeString, true, false);
}

// The open window that holds the part, and the part.
TKFBaseWindow* WindowHolding(uint32_t id, TKFLeafPart*& part)
{
    // Cleared first, so the caller gets a null part as well as a null window when no window is
    // open.
    part = nullptr;
    for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i) {
        TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(i);
        // Searches the windows in list order and stops at the first match. Part IDs are signed
        // while the four-character codes are unsigned, hence the cast. After a full search without
        // a match the last lookup leaves the part null.
        part = KFFindDialogPart(window, int32_t(id));
        if (part)
            return window;
    }
    return nullptr;
}

// The built resource data as the application's resource file, the scripted pump and a
// desktop.
class ProgramDialogs : public ModalTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it provides the application that receives the
        // resource file below.
        ModalTest::SetUp();
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
    }
    void TearDown() override
    {
        // The first responder may be a part of a dialog the test has just run, so it is cleared
        // before the base fixture takes the rest down.
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
};

// The dialog shows the entry's path and type; the typed name and comment come back.
TEST_F(ProgramDialogs, TheEntryInfoDialogEditsTheNameAndComment)
{
    // These live outside the answer because it runs while the dialog is open; the checks come
    // after the dialog has closed and its parts can no longer be asked.
    std::string shownPath, shownType, shownName;
    // The answer has to be queued before the dialog is opened: KFBrowserEditInfo returns only when
    // the dialog has ended, and it is the pump inside that call which runs this.
    Then([&] {
        TKFLeafPart* name = nullptr;
        TKFBaseWindow* dialog = WindowHolding(KFBrowserNamePart, name);
        ASSERT_NE(dialog, nullptr) << "no open dialog with 'Name'";
        // Read before the new name is typed below, so it records what the dialog was opened with.
        shownName = ValueText(name);
        shownPath = ValueText(KFFindDialogPart(dialog, KFBrowserPathPart));
        shownType = ValueText(KFFindDialogPart(dialog, KFBrowserTypePart));
        SetValueText(name, "Evening");
        SetValueText(KFFindDialogPart(dialog, KFBrowserCommentPart), "warm light");
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    TKRDynamicString name("Morning");
    TKRDynamicString comment("");
    // The name and comment go both ways: they fill the dialog, and on OK they receive what was
    // typed. The type and path are only shown.
    EXPECT_TRUE(KFBrowserEditInfo(TKRDynamicString("Preset File"),
                                  TKRDynamicString("C:\\Presets\\Morning.prs"), name, comment));
    EXPECT_EQ(shownName, "Morning");
    EXPECT_EQ(shownPath, "C:\\Presets\\Morning.prs");
    EXPECT_EQ(shownType, "Preset File");
    EXPECT_EQ(Text(name), "Evening");
    EXPECT_EQ(Text(comment), "warm light");
}

// Three families fit: the dialog lists them with the first chosen, and the row the
// person picks gives its family; cancelling gives none.
TEST_F(ProgramDialogs, TheFamilyDialogGivesThePickedFamily)
{
    TBrowserDB db;
    for (uint32_t id : {KFCode("Aaaa"), KFCode("Bbbb"), KFCode("Cccc")}) {
        TKRCountedPtr<TBrowserFamily> family;
        NewBrowserPresetFamily(-1, -1, id, id, -1, family);
        ASSERT_NE(family, nullptr);
        db.AddFamily(family);
    }
    // The second round picks the same row and then cancels, so a null result shows that the button
    // decides and not the selection.
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "picked" : "cancelled");
        uint32_t rows = 0;
        // Starts at a value that is no row, so the 0 expected below must have come from the list.
        int32_t first = -2;
        Then([&] {
            TKFLeafPart* part = nullptr;
            TKFBaseWindow* dialog = WindowHolding(KFBrowserListPart, part);
            ASSERT_NE(dialog, nullptr) << "no open dialog with 'List'";
            auto* list = dynamic_cast<TKFStringListPart*>(part);
            ASSERT_NE(list, nullptr);
            rows = list->CountStrings();
            list->GetValue(&first, KFValueTypeInt32);
            // Rows count from zero, so 2 is the third row. It has to match index 2 of the
            // database's families, the one made with 'Cccc'.
            int32_t third = 2;
            list->SetValue(&third, KFValueTypeInt32, false, false);
            KFPressButtonPart(dialog, KFCode(confirm ? "OkBt" : "CaBt"));
        });
        TBrowserFamily* chosen = db.ChooseFamily(nullptr);
        EXPECT_EQ(rows, 3u);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(chosen, confirm ? db.GetFamilies()[2] : nullptr);
    }
}

// The white-point pop-up offers the panel's nine white points; the one chosen is the
// saved profile's white point.
TEST_F(ProgramDialogs, TheMonitorProfileDialogSavesTheChosenWhitePoint)
{
    // The order matters as well as the names: the pop-up's items are compared one by one with this
    // list, and the item chosen below is picked by its index.
    const char* const names[] = {"D50", "D55", "D65", "D75", "9300 K", "A", "B", "C", "E"};
    TKRCountedPtr<TKRColorTransform> display;
    TKRColorTransform::Create(display);
    display->SetGamma(2.2f);
    KRScriptedFileDialog files;
    const std::string path = tmp / "monitor.icm";
    // Answers the file chooser that follows the profile dialog, so the profile is saved in the
    // temporary folder without anyone at the screen.
    files.Choose(path);
    TKRCountedPtr<TColorUINodePart> panel;
    TColorUINodePart::Create(panel);
    std::vector<std::string> offered;
    Then([&] {
        TKFLeafPart* part = nullptr;
        TKFBaseWindow* dialog = WindowHolding(KFCode("CMWP"), part);
        ASSERT_NE(dialog, nullptr) << "no open dialog with 'CMWP'";
        auto* popup = dynamic_cast<TKFTextPopupPart*>(part);
        ASSERT_NE(popup, nullptr);
        for (int16_t i = 0; i < popup->CountItems(); ++i) {
            TKRDynamicString text;
            popup->GetItemText(i, text);
            offered.push_back(Text(text));
        }
        // Items count from zero, so 2 is \"D65\" in the list above.
        popup->SetSelectedItem(2, true);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    EXPECT_TRUE(panel->RunMonitorProfileDialog(display));
    EXPECT_EQ(offered, std::vector<std::string>(std::begin(names), std::end(names)));
    // The file is read back from disk, so the check covers what was saved and not what the panel
    // holds in memory.
    TKRICCProfile saved;
    ASSERT_EQ(saved.Read(path.c_str()), KRNoErr);
    ASSERT_NE(saved.whitePoint, nullptr);
    // The arguments are a luminance of 1 and the chromaticity x, y of D65. X and Z are compared
    // exactly, with no tolerance, so the saved white point has to survive the trip through the
    // file unchanged.
    const TKRColorXYZ d65(1.0f, 0.312713f, 0.329016f);
    EXPECT_EQ(saved.whitePoint->X, d65.X);
    EXPECT_EQ(saved.whitePoint->Z, d65.Z);
}

// What the browser's folders and families read from the program's data: the template
// and name-file entries, the special folders with a name for each, the template type
// and the preset files' type, and the badge.
TEST_F(ProgramDialogs, TheBrowsersListsTypesAndBadgeAreThere)
{
    for (int32_t item :
         {KFBrowserTemplateFolderItem, KFBrowserNameFileItem, KFBrowserTemplateStemItem}) {
        TKRDynamicString text;
        EXPECT_EQ(KRGetIndexedStringCurrent(text, KFBrowserFolderFiles, item), KRNoErr) << item;
        EXPECT_FALSE(text.IsEmpty()) << item;
    }
    // Entry n of the second list is the shown name for the folder in entry n of the first. An
    // entry added to one needs its partner in the other and a higher count. The numbering starts
    // at 1.
    for (int32_t n = 1; n <= KFBrowserSpecialFolderCount; ++n) {
        TKRDynamicString special, shown;
        ASSERT_EQ(KRGetIndexedStringCurrent(special, KFBrowserSpecialFolders, n), KRNoErr) << n;
        ASSERT_EQ(KRGetIndexedStringCurrent(shown, KFBrowserSpecialFolderNames, n), KRNoErr) << n;
        std::string lower = Text(special);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char beyond ASCII can have.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(Text(special), lower) << "compared with lower-cased names";
        EXPECT_FALSE(shown.IsEmpty()) << n;
    }
    TKRFileTypeList templates;
    KRLoadFileTypeResource(KFBrowserTemplateFileTypes, templates);
    EXPECT_NE(templates.Find(KFCode("TEXT")), nullptr);
    TKRFileTypeList presets;
    // Checks that the list still contains the type under which presets are saved; without it a
    // chooser using this list would not offer those files by type.
    KRLoadFileTypeResource(KFBrowserComponentFileTypes, presets);
    EXPECT_NE(presets.Find(KFCode("FRBC")), nullptr) << "the type the choosers save presets as";
    TKRCountedPtr<TKRUIImage> badge;
    KRGetUIImageByID(KFBrowserBadgeImage, &badge, 1.0f, 1.0f, KRNoTintIndex);
    EXPECT_NE(badge, nullptr);
}

} // namespace qmbrowserdialogstest
