/*
 * Stacks progress rows in two parallel arrays, bars and titles, where one index names one row, and
 * fits the window to them. AddProgress only appends a row; a later value call lays the rows out
 * through AnimateToLayout once the bar's CheckShowDelay answers true. Value calls end in
 * SetRowValue, which also redraws the window when enough time has passed. RemoveProgress takes the
 * row out of both arrays, then lays out again if the bar had appeared and hides the window after
 * the last row.
 */
#include "windows/KFProgressWindow.h"

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "KRPlatform.h"
#include "core/KFApplication.h"
#include "parts/KFScalableImagePart.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindow.h"

namespace {

// The rows: their first top, their spacing and height, the margins around the titles and
// the bars' width.
constexpr int32_t kMargin = 5;
// With a row height of 16 this leaves 5 pixels between rows: row 0 spans 5 to 21, row 1 spans 26
// to 42.
constexpr int32_t kRowSpacing = 21;
constexpr int32_t kRowHeight = 16;
constexpr int32_t kBarWidth = 200;
// A title is right-aligned against its bar.
constexpr uint32_t kTitleJustification = 4;
constexpr int32_t kAnimationSteps = 3;

// ComputeLayout answers g_KRInvertedRect when it has no place to give, so a rectangle counts as
// unset only when all four edges match that marker.
bool IsUnset(const TKRRect& r)
{
    return r.left == g_KRInvertedRect.left && r.top == g_KRInvertedRect.top &&
           r.right == g_KRInvertedRect.right && r.bottom == g_KRInvertedRect.bottom;
}

// The platform bounds are at least one pixel wide and high.
TKRRect AtLeastOnePixel(TKRRect r)
{
    // The first step of an opening animation has no height: top 0 and bottom 0 become top 0 and
    // bottom 1.
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    return r;
}

bool WindowsAnimate()
{
    // Without an application there are no display options to ask, and the window animates.
    TKFApplication* application = KFGetApplication();
    return !application || application->GetDisplayOptions().interfaceAnimation != 0;
}

TKFConstraints FourSides()
{
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    return sides;
}

} // namespace

const char TKFProgressWindow::kClassName[] = "TKFProgressWindow";

TKFProgressWindow::TKFProgressWindow() : TKFWindoidPart(KFWindoidKindDocument)
{
    SetAdornmentLayout(false);
    SetInvalidatesWhole(true);
    TKRCountedPtr<TKFScalableImagePart> background;
    TKFScalableImagePart::Create(background);
    TKRRect bounds;
    GetLocalBounds(bounds);
    background->SetBounds(bounds, true, false);
    background->SetConstraints(FourSides());
    background->SetImageID(KFProgressWindowBody);
    // Built by the window itself: written, it would come back beside the one the next
    // window builds.
    background->SetPersistent(false);
    AddChild(background);
    SetKind(KFWindoidKindMenu);
    RefreshKind();
    // There are no rows yet, so this stores the unset marker, which tells the first
    // AnimateToLayout that there is no earlier place to start from.
    fRememberedBounds = ComputeLayout();
    fLastUpdateTime = KRCurrentTick();
}

TKFProgressWindow::~TKFProgressWindow() = default;

void TKFProgressWindow::Create(TKRCountedPtr<TKFProgressWindow>& out)
{
    TKRCountedPtrOut<TKFProgressWindow>(&out).AdoptNew(new TKFProgressWindow);
}

const char* TKFProgressWindow::GetClassName() { return kClassName; }

void TKFProgressWindow::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFImagePart::DrawContent(context, update);
}

void TKFProgressWindow::Disconnect()
{
    TKFWindoidPart::Disconnect();
    // The rows hold their window as their parent: the lists must not keep them.
    fProgressList.Clear();
    fTitleList.Clear();
}

// ---- rows

void TKFProgressWindow::AddProgress(const TKRString& title, TKRCountedPtr<IKFPart>& out,
                                    float maximum)
{
    out = nullptr;
    if (!KRIsMainThread())
        return;
    // Each new row also brings the window to the front of its layer.
    if (TKFNodePart* layer = GetLayerPart())
        layer->MoveChildToFront(this, true);
    TKRCountedPtr<TKFProgressPart> bar;
    TKFProgressPart::Create(bar);
    AddChild(bar);
    bar->SetTextOptions(true, true);
    bar->SetRange(0.0f, maximum, 0.0f);
    bar->SetShowDelay(KFProgressWindowShowDelay);
    // The bar and its label are appended in the same call; every lookup relies on both lists
    // having the same order and length.
    fProgressList.Append(bar);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    AddChild(label);
    label->SetJustification(kTitleJustification);
    label->SetTitle(title);
    fTitleList.Append(label);
    out = bar->AsPart();
}

void TKFProgressWindow::RemoveProgress(IKFPart* part)
{
    if (!KRIsMainThread())
        return;
    const int32_t row = FindProgressIndex(part);
    if (row < 0)
        return;
    // These references keep the bar and label alive once the parent and the lists have let go; bar
    // is still asked below whether it had appeared.
    TKRCountedPtr<TKFProgressPart> bar(fProgressList[row]);
    TKRCountedPtr<TKFStaticTextPart> label(fTitleList[row]);
    bar->SetShown(false, false);
    bar->RemoveFromParent();
    label->SetShown(false, false);
    label->RemoveFromParent();
    // Both entries go before the layout runs, so ComputeLayout places only the rows that remain.
    fProgressList.RemoveElements(static_cast<uint32_t>(row), 1);
    fTitleList.RemoveElements(static_cast<uint32_t>(row), 1);
    // A bar that never appeared never caused a layout either.
    if (bar->IsPrepared())
        AnimateToLayout();
    // This must follow AnimateToLayout, which shows the window even when it has no rows left and
    // would undo an earlier hide.
    if (fProgressList.GetCount() == 0 && IsShown()) {
        SetShown(false, false);
        AddUpdateRect(g_KRInvertedRect);
    }
}

void TKFProgressWindow::SetProgressTitle(const TKRString& title, IKFPart* part)
{
    if (!KRIsMainThread())
        return;
    const int32_t row = FindProgressIndex(part);
    if (row >= 0)
        fTitleList[row]->SetTitle(title);
}

void TKFProgressWindow::SetRowValue(int32_t row, float value)
{
    TKFProgressPart* bar = fProgressList[row];
    bar->SetValue(&value, KFValueTypeReal32, true, true);
    UpdateIfDue();
}

void TKFProgressWindow::AdvanceProgress(float delta, IKFPart* part)
{
    if (!KRIsMainThread())
        return;
    const int32_t row = FindProgressIndex(part);
    if (row < 0)
        return;
    // The layout can run before the bar is read again, so a reference is held across it.
    TKRCountedPtr<TKFProgressPart> bar(fProgressList[row]);
    if (bar->CheckShowDelay())
        AnimateToLayout();
    SetRowValue(row, bar->GetCurrent() + delta);
}

void TKFProgressWindow::SetProgressValue(float value, IKFPart* part)
{
    if (!KRIsMainThread())
        return;
    const int32_t row = FindProgressIndex(part);
    if (row < 0)
        return;
    if (fProgressList[row]->CheckShowDelay())
        AnimateToLayout();
    SetRowValue(row, value);
}

void TKFProgressWindow::SetProgressFraction(float fraction, IKFPart* part)
{
    if (!KRIsMainThread())
        return;
    const int32_t row = FindProgressIndex(part);
    if (row < 0)
        return;
    TKRCountedPtr<TKFProgressPart> bar(fProgressList[row]);
    if (bar->CheckShowDelay())
        AnimateToLayout();
    const float minimum = bar->GetMinimum();
    // The fraction is of the range, not of the maximum alone: 0.25 in a range of 0 to 80 gives 20.
    // It is not limited to 0 to 1 here.
    SetRowValue(row, minimum + (bar->GetMaximum() - minimum) * fraction);
}

int32_t TKFProgressWindow::FindProgressIndex(IKFPart* part)
{
    if (!KRIsMainThread())
        return -1;
    const uint32_t count = fProgressList.GetCount();
    if (!part)
        return count > 0 ? 0 : -1;
    // Callers hold the interface that AddProgress gave them, so rows are compared by AsPart and
    // not by the bar's own pointer.
    for (uint32_t i = 0; i < count; ++i)
        if (fProgressList[i]->AsPart() == part)
            return static_cast<int32_t>(i);
    return -1;
}

// ---- layout

TKRRect TKFProgressWindow::ComputeLayout()
{
    const uint32_t rows = fProgressList.GetCount();
    if (rows == 0)
        return g_KRInvertedRect;
    // The first title's style measures all titles; AddProgress sets every label up the same way.
    const TKRTextStyle& style = fTitleList[0]->GetPartInfo().textStyle;
    int32_t widest = 0;
    for (uint32_t i = 0; i < rows; ++i) {
        const int32_t width =
            static_cast<int32_t>(KRMeasureTextWidthWithStyle(fTitleList[i]->GetTitle(), style));
        if (width > widest)
            widest = width;
    }
    // All rows share the widest title's width, so the bars line up. With a widest title of 100,
    // titles span 5 to 105 and bars 110 to 310.
    for (uint32_t i = 0; i < rows; ++i) {
        const int32_t y = kMargin + kRowSpacing * static_cast<int32_t>(i);
        fProgressList[i]->SetBounds(
            TKRRect(widest + 2 * kMargin, y, widest + 2 * kMargin + kBarWidth, y + kRowHeight),
            true, false);
        fTitleList[i]->SetBounds(TKRRect(kMargin, y, widest + kMargin, y + kRowHeight), true,
                                 false);
    }
    // The rows have been placed by now, even if the missing desktop makes the answer the unset
    // marker.
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return g_KRInvertedRect;
    TKRRect area;
    desktop->GetLocalBounds(area);
    // The three margins lie left of the titles, between titles and bars, and right of the bars. A
    // widest title of 100 gives 315; on a desktop 1024 wide, left is 512 - 157 = 355. Two rows
    // give a height of 47.
    const int32_t width = widest + 3 * kMargin + kBarWidth;
    const int32_t left = (area.right - area.left) / 2 - width / 2;
    TKRRect layout(left, 0, left + width, kMargin + kRowSpacing * static_cast<int32_t>(rows));
    if (TKFLeafPart* parent = GetParentLeafPtr())
        parent->LocalToScreenRect(layout);
    else
        desktop->LocalToScreenRect(layout);
    return layout;
}

void TKFProgressWindow::AnimateToLayout()
{
    if (!KRIsMainThread())
        return;
    SetShown(true, false);
    // The old place is kept in screen coordinates because local ones shift as the window moves;
    // redrawAround converts it back after each move.
    TKRRect before;
    GetLocalBounds(before);
    LocalToScreenRect(before);
    TKRRect start = fRememberedBounds;
    TKRRect end = ComputeLayout();
    // Never laid out and nothing to lay out: there are no bounds to move to.
    if (IsUnset(start) && IsUnset(end))
        return;
    // A first appearance starts as the new layout with no height, so the window unrolls downwards
    // from its top edge.
    if (IsUnset(start)) {
        start = end;
        start.bottom = start.top;
    } else if (IsUnset(end)) {
        // With no rows left the window folds up to its top edge. That flat rectangle is remembered
        // below, and the next row grows from it.
        end = start;
        end.bottom = end.top;
    }

    // The old place and the new one are drawn again.
    auto redrawAround = [this, &before]() {
        TKRRect area;
        GetLocalBounds(area);
        TKRRect old = before;
        ScreenToLocalRect(old);
        area.Union(old);
        InvalidateRect(area);
        AddUpdateRect(area);
    };

    // Only a change of height animates; if just the width changes, the window goes straight to its
    // new bounds.
    if (WindowsAnimate() && start.bottom != end.bottom) {
        float left = static_cast<float>(start.left);
        float top = static_cast<float>(start.top);
        float right = static_cast<float>(start.right);
        float bottom = static_cast<float>(start.bottom);
        const float steps = static_cast<float>(kAnimationSteps);
        // The steps are floats so that the remainder of the division is not lost. Growing from 0
        // to 26, the bottom takes 0, 8 and 17 in the loop.
        const float dLeft = static_cast<float>(end.left - start.left) / steps;
        const float dTop = static_cast<float>(end.top - start.top) / steps;
        const float dRight = static_cast<float>(end.right - start.right) / steps;
        const float dBottom = static_cast<float>(end.bottom - start.bottom) / steps;
        for (int32_t i = 0; i < kAnimationSteps; ++i) {
            const TKRRect step(static_cast<int32_t>(left), static_cast<int32_t>(top),
                               static_cast<int32_t>(right), static_cast<int32_t>(bottom));
            SetPlatformBounds(AtLeastOnePixel(step), true, true);
            redrawAround();
            left += dLeft;
            top += dTop;
            right += dRight;
            bottom += dBottom;
        }
    }
    // Whether it animated or not: the next layout starts from here.
    fRememberedBounds = end;
    // The loop stops one step short of the end, so this call sets the exact final bounds.
    SetPlatformBounds(AtLeastOnePixel(end), true, true);
    redrawAround();
}

void TKFProgressWindow::UpdateIfDue()
{
    if (!KRIsMainThread())
        return;
    const uint32_t now = KRCurrentTick();
    // The unsigned difference stays right when the tick counter wraps: now 5 and last 0xFFFFFFF0
    // give 21. Exactly 120 ticks is still too soon.
    if (now - fLastUpdateTime <= KFProgressWindowUpdateTicks)
        return;
    if (TKFWindow* window = GetWindowPtr())
        window->RedrawBounds(true);
    fLastUpdateTime = now;
}
