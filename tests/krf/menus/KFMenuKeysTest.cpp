// Key equivalents and mnemonics of framework menus: storing and matching keys, the
// shortcut texts, which item a key fires, the events the menus refuse, and the menu
// action that carries the command to the first responder after the event.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "KRMenuBar.h"
#include "TWIN_KRPlatformEvent.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuAction.h"
#include "support/KFRecordingMenuPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestMenuItems.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"

namespace {

constexpr uint32_t kStrList = 0x53545223; // 'STR#'

std::string Str(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The first responder: enables in the command update what it shows, answers for the
// commands it allows, and records what it is given.
class Recorder : public TKFActionResponder {
public:
    // The shown commands are enabled before the base class does its own update. Tests change the
    // set between events and rely on Offer marking the menus dirty to have it read again.
    void DoUpdateCommands() override
    {
        for (int32_t command : shown)
            KREnableCommand(command, true);
        TKFActionResponder::DoUpdateCommands();
    }
    // A refused command is turned down before the base class is asked. A command in both shown and
    // refused is thus enabled in the menu and still refused by the first responder, as 503 is in
    // TheFirstEnabledItemDepthFirstFires.
    bool IsCommandEnabled(int32_t command) override
    {
        return !refused.count(command) && TKFActionResponder::IsCommandEnabled(command);
    }
    // True reports the command as handled, and TheActionReachesTheResponderAfterTheEvent relies on
    // that when it expects the menus to be marked dirty afterwards.
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    std::set<int32_t> shown;
    std::set<int32_t> refused;
    std::vector<int32_t> commands;
};

// Gives the tests an active application, a Recorder as first responder in front of it, and the
// strings that shortcut texts are built from. Results are read from the application's deferred
// actions, because the menus queue a command instead of performing it.
class MenuKeys : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder builder;
        // The list is read by position: entry 0 holds the control prefix with its plus sign,
        // entries 8 and 9 the Shift and Alt names without one, and dashes fill the places between.
        // The expected text "Ctrl+Shift+S " shows that the plus after Shift comes from the code
        // that joins the parts.
        std::vector<std::string> names(10, "-");
        names[0] = "Ctrl+";
        names[8] = "Shift";
        names[9] = "Alt";
        builder.Add(kStrList, 10000, KRStringListBytes(names));
        OpenResources(builder);
        TKRCountedPtrOut<Recorder>(&recorder).AdoptNew(new Recorder);
        recorder->SetNextResponder(app.Get());
        KFSetFirstResponder(recorder);
        app->fActive = 1;
    }
    // The order matters: the main bar goes first, then the recorder leaves the responder chain,
    // then the menus are released, and the base class takes the application down last.
    void TearDown() override
    {
        KRShutDownMenuBars();
        KFSetFirstResponder(nullptr);
        recorder->SetNextResponder(static_cast<TKFResponder*>(nullptr));
        recorder = nullptr;
        // Open menu parts keep the application as their owner until their menus go.
        bar = nullptr;
        file = kern = knit = keep = nullptr;
        ApplicationTest::TearDown();
    }

    // A main bar of two menus: File (1) holding Kern (501, Ctrl+K) and a submenu with
    // Knit (502, Ctrl+K), and Edit (2) holding Keep (503, Ctrl+K) and a separator.
    void InstallMainBar()
    {
        KFRecordingMenu::Create(log, true, bar);
        file = KFTestMenuItem("&File", -1, 1);
        TKRCountedPtr<TKFMenu> sub = KFTestMenuItem("Sub", -1, 3);
        kern = KFTestMenuItem("Kern", 501);
        knit = KFTestMenuItem("Knit", 502);
        keep = KFTestMenuItem("Keep", 503);
        // With the same key on all three, the command that fires depends on item order and on what
        // is enabled.
        for (TKFMenu* item : {kern.Get(), knit.Get(), keep.Get()})
            item->SetKeyEquivalent('k', 0, 0, 1);
        sub->AppendItem(knit);
        // The submenu goes in before Kern, which makes the depth-first order 502, 501, 503.
        // Swapping these two lines would change the command that
        // TheFirstEnabledItemDepthFirstFires expects first.
        file->AppendItem(sub);
        file->AppendItem(kern);
        TKRCountedPtr<TKFMenu> edit = KFTestMenuItem("&Edit", -1, 2);
        edit->AppendItem(keep);
        edit->AppendSeparator();
        bar->AppendItem(file);
        bar->AppendItem(edit);
        KRSetMainMenuBar(bar);
        bar->BuildFromResource();
    }
    // The caller owns the new event; both callers put it straight into a unique_ptr.
    static TKRPlatformEvent* KeyEvent(uint32_t kind, int16_t character, uint8_t control,
                                      uint8_t alt = 0, uint8_t shift = 0)
    {
        auto* event = new TKRPlatformEvent;
        event->kind = kind;
        event->character = character;
        event->modifiers.control = control;
        event->modifiers.alt = alt;
        event->modifiers.shift = shift;
        return event;
    }
    bool Offer(uint32_t kind, int16_t character, uint8_t control, uint8_t alt = 0,
               uint8_t shift = 0)
    {
        std::unique_ptr<TKRPlatformEvent> event(KeyEvent(kind, character, control, alt, shift));
        // The dirty mark makes the menus take up the current shown set before they match the key.
        // Without it a second Offer in one test could still go by the enabling of the first.
        app->fMenusDirty = 1;
        return KFHandleMenuKeyEquivalent(event.get());
    }
    // The command of each queued menu action.
    std::vector<int32_t> Queued()
    {
        // Deferred actions of other types fail the cast and are skipped. A menu action carries its
        // command in kind, which is converted to the signed type the tests compare with.
        std::vector<int32_t> commands;
        for (uint32_t i = 0; i < app->CountDeferredActions(); ++i)
            if (auto* action = dynamic_cast<TKFMenuAction*>(app->GetDeferredAction(i)))
                commands.push_back(int32_t(action->kind));
        return commands;
    }

    // Declared ahead of bar and so destroyed after it, since the recording menu writes here.
    std::vector<std::string> log;
    TKRCountedPtr<Recorder> recorder;
    TKRCountedPtr<KFRecordingMenu> bar;
    TKRCountedPtr<TKFMenu> file, kern, knit, keep;
};

TEST_F(MenuKeys, KeysAreStoredUpperCasedAndMatchExactModifiers)
{
    // The rows at 0x5F and 0x7E show that the shift by 0x20 is not limited to letters: 's' (0x73)
    // becomes 'S' (0x53), and 0x5F becomes 0x3F. 0x5E, just below, stays as it is.
    struct Stored {
        int8_t given;
        int8_t kept;
    } stored[] = {{'s', 'S'}, {'S', 'S'}, {0x5F, 0x3F}, {0x7E, 0x5E}, {'1', '1'}, {0x5E, 0x5E}};
    for (const Stored& s : stored) {
        TKRCountedPtr<TKFMenu> item = KFTestMenuItem("Item", 600);
        item->SetKeyEquivalent(s.given, 0, 0, 1);
        EXPECT_EQ(item->GetKeyEquivalent(), s.kept) << int(s.given);
    }
    // The title "-" makes a separator. It drops the key it is given, leaving 0, and asking it for
    // key 0 must still fail, so comparing with the stored value alone is not enough.
    TKRCountedPtr<TKFMenu> separator = KFTestMenuItem("-");
    separator->SetKeyEquivalent('s', 0, 0, 1);
    EXPECT_EQ(separator->GetKeyEquivalent(), 0);
    EXPECT_FALSE(separator->MatchesKeyEquivalent(0, 0, 0, 1)) << "a separator never matches";

    TKRCountedPtr<TKFMenu> save = KFTestMenuItem("Save", 1030);
    save->SetKeyEquivalent('S', 0, 0, 1);
    // Both cases of the letter match, but the modifiers must agree exactly. The last row guards
    // the case folding: '3' is 0x33 and 'S' is 0x53, so a match that ignored the 0x20 bit would
    // accept it.
    struct Match {
        int8_t key;
        uint8_t shift, alt, control;
        bool matches;
    } matches[] = {{'s', 0, 0, 1, true},  {'S', 0, 0, 1, true},  {'s', 1, 0, 1, false},
                   {'s', 0, 1, 1, false}, {'s', 0, 0, 0, false}, {'t', 0, 0, 1, false},
                   {'3', 0, 0, 1, false}};
    for (const Match& m : matches)
        EXPECT_EQ(save->MatchesKeyEquivalent(m.key, m.shift, m.alt, m.control), m.matches)
            << m.key << " shift " << int(m.shift) << " alt " << int(m.alt);
    TKRCountedPtr<TKFMenu> digit = KFTestMenuItem("Digit", 1031);
    digit->SetKeyEquivalent('1', 0, 0, 1);
    EXPECT_TRUE(digit->MatchesKeyEquivalent('1', 0, 0, 1));
    // '1' + 0x20 is 0x51, the letter 'Q', which must not pass for the digit.
    EXPECT_FALSE(digit->MatchesKeyEquivalent('1' + 0x20, 0, 0, 1))
        << "only letters take the other case";
}

TEST_F(MenuKeys, ShortcutTextsReadControlAltShiftKey)
{
    struct Case {
        bool control, alt, shift;
        uint16_t key;
        const char* text;
    } cases[] = {{true, false, false, 'S', "Ctrl+S "},
                 {true, false, true, 'S', "Ctrl+Shift+S "},
                 {true, true, false, 'S', "Ctrl+Alt+S "},
                 {true, true, true, 'Q', "Ctrl+Alt+Shift+Q "},
                 {false, false, false, '5', "5 "}};
    for (const Case& c : cases) {
        // The old content checks that the builder replaces the text and does not append to it.
        TKRDynamicString text("stale");
        KFBuildShortcutText(text, c.control, c.alt, c.shift, c.key);
        EXPECT_EQ(Str(text), c.text);
    }
    TKRCountedPtr<TKFMenu> item = KFTestMenuItem("Item", 700);
    item->SetKeyEquivalent('q', 1, 1, 1);
    EXPECT_EQ(Str(item->GetShortcutText()), "Ctrl+Alt+Shift+Q ");
    // Key 0 means no shortcut: the text is empty although the control flag is set.
    item->SetKeyEquivalent(0, 0, 0, 1);
    EXPECT_EQ(Str(item->GetShortcutText()), "");
}

TEST_F(MenuKeys, TheFirstEnabledItemDepthFirstFires)
{
    InstallMainBar();
    // Without a desktop window the menus refuse key events, so this has to exist before the first
    // Offer.
    KFStandInDesktop desktop;
    recorder->shown = {501, 502, 503};
    EXPECT_TRUE(Offer(19, 'k', 1));
    EXPECT_EQ(Queued(), std::vector<int32_t>{502}) << "the submenu's item comes first";
    // Queued reads the whole queue, so the action just checked must go before the next key is
    // offered.
    app->DropQueued();

    // With 502 left out, the search passes Knit and stops at Kern, although Keep has the same key
    // and is enabled too.
    recorder->shown = {501, 503};
    EXPECT_TRUE(Offer(21, 'K', 1)) << "a repeat counts too";
    EXPECT_EQ(Queued(), std::vector<int32_t>{501}) << "a disabled match lets the next fire";
    app->DropQueued();

    // Enabled in the menu but refused by the first responder: nothing posted, yet taken.
    recorder->shown = {503};
    recorder->refused = {503};
    EXPECT_TRUE(Offer(19, 'k', 1));
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(Offer(19, 'k', 0)) << "no item has K without control";
}

TEST_F(MenuKeys, TheMenusRefuseSomeEventsAndBars)
{
    InstallMainBar();
    recorder->shown = {501, 502, 503};
    EXPECT_FALSE(Offer(19, 'k', 1)) << "no desktop window: the menus are the platform's";
    KFStandInDesktop desktop;
    // Kinds 20 and 18 carry 'k' with control, which would fire an item in an event of kind 19, so
    // the kind alone turns them away.
    struct Case {
        uint32_t kind;
        int16_t character;
    } refused[] = {{19, 0}, {19, 6}, {19, 16}, {20, 'k'}, {18, 'k'}};
    for (const Case& c : refused)
        EXPECT_FALSE(Offer(c.kind, c.character, 1)) << c.kind << " " << c.character;
    EXPECT_TRUE(Queued().empty());

    // A platform main bar with a desktop is no framework menu.
    TKRCountedPtr<TKRMenuBar> native;
    KRNewMenuBar(true, &native);
    KRSetMainMenuBar(native);
    EXPECT_FALSE(Offer(19, 'k', 1));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(MenuKeys, AltOpensAMenuByItsMnemonicButNotWithControl)
{
    InstallMainBar();
    KFStandInDesktop desktop;
    ASSERT_NE(bar->lastPart, nullptr);
    // From here the log holds just what the offered keys cause, not what building the bar may have
    // written.
    log.clear();
    EXPECT_FALSE(Offer(19, 'F', 1, 1)) << "Alt with Control opens nothing";
    EXPECT_TRUE(log.empty() || std::find(log.begin(), log.end(), "highlight 0") == log.end());
    EXPECT_TRUE(Offer(19, 'E', 0, 1));
    EXPECT_EQ(bar->lastPart->highlightedAt, 1);
    EXPECT_FALSE(Offer(19, 'X', 0, 1)) << "no menu of that mnemonic";
    // Mnemonic 0 counts as taken and clears the highlight, which the part records as index -1.
    EXPECT_TRUE(bar->OpenMenuByMnemonic(0));
    EXPECT_EQ(bar->lastPart->highlightedAt, -1);
}

// Alt and a letter as the keyboard gives them: the system's character message carries
// the letter as typed, lower case without Shift, and it is the menus' alone.
TEST_F(MenuKeys, AltAndALetterFromTheKeyboardOpenTheMenuOfThatMnemonic)
{
    InstallMainBar();
    KFStandInDesktop desktop;
    ASSERT_NE(bar->lastPart, nullptr);
    KRScriptedInput input;
    // The scripted keyboard reports VK_MENU, the Alt key, as held, in agreement with the flag in
    // the message below.
    input.keysDown = {VK_MENU};
    const struct {
        WPARAM typed;
        int32_t highlighted;
    } cases[] = {{'f', 0}, {'e', 1}, {'F', 0}, {'E', 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.typed));
        // Reset so that an index left by the previous letter can't satisfy the check.
        bar->lastPart->highlightedAt = -1;
        MSG message = {};
        message.message = WM_SYSCHAR;
        message.wParam = c.typed;
        // Bit 29 is the context code, set in a WM_SYSCHAR while Alt is down, and the low word is a
        // repeat count of 1.
        message.lParam = 1 | (1L << 29);
        TWIN_KRPlatformEvent event(message, false);
        EXPECT_EQ(event.defaultProcessing, 0) << "the system's own menu loop stays out";
        app->fMenusDirty = 1;
        app->DispatchEvent(&event);
        EXPECT_EQ(bar->lastPart->highlightedAt, c.highlighted);
    }
}

TEST_F(MenuKeys, TheActionReachesTheResponderAfterTheEvent)
{
    InstallMainBar();
    KFStandInDesktop desktop;
    recorder->shown = {501};
    // The event goes through the application's HandleKeyEvent here, not straight to
    // KFHandleMenuKeyEquivalent as in Offer, so the whole path from key to queued action to
    // responder is covered.
    std::unique_ptr<TKRPlatformEvent> event(KeyEvent(19, 'k', 1));
    event->command = 0;
    app->fMenusDirty = 1;
    app->HandleKeyEvent(event.get());
    EXPECT_TRUE(recorder->commands.empty()) << "nothing is performed during the event";
    ASSERT_EQ(Queued(), std::vector<int32_t>{501});
    auto* action = dynamic_cast<TKFMenuAction*>(app->GetDeferredAction(0));
    EXPECT_EQ(action->GetTarget(), static_cast<TKFResponder*>(recorder.Get()));
    // Cleared so that the mark checked below has to come from running the action.
    app->fMenusDirty = 0;
    app->RunDeferredActions();
    EXPECT_EQ(recorder->commands, std::vector<int32_t>{501});
    EXPECT_TRUE(app->fMenusDirty) << "a handled command marks the menus";
    EXPECT_EQ(app->CountDeferredActions(), 0u);
}

TEST_F(MenuKeys, KeyboardNavigationMovesTheHighlightOverSeparators)
{
    // Declared before menu and so destroyed after it, since the menu's part writes to this log.
    std::vector<std::string> partLog;
    TKRCountedPtr<KFRecordingMenu> menu;
    KFRecordingMenu::Create(partLog, false, menu);
    TKRCountedPtr<TKFMenu> a = KFTestMenuItem("&Alpha", 801), b = KFTestMenuItem("Beta", 802);
    menu->AppendItem(a);
    menu->AppendSeparator();
    menu->AppendItem(b);
    // The recorder's shown set is empty in this test, so the items are enabled directly.
    a->SetEnabled(true);
    b->SetEnabled(true);
    menu->PopUp(nullptr, TKRPoint(0, 0), nullptr, nullptr, 2, false, false);
    KFRecordingMenuPart* part = menu->lastPart;
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(menu->HandleMenuKey(31));
    EXPECT_EQ(part->highlightedAt, 0) << "down with nothing highlighted: the first";
    // The test sets the highlighted item itself before the next key, and highlightedAt then tells
    // where the key moved it. With Alpha at index 0 and the separator at 1, down from Alpha gives
    // 2.
    part->highlighted = a;
    EXPECT_TRUE(menu->HandleMenuKey(31));
    EXPECT_EQ(part->highlightedAt, 2) << "the separator is stepped over";
    part->highlighted = b;
    EXPECT_TRUE(menu->HandleMenuKey(31));
    EXPECT_EQ(part->highlightedAt, 0) << "wraps to the first";
    part->highlighted = a;
    EXPECT_TRUE(menu->HandleMenuKey(30));
    EXPECT_EQ(part->highlightedAt, 2) << "up wraps to the last";
    EXPECT_FALSE(menu->HandleMenuKey('z'));

    part->highlighted = b;
    // 13 is Return. The command is queued like that of a key equivalent, and the menu hides.
    EXPECT_TRUE(menu->HandleMenuKey(13));
    EXPECT_EQ(Queued(), std::vector<int32_t>{802}) << "return chooses the highlighted item";
    EXPECT_NE(std::find(partLog.begin(), partLog.end(), "hide"), partLog.end());
    app->DropQueued();
    // The letter comes from the ampersand in "&Alpha", and it picks that item although Beta was
    // the last one highlighted.
    EXPECT_TRUE(menu->HandleMenuKey('A'));
    EXPECT_EQ(Queued(), std::vector<int32_t>{801}) << "a mnemonic chooses its item";
    app->DropQueued();
    part->highlighted = nullptr;
}

} // namespace
