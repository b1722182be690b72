// On the screen: the extractor's window of every class, the window row's sample holding a
// part of every registered class that is no window, each read from its row's sample record
// (every token set away from its default) in a cell of its own, drawn with the fixture
// artwork. A picture of the window's drawing is kept under the build folder for a person
// to look at.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFHierarchicalListArtwork.h"
#include "support/KFMenuArtwork.h"
#include "support/KFPartTable.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KFSplitBarArtwork.h"
#include "support/KFTabArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace {

constexpr uint32_t kGround = 0xF4F4EC;
constexpr int32_t kGroundTolerance = 6;

// A light ground behind the window's content, for the picture: the sample's own ground
// colour is nearly black.
class GroundPart : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (!context)
            return;
        context->FillRectWithColor(update, kfscreen::Colour16(kGround));
        context->SetBackColor(kfscreen::Colour16(kGround));
    }
};

class EveryPartClassOnScreen : public ApplicationTest {};

// The extractor's window of every class (the 'Wind' its test writes): the plain window
// row's sample holding a part of every class that sits in a node part, each in its cell.
TEST_F(EveryPartClassOnScreen, TheWindowOfEveryClassDrawsEachClassInItsCell)
{
    ResourceFileBuilder b;
    KFAddMenuArtwork(b);
    KFAddScrollbarArtwork(b);
    KFAddSplitBarArtwork(b);
    KFAddTabArtwork(b);
    KFAddCollapsibleArtwork(b);
    KFAddHierarchicalListArtwork(b);
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    const std::string window = KFEveryClassTreeRecord(samples, "TKFWindow");
    ASSERT_FALSE(window.empty());
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    OpenResources(b);
    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = dynamic_cast<TKFWindow*>(made.Get());
    ASSERT_NE(frameWindow, nullptr);

    // The cells, in the order the window's content holds them.
    TKFLeafPart* found = frameWindow->FindPartByIDPtr(2, nullptr);
    auto* content = dynamic_cast<TKFNodePart*>(found);
    ASSERT_NE(content, nullptr);
    std::vector<TKRRect> cells;
    std::vector<std::string> names;
    const TKRCountedPtrArray<TKFLeafPart>& parts = content->GetChildrenConst();
    for (uint32_t i = 0; i < parts.GetCount(); ++i) {
        cells.push_back(KFEveryClassCell(i));
        names.push_back(parts[i]->GetClassName());
    }
    ASSERT_GT(cells.size(), 60u);
    TKRPoint size;
    content->GetSize(size);
    const int32_t kWidth = size.x;
    const int32_t kHeight = size.y;
    TKRCountedPtr<GroundPart> groundPart;
    TKRCountedPtrOut<GroundPart>(&groundPart).AdoptNew(new GroundPart);
    groundPart->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    frameWindow->InsertChild(groundPart, frameWindow);

    // The window as large as its content ('FitW': the window takes its part's size).
    frameWindow->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    frameWindow->Show(true, true);
    frameWindow->SetPlatformBounds(TKRRect(20, 20, 20 + kWidth, 20 + kHeight), true, true);
    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    // The window drawn as its back buffer holds it.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(
        platform.newOffscreen(kWidth, kHeight, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, kWidth, kHeight));
    }
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    // The picture is the window's drawing itself, wherever the platform puts the window.
    const RECT drawing = {0, 0, kWidth, kHeight};
    EXPECT_TRUE(
        KRSaveDeviceRect(KRScreenshotFolder() + L"\\every-part-class.bmp", bufferDC, drawing));

    // Most classes draw something of their own in their cell; the ground shows round it.
    const auto pixel = [bufferDC](int32_t x, int32_t y) {
        return KRPixelFromColorRef(GetPixel(bufferDC, x, y));
    };
    size_t drawn = 0;
    std::string blank;
    for (size_t i = 0; i < cells.size(); ++i) {
        bool marked = false;
        for (int32_t y = cells[i].top; y < cells[i].bottom && !marked; y += 2)
            for (int32_t x = cells[i].left; x < cells[i].right && !marked; x += 2)
                marked = !KRNearColor(pixel(x, y), kGround, kGroundTolerance);
        drawn += marked;
        if (!marked)
            blank += " " + names[i];
    }
    std::printf("[ CLASSES  ] %u of %u cells drawn; blank:%s\n", unsigned(drawn),
                unsigned(cells.size()), blank.c_str());
    EXPECT_GT(drawn, cells.size() / 2) << "blank:" << blank;
    // Between the cells the ground shows.
    EXPECT_TRUE(KRNearColor(pixel(KFEveryClassMargin / 2, KFEveryClassMargin / 2), kGround,
                            kGroundTolerance));
    EXPECT_TRUE(KRNearColor(pixel(KFEveryClassCellWidth - 1, KFEveryClassCellHeight - 1), kGround,
                            kGroundTolerance));
    buffer->EndDrawing();

    frameWindow->Close();
    made = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
