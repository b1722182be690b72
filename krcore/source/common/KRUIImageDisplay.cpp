/*
 * Holds what is needed to show an image: the image itself, an alternate one for opacity tests,
 * transparency, mode and colour. Each image slot contains an image, the id of one not yet found,
 * or nothing, and LoadSlot moves it between these states. Drawing tries a pending main image
 * again, and the token methods save and restore images by id, so an id survives even while its
 * image is missing.
 */
#include "KRUIImageDisplay.h"

#include <cmath>

#include "KRException.h"
#include "KRTokenValues.h"

namespace {

// Packs four characters with the first in the highest byte: "Chop" becomes 0x43686F70. The array
// size admits only four-character literals, and constexpr lets the result serve as a case label.
constexpr uint32_t Key(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kNoTint = KRNoTintIndex;

// Points an image slot at the image of an id, or keeps the id pending while no image of
// it is found; id 0 empties the slot. A slot holding the id's image is left alone.
void LoadSlot(TKRCountedPtr<TKRUIImage>& image, bool& pending, int16_t& pendingID, int16_t id,
              float scale, float brightness, uint32_t tintIndex)
{
    // Only the id is compared: asking for the same id with another scale, brightness or tint keeps
    // the image already in the slot.
    if (image && image->GetResourceID() == id)
        return;
    if (id == 0) {
        image = nullptr;
        pending = false;
        pendingID = 0;
        return;
    }
    KRGetUIImageByID(id, &image, scale, brightness, tintIndex);
    // After a load the slot has either an image and pending id 0, or no image and the id waiting.
    // The getters, Equals and WriteTokens build on this.
    pending = !image;
    pendingID = image ? 0 : id;
}

} // namespace

// These starting values are the ones WriteTokens leaves out, so a new display that reads no tokens
// matches one that wrote none.
TKRUIImageDisplay::TKRUIImageDisplay()
    : fTransparency(0.0f), fMode(0), fImagePending(false), fImagePendingID(0),
      fAlternatePending(false), fAlternatePendingID(0), fColor(0, 0, 0)
{
}

// The copy points at the same images, with no pixels duplicated. Pending ids come along, so the
// copy can look for its main image on its own.
TKRUIImageDisplay::TKRUIImageDisplay(const TKRUIImageDisplay& other)
    : TKRStreamBased(other), fImage(other.fImage), fAlternateImage(other.fAlternateImage),
      fTransparency(other.fTransparency), fMode(other.fMode), fImagePending(other.fImagePending),
      fImagePendingID(other.fImagePendingID), fAlternatePending(other.fAlternatePending),
      fAlternatePendingID(other.fAlternatePendingID), fColor(other.fColor)
{
}

TKRUIImageDisplay& TKRUIImageDisplay::operator=(const TKRUIImageDisplay& other)
{
    fImage = other.fImage;
    fAlternateImage = other.fAlternateImage;
    fTransparency = other.fTransparency;
    fMode = other.fMode;
    fImagePending = other.fImagePending;
    fImagePendingID = other.fImagePendingID;
    fAlternatePending = other.fAlternatePending;
    fAlternatePendingID = other.fAlternatePendingID;
    fColor = other.fColor;
    return *this;
}

TKRUIImageDisplay::~TKRUIImageDisplay()
{
    fImage = nullptr;
    fAlternateImage = nullptr;
}

void TKRUIImageDisplay::SetImageID(int16_t id, uint32_t tintIndex, float scale, float brightness)
{
    LoadSlot(fImage, fImagePending, fImagePendingID, id, scale, brightness, tintIndex);
}

// Dropping the pending id keeps a later draw from replacing this image, or a deliberate null, with
// the one awaited before.
void TKRUIImageDisplay::SetImage(TKRUIImage* image)
{
    fImage = image;
    fImagePending = false;
    fImagePendingID = 0;
}

void TKRUIImageDisplay::SetAlternateImageID(int16_t id)
{
    LoadSlot(fAlternateImage, fAlternatePending, fAlternatePendingID, id, 1.0f, 1.0f, kNoTint);
}

void TKRUIImageDisplay::SetAlternateImage(TKRUIImage* image)
{
    fAlternateImage = image;
    fAlternatePending = false;
    fAlternatePendingID = 0;
}

// Answers the pending id too, so callers see the id that was set even though no image was found; 0
// means an empty slot.
int16_t TKRUIImageDisplay::GetImageID() const
{
    if (fImage)
        return fImage->GetResourceID();
    return fImagePending ? fImagePendingID : 0;
}

int16_t TKRUIImageDisplay::GetAlternateImageID() const
{
    if (fAlternateImage)
        return fAlternateImage->GetResourceID();
    return fAlternatePending ? fAlternatePendingID : 0;
}

void TKRUIImageDisplay::GetImageBounds(TKRRect& bounds) const
{
    bounds = fImage ? fImage->GetBounds() : TKRRect(0, 0, 0, 0);
}

void TKRUIImageDisplay::GetAlternateImageBounds(TKRRect& bounds) const
{
    bounds = fAlternateImage ? fAlternateImage->GetBounds() : TKRRect(0, 0, 0, 0);
}

// Fits the whole image into destRect by passing its full bounds as the source.
void TKRUIImageDisplay::Draw(IKRGraphicContext* context, const TKRRect& destRect,
                             const TKRRect* clip)
{
    if (!fImage)
        return;
    const TKRRect source = fImage->GetBounds();
    DrawInRect(context, destRect, source, clip);
}

// The search is repeated on each draw until the image turns up. Only the id was kept, so the retry
// uses no tint, and scale and brightness of 1.
void TKRUIImageDisplay::DrawInRect(IKRGraphicContext* context, const TKRRect& destRect,
                                   const TKRRect& srcRect, const TKRRect* clip)
{
    // An image that could not be found before may be there now.
    if (!fImage && fImagePending)
        SetImageID(fImagePendingID, kNoTint, 1.0f, 1.0f);
    if (!fImage)
        return;
    fImage->Draw(context, destRect, srcRect, static_cast<int32_t>(fMode), &fTransparency, clip,
                 &fColor);
}

// The alternate image, when present, decides alone, so the area that responds can differ from what
// is drawn. Without either image the answer is 0.
uint8_t TKRUIImageDisplay::GetOpacityAt(const TKRPoint& point) const
{
    uint8_t opacity = 0;
    if (fAlternateImage)
        fAlternateImage->GetOpacityAt(point, opacity);
    else if (fImage)
        fImage->GetOpacityAt(point, opacity);
    return opacity;
}

TKROffscreen* TKRUIImageDisplay::MakeShadowOffscreen(int32_t radius, int32_t scale,
                                                     const TKRColorRGB16& color)
{
    return fImage ? fImage->MakeShadowOffscreen(radius, scale, &color) : nullptr;
}

void TKRUIImageDisplay::FlushCaches()
{
    if (fImage)
        fImage->FlushCaches();
}

// Images are compared by identity, not by their pixels, and fColor takes no part.
bool TKRUIImageDisplay::Equals(const TKRUIImageDisplay& other) const
{
    // A pending id is what the display shows once its image is there: a display waiting
    // for one is not the empty display.
    return fImage.Get() == other.fImage.Get() &&
           fAlternateImage.Get() == other.fAlternateImage.Get() &&
           fImagePending == other.fImagePending && fImagePendingID == other.fImagePendingID &&
           fAlternatePending == other.fAlternatePending &&
           fAlternatePendingID == other.fAlternatePendingID &&
           fTransparency == other.fTransparency && fMode == other.fMode;
}

void TKRUIImageDisplay::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case Key("Chop"):
        fMode = KRReadTokenUInt(stream);
        return;
    case Key("HitT"):
        SetAlternateImageID(KRReadTokenShort(stream));
        return;
    case Key("Imag"):
        SetImageID(KRReadTokenShort(stream), kNoTint, 1.0f, 1.0f);
        return;
    case Key("Trns"): {
        // Held as it is written, to a millionth: a value that writes as 0 must not be
        // written once and then be gone.
        const double read = KRReadTokenFloat(stream);
        // 0.1234567 is held as 0.123457, and 0.0000004 becomes 0, which WriteTokens then leaves
        // out from the first time on.
        fTransparency = static_cast<float>(std::floor(read * 1000000.0 + 0.5) * 0.000001);
        return;
    }
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
}

void TKRUIImageDisplay::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // A pending id is written like a found one, so saving while the image is missing does not lose
    // the reference.
    if (fImage || fImagePending)
        KRWriteShortToken(stream, Key("Imag"), GetImageID());
    if (fAlternateImage || fAlternatePending)
        KRWriteShortToken(stream, Key("HitT"), GetAlternateImageID());
    // Transparency and mode are written only when not zero; a reader starting from a new display
    // already has the zeros.
    if (fTransparency != 0.0f)
        KRWriteFloatToken(stream, Key("Trns"), fTransparency);
    if (fMode != 0)
        KRWriteULongToken(stream, Key("Chop"), fMode);
}
