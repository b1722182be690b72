// A framework window of 1000 x 800 holding 500 parts of 40 x 40, each filling itself,
// drawn through a back buffer on a memory offscreen and copied to a second offscreen
// standing for the screen: a pending region of 20 rectangles (1 % of the window each)
// redrawn beside one full redraw of the window. Medians of 5 runs of 20 redraws each,
// interleaved so that a slow phase of the machine hits both figures alike.
#include <cstdio>
#include <memory>
#include <vector>

#include "KFBenchParts.h"
#include "KFOffscreenBenchWindow.h"
#include "KRBenchTiming.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "windows/KFWindow.h"

namespace {

constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 800;
constexpr int32_t kPartSide = 40;
constexpr int kRuns = 5;
constexpr int kRedraws = 20;

using krbench::Median;
using krbench::Now;

using krbench::FilledPart;

class BenchWindow : public KFOffscreenBenchWindow {
public:
    BenchWindow() : KFOffscreenBenchWindow(kWidth, kHeight) {}
};

} // namespace

int main()
{
    KRInitPlatform();
    std::unique_ptr<TKROffscreen> screenBuffer(
        KRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true));
    TKRCountedPtr<TKRGraphicContext> screen;
    KRMakeGraphicContext(screenBuffer.get(), &screen);
    if (!screen) {
        std::printf("no context on an offscreen\n");
        return 1;
    }

    TKRCountedPtr<BenchWindow> window;
    TKRCountedPtrOut<BenchWindow>(&window).AdoptNew(new BenchWindow);
    auto* platform = static_cast<KFFakePlatformWindow*>(window->GetPlatformWindowPtr());
    platform->screen = screen.Get();
    window->RequestBackBuffer(true);
    int parts = 0;
    for (int32_t y = 0; y < kHeight; y += kPartSide) {
        for (int32_t x = 0; x < kWidth; x += kPartSide) {
            TKRCountedPtr<FilledPart> part;
            const uint16_t shade = uint16_t(parts * 131);
            TKRCountedPtrOut<FilledPart>(&part).AdoptNew(
                new FilledPart(TKRColorRGB16(shade, uint16_t(0xFFFF - shade), 0x8000)));
            part->SetBounds(TKRRect(x, y, x + kPartSide, y + kPartSide), false, false);
            window->AddChild(part);
            ++parts;
        }
    }

    // 20 rectangles of 100 x 80 (1 % of the window each), spread over it and crossing
    // the parts' edges.
    std::vector<TKRRect> pending;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column) {
            const int32_t x = 15 + column * 200, y = 25 + row * 200;
            pending.push_back(TKRRect(x, y, x + 100, y + 80));
        }
    TKRRect everything;
    everything.SetUnionStart();
    const TKRRect whole(0, 0, kWidth, kHeight);
    window->InvalidateRect(whole);
    window->RedrawPendingRegion(true, false, everything); // makes the back buffer

    std::vector<double> partial, full;
    for (int run = 0; run < kRuns; ++run) {
        double t0 = Now();
        for (int i = 0; i < kRedraws; ++i) {
            for (const TKRRect& r : pending)
                window->InvalidateRect(r);
            window->RedrawPendingRegion(true, false, everything);
        }
        partial.push_back((Now() - t0) / kRedraws);
        t0 = Now();
        for (int i = 0; i < kRedraws; ++i) {
            window->InvalidateRect(whole);
            window->RedrawPendingRegion(true, false, everything);
        }
        full.push_back((Now() - t0) / kRedraws);
    }
    const double p = Median(partial), f = Median(full);
    std::printf("%d parts, window %d x %d, back buffer on a memory offscreen\n", parts, kWidth,
                kHeight);
    std::printf("pending region of 20 rectangles (1 %% each): %.3f ms a redraw\n", p * 1000.0);
    std::printf("full redraw: %.3f ms a redraw\n", f * 1000.0);
    std::printf("ratio full / pending: %.1f x\n", f / p);
    window->Close();
    return 0;
}
