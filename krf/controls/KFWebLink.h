// Web links of parts ('wLnk'). A link comes from a resource file, so it is handed to the
// shell only when it names a web page or a mail address: a link of any other form
// (a program, a path, a file address) could start anything on the machine.
#pragma once

#include "KRErrors.h"

class TKRString;

// True for a link whose scheme is http, https or mailto, in any case.
bool KFIsOpenableWebLink(const TKRString& link);

// The shell launcher's "open" (KFShellOpen) of a link the check lets through, or
// KRErrBadParameter (nothing opened) for a link of another scheme.
KRErr KFOpenWebLink(const TKRString& link);
