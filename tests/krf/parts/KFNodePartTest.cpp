/*
 * Checks how a node part keeps, orders and serves its children, and how its 'Node' section is
 * written and read as text. The first half builds one node inside a fake window and gives it leaf
 * parts that append what reaches them to a shared string, so a test can compare the order, the
 * recipients and the child-local coordinates in one go. That string has to outlive the parts,
 * which hold a bare pointer to it, and tests clear it after setup so that only the call under test
 * shows. The second half works without a window: it composes records by hand, reads them, writes
 * the result and compares the texts, including malformed and very deep ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "parts/KFDropArea.h"
#include "parts/KFNodePart.h"
#include "parts/KFNodeReferencePart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/StreamTestSupport.h"

namespace kfnodeparttest {

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. All occurrences change, which matters for records nested in one another.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A leaf part that logs what reaches it.
class LoggingPart : public TKFLeafPart {
public:
    // The part is constructed first and given its log and name afterwards, so anything logged
    // during construction would be dropped by the null check in Log. The caller gets the only
    // counted reference; adding the part to a node makes it two.
    static TKRCountedPtr<LoggingPart> Make(std::string* log, const char* name)
    {
        TKRCountedPtr<LoggingPart> part;
        TKRCountedPtrOut<LoggingPart>(&part).AdoptNew(new LoggingPart);
        part->fLog = log;
        part->fName = name;
        return part;
    }
    // The point arrives in the part's own coordinates: a click at 30,30 in the node is logged as
    // "down5,5" by a child whose corner is at 25,25. The first flag answers whether the click was
    // taken and follows the handles switch; the second stays false.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        Log("down" + std::to_string(point.x) + "," + std::to_string(point.y));
        result = TKFFlagPair(handles, false);
    }
    bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent*) override
    {
        return Took("context", point);
    }
    bool HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent*) override
    {
        return Took("middle", point);
    }
    bool DispatchPointHook(const TKRPoint& point, TKRPlatformEvent*, intptr_t) override
    {
        return Took("hook", point);
    }
    // The answer and the out reference agree: the part hands itself out exactly when it returns
    // true. The table of click kinds checks that the node keeps this agreement.
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent*,
                         TKRCountedPtr<TKFLeafPart>& out) override
    {
        if (Took("target", point))
            TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
        return handles;
    }
    // The area is created with this part as its owner, which lets a test tell from the area alone
    // which child made the offer. A part that declines logs the request but leaves the out
    // reference alone.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate*, uint32_t&,
                       TKRCountedPtr<TKFDropArea>* out, bool&) override
    {
        if (Took("offer", point))
            TKRCountedPtrOut<TKFDropArea>(out).AdoptNew(new TKFDropArea(this));
    }
    // Switched off, the part refuses whatever the command is, before the inherited check gets a
    // say. The drop-target test uses this to have a child passed over without being asked for an
    // area.
    bool IsCommandEnabled(int32_t command) override
    {
        return commandsEnabled && TKFLeafPart::IsCommandEnabled(command);
    }
    // The inherited computation must still run after the entry is logged, because the region test
    // reads the clip region it leaves in the part.
    void ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered) override
    {
        Log("regions");
        TKFLeafPart::ComputeVisibleRect(opaque, covered);
    }
    // Only the phase and the horizontal position are logged, as in "drag0@10" for phase 0 at x 10.
    // That is enough to tell which child was told what and in whose coordinates.
    void TrackDragOver(const TKRPoint& point, const TKRPoint&, const TKRArray<uint32_t>&,
                       int32_t phase) override
    {
        Log("drag" + std::to_string(phase) + "@" + std::to_string(point.x));
    }
    void FindDockTarget(IKRUnknown*, const TKRRect&, const TKRPoint&,
                        TKRCountedPtr<IKRUnknown>&) override
    {
        Log("dock");
    }
    // Both rectangles are the parent's, old then new, and are logged before the inherited code
    // acts on them. Its answer is passed on unchanged.
    bool ParentBoundsChanged(const TKRRect& oldBounds, const TKRRect& newBounds,
                             bool invalidate) override
    {
        Log("parent" + R(oldBounds) + R(newBounds));
        return TKFLeafPart::ParentBoundsChanged(oldBounds, newBounds, invalidate);
    }
    void DrawContent(IKRGraphicContext*, const TKRRect& update) override
    {
        Log("draw" + R(update));
    }
    void DidLoadFromResource() override { Log("loaded"); }

    bool handles = true;
    bool commandsEnabled = true;

private:
    // Logs the request even when the part declines, so a declined search leaves a trail of each
    // part it asked. The result is the handles switch, which decides whether the search goes on.
    bool Took(const char* what, const TKRPoint& point)
    {
        Log(what + std::to_string(point.x) + "," + std::to_string(point.y));
        return handles;
    }
    // Entries read "name:what " with a trailing space, so several of them join into one string
    // that a test can compare whole. Without a log the part stays silent.
    void Log(const std::string& what)
    {
        if (fLog)
            *fLog += fName + ":" + what + " ";
    }
    // Not owned; the string must live at least as long as the part.
    std::string* fLog = nullptr;
    std::string fName;
};

// A node that writes its own steps into the same log as its children, which makes the order
// between node and children visible. It uses the log without a null check, so it has to come from
// Make with a valid string.
class NodeWithLog : public TKFNodePart {
public:
    static TKRCountedPtr<NodeWithLog> Make(std::string* log)
    {
        TKRCountedPtr<NodeWithLog> node;
        TKRCountedPtrOut<NodeWithLog>(&node).AdoptNew(new NodeWithLog);
        node->fLog = log;
        return node;
    }
    // The id is logged before the inherited handling runs, while -1 stands for a null part.
    void ChildWillBeRemoved(TKFLeafPart* part) override
    {
        *fLog += "willRemove" + std::to_string(part ? part->GetPartID() : -1) + " ";
        TKFNodePart::ChildWillBeRemoved(part);
    }
    void DrawContent(IKRGraphicContext*, const TKRRect& update) override
    {
        *fLog += "node:draw" + R(update) + " ";
    }
    // Logs the request and makes no area, so a drop search that gets as far as the node ends with
    // an empty reference.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate*, uint32_t&,
                       TKRCountedPtr<TKFDropArea>*, bool&) override
    {
        *fLog += "node:offer" + std::to_string(point.x) + "," + std::to_string(point.y) + " ";
    }
    // The inherited call comes first because it is what passes the message to the children. The
    // node's own entry therefore follows those of its whole subtree.
    void DidLoadFromResource() override
    {
        TKFNodePart::DidLoadFromResource();
        *fLog += name + ":loaded ";
    }
    std::string name = "node";

private:
    std::string* fLog = nullptr;
};

// Holds a 100 by 100 node at 10,20 in a fake 300 by 200 window. The offset differs in x and y, so
// a result given in the wrong coordinate system, or with the axes swapped, shows up in the
// expected rectangles.
class NodePart : public ::testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        fNode = NodeWithLog::Make(&fLog);
        fNode->SetParent(fWindow);
        // The node gets its place before any child exists, so the setup leaves no entries from
        // children in the log. Its local bounds are 0,0 to 100,100.
        fNode->SetBounds(TKRRect(10, 20, 110, 120), false, false);
        fWindow->passOrder = {fNode.Get()};
        // The window's pass order and the node's bounds were set directly, so the visibility
        // computed from them has to be marked as out of date.
        fWindow->MarkVisibilityStale();
    }
    // The first responder is global state that outlasts the fixture. Clearing it keeps one test's
    // part from remaining the responder in the next test.
    void TearDown() override { KFSetFirstResponder(nullptr); }
    // The bounds and the id are set before the part joins the node, so a node that fits its
    // children sees the final rectangle when the child is added. New children go to the end of the
    // list, which is the front.
    TKRCountedPtr<LoggingPart> Child(const char* name, const TKRRect& bounds, int32_t id = 0)
    {
        TKRCountedPtr<LoggingPart> part = LoggingPart::Make(&fLog, name);
        part->SetBounds(bounds, false, false);
        part->SetPartID(id);
        fNode->AddChild(part);
        return part;
    }
    // Bare pointers in list order, backmost first, ready to compare with a literal list. They are
    // valid only while the node or the test holds the parts.
    std::vector<TKFLeafPart*> Children()
    {
        std::vector<TKFLeafPart*> out;
        for (uint32_t i = 0; i < fNode->GetChildren().GetCount(); ++i)
            out.push_back(fNode->GetChildren()[i]);
        return out;
    }

    // Declared before the window and the node and therefore destroyed after them. Parts that still
    // log while they are torn down need the string to exist.
    std::string fLog;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<NodeWithLog> fNode;
};

TEST_F(NodePart, ANewNodeAndItsIdentity)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    EXPECT_STREQ(node->GetClassName(), "TKFNodePart");
    EXPECT_EQ(node->GetSectionKey(), KFCode("Node"));
    EXPECT_TRUE(node->IsTabContainer());
    EXPECT_FALSE(node->AreChildrenIncluded());
    EXPECT_FALSE(node->HasDynamicSize());
    EXPECT_FALSE(node->AnswersPartLookup());
    EXPECT_TRUE(node->ComputesChildrenRegionsFirst());
    EXPECT_TRUE(node->IsNodePart());
    EXPECT_FALSE(node->HasChildren());
    TKRCountedPtr<TKFNodePart> asked;
    EXPECT_EQ(node->QueryInterface(g_KFNodePartInterfaceID, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), node.Get());
    // One reference is the test's own and the second came from the successful query, which hands
    // out a counted pointer.
    EXPECT_EQ(node->GetRefCount(), 2u);
    EXPECT_NE(node->QueryInterface(g_KFNodeReferencePartInterfaceID, &asked), KRNoErr);
    // A node never follows a web link.
    node->SetWebLink(TKRString255("http://example.invalid/"));
    // Both flags start out set, so the zero bits below show that the node clears them and does not
    // merely leave them untouched.
    TKFFlagPair result(true, true);
    node->HandleMouseDown(result, TKRPoint(0, 0), nullptr);
    EXPECT_EQ(result.GetBits(), 0u);
}

// The list runs from back to front: index 0 is the backmost child and the last index the
// frontmost. Inserting a part that is already a child moves it and adds neither a second entry nor
// a second reference.
TEST_F(NodePart, AddingInsertingAndMovingChildren)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 10, 10), 1);
    TKRCountedPtr<LoggingPart> b = Child("b", TKRRect(0, 0, 10, 10), 2);
    EXPECT_EQ(a->GetParentLeafPtr(), fNode.Get());
    EXPECT_EQ(a->GetRefCount(), 2u);
    // Adding a present child changes nothing.
    fNode->AddChild(a);
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{a, b}));
    EXPECT_EQ(a->GetRefCount(), 2u);

    TKRCountedPtr<LoggingPart> c = LoggingPart::Make(&fLog, "c");
    fNode->InsertChild(c, fNode); // the node itself: backmost
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{c, a, b}));
    fNode->InsertChild(c, a); // in front of a
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{a, c, b}));
    TKRCountedPtr<LoggingPart> stranger = LoggingPart::Make(&fLog, "s");
    fNode->InsertChild(c, stranger); // not a child: frontmost
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{a, b, c}));
    // Three inserts have moved c about, yet it has only the test's reference and the list's. A
    // move that forgot to release the old entry would show here as a higher count.
    EXPECT_EQ(c->GetRefCount(), 2u);

    // A child of another node leaves it.
    TKRCountedPtr<TKFNodePart> other;
    TKFNodePart::Create(other);
    other->AddChild(b);
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{a, c}));
    EXPECT_EQ(b->GetParentLeafPtr(), other.Get());
    // The old node's reference was given up when the new one took its own, so the count stays at
    // two after the change of parent.
    EXPECT_EQ(b->GetRefCount(), 2u);

    // Clears what the insertions recorded, so the checks below see only what MoveChildToFront
    // invalidates. A call that changes nothing answers false and must not cause a redraw.
    fWindow->invalidated.clear();
    EXPECT_FALSE(fNode->MoveChildToFront(c, true)); // already frontmost
    EXPECT_FALSE(fNode->MoveChildToFront(stranger, true));
    EXPECT_FALSE(other->MoveChildToFront(b, true)); // the only child
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_TRUE(fNode->MoveChildToFront(a, true));
    EXPECT_EQ(Children(), (std::vector<TKFLeafPart*>{c, a}));
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2u);
    TKRCountedPtr<TKFLeafPart> last;
    fNode->GetLastChild(last);
    EXPECT_EQ(last.Get(), a.Get());
}

// The part removed is an inner node whose grandchild-level leaf holds the first-responder role.
// Removal has to look below the removed part for the responder and not just at the part itself.
TEST_F(NodePart, RemovingAChildClimbsToTheRootAndReleasesTheFocus)
{
    TKRCountedPtr<TKFNodePart> inner;
    TKFNodePart::Create(inner);
    inner->SetPartID(7);
    fNode->AddChild(inner);
    TKRCountedPtr<LoggingPart> deep = LoggingPart::Make(&fLog, "deep");
    inner->AddChild(deep);
    KFSetFirstResponder(deep->AsResponder());
    fLog.clear();
    // The count is compared with its value before the removal, so the test does not depend on how
    // many others hold the node at that moment.
    const uint32_t references = inner->GetRefCount();
    inner->RemoveFromParent();
    EXPECT_EQ(fLog, "willRemove7 ");
    EXPECT_EQ(fNode->GetChildCount(), 0);
    EXPECT_EQ(inner->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(inner->GetRefCount(), references - 1); // the list's reference is gone
    // The removed part's descendant gave the first-responder role back to its window.
    EXPECT_EQ(KFGetFirstResponderPtr(), fWindow->AsResponder());
    // Removing a part that is not a child changes nothing.
    fNode->RemoveChild(deep);
    // The leaf is a grandchild of the outer node. A removal asked of the wrong parent must leave
    // the leaf attached to its real one.
    EXPECT_EQ(deep->GetParentLeafPtr(), inner.Get());
}

// The size is measured from the node's own corner to the farthest right and bottom edges of the
// children, and the corner stays where it is. Here these are 50 from b and 40 from a, so the node
// at 10,20 ends at 60,60. The gap of 5 to the left of a is not trimmed.
TEST_F(NodePart, ADynamicNodeFitsItsChildren)
{
    fNode->SetDynamicSize(true);
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(5, 5, 30, 40));
    TKRCountedPtr<LoggingPart> b = Child("b", TKRRect(50, 0, 50, 10)); // no width: counts
    TKRRect bounds;
    fNode->GetBoundsInParent(bounds);
    EXPECT_EQ(R(bounds), "[10 20 60 60]");
    // A child that grows: the node follows.
    a->SetBounds(TKRRect(5, 5, 80, 40), false, true);
    fNode->GetBoundsInParent(bounds);
    EXPECT_EQ(R(bounds), "[10 20 90 60]");
    fNode->RemoveChild(a);
    fNode->RemoveChild(b);
    fNode->GetBoundsInParent(bounds);
    // With no child left the node shrinks to an empty rectangle at its old corner and does not
    // keep its last size.
    EXPECT_EQ(R(bounds), "[10 20 10 20]");
}

TEST_F(NodePart, TheNodesBoundsChangeReachesItsChildren)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 10, 10));
    fLog.clear();
    fNode->SetBounds(TKRRect(10, 20, 160, 140), false, true);
    // Children are told the node's local bounds, not its place in the window: 10 to 160 and 20 to
    // 140 become a width of 150 and a height of 120.
    EXPECT_EQ(fLog, "a:parent[0 0 100 100][0 0 150 120] ");
    fLog.clear();
    // With the last argument false the node changes size without telling its children, and the log
    // stays empty.
    fNode->SetBounds(TKRRect(10, 20, 60, 60), false, false);
    EXPECT_EQ(fLog, "");
    TKRRect children;
    fNode->GetChildrenBounds(children);
    // The child has no constraints, so it keeps its rectangle through both changes of the node's
    // size.
    EXPECT_EQ(R(children), "[0 0 10 10]");
}

// Records the bounds changes that reach a delegate.
class BoundsDelegate : public IKFPartDelegate {
public:
    void BoundsChanged(TKFLeafPart* part, const TKRRect& oldBounds, const TKRRect& newBounds,
                       bool) override
    {
        changes.push_back(std::to_string(part->GetPartID()) + R(oldBounds) + R(newBounds));
    }
    // Each entry is the part's id followed by the old and the new rectangle, without separators,
    // such as "6[0 0 300 200][0 0 400 300]".
    std::vector<std::string> changes;
};

TEST_F(NodePart, AParentsChangeThatLeavesTheNodeAsItIsStillReachesTheChildren)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 10, 10));
    BoundsDelegate delegate;
    fNode->SetPartID(6);
    fNode->SetDelegate(&delegate);
    fLog.clear();
    // The node has no constraints: it keeps its bounds, and its children are told of
    // its unchanged local bounds so that they refresh their visible rectangles.
    EXPECT_TRUE(fNode->ParentBoundsChanged(TKRRect(0, 0, 300, 200), TKRRect(0, 0, 400, 300), true));
    EXPECT_EQ(fLog, "a:parent[0 0 100 100][0 0 100 100] ");
    // The delegate is given the parent's rectangles as they came in, while the child was given the
    // node's local ones. The leading 6 shows that the part reported is the node.
    EXPECT_EQ(delegate.changes, std::vector<std::string>{"6[0 0 300 200][0 0 400 300]"});
    TKRRect bounds;
    fNode->GetBoundsInParent(bounds);
    EXPECT_EQ(R(bounds), "[10 20 110 120]");
    // The delegate lives on this test's stack and the node belongs to the fixture, so the node
    // must let go of it before the test returns.
    fNode->SetDelegate(nullptr);
}

// Clicks and the search by position run in opposite directions. At 30,30 both back and front
// qualify: the click goes to front first, whereas FindPartAt answers back, the child added first.
TEST_F(NodePart, ClicksGoToTheFrontChildAndSearchesToTheBackOne)
{
    TKRCountedPtr<LoggingPart> back = Child("back", TKRRect(0, 0, 50, 50), 1);
    TKRCountedPtr<LoggingPart> front = Child("front", TKRRect(25, 25, 75, 75), 2);
    TKRCountedPtr<LoggingPart> away = Child("away", TKRRect(80, 80, 90, 90), 3);
    fLog.clear();
    TKFFlagPair result;
    fNode->DispatchMouseDown(result, TKRPoint(30, 30), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(fLog, "front:down5,5 ");
    // A front child that does not take it lets it through to the one behind.
    front->handles = false;
    fLog.clear();
    fNode->DispatchMouseDown(result, TKRPoint(30, 30), nullptr);
    EXPECT_EQ(fLog, "front:down5,5 back:down30,30 ");
    TKRCountedPtr<TKFLeafPart> found;
    fNode->FindPartAt(TKRPoint(30, 30), found);
    EXPECT_EQ(found.Get(), back.Get());
    found = nullptr;
    fNode->FindPartAt(TKRPoint(95, 5), found);
    // No child covers 95,5, but the point lies inside the node, so the node itself is the answer.
    EXPECT_EQ(found.Get(), fNode.Get());
    // A hidden child is passed over.
    front->SetShown(false, false);
    fLog.clear();
    fNode->DispatchMouseDown(result, TKRPoint(30, 30), nullptr);
    EXPECT_EQ(fLog, "back:down30,30 ");
    EXPECT_EQ(fNode->FindPartByIDPtr(3, nullptr), away.Get());
}

// Every kind of click goes from the front child to the back one, offered only to
// children under the point: the buttons only to visible ones, the mouse-target search
// and the point hook to hidden ones too; the first child that takes it ends the search.
TEST_F(NodePart, EveryClickKindGoesFromFrontToBackAmongTheChildrenUnderThePoint)
{
    TKRCountedPtr<LoggingPart> back = Child("back", TKRRect(0, 0, 50, 50));
    TKRCountedPtr<LoggingPart> front = Child("front", TKRRect(25, 25, 75, 75));
    TKRCountedPtr<LoggingPart> away = Child("away", TKRRect(80, 80, 90, 90));
    TKRCountedPtr<LoggingPart> hidden = Child("hidden", TKRRect(20, 20, 60, 60));
    hidden->SetShown(false, false);
    // The point lies in back, front and hidden but not in away. Less the corner of each child it
    // becomes 30,30, then 5,5 and 10,10, the numbers in the expected logs.
    const TKRPoint point(30, 30);
    // Each row gives a way to click, the log when all the children decline and the log when all
    // accept. The lambdas capture nothing, which is what lets them be stored as plain function
    // pointers.
    const struct {
        const char* kind;
        bool (*click)(TKFNodePart*, const TKRPoint&);
        const char* declined;
        const char* taken;
    } cases[] = {
        {"down",
         [](TKFNodePart* node, const TKRPoint& p) {
             TKFFlagPair result;
             node->DispatchMouseDown(result, p, nullptr);
             return result.IsHandled();
         },
         "front:down5,5 back:down30,30 ", "front:down5,5 "},
        {"context",
         [](TKFNodePart* node, const TKRPoint& p) { return node->HandleContextClick(p, nullptr); },
         "front:context5,5 back:context30,30 ", "front:context5,5 "},
        {"middle",
         [](TKFNodePart* node, const TKRPoint& p) { return node->HandleMiddleClick(p, nullptr); },
         "front:middle5,5 back:middle30,30 ", "front:middle5,5 "},
        {"hook",
         [](TKFNodePart* node, const TKRPoint& p) {
             return node->DispatchPointHook(p, nullptr, 0);
         },
         "hidden:hook10,10 front:hook5,5 back:hook30,30 ", "hidden:hook10,10 "},
        {"target",
         [](TKFNodePart* node, const TKRPoint& p) {
             TKRCountedPtr<TKFLeafPart> target;
             const bool found = node->FindMouseTarget(p, nullptr, target);
             // A mouse target must be present exactly when the search says it found one, both when
             // all decline and when one accepts.
             EXPECT_EQ(found, target.Get() != nullptr);
             return found;
         },
         "hidden:target10,10 front:target5,5 back:target30,30 ", "hidden:target10,10 "},
    };
    // Each kind runs twice. The declining run shows the whole order of the search, and the
    // accepting run shows that it stops at the first taker. The part named away never appears in
    // either log, since the point is outside it.
    for (const auto& c : cases) {
        for (LoggingPart* part : {back.Get(), front.Get(), away.Get(), hidden.Get()})
            part->handles = false;
        fLog.clear();
        // Nobody takes it: the node's own handling answers no.
        EXPECT_FALSE(c.click(fNode, point)) << c.kind;
        EXPECT_EQ(fLog, c.declined) << c.kind;
        for (LoggingPart* part : {back.Get(), front.Get(), away.Get(), hidden.Get()})
            part->handles = true;
        fLog.clear();
        EXPECT_TRUE(c.click(fNode, point)) << c.kind;
        EXPECT_EQ(fLog, c.taken) << c.kind;
    }
}

// The drop-target search runs first to last among the shown children under the point
// until one offers an area; the node offers its own only when none did.
TEST_F(NodePart, TheDropTargetSearchAsksTheChildrenFirstToLastThenTheNode)
{
    TKRCountedPtr<LoggingPart> back = Child("back", TKRRect(0, 0, 50, 50));
    TKRCountedPtr<LoggingPart> front = Child("front", TKRRect(25, 25, 75, 75));
    TKRCountedPtr<LoggingPart> away = Child("away", TKRRect(80, 80, 90, 90));
    TKRCountedPtr<LoggingPart> hidden = Child("hidden", TKRRect(20, 20, 60, 60));
    hidden->SetShown(false, false);
    // A null owner in the third row means that no area came back: the node was asked last and only
    // logged it. In the fourth row back would offer, but it is skipped before being asked because
    // it takes no command.
    const struct {
        bool backOffers, frontOffers, backEnabled;
        const char* log;
        TKFLeafPart* owner;
    } cases[] = {
        {true, true, true, "back:offer30,30 ", back.Get()},
        {false, true, true, "back:offer30,30 front:offer5,5 ", front.Get()},
        {false, false, true, "back:offer30,30 front:offer5,5 node:offer30,30 ", nullptr},
        {true, true, false, "front:offer5,5 ", front.Get()}, // back takes no command
    };
    for (const auto& c : cases) {
        back->handles = c.backOffers;
        back->commandsEnabled = c.backEnabled;
        front->handles = c.frontOffers;
        // Both would offer an area if they were asked, so their absence from the log and the
        // result shows that the search never reached them.
        away->handles = hidden->handles = true;
        // What the out reference held before is let go.
        TKRCountedPtr<TKFDropArea> area;
        TKRCountedPtrOut<TKFDropArea>(&area).AdoptNew(new TKFDropArea(away));
        uint32_t flavor = KFCode("text");
        bool accept = false;
        fLog.clear();
        fNode->FindDropTarget(TKRPoint(30, 30), nullptr, nullptr, flavor, &area, accept);
        EXPECT_EQ(fLog, c.log) << c.log;
        EXPECT_EQ(area ? area->GetOwnerPart() : nullptr, c.owner) << c.log;
        // The area that away owned at the start was held only by the out reference. A count of
        // zero shows it was destroyed and took itself off its owner's list.
        EXPECT_EQ(away->CountDropAreas(), 0u) << c.log;
    }
    uint32_t flavor = 0;
    bool accept = false;
    fLog.clear();
    // Without a place to put an area the search asks nobody, neither the children nor the node.
    fNode->FindDropTarget(TKRPoint(30, 30), nullptr, nullptr, flavor, nullptr, accept);
    EXPECT_EQ(fLog, "");
}

// Excludes the subtree below one part.
class ExcludeFilter : public IKFPartFilter {
public:
    explicit ExcludeFilter(IKFPart* excluded) : fExcluded(excluded) {}
    bool Excludes(IKFPart* part) override { return part == fExcluded; }

private:
    // Not owned; it is only compared by address with the parts the search visits.
    IKFPart* fExcluded;
};

TEST_F(NodePart, TheLookUpMessageFindsPartsById)
{
    TKRCountedPtr<LoggingPart> five = Child("five", TKRRect(0, 0, 5, 5), 5);
    TKRCountedPtrArray<TKFLeafPart> found;
    TKRArray<int32_t> ids;
    ids.Append(5);
    // No part has the id 99. The lookup skips it without failing, so a single part is found for
    // the two ids.
    ids.Append(99);
    KFPartLookupRecord record = {&found, &ids, 0};
    // Without 'OtoF' the message is not the node's.
    fNode->HandleMessage(KFPartMessageLookUpParts, fNode->AsResponder(),
                         reinterpret_cast<intptr_t>(&record));
    EXPECT_EQ(record.handled, 0);
    // The section is read into the node that already exists, and the child added before stays in
    // place. 'OtoF 1' is the entry that turns the lookup answer on.
    TextInput in("Node {\r\nOtoF 1\r\nCInN 1\r\n}\r\n");
    KFReadPart(fNode, *in);
    EXPECT_TRUE(fNode->AnswersPartLookup());
    EXPECT_EQ(fNode->HandleMessage(KFPartMessageLookUpParts, fNode->AsResponder(),
                                   reinterpret_cast<intptr_t>(&record)),
              1);
    EXPECT_EQ(record.handled, 1);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0], five.Get());
    // A message without a record still counts as handled and must not be followed as a pointer.
    EXPECT_EQ(fNode->HandleMessage(KFPartMessageLookUpParts, fNode->AsResponder(), 0), 1);

    ExcludeFilter filter(fNode->AsPart());
    // Excluding the node shuts off the search below it, so child 5 is not found. The node's own id
    // is compared all the same, and 0 still finds it.
    EXPECT_EQ(fNode->FindPartByIDPtr(5, &filter), nullptr);
    EXPECT_EQ(fNode->FindPartByIDPtr(0, &filter), fNode.Get());
}

TEST_F(NodePart, DrawingGoesFromTheNodeToItsChildrenInOrder)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 50, 50));
    TKRCountedPtr<LoggingPart> b = Child("b", TKRRect(40, 40, 60, 60));
    TKRCountedPtr<LoggingPart> outside = Child("c", TKRRect(90, 90, 100, 100));
    fNode->GetDrawRegion(); // the region pass, before the log starts
    fLog.clear();
    fNode->DrawInContext(fContext, TKRRect(0, 0, 55, 55));
    // Each child receives the part of the update that falls inside it, in its own coordinates. For
    // b, which starts at 40,40, the update ends at 55, which leaves 0 to 15. The child at 90,90
    // lies outside and is not called.
    EXPECT_EQ(fLog, "node:draw[0 0 55 55] a:draw[0 0 50 50] b:draw[0 0 15 15] ");
    // A part registered with its window is drawn through the window.
    b->AttachToWindow();
    fLog.clear();
    fNode->DrawInContext(fContext, TKRRect(0, 0, 55, 55));
    // The window records b as drawn through it, while the log below is the same as before:
    // registering with the window changes the route but not the order or the clipped rectangle.
    EXPECT_EQ(fWindow->attachedDrawn, std::vector<TKFLeafPart*>{b.Get()});
    EXPECT_EQ(fLog, "node:draw[0 0 55 55] a:draw[0 0 50 50] b:draw[0 0 15 15] ");
    fNode->SetShown(false, false);
    fLog.clear();
    fNode->DrawInContext(fContext, TKRRect(0, 0, 55, 55));
    EXPECT_EQ(fLog, "");
}

TEST_F(NodePart, RegionsOfTheChildrenBeforeOrAfterTheNodesOwn)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 50, 50));
    TKRCountedPtr<LoggingPart> b = Child("b", TKRRect(40, 40, 60, 60));
    // Opacity is what makes the order matter here. An opaque node that counted itself first would
    // cover its children, and their clip regions would come out empty.
    fNode->SetOpaque(true);
    fLog.clear();
    TKRRegion opaque, covered;
    fNode->ComputeVisibleRect(opaque, covered);
    // Last to first, and before the opaque node covers them.
    EXPECT_EQ(fLog, "b:regions a:regions ");
    ASSERT_NE(a->GetClipRegion(), nullptr);
    EXPECT_FALSE(a->GetClipRegion()->IsEmpty());
    TKRRect bounds;
    opaque.GetBounds(bounds);
    // The coverage passed back is in the parent's coordinates: the local 100 by 100 area moved to
    // 10,20.
    EXPECT_EQ(R(bounds), "[10 20 110 120]");

    fNode->SetChildrenRegionsFirst(false);
    // Both regions still hold the coverage of the first pass, including the node's whole
    // rectangle. Without emptying them the second pass would take the node for covered.
    opaque.MakeEmpty();
    covered.MakeEmpty();
    fNode->ComputeVisibleRect(opaque, covered);
    ASSERT_NE(fNode->GetClipRegion(), nullptr);
    EXPECT_FALSE(fNode->GetClipRegion()->IsEmpty());
    // The node's coverage comes last: the children's regions were computed with the
    // regions as they came in.
    EXPECT_FALSE(a->GetClipRegion()->IsEmpty());
}

// The node compares the child under the previous point with the one under the current point. When
// they differ under phase 2, the old child gets phase 1 and the new one phase 0; when they are the
// same, it gets phase 2. Incoming phase 0 reaches only the current child and phase 1 only the
// previous one.
TEST_F(NodePart, DragTrackingTellsEachChildItsOwnPhase)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 50, 50));
    TKRCountedPtr<LoggingPart> b = Child("b", TKRRect(50, 0, 100, 50));
    TKRArray<uint32_t> flavors;
    const struct {
        int32_t phase;
        TKRPoint point, previous;
        const char* log;
    } cases[] = {
        {2, TKRPoint(60, 10), TKRPoint(10, 10), "a:drag1@60 b:drag0@10 "},
        {2, TKRPoint(20, 10), TKRPoint(10, 10), "a:drag2@20 "},
        {0, TKRPoint(60, 10), TKRPoint(10, 10), "b:drag0@10 "},
        {1, TKRPoint(60, 10), TKRPoint(10, 10), "a:drag1@60 "},
        {2, TKRPoint(10, 80), TKRPoint(60, 80), ""},
    };
    for (const auto& c : cases) {
        fLog.clear();
        fNode->TrackDragOver(c.point, c.previous, flavors, c.phase);
        EXPECT_EQ(fLog, c.log) << c.phase << " " << c.point.x;
    }
}

TEST_F(NodePart, DockTargetsWithinTenPixels)
{
    // In the parent's coordinates this child covers 30,40 to 50,60, and grown by ten pixels 20,30
    // to 60,70. A rectangle starting at 59 overlaps that by one pixel; one starting at 60 only
    // touches it and is not offered.
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(20, 20, 40, 40));
    TKRCountedPtr<IKRUnknown> target;
    // The rectangle is in the node's parent's coordinates (the node sits at 10, 20).
    const struct {
        TKRRect rect;
        const char* log;
    } cases[] = {
        {TKRRect(59, 40, 64, 45), "a:dock "}, // 9 px to the right of a
        {TKRRect(60, 40, 65, 45), ""},        // 10 px away: the grown bounds end there
        {TKRRect(30, 40, 40, 60), "a:dock "},
    };
    for (const auto& c : cases) {
        fLog.clear();
        fNode->FindDockTarget(nullptr, c.rect, TKRPoint(0, 0), target);
        EXPECT_EQ(fLog, c.log) << R(c.rect);
    }
}

TEST_F(NodePart, ResourcesAndClosingReachTheWholeTree)
{
    TKRCountedPtr<LoggingPart> a = Child("a", TKRRect(0, 0, 5, 5));
    TKRCountedPtr<NodeWithLog> inner = NodeWithLog::Make(&fLog);
    inner->name = "inner";
    fNode->AddChild(inner);
    TKRCountedPtr<LoggingPart> b = LoggingPart::Make(&fLog, "b");
    inner->AddChild(b);
    // The number is passed down the whole tree, so b gets it although it is a child of the inner
    // node.
    fNode->SetResourceID(4);
    EXPECT_EQ(a->GetResourceFileReference(), 4);
    EXPECT_EQ(b->GetResourceFileReference(), 4);
    fLog.clear();
    fNode->DidLoadFromResource();
    // Children are told before the node that holds them, at each level: b comes before inner, and
    // both come before the outer node.
    EXPECT_EQ(fLog, "a:loaded b:loaded inner:loaded node:loaded ");
    // Closing detaches in both directions: the children lose their parent and the node leaves the
    // window.
    fNode->Close();
    EXPECT_EQ(a->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(fNode->GetParentLeafPtr(), nullptr);
}

// ---- the 'Node' section

TEST(NodeSection, ANodeOfThreeKindsOfChildrenWritesAndReadsBack)
{
    KRStartResourceFiles();
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetPartID(1);
    TKRCountedPtr<TKFLeafPart> leaf;
    TKFLeafPart::Create(leaf);
    leaf->SetPartID(2);
    TKRCountedPtr<TKFImagePart> image;
    TKFImagePart::Create(image);
    image->SetTiled(true);
    TKRCountedPtr<TKFNodeReferencePart> reference;
    TKFNodeReferencePart::Create(reference);
    reference->SetReferencedNodeID(300); // no file holds it: no child
    TKRCountedPtr<TKFLeafPart> hidden;   // built by its parent: not written
    TKFLeafPart::Create(hidden);
    hidden->SetPersistent(false);
    node->AddChild(leaf);
    node->AddChild(image);
    node->AddChild(reference);
    node->AddChild(hidden);

    const std::string leafRecord =
        KFPartRecord("TKFLeafPart", "Part {\r\n" + KFLeafTokens(leaf) + "}\r\n");
    const std::string imageRecord = KFPartRecord(
        "TKFImagePart", "Imag {\r\n" + KFLeafTokens(image) + "ImgT {\r\n}\r\ntile 1\r\n}\r\n");
    const std::string referenceRecord = KFPartRecord(
        "TKFNodeReferencePart", "NRef {\r\n" + KFLeafTokens(reference) +
                                    "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nCInN 1\r\n"
                                    "NRes 300\r\nNRrs 0\r\n}\r\n");
    const std::string expected = KFPartRecord(
        "TKFNodePart", "Node {\r\n" + KFLeafTokens(node) +
                           "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nChld {\r\n" + leafRecord +
                           "}\r\nChld {\r\n" + imageRecord + "}\r\nChld {\r\n" + referenceRecord +
                           "}\r\nCInN 1\r\n}\r\n");
    const std::string written = KFWrittenRecord(node);
    EXPECT_EQ(written, expected);

    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->IsNodePart());
    auto* backNode = static_cast<TKFNodePart*>(back.Get());
    // Four children were added and three come back, since the one marked as not persistent left no
    // record.
    ASSERT_EQ(backNode->GetChildCount(), 3);
    EXPECT_STREQ(backNode->GetChildren()[0]->GetClassName(), "TKFLeafPart");
    EXPECT_STREQ(backNode->GetChildren()[1]->GetClassName(), "TKFImagePart");
    EXPECT_STREQ(backNode->GetChildren()[2]->GetClassName(), "TKFNodeReferencePart");
    EXPECT_EQ(backNode->GetChildren()[0]->GetParentLeafPtr(), backNode);
    EXPECT_TRUE(backNode->AreChildrenIncluded());
    EXPECT_EQ(backNode->GetPartVersion(), 1);
    // The parts read are of version 1; otherwise the text is the same.
    EXPECT_EQ(KFWrittenRecord(back), Replace(written, "PVrs 0", "PVrs 1"));
}

// A node that fits its children takes their size whether 'DynS' comes before or after
// them in its record, and what it writes reads back as the same node.
TEST(NodeSection, ADynamicSizeReadAfterTheChildrenStillFitsThem)
{
    // The child ends at 5 + 20 = 25 and 6 + 10 = 16. With the node at 3,4 the fitted rectangle is
    // 3,4 to 28,20, and the size 90,80 given in the record is overridden.
    const std::string child =
        "Chld {\r\n" +
        KFPartRecord("TKFLeafPart", "Part {\r\nPPsT 5,6\r\nPSzT 20,10\r\nPVrs 1\r\n}\r\n") +
        "}\r\n";
    for (const std::string& entries :
         {"DynS 1\r\n" + child + "CInN 1\r\n", child + "CInN 1\r\nDynS 1\r\n"}) {
        SCOPED_TRACE(entries);
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(
            "TKFNodePart", "Node {\r\nPPsT 3,4\r\nPSzT 90,80\r\n" + entries + "}\r\n"));
        ASSERT_TRUE(part);
        TKRRect frame;
        part->GetBoundsInParent(frame);
        EXPECT_EQ(frame, TKRRect(3, 4, 28, 20));
        const std::string written = KFWrittenRecord(part);
        // The dynamic size must not be applied a second time with a different outcome: reading
        // what was written and writing it again gives the same text.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
    }
}

TEST(NodeSection, ChildBlocksWithoutARecordStillMarkTheChildrenIncluded)
{
    // The blocks are an empty one, one whose section has no class record around it, and one with a
    // class record but no section. None yields a child, yet the mere presence of a block marks the
    // children as included.
    for (const char* block : {"Chld {\r\n}\r\n", "Chld {\r\nNode {\r\nPIDT 4\r\n}\r\n}\r\n",
                              "Chld {\r\nPCls {\r\nClsN \"TKFLeafPart\"\r\n}\r\n}\r\n"}) {
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
            KFPartRecord("TKFNodePart", std::string("Node {\r\n") + block + "PIDT 9\r\n}\r\n"));
        ASSERT_TRUE(part) << block;
        auto* node = static_cast<TKFNodePart*>(part.Get());
        EXPECT_EQ(node->GetChildCount(), 0) << block;
        EXPECT_TRUE(node->AreChildrenIncluded()) << block;
        // This entry stands after the block, so reading it shows that the whole block was
        // consumed. The id 4 inside the second block must not end up on the outer node.
        EXPECT_EQ(node->GetPartID(), 9) << block;
    }
}

TEST(NodeSection, AnErrorInAChildRecordEndsTheWholeRead)
{
    KFRecordingAlertPresenter alerts;
    KFRegistryScope scope; // only the node part is known
    // Registers the one class the outer record needs. The child's class remains unknown, so the
    // failure comes from the child and not from the node around it.
    TClassRegister<TKFNodePart> node;
    RaisedError raised = Raised([] {
        KFReadPartRecord(KFPartRecord(
            "TKFNodePart",
            "Node {\r\nChld {\r\n" + KFPartRecord("Unknown", "Part {\r\n}\r\n") + "}\r\n}\r\n"));
    });
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
}

// Builds a node record in which the given text stands after the closed 'Node' section but still
// inside the class record, the place where the older form keeps its children.
std::string LegacyRecord(const std::string& block)
{
    return "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nPIDT 1\r\n}\r\n" +
           block + "}\r\n";
}

TEST(NodeSection, TheOlderChildrenBlockAfterTheSection)
{
    TKRCountedPtr<TKFLeafPart> a;
    TKFLeafPart::Create(a);
    a->SetPartID(11);
    TKRCountedPtr<TKFLeafPart> b;
    TKFLeafPart::Create(b);
    b->SetPartID(12);
    // The two child records follow each other directly; in this form a count in front of them, and
    // not a block around each, tells how many to read.
    const std::string two = KFWrittenRecord(a) + KFWrittenRecord(b);
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(LegacyRecord("Chld {\r\nCCnt 2\r\n" + two + "}\r\n"));
    ASSERT_TRUE(part);
    auto* node = static_cast<TKFNodePart*>(part.Get());
    ASSERT_EQ(node->GetChildCount(), 2);
    EXPECT_EQ(node->GetChildren()[0]->GetPartID(), 11);
    EXPECT_EQ(node->GetChildren()[1]->GetPartID(), 12);

    // The block ends the record early, or the stream ends where a word should be.
    const std::string header =
        "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nPIDT 1\r\n}\r\n";
    // A count larger than the records present, a word other than the expected one and a missing
    // block are format errors. Text that simply stops is an end-of-file error, and only for those
    // rows are the place and the source name of the error checked too.
    const struct {
        std::string text;
        KRErr code;
        int32_t line;
    } cases[] = {
        {LegacyRecord("Chld {\r\nCCnt 1000\r\n" + two + "}\r\n"), KRErrBadFormat, 0},
        {LegacyRecord("Xtra {\r\n}\r\n"), KRErrBadFormat, 0},
        {LegacyRecord(""), KRErrBadFormat, 0},
        {header, KRErrEndOfFile, 372},
        {header + "Chld {\r\n", KRErrEndOfFile, 378},
    };
    for (const auto& c : cases) {
        RaisedError raised = Raised([&] { KFReadPartRecord(c.text); });
        EXPECT_EQ(raised.code, c.code) << c.text;
        EXPECT_EQ(raised.line, c.line) << c.text;
        if (c.line) {
            EXPECT_EQ(raised.source, "krf/KFNodePart") << c.text;
        }
    }
    // A negative count reads none; another word leaves the rest.
    TKRCountedPtr<TKFLeafPart> none = KFReadPartRecord(LegacyRecord("Chld {\r\nCCnt -3\r\n}\r\n"));
    ASSERT_TRUE(none);
    EXPECT_EQ(static_cast<TKFNodePart*>(none.Get())->GetChildCount(), 0);
}

// levels node records, each the only child of the one around it.
std::string NestedNodes(int levels)
{
    const std::string open = "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\n";
    const std::string close = "CInN 1\r\n}\r\n}\r\n";
    std::string text;
    for (int i = 1; i < levels; ++i)
        text += open + "Chld {\r\n";
    text += open + close;
    for (int i = 1; i < levels; ++i)
        text += "}\r\n" + close;
    return text;
}

// Records are read level by level, so the depth has to be bounded no matter how long the text is.
// The limit itself is still allowed and one level more is refused.
TEST(NodeSection, DeeplyNestedRecordsAreAFormatError)
{
    EXPECT_EQ(Raised([] { KFReadPartRecord(NestedNodes(10000)); }).code, KRErrBadFormat);
    EXPECT_EQ(Raised([] { KFReadPartRecord(NestedNodes(KFMaxPartNesting + 1)); }).code,
              KRErrBadFormat);
    // At the limit a tree still reads, every level one child deep.
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(NestedNodes(KFMaxPartNesting));
    int depth = 0;
    // Follows the first child down from the top and counts the nodes on the way. The cast holds
    // because NestedNodes puts nothing but node records into the text.
    for (TKFLeafPart* p = part.Get(); p; ++depth) {
        auto* node = static_cast<TKFNodePart*>(p);
        p = node->GetChildCount() ? node->GetChildren()[0] : nullptr;
    }
    EXPECT_EQ(depth, KFMaxPartNesting);
}

TEST(NodeSection, ClonedPartsWriteTheSameText)
{
    TKRCountedPtrArray<TKFLeafPart> parts;
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    TKRCountedPtr<TKFLeafPart> leaf;
    TKFLeafPart::Create(leaf);
    leaf->SetPartID(3);
    node->AddChild(leaf);
    TKRCountedPtr<TKFImagePart> image;
    TKFImagePart::Create(image);
    TKRCountedPtr<TKFLeafPart> transient;
    TKFLeafPart::Create(transient);
    transient->SetPersistent(false);
    // Copies are made by reading a written record, and parts that were read have version 1. Giving
    // the originals the same version beforehand leaves no difference between the texts. The casts
    // give the elements of the braced list one common type.
    for (TKFLeafPart* part : {static_cast<TKFLeafPart*>(node.Get()), leaf.Get(),
                              static_cast<TKFLeafPart*>(image.Get())})
        part->SetPartVersion(1);
    parts.Append(node);
    parts.Append(transient);
    parts.Append(image);
    TKRCountedPtrArray<TKFLeafPart>* copies = KFClonePartList(parts);
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->GetCount(), 3u);
    EXPECT_NE((*copies)[0], node.Get());
    EXPECT_EQ(KFWrittenRecord((*copies)[0]), KFWrittenRecord(node));
    // The part that is not persistent keeps its slot as a null entry, so an index means the same
    // part in both lists.
    EXPECT_EQ((*copies)[1], nullptr); // writes no record
    EXPECT_EQ(KFWrittenRecord((*copies)[2]), KFWrittenRecord(image));
    EXPECT_EQ((*copies)[2]->GetRefCount(), 1u); // the list's only
    EXPECT_EQ(static_cast<TKFNodePart*>((*copies)[0])->GetChildCount(), 1);
    // The list belongs to the caller, and deleting it releases the copies, of which it holds the
    // only references.
    delete copies;
}

// A number that stops short of its token ('PIDT 1e308' reads 1) leaves the rest to be
// read as a key: the entries it then takes are kept as text and the braces stay where
// they were, so the nested tree reads back as it was written.
TEST(NodeSection, ANumberThatRunsOnKeepsTheNestedTreeAndItsBraces)
{
    const std::string leaf = "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\n"
                             "PIDT 1e308\r\nPSzT 4,5\r\n}\r\n}\r\n";
    // Wraps the leaf in an inner and an outer node and puts the extra entries at the end of the
    // inner section. The number that runs on then stands right before closing braces, where a key
    // that took too much would upset the nesting.
    const auto nested = [&](const std::string& innerEntries) {
        return "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nChld {\r\n"
               "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nChld {\r\n" +
               leaf + "}\r\nCInN 1\r\n" + innerEntries + "}\r\n}\r\n}\r\nCInN 1\r\n}\r\n}\r\n";
    };
    for (const std::string& entries : {std::string(), std::string("PIDT 1e308\r\n"),
                                       std::string("PIDT 1e308\r\nDynS 0\r\nOtoF 1\r\n")}) {
        SCOPED_TRACE(entries);
        std::string text = nested(entries);
        // The first round may write the text differently from the hand-made input. The second
        // starts from that written form and must reproduce it exactly.
        for (int round = 0; round < 2; ++round) {
            TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(text);
            ASSERT_TRUE(part);
            auto* outer = static_cast<TKFNodePart*>(part.Get());
            ASSERT_EQ(outer->GetChildCount(), 1);
            ASSERT_TRUE(outer->GetChildren()[0]->IsNodePart());
            auto* inner = static_cast<TKFNodePart*>(outer->GetChildren()[0]);
            ASSERT_EQ(inner->GetChildCount(), 1);
            // The leaf's number is read up to the 1, so that is its id, and the remaining
            // characters must not cost the tree a level.
            EXPECT_EQ(inner->GetChildren()[0]->GetPartID(), 1);
            const std::string written = KFWrittenRecord(part);
            if (round == 1) {
                EXPECT_EQ(written, text);
            }
            text = written;
        }
    }
}

} // namespace kfnodeparttest
