// The three-pane split part: a node part over its parent's area in three panes, three
// bands (top, middle, bottom) or three columns (left, middle, right), the middle one of
// a fixed size and the outer two sharing the rest. Each pane is a plain node part and a
// child of the split part; parts added to the split part go into the middle pane. It
// draws nothing and has no tokens of its own. A part the registry makes has no panes
// until SetPanes gives them; until then it holds its children as a plain node part.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

constexpr const char* KFSplit3PartSourcePath = "krf/KFSplit3Part";

// The lines the split part's errors name.
enum : int32_t {
    KFSplit3LineAddWithoutPanes = 60,
    KFSplit3LinePaneIndex = 62,
    KFSplit3LineLayoutWithoutPanes = 75,
    KFSplit3LineLayoutWithoutParent = 78,
};

enum : int32_t {
    KFSplit3Bands = 0,
    KFSplit3Columns = 1,
};

class TKFSplit3Part : public TKFNodePart {
public:
    static const char kClassName[];
    enum { kPaneCount = 3, kMiddlePane = 1 };

    // No panes, orientation or middle size: what the registry makes.
    TKFSplit3Part();
    // Three new panes, added in order; neither the part nor its panes erase.
    TKFSplit3Part(int32_t orientation, int32_t middleSize);
    static void Create(TKRCountedPtr<TKFSplit3Part>& out);
    static void Create(TKRCountedPtr<TKFSplit3Part>& out, int32_t orientation, int32_t middleSize);
    ~TKFSplit3Part() override;

    // ---- overrides
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Into the middle pane; without panes as a plain node part.
    void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart) override;
    void AddChild(TKFLeafPart* part) override;

    // ---- the split part's own
    // Into pane 0 to 2.
    virtual void AddToPane(int32_t paneIndex, TKFLeafPart* part);
    // The part over its parent's local bounds, the panes in it.
    virtual void LayoutPanes();

    // Gives a part made without them its orientation, middle size and panes: its
    // children when they are exactly three node parts (the tree a full part writes),
    // else three new ones as the full constructor makes them.
    void SetPanes(int32_t orientation, int32_t middleSize);

    bool HasPanes() const { return fPanes[0] && fPanes[1] && fPanes[2]; }
    TKFNodePart* GetPane(int32_t index) const
    {
        return index >= 0 && index < kPaneCount ? fPanes[index].Get() : nullptr;
    }
    int32_t GetOrientation() const { return fOrientation; }
    int32_t GetMiddleSize() const { return fMiddleSize; }

private:
    void MakePanes();

    int32_t fOrientation;
    int32_t fMiddleSize;
    TKRCountedPtr<TKFNodePart> fPanes[kPaneCount];
};
