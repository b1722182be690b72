// Everything the framework hands to the system shell goes through one replaceable
// launcher: the addresses of the web menu and the documents of the help menu. Tests
// install a launcher that records the requests, so nothing is ever started.
#pragma once

#include "KRErrors.h"

enum KFShellRequest : int32_t {
    KFShellOpenText = 0,   // a file or an address, the shell's "open" verb
    KFShellLaunchFile = 1, // an existing file, with its associated program
};

using KFShellLauncher = KRErr (*)(KFShellRequest request, const char* text);

// Answers the launcher installed before (null: the system's); null puts the system's
// back.
KFShellLauncher KFSetShellLauncher(KFShellLauncher launcher);

// The launcher's answer; the system's answers as KROpenWithShell and KRLaunchFile.
KRErr KFShellOpen(const char* text);
KRErr KFShellLaunch(const char* path);
