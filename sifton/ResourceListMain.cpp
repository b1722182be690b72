// "ResourceList <resource file>...": the resources of each file, one per line.
#include <cstdio>
#include <string>

#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "ResourceListing.h"
#include "TSiftonConsole.h"

// Paths arrive as typed, never expanded against the current folder.
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv)
{
    TSiftonConsole console;
    if (argc < 2) {
        console.WriteError("usage: ResourceList <resource file>...\n");
        return 1;
    }
    KRInitPlatform();
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        std::string listing;
        const KRErr err = SiftonListResources(argv[i], listing);
        if (err != KRNoErr) {
            console.ReportError(argv[i], "does not open as a resource file", err);
            exitCode = 3;
            continue;
        }
        console.WriteOut(listing.c_str());
    }
    KRStopResourceFiles();
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return exitCode;
}
