// The dockable manager of one panel: it docks the panel's content into a dock area and
// takes it back, shows and hides the panel floating or docked, and keeps where it was
// docked in the application's preferences.
#pragma once

#include <cstdint>

#include "KFDockAreaNodePart.h"

class IKFDockableManager : public IKRUnknown {
public:
    virtual void Dock(IKFDockAreaPart* area, const TKRPoint& screenPoint,
                      const TKRPoint& anchor) = 0;
    virtual void Undock(const TKRPoint* screenPoint, const TKRPoint& anchor) = 0;
    // x along the area's line, y the line's index in the area's array of lines.
    virtual void SetDockPosition(const TKRPoint& position) = 0;

protected:
    ~IKFDockableManager() = default;
};
