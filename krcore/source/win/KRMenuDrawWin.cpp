// Pop-up menus tracked for a window, and the items the program draws itself.
#include <string>

#include "KREvent.h"
#include "KRMenuBar.h"
#include "TWIN_KRMenuBar.h"
#include "TWIN_KRPlatformEvent.h"

namespace {

// True from just before the menu opens until the window has handled the closing mouse release.
bool gTrackingPopup = false;
HFONT gMenuFont = nullptr;

// All three colour bytes are equal, so the red and blue order of COLORREF does not matter.
constexpr COLORREF GreyedSelectedText = 0x606060;

// The item data of an owner-drawn item: a length byte and the text (UTF-8), split at
// its first tab into the label and the shortcut text.
void SplitItemText(ULONG_PTR data, std::wstring& label, std::wstring& shortcut)
{
    label.clear();
    shortcut.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (!bytes || bytes[0] == 0)
        return;
    const char* text = reinterpret_cast<const char*>(bytes + 1);
    // A single length byte limits an item's text to 255 bytes, tab and shortcut included.
    const int length = bytes[0];
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    std::wstring all(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, length, &all[0], units);
    const std::size_t tab = all.find(L'\t');
    // With no tab, find returns npos and substr takes the whole text as the label. "Open\tCtrl+O"
    // gives "Open" and "Ctrl+O"; later tabs stay in the shortcut.
    label = all.substr(0, tab);
    if (tab != std::wstring::npos)
        shortcut = all.substr(tab + 1);
}

SIZE Extent(HDC dc, const std::wstring& text)
{
    SIZE size = {0, 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The item is found in its menu by its data, which is its own.
bool OpensSubmenu(const DRAWITEMSTRUCT* item)
{
    // For a menu item, hwndItem holds the menu's handle rather than a window's.
    HMENU menu = reinterpret_cast<HMENU>(item->hwndItem);
    if (item->CtlType != ODT_MENU || !IsMenu(menu))
        return false;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_SUBMENU;
        // TRUE makes i a position instead of a command ID.
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) &&
            info.dwItemData == item->itemData)
            return info.hSubMenu != nullptr;
    }
    return false;
}

} // namespace

// Makes its own copy of the default GUI font once and shares it. Callers select it but must not
// delete it; if creation fails, the next call tries again.
HFONT KRMenuFont()
{
    if (!gMenuFont) {
        LOGFONTW logical = {};
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical))
            gMenuFont = CreateFontIndirectW(&logical);
    }
    return gMenuFont;
}

void KRMeasureMenuItem(MEASUREITEMSTRUCT* item)
{
    if (!item)
        return;
    std::wstring label, shortcut;
    SplitItemText(item->itemData, label, shortcut);
    HWND frame = KRGetMainFrameWindow();
    HDC dc = GetDC(frame);
    if (!dc)
        return;
    // Measuring has to use the same font as KRDrawMenuItem, or the reserved width would not match
    // the text.
    HGDIOBJ oldFont = SelectObject(dc, KRMenuFont());
    const SIZE left = Extent(dc, label);
    const SIZE right = Extent(dc, shortcut);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(frame, dc);
    // The 24 covers the insets used in drawing, 12 on the left and 6 on the right, and leaves at
    // least 6 between the texts. A label of 80 and a shortcut of 40 ask for 144.
    item->itemWidth = static_cast<UINT>(left.cx + right.cx + 24);
    item->itemHeight = static_cast<UINT>(metrics.tmHeight);
}

void KRDrawMenuItem(const DRAWITEMSTRUCT* item)
{
    if (!item || !item->hDC)
        return;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool greyed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;

    // The background goes first, since it covers the whole item and everything else is drawn on
    // top.
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    COLORREF color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (greyed)
        color = selected ? GreyedSelectedText : GetSysColor(COLOR_GRAYTEXT);

    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, color);
    const COLORREF oldBack = GetBkColor(dc);

    // The check mark spans 3 to 9 units from the left edge, inside the 12 kept free before the
    // label. The pen is deselected before deletion, because a selected pen can't be deleted.
    if (item->itemState & ODS_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, r.left + 3, r.top + 7, nullptr);
        LineTo(dc, r.left + 6, r.top + 10);
        LineTo(dc, r.left + 9, r.top + 3);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }

    std::wstring label, shortcut;
    SplitItemText(item->itemData, label, shortcut);
    HGDIOBJ oldFont = SelectObject(dc, KRMenuFont());
    RECT text = r;
    text.left += 12;
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    text = r;
    text.right -= 6;
    DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text,
              DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, oldFont);

    // An item that opens a submenu carries an arrow; Windows draws none for an
    // owner-drawn one.
    if (OpensSubmenu(item)) {
        const int middle = (r.top + r.bottom) / 2;
        // A small triangle pointing right. With r.right = 200 and middle = 30 its corners are
        // (194, 30), (192, 28) and (192, 32). The null pen keeps an outline from enlarging it.
        POINT points[3] = {
            {r.right - 6, middle}, {r.right - 8, middle - 2}, {r.right - 8, middle + 2}};
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, points, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }

    // The device context belongs to Windows, so its colours and mode go back as they were found.
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
}

// Takes a point in the window's own coordinates and owns menu from here on: it is destroyed before
// returning, so the caller must not use it again.
BOOL KRTrackPopupMenu(HWND window, HMENU menu, int16_t h, int16_t v, bool rightButton)
{
    POINT where = {h, v};
    if (HDC dc = GetDC(window)) {
        // TrackPopupMenu wants screen coordinates. An h of 10 with a viewport origin of 5 and a
        // device context origin of 300 becomes 315.
        POINT viewport = {0, 0}, origin = {0, 0};
        GetViewportOrgEx(dc, &viewport);
        GetDCOrgEx(dc, &origin);
        ReleaseDC(window, dc);
        where.x += viewport.x + origin.x;
        where.y += viewport.y + origin.y;
    }
    // Read before the menu opens, so that the release sent later carries the position of the press
    // and not of the menu choice.
    const TKRPoint mouse = KRInputMousePosition();
    POINT before = {mouse.x, mouse.y};
    ScreenToClient(window, &before);

    gTrackingPopup = true;
    // Returns only after the menu has closed. Without TPM_RETURNCMD the result tells success, not
    // the chosen item; the choice reaches the window as a WM_COMMAND.
    const BOOL result = TrackPopupMenu(menu, rightButton ? TPM_RIGHTBUTTON : 0, where.x, where.y, 0,
                                       window, nullptr);
    DestroyMenu(menu);
    // The press that opened the menu never sees its release: end the mouse tracking.
    SendMessageW(window, WM_LBUTTONUP, 0,
                 static_cast<LPARAM>((static_cast<uint32_t>(before.y & 0xFFFF) << 16) |
                                     static_cast<uint32_t>(before.x & 0xFFFF)));
    // Cleared after the release was sent, so the window's handler still sees
    // KRIsTrackingPopupMenu() as true.
    gTrackingPopup = false;
    return result;
}

bool KRIsTrackingPopupMenu() { return gTrackingPopup; }

void KRSetMenuBarVisible(bool) {}
void KRAfterMenuCommand() {}
