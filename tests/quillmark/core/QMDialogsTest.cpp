// The resource info and new-resource dialogs of the program's resource data, run under
// the scripted pump: what the info dialog gives back for each answer, the offered types
// and the chosen one of the new-resource dialog, its rows, its results, and the
// registrations of the dialog classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDatabase.h"
#include "core/QMDialogs.h"
#include "core/QMEditorCreator.h"
#include "lists/KFListPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/RecordTestSupport.h"
#include "windows/KFDialog.h"

namespace qmdialogstest {

using namespace kfdialogoid;
using records::Code;

// The built resource data as the application's resource file, the editor's creators,
// the scripted pump and a desktop.
class ResourceDialogs : public ModalTest {
protected:
    // The base fixture is set up first and torn down last, so the creators and the resource file
    // exist only inside its lifetime.
    void SetUp() override
    {
        ModalTest::SetUp();
        QMMakeEditorCreators();
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        // A fatal failure here makes the test framework skip the test body, so no dialog is loaded
        // from a resource file that did not open.
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
    }
    void TearDown() override
    {
        // Focus is dropped before the creators and the base fixture go, so nothing a test left
        // focused is still first responder while they are taken down.
        KFSetFirstResponder(nullptr);
        QMDeleteEditorCreators();
        ModalTest::TearDown();
    }

    // The info dialog run on the values; step sets the controls before OK (or Cancel).
    bool RunInfo(int32_t& id, std::string& name, uint32_t& attributes,
                 std::function<void(TQMInfoDlg*)> step, bool ok = true)
    {
        TKRCountedPtr<TQMInfoDlg> dialog;
        QMLoadInfoDialog(dialog);
        // The function returns bool, and the ASSERT macros work only in functions returning void,
        // hence an EXPECT followed by an explicit return.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return false;
        // The answer is queued before the run, because the modal run does not return until a
        // button is pressed. The inner dialog is a plain pointer that takes no reference; the
        // counted pointer outside keeps the dialog alive throughout. The captures by reference
        // hold because the run ends within this function.
        Then([&, dialog = dialog.Get()] {
            step(dialog);
            KFPressButtonPart(dialog, ok ? KFCode("OkBt") : KFCode("CaBt"));
        });
        TKRDynamicString text(name.c_str());
        const bool changed = QMRunInfoDialog(dialog, id, text, attributes);
        // The text is copied back whatever the answer was, so a cancelled run that had altered it
        // would show up in the caller's name. The id and the attributes go to the dialog code
        // directly.
        name.assign(text.GetCString(), text.GetByteLength());
        dialog->CloseDialog();
        return changed;
    }
};

bool IsTicked(TKFCheckboxPart* box)
{
    // Starts at 0, so a box that writes no value reads as not ticked.
    uint8_t value = 0;
    box->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

void Tick(TKFCheckboxPart* box)
{
    const uint8_t on = 1;
    box->SetValue(&on, KFValueTypeBool, true, true);
}

// Takes the byte length rather than stopping at a zero byte, so comparisons cover the whole
// string.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

TEST_F(ResourceDialogs, InfoGivesTheChangedBitAndTheBoxesBack)
{
    // One run of the info dialog: the attributes it starts with, the boxes ticked before OK, and
    // the expected result and attributes.
    struct Case {
        const char* what;
        uint32_t attributes;
        std::vector<uint32_t> tick;
        bool changed;
        uint32_t after;
    };
    // The expected value is the incoming 0x02 bit joined with the boxes. With 0x42 and no box,
    // 0x40 is lost and 0x02 remains, which counts as a change although nobody touched a control.
    // Ticking two boxes adds 0x30 to that, giving 0x32. All four boxes make 0x3C; 0x2C lies wholly
    // within them, so it comes back as it was and the result is false.
    const Case cases[] = {
        {"the system-heap bit is dropped, a change", 0x42, {}, true, 0x02},
        {"the boxes join the changed bit", 0x42, {QMPartPurgeable, QMPartLocked}, true, 0x32},
        {"every box",
         0x00,
         {QMPartPurgeable, QMPartPreload, QMPartLocked, QMPartProtected},
         true,
         0x3C},
        {"nothing touched, nothing kept apart", 0x2C, {}, false, 0x2C},
    };
    for (const Case& c : cases) {
        int32_t id = 128;
        std::string name = "same";
        uint32_t attributes = c.attributes;
        const bool changed = RunInfo(id, name, attributes, [&](TQMInfoDlg* dialog) {
            for (uint32_t box : c.tick)
                Tick(
                    dynamic_cast<TKFCheckboxPart*>(dialog->FindPartByIDPtr(int32_t(box), nullptr)));
        });
        // The id and name are never edited here, so the result depends on the attributes alone.
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(attributes, c.after) << c.what;
        EXPECT_EQ(id, 128) << c.what;
        EXPECT_EQ(name, "same") << c.what;
    }
}

// The step reads the controls before it edits the name, so the shown values are those the dialog
// was filled with. Only the name differs after OK, and that alone must make the result true while
// the id and attributes come back equal.
TEST_F(ResourceDialogs, InfoShowsTheResourceAndKeepsWhatANameOnlyChangeLeaves)
{
    int32_t id = -5;
    std::string name = "old name";
    uint32_t attributes = QMAttributeChanged | QMAttributePurgeable | QMAttributeProtected;
    std::string shownName;
    int32_t shownID = 0;
    std::vector<bool> shownBoxes;
    const bool changed = RunInfo(id, name, attributes, [&](TQMInfoDlg* dialog) {
        shownID = dialog->fID->GetValueAsInt32();
        TKRDynamicString text;
        dialog->fName->GetValueAsString(text);
        shownName = Text(text);
        shownBoxes = {IsTicked(dialog->fPurgeable), IsTicked(dialog->fPreload),
                      IsTicked(dialog->fLocked), IsTicked(dialog->fProtected)};
        dialog->fName->SetValueAsString(TKRDynamicString("new name"), true);
    });
    EXPECT_EQ(shownID, -5);
    EXPECT_EQ(shownName, "old name");
    // The order is purgeable, preload, locked, protected, as collected in the step; the changed
    // bit has no box among them.
    EXPECT_EQ(shownBoxes, (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(name, "new name");
    EXPECT_EQ(id, -5);
    EXPECT_EQ(attributes, QMAttributeChanged | QMAttributePurgeable | QMAttributeProtected);
}

// An id, a name and a box are all edited before Cancel, so a value written back early would be
// seen. The attributes must keep even the 0x40 bit, which OK would drop.
TEST_F(ResourceDialogs, InfoCancelChangesNothing)
{
    int32_t id = 300;
    std::string name = "kept";
    uint32_t attributes = 0x42;
    const bool changed = RunInfo(
        id, name, attributes,
        [](TQMInfoDlg* dialog) {
            dialog->fID->SetValueAsInt32(301, true);
            dialog->fName->SetValueAsString(TKRDynamicString("gone"), true);
            Tick(dialog->fLocked);
        },
        false);
    EXPECT_FALSE(changed);
    EXPECT_EQ(id, 300);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(attributes, 0x42u);
}

// Ids are held to the signed 16-bit range by clamping, not by wrapping: 40000 gives 32767, where
// wrapping would give -25536, and -40000 gives -32768. Starting from 1 makes both outcomes a
// change, so the run returns true.
TEST_F(ResourceDialogs, InfoTakesOnlyIDsAResourceFileHolds)
{
    for (const char* typed : {"40000", "-40000"}) {
        int32_t id = 1;
        std::string name;
        uint32_t attributes = 0;
        EXPECT_TRUE(RunInfo(id, name, attributes, [&](TQMInfoDlg* dialog) {
            dialog->fID->SetValueAsString(TKRDynamicString(typed), true);
        }));
        EXPECT_EQ(id, typed[0] == '-' ? -32768 : 32767) << typed;
    }
}

// The dialog is loaded but never run; the test works its list directly and reads the fields and
// the chosen type between steps.
TEST_F(ResourceDialogs, NewOffersTheCreatorsTypesAndTakesAClickedOne)
{
    uint32_t type = 0;
    int32_t id = 128;
    TKRDynamicString name;
    uint32_t attributes = 0;
    TKRCountedPtr<TQMNewDlg> dialog;
    QMLoadNewDialog(&type, &id, &name, &attributes, &dialog);
    ASSERT_NE(dialog, nullptr);

    // The expected types come from the same collector and are compared in order. The checks below
    // also fix two rows by position: row 0 is \"Body\" and row 6 is \"STR#\", so a change in the
    // order of the offered types affects them.
    TKRArray<uint32_t> offered;
    QMCollectNewResourceTypes(offered);
    ASSERT_EQ(dialog->GetOfferedTypes().GetCount(), offered.GetCount());
    for (uint32_t i = 0; i < offered.GetCount(); ++i)
        EXPECT_EQ(dialog->GetOfferedTypes()[i], offered[i]) << i;
    auto* list =
        dynamic_cast<TKFListPart*>(dialog->FindPartByIDPtr(int32_t(QMPartTypeList), nullptr));
    auto* kind =
        dynamic_cast<TKFEditTextPart*>(dialog->FindPartByIDPtr(int32_t(QMPartTypeText), nullptr));
    auto* idField =
        dynamic_cast<TKFEditTextPart*>(dialog->FindPartByIDPtr(int32_t(QMPartResourceID), nullptr));
    ASSERT_TRUE(list && kind && idField);
    EXPECT_EQ(list->GetCellCount(), int32_t(offered.GetCount()));
    // Both start at -1, so a range that was never filled in cannot pass for row 0, the row
    // selected on loading.
    int32_t first = -1, last = -1;
    list->GetSelectionRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Text(kind->GetText()), "Body");
    EXPECT_EQ(idField->GetValueAsInt32(), 128) << "the caller's id";

    // A click selects the row and tells its owner.
    list->SelectCell(6, true, false);
    list->BroadcastValueChanged();
    EXPECT_EQ(Text(kind->GetText()), "STR#");
    EXPECT_EQ(dialog->GetChosenType(), Code("STR#"));
    // Clearing the selection and broadcasting again covers the notification that arrives with no
    // row selected: the type field must not be emptied by it.
    list->SetAllSelected(false, false);
    list->BroadcastValueChanged();
    EXPECT_EQ(Text(kind->GetText()), "STR#") << "no row keeps the choice";
    dialog->CloseDialog();
}

// Draw messages are handed to the dialog as a list would send them, and the recording context
// keeps the text calls for comparison.
TEST_F(ResourceDialogs, NewDrawsEachTypeFivePixelsIn)
{
    uint32_t type = 0;
    int32_t id = 128;
    TKRDynamicString name;
    uint32_t attributes = 0;
    TKRCountedPtr<TQMNewDlg> dialog;
    QMLoadNewDialog(&type, &id, &name, &attributes, &dialog);
    ASSERT_NE(dialog, nullptr);
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    const int32_t cells[] = {2, 3, 1000};
    for (int32_t cell : cells) {
        KFListMessageRecord record;
        record.partID = int32_t(QMPartTypeList);
        record.kind = KFListDrawCell;
        record.cell = cell;
        // Rows are 18 high, so cell 2 spans 36 to 54 and cell 3 spans 54 to 72. The left edge of
        // 10 is expected as 15 in the drawn text, while the other three edges stay the same.
        record.cellRect = TKRRect(10, 18 * cell, 130, 18 * cell + 18);
        record.context = context.Get();
        dialog->HandleMessage(KFPartMessageList, nullptr, reinterpret_cast<intptr_t>(&record));
    }
    const std::vector<std::string> drawn = context->CallsNamed("DrawTextInRect");
    EXPECT_EQ(drawn, (std::vector<std::string>{"DrawTextInRect([15 36 130 54], \"Dlog\", 1, 4)",
                                               "DrawTextInRect([15 54 130 72], \"MBAR\", 1, 4)"}))
        << "a row past the offered types draws nothing";
    dialog->CloseDialog();
}

TEST_F(ResourceDialogs, NewGivesTheTypedTypeIDNameAndBoxes)
{
    // The dialog gets the addresses of these locals and writes its results through them, so they
    // are declared before it and outlive it.
    uint32_t type = 0;
    int32_t id = 128;
    TKRDynamicString name;
    // A bit no box stands for: it must be gone from the result, which is built from the ticked
    // boxes alone.
    uint32_t attributes = 0x40;
    TKRCountedPtr<TQMNewDlg> dialog;
    QMLoadNewDialog(&type, &id, &name, &attributes, &dialog);
    ASSERT_NE(dialog, nullptr);
    Then([&] {
        auto* kind = dynamic_cast<TKFEditTextPart*>(
            dialog->FindPartByIDPtr(int32_t(QMPartTypeText), nullptr));
        kind->SetValueAsString(TKRDynamicString("ab"), true);
        auto* field = dynamic_cast<TKFEditTextPart*>(
            dialog->FindPartByIDPtr(int32_t(QMPartResourceID), nullptr));
        field->SetValueAsInt32(-200, true);
        auto* named = dynamic_cast<TKFEditTextPart*>(
            dialog->FindPartByIDPtr(int32_t(QMPartNewName), nullptr));
        named->SetValueAsString(TKRDynamicString("named"), true);
        for (uint32_t box : {QMPartProtected, QMPartPreload})
            Tick(dynamic_cast<TKFCheckboxPart*>(dialog->FindPartByIDPtr(int32_t(box), nullptr)));
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    EXPECT_TRUE(dialog->Run());
    // The letters are 0x61 and 0x62; a type shorter than four characters fills the upper bytes and
    // leaves the lower two at zero.
    EXPECT_EQ(type, 0x61620000u) << "'ab' packed high byte first, zeros after";
    EXPECT_EQ(id, -200);
    EXPECT_EQ(Text(name), "named");
    EXPECT_EQ(attributes, QMAttributeProtected | QMAttributePreload) << "starts at 0";
    dialog->CloseDialog();
}

TEST_F(ResourceDialogs, NewCancelledLeavesTheResultsAndANullResultIsRefused)
{
    // The starting values are neither zero nor empty, so results that were reset on Cancel would
    // differ from them.
    uint32_t type = 7;
    int32_t id = 128;
    TKRDynamicString name("before");
    uint32_t attributes = 3;
    TKRCountedPtr<TQMNewDlg> dialog;
    QMLoadNewDialog(&type, &id, &name, &attributes, &dialog);
    ASSERT_NE(dialog, nullptr);
    Then([&] { KFPressButtonPart(dialog, KFCode("CaBt")); });
    EXPECT_FALSE(dialog->Run());
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(Text(name), "before");
    EXPECT_EQ(attributes, 3u);
    dialog->CloseDialog();

    // Only the last argument is null. Getting past the call is itself a failure, and the exception
    // must carry the error code, source name and line number compared below.
    try {
        QMLoadNewDialog(&type, &id, &name, &attributes, nullptr);
        ADD_FAILURE() << "loaded without a result";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/QMDialogs");
        EXPECT_EQ(e.GetLine(), 257);
    }
}

// No fixture is needed, since only the class registry is consulted and no dialog is loaded from
// resource data.
TEST(ResourceDialogClasses, OwnRegistrationsAreOffButThePreferencesDialogs)
{
    // The enabled value is expected of the class's own registration, not of its alias; aliased
    // tells whether a second entry exists under the same name.
    struct Row {
        const char* name;
        bool enabled;
        bool aliased;
    };
    const Row rows[] = {{"TQMInfoDlg", false, true},
                        {"TQMNewDlg", false, true},
                        {"TQMStringInfoDialog", false, true},
                        {"TQMPreferences", true, false}};
    for (const Row& row : rows) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRDynamicString(row.name), found);
        TClassRegistry* alias = QMFindClassAlias(TKRDynamicString(row.name));
        EXPECT_EQ(alias != nullptr, row.aliased) << row.name;
        // An aliased class is found twice, as its own registration and as the alias; the
        // preferences dialog is found once. A wrong count ends the whole test, so later rows are
        // not checked.
        ASSERT_EQ(found.GetCount(), row.aliased ? 2u : 1u) << row.name;
        for (uint32_t i = 0; i < found.GetCount(); ++i) {
            if (found[i] == alias)
                continue;
            EXPECT_EQ(found[i]->IsEnabled(), row.enabled) << row.name;
            TKRCountedPtr<TKFLeafPart> part;
            // The factory is called directly, so even a registration that is switched off must
            // still make a part of the right class.
            found[i]->GetFactory()(&part);
            ASSERT_NE(part, nullptr) << row.name;
            EXPECT_STREQ(part->GetClassName(), row.name);
            EXPECT_NE(dynamic_cast<TKFDialogoidPart*>(part.Get()), nullptr) << row.name;
            // Each part is closed explicitly before its counted pointer goes out of scope.
            part->AsPart()->Close();
        }
    }
}

} // namespace qmdialogstest
