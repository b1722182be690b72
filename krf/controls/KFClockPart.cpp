/*
 * Paints the current time through an offscreen and keeps it fresh with an idle timer. The timer
 * calls Refresh, which hands over to CheckRefresh; that invalidates the part once its last draw is
 * old enough, and DrawContent then records the new draw time.
 */
#include "controls/KFClockPart.h"

#include <memory>
#include <new>

#include "KRBlurredMask.h"
#include "KRDateTime.h"
#include "KRFixedString.h"
#include "KRIdleTimer.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"

namespace {

constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kTextAlignment = 1;
constexpr uint32_t kOneLine = 2;
constexpr uint32_t kReadingUpward = 0x10;
constexpr int32_t kHaloRadius = 1;
constexpr float kTextTransparency = 0.3f;

} // namespace

const char TKFClockPart::kClassName[] = "TKFClockPart";

TKFClockPart::TKFClockPart() : fRefreshTimer(nullptr), fLastDrawn(0)
{
    // The timer holds a bare pointer to this clock. If the allocation fails the pointer is null
    // and the clock works without periodic refreshes.
    fRefreshTimer = new (std::nothrow) KRIdleTimer(KFClockRefreshPeriod, &Refresh, this);
    if (const TKRTextStyle* style = KRGetStandardTextStyle(KFClockTextStyle))
        AssignTextStyle(*style);
    fLastDrawn = KRCurrentTick();
    SetCursorID(-1);
}

TKFClockPart::~TKFClockPart()
{
    if (fRefreshTimer) {
        // Taken off before the delete, so that no callback can reach a destroyed clock.
        fRefreshTimer->Remove();
        delete fRefreshTimer;
        fRefreshTimer = nullptr;
    }
}

void TKFClockPart::Create(TKRCountedPtr<TKFClockPart>& out)
{
    TKRCountedPtrOut<TKFClockPart>(&out).AdoptNew(new TKFClockPart);
}

const char* TKFClockPart::GetClassName() { return kClassName; }

bool TKFClockPart::Refresh(KRIdleTimer*, void* clock)
{
    if (clock)
        static_cast<TKFClockPart*>(clock)->CheckRefresh();
    return true;
}

// With checks 58 ticks apart counted from a draw, the sixth at 348 does nothing and the seventh at
// 406 invalidates.
void TKFClockPart::CheckRefresh()
{
    // The difference, so a wrapped tick count does not stop the refreshes.
    if (KRCurrentTick() - fLastDrawn > KFClockRedrawAge)
        Invalidate();
}

void TKFClockPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKRDateTime now;
    now.SetToNow();
    TKRString31 time;
    now.FormatTime(time, false);

    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    const TKRColorRGB16 white(0xFFFF, 0xFFFF, 0xFFFF);
    const TKRColorRGB16 black(0, 0, 0);
    const TKRTextStyle style = GetPartInfo().textStyle;

    const KRGraphicsFactories& factories = KRGetGraphicsFactories();
    std::unique_ptr<TKROffscreen> text(
        factories.newOffscreen && width > 0 && height > 0
            ? factories.newOffscreen(width, height, 32, 0, 0, true, true)
            : nullptr);
    TKRPixelBufferInfo* pixels = text && text->HasDevice() ? text->GetPixelMap() : nullptr;
    if (context && pixels) {
        const TKRRect whole(0, 0, width, height);
        // The same engine composes both offscreens below.
        TKRPixelFX effect;
        effect.RunOnPixelMap(pixels, nullptr, kClearWhite);
        {
            // This scope releases the context before the glow is made from the offscreen's pixels.
            TKRCountedPtr<TKRGraphicContext> drawing;
            KRNewInstalledAAContext(text.get(), &drawing);
            if (drawing) {
                drawing->SetTextStyle(style);
                drawing->SetTextColor(white);
                // A part 16 wide and 60 high gets upward text; a square one stays horizontal.
                const uint32_t flags = height > width ? kOneLine | kReadingUpward : kOneLine;
                drawing->DrawTextInRect(whole, time, kTextAlignment, flags);
            }
        }
        std::unique_ptr<TKROffscreen> halo(KRCreateGlow(text.get(), &whole, kHaloRadius, &black));
        if (halo) {
            TKRRect source;
            halo->GetRect(source);
            TKRRect place = source;
            // The halo has its own size, so it is centred on the bounds rather than fitted to
            // them, then shifted one pixel right and down.
            place.CenterOn(bounds);
            place.Offset(1, 1);
            context->DrawOffscreenBlended(halo.get(), source, place, update, &effect, false, true);
        }
        // Set only now because both blends share the effect: the halo above is drawn without this
        // transparency.
        effect.transparency = kTextTransparency;
        context->DrawOffscreenBlended(text.get(), whole, bounds, update, &effect, false, true);
    }
    // Also set when nothing could be drawn; otherwise the age would stay over the limit and each
    // timer call would invalidate again.
    fLastDrawn = KRCurrentTick();
}
