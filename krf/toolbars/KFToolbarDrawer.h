// The part that can be docked: the content of a floating panel, which a dock area can
// take while the user drags the panel over it and give back when it is torn off. And
// the toolbar drawer: a windoid along one edge of the desktop that holds a toolbar dock
// area, as thick as the area's lines, which opens to a dragged panel once the pointer
// has rested over it.
#pragma once

#include "toolbars/KFDockAreaNodePart.h"
#include "windows/KFWindoidPart.h"

class TKFToolbarDockArea;

constexpr const char* KFToolbarDrawerSourcePath = "krf/KFToolbarDrawer";
constexpr int32_t KFToolbarDrawerLineNoAreaChild = 52;
constexpr int32_t KFToolbarDrawerLineNotToolbarArea = 57;
constexpr int32_t KFToolbarDrawerLineEdgeInset = 141;
constexpr int32_t KFToolbarDrawerLineAttach = 151;
constexpr int32_t KFToolbarDrawerLineHover = 168;

// The drawer's dock area child in the editor's build.
constexpr int32_t KFToolbarDrawerAreaID = static_cast<int32_t>(KFCode("DckA"));

class TKFDockablePart : public TKFNodePart, public IKFDockablePart {
public:
    static const char kClassName[];

    TKFDockablePart();
    static void Create(TKRCountedPtr<TKFDockablePart>& out);
    ~TKFDockablePart() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- IKFDockablePart
    IKFPart* AsPart() override { return TKFLeafPart::AsPart(); }
    bool CanDockIn(IKFDockAreaPart* area) override;
    void SetDockableManager(IKFDockableManager* manager) override { fManager = manager; }
    IKFDockableManager* GetDockableManager() override { return fManager; }

private:
    IKFDockableManager* fManager;
};

class TKFToolbarDrawer : public TKFWindoidPart {
public:
    static const char kClassName[];

    TKFToolbarDrawer();
    static void Create(TKRCountedPtr<TKFToolbarDrawer>& out);
    ~TKFToolbarDrawer() override;

    const char* GetClassName() override;

    // The area the drawer holds; the extractor's build has no operation that sets it,
    // so a program there gives it before attaching the drawer.
    TKFToolbarDockArea* GetDockArea() const { return fDockArea.Get(); }
    void SetDockArea(TKFToolbarDockArea* area);

    // ---- the windoid's
    // The area takes the side too.
    void AttachToDesktop(int32_t side) override;
    bool IsMovable() override;
    // The area's line count times the line thickness.
    int32_t GetEdgeInset(int32_t side) override;

    // ---- the part's
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The node part's search first; then, over the drawer's zone, its area once the
    // pointer has rested (an empty area at once).
    void FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                        TKRCountedPtr<IKRUnknown>& target) override;
    // No frame and no title bar; the editor's build binds its 'DckA' child.
    void ReadSubParts(TKRiostream& stream) override;
    void Disconnect() override;

private:
    TKRCountedPtr<TKFToolbarDockArea> fDockArea;
};

// The drawer the pointer rests over, and since when; one for all drawers.
TKFToolbarDrawer* KFGetHoveredToolbarDrawer();
uint32_t KFGetToolbarDrawerHoverStart();
