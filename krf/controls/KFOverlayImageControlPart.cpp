#include "controls/KFOverlayImageControlPart.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

// The overlay blocks in the order they are written after 'UnpO'.
struct TOverlayKey {
    uint32_t key;
    int32_t state;
};
constexpr TOverlayKey kOverlayKeys[KFImageStateCount] = {
    {KFCode("UnpO"), KFImageStateUnpressed},       {KFCode("MOvO"), KFImageStateUnpressedOver},
    {KFCode("UPHO"), KFImageStateUnpressedHilite}, {KFCode("PrsO"), KFImageStatePressed},
    {KFCode("PMOO"), KFImageStatePressedOver},     {KFCode("PHiO"), KFImageStatePressedHilite},
    {KFCode("DisO"), KFImageStateDisabled},
};

constexpr float kDisabledTransparency = 0.5f;

bool IsPressedLook(int32_t state)
{
    return state == KFImageStatePressed || state == KFImageStatePressedOver ||
           state == KFImageStatePressedHilite;
}

// The overlay a missing one is filled from when the part is read (UpdateStateImage): the
// pressed overlays take the pressed look's, the others the unpressed one's.
int32_t FillSource(int32_t state)
{
    return state == KFImageStatePressedOver || state == KFImageStatePressedHilite
               ? KFImageStatePressed
               : KFImageStateUnpressed;
}

} // namespace

const char TKFOverlayImageControlPart::kClassName[] = "TKFOverlayImageControlPart";

TKFOverlayImageControlPart::TKFOverlayImageControlPart() : fOffsetWhenPressed(0) {}

TKFOverlayImageControlPart::~TKFOverlayImageControlPart() = default;

void TKFOverlayImageControlPart::Create(TKRCountedPtr<TKFOverlayImageControlPart>& out)
{
    TKRCountedPtrOut<TKFOverlayImageControlPart>(&out).AdoptNew(new TKFOverlayImageControlPart);
}

const char* TKFOverlayImageControlPart::GetClassName() { return kClassName; }

// ---- the overlays

TKRUIImageDisplay& TKFOverlayImageControlPart::Overlay(int32_t state, int32_t line)
{
    if (state < 0 || state >= KFImageStateCount)
        KRThrow(KRErrBadParameter, KFOverlayImageControlPartSourcePath, line);
    return fOverlays[state];
}

void TKFOverlayImageControlPart::FillOverlay(int32_t to, int32_t from)
{
    // An overlay names an image when it has an id, found or still pending: where no
    // image loads, a pending id is the record's own and must be written back.
    TKRUIImageDisplay& target = fOverlays[to];
    const int16_t id = fOverlays[from].GetImageID();
    if (target.GetImageID() != 0 || id == 0)
        return;
    target.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    if (to == KFImageStateDisabled)
        target.SetTransparency(kDisabledTransparency);
}

void TKFOverlayImageControlPart::UpdateStateImage()
{
    TKFImageControlPart::UpdateStateImage();
    // In this order, so that the pressed looks see state 1 after it was filled.
    FillOverlay(KFImageStateUnpressedOver, KFImageStateUnpressed);
    FillOverlay(KFImageStateUnpressedHilite, KFImageStateUnpressed);
    FillOverlay(KFImageStatePressed, KFImageStateUnpressed);
    FillOverlay(KFImageStatePressedOver, KFImageStatePressed);
    FillOverlay(KFImageStatePressedHilite, KFImageStatePressed);
    FillOverlay(KFImageStateDisabled, KFImageStateUnpressed);
}

void TKFOverlayImageControlPart::SetOverlayImageID(int32_t state, int16_t id)
{
    Overlay(state, __LINE__).SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    Invalidate();
}

void TKFOverlayImageControlPart::SetOverlayHitImageID(int32_t state, int16_t id)
{
    Overlay(state, __LINE__).SetAlternateImageID(id);
    Invalidate();
}

void TKFOverlayImageControlPart::SetOverlayTransparency(int32_t state, float transparency)
{
    Overlay(state, __LINE__).SetTransparency(transparency);
    Invalidate();
}

void TKFOverlayImageControlPart::SetOverlayChop(int32_t state, uint32_t chop)
{
    Overlay(state, __LINE__).SetMode(chop);
    Invalidate();
}

void TKFOverlayImageControlPart::SetOverlayImageDisplay(int32_t state,
                                                        const TKRUIImageDisplay& display)
{
    Overlay(state, __LINE__) = display;
    Invalidate();
}

int16_t TKFOverlayImageControlPart::GetOverlayImageID(int32_t state)
{
    return Overlay(state, __LINE__).GetImageID();
}

int16_t TKFOverlayImageControlPart::GetOverlayHitImageID(int32_t state)
{
    return Overlay(state, __LINE__).GetAlternateImageID();
}

float TKFOverlayImageControlPart::GetOverlayTransparency(int32_t state)
{
    return Overlay(state, __LINE__).GetTransparency();
}

uint32_t TKFOverlayImageControlPart::GetOverlayChop(int32_t state)
{
    return Overlay(state, __LINE__).GetMode();
}

TKRUIImageDisplay& TKFOverlayImageControlPart::GetOverlayImageDisplay(int32_t state)
{
    return Overlay(state, __LINE__);
}

// ---- drawing

void TKFOverlayImageControlPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFImagePart::DrawContent(context, update);
    const int32_t state = CurrentState();
    TKRUIImageDisplay overlay(fOverlays[state]);
    if (!IsTiled()) {
        TKRRect target = GetImageBounds();
        if (fOffsetWhenPressed && IsPressedLook(state))
            target.Offset(1, 1);
        if (!overlay.HasImage())
            return;
        TKRRect clip = target;
        if (clip.Intersect(update, true))
            overlay.Draw(context, target, &clip);
        return;
    }
    TKRRect image;
    overlay.GetImageBounds(image);
    if (!overlay.HasImage())
        return;
    const int32_t w = image.right - image.left;
    const int32_t h = image.bottom - image.top;
    // An overlay without area has no grid to tile.
    if (w <= 0 || h <= 0)
        return;
    for (int32_t r = update.top / h; r <= update.bottom / h; ++r) {
        for (int32_t c = update.left / w; c <= update.right / w; ++c) {
            const TKRRect cell(c * w, r * h, (c + 1) * w, (r + 1) * h);
            TKRRect clip = cell;
            if (clip.Intersect(update, true))
                overlay.Draw(context, cell, &clip);
        }
    }
}

// ---- the 'ImgO' section

uint32_t TKFOverlayImageControlPart::GetSectionKey() { return KFCode("ImgO"); }

void TKFOverlayImageControlPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (const TOverlayKey& entry : kOverlayKeys) {
        if (entry.key == key) {
            fOverlays[entry.state].ReadBlock(stream);
            return;
        }
    }
    if (key == KFCode("OfWP")) {
        fOffsetWhenPressed = KRReadTokenBool(stream);
        return;
    }
    TKFImageControlPart::ReadToken(key, stream);
}

void TKFOverlayImageControlPart::WriteTokens(TKRiostream& stream)
{
    TKFImageControlPart::WriteTokens(stream);
    const int16_t unpressed = fOverlays[KFImageStateUnpressed].GetImageID();
    KRWriteStreamBasedBlock(fOverlays[KFImageStateUnpressed], stream, kOverlayKeys[0].key);
    // The others only where they differ from the unpressed one or from the overlay that
    // reading fills them from: a pressed overlay left out as the unpressed one's came back
    // as the pressed look's.
    for (uint32_t i = 1; i < KFImageStateCount; ++i) {
        const TOverlayKey& entry = kOverlayKeys[i];
        const int16_t id = fOverlays[entry.state].GetImageID();
        if (id != unpressed || id != fOverlays[FillSource(entry.state)].GetImageID())
            KRWriteStreamBasedBlock(fOverlays[entry.state], stream, entry.key);
    }
    if (fOffsetWhenPressed != 0)
        KRWriteBoolToken(stream, KFCode("OfWP"), true);
}
