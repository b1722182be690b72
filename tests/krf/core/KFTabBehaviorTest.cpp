// The tab behaviour: Tab and Shift+Tab move the key focus through the eligible parts of a
// window, containers before their children, wrapping at the end; other keys travel on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KREvent.h"
#include "core/KFBehavior.h"
#include "parts/KFNodePart.h"

namespace {

// A part that records the tab focus it received.
template <class Base> class FocusPart : public Base {
public:
    static TKRCountedPtr<FocusPart> Make(const std::string& name, std::vector<std::string>* log)
    {
        TKRCountedPtr<FocusPart> part;
        TKRCountedPtrOut<FocusPart>(&part).AdoptNew(new FocusPart);
        part->fName = name;
        part->fLog = log;
        part->AsPart()->GetResponder()->SetAcceptsFirstResponder(true);
        return part;
    }
    void TabFocusReceived(bool received) override
    {
        fLog->push_back(fName + (received ? " got focus" : " told false"));
    }
    int32_t GetResignObstacle() override { return resignObstacle; }

    std::string fName;
    std::vector<std::string>* fLog = nullptr;
    int32_t resignObstacle = 0;
};

using FocusLeaf = FocusPart<TKFLeafPart>;
using FocusNode = FocusPart<TKFNodePart>;

// Placed after the tab behaviour: records every command key that travels past it.
class KeyRecorder : public TKFBehavior {
public:
    explicit KeyRecorder(std::vector<std::string>* log) : fLog(log) {}
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        fLog->push_back("passed on " + std::to_string(event->character) + "/" +
                        std::to_string(event->keyCode));
        return false;
    }

private:
    std::vector<std::string>* fLog;
};

// Stands in for a window: the root of the tree, shown on its own.
class TabRoot : public TKFNodePart {
public:
    static TKRCountedPtr<TabRoot> Make()
    {
        TKRCountedPtr<TabRoot> root;
        TKRCountedPtrOut<TabRoot>(&root).AdoptNew(new TabRoot);
        return root;
    }
    bool IsVisible() override { return IsShown(); }
};

class TabBehavior : public testing::Test {
protected:
    // The window holds a, node[n1, n2], b; every part is eligible.
    void Build(bool descends)
    {
        fWindow = TabRoot::Make();
        fTab = new TKFTabBehavior(descends);
        fWindow->AsResponder()->AddBehavior(fTab);
        fWindow->AsResponder()->AddBehavior(new KeyRecorder(&fLog));
        Add(fWindow, FocusLeaf::Make("a", &fLog));
        TKRCountedPtr<FocusNode> node = FocusNode::Make("node", &fLog);
        Add(fWindow, node);
        Add(node, FocusLeaf::Make("n1", &fLog));
        Add(node, FocusLeaf::Make("n2", &fLog));
        Add(fWindow, FocusLeaf::Make("b", &fLog));
    }
    void TearDown() override
    {
        KFSetFirstResponder(nullptr);
        if (fWindow)
            fWindow->Close();
    }
    template <class P> void Add(TKFNodePart* parent, const TKRCountedPtr<P>& part)
    {
        parent->AddChild(part);
        fParts[part->fName] = part;
    }
    TKFLeafPart* Part(const std::string& name) { return fParts.at(name); }
    template <class P> P* As(const std::string& name) { return static_cast<P*>(Part(name)); }

    // Sends one command key to the window; true when it was handled.
    bool Press(int16_t character, bool shift, int16_t keyCode = 0)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.keyCode = keyCode;
        event.modifiers.shift = shift ? 1 : 0;
        return KFDispatchCommandKey(fWindow->AsResponder(), &event);
    }
    // The name of the part that holds the focus, "none" for another responder.
    std::string Focus()
    {
        for (const auto& entry : fParts)
            if (KFGetFirstResponderPtr() == entry.second->AsResponder())
                return entry.first;
        return "none";
    }
    void FocusOn(const std::string& name)
    {
        KFSetFirstResponder(name == "none" ? nullptr : Part(name)->AsResponder());
    }

    TKRCountedPtr<TabRoot> fWindow;
    TKFTabBehavior* fTab = nullptr; // owned by the window's chain
    std::map<std::string, TKRCountedPtr<TKFLeafPart>> fParts;
    std::vector<std::string> fLog;
};

TEST_F(TabBehavior, KindAndDefaults)
{
    TKFTabBehavior plain;
    EXPECT_EQ(plain.GetKind(), KFCode("TabB"));
    EXPECT_TRUE(plain.Descends());
    EXPECT_FALSE(TKFTabBehavior(false).Descends());
    EXPECT_EQ(plain.GetFirstTarget(), nullptr);
    EXPECT_EQ(plain.GetNextTarget(), nullptr);
    EXPECT_FALSE(plain.HasPassedCurrent());
}

struct TabCase {
    bool descends;
    bool shift;
    const char* before;
    const char* after;
};

TEST_F(TabBehavior, TabAndShiftTabMoveTheFocusInTreeOrderAndWrap)
{
    const TabCase cases[] = {
        // Forwards: a, node, n1, n2, b; a container before its children.
        {true, false, "none", "a"},
        {true, false, "a", "node"},
        {true, false, "node", "n1"},
        {true, false, "n1", "n2"},
        {true, false, "n2", "b"},
        {true, false, "b", "a"},
        // Backwards: b, node, n2, n1, a; the node is still met before its children.
        {true, true, "none", "b"},
        {true, true, "b", "node"},
        {true, true, "node", "n2"},
        {true, true, "n2", "n1"},
        {true, true, "n1", "a"},
        {true, true, "a", "b"},
        // Without descending the node's children are never reached.
        {false, false, "a", "node"},
        {false, false, "node", "b"},
        {false, false, "b", "a"},
        {false, true, "b", "node"},
        {false, true, "node", "a"},
    };
    for (const TabCase& c : cases) {
        Build(c.descends);
        FocusOn(c.before);
        fLog.clear();
        EXPECT_TRUE(Press(9, c.shift));
        const std::string what = std::string(c.descends ? "descending, " : "flat, ") +
                                 (c.shift ? "Shift+Tab from " : "Tab from ") + c.before;
        EXPECT_EQ(Focus(), c.after) << what;
        EXPECT_EQ(fLog, std::vector<std::string>({std::string(c.after) + " got focus"})) << what;
        TearDown();
        fWindow = nullptr;
        fParts.clear();
    }
}

TEST_F(TabBehavior, IneligiblePartsAreSkippedButTheSearchStillEntersThem)
{
    Build(true);
    Part("b")->AsPart()->GetResponder()->SetAcceptsFirstResponder(false);
    FocusOn("a");
    EXPECT_TRUE(Press(9, false));
    EXPECT_EQ(Focus(), "node");

    // A node that refuses the focus is still searched; a disabled part is passed over.
    Part("node")->AsPart()->GetResponder()->SetAcceptsFirstResponder(false);
    Part("n1")->AsPart()->SetEnabled(false);
    FocusOn("a");
    EXPECT_TRUE(Press(9, false));
    EXPECT_EQ(Focus(), "n2");
    // Past n2 only a is left: the wrap.
    EXPECT_TRUE(Press(9, false));
    EXPECT_EQ(Focus(), "a");
    EXPECT_EQ(fTab->GetFirstTarget(), Part("a"));
    EXPECT_EQ(fTab->GetNextTarget(), nullptr);

    // Backwards from a the wrap goes to the last eligible part, n2, until its node is
    // hidden: then a is the only one.
    EXPECT_TRUE(Press(9, true));
    EXPECT_EQ(Focus(), "n2");
    FocusOn("a");
    Part("node")->AsPart()->SetShown(false, false);
    EXPECT_TRUE(Press(9, true));
    EXPECT_EQ(Focus(), "a");
}

TEST_F(TabBehavior, WithNoEligiblePartTabIsTakenAndNothingChanges)
{
    Build(true);
    for (const char* name : {"a", "node", "n1", "n2", "b"})
        Part(name)->AsPart()->GetResponder()->SetAcceptsFirstResponder(false);
    FocusOn("n1");
    fLog.clear();
    EXPECT_TRUE(Press(9, false));
    EXPECT_TRUE(Press(9, true));
    EXPECT_EQ(Focus(), "n1");
    EXPECT_TRUE(fLog.empty());
    EXPECT_EQ(fTab->GetFirstTarget(), nullptr);
    EXPECT_EQ(fTab->GetNextTarget(), nullptr);
    EXPECT_TRUE(fTab->HasPassedCurrent());
}

TEST_F(TabBehavior, AFirstResponderThatWillNotResignKeepsTheFocus)
{
    Build(true);
    As<FocusLeaf>("n1")->resignObstacle = 3;
    FocusOn("n1");
    fLog.clear();
    EXPECT_TRUE(Press(9, false));
    EXPECT_EQ(Focus(), "n1");
    EXPECT_EQ(fTab->GetNextTarget(), Part("n2"));
    EXPECT_TRUE(fLog.empty());
}

TEST_F(TabBehavior, ClearingTheTargetsDropsTheirReferences)
{
    Build(true);
    FocusOn("a");
    EXPECT_TRUE(Press(9, false));
    TKFLeafPart* node = Part("node");
    ASSERT_EQ(fTab->GetNextTarget(), node);
    ASSERT_EQ(fTab->GetFirstTarget(), Part("a"));
    ASSERT_TRUE(fTab->HasPassedCurrent());
    const uint32_t held = node->GetRefCount();
    fTab->ClearNextTarget();
    EXPECT_EQ(fTab->GetNextTarget(), nullptr);
    EXPECT_FALSE(fTab->HasPassedCurrent());
    EXPECT_EQ(node->GetRefCount(), held - 1);
    EXPECT_EQ(fTab->GetFirstTarget(), Part("a"));
    fTab->ClearFirstTarget();
    EXPECT_EQ(fTab->GetFirstTarget(), nullptr);
}

TEST_F(TabBehavior, OtherKeysGoOnDownTheChain)
{
    Build(true);
    FocusOn("a");
    fLog.clear();
    // A function key whose code happens to be 9 is not Tab.
    EXPECT_FALSE(Press(0, false, 9));
    EXPECT_FALSE(Press('a', true));
    EXPECT_EQ(Focus(), "a");
    EXPECT_EQ(fLog, std::vector<std::string>({"passed on 0/9", "passed on 97/0"}));
    // Tab itself never reaches the behaviour after it.
    fLog.clear();
    EXPECT_TRUE(Press(9, false));
    EXPECT_EQ(fLog, std::vector<std::string>({"node got focus"}));
}

TEST_F(TabBehavior, WithoutAnEventOrAnOwnerNothingMoves)
{
    TKFTabBehavior alone;
    TKRPlatformEvent tab;
    tab.character = 9;
    // No owner: the end of the chain takes the key; nothing to search.
    EXPECT_TRUE(alone.HandleCommandKey(&tab));
    EXPECT_TRUE(alone.HandleCommandKey(nullptr));
    EXPECT_EQ(alone.GetFirstTarget(), nullptr);
}

} // namespace
