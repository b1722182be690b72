// The windoid's drop shadow: a blurred silhouette of the windoid kept in pieces, and a
// band round the client rectangle that resizes the windoid.
#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "KRBlurredMask.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRRegion.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Draws a blurred shadow behind a windoid from cached mask pieces and lets a band round the client
// rectangle resize it. ParentBoundsChanged sizes the shadow from the windoid's other own children.
// A change of size drops the cache, and the next DrawContent rebuilds it through UpdateCache and
// BuildPieces. With optimized blur the cache holds pieces from outside the client rectangle,
// otherwise one whole mask. GetEdgeMask turns a point into edge bits for hit testing, cursor
// choice and mouse down, so the three agree.
constexpr const char* kSourcePath = "krf/KFWindoidAdornments";
// Handed to KRThrow with the source path, so that the failures while building the cache can be
// told apart.
enum : int32_t {
    kLineNoPicture = 1350,
    kLineNoMask = 1358,
    kLineNoPieceBytes = 1393,
    kLineNoPieceRecord = 1405,
    kLineNoWholeMaskBytes = 1426,
};
constexpr int32_t kMaskScale = 2;

TKRRect UnionStart()
{
    TKRRect rect;
    rect.SetUnionStart();
    return rect;
}

} // namespace

TKFShadowAdornment::TKFShadowAdornment()
    : TKFShadowAdornment(TKRPoint(kDefaultOffset, kDefaultOffset), kDefaultBlurRadius,
                         kDefaultTransparency)
{
}

TKFShadowAdornment::TKFShadowAdornment(const TKRPoint& offset, int32_t blurRadius,
                                       float transparency)
    : TKFWindoidAdornment(0), fOffset(offset), fOptimizedBlur(1), fBlurRadius(blurRadius),
      fTransparency(transparency), fCacheValid(0)
{
}

TKFShadowAdornment::~TKFShadowAdornment() = default;

void TKFShadowAdornment::Create(TKRCountedPtr<TKFShadowAdornment>& out)
{
    TKRCountedPtrOut<TKFShadowAdornment>(&out).AdoptNew(new TKFShadowAdornment);
}

void TKFShadowAdornment::Create(TKRCountedPtr<TKFShadowAdornment>& out, const TKRPoint& offset,
                                int32_t blurRadius, float transparency)
{
    TKRCountedPtrOut<TKFShadowAdornment>(&out).AdoptNew(
        new TKFShadowAdornment(offset, blurRadius, transparency));
}

const char* TKFShadowAdornment::GetClassName() { return kClassName; }

bool TKFShadowAdornment::GetOptimizedBlur() { return fOptimizedBlur != 0; }

void TKFShadowAdornment::SetOptimizedBlur(bool flag)
{
    // The two modes keep different pieces, so a real change has to drop the cache; setting the
    // same value again spares the rebuild.
    if (flag == (fOptimizedBlur != 0))
        return;
    fOptimizedBlur = flag;
    InvalidateCache();
}

bool TKFShadowAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                             const TKRRect& newParentBounds, bool invalidate)
{
    if (TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr())) {
        TKRRect area = UnionStart();
        TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
        for (uint32_t i = 0; i < own.GetCount(); ++i) {
            // The shadow leaves itself out, or its own enlarged bounds would enter the union and
            // it would grow with each call.
            if (own[i] == this)
                continue;
            TKRRect child;
            own[i]->GetBoundsInParent(child);
            area.Union(child);
        }
        // Leaves room for the blur on each side. With children from 0 to 100 across, an offset of
        // 4 and a radius of 6, grow is 12 and the shadow runs from -8 to 116.
        const int32_t grow = 2 * fBlurRadius;
        SetBounds(TKRRect(area.left + fOffset.x - grow, area.top + fOffset.y - grow,
                          area.right + fOffset.x + grow, area.bottom + fOffset.y + grow),
                  invalidate, false);
    }
    return TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
}

void TKFShadowAdornment::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The size before and after decides about the cache. A move alone keeps it, because the pieces
    // are stored in local coordinates.
    TKRRect before;
    GetLocalBounds(before);
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    if (invalidate) {
        // Comes before InvalidateCache below, since the rectangles of the pieces on hand are what
        // must be redrawn. Without optimized blur at most the first piece counts, as in
        // DrawContent.
        const size_t count = fOptimizedBlur ? fPieces.size() : std::min<size_t>(fPieces.size(), 1);
        for (size_t i = 0; i < count; ++i)
            InvalidateRect(fPieces[i].bounds);
    }
    TKRRect after;
    GetLocalBounds(after);
    if (after.right - after.left != before.right - before.left ||
        after.bottom - after.top != before.bottom - before.top)
        InvalidateCache();
}

// Returns 0 for a point that should not resize: outside any windoid, on one that is not resizable,
// inside the client rectangle, beyond the band, or with optimized blur off.
uint32_t TKFShadowAdornment::GetEdgeMask(const TKRPoint& point)
{
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid || !windoid->GetWindowInfo().resizable)
        return 0;
    TKRRect client;
    windoid->GetClientRect(client);
    // The client rectangle comes in screen coordinates, while the point is local to the shadow.
    ScreenToLocalRect(client);
    if (client.Contains(point))
        return 0;
    TKRRect band = client;
    // A negative inset enlarges the rectangle by kResizeBand on each side.
    band.Inset(-kResizeBand, -kResizeBand);
    if (!band.Contains(point) || !fOptimizedBlur)
        return 0;
    // The bits add up at corners. For a client of 0,0 to 200,100 and a band wide enough, the point
    // (-2, 50) gives left alone and (-2, -2) gives left and top.
    uint32_t edges = 0;
    if (point.x > client.right)
        edges |= KFWindoidEdgeRight;
    if (point.y > client.bottom)
        edges |= KFWindoidEdgeBottom;
    if (point.x < client.left)
        edges |= KFWindoidEdgeLeft;
    if (point.y < client.top)
        edges |= KFWindoidEdgeTop;
    return edges;
}

bool TKFShadowAdornment::ContainsPoint(const TKRPoint& localPoint)
{
    TKRRect visible;
    GetVisibleRectLocal(visible);
    // Only the resize band counts as a hit; the rest of the shadow, though drawn, does not take
    // the point.
    return visible.Contains(localPoint) && GetEdgeMask(localPoint) != 0;
}

void TKFShadowAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    const uint32_t edges = GetEdgeMask(point);
    if (!edges) {
        result = TKFFlagPair(false, false);
        return;
    }
    // The resizing itself is left to the receiver of the request, which gets the edge bits to know
    // what to move.
    SendWindoidRequest(KFWindoidRequestResize, edges, point, event);
    result = TKFFlagPair(true, true);
}

int32_t TKFShadowAdornment::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    // Opposite corners share one diagonal cursor, since their edges move along the same line. No
    // edge, or a combination not listed, gives cursor 0.
    switch (GetEdgeMask(point)) {
    case KFWindoidEdgeTop:
    case KFWindoidEdgeBottom:
        cursorID = kVerticalCursorID;
        break;
    case KFWindoidEdgeLeft:
    case KFWindoidEdgeRight:
        cursorID = kHorizontalCursorID;
        break;
    case KFWindoidEdgeTop | KFWindoidEdgeLeft:
    case KFWindoidEdgeBottom | KFWindoidEdgeRight:
        cursorID = kFallingCursorID;
        break;
    case KFWindoidEdgeBottom | KFWindoidEdgeLeft:
    case KFWindoidEdgeTop | KFWindoidEdgeRight:
        cursorID = kRisingCursorID;
        break;
    default:
        cursorID = 0;
        break;
    }
    return 0;
}

void TKFShadowAdornment::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    // The value still has to be consumed, or the next read would begin inside it.
    case KFCode("BluR"):
        // The radius stays the one the shadow was made with.
        KRSkipTokenValue(stream);
        return;
    case KFCode("OptB"):
        fOptimizedBlur = KRReadTokenBool(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

namespace {

// A piece of the mask's rect, or a throw with the line for what could not be had.
TKFShadowAdornment::Piece CopyPiece(const TKRPixelBufferInfo* mask, const TKRRect& rect,
                                    int32_t lineNoBytes, bool& copied)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // Rounds each row up to a multiple of 4 bytes: a width of 13 gives 16, and a width of 16 stays
    // 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
    TKFShadowAdornment::Piece piece;
    piece.bounds = rect;
    // The extra byte keeps the request above zero for an empty rectangle. With nothrow a failure
    // comes back as null and can be reported with the caller's line.
    piece.bytes.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rowBytes) * height + 1]);
    if (!piece.bytes)
        KRThrow(KRErrOutOfMemory, kSourcePath, lineNoBytes);
    // The pixel record only points at the bytes, which the piece owns. Moving the piece hands over
    // the same block, so the pointer stays good.
    piece.pixels = TKRPixelBufferInfo(piece.bytes.get(), rowBytes, width, height, 8, 8, 1, true, 0);
    TKRPixelFX engine;
    const TKRRect whole(0, 0, width, height);
    // The rectangle also selects the source area, so the mask must share its origin with the
    // shadow's local coordinates.
    copied = engine.TransferPixels(&piece.pixels, &whole, mask, &rect, false, false);
    piece.pixels.extra = KRPixelKindMask;
    return piece;
}

} // namespace

void TKFShadowAdornment::UpdateCache()
{
    if (fCacheValid)
        return;
    // BuildPieces only appends, so old pieces must go first.
    fPieces.clear();
    // Failures end here, so that a shadow that cannot be made does not stop the drawing of the
    // windoid.
    try {
        BuildPieces();
    } catch (const TKRException&) {
        // What was made so far stays until the next invalidation.
    } catch (const std::exception&) {
    }
    // Set after a failed build as well, so that the rendering and blurring are not tried again at
    // each redraw.
    fCacheValid = 1;
}

void TKFShadowAdornment::BuildPieces()
{
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid)
        return;
    // The silhouette is taken from a picture of the windoid itself, so the shadow follows what the
    // windoid draws.
    std::unique_ptr<TKROffscreen> picture(windoid->RenderToOffscreen(true));
    if (!picture)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineNoPicture);
    std::unique_ptr<TKROffscreen> mask(
        KRCreateBlurredMask(picture->GetPixelMapConst(), nullptr, fBlurRadius, kMaskScale));
    // Only the mask is needed from here on; letting the picture go now frees its memory before the
    // pieces are allocated.
    picture.reset();
    if (!mask)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineNoMask);
    const TKRPixelBufferInfo* map = mask->GetPixelMapConst();

    if (!fOptimizedBlur) {
        bool copied = false;
        Piece whole = CopyPiece(map, TKRRect(0, 0, map->width, map->height),
                                kLineNoWholeMaskBytes, copied);
        try {
            fPieces.push_back(std::move(whole));
        } catch (const std::bad_alloc&) {
            KRThrow(KRErrOutOfMemory, kSourcePath, kLineNoWholeMaskBytes);
        }
        return;
    }
    // The client rectangle hides what lies under it: only the rim is kept.
    TKRRect local;
    GetLocalBounds(local);
    TKRRect client;
    windoid->GetClientRect(client);
    ScreenToLocalRect(client);
    TKRRegion rim;
    rim.SetRect(local);
    TKRRegion inside;
    inside.SetRect(client);
    // What remains may be several rectangles, for instance a strip above the client rectangle, one
    // at each side and one below, and each becomes a piece of its own.
    rim.Subtract(inside);
    TKRRegionIterator walk(&rim, nullptr);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        bool copied = false;
        Piece piece = CopyPiece(map, *r, kLineNoPieceBytes, copied);
        // A rectangle that could not be copied is left out, and the walk goes on with the others.
        if (!copied)
            continue;
        try {
            fPieces.push_back(std::move(piece));
        } catch (const std::bad_alloc&) {
            KRThrow(KRErrOutOfMemory, kSourcePath, kLineNoPieceRecord);
        }
    }
}

void TKFShadowAdornment::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFApplication* application = KFGetApplication();
    // Returns before UpdateCache, so no mask is built while this option is off.
    if (!application || !application->GetDisplayOptions().windowShow)
        return;
    TKRPixelFX engine;
    engine.transparency = fTransparency;
    UpdateCache();
    const size_t count = fOptimizedBlur ? fPieces.size() : std::min<size_t>(fPieces.size(), 1);
    for (size_t i = 0; i < count; ++i) {
        const Piece& piece = fPieces[i];
        TKRRect overlap = piece.bounds;
        // Only pieces that touch the update area are drawn; overlap is a copy, so the piece's own
        // bounds stay unchanged.
        if (!piece.bytes || !overlap.Intersect(update, true))
            continue;
        TKRRect source = piece.bounds;
        // The bytes of a piece begin at its own top left corner. Bounds of 10,110 to 110,120
        // therefore give a source of 0,0 to 100,10.
        source.Offset(-source.left, -source.top);
        context->DrawOffscreenMasked(&piece.pixels, source, piece.bounds, update, &engine, false,
                                     false);
    }
}
