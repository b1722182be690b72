// Drawing: the text line by line with its selection, the caret and the frame; the
// caret's blink on idle calls; the spin box beside a number field.
#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr float kDisabledTransparency = 0.4f;
// The run's text, left aligned and centred on its line.
constexpr uint32_t kRunAlignment = 1;
constexpr uint32_t kRunFlags = 4;
// The idle phase in which the caret does not blink.
constexpr int32_t kNoBlinkPhase = 2;

// The rectangle arrives as a copy, so clipping it to the limit leaves the caller's own untouched;
// nothing is erased when the two do not meet.
void EraseIfAny(IKRGraphicContext* context, TKRRect rect, const TKRRect& within)
{
    if (rect.Intersect(within, true))
        context->EraseRect(rect);
}

// Limits a selection end to one line: with a line of 10 to 20, an end at 5 gives 10 and one at 30
// gives 20.
uint32_t Clamp(uint32_t value, uint32_t low, uint32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// ---- drawing

void TKFEditTextPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!IsShown())
        return;
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        KRThrow(KRErrBadParameter, KFEditTextPartSourcePath, __LINE__);
    TKRSaveColors savedColors(context);
    TKRSaveFont savedFont(context);
    context->SetTextStyle(GetPartInfo().textStyle);
    context->SetTransparency(IsEnabled() ? 0.0f : kDisabledTransparency);
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRRect area = bounds;
    area.Inset(1, 1);
    // Starts with no height, so when the text area misses the update, DrawText is not called and
    // the empty result makes the whole update be erased below.
    TKRRect drawn(update.left, update.top, update.right, update.top);
    if (area.Intersect(update, true))
        DrawText(context, area, drawn);
    // Set again here because DrawText may not have run, and the erasures that follow paint in this
    // colour.
    context->SetBackColor(fBackground.role ? KFSchemeRoleColor(fBackground.role)
                                           : fBackground.GetColor());
    if (drawn.IsEmpty()) {
        context->EraseRect(update);
    } else {
        // Only the bands above and below the drawn rows remain. For an update from 0 to 60 with
        // rows drawn from 20 to 36, these are 0 to 20 and 36 to 60.
        EraseIfAny(context, TKRRect(update.left, update.top, update.right, drawn.top), update);
        EraseIfAny(context, TKRRect(update.left, drawn.bottom, update.right, update.bottom),
                   update);
    }
    // The caret has to follow the text, since each run erases its background first and would wipe
    // it out.
    if (fCaretActive && fCaretVisible)
        DrawCaret(context, KFSchemeRoleColor(KFEditTextTextRole));
    context->SetPenColor(KFSchemeRoleColor(KFEditTextFrameRole));
    // The parent's bounds are brought into this part's coordinates, so that a field larger than
    // its parent is framed around the part lying inside it.
    TKRRect within;
    parent->GetLocalBounds(within);
    ParentToLocalRect(within);
    TKRRect frame = bounds;
    if (frame.Intersect(within, true))
        context->FrameRect(frame);
    context->SetTransparency(0.0f);
}

void TKFEditTextPart::DrawText(IKRGraphicContext* context, const TKRRect& rect, TKRRect& drawn)
{
    const TKRColorRGB16 back =
        fBackground.role ? KFSchemeRoleColor(fBackground.role) : fBackground.GetColor();
    context->SetBackColor(back);
    context->SetTextColor(KFSchemeRoleColor(KFEditTextTextRole));
    drawn = TKRRect(rect.left, rect.top, rect.right, rect.top);
    // Every pixel is painted once, so that a translucent field looks even: the sides of
    // each line here, the rest above and below by the caller.
    if (fText.IsEmpty())
        return;
    uint32_t start = 0, end = 0;
    TKRRect line;
    // Only the lines that meet the rectangle.
    const uint32_t first = LineAtV(context, rect.top);
    // The bottom edge is exclusive, so the last row of pixels is one above it; without the
    // subtraction a line that merely touches the edge would be included.
    const uint32_t last = LineAtV(context, rect.bottom - 1);
    const bool active = CanBeTarget();
    const TKRColorRGB16& selection = KFSchemeRoleColor(KFEditTextSelectionRole);
    uint32_t selStartLine = 0, selEndLine = 0;
    // The first and last selected lines matter only to the outline, which is drawn for a non-empty
    // selection while the part cannot be the target.
    if (!active && fSelStart < fSelEnd) {
        uint32_t s = 0, e = 0;
        selStartLine = FindLine(fSelStart, s, e);
        selEndLine = FindLine(fSelEnd, s, e);
    }
    bool any = false;
    for (uint32_t n = first; n <= last; ++n) {
        if (!GetLineRect(context, line, n, start, end, false, false))
            break;
        TKRRect row(rect.left, line.top, rect.right, line.bottom);
        if (!row.Intersect(rect, true))
            continue;
        EraseIfAny(context, TKRRect(rect.left, line.top, line.left, line.bottom), rect);
        EraseIfAny(context, TKRRect(line.right, line.top, rect.right, line.bottom), rect);
        // Cuts the line into the text before, inside and after the selection. A line of 10 to 20
        // with a selection of 14 to 30 gives 10, 14, 20, 20: plain, selected and an empty third
        // piece. A selection wholly outside the line leaves one plain piece.
        const uint32_t cuts[4] = {start, Clamp(fSelStart, start, end), Clamp(fSelEnd, start, end),
                                  end};
        for (int part = 0; part < 3; ++part) {
            // GetLineRect takes both by reference, so it gets copies and the drawing below reads
            // the cuts.
            uint32_t from = cuts[part], to = cuts[part + 1];
            if (from >= to)
                continue;
            TKRRect run;
            GetLineRect(context, run, n, from, to, false, true);
            if (part != 1) {
                DrawTextRun(context, run, cuts[part], cuts[part + 1]);
            } else if (active) {
                // DrawTextRun erases with the back colour, which is what paints the highlight; the
                // normal colour must return before the next run or line side is erased.
                context->SetBackColor(selection);
                DrawTextRun(context, run, cuts[1], cuts[2]);
                context->SetBackColor(back);
            } else {
                DrawTextRun(context, run, cuts[1], cuts[2]);
                OutlineRun(context, run, n == selStartLine, n == selEndLine);
            }
        }
        // The first row replaces the starting rectangle, which has no height and lies at the top
        // of the area, rather than being joined to it.
        if (!any)
            drawn = row;
        else
            drawn.Union(row);
        any = true;
    }
}

void TKFEditTextPart::DrawTextRun(IKRGraphicContext* context, const TKRRect& rect, uint32_t from,
                                  uint32_t to)
{
    // Erased before the text is looked at, so a run holding only a line break still gets its
    // background.
    context->EraseRect(rect);
    // A line break ending the run is not drawn.
    if (to > from && fText.GetCharAt(static_cast<int32_t>(to - 1)) == KFEditTextLineBreak)
        --to;
    TKRDynamicString text;
    GetTextRange(from, to, text);
    if (text.IsEmpty())
        return;
    // The system drops a last character that does not fit its rectangle to the pixel, as
    // one with an overhang may not: the text gets room on the right, where it ends as
    // measured.
    TKRRect room = rect;
    // A run 40 wide and 16 high gets 56 pixels for its text. Left alignment keeps the text in
    // place, and the erased area stays at 40.
    room.right += rect.bottom - rect.top;
    context->DrawTextInRect(room, text, kRunAlignment, kRunFlags);
}

void TKFEditTextPart::OutlineRun(IKRGraphicContext* context, const TKRRect& rect, bool top,
                                 bool bottom)
{
    TKRSavePen saved(context);
    context->SetPenColor(KFSchemeRoleColor(KFEditTextSelectionRole));
    // Right and bottom are exclusive, so the lines go one pixel inside and stay within the area
    // the run erased.
    const int32_t right = rect.right - 1;
    const int32_t lowest = rect.bottom - 1;
    context->DrawLine(rect.left, rect.top, rect.left, lowest);
    context->DrawLine(right, rect.top, right, lowest);
    if (top)
        context->DrawLine(rect.left, rect.top, right, rect.top);
    if (bottom)
        context->DrawLine(rect.left, lowest, right, lowest);
}

// ---- the blink

bool TKFEditTextPart::DoIdle(int32_t phase, IKRGraphicContext*)
{
    if (phase != kNoBlinkPhase && fCaretActive && IsEnabled() && IsShown() && CanBeTarget()) {
        const uint32_t now = KRCurrentTick();
        // Unsigned subtraction stays correct when the tick counter wraps around.
        const uint32_t elapsed = now - fLastBlinkTick;
        if (elapsed < KFEditTextBlinkPeriod) {
            // Ticks 0 to 31 show the caret and 32 to 63 hide it; from 64 on, the call only starts
            // a new period.
            fCaretVisible = elapsed < KFEditTextBlinkShown;
            InvalidateCaret();
            RedrawNow();
        } else {
            fLastBlinkTick = now;
        }
    }
    // Polled on each idle call, in the non-blinking phase too; both calls return at once when the
    // box is already in the wanted state.
    if (IsFirstResponder() && !fAlwaysShowSpinBox) {
        if (KRInputModifierState().alt)
            ShowSpinBox();
        else
            HideSpinBox(true);
    }
    return true;
}

// ---- the spin box

void TKFEditTextPart::EnsureSpinControl()
{
    if (!fSpinControl)
        TKFSpinControl::Create(fSpinControl);
    if (!fSpinControl)
        KRThrow(KRErrBadParameter, KFEditTextPartSourcePath, __LINE__);
}

void TKFEditTextPart::ShowSpinBox()
{
    if (fSpinBoxShown || !fSpinBoxAllowed)
        return;
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        return;
    // Beside a field that a scroller holds, the control stays out of the scrolled area.
    TKFLeafPart* container = parent;
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, true);
    // Steps out one level only when the scroller is the direct parent and has a parent itself.
    if (scroller && scroller.Get() == parent && parent->GetParentLeafPtr())
        container = parent->GetParentLeafPtr();
    // The cast below relies on this check.
    if (!container->IsNodePart())
        return;
    fSpinBoxShown = 1;
    EnsureSpinControl();
    auto* node = static_cast<TKFNodePart*>(container);
    node->AddChild(fSpinControl);
    node->MoveChildToFront(fSpinControl, false);
    TKRRect bounds;
    GetBoundsInParent(bounds);
    TKRPoint spinSize;
    fSpinControl->GetSize(spinSize);
    const int32_t height = bounds.bottom - bounds.top;
    // Centres the control on the field's height: 24 against 20 gives 2, so it starts 2 pixels
    // above the field's top.
    TKRPoint at(bounds.right,
                bounds.top - static_cast<int32_t>(static_cast<float>(spinSize.y - height) * 0.5f));
    // The position is in the parent's coordinates, so another container needs it converted by way
    // of the root.
    if (container != parent) {
        parent->LocalToRootPoint(at);
        container->RootToLocalPoint(at);
    }
    fSpinControl->SetPosition(at, false, false);
    fSpinControl->SetTarget(this);
    fSpinControl->SetShown(true, false);
    fSpinControl->Invalidate();
}

void TKFEditTextPart::HideSpinBox(bool invalidate)
{
    if (!fSpinBoxShown)
        return;
    // These references keep the control and its container alive while the control is taken out
    // below.
    TKRCountedPtr<TKFSpinControl> control(fSpinControl);
    TKRCountedPtr<TKFLeafPart> container(control ? control->GetParentLeafPtr() : nullptr);
    TKRRect area(0, 0, 0, 0);
    // Must be read before the removal, while the control still has a place in its parent.
    if (invalidate && control && container)
        control->GetBoundsInParent(area);
    if (control) {
        control->SetTarget(nullptr);
        control->SetShown(false, false);
        control->RemoveFromParent();
    }
    if (invalidate && container && !area.IsEmpty())
        container->InvalidateRect(area);
    // Drops the control, so the next showing creates a new one through EnsureSpinControl.
    fSpinControl = nullptr;
    fSpinBoxShown = 0;
}
