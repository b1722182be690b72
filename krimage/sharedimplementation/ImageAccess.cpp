// The tiles and rectangles of an image's channels: tile geometry, the general operations
// on lists of channel indices and their forms for the RGB, RGBA, CMYK and CMYKA sets.
#include "KRException.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImageIterators.h"

namespace {

// A set's cached indices as a list (-1 is the missing channel's 0xFFFF).
struct TIndexList {
    // Five places are enough for the largest set, CMYK with alpha, so count must not pass 5.
    // Places from count onwards stay unset, and the list may only be read with the same count.
    uint16_t at[5];
    // The cast turns the signed cache entry -1 into 65535, which equals KRMissingChannel, so
    // LockTileSet recognises it and the range checks of the other operations refuse it.
    TIndexList(const int16_t* from, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            at[i] = static_cast<uint16_t>(from[i]);
    }
};

// A 16-bit sample has its own full value; every other depth gets all bits set, which is 255 in
// each byte of 8-bit samples.
uint32_t FullValueFor(uint8_t bits) { return bits == 16 ? KRTileFullValue : 0xFFFFFFFFu; }

} // namespace

// ---- geometry

KRErr TKRImage::GetTileSize(TKRRect& out)
{
    // Taken from the image's own format, so this works while the image has no channels, unlike the
    // lookups below that ask a channel.
    out = TKRRect(0, 0, fFormat.width, fFormat.height);
    return KRNoErr;
}

// The first channel answers for the whole image, which relies on the channels sharing one tile
// layout. With an empty channel list there is nobody to ask and the call fails with
// KRErrWrongState.
KRErr TKRImage::TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin)
{
    if (fChannels.GetCount() == 0)
        return KRErrWrongState;
    return fChannels[0]->TileIndexOfPoint(point, index, origin);
}

KRErr TKRImage::TileRect(uint32_t index, TKRRect& out, const TKRRect* local)
{
    if (fChannels.GetCount() == 0)
        return KRErrWrongState;
    return fChannels[0]->TileRect(index, out, local);
}

KRErr TKRImage::TileToGridRect(uint32_t index, const TKRRect& local, TKRRect& out)
{
    // Empty bounds have no tiles, and the tiles per row worked out below could then be zero and be
    // divided by.
    if (fBounds.IsEmpty())
        return KRErrNoImplementation;
    // The right edge is exclusive, hence the - 1. With tiles 64 wide and bounds from 70 to 200,
    // the columns run from 70 >> 6 = 1 to 199 >> 6 = 3, which makes 3 tiles per row.
    const uint32_t perRow = uint32_t(((fBounds.right - 1) >> fFormat.log2Width) -
                                     (fBounds.left >> fFormat.log2Width) + 1);
    out = local;
    // Tiles are numbered row by row. With 3 per row and 64 x 64 tiles, index 4 is column 1, row 1,
    // and the rectangle moves by (64, 64). The result counts from the corner of the first tile,
    // not from the image's origin.
    out.Offset(int32_t(index % perRow) * fFormat.width, int32_t(index / perRow) * fFormat.height);
    return KRNoErr;
}

KRErr TKRImage::PositionInTile(const TKRPoint& point, TKRPoint& out)
{
    // Negative coordinates are refused here, while RectInTile takes them and masks them.
    if (point.x < 0 || point.y < 0)
        return KRErrInvalidArgument;
    // The mask is a remainder that works because tile sides are powers of two: with a width of 64,
    // x = 70 gives 70 & 63 = 6.
    out = TKRPoint(point.x & (fFormat.width - 1), point.y & (fFormat.height - 1));
    return KRNoErr;
}

KRErr TKRImage::RectInTile(const TKRRect& rect, TKRRect& out)
{
    // Only the top left corner is wrapped into the tile; the size is kept. A rectangle that
    // crosses a tile edge therefore ends beyond the tile's width or height, and it is up to the
    // caller to pass one that fits, as LockTileSetAt demands.
    const int32_t left = rect.left & (fFormat.width - 1);
    const int32_t top = rect.top & (fFormat.height - 1);
    out = TKRRect(left, top, left + (rect.right - rect.left), top + (rect.bottom - rect.top));
    return KRNoErr;
}

KRErr TKRImage::TileRectOfPoint(int32_t x, int32_t y, TKRRect& out)
{
    uint32_t index;
    const KRErr status = TileIndexOfPoint(TKRPoint(x, y), index, nullptr);
    if (status != KRNoErr)
        return status;
    return TileRect(index, out, nullptr);
}

// ---- the general operations

KRErr TKRImage::LockRects(const TKRRect& rect, TKRChannelData* out, const uint16_t* indices,
                          uint32_t count, uint32_t flags)
{
    if (!out || !indices)
        return KRErrNullPointer;
    // Each out[i] belongs to indices[i]. It is all or nothing: the first failure undoes the
    // earlier locks and its status is returned.
    for (uint32_t i = 0; i < count; ++i) {
        KRErr status = KRErrWrongState;
        // A missing channel fails here even for reading; only LockTileSet puts a constant in its
        // place.
        if (indices[i] < fChannels.GetCount())
            status = fChannels[indices[i]]->LockRect(rect, flags, out[i]);
        if (status < 0) {
            // What was locked goes back unchanged.
            CommitRects(out, indices, i, false);
            return status;
        }
    }
    return KRNoErr;
}

KRErr TKRImage::CommitRects(TKRChannelData* data, const uint16_t* indices, uint32_t count,
                            bool changed)
{
    if (!data || !indices)
        return KRErrNullPointer;
    KRErr result = KRNoErr;
    // A failure does not stop the loop, so the remaining channels still get their rectangles back.
    // When several fail, the last failure is the one returned. LockRects relies on this to undo a
    // partial lock, where a count of 0 does nothing.
    for (uint32_t i = 0; i < count; ++i) {
        const KRErr status = indices[i] < fChannels.GetCount()
                                 ? fChannels[indices[i]]->CommitRect(data[i], changed)
                                 : KRErrWrongState;
        if (status < 0)
            result = status;
    }
    return result;
}

KRErr TKRImage::WriteRects(TKRChannelData* data, const uint16_t* indices, uint32_t count)
{
    if (!data || !indices)
        return KRErrNullPointer;
    KRErr result = KRNoErr;
    for (uint32_t i = 0; i < count; ++i) {
        // One record serves twice: it describes the rectangle to write, and its data pointer
        // supplies the samples. As in CommitRects, the other channels are still written after a
        // failure, so an error can mean a partly written set.
        const KRErr status = indices[i] < fChannels.GetCount()
                                 ? fChannels[indices[i]]->WriteRect(data[i], data[i].data)
                                 : KRErrWrongState;
        if (status < 0)
            result = status;
    }
    return result;
}

KRErr TKRImage::NewTileSetIterator(const TKRRect& rect, const uint16_t* indices, uint32_t count,
                                   TKRCountedPtr<IKRTileIterator>* out)
{
    if (!out)
        return KRErrNullPointer;
    // With a count of 0 these defaults stand, and the iterator walks the image's own bounds and
    // tiles.
    TKRRect bounds = fBounds;
    TKRRect size(0, 0, fFormat.width, fFormat.height);
    // One iterator can only step through channels whose tiles coincide, so every listed channel
    // must have the bounds and tile size of the first. They may differ from the image's own.
    for (uint32_t i = 0; i < count; ++i) {
        if (!indices || indices[i] >= fChannels.GetCount())
            return KRErrNoImplementation;
        TKRRect b, s;
        fChannels[indices[i]]->GetBounds(b);
        fChannels[indices[i]]->GetTileSize(s);
        if (i == 0) {
            bounds = b;
            size = s;
        } else if (b != bounds || s != size) {
            return KRErrNoImplementation;
        }
    }
    TKRTileFormat format = fFormat;
    // The channels agree with each other but not with the image, so a format is built from their
    // tile size. The loops find the exponents: a width of 64 gives lw = 6. The bits per sample
    // remain the image's.
    if (size.right != fFormat.width || size.bottom != fFormat.height) {
        int16_t lw = 0, lh = 0;
        while ((1 << lw) < size.right)
            ++lw;
        while ((1 << lh) < size.bottom)
            ++lh;
        format = TKRTileFormat::Make(lw, lh, fFormat.bitsPerSample);
    }
    TKRTileIterator::Create(out, bounds, format, rect);
    return KRNoErr;
}

KRErr TKRImage::LockTileSet(uint32_t index, TKRTileHandle** out, const uint16_t* indices,
                            uint32_t count, uint32_t flags, TKRRect* rect)
{
    if (!out || !indices)
        return KRErrNullPointer;
    // All entries are cleared before any lock, so after a failure those never reached are null as
    // well.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = nullptr;
    KRErr result = KRNoErr;
    for (uint32_t i = 0; i < count; ++i) {
        KRErr status;
        if (indices[i] == KRMissingChannel) {
            // A missing channel reads as full intensity and cannot be written.
            if (flags & KRTileLockWrite) {
                status = KRErrWrongState;
            } else {
                TKRTileStore* store = fClient ? fClient->GetStore() : nullptr;
                status = KRErrWrongState;
                if (store) {
                    TKRTile* tile = store->NewTile(fClient, nullptr, index, fFormat.TileBytes(),
                                                   fFormat.width * fFormat.bytesPerSample,
                                                   KRTileCurrentVersion, fScratch, false);
                    // The tile must be filled before it is locked and handed out, since the handle
                    // is for reading only.
                    store->FillTile(tile, FullValueFor(fFormat.bitsPerSample));
                    status = store->LockTile(tile, KRTileLockRead, KRTileCurrentVersion, out[i]);
                    // Freed when its lock goes.
                    store->FreeTile(tile);
                    // This tile was made outside any channel, so the handle's rectangle is filled
                    // in here from the tile index.
                    if (status >= 0)
                        TileRect(index, out[i]->rect, nullptr);
                }
            }
        } else if (indices[i] < fChannels.GetCount()) {
            status = fChannels[indices[i]]->LockTile(index, flags, out[i], nullptr);
        } else {
            status = KRErrWrongState;
        }
        if (status < 0) {
            // Entry i failed, so only the i tiles before it are released, unchanged. The pointers
            // are then cleared so that the caller cannot release them a second time.
            ReleaseTiles(out, i, false);
            for (uint32_t k = 0; k <= i; ++k)
                out[k] = nullptr;
            return status;
        }
        // A status above zero is not a failure: the tile stays locked and the loop goes on, and
        // the last such status is returned to the caller.
        if (status != KRNoErr)
            result = status;
    }
    if (rect)
        TileRect(index, *rect, nullptr);
    return result;
}

KRErr TKRImage::LockTileSetAt(const TKRRect& rect, TKRTileHandle** out, const uint16_t* indices,
                              uint32_t count, uint32_t flags, TKRRect* tileRect)
{
    if (!out || !indices)
        return KRErrNullPointer;
    uint32_t index, last;
    // Both opposite corners in one tile mean the whole rectangle is in it. The far corner is right
    // - 1, bottom - 1 because those edges are exclusive: with tiles 64 wide, 70 to 128 fits in one
    // column, but 60 to 70 touches two and is refused. The empty test comes first, as such a
    // rectangle has no last pixel.
    if (rect.IsEmpty() || TileIndexOfPoint(TKRPoint(rect.left, rect.top), index, nullptr) != 0 ||
        TileIndexOfPoint(TKRPoint(rect.right - 1, rect.bottom - 1), last, nullptr) != 0 ||
        last != index)
        return KRErrNoImplementation;
    return LockTileSet(index, out, indices, count, flags, tileRect);
}

KRErr TKRImage::ReleaseTiles(TKRTileHandle** tiles, uint32_t count, bool changed)
{
    if (!tiles)
        return KRErrNullPointer;
    // Null entries are skipped, so a set that is only partly filled can be passed. No channel
    // indices are needed, because each handle is released by itself.
    for (uint32_t i = 0; i < count; ++i)
        if (tiles[i])
            KRReleaseTileHandle(tiles[i], changed);
    return KRNoErr;
}

KRErr TKRImage::WriteTiles(uint32_t index, const TKRChannelData* sources, const uint16_t* indices,
                           uint32_t count, const TKRRect& rect)
{
    if (!sources || !indices)
        return KRErrNullPointer;
    KRErr result = KRNoErr;
    for (uint32_t i = 0; i < count; ++i) {
        // Source i goes to channel indices[i]. A missing channel yields KRErrWrongState, but the
        // others are still written and the last failure is returned.
        const KRErr status = indices[i] < fChannels.GetCount()
                                 ? fChannels[indices[i]]->WriteTile(index, sources[i], rect)
                                 : KRErrWrongState;
        if (status < 0)
            result = status;
    }
    return result;
}

KRErr TKRImage::WriteRectsInTile(const TKRRect& rect, const TKRChannelData* sources,
                                 const uint16_t* indices, uint32_t count)
{
    if (!sources || !indices)
        return KRErrNullPointer;
    KRErr result = KRNoErr;
    for (uint32_t i = 0; i < count; ++i) {
        // The same rules as WriteTiles, with the tile found by each channel from the rectangle
        // instead of given by index.
        const KRErr status = indices[i] < fChannels.GetCount()
                                 ? fChannels[indices[i]]->WriteRectInTile(rect, sources[i])
                                 : KRErrWrongState;
        if (status < 0)
            result = status;
    }
    return result;
}

// ---- the colour sets

KRErr TKRImage::CheckSet(bool cmyk, bool alpha)
{
    // Grey modes are neither RGB nor CMYK, so they fail for every set.
    if (!(cmyk ? IsCMYK() : IsRGB()))
        return KRErrWrongState;
    // Alpha is judged by the channels present, not by the mode's alpha bit: an image in mode RGB
    // that has been given an alpha channel passes for RGBA.
    if (alpha && CountChannels(TKRChannelID(KRChannelAlpha, 1)) == 0)
        return KRErrWrongState;
    return KRNoErr;
}

KRErr TKRImage::LockTileSetAtForm(const TKRRect& rect, TKRTileHandle** out, const int16_t* indices,
                                  uint32_t count, uint32_t flags, TKRRect* inTile)
{
    // A rectangle outside the bounds gives KRErrInvalidArgument; one inside them that spans
    // several tiles gets KRErrNoImplementation from LockTileSetAt.
    if (!fBounds.ContainsRect(rect))
        return KRErrInvalidArgument;
    // The caller receives the rectangle's position within the tile, not the tile's own rectangle,
    // which is why LockTileSetAt is passed null below. It is set before locking, so it is filled
    // in even when the lock fails.
    if (inTile)
        RectInTile(rect, *inTile);
    const TIndexList list(indices, count);
    return LockTileSetAt(rect, out, list.at, count, flags, nullptr);
}

// Generates the seven forms of one colour set, each passing the cached indices to the general
// operation. The commit and write forms first check mode and alpha through CheckSet; the lock
// forms go by the indices alone. COUNT must not exceed the length of the INDICES array.
#define KR_SET_FORMS(NAME, INDICES, COUNT, CMYK, ALPHA)                                            \
    KRErr TKRImage::LockRects##NAME(const TKRRect& rect, TKRChannelData* out, uint32_t flags)      \
    {                                                                                              \
        const TIndexList list(INDICES, COUNT);                                                     \
        return LockRects(rect, out, list.at, COUNT, flags);                                        \
    }                                                                                              \
    KRErr TKRImage::CommitRects##NAME(TKRChannelData* data, bool changed)                          \
    {                                                                                              \
        if (const KRErr refused = CheckSet(CMYK, ALPHA))                                           \
            return refused;                                                                        \
        const TIndexList list(INDICES, COUNT);                                                     \
        return CommitRects(data, list.at, COUNT, changed);                                         \
    }                                                                                              \
    KRErr TKRImage::WriteRects##NAME(TKRChannelData* data)                                         \
    {                                                                                              \
        if (const KRErr refused = CheckSet(CMYK, ALPHA))                                           \
            return refused;                                                                        \
        const TIndexList list(INDICES, COUNT);                                                     \
        return WriteRects(data, list.at, COUNT);                                                   \
    }                                                                                              \
    KRErr TKRImage::LockTileSet##NAME(uint32_t index, TKRTileHandle** out, uint32_t flags,         \
                                      TKRRect* rect)                                               \
    {                                                                                              \
        const TIndexList list(INDICES, COUNT);                                                     \
        return LockTileSet(index, out, list.at, COUNT, flags, rect);                               \
    }                                                                                              \
    KRErr TKRImage::LockTileSetAt##NAME(const TKRRect& rect, TKRTileHandle** out, uint32_t flags,  \
                                        TKRRect* inTile)                                           \
    {                                                                                              \
        return LockTileSetAtForm(rect, out, INDICES, COUNT, flags, inTile);                        \
    }                                                                                              \
    KRErr TKRImage::WriteTiles##NAME(uint32_t index, const TKRChannelData* sources,                \
                                     const TKRRect& rect)                                          \
    {                                                                                              \
        if (const KRErr refused = CheckSet(CMYK, ALPHA))                                           \
            return refused;                                                                        \
        const TIndexList list(INDICES, COUNT);                                                     \
        return WriteTiles(index, sources, list.at, COUNT, rect);                                   \
    }                                                                                              \
    KRErr TKRImage::WriteRectsInTile##NAME(const TKRRect& rect, const TKRChannelData* sources)     \
    {                                                                                              \
        if (const KRErr refused = CheckSet(CMYK, ALPHA))                                           \
            return refused;                                                                        \
        const TIndexList list(INDICES, COUNT);                                                     \
        return WriteRectsInTile(rect, sources, list.at, COUNT);                                    \
    }

// Each pair shares one cache with alpha last, so the set without alpha simply takes one entry
// fewer. If fRGBA[3] is -1, LockTileSetRGBA still succeeds for reading and alpha reads as full
// intensity, while locking for writing fails.
KR_SET_FORMS(RGB, fRGBA, 3, false, false)
KR_SET_FORMS(RGBA, fRGBA, 4, false, true)
KR_SET_FORMS(CMYK, fCMYKA, 4, true, false)
KR_SET_FORMS(CMYKA, fCMYKA, 5, true, true)

#undef KR_SET_FORMS

KRErr TKRImage::ReleaseTileSet3(TKRTileHandle** tiles, bool changed)
{
    return ReleaseTiles(tiles, 3, changed);
}
KRErr TKRImage::ReleaseTileSet4(TKRTileHandle** tiles, bool changed)
{
    return ReleaseTiles(tiles, 4, changed);
}
// Identical to the RGBA form, since releasing depends only on the number of handles.
KRErr TKRImage::ReleaseTileSet4CMYK(TKRTileHandle** tiles, bool changed)
{
    return ReleaseTiles(tiles, 4, changed);
}
KRErr TKRImage::ReleaseTileSet5(TKRTileHandle** tiles, bool changed)
{
    return ReleaseTiles(tiles, 5, changed);
}

namespace {

// Shared by the four access makers below. The mode names the set wanted, and is not compared here
// with the image's mode.
KRErr NewAccess(IKRImage* image, const TKRRect& rect, int32_t mode, uint32_t option,
                TKRCountedPtr<IKRColourSetAccess>* out)
{
    if (!out)
        return KRErrNullPointer;
    try {
        TKRColourSetAccess::Create(out, image, rect, mode, option);
    } catch (const TKRException& e) {
        // Only running out of memory becomes a status, KRErrCannotCreate. Any other exception
        // passes on to the caller, who must not assume these methods report every failure by their
        // result.
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return KRErrCannotCreate;
    }
    return KRNoErr;
}

} // namespace

KRErr TKRImage::NewRGBAccess(const TKRRect& rect, uint32_t option,
                             TKRCountedPtr<IKRColourSetAccess>* out)
{
    return NewAccess(this, rect, KRModeRGB, option, out);
}
KRErr TKRImage::NewRGBAAccess(const TKRRect& rect, uint32_t option,
                              TKRCountedPtr<IKRColourSetAccess>* out)
{
    return NewAccess(this, rect, KRModeRGBA, option, out);
}
KRErr TKRImage::NewCMYKAccess(const TKRRect& rect, uint32_t option,
                              TKRCountedPtr<IKRColourSetAccess>* out)
{
    return NewAccess(this, rect, KRModeCMYK, option, out);
}
KRErr TKRImage::NewCMYKAAccess(const TKRRect& rect, uint32_t option,
                               TKRCountedPtr<IKRColourSetAccess>* out)
{
    return NewAccess(this, rect, KRModeCMYKA, option, out);
}
