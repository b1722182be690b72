/*
 * Builds the clipboard's clippings of text, pixels and images. The text and pixel clippings copy
 * their source into one allocated block, announce it through SetData and free it in their
 * destructors, so the source may go at once. The image clipping keeps an offscreen instead,
 * announces no bytes, and makes a pixel clipping when Convert is called. The KFNew functions hand
 * each new object to the caller's counted pointer.
 */
#include "parts/KFStandardClippings.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRString.h"

// The 60 bytes and a four-byte row address fill kHeaderBytes exactly (60 + 4 = 64); a larger
// description would push the address into the rows.
static_assert(sizeof(TKRPixelBufferInfo) == 60, "a pixel clipping's header holds the description");

namespace {

constexpr const char* kClippingsSource = "krf/KFStandardClippings";
constexpr int32_t kPixelBlockLine = 89;

template <class T> void AdoptInterface(TKRCountedPtr<IKFClipping>& out, T* made)
{
    TKRCountedPtrOut<IKFClipping>(&out).AdoptNew(static_cast<IKFClipping*>(made));
}

} // namespace

TKFTextClipping::TKFTextClipping(const TKRString& text)
{
    const uint32_t length = text.GetByteLength();
    // The extra byte holds the terminator and is not counted in the size given to SetData: "abc"
    // takes 4 bytes and reports 3.
    fBlock = KRAllocate(length + 1);
    if (!fBlock)
        KR_THROW(KRErrOutOfMemory);
    std::memcpy(fBlock, text.GetCString(), length);
    static_cast<char*>(fBlock)[length] = 0;
    SetData(KFFlavorText, fBlock, length, KFClippingKeep);
}

TKFTextClipping::~TKFTextClipping() { KRFree(fBlock); }

void TKFTextClipping::GetText(TKRString& text)
{
    if (fData)
        text.SetText(static_cast<const char*>(fData), fSize);
}

TKFPixelClipping::TKFPixelClipping(const TKRPixelBufferInfo& source)
{
    if (!source.valid)
        return;
    // Computed in 64 bits so that a large product reaches the limit test unwrapped. 400 bytes by
    // 300 rows give 120000, a block of 120064; a height of zero or less gives the header alone.
    const uint64_t pixels =
        uint64_t(source.rowBytes) * uint64_t(source.height > 0 ? source.height : 0);
    if (pixels + kHeaderBytes > UINT32_MAX)
        KRThrow(KRErrOutOfMemory, kClippingsSource, kPixelBlockLine);
    const uint32_t size = static_cast<uint32_t>(pixels) + kHeaderBytes;
    fBlock = KRAllocate(size);
    if (!fBlock)
        KRThrow(KRErrOutOfMemory, kClippingsSource, kPixelBlockLine);
    auto* bytes = static_cast<uint8_t*>(fBlock);
    uint8_t* rows = bytes + kHeaderBytes;
    // The copy is adjusted before it is stored, since its base must point to the rows in this
    // block and not to the source's memory.
    TKRPixelBufferInfo description = source;
    description.base = rows;
    description.owner = nullptr;
    description.UpdateLayout();
    std::memcpy(bytes, &description, sizeof description);
    std::memcpy(bytes + sizeof description, &rows, sizeof rows);
    if (pixels && source.base)
        std::memcpy(rows, source.base, static_cast<std::size_t>(pixels));
    SetData(KFFlavorPixels, fBlock, size, KFClippingKeep);
}

TKFPixelClipping::~TKFPixelClipping() { KRFree(fBlock); }

TKFImageClipping::TKFImageClipping(TKROffscreen* offscreen)
{
    if (offscreen)
        fOffscreen = KRNewOffscreenFromDescription(offscreen);
    SetData(KFFlavorImage, nullptr, 0, KFClippingNoBytes);
}

TKFImageClipping::~TKFImageClipping() { delete fOffscreen; }

bool TKFImageClipping::Convert(TKRCountedPtr<IKFClipping>& out, uint32_t)
{
    // On false the caller's pointer is left as it was.
    if (!fOffscreen || !fOffscreen->GetPixelMap())
        return false;
    KFNewPixelClipping(out, *fOffscreen->GetPixelMap());
    return true;
}

void KFNewTextClipping(TKRCountedPtr<IKFClipping>& out, const TKRString& text)
{
    AdoptInterface(out, new TKFTextClipping(text));
}

void KFNewPixelClipping(TKRCountedPtr<IKFClipping>& out, const TKRPixelBufferInfo& source)
{
    AdoptInterface(out, new TKFPixelClipping(source));
}

void KFNewImageClipping(TKRCountedPtr<IKFClipping>& out, TKROffscreen* offscreen)
{
    AdoptInterface(out, new TKFImageClipping(offscreen));
}
