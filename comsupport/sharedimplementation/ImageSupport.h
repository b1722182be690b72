// Small routines of the image library's profile reader and writer and its colour
// transform: two stream readers, the array sets of the 'pseq', 'scrn' and 'crdi' tags,
// the marking of pixels by a gamut mask, and the list of gamma tables.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRObject.h"

class TICCTextTag;
class TKRString;
class TKRiostream;
struct TKRPixelBufferInfo;

// Four bytes as a big-endian number. Bytes a short read did not deliver count as 0;
// the stream's state tells the caller about it.
uint32_t KRReadBigEndian32(TKRiostream& stream);

// n bytes from the stream as a new text in place of the one text held (deleted). n = 0
// changes nothing; when the block for n bytes cannot be had, KRErrOutOfMemory and
// nothing is read. The new text holds the bytes the stream delivered (a short read
// gives a shorter text, the stream's state says so), or is null when it could not be
// made.
KRErr KRReadCountedText(TKRiostream& stream, TKRString*& text, uint32_t n);

// ---- the gamma tables

// One table of the library's list, most recently used first; the look-up tables
// themselves belong to the cache that builds them.
class TKRGammaTable : public TKRObject {
public:
    explicit TKRGammaTable(float gammaValue) : gamma(gammaValue), next(nullptr) {}

    // Takes the table out of the list (gGammaTables); a table the list does not hold
    // is left alone.
    void Unlink();

    float gamma;
    TKRGammaTable* next;
};

// The head of the list.
extern TKRGammaTable* gGammaTables;

// ---- the tag records

// 'pseq': one entry per profile of the sequence, each field in its own array.
struct TKRICCProfileSequence {
    int32_t count = 0;
    uint32_t* manufacturers = nullptr;
    uint32_t* models = nullptr;
    uint32_t* attributes = nullptr; // two words (8 bytes) per entry
    uint32_t* technologies = nullptr;
    TICCTextTag** manufacturerDescriptions = nullptr;
    TICCTextTag** modelDescriptions = nullptr;
};

// 'scrn': per channel a frequency, an angle and a spot shape.
struct TKRICCScreening {
    uint32_t flags = 0;
    int32_t count = 0;
    uint32_t* frequencies = nullptr;
    uint32_t* angles = nullptr;
    uint32_t* spotShapes = nullptr;
};

// 'crdi': the product name and the names for the four rendering intents, owned.
struct TKRICCCRDInfo {
    TKRString* productName = nullptr;
    TKRString* intentNames[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Stores n and allocates the six arrays for n entries (the description arrays
// cleared). Every array is attempted; KRErrOutOfMemory when any of them could not be
// had, what was made staying for KRFreeProfileSequence. A count below 0, or one whose
// largest array does not fit 32 bits, is refused with KRErrOutOfMemory and leaves the
// record as it was.
KRErr KRAllocateProfileSequence(TKRICCProfileSequence& record, int32_t n);
// Frees the arrays that are there (the descriptions they point at are their owner's);
// the record is left empty.
void KRFreeProfileSequence(TKRICCProfileSequence& record);
// Stores n and allocates the three arrays in order, stopping with KRErrOutOfMemory at
// the first that cannot be had. Counts are refused as for the profile sequence.
KRErr KRAllocateScreening(TKRICCScreening& record, int32_t n);
// Frees the arrays that are there; the record is left empty.
void KRFreeScreening(TKRICCScreening& record);
// Deletes the texts that are there; the record is left empty.
void KRReleaseCRDInfo(TKRICCCRDInfo& record);

// ---- the gamut warning

// Sets every 32-bit destination pixel whose 8-bit mask value is not 0 to 0x000000FF.
// The mask moves by its row bytes, the destination by its row bytes rounded up to a
// multiple of 4; rows and columns are the mask's, and no more than the destination's.
void KRMarkMaskedPixels(const TKRPixelBufferInfo& mask, const TKRPixelBufferInfo& destination);

constexpr uint32_t KRMaskedPixelValue = 0x000000FF;
