/*
 * Links a part to a platform HTML view that it owns through a raw pointer. ShowHtml makes the view
 * on demand, later calls pass content, updates and bounds on to it, and Disconnect or the
 * destructor ends it.
 */
#include "controls/KFHtmlPart.h"

#include "KRHtmlWindow.h"

const char TKFHtmlPart::kClassName[] = "TKFHtmlPart";

TKFHtmlPart::TKFHtmlPart() : fView(nullptr) { SetWantsMouseMoved(true); }

TKFHtmlPart::~TKFHtmlPart()
{
    delete fView;
    fView = nullptr;
}

void TKFHtmlPart::Create(TKRCountedPtr<TKFHtmlPart>& out)
{
    TKRCountedPtrOut<TKFHtmlPart>(&out).AdoptNew(new TKFHtmlPart);
}

KRErr TKFHtmlPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFLeafPart::QueryInterface(id, slot);
}

uint32_t TKFHtmlPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFHtmlPart::Release() { return TKFLeafPart::Release(); }

const char* TKFHtmlPart::GetClassName() { return kClassName; }

void TKFHtmlPart::ShowHtml(const TKRString& content)
{
    if (!fView)
        fView = KRNewHtmlWindow(GetPlatformWindowPtr());
    // Without a view the content is dropped, not kept for a later try.
    if (!fView)
        return;
    fView->ShowContent(content);
    Invalidate();
}

void TKFHtmlPart::DrawContent(IKRGraphicContext*, const TKRRect& update)
{
    if (!fView)
        return;
    TKRRect onScreen = update;
    LocalToScreenRect(onScreen);
    // The view's update slot takes the rectangle to show again.
    fView->SpareHookA(&onScreen);
}

void TKFHtmlPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The leaf part goes first, so the bounds read back below are the new ones.
    TKFLeafPart::SetBounds(bounds, invalidate, notify);
    if (!fView)
        return;
    TKRRect place;
    GetLocalBounds(place);
    LocalToScreenRect(place);
    fView->SetBounds(place);
}

void TKFHtmlPart::Disconnect()
{
    if (fView) {
        TKRHtmlWindow* view = fView;
        // Cleared before closing, so a call that comes back into the part meanwhile finds no view.
        fView = nullptr;
        // The view's closing slot.
        view->SpareHookB();
        delete view;
    }
    TKFLeafPart::Disconnect();
}
