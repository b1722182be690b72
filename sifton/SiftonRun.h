// The extraction run: the input resource file becomes its '.dat' (every resource again,
// its strings taken out where its kind has them) and its '.txt' (those strings, one
// block per resource). Both outputs are written under temporary names and take their
// places only when the whole run succeeded.
#pragma once

#include "KRErrors.h"

class TSiftonConsole;

// The input's open error (0 when it opened and both outputs are in place). Any other
// failure raises; the outputs are then as they were before the run. A part tree that
// does not load is written empty and told of on the console (without one, on standard
// error).
KRErr SiftonExtractResources(const char* inputPath, TSiftonConsole* console = nullptr);
