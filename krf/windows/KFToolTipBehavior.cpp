/*
 * Keeps one tip window and the state that decides when it appears. ShowToolTip records time, text,
 * part and hot rectangle, and HandleIdle later checks them against the clock and the mouse.
 * fPending chooses what an idle pass does: while set it can only show the tip, once clear it can
 * only hide it. Loading goes through a scoped switch of class registrations, so the window's
 * record makes the tip class only there.
 */
#include "windows/KFToolTipBehavior.h"

#include "KREvent.h"
#include "KRIdleTimer.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFToolTipWindow.h"

namespace {

// Enables the tip's own registration for its lifetime, and puts both back as they
// were however the load ends.
class ToolTipRegistrationSwitch {
public:
    // The earlier states are read in the initialisers, before the body changes either
    // registration; the destructor depends on that order.
    ToolTipRegistrationSwitch()
        : fTip(KFToolTipWindowRegistration()), fPlain(KFToolTipAsWindoidRegistration()),
          fTipWas(fTip.IsEnabled()), fPlainWas(fPlain.IsEnabled())
    {
        fTip.SetEnabled(true);
        fPlain.SetEnabled(false);
    }
    ~ToolTipRegistrationSwitch()
    {
        fTip.SetEnabled(fTipWas);
        fPlain.SetEnabled(fPlainWas);
    }
    // A copy would put the registrations back a second time, possibly in the middle of another
    // load.
    ToolTipRegistrationSwitch(const ToolTipRegistrationSwitch&) = delete;
    ToolTipRegistrationSwitch& operator=(const ToolTipRegistrationSwitch&) = delete;

private:
    TClassRegistry& fTip;
    TClassRegistry& fPlain;
    bool fTipWas;
    bool fPlainWas;
};

} // namespace

TKFToolTipBehavior::TKFToolTipBehavior() : TKFBehavior(KFToolTipBehaviorKind)
{
    SetIdleInterval(KFToolTipIdleInterval);
    fHotRect.SetUnionStart();
}

TKFToolTipBehavior::~TKFToolTipBehavior()
{
    if (fWindow)
        fWindow->Close();
}

void TKFToolTipBehavior::LoadWindow()
{
    TKRCountedPtr<TKFLeafPart> loaded;
    {
        // The inner scope ends the switch right after the load, so nothing later in this method
        // runs with the registrations swapped.
        ToolTipRegistrationSwitch tipClass;
        KFLoadPartFromResource(KFCode("Wind"), KFToolTipWindowID, &loaded, false);
    }
    fWindow = dynamic_cast<TKFToolTipWindow*>(loaded.Get());
    // A record of another class is no tip window; it must not stay on the desktop.
    if (!fWindow)
        if (auto* window = dynamic_cast<TKFBaseWindow*>(loaded.Get()))
            window->Close();
}

// The flag tells "part dropped" from the initial state, where the pointer is null too. HandleIdle
// needs a part to show a pending tip, so dropping it also holds that tip back.
void TKFToolTipBehavior::ForgetTipPart()
{
    fTipPart = nullptr;
    fNoTipPart = 1;
}

void TKFToolTipBehavior::ShowToolTip(const TKRString& text, uint32_t requestTime,
                                     TKFLeafPart* part, const TKRPoint& point)
{
    // A null part matches only while fNoTipPart is clear; after ForgetTipPart a request without a
    // part is handled as new.
    const bool samePart = part == fTipPart.Get() && !(part == nullptr && fNoTipPart);
    if (samePart && (point.x == KFToolTipNoPoint || point.y == KFToolTipNoPoint || point == fPoint))
        return;

    if (!fWindow)
        LoadWindow();
    else
        fWindow->Show(false, false);
    if (!fWindow)
        return;

    fRequestTime = requestTime;
    fText = text;
    ForgetTipPart();

    if (!part) {
        if (point == TKRPoint(0, 0)) {
            // The hot rectangle is a 10 by 10 box round the mouse: at (100, 200) it runs from (95,
            // 195) to (105, 205).
            fPoint = KRInputMousePosition();
            fHotRect = TKRRect(fPoint.x - 5, fPoint.y - 5, fPoint.x + 5, fPoint.y + 5);
        } else {
            fPoint = point;
        }
        fWindow->PlaceAtPoint(fPoint);
    } else {
        fTipPart = part;
        fNoTipPart = 0;
        part->GetLocalBounds(fHotRect);
        part->LocalToScreenRect(fHotRect);
        if (point.x == KFToolTipNoPoint && point.y == KFToolTipNoPoint) {
            fWindow->PlaceBelowRect(fHotRect);
        } else {
            fPoint = point;
            fWindow->PlaceAtPoint(fPoint);
        }
    }

    // Comes after placing because SetText resizes the window about the centre it has by then.
    fWindow->SetText(text);

    if (requestTime == 0) {
        fWindow->Show(false, false);
        ForgetTipPart();
    } else {
        fPending = 1;
    }
}

void TKFToolTipBehavior::HideToolTip(bool restartTiming)
{
    if (fWindow && fWindow->IsShown()) {
        // Taken in screen coordinates while the window is still up, then converted to the
        // desktop's own for the redraw.
        TKRRect covered;
        fWindow->GetLocalBounds(covered);
        fWindow->LocalToScreenRect(covered);
        fWindow->Show(false, false);
        if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
            desktop->ScreenToLocalRect(covered);
            desktop->InvalidateRect(covered);
        }
    }
    if (restartTiming)
        fRequestTime = KRCurrentTick();
    ForgetTipPart();
}

bool TKFToolTipBehavior::HandleIdle(int32_t phase)
{
    const TKRPoint mouse = KRInputMousePosition();
    if (fPending) {
        // Unsigned: a request time near the top of the count still waits its rest.
        if (KRCurrentTick() > fRequestTime + KFToolTipDelay && fHotRect.Contains(mouse) && fWindow &&
            fTipPart && fTipPart->IsVisible()) {
            // The mouse may have moved within the part since the window was placed, so the
            // position is corrected again for the present cursor.
            TKRRect rect;
            fWindow->GetClientRect(rect);
            fWindow->KeepOnScreen(rect);
            fWindow->SetPlatformBounds(rect, true, true);
            fWindow->Show(true, false);
            fPending = 0;
        }
    } else if (!fHotRect.Contains(mouse)) {
        if (fWindow)
            fWindow->Show(false, false);
        ForgetTipPart();
    }
    return TKFBehavior::HandleIdle(phase);
}

bool TKFToolTipBehavior::IsTipShown() const { return fWindow && fWindow->IsShown(); }
