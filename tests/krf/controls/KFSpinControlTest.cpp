// The spin control: its step rule, its cursor band, and presses scripted pass by pass
// (buttons, positions, a clock that moves one tick per pass of the tracking loop) on an
// edit text in a window at (100, 50) on the screen: arrows with their repeat, drags, the
// cursor put back, and the field's value-changed message at release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KRCursor.h"
#include "KRIdleTimer.h"
#include "KRSharedResource.h"
#include "KRStringUtils.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFSpinControl.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFEditTextResources.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFProgressResources.h"
#include "support/KRScriptedInput.h"

namespace {

// The clock of the tracking loop: one tick per button read, so every read of a pass
// answers the same tick.
KRScriptedInput* g_input = nullptr;
uint32_t PassTick() { return 1000u + static_cast<uint32_t>(g_input->buttonReads); }

class PassClock {
public:
    explicit PassClock(KRScriptedInput& input) : fBefore(nullptr)
    {
        g_input = &input;
        fBefore = KRSetTickSource(PassTick);
    }
    ~PassClock()
    {
        KRSetTickSource(fBefore);
        g_input = nullptr;
    }
    PassClock(const PassClock&) = delete;
    PassClock& operator=(const PassClock&) = delete;

private:
    KRTickSource fBefore;
};

// Counts the system's cursor hides, shows and arrows.
struct CursorLog {
    CursorLog() : fBefore(KRSetCursorSystemCalls(&fCalls))
    {
        KRResetCursorVisibility();
        hides = shows = arrows = 0;
    }
    ~CursorLog()
    {
        KRResetCursorVisibility();
        KRSetCursorSystemCalls(fBefore);
    }
    CursorLog(const CursorLog&) = delete;
    CursorLog& operator=(const CursorLog&) = delete;
    static int32_t Show(bool visible)
    {
        (visible ? shows : hides) += 1;
        return visible ? 0 : -1;
    }
    static KRCursorHandle Load(KRStandardCursor which)
    {
        if (which == KRStandardCursor::Arrow)
            ++arrows;
        return nullptr;
    }
    static KRCursorHandle Set(KRCursorHandle) { return nullptr; }
    static KRCursorHandle Current() { return nullptr; }
    static inline int hides = 0;
    static inline int shows = 0;
    static inline int arrows = 0;

private:
    KRCursorSystemCalls fCalls{Load, Set, Current, Show};
    const KRCursorSystemCalls* fBefore;
};

// An edit text that notes the tick of every value set while a press runs.
class RecordingField : public TKFEditTextPart {
public:
    static TKRCountedPtr<RecordingField> Make(uint32_t kind)
    {
        TKRCountedPtr<RecordingField> field;
        TKRCountedPtrOut<RecordingField>(&field).AdoptNew(new RecordingField);
        TEditTextInfo info;
        info.textKind = kind;
        info.decimals = 2;
        field->SetTextInfo(info);
        return field;
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (recording)
            setTicks.push_back(KRCurrentTick());
        TKFEditTextPart::SetValue(value, type, invalidate, notify);
    }
    float Shown()
    {
        float value = 0.0f;
        GetSpinValue(value);
        return value;
    }
    bool recording = false;
    std::vector<uint32_t> setTicks;
};

// Logs the messages that come up from the field.
class Listener : public TKFActionResponder {
public:
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> listener;
        TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
        return listener;
    }
    using TKFActionResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        if (code != KFPartMessageLocateMembers)
            messages.push_back(code);
        return 0;
    }
    std::vector<uint32_t> messages;
};

// Local rows of the 11 x 21 arrows: the up arrow above row 9, the three middle rows drag,
// the down arrow below row 11.
constexpr int32_t kUpRow = 4;
constexpr int32_t kMiddleRow = 10;
constexpr int32_t kDownRow = 16;

class SpinControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        KRReleaseAllSharedResources();
        ResourceFileBuilder b;
        kfprogress::AddProgressResources(b);
        kfedittext::AddEditTextResources(b);
        fFile = KROpenResourceImage(fFolder / "spin.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
        KFFakeWindowPart::Create(window, TKRPoint(300, 200));
        window->Adopted()->client = TKRRect(100, 50, 400, 250);
        TKFSpinControl::Create(spin);
        window->AddChild(spin);
        spin->SetPosition(TKRPoint(130, 20), false, false);
    }
    void TearDown() override
    {
        if (field)
            field->SetNextResponder(nullptr);
        field = nullptr;
        spin = nullptr;
        window->Close();
        window = nullptr;
        KRSetDecimalSeparatorSource(fSeparator);
        KRReleaseAllSharedResources();
        delete fFile;
        KRStartResourceFiles();
    }

    // A field of the kind showing the text, the spin control's target in place of the
    // one before; the logs start again.
    void Target(uint32_t kind, const char* text)
    {
        if (field) {
            field->SetNextResponder(nullptr);
            field->RemoveFromParent();
        }
        field = RecordingField::Make(kind);
        window->AddChild(field);
        field->SetBounds(TKRRect(20, 20, 130, 41), false, false);
        field->SetValueAsString(TKRDynamicString(text), false);
        field->SetNextResponder(listener.Get());
        spin->SetTarget(field);
        listener->messages.clear();
        input.cursorMoves.clear();
        CursorLog::hides = CursorLog::shows = CursorLog::arrows = 0;
    }
    // A local point of the control on the screen.
    TKRPoint Screen(int32_t x, int32_t y)
    {
        TKRPoint p(x, y);
        spin->LocalToScreenPoint(p);
        return p;
    }
    // Presses at the local row; the button stays down for the passes, the mouse at the
    // positions (screen), the last one repeating.
    TKFFlagPair Press(int32_t row, int passes, const std::vector<TKRPoint>& positions)
    {
        input.buttons.assign(static_cast<size_t>(passes), true);
        input.buttonReads = input.positionReads = 0;
        input.positions = positions;
        PassClock clock(input);
        field->recording = true;
        TKFFlagPair result;
        spin->HandleMouseDown(result, TKRPoint(5, row), nullptr);
        field->recording = false;
        return result;
    }

    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
    KRDecimalSeparatorSource fSeparator = nullptr;
    KRScriptedInput input;
    CursorLog cursor;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFSpinControl> spin;
    TKRCountedPtr<RecordingField> field;
    TKRCountedPtr<Listener> listener = Listener::Make();
};

TEST(SpinControlStep, TheStepGrowsWithTheValueAndTheIntegerKindHasItsOwnColumn)
{
    const struct {
        float value;
        float delta;
        bool integer;
        float expected;
    } cases[] = {
        {0.0f, 1.0f, false, 0.01f},      {0.0f, 1.0f, true, 0.1f},
        {0.05f, -1.0f, false, 0.04f},    {0.1f, 1.0f, false, 0.15f},
        {0.1f, 1.0f, true, 0.2f},        {1.5f, -2.0f, false, 1.4f},
        {2.0f, 1.0f, false, 2.2f},       {5.0f, 1.0f, true, 5.1f},
        {5.0f, 3.0f, false, 5.6f},       {-5.0f, 1.0f, true, -4.9f},
        {10.0f, 1.0f, true, 11.0f},      {10.0f, 1.0f, false, 10.2f},
        {19.5f, -1.0f, false, 19.3f},    {20.0f, 1.0f, false, 21.0f},
        {20.0f, -7.0f, true, 13.0f},     {49.0f, 1.0f, false, 50.0f},
        {50.0f, 1.0f, false, 60.0f},     {50.0f, -1.0f, true, 40.0f},
        {999.0f, 1.0f, false, 1009.0f},  {1000.0f, 1.0f, false, 1100.0f},
        {-1000.0f, 1.0f, true, -900.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TKFSpinControl::StepValue(c.value, c.delta, c.integer), c.expected)
            << c.value << " by " << c.delta << (c.integer ? " (integer)" : "");
}

TEST_F(SpinControl, ItIsSizedToItsArrowsNeverWrittenNorRegistered)
{
    TKRPoint size;
    spin->GetSize(size);
    EXPECT_EQ(size, TKRPoint(kfprogress::kArrowWidth, kfprogress::kArrowHeight));
    EXPECT_EQ(spin->GetArrowImage().GetImageID(), KFSpinControlImageID);
    EXPECT_EQ(spin->GetImageDisplay().GetImage(), spin->GetArrowImage().GetImage());
    EXPECT_STREQ(spin->GetClassName(), "TKFImagePart");
    EXPECT_EQ(spin->GetPartInfo().cursorID, -1);
    EXPECT_FALSE(spin->IsPointInImage(TKRPoint(5, 5)));

    // A node with the control as a child writes what it writes without it.
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    const std::string alone = KFWrittenRecord(node);
    TKRCountedPtr<TKFSpinControl> child;
    TKFSpinControl::Create(child);
    node->AddChild(child);
    EXPECT_EQ(KFWrittenRecord(node), alone);
    node->Close();

    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFSpinControl"), 0, &made, false);
    EXPECT_FALSE(made) << "never registered";

    // Create lets go of what the pointer held.
    TKRCountedPtr<TKFSpinControl> held = child;
    const uint32_t before = child->GetRefCount();
    TKFSpinControl::Create(held);
    EXPECT_NE(held.Get(), child.Get());
    EXPECT_EQ(child->GetRefCount(), before - 1);
}

TEST_F(SpinControl, TheDragCursorCoversTheBandJustAboveTheMiddle)
{
    // Half the height is 10: rows 7 to 10.
    const struct {
        int32_t row;
        int32_t cursor;
    } cases[] = {{0, -1},  {6, -1}, {7, KFSpinControlDragCursorID}, {10, KFSpinControlDragCursorID},
                 {11, -1}, {20, -1}};
    // The part's own cursor and link are not asked.
    spin->SetCursorID(77);
    spin->SetWebLink(TKRDynamicString("http://example.org/"));
    for (const auto& c : cases) {
        int32_t cursorID = 12345;
        EXPECT_EQ(spin->GetCursorAt(TKRPoint(5, c.row), cursorID), 0);
        EXPECT_EQ(cursorID, c.cursor) << "row " << c.row;
    }
}

TEST_F(SpinControl, APressWithoutATargetIsHandledAndDoesNothing)
{
    input.buttons = {true, true};
    TKFFlagPair result;
    spin->HandleMouseDown(result, TKRPoint(5, kUpRow), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    EXPECT_EQ(input.buttonReads, 0);
    EXPECT_TRUE(input.cursorMoves.empty());
    EXPECT_EQ(CursorLog::hides, 0);
}

TEST_F(SpinControl, ThePressRowChoosesTheUpArrowTheDownArrowOrADrag)
{
    // One pass with the mouse where it was pressed.
    const struct {
        int32_t row;
        float expected;
    } cases[] = {{0, 6.0f}, {8, 6.0f}, {9, 5.0f}, {10, 5.0f}, {11, 5.0f}, {12, 4.0f}, {20, 4.0f}};
    for (const auto& c : cases) {
        Target(KFEditTextKindInteger, "5");
        const TKFFlagPair result = Press(c.row, 1, {Screen(5, c.row)});
        EXPECT_TRUE(result.IsHandled() && result.GetSecond());
        EXPECT_EQ(field->Shown(), c.expected) << "row " << c.row;
        EXPECT_EQ(field->setTicks.size(), c.expected != 5.0f ? 1u : 0u) << "row " << c.row;
    }
}

TEST_F(SpinControl, IntegerArrowsStepByExactlyOneAndTheFieldSendsFiveAtRelease)
{
    const struct {
        const char* text;
        int32_t row;
        int32_t expected;
    } cases[] = {{"5", kUpRow, 6}, {"5", kDownRow, 4}, {"-3", kDownRow, -4}, {"0", kUpRow, 1}};
    for (const auto& c : cases) {
        Target(KFEditTextKindInteger, c.text);
        const TKRPoint first = Screen(5, c.row);
        Press(c.row, 1, {first});
        EXPECT_EQ(field->GetValueAsInt32(), c.expected) << c.text;
        EXPECT_EQ(listener->messages, std::vector<uint32_t>{KFPartMessageValueChanged}) << c.text;
        // At release the cursor is put back to the press, shown again and an arrow.
        EXPECT_EQ(input.cursorMoves, std::vector<TKRPoint>{first});
        EXPECT_EQ(CursorLog::hides, 1);
        EXPECT_EQ(CursorLog::shows, 1);
        EXPECT_EQ(CursorLog::arrows, 1);
    }
}

TEST_F(SpinControl, OtherKindsStepByTheRuleOfTheValue)
{
    const struct {
        const char* text;
        int32_t row;
        float expected;
    } cases[] = {{"0", kUpRow, 0.01f},    {"0.10", kUpRow, 0.15f}, {"1000", kUpRow, 1100.0f},
                 {"0", kDownRow, -0.01f}, {"5", kUpRow, 5.2f},     {"60", kDownRow, 50.0f}};
    for (const auto& c : cases) {
        Target(KFEditTextKindReal, c.text);
        Press(c.row, 1, {Screen(5, c.row)});
        EXPECT_FLOAT_EQ(field->Shown(), c.expected) << c.text;
    }
}

TEST_F(SpinControl, HeldOnAnArrowTheRepeatSpeedsUpEveryThirtyFiveTicks)
{
    Target(KFEditTextKindInteger, "0");
    Press(kUpRow, 320, {Screen(5, kUpRow)});
    const std::vector<uint32_t>& ticks = field->setTicks;
    ASSERT_GT(ticks.size(), 20u);
    EXPECT_EQ(ticks[0], 1001u) << "the first step comes at the first tick after the press";
    EXPECT_EQ(field->GetValueAsInt32(), static_cast<int32_t>(ticks.size())) << "each step adds one";

    // A step comes at the first tick past its time: the gap is the interval and one.
    std::vector<uint32_t> intervals;
    uint32_t lastChange = 1000; // the press
    for (size_t i = 1; i < ticks.size(); ++i) {
        const uint32_t interval = ticks[i] - ticks[i - 1] - 1;
        if (intervals.empty() || interval != intervals.back()) {
            if (!intervals.empty()) {
                // Faster only once more than 35 ticks have passed since the last change,
                // and at the first step that finds them passed.
                EXPECT_GT(ticks[i - 1] - lastChange, 35u) << "at step " << i;
                if (i >= 2) {
                    EXPECT_LE(ticks[i - 2] - lastChange, 35u) << "at step " << i;
                }
                lastChange = ticks[i - 1];
            }
            intervals.push_back(interval);
        }
    }
    EXPECT_EQ(intervals, std::vector<uint32_t>({18, 15, 12, 9, 6, 3, 1}));
}

TEST_F(SpinControl, ThePointerOverTheOtherArrowChangesNothing)
{
    Target(KFEditTextKindInteger, "7");
    Press(kUpRow, 60, {Screen(5, kDownRow)});
    EXPECT_EQ(field->GetValueAsInt32(), 7);
    EXPECT_TRUE(field->setTicks.empty());
    EXPECT_TRUE(listener->messages.empty()) << "no change, no message";
    EXPECT_EQ(input.buttonReads, 61) << "the press lasted until the release";
}

TEST_F(SpinControl, LeavingTheControlTurnsThePressIntoADragForTheRestOfIt)
{
    Target(KFEditTextKindInteger, "20");
    const TKRPoint first = Screen(5, kUpRow);
    // Out to the right, then back over the up arrow 4 pixels higher: a drag of 4.
    Press(kUpRow, 40, {TKRPoint(first.x + 30, first.y), TKRPoint(first.x, first.y - 4)});
    EXPECT_EQ(field->GetValueAsInt32(), 24);
    EXPECT_EQ(field->setTicks.size(), 1u) << "no arrow steps once it drags";
    EXPECT_EQ(listener->messages, std::vector<uint32_t>{KFPartMessageValueChanged});
}

TEST_F(SpinControl, ADragFartherThanTenPixelsPutsTheCursorBackWithoutCountingAgain)
{
    const struct {
        const char* name;
        std::vector<int32_t> offsets; // the mouse above the press, pass by pass
        int32_t expected;
        size_t putBack; // cursor moves before the one of the release
    } cases[] = {
        {"within ten pixels", {5, 10, 10}, 30, 0},
        // 11 above: put back, and the next pass, where the cursor now is, adds nothing.
        {"eleven pixels", {5, 11, 0, 2}, 33, 1},
        {"eleven below", {-11, 0, 0}, 9, 1},
        {"back and forth", {3, 0, -3}, 17, 0},
    };
    for (const auto& c : cases) {
        Target(KFEditTextKindInteger, "20");
        const TKRPoint first = Screen(5, kMiddleRow);
        std::vector<TKRPoint> positions;
        for (int32_t offset : c.offsets)
            positions.push_back(TKRPoint(first.x, first.y - offset));
        Press(kMiddleRow, static_cast<int>(c.offsets.size()), positions);
        EXPECT_EQ(field->GetValueAsInt32(), c.expected) << c.name;
        EXPECT_EQ(input.cursorMoves, std::vector<TKRPoint>(c.putBack + 1, first)) << c.name;
    }
}

TEST_F(SpinControl, ADragThatKeepsTheValueReportsNoChange)
{
    Target(KFEditTextKindInteger, "12");
    const TKRPoint first = Screen(5, kMiddleRow);
    Press(kMiddleRow, 30, {first});
    EXPECT_EQ(field->GetValueAsInt32(), 12);
    EXPECT_TRUE(field->setTicks.empty());
    EXPECT_TRUE(listener->messages.empty());
    EXPECT_EQ(input.cursorMoves, std::vector<TKRPoint>{first}) << "put back at release only";
    EXPECT_EQ(CursorLog::hides, 1);
    EXPECT_EQ(CursorLog::shows, 1);
}

} // namespace
