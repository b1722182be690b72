// Mouse tracking: an action that follows the mouse while a button is held. A part
// posts one on mouse-down; performed, it hands itself to the application's tracking
// driver, which runs BeginTracking, ContinueTracking once per poll and EndTracking,
// and the action left at the end is performed by its owner like any other. Points are
// in the tracked part's local coordinates, or screen coordinates without a part.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRRect.h"
#include "core/KFAction.h"

class TKFLeafPart;
class TKFScrollPart;
class IKRGraphicContext;

extern const KRInterfaceId g_KFPerpetualMouseInterfaceID;

// Lets a drag go on past the screen's edges: the cursor is moved back to the middle
// each time it comes near the edge, and its movements add up to an unbounded position.
class IKFPerpetualMouse : public IKRUnknown {
public:
    virtual void StartTracking(const TKRPoint* screenPoint, bool hideCursor) = 0;
    virtual void GetPosition(TKRPoint& out) = 0;
    virtual void StopTracking() = 0;

protected:
    ~IKFPerpetualMouse() = default;
};

struct TKRPerpetualMouseCore {
    TKRPerpetualMouseCore() : active(0), hideCursor(0) {}
    // A record destroyed while active puts the cursor back first.
    ~TKRPerpetualMouseCore();
    TKRPerpetualMouseCore(const TKRPerpetualMouseCore&) = delete;
    TKRPerpetualMouseCore& operator=(const TKRPerpetualMouseCore&) = delete;

    void Start(const TKRRect& area, const TKRPoint& point, bool hide);
    void RecenterReference(const TKRPoint& point);
    TKRPoint ReadPosition();
    void Stop();

    uint8_t active;
    uint8_t hideCursor;
    TKRRect bounds;
    TKRPoint startPoint;
    TKRPoint referencePoint;
    TKRPoint virtualPoint;
};

class TKFPerpetualMouse : public TKRSMPCountedObject, public IKFPerpetualMouse {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    // Within the desktop's content bounds, else (0, 0, 800, 600), inset by 5.
    void StartTracking(const TKRPoint* screenPoint, bool hideCursor) override;
    void GetPosition(TKRPoint& out) override;
    void StopTracking() override;

    const TKRPerpetualMouseCore& GetCore() const { return fCore; }

private:
    TKRPerpetualMouseCore fCore;
};

void KFCreatePerpetualMouse(TKRCountedPtr<IKFPerpetualMouse>& out);

// The distance from the first point that makes a press a drag.
constexpr int32_t KFDragThresholdX = 1;
constexpr int32_t KFDragThresholdY = 1;

class TKFMouseAction : public TKFAction {
public:
    enum : int32_t { kBegin = 0, kContinue = 1, kEnd = 2 };

    TKFMouseAction(int32_t command, TKFActionResponder* owner, bool canUndo, bool causesChange,
                   TKFResponder* target, TKFLeafPart* trackedPart, TKFScrollPart* scroller,
                   const TKRPoint* initialPoint, bool pinToPart);
    ~TKFMouseAction() override;

    // Runs the drag through the application's driver and has its result performed.
    void Dispatch() override;
    void MarkFinished() override;

    // ---- the steps, called by the driver in this order
    TKFMouseAction* BeginTracking(const TKRPoint* initialPoint, const TKRPoint& threshold);
    TKFMouseAction* ContinueTracking();
    TKFMouseAction* EndTracking();

    // ---- the mouse action's own
    virtual bool IsMouseUp();
    virtual void TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                                TKRPoint& current, bool moved);
    virtual void TrackFeedback(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                               const TKRPoint& current, bool moved, bool on);
    // The action that goes on tracking: this one, another one, or null.
    virtual TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                       TKRPoint& current, bool moved);
    virtual void ScrollBy(const TKRPoint& delta);
    virtual void GetTrackingContext(TKRCountedPtr<IKRGraphicContext>& out);
    virtual void PrepareTrackedPart();
    virtual void TakeOverFrom(TKFMouseAction* previous);
    virtual void SetHighlight(bool moved, bool on);
    virtual void ConstrainPoint(bool moved);
    virtual TKFMouseAction* TrackMovement(bool moved);
    virtual void ForgetPart(TKFLeafPart* part);
    virtual void GetMousePosition(TKRPoint& out);

    // Takes the feedback off and goes on in screen coordinates.
    void DetachFromPart();

    TKFLeafPart* GetTrackedPart() const { return fTrackedPart; }
    TKFScrollPart* GetScroller() const { return fScroller; }
    int32_t GetPhase() const { return fPhase; }
    const TKRPoint& GetInitialPoint() const { return fInitialPoint; }
    const TKRPoint& GetFirstPoint() const { return fFirstPoint; }
    const TKRPoint& GetPreviousPoint() const { return fPreviousPoint; }
    const TKRPoint& GetCurrentPoint() const { return fCurrentPoint; }
    const TKRPoint& GetThreshold() const { return fThreshold; }
    bool IsThresholdPassed() const { return fThresholdPassed != 0; }
    bool IsHighlightShown() const { return fHighlightShown != 0; }
    bool HidesCursor() const { return fHideCursor != 0; }
    bool UsesPerpetualMouse() const { return fUsePerpetualMouse != 0; }
    IKFPerpetualMouse* GetPerpetualMouse() const { return fPerpetualMouse.Get(); }

protected:
    void SetConstrain(bool flag) { fConstrain = flag; }
    void SetTrackBeforeThreshold(bool flag) { fTrackBeforeThreshold = flag; }
    void SetHideCursor(bool flag) { fHideCursor = flag; }
    void SetUsePerpetualMouse(bool flag) { fUsePerpetualMouse = flag; }
    void SetAutoScroll(bool flag) { fAutoScroll = flag; }
    void SetTrackedPart(TKFLeafPart* part) { fTrackedPart = part; }

private:
    // Re-expresses the six points, which are in the coordinates of from (screen
    // coordinates without a part), in this action's.
    void ConvertPointsFrom(TKFLeafPart* from);
    void ScreenToTracked(TKRPoint& point);

    TKFLeafPart* fTrackedPart;
    TKRPoint fInitialPoint;
    uint8_t fConstrain;
    uint8_t fPinToPart;
    uint8_t fTrackBeforeThreshold;
    TKFScrollPart* fScroller;
    int32_t fPhase;
    TKRPoint fFirstPoint;
    TKRPoint fPreviousPoint;
    TKRPoint fCurrentPoint;
    TKRPoint fHighlightFirstPoint;
    TKRPoint fHighlightPreviousPoint;
    TKRPoint fHighlightCurrentPoint;
    TKRPoint fThreshold;
    uint8_t fThresholdPassed;
    uint8_t fHighlightShown;
    uint8_t fHideCursor;
    uint8_t fUsePerpetualMouse;
    uint8_t fAutoScroll;
    TKRCountedPtr<IKFPerpetualMouse> fPerpetualMouse;
};

// The action the driver tracks now, or null outside a drag.
TKFMouseAction* KFGetTrackingMouseAction();
void KFSetTrackingMouseAction(TKFMouseAction* action);

// The scroll part behind a part that GetEnclosingScroller answered, as the mouse action
// takes it; null for null.
TKFScrollPart* KFAsScrollPart(TKFLeafPart* part);
