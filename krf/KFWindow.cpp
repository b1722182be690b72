#include "KFWindow.h"

#include "KRPlatformWindow.h"

IMyKFWindow* KFFindWindowOfPlatformWindow(TKRPlatformWindow* window)
{
    return window ? static_cast<IMyKFWindow*>(window->GetClientObject()) : nullptr;
}
