// The partial, provider and converted images.
#include "KRException.h"
#include "KRUnknownInterface.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/Image.h"

// ---- partial images

TKRPartialImage::TKRPartialImage() : fNewTilesNotValid(0) { fFillsNewChannels = false; }

TKRPartialImage::~TKRPartialImage() {}

void TKRPartialImage::Create(TKRCountedPtr<TKRPartialImage>& out)
{
    TKRCountedPtrOut<TKRPartialImage>(&out).AdoptNew(new TKRPartialImage);
}

// Builds a partial channel with the image's own bounds, client and scratch file. The channel comes
// back without being added to the image, which takes a separate AddChannel. Unlike NewChannel,
// this passes true as the last layout argument and does not copy fNewTilesNotValid to the channel.
KRErr TKRPartialImage::NewChannelOfKind(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                        uint8_t bitsPerSample)
{
    // Refused before a channel is built, since there would be nowhere to hand it.
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRPartialChannel> channel;
    TKRPartialChannel::Create(channel, AsImage());
    channel->LayoutPartial(fBounds, id, fClient, fScratch, FormatFor(bitsPerSample), true);
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(channel->AsChannel());
    return KRNoErr;
}

KRErr TKRPartialImage::NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                  uint8_t bitsPerSample)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRPartialChannel> channel;
    TKRPartialChannel::Create(channel, AsImage());
    // Set ahead of LayoutPartial, so that the channel is laid out with the image's choice already
    // in place.
    channel->SetNewTilesNotValid(fNewTilesNotValid);
    channel->LayoutPartial(fBounds, id, fClient, fScratch, FormatFor(bitsPerSample), false);
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(channel->AsChannel());
    return KRNoErr;
}

// ---- provider images

TKRProviderImage::TKRProviderImage() {}

TKRProviderImage::~TKRProviderImage() {}

void TKRProviderImage::Create(TKRCountedPtr<TKRProviderImage>& out)
{
    TKRCountedPtrOut<TKRProviderImage>(&out).AdoptNew(new TKRProviderImage);
}

// Answers the tile provider interface here and leaves other ids to TKRImage. The slot is untyped,
// so for this id the caller must pass the address of a TKRCountedPtr<IKRTileProvider>; a holder of
// another type would be written through the wrong cast.
KRErr TKRProviderImage::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IKRTileProvider) {
        if (!slot)
            return KRErrNullPointer;
        TKRCountedPtrOut<IKRTileProvider>(static_cast<TKRCountedPtr<IKRTileProvider>*>(slot))
            .Assign(AsProvider());
        return KRNoErr;
    }
    return TKRImage::QueryInterface(id, slot);
}

// Common body of NewChannelOfKind and NewChannel, which differ in the create value handed on to
// LayoutPartial. The channel gets this object twice, as its image and as its provider, so a
// request for a missing tile comes back to ProvideTile.
KRErr TKRProviderImage::MakeProviderChannel(const TKRChannelID& id,
                                            TKRCountedPtr<IKRImageChannel>* out,
                                            uint8_t bitsPerSample, bool create)
{
    if (!out)
        return KRErrNullPointer;
    TKRCountedPtr<TKRProviderChannel> channel;
    TKRProviderChannel::Create(channel, AsImage(), AsProvider());
    // By default the tiles this class makes are valid in the store.
    channel->SetNewTilesNotValid(fNewTilesNotValid);
    channel->LayoutPartial(fBounds, id, fClient, fScratch, FormatFor(bitsPerSample), create);
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(channel->AsChannel());
    return KRNoErr;
}

KRErr TKRProviderImage::NewChannelOfKind(const TKRChannelID& id,
                                         TKRCountedPtr<IKRImageChannel>* out, uint8_t bitsPerSample)
{
    return MakeProviderChannel(id, out, bitsPerSample, true);
}

KRErr TKRProviderImage::NewChannel(const TKRChannelID& id, TKRCountedPtr<IKRImageChannel>* out,
                                   uint8_t bitsPerSample)
{
    return MakeProviderChannel(id, out, bitsPerSample, false);
}

// Default for a provider image that does not override it: no tile is made, and out is cleared so
// that the caller holds no stale handle beside the error.
KRErr TKRProviderImage::ProvideTile(IKRImage*, uint32_t, const TKRRect&, IKRImageChannel*, uint32_t,
                                    TKRTileHandle*& out)
{
    out = nullptr;
    return KRErrInterfaceNotImplemented;
}

// ---- converted images

TKRConvertedImage::TKRConvertedImage(TKRColorTransform* transform, IKRImage* source)
    : fTransform(transform), fSource(AsListener())
{
    // Bounds and tile size are copied from the source so that both images have the same tile grid.
    // ProvideTile depends on this: it uses one index for the source's tiles and its own.
    TKRRect bounds;
    source->GetBounds(bounds);
    TKRRect size;
    source->GetTileSize(size);
    // Finds the smallest powers of two that hold the tile size: a width of 256 gives lw 8, and 200
    // would also give 8.
    int16_t lw = 0, lh = 0;
    while ((1 << lw) < size.right)
        ++lw;
    while ((1 << lh) < size.bottom)
        ++lh;
    // Null when the source is not an image of this library's own class; the layout then goes
    // without a scratch file and client.
    TKRImage* library = TKRImage::From(source);
    Layout(bounds.left, bounds.top, bounds.right, bounds.bottom, TKRTileFormat::Make(lw, lh, 32), 0,
           library ? library->GetScratchFile() : nullptr, library ? library->GetClient() : nullptr);
    // Comes after Layout because NewChannel reads the image's bounds, client and scratch file. The
    // 0 for the bits leaves the sample depth to FormatFor.
    TKRCountedPtr<IKRImageChannel> channel;
    NewChannel(TKRChannelID(KRChannelUnnamed, 0), &channel, 0);
    AddChannel(channel);
    // Attached last, when the bounds and the channel that ChannelChanged works on are in place.
    fSource.Set(source);
}

// fSource was given this object as its listener, so the source is let go while the object is still
// whole.
TKRConvertedImage::~TKRConvertedImage() { fSource.Set(nullptr); }

void TKRConvertedImage::Create(TKRCountedPtr<TKRConvertedImage>& out, TKRColorTransform* transform,
                               IKRImage* source)
{
    // The constructor calls the source at once, so null must stop here. A null transform gets
    // through and makes ProvideTile answer KRErrBadParameter.
    if (!source)
        KR_THROW(KRErrBadParameter);
    TKRCountedPtrOut<TKRConvertedImage>(&out).AdoptNew(new TKRConvertedImage(transform, source));
}

// Converts the source's red, green and blue tiles of the same index into one tile of 32-bit
// pixels. The whole tile is made, whatever part was asked for. On success out is still locked and
// the caller must release it; on failure out is null.
KRErr TKRConvertedImage::ProvideTile(IKRImage*, uint32_t index, const TKRRect&,
                                     IKRImageChannel* channel, uint32_t, TKRTileHandle*& out)
{
    out = nullptr;
    IKRImage* source = fSource.Get();
    if (!source || !channel || !fTransform)
        return KRErrBadParameter;
    TKRTileHandle* rgb[3] = {};
    KRErr status = source->LockTileSetRGB(index, rgb, KRTileLockRead, nullptr);
    if (status < 0)
        return status;
    TKRTileHandle* target = nullptr;
    status = channel->LockTile(index, KRTileLockWrite, target, nullptr);
    if (status >= 0) {
        TKRRect size;
        source->GetTileSize(size);
        TKRColorBlockSource block;
        block.format =
            source->GetBitsPerSample() == 8 ? KRBlockFormatPlanes8 : KRBlockFormatPlanes16;
        for (int c = 0; c < 3; ++c) {
            TKRPixelBufferInfo& plane = block.planes[c];
            plane.base = rgb[c]->data;
            plane.rowBytes = uint32_t(rgb[c]->rowBytes);
            plane.rowStep = rgb[c]->rowBytes;
            plane.width = size.right;
            plane.height = size.bottom;
            plane.topDown = 1;
            plane.valid = 1;
        }
        TKRPixelBufferInfo pixels = {};
        pixels.base = target->data;
        pixels.rowBytes = uint32_t(target->rowBytes);
        pixels.rowStep = target->rowBytes;
        pixels.width = size.right;
        pixels.height = size.bottom;
        pixels.depth = 32;
        pixels.topDown = 1;
        pixels.valid = 1;
        const KRErr converted = fTransform->ConvertBlock(block, pixels, size);
        // The target is released as unchanged, so a partly converted tile is not taken for a
        // finished one, and cleared so that out stays null.
        if (converted < 0) {
            channel->ReleaseTile(target, false);
            target = nullptr;
            status = converted;
        } else {
            // Marked through its store because the tile stays locked for the caller, so no
            // ReleaseTile call here could report the change. A positive status from ConvertBlock
            // becomes KRNoErr.
            target->record->tile->store->MarkChanged(target->record);
            status = KRNoErr;
        }
    }
    // Reached whether the conversion worked or not, so the source tiles do not stay locked. They
    // were only read, hence false.
    source->ReleaseTileSet3(rgb, false);
    out = target;
    return status;
}

// Turns a content change of the source into rebuild marks on the tiles it touches. Nothing is
// converted here; that waits until ProvideTile is called for a tile.
void TKRConvertedImage::ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data)
{
    IKRImage* source = fSource.Get();
    if (kind != KRChangeContent || !source)
        return;
    TKRCountedPtr<IChangeChannel> content;
    // The sender is recognised by pointer: a message from a channel other than the source's
    // present content channel is dropped.
    if (source->GetContentChannel(&content) != KRNoErr || channel != content.Get())
        return;
    TKRRect rect;
    // Without a rectangle in the data, the whole source counts as changed.
    if (!KRChangeRect(data, rect))
        source->GetBounds(rect);
    rect.Intersect(fBounds, true);
    if (rect.IsEmpty())
        return;
    for (uint32_t c = 0; c < fChannels.GetCount(); ++c) {
        TKRImageChannel* own = TKRImageChannel::From(fChannels[c]);
        TKRPartialChannel* partial = own ? own->AsPartial() : nullptr;
        if (!partial)
            continue;
        for (uint32_t i = 0; i < partial->CountTiles(); ++i) {
            const TKRRect grid = partial->GridRect(i);
            TKRRect part = rect;
            part.Intersect(grid, true);
            if (part.IsEmpty())
                continue;
            // Rebuild parts are tile-local. A change of 300 to 600 across, met with a tile
            // spanning 256 to 512, leaves 300 to 512, which becomes 44 to 256.
            part.Offset(-grid.left, -grid.top);
            partial->MarkForRebuild(i, part);
        }
    }
    // Posted after the marking, so a listener that reads the image at once finds the outdated
    // tiles already marked.
    PostContentChange(rect, 1);
}
