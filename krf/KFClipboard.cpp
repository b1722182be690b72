/*
 * Creates clipboard objects for callers and ignores activation changes.
 */
#include "KFClipboard.h"

void TKFClipboard::SetApplicationActive(bool, bool) {}

void KFNewClipboard(TKRCountedPtr<TKFClipboard>& out)
{
    TKRCountedPtrOut<TKFClipboard>(&out).AdoptNew(new TKFClipboard);
}
