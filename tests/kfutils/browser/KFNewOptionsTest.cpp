/*
 * Drives the new-document dialog through small test controls that carry the part IDs it looks for.
 * A control stores its value and sends the value-changed message; the dialog turns that message
 * into a choice, a size option or a skip setting, and for four of the controls ends itself. The
 * fixture builds the dialog, adds the controls and then has it read its sub-parts, in that order.
 * Most tests call the dialog directly, while the last one runs it modally with a posted step
 * playing the person.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRException.h"
#include "KRstrstream.h"
#include "browser/KFNewOptions.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KRStringListBytes.h"
#include "support/ResourceFileBuilder.h"

namespace {

// A control of the dialog: it keeps a 32-bit and a boolean value and reports a change
// as a control does.
class Control : public TKFLeafPart {
public:
    // Types other than these two leave the caller's variable as it was.
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFValueTypeInt32)
            *static_cast<int32_t*>(value) = number;
        else if (type == KFValueTypeBool)
            *static_cast<uint8_t*>(value) = flag;
    }
    void SetValue(const void* value, uint32_t type, bool, bool notify) override
    {
        if (type == KFValueTypeInt32)
            number = *static_cast<const int32_t*>(value);
        else if (type == KFValueTypeBool)
            flag = *static_cast<const uint8_t*>(value);
        // With notify set, a new value is reported by the same message as a press, so a test can
        // work a popup and a button alike.
        if (notify)
            Press();
    }
    void Press() { SendPartMessage(KFPartMessageValueChanged, 0); }
    int32_t number = 0;
    uint8_t flag = 0;
};

class NewOptionsTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder builder;
        // The button titles are in place before the dialog is created and reads its sub-parts, so
        // either step can find them.
        builder.Add(KFCode("STR#"), KFDialogoidButtonTitlesID, KRStringListBytes({"OK", "Cancel"}));
        OpenResources(builder);
        TKFNewOptions::Create(fDialog);
        for (int32_t id : {KFNewOptionsNewID, KFNewOptionsPresetID, KFNewOptionsWizardID,
                           KFNewOptionsCancelID, KFNewOptionsSizeID, KFNewOptionsSkipID}) {
            TKRCountedPtr<Control> control;
            TKRCountedPtrOut<Control>(&control).AdoptNew(new Control);
            // The ID is set before the control is added, since the dialog and Part() both find
            // controls by it.
            control->SetPartID(id);
            control->SetBounds(TKRRect(0, 0, 20, 20), false, false);
            fDialog->AddContentPart(control, false);
            fControls.push_back(control);
        }
        // As a read tree: the children came with the record.
        fDialog->SetPartVersion(1);
        // The stream is empty, so the six controls added above are the children the dialog has to
        // work with when this runs.
        TKRstrstream empty(KRTranscoderUTF8);
        fDialog->ReadSubParts(empty);
    }
    void TearDown() override
    {
        // Several tests call TearDown and SetUp again themselves, so the list must be emptied here
        // or it would keep controls of the closed dialog.
        fControls.clear();
        fDialog->Close();
        fDialog = static_cast<TKFNewOptions*>(nullptr);
        ApplicationTest::TearDown();
    }
    Control* Part(int32_t id)
    {
        // The unchecked cast holds because SetUp gives these IDs to Control objects only. Callers
        // use the result without a null test, so ask only for the six IDs added there.
        return static_cast<Control*>(fDialog->FindPartByIDPtr(id, nullptr));
    }

    TKRCountedPtr<TKFNewOptions> fDialog;
    std::vector<TKRCountedPtr<Control>> fControls;
};

TEST_F(NewOptionsTest, OpensAtTheMediumSizeWithNoChoice)
{
    EXPECT_EQ(fDialog->GetOKID(), KFNewOptionsNewID);
    // A Control starts at 0, and the table in TheSizePopupAndTheSkipBox shows that 0 and the
    // medium value give different options, so the dialog itself must have set this number.
    EXPECT_EQ(Part(KFNewOptionsSizeID)->number, KFNewOptionsMedium);
    EXPECT_EQ(fDialog->GetSizeOption(), 1) << "untouched";
    EXPECT_EQ(fDialog->GetChoice(), KFNewOptionsNone);
    EXPECT_STREQ(fDialog->GetClassName(), "TKFNewOptions");
}

TEST_F(NewOptionsTest, TheThreeButtonsAcceptWithTheirChoice)
{
    struct Case {
        int32_t button;
        int32_t choice;
    };
    for (const Case& c : {Case{KFNewOptionsNewID, KFNewOptionsNewDocument},
                          Case{KFNewOptionsPresetID, KFNewOptionsFromPreset},
                          Case{KFNewOptionsWizardID, KFNewOptionsWizard}}) {
        // Accepting leaves the dialog done, so each case needs a new one. The framework has
        // already run SetUp once, which is why TearDown comes first.
        TearDown();
        SetUp();
        Part(c.button)->Press();
        EXPECT_EQ(fDialog->GetChoice(), c.choice) << c.button;
        EXPECT_TRUE(fDialog->IsDone());
        EXPECT_TRUE(fDialog->WasAccepted());
    }
}

TEST_F(NewOptionsTest, EscapeAndCancelLeaveNoChoice)
{
    TKRPlatformEvent escape;
    escape.character = 27;
    // A false return means the key was consumed; true would pass it on.
    EXPECT_FALSE(fDialog->HandleCommandKey(&escape)) << "taken";
    EXPECT_TRUE(fDialog->IsDone());
    EXPECT_FALSE(fDialog->WasAccepted());
    EXPECT_EQ(fDialog->GetChoice(), KFNewOptionsNone);
    TearDown();
    SetUp();
    Part(KFNewOptionsCancelID)->Press();
    EXPECT_TRUE(fDialog->IsDone());
    EXPECT_FALSE(fDialog->WasAccepted());
    EXPECT_EQ(fDialog->GetChoice(), KFNewOptionsNone);
}

TEST_F(NewOptionsTest, TheSizePopupAndTheSkipBox)
{
    struct Case {
        int32_t value;
        int32_t option;
    };
    // Large gives 2, medium 1 and other values 0. Large is chosen again before the last case so
    // that the value 0 has to bring the option down from 2, not merely leave it at 0.
    for (const Case& c : {Case{KFNewOptionsLarge, 2}, Case{KFNewOptionsMedium, 1},
                          Case{KFCode("OSml"), 0}, Case{KFNewOptionsLarge, 2}, Case{0, 0}}) {
        Part(KFNewOptionsSizeID)->SetValue(&c.value, KFValueTypeInt32, true, true);
        EXPECT_EQ(fDialog->GetSizeOption(), c.option) << c.value;
    }
    EXPECT_FALSE(fDialog->IsDone()) << "the popup does not end the dialog";
    for (uint8_t skip : {1, 0}) {
        Part(KFNewOptionsSkipID)->SetValue(&skip, KFValueTypeBool, true, true);
    }
    // The application receives each change of the box in turn, including the one that clears it.
    EXPECT_EQ(app->skipNewOptions, (std::vector<bool>{true, false}));
    EXPECT_EQ(fDialog->GetChoice(), KFNewOptionsNone);
}

TEST_F(NewOptionsTest, AChangeWithoutASenderRaises)
{
    try {
        fDialog->HandleMessage(KFPartMessageValueChanged, nullptr, 0);
        // Reached only when the call returns normally; without it a missing exception would let
        // the test pass.
        ADD_FAILURE() << "raised nothing";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "kfutils/browser/PresetPart");
    }
}

TEST_F(NewOptionsTest, AModalRunEndsWithWhatThePersonDid)
{
    struct Case {
        const char* what;
        std::function<void()> person;
        bool accepted;
        int32_t choice;
    };
    // The actions capture the fixture and look up their control when they run. A control pointer
    // taken here would belong to a dialog that the loop replaces before its first run.
    const Case cases[] = {
        {"New", [this] { Part(KFNewOptionsNewID)->Press(); }, true, KFNewOptionsNewDocument},
        {"Preset", [this] { Part(KFNewOptionsPresetID)->Press(); }, true, KFNewOptionsFromPreset},
        {"Wizard", [this] { Part(KFNewOptionsWizardID)->Press(); }, true, KFNewOptionsWizard},
        {"Cancel", [this] { Part(KFNewOptionsCancelID)->Press(); }, false, KFNewOptionsNone},
        {"Escape",
         [this] {
             TKRPlatformEvent escape;
             escape.character = 27;
             fDialog->HandleCommandKey(&escape);
         },
         false, KFNewOptionsNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        KFScriptedPump pump;
        pump.input.tickStep = 1;
        bool ranInside = false;
        // The step is posted before Run, which returns only once the dialog is done. Its state is
        // sampled before the person acts, because afterwards IsDone would already be true. The
        // captured locals outlive the step, as Run ends within the same pass.
        app->PostAction(new KFScriptedStep([&] {
            ranInside = fDialog->IsShown() && !fDialog->IsDone();
            c.person();
        }));
        EXPECT_EQ(fDialog->Run(), c.accepted);
        EXPECT_TRUE(ranInside) << "the person acted while the dialog ran";
        EXPECT_EQ(pump.loopsRun, 1);
        EXPECT_EQ(fDialog->GetChoice(), c.choice);
        EXPECT_FALSE(fDialog->IsShown()) << "hidden when the run ends";
    }
}

} // namespace
