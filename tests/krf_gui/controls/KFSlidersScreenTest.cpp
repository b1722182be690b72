// On the screen: linear sliders of one, two and three thumbs with their texts above and
// beside the rail, a disabled one, and two knobs, with and without texts, in a window
// over the sliders' test artwork. A picture of the screen is kept
// under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRSharedResource.h"
#include "KRStringUtils.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFLinearSliderPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFSliderArtwork.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace {

using namespace kfslider;

TKRCountedPtr<TKFLinearSliderPart> Linear(TKFNodePart* parent, const TKRRect& bounds,
                                          const char* title, int32_t layout,
                                          const std::vector<float>& values)
{
    TKRCountedPtr<TKFLinearSliderPart> slider;
    TKFLinearSliderPart::Create(slider);
    slider->SetTextLayout(layout);
    slider->SetSliderTitle(TKRDynamicString(title));
    TKRArray<float> array;
    for (float v : values)
        array.Append(v);
    slider->SetAllValues(&array);
    parent->AddChild(slider);
    slider->SetBounds(bounds, false, false);
    return slider;
}

TKRCountedPtr<TKFCircularSliderPart> Knob(TKFNodePart* parent, const TKRPoint& at,
                                          const char* title, int32_t layout, float value)
{
    TKRCountedPtr<TKFCircularSliderPart> knob;
    TKFCircularSliderPart::Create(knob);
    knob->SetTextLayout(layout);
    knob->SetSliderTitle(TKRDynamicString(title));
    knob->SetDisplayType(KFSliderDisplayDegrees);
    // A quarter turn either way from straight up.
    knob->SetZero(1.5707964f);
    knob->SetRange(-1.5707964f, 1.5707964f, true);
    knob->SetThumbValues(1, &value, 1, false, false, false);
    parent->AddChild(knob);
    knob->SetPosition(at, false, false);
    knob->LayoutRegions();
    return knob;
}

// The screen pixel of a local point of the part.
uint32_t At(TKFLeafPart* part, const TKRPoint& local)
{
    TKRPoint p = local;
    part->LocalToScreenPoint(p);
    return KRScreenPixel(p.x, p.y);
}

// The middle of a thumb, where it was last drawn.
TKRPoint Middle(TKFSlider* slider, int32_t index)
{
    const TKRRect r = slider->GetThumbRect(index);
    return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(SlidersOnScreen, LinearSlidersOfOneTwoAndThreeThumbsADisabledOneAndTwoKnobs)
{
    ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());
    const KRDecimalSeparatorSource separator =
        KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
    // A window as a program makes it: it draws through an anti-aliased back buffer of its
    // own, which fades the texts of the disabled slider.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* window = static_cast<TKFWindow*>(made.Get());
    window->SetSize(TKRPoint(560, 280), false, false);
    TKRCountedPtr<TKFFramePart> backdrop;
    TKFFramePart::Create(backdrop);
    window->AddChild(backdrop);
    backdrop->SetBounds(TKRRect(0, 0, 560, 280), false, false);
    backdrop->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));

    TKRCountedPtr<TKFLinearSliderPart> volume =
        Linear(window, TKRRect(20, 20, 280, 52), "Volume", KFSliderTextsAbove, {0, 65, 100});
    TKRCountedPtr<TKFLinearSliderPart> range =
        Linear(window, TKRRect(20, 72, 380, 110), "Range", KFSliderTextsBeside, {0, 25, 75, 100});
    TKRCountedPtr<TKFLinearSliderPart> bands = Linear(
        window, TKRRect(20, 130, 380, 160), "Bands", KFSliderTextsBeside, {0, 0.2f, 0.5f, 0.8f, 1});
    bands->SetDisplayType(KFSliderDisplayHundredths);
    bands->SelectThumb(2);
    TKRCountedPtr<TKFLinearSliderPart> off =
        Linear(window, TKRRect(20, 180, 280, 212), "Disabled", KFSliderTextsAbove, {0, 40, 100});
    off->SetEnabled(false);
    TKRCountedPtr<TKFCircularSliderPart> pan =
        Knob(window, TKRPoint(410, 16), "Pan", KFSliderTextsAbove, 0.5f);
    TKRCountedPtr<TKFCircularSliderPart> plain =
        Knob(window, TKRPoint(410, 160), "", KFSliderNoTexts, -1.0f);

    window->Show(true, true);
    window->SetActiveState(true);
    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT area = {0, 0, 640, 400};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\sliders.bmp", area));

    // Each thumb in its look, the rail between two thumbs, the outer rail, the knobs.
    for (TKFSlider* slider : std::vector<TKFSlider*>{volume, range, bands})
        for (int32_t i = 1; i <= slider->GetThumbCount(); ++i)
            EXPECT_TRUE(KRNearColor(At(slider, Middle(slider, i)), kThumbColour.Pixel()))
                << slider->GetTitle().GetCString() << " " << i << " " << std::hex
                << At(slider, Middle(slider, i));
    EXPECT_TRUE(KRNearColor(At(off, Middle(off, 1)), kThumbOffColour.Pixel()))
        << std::hex << At(off, Middle(off, 1));
    const TKRPoint a = Middle(range, 1), b = Middle(range, 2);
    EXPECT_TRUE(KRNearColor(At(range, TKRPoint((a.x + b.x) / 2, a.y)), kInnerColour.Pixel()))
        << std::hex << At(range, TKRPoint((a.x + b.x) / 2, a.y));
    EXPECT_TRUE(KRNearColor(At(volume, TKRPoint(Middle(volume, 1).x + 30, Middle(volume, 1).y)),
                            kInnerColour.Pixel()))
        << "right of a single thumb";
    EXPECT_TRUE(KRNearColor(At(volume, TKRPoint(Middle(volume, 1).x - 30, Middle(volume, 1).y)),
                            kOuterColour.Pixel()))
        << "left of it";
    for (TKFCircularSliderPart* knob : {pan.Get(), plain.Get()}) {
        EXPECT_TRUE(KRNearColor(At(knob, knob->GetCentre()), kKnobColour.Pixel()))
            << std::hex << At(knob, knob->GetCentre());
        EXPECT_TRUE(KRNearColor(At(knob, Middle(knob, 1)), kKnobThumbColour.Pixel()))
            << std::hex << At(knob, Middle(knob, 1));
    }
    // The knob's value 0.5 turns its thumb left of straight up.
    EXPECT_LT(Middle(pan, 1).x, pan->GetCentre().x);
    EXPECT_LT(Middle(pan, 1).y, pan->GetCentre().y);

    window->Close();
    made = nullptr;
    volume = range = bands = off = nullptr;
    pan = plain = nullptr;
    backdrop = nullptr;
    KRSetDecimalSeparatorSource(separator);
    KRReleaseAllSharedResources();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
