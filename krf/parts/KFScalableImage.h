// Artwork that fits rectangles of any size: up to four state images and a list of
// slices, each a piece of the artwork with constraints that keep it, move it with an
// edge or stretch it between two edges when the bounds change. Drawing fills each
// slice's laid-out rectangle with unscaled copies of its piece, cut at the right and
// bottom. Each slice has a function mask that tells the image's users which area it
// is (an arrow, a thumb, a close box); slices without one are neither drawn nor hit.
// Loaded from 'Body' resources.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "KRUIImageDisplay.h"
#include "parts/KFConstraints.h"

class IKFPart;
class IKRGraphicContext;

// One piece of the artwork: its source rectangle ('Rect'), its constraints ('Cstr')
// and its function mask ('Func'); the laid-out rectangle is where it draws now.
class TKFScalableImageSlice : public TKRStreamBased {
public:
    TKFScalableImageSlice();
    TKFScalableImageSlice(const TKRRect& bounds, const TKRRect& source,
                          const TKFConstraints& constraints, uint16_t function);
    TKFScalableImageSlice(const TKFScalableImageSlice&) = default;
    TKFScalableImageSlice& operator=(const TKFScalableImageSlice&) = default;
    virtual ~TKFScalableImageSlice() = default;

    // The laid-out rectangle back to the source rectangle (the natural size).
    void ResetBounds() { fBounds = fSource; }

    // 'Rect' left, top, right, bottom; 'Cstr'; 'Func' read signed, kept unsigned.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    int32_t GetImageOverride() const { return fImageOverride; }
    void SetImageOverride(int32_t index) { fImageOverride = index; }
    const TKRRect& GetBounds() const { return fBounds; }
    void SetBounds(const TKRRect& bounds) { fBounds = bounds; }
    const TKRRect& GetSource() const { return fSource; }
    const TKFConstraints& GetConstraints() const { return fConstraints; }
    uint16_t GetFunction() const { return fFunction; }

private:
    int32_t fImageOverride;
    TKRRect fBounds;
    TKRRect fSource;
    TKFConstraints fConstraints;
    uint16_t fFunction;
};

constexpr const char* KFScalableImageSourcePath = "krf/KFScalableImage";

class TKFScalableImage : public TKRCountedObject, public TKRStreamBased {
public:
    enum { kStateCount = 4 };

    TKFScalableImage();
    ~TKFScalableImage() override;
    static void Create(TKRCountedPtr<TKFScalableImage>& out);

    // Reads the 'Body' resource of the id from the chain of open files, once per id:
    // the slices are replaced, what the resource does not name keeps its value, and
    // the natural bounds are taken from the current state's image. A missing resource
    // is not looked for again; a read error is raised and leaves the id unstored.
    void LoadFromResource(int16_t id);
    // Lays the slices out for the bounds; false when they are the current ones.
    bool SetBounds(const TKRRect& bounds);
    // Grows the bounds by the change from oldRect to newRect. With a part, the slices'
    // rectangles before and after are invalidated in it, unless the new size is below
    // the natural one.
    void ResizeAndInvalidate(const TKRRect& oldRect, const TKRRect& newRect, IKFPart* part);
    void GetBounds(TKRRect& bounds) const;
    void Draw(IKRGraphicContext* context, const TKRRect& clip);
    // The OR of the functions of the slices whose laid-out rectangle holds the point.
    uint16_t HitTest(const TKRPoint& point) const;
    // The override of every slice that shares a bit with the mask; -1 for the state's.
    void SetSliceImageForFunction(uint16_t mask, int32_t imageIndex);
    // Between a window's rectangle and the rectangle of its artwork.
    void SubtractOffsets(TKRRect& rect) const;
    void AddOffsets(TKRRect& rect) const;

    // The bounds of the current state's image; empty without one.
    void GetNaturalBounds(TKRRect& bounds) const;

    // 'TLof', 'BRof', 'BImg', 'AImg', 'OImg', 'CImg', one 'Slce' per slice.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    int32_t GetState() const { return fState; }
    void SetState(int32_t state) { fState = state; }
    int16_t GetResourceID() const { return fResourceID; }
    TKRUIImageDisplay& GetStateImage(int32_t index) { return fStateImages[index]; }
    uint32_t CountSlices() const { return fSlices.GetCount(); }
    const TKFScalableImageSlice& GetSlice(uint32_t index) const { return fSlices[index]; }
    TKFScalableImageSlice& GetSlice(uint32_t index) { return fSlices[index]; }
    void AddSlice(const TKFScalableImageSlice& slice);
    const TKRPoint& GetTopLeftOffset() const { return fTopLeftOffset; }
    void SetTopLeftOffset(const TKRPoint& offset) { fTopLeftOffset = offset; }
    const TKRPoint& GetBottomRightOffset() const { return fBottomRightOffset; }
    void SetBottomRightOffset(const TKRPoint& offset) { fBottomRightOffset = offset; }

private:
    // The state image a slice draws from; null for an index outside 0 to 3.
    TKRUIImageDisplay* ImageForSlice(const TKFScalableImageSlice& slice);
    void InvalidateSlices(IKFPart* part);

    TKRUIImageDisplay fStateImages[kStateCount];
    TKRClassArray<TKFScalableImageSlice> fSlices;
    TKRPoint fTopLeftOffset;
    TKRPoint fBottomRightOffset;
    int32_t fState;
    int16_t fResourceID;
    TKRPoint fSize;
    TKRPoint fOrigin;
};
