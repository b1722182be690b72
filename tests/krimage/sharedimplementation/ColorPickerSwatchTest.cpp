// The colour-picker swatch: it paints what the colour manager answers for its colour,
// unclamped, frames itself white while selected, and a click selects and tells.
#include <gtest/gtest.h>

#include <vector>

#include "core/KFResponder.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ColorPickerSwatch.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"

namespace colorpickerswatchtest {

// Notes just the message codes in the order they arrive. The using declaration keeps the base's
// other HandleMessage overloads visible, which this override would otherwise hide.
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
        // Returning 0 reports the message as not handled.
        return 0;
    }
    std::vector<uint32_t> codes;
};

// Answers a fixed monitor colour and keeps what it was asked.
class RecordingManager : public TKRColorManager {
public:
    RecordingManager() : TKRColorManager(nullptr) {}
    TKRColorRGB16 ToMonitorColor(const KRColorRGB& colour) override
    {
        asked.push_back(colour);
        // Three different channel values, so a swapped channel would show in the recorded fill.
        return TKRColorRGB16(0x1234, 0x5678, 0x9ABC);
    }
    std::vector<KRColorRGB> asked;
};

// Each test gets a fresh swatch, 12 by 10, and a fresh recording manager. The manager is installed
// before the swatch is made and removed afterwards, because it is shared by the whole process.
class ColorPickerSwatch : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<RecordingManager>(&fManager).AdoptNew(new RecordingManager);
        KRSetColorManager(fManager.Get());
        TColorPickerSwatch::Create(fSwatch);
        fSwatch->SetBounds(TKRRect(0, 0, 12, 10), false, false);
    }
    void TearDown() override { KRSetColorManager(nullptr); }

    std::vector<std::string> Draw()
    {
        // A new context for each call, so the list holds the calls of this one drawing only.
        KRRecordingContext context;
        fSwatch->DrawContent(&context, TKRRect(0, 0, 12, 10));
        return context.Calls();
    }

    TKRCountedPtr<RecordingManager> fManager;
    TKRCountedPtr<TColorPickerSwatch> fSwatch;
};

TEST_F(ColorPickerSwatch, FillsWithTheManagersAnswerForTheUnclampedColour)
{
    // Values above full intensity and below zero must reach the manager unchanged; any limiting is
    // left to it. One drawing asks it once.
    fSwatch->SetColor(KRColorRGB{20000, -5, 8192});
    const std::vector<std::string> calls = Draw();
    ASSERT_EQ(fManager->asked.size(), 1u);
    EXPECT_EQ(fManager->asked[0].red, 20000);
    EXPECT_EQ(fManager->asked[0].green, -5);
    EXPECT_EQ(fManager->asked[0].blue, 8192);
    // The order counts: the frame is drawn after the fill, which covers the same rectangle and
    // would otherwise paint over it.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "FillRectWithColor([0 0 12 10], rgb(1234,5678,9abc))",
                         "SetPenColor(rgb(0000,0000,0000))", "FrameRect([0 0 12 10])"}));
}

TEST_F(ColorPickerSwatch, SelectedFramesWhiteAndDeselectedBlackAgain)
{
    // Both cases run on the same swatch, so the second shows that the white frame goes away again
    // and is not merely absent at the start.
    struct {
        bool selected;
        const char* pen;
    } const cases[] = {{true, "SetPenColor(rgb(ffff,ffff,ffff))"},
                       {false, "SetPenColor(rgb(0000,0000,0000))"}};
    for (const auto& c : cases) {
        fSwatch->SetSelected(c.selected);
        EXPECT_EQ(fSwatch->IsSelected(), c.selected);
        const std::vector<std::string> calls = Draw();
        // Stops the test if the number of calls is wrong, since the next line reads the second
        // one, the pen colour.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1], c.pen);
    }
}

TEST_F(ColorPickerSwatch, EveryClickSelectsBroadcastsAndIsConsumed)
{
    TKRCountedPtr<MessageLog> listener;
    MessageLog::Create(listener);
    fSwatch->AddListener(listener);
    // Two clicks without deselecting in between: a swatch that told its listeners only when its
    // selection changed would send one message instead of two.
    for (int click = 0; click < 2; ++click) {
        TKFFlagPair result;
        fSwatch->HandleMouseDown(result, TKRPoint(3, 3), nullptr);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
        EXPECT_TRUE(fSwatch->IsSelected());
    }
    // The second click, on a selected swatch, tells again.
    EXPECT_EQ(listener->codes, std::vector<uint32_t>({5u, 5u}));
    // The swatch belongs to the fixture and outlives this local listener, so the listener is taken
    // off before the test ends.
    fSwatch->RemoveListener(listener);
}

TEST_F(ColorPickerSwatch, ItsColourIsTheFillAndARecordReadsBack)
{
    // The fill has unsigned 16-bit channels and takes the bits as they are: 16384 stays the same
    // and -1 becomes 0xFFFF, neither clamped to 0 nor scaled.
    fSwatch->SetColor(KRColorRGB{16384, 0, -1});
    EXPECT_EQ(fSwatch->GetFill().red, 16384);
    EXPECT_EQ(fSwatch->GetFill().blue, 0xFFFF);
    const std::string record = KFWrittenRecord(fSwatch);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
    ASSERT_NE(read, nullptr);
    auto* swatch = dynamic_cast<TColorPickerSwatch*>(read.Get());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetColor().red, 16384);
    // The record keeps the sign, so blue comes back as -1 and not as the 65535 seen in the fill.
    EXPECT_EQ(swatch->GetColor().blue, -1);
    // A record read writes back the same (a made instance differs in its version).
    const std::string again = KFWrittenRecord(read);
    TKRCountedPtr<TKFLeafPart> second = KFReadPartRecord(again);
    ASSERT_NE(second, nullptr);
    // The comparison is between the second and third writing, both made from swatches that were
    // read, so their versions agree.
    EXPECT_EQ(KFWrittenRecord(second), again);
}

} // namespace colorpickerswatchtest
