// A small window of the operating system that shows one screen rectangle of the
// desktop window's back buffer, so that framework-drawn content can be stacked among
// other programs' windows. Presses on it go to the desktop at the same screen point,
// so that what lies under it stays clickable. Used through IShowBackBufferWindow only.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRRect.h"
#include "KRWindowInfo.h"
#include "windows/KFWindow.h"

class IKRGraphicContext;
class TKRPlatformWindow;

constexpr const char* KFShowBackBufferWindowSourcePath = "krf/ShowBackBufferWindow";
enum : int32_t { KFShowBackBufferLineNoDesktop = 129 };

extern const KRInterfaceId g_IShowBackBufferWindowID;

class IShowBackBufferWindow : public IKRUnknown {
public:
    // 0 without a platform window.
    virtual void* GetNativeHandle() = 0;
    // The screen rectangle the window is to show.
    virtual void SetBufferBounds(const TKRRect& rect) = 0;
    // The rectangle last given, unclipped.
    virtual void GetBounds(TKRRect& out) = 0;
    virtual void CopyFromBuffer() = 0;
    virtual void Show(bool show, bool activate) = 0;
    // To the bottom of the z-order, then hidden.
    virtual void ResetPosition() = 0;
    virtual void PlaceBehind(void* nativeWindow) = 0;
    // Only while the shown rectangle has an area.
    virtual void BringToTop() = 0;
    // The rectangle (desktop coordinates) of the back buffer onto the desktop itself.
    virtual void Update(const TKRRect& rect) = 0;
    virtual bool IsVisible() = 0;
    // Not counted; null without one.
    virtual TKRPlatformWindow* GetPlatformWindow() = 0;

protected:
    ~IShowBackBufferWindow() = default;
};

class TShowBackBufferWindow : public TKRSMPCountedObject,
                              public IShowBackBufferWindow,
                              public IMyKFWindow {
public:
    static void Create(TKRCountedPtr<IShowBackBufferWindow>& out, const TKRWindowInfo& info);
    // On a platform window made elsewhere (null: none), which the object owns from then on.
    static void Create(TKRCountedPtr<IShowBackBufferWindow>& out, const TKRWindowInfo& info,
                       TKRPlatformWindow* platformWindow);
    ~TShowBackBufferWindow() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    // ---- IShowBackBufferWindow
    void* GetNativeHandle() override;
    void SetBufferBounds(const TKRRect& rect) override;
    void GetBounds(TKRRect& out) override { out = fBufferRect; }
    void CopyFromBuffer() override;
    void Show(bool show, bool activate) override;
    void ResetPosition() override;
    void PlaceBehind(void* nativeWindow) override;
    void BringToTop() override;
    void Update(const TKRRect& rect) override;
    bool IsVisible() override { return fVisible != 0; }
    TKRPlatformWindow* GetPlatformWindow() override { return fPlatformWindow; }

    // ---- IMyKFWindow: presses go to the desktop; without one nothing happens
    bool HandlePlatformEvent(TKRPlatformEvent* event) override;
    void ScreenToLocalPoint(TKRPoint& point) override;
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                         TKRCountedPtr<TKFLeafPart>& out) override;

    const TKRRect& GetShownRect() const { return fShownRect; }

private:
    TShowBackBufferWindow(const TKRWindowInfo& info, TKRPlatformWindow* platformWindow);
    void SetBufferBoundsEditor(const TKRRect& rect);
    void MoveToShownRect();

    uint8_t fVisible;
    TKRRect fBufferRect;
    TKRRect fShownRect;
    TKRWindowInfo fInfo;
    TKRPlatformWindow* fPlatformWindow;
    TKRCountedPtr<TKRGraphicContext> fContext;
};
