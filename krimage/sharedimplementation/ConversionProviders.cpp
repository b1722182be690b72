// The two process-wide conversion providers: the channels a colour set is computed into
// on demand, from the image's own colour channels (never from other computed ones, so two
// computed sets cannot feed each other), and the listeners that mark them for rebuilding
// when the image's pixels change.
#include <cstring>

#include "KRUnknownInterface.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/ColorConstants.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/Image.h"

namespace {

class TConversionProvider;
// Declared ahead because OwnChannel needs the test before the two provider objects are defined.
bool IsConversionProvider(IKRTileProvider* provider);

// The image's channel of the identifier when it holds samples of its own.
int16_t OwnChannel(TKRImage* image, int32_t kind)
{
    uint16_t index;
    const TKRChannelID id(kind, 1);
    if (image->FindChannelIndices(&id, &index, 1) != KRNoErr)
        return -1;
    TKRImageChannel* channel = TKRImageChannel::From(image->ChannelAt(index));
    if (channel && channel->IsProvider()) {
        auto* provided = static_cast<TKRProviderChannel*>(channel->AsPartial());
        // A channel filled by one of the two conversion providers counts as missing; one filled by
        // some other provider still serves as a source.
        if (IsConversionProvider(provided->GetProvider()))
            return -1;
    }
    return static_cast<int16_t>(index);
}

int32_t ReadSample(const TKRTileHandle* tile, uint8_t bits, int32_t i)
{
    // An 8-bit sample is spread over the 2.14 range, so 255 gives 16384 and 128 gives 8224. Other
    // depths are read as signed 16-bit values and keep what lies above full intensity.
    if (bits == 8)
        return static_cast<const uint8_t*>(tile->data)[i] * 16384 / 255;
    int16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(tile->data) + 2 * i, 2);
    return v;
}

void WriteSample(TKRTileHandle* tile, uint8_t bits, int32_t i, int32_t v)
{
    if (v < 0)
        v = 0;
    if (bits == 8) {
        // Gamma 1.0 makes the table linear: 8192 gives 127, and 16384 to 32767 give 255. The table
        // is used at once and not kept, since later look-ups with other gammas may destroy it.
        static_cast<uint8_t*>(tile->data)[i] = KRGetGammaTable(1.0f)->to8[static_cast<uint16_t>(v)];
        return;
    }
    const int16_t s = static_cast<int16_t>(v > 32767 ? 32767 : v);
    std::memcpy(static_cast<uint8_t*>(tile->data) + 2 * i, &s, 2);
}

class TConversionProvider final : public IKRTileProvider, public IChangeListener {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (!slot)
            return KRErrNullPointer;
        if (id == IID_IKRTileProvider || id == IID_IUnknown) {
            // Both identifiers are answered through the same slot type, a counted pointer to the
            // tile provider interface.
            TKRCountedPtrOut<IKRTileProvider>(static_cast<TKRCountedPtr<IKRTileProvider>*>(slot))
                .Assign(this);
            return KRNoErr;
        }
        return KRErrNoInterface;
    }
    // Process-wide: never freed.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    KRErr ProvideTile(IKRImage* owner, uint32_t index, const TKRRect&, IKRImageChannel* channel,
                      uint32_t, TKRTileHandle*& out) override;
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;
};

// Both objects run the same code: the source channels are chosen by the kind of the channel asked
// for, not by which object is asked.
TConversionProvider gForCMYKImages;
TConversionProvider gForOtherImages;

bool IsConversionProvider(IKRTileProvider* provider)
{
    // Identity is the object's address, so a null provider matches neither.
    return provider == &gForCMYKImages || provider == &gForOtherImages;
}

KRErr TConversionProvider::ProvideTile(IKRImage* owner, uint32_t index, const TKRRect&,
                                       IKRImageChannel* channel, uint32_t, TKRTileHandle*& out)
{
    // Cleared first, so every failure below leaves the caller with null.
    out = nullptr;
    TKRImage* image = TKRImage::From(owner);
    if (!image || !channel)
        return KRErrBadParameter;
    const int32_t kind = channel->GetKind();
    // Where the samples come from: the other colour set, else the grey channel.
    int16_t sources[4] = {-1, -1, -1, -1};
    int32_t count = 0;
    bool fromCMYK = false, fromRGB = false;
    // All or nothing: the sources and the count are written only once every kind in the list is
    // found. A failed try therefore leaves the count at 0 for the grey fallback.
    auto take = [&](std::initializer_list<int32_t> kinds) {
        int32_t n = 0;
        int16_t found[4];
        for (int32_t k : kinds) {
            found[n] = OwnChannel(image, k);
            if (found[n] < 0)
                return false;
            ++n;
        }
        for (int32_t i = 0; i < n; ++i)
            sources[i] = found[i];
        count = n;
        return true;
    };
    // The order in each list matters, because the formulas below pick a sample by the kind's
    // distance from red or cyan and take the fourth one as black.
    if (kind >= KRChannelRed && kind <= KRChannelBlue)
        fromCMYK = take({4, 5, 6, 7});
    else if (kind >= KRChannelCyan && kind <= KRChannelGrey)
        fromRGB = take({1, 2, 3});
    // If the image has no grey channel of its own either, the count stays 0 and the tile is filled
    // with constants.
    if (!fromCMYK && !fromRGB)
        take({KRChannelGrey});
    TKRTileHandle* target = nullptr;
    KRErr status = channel->LockTile(index, KRTileLockWrite, target, nullptr);
    if (status < 0)
        return status;
    TKRTileHandle* tiles[4] = {};
    uint16_t indices[4];
    for (int32_t i = 0; i < count; ++i)
        indices[i] = static_cast<uint16_t>(sources[i]);
    if (count > 0) {
        status =
            image->LockTileSet(index, tiles, indices, uint32_t(count), KRTileLockRead, nullptr);
        if (status < 0) {
            // The target is already locked for writing here, so it has to be given back before the
            // error is returned.
            channel->ReleaseTile(target, false);
            return status;
        }
    }
    // The target's depth comes from its channel and the source depth from the image. They may
    // differ, which is why each sample passes through 2.14.
    const uint8_t bits = static_cast<uint8_t>(channel->GetBitsPerSample());
    const uint8_t sourceBits = static_cast<uint8_t>(image->GetBitsPerSample());
    const int32_t one = kKRColorOne;
    const TKRTileFormat& format = image->GetFormat();
    // The whole tile is computed, whatever rectangle was asked for.
    const int32_t samples = format.width * format.height;
    for (int32_t i = 0; i < samples; ++i) {
        int32_t s[4] = {0, 0, 0, 0};
        for (int32_t c = 0; c < count; ++c)
            s[c] = ReadSample(tiles[c], sourceBits, i);
        int32_t v;
        if (kind >= KRChannelRed && kind <= KRChannelBlue) {
            // From CMYK, cyan 4096 and black 2048 sum to 6144 and give red 10240; a sum above full
            // intensity gives 0. From grey the sum is its complement, so the grey value itself
            // comes out, and with no source the sum is 0 and the result full intensity.
            const int32_t sum =
                fromCMYK ? s[kind - KRChannelRed] + s[3] : one - (count ? s[0] : one);
            v = one - (sum < one ? sum : one);
        } else if (kind >= KRChannelCyan && kind <= KRChannelBlack) {
            const int32_t grey = count ? s[0] : one;
            const int32_t brightest =
                fromRGB ? (s[0] > s[1] ? (s[0] > s[2] ? s[0] : s[2]) : (s[1] > s[2] ? s[1] : s[2]))
                        : grey;
            // Black is what the brightest channel lacks. Red 12288, green 8192 and blue 4096 give
            // black 4096, cyan 0, magenta 4096 and yellow 8192. From grey alone black carries
            // everything and the other inks are 0.
            const int32_t black = one - brightest;
            v = kind == KRChannelBlack ? black
                                       : (fromRGB ? one - s[kind - KRChannelCyan] - black : 0);
        } else if (kind == KRChannelGrey) {
            v = fromRGB ? (s[0] + s[1] + s[2]) / 3 : one;
        } else {
            v = 0;
        }
        WriteSample(target, bits, i, v);
    }
    if (count > 0)
        image->ReleaseTiles(tiles, uint32_t(count), false);
    // On success the target is not released here: its locked handle passes to the caller through
    // out.
    target->record->tile->store->MarkChanged(target->record);
    out = target;
    return KRNoErr;
}

void TConversionProvider::ChannelChanged(IChangeChannel*, uint32_t kind, IKRUnknown* data)
{
    if (kind != KRChangeContent || !data)
        return;
    TKRCountedPtr<IKRChangeRecord> record;
    if (data->QueryInterface(IID_IKRChangeRecord, &record) != KRNoErr || !record)
        return;
    TKRImage* image = TKRImage::From(record->GetSubject());
    if (!image)
        return;
    TKRRect rect;
    record->GetRect(rect);
    for (uint32_t i = 0; i < image->GetChannelCount(); ++i) {
        TKRImageChannel* channel = TKRImageChannel::From(image->ChannelAt(i));
        if (!channel || !channel->IsProvider())
            continue;
        auto* provided = static_cast<TKRProviderChannel*>(channel->AsPartial());
        // Channels of both providers are invalidated, whichever of the two listeners was told.
        // Nothing is computed here; ProvideTile does that when a tile is next asked for.
        if (IsConversionProvider(provided->GetProvider()))
            provided->InvalidateRect(rect);
    }
}

} // namespace

IKRTileProvider* KRGetConversionProvider(bool forCMYKImages)
{
    return forCMYKImages ? &gForCMYKImages : &gForOtherImages;
}

IChangeListener* KRGetConversionListener(bool forCMYKImages)
{
    // This is the same object that KRGetConversionProvider answers for the flag, seen through its
    // listener base.
    return forCMYKImages ? &gForCMYKImages : &gForOtherImages;
}
