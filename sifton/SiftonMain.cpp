// The extractor program: "Sifton <resource file>" writes the file's '.dat' and '.txt'.
#include "KRPlatform.h"
#include "SiftonProgram.h"
#include "TSiftonConsole.h"

// The run time hands the arguments over as typed: a path holding "*" or "?" is never
// expanded against the current folder.
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv)
{
    KRInitPlatform();
    TSiftonConsole console;
    const int exitCode = SiftonMain(argc, argv, console);
    KRShutdownPlatform();
    return exitCode;
}
