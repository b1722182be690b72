// The hierarchical list's drag and drop: the candidate of the dragged identifiers, the
// drop area a point gives and its acceptance, the drops (into, after, levels to the
// left, after and into the root, from another list, without self drop, as a copy, onto
// its own branch), the renumbering and the items taken out as themselves, and one drag
// from the press to the drop through the drag-and-drop action with a scripted mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFHierarchicalListTestSupport.h"
#include "KRMemMgr.h"
#include "lists/KFHierarchicalListDragDrop.h"
#include "parts/KFDragDrop.h"
#include "support/KFTestDesktop.h"
#include "support/KRScriptedInput.h"

namespace kfhierarchicallistdragdroptest {

using namespace kfhlisttest;

// root(P(X) Q(M(m1 m2)) R): X and R cannot have children. Everything expanded, so a
// row is an identifier: root 0, P 1, X 2, Q 3, M 4, m1 5, m2 6, R 7.
const std::vector<Line> kTree = {
    {0, {"root"}}, {1, {"P"}},  {2, {"X"}, false}, {1, {"Q"}},
    {2, {"M"}},    {3, {"m1"}}, {3, {"m2"}},       {1, {"R"}, false},
};
const char* const kStart = "root:0(P:1(X:2) Q:3(M:4(m1:5 m2:6)) R:7)";

class HierarchicalListDrop : public Fixture {
protected:
    // The base fixture has to be set up first, since the list is built and measured with its fonts
    // and factories.
    void SetUp() override
    {
        Fixture::SetUp();
        owner = MakeOwner();
        list = MakeList();
        owner->AddChild(list);
        listener = Listener::Make();
        list->AddListener(listener);
    }
    // The listener is taken off while the list is still open; the base class closes the parts
    // afterwards.
    void TearDown() override
    {
        list->RemoveListener(listener);
        Fixture::TearDown();
    }
    // Gives a new list with the tree of kTree, so a test can have several that start with the same
    // outline and the same identifiers.
    TKRCountedPtr<TKFHierarchicalListPart> MakeList()
    {
        TKRCountedPtr<TKFHierarchicalListPart> made = List(300);
        Build(made, kTree);
        std::vector<const THierarchicalListItem*> all;
        Walk(made->GetRoot(), all);
        // The flags are set directly on the items, past the list's own methods, so the size has to
        // be brought up to date and the list measured again before points can be tested.
        for (const THierarchicalListItem* item : all)
            const_cast<THierarchicalListItem*>(item)->expanded = item->HasChildren();
        made->UpdateSize();
        Measure(made);
        return made;
    }
    // Looks the name up at the time of the call, so after a move it gives the new number. The name
    // has to be in the tree, because a missing item is not caught here.
    uint32_t Id(const char* name) { return Named(list, name)->identifier; }
    // The candidate a drag of the named items of a list would carry.
    TKRCountedPtr<THierarchicalListDropCandidate>
    Candidate(TKFHierarchicalListPart* from, std::initializer_list<const char*> names)
    {
        TKRArray<uint32_t> ids;
        // A name that is not in the tree becomes 99, which no item has: the tree's identifiers run
        // from 0 to 7.
        for (const char* name : names)
            ids.Append(Named(from, name) ? Named(from, name)->identifier : 99);
        TKRCountedPtr<THierarchicalListDropCandidate> candidate;
        THierarchicalListDropCandidate::Create(ids, from, from->GetDragFlavor(), candidate);
        return candidate;
    }
    // The area the list offers at the point for the candidate, or null.
    TKRCountedPtr<THierarchicalListDropArea> AreaAt(TKFHierarchicalListPart* on,
                                                    const TKRPoint& point,
                                                    TKFDropCandidate* candidate,
                                                    uint32_t* flavorOut = nullptr)
    {
        TKRCountedPtr<TKFDropArea> area;
        // The flavour starts as a marker value, so a test can tell an offer that wrote a flavour
        // from one that left it alone.
        uint32_t flavor = KFCode("none");
        bool accept = true;
        on->OfferDropArea(point, candidate, flavor, &area, accept);
        if (flavorOut)
            *flavorOut = flavor;
        // The cast gives null both for no area and for an area of another class. The returned
        // pointer holds its own reference, so the area outlives the local one.
        return TKRCountedPtr<THierarchicalListDropArea>(
            dynamic_cast<THierarchicalListDropArea*>(area.Get()));
    }
    // Drops the candidate where the list's area at the point puts it.
    void Drop(TKFHierarchicalListPart* on, const TKRPoint& point,
              THierarchicalListDropCandidate* candidate, bool move = true)
    {
        // A failed assertion leaves only this helper, not the calling test, which goes on to
        // compare a tree that has not changed.
        TKRCountedPtr<THierarchicalListDropArea> area = AreaAt(on, point, candidate);
        ASSERT_TRUE(area);
        area->DropAreaAccept(candidate, candidate->GetFlavor(), move, point);
    }
    // A point 3 pixels into the text of an item and halfway down its row. Rows are 18 high and
    // text starts at 25 plus 10 for each level, so Text(1, 3), which is Q, is (38, 63).
    static TKRPoint Text(int32_t depth, int32_t row)
    {
        return TKRPoint(25 + 10 * depth + 3, 18 * row + 9);
    }

    TKRCountedPtr<Owner> owner;
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKRCountedPtr<Listener> listener;
};

// ---- the candidate

TEST_F(HierarchicalListDrop, TheCandidateHandsOutItsIdentifiersUnderTheListsFlavour)
{
    list->SetDragFlavor(KFCode("Tree"));
    // R is selected before X, so the order of selection, 7 then 2, differs from the order in the
    // tree and shows which of them the candidate keeps.
    list->SelectItem(Named(list, "R"));
    list->SelectItem(Named(list, "X"));
    const uint32_t before = list->GetRefCount();
    TKRCountedPtr<THierarchicalListDropCandidate> candidate;
    THierarchicalListDropCandidate::Create(list->GetSelection(), list, KFCode("Tree"), candidate);
    EXPECT_EQ(list->GetRefCount(), before + 1) << "the candidate holds its list";
    EXPECT_STREQ(candidate->GetClassName(), "TKFNodePart");
    // A copy: the selection can change meanwhile.
    list->DeselectAll();
    EXPECT_EQ(Ids(candidate->GetDraggedItems()), std::vector<uint32_t>({7, 2}));

    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    EXPECT_EQ(Ids(flavors), std::vector<uint32_t>({KFCode("Tree")}));
    // The address of a local serves as a value that cannot be mistaken for an answer, so an
    // untouched pointer can be told from one that was set.
    int marker = 0;
    void* data = &marker;
    EXPECT_EQ(candidate->GetFlavorData(KFCode("Tree"), 0, data), 0);
    // The data handed out is the candidate's own array and not a copy, so it is good only as long
    // as the candidate lives.
    ASSERT_EQ(data, &candidate->GetDraggedItems());
    EXPECT_EQ(Ids(*static_cast<TKRArray<uint32_t>*>(data)), std::vector<uint32_t>({7, 2}));
    data = &marker;
    // For a flavour the candidate does not carry the result is 1 instead of 0, and the caller's
    // pointer stays as it was.
    EXPECT_EQ(candidate->GetFlavorData(KFCode("CLst"), 0, data), 1);
    EXPECT_EQ(data, &marker);

    IKRUnknown* source = nullptr;
    const uint32_t held = list->GetRefCount();
    EXPECT_EQ(candidate->GetSource(source), list->AsPart());
    EXPECT_EQ(source, list->AsPart());
    EXPECT_EQ(list->GetRefCount(), held) << "no reference for the asker";
    // Letting the candidate go returns the one reference it took, which brings the count back to
    // where it was before Create.
    candidate = nullptr;
    EXPECT_EQ(list->GetRefCount(), before);
}

// ---- the drop area under a point

TEST_F(HierarchicalListDrop, APointGivesItsTargetAndWhetherTheItemsGoInside)
{
    TKRCountedPtr<THierarchicalListDropCandidate> candidate = Candidate(list, {"R"});
    // Where the point lies in the row decides both values. The text of m1 starts at 25 + 30 = 55,
    // so x 52 is less than one level to the left and stays with m1, 35 is two levels left and
    // gives Q, and 15 is past all levels and gives the root. The expander at x 5 does not count as
    // indent: it stays with its own row. Eight rows of 18 end at 143, so y 144 is the first pixel
    // below them.
    const struct {
        const char* name;
        TKRPoint point;
        const char* target; // null: no area
        bool inside;
    } cases[] = {
        {"the text of an item that can have children", Text(1, 3), "Q", true},
        {"the text of one that cannot", Text(2, 2), "X", false},
        {"its row beside the text", TKRPoint(200, 3 * 18 + 9), "Q", false},
        {"its expander", TKRPoint(5, 3 * 18 + 9), "Q", false},
        {"the indent next to the item", TKRPoint(52, 5 * 18 + 9), "m1", false},
        {"two levels left", TKRPoint(35, 5 * 18 + 9), "Q", false},
        {"left of every level", TKRPoint(15, 5 * 18 + 9), "root", false},
        {"the root's text", Text(0, 0), "root", true},
        {"below the last row", TKRPoint(60, 8 * 18), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t flavor = 0;
        TKRCountedPtr<THierarchicalListDropArea> area = AreaAt(list, c.point, candidate, &flavor);
        // Without an area the offer must not touch the flavour, so the marker set in AreaAt is
        // still there.
        if (!c.target) {
            EXPECT_FALSE(area);
            EXPECT_EQ(flavor, KFCode("none"));
            continue;
        }
        ASSERT_TRUE(area);
        EXPECT_EQ(Name(area->GetTarget()), c.target);
        EXPECT_EQ(area->IsInside(), c.inside);
        EXPECT_EQ(area->GetList(), list.Get());
        EXPECT_EQ(area->GetOwnerPart(), list.Get());
        EXPECT_EQ(flavor, KFCode("CLst")) << "the accepted flavour comes back";
    }
}

TEST_F(HierarchicalListDrop, OnlyACandidateOfTheListsFlavourGetsAnArea)
{
    // A general candidate, not one made by a list, shows that the decision rests on the flavour
    // and not on the class.
    TKRCountedPtr<TKFDropCandidate> plain;
    KFNewDropCandidate(plain);
    plain->AddFlavor(KFCode("text"));
    uint32_t flavor = 0;
    EXPECT_FALSE(AreaAt(list, Text(1, 3), plain, &flavor));
    EXPECT_EQ(flavor, KFCode("none"));
    EXPECT_EQ(list->CountDropAreas(), 0u) << "the refused area is gone";
    // With the list's flavour added to the same candidate, the same point now gets an area.
    plain->AddFlavor(KFCode("CLst"));
    EXPECT_TRUE(AreaAt(list, Text(1, 3), plain));
    EXPECT_FALSE(AreaAt(list, Text(1, 3), nullptr));
    // A list of another flavour takes none of this list's candidates.
    TKRCountedPtr<TKFHierarchicalListPart> other = MakeList();
    // Both lists hold equal trees, so only the changed flavour can be the reason for the refusal.
    other->SetDragFlavor(KFCode("Node"));
    EXPECT_FALSE(AreaAt(other, Text(1, 3), Candidate(list, {"R"})));
    // An empty list offers nothing.
    TKRCountedPtr<TKFHierarchicalListPart> empty = List();
    EXPECT_FALSE(AreaAt(empty, TKRPoint(30, 5), Candidate(list, {"R"})));
}

TEST_F(HierarchicalListDrop, AreasAreTheSameWhenListTargetAndInsideAre)
{
    TKRCountedPtr<THierarchicalListDropCandidate> candidate = Candidate(list, {"R"});
    TKRCountedPtr<THierarchicalListDropArea> first = AreaAt(list, Text(1, 3), candidate);
    // Two pixels further on is still Q's text, so a new area object is made that must count as the
    // same place.
    TKRCountedPtr<THierarchicalListDropArea> again =
        AreaAt(list, TKRPoint(Text(1, 3).x + 2, Text(1, 3).y + 2), candidate);
    // The same row and the same target Q, but beside the text: only the inside flag differs from
    // the first area.
    TKRCountedPtr<THierarchicalListDropArea> beside =
        AreaAt(list, TKRPoint(200, 3 * 18 + 9), candidate);
    TKRCountedPtr<THierarchicalListDropArea> elsewhere = AreaAt(list, Text(2, 4), candidate);
    // A second list with an equal tree gives the same target name and the same inside flag, which
    // leaves the list as the one difference.
    TKRCountedPtr<TKFHierarchicalListPart> other = MakeList();
    TKRCountedPtr<THierarchicalListDropArea> otherList = AreaAt(other, Text(1, 3), candidate);
    TKRCountedPtr<TKFDropArea> plain;
    // A base class area for the same list, to show that an equal owner is not enough for two areas
    // to match.
    TKRCountedPtrOut<TKFDropArea>(&plain).AdoptNew(new TKFDropArea(list));
    ASSERT_TRUE(first && again && beside && elsewhere && otherList);
    EXPECT_TRUE(first->HasSameOwner(again));
    EXPECT_FALSE(first->HasSameOwner(beside)) << "after, not inside";
    EXPECT_FALSE(first->HasSameOwner(elsewhere));
    EXPECT_FALSE(first->HasSameOwner(otherList));
    EXPECT_FALSE(first->HasSameOwner(plain)) << "the same owner, but no list's area";
    EXPECT_FALSE(first->HasSameOwner(nullptr));
    EXPECT_TRUE(first->CanAccept(candidate, 0, TKRPoint(0, 0)));
    // The area checks the candidate again by its flavour, apart from the check made when the area
    // was offered.
    TKRCountedPtr<TKFDropCandidate> text;
    KFNewDropCandidate(text);
    text->AddFlavor(KFCode("text"));
    EXPECT_FALSE(first->CanAccept(text, 0, TKRPoint(0, 0)));
}

// ---- drops

TEST_F(HierarchicalListDrop, MovedItemsGoWhereTheAreaSaysAndAreSelectedAgain)
{
    // Items that go inside are put before the children already there, in dragged order: R and X
    // come before M in Q. Items that go after are siblings behind the target's whole branch, so X
    // after Q lands behind m2 and gets 6. The root can have no sibling, so after the root means
    // the front of its children. Numbers are given again from the top down, as the outlines show.
    const struct {
        const char* name;
        std::vector<const char*> dragged;
        TKRPoint point;
        const char* outline;
        std::vector<std::string> selected;
    } cases[] = {
        {"into, in dragged order",
         {"R", "X"},
         Text(1, 3),
         "root:0(P:1 Q:2(R:3 X:4 M:5(m1:6 m2:7)))",
         {"R", "X"}},
        {"after an item that cannot have children",
         {"m2"},
         Text(2, 2),
         "root:0(P:1(X:2 m2:3) Q:4(M:5(m1:6)) R:7)",
         {"m2"}},
        {"after, from beside the text",
         {"R"},
         TKRPoint(200, 4 * 18 + 9),
         "root:0(P:1(X:2) Q:3(M:4(m1:5 m2:6) R:7))",
         {"R"}},
        {"two levels left: after the grandparent",
         {"X"},
         TKRPoint(35, 5 * 18 + 9),
         "root:0(P:1 Q:2(M:3(m1:4 m2:5)) X:6 R:7)",
         {"X"}},
        {"three items keep their order",
         {"R", "X", "m1"},
         TKRPoint(200, 18 + 9),
         "root:0(P:1 R:2 X:3 m1:4 Q:5(M:6(m2:7)))",
         {"R", "X", "m1"}},
        {"after the root: its first children",
         {"M", "R"},
         TKRPoint(15, 5 * 18 + 9),
         "root:0(M:1(m1:2 m2:3) R:4 P:5(X:6) Q:7)",
         {"M", "R"}},
        {"into the root", {"X"}, Text(0, 0), "root:0(X:1 P:2 Q:3(M:4(m1:5 m2:6)) R:7)", {"X"}},
        {"an unknown identifier is passed over",
         {"nobody", "R"},
         Text(1, 1),
         "root:0(P:1(R:2 X:3) Q:4(M:5(m1:6 m2:7)))",
         {"R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, since a drop changes the tree and the rows that the points
        // refer to.
        TKRCountedPtr<TKFHierarchicalListPart> fresh = MakeList();
        fresh->SetSelfDrop(true);
        TKRCountedPtr<Listener> heard = Listener::Make();
        fresh->AddListener(heard);
        TKRCountedPtr<THierarchicalListDropCandidate> candidate;
        {
            TKRArray<uint32_t> ids;
            // The array has its own scope because the candidate keeps a copy of the identifiers
            // and does not need it afterwards.
            for (const char* name : c.dragged)
                ids.Append(Named(fresh, name) ? Named(fresh, name)->identifier : 99);
            THierarchicalListDropCandidate::Create(ids, fresh, KFCode("CLst"), candidate);
        }
        Drop(fresh, c.point, candidate);
        EXPECT_EQ(Outline(fresh), c.outline);
        EXPECT_TRUE(TreeIsSound(fresh));
        EXPECT_EQ(SelectedNames(fresh), c.selected);
        // The listeners heard of it first, with the tree and identifiers from before.
        ASSERT_EQ(heard->drops.size(), 1u);
        EXPECT_EQ(heard->drops[0].outline, kStart);
        EXPECT_EQ(heard->drops[0].list, fresh.Get());
        // The listeners get the identifiers as they were dragged, with the unknown 99 still among
        // them; it is the move that passes over it.
        EXPECT_EQ(heard->drops[0].identifiers, Ids(candidate->GetDraggedItems()));
        fresh->RemoveListener(heard);
    }
}

TEST_F(HierarchicalListDrop, WithoutSelfDropTheListenersMoveTheDataAndTheTreeStays)
{
    // P is not among the dragged items. It is selected so that the test can see the drop clear the
    // selection, in the list's array as well as in the item's flag.
    list->SelectItem(Named(list, "P"));
    Drop(list, Text(1, 3), Candidate(list, {"R", "X"}));
    EXPECT_EQ(Outline(list), kStart);
    EXPECT_EQ(list->GetSelection().GetCount(), 0u);
    EXPECT_FALSE(Named(list, "P")->selected);
    ASSERT_EQ(listener->drops.size(), 1u);
    const Listener::Drop& drop = listener->drops[0];
    EXPECT_EQ(drop.list, list.Get());
    // The identifiers come in dragged order, R as 7 and X as 2, and the target Q is 3. The tree
    // has not moved, so a listener can look them up in it.
    EXPECT_EQ(drop.identifiers, std::vector<uint32_t>({7, 2}));
    EXPECT_EQ(drop.target, 3u);
    EXPECT_TRUE(drop.inside);
    EXPECT_EQ(listener->senders[0], static_cast<TKFResponder*>(list.Get()));
    // To the listeners only: the owner up the chain hears nothing.
    EXPECT_TRUE(owner->messages.empty());
    // After, not inside.
    Drop(list, TKRPoint(200, 2 * 18 + 9), Candidate(list, {"R"}));
    ASSERT_EQ(listener->drops.size(), 2u);
    EXPECT_EQ(listener->drops[1].target, 2u);
    EXPECT_FALSE(listener->drops[1].inside);
}

TEST_F(HierarchicalListDrop, ACopyChangesNothing)
{
    list->SetSelfDrop(true);
    list->SelectItem(Named(list, "P"));
    // With move off the drop ends before the listeners are told, even though self drop is on, and
    // the selection of P stays.
    Drop(list, Text(1, 3), Candidate(list, {"R"}), false);
    EXPECT_EQ(Outline(list), kStart);
    EXPECT_TRUE(listener->drops.empty());
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"P"}));
}

TEST_F(HierarchicalListDrop, NothingGoesIntoOrBesideItsOwnBranch)
{
    list->SetSelfDrop(true);
    // One bad item refuses the whole drop: in the second case R could go after Q, but Q itself is
    // dragged too, so R stays as well. Dragging the root is refused at any target, since the whole
    // tree is its branch.
    const struct {
        const char* name;
        std::vector<const char*> dragged;
        TKRPoint point;
    } cases[] = {
        {"onto itself", {"Q"}, Text(1, 3)},
        {"beside itself", {"R", "Q"}, TKRPoint(200, 3 * 18 + 9)},
        {"into its own child", {"Q"}, Text(2, 4)},
        {"deep in its branch", {"X", "M"}, TKRPoint(200, 6 * 18 + 9)},
        {"the root anywhere", {"root"}, Text(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is used again for all cases because a refused drop leaves the tree alone; only
        // the selection is set afresh.
        list->DeselectAll();
        list->SelectItem(Named(list, "P"));
        TKRArray<uint32_t> ids;
        for (const char* name : c.dragged)
            ids.Append(Named(list, name)->identifier);
        TKRCountedPtr<THierarchicalListDropCandidate> candidate;
        THierarchicalListDropCandidate::Create(ids, list, KFCode("CLst"), candidate);
        // The helper asserts that there is an area, so the list does offer one here. The refusal
        // comes when the drop is accepted, not when the area is asked for.
        Drop(list, c.point, candidate);
        EXPECT_EQ(Outline(list), kStart);
        EXPECT_TRUE(listener->drops.empty()) << "refused without a word";
        EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"P"}));
    }
}

// Another list of the same flavour: the drop reaches the target list, which looks the
// identifiers up in its own tree.
TEST_F(HierarchicalListDrop, ADropFromAnotherListReachesTheTargetList)
{
    TKRCountedPtr<TKFHierarchicalListPart> source = MakeList();
    // Taking out P takes X with it and moves the later numbers down by two or so that they close
    // the gap: R goes from 7 to 6, and the two lists no longer agree on what 6 is.
    source->RemoveItem(Named(source, "P")->identifier);
    ASSERT_EQ(Outline(source), "root:0(Q:2(M:3(m1:4 m2:5)) R:6)");
    list->SetSelfDrop(true);
    // Source's R is 6: in the target list that names m2.
    Drop(list, Text(1, 1), Candidate(source, {"R"}));
    ASSERT_EQ(listener->drops.size(), 1u);
    EXPECT_EQ(listener->drops[0].list, list.Get());
    // The message carries the source's number unchanged. The target list finds m2 under 6 and
    // moves that into P, while the source keeps its R.
    EXPECT_EQ(listener->drops[0].identifiers, std::vector<uint32_t>({6}));
    EXPECT_EQ(Outline(list), "root:0(P:1(m2:2 X:3) Q:4(M:5(m1:6)) R:7)");
    EXPECT_EQ(Outline(source), "root:0(Q:2(M:3(m1:4 m2:5)) R:6)");
}

// A drop into a collapsed item hides the items: the list is as high as what it shows.
TEST_F(HierarchicalListDrop, TheHeightFollowsTheRowsAfterAMove)
{
    list->SetSelfDrop(true);
    // The flag is set directly, so UpdateSize has to follow. Closing Q hides M, m1 and m2 and
    // leaves root, P, X, Q and R, which is five rows.
    Named(list, "Q")->expanded = 0;
    list->UpdateSize();
    TKRPoint size;
    list->GetSize(size);
    ASSERT_EQ(size.y, 5 * 18);
    Measure(list);
    // Q's text, row 3: R goes in, out of sight.
    Drop(list, Text(1, 3), Candidate(list, {"R"}));
    // R is the first child of Q and numbered 4 although it is not shown: identifiers count hidden
    // items too.
    EXPECT_EQ(Outline(list), "root:0(P:1(X:2) Q:3(R:4 M:5(m1:6 m2:7)))");
    list->GetSize(size);
    // R's row has gone, which leaves root, P, X and Q: 4 rows of 18, or 72.
    EXPECT_EQ(size.y, 4 * 18);
}

TEST_F(HierarchicalListDrop, AnAreaWhoseTargetHasGoneDropsNothing)
{
    list->SetSelfDrop(true);
    TKRCountedPtr<THierarchicalListDropCandidate> candidate = Candidate(list, {"R"});
    // The area is taken while X is still there and used after X has been removed, so it must
    // notice that its target no longer exists.
    TKRCountedPtr<THierarchicalListDropArea> area = AreaAt(list, Text(2, 2), candidate);
    ASSERT_TRUE(area);
    list->RemoveItem(Id("X"));
    area->DropAreaAccept(candidate, KFCode("CLst"), true, TKRPoint(0, 0));
    // This is the tree after the removal alone. R, which was to go after X, has not moved.
    EXPECT_EQ(Outline(list), "root:0(P:1 Q:2(M:3(m1:4 m2:5)) R:6)");
    EXPECT_TRUE(listener->drops.empty());
    // Once the list has gone the area has no list.
    TKRCountedPtr<TKFHierarchicalListPart> gone = MakeList();
    TKRCountedPtr<THierarchicalListDropArea> orphan = AreaAt(gone, Text(1, 3), candidate);
    ASSERT_TRUE(orphan);
    gone->Close();
    // The fixture's last entries are those of this list. Both are taken out so that setting gone
    // to null drops the last reference and the fixture does not close the list again.
    fKept.pop_back();
    fClose.pop_back();
    gone = nullptr;
    // The area holds no reference that would keep its list alive, and it reports null once the
    // list has been destroyed.
    EXPECT_EQ(orphan->GetList(), nullptr);
    orphan->DropAreaAccept(candidate, KFCode("CLst"), true, TKRPoint(0, 0));
    uint32_t flavor = 0;
    TKRArray<uint32_t> offered;
    offered.Append(KFCode("CLst"));
    // Even the right flavour is refused, since there is no list left to take the drop.
    EXPECT_FALSE(orphan->AcceptsFlavors(offered, flavor));
}

// ---- the faults of the move

// M after X: the renumbering reaches M's children and everything after, not only P's
// subtree.
TEST_F(HierarchicalListDrop, AMoveLeavesTheIdentifiersStrictlyIncreasingAndEveryLookupRight)
{
    list->SetSelfDrop(true);
    Drop(list, Text(2, 2), Candidate(list, {"M"}));
    EXPECT_EQ(Outline(list), "root:0(P:1(X:2 M:3(m1:4 m2:5)) Q:6 R:7)");
    EXPECT_TRUE(TreeIsSound(list));
    // The names are turned into identifiers after the move, so the lookups run on the new numbers.
    // A number left out of order would make one of them find the wrong item or none.
    for (const char* name : {"root", "P", "X", "M", "m1", "m2", "Q", "R"})
        EXPECT_EQ(list->FindItem(Id(name)), Named(list, name)) << name;
    int32_t row = -1;
    ASSERT_TRUE(list->GetItemRow(Id("Q"), row));
    // Everything is expanded, so the row equals the new identifier: root, P, X, M, m1 and m2 take
    // rows 0 to 5.
    EXPECT_EQ(row, 6);
}

// Taking out by identifier after an earlier removal would take R in m2's place.
TEST_F(HierarchicalListDrop, TheDraggedItemsThemselvesAreTakenOut)
{
    list->SetSelfDrop(true);
    // X is 2 and m2 is 6. Once X is out and the tree is numbered again, m2 is 5 and R is 6, so the
    // items have to be found before the first one is removed. Both land after R in dragged order.
    Drop(list, TKRPoint(200, 7 * 18 + 9), Candidate(list, {"X", "m2"}));
    EXPECT_EQ(Outline(list), "root:0(P:1 Q:2(M:3(m1:4)) R:5 X:6 m2:7)");
    EXPECT_TRUE(TreeIsSound(list));
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"X", "m2"}));
}

// A parent dragged with its child: the child goes along inside it, each once, and each
// is freed once when the list goes.
TEST_F(HierarchicalListDrop, AParentWithItsChildDraggedLeavesEachOnce)
{
    // Both orders are tried because the result must not depend on whether the parent or the child
    // is taken first.
    for (const bool childFirst : {false, true}) {
        SCOPED_TRACE(childFirst ? "the child first" : "the parent first");
        TKRCountedPtr<TKFHierarchicalListPart> fresh = MakeList();
        fresh->SetSelfDrop(true);
        // The pointers are taken before the drop, so the later check of the parent shows that the
        // same objects were moved and still belong together.
        THierarchicalListItem* m = Named(fresh, "M");
        THierarchicalListItem* m1 = Named(fresh, "m1");
        TKRCountedPtr<THierarchicalListDropCandidate> candidate =
            childFirst ? Candidate(fresh, {"m1", "M"}) : Candidate(fresh, {"M", "m1"});
        Drop(fresh, TKRPoint(200, 7 * 18 + 9), candidate);
        EXPECT_EQ(Outline(fresh), "root:0(P:1(X:2) Q:3 R:4 M:5(m1:6 m2:7))");
        EXPECT_TRUE(TreeIsSound(fresh));
        // The selection lists both in dragged order, although m1 has not become a sibling of M in
        // the tree.
        EXPECT_EQ(SelectedNames(fresh), childFirst ? std::vector<std::string>({"m1", "M"})
                                                   : std::vector<std::string>({"M", "m1"}));
        EXPECT_EQ(m1->parent, m);

        const volatile uint32_t* mWords = reinterpret_cast<const volatile uint32_t*>(m);
        const volatile uint32_t* m1Words = reinterpret_cast<const volatile uint32_t*>(m1);
        // The candidate holds a reference to the list, so it has to go first; otherwise the list
        // would outlive the steps below.
        candidate = nullptr;
        fresh->Close();
        fKept.pop_back();
        fClose.pop_back();
        fresh = nullptr;
        // Freed and filled, and not run through a second time.
        EXPECT_EQ(mWords[1], KRFreedBlockFill);
        EXPECT_EQ(m1Words[1], KRFreedBlockFill);
    }
}

// ---- one drag from the press to the drop

class HierarchicalListDrag : public HierarchicalListDrop {
protected:
    void SetUp() override
    {
        HierarchicalListDrop::SetUp();
        // A window at (100, 50) on the screen, the owner at (10, 20) in it.
        window = Window(TKRPoint(100, 50), nullptr);
        // The position of the owner inside the window is the second part of the offset that Screen
        // adds.
        owner->SetPosition(TKRPoint(10, 20), false, false);
        window->AddChild(owner);
        desktop.reset(new KFStandInDesktop(TKRRect(0, 0, 1000, 800)));
        (*desktop)->AddWindowToLayer(KFLayerDocument, window);
        input.tickStep = 1;
    }
    void TearDown() override
    {
        (*desktop)->RemoveWindow(window);
        // The window is taken off the desktop before the desktop goes, and both steps come before
        // the base class closes the parts.
        desktop.reset();
        HierarchicalListDrop::TearDown();
    }
    // From the list's coordinates to the screen: 100 + 10 across and 50 + 20 down, with the list
    // at the owner's origin. Text(1, 1) is (38, 27) and becomes (148, 97).
    static TKRPoint Screen(const TKRPoint& local) { return TKRPoint(110 + local.x, 70 + local.y); }

    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    std::unique_ptr<KFStandInDesktop> desktop;
};

TEST_F(HierarchicalListDrag, APressedTextDraggedOntoAnotherItemMovesTheSelection)
{
    list->SetSelfDrop(true);
    // R is selected first and X is added by the click, so the dragged order is R, X and the
    // outline must equal that of the first case in the table of moves.
    list->SelectItem(Named(list, "R"));
    // A control-click on X's text adds it; the mouse then moves with the button held.
    const TKRPoint press = Text(2, 2);
    // The script for the press: the button stays down and the mouse is one pixel to the right of
    // it, which is enough here for the list to start a drag.
    input.buttons = {true};
    input.positions = {Screen(TKRPoint(press.x + 1, press.y))};
    TKRPlatformEvent event;
    event.clickCount = 1;
    event.modifiers.control = 1;
    // The scripted mouse works in screen coordinates, so the event needs the press in them as well
    // as the local point passed to the handler.
    event.globalWhere = Screen(press);
    TKFFlagPair result;
    list->HandleMouseDown(result, press, &event);
    // The list does not run the drag itself but posts it up to the owner, which keeps it for the
    // test.
    ASSERT_EQ(owner->posted.size(), 1u);
    // Released from the owner's pointer, so that clearing posted does not destroy the action
    // before it is tracked.
    auto* drag = dynamic_cast<TKFDragAndDropAction*>(owner->posted[0].release());
    owner->posted.clear();
    ASSERT_NE(drag, nullptr);

    // Over P's text (row 1), then Q's text (row 3), released there.
    const TKRPoint overP = Screen(Text(1, 1));
    const TKRPoint overQ = Screen(Text(1, 3));
    // The fifth read of the button ends the drag. The last scripted position is over Q, so that is
    // where the drop happens.
    input.buttons = {true, true, true, true, false};
    input.positions = {overP, overP, overQ, overQ};
    // The press has already used up part of the old script. The counters go back to zero so that
    // the new one is read from its start.
    input.buttonReads = input.positionReads = 0;
    // An exception from the tracking is reported with its code and the place it came from, and the
    // checks below still run.
    try {
        EXPECT_EQ(app->TrackMouseAction(Screen(press), 1, 1, drag), nullptr);
    } catch (const TKRException& e) {
        ADD_FAILURE() << std::hex << e.GetCode() << " " << e.GetSourceFile() << ":" << std::dec
                      << e.GetLine();
    }
    EXPECT_EQ(Outline(list), "root:0(P:1 Q:2(R:3 X:4 M:5(m1:6 m2:7)))");
    EXPECT_EQ(SelectedNames(list), std::vector<std::string>({"R", "X"}));
    ASSERT_EQ(listener->drops.size(), 1u);
    // Target 3 is the identifier of Q from before the move; in the new tree Q is 2.
    EXPECT_EQ(listener->drops[0].target, 3u);
    EXPECT_TRUE(listener->drops[0].inside);
    EXPECT_EQ(list->CountDropAreas(), 0u) << "the drag's areas are gone with it";
}

} // namespace kfhierarchicallistdragdroptest
