/*
 * Routes both kinds of shell request through one helper, which prefers the installed launcher and
 * otherwise calls the platform function that suits the request.
 */
#include "core/KFShellLaunch.h"

#include "KRPlatform.h"

namespace {

KFShellLauncher gLauncher = nullptr;

KRErr Request(KFShellRequest request, const char* text)
{
    if (gLauncher)
        return gLauncher(request, text);
    // Every request other than KFShellLaunchFile takes the open path.
    return request == KFShellLaunchFile ? KRLaunchFile(text) : KROpenWithShell(text);
}

} // namespace

KFShellLauncher KFSetShellLauncher(KFShellLauncher launcher)
{
    const KFShellLauncher before = gLauncher;
    gLauncher = launcher;
    return before;
}

KRErr KFShellOpen(const char* text) { return Request(KFShellOpenText, text); }

KRErr KFShellLaunch(const char* path) { return Request(KFShellLaunchFile, path); }
