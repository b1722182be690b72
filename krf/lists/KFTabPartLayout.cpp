// Where the tab part puts its strip and its tabs: the strip along one side, icon tabs in
// a row with the name part beside or above them, named tabs spread along the strip.
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "lists/KFTabPart.h"

namespace {

// Named tabs measure their names in standard style 2, icon tabs in style 7.
constexpr int32_t kNamedTabStyle = 2;
// Must stay equal to the style given to the name part in its constructor, or the widths measured
// here would not fit the text it draws.
constexpr int32_t kIconNameStyle = 7;
// A named tab is its name and this much more; icons stand this far apart.
constexpr int32_t kNamedTabPadding = 11;
constexpr int32_t kIconGap = 5;
// The name part's height (its width when it stands along the strip).
constexpr int32_t kNameHeight = 16;

// A missing style measures as 0, so a named tab then falls back to the minimum width.
int32_t TextWidth(const TKRString& text, int32_t standardStyle)
{
    const TKRTextStyle* style = KRGetStandardTextStyle(standardStyle);
    return style ? static_cast<int32_t>(KRMeasureTextWidthWithStyle(text, *style)) : 0;
}

TKRPoint IconSize(KFTabRecord* tab)
{
    TKRRect bounds;
    tab->GetIcon().GetImageBounds(bounds);
    return TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

} // namespace

// The strip and the host may lie several levels down, so the rectangle goes up to root coordinates
// and from there down into the parent of the part. With no parent it stays in root coordinates.
void TKFTabPart::PlaceDescendant(TKFLeafPart* part, const TKRRect& local, bool invalidate,
                                 bool notify)
{
    TKRRect bounds = local;
    LocalToRootRect(bounds);
    if (TKFLeafPart* parent = part->GetParentLeafPtr())
        parent->RootToLocalRect(bounds);
    part->SetBounds(bounds, invalidate, notify);
}

void TKFTabPart::SetTabSide(int32_t side)
{
    // Choosing the same side again skips the move but still lays the tabs out below.
    if (side != fSide) {
        fSide = side;
        // Tabs laid out along the old side keep neither its places nor its artwork.
        for (uint32_t i = 0; i < fTabs.GetCount(); ++i)
            fTabs[i]->ForgetLayout();
        // Strip and host are placed as a pair. If either is missing, only the new side is
        // recorded.
        if (fTabArea && fHost) {
            TKRRect local;
            GetLocalBounds(local);
            TKRRect strip = local, rest = local;
            bool known = true;
            switch (side) {
            // Each case sets the shared edge of both rectangles at once, so they meet without gap
            // or overlap. With a part of 300 by 200, the top side gives the strip 0 to 20 and the
            // host 20 to 200; the bottom side gives the host 0 to 180 and the strip 180 to 200.
            case KFTabSideTop:
                strip.bottom = rest.top = local.top + KFTabStripThickness;
                break;
            case KFTabSideBottom:
                strip.top = rest.bottom = local.bottom - KFTabStripThickness;
                break;
            case KFTabSideLeft:
                strip.right = rest.left = local.left + KFTabStripThickness;
                break;
            case KFTabSideRight:
                strip.left = rest.right = local.right - KFTabStripThickness;
                break;
            default:
                // For an unknown side nothing is moved, and since IsVertical is false for it, the
                // tabs are laid out in a row.
                known = false;
                break;
            }
            if (known) {
                PlaceDescendant(fTabArea, strip, true, true);
                PlaceDescendant(fHost, rest, true, false);
            }
        }
    }
    LayoutTabs();
}

void TKFTabPart::SetIconTabs(bool iconTabs)
{
    fIconTabs = iconTabs;
    if (iconTabs) {
        if (fTabArea)
            fTabArea->AddChild(fNamePart);
    } else {
        // The counted pointer keeps the name part alive outside the tree, so switching tabs can
        // still set its title.
        fNamePart->RemoveFromParent();
    }
    LayoutTabs();
}

void TKFTabPart::LayoutTabs()
{
    if (fIconTabs)
        LayoutIconTabs();
    else
        LayoutNamedTabs();
}

// The first icon fixes the thickness of the row; each tab's own icon fixes its length along it.
// With 32 by 32 icons in a row and the name above, the rectangle starts at top 17, bottom 49 and
// right 1, so the tabs lie at 6 to 38, 43 to 75 and so on.
void TKFTabPart::LayoutIconTabs()
{
    if (fTabs.GetCount() == 0)
        return;
    const bool vertical = IsVertical();
    const bool beside = fNameBesideIcons != 0;
    const TKRPoint icon = IconSize(fTabs[0]);
    TKRRect running(0, 0, 0, 0);
    if (!vertical) {
        running.top = beside ? 0 : kNameHeight;
        running.bottom = running.top + icon.y;
    } else {
        running.left = beside ? 0 : kNameHeight;
        running.right = running.left + icon.x;
    }
    running.Offset(1, 1);
    int32_t widest = 0;
    for (uint32_t i = 0; i < fTabs.GetCount(); ++i) {
        KFTabRecord* tab = fTabs[i];
        const TKRPoint size = IconSize(tab);
        if (!vertical) {
            running.left = running.right + kIconGap;
            running.right = running.left + size.x;
        } else {
            running.top = running.bottom + kIconGap;
            running.bottom = running.top + size.y;
        }
        tab->SetRect(running);
        // The longest name sizes the name part, so moving from tab to tab changes its title
        // without a new layout.
        const int32_t width = TextWidth(tab->GetName(), kIconNameStyle);
        if (width > widest)
            widest = width;
    }
    TKRRect name;
    if (!vertical) {
        // Beside the icons the name starts one gap after the last tab and is centred across the
        // row, 8 being half its height: for icons 32 high it lies at 8 to 24.
        if (beside) {
            name.top = (running.bottom - running.top) / 2 - 8;
            name.bottom = name.top + kNameHeight;
            name.left = running.right + kIconGap;
            name.right = name.left + widest;
        } else {
            name = TKRRect(0, 0, widest, kNameHeight);
        }
        fNamePart->SetOrientation(false, false);
    } else {
        if (beside) {
            name.top = running.bottom + kIconGap;
            name.bottom = name.top + widest;
            name.left = (running.right - running.left) / 2 - 8;
            name.right = name.left + kNameHeight;
        } else {
            name = TKRRect(0, 5, kNameHeight, 5 + widest);
        }
        fNamePart->SetOrientation(false, true);
    }
    fNamePart->SetBounds(name, true, false);
}

void TKFTabPart::LayoutNamedTabs()
{
    const int32_t n = GetTabCount();
    // This also keeps a count of zero away from the division below.
    if (n == 0 || !fTabArea)
        return;
    const bool vertical = IsVertical();
    TKRPoint area;
    fTabArea->GetSize(area);
    const int32_t length = vertical ? area.y : area.x;
    // Neighbours share 6 units, so the widths may add up to more than the strip: three tabs on a
    // strip of 300 have 312 to divide.
    const int32_t span = length + KFTabOverlap * (n - 1);
    int32_t widest = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t width =
            TextWidth(TKRString31(fTabs[i]->GetName()), kNamedTabStyle) + kNamedTabPadding;
        if (width < fMinimumTabWidth)
            width = fMinimumTabWidth;
        if (width > widest)
            widest = width;
    }
    // When there is room, all tabs take the width of the widest plus the overlap. With a widest of
    // 60 on that strip of 300, three tabs are 66 wide and lie at 0 to 66, 60 to 126 and 120 to
    // 186.
    const int32_t natural = widest + KFTabOverlap;
    int32_t width = natural, end = natural * n - KFTabOverlap * (n - 1);
    // When there is not, the span is divided evenly and the last tab takes the remainder. On a
    // strip of 100 the span is 112 and the width 37, giving 0 to 37, 31 to 68 and 62 to 100.
    if (natural * n >= span) {
        width = span / n;
        end = length;
    }
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t stop = i == n - 1 ? end : start + width;
        const TKRRect rect = vertical ? TKRRect(0, start, KFTabStripThickness, stop)
                                      : TKRRect(start, 0, stop, KFTabStripThickness);
        fTabs[i]->SetRect(rect);
        fTabArea->InvalidateRect(rect);
        start = stop - KFTabOverlap;
    }
}
