/*
 * Spans a rectangle of the system's cursor size from the mouse position, its starting corner.
 */
#include <windows.h>

#include "KRCursor.h"
#include "KREvent.h"
#include "KRRect.h"

void KRGetCursorRect(TKRRect& rect, TKRPoint& point)
{
    point = KRInputMousePosition();
    rect = TKRRect(point.x, point.y, point.x + GetSystemMetrics(SM_CXCURSOR),
                   point.y + GetSystemMetrics(SM_CYCURSOR));
}
