// What the host's module service does for a component: a module on a library file.
#pragma once

#include "KRCountedPtrHelper.h"
#include "componentserver/ComponentInterfaces.h"

// A new module on the path into out (what out held is released); availability 1 when
// the module has its resource file beside it, else 2.
void ShMakeModuleFromFile(TKRCountedPtr<IComponentModule>& out, const char* path,
                          bool hasResourceFile);
