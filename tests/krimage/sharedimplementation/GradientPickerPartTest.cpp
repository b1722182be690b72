// The gradient picker over a recording 'grad' target: thumbs mirror the stops, the
// buttons, the position field, the 'RGBc' value, the keys and the slider edit the
// stops, and every edit goes back to the target.
#include <gtest/gtest.h>

#include "GradientTestSupport.h"
#include "KREvent.h"
#include "core/KFCode.h"
#include "sharedimplementation/BitmapSliderPart.h"
#include "sharedimplementation/GradientPickerPart.h"
#include "support/KRRecordingContext.h"

namespace gradientpickerparttest {

// Builds a gradient picker with its slider, strip, position field and two buttons as children,
// attached to a target that keeps the stops in an array. Tests change a child, then send the
// picker the message that child would send, and look at the target's stops, the slider's thumbs
// and the strip's cursor. Positions run from 0 to 1, so on the strip of 100 columns cursor 50
// means 0.5. Stops count from 0 and thumb indices from 1, and new stops go to the end of the array
// whatever their position.
class Button : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<Button>& out)
    {
        TKRCountedPtrOut<Button>(&out).AdoptNew(new Button);
    }
};

class GradientPicker : public testing::Test {
protected:
    void SetUp() override
    {
        GradientTarget::Create(fTarget);
        TGradientPickerPart::Create(fPicker);
        fPicker->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        TBitmapSliderPart::Create(fSlider);
        // The picker is handed plain child parts, so these IDs are what marks out the slider, the
        // strip, the field and the add and delete buttons.
        fSlider->SetPartID(KFCode("slid"));
        fSlider->SetBounds(TKRRect(0, 0, 200, 20), false, false);
        TGradientBitmapPart::Create(fStrip);
        fStrip->SetPartID(KFCode("bitm"));
        fStrip->SetBounds(TKRRect(0, 30, 100, 40), false, false);
        RealField::Create(fField);
        fField->SetPartID(KFCode("posi"));
        for (const char* id : {"addk", "delk"}) {
            TKRCountedPtr<Button> button;
            Button::Create(button);
            // KFCode takes an array of five characters, four letters and the zero; the loop
            // variable has decayed to a pointer, so the cast restores the array type.
            button->SetPartID(
                static_cast<int32_t>(KFCode(*reinterpret_cast<const char(*)[5]>(id))));
            fButtons.push_back(button);
        }
        for (TKFLeafPart* child : std::initializer_list<TKFLeafPart*>{
                 fSlider.Get(), fStrip.Get(), fField.Get(), fButtons[0].Get(), fButtons[1].Get()})
            fPicker->AddChildPart(child);
    }
    void TearDown() override { fPicker->Disconnect(); }

    void Attach(std::initializer_list<std::pair<float, uint32_t>> stops)
    {
        // Stops go into the target before it is attached, so attaching has something to mirror.
        // The counters are cleared afterwards, and a test then counts its own edits alone.
        for (const auto& s : stops)
            fTarget->Add(s.first, float((s.second >> 16) & 0xFF) / 255.0f,
                         float((s.second >> 8) & 0xFF) / 255.0f, float(s.second & 0xFF) / 255.0f);
        fPicker->AttachTarget(fTarget.Get());
        fTarget->stores = 0;
        fTarget->told = 0;
    }
    uint8_t Send(uint32_t code, TKFLeafPart* sender)
    {
        // Tests expect 1 when the picker dealt with the message and 0 when, having no target, it
        // did not.
        return fPicker->HandleMessage(code, sender->AsResponder(), 0);
    }
    std::vector<float> Thumbs()
    {
        std::vector<float> out;
        for (int32_t i = 1; i <= fSlider->GetThumbCount(); ++i)
            out.push_back(fSlider->GetValueAt(i));
        return out;
    }

    TKRCountedPtr<GradientTarget> fTarget;
    TKRCountedPtr<TGradientPickerPart> fPicker;
    TKRCountedPtr<TBitmapSliderPart> fSlider;
    TKRCountedPtr<TGradientBitmapPart> fStrip;
    TKRCountedPtr<RealField> fField;
    std::vector<TKRCountedPtr<Button>> fButtons;
};

TEST_F(GradientPicker, AttachingMirrorsEveryStopAsAThumbAndPutsTheCursorOnTheCurrentOne)
{
    Attach({{0.7f, 0xFF0000}, {0.1f, 0x00FF00}, {0.4f, 0x0000FF}});
    EXPECT_EQ(fPicker->GetTarget(), fTarget.Get());
    EXPECT_EQ(fPicker->GetStopSlider(), fSlider.Get());
    EXPECT_EQ(fStrip->GetOwner(), fPicker.Get());
    EXPECT_EQ(fStrip->GetGradientSource(), fTarget->AsPart());
    EXPECT_EQ(fPicker->GetStopCount(), 3);
    // Thumb j + 1 stands for stop j, in the array's order (the slider orders values).
    EXPECT_EQ(fSlider->GetThumbCount(), 3);
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(fSlider->GetThumbImageID(slot), KRGradientPickerThumbBody);
    EXPECT_EQ(fSlider->GetRailImageID(0), KRGradientPickerRailBody);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(fSlider->GetRailImageID(i), 0);
    const int32_t current = fSlider->GetCurrentIndex();
    ASSERT_GE(current, 1);
    const float x = fTarget->Position(uint32_t(current - 1));
    EXPECT_EQ(fStrip->GetCursorX(), int32_t(100 * x));
    EXPECT_FLOAT_EQ(fField->real, x);
}

TEST_F(GradientPicker, AddNearAStopAddsNothingButTellsTheTarget)
{
    Attach({{0.2f, 0xFF0000}, {0.8f, 0x0000FF}});
    // 0.21 is within reach of the stop at 0.2, so the array stays at two, but the click still
    // counts as handled and the target is told.
    fStrip->SetCursorX(21);
    EXPECT_EQ(Send(KFPartMessageValueChanged, fButtons[0].Get()), 1);
    EXPECT_EQ(fTarget->stops.GetCount(), 2u);
    EXPECT_EQ(fTarget->told, 1);
    // Away from the stops: a stop of the colour there, and its thumb.
    fStrip->SetCursorX(50);
    EXPECT_EQ(Send(KFPartMessageValueChanged, fButtons[0].Get()), 1);
    ASSERT_EQ(fTarget->stops.GetCount(), 3u);
    // The stop at 0.5 has index 2, after the one at 0.8. Halfway between red and blue, its colour
    // is half of both.
    EXPECT_FLOAT_EQ(fTarget->Position(2), 0.5f);
    EXPECT_NEAR(fTarget->stops[2].colour.red, 0.5f, 1e-5);
    EXPECT_NEAR(fTarget->stops[2].colour.blue, 0.5f, 1e-5);
    EXPECT_EQ(fPicker->GetStopCount(), 3);
    EXPECT_EQ(fSlider->GetThumbCount(), 3);
    EXPECT_EQ(fTarget->told, 2);
}

TEST_F(GradientPicker, RemoveRefusesTheLastStopAndRemovesOneOfTwo)
{
    Attach({{0.5f, 0xFF0000}});
    fStrip->SetCursorX(50);
    Send(KFPartMessageValueChanged, fButtons[1].Get());
    EXPECT_EQ(fTarget->stops.GetCount(), 1u);
    EXPECT_EQ(fSlider->GetThumbCount(), 1);
    EXPECT_EQ(fTarget->told, 1);

    fTarget->Add(0.9f, 0.0f, 0.0f, 1.0f);
    // The stop was added behind the picker's back, so its thumbs are rebuilt before the next
    // click. The cursor is still on 0.5, which is why 0.9 survives.
    fPicker->RebuildThumbs();
    Send(KFPartMessageValueChanged, fButtons[1].Get());
    ASSERT_EQ(fTarget->stops.GetCount(), 1u);
    EXPECT_FLOAT_EQ(fTarget->Position(0), 0.9f);
    EXPECT_EQ(Thumbs(), std::vector<float>({0.9f}));
    EXPECT_EQ(fPicker->GetStopCount(), 1);
}

TEST_F(GradientPicker, RemovingAStopWithNoThumbNearRemovesNoThumb)
{
    Attach({{0.2f, 0xFF0000}, {0.8f, 0x0000FF}});
    // The thumb of the first stop moved away without the picker hearing of it.
    float away = 0.5f;
    fSlider->SetThumbValues(1, &away, 1, false, false, false);
    // The stop at 0.2 is under the cursor, but the thumbs now stand at 0.5 and 0.8. The stop goes,
    // and both thumbs stay rather than a wrong one being taken.
    fStrip->SetCursorX(20);
    Send(KFPartMessageValueChanged, fButtons[1].Get());
    EXPECT_EQ(fTarget->stops.GetCount(), 1u);
    EXPECT_EQ(fSlider->GetThumbCount(), 2);
    EXPECT_EQ(fPicker->GetStopCount(), 1);
}

TEST_F(GradientPicker, APositionOntoAnotherStopEndsJustBesideIt)
{
    Attach({{0.2f, 0xFF0000}, {0.8f, 0x0000FF}});
    fStrip->SetCursorX(20);
    fField->real = 0.8f;
    EXPECT_EQ(Send(KFPartMessageValueChanged, fField.Get()), 1);
    // Coming from 0.2, the moved stop ends 0.001 short of 0.8, so the two do not coincide.
    EXPECT_NEAR(fTarget->Position(0), 0.799f, 1e-5);
    EXPECT_EQ(fPicker->GetSelectedStop(), -1);
    EXPECT_EQ(fSlider->GetThumbCount(), 2);
    // Away from any stop the field only moves the cursor.
    fStrip->SetCursorX(50);
    fField->real = 0.6f;
    Send(KFPartMessageValueChanged, fField.Get());
    EXPECT_EQ(fStrip->GetCursorX(), 60);
    EXPECT_EQ(fTarget->stops.GetCount(), 2u);
}

TEST_F(GradientPicker, RGBRedAtAnEmptyPlaceAddsAnOpaqueRedStop)
{
    Attach({{0.2f, 0x00FF00}});
    fStrip->SetCursorX(70);
    // 65535 maps to 1.0. The colour type carries no alpha, so the new stop is expected opaque.
    const TKRColorRGB16 red(65535, 0, 0);
    fPicker->SetValue(&red, KFValueTypeRGBColor, true, true);
    ASSERT_EQ(fTarget->stops.GetCount(), 2u);
    EXPECT_FLOAT_EQ(fTarget->Position(1), 0.7f);
    EXPECT_EQ(fTarget->stops[1].colour.red, 1.0f);
    EXPECT_EQ(fTarget->stops[1].colour.green, 0.0f);
    EXPECT_EQ(fTarget->stops[1].colour.alpha, 1.0f);
    EXPECT_EQ(fSlider->GetThumbCount(), 2);
    EXPECT_EQ(fTarget->told, 1);
    TKRColorRGB16 back;
    fPicker->GetValue(&back, KFValueTypeRGBColor);
    EXPECT_EQ(back, red);
    // On the stop: its colour changes, no stop is added.
    const TKRColorRGB16 blue(0, 0, 65535);
    fPicker->SetValue(&blue, KFValueTypeRGBColor, false, false);
    ASSERT_EQ(fTarget->stops.GetCount(), 2u);
    EXPECT_EQ(fTarget->stops[1].colour.blue, 1.0f);
}

TEST_F(GradientPicker, BackspaceWithNoStopUnderTheCursorOnlyTells)
{
    Attach({{0.2f, 0xFF0000}, {0.8f, 0x0000FF}});
    fStrip->SetCursorX(50);
    // 8 is backspace and 127 delete. Both keys are taken even with nothing to remove; the target
    // is told once for each, and stores staying 0 shows that its stops were not written back.
    for (int16_t key : {int16_t(8), int16_t(127)}) {
        TKRPlatformEvent event{};
        event.character = key;
        EXPECT_TRUE(fPicker->HandleCommandKey(&event));
    }
    EXPECT_EQ(fTarget->stops.GetCount(), 2u);
    EXPECT_EQ(fTarget->stores, 0);
    EXPECT_EQ(fTarget->told, 2);
    fStrip->SetCursorX(80);
    TKRPlatformEvent event{};
    event.character = 8;
    EXPECT_TRUE(fPicker->HandleCommandKey(&event));
    EXPECT_EQ(fTarget->stops.GetCount(), 1u);
}

TEST_F(GradientPicker, TheSliderAddsRemovesAndMovesStops)
{
    Attach({{0.2f, 0xFF0000}, {0.8f, 0x0000FF}});
    // A thumb added by the slider becomes a stop of the colour there.
    fSlider->InsertThumb(2, 0.5f);
    EXPECT_EQ(Send(KFPartMessageValueChanged, fSlider.Get()), 1);
    ASSERT_EQ(fTarget->stops.GetCount(), 3u);
    EXPECT_FLOAT_EQ(fTarget->Position(2), 0.5f);
    EXPECT_EQ(fPicker->GetStopCount(), 3);
    EXPECT_EQ(fTarget->told, 1);

    // Rebuilt, thumb 3 is stop 2 (at 0.5); taken away, the slider makes thumb 2 current.
    fPicker->RebuildThumbs();
    fSlider->RemoveThumb(3);
    Send(KFPartMessageValueChanged, fSlider.Get());
    ASSERT_EQ(fTarget->stops.GetCount(), 2u);
    EXPECT_EQ(fPicker->GetStopCount(), 2);

    // A drag that begins on a stop's thumb moves that stop.
    fPicker->RebuildThumbs();
    // Thumb 2 is put on the stop at 0.8 first, so that the drag starts where stop 1 stands and
    // selects it.
    float at = 0.8f;
    fSlider->SetThumbValues(2, &at, 1, false, false, false);
    Send(KFPartMessageTrackBegin, fSlider.Get());
    EXPECT_EQ(fPicker->GetSelectedStop(), 1);
    float to = 0.6f;
    fSlider->SetThumbValues(2, &to, 1, false, false, false);
    // The stop and the cursor follow while the drag is running; the value-changed message then
    // ends it and clears the selection to -1.
    Send(KFPartMessageTracking, fSlider.Get());
    EXPECT_FLOAT_EQ(fTarget->Position(1), 0.6f);
    EXPECT_EQ(fStrip->GetCursorX(), 60);
    Send(KFPartMessageValueChanged, fSlider.Get());
    EXPECT_EQ(fPicker->GetSelectedStop(), -1);
}

TEST_F(GradientPicker, ADisabledPickerFadesItsStrip)
{
    Attach({{0.5f, 0xFF0000}});
    // Attaching made the picker the strip's owner, and the strip is drawn at 0.4 when that owner
    // is disabled.
    fPicker->SetEnabled(false);
    KRRecordingContext context;
    fStrip->DrawContent(&context, TKRRect(0, 0, 100, 10));
    EXPECT_EQ(context.Count("SetTransparency"), 1);
    EXPECT_EQ(context.CallsNamed("SetTransparency")[0], "SetTransparency(0.4)");
}

TEST_F(GradientPicker, WithoutATargetMessagesGoToTheNodePart)
{
    EXPECT_EQ(Send(KFPartMessageValueChanged, fButtons[0].Get()), 0);
    EXPECT_EQ(fTarget->told, 0);
}

} // namespace gradientpickerparttest
