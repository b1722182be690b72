// Sliders in a window, driven through the application's loop with the mouse read from
// a script: drags of a thumb and clicks on the bare track with their messages, the
// delayed option, an unmoved click, add/remove mode inserting at the release and
// removing with control, display-only sliders; and the number field: made with the
// focus, committed with Return, gone at the first drawing without the focus, never
// there without texts, and a click in the value text choosing one of two thumbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFSliderTestSupport.h"
#include "KREventLoop.h"
#include "KRException.h"
#include "controls/KFSliderMouseAction.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"

namespace kfslidertrackingtest {

using namespace kfslider;
using V = std::vector<float>;

// A window whose client area starts at (100, 50) on the screen, holding a linear slider
// at (20, 20) whose rail runs from x 20 to x 220 over 0..100 (texts beside a track from
// 3 to 57.5 percent of 400, thumbs that may pass each other), its thumb at 50, a log
// listening to it and one above it: a local point (x, y) of the slider is
// (120 + x, 70 + y) on the screen.
class SliderTracking : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        AddSliderArtwork(b);
        OpenResources(b);
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
        KFFakeWindowPart::Create(fWindow, TKRPoint(500, 300));
        fWindow->Adopted()->client = TKRRect(100, 50, 600, 350);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        fWindow->Adopted()->screen = fContext;
        slider = Linear();
        slider->SetAllowOverlap(true);
        slider->SetTextLayout(KFSliderTextsBeside);
        slider->SetTrackExtent(3.0f, 57.5f);
        fWindow->AddChild(slider);
        slider->SetBounds(TKRRect(20, 20, 420, 50), false, false);
        ASSERT_EQ(slider->GetRailStart(), TKRPoint(20, 15));
        ASSERT_EQ(slider->GetRailEnd(), TKRPoint(220, 15));
        Put(50.0f);
        slider->AddListener(listener->AsInterface());
        // Between the slider and its window, so that actions still reach the application.
        slider->SetNextResponder(above.Get());
        above->SetNextResponder(fWindow->AsResponder());
    }
    void TearDown() override
    {
        slider->RemoveListener(listener->AsInterface());
        above->SetNextResponder(nullptr);
        slider->Close();
        slider = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        KRSetDecimalSeparatorSource(fSeparator);
        KRSetTextEditing(false);
        ApplicationTest::TearDown();
    }

    void Put(float value, int32_t index = 1)
    {
        slider->SetThumbValues(index, &value, 1, false, false, false);
    }
    static TKRPoint Screen(const TKRPoint& p) { return TKRPoint(120 + p.x, 70 + p.y); }
    // Presses at the slider's point, moves through the path with the button held and
    // lets go at its last point (control held when asked); the loop runs what was posted.
    TKFFlagPair Drag(const TKRPoint& from, const std::vector<TKRPoint>& path, bool control = false)
    {
        std::vector<TKRPoint> screen;
        for (const TKRPoint& p : path)
            screen.push_back(Screen(p));
        fPump.input.buttons.assign(screen.size(), true);
        fPump.input.positions = screen;
        KRModifierState modifiers;
        modifiers.control = control;
        fPump.input.modifiers = {modifiers};
        TKFFlagPair result;
        fWindow->DispatchMouseDown(result, TKRPoint(20 + from.x, 20 + from.y), nullptr);
        app->RunEventLoop();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
        return result;
    }

    KFScriptedPump fPump;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    KRDecimalSeparatorSource fSeparator = nullptr;
    TKRCountedPtr<TKFLinearSliderPart> slider;
    TKRCountedPtr<Log> listener = Log::Make();
    TKRCountedPtr<Log> above = Log::Make();
};

TEST_F(SliderTracking, ADragOfTheThumbReportsItsBeginningEachStepItsEndAndTheChange)
{
    EXPECT_TRUE(Drag(TKRPoint(120, 15), {TKRPoint(170, 15), TKRPoint(220, 15)}).IsHandled());
    EXPECT_EQ(slider->GetValueAt(1), 100.0f);
    EXPECT_EQ(listener->heard, std::vector<Heard>({Tracked(2, 50), Tracked(3, 75), Tracked(3, 100),
                                                   Ended(100, true), Plain(5)}));
    // Up the chain as well, after the focus the click gave the slider.
    EXPECT_EQ(above->Codes(), std::vector<uint32_t>({KFCode("BFRe"), 2, 3, 3, 4, 5}));
}

TEST_F(SliderTracking, TheGrabOffsetKeepsTheThumbWhereItWasTakenAndSnappingRewritesTheValue)
{
    slider->SetSnapValue(10.0f);
    // Drawn, the thumb has its rectangle: 12 wide around x 120.
    slider->DrawThumbs(fContext, TKRRect(0, 0, 400, 30));
    ASSERT_EQ(slider->GetThumbRect(1), TKRRect(114, 7, 126, 23));
    // Taken 4 pixels right of its middle, moved by 31 pixels: 15.5 units, snapped.
    Drag(TKRPoint(124, 15), {TKRPoint(155, 15)});
    EXPECT_EQ(slider->GetValueAt(1), 70.0f);
    EXPECT_EQ(listener->heard,
              std::vector<Heard>({Tracked(2, 50), Tracked(3, 70), Ended(70, true), Plain(5)}));
}

TEST_F(SliderTracking, DelayedTrackingSendsNoStepsButTheEndAndTheChange)
{
    slider->GetPartInfo().delayed = 1;
    Drag(TKRPoint(120, 15), {TKRPoint(170, 15), TKRPoint(220, 15)});
    EXPECT_EQ(slider->GetValueAt(1), 100.0f);
    EXPECT_EQ(listener->heard, std::vector<Heard>({Tracked(2, 50), Ended(100, true), Plain(5)}));
}

TEST_F(SliderTracking, AClickThatDoesNotMoveChangesNothingAndSendsNoChange)
{
    Drag(TKRPoint(120, 15), {TKRPoint(120, 15), TKRPoint(120, 15)});
    EXPECT_EQ(slider->GetValueAt(1), 50.0f);
    EXPECT_EQ(listener->heard, std::vector<Heard>({Tracked(2, 50), Ended(50, false)}));
}

TEST_F(SliderTracking, AClickOnTheBareTrackTakesTheCurrentThumbThere)
{
    Drag(TKRPoint(70, 15), {TKRPoint(70, 15)});
    EXPECT_EQ(slider->GetValueAt(1), 25.0f);
    EXPECT_EQ(listener->heard,
              std::vector<Heard>({Tracked(2, 25), Tracked(3, 25), Ended(25, true), Plain(5)}));
    // Outside the track and the value text: not taken.
    listener->Clear();
    TKFFlagPair result;
    slider->HandleMouseDown(result, TKRPoint(300, 40), nullptr);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(SliderTracking, ADisplayOnlySliderTakesTheClickAndTracksNothing)
{
    slider->SetDisplayOnly(true);
    EXPECT_TRUE(Drag(TKRPoint(120, 15), {TKRPoint(200, 15)}).IsHandled());
    EXPECT_EQ(slider->GetValueAt(1), 50.0f);
    EXPECT_TRUE(listener->heard.empty());
}

// Add/remove mode on a rail of its own: no texts, thumbs that keep apart (their 6-pixel
// half widths taken off the rail: 14 to 184).
class SliderAddRemove : public SliderTracking {
protected:
    void SetUp() override
    {
        SliderTracking::SetUp();
        slider->SetAllowOverlap(false);
        slider->SetTextLayout(KFSliderNoTexts);
        slider->SetBounds(TKRRect(20, 20, 220, 50), false, false);
        slider->SetAddRemove(true);
        Put(100.0f);
        ASSERT_EQ(slider->GetRailStart(), TKRPoint(14, 15));
        ASSERT_EQ(slider->GetRailEnd(), TKRPoint(184, 15));
        listener->Clear();
    }
};

TEST_F(SliderAddRemove, AClickOnTheTrackInsertsAThumbAtTheReleaseWhereThePointerIs)
{
    Drag(TKRPoint(99, 15), {TKRPoint(99, 15), TKRPoint(99, 15)});
    EXPECT_EQ(Values(slider), V({0, 50, 100, 100}));
    EXPECT_EQ(slider->GetCurrentIndex(), 1);
    EXPECT_EQ(listener->heard, std::vector<Heard>({Tracked(2, 50), Ended(50, true), Plain(5)}))
        << "no step moves a thumb before the release";
}

TEST_F(SliderAddRemove, AControlClickOnAThumbRemovesItAndAControlClickElsewhereDoesNothing)
{
    SetAll(slider, {0, 30, 60, 100});
    slider->LayoutRail();
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    slider->DrawThumbs(context, TKRRect(0, 0, 200, 30));
    const TKRRect second = slider->GetThumbRect(2);
    ASSERT_FALSE(second.IsEmpty());
    listener->Clear();
    Drag(TKRPoint(second.left + 2, 15), {}, true);
    EXPECT_EQ(Values(slider), V({0, 30, 100}));
    EXPECT_EQ(listener->heard, std::vector<Heard>({Plain(5)}));
    EXPECT_EQ(slider->GetThumbCount(), 1);

    listener->Clear();
    Drag(TKRPoint(160, 15), {}, true);
    EXPECT_EQ(Values(slider), V({0, 30, 100})) << "no thumb there";
    slider->SetAddRemove(false);
    slider->DrawThumbs(context, TKRRect(0, 0, 200, 30));
    const TKRRect first = slider->GetThumbRect(1);
    Drag(TKRPoint(first.left + 2, 15), {}, true);
    EXPECT_EQ(Values(slider), V({0, 30, 100})) << "removing is add/remove mode's";
    EXPECT_TRUE(listener->heard.empty());
}

TEST(SliderTrackingAction, AnActionWithoutItsSliderRaises)
{
    KRErr code = KRNoErr;
    int32_t line = 0;
    std::string source;
    try {
        TKFSliderMouseAction action(nullptr, TKRPoint(0, 0), TKRPoint(0, 0), 1, 0.0f, 1);
    } catch (const TKRException& e) {
        code = e.GetCode();
        line = e.GetLine();
        source = e.GetSourceFile() ? e.GetSourceFile() : "";
    }
    EXPECT_EQ(code, KRErrBadParameter);
    EXPECT_EQ(source, "krf/KFBasicSliderPart");
    EXPECT_EQ(line, 1463);
}

// ---- the number field

TEST_F(SliderTracking, TheFocusMakesTheFieldOverTheValueText)
{
    slider->SetDecimals(2);
    ASSERT_EQ(slider->GetField(), nullptr);
    ASSERT_TRUE(slider->BecomeFirstResponder());
    TSliderEditText* field = slider->GetField();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetClassName(), "TKFEditTextPart");
    EXPECT_EQ(field->GetSlider(), slider.Get());
    EXPECT_EQ(field->GetParentLeafPtr(), slider.Get());
    EXPECT_EQ(field->GetTextKind(), KFEditTextKindReal);
    EXPECT_EQ(field->GetInfo().decimals, 2);
    EXPECT_EQ(field->GetInfo().justification, KFEditTextJustifyRight);
    EXPECT_FALSE(field->IsSpinBoxAllowed()) << "the edit region has no room for one";
    EXPECT_EQ(Text(field->GetText()), "50.00");
    TKRRect frame;
    field->GetBoundsInParent(frame);
    EXPECT_EQ(frame, slider->GetEditRegion());
    // The field follows the value and the frame, and is no part of the record.
    Put(75.0f);
    EXPECT_EQ(Text(field->GetText()), "75.00");
    slider->SetBounds(TKRRect(20, 20, 320, 50), false, false);
    field->GetBoundsInParent(frame);
    EXPECT_EQ(frame, slider->GetEditRegion());
    EXPECT_EQ(KFWrittenRecord(slider).find("TKFEditTextPart"), std::string::npos);
    // A second focus makes no second field.
    slider->RequestBringToFront(true);
    EXPECT_EQ(slider->GetField(), field);
    EXPECT_EQ(slider->GetChildCount(), 1);
}

TEST_F(SliderTracking, ReturnInTheFieldCommitsItsValueIntoTheCurrentThumb)
{
    ASSERT_TRUE(slider->BecomeFirstResponder());
    TSliderEditText* field = slider->GetField();
    ASSERT_NE(field, nullptr);
    // A click in the value text gives the field the focus and selects its text.
    TKFFlagPair result;
    const TKRRect value = slider->GetValueRegion();
    slider->HandleMouseDown(result, TKRPoint(value.left + 1, value.top + 2), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(KFGetFirstResponderPtr(), field->AsResponder());
    uint32_t start = 0, caret = 0, end = 0;
    field->GetSelection(start, caret, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, field->GetText().GetCharCount());
    above->Clear();
    for (int16_t key : {int16_t('4'), int16_t('2'), int16_t(13)}) {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        field->HandleCommandKey(&event);
    }
    EXPECT_EQ(slider->GetValueAt(1), 42.0f);
    // One value notice comes up, the slider's (editing's own messages come up too).
    const std::vector<uint32_t> codes = above->Codes();
    ASSERT_EQ(std::count(codes.begin(), codes.end(), 5u), 1) << testing::PrintToString(codes);
    const size_t at = std::find(codes.begin(), codes.end(), 5u) - codes.begin();
    EXPECT_EQ(above->senders[at], slider->AsResponder());
    EXPECT_EQ(slider->GetField(), field) << "still focused";
}

TEST_F(SliderTracking, TheFieldGoesAtTheFirstDrawingWithoutTheFocus)
{
    ASSERT_TRUE(slider->BecomeFirstResponder());
    TKRCountedPtr<TSliderEditText> field(slider->GetField());
    ASSERT_TRUE(field);
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    // Focused: the field shows the value, the slider draws no value text.
    slider->DrawContent(context, TKRRect(0, 0, 400, 30));
    EXPECT_EQ(slider->GetField(), field.Get());
    EXPECT_EQ(context->Count("DrawTextInRect"), 1) << "the title alone";
    KFSetFirstResponder(fWindow->AsResponder());
    EXPECT_EQ(slider->GetField(), field.Get()) << "until the next drawing";
    context->ClearCalls();
    slider->DrawContent(context, TKRRect(0, 0, 400, 30));
    EXPECT_EQ(slider->GetField(), nullptr);
    EXPECT_EQ(slider->GetChildCount(), 0);
    EXPECT_EQ(field->GetSlider(), nullptr) << "the field let its slider go";
    EXPECT_EQ(field->GetParentLeafPtr(), nullptr);
    const std::vector<std::string> texts = context->CallsNamed("DrawTextInRect");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("\"50\""), std::string::npos) << texts[1];
}

TEST_F(SliderTracking, WithoutTextsThereIsNoField)
{
    slider->SetTextLayout(KFSliderNoTexts);
    slider->SetBounds(TKRRect(20, 20, 400, 50), false, false);
    ASSERT_TRUE(slider->BecomeFirstResponder());
    EXPECT_EQ(slider->GetField(), nullptr);
    EXPECT_EQ(slider->GetChildCount(), 0);
}

TEST_F(SliderTracking, AClickInTheValueTextOfTwoThumbsChoosesTheOneOnItsSide)
{
    SetAll(slider, {0, 10, 60, 100});
    slider->SetBounds(TKRRect(20, 20, 420, 60), false, false);
    ASSERT_TRUE(slider->BecomeFirstResponder());
    TSliderEditText* field = slider->GetField();
    ASSERT_NE(field, nullptr);
    TKRDynamicString text;
    slider->BuildValueText(text, fContext);
    EXPECT_EQ(Text(text), "10" + Separator() + "60");
    const int32_t separator = slider->GetSeparatorX();
    const TKRRect value = slider->GetValueRegion();
    ASSERT_TRUE(value.Contains(TKRPoint(separator + 1, value.top + 1)));
    TKFFlagPair result;
    slider->HandleMouseDown(result, TKRPoint(separator + 1, value.top + 1), nullptr);
    EXPECT_EQ(slider->GetCurrentIndex(), 2);
    EXPECT_EQ(Text(field->GetText()), "60");
    slider->HandleMouseDown(result, TKRPoint(separator - 1, value.top + 1), nullptr);
    EXPECT_EQ(slider->GetCurrentIndex(), 1);
    EXPECT_EQ(Text(field->GetText()), "10");
}

} // namespace kfslidertrackingtest
