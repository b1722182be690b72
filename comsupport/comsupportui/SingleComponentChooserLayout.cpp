// The single chooser's header: the popup's size and place, the title area round
// title, popup and button, the preset panel at the header's right, the size round
// header and content, the selection host and the selected colours.
#include "KRException.h"
#include "KRGraphicContext.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "parts/KFPartRegistry.h"

namespace {

constexpr int32_t kGap = 5;
// Added to the widest item's text to give the popup's width: a widest title of 100 makes a popup
// 132 wide.
constexpr int32_t kPopupExtra = 32;
constexpr int32_t kHeaderHeight = 16;
constexpr uint16_t kFull = 0xFFFF;

// The layout's own moves and sizes set off the collapsible part's layout again.
class TReentryScope {
public:
    // Clears the flag on every way out, a throw included. It does not nest: an inner scope would
    // clear the flag too early, so each user tests fLayingOut before making one.
    explicit TReentryScope(uint8_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TReentryScope() { fFlag = 0; }

private:
    uint8_t& fFlag;
};

int32_t Width(const TKRRect& r) { return r.right - r.left; }

// The widest title among the popup's items, submenus' items included.
int32_t WidestItem(TKFMenu* menu, const TKRTextStyle& style)
{
    int32_t widest = 0;
    if (!menu)
        return 0;
    for (int16_t i = 0; i < menu->CountItems(); ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        if (!item)
            continue;
        const int32_t w =
            static_cast<int32_t>(KRMeasureTextWidthWithStyle(item->GetTitleString(), style));
        widest = w > widest ? w : widest;
        // Each item is itself a menu, so the same walk measures its submenu; an item without items
        // adds 0.
        const int32_t inner = WidestItem(item.Get(), style);
        widest = inner > widest ? inner : widest;
    }
    return widest;
}

} // namespace

void TSingleComponentChooser::ComputeHeaderLayout()
{
    TComponentListPartElement::ComputeHeaderLayout();
    // While a layout is under way only the base part runs, and the popup is left where it is.
    if (!fPopup || fLayingOut)
        return;
    TReentryScope scope(fLayingOut);
    const TKRRect title = GetTitleRect();
    const int32_t width = WidestItem(fPopup->GetMenu(), fPopup->GetPopupTextStyle()) + kPopupExtra;
    const int32_t height = title.bottom - title.top > 0 ? title.bottom - title.top : 12;
    TKRRect popup;
    // Beside a shown family name the popup starts 5 after the title and 1 lower. A title ending at
    // 60, from 2 to 14 high, with width 132 gives left 65, top 3, right 197, bottom 15. With no
    // name shown it takes the title's own corner.
    if (fShowFamilyName)
        popup = TKRRect(title.right + kGap, title.top + 1, title.right + kGap + width,
                        title.top + 1 + height);
    else
        popup = TKRRect(title.left, title.top, title.left + width, title.top + height);
    fPopup->SetBounds(popup, false, false);
    // LayoutPopup uses this as its lower limit, so this method has to run before it.
    fMinimumWidth = width;

    TKRRect area = GetHeaderRect();
    area.Union(title);
    area.Union(popup);
    area.Union(GetArrowRect());
    // The unions settle the left, top and right edges only; the height is always 16. The width is
    // then stretched to the chooser's own width, but never cut down to it.
    area.bottom = area.top + kHeaderHeight;
    TKRRect own;
    GetLocalBounds(own);
    if (Width(area) < Width(own))
        area.right = area.left + Width(own);
    SetHeaderRect(area);
}

// Sets the popup against the right end of the header, or 5 left of the preset panel when that is
// shown, so the panel must be placed first. With the panel's left at 220 the popup ends at 215,
// and a width of 132 starts it at 83.
void TSingleComponentChooser::LayoutPopup()
{
    if (!fPopup || fLayingOut)
        return;
    TReentryScope scope(fLayingOut);
    const TKRRect title = GetTitleRect();
    const TKRRect area = GetHeaderRect();
    TKRRect bounds;
    fPopup->GetBoundsInParent(bounds);
    int32_t right = area.right - kGap;
    if (fPresetPanel && fPresetPanel->IsShown()) {
        TKRRect panel;
        fPresetPanel->GetBoundsInParent(panel);
        right = panel.left - kGap;
    }
    int32_t width = Width(bounds) > fMinimumWidth ? Width(bounds) : fMinimumWidth;
    TKRTextStyle style = GetTitleStyle();
    const int32_t textEnd =
        fShowFamilyName
            ? title.left + static_cast<int32_t>(KRMeasureTextWidthWithStyle(GetTitleText(), style))
            : title.left;
    int32_t left = right - width;
    // The popup gets narrower rather than cover the name: if the text ends at 100, the 83 above
    // becomes 100 and the width 115.
    if (left < textEnd)
        left = textEnd;
    fPopup->SetBounds(
        TKRRect(left, title.top, right, title.bottom > title.top ? title.bottom : title.top + 12),
        true, false);
}

void TSingleComponentChooser::SizeToFit()
{
    if (fLayingOut)
        return;
    TComponentListPartElement::SizeToFit();
    // Taken only after the base call, since the popup's layout does nothing while the flag is set.
    // It then guards the SetSize below.
    TReentryScope scope(fLayingOut);
    TKRRect all = GetHeaderRect();
    if (fPopup) {
        TKRRect popup;
        fPopup->GetBoundsInParent(popup);
        all.Union(popup);
    }
    all.Union(GetBodyRect());
    int32_t width = Width(all);
    TKFLeafPart* parent = GetParentLeafPtr();
    if (GetFillHeader() && parent) {
        // To the parent's right edge from where the chooser stands: a parent that takes
        // the width of its children would otherwise grow at every layout.
        TKRRect bounds, own;
        parent->GetLocalBounds(bounds);
        GetBoundsInParent(own);
        // With the parent's right at 400 and the chooser at 20 the reach is 380: content 300 wide
        // is stretched to 380, content 500 wide stays 500.
        const int32_t reach = bounds.right - (own.left > bounds.left ? own.left : bounds.left);
        width = reach > width ? reach : width;
    }
    SetSize(TKRPoint(width, all.bottom - all.top), false, true);
}

void TSingleComponentChooser::LoadPresetPanel()
{
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* family = server ? server->FindFamily(fFamily) : nullptr;
    // An unknown family gets the plain panel, the same as one without a second text.
    const int16_t id = family && family->HasSecondText() ? KRPresetPanelNamed : KRPresetPanelPlain;
    // The old panel is gone before the new one is loaded. If loading throws, fPresetPanel is null,
    // which its users test for.
    if (fPresetPanel) {
        RemoveChild(fPresetPanel.Get());
        fPresetPanel->Close();
        fPresetPanel = nullptr;
    }
    TKRCountedPtr<TKFLeafPart> panel;
    KFLoadPartFromResource(KFCode("Node"), id, &panel, false);
    if (!panel)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    panel->SetPersistent(false);
    fPresetPanel = panel;
    AddChild(panel.Get());
}

void TSingleComponentChooser::PlacePresetPanel()
{
    if (!fPresetPanel)
        return;
    TKRRect panel;
    fPresetPanel->GetBoundsInParent(panel);
    const TKRRect area = GetHeaderRect();
    // Keeps the panel's right edge 5 inside the header: header right 300 and panel width 75 put
    // its left at 220.
    const int32_t right = area.right - kGap;
    fPresetPanel->SetPosition(TKRPoint(right - Width(panel), 0), false, false);
}

void TSingleComponentChooser::SetHeaderSelected(bool selected)
{
    TComponentListPartElement::SetHeaderSelected(selected);
    if (fPopup)
        fPopup->SetItemTextColor(selected ? TKRColorRGB16(kFull, 0, 0) : TextColor());
}

void TSingleComponentChooser::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The host is looked up among the parents at drawing time. Once found, its ID is cleared and
    // the search ends for good; until then each draw tries again.
    if (!fSelectionHost && fSelectionHostID != KRNoClassCode) {
        for (TKFLeafPart* p = GetParentLeafPtr(); p; p = p->GetParentLeafPtr())
            if (static_cast<uint32_t>(p->GetPartID()) == fSelectionHostID) {
                fSelectionHost = p;
                fSelectionHostID = KRNoClassCode;
                break;
            }
    }
    TComponentListPartElement::DrawContent(context, update);
}
