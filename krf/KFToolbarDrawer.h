// The part that can be docked: the content of a floating panel, which a dock area can
// take while the user drags the panel over it and give back when it is torn off.
#pragma once

#include "KFDockAreaNodePart.h"

class TKFDockablePart : public TKFNodePart, public IKFDockablePart {
public:
    static const char kClassName[];

    TKFDockablePart();
    static void Create(TKRCountedPtr<TKFDockablePart>& out);
    ~TKFDockablePart() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- IKFDockablePart
    IKFPart* AsPart() override { return TKFLeafPart::AsPart(); }
    bool CanDockIn(IKFDockAreaPart* area) override;
    void SetDockableManager(IKFDockableManager* manager) override { fManager = manager; }
    IKFDockableManager* GetDockableManager() override { return fManager; }

private:
    IKFDockableManager* fManager;
};
