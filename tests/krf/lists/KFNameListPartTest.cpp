// The name list and the ruled list: their registration and records (the list's section
// alone, no names), the names kept in step with the cells by insertion, removal and
// SetNames (cells put where the list puts them, a failed insertion leaving the names as
// they were, a removal past the end), the 'str ' value, and the drawing of both into a
// recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFListTestSupport.h"
#include "KRGlobals.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "lists/KFNameListPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"

namespace kfnamelistparttest {

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }
std::string C(const TKRColorRGB16& c) { return KRRecordingContext::Text(c); }
std::string Role(int32_t role) { return C(KFSchemeRoleColor(role)); }

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

TKRClassArray<TKRDynamicString> NameArray(const std::vector<std::string>& names)
{
    TKRClassArray<TKRDynamicString> array;
    for (const std::string& name : names)
        EXPECT_TRUE(array.Append(TKRDynamicString(name.data(), uint32_t(name.size()))));
    return array;
}

using Names = std::vector<std::string>;

class NameList : public KFListOfKindFixture<TKFNameListPart> {
protected:
    Names Current()
    {
        Names names;
        for (uint32_t i = 0; i < typed->GetNames().GetCount(); ++i)
            names.push_back(Text(typed->GetNames()[i]));
        return names;
    }
    void Give(const Names& names) { typed->SetNames(NameArray(names)); }
};

// ---- registration and records

TEST(NameAndRuledLists, RegisteredUnderTheirNamesAndWrittenAsTheListsSectionOnly)
{
    const struct {
        const char* name;
        void (*make)(TKRCountedPtr<TKFLeafPart>& out);
    } classes[] = {
        {"TKFNameListPart",
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFNameListPart> list;
             TKFNameListPart::Create(list);
             // Names are never written.
             list->SetNames(NameArray({"alpha", "beta"}));
             out = list.Get();
         }},
        {"TKFRuledListPart",
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFRuledListPart> list;
             TKFRuledListPart::Create(list);
             list->InsertCells(0, 3, false);
             out = list.Get();
         }},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(c.name), 0, &made, true);
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetClassName(), c.name);

        TKRCountedPtr<TKFLeafPart> part;
        c.make(part);
        ASSERT_TRUE(part);
        part->SetPartID(KFCode("nams"));
        static_cast<TKFListPart*>(part.Get())->SetCellHeight(20);
        const std::string record =
            KFPartRecord(c.name, "List {\r\n" + KFLeafTokens(part) + "CelH 20\r\n}\r\n");
        EXPECT_EQ(KFWrittenRecord(part), record);
        // Read back from the record's text: the class, its cell height, no cells, and
        // again nothing but the list's section.
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->GetClassName(), c.name);
        auto* list = static_cast<TKFListPart*>(back.Get());
        EXPECT_EQ(list->GetCellHeight(), 20);
        EXPECT_EQ(list->GetCellCount(), 0);
        EXPECT_EQ(KFWrittenRecord(back),
                  KFPartRecord(c.name, "List {\r\n" + KFLeafTokens(back) + "CelH 20\r\n}\r\n"));
    }
}

// ---- the names in step with the cells

TEST_F(NameList, InsertedCellsGetEmptyNamesWhereTheListPutsThem)
{
    const struct {
        Names before;
        int32_t at, count;
        Names after;
    } cases[] = {
        {{"a", "b"}, 0, 2, {"", "", "a", "b"}},
        {{"a", "b"}, 1, 1, {"a", "", "b"}},
        {{"a", "b"}, 2, 1, {"a", "b", ""}},
        // Past the end the list appends, and so do the names.
        {{"a", "b", "c", "d", "e"}, 10, 3, {"a", "b", "c", "d", "e", "", "", ""}},
        {{"a", "b"}, -4, 1, {"", "a", "b"}},
        {{}, 0, 2, {"", ""}},
        {{"a"}, 0, 0, {"a"}},
        {{"a"}, 0, -3, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.count << " into " << c.before.size());
        Give(c.before);
        EXPECT_EQ(typed->InsertCells(c.at, c.count, false), KRNoErr);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(typed->GetCellCount(), int32_t(c.after.size()));
    }
}

TEST_F(NameList, AFailedInsertionLeavesTheNamesAsTheyWere)
{
    const Names five = {"a", "b", "c", "d", "e"};
    // A count the names cannot hold.
    Give(five);
    EXPECT_EQ(typed->InsertCells(2, 0x7FFFFFF0, false), KRErrOutOfMemory);
    EXPECT_EQ(Current(), five);
    EXPECT_EQ(typed->GetCellCount(), 5);
    // 5000 more names fit, but the list's 5005 flag bytes (a block from the heap) are
    // refused.
    static int refusals;
    refusals = 0;
    KRSetAllocationHook(
        [](void*, std::size_t size, void*) -> int32_t {
            if (size != 5005 + KRMemBlockHeaderSize)
                return 0;
            ++refusals;
            return 2;
        },
        nullptr);
    const KRErr code = typed->InsertCells(2, 5000, false);
    KRSetAllocationHook(nullptr, nullptr);
    EXPECT_EQ(code, KRErrOutOfMemory);
    EXPECT_GT(refusals, 0);
    EXPECT_EQ(Current(), five);
    EXPECT_EQ(typed->GetCellCount(), 5);
    // Each cell still shows its own name.
    typed->SelectCell(3, true, false);
    TKRDynamicString name;
    typed->GetValue(&name, KFValueTypeString);
    EXPECT_EQ(Text(name), "d");
}

// Each allocation failing in turn until the call goes through: names and cells stay in
// step, and a failed insertion leaves both as they were (SetNames, which empties the
// list first, may leave it empty).
TEST_F(NameList, EveryAllocationFailingInTurnKeepsNamesAndCellsInStep)
{
    const struct {
        const char* call;
        bool (*run)(TKFNameListPart& list); // false: a code came back
        Names done;
        bool mayEmpty;
    } cases[] = {
        {"InsertCells",
         [](TKFNameListPart& l) { return l.InsertCells(1, 2, true) == KRNoErr; },
         {"a", "", "", "b", "c"},
         false},
        {"SetNames",
         [](TKFNameListPart& l) {
             l.SetNames(NameArray({"x", "y"}));
             return l.GetCellCount() == 2;
         },
         {"x", "y"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        bool done = false;
        for (uint32_t nth = 1; nth < 400 && !done; ++nth) {
            SCOPED_TRACE(nth);
            Give({"a", "b", "c"});
            bool raised = false, went = false;
            KRMemFailAllocationAt(nth);
            try {
                went = c.run(*typed);
            } catch (const TKRException& e) {
                raised = true;
                EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
            }
            KRMemStopFailingAllocations();
            done = went && !raised;
            if (done) {
                EXPECT_EQ(Current(), c.done);
            } else if (!(c.mayEmpty && Current().empty())) {
                EXPECT_EQ(Current(), (Names{"a", "b", "c"}));
            }
            EXPECT_EQ(typed->GetCellCount(), int32_t(typed->GetNames().GetCount()));
        }
        EXPECT_TRUE(done);
    }
}

TEST_F(NameList, RemovedCellsTakeExactlyTheirNames)
{
    const struct {
        int32_t at, count;
        Names after;
    } cases[] = {
        {1, 2, {"a", "d", "e"}},
        {4, 3, {"a", "b", "c", "d"}}, // the range stops at the end
        {2, 9, {}},                   // at least the cell count: the list empties
        {0, 5, {}},
        {3, -1, {}},
        {7, 2, {"a", "b", "c", "d", "e"}}, // past the end: nothing
        {0, -5, {"a", "b", "c", "d", "e"}},
        {-3, 1, {"b", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.at << ", " << c.count << ")");
        Give({"a", "b", "c", "d", "e"});
        EXPECT_EQ(typed->RemoveCells(c.at, c.count, false), KRNoErr);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(typed->GetCellCount(), int32_t(c.after.size()));
    }
}

TEST_F(NameList, SetNamesReplacesEveryCellByAnEnabledUnselectedOne)
{
    Give({"old", "older"});
    typed->SelectCell(0, true, false);
    typed->SetCellEnabled(1, false);
    Give({"x", "y", "z"});
    EXPECT_EQ(Current(), (Names{"x", "y", "z"}));
    ASSERT_EQ(typed->GetCellCount(), 3);
    for (int32_t cell = 0; cell < 3; ++cell) {
        EXPECT_TRUE(typed->IsCellEnabled(cell)) << cell;
        EXPECT_FALSE(typed->IsCellSelected(cell)) << cell;
    }
    // Through the list's interface as well; an empty array empties the list.
    IKFListPart* side = typed->AsListPart();
    side->SetNames(NameArray({}));
    EXPECT_EQ(typed->GetCellCount(), 0);
    EXPECT_TRUE(Current().empty());
}

// ---- the 'str ' value

TEST_F(NameList, GetValueGivesTheFirstSelectedNameOrLeavesTheCallersString)
{
    Give({"a", "b", "c", "d", "e"});
    TKRDynamicString value("keep");
    typed->GetValue(&value, KFValueTypeString);
    EXPECT_EQ(Text(value), "keep");
    typed->SetMultipleSelection(true);
    typed->SelectCell(3, true, false);
    typed->SelectCell(1, true, false);
    typed->GetValue(&value, KFValueTypeString);
    EXPECT_EQ(Text(value), "b");
    // The list's own value stays the first selected cell.
    int32_t index = -1;
    typed->GetValue(&index, KFValueTypeInt32);
    EXPECT_EQ(index, 1);
}

TEST_F(NameList, SetValueRenamesTheSelectedRangeAndNotifiesWhenAsked)
{
    const TKRDynamicString name("new");
    const struct {
        std::vector<int32_t> selected;
        bool notify;
        Names after;
        int valueChanged;
    } cases[] = {
        {{1, 3}, false, {"a", "new", "new", "new", "e"}, 0},
        {{1, 3}, true, {"a", "new", "new", "new", "e"}, 1},
        {{4}, true, {"a", "b", "c", "d", "new"}, 1},
        // Without a selection nothing is renamed, but the value-changed still goes out.
        {{}, true, {"a", "b", "c", "d", "e"}, 1},
        {{}, false, {"a", "b", "c", "d", "e"}, 0},
    };
    typed->SetMultipleSelection(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.size() << " selected, notify " << c.notify);
        Give({"a", "b", "c", "d", "e"});
        SelectOnly(c.selected);
        owner->Clear();
        typed->SetValue(&name, KFValueTypeString, true, c.notify);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(owner->Count(KFPartMessageValueChanged), c.valueChanged);
        EXPECT_EQ(Selected(), c.selected);
    }
    // Other types are the list's: 'in32' selects a cell.
    const int32_t cell = 2;
    typed->SetValue(&cell, KFValueTypeInt32, false, false);
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
}

// ---- drawing

// Colours of their own, each role distinct, for the drawing tests.
class SchemeColours {
public:
    SchemeColours() : fSaved(g_KRColorScheme)
    {
        g_KRColorScheme.SetBackgroundColor(TKRColorRGB16(0x8000, 0x9000, 0xA000));
        g_KRColorScheme.SetHighlightColor(TKRColorRGB16(0x1000, 0x2000, 0xF000));
    }
    ~SchemeColours() { g_KRColorScheme = fSaved; }

private:
    TKRColorScheme fSaved;
};

// The calls of a drawing that are not the list's own cell painting.
std::vector<std::string> Drawn(const KRRecordingContext& context)
{
    std::vector<std::string> drawn;
    for (const std::string& call : context.Calls())
        for (const char* name : {"FillRectWithColor(", "SetTextColor(", "DrawTextInRect(",
                                 "SetPen(", "SetPenColor(", "DrawLine(", "FrameRect("})
            if (call.compare(0, std::string(name).size(), name) == 0)
                drawn.push_back(call);
    return drawn;
}

class NameListDrawing : public NameList {
protected:
    void SetUp() override
    {
        NameList::SetUp();
        const int32_t roles[] = {17, 22, 23, 24, 25, 31};
        for (int32_t a : roles) {
            for (int32_t b : roles) {
                if (a < b) {
                    ASSERT_NE(Role(a), Role(b)) << a << " " << b;
                }
            }
        }
    }
    SchemeColours colours;
    KFTestContext context;
};

TEST_F(NameListDrawing, EachNameInItsFilledLinedCellAfterTheOwnersMessageThenTheFrame)
{
    Give({"alpha", "beta"});
    typed->SelectCell(1, true, false);
    const TKRColorRGB16 pen(1, 2, 3);
    context.SetPen(KRPenModeInvert, KRPenPatternDotted, 3, pen);
    const TKRColorRGB16 text(4, 5, 6);
    context.SetTextColor(text);
    owner->Clear();
    context.ClearCalls();
    typed->DrawContent(&context, TKRRect(0, 0, 200, 32));

    // The owner is asked for each cell with the text rectangle, 5 in from either side.
    ASSERT_EQ(owner->messages.size(), 2u);
    for (int32_t cell = 0; cell < 2; ++cell) {
        const KFSeenListMessage& m = owner->messages[size_t(cell)];
        EXPECT_EQ(m.kind, KFListDrawCell);
        EXPECT_EQ(m.cell, cell);
        EXPECT_EQ(R(m.cellRect), R(TKRRect(5, 16 * cell, 195, 16 * cell + 16)));
        EXPECT_EQ(m.argument.selected, cell == 1);
    }
    const std::string before = "SetPen(3, 2, 3, " + C(pen) + ")";
    auto cellCalls = [&](int32_t cell, const char* name) {
        const std::string rect = R(TKRRect(5, 16 * cell, 195, 16 * cell + 16));
        const std::string top = std::to_string(16 * cell);
        const std::string bottom = std::to_string(16 * cell + 15);
        return std::vector<std::string>{
            "FillRectWithColor(" + rect + ", " + Role(23) + ")",
            "SetTextColor(" + Role(31) + ")",
            "DrawTextInRect(" + rect + ", \"" + name + "\", 1, 4)",
            "SetPen(4, 0, 1, " + Role(22) + ")",
            "DrawLine(5, " + top + ", 195, " + top + ")",
            "SetPen(4, 0, 1, " + Role(24) + ")",
            "DrawLine(5, " + bottom + ", 195, " + bottom + ")",
            // Pen, font and colours put back.
            before,
            "SetTextColor(" + C(text) + ")",
            "SetPenColor(" + C(pen) + ")",
        };
    };
    std::vector<std::string> expected = cellCalls(0, "alpha");
    for (const std::string& call : cellCalls(1, "beta"))
        expected.push_back(call);
    // The list's own colours put back, then the frame.
    for (const std::string& call :
         {"SetPenColor(" + C(pen) + ")", "SetPen(4, 0, 1, " + Role(25) + ")",
          "FrameRect(" + R(TKRRect(0, 0, 200, 32)) + ")", before})
        expected.push_back(call);
    EXPECT_EQ(Drawn(context), expected);
    // The selection shows in the margins: the list paints the cell in its colour first.
    EXPECT_NE(
        std::find(context.Calls().begin(), context.Calls().end(), "SetBackColor(" + Role(17) + ")"),
        context.Calls().end());
}

TEST_F(NameListDrawing, TheFrameGoesAroundWhatTheParentShowsOfTheList)
{
    // Twelve cells from y 30 in the owner: the owner shows the list from its top to the
    // owner's bottom at 200, its local rows 0 to 170.
    typed->SetBounds(TKRRect(0, 30, 200, 30), false, false);
    Give(Names(12, "n"));
    TKRRect inParent;
    typed->GetVisibleRectInParent(inParent);
    EXPECT_EQ(R(inParent), R(TKRRect(0, 30, 200, 200)));
    context.ClearCalls();
    typed->DrawContent(&context, TKRRect(0, 0, 200, 16));
    EXPECT_EQ(context.CallsNamed("FrameRect"),
              std::vector<std::string>{"FrameRect(" + R(TKRRect(0, 0, 200, 170)) + ")"});
}

class RuledListDrawing : public KFListOfKindFixture<TKFRuledListPart> {
protected:
    SchemeColours colours;
    KFTestContext context;
};

TEST_F(RuledListDrawing, RulesEveryCellHeightOverTheUpdateThenTheFrame)
{
    ASSERT_NE(Role(24), Role(25));
    typed->SetCellHeight(20);
    ASSERT_EQ(typed->InsertCells(0, 8, false), KRNoErr);
    const struct {
        bool cursorLine;
        TKRRect update;
        std::vector<int32_t> rules;
        std::vector<int32_t> cells; // the owner draws these
    } cases[] = {
        {false, TKRRect(0, 35, 200, 90), {20, 40, 60, 80}, {1, 2, 3, 4}},
        {false, TKRRect(10, 0, 150, 40), {0, 20}, {0, 1}},
        // With the cursor line the cells move to a pitch of 23; the rules do not.
        {true, TKRRect(0, 35, 200, 90), {20, 40, 60, 80}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(R(c.update) + (c.cursorLine ? " with the cursor line" : ""));
        typed->SetShowsCursorLine(c.cursorLine);
        owner->Clear();
        context.ClearCalls();
        TKRColorRGB16 pen;
        context.GetPenColor(pen);
        typed->DrawContent(&context, c.update);
        std::vector<int32_t> drawn;
        for (const KFSeenListMessage& m : owner->MessagesOfKind(KFListDrawCell))
            drawn.push_back(m.cell);
        EXPECT_EQ(drawn, c.cells);
        // The list's colours put back after its drawing, then the rules.
        std::vector<std::string> expected = {"SetPenColor(" + C(pen) + ")",
                                             "SetPen(4, 0, 1, " + Role(24) + ")"};
        for (int32_t y : c.rules)
            expected.push_back("DrawLine(" + std::to_string(c.update.left) + ", " +
                               std::to_string(y) + ", " + std::to_string(c.update.right) + ", " +
                               std::to_string(y) + ")");
        TKRRect bounds;
        typed->GetLocalBounds(bounds);
        expected.push_back("SetPenColor(" + Role(25) + ")");
        expected.push_back("FrameRect(" + R(bounds) + ")");
        std::vector<std::string> seen = Drawn(context);
        // The pen put back last.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().compare(0, 7, "SetPen("), 0) << seen.back();
        seen.pop_back();
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(RuledListDrawing, TheTwoColourIndexesAreReadWhenTheListDraws)
{
    const int32_t rule = g_KFRuledListRuleColor, frame = g_KFRuledListFrameColor;
    EXPECT_EQ(rule, 24);
    EXPECT_EQ(frame, 25);
    g_KFRuledListRuleColor = 17;
    g_KFRuledListFrameColor = 22;
    typed->InsertCells(0, 2, false);
    typed->DrawContent(&context, TKRRect(0, 0, 200, 10));
    g_KFRuledListRuleColor = rule;
    g_KFRuledListFrameColor = frame;
    const std::vector<std::string> seen = Drawn(context);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "SetPen(4, 0, 1, " + Role(17) + ")"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "SetPenColor(" + Role(22) + ")"), seen.end());
}

} // namespace kfnamelistparttest
