// Dragging live parts: taking them out of their parents into the candidate and
// putting them back where they were, the two flavours and the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/KFNodePart.h"
#include "parts/KFPartDropCandidate.h"

namespace {

TKRCountedPtr<TKFLeafPart> Leaf(int32_t id, TKFNodePart* parent, const TKRRect& bounds)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(id);
    if (parent)
        parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    return part;
}

std::string Ids(TKFNodePart* node)
{
    std::string ids;
    const TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        ids += std::to_string(children[i]->GetPartID());
    return ids;
}

TKRRect InParent(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

TKRRect InRoot(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInRoot(r);
    return r;
}

// A root, and inside it at (10, 20) a holder of parts 1 to 4, so bounds in the root
// differ from bounds in the parent.
class PartDropCandidate : public testing::Test {
protected:
    void SetUp() override
    {
        TKFNodePart::Create(root);
        root->SetBounds(TKRRect(0, 0, 400, 300), false, false);
        TKFNodePart::Create(holder);
        root->AddChild(holder);
        holder->SetBounds(TKRRect(10, 20, 310, 220), false, false);
        for (int32_t id = 1; id <= 4; ++id)
            parts.push_back(Leaf(id, holder, TKRRect(id * 30, id * 5, id * 30 + 25, id * 5 + 15)));
    }
    void TearDown() override
    {
        for (TKRCountedPtr<TKFLeafPart>& part : parts)
            part->RemoveFromParent();
        holder->RemoveFromParent();
    }

    void Make(const std::vector<int32_t>& ids, IKRUnknown* source = nullptr)
    {
        TKRCountedPtrArray<TKFLeafPart> list;
        for (int32_t id : ids)
            list.Append(id ? parts[id - 1].Get() : nullptr);
        KFNewPartDropCandidate(candidate, &list, source);
    }

    TKRCountedPtr<TKFNodePart> root;
    TKRCountedPtr<TKFNodePart> holder;
    std::vector<TKRCountedPtr<TKFLeafPart>> parts;
    TKRCountedPtr<TKFPartDropCandidate> candidate;
};

// Each dragged part goes after the child that was before it when it was taken, or
// first when it was the first child; the order of the list must not matter.
TEST_F(PartDropCandidate, PartsGoBackToTheirPlacesAndBounds)
{
    const struct {
        const char* name;
        std::vector<int32_t> dragged;
        const char* left; // in the holder while dragging
    } cases[] = {
        {"first child", {1}, "234"},       {"last child", {4}, "123"},
        {"first and third", {1, 3}, "24"}, {"third then first", {3, 1}, "24"},
        {"neighbours", {2, 3}, "14"},      {"neighbours backwards", {3, 2}, "14"},
        {"all", {4, 2, 1, 3}, ""},
    };
    for (const auto& c : cases) {
        std::vector<TKRRect> before;
        for (auto& part : parts)
            before.push_back(InParent(part));
        Make(c.dragged);
        candidate->DragStarted();
        EXPECT_EQ(Ids(holder), c.left) << c.name;
        std::string taken;
        for (int32_t id : c.dragged) {
            taken += std::to_string(id);
            TKFLeafPart* part = parts[id - 1];
            EXPECT_EQ(part->GetParentLeafPtr(), candidate.Get()) << c.name;
            // The candidate is a root of its own here: the bounds it keeps are those the
            // part had in its old root.
            TKRRect expected = before[id - 1];
            expected.Offset(10, 20);
            EXPECT_EQ(InRoot(part), expected) << c.name << " " << id;
        }
        EXPECT_EQ(Ids(candidate), taken) << c.name;

        candidate->DragEnded(false);
        EXPECT_EQ(Ids(holder), "1234") << c.name;
        EXPECT_EQ(Ids(candidate), "") << c.name;
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(InParent(parts[i]), before[i]) << c.name << " " << i + 1;
        candidate = nullptr;
    }
}

TEST_F(PartDropCandidate, ADropKeepsThePartsUnlessTheyGoBackAlways)
{
    Make({2});
    candidate->DragStarted();
    candidate->DragEnded(true);
    EXPECT_EQ(Ids(holder), "134");
    EXPECT_EQ(Ids(candidate), "2");

    Make({1, 4});
    candidate->SetPutBackAlways(true);
    candidate->DragStarted();
    EXPECT_EQ(Ids(holder), "3");
    candidate->DragEnded(true);
    EXPECT_EQ(Ids(holder), "134");
}

// Dropped parts the drop area did not take stay with the candidate, whose last
// reference may then be their parent links: taking the last part out of it must not
// free it while it is still at work.
TEST_F(PartDropCandidate, APartTakenFromACandidateOnlyItsPartsHold)
{
    Make({2});
    candidate->DragStarted();
    candidate->DragEnded(true);
    TKFPartDropCandidate* left = candidate.Get();
    candidate = nullptr;
    ASSERT_EQ(parts[1]->GetParentLeafPtr(), left);
    holder->AddChild(parts[1]);
    EXPECT_EQ(parts[1]->GetParentLeafPtr(), holder.Get());
    EXPECT_EQ(Ids(holder), "1342");
}

// A part without a parent stays with the candidate; an empty entry of the list is
// skipped and keeps the others' places.
TEST_F(PartDropCandidate, PartsWithoutParentAndEmptyEntries)
{
    TKRCountedPtr<TKFLeafPart> loose = Leaf(9, nullptr, TKRRect(5, 6, 7, 8));
    TKRCountedPtrArray<TKFLeafPart> list;
    list.Append(parts[0]);
    list.Append(nullptr);
    list.Append(loose);
    list.Append(parts[2]);
    KFNewPartDropCandidate(candidate, &list, nullptr);
    candidate->DragStarted();
    EXPECT_EQ(Ids(holder), "24");
    EXPECT_EQ(Ids(candidate), "193");
    candidate->DragEnded(false);
    EXPECT_EQ(Ids(holder), "1234");
    EXPECT_EQ(Ids(candidate), "9");
    loose->RemoveFromParent();
}

class CountedSource : public TKRCountedObject {};

TEST_F(PartDropCandidate, FlavoursSourceAndReferences)
{
    CountedSource* source = new CountedSource;
    const uint32_t partRefs = parts[0]->GetRefCount();
    Make({1, 0}, source);
    EXPECT_EQ(source->GetRefCount(), 2u);
    EXPECT_EQ(parts[0]->GetRefCount(), partRefs + 1);
    EXPECT_STREQ(candidate->GetClassName(), "TKFNodePart");

    TKRArray<uint32_t> flavors;
    flavors.Append(KFCode("junk"));
    candidate->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 2u);
    EXPECT_EQ(flavors[0], KFCode("PDrg"));
    EXPECT_EQ(flavors[1], KFCode("PIDs"));

    void* data = nullptr;
    EXPECT_EQ(candidate->GetFlavorData(KFFlavorDraggedParts, 0, data), 0);
    EXPECT_EQ(data, &candidate->GetParts());
    EXPECT_EQ(candidate->GetParts().GetCount(), 2u);
    EXPECT_EQ(candidate->GetFlavorData(KFFlavorPartIDs, 0, data), 0);
    EXPECT_EQ(data, &candidate->GetPartIDs());
    EXPECT_EQ(candidate->GetPartIDs().GetCount(), 0u);
    data = nullptr;
    EXPECT_NE(candidate->GetFlavorData(KFCode("text"), 0, data), 0);
    EXPECT_EQ(data, nullptr);

    IKRUnknown* out = nullptr;
    EXPECT_EQ(candidate->GetSource(out), static_cast<IKRUnknown*>(source));
    EXPECT_EQ(out, static_cast<IKRUnknown*>(source));
    EXPECT_EQ(source->GetRefCount(), 2u);

    candidate = nullptr;
    EXPECT_EQ(source->GetRefCount(), 1u);
    EXPECT_EQ(parts[0]->GetRefCount(), partRefs);
    source->Release();

    // No list: nothing to take.
    KFNewPartDropCandidate(candidate, nullptr, nullptr);
    candidate->DragStarted();
    candidate->DragEnded(false);
    EXPECT_EQ(candidate->GetParts().GetCount(), 0u);
    EXPECT_EQ(Ids(holder), "1234");
}

} // namespace
