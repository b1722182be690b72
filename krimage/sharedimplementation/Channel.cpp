// Image channels: identity, attributes, layout, fills, duplicates and the two sides.
#include "sharedimplementation/Channel.h"

#include <climits>
#include <cstring>

#include "KRCriticalSectionLock.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "KRUnknownInterface.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/ColorConstants.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImageIterators.h"
#include "sharedimplementation/ImageResampler.h"
#include "sharedimplementation/PixelConversionService.h"

namespace {

// The names of channel kinds, one string per kind.
constexpr int16_t kChannelNames = 9000;

int32_t DataTypeOf(int32_t kind, uint8_t bits)
{
    // At 16 bits the kind decides: 1 to 13 get the colour type, anything else the plain 16-bit
    // one. At other depths the kind plays no part.
    if (bits == 16)
        return kind >= 1 && kind <= 13 ? KRDataTypeColour16 : KRDataType16;
    return bits == 8 ? KRDataType8 : KRDataTypeOther;
}

uint32_t TilesAcross(int32_t low, int32_t high, int16_t shift)
{
    if (high <= low)
        return 0;
    // Counts the grid cells touched by the half-open range from low to high, hence the high - 1.
    // The shift rounds down for negative numbers too: -10 to 300 with shift 7 touches cells -1 to
    // 2, so 4 tiles.
    return static_cast<uint32_t>(((high - 1) >> shift) - (low >> shift) + 1);
}

} // namespace

// ---- identity

KRErr TKRImageChannel::TIdentity::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return fOwner->QueryInterface(id, slot);
}

// The identity holds the channel's one reference count. It is itself a member of the channel, so
// the count is kept in a local: after fDestroy has run, no member may be touched.
uint32_t TKRImageChannel::TIdentity::Release()
{
    const int32_t count = DropReference();
    if (count == 0)
        fOwner->fDestroy(fOwner);
    return static_cast<uint32_t>(count);
}

// A new channel has no layout, no tiles and empty bounds until Layout is called. What differs by
// owner is only where its changes are posted.
TKRImageChannel::TKRImageChannel(IKRImage* owner)
    : fDestroy(&DestroyAs<TKRImageChannel>), fPartial(nullptr), fIdentity(this), fStorage(this),
      fNotifications(this), fDataType(KRDataTypeOther), fTilesPerRow(0), fTileRows(0),
      fTileCount(0), fBounds(0, 0, 0, 0), fLaidOut(0), fVisible(0), fSecondFlag(0),
      fActive(0), fDisplay{kKRColorOne, kKRColorZero, kKRColorZero}, fOpacity(kKRColorHalf),
      fRequestedVersion(KRTileCurrentVersion), fOwner(owner), fToldOfVersion(false)
{
    if (owner) {
        // A channel of an image hears what the image hears.
        if (owner->GetContentChannel(&fContent) != KRNoErr || !fContent ||
            owner->GetAttributeChannel(&fAttributes) != KRNoErr || !fAttributes)
            KRThrow(KRErrBadParameter, KRChannelSourceFile, __LINE__);
    } else {
        // Without an image the channel gets two change channels of its own, so listeners can still
        // register and PostChange has a target.
        KRNewChangeChannel(&fContent, KRAnonymousChannel);
        KRNewChangeChannel(&fAttributes, KRAnonymousChannel);
    }
}

// Hands the tiles back to the store while the client and the tile table still exist.
TKRImageChannel::~TKRImageChannel() { Reset(); }

void TKRImageChannel::Create(TKRCountedPtr<TKRImageChannel>& out, IKRImage* owner)
{
    TKRCountedPtrOut<TKRImageChannel>(&out).AdoptNew(new TKRImageChannel(owner));
}

// Returns a plain pointer. The reference taken by the query ends with this function, so the caller
// must hold its own reference to the object for as long as the result is used.
TKRImageChannel* TKRImageChannel::From(IKRUnknown* object)
{
    if (!object)
        return nullptr;
    TKRCountedPtr<TKRImageChannel> channel;
    if (object->QueryInterface(IID_KRImageChannelObject, &channel) != KRNoErr)
        return nullptr;
    return channel.Get();
}

KRErr TKRImageChannel::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // The slot is untyped: it must point to a counted pointer of exactly the interface that the id
    // names, because each branch casts it without any means of checking.
    if (!slot)
        return KRErrNullPointer;
    if (id == IID_IKRImageChannel) {
        TKRCountedPtrOut<IKRImageChannel>(static_cast<TKRCountedPtr<IKRImageChannel>*>(slot))
            .Assign(this);
    } else if (id == IID_IKRImageStorage) {
        TKRCountedPtrOut<IKRImageStorage>(static_cast<TKRCountedPtr<IKRImageStorage>*>(slot))
            .Assign(&fStorage);
    } else if (id == IID_IUnknown) {
        // The identity and storage sides forward their queries here, so asking any of them for
        // IUnknown yields this same object and pointers can be compared.
        TKRCountedPtrOut<IKRUnknown>(static_cast<TKRCountedPtr<IKRUnknown>*>(slot))
            .Assign(&fIdentity);
    } else if (id == IID_KRImageChannelObject) {
        TKRCountedPtrOut<TKRImageChannel>(static_cast<TKRCountedPtr<TKRImageChannel>*>(slot))
            .Assign(this);
    } else {
        return KRErrNoInterface;
    }
    return KRNoErr;
}

uint32_t TKRImageChannel::AddRef() { return fIdentity.AddRef(); }
uint32_t TKRImageChannel::Release() { return fIdentity.Release(); }

// ---- plain attributes

uint32_t TKRImageChannel::ByteCount(int32_t width, int32_t height)
{
    // Counts packed samples with no row padding: 100 by 50 at 2 bytes gives 10000.
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) *
           static_cast<uint32_t>(fFormat.bytesPerSample);
}

KRErr TKRImageChannel::GetContentChannel(TKRCountedPtr<IChangeChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtrOut<IChangeChannel>(out).Assign(fContent.Get());
    return KRNoErr;
}

KRErr TKRImageChannel::GetAttributeChannel(TKRCountedPtr<IChangeChannel>* out)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtrOut<IChangeChannel>(out).Assign(fAttributes.Get());
    return KRNoErr;
}

KRErr TKRImageChannel::GetBounds(TKRRect& out)
{
    out = fBounds;
    return KRNoErr;
}

KRErr TKRImageChannel::GetMaximumBounds(TKRRect& out)
{
    // Compare these edges one by one; right minus left does not fit in 32 bits.
    out = TKRRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    return KRNoErr;
}

KRErr TKRImageChannel::GetTileSize(TKRRect& out)
{
    out = TKRRect(0, 0, fFormat.width, fFormat.height);
    return KRNoErr;
}

// Gives the whole grid cell, not clipped to the bounds. The grid is anchored at coordinate 0
// rather than at the bounds' corner: with tiles 128 wide and bounds starting at x -10, tile 0
// covers -128 to 0 and tile 1 covers 0 to 128. The tests for zero avoid dividing by it when there
// is no layout.
TKRRect TKRImageChannel::GridRect(uint32_t index) const
{
    const int32_t column = fTilesPerRow ? static_cast<int32_t>(index % fTilesPerRow) : 0;
    const int32_t row = fTilesPerRow ? static_cast<int32_t>(index / fTilesPerRow) : 0;
    const int32_t left = ((fBounds.left >> fFormat.log2Width) + column) << fFormat.log2Width;
    const int32_t top = ((fBounds.top >> fFormat.log2Height) + row) << fFormat.log2Height;
    return TKRRect(left, top, left + fFormat.width, top + fFormat.height);
}

KRErr TKRImageChannel::TileRect(uint32_t index, TKRRect& out, const TKRRect* local)
{
    if (index >= fTileCount)
        return KRErrNoImplementation;
    const TKRRect grid = GridRect(index);
    out = grid;
    // A local rectangle is relative to the tile's own corner, so it is moved to the tile's place
    // on the grid before clipping.
    if (local) {
        out = *local;
        out.Offset(grid.left, grid.top);
    }
    // With bounds starting at x -10, the cell from -128 to 0 is cut to -10 to 0.
    out.Intersect(fBounds, true);
    return KRNoErr;
}

KRErr TKRImageChannel::TileIndexOfPoint(const TKRPoint& point, uint32_t& index, TKRPoint* origin)
{
    // Both terms are shifted before subtracting, which counts grid cells. The test is against
    // cells, not bounds: with bounds from x -10 and tiles 128 wide, x -100 still falls in column
    // 0.
    const int32_t column = (point.x >> fFormat.log2Width) - (fBounds.left >> fFormat.log2Width);
    const int32_t row = (point.y >> fFormat.log2Height) - (fBounds.top >> fFormat.log2Height);
    if (!fLaidOut || column < 0 || row < 0 || uint32_t(column) >= fTilesPerRow ||
        uint32_t(row) >= fTileRows)
        return KRErrNoImplementation;
    index = uint32_t(row) * fTilesPerRow + uint32_t(column);
    // The origin is measured from the first tile's corner, not in channel coordinates. Column 1
    // gives x 128 even where GridRect places that tile's left edge at 0.
    if (origin)
        *origin = TKRPoint(column * fFormat.width, row * fFormat.height);
    return KRNoErr;
}

KRErr TKRImageChannel::NewTileIterator(const TKRRect& rect, TKRCountedPtr<IKRTileIterator>* out)
{
    if (!out)
        return KRErrNullPointer;
    if (!fLaidOut)
        return KRErrNoImplementation;
    TKRTileIterator::Create(out, fBounds, fFormat, rect);
    return KRNoErr;
}

void TKRImageChannel::GetName(TKRString& out) { out = fName; }

void TKRImageChannel::SetName(const TKRString& name)
{
    fName = name;
    // Posted even when the name is the same as before, unlike the visible and active setters,
    // which stop when nothing changes.
    PostChange(fAttributes, KRChangeChannelAttributes, nullptr);
}

void TKRImageChannel::SetVisible(bool visible)
{
    const uint8_t value = visible ? 1 : 0;
    if (value == fVisible)
        return;
    fVisible = value;
    // Carries the bounds, so listeners learn which area to redraw; the active state below is
    // posted without a rectangle.
    PostChange(fAttributes, KRChangeChannelVisible, &fBounds);
}

void TKRImageChannel::SetActive(bool active)
{
    const uint8_t value = active ? 1 : 0;
    if (value == fActive)
        return;
    fActive = value;
    PostChange(fAttributes, active ? KRChangeChannelActive : KRChangeChannelInactive, nullptr);
}

void TKRImageChannel::GetDisplayColour(int16_t samples[3], int16_t& opacity)
{
    for (int i = 0; i < 3; ++i)
        samples[i] = fDisplay[i];
    opacity = fOpacity;
}

void TKRImageChannel::SetDisplayColour(const int16_t samples[3], int16_t opacity)
{
    for (int i = 0; i < 3; ++i)
        fDisplay[i] = samples[i];
    fOpacity = opacity;
    // Two changes go out: one for the attributes themselves, and one with the bounds because the
    // area looks different in the new colour.
    PostChange(fAttributes, KRChangeChannelAttributes, nullptr);
    PostChange(fAttributes, KRChangeChannelVisible, &fBounds);
}

bool TKRImageChannel::AcceptsChange(uint32_t kind)
{
    return kind == KRChangeChannelPixels || kind == KRChangeLayer;
}

void TKRImageChannel::PostChange(IChangeChannel* channel, uint32_t kind, const TKRRect* rect)
{
    if (!channel)
        return;
    if (!rect) {
        KRGetChangeManager()->PostChange(channel, kind, nullptr);
        return;
    }
    TKRCountedPtr<TKRChangeRecord> record;
    // The record keeps a reference to this channel as its subject. Its mask is 0, so its Accepts
    // turns no change down.
    TKRChangeRecord::Create(record, *rect, static_cast<IKRImageChannel*>(this), 0);
    KRGetChangeManager()->PostChange(channel, kind, record->AsRecord());
}

// Only announces that pixels changed; no tile is touched here.
KRErr TKRImageChannel::InvalidateRect(const TKRRect& rect)
{
    PostChange(fContent, KRChangeChannelPixels, &rect);
    return KRNoErr;
}

// ---- layout

bool TKRImageChannel::LayoutCommon(const TKRRect& bounds, const TKRChannelID& id,
                                   TKRTileStoreClient* client, TKRScratchFile* scratch,
                                   const TKRTileFormat& format)
{
    // A repeated layout is merely checked against the first. A null client matches whatever client
    // is in use, but the scratch file must be the same one, null included. Use Reset first to lay
    // the channel out differently.
    if (fLaidOut) {
        if (bounds != fBounds || id != fID || format != fFormat ||
            (client && client != fClient.Get()) || scratch != fScratch.Get())
            KR_THROW(1);
        return false;
    }
    // Holds a newly made client until fClient takes its own reference; the raw pointer alone would
    // not keep it alive.
    TKRCountedPtr<TKRTileStoreClient> own;
    if (!client) {
        KRGetTileStore()->NewClient(own);
        client = own.Get();
    }
    fClient = client;
    fScratch = scratch;
    fBounds = bounds;
    fID = id;
    fFormat = format;
    fDataType = DataTypeOf(id.kind, format.bitsPerSample);
    // Bounds of 300 by 200 at the origin with 128-pixel square tiles give 3 across and 2 down, so
    // 6 tiles. Empty bounds give 0, and the channel still counts as laid out.
    fTilesPerRow = TilesAcross(bounds.left, bounds.right, format.log2Width);
    fTileRows = TilesAcross(bounds.top, bounds.bottom, format.log2Height);
    fTileCount = fTilesPerRow * fTileRows;
    // The table starts with null entries; making the tiles is left to the caller, which is told to
    // do so by the true result.
    fTiles.assign(fTileCount, nullptr);
    fLaidOut = 1;
    return true;
}

void TKRImageChannel::NameFromKind()
{
    if (fID.kind == 0 || fID.kind == KRChannelUnnamed)
        return;
    TKRDynamicString name;
    KRGetIndexedStringCurrent(name, kChannelNames, fID.kind);
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(fID.instance));
    // The text for the kind may hold a placeholder: "A ^0" with instance 2 becomes "A 2". Going
    // through SetName also posts an attribute change.
    name.ReplaceAll(TKRString31("^0"), TKRString31(number), 0);
    SetName(name);
}

TKRTile* TKRImageChannel::MakeTile(uint32_t index, bool notValid)
{
    // The store receives the notification side together with the index, and TileChanged gets that
    // index back to find the rectangle. The table entry is overwritten without freeing what it
    // held, so it should be null beforehand.
    TKRTile* tile = GetStore()->NewTile(fClient, &fNotifications, index, fFormat.TileBytes(),
                                        fFormat.width * fFormat.bytesPerSample, fRequestedVersion,
                                        fScratch, notValid);
    fTiles[index] = tile;
    return tile;
}

void TKRImageChannel::Layout(const TKRRect& bounds, const TKRChannelID& id,
                             TKRTileStoreClient* client, TKRScratchFile* scratch,
                             const TKRTileFormat& format)
{
    // False means the same layout is already in place; making the tiles again would lose the
    // existing ones.
    if (!LayoutCommon(bounds, id, client, scratch, format))
        return;
    for (uint32_t i = 0; i < fTileCount; ++i)
        MakeTile(i, false);
    NameFromKind();
}

void TKRImageChannel::LayoutFromSize(int32_t width, int32_t height, const TKRChannelID& id,
                                     TKRTileStoreClient* client, TKRScratchFile* scratch,
                                     const TKRTileFormat& format)
{
    Layout(TKRRect(0, 0, width, height), id, client, scratch, format);
}

void TKRImageChannel::FreeTiles(bool ownOnly)
{
    TKRTileStore* store = GetStore();
    for (uint32_t i = 0; i < fTiles.size(); ++i) {
        if (!fTiles[i])
            continue;
        // Asking for own tiles only requires fPartial to be set, as its flags are read without a
        // check. Tiles not flagged as own keep their table entries.
        if (ownOnly && !(fPartial->fTileFlags[i] & KRPartialTileOwn))
            continue;
        // Without a store there is nothing to hand the tile to, but the entry is still cleared.
        if (store)
            store->FreeTile(fTiles[i]);
        fTiles[i] = nullptr;
    }
}

void TKRImageChannel::Reset()
{
    fScratch = nullptr;
    // Must come before the table is cleared and the client let go, since it walks the table to
    // find the tiles. Passing false means fPartial is not needed.
    FreeTiles(false);
    fTiles.clear();
    fTilesPerRow = fTileRows = fTileCount = 0;
    fBounds = TKRRect(0, 0, 0, 0);
    fLaidOut = 0;
    fID = TKRChannelID(KRChannelUnnamed, 0);
    fClient = nullptr;
}

// ---- fills

KRErr TKRImageChannel::Fill(uint32_t sample)
{
    // Spreads the sample over a 32-bit word, which is what FillTile takes: 0x80 at 8 bits becomes
    // 0x80808080, and 0x8000 at 16 bits becomes 0x80008000. At other depths the sample is used as
    // it is.
    uint32_t value = sample;
    if (fFormat.bitsPerSample == 8)
        value = (sample & 0xFF) * 0x01010101u;
    else if (fFormat.bitsPerSample == 16)
        value = (sample & 0xFFFF) * 0x00010001u;
    // Having no store counts as success, since there are no tiles to fill.
    TKRTileStore* store = GetStore();
    if (!store)
        return KRNoErr;
    // Held over the whole loop, so nobody else who takes the store's lock sees the channel half
    // filled.
    TKRCriticalSectionLock hold(store->GetLock());
    for (uint32_t i = fTileCount; i > 0; --i)
        if (fTiles[i - 1])
            store->FillTile(fTiles[i - 1], value);
    return KRNoErr;
}

KRErr TKRImageChannel::Clear()
{
    const uint8_t bits = fFormat.bitsPerSample;
    uint32_t value;
    // Picks one sample by data type and leaves the spreading to Fill. 65535 at 16 bits ends up as
    // 0xFFFFFFFF, while 0xFFFFFFFF is first masked down to the sample size. A type not listed
    // returns an error with the tiles untouched.
    switch (fDataType) {
    case 0:
        value = bits == 8 ? 255u : (bits == 16 ? uint32_t(kKRColorOne) : 0xFFFFFFFFu);
        break;
    case 13:
        value = uint32_t(kKRColorOne);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        value = 0xFFFFFFFFu;
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
        value = 65535;
        break;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        value = 255;
        break;
    default:
        return KRErrInvalidArgument;
    }
    return Fill(value);
}

// ---- duplicates and images

KRErr TKRImageChannel::Duplicate(TKRCountedPtr<IKRImageChannel>* out)
{
    // The copy shares this channel's store client, so the two also share its versions.
    return DuplicateWithStorage(out, fClient);
}

KRErr TKRImageChannel::DuplicateWithStorage(TKRCountedPtr<IKRImageChannel>* out,
                                            TKRTileStoreClient* client)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRImageChannel> copy;
    try {
        // Made without an owner, so the copy has its own change channels and is not heard by this
        // channel's image.
        Create(copy, nullptr);
    } catch (const TKRException& e) {
        // Running out of memory is not passed on as such: the copy stays null and the throw below
        // reports it as a bad parameter.
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
    }
    if (!copy)
        KRThrow(KRErrBadParameter, KRChannelSourceFile, __LINE__);
    // Carries over bounds, id, format and scratch file. The name is derived anew from the kind, so
    // one set with SetName is not copied, nor are the display colour and the visible and active
    // flags. A null client gives the copy a new one.
    copy->Layout(fBounds, fID, client, fScratch, fFormat);
    const uint32_t bytes = fFormat.TileBytes();
    for (uint32_t i = 0; i < fTileCount; ++i) {
        TKRTileHandle* from = nullptr;
        TKRTileHandle* to = nullptr;
        KRErr status = LockTileOfClass(i, KRTileLockRead, from, nullptr);
        if (status < 0)
            continue; // a tile this channel does not have stays the copy's blank one
        status = copy->LockTileOfClass(i, KRTileLockWrite, to, nullptr);
        if (status >= 0) {
            std::memcpy(to->data, from->data, bytes);
            copy->ReleaseTile(to, true);
        }
        // Released before the status is looked at, so a failed write lock does not leave the
        // source tile locked.
        ReleaseTile(from, false);
        if (status < 0)
            return status;
    }
    // Set only once the tiles are copied; an earlier return leaves the caller's pointer as it was.
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(copy->AsChannel());
    return KRNoErr;
}

KRErr TKRImageChannel::ToImage(TKRCountedPtr<IKRImage>* out)
{
    if (!out)
        return KRErrNullPointer;
    IKRImageResampler* resampler = KRGetImageResampler();
    if (!resampler || !fLaidOut)
        return KRErrBadParameter;
    TKRTileFormat format;
    resampler->GetTileFormat(format);
    const int32_t width = fBounds.right - fBounds.left;
    const int32_t height = fBounds.bottom - fBounds.top;
    TKRCountedPtr<TKRImage> image;
    TKRImage::Create(image);
    // The image starts at 0,0 whatever the channel's bounds are, and takes the resampler's tile
    // format, which may differ from the channel's in tile size and depth.
    image->Layout(0, 0, width, height, format, KRModeRGB, fScratch, fClient);
    IKRImage* target = image->AsImage();
    IKRPixelConversionService* service = KRGetPixelConversionService();
    TKRCountedPtr<IKRTileIterator> tiles;
    KRErr status = target->NewTileSetIterator(TKRRect(0, 0, width, height), nullptr, 0, &tiles);
    if (status != KRNoErr)
        return status;
    for (tiles->Begin(); tiles->HasCurrent(); tiles->Next()) {
        TKRRect part;
        tiles->GetRect(part);
        // The channel's samples of the part, wherever its own tiles lie.
        TKRRect from = part;
        // Image coordinates become channel coordinates: with bounds starting at x 50, the part
        // from 0 to 128 reads from 50 to 178.
        from.Offset(fBounds.left, fBounds.top);
        TKRChannelData samples;
        status = LockRect(from, KRLockRectRead | KRLockRectCopy, samples);
        if (status < 0)
            return status;
        TKRTileHandle* rgb[3] = {};
        TKRRect grid;
        status =
            target->LockTileSetRGB(tiles->GetIndex(), rgb, KRTileLockWrite | KRTileLockRead, &grid);
        if (status >= 0) {
            // The part's place in the target tiles, as tiles of their own.
            const int32_t x0 = part.left & (format.width - 1);
            // The mask gives the offset within a tile and relies on tile sides being powers of
            // two: with 128, a part starting at 300 lies 44 into its tile.
            const int32_t y0 = part.top & (format.height - 1);
            const int32_t bytes = format.bytesPerSample;
            TKRTileHandle places[3] = {};
            TKRTileHandle* targets[3] = {};
            for (int c = 0; c < 3; ++c) {
                // Works on copies of the handles, because the originals must reach ReleaseTileSet3
                // with their data pointers unmoved.
                places[c] = *rgb[c];
                places[c].data = static_cast<uint8_t*>(rgb[c]->data) +
                                 static_cast<ptrdiff_t>(y0) * rgb[c]->rowBytes + x0 * bytes;
                targets[c] = &places[c];
            }
            TKRTileHandle source = {};
            source.data = samples.data;
            source.rowBytes = samples.rowBytes;
            // The rectangle starts at 0,0 since the source and target pointers already point at
            // the part's first sample.
            service->ChannelToRGB(source, fFormat.bitsPerSample, targets, format.bitsPerSample,
                                  TKRRect(0, 0, part.right - part.left, part.bottom - part.top));
            target->ReleaseTileSet3(rgb, true);
        }
        // Runs even when the target tiles could not be locked, so the rectangle locked above is
        // given back before the error returns.
        CommitRect(samples, false);
        if (status < 0)
            return status;
    }
    TKRCountedPtrOut<IKRImage>(out).Assign(target);
    return KRNoErr;
}

// ---- the storage and notification sides

KRErr TKRImageChannel::TStorageSide::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return fOwner->QueryInterface(id, slot);
}
// Counting on the owner means that a reference to the storage side keeps the whole channel alive.
uint32_t TKRImageChannel::TStorageSide::AddRef() { return fOwner->AddRef(); }
uint32_t TKRImageChannel::TStorageSide::Release() { return fOwner->Release(); }

// Versions belong to the client, not to the channel, so a step begun here is shared with other
// users of that client, such as a copy from Duplicate. Before Layout and after Reset there is no
// client: the queries answer 0 and the other calls do nothing.
uint32_t TKRImageChannel::TStorageSide::BeginChange()
{
    return fOwner->fClient ? fOwner->fClient->BeginChange() : 0;
}

void TKRImageChannel::TStorageSide::EndChange()
{
    if (fOwner->fClient)
        fOwner->fClient->EndChange();
}

void TKRImageChannel::TStorageSide::DiscardBefore(uint32_t version)
{
    if (fOwner->fClient)
        fOwner->fClient->DiscardBefore(version);
}

void TKRImageChannel::TStorageSide::RevertTo(uint32_t version)
{
    if (fOwner->fClient)
        fOwner->fClient->RevertTo(version);
}

uint32_t TKRImageChannel::TStorageSide::GetCurrentVersion()
{
    return fOwner->fClient ? fOwner->fClient->GetCurrentVersion() : 0;
}

void TKRImageChannel::TStorageSide::SetCurrentVersion(uint32_t version)
{
    if (!fOwner->fClient)
        return;
    // Cleared before the call because VersionCrossed may set it during the call. A value left over
    // from an earlier move would suppress the invalidation below.
    fOwner->fToldOfVersion = false;
    fOwner->fClient->SetCurrentVersion(version);
    // Told by the store when the move crossed its versions; once is enough.
    if (!fOwner->fToldOfVersion)
        fOwner->InvalidateRect(fOwner->fBounds);
}

void TKRImageChannel::TNotificationSide::TileChanged(uint32_t index)
{
    TKRRect rect;
    // The area is clipped to the bounds. An index beyond the current layout is ignored, which
    // covers a channel that has been reset.
    if (fOwner->TileRect(index, rect, nullptr) == KRNoErr)
        fOwner->InvalidateRect(rect);
}

void TKRImageChannel::TNotificationSide::VersionCrossed()
{
    // Tells SetCurrentVersion that the whole area has already been announced.
    fOwner->fToldOfVersion = true;
    fOwner->InvalidateRect(fOwner->fBounds);
}

// Only the entries are cleared; the table's size and the layout stay. FreeTiles and Fill skip null
// entries, so a later Reset does not free a tile twice.
void TKRImageChannel::TNotificationSide::StoreGoingAway()
{
    // The store frees the tiles itself.
    for (TKRTile*& tile : fOwner->fTiles)
        tile = nullptr;
}
