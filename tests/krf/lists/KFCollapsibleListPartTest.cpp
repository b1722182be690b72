// Collapsible lists and selectable sections: the registry's leaf-part base, insertion
// among other children, removal and the owner link it clears, the list's own
// operations, the clicks it consumes, selection by plain and Shift clicks with message
// 15, no header drag from the editable list (and one from a list that hands out a
// candidate), the selected colours, the insertion point, and the editor's form lining
// the headers of a stacking column up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCollapsibleTestSupport.h"
#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "lists/KFCollapsibleListPart.h"
#include "lists/KFEditableCollapsibleListPart.h"
#include "lists/KFSelectableCollapsiblePart.h"
#include "lists/KFStackingPart.h"
#include "parts/KFDragDrop.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestDesktop.h"

namespace kfcollapsiblelistparttest {

using namespace kfcollapsibletest;

// Records the messages of the parts it listens to.
class Listener : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> listener;
        TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
        return listener;
    }
    // Keeps the selection messages and ignores every other code, so a section's other notices do
    // not disturb the counts. The senders are stored as plain addresses without a reference:
    // compare them while the sections still live, and do not call through them later.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageHeaderSelectionChanged) {
            senders.push_back(sender);
            withData += data != 0;
        }
        return 0;
    }
    // In order of arrival and not cleared between steps: a test notes the size before a click and
    // subtracts it afterwards to get the messages of that click alone.
    std::vector<TKFResponder*> senders;
    int withData = 0;
};

// A list that hands its headers a drop candidate.
class CandidateList : public TKFEditableCollapsibleListPart {
public:
    static TKRCountedPtr<CandidateList> Make()
    {
        TKRCountedPtr<CandidateList> list;
        TKRCountedPtrOut<CandidateList>(&list).AdoptNew(new CandidateList);
        return list;
    }
    // Each request builds a new candidate and raises the count, so a test can tell a click that
    // asked for one from a click that took another path. A non-null answer is what starts the
    // header's drag; the editable list's null answer starts none.
    TKFDropCandidate* CreateDropCandidate() override
    {
        ++asked;
        return new TKFDropCandidate;
    }
    int asked = 0;
};

std::string NodeTokens(TKFNodePart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    // The qualified name switches virtual dispatch off; a plain call would run the derived class's
    // override and bring its tokens in too. The node part's text includes the children's records,
    // and tests put it in front of the class's own tokens to build an expected record.
    part->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

class CollapsibleList : public Fixture {
protected:
    template <class L = TKFCollapsibleListPart> TKRCountedPtr<L> List()
    {
        TKRCountedPtr<L> list;
        L::Create(list);
        Keep(list.Get());
        return list;
    }
    // The children of a node, each by its part ID.
    static std::vector<int32_t> ChildIDs(TKFNodePart* node)
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
            ids.push_back(node->GetChildren()[i]->GetPartID());
        return ids;
    }
    // The list's own order of sections, read through its index interface. It can be shorter than
    // the child order: a child that was only added with AddChild has no place here until it is
    // registered.
    static std::vector<int32_t> ListIDs(TKFCollapsibleListPart* list)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list->CountCollapsibleParts(); ++i)
            ids.push_back(
                TKFCollapsiblePart::FromInterface(list->GetCollapsiblePart(i))->GetPartID());
        return ids;
    }
    // ID 1 gives a section titled "S1" with content 100 wide and 20 high. Expanded it is 16 + 20 =
    // 36 high, and with the gap of 2 in a list each next top is 38 further down; positions
    // expected in the tests below rest on these numbers.
    template <class T = TKFCollapsiblePart> TKRCountedPtr<T> Numbered(int32_t id)
    {
        TKRCountedPtr<T> part = Section<T>(("S" + std::to_string(id)).c_str());
        part->SetPartID(id);
        part->SetContentPart(Content(TKRPoint(100, 20))->AsPart());
        return part;
    }
};

TEST_F(CollapsibleList, TheRegistryHandsOutEachClassThroughItsLeafPartBase)
{
    for (const char* name : {"TKFCollapsiblePart", "TKFCollapsibleListPart",
                             "TKFSelectableCollapsiblePart", "TKFEditableCollapsibleListPart"}) {
        SCOPED_TRACE(name);
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(name), 0, &made, true);
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetClassName(), name);
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFPartRecord(name, "Node {\r\n}\r\n"));
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), name);
        if (auto* list = dynamic_cast<TKFCollapsibleListPart*>(read.Get())) {
            // The interface leads the object, so the leaf part lies behind it.
            EXPECT_EQ(static_cast<void*>(list->AsList()), static_cast<void*>(list));
            // Casts to void compare the bare addresses, so these two differ. In the next line the
            // compiler first adjusts the list's pointer to its leaf-part base, and then both are
            // equal. Code that passes a list on as an untyped pointer must therefore cast it to
            // the expected base beforehand.
            EXPECT_NE(static_cast<void*>(read.Get()), static_cast<void*>(list));
            EXPECT_EQ(static_cast<TKFLeafPart*>(list), read.Get());
            EXPECT_FALSE(list->ErasesBackground());
            EXPECT_EQ(list->CountCollapsibleParts(), 0);
        }
        made->Close();
        read->Close();
    }
}

// The record says which parts are children and nothing about the list, so membership does not
// survive a write and a read. Whoever reads a list has to register its sections again, as the end
// of this test does.
TEST_F(CollapsibleList, AListWritesOnlyTheStackingPartsTokensAndReadsItsChildrenOutOfTheList)
{
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    list->InsertCollapsiblePart(Numbered(1)->AsCollapsible(), 0);
    const std::string written = KFWrittenRecord(list);
    EXPECT_EQ(written, KFPartRecord("TKFCollapsibleListPart",
                                    "Node {\r\n" + NodeTokens(list) + "LMar 0\r\nVSpc 2\r\n}\r\n"));
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    ASSERT_TRUE(read);
    auto* back = static_cast<TKFCollapsibleListPart*>(read.Get());
    EXPECT_EQ(back->GetChildCount(), 1);
    EXPECT_EQ(back->CountCollapsibleParts(), 0) << "a child only";
    // The cast needs no check because the one child written was the section with ID 1. Registering
    // takes a part that is already a child into the list; it must not add it a second time.
    back->RegisterCollapsiblePart(
        static_cast<TKFCollapsiblePart*>(back->GetChildren()[0])->AsCollapsible());
    EXPECT_EQ(back->CountCollapsibleParts(), 1);
    EXPECT_EQ(back->GetChildCount(), 1) << "no child added";
    read->Close();
}

// The index counts sections, not children, and the two plain children 90 and 91 make the
// difference visible. The rows work on one list in order, so each expected order contains the
// sections of the rows above: with 1 and 2 listed, inserting 3 at index 1 puts it behind section 1
// in both orders, and 90 and 91 stay last.
TEST_F(CollapsibleList, SectionsGoInAmongOtherChildrenByTheirIndexInTheList)
{
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    for (int32_t id : {90, 91}) {
        TKRCountedPtr<TKFLeafPart> other = Content(TKRPoint(50, 10));
        other->SetPartID(id);
        list->AddChild(other);
    }
    const struct {
        int32_t id;
        int32_t index;
        std::vector<int32_t> children;
        std::vector<int32_t> listed;
    } steps[] = {
        {1, 0, {1, 90, 91}, {1}},             // first among all children
        {2, 5, {1, 2, 90, 91}, {1, 2}},       // past the count: after the last section
        {3, 1, {1, 3, 2, 90, 91}, {1, 3, 2}}, // after the section before it
        {4, -3, {4, 1, 3, 2, 90, 91}, {4, 1, 3, 2}},
        {5, 4, {4, 1, 3, 2, 5, 90, 91}, {4, 1, 3, 2, 5}}, // index = count
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        TKRCountedPtr<TKFCollapsiblePart> section = Numbered(s.id);
        // An index below 0 counts as 0 and one past the count as the count: -3 puts section 4 in
        // front, 5 puts section 2 behind section 1.
        list->InsertCollapsiblePart(section->AsCollapsible(), s.index);
        EXPECT_EQ(ChildIDs(list), s.children);
        EXPECT_EQ(ListIDs(list), s.listed);
        EXPECT_EQ(section->GetOwnerList(), list->AsList());
        EXPECT_EQ(list->IndexOfCollapsiblePart(section->AsCollapsible()),
                  int32_t(std::find(s.listed.begin(), s.listed.end(), s.id) - s.listed.begin()));
    }
    list->InsertCollapsiblePart(nullptr, 0);
    EXPECT_EQ(list->GetChildCount(), 7);
    EXPECT_EQ(list->GetCollapsiblePart(-1), nullptr);
    EXPECT_EQ(list->GetCollapsiblePart(5), nullptr);
    // The column follows the child order.
    int32_t top = -1;
    for (uint32_t i = 0; i < list->GetChildren().GetCount(); ++i) {
        EXPECT_GT(Bounds(list->GetChildren()[i]).top, top);
        top = Bounds(list->GetChildren()[i]).top;
    }
}

// A section can leave through its index, through its pointer or as a plain child, and each way
// must clear both its place in the list and its link back. The link belongs to the list that holds
// the section, so another list's call must not touch it.
TEST_F(CollapsibleList, RemovalTakesTheChildOutAndTheSectionNoLongerNamesTheList)
{
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    TKRCountedPtr<TKFCollapsibleListPart> other = List();
    std::vector<TKRCountedPtr<TKFCollapsiblePart>> sections;
    for (int32_t id : {1, 2, 3, 4}) {
        sections.push_back(Numbered(id));
        // 99 lies past the count, which makes each insertion append, so the sections stand in the
        // order of their IDs.
        list->InsertCollapsiblePart(sections.back()->AsCollapsible(), 99);
    }
    TKRCountedPtr<TKFCollapsiblePart> stranger = Numbered(9);
    list->AddChild(stranger);
    EXPECT_EQ(list->IndexOfCollapsiblePart(stranger->AsCollapsible()), -1);
    EXPECT_EQ(list->IndexOfCollapsiblePart(nullptr), -1);

    list->RemoveCollapsiblePart(stranger->AsCollapsible());
    EXPECT_EQ(stranger->GetParentLeafPtr(), nullptr) << "not listed, still removed as a child";
    list->RemoveCollapsiblePartAt(-1);
    list->RemoveCollapsiblePartAt(4);
    list->RemoveCollapsiblePart(nullptr);
    EXPECT_EQ(ListIDs(list), std::vector<int32_t>({1, 2, 3, 4}));

    list->RemoveCollapsiblePartAt(0);
    EXPECT_EQ(ListIDs(list), std::vector<int32_t>({2, 3, 4}));
    EXPECT_EQ(sections[0]->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(sections[0]->GetOwnerList(), nullptr);
    // The vector keeps the original order while the list shrinks: sections[2] is the part with ID
    // 3, which now stands at index 1 of the list.
    list->RemoveCollapsiblePart(sections[2]->AsCollapsible());
    EXPECT_EQ(ListIDs(list), std::vector<int32_t>({2, 4}));
    EXPECT_EQ(sections[2]->GetOwnerList(), nullptr);
    // A section taken out as a plain child leaves the list too.
    sections[3]->RemoveFromParent();
    EXPECT_EQ(ListIDs(list), std::vector<int32_t>({2}));
    EXPECT_EQ(sections[3]->GetOwnerList(), nullptr);
    // Another list's removal leaves a section's link to its own list alone.
    other->RemoveCollapsiblePart(sections[1]->AsCollapsible());
    EXPECT_EQ(sections[1]->GetOwnerList(), list->AsList());
    EXPECT_EQ(sections[1]->GetParentLeafPtr(), list.Get());
}

// A section can outlive its list when someone else holds a reference to it. The two rounds cover
// both ways to get there: removed before the list closes, and still inside when it closes. Either
// way both links must be null afterwards, because a click would otherwise go on to a freed list.
TEST_F(CollapsibleList, ARemovedSectionClickedAfterItsListWentIsHarmless)
{
    for (const bool removedFirst : {true, false}) {
        SCOPED_TRACE(removedFirst ? "removed, then the list freed" : "freed with the list");
        TKRCountedPtr<TKFSelectableCollapsiblePart> section;
        {
            TKRCountedPtr<TKFEditableCollapsibleListPart> list;
            TKFEditableCollapsibleListPart::Create(list);
            section = Numbered<TKFSelectableCollapsiblePart>(1);
            list->InsertCollapsiblePart(section->AsCollapsible(), 0);
            TKRCountedPtr<TKFSelectableCollapsiblePart> sibling =
                Numbered<TKFSelectableCollapsiblePart>(2);
            list->InsertCollapsiblePart(sibling->AsCollapsible(), 1);
            if (removedFirst)
                list->RemoveCollapsiblePart(section->AsCollapsible());
            // Closed, the children no longer hold the list: its last reference goes
            // here, and its block is freed and filled.
            list->Close();
        }
        EXPECT_EQ(section->GetOwnerList(), nullptr);
        EXPECT_EQ(section->GetSelectingList(), nullptr);
        EXPECT_FALSE(Click(section, TKRPoint(40, 5), 1).IsHandled());
        EXPECT_TRUE(section->IsHeaderSelected());
        section->SetCollapseState(1, true);
        EXPECT_EQ(Size(section).y, 16);
    }
}

// The list object still exists at the check, as the pointer holds it. The link must therefore be
// cleared by Close itself and not as late as the destructor.
TEST_F(CollapsibleList, ClosingTheListLeavesNoSectionLinkedToIt)
{
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    TKRCountedPtr<TKFCollapsiblePart> section = Numbered(1);
    list->InsertCollapsiblePart(section->AsCollapsible(), 0);
    list->Close();
    EXPECT_EQ(section->GetOwnerList(), nullptr);
}

// All rows end handled, so the section's state is what tells who took the click. The rows share
// one section: it stays open at 0, the arrow closes it to 1, and the double click opens it again
// to 0.
TEST_F(CollapsibleList, TheListTakesTheClicksThatNoSectionTook)
{
    TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 300, 400));
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    host->AddChild(list);
    TKRCountedPtr<TKFCollapsiblePart> section = Numbered(1);
    list->InsertCollapsiblePart(section->AsCollapsible(), 0);
    const struct {
        const char* name;
        TKRPoint point;
        int16_t count;
        int32_t state;
    } cases[] = {
        {"beside the arrow, count 1: the list's", {60, 5}, 1, 0},
        {"on the arrow: the section's", {4, 6}, 1, 1},
        {"count 2: the section's", {60, 5}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TKFFlagPair result = Dispatch(list, c.point, c.count);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
        EXPECT_EQ(section->GetCollapseState(), c.state);
    }
    TKFFlagPair direct;
    list->HandleMouseDown(direct, TKRPoint(0, 0), nullptr);
    EXPECT_TRUE(direct.IsHandled());
    EXPECT_TRUE(direct.GetSecond());
}

TEST_F(CollapsibleList, SectionsAreFoundByContentAndOpenAndCloseByIndexAndTheColumnFollows)
{
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    std::vector<TKRCountedPtr<TKFCollapsiblePart>> sections;
    for (int32_t id : {1, 2, 3}) {
        sections.push_back(Numbered(id));
        list->InsertCollapsiblePart(sections.back()->AsCollapsible(), 99);
    }
    auto tops = [&] {
        std::vector<int32_t> t;
        for (const auto& s : sections)
            t.push_back(Bounds(s).top);
        return t;
    };
    // Each section: a 16-high header and 20 of content, 2 apart.
    EXPECT_EQ(tops(), std::vector<int32_t>({0, 38, 76}));
    TKRCountedPtr<IKFPart> content;
    sections[1]->GetContentPart(content);
    // The lookup compares with the content, not with the section: the section's own part finds
    // nothing, and neither does null.
    EXPECT_EQ(list->FindByContentPart(content), sections[1]->AsCollapsible());
    EXPECT_EQ(list->FindByContentPart(sections[1]->AsPart()), nullptr);
    EXPECT_EQ(list->FindByContentPart(nullptr), nullptr);

    list->SetPartCollapseState(0, 1);
    EXPECT_EQ(sections[0]->GetCollapseState(), 1);
    // The first section shrinks to its 16 rows: the next top is 16 + 2 = 18, the last one 18 + 36
    // + 2 = 56.
    EXPECT_EQ(tops(), std::vector<int32_t>({0, 18, 56})) << "closed: the column moves up";
    list->TogglePart(2);
    EXPECT_EQ(sections[2]->GetCollapseState(), 1);
    list->SetPartCollapseState(3, 1);
    list->TogglePart(-1);
    EXPECT_EQ(sections[1]->GetCollapseState(), 0);
    // This sets the state and does not toggle it: the first and the last section, closed already,
    // stay closed and the middle one joins them. With headers alone the tops are 16 + 2 = 18
    // apart.
    list->SetAllCollapseStates(1);
    for (const auto& s : sections)
        EXPECT_EQ(s->GetCollapseState(), 1);
    EXPECT_EQ(tops(), std::vector<int32_t>({0, 18, 36}));
    list->TogglePart(0);
    EXPECT_EQ(tops(), std::vector<int32_t>({0, 38, 56})) << "opened: the column moves down";

    // Only a child registers, at the end and without moving.
    TKRCountedPtr<TKFCollapsiblePart> loose = Numbered(7);
    // A part that is not a child is refused and gets no owner link. After AddChild the same call
    // succeeds and appends it, so the order of the two calls matters when a list is rebuilt.
    list->RegisterCollapsiblePart(loose->AsCollapsible());
    EXPECT_EQ(list->CountCollapsibleParts(), 3);
    EXPECT_EQ(loose->GetOwnerList(), nullptr);
    list->AddChild(loose);
    list->RegisterCollapsiblePart(loose->AsCollapsible());
    EXPECT_EQ(ListIDs(list), std::vector<int32_t>({1, 2, 3, 7}));
    EXPECT_EQ(loose->GetOwnerList(), list->AsList());
}

// The fake window records the rectangles invalidated in it. The test looks for the section's own
// rectangle in that record: it must be there for a section alone and absent for a listed one,
// whatever else the list may invalidate.
TEST_F(CollapsibleList, ASectionInAListLeavesItsInvalidationToTheList)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(400, 400));
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    list->SetBounds(TKRRect(10, 20, 300, 30), false, false);
    window->AddChild(list);
    TKRCountedPtr<TKFCollapsiblePart> inList = Numbered(1);
    list->InsertCollapsiblePart(inList->AsCollapsible(), 0);
    // A second section makes the list's rectangle differ from the first section's. With one
    // section the two could be equal, and an invalidation of the whole list would pass for the
    // section's own.
    list->InsertCollapsiblePart(Numbered(2)->AsCollapsible(), 1);
    TKRCountedPtr<TKFCollapsiblePart> alone = Numbered(3);
    alone->SetPosition(TKRPoint(0, 300), false, false);
    window->AddChild(alone);
    for (TKFCollapsiblePart* part : {inList.Get(), alone.Get()}) {
        const bool listed = part == inList.Get();
        SCOPED_TRACE(listed ? "in a list" : "alone");
        window->invalidated.clear();
        part->Refresh();
        // Refresh sizes first (a section alone takes the window's width), then
        // invalidates.
        TKRRect own;
        part->GetBoundsInRoot(own);
        const bool selfInvalidated =
            std::find(window->invalidated.begin(), window->invalidated.end(), own) !=
            window->invalidated.end();
        EXPECT_EQ(selfInvalidated, !listed);
    }
    window->Close();
}

struct SelectionStep {
    int index;
    bool shift;
    std::vector<bool> selected;
    std::vector<int> messages; // per section, message 15 sent in this step
};

// The steps run on one list, each from the selection the step before left. A plain click makes its
// header the only one selected, or clears them all if it was selected already; Shift flips one
// header and leaves the rest. Message 15 goes out once for each header whose state changes: from
// {1, 0, 1} a plain click on the middle one changes all three, hence {1, 1, 1}.
TEST_F(CollapsibleList, PlainAndShiftClicksSelectOneHeaderOrToggleOneAlone)
{
    TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 300, 400));
    TKRCountedPtr<TKFEditableCollapsibleListPart> list = List<TKFEditableCollapsibleListPart>();
    host->AddChild(list);
    std::vector<TKRCountedPtr<TKFSelectableCollapsiblePart>> sections;
    std::vector<TKRCountedPtr<Listener>> listeners;
    for (int32_t id : {1, 2, 3}) {
        sections.push_back(Numbered<TKFSelectableCollapsiblePart>(id));
        list->InsertCollapsiblePart(sections.back()->AsCollapsible(), 99);
        listeners.push_back(Listener::Make());
        sections.back()->AddListener(listeners.back());
    }
    const SelectionStep steps[] = {
        {0, false, {true, false, false}, {1, 0, 0}},
        {2, true, {true, false, true}, {0, 0, 1}},
        {1, false, {false, true, false}, {1, 1, 1}},
        // A plain click on the selected header deselects every header, this one too.
        {1, false, {false, false, false}, {0, 1, 0}},
        {0, true, {true, false, false}, {1, 0, 0}},
        {2, true, {true, false, true}, {0, 0, 1}},
        // A Shift-click on a selected header deselects it alone.
        {0, true, {false, false, true}, {1, 0, 0}},
    };
    for (const SelectionStep& s : steps) {
        SCOPED_TRACE(std::to_string(s.index) + (s.shift ? " with Shift" : ""));
        std::vector<size_t> before;
        for (const auto& l : listeners)
            before.push_back(l->senders.size());
        // Beside the arrow, count 1: the section selects and lets the click go on to the
        // collapse handling, which leaves it; the list consumes it.
        const TKFFlagPair own = Click(sections[size_t(s.index)], TKRPoint(60, 5), 1, s.shift);
        EXPECT_FALSE(own.IsHandled()) << "no drag started";
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(sections[i]->IsHeaderSelected(), s.selected[i]) << i;
            EXPECT_EQ(int(listeners[i]->senders.size() - before[i]), s.messages[i]) << i;
            for (TKFResponder* sender : listeners[i]->senders)
                EXPECT_EQ(sender, sections[i]->AsResponder());
            EXPECT_EQ(sections[i]->GetCollapseState(), 0) << "nothing toggled";
        }
        TKRArray<IKFCollapsiblePart*> chosen;
        // The array starts with a leftover entry, so GetSelectedParts must replace what it finds.
        // If it only appended, the count below would be one too high.
        chosen.Append(nullptr);
        list->GetSelectedParts(chosen);
        std::vector<IKFCollapsiblePart*> expected;
        for (size_t i = 0; i < sections.size(); ++i)
            if (s.selected[i])
                expected.push_back(sections[i]->AsCollapsible());
        ASSERT_EQ(chosen.GetCount(), expected.size());
        for (uint32_t i = 0; i < chosen.GetCount(); ++i)
            EXPECT_EQ(chosen[i], expected[i]);
    }
    for (const auto& l : listeners)
        EXPECT_EQ(l->withData, 0) << "no data with message 15";
    // Setting the selection it has sends nothing.
    const size_t sent = listeners[2]->senders.size();
    sections[2]->SetHeaderSelected(true);
    sections[0]->SetHeaderSelected(false);
    EXPECT_EQ(listeners[2]->senders.size(), sent);
    EXPECT_TRUE(host->posted.empty()) << "the editable list hands out no candidate";
    // Through the window's routing the list takes the click.
    const TKFFlagPair routed = Dispatch(list, TKRPoint(60, 5), 1);
    // The section leaves the click unhandled, as the direct clicks above show, so the handled
    // result here comes from the list. The point (60, 5) falls in the first section, whose plain
    // click also deselects the third.
    EXPECT_TRUE(routed.IsHandled());
    EXPECT_TRUE(sections[0]->IsHeaderSelected());
    EXPECT_FALSE(sections[2]->IsHeaderSelected());
    // The first responder is global and the sections accept that role; the reset keeps one of them
    // from staying in it after the test.
    KFSetFirstResponder(nullptr);
}

// Follows one section through a chain of clicks: count 2 beside the arrow selects it and moves the
// state from 0 to 1, the arrow moves it back to 0 without touching the selection, and once the
// part is not selectable a double click only toggles, to 1 again.
TEST_F(CollapsibleList, AHeaderClickOnTheArrowOrOfAnUnselectablePartOnlyToggles)
{
    TKRCountedPtr<TKFEditableCollapsibleListPart> list = List<TKFEditableCollapsibleListPart>();
    TKRCountedPtr<TKFSelectableCollapsiblePart> section = Numbered<TKFSelectableCollapsiblePart>(1);
    list->InsertCollapsiblePart(section->AsCollapsible(), 0);
    EXPECT_TRUE(section->AcceptsFirstResponder());
    EXPECT_TRUE(section->IsEditableHeader());
    // A double click beside the arrow selects and toggles.
    EXPECT_TRUE(Click(section, TKRPoint(60, 5), 2).IsHandled());
    EXPECT_TRUE(section->IsHeaderSelected());
    EXPECT_EQ(section->GetCollapseState(), 1);
    // The arrow toggles and leaves the selection.
    EXPECT_TRUE(Click(section, TKRPoint(4, 6), 1).IsHandled());
    EXPECT_TRUE(section->IsHeaderSelected());
    EXPECT_EQ(section->GetCollapseState(), 0);
    section->SetSelectable(false);
    EXPECT_FALSE(section->IsEditableHeader());
    EXPECT_TRUE(Click(section, TKRPoint(60, 5), 2).IsHandled());
    EXPECT_TRUE(section->IsHeaderSelected()) << "an unselectable header keeps its selection";
    EXPECT_EQ(section->GetCollapseState(), 1);
}

// Deselecting the siblings does not need the editable list: the sections of a plain list do it
// too. No action reaches the host, so the click starts no drag.
TEST_F(CollapsibleList, ASectionOfAPlainListDeselectsItsSiblingsAndStartsNoDrag)
{
    TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 300, 400));
    TKRCountedPtr<TKFCollapsibleListPart> list = List();
    host->AddChild(list);
    std::vector<TKRCountedPtr<TKFSelectableCollapsiblePart>> sections;
    for (int32_t id : {1, 2}) {
        sections.push_back(Numbered<TKFSelectableCollapsiblePart>(id));
        list->InsertCollapsiblePart(sections.back()->AsCollapsible(), 99);
    }
    sections[0]->SetHeaderSelected(true);
    EXPECT_FALSE(Click(sections[1], TKRPoint(60, 5), 1).IsHandled());
    EXPECT_FALSE(sections[0]->IsHeaderSelected());
    EXPECT_TRUE(sections[1]->IsHeaderSelected());
    EXPECT_TRUE(host->posted.empty());
}

// Follows the drag from the click to the posted action: a click beside the arrow asks the list for
// a candidate, a non-null one becomes a child of the desktop and goes into a drag action that is
// posted to the host, and the click then counts as handled.
TEST_F(CollapsibleList, AListThatHandsOutACandidateStartsTheHeadersDrag)
{
    // The candidate becomes a child of the desktop, so the desktop must exist before the click.
    // Declared first, it is also destroyed after the local pointers below it.
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 300, 400));
    TKRCountedPtr<CandidateList> list = CandidateList::Make();
    Keep(list.Get());
    list->SetPosition(TKRPoint(20, 30), false, false);
    host->AddChild(list);
    TKRCountedPtr<TKFSelectableCollapsiblePart> section = Numbered<TKFSelectableCollapsiblePart>(1);
    list->InsertCollapsiblePart(section->AsCollapsible(), 0);
    // The arrow starts no drag.
    EXPECT_TRUE(Click(section, TKRPoint(4, 6), 1).IsHandled());
    EXPECT_EQ(list->asked, 0);
    const TKFFlagPair result = Click(section, TKRPoint(60, 5), 1);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    EXPECT_EQ(list->asked, 1);
    EXPECT_TRUE(section->IsHeaderSelected());
    EXPECT_EQ(section->GetCollapseState(), 1) << "the drag takes the click: no toggle";
    ASSERT_EQ(host->posted.size(), 1u);
    auto* drag = dynamic_cast<TKFDragAndDropAction*>(host->posted[0].get());
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->GetCandidate(), nullptr);
    EXPECT_EQ(drag->GetCandidate()->GetParentLeafPtr(), desktop.Get());
    EXPECT_FALSE(drag->GetCandidate()->IsShown()) << "not visible until it moves";
    // The candidate over the header's bounds on the screen.
    TKRRect onScreen;
    section->GetLocalBounds(onScreen);
    section->LocalToScreenRect(onScreen);
    TKRRect candidate;
    // The candidate's bounds are in the coordinates of its parent, the desktop, so the desktop
    // converts them; the section converted its own above. Both rectangles are then in screen
    // coordinates and can be compared.
    drag->GetCandidate()->GetBoundsInParent(candidate);
    desktop->LocalToScreenRect(candidate);
    EXPECT_EQ(candidate, onScreen);
    // Releases the action here, while the desktop that its candidate hangs on still exists.
    host->posted.clear();
}

// The selected colours serve the drawing alone: styles 1 to 3 draw the title in red, style 0 in
// black, and the unknown style 7 with the part's own text fill. What the setters stored must be
// there again after DrawContent, or a later unselected drawing would use the wrong colours.
TEST_F(CollapsibleList, ASelectedHeaderIsDrawnInTheSelectedColoursAndItsFillsComeBack)
{
    const struct {
        int32_t style;
        TKRColorRGB16 text;
        TKRColorRGB16 pen; // the rules' colour, where there are rules
    } cases[] = {
        {0, {0, 0, 0}, {0, 0, 0}},
        {1, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}},
        {2, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}},
        {3, {0xFFFF, 0, 0}, {0, 0, 0}},
        {7, {0x1111, 0x2222, 0x3333}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        TKRCountedPtr<TKFSelectableCollapsiblePart> part =
            Section<TKFSelectableCollapsiblePart>("Abc", c.style);
        const KFFillAttributes text(0x1111, 0x2222, 0x3333, 0);
        const KFFillAttributes handle(0x4444, 0x5555, 0x6666, 9);
        part->SetTextFill(text);
        part->SetHandleFill(handle);
        part->SetHeaderSelected(true);
        KFTestContext context;
        part->DrawContent(&context, TKRRect(0, 0, 300, 40));
        // A second context gets the expected call and the recorded texts are compared, so the test
        // need not know how a context spells a colour.
        KFTestContext expected;
        expected.SetTextColor(c.text);
        EXPECT_EQ(context.CallsNamed("SetTextColor").front(), expected.Calls().back());
        if (c.style == 1 || c.style == 2) {
            expected.SetPenColor(c.pen);
            EXPECT_EQ(context.CallsNamed("SetPenColor").front(), expected.Calls().back());
        }
        EXPECT_EQ(*part->GetTextFill(), text);
        EXPECT_EQ(*part->GetHandleFill(), handle);
        EXPECT_EQ(part->GetHandleFill()->GetColor(), handle.GetColor());
    }
    // The gradient header of a selected part: white at its left edge.
    TKRCountedPtr<TKFSelectableCollapsiblePart> part = Section<TKFSelectableCollapsiblePart>("");
    part->SetHeaderSelected(true);
    KRMemoryOffscreen target(64, 20);
    target.Fill32(0xFF000000u);
    TKRCountedPtr<TKRGraphicContext> made;
    KRMakeGraphicContext(&target, &made);
    ASSERT_TRUE(made);
    part->DrawContent(made, TKRRect(0, 0, 64, 20));
    // Below the arrow, which ends at row 13.
    EXPECT_EQ(target.Pixel32(0, 14) & 0xFFFFFF, 0xFFFFFFu);
}

// A plain section places a pending collapsed part when it is drawn; a selectable one leaves that
// to its setters. Here the host answers only after the last setter, so the plain section's part
// moves to 150 + 5 = 155, while the selectable one keeps its part at 0 and stays pending.
TEST_F(CollapsibleList, ASelectableSectionPlacesItsCollapsedPartOnlyFromItsSetters)
{
    for (const bool selectable : {false, true}) {
        SCOPED_TRACE(selectable ? "selectable" : "plain");
        TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 400, 300));
        TKRCountedPtr<TKFCollapsiblePart> part =
            selectable ? TKRCountedPtr<TKFCollapsiblePart>(
                             Section<TKFSelectableCollapsiblePart>("Abc", 1).Get())
                       : Section("Abc", 1);
        host->AddChild(part);
        TKRCountedPtr<TKFLeafPart> collapsed = Content(TKRPoint(40, 10));
        part->SetCollapseState(1, false);
        part->SetCollapsedPart(collapsed->AsPart());
        EXPECT_TRUE(part->IsCollapsedPlacementPending()) << "no split position yet";
        host->answer = true;
        host->splitX = 150;
        KFTestContext context;
        part->DrawContent(&context, TKRRect(0, 0, 400, 40));
        EXPECT_EQ(part->IsCollapsedPlacementPending(), selectable);
        EXPECT_EQ(Bounds(collapsed).left, selectable ? 0 : 155);
    }
}

TEST_F(CollapsibleList, TheInsertionPointIsBeforeTheFirstSectionThatEndsBelowThePoint)
{
    TKRCountedPtr<TKFEditableCollapsibleListPart> list = List<TKFEditableCollapsibleListPart>();
    for (int32_t id : {1, 2, 3})
        list->InsertCollapsiblePart(Numbered(id)->AsCollapsible(), 99);
    // Tops 0, 38 and 76, each 36 high.
    const struct {
        int32_t y;
        int32_t index;
        int32_t markY;
    } cases[] = {
        {0, 0, -3},  {35, 0, -3},  {36, 1, 35}, {73, 1, 35},
        {74, 2, 73}, {111, 2, 73}, {112, 0, 0}, // below every section
    };
    // The sections cover the rows 0 to 35, 38 to 73 and 76 to 111. A point goes to the first
    // section that ends below it, so 36, the first row of the gap, already belongs to index 1. The
    // mark stands 3 above that section's top: 0 - 3 = -3, 38 - 3 = 35, 76 - 3 = 73. Below every
    // section the answer is 0 and 0, not the end of the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        int32_t index = -7, y = -7;
        list->FindInsertionPoint(TKRPoint(10, c.y), index, y);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(y, c.markY);
    }
    // An empty list gives the same pair as a point below every section, so the result alone does
    // not tell the two cases apart.
    TKRCountedPtr<TKFEditableCollapsibleListPart> empty = List<TKFEditableCollapsibleListPart>();
    int32_t index = -7, y = -7;
    empty->FindInsertionPoint(TKRPoint(0, 0), index, y);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(empty->CreateDropCandidate(), nullptr);
}

TEST_F(CollapsibleList, DeselectAllInvalidatesTheListAlsoWhenItIsEmpty)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(400, 400));
    for (const bool withSections : {false, true}) {
        SCOPED_TRACE(withSections ? "sections" : "empty");
        TKRCountedPtr<TKFEditableCollapsibleListPart> list = List<TKFEditableCollapsibleListPart>();
        window->AddChild(list);
        std::vector<TKRCountedPtr<TKFSelectableCollapsiblePart>> sections;
        if (withSections)
            for (int32_t id : {1, 2}) {
                sections.push_back(Numbered<TKFSelectableCollapsiblePart>(id));
                list->InsertCollapsiblePart(sections.back()->AsCollapsible(), 99);
                sections.back()->SetHeaderSelected(true);
            }
        TKRRect area;
        list->GetBoundsInRoot(area);
        window->invalidated.clear();
        list->DeselectAll();
        for (const auto& s : sections)
            EXPECT_FALSE(s->IsHeaderSelected());
        EXPECT_FALSE(window->invalidated.empty());
        // With sections the list's whole rectangle must be among the invalidated ones; for the
        // empty list it is enough that something was invalidated.
        if (withSections) {
            EXPECT_NE(std::find(window->invalidated.begin(), window->invalidated.end(), area),
                      window->invalidated.end());
        }
        window->RemoveChild(list);
    }
    window->Close();
}

// The same three sections are stacked in both forms. The extractor's form leaves each header with
// the layout of its own title; the editor's gives them one header rectangle and one arrow, so the
// titles start at the same x. In both, a click that opens or closes a section must restack the
// ones below it.
TEST_F(CollapsibleList, TheEditorsColumnLinesItsSectionsHeadersUpAndOpeningOneRestacksIt)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        TKRCountedPtr<Host> host = MakeHost(TKRRect(0, 0, 400, 500));
        TKRCountedPtr<TKFStackingPart> stack;
        TKFStackingPart::Create(stack);
        host->AddChild(stack);
        std::vector<TKRCountedPtr<TKFCollapsiblePart>> sections;
        for (const char* title : {"A", "Abcdef", "Abc"}) {
            sections.push_back(Section(title));
            sections.back()->SetContentPart(Content(TKRPoint(100, 20))->AsPart());
            stack->AddChild(sections.back());
        }
        // Twice: the first alignment changes the headers the second unites.
        stack->Restack();
        stack->Restack();
        if (!editor) {
            EXPECT_EQ(stack->GetFirstHeaderRect(), TKRRect(0, 0, 0, 0));
            EXPECT_EQ(stack->GetSecondHeaderRect(), TKRRect(0, 0, 0, 0));
            EXPECT_EQ(sections[1]->GetHeaderRect(), TKRRect(0, 0, 53, 16)) << "its own layout";
            EXPECT_EQ(sections[1]->GetArrowRect(), TKRRect(0, 2, 9, 13));
        } else {
            // The union of the headers, as wide as the parent; the titles' union moved.
            EXPECT_EQ(stack->GetFirstHeaderRect(), TKRRect(0, 0, 400, 16));
            EXPECT_EQ(stack->GetSecondHeaderRect(), TKRRect(5, -5, 73, 12));
            // Inner (2, 3, 398, 13): a 10-square grown to 14 x 16 before the title, which
            // ends 14 + 12 after its width.
            const int32_t titleRight[3] = {33, 68, 47};
            for (size_t i = 0; i < sections.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(sections[i]->GetHeaderRect(), TKRRect(0, 0, 400, 16));
                EXPECT_EQ(sections[i]->GetArrowRect(), TKRRect(2, 0, 16, 16));
                EXPECT_EQ(sections[i]->GetTitleRect(), TKRRect(16, -1, titleRight[i], 16));
                TKRCountedPtr<IKFPart> content;
                sections[i]->GetContentPart(content);
                EXPECT_EQ(Bounds(TKFLeafPart::FromPart(content)).top, 16);
            }
        }
        auto tops = [&] {
            std::vector<int32_t> t;
            for (const auto& s : sections)
                t.push_back(Bounds(s).top);
            return t;
        };
        const int32_t open = Size(sections[0]).y;
        EXPECT_EQ(tops(), std::vector<int32_t>({0, open + 2, 2 * open + 4}));
        // The arrow of the first section, wherever its header put it.
        const TKRRect arrow = sections[0]->GetArrowRect();
        // The middle of the arrow in whole pixels: (0, 2, 9, 13) gives (4, 7) in the extractor's
        // form, (2, 0, 16, 16) gives (9, 8) in the editor's.
        const TKRPoint onArrow((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2);
        EXPECT_TRUE(Click(sections[0], onArrow, 1).IsHandled());
        EXPECT_EQ(sections[0]->GetCollapseState(), 1);
        const int32_t closed = Size(sections[0]).y;
        EXPECT_LT(closed, open);
        // Only the first section got shorter: the third top is closed + 2 + open + 2.
        EXPECT_EQ(tops(), std::vector<int32_t>({0, closed + 2, closed + open + 4}));
        EXPECT_TRUE(Click(sections[0], onArrow, 1).IsHandled());
        EXPECT_EQ(tops(), std::vector<int32_t>({0, open + 2, 2 * open + 4}));
    }
}

} // namespace kfcollapsiblelistparttest
