/*
 * Formats failure lines and writes text to the standard streams. Both report methods end in the
 * virtual WriteError, so an override there receives the finished line.
 */
#include "TSiftonConsole.h"

#include <cstdio>
#include <string>

#include "KRException.h"

void TSiftonConsole::WriteOut(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void TSiftonConsole::WriteError(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void TSiftonConsole::ReportError(const char* path, const char* what, KRErr code,
                                 const char* sourceFile, int32_t line)
{
    char number[16];
    // The cast through uint32_t keeps a negative code at eight digits: -1 prints as 0xFFFFFFFF.
    std::snprintf(number, sizeof number, "0x%08lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(code)));
    std::string text = "Sifton: ";
    text += path;
    text += ": ";
    text += what;
    text += " (error ";
    text += number;
    // A null or empty source name leaves out the line number as well.
    if (sourceFile && *sourceFile) {
        text += ", ";
        text += sourceFile;
        text += " line ";
        text += std::to_string(line);
    }
    text += ")\n";
    WriteError(text.c_str());
}

void TSiftonConsole::ReportException(const char* path, const char* what,
                                     const TKRException& exception)
{
    ReportError(path, what, exception.GetCode(), exception.GetSourceFile(), exception.GetLine());
}
