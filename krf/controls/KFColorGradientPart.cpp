/*
 * Holds a list of gradient stops as the part's value, paints it as a left-to-right strip and lets
 * a picker dialog edit it. Setting a gradient stores a copy of the stops and then invalidates;
 * DrawValue later evaluates the stored stops column by column into the button's value offscreen.
 * Stops are copied in both directions, so callers never share the part's own list.
 */
#include "controls/KFColorGradientPart.h"

#include "KRException.h"
#include "KRFloatColor.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "controls/KFColorPickers.h"
#include "core/KFCode.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

// A channel of 0 to 1 as a byte, truncated; channels outside that range are held to it.
uint8_t Byte(float channel)
{
    const float scaled = channel * 255.0f;
    // Written as a negation so that a NaN also ends as 0. In range the fraction is dropped: 0.5
    // gives 127.5 and so 127.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

// Copies the stops in order; the target keeps its stops when the copy cannot be made.
void CopyStops(const TKRClassArray<TKRGradientStop>& from, TKRClassArray<TKRGradientStop>& to)
{
    // Filled aside and swapped in at the end, which also works when both arguments are the same
    // array.
    TKRClassArray<TKRGradientStop> copy;
    for (uint32_t i = 0; i < from.GetCount(); ++i)
        if (!copy.Append(from[i]))
            KR_THROW(KRErrOutOfMemory);
    to.Swap(copy);
}

// Order and exact float values count: the same stops in another order are different, and so is a
// stop holding a NaN.
bool SameStops(const TKRClassArray<TKRGradientStop>& a, const TKRClassArray<TKRGradientStop>& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32_t i = 0; i < a.GetCount(); ++i) {
        const TKRGradientStop& x = a[i];
        const TKRGradientStop& y = b[i];
        if (x.position != y.position || x.colour.red != y.colour.red ||
            x.colour.green != y.colour.green || x.colour.blue != y.colour.blue ||
            x.colour.alpha != y.colour.alpha)
            return false;
    }
    return true;
}

} // namespace

const char TKFColorGradientPart::kClassName[] = "TKFColorGradientPart";

TKFColorGradientPart::TKFColorGradientPart() : fGradient(true)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
}

TKFColorGradientPart::~TKFColorGradientPart() = default;

void TKFColorGradientPart::Create(TKRCountedPtr<TKFColorGradientPart>& out)
{
    TKRCountedPtrOut<TKFColorGradientPart>(&out).AdoptNew(new TKFColorGradientPart);
}

const char* TKFColorGradientPart::GetClassName() { return kClassName; }

void TKFColorGradientPart::OpenEditor()
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KFGradientPickerDialogID, dialog);
    // No dialog was made, so there is none to close.
    if (!dialog)
        return;
    TKRCountedPtr<IKFGradientPicker> picker;
    TKFLeafPart* found = KFFindDialogPart(dialog, static_cast<int32_t>(KFCode("GrdP")));
    // If the part is not found or lacks the interface, the dialog is closed without having been
    // run.
    if (found && found->QueryInterface(IID_IKFGradientPicker, &picker) == KRNoErr && picker) {
        try {
            // The target must be attached before the dialog runs, since edits are written to it
            // while the dialog is open.
            picker->AttachTarget(AsPart());
            // The picker writes every edit back at once: there is nothing to keep.
            KFRunDialog(dialog);
        } catch (...) {
            // The exception leaves before the closing call at the end, so the dialog is closed
            // here and the exception passed on.
            KFCloseDialog(dialog);
            throw;
        }
    }
    KFCloseDialog(dialog);
}

// ---- the value

void TKFColorGradientPart::ApplyValue(const void* value, uint32_t type, bool invalidate,
                                      bool notify)
{
    if (!value || type != KFValueTypeGradient) {
        TKFEditButtonPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // The qualified names bypass virtual dispatch, so overrides in a derived class are not called
    // here. The result is ignored: setting equal stops still invalidates when asked to.
    TKFColorGradientPart::StoreValue(value, type);
    TKFColorGradientPart::ValueChanged(type, invalidate, notify);
}

bool TKFColorGradientPart::StoreValue(const void* value, uint32_t type)
{
    if (!value || type != KFValueTypeGradient)
        return TKFEditButtonPart::StoreValue(value, type);
    const auto& stops = *static_cast<const TKRClassArray<TKRGradientStop>*>(value);
    // Compared before the copy, which overwrites the old stops; the method returns true only for a
    // real change.
    const bool same = SameStops(stops, fGradient.GetStops());
    CopyStops(stops, fGradient.GetStops());
    return !same;
}

void TKFColorGradientPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeGradient) {
        TKFEditButtonPart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
}

void TKFColorGradientPart::GetValue(void* value, uint32_t type)
{
    if (!value || type != KFValueTypeGradient) {
        TKFLeafPart::GetValue(value, type);
        return;
    }
    // The caller's pointer must be an array of stops, as the type says; its previous contents are
    // replaced.
    CopyStops(fGradient.GetStops(), *static_cast<TKRClassArray<TKRGradientStop>*>(value));
}

void TKFColorGradientPart::SetGradient(const TKRClassArray<TKRGradientStop>& stops, bool invalidate,
                                       bool notify)
{
    SetValue(&stops, KFValueTypeGradient, invalidate, notify);
}

void TKFColorGradientPart::GetGradient(TKRClassArray<TKRGradientStop>& stops)
{
    GetValue(&stops, KFValueTypeGradient);
}

// ---- the face

void TKFColorGradientPart::DrawValue(IKRGraphicContext* context, const TKRRect&)
{
    TKROffscreen* offscreen = GetValueOffscreen();
    TKRPixelBufferInfo* map = offscreen ? offscreen->GetPixelMap() : nullptr;
    // Pixels are written below as 32-bit words, so any other depth is left alone, as is a gradient
    // without stops.
    if (!context || fGradient.GetStopCount() == 0 || !map || !map->base || map->depth != 32)
        return;
    const int32_t width = map->width;
    const int32_t height = map->height;
    auto* memory = static_cast<uint8_t*>(map->base);
    for (int32_t x = 0; x < width; ++x) {
        TKRFloatColor colour;
        // The position runs from 0 to just under 1: at a width of 100 the last column is evaluated
        // at 0.99. A width of 0 never reaches the division.
        fGradient.Evaluate(static_cast<float>(x) / static_cast<float>(width), colour);
        // Packed with red highest: red 1, green 0.5 and blue 0 give 0x00FF7F00. The stop's alpha
        // is not used and the top byte stays 0.
        const uint32_t pixel = (uint32_t(Byte(colour.red)) << 16) |
                               (uint32_t(Byte(colour.green)) << 8) | uint32_t(Byte(colour.blue));
        // The colour depends on the column alone, so it is evaluated once and repeated down the
        // rows.
        for (int32_t y = 0; y < height; ++y) {
            // The row in memory: bottom-up buffers keep the top row last.
            const int32_t stored = map->topDown ? y : height - 1 - y;
            // The row offset is in bytes and is added before the cast to pixels. In a bottom-up
            // buffer 10 rows high, row 0 is stored as row 9.
            auto* row = reinterpret_cast<uint32_t*>(memory +
                                                    static_cast<ptrdiff_t>(stored) * map->rowBytes);
            row[x] = pixel;
        }
    }
    const TKRRect whole(0, 0, width, height);
    TKRPixelFX engine;
    context->DrawOffscreenMasked(map, whole, whole, whole, &engine, false, false);
}
