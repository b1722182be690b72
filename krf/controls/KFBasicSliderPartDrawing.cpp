// The slider's texts, the number field that lives while it has the focus, the mouse,
// its frame, its sub-parts and its disconnection.
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "controls/KFBasicSliderPart.h"
#include "controls/KFSliderMouseAction.h"

namespace {

// DrawTextInRect: left and right alignment, one line centred vertically.
constexpr uint32_t kAlignLeft = 1;
// The constants are two separate argument sets of DrawTextInRect, so the same number 4 means right
// alignment in one position and a single line in the other.
constexpr uint32_t kAlignRight = 4;
constexpr uint32_t kOneLine = 4;
constexpr float kDisabledTransparency = 0.5f;
constexpr int32_t kMostDecimals = 127;

// A region equal to the inverted rectangle counts as not laid out. Drawing and field creation test
// for this before they use a region.
bool IsSet(const TKRRect& region) { return region != g_KRInvertedRect; }

// A failed lookup leaves an empty text, so callers can append the result without checking for an
// error.
void StringOrEmpty(TKRString& text, int32_t item)
{
    if (KRGetIndexedStringCurrent(text, KFSliderStringList, item) != KRNoErr)
        text.SetCString("");
}

} // namespace

// ---- texts

void TKFSlider::GetUnit(TKRString& unit)
{
    // Hundredths and percent share the percent sign. An unlisted display type has no unit.
    switch (fDisplayType) {
    case KFSliderDisplayHundredths:
    case KFSliderDisplayPercent:
        StringOrEmpty(unit, KFSliderPercentItem);
        return;
    case KFSliderDisplayDegrees:
        StringOrEmpty(unit, KFSliderDegreeItem);
        return;
    default:
        unit.SetCString("");
        return;
    }
}

void TKFSlider::FormatValue(float value, TKRString& text)
{
    // The cap comes before the narrowing cast, because 300 decimals would otherwise wrap to 44
    // instead of stopping at 255.
    const int32_t decimals = fDecimals > 255 ? 255 : fDecimals;
    text.SetFloat(ToDisplayValue(value), static_cast<uint8_t>(decimals));
}

// Builds the text shown while no field is there. Two thumbs give both values with a separator
// between them and one unit at the end, and any other count gives the current thumb's value alone.
// The two-thumb path also records fSeparatorX, which HandleMouseDown uses to tell the halves
// apart.
void TKFSlider::BuildValueText(TKRString& text, IKRGraphicContext* context)
{
    TKRDynamicString unit;
    GetUnit(unit);
    if (fThumbCount != 2) {
        FormatValue(GetCurrentValue(), text);
        text.Append(unit);
        return;
    }
    TKRDynamicString second;
    TKRDynamicString separator;
    FormatValue(ValueAt(1), text);
    FormatValue(ValueAt(2), second);
    second.Append(unit);
    StringOrEmpty(separator, KFSliderSeparatorItem);
    text.Append(separator);
    text.Append(second);
    // Measured after the unit was appended, so the width covers all that stands to the right of
    // the separator. Without a context both widths are 0 and the split falls on the region's right
    // edge.
    const int32_t secondWidth = context ? static_cast<int32_t>(context->GetTextWidth(second)) : 0;
    const int32_t separatorWidth =
        context ? static_cast<int32_t>(context->GetTextWidth(separator)) : 0;
    // The text is drawn right-aligned, so the separator's middle is found by going back from the
    // right edge. With the edge at 200, a second text 30 wide and a separator 10 wide, the split
    // is at 200 - 30 - 5 = 165.
    fSeparatorX = fValueRegion.right - secondWidth - separatorWidth / 2;
}

void TKFSlider::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (fTextLayout == KFSliderNoTexts || !context)
        return;
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);
    context->SetTextStyle(GetPartInfo().textStyle);
    context->SetTextColor(TKRColorRGB16(0, 0, 0));
    context->SetTransparency(IsEnabled() ? 0.0f : kDisabledTransparency);
    if (IsSet(fTitleRegion))
        context->DrawTextInRect(fTitleRegion, fTitle, kAlignLeft, kOneLine);
    if (IsSet(fValueRegion)) {
        // The field survives a redraw while the slider or the field itself has the focus. Once
        // another responder has it, this is where the field goes, and the plain text is drawn in
        // the same pass.
        TKFResponder* focus = KFGetFirstResponderPtr();
        if (fField && focus != AsResponder() && focus != fField->AsResponder())
            DropField();
        // While the field is there it shows the value.
        if (!fField) {
            TKRDynamicString text;
            BuildValueText(text, context);
            context->DrawTextInRect(fValueRegion, text, kAlignRight, kOneLine);
        }
    }
    // Set back to opaque so that the disabled look does not carry over to what is drawn next in
    // this context.
    context->SetTransparency(0.0f);
}

// ---- the number field

void TKFSlider::MakeField()
{
    // Without laid-out regions there is nowhere to put it yet.
    if (fField || fTextLayout == KFSliderNoTexts || !IsSet(fEditRegion))
        return;
    // Create fills fField itself, so the null test that follows is the check for failure.
    TSliderEditText::Create(fField, this);
    if (!fField)
        return;
    TEditTextInfo info;
    info.textKind = KFEditTextKindReal;
    // The cast is to a signed byte, so the limit here is 127 and not the 255 of FormatValue.
    info.decimals = static_cast<int8_t>(fDecimals > kMostDecimals ? kMostDecimals : fDecimals);
    info.justification = KFEditTextJustifyRight;
    fField->SetTextInfo(info);
    // The edit region leaves no room for a spin box.
    fField->SetSpinBoxAllowed(false);
    // The field is the slider's while it edits, never part of its record.
    fField->SetPersistent(false);
    // The settings above are made before the field joins the slider; its place and its value
    // follow once it is a child.
    AddChild(fField);
    fField->SetBounds(fEditRegion, true, false);
    // The field holds display units, as the drawn text does. CommitField converts the number back.
    fField->SetValueAsReal32(ToDisplayValue(GetCurrentValue()), false);
}

void TKFSlider::DropField()
{
    // The field's close lets the slider go, which may be its last holder.
    TKRCountedPtr<TKFSlider> keep(this);
    TKRCountedPtr<TSliderEditText> field = fField;
    // Cleared before the removal and the close, so anything they call back into finds no field and
    // a nested DropField returns early. The local pointer keeps the field alive until both are
    // done.
    fField = nullptr;
    if (!field)
        return;
    RemoveChild(field);
    field->Close();
}

void TKFSlider::PlaceField(bool invalidate, bool notify)
{
    if (fField && fTextLayout != KFSliderNoTexts)
        fField->SetBounds(fEditRegion, invalidate, notify);
}

void TKFSlider::RequestBringToFront(bool flag)
{
    // Coming to the front creates the field. Leaving only asks for a redraw, and DrawContent then
    // drops the field if the focus has gone elsewhere.
    TKFNodePart::RequestBringToFront(flag);
    if (flag)
        MakeField();
    else
        Invalidate();
}

// ---- the mouse

void TKFSlider::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*)
{
    if (fTrackRegion.Contains(point)) {
        // The thumb the click is meant for. Where thumbs can be added, a click beside them leaves
        // -1, no thumb; otherwise the current thumb is taken even if the click missed it.
        int32_t hit = fAddRemove ? -1 : fCurrent;
        const int32_t previous = fCurrent;
        int32_t found = -1;
        auto in = [&](int32_t index) {
            return index >= fFirstSelectable && index <= fLastSelectable &&
                   GetThumbRect(index).Contains(point);
        };
        // Thumb rectangles can overlap, so the order decides which one wins: the current thumb,
        // then thumb 2, then the lowest index that contains the point.
        if (in(fCurrent))
            found = fCurrent;
        else if (in(2))
            found = 2;
        else
            for (int32_t i = fFirstSelectable; i <= fLastSelectable && found < 0; ++i)
                if (in(i))
                    found = i;
        TKRPoint grab(0, 0);
        if (found >= 0) {
            fCurrent = hit = found;
            const TKRPoint offset = GetThumbOffset(found);
            const TKRPoint at = ValueToPoint(ValueAt(found));
            // The distance from the pointer to the thumb's own place, kept so that the thumb need
            // not jump to the pointer. A thumb at (50, 10) without offset, pressed at (47, 12),
            // gives a grab of (3, -2).
            grab = TKRPoint(offset.x + at.x - point.x, offset.y + at.y - point.y);
        }
        if (fCurrent != previous)
            SelectThumb(fCurrent);
        // With Control down no tracking starts, even when there is no thumb to remove. The click
        // still counts as handled.
        if (KRInputModifierState().control) {
            if (fAddRemove && hit != -1) {
                RemoveThumb(hit);
                Invalidate();
                BroadcastValueChanged();
                RedrawNow();
            }
        } else if (!fDisplayOnly) {
            PostAction(
                new TKFSliderMouseAction(this, point, grab, hit, GetCurrentValue(), previous));
        }
        result = TKFFlagPair(true, true);
        return;
    }
    if (fValueRegion.Contains(point)) {
        // Both values share one text, so the side of the separator picks the thumb. With the split
        // at 165, x = 170 selects thumb 2, while 165 itself still selects thumb 1.
        if (fThumbCount == 2)
            SelectThumb(point.x > fSeparatorX ? 2 : 1);
        // A field that already has the focus is left alone, so a further click does not start its
        // editing over.
        if (fField && KFGetFirstResponderPtr() != fField->AsResponder()) {
            fField->BecomeFirstResponder();
            fField->HookSlot25(1);
        }
        result = TKFFlagPair(true, true);
        return;
    }
    result = TKFFlagPair();
}

// ---- the frame, the sub-parts, the disconnection

void TKFSlider::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    // The regions are computed from the new bounds, and the field is placed into the new edit
    // region, so the three calls must keep this order.
    LayoutRegions();
    PlaceField(invalidate, notify);
}

void TKFSlider::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    // The older single-thumb keys count one thumb over arrays that may hold more.
    if (fValues.GetCount() != static_cast<uint32_t>(fThumbCount) + 2)
        SetThumbCount(fThumbCount);
    // 'DBaT' comes after 'NbTh' in a record: the selectable range follows it here.
    RecountSelectable();
    // The recount can leave the current thumb outside the selectable range; it then falls back to
    // the first selectable one.
    if (fCurrent < fFirstSelectable || fCurrent > fLastSelectable)
        fCurrent = fFirstSelectable;
    LayoutThumbs();
    if (!fTextLayoutRead)
        fTextLayout = KFSliderNoTexts;
    LayoutRegions();
}

void TKFSlider::Disconnect()
{
    // The field is taken out while the slider can still remove a child. The members are reset
    // last, after the base class has disconnected.
    DropField();
    TKFNodePart::Disconnect();
    ResetMembers();
}
