// The drawing interface of every drawing target. A counted interface: windows and
// offscreens hand out references to their contexts.
#pragma once

#include "KRCountedObject.h"

class IKRGraphicContext : public IKRUnknown {
protected:
    ~IKRGraphicContext() = default;
};
