// The extractor's command line: one resource-file path. The program's main hands its
// arguments here; the tests run it in-process with a recording console.
#pragma once

class TSiftonConsole;

// Exit codes of the program (the README lists them).
enum : int {
    SiftonExitSuccess = 0,    // both outputs written
    SiftonExitUsage = 1,      // not exactly one argument
    SiftonExitRefused = 2,    // the path is refused: too long, or an output would be the input
    SiftonExitCannotOpen = 3, // the input does not open as a resource file
    SiftonExitFailed = 4,     // the extraction failed; the outputs are as they were
};

// Checks the argument before anything is written: at most 1023 bytes, a path the system
// can make absolute, not named ".dat" or ".txt" in any case, neither output the input.
// SiftonExitSuccess, or the exit code after telling why.
int SiftonCheckInput(const char* argument, TSiftonConsole& console);

int SiftonMain(int argc, char** argv, TSiftonConsole& console);
