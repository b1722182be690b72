// A framework menu for tests of the contextual-menu actions. Popping it up records the
// call and holds the owner responder, as an open menu does; Choose and Dismiss send
// what its items send to the owner: message 41 with the command as the data's second
// 32-bit word, and message 42 when the menu closes.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "core/KFResponder.h"
#include "menus/KFMenu.h"

class KFTestMenu : public TKFMenu {
public:
    static void Create(TKRCountedPtr<KFTestMenu>& out)
    {
        TKRCountedPtrOut<KFTestMenu>(&out).AdoptNew(new KFTestMenu);
    }

    void PopUp(TKFResponder* owner, const TKRPoint& point, const int32_t* minimumWidth,
               TKRPlatformEvent* mouseEvent, int32_t updateMode, bool notify, bool post) override
    {
        ++popUps;
        fOwner = owner;
        lastPoint = point;
        lastMinimumWidth = minimumWidth;
        lastMouseEvent = mouseEvent;
        lastUpdateMode = updateMode;
        lastNotify = notify;
        lastPost = post;
        registeredWhenShown = GetListIndex() >= 0;
    }

    void Choose(int32_t command)
    {
        const int32_t data[2] = {0, command};
        if (fOwner)
            fOwner->ReceiveMessage(41, nullptr, reinterpret_cast<intptr_t>(data));
    }
    // The menu closes and lets its owner go.
    void Dismiss()
    {
        TKRCountedPtr<TKFResponder> owner(fOwner.Get());
        fOwner = nullptr;
        if (owner)
            owner->ReceiveMessage(42, nullptr, 0);
    }

    TKFResponder* GetOwner() const { return fOwner.Get(); }

    int32_t popUps = 0;
    TKRPoint lastPoint = TKRPoint(0, 0);
    const int32_t* lastMinimumWidth = nullptr;
    TKRPlatformEvent* lastMouseEvent = nullptr;
    int32_t lastUpdateMode = -1;
    bool lastNotify = false;
    bool lastPost = true;
    bool registeredWhenShown = false;

private:
    TKRCountedPtr<TKFResponder> fOwner;
};
