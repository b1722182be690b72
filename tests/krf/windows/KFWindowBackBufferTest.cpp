// A framework window on the system's device context, which keeps no transparency,
// draws through an anti-aliased back buffer of its own: the veil of an inactive window
// and fills with transparency blend with what lies under them on the screen instead of
// painting solid. A window without a device context draws straight into its screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KFWindowTestSupport.h"
#include "TKRAAGraphicContext.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRPaintingContext.h"
#include "support/KRRecordingContext.h"

namespace kfwindowbackbuffertest {

const TKRRect kEverything(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                          static_cast<int32_t>(0x80000000));
const KRGraphicsFactories kMemoryFactories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext};

// The base window's veil: a light grey at opacity 0.6.
constexpr uint32_t kVeil = 0xDDDDDD;
constexpr float kVeilOpacity = 0.6f;
constexpr uint32_t kRed = 0xFF0000;

// Each channel within the rounding of the blenders.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", v);
    return text;
}

// The screen as the system's device context has it: pixels that copies reach, and no
// transparency (what is filled at any transparency is filled solid).
class OpaqueScreen : public TKRAAGraphicContext {
public:
    using TKRAAGraphicContext::TKRAAGraphicContext;
    void SetTransparency(float) override {}
    float GetTransparency() override { return 0.0f; }
};

// A window of 300 by 200 on a fake platform window with that screen, with a device
// context when asked, and a red part at (10, 10) to (60, 60).
class WindowBackBuffer : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        before = KRSetGraphicsFactories(&kMemoryFactories);
        screenPixels.Fill32(0xFF000000u);
        TKRCountedPtrOut<TKRGraphicContext>(&screen).AdoptNew(new OpaqueScreen(&screenPixels));
    }
    void TearDown() override
    {
        if (window)
            window->Close();
        part = nullptr;
        window = nullptr;
        screen = nullptr;
        KRSetGraphicsFactories(before);
        ApplicationTest::TearDown();
    }
    void Make(bool withDeviceContext)
    {
        platform = new KFFakePlatformWindow(KFWindowInfo(TKRRect(0, 0, 300, 200)));
        platform->screen = screen.Get();
        platform->deviceContext = withDeviceContext ? &device : nullptr;
        TKRCountedPtrOut<TKFWindow>(&window).AdoptNew(new TKFWindow(platform));
        part = KFRecordingPart::Make(window, TKRRect(10, 10, 60, 60));
    }
    void Draw()
    {
        window->Invalidate();
        window->RedrawPendingRegion(true, true, kEverything);
    }
    uint32_t At(int32_t x, int32_t y) const { return screenPixels.Pixel32(x, y) & 0xFFFFFF; }

    const KRGraphicsFactories* before = nullptr;
    KRMemoryOffscreen screenPixels{300, 200};
    TKRCountedPtr<TKRGraphicContext> screen;
    KFFakePlatformWindow* platform = nullptr; // owned by the window
    int device = 0;
    TKRCountedPtr<TKFWindow> window;
    TKRCountedPtr<KFRecordingPart> part;
};

TEST_F(WindowBackBuffer, OnTheSystemsDeviceContextTheWindowDrawsThroughItsOwnBuffer)
{
    const struct {
        const char* name;
        bool deviceContext;
        bool buffered;
    } cases[] = {{"with a device context", true, true}, {"without one", false, false}};
    for (const auto& c : cases) {
        Make(c.deviceContext);
        TKRCountedPtr<IKRGraphicContext> drawing;
        window->GetDrawingContext(drawing);
        ASSERT_TRUE(drawing) << c.name;
        ASSERT_EQ(window->HasBackBuffer(), c.buffered) << c.name;
        EXPECT_EQ(drawing.Get() != static_cast<IKRGraphicContext*>(screen.Get()), c.buffered)
            << c.name;
        if (c.buffered) {
            // The buffer keeps a transparency and is as large as the window.
            drawing->SetTransparency(0.25f);
            EXPECT_EQ(drawing->GetTransparency(), 0.25f) << c.name;
            drawing->SetTransparency(0.0f);
            EXPECT_EQ(window->GetBackBuffer()->GetBounds(), TKRRect(0, 0, 300, 200)) << c.name;
        }
        drawing = nullptr;
        Draw();
        EXPECT_EQ(At(20, 20), kRed) << c.name << ": the part reaches the screen";
        window->Close();
        window = nullptr;
        part = nullptr;
    }
}

// The veil lies over an inactive highlighted window at opacity 0.6: the part shows
// through it, on the screen, in both its colours mixed.
TEST_F(WindowBackBuffer, TheVeilOfAnInactiveWindowLetsItsContentShowThrough)
{
    const struct {
        const char* name;
        bool highlighted;
        bool active;
        uint32_t part;
        uint32_t beside;
    } cases[] = {
        {"inactive and highlighted", true, false,
         KRPaintingContext::Blend(kVeil, kRed, kVeilOpacity),
         KRPaintingContext::Blend(kVeil, 0, kVeilOpacity)},
        {"active", true, true, kRed, 0},
        {"not highlighted", false, false, kRed, 0},
    };
    for (const auto& c : cases) {
        Make(true);
        window->SetHighlighted(c.highlighted);
        if (c.active)
            window->HandlePlatformEvent(KFWindowEvent(24, window).get());
        Draw();
        EXPECT_TRUE(Near(At(20, 20), c.part)) << c.name << ": " << Hex(At(20, 20));
        EXPECT_TRUE(Near(At(150, 150), c.beside)) << c.name << ": " << Hex(At(150, 150));
        window->Close();
        window = nullptr;
        part = nullptr;
    }
}

// What a part fills with transparency through the window's drawing context is mixed
// with what the window drew below it.
TEST_F(WindowBackBuffer, AFillWithTransparencyMixesWithWhatIsBelow)
{
    Make(true);
    part->colour = TKRColorRGB16(0, 0, 0xFFFF);
    Draw();
    ASSERT_EQ(At(20, 20), 0x0000FFu);
    TKRCountedPtr<IKRGraphicContext> drawing;
    window->GetDrawingContext(drawing);
    ASSERT_TRUE(drawing);
    drawing->FillRectWithTransparency(TKRRect(10, 10, 60, 60), TKRColorRGB16(0xFFFF, 0xFFFF, 0),
                                      0.5f);
    EXPECT_EQ(drawing->GetTransparency(), 0.0f) << "the transparency before it is back";
    drawing = nullptr;
    // Nothing is pending: the paint handler copies the buffer to the screen.
    platform->paintArea = TKRRect(0, 0, 300, 200);
    window->RedrawBounds(false);
    EXPECT_TRUE(Near(At(20, 20), KRPaintingContext::Blend(0xFFFF00, 0x0000FF, 0.5f)))
        << Hex(At(20, 20));
}

} // namespace kfwindowbackbuffertest
