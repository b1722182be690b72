#include "sharedimplementation/ImageSupport.h"

#include <cstring>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRPixelBufferInfo.h"
#include "KRiostream.h"

TKRGammaTable* gGammaTables = nullptr;

namespace {

// A block of the manager, or null when it cannot be had.
void* AllocateOrNull(std::size_t size)
{
    try {
        return KRAllocate(size);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return nullptr;
    }
}

// An array of n elements of that size, cleared; false when n elements would not fit
// 32 bits (checked by the caller) or memory ran out. n = 0 gives null and true.
template <class T> bool AllocateArray(T*& array, int32_t n)
{
    array = nullptr;
    if (n == 0)
        return true;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    array = static_cast<T*>(AllocateOrNull(bytes));
    if (!array)
        return false;
    std::memset(array, 0, bytes);
    return true;
}

// Whether n elements of that size can be counted in 32 bits.
bool CountFits(int32_t n, uint32_t elementSize)
{
    return n >= 0 && static_cast<uint64_t>(n) * elementSize <= UINT32_MAX;
}

template <class T> void FreeArray(T*& array)
{
    if (array)
        KRFree(array);
    array = nullptr;
}

// How many of the count bytes the last read delivered.
uint32_t DeliveredBytes(const TKRiostream& stream, uint32_t count)
{
    const int32_t got = stream.GetLastCount();
    if (got <= 0)
        return 0;
    return static_cast<uint32_t>(got) < count ? static_cast<uint32_t>(got) : count;
}

} // namespace

uint32_t KRReadBigEndian32(TKRiostream& stream)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.Read(bytes, 4);
    // A stream that stopped early may still have touched the bytes it did not deliver.
    for (uint32_t i = DeliveredBytes(stream, 4); i < 4; ++i)
        bytes[i] = 0;
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

KRErr KRReadCountedText(TKRiostream& stream, TKRString*& text, uint32_t n)
{
    if (n == 0)
        return KRNoErr;
    // The stream reads at most a signed 32-bit count at once.
    if (n > static_cast<uint32_t>(INT32_MAX))
        return KRErrOutOfMemory;
    char* block = static_cast<char*>(AllocateOrNull(n));
    if (!block)
        return KRErrOutOfMemory;
    stream.Read(block, static_cast<int32_t>(n));
    const uint32_t delivered = DeliveredBytes(stream, n);
    delete text;
    text = nullptr;
    try {
        text = new TKRDynamicString(block, delivered);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory) {
            KRFree(block);
            throw;
        }
    }
    KRFree(block);
    return KRNoErr;
}

void TKRGammaTable::Unlink()
{
    if (gGammaTables == this) {
        gGammaTables = next;
        next = nullptr;
        return;
    }
    for (TKRGammaTable* table = gGammaTables; table; table = table->next) {
        if (table->next == this) {
            table->next = next;
            next = nullptr;
            return;
        }
    }
}

KRErr KRAllocateProfileSequence(TKRICCProfileSequence& record, int32_t n)
{
    // The attributes take 8 bytes an entry, the most of the six.
    if (!CountFits(n, 8))
        return KRErrOutOfMemory;
    record.count = n;
    bool made = AllocateArray(record.manufacturers, n);
    made &= AllocateArray(record.models, n);
    made &= AllocateArray(record.attributes, n * 2);
    made &= AllocateArray(record.technologies, n);
    made &= AllocateArray(record.manufacturerDescriptions, n);
    made &= AllocateArray(record.modelDescriptions, n);
    return made ? KRNoErr : KRErrOutOfMemory;
}

void KRFreeProfileSequence(TKRICCProfileSequence& record)
{
    FreeArray(record.manufacturers);
    FreeArray(record.models);
    FreeArray(record.attributes);
    FreeArray(record.technologies);
    FreeArray(record.manufacturerDescriptions);
    FreeArray(record.modelDescriptions);
    record.count = 0;
}

KRErr KRAllocateScreening(TKRICCScreening& record, int32_t n)
{
    if (!CountFits(n, 4))
        return KRErrOutOfMemory;
    record.count = n;
    if (!AllocateArray(record.frequencies, n) || !AllocateArray(record.angles, n) ||
        !AllocateArray(record.spotShapes, n))
        return KRErrOutOfMemory;
    return KRNoErr;
}

void KRFreeScreening(TKRICCScreening& record)
{
    FreeArray(record.frequencies);
    FreeArray(record.angles);
    FreeArray(record.spotShapes);
    record.count = 0;
}

void KRReleaseCRDInfo(TKRICCCRDInfo& record)
{
    delete record.productName;
    record.productName = nullptr;
    for (TKRString*& name : record.intentNames) {
        delete name;
        name = nullptr;
    }
}

void KRMarkMaskedPixels(const TKRPixelBufferInfo& mask, const TKRPixelBufferInfo& destination)
{
    const int32_t rows = mask.height < destination.height ? mask.height : destination.height;
    const int32_t columns = mask.width < destination.width ? mask.width : destination.width;
    const uint32_t destinationStep = (destination.rowBytes + 3) & ~3u;
    const uint8_t* maskRow = static_cast<const uint8_t*>(mask.base);
    uint8_t* destinationRow = static_cast<uint8_t*>(destination.base);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x)
            if (maskRow[x] != 0)
                std::memcpy(destinationRow + 4 * x, &KRMaskedPixelValue, 4);
        if (y + 1 == rows)
            break;
        maskRow += mask.rowBytes;
        destinationRow += destinationStep;
    }
}
