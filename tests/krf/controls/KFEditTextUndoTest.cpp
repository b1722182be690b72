// The undo history of a field of several lines, run through the application's loop on a
// scripted pump: every typed character and every paste is one change action, Undo
// (1101) and Redo (1102) step through them with the caret and selection they leave,
// the pending edits follow, the Undo item names the action, and the history is cleared
// when a value is set, at a commit with changes and at Disconnect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFEditTextLayoutTestSupport.h"
#include "controls/KFEditTextChangeAction.h"
#include "parts/KFStandardClippings.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFScriptedPump.h"
#include "support/KRMenuRecordBytes.h"
#include "support/RecordTestSupport.h"

namespace kfedittextundotest {

using namespace kfedittexttest;
using namespace kfeditlayout;

class EditTextUndo : public EditTextStage {
protected:
    // An Edit menu of Undo and Redo on the main menu bar.
    void AddResources(ResourceFileBuilder& b) override
    {
        std::vector<records::MenuRecordItem> items = {{"Undo", 0, 0, KFUndoCommand},
                                                      {"Redo", 0, 0, KFRedoCommand}};
        b.Add(FourCC("CMNU"), 201, records::MenuRecord(201, "Edit", items, 0));
        b.Add(FourCC("MBAR"), 128, {0, 1, 0, 201});
        // The auxiliary bar holds no menu.
        b.Add(FourCC("MBAR"), 256, {0, 0});
    }
    void TearDown() override
    {
        app->ShutDownMenus();
        EditTextStage::TearDown();
    }

    // The loop performs what was posted.
    void Run() { app->RunEventLoop(); }
    void Command(TKFEditTextPart* field, int32_t command)
    {
        EXPECT_TRUE(KFDispatchCommand(field, command)) << command;
        Run();
    }
    void PutOnClipboard(const char* text)
    {
        TKRCountedPtr<IKFClipping> clipping;
        KFNewTextClipping(clipping, TKRDynamicString(text));
        app->GetClipboard()->SetClipping(clipping, 0);
    }
    TKFEditTextPart* Lines(const std::string& text)
    {
        return Place("MLin 1\r\n", text, TKRRect(10, 20, 210, 120));
    }

    KFMemoryMenuBar::Factory bars;
    KFScriptedPump pump;
};

TEST_F(EditTextUndo, TypingIsUndoneAndRedoneCharacterByCharacter)
{
    TKFEditTextPart* field = Lines("");
    Press(field, 'a');
    Press(field, 'b');
    EXPECT_EQ(app->CountDeferredActions(), 2u) << "one action a character";
    Run();
    EXPECT_EQ(FieldText(field), "ab");
    EXPECT_EQ(field->CountHistory(), 2u);
    EXPECT_EQ(field->GetPendingEdits(), 2u);

    Command(field, KFUndoCommand);
    EXPECT_EQ(FieldText(field), "a");
    EXPECT_EQ(field->GetPendingEdits(), 1u);
    Command(field, KFUndoCommand);
    EXPECT_EQ(FieldText(field), "");
    EXPECT_EQ(SelectionOf(field), (Selection{0, 0, 0}));
    EXPECT_EQ(field->GetPendingEdits(), 0u);
    EXPECT_EQ(field->GetUndoAction(), nullptr) << "nothing left to undo";

    Command(field, KFRedoCommand);
    EXPECT_EQ(FieldText(field), "a");
    EXPECT_EQ(SelectionOf(field), (Selection{1, 1, 1}));
    EXPECT_EQ(field->GetPendingEdits(), 1u);
    EXPECT_EQ(field->CountLines(), 1u);
}

TEST_F(EditTextUndo, APasteOverASelectionIsUndoneWithTheCaretAfterWhatItReplaced)
{
    TKFEditTextPart* field = Lines("abc");
    PutOnClipboard("xyz");
    field->SetSelection(1, 2, 2, false);
    EXPECT_TRUE(Press(field, 'V', Control()));
    Run();
    EXPECT_EQ(FieldText(field), "axyzc");
    ASSERT_EQ(field->CountHistory(), 1u);
    auto* action = dynamic_cast<TKFEditTextChangeAction*>(field->GetUndoAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetCommand(), KFEditTextChangeCommand);
    EXPECT_TRUE(action->CanUndo());
    EXPECT_TRUE(action->CausesChange());
    // Performed, it describes its reversal.
    EXPECT_EQ(action->GetPosition(), 1u);
    EXPECT_EQ(Text(action->GetRemoved()), "xyz");
    EXPECT_EQ(Text(action->GetInserted()), "b");
    EXPECT_EQ(action->GetEditText(), field);

    Command(field, KFUndoCommand);
    EXPECT_EQ(FieldText(field), "abc");
    EXPECT_EQ(SelectionOf(field), (Selection{2, 2, 2}));
    EXPECT_EQ(field->GetPendingEdits(), 0u);
    Command(field, KFRedoCommand);
    EXPECT_EQ(FieldText(field), "axyzc");
    EXPECT_EQ(SelectionOf(field), (Selection{1, 4, 4})) << "the pasted letters selected";
    EXPECT_EQ(field->GetPendingEdits(), 1u);
}

TEST_F(EditTextUndo, UndoingALineBreakJoinsTheLinesAndInvalidatesToTheEnd)
{
    TKFEditTextPart* field = Lines("abcd");
    field->SetSelection(2, 2, 2, false);
    Press(field, 13);
    Run();
    ASSERT_EQ(field->CountLines(), 2u);
    window->invalidated.clear();
    Command(field, KFUndoCommand);
    EXPECT_EQ(FieldText(field), "abcd");
    EXPECT_EQ(field->CountLines(), 1u);
    // What it took out, from its place to the end of the text as it was.
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(window->invalidated[0], InWindow(field, TKRRect(0, 2, 200, 2 + 2 * kLineHeight)));
    window->invalidated.clear();
    Command(field, KFRedoCommand);
    EXPECT_EQ(FieldText(field), "ab\rcd");
    // What it put in, from its place to the new end.
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(window->invalidated.back(), InWindow(field, TKRRect(0, 2, 200, 2 + 2 * kLineHeight)));
}

TEST_F(EditTextUndo, TheUndoItemNamesTheAction)
{
    app->InstallMainMenuBar();
    KFMemoryMenuBar* bar = bars.Last(KFMainMenuBarKind);
    ASSERT_NE(bar, nullptr);

    TKFEditTextPart* field = Lines("");
    Press(field, 'a');
    Run();
    field->UpdateCommands();
    EXPECT_EQ(bar->TextOf(KFUndoCommand), "Undo " + kfedittext::ActionName());
    EXPECT_TRUE(bar->Enabled(KFUndoCommand));
    Command(field, KFUndoCommand);
    field->UpdateCommands();
    EXPECT_EQ(bar->TextOf(KFRedoCommand), "Redo " + kfedittext::ActionName());
    TKRString255 name;
    field->GetRedoAction()->GetActionName(name);
    EXPECT_EQ(Text(name), kfedittext::ActionName());
}

TEST_F(EditTextUndo, TheHistoryIsClearedByAValueACommitWithChangesAndDisconnect)
{
    TKFEditTextPart* field = Lines("");
    Press(field, 'a');
    Run();
    ASSERT_EQ(field->CountHistory(), 1u);
    field->SetValueAsString(TKRDynamicString("new"), false);
    EXPECT_EQ(field->CountHistory(), 0u) << "a value set";

    Press(field, 'b');
    Run();
    ASSERT_EQ(field->CountHistory(), 1u);
    field->EndEditing();
    EXPECT_EQ(field->CountHistory(), 0u) << "a commit with changes";
    EXPECT_EQ(field->GetPendingEdits(), 0u);

    Press(field, 'c');
    Run();
    ASSERT_EQ(field->CountHistory(), 1u);
    field->Disconnect();
    EXPECT_EQ(field->CountHistory(), 0u) << "Disconnect";

    // A line of its own counts its edits without any action.
    TKFEditTextPart* single = Place("", "", TKRRect(10, 150, 110, 170));
    Press(single, 'a');
    EXPECT_EQ(app->CountDeferredActions(), 0u);
    EXPECT_EQ(single->GetPendingEdits(), 1u);
    EXPECT_EQ(single->CountHistory(), 0u);
}

} // namespace kfedittextundotest
