// The list part's model: its defaults, interface and registration, the 'List' section,
// the geometry with and without the cursor line, inserting, removing, selecting and
// enabling cells, the fill-parent bounds, the value and the messages of kinds 2 to 4.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFListTestSupport.h"
#include "KRGlobals.h"
#include "KRTokenHandlers.h"
#include "lists/KFListPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"

namespace kflistparttest {

// Compares rectangles as text, so a failed expectation prints both sets of coordinates instead of
// raw bytes.
std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// A list whose flag bytes the test sets whole.
class FlagsList : public TKFListPart {
public:
    using TKFListPart::SetCellFlags;
};

// Builds the record a list is expected to write: the leaf part's tokens first, then the list's
// own. The leaf tokens come from the part passed in, so a comparison stays exact whatever leaf
// values that part holds, and only the text in own is under test.
std::string ListRecord(TKFLeafPart* part, const std::string& own)
{
    return KFPartRecord("TKFListPart", "List {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

TKRCountedPtr<TKFListPart> NewList()
{
    TKRCountedPtr<TKFListPart> list;
    TKFListPart::Create(list);
    return list;
}

// The name check justifies the cast below it. A record that cannot be read gives an empty pointer,
// because the fatal ASSERT macros work only in functions that return void; callers therefore
// assert the result before they use it.
TKRCountedPtr<TKFListPart> ReadList(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
    EXPECT_TRUE(part);
    if (!part)
        return TKRCountedPtr<TKFListPart>();
    EXPECT_STREQ(part->GetClassName(), "TKFListPart");
    return TKRCountedPtr<TKFListPart>(static_cast<TKFListPart*>(part.Get()));
}

TEST(ListPart, ANewListHasTheDefaultsOfItsTableAndAnswersItsInterface)
{
    KRScriptedInput input;
    // The clock has to be set before the list is made: the new list takes its blink reference from
    // it, and 777 is expected back further down.
    input.now = 777;
    TKRCountedPtr<TKFListPart> list = NewList();
    EXPECT_STREQ(list->GetClassName(), "TKFListPart");
    EXPECT_EQ(list->GetSectionKey(), KFCode("List"));
    EXPECT_EQ(list->GetCellHeight(), 16);
    EXPECT_TRUE(list->GetSingleSelection());
    EXPECT_FALSE(list->GetMultipleSelection());
    EXPECT_FALSE(list->GetDisjointSelection());
    EXPECT_FALSE(list->GetCustomDraw());
    EXPECT_FALSE(list->GetDragCells());
    EXPECT_FALSE(list->GetDragAndDrop());
    EXPECT_TRUE(list->GetFillParent());
    EXPECT_FALSE(list->GetShowsCursorLine());
    EXPECT_EQ(list->GetCellCount(), 0);
    EXPECT_EQ(list->GetCursorPosition(), 0);
    EXPECT_FALSE(list->IsCursorShown());
    EXPECT_EQ(list->GetBlinkReference(), 777u);
    EXPECT_TRUE(list->AcceptsFirstResponder());
    EXPECT_EQ(list->GetPartInfo().cursorID, -1);
    EXPECT_EQ(list->GetIdleInterval(), KFNeverIdle);

    // The list side counts on the part and leads back to it.
    TKRCountedPtr<IKFListPart> side;
    ASSERT_EQ(list->QueryInterface(g_KFListPartInterfaceID, &side), KRNoErr);
    ASSERT_TRUE(side);
    EXPECT_EQ(side.Get(), list->AsListPart());
    EXPECT_EQ(side->GetPart(), list->AsPart());
    // Taken just before the calls on the list side. AddRef through the side must give this count
    // plus one and Release must bring it back, which shows that the two interfaces share one
    // count.
    const uint32_t count = list->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1);
    EXPECT_EQ(side->Release(), count);
    EXPECT_EQ(list->QueryInterface(g_KFListPartInterfaceID, nullptr), KRErrBadParameter);
    // The part's other identifiers are still the leaf part's.
    TKRCountedPtr<IKFPart> part;
    EXPECT_EQ(list->QueryInterface(g_KFPartInterfaceID, &part), KRNoErr);
    EXPECT_EQ(part.Get(), list->AsPart());

    // Registered under its name.
    TKRCountedPtr<TKFLeafPart> made;
    // Goes by the class name alone, so it succeeds only if the list part has registered itself
    // with the part registry.
    KFCreateDefaultPart(TKRString255("TKFListPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFListPart");
}

// ---- the 'List' section

TEST(ListPart, DefaultsWriteTheLeafPartsTokensOnly)
{
    TKRCountedPtr<TKFListPart> list = NewList();
    EXPECT_EQ(KFWrittenRecord(list), ListRecord(list, ""));
}

struct TokenCase {
    // The exact text the section gains from the change, line end included.
    const char* line;
    void (*change)(TKFListPart& list);
    // True only for the value that differs from the default, so the same function also shows that
    // a list was left unchanged.
    bool (*check)(TKFListPart& list);
};

// The rows stand in the order in which the section writes its tokens, and a test below relies on
// that. Each row moves one value away from its default: single selection starts true, so its token
// is written as 0, while multiple selection starts false and is written as 1.
const TokenCase kTokenCases[] = {
    {"CelH 20\r\n", [](TKFListPart& l) { l.SetCellHeight(20); },
     [](TKFListPart& l) { return l.GetCellHeight() == 20; }},
    {"Sngl 0\r\n", [](TKFListPart& l) { l.SetSingleSelection(false); },
     [](TKFListPart& l) { return !l.GetSingleSelection(); }},
    {"Mult 1\r\n", [](TKFListPart& l) { l.SetMultipleSelection(true); },
     [](TKFListPart& l) { return l.GetMultipleSelection(); }},
    {"Disj 1\r\n", [](TKFListPart& l) { l.SetDisjointSelection(true); },
     [](TKFListPart& l) { return l.GetDisjointSelection(); }},
    {"Cust 1\r\n", [](TKFListPart& l) { l.SetCustomDraw(true); },
     [](TKFListPart& l) { return l.GetCustomDraw(); }},
    {"DrgC 1\r\n", [](TKFListPart& l) { l.SetDragCells(true); },
     [](TKFListPart& l) { return l.GetDragCells(); }},
    {"DDrp 1\r\n", [](TKFListPart& l) { l.SetDragAndDrop(true); },
     [](TKFListPart& l) { return l.GetDragAndDrop(); }},
    {"FilP 0\r\n", [](TKFListPart& l) { l.SetFillParent(false); },
     [](TKFListPart& l) { return !l.GetFillParent(); }},
    {"LCrs 1\r\n", [](TKFListPart& l) { l.SetShowsCursorLine(true); },
     [](TKFListPart& l) { return l.GetShowsCursorLine(); }},
};

TEST(ListPart, EachChangeFromTheDefaultsWritesItsOneToken)
{
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.line);
        TKRCountedPtr<TKFListPart> list = NewList();
        c.change(*list);
        EXPECT_EQ(KFWrittenRecord(list), ListRecord(list, c.line));
        // Read back, only that value differs from a new list's.
        TKRCountedPtr<TKFListPart> back = ReadList(KFWrittenRecord(list));
        ASSERT_TRUE(back);
        EXPECT_TRUE(c.check(*back));
        // Rows are told apart by address, so the inner loop has to walk the same table. The other
        // eight values must still be at their defaults; turning on multiple selection, for
        // instance, must not turn off single selection.
        for (const TokenCase& other : kTokenCases)
            if (&other != &c) {
                EXPECT_FALSE(other.check(*back)) << other.line;
            }
    }
}

TEST(ListPart, TokensInAnyOrderReadBackAndWriteInTheTablesOrder)
{
    // Serves only to supply the leaf tokens for the record that is read.
    TKRCountedPtr<TKFListPart> plain = NewList();
    std::string reversed, ordered;
    for (const TokenCase& c : kTokenCases) {
        // Putting each line in front turns the table round, so LCrs is read first and CelH last,
        // while the other string collects the lines in table order.
        reversed = c.line + reversed;
        ordered += c.line;
    }
    TKRCountedPtr<TKFListPart> list = ReadList(ListRecord(plain, reversed));
    ASSERT_TRUE(list);
    for (const TokenCase& c : kTokenCases)
        EXPECT_TRUE(c.check(*list)) << c.line;
    // The flags are stored as read: the cursor line's idle interval waits for the focus.
    EXPECT_EQ(list->GetIdleInterval(), KFNeverIdle);
    EXPECT_EQ(KFWrittenRecord(list), ListRecord(list, ordered));
    // And once more: the text does not drift.
    TKRCountedPtr<TKFListPart> again = ReadList(KFWrittenRecord(list));
    ASSERT_TRUE(again);
    EXPECT_EQ(KFWrittenRecord(again), KFWrittenRecord(list));
}

TEST(ListPart, OlderRecordsColoursComeBackAsTheyWereRead)
{
    // The nested blocks end at their closing brace without a line end. The record adds the
    // separators itself, so what is kept can be compared with the block plus a single CR.
    const std::string background = "BClr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}";
    const std::string selection = "SClr {\r\nRedT 65535\r\nGrnT 0\r\nBluT 4096\r\n}";
    TKRCountedPtr<TKFListPart> plain = NewList();
    TKRCountedPtr<TKFListPart> list =
        ReadList(ListRecord(plain, background + "\r\nMult 1\r\n" + selection + "\r\nCelH 18\r\n"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->GetMultipleSelection());
    EXPECT_EQ(list->GetCellHeight(), 18);
    // The leaf part keeps them as it keeps every key no class level knows: the text as
    // read and a CR each, written after its own tokens.
    const std::string kept = background + "\r" + selection + "\r";
    EXPECT_EQ(std::string(list->GetKeptTokenText().GetCString()), kept);
    const std::string written = KFWrittenRecord(list);
    EXPECT_EQ(written, ListRecord(list, "CelH 18\r\nMult 1\r\n"));
    // The comparison before this takes its leaf tokens from the same part. This search pins the
    // place of the kept text on its own: after the last leaf token and before the list's first
    // one.
    EXPECT_NE(written.find("PVrs 1\r\n" + kept + "CelH 18"), std::string::npos) << written;
    TKRCountedPtr<TKFListPart> again = ReadList(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::string(again->GetKeptTokenText().GetCString()), kept);
    EXPECT_EQ(KFWrittenRecord(again), written);
}

TEST(ListPart, CellHeightsOutsideTheRangeNeitherDivideByZeroNorOverflow)
{
    TKRCountedPtr<TKFListPart> plain = NewList();
    for (const char* height : {"0", "-40"}) {
        SCOPED_TRACE(height);
        TKRCountedPtr<TKFListPart> list =
            ReadList(ListRecord(plain, std::string("CelH ") + height + "\r\n"));
        ASSERT_TRUE(list);
        // Zero and negative heights are raised to 1 on reading, and SetCellHeight below does the
        // same, so neither way in can leave a zero divisor.
        EXPECT_EQ(list->GetCellHeight(), 1);
        // Hit tests divide by it.
        list->InsertCells(0, 3, false);
        // With a height of 1 and no cursor line, each cell covers one unit, so y 2 falls in cell
        // 2.
        EXPECT_EQ(list->GetCellIndexAt(2), 2);
    }
    TKRCountedPtr<TKFListPart> list = NewList();
    list->SetCellHeight(0);
    EXPECT_EQ(list->GetCellHeight(), 1);

    // A height at the end of the range: the cells stop at the end of the coordinates.
    TKRCountedPtr<TKFListPart> tall = ReadList(ListRecord(plain, "CelH 2147483647\r\nLCrs 1\r\n"));
    ASSERT_TRUE(tall);
    // The cursor line normally adds 3 to the cell height. Here that sum would pass the largest
    // int32_t, so the pitch stays at the limit.
    EXPECT_EQ(tall->GetPitch(), INT32_MAX);
    tall->SetBounds(TKRRect(0, 0, 100, 0), false, false);
    tall->InsertCells(0, 3, false);
    TKRPoint size;
    tall->GetSize(size);
    // Three cells of this pitch would need about three times the range, so the height stops at the
    // limit too.
    EXPECT_EQ(size.y, INT32_MAX);
    TKRRect r;
    tall->GetCellRect(2, r);
    // Top and bottom both stop at the limit, which leaves cell 2 with an empty rectangle rather
    // than one that wraps round to negative coordinates.
    EXPECT_EQ(R(r), R(TKRRect(0, INT32_MAX, 100, INT32_MAX)));
    EXPECT_EQ(tall->GetCellIndexAt(100), 0);
    // Cell 0 starts 3 below the top, so even the last coordinate lies less than one full pitch
    // into the list and still belongs to cell 0.
    EXPECT_EQ(tall->GetCellIndexAt(INT32_MAX), 0);
    KFTestContext context;
    tall->DrawContent(&context, TKRRect(0, 0, 100, 100));
    // Cells 1 and 2 start at the far end of the coordinates, outside the 100 high update, so they
    // add no erase of their own.
    EXPECT_EQ(context.Count("EraseRect"), 2) << "the update and cell 0";
}

// ---- geometry

struct HitCase {
    bool cursorLine;
    int32_t y;
    int32_t cell;
    // Whether y lies in the upper half of the cell's share of the list.
    bool upper;
};

TEST(ListPart, CellsAndHitTestsShareTheCursorLinesGap)
{
    TKRCountedPtr<TKFListPart> list = NewList();
    list->SetFillParent(false);
    list->SetBounds(TKRRect(0, 0, 120, 0), false, false);
    list->InsertCells(0, 3, false);
    TKRRect r;
    list->GetCellRect(0, r);
    EXPECT_EQ(R(r), R(TKRRect(0, 0, 120, 16)));
    list->GetCellRect(5, r); // past the end: where it would be
    EXPECT_EQ(R(r), R(TKRRect(0, 80, 120, 96)));

    // From here the pitch is 19, the 16 of the cell plus a gap of 3 above it. Cell n starts at 3 +
    // 19n, so cell 1 runs from 22 to 38.
    list->SetShowsCursorLine(true);
    list->GetCellRect(0, r);
    EXPECT_EQ(R(r), R(TKRRect(0, 3, 120, 19)));
    list->GetCellRect(1, r);
    EXPECT_EQ(R(r), R(TKRRect(0, 22, 120, 38)));
    TKRRect below0;
    // A negative index is answered with the rectangle of cell 0, not with one above the list.
    list->GetCellRect(-1, below0);
    list->GetCellRect(0, r);
    EXPECT_EQ(R(below0), R(r));

    // The results agree with (y - 3) / 19 with the cursor line and y / 16 without it. For y 40, 37
    // / 19 gives cell 1 with 18 left over, the lower half. For y 8 the remainder is exactly half
    // of 16 and already counts as lower. For y -20 the expected -1 is the quotient cut toward
    // zero; rounding down would give -2.
    const HitCase cases[] = {
        {true, 20, 0, false}, {true, 10, 0, true},  {true, 2, 0, true},    {true, 22, 1, true},
        {true, 40, 1, false}, {true, 41, 2, true},  {false, 16, 1, true},  {false, 15, 0, false},
        {false, 7, 0, true},  {false, 8, 0, false}, {false, 100, 6, true}, {false, -20, -1, true},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << (c.cursorLine ? " with" : " without"));
        list->SetShowsCursorLine(c.cursorLine);
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails.
        bool upper = !c.upper;
        EXPECT_EQ(list->GetCellIndexAt(c.y, &upper), c.cell);
        EXPECT_EQ(upper, c.upper);
    }
    // The cursor line is the gap above its cell.
    list->SetShowsCursorLine(true);
    list->SelectCell(1, true, false);
    EXPECT_EQ(list->GetCursorPosition(), 1);
    // Cell 1 starts at 22, so its gap takes the 3 units from 19.
    EXPECT_EQ(R(list->GetCursorLineRect()), R(TKRRect(0, 19, 120, 22)));
}

TEST(ListPart, TheHeightFollowsTheCellsAndThePitch)
{
    TKRCountedPtr<TKFListPart> list = NewList();
    list->SetFillParent(false);
    list->SetBounds(TKRRect(5, 7, 105, 57), false, false);
    TKRPoint size;
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(100, 50)) << "an empty list keeps the height it is given";
    list->InsertCells(0, 3, false);
    list->GetSize(size);
    // Three cells of 16 replace the 50 given above. The width of 100 is left alone.
    EXPECT_EQ(size, TKRPoint(100, 48));
    list->SetCellHeight(20);
    list->GetSize(size);
    EXPECT_EQ(size.y, 60);
    // The cursor line's pitch counts once the height is fitted again.
    list->SetShowsCursorLine(true);
    list->AdjustHeightToCells();
    list->GetSize(size);
    // Three times the pitch of 23, that is 20 for the cell and 3 for its gap; there is no extra
    // gap below the last cell.
    EXPECT_EQ(size.y, 69);
    // A count of -1 means all cells. The height then falls to 0, unlike that of the new list
    // above, which kept its 50 because no cells had been taken from it.
    list->RemoveCells(0, -1, false);
    list->GetSize(size);
    EXPECT_EQ(size.y, 0);
    TKRPoint position;
    list->GetPosition(position);
    // Through all these changes only the bottom edge has moved; the top left corner is where
    // SetBounds put it.
    EXPECT_EQ(position, TKRPoint(5, 7));
}

// The parent 200 x 300; the list at (10, 20) in it.
struct FillCase {
    const char* name;
    bool fill;
    // Holds the list to the left edge, which keeps fill-parent from widening it.
    bool stickLeft;
    int32_t cells;
    TKRRect bounds;
};

TEST(ListPart, FillParentMakesTheListAtLeastAsTallAsItsParentAndAsWide)
{
    // Filling takes the parent's full 200 x 300 without subtracting the list's own position, so
    // the right edge is 10 + 200 = 210 and the bottom 20 + 300 = 320. Thirty cells need 480, more
    // than 300, and end at 500. Two cells without filling need 32 and end at 52.
    const FillCase cases[] = {
        {"empty, fill", true, false, 0, TKRRect(10, 20, 210, 320)},
        {"empty, no fill", false, false, 0, TKRRect(10, 20, 60, 70)},
        {"few cells, fill", true, false, 2, TKRRect(10, 20, 210, 320)},
        {"many cells, fill", true, false, 30, TKRRect(10, 20, 210, 500)},
        {"few cells, no fill", false, false, 2, TKRRect(10, 20, 60, 52)},
        {"held to the left keeps its width", true, true, 2, TKRRect(10, 20, 60, 320)},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFNodePart> parent;
        TKFNodePart::Create(parent);
        parent->SetBounds(TKRRect(0, 0, 200, 300), false, false);
        TKRCountedPtr<TKFListPart> list = NewList();
        // Filling is on by default. It is turned off while the list is set up and set to the
        // case's value only after the cells are in, so the setter itself has to bring the bounds
        // up to date.
        list->SetFillParent(false);
        TKFConstraints held;
        held.stickLeft = c.stickLeft;
        list->SetConstraints(held);
        list->SetBounds(TKRRect(10, 20, 60, 70), false, false);
        parent->AddChild(list);
        list->InsertCells(0, c.cells, false);
        list->SetFillParent(c.fill);
        TKRRect bounds;
        list->GetBoundsInParent(bounds);
        EXPECT_EQ(R(bounds), R(c.bounds));
    }
    // Without a parent a fill-parent list is given the taller of the bounds and its
    // cells; fitting to the cells gives it theirs.
    TKRCountedPtr<TKFListPart> alone = NewList();
    alone->SetBounds(TKRRect(0, 0, 50, 100), false, false);
    TKRPoint size;
    alone->GetSize(size);
    EXPECT_EQ(size, TKRPoint(50, 100));
    alone->InsertCells(0, 2, false);
    alone->GetSize(size);
    EXPECT_EQ(size, TKRPoint(50, 32));
    alone->SetBounds(TKRRect(0, 0, 50, 100), false, false);
    alone->GetSize(size);
    EXPECT_EQ(size, TKRPoint(50, 100));
    alone->InsertCells(0, 8, false);
    alone->GetSize(size);
    // The 8 new cells join the 2 already there: 10 times 16 is 160.
    EXPECT_EQ(size, TKRPoint(50, 160));
}

TEST(ListPart, AParentsNewSizeFitsTheListToItsCellsFirst)
{
    TKRCountedPtr<TKFNodePart> parent;
    TKFNodePart::Create(parent);
    parent->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    TKRCountedPtr<TKFListPart> list = NewList();
    parent->AddChild(list);
    list->InsertCells(0, 3, false);
    TKRPoint size;
    list->GetSize(size);
    // The three cells need only 48, so the parent's height of 100 decides.
    EXPECT_EQ(size, TKRPoint(200, 100));
    parent->SetBounds(TKRRect(0, 0, 250, 400), false, true);
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(250, 400));
    // The list is 400 high at this point. If that height were weighed against the parent's 30, the
    // list could not shrink again; fitted to its cells first, it has 48, which is more than 30 and
    // becomes the result.
    parent->SetBounds(TKRRect(0, 0, 150, 30), false, true);
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(150, 48));
}

// ---- cells

std::vector<uint8_t> Flags(TKFListPart& list)
{
    // In these bytes 2 stands for enabled and 1 for selected, so 3 is an enabled, selected cell
    // and 0 a disabled one.
    std::vector<uint8_t> flags;
    for (int32_t i = 0; i < list.GetCellCount(); ++i)
        flags.push_back(list.GetCellFlags(i));
    return flags;
}

// Five cells, cell 1 selected and cell 3 disabled: 2 3 2 0 2.
TKRCountedPtr<TKFListPart> FiveCells()
{
    TKRCountedPtr<TKFListPart> list = NewList();
    list->SetFillParent(false);
    EXPECT_EQ(list->InsertCells(0, 5, false), KRNoErr);
    // Also moves the cursor position to 1.
    list->SelectCell(1, true, false);
    list->SetCellEnabled(3, false);
    return list;
}

struct CellsCase {
    const char* name;
    bool insert;
    int32_t at, count;
    // The bytes expected afterwards; their number is the expected cell count as well.
    std::vector<uint8_t> flags;
};

TEST(ListPart, CellsAreInsertedAndRemovedInsideTheList)
{
    // New cells come in enabled and unselected, as 2. A removal count that reaches the number of
    // cells empties the list whatever the start, so 9 from 2 and 5 from 4 both leave nothing. A
    // smaller count runs from its start and stops at the end: 4 from 3 takes only cells 3 and 4
    // and leaves 2 3 2.
    const CellsCase cases[] = {
        {"insert at the start", true, 0, 2, {2, 2, 2, 3, 2, 0, 2}},
        {"insert in the middle", true, 2, 1, {2, 3, 2, 2, 0, 2}},
        {"3 at 10 go at the end", true, 10, 3, {2, 3, 2, 0, 2, 2, 2, 2}},
        {"remove all with -1", false, 0, -1, {}},
        {"remove 9 of 5 from 2: all", false, 2, 9, {}},
        {"remove exactly the count", false, 4, 5, {}},
        {"remove 4 from 3 stops at the last cell", false, 3, 4, {2, 3, 2}},
        {"remove 2 from 1", false, 1, 2, {2, 0, 2}},
        {"remove the last", false, 4, 1, {2, 3, 2, 0}},
    };
    for (const CellsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFListPart> list = FiveCells();
        const KRErr result = c.insert ? list->InsertCells(c.at, c.count, false)
                                      : list->RemoveCells(c.at, c.count, false);
        EXPECT_EQ(result, KRNoErr);
        EXPECT_EQ(list->GetCellCount(), static_cast<int32_t>(c.flags.size()));
        EXPECT_EQ(Flags(*list), c.flags);
    }
}

TEST(ListPart, ArgumentsOutsideTheListMoveNoByteOutsideTheFlags)
{
    // A negative start is moved to 0 and the count stays whole: removing 2 from -3 takes cells 0
    // and 1 and leaves 2 0 2. Only -1 stands for all cells, so a count of -2 removes nothing.
    // These calls report no error even when they change nothing.
    const CellsCase cases[] = {
        {"insert a negative count", true, 2, -3, {2, 3, 2, 0, 2}},
        {"insert nothing", true, 2, 0, {2, 3, 2, 0, 2}},
        {"insert before the start", true, -7, 1, {2, 2, 3, 2, 0, 2}},
        {"remove a negative count", false, 1, -2, {2, 3, 2, 0, 2}},
        {"remove nothing", false, 1, 0, {2, 3, 2, 0, 2}},
        {"remove from before the start", false, -3, 2, {2, 0, 2}},
        {"remove past the end", false, 5, 2, {2, 3, 2, 0, 2}},
        {"remove far past the end", false, 1000, 4, {2, 3, 2, 0, 2}},
    };
    for (const CellsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFListPart> list = FiveCells();
        const KRErr result = c.insert ? list->InsertCells(c.at, c.count, false)
                                      : list->RemoveCells(c.at, c.count, false);
        EXPECT_EQ(result, KRNoErr);
        EXPECT_EQ(Flags(*list), c.flags);
    }
}

TEST(ListPart, AnInsertionTheMemoryCannotHoldLeavesTheCellsAsTheyWere)
{
    TKRCountedPtr<TKFListPart> list = FiveCells();
    const std::vector<uint8_t> before = Flags(*list);
    // With the 5 cells already there this total is 2147483637, which still fits in an int32_t,
    // while the total of the next call does not. Both must end in the same error.
    EXPECT_EQ(list->InsertCells(2, 0x7FFFFFF0, true), KRErrOutOfMemory);
    EXPECT_EQ(list->InsertCells(0, 0x7FFFFFFF, true), KRErrOutOfMemory);
    EXPECT_EQ(Flags(*list), before);
    // And the list goes on working.
    EXPECT_EQ(list->InsertCells(5, 1, false), KRNoErr);
    EXPECT_EQ(list->GetCellCount(), 6);
}

TEST(ListPart, ThousandsOfCellsKeepTheirFlagsThroughGrowingAndShrinking)
{
    TKRCountedPtr<TKFListPart> list = NewList();
    // Without this each SelectCell below would clear the selection made before it.
    list->SetMultipleSelection(true);
    // Inserting one cell at a time at the end makes the flags grow in many small steps, not in a
    // single one.
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(list->InsertCells(i, 1, false), KRNoErr);
    for (int32_t i = 0; i < 3000; i += 7)
        list->SelectCell(i, true, false);
    // Take away all but the first 100 cells, then one in the middle.
    list->RemoveCells(100, 2900, false);
    ASSERT_EQ(list->GetCellCount(), 100);
    list->RemoveCells(50, 1, false);
    ASSERT_EQ(list->GetCellCount(), 99);
    for (int32_t i = 0; i < 99; ++i) {
        // Cells from 50 on have moved down by one. Cell 55 now was cell 56, a multiple of 7, and
        // must still be selected.
        const int32_t original = i < 50 ? i : i + 1;
        EXPECT_EQ(list->IsCellSelected(i), original % 7 == 0) << i;
    }
}

TEST(ListPart, SelectionFollowsItsModeAndNeverTouchesADisabledCell)
{
    TKRCountedPtr<TKFListPart> list = FiveCells();
    int32_t first = 0, last = 0;
    list->GetSelectionRange(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);

    // Single selection: a second cell takes the selection over; the cursor follows.
    list->SelectCell(4, true, false);
    EXPECT_FALSE(list->IsCellSelected(1));
    EXPECT_TRUE(list->IsCellSelected(4));
    EXPECT_EQ(list->GetCursorPosition(), 4);
    // Multiple selection keeps both.
    list->SetMultipleSelection(true);
    list->SelectCell(0, true, false);
    list->GetSelectionRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    // The index goes in as the place to search from and comes back as the cell found. A negative
    // start searches from the beginning of the list.
    int32_t next = 1;
    EXPECT_TRUE(list->FindNextSelected(next));
    EXPECT_EQ(next, 4);
    next = -5;
    EXPECT_TRUE(list->FindNextSelected(next));
    EXPECT_EQ(next, 0);

    // The disabled cell: not by SelectCell, SetAllSelected, quietly or by value.
    list->SelectCell(3, true, false);
    list->SetAllSelected(true, false);
    list->SetCellSelectedQuietly(3, true);
    const int32_t three = 3;
    list->SetValue(&three, KFValueTypeInt32, false, false);
    EXPECT_FALSE(list->IsCellSelected(3));
    // Selects the enabled cells again, so the comparison does not depend on what SetValue left of
    // their selection.
    list->SetAllSelected(true, false);
    EXPECT_EQ(Flags(*list), (std::vector<uint8_t>{3, 3, 3, 0, 3}));
    // Disabling a selected cell deselects it; enabling leaves it unselected.
    list->SetCellEnabled(2, false);
    // The byte was 3; disabling clears both bits, so there is no selection to return when the cell
    // is enabled again.
    EXPECT_EQ(list->GetCellFlags(2), 0);
    list->SetCellEnabled(2, true);
    EXPECT_EQ(list->GetCellFlags(2), 2);
    // A disabled cell cannot be deselected either.
    TKRCountedPtr<FlagsList> odd;
    TKRCountedPtrOut<FlagsList>(&odd).AdoptNew(new FlagsList);
    odd->InsertCells(0, 1, false);
    // Selected but not enabled is a state SetCellEnabled does not leave behind, since it deselects
    // as it disables. The byte is therefore set directly.
    odd->SetCellFlags(0, 1);
    odd->SetAllSelected(false, false);
    odd->SelectCell(0, false, false);
    EXPECT_EQ(odd->GetCellFlags(0), 1);

    // Outside the list nothing changes.
    const std::vector<uint8_t> before = Flags(*list);
    list->SelectCell(-1, true, false);
    // Five cells have the indexes 0 to 4, so this is the first one outside.
    list->SelectCell(5, true, false);
    list->SetCellEnabled(7, false);
    EXPECT_EQ(Flags(*list), before);
}

TEST(ListPart, TheSelectedBitLeavesTheOtherBitsAlone)
{
    TKRCountedPtr<FlagsList> list;
    TKRCountedPtrOut<FlagsList>(&list).AdoptNew(new FlagsList);
    list->InsertCells(0, 2, false);
    // The enabled bit and one further bit, 2 + 4. Setting the selected bit gives 7 and clearing it
    // gives 6 again; the call returns the byte as it then stands.
    list->SetCellFlags(1, 6);
    EXPECT_EQ(list->SetCellSelectedBit(1, true), 7);
    EXPECT_EQ(list->SetCellSelectedBit(1, false), 6);
    EXPECT_EQ(list->SetCellSelectedBit(1, false), 6);
    EXPECT_EQ(list->GetCellFlags(0), 2);
    EXPECT_EQ(list->SetCellSelectedBit(2, true), 0) << "outside the list";
}

// ---- in a window: invalidation, the value and the messages

class ListInWindow : public KFListFixture {};

TEST_F(ListInWindow, SelectingBroadcastsAndInvalidatesTheCellAndTheCursorLines)
{
    list->InsertCells(0, 6, false);
    list->SelectCell(2, true, false);
    // Selecting cell 2 was only preparation. Messages and rectangles are cleared so that the
    // counts below belong to the next call alone.
    owner->Clear();
    window->invalidated.clear();
    list->SelectCell(4, true, true);
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 1);
    // The old cell (by SetAllSelected) and the new one, in root coordinates.
    ASSERT_EQ(window->invalidated.size(), 2u);
    // The list's top is at 20 in the window, so cell 2 starts at 20 + 2 * 16 = 52 and cell 4 at 20
    // + 4 * 16 = 84.
    EXPECT_EQ(R(window->invalidated[0]), R(TKRRect(10, 52, 210, 68)));
    EXPECT_EQ(R(window->invalidated[1]), R(TKRRect(10, 84, 210, 100)));
    // Asking again for what is so changes nothing and tells nobody.
    owner->Clear();
    window->invalidated.clear();
    list->SelectCell(4, true, true);
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 0);
    EXPECT_TRUE(window->invalidated.empty());

    // With the cursor line, its old and new gaps too.
    list->SetShowsCursorLine(true);
    list->AdjustHeightToCells();
    window->invalidated.clear();
    // With false as the last argument the cells themselves are not invalidated, which leaves just
    // the two gaps. At a pitch of 19 the old one starts at 20 + 4 * 19 = 96 and the new one at 20
    // + 19 = 39.
    list->SelectCell(1, true, false);
    ASSERT_EQ(window->invalidated.size(), 2u);
    EXPECT_EQ(R(window->invalidated[0]), R(TKRRect(10, 96, 210, 99)));
    EXPECT_EQ(R(window->invalidated[1]), R(TKRRect(10, 39, 210, 42)));
}

TEST_F(ListInWindow, TheValueIsTheFirstSelectedCell)
{
    list->InsertCells(0, 4, false);
    // Starts at a value no answer here can have, so the -1 for an empty selection has to be
    // written by the call.
    int32_t value = 99;
    list->GetValue(&value, KFValueTypeInt32);
    EXPECT_EQ(value, -1);
    list->SetMultipleSelection(true);
    list->SelectCell(3, true, false);
    // Selected after cell 3, yet it becomes the value: first means the lowest index, not the
    // earliest choice.
    list->SelectCell(1, true, false);
    list->GetValue(&value, KFValueTypeInt32);
    EXPECT_EQ(value, 1);

    // Without notify: only that cell, quietly, the whole part invalidated.
    owner->Clear();
    window->invalidated.clear();
    const int32_t two = 2;
    list->SetValue(&two, KFValueTypeInt32, true, false);
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 0);
    ASSERT_FALSE(window->invalidated.empty());
    // Four cells of 16 below the top at 20 reach 84. Only the last rectangle is checked, so others
    // may come before it.
    EXPECT_EQ(R(window->invalidated.back()), R(TKRRect(10, 20, 210, 84)));
    // With notify: SelectCell, which keeps the others of a multiple selection.
    const int32_t zero = 0;
    list->SetValue(&zero, KFValueTypeInt32, false, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(owner->Count(KFPartMessageValueChanged), 1);
    // Other values and other types change nothing.
    for (int32_t bad : {-1, 4, 1000})
        list->SetValue(&bad, KFValueTypeInt32, true, true);
    // Cell 1 exists and is not selected, so converting this number would show in the selection;
    // the value type alone has to turn it away.
    const float f = 1.0f;
    list->SetValue(&f, KFValueTypeReal32, true, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 2}));
}

TEST_F(ListInWindow, TheOwnerHearsOfDoubleClicksMovesAndDragsWithTheListsState)
{
    list->SetPartID(KFCode("lst1"));
    list->InsertCells(0, 4, false);
    window->SetActiveState(true);
    // The messages carry the window's and the focus's state at the time they are sent, so both are
    // set before the calls. The clear after this drops anything these changes sent.
    KFSetFirstResponder(list);
    owner->Clear();

    list->HandleDoubleClick(TKRPoint(3, 4), 2);
    list->NotifyCellChanged(1, 3);
    list->StartCellDrag(TKRRect(0, 16, 200, 32), 1, TKRPoint(12, 19));
    ASSERT_EQ(owner->messages.size(), 3u);
    for (const KFSeenListMessage& m : owner->messages) {
        EXPECT_EQ(m.partID, int32_t(KFCode("lst1")));
        EXPECT_EQ(m.list, list.Get());
        EXPECT_EQ(m.sender, list->AsResponder());
        EXPECT_EQ(m.context, nullptr);
        EXPECT_EQ(m.windowActive, 1);
        EXPECT_EQ(m.firstResponder, 1);
    }
    EXPECT_EQ(owner->messages[0].kind, KFListCellDoubleClicked);
    EXPECT_EQ(owner->messages[0].cell, 2);
    EXPECT_EQ(owner->messages[1].kind, KFListCellMoved);
    EXPECT_EQ(owner->messages[1].cell, 1);
    // Which member of argument is read depends on the kind: the new position for a move, the mouse
    // point for a drag out.
    EXPECT_EQ(owner->messages[1].argument.position, 3);
    EXPECT_EQ(owner->messages[2].kind, KFListCellDraggedOut);
    EXPECT_EQ(R(owner->messages[2].cellRect), R(TKRRect(0, 16, 200, 32)));
    EXPECT_EQ(owner->messages[2].argument.mouse.x, 12);
    EXPECT_EQ(owner->messages[2].argument.mouse.y, 19);

    // Another first responder and an inactive window are told as they are.
    KFSetFirstResponder(nullptr);
    window->SetActiveState(false);
    owner->Clear();
    list->HandleDoubleClick(TKRPoint(3, 4), 0);
    ASSERT_EQ(owner->messages.size(), 1u);
    EXPECT_EQ(owner->messages[0].windowActive, 0);
    EXPECT_EQ(owner->messages[0].firstResponder, 0);
}

TEST_F(ListInWindow, ARevealGoesUpTheChainWithEndPreferencesForFalseStarts)
{
    struct Reveal {
        // Held by value, because the request carries only a pointer and nothing here promises that
        // its rectangle outlives the call.
        TKRRect rect;
        int32_t horizontalEnd, verticalEnd;
    };
    std::vector<Reveal> seen;
    class Revealer : public TKFNodePart {
    public:
        // A local class cannot use the local variables of the function around it, so it gets the
        // vector through a pointer, which must be set before the first reveal arrives.
        std::vector<Reveal>* seen = nullptr;
        uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
        {
            if (code == KFPartMessageRevealRect && data) {
                const auto* r = reinterpret_cast<const KFRevealRequest*>(data);
                seen->push_back({*r->rect, r->horizontalEnd, r->verticalEnd});
            }
            // The message is recorded and still passed to the base class, so its normal handling
            // is kept.
            return TKFNodePart::HandleMessage(code, sender, data);
        }
    };
    TKRCountedPtr<Revealer> revealer;
    TKRCountedPtrOut<Revealer>(&revealer).AdoptNew(new Revealer);
    revealer->seen = &seen;
    revealer->SetBounds(TKRRect(5, 5, 100, 100), false, false);
    owner->AddChild(revealer);
    TKRCountedPtr<TKFListPart> inner = NewList();
    inner->SetBounds(TKRRect(2, 3, 50, 50), false, false);
    revealer->AddChild(inner);
    inner->RevealRect(TKRRect(0, 16, 48, 32), true, false);
    inner->RevealRect(TKRRect(1, 1, 2, 2), false, true);
    ASSERT_EQ(seen.size(), 2u);
    // Root coordinates: window, owner (10, 20), revealer (5, 5), list (2, 3).
    EXPECT_EQ(R(seen[0].rect), R(TKRRect(17, 44, 65, 60)));
    // The flags arrive inverted. The first call passed true and false and gives 0 and 1; the
    // second passed false and true and gives 1 and 0.
    EXPECT_EQ(seen[0].horizontalEnd, 0);
    EXPECT_EQ(seen[0].verticalEnd, 1);
    EXPECT_EQ(seen[1].horizontalEnd, 1);
    EXPECT_EQ(seen[1].verticalEnd, 0);
}

TEST_F(ListInWindow, RemovingRedrawsTheOldAreaAndKeepsTheCursorInTheList)
{
    list->SetShowsCursorLine(true);
    // The cursor line is already on, so the height is fitted with the pitch of 19: six cells take
    // 114 and the list ends at 134.
    list->InsertCells(0, 6, false);
    list->SelectCell(5, true, false);
    EXPECT_EQ(list->GetCursorPosition(), 5);
    window->invalidated.clear();
    list->RemoveCells(1, 3, true);
    EXPECT_EQ(list->GetCellCount(), 3);
    // Position 5 is brought down to the new cell count of 3, one past the last cell. It is not
    // shifted by the number removed, which would give 2.
    EXPECT_EQ(list->GetCursorPosition(), 3);
    // The new bounds, and the strip the list left.
    bool strip = false, whole = false;
    for (const TKRRect& r : window->invalidated) {
        strip = strip || R(r) == R(TKRRect(10, 77, 210, 134));
        whole = whole || R(r) == R(TKRRect(10, 20, 210, 77));
    }
    EXPECT_TRUE(strip);
    EXPECT_TRUE(whole);
}

} // namespace kflistparttest
