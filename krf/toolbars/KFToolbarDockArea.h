// The dock area for toolbars: docked parts lie in lines 35 pixels thick (rows in a
// horizontal area, columns in a vertical one). Parts of a line are kept from
// overlapping and from leaving the area; a part that does not fit wraps onto the next
// line. A line may be empty; the line count is the number of lines the area shows.
#pragma once

#include <cstdint>
#include <memory>

#include "KRClassArray.h"
#include "toolbars/KFDockAreaNodePart.h"

constexpr const char* KFToolbarDockAreaSourcePath = "krf/KFToolbarDockArea";
constexpr int32_t KFToolbarDockAreaLineFindDockArea = 144;
constexpr int32_t KFToolbarDockAreaLineRemove = 264;
constexpr int32_t KFToolbarDockAreaLineInsert = 337;
constexpr int32_t KFToolbarDockAreaLineDockDrag = 403;
constexpr int32_t KFToolbarDockAreaLineDockDragRelayout = 469;
constexpr int32_t KFToolbarDockAreaLineNormalize = 554;
constexpr int32_t KFToolbarDockAreaLineArrange = 741;
constexpr int32_t KFToolbarDockAreaLineDragger = 852;
constexpr int32_t KFToolbarDockAreaLineSnap = 877;

constexpr int32_t KFDockLineThickness = 35;

extern const KRInterfaceId g_KFToolbarDockAreaClassID;

struct TKFDockInfo {
    TKRCountedPtr<IKFDockablePart> dockable;
    // The part's constraints before it was docked; cleared while it is docked.
    TKFConstraints savedConstraints;
    // The part was turned to fit the area.
    uint8_t rotated = 0;
    // The area was horizontal when the part was docked.
    uint8_t horizontal = 0;
};

using TKFDockLine = TKRClassArray<TKFDockInfo>;

class TKFToolbarDockArea : public TKFDockAreaNodePart {
public:
    static const char kClassName[];

    TKFToolbarDockArea();
    static void Create(TKRCountedPtr<TKFToolbarDockArea>& out);
    ~TKFToolbarDockArea() override;

    // The class identifier answers the area itself.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;

    // ---- the lines
    // Height not greater than width: lines are rows.
    bool IsHorizontal();
    int32_t GetLineCount() const { return fLineCount; }
    uint32_t GetArrayLineCount() const { return fLines.GetCount(); }
    const TKFDockLine& GetArrayLine(uint32_t index) const { return fLines[index]; }
    // The desktop edge the area lies along: 1 top, 2 left, 3 bottom, 4 right, 0 none.
    int32_t GetDesktopSide() const { return fDesktopSide; }
    void SetDesktopSide(int32_t side) { fDesktopSide = side; }
    // When set, a change of the line count lays the desktop out again.
    void SetRelayoutDesktop(bool relayout) { fRelayoutDesktop = relayout; }
    bool GetRelayoutDesktop() const { return fRelayoutDesktop != 0; }

    // The visible line of an across-coordinate, opening at most one line below the
    // last; the coordinate becomes the line's.
    int32_t SnapToLine(int32_t& across);
    // The array index of the visible line; the number of lines when there is none, an
    // empty line appended first when create is set.
    uint32_t FindArrayLine(int32_t visibleLine, bool create);
    // The nearest visible line of the part, and its along-position.
    int32_t GetInfoLine(const TKFDockInfo& info, int32_t& along);
    void MovePartToLine(const TKFDockInfo& info, int32_t line, int32_t along);
    void NormalizeLines();
    // Arranges the line around the info at fixedIndex (in the line's own order);
    // last, when given, is set to the last line arranged.
    void ArrangeLine(int32_t line, uint32_t fixedIndex, bool keepInside, int32_t* last);
    void ArrangeAll();
    // After a docked drag: the info (found by identity, not read before) goes to the
    // line it was dragged onto, and its manager learns the position.
    void FinishDockedDrag(const TKFDockInfo* info);
    // The info of the dockable, or null.
    TKFDockInfo* FindInfo(IKFDockablePart* dockable, uint32_t* lineIndex = nullptr);

    // ---- IKFDockAreaPart
    void HandleDockDrag(IKFDockablePart* dockable, const TKRPoint& screenPoint,
                        const TKRPoint& anchor, bool startDrag) override;
    void RemoveDockedPart(IKFDockablePart* dockable, TKRPoint* anchor) override;
    void InsertDockedPart(IKFDockablePart* dockable, const TKRPoint& stored) override;

    // ---- the area's own
    // Also outside the 35-pixel band on the area's inner side.
    bool HasLeftDockZone(const TKRPoint& point) override;
    TKFDockInfo* FindDockedPartAt(const TKRPoint& point) override;
    TKFDockedPartDragger* CreateDockedPartDragger(TKFDockInfo* info,
                                                  const TKRPoint& pressPoint) override;

    // ---- the part's own
    void FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                        TKRCountedPtr<IKRUnknown>& target) override;
    // New bounds arrange every line.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // The grips of the docked parts.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

private:
    bool ShouldRotate(TKFLeafPart* part);
    // The part enters the line as a new info; its index in the line.
    uint32_t AddInfo(uint32_t lineIndex, IKFDockablePart* dockable, bool rotate);
    void RelayoutDesktop(int32_t line);

    TKRClassArray<TKFDockLine> fLines;
    int32_t fLineCount;
    uint8_t fRelayoutDesktop;
    int32_t fDesktopSide;
};

// A docked toolbar follows the mouse along its line and jumps from line to line, only
// onto lines that exist; at the end the area takes it into the line it reached.
class TKFDockedToolbarDragger : public TKFDockedPartDragger {
public:
    TKFDockedToolbarDragger(TKFDockInfo* info, const TKRPoint& pressPoint,
                            TKFToolbarDockArea* area);

    void SnapToLine(const TKRPoint& anchor, const TKRPoint& previous, TKRPoint& current) override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    int32_t GetCurrentLine() const { return fCurrentLine; }

private:
    std::unique_ptr<TKRPoint> fSnapPoint;
    TKRCountedPtr<TKFToolbarDockArea> fToolbarArea;
    int32_t fCurrentLine;
};
