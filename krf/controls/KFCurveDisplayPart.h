// The curve display: the view of the curve editor. It draws a function curve over the
// value range (0, 0)-(1, 1) on a grid inside a margin, with its points and the selected
// point's handles, and edits the curve with the tool chosen on the editor's tool bar:
// 1 moves a point or turns a handle (through TKFCurveTracker), 2 adds a point on the
// curve, 3 deletes a point, 4 turns a point into a corner or back. End points never move
// sideways and are never deleted. It keeps the node part's section.
#pragma once

#include <cstdint>

#include "KRCurve.h"
#include "KRVector.h"
#include "parts/KFNodePart.h"

class IKFToolbarPart;

// {03D3F6AF-2F30-44B2-B9B8-56BAF0F34E09}: answered with the display itself.
extern const KRInterfaceId g_KFCurveDisplayPartInterfaceID;

// The tools, by the command the editor's tool bar gives them.
enum : int32_t {
    KFCurveToolMove = 1,
    KFCurveToolAdd = 2,
    KFCurveToolDelete = 3,
    KFCurveToolConvert = 4,
};

// What a click hit: the point, its incoming handle or its outgoing handle.
enum KFCurveHitPart : uint16_t {
    KFCurveHitPoint = 0,
    KFCurveHitIncoming = 1,
    KFCurveHitOutgoing = 2,
};

class TKFCurveDisplayPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFCurveDisplayPart();
    ~TKFCurveDisplayPart() override;
    static void Create(TKRCountedPtr<TKFCurveDisplayPart>& out);

    // Its own identifier answers the display (counted); any other the node part's.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;

    // ---- what the editor part sets; neither is owned by the display
    void SetCurve(TKRCurve* curve) { fCurve = curve; }
    TKRCurve* GetCurve() const { return fCurve; }
    void SetToolbar(IKFToolbarPart* toolbar);
    IKFToolbarPart* GetToolbar() const { return fToolbar.Get(); }

    // ---- geometry, from the part's size
    // Size, inner size and handle scale.
    void Layout();
    int32_t XToPixel(float x) const;
    int32_t YToPixel(float y) const;
    float PixelToX(int32_t h) const;
    float PixelToY(int32_t v) const;

    const TKRVector2f& GetMinimum() const { return fMinimum; }
    const TKRVector2f& GetMaximum() const { return fMaximum; }
    const TKRPoint& GetMargin() const { return fMargin; }
    const TKRPoint& GetInnerSize() const { return fInnerSize; }
    const TKRVector2f& GetHandleScale() const { return fHandleScale; }
    int32_t GetSelected() const { return fSelected; }

    // ---- editing; each without a curve raises KRErrBadParameter, and each change is
    // reported as the display's value change, as a drag's is at its end
    // A smooth point on the curve at x, balanced and selected; nothing (the selection
    // kept) where the curve has no segment at x.
    void AddPointAtX(float x);
    // The selected point unless it is an end point; its follower takes its place and
    // index.
    void DeleteSelectedPoint();
    void ToggleSelectedCorner();

    // ---- drawing and the mouse
    // The grid, the axes, the frame, the curve clipped to the value range, the points
    // and the selected point's handles; nothing without a curve.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Hit test, then the current tool; always handled.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the responder side
    // Lets the tool bar go and forgets the curve, then the node part's.
    void Disconnect() override;

private:
    // The tip of a handle at the fixed handle scale, in pixels.
    TKRPoint HandleTip(const TKRCurveData& point, const TKRVector3f& direction) const;
    TKRPoint PixelOf(const TKRVector3f& location) const;
    void DrawCurve(IKRGraphicContext* context) const;
    void DrawPoints(IKRGraphicContext* context) const;
    TKRCurve& CurveOrRaise(int32_t line) const;

    TKRCurve* fCurve;
    TKRPoint fSize;
    TKRVector2f fMinimum;
    TKRVector2f fMaximum;
    TKRPoint fMargin;
    TKRPoint fInnerSize;
    TKRVector2f fHandleScale;
    int32_t fSelected;
    TKRCountedPtr<IKFToolbarPart> fToolbar;
};
