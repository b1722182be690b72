// The Windows platform window: one native window per framework window, made by
// kind, and the list that maps native handles back to their platform windows.
#include "TWIN_KRPlatformWindow.h"
#include "TWIN_KRGraphicContext.h"

#include <string>

#include "KRException.h"
#include "TWIN_KRPlatformEvent.h"

namespace {

// Holds plain pointers and owns none of them. It stays null until the first window is listed and
// is null again after KRShutdownWindowList, so each reader checks it first. A window is entered
// once, by AfterCreation, and taken out by its destructor.
TKRArray<TKRPlatformWindow*>* g_windows = nullptr;
// Child ids of embedded windows.
int g_nextEmbeddedId = 2;

// WS_POPUP, WS_CLIPSIBLINGS, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and the low bits 0x1200.
constexpr DWORD kFloatingStyle = 0x84CC1200;
// WS_POPUP, WS_CAPTION, WS_SYSMENU.
constexpr DWORD kDialogStyle = 0x80C80000;

// Converts in two passes, the first only to learn the length. The byte length is passed
// explicitly, so the count has no terminator in it: the two UTF-8 bytes of an accented e give n =
// 1.
std::wstring Wide(const TKRString& text)
{
    const int length = static_cast<int>(text.GetByteLength());
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (length == 0)
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), length, nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), length, &w[0], n);
    return w;
}

RECT ToRect(const TKRRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
TKRRect FromRect(const RECT& r) { return TKRRect(r.left, r.top, r.right, r.bottom); }

bool IsListed(const TKRPlatformWindow* window)
{
    if (!g_windows)
        return false;
    for (uint32_t i = 0; i < g_windows->GetCount(); ++i)
        if ((*g_windows)[i] == window)
            return true;
    return false;
}

// Makes the array on first use and skips a window already in it. SetWindowInfo depends on that,
// since it runs AfterCreation a second time for the same object.
void List(TKRPlatformWindow* window)
{
    if (!g_windows)
        g_windows = new TKRArray<TKRPlatformWindow*>;
    if (!IsListed(window))
        g_windows->Append(window);
}

// Stops at the first match, which is enough because List lets no window in twice. A null list is
// accepted, so a window may be destroyed after KRShutdownWindowList.
void Unlist(const TKRPlatformWindow* window)
{
    if (!g_windows)
        return;
    for (uint32_t i = 0; i < g_windows->GetCount(); ++i)
        if ((*g_windows)[i] == window) {
            g_windows->RemoveElements(i, 1);
            return;
        }
}

// A dialog belongs to the dialog or palette that is active, else to the frame.
HWND DialogOwner()
{
    HWND active = GetActiveWindow();
    if (active) {
        // The window procedure tells what kind of window is active, so this works from the native
        // handle alone, without the platform window list.
        const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(active, GWLP_WNDPROC));
        if (proc == KRDialogWindowProc || proc == KRFloatingPaletteWindowProc)
            return active;
    }
    return KRGetMainFrameWindow();
}

// A dialog is moved and closed, never sized or minimized, and cannot switch windows.
void TrimDialogSystemMenu(HWND window)
{
    // FALSE asks for this window's own copy of the system menu, so the deletions below touch no
    // other window.
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    const UINT commands[] = {SC_SIZE,       SC_MINIMIZE, SC_MAXIMIZE, SC_NEXTWINDOW,
                             SC_PREVWINDOW, SC_RESTORE,  SC_TASKLIST};
    for (UINT command : commands)
        DeleteMenu(menu, command, MF_BYCOMMAND);
    // Deleting commands can leave separators side by side. With Close, separator, separator, the
    // first separator is kept because it is not last, the second is deleted because it follows
    // one, and the loop below then removes the first, which has become the last item.
    bool previousWasSeparator = false;
    // The count is read again on each pass because deletions shrink the menu; i moves on only when
    // an item is kept.
    for (int i = 0; i < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        const bool last = i == GetMenuItemCount(menu) - 1;
        if (separator && (previousWasSeparator || last)) {
            DeleteMenu(menu, i, MF_BYPOSITION);
            continue; // the same position now holds the next item
        }
        previousWasSeparator = separator;
        ++i;
    }
    // A separator can become the last item once those after it went.
    for (int n = GetMenuItemCount(menu); n > 0; n = GetMenuItemCount(menu)) {
        if (!(GetMenuState(menu, n - 1, MF_BYPOSITION) & MF_SEPARATOR))
            break;
        DeleteMenu(menu, n - 1, MF_BYPOSITION);
    }
}

} // namespace

TKRArray<TKRPlatformWindow*>* KRGetPlatformWindowList() { return g_windows; }

// The window classes have to exist before Create names them. If no native window results, fWindow
// stays null, the object is not listed, and the methods that need a window do nothing.
TWIN_KRPlatformWindow::TWIN_KRPlatformWindow(const TKRWindowInfo& info)
    : TKRPlatformWindow(info), fWindow(nullptr), fPaint(), fDC(nullptr), fShowMaximized(false),
      fAdopted(false)
{
    KRRegisterWindowClasses();
    Create();
}

// Takes over a native window that already exists. The destructor destroys it like one made here,
// so the caller gives up ownership.
TWIN_KRPlatformWindow::TWIN_KRPlatformWindow(HWND window)
    : TKRPlatformWindow(TKRWindowInfo()), fWindow(window), fPaint(), fDC(nullptr),
      fShowMaximized(false), fAdopted(true)
{
    KRRegisterWindowClasses();
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    // These bounds are the whole window on the screen, frame included, while the bounds that
    // Create reads describe a client area.
    fInfo.bounds = FromRect(r);
    fInfo.resizable = 1;
    // Makes AfterCreation show and enable the adopted window at once. The kind is set before that
    // call too, so that ShowWindow does not treat it as a document.
    fInfo.initiallyVisible = 1;
    fInfo.kind = KRWindowKindAdopted;
    AfterCreation();
}

// The entry leaves the list first, so that messages sent during the destruction no longer find
// this object by its handle. The context goes next, while its device context still exists.
TWIN_KRPlatformWindow::~TWIN_KRPlatformWindow()
{
    Unlist(this);
    DropWindowContext();
    if (fWindow) {
        HWND client = KRGetMDIClient();
        // An MDI child is closed through its client window, which keeps track of its children and
        // of the active one; DestroyWindow alone would go round that.
        if (fInfo.kind == KRWindowKindDocument && !fAdopted && client)
            SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(fWindow), 0);
        else
            DestroyWindow(fWindow);
        fWindow = nullptr;
    }
}

// Turns fInfo into a native window and, only if that succeeded, runs AfterCreation. Both the first
// constructor and SetWindowInfo come here, so fInfo must be complete before the call.
void TWIN_KRPlatformWindow::Create()
{
    // The description gives the client area; Windows wants the whole window. A sizing
    // frame and a caption grow it, as a document's is; a dialog's thinner frame and a
    // palette's small caption are the system's own for their styles, so that the client
    // area lands where the description says (a window that fits its children writes back
    // where its client area is, which otherwise moved at every load).
    RECT frame = ToRect(fInfo.bounds);
    if (fInfo.kind == KRWindowKindFloating) {
        AdjustWindowRectEx(&frame, kFloatingStyle, FALSE, WS_EX_TOOLWINDOW);
    } else if (fInfo.kind == KRWindowKindDialog) {
        AdjustWindowRectEx(&frame, kDialogStyle, FALSE, WS_EX_DLGMODALFRAME);
    } else {
        const int cxFrame = GetSystemMetrics(SM_CXFRAME);
        const int cyFrame = GetSystemMetrics(SM_CYFRAME);
        // With a sizing frame 4 wide and 4 high and a caption of 19, a client area at (100, 100)
        // to (300, 200) becomes a window at (96, 77) to (304, 204).
        frame.left -= cxFrame;
        frame.right += cxFrame;
        frame.top -= GetSystemMetrics(SM_CYCAPTION) + cyFrame;
        frame.bottom += cyFrame;
    }
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const std::wstring title = Wide(fInfo.title);
    HINSTANCE instance = KRGetProgramInstance();
    switch (fInfo.kind) {
    case KRWindowKindFloating:
        fWindow = CreateWindowExW(WS_EX_TOOLWINDOW, L"KRFloatingPaletteClass", title.c_str(),
                                  kFloatingStyle, frame.left, frame.top, width, height,
                                  KRGetMainFrameWindow(), nullptr, instance, nullptr);
        break;
    case KRWindowKindDialog:
        fWindow = CreateWindowExW(WS_EX_DLGMODALFRAME, L"KRDialogWindowClass", title.c_str(),
                                  kDialogStyle, frame.left, frame.top, width, height, DialogOwner(),
                                  nullptr, instance, nullptr);
        if (fWindow)
            TrimDialogSystemMenu(fWindow);
        break;
    case KRWindowKindDocument:
        CreateDocument(frame, title.c_str());
        break;
    case KRWindowKindMenu:
        // The style is WS_POPUP, WS_BORDER and WS_SYSMENU.
        fWindow = CreateWindowExW(WS_EX_TOPMOST, L"KRMenuWindowClass", L" ", 0x80880000, frame.left,
                                  frame.top, width, height, KRGetMainFrameWindow(), nullptr,
                                  instance, nullptr);
        break;
    case KRWindowKindEmbedded:
        // The style is WS_CHILD and WS_CLIPSIBLINGS. For a child window the menu argument carries
        // the child id, and the counter moves on with each one so that ids differ.
        fWindow = CreateWindowExW(0, L"KREmbededWindowClass", L" ", 0x44000000, frame.left,
                                  frame.top, width, height, KRGetMainFrameWindow(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_nextEmbeddedId++)),
                                  instance, nullptr);
        break;
    default:
        break; // kind 5 has no native window; an adopted one is never made here
    }
    if (fWindow)
        AfterCreation();
}

// Makes a document as an MDI child of the main frame's client window, first making a main frame if
// there is none. Without a client window it returns with fWindow still null, and Create then skips
// AfterCreation.
void TWIN_KRPlatformWindow::CreateDocument(const RECT& frame, const wchar_t* title)
{
    if (!KRGetMainFrameWindow()) {
        const RECT placement = {0, 0, 640, 480};
        KRMakeMainFrame(L"", &placement);
    }
    HWND client = KRGetMDIClient();
    if (!client)
        return;
    // Redrawing of the client area is held back so that the new child does not flash before it is
    // hidden. Every path from here on reaches the matching TRUE at the end; a return added in
    // between would leave the client area frozen.
    SendMessageW(client, WM_SETREDRAW, FALSE, 0);
    BOOL maximized = FALSE;
    SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
    // If the active document is maximized, the new one is to open maximized as well, whatever its
    // own size state. ShowWindow uses this flag once and clears it.
    fShowMaximized = maximized || fInfo.sizeState == KRSizeStateMaximized;
    MDICREATESTRUCTW create = {};
    create.szClass = L"KRDocumentWindowClass";
    create.szTitle = title;
    create.hOwner = KRGetProgramInstance();
    create.x = frame.left;
    create.y = frame.top;
    create.cx = frame.right - frame.left;
    create.cy = frame.bottom - frame.top;
    // The child starts disabled; ShowWindow enables it when it is shown.
    create.style = WS_DISABLED;
    // The messages of the creation may change the size state; it is the description's.
    const uint32_t sizeState = fInfo.sizeState;
    fWindow = reinterpret_cast<HWND>(
        SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (fWindow) {
        fInfo.sizeState = sizeState;
        ::ShowWindow(fWindow, SW_HIDE);
    }
    SendMessageW(client, WM_SETREDRAW, TRUE, 0);
}

// Finishes both new and adopted windows. The object is listed before it is shown, because showing
// sends messages whose handling may look the window up by its handle.
void TWIN_KRPlatformWindow::AfterCreation()
{
    // The device context is kept in fDC for the life of the window; painting, the graphic context
    // and the coordinate shifts all use it.
    fDC = GetDC(fWindow);
    if (fDC)
        SetBkMode(fDC, TRANSPARENT);
    fCreated = true;
    List(this);
    if (fInfo.initiallyVisible)
        ShowWindow(true, true);
}

// The rectangle is in the drawing coordinates of fDC and is shifted by its viewport origin into
// client coordinates. With an origin of (0, -20), a top of 50 becomes 30. The origin starts at
// zero, so without a device context nothing is shifted.
void TWIN_KRPlatformWindow::InvalidateRect(const TKRRect& rect)
{
    if (!fWindow)
        return;
    POINT origin = {0, 0};
    GetViewportOrgEx(fDC, &origin);
    RECT r = ToRect(rect);
    OffsetRect(&r, origin.x, origin.y);
    ::InvalidateRect(fWindow, &r, FALSE);
}

// Applies the same shift as InvalidateRect; the two must agree, or an area marked through one
// could not be cleared through the other.
void TWIN_KRPlatformWindow::ValidateRect(const TKRRect& rect)
{
    if (!fWindow)
        return;
    POINT origin = {0, 0};
    GetViewportOrgEx(fDC, &origin);
    RECT r = ToRect(rect);
    OffsetRect(&r, origin.x, origin.y);
    ::ValidateRect(fWindow, &r);
}

// Shows or hides the window and keeps its enabled state in step: enabled before it appears,
// disabled after it is gone.
void TWIN_KRPlatformWindow::ShowWindow(bool show, bool activate)
{
    if (!fWindow)
        return;
    // A floating window takes this path even when activation is asked for, so showing a palette
    // does not take activation from the window in use.
    if (!activate || fInfo.floating) {
        if (show) {
            EnableWindow(fWindow, TRUE);
            ::ShowWindow(fWindow, SW_SHOWNA);
        } else {
            ::ShowWindow(fWindow, SW_HIDE);
            EnableWindow(fWindow, FALSE);
        }
        return;
    }
    if (show) {
        EnableWindow(fWindow, TRUE);
        int command = SW_SHOW;
        // Maximized wins over minimized, so a document opened beside a maximized one appears
        // maximized even if its description says minimized.
        if (fInfo.sizeState == KRSizeStateMaximized || fShowMaximized)
            command = SW_SHOWMAXIMIZED;
        else if (fInfo.sizeState == KRSizeStateMinimized)
            command = SW_SHOWMINIMIZED;
        // Cleared before the native call, so the flag counts for one showing only; later ones go
        // by the size state.
        fShowMaximized = false;
        ::ShowWindow(fWindow, command);
        HWND client = KRGetMDIClient();
        // The MDI client has to be told which child is active; showing the child is not enough for
        // that.
        if (fInfo.kind == KRWindowKindDocument && client)
            SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(fWindow), 0);
        SendMessageW(fWindow, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(fWindow, WM_CHILDACTIVATE, 0, 0);
    } else {
        // A minimized window remembers where it goes when restored.
        if (fInfo.sizeState == KRSizeStateMinimized) {
            WINDOWPLACEMENT placement = {};
            // GetWindowPlacement needs the length filled in beforehand and fails without it.
            placement.length = sizeof placement;
            if (GetWindowPlacement(fWindow, &placement))
                fInfo.bounds = FromRect(placement.rcNormalPosition);
        }
        ::ShowWindow(fWindow, SW_HIDE);
        SendMessageW(fWindow, WM_NCACTIVATE, FALSE, 0);
        EnableWindow(fWindow, FALSE);
    }
}

// Gives the client area with its corner at (0, 0), so only the size carries information; without a
// window it is empty.
void TWIN_KRPlatformWindow::GetContentBounds(TKRRect& bounds)
{
    RECT r = {0, 0, 0, 0};
    if (fWindow)
        ::GetClientRect(fWindow, &r);
    bounds = TKRRect(0, 0, r.right - r.left, r.bottom - r.top);
}

// Gives the client area in screen coordinates, unlike GetContentBounds. The two corners of the
// rectangle are mapped as two points.
void TWIN_KRPlatformWindow::GetClientRect(TKRRect& rect)
{
    RECT r = {0, 0, 0, 0};
    if (fWindow) {
        ::GetClientRect(fWindow, &r);
        MapWindowPoints(fWindow, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    }
    rect = FromRect(r);
}

// The bounds describe the client area, as in the window description, so the frame is added before
// the move. For a child window MoveWindow takes the parent's client coordinates and nothing is
// converted here, whereas MoveInParent starts from the screen. The final FALSE leaves repainting
// to others.
void TWIN_KRPlatformWindow::SetBounds(const TKRRect& bounds, uint32_t)
{
    if (!fWindow)
        return;
    TKRRect r = bounds;
    ClientToWindowRect(r);
    MoveWindow(fWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void TWIN_KRPlatformWindow::SetTitle(const TKRString& title)
{
    if (fWindow)
        SetWindowTextW(fWindow, Wide(title).c_str());
}

// Reads at most 1023 UTF-16 units; a longer title is cut. Without a window the caller's string is
// left as it was, while an empty title clears it.
void TWIN_KRPlatformWindow::GetTitle(TKRString& title)
{
    if (!fWindow)
        return;
    wchar_t buffer[1024];
    const int n = GetWindowTextW(fWindow, buffer, 1024);
    buffer[n > 0 ? n : 0] = L'\0';
    if (n > 0)
        title.SetUTF16(reinterpret_cast<const uint16_t*>(buffer));
    else
        title.SetText("", 0);
}

bool TWIN_KRPlatformWindow::IsVisible() { return fWindow && IsWindowVisible(fWindow); }
void* TWIN_KRPlatformWindow::GetNativeHandle() { return fWindow; }

void TWIN_KRPlatformWindow::BringToFront()
{
    if (!fWindow)
        return;
    BringWindowToTop(fWindow);
    ShowWindow(true, true);
}

// A null rectangle turns GetUpdateRect into a plain question: nothing is erased and the update
// region stays pending.
bool TWIN_KRPlatformWindow::HasUpdateRegion()
{
    return fWindow && GetUpdateRect(fWindow, nullptr, FALSE);
}

// While the window paints, its update region is the base clip of its graphic
// context, so drawing through the context stays inside what was invalid.
void TWIN_KRPlatformWindow::BeginPaint(TKRRect& area)
{
    area.SetEmpty();
    if (!fWindow)
        return;
    // Fetched before ClearPaintRegion, which reaches the old region through the context.
    TWIN_KRGraphicContext* context = WindowContext();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box = {0, 0, 0, 0};
    if (region) {
        // The update region must be copied before the native BeginPaint, which validates the
        // window and so empties it. GetUpdateRgn fills an existing region, hence the empty one
        // made above.
        GetUpdateRgn(fWindow, region, FALSE);
        GetRgnBox(region, &box);
    }
    ClearPaintRegion(); // a paint that did not end keeps no region behind
    // With a context, the region stays in use until ClearPaintRegion deletes it; without one there
    // is nobody to hold it, so it is deleted here.
    if (context)
        context->SetBaseClipRegion(region);
    else if (region)
        DeleteObject(region);
    ::BeginPaint(fWindow, &fPaint);
    RealizePalette(fDC);
    // The caller gets the bounding box, which may cover more than the update region itself.
    area = FromRect(box);
}

void TWIN_KRPlatformWindow::EndPaint()
{
    if (!fWindow)
        return;
    ClearPaintRegion();
    ::EndPaint(fWindow, &fPaint);
    // fDC outlives the paint, so a clip region left selected would cut off drawing done later.
    SelectClipRgn(fDC, nullptr);
}

// The context draws on this native window's device context, which ends with it.
void TWIN_KRPlatformWindow::DropWindowContext()
{
    ClearPaintRegion();
    fGraphicContext = nullptr;
}

// Deletes the region that BeginPaint created and clears the context's handle to it, so that a
// second call finds nothing to delete. It may be called without a context or a region.
void TWIN_KRPlatformWindow::ClearPaintRegion()
{
    if (auto* context = static_cast<TWIN_KRGraphicContext*>(fGraphicContext.Get())) {
        if (context->GetBaseClipRegion())
            DeleteObject(context->GetBaseClipRegion());
        context->SetBaseClipRegion(nullptr);
    }
}

// Makes the graphic context on first use and keeps it until DropWindowContext. The result is null
// while the window or its device context is missing, so callers check it.
TWIN_KRGraphicContext* TWIN_KRPlatformWindow::WindowContext()
{
    if (!fGraphicContext && fWindow && fDC) {
        TKRCountedPtr<TKRGraphicContext> made;
        KRNewWindowGraphicContext(&made, fDC, fWindow);
        fGraphicContext = made.Get();
    }
    return static_cast<TWIN_KRGraphicContext*>(fGraphicContext.Get());
}

// Fills the area with the button face colour and draws diagonals over it, each one pixel nearer
// the lower right corner, in a repeating shadow, highlight and face pattern.
void TWIN_KRPlatformWindow::DrawStandardBackground(const TKRRect& rect)
{
    if (!fDC)
        return;
    RECT r = ToRect(rect);
    FillRect(fDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    HPEN pens[3] = {CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)),
                    CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)),
                    CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE))};
    HGDIOBJ old = SelectObject(fDC, pens[0]);
    // The shorter side sets the number of lines. For (0, 0) to (10, 6) there are six: the first
    // runs from (9, 0) towards (0, 5), the second from (9, 1) towards (1, 5).
    for (int i = 0; rect.top + i < rect.bottom && rect.left + i < rect.right; ++i) {
        SelectObject(fDC, pens[i % 3]);
        MoveToEx(fDC, rect.right - 1, rect.top + i, nullptr);
        LineTo(fDC, rect.left + i, rect.bottom - 1);
    }
    // A pen must not be deleted while selected, so the old one goes back first.
    SelectObject(fDC, old);
    for (HPEN pen : pens)
        DeleteObject(pen);
}

void TWIN_KRPlatformWindow::ScreenToLocalRect(TKRRect& rect)
{
    if (!fWindow)
        return;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(fWindow, &corners[0]);
    ScreenToClient(fWindow, &corners[1]);
    rect = TKRRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

void TWIN_KRPlatformWindow::ScreenToLocalPoint(TKRPoint& point)
{
    if (!fWindow)
        return;
    POINT p = {point.x, point.y};
    ScreenToClient(fWindow, &p);
    point = TKRPoint(p.x, p.y);
}

void TWIN_KRPlatformWindow::LocalToScreenRect(TKRRect& rect)
{
    if (!fWindow)
        return;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClientToScreen(fWindow, &corners[0]);
    ClientToScreen(fWindow, &corners[1]);
    rect = TKRRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

void TWIN_KRPlatformWindow::LocalToScreenPoint(TKRPoint& point)
{
    if (!fWindow)
        return;
    POINT p = {point.x, point.y};
    ClientToScreen(fWindow, &p);
    point = TKRPoint(p.x, p.y);
}

void TWIN_KRPlatformWindow::GetBackgroundColor(TKRColorRGB16& color)
{
    if (!fDC) {
        TKRPlatformWindow::GetBackgroundColor(color);
        return;
    }
    const COLORREF c = GetBkColor(fDC);
    // Each 8-bit channel moves into the high byte of a 16-bit one: 192 becomes 49152 and 255
    // becomes 65280.
    color = TKRColorRGB16(static_cast<uint16_t>(GetRValue(c) * 256),
                          static_cast<uint16_t>(GetGValue(c) * 256),
                          static_cast<uint16_t>(GetBValue(c) * 256));
}

void TWIN_KRPlatformWindow::SpareHookC(uint32_t) {}
void TWIN_KRPlatformWindow::SpareHookD(uint32_t) {}
void TWIN_KRPlatformWindow::SpareHookF(uint32_t) {}
void TWIN_KRPlatformWindow::SetSizeState(uint32_t, uint32_t) {}
uint32_t TWIN_KRPlatformWindow::GetSizeState() { return KRSizeStateNormal; }

// Applies a new description. If the five fields compared here agree, the native window is kept and
// only what differs is updated; otherwise it is destroyed and made anew, and its handle and device
// context change.
void TWIN_KRPlatformWindow::SetWindowInfo(const TKRWindowInfo& info)
{
    const bool sameFrame = info.kind == fInfo.kind && info.closeBox == fInfo.closeBox &&
                           info.resizable == fInfo.resizable && info.floating == fInfo.floating &&
                           info.zoomBox == fInfo.zoomBox;
    if (sameFrame) {
        if (info.title != fInfo.title) {
            fInfo.title = info.title;
            SetTitle(info.title);
        }
        if (info.bounds != fInfo.bounds) {
            fInfo.bounds = info.bounds;
            SetBounds(info.bounds, 0);
        }
        if (info.limits != fInfo.limits)
            fInfo.limits = info.limits;
        if (info.resizeLimits != fInfo.resizeLimits)
            fInfo.resizeLimits = info.resizeLimits;
        if (info.sizeState != fInfo.sizeState)
            SetSizeState(info.sizeState, 0);
        if (info.growState != fInfo.growState)
            fInfo.growState = info.growState;
        return;
    }
    // Another kind or frame needs another native window; the list keeps its one entry.
    DropWindowContext();
    if (fWindow) {
        DestroyWindow(fWindow);
        fWindow = nullptr;
        fDC = nullptr;
    }
    // Create reads fInfo, so the new description goes in first. The replacement is made here and
    // not adopted, so fAdopted is cleared, and the destructor can then close a document through
    // the MDI client.
    fInfo = info;
    fCreated = false;
    fAdopted = false;
    fShowMaximized = false;
    Create();
}

// Hands out the window's one shared context, made on the first request, rather than a new one for
// each caller.
void TWIN_KRPlatformWindow::GetGraphicContext(TKRCountedPtr<IKRGraphicContext>& context)
{
    TKRCountedPtrOut<IKRGraphicContext> out(&context);
    out.Assign(WindowContext());
}

void* TWIN_KRPlatformWindow::GetDeviceContext() { return fDC; }

void TWIN_KRPlatformWindow::MoveToBack()
{
    if (fWindow)
        SetWindowPos(fWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Places this window directly below the given one in the stacking order. A null handle is the same
// value as HWND_TOP and puts it at the top.
void TWIN_KRPlatformWindow::MoveBehind(void* nativeWindow)
{
    if (fWindow)
        SetWindowPos(fWindow, static_cast<HWND>(nativeWindow), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Changes the stacking order only; BringToFront also shows, enables and activates the window.
void TWIN_KRPlatformWindow::BringToTop()
{
    if (fWindow)
        BringWindowToTop(fWindow);
}

// Takes the whole window's rectangle in screen coordinates and adds no frame, unlike SetBounds. A
// child is positioned within its parent's client area, so its corners are converted first.
void TWIN_KRPlatformWindow::MoveInParent(const TKRRect& rect)
{
    if (!fWindow)
        return;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (GetWindowLongW(fWindow, GWL_STYLE) & WS_CHILD) {
        if (HWND parent = GetParent(fWindow)) {
            ScreenToClient(parent, &corners[0]);
            ScreenToClient(parent, &corners[1]);
        }
    }
    MoveWindow(fWindow, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
               corners[1].y - corners[0].y, FALSE);
}

// Returns four frame widths packed in a rectangle, not an area. They come from the window itself
// through WM_NCCALCSIZE, so they follow its real style. A window of (0, 0) to (200, 150) with a
// client area of (4, 23) to (196, 146) gives 4, 23, 4 and 4.
void TWIN_KRPlatformWindow::GetWindowInsets(TKRRect& insets)
{
    insets.SetEmpty();
    if (!fWindow)
        return;
    RECT window = {0, 0, 0, 0}, parent = {0, 0, 0, 0};
    GetWindowRect(fWindow, &window);
    if (HWND container = GetAncestor(fWindow, GA_PARENT))
        GetWindowRect(container, &parent);
    // The result holds only differences between the two rectangles, so this shift cancels out of
    // it.
    OffsetRect(&window, -parent.left, -parent.top);
    RECT client = window;
    // With FALSE, the message takes the window rectangle in and leaves the client rectangle in its
    // place.
    SendMessageW(fWindow, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    insets = TKRRect(client.left - window.left, client.top - window.top,
                     window.right - client.right, window.bottom - client.bottom);
}

// Grows a client rectangle by the insets: with 4, 23, 4 and 4, (100, 100) to (300, 200) becomes
// (96, 77) to (304, 204). WindowToClientRect is the exact reverse.
void TWIN_KRPlatformWindow::ClientToWindowRect(TKRRect& rect)
{
    if (!fWindow)
        return;
    TKRRect insets;
    GetWindowInsets(insets);
    rect = TKRRect(rect.left - insets.left, rect.top - insets.top, rect.right + insets.right,
                   rect.bottom + insets.bottom);
}

void TWIN_KRPlatformWindow::WindowToClientRect(TKRRect& rect)
{
    if (!fWindow)
        return;
    TKRRect insets;
    GetWindowInsets(insets);
    rect = TKRRect(rect.left + insets.left, rect.top + insets.top, rect.right - insets.right,
                   rect.bottom - insets.bottom);
}

// Turns a framework exception into null. A native window that could not be made is no exception,
// so the result may also be an object whose native handle is null. The caller owns it.
TKRPlatformWindow* KRNewPlatformWindow(const TKRWindowInfo& info)
{
    try {
        return new TWIN_KRPlatformWindow(info);
    } catch (const TKRException&) {
        return nullptr;
    }
}

TKRPlatformWindow* KRFindWindowForHandle(HWND window)
{
    // The null check matters: a listed window has a null handle while SetWindowInfo replaces its
    // native window, and would otherwise match.
    if (!g_windows || !window)
        return nullptr;
    for (uint32_t i = 0; i < g_windows->GetCount(); ++i) {
        TKRPlatformWindow* w = (*g_windows)[i];
        if (w->GetNativeHandle() == window)
            return w;
    }
    return nullptr;
}

// Only an exact handle matches, so a point over a child control that is not itself a platform
// window gives null.
TKRPlatformWindow* KRFindWindowAtPoint(const TKRPoint& point)
{
    return KRFindWindowForHandle(WindowFromPoint(POINT{point.x, point.y}));
}

// Deletes the array but none of the windows in it.
void KRShutdownWindowList()
{
    delete g_windows;
    g_windows = nullptr;
}
