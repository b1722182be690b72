/*
 * Draws a framed button around a value that subclasses paint, and tracks clicks on it. Drawing
 * makes an off-screen buffer when there is none, calls DrawValue and puts the frame on top. A
 * mouse down posts a TKFEditButtonMouseAction, which presses and raises the button as the pointer
 * crosses its edge, and on a release inside broadcasts and calls OpenEditor. DrawValue and
 * OpenEditor do nothing in this class.
 */
#include "controls/KFEditButtonPart.h"

#include "KRBevels.h"
#include "KRException.h"
#include "KRGraphicContext.h"

// ---- the button

const char TKFEditButtonPart::kClassName[] = "TKFEditButtonPart";

TKFEditButtonPart::TKFEditButtonPart() : fPressed(0), fOffscreenBounds(0, 0, 0, 0)
{
    SetCursorID(-1);
}

void TKFEditButtonPart::Create(TKRCountedPtr<TKFEditButtonPart>& out)
{
    TKRCountedPtrOut<TKFEditButtonPart>(&out).AdoptNew(new TKFEditButtonPart);
}

TKFEditButtonPart::~TKFEditButtonPart() { DropOffscreen(); }

const char* TKFEditButtonPart::GetClassName() { return kClassName; }

void TKFEditButtonPart::OpenEditor() {}

void TKFEditButtonPart::DrawValue(IKRGraphicContext*, const TKRRect&) {}

void TKFEditButtonPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFLeafPart::DrawContent(context, update);
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Made once and kept until DropOffscreen; a resize does not remake it, so fOffscreenBounds may
    // differ from the current bounds. If creation fails, the value is left out, the frame is still
    // drawn and the next drawing tries again.
    if (!fValueOffscreen) {
        fOffscreenBounds = bounds;
        const KRGraphicsFactories& factories = KRGetGraphicsFactories();
        if (factories.newOffscreen)
            fValueOffscreen = factories.newOffscreen(
                bounds.right - bounds.left, bounds.bottom - bounds.top, 32, 0, 0, true, true);
        if (fValueOffscreen)
            KRMakeGraphicContext(fValueOffscreen.Get(), &fOffscreenContext);
    }
    if (fValueOffscreen)
        DrawValue(context, update);
    // The frame comes last so that it covers whatever DrawValue painted along the edges.
    if (fPressed)
        KRDrawSunkenFrame(context, bounds);
    else
        KRDrawButtonFrameNoErase(context, bounds, IsEnabled());
}

void TKFEditButtonPart::SetPressed(bool pressed)
{
    if ((fPressed != 0) == pressed)
        return;
    fPressed = pressed;
    Invalidate();
    // Shows the change while the mouse is still being tracked, without waiting for the next
    // update. The area has to be invalidated first.
    RedrawNow();
}

void TKFEditButtonPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                        TKRPlatformEvent*)
{
    PostAction(new TKFEditButtonMouseAction(this, point));
    result = TKFFlagPair(true, true);
}

void TKFEditButtonPart::Disconnect()
{
    TKFLeafPart::Disconnect();
    DropOffscreen();
}

void TKFEditButtonPart::DropOffscreen()
{
    // The context draws into the buffer: it goes first.
    fOffscreenContext = nullptr;
    fValueOffscreen = nullptr;
}

// ---- the tracking

TKFEditButtonMouseAction::TKFEditButtonMouseAction(TKFEditButtonPart* button, const TKRPoint& point)
    : TKFMouseAction(0, button, false, false, button, button, nullptr, &point, false),
      fButton(button), fInside(0), fValue(0), fBounds(0, 0, 0, 0)
{
}

TKFEditButtonMouseAction::~TKFEditButtonMouseAction() = default;

TKFMouseAction* TKFEditButtonMouseAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                     TKRPoint& current, bool moved)
{
    if (!fButton)
        KRThrow(KRErrBadParameter, KFEditButtonPartSourcePath, __LINE__);
    // Holds the button for the whole call, since the broadcast and OpenEditor run other code that
    // may let it go.
    TKRCountedPtr<TKFEditButtonPart> button(fButton);
    switch (phase) {
    case kBegin:
        button->GetValue(&fValue, KFValueTypeBool);
        button->GetLocalBounds(fBounds);
        Update(current);
        return this;
    case kContinue:
        if (moved)
            Update(current);
        return this;
    default:
        break;
    }
    // Decided by the last Update, not by the release point. If the pointer had left, Update has
    // already raised the button and nothing is reported.
    if (!fInside)
        return nullptr;
    // Raised before the broadcast and the editor, so the button does not stay drawn as pressed
    // while they run.
    button->SetPressed(false);
    TKFTypedValue value = {KFValueTypeBool, 1};
    button->BroadcastTracking(reinterpret_cast<intptr_t>(&value));
    button->OpenEditor();
    return nullptr;
}

void TKFEditButtonMouseAction::Update(const TKRPoint& point)
{
    const bool contains = fBounds.Contains(point);
    // fInside remembers the last state, so SetPressed is called only when the pointer crosses the
    // edge.
    if (contains && !fInside) {
        fInside = 1;
        fButton->SetPressed(true);
    } else if (!contains && fInside) {
        fInside = 0;
        fButton->SetPressed(false);
    }
}
