// The library's own pixel-conversion service and the process-wide slot. Samples change
// depth through the gamma tables of gamma 1: 2.14 samples to 8 bits clamped, 8 bits to
// 2.14 so that 255 is full intensity.
#include "sharedimplementation/PixelConversionService.h"

#include <cstring>

#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/TileStore.h"

namespace {

// The cast to uint16_t turns a negative sample into an index in the upper half of the table
// instead of an address before it: -1 reads entry 65535.
uint8_t To8(int16_t sample) { return KRGetGammaTable(1.0f)->to8[static_cast<uint16_t>(sample)]; }

int16_t To16(uint8_t sample) { return static_cast<int16_t>(KRGetGammaTable(1.0f)->to16[sample]); }

// Sample i of a row as 8 bits.
uint8_t Read8(const void* row, uint8_t bits, uint32_t i)
{
    if (bits == 8)
        return static_cast<const uint8_t*>(row)[i];
    // Copied byte by byte, so a row of two-byte samples may start at an odd address. Every depth
    // other than 8 is read as two-byte samples.
    int16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(row) + 2 * i, 2);
    return To8(v);
}

void Write8(void* row, uint8_t bits, uint32_t i, uint8_t level)
{
    if (bits == 8) {
        static_cast<uint8_t*>(row)[i] = level;
        return;
    }
    const int16_t v = To16(level);
    std::memcpy(static_cast<uint8_t*>(row) + 2 * i, &v, 2);
}

uint32_t BytesOf(uint8_t bits) { return bits >= 32 ? 4 : (bits == 16 ? 2 : 1); }

// x and y count from the tile's first sample and are not checked, so the caller keeps them inside
// the tile. Both products are formed at pointer width rather than in 32 bits.
uint8_t* SampleAt(const TKRTileHandle& tile, uint32_t bytes, int32_t x, int32_t y)
{
    return static_cast<uint8_t*>(tile.data) + static_cast<ptrdiff_t>(tile.rowBytes) * y +
           static_cast<ptrdiff_t>(bytes) * x;
}

// The cast of width to unsigned relies on the callers having turned away widths of zero or less
// first. A plane 100 wide with 4-byte pixels needs at least 400 bytes a row.
bool PlaneHolds(const TKRPixelBufferInfo& plane, int32_t width, int32_t height, uint32_t size)
{
    return plane.base && plane.width >= width && plane.height >= height &&
           plane.rowBytes >= static_cast<uint32_t>(width) * size;
}

// A step of zero means the rows follow each other rowBytes apart. Any other step wins and may be
// negative; base is then still the row for y = 0, and later rows lie at lower addresses.
int32_t RowStep(const TKRPixelBufferInfo& p)
{
    return p.rowStep != 0 ? p.rowStep : static_cast<int32_t>(p.rowBytes);
}

class TLibraryPixelConversion final : public IKRPixelConversionService {
public:
    void InterleaveRGB(const void* const planes[3], uint8_t bits, uint32_t count,
                       uint32_t* pixels) override
    {
        for (uint32_t i = 0; i < count; ++i)
            pixels[i] = 0xFF000000u | uint32_t(Read8(planes[0], bits, i)) << 16 |
                        uint32_t(Read8(planes[1], bits, i)) << 8 | Read8(planes[2], bits, i);
    }

    void SplitRGB(const uint32_t* pixels, uint32_t count, uint8_t bits,
                  void* const planes[3]) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            // The narrowing casts keep just the low byte after each shift, so 0xFF123456 gives
            // 0x12, 0x34 and 0x56, and the top byte is dropped.
            Write8(planes[0], bits, i, static_cast<uint8_t>(pixels[i] >> 16));
            Write8(planes[1], bits, i, static_cast<uint8_t>(pixels[i] >> 8));
            Write8(planes[2], bits, i, static_cast<uint8_t>(pixels[i]));
        }
    }

    void CompleteEdges(TKRChannelData& data, const TKRRect& inside) override
    {
        const TKRRect& r = data.rect;
        // Without an inside sample there is nothing to repeat, so the buffer stays as it is.
        if (inside.IsEmpty() || !data.data)
            return;
        const uint32_t bytes = BytesOf(data.bitsPerSample);
        auto* base = static_cast<uint8_t*>(data.data);
        auto row = [&](int32_t y) {
            return base + static_cast<ptrdiff_t>(data.rowBytes) * (y - r.top);
        };
        // Rows that meet the inside: their ends repeat the edge samples.
        for (int32_t y = inside.top; y < inside.bottom; ++y) {
            uint8_t* line = row(y);
            // inside must lie within data.rect: the differences are multiplied as unsigned
            // numbers, and a negative one would wrap to a huge offset. With the rectangle spanning
            // 0 to 10 and inside 2 to 8, columns 0 and 1 repeat column 2, and columns 8 and 9
            // repeat column 7.
            const uint8_t* first = line + bytes * (inside.left - r.left);
            const uint8_t* last = line + bytes * (inside.right - 1 - r.left);
            for (int32_t x = r.left; x < inside.left; ++x)
                std::memcpy(line + bytes * (x - r.left), first, bytes);
            for (int32_t x = inside.right; x < r.right; ++x)
                std::memcpy(line + bytes * (x - r.left), last, bytes);
        }
        // Rows above and below copy the nearest completed row.
        const size_t width = size_t(bytes) * size_t(r.right - r.left);
        // These copies take the full width, ends included, so they must come after the loop that
        // fills the ends. That is also how the corners get their values: each ends up with the
        // nearest corner sample of inside.
        for (int32_t y = r.top; y < inside.top; ++y)
            std::memcpy(row(y), row(inside.top), width);
        for (int32_t y = inside.bottom; y < r.bottom; ++y)
            std::memcpy(row(y), row(inside.bottom - 1), width);
    }

    void ChannelToRGB(const TKRTileHandle& source, uint8_t sourceBits,
                      TKRTileHandle* const targets[3], uint8_t targetBits,
                      const TKRRect& rect) override
    {
        const uint32_t from = BytesOf(sourceBits), to = BytesOf(targetBits);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) {
                const uint8_t* s = SampleAt(source, from, x, y);
                uint8_t sample[2];
                // Equal depths are copied untouched, which spares 16-bit samples the loss of a
                // trip through 8 bits. The buffer holds two bytes, so the depths here are 8 or 16.
                if (from == to) {
                    std::memcpy(sample, s, to);
                } else if (to == 1) {
                    int16_t v;
                    std::memcpy(&v, s, 2);
                    sample[0] = To8(v);
                } else {
                    const int16_t v = To16(*s);
                    std::memcpy(sample, &v, 2);
                }
                // A null target is skipped, so a caller can fill fewer than three tiles.
                for (int c = 0; c < 3; ++c)
                    if (targets[c])
                        std::memcpy(SampleAt(*targets[c], to, x, y), sample, to);
            }
    }

    KRErr RGBAToPixels(TKRTileHandle* const tiles[4], uint8_t bits, const TKRRect& rect,
                       TKRPixelBufferInfo& out) override
    {
        const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
        // An empty rectangle succeeds before the tiles and the output are looked at, so it may
        // come with null ones.
        if (width <= 0 || height <= 0)
            return KRNoErr;
        if (!tiles[0] || !tiles[1] || !tiles[2] || !PlaneHolds(out, width, height, 4))
            return KRErrInvalidArgument;
        const uint32_t bytes = BytesOf(bits);
        for (int32_t y = 0; y < height; ++y) {
            // Output rows count from the rectangle's corner while the tiles are read at rect.left
            // + x and rect.top + y. A rectangle that starts at (10, 20) therefore writes its first
            // pixel at out.base.
            auto* line = static_cast<uint8_t*>(out.base) + static_cast<ptrdiff_t>(RowStep(out)) * y;
            for (int32_t x = 0; x < width; ++x) {
                uint8_t level[4] = {0, 0, 0, 0xFF};
                // SampleAt has already stepped to the sample, hence index 0 in Read8. Without an
                // alpha tile the preset 0xFF stands.
                for (int c = 0; c < 4; ++c)
                    if (tiles[c])
                        level[c] =
                            Read8(SampleAt(*tiles[c], bytes, rect.left + x, rect.top + y), bits, 0);
                const uint32_t pixel = uint32_t(level[3]) << 24 | uint32_t(level[0]) << 16 |
                                       uint32_t(level[1]) << 8 | level[2];
                std::memcpy(line + 4 * x, &pixel, 4);
            }
        }
        return KRNoErr;
    }

    KRErr ConvertBlock(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                       const TKRRect& rect) override
    {
        const bool wide =
            source.format == KRBlockFormatPlanes16 || source.format == KRBlockFormatPlanes16Alt;
        if (!wide && source.format != KRBlockFormatPlanes8)
            return KRErrNotImplemented;
        const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0)
            return KRNoErr;
        // Both 16-bit plane formats are read in the same way.
        const uint8_t bits = wide ? 16 : 8;
        for (const TKRPixelBufferInfo& plane : source.planes)
            if (!PlaneHolds(plane, width, height, BytesOf(bits)))
                return KRErrNotImplemented;
        // Planes or an output too small for the block answer KRErrNotImplemented, the same as an
        // unknown format, and nothing has been written by then.
        if (!PlaneHolds(out, width, height, 4))
            return KRErrNotImplemented;
        // Only the size of rect counts here, not its position: planes and output are both read
        // from their base. A rectangle from (10, 10) to (14, 12) converts the first 4 samples of
        // the first 2 rows.
        for (int32_t y = 0; y < height; ++y) {
            const void* rows[3];
            for (int p = 0; p < 3; ++p)
                rows[p] = static_cast<const uint8_t*>(source.planes[p].base) +
                          static_cast<ptrdiff_t>(RowStep(source.planes[p])) * y;
            InterleaveRGB(rows, bits, static_cast<uint32_t>(width),
                          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.base) +
                                                      static_cast<ptrdiff_t>(RowStep(out)) * y));
        }
        return KRNoErr;
    }
};

TLibraryPixelConversion gLibraryConversion;
// Null stands for the library's own service.
IKRPixelConversionService* gInstalledConversion = nullptr;

} // namespace

IKRPixelConversionService* KRGetLibraryPixelConversion() { return &gLibraryConversion; }

IKRPixelConversionService* KRGetPixelConversionService()
{
    return gInstalledConversion ? gInstalledConversion : &gLibraryConversion;
}

// Installing the library's own service is stored as null, so the answer is null whenever the
// library's was in use. Passing that answer back later restores the earlier state in either case.
IKRPixelConversionService* KRSetPixelConversionService(IKRPixelConversionService* service)
{
    IKRPixelConversionService* before = gInstalledConversion;
    gInstalledConversion = service == &gLibraryConversion ? nullptr : service;
    return before;
}
