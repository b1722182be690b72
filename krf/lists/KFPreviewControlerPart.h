// A node part that connects the controls inside it to a preview: once its tree is read
// it finds the descendant named by 'PVID', asks it for the preview-target interface,
// tells the target who controls it and which kind of preview it shows ('PVKN'), and
// from then on offers every message that reaches it to the target first. Targets come
// from outside the framework. Its section is 'PCPt'.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "parts/KFNodePart.h"

constexpr const char* KFPreviewControlerPartSourcePath = "krf/KFPreviewControlerPart";

// {0A9CE102-B988-4331-BC6B-A75FB53A097D}
extern const KRInterfaceId g_KFPreviewTargetInterfaceID;

class IKFPreviewTarget : public IKRUnknown {
public:
    // A slot the controller never calls.
    virtual void ReservedSlot() = 0;
    virtual void SetPreviewController(IKFPart* controller) = 0;
    virtual void SetPreviewKind(uint32_t kind) = 0;
    // Non-zero when the target took the message; sender may be null.
    virtual int32_t HandleControllerMessage(uint32_t code, IKFResponder* sender, intptr_t data) = 0;

protected:
    ~IKFPreviewTarget() = default;
};

class TKFPreviewControlerPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFPreviewControlerPart();
    static void Create(TKRCountedPtr<TKFPreviewControlerPart>& out);
    ~TKFPreviewControlerPart() override;

    const char* GetClassName() override;
    // Connects the target; the node part's older form of children is not read, so
    // children travel in the block.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    // The target first; what it declines goes to the node part.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The target goes, then the part disconnects as every part does.
    void Disconnect() override;

    // ---- the stream side: 'PVID' and 'PVKN' as keys, always written
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    IKFPreviewTarget* GetPreviewTarget() const { return fTarget.Get(); }
    uint32_t GetTargetPartID() const { return fTargetPartID; }
    void SetTargetPartID(uint32_t partID) { fTargetPartID = partID; }
    uint32_t GetPreviewKind() const { return fPreviewKind; }
    void SetPreviewKind(uint32_t kind) { fPreviewKind = kind; }

private:
    TKRCountedPtr<IKFPreviewTarget> fTarget;
    uint32_t fTargetPartID;
    uint32_t fPreviewKind;
};
