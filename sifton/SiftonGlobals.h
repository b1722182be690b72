// The program-wide state of the extractor: the path it was given and what became of
// the input's opening.
#pragma once

#include <cstdint>

#include "KRErrors.h"

class TSiftonConsole;

constexpr uint32_t SiftonInputPathSize = 1024;

// The command-line argument: at most 1023 bytes and the terminating zero.
extern char g_InputPath[SiftonInputPathSize];
// Why the last run could not open its input as a resource file; 0 when it could.
extern KRErr g_InputOpenError;
// The console of the run in progress, which hears of what the run left out; null
// outside a run.
extern TSiftonConsole* g_RunConsole;
