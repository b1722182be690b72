// The extraction run: the input resource file becomes its '.dat' (every resource again,
// its strings taken out where its kind has them) and its '.txt' (those strings, one
// block per resource). Both outputs are written under temporary names and take their
// places only when the whole run succeeded.
#pragma once

#include "KRErrors.h"

// The input's open error (0 when it opened and both outputs are in place). Any other
// failure raises; the outputs are then as they were before the run.
KRErr SiftonExtractResources(const char* inputPath);
