/*
 * Scales a rectangle of one or three channels into a new image with a single channel of 32-bit
 * pixels. Both entry points check the rectangles, lock the source samples in a Sources object and
 * pass it to Resample. That runs KRResampleRows with two callbacks, one building source rows as
 * 32-bit pixels and one collecting finished rows in a buffer. The image is made and filled only
 * after the resampler reports that it is done, and out is assigned last, so a failure leaves it
 * untouched.
 */
#include "sharedimplementation/LibraryResampler.h"

#include <vector>

#include "KRResampleRows.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImageInterfaces.h"

namespace {

constexpr int32_t kSmoothMode = 1;
// The largest int16_t: Resample casts the sides to that type for KRResampleRows, and a longer side
// would change its value.
constexpr int32_t kLargestSide = 32767;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

bool Usable(const TKRRect& r)
{
    return Width(r) > 0 && Height(r) > 0 && Width(r) <= kLargestSide && Height(r) <= kLargestSide;
}

// One channel's level of a sample as an 8-bit value.
uint8_t Level(const uint8_t* row, int32_t x, uint8_t bits)
{
    if (bits == 8)
        return row[x];
    // Samples outside 0 to 16384 are clamped, then scaled with rounding: 8192 gives (8192 * 255 +
    // 8192) / 16384 = 128, and 16384 gives 255.
    const int32_t sample = reinterpret_cast<const int16_t*>(row)[x];
    const int32_t clamped = sample < 0 ? 0 : (sample > 16384 ? 16384 : sample);
    return static_cast<uint8_t>((clamped * 255 + 8192) / 16384);
}

// The source channels' samples of the rectangle, locked as copies.
class Sources {
public:
    // Gives back each lock, with false because nothing was changed. The channels are held as plain
    // pointers, so they must outlive this object.
    ~Sources()
    {
        for (size_t i = 0; i < fData.size(); ++i)
            fChannels[i]->CommitRect(fData[i], false);
    }
    KRErr Add(IKRImageChannel* channel, const TKRRect& rect)
    {
        TKRRect bounds;
        if (!channel || channel->GetBounds(bounds) != KRNoErr)
            return KRErrBadParameter;
        TKRRect inside = rect;
        // A rectangle reaching past the bounds comes out of the intersection changed and is
        // refused: 50 to 120 in a channel of 0 to 100 would become 50 to 100.
        if (!inside.Intersect(bounds, true) || inside != rect)
            return KRErrBadParameter;
        const int16_t bits = channel->GetBitsPerSample();
        if (bits != 8 && bits != 16 && bits != 32)
            return KRErrBadParameter;
        TKRChannelData data;
        const KRErr status = channel->LockRect(rect, KRLockRectRead | KRLockRectCopy, data);
        if (status < 0)
            return status;
        // Recorded only after the lock succeeded, so the destructor commits nothing that was not
        // locked. The three lists grow together and share one index.
        fChannels.push_back(channel);
        fData.push_back(data);
        fBits.push_back(static_cast<uint8_t>(bits));
        return KRNoErr;
    }
    // Row y of the rectangle as 32-bit pixels.
    void Row(int32_t y, int32_t width, uint32_t* out) const
    {
        const auto row = [&](size_t i) {
            return static_cast<const uint8_t*>(fData[i].data) +
                   static_cast<ptrdiff_t>(fData[i].rowBytes) * y;
        };
        // A channel of 32-bit pixels already has the output's form, so its rows are copied, alpha
        // included.
        if (fData.size() == 1 && fBits[0] == 32) {
            const auto* pixels = reinterpret_cast<const uint32_t*>(row(0));
            for (int32_t x = 0; x < width; ++x)
                out[x] = pixels[x];
            return;
        }
        for (int32_t x = 0; x < width; ++x) {
            uint32_t level[3];
            for (size_t c = 0; c < 3; ++c) {
                // A single channel supplies all three colours and so gives a grey: level 64
                // becomes 0xFF404040. With three channels, their order in the list is red, green,
                // blue.
                const size_t i = fData.size() == 1 ? 0 : c;
                level[c] = Level(row(i), x, fBits[i]);
            }
            out[x] = 0xFF000000u | level[0] << 16 | level[1] << 8 | level[2];
        }
    }

private:
    std::vector<IKRImageChannel*> fChannels;
    std::vector<TKRChannelData> fData;
    std::vector<uint8_t> fBits;
};

// The place reached between two calls of ReadRow. next counts from the top of the source
// rectangle, not of the channel.
struct Reading {
    const Sources* sources;
    int32_t width;
    int32_t next;
};

struct Writing {
    std::vector<uint32_t>* pixels;
    int32_t width;
    int32_t next;
    int32_t height;
};

// Each call delivers the following row, whatever the caller wants, so the rows have to be taken
// once each from top to bottom.
void ReadRow(void* data, uint32_t* row)
{
    auto* reading = static_cast<Reading*>(data);
    reading->sources->Row(reading->next++, reading->width, row);
}

int32_t WriteRow(void* data, const uint32_t* row)
{
    auto* writing = static_cast<Writing*>(data);
    // Answers 1 instead of storing a row past the end of the buffer, which has room for exactly
    // height rows.
    if (writing->next >= writing->height)
        return 1;
    uint32_t* to = writing->pixels->data() + static_cast<size_t>(writing->next++) * writing->width;
    for (int32_t x = 0; x < writing->width; ++x)
        to[x] = row[x];
    return 0;
}

KRErr Resample(const Sources& sources, const TKRRect& source, const TKRRect& destination,
               int32_t mode, TKRCountedPtr<IKRImage>* out)
{
    const int32_t width = Width(destination), height = Height(destination);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    Reading reading{&sources, Width(source), 0};
    Writing writing{&pixels, width, 0, height};
    const int32_t done =
        KRResampleRows(mode == kSmoothMode, static_cast<int16_t>(Height(source)),
                       static_cast<int16_t>(Width(source)), static_cast<int16_t>(height),
                       static_cast<int16_t>(width), ReadRow, &reading, WriteRow, &writing);
    // Every result other than done is reported as lack of memory, including a stop asked for by
    // WriteRow.
    if (done != kResampleDone)
        return KRErrOutOfMemory;
    TKRTileFormat format;
    KRGetLibraryResampler()->GetTileFormat(format);
    TKRCountedPtr<TKRImage> image;
    TKRImage::Create(image);
    // The image takes the destination's own position, not 0, 0, so the same rectangle can be used
    // to lock its channel below.
    image->Layout(destination.left, destination.top, destination.right, destination.bottom, format,
                  KRModeRGB, nullptr, nullptr);
    TKRCountedPtr<IKRImageChannel> target;
    KRErr status = image->GetChannel(0, &target);
    if (status != KRNoErr || !target)
        return status != KRNoErr ? status : KRErrBadParameter;
    TKRChannelData data;
    // The copy flag gives one continuous buffer even where the destination spans several tiles; a
    // width of 300 touches at least three tiles of 128.
    status = target->LockRect(destination, KRLockRectWrite | KRLockRectCopy, data);
    if (status < 0)
        return status;
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.data) +
                                                static_cast<ptrdiff_t>(data.rowBytes) * y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = pixels[static_cast<size_t>(y) * width + x];
    }
    // The pixels are still only in the lock's buffer. Committing with true stores them, so this
    // has to succeed before the image is handed out.
    status = target->CommitRect(data, true);
    if (status < 0)
        return status;
    *out = image->AsImage();
    return KRNoErr;
}

} // namespace

void TKRLibraryResampler::GetTileFormat(TKRTileFormat& out) { out = TKRTileFormat::Make(7, 7, 32); }

// The last two values before out are unnamed and have no effect; KRResampleRows is given both
// sizes and can tell a reduction from them.
KRErr TKRLibraryResampler::ResampleChannel(IKRImageChannel* channel, const TKRRect& source,
                                           const TKRRect& destination, int32_t mode, int32_t, bool,
                                           TKRCountedPtr<IKRImage>* out)
{
    if (!out || !Usable(source) || !Usable(destination))
        return KRErrBadParameter;
    Sources sources;
    const KRErr status = sources.Add(channel, source);
    if (status != KRNoErr)
        return status;
    return Resample(sources, source, destination, mode, out);
}

KRErr TKRLibraryResampler::ResampleChannels(IKRImage* image, const uint16_t* indices,
                                            uint32_t count, const TKRRect& source,
                                            const TKRRect& destination, int32_t mode, int32_t, bool,
                                            TKRCountedPtr<IKRImage>* out)
{
    if (!out || !image || !indices || (count != 1 && count != 3) || !Usable(source) ||
        !Usable(destination))
        return KRErrBadParameter;
    // Declared before sources and therefore destroyed after it: the destructor of sources still
    // calls the channels that these pointers keep alive.
    std::vector<TKRCountedPtr<IKRImageChannel>> channels(count);
    Sources sources;
    for (uint32_t i = 0; i < count; ++i) {
        KRErr status = image->GetChannel(indices[i], &channels[i]);
        if (status != KRNoErr || !channels[i])
            return KRErrBadParameter;
        // Pixels of their own cannot be one colour's level.
        if (count > 1 && channels[i]->GetBitsPerSample() == 32)
            return KRErrBadParameter;
        status = sources.Add(channels[i], source);
        if (status != KRNoErr)
            return status;
    }
    return Resample(sources, source, destination, mode, out);
}

TKRLibraryResampler* KRGetLibraryResampler()
{
    // Made at the first call and kept until the program ends, so the pointer can stay installed
    // without anyone owning it.
    static TKRLibraryResampler resampler;
    return &resampler;
}
