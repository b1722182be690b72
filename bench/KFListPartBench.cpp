// A list filled one cell at a time at its end, for 1,000 and for 100,000 cells, inside a
// scroll part of 200 x 300 in a framework window, and the 300-pixel view of it scrolled
// to the list's middle and redrawn through the window's back buffer on a memory
// offscreen. Filling should grow with the cells (a hundred times as long for a hundred
// times the cells) and the redraw not at all. Medians of 5 runs, the two sizes
// interleaved.
#include <cstdio>
#include <memory>
#include <vector>

#include "KRBenchTiming.h"
// The part classes' GetClassName, not the system's.
#undef GetClassName
#include "KFOffscreenBenchWindow.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollPart.h"
#include "windows/KFWindow.h"

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;
constexpr int kRuns = 5;
constexpr int kRedraws = 20;
constexpr int32_t kSizes[2] = {1000, 100000};

using krbench::Median;
using krbench::Now;

class BenchWindow : public KFOffscreenBenchWindow {
public:
    BenchWindow() : KFOffscreenBenchWindow(kWidth, kHeight) {}
};

struct Timing {
    double fill;
    double redraw;
    int32_t drawnCells;
};

// The owner of the list counts the cells it is asked to draw.
class CountingWindow : public BenchWindow {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageList) {
            ++cells;
            return 1;
        }
        return BenchWindow::HandleMessage(code, sender, data);
    }
    int32_t cells = 0;
};

Timing Run(TKRGraphicContext* screen, int32_t count)
{
    TKRCountedPtr<CountingWindow> window;
    TKRCountedPtrOut<CountingWindow>(&window).AdoptNew(new CountingWindow);
    window->ShowOn(screen);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetBounds(TKRRect(20, 10, 220, 310), false, false);
    window->AddChild(scroll);
    TKRCountedPtr<TKFListPart> list;
    TKFListPart::Create(list);
    list->SetFillParent(false);
    list->SetBounds(TKRRect(0, 0, 200, 0), false, false);
    scroll->AddChild(list);

    Timing timing = {0.0, 0.0, 0};
    double t0 = Now();
    for (int32_t i = 0; i < count; ++i)
        list->InsertCells(i, 1, false);
    timing.fill = Now() - t0;
    list->SetMultipleSelection(true);
    for (int32_t i = 0; i < count; i += 3)
        list->SelectCell(i, true, false);

    scroll->ScrollBy(TKRPoint(0, count / 2 * list->GetPitch()), false, false);
    TKRRect everything;
    everything.SetUnionStart();
    const TKRRect whole(0, 0, kWidth, kHeight);
    window->InvalidateRect(whole);
    window->RedrawPendingRegion(true, false, everything); // makes the back buffer
    window->cells = 0;
    t0 = Now();
    for (int i = 0; i < kRedraws; ++i) {
        window->InvalidateRect(whole);
        window->RedrawPendingRegion(true, false, everything);
    }
    timing.redraw = (Now() - t0) / kRedraws;
    timing.drawnCells = window->cells / kRedraws;
    window->Close();
    return timing;
}

} // namespace

int main()
{
    KRInitPlatform();
    KFBenchScreen screen(kWidth, kHeight);
    if (!screen.context) {
        std::printf("no context on an offscreen\n");
        return 1;
    }
    std::vector<double> fill[2], redraw[2];
    int32_t drawn[2] = {0, 0};
    for (int run = 0; run < kRuns; ++run) {
        for (int s = 0; s < 2; ++s) {
            const Timing t = Run(screen.context, kSizes[s]);
            fill[s].push_back(t.fill);
            redraw[s].push_back(t.redraw);
            drawn[s] = t.drawnCells;
        }
    }
    std::printf("a list in a scroll part of 200 x 300, back buffer on a memory offscreen\n");
    for (int s = 0; s < 2; ++s)
        std::printf("%d cells: filled one at a time in %.3f ms, view of %d cells redrawn in "
                    "%.3f ms\n",
                    int(kSizes[s]), Median(fill[s]) * 1000.0, int(drawn[s]),
                    Median(redraw[s]) * 1000.0);
    std::printf("ratio filling 100,000 / 1,000: %.1f x (the cells: 100 x)\n",
                Median(fill[1]) / Median(fill[0]));
    std::printf("ratio redraw 100,000 / 1,000: %.2f x\n", Median(redraw[1]) / Median(redraw[0]));
    return 0;
}
