// The area-averaging road: each channel of a source row is reduced across into a set of
// rows A; rows wholly inside one destination row gather in B, and the row where the
// destination row ends is split between B and what the next one keeps.
#include "KRResampleRows.h"

#include "KRResampleRowsInternal.h"

using namespace KRResample;

void KRBoxReduceRow(const uint8_t* src, int32_t srcWidth, int32_t* out, int32_t dstWidth,
                    int32_t step, int32_t scale)
{
    if (srcWidth == dstWidth) {
        for (int32_t k = 0; k < dstWidth; ++k)
            out[k] = src[4 * k];
        return;
    }
    int32_t p = 0, j = 0;
    for (int32_t k = 0; k < dstWidth; ++k) {
        const int32_t e = p + step;
        const int32_t je = e >> 16;
        if (je == j) {
            out[k] = src[4 * j];
        } else {
            int64_t s = static_cast<int64_t>(0xFFFF - (p & 0xFFFF)) * src[4 * j];
            for (int32_t m = j + 1; m < je; ++m)
                s += static_cast<int64_t>(src[4 * m]) << 16;
            // je may be the copy of the last pixel behind the row.
            const int64_t sum = (s + static_cast<int64_t>(e & 0xFFFF) * src[4 * je] + 32768) >> 16;
            out[k] = static_cast<int32_t>((scale * sum + 32768) >> 16);
        }
        p = e;
        j = je;
    }
}

void KRAddRow16(const int32_t* from, int32_t* to, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        to[i] += from[i];
}

void KRSplitRow16(int32_t* from, int32_t* to, int32_t fraction, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t part = static_cast<int32_t>((static_cast<int64_t>(fraction) * from[i]) >> 16);
        to[i] += part;
        from[i] -= part;
    }
}

void KRStoreRowChannel(const int32_t* row, int32_t count, int32_t scale, uint8_t* out)
{
    for (int32_t i = 0; i < count; ++i) {
        const int64_t v = (static_cast<int64_t>(row[i]) * scale + 32768) >> 16;
        out[4 * i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

int32_t KRResampleRowsBox(int16_t srcHeight, int16_t srcWidth, int16_t dstHeight, int16_t dstWidth,
                          KRRowReader reader, void* readerData, KRRowWriter writer,
                          void* writerData)
{
    if (srcHeight <= 0 || srcWidth <= 0 || dstHeight <= 0 || dstWidth <= 0)
        return kResampleDone;
    CBlocks blocks;
    int32_t* a[4];
    int32_t* b[4];
    for (int c = 0; c < 4; ++c)
        if (!(a[c] = blocks.Get<int32_t>(dstWidth)) || !(b[c] = blocks.Get<int32_t>(dstWidth)))
            return kResampleNoMemory;
    uint32_t* source = blocks.Get<uint32_t>(srcWidth + 1);
    uint32_t* row = blocks.Get<uint32_t>(dstWidth);
    if (!source || !row)
        return kResampleNoMemory;
    const int32_t xStep = Step(srcWidth, dstWidth), yStep = Step(srcHeight, dstHeight);
    const int32_t xScale = Step(dstWidth, srcWidth) & 0xFFFF;
    const int32_t yScale = Step(dstHeight, srcHeight) & 0xFFFF;
    int32_t held = 0; // index of the source row last reduced into A
    auto reduce = [&](bool read) {
        if (read) {
            reader(readerData, source);
            source[srcWidth] = source[srcWidth - 1];
        }
        for (int c = 0; c < 4; ++c)
            KRBoxReduceRow(ChannelOf(source, c), srcWidth, a[c], dstWidth, xStep, xScale);
    };
    reduce(true);
    int32_t y = 0;
    for (int32_t r = 0; r < dstHeight; ++r) {
        const int32_t yEnd = y + yStep;
        for (int c = 0; c < 4; ++c) {
            int32_t* t = a[c];
            a[c] = b[c];
            b[c] = t;
        }
        // Rows before the one where yEnd falls belong wholly to this destination row.
        while (held < (yEnd >> 16)) {
            ++held;
            reduce(held < srcHeight); // past the last row, the last row again
            if (held < (yEnd >> 16))
                for (int c = 0; c < 4; ++c)
                    KRAddRow16(a[c], b[c], dstWidth);
        }
        for (int c = 0; c < 4; ++c) {
            KRSplitRow16(a[c], b[c], yEnd & 0xFFFF, dstWidth);
            KRStoreRowChannel(b[c], dstWidth, yScale, ChannelOf(row, c));
        }
        if (writer(writerData, row) == 1)
            return kResampleStopped;
        y = yEnd;
    }
    return kResampleDone;
}
