// One full redraw of the hex editor's display filling a scroll part of 400 x 300 in a
// framework window, the view scrolled to the middle of a 4 MB resource, against the same
// window over a 4 KB resource scrolled to its middle, in the same run, through the
// window's back buffer on an offscreen: only the visible lines are built, so the first
// should cost at most 1.5 times the second. Medians of 21 runs, interleaved.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "KRBenchTiming.h"
// The part classes' GetClassName, not the system's.
#undef GetClassName
#include "KFOffscreenBenchWindow.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "editors/hex/QMBinaryDisplayPart.h"
#include "lists/KFScrollPart.h"
#include "windows/KFWindow.h"

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr uint32_t kLarge = 4u << 20;
constexpr uint32_t kSmall = 4u << 10;
constexpr int kRuns = 21;

using krbench::Median;
using krbench::Now;

class BenchWindow : public KFOffscreenBenchWindow {
public:
    BenchWindow() : KFOffscreenBenchWindow(kWidth, kHeight) {}
};

QMBinaryData Block(uint32_t length)
{
    QMBinaryData block;
    block.bytes = static_cast<uint8_t*>(KRAllocate(length));
    for (uint32_t i = 0; i < length; ++i)
        block.bytes[i] = uint8_t(i * 31 + 7);
    block.length = block.capacity = length;
    return block;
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
    TKRCountedPtr<BenchWindow> window;
    TKRCountedPtrOut<BenchWindow>(&window).AdoptNew(new BenchWindow);
    window->ShowOn(screen.context);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    window->AddChild(scroll);
    TKRCountedPtr<TQMBinaryDisplayPart> part;
    TQMBinaryDisplayPart::Create(part);
    scroll->AddChild(part);
    part->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);

    QMBinaryData large = Block(kLarge);
    QMBinaryData small = Block(kSmall);
    const TKRRect view(0, 0, kWidth, kHeight);
    TKRRect everything;
    everything.SetUnionStart();
    // The block shown and the view scrolled to its middle, as the window shows it after
    // its first drawing measured the lines.
    auto show = [&](QMBinaryData& block) {
        part->SetData(&block);
        window->InvalidateRect(view);
        window->RedrawPendingRegion(true, false, everything);
        TKRRect bounds;
        part->GetBoundsInParent(bounds);
        part->SetBounds(bounds, false, true);
        scroll->RecalcContentBounds(false);
        TKRPoint offset = scroll->GetScrollOffset();
        scroll->ScrollBy(TKRPoint(0, (bounds.bottom - bounds.top) / 2 - kHeight / 2 - offset.y),
                         false, false);
        window->InvalidateRect(view);
        window->RedrawPendingRegion(true, false, everything);
    };
    auto redraw = [&] {
        const double t0 = Now();
        window->InvalidateRect(view);
        window->RedrawPendingRegion(true, false, everything);
        return Now() - t0;
    };
    std::vector<double> larges, smalls;
    int32_t largeOffset = 0, smallOffset = 0;
    for (int run = 0; run < kRuns; ++run) {
        show(large);
        largeOffset = scroll->GetScrollOffset().y;
        larges.push_back(redraw());
        show(small);
        smallOffset = scroll->GetScrollOffset().y;
        smalls.push_back(redraw());
    }
    const double l = Median(larges), s = Median(smalls);
    std::printf("the hex display filling a scroll part of %d x %d, %u bytes a line, back buffer "
                "on an offscreen\n",
                kWidth, kHeight, part->GetBytesPerLine());
    std::printf("4 MB, scrolled %d pixels down, redrawn: %.3f ms\n", largeOffset, l * 1000.0);
    std::printf("4 KB, scrolled %d pixels down, redrawn: %.3f ms\n", smallOffset, s * 1000.0);
    std::printf("ratio 4 MB / 4 KB: %.3f (under 1.5)\n", l / s);
    part->SetData(nullptr);
    window->Close();
    KRFree(large.bytes);
    KRFree(small.bytes);
    return 0;
}
