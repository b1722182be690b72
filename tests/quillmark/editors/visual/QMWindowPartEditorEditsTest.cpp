// The visual editor's structural edits: deletion put back at the old place, Cut and
// Paste through the clipboard, Duplicate into the root, a new part of a kind; each
// undone and redone.
#include <map>

#include "QMVisualEditorTestSupport.h"
#include "core/QMWindow.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartTreeActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "menus/KFMenu.h"
#include "support/KFKnownCommandsBar.h"
#include "windows/KFDesktopWindow.h"

namespace qmwindowparteditoreditstest {

using namespace qmtest;

// Every test starts from a root holding "11 12 13 small", with 14 inside container 13. Expected
// strings list direct children only, so 14 shows up only when it moves to the root or when 13
// itself is read.
class VisualEdits : public VisualEditorFixture {
protected:
    // Perform follows DoCommand so that a posted edit has taken effect before the next expectation
    // reads the tree. Tests that need DoCommand's own result, or only flip a mode or option, call
    // the window directly.
    void Command(int32_t command)
    {
        window->DoCommand(command);
        Perform();
    }
    // Gives the parts in selection order, which the tests index by. The pointers own nothing, so
    // use them only while the tree or an undo step still holds the parts.
    std::vector<TKFLeafPart*> SelectedParts()
    {
        std::vector<TKFLeafPart*> out;
        for (uint32_t i = 0; i < window->GetSelection().GetCount(); ++i)
            out.push_back(window->GetSelection()[i].part.Get());
        return out;
    }
};

TEST_F(VisualEdits, DeletionIsUndoneToTheOldPlaces)
{
    const std::string before = "11 12 13 small";
    // In the last row 13 still holds 14 after the deletion: the container leaves as a whole and
    // its selected child is not taken out separately.
    const struct {
        std::vector<int32_t> selected;
        const char* rootAfter;
        const char* containerAfter;
    } rows[] = {
        {{11}, "12 13 small", "14"},        // the first child
        {{12}, "11 13 small", "14"},        // a middle child
        {{11, 12}, "13 small", "14"},       // two neighbours
        {{kSmallPartID}, "11 12 13", "14"}, // the last
        {{14}, "11 12 13 small", ""},       // a container's only child
        {{13, 14}, "11 12 small", "14"},    // a container with its selected child
    };
    for (const auto& row : rows) {
        QMPartSelection s;
        for (int32_t id : row.selected)
            s.Add(QMSelectionEntry(root->FindPartByIDPtr(id, nullptr)));
        // The flags depend on the other entries, so they are set once all are added. With {13, 14}
        // the entry for 14 is marked as lying under a selected part.
        s.UpdateAncestorFlags();
        window->SetSelection(s);
        // Fetched before the deletion, because in the last row 13 leaves the tree and a search
        // from the root would no longer find it. Its children are still read afterwards, so the
        // deleted part has to stay alive.
        TKFLeafPart* container = Part(13);
        Command(QMClearCommand);
        EXPECT_EQ(Children(root), row.rootAfter) << row.rootAfter;
        EXPECT_EQ(Children(container), row.containerAfter) << row.rootAfter;
        EXPECT_EQ(window->GetSelection().GetCount(), 0u);
        Command(KFUndoCommand);
        EXPECT_EQ(Children(root), before) << row.rootAfter;
        // Searched for again from the root, which also proves that 13 itself is back and not only
        // its child.
        EXPECT_EQ(Children(Part(13)), "14") << row.rootAfter;
        // For {13, 14} this is 2: the flagged child returns to the selection along with its
        // container. Only the number of entries is compared.
        EXPECT_EQ(window->GetSelection().GetCount(), row.selected.size()) << "selected again";
        Command(KFRedoCommand);
        EXPECT_EQ(Children(root), row.rootAfter) << row.rootAfter;
        // Undoing after a redo checks the old places a second time and resets the tree, which the
        // next row relies on.
        Command(KFUndoCommand);
        EXPECT_EQ(Children(root), before) << row.rootAfter;
    }
    // Nothing selected: nothing posted.
    window->SetSelection(QMPartSelection());
    // The rows above leave their own steps in the history, so the count is compared with itself
    // and not with zero.
    const uint32_t steps = window->CountHistory();
    Command(QMClearCommand);
    EXPECT_EQ(window->CountHistory(), steps);
}

TEST_F(VisualEdits, CutThenPastePutsSelectedClonesIntoTheRoot)
{
    // The clone carries the same ID 14, so only the address can tell it from the original.
    TKFLeafPart* cut = Part(14);
    // 14 is named before 12, against their order in the tree, and the paste below keeps this
    // order. It also mixes a nested part with a direct child of the root.
    Select({14, 12});
    Command(QMCutCommand);
    EXPECT_EQ(Children(root), "11 13 small");
    EXPECT_EQ(Children(Part(13)), "");
    Command(QMPasteCommand);
    EXPECT_EQ(Children(root), "11 13 small 14 12") << "clones, last in the root";
    const std::vector<TKFLeafPart*> selected = SelectedParts();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_NE(selected[0], cut) << "a clone, not the cut part";
    EXPECT_EQ(selected[0]->GetParentLeafPtr(), root);
    // The clone keeps the cut part's bounds in the window.
    TKRRect bounds;
    // Index 1 is the clone of 12, since the new selection follows the order of pasting: 14, then
    // 12.
    selected[1]->GetBoundsInParent(bounds);
    EXPECT_EQ(KRRecordingContext::Text(bounds), WindowRect(50, 40, 130, 60));
    // Cut and Paste are separate steps. The first undo removes only the clones, the second brings
    // back the cut parts, with 14 inside 13 again and not in the root.
    Command(KFUndoCommand);
    EXPECT_EQ(Children(root), "11 13 small");
    Command(KFUndoCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");
    EXPECT_EQ(Children(Part(13)), "14");
    // Equal addresses mean that undo puts the same object back, so the part must be kept alive
    // while it is out of the tree.
    EXPECT_EQ(Part(14), cut) << "the cut part itself back";
}

TEST_F(VisualEdits, DuplicateOfNestedPartsLandsInTheRootAndLeavesTheSources)
{
    Select({14, 11});
    Command(QMDuplicateCommand);
    EXPECT_EQ(Children(root), "11 12 13 small 14 11");
    EXPECT_EQ(Children(Part(13)), "14");
    EXPECT_EQ(SelectedParts().size(), 2u);
    Command(KFUndoCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");
    // Unlike the undo of a deletion, this one does not select the source parts again.
    EXPECT_EQ(window->GetSelection().GetCount(), 0u);
    Command(KFRedoCommand);
    EXPECT_EQ(Children(root), "11 12 13 small 14 11");
    // A selected container takes its selected child along once.
    Select({13, 14});
    Command(QMDuplicateCommand);
    // The redo above left clones 14 and 11 in the root, so ID 14 now occurs twice. Only 13 is
    // added, with its child inside. Had Select taken the root's 14 instead, a further 14 would
    // have been appended.
    EXPECT_EQ(Children(root), "11 12 13 small 14 11 13");
}

TEST_F(VisualEdits, ANewPartOfAKindIsAddedLastAndSelected)
{
    // The new-part commands are numbered by position in this list, so it has to be filled before
    // an index is looked up.
    QMCreatePartKinds();
    const TKRArray<QMPartKind*>& list = QMGetPartKinds();
    // Stays -1 if no kind has the name, and the assertion below then stops the test before a wrong
    // command is sent.
    int32_t text = -1;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]->GetDisplayName() == TKRString255(QMStaticTextName))
            text = int32_t(i);
    ASSERT_GE(text, 0);
    Command(QMNewPartCommandBase + text);
    // The new part has ID 0, which is how it appears at the end of the list.
    EXPECT_EQ(Children(root), "11 12 13 small 0");
    const std::vector<TKFLeafPart*> selected = SelectedParts();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetParentLeafPtr(), root);
    EXPECT_NE(dynamic_cast<TKFStaticTextPart*>(selected[0]), nullptr);
    Command(KFUndoCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");
    // Past the last kind: handled, nothing made.
    EXPECT_TRUE(window->DoCommand(QMNewPartCommandBase + int32_t(list.GetCount())));
    // Run even though nothing is expected, so that an edit posted by mistake would show in the
    // tree.
    Perform();
    EXPECT_EQ(Children(root), "11 12 13 small");
}

// The last state each command was given: 'e' enabled, 'd' disabled, 'm' enabled and
// marked, 'u' enabled unmarked (SetCommandState), '-' disabled unmarked.
struct StatusBar : KFKnownCommandsBar {
    // A later report overwrites an earlier one, whichever of the two methods it came through.
    void EnableCommand(int32_t command, bool enabled) override
    {
        states[command] = enabled ? 'e' : 'd';
    }
    void SetCommandState(int32_t command, bool enabled, bool marked) override
    {
        // The mark is looked at only for an enabled command, so a disabled one gives '-' either
        // way.
        states[command] = !enabled ? '-' : marked ? 'm' : 'u';
    }
    // '?' means the command was never reported, which is different from being reported as
    // disabled.
    char Of(int32_t command) const
    {
        auto at = states.find(command);
        return at == states.end() ? '?' : at->second;
    }
    // Nothing clears the map between updates, so an old letter stays if a later update skips the
    // command. A test that expects '?' after a change of mode needs a new bar.
    std::map<int32_t, char> states;
};

TEST_F(VisualEdits, TheStatusTable)
{
    QMCreatePartKinds();
    const int32_t kinds = int32_t(QMGetPartKinds().GetCount());
    ASSERT_GT(kinds, 0);
    // The bar is not passed to the window, but it must exist before DoUpdateCommands for the
    // states to reach it.
    StatusBar bar;
    window->DoUpdateCommands();
    // The last three rows mark the limits of the kind commands. With 28 kinds, offsets 0 to 27 are
    // enabled and offset 28 is never reported.
    const struct {
        int32_t command;
        char state;
    } rows[] = {
        {QMCutCommand, 'e'},
        {QMCopyCommand, 'e'},
        {QMPasteCommand, 'e'},
        {QMClearCommand, 'e'},
        {QMDuplicateCommand, 'e'},
        {QMSelectAllPartsCommand, 'e'},
        {22000, 'e'},
        {22001, 'e'},
        {22002, 'e'},
        {22012, 'e'},
        {22014, 'e'},
        {22022, 'e'},
        {QMShowPartIDsCommand, 'u'},
        {QMOption22004Command, 'u'},
        {QMOption22005Command, 'u'},
        {QMShowFramesCommand, 'u'},
        {22008, 'e'},
        {22009, 'd'},
        {22010, 'd'},
        {QMTestModeCommand, 'u'},
        {22013, 'u'}, // no palette yet: still the way to open it
        {QMNewPartCommandBase, 'e'},
        {QMNewPartCommandBase + kinds - 1, 'e'},
        {QMNewPartCommandBase + kinds, '?'},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bar.Of(row.command), row.state) << row.command;
    // Options and test mode are marked while set.
    for (int32_t command : {QMShowPartIDsCommand, QMOption22004Command, QMOption22005Command,
                            QMShowFramesCommand, QMTestModeCommand})
        window->DoCommand(command);
    // The bar keeps the letters of the first update until the window reports again, so 'u' turns
    // into 'm' only after this call.
    window->DoUpdateCommands();
    for (int32_t command : {QMShowPartIDsCommand, QMOption22004Command, QMOption22005Command,
                            QMShowFramesCommand, QMTestModeCommand})
        EXPECT_EQ(bar.Of(command), 'm') << command;
    // In test mode the edits are not the window's.
    EXPECT_FALSE(window->IsEditing());
    Select({11});
    // The same command with the same selection removes 11 in the deletion test. Here the unchanged
    // tree shows that test mode holds it back.
    Command(QMClearCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");
    window->DoCommand(QMTestModeCommand);
    EXPECT_TRUE(window->IsEditing());
}

// In test mode the items the status enables do what they say: the options, the windows,
// Select All, Duplicate and the new parts are the editor's; only the clipboard edits are
// left to the live tree, and the status then leaves them to it too.
TEST_F(VisualEdits, InTestModeTheEnabledItemsStillAct)
{
    QMCreatePartKinds();
    desktop->Get()->AddWindowToLayer(KFLayerDocument, window.Get());
    window->SetName(TKRDynamicString("Wind 128"));
    window->DoCommand(QMTestModeCommand);
    ASSERT_FALSE(window->IsEditing());
    // Made after test mode is on, so that no state from editing mode is left to hide a '?'.
    StatusBar bar;
    window->DoUpdateCommands();
    for (int32_t command : std::initializer_list<int32_t>{
             QMShowPartIDsCommand, QMOption22004Command, QMOption22005Command, QMShowFramesCommand})
        EXPECT_EQ(bar.Of(command), 'u') << command;
    for (int32_t command : std::initializer_list<int32_t>{
             QMSelectAllPartsCommand, QMDuplicateCommand, QMOpenHierarchyCommand,
             QMNewPartCommandBase, QMShowRootCommand})
        EXPECT_EQ(bar.Of(command), 'e') << command;
    for (int32_t command : std::initializer_list<int32_t>{QMCutCommand, QMCopyCommand,
                                                          QMPasteCommand, QMClearCommand})
        EXPECT_EQ(bar.Of(command), '?') << command << ": the live tree's";

    // The four options toggle and show as checked.
    for (int32_t command : std::initializer_list<int32_t>{
             QMShowPartIDsCommand, QMOption22004Command, QMOption22005Command, QMShowFramesCommand})
        EXPECT_TRUE(window->DoCommand(command)) << command;
    EXPECT_TRUE(window->ShowsPartIDs());
    EXPECT_TRUE(window->ShowsFrames());
    window->DoUpdateCommands();
    for (int32_t command : std::initializer_list<int32_t>{
             QMShowPartIDsCommand, QMOption22004Command, QMOption22005Command, QMShowFramesCommand})
        EXPECT_EQ(bar.Of(command), 'm') << command;

    // Select All, then Duplicate of what it selected.
    Command(QMSelectAllPartsCommand);
    // Four and not five: Select All takes the root's direct children, and 14 is reached only
    // through 13.
    EXPECT_EQ(SelectedParts().size(), 4u);
    Command(QMDuplicateCommand);
    EXPECT_EQ(Children(root), "11 12 13 small 11 12 13 small");
    Command(KFUndoCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");

    // A new part of the first kind.
    Command(QMNewPartCommandBase);
    // Counted and not compared by ID, since the test assumes nothing about the first kind: four
    // children plus the new one.
    EXPECT_EQ(static_cast<TKFNodePart*>(root)->GetChildren().GetCount(), 5u);
    Command(KFUndoCommand);

    // The part hierarchy and the part palette.
    Command(QMOpenHierarchyCommand);
    EXPECT_NE(window->FindHierarchyWindow(), nullptr);
    Command(QMTogglePaletteCommand);
    EXPECT_NE(g_QMPartPalette.Get(), nullptr);

    // The clipboard edits stay the live tree's.
    Select({11});
    Command(QMClearCommand);
    EXPECT_EQ(Children(root), "11 12 13 small");
    window->DoCommand(QMTestModeCommand);
    EXPECT_TRUE(window->IsEditing());
    // The hierarchy window was opened by this test, so it is closed here. The lookup returns a
    // responder, hence the cast to a window before Close.
    if (TKFResponder* hierarchy = window->FindHierarchyWindow())
        if (auto* shown = dynamic_cast<TKFBaseWindow*>(hierarchy))
            shown->Close();
    desktop->Get()->RemoveWindow(window.Get());
    QMCloseVisualEditorPanels();
}

TEST_F(VisualEdits, TheFontPalettesStyleIsAnUndoableEditOfTheSelection)
{
    TKRCountedPtr<TQMFontPalette> palette;
    TKRCountedPtrOut<TQMFontPalette>(&palette).AdoptNew(new TQMFontPalette);
    // The window compares a message's sender with this global, so it must be set before the style
    // is sent.
    g_QMFontPalette = palette.Get();
    palette->SetShown(true, false);
    window->SetActiveState(true);
    const TKRTextStyle before11 = Part(11)->GetPartInfo().textStyle;
    TKRTextStyle style = before11;
    // Any size other than the old one would do. The old style is kept as a copy, because the edit
    // changes the part's own.
    style.size = before11.size + 7;
    Select({11, 12});
    // Only from the shown palette itself.
    window->HandleMessage(QMFontPaletteStyleMessage, window.Get(), intptr_t(&style));
    Perform();
    EXPECT_EQ(window->CountHistory(), 0u);
    // The same message as before with only the sender changed, so the sender alone decides whether
    // it is applied.
    window->HandleMessage(QMFontPaletteStyleMessage, palette.Get(), intptr_t(&style));
    Perform();
    // Both parts change in a single step, so one undo or redo covers the whole selection.
    ASSERT_EQ(window->CountHistory(), 1u);
    EXPECT_EQ(Part(11)->GetPartInfo().textStyle.size, style.size);
    EXPECT_EQ(Part(12)->GetPartInfo().textStyle.size, style.size);
    Command(KFUndoCommand);
    EXPECT_EQ(Part(11)->GetPartInfo().textStyle.size, before11.size);
    Command(KFRedoCommand);
    EXPECT_EQ(Part(12)->GetPartInfo().textStyle.size, style.size);
    // Cleared before the palette closes, so the global never points at a closed one.
    g_QMFontPalette = nullptr;
    palette->Close();
}

TEST_F(VisualEdits, TheHierarchysSelectionBecomesTheWindows)
{
    // The child comes before its container on purpose. The window keeps this order and still flags
    // 14, so the flags cannot depend on the parent being listed first.
    TKRArray<TKFLeafPart*> parts;
    parts.Append(Part(14));
    parts.Append(Part(13));
    EXPECT_EQ(window->HandleMessage(QMHierarchySelectionMessage, nullptr, intptr_t(&parts)), 0)
        << "not taken: it goes on";
    ASSERT_EQ(window->GetSelection().GetCount(), 2u);
    EXPECT_EQ(window->GetSelection()[0].part.Get(), Part(14));
    EXPECT_EQ(window->GetSelection()[0].ancestorSelected, 1);
    EXPECT_EQ(window->HandleMessage(QMHierarchyNoticeMessage, nullptr, 0), 0);
}

class ShownPartsDrawer : public TQMPartEditorWindow {
public:
    // Records the part without calling the base class, so no panel is built for it.
    void ShowPart(TKFLeafPart* part, TQMWindowPartEditorInterface*) override
    {
        shown.push_back(part);
    }
    std::vector<TKFLeafPart*> shown;
};

TEST_F(VisualEdits, TheSupportWindowsCommandsAreTakenWithoutTheirWindows)
{
    TKRCountedPtr<ShownPartsDrawer> drawer;
    TKRCountedPtrOut<ShownPartsDrawer>(&drawer).AdoptNew(new ShownPartsDrawer);
    g_QMPropertyDrawer = drawer.Get();
    Select({12});
    // Drops whatever Select may have reported, so the single entry expected below belongs to the
    // command.
    drawer->shown.clear();
    EXPECT_TRUE(window->DoCommand(QMShowRootCommand));
    ASSERT_EQ(drawer->shown.size(), 1u);
    EXPECT_EQ(drawer->shown[0], root) << "the root, whatever is selected";
    // Until the part ID dialog exists no ID is given and the selection stays.
    EXPECT_EQ(QMAskPartID(window.Get()), 0);
    for (int32_t command : std::initializer_list<int32_t>{
             QMFindPartByIDCommand, 22009, 22010, QMOpenHierarchyCommand, QMTogglePaletteCommand})
        EXPECT_TRUE(window->DoCommand(command)) << command;
    // None of the commands above, Find by ID included, may change the selection: 12 is still the
    // only entry.
    ASSERT_EQ(window->GetSelection().GetCount(), 1u);
    EXPECT_EQ(window->GetSelection()[0].part.Get(), Part(12));
    g_QMPropertyDrawer = nullptr;
    drawer->Close();
    // The palette the toggle opened goes with the test.
    QMCloseVisualEditorPanels();
}

TEST_F(VisualEdits, MenuTwelveHundredHoldsThePartKindsInGroupsOfFive)
{
    QMCreatePartKinds();
    const TKRArray<QMPartKind*>& kinds = QMGetPartKinds();
    // The numbers below rest on this count: 28 kinds make five groups of five and one of three.
    ASSERT_EQ(kinds.GetCount(), 28u);
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    // As its own resource's loading leaves it: with menu bar 1200.
    window->NewWindowDescription(TKRDynamicString("Wind 128"));
    ASSERT_TRUE(window->InstallMenuBar(bar.Get()));
    TKRCountedPtr<TKFMenu> menu;
    bar->FindSubMenu(QMWindowPartEditorMenuBarID, menu);
    ASSERT_NE(menu, nullptr);
    // The window's eleven commands, then six groups: five kinds each, three in the last.
    ASSERT_EQ(menu->CountItems(), 11 + 6);
    EXPECT_EQ(menu->GetItemCommandAt(0), QMShowRootCommand);
    for (int16_t g = 0; g < 6; ++g) {
        TKRCountedPtr<TKFMenu> group;
        // The groups sit at items 11 to 16 with menu IDs 1201 to 1206, while their titles count
        // from 2 to 7.
        menu->GetItem(int16_t(11 + g), group);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetMenuID(), 1201 + g);
        TKRDynamicString title;
        group->GetTitle(title);
        EXPECT_EQ(KFText(title), "Plugin Group#" + std::to_string(g + 2));
        EXPECT_EQ(group->CountItems(), g < 5 ? 5 : 3) << g;
    }
    for (uint32_t n = 0; n < kinds.GetCount(); ++n) {
        TKRCountedPtr<TKFMenu> group, item;
        // The quotient picks the group and the remainder the item. Kind 27 is in menu 1206 (27 / 5
        // = 5) at item 2, with command base + 27.
        bar->FindSubMenu(int16_t(1201 + n / 5), group);
        ASSERT_NE(group, nullptr);
        group->GetItem(int16_t(n % 5), item);
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(group->GetItemCommandAt(int16_t(n % 5)), QMNewPartCommandBase + int32_t(n));
        TKRDynamicString name;
        item->GetTitle(name);
        EXPECT_EQ(KFText(name), KFText(kinds[n]->GetDisplayName())) << n;
    }
}

TEST_F(VisualEdits, TheEditsAreNamedForTheUndoItem)
{
    Select({11});
    const struct {
        int32_t command;
        const char* name;
    } rows[] = {{QMDuplicateCommand, "Duplicate"}, {QMClearCommand, "Part Change"}};
    // The order of the rows matters: Duplicate leaves a selection behind, so Clear has something
    // to delete and makes a step of its own.
    for (const auto& row : rows) {
        Command(row.command);
        ASSERT_NE(window->GetUndoAction(), nullptr);
        TKRDynamicString name;
        window->GetUndoAction()->GetActionName(name);
        EXPECT_EQ(KFText(name), row.name);
    }
    // Every command of the edits has its own name; none past them.
    for (int32_t command = QMFirstVisualEditCommand; command <= QMMarqueeCommand; ++command) {
        // A new string for each command, so a name left from the previous one cannot pass for this
        // one's.
        TKRDynamicString name;
        QMVisualEditName(command, name);
        EXPECT_FALSE(name.IsEmpty()) << command;
    }
    // Starts non-empty, so the check shows that the call empties the string for an unknown command
    // and does not merely leave it alone.
    TKRDynamicString none("x");
    QMVisualEditName(QMMarqueeCommand + 1, none);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace qmwindowparteditoreditstest
