/*
 * Holds one unowned pointer to the preferences manager, null until installed.
 */
#include "core/KFPrefsManagerLink.h"

namespace {

IKFPrefsManager* gPrefsManager = nullptr;

} // namespace

void KFSetPrefsManager(IKFPrefsManager* manager) { gPrefsManager = manager; }

IKFPrefsManager* KFGetPrefsManager() { return gPrefsManager; }
