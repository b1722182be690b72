// The desktop window: the one framework window, over the whole screen area of the
// program, that holds every framework-drawn window. Its part tree holds, back to
// front, its background parts and seven layer parts, one per windoid kind, so that
// every window of a higher layer lies above every window of a lower one. It keeps the
// modal part of a running dialogoid (and veils what lies below the dialog layer while
// one is up), a drawing context over the whole desktop that backs its drawing, answers
// the screen geometry (work area, monitor under a point, screen bounds below the main
// menu bar) and turns a close request of its platform window into a quit action.
//
// The code is split by concern: KFDesktopWindow.cpp (construction, options and
// backgrounds, layers and windows, modal state, clicks), KFDesktopWindowGeometry.cpp
// (the areas, monitors and the window under a point) and KFDesktopWindowDrawing.cpp
// (the drawing context and its offscreens).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "kflayout/KFLayout.h"
#include "windows/KFWindow.h"

class TKFActivationLayerPart;
class TKFDesktopGradientPart;
class TKFDesktopSolidPart;
class TKFImagePart;
class TKFLayerPart;
class TKFMenuLayerPart;
class TKROffscreen;
class TKRPlatformWindow;

// Where the desktop window's errors are raised from, and the lines they name.
constexpr const char* KFDesktopWindowSourcePath = "krf/KFDesktopWindow";
enum : int32_t {
    KFDesktopLineAddToLayer = 376,
    KFDesktopLineRemoveFromLayer = 391,
    KFDesktopLineMonitorOffscreen = 767,
    KFDesktopLineMonitorPixels = 768,
    KFDesktopLineOffscreen = 789,
    KFDesktopLinePixels = 790,
};

// The option bits of the desktop window.
enum : uint32_t {
    KFDesktopGradientBackground = 0x1, // gradient and tiled image instead of a solid fill
    KFDesktopEdgeStrips = 0x2,         // image strips along the left and right edges
    KFDesktopDimBehindModal = 0x4,     // a veil below the dialog layer while modal
    KFDesktopMainMonitorOnly = 0x8,    // the work area is the main monitor
};

// The layers, by the windoid kind they hold.
enum : int32_t {
    KFLayerDecoration = 0,
    KFLayerTool = 1,
    KFLayerDocument = 2,
    KFLayerDock = 3,
    KFLayerFloating = 4,
    KFLayerDialog = 5,
    KFLayerMenu = 6,
    KFLayerCount = 7,
};

// The interface images of the backgrounds.
enum : int16_t {
    KFDesktopTiledImage = 13101,
    KFDesktopFallbackImage = 13100,
    KFDesktopLeftStripImage = 13102,
    KFDesktopRightStripImage = 13103,
};

class TKFDesktopWindow : public TKFWindow {
public:
    // The desktop on a platform window made elsewhere, which it owns from then on.
    TKFDesktopWindow(TKRPlatformWindow* platformWindow, uint32_t options);
    ~TKFDesktopWindow() override;

    static void Create(TKRPlatformWindow* platformWindow, TKRCountedPtr<TKFDesktopWindow>& out,
                       uint32_t options);

    // ---- added operations, in slot order
    // The main monitor's rectangle redrawn; an error meanwhile is dropped.
    virtual void InvalidateAll();
    // Index -1 does nothing; the window goes behind the layer's other windows.
    virtual void AddWindowToLayer(int32_t index, TKFLeafPart* window);
    virtual void RemoveWindowFromLayer(int32_t index, TKFLeafPart* window);
    // From the first layer that holds it; nothing when none does.
    virtual void RemoveWindow(TKFLeafPart* window);
    // 0 to 6, or -1.
    virtual int32_t FindLayerIndex(TKFLeafPart* window);
    // The frontmost window of an existing layer, or null.
    virtual TKFLeafPart* GetFrontWindowPtr(int32_t index);
    virtual void GetFrontWindow(int32_t index, TKRCountedPtr<TKFLeafPart>& out);

    // ---- options and layout
    void SetOptions(uint32_t options);
    // Kept, and laid out at once into the layout area.
    void SetLayout(TKFLayoutElement* layout);
    // The layout laid out again into the layout area; nothing without one.
    void ApplyLayout();
    // The holder windoids are placed through.
    TKFLayout& GetLayoutHolder() { return fLayout; }

    // ---- geometry (local coordinates unless said otherwise)
    // The main monitor with option 0x8, else the local bounds.
    void GetWorkArea(TKRRect& out);
    // The area the layout is laid out into, whoever asks: the work area.
    void GetLayoutArea(TKRRect& out);
    void GetMainScreenRect(TKRRect& out) { out = fMainMonitorRect; }
    // The layout's 'DocL' element; all 0 without one.
    void GetDocumentArea(TKRRect& out);
    // Screen coordinates; the top kept below a framework-drawn main menu bar when asked.
    void GetScreenBounds(TKRRect& out, bool belowMenuBar);
    // The monitor that holds the screen point (screen coordinates); the inverted empty
    // rectangle when none does.
    void GetBestScreenRect(TKRRect& out, const TKRPoint& screenPoint);

    // ---- layers
    TKFLayerPart* GetLayer(int32_t index) const;
    TKFMenuLayerPart* GetMenuLayerPtr() const;
    void GetMenuLayer(TKRCountedPtr<TKFMenuLayerPart>& out);
    bool IsPopUpMenuShowing();
    // The frontmost shown window under the screen point; with insideOnly the point must
    // lie inside it.
    void FindWindowAt(const TKRPoint& screenPoint, TKRCountedPtr<TKFLeafPart>& out,
                      bool insideOnly);

    // ---- modal state
    void SetModalPart(TKFLeafPart* part);
    void ClearModalPart();
    TKFLeafPart* GetModalPart() const { return fModalPart.Get(); }
    bool DimsBehindModal() const { return fDimBehindModal != 0; }
    bool UsesMainMonitorOnly() const { return fMainMonitorWorkArea != 0; }

    // ---- the drawing context over the whole desktop
    // Made on first request: one offscreen, or one per monitor in desktop mode.
    void GetDesktopDrawingContext(TKRCountedPtr<IKRGraphicContext>& out);
    // Screen point; the colour stays as it was outside the desktop.
    void GetPixelColorAt(const TKRPoint& screenPoint, TKRColorRGB16& colour);
    void ReleaseDrawingContext();
    uint32_t CountOffscreens() const { return fOffscreens.GetCount(); }
    bool HasDrawingContext() const { return fDrawingContext.Get() != nullptr; }

    // ---- the backgrounds (null until their option first asks for them)
    TKFDesktopSolidPart* GetSolidBackground() const;
    TKFDesktopGradientPart* GetGradientBackground() const;
    TKFImagePart* GetLeftStrip() const { return fLeftStrip.Get(); }
    TKFImagePart* GetRightStrip() const { return fRightStrip.Get(); }

    // ---- the names windoids, dialogoids and menus use
    void AddWindoid(int32_t kind, TKFLeafPart* windoid) { AddWindowToLayer(kind, windoid); }
    void RemoveWindoid(int32_t kind, TKFLeafPart* windoid) { RemoveWindowFromLayer(kind, windoid); }
    void RemoveWindoidFromItsLayer(TKFLeafPart* windoid) { RemoveWindow(windoid); }
    int32_t FindWindoidLayer(TKFLeafPart* windoid) { return FindLayerIndex(windoid); }
    void GetLayerFront(int32_t kind, TKRCountedPtr<TKFLeafPart>& out) { GetFrontWindow(kind, out); }
    void SetModalDialogoid(TKFLeafPart* dialogoid) { SetModalPart(dialogoid); }
    void LeaveModalState() { ClearModalPart(); }
    void InvalidateWorkArea() { InvalidateAll(); }
    void GetDesktopBounds(TKRRect& out) { GetWorkArea(out); }
    void GetDocumentLayoutBounds(TKRRect& out) { GetDocumentArea(out); }

    // ---- overrides
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // The close command is never enabled for the desktop.
    bool MayClose() override;
    void Resized(const TKRPoint& newSize) override;
    void BringToFront() override;
    // A close request posts a quit action; the desktop itself stays.
    bool HandlePlatformEvent(TKRPlatformEvent* event) override;
    void Disconnect() override;

protected:
    // The back buffer draws into the desktop drawing context.
    void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out) override;

private:
    void CreateLayers();
    void RemoveLayers();
    void ShowSolidBackground(const TKRRect& local);
    void ShowGradientBackground(const TKRRect& local);
    // The strip of the image at one edge, made when missing and put in front of the
    // background.
    void ShowStrip(TKRCountedPtr<TKFImagePart>& strip, int16_t imageID, bool left,
                   const TKRRect& local, TKFLeafPart* background);
    void PlaceStrips(const TKRRect& local);
    void ReadMainMonitorRect();
    TKFLeafPart* CurrentBackground() const;
    // The layer of the index, raising the error of the line when it is missing.
    TKFLayerPart* RequireLayer(int32_t index, int32_t line);
    void MakeMonitorContexts(const TKRArray<TKRRect>& monitors,
                             TKRCountedPtr<IKRGraphicContext>& out);
    TKROffscreen* NewOffscreen(int32_t width, int32_t height, int32_t nullLine, int32_t pixelsLine);

    TKRCountedPtr<TKFLayerPart> fLayers[KFLayerCount];
    TKFLayout fLayout;
    uint8_t fDimBehindModal;
    uint8_t fMainMonitorWorkArea;
    TKRCountedPtr<TKFLeafPart> fModalPart;
    TKRCountedPtr<TKRGraphicContext> fDrawingContext;
    TKRArray<TKROffscreen*> fOffscreens;
    TKRCountedPtr<TKFLeafPart> fSolidBackground;
    TKRCountedPtr<TKFImagePart> fGradientBackground;
    TKRCountedPtr<TKFImagePart> fLeftStrip;
    TKRCountedPtr<TKFImagePart> fRightStrip;
    TKRRect fMainMonitorRect;
};

// The desktop window, or null before there is one (the console program has none);
// takes no reference.
TKFDesktopWindow* KFGetDesktopWindow();
void KFGetDesktopWindowRef(TKRCountedPtr<TKFDesktopWindow>& out);
// Holds a reference to the desktop (null lets it go).
void KFSetDesktopWindow(TKFDesktopWindow* desktop);
// Makes the desktop on the platform window (which it owns from then on) with the
// application's display options (mainMonitorOnly: its work area is the main monitor),
// shows it and makes it the process-wide desktop; out gets a reference.
void KFCreateDesktopWindow(TKRPlatformWindow* platformWindow,
                           TKRCountedPtr<TKFDesktopWindow>& out, bool mainMonitorOnly);
// Closes the desktop window and lets it go.
void KFCloseDesktopWindow();
// The desktop's option bits for the application's display options, alike when the
// desktop is made and when the colour scheme changes: the gradient look with its edge
// strips, the veil behind a modal part, the main monitor only.
uint32_t KFDesktopOptionBits(bool gradient, bool dimBehindModal, bool mainMonitorOnly);
