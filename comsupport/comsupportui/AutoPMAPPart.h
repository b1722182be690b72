// The automatic parameter-map part: the user interface of a component that brings none
// of its own, one control per parameter of its 'PMap' map, stacked top to bottom. Each
// control has the parameter's key as its part id, so the parameters bind to the controls
// like to any other interface. A map that gives no control gets a short text instead.
// Registered as "TAutoPMAPPart"; it answers the stacking part's class name and tokens.
#pragma once

#include <cstdint>

#include "lists/KFStackingPart.h"

struct TParameterEntry;

// The text shown when no control was made: an entry of the program's component texts.
constexpr int16_t KRAutoInterfaceStringList = 1000;
constexpr int32_t KRAutoInterfacePlaceholderIndex = 5;
constexpr int32_t KRAutoInterfaceLeftMargin = 20;
// How many automatic interfaces may be built one inside the other: a chooser's
// components show their own interfaces, so a class whose map holds a component of its
// own family would nest without end. The innermost gets no choosers.
constexpr int32_t KRAutoInterfaceMaxNesting = 4;

class TAutoPMAPPart : public TKFStackingPart {
public:
    static const char kClassName[];

    // A left margin of 20; the stack may be narrower than its parent.
    TAutoPMAPPart();
    ~TAutoPMAPPart() override;
    static void Create(TKRCountedPtr<TAutoPMAPPart>& out);

    // The controls of the map of the id, in map order; true when any was added, false
    // when the placeholder text was added instead (also when there is no such map).
    bool BuildFromParameterMap(int16_t mapId);

    // The control (or its label row) of one entry, or null for an entry that gets none;
    // the component entries get none at the deepest nesting.
    static void MakeControl(const TParameterEntry& entry, TKRCountedPtr<TKFLeafPart>& out);
    // The automatic interfaces being built on this thread, this one among them.
    static int32_t GetNesting();
    // The 'fmly' family of an entry's attribute text; false when the key is absent.
    static bool ReadFamily(const TParameterEntry& entry, uint32_t& family);
};
