// The colour and gradient dialogs of the program's resource data on the screen, in a
// desktop made the way the program makes it: the colour picker with its swatches,
// marks and model chooser bound to a test colour model, and the gradient picker attached to a
// gradient part of two stops, red to blue, whose strip shows the blend. A picture of the screen is
// kept under the build folder.
#include "QMEditorScreenSupport.h"

#include "KRException.h"
#include "KRGradient.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPickers.h"
#include "quillmark/core/QMColourModelSupport.h"
#include "sharedimplementation/ColorPickerPart.h"
#include "sharedimplementation/GradientPickerPart.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "windows/KFDialogCalls.h"

using namespace qmscreen;

TEST(ColourDialogsOnScreen, TheColourPickerAndTheGradientPickerWithItsBlend)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    KRTempFolder folder;
    std::unique_ptr<qmtest::ColourModelFamily> models(new qmtest::ColourModelFamily(folder));

    TKRCountedPtr<TKFBaseWindow> colour;
    KFCreateDialog(KFColorPickerDialogID, colour);
    ASSERT_TRUE(colour);
    auto* picker = dynamic_cast<TColorPickerPart*>(KFFindDialogPart(colour, Code("ClrP")));
    ASSERT_TRUE(picker);
    // A test colour model of the family 'pick' is bound: the swatch shows its colour.
    ASSERT_NO_THROW(picker->BindChildren());
    ASSERT_EQ(qmtest::TestColourModel::Alive().size(), 1u);
    qmtest::TestColourModel::Alive().front()->rgb = KRColorRGB{16384, 8192, 0};
    picker->HandleMessage(KRColorPickerModelChanged, picker->GetBoundChild(0)->AsResponder(), 0);
    colour->MovePlatformTo(TKRPoint(80, 80));
    colour->Show(true, false);

    TKRCountedPtr<TKFColorGradientPart> gradient;
    TKFColorGradientPart::Create(gradient);
    TKRClassArray<TKRGradientStop> stops;
    stops.Append(TKRGradientStop(TKRFloatColor{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
    stops.Append(TKRGradientStop(TKRFloatColor{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f));
    gradient->SetValue(&stops, KFValueTypeGradient, false, false);
    TKRCountedPtr<TKFBaseWindow> editor;
    KFCreateDialog(KFGradientPickerDialogID, editor);
    ASSERT_TRUE(editor);
    auto* gradientPicker =
        dynamic_cast<TGradientPickerPart*>(KFFindDialogPart(editor, Code("GrdP")));
    ASSERT_TRUE(gradientPicker);
    gradientPicker->AttachTarget(gradient->AsPart());
    editor->MovePlatformTo(TKRPoint(480, 80));
    editor->Show(true, false);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\colour-dialogs.bmp", screen));

    // The strip runs red at its left end to blue at its right, a blend between.
    TGradientBitmapPart* strip = gradientPicker->GetGradientBitmap();
    ASSERT_TRUE(strip);
    TKRRect bounds;
    strip->GetLocalBounds(bounds);
    const int32_t y = (bounds.top + bounds.bottom) / 2;
    struct {
        int32_t x;
        bool reddish, bluish;
    } const samples[] = {{bounds.left + 3, true, false},
                         {(bounds.left + bounds.right) / 2, true, true},
                         {bounds.right - 4, false, true}};
    for (const auto& s : samples) {
        TKRPoint at(s.x, y);
        strip->LocalToScreenPoint(at);
        const uint32_t pixel = KRScreenPixel(at.x, at.y);
        const uint32_t red = pixel >> 16 & 0xFF, blue = pixel & 0xFF;
        EXPECT_EQ(red > 0x40, s.reddish) << std::hex << pixel << " at " << s.x;
        EXPECT_EQ(blue > 0x40, s.bluish) << std::hex << pixel << " at " << s.x;
    }

    // The foreground swatch is orange.
    TKFLeafPart* swatch = picker->GetBoundChild(1);
    ASSERT_TRUE(swatch);
    TKRPoint inside(10, 10);
    swatch->LocalToScreenPoint(inside);
    const uint32_t orange = KRScreenPixel(inside.x, inside.y);
    EXPECT_GT(orange >> 16 & 0xFF, 0xE0u) << std::hex << orange;
    EXPECT_GT(orange >> 8 & 0xFF, 0x60u) << std::hex << orange;
    EXPECT_LT(orange >> 8 & 0xFF, 0xC0u) << std::hex << orange;
    EXPECT_LT(orange & 0xFF, 0x20u) << std::hex << orange;

    KFCloseDialog(editor);
    KFCloseDialog(colour);
    editor = nullptr;
    colour = nullptr;
    gradient->Close();
    // The colour models go before the creators.
    app->DropQueued();
    models.reset();
    StopEditorScreen(app, desktop);
}
