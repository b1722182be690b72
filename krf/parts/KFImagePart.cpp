/*
 * Draws one image display, either scaled into the part's bounds or repeated as tiles, and maps
 * mouse points back onto the image. HasCursorAt, the click and the enter and move handlers go
 * through IsPointInImage, which scales a part point to the image's size and asks the display for
 * the opacity there. The tint lives in the part and is handed to a display at draw time. Whether
 * the part invalidates itself whole depends on both the image and the tile flag, so
 * ApplyMouseInvalidateRule runs again after reading and after the setters that change either.
 */
#include "parts/KFImagePart.h"

#include "KRCursor.h"
#include "KREvent.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "parts/KFPartGlobals.h"

namespace {

constexpr uint32_t kNoTint = 0xFFFFFFFF;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// A coordinate scaled in single precision and truncated; false when the product does
// not fit an integer (it lies outside every image then).
bool ScaleCoordinate(int32_t value, float ratio, int32_t& out)
{
    // Casting a float outside the range of int32_t is undefined, so the range is tested first;
    // written as a negated test, it refuses NaN as well. A value of 50 at ratio 0.25 gives 12.5
    // and comes out as 12.
    const float scaled = static_cast<float>(value) * ratio;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return false;
    out = static_cast<int32_t>(scaled);
    return true;
}

} // namespace

const char TKFImagePart::kClassName[] = "TKFImagePart";

TKFImagePart::TKFImagePart() : fTiled(0), fImageColor(g_KFImagePartDefaultColor) {}

TKFImagePart::TKFImagePart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                           const TKRPoint& size, const TKRUIImageDisplay& display, bool tiled)
    : TKFLeafPart(partID, info, position, size), fImageDisplay(display), fTiled(tiled),
      fImageColor(g_KFImagePartDefaultColor)
{
}

void TKFImagePart::Create(TKRCountedPtr<TKFImagePart>& out)
{
    TKRCountedPtrOut<TKFImagePart>(&out).AdoptNew(new TKFImagePart);
}

const char* TKFImagePart::GetClassName() { return kClassName; }

// ---- drawing

void TKFImagePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fTiled) {
        const TKRRect bounds = GetImageBounds();
        if (!fImageDisplay.HasImage())
            return;
        // SetImageColor and the 'gcol' token store the colour in the part alone, so the display
        // must be given it before each draw.
        fImageDisplay.SetColor(fImageColor);
        TKRRect clip = update;
        if (!clip.Intersect(bounds, true))
            return;
        fImageDisplay.Draw(context, bounds, &clip);
        return;
    }
    // The tint goes to a local copy here, while the untiled path sets it on fImageDisplay itself.
    TKRUIImageDisplay display(fImageDisplay);
    TKRRect image;
    display.GetImageBounds(image);
    if (!display.HasImage())
        return;
    display.SetColor(fImageColor);
    const int32_t w = Width(image);
    const int32_t h = Height(image);
    // Width and height are divisors below, so an image without area has to stop here.
    if (w <= 0 || h <= 0)
        return;
    // Tiles start at the local origin; the indices are truncated quotients.
    for (int32_t j = update.top / h; j <= update.bottom / h; ++j) {
        // With tiles 32 wide and an update from 40 to 96, i runs from 1 to 3. The tile for 3
        // starts at 96, where the update ends, and the Intersect test is what drops tiles that
        // only touch it.
        for (int32_t i = update.left / w; i <= update.right / w; ++i) {
            const TKRRect tile(i * w, j * h, (i + 1) * w, (j + 1) * h);
            TKRRect clip = tile;
            if (clip.Intersect(update, true))
                display.Draw(context, tile, &clip);
        }
    }
}

// ---- the image's shape

TKRRect TKFImagePart::GetImageBounds()
{
    // DrawContent's untiled path and HandleMouseDown both ask this virtual, so an override moves
    // the drawn image and its clickable area together.
    TKRRect bounds;
    GetLocalBounds(bounds);
    return bounds;
}

bool TKFImagePart::IsPointInImage(const TKRPoint& point)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    // A part without area maps nothing (the ratios would be infinite).
    if (Width(bounds) <= 0 || Height(bounds) <= 0)
        return false;
    TKRRect image;
    fImageDisplay.GetImageBounds(image);
    // A display whose main image has no size is measured by its alternate image instead.
    if (image.IsEmpty())
        fImageDisplay.GetAlternateImageBounds(image);
    // Image size over part size: a 64-wide image in a 128-wide part gives 0.5, so x = 100 in the
    // part is x = 50 in the image.
    const float rx = static_cast<float>(Width(image)) / static_cast<float>(Width(bounds));
    const float ry = static_cast<float>(Height(image)) / static_cast<float>(Height(bounds));
    TKRPoint mapped(0, 0);
    if (!ScaleCoordinate(point.x, rx, mapped.x) || !ScaleCoordinate(point.y, ry, mapped.y))
        return false;
    // Any opacity above zero counts as a hit, however faint the pixel.
    return fImageDisplay.GetOpacityAt(mapped) != 0;
}

bool TKFImagePart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fImageDisplay.HasImage())
        return IsPointInImage(point);
    return TKFLeafPart::HasCursorAt(point, event);
}

// ---- the mouse

bool TKFImagePart::ImageClicked(bool, const TKRPoint&, TKRPlatformEvent*) { return false; }

void TKFImagePart::ResetCursor(bool, const TKRPoint&, TKRPlatformEvent*)
{
    KRSetCursorShape(KRCursorArrow);
}

void TKFImagePart::MouseLeftImage(const TKRPoint&) {}

void TKFImagePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                   TKRPlatformEvent* event)
{
    // Cleared first, so a click outside the image bounds returns the default pair and ImageClicked
    // is not called.
    result = TKFFlagPair();
    const TKRRect bounds = GetImageBounds();
    if (!bounds.Contains(point))
        return;
    // The point is made relative to the corner of the image bounds: with a corner at (10, 10), a
    // click at (15, 30) becomes (5, 20).
    const TKRPoint inImage(point.x - bounds.left, point.y - bounds.top);
    const bool hit = IsPointInImage(inImage);
    // Clicks on transparent pixels arrive here too, with hit false; an override that follows the
    // image's shape must test it. The one answer fills both flags.
    const bool handled = ImageClicked(hit, inImage, event);
    result = TKFFlagPair(handled, handled);
}

void TKFImagePart::MouseEntered(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fImageDisplay.HasImage() && IsPointInImage(point))
        ResetCursor(true, point, event);
    else
        TKFLeafPart::MouseEntered(point, event);
}

void TKFImagePart::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fImageDisplay.HasImage() && IsPointInImage(point))
        ResetCursor(true, point, event);
    else
        TKFLeafPart::MouseMoved(point, event);
}

void TKFImagePart::MouseExited(TKRPlatformEvent* event)
{
    // The event's point is passed on unconverted, and a null event gives (0, 0).
    MouseLeftImage(event ? event->where : TKRPoint(0, 0));
}

// ---- accessors

void TKFImagePart::ApplyMouseInvalidateRule()
{
    // A scaled image changes all over when the bounds change, so repainting just the newly exposed
    // strip would leave old pixels behind.
    if (fImageDisplay.HasImage() && !fTiled)
        SetInvalidatesWhole(true);
}

void TKFImagePart::SetImageDisplay(const TKRUIImageDisplay& display)
{
    if (!fImageDisplay.Equals(display)) {
        fImageDisplay = display;
        Invalidate();
    }
    ApplyMouseInvalidateRule();
}

void TKFImagePart::SetImageID(int16_t id)
{
    if (id != fImageDisplay.GetImageID()) {
        fImageDisplay.SetImageID(id, kNoTint, 1.0f, 1.0f);
        Invalidate();
    }
    ApplyMouseInvalidateRule();
}

void TKFImagePart::SetAlternateImageID(int16_t id)
{
    if (id == fImageDisplay.GetAlternateImageID())
        return;
    fImageDisplay.SetAlternateImageID(id);
    Invalidate();
}

void TKFImagePart::SetImageScale(float scale)
{
    if (scale == fImageDisplay.GetTransparency())
        return;
    // The value changes the display's transparency; the drawn size still comes from the image
    // bounds.
    fImageDisplay.SetTransparency(scale);
    Invalidate();
}

void TKFImagePart::SetImageMode(uint32_t mode)
{
    if (mode == fImageDisplay.GetMode())
        return;
    fImageDisplay.SetMode(mode);
    Invalidate();
}

void TKFImagePart::SetTiled(bool tiled)
{
    fTiled = tiled;
    ApplyMouseInvalidateRule();
}

// ---- the 'Imag' section

void TKFImagePart::ReadSubParts(TKRiostream& stream)
{
    // The base call comes first because the rule depends on the image and tile flag that the
    // tokens bring in.
    TKFLeafPart::ReadSubParts(stream);
    ApplyMouseInvalidateRule();
}

uint32_t TKFImagePart::GetSectionKey() { return KFCode("Imag"); }

void TKFImagePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("ImgT"):
        fImageDisplay.ReadBlock(stream);
        return;
    case KFCode("tile"):
        fTiled = KRReadTokenBool(stream);
        return;
    case KFCode("gcol"):
        KRReadRGBColorToken(stream, fImageColor);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFImagePart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteStreamBasedBlock(fImageDisplay, stream, KFCode("ImgT"));
    KRWriteBoolToken(stream, KFCode("tile"), fTiled != 0);
    // The default colour is left out; a new part starts with it, so a missing 'gcol' reads back
    // the same.
    if (fImageColor != g_KFImagePartDefaultColor)
        KRWriteRGBColorToken(stream, KFCode("gcol"), fImageColor);
}
