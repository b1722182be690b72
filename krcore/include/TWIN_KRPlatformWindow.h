// The Windows platform window, the window list, the window classes and their
// procedures.
#pragma once

#include <windows.h>

#include "KRPlatformWindow.h"

class TWIN_KRGraphicContext;

class TWIN_KRPlatformWindow : public TKRPlatformWindow {
public:
    // Creates the native window of the description's kind.
    explicit TWIN_KRPlatformWindow(const TKRWindowInfo& info);
    // Adopts an existing native window: kind 0, listed and shown.
    explicit TWIN_KRPlatformWindow(HWND window);
    ~TWIN_KRPlatformWindow() override;

    void InvalidateRect(const TKRRect& rect) override;
    void ValidateRect(const TKRRect& rect) override;
    void ShowWindow(bool show, bool activate) override;
    void GetContentBounds(TKRRect& bounds) override;
    void GetClientRect(TKRRect& rect) override;
    void SetBounds(const TKRRect& bounds, uint32_t unused) override;
    void SetTitle(const TKRString& title) override;
    void GetTitle(TKRString& title) override;
    bool IsVisible() override;
    void* GetNativeHandle() override;
    void BringToFront() override;
    bool HasUpdateRegion() override;
    void BeginPaint(TKRRect& area) override;
    void EndPaint() override;
    void DrawStandardBackground(const TKRRect& rect) override;
    void ScreenToLocalRect(TKRRect& rect) override;
    void ScreenToLocalPoint(TKRPoint& point) override;
    void LocalToScreenRect(TKRRect& rect) override;
    void LocalToScreenPoint(TKRPoint& point) override;
    void GetBackgroundColor(TKRColorRGB16& color) override;
    void SpareHookC(uint32_t) override;
    void SpareHookD(uint32_t) override;
    void SpareHookF(uint32_t) override;
    // The native window keeps its own size state.
    void SetSizeState(uint32_t sizeState, uint32_t unused) override;
    void SetWindowInfo(const TKRWindowInfo& info) override;
    uint32_t GetSizeState() override;
    void GetGraphicContext(TKRCountedPtr<IKRGraphicContext>& context) override;
    void* GetDeviceContext() override;
    void MoveToBack() override;
    void MoveBehind(void* nativeWindow) override;
    void BringToTop() override;
    void MoveInParent(const TKRRect& rect) override;

    // What the frame adds around the client area on each side.
    void GetWindowInsets(TKRRect& insets);
    void ClientToWindowRect(TKRRect& rect);
    void WindowToClientRect(TKRRect& rect);

    HWND GetWindow() const { return fWindow; }
    bool IsAdopted() const { return fAdopted; }

private:
    // Makes the native window from the description and lists the window.
    void Create();
    void CreateDocument(const RECT& frame, const wchar_t* title);
    void AfterCreation();
    // The context on the window's own device context, made on first need; null
    // without a native window.
    TWIN_KRGraphicContext* WindowContext();
    // Deletes the update region a paint left on the context, and clears it.
    void ClearPaintRegion();
    void DropWindowContext();

    HWND fWindow;
    PAINTSTRUCT fPaint;
    HDC fDC;
    bool fShowMaximized;
    bool fAdopted;
};

// The platform windows in creation order; null until the first is listed.
TKRArray<TKRPlatformWindow*>* KRGetPlatformWindowList();

// The instance whose classes and resources the windows use: the program's, recorded
// by its entry; the executable's until then.
HINSTANCE KRGetProgramInstance();
void KRSetProgramInstance(HINSTANCE instance);

// The main frame's MDI client (its first child), null without a frame.
HWND KRGetMDIClient();
// Creates and shows the main frame, outside desktop mode, at the given window
// rectangle or where the system places it (null); the frame when it exists already.
HWND KRMakeMainFrame(const wchar_t* title, const RECT* placement);

// The procedures of the window classes.
LRESULT CALLBACK KRFrameWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KRMDIClientWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KRDialogWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KRFloatingPaletteWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KRDocumentWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KREmbeddedWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK KRMenuWindowProc(HWND, UINT, WPARAM, LPARAM);

// The frame's probe of OpenGL: the context it made once, null while it never could.
HGLRC KRGetOpenGLProbeContext();
