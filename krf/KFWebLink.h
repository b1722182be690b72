// Web links of parts ('wLnk'). A link comes from a resource file, so it is handed to the
// shell only when it names a web page or a mail address: a link of any other form
// (a program, a path, a file address) could start anything on the machine.
#pragma once

#include "KRErrors.h"

class TKRString;

// True for a link whose scheme is http, https or mailto, in any case.
bool KFIsOpenableWebLink(const TKRString& link);

// Opens a link the check let through; the shell launcher's "open" (KFShellOpen) unless
// another opener is installed.
typedef KRErr (*KFWebLinkOpener)(const char* link);
// Answers the opener installed before (null for the shell); null puts the shell back.
KFWebLinkOpener KFSetWebLinkOpener(KFWebLinkOpener opener);

// The opener's answer, or KRErrBadParameter (nothing opened) for a link of another
// scheme.
KRErr KFOpenWebLink(const TKRString& link);
