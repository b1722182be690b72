// The hierarchical list: its defaults and registration, the 'CLst' section byte for byte
// and malformed, the identifiers as items are appended, inserted and removed, the
// selection's rules and the selection naming its items through those changes, the
// expanded items, the size, and the drawing into a recording context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KFHierarchicalListTestSupport.h"
#include "KRException.h"
#include "KRstrstream.h"
#include "lists/KFHierarchicalListPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/StreamTestSupport.h"

namespace kfhierarchicallistparttest {

using namespace kfhlisttest;

// Gives the list's own section text without the part record around it, so a test can compare the
// tokens apart from the envelope.
std::string SectionTokens(TKFHierarchicalListPart* list)
{
    TKRstrstream out(KRTranscoderUTF8);
    list->WriteTokens(out);
    return WrittenText(out);
}

// Wraps the tokens in a 'CLst' block with CRLF line ends, inside the record of the class. Both the
// reading and the writing tests go through it, so the two directions are held to one layout.
std::string Record(const std::string& ownTokens)
{
    return KFPartRecord("TKFHierarchicalListPart", "CLst {\r\n" + ownTokens + "}\r\n");
}

// The downcast is static and rests on the class name that Record puts in. EXPECT_TRUE does not
// stop the test, and a null pointer passes through the cast as null, so each caller asserts the
// result before using it.
TKRCountedPtr<TKFHierarchicalListPart> ReadList(const std::string& ownTokens)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(Record(ownTokens));
    EXPECT_TRUE(part);
    return TKRCountedPtr<TKFHierarchicalListPart>(
        static_cast<TKFHierarchicalListPart*>(part.Get()));
}

// Copies the starts into a vector, which gtest can compare and print. The copy is a snapshot:
// later changes to the columns do not show in it.
std::vector<int32_t> Starts(const TKFHierarchicalListPart* list)
{
    const TKRArray<int32_t>& starts = list->GetColumnStarts();
    return std::vector<int32_t>(starts.GetStorage(), starts.GetStorage() + starts.GetCount());
}

// Identifiers for the operations that take an array.
class IdArray {
public:
    // Meant as a temporary in a call: the conversion below hands out a reference to the member,
    // which lives only to the end of the full expression.
    IdArray(std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids)
            fIds.Append(id);
    }
    operator const TKRArray<uint32_t>&() const { return fIds; }

private:
    TKRArray<uint32_t> fIds;
};

// root(A(a b c) B(d) C)
const std::vector<Line> kSmallTree = {
    {0, {"root"}}, {1, {"A"}}, {2, {"a"}}, {2, {"b"}},
    {2, {"c"}},    {1, {"B"}}, {2, {"d"}}, {1, {"C"}},
};

class HierarchicalList : public Fixture {};

// ---- defaults and registration

TEST_F(HierarchicalList, ANewPartHasTheDefaults)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    EXPECT_STREQ(list->GetClassName(), "TKFHierarchicalListPart");
    EXPECT_EQ(list->GetSectionKey(), KFCode("CLst"));
    EXPECT_EQ(list->GetRoot(), nullptr);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
    // A new part has one column, starting at 25, which leaves room at the left for the expander
    // images.
    EXPECT_EQ(Starts(list), std::vector<int32_t>({25}));
    EXPECT_FALSE(list->GetDrawColumnLines());
    EXPECT_FALSE(list->GetSelfDrop());
    EXPECT_EQ(list->GetDragFlavor(), KFCode("CLst"));
    // The four expanders, found in the current file at their own size.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->GetImage(i).GetImageID(), 12100 + i);
        ASSERT_TRUE(list->GetImage(i).HasImage());
        TKRRect bounds;
        list->GetImage(i).GetImageBounds(bounds);
        EXPECT_EQ(bounds, TKRRect(0, 0, KFHierarchicalExpanders[i].width,
                                  KFHierarchicalExpanders[i].height));
    }

    TKRCountedPtr<TKFLeafPart> byName;
    KFCreateDefaultPart(TKRString255("TKFHierarchicalListPart"), 0, &byName, true);
    ASSERT_TRUE(byName);
    EXPECT_STREQ(byName->GetClassName(), "TKFHierarchicalListPart");
    // The class name is only a string the part reports; the cast proves that the registry made an
    // object of the real type.
    EXPECT_NE(dynamic_cast<TKFHierarchicalListPart*>(byName.Get()), nullptr);
    // This part was created through the registry and not by List(), so the test closes it itself.
    byName->Close();
}

TEST_F(HierarchicalList, ACommandKeyIsNeitherTakenNorPassedOnAndNoneRaises)
{
    TKRCountedPtr<Owner> owner = MakeOwner();
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    owner->AddChild(list);
    // The items take their identifiers in tree order, parents before children: root 0, A 1, a 2, b
    // 3, c 4, B 5, d 6, C 7. The tests that use this tree name items by these numbers.
    Build(list, kSmallTree);
    TKRPlatformEvent event;
    event.character = 31; // the down arrow
    // False says the list did not take the key, and the owner's counter staying at 0 says the list
    // did not hand it up either. Both are checked because the answer alone would not tell them
    // apart.
    EXPECT_FALSE(list->HandleCommandKey(&event));
    EXPECT_EQ(owner->keys, 0) << "the key went up the chain";
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);

    const RaisedError raised = Raised([&] { list->HandleCommandKey(nullptr); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, "krf/KFHierarchicalListPart");
    // The line carried by the error is compared exactly, so a change that alters the reported line
    // must change this number as well.
    EXPECT_EQ(raised.line, 406);
}

// ---- the 'CLst' section

TEST_F(HierarchicalList, ANewPartWritesItsFiveKeysEveryTimeAfterTheLeafTokens)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    // All five keys are written even at their default values, and in this order. The text is
    // compared whole, so a new key, another order or a skipped default fails here.
    const std::string own = "NClm 1\r\nCSrt 25\r\nDrwL 0\r\nDrgF CLst\r\nSlfD 0\r\n";
    EXPECT_EQ(SectionTokens(list), KFLeafTokens(list) + own);
    EXPECT_EQ(KFWrittenRecord(list), Record(KFLeafTokens(list) + own));
}

TEST_F(HierarchicalList, ThreeColumnsLinesAndAnotherFlavourRoundTrip)
{
    TKRCountedPtr<TKFHierarchicalListPart> first = List();
    // The leaf's tokens are taken from a fresh part and put before the list's own, the same order
    // in which the part writes them.
    const std::string leaf = KFLeafTokens(first);
    const std::string own = "NClm 3\r\nCSrt 25,100,180\r\nDrwL 1\r\nDrgF Node\r\nSlfD 1\r\n";
    TKRCountedPtr<TKFHierarchicalListPart> list = ReadList(leaf + own);
    ASSERT_TRUE(list);
    Keep(list);
    EXPECT_EQ(Starts(list), std::vector<int32_t>({25, 100, 180}));
    EXPECT_TRUE(list->GetDrawColumnLines());
    EXPECT_TRUE(list->GetSelfDrop());
    EXPECT_EQ(list->GetDragFlavor(), KFCode("Node"));
    // Read, the part is of version 1; the rest comes back as it was.
    EXPECT_EQ(KFWrittenRecord(list), Record(KFLeafTokens(list) + own));
    EXPECT_NE(KFLeafTokens(list).find("PVrs 1\r\n"), std::string::npos);

    // Set through the owner's operations, the same text.
    TKRCountedPtr<TKFHierarchicalListPart> set = List();
    TKRArray<int32_t> starts;
    for (int32_t x : {25, 100, 180})
        starts.Append(x);
    set->SetColumnStarts(starts);
    set->SetDrawColumnLines(true);
    set->SetDragFlavor(KFCode("Node"));
    set->SetSelfDrop(true);
    // This part was never read from a stream, so the leaf tokens of the new part still fit it
    // without any change of version.
    EXPECT_EQ(SectionTokens(set), leaf + own);
}

// NClm resizes the starts and CSrt fills as many as there are then, so the order of the keys
// matters. With 1,2,3 read, a count of 1 keeps {1}, and a count of 2 after it gives {1, 0}: the
// dropped 2 does not come back. The leaf's tokens are left out in these cases, which shows that a
// section may be read without them.
TEST_F(HierarchicalList, CSrtReadsAsManyNumbersAsThereAreColumnsAtThatMoment)
{
    const struct {
        const char* name;
        std::string tokens;
        std::vector<int32_t> starts;
        std::string rest; // what a 'PIDT' that follows left as the part ID, when given
    } cases[] = {
        {"before NClm, one", "CSrt 40\r\n", {40}, ""},
        {"then more columns are zero", "CSrt 40\r\nNClm 3\r\n", {40, 0, 0}, ""},
        {"a count that shrank and grew again",
         "NClm 3\r\nCSrt 1,2,3\r\nNClm 1\r\nNClm 2\r\n",
         {1, 0},
         ""},
        {"no columns", "NClm 0\r\nCSrt \r\n", {}, ""},
        {"negative starts", "NClm 2\r\nCSrt -5,-7\r\n", {-5, -7}, ""},
        {"the leaf's keys still reach it", "NClm 2\r\nPIDT 77\r\nCSrt 9,10\r\n", {9, 10}, "77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFHierarchicalListPart> list = ReadList(c.tokens);
        ASSERT_TRUE(list);
        Keep(list);
        EXPECT_EQ(Starts(list), c.starts);
        // Only the case with a 'PIDT' fills this in. It shows that a leaf key between two of the
        // list's keys is still understood and does not disturb the columns.
        if (!c.rest.empty()) {
            EXPECT_EQ(std::to_string(list->GetPartID()), c.rest);
        }
    }
}

// Each case breaks the section at another point. The last count is 2 to the 30th: at four bytes a
// start that makes 2 to the 32nd bytes, one more than a 32-bit size can express, and it has to end
// as an out-of-memory error.
TEST_F(HierarchicalList, MalformedSectionsRaiseTheirCodes)
{
    const struct {
        const char* name;
        std::string tokens;
        KRErr code;
    } cases[] = {
        {"a negative count", "NClm -1\r\n", KRErrBadFormat},
        {"fewer starts than columns", "NClm 2\r\nCSrt 5\r\n", KRErrBadFormat},
        {"starts cut by the end of the text", "NClm 3\r\nCSrt 5,6", KRErrBadFormat},
        {"a start that is no number", "NClm 2\r\nCSrt 5,x\r\n", KRErrEndOfFile},
        {"a count no address range holds", "NClm 1073741824\r\n", KRErrOutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaisedError raised = Raised([&] {
            // The record is written out here and its closing braces are left off. With Record the
            // text would go on after the tokens, and the case whose starts are cut by the end of
            // the text could not be made.
            TextInput in("PCls {\r\nClsN \"TKFHierarchicalListPart\"\r\nPExt ''''\r\nRClN "
                         "\"TKFHierarchicalListPart\"\r\nCLst {\r\n" +
                         c.tokens);
            TKRCountedPtr<TKFLeafPart> part;
            // The reader may have filled in the part before it raises. Such a part is closed here,
            // and the error is thrown on so that Raised still receives it.
            try {
                KFReadPartFromStream(*in, part);
            } catch (...) {
                if (part)
                    part->Close();
                throw;
            }
            // Reached only when nothing was raised. The part is closed, and the comparison of the
            // code below then reports the missing error.
            if (part)
                part->Close();
        });
        EXPECT_EQ(raised.code, c.code);
        // A starts-with test: rfind from position 0 can match only at the front. The source is
        // compared for the negative count alone; the other cases check just the code.
        if (c.tokens.rfind("NClm -", 0) == 0) {
            EXPECT_EQ(raised.source, "krf/KFHierarchicalListPart");
        }
    }
}

// ---- identifiers

TEST_F(HierarchicalList, AppendingToARootAloneGivesAChildWhateverAsChildSays)
{
    for (const bool asChild : {false, true}) {
        SCOPED_TRACE(asChild);
        TKRCountedPtr<TKFHierarchicalListPart> list = List();
        // The first item becomes the root with identifier 0 whatever asChild says. Here 0 is a
        // real identifier, while for InsertItem below it is the answer when nothing went in.
        EXPECT_EQ(list->AppendItem(Texts({"root"}), true, asChild), 0u);
        EXPECT_EQ(list->AppendItem(Texts({"A"}), true, asChild), 1u);
        EXPECT_EQ(Outline(list), "root:0(A:1)");
    }
}

TEST_F(HierarchicalList, AppendingFollowsTheLastItemOfTheTree)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    list->AppendItem(Texts({"root"}), true, false);
    // A tree has one root, so A goes under it although a sibling was asked for. From then on
    // asChild counts: a goes below A, b beside a, and x below b, each relative to the item
    // appended just before.
    EXPECT_EQ(list->AppendItem(Texts({"A"}), true, false), 1u);
    EXPECT_EQ(list->AppendItem(Texts({"a"}), true, true), 2u);
    EXPECT_EQ(list->AppendItem(Texts({"b"}), false, false), 3u);
    EXPECT_EQ(list->AppendItem(Texts({"x"}), false, true), 4u);
    EXPECT_EQ(Outline(list), "root:0(A:1(a:2 b:3(x:4)))");
    EXPECT_TRUE(TreeIsSound(list));
}

TEST_F(HierarchicalList, InsertingAsChildAndAsSiblingRaisesTheLaterIdentifiers)
{
    // A new item takes the place in tree order where it lands, and every later item moves up by
    // one. As a sibling of A it goes behind A's whole subtree: c has 4, so X gets 5 and B moves
    // from 5 to 6. As A's first child it gets 2, and a moves to 3.
    const struct {
        const char* name;
        bool asChild;
        uint32_t target;
        uint32_t answer;
        const char* outline;
    } cases[] = {
        {"first child of A", true, 1, 2, "root:0(A:1(X:2 a:3 b:4 c:5) B:6(d:7) C:8)"},
        {"after A's subtree", false, 1, 5, "root:0(A:1(a:2 b:3 c:4) X:5 B:6(d:7) C:8)"},
        {"after a", false, 2, 3, "root:0(A:1(a:2 X:3 b:4 c:5) B:6(d:7) C:8)"},
        {"first child of a leaf", true, 6, 7, "root:0(A:1(a:2 b:3 c:4) B:5(d:6(X:7)) C:8)"},
        {"after the last item", false, 7, 8, "root:0(A:1(a:2 b:3 c:4) B:5(d:6) C:7 X:8)"},
        {"the end", true, KFHierarchicalNoItem, 8, "root:0(A:1(a:2 b:3 c:4) B:5(d:6) C:7(X:8))"},
        // The root names the item the search starts from: nothing goes in.
        {"the root", true, 0, 0, "root:0(A:1(a:2 b:3 c:4) B:5(d:6) C:7)"},
        {"an unknown target", false, 99, 0, "root:0(A:1(a:2 b:3 c:4) B:5(d:6) C:7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFHierarchicalListPart> list = List();
        Build(list, kSmallTree);
        ASSERT_EQ(Outline(list), "root:0(A:1(a:2 b:3 c:4) B:5(d:6) C:7)");
        // An answer of 0 means that nothing was inserted: with a root in place, 0 is already
        // taken. The outline is compared as well, so a refused insertion must also leave the tree
        // as it was.
        EXPECT_EQ(list->InsertItem(Texts({"X"}), false, c.asChild, c.target), c.answer);
        EXPECT_EQ(Outline(list), c.outline);
        EXPECT_TRUE(TreeIsSound(list));
    }
}

TEST_F(HierarchicalList, AnUnknownTargetInAGapAnswersZero)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    Build(list, kSmallTree);
    list->RemoveItem(1); // A with three descendants: B is 2, a gap from 3 to 4
    // A had 1 and its descendants 2 to 4. The later items drop by one only, B from 5 to 4, d to 5
    // and C to 6, so that 1, 2 and 3 now name nothing.
    ASSERT_EQ(Outline(list), "root:0(B:4(d:5) C:6)");
    // Both targets lie below B's 4 but belong to no item. An insertion must not settle on the
    // nearest item instead, and FindItem answers null for such numbers.
    EXPECT_EQ(list->InsertItem(Texts({"X"}), false, false, 2), 0u);
    EXPECT_EQ(list->InsertItem(Texts({"X"}), false, false, 1), 0u);
    EXPECT_EQ(Outline(list), "root:0(B:4(d:5) C:6)");
    EXPECT_EQ(list->FindItem(2), nullptr);
    EXPECT_EQ(list->FindItem(3), nullptr);
    EXPECT_EQ(Name(list->FindItem(4)), "B");
}

// Identifiers are unique and rise in tree order, but they need not be consecutive. Code that
// counts items or works out a row from an identifier would go wrong after the first removal of a
// branch.
TEST_F(HierarchicalList, RemovingAnItemWithThreeDescendantsLowersTheLaterIdentifiersByOne)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    Build(list, kSmallTree);
    list->RemoveItem(1);
    // One lower than before, not four: the identifiers keep their order with a gap.
    EXPECT_EQ(Outline(list), "root:0(B:4(d:5) C:6)");
    EXPECT_TRUE(TreeIsSound(list));
    // A leaf in the middle.
    list->RemoveItem(5);
    EXPECT_EQ(Outline(list), "root:0(B:4 C:5)");
    // Nothing has the identifier: nothing changes.
    list->RemoveItem(3);
    list->RemoveItem(77);
    EXPECT_EQ(Outline(list), "root:0(B:4 C:5)");
    // 0 takes everything, and an empty list removes nothing.
    list->RemoveItem(0);
    EXPECT_EQ(list->GetRoot(), nullptr);
    list->RemoveItem(0);
    // With no root there is nothing to search, so any identifier is accepted and ignored.
    list->RemoveItem(4);
    EXPECT_EQ(list->GetRoot(), nullptr);
    // The next item is a new root.
    EXPECT_EQ(list->AppendItem(Texts({"new"}), true, true), 0u);
    EXPECT_EQ(Outline(list), "new:0");
}

// The order is the one in which the items were selected, not that of the tree: 5, 2, 7.
// KFHierarchicalNoItem serves at both ends: passed in it asks for the first item, and as the
// answer it ends the walk.
TEST_F(HierarchicalList, GetNextSelectedItemWalksTheSelectionInItsOrder)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    EXPECT_EQ(list->GetNextSelectedItem(KFHierarchicalNoItem), KFHierarchicalNoItem);
    Build(list, kSmallTree);
    for (uint32_t id : {5u, 2u, 7u})
        list->SelectItem(list->FindItem(id));
    EXPECT_EQ(list->GetNextSelectedItem(KFHierarchicalNoItem), 5u);
    EXPECT_EQ(list->GetNextSelectedItem(5), 2u);
    EXPECT_EQ(list->GetNextSelectedItem(2), 7u);
    EXPECT_EQ(list->GetNextSelectedItem(7), KFHierarchicalNoItem);
    // An identifier that is not selected.
    EXPECT_EQ(list->GetNextSelectedItem(3), KFHierarchicalNoItem);
    // 0 is the root's identifier and is not selected. It must not be taken as a request for the
    // first item.
    EXPECT_EQ(list->GetNextSelectedItem(0), KFHierarchicalNoItem);
}

// ---- the selection

TEST_F(HierarchicalList, ClicksSelectByTheirModifiers)
{
    // The anchor is the last item in the selection. With a selected and 5 clicked, items 3, 4 and
    // 5 are toggled and join behind a. With 3 then 2 selected and 4 clicked, the anchor is 2: b
    // goes off and c comes on, leaving a and c. A range upwards is still added in tree order, as
    // b, c, B after d shows.
    const struct {
        const char* name;
        std::vector<uint32_t> before; // selected in this order
        uint32_t clicked;
        bool shift, control;
        bool changed;
        std::vector<std::string> after;
    } cases[] = {
        {"plain on an unselected item", {2, 6}, 3, false, false, true, {"b"}},
        {"plain on a selected item", {2, 6}, 6, false, false, false, {"a", "d"}},
        {"control selects", {2}, 6, false, true, true, {"a", "d"}},
        {"control deselects", {2, 6}, 2, false, true, true, {"d"}},
        {"control wins over shift", {2}, 6, true, true, true, {"a", "d"}},
        {"shift with nothing selected", {}, 3, true, false, true, {}},
        {"shift on the anchor toggles it", {4, 2}, 2, true, false, true, {"c"}},
        // From the anchor (the last selected) to the clicked item, the anchor left as it
        // is and every other item toggled, hidden ones too.
        {"shift down from the anchor", {2}, 5, true, false, true, {"a", "b", "c", "B"}},
        {"shift up from the anchor", {6}, 3, true, false, true, {"d", "b", "c", "B"}},
        {"shift toggles what was selected", {3, 2}, 4, true, false, true, {"a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFHierarchicalListPart> list = List();
        Build(list, kSmallTree);
        // B's branch is collapsed: its d is hidden, yet a range takes it.
        list->FindItem(1)->expanded = 1;
        for (uint32_t id : c.before)
            list->SelectItem(list->FindItem(id));
        // The answer tells whether the click counted as a change. It is false for a plain click on
        // a selected item, which keeps the whole selection, and true for a shift click with
        // nothing selected although that selects nothing.
        EXPECT_EQ(list->ClickSelect(list->FindItem(c.clicked), c.shift, c.control), c.changed);
        EXPECT_EQ(SelectedNames(list), c.after);
        // The bytes agree with the list.
        std::vector<const THierarchicalListItem*> all;
        // The selection is held twice, as a list of identifiers and as a byte in each item, and
        // the two must agree. Names can stand for items here because no two in this tree are
        // alike.
        Walk(list->GetRoot(), all);
        for (const THierarchicalListItem* item : all) {
            bool listed = false;
            for (const std::string& name : c.after)
                listed = listed || name == Name(item);
            EXPECT_EQ(item->selected != 0, listed) << Name(item);
        }
    }
}

// The selection names the items the user chose whatever comes and goes before and
// among them; a delete command that walks it deletes those.
TEST_F(HierarchicalList, SelectedIdentifiersNameTheSameItemsAfterInsertionsAndRemovals)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    Build(list, kSmallTree);
    for (const char* name : {"d", "b", "C"})
        list->SelectItem(Named(list, name));
    ASSERT_EQ(SelectedNames(list), std::vector<std::string>({"d", "b", "C"}));

    // The stored identifiers have to move with the items. The selection d, b, C is 6, 3, 7 at
    // first; X takes 2, so it must become 7, 4, 8. Left unchanged, 6 would now name B.
    list->InsertItem(Texts({"X"}), false, true, 1); // before everything selected
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"d", "b", "C"}));
    // Y takes 5, right behind b. Only the identifiers after that point rise: d becomes 8 and C 9,
    // while b keeps 4.
    list->InsertItem(Texts({"Y"}), false, false, Named(list, "b")->identifier); // between
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"d", "b", "C"}));
    // Everything after a drops by one, so the selection is now 7, 3, 8.
    list->RemoveItem(Named(list, "a")->identifier); // before them
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"d", "b", "C"}));
    // B goes with d below it. The identifier of d has to leave the selection too, or it would name
    // another item or none; b and C keep their order.
    list->RemoveItem(Named(list, "B")->identifier); // takes the selected d with it
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"b", "C"}));
    list->AppendItem(Texts({"Z"}), false, false);
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"b", "C"}));
    EXPECT_TRUE(TreeIsSound(list));

    // Walking the selection hands out those two and no others.
    std::vector<std::string> walked;
    // Each step looks up the current identifier in the selection to find the one after it, so the
    // loop holds only while the selection is not changed under it.
    for (uint32_t id = list->GetNextSelectedItem(KFHierarchicalNoItem); id != KFHierarchicalNoItem;
         id = list->GetNextSelectedItem(id))
        walked.push_back(Name(list->FindItem(id)));
    EXPECT_EQ(walked, std::vector<std::string>({"b", "C"}));

    // Deselecting all clears exactly them.
    list->DeselectAll();
    std::vector<const THierarchicalListItem*> all;
    Walk(list->GetRoot(), all);
    for (const THierarchicalListItem* item : all)
        EXPECT_EQ(item->selected, 0) << Name(item);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);

    list->SelectItem(Named(list, "Z"));
    // Removing the whole tree must empty the selection as well, since the next root would start
    // again at 0.
    list->RemoveItem(0);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
}

// ---- expansion and size

TEST_F(HierarchicalList, TheHeightIsEighteenAVisibleItem)
{
    // Only the height follows the rows. The width of 200 and the top left corner come from the
    // bounds and must come through each update.
    TKRCountedPtr<TKFHierarchicalListPart> list = List(200);
    list->SetBounds(TKRRect(5, 7, 205, 50), false, false);
    Build(list, kSmallTree);
    TKRPoint size;
    list->GetSize(size);
    // Build leaves the root collapsed, so one row shows. The height of 43 set above has already
    // given way to 18.
    EXPECT_EQ(size, TKRPoint(200, 18)) << "the root alone";
    list->FindItem(0)->expanded = 1;
    // Setting the byte directly does not touch the size; UpdateSize has to be called after it.
    // Root, A, B and C now show, four rows of 18.
    list->UpdateSize();
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(200, 4 * 18));
    // A's children a, b and c add three rows to the four, which makes 126.
    list->FindItem(1)->expanded = 1;
    list->UpdateSize();
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(200, 7 * 18));
    TKRRect bounds;
    list->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 7);
    // Without a tree the height stays.
    list->RemoveItem(0);
    list->GetSize(size);
    EXPECT_EQ(size, TKRPoint(200, 7 * 18));
}

TEST_F(HierarchicalList, ExpandedItemsAreSavedAndRestored)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List();
    Build(list, kSmallTree);
    for (uint32_t id : {0u, 5u, 1u})
        list->FindItem(id)->expanded = 1;
    // A hides below a collapsed parent: not counted.
    list->FindItem(2)->expanded = 1;
    list->FindItem(0)->expanded = 1;
    TKRArray<uint32_t> saved;
    // An entry put in beforehand: the results below do not contain it, so the call must empty the
    // array before filling it.
    saved.Append(99);
    list->GetExpandedItems(saved);
    // The answer is in tree order, not in the order in which the bytes were set. a is listed
    // although it has no children: the byte alone decides.
    EXPECT_EQ(Ids(saved), std::vector<uint32_t>({0, 1, 2, 5}));
    list->FindItem(1)->expanded = 0;
    list->GetExpandedItems(saved);
    // The byte of a is still set, but the walk does not go below a collapsed item, so a drops out
    // together with A.
    EXPECT_EQ(Ids(saved), std::vector<uint32_t>({0, 5}));

    // Everything with children collapses first; names of nothing are passed over.
    list->SetExpandedItems(IdArray({0, 77, 1}));
    std::vector<const THierarchicalListItem*> all;
    Walk(list->GetRoot(), all);
    std::string expanded;
    for (const THierarchicalListItem* item : all)
        if (item->expanded)
            expanded += Name(item) + " ";
    // a has no children: it keeps its byte.
    EXPECT_EQ(expanded, "root A a ");
    TKRPoint size;
    list->GetSize(size);
    // No call of UpdateSize is needed here: SetExpandedItems brings the height up to date itself.
    // The rows are root, A, a, b, c, B and C.
    EXPECT_EQ(size.y, 7 * 18);
}

// The rows below a change move: the whole part is drawn again, not only the strip its
// new size uncovers.
TEST_F(HierarchicalList, ChangesOfTheRowsInvalidateTheWholePart)
{
    TKRCountedPtr<KFFakeWindowPart> window = Window(TKRPoint(0, 0), nullptr);
    TKRCountedPtr<TKFHierarchicalListPart> list = List(200);
    window->AddChild(list);
    Build(list, kSmallTree);
    list->SetExpandedItems(IdArray({0, 1}));
    // The cases run in this order on one list and build on each other: the removal needs the X of
    // the first case. With X gone again the identifiers are back, so 5 in the expand case is B.
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"insert at the top", [&] { list->InsertItem(Texts({"X"}), false, true, 1); }},
        {"remove", [&] { list->RemoveItem(Named(list, "X")->identifier); }},
        {"append", [&] { list->AppendItem(Texts({"Y"}), false, false); }},
        {"expand",
         [&] {
             list->SetExpandedItems(IdArray({0, 1, 5}));
         }},
        {"remove all", [&] { list->RemoveItem(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->invalidated.clear();
        c.change();
        TKRPoint size;
        // The size is read after the change, so the rectangle sought is that of the new height.
        // The part lies at the window's origin, and its own coordinates are therefore the
        // window's.
        list->GetSize(size);
        bool whole = false;
        // One rectangle over the whole part is enough; smaller ones beside it, such as an
        // uncovered strip, do no harm.
        for (const TKRRect& r : window->invalidated)
            whole = whole || r == TKRRect(0, 0, 200, size.y);
        EXPECT_TRUE(whole);
    }
}

TEST_F(HierarchicalList, AnItemsRowIsInvalidatedWhileItIsVisible)
{
    TKRCountedPtr<KFFakeWindowPart> window = Window(TKRPoint(0, 0), nullptr);
    TKRCountedPtr<TKFHierarchicalListPart> list = List(200);
    list->SetPosition(TKRPoint(10, 20), false, false);
    window->AddChild(list);
    Build(list, kSmallTree);
    list->SetExpandedItems(IdArray({0, 1}));
    window->invalidated.clear();
    list->InvalidateItem(Named(list, "b")->identifier);
    ASSERT_EQ(window->invalidated.size(), 1u);
    // b is the fourth visible row, after root, A and a, so its top is at 3 * 18 = 54 in the part.
    // The part's position of (10, 20) is added, as the window is told in its own coordinates.
    EXPECT_EQ(window->invalidated[0], TKRRect(10, 20 + 3 * 18, 210, 20 + 4 * 18));
    window->invalidated.clear();
    list->InvalidateItem(Named(list, "d")->identifier); // below the collapsed B
    list->InvalidateItem(55);
    EXPECT_TRUE(window->invalidated.empty());
}

// ---- drawing

TEST_F(HierarchicalList, EveryVisibleRowIsDrawnWithItsExpanderTextAndHighlight)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List(300);
    Build(list, {{0, {"Top"}},
                 {1, {"Open"}},
                 {2, {"Leaf"}, false},
                 {1, {"Shut"}},
                 {2, {"Hid"}},
                 {1, {"Lone"}}});
    list->SetExpandedItems(IdArray({0, 1}));
    list->SelectItem(Named(list, "Leaf"));
    KRRecordingContext context;
    // The update rectangle is not consulted.
    list->DrawContent(&context, TKRRect(0, 0, 1, 1));
    // A row's top is 18 times its place among the visible rows, and its text starts at 25 plus 10
    // for each level. Leaf, at level 2 in the third row, starts at 45, 36. Hid takes no row, so
    // Lone moves up directly below Shut.
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              std::vector<std::string>({
                  "DrawTextInRect([25 0 300 18], \"Top\", 33, 5)",
                  "DrawTextInRect([35 18 300 36], \"Open\", 33, 5)",
                  "DrawTextInRect([45 36 300 54], \"Leaf\", 33, 5)",
                  "DrawTextInRect([35 54 300 72], \"Shut\", 33, 5)",
                  "DrawTextInRect([35 72 300 90], \"Lone\", 33, 5)",
              }));
    // The selected text's measured width, within the row.
    EXPECT_EQ(context.CallsNamed("HighlightRect"),
              std::vector<std::string>({"HighlightRect([45 38 73 52])"}));
    // The widths are filled in by drawing, so they hold for a row only once it has been drawn.
    EXPECT_EQ(Named(list, "Leaf")->textWidths[0], 4 * kCharWidth);
    EXPECT_EQ(Named(list, "Hid")->textWidths[0], 0) << "hidden rows are not measured";
    // Expanders for items with children only: Top and Open expanded, Shut collapsed;
    // each image at x 3, centred on its row by its own height.
    EXPECT_EQ(ImageDestinations(context),
              std::vector<std::string>({"[3 6 13 12]", "[3 24 13 30]", "[3 58 9 68]"}));
    // The colours come back after each row.
    EXPECT_EQ(context.Count("DrawLine"), 0);
}

TEST_F(HierarchicalList, FewerTextsThanColumnsDrawOnlyTheirsTheLastToThePartsWidth)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List(320);
    TKRArray<int32_t> starts;
    for (int32_t x : {25, 100, 200})
        starts.Append(x);
    list->SetColumnStarts(starts);
    Build(list, {{0, {"one"}},
                 {1, {"two", "2"}},
                 {1, {"three", "3", "III"}},
                 {1, {"four", "4", "IV", "extra"}}});
    list->SetExpandedItems(IdArray({0}));
    KRRecordingContext context;
    list->DrawContent(&context, TKRRect(0, 0, 320, 72));
    // A text ends where the next column starts, but the last one a row has runs on to the width of
    // 320, even over columns the row leaves empty. The indent moves the first column only: two
    // starts at 35, while its second text stays at 100.
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              std::vector<std::string>({
                  "DrawTextInRect([25 0 320 18], \"one\", 33, 5)",
                  "DrawTextInRect([35 18 100 36], \"two\", 33, 5)",
                  "DrawTextInRect([100 18 320 36], \"2\", 33, 5)",
                  "DrawTextInRect([35 36 100 54], \"three\", 33, 5)",
                  "DrawTextInRect([100 36 200 54], \"3\", 33, 5)",
                  "DrawTextInRect([200 36 320 54], \"III\", 33, 5)",
                  "DrawTextInRect([35 54 100 72], \"four\", 33, 5)",
                  "DrawTextInRect([100 54 200 72], \"4\", 33, 5)",
                  "DrawTextInRect([200 54 320 72], \"IV\", 33, 5)",
              }));
    // The fourth text has no column: never measured.
    EXPECT_EQ(Named(list, "four")->textWidths[3], 0);
    EXPECT_EQ(Named(list, "four")->textWidths[2], 2 * kCharWidth);
}

TEST_F(HierarchicalList, ColumnLinesStandLeftOfEveryColumnButTheFirst)
{
    TKRCountedPtr<TKFHierarchicalListPart> list = List(320);
    TKRArray<int32_t> starts;
    for (int32_t x : {25, 100, 200})
        starts.Append(x);
    list->SetColumnStarts(starts);
    Build(list, {{0, {"one"}}});
    // Set after Build, because building the tree fits the height to its rows. The height of 90 is
    // more than the single row needs, which lets the test see how far the lines reach.
    list->SetBounds(TKRRect(10, 10, 330, 100), false, false);
    {
        // Each drawing gets a context of its own, since the counts cover everything a context has
        // recorded.
        KRRecordingContext context;
        list->DrawContent(&context, TKRRect(0, 0, 320, 90));
        EXPECT_EQ(context.Count("DrawLine"), 0);
    }
    list->SetDrawColumnLines(true);
    KRRecordingContext context;
    list->DrawContent(&context, TKRRect(0, 0, 320, 90));
    // A line stands 2 to the left of its column's start, 98 for 100 and 198 for 200, and runs over
    // the part's full height, not just the 18 of the one row.
    EXPECT_EQ(context.CallsNamed("DrawLine"),
              std::vector<std::string>({"DrawLine(98, 0, 98, 90)", "DrawLine(198, 0, 198, 90)"}));
    // Also without a tree.
    list->RemoveItem(0);
    KRRecordingContext empty;
    // Removing the tree leaves the height alone and the columns belong to the part, so both lines
    // are drawn although there is no text.
    list->DrawContent(&empty, TKRRect(0, 0, 320, 90));
    EXPECT_EQ(empty.Count("DrawLine"), 2);
    EXPECT_EQ(empty.Count("DrawTextInRect"), 0);
}

} // namespace kfhierarchicallistparttest
