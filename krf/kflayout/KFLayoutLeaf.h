// A leaf of the pane layout: it places one windoid, which takes its bounds from the
// leaf and gives the leaf its preferred extent. Leaf and windoid point at each other
// without a reference; each clears the other's link when it goes, so neither is left
// pointing at freed memory.
#pragma once

#include "kflayout/KFLayoutElement.h"
#include "parts/KFPartGlobals.h"

// Where the leaf's errors are raised from.
constexpr const char* KFLayoutLeafSourcePath = "krf/kflayout/KFLayoutLeaf";
constexpr int32_t KFLayoutLeafLineDetachWindow = 81;

class TKFLayoutLeaf : public TKFLayoutElement {
public:
    // Attaches the window, when one is given and it may be attached.
    TKFLayoutLeaf(TKFLayoutElement* parent, TKFWindoidPart* window);
    // The window, when it is still this leaf's, loses its link to it.
    ~TKFLayoutLeaf() override;

    // g_KFLayoutLeafInterfaceID gives the leaf itself.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;

    // The window's sizing hooks; the end one with the window's size.
    void BeginSizing() override;
    void EndSizing() override;
    // The window takes the rectangle as its bounds in root coordinates.
    void SetLayoutBounds(const TKRRect& bounds, bool relayout) override;
    // Lets the current window go first; a window already in a leaf, or without a
    // layout id, is not attached.
    void AttachWindow(TKFWindoidPart* window) override;
    TKFWindoidPart* GetWindow() override { return fWindow; }
    // The window's edge inset; -1 without a window.
    int32_t GetPreferredExtent(int32_t orientation) override;
    void ConstrainSplit(int32_t orientation, int32_t& split) override;

    // Clears both links when the window is this leaf's; a null window raises
    // KRErrBadParameter.
    void DetachWindow(TKFWindoidPart* window);
    // A drag of the window's edge from the point (in screen coordinates): a sizer for
    // the split that borders this leaf is posted through the window.
    void StartSizing(const TKRPoint& point);
    // The drawers' name for StartSizing.
    void StartResize(const TKRPoint& screenPoint) { StartSizing(screenPoint); }

private:
    TKFWindoidPart* fWindow;
};

// Releases what out held and stores a new leaf holding the window (or none).
void KFNewLayoutLeaf(TKRCountedPtr<TKFLayoutElement>& out, TKFLayoutElement* parent,
                     TKFWindoidPart* window);
