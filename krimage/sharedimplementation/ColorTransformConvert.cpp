// Converting blocks of pixels for the display, and the gamut tests.
#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "sharedimplementation/ColorMatchingComponent.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/ImageSupport.h"
#include "sharedimplementation/PixelConversionService.h"

namespace {

// Both 16-bit formats are read alike, two bytes a sample; the remaining format takes one byte.
bool Is16(int32_t format)
{
    return format == KRBlockFormatPlanes16 || format == KRBlockFormatPlanes16Alt;
}

// Whether a plane holds width x height samples of its size from its first row.
bool PlaneHolds(const TKRPixelBufferInfo& plane, int32_t width, int32_t height, uint32_t size)
{
    // The cast needs a width that is not negative, which ConvertBlock has checked. A 100-pixel row
    // needs 200 bytes for 16-bit samples and 400 for output pixels.
    return plane.base && plane.width >= width && plane.height >= height &&
           plane.rowBytes >= static_cast<uint32_t>(width) * size;
}

int32_t RowStep(const TKRPixelBufferInfo& p)
{
    // A step of 0 means the rows lie rowBytes apart: rowBytes 64 and step 0 give 64. A negative
    // step walks back through memory from the first row.
    return p.rowStep != 0 ? p.rowStep : static_cast<int32_t>(p.rowBytes);
}

// What the display model's conversion reads, and its rows converted for one way of
// making the table index; chosen once a block, not at every pixel.
struct ModelBlock {
    // Borrowed from the gamma tables, not owned; the block lives no longer than one ConvertByModel
    // call.
    const uint8_t* to8[3];
    const int32_t* matrix; // 16.16
    // The 2.14 sample for each 8-bit value, filled for 8-bit sources and left at 0 for 16-bit
    // ones, which never read it.
    int16_t widened[256];
};

// How a sample becomes its table index: as it stands (a negative one lands in the
// table's upper half, which holds the level of 0), or through the display matrix.
enum { kSampleIndex, kMatrix };

// Wide is a template argument, so the choice of format costs nothing at each pixel.
template <bool Wide> int32_t ReadSample(const ModelBlock& block, const uint8_t* row, int32_t x)
{
    if (!Wide)
        return block.widened[row[x]];
    int16_t v;
    // Copied bytewise because a row need not start on an even address; the sample is in the
    // machine's byte order.
    std::memcpy(&v, row + 2 * x, 2);
    return v;
}

// The channels are written out one by one: looped, the 32-bit compiler keeps them in memory.
template <bool Wide, int Mode, bool OneTable>
void ConvertRows(const ModelBlock& block, const TKRColorBlockSource& source,
                 TKRPixelBufferInfo& out, int32_t width, int32_t height)
{
    const int32_t* m = block.matrix;
    const uint8_t* const to8r = block.to8[0];
    // With one table for all channels a single pointer serves the three lookups, which spares the
    // inner loop two pointers.
    const uint8_t* const to8g = OneTable ? to8r : block.to8[1];
    const uint8_t* const to8b = OneTable ? to8r : block.to8[2];
    for (int32_t y = 0; y < height; ++y) {
        // The step is widened as a signed number before it is multiplied, so negative steps and
        // large blocks keep the right offset.
        const uint8_t* const red = static_cast<const uint8_t*>(source.planes[0].base) +
                                   static_cast<ptrdiff_t>(RowStep(source.planes[0])) * y;
        const uint8_t* const green = static_cast<const uint8_t*>(source.planes[1].base) +
                                     static_cast<ptrdiff_t>(RowStep(source.planes[1])) * y;
        const uint8_t* const blue = static_cast<const uint8_t*>(source.planes[2].base) +
                                    static_cast<ptrdiff_t>(RowStep(source.planes[2])) * y;
        uint8_t* row = static_cast<uint8_t*>(out.base) + static_cast<size_t>(out.rowBytes) * y;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t r = ReadSample<Wide>(block, red, x);
            const int32_t g = ReadSample<Wide>(block, green, x);
            const int32_t b = ReadSample<Wide>(block, blue, x);
            uint32_t pixel;
            if (Mode == kMatrix) {
                // 32-bit products widened once, not 64-bit multiplies.
                const auto index = [&](int c) {
                    // The sum needs 64 bits: 1.0 times 1.0 is 65536 x 16384 = 2^30, and two such
                    // products already leave a signed 32-bit number. The shift by 16 in
                    // KRDisplayTableIndex brings 2^30 back to 16384, and its clamp keeps the
                    // lookup inside the table.
                    return KRDisplayTableIndex(int64_t(m[c]) * r + int64_t(m[c + 3]) * g +
                                               int64_t(m[c + 6]) * b);
                };
                pixel =
                    uint32_t(to8r[index(0)]) << 16 | uint32_t(to8g[index(1)]) << 8 | to8b[index(2)];
            } else {
                pixel = uint32_t(to8r[static_cast<uint16_t>(r)]) << 16 |
                        uint32_t(to8g[static_cast<uint16_t>(g)]) << 8 |
                        to8b[static_cast<uint16_t>(b)];
            }
            pixel |= 0xFF000000u;
            // The output row need not be aligned either. On a little-endian machine the bytes lie
            // blue, green, red, 255.
            std::memcpy(row + 4 * x, &pixel, 4);
        }
    }
}

// A block of the size grown into (or kept in) the buffer.
bool Grow(uint8_t*& buffer, uint32_t& have, uint64_t need)
{
    // Keeps sizes within 31 bits, so the cast to the 32-bit count below loses nothing.
    if (need > 0x7FFFFFFF)
        return false;
    // A buffer never shrinks, so small blocks after a large one allocate nothing.
    if (need <= have && buffer)
        return true;
    void* grown = nullptr;
    try {
        // The new block is made before the old one is freed: on failure buffer and size still
        // belong together. A need of 0 asks for one byte. The old contents are not carried over.
        grown = KRAllocate(static_cast<size_t>(need ? need : 1));
    } catch (const TKRException& e) {
        // Lack of memory becomes a false result; other exceptions pass through.
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return false;
    }
    KRFree(buffer);
    buffer = static_cast<uint8_t*>(grown);
    have = static_cast<uint32_t>(need);
    return true;
}

// Describes memory it does not own, rows running downwards. The depth stays 0 until the caller
// sets it.
TKRPixelBufferInfo Describe(void* base, uint32_t rowBytes, int32_t width, int32_t height)
{
    TKRPixelBufferInfo info = {};
    info.base = base;
    info.rowBytes = rowBytes;
    info.width = width;
    info.height = height;
    info.topDown = 1;
    info.rowStep = static_cast<int32_t>(rowBytes);
    info.valid = 1;
    return info;
}

} // namespace

KRErr TKRColorTransform::GrowWork(int32_t width, int32_t height)
{
    // Six bytes hold the X, Y and Z of a pixel at 16 bits each: 640 x 480 takes 1,843,200. The
    // first factor is widened so that the product cannot wrap before Grow tests it.
    if (!Grow(fWork, fWorkBytes, uint64_t(width) * height * 6))
        return KRErrOutOfMemory;
    // Made anew on each call, since Grow may have moved the buffer and the block's size may
    // differ.
    fWorkInfo = Describe(fWork, static_cast<uint32_t>(width) * 6, width, height);
    fWorkInfo.depth = 48;
    return KRNoErr;
}

KRErr TKRColorTransform::GrowMask(int32_t width, int32_t height)
{
    // One mark a pixel, the rows as far apart as the work buffer's.
    if (!Grow(fMask, fMaskBytes, uint64_t(width) * height * 6))
        return KRErrOutOfMemory;
    // Clears the whole buffer, so marks from an earlier block cannot show up where the engine
    // writes nothing.
    std::memset(fMask, 0, fMaskBytes);
    fMaskInfo = Describe(fMask, static_cast<uint32_t>(width) * 6, width, height);
    fMaskInfo.depth = 8;
    return KRNoErr;
}

KRErr TKRColorTransform::ConvertToWork(const TKRColorBlockSource& source, int32_t width,
                                       int32_t height)
{
    const KRErr grown = GrowWork(width, height);
    if (grown != KRNoErr)
        return grown;
    TKRPixelBufferInfo planes[3];
    for (int p = 0; p < 3; ++p) {
        // Works on copies cut down to the block, as the caller's planes may be larger and must
        // keep their own description.
        planes[p] = source.planes[p];
        planes[p].width = width;
        planes[p].height = height;
        planes[p].rowStep = RowStep(source.planes[p]);
    }
    TKRPixelBufferInfo out = fWorkInfo;
    out.nextRowSkip = 0;
    // A reference to the shared matrix, so the XYZ values follow whatever KRSetRGBToXYZMatrix last
    // put there.
    const TKRColorMatrix& matrix = KRGetRGBToXYZMatrix().toXYZ;
    if (Is16(source.format))
        matrix.ConvertPlanes16(planes[0], planes[1], planes[2], out);
    else
        matrix.ConvertPlanes8(planes[0], planes[1], planes[2], out);
    return KRNoErr;
}

void TKRColorTransform::ConvertByModel(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                                       int32_t width, int32_t height)
{
    // Looked up together: none of the three drops out of the list meanwhile.
    const TKRGammaLookupTable* tables[3] = {KRGetGammaTable(fGamma[0]), KRGetGammaTable(fGamma[1]),
                                            KRGetGammaTable(fGamma[2])};
    ModelBlock block = {{tables[0]->to8, tables[1]->to8, tables[2]->to8}, fMatrix, {}};
    if (!Is16(source.format))
        for (int v = 0; v < 256; ++v)
            block.widened[v] = static_cast<int16_t>(KRWidenSample8(static_cast<uint8_t>(v)));
    // A unit matrix leaves each sample as its own index: the sums need not be made.
    bool unit = true;
    // Entries 0, 4 and 8 are the diagonal, the ones whose index divides by 4.
    for (int i = 0; i < 9; ++i)
        unit = unit && fMatrix[i] == (i % 4 == 0 ? 0x10000 : 0);
    // Curves-only mode ignores the matrix even when it is not a unit matrix.
    const int mode = HasFlag(KRTransformCurvesOnly) || unit ? kSampleIndex : kMatrix;
    const bool wide = Is16(source.format);
    // Compares the tables themselves, not the gammas. If they differ, the three-table version
    // gives the same pixels with more pointers.
    const bool one = tables[0] == tables[1] && tables[1] == tables[2];
    using Convert = void (*)(const ModelBlock&, const TKRColorBlockSource&, TKRPixelBufferInfo&,
                             int32_t, int32_t);
    // Indexed by sample width, mode and table count in that order, so the rows must match
    // kSampleIndex = 0 and kMatrix = 1.
    static const Convert converts[2][2][2] = {
        {{ConvertRows<false, kSampleIndex, false>, ConvertRows<false, kSampleIndex, true>},
         {ConvertRows<false, kMatrix, false>, ConvertRows<false, kMatrix, true>}},
        {{ConvertRows<true, kSampleIndex, false>, ConvertRows<true, kSampleIndex, true>},
         {ConvertRows<true, kMatrix, false>, ConvertRows<true, kMatrix, true>}}};
    converts[wide ? 1 : 0][mode][one ? 1 : 0](block, source, out, width, height);
}

KRErr TKRColorTransform::ConvertBlock(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                                      const TKRRect& rect)
{
    // Without the display model the pixel-conversion service converts the block.
    if (!HasFlag(KRTransformDisplayModel))
        return KRGetPixelConversionService()->ConvertBlock(source, out, rect);
    if (!Is16(source.format) && source.format != KRBlockFormatPlanes8)
        return KRErrNotImplemented;
    // The rectangle gives a size and no offset: left 10 and right 74 convert 64 pixels from each
    // plane's first one.
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // An empty block succeeds before any plane is looked at, so its planes may be null.
    if (width <= 0 || height <= 0)
        return KRNoErr;
    const uint32_t size = Is16(source.format) ? 2 : 1;
    for (const TKRPixelBufferInfo& plane : source.planes)
        if (!PlaneHolds(plane, width, height, size))
            return KRErrNotImplemented;
    if (!PlaneHolds(out, width, height, 4))
        return KRErrNotImplemented;
    // Remembers that the XYZ samples exist already, so the gamut marking below need not make them
    // again.
    bool inWork = false;
    if (HasFlag(KRTransformEngineConverts) && EngineOn()) {
        if (!fEngine)
            return KRErrNoImplementation;
        const KRErr converted = ConvertToWork(source, width, height);
        if (converted != KRNoErr)
            return converted;
        inWork = true;
        TKRPixelBufferInfo target = out;
        target.width = width;
        target.height = height;
        const KRErr status = fEngine->ConvertPixels(&fWorkInfo, &target);
        // Only a missing implementation ends the block here; with another status it goes on to the
        // marking.
        if (status == KRErrNoImplementation)
            return status;
    } else {
        ConvertByModel(source, out, width, height);
    }
    if (HasFlag(KRTransformGamutMarking) && EngineOn()) {
        if (!fEngine)
            return KRErrNoImplementation;
        // The gamut test reads the source colours in XYZ, not the finished pixels. After a
        // display-model conversion they have yet to be made.
        if (!inWork) {
            const KRErr converted = ConvertToWork(source, width, height);
            if (converted != KRNoErr)
                return converted;
        }
        const KRErr grown = GrowMask(width, height);
        if (grown != KRNoErr)
            return grown;
        const KRErr status = fEngine->CheckGamut(&fWorkInfo, &fMaskInfo);
        if (status == KRErrNoImplementation)
            return status;
        TKRPixelBufferInfo target = out;
        target.width = width;
        target.height = height;
        // Comes last, because marks written earlier would be overwritten by the conversion.
        KRMarkMaskedPixels(fMaskInfo, target);
    }
    return KRNoErr;
}

// Runs a 1 x 1 block through the model, so the pixel equals what ConvertBlock gives by the model
// for the same sample. The engine and the display-model flag play no part.
uint32_t TKRColorTransform::DisplayPixel(const KRColorRGB& colour)
{
    int16_t samples[3] = {colour.red, colour.green, colour.blue};
    TKRColorBlockSource source;
    source.format = KRBlockFormatPlanes16;
    for (int c = 0; c < 3; ++c)
        source.planes[c] = Describe(&samples[c], 2, 1, 1);
    uint32_t pixel = 0;
    TKRPixelBufferInfo out = Describe(&pixel, 4, 1, 1);
    ConvertByModel(source, out, 1, 1);
    return pixel;
}

bool TKRColorTransform::IsInGamut(const KRColorRGB& colour) const
{
    // Held in 64 bits so that the matrix products below are 64-bit too.
    const int64_t rgb[3] = {colour.red, colour.green, colour.blue};
    if (HasFlag(KRTransformCurvesOnly)) {
        for (int64_t v : rgb)
            if (v < 0 || v > kKRColorOne)
                return false;
        return true;
    }
    // With 0x12000 (1.125) as the red coefficient alone, a red of 16384 gives 18432 and is out of
    // gamut. Results below 0 pass; the conversion clamps them to index 0.
    for (int c = 0; c < 3; ++c)
        if (((fMatrix[c] * rgb[0] + fMatrix[c + 3] * rgb[1] + fMatrix[c + 6] * rgb[2]) >> 16) >
            kKRColorOne)
            return false;
    return true;
}

bool TKRColorTransform::IsDeviceColourInGamut(const KRDeviceColor& colour)
{
    // The work buffer is not used here, but until a conversion has made it the answer stays yes.
    if (!fWork || !EngineOn() || !fEngine)
        return true;
    // The record's channels are 2.14 samples times 4.
    int16_t samples[3];
    for (int c = 0; c < 3; ++c)
        samples[c] = static_cast<int16_t>(colour.channels[c] >> 2);
    uint16_t xyz[3];
    KRGetRGBToXYZMatrix().toXYZ.TransformPixel(samples[0], samples[1], samples[2], xyz);
    TKRPixelBufferInfo one = Describe(xyz, 6, 1, 1);
    one.depth = 48;
    // Six bytes, the same room for a pixel as in GrowMask's rows; the first is the mark.
    uint8_t mark[6] = {};
    TKRPixelBufferInfo mask = Describe(mark, 6, 1, 1);
    mask.depth = 8;
    // A failing engine must not make a colour look out of gamut, so statuses and exceptions alike
    // answer yes.
    try {
        if (fEngine->CheckGamut(&one, &mask) != KRNoErr)
            return true;
    } catch (const TKRException&) {
        return true;
    }
    return mark[0] == 0;
}
