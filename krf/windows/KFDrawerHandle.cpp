// The drawer's handle (a tab and two end pieces on the drawer's inner edge, by side)
// and the drawer's dragger.
#include <algorithm>

#include "KREvent.h"
#include "KRException.h"
#include "KRRegion.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFScalableImage.h"
#include "windows/KFDrawerPart.h"

namespace {

// The image resource ids for one dock side; the table below is indexed by side minus 1.
struct SideImages {
    int16_t tab;
    int16_t firstEnd;
    int16_t secondEnd;
};

// By side: 1 top, 2 left, 3 bottom, 4 right.
constexpr SideImages kSideImages[] = {
    {11003, 11006, 11007},
    {11001, 11009, 11008},
    {11002, 11004, 11005},
    {11000, 11010, 11011},
};

constexpr uint32_t kNoTint = 0xFFFFFFFF;
// Marks a piece that has not been laid out; drawing and coverage test for it.
const TKRRect kNone(0, 0, 0, 0);

// Grows the first rectangle to hold both. An empty rectangle at the origin is not skipped but
// pulls the result to 0,0, so callers unite only pieces that have been laid out.
void Unite(TKRRect& into, const TKRRect& rect)
{
    into.left = std::min(into.left, rect.left);
    into.top = std::min(into.top, rect.top);
    into.right = std::max(into.right, rect.right);
    into.bottom = std::max(into.bottom, rect.bottom);
}

} // namespace

// The drawer holds the handle and calls ForgetDrawer before it lets go, so the methods here test
// fDrawer before using it.
TKFDrawerHandlePart::TKFDrawerHandlePart(TKFDrawerPart* drawer)
    : fDrawer(drawer), fTabRect(kNone), fFirstEndRect(kNone), fSecondEndRect(kNone)
{
    TKFScalableImage::Create(fFirstEnd);
    TKFScalableImage::Create(fSecondEnd);
    SetAcceptsFirstResponder(true);
    SetInvalidatesWhole(true);
}

TKFDrawerHandlePart::~TKFDrawerHandlePart() = default;

// Works in the drawer's coordinates first, placing the tab and the two ends against the content's
// inner edge, then sets the handle's bounds around them and shifts the three rectangles into the
// handle's own coordinates.
void TKFDrawerHandlePart::Layout()
{
    if (!fDrawer || !fDrawer->IsDocked()) {
        fTabImage.SetImageID(0, kNoTint, 1.0f, 1.0f);
        fFirstEnd->LoadFromResource(0);
        fSecondEnd->LoadFromResource(0);
        fTabRect = fFirstEndRect = fSecondEndRect = kNone;
        return;
    }
    TKRRect content(0, 0, 0, 0);
    if (TKFLeafPart* part = fDrawer->GetContent())
        part->GetBoundsInParent(content);
    const int32_t L = content.left, T = content.top, R = content.right, B = content.bottom;
    const int32_t W = R - L, H = B - T;
    const int32_t side = fDrawer->GetDockSide();
    // The clamp keeps the index within the table's four rows, so side 4 reads row 3.
    const SideImages& images = kSideImages[std::clamp(side, 1, 4) - 1];
    fTabImage.SetImageID(images.tab, kNoTint, 1.0f, 1.0f);
    fFirstEnd->LoadFromResource(images.firstEnd);
    fSecondEnd->LoadFromResource(images.secondEnd);
    // Measured only now, since the sizes come from the images just loaded for this side.
    TKRRect tab;
    fTabImage.GetImageBounds(tab);
    const int32_t iw = tab.right - tab.left, ih = tab.bottom - tab.top;
    TKRRect piece;
    fFirstEnd->GetNaturalBounds(piece);
    const int32_t pw = piece.right - piece.left, ph = piece.bottom - piece.top;
    switch (side) {
    // The handle hangs below the content. With L 0, W 301 and a tab 40 wide, the tab runs from 130
    // to 170, the first end from 0 to 150 and the second from 150 to 301, taking the odd pixel.
    case 1:
        fTabRect = TKRRect(L + W / 2 - iw / 2, B, L + W / 2 - iw / 2 + iw, B + ih);
        fFirstEndRect = TKRRect(L, B, L + W / 2, B + ph);
        fSecondEndRect = TKRRect(L + W / 2, B, L + W, B + ph);
        break;
    // The handle stands above the content. The tab is raised by the height of the ends, not its
    // own, so that their top edges line up.
    case 3:
        fTabRect = TKRRect(L + W / 2 - iw / 2, T - ph, L + W / 2 - iw / 2 + iw, T - ph + ih);
        fFirstEndRect = TKRRect(L, T - ph, L + W / 2, T);
        fSecondEndRect = TKRRect(L + W / 2, T - ph, L + W, T);
        break;
    case 2:
        fTabRect = TKRRect(R, T + H / 2 - ih / 2, R + iw, T + H / 2 - ih / 2 + ih);
        fFirstEndRect = TKRRect(R, T, R + pw, T + H / 2);
        fSecondEndRect = TKRRect(R, T + H / 2, R + pw, T + H);
        break;
    // Side 4: everything lies left of the content, shifted by the width of the ends.
    default:
        fTabRect = TKRRect(L - pw, T + H / 2 - ih / 2, L - pw + iw, T + H / 2 - ih / 2 + ih);
        fFirstEndRect = TKRRect(L - pw, T, L, T + H / 2);
        fSecondEndRect = TKRRect(L - pw, T + H / 2, L, T + H);
        break;
    }
    TKRRect bounds = fTabRect;
    Unite(bounds, fFirstEndRect);
    Unite(bounds, fSecondEndRect);
    // Never wider than the content along the side.
    if (side == 1 || side == 3) {
        // A tab wider than the content is cut at both ends. With L 0, W 20 and a tab 40 wide, the
        // tab spans -10 to 30 but the bounds stay 0 to 20.
        bounds.left = std::max(bounds.left, L);
        bounds.right = std::min(bounds.right, R);
    } else {
        bounds.top = std::max(bounds.top, T);
        bounds.bottom = std::min(bounds.bottom, B);
    }
    // The bounds are in the parent's coordinates, while drawing and hit tests use local ones,
    // hence the shift afterwards. It must use the bounds as cut above, or the pieces would be
    // drawn off their place.
    SetBounds(bounds, true, false);
    for (TKRRect* rect : {&fTabRect, &fFirstEndRect, &fSecondEndRect})
        rect->Offset(-bounds.left, -bounds.top);
}

void TKFDrawerHandlePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The ends go first so that the tab lies over the seam where they meet.
    if (fFirstEndRect != kNone) {
        fFirstEnd->SetBounds(fFirstEndRect);
        fFirstEnd->Draw(context, update);
        fSecondEnd->SetBounds(fSecondEndRect);
        fSecondEnd->Draw(context, update);
    }
    if (fTabImage.HasImage()) {
        // A copy is narrowed to the update area, because the whole fTabRect is still needed to
        // place the image.
        TKRRect clip = fTabRect;
        if (clip.Intersect(update, true))
            fTabImage.Draw(context, fTabRect, &clip);
    }
}

void TKFDrawerHandlePart::AddCoverage(TKRRegion& opaque, TKRRegion& covered)
{
    TKFImagePart::AddCoverage(opaque, covered);
    if (fTabRect == kNone && fFirstEndRect == kNone && fSecondEndRect == kNone)
        return;
    // The union is added to the covered region only, not to the opaque one.
    TKRRect drawn = fTabRect;
    Unite(drawn, fFirstEndRect);
    Unite(drawn, fSecondEndRect);
    LocalToRootRect(drawn);
    covered.UnionRect(drawn);
}

// Tests the pieces and not the bounds: where the tab is deeper than the ends, the corners beside
// it do not count as the handle.
bool TKFDrawerHandlePart::InAnyRect(const TKRPoint& point) const
{
    return fTabRect.Contains(point) || fFirstEndRect.Contains(point) ||
           fSecondEndRect.Contains(point);
}

void TKFDrawerHandlePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    if (!fDrawer || !fDrawer->IsDocked() || !InAnyRect(point))
        return;
    // Only a double click on the tab toggles. A single click on it, a null event and any click on
    // an end start a resize, which needs the point in screen coordinates.
    if (event && event->clickCount == 2 && fTabRect.Contains(point)) {
        fDrawer->ToggleState();
    } else if (TKFLayoutLeaf* leaf = fDrawer->GetLayoutLeaf()) {
        TKRPoint screen = point;
        LocalToScreenPoint(screen);
        leaf->StartResize(screen);
    }
    // The click is claimed even when there is no layout leaf to resize.
    result = TKFFlagPair(true, true);
}

int32_t TKFDrawerHandlePart::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    cursorID = 0;
    if (fDrawer && fDrawer->IsDocked() && InAnyRect(point)) {
        const int32_t side = fDrawer->GetDockSide();
        cursorID = side == 1 || side == 3 ? KFDrawerCursorVertical : KFDrawerCursorHorizontal;
    }
    return 0;
}

// ---- the drawer's dragger

TKFDrawerDocker::TKFDrawerDocker(TKFDrawerPart* drawer, const TKRPoint& startPoint)
    : TKFWindoidDraggerAnDocker(drawer, startPoint), fDrawer(drawer)
{
}

TKFDrawerDocker::~TKFDrawerDocker() { fDrawer = nullptr; }

// A docked drawer may be dragged only towards or away from its side. On side 1, a drag begun at
// 100,20 that the base class leaves at 140,75 becomes 100,75. The pinning comes after the base
// call so that it has the last word.
void TKFDrawerDocker::TrackConstrain(int32_t phase, const TKRPoint& first, const TKRPoint& previous,
                                     TKRPoint& current, bool moved)
{
    if (!fDrawer)
        KRThrow(KRErrBadParameter, KFDrawerPartSourcePath, __LINE__);
    TKFWindoidDraggerAnDocker::TrackConstrain(phase, first, previous, current, moved);
    if (!fDrawer->IsDocked())
        return;
    const int32_t side = fDrawer->GetDockSide();
    if (side == 1 || side == 3)
        current.x = first.x;
    else if (side == 2 || side == 4)
        current.y = first.y;
}
