// The parts a windoid wears around its content: title bar, side bar, resize box,
// frame and drop shadow. What they share is whole: they are never written with the
// windoid, each class chooses its mouse options, and a click becomes a request that
// the windoid carries out. The classes themselves are still first forms that keep
// whatever bounds they are given and hold the few members the windoid calls.
#pragma once

#include <cstdint>

#include "KFNodePart.h"

class TKRPlatformEvent;

class TKFWindoidAdornment : public TKFNodePart {
public:
    // Which of the two mouse options a class of adornment sets.
    enum : uint32_t {
        kInvalidatesWhole = 1, // 'MInv': redrawn whole as the mouse comes and goes
        kTakesMouse = 2,       // target mode 1
    };
    explicit TKFWindoidAdornment(uint32_t mouseOptions = 0);
    // Asks the windoid (the next responder) to act: the point is local and goes out in
    // screen coordinates; the event is only lent for the call.
    void SendWindoidRequest(int32_t request, uint32_t edges, const TKRPoint& localPoint,
                            TKRPlatformEvent* mouseDown);
    // An adornment of this form does not place itself: it keeps its bounds.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
};

class TKFTitleBarAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    TKFTitleBarAdornment();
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
    static const char kClassName[];
    TKFSideBarAdornment();
    static void Create(TKRCountedPtr<TKFSideBarAdornment>& out);
};

class TKFResizerAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    TKFResizerAdornment();
    static void Create(TKRCountedPtr<TKFResizerAdornment>& out);
};

class TKFFrameAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    TKFFrameAdornment();
    static void Create(TKRCountedPtr<TKFFrameAdornment>& out);
};

class TKFShadowAdornment : public TKFWindoidAdornment {
public:
    static const char kClassName[];
    TKFShadowAdornment();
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
