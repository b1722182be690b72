// What the tests of check boxes, radio parts, clusters and the image controls with
// overlays or text share: a responder that logs the messages and keys reaching it, a
// window on a recording context with the controls' interface images opened, and
// readers of what one drawing records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KFImageControlPart.h"
#include "core/KFAction.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFNodePart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCheckboxResources.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageFile.h"

namespace kfcheckboxtest {

using Log = std::vector<std::string>;

// Logs the numbered messages that reach it ("5"), the enable relay as "enable true" or
// "enable false" (taken, so it goes no further) and the keys passed to it ("key 32").
class Recorder : public TKFActionResponder {
public:
    static TKRCountedPtr<Recorder> Make()
    {
        TKRCountedPtr<Recorder> r;
        TKRCountedPtrOut<Recorder>(&r).AdoptNew(new Recorder);
        return r;
    }
    using TKFActionResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageRelay) {
            auto* relay = reinterpret_cast<KFRelayRecord*>(data);
            log.push_back(relay->record->enabled ? "enable true" : "enable false");
            relay->handled = 1;
            return 1;
        }
        if (code == KFPartMessageLocateMembers)
            return 0;
        log.push_back(std::to_string(code));
        senders.push_back(sender);
        return 1;
    }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        log.push_back("key " + std::to_string(event ? event->character : -1));
        return false;
    }
    Log Take()
    {
        Log taken = log;
        log.clear();
        senders.clear();
        return taken;
    }
    Log log;
    std::vector<TKFResponder*> senders;
};

inline bool Key(TKFResponder* responder, int16_t character)
{
    TKRPlatformEvent key;
    key.character = character;
    return responder->HandleCommandKey(&key);
}

inline std::string Colour(int32_t role)
{
    return KRRecordingContext::Text(KFSchemeRoleColor(role));
}

inline bool Is(const std::string& call, const std::string& name)
{
    return call.compare(0, name.size() + 1, name + "(") == 0;
}

// The calls of the names given, in their order.
inline Log Only(const Log& calls, const std::vector<std::string>& names)
{
    Log kept;
    for (const std::string& call : calls)
        for (const std::string& name : names)
            if (Is(call, name))
                kept.push_back(call);
    return kept;
}

// The entries of a message log that are among those given, in their order.
inline Log Kept(const Log& log, const std::vector<std::string>& entries)
{
    Log kept;
    for (const std::string& entry : log)
        for (const std::string& wanted : entries)
            if (entry == wanted)
                kept.push_back(entry);
    return kept;
}

// The destination rectangle of each image the calls drew, in order.
inline Log ImageTargets(const Log& calls)
{
    Log targets;
    for (const std::string& call : Only(calls, {"DrawOffscreenMasked"})) {
        const size_t a = call.find('[', call.find(']') + 1);
        targets.push_back(call.substr(a, call.find(']', a) - a + 1));
    }
    return targets;
}

inline std::string Rect(const TKRRect& r) { return KRRecordingContext::Text(r); }

// What one drawing of the part's content records.
inline Log Drawn(TKFLeafPart* part, float transparency = 0.0f)
{
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    context->SetTransparency(transparency);
    context->ClearCalls();
    TKRRect bounds;
    part->GetLocalBounds(bounds);
    part->DrawContent(context, bounds);
    return context->Calls();
}

// The part a record's text reads into, as the class.
template <class T> TKRCountedPtr<T> ReadAs(const char* className, const std::string& section)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(className, section));
    TKRCountedPtr<T> typed(dynamic_cast<T*>(part.Get()));
    EXPECT_TRUE(typed) << section;
    return typed;
}

// A window of 300 x 200 on a recording context, with the interface images of check
// boxes and radios opened as the current file.
class ControlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        kfcheckbox::AddCheckboxImages(b);
        fImages.Open(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        fWindow->context = &fContext;
        fWindow->Adopted()->screen = &fContext;
        fWindow->Adopted()->visible = true;
        fChain = Recorder::Make();
    }
    void TearDown() override
    {
        KFSetFirstResponder(nullptr);
        fWindow->context = nullptr;
        fWindow->Adopted()->screen = nullptr;
        fWindow->Close();
        fWindow = nullptr;
    }
    // A new part of the class in the window at the bounds, its messages logged by the
    // chain.
    template <class T> TKRCountedPtr<T> Add(const TKRRect& bounds, TKFNodePart* parent = nullptr)
    {
        TKRCountedPtr<T> part;
        T::Create(part);
        (parent ? parent : static_cast<TKFNodePart*>(fWindow.Get()))->AddChild(part);
        part->SetBounds(bounds, false, false);
        part->GetPartInfo().sendsEnable = 1;
        if (!parent)
            part->SetNextResponder(fChain);
        return part;
    }

    KRUIImageFile fImages;
    KRRecordingContext fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<Recorder> fChain;
};

} // namespace kfcheckboxtest
