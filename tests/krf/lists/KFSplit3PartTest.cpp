// The three-pane split part: the panes of the full constructor, the layout of bands and
// columns with the odd pixel in the middle, parts added into the middle pane or a named
// one, and a part the registry makes without panes: it reads and writes its children as
// a node part, gets its panes from SetPanes, and refuses what needs panes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "lists/KFSplit3Part.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"

namespace kfsplit3parttest {

TKRRect Bounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

// The counted pointer returned is the caller's hold on the leaf. Tests also pass the temporary
// straight into AddChild or AddToPane, where the tree has to keep the leaf alive once the
// statement ends.
TKRCountedPtr<TKFLeafPart> Leaf(int32_t id)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 0, 10, 10), false, false);
    return part;
}

// A parent at (30, 40) of the size; the split part in it.
struct Host {
    explicit Host(const TKRPoint& size)
    {
        TKFNodePart::Create(parent);
        // The parent sits away from the origin so that a layout taking its bounds in its own
        // parent, rather than its local bounds, would show up as an offset of 30, 40.
        parent->SetBounds(TKRRect(30, 40, 30 + size.x, 40 + size.y), false, false);
    }
    // Closing here also covers a test that an ASSERT leaves early, since the destructor runs on
    // that return too.
    ~Host()
    {
        if (parent)
            parent->Close();
    }
    TKRCountedPtr<TKFNodePart> parent;
};

TEST(Split3Part, TheFullConstructorMakesThreePanesThatDoNotErase)
{
    TKRCountedPtr<TKFSplit3Part> split;
    TKFSplit3Part::Create(split, KFSplit3Columns, 40);
    EXPECT_STREQ(split->GetClassName(), "TKFSplit3Part");
    EXPECT_EQ(split->GetSectionKey(), KFCode("Node"));
    EXPECT_EQ(split->GetOrientation(), KFSplit3Columns);
    EXPECT_EQ(split->GetMiddleSize(), 40);
    ASSERT_TRUE(split->HasPanes());
    EXPECT_FALSE(split->ErasesBackground());
    ASSERT_EQ(split->GetChildCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TKFNodePart* pane = split->GetPane(i);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(split->GetChildren()[static_cast<uint32_t>(i)], pane) << "in pane order";
        EXPECT_STREQ(pane->GetClassName(), "TKFNodePart");
        EXPECT_FALSE(pane->ErasesBackground());
        EXPECT_EQ(pane->GetParentLeafPtr(), split.Get());
    }
    // One past the last pane answers null here, whereas AddToPane raises for the same index.
    EXPECT_EQ(split->GetPane(3), nullptr);
    // It draws nothing of its own.
    KFTestContext context;
    // The test context records what is drawn through it, so an empty list of calls means the split
    // part left its whole area to its children.
    split->DrawContent(&context, TKRRect(0, 0, 100, 100));
    EXPECT_TRUE(context.Calls().empty());
    split->Close();
}

struct LayoutCase {
    const char* name;
    int32_t orientation;
    int32_t middle;
    TKRPoint parentSize;
    // In the split part's own coordinates, in pane order.
    TKRRect panes[3];
};

TEST(Split3Part, ThePanesShareWhatTheMiddleLeavesAndTheMiddleTakesTheOddPixel)
{
    // The outer panes each get (length - middle) / 2 in whole pixels and the middle gets the rest.
    // For 300 and 101 that is 199 / 2 = 99 outside and 300 - 2 * 99 = 102 in the middle, from 99
    // to 201. For a width of 201 and 40 it is 80 outside and 41 in the middle. Nothing is clamped:
    // 300 and 400 give -50, so the outer rectangles come out inverted and the middle reaches
    // beyond the parent on both sides.
    const LayoutCase cases[] = {
        {"bands, middle 100",
         KFSplit3Bands,
         100,
         TKRPoint(200, 300),
         {TKRRect(0, 0, 200, 100), TKRRect(0, 100, 200, 200), TKRRect(0, 200, 200, 300)}},
        {"bands, middle 101",
         KFSplit3Bands,
         101,
         TKRPoint(200, 300),
         {TKRRect(0, 0, 200, 99), TKRRect(0, 99, 200, 201), TKRRect(0, 201, 200, 300)}},
        {"columns, middle 40",
         KFSplit3Columns,
         40,
         TKRPoint(201, 80),
         {TKRRect(0, 0, 80, 80), TKRRect(80, 0, 121, 80), TKRRect(121, 0, 201, 80)}},
        {"bands, a middle larger than the parent",
         KFSplit3Bands,
         400,
         TKRPoint(200, 300),
         {TKRRect(0, 0, 200, -50), TKRRect(0, -50, 200, 350), TKRRect(0, 350, 200, 300)}},
        {"any other orientation: the whole area three times",
         7,
         40,
         TKRPoint(200, 300),
         {TKRRect(0, 0, 200, 300), TKRRect(0, 0, 200, 300), TKRRect(0, 0, 200, 300)}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.parentSize);
        TKRCountedPtr<TKFSplit3Part> split;
        TKFSplit3Part::Create(split, c.orientation, c.middle);
        // Bounds that match no case, so the full parent area found below can't be left over from
        // before the layout.
        split->SetBounds(TKRRect(5, 5, 20, 20), false, false);
        // The split part must be in its parent before the layout, which takes the size from there
        // and raises without one.
        host.parent->AddChild(split);
        split->LayoutPanes();
        EXPECT_EQ(Bounds(split), TKRRect(0, 0, c.parentSize.x, c.parentSize.y))
            << "the parent's local bounds";
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Bounds(split->GetPane(i)), c.panes[i]) << "pane " << i;
        // The same constraints whatever the orientation.
        const TKFConstraints& top = split->GetPane(0)->GetPartInfo().constraints;
        const TKFConstraints& middle = split->GetPane(1)->GetPartInfo().constraints;
        const TKFConstraints& bottom = split->GetPane(2)->GetPartInfo().constraints;
        // All three panes hold the left and right edges; pane 0 adds the top, pane 2 the bottom
        // and the middle pane neither. The check sits inside the loop so that it also runs for the
        // columns and for orientation 7.
        EXPECT_TRUE(top.stickLeft && top.stickTop && top.stickRight && !top.stickBottom);
        EXPECT_TRUE(middle.stickLeft && !middle.stickTop && middle.stickRight &&
                    !middle.stickBottom);
        EXPECT_TRUE(bottom.stickLeft && !bottom.stickTop && bottom.stickRight &&
                    bottom.stickBottom);
    }
}

TEST(Split3Part, PartsGoIntoTheMiddlePaneUnlessAPaneIsNamed)
{
    TKRCountedPtr<TKFSplit3Part> split;
    TKFSplit3Part::Create(split, KFSplit3Bands, 20);
    TKRCountedPtr<TKFLeafPart> a = Leaf(1), b = Leaf(2), c = Leaf(3), d = Leaf(4), e = Leaf(5);
    split->AddChild(a);
    split->AddChild(b);
    TKFNodePart* middle = split->GetPane(1);
    // AddChild on a split part with panes hands the part on to pane 1, so the split part's own
    // child list stays at its three panes.
    EXPECT_EQ(split->GetChildCount(), 3) << "the panes only";
    ASSERT_EQ(middle->GetChildCount(), 2);
    EXPECT_EQ(a->GetParentLeafPtr(), middle);
    // Inserted in the middle pane after a part of it, and at its back for the split part.
    split->InsertChild(c, a);
    split->InsertChild(d, split);
    // Index 0 is the back. The pane held a, b; c after a makes a, c, b; naming the split part
    // itself as the one to insert after means the back of the middle pane, which gives d, a, c, b.
    const TKRCountedPtrArray<TKFLeafPart>& order = middle->GetChildrenConst();
    ASSERT_EQ(order.GetCount(), 4u);
    EXPECT_EQ(order[0], d.Get());
    EXPECT_EQ(order[1], a.Get());
    EXPECT_EQ(order[2], c.Get());
    EXPECT_EQ(order[3], b.Get());
    split->AddToPane(0, e);
    EXPECT_EQ(e->GetParentLeafPtr(), split->GetPane(0));
    // The part already has a parent here. Adding it to another pane moves it, which is why pane 0
    // must be empty afterwards.
    split->AddToPane(2, e);
    EXPECT_EQ(e->GetParentLeafPtr(), split->GetPane(2));
    EXPECT_EQ(split->GetPane(0)->GetChildCount(), 0);
    split->Close();
}

TEST(Split3Part, WhatNeedsPanesOrAParentRaises)
{
    TKRCountedPtr<TKFSplit3Part> bare;
    TKFSplit3Part::Create(bare);
    TKRCountedPtr<TKFSplit3Part> full;
    TKFSplit3Part::Create(full, KFSplit3Bands, 10);
    TKRCountedPtr<TKFLeafPart> part = Leaf(1);
    // One part lacks panes and the other has panes but no parent, so each call fails for one
    // reason. The lambdas capture by reference and run while these locals exist.
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t line;
    } cases[] = {
        {"a pane without panes", [&] { bare->AddToPane(1, part); }, KFSplit3LineAddWithoutPanes},
        {"the layout without panes", [&] { bare->LayoutPanes(); }, KFSplit3LineLayoutWithoutPanes},
        {"the layout without a parent", [&] { full->LayoutPanes(); },
         KFSplit3LineLayoutWithoutParent},
        {"pane 3", [&] { full->AddToPane(3, part); }, KFSplit3LinePaneIndex},
        {"pane -1", [&] { full->AddToPane(-1, part); }, KFSplit3LinePaneIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached when the call returns normally. ADD_FAILURE records the failure and lets the
            // loop go on to the remaining cases.
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            // Every case raises the same code from the same file, so the line is what tells which
            // check stopped the call.
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), KFSplit3PartSourcePath);
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    // A refused AddToPane must not have attached the part before it raised; three of the cases
    // tried.
    EXPECT_EQ(part->GetParentLeafPtr(), nullptr);
    full->Close();
}

// The record a split part of the registry writes, after one read.
std::string ReadAndWritten(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
    // An ASSERT can't be used in a function that returns a value, so the failure is recorded here
    // and the empty string tells the callers, which assert that the text is not empty.
    EXPECT_TRUE(part);
    if (!part)
        return std::string();
    const std::string text = KFWrittenRecord(part);
    part->Close();
    return text;
}

TEST(Split3Part, ARegistryPartHoldsItsChildrenAsANodePartUntilItHasPanes)
{
    // Two plain children: read and written back whole, no pane made.
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFSplit3Part"), 0, &made, true);
    ASSERT_TRUE(made);
    auto* bare = static_cast<TKFSplit3Part*>(made.Get());
    ASSERT_STREQ(bare->GetClassName(), "TKFSplit3Part");
    EXPECT_FALSE(bare->HasPanes());
    bare->AddChild(Leaf(7));
    // Without panes the insertion works on the part's own children, and naming the part itself
    // again means the back: 8 ends up before 7.
    bare->InsertChild(Leaf(8), bare);
    ASSERT_EQ(bare->GetChildCount(), 2);
    EXPECT_EQ(bare->GetChildren()[0]->GetPartID(), 8);
    // The first pass settles the text, since a part that was read may write differently from one
    // just made. From then on, reading and writing must reproduce it exactly.
    const std::string canonical = ReadAndWritten(KFWrittenRecord(bare));
    ASSERT_FALSE(canonical.empty());
    EXPECT_EQ(ReadAndWritten(canonical), canonical);
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(canonical);
    ASSERT_TRUE(back);
    auto* read = static_cast<TKFSplit3Part*>(back.Get());
    ASSERT_EQ(read->GetChildCount(), 2);
    EXPECT_FALSE(read->HasPanes());
    // Other children than three node parts: three new panes beside them.
    read->SetPanes(KFSplit3Columns, 30);
    ASSERT_TRUE(read->HasPanes());
    // The two leaves stay at indexes 0 and 1 and the new panes follow them, so pane 0 is child 2.
    EXPECT_EQ(read->GetChildCount(), 5);
    EXPECT_EQ(read->GetChildren()[2], read->GetPane(0));
    EXPECT_FALSE(read->GetPane(1)->ErasesBackground());
    EXPECT_EQ(read->GetOrientation(), KFSplit3Columns);
    EXPECT_EQ(read->GetMiddleSize(), 30);
    back->Close();
    made->Close();
}

TEST(Split3Part, ATreeWrittenFromAFullPartReadsBackWholeAndSetPanesAdoptsItsPanes)
{
    Host host(TKRPoint(200, 300));
    TKRCountedPtr<TKFSplit3Part> full;
    TKFSplit3Part::Create(full, KFSplit3Bands, 100);
    // The IDs 1, 2 and 3 go into panes 0, 1 and 2, which lets the check after reading expect i + 1
    // in pane i.
    full->AddToPane(0, Leaf(1));
    full->AddChild(Leaf(2));
    full->AddToPane(2, Leaf(3));
    host.parent->AddChild(full);
    full->LayoutPanes();
    const std::string canonical = ReadAndWritten(KFWrittenRecord(full));
    ASSERT_FALSE(canonical.empty());
    EXPECT_EQ(ReadAndWritten(canonical), canonical) << "byte for byte";

    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(canonical);
    ASSERT_TRUE(back);
    auto* read = static_cast<TKFSplit3Part*>(back.Get());
    ASSERT_EQ(read->GetChildCount(), 3);
    // The three node parts come back as ordinary children. Until SetPanes takes them on, the part
    // does not know them as panes.
    EXPECT_FALSE(read->HasPanes());
    // Kept from before SetPanes, so that the comparison below proves the very same objects became
    // the panes.
    TKFLeafPart* children[3] = {read->GetChildren()[0], read->GetChildren()[1],
                                read->GetChildren()[2]};
    read->SetPanes(KFSplit3Bands, 100);
    ASSERT_TRUE(read->HasPanes());
    EXPECT_EQ(read->GetChildCount(), 3) << "no new panes";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read->GetPane(i), children[i]);
        ASSERT_EQ(read->GetPane(i)->GetChildCount(), 1);
        EXPECT_EQ(read->GetPane(i)->GetChildren()[0]->GetPartID(), i + 1);
    }
    // Now it splits like the part it was written from.
    TKRCountedPtr<TKFLeafPart> more = Leaf(4);
    read->AddChild(more);
    EXPECT_EQ(more->GetParentLeafPtr(), read->GetPane(1));
    host.parent->AddChild(read);
    read->LayoutPanes();
    // (300 - 100) / 2 = 100, so the middle band runs from 100 to 200.
    EXPECT_EQ(Bounds(read->GetPane(1)), TKRRect(0, 100, 200, 200));
    // A second SetPanes keeps the panes and takes the new sizes.
    TKFNodePart* middle = read->GetPane(1);
    // The panes stay, with the parts in them; the following layout then gives (300 - 50) / 2 = 125
    // and a middle band from 125 to 175.
    read->SetPanes(KFSplit3Bands, 50);
    EXPECT_EQ(read->GetPane(1), middle);
    read->LayoutPanes();
    EXPECT_EQ(Bounds(read->GetPane(1)), TKRRect(0, 125, 200, 175));
}

} // namespace kfsplit3parttest
