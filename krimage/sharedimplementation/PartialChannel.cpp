// Partial channels, whose tiles are valid by rectangle, and provider channels, whose
// missing or invalid tiles a provider makes on demand.
#include "KRException.h"
#include "sharedimplementation/Channel.h"

namespace {

// Stands for no tile being made; an index below fTileCount can never reach this value.
constexpr uint32_t kNotProviding = 0xFFFFFFFF;

} // namespace

// ---- partial channels

TKRPartialChannel::TKRPartialChannel(IKRImage* owner) : TKRImageChannel(owner), fNewTilesNotValid(1)
{
    // Each constructor in the chain sets this for its own class; the most derived one runs last,
    // so its setting stays.
    fDestroy = &DestroyAs<TKRPartialChannel>;
    fPartial = this;
}

TKRPartialChannel::~TKRPartialChannel() { Reset(); }

void TKRPartialChannel::Create(TKRCountedPtr<TKRPartialChannel>& out, IKRImage* owner)
{
    TKRCountedPtrOut<TKRPartialChannel>(&out).AdoptNew(new TKRPartialChannel(owner));
}

void TKRPartialChannel::Layout(const TKRRect& bounds, const TKRChannelID& id,
                               TKRTileStoreClient* client, TKRScratchFile* scratch,
                               const TKRTileFormat& format)
{
    LayoutPartial(bounds, id, client, scratch, format, true);
}

void TKRPartialChannel::LayoutPartial(const TKRRect& bounds, const TKRChannelID& id,
                                      TKRTileStoreClient* client, TKRScratchFile* scratch,
                                      const TKRTileFormat& format, bool create)
{
    if (!LayoutCommon(bounds, id, client, scratch, format))
        return;
    // Its tiles are made again on demand: they need no history.
    fRequestedVersion = KRTileOutsideHistory;
    // Every tile starts marked as a whole, so even one created below cannot be read until a writer
    // has locked it. Without create the pointers stay null and LockPartial makes each tile at its
    // first write.
    fTileFlags.assign(fTileCount, KRPartialTileRebuild);
    fRebuild.assign(fTileCount, WholeTile());
    if (create)
        for (uint32_t i = 0; i < fTileCount; ++i) {
            MakeTile(i, fNewTilesNotValid != 0);
            fTileFlags[i] |= KRPartialTileOwn;
        }
    NameFromKind();
}

void TKRPartialChannel::Reset()
{
    // The flags are empty before a layout and after a reset, so a second call, such as the
    // destructor's after an explicit one, skips the tiles.
    if (!fTileFlags.empty()) {
        FreeTiles(true);
        for (uint32_t i = 0; i < fTiles.size(); ++i) {
            fTileFlags[i] &= ~(KRPartialTileOwn | 0x0F);
            // A tile that is not the channel's own is not the channel's to free.
            fTiles[i] = nullptr;
        }
    }
    // The loop above has set the tile pointers to null, so the base reset cannot reach a tile
    // belonging to another channel.
    TKRImageChannel::Reset();
    fTileFlags.clear();
    fRebuild.clear();
}

uint8_t TKRPartialChannel::GetTileFlags(uint32_t index) const
{
    return index < fTileFlags.size() ? fTileFlags[index] : 0;
}

TKRRect TKRPartialChannel::GetRebuildRect(uint32_t index) const
{
    return index < fRebuild.size() ? fRebuild[index] : TKRRect(0, 0, 0, 0);
}

void TKRPartialChannel::MarkForRebuild(uint32_t index, const TKRRect& local)
{
    // The rectangle is relative to the tile's own corner. An empty one must not set the flag, as
    // nothing would need making.
    if (index >= fTileFlags.size() || local.IsEmpty())
        return;
    if (fTiles[index])
        GetStore()->ClearConstant(fTiles[index]);
    // Joined with what was marked before: a part not rebuilt yet stays marked.
    if ((fTileFlags[index] & KRPartialTileRebuild) && !fRebuild[index].IsEmpty())
        fRebuild[index].Union(local);
    else
        fRebuild[index] = local;
    fTileFlags[index] |= KRPartialTileRebuild;
}

void TKRPartialChannel::ResetTileState(uint32_t count)
{
    // All tiles become the channel's own and valid. The count must cover fTileCount, because
    // LockPartial checks an index against that and not against these arrays.
    fTileFlags.assign(count, KRPartialTileOwn);
    fRebuild.assign(count, TKRRect(0, 0, 0, 0));
}

KRErr TKRPartialChannel::LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                         const TKRRect* rect)
{
    return LockPartial(index, flags, out, rect);
}

KRErr TKRPartialChannel::LockPartial(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                     const TKRRect* rect)
{
    out = nullptr;
    if (index >= fTileCount)
        return KRErrBadParameter;
    const bool write = (flags & KRTileLockWrite) != 0;
    const TKRRect wanted = rect ? *rect : WholeTile();
    // Writing part of a tile must keep the pixels around it, so the old contents are needed as
    // well; a whole-tile write replaces everything.
    if (write && wanted != WholeTile())
        flags |= KRTileLockRead;
    TKRTile* tile = fTiles[index];
    const bool marked = (fTileFlags[index] & KRPartialTileRebuild) != 0;
    // Only an overlap with the marked part matters: with 0,0-16,16 marked, a read of 32,32-48,48
    // still succeeds. A read that is refused returns KRErrBadParameter, which the provider channel
    // takes as the sign to make the tile.
    if (!tile || (marked && wanted.Intersects(fRebuild[index]))) {
        // What is not there yet cannot be read; a writer makes it.
        if (!write)
            return KRErrBadParameter;
        // The writer takes on the whole marked part: the mark goes before the lock, even if the
        // wanted rectangle covers only some of it.
        fTileFlags[index] &= ~KRPartialTileRebuild;
        fRebuild[index] = TKRRect(0, 0, 0, 0);
        if (!tile) {
            tile = MakeTile(index, fNewTilesNotValid != 0);
            fTileFlags[index] |= KRPartialTileOwn;
        }
    }
    TKRTileStore* store = GetStore();
    const KRErr status =
        store->LockTile(tile, flags & (KRTileLockRead | KRTileLockWrite), fRequestedVersion, out);
    // The mark removed above comes back for the whole tile, and the returned status tells the
    // writer that the old pixels cannot be relied on.
    if (status == KRTileNeedsRebuild && write) {
        // The store's record is not valid either: the whole tile is to be made.
        store->ClearConstant(tile);
        fTileFlags[index] |= KRPartialTileRebuild;
        fRebuild[index] = WholeTile();
    }
    // The handle gets the tile's place in the channel's grid, not the rectangle that was asked
    // for.
    if (status >= 0)
        out->rect = GridRect(index);
    return status;
}

// ---- provider channels

TKRProviderChannel::TKRProviderChannel(IKRImage* owner, IKRTileProvider* provider)
    : TKRPartialChannel(owner), fProvider(provider), fProviding(kNotProviding)
{
    fDestroy = &DestroyAs<TKRProviderChannel>;
}

TKRProviderChannel::~TKRProviderChannel() {}

void TKRProviderChannel::Create(TKRCountedPtr<TKRProviderChannel>& out, IKRImage* owner,
                                IKRTileProvider* provider)
{
    TKRCountedPtrOut<TKRProviderChannel>(&out).AdoptNew(new TKRProviderChannel(owner, provider));
}

KRErr TKRProviderChannel::InvalidateRect(const TKRRect& rect)
{
    for (uint32_t i = 0; i < fTileCount; ++i) {
        // A tile not made yet needs no mark, since its first lock has it made whole.
        if (!fTiles[i])
            continue;
        const TKRRect grid = GridRect(i);
        TKRRect part = rect;
        part.Intersect(grid, true);
        if (part.IsEmpty())
            continue;
        // Marks are kept relative to the tile: a rectangle from 60 to 80 over a tile starting at
        // 64 is cut to 64-80 and stored as 0-16.
        part.Offset(-grid.left, -grid.top);
        MarkForRebuild(i, part);
    }
    return KRNoErr;
}

KRErr TKRProviderChannel::LockTileOfClass(uint32_t index, uint32_t flags, TKRTileHandle*& out,
                                          const TKRRect* rect)
{
    // The provider's own lock of the tile it is making is a plain partial one.
    if (fProviding == index)
        return LockPartial(index, flags, out, rect);
    // The plain lock is tried first, so the provider is called only for a tile that is missing,
    // marked or reported as needing a rebuild.
    KRErr status = LockPartial(index, flags, out, rect);
    if (status != KRErrBadParameter && status != KRTileNeedsRebuild)
        return status;
    // KRErrBadParameter also stands for a bad index, which no provider can make good, so that case
    // is sorted out here.
    if (index >= fTileCount)
        return status;
    if (status == KRTileNeedsRebuild) {
        // This status came with a handle. It is released before the provider locks the same tile
        // again, and the whole tile is marked because none of it is valid.
        ReleaseTileHandle(out);
        out = nullptr;
        fTileFlags[index] |= KRPartialTileRebuild;
        fRebuild[index] = WholeTile();
    }
    if (!fProvider)
        return KRErrBadParameter;
    // This is a copy on purpose: the provider's own write lock clears fRebuild for this tile while
    // the provider still needs the rectangle.
    const TKRRect rebuild =
        fTiles[index] && (fTileFlags[index] & KRPartialTileRebuild) && !fRebuild[index].IsEmpty()
            ? fRebuild[index]
            : WholeTile();
    // Providers can nest: if making tile 3 locks tile 2 of this channel, 3 is kept here and put
    // back afterwards, so later locks of tile 3 are again plain ones.
    const uint32_t outer = fProviding;
    fProviding = index;
    try {
        // The provider gets the caller's flags and sets out itself; its status becomes the result
        // of the lock.
        status = fProvider->ProvideTile(fOwner, index, rebuild, this, flags, out);
    } catch (...) {
        // Left in place after a throw, the index would make later locks of this tile skip the
        // provider.
        fProviding = outer;
        throw;
    }
    fProviding = outer;
    return status;
}
