// The renderer's random generator (the dissolve blend): the minimal-standard sequence
// (16807 x state mod 2^31 - 1, by Schrage's method) in one process-wide state, seeded
// from the tick count on first use. Not guarded: all renderer code runs on one thread.
#pragma once

#include <cstdint>

// Advances the state and returns it (1 to 2^31 - 2).
int32_t KRRandomNext();
// Advances the state and returns state / 2^31, in (0, 1).
double KRRandomUnit();
// The state as the last step left it, read by the blenders after KRRandomNext.
int32_t KRRandomState();
// Replaces the state; the tick-count seeding is then skipped.
void KRRandomSetSeed(int32_t seed);
