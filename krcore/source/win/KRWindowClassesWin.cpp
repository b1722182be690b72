// The window classes and their procedures, the main frame with its MDI client, and
// the monitors that desktop mode covers.
#include <windows.h>

#include <string>

#include "KREventLoop.h"
#include "KRPlatform.h"
#include "KRRunTimeLibraryWin.h"
#include "KRSupportLibraryWin.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"

void KRShutdownWindowList(); // TWIN_KRPlatformWindow.cpp

namespace {

HINSTANCE g_instance = nullptr;
// Set when CreateWindowExW returns in CreateFrame, so it is still null while the frame handles
// WM_CREATE. The frame's procedure clears it in WM_NCDESTROY.
HWND g_mainFrame = nullptr;
WNDPROC g_mdiClientProc = nullptr;
bool g_registered = false;
bool g_desktopMode = false;
HGLRC g_probeContext = nullptr;

TKRArray<TKRRect>* g_monitors = nullptr;
// The low 16 bits choose the monitors to cover, bit i for list index i. The high 16 name the main
// one, bit 16 for index 0. The default covers all 16 and makes index 0 the main monitor.
uint32_t g_monitorMask = 0x1FFFF;
bool g_maskChosen = false;
bool g_splitWide = false;

constexpr DWORD KRFrameStyle = 0x2CF0010;
constexpr DWORD KRClientStyle = 0x56000000;
constexpr UINT KRClassStyle = CS_DBLCLKS | CS_OWNDC;

// Converts a counted text, so no terminator enters the length. The empty case returns early
// because MultiByteToWideChar rejects a length of 0; a failed conversion gives an empty string as
// well.
std::wstring Wide(const TKRString& text)
{
    const int length = static_cast<int>(text.GetByteLength());
    if (length == 0)
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), length, nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.GetCString(), length, &w[0], n);
    return w;
}

// The dispatcher's verdict: true sends the message on to default processing.
bool Dispatch(LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int32_t r = 0;
    const bool pass = KRDispatchPlatformMessage(&r, window, message, static_cast<uint32_t>(wParam),
                                                static_cast<int32_t>(lParam));
    *result = r;
    return pass;
}

// The zeroed structure leaves the class without a cursor, so the system does not put a class
// cursor back at each mouse move.
void RegisterOne(const wchar_t* name, WNDPROC proc, UINT style, int windowExtra, HICON icon)
{
    WNDCLASSW wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowExtra;
    wc.hInstance = KRGetProgramInstance();
    wc.hIcon = icon;
    // A system colour used as a class brush has to be passed as its index plus 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// Asks once per process whether the frame's device context can hold an OpenGL
// context. The library comes from the system folder only.
void ProbeOpenGL(HWND frame)
{
    // Set only by a successful probe; after a failed one the next client window asks again.
    if (g_probeContext)
        return;
    HDC dc = GetDC(frame);
    if (!dc)
        return;
    SelectClipRgn(dc, nullptr);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = 40;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 32;
    const int chosen = ChoosePixelFormat(dc, &format);
    if (chosen && SetPixelFormat(dc, chosen, &format)) {
        if (HMODULE gl = KRLoadSystemLibrary(L"opengl32.dll")) {
            using CreateContext = HGLRC(WINAPI*)(HDC);
            using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
            using DeleteContext = BOOL(WINAPI*)(HGLRC);
            using ClearColor = void(WINAPI*)(float, float, float, float);
            auto create = reinterpret_cast<CreateContext>(KRGetProcAddress(gl, "wglCreateContext"));
            auto makeCurrent =
                reinterpret_cast<MakeCurrent>(KRGetProcAddress(gl, "wglMakeCurrent"));
            auto remove = reinterpret_cast<DeleteContext>(KRGetProcAddress(gl, "wglDeleteContext"));
            auto clear = reinterpret_cast<ClearColor>(KRGetProcAddress(gl, "glClearColor"));
            if (create && makeCurrent && remove && clear) {
                if (HGLRC context = create(dc)) {
                    // OpenGL calls act on the thread's current context, so the clear colour needs
                    // this first. The context is let go again before it is deleted.
                    makeCurrent(dc, context);
                    clear(0.0f, 0.0f, 0.0f, 0.0f);
                    makeCurrent(nullptr, nullptr);
                    remove(context);
                    // Kept only as the sign that the probe has been made.
                    g_probeContext = context;
                }
            }
        }
    }
    ReleaseDC(frame, dc);
}

// Runs inside the frame's WM_CREATE, while g_mainFrame is not yet set, so it works from the handle
// it is given. If the client cannot be created the frame still comes up, and KRGetMDIClient then
// returns null.
void CreateClient(HWND frame)
{
    // No window menu is kept up to date, and the system numbers the MDI children from 30000
    // upwards.
    CLIENTCREATESTRUCT create = {nullptr, 30000};
    HWND client =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"KRMDIClient", nullptr, KRClientStyle, 0, 0, 0, 0, frame,
                        reinterpret_cast<HMENU>(1), KRGetProgramInstance(), &create);
    if (!client)
        return;
    // Puts KRMDIClientWindowProc in front of the system's procedure and keeps the old one, which
    // still does the MDI work.
    g_mdiClientProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KRMDIClientWindowProc)));
    ProbeOpenGL(frame);
}

// The client area's edges count as inside.
bool CursorInClient(HWND frame)
{
    const TKRPoint p = KRInputMousePosition();
    POINT origin = {0, 0};
    ClientToScreen(frame, &origin);
    RECT client = {0, 0, 0, 0};
    GetClientRect(frame, &client);
    // GetClientRect starts at 0,0, so right and bottom are the width and height. With the origin
    // at 100 and a width of 800, x from 100 to 900 is inside.
    return p.x >= origin.x && p.x <= origin.x + client.right && p.y >= origin.y &&
           p.y <= origin.y + client.bottom;
}

// Looks the client up by class name each time, so there is no stored handle to go stale. The null
// test matters: FindWindowExW without a parent would search the desktop's windows.
HWND FrameClient(HWND frame)
{
    return frame ? FindWindowExW(frame, nullptr, L"KRMDIClient", nullptr) : nullptr;
}

HWND CreateFrame(const wchar_t* title, const RECT* placement)
{
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (placement) {
        x = placement->left;
        y = placement->top;
        width = placement->right - placement->left;
        height = placement->bottom - placement->top;
    }
    // The editor's support library sets itself up before the frame exists.
    if (KRIsEditorPlatform())
        KRLoadSupportLibrary();
    g_mainFrame = CreateWindowExW(WS_EX_ACCEPTFILES, L"KRMDIFRAME", title, KRFrameStyle, x, y,
                                  width, height, nullptr, nullptr, KRGetProgramInstance(), nullptr);
    return g_mainFrame;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        KRAddMonitorRect(TKRRect(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                                 info.rcMonitor.bottom),
                         (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
    return TRUE;
}

} // namespace

HINSTANCE KRGetProgramInstance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }
void KRSetProgramInstance(HINSTANCE instance) { g_instance = instance; }
HWND KRGetMainFrameWindow() { return g_mainFrame; }
void* KRGetProgramInstanceHandle() { return KRGetProgramInstance(); }
void* KRGetMainFrameHandle() { return g_mainFrame; }
void KRSetMainFrameWindow(HWND window) { g_mainFrame = window; }
HWND KRGetMDIClient() { return FrameClient(g_mainFrame); }
// The context itself is already deleted: the handle can be tested against null but not made
// current.
HGLRC KRGetOpenGLProbeContext() { return g_probeContext; }

void KRRegisterWindowClasses()
{
    if (g_registered)
        return;
    // Set before the work, so registration runs once at most and a failed class is not tried
    // again.
    g_registered = true;
    WNDCLASSW client = {};
    // KRMDIClient is a copy of the system's MDICLIENT class and keeps its procedure and window
    // bytes; style, cursor, background and name are replaced.
    if (GetClassInfoW(nullptr, L"MDICLIENT", &client)) {
        client.style = KRClassStyle;
        client.cbClsExtra = 0;
        client.hInstance = KRGetProgramInstance();
        client.hCursor = nullptr;
        client.hbrBackground =
            g_desktopMode ? nullptr
                          : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        client.lpszMenuName = nullptr;
        client.lpszClassName = L"KRMDIClient";
        RegisterClassW(&client);
    }
    RegisterOne(L"KRDialogWindowClass", KRDialogWindowProc, KRClassStyle, 4, nullptr);
    RegisterOne(L"KRFloatingPaletteClass", KRFloatingPaletteWindowProc, KRClassStyle, 12, nullptr);
    RegisterOne(L"KRDocumentWindowClass", KRDocumentWindowProc, KRClassStyle, 4, nullptr);
    RegisterOne(L"KREmbededWindowClass", KREmbeddedWindowProc, KRClassStyle, 4, nullptr);
    RegisterOne(L"KRMenuWindowClass", KRMenuWindowProc, KRClassStyle, 4, nullptr);
    RegisterOne(L"KRMDIFRAME", KRFrameWindowProc, CS_HREDRAW | CS_DBLCLKS, 0,
                LoadIconW(KRGetProgramInstance(), MAKEINTRESOURCEW(1)));
}

// Cases that return here keep the message from the framework's dispatcher. Those that break act
// first and then go through Dispatch, with default processing afterwards only if the dispatcher
// passes the message on.
LRESULT CALLBACK KRFrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateClient(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_NCDESTROY:
        // No stale handle is left behind as the frame.
        if (window == g_mainFrame)
            g_mainFrame = nullptr;
        break;
    case WM_ACTIVATE:
        KRActivateFloatingPalettes(LOWORD(wParam) != 0);
        break;
    case WM_CLOSE:
    case WM_QUERYENDSESSION: {
        // The framework decides; the frame is never destroyed by default processing.
        TKRPlatformEvent quit;
        quit.kind = 30;
        auto* answer = new TKRQuitEventData;
        quit.eventData = answer;
        KRCallFrameworkHandler(&quit);
        // Only the end-of-session query takes the answer as its result. WM_CLOSE returns 0
        // whatever the answer, which leaves the frame standing at this point.
        return message == WM_QUERYENDSESSION ? answer->mayQuit : 0;
    }
    case WM_SETCURSOR:
        // Answering 1 ends the cursor processing, so the current cursor stays as it is. Outside
        // the client area the message goes on to the dispatcher.
        if (CursorInClient(window))
            return 1;
        break;
    case WM_INITMENU: {
        TKRPlatformEvent opening;
        opening.kind = 38;
        KRCallFrameworkHandler(&opening);
        return 0;
    }
    case WM_APP:
        // A second start: a minimized frame comes back.
        if (g_mainFrame && (GetWindowLongW(g_mainFrame, GWL_STYLE) & WS_MINIMIZE))
            ShowWindow(g_mainFrame, SW_RESTORE);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    // An MDI frame needs DefFrameProcW in place of DefWindowProcW, together with the client's
    // handle, which is null until the client exists.
    if (Dispatch(&result, window, message, wParam, lParam))
        return DefFrameProcW(window, FrameClient(window), message, wParam, lParam);
    return result;
}

LRESULT CALLBACK KRMDIClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Outside desktop mode nothing of the framework draws the client area: it is
    // erased with its class's brush, or it would show whatever was there before.
    if (message == WM_ERASEBKGND && !g_desktopMode && g_mdiClientProc)
        return CallWindowProcW(g_mdiClientProc, window, message, wParam, lParam);
    LRESULT result = 0;
    if (Dispatch(&result, window, message, wParam, lParam) && g_mdiClientProc)
        return CallWindowProcW(g_mdiClientProc, window, message, wParam, lParam);
    return result;
}

// This procedure and those for palettes and menus work alike: the dispatcher sees each message
// first, and DefWindowProcW gets what it passes on.
LRESULT CALLBACK KRDialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Dispatch(&result, window, message, wParam, lParam))
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

LRESULT CALLBACK KRFloatingPaletteWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    LRESULT result = 0;
    if (Dispatch(&result, window, message, wParam, lParam))
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

LRESULT CALLBACK KRMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Dispatch(&result, window, message, wParam, lParam))
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

// An MDI child must end in DefMDIChildProcW, which handles its activation, sizing and maximizing
// within the client.
LRESULT CALLBACK KRDocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Dispatch(&result, window, message, wParam, lParam))
        return DefMDIChildProcW(window, message, wParam, lParam);
    return result;
}

LRESULT CALLBACK KREmbeddedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // DefWindowProcW validates the window on WM_PAINT; an area left invalid would bring the
    // message back again and again.
    const bool pass = Dispatch(&result, window, message, wParam, lParam);
    // Its paint is always validated, whoever drew it.
    if (pass || message == WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    return result;
}

// A second call returns the existing frame and ignores both arguments. This path leaves
// g_desktopMode as it is.
HWND KRMakeMainFrame(const wchar_t* title, const RECT* placement)
{
    if (g_mainFrame)
        return g_mainFrame;
    KRRegisterWindowClasses();
    if (HWND frame = CreateFrame(title, placement)) {
        ShowWindow(frame, SW_SHOW);
        return frame;
    }
    return nullptr;
}

// Null is not a sign of failure alone: outside desktop mode the frame is made and shown, yet null
// is returned. Only desktop mode gives a window object, and it wraps the MDI client rather than
// the frame.
TKRPlatformWindow* KRCreateMainFrameWindow(const TKRString& title, bool fullScreen,
                                           TKRRect* savedRect, bool desktopMode)
{
    // Comes first because registration picks the client's background from the mode, once, and each
    // erase of the client reads it.
    g_desktopMode = desktopMode;
    KRRegisterWindowClasses();
    if (g_mainFrame)
        return nullptr;
    const std::wstring text = Wide(title);
    HWND frame = CreateFrame(text.c_str(), nullptr);
    if (!frame)
        return nullptr;
    if (!desktopMode) {
        ShowWindow(frame, SW_SHOW);
        return nullptr;
    }
    KRSetMainFrameFullScreen(fullScreen, savedRect);
    HWND client = KRGetMDIClient();
    return client ? new TWIN_KRPlatformWindow(client) : nullptr;
}

// savedRect works both ways: entering full screen stores the frame's rectangle in it, and leaving
// takes the rectangle from it. Null skips that step. Without a frame nothing happens.
void KRSetMainFrameFullScreen(bool fullScreen, TKRRect* savedRect)
{
    HWND frame = g_mainFrame;
    if (!frame)
        return;
    HWND client = KRGetMDIClient();
    const LONG style = GetWindowLongW(frame, GWL_STYLE);
    const LONG frameBits = WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
    if (!fullScreen) {
        ShowWindow(frame, SW_HIDE);
        SetWindowRgn(frame, nullptr, FALSE);
        // With TRUE the system menu goes back to its default, which returns the commands that full
        // screen deletes.
        GetSystemMenu(frame, TRUE);
        SetWindowLongW(frame, GWL_STYLE, (style | frameBits) & ~static_cast<LONG>(WS_POPUP));
        if (client)
            SetWindowLongW(client, GWL_EXSTYLE,
                           GetWindowLongW(client, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        if (savedRect)
            MoveWindow(frame, savedRect->left, savedRect->top,
                       savedRect->right - savedRect->left + 1,
                       savedRect->bottom - savedRect->top + 1, TRUE);
        ShowWindow(frame, SW_RESTORE);
        return;
    }
    // The frame is fitted to the monitors below, so the commands that would move or resize it are
    // removed.
    if (HMENU menu = GetSystemMenu(frame, FALSE)) {
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    }
    RECT work = {0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (savedRect) {
        RECT r = {0, 0, 0, 0};
        GetWindowRect(frame, &r);
        *savedRect = TKRRect(r.left, r.top, r.right, r.bottom);
    }
    ShowWindow(frame, SW_HIDE);
    SetWindowLongW(frame, GWL_STYLE, style & ~frameBits);
    if (client)
        SetWindowLongW(client, GWL_EXSTYLE,
                       GetWindowLongW(client, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_CLIENTEDGE));
    TKRArray<TKRRect> monitors;
    KRGetMonitorRects(monitors, false);
    const uint32_t count = monitors.GetCount();
    if (count < 2) {
        RECT r = work;
        if (count == 1)
            r = RECT{monitors[0].left, monitors[0].top, monitors[0].right, monitors[0].bottom};
        ShowWindow(frame, SW_RESTORE);
        MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    } else {
        // CombineRgn needs an existing region as its target, so the union starts from an empty
        // one.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (uint32_t i = 0; i < count; ++i) {
            const TKRRect& m = monitors[i];
            HRGN part = CreateRectRgn(m.left, m.top, m.right, m.bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        // A window region is measured from the window's own corner. Monitors -1280,0,0,1024 and
        // 0,0,1920,1080 give the box -1280,0,1920,1080: the region moves right by 1280, and the
        // window is 3200 by 1080 at -1280,0. The strip below the first monitor stays outside the
        // region.
        RECT box = {0, 0, 0, 0};
        GetRgnBox(region, &box);
        OffsetRgn(region, -box.left, -box.top);
        SetWindowPos(frame, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                     SWP_NOZORDER);
        // The window owns the region from here on.
        if (!SetWindowRgn(frame, region, TRUE))
            DeleteObject(region);
    }
    ShowWindow(frame, SW_SHOW);
}

void KRGetMainFrameRect(TKRRect& rect)
{
    RECT r = {0, 0, 0, 0};
    if (g_mainFrame)
        GetWindowRect(g_mainFrame, &r);
    rect = TKRRect(r.left, r.top, r.right, r.bottom);
}

uint32_t KRGetMainFrameState()
{
    if (g_mainFrame && IsIconic(g_mainFrame))
        return KRSizeStateMinimized;
    if (g_mainFrame && IsZoomed(g_mainFrame))
        return KRSizeStateMaximized;
    return KRSizeStateNormal;
}

void KRMinimizeMainFrame()
{
    if (g_mainFrame)
        ShowWindow(g_mainFrame, SW_MINIMIZE);
}

void KRRestoreMainFrame()
{
    // The restore is kept for a minimized frame, as it would shrink a maximized one to its normal
    // size.
    if (g_mainFrame)
        ShowWindow(g_mainFrame, IsIconic(g_mainFrame) ? SW_RESTORE : SW_SHOW);
}

// Gives a client rectangle, so it starts at 0,0 and says nothing of the position on the screen.
// False means that the rectangle is empty, as it is without a frame.
bool KRGetScreenBounds(TKRRect& rect, bool wholeDesktop)
{
    HWND window = wholeDesktop ? GetDesktopWindow() : g_mainFrame;
    RECT r = {0, 0, 0, 0};
    if (window)
        GetClientRect(window, &r);
    rect = TKRRect(r.left, r.top, r.right, r.bottom);
    return r.right > r.left && r.bottom > r.top;
}

// WM_NCACTIVATE redraws a palette's title bar as active or inactive without moving the activation
// itself.
void KRActivateFloatingPalettes(bool active)
{
    TKRArray<TKRPlatformWindow*>* windows = KRGetPlatformWindowList();
    if (!windows)
        return;
    for (uint32_t i = 0; i < windows->GetCount(); ++i) {
        TKRPlatformWindow* w = (*windows)[i];
        if (w->GetWindowInfo().kind == KRWindowKindFloating && w->GetNativeHandle())
            SendMessageW(static_cast<HWND>(w->GetNativeHandle()), WM_NCACTIVATE, active, 0);
    }
}

void KREnumerateMonitors()
{
    // A list filled again starts empty: the monitors of an earlier fill may be gone.
    if (g_monitors)
        g_monitors->SetCount(0);
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, 0);
}

void KRAddMonitorRect(const TKRRect& rect, bool primary)
{
    if (!g_monitors)
        g_monitors = new TKRArray<TKRRect>;
    // Taken before the append, so of a split primary monitor the first half becomes the main one.
    // Index 1 turns the default mask into 0x2FFFF, with bit 17 in place of bit 16. An index of 16
    // or more has no bit.
    const uint32_t index = g_monitors->GetCount();
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // A monitor of 3840 by 1080 is split at 1920, as 3840 exceeds 2160; one of exactly two to one
    // stays whole. The halves share the middle value because a rectangle's right edge lies just
    // outside it.
    if (g_splitWide && width > 2 * height) {
        const int32_t middle = (rect.left + rect.right) / 2;
        g_monitors->Append(TKRRect(rect.left, rect.top, middle, rect.bottom));
        g_monitors->Append(TKRRect(middle, rect.top, rect.right, rect.bottom));
    } else if (g_splitWide && height > width) {
        const int32_t middle = (rect.top + rect.bottom) / 2;
        g_monitors->Append(TKRRect(rect.left, rect.top, rect.right, middle));
        g_monitors->Append(TKRRect(rect.left, middle, rect.right, rect.bottom));
    } else {
        g_monitors->Append(rect);
    }
    // The primary monitor is the main one unless the program chose.
    if (primary && !g_maskChosen && index < 16)
        g_monitorMask = (g_monitorMask & 0xFFFF) | (1u << (16 + index));
}

// Replaces both halves of the mask, and from then on a primary monitor added later no longer
// changes it.
void KRSetMonitorMask(uint32_t mask)
{
    g_monitorMask = mask;
    g_maskChosen = true;
}

uint32_t KRGetMonitorMask() { return g_monitorMask; }
// Applies to monitors added afterwards; those already listed stay as they are.
void KRSetSplitWideMonitors(bool split) { g_splitWide = split; }

void KRGetMainMonitorRect(TKRRect& rect)
{
    uint32_t index = 0;
    // The lowest set bit of the upper half wins. One beyond the list falls back on index 0: with
    // mask 0x40001 and two monitors, index 2 becomes 0. An empty list gives an empty rectangle.
    for (uint32_t bit = 16; bit < 32; ++bit)
        if (g_monitorMask & (1u << bit)) {
            index = bit - 16;
            break;
        }
    const uint32_t count = g_monitors ? g_monitors->GetCount() : 0;
    if (index >= count)
        index = 0;
    if (count == 0) {
        rect.SetEmpty();
        return;
    }
    rect = (*g_monitors)[index];
}

// Replaces what the array held. The mask has bits for indexes 0 to 15 only, so later monitors are
// given only when all is true.
void KRGetMonitorRects(TKRArray<TKRRect>& rects, bool all)
{
    rects.SetCount(0);
    const uint32_t count = g_monitors ? g_monitors->GetCount() : 0;
    for (uint32_t i = 0; i < count; ++i)
        if (all || (i < 16 && (g_monitorMask & (1u << i))))
            rects.Append((*g_monitors)[i]);
}

// With the pointer null, later queries see an empty list and KRAddMonitorRect would start a new
// one.
void KRShutdownWindows()
{
    delete g_monitors;
    g_monitors = nullptr;
    KRShutdownWindowList();
}
