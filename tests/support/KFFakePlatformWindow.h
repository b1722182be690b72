// A platform window for part tests that needs no native window: it answers a native
// handle and a device context of its own making, hands out the screen context the test
// gives it and records the rectangles invalidated on it. Screen and client coordinates
// differ by origin, the client area's top-left corner on the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "KRPlatformWindow.h"

class KFFakePlatformWindow : public TKRPlatformWindow {
public:
    KFFakePlatformWindow() : TKRPlatformWindow(TKRWindowInfo()) { fCreated = true; }

    void InvalidateRect(const TKRRect& rect) override { invalidated.push_back(rect); }
    void ValidateRect(const TKRRect&) override {}
    void ShowWindow(bool, bool) override {}
    void GetContentBounds(TKRRect& bounds) override { bounds = TKRRect(0, 0, 0, 0); }
    void GetClientRect(TKRRect& rect) override { rect = TKRRect(0, 0, 0, 0); }
    void SetBounds(const TKRRect&, uint32_t) override {}
    void SetTitle(const TKRString&) override {}
    void GetTitle(TKRString&) override {}
    bool IsVisible() override { return true; }
    void* GetNativeHandle() override { return &nativeHandle; }
    void BringToFront() override {}
    bool HasUpdateRegion() override { return false; }
    void BeginPaint(TKRRect& area) override { area = TKRRect(0, 0, 0, 0); }
    void EndPaint() override {}
    void DrawStandardBackground(const TKRRect&) override {}
    void ScreenToLocalRect(TKRRect& rect) override { rect.Offset(-origin.x, -origin.y); }
    void ScreenToLocalPoint(TKRPoint& point) override
    {
        point.x -= origin.x;
        point.y -= origin.y;
    }
    void LocalToScreenRect(TKRRect& rect) override { rect.Offset(origin.x, origin.y); }
    void LocalToScreenPoint(TKRPoint& point) override
    {
        point.x += origin.x;
        point.y += origin.y;
    }
    void SpareHookF(uint32_t) override {}
    void SetWindowInfo(const TKRWindowInfo& info) override { fInfo = info; }
    void GetGraphicContext(TKRCountedPtr<IKRGraphicContext>& context) override
    {
        TKRCountedPtrOut<IKRGraphicContext>(&context).Assign(screen);
    }
    void* GetDeviceContext() override { return &deviceContext; }
    void MoveToBack() override {}
    void MoveBehind(void*) override {}
    void BringToTop() override {}
    void MoveInParent(const TKRRect&) override {}

    std::vector<TKRRect> invalidated;
    IKRGraphicContext* screen = nullptr; // not counted by the window
    TKRPoint origin = TKRPoint(0, 0);
    int nativeHandle = 0;
    int deviceContext = 0;
};
