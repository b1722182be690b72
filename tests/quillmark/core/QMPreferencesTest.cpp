// The preferences dialog of the program's resource data under the scripted pump: what
// it shows, what Cancel and OK leave in the record, the new values through the
// preferences command into the preferences file at quit and back at the next start,
// and a dialog that lacks one of its controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KRException.h"
#include "KRGlobals.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFApplication.h"
#include "core/QMApplication.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "quillmark/core/QMDocumentTestSupport.h"
#include "quillmark/core/QMEditorRunSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestDesktop.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

namespace qmpreferencestest {

using namespace qmtest;
using records::Code;

// What the dialog shows, read inside its run.
struct Shown {
    // A popup with nothing chosen reads as -1, so -2 marks a control that Read never found and
    // keeps the two cases apart when a test expects -1.
    int32_t startOption = -2;
    int32_t closeBehaviour = -2;
    int32_t monitorMask = 0;
    int16_t startItems = 0;
    int16_t closeItems = 0;
    std::string askItem;
};

// The dialog that runs is the desktop's modal part.
TKFLeafPart* RunningDialog()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    return desktop ? desktop->GetModalPart() : nullptr;
}

IKFTextPopupPart* Popup(TKFLeafPart* dialog, uint32_t id)
{
    // The lookup takes a signed id, hence the cast. The result is null both when no part has the
    // id and when the part that has it is no text popup.
    return dynamic_cast<IKFTextPopupPart*>(
        dialog->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
}

Shown Read(TKFLeafPart* dialog)
{
    Shown shown;
    // A popup that is not found leaves its fields at their starting values, so the caller's
    // comparisons report it and Read goes on to the next control.
    if (IKFTextPopupPart* start = Popup(dialog, QMPreferencesStartOptionID)) {
        shown.startOption = start->GetSelectedItem();
        shown.startItems = start->CountItems();
    }
    if (IKFTextPopupPart* close = Popup(dialog, QMPreferencesCloseBehaviourID)) {
        shown.closeBehaviour = close->GetSelectedItem();
        shown.closeItems = close->CountItems();
        TKRDynamicString text;
        // Items count from 0: the two close items are 0 and 1, so this is the second, and its
        // index is the number the record holds in closeBehaviour.
        close->GetItemText(1, text);
        shown.askItem = std::string(text.GetCString(), text.GetByteLength());
    }
    if (TKFLeafPart* monitors =
            dialog->FindPartByIDPtr(static_cast<int32_t>(QMPreferencesMonitorsID), nullptr))
        monitors->GetValue(&shown.monitorMask, KFValueTypeInt32);
    return shown;
}

// The controls changed as the user changes them: an item chosen, the monitors clicked.
void Change(TKFLeafPart* dialog, int32_t start, int32_t close, int32_t mask)
{
    // All three controls must be in the dialog, because the lookups here are used without a null
    // check.
    Popup(dialog, QMPreferencesStartOptionID)->SetSelectedItem(start, true);
    Popup(dialog, QMPreferencesCloseBehaviourID)->SetSelectedItem(close, true);
    dialog->FindPartByIDPtr(static_cast<int32_t>(QMPreferencesMonitorsID), nullptr)
        ->SetValue(&mask, KFValueTypeInt32, true, true);
}

void SetRecord(QMPreferences& record, uint32_t start, uint32_t close, int32_t mask)
{
    // Only these three fields are set. The rest of the record keeps what its constructor gave it,
    // which the test of the confirmed changes relies on for drawerAutoApply.
    record.startOption = start;
    record.closeBehaviour = close;
    record.monitorMask = mask;
}

class PreferencesDialog : public DocumentFixture {
protected:
    // The dialog run on the record; step acts inside the run before OK or Cancel.
    Shown Run(QMPreferences& record, std::function<void(TKFLeafPart*)> step, bool ok)
    {
        Shown shown;
        bool ran = false;
        // The step is queued before the dialog starts, because QMRunPreferencesDialog comes back
        // only once the dialog has ended. It captures locals by reference, which works because
        // they outlive that call.
        Then([&] {
            TKFLeafPart* dialog = RunningDialog();
            // A failed ASSERT leaves only this lambda, not Run. The flag then stays false, so the
            // check after the run fails as well.
            ASSERT_NE(dialog, nullptr) << "no dialog runs";
            ran = true;
            // The values are read before step acts, so the result is what the dialog opened with
            // even when step changes the controls.
            shown = Read(dialog);
            step(dialog);
            // The button comes last because it ends the run; a step placed after it would act on a
            // closing dialog.
            KFPressButtonPart(dialog, ok ? KFCode("OkBt") : KFCode("CaBt"));
        });
        QMRunPreferencesDialog(&record);
        EXPECT_TRUE(ran);
        EXPECT_EQ(RunningDialog(), nullptr) << "the dialog is gone";
        return shown;
    }
};

TEST_F(PreferencesDialog, CancelLeavesAllThreeValues)
{
    QMPreferences record;
    SetRecord(record, 1, 0, 0x00010001);
    // Each new value differs from the one in the record (1 to 2, 0 to 1, 0x00010001 to
    // 0x00020003), so a Cancel that stored even one of them would show.
    const Shown shown = Run(
        record, [](TKFLeafPart* dialog) { Change(dialog, 2, 1, 0x00020003); }, false);
    EXPECT_EQ(shown.startOption, 1);
    EXPECT_EQ(shown.closeBehaviour, 0);
    EXPECT_EQ(shown.monitorMask, 0x00010001);
    EXPECT_EQ(shown.startItems, 3) << "the start options";
    EXPECT_EQ(shown.closeItems, 2);
    EXPECT_EQ(shown.askItem, "Ask Before Saving Changes") << "item 1 asks";
    EXPECT_EQ(record.startOption, 1u);
    EXPECT_EQ(record.closeBehaviour, 0u);
    EXPECT_EQ(record.monitorMask, 0x00010001);
}

TEST_F(PreferencesDialog, ConfirmedUntouchedItStoresWhatItOpenedWith)
{
    struct Case {
        uint32_t start;
        uint32_t close;
        int32_t mask;
        int32_t shownStart; // -1: no item names the value
        int32_t shownClose;
    };
    // With three start items and two close items the valid indexes are 0 to 2 and 0 to 1. The last
    // row's 7 and 5 lie outside both, so the popups read -1, yet OK must not write that -1 over
    // the stored values.
    const Case cases[] = {
        {2, 1, 0x00010001, 2, 1},
        {0, 0, 0x00020003, 0, 0},
        // Values of a file no item names: shown as no choice, kept as they were.
        {7, 5, 0x00040007, -1, -1},
    };
    for (const Case& c : cases) {
        QMPreferences record;
        SetRecord(record, c.start, c.close, c.mask);
        const Shown shown = Run(
            record, [](TKFLeafPart*) {}, true);
        EXPECT_EQ(shown.startOption, c.shownStart) << c.start;
        EXPECT_EQ(shown.closeBehaviour, c.shownClose) << c.start;
        EXPECT_EQ(shown.monitorMask, c.mask) << c.start;
        EXPECT_EQ(record.startOption, c.start);
        EXPECT_EQ(record.closeBehaviour, c.close);
        EXPECT_EQ(record.monitorMask, c.mask);
    }
}

TEST_F(PreferencesDialog, ConfirmedItStoresTheChangedItemsAndMask)
{
    QMPreferences record;
    SetRecord(record, 2, 1, 0x00010001);
    Run(
        record, [](TKFLeafPart* dialog) { Change(dialog, 0, 0, 0x00020003); }, true);
    EXPECT_EQ(record.startOption, 0u);
    EXPECT_EQ(record.closeBehaviour, 0u);
    EXPECT_EQ(record.monitorMask, 0x00020003);
    EXPECT_EQ(record.drawerAutoApply, 0) << "nothing else of the record changes";
}

TEST_F(PreferencesDialog, ANullRecordIsRefused)
{
    const RaisedError raised = Raised([] { QMRunPreferencesDialog(nullptr); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMPreferencesSourcePath);
    EXPECT_EQ(raised.line, QMPreferencesLineNoRecord);
}

TEST(PreferencesDialogTree, AMissingControlIsRefusedWithItsLine)
{
    struct Case {
        uint32_t id;
        int32_t line;
    };
    // The numbers are the source lines the raised error must carry, one for each control, so they
    // tell which lookup failed. They have to follow when the checks in the dialog's source move.
    const Case cases[] = {{QMPreferencesStartOptionID, 88},
                          {QMPreferencesCloseBehaviourID, 91},
                          {QMPreferencesMonitorsID, 94}};
    for (const Case& c : cases) {
        KRStartResourceFiles();
        KRTempFolder tmp;
        ResourceFileBuilder b;
        // One control's id token is exchanged for the next id. The record still loads as a dialog,
        // but the lookup by the expected id finds nothing.
        const Bytes record = QMProgramResource(Code("Dlog"), QMPreferencesDialogID,
                                               QMPartIDToken(c.id), QMPartIDToken(c.id + 1));
        ASSERT_FALSE(record.empty()) << c.line;
        b.Add(Code("Dlog"), QMPreferencesDialogID, record);
        TKRResourceFile* file = KROpenResourceImage(tmp / "prefs.rsrc", b.Build());
        ASSERT_NE(file, nullptr);
        QMPreferences preferences;
        SetRecord(preferences, 1, 0, 0x00020003);
        const RaisedError raised = Raised([&] { QMRunPreferencesDialog(&preferences); });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMPreferencesSourcePath);
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(preferences.startOption, 1u);
        EXPECT_EQ(preferences.monitorMask, 0x00020003);
        EXPECT_EQ(RunningDialog(), nullptr);
        delete file;
        KRStartResourceFiles();
    }
}

TEST_F(EditorRuns, ThePreferencesCommandsChoicesAreWrittenAtQuitAndReadAtTheNextStart)
{
    Start();
    ASSERT_NE(app, nullptr);
    QMPreferences* record = QMGetPreferences();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->startOption, 2u) << "the defaults of a first start";
    Shown shown;
    // Queued ahead of DoCommand for the same reason as in Run: the command returns after the
    // dialog has closed.
    Then([&] {
        TKFLeafPart* dialog = RunningDialog();
        ASSERT_NE(dialog, nullptr) << "the command runs the editor's dialog";
        shown = Read(dialog);
        Change(dialog, 1, 0, 0x00020003);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    EXPECT_TRUE(app->DoCommand(KFPreferencesCommand));
    EXPECT_EQ(shown.startOption, 2);
    EXPECT_EQ(shown.closeBehaviour, 1);
    EXPECT_EQ(shown.monitorMask, 0x00010001);
    EXPECT_EQ(record->startOption, 1u);
    EXPECT_EQ(record->closeBehaviour, 0u);
    EXPECT_EQ(record->monitorMask, 0x00020003);

    Quit();
    const std::string written = KRReadWholeFile(PreferencesPath());
    // The mask is written in decimal: 0x00020003 is 2 * 65536 + 3 = 131075. The search also fixes
    // the order of the three lines and their CR LF ends.
    EXPECT_NE(written.find("\r\nQlPf 1\r\nQlPe 0\r\nMont 131075\r\n"), std::string::npos)
        << written;

    // The mask is moved to a third value between the runs. Without this the last check could pass
    // on the mask left over from the first run.
    KRSetMonitorMask(0x1FFFF);
    Start();
    ASSERT_NE(app, nullptr);
    // The record is fetched again, since the earlier pointer belongs to the run that has quit.
    record = QMGetPreferences();
    EXPECT_EQ(record->startOption, 1u);
    EXPECT_EQ(record->closeBehaviour, 0u);
    EXPECT_EQ(record->monitorMask, 0x00020003);
    EXPECT_EQ(KRGetMonitorMask(), 0x00020003u) << "the mask read back is the desktop's";
}

} // namespace qmpreferencestest
