// Reaching a channel's samples: tiles, rectangles that span tiles or leave the bounds
// (moved in, completed from the edge, or mirrored), depth conversion through the gamma
// tables, single samples between pixels, and moving the samples with the bounds.
#include <cmath>
#include <cstring>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/PixelConversionService.h"

namespace {

// Division rounded down, where C++ rounds toward zero: the quotient drops by one when there is a
// remainder and the signs differ. FloorDiv(-1, 256) is -1 and not 0, and FloorDiv(-256, 256) stays
// -1 because nothing remains.
int32_t FloorDiv(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint32_t BytesOf(uint8_t bits) { return bits >= 32 ? 4 : (bits == 16 ? 2 : 1); }

// A gamma outside 1 to 3.5 converts as 1.
const TKRGammaLookupTable* TableFor(float gamma)
{
    // Written as a negated range test so that a NaN, which fails both comparisons, also becomes 1.
    if (!(gamma >= 1.0f && gamma <= 3.5f))
        gamma = 1.0f;
    return KRGetGammaTable(gamma);
}

// n samples from one depth to another; reversed, each next sample goes one place left.
void CopySamples(const uint8_t* from, uint8_t fromBits, uint8_t* to, uint8_t toBits, int32_t n,
                 bool reverse, const TKRGammaLookupTable* table)
{
    const uint32_t fromBytes = BytesOf(fromBits), toBytes = BytesOf(toBits);
    // Equal depths in forward order need no table, so the run is copied whole and the gamma has no
    // effect.
    if (fromBits == toBits && !reverse) {
        std::memcpy(to, from, size_t(n) * fromBytes);
        return;
    }
    // When reversed, the caller passes the address where the first source sample lands, which is
    // the rightmost one of the run; the destination then steps back while the source steps
    // forward.
    const ptrdiff_t step = reverse ? -ptrdiff_t(toBytes) : ptrdiff_t(toBytes);
    for (int32_t i = 0; i < n; ++i, from += fromBytes, to += step) {
        if (fromBits == toBits) {
            std::memcpy(to, from, fromBytes);
        } else if (toBytes == 1) {
            // Samples are read and written through memcpy because a caller's buffer need not be
            // aligned for 16-bit access. The table is indexed by the full unsigned 16-bit value.
            uint16_t v;
            std::memcpy(&v, from, 2);
            *to = table->to8[v];
        } else {
            const uint16_t v = table->to16[*from];
            std::memcpy(to, &v, 2);
        }
    }
}

// A part of a locked rectangle: where it comes from inside the bounds, where it goes in
// the buffer (relative to the rectangle's corner) and whether it is mirrored.
struct TBlock {
    // In channel coordinates and, for the blocks built here, inside the bounds, so that its
    // samples can be looked up in tiles directly.
    TKRRect source;
    int32_t atX;
    int32_t atY;
    bool flipX;
    bool flipY;
    bool home; // taken from the bounds themselves, not a copy of them
};

struct TSpan {
    int32_t from, to; // inside the bounds
    // Offset of the piece from the low end of the range, which becomes the block's place in the
    // buffer.
    int32_t at;
    bool flip;
    bool home;
};

// The pieces of [low, high) over copies of [origin, origin + period), every second one
// mirrored when asked; counted by floor division, so negative ranges are covered too.
void Spans(int32_t low, int32_t high, int32_t origin, int32_t period, bool mirror,
           std::vector<TSpan>& out)
{
    // Needs a positive period; callers rule out empty bounds first. With origin 0, period 4 and
    // mirroring, [-3, 5) gives three pieces: source [0, 3) flipped at 0, [0, 4) at 3, and [3, 4)
    // flipped at 7. Position -1 thus shows sample 0 and position 4 shows sample 3, so the edge
    // sample repeats.
    for (int32_t x = low; x < high;) {
        const int32_t q = FloorDiv(x - origin, period);
        const int32_t base = origin + q * period;
        const int32_t end = high < base + period ? high : base + period;
        const int32_t a = x - base, b = end - base;
        TSpan span;
        span.at = x - low;
        // The low bit tells odd copies from even ones for negative q too: -1 AND 1 is 1 in two's
        // complement.
        span.flip = mirror && (q & 1);
        span.home = q == 0;
        // In a flipped copy the offsets a and b count from the far end, so they swap roles and
        // from stays below to.
        span.from = span.flip ? origin + period - b : origin + a;
        span.to = span.flip ? origin + period - a : origin + b;
        out.push_back(span);
        x = end;
    }
}

// Splits both axes independently and pairs each row piece with each column piece, so a rectangle
// over a corner of the bounds gives four blocks. The bounds must not be empty, since their sides
// are the periods.
void Blocks(const TKRRect& r, const TKRRect& bounds, bool mirror, std::vector<TBlock>& out)
{
    std::vector<TSpan> columns, rows;
    Spans(r.left, r.right, bounds.left, bounds.right - bounds.left, mirror, columns);
    Spans(r.top, r.bottom, bounds.top, bounds.bottom - bounds.top, mirror, rows);
    for (const TSpan& row : rows)
        for (const TSpan& column : columns)
            out.push_back(TBlock{TKRRect(column.from, row.from, column.to, row.to), column.at,
                                 row.at, column.flip, row.flip, column.home && row.home});
}

} // namespace

// ---- tiles

KRErr TKRImageChannel::LockTile(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                const TKRRect* rect)
{
    // Goes through the virtual function so that the partial and provider channels apply their own
    // rules to a plain tile lock too.
    return LockTileOfClass(index, flags, out, rect);
}

// Locks the tile at the channel's requested version. The rectangle is tile-local and serves here
// just to tell a partial write from a whole one; null stands for the whole tile. On success the
// caller owns the handle and must release it.
KRErr TKRImageChannel::LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                       const TKRRect* rect)
{
    out = nullptr;
    TKRTile* tile = GetTile(index);
    // Null both for an index past the table and for an empty entry in it.
    if (!tile)
        return KRErrBadParameter;
    // Writing part of a tile keeps the rest: it is read too.
    if ((flags & KRTileLockWrite) && rect && *rect != TKRRect(0, 0, fFormat.width, fFormat.height))
        flags |= KRTileLockRead;
    const KRErr status = GetStore()->LockTile(tile, flags & (KRTileLockRead | KRTileLockWrite),
                                              fRequestedVersion, out);
    // The handle gets the unclipped grid rectangle, which may reach past the channel's bounds at
    // the edge tiles.
    if (status >= 0)
        out->rect = GridRect(index);
    return status;
}

// Takes channel coordinates and finds the tile from the top left corner. A rectangle that crosses
// into another tile is refused, as one handle covers one tile.
KRErr TKRImageChannel::LockRectInTile(const TKRRect& rect, uint32_t flags, TKRTileHandle*& out)
{
    out = nullptr;
    uint32_t index;
    if (rect.IsEmpty() || TileIndexOfPoint(TKRPoint(rect.left, rect.top), index, nullptr) != 0)
        return KRErrNoImplementation;
    const TKRRect grid = GridRect(index);
    if (!grid.ContainsRect(rect))
        return KRErrNoImplementation;
    // The lock takes tile-local coordinates: with 256-wide tiles, left 300 in the tile that starts
    // at 256 becomes 44.
    TKRRect local = rect;
    local.Offset(-grid.left, -grid.top);
    return LockTileOfClass(index, flags, out, &local);
}

KRErr TKRImageChannel::ReleaseTile(TKRTileHandle* handle, bool changed)
{
    if (!handle)
        return KRErrNoImplementation;
    KRReleaseTileHandle(handle, changed);
    return KRNoErr;
}

// For handles that were just read, such as those from SampleAddress: the tile is released as
// unchanged.
void TKRImageChannel::ReleaseTileHandle(TKRTileHandle* handle)
{
    KRReleaseTileHandle(handle, false);
}

// The rectangle is tile-local, and source.data points at the sample for its top left corner;
// source.rect is not consulted. Rows are converted to the channel's depth straight into the locked
// tile.
KRErr TKRImageChannel::WriteTile(uint32_t index, const TKRChannelData& source, const TKRRect& rect)
{
    if (rect.IsEmpty() || !source.data)
        return KRErrInvalidArgument;
    TKRTileHandle* tile = nullptr;
    // Passing the rectangle makes a partial write lock for reading as well, which keeps the
    // samples around it.
    const KRErr status = LockTileOfClass(index, KRTileLockWrite, tile, &rect);
    if (status < 0)
        return status;
    // A depth of 0 in the source means the channel's own depth.
    const uint8_t bits = source.bitsPerSample ? source.bitsPerSample : fFormat.bitsPerSample;
    const TKRGammaLookupTable* table = TableFor(source.gamma);
    const uint32_t bytes = BytesOf(fFormat.bitsPerSample);
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        CopySamples(static_cast<const uint8_t*>(source.data) +
                        static_cast<ptrdiff_t>(source.rowBytes) * (y - rect.top),
                    bits,
                    static_cast<uint8_t*>(tile->data) + static_cast<ptrdiff_t>(tile->rowBytes) * y +
                        bytes * rect.left,
                    fFormat.bitsPerSample, rect.right - rect.left, false, table);
    return ReleaseTile(tile, true);
}

// Unlike WriteTile this takes channel coordinates. The rectangle must lie inside the bounds and
// inside one tile before it is turned into tile-local form.
KRErr TKRImageChannel::WriteRectInTile(const TKRRect& rect, const TKRChannelData& source)
{
    if (!fBounds.ContainsRect(rect))
        return KRErrNoImplementation;
    uint32_t index;
    if (TileIndexOfPoint(TKRPoint(rect.left, rect.top), index, nullptr) != 0)
        return KRErrNoImplementation;
    const TKRRect grid = GridRect(index);
    if (!grid.ContainsRect(rect))
        return KRErrNoImplementation;
    TKRRect local = rect;
    local.Offset(-grid.left, -grid.top);
    return WriteTile(index, source, local);
}

// On success the tile stays locked for as long as the pointer is in use, and the caller must pass
// the handle to ReleaseTileHandle. On failure the result is null.
void* TKRImageChannel::SampleAddress(int32_t x, int32_t y, TKRTileHandle*& out)
{
    out = nullptr;
    uint32_t index;
    if (TileIndexOfPoint(TKRPoint(x, y), index, nullptr) != 0 ||
        LockTileOfClass(index, KRTileLockRead, out, nullptr) < 0)
        return nullptr;
    // Tile sides are powers of two, so the mask gives the place in the tile for negative
    // coordinates too: with width 256, x = -1 is at 255.
    const int32_t inX = x & (fFormat.width - 1), inY = y & (fFormat.height - 1);
    // Rows are taken as width times bytes per sample apart, the same row size that Shift gives to
    // new tiles.
    return static_cast<uint8_t*>(out->data) +
           static_cast<ptrdiff_t>(inY * fFormat.width + inX) * fFormat.bytesPerSample;
}

// Asks the store about the tile under the point without locking it or touching its samples.
KRErr TKRImageChannel::TileState(const TKRPoint& point, bool& constant, uint32_t& value)
{
    uint32_t index;
    if (TileIndexOfPoint(point, index, nullptr) != 0 || !GetTile(index))
        return KRErrNoImplementation;
    value = 0;
    constant = GetStore()->GetConstant(GetTile(index), value);
    return KRNoErr;
}

// ---- rectangles

KRErr TKRImageChannel::LockRect(const TKRRect& asked, uint32_t flags, TKRChannelData& d)
{
    // Empty bounds must be refused before the moves below, which divide by the width and height.
    if (!fLaidOut || fBounds.IsEmpty())
        return KRErrBadParameter;
    if (asked.IsEmpty())
        return KRErrInvalidArgument;
    const bool edges = (flags & KRLockRectCompleteEdges) != 0;
    const bool mirror = (flags & KRLockRectMirror) != 0;
    TKRRect r = asked;
    if (!edges && !mirror) {
        // Moved by whole copies of the bounds until its corner lies inside them.
        const int32_t w = fBounds.right - fBounds.left, h = fBounds.bottom - fBounds.top;
        // With bounds 0 to 100, a rectangle from -30 to 20 moves to 70 to 120. Its corner is now
        // inside, and the part past 100 is taken from the opposite side by CopyOut.
        r.Offset(-FloorDiv(r.left - fBounds.left, w) * w, -FloorDiv(r.top - fBounds.top, h) * h);
    }
    const bool inside = fBounds.ContainsRect(r);
    TKRRect clip = r;
    clip.Intersect(fBounds, true);
    // The moved rectangle and the flags are kept because CommitRect and CopyBack work from them,
    // so callers must not alter them between lock and commit. The rectangle can differ from the
    // one asked for.
    d.rect = r;
    d.flags = flags;
    d.tile = nullptr;
    // With a caller's buffer both fields stay as the caller set them. CommitRect frees the data
    // whenever ownsBuffer is set, so it must be false for such a buffer.
    if (!(flags & KRLockRectCallerBuffer)) {
        d.data = nullptr;
        d.ownsBuffer = false;
    }
    // No sample of the channel lies in the rectangle, so there is no edge to extend. This succeeds
    // without filling anything; unless the caller brought a buffer, data is null and must be
    // checked.
    if (edges && !inside && clip.IsEmpty())
        return KRNoErr;
    // If the corner is outside the bounds this rectangle means nothing, but it is used below only
    // after the inside test.
    const TKRRect grid = [&] {
        uint32_t index = 0;
        TileIndexOfPoint(TKRPoint(r.left, r.top), index, nullptr);
        return GridRect(index);
    }();
    // A rectangle within one tile needs no buffer: the caller gets a pointer into the tile, and
    // writes land there at once.
    if (!(flags & (KRLockRectCopy | KRLockRectCallerBuffer)) && inside && grid.ContainsRect(r)) {
        uint32_t index = 0;
        TileIndexOfPoint(TKRPoint(r.left, r.top), index, nullptr);
        TKRRect local = r;
        local.Offset(-grid.left, -grid.top);
        TKRTileHandle* tile = nullptr;
        // The read and write bits are passed on unchanged as tile lock flags, so the two sets of
        // constants must agree in value.
        const KRErr status =
            LockTileOfClass(index, flags & (KRLockRectRead | KRLockRectWrite), tile, &local);
        if (status < 0)
            return status;
        d.tile = tile;
        // This is the row size of the whole tile, usually more than the rectangle's width, so
        // callers must step by rowBytes.
        d.rowBytes = tile->rowBytes;
        d.bitsPerSample = fFormat.bitsPerSample;
        d.data = static_cast<uint8_t*>(tile->data) +
                 static_cast<ptrdiff_t>(local.top) * tile->rowBytes +
                 local.left * fFormat.bytesPerSample;
        return status;
    }
    if (flags & KRLockRectCallerBuffer) {
        if (!d.data)
            return KRErrNullPointer;
        if (!d.bitsPerSample)
            d.bitsPerSample = fFormat.bitsPerSample;
    } else {
        // Computed in 64 bits because 65536 by 65536 one-byte samples would wrap to 0 in 32 bits
        // and pass the limit.
        const uint64_t bytes = uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top) *
                               uint64_t(fFormat.bytesPerSample);
        if (bytes > 0x7FFFFFFF)
            return KRErrOutOfMemory;
        // Running out of memory is reported as a status like the size limit above; other
        // exceptions go on to the caller.
        try {
            d.data = KRAllocate(static_cast<size_t>(bytes));
        } catch (const TKRException& e) {
            if (e.GetCode() != KRErrOutOfMemory)
                throw;
            return KRErrOutOfMemory;
        }
        d.ownsBuffer = true;
        d.bitsPerSample = fFormat.bitsPerSample;
        d.rowBytes = (r.right - r.left) * fFormat.bytesPerSample;
    }
    // The tables convert between 8 and 16 bits only. An allocated buffer took the channel's depth
    // above, so a difference can come only from a caller's buffer.
    if (d.bitsPerSample != fFormat.bitsPerSample &&
        (d.bitsPerSample > 16 || fFormat.bitsPerSample > 16)) {
        CommitRect(d, false);
        return KRErrInvalidArgument;
    }
    // Without the read flag the buffer is not filled from the channel. A caller that commits it as
    // changed must have written the whole rectangle, since the whole of it is copied back.
    if (!(flags & KRLockRectRead))
        return KRNoErr;
    const KRErr status = CopyOut(r, flags, d);
    if (status < 0)
        CommitRect(d, false);
    return status;
}

// Turns the rectangle into blocks inside the bounds, then walks each block tile by tile, locking
// one tile at a time and converting its rows into the buffer.
KRErr TKRImageChannel::CopyOut(const TKRRect& r, uint32_t flags, TKRChannelData& d)
{
    std::vector<TBlock> blocks;
    TKRRect clip = r;
    clip.Intersect(fBounds, true);
    // Edge completion wins over mirroring when both are asked for and the rectangle leaves the
    // bounds.
    const bool completing = (flags & KRLockRectCompleteEdges) && !fBounds.ContainsRect(r);
    if (completing)
        blocks.push_back(TBlock{clip, clip.left - r.left, clip.top - r.top, false, false, true});
    else
        Blocks(r, fBounds, (flags & KRLockRectMirror) != 0, blocks);
    const TKRGammaLookupTable* table = TableFor(d.gamma);
    const uint32_t outBytes = BytesOf(d.bitsPerSample);
    auto* base = static_cast<uint8_t*>(d.data);
    for (const TBlock& block : blocks) {
        const TKRRect& s = block.source;
        for (int32_t ty = s.top; ty < s.bottom;) {
            for (int32_t tx = s.left; tx < s.right;) {
                uint32_t index = 0;
                TileIndexOfPoint(TKRPoint(tx, ty), index, nullptr);
                const TKRRect grid = GridRect(index);
                TKRRect part = s;
                // What this tile holds of the block; the inner loop goes on at its right edge.
                part.Intersect(grid, true);
                TKRRect local = part;
                local.Offset(-grid.left, -grid.top);
                TKRTileHandle* tile = nullptr;
                const KRErr status = LockTileOfClass(index, KRTileLockRead, tile, &local);
                // Tiles copied earlier are already released, so no lock is left behind; LockRect
                // disposes of a buffer it allocated.
                if (status < 0)
                    return status;
                for (int32_t sy = part.top; sy < part.bottom; ++sy) {
                    // In a flipped block the first source row goes to the last row: for rows 0 to
                    // 2 at 0, source row 0 lands on 2 and row 2 on 0.
                    const int32_t y =
                        block.flipY ? block.atY + (s.bottom - 1 - sy) : block.atY + (sy - s.top);
                    // For a flipped block this is the place of the part's first sample, and
                    // CopySamples goes left from there.
                    const int32_t x = block.flipX ? block.atX + (s.right - 1 - part.left)
                                                  : block.atX + (part.left - s.left);
                    const uint8_t* from = static_cast<const uint8_t*>(tile->data) +
                                          static_cast<ptrdiff_t>(tile->rowBytes) * (sy - grid.top) +
                                          fFormat.bytesPerSample * (part.left - grid.left);
                    CopySamples(from, fFormat.bitsPerSample,
                                base + static_cast<ptrdiff_t>(d.rowBytes) * y + outBytes * x,
                                d.bitsPerSample, part.right - part.left, block.flipX, table);
                }
                ReleaseTile(tile, false);
                tx = part.right;
            }
            // Start of the next tile row: with 256-high tiles, 300 gives (1 + 1) * 256 = 512, cut
            // to the block's bottom.
            const int32_t rowEnd = ((ty >> fFormat.log2Height) + 1) << fFormat.log2Height;
            ty = rowEnd < s.bottom ? rowEnd : s.bottom;
        }
    }
    // Must follow the copying, since the made-up samples are derived from those inside the clip.
    if (completing)
        KRGetPixelConversionService()->CompleteEdges(d, clip);
    return KRNoErr;
}

// The reverse of CopyOut, driven by the rectangle and flags in the data. The source pointer stands
// for the rectangle's top left corner, even where that corner is outside the bounds.
KRErr TKRImageChannel::CopyBack(const TKRChannelData& d, const void* source)
{
    const TKRRect& r = d.rect;
    std::vector<TBlock> blocks;
    const bool edges = (d.flags & KRLockRectCompleteEdges) != 0;
    const bool mirror = (d.flags & KRLockRectMirror) != 0;
    if (edges || mirror) {
        // Only the samples that are the channel's own go back, not the made-up ones.
        TKRRect clip = r;
        clip.Intersect(fBounds, true);
        if (!clip.IsEmpty())
            blocks.push_back(
                TBlock{clip, clip.left - r.left, clip.top - r.top, false, false, true});
    } else {
        // Parts past the bounds go back to the samples they are copies of. If the rectangle is
        // larger than the bounds, a sample can be written more than once and the last block to
        // hold it wins.
        Blocks(r, fBounds, false, blocks);
    }
    const uint8_t bits = d.bitsPerSample ? d.bitsPerSample : fFormat.bitsPerSample;
    const TKRGammaLookupTable* table = TableFor(d.gamma);
    const uint32_t inBytes = BytesOf(bits);
    const auto* base = static_cast<const uint8_t*>(source);
    KRErr result = KRNoErr;
    for (const TBlock& block : blocks) {
        const TKRRect& s = block.source;
        for (int32_t ty = s.top; ty < s.bottom;) {
            for (int32_t tx = s.left; tx < s.right;) {
                uint32_t index = 0;
                TileIndexOfPoint(TKRPoint(tx, ty), index, nullptr);
                const TKRRect grid = GridRect(index);
                TKRRect part = s;
                part.Intersect(grid, true);
                TKRRect local = part;
                local.Offset(-grid.left, -grid.top);
                TKRTileHandle* tile = nullptr;
                const KRErr status = LockTileOfClass(index, KRTileLockWrite, tile, &local);
                // A tile that cannot be locked does not stop the others. The last failure is
                // returned, so an error here can mean that part of the rectangle was written.
                if (status < 0) {
                    result = status;
                } else {
                    for (int32_t sy = part.top; sy < part.bottom; ++sy) {
                        const int32_t y = block.atY + (sy - s.top);
                        const int32_t x = block.atX + (part.left - s.left);
                        CopySamples(base + static_cast<ptrdiff_t>(d.rowBytes) * y + inBytes * x,
                                    bits,
                                    static_cast<uint8_t*>(tile->data) +
                                        static_cast<ptrdiff_t>(tile->rowBytes) * (sy - grid.top) +
                                        fFormat.bytesPerSample * (part.left - grid.left),
                                    fFormat.bitsPerSample, part.right - part.left, false, table);
                    }
                    ReleaseTile(tile, true);
                }
                tx = part.right;
            }
            const int32_t rowEnd = ((ty >> fFormat.log2Height) + 1) << fFormat.log2Height;
            ty = rowEnd < s.bottom ? rowEnd : s.bottom;
        }
    }
    return result;
}

// Ends a LockRect. Samples go back only if the caller reports a change and had asked for a write
// lock; the lock or the owned buffer is given up either way.
KRErr TKRImageChannel::CommitRect(TKRChannelData& d, bool changed)
{
    const bool write = changed && (d.flags & KRLockRectWrite);
    // The samples are already in the tile, so releasing it is enough. Clearing the fields first
    // makes a second commit of the same data harmless.
    if (d.tile) {
        TKRTileHandle* tile = d.tile;
        d.tile = nullptr;
        d.data = nullptr;
        return ReleaseTile(tile, write);
    }
    KRErr status = KRNoErr;
    if (write && d.data)
        status = CopyBack(d, d.data);
    // Done after CopyBack has read the buffer, and also when it failed. A caller's own buffer is
    // left alone.
    if (d.ownsBuffer) {
        KRFree(d.data);
        d.data = nullptr;
        d.ownsBuffer = false;
    }
    return status;
}

// Writes without a prior lock, so the write flag is not needed; the edge and mirror flags still
// limit what goes back. A null source means the data's own buffer.
KRErr TKRImageChannel::WriteRect(const TKRChannelData& d, const void* source)
{
    if (!source)
        source = d.data;
    if (!source)
        return KRErrNullPointer;
    if (!fLaidOut || fBounds.IsEmpty())
        return KRErrBadParameter;
    if (d.rect.IsEmpty())
        return KRErrInvalidArgument;
    return CopyBack(d, source);
}

// ---- single samples

int32_t TKRImageChannel::SampleAt(float x, float y)
{
    // Floor and not truncation, so that the fraction is positive left of zero: -0.25 gives column
    // -1 and fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    // Weights are in steps of 1/16384, so 0.75 becomes 12288.
    int32_t wx = static_cast<int32_t>(std::lround((x - fx) * 16384.0f));
    int32_t wy = static_cast<int32_t>(std::lround((y - fy) * 16384.0f));
    // A fraction just under 1 can round up to a full 16384; it is carried to the next sample,
    // which keeps the weights below 16384.
    if (wx >= 16384) {
        ++ix;
        wx = 0;
    }
    if (wy >= 16384) {
        ++iy;
        wy = 0;
    }
    const uint8_t bits = fFormat.bitsPerSample;
    // 16-bit samples are read as signed here. The lane matters only for 32-bit samples, where it
    // picks one of the four bytes.
    auto read = [bits](const uint8_t* p, int lane) -> int32_t {
        if (bits == 8)
            return *p;
        if (bits == 16) {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        return p[lane];
    };
    const int lanes = bits >= 32 ? 4 : 1;
    // Exactly on a sample inside the bounds there is nothing to mix, so one tile read is enough.
    // If that read fails, the general path below is tried.
    if (wx == 0 && wy == 0 && fBounds.Contains(TKRPoint(ix, iy))) {
        TKRTileHandle* tile = nullptr;
        if (const auto* p = static_cast<const uint8_t*>(SampleAddress(ix, iy, tile))) {
            int32_t value = 0;
            if (lanes == 1) {
                value = read(p, 0);
            } else {
                std::memcpy(&value, p, 4);
            }
            ReleaseTileHandle(tile);
            return value;
        }
    }
    // With neither edge nor mirror flag, neighbours past the right or bottom edge come from the
    // opposite side. A failed lock gives 0, which callers cannot tell from a sample of 0.
    TKRChannelData d;
    if (LockRect(TKRRect(ix, iy, ix + 2, iy + 2), KRLockRectRead, d) < 0)
        return 0;
    const auto* base = static_cast<const uint8_t*>(d.data);
    const uint32_t bytes = BytesOf(bits);
    auto at = [&](int32_t dx, int32_t dy) {
        return base + static_cast<ptrdiff_t>(d.rowBytes) * dy + bytes * dx;
    };
    uint32_t packed = 0;
    int32_t result = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        // Both weights together scale by 2 to the 28th, so even an 8-bit 255 exceeds 32 bits. For
        // 10 and 20 with wx 8192 and wy 0, top is 245760, sum is 4026531840, and the shift by 28
        // gives 15.
        const int64_t top =
            int64_t(read(at(0, 0), lane)) * (16384 - wx) + int64_t(read(at(1, 0), lane)) * wx;
        const int64_t bottom =
            int64_t(read(at(0, 1), lane)) * (16384 - wx) + int64_t(read(at(1, 1), lane)) * wx;
        const int64_t sum = top * (16384 - wy) + bottom * wy;
        // Rounded to the nearest, halves away from zero.
        const int64_t v =
            sum >= 0 ? (sum + (int64_t(1) << 27)) >> 28 : -((-sum + (int64_t(1) << 27)) >> 28);
        if (lanes == 1)
            result = static_cast<int32_t>(v);
        else
            packed |= uint32_t(v & 0xFF) << (8 * lane);
    }
    CommitRect(d, false);
    return lanes == 1 ? result : static_cast<int32_t>(packed);
}

// ---- moving with the bounds

KRErr TKRImageChannel::Shift(int32_t dx, int32_t dy)
{
    // Either moves the bounds alone or rebuilds the tile table, depending on whether the samples
    // keep their places within the tiles.
    if (dx == 0 && dy == 0)
        return KRNoErr;
    TKRRect moved = fBounds;
    moved.Offset(dx, dy);
    // With 256-wide tiles a move by 512 leaves x AND 255 unchanged, and tile indexes count from
    // the left column, so the table stays valid. Nothing has to be copied either when the channel
    // is empty or not laid out.
    if (!fLaidOut || fBounds.IsEmpty() ||
        ((dx & (fFormat.width - 1)) == 0 && (dy & (fFormat.height - 1)) == 0)) {
        // A whole number of tiles: every sample keeps its place in its tile.
        fBounds = moved;
        return KRNoErr;
    }
    // Otherwise the samples are copied into tiles laid on the moved grid.
    const int16_t lw = fFormat.log2Width, lh = fFormat.log2Height;
    // The number of tiles can change with the position: with 256-wide tiles, 0 to 500 covers two
    // columns, but 100 to 600 covers three.
    const uint32_t perRow = uint32_t(((moved.right - 1) >> lw) - (moved.left >> lw) + 1);
    const uint32_t rows = uint32_t(((moved.bottom - 1) >> lh) - (moved.top >> lh) + 1);
    std::vector<TKRTile*> tiles(perRow * rows, nullptr);
    // New tiles that did not receive their samples.
    std::vector<uint32_t> lost;
    TKRTileStore* store = GetStore();
    for (uint32_t j = 0; j < tiles.size(); ++j) {
        const int32_t left = ((moved.left >> lw) + int32_t(j % perRow)) << lw;
        const int32_t top = ((moved.top >> lh) + int32_t(j / perRow)) << lh;
        TKRRect part(left, top, left + fFormat.width, top + fFormat.height);
        part.Intersect(moved, true);
        // Where the samples lie now. The old bounds and table must stay in place until the loop
        // ends, because LockRect reads through them.
        TKRRect from = part;
        from.Offset(-dx, -dy);
        tiles[j] = store->NewTile(fClient, &fNotifications, j, fFormat.TileBytes(),
                                  fFormat.width * fFormat.bytesPerSample, fRequestedVersion,
                                  fScratch, false);
        // The copy flag forces a separate buffer; the part may come from up to four old tiles.
        TKRChannelData samples;
        if (LockRect(from, KRLockRectRead | KRLockRectCopy, samples) < 0) {
            lost.push_back(j);
            continue;
        }
        TKRTileHandle* tile = nullptr;
        // Locked through the store because the new tile is not yet in the channel's table, where
        // LockTileOfClass would look for it.
        if (store->LockTile(tiles[j], KRTileLockRead | KRTileLockWrite, fRequestedVersion, tile) >=
            0) {
            for (int32_t y = part.top; y < part.bottom; ++y)
                std::memcpy(static_cast<uint8_t*>(tile->data) +
                                static_cast<ptrdiff_t>(tile->rowBytes) * (y - top) +
                                fFormat.bytesPerSample * (part.left - left),
                            static_cast<const uint8_t*>(samples.data) +
                                static_cast<ptrdiff_t>(samples.rowBytes) * (y - part.top),
                            size_t(part.right - part.left) * fFormat.bytesPerSample);
            KRReleaseTileHandle(tile, true);
        } else {
            lost.push_back(j);
        }
        CommitRect(samples, false);
    }
    // The old tiles can go only now, after the last read from them.
    for (TKRTile* tile : fTiles)
        store->FreeTile(tile);
    fTiles = tiles;
    fBounds = moved;
    fTilesPerRow = perRow;
    fTileRows = rows;
    fTileCount = perRow * rows;
    // The reset must come first, as it declares the whole new table valid; marks set before it
    // would be lost.
    if (fPartial) {
        fPartial->ResetTileState(fTileCount);
        for (uint32_t j : lost)
            fPartial->MarkForRebuild(j, fPartial->WholeTile());
    }
    return KRNoErr;
}
