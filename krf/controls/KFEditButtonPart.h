// The edit button: a framed button whose face shows a value and whose click opens an
// editor for it. Subclasses draw the value (DrawValue, after the button has made its
// 32-bit drawing buffer) and open their editor (OpenEditor); this class draws the
// raised or pressed frame and tracks the click. It keeps the leaf part's section.
#pragma once

#include <cstdint>

#include "KROffscreen.h"
#include "parts/KFLeafPart.h"
#include "parts/KFMouseAction.h"

// Where the edit button's errors are raised from.
constexpr const char* KFEditButtonPartSourcePath = "krf/KFEditButtonPart";

class TKFEditButtonPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFEditButtonPart();
    static void Create(TKRCountedPtr<TKFEditButtonPart>& out);
    ~TKFEditButtonPart() override;

    const char* GetClassName() override;
    // The buffer on first use, the value, then the frame over the local bounds.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the edit button's own
    // A click ended inside the button.
    virtual void OpenEditor();
    // Draws the value inside the frame.
    virtual void DrawValue(IKRGraphicContext* context, const TKRRect& update);

    // Redraws at once when the look changes.
    void SetPressed(bool pressed);
    bool IsPressed() const { return fPressed != 0; }

    // ---- IKFPart
    // Posts the tracking action; handled and consumed.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the responder side
    // Also lets the drawing buffer and its context go.
    void Disconnect() override;

    // The buffer the value may be drawn through, its context and the bounds it was made
    // for; null until the first drawing.
    TKROffscreen* GetValueOffscreen() const { return fValueOffscreen.Get(); }
    IKRGraphicContext* GetOffscreenContext() const { return fOffscreenContext.Get(); }
    const TKRRect& GetOffscreenBounds() const { return fOffscreenBounds; }

private:
    void DropOffscreen();

    TKROwnedPtr<TKROffscreen> fValueOffscreen;
    uint8_t fPressed;
    TKRCountedPtr<TKRGraphicContext> fOffscreenContext;
    TKRRect fOffscreenBounds;
};

// Follows one click on an edit button: pressed while the pointer is inside; a release
// inside reports message 3 with 'bool' true and opens the editor.
class TKFEditButtonMouseAction : public TKFMouseAction {
public:
    // The point is the button-down point in the button's coordinates.
    TKFEditButtonMouseAction(TKFEditButtonPart* button, const TKRPoint& point);
    ~TKFEditButtonMouseAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    void Update(const TKRPoint& point);

    TKRCountedPtr<TKFEditButtonPart> fButton;
    uint8_t fInside;
    uint8_t fValue;
    TKRRect fBounds;
};
