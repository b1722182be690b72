// Toolbars: a part that shows tools read from a 'TBAR' record, and the active toolbars,
// which share one selected tool command across the application.
#pragma once

#include <cstdint>

// Changes the one selected tool command of the active toolbars; 0 clears it everywhere.
void KFSelectGlobalCommand(int32_t command, bool redraw);
