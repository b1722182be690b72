// "ResourceBuilder <output> <source>..." writes the resource file of the sources, or
// names the file and line of the first source it cannot build (exit code 1).
#include <cstdio>
#include <string>
#include <vector>

#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "ResourceSource.h"

extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ResourceBuilder <output> <source>...\n");
        return 2;
    }
    KRInitPlatform();
    KRStartResourceFiles();
    int exitCode = 0;
    try {
        std::vector<std::string> sources(argv + 2, argv + argc);
        KRBuildResourceFile(sources, argv[1]);
    } catch (const TResourceSourceError& error) {
        std::fprintf(stderr, "%s\n", error.Describe().c_str());
        exitCode = 1;
    }
    KRShutdownPlatform();
    return exitCode;
}
