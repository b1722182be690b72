/*
 * Shows a pixel image at a zoom and turns mouse presses and arrow keys into actions posted on its
 * history. Two coordinate systems meet here: the part's own, scaled by fZoom, and image pixels, in
 * which the selection and the drawing are kept. Selected pixels that are moved leave the image for
 * the map fFloating, whose place is fSelection; moving changes only that rectangle, and Commit
 * writes the pixels back. Code that changes the selection therefore goes through SetSelection or
 * MoveSelectionTo, which deal with floating pixels first. Idle calls advance fPhase, which
 * DrawContent uses for the selection's tint.
 */
#include "editors/images/QMPixelEditPart.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "KREvent.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "editors/images/QMPixelEditActions.h"
#include "editors/images/QMUIImageData.h"

namespace {

// The four codes must stay consecutive: HandleCommandKey recognises an arrow by the range from the
// first to the last.
constexpr int16_t kLeftArrow = 28;
constexpr int16_t kRightArrow = 29;
constexpr int16_t kUpArrow = 30;
constexpr int16_t kDownArrow = 31;
// The zoom stays where the part's size stays well inside the part coordinates.
constexpr float kLargestZoom = 64.0f;
// From a zoom of 1, six doublings or six halvings reach the limits. Powers of two are exact in a
// float, so zooming in and out again returns to the same value.
constexpr float kSmallestZoom = 1.0f / 64.0f;

int32_t Pin(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

int32_t RoundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// The tint of the selection while it is not dragged.
constexpr uint32_t kSelectionTint = 0x66000000;

} // namespace

// Keeps the high byte of each 16-bit component and sets the top byte to 0xFF. A component of
// 0x8080 gives 0x80, so a colour taken by the picker comes back as the same red, green and blue.
uint32_t QMOpaquePixel(const TKRColorRGB16& colour)
{
    return 0xFF000000u | (uint32_t(colour.red >> 8) << 16) | (uint32_t(colour.green >> 8) << 8) |
           uint32_t(colour.blue >> 8);
}

// ---- the seed fill: a scan-line fill after Heckbert's, with a stack that grows

void QMSeedFill(TKROffscreen* image, const TKRRect& window, const TKRPoint& seed, uint32_t pixel)
{
    // A span already filled on row y from xl to xr, inclusive; the row to explore next is y + dy.
    struct Segment {
        int32_t y, xl, xr, dy;
    };
    if (!image)
        return;
    // The inclusive window, inside the image.
    TKRRect w = window;
    w.left = w.left < 0 ? 0 : w.left;
    w.top = w.top < 0 ? 0 : w.top;
    w.right = w.right > image->GetWidth() - 1 ? image->GetWidth() - 1 : w.right;
    w.bottom = w.bottom > image->GetHeight() - 1 ? image->GetHeight() - 1 : w.bottom;
    if (w.left > w.right || w.top > w.bottom || seed.x < w.left || seed.x > w.right ||
        seed.y < w.top || seed.y > w.bottom)
        return;
    const uint32_t* seedRow = QMPixelRow(image, seed.y);
    if (!seedRow)
        return;
    // The top byte is ignored when pixels are compared, but the fill writes it along with the
    // rest.
    const uint32_t old = seedRow[seed.x] & 0xFFFFFF;
    // If the new colour equalled the old, filled pixels would still look unfilled and spans could
    // be queued again without end.
    if (old == (pixel & 0xFFFFFF))
        return;
    auto isOld = [&](int32_t x, int32_t y) { return (QMPixelRow(image, y)[x] & 0xFFFFFF) == old; };
    auto set = [&](int32_t x, int32_t y) { QMPixelRow(image, y)[x] = pixel; };

    std::vector<Segment> stack;
    stack.reserve(10000);
    // Spans that would lead out of the window are dropped here, so the loop below need not test
    // its row.
    auto push = [&](int32_t y, int32_t xl, int32_t xr, int32_t dy) {
        if (y + dy >= w.top && y + dy <= w.bottom)
            stack.push_back({y, xl, xr, dy});
    };
    // The second entry is popped first and fills the seed's own row, even when that is the last
    // row of the window. This one covers the pixel directly below the seed, which the leaks to
    // either side of that row do not reach.
    push(seed.y, seed.x, seed.x, 1);
    push(seed.y + 1, seed.x, seed.x, -1);
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int32_t dy = s.dy;
        const int32_t y = s.y + dy;
        const int32_t x1 = s.xl, x2 = s.xr;
        // Row y - dy was filled from x1 to x2; row y is explored beside it.
        int32_t x = x1;
        // Suppose the span above is 4 to 6 and this row has the old colour from 2 to 9. This loop
        // fills 4, 3 and 2, and 2 to 3 is queued backwards. The loop to the right fills 5 to 9,
        // then 2 to 9 is queued onwards and 7 to 9 backwards.
        for (; x >= w.left && isOld(x, y); --x)
            set(x, y);
        int32_t l = 0;
        if (x < x1) {
            l = x + 1;
            // A leak on the left goes back the other way.
            if (l < x1)
                push(y, l, x1 - 1, -dy);
            // x1 itself was filled by the leftward loop, so the run goes on beside it.
            x = x1 + 1;
        } else {
            // Nothing to fill at x1: look for the first old pixel under the span, and drop the
            // span if there is none.
            for (++x; x <= x2 && !isOld(x, y); ++x) {
            }
            l = x;
            if (x > x2)
                continue;
        }
        // One span can border several separate runs; each turn fills one, queues it and skips to
        // the next that begins no further than x2.
        for (;;) {
            for (; x <= w.right && isOld(x, y); ++x)
                set(x, y);
            push(y, l, x - 1, dy);
            // A leak on the right goes back the other way.
            if (x > x2 + 1)
                push(y, x2 + 1, x - 1, -dy);
            for (++x; x <= x2 && !isOld(x, y); ++x) {
            }
            l = x;
            if (x > x2)
                break;
        }
    }
}

// ---- the part

const char TQMPixelEditPart::kClassName[] = "TQMPixelEditPart";

TQMPixelEditPart::TQMPixelEditPart()
    : fTool(QMPixelToolNone), fEraserColour(0xFFFF, 0xFFFF, 0xFFFF), fInkColour(0, 0, 0),
      fZoom(1.0f), fReadOnly(0), fSelection(0, 0, 0, 0), fSelectionShown(1), fDragging(0),
      fFloating(nullptr), fLastAnimationTick(0), fPhase(0.0f), fStep(0.15f)
{
}

// Pixels still floating are discarded, not written into the image.
TQMPixelEditPart::~TQMPixelEditPart() { FreeFloating(); }

void TQMPixelEditPart::Create(TKRCountedPtr<TQMPixelEditPart>& out)
{
    TKRCountedPtrOut<TQMPixelEditPart>(&out).AdoptNew(new TQMPixelEditPart);
}

const char* TQMPixelEditPart::GetClassName() { return kClassName; }

TKROffscreen* TQMPixelEditPart::GetPixels() const
{
    return fImage ? fImage->GetOffscreen() : nullptr;
}

// Actions belong to the window's history, or to this part's own while it has no other window.
// Posting and clearing must ask here so that they reach the same history.
TKFActionResponder* TQMPixelEditPart::GetHistoryOwner()
{
    TKFLeafPart* window = GetBaseWindowPtr();
    return window && window != this ? static_cast<TKFActionResponder*>(window)
                                    : static_cast<TKFActionResponder*>(this);
}

void TQMPixelEditPart::SizeToImage()
{
    TKRRect bounds(0, 0, 0, 0);
    if (fImage)
        bounds = fImage->GetBounds();
    // The size is cut to whole units: 16 pixels at zoom 4 take 64, and 5 pixels at zoom 0.5 take
    // 2. Only the size is scaled, not the corner.
    const int32_t width = int32_t((bounds.right - bounds.left) * fZoom);
    const int32_t height = int32_t((bounds.bottom - bounds.top) * fZoom);
    SetBounds(TKRRect(bounds.left, bounds.top, bounds.left + width, bounds.top + height), true,
              true);
}

void TQMPixelEditPart::SetImage(TKRUIImage* image)
{
    fImage = image;
    fDisplay.SetImage(image);
    Invalidate();
    SizeToImage();
    // Earlier actions hold pixels of the image just replaced, and undoing one would write them
    // into the new image.
    GetHistoryOwner()->ClearHistory();
}

void TQMPixelEditPart::SetTool(int32_t tool)
{
    if (tool == fTool)
        return;
    // Passing the same rectangle keeps the selection but puts floating pixels down, so the next
    // tool works on the complete image.
    SetSelection(fSelection, true);
    fTool = tool;
}

void TQMPixelEditPart::SetInkColor(const TKRColorRGB16& colour)
{
    fInkColour = colour;
    // The message carries a pointer to this local, so a receiver that wants the colour after the
    // call has to copy it.
    TKRColorRGB16 told = colour;
    KFPassMessageToNext(this, QMPixelInkColourMessage, this, reinterpret_cast<intptr_t>(&told));
}

void TQMPixelEditPart::SetEraserColor(const TKRColorRGB16& colour)
{
    fEraserColour = colour;
    TKRColorRGB16 told = colour;
    KFPassMessageToNext(this, QMPixelEraserColourMessage, this, reinterpret_cast<intptr_t>(&told));
}

// ---- coordinates

TKRPoint TQMPixelEditPart::ToImage(const TKRPoint& point) const
{
    if (!fImage)
        return TKRPoint(0, 0);
    // Pinning keeps a drag that leaves the image on its edge pixels. In an image 16 wide at zoom
    // 4, x = 70 divides to 17 and becomes 15.
    const TKRRect& b = fImage->GetBounds();
    return TKRPoint(Pin(int32_t(point.x / fZoom), b.left, b.right - 1),
                    Pin(int32_t(point.y / fZoom), b.top, b.bottom - 1));
}

TKRPoint TQMPixelEditPart::ToView(const TKRPoint& point) const
{
    TKRPoint p = point;
    if (fImage) {
        const TKRRect& b = fImage->GetBounds();
        p = TKRPoint(Pin(p.x, b.left, b.right - 1), Pin(p.y, b.top, b.bottom - 1));
    }
    return TKRPoint(int32_t(p.x * fZoom), int32_t(p.y * fZoom));
}

TKRRect TQMPixelEditPart::ToView(const TKRRect& rect) const
{
    return TKRRect(ToView(TKRPoint(rect.left, rect.top)),
                   ToView(TKRPoint(rect.right, rect.bottom)));
}

// The edges are scaled without pinning, so an exclusive right of 16 at zoom 4 reaches 64.
// DrawContent rounds the selection the same way, so the area redrawn matches the area drawn.
void TQMPixelEditPart::InvalidateImageRect(const TKRRect& rect)
{
    InvalidateRect(
        TKRRect(RoundHalfUp(rect.left * double(fZoom)), RoundHalfUp(rect.top * double(fZoom)),
                RoundHalfUp(rect.right * double(fZoom)), RoundHalfUp(rect.bottom * double(fZoom))));
}

// ---- pixels

void TQMPixelEditPart::SwapPixels(TKROffscreen* held, const TKRRect& rect)
{
    TKROffscreen* image = GetPixels();
    if (!image || !held)
        return;
    // The held map starts at the rectangle's corner: for 3,4,6,8 the image pixel 5,7 is exchanged
    // with 2,3 of the map. Pixels that either map lacks are skipped.
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* a = QMPixelRow(image, y);
        uint32_t* b = QMPixelRow(held, y - rect.top);
        if (!a || !b)
            continue;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            if (x < 0 || x >= image->GetWidth() || x - rect.left >= held->GetWidth())
                continue;
            const uint32_t kept = a[x];
            a[x] = b[x - rect.left];
            b[x - rect.left] = kept;
        }
    }
    InvalidateImageRect(rect);
}

void TQMPixelEditPart::DrawSegment(const TKRPoint& a, const TKRPoint& b, uint32_t pixel)
{
    TKROffscreen* image = GetPixels();
    if (!image)
        return;
    // Points outside the image are passed over, so a line may cross its border.
    auto plot = [&](int32_t x, int32_t y) {
        if (uint32_t* row = QMPixelRow(image, y))
            if (x >= 0 && x < image->GetWidth())
                row[x] = pixel;
    };
    const int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    if (dx > 1 || dy > 1) {
        // A line with no gaps between the samples of a fast drag.
        const int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        // The error term decides when to step in x, in y or in both. From 0,0 to 3,1 it starts at
        // 2 and the line takes 0,0, then 1,0, then 2,1, then 3,1.
        int32_t err = dx - dy, x = a.x, y = a.y;
        for (;;) {
            plot(x, y);
            if (x == b.x && y == b.y)
                break;
            // Both tests use the value from before either step; reading err again after the first
            // would bend the line.
            const int32_t e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
    } else {
        // Neighbouring points need only b, because a was plotted by the segment before; on the
        // press both are the same point.
        plot(b.x, b.y);
    }
    TKRRect spanned;
    spanned.SetFromCorners(a, b);
    // One pixel of margin on every side, plus 1 on the right and bottom because those are
    // exclusive: a segment between 3,2 and 5,6 redraws 2,1,7,8.
    InvalidateImageRect(
        TKRRect(spanned.left - 1, spanned.top - 1, spanned.right + 2, spanned.bottom + 2));
}

// ---- the selection

void TQMPixelEditPart::FreeFloating()
{
    delete fFloating;
    fFloating = nullptr;
}

// Floating pixels are settled before the rectangle changes, since Commit writes them at the old
// fSelection. With commit false they are thrown away. This comes before the test for an equal
// rectangle, so calling with the current selection still ends the floating.
void TQMPixelEditPart::SetSelection(const TKRRect& rect, bool commit)
{
    if (fFloating) {
        if (commit)
            Commit(true);
        FreeFloating();
        InvalidateImageRect(fSelection);
    }
    if (rect == fSelection)
        return;
    InvalidateImageRect(fSelection);
    fSelection = rect;
    InvalidateImageRect(fSelection);
}

// The first move lifts the pixels out of the image; later ones only shift the rectangle they are
// drawn in. An empty selection has nothing to lift and stays where it is.
void TQMPixelEditPart::MoveSelectionTo(const TKRRect& rect, bool copy)
{
    if (rect == fSelection)
        return;
    TKROffscreen* image = GetPixels();
    if (!fFloating) {
        if (!image || fSelection.IsEmpty())
            return;
        // The lift: the floating map takes the pixels, the action the image before.
        TKROffscreen* floating = QMNewPixelOffscreen(fSelection.right - fSelection.left,
                                                     fSelection.bottom - fSelection.top);
        if (!floating)
            return;
        QMCopyPixels(image, fSelection, floating, TKRPoint(0, 0));
        fFloating = floating;
        // Constructing the action copies the image, so it has to come before the source is filled
        // below; otherwise Undo would bring back the hole.
        PostAction(new TQMPixelEditFloatAction(this, fSelection));
        // The vacated place gets the eraser colour with a zero top byte, unlike a stroke of the
        // eraser, which writes 0xFF there.
        if (!copy)
            QMFillPixelRect(image, fSelection, QMOpaquePixel(fEraserColour) & 0xFFFFFF);
    } else if (copy) {
        // Stamps a copy at the old place; Commit does not free the map, so the same pixels float
        // on.
        Commit(true);
    }
    InvalidateImageRect(fSelection);
    fSelection = rect;
    InvalidateImageRect(fSelection);
}

void TQMPixelEditPart::Commit(bool post)
{
    TKROffscreen* image = GetPixels();
    if (!fFloating || fReadOnly || !image)
        return;
    // Posted before the pixels are written, so that the action's copy shows the image without
    // them.
    if (post)
        PostAction(new TQMPixelEditFloatAction(this, fSelection));
    QMCopyPixels(fFloating, QMPixelBounds(fFloating), image,
                 TKRPoint(fSelection.left, fSelection.top));
    InvalidateImageRect(fSelection);
}

// ---- the mouse

void TQMPixelEditPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                       TKRPlatformEvent* event)
{
    result = TKFFlagPair(true, true);
    if (!fImage)
        return;
    const int16_t clicks = event ? event->clickCount : 1;
    const bool shift = event && event->modifiers.shift;
    switch (fTool) {
    case QMPixelToolPencil:
        if (!fReadOnly)
            PostAction(new TQMPixelEditStrokeAction(this, QMOpaquePixel(fInkColour), point));
        break;
    case QMPixelToolEraser:
        if (fReadOnly)
            break;
        // The first press of a double click has already posted a one-click stroke, so the clear
        // follows it as a second step in the history.
        if (clicks < 2)
            PostAction(new TQMPixelEditStrokeAction(this, QMOpaquePixel(fEraserColour), point));
        else
            PostAction(new TQMPixelEditClearAction(this, QMOpaquePixel(fEraserColour)));
        break;
    case QMPixelToolPicker:
        PostAction(new TQMPixelEditPickColorAction(this, point));
        break;
    case QMPixelToolBucket:
        if (!fReadOnly)
            PostAction(new TQMPixelEditFillAction(this, QMOpaquePixel(fInkColour), ToImage(point)));
        break;
    case QMPixelToolZoom: {
        // A step past either limit is refused outright, not pinned, and no message is sent.
        const float zoom = shift ? fZoom / 2 : fZoom * 2;
        if (zoom > kLargestZoom || zoom < kSmallestZoom)
            break;
        fZoom = zoom;
        Invalidate();
        SizeToImage();
        float told = fZoom;
        KFPassMessageToNext(this, QMPixelZoomMessage, this, reinterpret_cast<intptr_t>(&told));
        break;
    }
    case QMPixelToolSelection:
        PressSelection(point, event);
        break;
    default:
        break;
    }
}

void TQMPixelEditPart::PressSelection(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKRPoint where = point;
    LocalToScreenPoint(where);
    // The wait gets pointers to these copies, so Alt is read out before it and means the key as it
    // was at the press.
    KRModifierState modifiers = event ? event->modifiers : KRModifierState();
    const bool alt = modifiers.alt != 0;
    const TKRPoint noSlop(0, 0);
    if (!KRWaitForMouseChange(&where, &modifiers, QMPixelSelectionWaitTicks, &noSlop)) {
        // A press that ends the wait with false clears the selection and puts down whatever
        // floats.
        SetSelection(TKRRect(0, 0, 0, 0), true);
        return;
    }
    // Inside the selection the press moves it; outside it begins a new one, which commits floating
    // pixels at its first phase.
    if (fSelection.Contains(ToImage(point)))
        PostAction(new TQMPixelEditMoveSelectionAction(this, point, alt));
    else
        PostAction(new TQMPixelEditSelectAction(this, point));
}

// ---- keys

bool TQMPixelEditPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!event || !fSelectionShown || fSelection.IsEmpty() || event->character < kLeftArrow ||
        event->character > kDownArrow)
        return TKFLeafPart::HandleCommandKey(event);
    const int16_t key = event->character;
    if (event->modifiers.shift) {
        // Shift moves only the edge on the arrow's side, outwards by one pixel, and stops at the
        // image's border. The key counts as handled even when nothing could grow.
        TKRRect r = fSelection;
        const TKRRect bounds = fImage ? fImage->GetBounds() : TKRRect(0, 0, 0, 0);
        if (key == kLeftArrow && r.left > 0)
            --r.left;
        else if (key == kRightArrow && r.right < bounds.right)
            ++r.right;
        else if (key == kUpArrow && r.top > 0)
            --r.top;
        else if (key == kDownArrow && r.bottom < bounds.bottom)
            ++r.bottom;
        SetSelection(r, true);
        return true;
    }
    TKRRect r = fSelection;
    r.Offset(key == kLeftArrow ? -1 : (key == kRightArrow ? 1 : 0),
             key == kUpArrow ? -1 : (key == kDownArrow ? 1 : 0));
    // No border applies here, so the selection may be pushed past the image. Alt stamps a copy at
    // each key press once the pixels float.
    MoveSelectionTo(r, event->modifiers.alt != 0);
    return true;
}

// ---- responder

void TQMPixelEditPart::NoteChange(int32_t command)
{
    // Only commands that alter pixels are reported as changes; picking, selecting and moving fall
    // through to the default, and a move's lift or drop is reported by its float action.
    switch (command) {
    case KFUndoCommand:
        KFPassMessageToNext(this, QMPixelUndoneMessage, this, 0);
        break;
    case QMPixelStrokeCommand:
    case QMPixelFillCommand:
    case QMPixelClearCommand:
    case QMPixelFloatCommand:
        KFPassMessageToNext(this, QMPixelChangedMessage, this, 0);
        break;
    default:
        break;
    }
}

void TQMPixelEditPart::RequestBringToFront(bool flag)
{
    TKFLeafPart::RequestBringToFront(flag);
    if (!flag)
        return;
    SetIdleInterval(int32_t(QMPixelAnimationTicks));
    // Restarting the clock makes the first animation step wait a full interval.
    fLastAnimationTick = KRCurrentTick();
}

bool TQMPixelEditPart::HandleIdle(int32_t phase)
{
    if (phase == 2 || !fSelectionShown || fSelection.IsEmpty())
        return false;
    const uint32_t now = KRCurrentTick();
    if (now - fLastAnimationTick <= QMPixelAnimationTicks)
        return false;
    // The phase swings between 0 and 1. From 0 the seventh step of 0.15 passes 1, is set back to 1
    // and turns the direction, so the next value is 0.85.
    fPhase += fStep;
    if (fPhase > 1.0f) {
        fPhase = 1.0f;
        fStep = -fStep;
    } else if (fPhase < 0.0f) {
        fPhase = 0.0f;
        fStep = -fStep;
    }
    InvalidateImageRect(fSelection);
    RedrawNow();
    fLastAnimationTick = now;
    return true;
}

void TQMPixelEditPart::Disconnect()
{
    // The history is cleared last: its actions hold this part.
    TKFActionResponder* owner = GetHistoryOwner();
    // The owner is looked up and held before the base disconnects, so it still exists for the call
    // below, even when it is this part itself.
    TKRCountedPtr<TKFActionResponder> keep(owner);
    TKFLeafPart::Disconnect();
    owner->ClearHistory();
}

// ---- drawing

void TQMPixelEditPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context || !fImage)
        return;
    TKRRect local;
    GetLocalBounds(local);
    fDisplay.DrawInRect(context, local, fImage->GetBounds(), &update);
    if (fSelection.IsEmpty())
        return;
    const TKRRect view(RoundHalfUp(fSelection.left * double(fZoom)),
                       RoundHalfUp(fSelection.top * double(fZoom)),
                       RoundHalfUp(fSelection.right * double(fZoom)),
                       RoundHalfUp(fSelection.bottom * double(fZoom)));
    // The floating pixels are laid over the image at the selection without being part of it, and
    // are drawn even while the selection mark is hidden.
    if (fFloating) {
        TKRCountedPtr<TKRUIImage> floating;
        KRNewUIImageFromDescription(fFloating, false, &floating, KRNoTintIndex);
        if (floating)
            floating->Draw(context, view, QMPixelBounds(fFloating), 0, nullptr, &update, nullptr);
    }
    if (!fSelectionShown)
        return;
    // While dragged, the selection is inverted instead of tinted, so the pulsing phase plays no
    // part.
    if (fDragging) {
        context->InvertRect(view);
        return;
    }
    // A single tinted pixel is stretched over the whole selection, so no map of the selection's
    // size is needed.
    TKROffscreen* tint = QMNewPixelOffscreen(1, 1);
    if (!tint)
        return;
    QMFillPixels(tint, kSelectionTint);
    TKRCountedPtr<TKRUIImage> overlay;
    KRNewUIImageFromDescription(tint, true, &overlay, KRNoTintIndex);
    delete tint;
    if (overlay) {
        const float transparency = fPhase;
        overlay->Draw(context, view, TKRRect(0, 0, 1, 1), 0, &transparency, &update, nullptr);
    }
}
