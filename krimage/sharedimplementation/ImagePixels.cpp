// An image's pixels: rows of 32-bit pixels, single pixels and samples between pixels, the
// interleaved bitmap channel, and the shared constant tiles.
#include <cmath>
#include <cstring>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/ColorConstants.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/PixelConversionService.h"

namespace {

// An 8-bit sample as 2.14: 255 becomes full intensity.
int16_t Widen(uint8_t v) { return static_cast<int16_t>(((v << 6) | (v >> 7)) + v / 4); }

// Brings v into low to low + size - 1 by whole steps of size, so the image repeats past its edges.
// A size of 0 or less leaves v as it is, which also keeps the remainder from dividing by zero.
int32_t Wrap(int32_t v, int32_t low, int32_t size)
{
    if (size <= 0)
        return v;
    int32_t r = (v - low) % size;
    // The remainder takes the sign of v - low, so places left of low need one more step: with low
    // 0 and size 10, -3 gives -3 and then 7.
    if (r < 0)
        r += size;
    return low + r;
}

float WrapF(float v, int32_t low, int32_t size)
{
    if (size <= 0)
        return v;
    float r = std::fmod(v - float(low), float(size));
    if (r < 0)
        r += float(size);
    return float(low) + r;
}

} // namespace

// ---- rows of pixels

KRErr TKRImage::ReadPixelsRGB(int32_t x, int32_t y, uint32_t count, void* pixels, uint32_t format)
{
    if (!pixels)
        return KRErrNullPointer;
    if (count == 0)
        return KRNoErr;
    // One buffer holds the three colour planes one after the other. With 100 pixels of 2 bytes
    // they start at bytes 0, 200 and 400 of 600.
    const uint32_t bytes = uint32_t(fFormat.bytesPerSample);
    std::vector<uint8_t> buffers(size_t(count) * bytes * 3);
    TKRChannelData rows[3];
    for (int c = 0; c < 3; ++c) {
        rows[c].data = buffers.data() + size_t(c) * count * bytes;
        rows[c].rowBytes = int32_t(count * bytes);
        rows[c].bitsPerSample = fFormat.bitsPerSample;
    }
    const TKRRect row(x, y, x + int32_t(count), y + 1);
    const KRErr status = LockRectsRGB(row, rows, KRLockRectRead | KRLockRectCallerBuffer);
    if (status < 0)
        return status;
    if (format == 8) {
        const void* planes[3] = {rows[0].data, rows[1].data, rows[2].data};
        KRGetPixelConversionService()->InterleaveRGB(planes, fFormat.bitsPerSample, count,
                                                     static_cast<uint32_t*>(pixels));
    }
    const uint16_t indices[3] = {uint16_t(fRGBA[0]), uint16_t(fRGBA[1]), uint16_t(fRGBA[2])};
    // The samples were only read, so the commit passes false. It must come before the return,
    // while the buffers the descriptions point into still exist.
    CommitRects(rows, indices, 3, false);
    return KRNoErr;
}

KRErr TKRImage::WritePixelsRGB(int32_t x, int32_t y, uint32_t count, const void* pixels,
                               uint32_t format)
{
    if (!pixels)
        return KRErrNullPointer;
    if (format != 8)
        return KRErrInvalidArgument;
    if (count == 0)
        return KRNoErr;
    const uint32_t bytes = uint32_t(fFormat.bytesPerSample);
    std::vector<uint8_t> buffers(size_t(count) * bytes * 3);
    TKRChannelData rows[3];
    void* planes[3];
    for (int c = 0; c < 3; ++c) {
        planes[c] = buffers.data() + size_t(c) * count * bytes;
        // WriteRects gets no rectangle of its own, so each description has to say where its row
        // lies. ReadPixelsRGB passes the row to the lock instead.
        rows[c].rect = TKRRect(x, y, x + int32_t(count), y + 1);
        rows[c].data = planes[c];
        rows[c].rowBytes = int32_t(count * bytes);
        rows[c].bitsPerSample = fFormat.bitsPerSample;
    }
    // Fills the three planes at the image's own depth, so it has to run before WriteRects takes
    // the samples from them.
    KRGetPixelConversionService()->SplitRGB(static_cast<const uint32_t*>(pixels), count,
                                            fFormat.bitsPerSample, planes);
    const uint16_t indices[3] = {uint16_t(fRGBA[0]), uint16_t(fRGBA[1]), uint16_t(fRGBA[2])};
    return WriteRects(rows, indices, 3);
}

// ---- single pixels

KRErr TKRImage::AlphaTileState(const TKRPoint& point, bool& constant, uint32_t& value)
{
    TKRCountedPtr<IKRImageChannel> alpha;
    // Looks for the first alpha channel. When the search does not succeed its status is returned,
    // and constant and value stay as the caller left them.
    const KRErr found = FindChannel(TKRChannelID(KRChannelAlpha, 1), &alpha);
    if (found != KRNoErr)
        return found;
    return alpha->TileState(point, constant, value);
}

// Reads one sample for each listed channel as 2.14. Points outside the bounds wrap round, so in an
// image 100 wide starting at 0, x = -1 reads column 99. On an error the entries before the failing
// channel have already been written.
KRErr TKRImage::ReadColours(int32_t x, int32_t y, const int16_t* indices, uint32_t count,
                            int16_t* out)
{
    const int32_t px = Wrap(x, fBounds.left, fWidth), py = Wrap(y, fBounds.top, fHeight);
    for (uint32_t c = 0; c < count; ++c) {
        IKRImageChannel* channel = ChannelAt(uint32_t(indices[c]));
        // A negative index stands for a colour the image does not have. It is refused before the
        // channel pointer is used.
        if (indices[c] < 0 || !channel)
            return KRErrWrongState;
        TKRTileHandle* tile = nullptr;
        const auto* p = static_cast<const uint8_t*>(channel->SampleAddress(px, py, tile));
        if (!p)
            return KRErrBadParameter;
        // 8-bit samples are widened so that callers see one range at either depth: 255 gives 16320
        // | 1 = 16321, plus 63 = 16384. Other samples are copied as two bytes.
        if (channel->GetBitsPerSample() == 8) {
            out[c] = Widen(*p);
        } else {
            std::memcpy(&out[c], p, 2);
        }
        // The address points into the tile, so the tile is released only once the sample has been
        // copied out.
        channel->ReleaseTileHandle(tile);
    }
    return KRNoErr;
}

KRErr TKRImage::GetPixel(int32_t x, int32_t y, int16_t out[3])
{
    if (!out)
        return KRErrNullPointer;
    if (!IsRGB())
        return KRErrWrongState;
    return ReadColours(x, y, fRGBA, 3, out);
}

// Needs an alpha channel besides the three colours; without one the answer is KRErrWrongState
// rather than an assumed opaque value.
KRErr TKRImage::GetPixelWithAlpha(int32_t x, int32_t y, int16_t out[4])
{
    if (!out)
        return KRErrNullPointer;
    if (!IsRGB() || fRGBA[3] < 0)
        return KRErrWrongState;
    return ReadColours(x, y, fRGBA, 4, out);
}

// Writes three values for each point, point i starting at out[3 * i]. The first failing point ends
// the loop, with the points before it already written. A count of 0 is an error here, unlike in
// SampleRGBPoints.
KRErr TKRImage::GetPixels(const TKRPoint* points, uint32_t count, int16_t* out)
{
    if (!points || count == 0 || !out)
        return KRErrInvalidArgument;
    for (uint32_t i = 0; i < count; ++i)
        if (const KRErr status = GetPixel(points[i].x, points[i].y, out + 3 * i))
            return status;
    return KRNoErr;
}

KRErr TKRImage::GetPixelsWithAlpha(const TKRPoint* points, uint32_t count, int16_t* out)
{
    if (!points || count == 0 || !out)
        return KRErrInvalidArgument;
    for (uint32_t i = 0; i < count; ++i)
        if (const KRErr status = GetPixelWithAlpha(points[i].x, points[i].y, out + 4 * i))
            return status;
    return KRNoErr;
}

// The mean of the pixel and its four neighbours at the given distance to the right, left, below
// and above. Each is read through GetPixel, so neighbours past an edge come from the opposite
// side. out is written only when all five reads succeed.
KRErr TKRImage::GetAveragePixel(int32_t x, int32_t y, int32_t distance, int16_t out[3])
{
    if (!out)
        return KRErrNullPointer;
    const TKRPoint around[5] = {
        {x, y}, {x + distance, y}, {x - distance, y}, {x, y + distance}, {x, y - distance}};
    // Five full samples add up to 5 * 16384 = 81920, more than 16 bits hold, so the sums are
    // 32-bit. The division by 5 drops the fraction.
    int32_t sums[3] = {0, 0, 0};
    for (const TKRPoint& p : around) {
        int16_t pixel[3];
        if (const KRErr status = GetPixel(p.x, p.y, pixel))
            return status;
        for (int c = 0; c < 3; ++c)
            sums[c] += pixel[c];
    }
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int16_t>(sums[c] / 5);
    return KRNoErr;
}

// Wraps the place as GetPixel does but keeps its fraction, and leaves it to each channel's
// SampleAt to answer for a place between pixels.
KRErr TKRImage::SampleRGB(float x, float y, int16_t out[3])
{
    if (!out)
        return KRErrNullPointer;
    if (fRGBA[0] < 0)
        return KRErrWrongState;
    const float px = WrapF(x, fBounds.left, fWidth), py = WrapF(y, fBounds.top, fHeight);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int16_t>(fChannels[uint32_t(fRGBA[c])]->SampleAt(px, py));
    return KRNoErr;
}

KRErr TKRImage::SampleRGBA(float x, float y, int16_t out[4])
{
    if (!out)
        return KRErrNullPointer;
    // Both the colours and alpha must be present, because the loop below uses all four indices
    // directly in fChannels.
    if (fRGBA[0] < 0 || fRGBA[3] < 0)
        return KRErrWrongState;
    const float px = WrapF(x, fBounds.left, fWidth), py = WrapF(y, fBounds.top, fHeight);
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<int16_t>(fChannels[uint32_t(fRGBA[c])]->SampleAt(px, py));
    return KRNoErr;
}

// Three values for each point, stopping at the first error. A count of 0 succeeds and writes
// nothing.
KRErr TKRImage::SampleRGBPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out)
{
    if (!points || !out)
        return KRErrInvalidArgument;
    for (uint32_t i = 0; i < count; ++i)
        if (const KRErr status = SampleRGB(points[i].x, points[i].y, out + 3 * i))
            return status;
    return KRNoErr;
}

KRErr TKRImage::SampleRGBAPoints(const TKRFloatPoint* points, uint32_t count, int16_t* out)
{
    if (!points || !out)
        return KRErrInvalidArgument;
    for (uint32_t i = 0; i < count; ++i)
        if (const KRErr status = SampleRGBA(points[i].x, points[i].y, out + 4 * i))
            return status;
    return KRNoErr;
}

// ---- the bitmap channel

KRErr TKRImage::MakeBitmapChannel(TKRCountedPtr<IKRImageChannel>* out, const TKRTileFormat* format)
{
    if (!out)
        return KRErrNullPointer;
    if (fRGBA[0] < 0) {
        // Red, green and blue made from the colours the image has.
        const KRErr added = AddMissingRGBChannels();
        if (added != KRNoErr)
            return added;
    }
    // Checked again after the adding, because the indices are cast to uint16_t below, where -1
    // would turn into 65535. A missing alpha does become 65535 there, but count is then 3 and
    // keeps it out of use.
    if (fRGBA[0] < 0 || fRGBA[1] < 0 || fRGBA[2] < 0)
        return KRErrWrongState;
    TKRTileFormat pixels = format ? *format : TKRTileFormat::Make(7, 7, 32);
    // The caller's format decides only the tile size. The depth is forced to 32 bits, which also
    // sets 4 bytes per pixel, as the address arithmetic below expects.
    pixels.SetBitsPerSample(32);
    TKRCountedPtr<TKRImageChannel> bitmap;
    TKRImageChannel::Create(bitmap, nullptr);
    bitmap->Layout(fBounds, TKRChannelID(KRChannelUnnamed, 0), fClient, fScratch, pixels);
    const uint32_t count = fRGBA[3] >= 0 ? 4 : 3;
    const uint16_t indices[4] = {uint16_t(fRGBA[0]), uint16_t(fRGBA[1]), uint16_t(fRGBA[2]),
                                 uint16_t(fRGBA[3])};
    IKRPixelConversionService* service = KRGetPixelConversionService();
    for (uint32_t i = 0; i < bitmap->CountTiles(); ++i) {
        TKRRect part;
        bitmap->TileRect(i, part, nullptr);
        if (part.IsEmpty())
            continue;
        TKRChannelData samples[4];
        // Asks for copies because the bitmap's tiles need not match the image's: a tile of 128 x
        // 128 covers four of 64 x 64. Each colour then comes as one plane over the whole part.
        KRErr status = LockRects(part, samples, indices, count, KRLockRectRead | KRLockRectCopy);
        if (status < 0)
            return status;
        TKRTileHandle* tile = nullptr;
        TKRRect local = part;
        const TKRRect grid = bitmap->GridRect(i);
        // Makes the part relative to its tile: a part starting at 130 in a tile starting at 128
        // gets left 2, which is 8 bytes into the row.
        local.Offset(-grid.left, -grid.top);
        status = bitmap->LockTile(i, KRTileLockWrite, tile, &local);
        if (status >= 0) {
            // The conversion takes tile handles, so the locked copies are wrapped in temporary
            // ones that own nothing. Without alpha, from[3] stays null.
            TKRTileHandle planes[4] = {};
            TKRTileHandle* from[4] = {};
            for (uint32_t c = 0; c < count; ++c) {
                planes[c].data = samples[c].data;
                planes[c].rowBytes = samples[c].rowBytes;
                from[c] = &planes[c];
            }
            TKRPixelBufferInfo target = {};
            target.base = static_cast<uint8_t*>(tile->data) +
                          static_cast<ptrdiff_t>(local.top) * tile->rowBytes + 4 * local.left;
            target.rowBytes = uint32_t(tile->rowBytes);
            target.rowStep = tile->rowBytes;
            target.width = local.right - local.left;
            target.height = local.bottom - local.top;
            target.depth = 32;
            target.topDown = 1;
            target.valid = 1;
            service->RGBAToPixels(from, fFormat.bitsPerSample,
                                  TKRRect(0, 0, target.width, target.height), target);
            bitmap->ReleaseTile(tile, true);
        }
        // Runs also when the tile could not be locked, so the source samples are given back before
        // the error is returned.
        CommitRects(samples, indices, count, false);
        if (status < 0)
            return status;
    }
    // Assigned only once all tiles are filled; after an earlier error the caller's pointer has not
    // been touched.
    TKRCountedPtrOut<IKRImageChannel>(out).Assign(bitmap->AsChannel());
    return KRNoErr;
}

// ---- shared constant tiles

const int16_t* KRGetCheckerboardTable()
{
    // Built once, at the first call. Bit 16 of row ^ column changes every 16 samples in both
    // directions: row 0 has columns 0 to 15 at full and 16 to 31 at half, and row 16 starts with
    // half.
    static const int16_t* const table = [] {
        static int16_t samples[128 * 128];
        for (int row = 0; row < 128; ++row)
            for (int column = 0; column < 128; ++column)
                samples[row * 128 + column] = ((row ^ column) & 16) ? kKRColorHalf : kKRColorOne;
        return samples;
    }();
    return table;
}

const TKRSharedConstantTiles& KRGetSharedConstantTiles()
{
    static const TKRSharedConstantTiles tiles = [] {
        TKRSharedConstantTiles made = {};
        const TKRRect square(0, 0, 16, 16);
        // The casts drop const only to fit the handle's data field. The blocks are shared by all
        // users of these tiles, so nothing may write through the handles.
        made.zero = TKRTileHandle{square, const_cast<void*>(KRGetSharedZeroBlock()), 256, nullptr};
        made.full = TKRTileHandle{square, const_cast<void*>(KRGetSharedFullBlock()), 256, nullptr};
        made.checkerboard =
            TKRTileHandle{square, const_cast<int16_t*>(KRGetCheckerboardTable()), 256, nullptr};
        return made;
    }();
    return tiles;
}
