// The application's eight tool commands, 10000 to 10007: the localizer tools.
#pragma once

#include <cstdint>

enum : int32_t {
    QMFirstLocalizerCommand = 10000,
    QMLastLocalizerCommand = 10007,
};

// Runs the tool of the command. The tools come with the localizer commands' own work;
// until then a command does nothing.
void QMRunLocalizerCommand(int32_t command);
