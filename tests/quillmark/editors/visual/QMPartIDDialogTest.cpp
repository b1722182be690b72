// The part ID question of the visual editor, run under the scripted pump: the IDs it
// offers from the edited tree, what it gives back for a choice, a typed code and a
// cancel, and that a dialog it cannot build gives no ID.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/QMClassRegistrations.h"
#include "editors/visual/QMPartIDDialog.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"

namespace qmpartiddialogtest {

using namespace qmtest;

// What the pop-up does when the person picks an item: the choice, then its report.
void Choose(TQMPartIDDialog* dialog, int32_t item)
{
    // Items count from zero, so 3 picks the fourth ID of the list, which is 14 in the unchanged
    // tree.
    dialog->GetIDPopup()->SetSelectedItem(item, true);
    dialog->GetIDPopup()->BroadcastValueChanged();
}

// Ask queues what the person does, then opens the dialog and returns its answer. What the dialog
// showed is left in the members below for the test to compare.
class PartIDDialog : public VisualEditorFixture {
protected:
    // The dialog asked for the window; the person does what step says, then OK or Cancel.
    // What the dialog showed when it came up is kept.
    int32_t Ask(std::function<void(TQMPartIDDialog*)> step, bool ok = true)
    {
        // One test calls Ask several times, so the last run's findings are cleared; a dialog that
        // never comes up then leaves ran false and both texts empty.
        shownItems.clear();
        shownText.clear();
        ran = false;
        // The step is queued before the question is asked, because QMAskPartID returns only once
        // the dialog is over. The callable keeps its own copies of step and ok.
        Then([&, step, ok] {
            auto* dialog = dynamic_cast<TQMPartIDDialog*>(desktop->Get()->GetModalPart());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            TKFTextPopupPart* popup = dialog->GetIDPopup();
            for (int16_t i = 0; i < popup->CountItems(); ++i) {
                TKRDynamicString text;
                popup->GetItemText(i, text);
                shownItems.push_back(Text(text));
            }
            // Read before the step runs, so it is the text the dialog opened with and not what the
            // person typed.
            shownText = Text(dialog->GetIDText()->GetText());
            if (step)
                step(dialog);
            KFPressButtonPart(dialog, ok ? KFCode("OkBt") : KFCode("CaBt"));
        });
        return QMAskPartID(window.Get());
    }
    static std::string Text(const TKRString& s)
    {
        return std::string(s.GetCString(), s.GetByteLength());
    }
    // The parts' IDs are returned in selection order, so a test can compare them with plain
    // numbers.
    std::vector<int32_t> SelectedIDs()
    {
        std::vector<int32_t> ids;
        const QMPartSelection& s = window->GetSelection();
        for (uint32_t i = 0; i < s.GetCount(); ++i)
            ids.push_back(s[i].part->GetPartID());
        return ids;
    }

    std::vector<std::string> shownItems;
    std::string shownText;
    bool ran = false;
};

TEST_F(PartIDDialog, OffersEveryIDOfTheTreeParentsFirst)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> renumber; // part, new ID
        std::vector<std::string> items;
        std::string text;
    };
    // The renumbering adds up from case to case: part 14 still has ID 11 when the third case
    // begins. That case sets all five IDs to 0, and parts with ID 0 are not listed. Where there
    // are IDs, the field opens with the last one, here 'AAAB'.
    const Case cases[] = {
        {"the tree as it is, depth first", {}, {"11", "12", "13", "14", "'AAAB'"}, "'AAAB'"},
        {"two parts sharing an ID are both listed",
         {{14, 11}},
         {"11", "12", "13", "11", "'AAAB'"},
         "'AAAB'"},
        {"no IDs: an empty list and the resource's text",
         {{11, 0}, {12, 0}, {13, 0}, {14, 0}, {kSmallPartID, 0}},
         {},
         "0"},
    };
    // The cases renumber the tree one after the other; parts are named by their first ID.
    std::map<int32_t, TKFLeafPart*> parts;
    // The parts are looked up before any renumbering. After the second case two parts have ID 11
    // and none has 14, so a later search by ID could not tell them apart.
    for (int32_t id : {11, 12, 13, 14, kSmallPartID})
        parts[id] = Part(id);
    for (const Case& c : cases) {
        for (const auto& [id, to] : c.renumber)
            parts[id]->SetPartID(to);
        // Cancel makes the answer 0 in each case; what counts here is what the dialog showed. The
        // null step is skipped by Ask.
        EXPECT_EQ(Ask(nullptr, false), 0) << c.what << ": cancelled";
        EXPECT_TRUE(ran) << c.what;
        EXPECT_EQ(shownItems, c.items) << c.what;
        EXPECT_EQ(shownText, c.text) << c.what;
    }
}

TEST_F(PartIDDialog, GivesTheChosenOrTypedIDAndNothingOnCancel)
{
    struct Case {
        const char* what;
        std::function<void(TQMPartIDDialog*)> step;
        bool ok;
        int32_t id;
    };
    const Case cases[] = {
        {"the fourth item chosen", [](TQMPartIDDialog* d) { Choose(d, 3); }, true, 14},
        {"a code typed",
         [](TQMPartIDDialog* d) {
             d->GetIDText()->SetValueAsString(TKRDynamicString("ABCD"), true);
         },
         true, 0x41424344},
        {"a number typed",
         [](TQMPartIDDialog* d) { d->GetIDText()->SetValueAsString(TKRDynamicString("12"), true); },
         true, 12},
        {"a choice, then Cancel", [](TQMPartIDDialog* d) { Choose(d, 1); }, false, 0},
        {"the last ID listed is what OK gives untouched", nullptr, true, kSmallPartID},
    };
    // No case changes the tree, so each dialog opens with the same five IDs and the cases do not
    // depend on their order.
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.step, c.ok), c.id) << c.what;
}

TEST_F(PartIDDialog, TheFindCommandSelectsThePartOfTheChosenID)
{
    // Something is selected beforehand, so that a cancel which cleared the selection would be
    // noticed.
    Select({11});
    // A cancel leaves the selection alone.
    Then([&] { KFPressButtonPart(desktop->Get()->GetModalPart(), KFCode("CaBt")); });
    window->FindPartByIDCommand();
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{11});

    Then([&] {
        auto* dialog = dynamic_cast<TQMPartIDDialog*>(desktop->Get()->GetModalPart());
        ASSERT_NE(dialog, nullptr);
        Choose(dialog, 3);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    window->FindPartByIDCommand();
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{14});

    // An ID no part has selects nothing new.
    Then([&] {
        auto* dialog = dynamic_cast<TQMPartIDDialog*>(desktop->Get()->GetModalPart());
        ASSERT_NE(dialog, nullptr);
        // No part in the tree has ID 777, so the selection must still be the 14 found by the step
        // before.
        dialog->GetIDText()->SetValueAsString(TKRDynamicString("777"), true);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    window->FindPartByIDCommand();
    EXPECT_EQ(SelectedIDs(), std::vector<int32_t>{14});
}

TEST_F(PartIDDialog, ADialogThatCannotBeBuiltGivesNoID)
{
    struct Case {
        const char* what;
        std::string from, to;
        int32_t line;
    };
    // The first two cases raise a control's ID by one in the record, so the dialog's search for
    // the expected ID finds nothing. The third swaps the class name; its line of -1 means no
    // refusal is looked for.
    const Case cases[] = {
        {"no 'PPop'", QMPartIDToken(QMPartIDPopup), QMPartIDToken(QMPartIDPopup + 1),
         QMPartIDLinePopup},
        {"no 'PrtI'", QMPartIDToken(QMPartIDText), QMPartIDToken(QMPartIDText + 1),
         QMPartIDLineText},
        {"a dialog of another class", "ClsN \"TQMPartIDDialog\"", "ClsN \"TKFDialogoidPart\"", -1},
    };
    // Kept so that the application's own resources can be put back after each case.
    TKRResourceFile* own = app->GetResourceFiles();
    for (const Case& c : cases) {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(KFCode("Dlog"), QMPartIDDialogID, c.from, c.to);
        ASSERT_FALSE(record.empty()) << c.what;
        b.Add(KFCode("Dlog"), QMPartIDDialogID, record);
        TKRResourceFile* broken = KROpenResourceImage(tmp / "broken.rsrc", b.Build());
        ASSERT_NE(broken, nullptr);
        // Loading the dialog directly lets the error out with its source and line. The question
        // asked further down must turn the same failure into a plain 0.
        if (c.line > 0) {
            // The controls are refused where the dialog names them.
            const RaisedError raised = Raised([&] {
                TKRCountedPtr<TKFLeafPart> part;
                QMLoadWithOwnClass(TKRDynamicString(TQMPartIDDialog::kClassName), KFCode("Dlog"),
                                   QMPartIDDialogID, part);
            });
            EXPECT_EQ(raised.code, KRErrBadParameter) << c.what;
            EXPECT_EQ(raised.source, QMWindowPartEditorSourcePath) << c.what;
            EXPECT_EQ(raised.line, c.line) << c.what;
        }
        app->SetResourceFiles(broken);
        bool ran = false;
        // This should never run. If a dialog does come up, OK is pressed so that the modal loop
        // ends and the test fails on its checks instead of hanging.
        Then([&] {
            ran = desktop->Get()->GetModalPart() != nullptr;
            if (ran)
                KFPressButtonPart(desktop->Get()->GetModalPart(), KFCode("OkBt"));
        });
        EXPECT_EQ(QMAskPartID(window.Get()), 0) << c.what;
        // The application gets its own file back before the broken one is deleted, so it is not
        // left using a deleted object.
        app->SetResourceFiles(own);
        // The step queued above was never used and refers to ran, a local of this pass. It is
        // dropped before ran goes out of scope, and so cannot fire in the next case.
        app->DropQueued();
        EXPECT_FALSE(ran) << c.what << ": no dialog ran";
        delete broken;
    }
}

} // namespace qmpartiddialogtest
