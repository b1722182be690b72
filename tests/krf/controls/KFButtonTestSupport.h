// What the button tests share: a window with a button inside a node that logs the
// messages passing up the chain, a listener that logs what the button tells it, buttons
// that log the look they are drawn in, and clicks through the application's event loop
// with the mouse and the clock read from a script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "controls/KFButtonPart.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"

namespace kfbuttontest {

using Log = std::vector<std::string>;

// Records the code of every message the responders it listens to send.
class MessageLog : public TKFResponder {
public:
    static void Create(TKRCountedPtr<MessageLog>& out)
    {
        TKRCountedPtrOut<MessageLog>(&out).AdoptNew(new MessageLog);
    }
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

// A button of the class that logs the look it is drawn in and its value when on, with
// the scripted tick.
template <class Base> class LookButton : public Base {
public:
    LookButton(Log& log, const uint32_t& now) : fLog(log), fNow(now) {}
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        Base::DrawContent(context, update);
        uint8_t on = 0;
        this->GetValue(&on, KFValueTypeBool);
        fLog.push_back(std::string(this->IsPressed() ? "pressed" : "normal") + (on ? " on" : ""));
        ticks.push_back(fNow);
    }
    std::vector<uint32_t> ticks;

private:
    Log& fLog;
    const uint32_t& fNow;
};

// Logs the messages that pass it on their way up, with the id a dialog button sends.
class ChainLog : public TKFNodePart {
public:
    static void Create(TKRCountedPtr<ChainLog>& out)
    {
        TKRCountedPtrOut<ChainLog>(&out).AdoptNew(new ChainLog);
    }
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        codes.push_back(code);
        if (code == 51 && data)
            ids.push_back(*reinterpret_cast<const int16_t*>(data));
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : 0);
        return false;
    }
    std::vector<uint32_t> codes;
    std::vector<int16_t> ids;
    std::vector<int16_t> keys;
};

// A window at (100, 50) on the screen holding, over its whole area, the node that logs
// the chain; a button in it at (30, 20), 100 x 80: a screen point (130 + x, 70 + y) is
// the button's (x, y).
class ButtonClicks : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        fWindow->Adopted()->client = TKRRect(100, 50, 400, 250);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        // The application's redraws draw the pending area into the same context.
        fWindow->Adopted()->screen = fContext;
        MessageLog::Create(fListener);
        ChainLog::Create(fChain);
        fWindow->AddChild(fChain);
        fChain->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    }
    void TearDown() override
    {
        fChain = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        ApplicationTest::TearDown();
    }

    template <class Base> TKRCountedPtr<LookButton<Base>> Button()
    {
        TKRCountedPtr<LookButton<Base>> button;
        TKRCountedPtrOut<LookButton<Base>>(&button).AdoptNew(
            new LookButton<Base>(fLog, fPump.input.now));
        fChain->AddChild(button);
        button->SetBounds(TKRRect(30, 20, 130, 100), false, false);
        button->AddListener(fListener);
        fWindow->passOrder = {button.Get(), fChain.Get()};
        fWindow->MarkVisibilityStale();
        return button;
    }

    // Presses at (10, 10) of the part, moves through the screen points with the button
    // held and lets go after the last; the loop runs the tracking the click posted. What
    // is still invalid afterwards is drawn, as the next pass of the loop would.
    void Click(TKFLeafPart* part, const std::vector<TKRPoint>& screenPoints)
    {
        fPump.input.buttons.assign(screenPoints.size(), true);
        fPump.input.buttonReads = 0;
        fPump.input.positions = screenPoints;
        TKFFlagPair result;
        part->DispatchMouseDown(result, TKRPoint(10, 10), nullptr);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond()) << "consumed";
        EXPECT_EQ(app->CountDeferredActions(), 1u) << "the tracking is posted";
        app->RunEventLoop();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
        EXPECT_EQ(fPump.input.buttonReads, int(screenPoints.size()) + 1);
        fWindow->RedrawPendingRegion(true, false, g_KRInvertedRect);
    }
    Log TakeLog()
    {
        Log taken = fLog;
        fLog.clear();
        return taken;
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : fListener->codes)
            n += c == code;
        return n;
    }

    KFScriptedPump fPump;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<MessageLog> fListener;
    TKRCountedPtr<ChainLog> fChain;
    Log fLog;
};

// Screen points inside the button and outside it.
const TKRPoint kInside(140, 80);
const TKRPoint kInsideToo(150, 90);
const TKRPoint kOutside(400, 80);

} // namespace kfbuttontest
