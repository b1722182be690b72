// A browser file's cell in a view: the image area with the file's picture, filled and
// framed, and the label with the display name.
#include "KRGraphicContext.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFile.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int32_t kSelectionRole = KFBrowserCellSelectionRole;
constexpr int32_t kBackgroundRole = KFBrowserCellBackgroundRole;
constexpr int32_t kFrameRole = KFBrowserCellFrameRole;
constexpr int32_t kTextRole = KFBrowserCellTextRole;

constexpr uint32_t kFramePenMode = 4;
constexpr uint32_t kLabelFlags = 6;
constexpr uint32_t kListLabelAlignment = 33;
constexpr uint32_t kIconLabelAlignment = 34;

// The label always holds a rectangle, but the image rectangle is empty when hasImage is false, as
// in the list view.
struct TCellLayout {
    bool hasImage;
    TKRRect image; // offsets from the origin
    TKRRect label;
    uint32_t alignment;
};

TKRRect At(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TKRRect(left, top, left + width, top + height);
}

// An unknown view kind returns false and leaves the cell unfilled, so the result must be tested
// before the cell is used. The label starts where the image ends: for small icons the image runs
// from 1 to 1 + 32 = 33, and the label's top is 33.
bool LayoutOf(int32_t layout, int32_t viewKind, TCellLayout& cell)
{
    const bool wide = layout == KFBrowserLayoutWide;
    switch (viewKind) {
    case KFBrowserList:
        cell = {false, TKRRect(0, 0, 0, 0), At(0, 0, 100, 16), kListLabelAlignment};
        return true;
    case KFBrowserSmallIcons:
        cell = {true, At(2, 1, wide ? 43 : 32, 32), At(0, 33, wide ? 47 : 36, 16),
                kIconLabelAlignment};
        return true;
    case KFBrowserLargeIcons:
        cell = {true, At(4, 2, wide ? 86 : 64, 64), At(0, 66, wide ? 94 : 72, 16),
                kIconLabelAlignment};
        return true;
    default:
        return false;
    }
}

// The rectangle comes by value, so trimming it to the clip leaves the caller's copy whole.
void FillInside(IKRGraphicContext* context, TKRRect rect, const TKRRect* clip,
                const TKRColorRGB16& colour)
{
    if (clip && !rect.Intersect(*clip, true))
        return;
    context->FillRectWithColor(rect, colour);
}

} // namespace

void TBrowserFile::DrawCell(IKRGraphicContext* context, const TKRPoint& origin, int32_t layout,
                            int32_t viewKind, const TKRRect* clip, bool selected, bool drawLabel)
{
    TCellLayout cell;
    if (!context || !LayoutOf(layout, viewKind, cell))
        return;
    if (cell.hasImage) {
        TKRRect area = cell.image;
        area.Offset(origin.x, origin.y);
        // A second copy is trimmed to the clip, because the untrimmed area is still needed below
        // to place the picture.
        TKRRect shown = area;
        const bool visible = clip ? shown.Intersect(*clip, true) : !shown.IsEmpty();
        if (visible) {
            TKRRect image;
            image.SetUnionStart();
            GetImageRect(layout, viewKind, image);
            if (image.right >= image.left && image.bottom >= image.top) {
                TKRRect size(0, 0, 0, 0);
                KFBrowserGetImageSize(layout, viewKind, size);
                // Centres the picture across the image area. An area 86 wide with a picture 64
                // wide gives (86 - 64) / 2 = 11; the vertical position is not changed.
                const int32_t shift = ((size.right - size.left) - (image.right - image.left)) / 2;
                image.Offset(shift, 0);
                // The picture is trimmed while both rectangles are still relative to the cell;
                // only then is it moved to its place in the view.
                image.Intersect(size, true);
                image.Offset(area.left, area.top);
                if (selected) {
                    TKRRect grown = image;
                    grown.Inset(-1, -1);
                    // The fill must come before Draw, or it would cover the picture.
                    FillInside(context, grown, clip, KFSchemeRoleColor(kSelectionRole));
                } else {
                    FillInside(context, image, clip, KFSchemeRoleColor(kBackgroundRole));
                }
                Draw(context, image, layout, viewKind, &shown);
                context->SetPen(kFramePenMode, 0, selected ? 2 : 1,
                                KFSchemeRoleColor(selected ? kSelectionRole : kFrameRole));
                context->FrameRect(image);
            }
        }
    }
    // The label does not depend on the image, so it is drawn even when the image area lies outside
    // the clip.
    if (!drawLabel)
        return;
    context->SetTextColor(KFSchemeRoleColor(kTextRole));
    if (selected)
        context->SetTextColor(KFSchemeRoleColor(kSelectionRole));
    TKRRect label = cell.label;
    label.Offset(origin.x, origin.y);
    context->DrawTextInRect(label, fDisplayName, cell.alignment, kLabelFlags);
}
