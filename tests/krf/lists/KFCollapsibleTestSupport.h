// What the collapsible tests share: the arrows in a resource file, the fake fonts
// (12 + 3 high, 7 per character) measured through a recording context, a host node that
// records reveal requests, answers the split-position request when told to and keeps
// the actions posted to it, and clicks as platform events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KRGraphicContext.h"
#include "core/KFAction.h"
#include "lists/KFCollapsiblePart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFNodePart.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"
#include "support/KRUIImageFile.h"

namespace kfcollapsibletest {

// Builds a recording context that also has its offscreen set as the target, so text can be
// measured without a window. The factory may leave the pointer empty, so the target is set only
// when a context came back.
inline void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}
// The table is a function static because KRSetGraphicsFactories is handed its address, which has
// to stay valid after SetUp has returned.
inline const KRGraphicsFactories& MeasuringFactories()
{
    static const KRGraphicsFactories factories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                                  NewMeasuringContext};
    return factories;
}

constexpr int32_t kCharWidth = 7;
constexpr int32_t kTextHeight = KRFakeFonts::kAscent + KRFakeFonts::kDescent;

class Host : public TKFNodePart {
public:
    using TKFNodePart::HandleMessage;
    static TKRCountedPtr<Host> Make(const TKRRect& bounds)
    {
        TKRCountedPtr<Host> host;
        TKRCountedPtrOut<Host>(&host).AdoptNew(new Host);
        host->SetBounds(bounds, false, false);
        return host;
    }
    // Returns 1 for the requests the host answers itself; the other messages go on to the base
    // class.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // A request without a rectangle is recorded as an empty one, so the length of revealed
        // still counts the requests.
        if (code == KFPartMessageRevealRect) {
            const auto* request = reinterpret_cast<const KFRevealRequest*>(data);
            revealed.push_back(request && request->rect ? *request->rect : TKRRect(0, 0, 0, 0));
            return 1;
        }
        // The ask is counted even when answer is off. In that case, or without a point, the
        // message falls through to the base class like an unknown one.
        if (code == KFPartMessageSplitPosition) {
            ++splitAsks;
            auto* point = reinterpret_cast<TKRPoint*>(data);
            if (answer && point) {
                // The caller's point carries the question in and the answer out, so it has to be
                // saved before it is overwritten.
                lastAskedWith = *point;
                *point = TKRPoint(splitX, 77);
                return 1;
            }
        }
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    bool IsVisible() override { return true; }
    // The host takes ownership and does not run the action. A test that wants to run it must
    // release it from posted first.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }

    std::vector<TKRRect> revealed;
    int splitAsks = 0;
    bool answer = false;
    int32_t splitX = 0;
    TKRPoint lastAskedWith = TKRPoint(0, 0);
    std::vector<std::unique_ptr<TKFAction>> posted;
};

inline TKRRect Bounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

inline TKRPoint Size(TKFLeafPart* part)
{
    TKRPoint s;
    part->GetSize(s);
    return s;
}

// Calls the part's own handler directly, with no search for a child under the point. Only where is
// filled in; a test that needs globalWhere builds its own event.
inline TKFFlagPair Click(TKFLeafPart* part, const TKRPoint& point, int16_t count,
                         bool shift = false)
{
    TKRPlatformEvent event;
    event.where = point;
    event.clickCount = count;
    event.modifiers.shift = shift;
    TKFFlagPair result;
    part->HandleMouseDown(result, point, &event);
    return result;
}

// The click as a window hands it down: to the part under the point, which may pass it
// on to its parent.
inline TKFFlagPair Dispatch(TKFLeafPart* root, const TKRPoint& point, int16_t count,
                            bool shift = false)
{
    TKRPlatformEvent event;
    event.where = point;
    event.clickCount = count;
    event.modifiers.shift = shift;
    TKFFlagPair result;
    root->DispatchMouseDown(result, point, &event);
    return result;
}

// Arrow images and fake fonts measured by a recording context; the parts a test made
// through it are closed at its end.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        KFAddCollapsibleArtwork(b);
        fFile = fImages.Open(b);
        ASSERT_NE(fFile, nullptr);
        // The measuring context is let go before the factories are swapped, so that the next
        // measurement gets one made by the factories of the test.
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&MeasuringFactories());
    }
    void TearDown() override
    {
        // Parts are closed while fKept still holds them, since fClose has only raw pointers;
        // clearing fKept first could leave those dangling.
        for (TKFLeafPart* part : fClose)
            part->Close();
        fKept.clear();
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
    }

    // Makes a titled part that the fixture closes at the end. Style 0 means that SetHeaderStyle is
    // not called and the part keeps the style it was created with.
    template <class T = TKFCollapsiblePart>
    TKRCountedPtr<T> Section(const char* title, int32_t style = 0)
    {
        TKRCountedPtr<T> part;
        T::Create(part);
        part->SetTitle(TKRString255(title), false);
        if (style != 0)
            part->SetHeaderStyle(style);
        Keep(part.Get());
        return part;
    }
    TKRCountedPtr<Host> MakeHost(const TKRRect& bounds)
    {
        TKRCountedPtr<Host> host = Host::Make(bounds);
        Keep(host.Get());
        return host;
    }
    // Not passed to Keep, so the fixture neither holds nor closes it: the caller has to keep the
    // reference or give the part to a parent.
    static TKRCountedPtr<TKFLeafPart> Content(const TKRPoint& size)
    {
        TKRCountedPtr<TKFLeafPart> part;
        TKFLeafPart::Create(part);
        part->SetBounds(TKRRect(0, 0, size.x, size.y), false, false);
        return part;
    }
    // Both vectors grow together. A test that closes its part early has to take the entry out of
    // both, or TearDown closes it again.
    void Keep(TKFLeafPart* part)
    {
        fClose.push_back(part);
        fKept.push_back(TKRCountedPtr<TKFLeafPart>(part));
    }

    KRUIImageFile fImages;
    KRFakeFonts fFonts;
    TKRResourceFile* fFile = nullptr;
    const KRGraphicsFactories* fBefore = nullptr;
    std::vector<TKFLeafPart*> fClose;
    std::vector<TKRCountedPtr<TKFLeafPart>> fKept;
};

} // namespace kfcollapsibletest
