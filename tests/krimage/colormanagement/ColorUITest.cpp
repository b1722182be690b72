// The colour-management panel and the monitor profile dialog, with scripted dialogs and
// a scripted file dialog: the fields it fills (the blue pair swapped), what a
// confirmation sets, saves and hands to linked transforms, 'Cdon' and the pop-up, a
// cancelled save, a missing dialog; and the dialog's part tree from the program's
// resource sources.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "colormanagement/ColorUI.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KFScriptedDialogs.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedFileDialog.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace coloruitest {

// A dialog field that keeps the real and the text it is given.
class Field : public TKFLeafPart {
public:
    static void Make(TKRCountedPtr<Field>& out, int32_t id)
    {
        TKRCountedPtrOut<Field>(&out).AdoptNew(new Field);
        out->SetPartID(id);
    }
    // Answers for a real and for a string; with another type the caller's value is left as it was.
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFValueTypeReal32)
            *static_cast<float*>(value) = real;
        else if (type == KFValueTypeString)
            *static_cast<TKRString*>(value) = TKRDynamicString(text.c_str());
    }
    // Takes in reals and ignores other types, so the text a test has put in stays. The notify flag
    // is gathered with "or": one notifying call is remembered even if a quiet one follows.
    void SetValue(const void* value, uint32_t type, bool, bool notify) override
    {
        if (type == KFValueTypeReal32) {
            real = *static_cast<const float*>(value);
            notified |= notify;
        }
    }
    // No test expects -1 in a field, so a field the panel failed to fill shows up in the checks.
    float real = -1.0f;
    std::string text;
    bool notified = false;
};

// The fields the fixture stands in for: gamma, the x and y of red, green and blue, and last the
// text that becomes the profile's description. The white point 'CMWP' is not among them, because
// it is a real pop-up.
constexpr int32_t kFields[] = {KFCode("CMMG"), KFCode("CMRX"), KFCode("CMRY"), KFCode("CMGX"),
                               KFCode("CMGY"), KFCode("CMBX"), KFCode("CMBY"), KFCode("CMMD")};

class MonitorProfileDialog : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRColorTransform::Create(display);
        TKRColorTransform::Create(linked);
        // The link is what carries a saved profile from the display transform to the second one;
        // the tests look at the linked transform to see what was handed on.
        display->Link(linked);
        KRSetDefaultDisplayTransform(display);
        // Each primary is given as luminance, then chromaticity x and y: red's 0.64 and 0.33 are
        // the numbers the dialog must show. The three luminances add up to 1, and the white point
        // comes fourth.
        const TKRColorXYZ primaries[4] = {TKRColorXYZ(0.212671f, 0.64f, 0.33f),
                                          TKRColorXYZ(0.715160f, 0.30f, 0.60f),
                                          TKRColorXYZ(0.072169f, 0.15f, 0.06f), gWhitePointD65};
        KRSetRGBToXYZMatrix(primaries);
        // 1.6 differs from the 2.2 and 1.8 that the tests type in and from the linked transform's
        // 1.0, so each outcome can be told apart.
        display->SetGamma(1.6f);

        KFScriptedDialogs::available = {KRMonitorProfileDialogID};
        for (int32_t id : kFields) {
            TKRCountedPtr<Field> field;
            Field::Make(field, id);
            // The map's counted reference keeps the field alive for the whole test, while the
            // script is handed the plain pointer.
            fields[id] = field;
            KFScriptedDialogs::parts[id] = field.Get();
        }
        fields[KFCode("CMMD")]->text = "Studio monitor";
        TKFTextPopupPart::Create(white);
        white->SetPartID(KFCode("CMWP"));
        for (const char* name : {"D50", "D55", "D65"})
            white->AppendItem(TKRDynamicString(name));
        // Items count from zero, so 2 is D65, which the saved profile's white point must match.
        white->SetSelectedItem(2, false);
        KFScriptedDialogs::parts[KFCode("CMWP")] = white.Get();

        TColorUINodePart::Create(panel);
        TKFTextPopupPart::Create(profiles);
        profiles->SetPartID(KFCode("CMMP"));
        profiles->AppendItem(TKRDynamicString("Saved"));
        profiles->AppendItem(TKRDynamicString("System"));
        // The first item starts disabled and the second selected, the reverse of what a finished
        // dialog leaves, so both changes can be seen.
        profiles->SetItemEnabled(0, false);
        profiles->SetSelectedItem(1, false);
        panel->AddChild(profiles);
        TKFLeafPart::Create(button);
        button->SetPartID(KFCode("CMCB"));
        panel->AddChild(button);
    }
    void TearDown() override
    {
        // The default is global and would outlast this fixture, so it is cleared before the
        // transforms are unlinked and released.
        KRSetDefaultDisplayTransform(nullptr);
        display->Unlink(linked);
        ApplicationTest::TearDown();
    }
    // The button's message, as a click sends it up to the panel.
    uint8_t Click() { return panel->HandleMessage(KFPartMessageValueChanged, button, 0); }
    // Reads the state from the pop-up's menu; a missing item counts as not enabled.
    bool ItemZeroEnabled()
    {
        TKRCountedPtr<TKFMenu> item;
        profiles->GetMenu()->GetItem(0, item);
        return item && item->IsEnabled();
    }

    KFScriptedDialogs dialogs;
    KRScriptedFileDialog files;
    TKRCountedPtr<TKRColorTransform> display, linked;
    std::map<int32_t, TKRCountedPtr<Field>> fields;
    TKRCountedPtr<TKFTextPopupPart> white, profiles;
    TKRCountedPtr<TColorUINodePart> panel;
    TKRCountedPtr<TKFLeafPart> button;
    KRTempFolder folder;
};

// Chromaticity x, the share of X in X + Y + Z. The first term is made a float so that the whole
// sum is done in floats. The sum must not be zero.
float X(const TKRColorXYZ& v) { return float(v.X) / (float(v.X) + v.Y + v.Z); }
float Y(const TKRColorXYZ& v) { return float(v.Y) / (float(v.X) + v.Y + v.Z); }

TEST_F(MonitorProfileDialog, ConfirmingSetsTheGammaSavesADisplayProfileAndHandsItOn)
{
    KFScriptedDialogs::confirm = true;
    std::map<int32_t, float> shown;
    // Runs while the dialog is open. The fields are copied first and the gamma is typed
    // afterwards; the other way round, the copy would hold 2.2 instead of the 1.6 the panel filled
    // in.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        for (auto& f : fields)
            shown[f.first] = f.second->real;
        fields[KFCode("CMMG")]->real = 2.2f;
    };
    const std::string path = folder / "monitor.icm";
    files.Choose(path);
    // Zero comes back although the click ran the whole dialog, so the result does not tell whether
    // anything happened.
    EXPECT_EQ(Click(), 0) << "not taken";

    ASSERT_EQ(KFScriptedDialogs::ran.size(), 1u);
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
    EXPECT_FLOAT_EQ(shown[KFCode("CMMG")], 1.6f);
    const TKRColorXYZ* old = display->GetDisplayPrimaries();
    EXPECT_NEAR(shown[KFCode("CMRX")], 0.64f, 1e-3);
    EXPECT_NEAR(shown[KFCode("CMRY")], 0.33f, 1e-3);
    EXPECT_NEAR(shown[KFCode("CMGX")], 0.30f, 1e-3);
    EXPECT_NEAR(shown[KFCode("CMGY")], 0.60f, 1e-3);
    EXPECT_NEAR(shown[KFCode("CMBY")], 0.15f, 1e-3) << "blue's x in the field named y";
    EXPECT_NEAR(shown[KFCode("CMBX")], 0.06f, 1e-3) << "blue's y in the field named x";
    EXPECT_TRUE(fields[KFCode("CMRX")]->notified);

    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(display->GetGamma(c), 2.2f);
    ASSERT_EQ(files.shown.size(), 1u);
    EXPECT_TRUE(files.shown[0].save);
    EXPECT_EQ(files.shown[0].typeCount, 1u);
    EXPECT_EQ(files.shown[0].initialType, KRICCFileType);

    // The profile is read back from the disk, so these checks cover what was really written and
    // not what the transform holds in memory.
    TKRICCProfile saved;
    ASSERT_EQ(saved.Read(path.c_str()), KRNoErr);
    EXPECT_TRUE(saved.HasMatrixAndCurves());
    EXPECT_EQ(saved.header.deviceClass, KRICCDisplayClass);
    EXPECT_EQ(*saved.whitePoint, gWhitePointD65) << "the pop-up's third item";
    EXPECT_EQ(std::string(saved.description->ascii->GetCString()), "Studio monitor");
    // Chromaticities are compared, not the colorants themselves, because the file scales luminance
    // its own way: red has 0.27 here against 0.212671 in the primaries.
    const TKRColorXYZ* got[3] = {saved.redColorant, saved.greenColorant, saved.blueColorant};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(X(*got[c]), X(old[c]), 2e-4) << "the same primaries up to truncation";
        EXPECT_NEAR(Y(*got[c]), Y(old[c]), 2e-4);
    }
    // Fixed point with 32768 for one, cut off and not rounded: 0.27 x 32768 = 8847.36 is stored as
    // 8847.
    EXPECT_EQ(saved.redColorant->Y, static_cast<uint16_t>(0.27f * 32768));
    // The gamma is estimated from the stored curve, hence the wide tolerance of 0.1.
    EXPECT_NEAR(KREstimateCurveGamma(*saved.greenCurve), 2.2, 0.1);

    ASSERT_NE(display->GetDisplayProfile(), nullptr);
    ASSERT_NE(linked->GetDisplayProfile(), nullptr);
    TKRDynamicString linkedPath;
    // The linked transform must refer to the very file that was chosen, and take its primaries
    // from it.
    linked->GetDisplayProfile()->GetPathName(linkedPath);
    EXPECT_STREQ(linkedPath.GetCString(), path.c_str());
    EXPECT_TRUE(linked->HasFlag(KRTransformApplyToDisplay));
    EXPECT_EQ(linked->GetDisplayPrimaries()[0], *saved.redColorant);
    EXPECT_NEAR(linked->GetGamma(0), 2.2, 0.1);
    EXPECT_EQ(profiles->GetSelectedItem(), 0) << "'Cdon' selects the first profile";
    EXPECT_TRUE(ItemZeroEnabled());
}

TEST_F(MonitorProfileDialog, ACancelledSaveKeepsTheGammaAndHandsNoProfileOn)
{
    KFScriptedDialogs::confirm = true;
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) { fields[KFCode("CMMG")]->real = 1.8f; };
    files.Cancel();
    TKRCountedPtr<TKRColorTransform> transform;
    KRGetDefaultDisplayTransform(transform);
    // True tells that the dialog was confirmed; the cancelled save does not turn it into false.
    EXPECT_TRUE(panel->RunMonitorProfileDialog(transform));
    // The typed gamma stays on the display transform without a saved profile. The linked one keeps
    // its 1.0, so the link alone does not pass a gamma on.
    EXPECT_FLOAT_EQ(display->GetGamma(0), 1.8f);
    EXPECT_EQ(display->GetDisplayProfile(), nullptr);
    EXPECT_EQ(linked->GetDisplayProfile(), nullptr);
    EXPECT_EQ(linked->GetGamma(0), 1.0f);
    EXPECT_EQ(profiles->GetSelectedItem(), 0) << "'Cdon' without a save";
    EXPECT_TRUE(ItemZeroEnabled());
}

TEST_F(MonitorProfileDialog, APrimaryWithoutColourShowsZero)
{
    // Blue is replaced by an empty colour, whose components add up to zero. Its chromaticity would
    // be a division by zero, and the dialog must show 0 for both values, not a NaN or the field's
    // initial -1.
    TKRColorXYZ primaries[4] = {display->GetDisplayPrimaries()[0],
                                display->GetDisplayPrimaries()[1], TKRColorXYZ(),
                                display->GetDisplayPrimaries()[3]};
    display->SetDisplayPrimaries(primaries);
    std::map<int32_t, float> shown;
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) {
        for (auto& f : fields)
            shown[f.first] = f.second->real;
    };
    EXPECT_FALSE(panel->RunMonitorProfileDialog(display));
    EXPECT_EQ(shown[KFCode("CMBX")], 0.0f);
    EXPECT_EQ(shown[KFCode("CMBY")], 0.0f);
    EXPECT_NEAR(shown[KFCode("CMGY")], 0.60f, 1e-3);
}

TEST_F(MonitorProfileDialog, NotConfirmingChangesNothing)
{
    KFScriptedDialogs::confirm = false;
    // A gamma is typed all the same, to show that it is dropped when the dialog is not confirmed.
    // The dialog must still be closed once.
    KFScriptedDialogs::whileRunning = [&](TKFBaseWindow*) { fields[KFCode("CMMG")]->real = 1.8f; };
    EXPECT_FALSE(panel->RunMonitorProfileDialog(display));
    EXPECT_FLOAT_EQ(display->GetGamma(0), 1.6f);
    EXPECT_TRUE(files.shown.empty());
    EXPECT_EQ(profiles->GetSelectedItem(), 1);
    EXPECT_FALSE(ItemZeroEnabled());
    EXPECT_EQ(KFScriptedDialogs::closed.size(), 1u);
}

TEST_F(MonitorProfileDialog, AMissingDialogThrowsAtLine452WithNothingChanged)
{
    // With no dialog available, the click has to throw before the gamma, the file dialog or the
    // pop-up is touched.
    KFScriptedDialogs::available.clear();
    try {
        Click();
        // Reached when the click returns without throwing; it ends the test there, so the checks
        // after the block are skipped.
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        // The exception's recorded position is part of what is expected, so moving the throwing
        // statement in the panel's source means changing this number too.
        EXPECT_EQ(e.GetLine(), 452);
        ASSERT_NE(e.GetSourceFile(), nullptr);
        EXPECT_STREQ(e.GetSourceFile(), "krimage/colormanagement/ColorUI");
    }
    EXPECT_FLOAT_EQ(display->GetGamma(0), 1.6f);
    EXPECT_TRUE(files.shown.empty());
    EXPECT_EQ(profiles->GetSelectedItem(), 1);
}

TEST_F(MonitorProfileDialog, OtherMessagesGoToTheBase)
{
    // The same message as a click sends, but from the pop-up: the panel must tell the senders
    // apart.
    EXPECT_EQ(panel->HandleMessage(KFPartMessageValueChanged, profiles, 0), 0);
    EXPECT_TRUE(KFScriptedDialogs::created.empty()) << "only the button opens the dialog";
    // Sent by hand and without a sender, the closing message alone selects the first profile, with
    // no dialog run before it.
    panel->HandleMessage(KRMonitorProfileDone, nullptr, 0);
    EXPECT_EQ(profiles->GetSelectedItem(), 0);
}

} // namespace coloruitest
