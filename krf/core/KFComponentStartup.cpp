/*
 * Keeps one process-wide pointer to the installed start-up steps, null until set.
 */
#include "core/KFComponentStartup.h"

namespace {
TKFComponentStartup* gComponentStartup = nullptr;
}

void KFSetComponentStartup(TKFComponentStartup* startup) { gComponentStartup = startup; }

TKFComponentStartup* KFGetComponentStartup() { return gComponentStartup; }
