// The behaviour that hands keys to the toolbars. Only its place in the application's
// behaviour chain exists so far: the key handling joins it with the toolbars.
#pragma once

#include "KFBehavior.h"
#include "KFCode.h"

constexpr uint32_t KFToolbarKeyBehaviorKind = KFCode("tlbk");

class TKFToolbarKeyBehavior : public TKFBehavior {
public:
    TKFToolbarKeyBehavior() : TKFBehavior(KFToolbarKeyBehaviorKind) {}
};
