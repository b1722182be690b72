// On the screen: edit texts in an active back-buffered window: left, centred and right
// justified fields, the first with a selection and the second editing with its caret, a
// field of several lines filling a scroll part, and a number field with its spin box
// beside it. A picture of the screen is kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <string>

#include "KRSharedResource.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFFramePart.h"
#include "core/KFCode.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFProgressResources.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace kfedittextscreentest {

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

TKRCountedPtr<TKFEditTextPart> Field(TKFNodePart* parent, const TKRRect& bounds, const char* text,
                                     uint32_t kind, uint32_t justification)
{
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    TEditTextInfo info;
    info.textKind = kind;
    info.justification = justification;
    field->SetTextInfo(info);
    parent->AddChild(field);
    field->SetBounds(bounds, false, false);
    field->SetValueAsString(TKRDynamicString(text), false);
    return field;
}

// Several lines take effect as a record says so; such a field fills its parent.
TKRCountedPtr<TKFEditTextPart> Lines(TKFNodePart* parent, const TKRRect& bounds, const char* text)
{
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(
        KFPartRecord("TKFEditTextPart", std::string("ETxt {\r\nText \"") + text +
                                            "\"\r\nTInf {\r\nMLin 1\r\n}\r\n}\r\n"));
    TKRCountedPtr<TKFEditTextPart> field(static_cast<TKFEditTextPart*>(read.Get()));
    parent->AddChild(field);
    field->SetBounds(bounds, false, false);
    return field;
}

TEST(EditTextOnScreen, JustifiedFieldsASelectionACaretLinesInAScrollerAndASpinBox)
{
    kfprogress::ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());
    // The back-buffered window of the image parts' screen test, by its registered name.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TestBufferedWindow"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* window = static_cast<TKFWindow*>(made.Get());
    window->SetSize(TKRPoint(420, 260), false, false);
    TKRCountedPtr<TKFFramePart> backdrop;
    TKFFramePart::Create(backdrop);
    window->AddChild(backdrop);
    backdrop->SetBounds(TKRRect(0, 0, 420, 260), false, false);
    backdrop->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));

    TKRCountedPtr<TKFEditTextPart> left =
        Field(window, TKRRect(20, 20, 220, 42), "Left justified", 0, KFEditTextJustifyLeft);
    TKRCountedPtr<TKFEditTextPart> centred =
        Field(window, TKRRect(20, 52, 220, 74), "Centred", 0, KFEditTextJustifyCenter);
    TKRCountedPtr<TKFEditTextPart> right =
        Field(window, TKRRect(20, 84, 220, 106), "Right justified", 0, KFEditTextJustifyRight);

    TKRCountedPtr<TKFScrollPart> scroller;
    TKFScrollPart::Create(scroller);
    window->AddChild(scroller);
    scroller->SetBounds(TKRRect(20, 120, 220, 220), false, false);
    TKRCountedPtr<TKFEditTextPart> lines =
        Lines(scroller, TKRRect(0, 0, 200, 100),
              "Several lines\rin a scroll part,\rthe field as wide\rand as high as its "
              "text\ror its view.\rA sixth line\rand a seventh\rscroll below.");
    ASSERT_TRUE(lines->IsMultiLine());

    TKRCountedPtr<TKFEditTextPart> number = Field(window, TKRRect(250, 20, 320, 42), "42",
                                                  KFEditTextKindInteger, KFEditTextJustifyRight);
    number->SetAlwaysShowsSpinBox(true);
    number->ShowSpinBox();
    ASSERT_TRUE(number->GetSpinControl());

    window->Show(true, true);
    window->SetActiveState(true);
    KFSetFirstResponder(centred->AsResponder());
    centred->SetSelection(7, 7, 7, false);
    left->SetSelection(0, 4, 4, false);
    lines->FitToText();

    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT area = {0, 0, 640, 400};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\edit-text.bmp", area));

    auto at = [](TKFLeafPart* part, int32_t x, int32_t y) {
        TKRPoint p(x, y);
        part->LocalToScreenPoint(p);
        return KRScreenPixel(p.x, p.y);
    };
    TKRCountedPtr<IKRGraphicContext> context;
    left->GetDrawingContext(context);
    ASSERT_TRUE(context);
    // The selection's first row, above the letters.
    TKRRect run;
    uint32_t from = 0, to = 4;
    ASSERT_TRUE(left->GetLineRect(context, run, 1, from, to, false, true));
    EXPECT_TRUE(KRNearColor(at(left, run.left + 2, run.top), Pixel(KFSchemeRoleColor(18))))
        << std::hex << at(left, run.left + 2, run.top);
    EXPECT_TRUE(KRNearColor(at(left, 196, run.top), Pixel(KFSchemeRoleColor(27))))
        << "the background " << std::hex << at(left, 196, run.top);
    // The frame.
    EXPECT_TRUE(KRNearColor(at(left, 0, 10), Pixel(KFSchemeRoleColor(4))))
        << std::hex << at(left, 0, 10);
    // The caret after the centred text, in the text colour.
    TKRPoint bottom, top;
    centred->GetCaretPoints(context, bottom, top);
    EXPECT_TRUE(
        KRNearColor(at(centred, top.x, (top.y + bottom.y) / 2), Pixel(KFSchemeRoleColor(31)), 24))
        << std::hex << at(centred, top.x, (top.y + bottom.y) / 2);
    // Each justification put its text where it belongs: ink near the left, the middle
    // or the right of its field.
    auto inked = [&](TKFEditTextPart* field, int32_t x0, int32_t x1) {
        const uint32_t back = Pixel(KFSchemeRoleColor(27));
        int count = 0;
        for (int32_t y = 4; y < 18; ++y)
            for (int32_t x = x0; x < x1; ++x)
                count += !KRNearColor(at(field, x, y), back, 24);
        return count;
    };
    EXPECT_GT(inked(centred, 80, 120), 10);
    EXPECT_EQ(inked(centred, 4, 40), 0);
    EXPECT_GT(inked(right, 160, 197), 10);
    EXPECT_EQ(inked(right, 4, 40), 0);
    EXPECT_GT(inked(lines, 4, 60), 10);
    // The spin control at the number's right edge, its arrows in their colours.
    TKFSpinControl* spin = number->GetSpinControl();
    EXPECT_TRUE(KRNearColor(at(spin, 5, 3), kfprogress::kUpColour.Pixel()))
        << std::hex << at(spin, 5, 3);
    EXPECT_TRUE(KRNearColor(at(spin, 5, 17), kfprogress::kDownColour.Pixel()))
        << std::hex << at(spin, 5, 17);

    // The context is the back buffer's, which goes with the window.
    context = nullptr;
    KFSetFirstResponder(nullptr);
    window->Close();
    made = nullptr;
    left = centred = right = lines = number = nullptr;
    scroller = nullptr;
    backdrop = nullptr;
    KRReleaseAllSharedResources();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfedittextscreentest
