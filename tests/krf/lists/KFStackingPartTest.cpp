// The stacking part: the column of shown children and its spacing before or after each,
// the width rules, what restacks and what does not, the old area of a removal, hidden
// children in each form, the tree lines, and the tokens in the 'Node' block.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFStackingPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"

namespace kfstackingparttest {

// Counts the restacks that ran (not those dropped while one runs or tokens are read).
class CountingStack : public TKFStackingPart {
public:
    static void Create(TKRCountedPtr<CountingStack>& out)
    {
        TKRCountedPtrOut<CountingStack>(&out).AdoptNew(new CountingStack);
    }
    void Restack() override
    {
        // The flag is read before the base call, so a call that arrives while a restack is already
        // running is passed on but not counted.
        if (!IsRestacking())
            ++restacks;
        TKFStackingPart::Restack();
    }
    int restacks = 0;
};

// A root that counts as visible and records what is invalidated in it and the
// visibility changes its children report.
class Root : public TKFNodePart {
public:
    // The bounds are set as the root is made, so a test can rely on the root's width from the
    // first child it adds.
    static void Create(TKRCountedPtr<Root>& out, const TKRRect& bounds)
    {
        TKRCountedPtrOut<Root>(&out).AdoptNew(new Root);
        out->SetBounds(bounds, false, false);
    }
    // Answering true without asking further lets the tests see invalidations and visibility
    // reports with no window around the tree.
    bool IsVisible() override { return true; }
    void InvalidateRect(const TKRRect& rect) override
    {
        // The rectangle is noted as it arrives, in this part's own coordinates, and then passed on
        // so the base behaviour still runs.
        invalidated.push_back(rect);
        TKFNodePart::InvalidateRect(rect);
    }
    void ChildVisibilityChanged(TKFLeafPart* child) override
    {
        visibilityChanges.push_back(child);
        TKFNodePart::ChildVisibilityChanged(child);
    }
    // Both lists grow until a test clears them; building a tree can add entries, so a test clears
    // them just before the step it checks.
    std::vector<TKRRect> invalidated;
    // Plain pointers, compared by address only; they do not keep a child alive.
    std::vector<TKFLeafPart*> visibilityChanges;
};

// The part starts at (50, 50) rather than at the origin, so a child that the stack failed to place
// could not pass for one placed at 0.
TKRCountedPtr<TKFLeafPart> Child(const TKRPoint& size)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetBounds(TKRRect(50, 50, 50 + size.x, 50 + size.y), false, false);
    return part;
}

TKRRect Bounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

// A stacking part read from its tokens, in the form that is set.
TKRCountedPtr<CountingStack> ReadStack(const std::string& tokens)
{
    // The tokens are wrapped in a 'Node' block and each must end in its own line break, because
    // the closing brace follows them directly. A test that needs a certain form must hold its
    // KFScopedEditorBuild before calling this.
    TKRCountedPtr<CountingStack> stack;
    CountingStack::Create(stack);
    TextInput in("Node {\r\n" + tokens + "}\r\n");
    KFReadPart(stack, *in);
    return stack;
}

class Stacking : public testing::Test {
protected:
    void SetUp() override { Root::Create(root, TKRRect(0, 0, 100, 500)); }
    void TearDown() override { root->Close(); }

    // Three children of heights 10, 20 and 30 in the stack, the stack in the root.
    std::vector<TKRCountedPtr<TKFLeafPart>> Fill(TKFStackingPart* stack, int32_t width = 40)
    {
        // The children go in before the stack has a parent, so the root's width comes into play
        // only with the last AddChild. With the default spacing of 2 the tops are 0, 10 + 2 = 12
        // and 12 + 20 + 2 = 34, and the column is 34 + 30 + 2 = 66 high.
        std::vector<TKRCountedPtr<TKFLeafPart>> children;
        for (int32_t h : {10, 20, 30}) {
            children.push_back(Child(TKRPoint(width, h)));
            stack->AddChild(children.back());
        }
        root->AddChild(stack);
        return children;
    }
    // The tops are in the stack's coordinates, so they do not depend on where the stack stands in
    // the root.
    static std::vector<int32_t> Tops(const std::vector<TKRCountedPtr<TKFLeafPart>>& children)
    {
        std::vector<int32_t> tops;
        for (const auto& child : children)
            tops.push_back(Bounds(child).top);
        return tops;
    }

    // Made anew for each test, 100 wide and 500 high; the 100 is the parent width behind the
    // expected widths below.
    TKRCountedPtr<Root> root;
};

TEST_F(Stacking, ANewPartHasItsDefaultsAndIsRegistered)
{
    TKRCountedPtr<TKFStackingPart> stack;
    TKFStackingPart::Create(stack);
    EXPECT_STREQ(stack->GetClassName(), "TKFStackingPart");
    EXPECT_EQ(stack->GetSectionKey(), KFCode("Node"));
    EXPECT_EQ(stack->GetLeftMargin(), 0);
    EXPECT_EQ(stack->GetVerticalSpacing(), 2);
    EXPECT_TRUE(stack->FitsParentWidth());
    EXPECT_FALSE(stack->DrawsTreeLines());
    EXPECT_FALSE(stack->HasSpaceBeforeFirstPart());
    EXPECT_TRUE(stack->HasDynamicSize());
    EXPECT_FALSE(stack->IsRestacking());
    EXPECT_EQ(stack->GetFirstHeaderRect(), TKRRect(0, 0, 0, 0));
    EXPECT_EQ(stack->GetSecondHeaderRect(), TKRRect(0, 0, 0, 0));
    // The part is also made from its class name alone, and the name of the result is checked,
    // since a non-null part by itself would not show that the right class was made.
    TKRCountedPtr<TKFLeafPart> byName;
    KFCreateDefaultPart(TKRString255("TKFStackingPart"), 0, &byName, true);
    ASSERT_TRUE(byName);
    EXPECT_STREQ(byName->GetClassName(), "TKFStackingPart");
}

// One row of the column test: the form and tokens to read, then the expected tops, the height of
// the whole column and the left edge shared by the children.
struct ColumnCase {
    const char* name;
    bool editor;
    std::string tokens;
    std::vector<int32_t> tops;
    int32_t height;
    int32_t left;
};

TEST_F(Stacking, ShownChildrenStandInOneColumnWithTheSpacingAfterOrBeforeEach)
{
    // The spacing is counted once for each child, so where it goes shifts the tops but not the
    // height. After each: 0, 12, 34 and 34 + 30 + 2 = 66. Before each: 2, 2 + 10 + 2 = 14, 14 + 20
    // + 2 = 36 and 36 + 30 = 66. With spacing 5: 0, 15, 40 and 40 + 30 + 5 = 75.
    const ColumnCase cases[] = {
        {"defaults", false, "", {0, 12, 34}, 66, 0},
        {"space before the first part, editor's form", true, "SBFP 1\r\n", {2, 14, 36}, 66, 0},
        {"'SBFP' in the extractor's form is only kept", false, "SBFP 1\r\n", {0, 12, 34}, 66, 0},
        {"spacing 5 and margin 7", false, "LMar 7\r\nVSpc 5\r\n", {0, 15, 40}, 75, 7},
        {"no spacing, before each", true, "VSpc 0\r\nSBFP 1\r\n", {0, 10, 30}, 60, 0},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tokens are read and held for the whole pass, because the form decides
        // whether 'SBFP' takes effect.
        KFScopedEditorBuild form(c.editor);
        TKRCountedPtr<CountingStack> stack = ReadStack(c.tokens);
        EXPECT_EQ(stack->HasSpaceBeforeFirstPart(),
                  c.tokens.find("SBFP") != std::string::npos && c.editor);
        // The size of 7 by 6 is a throwaway that restacking must replace, while the corner (3, 4)
        // must survive. With margin 7 and spacing 5 the bounds become (3, 4, 110, 79).
        stack->SetBounds(TKRRect(3, 4, 10, 10), false, false);
        const auto children = Fill(stack);
        EXPECT_EQ(Tops(children), c.tops);
        for (const auto& child : children)
            EXPECT_EQ(Bounds(child).left, c.left);
        EXPECT_EQ(Bounds(children[1]).bottom - Bounds(children[1]).top, 20) << "sizes kept";
        EXPECT_EQ(Bounds(stack), TKRRect(3, 4, 3 + 100 + c.left, 4 + c.height))
            << "its position kept, as wide as the parent plus the margin";
        // The root is shared by all the cases, so the stack is taken out before it is closed and
        // the next case starts with an empty root.
        root->RemoveChild(stack);
        stack->Close();
    }
}

TEST_F(Stacking, TheWidthIsTheWiderOfTheParentAndTheWidestChildPlusTheMargin)
{
    // The expected width is the larger of the parent's 100 and the child width, plus the margin of
    // 5: 160 + 5, 100 + 5, and 40 + 5 without a parent. With neither parent nor children only the
    // margin is left.
    const struct {
        const char* name;
        int32_t childWidth;
        bool withParent;
        bool withChildren;
        int32_t width;
    } cases[] = {
        {"children wider than the parent", 160, true, true, 165},
        {"children narrower than the parent", 40, true, true, 105},
        {"no children", 40, true, false, 105},
        {"no parent", 40, false, false, 5},
        {"no parent, children", 40, false, true, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFStackingPart> stack;
        TKFStackingPart::Create(stack);
        // In the case with neither parent nor children nothing else touches the stack, so the
        // width of 5 has to come from this call restacking by itself.
        stack->SetLeftMargin(5);
        if (c.withParent)
            root->AddChild(stack);
        if (c.withChildren)
            for (int32_t h : {10, 20})
                stack->AddChild(Child(TKRPoint(c.childWidth, h)));
        const TKRRect bounds = Bounds(stack);
        EXPECT_EQ(bounds.right - bounds.left, c.width);
        // Two children give 10 + 2 + 20 + 2 = 34. An empty column has height 0, with no spacing
        // left over.
        EXPECT_EQ(bounds.bottom - bounds.top, c.withChildren ? 34 : 0);
        if (c.withParent)
            root->RemoveChild(stack);
        stack->Close();
    }
}

// A column inside a column fills it: widened by a child added after the inner column
// was stacked, the outer one passes its own bounds as both old and new to its children
// (it never stretches them), and the inner column still takes the new width.
TEST_F(Stacking, AColumnInAColumnTakesTheWidthItsParentGainsLater)
{
    TKRCountedPtr<TKFStackingPart> outer, inner;
    TKFStackingPart::Create(outer);
    TKFStackingPart::Create(inner);
    // Fitted to its children, the outer one would give the inner one no width to fill.
    outer->SetDynamicSize(false);
    outer->AddChild(inner);
    // The outer column has no parent and no other child yet, so there is no width to hand down.
    EXPECT_EQ(Bounds(inner).right - Bounds(inner).left, 0);
    // This child widens the outer column to 120 after the inner one was placed, so the inner one
    // must be widened without being added again.
    outer->AddChild(Child(TKRPoint(120, 20)));
    EXPECT_EQ(Bounds(outer).right - Bounds(outer).left, 120);
    EXPECT_EQ(Bounds(inner).right - Bounds(inner).left, 120);
    outer->Close();
}

TEST_F(Stacking, EveryChangeOfTheColumnRestacksOnceButAChildAddedAgain)
{
    TKRCountedPtr<CountingStack> stack;
    CountingStack::Create(stack);
    TKRCountedPtr<TKFLeafPart> a = Child(TKRPoint(40, 10)), b = Child(TKRPoint(40, 20));
    stack->AddChild(a);
    // The count is kept as a baseline because only the next step, adding the same child again,
    // must leave it unchanged.
    const int afterAdd = stack->restacks;
    EXPECT_GE(afterAdd, 1);
    stack->AddChild(a);
    EXPECT_EQ(stack->restacks, afterAdd) << "a child already";
    // Passing the stack itself as the sibling puts the child at the back, which the column shows
    // first. The tops become 0 for b and 20 + 2 = 22 for a.
    stack->InsertChild(b, stack);
    EXPECT_GT(stack->restacks, afterAdd);
    EXPECT_EQ(Bounds(b).top, 0) << "inserted at the back, first in the column";
    EXPECT_EQ(Bounds(a).top, 22);
    int before = stack->restacks;
    root->AddChild(stack);
    EXPECT_GT(stack->restacks, before) << "a parent";
    EXPECT_EQ(Bounds(stack).right - Bounds(stack).left, 100);
    before = stack->restacks;
    // Only the root's bounds change here; the stack is not touched directly, yet it must follow
    // from 100 to 180.
    root->SetBounds(TKRRect(0, 0, 180, 500), false, true);
    EXPECT_GT(stack->restacks, before) << "the parent's new bounds";
    EXPECT_EQ(Bounds(stack).right - Bounds(stack).left, 180);
    before = stack->restacks;
    // Both values are the ones already held, so the setters must leave the geometry alone and not
    // restack.
    stack->SetVerticalSpacing(2);
    stack->SetLeftMargin(0);
    EXPECT_EQ(stack->restacks, before) << "the same values";
    // Now b takes 20 + 6, which puts a at 26, and the column ends at 26 + 10 + 6 = 42. Once b is
    // removed, 10 + 6 = 16 remains.
    stack->SetVerticalSpacing(6);
    EXPECT_EQ(Bounds(a).top, 26);
    EXPECT_EQ(Bounds(stack).bottom - Bounds(stack).top, 42);
    before = stack->restacks;
    stack->RemoveChild(b);
    EXPECT_GT(stack->restacks, before);
    EXPECT_EQ(Bounds(a).top, 0);
    EXPECT_EQ(Bounds(stack).bottom - Bounds(stack).top, 16);
}

TEST_F(Stacking, ThreeChildrenReadInTheBlockRestackOnceWhenItEnds)
{
    // The size read here is out of date once the children are in: the restack at the end of the
    // block replaces it with 43 by 66.
    std::string tokens = "PSzT 10,10\r\n";
    for (int h : {10, 20, 30})
        tokens +=
            "Chld {\r\n" +
            KFPartRecord("TKFLeafPart", "Part {\r\nPSzT 40," + std::to_string(h) + "\r\n}\r\n") +
            "}\r\n";
    // The margin comes after the children in the text, so a column stacked as each child was read
    // would have placed them without it.
    tokens += "CInN 1\r\nLMar 3\r\n";
    TKRCountedPtr<CountingStack> stack = ReadStack(tokens);
    // An exact count: a restack for each child would give more than one, and dropping them all
    // would leave the children unplaced.
    EXPECT_EQ(stack->restacks, 1);
    EXPECT_FALSE(stack->IsRestacking());
    ASSERT_EQ(stack->GetChildCount(), 3);
    // Left is the margin 3, top is 10 + 2 + 20 + 2 = 34, and the size 40 by 30 is added to that
    // corner.
    EXPECT_EQ(Bounds(stack->GetChildren()[2]), TKRRect(3, 34, 43, 64));
    EXPECT_EQ(Bounds(stack), TKRRect(0, 0, 43, 66)) << "no parent: the widest child";
}

TEST_F(Stacking, AHiddenChildTakesNoRoomByItselfOnlyInTheEditorsForm)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        TKRCountedPtr<TKFStackingPart> stack;
        TKFStackingPart::Create(stack);
        const auto children = Fill(stack);
        // Restacking skips the hidden child, which keeps its old top of 12 while the third child
        // moves up to 12 as well. The column then ends at 12 + 30 + 2 = 44.
        children[1]->SetShown(false, false);
        if (editor) {
            EXPECT_EQ(Tops(children), std::vector<int32_t>({0, 12, 12}));
        } else {
            EXPECT_EQ(Tops(children), std::vector<int32_t>({0, 12, 34})) << "not yet";
            // In this form hiding a child does not restack, so the caller has to, both here and
            // after showing it again.
            stack->Restack();
            EXPECT_EQ(Tops(children), std::vector<int32_t>({0, 12, 12}));
        }
        EXPECT_EQ(Bounds(stack).bottom, 44);
        EXPECT_EQ(stack->GetChildCount(), 3) << "it keeps its place in the list";
        children[1]->SetShown(true, false);
        if (!editor)
            stack->Restack();
        EXPECT_EQ(Tops(children), std::vector<int32_t>({0, 12, 34}));
        root->RemoveChild(stack);
        stack->Close();
    }
}

TEST_F(Stacking, OnlyTheEditorsFormTellsTheParentOfAChangedVisibility)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        // The root outlives each pass, so reports from the previous form must not be counted in
        // this one.
        root->visibilityChanges.clear();
        TKRCountedPtr<TKFLeafPart> child = Child(TKRPoint(5, 5));
        root->AddChild(child);
        child->SetShown(false, false);
        child->SetShown(false, false); // no change
        child->SetShown(true, false);
        // Three calls but two real changes, so the editor's form reports the child twice and the
        // other form not at all.
        const std::vector<TKFLeafPart*> expected =
            editor ? std::vector<TKFLeafPart*>({child.Get(), child.Get()})
                   : std::vector<TKFLeafPart*>();
        EXPECT_EQ(root->visibilityChanges, expected);
        root->RemoveChild(child);
    }
}

TEST_F(Stacking, ARemovalInvalidatesTheOldAreaInTheNearestAncestorWithoutDynamicSize)
{
    // The old area goes to the first ancestor, walking upward, whose own size does not follow its
    // content. If both follow theirs, neither may receive it.
    const struct {
        const char* name;
        bool middleDynamic;
        bool topDynamic;
        bool middleGetsIt;
        bool topGetsIt;
    } cases[] = {
        {"the parent keeps its size", false, false, true, false},
        {"the parent follows its content", true, false, false, true},
        {"every ancestor follows its content", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<Root> top, middle;
        Root::Create(top, TKRRect(0, 0, 300, 300));
        // The offset (5, 7) makes the same area differ between the two roots, so a rectangle
        // recorded without being converted would not match.
        Root::Create(middle, TKRRect(5, 7, 205, 207));
        middle->SetDynamicSize(c.middleDynamic);
        top->SetDynamicSize(c.topDynamic);
        top->AddChild(middle);
        TKRCountedPtr<TKFStackingPart> stack;
        TKFStackingPart::Create(stack);
        stack->SetBounds(TKRRect(3, 4, 10, 10), false, false);
        stack->AddChild(Child(TKRPoint(40, 10)));
        TKRCountedPtr<TKFLeafPart> last = Child(TKRPoint(60, 30));
        stack->AddChild(last);
        middle->AddChild(stack);
        // Taken before the removal, because afterwards the stack is only 10 + 2 = 12 high and its
        // former 44 can no longer be read from it.
        const TKRRect old = Bounds(stack);
        ASSERT_EQ(old.bottom - old.top, 44);
        // The same area in the top root's coordinates: (3, 4, 203, 48) moved by (5, 7) is (8, 11,
        // 208, 55).
        TKRRect inTop = old;
        inTop.Offset(5, 7);
        // Building the tree may have invalidated areas too; clearing both lists leaves just what
        // the removal causes.
        top->invalidated.clear();
        middle->invalidated.clear();
        stack->RemoveChild(last);
        EXPECT_EQ(Bounds(stack).bottom - Bounds(stack).top, 12);
        // Looks for the exact rectangle anywhere in the list, since the removal may invalidate
        // other areas as well.
        auto holds = [](const std::vector<TKRRect>& list, const TKRRect& r) {
            return std::find(list.begin(), list.end(), r) != list.end();
        };
        EXPECT_EQ(holds(middle->invalidated, old), c.middleGetsIt);
        EXPECT_EQ(holds(top->invalidated, inTop), c.topGetsIt);
        top->Close();
    }
}

TEST_F(Stacking, RemoveAllChildrenTakesTheLastOneFirstUntilNoneIsLeft)
{
    TKRCountedPtr<CountingStack> stack;
    CountingStack::Create(stack);
    // The returned references keep the children alive after their removal, so their parent
    // pointers can still be checked.
    const auto children = Fill(stack);
    const int before = stack->restacks;
    stack->RemoveAllChildren();
    EXPECT_EQ(stack->GetChildCount(), 0);
    EXPECT_GE(stack->restacks, before + 3) << "one restack a removal";
    for (const auto& child : children)
        EXPECT_EQ(child->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(Bounds(stack).bottom - Bounds(stack).top, 0);
}

TEST_F(Stacking, TreeLinesRunDownTheMarginWithATickAtEachChildButASplitOne)
{
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "no tree");
        TKRCountedPtr<CountingStack> stack = ReadStack(tree ? "Tree 1\r\n" : "");
        // Placed 20 down in the root so that the stack's position shows up in the line
        // coordinates.
        stack->SetBounds(TKRRect(0, 20, 10, 30), false, false);
        const auto children = Fill(stack);
        children[1]->SetExtensionCode(KFCode("splt"));
        KFTestContext context;
        // Each vertical line starts again at y 1 and reaches its child, so they overlap: to 33, 45
        // and 67. The ticks run from x 1 to 5 at 33 and 67; the second child, marked as split,
        // gets its vertical line but no tick.
        stack->DrawInContext(&context, TKRRect(0, 0, 100, 66));
        const std::vector<std::string> lines = context.CallsNamed("DrawLine");
        if (!tree) {
            EXPECT_TRUE(lines.empty());
        } else {
            // Tops 0, 12 and 34 at 20 in the root: t = top + 20 + 12, lines to t + 1.
            EXPECT_EQ(lines,
                      std::vector<std::string>({"DrawLine(1, 1, 1, 33)", "DrawLine(1, 33, 5, 33)",
                                                "DrawLine(1, 1, 1, 45)", "DrawLine(1, 1, 1, 67)",
                                                "DrawLine(1, 67, 5, 67)"}));
            // The origin lifted by the position and 8: (1, t + 1) is 5 below a child's top.
            const std::vector<std::string> origins = context.CallsNamed("SetOrigin");
            ASSERT_FALSE(origins.empty());
            EXPECT_EQ(origins.back(), "SetOrigin((0 -8))");
            EXPECT_EQ(context.CallsNamed("SetPenColor").back(), "SetPenColor(rgb(ffff,ffff,ffff))");
        }
        root->RemoveChild(stack);
        stack->Close();
    }
}

// The node part's tokens of a part, as the stacking part writes them first.
std::string NodeTokens(TKFStackingPart* part)
{
    // The qualified call skips the stacking part's own override, so the text holds only what the
    // node part writes and serves as the expected prefix of the block.
    TKRstrstream out(KRTranscoderUTF8);
    part->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

// The column never changes a child's size: a child tied to all four sides does not
// grow with the column at every restack, and a column read back keeps its height.
TEST_F(Stacking, AChildTiedToEverySideKeepsItsSizeAsTheColumnRestacks)
{
    TKRCountedPtr<TKFStackingPart> stack;
    TKFStackingPart::Create(stack);
    root->AddChild(stack);
    TKRCountedPtr<TKFLeafPart> child = Child(TKRPoint(30, 4));
    // Tied on all four sides, the child would be stretched whenever the column's bounds changed,
    // and a taller child would in turn make a taller column.
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    child->SetConstraints(sides);
    // The first restack happens on adding; the further ones below would expose a size that creeps
    // up a little at each pass.
    stack->AddChild(child);
    for (int i = 0; i < 3; ++i)
        stack->Restack();
    TKRPoint size;
    child->GetSize(size);
    EXPECT_EQ(size, TKRPoint(30, 4));
    EXPECT_EQ(Bounds(stack).bottom - Bounds(stack).top, 4 + 2);

    const std::string first = KFWrittenRecord(stack);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    ASSERT_TRUE(read);
    root->AddChild(read);
    // Written only after the part has joined the root and been restacked there, so the comparison
    // is between two columns that went through the same steps.
    const std::string second = KFWrittenRecord(read);
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(second);
    ASSERT_TRUE(again);
    root->AddChild(again);
    EXPECT_EQ(KFWrittenRecord(again), second);
    EXPECT_EQ(Bounds(again).bottom - Bounds(again).top, 4 + 2);
}

TEST_F(Stacking, ItsTokensFollowTheNodePartsAndReadBack)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "extractor");
        KFScopedEditorBuild form(editor);
        // A default part writes its two values and, in the editor's form, 'SBFP' 0.
        TKRCountedPtr<TKFStackingPart> plain;
        TKFStackingPart::Create(plain);
        EXPECT_EQ(KFWrittenRecord(plain),
                  KFPartRecord("TKFStackingPart", "Node {\r\n" + NodeTokens(plain) +
                                                      "LMar 0\r\nVSpc 2\r\n" +
                                                      (editor ? "SBFP 0\r\n" : "") + "}\r\n"));

        // 'Tree' is written only when the lines are on, which is why the default record above has
        // none. The order here is the order in which the part writes its tokens, so the same
        // string serves as input and as expected output.
        const std::string own =
            std::string("LMar -4\r\nVSpc 9\r\nTree 1\r\n") + (editor ? "SBFP 1\r\n" : "");
        TKRCountedPtr<CountingStack> read = ReadStack(own);
        EXPECT_EQ(read->GetLeftMargin(), -4);
        EXPECT_EQ(read->GetVerticalSpacing(), 9);
        EXPECT_TRUE(read->DrawsTreeLines());
        EXPECT_EQ(read->HasSpaceBeforeFirstPart(), editor);
        const std::string written = KFWrittenRecord(read);
        EXPECT_EQ(written,
                  KFPartRecord("TKFStackingPart", "Node {\r\n" + NodeTokens(read) + own + "}\r\n"));
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(KFWrittenRecord(again), written);
        // The counting class does not change the class name, so its record names TKFStackingPart
        // and reads back as that. The cast holds for that class, not for CountingStack.
        auto* back = static_cast<TKFStackingPart*>(again.Get());
        EXPECT_TRUE(back->DrawsTreeLines());
        EXPECT_EQ(back->GetLeftMargin(), -4);
        EXPECT_EQ(back->HasSpaceBeforeFirstPart(), editor);
    }
}

// The margin and the spacing go into the column's geometry: beyond 2^24 either is
// refused as it is read, and a margin within it that stretches the column beyond (a
// child beside it) refuses the tree, whose written width would not read back.
TEST_F(Stacking, AMarginOrSpacingBeyondWhatAPartMayHoldIsRefused)
{
    // The first two lie one step past 2^24 = 16777216, one above and one below zero; the third is
    // the largest 32-bit value.
    for (const char* tokens : {"LMar 16777217\r\n", "VSpc -16777217\r\n", "LMar 2147483647\r\n"}) {
        SCOPED_TRACE(tokens);
        EXPECT_EQ(Raised([&] { ReadStack(tokens); }).code, KRErrBadFormat);
    }
    // The limit itself is still accepted.
    EXPECT_EQ(ReadStack("LMar 16777216\r\n")->GetLeftMargin(), 16777216);

    TKRCountedPtr<TKFStackingPart> stack;
    TKFStackingPart::Create(stack);
    stack->AddChild(Child(TKRPoint(10, 4)));
    // A real record is taken as the base and only its margin is exchanged, so the margin alone
    // decides whether it is refused.
    std::string record = KFWrittenRecord(stack);
    stack->Close();
    const size_t at = record.find("LMar 0\r\n");
    ASSERT_NE(at, std::string::npos) << record;
    // The child is 10 wide, so the column's width is the margin plus 10: 16777206 gives exactly
    // 2^24 and passes, 16777207 gives one more and is refused.
    for (const auto& margin :
         {std::make_pair("LMar 16777206", true), std::make_pair("LMar 16777207", false)}) {
        SCOPED_TRACE(margin.first);
        // Skips the six characters of "LMar 0" and keeps the line break after it.
        const std::string text = record.substr(0, at) + margin.first + record.substr(at + 6);
        // Declared outside the lambda so that it can be checked after a refusal, when it must
        // still be empty.
        TKRCountedPtr<TKFLeafPart> read;
        EXPECT_EQ(Raised([&] { read = KFReadPartRecord(text); }).code,
                  margin.second ? KRNoErr : KRErrBadFormat);
        EXPECT_EQ(bool(read), margin.second);
        if (!read)
            continue;
        const std::string written = KFWrittenRecord(read);
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(KFWrittenRecord(again), written);
        read->Close();
        again->Close();
    }
}

TEST_F(Stacking, ASectionThatFillsItsHeaderEndsAtTheRightEdgeOfAStackWithAMargin)
{
    // The section takes the stack's width from where it stands, and the stack its
    // widest child's width plus the margin: they once grew each other without end.
    KFScopedEditorBuild form(true);
    TKRCountedPtr<TKFStackingPart> stack;
    TKFStackingPart::Create(stack);
    stack->SetLeftMargin(20);
    // Without the parent's width, the column depends only on its child, which in turn depends on
    // the column; this is the loop the test is about.
    stack->SetFitsParentWidth(false);
    root->AddChild(stack);
    TKRCountedPtr<TKFCollapsiblePart> section;
    TKFCollapsiblePart::Create(section);
    stack->AddChild(section);
    // Both rectangles are kept to compare with a second restack. The section spans from 20 to the
    // column's width W, so it is W - 20 wide, and adding the margin gives W again: a width that no
    // longer changes.
    const TKRRect placed = Bounds(section);
    const TKRRect column = Bounds(stack);
    EXPECT_EQ(placed.left, 20);
    EXPECT_EQ(placed.right, column.right - column.left);
    stack->Restack();
    EXPECT_EQ(Bounds(stack), column);
    EXPECT_EQ(Bounds(section), placed);
    root->RemoveChild(stack);
    stack->Close();
}

} // namespace kfstackingparttest
