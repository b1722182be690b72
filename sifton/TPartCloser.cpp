/*
 * Closes a part tree through its window interface when the part offers one, otherwise as a plain
 * part, and absorbs framework exceptions.
 */
#include "TPartCloser.h"

#include "KRException.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartGlobals.h"
#include "windows/KFBaseWindow.h"

void TPartCloser::Close()
{
    TKFLeafPart* part = fPart;
    // Cleared first, so the destructor's later call finds null and returns.
    fPart = nullptr;
    if (!part)
        return;
    try {
        TKRCountedPtr<IKFWindow> window;
        if (part->QueryInterface(g_KFWindowInterfaceID, &window) == KRNoErr && window)
            window->TryClose();
        else
            part->AsPart()->Close();
    } catch (const TKRException&) {
        // The tree is released all the same.
    }
}
