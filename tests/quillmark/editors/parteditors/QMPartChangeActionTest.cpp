// The base change action on a part in a window that performs it: each field changed
// alone is given, taken back and given again, the part redrawn where it was and where
// it goes, and an action that changes nothing still enters the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QMPartEditorTestSupport.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "support/KFFakeWindowPart.h"

namespace qmpartchangeactiontest {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Works on one part inside a fake window that records the rectangles it is asked to redraw and
// keeps a history. The tests read the part's values, those rectangles and the history after
// performing, undoing and redoing.
class ChangeAction : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        TKRCountedPtr<TKFLeafPart> made;
        TKFLeafPart::Create(made);
        part = made.Get();
        // The corners make the part 60 wide and 20 high, the size behind the rectangles expected
        // in the redraw tests.
        part->SetBounds(TKRRect(20, 30, 80, 50), false, false);
        part->SetPartID(12);
        // The link and the kept tokens start filled, so that the row emptying the link has
        // something to take away and the row for the tokens replaces a text.
        part->SetWebLink(TKRString255("http://example.invalid/"));
        part->SetKeptTokenText(TKRString255("Zzzz 1\r"));
        window->AddChild(part);
        // Drops whatever setting up the part recorded, so the rectangles found later come from the
        // actions.
        window->invalidated.clear();
    }
    void TearDown() override
    {
        // The window and the history it keeps hold the chain up to the application.
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }

    // A new action holding the part's values with one change.
    QMPartChangeAction* ActionWith(const std::function<void(QMPartValues&)>& change)
    {
        // The values start as a copy of the part's, because the action sets them as a whole:
        // fields left at their defaults would be changed along with the one meant. The caller
        // hands the action to PerformAction, which puts it in the window's history.
        auto* action = new QMPartChangeAction(QMPartChangeCommand, window, part);
        action->GetValues() = QMPartValuesOf(part);
        change(action->GetValues());
        return action;
    }

    // Looks for the exact rectangle. One larger redraw covering both the old and the new place
    // would not count as either.
    bool Invalidated(const TKRRect& rect) const
    {
        const std::vector<TKRRect>& all = window->invalidated;
        return std::find(all.begin(), all.end(), rect) != all.end();
    }

    TKRCountedPtr<KFFakeWindowPart> window;
    TKFLeafPart* part = nullptr; // held by the window
};

// One row: the name for the trace and a function that changes a single field of the values.
struct SingleChange {
    const char* field;
    std::function<void(QMPartValues&)> change;
};

const std::vector<SingleChange>& SingleChanges()
{
    // A new row must give a value that the fixture's part does not already have, such as 99 for
    // its ID of 12. The test asserts this before it performs the action. The list is static, so it
    // is built at the first call and the returned reference stays valid.
    static const std::vector<SingleChange> rows = {
        {"part ID", [](QMPartValues& v) { v.partID = 99; }},
        {"position", [](QMPartValues& v) { v.position = TKRPoint(-4, 7); }},
        {"size", [](QMPartValues& v) { v.size = TKRPoint(11, 13); }},
        {"enable family", [](QMPartValues& v) { v.enableFamily = 6; }},
        {"help list", [](QMPartValues& v) { v.helpListID = 1200; }},
        {"help index", [](QMPartValues& v) { v.helpIndex = 3; }},
        {"tip list", [](QMPartValues& v) { v.toolTipListID = -300; }},
        {"tip index", [](QMPartValues& v) { v.toolTipIndex = 8; }},
        {"cursor", [](QMPartValues& v) { v.cursorID = 130; }},
        {"contextual menu", [](QMPartValues& v) { v.contextualMenuID = 200; }},
        {"stored class name", [](QMPartValues& v) { v.storedClassName = TKRString255("TQMRow"); }},
        {"kept tokens", [](QMPartValues& v) { v.keptTokens = TKRDynamicString("Qqqq 2\r"); }},
        {"web link", [](QMPartValues& v) { v.webLink = TKRDynamicString("mailto:a@b.invalid"); }},
        {"no web link", [](QMPartValues& v) { v.webLink = TKRDynamicString(); }},
        {"extension", [](QMPartValues& v) { v.extension = 0x65787431; }},
        {"sends enable", [](QMPartValues& v) { v.sendsEnable = 1; }},
        {"receives enable", [](QMPartValues& v) { v.receivesEnable = 1; }},
        {"sticks left", [](QMPartValues& v) { v.constraints.stickLeft = 1; }},
        {"sticks top", [](QMPartValues& v) { v.constraints.stickTop = 1; }},
        {"sticks right", [](QMPartValues& v) { v.constraints.stickRight = 1; }},
        {"sticks bottom", [](QMPartValues& v) { v.constraints.stickBottom = 1; }},
        {"enabled", [](QMPartValues& v) { v.enabled = 0; }},
        {"shown", [](QMPartValues& v) { v.shown = 0; }},
        {"clips", [](QMPartValues& v) { v.clipsToParent = 0; }},
        {"embossed", [](QMPartValues& v) { v.embossed = 0; }},
        {"erases", [](QMPartValues& v) { v.erasesBackground = 1; }},
        {"targetable", [](QMPartValues& v) { v.targetable = 1; }},
        {"invalidates whole", [](QMPartValues& v) { v.invalidatesWhole = 1; }},
        {"swaps orientation", [](QMPartValues& v) { v.swapsOrientation = 1; }},
        {"group", [](QMPartValues& v) { v.group = 1; }},
    };
    return rows;
}

TEST_F(ChangeAction, EachFieldIsGivenTakenBackAndGivenAgain)
{
    for (const SingleChange& row : SingleChanges()) {
        SCOPED_TRACE(row.field);
        const QMPartValues before = QMPartValuesOf(part);
        QMPartChangeAction* action = ActionWith(row.change);
        // Copied before performing, because the action then exchanges its values with the part's:
        // it holds the new ones up to that point and the old ones afterwards. Read later, this
        // would be the old state.
        const QMPartValues after = action->GetValues();
        ASSERT_NE(QMDifferingFields(before, after), "") << "the row changes something";

        window->PerformAction(action);
        EXPECT_EQ(QMDifferingFields(QMPartValuesOf(part), after), "");
        EXPECT_EQ(QMDifferingFields(action->GetValues(), before), "") << "holds the old values";
        // The undo exchanges the values once more, so the redo that follows finds the new ones in
        // the action again. Going through undo, redo and undo shows that the exchange can be
        // repeated without loss.
        window->UndoOrRedo(KFUndoCommand);
        EXPECT_EQ(QMDifferingFields(QMPartValuesOf(part), before), "");
        window->UndoOrRedo(KFRedoCommand);
        EXPECT_EQ(QMDifferingFields(QMPartValuesOf(part), after), "");
        // Back for the next row.
        window->UndoOrRedo(KFUndoCommand);
        // An ASSERT, since the rows share one part: going on from a wrong state would make the
        // later rows fail for a reason that is not theirs.
        ASSERT_EQ(QMDifferingFields(QMPartValuesOf(part), before), "");
    }
}

TEST_F(ChangeAction, AMoveRedrawsTheOldAndTheNewPlace)
{
    // Only the position changes, so the new place keeps the size of 60 by 20: 200 + 60 = 260 and
    // 150 + 20 = 170.
    window->PerformAction(ActionWith([](QMPartValues& v) { v.position = TKRPoint(200, 150); }));
    EXPECT_TRUE(Invalidated(TKRRect(20, 30, 80, 50))) << "the old place";
    EXPECT_TRUE(Invalidated(TKRRect(200, 150, 260, 170))) << "the new place";
    // Without clearing, the rectangles left by the first move would satisfy the checks on the
    // undo.
    window->invalidated.clear();
    window->UndoOrRedo(KFUndoCommand);
    EXPECT_TRUE(Invalidated(TKRRect(200, 150, 260, 170)));
    EXPECT_TRUE(Invalidated(TKRRect(20, 30, 80, 50)));
}

// A part's own 'MInv' does not keep the action from redrawing it whole, and is what
// the part has afterwards.
TEST_F(ChangeAction, ThePartIsRedrawnWholeWhateverItsOwnFlag)
{
    part->SetInvalidatesWhole(false);
    // A help index has no place of its own on the part, so the redraw of the full bounds comes
    // from the action and not from a move or a new size.
    window->PerformAction(ActionWith([](QMPartValues& v) { v.helpIndex = 2; }));
    EXPECT_TRUE(Invalidated(TKRRect(20, 30, 80, 50)));
    // The flag still reads 0 afterwards, so a value set for the redraw must be put back before the
    // action ends.
    EXPECT_EQ(part->GetPartInfo().invalidatesWhole, 0);
}

TEST_F(ChangeAction, AnEmptiedLinkIsRemovedAndUndoGivesItBack)
{
    // An empty text in the values stands for no link at all: the part then answers a null pointer
    // and not an empty string.
    window->PerformAction(ActionWith([](QMPartValues& v) { v.webLink = TKRDynamicString(); }));
    EXPECT_EQ(part->GetWebLink(), nullptr);
    window->UndoOrRedo(KFUndoCommand);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(part->GetWebLink(), nullptr);
    EXPECT_EQ(Text(*part->GetWebLink()), "http://example.invalid/");
}

TEST_F(ChangeAction, AnActionThatChangesNothingEntersTheHistory)
{
    const QMPartValues before = QMPartValuesOf(part);
    // The window does not compare values, so an empty change counts as an action like the others:
    // it takes one history entry and becomes the action to undo.
    window->PerformAction(ActionWith([](QMPartValues&) {}));
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(window->GetHistoryEntry(0)->GetCommand(), 23100);
    EXPECT_EQ(window->GetUndoAction(), window->GetHistoryEntry(0));
    EXPECT_EQ(QMDifferingFields(QMPartValuesOf(part), before), "");
}

// Given the editor, the action is aimed at it: its changes are noted there.
// The visual editor's window with the changes it is told of.
class NotedWindow : public TQMWindowPartEditorInterface {
public:
    // Records the commands in order, so a test can check how often the editor was told as well as
    // what it was told.
    void NoteChange(int32_t command) override { noted.push_back(command); }
    std::vector<int32_t> noted;
};

TEST_F(ChangeAction, TheEditorGivenBecomesTheTarget)
{
    TKRCountedPtr<NotedWindow> editor;
    TKRCountedPtrOut<NotedWindow>(&editor).AdoptNew(new NotedWindow);
    QMPartChangeAction* action = ActionWith([](QMPartValues& v) { v.partID = 5; });
    // Until an editor is given, the target is the window that was passed to the constructor.
    EXPECT_EQ(action->GetTarget(), window->AsResponder());
    action->SetTarget(editor);
    EXPECT_EQ(action->GetEditor(), editor.Get());
    EXPECT_EQ(action->GetTarget(), editor->AsResponder());
    window->PerformAction(action);
    window->UndoOrRedo(KFUndoCommand);
    // The list has one entry after a perform and an undo, so the two together are noted once.
    EXPECT_EQ(editor->noted, (std::vector<int32_t>{23100}));
    EXPECT_EQ(part->GetPartID(), 12);
    // The action in the history is still aimed at the editor, so the history is emptied before the
    // editor closes.
    window->ClearHistory();
    editor->Close();
}

} // namespace qmpartchangeactiontest
