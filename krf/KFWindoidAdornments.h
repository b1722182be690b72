// The parts a windoid wears around its content: title bar, side bar, resize box,
// frame and drop shadow. These are their first forms: node parts that are never
// written with the windoid, keep whatever bounds they are given and hold the few
// members the windoid calls; drawing and clicks come with the adornments themselves.
#pragma once

#include <cstdint>

#include "KFNodePart.h"

class TKFWindoidAdornment : public TKFNodePart {
public:
    TKFWindoidAdornment();
    // An adornment of this form does not place itself: it keeps its bounds.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
};

class TKFTitleBarAdornment : public TKFWindoidAdornment {
public:
    static void Create(TKRCountedPtr<TKFTitleBarAdornment>& out);

    bool HasCloseBox() const { return fHasCloseBox != 0; }
    void SetHasCloseBox(bool flag) { fHasCloseBox = flag; }
    bool IsTitleShown() const { return fTitleShown != 0; }
    void SetTitleShown(bool flag) { fTitleShown = flag; }
    // Measures the title again; counted so that a caller can see it happen.
    virtual void UpdateLayout();
    uint32_t CountLayoutUpdates() const { return fLayoutUpdates; }

private:
    uint8_t fHasCloseBox = 0;
    uint8_t fTitleShown = 0;
    uint32_t fLayoutUpdates = 0;
};

class TKFSideBarAdornment : public TKFWindoidAdornment {
public:
    static void Create(TKRCountedPtr<TKFSideBarAdornment>& out);
};

class TKFResizerAdornment : public TKFWindoidAdornment {
public:
    static void Create(TKRCountedPtr<TKFResizerAdornment>& out);
};

class TKFFrameAdornment : public TKFWindoidAdornment {
public:
    static void Create(TKRCountedPtr<TKFFrameAdornment>& out);
};

class TKFShadowAdornment : public TKFWindoidAdornment {
public:
    static void Create(TKRCountedPtr<TKFShadowAdornment>& out);

    // 'OptB' of the windoid's section.
    bool GetOptimizedBlur() const { return fOptimizedBlur != 0; }
    void SetOptimizedBlur(bool flag) { fOptimizedBlur = flag; }
    // Drops the cached pieces of the shadow; counted so that a caller can see it.
    void InvalidateCache() { ++fCacheInvalidations; }
    uint32_t CountCacheInvalidations() const { return fCacheInvalidations; }

private:
    uint8_t fOptimizedBlur = 0;
    uint32_t fCacheInvalidations = 0;
};
