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

bool Is16(int32_t format)
{
    return format == KRBlockFormatPlanes16 || format == KRBlockFormatPlanes16Alt;
}

// Whether a plane holds width x height samples of its size from its first row.
bool PlaneHolds(const TKRPixelBufferInfo& plane, int32_t width, int32_t height, uint32_t size)
{
    return plane.base && plane.width >= width && plane.height >= height &&
           plane.rowBytes >= static_cast<uint32_t>(width) * size;
}

int32_t RowStep(const TKRPixelBufferInfo& p)
{
    return p.rowStep != 0 ? p.rowStep : static_cast<int32_t>(p.rowBytes);
}

int16_t Sample(const TKRPixelBufferInfo& plane, bool wide, int32_t x, int32_t y)
{
    const uint8_t* row = static_cast<const uint8_t*>(plane.base) + RowStep(plane) * y;
    if (!wide)
        return static_cast<int16_t>(KRWidenSample8(row[x]));
    int16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    return v;
}

// A block of the size grown into (or kept in) the buffer.
bool Grow(uint8_t*& buffer, uint32_t& have, uint64_t need)
{
    if (need > 0x7FFFFFFF)
        return false;
    if (need <= have && buffer)
        return true;
    void* grown = nullptr;
    try {
        grown = KRAllocate(static_cast<size_t>(need ? need : 1));
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return false;
    }
    KRFree(buffer);
    buffer = static_cast<uint8_t*>(grown);
    have = static_cast<uint32_t>(need);
    return true;
}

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
    if (!Grow(fWork, fWorkBytes, uint64_t(width) * height * 6))
        return KRErrOutOfMemory;
    fWorkInfo = Describe(fWork, static_cast<uint32_t>(width) * 6, width, height);
    fWorkInfo.depth = 48;
    return KRNoErr;
}

KRErr TKRColorTransform::GrowMask(int32_t width, int32_t height)
{
    // One mark a pixel, the rows as far apart as the work buffer's.
    if (!Grow(fMask, fMaskBytes, uint64_t(width) * height * 6))
        return KRErrOutOfMemory;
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
        planes[p] = source.planes[p];
        planes[p].width = width;
        planes[p].height = height;
        planes[p].rowStep = RowStep(source.planes[p]);
    }
    TKRPixelBufferInfo out = fWorkInfo;
    out.nextRowSkip = 0;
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
    const bool wide = Is16(source.format);
    // Looked up together: none of the three drops out of the list meanwhile.
    const TKRGammaLookupTable* tables[3] = {KRGetGammaTable(fGamma[0]), KRGetGammaTable(fGamma[1]),
                                            KRGetGammaTable(fGamma[2])};
    const bool matrix = !HasFlag(KRTransformCurvesOnly);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(out.base) + static_cast<size_t>(out.rowBytes) * y;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t rgb[3] = {Sample(source.planes[0], wide, x, y),
                                    Sample(source.planes[1], wide, x, y),
                                    Sample(source.planes[2], wide, x, y)};
            uint8_t levels[3];
            for (int c = 0; c < 3; ++c) {
                uint16_t index;
                if (matrix)
                    index = KRDisplayTableIndex(fMatrix[c] * rgb[0] + fMatrix[c + 3] * rgb[1] +
                                                fMatrix[c + 6] * rgb[2]);
                else
                    index = static_cast<uint16_t>(rgb[c]);
                levels[c] = tables[c]->to8[index];
            }
            const uint32_t pixel =
                0xFF000000u | uint32_t(levels[0]) << 16 | uint32_t(levels[1]) << 8 | levels[2];
            std::memcpy(row + 4 * x, &pixel, 4);
        }
    }
}

KRErr TKRColorTransform::ConvertBlock(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                                      const TKRRect& rect)
{
    // Without the display model the pixel-conversion service converts the block.
    if (!HasFlag(KRTransformDisplayModel))
        return KRGetPixelConversionService()->ConvertBlock(source, out, rect);
    if (!Is16(source.format) && source.format != KRBlockFormatPlanes8)
        return KRErrNotImplemented;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return KRNoErr;
    const uint32_t size = Is16(source.format) ? 2 : 1;
    for (const TKRPixelBufferInfo& plane : source.planes)
        if (!PlaneHolds(plane, width, height, size))
            return KRErrNotImplemented;
    if (!PlaneHolds(out, width, height, 4))
        return KRErrNotImplemented;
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
        if (status == KRErrNoImplementation)
            return status;
    } else {
        ConvertByModel(source, out, width, height);
    }
    if (HasFlag(KRTransformGamutMarking) && EngineOn()) {
        if (!fEngine)
            return KRErrNoImplementation;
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
        KRMarkMaskedPixels(fMaskInfo, target);
    }
    return KRNoErr;
}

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
    const int64_t rgb[3] = {colour.red, colour.green, colour.blue};
    if (HasFlag(KRTransformCurvesOnly)) {
        for (int64_t v : rgb)
            if (v < 0 || v > kKRColorOne)
                return false;
        return true;
    }
    for (int c = 0; c < 3; ++c)
        if (((fMatrix[c] * rgb[0] + fMatrix[c + 3] * rgb[1] + fMatrix[c + 6] * rgb[2]) >> 16) >
            kKRColorOne)
            return false;
    return true;
}

bool TKRColorTransform::IsDeviceColourInGamut(const KRDeviceColor& colour)
{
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
    uint8_t mark[6] = {};
    TKRPixelBufferInfo mask = Describe(mark, 6, 1, 1);
    mask.depth = 8;
    try {
        if (fEngine->CheckGamut(&one, &mask) != KRNoErr)
            return true;
    } catch (const TKRException&) {
        return true;
    }
    return mark[0] == 0;
}
