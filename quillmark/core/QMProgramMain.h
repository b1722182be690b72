// The editor's entry behind the program's WinMain.
#pragma once

#include <cstdint>

// Installs the component start-up and the editor's application factory, switches the
// graphical start-up on and runs the platform entry on the command line (the whole
// line, the program's own name first): 0 when this process ran the editor, -1 when a
// running instance took its files over.
int32_t QMProgramMain(void* instance, const wchar_t* commandLine);

// What follows the program's name on a command line: a quoted first word ends at its
// closing quote, an unquoted one at the first blank; the blanks after it are skipped.
const wchar_t* QMSkipProgramName(const wchar_t* commandLine);
