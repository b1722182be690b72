// The ghost menu's window: item parts in a grid centred on the pop-up point.
#include "menus/KFGhostMenuPart.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "KRUIImage.h"
#include "menus/KFMenu.h"

namespace {

// Lays out and draws an open ghost menu. The menu part gives each item without a part class of its
// own a ghost item part, and layout asks every such part that an entry points to for its preferred
// size. The largest width per column and height per row are summed into cell edges, which place
// the parts and give the window size that placing the menu then halves. Measuring a part also
// loads its icon, and drawing and the caption offset rely on that icon, so a part must be measured
// before it is drawn.
constexpr const char* kSourcePath = "krf/KFGhostMenuPart";
constexpr int32_t kLinePlate = 309;
constexpr int32_t kLineShadow = 313;
constexpr int16_t kPlateID = 2010;
constexpr int16_t kShadowID = 2011;

// Plate and shadow share this top-left offset and differ only at the right and bottom. In a part
// 100 wide and 40 high the shadow covers (5, 5) to (100, 40) and the plate (5, 5) to (97, 37).
constexpr int32_t kPlateOffset = 5;
constexpr int32_t kShadowDepth = 3;
constexpr int32_t kIconOverlapX = 1;
constexpr int32_t kIconOverlapY = 10;
constexpr int32_t kSmallestCaptionX = 4;
constexpr int32_t kSmallestCaptionY = 2;
// These are the smallest caption offsets plus the shadow depth, 4 + 3 and 2 + 3. GetPreferredSize
// adds the same amounts after the text, so both places must change together or the caption
// rectangle no longer matches the measured text.
constexpr int32_t kCaptionRight = 7;
constexpr int32_t kCaptionBottom = 5;
constexpr int32_t kCaptionStyle = 2;
constexpr uint16_t kCaptionSize = 11;
constexpr uint32_t kAlignRight = 4;
constexpr uint32_t kSingleLineCentred = 6;

const TKRColorRGB16 kEnabledCaption(0, 0, 0);
const TKRColorRGB16 kHighlightedCaption(0xFFFF, 0xFFFF, 0xFFFF);
const TKRColorRGB16 kDisabledCaption(0x4C2C, 0x3962, 0x2BAC);

// Works on a copy, so that setting the size leaves the shared standard style alone. Measuring and
// drawing both take their style from here, which keeps the measured width valid for the drawn
// text.
TKRTextStyle CaptionStyle()
{
    TKRTextStyle* standard = KRGetStandardTextStyle(kCaptionStyle);
    TKRTextStyle style = standard ? *standard : TKRTextStyle();
    style.SetSize(kCaptionSize);
    return style;
}

// A grid line list at least count long, new lines 0. Counts the array cannot hold,
// row 0xFFFFFFFF among them, are refused before anything is written.
void GrowTo(TKRArray<int32_t>& lines, uint64_t count)
{
    if (count <= lines.GetCount())
        return;
    // The count is 64 bits wide, so row 0xFFFFFFFF arrives as 0x100000000 instead of wrapping to
    // 0. The limit is 1073741823 elements, which also makes the narrowing cast below lossless.
    if (count > UINT32_MAX / sizeof(int32_t))
        KRThrow(KRErrOutOfMemory, nullptr, 0);
    const uint32_t before = lines.GetCount();
    if (!lines.SetCount(static_cast<uint32_t>(count)))
        KRThrow(KRErrOutOfMemory, nullptr, 0);
    // A line that no entry uses keeps this 0, and the layout's comparisons need it as their
    // starting value.
    for (uint32_t i = before; i < lines.GetCount(); ++i)
        lines[i] = 0;
}

// Start i + 1 is start i plus line i and the spacing.
void Starts(const TKRArray<int32_t>& lines, int32_t spacing, TKRArray<int32_t>& starts)
{
    // One element more than there are lines: the last one is the total extent. Widths 30, 0 and 20
    // with spacing 4 give 0, 34, 38 and 62, so an empty line still takes up its spacing.
    if (!starts.SetCount(lines.GetCount() + 1))
        KRThrow(KRErrOutOfMemory, nullptr, 0);
    starts[0] = 0;
    for (uint32_t i = 0; i < lines.GetCount(); ++i)
        starts[i + 1] = starts[i] + lines[i] + spacing;
}

} // namespace

// ---- the menu part

TKFGhostMenuPart::TKFGhostMenuPart(TGhostMenuEntryList* entries, TKFMenu* menu, TKFResponder* owner,
                                   uint8_t notify, uint8_t post)
    : TKFMenuPart(false, menu, owner, notify, post), fEntries(entries)
{
    // The flag is stored in the menu object and so stays off after this part is gone.
    if (menu)
        menu->SetDrawsBackground(false);
    SetShadowed(false);
}

TKFGhostMenuPart::~TKFGhostMenuPart() {}

void KFCreateGhostMenuPart(TGhostMenuEntryList* entries, TKFMenu* menu, TKFResponder* owner,
                           uint8_t notify, uint8_t post, TKRCountedPtr<TKFGhostMenuPart>& out)
{
    TKRCountedPtrOut<TKFGhostMenuPart>(&out).AdoptNew(
        new TKFGhostMenuPart(entries, menu, owner, notify, post));
}

void TKFGhostMenuPart::CreateItemPart(TKFMenu* item)
{
    // A null item goes to the base as well, so the code below can count on an item.
    if (!item || !item->GetNameString().IsEmpty()) {
        TKFMenuPart::CreateItemPart(item);
        return;
    }
    TKRCountedPtr<TKFGhostMenuItemPart> part;
    TKFGhostMenuItemPart::Create(part);
    if (!part)
        return;
    // Without its menu the part would measure as (0, 0) and draw nothing.
    part->SetMenu(item);
    AddItemPart(part);
}

// Works in two passes, because a cell's position depends on the sizes of all rows and columns
// before it. The first pass measures, the second sets the bounds.
void TKFGhostMenuPart::LayoutItems()
{
    if (!fEntries || fEntries->GetCount() == 0)
        return;
    const uint32_t parts = CountItems();
    TKRArray<int32_t> widths, heights;
    for (uint32_t i = 0; i < fEntries->GetCount(); ++i) {
        const TGhostMenuEntry& entry = (*fEntries)[i];
        // As an unsigned number -1 becomes 0xFFFFFFFF, so this one test skips entries without an
        // item as well as indices past the last part. The second pass must skip the same entries,
        // since only measured ones are sure to have their row and column in the arrays.
        if (static_cast<uint32_t>(entry.itemIndex) >= parts)
            continue;
        GrowTo(heights, uint64_t(entry.row) + 1);
        GrowTo(widths, uint64_t(entry.column) + 1);
        TKRPoint size(0, 0);
        GetItem(static_cast<uint32_t>(entry.itemIndex))->GetPreferredSize(size);
        if (size.x > widths[entry.column])
            widths[entry.column] = size.x;
        if (size.y > heights[entry.row])
            heights[entry.row] = size.y;
    }
    TKRArray<int32_t> columnStarts, rowStarts;
    Starts(widths, kColumnSpacing, columnStarts);
    Starts(heights, kRowSpacing, rowStarts);
    for (uint32_t i = 0; i < fEntries->GetCount(); ++i) {
        const TGhostMenuEntry& entry = (*fEntries)[i];
        if (static_cast<uint32_t>(entry.itemIndex) >= parts)
            continue;
        // The cell reaches to the start of the next line and so includes the spacing, which the
        // inset takes off again in halves. A column 20 wide that starts at 34 ends at 58, and its
        // part runs from 36 to 56.
        TKRRect cell(columnStarts[entry.column], rowStarts[entry.row],
                     columnStarts[entry.column + 1], rowStarts[entry.row + 1]);
        cell.Inset(kColumnSpacing / 2, kRowSpacing / 2);
        GetItem(static_cast<uint32_t>(entry.itemIndex))->SetBounds(cell, true, false);
    }
    // When no entry has a usable item, both arrays hold a single 0 and the size becomes (0, 0).
    SetPlatformSize(
        TKRPoint(columnStarts[columnStarts.GetCount() - 1], rowStarts[rowStarts.GetCount() - 1]));
}

void TKFGhostMenuPart::PlaceAt(const TKRPoint& point, int32_t mode)
{
    // The size is the one LayoutItems set, so layout has to come first. With a width of 101 and a
    // point at x 300 the window starts at 250, as the division drops the half.
    const TKRPoint size = GetPlatformSize();
    TKFMenuPart::PlaceAt(TKRPoint(point.x - size.x / 2, point.y - size.y / 2), mode);
}

// ---- the item part

const char TKFGhostMenuItemPart::kClassName[] = "TKFGhostMenuItemPart";

TKFGhostMenuItemPart::TKFGhostMenuItemPart()
{
    // DrawContent uses both images without a null check, so construction must either leave both
    // set or throw.
    TKFScalableImage::Create(fPlate);
    if (!fPlate)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLinePlate);
    fPlate->LoadFromResource(kPlateID);
    TKFScalableImage::Create(fShadow);
    if (!fShadow)
        KRThrow(KRErrOutOfMemory, kSourcePath, kLineShadow);
    fShadow->LoadFromResource(kShadowID);
}

TKFGhostMenuItemPart::~TKFGhostMenuItemPart()
{
    fShadow = nullptr;
    fPlate = nullptr;
}

void TKFGhostMenuItemPart::Create(TKRCountedPtr<TKFGhostMenuItemPart>& out)
{
    TKRCountedPtrOut<TKFGhostMenuItemPart>(&out).AdoptNew(new TKFGhostMenuItemPart);
}

const char* TKFGhostMenuItemPart::GetClassName() { return kClassName; }

TKRPoint TKFGhostMenuItemPart::GetCaptionOffset()
{
    // Until GetPreferredSize has made the icon display, the smallest offset applies. An icon of 48
    // by 32 gives (47, 22); one of 4 by 8 would give (3, -2) and is raised to (4, 2).
    if (!fIcon)
        return TKRPoint(kSmallestCaptionX, kSmallestCaptionY);
    TKRRect icon;
    fIcon->GetImageBounds(icon);
    const int32_t x = icon.right - icon.left - kIconOverlapX;
    const int32_t y = icon.bottom - icon.top - kIconOverlapY;
    return TKRPoint(x > kSmallestCaptionX ? x : kSmallestCaptionX,
                    y > kSmallestCaptionY ? y : kSmallestCaptionY);
}

void TKFGhostMenuItemPart::GetPreferredSize(TKRPoint& size)
{
    size = TKRPoint(0, 0);
    TKFMenu* item = GetMenu();
    if (!item)
        return;
    const int16_t iconID = item->GetIconID();
    if (iconID != -1) {
        if (!fIcon)
            fIcon.reset(new TKRUIImageDisplay);
        TKRCountedPtr<TKRUIImage> image;
        KRLoadUIImageFromFile(iconID, static_cast<uint32_t>(item->GetResourceFileRef()), &image);
        // The load may leave the image null, which is why DrawContent asks HasImage before drawing
        // the icon.
        fIcon->SetImage(image.Get());
    }
    const TKRDynamicString& title = item->GetTitleString();
    // With neither caption nor icon the size stays (0, 0).
    if (title.IsEmpty()) {
        if (fIcon) {
            TKRRect icon;
            fIcon->GetImageBounds(icon);
            size = TKRPoint(icon.right - icon.left, icon.bottom - icon.top);
        }
        return;
    }
    const TKRTextStyle style = CaptionStyle();
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    TKRFontInfo info;
    int32_t width;
    // A part without a drawing context can still be measured, through the functions that need
    // none.
    if (context) {
        width = static_cast<int32_t>(context->GetTextWidthWithStyle(title, style));
        context->GetFontInfoWithStyle(style, info);
    } else {
        width = static_cast<int32_t>(KRMeasureTextWidthWithStyle(title, style));
        KRGetFontInfoWithStyle(style, info);
    }
    const TKRPoint offset = GetCaptionOffset();
    // With an icon of 48 by 32 and text 60 wide and 13 high the size is 47 + 60 + 4 + 3 = 114 by
    // 22 + 13 + 2 + 3 = 40. DrawContent then gets a caption rectangle from (47, 22) to (107, 35),
    // exactly the text.
    size.x = offset.x + width + kSmallestCaptionX + kShadowDepth;
    size.y = offset.y + info.ascent + info.descent + kSmallestCaptionY + kShadowDepth;
}

void TKFGhostMenuItemPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFMenu* item = GetMenu();
    if (!item || !context)
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    const TKRDynamicString& title = item->GetTitleString();
    if (!title.IsEmpty()) {
        // Both guards live only in this block, so the icon below is drawn with the caller's font
        // and pen.
        TKRSaveFont savedFont(context);
        TKRSavePen savedPen(context);
        context->SetTextStyle(CaptionStyle());
        TKRRect shadow(bounds.left + kPlateOffset, bounds.top + kPlateOffset, bounds.right,
                       bounds.bottom);
        TKRRect clip = shadow;
        if (clip.Intersect(update, true)) {
            fShadow->SetBounds(shadow);
            fShadow->Draw(context, clip);
        }
        // A disabled item keeps state 0 even while highlighted, in step with its caption colour,
        // which tests the enabled flag first.
        fPlate->SetState(IsHighlighted() && item->IsEnabled() ? 1 : 0);
        fPlate->SetBounds(TKRRect(bounds.left + kPlateOffset, bounds.top + kPlateOffset,
                                  bounds.right - kShadowDepth, bounds.bottom - kShadowDepth));
        fPlate->Draw(context, update);
        const TKRPoint offset = GetCaptionOffset();
        const TKRRect caption(bounds.left + offset.x, bounds.top + offset.y,
                              bounds.right - kCaptionRight, bounds.bottom - kCaptionBottom);
        if (!item->IsEnabled())
            context->SetTextColor(kDisabledCaption);
        else
            context->SetTextColor(IsHighlighted() ? kHighlightedCaption : kEnabledCaption);
        context->DrawTextInRect(caption, title, kAlignRight, kSingleLineCentred);
    }
    // Comes last so that the icon lies over the plate it overlaps.
    if (fIcon && fIcon->HasImage()) {
        TKRRect icon;
        fIcon->GetImageBounds(icon);
        TKRRect clip = icon;
        if (clip.Intersect(update, true))
            fIcon->Draw(context, icon, &clip);
    }
}
