// The window a part sits in: lookups through the parent, attaching and detaching,
// the platform window, and the disconnection from the tree.
#include "parts/KFLeafPart.h"

#include "KRPlatformWindow.h"
#include "core/KFBehavior.h"
#include "windows/KFWindow.h"

// ---- window lookups: the parent's answers; window classes answer for themselves

TKFWindow* TKFLeafPart::GetWindowPtr() { return fParent ? fParent->GetWindowPtr() : nullptr; }

void TKFLeafPart::GetWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    if (fParent)
        fParent->GetWindow(out);
    else
        out = nullptr;
}

TKFLeafPart* TKFLeafPart::GetBaseWindowPtr()
{
    return fParent ? fParent->GetTopBaseWindowPtr() : nullptr;
}

TKFLeafPart* TKFLeafPart::GetTopBaseWindowPtr()
{
    return fParent ? fParent->GetTopBaseWindowPtr() : nullptr;
}

void TKFLeafPart::GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    if (fParent)
        fParent->GetBaseWindow(out);
    else
        out = nullptr;
}

void TKFLeafPart::GetWindow(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetWindow(window);
    TKRCountedPtrOut<IKFPart>(&out).Assign(window ? window->AsPart() : nullptr);
}

void TKFLeafPart::GetBaseWindow(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetBaseWindow(window);
    TKRCountedPtrOut<IKFPart>(&out).Assign(window ? window->AsPart() : nullptr);
}

IKFWindow* TKFLeafPart::GetWindowInterface()
{
    // Base windows answer their own interface.
    TKFLeafPart* window = GetTopBaseWindowPtr();
    return window && window != this ? window->GetWindowInterface() : nullptr;
}

void TKFLeafPart::GetEnclosingScroller(TKRCountedPtr<TKFLeafPart>& out, bool directParentOnly)
{
    if (!fParent) {
        out = nullptr;
        return;
    }
    fParent->GetEnclosingScroller(out, false);
    if (directParentOnly && out.Get() != fParent.Get())
        out = nullptr;
}

bool TKFLeafPart::CanBeTarget()
{
    TKFLeafPart* window = GetBaseWindowPtr();
    return window && window != this ? window->CanBeTarget() : false;
}

bool TKFLeafPart::AttachToWindow()
{
    TKFWindow* window = GetWindowPtr();
    if (!window)
        return false;
    if (!fIsRegistered) {
        window->QueueAttachedPart(this);
        fIsRegistered = 1;
    }
    return true;
}

void TKFLeafPart::DetachFromWindow()
{
    fIsRegistered = 0;
    if (fDelegate)
        fDelegate->DetachedFromWindow(this);
}

// ---- the platform window

TKRPlatformWindow* TKFLeafPart::GetPlatformWindowPtr()
{
    if (fDelegate)
        if (TKRPlatformWindow* platform = fDelegate->GetPlatformWindow(this))
            return platform;
    // Window classes answer their own platform window.
    TKFWindow* window = GetWindowPtr();
    return window && window != this ? window->GetPlatformWindowPtr() : nullptr;
}

void* TKFLeafPart::GetNativeWindowHandle()
{
    TKRPlatformWindow* platform = GetPlatformWindowPtr();
    return platform ? platform->GetNativeHandle() : nullptr;
}

void* TKFLeafPart::GetDeviceContext()
{
    TKRPlatformWindow* platform = GetPlatformWindowPtr();
    return platform ? platform->GetDeviceContext() : nullptr;
}

// ---- disconnection

void TKFLeafPart::Disconnect()
{
    // Dropping the parent below may drop the last other reference to this part.
    TKRCountedPtr<TKFLeafPart> keep(this);
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (KFGetFirstResponderPtr() == AsResponder())
        KFSetFirstResponder(window && window != this ? window->AsResponder() : nullptr);
    TKFActionResponder::Disconnect();
    if (KFGetMouseOverPartPtr() == this)
        KFSetMouseOverPart(nullptr);
    // The window must not keep a part that left it as the one to give the focus back to.
    if (IKFWindow* windowSide = window ? window->GetWindowInterface() : nullptr) {
        if (windowSide->GetFirstResponderPart() == AsResponder())
            windowSide->SetFirstResponderPart(nullptr);
    }
    fParent = nullptr;
    SetSupervisor(nullptr);
    SetNextResponder(static_cast<TKFResponder*>(nullptr));
    while (TKFBehavior* behavior = GetFirstBehavior()) {
        RemoveBehavior(behavior);
        delete behavior;
    }
}

void TKFLeafPart::Close() { CloseResponder(); }
