// A platform window for tests that needs no native window: it answers a native handle
// and a device context of its own making, hands out the screen context the test gives
// it, keeps its client rectangle (screen coordinates, its top-left corner the client
// origin), visibility, title and window-info record, records the rectangles
// invalidated and validated on it, the paints begun and ended and where in the z-order
// it was put and where it was moved in its parent, and answers a paint area the test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRPlatformWindow.h"

class KFFakePlatformWindow : public TKRPlatformWindow {
public:
    KFFakePlatformWindow() : TKRPlatformWindow(TKRWindowInfo()) { fCreated = true; }
    // A window of the record, its client rectangle the record's bounds.
    explicit KFFakePlatformWindow(const TKRWindowInfo& info, bool created = true)
        : TKRPlatformWindow(info), client(info.bounds)
    {
        fCreated = created;
    }

    void InvalidateRect(const TKRRect& rect) override { invalidated.push_back(rect); }
    void ValidateRect(const TKRRect& rect) override { validated.push_back(rect); }
    void ShowWindow(bool show, bool activate) override
    {
        visible = show;
        if (show && activate)
            ++activations;
    }
    void GetContentBounds(TKRRect& bounds) override
    {
        bounds = TKRRect(0, 0, client.right - client.left, client.bottom - client.top);
    }
    void GetClientRect(TKRRect& rect) override { rect = client; }
    void SetBounds(const TKRRect& bounds, uint32_t) override
    {
        client = bounds;
        ++boundsSets;
    }
    void SetTitle(const TKRString& text) override { title = text.GetCString(); }
    void GetTitle(TKRString& text) override { text.SetCString(title.c_str()); }
    bool IsVisible() override { return visible; }
    void* GetNativeHandle() override { return &nativeHandle; }
    void BringToFront() override { zOrder.push_back("front"); }
    bool HasUpdateRegion() override { return !paintArea.IsEmpty(); }
    // The paint area once: painting takes it.
    void BeginPaint(TKRRect& area) override
    {
        ++paintsBegun;
        area = paintArea;
        paintArea = TKRRect(0, 0, 0, 0);
    }
    void EndPaint() override { ++paintsEnded; }
    void DrawStandardBackground(const TKRRect&) override {}
    void ScreenToLocalRect(TKRRect& rect) override { rect.Offset(-client.left, -client.top); }
    void ScreenToLocalPoint(TKRPoint& point) override
    {
        point.x -= client.left;
        point.y -= client.top;
    }
    void LocalToScreenRect(TKRRect& rect) override { rect.Offset(client.left, client.top); }
    void LocalToScreenPoint(TKRPoint& point) override
    {
        point.x += client.left;
        point.y += client.top;
    }
    void SpareHookF(uint32_t) override {}
    // Takes what changed, as the Windows layer does: the title and the bounds.
    void SetWindowInfo(const TKRWindowInfo& info) override
    {
        ++infoSets;
        title = info.title.GetCString();
        if (info.bounds != fInfo.bounds)
            client = info.bounds;
        fInfo = info;
    }
    void GetGraphicContext(TKRCountedPtr<IKRGraphicContext>& context) override
    {
        TKRCountedPtrOut<IKRGraphicContext>(&context).Assign(screen);
    }
    void* GetDeviceContext() override { return deviceContext; }
    void MoveToBack() override { zOrder.push_back("back"); }
    void MoveBehind(void*) override { zOrder.push_back("behind"); }
    void BringToTop() override { zOrder.push_back("top"); }
    void MoveInParent(const TKRRect& rect) override { moves.push_back(rect); }

    std::vector<TKRRect> invalidated;
    std::vector<TKRRect> validated;
    IKRGraphicContext* screen = nullptr; // not counted by the window
    TKRRect client = TKRRect(0, 0, 0, 0);
    bool visible = true;
    int32_t activations = 0;
    std::string title;
    std::vector<std::string> zOrder;
    std::vector<TKRRect> moves; // MoveInParent's screen rectangles
    TKRRect paintArea = TKRRect(0, 0, 0, 0);
    int32_t paintsBegun = 0;
    int32_t paintsEnded = 0;
    int32_t boundsSets = 0;
    int32_t infoSets = 0;
    int nativeHandle = 0;
    // None unless a test sets one: a Windows context made on the window (the back-buffer
    // window makes one) must not hand the system a made-up handle.
    void* deviceContext = nullptr;
};
