// On the screen: the curve editor, 'Node' 10100 wrapped in a dialogoid as the curve
// button opens it, on a desktop, showing a smooth curve with its selected point's
// handles; beside it a panel of curve buttons previewing a smooth curve, the same curve
// as straight lines and a curve that rises above the range. A picture of the screen is
// kept under the build folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCurveEditorResources.h"
#include "support/KFDesktopScreen.h"
#include "support/KFTestApplication.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace kfcurvepartsscreentest {

using kfcurve::MakeCurve;
using kfscreen::ColourPart;
using kfscreen::NearScaled;
using V = TKRVector3f;

const TKRRect kDesktopOnScreen(40, 40, 800, 520);
constexpr uint32_t kPanelColour = 0xD8D8D0;

uint32_t Pixel(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class CurvePartsOnScreen : public ApplicationTest {};

TEST_F(CurvePartsOnScreen, TheEditorWithASelectedPointAndCurveButtons)
{
    ResourceFileBuilder b;
    kfcurve::AddEditorResources(b);
    OpenResources(b);

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    // A smooth S through four points, its third point selected, as the editor shows it.
    TKRCurve curve;
    MakeCurve(curve, {V(0, 0.1f, 0), V(0.3f, 0.25f, 0), V(0.65f, 0.8f, 0), V(1, 0.9f, 0)});
    TKRCurve straight;
    MakeCurve(straight, {V(0, 0.1f, 0), V(0.3f, 0.25f, 0), V(0.65f, 0.8f, 0), V(1, 0.9f, 0)});
    straight.SetLinear(true);
    TKRCurve high;
    MakeCurve(high, {V(0, 0.2f, 0), V(0.5f, 1.4f, 0), V(1, 0.3f, 0)});

    // The buttons' panel at the left of the desktop.
    TKRWindowInfo panelInfo;
    panelInfo.bounds = TKRRect(20, 20, 180, 220);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kPanelColour));
    ground->SetBounds(TKRRect(0, 0, 160, 200), false, false);
    panel->AddChild(ground);
    TKRCurve* curves[3] = {&curve, &straight, &high};
    TKRCountedPtr<TKFCurvePart> buttons[3];
    for (int i = 0; i < 3; ++i) {
        TKFCurvePart::Create(buttons[i]);
        buttons[i]->SetBounds(TKRRect(20, 20 + 60 * i, 140, 64 + 60 * i), false, false);
        buttons[i]->SetCurve(curves[i]);
        panel->AddChild(buttons[i]);
    }
    panel->RefreshKind();
    panel->Show(true, true);

    // The editor as the first button opens it, shown without its modal loop.
    TKRCountedPtr<TKFLeafPart> tree;
    TKRCountedPtr<TKFDialogoidPart> dialog;
    KFRunNodeDialog(KFCurveEditorNodeID, &tree, &dialog);
    ASSERT_TRUE(dialog);
    auto* editor =
        dynamic_cast<TKFCurveEditorPart*>(dialog->FindPartByIDPtr(KFCode("edit"), nullptr));
    auto* display =
        dynamic_cast<TKFCurveDisplayPart*>(dialog->FindPartByIDPtr(KFCode("disp"), nullptr));
    auto* toolbar = dynamic_cast<TKFToolbarPart*>(dialog->FindPartByIDPtr(KFCode("Tool"), nullptr));
    ASSERT_TRUE(editor && display && toolbar);
    buttons[0]->SetAxisTitles(TKRDynamicString("x"), TKRDynamicString("y"));
    editor->AttachCurvePart(buttons[0]);
    // Selected as a click with the add tool selects a point, then back to moving.
    ASSERT_TRUE(toolbar->TrySelectCommand(KFCurveToolAdd));
    display->Layout();
    const TKRVector3f& third = curve.GetPoint(2)->GetLocation();
    const TKRPoint thirdPixel(display->XToPixel(third.x), display->YToPixel(third.y));
    TKFFlagPair result;
    display->HandleMouseDown(result, thirdPixel, nullptr);
    ASSERT_EQ(display->GetSelected(), 2);
    ASSERT_EQ(curve.CountPoints(), 4u);
    ASSERT_TRUE(toolbar->TrySelectCommand(KFCurveToolMove));
    dialog->MakeButtons();
    dialog->SetHasFrame(true);
    dialog->Show(true, true);

    kfscreen::Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(kfscreen::Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\curve-editor.bmp", screen));

    // The display: its frame, a point's dot, the selected point's and the tip of its
    // incoming handle (above the handles' strokes, which run through their middles).
    auto at = [&](TKFLeafPart* part, int32_t x, int32_t y) {
        TKRPoint p(x, y);
        part->LocalToScreenPoint(p);
        return KRScreenPixel(p.x, p.y);
    };
    const uint32_t line = Pixel(KFSchemeRoleColor(KFCurveLineRole));
    const uint32_t frame = Pixel(KFSchemeRoleColor(KFCurveFrameRole));
    const TKRVector3f& first = curve.GetPoint(0)->GetLocation();
    const TKRCurveData& selected = *curve.GetPoint(2);
    const TKRPoint tipIn(
        display->XToPixel(third.x + selected.GetPrevDirection().x * display->GetHandleScale().x),
        display->YToPixel(third.y + selected.GetPrevDirection().y * display->GetHandleScale().y));
    const struct {
        const char* what;
        TKRPoint where;
        uint32_t colour;
    } probes[] = {
        {"the display's frame", TKRPoint(0, 120), frame},
        {"the first point's dot",
         TKRPoint(display->XToPixel(first.x), display->YToPixel(first.y) - 2), line},
        {"the selected point's dot", TKRPoint(thirdPixel.x, thirdPixel.y - 2), line},
        {"the incoming handle's tip", TKRPoint(tipIn.x, tipIn.y - 2), line},
    };
    for (const auto& p : probes) {
        const uint32_t pixel = at(display, p.where.x, p.where.y);
        EXPECT_TRUE(NearScaled(pixel, p.colour, 1.0))
            << p.what << ": " << std::hex << pixel << " for " << p.colour;
    }
    // The buttons: the preview's ground at the top, a column at the bottom.
    const uint32_t groundColour = Pixel(KFSchemeRoleColor(KFCurveGridRole));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(NearScaled(at(buttons[i], 6, 5), groundColour, 1.0))
            << "button " << i << ": " << std::hex << at(buttons[i], 6, 5);
        EXPECT_FALSE(NearScaled(at(buttons[i], 100, 38), groundColour, 1.0))
            << "button " << i << " shows a column";
    }

    dialog->Close();
    panel->Close();
    for (auto& button : buttons)
        button = nullptr;
    dialog = nullptr;
    tree = nullptr;
    panel = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfcurvepartsscreentest
