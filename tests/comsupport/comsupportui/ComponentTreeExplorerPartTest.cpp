// The component tree explorer over a test family: loading it from a part record the
// test writes (the explorer, its tree pane in a scroll part, the area and the split
// bar), the tree pane's rows, clicks and the hover expansion under scripted ticks, and
// the area's header, rows and buttons over header and row resources of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRThreads.h"
#include "KRstrstream.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentTreePartDragDrop.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "lists/KFScrollPart.h"
#include "lists/KFSplitBarPart.h"
#include "lists/KFTabPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KRPaintingContext.h"
#include "support/KRUIImageBytes.h"

namespace componenttreeexplorerparttest {

// The host has one slot for a single component and one for a list, so a tree built on it covers
// both ways of holding a child. The fixture's SetUp describes these classes; a test that needs
// others adds its own.
constexpr uint32_t kHost = FourCC("host");   // 'subc' comp, 'list' cmp#
constexpr uint32_t kLeaf = FourCC("leaf");   // 'aaaa' in32, no sub-components
constexpr uint32_t kHolder = FourCC("hold"); // 'held' comp
constexpr uint32_t kList = FourCC("list");
constexpr uint32_t kSub = FourCC("subc");

using TComponentList = TKRCountedPtrArray<IComponentParameters>;

// The clock that the code under test reads while the fixture is set up. It is not reset between
// tests, so a test that depends on time sets it before the first call that notes the time.
uint32_t gTick = 0;
uint32_t ScriptedTick() { return gTick; }

// A node of value parts with the ids, at the size.
std::vector<uint8_t> Record(const std::vector<uint32_t>& ids, int32_t w, int32_t h)
{
    // Builds live parts, writes them out and closes them, so the resource bytes come from the
    // parts' own writing code and not from a hand-made table.
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetPersistent(true);
    node->SetBounds(TKRRect(0, 0, w, h), false, false);
    int32_t x = 0;
    for (uint32_t id : ids) {
        TKRCountedPtr<KRTestValuePart> part;
        KRTestValuePart::Create(part);
        part->SetPersistent(true);
        part->SetPartID(static_cast<int32_t>(id));
        // Parts are 20 wide on a step of 24 and keep 2 clear above and below. In a node 24 high a
        // part runs from 2 to 22; with eight ids the last one spans 168 to 188, still inside a
        // width of 200.
        part->SetBounds(TKRRect(x, 2, x + 20, 2 + h - 4), false, false);
        x += 24;
        node->AddChild(part.Get());
    }
    const std::string record = KFWrittenRecord(node.Get());
    // The record has been taken by now; closing earlier would leave the writer a node that is
    // already closed.
    node->Close();
    return std::vector<uint8_t>(record.begin(), record.end());
}

// Draws nothing, but says it drew.
class KRQuietRenderer final : public IComponentPreviewRenderer {
public:
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrBadParameter; }
    uint32_t AddRef() override { return ++count; }
    // Nothing is deleted when the count falls, because the tests keep this object on the stack.
    // Whoever sets it as the renderer has to take it away again before the object leaves scope.
    uint32_t Release() override { return --count; }
    bool Render(const TComponentPreviewPath&, IKRGraphicContext*) override
    {
        // The count lets a test tell that no picture was asked for yet from one that was drawn by
        // the worker.
        ++rendered;
        return true;
    }
    void Abort() override {}
    uint32_t count = 1;
    int rendered = 0;
};

// Answers Edit with the result and component it is given.
class KREditService : public IComponentEditService {
public:
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrBadParameter; }
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override { return --count; }
    int32_t Edit(const TComponentPreviewPath& path,
                 TKRCountedPtr<IComponentParameters>* out) override
    {
        ++calls;
        // Kept so that a test can check how far the path reaches; for a component directly under
        // the root it is 2.
        pathLength = path.size();
        // The component is handed over whatever the result says. A refusal therefore still carries
        // an answer, which shows that the caller decides by the result and not by the pointer.
        if (out)
            *out = answer;
        return result;
    }
    uint32_t count = 1;
    int calls = 0;
    size_t pathLength = 0;
    int32_t result = 0;
    // A borrowed pointer: the test keeps the component alive, usually through the fixture's list
    // of made components. Null stands for a service that answers without a component.
    IComponentParameters* answer = nullptr;
};

// Fills in the id, the name and the parameters and leaves the other fields at their defaults.
// Callers that need a family, a node record or interface information set them on the result before
// adding the class.
KRTestClass Class(uint32_t id, const char* name, std::vector<KRTestParameter> parameters)
{
    KRTestClass type;
    type.classId = id;
    type.name = name;
    type.parameters = std::move(parameters);
    return type;
}

// Holds one explorer with its two panes and the components the test made. A test calls Load first,
// then Tree to build and show components, and then drives the panes directly or through Click and
// Press. Raw pointers to panes and components are borrowed from the counted members below.
class ComponentTreeExplorerTest : public ComponentUITest {
protected:
    void SetUp() override
    {
        // Threads are started before the base fixture and shut down after it in TearDown, so the
        // base's set-up and clean-up both run while threads exist.
        KRInitThreads();
        ComponentUITest::SetUp();
        AddClass(Class(kHost, "Host",
                       {{kSub, FourCC("comp"), 0, 0, "fmly tstf"},
                        {kList, FourCC("cmp#"), 4, 0, "fmly tstf"}}));
        KRTestClass leaf = Class(kLeaf, "Leaf", {{FourCC("aaaa"), FourCC("in32"), 0}});
        leaf.withUIInfo = true;
        leaf.uiFlag = 0;
        AddClass(leaf);
        AddClass(Class(kHolder, "Holder", {{FourCC("held"), FourCC("comp"), 0, 0, "fmly tstf"}}));
        // The two small pictures are there for each test, while the large ones come with
        // AddResources, where they can be left out.
        for (int16_t id : {KRComponentTreeSmallPendingImageID, KRComponentTreeSmallNoneImageID})
            resources.Add(FourCC("UImg"), id, kruimage::FlatImage(4, 4, 0x80, 0x80, 0x80));
        // The earlier source is kept and put back in TearDown; otherwise later tests in the same
        // process would go on reading the scripted clock.
        fPreviousTicks = KRSetTickSource(ScriptedTick);
    }
    void TearDown() override
    {
        // The worker is run out first, while the explorer, its nodes and their components still
        // exist.
        RunWorker();
        if (explorer)
            explorer->Close();
        // The explorer is released before the made components, since its nodes point at them.
        explorer = nullptr;
        made.clear();
        KRSetTickSource(fPreviousTicks);
        ComponentUITest::TearDown();
        KRShutdownThreads();
    }
    // Lets the preview worker run until it has ended.
    static void RunWorker()
    {
        // The queue is fetched anew on each turn, as it may be gone after threads have run. The
        // limit of 200 turns keeps a worker that never ends from hanging the test; the loop then
        // simply stops without reporting a failure.
        for (int i = 0; i < 200; ++i) {
            TComponentPreviewQueue* queue = TComponentPreviewQueue::Current();
            if (!queue || queue->GetState() == TComponentPreviewQueue::kNoWorker)
                break;
            KRRunReadyThreads();
        }
    }
    // The program's resources the explorer needs, each unless left out.
    void AddResources(uint32_t without = 0, int popupWidth = 100)
    {
        // The ids double as the values to pass for leaving a resource out, and 0 leaves out none.
        // The popup width and nodes 20001 to 20003 are added in any case.
        if (without != 12306)
            resources.Add(FourCC("UImg"), KRExplorerLargePendingImageID,
                          kruimage::FlatImage(6, 6, 0x40, 0x40, 0x40));
        if (without != 12308)
            resources.Add(FourCC("UImg"), KRExplorerLargeNoneImageID,
                          kruimage::FlatImage(6, 6, 0xFF, 0, 0));
        // The width is stored as two bytes with the high one first: 100 becomes 0x00, 0x64, and
        // the loading test reads it back as 100.
        resources.Add(
            KRComponentTreePopupWidthType, KRComponentTreePopupWidthID,
            {static_cast<uint8_t>(popupWidth >> 8), static_cast<uint8_t>(popupWidth & 0xFF)});
        // The header's parts, which HeaderPart looks up by these ids. Without this node an area
        // cannot be created at all.
        if (without != 20000)
            resources.Add(FourCC("Node"), 20000,
                          Record({FourCC("cmpn"), FourCC("name"), FourCC("wizB"), FourCC("prev"),
                                  FourCC("arro"), FourCC("parB")},
                                 200, 60));
        resources.Add(FourCC("Node"), 20001, Record({}, 200, 3));
        // The source of the 'delB' and 'ediB' buttons that Press and the delete button checks look
        // for in the area's rows.
        resources.Add(FourCC("Node"), 20002,
                      Record({FourCC("popI"), FourCC("prei"), FourCC("delB"), FourCC("name"),
                              FourCC("mini"), FourCC("ediB"), FourCC("wizI"), FourCC("snam")},
                             200, 24));
        resources.Add(FourCC("Node"), 20003, Record({FourCC("popI")}, 200, 24));
    }
    // The explorer's record: the tree pane in a scroll part, the area, the split bar;
    // each child unless its id is left out.
    std::string ExplorerRecord(uint32_t without = 0)
    {
        // Creating the area needs the header node, so AddResources and Register have to run before
        // this, even though the result is just a record.
        TKRCountedPtr<TComponentTreeExplorerPart> root;
        TComponentTreeExplorerPart::Create(root);
        root->SetPersistent(true);
        root->SetBounds(TKRRect(0, 0, 500, 300), false, false);
        TKRCountedPtr<TKFScrollPart> scroll;
        TKFScrollPart::Create(scroll);
        scroll->SetPersistent(true);
        scroll->SetPartID(static_cast<int32_t>(FourCC("Scrl")));
        scroll->SetBounds(TKRRect(0, 0, 200, 300), false, false);
        root->AddChild(scroll.Get());
        // The tree pane goes into the scroll part and not into the root, so leaving it out still
        // gives a record with a scroll part, an empty one.
        if (without != FourCC("TExT")) {
            TKRCountedPtr<TComponentTreeExplorerTreePart> pane;
            TComponentTreeExplorerTreePart::Create(pane);
            pane->SetPersistent(true);
            pane->SetPartID(static_cast<int32_t>(FourCC("TExT")));
            pane->SetBounds(TKRRect(0, 0, 200, 300), false, false);
            scroll->AddChild(pane.Get());
        }
        if (without != FourCC("TExA")) {
            TKRCountedPtr<TComponentTreeExplorerAreaPart> area;
            TComponentTreeExplorerAreaPart::Create(area);
            area->SetPersistent(true);
            area->SetPartID(static_cast<int32_t>(FourCC("TExA")));
            area->SetBounds(TKRRect(204, 0, 500, 300), false, false);
            root->AddChild(area.Get());
        }
        // The bar fills the gap from 200 to 204 between the scroll part and the area. It knows its
        // two neighbours by part id alone, so those ids must match the ones set above.
        if (without != FourCC("TExS")) {
            TKRCountedPtr<TKFSplitBarPart> bar;
            TKFSplitBarPart::Create(bar);
            bar->SetPersistent(true);
            bar->SetPartID(static_cast<int32_t>(FourCC("TExS")));
            bar->SetBounds(TKRRect(200, 0, 204, 300), false, false);
            bar->SetFirstPartID(static_cast<int32_t>(FourCC("Scrl")));
            bar->SetSecondPartID(static_cast<int32_t>(FourCC("TExA")));
            root->AddChild(bar.Get());
        }
        const std::string record = KFWrittenRecord(root.Get());
        root->Close();
        return record;
    }
    static void ReadFamily(TComponentTreeExplorerPart* part)
    {
        // The stream holds just the value, since the token's name is passed separately. The family
        // is given this way after reading because the written explorer never had one set.
        TKRstrstreamFromText family(" tstf", KRTranscoderUTF8);
        part->ReadToken(FourCC("fmly"), family);
    }
    // The explorer read from its record.
    void Load()
    {
        // The order matters: resources and classes must be in place before the record is built and
        // read. A test with classes or resources of its own adds them before calling Load, as the
        // tabbed test does.
        AddResources();
        Register();
        const std::string record = ExplorerRecord();
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
        explorer = dynamic_cast<TComponentTreeExplorerPart*>(part.Get());
        // A fatal assertion in a helper ends the helper and not the test that called it, so a
        // failure here is followed by whatever the test does next.
        ASSERT_NE(explorer, nullptr);
        ReadFamily(explorer.Get());
        // The listener stands behind the explorer in the responder chain, which is how tests hear
        // the message codes it sends on.
        explorer->SetNextResponder(&listener);
        pane = explorer->GetTreePane();
        area = explorer->GetAreaPane();
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(area, nullptr);
    }
    IComponentParameters* New(uint32_t classId)
    {
        // The list keeps the reference and the caller gets a borrowed pointer, good until TearDown
        // clears the list. Tests also rely on the order of making, for example when they take the
        // last entry or the third.
        made.push_back(Make(classId));
        return made.back()->AsParameters();
    }
    static TComponentList& ListOf(IComponentParameters* c)
    {
        void* at = nullptr;
        EXPECT_EQ(c->GetValueAddress(kList, &at), KRNoErr);
        // This is the component's own list and not a copy. Appending to it changes the component
        // without telling the explorer, so it is done before SetRoot.
        return *static_cast<TComponentList*>(at);
    }
    static void Plug(IComponentParameters* into, uint32_t key, IComponentParameters* sub)
    {
        void* at = nullptr;
        ASSERT_EQ(into->GetValueAddress(key, &at), KRNoErr);
        auto** slot = static_cast<IComponentParameters**>(at);
        // The slot is a plain pointer that stands for a counted reference, so the count is raised
        // by hand. The old value is overwritten without a release, which is why just freshly made
        // components are plugged into.
        sub->AddRef();
        *slot = sub;
    }
    // A host with a holder (holding a leaf) in 'subc' and the elements in its list.
    IComponentParameters* Tree(std::vector<IComponentParameters*> elements, bool expanded = true)
    {
        // The elements are made by the caller before this runs, so they come first in the list of
        // made components. With no elements the order is root, holder, leaf at 0, 1 and 2.
        IComponentParameters* root = New(kHost);
        IComponentParameters* holder = New(kHolder);
        Plug(holder, FourCC("held"), New(kLeaf));
        // This flag is the component's expanded state. It is set on the holder alone; the root's
        // flag stays as it was made.
        holder->SetOption0(expanded);
        Plug(root, kSub, holder);
        for (IComponentParameters* e : elements)
            ListOf(root).Append(e);
        rootC = root;
        holderC = holder;
        // Set last, so that the nodes are built from the finished tree. With one element that
        // gives five nodes: root, holder, its leaf, the element and the add row.
        explorer->SetRoot(root, true);
        return root;
    }
    // Nodes belong to the explorer and are replaced by a rebuild, so a reference or pointer kept
    // across an expansion, a removal or an edit no longer names a live row. Find the node again by
    // its component instead.
    TComponentTreeNode& Node(uint32_t i) { return explorer->GetNodes()[i]; }
    TComponentTreeNode* NodeOf(IComponentParameters* c) { return explorer->FindNode(c); }
    std::vector<uint32_t> VisibleRows()
    {
        std::vector<uint32_t> out;
        // Both conditions are needed: a row hidden by the leaf setting is judged by its empty
        // rectangle, not by the visible flag.
        for (uint32_t i = 0; i < explorer->GetNodes().GetCount(); ++i)
            if (Node(i).visible && !Node(i).rowRect.IsEmpty())
                out.push_back(i);
        return out;
    }
    // Without an event a popup opened by the click is set up but not tracked.
    void Click(TKFLeafPart* on, const TKRPoint& at, bool withEvent = true)
    {
        TKRPlatformEvent event;
        event.where = at;
        TKFFlagPair result;
        on->DispatchMouseDown(result, at, withEvent ? &event : nullptr);
    }
    static TKRPoint Middle(const TKRRect& r)
    {
        return TKRPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    KRTestValuePart* HeaderPart(uint32_t id)
    {
        // Gives null when the id is not in the header or the part is of another class, so callers
        // that are not sure of the id check the result.
        return dynamic_cast<KRTestValuePart*>(
            area->GetHeader()->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    }
    // Message 5 from the part with the id in the row.
    void Press(size_t row, uint32_t id)
    {
        TKFLeafPart* part = area->GetRows()[row].part;
        ASSERT_NE(part, nullptr);
        TKFLeafPart* button = part->FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
        ASSERT_NE(button, nullptr);
        // The message goes straight to the area with the button as its sender, without a mouse
        // click. The area has to work out the row from the sender.
        area->HandleMessage(5, button, 0);
    }

    // The last Tree's root and holder.
    IComponentParameters* rootC = nullptr;
    IComponentParameters* holderC = nullptr;
    TKRCountedPtr<TComponentTreeExplorerPart> explorer;
    TComponentTreeExplorerTreePart* pane = nullptr;
    TComponentTreeExplorerAreaPart* area = nullptr;
    KRTestListener listener;
    std::vector<TKRCountedPtr<TDataComponent>> made;
    KRTickSource fPreviousTicks = nullptr;
};

// ---- loading

TEST_F(ComponentTreeExplorerTest, LoadsFromItsRecordAndLinksItsPanesAndSplitBar)
{
    Load();
    EXPECT_EQ(pane->GetExplorer(), explorer.Get());
    EXPECT_EQ(area->GetExplorer(), explorer.Get());
    ASSERT_NE(explorer->GetSplitBar(), nullptr);
    EXPECT_EQ(explorer->GetSplitBar()->GetPart()->GetPartID(),
              static_cast<int32_t>(FourCC("TExS")));
    EXPECT_FALSE(explorer->HonoursCollapsed());
    // The later tests build on these values: a child's row lies 24 below its parent's and 10
    // further right, and popup boxes are 100 wide.
    EXPECT_EQ(pane->GetRowHeight(), 24);
    EXPECT_EQ(pane->GetIndent(), 10);
    EXPECT_EQ(pane->GetPopupWidth(), 100);
    explorer->Close();
    EXPECT_EQ(pane->GetExplorer(), nullptr) << "closing drops the links";
    EXPECT_EQ(area->GetExplorer(), nullptr);
    // Dropped here because TearDown would otherwise close the explorer a second time.
    explorer = nullptr;
}

TEST_F(ComponentTreeExplorerTest, EachMissingChildOrPictureFailsAtItsLine)
{
    AddResources();
    Register();
    struct Case {
        uint32_t without;
        int32_t line;
    };
    const Case cases[] = {{FourCC("TExT"), KRExplorerLineNoTreePane},
                          {FourCC("TExA"), KRExplorerLineNoAreaPane},
                          {FourCC("TExS"), KRExplorerLineNoSplitBar}};
    for (const Case& c : cases) {
        // Built outside the try block, so that an exception from writing the record fails the test
        // and is not taken for the reading failure it looks for.
        const std::string record = ExplorerRecord(c.without);
        try {
            KFReadPartRecord(record);
            ADD_FAILURE() << "read without " << c.line;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            // The three failures share one error code, so the line number is what tells which
            // child was missed.
            EXPECT_EQ(e.GetLine(), c.line);
            EXPECT_STREQ(e.GetSourceFile(), KRComponentTreeExplorerSourceFile);
        }
    }
}

TEST_F(ComponentTreeExplorerTest, AnAreaWithoutItsHeaderFailsAtItsLine)
{
    AddResources(20000);
    Register();
    try {
        TKRCountedPtr<TComponentTreeExplorerAreaPart> made;
        TComponentTreeExplorerAreaPart::Create(made);
        ADD_FAILURE() << "made without its header";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetLine(), KRExplorerLineNoHeader);
    }
}

// ---- rows

TEST_F(ComponentTreeExplorerTest, ACollapsedComponentsChildrenAreInvisibleUntilExpanded)
{
    Load();
    IComponentParameters* root = Tree({New(kLeaf)}, false);
    IComponentParameters* holder = nullptr;
    TComponentTreeNode* holderNode = nullptr;
    // The holder is the one component in the 'subc' slot, so the slot id is enough to find its
    // node.
    for (uint32_t i = 0; i < explorer->GetNodes().GetCount(); ++i)
        if (Node(i).slotId == kSub)
            holderNode = &Node(i);
    ASSERT_NE(holderNode, nullptr);
    holder = holderNode->component;
    // Root, holder, its leaf (invisible, no children of its own), the element, the add row.
    ASSERT_EQ(explorer->GetNodes().GetCount(), 5u);
    TComponentTreeNode* held = holderNode->GetFirstChild();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->visible);
    EXPECT_EQ(held->GetFirstChild(), nullptr);
    EXPECT_TRUE(held->rowRect.IsEmpty()) << "an invisible node takes no room";
    EXPECT_EQ(VisibleRows().size(), 4u) << "root, holder, element and the add line";

    Click(pane, Middle(holderNode->expanderRect));
    EXPECT_TRUE(holder->GetOption0());
    // The click changed the flag and rebuilt the nodes, so both the holder and its child are
    // looked up again before their places are compared.
    holderNode = NodeOf(holder);
    ASSERT_NE(holderNode, nullptr);
    held = holderNode->GetFirstChild();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->visible);
    EXPECT_EQ(held->rowRect.top, holderNode->rowRect.top + 24);
    EXPECT_EQ(held->rowRect.left, holderNode->rowRect.left + 10);
    EXPECT_EQ(VisibleRows().size(), 5u);
    EXPECT_TRUE(explorer->IsChanged());
    (void)root;
}

TEST_F(ComponentTreeExplorerTest, HiddenLeafRowsLeaveTheSlotsToTheArea)
{
    Load();
    IComponentParameters* first = New(kLeaf);
    IComponentParameters* root = Tree({first, New(kLeaf)});
    explorer->SetHideLeafRows(true);
    for (uint32_t i = 0; i < explorer->GetNodes().GetCount(); ++i) {
        TComponentTreeNode& n = Node(i);
        // The component is tested first because a node need not have one, as with the add row.
        if (n.component && !n.component->HasSubComponents()) {
            EXPECT_TRUE(n.rowRect.IsEmpty()) << "leaf row " << i;
        }
    }
    // The root is shown in the area with one row per slot: the holder, two elements and
    // the add line.
    ASSERT_EQ(area->GetNode(), &Node(0));
    ASSERT_EQ(area->GetRows().size(), 4u);
    EXPECT_EQ(area->GetRows()[1].node->component, first);
    EXPECT_TRUE(area->GetRows()[3].node->isAddRow);
    EXPECT_EQ(area->GetRows()[0].separator, nullptr) << "nothing above the first row";
    EXPECT_NE(area->GetRows()[1].separator, nullptr);
    (void)root;
}

TEST_F(ComponentTreeExplorerTest, PopupBoxesShareOneLeftEdgeAndTheContentFollowsTheRoot)
{
    Load();
    Tree({New(kLeaf)});
    // Switched off so that the content width cannot move the split while the positions are
    // measured.
    explorer->SetAutoFitLabels(false);
    int32_t left = -1, right = 0;
    for (uint32_t i : VisibleRows()) {
        TComponentTreeNode& n = Node(i);
        if (n.isAddRow)
            continue;
        // The first row with a popup box sets the edge that the others are compared with; -1 means
        // none has been seen yet.
        if (left < 0)
            left = n.popupRect.left;
        EXPECT_EQ(n.popupRect.left, left) << i;
        EXPECT_EQ(n.popupRect.right - n.popupRect.left, 100) << i;
        right = std::max(right, n.popupRect.right);
    }
    // The deepest row (the holder's leaf, two levels in) sets the edge: 2 + 20 + 9 + 21 + 65.
    EXPECT_EQ(left, 2 + 20 + 30 + 65);
    const TKRRect& root = Node(0).popupRect;
    // With the left edge at 117 and a width of 100 the root's box ends at 217, so the button spans
    // 219 to 229 across the first row.
    EXPECT_EQ(pane->GetRemoveButtonRect(), TKRRect(root.right + 2, 0, root.right + 12, 24));
    // The rows ask for 217 + 10 = 227 and the root with its remove button for 217 + 14 = 231, so
    // the content is 231 wide. Five visible rows of 24 make it 120 high.
    EXPECT_EQ(pane->GetContentSize().x, std::max(right + 10, root.right + 14));
    EXPECT_EQ(pane->GetContentSize().y, 24 * static_cast<int32_t>(VisibleRows().size()));
    TKRPoint size;
    pane->GetSize(size);
    EXPECT_GE(size.x, pane->GetContentSize().x);
}

TEST_F(ComponentTreeExplorerTest, AutoFitMovesTheSplitByTheContentWidthLessTheScrollWidth)
{
    Load();
    // Off before the tree is set, so that the bar is still where the record put it when its first
    // position is read.
    explorer->SetAutoFitLabels(false);
    Tree({});
    auto* bar = dynamic_cast<TKFSplitBarPart*>(explorer->GetSplitBar());
    ASSERT_NE(bar, nullptr);
    TKRRect before;
    bar->GetBoundsInParent(before);
    auto* scroll = dynamic_cast<TKFLeafPart*>(pane->GetParentPtr());
    ASSERT_NE(scroll, nullptr);
    TKRPoint width;
    scroll->GetSize(width);
    const int32_t delta = pane->GetContentSize().x - width.x;
    // With a difference of 0 the check below would hold even if the bar never moved. Here the
    // content is 231 wide and the scroll part 200, so the bar goes 31 to the right.
    ASSERT_NE(delta, 0) << "the rows need another width than the scroll part has";
    explorer->SetAutoFitLabels(true);
    TKRRect after;
    bar->GetBoundsInParent(after);
    EXPECT_EQ(after.left - before.left, delta);
    TKRPoint now;
    scroll->GetSize(now);
    EXPECT_EQ(now.x, pane->GetContentSize().x) << "the tree's side now fits the rows";
}

// ---- clicks

TEST_F(ComponentTreeExplorerTest, ARootOfAFixedClassShowsNoPopupBoxAndIgnoresItsClicks)
{
    Load();
    TKRstrstreamFromText no(" 0", KRTranscoderUTF8);
    explorer->ReadToken(FourCC("cctc"), no);
    ASSERT_FALSE(explorer->GetCanChangeRoot());
    Tree({});
    Click(pane, Middle(Node(0).popupRect), false);
    EXPECT_EQ(explorer->GetClassPopup(), nullptr) << "no popup opened for the root";
    // The setting takes away the tree's popup box for the root, but the header keeps its arrow and
    // its name text keeps the cursor for choosing a class.
    KRTestValuePart* arrow = HeaderPart(FourCC("arro"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->IsShown());
    int32_t cursor = 0;
    area->GetComponentNameText()->GetCursorAt(TKRPoint(1, 1), cursor);
    EXPECT_EQ(cursor, KRExplorerChooseClassCursor);
    // A child's box still opens the popup.
    TComponentTreeNode* holder = NodeOf(holderC);
    ASSERT_NE(holder, nullptr);
    Click(pane, Middle(holder->popupRect), false);
    ASSERT_NE(explorer->GetClassPopup(), nullptr);
    EXPECT_EQ(explorer->GetClassPopup()->GetFamily(), kTestFamily);
}

TEST_F(ComponentTreeExplorerTest, ClickingARowSelectsItAndTheAreaShowsIt)
{
    Load();
    IComponentParameters* element = New(kLeaf);
    Tree({element});
    TComponentTreeNode* row = NodeOf(element);
    ASSERT_NE(row, nullptr);
    Click(pane, Middle(row->labelRect));
    EXPECT_TRUE(row->selected);
    EXPECT_FALSE(Node(0).selected);
    EXPECT_EQ(area->GetNode(), row);
    // The listener hears a change of selection as code 5122.
    EXPECT_EQ(listener.Codes().back(), 5122u);
    KRTestValuePart* parent = HeaderPart(FourCC("parB"));
    EXPECT_TRUE(parent->IsShown()) << "the element has a parent";
    // The button acts on the selected row, here the element. The removal rebuilds the nodes, so
    // the row pointer from above is not used again and the area is compared with the explorer's
    // current selection.
    Click(pane, Middle(pane->GetRemoveButtonRect()));
    EXPECT_EQ(ListOf(rootC).GetCount(), 0u) << "the remove button";
    EXPECT_EQ(area->GetNode(), explorer->FirstSelected());
}

// ---- hovering a drag

TEST_F(ComponentTreeExplorerTest, ADragRestingOnACollapsedRowExpandsItAfter30Ticks)
{
    Load();
    Tree({}, false);
    IComponentParameters* holder = holderC;
    TKRArray<uint32_t> flavors;
    flavors.Append(kTestFamily);
    struct Case {
        uint32_t after;
        int dy;
        bool expands;
    };
    // The rest must last longer than 30 ticks: 30 is not enough and 31 is. In the third case the
    // time is ample, but 1 below the row's top is inside the upper 3 that do not count as
    // hovering.
    const Case cases[] = {{30, 12, false}, {31, 12, true}, {100, 1, false}};
    for (const Case& c : cases) {
        holder->SetOption0(false);
        // The flag was set directly on the component, which the explorer does not notice. Without
        // a forced rebuild the case after the expanding one would start with the nodes still
        // expanded.
        explorer->MarkRebuild();
        explorer->Rebuild();
        TComponentTreeNode* row = NodeOf(holder);
        ASSERT_NE(row, nullptr);
        // Set by hand so that the expansion has a mark to carry over to the new node.
        row->dropMark = 2;
        const TKRPoint at(row->labelRect.left + 5, row->rowRect.top + c.dy);
        gTick = 1000;
        pane->DragEntered(at, flavors);
        EXPECT_EQ(pane->GetHoverNode(), c.dy < 3 ? nullptr : row) << c.after;
        // Moving the clock alone expands nothing; the elapsed time is looked at when the drag next
        // moves, even if it moves to the same point.
        gTick = 1000 + c.after;
        pane->DragMoved(at, flavors);
        EXPECT_EQ(holder->GetOption0(), c.expands) << c.after << " " << c.dy;
        if (c.expands) {
            TComponentTreeNode* now = NodeOf(holder);
            EXPECT_EQ(pane->GetHoverNode(), now) << "the hover follows the component";
            EXPECT_EQ(now->dropMark, 2u) << "the drop mark moves with it";
            EXPECT_TRUE(now->GetFirstChild()->visible);
        }
        // Leaving the pane clears the hover, so the next case starts its own waiting time.
        pane->DragExited(flavors);
        EXPECT_EQ(pane->GetHoverNode(), nullptr);
    }
}

TEST_F(ComponentTreeExplorerTest, ADropTargetFromBeforeTheHoverExpansionTouchesNoNode)
{
    Load();
    IComponentParameters* root = Tree({}, false);
    IComponentParameters* holder = holderC;
    TComponentTreeNode* row = NodeOf(holder);
    TKRArray<IComponentParameters*> dragged;
    // The third component made by Tree without elements is the holder's leaf.
    dragged.Append(made[2]->AsParameters());
    TKRCountedPtr<TComponentDragOutlinePart> drag;
    TKRCountedPtrOut<TComponentDragOutlinePart>(&drag).AdoptNew(
        new TComponentDragOutlinePart(dragged, explorer.Get(), row));
    TKRCountedPtr<TKFDropArea> found;
    uint32_t flavor = 0;
    bool accept = true;
    const TKRPoint at(row->labelRect.left + 5, row->rowRect.top + 12);
    pane->FindDropTarget(at, nullptr, drag.Get(), flavor, &found, accept);
    auto* target = dynamic_cast<TComponentTreeDropTarget*>(found.Get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetNode(), row);
    TKRArray<uint32_t> flavors;
    flavors.Append(kTestFamily);
    gTick = 0;
    pane->DragEntered(at, flavors);
    // 40 ticks are past the limit of 30, so the move expands the holder and replaces the nodes
    // while the drop target from before is still held.
    gTick = 40;
    pane->DragMoved(at, flavors);
    ASSERT_TRUE(holder->GetOption0());
    EXPECT_EQ(target->GetNode(), nullptr) << "the old target names no row of the new nodes";
    // The call has to be harmless on a target that has lost its node; the mark of the holder's new
    // node shows that nothing was written there.
    target->DropAreaHighlight(false);
    EXPECT_EQ(NodeOf(holder)->dropMark, 0u);
    (void)root;
}

// ---- the area

TEST_F(ComponentTreeExplorerTest, NoNodeOrAnAddRowHidesTheHeaderAndBuildsNoBody)
{
    Load();
    Tree({New(kLeaf)});
    EXPECT_TRUE(area->GetHeader()->IsShown());
    EXPECT_NE(area->GetBody(), nullptr);
    TComponentTreeNode* add = nullptr;
    for (uint32_t i = 0; i < explorer->GetNodes().GetCount(); ++i)
        if (Node(i).isAddRow)
            add = &Node(i);
    ASSERT_NE(add, nullptr);
    // The cast gives both entries of the braced list the same pointer type; a bare nullptr beside
    // a pointer would leave the loop without a type to deduce.
    for (TComponentTreeNode* node : {static_cast<TComponentTreeNode*>(nullptr), add}) {
        area->ShowNode(node);
        EXPECT_FALSE(area->GetHeader()->IsShown());
        EXPECT_EQ(area->GetBody(), nullptr);
        EXPECT_TRUE(area->GetRows().empty());
    }
}

TEST_F(ComponentTreeExplorerTest, OnlyListElementsHaveDeleteButtonsAndTheRootNoParentButton)
{
    Load();
    Tree({New(kLeaf)});
    ASSERT_EQ(area->GetNode(), &Node(0));
    EXPECT_FALSE(HeaderPart(FourCC("parB"))->IsShown()) << "the root has no parent";
    ASSERT_EQ(area->GetRows().size(), 3u);
    // Meant for rows that have a 'delB' part, here the holder's and the element's; the third row
    // is the add row and is not asked.
    auto deleteShown = [&](size_t row) {
        return area->GetRows()[row]
            .part->FindPartByIDPtr(static_cast<int32_t>(FourCC("delB")), nullptr)
            ->IsShown();
    };
    EXPECT_FALSE(deleteShown(0)) << "the holder fills a single slot";
    EXPECT_TRUE(deleteShown(1)) << "the element is in a list";
    // The holder's own slot is no list: no delete buttons there.
    TComponentTreeNode* holder = NodeOf(holderC);
    area->ShowNode(holder);
    ASSERT_EQ(area->GetRows().size(), 1u);
    EXPECT_FALSE(deleteShown(0));
}

TEST_F(ComponentTreeExplorerTest, RowButtonsRemoveAndEnterTheirNodes)
{
    Load();
    IComponentParameters* element = New(kLeaf);
    IComponentParameters* root = Tree({element, New(kLeaf)}, false);
    IComponentParameters* holder = holderC;
    ASSERT_EQ(area->GetRows().size(), 4u);

    // 'ediB' on the holder's row: selected, shown, its parent expanded.
    root->SetOption0(false);
    Press(0, FourCC("ediB"));
    EXPECT_EQ(area->GetNode(), NodeOf(holder));
    EXPECT_TRUE(NodeOf(holder)->selected);
    EXPECT_FALSE(Node(0).selected);
    EXPECT_TRUE(root->GetOption0());

    // 'delB' on the first element's row from the root's area.
    area->ShowNode(&Node(0));
    Press(1, FourCC("delB"));
    ASSERT_EQ(ListOf(root).GetCount(), 1u);
    EXPECT_NE(ListOf(root)[0], element);

    // A row whose id lies outside the rows does nothing.
    area->ShowNode(&Node(0));
    const size_t rows = area->GetRows().size();
    // The area finds a row by the id of the row's part. There are three rows left, so 99 matches
    // none and the press must leave list and rows as they are.
    area->GetRows()[1].part->SetPartID(99);
    Press(1, FourCC("delB"));
    EXPECT_EQ(ListOf(root).GetCount(), 1u);
    EXPECT_EQ(area->GetRows().size(), rows);
}

TEST_F(ComponentTreeExplorerTest, TheEditServiceReplacesTheComponentOnlyWhenItAnswers0)
{
    Load();
    IComponentParameters* root = Tree({New(kLeaf)});
    EXPECT_FALSE(HeaderPart(FourCC("wizB"))->IsShown()) << "no service, no edit button";
    KREditService service;
    explorer->SetEditService(&service);
    EXPECT_TRUE(HeaderPart(FourCC("wizB"))->IsShown());
    IComponentParameters* holder = holderC;
    IComponentParameters* fresh = New(kHolder);
    struct Case {
        int32_t result;
        bool replaced;
    };
    // The refusal comes first because the accepted answer replaces the holder, after which it has
    // no node to edit.
    const Case cases[] = {{1, false}, {0, true}};
    for (const Case& c : cases) {
        service.result = c.result;
        service.answer = fresh;
        // Cleared for each case, so that a code 5 heard at the end can only come from this edit.
        listener.heard.clear();
        area->EditNode(NodeOf(holder));
        void* at = nullptr;
        root->GetValueAddress(kSub, &at);
        IComponentParameters* now = *static_cast<IComponentParameters**>(at);
        EXPECT_EQ(now == fresh, c.replaced) << c.result;
        EXPECT_EQ(!listener.Codes().empty() && listener.Codes().back() == 5u, c.replaced);
    }
    EXPECT_EQ(service.pathLength, 2u) << "the holder and the root";
    // An answer of 0 without a component is a fault of the service.
    service.answer = nullptr;
    try {
        // The result is still 0 from the last case, and the fresh holder now sits in the slot, so
        // its node is the one to edit.
        area->EditNode(NodeOf(fresh));
        ADD_FAILURE() << "no component";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetLine(), KRExplorerLineNoEditedComponent);
    }
    // The service lives on the stack, so the explorer must let go of it before the test returns.
    explorer->SetEditService(nullptr);
}

TEST_F(ComponentTreeExplorerTest, ATabChangeInTheBodyIsRememberedByTheShownComponent)
{
    Load();
    IComponentParameters* root = Tree({});
    // Building the tree may have marked the explorer as changed, so the mark is cleared to show
    // that the tab message sets it.
    explorer->ClearChanged();
    // Message 36 carries the tab number; the component keeps it in the low four bits of its state
    // word, hence the mask in the check.
    area->HandleMessage(36, area, 3);
    EXPECT_EQ(TDataComponent::FromParameters(root)->GetStateWord() & 0xFu, 3u);
    EXPECT_TRUE(explorer->IsChanged());
}

TEST_F(ComponentTreeExplorerTest, ATabbedComponentShowsItsInterfaceAndItsSecondaryAsTwoTabs)
{
    constexpr uint32_t kTabbedFamily = FourCC("tabf");
    constexpr uint32_t kTabbed = FourCC("tabd");
    constexpr uint32_t kWide = FourCC("wide");
    KRGetComponentServer()->RegisterFamily(TKRString63("Tabbed family"), nullptr, kTabbedFamily,
                                           KRTabbedComponent::Create, KRNoClassCode, -1, 1, false);
    KRTestClass tabbed = Class(kTabbed, "Tabbed", {{FourCC("valu"), FourCC("in32"), 0}});
    tabbed.family = kTabbedFamily;
    tabbed.node = KRTestTreeRecord({FourCC("valu")}); // 120 x 80
    // No interface resource: the component makes its own.
    tabbed.withUIInfo = true;
    tabbed.uiValues[2] = 0xFFFFFFFFu;
    AddClass(tabbed);
    KRTestClass wide = Class(kWide, "Wide", {{FourCC("bbbb"), FourCC("in32"), 0}});
    wide.node = Record({FourCC("bbbb")}, 150, 40);
    AddClass(wide);
    resources.Add(FourCC("Node"), KRComponentTreeTabsNodeID, KRTestTabsRecord(20));
    Load();
    TKRCountedPtr<TComponent> component;
    KRGetComponentServer()->CreateInstance(component, kTabbedFamily, kTabbed);
    auto* data = dynamic_cast<TDataComponent*>(component.Get());
    ASSERT_NE(data, nullptr);
    // The hook is shared by the whole class and not tied to one object. It is set before the root
    // is shown and put back to null afterwards, so that no other test finds a secondary there.
    KRTabbedComponent::Secondary() = New(kWide);
    // The low four bits of 0x22 are 2, so the second tab is expected to be open when the component
    // is first shown.
    data->SetStateWord(0x22);
    explorer->SetRoot(data->AsParameters(), true);
    KRTabbedComponent::Secondary() = nullptr;
    ASSERT_EQ(area->GetNode(), &Node(0));
    ASSERT_NE(area->GetBody(), nullptr);
    auto* tabs = dynamic_cast<TKFTabPart*>(
        area->GetBody()->FindPartByIDPtr(static_cast<int32_t>(FourCC("TbsX")), nullptr));
    ASSERT_NE(tabs, nullptr) << "the interface is the 5001 tree";
    ASSERT_EQ(tabs->GetTabCount(), 2);
    TKRDynamicString first, second;
    tabs->GetTabName(1, first);
    tabs->GetTabName(2, second);
    EXPECT_STREQ(first.GetCString(), "Tabbed") << "the component's own tab first";
    EXPECT_STREQ(second.GetCString(), "Wide");
    EXPECT_EQ(tabs->GetCurrentTab(), 2) << "the remembered tab, low four bits";
    TKRPoint size;
    tabs->GetSize(size);
    // The first tab's interface is 120 x 80 and the second's 150 x 40. The larger of each gives
    // 150 x 80, and the strip of 20 makes the height 100.
    EXPECT_EQ(size, TKRPoint(150, 80 + 20)) << "the wider, the taller and the tab strip";
    // Each tab's interface is bound to its own component.
    IComponentParameters* secondary = made.back()->AsParameters();
    const struct {
        uint32_t part;
        IComponentParameters* component;
    } bound[] = {{FourCC("valu"), data->AsParameters()}, {FourCC("bbbb"), secondary}};
    for (const auto& b : bound) {
        TKFLeafPart* at = tabs->FindPartByIDPtr(static_cast<int32_t>(b.part), nullptr);
        ASSERT_NE(at, nullptr) << b.part;
        TComponentUIPart* ui = nullptr;
        // Climbs from the value part to the nearest interface part around it. If there is none the
        // loop ends with null, which the assertion below reports.
        while (at && !(ui = dynamic_cast<TComponentUIPart*>(at)))
            at = dynamic_cast<TKFLeafPart*>(at->GetParentPtr());
        ASSERT_NE(ui, nullptr) << b.part;
        ASSERT_EQ(ui->CountComponents(), 1u);
        EXPECT_EQ(ui->GetShownComponent(0)->AsParameters(), b.component) << b.part;
    }
    // Choosing the first tab is remembered by the shown component.
    area->HandleMessage(36, tabs, 1);
    EXPECT_EQ(data->GetStateWord() & 0xFu, 1u);
    // This component is held by a local pointer and not by the fixture's list, so the explorer
    // drops it before the pointer goes out of scope.
    explorer->SetRoot(nullptr, true);
}

TEST_F(ComponentTreeExplorerTest, AButtonWhoseRowARebuildTakesAwayStaysWholeUntilTheNextShowing)
{
    Load();
    Tree({New(kLeaf), New(kLeaf)});
    ASSERT_EQ(area->GetRows().size(), 4u);
    // The counted pointer keeps the button itself alive, so its parent can still be asked for
    // after the old body is closed. The parent link shows whether that has happened yet.
    TKRCountedPtr<TKFLeafPart> button(
        area->GetRows()[1].part->FindPartByIDPtr(static_cast<int32_t>(FourCC("delB")), nullptr));
    ASSERT_NE(button, nullptr);
    area->HandleMessage(5, button.Get(), 0);
    EXPECT_EQ(ListOf(rootC).GetCount(), 1u);
    EXPECT_NE(button->GetParentPtr(), nullptr) << "the sender's row is not closed under it";
    area->ShowNode(&Node(0));
    EXPECT_EQ(button->GetParentPtr(), nullptr) << "the old body is closed at the next showing";
}

// ---- drawing

TEST_F(ComponentTreeExplorerTest, TheAreaAsksForTheLargePreviewAndMarksAReplacementOverItAll)
{
    Load();
    KRQuietRenderer renderer;
    // Set before the tree, and taken away at the end because the renderer is a local object.
    explorer->SetPreviewRenderer(&renderer);
    Tree({});
    TKRPoint size;
    area->GetSize(size);
    KRMemoryOffscreen screen(size.x, size.y);
    const uint32_t under = 0x102030;
    // A known colour that differs from what is expected, so that the pixel checks cannot pass on
    // an untouched screen.
    screen.Fill32(under);
    TKRCountedPtr<KRPaintingContext> context;
    TKRCountedPtrOut<KRPaintingContext>(&context).AdoptNew(new KRPaintingContext(screen));
    context->ClipToRect(TKRRect(0, 0, size.x, size.y));
    EXPECT_FALSE(Node(0).largePreviewDone) << "nothing asked for before the area draws";
    EXPECT_EQ(renderer.rendered, 0);
    area->DrawContent(context.Get(), TKRRect(0, 0, size.x, size.y));
    // Drawing only asks for the picture; the worker makes it, so it has to run before the picture
    // is checked.
    RunWorker();
    EXPECT_GE(renderer.rendered, 1);
    ASSERT_NE(Node(0).largePreview.Get(), nullptr);
    EXPECT_EQ(explorer->GetLargePreview(&Node(0)), Node(0).largePreview.Get())
        << "the renderer's picture once the worker ran";
    EXPECT_EQ(screen.Pixel32(size.x - 1, size.y - 1),
              KRPaintingContext::Pixel(KFSchemeRoleColor(22)))
        << "the background below the header";

    Node(0).dropMark = 2;
    area->DrawContent(context.Get(), TKRRect(0, 0, size.x, size.y));
    const uint32_t drop = KRPaintingContext::Pixel(KFSchemeRoleColor(26));
    const uint32_t background = KRPaintingContext::Pixel(KFSchemeRoleColor(22));
    // The last pixel is the corner farthest from the header, so finding the blended colour there
    // shows that the mark reaches past the header and the rows.
    EXPECT_EQ(screen.Pixel32(size.x - 1, size.y - 1),
              KRPaintingContext::Blend(drop, background, 0.5f))
        << "the replacement mark over the whole pane at 0.5";
    // Drawing the mark changes the context's transparency, and it has to be back at 0 for whatever
    // is drawn next.
    EXPECT_FLOAT_EQ(context->GetTransparency(), 0.0f);
    explorer->SetPreviewRenderer(nullptr);
}

} // namespace componenttreeexplorerparttest
