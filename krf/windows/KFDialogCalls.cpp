#include "windows/KFDialogCalls.h"

#include "windows/KFBaseWindow.h"

namespace {

const KFDialogCalls* gCalls = nullptr;

} // namespace

const KFDialogCalls* KFSetDialogCalls(const KFDialogCalls* calls)
{
    const KFDialogCalls* before = gCalls;
    gCalls = calls;
    return before;
}

void KFCreateDialog(int16_t resourceID, TKRCountedPtr<TKFBaseWindow>& out)
{
    out = nullptr;
    if (gCalls && gCalls->create)
        gCalls->create(resourceID, out);
}

bool KFRunDialog(TKFBaseWindow* dialog)
{
    return dialog && gCalls && gCalls->run && gCalls->run(dialog);
}

void KFCloseDialog(TKFBaseWindow* dialog)
{
    if (dialog && gCalls && gCalls->close)
        gCalls->close(dialog);
}

TKFLeafPart* KFFindDialogPart(TKFBaseWindow* dialog, int32_t partID)
{
    return dialog && gCalls && gCalls->findPart ? gCalls->findPart(dialog, partID) : nullptr;
}
