#include "KFWindow.h"

void TKFWindow::RedrawPartNow(TKFLeafPart* part)
{
    if (part)
        part->DrawNow(true, nullptr);
}
