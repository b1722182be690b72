// A floating windoid of 500 x 400 with its drop shadow: the shadow drawn after the
// windoid grew or shrank by one pixel (its pieces built again from the windoid's
// silhouette and the blurred mask) beside the shadow drawn with its pieces still
// valid. One run of 20 of each, drawn into a 32-bit offscreen by the anti-aliased
// context.
#include <cstdio>
#include <memory>

#include "core/KFApplication.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"
#include "KRBenchTiming.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "TKRAAGraphicContext.h"

namespace {

constexpr int32_t kWidth = 500;
constexpr int32_t kHeight = 400;
constexpr int kSteps = 20;

using krbench::Now;

} // namespace

int main()
{
    KRInitPlatform();
    // The shadow draws only while an application wants window shadows.
    TKRCountedPtr<TKFApplication> application;
    TKRCountedPtrOut<TKFApplication>(&application).AdoptNew(new TKFApplication);
    application->GetDisplayOptions().windowShow = 1;

    TKRWindowInfo info;
    info.bounds = TKRRect(40, 60, 40 + kWidth, 60 + kHeight);
    info.resizable = 1;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    windoid->Show(true, false);
    TKRCountedPtr<TKFShadowAdornment> shadow;
    windoid->GetShadow(shadow);
    if (!shadow) {
        std::printf("no shadow\n");
        return 1;
    }
    windoid->AddContentPartAt(shadow, windoid, false);
    windoid->FitToChildren(true);

    TKRRect local;
    shadow->GetLocalBounds(local);
    // Room for the shadow one pixel wider than now.
    std::unique_ptr<TKROffscreen> target(KRNewOffscreen(local.right + 1, local.bottom + 1, 32,
                                                        0, 0, true, true));
    TKRCountedPtr<TKRGraphicContext> context;
    if (target)
        KRNewAAGraphicContext(target.get(), &context);
    if (!context) {
        std::printf("no context on an offscreen\n");
        return 1;
    }

    shadow->DrawContent(context.Get(), local);
    if (!shadow->IsCacheValid() || shadow->GetPieces().empty()) {
        std::printf("the shadow built no pieces\n");
        return 1;
    }

    int rebuilt = 0;
    double t0 = Now();
    for (int i = 0; i < kSteps; ++i) {
        TKRRect client;
        windoid->GetClientRect(client);
        client.right += (i % 2) ? -1 : 1;
        windoid->SetPlatformBounds(client, true, true);
        rebuilt += shadow->IsCacheValid() ? 0 : 1;
        shadow->GetLocalBounds(local);
        shadow->DrawContent(context.Get(), local);
    }
    const double resized = (Now() - t0) / kSteps;

    int kept = 0;
    t0 = Now();
    for (int i = 0; i < kSteps; ++i) {
        kept += shadow->IsCacheValid() ? 1 : 0;
        shadow->DrawContent(context.Get(), local);
    }
    const double valid = (Now() - t0) / kSteps;

    std::printf("windoid %d x %d ('flot'), shadow %d x %d in %u pieces\n", kWidth, kHeight,
                local.right - local.left, local.bottom - local.top,
                static_cast<unsigned>(shadow->GetPieces().size()));
    std::printf("resized by one pixel, pieces built again (%d of %d): %.3f ms a drawing\n",
                rebuilt, kSteps, resized * 1000.0);
    std::printf("pieces valid (%d of %d): %.3f ms a drawing\n", kept, kSteps, valid * 1000.0);
    std::printf("ratio rebuilt / valid: %.1f x\n", resized / valid);

    shadow = nullptr;
    windoid->Close();
    windoid = nullptr;
    application->Close();
    return 0;
}
