// Where the extractor's messages go: standard output for its progress and its usage
// line, standard error for the line that says why a run failed. Tests record them.
#pragma once

#include <cstdint>

#include "KRErrors.h"

class TKRException;

class TSiftonConsole {
public:
    virtual ~TSiftonConsole() = default;
    // Each written at once (flushed), so that the order of the two streams holds.
    virtual void WriteOut(const char* text);
    virtual void WriteError(const char* text);

    // "Sifton: <path>: <what> (error 0x<code>, <source file> line <n>)" and a line end;
    // the source part only when a source file is known.
    void ReportError(const char* path, const char* what, KRErr code,
                     const char* sourceFile = nullptr, int32_t line = 0);
    void ReportException(const char* path, const char* what, const TKRException& exception);
};
