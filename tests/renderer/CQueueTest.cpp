/*
 * Checks a circular, doubly linked list whose links sit inside its elements. The head is a bare
 * CQueue that carries no value, and walking next or previous from it comes back to it. Both
 * directions are read after changes, since a wrong previous link would not show in a forward walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CQueue.h"

namespace {

struct TItem : CQueue {
    explicit TItem(int v) : value(v) {}
    int value;
};

std::vector<int> Forwards(const CQueue& head)
{
    std::vector<int> values;
    // Stopping at the head matters: it is no TItem, so the cast would be invalid for it.
    for (CQueue* q = head.First(); q != &head; q = q->next)
        values.push_back(static_cast<TItem*>(q)->value);
    return values;
}

std::vector<int> Backwards(const CQueue& head)
{
    std::vector<int> values;
    for (CQueue* q = head.Last(); q != &head; q = q->previous)
        values.insert(values.begin(), static_cast<TItem*>(q)->value);
    return values;
}

TEST(CQueue, AnEmptyHeadLinksToItself)
{
    CQueue head;
    EXPECT_TRUE(head.IsEmpty());
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.previous, &head);
}

TEST(CQueue, AppendsAtTheEndPutsInFrontAndUnlinksByJoiningNeighbours)
{
    CQueue head;
    TItem a(1), b(2), c(3), d(4);
    head.Append(&a);
    head.Append(&b);
    head.PutInFront(&c);
    head.Append(&d);
    EXPECT_FALSE(head.IsEmpty());
    EXPECT_EQ(Forwards(head), std::vector<int>({3, 1, 2, 4}));
    EXPECT_EQ(Backwards(head), std::vector<int>({3, 1, 2, 4}));

    b.Unlink();
    EXPECT_EQ(Forwards(head), std::vector<int>({3, 1, 4}));
    EXPECT_EQ(Backwards(head), std::vector<int>({3, 1, 4}));
    // An unlinked element is alone; unlinking it again leaves the list as it is.
    EXPECT_EQ(b.next, &b);
    b.Unlink();
    EXPECT_EQ(Forwards(head), std::vector<int>({3, 1, 4}));

    // Front, back and last remaining element, each with the head as a neighbour.
    c.Unlink();
    d.Unlink();
    a.Unlink();
    EXPECT_TRUE(head.IsEmpty());
    EXPECT_EQ(head.previous, &head);
}

} // namespace
