// One step of a translucent windoid drag (a 300 x 200 windoid over a 1024 x 768 desktop:
// the saved area put back, the new one saved, the picture blended into the back buffer
// and the union of the old and new places copied to the screen) beside a plain copy of
// the same union rectangle from the back buffer to the screen. The screen is a
// platform context on an offscreen. Medians of 5 runs of 100 steps each, interleaved,
// with the pixel engine's packed loops on and off.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "windows/KFDesktopWindow.h"
#include "parts/KFLayerPart.h"
#include "windows/KFWindoidPart.h"
#include "KFBenchParts.h"
#include "KRBenchTiming.h"
#include "KRMemFill.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "support/KFFakePlatformWindow.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kRuns = 5;
constexpr int kSteps = 100;
// Each step moves the windoid between two places this far apart.
constexpr int32_t kStride = 37;

using krbench::Median;
using krbench::Now;

using krbench::FilledPart;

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
    TKRWindowInfo desktopInfo;
    desktopInfo.bounds = TKRRect(0, 0, kWidth, kHeight);
    auto* platform = new KFFakePlatformWindow(desktopInfo);
    platform->screen = screen.Get();
    TKRCountedPtr<TKFDesktopWindow> desktop;
    TKFDesktopWindow::Create(platform, desktop, 0);
    KFSetDesktopWindow(desktop);
    desktop->RequestBackBuffer(true);
    TKRCountedPtr<FilledPart> background;
    TKRCountedPtrOut<FilledPart>(&background)
        .AdoptNew(new FilledPart(TKRColorRGB16(0x2000, 0x3000, 0x6000)));
    background->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    desktop->GetLayer(KFLayerDecoration)->AddWindow(background, false);

    TKRWindowInfo info;
    info.bounds = TKRRect(200, 200, 500, 400);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    windoid->SetHasTitleBar(false);
    TKRRect content;
    windoid->GetContent()->GetLocalBounds(content);
    TKRCountedPtr<FilledPart> white;
    TKRCountedPtrOut<FilledPart>(&white).AdoptNew(new FilledPart(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF)));
    white->SetBounds(content, false, false);
    windoid->AddChild(white);
    windoid->RefreshKind();
    windoid->Show(true, false);
    desktop->InvalidateAll();
    TKRRect everything;
    everything.SetUnionStart();
    desktop->RedrawPendingRegion(true, false, everything);
    TKRRect size;
    windoid->GetLocalBounds(size);

    double result = 0.0;
    {
        TKFWindoidDraggerAnDocker docker(windoid, TKRPoint(150, 100));
        TKRPoint first(350, 300), previous = first, current = first;
        docker.TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        docker.TrackFeedback(TKFMouseAction::kBegin, first, previous, current, true, true);
        if (!docker.IsTranslucent()) {
            std::printf("the drag is not translucent\n");
            return 1;
        }
        auto step = [&](int i) {
            previous = current;
            const int32_t offset = i & 1 ? 2 * kStride : kStride;
            current = TKRPoint(first.x + offset, first.y + offset);
            docker.TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
            docker.TrackFeedback(TKFMouseAction::kContinue, first, previous, current, true, true);
        };
        // Afterwards the saved area exists and nothing is pending any more.
        step(0);
        const TKRRect a = docker.GetLastImageRect();
        step(1);
        const TKRRect b = docker.GetLastImageRect();
        // The union of the two places a step covers.
        const TKRRect onion(std::min(a.left, b.left), std::min(a.top, b.top),
                            std::max(a.right, b.right), std::max(a.bottom, b.bottom));
        const TKFWindowBackBuffer* buffer = desktop->GetBackBuffer();
        std::printf("windoid %d x %d on a desktop of %d x %d, union %d x %d\n",
                    size.right - size.left, size.bottom - size.top, kWidth, kHeight,
                    onion.right - onion.left, onion.bottom - onion.top);
        const bool hasMMX = KRProcessorHasMMX();
        std::printf("processor has MMX: %s\n", hasMMX ? "yes" : "no");
        for (bool packed : {true, false}) {
            if (packed && !hasMMX)
                continue;
            KRSetProcessorHasMMX(packed);
            KRSetProcessorKind3(packed);
            std::vector<double> drags, copies;
            for (int run = 0; run < kRuns; ++run) {
                double t0 = Now();
                for (int i = 0; i < kSteps; ++i)
                    step(i);
                drags.push_back((Now() - t0) / kSteps);
                t0 = Now();
                for (int i = 0; i < kSteps; ++i) {
                    TKRSaveOriginAndClip saved(screen);
                    screen->SetOrigin(TKRPoint(0, 0));
                    screen->ResetClip();
                    buffer->CopyInto(screen, onion);
                }
                copies.push_back((Now() - t0) / kSteps);
            }
            const double d = Median(drags), c = Median(copies);
            std::printf("%s loops: translucent drag step %.3f ms, plain copy of the union %.3f ms, "
                        "ratio %.1f x\n",
                        packed ? "packed" : "plain", d * 1000.0, c * 1000.0, d / c);
            result = d / c;
        }
        KRSetProcessorHasMMX(hasMMX);
        KRSetProcessorKind3(hasMMX);
        docker.TrackMouse(TKFMouseAction::kEnd, first, previous, current, true);
    }
    windoid->Close();
    desktop->GetLayer(KFLayerDecoration)->RemoveWindow(background);
    KFCloseDesktopWindow();
    return result > 0.0 ? 0 : 1;
}
