// The host's preset service for the component choosers: the preset dialog over the
// folder list the family names, and a component of a family made from a preset file.
// Installed from the start of any program that links the browser, so every host made
// afterwards registers it.
#pragma once

#include "sharedimplementation/ShPresetServices.h"

// The class a preset file keeps its settings for; 0 when the file names none.
uint32_t KFBrowserStoredPresetClass(const TKRString& path);

// The browser's service, as the hosts register it.
IShPresetServices* KFBrowserPresetServices();
