// On the screen: a window holding a part of every registered class that is no window
// (nor a windoid's adornment), each read from its row's sample record (every token set away from
// its default) and laid out in a cell of its own, drawn with the fixture artwork. A picture of the
// screen is kept under the build folder for a person to look at.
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
constexpr int32_t kColumns = 8;
constexpr int32_t kCellWidth = 120;
constexpr int32_t kCellHeight = 56;
constexpr int32_t kMargin = 6;
constexpr int32_t kWidth = kColumns * kCellWidth;
constexpr int32_t kHeight = 11 * kCellHeight;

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

std::string WindowRecord()
{
    const std::string size = std::to_string(kWidth) + "," + std::to_string(kHeight);
    const std::string bounds =
        "20,20," + std::to_string(20 + kHeight) + "," + std::to_string(20 + kWidth);
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 20,20\r\nPSzT " +
           size + "\r\nCInN 1\r\nWInf {\r\nWndT 2\r\nTitl \"Every part class\"\r\nBnds " + bounds +
           "\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

class EveryPartClassOnScreen : public ApplicationTest {};

TEST_F(EveryPartClassOnScreen, AWindowHoldsAPartOfEveryClassEachInItsCell)
{
    ResourceFileBuilder b;
    KFAddMenuArtwork(b);
    KFAddScrollbarArtwork(b);
    KFAddSplitBarArtwork(b);
    KFAddTabArtwork(b);
    KFAddCollapsibleArtwork(b);
    KFAddHierarchicalListArtwork(b);
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    OpenResources(b);
    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    TKRCountedPtr<GroundPart> ground;
    TKRCountedPtrOut<GroundPart>(&ground).AdoptNew(new GroundPart);
    ground->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    frameWindow->AddChild(ground);

    // One cell per class that sits in a node part, in the table's order.
    std::vector<TKRRect> cells;
    std::vector<std::string> names;
    for (const KFPartRecordSample& sample : KFPartTableSamples()) {
        // A windoid builds its adornments for itself; they draw for their windoid only.
        const std::string& name = sample.className;
        const std::string adornment = "Adornment";
        if (sample.resourceType != KFCode("Node") ||
            (name.size() > adornment.size() &&
             name.compare(name.size() - adornment.size(), adornment.size(), adornment) == 0))
            continue;
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(sample.record);
        ASSERT_TRUE(part) << sample.className;
        const int32_t index = static_cast<int32_t>(cells.size());
        const int32_t left = (index % kColumns) * kCellWidth + kMargin;
        const int32_t top = (index / kColumns) * kCellHeight + kMargin;
        const TKRRect cell(left, top, left + kCellWidth - 2 * kMargin,
                           top + kCellHeight - 2 * kMargin);
        ground->AddChild(part);
        part->SetBounds(cell, false, false);
        cells.push_back(cell);
        names.push_back(sample.className);
    }
    ASSERT_LE(cells.size(), size_t(kColumns * (kHeight / kCellHeight)));

    frameWindow->Show(true, true);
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
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, kWidth, kHeight, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\every-part-class.bmp", screen));

    // Most classes draw something of their own in their cell; the ground shows round it.
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    size_t drawn = 0;
    std::string blank;
    for (size_t i = 0; i < cells.size(); ++i) {
        bool marked = false;
        for (int32_t y = cells[i].top; y < cells[i].bottom && !marked; y += 2)
            for (int32_t x = cells[i].left; x < cells[i].right && !marked; x += 2)
                marked = !KRNearColor(KRScreenPixel(origin.x + x, origin.y + y), kGround, 6);
        drawn += marked;
        if (!marked)
            blank += " " + names[i];
    }
    std::printf("[ CLASSES  ] %u of %u cells drawn; blank:%s\n", unsigned(drawn),
                unsigned(cells.size()), blank.c_str());
    EXPECT_GT(drawn, cells.size() / 2) << "blank:" << blank;
    EXPECT_TRUE(
        KRNearColor(KRScreenPixel(origin.x + kMargin / 2, origin.y + kMargin / 2), kGround, 6));

    frameWindow->Close();
    made = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
