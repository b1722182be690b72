/*
 * Connects a preview target to the messages that pass through this node. The two stored keys give
 * the target's part ID and the preview kind; ReadSubParts looks the part up, keeps its target
 * interface and hands it the controller and the kind, so the keys must have been read by then.
 * From there HandleMessage offers each message to the target until Disconnect drops it.
 */
#include "lists/KFPreviewControlerPart.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

constexpr int32_t kLineNoTarget = 42;

} // namespace

const KRInterfaceId g_KFPreviewTargetInterfaceID =
    KRMakeInterfaceId(0x0A9CE102, 0xB988, 0x4331, 0xBC, 0x6B, 0xA7, 0x5F, 0xB5, 0x3A, 0x09, 0x7D);

const char TKFPreviewControlerPart::kClassName[] = "TKFPreviewControlerPart";

TKFPreviewControlerPart::TKFPreviewControlerPart() : fTargetPartID(0), fPreviewKind(0) {}

void TKFPreviewControlerPart::Create(TKRCountedPtr<TKFPreviewControlerPart>& out)
{
    TKRCountedPtrOut<TKFPreviewControlerPart>(&out).AdoptNew(new TKFPreviewControlerPart);
}

TKFPreviewControlerPart::~TKFPreviewControlerPart() = default;

const char* TKFPreviewControlerPart::GetClassName() { return kClassName; }

void TKFPreviewControlerPart::ReadSubParts(TKRiostream&)
{
    // ID 0 means no target is wanted. Any other ID must name a part that can be found, or the read
    // throws.
    if (fTargetPartID == 0)
        return;
    TKFLeafPart* found = FindPartByIDPtr(static_cast<int32_t>(fTargetPartID), nullptr);
    if (!found)
        KRThrow(KRErrBadParameter, KFPreviewControlerPartSourcePath, kLineNoTarget);
    // A part that is no target leaves the controller without one.
    if (found->QueryInterface(g_KFPreviewTargetInterfaceID, &fTarget) != KRNoErr || !fTarget)
        return;
    // The target hears the kind only here; a later SetPreviewKind on the controller changes the
    // stored key alone.
    fTarget->SetPreviewController(AsPart());
    fTarget->SetPreviewKind(fPreviewKind);
}

uint8_t TKFPreviewControlerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // With a target set, the node part sees the message only after a zero answer.
    if (fTarget &&
        fTarget->HandleControllerMessage(code, sender ? sender->AsInterface() : nullptr, data) != 0)
        return 1;
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TKFPreviewControlerPart::Disconnect()
{
    fTarget = nullptr;
    TKFNodePart::Disconnect();
}

// ---- the 'PCPt' section

uint32_t TKFPreviewControlerPart::GetSectionKey() { return KFCode("PCPt"); }

void TKFPreviewControlerPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("PVID"):
        fTargetPartID = KRReadTokenKey(stream);
        return;
    case KFCode("PVKN"):
        fPreviewKind = KRReadTokenKey(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFPreviewControlerPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("PVID"), fTargetPartID);
    KRWriteKeyToken(stream, KFCode("PVKN"), fPreviewKind);
}
