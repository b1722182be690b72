// The clock with the ticks read from a script, memory offscreens and anti-aliased
// contexts that record: what it draws into its offscreen and into the part's context,
// when its idle timer invalidates it, a clock without an offscreen, and a clock that
// goes taking its timer with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRDateTime.h"
#include "KRIdleTimer.h"
#include "KRPixelFX.h"
#include "TKRAAGraphicContext.h"
#include "controls/KFClockPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestChain.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace kfclockparttest {

using Rec = KRRecordingContext;

// The calls of every anti-aliased context made, kept when it goes.
std::vector<std::vector<std::string>>& OffscreenCalls()
{
    // Built at first use and shared by the tests of this file, so SetUp empties it. It has to
    // outlive the contexts, which are gone by the time a test looks at their calls.
    static std::vector<std::vector<std::string>> calls;
    return calls;
}

// Runs as a context is destroyed and adds one list for it. The number of lists therefore counts
// the contexts released, and one that was still held would be missing.
void KeepCalls(KRRecordingContext* context) { OffscreenCalls().push_back(context->Calls()); }

// Installed as the maker of anti-aliased contexts. The cast relies on KRNewRecordingDeviceContext
// producing a KRRecordingContext; if it leaves the cell empty, nothing is hooked up.
void RecordingAAContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    if (auto* made = static_cast<KRRecordingContext*>(context->Get())) {
        made->SetTargetOffscreen(offscreen);
        made->onDestroy = KeepCalls;
    }
}

// Plays an offscreen that cannot be made, so that the clock has to cope with a null pointer.
TKROffscreen* NoOffscreen(int32_t, int32_t, uint32_t, int32_t, int32_t, bool, bool)
{
    return nullptr;
}

const KRGraphicsFactories kMemory = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                     KRNewInstalledAAContext};
const KRGraphicsFactories kNone = {NoOffscreen, KRNewRecordingDeviceContext,
                                   KRNewInstalledAAContext};

// The part's context: also the engine's transparency at each blended transfer.
class PartContext : public KRRecordingContext {
public:
    void DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect, const TKRRect& dstRect,
                              const TKRRect& clipRect, TKRPixelFX* engine, bool blitFlag,
                              bool effectFlag) override
    {
        // The log writes the engine just as "ptr", so its transparency is read here, at the moment
        // of the call. A transfer without an engine is noted as -1, which keeps the entries in
        // step with the blended calls. The base class then logs the call itself.
        transparencies.push_back(engine ? engine->transparency : -1.0f);
        KRRecordingContext::DrawOffscreenBlended(source, srcRect, dstRect, clipRect, engine,
                                                 blitFlag, effectFlag);
    }
    std::vector<float> transparencies;
};

// Formats the present time through TKRDateTime, to be compared with the text the clock drew.
std::string Now(bool withSeconds)
{
    TKRDateTime now;
    now.SetToNow();
    TKRString31 text;
    now.FormatTime(text, withSeconds);
    return text.GetCString();
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ticks come from this variable, so time passes only when a test changes it. A clock
        // made right after SetUp starts at 5000.
        ScriptedTick() = 5000;
        fTicks = KRSetTickSource([]() { return ScriptedTick(); });
        // The previous tick source and factories are kept for TearDown to put back, because these
        // settings are global and would leak into other tests.
        fFactories = KRSetGraphicsFactories(&kMemory);
        KRSetAAContextMaker(RecordingAAContext);
        OffscreenCalls().clear();
        TKRCountedPtrOut<PartContext>(&fContext).AdoptNew(new PartContext);
    }
    void TearDown() override
    {
        // The renderer's maker again.
        KRSetAAContextMaker([](TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* cell) {
            KRNewAAGraphicContext(offscreen, cell);
        });
        KRSetGraphicsFactories(fFactories);
        KRSetTickSource(fTicks);
    }
    // The clock gets a size but no window: drawing needs none, as the context is handed to
    // DrawContent. The test of the invalidation adds a window itself.
    TKRCountedPtr<TKFClockPart> Make(int32_t width, int32_t height)
    {
        TKRCountedPtr<TKFClockPart> clock;
        TKFClockPart::Create(clock);
        clock->SetSize(TKRPoint(width, height), false, false);
        return clock;
    }

    TKRCountedPtr<PartContext> fContext;
    KRTickSource fTicks = nullptr;
    const KRGraphicsFactories* fFactories = nullptr;
};

// The three shapes show which flags the text is drawn with: a part taller than wide (20 x 80) gets
// 0x12, while a wide one and a square one get 2.
TEST_F(Clock, TheTimeInWhiteThenTheHaloAndTheTextAtPointThreeReachThePartsContext)
{
    const TKRTextStyle* standard = KRGetStandardTextStyle(KFClockTextStyle);
    ASSERT_NE(standard, nullptr);
    const struct {
        int32_t width, height;
        uint32_t flags;
    } cases[] = {{80, 20, 2}, {20, 80, 0x12}, {30, 30, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        OffscreenCalls().clear();
        fContext->ClearCalls();
        fContext->transparencies.clear();
        TKRCountedPtr<TKFClockPart> clock = Make(c.width, c.height);
        const TKRRect bounds(0, 0, c.width, c.height);
        // Only the left half is asked for. The text must still be laid out over the full bounds in
        // the offscreen, and the update limits just the transfers to the part's context.
        const TKRRect update(0, 0, c.width / 2, c.height);
        // The time is read before and after the drawing because a minute may end in between;
        // either text is then accepted.
        const std::string before = Now(false);
        clock->DrawContent(fContext, update);
        const std::string after = Now(false);
        EXPECT_NE(before, Now(true)) << "the time is shown without seconds";

        ASSERT_EQ(OffscreenCalls().size(), 1u) << "one anti-aliased context, released";
        const std::vector<std::string>& drawn = OffscreenCalls()[0];
        const std::vector<std::string> expected = {
            "SetTextStyle(" + Rec::Text(*standard) + ")",
            "SetTextColor(" + Rec::Text(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF)) + ")",
        };
        // Stops here if calls are missing, since the lines below take the first two and index the
        // third.
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 2), expected);
        const std::string text = "DrawTextInRect(" + Rec::Text(bounds) + ", \"";
        const std::string tail = "\", 1, " + std::to_string(c.flags) + ")";
        EXPECT_TRUE(drawn[2] == text + before + tail || drawn[2] == text + after + tail)
            << drawn[2];

        // The halo (the offscreen with a border of twice its radius, centred and one
        // pixel down and right), then the text, both limited to the update.
        const std::vector<std::string> blended = fContext->CallsNamed("DrawOffscreenBlended");
        ASSERT_EQ(blended.size(), 2u);
        // For 80 x 20 the source is 84 x 24, two pixels more on each side. Centred it would start
        // at (-2, -2); the shift by one puts it at (-1, -1, 83, 23).
        const TKRRect halo(0, 0, c.width + 4, c.height + 4);
        const TKRRect haloPlace(-1, -1, c.width + 3, c.height + 3);
        EXPECT_EQ(blended[0], "DrawOffscreenBlended(ptr, " + Rec::Text(halo) + ", " +
                                  Rec::Text(haloPlace) + ", " + Rec::Text(update) +
                                  ", ptr, false, true)");
        EXPECT_EQ(blended[1], "DrawOffscreenBlended(ptr, " + Rec::Text(bounds) + ", " +
                                  Rec::Text(bounds) + ", " + Rec::Text(update) +
                                  ", ptr, false, true)");
        // In the order of the transfers: the halo goes through at transparency 0 and the text over
        // it at 0.3.
        EXPECT_EQ(fContext->transparencies, std::vector<float>({0.0f, 0.3f}));
    }
}

TEST_F(Clock, ItIsInvalidatedOnlyWhenItsTimerFiresMoreThan360TicksAfterTheLastDraw)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 200));
    TKRCountedPtr<TKFClockPart> clock = Make(80, 20);
    window->AddChild(clock);
    clock->SetBounds(TKRRect(10, 10, 90, 30), false, false);
    window->passOrder = {clock.Get()};
    window->MarkVisibilityStale();
    ASSERT_NE(clock->GetRefreshTimer(), nullptr);
    EXPECT_EQ(clock->GetRefreshTimer()->period, 58u);
    // Creation sets the time of the last draw, so a new clock also has to wait out the 360 ticks
    // before its timer asks for a drawing.
    EXPECT_EQ(clock->GetLastDrawn(), 5000u) << "made counts as drawn";

    clock->DrawContent(fContext, TKRRect(0, 0, 80, 20));
    EXPECT_EQ(clock->GetLastDrawn(), 5000u);
    window->invalidated.clear();
    const struct {
        uint32_t tick;
        bool fire;
        bool invalidated;
    } steps[] = {
        {5100, true, false},  {5360, true, false}, // 360 ticks: not yet
        {5361, false, false},                      // due, but the timer has not fired
        {5361, true, true},   {5420, true, true},  // every firing while it stays undrawn
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tick);
        window->invalidated.clear();
        ScriptedTick() = s.tick;
        if (s.fire) {
            // The callback is called directly, so that the firing is separate from the passing of
            // time. It returns true whether or not it invalidates the clock.
            EXPECT_TRUE(TKFClockPart::Refresh(clock->GetRefreshTimer(), clock.Get()));
        }
        EXPECT_EQ(!window->invalidated.empty(), s.invalidated);
    }
    // Through the idle timers as the loop runs them: drawn at 5420, the timer due at
    // 5478 finds the draw recent.
    clock->DrawContent(fContext, TKRRect(0, 0, 80, 20));
    // Drawing moves the start of the wait from 5000 to 5420. That is what ends the invalidation at
    // every firing seen in the last step above.
    EXPECT_EQ(clock->GetLastDrawn(), 5420u);
    window->invalidated.clear();
    ScriptedTick() = 5500;
    KRRunIdleTimers();
    EXPECT_TRUE(window->invalidated.empty());
    // 361 ticks after the draw at 5420, the first tick past the limit. At 5500 only 80 had gone
    // by.
    ScriptedTick() = 5781;
    KRRunIdleTimers();
    EXPECT_FALSE(window->invalidated.empty());
    window->Close();
}

TEST_F(Clock, WithoutAnOffscreenNothingIsDrawnButTheTimeIsRecorded)
{
    // Replaces the factories SetUp installed. TearDown restores the ones saved before that, so
    // nothing has to be undone here.
    KRSetGraphicsFactories(&kNone);
    TKRCountedPtr<TKFClockPart> clock = Make(80, 20);
    ScriptedTick() = 6000;
    clock->DrawContent(fContext, TKRRect(0, 0, 80, 20));
    EXPECT_TRUE(fContext->Calls().empty()) << fContext->Names();
    EXPECT_TRUE(OffscreenCalls().empty());
    // The failed drawing still counts as one, so the timer waits another 360 ticks instead of
    // invalidating the clock at every firing.
    EXPECT_EQ(clock->GetLastDrawn(), 6000u);
}

TEST_F(Clock, ADestroyedClockLeavesNoTimer)
{
    // Other timers may already be running, so the state afterwards is compared with this one and
    // not with false.
    const bool before = KRHasIdleTimers();
    {
        TKRCountedPtr<TKFClockPart> clock = Make(80, 20);
        EXPECT_TRUE(KRHasIdleTimers());
        // Made at tick 5000 with a period of 58. An older timer may be due sooner, hence at most
        // 5058.
        EXPECT_LE(KRGetIdleTimersNextDue(), 5058u);
    }
    EXPECT_EQ(KRHasIdleTimers(), before);
    // A timer left behind would call the freed clock here.
    ScriptedTick() = 9000;
    KRRunIdleTimers();
    TKRCountedPtr<TKFClockPart> clock = Make(80, 20);
    EXPECT_STREQ(clock->GetClassName(), "TKFClockPart");
    EXPECT_EQ(clock->GetSectionKey(), KFCode("Part"));
}

} // namespace kfclockparttest
