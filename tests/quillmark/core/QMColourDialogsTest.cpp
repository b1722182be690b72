// The colour and gradient dialogs of the program's resource data, opened by the
// framework's colour parts through the real dialog calls under the scripted pump: the
// gradient picker edits its part's stops while the dialog runs, and the colour picker,
// which finds no colour model in the editor, steps aside for the system's dialog.
#include <gtest/gtest.h>

#include "KRGradient.h"
#include "KRResourceFile.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFColorPickers.h"
#include "controls/KFLinearSliderPart.h"
#include "quillmark/core/QMColourModelSupport.h"
#include "sharedimplementation/ColorPickerPart.h"
#include "sharedimplementation/ColorValues.h"
#include "sharedimplementation/GradientPickerPart.h"
#include "support/KFDialogoidTestSupport.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogCalls.h"
#include "windows/KFDialogoidPart.h"

namespace qmcolourdialogstest {

using namespace kfdialogoid;

class ColourDialogs : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
        KFSetUsesLibraryColorPicker(true);
    }
    void TearDown() override
    {
        KFSetUsesLibraryColorPicker(false);
        KFReleaseFloatingColorPicker();
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
    // The open dialog holding the part, and the part.
    template <class T> T* OpenPart(uint32_t id, TKFBaseWindow** dialog)
    {
        for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i) {
            TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(i);
            if (auto* part = dynamic_cast<T*>(KFFindDialogPart(window, int32_t(id)))) {
                *dialog = window;
                return part;
            }
        }
        return nullptr;
    }
    static TKRClassArray<TKRGradientStop> Stops(TKFLeafPart* part)
    {
        TKRClassArray<TKRGradientStop> stops;
        part->GetValue(&stops, KFValueTypeGradient);
        return stops;
    }
};

TEST_F(ColourDialogs, TheGradientDialogEditsThePartsStopsWhileItRuns)
{
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        TKRCountedPtr<TKFColorGradientPart> gradient;
        TKFColorGradientPart::Create(gradient);
        TKRClassArray<TKRGradientStop> start;
        start.Append(TKRGradientStop(TKRFloatColor{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
        start.Append(TKRGradientStop(TKRFloatColor{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f));
        gradient->SetValue(&start, KFValueTypeGradient, false, false);
        int32_t thumbs = 0;
        bool attached = false;
        const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();
        Then([&] {
            TKFBaseWindow* dialog = nullptr;
            TGradientPickerPart* picker = OpenPart<TGradientPickerPart>(KFCode("GrdP"), &dialog);
            ASSERT_NE(picker, nullptr);
            attached = picker->GetTarget() == gradient.Get();
            ASSERT_NE(picker->GetStopSlider(), nullptr);
            thumbs = picker->GetStopSlider()->GetThumbCount();
            // A new stop in the middle of the strip.
            TKRRect strip;
            picker->GetGradientBitmap()->GetLocalBounds(strip);
            picker->MoveCursorToPixel((strip.right - strip.left) / 2);
            Press(picker, KFCode("addk"));
            TKFDialogoidPart* dialogoid = nullptr;
            for (TKFLeafPart* up = picker; up && !dialogoid; up = up->GetParentLeafPtr())
                dialogoid = dynamic_cast<TKFDialogoidPart*>(up);
            ASSERT_NE(dialogoid, nullptr);
            const std::vector<int32_t> bar = BarIDs(dialogoid);
            ASSERT_EQ(bar.size(), 2u);
            KFPressButtonPart(dialog, confirm ? bar[0] : bar[1]);
        });
        gradient->OpenEditor();
        EXPECT_TRUE(attached);
        EXPECT_EQ(thumbs, 2);
        // Every edit went back at once: cancelling keeps it too.
        const TKRClassArray<TKRGradientStop> after = Stops(gradient);
        ASSERT_EQ(after.GetCount(), 3u);
        bool middle = false;
        for (uint32_t i = 0; i < after.GetCount(); ++i)
            middle = middle || (after[i].position > 0.3f && after[i].position < 0.7f);
        EXPECT_TRUE(middle);
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
        gradient->Close();
    }
}

TEST_F(ColourDialogs, WithoutAColourModelTheColourPickerStepsAsideForTheSystemDialog)
{
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        TKRCountedPtr<TKFColorPart> part;
        TKFColorPart::Create(part);
        part->SetFloatingPicker(floating);
        part->SetColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
        bool ran = false;
        Then([&] { ran = true; });
        const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();
        // A part in no window has no drawing context for the system's dialog.
        part->OpenColorDialog();
        TKRColorRGB16 colour;
        part->GetColor(colour);
        EXPECT_EQ(colour, TKRColorRGB16(0x1000, 0x2000, 0x3000));
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
        TKRCountedPtr<TKFBaseWindow> kept;
        KFGetFloatingColorPicker(kept);
        EXPECT_EQ(kept, nullptr);
        app->DropQueued();
        EXPECT_FALSE(ran) << "a modal loop ran";
        part->Close();
    }
}

// The dialog the colour part loads holds the picker with every child it binds; the
// editor knows no family of colour models, so the chooser's set-up stops the binding,
// after all nine were kept.
TEST_F(ColourDialogs, TheColourDialogHoldsThePickerAndItsChildren)
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KFColorPickerDialogID, dialog);
    ASSERT_NE(dialog, nullptr);
    auto* picker = dynamic_cast<TColorPickerPart*>(KFFindDialogPart(dialog, KFCode("ClrP")));
    ASSERT_NE(picker, nullptr);
    try {
        picker->BindChildren();
        ADD_FAILURE() << "bound without a colour model";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/comsupportui/ComponentChooser");
    }
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NE(picker->GetBoundChild(i), nullptr) << i;
    // The children keep the places the resource gave them; the chooser reaches the
    // picker's right edge and no further, however often the picker is laid out.
    TKRRect bounds;
    picker->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.right, 300);
    picker->Restack();
    picker->Restack();
    TKRRect again;
    picker->GetBoundsInParent(again);
    EXPECT_EQ(again, bounds);
    KFCloseDialog(dialog);
}

// With a colour model of the family 'pick', the colour dialog binds its picker to it and
// runs: the model is given the part's colour, a change in the model reaches the part at
// once, OK keeps it and Cancel puts the part's colour back.
TEST_F(ColourDialogs, WithAColourModelThePickerRunsAndCancelPutsTheColourBack)
{
    qmtest::ColourModelFamily family(tmp);
    const TKRColorRGB16 start(0x1000, 0x2000, 0x3000);
    const KRColorRGB picked{16383, 8192, 0};
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        TKRCountedPtr<TKFColorPart> part;
        TKFColorPart::Create(part);
        part->SetColor(start);
        bool ran = false;
        std::vector<KRColorRGB> given;
        TKRColorRGB16 whileOpen;
        Then([&] {
            TKFBaseWindow* dialog = nullptr;
            TColorPickerPart* picker = OpenPart<TColorPickerPart>(KFCode("ClrP"), &dialog);
            ASSERT_NE(picker, nullptr);
            ASSERT_EQ(qmtest::TestColourModel::Alive().size(), 1u) << "one model made";
            qmtest::TestColourModel* model = qmtest::TestColourModel::Alive().front();
            ran = true;
            given = model->given;
            // The person picks in the model; its chooser tells the picker.
            model->rgb = picked;
            picker->HandleMessage(KRColorPickerModelChanged,
                                  picker->GetBoundChild(0)->AsResponder(), 0);
            part->GetColor(whileOpen);
            TKFDialogoidPart* dialogoid = nullptr;
            for (TKFLeafPart* up = picker; up && !dialogoid; up = up->GetParentLeafPtr())
                dialogoid = dynamic_cast<TKFDialogoidPart*>(up);
            ASSERT_NE(dialogoid, nullptr);
            const std::vector<int32_t> bar = BarIDs(dialogoid);
            ASSERT_EQ(bar.size(), 2u);
            KFPressButtonPart(dialog, confirm ? bar[0] : bar[1]);
        });
        const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();
        part->OpenColorDialog();
        ASSERT_TRUE(ran) << "the dialog did not run";
        ASSERT_FALSE(given.empty()) << "the model was given no colour";
        EXPECT_EQ(KRColorToValue(given.back()), start);
        EXPECT_EQ(whileOpen, KRColorToValue(picked)) << "the part follows the model";
        TKRColorRGB16 after;
        part->GetColor(after);
        EXPECT_EQ(after, confirm ? KRColorToValue(picked) : start);
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore);
        EXPECT_TRUE(qmtest::TestColourModel::Alive().empty()) << "the model released";
        part->Close();
    }
}

} // namespace qmcolourdialogstest
