// The record-list window with a list part of its own: where Add puts a record, Delete
// and Move with the records copied before each, Commit through the subclass's controls,
// the list's messages, keys and commands, a row drawn, and the operations the base
// leaves to its subclasses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "editors/forms/QMRecordListWindow.h"
#include "lists/KFListPart.h"
#include "support/KFKnownCommandsBar.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmrecordlistwindowtest {

using records::Code;

constexpr uint32_t kKind = 0x54657374; // 'Test'

// Public fields steer and count the overrides: changes is what ApplyControls answers, raises makes
// it throw, applied and made count the calls, and changes_ keeps the commands in the order they
// were noted. Tests set the first two before they send a message or a key.
class TTestRecordWindow : public TQMRecordListWindow {
public:
    TTestRecordWindow() : TQMRecordListWindow(kKind) {}
    bool ApplyControls(QMDatabase*) override
    {
        // Counted before the throw, so a call that raises still shows: the commit test expects 4
        // after its raising double click.
        ++applied;
        if (raises)
            KR_THROW(KRErrBadParameter);
        return changes;
    }
    QMDatabase* CreateRecord(QMDatabase* model) override
    {
        QMDatabase* record = TQMRecordListWindow::CreateRecord(model);
        // A record made from a model keeps the name the base copied; one made from nothing gets a
        // name of its own. The counter belongs to the window, so new1, new2 and new3 also tell the
        // order in which Add made them.
        if (!model) {
            const TKRDynamicString name(("new" + std::to_string(++made)).c_str());
            record->SetName(&name);
        }
        return record;
    }
    // The base is not called, so changes_ is the whole effect of a notice in these tests.
    void NoteChange(int32_t command) override { changes_.push_back(command); }
    void Connect() { ConnectList(); }

    int applied = 0;
    int made = 0;
    bool changes = true;
    bool raises = false;
    std::vector<int32_t> changes_;
};

class RecordList : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtrOut<TTestRecordWindow>(&window).AdoptNew(new TTestRecordWindow);
        // The list has its ID and its place in the window before Connect runs, and the assertion
        // then stops any test whose window did not take up this very list.
        TKFListPart::Create(list);
        list->SetPartID(int32_t(QMRecordListID));
        list->SetCellHeight(20);
        window->AddChild(list);
        window->Connect();
        ASSERT_EQ(window->GetList(), list.Get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window is closed while the list is still held, and both
        // references are dropped before the application underneath is taken down.
        window->Close();
        window = nullptr;
        list = nullptr;
        ApplicationTest::TearDown();
    }
    // Records of the names, one row each, none selected.
    void Fill(const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            auto* record = new QMDatabase(kKind);
            const TKRDynamicString name(n.c_str());
            record->SetName(&name);
            // The index is the number of records so far, which appends: a goes to 0, b to 1, c to
            // 2.
            window->InsertRecord(record, int32_t(window->GetRecords().GetChildCount()));
        }
        // InsertRecord is given the records one by one, and the rows follow here in a single call.
        // Both counts must agree, because the tests use a row number as a record index.
        list->InsertCells(0, int32_t(names.size()), false);
    }
    static std::vector<std::string> Names(QMDatabase& node)
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < node.GetChildCount(); ++i) {
            const TKRDynamicString* name = node.GetChild(i)->GetName();
            // A nameless record still takes a place in the result, so positions in the vector stay
            // equal to record indexes.
            out.push_back(name ? KFText(*name) : "-");
        }
        return out;
    }
    void Select(int32_t row)
    {
        // Clearing first keeps the selection to one row, whatever an earlier Add or Move left
        // selected.
        list->SetAllSelected(false, false);
        list->SelectCell(row, true, false);
    }
    uint8_t Send(int32_t kind, int32_t cell, int32_t position = 0)
    {
        // The message lives on this stack frame and travels as an address, so it is good just for
        // the length of the call. The result is the window's answer, 1 for the messages handled
        // here.
        KFListMessageRecord record;
        record.list = list.Get();
        record.kind = kind;
        record.cell = cell;
        record.argument.position = position;
        return window->HandleMessage(KFPartMessageList, list.Get(),
                                     reinterpret_cast<intptr_t>(&record));
    }
    bool Key(int16_t key)
    {
        TKRPlatformEvent event;
        event.kind = 19;
        event.character = key;
        return window->HandleCommandKey(&event);
    }

    TKRCountedPtr<TTestRecordWindow> window;
    TKRCountedPtr<TKFListPart> list;
};

TEST_F(RecordList, AddPutsTheRecordAfterTheSelectionAtTheCursorLineOrAtTheEnd)
{
    Fill({"a", "b", "c"});
    // With no row selected the record goes to the end, index 3, and its row becomes the selected
    // one.
    window->AddRecord();
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"a", "b", "c", "new1"}));
    EXPECT_EQ(window->GetSelectedRow(), 3);

    Select(1);
    // Row 1 is selected, so the record goes to 1 + 1 = 2 and pushes c and new1 down by one.
    window->AddRecord();
    EXPECT_EQ(Names(window->GetRecords()),
              (std::vector<std::string>{"a", "b", "new2", "c", "new1"}));
    EXPECT_EQ(window->GetSelectedRow(), 2);
    EXPECT_EQ(list->GetCellCount(), 5);
    EXPECT_TRUE(window->GetRecord(2)->GetFlags() & QMNodeModified) << "a new record is changed";
    // The saved copy is one step old, not the starting state: it already holds new1 from the first
    // Add but lacks new2.
    EXPECT_EQ(Names(window->GetSavedRecords()), (std::vector<std::string>{"a", "b", "c", "new1"}))
        << "the records as they were before";
    EXPECT_TRUE(window->IsStructureChanged());
    EXPECT_EQ(window->applied, 2) << "each new record committed";
    // Each Add notes its own change first and the commit second; the vector would show a swapped
    // order.
    EXPECT_EQ(window->changes_, (std::vector<int32_t>{QMRecordAddChange, QMRecordCommitChange,
                                                      QMRecordAddChange, QMRecordCommitChange}));

    // Selecting row 1 puts the cursor line above it: shown, it is where the record goes.
    list->SetShowsCursorLine(true);
    Select(1);
    ASSERT_EQ(list->GetCursorPosition(), 1);
    // Row 1 is selected just as row 1 was before, yet the record lands at 1 and not at 2, because
    // a shown cursor line takes precedence over the selection.
    window->AddRecord();
    EXPECT_EQ(Names(window->GetRecords())[1], "new3");
    EXPECT_EQ(window->GetSelectedRow(), 1);
}

TEST_F(RecordList, DeleteAndMoveKeepACopyOfTheRecordsBefore)
{
    Fill({"a", "b", "c"});
    // Without a selection the delete must stop before it copies the records or notes a change; the
    // list of changes at the end of the test has no entry for it.
    window->DeleteSelected();
    EXPECT_EQ(Names(window->GetRecords()).size(), 3u) << "nothing selected, nothing deleted";
    EXPECT_FALSE(window->IsStructureChanged());

    Select(1);
    window->DeleteSelected();
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Names(window->GetSavedRecords()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list->GetCellCount(), 2);

    // Cell 0 goes to position 1, which turns a, c into c, a. The selection follows the moved
    // record to row 1.
    EXPECT_EQ(Send(KFListCellMoved, 0, 1), 1);
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(window->GetSelectedRow(), 1);
    // The move replaced the copy kept for the delete: b is gone from it, and it shows the order
    // just before the move.
    EXPECT_EQ(Names(window->GetSavedRecords()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(window->changes_, (std::vector<int32_t>{QMRecordDeleteChange, QMRecordMoveChange}));
}

TEST_F(RecordList, CommitMarksTheRecordOnlyWhenTheControlsChangedIt)
{
    Fill({"a", "b"});
    window->CommitSelected();
    EXPECT_EQ(window->applied, 0) << "no selected row";
    Select(0);
    // An ApplyControls that answers false has run but altered nothing, so the commit must leave
    // both the record's flag and the list of changes untouched.
    window->changes = false;
    EXPECT_EQ(Send(KFListCellDoubleClicked, 0), 1);
    EXPECT_EQ(window->applied, 1);
    EXPECT_FALSE(window->GetRecord(0)->GetFlags() & QMNodeModified);
    EXPECT_TRUE(window->changes_.empty());
    window->changes = true;
    // Character 13 commits the selected row as the double click did, and 3 below does the same.
    EXPECT_TRUE(Key(13));
    EXPECT_TRUE(window->GetRecord(0)->GetFlags() & QMNodeModified);
    // Two commits have run by now, but the first one's controls answered false, which leaves a
    // single change.
    EXPECT_EQ(window->changes_, (std::vector<int32_t>{QMRecordCommitChange}));
    EXPECT_TRUE(Key(3));
    EXPECT_EQ(window->applied, 3);

    // What the controls raise inside the list's message goes no further.
    window->raises = true;
    // The message still answers 1 although ApplyControls threw, so the exception was caught below
    // HandleMessage; applied rises to 4, which shows that the controls were really reached.
    EXPECT_EQ(Send(KFListCellDoubleClicked, 0), 1);
    EXPECT_EQ(window->applied, 4);
}

TEST_F(RecordList, KeysAndCommandsAddAndDelete)
{
    Fill({"a", "b", "c"});
    Select(0);
    // Characters 8 and 27 both delete the selected row. Each is tried after a fresh Select, so
    // neither relies on what the other left selected.
    EXPECT_TRUE(Key(8));
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"b", "c"}));
    Select(1);
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(window->DoCommand(QMRecordAddCommand));
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"b", "new1"}));
    // No Select comes before this: Add left its new row selected, so the delete takes new1 and
    // spares b.
    EXPECT_TRUE(window->DoCommand(QMRecordDeleteCommand));
    EXPECT_EQ(Names(window->GetRecords()), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(Key('x')) << "other keys to the base";
}

TEST_F(RecordList, ARowIsDrawnWithItsNumberMarkAndName)
{
    Fill({"first", "second"});
    // The modified flag is what draws the asterisk; the first record stays unmarked, and the
    // second half of the test finds no asterisk for it.
    window->GetRecord(1)->SetModified(true);
    KRRecordingContext context;
    KFListMessageRecord record;
    record.list = list.Get();
    record.context = &context;
    record.cellRect = TKRRect(0, 20, 200, 40);

    record.kind = KFListDrawSelection;
    record.cell = 1;
    record.argument.selected = 1;
    window->HandleMessage(KFPartMessageList, list.Get(), reinterpret_cast<intptr_t>(&record));
    EXPECT_EQ(context.CallsNamed("EraseRect"),
              (std::vector<std::string>{"EraseRect([0 20 200 40])"}));
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"),
              (std::vector<std::string>{"FillRectWithColor([0 20 200 40], rgb(3535,3535,9b9b))"}));
    // The number is the row plus one, so cell 1 reads 2). Number and asterisk share the column up
    // to 42, the asterisk from 3 pixels in, and the name starts at 48.
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              (std::vector<std::string>{"DrawTextInRect([0 20 42 40], \"2)\", 4, 4)",
                                        "DrawTextInRect([3 20 42 40], \"*\", 1, 4)",
                                        "DrawTextInRect([48 20 200 40], \"second\", 1, 4)"}));
    std::vector<std::string> colours = context.CallsNamed("SetTextColor");
    // Stops the test before the first and last entries are read from a vector that may be too
    // short.
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[0], "SetTextColor(rgb(ffff,ffff,ffff))");
    EXPECT_EQ(colours.back(), "SetTextColor(rgb(0000,0000,0000))") << "put back";

    context.ClearCalls();
    record.kind = KFListDrawCell;
    // The rectangle is still the one from 20 to 40, though the cell is now 0: a row is drawn where
    // the message says, not where its index would put it.
    record.cell = 0;
    record.argument.selected = 0;
    window->HandleMessage(KFPartMessageList, list.Get(), reinterpret_cast<intptr_t>(&record));
    EXPECT_EQ(context.Count("FillRectWithColor"), 0);
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              (std::vector<std::string>{"DrawTextInRect([0 20 42 40], \"1)\", 4, 4)",
                                        "DrawTextInRect([48 20 200 40], \"first\", 1, 4)"}));
    EXPECT_EQ(context.CallsNamed("SetTextColor")[0], "SetTextColor(rgb(0000,0000,0000))");

    context.ClearCalls();
    // Two records make cells 0 and 1, so 2 is the first index past them. Not even the background
    // is erased for it.
    record.cell = 2;
    window->HandleMessage(KFPartMessageList, list.Get(), reinterpret_cast<intptr_t>(&record));
    EXPECT_TRUE(context.Calls().empty()) << "no row past the records";
}

TEST_F(RecordList, TheBaseLeavesLoadGetAndApplyToItsSubclasses)
{
    TKRCountedPtr<TQMRecordListWindow> base;
    TKRCountedPtrOut<TQMRecordListWindow>(&base).AdoptNew(new TQMRecordListWindow(kKind));
    const uint8_t byte = 0;
    uint32_t size = 7;
    EXPECT_EQ(Raised([&] { base->LoadData(&byte, 1); }).code, KRErrPureVirtualCall);
    EXPECT_EQ(Raised([&] { base->GetData(size); }).code, KRErrPureVirtualCall);
    QMDatabase record(kKind);
    EXPECT_EQ(Raised([&] { base->ApplyControls(&record); }).code, KRErrPureVirtualCall);

    // The base's record is a plain node of the kind, a copy of its model.
    const TKRDynamicString name("m");
    record.SetName(&name);
    record.SetModified(true);
    QMDatabase* copy = base->CreateRecord(&record);
    EXPECT_EQ(copy->GetKey(), kKind);
    EXPECT_EQ(KFText(*copy->GetName()), "m");
    EXPECT_TRUE(copy->GetFlags() & QMNodeModified);
    // CreateRecord hands its node to the caller, and no window takes this one over, so it is
    // deleted here.
    delete copy;
    // This window is the test's own and TearDown knows nothing of it, so it has to be closed here.
    base->Close();
}

TEST_F(RecordList, DisconnectLetsTheListGo)
{
    window->Disconnect();
    EXPECT_EQ(window->GetList(), nullptr);
}

TEST_F(RecordList, DeleteIsEnabledForASelectedRecordAndAddAlways)
{
    struct RecordingBar : KFKnownCommandsBar {
        void EnableCommand(int32_t command, bool enabled) override
        {
            // Other commands may be updated in the same pass; leaving them out keeps the expected
            // list to these two.
            if (command == QMRecordDeleteCommand || command == QMRecordAddCommand)
                states.push_back({command, enabled});
        }
        std::vector<std::pair<int32_t, bool>> states;
    };
    // Nothing hands the bar to the window: it hears of the commands by being alive while
    // DoUpdateCommands runs, so it has to be made before the first update.
    RecordingBar bar;
    Fill({"a"});
    window->DoUpdateCommands();
    Select(0);
    window->DoUpdateCommands();
    // Two updates give two pairs, Delete before Add in each. Delete turns from false to true once
    // row 0 is selected, while Add is true both times.
    const std::vector<std::pair<int32_t, bool>> expected = {{QMRecordDeleteCommand, false},
                                                            {QMRecordAddCommand, true},
                                                            {QMRecordDeleteCommand, true},
                                                            {QMRecordAddCommand, true}};
    EXPECT_EQ(bar.states, expected);
}

} // namespace qmrecordlistwindowtest
