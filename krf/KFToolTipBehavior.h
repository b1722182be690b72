// The behaviour that shows tool tips for the part under the mouse. Only its place in
// the application's behaviour chain exists so far: showing and hiding the tip join it
// with the windows.
#pragma once

#include "KFBehavior.h"
#include "KFCode.h"

constexpr uint32_t KFToolTipBehaviorKind = KFCode("ttip");

class TKFToolTipBehavior : public TKFBehavior {
public:
    TKFToolTipBehavior() : TKFBehavior(KFToolTipBehaviorKind) {}
};
