/*
 * Shows one colour and reports clicks on it. The colour has no field of its own: it lives in the
 * part's fill, and drawing reads it back and asks the colour manager for its monitor form. A click
 * marks the swatch and broadcasts, and TColorPickerPart answers by clearing the other swatch
 * through SetSelected.
 */
#include "sharedimplementation/ColorPickerSwatch.h"

#include "KRGraphicContext.h"
#include "sharedimplementation/ColorManager.h"

const char TColorPickerSwatch::kClassName[] = "TColorPickerSwatch";

TColorPickerSwatch::TColorPickerSwatch() : fSelected(0) {}

TColorPickerSwatch::~TColorPickerSwatch() = default;

void TColorPickerSwatch::Create(TKRCountedPtr<TColorPickerSwatch>& out)
{
    TKRCountedPtrOut<TColorPickerSwatch>(&out).AdoptNew(new TColorPickerSwatch);
}

const char* TColorPickerSwatch::GetClassName() { return kClassName; }

KRColorRGB TColorPickerSwatch::GetColor() const
{
    const KFFillAttributes& fill = GetFill();
    KRColorRGB colour;
    // The casts undo those in SetColor, so negative samples survive: -1 is stored as 65535 and
    // read back as -1.
    colour.red = static_cast<int16_t>(fill.red);
    colour.green = static_cast<int16_t>(fill.green);
    colour.blue = static_cast<int16_t>(fill.blue);
    return colour;
}

void TColorPickerSwatch::SetColor(const KRColorRGB& colour)
{
    SetFillColor(KFFillAttributes(static_cast<uint16_t>(colour.red),
                                  static_cast<uint16_t>(colour.green),
                                  static_cast<uint16_t>(colour.blue)));
}

void TColorPickerSwatch::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRCountedPtr<TKRColorManager> manager;
    KRGetColorManager(manager);
    // Out-of-range colours go to the manager as they are: it decides what they show.
    context->FillRectWithColor(bounds, manager->ToMonitorColor(GetColor()));
    // The frame is drawn after the fill, which would otherwise cover it; white means selected.
    context->SetPenColor(fSelected ? TKRColorRGB16(65535, 65535, 65535) : TKRColorRGB16(0, 0, 0));
    context->FrameRect(bounds);
}

void TColorPickerSwatch::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    // Set before the broadcast, because the picker clears only the other swatch.
    fSelected = 1;
    BroadcastValueChanged();
    result = TKFFlagPair(true, true);
}

void TColorPickerSwatch::SetSelected(bool selected)
{
    fSelected = selected ? 1 : 0;
    Invalidate();
}
