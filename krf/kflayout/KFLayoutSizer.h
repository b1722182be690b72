// The drag of the edge between two panes: the mouse action that moves the split of
// one binary layout by how far the mouse has gone from where the drag began, along
// the layout's orientation. Points are in screen coordinates.
#pragma once

#include "kflayout/KFLayoutElement.h"
#include "parts/KFMouseAction.h"

class TKFWindoidPart;

// Where the sizer's errors are raised from.
constexpr const char* KFLayoutSizerSourcePath = "krf/kflayout/KFLayoutSizer";
enum : int32_t {
    KFLayoutSizerLineConstruct = 24,
    KFLayoutSizerLineTrack = 43,
};

class TKFLayoutSizer : public TKFMouseAction {
public:
    // The window whose edge is dragged and the layout whose split moves are both
    // required (KRErrBadParameter); the split now is where the drag starts from.
    TKFLayoutSizer(TKFWindoidPart* window, TKFLayoutElement* layout, int32_t childIndex,
                   int32_t orientation, const TKRPoint& point);
    ~TKFLayoutSizer() override;

    // Begin- and EndSizing of the layout at the first and last step; every move
    // between sets the split and redraws every window.
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    TKFWindoidPart* GetSizedWindow() const { return fSizedWindow.Get(); }
    TKFLayoutElement* GetSplitLayout() const { return fSplitLayout.Get(); }
    int32_t GetChildIndex() const { return fChildIndex; }
    int32_t GetOrientation() const { return fOrientation; }
    int32_t GetStartSplit() const { return fStartSplit; }

private:
    TKRCountedPtr<TKFWindoidPart> fSizedWindow;
    TKRCountedPtr<TKFLayoutElement> fSplitLayout;
    int32_t fChildIndex;
    int32_t fOrientation;
    int32_t fStartSplit;
};
