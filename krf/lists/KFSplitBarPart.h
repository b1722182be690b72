// The split bar: a leaf part between two sibling parts of one parent that moves the
// boundary between them. The two parts are named by their part IDs and looked up among
// the parent's children when needed. A drag (TSplitBarSizer) resizes the first part,
// moves the bar and moves the second part's near edge, kept a margin from the parent's
// edges; a resized parent lays the three out again by the split ratio or keeping one
// part's size. A bar at most as tall as it is wide separates parts above and below it
// and draws a rail and a grip from the program's artwork; a taller one is black. It has
// no section of its own: its keys go into the 'Part' block, before the leaf part's.
#pragma once

#include <cstdint>

#include "KRUIImage.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFLeafPart.h"
#include "parts/KFMouseAction.h"
#include "parts/KFScalableImage.h"

constexpr const char* KFSplitBarPartSourcePath = "krf/KFSplitBarPart";

// The lines the bar's errors name.
enum : int32_t {
    KFSplitBarLineTrackWithoutBar = 106,
    KFSplitBarLineTrackWithoutParent = 107,
    KFSplitBarLineRailImage = 325,
    KFSplitBarLineMouseDown = 387,
    KFSplitBarLineMove = 426,
    KFSplitBarLineLayout = 650,
};

// The program's artwork of a bar that separates parts above and below it, and the
// cursors over a bar wider than tall and over any other.
constexpr int16_t KFSplitBarRailBody = 13160;
constexpr int16_t KFSplitBarGripImage = 13161;
constexpr int32_t KFSplitBarWideCursorID = 10022;
constexpr int32_t KFSplitBarTallCursorID = 10023;

// 'SptM': 0 leaves a parent resize to the constraints, 1 keeps the ratio, any other
// value keeps the fixed part's size.
enum : uint32_t {
    KFSplitModeConstraints = 0,
    KFSplitModeProportional = 1,
};
// 'SptD': the way the bar moves; 0 picks it from the bar's shape.
enum : uint32_t {
    KFSplitDirectionAutomatic = 0,
    KFSplitDirectionVertical = 1,
    KFSplitDirectionHorizontal = 2,
};

class IKFSplitBarPart : public IKRUnknown {
public:
    virtual IKFPart* GetPart() = 0;
    // LayoutSplit in the parent's local bounds.
    virtual void UpdateSplitLayout() = 0;
    // The setters store the value only; UpdateSplitLayout applies it.
    virtual int32_t GetFirstPartID() = 0;
    virtual void SetFirstPartID(int32_t partID) = 0;
    virtual int32_t GetSecondPartID() = 0;
    virtual void SetSecondPartID(int32_t partID) = 0;
    virtual uint32_t GetSplitD() = 0;
    virtual void SetSplitD(uint32_t direction) = 0;
    virtual uint32_t GetSplitMode() = 0;
    virtual void SetSplitMode(uint32_t mode) = 0;
    virtual float GetSplitRatio() = 0;
    virtual void SetSplitRatio(float ratio) = 0;
    virtual int32_t GetFixedSize() = 0;
    virtual void SetFixedSize(int32_t size) = 0;
    virtual int32_t GetFixedPartID() = 0;
    virtual void SetFixedPartID(int32_t partID) = 0;
    // Moves the boundary by delta along the direction; the margins do not apply.
    virtual void MoveSplitBy(int32_t delta) = 0;
    // Its one caller passes the distance the split must move: MoveSplitBy of it.
    virtual void SetSplitPosition(int32_t delta) = 0;

protected:
    ~IKFSplitBarPart() = default;
};

class TKFSplitBarPart : public TKFLeafPart, public IKFSplitBarPart {
public:
    static const char kClassName[];

    TKFSplitBarPart();
    static void Create(TKRCountedPtr<TKFSplitBarPart>& out);
    ~TKFSplitBarPart() override;

    // ---- the main table: the interface counts and answers as the part
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Mode 0: the leaf part's constraints; any other mode lays the split out again when
    // the parent's size changed, and answers that.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The ratio and the fixed size measured from the loaded geometry.
    void DidLoadFromResource() override;

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // A bar that became or stayed horizontal lays its rail and grip out.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- the responder side
    void Disconnect() override;

    // ---- the stream side: 'spl1', 'spl2', 'minS', 'maxS', 'SptM', 'SptD' in 'Part'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // ---- IKFSplitBarPart
    IKFPart* GetPart() override { return AsPart(); }
    void UpdateSplitLayout() override;
    int32_t GetFirstPartID() override { return fFirstPartID; }
    void SetFirstPartID(int32_t partID) override { fFirstPartID = partID; }
    int32_t GetSecondPartID() override { return fSecondPartID; }
    void SetSecondPartID(int32_t partID) override { fSecondPartID = partID; }
    uint32_t GetSplitD() override { return fSplitDirection; }
    void SetSplitD(uint32_t direction) override { fSplitDirection = direction; }
    uint32_t GetSplitMode() override { return fSplitMode; }
    void SetSplitMode(uint32_t mode) override { fSplitMode = mode; }
    float GetSplitRatio() override { return fSplitRatio; }
    void SetSplitRatio(float ratio) override { fSplitRatio = ratio; }
    int32_t GetFixedSize() override { return fFixedSize; }
    void SetFixedSize(int32_t size) override { fFixedSize = size; }
    int32_t GetFixedPartID() override { return fFixedPartID; }
    void SetFixedPartID(int32_t partID) override { fFixedPartID = partID; }
    void MoveSplitBy(int32_t delta) override;
    void SetSplitPosition(int32_t delta) override;

    // ---- the bar's own
    // The two parts and the bar in the parent's bounds; a missing part is skipped.
    void LayoutSplit(const TKRRect& parentBounds);
    // 1 (vertical movement) or 2 (horizontal): the stored value when it is one of
    // them, from the shape for 0, and 1 for any other.
    uint32_t GetDirection();
    // At most as tall as wide.
    bool IsHorizontal();
    int32_t GetCursorShapeID();
    // The child of the parent with the part ID; null without one.
    TKFLeafPart* FindSplitPart(int32_t partID);

    uint32_t GetStartMargin() const { return fStartMargin; }
    void SetStartMargin(uint32_t margin) { fStartMargin = margin; }
    uint32_t GetEndMargin() const { return fEndMargin; }
    void SetEndMargin(uint32_t margin) { fEndMargin = margin; }
    TKFScalableImage* GetRailImage() const { return fRailImage.Get(); }
    TKRUIImage* GetGripImage() const { return fGripImage.Get(); }
    int32_t GetRailHeight() const { return fRailHeight; }
    const TKRRect& GetGripRect() const { return fGripRect; }

private:
    // Moves the first part's size, the bar's position and the second part's near edge
    // by delta and takes the ratio and the fixed size from them; without apply nothing
    // moves. False when a part is missing.
    bool Measure(int32_t delta, bool apply);
    void LoadImages();
    void LayOutImages();
    void ReleaseImages();

    TKRCountedPtr<TKFScalableImage> fRailImage;
    TKRCountedPtr<TKRUIImage> fGripImage;
    int32_t fRailHeight;
    TKRRect fGripImageBounds;
    TKRRect fGripRect;
    int32_t fFirstPartID;
    int32_t fSecondPartID;
    uint32_t fStartMargin;
    uint32_t fEndMargin;
    uint32_t fSplitMode;
    uint32_t fSplitDirection;
    float fSplitRatio;
    int32_t fFixedSize;
    int32_t fFixedPartID;
};

// The bar's drag: tracks the bar's parent, one coordinate along the direction kept
// between the limits, and moves the split by each change. The parent's responder hears
// 104 when it begins and 105 when it ends; nothing is undone.
class TSplitBarSizer : public TKFMouseAction {
public:
    TSplitBarSizer(TKFSplitBarPart* bar, TKFLeafPart* parent, const TKRPoint& start,
                   uint32_t direction, int32_t lowerLimit, int32_t upperLimit);
    ~TSplitBarSizer() override;

    void DoIt() override;
    void TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                        TKRPoint& current, bool moved) override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    int32_t GetPreviousPosition() const { return fPreviousPosition; }
    int32_t GetCurrentPosition() const { return fCurrentPosition; }
    int32_t GetLowerLimit() const { return fLowerLimit; }
    int32_t GetUpperLimit() const { return fUpperLimit; }
    uint32_t GetDirection() const { return fDirection; }

private:
    int32_t Along(const TKRPoint& point) const;
    int32_t Clamp(int32_t position) const;

    // Counted, so that a bar taken out of its tree during the drag is not used freed.
    TKRCountedPtr<TKFSplitBarPart> fBar;
    int32_t fPreviousPosition;
    int32_t fCurrentPosition;
    int32_t fLowerLimit;
    int32_t fUpperLimit;
    uint32_t fDirection;
};
