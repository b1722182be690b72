/*
 * Reads state images and slices from a 'Body' resource, lays the slices out for the wanted bounds
 * and tiles their pieces into a graphic context. LoadFromResource empties the slice list, has
 * ReadToken fill in images and slices, and starts from the natural bounds; SetBounds then works
 * out each slice's rectangle from its source and constraints. Drawing, hit testing and
 * invalidation use those laid-out rectangles, so the layout has to be current first. The current
 * state picks the image to draw from, unless a slice carries an override.
 */
#include "parts/KFScalableImage.h"

#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"

namespace {

// The position in this table is the state number. ReadToken and WriteTokens both go through it, so
// another order would attach stored images to other states.
constexpr uint32_t kStateImageKeys[TKFScalableImage::kStateCount] = {
    KFCode("BImg"), KFCode("AImg"), KFCode("OImg"), KFCode("CImg")};

// Gives the handle back on every path out.
class THandleRelease {
public:
    // The handle must not be null: the destructor releases it without a test.
    explicit THandleRelease(TKRResourceHandle* handle) : fHandle(handle) {}
    ~THandleRelease() { fHandle->Release(); }
    // A copy would release the same handle a second time.
    THandleRelease(const THandleRelease&) = delete;
    THandleRelease& operator=(const THandleRelease&) = delete;

private:
    TKRResourceHandle* fHandle;
};

// Saturates instead of wrapping: an origin of 2147483640 plus a width of 100 gives 2147483647, not
// a negative edge.
int32_t Clamp32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The first tile start at or before the clip's near edge, counted from start in
// steps of step (step > 0).
int64_t FirstTile(int64_t start, int64_t clipStart, int64_t step)
{
    if (clipStart <= start)
        return start;
    // The division drops the remainder, which keeps the tiles in step with start: start 10, clip
    // 47 and step 16 give 10 + 37 / 16 * 16 = 42, the tile from 42 to 58.
    return start + (clipStart - start) / step * step;
}

} // namespace

// ---- the slice

TKFScalableImageSlice::TKFScalableImageSlice()
    : fImageOverride(-1), fBounds(0, 0, 0, 0), fSource(0, 0, 0, 0), fFunction(0)
{
}

TKFScalableImageSlice::TKFScalableImageSlice(const TKRRect& bounds, const TKRRect& source,
                                             const TKFConstraints& constraints, uint16_t function)
    : fImageOverride(-1), fBounds(bounds), fSource(source), fFunction(function)
{
    // The override starts at -1, so a new slice follows the image's state.
    fConstraints.Assign(constraints);
}

uint32_t TKFScalableImageSlice::GetSectionKey() { return KFCode("Slce"); }

void TKFScalableImageSlice::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Rect"): {
        int32_t edges[4] = {};
        KRReadTokenLongArray(stream, 4, edges);
        // Only the source is read; the laid-out rectangle stays as it was until ResetBounds or
        // SetBounds.
        fSource = TKRRect(edges[0], edges[1], edges[2], edges[3]);
        return;
    }
    case KFCode("Cstr"):
        fConstraints.ReadBlock(stream);
        return;
    case KFCode("Func"):
        // The cast keeps the bits, so a mask with the top bit set survives: 0x8000 is stored as
        // -32768 and comes back as 0x8000.
        fFunction = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
}

void TKFScalableImageSlice::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    const int32_t edges[4] = {fSource.left, fSource.top, fSource.right, fSource.bottom};
    KRWriteLongArrayToken(stream, KFCode("Rect"), 4, edges);
    KRWriteStreamBasedBlock(fConstraints, stream, KFCode("Cstr"));
    // Signed, as it is read.
    KRWriteShortToken(stream, KFCode("Func"), static_cast<int16_t>(fFunction));
}

// ---- the image

TKFScalableImage::TKFScalableImage()
    : fTopLeftOffset(0, 0), fBottomRightOffset(0, 0), fState(0), fResourceID(-1), fSize(0, 0),
      fOrigin(0, 0)
{
}

TKFScalableImage::~TKFScalableImage() = default;

void TKFScalableImage::Create(TKRCountedPtr<TKFScalableImage>& out)
{
    TKRCountedPtrOut<TKFScalableImage>(&out).AdoptNew(new TKFScalableImage);
}

uint32_t TKFScalableImage::GetSectionKey() { return KFCode("Body"); }

void TKFScalableImage::AddSlice(const TKFScalableImageSlice& slice)
{
    // List order is also drawing order: a later slice paints over an earlier one where they
    // overlap.
    if (!fSlices.Append(slice))
        KRThrow(KRErrOutOfMemory, KFScalableImageSourcePath, __LINE__);
}

void TKFScalableImage::GetNaturalBounds(TKRRect& bounds) const
{
    bounds = TKRRect(0, 0, 0, 0);
    // SetState accepts any number, so the range is tested here before indexing; a state outside it
    // gives an empty rectangle.
    if (fState >= 0 && fState < kStateCount)
        fStateImages[fState].GetImageBounds(bounds);
}

void TKFScalableImage::GetBounds(TKRRect& bounds) const
{
    bounds = TKRRect(fOrigin.x, fOrigin.y, Clamp32(int64_t(fOrigin.x) + fSize.x),
                     Clamp32(int64_t(fOrigin.y) + fSize.y));
}

void TKFScalableImage::LoadFromResource(int16_t id)
{
    // The id starts at -1, so asking for -1 on a new image returns without a lookup.
    if (id == fResourceID)
        return;
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KFCode("Body"), id, handle, true) == KRNoErr && handle) {
        // Declared before the stream, so it is destroyed after it: the handle is held until the
        // stream over its bytes is gone.
        THandleRelease release(handle);
        // ReadToken appends, so slices of an earlier resource would otherwise stay in front of the
        // new ones.
        fSlices.SetCount(0);
        void* bytes = nullptr;
        int32_t length = 0;
        KRGetResourceTextBuffer(handle, bytes, length);
        TKRstrstreamFromBuffer stream(bytes, length, KRTranscoderMacRoman, 1);
        KRReadStreamBasedToken(*this, stream);
        // The stream sets only the sources; without this the slices would keep the empty
        // rectangles they were made with.
        for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
            fSlices[i].ResetBounds();
    }
    TKRRect natural;
    GetNaturalBounds(natural);
    fSize = TKRPoint(natural.right - natural.left, natural.bottom - natural.top);
    fOrigin = TKRPoint(natural.left, natural.top);
    // Stored last, so a read that raises does not make the next request for this id return early.
    fResourceID = id;
}

bool TKFScalableImage::SetBounds(const TKRRect& bounds)
{
    TKRRect current;
    GetBounds(current);
    if (current == bounds)
        return false;
    TKRRect natural;
    GetNaturalBounds(natural);
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i) {
        TKFScalableImageSlice& slice = fSlices[i];
        // Each layout starts from the source and the natural bounds, never from the previous
        // layout, so rounding does not build up over many resizes.
        TKRRect laid = slice.GetSource();
        TKFConstraints constraints(slice.GetConstraints());
        constraints.ResizeInParent(laid, natural, bounds, nullptr);
        // Moves the result to the origin of the bounds: with bounds starting at x = 20, a left
        // edge of 5 becomes 25.
        laid.Offset(bounds.left, bounds.top);
        slice.SetBounds(laid);
    }
    fOrigin = TKRPoint(bounds.left, bounds.top);
    const int64_t width = int64_t(bounds.right) - bounds.left;
    const int64_t height = int64_t(bounds.bottom) - bounds.top;
    // An inverted rectangle is stored with size 0: left 10 and right 4 give a width of -6, kept as
    // 0.
    fSize = TKRPoint(width < 0 ? 0 : Clamp32(width), height < 0 ? 0 : Clamp32(height));
    return true;
}

void TKFScalableImage::InvalidateSlices(IKFPart* part)
{
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
        part->InvalidateRect(fSlices[i].GetBounds());
}

void TKFScalableImage::ResizeAndInvalidate(const TKRRect& oldRect, const TKRRect& newRect,
                                           IKFPart* part)
{
    // Only the change of size counts, and the image keeps its own origin: a part going from 100 to
    // 130 wide makes a 90 wide image 120 wide. A mere move returns below.
    const int64_t dw =
        (int64_t(newRect.right) - newRect.left) - (int64_t(oldRect.right) - oldRect.left);
    const int64_t dh =
        (int64_t(newRect.bottom) - newRect.top) - (int64_t(oldRect.bottom) - oldRect.top);
    if (dw == 0 && dh == 0)
        return;
    const TKRRect target(fOrigin.x, fOrigin.y, Clamp32(int64_t(fOrigin.x) + fSize.x + dw),
                         Clamp32(int64_t(fOrigin.y) + fSize.y + dh));
    TKRRect natural;
    GetNaturalBounds(natural);
    // Below the natural size the slices overlap: the part redraws whole anyway.
    if (int64_t(target.right) - target.left < int64_t(natural.right) - natural.left ||
        int64_t(target.bottom) - target.top < int64_t(natural.bottom) - natural.top)
        part = nullptr;
    // The old rectangles have to be invalidated before SetBounds overwrites them, the new ones
    // after it.
    if (part)
        InvalidateSlices(part);
    SetBounds(target);
    if (part)
        InvalidateSlices(part);
}

TKRUIImageDisplay* TKFScalableImage::ImageForSlice(const TKFScalableImageSlice& slice)
{
    // An override of 2 draws from 'OImg' whatever the state; -1 follows the state.
    const int32_t index = slice.GetImageOverride() == -1 ? fState : slice.GetImageOverride();
    if (index < 0 || index >= kStateCount)
        return nullptr;
    return &fStateImages[index];
}

void TKFScalableImage::Draw(IKRGraphicContext* context, const TKRRect& clip)
{
    TKRSaveFont saveFont(context);
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i) {
        const TKFScalableImageSlice& slice = fSlices[i];
        // Such slices are still laid out and invalidated with the others.
        if (slice.GetFunction() == 0)
            continue;
        const TKRRect& source = slice.GetSource();
        const TKRRect& laid = slice.GetBounds();
        const int64_t w = int64_t(source.right) - source.left;
        const int64_t h = int64_t(source.bottom) - source.top;
        // Tiling by a step that is not positive would never end.
        if (w <= 0 || h <= 0)
            continue;
        TKRUIImageDisplay* image = ImageForSlice(slice);
        if (!image)
            continue;
        // Tiles wholly before the clip draw nothing: start at the first that reaches it.
        const int64_t bottom = laid.bottom < clip.bottom ? laid.bottom : clip.bottom;
        const int64_t right = laid.right < clip.right ? laid.right : clip.right;
        // The counters are 64-bit so that adding a step near the 32-bit limit cannot wrap and
        // restart the loop.
        for (int64_t y = FirstTile(laid.top, clip.top, h); y < bottom; y += h) {
            for (int64_t x = FirstTile(laid.left, clip.left, w); x < right; x += w) {
                const TKRRect whole(Clamp32(x), Clamp32(y), Clamp32(x + w), Clamp32(y + h));
                TKRRect dest = whole;
                if (!dest.Intersect(clip, true))
                    continue;
                if (dest.right > laid.right)
                    dest.right = laid.right;
                if (dest.bottom > laid.bottom)
                    dest.bottom = laid.bottom;
                if (dest.IsEmpty())
                    continue;
                // Each source edge moves by as much as its destination edge was cut, so both stay
                // the same size and nothing is scaled. With a source of 0 to 16 laid out from 10
                // to 50, tiles start at 10, 26 and 42; the last is cut from 58 to 50, so its
                // source ends at 16 - 8 = 8.
                const TKRRect src(source.left + (dest.left - whole.left),
                                  source.top + (dest.top - whole.top),
                                  source.right + (dest.right - whole.right),
                                  source.bottom + (dest.bottom - whole.bottom));
                image->DrawInRect(context, dest, src, &clip);
            }
        }
    }
}

uint16_t TKFScalableImage::HitTest(const TKRPoint& point) const
{
    uint16_t mask = 0;
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
        if (fSlices[i].GetBounds().Contains(point))
            mask |= fSlices[i].GetFunction();
    // Overlapping slices add up: masks 1 and 4 under one point give 5. Zero means no slice with a
    // function was hit.
    return mask;
}

void TKFScalableImage::SetSliceImageForFunction(uint16_t mask, int32_t imageIndex)
{
    // The index is not checked here; ImageForSlice turns a bad one into no image. Nothing is
    // invalidated either, so the caller has to get the area redrawn.
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
        if (fSlices[i].GetFunction() & mask)
            fSlices[i].SetImageOverride(imageIndex);
}

void TKFScalableImage::SubtractOffsets(TKRRect& rect) const
{
    rect.left -= fTopLeftOffset.x;
    rect.top -= fTopLeftOffset.y;
    rect.right -= fBottomRightOffset.x;
    rect.bottom -= fBottomRightOffset.y;
}

void TKFScalableImage::AddOffsets(TKRRect& rect) const
{
    // Undoes SubtractOffsets edge by edge: with a top-left offset of (4, 20), a left edge of 0
    // becomes -4 there and 0 again here.
    rect.left += fTopLeftOffset.x;
    rect.top += fTopLeftOffset.y;
    rect.right += fBottomRightOffset.x;
    rect.bottom += fBottomRightOffset.y;
}

// ---- tokens

void TKFScalableImage::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (int32_t i = 0; i < kStateCount; ++i) {
        if (key == kStateImageKeys[i]) {
            fStateImages[i].ReadBlock(stream);
            return;
        }
    }
    switch (key) {
    case KFCode("TLof"):
        fTopLeftOffset = KRReadTokenPoint(stream);
        return;
    case KFCode("BRof"):
        fBottomRightOffset = KRReadTokenPoint(stream);
        return;
    case KFCode("Slce"): {
        TKFScalableImageSlice slice;
        // Read whole before it is added, so an error partway leaves no half-read slice in the
        // list.
        slice.ReadBlock(stream);
        AddSlice(slice);
        return;
    }
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
}

void TKFScalableImage::WriteTokens(TKRiostream& stream)
{
    // State, size, origin, overrides and laid-out rectangles are not written; they belong to the
    // running image. Slices go out in list order, which keeps the drawing order on reading.
    TKRStreamBased::WriteTokens(stream);
    KRWritePointToken(stream, KFCode("TLof"), fTopLeftOffset);
    KRWritePointToken(stream, KFCode("BRof"), fBottomRightOffset);
    for (int32_t i = 0; i < kStateCount; ++i)
        KRWriteStreamBasedBlock(fStateImages[i], stream, kStateImageKeys[i]);
    for (uint32_t i = 0; i < fSlices.GetCount(); ++i)
        KRWriteStreamBasedBlock(fSlices[i], stream, KFCode("Slce"));
}
