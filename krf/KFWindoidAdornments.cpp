/*
 * Builds the five adornments a windoid can wear. Each Create passes through one shared template,
 * while the common base turns persistence off and ignores changes of the parent's bounds.
 */
#include "KFWindoidAdornments.h"

namespace {

// T needs a default constructor; out takes over the new object, so the caller has nothing to
// release by hand.
template <class T> void AdoptNewAdornment(TKRCountedPtr<T>& out)
{
    TKRCountedPtrOut<T>(&out).AdoptNew(new T);
}

} // namespace

TKFWindoidAdornment::TKFWindoidAdornment() { SetPersistent(false); }

bool TKFWindoidAdornment::ParentBoundsChanged(const TKRRect&, const TKRRect&, bool)
{
    return false;
}

void TKFTitleBarAdornment::Create(TKRCountedPtr<TKFTitleBarAdornment>& out)
{
    AdoptNewAdornment(out);
}

void TKFTitleBarAdornment::UpdateLayout() { ++fLayoutUpdates; }

void TKFSideBarAdornment::Create(TKRCountedPtr<TKFSideBarAdornment>& out)
{
    AdoptNewAdornment(out);
}

void TKFResizerAdornment::Create(TKRCountedPtr<TKFResizerAdornment>& out)
{
    AdoptNewAdornment(out);
}

void TKFFrameAdornment::Create(TKRCountedPtr<TKFFrameAdornment>& out) { AdoptNewAdornment(out); }

void TKFShadowAdornment::Create(TKRCountedPtr<TKFShadowAdornment>& out)
{
    AdoptNewAdornment(out);
}
