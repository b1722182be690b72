/*
 * Implements a node part that can be docked, agrees to any dock area and answers for its docking
 * interface by ID. Reference counting goes to the node part, so both base classes share one count.
 */
#include "KFToolbarDrawer.h"

const char TKFDockablePart::kClassName[] = "TKFDockablePart";

TKFDockablePart::TKFDockablePart() : fManager(nullptr) {}

TKFDockablePart::~TKFDockablePart() = default;

void TKFDockablePart::Create(TKRCountedPtr<TKFDockablePart>& out)
{
    TKRCountedPtrOut<TKFDockablePart>(&out).AdoptNew(new TKFDockablePart);
}

KRErr TKFDockablePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFDockablePartInterfaceID)
        return TKFNodePart::QueryInterface(id, slot);
    // Only this interface's own ID gets the null check here; other IDs have already gone to the
    // base.
    if (!slot)
        return KRErrBadParameter;
    // Passing this as IKFDockablePart adjusts the pointer to that base, which a cast through void
    // would not do.
    KRAssignCountedRef<IKFDockablePart>(
        static_cast<TKRCountedPtr<IKFDockablePart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKFDockablePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFDockablePart::Release() { return TKFNodePart::Release(); }

const char* TKFDockablePart::GetClassName() { return kClassName; }

bool TKFDockablePart::CanDockIn(IKFDockAreaPart*) { return true; }
