/*
 * Fits a page into a part and lets the mouse move or resize an image rectangle and a margin
 * rectangle on it. SetPage sets the scale and page position that GetImageRect and SetImageRect
 * convert with, so it has to come before them. A mouse press chooses one of the two tracks and a
 * hit code, then posts a tracker that writes straight into that track. The tracker calls
 * BeginDrag, then Update and DragMoved for each movement, then EndDrag. During a drag the child
 * image part is hidden and a frame stands in for it; the picture is resampled again at the end.
 */
#include "sharedimplementation/PrintPreviewPart.h"

#include <cmath>

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/ImageResampler.h"

namespace {

// The band reaches this far to both sides of an edge. A left edge at 100 is grabbed from 96 to
// 103.
constexpr int32_t kBand = 4;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

TKRRect Grown(const TKRRect& r, int32_t by)
{
    return TKRRect(r.left - by, r.top - by, r.right + by, r.bottom + by);
}

// Shrunk by the band, or as it is when that empties it.
TKRRect Inner(const TKRRect& r)
{
    // A rectangle 8 pixels wide or less would be emptied by the band. It is then used whole, so a
    // press inside it still counts as a move and only the strip outside its edges resizes.
    const TKRRect inner = Grown(r, -kBand);
    return inner.left < inner.right && inner.top < inner.bottom ? inner : r;
}

// Right and bottom are exclusive, so two rectangles that share an edge never both hold a point on
// it.
bool Within(const TKRRect& r, const TKRPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

// ---- the track

void TKRPreviewTrack::Update(const TKRPoint& p, const TKRPoint& q)
{
    if (hit == KRPreviewMove) {
        // The rectangle moves by the step and is then pushed back without changing size: at 90 to
        // 110 in a limit of 0 to 100 it ends at 80 to 100. If it is larger than the limit, the
        // right and bottom corrections come last and win.
        rect += TKRPoint(q.x - p.x, q.y - p.y);
        if (rect.left < limit.left)
            rect += TKRPoint(limit.left - rect.left, 0);
        if (rect.right > limit.right)
            rect += TKRPoint(limit.right - rect.right, 0);
        if (rect.top < limit.top)
            rect += TKRPoint(0, limit.top - rect.top);
        if (rect.bottom > limit.bottom)
            rect += TKRPoint(0, limit.bottom - rect.bottom);
        return;
    }
    const int32_t x = Clamp(q.x, limit.left, limit.right - 1);
    const int32_t y = Clamp(q.y, limit.top, limit.bottom - 1);
    if (hit & KRPreviewLeft)
        rect.left = x;
    if (hit & KRPreviewRight)
        rect.right = x;
    if (hit & KRPreviewTop)
        rect.top = y;
    if (hit & KRPreviewBottom)
        rect.bottom = y;
    // The corner codes are sums of two edges: 6 is top and right, 12 right and bottom, 18 top and
    // left, 24 bottom and left. The negated comparison also turns away an aspect that is not a
    // number.
    const bool corner = hit == 6 || hit == 12 || hit == 18 || hit == 24;
    if (!proportional || !corner || !(aspect > 0.0f))
        return;
    // Along the diagonal of slope 1 / aspect from the opposite corner.
    const double a = aspect;
    // (d, c) is a vector of length 1 whose width to height ratio is the aspect. For 0.75, c is 0.8
    // and d is 0.6, so a pointer 100 away from the fixed corner gives a rectangle 60 wide and 80
    // high.
    const double c = std::sqrt(1.0 / (a * a + 1.0));
    const double d = a * c;
    const bool right = (hit & KRPreviewRight) != 0;
    const bool down = (hit & KRPreviewBottom) != 0;
    // The corner opposite the dragged one stays put. The hit edges set above are overwritten at
    // the end, but this corner has not been touched by them.
    const int32_t ax = right ? rect.left : rect.right;
    const int32_t ay = down ? rect.top : rect.bottom;
    // Only the pointer's distance from the fixed corner counts, not its direction, and it is the
    // unclamped pointer. The room left in the limit shortens it next: with 40 pixels of height and
    // c at 0.8, u is at most 50, which gives 30 by 40.
    const double e = std::hypot(double(q.x - ax), double(q.y - ay));
    const double width = right ? limit.right - ax : ax - limit.left;
    const double height = down ? limit.bottom - ay : ay - limit.top;
    double u = e;
    if (height / c < u)
        u = height / c;
    if (width / d < u)
        u = width / d;
    // A fixed corner outside the limit makes the room negative; the rectangle then shrinks to that
    // corner instead of turning over.
    if (u < 0.0)
        u = 0.0;
    const int32_t across = static_cast<int32_t>(d * u);
    const int32_t along = static_cast<int32_t>(c * u);
    if (right)
        rect.right = ax + across;
    else
        rect.left = ax - across;
    if (down)
        rect.bottom = ay + along;
    else
        rect.top = ay - along;
}

// ---- the preview

const char TPrintPreviewPart::kClassName[] = "TPrintPreviewPart";

// A scale of zero means that no page has been set, which is what GetImageRect tests for.
TPrintPreviewPart::TPrintPreviewPart()
    : fScale(0.0f), fAspectRatio(0.0f), fPage(0, 0, 0, 0), fShowMargins(0), fDragging(0),
      fProportional(0), fImagePart(nullptr)
{
}

TPrintPreviewPart::~TPrintPreviewPart() { fSourceImage = nullptr; }

void TPrintPreviewPart::Create(TKRCountedPtr<TPrintPreviewPart>& out)
{
    TKRCountedPtrOut<TPrintPreviewPart>(&out).AdoptNew(new TPrintPreviewPart);
}

const char* TPrintPreviewPart::GetClassName() { return kClassName; }

void TPrintPreviewPart::SetPage(const TKRRect& page)
{
    TKRRect local;
    GetLocalBounds(local);
    // No area to scale by, or no room to show it: the page stays as it was.
    if (Width(page) <= 0 || Height(page) <= 0 || Width(local) <= 8 || Height(local) <= 8)
        return;
    // The 8 pixels leave a gap of about 4 on each side, and the smaller ratio makes both
    // directions fit. A page of 5100 by 6600 in a part of 208 by 308 gets 200 / 5100, about 0.039,
    // and becomes 200 by 259 pixels.
    const float down = static_cast<float>(Height(local) - 8) / static_cast<float>(Height(page));
    const float across = static_cast<float>(Width(local) - 8) / static_cast<float>(Width(page));
    fScale = down < across ? down : across;
    const auto scaled = [this](int32_t v) {
        return static_cast<int32_t>(std::floor(static_cast<float>(v) * fScale + 0.5f));
    };
    const int32_t width = scaled(page.right) - scaled(page.left);
    const int32_t height = scaled(page.bottom) - scaled(page.top);
    const int32_t left = (local.left + local.right) / 2 - width / 2;
    const int32_t bottom = (local.top + local.bottom) / 2 + height / 2;
    fPage = TKRRect(left, bottom - height, left + width, bottom);
    // The image rectangle keeps its old pixels, so SetImageRect has to follow a change of page to
    // place it at the new scale.
    fImageTrack.limit = fPage;
    fMarginTrack.limit = fPage;
    fMarginTrack.rect = fPage;
}

void TPrintPreviewPart::GetImageRect(TKRRect& out)
{
    if (!(fScale > 0.0f)) {
        out = TKRRect(0, 0, 0, 0);
        return;
    }
    const TKRRect& r = fImageTrack.rect;
    // The division is cut to whole units, and SetImageRect cuts to whole pixels, so a round trip
    // can lose up to about a pixel's worth. At a scale of 0.04 a pixel is 25 units, and an edge
    // set at 10 comes back as 0.
    out = TKRRect(static_cast<int32_t>(static_cast<float>(r.left - fPage.left) / fScale),
                  static_cast<int32_t>(static_cast<float>(r.top - fPage.top) / fScale),
                  static_cast<int32_t>(static_cast<float>(r.right - fPage.left) / fScale),
                  static_cast<int32_t>(static_cast<float>(r.bottom - fPage.top) / fScale));
}

void TPrintPreviewPart::SetImageRect(const TKRRect& rect)
{
    const auto at = [this](int32_t origin, int32_t v) {
        return origin + static_cast<int32_t>(static_cast<float>(v) * fScale);
    };
    fImageTrack.rect = TKRRect(at(fPage.left, rect.left), at(fPage.top, rect.top),
                               at(fPage.left, rect.right), at(fPage.top, rect.bottom));
    if (!fImagePart)
        return;
    // During a drag the image part is hidden and EndDrag renders anyway, so resampling now would
    // be wasted.
    if (!fDragging)
        RenderImage();
    Invalidate();
}

void TPrintPreviewPart::RenderImage()
{
    if (!fImagePart)
        return;
    // The child takes the new bounds even when no picture can be made. If a later step fails, it
    // keeps the image it had.
    fImagePart->SetBounds(fImageTrack.rect, true, false);
    IKRImageResampler* resampler = KRGetImageResampler();
    if (!fSourceImage || !resampler)
        return;
    const TKRChannelID ids[3] = {TKRChannelID(1, 1), TKRChannelID(2, 1), TKRChannelID(3, 1)};
    uint16_t indices[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    if (fSourceImage->FindChannelIndices(ids, indices, 3) != KRNoErr)
        return;
    TKRRect source;
    fSourceImage->GetBounds(source);
    // The copy has exactly the rectangle's size in pixels and starts at (0, 0), as the child's
    // bounds already carry the position.
    const TKRRect destination(0, 0, Width(fImageTrack.rect), Height(fImageTrack.rect));
    TKRCountedPtr<IKRImage> copy;
    if (resampler->ResampleChannels(fSourceImage, indices, 3, source, destination, 2, 1, false,
                                    &copy) != KRNoErr)
        return;
    fImagePart->SetImage(copy, false, nullptr);
}

void TPrintPreviewPart::SetSourceImage(IKRImage* image)
{
    fSourceImage = image;
    TKRRect bounds(0, 0, 0, 0);
    // With no image, unreadable bounds or no height, the earlier aspect ratio stays. Nothing is
    // rendered here; RenderImage or SetImageRect shows the new source.
    if (image && image->GetBounds(bounds) == KRNoErr && Height(bounds) > 0)
        fAspectRatio = static_cast<float>(Width(bounds)) / static_cast<float>(Height(bounds));
}

void TPrintPreviewPart::SetImagePart(TImagePart* part)
{
    if (fImagePart == part)
        return;
    fImagePart = part;
    // The parent is checked so that a part already placed under this one is not added twice.
    if (part && part->GetParentLeafPtr() != this)
        AddChild(part);
}

void TPrintPreviewPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRRect local;
    // Painting goes from back to front: the page covers the grey, and the frames come last. Both
    // fills are cut to the update rectangle, the page through a copy so that fPage keeps its size.
    GetLocalBounds(local);
    if (local.Intersect(update, true))
        context->FillRectWithColor(local, TKRColorRGB16(0x8000, 0x8000, 0x8000));
    TKRRect page = fPage;
    if (page.Intersect(update, true))
        context->FillRectWithColor(page, TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
    if (fDragging)
        context->FrameRect(fImageTrack.rect);
    if (fShowMargins)
        context->FrameRect(fMarginTrack.rect);
}

void TPrintPreviewPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                        TKRPlatformEvent*)
{
    result = TKFFlagPair(false, false);
    TKRPreviewTrack* track = nullptr;
    bool image = false;
    // The margins are tried first, so while they are shown a press anywhere within them goes to
    // them, even over the image.
    if (fShowMargins && Within(Grown(fMarginTrack.rect, kBand), point)) {
        const TKRRect inner = Inner(fMarginTrack.rect);
        // Each edge adds its code, so a press near the top left gives 16 + 2 = 18, and zero means
        // the middle.
        int32_t hit = 0;
        if (point.x < inner.left)
            hit += KRPreviewLeft;
        if (point.x > inner.right)
            hit += KRPreviewRight;
        if (point.y < inner.top)
            hit += KRPreviewTop;
        if (point.y > inner.bottom)
            hit += KRPreviewBottom;
        fMarginTrack.hit = hit == 0 ? KRPreviewMove : hit;
        fMarginTrack.proportional = 0;
        fMarginTrack.aspect = 0.0f;
        track = &fMarginTrack;
    } else if (Within(Grown(fImageTrack.rect, kBand), point)) {
        const TKRRect inner = Inner(fImageTrack.rect);
        const bool above = point.y<inner.top, below = point.y> inner.bottom;
        // Corners resize in both modes. A single edge would change the aspect ratio, so when
        // proportional it moves the rectangle instead: a press halfway down the right edge gives a
        // move, not 4.
        int32_t hit = KRPreviewMove;
        if (point.x < inner.left)
            hit = above ? 18 : (below ? 24 : (fProportional ? KRPreviewMove : KRPreviewLeft));
        else if (point.x > inner.right)
            hit = above ? 6 : (below ? 12 : (fProportional ? KRPreviewMove : KRPreviewRight));
        else if (above)
            hit = fProportional ? KRPreviewMove : KRPreviewTop;
        else if (below)
            hit = fProportional ? KRPreviewMove : KRPreviewBottom;
        fImageTrack.hit = hit;
        fImageTrack.aspect = fAspectRatio;
        fImageTrack.proportional = fProportional;
        track = &fImageTrack;
        image = true;
    } else {
        return;
    }
    // The tracker gets a pointer to a track that lives inside this part. Its counted reference to
    // the part keeps that pointer valid for as long as the tracker exists.
    PostAction(new TPrintPreviewTracker(this, track, image, point));
    result = TKFFlagPair(true, true);
}

void TPrintPreviewPart::BeginDrag()
{
    fDragging = 1;
    if (fImagePart)
        fImagePart->SetShown(false, true);
    Invalidate();
}

void TPrintPreviewPart::DragMoved(bool image)
{
    // Only image drags are announced as a value change; a margin drag just redraws.
    if (image)
        BroadcastValueChanged();
    Invalidate();
    AddUpdateRect(g_KRInvertedRect);
}

void TPrintPreviewPart::EndDrag()
{
    // Rendering waits until here, so the costly resampling runs once per drag and not at each
    // movement.
    fDragging = 0;
    if (fImagePart)
        fImagePart->SetShown(true, true);
    RenderImage();
    Invalidate();
}

// ---- the tracker

TPrintPreviewTracker::TPrintPreviewTracker(TPrintPreviewPart* preview, TKRPreviewTrack* track,
                                           bool image, const TKRPoint& point)
    : TKFMouseAction(0, preview, false, false, preview, preview, nullptr, &point, false),
      fPreview(preview), fTrack(track), fImage(image)
{
}

TPrintPreviewTracker::~TPrintPreviewTracker() = default;

TKFMouseAction* TPrintPreviewTracker::TrackMouse(int32_t phase, TKRPoint&, TKRPoint& previous,
                                                 TKRPoint& current, bool moved)
{
    if (!fPreview || !fTrack)
        return this;
    switch (phase) {
    case kBegin:
        fPreview->BeginDrag();
        break;
    case kContinue:
        if (!moved)
            break;
        // Update adds the step to a rectangle that earlier steps have already moved, so it needs
        // the previous point, not the first one.
        fTrack->Update(previous, current);
        fPreview->DragMoved(fImage != 0);
        break;
    case kEnd:
        fPreview->EndDrag();
        break;
    default:
        break;
    }
    return this;
}
