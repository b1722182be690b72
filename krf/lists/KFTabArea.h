// The strip of a tab part in which its tabs are drawn and chosen: a click on an enabled
// tab makes it current, the mouse over a tab lights it and shows its name in the tab
// part's name part, and a drag that rests on a tab for more than ten ticks switches to
// it. It keeps the node part's section ('Node'); the tab part it serves finds it in its
// tree by ID and tells it who it is.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class KFTabRecord;
class TKFTabPart;

// Ticks a drag rests on a tab before the tab part switches to it.
constexpr uint32_t KFTabDragSwitchDelay = 10;

class TKFTabArea : public TKFNodePart {
public:
    static const char kClassName[];

    TKFTabArea();
    static void Create(TKRCountedPtr<TKFTabArea>& out);
    ~TKFTabArea() override;

    const char* GetClassName() override;
    // The tabs from the last to the first, the current one last, on top of its
    // neighbours.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Unless Control or Alt is held.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;
    void DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragExited(const TKRArray<uint32_t>& flavors) override;

    // ---- plain members
    TKFTabPart* GetTabPart() const { return fTabPart; }
    void SetTabPart(TKFTabPart* tabPart) { fTabPart = tabPart; }
    uint32_t GetDragDeadline() const { return fDragDeadline; }
    KFTabRecord* GetDragTab() const { return fDragTab; }
    // A tab that goes while a drag rests on it must not be kept.
    void ForgetTab(KFTabRecord* tab);

private:
    // The last tab whose rectangle holds the point, enabled or not.
    KFTabRecord* TabAt(const TKRPoint& point) const;
    // Every hover flag off and the current tab's name in the name part.
    void ClearHover();
    void TrackHover(const TKRPoint& point);
    void ShowName(const KFTabRecord* tab);

    TKFTabPart* fTabPart;
    uint32_t fDragDeadline;
    KFTabRecord* fDragTab;
};
