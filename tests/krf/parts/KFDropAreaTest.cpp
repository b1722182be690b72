#include <gtest/gtest.h>

#include "KRMemMgr.h"
#include "parts/KFDropArea.h"
#include "parts/KFLeafPart.h"

namespace {

TKRCountedPtr<TKFLeafPart> NewPart()
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    return part;
}

TEST(DropArea, JoinsAndLeavesItsOwnersList)
{
    TKRCountedPtr<TKFLeafPart> part = NewPart();
    TKFDropArea* area = new TKFDropArea(part);
    TKFDropArea* second = new TKFDropArea(part);
    ASSERT_EQ(part->CountDropAreas(), 2u);
    EXPECT_EQ(part->GetDropArea(0), area);
    EXPECT_EQ(area->GetOwnerPart(), part.Get());
    EXPECT_TRUE(area->HasSameOwner(second));
    EXPECT_FALSE(area->HasSameOwner(nullptr));
    EXPECT_FALSE(area->CanAccept(nullptr, 0x74657874, TKRPoint(1, 1)));
    area->Release();
    ASSERT_EQ(part->CountDropAreas(), 1u);
    EXPECT_EQ(part->GetDropArea(0), second);
    // Removing one that is not listed changes nothing.
    part->RemoveDropArea(area);
    EXPECT_EQ(part->CountDropAreas(), 1u);
    second->Release();
    EXPECT_EQ(part->CountDropAreas(), 0u);

    TKFDropArea* ownerless = new TKFDropArea(nullptr);
    EXPECT_EQ(ownerless->GetOwnerPart(), nullptr);
    ownerless->Release();
}

TEST(DropArea, MovedToASecondPartIsListedByTheSecondOnly)
{
    TKRCountedPtr<TKFLeafPart> first = NewPart();
    TKRCountedPtr<TKFLeafPart> second = NewPart();
    TKFDropArea* area = new TKFDropArea(first);
    IKFDropArea* side = area;
    side->SetOwnerPart(second->AsPart());
    EXPECT_EQ(first->CountDropAreas(), 0u);
    ASSERT_EQ(second->CountDropAreas(), 1u);
    EXPECT_EQ(second->GetDropArea(0), area);
    EXPECT_EQ(area->GetOwnerPart(), second.Get());
    // To its own owner again: still listed once.
    side->SetOwnerPart(second->AsPart());
    EXPECT_EQ(second->CountDropAreas(), 1u);
    // No owner: no list.
    side->SetOwnerPart(nullptr);
    EXPECT_EQ(second->CountDropAreas(), 0u);
    EXPECT_EQ(area->GetOwnerPart(), nullptr);
    area->Release();
    EXPECT_EQ(second->CountDropAreas(), 0u);
}

// The freed part's memory is filled with the freed-block pattern, so an area that still
// pointed at it would read a garbage list when it goes.
TEST(DropArea, APartFreedFirstLeavesItsAreasWithoutOwner)
{
    TKRCountedPtr<TKFLeafPart> part = NewPart();
    TKFDropArea* area = new TKFDropArea(part);
    TKFDropArea* other = new TKFDropArea(part);
    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(part.Get()));
    part = nullptr;
    // Freed and filled.
    EXPECT_EQ(words[1], KRFreedBlockFill);
    EXPECT_EQ(words[2], KRFreedBlockFill);
    EXPECT_EQ(area->GetOwnerPart(), nullptr);
    EXPECT_EQ(other->GetOwnerPart(), nullptr);
    area->Release();
    // An area left without owner can join a new one.
    TKRCountedPtr<TKFLeafPart> next = NewPart();
    other->SetOwnerPart(next->AsPart());
    EXPECT_EQ(next->CountDropAreas(), 1u);
    other->Release();
    EXPECT_EQ(next->CountDropAreas(), 0u);
}

} // namespace
