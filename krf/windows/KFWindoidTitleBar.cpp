// The title bars of a windoid and the close box's tracker.
#include <algorithm>
#include <memory>
#include <new>

#include "KRBlurredMask.h"
#include "KRCursor.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelFX.h"
#include "KRTextStyle.h"
#include "TKRAAGraphicContext.h"
#include "core/KFCode.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// Draws a windoid's title bar with its close box and title, and turns clicks into requests or a
// switch of the maximized state. ParentBoundsChanged puts the bar above the windoid's frame or
// client rectangle. LayoutTitle then computes the title and close rectangles, which drawing, hover
// and mouse handling share; it runs again on each draw, so they match what is on screen. A press
// in the close box starts a TKFWindowCloseTracker, which sends the close request when the mouse is
// released inside. The icon variant reserves room at the left and draws its picture over the bar.
constexpr const char* kSourcePath = "krf/KFWindoidAdornments";
enum : int32_t {
    kLineNoCloseImage = 378,
    kLineNoPressedImage = 380,
    kLineDrawnOutsideWindoid = 596,
    kLinePlacedOutsideWindoid = 794,
    kLineNoFrame = 802,
};
constexpr int32_t kCornerRadius = 7;
constexpr float kInactiveTransparency = 0.3f;

TKRRect UnionStart()
{
    TKRRect rect;
    rect.SetUnionStart();
    return rect;
}

TKRRect CentredOn(int32_t width, int32_t height, const TKRRect& on)
{
    // A size of 100 by 20 on 0,0 to 300,30 lands at left 100, top 5. Something larger than the
    // area sticks out on both sides: 110 on a width of 100 starts at -5.
    const int32_t left = on.left + (on.right - on.left - width) / 2;
    const int32_t top = on.top + (on.bottom - on.top - height) / 2;
    return TKRRect(left, top, left + width, top + height);
}

// The caller owns the result. With nothrow a failed allocation comes back as null and is thrown
// with the given line, which tells the two images apart.
TKRUIImageDisplay* NewImageDisplay(int16_t id, float transparency, int32_t line)
{
    TKRUIImageDisplay* display = new (std::nothrow) TKRUIImageDisplay;
    if (!display)
        KRThrow(KRErrOutOfMemory, kSourcePath, line);
    display->SetImageID(id, 0, 1.0f, 1.0f);
    display->SetTransparency(transparency);
    return display;
}

void ForEachPixel(TKRPixelBufferInfo& map, uint32_t (*change)(uint32_t))
{
    // The loop reads whole 32-bit pixels, so a map of another depth is left as it is.
    if (!map.base || map.bytesPerPixel != 4)
        return;
    for (int32_t y = 0; y < map.height; ++y) {
        // Rows are found through rowBytes, since a row may be longer in memory than its visible
        // pixels.
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(map.base) +
                                                    static_cast<size_t>(y) * map.rowBytes);
        for (int32_t x = 0; x < map.width; ++x)
            row[x] = change(row[x]);
    }
}

struct OffscreenDeleter {
    void operator()(TKROffscreen* offscreen) const { delete offscreen; }
};
using OwnedOffscreen = std::unique_ptr<TKROffscreen, OffscreenDeleter>;

} // namespace

// ---- the title bar

TKFTitleBarAdornment::TKFTitleBarAdornment()
    : TKFWindoidAdornment(kInvalidatesWhole | kTakesMouse), fTitleShown(1),
      fTitleRect(UnionStart()), fBarHeight(kBarHeight), fCloseBoxShown(1), fCloseRect(UnionStart()),
      fClosePressed(0), fCloseImage(nullptr), fPressedCloseImage(nullptr), fCloseHovered(0),
      fTitleHovered(0), fAccessory(nullptr)
{
    fCloseImage = NewImageDisplay(kCloseImageID, kInactiveTransparency, kLineNoCloseImage);
    // A constructor that throws gets no destructor call, so the first image has to be freed here
    // if the second cannot be made.
    try {
        fPressedCloseImage = NewImageDisplay(kPressedCloseImageID, 0.0f, kLineNoPressedImage);
    } catch (...) {
        delete fCloseImage;
        throw;
    }
}

TKFTitleBarAdornment::~TKFTitleBarAdornment()
{
    delete fCloseImage;
    delete fPressedCloseImage;
}

void TKFTitleBarAdornment::Create(TKRCountedPtr<TKFTitleBarAdornment>& out)
{
    TKRCountedPtrOut<TKFTitleBarAdornment>(&out).AdoptNew(new TKFTitleBarAdornment);
}

KRErr TKFTitleBarAdornment::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

const char* TKFTitleBarAdornment::GetClassName() { return kClassName; }

// Null means the bar is not in a window yet, which callers may accept. A top window that is not a
// windoid is an error, thrown with the line of the caller.
TKFWindoidPart* TKFTitleBarAdornment::EnclosingWindoid(int32_t line)
{
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (!window)
        return nullptr;
    TKFWindoidPart* windoid = KFWindoidOf(window);
    if (!windoid)
        KRThrow(KRErrBadParameter, kSourcePath, line);
    return windoid;
}

bool TKFTitleBarAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                               const TKRRect& newParentBounds, bool invalidate)
{
    // A bar outside any window keeps its bounds but still goes through the base class and the
    // layout below.
    if (TKFWindoidPart* windoid = EnclosingWindoid(kLinePlacedOutsideWindoid)) {
        TKRRect reference;
        if (windoid->HasFrame()) {
            TKRCountedPtr<TKFFrameAdornment> frame;
            windoid->GetFrame(frame);
            if (!frame)
                KRThrow(KRErrBadParameter, kSourcePath, kLineNoFrame);
            frame->GetBoundsInParent(reference);
        } else {
            // The client rectangle comes in screen coordinates and must be converted, while the
            // frame's bounds are already relative to the parent.
            windoid->GetClientRect(reference);
            windoid->ScreenToLocalRect(reference);
        }
        // The bar ends where the reference begins: with a top of 0 and a bar height of 20 it runs
        // from -20 to 0.
        SetBounds(
            TKRRect(reference.left, reference.top - fBarHeight, reference.right, reference.top),
            invalidate, true);
    }
    const bool result =
        TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
    // Comes last, because the title is measured against the bounds just set.
    UpdateLayout();
    return result;
}

void TKFTitleBarAdornment::SetAccessoryPart(IKFPart* part)
{
    fAccessory = part;
    if (!part)
        return;
    AddChildPart(part);
    UpdateLayout();
}

void TKFTitleBarAdornment::UpdateLayout()
{
    // Must come first, since the accessory starts where the measured title ends.
    MeasureTitle();
    if (!fAccessory)
        return;
    TKRRect bounds;
    fAccessory->GetBoundsInParent(bounds);
    TKRPoint size;
    GetSize(size);
    // The accessory fills what the title leaves free, with a gap of 10 on both sides. A title
    // ending at 120 in a bar 300 wide gives it 130 to 290; its top and bottom are kept.
    bounds.left = fTitleRect.right + 10;
    bounds.right = size.x - 10;
    fAccessory->SetBounds(bounds, true, true);
}

// Called for what LayoutTitle stores in fTitleRect and fCloseRect; the local results are dropped.
// Without a window or a drawing context the earlier rectangles stay in force.
void TKFTitleBarAdornment::MeasureTitle()
{
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (!window)
        return;
    // A local copy of the name, as LayoutTitle may shorten the string it is given.
    TKRString255 title;
    static_cast<TKFBaseWindow*>(window)->CopyName(title);
    TKFWindoidPart* windoid = KFWindoidOf(window);
    const int32_t kind = windoid ? windoid->GetKind() : KFWindoidKindNone;
    TKRRect local;
    GetLocalBounds(local);
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    if (!context)
        return;
    TKRRect titleRect, closeRect;
    LayoutTitle(context.Get(), kind, title, local, titleRect, closeRect);
}

void TKFTitleBarAdornment::LayoutTitle(IKRGraphicContext* context, int32_t, TKRString& title,
                                       const TKRRect& bounds, TKRRect& titleRect,
                                       TKRRect& closeRect)
{
    TKRTextStyle style;
    // Without a standard style the default-made one is used for measuring.
    if (const TKRTextStyle* standard = KRGetStandardTextStyle(kTitleTextStyle)) {
        AssignTextStyle(*standard);
        style = *standard;
    }
    TKRFontInfo info;
    context->GetFontInfoWithStyle(style, info);
    const int32_t textHeight = info.ascent + info.descent;
    uint32_t textWidth = context->GetTextWidthWithStyle(title, style);

    TKRRect image;
    fCloseImage->GetImageBounds(image);
    const int32_t imageWidth = image.right - image.left;
    const int32_t imageHeight = image.bottom - image.top;
    const int32_t height = bounds.bottom - bounds.top;
    // Centres the image vertically: an image 12 high in a bar of 20 starts 4 below the top.
    closeRect.top = bounds.top + (height - imageHeight) / 2;
    closeRect.bottom = closeRect.top + imageHeight;
    closeRect.left = bounds.left + 2;
    closeRect.right = closeRect.left + imageWidth;

    titleRect.top = bounds.top + (height - textHeight) / 2;
    titleRect.bottom = titleRect.top + textHeight;
    // For bounds from 0 to 200 and an image 14 wide, the close box spans 2 to 16, the title starts
    // at 22 and has 168 units up to 190.
    titleRect.left = closeRect.right + 6;
    titleRect.right = bounds.right - 10;
    const uint32_t room = static_cast<uint32_t>(titleRect.right - titleRect.left);
    // The caller's string itself is cut, so DrawBar later draws the shortened text. The width is
    // measured again because the cut text need not fill the room.
    if (textWidth > room) {
        context->TruncateTextWithStyle(title, static_cast<int16_t>(room), kTruncationFlags, style);
        textWidth = context->GetTextWidthWithStyle(title, style);
    }
    // The rectangle shrinks to the text, so hover and the accessory's position follow the visible
    // title and not the free space.
    titleRect.right = titleRect.left + static_cast<int32_t>(textWidth);
    fTitleRect = titleRect;
    fCloseRect = closeRect;
}

void TKFTitleBarAdornment::SetClosePressed(bool pressed, bool flush)
{
    fClosePressed = pressed;
    // Only the close box changes its look, so the rest of the bar is not invalidated.
    InvalidateRect(fCloseRect);
    if (flush)
        AddUpdateRect(UnionStart());
}

uint32_t TKFTitleBarAdornment::StrengthenGlowPixel(uint32_t pixel)
{
    // The top byte is the alpha. Values up to 5 are left alone, so that the almost clear
    // surroundings of the glow do not turn into a visible box.
    const int32_t alpha = static_cast<int32_t>(pixel >> 24);
    if (alpha <= 5)
        return pixel;
    // Moves alpha seven tenths of the way to 250: 50 becomes 50 + 140 = 190. A full 255 drops
    // slightly to 251. The colour bits are kept.
    const int32_t strong = std::clamp(static_cast<int32_t>(alpha + (250 - alpha) * 0.7), 0, 255);
    return (pixel & 0x00FFFFFFu) | static_cast<uint32_t>(strong) << 24;
}

void TKFTitleBarAdornment::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    DrawBar(context, update);
}

// Shared by the plain bar and the icon bar, which adds its picture afterwards.
void TKFTitleBarAdornment::DrawBar(IKRGraphicContext* context, const TKRRect& update)
{
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (!window)
        return;
    // Holds the window for the length of the drawing.
    TKRCountedPtr<TKFLeafPart> keep(window);
    // The window is known to exist here, so this either gives a windoid or throws; the pointer
    // needs no further test.
    TKFWindoidPart* windoid = EnclosingWindoid(kLineDrawnOutsideWindoid);
    const int32_t kind = windoid->GetKind();
    TKRSavePen savedPen(context);
    TKRString255 title;
    windoid->CopyName(title);

    context->SetPenColor(SchemeColour(KFCode("BkVD")));
    TKRRect local;
    GetLocalBounds(local);
    // Reaching below the bar, only the upper corners show rounded.
    TKRRect background = local;
    background.bottom += fBarHeight + 1;
    // A maximized windoid gets square corners, a free one rounded ones.
    if (windoid->GetDisplayState() == KFWindoidStateMaximized) {
        context->FillRectWithColor(background, SchemeColour(KFCode("BkDa")));
        context->FrameRect(background);
    } else {
        context->FillRoundRectWithColor(background, SchemeColour(KFCode("BkDa")), kCornerRadius);
        TKRRect outline = background;
        outline.right -= 1;
        outline.bottom -= 1;
        context->FrameRoundRect(outline, kCornerRadius);
    }

    TKRRect titleRect, closeRect;
    // Done before anything uses the rectangles, and with the context that draws, so measuring and
    // drawing agree. The title may come back shortened.
    LayoutTitle(context, kind, title, local, titleRect, closeRect);

    if (fCloseBoxShown) {
        if (fClosePressed) {
            fPressedCloseImage->Draw(context, fCloseRect, &update);
        } else {
            // Full strength under the mouse, faded otherwise. Set at each draw because one image
            // object serves both looks.
            fCloseImage->SetTransparency(fCloseHovered ? 0.0f : kInactiveTransparency);
            fCloseImage->Draw(context, fCloseRect, &update);
        }
    }
    if (fTitleShown && !fTitleRect.IsEmpty())
        DrawTitle(context, update, title, kind);
}

void TKFTitleBarAdornment::DrawTitle(IKRGraphicContext* context, const TKRRect& update,
                                     const TKRString& title, int32_t kind)
{
    const int32_t width = fTitleRect.right - fTitleRect.left;
    const int32_t height = fTitleRect.bottom - fTitleRect.top;
    OwnedOffscreen text(KRNewOffscreen(width, height, 32, 0, 0, true, true));
    // Without a usable offscreen the title is left out, and the rest of the bar stands.
    if (!text || !text->GetPixelMap() || !text->GetPixelMap()->valid)
        return;
    TKRPixelFX fill;
    // The pixels start as white with a zero alpha byte, so the smoothed edges of the white text do
    // not pick up a dark fringe.
    fill.RunOnPixelMap(text->GetPixelMap(), nullptr, 0x00FFFFFFu);
    const TKRRect whole(0, 0, width, height);
    {
        // The inner block releases the drawing context before the text's pixels are read for the
        // glow.
        TKRCountedPtr<IKRGraphicContext> drawing;
        KRNewAAGraphicContext(text.get(), &drawing);
        if (drawing) {
            if (const TKRTextStyle* style = KRGetStandardTextStyle(kTitleTextStyle))
                drawing->SetTextStyle(*style);
            drawing->SetTextColor(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
            drawing->DrawTextInRect(whole, title, 1, 2);
        }
    }
    TKRPixelFX effect;
    // Text and glow fade together when the windoid cannot be the target.
    effect.transparency = CanBeTarget() ? 0.0f : kInactiveTransparency;
    TKRRect local;
    GetLocalBounds(local);
    const bool centred = kind == KFWindoidKindDialog;

    const TKRColorRGB16 black(0, 0, 0);
    // A black glow made from the text's shape keeps white letters readable on a light background.
    // It is drawn first, so the text lies on top.
    OwnedOffscreen glow(KRCreateGlow(text.get(), &whole, 1, &black));
    if (glow && glow->GetPixelMap()) {
        ForEachPixel(*glow->GetPixelMap(), StrengthenGlowPixel);
        TKRRect bounds;
        glow->GetBounds(bounds);
        const TKRRect& on = centred ? local : fTitleRect;
        // The glow has bounds of its own, so it is centred on the text's place instead of sharing
        // its corner. For a dialog both are centred on the whole bar.
        const TKRRect destination =
            CentredOn(bounds.right - bounds.left, bounds.bottom - bounds.top, on);
        context->DrawOffscreenBlended(glow.get(), bounds, destination, update, &effect, false,
                                      true);
    }
    const TKRRect destination = centred ? CentredOn(width, height, local) : fTitleRect;
    context->DrawOffscreenBlended(text.get(), whole, destination, update, &effect, false, true);
}

void TKFTitleBarAdornment::UpdateHover(const TKRPoint& point)
{
    const bool overClose = fCloseRect.Contains(point);
    const bool overTitle = fTitleRect.Contains(point);
    // The old flags are compared before they are overwritten, so moving about within one area
    // causes no redraw.
    const bool closeChanged = overClose != (fCloseHovered != 0);
    const bool titleChanged = overTitle != (fTitleHovered != 0);
    fCloseHovered = overClose;
    fTitleHovered = overTitle;
    if (closeChanged)
        InvalidateRect(fCloseRect);
    if (titleChanged)
        InvalidateRect(fTitleRect);
    if (closeChanged || titleChanged)
        RedrawNow();
    KRSetCursorShape(KRCursorArrow);
}

void TKFTitleBarAdornment::MouseEntered(const TKRPoint& point, TKRPlatformEvent*)
{
    UpdateHover(point);
}

void TKFTitleBarAdornment::MouseMoved(const TKRPoint& point, TKRPlatformEvent*)
{
    UpdateHover(point);
}

void TKFTitleBarAdornment::MouseExited(TKRPlatformEvent*)
{
    // Taken before the flags are cleared, so the bar is redrawn only if something was highlighted.
    const bool wasSet = fCloseHovered || fTitleHovered;
    if (fCloseHovered)
        InvalidateRect(fCloseRect);
    if (fTitleHovered)
        InvalidateRect(fTitleRect);
    fCloseHovered = 0;
    fTitleHovered = 0;
    if (wasSet)
        RedrawNow();
}

// Claims the cursor over the whole bar, where UpdateHover sets the arrow.
bool TKFTitleBarAdornment::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

void TKFTitleBarAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                           TKRPlatformEvent* event)
{
    HandleBarMouseDown(result, point, event);
}

void TKFTitleBarAdornment::HandleBarMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                              TKRPlatformEvent* event)
{
    bool handled = true;
    // The close box is tested first, so a double click on it still counts as closing. A hidden
    // close box leaves its area to dragging.
    if (fCloseBoxShown && fCloseRect.Contains(point)) {
        // Nothing closes on the press itself; the tracker waits for the release.
        PostAction(new TKFWindowCloseTracker(this, point));
    } else if (event && event->clickCount == 2) {
        // A double click on a windoid that is not a document is reported as not handled.
        handled = false;
        TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
        if (windoid && windoid->ActsAsDocumentWindow()) {
            // Switches all documents of the current room, not just this windoid. With a null front
            // the switch picks the front document itself.
            KFSetDocumentsMaximized(!KFAreDocumentsMaximized(), nullptr);
            handled = true;
        }
    } else {
        SendWindoidRequest(KFWindoidRequestDrag, 0, point, event);
    }
    result = TKFFlagPair(handled, handled);
}

// ---- the title bar with an icon

TKFTitleBarIconAdornment::TKFTitleBarIconAdornment() : fIcon(nullptr) {}

void TKFTitleBarIconAdornment::Create(TKRCountedPtr<TKFTitleBarIconAdornment>& out)
{
    TKRCountedPtrOut<TKFTitleBarIconAdornment>(&out).AdoptNew(new TKFTitleBarIconAdornment);
}

const char* TKFTitleBarIconAdornment::GetClassName() { return kClassName; }

// Needs an icon: it reads the picture's size without a test, so callers check fIcon first.
TKRRect TKFTitleBarIconAdornment::IconRect() const
{
    return TKRRect(0, kIconDrop, fIcon->width, kIconDrop + fIcon->height);
}

void TKFTitleBarIconAdornment::LayoutTitle(IKRGraphicContext* context, int32_t kind,
                                           TKRString& title, const TKRRect& bounds,
                                           TKRRect& titleRect, TKRRect& closeRect)
{
    TKRRect room = bounds;
    // Takes the icon's width off the left. With bounds starting at 0 and an icon 32 wide, the base
    // class puts the close box at 34.
    if (fIcon)
        room.left += fIcon->width;
    TKFTitleBarAdornment::LayoutTitle(context, kind, title, room, titleRect, closeRect);
}

void TKFTitleBarIconAdornment::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The bar comes first, so that its background does not cover the icon.
    DrawBar(context, update);
    if (!fIcon)
        return;
    TKRPixelFX effect;
    context->DrawOffscreenMasked(fIcon, TKRRect(0, 0, fIcon->width, fIcon->height), IconRect(),
                                 update, &effect, false, true);
}

void TKFTitleBarIconAdornment::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                               TKRPlatformEvent* event)
{
    // The picture is tested pixel by pixel, which works only for 32-bit data. IconRect starts at 0
    // across, so point.x is the column directly.
    if (fIcon && fIcon->base && fIcon->bytesPerPixel == 4 && IconRect().Contains(point)) {
        int32_t row = point.y - kIconDrop;
        // Pictures stored bottom up have their last row first in memory: in one 32 high, the top
        // row is row 31.
        if (!fIcon->topDown)
            row = fIcon->height - 1 - row;
        const uint8_t* line =
            static_cast<const uint8_t*>(fIcon->base) + static_cast<size_t>(row) * fIcon->rowBytes;
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(line)[point.x];
        // A pixel that is not fully clear starts a drag, even over the close box. A clear one
        // falls through to the bar, so what shows there still works.
        if (pixel >> 24) {
            SendWindoidRequest(KFWindoidRequestDrag, 0, point, event);
            result = TKFFlagPair(true, true);
            return;
        }
    }
    HandleBarMouseDown(result, point, event);
}

void TKFTitleBarIconAdornment::SetIcon(const TKRPixelBufferInfo* icon)
{
    // The old icon's area must be invalidated while fIcon still points at it, as IconRect takes
    // its size from there.
    if (fIcon)
        InvalidateRect(IconRect());
    // Only the pointer is kept, and the picture is read at each draw and click, so it must stay
    // valid as long as it is set.
    fIcon = icon;
    SetInvalidatesWhole(true);
    TKRRect local;
    GetLocalBounds(local);
    // The same bounds are passed as old and new: nothing has moved, but the call places the bar
    // again and lays out the title with the new icon's width.
    ParentBoundsChanged(local, local, true);
    if (TKFWindoidPart* windoid = KFWindoidOf(GetParentLeafPtr()))
        windoid->FitToChildren(false);
    if (fIcon)
        InvalidateRect(IconRect());
}

// ---- the close box's tracker

TKFWindowCloseTracker::TKFWindowCloseTracker(TKFTitleBarAdornment* bar, const TKRPoint& point)
    : TKFMouseAction(kCommand, bar, false, false, bar, bar, nullptr, &point, false), fBar(bar),
      fInside(0), fCloseRect(bar->GetCloseRect())
{
}

// Follows the mouse while the button is held. fInside remembers the last answer, so the close box
// is redrawn only when the mouse crosses its edge.
TKFMouseAction* TKFWindowCloseTracker::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                  TKRPoint& current, bool)
{
    const bool inside = fCloseRect.Contains(current);
    if (inside && !fInside) {
        fInside = 1;
        fBar->SetClosePressed(true, true);
    } else if (!inside && fInside) {
        fInside = 0;
        fBar->SetClosePressed(false, true);
    }
    // A release outside sends nothing, so pulling the mouse off the box cancels the close.
    if (phase == kEnd && fInside) {
        // The record lives on the stack and its address travels as an integer, so a receiver may
        // use it only until ReceiveMessage returns.
        KFWindoidRequest record{KFWindoidRequestClose, 0, current, nullptr};
        // The point starts out in the bar's local coordinates and is converted in place before the
        // message is sent.
        fBar->LocalToScreenPoint(record.screenPoint);
        fBar->ReceiveMessage(KFWindoidRequestMessage, fBar->AsResponder(),
                             reinterpret_cast<intptr_t>(&record));
        fBar->SetClosePressed(false, false);
    }
    return this;
}
