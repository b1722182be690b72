// Part messages, their broadcasts and the enable relay, and the idle work.
#include "parts/KFLeafPart.h"

// ---- messages

void TKFLeafPart::SendPartMessage(uint32_t code, intptr_t data)
{
    // The part handles its own message before its listeners hear of it. A part that listens to
    // itself does not handle it twice, since ListenerMessage drops what its own part sent.
    ReceiveMessage(code, this, data);
    KFNotifyListeners(this, code, this, data);
}

void TKFLeafPart::BroadcastTrackBegin(intptr_t data)
{
    SendPartMessage(KFPartMessageTrackBegin, data);
}

void TKFLeafPart::BroadcastTracking(intptr_t data) { SendPartMessage(KFPartMessageTracking, data); }

void TKFLeafPart::BroadcastTrackEnd(intptr_t data) { SendPartMessage(KFPartMessageTrackEnd, data); }

void TKFLeafPart::BroadcastValueChanged() { SendPartMessage(KFPartMessageValueChanged, 0); }

void TKFLeafPart::BroadcastEnable(bool enabled)
{
    if (!fPartInfo.sendsEnable)
        return;
    // Both records live in this call's frame and are passed by address, so a receiver has to
    // finish with them before it returns.
    KFEnableFamilyRecord record = {fPartInfo.enableFamily, static_cast<uint8_t>(enabled)};
    KFRelayRecord relay = {KFPartMessageEnableFamily, &record, 0};
    // The part gets the relay first; if its handler sets handled, the relay goes no further.
    ReceiveMessage(KFPartMessageRelay, this, reinterpret_cast<intptr_t>(&relay));
    if (!relay.handled)
        RelayEnable(relay);
}

void TKFLeafPart::RelayEnable(KFRelayRecord& relay)
{
    // A window gets the whole relay. Without one, the end of the responder chain gets the bare
    // enable record; if that chain is just this part, ListenerMessage ignores the message as its
    // own.
    if (TKFLeafPart* window = GetTopBaseWindowPtr()) {
        window->ReceiveMessage(KFPartMessageRelay, this, reinterpret_cast<intptr_t>(&relay));
        return;
    }
    TKFResponder* last = this;
    while (TKFResponder* next = last->GetNextResponderPtr())
        last = next;
    last->ListenerMessage(KFPartMessageEnableFamily, static_cast<TKFResponder*>(this),
                          reinterpret_cast<intptr_t>(relay.record));
}

uint8_t TKFLeafPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageEnableFamily: {
        const auto* record = reinterpret_cast<const KFEnableFamilyRecord*>(data);
        if (fPartInfo.receivesEnable && record && record->family == fPartInfo.enableFamily)
            SetEnabled(record->enabled != 0);
        return 0;
    }
    case KFPartMessageCollectLive:
        if (fWantsMouseMoved && IsVisible() && data)
            reinterpret_cast<TKRArray<TKFResponder*>*>(data)->Append(AsResponder());
        return 0;
    case KFPartMessageResignFocus:
        // Only the part that holds the focus gives it up, to its top window or, outside a window,
        // to nothing.
        if (KFGetFirstResponderPtr() == AsResponder()) {
            TKFLeafPart* window = GetTopBaseWindowPtr();
            KFSetFirstResponder(window ? window->AsResponder() : nullptr);
        }
        return 0;
    default:
        return TKFActionResponder::HandleMessage(code, sender, data);
    }
}

void TKFLeafPart::ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (sender != AsResponder())
        HandleMessage(code, sender, data);
}

bool TKFLeafPart::HandleIdle(int32_t phase)
{
    // Without a context the idle call ends here with false, so DoIdle is reached from here just
    // when there is something to draw in.
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context)
        return false;
    return DoIdle(phase, context);
}

bool TKFLeafPart::DoIdle(int32_t, IKRGraphicContext*) { return false; }

void TKFLeafPart::RequestBringToFront(bool flag) { TKFActionResponder::RequestBringToFront(flag); }
