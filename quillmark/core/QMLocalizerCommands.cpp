/*
 * Takes a tool command's number and returns without acting on it.
 */
#include "core/QMLocalizerCommands.h"

void QMRunLocalizerCommand(int32_t) {}
