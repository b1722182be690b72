/*
 * Scales pictures row by row, pulling source rows from the reader in order and handing each
 * finished row to the writer. KRResampleRows picks the road from the sizes: a plain copy, area
 * averaging, or cubic or bilinear interpolation. The interpolating roads walk the source in 16.16
 * steps, keeping just the rows around the current position, four for cubic and two for bilinear.
 * The cubic helpers read a shared weight table, so KRBuildCubicWeights must have succeeded before
 * they run.
 */
#include "KRResampleRows.h"

#include "KRResampleRowsInternal.h"

using namespace KRResample;

namespace {

int16_t* g_cubicWeights;

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t SameSize(int32_t height, int32_t width, KRRowReader reader, void* readerData,
                 KRRowWriter writer, void* writerData)
{
    CBlocks blocks;
    uint32_t* row = blocks.Get<uint32_t>(width);
    if (!row)
        return kResampleNoMemory;
    // Reading and writing alternate, so a stop leaves the remaining source rows unread.
    for (int32_t y = 0; y < height; ++y) {
        reader(readerData, row);
        if (writer(writerData, row) == 1)
            return kResampleStopped;
    }
    return kResampleDone;
}

} // namespace

void KRBuildCubicWeights()
{
    if (g_cubicWeights)
        return;
    // A failed allocation leaves the pointer null, so a later call tries again; callers must test
    // it.
    auto* w = static_cast<int16_t*>(KRRendererAlloc(256 * 4 * sizeof(int16_t)));
    if (!w)
        return;
    for (int i = 0; i < 256; ++i) {
        const double t = i / 256.0;
        // Halfway, t = 0.5 gives -512, 4608, 4608 and -512, which add up to 8192. The outer
        // weights are negative between samples, so results can overshoot the byte range.
        const double f[4] = {-t * (t - 1) * (t - 2) / 6, (t + 1) * (t - 1) * (t - 2) / 2,
                             -(t + 1) * t * (t - 2) / 2, (t + 1) * t * (t - 1) / 6};
        for (int k = 0; k < 4; ++k)
            w[4 * i + k] = static_cast<int16_t>(std::trunc(f[k] * 8192.0));
    }
    // Published only once all entries are filled.
    g_cubicWeights = w;
}

const int16_t* KRCubicWeights() { return g_cubicWeights; }

void KRCubicRow(const uint8_t* src, int32_t srcWidth, int32_t step, int16_t* out, int32_t count)
{
    const int32_t last = srcWidth - 1;
    for (int32_t k = 0; k < count; ++k) {
        // Formed in 64 bits because k x step can pass the 32-bit range on wide rows. Bits 16 and
        // up select the source pixel, bits 8-15 the weight entry.
        const int64_t q = static_cast<int64_t>(k) * step;
        const int16_t* w = g_cubicWeights + 4 * ((q >> 8) & 255);
        const int32_t j = static_cast<int32_t>(q >> 16);
        int32_t sum = 0;
        for (int t = 0; t < 4; ++t)
            sum += src[4 * Clamp(j - 1 + t, 0, last)] * w[t];
        // Dropping 8 of the weights' 13 fraction bits leaves the sample times 32: 255 becomes
        // 8160, which leaves an int16_t room for overshoot in both directions.
        out[k] = static_cast<int16_t>(sum >> 8);
    }
}

void KRCubicColumn(const int16_t* r0, const int16_t* r1, const int16_t* r2, const int16_t* r3,
                   int32_t position, uint8_t* out, int32_t count)
{
    const int16_t* w = g_cubicWeights + 4 * ((position >> 8) & 255);
    for (int32_t k = 0; k < count; ++k) {
        // The row's factor 32 times the weights' 8192 is 2^18, hence the shift, with 0x20000 as
        // one half. A value of 8160 under a weight of 8192 comes back as 255.
        const int32_t v =
            (r0[k] * w[0] + r1[k] * w[1] + r2[k] * w[2] + r3[k] * w[3] + 0x20000) >> 18;
        // Negative weights can push a sharp edge below 0 or above 255, so the value is limited
        // before the cast.
        out[4 * k] = static_cast<uint8_t>(Clamp(v, 0, 255));
    }
}

uint8_t KRResampleBilinearChannel(int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t fx,
                                  int32_t fy)
{
    // Adding 0x8000 rounds to nearest: from 10 to 11 at fx = 0x8000 the step is 65536 >> 16 = 1,
    // giving 11. Differences are at most 255, so the products fit 32 bits.
    const int32_t top = a0 + (((a1 - a0) * fx + 0x8000) >> 16);
    const int32_t bottom = b0 + (((b1 - b0) * fx + 0x8000) >> 16);
    return static_cast<uint8_t>(top + (((bottom - top) * fy + 0x8000) >> 16));
}

void KRResampleBilinearRow(const uint32_t* upper, const uint32_t* lower, int32_t width,
                           int32_t position, int32_t step, uint32_t* out, int32_t count)
{
    // Only the fraction is used here; the caller has already chosen the two rows from the whole
    // part of position.
    const int32_t fy = position & 0xFFFF;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t q = static_cast<int64_t>(k) * step;
        const int32_t j0 = Clamp(static_cast<int32_t>(q >> 16), 0, width - 1);
        // At the right edge both samples are the last pixel, so fx has no effect there.
        const int32_t j1 = j0 + 1 < width ? j0 + 1 : width - 1;
        const int32_t fx = static_cast<int32_t>(q & 0xFFFF);
        uint32_t pixel = 0;
        for (int c = 0; c < 32; c += 8)
            pixel |= static_cast<uint32_t>(KRResampleBilinearChannel(
                         (upper[j0] >> c) & 0xFF, (upper[j1] >> c) & 0xFF, (lower[j0] >> c) & 0xFF,
                         (lower[j1] >> c) & 0xFF, fx, fy))
                     << c;
        out[k] = pixel;
    }
}

int32_t KRResampleRowsCubic(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                            int16_t dstWidth, KRRowReader reader, void* readerData,
                            KRRowWriter writer, void* writerData)
{
    if (srcHeight <= 0 || srcWidth <= 0 || dstHeight <= 0 || dstWidth <= 0)
        return kResampleDone;
    // The ring takes 16 blocks and the two rows below 2 more, within the 24 that CBlocks can
    // record.
    CBlocks blocks;
    int16_t* ring[4][4]; // [channel][slot], slot 3 the newest
    for (auto& channel : ring)
        for (auto& slot : channel)
            if (!(slot = blocks.Get<int16_t>(dstWidth + 1)))
                return kResampleNoMemory;
    uint32_t* source = blocks.Get<uint32_t>(srcWidth + 2);
    uint32_t* row = blocks.Get<uint32_t>(dstWidth);
    if (!source || !row)
        return kResampleNoMemory;
    KRBuildCubicWeights();
    if (!g_cubicWeights)
        return kResampleNoMemory;
    const int32_t xStep = EdgeStep(srcWidth, dstWidth);
    const int32_t yStep = EdgeStep(srcHeight, dstHeight);
    int32_t taken = 0;
    int32_t p = 0;
    for (int32_t y = 0; y < dstHeight; ++y, p += yStep) {
        const int32_t i = p >> 16;
        // Slots 0 to 3 must hold rows i - 1 to i + 2 before the column pass. Enlarging often needs
        // no new row here, while shrinking in height can take several. Past the last source row
        // the reader is not called, and source still holds that row, so it is reduced again.
        while (taken < i + 3) {
            if (taken < srcHeight) {
                reader(readerData, source + 1);
                source[0] = source[1];
                source[srcWidth + 1] = source[srcWidth];
            }
            for (int c = 0; c < 4; ++c) {
                int16_t* oldest = ring[c][0];
                // Only pointers rotate; the oldest buffer becomes the newest and is overwritten.
                ring[c][0] = ring[c][1], ring[c][1] = ring[c][2], ring[c][2] = ring[c][3];
                ring[c][3] = oldest;
                KRCubicRow(ChannelOf(source + 1, c), srcWidth, xStep, oldest, dstWidth);
                // After the first three rows are taken, slots 0 to 3 hold rows 0, 0, 1 and 2, as i
                // = 0 needs.
                if (taken == 0) // the top edge repeated
                    KRCopyBytes(ring[c][2], oldest, dstWidth * 2);
            }
            ++taken;
        }
        for (int c = 0; c < 4; ++c)
            KRCubicColumn(ring[c][0], ring[c][1], ring[c][2], ring[c][3], p, ChannelOf(row, c),
                          dstWidth);
        if (writer(writerData, row) == 1)
            return kResampleStopped;
    }
    return kResampleDone;
}

int32_t KRResampleRowsBilinear(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                               int16_t dstWidth, KRRowReader reader, void* readerData,
                               KRRowWriter writer, void* writerData)
{
    if (srcHeight <= 0 || srcWidth <= 0 || dstHeight <= 0 || dstWidth <= 0)
        return kResampleDone;
    CBlocks blocks;
    uint32_t* rows[2] = {blocks.Get<uint32_t>(srcWidth), blocks.Get<uint32_t>(srcWidth)};
    uint32_t* out = blocks.Get<uint32_t>(dstWidth);
    if (!rows[0] || !rows[1] || !out)
        return kResampleNoMemory;
    const int32_t xStep = EdgeStep(srcWidth, dstWidth);
    const int32_t yStep = EdgeStep(srcHeight, dstHeight);
    int32_t last = -1; // the last source row index held
    int32_t p = 0;
    for (int32_t y = 0; y < dstHeight; ++y, p += yStep) {
        const int32_t i = p >> 16;
        // Rows arrive one by one and alternate between the buffers by parity, so once last is i +
        // 1, row i is still in rows[i & 1]. With three source rows and i = 2, row 2 is copied into
        // the other buffer as row 3.
        while (last < i + 1) {
            ++last;
            if (last < srcHeight)
                reader(readerData, rows[last & 1]);
            else // no further row: the last one again
                KRCopyLongs(rows[last & 1], rows[(last - 1) & 1], srcWidth);
        }
        KRResampleBilinearRow(rows[i & 1], rows[(i + 1) & 1], srcWidth, p, xStep, out, dstWidth);
        if (writer(writerData, out) == 1)
            return kResampleStopped;
    }
    return kResampleDone;
}

int32_t KRResampleRows(bool smooth, int16_t srcHeight, int16_t srcWidth, int16_t dstHeight,
                       int16_t dstWidth, KRRowReader reader, void* readerData, KRRowWriter writer,
                       void* writerData)
{
    if (srcHeight <= 0 || srcWidth <= 0 || dstHeight <= 0 || dstWidth <= 0)
        return kResampleDone;
    if (srcHeight == dstHeight && srcWidth == dstWidth)
        return SameSize(srcHeight, srcWidth, reader, readerData, writer, writerData);
    // Equal widths belong here too, as the box road copies such rows across unreduced. Shrinking
    // only in width does not: 100 x 100 to 100 high and 50 wide is interpolated.
    if (srcHeight > dstHeight && srcWidth >= dstWidth)
        return KRResampleRowsBox(srcHeight, srcWidth, dstHeight, dstWidth, reader, readerData,
                                 writer, writerData);
    if (smooth)
        return KRResampleRowsCubic(srcHeight, srcWidth, dstHeight, dstWidth, reader, readerData,
                                   writer, writerData);
    return KRResampleRowsBilinear(srcHeight, srcWidth, dstHeight, dstWidth, reader, readerData,
                                  writer, writerData);
}
