/*
 * Draws the monitors to scale and keeps the choice made by clicks in one mask. The first draw
 * fills fMonitors and the extent, and drawing and hit testing both derive their rectangles from
 * these through GetScale and ScaledMonitor, so a click lands on what was drawn. Clicks change
 * fMask directly and only redraw, while a value set from outside goes through ApplyValue,
 * StoreValue and ValueChanged, which can also notify. Value types other than the mask's go to the
 * node part.
 */
#include "controls/KFMonitorChooserPart.h"

#include "KREvent.h"
#include "KRPlatformWindow.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr uint32_t kLowHalf = 0xFFFF;

} // namespace

const char TKFMonitorChooserPart::kClassName[] = "TKFMonitorChooserPart";

TKFMonitorChooserPart::TKFMonitorChooserPart()
    : fMask(KFMonitorChooserDefaultMask), fExtentWidth(0), fExtentHeight(0),
      fSelectionColor(KFSchemeColor(KFCode("BkCl"))), fMenuBarColor(KFSchemeColor(KFCode("TxLi")))
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    SetCursorID(-1);
}

TKFMonitorChooserPart::~TKFMonitorChooserPart() = default;

void TKFMonitorChooserPart::Create(TKRCountedPtr<TKFMonitorChooserPart>& out)
{
    TKRCountedPtrOut<TKFMonitorChooserPart>(&out).AdoptNew(new TKFMonitorChooserPart);
}

const char* TKFMonitorChooserPart::GetClassName() { return kClassName; }

void TKFMonitorChooserPart::ReadMonitors()
{
    KRGetMonitorRects(fMonitors, true);
    if (fMonitors.GetCount() == 0)
        return;
    TKRRect all;
    all.SetUnionStart();
    for (uint32_t i = 0; i < fMonitors.GetCount(); ++i)
        all.Union(fMonitors[i]);
    // Monitors may lie left of or above the origin: with lefts of -1920 and 0 the union starts at
    // -1920, and the two move to 0 and 1920.
    for (uint32_t i = 0; i < fMonitors.GetCount(); ++i)
        fMonitors[i].Offset(-all.left, -all.top);
    fExtentWidth = all.right - all.left;
    fExtentHeight = all.bottom - all.top;
}

float TKFMonitorChooserPart::GetScale()
{
    // Before the monitors are read the extent is 0, and this avoids dividing by it.
    if (fExtentWidth <= 0 || fExtentHeight <= 0)
        return 0.0f;
    TKRPoint size;
    GetSize(size);
    const float across = static_cast<float>(size.x) / static_cast<float>(fExtentWidth);
    const float down = static_cast<float>(size.y) / static_cast<float>(fExtentHeight);
    // The smaller ratio makes both directions fit: a 200 by 100 part and a 3840 by 1080 extent
    // give about 0.052, not 0.093.
    return across < down ? across : down;
}

TKRRect TKFMonitorChooserPart::ScaledMonitor(uint32_t index, float scale) const
{
    // Scales a copy, so fMonitors stays in full-size units and a resized part needs no new
    // reading.
    TKRRect r = fMonitors[index];
    r.Scale(scale);
    return r;
}

void TKFMonitorChooserPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (fMonitors.GetCount() == 0)
        ReadMonitors();
    if (!context || fMonitors.GetCount() == 0)
        return;
    const float scale = GetScale();
    TKRSaveColors saved(context);
    context->SetFillColor(fSelectionColor);
    context->SetBackColor(fMenuBarColor);
    for (uint32_t i = 0; i < fMonitors.GetCount(); ++i) {
        TKRRect r = ScaledMonitor(i, scale);
        context->FrameRect(r);
        r.Inset(1, 1);
        // Must come before the shifts below: for index 16, 16 + i would be 32, too far for a
        // 32-bit value. Such a monitor still gets its frame.
        if (i >= KFMonitorChooserMaxMonitors)
            continue;
        if (fMask & (1u << i))
            context->PaintRect(r);
        // After the fill, since the strip is drawn over it.
        if (fMask & (1u << (16 + i)))
            context->EraseRect(TKRRect(r.left, r.top, r.right, r.top + KFMonitorChooserBarHeight));
    }
}

void TKFMonitorChooserPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                            TKRPlatformEvent* event)
{
    result = TKFFlagPair(true, true);
    const float scale = GetScale();
    uint32_t index = 0;
    // The first monitor that contains the point wins. Before the first draw the list is empty, so
    // the click ends below without a change.
    while (index < fMonitors.GetCount() && !ScaledMonitor(index, scale).Contains(point))
        ++index;
    // Past the sixteenth a monitor has no bit to change.
    if (index >= fMonitors.GetCount() || index >= KFMonitorChooserMaxMonitors)
        return;
    const uint32_t bit = 1u << index;
    const bool shift = event && event->modifiers.shift;
    if (!(fMask & bit) || shift) {
        fMask |= bit;
        // One monitor holds the bar at a time, so the old bar bit is dropped: shift on monitor 1
        // turns 0x10001 into 0x20003.
        if (shift)
            fMask = (fMask & kLowHalf) | (bit << 16);
    } else {
        fMask &= ~bit;
        // A deselected monitor can't keep the bar, which passes to the lowest one still selected:
        // a click on monitor 0 turns 0x10003 into 0x20002.
        if (fMask & (bit << 16)) {
            fMask &= kLowHalf;
            for (uint32_t i = 0; i < KFMonitorChooserMaxMonitors; ++i)
                if (fMask & (1u << i)) {
                    fMask |= 1u << (16 + i);
                    break;
                }
        }
        // Deselecting the last monitor restores the default, so a click never leaves the selection
        // empty.
        if ((fMask & kLowHalf) == 0)
            fMask = KFMonitorChooserDefaultMask;
    }
    Invalidate();
}

void TKFMonitorChooserPart::GetValue(void* value, uint32_t type)
{
    if (value && type == KFValueTypeInt32) {
        *static_cast<uint32_t*>(value) = fMask;
        return;
    }
    TKFNodePart::GetValue(value, type);
}

void TKFMonitorChooserPart::ApplyValue(const void* value, uint32_t type, bool invalidate,
                                       bool notify)
{
    if (!value || type != KFValueTypeInt32) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    TKFMonitorChooserPart::StoreValue(value, type);
    // Runs even when StoreValue reports the same mask, so setting an equal value still redraws and
    // notifies as asked.
    TKFMonitorChooserPart::ValueChanged(type, invalidate, notify);
}

bool TKFMonitorChooserPart::StoreValue(const void* value, uint32_t type)
{
    if (!value || type != KFValueTypeInt32)
        return TKFNodePart::StoreValue(value, type);
    const uint32_t before = fMask;
    fMask = *static_cast<const uint32_t*>(value);
    return fMask != before;
}

void TKFMonitorChooserPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt32) {
        TKFNodePart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    if (notify)
        BroadcastValueChanged();
}
