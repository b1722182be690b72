/*
 * Sizes and positions the tip window in screen coordinates. SetText, PlaceAtPoint and
 * PlaceBelowRect each start from the current client rectangle, work out a new one and pass it to
 * Apply, which corrects it with KeepOnScreen before setting the platform bounds. Each call
 * therefore builds on the result of the one before. The text part found in ReadSubParts supplies
 * the style and the old title that SetText measures against.
 */
#include "windows/KFToolTipWindow.h"

#include <algorithm>

#include "KRCursor.h"
#include "KRGraphicContext.h"
#include "windows/KFDesktopWindow.h"

namespace {

// How the desktop answers that no monitor holds a point.
bool IsInverted(const TKRRect& r) { return r.left > r.right || r.top > r.bottom; }

// Shared edges count as inside, so a tip flush with the monitor's border is not moved.
bool Holds(const TKRRect& outer, const TKRRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

int32_t Width(const TKRRect& r) { return r.right - r.left; }

void DesktopScreenBounds(TKFDesktopWindow* desktop, TKRRect& out)
{
    desktop->GetLocalBounds(out);
    desktop->LocalToScreenRect(out);
}

} // namespace

const char TKFToolTipWindow::kClassName[] = "TKFToolTipWindow";

TKFToolTipWindow::TKFToolTipWindow() : TKFWindoidPart(KFWindoidKindDocument) {}

void TKFToolTipWindow::Create(TKRCountedPtr<TKFToolTipWindow>& out)
{
    TKRCountedPtrOut<TKFToolTipWindow>(&out).AdoptNew(new TKFToolTipWindow);
}

const char* TKFToolTipWindow::GetClassName() { return kClassName; }

void TKFToolTipWindow::ReadSubParts(TKRiostream& stream)
{
    TKFWindoidPart::ReadSubParts(stream);
    // Stays null when the record has no such part or one of another class; SetText then does
    // nothing.
    fTextPart = dynamic_cast<TKFStaticTextPart*>(FindPartByIDPtr(KFToolTipTextPartID, nullptr));
}

bool TKFToolTipWindow::ContainsPoint(const TKRPoint&) { return false; }

void TKFToolTipWindow::SetText(const TKRString& text)
{
    if (!fTextPart)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    GetScreenContext(context);
    if (context.Get()) {
        const TKRTextStyle style = fTextPart->GetPartInfo().textStyle;
        // A reference to the current title, so all measuring has to be finished before SetTitle
        // below.
        const TKRString& old = fTextPart->GetTitle();
        auto width = [&](const TKRString& s) {
            return std::min<int32_t>(static_cast<int32_t>(context->GetTextWidthWithStyle(s, style)),
                                     KFToolTipMaxTextWidth);
        };
        // Only the full context measures wrapped text; an interface without it counts 0.
        auto* full = dynamic_cast<TKRGraphicContext*>(context.Get());
        auto height = [&](const TKRString& s) {
            return full ? static_cast<int32_t>(
                              full->GetTextBounds(s, style, KFToolTipMaxTextWidth, 0))
                        : 0;
        };
        // Only the difference between the texts changes the size, which keeps the record's
        // margins. From 100 to 160 wide, dx is -30 and each side moves out by 30; a text 500 wide
        // counts as 300.
        const int32_t dx = (width(old) - width(text)) / 2;
        const int32_t dy = (height(old) - height(text)) / 2;
        TKRRect rect;
        GetClientRect(rect);
        rect.left += dx;
        rect.right -= dx;
        rect.top += dy;
        rect.bottom -= dy;
        Apply(rect);
    }
    fTextPart->SetTitle(text);
}

void TKFToolTipWindow::PlaceAtPoint(const TKRPoint& screenPoint)
{
    TKRRect rect;
    GetClientRect(rect);
    // With a window 80 wide and a point at x 200, the left edge goes to 160 and the right to 240.
    rect.Offset(screenPoint.x - rect.left - Width(rect) / 2, screenPoint.y - rect.top);
    Apply(rect);
}

void TKFToolTipWindow::PlaceBelowRect(const TKRRect& screenRect)
{
    TKRRect rect;
    GetClientRect(rect);
    // Lines up the right edges first; the second offset then centres. For a window 80 wide under a
    // rectangle from 100 to 140, the first step gives 60 to 140 and the second adds 40 - 20,
    // giving 80 to 160.
    rect.Offset(screenRect.right - rect.right, screenRect.bottom - rect.top);
    rect.Offset(Width(rect) / 2 - Width(screenRect) / 2, 0);
    Apply(rect);
}

void TKFToolTipWindow::Apply(TKRRect& rect)
{
    KeepOnScreen(rect);
    SetPlatformBounds(rect, true, true);
}

void TKFToolTipWindow::KeepOnScreen(TKRRect& rect)
{
    TKRRect cursor;
    TKRPoint mouse;
    KRGetCursorRect(cursor, mouse);
    // Tried before the monitor is known, so the tip leaves the cursor even when the method returns
    // early below.
    if (rect.Intersects(cursor) && rect.top < cursor.bottom)
        rect.Offset(0, cursor.bottom - rect.top);

    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        return;
    TKRRect screen;
    desktop->GetBestScreenRect(screen, mouse);
    // An inverted answer leads to the next choice: the monitor at the mouse, at the tip's top
    // left, at its bottom right, then the whole desktop.
    if (IsInverted(screen))
        desktop->GetBestScreenRect(screen, TKRPoint(rect.left, rect.top));
    if (IsInverted(screen))
        desktop->GetBestScreenRect(screen, TKRPoint(rect.right, rect.bottom));
    if (IsInverted(screen))
        DesktopScreenBounds(desktop, screen);
    if (IsInverted(screen))
        return;
    TKRRect whole;
    DesktopScreenBounds(desktop, whole);
    screen.Intersect(whole, true);

    bool movedUp = false;
    // Bottom is corrected after top and right after left, so for a tip larger than the monitor the
    // bottom and right edges win.
    if (!Holds(screen, rect)) {
        if (rect.top < screen.top)
            rect.Offset(0, screen.top - rect.top);
        if (rect.left < screen.left)
            rect.Offset(screen.left - rect.left, 0);
        if (rect.bottom > screen.bottom) {
            rect.Offset(0, screen.bottom - rect.bottom);
            movedUp = true;
        }
        if (rect.right > screen.right)
            rect.Offset(screen.right - rect.right, 0);
    }

    if (!rect.Intersects(cursor))
        return;
    // Pushed up against the monitor's bottom: above the cursor. Otherwise below it,
    // unless that leaves the monitor.
    if (movedUp) {
        // With the monitor ending at 1000 and the cursor from 970 to 990, a tip 30 high was first
        // put at 990 to 1020, then pulled up to 970 to 1000; this step lifts it to 940 to 970.
        if (rect.bottom > cursor.top)
            rect.Offset(0, cursor.top - rect.bottom);
        return;
    }
    rect.Offset(0, cursor.bottom - rect.top);
    if (!Holds(screen, rect))
        rect.Offset(0, cursor.top - rect.bottom);
}
