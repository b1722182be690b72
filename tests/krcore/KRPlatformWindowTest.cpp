// Platform windows of every kind, the window classes, the main frame and monitors.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "TWIN_KRGraphicContext.h"
#include "TWIN_KRPlatformEvent.h"
#include "TWIN_KRPlatformWindow.h"
#include "support/KRDispatchWindow.h"
#include "support/KRScriptedInput.h"

namespace {

// Drives real native windows through the platform layer and checks the results with plain Win32
// calls. The fixture makes sure a main frame and its MDI client exist, and the frame outlives each
// fixture test, so later tests share it. Tests that need a state without a frame, window list or
// monitors clear it themselves first. Checks that need framework events post a start event, run
// their body inside the event loop and read what the handler recorded there. Monitor tests work on
// a list of rectangles and reset it at both ends.
std::wstring ClassOf(HWND w)
{
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

std::wstring TitleOf(HWND w)
{
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 256);
    return text;
}

// Frames, not markers: only the main frame accepts dropped files.
BOOL CALLBACK CountFrames(HWND w, LPARAM count)
{
    if (ClassOf(w) == L"KRMDIFRAME" && (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        ++*reinterpret_cast<int*>(count);
    // TRUE keeps the enumeration going, so a second frame would be counted too.
    return TRUE;
}

HWND Handle(TKRPlatformWindow* w) { return static_cast<HWND>(w->GetNativeHandle()); }

// Goes through the whole list instead of stopping at the first match, so a window listed twice
// gives 2. A null list, as there is before the first window, gives 0.
int CountListed(const TKRPlatformWindow* w)
{
    TKRArray<TKRPlatformWindow*>* list = KRGetPlatformWindowList();
    int n = 0;
    for (uint32_t i = 0; list && i < list->GetCount(); ++i)
        n += (*list)[i] == w;
    return n;
}

// Ends the main frame and what its end leaves in the queue.
void DestroyMainFrame()
{
    if (HWND frame = KRGetMainFrameWindow())
        DestroyWindow(frame);
    MSG m;
    // PM_REMOVE does not take WM_PAINT out of the queue while the window has an update region. The
    // messages are not dispatched here, so without ValidateRect the same paint would come back and
    // the loop would not end.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_PAINT)
            ValidateRect(m.hwnd, nullptr);
}

// The default bounds make a client area 200 wide and 100 high. Size state and visibility keep the
// record's defaults, and a test that needs others sets them on the returned copy.
TKRWindowInfo Info(uint32_t kind, const char* title = "t",
                   TKRRect bounds = TKRRect(40, 60, 240, 160))
{
    TKRWindowInfo info;
    info.kind = kind;
    info.title = title;
    info.bounds = bounds;
    return info;
}

using Owned = std::unique_ptr<TKRPlatformWindow>;

// The frame is not destroyed between tests, so a test that changes its state must leave it usable
// for the next one. Windows held in Owned locals are gone before TearDown runs.
class PlatformWindows : public testing::Test {
protected:
    void SetUp() override
    {
        TKRString255 title("Frame");
        // Once a frame exists this call makes nothing and answers null. The result is therefore
        // ignored, and the getters below tell whether a frame is there.
        KRCreateMainFrameWindow(title, false, nullptr, false);
        ASSERT_NE(KRGetMainFrameWindow(), nullptr);
        ASSERT_NE(KRGetMDIClient(), nullptr);
    }
    void TearDown() override
    {
        MSG m;
        // Messages left behind would otherwise be handled by the event loop of a later test.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_PAINT)
                ValidateRect(m.hwnd, nullptr);
    }
};

TEST_F(PlatformWindows, TheSevenClassesAreRegisteredOnce)
{
    struct Case {
        const wchar_t* name;
        UINT style;
        int extra;
    };
    // Six of the seven classes have fixed values. The seventh, KRMDIClient, is checked after the
    // loop because its extra bytes depend on the system's own class.
    const Case cases[] = {
        {L"KRDialogWindowClass", 0x28, 4},   {L"KRFloatingPaletteClass", 0x28, 12},
        {L"KRDocumentWindowClass", 0x28, 4}, {L"KREmbededWindowClass", 0x28, 4},
        {L"KRMenuWindowClass", 0x28, 4},     {L"KRMDIFRAME", 0x0A, 0},
    };
    HINSTANCE instance = KRGetProgramInstance();
    for (const Case& c : cases) {
        WNDCLASSW wc = {};
        ASSERT_TRUE(GetClassInfoW(instance, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.style, c.style) << c.name;
        EXPECT_EQ(wc.cbWndExtra, c.extra) << c.name;
        EXPECT_EQ(wc.cbClsExtra, 0) << c.name;
        // With a class cursor Windows would put that cursor back whenever the mouse moves over the
        // window, undoing one the program had set.
        EXPECT_EQ(wc.hCursor, nullptr) << c.name;
        // Windows takes a system colour as a class brush when 1 is added to it, which keeps colour
        // 0 apart from a null brush.
        EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) << c.name;
    }
    WNDCLASSW system = {}, client = {};
    ASSERT_TRUE(GetClassInfoW(nullptr, L"MDICLIENT", &system));
    ASSERT_TRUE(GetClassInfoW(instance, L"KRMDIClient", &client));
    EXPECT_EQ(client.style, 0x28u);
    // The system's MDI client procedure keeps its own data in the window's extra bytes, so a class
    // built on it needs the same number of them.
    EXPECT_EQ(client.cbWndExtra, system.cbWndExtra);
    EXPECT_EQ(client.hCursor, nullptr);
    KRRegisterWindowClasses(); // a second call changes nothing
    EXPECT_TRUE(GetClassInfoW(instance, L"KRMDIFRAME", &client));
}

TEST_F(PlatformWindows, TheFrameHoldsItsClientAndASecondRequestMakesNothing)
{
    HWND frame = KRGetMainFrameWindow();
    HWND client = KRGetMDIClient();
    EXPECT_EQ(ClassOf(frame), L"KRMDIFRAME");
    // Masking first and comparing with the mask asks that all these bits are set and leaves the
    // others free, since Windows changes some style bits itself.
    EXPECT_EQ(GetWindowLongW(frame, GWL_STYLE) & 0x2CF0010, 0x2CF0010);
    EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_EQ(GetParent(client), frame);
    EXPECT_EQ(GetWindowLongW(client, GWL_STYLE) & 0x56000000, 0x56000000);
    EXPECT_TRUE(GetWindowLongW(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetDlgCtrlID(client), 1);
    // Subclassed: its messages pass the dispatcher.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(client, GWLP_WNDPROC)),
              KRMDIClientWindowProc);
    // Nothing of the framework draws the client outside desktop mode: it erases itself.
    HDC dc = GetDC(client);
    // A nonzero answer to WM_ERASEBKGND means the background has been erased, while 0 would leave
    // it marked for erasing.
    EXPECT_NE(SendMessageW(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(client, dc);

    TKRString255 title("Another");
    // The refusal shows in the null answer, and the checks below make sure that the existing frame
    // kept its handle and its title.
    EXPECT_EQ(KRCreateMainFrameWindow(title, false, nullptr, false), nullptr);
    EXPECT_EQ(KRGetMainFrameWindow(), frame);
    EXPECT_NE(TitleOf(frame), L"Another");
    // A stray second frame would not show through KRGetMainFrameWindow, so the thread's top-level
    // windows are counted as well.
    int frames = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountFrames, reinterpret_cast<LPARAM>(&frames));
    EXPECT_EQ(frames, 1);
}

TEST_F(PlatformWindows, TheFrameComesUpWhenOpenGLCannot)
{
    // Without a display no pixel format has OpenGL, so the probe fails here.
    HDC dc = GetDC(KRGetMainFrameWindow());
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    const bool glPossible = ChoosePixelFormat(dc, &format) != 0;
    ReleaseDC(KRGetMainFrameWindow(), dc);
    // The check goes one way. A pixel format with OpenGL does not promise that a context can be
    // made, so nothing is asked of the probe when one is found.
    if (!glPossible) {
        EXPECT_EQ(KRGetOpenGLProbeContext(), nullptr);
    }
    EXPECT_TRUE(IsWindow(KRGetMainFrameWindow()));
    EXPECT_NE(KRGetMDIClient(), nullptr);
}

TEST_F(PlatformWindows, EachKindGetsItsClassAndStyles)
{
    struct Case {
        uint32_t kind;
        const wchar_t* className;
        LONG style;
        LONG exStyle;
        const wchar_t* title;
    };
    // Kinds 4 and 6 come up with a single space as title although the record asks for "t". The
    // styles listed are the bits that must be present, not the complete style.
    const Case cases[] = {
        {1, L"KRFloatingPaletteClass", static_cast<LONG>(0x84CC1200), WS_EX_TOOLWINDOW, L"t"},
        {2, L"KRDialogWindowClass", static_cast<LONG>(0x80C80000), WS_EX_DLGMODALFRAME, L"t"},
        {3, L"KRDocumentWindowClass", WS_CHILD, WS_EX_MDICHILD, L"t"},
        {4, L"KRMenuWindowClass", static_cast<LONG>(0x80880000), WS_EX_TOPMOST, L" "},
        {6, L"KREmbededWindowClass", 0x44000000, 0, L" "},
    };
    HWND frame = KRGetMainFrameWindow();
    for (const Case& c : cases) {
        // The window is destroyed at the end of each pass, so no kind is tested beside a window of
        // the one before.
        Owned w(KRNewPlatformWindow(Info(c.kind)));
        ASSERT_TRUE(w && w->IsCreated()) << c.kind;
        HWND h = Handle(w.get());
        EXPECT_EQ(ClassOf(h), c.className) << c.kind;
        EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & c.style, c.style) << c.kind;
        EXPECT_EQ(GetWindowLongW(h, GWL_EXSTYLE) & c.exStyle, c.exStyle) << c.kind;
        EXPECT_EQ(TitleOf(h), c.title) << c.kind;
        EXPECT_EQ(KRFindWindowForHandle(h), w.get()) << c.kind;
        EXPECT_EQ(CountListed(w.get()), 1) << c.kind;
        EXPECT_FALSE(IsWindowVisible(h)) << "shown only when asked: " << c.kind;
        // Kinds 3 and 6 are child windows and have a parent. The others are top-level windows,
        // tied to the frame as their owner, so they are asked with GW_OWNER.
        switch (c.kind) {
        case 3:
            EXPECT_EQ(GetParent(h), KRGetMDIClient());
            break;
        case 6:
            EXPECT_EQ(GetParent(h), frame);
            // The MDI client already has identifier 1 among the frame's children, so embedded
            // windows start at 2.
            EXPECT_GE(GetDlgCtrlID(h), 2);
            break;
        default:
            EXPECT_EQ(GetWindow(h, GW_OWNER), frame) << c.kind;
            break;
        }
        // The window's own device context draws with a transparent background.
        EXPECT_EQ(GetBkMode(static_cast<HDC>(w->GetDeviceContext())), TRANSPARENT) << c.kind;
    }

    // A kind without a native window still gives an object, so a caller must ask IsCreated and not
    // just test the pointer. Such an object stays out of the window list.
    Owned none(KRNewPlatformWindow(Info(5)));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsCreated());
    EXPECT_EQ(none->GetNativeHandle(), nullptr);
    EXPECT_EQ(CountListed(none.get()), 0);
    none->ShowWindow(true, true); // nothing to show, nothing happens
    EXPECT_FALSE(none->IsVisible());
}

// The record's bounds are the client area on the screen, whatever frame the kind has: a
// dialog's frame is thinner than a sizing one and a palette's caption smaller.
TEST_F(PlatformWindows, TheBoundsAreTheClientAreaOfEveryFramedKind)
{
    for (const uint32_t kind : {KRWindowKindFloating, KRWindowKindDialog}) {
        SCOPED_TRACE(kind);
        Owned window(KRNewPlatformWindow(Info(kind, "w", TKRRect(100, 120, 300, 220))));
        ASSERT_TRUE(window->IsCreated());
        TKRRect client;
        window->GetClientRect(client);
        EXPECT_EQ(client, TKRRect(100, 120, 300, 220));
        RECT r;
        GetWindowRect(Handle(window.get()), &r);
        // The client area starts at 120, so the window's top must lie above 110, which leaves at
        // least 11 pixels for frame and caption.
        EXPECT_LT(r.top, 120 - 10); // a caption above it
    }
}

// The insets turn a client rectangle into the window's and back.
TEST_F(PlatformWindows, TheInsetsTurnAClientRectangleIntoTheWindowsAndBack)
{
    Owned dialog(KRNewPlatformWindow(Info(2, "d", TKRRect(100, 120, 300, 220))));
    ASSERT_TRUE(dialog->IsCreated());
    RECT r;
    GetWindowRect(Handle(dialog.get()), &r);
    auto* win = static_cast<TWIN_KRPlatformWindow*>(dialog.get());
    TKRRect insets;
    win->GetWindowInsets(insets);
    RECT client;
    GetClientRect(Handle(dialog.get()), &client);
    // GetClientRect starts at 0, 0, so its right and bottom are the client's width and height.
    // With a client 200 wide, the window must be 200 plus the left and right insets wide.
    EXPECT_EQ(insets.left + insets.right + client.right, r.right - r.left);
    EXPECT_EQ(insets.top + insets.bottom + client.bottom, r.bottom - r.top);
    TKRRect area(10, 20, 110, 70);
    // The round trip shows that the two conversions undo each other, while the sums above tie the
    // insets to the real window.
    win->ClientToWindowRect(area);
    win->WindowToClientRect(area);
    EXPECT_EQ(area, TKRRect(10, 20, 110, 70));
    // SetBounds takes the client area in screen coordinates, just as the record does at creation,
    // so the same rectangle is read back below.
    dialog->SetBounds(TKRRect(50, 60, 250, 160), 0);
    TKRRect screen;
    dialog->GetClientRect(screen);
    EXPECT_EQ(screen, TKRRect(50, 60, 250, 160));
    TKRRect content;
    dialog->GetContentBounds(content);
    // Content bounds start at 0, 0 and keep the size alone: 250 - 50 is 200 and 160 - 60 is 100.
    EXPECT_EQ(content, TKRRect(0, 0, 200, 100));
    TKRPoint p(60, 70);
    dialog->ScreenToLocalPoint(p);
    // The client area now begins at (50, 60), so the screen point (60, 70) is (10, 10) inside it.
    EXPECT_EQ(p, TKRPoint(10, 10));
    dialog->LocalToScreenPoint(p);
    EXPECT_EQ(p, TKRPoint(60, 70));
}

TEST_F(PlatformWindows, ADialogKeepsOnlyMoveAndCloseInItsSystemMenu)
{
    Owned dialog(KRNewPlatformWindow(Info(2)));
    // FALSE gives the menu as it now stands for this window. TRUE would put the standard menu back
    // and undo the removals being checked.
    HMENU menu = GetSystemMenu(Handle(dialog.get()), FALSE);
    ASSERT_NE(menu, nullptr);
    // GetMenuState answers -1 for a command that the menu does not hold, which tells a removed
    // item from one that is merely greyed.
    for (UINT gone :
         {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_TASKLIST})
        EXPECT_EQ(GetMenuState(menu, gone, MF_BYCOMMAND), static_cast<UINT>(-1)) << gone;
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    const int n = GetMenuItemCount(menu);
    ASSERT_GT(n, 0);
    bool previous = true; // a separator first would follow nothing
    // Taking commands out can leave separators first, last or side by side. The loop finds a
    // leading or doubled one, and the check after it finds one at the end.
    for (int i = 0; i < n; ++i) {
        const bool separator = (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        EXPECT_FALSE(separator && previous) << "separator at " << i;
        previous = separator;
    }
    EXPECT_FALSE(previous) << "a separator ends the menu";
}

TEST_F(PlatformWindows, ShowingActivatesAndHidingDisables)
{
    Owned dialog(KRNewPlatformWindow(Info(2)));
    HWND h = Handle(dialog.get());
    EXPECT_FALSE(IsWindowEnabled(h) && IsWindowVisible(h));
    dialog->ShowWindow(true, true);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(IsWindowEnabled(h));
    EXPECT_TRUE(dialog->IsVisible());
    dialog->ShowWindow(false, true);
    EXPECT_FALSE(IsWindowVisible(h));
    // Hiding also disables the window, so showing it has to enable it again. Both values of the
    // second argument must do that.
    EXPECT_FALSE(IsWindowEnabled(h));
    dialog->ShowWindow(true, false);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(IsWindowEnabled(h));

    TKRWindowInfo maximized = Info(3);
    maximized.sizeState = KRSizeStateMaximized;
    maximized.initiallyVisible = 1;
    Owned document(KRNewPlatformWindow(maximized));
    ASSERT_TRUE(document->IsCreated());
    EXPECT_TRUE(IsZoomed(Handle(document.get())));
    BOOL isMaximized = FALSE;
    // WM_MDIGETACTIVE answers the active child and writes its maximized state through the pointer
    // in lParam.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(KRGetMDIClient(), WM_MDIGETACTIVE, 0,
                                                  reinterpret_cast<LPARAM>(&isMaximized))),
              Handle(document.get()))
        << "a shown document is the active child";
    // A document made while the active child is maximized comes up maximized too.
    TKRWindowInfo second = Info(3, "second");
    second.initiallyVisible = 1;
    // The second record sets no size state, so the maximized state can come only from the active
    // child. The first document must therefore still be alive here.
    Owned follower(KRNewPlatformWindow(second));
    EXPECT_TRUE(IsZoomed(Handle(follower.get())));
}

TEST_F(PlatformWindows, HidingAMinimizedDocumentKeepsItsRestoredRectangle)
{
    TKRWindowInfo info = Info(3, "m", TKRRect(30, 40, 330, 240));
    info.sizeState = KRSizeStateMinimized;
    info.initiallyVisible = 1;
    Owned document(KRNewPlatformWindow(info));
    ASSERT_TRUE(document->IsCreated());
    HWND h = Handle(document.get());
    EXPECT_TRUE(IsIconic(h));
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement needs the length filled in beforehand and fails without it.
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(h, &placement));
    const RECT normal = placement.rcNormalPosition;
    // The restored rectangle has to differ from the one asked for. If they were equal, the last
    // check could not tell bounds saved on hiding from bounds that were never touched.
    ASSERT_NE(TKRRect(normal.left, normal.top, normal.right, normal.bottom),
              TKRRect(30, 40, 330, 240));
    document->ShowWindow(false, true);
    EXPECT_FALSE(IsWindowVisible(h));
    // The record takes the rectangle the document would be restored to, not the place of its icon,
    // so showing it later does not have to start from the minimized size.
    EXPECT_EQ(document->GetWindowInfo().bounds,
              TKRRect(normal.left, normal.top, normal.right, normal.bottom));
}

TEST_F(PlatformWindows, AWindowInfoChangesTheWindowInPlaceOrRemakesIt)
{
    Owned w(KRNewPlatformWindow(Info(2, "first")));
    HWND first = Handle(w.get());
    TKRWindowInfo renamed = w->GetWindowInfo();
    renamed.title = "second";
    w->SetWindowInfo(renamed);
    // A new title alone keeps the native window, so handles held elsewhere stay good.
    EXPECT_EQ(Handle(w.get()), first);
    EXPECT_EQ(TitleOf(first), L"second");
    TKRString255 title;
    w->GetTitle(title);
    EXPECT_STREQ(title.GetCString(), "second");

    TKRWindowInfo palette = renamed;
    palette.kind = KRWindowKindFloating;
    // Another kind needs another window class, which Windows cannot change on an existing window.
    // The native window is replaced while the platform object stays the same, so a handle read
    // before this call is stale after it.
    w->SetWindowInfo(palette);
    HWND second = Handle(w.get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(ClassOf(second), L"KRFloatingPaletteClass");
    TKRWindowInfo menu = palette;
    menu.kind = KRWindowKindMenu;
    w->SetWindowInfo(menu);
    HWND third = Handle(w.get());
    EXPECT_EQ(ClassOf(third), L"KRMenuWindowClass");
    // Two replacements later the object must still be listed once, under its newest handle.
    EXPECT_EQ(CountListed(w.get()), 1);
    EXPECT_EQ(KRFindWindowForHandle(third), w.get());
    EXPECT_EQ(KRFindWindowForHandle(second), nullptr);

    w.reset();
    EXPECT_FALSE(IsWindow(third));
    // Neither replacing nor deleting may leave an old handle that still leads to the deleted
    // object.
    for (HWND former : {first, second, third})
        EXPECT_EQ(KRFindWindowForHandle(former), nullptr);
}

TEST_F(PlatformWindows, OnlyListedWindowsAreFound)
{
    // This window does not come from KRNewPlatformWindow, so looking it up must give null and not
    // some platform object.
    KRDispatchWindow foreign(L"KRTestForeignWindow");
    EXPECT_EQ(KRFindWindowForHandle(foreign.Get()), nullptr);
    EXPECT_EQ(KRFindWindowForHandle(KRGetMainFrameWindow()), nullptr);
    EXPECT_EQ(KRFindWindowForHandle(nullptr), nullptr);
    Owned dialog(KRNewPlatformWindow(Info(2, "p", TKRRect(400, 300, 500, 380))));
    dialog->ShowWindow(true, true);
    // The point is the middle of the client area, which runs from 400 to 500 across and from 300
    // to 380 down.
    EXPECT_EQ(KRFindWindowAtPoint(TKRPoint(450, 340)), dialog.get());
}

TEST(PlatformWindowList, NothingIsFoundBeforeTheFirstWindow)
{
    // Shutting down drops the window list, so the test does not depend on which tests ran before
    // it.
    KRShutdownWindows();
    ASSERT_EQ(KRGetPlatformWindowList(), nullptr);
    KRDispatchWindow plain(L"KRTestBeforeAnyWindow");
    EXPECT_EQ(KRFindWindowForHandle(plain.Get()), nullptr);
}

TEST(PlatformWindowList, ADocumentBeforeAnyFrameMakesTheFrameFirst)
{
    // A frame left by the fixture tests would hide the case, as the document would simply use it.
    DestroyMainFrame();
    ASSERT_EQ(KRGetMainFrameWindow(), nullptr);
    Owned document(KRNewPlatformWindow(Info(3)));
    HWND frame = KRGetMainFrameWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(document->IsCreated());
    // A frame made on demand has no title and a fixed place and size of 640 by 480 at the screen's
    // origin, since nobody has supplied any.
    EXPECT_EQ(TitleOf(frame), L"");
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_EQ(GetParent(Handle(document.get())), KRGetMDIClient());
    // The document goes first because destroying the frame also destroys its child windows.
    document.reset();
    DestroyMainFrame();
    EXPECT_EQ(KRGetMainFrameWindow(), nullptr) << "the frame's end leaves no stale handle";
}

// ---- the frame's procedure

struct FrameHandler {
    // Runs in step with windows: the event recorded at kinds[i] came with windows[i]. A test that
    // checks both must clear both.
    std::vector<uint32_t> kinds;
    std::vector<void*> windows;
    // The answer FrameEvents writes into a quit request. A body changes it between messages to
    // refuse or to agree.
    uint8_t mayQuit = 1;
    // Runs once the loop handles event 1001, so the messages it sends find a handler in place.
    std::function<void()> body;
    bool done = false;
    bool running = false;
};

// Records the event first and then answers it. A body that sends window messages makes this
// function run again inside itself, and those inner events land in the same vectors.
void FrameEvents(TKREvent* event, void* userData)
{
    auto* h = static_cast<FrameHandler*>(userData);
    h->kinds.push_back(event->kind);
    h->windows.push_back(event->window);
    auto* platform = static_cast<TKRPlatformEvent*>(event);
    if (event->kind == 30)
        if (auto* quit = dynamic_cast<TKRQuitEventData*>(platform->eventData))
            quit->mayQuit = h->mayQuit;
    // Beginning and ending a paint validates the window. An unanswered paint would be asked for
    // again and again while the loop runs.
    if (event->kind == 22 && event->window) {
        TKRRect area;
        static_cast<TKRPlatformWindow*>(event->window)->BeginPaint(area);
        static_cast<TKRPlatformWindow*>(event->window)->EndPaint();
    }
    if (event->kind == 1001 && h->body) {
        h->body();
        // Set after the body returns, so the loop cannot end while the body is still sending
        // messages.
        h->done = true;
    }
}

void RunWithFrameHandler(FrameHandler& h)
{
    // Posted before the loop starts, so the event is already waiting and brings the body to run
    // inside the loop.
    KRPostEvent(new TKREvent(1001));
    KRRunEventLoopUntil(FrameEvents, &h, &h.done, &h.running, nullptr);
}

TEST_F(PlatformWindows, AQuitRequestTheFrameworkRefusesLeavesTheFrameOpen)
{
    HWND frame = KRGetMainFrameWindow();
    FrameHandler h;
    h.body = [&] {
        h.mayQuit = 0;
        // Drops the start event and anything recorded earlier, so the comparison below sees just
        // what WM_CLOSE caused. SendMessageW returns after the window has handled the message, so
        // the events are already recorded by then.
        h.kinds.clear();
        EXPECT_EQ(SendMessageW(frame, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(h.kinds, std::vector<uint32_t>{30});
        EXPECT_TRUE(IsWindow(frame));
        // Windows reads 0 as a refusal to end the session and 1 as consent, so the answer must
        // follow mayQuit.
        EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, 0), 0);
        h.mayQuit = 1;
        EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, 0), 1);
        // Even a framework that agrees does not have Windows destroy the frame.
        EXPECT_EQ(SendMessageW(frame, WM_CLOSE, 0, 0), 0);
        EXPECT_TRUE(IsWindow(frame));
        h.kinds.clear();
        EXPECT_EQ(SendMessageW(frame, WM_INITMENU, 0, 0), 0);
        EXPECT_EQ(h.kinds, std::vector<uint32_t>{38});
    };
    RunWithFrameHandler(h);
    // Without a loop nobody answers, and still nothing closes.
    SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
}

struct SetCursorHook {
    int seen = 0;
};

// The count tells whether WM_SETCURSOR got as far as the dispatcher, where the hooks run, or was
// settled before it.
uint8_t CountSetCursor(const MSG*, TWIN_KRPlatformEvent*, void* userData)
{
    ++static_cast<SetCursorHook*>(userData)->seen;
    return 1;
}

TEST_F(PlatformWindows, TheCursorOnTheClientsEdgeIsInside)
{
    HWND frame = KRGetMainFrameWindow();
    POINT origin = {0, 0};
    ClientToScreen(frame, &origin);
    RECT client;
    GetClientRect(frame, &client);
    SetCursorHook hook;
    KRAddMessageHook(CountSetCursor, WM_SETCURSOR, WM_SETCURSOR, &hook);
    KRScriptedInput in;
    struct Case {
        int dx, dy;
        bool inside;
    };
    // A client rectangle's right and bottom lie one past its last pixel, yet they count as inside
    // here. With a client 600 wide, 600 is still inside and 601 is not.
    const Case cases[] = {
        {0, 0, true},
        {client.right, client.bottom, true},
        {client.right / 2, client.bottom, true},
        {client.right + 1, 5, false},
        {5, client.bottom + 1, false},
        {-1, 5, false},
    };
    for (const Case& c : cases) {
        // WM_SETCURSOR carries no position, so the scripted one decides. The hit code stays
        // HTCLIENT in every case and cannot be what makes the difference.
        in.positions = {TKRPoint(origin.x + c.dx, origin.y + c.dy)};
        hook.seen = 0;
        const LRESULT r = SendMessageW(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame),
                                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (c.inside) {
            EXPECT_EQ(r, 1) << c.dx << "," << c.dy;
            EXPECT_EQ(hook.seen, 0) << "handled before the dispatcher";
        } else {
            EXPECT_EQ(hook.seen, 1) << c.dx << "," << c.dy;
        }
    }
    // The hook was registered with the address of a local, so it has to go before the function
    // returns.
    KRRemoveMessageHook(CountSetCursor, &hook);
}

TEST_F(PlatformWindows, WindowProceduresDeliverEventsOfTheirPlatformWindow)
{
    Owned dialog(KRNewPlatformWindow(Info(2)));
    Owned document(KRNewPlatformWindow(Info(3)));
    Owned embedded(KRNewPlatformWindow(Info(6)));
    FrameHandler h;
    h.body = [&] {
        for (TKRPlatformWindow* w : {dialog.get(), document.get(), embedded.get()}) {
            h.kinds.clear();
            h.windows.clear();
            SendMessageW(Handle(w), WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
            // A failed ASSERT leaves just the lambda. FrameEvents still sets done afterwards, so
            // the loop ends and the test does not hang.
            ASSERT_FALSE(h.kinds.empty());
            // Just the first event is checked, so a window may send more after it.
            EXPECT_EQ(h.kinds[0], 8u);
            EXPECT_EQ(h.windows[0], w);
        }
    };
    RunWithFrameHandler(h);
}

TEST_F(PlatformWindows, FloatingPalettesFollowTheFramesActivation)
{
    Owned palette(KRNewPlatformWindow(Info(1)));
    // The dialog is there to be passed over: a message to it would show up as an extra entry in
    // the list.
    Owned dialog(KRNewPlatformWindow(Info(2)));
    struct Seen {
        std::vector<std::pair<HWND, WPARAM>> messages;
    } seen;
    // The lambda captures nothing, so it converts to the plain function pointer a hook needs and
    // reaches its data through userData.
    auto hook = [](const MSG* record, TWIN_KRPlatformEvent*, void* userData) -> uint8_t {
        static_cast<Seen*>(userData)->messages.push_back({record->hwnd, record->wParam});
        return 1;
    };
    KRAddMessageHook(hook, WM_NCACTIVATE, WM_NCACTIVATE, &seen);
    KRActivateFloatingPalettes(false);
    KRActivateFloatingPalettes(true);
    KRRemoveMessageHook(hook, &seen);
    // The wParam of WM_NCACTIVATE is 0 for an inactive caption and 1 for an active one, in the
    // order of the two calls.
    const std::vector<std::pair<HWND, WPARAM>> expected = {{Handle(palette.get()), 0},
                                                           {Handle(palette.get()), 1}};
    EXPECT_EQ(seen.messages, expected);
}

TEST_F(PlatformWindows, ASecondStartRestoresAMinimizedFrame)
{
    HWND frame = KRGetMainFrameWindow();
    KRMinimizeMainFrame();
    EXPECT_EQ(KRGetMainFrameState(), KRSizeStateMinimized);
    // The frame takes WM_APP as the notice of a second start and must leave the minimized state.
    SendMessageW(frame, WM_APP, 0, 0);
    EXPECT_EQ(KRGetMainFrameState(), KRSizeStateNormal);
    TKRRect bounds;
    EXPECT_TRUE(KRGetScreenBounds(bounds, false));
    EXPECT_TRUE(KRGetScreenBounds(bounds, true));
    TKRRect frameRect;
    KRGetMainFrameRect(frameRect);
    EXPECT_FALSE(frameRect.IsEmpty());
}

TEST_F(PlatformWindows, PaintingValidatesWhatWasInvalid)
{
    Owned dialog(KRNewPlatformWindow(Info(2)));
    dialog->ShowWindow(true, true);
    TKRRect area;
    // Showing the dialog leaves it invalid. This first paint clears that, so the later area is
    // exactly the rectangle invalidated by hand.
    dialog->BeginPaint(area);
    dialog->EndPaint();
    EXPECT_FALSE(dialog->HasUpdateRegion());
    dialog->InvalidateRect(TKRRect(10, 10, 30, 20));
    EXPECT_TRUE(dialog->HasUpdateRegion());
    dialog->BeginPaint(area);
    EXPECT_EQ(area, TKRRect(10, 10, 30, 20));
    dialog->EndPaint();
    EXPECT_FALSE(dialog->HasUpdateRegion());
    dialog->InvalidateRect(TKRRect(0, 0, 5, 5));
    // Validating the same rectangle takes the update region away without a paint.
    dialog->ValidateRect(TKRRect(0, 0, 5, 5));
    EXPECT_FALSE(dialog->HasUpdateRegion());
}

// The paint's update region is the base clip of the window's one context.
HRGN PaintClip(const TKRCountedPtr<IKRGraphicContext>& context)
{
    return static_cast<TWIN_KRGraphicContext*>(context.Get())->GetBaseClipRegion();
}

TEST_F(PlatformWindows, TheWindowsContextDrawsOnItsDCAndClipsToThePaint)
{
    Owned dialog(KRNewPlatformWindow(Info(2)));
    dialog->ShowWindow(true, true);
    TKRCountedPtr<IKRGraphicContext> context, again;
    dialog->GetGraphicContext(context);
    ASSERT_NE(context.Get(), nullptr);
    dialog->GetGraphicContext(again);
    // Asking again gives the same object, so clip changes made through one pointer are seen
    // through the other.
    EXPECT_EQ(again.Get(), context.Get());
    auto* gdi = static_cast<TWIN_KRGraphicContext*>(context.Get());
    EXPECT_EQ(gdi->GetHDC(), dialog->GetDeviceContext());
    EXPECT_EQ(gdi->GetWindow(), Handle(dialog.get()));
    EXPECT_EQ(PaintClip(context), nullptr);

    // An empty paint first, so that the next update region holds nothing but the rectangle
    // invalidated below.
    TKRRect area;
    dialog->BeginPaint(area);
    dialog->EndPaint();
    dialog->InvalidateRect(TKRRect(10, 10, 30, 20));
    dialog->BeginPaint(area);
    ASSERT_NE(PaintClip(context), nullptr);
    RECT box;
    GetRgnBox(PaintClip(context), &box);
    EXPECT_EQ(TKRRect(box.left, box.top, box.right, box.bottom), TKRRect(10, 10, 30, 20));
    // Resetting goes back to the paint's region and not to the whole window, so drawing during a
    // paint stays inside what was invalid.
    context->ResetClip();
    RECT clip;
    ASSERT_EQ(GetClipBox(gdi->GetHDC(), &clip), SIMPLEREGION);
    EXPECT_EQ(TKRRect(clip.left, clip.top, clip.right, clip.bottom), TKRRect(10, 10, 30, 20));
    dialog->EndPaint();
    // The base clip lasts as long as the paint. Left in place, it would cut off drawing done
    // outside one.
    EXPECT_EQ(PaintClip(context), nullptr);

    // Another kind is another native window, with its own device context.
    TKRWindowInfo palette = dialog->GetWindowInfo();
    palette.kind = KRWindowKindFloating;
    dialog->SetWindowInfo(palette);
    TKRCountedPtr<IKRGraphicContext> remade;
    dialog->GetGraphicContext(remade);
    ASSERT_NE(remade.Get(), nullptr);
    // The old context is still referenced here, so its address cannot have been reused and the
    // comparison means what it says.
    EXPECT_NE(remade.Get(), context.Get());
    EXPECT_EQ(static_cast<TWIN_KRGraphicContext*>(remade.Get())->GetHDC(),
              dialog->GetDeviceContext());
}

// ---- monitors

TEST(Monitors, TheDefaultMaskCoversThreeMonitorsWithThePrimaryAsMain)
{
    KRShutdownWindows();
    KRSetSplitWideMonitors(false);
    // The primary monitor stands second, so a main monitor that was simply the first in the list
    // would be noticed.
    const TKRRect left(-1920, 0, 0, 1080), primary(0, 0, 1920, 1080), right(1920, 0, 3200, 1024);
    KRAddMonitorRect(left, false);
    KRAddMonitorRect(primary, true);
    KRAddMonitorRect(right, false);
    TKRArray<TKRRect> chosen;
    KRGetMonitorRects(chosen, false);
    ASSERT_EQ(chosen.GetCount(), 3u);
    EXPECT_EQ(chosen[0], left);
    EXPECT_EQ(chosen[1], primary);
    EXPECT_EQ(chosen[2], right);
    TKRRect main;
    KRGetMainMonitorRect(main);
    EXPECT_EQ(main, primary);

    // A mask the program chose keeps its main monitor and picks its monitors.
    KRSetMonitorMask(0x40005);
    // Added as primary after the mask was chosen, this monitor neither becomes the main one nor
    // joins the chosen ones. It shows up only when all are asked for.
    KRAddMonitorRect(TKRRect(0, 1080, 800, 1680), true);
    KRGetMainMonitorRect(main);
    EXPECT_EQ(main, right);
    KRGetMonitorRects(chosen, false);
    // Bits 0 and 2 of 0x40005 pick the first and third rectangles, and 0x40000 makes the third the
    // main one.
    ASSERT_EQ(chosen.GetCount(), 2u);
    EXPECT_EQ(chosen[0], left);
    EXPECT_EQ(chosen[1], right);
    KRGetMonitorRects(chosen, true);
    EXPECT_EQ(chosen.GetCount(), 4u);
    // A main monitor beyond the list falls back to the first.
    KRSetMonitorMask(0x800001);
    KRGetMainMonitorRect(main);
    EXPECT_EQ(main, left);
    KRShutdownWindows();
}

TEST(Monitors, SplittingMakesTwoHalvesOfAWideOrTallMonitor)
{
    KRShutdownWindows();
    KRSetSplitWideMonitors(true);
    KRAddMonitorRect(TKRRect(0, 0, 3840, 1080), false);
    KRAddMonitorRect(TKRRect(3840, 0, 4920, 1920), false);
    KRAddMonitorRect(TKRRect(0, 1080, 1920, 2160), false);
    // Switched off before the list is read, and the halves are still there: splitting happens when
    // a rectangle is added.
    KRSetSplitWideMonitors(false);
    TKRArray<TKRRect> all;
    KRGetMonitorRects(all, true);
    // Three rectangles become five. The first is halved across into widths of 1920 and the second
    // down into heights of 960. The third, 1920 by 1080, stays whole although the same shape
    // standing upright was split.
    ASSERT_EQ(all.GetCount(), 5u);
    EXPECT_EQ(all[0], TKRRect(0, 0, 1920, 1080));
    EXPECT_EQ(all[1], TKRRect(1920, 0, 3840, 1080));
    EXPECT_EQ(all[2], TKRRect(3840, 0, 4920, 960));
    EXPECT_EQ(all[3], TKRRect(3840, 960, 4920, 1920));
    EXPECT_EQ(all[4], TKRRect(0, 1080, 1920, 2160));
    KRShutdownWindows();
    KREnumerateMonitors();
    KRGetMonitorRects(all, true);
    EXPECT_GE(all.GetCount(), 1u) << "the system names at least one monitor";
    KRShutdownWindows();
}

TEST(Monitors, EnumeratingAgainReplacesTheList)
{
    KRShutdownWindows();
    KRSetSplitWideMonitors(false);
    KREnumerateMonitors();
    TKRArray<TKRRect> system;
    KRGetMonitorRects(system, true);
    ASSERT_GE(system.GetCount(), 1u);
    // Placed far from any usual desktop position, so it is not mistaken for a monitor the system
    // reports.
    const TKRRect gone(-9000, -9000, -8000, -8000);
    KRAddMonitorRect(gone, false);
    KREnumerateMonitors();
    TKRArray<TKRRect> again;
    KRGetMonitorRects(again, true);
    // Appending would give twice the system's count plus the added one. Equal counts and equal
    // entries show that the list was emptied first and filled again in the same order.
    ASSERT_EQ(again.GetCount(), system.GetCount()) << "the earlier fill is not kept";
    for (uint32_t i = 0; i < again.GetCount(); ++i) {
        EXPECT_EQ(again[i], system[i]);
        EXPECT_NE(again[i], gone);
    }
    KRShutdownWindows();
}

} // namespace
