// The string list: its registration and record (the list's section alone, no strings),
// the strings kept in step with the cells, the copies it takes and hands out, its
// errors, its drawing, and editing a cell in place through scripted clicks, keys and the
// edit text's messages: the edit text over the cell with the focus, the commit and
// message 55, Return, a click elsewhere, removals under the edit and new strings while
// editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFListTestSupport.h"
#include "KREventLoop.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "lists/KFStringListPart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"

namespace kfstringlistparttest {

using Strings = std::vector<std::string>;

// The recorder's own text for a rectangle: comparing strings gives readable failures, and the same
// text can be searched for inside recorded calls, as the drawing test does.
std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }
// Built from the byte length, so the result doesn't depend on where a terminator stands.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// New strings the test owns until it deletes them.
class OwnedArray {
public:
    // Each string is allocated here and held by raw pointer. Tests that make allocations fail
    // build their array first, so that the failure strikes the call under test and not this setup.
    explicit OwnedArray(const Strings& strings = {})
    {
        for (const std::string& s : strings)
            EXPECT_TRUE(items.Append(new TKRDynamicString(s.data(), uint32_t(s.size()))));
    }
    ~OwnedArray() { Clear(); }
    void Clear()
    {
        // The array holds plain pointers, so the strings are deleted one by one before the count
        // drops. With the count at 0, the destructor finds nothing left after an explicit Clear
        // and deletes no string twice.
        for (uint32_t i = 0; i < items.GetCount(); ++i)
            delete items[i];
        items.SetCount(0);
    }
    Strings Texts() const
    {
        Strings texts;
        for (uint32_t i = 0; i < items.GetCount(); ++i)
            texts.push_back(Text(*items[i]));
        return texts;
    }
    TKRArray<TKRDynamicString*> items;
};

// The heap blocks of this many bytes are refused while it lives.
class RefusedBlocks {
public:
    // Refuses blocks of at least this many payload bytes. The hook is given the size with the
    // block header included, so the header size is added to the limit before comparing.
    explicit RefusedBlocks(std::size_t atLeast)
    {
        Limit() = atLeast + KRMemBlockHeaderSize;
        Count() = 0;
        // The lambda captures nothing, so it reaches the limit and the count through static
        // storage. Two of these objects alive at once would therefore share one limit, and the
        // first one destroyed would remove the hook for both.
        KRSetAllocationHook(
            [](void*, std::size_t size, void*) -> int32_t {
                if (size < Limit())
                    return 0;
                ++Count();
                // Returning 0 lets the block through. This value refuses it, which the tests then
                // see as KRErrOutOfMemory.
                return 2;
            },
            nullptr);
    }
    // Exactly this many bytes.
    RefusedBlocks(std::size_t exactly, bool)
    {
        Limit() = exactly + KRMemBlockHeaderSize;
        Count() = 0;
        KRSetAllocationHook(
            [](void*, std::size_t size, void*) -> int32_t {
                if (size != Limit())
                    return 0;
                ++Count();
                return 2;
            },
            nullptr);
    }
    // Takes the hook out again, so checks placed after the enclosing block run with allocation
    // working normally.
    ~RefusedBlocks() { KRSetAllocationHook(nullptr, nullptr); }
    RefusedBlocks(const RefusedBlocks&) = delete;
    RefusedBlocks& operator=(const RefusedBlocks&) = delete;
    // Refusals since the latest object was constructed. A test checks it to prove that the failure
    // it provoked came from the refused block.
    static int& Count()
    {
        static int count;
        return count;
    }

private:
    static std::size_t& Limit()
    {
        static std::size_t limit;
        return limit;
    }
};

class StringList : public KFListOfKindFixture<TKFStringListPart> {
protected:
    void TearDown() override
    {
        // An edit text left editing leaves the platform's text-entry flag on.
        KRSetTextEditing(false);
        KFListOfKindFixture<TKFStringListPart>::TearDown();
    }
    // Reads by the string count and not by the cell count, so tests compare GetCellCount
    // separately to show that the two agree.
    Strings Current()
    {
        Strings strings;
        for (uint32_t i = 0; i < typed->CountStrings(); ++i)
            strings.push_back(Text(typed->GetString(int32_t(i))));
        return strings;
    }
    // The array and its strings are deleted on return, so this relies on SetStrings taking copies.
    // It also resets the list between table rows, since old cells, selection and disabled states
    // don't survive SetStrings.
    void Give(const Strings& strings)
    {
        OwnedArray given(strings);
        typed->SetStrings(given.items, false);
    }
};

// ---- registration and record

TEST_F(StringList, RegisteredUnderItsNameAndWrittenAsTheListsSectionOnly)
{
    TKRCountedPtr<TKFLeafPart> made;
    // Making the part from its name alone works only if the class is registered under that name.
    KFCreateDefaultPart(TKRString255("TKFStringListPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFStringListPart");
    EXPECT_EQ(typed->GetEditedCell(), -1);
    EXPECT_EQ(typed->GetEditPart(), nullptr);

    // The strings are given so that the written record can show that they are left out: the
    // expected text has the list's tokens but neither "one" nor "two".
    Give({"one", "two"});
    typed->SetMultipleSelection(true);
    const std::string record = KFPartRecord(
        "TKFStringListPart", "List {\r\n" + KFLeafTokens(typed) + "Mult 1\r\nFilP 0\r\n}\r\n");
    EXPECT_EQ(KFWrittenRecord(typed), record);
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), "TKFStringListPart");
    auto* list = static_cast<TKFStringListPart*>(back.Get());
    EXPECT_TRUE(list->GetMultipleSelection());
    // Two cells existed when the record was written, yet the list read back has none, so cells and
    // strings must be supplied again after reading.
    EXPECT_EQ(list->GetCellCount(), 0);
    EXPECT_EQ(list->CountStrings(), 0u);
}

// ---- the strings in step with the cells

TEST_F(StringList, InsertedCellsGetEmptyStringsWhereTheListPutsThem)
{
    // The position is clamped to the list: 10 in a list of five appends at 5, and -2 inserts at
    // the front. A count of zero or below changes nothing and still returns KRNoErr.
    const struct {
        Strings before;
        int32_t at, count;
        Strings after;
    } cases[] = {
        {{"a", "b"}, 0, 2, {"", "", "a", "b"}},
        {{"a", "b"}, 1, 1, {"a", "", "b"}},
        {{"a", "b", "c", "d", "e"}, 10, 3, {"a", "b", "c", "d", "e", "", "", ""}},
        {{"a", "b"}, -2, 1, {"", "a", "b"}},
        {{}, 0, 3, {"", "", ""}},
        {{"a"}, 0, 0, {"a"}},
        {{"a"}, 1, -2, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.count << " into " << c.before.size());
        Give(c.before);
        EXPECT_EQ(typed->InsertCells(c.at, c.count, false), KRNoErr);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(typed->GetCellCount(), int32_t(c.after.size()));
    }
}

TEST_F(StringList, RemovedCellsTakeExactlyTheirStrings)
{
    // Rows start from five cells. (3, 4) is cut at the end and takes only cells 3 and 4. A count
    // of -1 empties the list wherever it starts, whereas -2 removes nothing, and so does a start
    // beyond the last cell. (2, 9) also takes the cells before position 2, because the count
    // reaches the cell count.
    const struct {
        int32_t at, count;
        Strings after;
    } cases[] = {
        {1, 2, {"a", "d", "e"}},
        {3, 4, {"a", "b", "c"}},
        {2, 9, {}}, // at least the cell count: no string is left
        {4, -1, {}},
        {6, 1, {"a", "b", "c", "d", "e"}},
        {0, -2, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.at << ", " << c.count << ")");
        Give({"a", "b", "c", "d", "e"});
        EXPECT_EQ(typed->RemoveCells(c.at, c.count, false), KRNoErr);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(typed->GetCellCount(), int32_t(c.after.size()));
    }
}

TEST_F(StringList, InsertStringsPutsCopiesWhereTheListPutsTheCells)
{
    Give({"a", "b", "c"});
    // Cell 0 is followed through the insertions: appending leaves it at 0, two strings put at the
    // front move it to 2, and inserting at 3, behind it, leaves it at 2.
    typed->SelectCell(0, true, false);
    OwnedArray given({"x", "y"});
    typed->InsertStrings(10, given.items, false);
    EXPECT_EQ(Current(), (Strings{"a", "b", "c", "x", "y"}));
    typed->InsertStrings(-1, given.items, false);
    EXPECT_EQ(Current(), (Strings{"x", "y", "a", "b", "c", "x", "y"}));
    typed->InsertStrings(3, given.items, false);
    EXPECT_EQ(Current(), (Strings{"x", "y", "a", "x", "y", "b", "c", "x", "y"}));
    EXPECT_EQ(typed->GetCellCount(), 9);
    // The selection moved with its cell.
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    // The copies are the list's own: changing the caller's strings changes none.
    given.items[0]->SetText("changed", 7);
    EXPECT_EQ(Text(typed->GetString(0)), "x");
}

TEST_F(StringList, SetStringsAndGetStringsHandCopiesAcross)
{
    // Gives the old cells a selected and a disabled one, so that the loop below can show that
    // neither state carries over to the new strings' cells.
    typed->InsertCells(0, 2, false);
    typed->SelectCell(1, true, false);
    typed->SetCellEnabled(0, false);
    {
        OwnedArray given({"one", "two", "three", "four", "five"});
        typed->SetStrings(given.items, true);
        // The caller's strings go; the list's stay.
    }
    EXPECT_EQ(Current(), (Strings{"one", "two", "three", "four", "five"}));
    // An assertion that stops the test, because the loop below asks about cells 0 to 4 and they
    // have to exist.
    ASSERT_EQ(typed->GetCellCount(), 5);
    for (int32_t cell = 0; cell < 5; ++cell) {
        EXPECT_TRUE(typed->IsCellEnabled(cell)) << cell;
        EXPECT_FALSE(typed->IsCellSelected(cell)) << cell;
    }

    // Appended after what the caller's array holds.
    OwnedArray got({"kept"});
    typed->GetStrings(got.items);
    EXPECT_EQ(got.Texts(), (Strings{"kept", "one", "two", "three", "four", "five"}));
    // The list's strings are deleted (their blocks refilled) by new strings: the
    // caller's copies are its own.
    Give({"other"});
    EXPECT_EQ(got.Texts(), (Strings{"kept", "one", "two", "three", "four", "five"}));
    // And deleting the caller's copies leaves the list's.
    got.Clear();
    EXPECT_EQ(Current(), Strings{"other"});
}

TEST_F(StringList, FailedInsertionsLeaveCellsAndStringsAsTheyWere)
{
    const Strings five = {"a", "b", "c", "d", "e"};
    {
        // The list's 5005 flag bytes refused: its code, nothing changed.
        Give(five);
        // Five cells plus 5000 new ones need 5005 flags at one byte each. Refusing only that size
        // lets the strings' storage grow first, so the list has to take the new strings back when
        // its cells fail.
        RefusedBlocks refused(5005, true);
        EXPECT_EQ(typed->InsertCells(2, 5000, false), KRErrOutOfMemory);
        EXPECT_GT(RefusedBlocks::Count(), 0);
    }
    EXPECT_EQ(Current(), five);
    EXPECT_EQ(typed->GetCellCount(), 5);
    {
        // The same through InsertStrings: the list's code raised.
        OwnedArray many(Strings(5000, "s"));
        // Installed after the 5000 source strings exist. InsertCells hands the failure back as a
        // code, but InsertStrings returns nothing and so has to raise it.
        RefusedBlocks refused(5005, true);
        try {
            typed->InsertStrings(1, many.items, false);
            ADD_FAILURE() << "no exception";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFStringListPart");
        }
    }
    EXPECT_EQ(Current(), five);
    EXPECT_EQ(typed->GetCellCount(), 5);
    {
        // No room for the strings: their error, and no cells come.
        RefusedBlocks refused(20000);
        try {
            typed->InsertCells(2, 5000, false);
            ADD_FAILURE() << "no exception";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFStringListPart");
            // The line carried by the exception is part of what is checked. It is the same number
            // as in the InsertCells row of the next test's table.
            EXPECT_EQ(e.GetLine(), 64);
        }
        EXPECT_GT(RefusedBlocks::Count(), 0);
    }
    EXPECT_EQ(Current(), five);
    EXPECT_EQ(typed->GetCellCount(), 5);
}

// Each allocation of a call failing in turn, until the call goes through: it either
// does all it does, or raises (its own failures at its line) and leaves strings, cells
// and the caller's array as they were; SetStrings may leave the list empty once the old
// cells are gone. Strings and cells stay in step whatever fails.
TEST_F(StringList, EveryAllocationFailingInTurnLeavesAllOrNothing)
{
    // For each call: the line its own exceptions carry, the list's strings after success, the
    // caller's array before and after, and whether a failure may leave the list empty. Only
    // SetStrings sets that last flag, since it drops the old cells before the new ones are in.
    const struct {
        const char* call;
        int32_t line;
        Strings done;
        bool (*run)(TKFStringListPart& list, OwnedArray& array); // false: a code came back
        Strings arrayBefore, arrayDone;
        bool mayEmpty;
    } cases[] = {
        {"InsertStrings",
         129,
         {"a", "x", "y", "b", "c"},
         [](TKFStringListPart& l, OwnedArray& a) {
             l.InsertStrings(1, a.items, false);
             return true;
         },
         {"x", "y"},
         {"x", "y"},
         false},
        {"SetStrings",
         169,
         {"p", "q"},
         [](TKFStringListPart& l, OwnedArray& a) {
             l.SetStrings(a.items, false);
             return true;
         },
         {"p", "q"},
         {"p", "q"},
         true},
        {"GetStrings",
         187,
         {"a", "b", "c"},
         [](TKFStringListPart& l, OwnedArray& a) {
             l.GetStrings(a.items);
             return true;
         },
         {"kept"},
         {"kept", "a", "b", "c"},
         false},
        {"InsertCells",
         64,
         {"a", "", "", "b", "c"},
         [](TKFStringListPart& l, OwnedArray&) { return l.InsertCells(1, 2, false) == KRNoErr; },
         {},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        int ownFailures = 0;
        bool done = false;
        // Round nth fails the nth allocation, so the failure point moves one step deeper each time
        // until the call needs fewer than nth and succeeds. The bound of 400 stops a call that
        // never succeeds, and the check on done after the loop reports it.
        for (uint32_t nth = 1; nth < 400 && !done; ++nth) {
            // The list is reset and the array rebuilt before the failure is armed, so every round
            // starts from the same state and only the call's own allocations are counted.
            Give({"a", "b", "c"});
            OwnedArray array(c.arrayBefore);
            bool raised = false, went = false;
            KRErr code = KRNoErr;
            std::string source;
            int32_t line = 0;
            KRMemFailAllocationAt(nth);
            try {
                went = c.run(*typed, array);
            } catch (const TKRException& e) {
                raised = true;
                code = e.GetCode();
                // Copied into a string inside the handler because it is checked after the
                // exception is gone. A null source file becomes empty text, which matches no
                // expected file.
                source = e.GetSourceFile() ? e.GetSourceFile() : "";
                line = e.GetLine();
            }
            const uint32_t counted = KRMemCountedAllocations();
            // Switched off before the results are examined, as reading the strings back allocates
            // too.
            KRMemStopFailingAllocations();
            done = !raised && went;
            SCOPED_TRACE(testing::Message() << "allocation " << nth << " of " << counted);
            if (done) {
                EXPECT_EQ(Current(), c.done);
                EXPECT_EQ(array.Texts(), c.arrayDone);
            } else {
                EXPECT_EQ(code, KRErrOutOfMemory);
                // Failures raised deeper down carry another source file, and their line isn't
                // checked. Only those raised by this part have to carry the row's line.
                if (source == "krf/KFStringListPart") {
                    EXPECT_EQ(line, c.line);
                    ++ownFailures;
                }
                // With mayEmpty set, two outcomes are accepted after a failure: no strings at all
                // or the old three. A partly filled list fails the check.
                if (!(c.mayEmpty && Current().empty())) {
                    EXPECT_EQ(Current(), (Strings{"a", "b", "c"}));
                }
                EXPECT_EQ(array.Texts(), c.arrayBefore);
            }
            // Checked after success and failure alike: the list must hold one string for each
            // cell.
            EXPECT_EQ(typed->GetCellCount(), int32_t(typed->CountStrings()));
        }
        EXPECT_TRUE(done);
        // Without at least one failure raised by the part itself, the line comparison above would
        // never have run and the test would prove nothing about it.
        EXPECT_GT(ownFailures, 0);
    }
}

TEST(StringListAlone, EditingWithoutAParentIsABadArgumentAtLine337)
{
    // Made without the fixture, so the list has no parent. The edit text is placed as a sibling of
    // the list, so without a parent there is nowhere to put it.
    TKRCountedPtr<TKFStringListPart> list;
    TKFStringListPart::Create(list);
    OwnedArray given({"a", "b", "c"});
    list->SetStrings(given.items, false);
    try {
        list->BeginEdit(1);
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFStringListPart");
        EXPECT_EQ(e.GetLine(), 337);
    }
    EXPECT_EQ(list->GetEditedCell(), -1);
    EXPECT_EQ(list->GetEditPart(), nullptr);
    // A cell outside the list starts nothing, parent or not.
    list->BeginEdit(3);
    list->BeginEdit(-1);
    EXPECT_EQ(list->GetEditPart(), nullptr);
}

// ---- drawing

TEST_F(StringList, EachStringIsDrawnInThePartsTextStyleWithoutTheOwner)
{
    // The colour scheme is global. It is put back right after the drawing, before the first check
    // that could leave the test early.
    const TKRColorScheme saved = g_KRColorScheme;
    g_KRColorScheme.SetHighlightColor(TKRColorRGB16(0x1000, 0x2000, 0xF000));
    Give({"zero", "one", "two"});
    typed->SetTextStyle(-1, TKRDynamicString("Courier New"), 14, 1);
    typed->SelectCell(1, true, false);
    // Applying the part's style to a scratch context yields the exact call to expect, so the test
    // needn't spell out the recorder's format for styles.
    KFTestContext style;
    style.SetTextStyle(typed->GetPartInfo().textStyle);
    const std::string setStyle = style.Calls().at(0);
    // Worked out while the changed scheme is still in place, since the drawing below uses that
    // scheme as well.
    const std::string selectedBack =
        "SetBackColor(" + KRRecordingContext::Text(KFSchemeRoleColor(18)) + ")";
    KFTestContext context;
    owner->Clear();
    // Three cells of 16 give the height of 48, so every cell is inside the drawn area.
    typed->DrawContent(&context, TKRRect(0, 0, 200, 48));
    g_KRColorScheme = saved;
    EXPECT_TRUE(owner->messages.empty());
    // Between the list's erase of each cell and the cell's string: the selected cell's
    // background, then the part's style.
    const std::vector<std::string>& calls = context.Calls();
    const char* names[] = {"zero", "one", "two"};
    for (int32_t cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        const std::string rect = R(TKRRect(0, 16 * cell, 200, 16 * cell + 16));
        const auto erase = std::find(calls.begin(), calls.end(), "EraseRect(" + rect + ")");
        const auto text = std::find(calls.begin(), calls.end(),
                                    "DrawTextInRect(" + rect + ", \"" + names[cell] + "\", 8, 4)");
        ASSERT_NE(erase, calls.end());
        ASSERT_NE(text, calls.end());
        // The loop below walks from the erase to the text, and would run past the end of the calls
        // if the text came first.
        ASSERT_LT(erase, text);
        std::vector<std::string> between;
        for (auto call = erase + 1; call != text; ++call)
            if (call->compare(0, 3, "Set") == 0)
                between.push_back(*call);
        // Only calls starting with "Set" were gathered. Cells 0 and 2 expect the style alone; cell
        // 1, the selected one, expects its background colour ahead of it.
        std::vector<std::string> expected = {setStyle};
        if (cell == 1)
            expected.insert(expected.begin(), selectedBack);
        EXPECT_EQ(between, expected);
    }
}

// ---- editing in place

class StringListEditing : public StringList {
protected:
    void SetUp() override
    {
        StringList::SetUp();
        Give({"zero", "one", "two", "three", "four", "five", "six"});
        // The window is made active before any editing, and the owner's log is then cleared so
        // that tests don't count messages caused by the setup.
        window->SetActiveState(true);
        owner->Clear();
    }
    // A press at the local point with the buttons up at once.
    void Click(const TKRPoint& point, int16_t clicks = 1)
    {
        // With no button states queued, tracking the press sees the buttons already up and ends at
        // once.
        input.buttons.clear();
        TKRPlatformEvent event;
        event.clickCount = clicks;
        TKFFlagPair result;
        typed->DispatchMouseDown(result, point, &event);
    }
    // The key goes straight to the list, whoever has the focus. The result tells whether it was
    // handled, be it by the list or by a responder after it.
    bool ListKey(int16_t character)
    {
        TKRPlatformEvent event;
        event.character = character;
        return typed->HandleCommandKey(&event);
    }
    TKFEditTextPart* Edit() { return typed->GetEditPart(); }
    // The whole text replaced by typing.
    void Retype(const std::string& text)
    {
        ASSERT_NE(Edit(), nullptr);
        // Everything is selected first, so the first character typed replaces the old text. An
        // empty argument types nothing and leaves the old text standing.
        Edit()->SelectAll(false);
        for (char c : text) {
            TKRPlatformEvent event;
            event.kind = 19;
            // Goes through uint8_t so that a byte above 127 stays positive where char is signed.
            event.character = static_cast<int16_t>(static_cast<uint8_t>(c));
            Edit()->HandleCommandKey(&event);
        }
    }
    std::string EditText() { return Edit() ? Text(Edit()->GetText()) : "(none)"; }
    // An empty rectangle stands for no editor, so a comparison with a cell's bounds fails plainly
    // and nothing is dereferenced.
    TKRRect EditBounds()
    {
        TKRRect r(0, 0, 0, 0);
        if (Edit())
            Edit()->GetBoundsInParent(r);
        return r;
    }
    // Message 55 from the list, as its owner saw it.
    int StringChanges()
    {
        int n = 0;
        for (size_t i = 0; i < owner->codes.size(); ++i)
            n += owner->codes[i] == KFPartMessageStringChanged &&
                 owner->senders[i] == typed->AsResponder();
        return n;
    }
    TKFResponder* First() { return KFGetFirstResponderPtr(); }
};

TEST_F(StringListEditing, ADoubleClickLaysTheEditTextOverTheCellWithItsStringAndTheFocus)
{
    Click(Middle(2));
    Click(Middle(2), 2);
    const std::vector<KFSeenListMessage> doubled = owner->MessagesOfKind(KFListCellDoubleClicked);
    ASSERT_EQ(doubled.size(), 1u);
    EXPECT_EQ(doubled[0].cell, 2);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(typed->GetEditedCell(), 2);
    EXPECT_EQ(EditText(), "two");
    // Cell 2 with cells 16 high runs from 32 to 48 across the list's full width.
    EXPECT_EQ(R(EditBounds()), R(TKRRect(0, 32, 200, 48)));
    EXPECT_TRUE(Edit()->IsShown());
    EXPECT_EQ(First(), Edit()->AsResponder());
    // A sibling of the list right above it, which hears from it.
    EXPECT_EQ(Edit()->GetParentLeafPtr(), owner.Get());
    const TKRCountedPtrArray<TKFLeafPart>& children = owner->GetChildrenConst();
    // The order matters: the editor comes after the list among the owner's children, which puts it
    // on top.
    ASSERT_EQ(children.GetCount(), 2u);
    EXPECT_EQ(children[0], typed.Get());
    EXPECT_EQ(children[1], Edit());
    const TKRArray<TKFResponder*>& listeners = Edit()->GetListeners();
    ASSERT_EQ(listeners.GetCount(), 1u);
    EXPECT_EQ(listeners[0], typed->AsResponder());
    // The editor is no part of what the owner's tree writes.
    const std::string written = KFWrittenRecord(owner);
    EXPECT_NE(written.find("\"TKFStringListPart\""), std::string::npos);
    EXPECT_EQ(written.find("TKFEditTextPart"), std::string::npos);
    EXPECT_EQ(StringChanges(), 0);
}

TEST_F(StringListEditing, LeavingTheEditTextCommitsANewTextOnceAndGivesTheListTheFocus)
{
    // A commit reports only a real difference: "deux" over "two" gives one message, while typing
    // "two" again gives none although keys were pressed.
    const struct {
        const char* typed; // null: nothing typed
        Strings after;
        int changes;
    } cases[] = {
        {"deux", {"zero", "one", "deux", "three", "four", "five", "six"}, 1},
        {"two", {"zero", "one", "two", "three", "four", "five", "six"}, 0},
        {nullptr, {"zero", "one", "two", "three", "four", "five", "six"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(nothing typed)");
        // The first row changes cell 2, so each row needs the strings given afresh.
        Give({"zero", "one", "two", "three", "four", "five", "six"});
        Click(Middle(2), 2);
        ASSERT_EQ(First(), Edit()->AsResponder());
        if (c.typed)
            Retype(c.typed);
        owner->Clear();
        // Giving up the focus is what triggers the commit: the list hears of it, stores the text,
        // hides the editor and takes the focus itself.
        ASSERT_TRUE(KFAskFirstResponderToResign(Edit()->AsResponder()));
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(StringChanges(), c.changes);
        EXPECT_FALSE(Edit()->IsShown());
        EXPECT_EQ(typed->GetEditedCell(), -1);
        EXPECT_EQ(First(), typed->AsResponder());
    }
}

TEST_F(StringListEditing, ReturnEditsTheFirstSelectedCellWithAllItsTextSelected)
{
    typed->SetMultipleSelection(true);
    // Selected in reverse on purpose: the first selected cell means the lowest, so 4 is edited and
    // not 6.
    typed->SelectCell(6, true, false);
    typed->SelectCell(4, true, false);
    EXPECT_TRUE(ListKey(13));
    EXPECT_EQ(typed->GetEditedCell(), 4);
    EXPECT_EQ(EditText(), "four");
    // Preset to a value the call can't return for a text of four bytes, so outputs left unwritten
    // would be noticed.
    uint32_t start = 9, caret = 9, end = 9;
    Edit()->GetSelection(start, caret, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(First(), Edit()->AsResponder());
    // The list used up the Return itself and passed nothing on to its owner.
    EXPECT_TRUE(owner->keys.empty());
    // Typing replaces the whole text.
    Retype("vier");
    ASSERT_TRUE(KFAskFirstResponderToResign(Edit()->AsResponder()));
    EXPECT_EQ(Text(typed->GetString(4)), "vier");
}

TEST_F(StringListEditing, ReturnWithNothingSelectedGoesOnToTheNextResponder)
{
    // True here comes from the owner, which receives the key and logs it, because the list has no
    // cell to edit.
    EXPECT_TRUE(ListKey(13));
    EXPECT_EQ(owner->keys, std::vector<int16_t>{13});
    EXPECT_EQ(Edit(), nullptr);
    EXPECT_EQ(typed->GetEditedCell(), -1);
}

TEST_F(StringListEditing, AClickOnAnotherCellEndsTheEditingAndItsTextIsCommitted)
{
    Click(Middle(2), 2);
    Retype("deux");
    owner->Clear();
    Click(Middle(4));
    EXPECT_EQ(typed->GetEditedCell(), -1);
    EXPECT_FALSE(Edit()->IsShown());
    EXPECT_EQ(Selected(), std::vector<int32_t>{4});
    EXPECT_EQ(Text(typed->GetString(2)), "deux");
    EXPECT_EQ(StringChanges(), 1);
    // The click takes the focus from the hidden editor. Which responder has it afterwards is left
    // open.
    EXPECT_NE(First(), Edit()->AsResponder());
}

TEST_F(StringListEditing, RemovalsBeforeTheEditedCellTakeTheEditorAlongRemovingItEndsTheEdit)
{
    typed->BeginEdit(3);
    TKFEditTextPart* edit = Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(R(EditBounds()), R(TKRRect(0, 48, 200, 64)));
    // Two cells go from before cell 3, so the edited one becomes 3 - 2 = 1 and the editor moves
    // from top 48 to top 16, still shown, focused and holding its text.
    ASSERT_EQ(typed->RemoveCells(0, 2, false), KRNoErr);
    EXPECT_EQ(typed->GetEditedCell(), 1);
    EXPECT_EQ(R(EditBounds()), R(TKRRect(0, 16, 200, 32)));
    EXPECT_TRUE(edit->IsShown());
    EXPECT_EQ(First(), edit->AsResponder());
    EXPECT_EQ(EditText(), "three");
    // A removal after it leaves it alone.
    ASSERT_EQ(typed->RemoveCells(3, 1, false), KRNoErr);
    EXPECT_EQ(typed->GetEditedCell(), 1);
    EXPECT_EQ(Current(), (Strings{"two", "three", "four", "six"}));

    // The edited cell itself: the edit ends and its text goes nowhere.
    Retype("typed");
    owner->Clear();
    // The cell has to stop being the edited one before the editor lets go of the focus. Otherwise
    // the commit would write "typed" into "four", which moves into index 1.
    ASSERT_EQ(typed->RemoveCells(1, 1, false), KRNoErr);
    EXPECT_EQ(typed->GetEditedCell(), -1);
    EXPECT_FALSE(edit->IsShown());
    EXPECT_NE(First(), edit->AsResponder());
    EXPECT_EQ(Current(), (Strings{"two", "four", "six"}));
    EXPECT_EQ(StringChanges(), 0);
}

TEST_F(StringListEditing, NewStringsWhileEditingEndTheEditWithoutWritingIntoThem)
{
    typed->BeginEdit(2);
    Retype("changed");
    owner->Clear();
    // Index 2 is valid in the new strings too, so a late commit would turn "r" into "changed". The
    // edit has to be dropped, not committed, when the strings are replaced.
    Give({"p", "q", "r", "s"});
    EXPECT_EQ(typed->GetEditedCell(), -1);
    EXPECT_FALSE(Edit()->IsShown());
    // Whatever holds the focus now lets it go; the edit text reports its value too.
    KFAskFirstResponderToResign(First());
    Edit()->SetValueAsString(TKRDynamicString("late"), true);
    EXPECT_EQ(Current(), (Strings{"p", "q", "r", "s"}));
    EXPECT_EQ(StringChanges(), 0);
}

TEST_F(StringListEditing, EditingAnotherCellCommitsTheOneBeingEdited)
{
    typed->BeginEdit(1);
    TKFEditTextPart* edit = Edit();
    Retype("uno");
    owner->Clear();
    // The running edit is committed to cell 1 first. The same editor is then moved to cell 3, so
    // the owner still has two children and not three.
    typed->BeginEdit(3);
    EXPECT_EQ(Edit(), edit);
    EXPECT_EQ(owner->GetChildrenConst().GetCount(), 2u);
    EXPECT_EQ(Text(typed->GetString(1)), "uno");
    EXPECT_EQ(StringChanges(), 1);
    EXPECT_EQ(typed->GetEditedCell(), 3);
    EXPECT_EQ(EditText(), "three");
    EXPECT_EQ(R(EditBounds()), R(TKRRect(0, 48, 200, 64)));
    EXPECT_EQ(First(), edit->AsResponder());
}

TEST_F(StringListEditing, TheListLetsGoOfItsEditTextWhenClosedOrDestroyed)
{
    typed->BeginEdit(0);
    // This reference keeps the edit text alive after the list lets go of it, so that its listeners
    // can still be examined.
    TKRCountedPtr<TKFEditTextPart> edit(Edit());
    typed->Disconnect();
    EXPECT_EQ(typed->GetEditPart(), nullptr);
    EXPECT_EQ(edit->GetListeners().GetCount(), 0u);

    // A list destroyed without being closed leaves no listener behind either.
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetBounds(TKRRect(0, 0, 100, 100), false, false);
    TKRCountedPtr<TKFStringListPart> other;
    TKFStringListPart::Create(other);
    node->AddChild(other);
    OwnedArray given({"a"});
    other->SetStrings(given.items, false);
    other->BeginEdit(0);
    TKRCountedPtr<TKFEditTextPart> otherEdit(other->GetEditPart());
    ASSERT_TRUE(otherEdit);
    KFAskFirstResponderToResign(otherEdit->AsResponder());
    // The list took the focus back; nothing but the test holds it once it gives it up.
    ASSERT_EQ(First(), other->AsResponder());
    // The counted pointers alone don't settle the list's lifetime while it has the focus. Focus,
    // parent and pointer are released in turn so that the last step destroys it.
    KFSetFirstResponder(nullptr);
    node->RemoveChild(other);
    other = nullptr;
    EXPECT_EQ(otherEdit->GetListeners().GetCount(), 0u);
    // With a listener left behind, this broadcast would call into the destroyed list.
    otherEdit->BroadcastValueChanged();
    node->Close();
}

TEST_F(StringListEditing, AnEditThatCannotBeginLeavesNothingHalfMade)
{
    bool done = false;
    // The list isn't reset between rounds, so an editor made in a failed round may remain and be
    // used by the next. The checks allow for that and for no editor yet.
    for (uint32_t nth = 1; nth < 400 && !done; ++nth) {
        bool raised = false;
        KRMemFailAllocationAt(nth);
        try {
            typed->BeginEdit(1);
        } catch (const TKRException& e) {
            raised = true;
            EXPECT_EQ(e.GetCode(), KRErrOutOfMemory) << nth;
        }
        KRMemStopFailingAllocations();
        done = !raised;
        SCOPED_TRACE(nth);
        if (done) {
            EXPECT_EQ(typed->GetEditedCell(), 1);
            ASSERT_NE(Edit(), nullptr);
            EXPECT_TRUE(Edit()->IsShown());
            EXPECT_EQ(EditText(), "one");
        } else {
            EXPECT_EQ(typed->GetEditedCell(), -1);
            // No editor, or the one editor, hidden and heard from.
            EXPECT_EQ(owner->GetChildrenConst().GetCount(), Edit() ? 2u : 1u);
            if (Edit()) {
                EXPECT_FALSE(Edit()->IsShown());
                EXPECT_EQ(Edit()->GetListeners().GetCount(), 1u);
            }
        }
    }
    EXPECT_TRUE(done);
}

} // namespace kfstringlistparttest
