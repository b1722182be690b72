// The settings of other parts of the framework that travel in the application's
// preferences block: the current colour scheme ('CSch'), the windoid kinds marked in
// the windoid registry ('MxDc') and the window-placement switch ('RWPs'). The
// application reads and writes them only through these calls, so their owners can
// take them over without the block changing.
#pragma once

#include <cstdint>

#include "KRArray.h"

class TKRiostream;

// ---- the current colour scheme

// The process-wide scheme as a block under the key.
void KFWriteColorSchemeBlock(TKRiostream& stream, uint32_t key);
// A new scheme read from the block (its key was read) becomes the process-wide one.
void KFReadColorSchemeBlock(TKRiostream& stream);
// The nine interface image colours from the process-wide scheme: image colours 0 to 8
// from roles 3, 8, 13, 18, 23, 26, 1, 2 and 22.
void KFSetUIImageColorsFromScheme();

// ---- the windoid registry: per four-character kind a mark

// A kind is recorded the first time it is marked and stays recorded.
void KFMarkWindoidKind(uint32_t kind, bool marked);
bool KFIsWindoidKindMarked(uint32_t kind);
// The marked kinds, in the order they were first recorded.
void KFGetMarkedWindoidKinds(TKRValueArray<uint32_t>& out);
// The entry 'MxDc' with the list of the marked kinds (a count of 0 when none is).
void KFWriteMarkedWindoidKinds(TKRiostream& stream);
// The list value of 'MxDc' (its key was read): each kind of it is marked.
void KFReadMarkedWindoidKinds(TKRiostream& stream);

// ---- the window-placement switch

// Whether windows take their remembered placement when they open; on at start.
void KFSetWindowPlacementSwitch(bool on);
bool KFGetWindowPlacementSwitch();
