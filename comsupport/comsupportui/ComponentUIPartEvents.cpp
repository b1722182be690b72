// The component user-interface part's messages from its sub-parts, the events its
// components' implementations follow, and the component dialog.
#include "KRDynamicString.h"
#include "KRException.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"
#include "comsupportui/ComponentUIPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ParameterComponent.h"
#include "windows/KFDialogCalls.h"
#include "windows/KFDialogoidPart.h"

namespace {

// Turns what the sub-parts report into data changes, implementation events and messages up the
// chain, and runs component dialogs. An edit enters at HandleMessage, which moves the parts'
// values into the data, lets the implementations react through DispatchEvent, shows the data again
// and then reports upward. Apart from message 126, handlers are reached through entries that
// QueryCapabilities found, so it has to run before events can get through. A dialog is a second
// part of this class whose fDialogListener leads its edits back to the listener for as long as it
// runs.
IKRUnknown* AsUnknown(TKFResponder* responder)
{
    return responder ? static_cast<IKFResponder*>(responder) : nullptr;
}

// The sender's part side, or null.
IKFPart* PartOf(TKFResponder* sender)
{
    if (!sender)
        return nullptr;
    TKRCountedPtr<IKFPart> part;
    sender->QueryInterface(g_KFPartInterfaceID, &part);
    return part.Get();
}

intptr_t AsData(IKFPart* part) { return reinterpret_cast<intptr_t>(part); }

} // namespace

// ---- the implementations' entries

void TComponentUIPart::QueryCapabilities(IComponentClone* handler)
{
    // Cleared first, so a null handler leaves no entries behind from an earlier implementation.
    fHandlerFunction = nullptr;
    fNotifiesEvents = 0;
    fHandlesEvents = 0;
    if (!handler)
        return;
    TComponentUIHandlerRecord record;
    handler->GetUIHandler(&record);
    fHandlerFunction = record.handler;
    // Both probes are real calls with message 0, so an implementation must tolerate that message.
    // Any answer other than KRErrInterfaceNotImplemented, even another error, counts as support.
    fNotifiesEvents = handler->NotifyUIEvent(0, nullptr, 0) != KRErrInterfaceNotImplemented;
    fHandlesEvents =
        handler->HandleEvent(0, AsUnknown(AsResponder()), 0) != KRErrInterfaceNotImplemented;
}

bool TComponentUIPart::HasCapabilities() const
{
    return fHandlerFunction || fNotifiesEvents || fHandlesEvents;
}

void TComponentUIPart::AnnounceInterface(bool toPart)
{
    TModuleResourceScope scope(static_cast<TComponent*>(MainComponent()));
    IKRUnknown* sender = AsUnknown(InterfaceResponder());
    // HandleEvent is used only while exactly one component is shown. With two, message 5109
    // reaches the handlers through NotifyUIEvent alone, while 5110 below does not depend on this
    // and still goes to the first handler.
    const bool single = fHandlesEvents && fComponents.GetCount() == 1;
    for (uint32_t i = 0; i < fHandlers.GetCount(); ++i) {
        IComponentClone* handler = fHandlers[i];
        if (!handler)
            continue;
        if (fNotifiesEvents)
            handler->NotifyUIEvent(KRComponentUIEventAttached, sender, 0);
        if (single)
            handler->HandleEvent(KRComponentUIEventAttached, sender, 0);
    }
    // Called once for the whole set rather than per component. The array goes out as it stands,
    // including null entries that the loop skipped.
    if (fHandlerFunction)
        fHandlerFunction(KRComponentUIEventAttached, sender, 0, fHandlers.GetStorage(),
                         fHandlers.GetCount());
    if (toPart && fHandlesEvents && fHandlers.GetCount() > 0 && fHandlers[0])
        fHandlers[0]->HandleEvent(KRComponentUIEventAttachedToPart, AsUnknown(AsResponder()), 0);
}

void TComponentUIPart::DispatchEvent(uint32_t message, IKRUnknown* sender, intptr_t data)
{
    // Message 126 has an entry of its own that is not probed, so it opens the loop even when both
    // flags are clear, for instance when only a handler function was found.
    const bool entries =
        fNotifiesEvents || fHandlesEvents || message == KRComponentUIMessageImplementation;
    const bool single = fHandlesEvents && fComponents.GetCount() == 1;
    for (uint32_t i = 0; entries && i < fHandlers.GetCount(); ++i) {
        IComponentClone* handler = fHandlers[i];
        if (!handler)
            continue;
        if (fNotifiesEvents)
            handler->NotifyUIEvent(message, sender, data);
        // The entries do not exclude each other: a single component that answers both gets the
        // same message twice, first through NotifyUIEvent.
        if (single)
            handler->HandleEvent(message, sender, data);
        if (message == KRComponentUIMessageImplementation)
            handler->HandleMessage126(sender, data);
    }
    if (fHandlerFunction)
        fHandlerFunction(message, sender, data, fHandlers.GetStorage(), fHandlers.GetCount());
}

// ---- the sub-parts' messages

uint8_t TComponentUIPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageTrackBegin:
        fTracking = 1;
        SendMessageUp(KRComponentUIMessageEditBegins, AsData(PartOf(sender)));
        return 1;
    case KFPartMessageTracking:
    case KFPartMessageValueChanged:
    case KRComponentUIMessageCommit:
    case 55:
    case KRComponentUIMessageImplementation:
    case 5100:
    case 5101: {
        const intptr_t part = AsData(PartOf(sender));
        // A change that follows tracking was already announced at its beginning. Track begin sends
        // 5120, a track end with a change sets fChangeAnnounced, and a value change arriving next
        // skips 5120 and sends just 5111. A change without tracking sends both.
        if (code != KFPartMessageTracking && code != KRComponentUIMessageCommit &&
            !fChangeAnnounced)
            SendMessageUp(KRComponentUIMessageEditBegins, part);
        // The order matters: the data is updated before the event so that implementations see the
        // new values, and the parts are refreshed after it so that whatever an implementation
        // altered is shown.
        UpdateDataFromParts();
        if (HasCapabilities()) {
            TModuleResourceScope scope(static_cast<TComponent*>(MainComponent()));
            DispatchEvent(code, AsUnknown(sender), data);
        }
        UpdatePartsFromData(true);
        // The mark serves one message only; the next untracked change announces itself again.
        fChangeAnnounced = 0;
        if (code == KFPartMessageTracking)
            SendMessageUp(KRComponentUIMessageTrackingPassed, part);
        else if (code == KRComponentUIMessageCommit)
            SendMessageUp(KRComponentUIMessageCommitPassed, part);
        else
            SendMessageUp(KRComponentUIMessageParameterChanged, part);
        // Inside a dialog the listener hears each edit as a commit (14). The value change itself
        // is sent to it by RunComponentDialog, once the person confirms.
        if (code == KFPartMessageValueChanged && fDialogListener)
            fDialogListener->ReceiveMessage(KRComponentUIMessageCommit, sender, data);
        return 1;
    }
    case KFPartMessageTrackEnd:
        fTracking = 0;
        // The data is a pointer to a byte telling whether the value changed. A null pointer counts
        // as changed.
        if (!data || *reinterpret_cast<const uint8_t*>(data) != 0)
            fChangeAnnounced = 1;
        else
            SendMessageUp(KRComponentUIMessageTrackedUnchanged, AsData(PartOf(sender)));
        return 1;
    case KRComponentUIMessageRunDialog:
        // The message counts as handled even when no dialog can run.
        if (!IsMultipleValueMode() && fComponents.GetCount() > 0)
            RunDialogFromMessage(data);
        return 1;
    case KRComponentUIMessageAttachCompanion:
        if (!IsMultipleValueMode() && fComponents.GetCount() > 0)
            AttachCompanion(data);
        return 1;
    default:
        return TComponentDataPart::HandleMessage(code, sender, data);
    }
}

void TComponentUIPart::RunDialogFromMessage(intptr_t data)
{
    TDataComponent* main = MainComponent();
    if (!main)
        KRThrow(KRErrBadParameter, KRComponentUIPartSourceFile,
                KRComponentUIPartLineNoDialogTarget);
    // Held for the run: the dialog may change what this part shows.
    TKRCountedPtr<TDataComponent> component(main);
    TKRCountedPtr<TKFLeafPart> tree;
    {
        TModuleResourceScope scope(static_cast<TComponent*>(main));
        // The load must happen inside the scope, so that the id is looked up in the component's
        // module. The id is cut to 16 bits.
        KFLoadPartFromResource(KFCode("Node"), static_cast<int16_t>(data), &tree, false);
    }
    // Filled before the call, so RunComponentDialog uses this part instead of making its own and
    // leaves clearing the member to this method.
    TComponentUIPart::Create(fDialogPart);
    try {
        RunComponentDialog(component->AsParameters(), tree ? tree->AsPart() : nullptr,
                           AsResponder(), &fDialogPart);
    } catch (...) {
        // The loaded tree is closed here on failure and below on success, so both exits must keep
        // doing it.
        if (tree)
            tree->Close();
        fDialogPart = nullptr;
        throw;
    }
    if (tree)
        tree->Close();
    // The dialog is over: later components go to this part alone.
    fDialogPart = nullptr;
}

void TComponentUIPart::AttachCompanion(intptr_t data)
{
    TDataComponent* main = MainComponent();
    if (!main)
        KRThrow(KRErrBadParameter, KRComponentUIPartSourceFile,
                KRComponentUIPartLineNoCompanionTarget);
    // The cast is unchecked: the sender must pass a pointer already converted to IKRUnknown.
    fCompanion = reinterpret_cast<IKRUnknown*>(data);
    TellCompanion(main->AsParameters());
    const intptr_t companion = reinterpret_cast<intptr_t>(fCompanion.Get());
    if (fDialogListener)
        fDialogListener->ReceiveMessage(KRComponentUIMessageCompanionAttached, AsResponder(),
                                        companion);
    else
        SendMessageUp(KRComponentUIMessageCompanionAttached, companion);
}

void TComponentUIPart::Disconnect()
{
    DetachFromComponents();
    fDialogPart = nullptr;
    fCompanion = nullptr;
    fInterfacePart = nullptr;
    TComponentDataPart::Disconnect();
}

// ---- the component dialog

bool TComponentUIPart::RunComponentDialog(IComponentParameters* parameters, IKFPart* part,
                                          TKFResponder* listener,
                                          TKRCountedPtr<TComponentUIPart>* dialogPart)
{
    TDataComponent* component = TDataComponent::FromParameters(parameters);
    TKRCountedPtr<TComponentUIPart> shown(dialogPart ? dialogPart->Get() : nullptr);
    const bool madeHere = !shown;
    if (madeHere) {
        TComponentUIPart::Create(shown);
        if (!shown)
            KRThrow(KRErrBadParameter, KRComponentUIPartSourceFile,
                    KRComponentUIPartLineNoDialogPart);
    }
    // A refusal means no dialog is run and the listener hears nothing, yet the answer is true. A
    // caller cannot take true as proof that the person saw a dialog.
    if (!shown->SetComponent(parameters, false, part, true)) {
        shown->Close();
        if (dialogPart && madeHere)
            *dialogPart = nullptr;
        return true;
    }
    shown->fDialogListener = listener;
    TKRCountedPtr<TKFDialogoidPart> dialogoid;
    {
        TModuleResourceScope scope(static_cast<TComponent*>(component));
        // A failed wrap is not passed on: dialogoid stays null, confirmed stays false, and the
        // code below takes the same path as a cancel.
        try {
            KFWrapPartInDialogoid(shown.Get(), &dialogoid);
        } catch (const TKRException&) {
        }
    }
    if (dialogoid && component) {
        TKRDynamicString name;
        component->TComponent::GetName(name);
        dialogoid->SetName(name);
    }
    // The parameters as they were, for a cancel.
    TKRCountedPtr<IComponent> before;
    if (component)
        component->CreateInstanceOfSameClass(before);
    bool confirmed = false;
    if (dialogoid) {
        if (!listener)
            dialogoid->SetNextResponder(KFGetApplication());
        confirmed = KFRunDialog(dialogoid.Get());
    }
    if (confirmed) {
        // Fetches values still held in the sub-parts before the listener is told, so that it finds
        // the final data.
        shown->UpdateDataFromParts();
        if (listener)
            listener->HandleMessage(KFPartMessageValueChanged, listener, 0);
    } else {
        TDataComponent* main = shown->MainComponent();
        TDataComponent* saved =
            before ? dynamic_cast<TDataComponent*>(static_cast<IComponent*>(before.Get()))
                   : nullptr;
        // Restored before the listener gets its commit message, so that it reads the old
        // parameters again.
        if (main && saved)
            main->CopyParametersFrom(*saved);
        if (listener)
            listener->HandleMessage(KRComponentUIMessageCommit, listener, 0);
    }
    if (dialogoid)
        KFCloseDialog(dialogoid.Get());
    // The listener is not counted, and a part supplied by the caller can outlive this call, so the
    // pointer must not stay behind.
    shown->fDialogListener = nullptr;
    if (dialogPart && madeHere)
        *dialogPart = nullptr;
    return confirmed;
}
