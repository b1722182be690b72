// The monitor profile dialog of the program's resource sources ('Dlog' 11005): it loads
// through the default dialog calls as a dialog window holding every field the panel
// reads, and the panel runs it in the modal loop to a saved profile.
#include <gtest/gtest.h>

#include <string>

#include "KRDynamicString.h"
#include "colormanagement/ColorUI.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRScriptedFileDialog.h"
#include "windows/KFDialogCalls.h"

namespace monitorprofiledialogsourcetest {

using namespace kfdialogoid;

// Checks the dialog resource by running it rather than by reading its text. The fixture packs the
// text file's bytes as a 'Dlog' resource under KRMonitorProfileDialogID and opens it after
// ModalTest's own set-up, so later calls by that ID find it. One test creates the dialog directly
// and checks the classes of its parts. The other lets the panel create it: a scripted file dialog
// gives the path, a step queued beforehand presses the button, and the profile is then read back
// from disk.
std::vector<uint8_t> SourceBytes()
{
    const std::string text = KRReadWholeFile(std::string(KR_IMAGE_RESOURCES) + "Dlog11005.txt");
    return std::vector<uint8_t>(text.begin(), text.end());
}

class DialogSource : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        const std::vector<uint8_t> bytes = SourceBytes();
        // A fatal failure here keeps the test body from running, so no test goes on with an empty
        // dialog resource.
        ASSERT_FALSE(bytes.empty());
        ResourceFileBuilder b;
        b.Add(FourCC("Dlog"), KRMonitorProfileDialogID, bytes);
        OpenResources(b);
    }
    void TearDown() override
    {
        // The first responder is global state; it is cleared before the base tears down so that no
        // focused part is carried over to the next test.
        KFSetFirstResponder(nullptr);
        ModalTest::TearDown();
    }
};

TEST_F(DialogSource, TheDialogHoldsTheFieldsThePanelReads)
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KRMonitorProfileDialogID, dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetClassName(), "TKFDialog");
    for (uint32_t id : {KFCode("CMRX"), KFCode("CMRY"), KFCode("CMGX"), KFCode("CMGY"),
                        KFCode("CMBX"), KFCode("CMBY"), KFCode("CMMG")}) {
        // The cast yields null both for a missing part and for a part of another class, so one
        // check covers both.
        auto* field = dynamic_cast<TKFEditTextPart*>(KFFindDialogPart(dialog, int32_t(id)));
        ASSERT_NE(field, nullptr) << id;
        TEditTextInfo info;
        field->GetTextInfo(info);
        EXPECT_EQ(info.textKind, KFEditTextKindReal) << id;
    }
    EXPECT_NE(dynamic_cast<TKFEditTextPart*>(KFFindDialogPart(dialog, KFCode("CMMD"))), nullptr);
    EXPECT_NE(dynamic_cast<TKFTextPopupPart*>(KFFindDialogPart(dialog, KFCode("CMWP"))), nullptr);
    KFCloseDialog(dialog);
}

TEST_F(DialogSource, ThePanelRunsItToASavedProfile)
{
    TKRCountedPtr<TKRColorTransform> display;
    TKRColorTransform::Create(display);
    display->SetGamma(1.8f);
    KRScriptedFileDialog files;
    const std::string path = tmp / "run.icm";
    files.Choose(path);
    TKRCountedPtr<TColorUINodePart> panel;
    TColorUINodePart::Create(panel);
    float shownGamma = 0.0f;
    // Queued before the panel runs, because RunMonitorProfileDialog returns only once the dialog
    // has ended. The captured locals must outlive that call.
    Then([&] {
        TKFBaseWindow* dialog = nullptr;
        TKFLeafPart* gamma = nullptr;
        // The panel creates the window itself, so the test has to search the window list for it.
        // The loop stops as soon as 'CMMG' is found, which leaves `dialog` on the window that
        // holds it.
        for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList() && !gamma; ++i) {
            dialog = TKFBaseWindow::GetWindowListEntry(i);
            gamma = KFFindDialogPart(dialog, KFCode("CMMG"));
        }
        ASSERT_NE(gamma, nullptr);
        gamma->GetValue(&shownGamma, KFValueTypeReal32);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    EXPECT_TRUE(panel->RunMonitorProfileDialog(display));
    EXPECT_FLOAT_EQ(shownGamma, 1.8f);
    TKRICCProfile saved;
    ASSERT_EQ(saved.Read(path.c_str()), KRNoErr);
    EXPECT_TRUE(saved.HasMatrixAndCurves());
    // The gamma is estimated from the saved curve, so it is held to 1.7 to 1.9 and not to the
    // exact figure shown in the field.
    EXPECT_NEAR(KREstimateCurveGamma(*saved.redCurve), 1.8, 0.1);
}

} // namespace monitorprofiledialogsourcetest
