// The menu part's layout of its items, its place on the screen, the scrollers of a
// menu taller than the screen, and its drawing.
#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "core/KFCode.h"
#include "lists/KFScrollPart.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuItemPart.h"
#include "menus/KFMenuPart.h"
#include "parts/KFScalableImage.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The pull-down layout adds the frame on both sides, so a window is 2 wider and 8 taller than its
// items and margins.
constexpr int32_t kFrameWidth = 1;
constexpr int32_t kFrameHeight = 4;
constexpr int32_t kBarStartX = 15;
constexpr int32_t kBarItemPadding = 6;
// Room below the titles for the two lines that DrawContent draws at the bottom of a bar. A last
// title ending at 30 gives a window 32 high with lines at 30 and 31; change this together with
// DrawContent.
constexpr int32_t kBarBottom = 2;
constexpr int32_t kScreenInset = 5;
// A menu flipped upwards still reaches this far below the point it was placed at.
constexpr int32_t kFlipOverlap = 5;
// One backward step meant to be longer than a menu, so PlaceAt need not know the current offset.
// It relies on the scroll part stopping at its start.
constexpr int32_t kBackToStart = -30000;

int32_t Height(const TKRRect& r) { return r.bottom - r.top; }
int32_t Width(const TKRRect& r) { return r.right - r.left; }

// The bottom of the framework main bar's part in screen coordinates; false without one.
bool MainBarBottom(int32_t& bottom)
{
    // When this returns false, bottom is left untouched, so the caller may read it only after
    // true.
    TKRCountedPtr<TKRMenuBar> bar;
    KRGetMainMenuBar(&bar);
    TKFMenu* menu = TKFMenu::FromMenuBar(bar.Get());
    if (!menu)
        return false;
    TKRCountedPtr<TKFMenuPart> part;
    menu->GetMenuPart(part);
    if (!part)
        return false;
    TKRRect rect;
    part->GetLocalBounds(rect);
    part->LocalToScreenRect(rect);
    bottom = rect.bottom;
    return true;
}

// Moves one edge of a part, keeping the others.
void SetTop(TKFLeafPart* part, int32_t top)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    bounds.top = top;
    // The bottom is pushed along rather than left above the top, so the height never turns
    // negative.
    if (bounds.bottom < top)
        bounds.bottom = top;
    part->SetBounds(bounds, true, false);
}

void SetBottom(TKFLeafPart* part, int32_t bottom)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    bounds.bottom = bottom < bounds.top ? bounds.top : bottom;
    part->SetBounds(bounds, true, false);
}

void MoveTopTo(TKFLeafPart* part, int32_t top)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    part->MoveBy(TKRPoint(0, top - bounds.top), true, false);
}

} // namespace

// ---- layout

void TKFMenuPart::LayoutItems()
{
    if (fBar)
        LayoutBar();
    else
        LayoutPullDown();
}

// Works in two passes, because the column width is that of the widest item and is not known until
// all are measured. fMinimumWidth is the floor: with a minimum of 120 and items 80 and 150 wide,
// each item becomes 150 wide.
void TKFMenuPart::LayoutPullDown()
{
    int32_t width = fMinimumWidth;
    int32_t height = 0;
    TKRArray<TKRPoint> sizes;
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRPoint size(0, 0);
        fItems[i]->GetPreferredSize(size);
        if (!sizes.Append(size))
            KR_THROW(KRErrOutOfMemory);
        if (size.x > width)
            width = size.x;
        height += size.y;
    }
    // Items inside a scroll part are placed in its coordinates and start at 0,0, because the
    // scroll part itself carries the frame and margin offset. Without one the items take that
    // offset themselves.
    TKRPoint at(fLeftMargin + kFrameWidth, fTopMargin + kFrameHeight);
    if (fScrollPart) {
        fScrollPart->SetPosition(at, true, false);
        at = TKRPoint(0, 0);
    }
    int32_t y = at.y;
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        const TKRRect rect(at.x, y, at.x + width, y + sizes[i].y);
        fItems[i]->SetBounds(rect, true, false);
        y = rect.bottom + fItemSpacing;
    }
    SetPlatformSize(TKRPoint(width + 2 * kFrameWidth + fLeftMargin + fRightMargin,
                             height + 2 * kFrameHeight + fTopMargin + fBottomMargin));
    if (fScrollPart)
        fScrollPart->SetSize(TKRPoint(width, height), true, false);
}

// Places the titles from left to right and wraps them into rows. The window keeps its current
// width and only its height follows from the titles.
void TKFMenuPart::LayoutBar()
{
    TKRRect local;
    GetClientRect(local);
    int32_t limit = KFMenuBarNoLimit;
    TKRRect extra;
    KFGetMainMenuBarExtraBounds(extra);
    // Extra parts narrow the rows: a bar 800 wide with extras of 200 wraps at 600. Extras that are
    // empty or at least as wide as the bar are ignored, and the titles then stay in one row.
    if (!extra.IsEmpty() && Width(extra) < Width(local))
        limit = Width(local) - Width(extra);

    TKRArray<TKRPoint> sizes;
    int32_t rowHeight = fMinimumBarHeight;
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRPoint size(0, 0);
        fItems[i]->GetPreferredSize(size);
        if (!sizes.Append(size))
            KR_THROW(KRErrOutOfMemory);
        // One row height serves all rows: the tallest title, but at least the minimum bar height.
        if (size.y > rowHeight)
            rowHeight = size.y;
    }
    int32_t x = kBarStartX;
    int32_t y = 0;
    int32_t bottom = 0;
    for (uint32_t i = 0; i < fItems.GetCount(); ++i) {
        TKRRect rect(x, y, x + sizes[i].x + kBarItemPadding, y + sizes[i].y);
        // With a limit of 600, a title 50 wide at x 560 would end at 616, so it starts the next
        // row at x 15 and ends at 71.
        if (rect.right > limit) {
            x = kBarStartX;
            y += rowHeight;
            rect = TKRRect(x, y, x + sizes[i].x + kBarItemPadding, y + sizes[i].y);
        }
        fItems[i]->SetBounds(rect, true, false);
        x = rect.right;
        bottom = rect.bottom;
    }
    SetPlatformSize(TKRPoint(Width(local), bottom + kBarBottom));
    SetShadowed(true);
}

// ---- placement

void TKFMenuPart::PlaceAt(const TKRPoint& screenPoint, int32_t mode)
{
    // Undoes an earlier placement first: the scrollers go, and the margins are read again because
    // flipping up exchanges top and bottom. The scrollers must go before ReadMargins, as hiding
    // them restores the scroll part's edges from the margins still in use.
    LayoutScrolledItems(false, false);
    ReadMargins();

    // The window moves before it is measured, so the rectangle read next already lies at the
    // requested point.
    MovePlatformTo(screenPoint);
    TKRRect r;
    GetClientRect(r);
    if (fScrollPart) {
        // An earlier placement may have cut the window short. Starting from at least the content
        // height lets the fit be judged afresh.
        const int32_t content = Height(fScrollPart->GetContentBounds());
        if (content > Height(r))
            r.bottom = r.top + content;
    }

    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    TKRRect s(0, 0, 0, 0);
    if (desktop) {
        desktop->GetBestScreenRect(s, screenPoint);
        TKRRect desktopBounds;
        desktop->GetDesktopBounds(desktopBounds);
        desktop->LocalToScreenRect(desktopBounds);
        int32_t barBottom = 0;
        // The main bar limits the menu only on the screen that matches the desktop, and never for
        // pop-ups. With the bar's bottom at 30, the inset below makes the highest allowed top 35.
        if (s == desktopBounds && mode != KFMenuPlacePopUp && MainBarBottom(barBottom))
            s.top = barBottom;
        s.top += kScreenInset;
        s.bottom -= kScreenInset;
        TKRRect screen;
        desktop->GetScreenBounds(screen, false);
        if (!s.Intersect(screen, true))
            s = TKRRect(0, 0, 0, 0);
    }

    // The right edge is corrected before the left, so a menu wider than the screen ends up aligned
    // left and runs over on the right, keeping the start of its items in view.
    if (r.right > s.right)
        r.Offset(s.right - r.right, 0);
    if (r.left < s.left)
        r.Offset(s.left - r.left, 0);

    const int32_t height = Height(r);
    if (r.bottom > s.bottom) {
        // Flips up only if the full height fits above the point. With limits 35 and 795, a menu
        // 200 high at 700 would end at 900; 500 is below 35 on the screen, so it moves up 195 and
        // covers 505 to 705.
        if (s.top < r.top - height) {
            r.Offset(0, -(height - kFlipOverlap));
            // Flipped up: the wider margin now lies at the other end.
            if (fMenu) {
                int32_t metrics[5];
                fMenu->GetMenuMetrics(metrics);
                fBottomMargin = metrics[0];
                fTopMargin = metrics[3];
            }
            if (fScrollPart) {
                // The scroll part was laid out with the old top margin, so it has to be shifted to
                // start below the new one.
                TKRRect scroll;
                fScrollPart->GetBoundsInParent(scroll);
                fScrollPart->MoveBy(TKRPoint(0, fTopMargin + kFrameHeight - scroll.top), true,
                                    false);
            }
        }
    } else if (r.top < s.top) {
        // Moves down by the whole height, not just to the limit: a menu 200 high at 20 goes to
        // 220. The test that follows catches one that now runs past the bottom.
        r.Offset(0, height);
    }

    bool tooTall = false;
    // Tested again after the moves above, since a menu that could not flip, or was moved down, may
    // still be too long.
    if (r.bottom > s.bottom) {
        tooTall = true;
        r.bottom = s.bottom;
        fFirstVisible = 0;
        TKRCountedPtrArray<TKFLeafPart>& children = ItemChildren();
        const int32_t count = static_cast<int32_t>(children.GetCount());
        // Adds up whole items until one no longer fits. With items 20 high and 110 available, the
        // sixth fails: sum is 100, overflow 5, and fEndVisible becomes 4, the first index out of
        // view, as one row goes to the down scroller. If all heights fit, the end index is the
        // item count.
        int32_t sum = 0;
        int32_t overflow = -1;
        for (int32_t i = 0; i < count; ++i) {
            TKRRect bounds;
            children[i]->GetBoundsInParent(bounds);
            if (sum + Height(bounds) > Height(r)) {
                overflow = i;
                break;
            }
            sum += Height(bounds);
        }
        // The first or second child overflowing must still leave an item to scroll to
        // and from: the end index stays inside the items and above the first.
        fEndVisible = overflow < 0 ? count : (overflow - 1 > 1 ? overflow - 1 : 1);
        // Without children the minimum of 1 would lie past the end, so it is brought back to 0.
        if (fEndVisible > count)
            fEndVisible = count;
        r.bottom = r.top + 2 + sum;
    }

    // The new bounds must be set before the scrollers are laid out, because LayoutScrolledItems
    // takes their positions from the client rectangle.
    SetPlatformBounds(r, true, false);
    if (tooTall)
        LayoutScrolledItems(false, true);
    TKRCountedPtr<TKFLeafPart> parent;
    GetParentRef(parent);
    if (parent && parent->IsNodePart())
        static_cast<TKFNodePart*>(parent.Get())->MoveChildToFront(this, true);
    if (fScrollPart)
        fScrollPart->ScrollBy(TKRPoint(0, kBackToStart), true, false);
}

// ---- scrolling

void TKFMenuPart::LayoutScrolledItems(bool showUp, bool showDown)
{
    // Acts only where a scroller's state changes, so repeating a call with the same flags moves
    // and scrolls nothing.
    if (!fScrollPart || fItems.GetCount() == 0)
        return;
    TKFNodePart* content = GetContent();
    if (!content)
        return;
    // The scrollers and the scroll part are positioned in the content's coordinates, so the client
    // rectangle is converted to them first.
    TKRRect c;
    GetClientRect(c);
    content->ScreenToLocalRect(c);
    TKRRect first;
    fItems[0]->GetLocalBounds(first);
    // The first item's size serves as the size of a scroller and as the distance of one row.
    const TKRPoint size(Width(first), Height(first));
    const int32_t h = size.y;

    auto make = [&](TKRCountedPtr<TKFMenuScrollerPart>& scroller, uint8_t direction) {
        if (scroller)
            return;
        TKFMenuScrollerPart::Create(scroller, direction, this);
        TKRRect scroll;
        fScrollPart->GetBoundsInParent(scroll);
        scroller->SetBounds(TKRRect(scroll.left, 0, scroll.left + size.x, size.y), false, false);
        // Added to the content directly, because the menu part's own AddChild leads into the
        // scroll part, where the arrow would scroll away with the items. It starts hidden so that
        // the state tests below place it on first showing.
        content->AddChild(scroller);
        scroller->SetShown(false, false);
    };

    if (!showUp) {
        if (fUpScroller && fUpScroller->IsShown()) {
            fUpScroller->SetShown(false, false);
            SetTop(fScrollPart, c.top + kFrameHeight + fTopMargin);
            fScrollPart->ScrollBy(TKRPoint(0, -h), true, false);
        }
    } else {
        make(fUpScroller, TKFMenuScrollerPart::kUp);
        if (!fUpScroller->IsShown()) {
            MoveTopTo(fUpScroller, c.top);
            fUpScroller->SetShown(true, false);
            TKRRect scroller;
            fUpScroller->GetBoundsInParent(scroller);
            SetTop(fScrollPart, scroller.bottom);
            // Scrolling on by one row makes up for the row the scroller has just taken at the top.
            fScrollPart->ScrollBy(TKRPoint(0, h), true, false);
        }
    }

    if (!showDown) {
        if (fDownScroller && fDownScroller->IsShown()) {
            fDownScroller->SetShown(false, false);
            SetBottom(fScrollPart, c.bottom - (fBottomMargin + kFrameHeight));
            fScrollPart->ScrollBy(TKRPoint(0, h), true, false);
        }
    } else {
        make(fDownScroller, TKFMenuScrollerPart::kDown);
        if (!fDownScroller->IsShown()) {
            MoveTopTo(fDownScroller, c.bottom - h);
            fDownScroller->SetShown(true, false);
            TKRRect scroller;
            fDownScroller->GetBoundsInParent(scroller);
            // No scrolling here: only the bottom edge moves up, and the first items in view stay
            // where they are.
            SetBottom(fScrollPart, scroller.top);
        }
    }
}

// fFirstVisible and fEndVisible bound the items in view, the end index being the first one below.
// Both move together, so their distance stays the same. With 10 items and the range 0 to 4, six
// calls with direction 0 reach 6 to 10; the seventh moves nothing and returns false.
bool TKFMenuPart::ScrollOneItem(int32_t direction)
{
    if (!fScrollPart)
        return false;
    const int32_t count = static_cast<int32_t>(fItems.GetCount());
    bool moved = false;
    if (direction == 0) {
        if (fEndVisible >= 0 && fEndVisible < count) {
            TKRRect item;
            fItems[fEndVisible]->GetLocalBounds(item);
            ++fEndVisible;
            ++fFirstVisible;
            fScrollPart->ScrollBy(TKRPoint(0, Height(item)), true, false);
            moved = true;
        }
    } else if (fFirstVisible > 0 && fFirstVisible <= count) {
        TKRRect item;
        // The first index may equal the count, which is no valid item, so the last item is
        // measured in that case.
        fItems[fFirstVisible < count ? fFirstVisible : count - 1]->GetLocalBounds(item);
        --fEndVisible;
        --fFirstVisible;
        fScrollPart->ScrollBy(TKRPoint(0, -Height(item)), true, false);
        moved = true;
    }
    // After a step both arrows show. When nothing moved, the end is reached and the arrow pointing
    // that way goes: direction 0 hides the down scroller, direction 1 the up scroller.
    if (moved)
        LayoutScrolledItems(true, true);
    else
        LayoutScrolledItems(direction == 0, direction != 0);
    // MouseEntered calls this in a loop without returning to its caller, so each step has to be
    // painted here to be seen.
    RedrawNow();
    return moved;
}

// ---- drawing

void TKFMenuPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFWindoidPart::DrawContent(context, update);
    if (!context || !fDrawsBackground)
        return;
    TKRRect rect;
    if (!fBar) {
        if (!fBackgroundImage)
            return;
        GetClientRect(rect);
        ScreenToLocalRect(rect);
        // The image is fitted to the client rectangle on each draw, so it follows whatever size
        // the last placement gave the window.
        fBackgroundImage->SetBounds(rect);
        fBackgroundImage->Draw(context, update);
        return;
    }
    GetLocalBounds(rect);
    context->FillRectWithColor(rect, KFSchemeColor(KFCode("BkCl")));
    TKRSavePen pen(context);
    context->SetPenColor(KFSchemeColor(KFCode("BkVD")));
    context->DrawLine(rect.left, rect.bottom - 2, rect.right, rect.bottom - 2);
    context->SetPenColor(KFSchemeColor(KFCode("BkLi")));
    context->DrawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
}

// ---- the scroller

TKFMenuScrollerPart::TKFMenuScrollerPart(uint8_t direction, TKFMenuPart* menuPart)
    : fDirection(direction), fImageChosen(0), fMenuPart(menuPart)
{
}

void TKFMenuScrollerPart::Create(TKRCountedPtr<TKFMenuScrollerPart>& out, uint8_t direction,
                                 TKFMenuPart* menuPart)
{
    TKRCountedPtrOut<TKFMenuScrollerPart>(&out).AdoptNew(
        new TKFMenuScrollerPart(direction, menuPart));
}

bool TKFMenuScrollerPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

void TKFMenuScrollerPart::ChooseImage()
{
    if (fImageChosen)
        return;
    // Set before SetImageID, so the choice is made once even if that call should ask for the image
    // bounds again.
    fImageChosen = 1;
    SetImageID(fDirection == kUp ? KFMenuScrollUpImageID : KFMenuScrollDownImageID);
}

TKRRect TKFMenuScrollerPart::GetImageBounds()
{
    // The image must be chosen before its bounds are read, as the centring depends on them. In a
    // scroller 100 wide, an image 16 wide starts 42 from the left.
    ChooseImage();
    TKRRect local;
    GetLocalBounds(local);
    TKRRect image;
    GetImageDisplay().GetImageBounds(image);
    const int32_t w = Width(image);
    const int32_t h = Height(image);
    const int32_t left = local.left + (Width(local) - w) / 2;
    const int32_t top = local.top + (Height(local) - h) / 2;
    return TKRRect(left, top, left + w, top + h);
}

void TKFMenuScrollerPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    // A press only clears the highlight; the scrolling itself comes from MouseEntered.
    if (fMenuPart)
        fMenuPart->SetHighlightedItem(nullptr, true);
    result = TKFFlagPair(true, true);
}

void TKFMenuScrollerPart::MouseEntered(const TKRPoint&, TKRPlatformEvent*)
{
    if (!fMenuPart)
        return;
    // Local references keep the menu and this scroller alive through the loop, since the redrawing
    // and highlight calls may lead to either being released. The loop uses menu, not fMenuPart,
    // which ForgetMenuPart can set to null meanwhile.
    TKRCountedPtr<TKFMenuPart> menu(fMenuPart);
    TKRCountedPtr<TKFMenuScrollerPart> keep(this);
    menu->SetHighlightedItem(nullptr, true);
    // No delay between steps: the menu moves as fast as it redraws.
    for (;;) {
        // The position is polled afresh on each pass, because this loop does not return to receive
        // mouse events.
        TKRPoint mouse = KRInputMousePosition();
        ScreenToLocalPoint(mouse);
        TKRRect local;
        GetLocalBounds(local);
        // ScrollOneItem stands last so that nothing moves once the scroller is hidden or the mouse
        // has left. fDirection is passed as it is: kDown and kUp have the values 0 and 1 that
        // ScrollOneItem expects, so the two must change together.
        if (!IsShown() || !local.Contains(mouse) || !menu->ScrollOneItem(fDirection))
            break;
    }
}
