// The component tree's model over a test family whose classes hold 'comp', 'cmp#' and
// 'scc#' parameters: the nodes a rebuild makes, the edits and their messages, moving
// sub-components into a replacement, the selection across a rebuild and the tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRThreads.h"
#include "KRstrstream.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreePartCommon.h"
#include "comsupportui/PopupFamilyID.h"
#include "sharedimplementation/ShServices.h"
#include "support/KFPartTestSupport.h"
#include "support/KRUIImageBytes.h"

namespace componenttreepartcommontest {

// Class ids that the fixture registers; the parameter kinds beside each decide its rows. A 'comp'
// gives one row even when empty, a list gives a row per element plus an add row, and 'in32' gives
// none, so an empty 'host' yields "REA" and a 'leaf' just "R".
constexpr uint32_t kHost = FourCC("host");   // 'subc' comp, 'list' cmp#, 'valu' in32
constexpr uint32_t kLeaf = FourCC("leaf");   // 'aaaa' in32
constexpr uint32_t kTwo = FourCC("twol");    // 'lst1' cmp#, 'lst2' scc#
constexpr uint32_t kHolder = FourCC("hold"); // 'held' comp
constexpr uint32_t kLister = FourCC("lstr"); // 'elem' cmp#
constexpr uint32_t kAfter = FourCC("aftr");  // 'aaaa' in32, interface after children

constexpr uint32_t kSub = FourCC("subc");
constexpr uint32_t kList = FourCC("list");

using TComponentList = TKRCountedPtrArray<IComponentParameters>;

// The tree with the operations its parts add: it counts relayouts.
class KRTestTree : public TComponentTreePartCommon {
public:
    // The flag decides what happens below a collapsed element: with true its sub-components get no
    // nodes, with false its direct ones get hidden nodes.
    explicit KRTestTree(bool honourCollapsed) : TComponentTreePartCommon(honourCollapsed) {}
    static void Create(TKRCountedPtr<KRTestTree>& out, bool honourCollapsed)
    {
        TKRCountedPtrOut<KRTestTree>(&out).AdoptNew(new KRTestTree(honourCollapsed));
    }
    void RedrawNodePreview(TComponentTreeNode*) override {}
    // The count lets the rebuild test prove that setting a root lays the tree out exactly once.
    void Relayout() override { ++relayouts; }
    void InvalidateNode(TComponentTreeNode*, bool) override {}
    int relayouts = 0;
};

// Keeps each message with the two components it carries.
class KRChangeRecorder : public TKFNodePart {
public:
    // Plain pointers, compared for identity only; the fixture's made array keeps the components of
    // the tests alive for as long as these records are read.
    struct Heard {
        uint32_t code;
        IComponentParameters* first;
        IComponentParameters* second;
    };
    static void Create(TKRCountedPtr<KRChangeRecorder>& out)
    {
        TKRCountedPtrOut<KRChangeRecorder>(&out).AdoptNew(new KRChangeRecorder);
    }
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        Heard h{code, nullptr, nullptr};
        // Only these two codes have their data read as a TComponentTreeChange. Any other code,
        // such as the 5 heard after a rebuild, is kept with null components and its data is left
        // untouched.
        if (code == 5113 || code == 5121) {
            const auto* change = reinterpret_cast<const TComponentTreeChange*>(data);
            h.first = change->first;
            h.second = change->second;
        }
        heard.push_back(h);
        // Each message is answered with 1, whichever code it has.
        return 1;
    }
    // Reduces the records to their codes, so that a test can check number and order in a single
    // comparison.
    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const Heard& h : heard)
            codes.push_back(h.code);
        return codes;
    }
    std::vector<Heard> heard;
};

// Fills id, name and parameters and leaves the remaining fields at their defaults; a class that
// needs interface values sets them on the result, as SetUp does for 'aftr'.
KRTestClass Class(uint32_t id, const char* name, std::vector<KRTestParameter> parameters)
{
    KRTestClass type;
    type.classId = id;
    type.name = name;
    type.parameters = std::move(parameters);
    return type;
}

class ComponentTreeModel : public ComponentUITest {
protected:
    // Adds the classes and images first, registers them, and only then makes the tree and its
    // recorder. Tests make their components after this has run.
    void SetUp() override
    {
        ComponentUITest::SetUp();
        // The text behind a parameter supplies the settings of the nodes in that slot: here the
        // single slot gets the label "Inner", and the list's elements get the exclude mask 4.
        // NodesCarryTheirSlotsAndSettings depends on these values.
        AddClass(Class(kHost, "Host",
                       {{kSub, FourCC("comp"), 0, 0, "fmly tstf Name \"Inner\""},
                        {kList, FourCC("cmp#"), 4, 0, "fmly tstf MskE 4"},
                        {FourCC("valu"), FourCC("in32"), 20}}));
        AddClass(Class(kLeaf, "Leaf", {{FourCC("aaaa"), FourCC("in32"), 0}}));
        AddClass(
            Class(kTwo, "Two lists",
                  {{FourCC("lst1"), FourCC("cmp#"), 0}, {FourCC("lst2"), FourCC("scc#"), 16}}));
        AddClass(Class(kHolder, "Holder", {{FourCC("held"), FourCC("comp"), 0}}));
        AddClass(Class(kLister, "Lister", {{FourCC("elem"), FourCC("cmp#"), 0}}));
        KRTestClass after = Class(kAfter, "After", {{FourCC("aaaa"), FourCC("in32"), 0}});
        after.withUIInfo = true;
        // Index 3 is the fourth interface value, which the tree reads as interfaceAfterChildren.
        after.uiValues[3] = 1;
        AddClass(after);
        // The waiting image and the no-preview image have to be two separate resources, since the
        // preview tests tell the two states apart by comparing image pointers.
        resources.Add(FourCC("UImg"), KRComponentTreeSmallPendingImageID,
                      kruimage::FlatImage(4, 4, 0x80, 0x80, 0x80));
        resources.Add(FourCC("UImg"), KRComponentTreeSmallNoneImageID,
                      kruimage::FlatImage(4, 4, 0xFF, 0, 0));
        Register();
        KRChangeRecorder::Create(recorder);
        KRTestTree::Create(tree, true);
        // As a child of the recorder the tree sends its change messages there, which is how the
        // tests hear them.
        recorder->AddChild(tree.Get());
    }
    void TearDown() override
    {
        // The recorder is closed while the tree is still its child. The tree is released before
        // the components because its nodes point at them.
        recorder->Close();
        tree = nullptr;
        recorder = nullptr;
        // Components go before the server that made them.
        made.clear();
        ComponentUITest::TearDown();
    }

public:
    // Makes a component and keeps a counted reference in made, so the plain pointer returned stays
    // valid until TearDown, even after a test has removed the component from the tree. It is
    // public, like the helpers after it, because the build functions of the rebuild cases reach it
    // through a ComponentTreeModel reference.
    IComponentParameters* New(uint32_t classId)
    {
        made.push_back(Make(classId));
        return made.back()->AsParameters();
    }
    // Returns the list inside the component itself, not a copy. Changing it does not tell the
    // tree, so fill it before SetRoot or call MarkRebuild and Rebuild afterwards. The key must
    // name a list parameter, as the cast is unchecked.
    static TComponentList& ListOf(IComponentParameters* c, uint32_t key)
    {
        void* at = nullptr;
        EXPECT_EQ(c->GetValueAddress(key, &at), KRNoErr);
        return *static_cast<TComponentList*>(at);
    }
    // The address found is that of the slot, which itself holds a pointer, hence the double
    // indirection. An empty slot gives null.
    static IComponentParameters* SubOf(IComponentParameters* c, uint32_t key)
    {
        void* at = nullptr;
        EXPECT_EQ(c->GetValueAddress(key, &at), KRNoErr);
        return *static_cast<IComponentParameters**>(at);
    }
    // SetValue is given the address of the value, and the value of a 'comp' parameter is itself a
    // pointer, so the address of the local pointer is passed.
    static void Put(IComponentParameters* host, uint32_t key, IComponentParameters* sub)
    {
        EXPECT_EQ(host->SetValue(key, &sub, false), KRNoErr);
    }
    // One letter per node: R root, C component, E empty slot, A add row; a lower-case
    // letter for a node that is not visible.
    std::string Shape()
    {
        std::string s;
        TComponentTreeNodeArray& nodes = tree->GetNodes();
        for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
            const TComponentTreeNode& n = nodes[i];
            // The order of the tests matters: the add row is picked out first, then the root by
            // its negative parent, and only what is left is split by whether it holds a component.
            char c = n.isAddRow ? 'A' : n.parent < 0 ? 'R' : n.component ? 'C' : 'E';
            // Moves a letter to lower case by its distance from 'A', so a hidden 'C' becomes 'c'.
            s += n.visible ? c : static_cast<char>(c - 'A' + 'a');
        }
        return s;
    }
    // Looks the node up afresh at each call, so after a rebuild an index names whatever row stands
    // there now, which need not be the same component.
    TComponentTreeNode& Node(uint32_t i) { return tree->GetNodes()[i]; }

protected:
    TKRCountedPtr<KRChangeRecorder> recorder;
    TKRCountedPtr<KRTestTree> tree;
    // Owns a reference to each component made through New; components the tree makes by itself, as
    // for a popup choice, are not in here.
    std::vector<TKRCountedPtr<TDataComponent>> made;
};

// Runs each hierarchy through a new tree and compares the row letters, which come depth first: an
// element's own rows stand between it and its next sibling.
TEST_F(ComponentTreeModel, RebuildMakesTheNodesOfTheHierarchy)
{
    struct Case {
        const char* name;
        // Goes to the constructor of the case's tree, so both treatments of collapsed elements run
        // through the same loop.
        bool honourCollapsed;
        // Builds the root, collapsing or filling as the case needs.
        IComponentParameters* (*build)(ComponentTreeModel&);
        const char* shape;
    };
    const Case cases[] = {
        {"a root without sub-component kinds", true,
         [](ComponentTreeModel& t) { return t.New(kLeaf); }, "R"},
        {"an empty list gets only its add row", true,
         [](ComponentTreeModel& t) { return t.New(kLister); }, "RA"},
        {"an empty single slot and an empty list", true,
         [](ComponentTreeModel& t) { return t.New(kHost); }, "REA"},
        {"a list of two elements, one with its own list", true,
         [](ComponentTreeModel& t) {
             IComponentParameters* root = t.New(kLister);
             IComponentParameters* inner = t.New(kLister);
             // Expanded, so the inner list shows its add row. "RCACA" reads: root, inner, inner's
             // add row, the leaf, the root's add row.
             inner->SetOption0(1);
             ListOf(root, FourCC("elem")).Append(inner);
             ListOf(root, FourCC("elem")).Append(t.New(kLeaf));
             return root;
         },
         "RCACA"},
        {"honoured: a collapsed element's list gets no nodes", true,
         [](ComponentTreeModel& t) {
             IComponentParameters* root = t.New(kLister);
             IComponentParameters* inner = t.New(kLister);
             // Collapsed with an element inside: neither the leaf nor the inner add row gets a
             // node, so the A in "RCA" belongs to the root's list.
             inner->SetOption0(0);
             ListOf(inner, FourCC("elem")).Append(t.New(kLeaf));
             ListOf(root, FourCC("elem")).Append(inner);
             return root;
         },
         "RCA"},
        {"not honoured: hidden nodes, and none below them", false,
         [](ComponentTreeModel& t) {
             IComponentParameters* root = t.New(kLister);
             IComponentParameters* inner = t.New(kLister);
             // "RCcaA" reads: root, the collapsed inner, then hidden deep and inner's hidden add
             // row, then the root's add row. The leaf within deep gets no node at all, as hidden
             // nodes are made one level down only.
             inner->SetOption0(0);
             IComponentParameters* deep = t.New(kLister);
             ListOf(deep, FourCC("elem")).Append(t.New(kLeaf));
             ListOf(inner, FourCC("elem")).Append(deep);
             ListOf(root, FourCC("elem")).Append(inner);
             return root;
         },
         "RCcaA"},
        {"two lists", true, [](ComponentTreeModel& t) { return t.New(kTwo); }, "RAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case starts its relayout count at 0, so the expected 1 holds for
        // every case.
        KRTestTree::Create(tree, c.honourCollapsed);
        recorder->AddChild(tree.Get());
        // With true the rebuild happens within the call, which is why nothing is pending
        // afterwards.
        tree->SetRoot(c.build(*this), true);
        EXPECT_EQ(Shape(), c.shape);
        EXPECT_FALSE(tree->IsRebuildPending());
        EXPECT_EQ(tree->relayouts, 1);
    }
}

// Fills both slots of a 'host' and checks what each node knows about its place. Node 1 is the
// single slot, 2 and 3 are the list elements and 4 is the add row.
TEST_F(ComponentTreeModel, NodesCarryTheirSlotsAndSettings)
{
    IComponentParameters* root = New(kHost);
    IComponentParameters* sub = New(kLeaf);
    Put(root, kSub, sub);
    ListOf(root, kList).Append(New(kLeaf));
    ListOf(root, kList).Append(New(kAfter));
    tree->SetRoot(root, true);
    ASSERT_EQ(Shape(), "RCCCA");
    EXPECT_TRUE(root->GetOption0()) << "the root is made expanded";
    // The parent's node carries the id of its list parameter, while each child carries the id of
    // the slot it sits in.
    EXPECT_EQ(Node(0).listParamId, kList);
    EXPECT_TRUE(Node(0).hasChildRows);
    EXPECT_EQ(Node(1).component, sub);
    EXPECT_EQ(Node(1).slotId, kSub);
    // A list index of -1 marks a single slot; list elements count from 0.
    EXPECT_EQ(Node(1).listIndex, -1);
    EXPECT_EQ(Node(1).own.family, kTestFamily);
    EXPECT_STREQ(Node(1).own.label.GetCString(), "Inner");
    EXPECT_EQ(Node(1).GetParentNode(), &Node(0));
    EXPECT_EQ(Node(0).GetParentNode(), nullptr);
    for (uint32_t i : {2u, 3u}) {
        EXPECT_EQ(Node(i).slotId, kList);
        // Nodes 2 and 3 are elements 0 and 1, since the root and the single slot come before them.
        EXPECT_EQ(Node(i).listIndex, static_cast<int32_t>(i - 2));
        EXPECT_EQ(Node(i).own.family, kTestFamily);
        EXPECT_EQ(Node(i).own.excludeMask, 4u);
    }
    EXPECT_FALSE(Node(2).interfaceAfterChildren);
    EXPECT_TRUE(Node(3).interfaceAfterChildren) << "the class's fourth 'CPUI' value";
    EXPECT_EQ(Node(4).parent, 0);
    // The add row has index 0 here although the list holds two elements, so its index is not the
    // position at which a new element would land.
    EXPECT_EQ(Node(4).listIndex, 0);
    // Children in order through the first-child and next-sibling walks.
    std::vector<TComponentTreeNode*> children;
    for (TComponentTreeNode* n = Node(0).GetFirstChild(); n; n = n->GetNextSibling())
        children.push_back(n);
    EXPECT_EQ(children, (std::vector<TComponentTreeNode*>{&Node(1), &Node(2), &Node(3), &Node(4)}));
    EXPECT_EQ(Node(1).GetFirstChild(), nullptr);
    EXPECT_EQ(tree->FindNode(sub), &Node(1));
    EXPECT_EQ(tree->IndexOfNode(&Node(3)), 3);
    // A node that is not in the tree's array gives -1 and not an arbitrary index.
    TComponentTreeNode outside;
    EXPECT_EQ(tree->IndexOfNode(&outside), -1);
    // The root row takes the tree's own settings.
    EXPECT_EQ(Node(0).own.family, tree->GetFamily());
}

// A node has room for one list id only, so with two lists the later one stays. The rows are the
// leaf of 'lst1', the add row of 'lst1' and the add row of 'lst2'.
TEST_F(ComponentTreeModel, TwoListsKeepTheLastListsId)
{
    IComponentParameters* root = New(kTwo);
    ListOf(root, FourCC("lst1")).Append(New(kLeaf));
    tree->SetRoot(root, true);
    EXPECT_EQ(Shape(), "RCAA");
    EXPECT_EQ(Node(0).listParamId, FourCC("lst2"));
}

// Remove changes the component's list at once but leaves the node array as long as it was until
// the next rebuild, so node indexes still hold in between.
TEST_F(ComponentTreeModel, RemovingTheSecondOfThreeRenumbersAndSends5113)
{
    IComponentParameters* root = New(kLister);
    TComponentList& list = ListOf(root, FourCC("elem"));
    IComponentParameters* third = New(kLeaf);
    list.Append(New(kLeaf));
    list.Append(New(kLeaf));
    list.Append(third);
    tree->SetRoot(root, true);
    ASSERT_EQ(Shape(), "RCCCA");
    EXPECT_TRUE(tree->Remove(&Node(2)));
    // The removed node is marked with -2, which differs from the -1 of a single slot.
    EXPECT_EQ(Node(2).listIndex, -2);
    EXPECT_FALSE(Node(2).visible);
    EXPECT_EQ(Node(2).component, nullptr);
    // The node keeps its place in the array while its list index drops from 2 to 1, in step with
    // the shortened list.
    EXPECT_EQ(Node(3).listIndex, 1);
    EXPECT_EQ(Node(3).component, third);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], third);
    ASSERT_EQ(recorder->Codes(), (std::vector<uint32_t>{5113}));
    // For a removal the message carries the parent and null; for a replacement the same code
    // carries the old and the new component.
    EXPECT_EQ(recorder->heard[0].first, root);
    EXPECT_EQ(recorder->heard[0].second, nullptr);
    // Remove only marks the rebuild as due; the caller runs it.
    EXPECT_TRUE(tree->IsRebuildPending());
    // The root has no parent: nothing is removed.
    EXPECT_FALSE(tree->Remove(&Node(0)));
    // The refused removal sends no message either.
    EXPECT_EQ(recorder->heard.size(), 1u);
}

// A single slot has no list to shorten: it is set to null and its row stays, turning from C to E
// at the rebuild.
TEST_F(ComponentTreeModel, RemovingASingleSlotEmptiesIt)
{
    IComponentParameters* root = New(kHolder);
    Put(root, FourCC("held"), New(kLeaf));
    tree->SetRoot(root, true);
    ASSERT_EQ(Shape(), "RC");
    EXPECT_TRUE(tree->Remove(&Node(1)));
    EXPECT_EQ(SubOf(root, FourCC("held")), nullptr);
    tree->Rebuild();
    EXPECT_EQ(Shape(), "RE");
}

TEST_F(ComponentTreeModel, InsertPlacesBeforeOrAppendsAndSends5121)
{
    IComponentParameters* root = New(kLister);
    TComponentList& list = ListOf(root, FourCC("elem"));
    IComponentParameters* first = New(kLeaf);
    list.Append(first);
    tree->SetRoot(root, true);
    IComponentParameters* front = New(kLeaf);
    // The third argument names the node to insert before, and the last says whether to rebuild at
    // once. Without the rebuild the new element has no node yet, but the existing nodes are
    // renumbered.
    tree->InsertIntoList(&Node(0), front, &Node(1), false);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0], front);
    EXPECT_EQ(Node(1).listIndex, 1) << "the later sibling moves up";
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].code, 5121u);
    EXPECT_EQ(recorder->heard[0].first, root);
    EXPECT_EQ(recorder->heard[0].second, front);

    IComponentParameters* back = New(kLeaf);
    // A null place appends. With true the rebuild follows the insertion, which adds the 5 after
    // this call's 5121 and brings the rows level with the three elements.
    tree->InsertIntoList(&Node(0), back, nullptr, true);
    EXPECT_EQ(list[2], back);
    EXPECT_EQ(recorder->Codes(), (std::vector<uint32_t>{5121, 5121, 5}));
    EXPECT_EQ(Shape(), "RCCCA");

    // A null parent node throws rather than being ignored.
    EXPECT_THROW(tree->InsertIntoList(nullptr, New(kLeaf), nullptr, false), TKRException);
}

TEST_F(ComponentTreeModel, ReplaceSwapsTheSlotAndSends5113)
{
    IComponentParameters* root = New(kLister);
    IComponentParameters* old = New(kLeaf);
    // Expanded beforehand, so that the check below can see the state being handed on to the
    // replacement.
    old->SetOption0(1);
    ListOf(root, FourCC("elem")).Append(old);
    tree->SetRoot(root, true);
    IComponentParameters* fresh = New(kAfter);
    // The node is updated in place, so Node(1) shows the new component without a rebuild and no 5
    // is heard.
    tree->Replace(&Node(1), fresh, false);
    EXPECT_EQ(ListOf(root, FourCC("elem"))[0], fresh);
    EXPECT_EQ(Node(1).component, fresh);
    EXPECT_TRUE(fresh->GetOption0()) << "takes the old one's expanded state";
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].code, 5113u);
    EXPECT_EQ(recorder->heard[0].first, old);
    EXPECT_EQ(recorder->heard[0].second, fresh);
}

TEST_F(ComponentTreeModel, ARootWithoutCctcTakesOnlyItsClass)
{
    // The stream holds only what follows the key, as the key is passed to ReadToken separately.
    TKRstrstreamFromText text(" 0", KRTranscoderUTF8);
    tree->ReadToken(FourCC("cctc"), text);
    EXPECT_FALSE(tree->GetCanChangeRoot());
    IComponentParameters* root = New(kLeaf);
    tree->SetRoot(root, true);
    // A holder in place of a leaf root is refused quietly: the root stays, nothing is thrown and
    // no message is sent.
    tree->Replace(&Node(0), New(kHolder), false);
    TKRCountedPtr<IComponentParameters> now;
    tree->GetRoot(&now);
    EXPECT_EQ(now.Get(), root);
    EXPECT_TRUE(recorder->heard.empty());
    // Another component of the root's own class is accepted even while the root may not be
    // changed.
    IComponentParameters* same = New(kLeaf);
    tree->Replace(&Node(0), same, false);
    tree->GetRoot(&now);
    EXPECT_EQ(now.Get(), same);
}

TEST_F(ComponentTreeModel, ReplacingIntoAListPutsTheOldComponentThere)
{
    IComponentParameters* root = New(kHolder);
    IComponentParameters* old = New(kLeaf);
    Put(root, FourCC("held"), old);
    tree->SetRoot(root, true);
    IComponentParameters* lister = New(kLister);
    // With true the old component is carried over: the leaf has no sub-components, so it becomes
    // an element of the lister itself. The move sends no message of its own; only the
    // replacement's 5113 and the rebuild's 5 are heard.
    tree->ReplaceAndRebuild(&Node(1), lister, true);
    TComponentList& list = ListOf(lister, FourCC("elem"));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0], old);
    EXPECT_EQ(SubOf(root, FourCC("held")), lister);
    EXPECT_EQ(recorder->Codes(), (std::vector<uint32_t>{5113, 5}));
}

// Calls the transfer directly on pairs of components that are in no tree. The return value says
// whether anything was moved, and the rules are tried in the order below.
TEST_F(ComponentTreeModel, TransferFollowsTheFirstRuleThatApplies)
{
    // 1: the same parameter on both sides moves across.
    IComponentParameters* a = New(kHost);
    IComponentParameters* inner = New(kLeaf);
    Put(a, kSub, inner);
    IComponentParameters* b = New(kHost);
    EXPECT_TRUE(tree->TransferSubComponents(a, b));
    EXPECT_EQ(SubOf(b, kSub), inner);

    // 2: old's first list element stands in for it when new has no list.
    IComponentParameters* lister = New(kLister);
    IComponentParameters* holderInList = New(kHolder);
    IComponentParameters* leaf = New(kLeaf);
    Put(holderInList, FourCC("held"), leaf);
    ListOf(lister, FourCC("elem")).Append(holderInList);
    IComponentParameters* holder = New(kHolder);
    // The lister's first element is a holder, so its 'held' is matched with the new holder's
    // 'held'. What arrives is the leaf, not the holder that stood in the list.
    EXPECT_TRUE(tree->TransferSubComponents(lister, holder));
    EXPECT_EQ(SubOf(holder, FourCC("held")), leaf);
    // An empty list: nothing.
    EXPECT_FALSE(tree->TransferSubComponents(New(kLister), New(kHolder)));

    // 3: without a list on old, new's first sub-component parameter decides.
    IComponentParameters* lone = New(kLeaf);
    IComponentParameters* intoList = New(kLister);
    // The leaf has nothing to hand over, so it is itself put into the first sub-component
    // parameter of the new one, here a list.
    EXPECT_TRUE(tree->TransferSubComponents(lone, intoList));
    ASSERT_EQ(ListOf(intoList, FourCC("elem")).GetCount(), 1u);
    EXPECT_EQ(ListOf(intoList, FourCC("elem"))[0], lone);

    IComponentParameters* intoSlot = New(kHolder);
    EXPECT_TRUE(tree->TransferSubComponents(lone, intoSlot));
    EXPECT_EQ(SubOf(intoSlot, FourCC("held")), lone);

    // New already holds a component with parameters there: it takes old instead.
    IComponentParameters* outer = New(kHolder);
    IComponentParameters* innerLister = New(kLister);
    // The slot of outer is already taken by a lister, so the old component goes one level deeper,
    // into that lister's list, and the slot keeps what it had.
    Put(outer, FourCC("held"), innerLister);
    IComponentParameters* second = New(kLeaf);
    EXPECT_TRUE(tree->TransferSubComponents(second, outer));
    EXPECT_EQ(SubOf(outer, FourCC("held")), innerLister);
    ASSERT_EQ(ListOf(innerLister, FourCC("elem")).GetCount(), 1u);
    EXPECT_EQ(ListOf(innerLister, FourCC("elem"))[0], second);

    EXPECT_FALSE(tree->TransferSubComponents(New(kLeaf), New(kLeaf))) << "no sub-component";
}

// Selection is kept by place among the parent's children and not by component, as the insertion at
// the front shows.
TEST_F(ComponentTreeModel, SelectionSurvivesARebuild)
{
    IComponentParameters* root = New(kLister);
    TComponentList& list = ListOf(root, FourCC("elem"));
    list.Append(New(kLeaf));
    list.Append(New(kLeaf));
    tree->SetRoot(root, true);
    EXPECT_TRUE(Node(0).selected) << "nothing selected: the root";
    // The root is selected by default and would otherwise be the first entry among the selected
    // nodes.
    tree->DeselectAll();
    tree->SelectNode(&Node(2), true);
    // The selected state is also written into the component, as its option 1.
    EXPECT_TRUE(list[1]->GetOption1());
    EXPECT_TRUE(tree->IsChanged());
    // A new element in front: the second place of the root's children stays selected.
    tree->InsertIntoList(&Node(0), New(kLeaf), &Node(1), true);
    TKRArray<TComponentTreeNode*> selected;
    tree->GetSelectedNodes(selected);
    ASSERT_GE(selected.GetCount(), 1u);
    // Before the insertion node 2 was the second element; now it is the former first one, pushed
    // back a place. Only the first selected node is checked, so further ones are allowed.
    EXPECT_EQ(selected[0], &Node(2));
}

TEST_F(ComponentTreeModel, DeleteRemovesTheSelectedComponents)
{
    IComponentParameters* root = New(kLister);
    TComponentList& list = ListOf(root, FourCC("elem"));
    list.Append(New(kLeaf));
    list.Append(New(kLeaf));
    tree->SetRoot(root, true);
    tree->DeselectAll();
    tree->SelectNode(&Node(1), true);
    tree->SelectNode(&Node(2), true);
    TKRPlatformEvent key{};
    // 127 is the ASCII delete character.
    key.character = 127;
    EXPECT_TRUE(tree->HandleCommandKey(&key));
    EXPECT_EQ(list.GetCount(), 0u);
    // Both removals come before a single rebuild: two 5113 and then one 5, not a 5 after each.
    EXPECT_EQ(recorder->Codes(), (std::vector<uint32_t>{5113, 5113, 5}));
    EXPECT_EQ(Shape(), "RA");
}

TEST_F(ComponentTreeModel, TokensFillTheTreeAndAreWrittenBack)
{
    struct Token {
        // Four characters and the terminating zero. The values start with a space so that key and
        // value joined, such as "MskE 12", match the written form exactly.
        char key[5];
        const char* value;
    };
    const Token tokens[] = {{"cctc", " 0"},    {"modu", " modl"}, {"fmly", " tstf"},
                            {"ResC", " leaf"}, {"MskI", " 3"},    {"MskE", " 12"},
                            {"Sort", " 1"},    {"Subm", " 1"},    {"Name", " \"Shader\""},
                            {"bnon", " 0"},    {"Drop", " 7"}};
    for (const Token& t : tokens) {
        TKRstrstreamFromText text(t.value, KRTranscoderUTF8);
        tree->ReadToken(FourCC(t.key), text);
    }
    const TComponentSlotSettings& s = tree->GetSettings();
    EXPECT_FALSE(tree->GetCanChangeRoot());
    EXPECT_EQ(tree->GetModule(), FourCC("modl"));
    EXPECT_EQ(s.family, kTestFamily);
    EXPECT_EQ(s.fixedClass, kLeaf);
    EXPECT_EQ(s.includeMask, 3u);
    EXPECT_EQ(s.excludeMask, 12u);
    EXPECT_TRUE(s.groupByName);
    EXPECT_TRUE(s.submenus);
    EXPECT_STREQ(s.label.GetCString(), "Shader");
    EXPECT_FALSE(s.offerNone);
    EXPECT_EQ(s.dropMessage, 7u);
    // Written back, away from their defaults each, so that a saved tree keeps them.
    const std::string written = KFWrittenRecord(tree.Get());
    // Each value above has to differ from its default, because a setting at its default is not
    // written and the search would then fail.
    for (const Token& t : tokens)
        EXPECT_NE(written.find(std::string(t.key) + t.value), std::string::npos) << t.key;
    // At their defaults nothing is written.
    TKRCountedPtr<KRTestTree> plain;
    KRTestTree::Create(plain, true);
    const std::string bare = KFWrittenRecord(plain.Get());
    for (const Token& t : tokens)
        EXPECT_EQ(bare.find(std::string(t.key) + " "), std::string::npos) << t.key;
    // This tree was never made a child of the recorder, so TearDown does not reach it and it has
    // to be closed here.
    plain->Close();
    // Defaults of a slot.
    TComponentSlotSettings fresh;
    EXPECT_EQ(fresh.family, FourCC("shdr"));
    EXPECT_TRUE(fresh.offerNone);
    EXPECT_EQ(fresh.dropMessage, 1u);
}

TEST_F(ComponentTreeModel, AnswersItsInterfaceAndTheNodePartsName)
{
    TKRCountedPtr<IComponentTree> side;
    ASSERT_EQ(tree->QueryInterface(IID_IComponentTree, &side), KRNoErr);
    EXPECT_EQ(static_cast<IComponentTree*>(tree.Get()), side.Get());
    // The name is that of the node part base and not of the tree's own class.
    EXPECT_STREQ(tree->GetClassName(), "TKFNodePart");
    IComponentParameters* root = New(kLeaf);
    // As with a component's slot, the value passed is the address of a component pointer; under
    // the key 'comp' it sets the root, and GetValue reads it back.
    tree->SetValue(&root, FourCC("comp"), false, false);
    IComponentParameters* got = nullptr;
    tree->GetValue(&got, FourCC("comp"));
    EXPECT_EQ(got, root);
}

// ---- the preview queue, its one worker driven by running the ready threads

// Answers as scripted and keeps the first component of each path it was asked for.
class KRScriptedRenderer final : public IComponentPreviewRenderer {
public:
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    uint32_t AddRef() override { return ++count; }
    // Counts but never deletes: the renderer is a plain member of the fixture, so its lifetime
    // does not depend on the count.
    uint32_t Release() override { return --count; }
    bool Render(const TComponentPreviewPath& path, IKRGraphicContext*) override
    {
        // The first entry of the path is the component whose preview is wanted, so the order in
        // asked is the order of rendering. An empty path is recorded as null.
        asked.push_back(path.empty() ? nullptr : path[0].component.Get());
        // Held until aborted: the worker gives way at its yields meanwhile.
        rendering = true;
        // The threads are cooperative, so without this yield the test could not go on to call
        // Abort. Only Abort clears hold here, so a test that sets it must bring one about.
        while (hold)
            gShCooperativeThreads->Yield(0);
        rendering = false;
        // False means that nothing was drawn, which the tree shows as the no-preview image.
        return answer;
    }
    void Abort() override
    {
        ++aborts;
        hold = false;
    }

    uint32_t count = 1;
    bool answer = true;
    bool hold = false;
    bool rendering = false;
    int aborts = 0;
    std::vector<IComponentParameters*> asked;
};

class ComponentPreviews : public ComponentTreeModel {
protected:
    void SetUp() override
    {
        // The threads must be running before the tree and its preview queue come into use.
        KRInitThreads();
        ComponentTreeModel::SetUp();
        root = New(kLister);
        TComponentList& list = ListOf(root, FourCC("elem"));
        first = New(kLeaf);
        second = New(kLeaf);
        list.Append(first);
        list.Append(second);
        tree->SetRoot(root, true);
        ASSERT_EQ(Shape(), "RCCA");
        // A plain pointer to the shared queue, which exists only while some tree does; it must not
        // be used once the tree is gone.
        queue = TComponentPreviewQueue::Current();
        ASSERT_NE(queue, nullptr);
    }
    void TearDown() override
    {
        // The worker finishes while the tree and its nodes are still there. Then the tree goes and
        // the queue with it, and only after that are the threads shut down.
        RunWorker();
        ComponentTreeModel::TearDown();
        EXPECT_EQ(TComponentPreviewQueue::Current(), nullptr) << "the last tree took it along";
        KRShutdownThreads();
    }
    // Lets the worker run until it has ended.
    void RunWorker()
    {
        // Stops after 200 turns, so a worker that never ends cannot hang the test run. The check
        // for null covers a SetUp that gave up before the queue was found.
        for (int i = 0; i < 200 && queue && queue->GetState() != TComponentPreviewQueue::kNoWorker;
             ++i)
            KRRunReadyThreads();
    }

    IComponentParameters* root = nullptr;
    IComponentParameters* first = nullptr;
    IComponentParameters* second = nullptr;
    TComponentPreviewQueue* queue = nullptr;
    // As a member it outlives the tree, which TearDown releases before the fixture is destroyed.
    KRScriptedRenderer renderer;
};

TEST_F(ComponentPreviews, TwoAsksMakeOneRequestAndThePictureArrives)
{
    tree->SetPreviewRenderer(&renderer);
    // The worker starts at the first kick: ask twice before.
    for (int i = 0; i < 2; ++i)
        queue->Enqueue(tree.Get(), &renderer, &Node(1), KRSmallPreviewSize, false);
    EXPECT_EQ(queue->CountQueued(), 1u);
    // The picture is not there yet, so the waiting image comes back. This ask joins the request
    // already queued, as the renderer is called only once.
    TKRUIImage* pending = tree->GetSmallPreview(&Node(1), true);
    RunWorker();
    EXPECT_EQ(renderer.asked, (std::vector<IComponentParameters*>{first}));
    ASSERT_NE(Node(1).smallPreview.Get(), nullptr);
    EXPECT_TRUE(Node(1).smallPreviewDone);
    EXPECT_EQ(tree->GetSmallPreview(&Node(1), true), Node(1).smallPreview.Get());
    EXPECT_NE(Node(1).smallPreview.Get(), pending);
    EXPECT_EQ(queue->CountQueued(), 0u);
}

// Without a renderer the worker discards the request and leaves the done flag clear, so the row
// goes on showing the waiting image.
TEST_F(ComponentPreviews, WithoutARendererRequestsAreDroppedAndRowsStayPending)
{
    TKRUIImage* pending = tree->GetSmallPreview(&Node(1), true);
    RunWorker();
    EXPECT_EQ(Node(1).smallPreview.Get(), nullptr);
    EXPECT_FALSE(Node(1).smallPreviewDone);
    EXPECT_EQ(tree->GetSmallPreview(&Node(1), false), pending);
    // Dropping does nothing without a renderer.
    Node(1).smallPreviewDone = 1;
    tree->DropPreviews();
    EXPECT_TRUE(Node(1).smallPreviewDone);
}

TEST_F(ComponentPreviews, NothingDrawnShowsTheNoPreviewImageUntilDropped)
{
    tree->SetPreviewRenderer(&renderer);
    renderer.answer = false;
    TKRUIImage* pending = tree->GetSmallPreview(&Node(2), true);
    RunWorker();
    EXPECT_TRUE(Node(2).smallPreviewDone);
    // One failed render settles both sizes, although only the small one was asked for.
    EXPECT_TRUE(Node(2).largePreviewDone);
    TKRUIImage* none = tree->GetSmallPreview(&Node(2), true);
    EXPECT_NE(none, pending);
    RunWorker();
    EXPECT_EQ(renderer.asked.size(), 1u) << "not asked again";
    // Dropping clears the done flag, so the waiting image returns and the next ask renders again,
    // making two renders in all.
    tree->DropPreviews();
    EXPECT_EQ(tree->GetSmallPreview(&Node(2), true), pending);
    RunWorker();
    EXPECT_EQ(renderer.asked.size(), 2u);
}

TEST_F(ComponentPreviews, LargePreviewsComeBeforeSmallOnes)
{
    tree->SetPreviewRenderer(&renderer);
    tree->SetLargePreviewSize(60);
    // The small preview is asked for first and still rendered last: the order in asked is second,
    // first.
    tree->GetSmallPreview(&Node(1), true);
    tree->GetLargePreview(&Node(2));
    RunWorker();
    EXPECT_EQ(renderer.asked, (std::vector<IComponentParameters*>{second, first}));
    EXPECT_NE(Node(2).largePreview.Get(), nullptr);
    EXPECT_EQ(Node(2).smallPreview.Get(), nullptr);
    EXPECT_EQ(tree->GetLargePreview(&Node(2)), Node(2).largePreview.Get());
}

TEST_F(ComponentPreviews, DroppingTheTreeMidRenderAbortsAndDropsTheResult)
{
    tree->SetPreviewRenderer(&renderer);
    renderer.hold = true;
    tree->GetSmallPreview(&Node(1), true);
    // Runs the worker only until it is inside Render; the limit of 50 turns keeps a worker that
    // never gets there from hanging the test.
    for (int i = 0; i < 50 && !renderer.rendering; ++i)
        KRRunReadyThreads();
    ASSERT_TRUE(renderer.rendering);
    EXPECT_EQ(queue->GetState(), TComponentPreviewQueue::kRendering);
    tree->DropPreviews();
    // The state stays cancelled until the worker runs again and Render returns.
    EXPECT_EQ(queue->GetState(), TComponentPreviewQueue::kCancelled);
    EXPECT_EQ(renderer.aborts, 1);
    RunWorker();
    // The renderer still answers true after the abort, so the missing picture is due to the
    // cancellation and not to a failed render.
    EXPECT_EQ(Node(1).smallPreview.Get(), nullptr);
    EXPECT_FALSE(Node(1).smallPreviewDone);
}

TEST_F(ComponentPreviews, ANodeGoneInARebuildGetsNothingAndPreviewsSurviveOne)
{
    tree->SetPreviewRenderer(&renderer);
    tree->GetSmallPreview(&Node(1), true);
    RunWorker();
    TKRUIImage* made = Node(1).smallPreview.Get();
    ASSERT_NE(made, nullptr);
    // The second element's request, then the element goes.
    tree->GetSmallPreview(&Node(2), true);
    // Changes the list behind the tree's back while the request for this element is still queued,
    // so the rebuild has to be marked by hand.
    ListOf(root, FourCC("elem")).RemoveElements(1, 1);
    tree->MarkRebuild();
    tree->Rebuild();
    ASSERT_EQ(Shape(), "RCA");
    RunWorker();
    EXPECT_EQ(Node(1).component, first);
    EXPECT_EQ(Node(1).smallPreview.Get(), made) << "kept across the rebuild";
    EXPECT_TRUE(Node(1).smallPreviewDone);
    // Node 2 is now the add row, in the place the removed element had. The queued picture must not
    // land there or on any other row.
    for (uint32_t i = 0; i < tree->GetNodes().GetCount(); ++i) {
        if (i != 1) {
            EXPECT_EQ(Node(i).smallPreview.Get(), nullptr) << i;
        }
    }
}

TEST_F(ComponentTreeModel, AClassPopupChoiceReplacesTheSelectedNodeOrRemovesIt)
{
    TKRstrstreamFromText family(" tstf", KRTranscoderUTF8);
    tree->ReadToken(FourCC("fmly"), family);
    IComponentParameters* root = New(kLister);
    IComponentParameters* old = New(kLeaf);
    ListOf(root, FourCC("elem")).Append(old);
    tree->SetRoot(root, true);
    tree->DeselectAll();
    tree->SelectNode(&Node(1), true);

    TKRCountedPtr<TPopupFamilyID> popup;
    TPopupFamilyID::Create(popup);
    // The popup is identified by its part id and handed over as the sender of message 5, so the
    // tree reads the choice from it.
    popup->SetPartID(static_cast<int32_t>(FourCC("ctpp")));
    popup->SetFamily(kTestFamily);
    popup->SetOfferNone(true);
    popup->Rebuild();
    // The action of a popup entry is the class id; the choice is then delivered by calling
    // HandleMessage directly.
    popup->SetSelectedAction(static_cast<int32_t>(kAfter), false);
    EXPECT_EQ(tree->HandleMessage(5, popup->AsResponder(), 0), 1);
    TComponentList& list = ListOf(root, FourCC("elem"));
    ASSERT_EQ(list.GetCount(), 1u);
    // The new component was made by the tree from the chosen class, so it is recognised by its
    // class id and not by a pointer known to the test.
    ASSERT_NE(list[0], old);
    EXPECT_EQ(list[0]->GetClassID(), kAfter);
    EXPECT_EQ(recorder->Codes(), (std::vector<uint32_t>{5113, 5}));

    // The empty choice removes the component.
    popup->SetSelectedAction(static_cast<int32_t>(FourCC("void")), false);
    // The node is not selected again before this: the selection lasted through the replacement and
    // its rebuild, so the second choice acts on the same place.
    tree->HandleMessage(5, popup->AsResponder(), 0);
    EXPECT_EQ(list.GetCount(), 0u);
    // Each choice sends one 5113 for the change and one 5 after it.
    EXPECT_EQ(recorder->Codes(), (std::vector<uint32_t>{5113, 5, 5113, 5}));
    // The popup is no child of the recorder, so the test closes it itself.
    popup->Close();
}

} // namespace componenttreepartcommontest
