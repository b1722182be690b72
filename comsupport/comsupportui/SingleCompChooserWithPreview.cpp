/*
 * Keeps an outside preview part in step with the first component held by the single chooser.
 * SetPreviewPart attaches the part and asks it for its preview interface, UpdateComponentUI passes
 * on each component the base has just shown, and HandleMessage redraws after certain messages. A
 * part without the preview interface is still kept and invalidated, so fPreviewPart and fPreview
 * are tested separately.
 */
#include "comsupportui/SingleCompChooserWithPreview.h"

const char TSingleCompChooserWithPreview::kClassName[] = "TSingleCompChooserWithPreview";

namespace {

bool RefreshesPreview(uint32_t code)
{
    // The gap is deliberate in effect: 5105, the collapse message, and 5106 to 5110 leave the
    // preview alone.
    return code == 5 || (code >= 5100 && code <= 5104) || code == 5111 || code == 5112;
}

} // namespace

TSingleCompChooserWithPreview::TSingleCompChooserWithPreview() = default;

TSingleCompChooserWithPreview::~TSingleCompChooserWithPreview()
{
    fPreview = nullptr;
    fPreviewPart = nullptr;
}

void TSingleCompChooserWithPreview::Create(TKRCountedPtr<TSingleCompChooserWithPreview>& out)
{
    TKRCountedPtrOut<TSingleCompChooserWithPreview>(&out).AdoptNew(
        new TSingleCompChooserWithPreview);
}

KRErr TSingleCompChooserWithPreview::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IComponentPreviewClient)
        return TSingleComponentChooser::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IComponentPreviewClient>(
        static_cast<TKRCountedPtr<IComponentPreviewClient>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TSingleCompChooserWithPreview::AddRef() { return TSingleComponentChooser::AddRef(); }

uint32_t TSingleCompChooserWithPreview::Release() { return TSingleComponentChooser::Release(); }

const char* TSingleCompChooserWithPreview::GetClassName() { return kClassName; }

void TSingleCompChooserWithPreview::SetPreviewPart(IKFPart* part)
{
    // The outgoing preview gets its last refresh here, before the reference to it is dropped.
    if (fPreview)
        fPreview->RefreshPreview();
    fPreviewPart = part;
    fPreview = nullptr;
    if (!part)
        return;
    part->QueryInterface(IID_IComponentPreviewPart, &fPreview);
    if (fPreview) {
        fPreview->ShowComponent(ComponentAt(0));
        fPreview->SetPreviewActive(true);
    }
    part->Invalidate();
}

void TSingleCompChooserWithPreview::UpdateComponentUI()
{
    TSingleComponentChooser::UpdateComponentUI();
    if (!fPreviewPart)
        return;
    if (fPreview) {
        // With none offered and nothing held, the preview gets null and goes inactive. With none
        // not offered it stays active, even if ComponentAt(0) is null.
        const bool shows = !GetOfferNone() || ComponentAt(0);
        fPreview->ShowComponent(shows ? ComponentAt(0) : nullptr);
        fPreview->SetPreviewActive(shows);
    }
    fPreviewPart->Invalidate();
}

uint8_t TSingleCompChooserWithPreview::HandleMessage(uint32_t code, TKFResponder* sender,
                                                     intptr_t data)
{
    if (RefreshesPreview(code) && fPreviewPart) {
        if (fPreview) {
            fPreview->SetPreviewActive(true);
            fPreview->RefreshPreview();
        }
        // The preview is redrawn at once, before the base sees the message and passes it through
        // its own handling.
        fPreviewPart->Invalidate();
        fPreviewPart->RedrawNow();
    }
    return TSingleComponentChooser::HandleMessage(code, sender, data);
}

void TSingleCompChooserWithPreview::Disconnect()
{
    TSingleComponentChooser::Disconnect();
    fPreview = nullptr;
    fPreviewPart = nullptr;
}
