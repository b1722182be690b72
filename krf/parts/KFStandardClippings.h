// The clippings of text, of pixels (a description followed by the pixels, in one
// block) and of an image held as an offscreen.
#pragma once

#include "KRPixelBufferInfo.h"
#include "parts/KFClipboard.h"

class TKFTextClipping : public TKFFlatClipping {
public:
    explicit TKFTextClipping(const TKRString& text);
    ~TKFTextClipping() override;
    // The text, when the clipping holds any; otherwise the string stays as it was.
    void GetText(TKRString& text);

private:
    void* fBlock = nullptr;
};

// Bytes 0 to 59: the source's description with its base moved to byte 64; 60 to 63:
// the address of byte 64; then the rows.
class TKFPixelClipping : public TKFFlatClipping {
public:
    static constexpr uint32_t kHeaderBytes = 64;

    // A description not marked valid leaves the clipping empty ('****'). A block that
    // cannot be had raises KRErrOutOfMemory.
    explicit TKFPixelClipping(const TKRPixelBufferInfo& source);
    ~TKFPixelClipping() override;

private:
    void* fBlock = nullptr;
};

class TKFImageClipping : public TKFClipping {
public:
    // Holds a copy of the offscreen of its own.
    explicit TKFImageClipping(TKROffscreen* offscreen);
    ~TKFImageClipping() override;

    uint32_t GetConvertedFlavor() override { return KFFlavorPixels; }
    // A new pixel clipping of the offscreen.
    bool Convert(TKRCountedPtr<IKFClipping>& out, uint32_t options) override;
    TKROffscreen* GetOffscreen() const { return fOffscreen; }

private:
    TKROffscreen* fOffscreen = nullptr;
};

void KFNewTextClipping(TKRCountedPtr<IKFClipping>& out, const TKRString& text);
void KFNewPixelClipping(TKRCountedPtr<IKFClipping>& out, const TKRPixelBufferInfo& source);
void KFNewImageClipping(TKRCountedPtr<IKFClipping>& out, TKROffscreen* offscreen);
