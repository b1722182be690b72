// The settings of other parts of the framework that travel in the application's
// preferences block: the current colour scheme ('CSch') and the window-placement
// switch ('RWPs'); the rooms with maximized documents ('MxDc') are the windoid's. The
// application reads and writes them only through these calls, so their owners can
// take them over without the block changing.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorRGB.h"

class TKRiostream;

// ---- the current colour scheme

// The process-wide scheme as a block under the key.
void KFWriteColorSchemeBlock(TKRiostream& stream, uint32_t key);
// A new scheme read from the block (its key was read) becomes the process-wide one.
void KFReadColorSchemeBlock(TKRiostream& stream);
// The colour settings' values from the process-wide scheme: its first six base colours
// (major, minor, control, highlight, background, drag) and the ramp values of roles 1 to
// 31 (the 32nd value stands for no role and stays 0).
void KFColorSettingsFromScheme(TKRColorRGB (&colors)[6], float (&ramp)[32]);
// And back into the scheme: the six colours, and the ramp values of roles 1 to 26 (1 to
// 31 in the editor's build, whose pages edit them all) except roles 7 to 11, which keep
// the scheme's own.
void KFApplyColorSettingsToScheme(const TKRColorRGB (&colors)[6], const float (&ramp)[32]);
// The nine interface image colours from the process-wide scheme: image colours 0 to 8
// from roles 3, 8, 13, 18, 23, 26, 1, 2 and 22; with a count, only the first count of
// them (the editor's factory sets the first four before start-up).
void KFSetUIImageColorsFromScheme(uint32_t count = 9);

// ---- the window-placement switch

// Whether windows take their remembered placement when they open; on at start.
void KFSetWindowPlacementSwitch(bool on);
bool KFGetWindowPlacementSwitch();
