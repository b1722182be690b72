// Tool keys: a key bound to a tool of an active toolbar selects its command (while held,
// unless the application keeps tool keys selected, Shift inverting that) or sends the
// tool's click command to the first responder; every other key goes down the chain.
#include <gtest/gtest.h>

#include <memory>

#include "KRException.h"
#include "support/KFTestApplication.h"
#include "support/KFTestChain.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "toolbars/KFToolbarKeyBehavior.h"
#include "toolbars/KFToolbarPart.h"

namespace kftoolbarkeybehaviortest {

constexpr int32_t kPen = 501;
constexpr int32_t kBrush = 502;
constexpr int32_t kZoom = 503;
constexpr int32_t kHelpTool = 504;
// Differs from the tool's own command 503, so a test can tell the sent click command from a
// selection of the tool.
constexpr int32_t kZoomClick = 900;
// Passed to AddTool in the same key argument as the letters; an event without a character is
// matched against it by key code.
constexpr int16_t kF1KeyCode = 0x70;
constexpr int16_t kToolImage = 100;

// Records the keys that reach it and answers as told.
class RecordingBehavior : public TKFBehavior {
public:
    RecordingBehavior() : TKFBehavior(KFCode("recd")) {}
    // Recording every key shows whether the toolbar behavior consumed it: a consumed key leaves
    // this list alone, and a passed one returns the answer set here.
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event->character);
        return answer;
    }
    void HandleKeyUp(TKRPlatformEvent* event) override { ups.push_back(event->character); }
    std::vector<int16_t> keys;
    std::vector<int16_t> ups;
    bool answer = false;
};

class ToolbarKeys : public ApplicationTest {
protected:
    // The images are opened before the tools that use them are added. Each test then starts with
    // kPen selected, which is the command a released key has to restore, and with an empty log,
    // since installing the first responder may already have written to it.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // A tool shows at least its normal image.
        images = std::make_unique<KRUIImageFile>();
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), kToolImage, kruimage::GreyImage(20, 20, 100));
        images->Open(b);
        TKFToolbarPart::Create(toolbar);
        AddTool(kPen, 'Q', -1);
        AddTool(kBrush, 'W', -1);
        AddTool(kZoom, 'E', kZoomClick);
        AddTool(kHelpTool, kF1KeyCode, -1);
        KFSelectGlobalCommand(kPen, false);
        ASSERT_EQ(KFGetGlobalSelectedCommand(), kPen);
        behavior.AddBehavior(&next);
        first = LoggingResponder::Make("first", log);
        KFSetFirstResponder(first);
        log.clear();
    }
    // Takes things down in the reverse of SetUp: the chain link and the first responder go first,
    // then the toolbar is disconnected and released, and the images close only when no tool of
    // this fixture needs them.
    void TearDown() override
    {
        behavior.RemoveBehavior(&next);
        KFSetFirstResponder(nullptr);
        first = nullptr;
        toolbar->Disconnect();
        toolbar = nullptr;
        images.reset();
        ApplicationTest::TearDown();
    }
    // A click command of -1 makes a mode tool, whose key selects the command. Any other value here
    // makes a click tool, whose key sends that value instead.
    void AddTool(int32_t command, uint16_t key, int32_t clickCommand)
    {
        const int16_t ids[6] = {kToolImage, 0, 0, 0, 0, 0};
        toolbar->AddTool(command, 5, ids, key, TKRDynamicString("tool"), clickCommand, true, false,
                         -1);
    }
    // Returns whether the key was consumed, by the toolbar behavior or by the recorder behind it.
    bool Down(int16_t character, bool shift = false, int16_t keyCode = 0)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.keyCode = keyCode;
        event.modifiers.shift = shift;
        return behavior.HandleCommandKey(&event);
    }
    // The event carries no Shift, so a key pressed with Shift is released without it. Whether the
    // selection stays must thus be settled when the key goes down.
    void Up(int16_t character)
    {
        TKRPlatformEvent event;
        event.character = character;
        behavior.HandleKeyUp(&event);
    }

    std::unique_ptr<KRUIImageFile> images;
    TKRCountedPtr<TKFToolbarPart> toolbar;
    // Holds the address of the recorder declared after it. Members are destroyed in reverse order,
    // so the recorder would go first; TearDown unlinks it before that.
    TKFToolbarKeyBehavior behavior;
    RecordingBehavior next;
    TestLog log;
    TKRCountedPtr<LoggingResponder> first;
};

// The setting and Shift work as an exclusive or: the brush stays when exactly one of them is on,
// and the pen comes back when both or neither are.
struct HoldCase {
    const char* name;
    bool staySetting;
    bool shift;
    int32_t afterKeyUp;
};

TEST_F(ToolbarKeys, AHeldModeKeySelectsAndKeyUpRestoresUnlessToldToStay)
{
    const HoldCase cases[] = {
        {"spring-loaded", false, false, kPen},
        {"shift keeps it", false, true, kBrush},
        {"setting keeps it", true, false, kBrush},
        {"shift springs it back", true, true, kPen},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases leave the brush selected, so each round has to select the pen again
        // before it presses W.
        KFSelectGlobalCommand(kPen, false);
        app->SetToolKeysStaySelected(c.staySetting);
        EXPECT_TRUE(Down('W', c.shift));
        EXPECT_EQ(KFGetGlobalSelectedCommand(), kBrush);
        EXPECT_EQ(behavior.GetKeyCommand(), kBrush);
        Up('W');
        EXPECT_EQ(KFGetGlobalSelectedCommand(), c.afterKeyUp);
        // Both remembered commands are cleared on key-up even where the brush stays, so a later
        // release cannot bring back an old selection.
        EXPECT_EQ(behavior.GetCommandToRestore(), 0);
        EXPECT_EQ(behavior.GetKeyCommand(), 0);
    }
    EXPECT_TRUE(next.keys.empty());
    // The key-up goes on down the chain each time.
    EXPECT_EQ(next.ups.size(), 4u);
}

TEST_F(ToolbarKeys, RepeatsOfAHeldKeyKeepWhatTheFirstOneRestores)
{
    EXPECT_TRUE(Down('W'));
    EXPECT_TRUE(Down('W'));
    EXPECT_TRUE(Down('W'));
    // By the second press the brush is already the selected command. Had a repeat stored the
    // current selection again, this would be kBrush and the release would restore the brush
    // instead of the pen.
    EXPECT_EQ(behavior.GetCommandToRestore(), kPen);
    Up('W');
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen);
}

TEST_F(ToolbarKeys, TheSelectedCommandsKeyChangesNothingButIsConsumed)
{
    // The pen is already selected, so nothing is stored to restore, and the release that follows
    // has nothing to undo. The key still counts as handled and does not reach the recorder.
    EXPECT_TRUE(Down('Q'));
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen);
    EXPECT_EQ(behavior.GetCommandToRestore(), 0);
    EXPECT_EQ(behavior.GetKeyCommand(), 0);
    Up('Q');
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen);
    EXPECT_TRUE(next.keys.empty());
}

TEST_F(ToolbarKeys, LowerAndUpperCaseFindTheSameTool)
{
    for (int16_t character : {int16_t('q'), int16_t('Q')}) {
        // Starting from the brush makes the change to the pen visible in both rounds. No key-up is
        // sent, so the keys are set to stay selected.
        KFSelectGlobalCommand(kBrush, false);
        app->SetToolKeysStaySelected(true);
        EXPECT_TRUE(Down(character));
        EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen) << char(character);
    }
}

TEST_F(ToolbarKeys, AKeyWithoutCharacterIsMatchedByItsKeyCode)
{
    app->SetToolKeysStaySelected(true);
    EXPECT_TRUE(Down(0, false, kF1KeyCode));
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kHelpTool);
    // A character wins over the key code.
    KFSelectGlobalCommand(kPen, false);
    // No tool has the key Z. The F1 key code beside it is ignored, the key goes on to the
    // recorder, and the recorder's answer of false comes back.
    EXPECT_FALSE(Down('Z', false, kF1KeyCode));
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen);
}

TEST_F(ToolbarKeys, AClickToolsKeySendsItsClickCommandToTheFirstResponder)
{
    EXPECT_TRUE(Down('E'));
    // The whole log is compared, so the click command must arrive exactly once and nothing else
    // may be logged with it.
    EXPECT_EQ(log, TestLog{"first command 900"});
    EXPECT_EQ(KFGetGlobalSelectedCommand(), kPen);
    EXPECT_EQ(behavior.GetKeyCommand(), 0);
    EXPECT_TRUE(next.keys.empty());
}

TEST_F(ToolbarKeys, OtherKeysGoDownTheChainWithItsAnswer)
{
    EXPECT_FALSE(Down('Z'));
    next.answer = true;
    EXPECT_TRUE(Down('x'));
    EXPECT_EQ(next.keys, (std::vector<int16_t>{'Z', 'x'}));
    // A toolbar that is not active answers no keys.
    toolbar->SetActive(false);
    // W is bound to the brush, yet it reaches the recorder as the third key; the true result is
    // the recorder's answer, set above.
    EXPECT_TRUE(Down('W'));
    EXPECT_EQ(next.keys.size(), 3u);
    // With the only toolbar of this fixture inactive, the pen no longer counts as the global
    // selection.
    EXPECT_EQ(KFGetGlobalSelectedCommand(), 0);
}

TEST_F(ToolbarKeys, ANullEventIsRefused)
{
    try {
        behavior.HandleCommandKey(nullptr);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        // The code, source name and line travel in the exception, and all three are pinned here.
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFToolbarPart");
        EXPECT_EQ(e.GetLine(), 4311);
    }
}

TEST_F(ToolbarKeys, TheApplicationStartsWithToolKeysSpringLoaded)
{
    EXPECT_FALSE(app->ToolKeysStaySelected());
    EXPECT_EQ(behavior.GetKind(), KFCode("tlbk"));
    EXPECT_TRUE(behavior.IsEnabled());
}

} // namespace kftoolbarkeybehaviortest
