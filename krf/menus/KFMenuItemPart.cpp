// The menu item part: measuring, drawing, the highlight and its submenu, hover, clicks,
// choosing and the keys.
#include "menus/KFMenuItemPart.h"

#include "KREvent.h"
#include "KRFixedString.h"
#include "KRGlobals.h"
#include "KRGradientFill.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "menus/KFTrackMenuAction.h"
#include "parts/KFLayerPart.h"
#include "parts/KFScalableImage.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFDesktopWindow.h"

namespace {

constexpr int32_t kArrowColumnWidth = 7;
constexpr int32_t kSeparatorSize = 8;
constexpr int32_t kCheckAreaWidth = 10;
constexpr int32_t kBarCheckAreaWidth = 7;
constexpr int32_t kGap = 5;
constexpr int32_t kRightPadding = 3;
constexpr int32_t kTextPadding = 4;
constexpr int32_t kBarTitleHeight = 20;
constexpr int32_t kBarHighlightPadding = 5;
constexpr int32_t kMarkInset = 3;
constexpr int32_t kMenuTextStyle = 2;
constexpr int32_t kBarTextStyle = 3;
constexpr int32_t kSeparatorTextStyle = 7;
constexpr uint16_t kMenuTextSize = 10;
constexpr float kSeparatorTransparency = 0.7f;
constexpr float kHighlightEnd = 0.9f;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kAlignRight = 4;
constexpr uint32_t kSingleLineCentred = 6;

constexpr int16_t kKeyEnter = 3;
constexpr int16_t kKeyReturn = 13;
constexpr int16_t kKeyLeft = 28;
constexpr int16_t kKeyRight = 29;

TKRTextStyle StandardStyle(int32_t index)
{
    TKRTextStyle* style = KRGetStandardTextStyle(index);
    return style ? *style : TKRTextStyle();
}

TKRTextStyle MenuStyle()
{
    TKRTextStyle style = StandardStyle(kMenuTextStyle);
    style.SetSize(kMenuTextSize);
    return style;
}

TKRTextStyle TitleStyle(bool inBar) { return inBar ? StandardStyle(kBarTextStyle) : MenuStyle(); }

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// The part's own context when its tree has one, else the shared measuring context.
class TMeasurer {
public:
    explicit TMeasurer(TKFLeafPart* part) { part->GetDrawingContextRef(fContext); }
    int32_t Width(const TKRString& text, const TKRTextStyle& style)
    {
        return static_cast<int32_t>(fContext ? fContext->GetTextWidthWithStyle(text, style)
                                             : KRMeasureTextWidthWithStyle(text, style));
    }
    int32_t LineHeight(const TKRTextStyle& style)
    {
        TKRFontInfo info;
        if (fContext)
            fContext->GetFontInfoWithStyle(style, info);
        else
            KRGetFontInfoWithStyle(style, info);
        return info.ascent + info.descent;
    }

private:
    TKRCountedPtr<IKRGraphicContext> fContext;
};

// The cell outlives its contents: ReleaseMarkImage empties it, and a later GetMarkImage finds it
// empty and loads the mark again. Keep no pointer from GetMarkImage across a release.
std::unique_ptr<TKRUIImageDisplay>& MarkImageCell()
{
    static std::unique_ptr<TKRUIImageDisplay> cell;
    return cell;
}

} // namespace

TKFMenuItemPart::TKFMenuItemPart() { InitMenuItemPart(); }

TKFMenuItemPart::~TKFMenuItemPart() = default;

void TKFMenuItemPart::Create(TKRCountedPtr<TKFMenuItemPart>& out)
{
    TKRCountedPtrOut<TKFMenuItemPart>(&out).AdoptNew(new TKFMenuItemPart);
}

void TKFMenuItemPart::InitMenuItemPart()
{
    fHighlighted = 0;
    fHover = 0;
    fInBar = 0;
    fMenuPart = nullptr;
    fArrowColumnWidth = kArrowColumnWidth;
    fIconDisplay.reset();
    fSpare[0] = fSpare[1] = 0;
    SetAcceptsFirstResponder(false);
}

TKRUIImageDisplay* TKFMenuItemPart::GetMarkImage()
{
    std::unique_ptr<TKRUIImageDisplay>& cell = MarkImageCell();
    if (!cell) {
        cell.reset(new TKRUIImageDisplay);
        cell->SetImageID(KFMenuMarkImageID, 0, 1.0f, 1.0f);
    }
    return cell.get();
}

void TKFMenuItemPart::ReleaseMarkImage() { MarkImageCell().reset(); }

void TKFMenuItemPart::SetMenu(TKFMenu* record) { fMenu = record; }

// The bar flag is copied here and read from the copy afterwards. The highlight image is loaded
// once; items never put in a bar leave it null, so its users test it.
void TKFMenuItemPart::SetMenuPart(TKFMenuPart* menuPart)
{
    fMenuPart = menuPart;
    fInBar = menuPart && menuPart->IsBar();
    if (fInBar && !fBarHighlight) {
        TKFScalableImage::Create(fBarHighlight);
        fBarHighlight->LoadFromResource(KFMenuBarHighlightID);
    }
}

bool TKFMenuItemPart::IsHighlighted() { return fHighlighted != 0; }

bool TKFMenuItemPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

// For a separator "-Recent" gives "Recent", a heading, and a lone "-" gives an empty title, which
// measuring and drawing take as a plain line. Other items keep a leading '-'.
void TKFMenuItemPart::GetShownTitle(TKRString& title)
{
    title = fMenu->GetTitleString();
    // The record keeps its title: each measure and draw drops the same one '-'.
    if (fMenu->IsSeparatorItem() && title.GetCharCount() > 0 && title.GetCharAt(0) == '-')
        title.Delete(0, 1);
}

// ---- measuring

void TKFMenuItemPart::RefreshIcon()
{
    // The record's own icon is taken first, then an icon ID other than -1 loads an image over it,
    // so the ID wins when both are set. The display is made only when there is something to put in
    // it, and its users test both the pointer and HasImage.
    TKRUIImageDisplay recordIcon;
    fMenu->GetIcon(recordIcon);
    if (recordIcon.HasImage()) {
        if (!fIconDisplay)
            fIconDisplay.reset(new TKRUIImageDisplay);
        *fIconDisplay = recordIcon;
    }
    const int16_t iconID = fMenu->GetIconID();
    if (iconID != -1) {
        if (!fIconDisplay)
            fIconDisplay.reset(new TKRUIImageDisplay);
        TKRCountedPtr<TKRUIImage> image;
        KRLoadUIImageFromFile(iconID, static_cast<uint32_t>(fMenu->GetResourceFileRef()), &image);
        fIconDisplay->SetImage(image.Get());
    }
}

// Sums the columns that DrawTitle and DrawIcon later fill, with the same constants and styles; a
// change on one side must be made on the other, or texts overlap or are cut. An item without a
// record measures 0 by 0.
void TKFMenuItemPart::GetPreferredSize(TKRPoint& size)
{
    size = TKRPoint(0, 0);
    if (!fMenu)
        return;
    TKRDynamicString title;
    GetShownTitle(title);
    if (fMenu->IsSeparatorItem()) {
        size = TKRPoint(kSeparatorSize, kSeparatorSize);
        if (!title.IsEmpty()) {
            TMeasurer measure(this);
            const TKRTextStyle style = StandardStyle(kSeparatorTextStyle);
            size.x = measure.Width(title, style) + kRightPadding;
            size.y = measure.LineHeight(style) + kTextPadding;
        }
        return;
    }
    if (!title.IsEmpty()) {
        TMeasurer measure(this);
        const TKRTextStyle titleStyle = TitleStyle(fInBar);
        // With a title 50 wide and a shortcut 20 wide, a pull-down item comes to 10 + 50 + 5 + 20
        // + 5 + 7 + 3 = 100; in the bar the same title takes 7 + 50 + 3 = 60.
        size.x = (fInBar ? kBarCheckAreaWidth : kCheckAreaWidth) + measure.Width(title, titleStyle);
        if (!fInBar) {
            const TKRString31& shortcut = fMenu->GetShortcutText();
            if (!shortcut.IsEmpty())
                size.x += kGap + measure.Width(shortcut, MenuStyle());
            size.x += kGap + fArrowColumnWidth;
        }
        size.x += kRightPadding;
        if (!fInBar) {
            size.y = measure.LineHeight(titleStyle) + kTextPadding;
        } else {
            // The bar title's height follows the highlight image so that the art fits: an image 18
            // high gives 18 + 5 = 23. Without an image, or with one of no height, it is 20.
            TKRRect image(0, 0, 0, 0);
            if (fBarHighlight)
                fBarHighlight->GetStateImage(0).GetImageBounds(image);
            size.y = Height(image) > 0 ? Height(image) + kBarHighlightPadding : kBarTitleHeight;
        }
    }
    // Drawing never loads the icon itself: it uses what this call leaves in fIconDisplay, so an
    // item has to be measured before its icon can show.
    RefreshIcon();
    if (fIconDisplay && fIconDisplay->HasImage()) {
        TKRRect icon;
        fIconDisplay->GetImageBounds(icon);
        size.x += Width(icon);
        if (Height(icon) > size.y)
            size.y = Height(icon);
    }
}

// ---- drawing

void TKFMenuItemPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fMenu || !context)
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRDynamicString title;
    GetShownTitle(title);
    if (fMenu->IsSeparatorItem()) {
        DrawSeparator(context, bounds);
    } else {
        if (title.IsEmpty()) {
            // An item with no title skips DrawTitle, which otherwise paints the highlight, so an
            // icon-only bar item gets it here, before the icon goes on top.
            if (fHighlighted && fInBar && fBarHighlight) {
                fBarHighlight->SetBounds(bounds);
                fBarHighlight->Draw(context, update);
            }
        } else {
            DrawTitle(context, bounds, title);
        }
        DrawIcon(context, bounds, update, title);
    }
    DrawSubmenuIndicator(context);
}

void TKFMenuItemPart::DrawSeparator(IKRGraphicContext* context, const TKRRect& b)
{
    TKRSavePen pen(context);
    context->SetPen(KRPenModeCopy, KRPenPatternSolid, 1,
                    fMenuPart ? fMenuPart->GetDisabledTextColor() : KFSchemeColor(KFCode("MjAc")));
    if (fInBar) {
        const int32_t x = (b.left + b.right) / 2;
        context->DrawLine(x, b.top, x, b.bottom);
        return;
    }
    TKRDynamicString title;
    GetShownTitle(title);
    // A black line with a white one just below it looks engraved. The transparency is set back to
    // 0 at the end, so whatever is drawn next comes out solid.
    auto lines = [&](int32_t y) {
        context->SetTransparency(kSeparatorTransparency);
        context->SetPenColor(g_KRBlackColor);
        context->DrawLine(b.left + 1, y, b.right - 2, y);
        context->SetPenColor(g_KRWhiteColor);
        context->DrawLine(b.left + 1, y + 1, b.right - 2, y + 1);
        context->SetTransparency(0.0f);
    };
    if (title.IsEmpty()) {
        lines((b.top + b.bottom) / 2);
        return;
    }
    TKRSaveFont font(context);
    context->SetTextStyle(StandardStyle(kSeparatorTextStyle));
    context->SetTextColor(KFSchemeColor(KFCode("MADa")));
    context->DrawTextInRect(TKRRect(b.left + 2, b.top + 2, b.right, b.bottom - 2), title,
                            kAlignLeft, kSingleLineCentred);
    lines(b.top);
}

void TKFMenuItemPart::DrawTitle(IKRGraphicContext* context, const TKRRect& b,
                                const TKRString& title)
{
    const bool enabled = fMenu->IsEnabled();
    // The highlight replaces the hover: left set, fHover would colour the title as hovered once
    // the highlight goes, though the pointer may be elsewhere.
    if (fInBar && fHighlighted)
        fHover = 0;
    TKRSaveFont font(context);
    TKRSavePen pen(context);
    const TKRTextStyle titleStyle = TitleStyle(fInBar);

    if (fHighlighted) {
        // art stays empty in a pull-down or without a bar image, and that sends the highlight to
        // the gradient. Its two ends share one colour and differ only in strength, in a pull-down
        // 0.7 to 0.9 for an enabled item and 0.3 to 0.9 for a disabled one.
        TKRRect art(0, 0, 0, 0);
        if (fInBar && fBarHighlight)
            fBarHighlight->GetStateImage(0).GetImageBounds(art);
        if (fInBar && fBarHighlight && !art.IsEmpty()) {
            fBarHighlight->SetBounds(b);
            fBarHighlight->Draw(context, b);
        } else if (fMenuPart) {
            const TKRColorRGB16& fill = enabled ? fMenuPart->GetHighlightColor()
                                                : fMenuPart->GetDisabledHighlightColor();
            const float start = enabled ? fMenuPart->GetHighlightStart()
                                        : fMenuPart->GetDisabledHighlightStart();
            KRDrawGradient(context, b, b, fill, fill, start, kHighlightEnd, false);
        }
    }

    TKRRect text(b.left + (fInBar ? kBarCheckAreaWidth : kCheckAreaWidth), b.top + 2, b.right,
                 b.bottom - 2);
    // The context is the caller's, so its transparency is kept and put back at the end; an early
    // return added between the two would leak the change into later drawing.
    const float transparency = context->GetTransparency();
    context->SetTransparency(0.0f);
    context->SetTextStyle(titleStyle);
    if (fInBar && !fHighlighted) {
        // The shadow goes first, one unit right and down, so the title drawn afterwards covers all
        // but its edge.
        TKRRect shadow = text;
        shadow.Offset(1, 1);
        context->SetTextColor(g_KRBlackColor);
        context->DrawTextInRect(shadow, title, kAlignLeft, kSingleLineCentred);
    }
    // Disabled wins over highlighted, and highlighted over hovered. Without a menu part to ask for
    // colours, the text is black.
    TKRColorRGB16 colour = g_KRBlackColor;
    if (fMenuPart) {
        if (!enabled)
            colour = fMenuPart->GetDisabledTextColor();
        else if (fHighlighted)
            colour = fMenuPart->GetHighlightedTextColor();
        else if (fInBar && fHover)
            colour = KFSchemeColor(KFCode("HlCl"));
        else
            colour = fMenuPart->GetNormalTextColor();
    }
    context->SetTextColor(colour);
    context->DrawTextInRect(text, title, kAlignLeft, kSingleLineCentred);

    if (!fInBar) {
        TKRUIImageDisplay* mark = fMenu->IsMarked() ? GetMarkImage() : nullptr;
        if (mark && mark->HasImage()) {
            TKRRect image;
            mark->GetImageBounds(image);
            const int32_t top = b.top + (Height(b) - Height(image)) / 2;
            const TKRRect at(b.left + kMarkInset, top, b.left + kMarkInset + Width(image),
                             top + Height(image));
            mark->Draw(context, at, nullptr);
        }
        const TKRString31& shortcut = fMenu->GetShortcutText();
        if (!shortcut.IsEmpty()) {
            context->SetTextStyle(MenuStyle());
            // The shortcut ends 7 + 3 = 10 short of the right edge, which leaves the arrow column
            // free for DrawSubmenuIndicator.
            context->DrawTextInRect(
                TKRRect(b.left, b.top, b.right - (fArrowColumnWidth + kRightPadding), b.bottom),
                shortcut, kAlignRight, kSingleLineCentred);
        }
    }
    context->SetTransparency(transparency);
}

void TKFMenuItemPart::DrawIcon(IKRGraphicContext* context, const TKRRect& b, const TKRRect& update,
                               const TKRString& title)
{
    if (!fIconDisplay || !fIconDisplay->HasImage())
        return;
    TKRRect icon;
    fIconDisplay->GetImageBounds(icon);
    if (!title.IsEmpty()) {
        TMeasurer measure(this);
        const int32_t textLeft = b.left + (fInBar ? kBarCheckAreaWidth : kCheckAreaWidth);
        icon.Offset(textLeft + measure.Width(title, TitleStyle(fInBar)), 0);
    } else if (fInBar) {
        const int32_t w = Width(icon);
        const int32_t h = Height(icon);
        icon.left = b.left + (Width(b) - w) / 2;
        icon.top = b.top + (Height(b) - h) / 2;
        icon.right = icon.left + w;
        icon.bottom = icon.top + h;
    }
    if (icon.Intersects(update))
        fIconDisplay->Draw(context, icon, &update);
}

void TKFMenuItemPart::DrawSubmenuIndicator(IKRGraphicContext* context)
{
    if (!context || !fMenu || fInBar || fMenu->CountItems() <= 0)
        return;
    TKRRect b;
    GetLocalBounds(b);
    b.right -= kRightPadding;
    TKRSaveFont font(context);
    context->SetTextStyle(MenuStyle());
    context->SetTextColor(g_KRBlackColor);
    context->DrawTextInRect(b, g_KRSubmenuMarkText, kAlignRight, kSingleLineCentred);
}

// ---- highlight and submenu

void TKFMenuItemPart::Reparent(TKFLeafPart* newParent)
{
    // Works in three steps: take the screen rectangle, change parents, then turn the rectangle
    // into the new parent's coordinates. The first has to come before the removal, because a
    // part's place on the screen hangs on its parents.
    TKRCountedPtr<TKFLeafPart> parent;
    GetParentRef(parent);
    if (!newParent)
        return;
    TKRCountedPtr<TKFMenuItemPart> keep(this);
    TKRRect screen;
    GetLocalBounds(screen);
    LocalToScreenRect(screen);
    if (parent && parent.Get() != newParent && parent->IsNodePart())
        static_cast<TKFNodePart*>(parent.Get())->RemoveChild(this);
    newParent->AddChildPart(AsPart());
    // The parent is asked for again because the child may land deeper than newParent: a menu part
    // with a scroll part hands its children on to that.
    TKRCountedPtr<TKFLeafPart> actual;
    GetParentRef(actual);
    if (actual)
        actual->ScreenToLocalRect(screen);
    SetBounds(screen, true, false);
}

// Callers test fMenu and fMenuPart first; both are used here unchecked. A bar title opens its menu
// at its lower left, 2 up from the bottom edge, a pull-down item at its upper right.
void TKFMenuItemPart::PopUpSubmenu()
{
    TKRRect b;
    GetLocalBounds(b);
    TKRPoint at = fInBar ? TKRPoint(b.left, b.bottom - 2) : TKRPoint(b.right, b.top);
    LocalToScreenPoint(at);
    if (fInBar) {
        // While its menu is open the title lives in the desktop's menu layer; SetHighlighted takes
        // it back to the bar when the highlight goes. The opening point is already in screen
        // coordinates, so the move does not shift it.
        if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
            Reparent(desktop->GetMenuLayerPtr());
    }
    fMenu->PopUp(fMenuPart->GetOwnerResponder(), at, nullptr, nullptr, 2,
                 fMenuPart->GetNotifyFlag(), true);
}

// Go through the menu part's SetHighlightedItem to change the highlight: a direct call here leaves
// its fHighlightedItem as it was, and the two then disagree.
void TKFMenuItemPart::SetHighlighted(bool on, bool openSubmenu)
{
    if (on == (fHighlighted != 0))
        return;
    TKRCountedPtr<TKFMenuItemPart> keep(this);
    fHighlighted = on;
    Invalidate();
    if (!fMenu)
        return;
    if (!on) {
        if (fInBar && fMenuPart) {
            TKRCountedPtr<TKFLeafPart> parent;
            GetParentRef(parent);
            if (parent.Get() != fMenuPart->GetContent())
                Reparent(fMenuPart);
        }
        fMenu->HideMenuPart();
        return;
    }
    if (fMenu->CountItems() > 0 && openSubmenu && fMenuPart)
        PopUpSubmenu();
}

bool KFPartContainsScreenPoint(TKFLeafPart* part, const TKRPoint& screenPoint)
{
    TKRPoint local = screenPoint;
    part->ScreenToLocalPoint(local);
    TKRRect bounds;
    part->GetLocalBounds(bounds);
    return bounds.Contains(local);
}

bool TKFMenuItemPart::ChooseAt(const TKRPoint& screenPoint)
{
    if (!fMenu || !fMenu->IsEnabled() || !KFPartContainsScreenPoint(this, screenPoint))
        return false;
    PostChosenCommand(fMenu);
    return true;
}

void TKFMenuItemPart::PostChosenCommand(TKFMenu* record)
{
    // A submenu's title chooses nothing: its command is the made-up item number of its
    // place, which no responder means.
    if (record->CountItems() > 0 || record->GetCommand() == -1)
        return;
    record->PostMenuAction(fMenuPart && fMenuPart->GetPostFlag());
}

void TKFMenuItemPart::CloseMenuChain()
{
    if (fMenuPart)
        fMenuPart->CloseMenuChain();
}

// ---- hover and clicks

void TKFMenuItemPart::RedrawIfNothingHighlighted()
{
    if (fMenuPart && !fMenuPart->GetHighlightedItemPtr())
        RedrawNow();
}

// In a pull-down the highlight follows the pointer. In the bar it does so only while some title is
// highlighted; before that only the text colour changes. MouseMoved calls this over and over,
// which costs little because SetHighlightedItem and the fHover test leave when nothing is new.
void TKFMenuItemPart::TrackHover()
{
    if (!fMenuPart)
        return;
    if (!fInBar || fMenuPart->GetHighlightedMenu()) {
        fMenuPart->SetHighlightedItem(this, true);
        return;
    }
    if (!fHover) {
        fHover = 1;
        Invalidate();
        RedrawIfNothingHighlighted();
    }
}

void TKFMenuItemPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKFLeafPart::MouseEntered(point, event);
    TrackHover();
}

void TKFMenuItemPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKFLeafPart::MouseMoved(point, event);
    TrackHover();
}

// Only the bar's hover colour ends here. The highlight of a pull-down item stays, so its submenu
// is still open when the pointer crosses into it.
void TKFMenuItemPart::MouseExited(TKRPlatformEvent* event)
{
    TKFLeafPart::MouseExited(event);
    if (fInBar && fHover) {
        fHover = 0;
        Invalidate();
        RedrawIfNothingHighlighted();
    }
}

void TKFMenuItemPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                      TKRPlatformEvent*)
{
    TKRCountedPtr<TKFMenuItemPart> keep(this);
    if (fMenu && fMenu->IsEnabled() && fMenuPart) {
        TKRCountedPtr<TKFMenuPart> menuPart(fMenuPart);
        if (menuPart->GetHighlightedMenu() == fMenu.Get()) {
            // A press on an open bar title closes its menu.
            if (fInBar) {
                menuPart->SetHighlightedItem(nullptr, true);
                fHover = 0;
            }
        } else {
            if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
                if (TKFMenuLayerPart* layer = desktop->GetMenuLayerPtr())
                    layer->HideMenusExcept(menuPart);
            menuPart->SetHighlightedItem(this, true);
        }
    }
    // The tracking action takes a screen point. Highlighting may have moved this part to another
    // parent, but Reparent keeps its place on the screen, so the local point still converts to the
    // same spot. The action is posted for a disabled item too.
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    PostAction(new TKFTrackMenuAction(screen, false));
    KFSetMenuItemClicked(true);
    result = TKFFlagPair(true, true);
}

// ---- keys

bool TKFMenuItemPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // True means the key is used up. The innermost shown submenu is asked first, through its own
    // highlighted item, and what it refuses comes back outwards, level by level, to the bar.
    if (!fHighlighted || !fMenu || !event)
        return false;
    TKRCountedPtr<TKFMenuItemPart> keep(this);
    TKRCountedPtr<TKFMenu> record(fMenu);
    TKRCountedPtr<TKFMenuPart> submenu;
    record->GetMenuPart(submenu);
    const bool submenuShown = submenu && submenu->IsShown();
    if (submenuShown && submenu->HandleCommandKey(event))
        return true;
    // A bar title takes no keys itself; refusing left and right here lets the bar's MoveHighlight
    // go to the next title.
    if (fInBar)
        return false;
    const int16_t key = event->character;
    if (key == kKeyEnter || key == kKeyReturn) {
        // Enter on a disabled item is used up and leaves the menus open. For an enabled one the
        // command is posted before the chain closes, while the record and this part are still
        // held.
        if (record->IsEnabled()) {
            PostChosenCommand(record);
            CloseMenuChain();
        }
        return true;
    }
    // One press closes one level. In a submenu opened from item A, the highlighted item has
    // nothing open and refuses, the submenu refuses too, and A then finds its submenu shown and
    // hides it.
    if (key == kKeyLeft) {
        if (!submenuShown)
            return false;
        record->HideMenuPart();
        return true;
    }
    if (key == kKeyRight) {
        if (record->CountItems() <= 0)
            return false;
        // Three cases: no submenu part yet, so one is popped up; one made but hidden, so it is
        // shown again; one already shown, where the key is used up and nothing changes.
        if (!submenu) {
            if (!fMenuPart)
                return true;
            PopUpSubmenu();
            // The arrow goes into the submenu, as it does into one already made.
            record->GetMenuPart(submenu);
            if (submenu)
                submenu->HighlightItemAt(0, true);
        } else if (!submenuShown) {
            submenu->Show(true, true);
            submenu->HighlightItemAt(0, true);
        }
        return true;
    }
    return false;
}
