/*
 * Takes a tool command and a redraw flag, and changes nothing.
 */
#include "KFToolbarPart.h"

void KFSelectGlobalCommand(int32_t, bool)
{
}
