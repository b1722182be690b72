// Dock areas: parts that take the content of a floating panel while the user drags the
// panel over them. A dock area lists itself in one process-wide list from its
// construction until it is disconnected or destroyed, so that a dockable manager can
// find it again by its four-character key.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"
#include "parts/KFPartDragger.h"

class IKFDockAreaPart;
class IKFDockableManager;
struct TKFDockInfo;

// Where the dock areas' errors are raised from.
constexpr const char* KFDockAreaNodePartSourcePath = "krf/KFDockAreaNodePart";
constexpr int32_t KFDockAreaNodePartLineDragger = 31;
constexpr int32_t KFDockAreaNodePartLineNoManager = 89;
constexpr int32_t KFDockAreaNodePartLineNoManagerObject = 98;
constexpr int32_t KFDockAreaNodePartLineNoWindow = 101;
constexpr int32_t KFDockAreaNodePartLineHasLeftDockZone = 131;
constexpr int32_t KFDockAreaNodePartLineFindDockArea = 231;

// A dragged point that leaves an area's bounds by more than this has left it.
constexpr int32_t KFDockAreaTearOffMargin = 5;

// The content of a floating panel, which can be docked into an area and taken back.
class IKFDockablePart : public IKRUnknown {
public:
    virtual IKFPart* AsPart() = 0;
    virtual bool CanDockIn(IKFDockAreaPart* area) = 0;
    // The manager that remembers where the part is docked; not counted.
    virtual void SetDockableManager(IKFDockableManager* manager) = 0;
    virtual IKFDockableManager* GetDockableManager() = 0;

protected:
    ~IKFDockablePart() = default;
};

class IKFDockAreaPart : public IKRUnknown {
public:
    virtual IKFPart* AsPart() = 0;
    virtual bool AcceptsPart(IKFDockablePart* dockable) = 0;
    // The dragged part enters the area at the screen point; with startDrag the user's
    // drag goes on inside the area.
    virtual void HandleDockDrag(IKFDockablePart* dockable, const TKRPoint& screenPoint,
                                const TKRPoint& anchor, bool startDrag) = 0;
    // The anchor, when given, is turned with the part.
    virtual void RemoveDockedPart(IKFDockablePart* dockable, TKRPoint* anchor) = 0;
    // Back at a position the manager stored: x along the line, y the line's array index.
    virtual void InsertDockedPart(IKFDockablePart* dockable, const TKRPoint& stored) = 0;
    // The area's key.
    virtual uint32_t GetSide() = 0;
    virtual void SetSide(uint32_t key) = 0;

protected:
    ~IKFDockAreaPart() = default;
};

extern const KRInterfaceId g_KFDockablePartInterfaceID;
extern const KRInterfaceId g_KFDockAreaPartInterfaceID;

class TKFDockAreaNodePart;
class TKFDockedPartDragger;

class TKFDockAreaNodePart : public TKFNodePart, public IKFDockAreaPart {
public:
    static const char kClassName[];

    TKFDockAreaNodePart();
    static void Create(TKRCountedPtr<TKFDockAreaNodePart>& out);
    // Leaves the area list as well: an area freed without Disconnect (a tree whose load
    // failed half way) must not be found afterwards.
    ~TKFDockAreaNodePart() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- the area's own
    // Whether a point (area coordinates) dragged out of the area tears its part off:
    // on the desktop below the main bar and more than the margin outside the area.
    virtual bool HasLeftDockZone(const TKRPoint& point);
    // The drag of a docked part, pressed at a point in the part's coordinates.
    virtual TKFDockedPartDragger* CreateDockedPartDragger(TKFDockInfo* info,
                                                          const TKRPoint& pressPoint);
    // The docked part under the point; none in a plain area.
    virtual TKFDockInfo* FindDockedPartAt(const TKRPoint& point);

    // ---- IKFDockAreaPart
    IKFPart* AsPart() override { return TKFLeafPart::AsPart(); }
    bool AcceptsPart(IKFDockablePart* dockable) override;
    void HandleDockDrag(IKFDockablePart* dockable, const TKRPoint& screenPoint,
                        const TKRPoint& anchor, bool startDrag) override;
    void RemoveDockedPart(IKFDockablePart* dockable, TKRPoint* anchor) override;
    void InsertDockedPart(IKFDockablePart* dockable, const TKRPoint& stored) override;
    uint32_t GetSide() override { return fAreaKey; }
    void SetSide(uint32_t key) override { fAreaKey = key; }

    // ---- the part's own
    // The area answers itself when the mouse lies in it and both sides agree; it does
    // not search its children.
    void FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                        TKRCountedPtr<IKRUnknown>& target) override;
    // A press on a docked part starts its drag inside the area.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void Disconnect() override;

protected:
    // The dock-target test with the null-dockable check raised at the caller's line.
    void OfferSelfAsDockTarget(IKRUnknown* docking, const TKRPoint& point,
                               TKRCountedPtr<IKRUnknown>& target, const char* sourcePath,
                               int32_t line);

private:
    void LeaveAreaList();

    uint32_t fAreaKey;
};

// Moves a docked part inside its area; once the mouse leaves the area's zone the part
// is torn off: its manager undocks the panel under the mouse and the panel's own
// dragger goes on.
class TKFDockedPartDragger : public TKFPartDragger {
public:
    TKFDockedPartDragger(TKFDockInfo* info, const TKRPoint& pressPoint, TKFDockAreaNodePart* area);

    // Keeps the current point (area coordinates) where the part may go; nothing here.
    virtual void SnapToLine(const TKRPoint& anchor, const TKRPoint& previous, TKRPoint& current);

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    // Released as soon as the part is torn off.
    bool IsMouseUp() override;

    bool IsTornOff() const { return fTornOff != 0; }
    TKFDockInfo* GetInfo() const { return fInfo; }

protected:
    TKFDockInfo* fInfo;
    TKRCountedPtr<TKFDockAreaNodePart> fArea;
    TKRPoint fPressPoint;
    uint8_t fVerticalArea;
    uint8_t fTornOff;

private:
    void TearOff(const TKRPoint& current);
};

// The first listed area with the key; 0 finds nothing.
IKFDockAreaPart* KFFindRegisteredDockArea(uint32_t key);
// How many areas are listed.
uint32_t KFCountRegisteredDockAreas();
