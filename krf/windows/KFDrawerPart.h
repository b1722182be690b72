// Drawers: panel windoids that dock at a side of the desktop, where the desktop's
// layout gives them a strip, and then slide in and out across it: closed, open to
// their open depth, open to their maximum depth, or open at a depth of the user's.
// Docked, a drawer shows a handle on its inner edge (a tab and two end pieces): a
// double click on the tab opens or closes it, dragging the handle changes its depth,
// after which it snaps to the nearest of its depths. Floating, it is an ordinary panel.
// The dock button in its content, a Control-drag and its preference record move it
// between the two.
//
// The code is split by concern: KFDrawerPart.cpp (the drawer, its states, docking,
// messages, tokens and preferences) and KFDrawerHandle.cpp (the handle and the
// drawer's dragger).
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "core/KFCode.h"
#include "parts/KFImagePart.h"
#include "windows/KFWindoidPart.h"

class TKFDrawerHandlePart;
class TKFDrawerPart;
class TKFScalableImage;

constexpr const char* KFDrawerPartSourcePath = "krf/KFDrawerPart";

extern const KRInterfaceId g_KFDrawerPartInterfaceID;

// The drawer's states.
enum : int32_t {
    KFDrawerStateNone = -1, // also while a change of state runs
    KFDrawerStateClosed = 0,
    KFDrawerStateOpen = 1,
    KFDrawerStateMaximum = 2,
    KFDrawerStateOwnDepth = 3,
    KFDrawerStateStoredOwnDepth = 4, // only stored data asks for it; kept as 3
};

// The handle's cursors.
constexpr int32_t KFDrawerCursorVertical = 10022;   // top and bottom sides
constexpr int32_t KFDrawerCursorHorizontal = 10023; // left and right sides

class IKFDrawerPart : public IKRUnknown {
public:
    virtual int32_t GetDrawerType() = 0;
    virtual void SetDrawerType(int32_t type) = 0;
    virtual int32_t GetDrawerState() = 0;
    // Only a docked drawer changes, without animation.
    virtual void SetDrawerState(int32_t state) = 0;
    virtual int32_t GetOpenDepth() = 0;
    virtual void SetOpenDepth(int32_t depth) = 0;
    virtual int32_t GetMaxDepth() = 0;
    virtual void SetMaxDepth(int32_t depth) = 0;
    // Always true; setting it does nothing.
    virtual bool GetFill() = 0;
    virtual void SetFill(bool fill) = 0;
    virtual IKFWindow* AsWindow() = 0;
    // Resize limits ('RLim' layout) while docked or while floating.
    virtual void SetBoundsFor(const TKRRect& limits, bool docked) = 0;
    virtual void GetBoundsFor(TKRRect& limits, bool docked) = 0;
    virtual IKFPart* GetHandle() = 0;

protected:
    ~IKFDrawerPart() = default;
};

class TKFDrawerPart : public TKFWindoidPart, public IKFDrawerPart {
public:
    static const char kClassName[];

    TKFDrawerPart();
    ~TKFDrawerPart() override;
    static void Create(TKRCountedPtr<TKFDrawerPart>& out);

    // ---- IKRUnknown
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- the drawer's own
    // Docked: not closed; floating: shown.
    virtual bool IsOpen();
    void ToggleState();
    int32_t DepthForState(int32_t state);
    void AnimateToState(int32_t state, bool animate);
    // The extent across its side: the height at the top and bottom, else the width.
    int32_t CurrentDepth();
    void UpdateHandle();
    void UpdateDockButton();
    bool IsDocked() { return GetDisplayState() == KFWindoidStateDocked; }
    int32_t GetLastSide() const { return fLastSide; }
    bool IsCentred() const { return fCentred != 0; }
    TKFDrawerHandlePart* GetHandlePart() const { return fHandle.Get(); }
    TKFLeafPart* GetDockButton() const { return fDockButton.Get(); }

    // ---- IKFDrawerPart
    int32_t GetDrawerType() override { return fType; }
    void SetDrawerType(int32_t type) override { fType = type; }
    int32_t GetDrawerState() override { return fState; }
    void SetDrawerState(int32_t state) override;
    int32_t GetOpenDepth() override { return fOpenDepth; }
    void SetOpenDepth(int32_t depth) override;
    int32_t GetMaxDepth() override { return fMaxDepth; }
    void SetMaxDepth(int32_t depth) override;
    bool GetFill() override { return true; }
    void SetFill(bool) override {}
    IKFWindow* AsWindow() override;
    void SetBoundsFor(const TKRRect& limits, bool docked) override;
    void GetBoundsFor(TKRRect& limits, bool docked) override;
    IKFPart* GetHandle() override;

    // ---- the windoid's
    void ReadSubParts(TKRiostream& stream) override;
    // Snaps to the nearest of its depths after the user changed it.
    void Resized(const TKRPoint& newSize) override;
    void AttachToDesktop(int32_t side) override;
    void DetachFromDesktop() override;
    // The layout's extent adjustment: at least 9.
    void OnDocked(int32_t orientation, int32_t& extent) override;
    void AdjustLayoutExtent(int32_t orientation, int32_t& extent) { OnDocked(orientation, extent); }
    // The first layout after docking gives the open depth.
    int32_t GetEdgeInset(int32_t side) override;
    TKFMouseAction* CreateDragger(const TKRPoint& point) override;
    void LayoutAdornments() override;
    bool CanBeTarget() override;
    // The state follows the depth.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFWindoidPart::HandleMessage;
    void Disconnect() override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    void ReadPrefToken(uint32_t key, TKRiostream& stream) override;
    void WritePrefTokens(TKRiostream& stream) override;
    // Shown while docked, it opens or closes.
    void Show(bool show, bool activate) override;
    void SetResizeLimits(const TKRRect& limits) override;

private:
    // The windoid's GetEdgeInset numbering of a side: top 1, left 0, bottom 3, right 2.
    static int32_t InsetSideOf(int32_t side);
    // The dock button's value changed.
    void DockButtonChanged(TKFResponder* sender);
    // The layout gives the depth at once when the drawer is in the state.
    void GiveDepthInState(int32_t depth, int32_t state);

    TKRCountedPtr<TKFDrawerHandlePart> fHandle;
    TKRCountedPtr<TKFLeafPart> fDockButton;
    TKRCountedPtr<TKFLeafPart> fMaximizeButton;
    int32_t fType;
    int32_t fState;
    // 'DrwS' as read while the drawer had no state of its own; written back then.
    int32_t fStoredState;
    int32_t fOpenDepth;
    int32_t fMaxDepth;
    uint8_t fCentred;
    uint8_t fJustDocked;
    // Set while AnimateToState has the layout move the drawer.
    uint8_t fChanging;
    int32_t fLastSide;
    TKRRect fDockedLimits;
    TKRRect fFloatingLimits;
    uint32_t fMaximizeButtonID;
    uint32_t fDockButtonID;
};

// The drawer's handle: its tab and end pieces, drawn from interface images by side.
class TKFDrawerHandlePart : public TKFImagePart {
public:
    explicit TKFDrawerHandlePart(TKFDrawerPart* drawer);
    ~TKFDrawerHandlePart() override;

    // Images and rectangles for the drawer's side; all cleared while it floats.
    void Layout();
    // The drawer lets go of it.
    void ForgetDrawer() { fDrawer = nullptr; }

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The three rectangles join the covered region.
    void AddCoverage(TKRRegion& opaque, TKRRegion& covered) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;

    const TKRRect& GetTabRect() const { return fTabRect; }
    const TKRRect& GetFirstEndRect() const { return fFirstEndRect; }
    const TKRRect& GetSecondEndRect() const { return fSecondEndRect; }
    const TKRUIImageDisplay& GetTabImage() const { return fTabImage; }
    TKFScalableImage* GetFirstEnd() const { return fFirstEnd.Get(); }
    TKFScalableImage* GetSecondEnd() const { return fSecondEnd.Get(); }

private:
    bool InAnyRect(const TKRPoint& point) const;

    TKFDrawerPart* fDrawer; // not counted: the drawer holds the handle
    TKRUIImageDisplay fTabImage;
    TKRCountedPtr<TKFScalableImage> fFirstEnd;
    TKRCountedPtr<TKFScalableImage> fSecondEnd;
    TKRRect fTabRect;
    TKRRect fFirstEndRect;
    TKRRect fSecondEndRect;
};

// The drawer's dragger: a docked drawer moves only away from its side.
class TKFDrawerDocker : public TKFWindoidDraggerAnDocker {
public:
    TKFDrawerDocker(TKFDrawerPart* drawer, const TKRPoint& startPoint);
    ~TKFDrawerDocker() override;

    void TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                        TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TKFDrawerPart> fDrawer;
};
