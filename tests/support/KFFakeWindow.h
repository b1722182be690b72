// A base window for framework tests, standing where a platform window would: its
// client rectangle is recorded (in screen coordinates) and follows the window part's
// bounds, the part's position is its screen position, it is shown only once shown
// (preparing its first showing as windows do), and it counts how often its owner is
// set, its preferences are read, it is brought to the front, asked to close and
// closed. Its preference owner can be chosen by the test.
#pragma once

#include <cstdint>

#include "KRPlatformWindow.h"
#include "core/KFOwner.h"
#include "windows/KFBaseWindow.h"

class KFFakeWindow : public TKFBaseWindow {
public:
    // A new window (its first reference goes to out).
    static void Create(TKRCountedPtr<KFFakeWindow>& out)
    {
        TKRCountedPtrOut<KFFakeWindow>(&out).AdoptNew(new KFFakeWindow);
    }
    // A window of the record, its client rectangle the record's bounds.
    static void Create(TKRCountedPtr<KFFakeWindow>& out, const TKRWindowInfo& info)
    {
        TKRCountedPtrOut<KFFakeWindow>(&out).AdoptNew(new KFFakeWindow(info));
    }

    KFFakeWindow() { GetBoundsInParent(clientRect); }
    explicit KFFakeWindow(const TKRWindowInfo& info) : TKFBaseWindow(info)
    {
        GetBoundsInParent(clientRect);
    }

    // ---- the platform side
    int32_t GetContentOriginH() override { return 0; }
    int32_t GetContentOriginV() override { return 0; }
    void GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out) override
    {
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
    }
    TKFLeafPart* GetContentPartRaw() override { return this; }
    void Show(bool show, bool activate) override
    {
        if (show && !IsFirstShowPrepared()) {
            SetFirstShowPrepared(true);
            PrepareFirstShow();
        }
        shown = show;
        if (show && activate)
            ++activations;
    }
    void BringToFront() override
    {
        ++broughtToFront;
        MoveToFrontOfWindowList(this);
    }
    void GetClientRect(TKRRect& rect) override { rect = clientRect; }
    // The part follows, as it does when a platform window reports its new bounds.
    void SetPlatformBounds(const TKRRect& rect, bool redraw, bool) override
    {
        ++platformBoundsSets;
        clientRect = rect;
        TKFNodePart::SetBounds(rect, redraw, true);
        TKRWindowInfo info = GetWindowInfo();
        info.bounds = rect;
        SetWindowInfo(info);
    }
    void OpenWindow() override
    {
        if (!IsVisible())
            Show(true, false);
    }
    IKFPart* AsPartAgain() override { return AsPart(); }
    bool IsShown() override { return shown; }
    TKRPlatformWindow* GetPlatformWindowPtr() override { return platformWindow; }
    // A window's visible rectangle is its own rectangle.
    void GetVisibleRectInRoot(TKRRect& rect) override { GetLocalBounds(rect); }
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override
    {
        TKFBaseWindow::SetBounds(bounds, invalidate, notify);
        GetBoundsInParent(clientRect);
    }
    void LocalToScreenRect(TKRRect& rect) override
    {
        const TKRPoint at = Position();
        rect.Offset(at.x, at.y);
    }
    void LocalToScreenPoint(TKRPoint& point) override
    {
        const TKRPoint at = Position();
        point.x += at.x;
        point.y += at.y;
    }
    void ScreenToLocalRect(TKRRect& rect) override
    {
        const TKRPoint at = Position();
        rect.Offset(-at.x, -at.y);
    }
    void ScreenToLocalPoint(TKRPoint& point) override
    {
        const TKRPoint at = Position();
        point.x -= at.x;
        point.y -= at.y;
    }

    // ---- what the tests look at
    TKFOwner* GetPrefsOwner() override
    {
        return prefsOwner ? prefsOwner : TKFBaseWindow::GetPrefsOwner();
    }
    void SetOwner(TKFOwner* owner) override
    {
        ++ownerSetCount;
        TKFBaseWindow::SetOwner(owner);
    }
    void PrefsRead() override { ++prefsReadCount; }
    bool CanClose() override
    {
        ++canCloseAsked;
        return !refusesToClose && TKFBaseWindow::CanClose();
    }
    void Close() override
    {
        ++closeCount;
        TKFBaseWindow::Close();
    }

    TKRRect clientRect = TKRRect(0, 0, 0, 0);
    bool shown = false;
    TKRPlatformWindow* platformWindow = nullptr; // not owned
    TKFOwner* prefsOwner = nullptr;
    int32_t ownerSetCount = 0;
    int32_t prefsReadCount = 0;
    int32_t activations = 0;
    int32_t broughtToFront = 0;
    int32_t platformBoundsSets = 0;
    bool refusesToClose = false;
    int32_t canCloseAsked = 0;
    int32_t closeCount = 0;

private:
    TKRPoint Position()
    {
        TKRPoint at;
        GetPosition(at);
        return at;
    }
};

// The fake window under a class name of its own, for a test that registers it
// (TClassRegister<KFRegisteredFakeWindow>) and loads windows from part records.
class KFRegisteredFakeWindow : public KFFakeWindow {
public:
    static constexpr const char* kClassName = "KFFakeWindow";
    static void Create(TKRCountedPtr<KFRegisteredFakeWindow>& out)
    {
        TKRCountedPtrOut<KFRegisteredFakeWindow>(&out).AdoptNew(new KFRegisteredFakeWindow);
    }
    const char* GetClassName() override { return kClassName; }
    bool TryClose() override
    {
        ++tryCloseCount;
        ++sTryCloseCount;
        return KFFakeWindow::TryClose();
    }

    int32_t tryCloseCount = 0;
    // Over every window of the class, for windows the test never holds.
    static inline int32_t sTryCloseCount = 0;
};
