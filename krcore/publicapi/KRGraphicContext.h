// The drawing interface of every drawing target (windows, offscreens, printers). Parts
// hold and hand on contexts through it; its drawing operations come with the graphic
// contexts themselves.
#pragma once

#include "KRCountedObject.h"

class IKRGraphicContext : public IKRUnknown {
protected:
    ~IKRGraphicContext() = default;
};
