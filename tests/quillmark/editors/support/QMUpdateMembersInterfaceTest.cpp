// The update-members panel: read from its record it finds its list and edit text (or
// refuses the record at the line), its buttons add, change and remove ids with the rows
// following, a chosen row shows its id, the rows draw the ids as numbers or codes, and
// the owner's replacement brings the rows along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "lists/KFListPart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"

namespace qmupdatemembersinterfacetest {

// The panel's record: the list, the code field and the three buttons; leave drops one.
std::string PanelRecord(uint32_t leave = 0)
{
    TKRCountedPtr<TQMUpdateMembersInterface> panel;
    TQMUpdateMembersInterface::Create(panel);
    panel->SetBounds(TKRRect(0, 0, 200, 120), false, false);
    // The default leave of 0 matches neither test, so both controls are written. Passing one of
    // the two IDs drops that control alone, and the rest of the record stays the same.
    if (leave != QMUpdateMembersListID) {
        TKRCountedPtr<TKFListPart> list;
        TKFListPart::Create(list);
        list->SetPartID(int32_t(QMUpdateMembersListID));
        list->SetBounds(TKRRect(0, 0, 120, 90), false, false);
        panel->AddChild(list);
    }
    if (leave != QMUpdateMembersItemID) {
        TKRCountedPtr<TKFEditTextPart> item;
        TKFEditTextPart::Create(item);
        item->SetPartID(int32_t(QMUpdateMembersItemID));
        item->SetBounds(TKRRect(0, 95, 120, 115), false, false);
        // The info is read first and written back with only the kind changed, so the field keeps
        // its other text settings. The kind lets one field take a code or a number: "ABCD" reads
        // as 0x41424344 and "5" as 5.
        TEditTextInfo info;
        item->GetTextInfo(info);
        info.textKind = KFEditTextKindFourChar;
        item->SetTextInfo(info);
        panel->AddChild(item);
    }
    int32_t top = 0;
    // The buttons are written whatever leave says. With a height of 20 and a step of 25 their tops
    // fall at 0, 25 and 50.
    for (uint32_t id : {QMUpdateMembersAddID, QMUpdateMembersChangeID, QMUpdateMembersRemoveID}) {
        TKRCountedPtr<TKFTextButtonPart> button;
        TKFTextButtonPart::Create(button);
        button->SetPartID(int32_t(id));
        button->SetBounds(TKRRect(130, top, 190, top + 20), false, false);
        panel->AddChild(button);
        top += 25;
    }
    return KFWrittenRecord(panel.Get());
}

// Each test works on a panel read back from a written record, not on one put together in memory,
// so the panel has to find its controls itself. Tests drive it through the field, the row
// selection and control messages, then compare its members with the rows.
class UpdateMembers : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(PanelRecord());
        // The local pointer goes at the end of SetUp; the panel member holds its own reference and
        // keeps the tree alive. A part of another class gives null, and the assertion stops before
        // Find uses it.
        panel = dynamic_cast<TQMUpdateMembersInterface*>(part.Get());
        ASSERT_NE(panel, nullptr);
        list = dynamic_cast<TKFListPart*>(Find(QMUpdateMembersListID));
        item = dynamic_cast<TKFEditTextPart*>(Find(QMUpdateMembersItemID));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(item, nullptr);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an assertion ended SetUp early, so the panel may still be
        // null here.
        if (panel)
            panel->AsPart()->Close();
        // The reference is let go before the base class tears down, instead of lasting until the
        // fixture itself is destroyed.
        panel = nullptr;
        ApplicationTest::TearDown();
    }
    TKFLeafPart* Find(uint32_t id) { return panel->FindPartByIDPtr(int32_t(id), nullptr); }
    // What the control does when it changes: part message 5 from it.
    void Changed(uint32_t id)
    {
        // The message goes straight to the panel with the control as its sender, which is how the
        // panel tells a button from the list. Find's result is used unchecked, so the id must
        // belong to a control in the panel.
        panel->HandleMessage(KFPartMessageValueChanged, Find(id)->AsResponder(), 0);
    }
    void Add(const char* text)
    {
        // The text goes in before the button reports, because the panel takes the new id from the
        // field at that moment.
        item->SetValueAsString(TKRDynamicString(text), true);
        Changed(QMUpdateMembersAddID);
    }
    void SelectRow(int32_t row)
    {
        // Clearing first leaves one row chosen at most, and a negative row leaves none. The row is
        // not compared with the cell count, so a test can ask for one past the end.
        list->SetAllSelected(false, false);
        if (row >= 0)
            list->SelectCell(row, true, false);
    }
    std::vector<int32_t> Members()
    {
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < panel->GetMembers().GetCount(); ++i)
            out.push_back(panel->GetMembers()[i]);
        return out;
    }
    // The text each row draws, through the list's own cell drawing.
    std::vector<std::string> Rows()
    {
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        // Each cell gets a strip 18 high: cell 1 is drawn in 0, 18, 120, 36.
        for (int32_t cell = 0; cell < list->GetCellCount(); ++cell)
            list->DrawCell(context.Get(), TKRRect(0, 18 * cell, 120, 18 * cell + 18), cell, false);
        std::vector<std::string> out;
        // A recorded call reads like DrawTextInRect([0 18 120 36], "5", 2, 6). The text between
        // its first and last quote is kept, here 5.
        for (const std::string& call : context->CallsNamed("DrawTextInRect")) {
            const size_t open = call.find('"'), close = call.rfind('"');
            out.push_back(call.substr(open + 1, close - open - 1));
        }
        return out;
    }

    // The only owning pointer of the three; list and item below point into this panel's tree and
    // are good only while it lives.
    TKRCountedPtr<TQMUpdateMembersInterface> panel;
    TKFListPart* list = nullptr;
    TKFEditTextPart* item = nullptr;
};

TEST_F(UpdateMembers, AddedIdsGetRowsThatDrawThemInMemberOrder)
{
    Add("ABCD");
    Add("5");
    // The letters A to D are the bytes 0x41 to 0x44, so the typed code is stored as one number,
    // while the row still draws it as letters.
    EXPECT_EQ(Members(), (std::vector<int32_t>{0x41424344, 5}));
    EXPECT_EQ(list->GetCellCount(), 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ABCD", "5"}));

    // A cell drawn with the options the rows use, in the cell's rectangle.
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    list->DrawCell(context.Get(), TKRRect(0, 18, 120, 36), 1, false);
    EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
              std::vector<std::string>{"DrawTextInRect([0 18 120 36], \"5\", 2, 6)"});
}

TEST_F(UpdateMembers, ChangeRemoveAndShowActOnTheSelectedRowOnly)
{
    Add("11");
    Add("12");
    Add("13");
    struct Case {
        const char* what;
        int32_t row;
        uint32_t button;
        const char* typed;
        std::vector<int32_t> members;
        int32_t rows;
    };
    // The cases share one panel, so their order matters: each starts from the members the last one
    // left. 11, 12, 13 becomes 11, 0x5758595A, 13 after the change, then 0x5758595A, 13 after the
    // removal, and row 5 is past those two.
    const Case cases[] = {
        {"nothing selected: change does nothing",
         -1,
         QMUpdateMembersChangeID,
         "99",
         {11, 12, 13},
         3},
        {"nothing selected: remove does nothing",
         -1,
         QMUpdateMembersRemoveID,
         "99",
         {11, 12, 13},
         3},
        {"the middle row changed", 1, QMUpdateMembersChangeID, "WXYZ", {11, 0x5758595A, 13}, 3},
        {"the first row removed", 0, QMUpdateMembersRemoveID, "99", {0x5758595A, 13}, 2},
        {"a row past the members does nothing",
         5,
         QMUpdateMembersRemoveID,
         "99",
         {0x5758595A, 13},
         2},
    };
    for (const Case& c : cases) {
        // A chosen row shows its member: the person types after choosing.
        SelectRow(c.row);
        item->SetValueAsString(TKRDynamicString(c.typed), true);
        Changed(c.button);
        EXPECT_EQ(Members(), c.members) << c.what;
        EXPECT_EQ(list->GetCellCount(), c.rows) << c.what;
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"WXYZ", "13"}));

    // Choosing a row (the list reports it) shows its member in the field; with none
    // chosen the field stays.
    SelectRow(-1);
    item->SetValueAsString(TKRDynamicString("1"), true);
    Changed(QMUpdateMembersListID);
    EXPECT_EQ(item->GetValueAsInt32(), 1);
    // No report is sent by hand here: selecting the cell is enough to bring member 1, which is 13,
    // into the field.
    SelectRow(1);
    EXPECT_EQ(item->GetValueAsInt32(), 13);
    SelectRow(0);
    // The field puts a code in single quotes, whereas the rows draw the same id without them.
    EXPECT_EQ(std::string(item->GetText().GetCString(), item->GetText().GetByteLength()), "'WXYZ'");
}

TEST_F(UpdateMembers, TheOwnersIdsBringTheRowsAlong)
{
    Add("7");
    // Starting from one row, the replacements go to four, to one and to none, so rows have to be
    // both added and taken away.
    for (const std::vector<int32_t>& ids : {std::vector<int32_t>{1, 2, 3, 0x41424344},
                                            std::vector<int32_t>{9}, std::vector<int32_t>{}}) {
        TKRArray<int32_t> members;
        for (int32_t id : ids)
            members.Append(id);
        panel->SetMembers(members);
        EXPECT_EQ(Members(), ids);
        EXPECT_EQ(list->GetCellCount(), int32_t(ids.size()));
    }
    panel->SetMembers(TKRArray<int32_t>());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(UpdateMembers, ARecordWithoutItsListOrFieldIsRefusedAtTheLine)
{
    struct Case {
        uint32_t leave;
        int32_t line;
    };
    for (const Case& c : {Case{QMUpdateMembersListID, QMUpdateMembersLineList},
                          Case{QMUpdateMembersItemID, QMUpdateMembersLineItem}}) {
        const std::string record = PanelRecord(c.leave);
        // The record is built outside the lambda, so an error caught here comes from reading it
        // and not from writing it.
        const RaisedError raised = Raised([&] {
            TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
            if (part)
                part->AsPart()->Close();
        });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMUpdateMembersSourcePath) << c.line;
        EXPECT_EQ(raised.line, c.line);
    }
}

TEST_F(UpdateMembers, TheDisconnectionLetsTheControlsGo)
{
    // The probe adds a reference to learn the count and gives it back at once. Both readings
    // include that extra one, so their difference is what the panel released.
    auto count = [](TKFLeafPart* part) {
        const uint32_t n = part->AddRef();
        part->Release();
        return n;
    };
    const uint32_t listBefore = count(list), itemBefore = count(item);
    // One reference to each control goes, but the controls stay in the panel's tree: list and item
    // can still be counted, and Changed still finds the button.
    panel->Disconnect();
    EXPECT_EQ(count(list), listBefore - 1);
    EXPECT_EQ(count(item), itemBefore - 1);
    // Without its controls the panel changes nothing.
    Changed(QMUpdateMembersAddID);
    EXPECT_TRUE(Members().empty());
}

} // namespace qmupdatemembersinterfacetest
