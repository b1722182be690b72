/*
 * Checks the smart cells that hold counted and owned objects: how many references an assignment
 * takes and drops, and in which order. Counted nodes report deletions in an int, so a test sees
 * both a leaked reference and an early release. The out-parameter adapter empties the caller's
 * cell when it is built, after which Assign shares an object and AdoptNew takes over a new one.
 * The owned cell keeps no count; it deletes its object when that is replaced or the cell is
 * destroyed, and static totals show when.
 */
#include <gtest/gtest.h>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "support/KRCountingNode.h"

namespace {

using TNode = TKRCountingNode;

TEST(CountedPtr, AssignmentCountsAndSelfAssignment)
{
    int deletions = 0;
    TNode* a = new TNode(&deletions);
    {
        TKRCountedPtr<TNode> cell;
        EXPECT_EQ(cell = a, a);
        // One reference from creation plus one for the cell.
        EXPECT_EQ(a->GetRefCount(), 2u);
        EXPECT_EQ(cell = a, a) << "assigning the held pointer again";
        EXPECT_EQ(a->GetRefCount(), 2u);
        TKRCountedPtr<TNode> other;
        TNode* raw = (other = cell);
        EXPECT_EQ(raw, a);
        EXPECT_EQ(a->GetRefCount(), 3u);
        EXPECT_EQ(cell = nullptr, nullptr);
        EXPECT_EQ(cell.Get(), nullptr);
        EXPECT_EQ(a->GetRefCount(), 2u);
    }
    EXPECT_EQ(a->GetRefCount(), 1u);
    a->Release();
    EXPECT_EQ(deletions, 1);
}

// The old object is the last holder of the new one: releasing first would free it.
TEST(CountedPtr, NewReferenceIsTakenBeforeTheOldIsReleased)
{
    int deletions = 0;
    TNode* outer = TNode::NewHolder(&deletions); // only outer holds inner
    TNode* inner = outer->fHeld.Get();

    TKRCountedPtr<TNode> cell;
    cell = outer;
    outer->Release(); // only the cell holds outer
    cell = outer->fHeld.Get();
    EXPECT_EQ(deletions, 1) << "outer goes, inner stays";
    ASSERT_EQ(cell.Get(), inner);
    EXPECT_EQ(inner->GetRefCount(), 1u);

    // The same through the bare-cell form and through the out-parameter adapter.
    TNode* outer2 = new TNode(&deletions);
    // inner is now held by cell and outer2, and by outer2 alone once cell is cleared. outer2 in
    // turn ends up held by bare alone, so the later assignment from outer2->fHeld deletes outer2
    // while inner has to survive.
    outer2->fHeld = cell.Get();
    cell = nullptr; // inner now held by outer2 alone
    TNode* bare = nullptr;
    KRAssignCountedRef(&bare, outer2);
    outer2->Release();
    KRAssignCountedRef(&bare, outer2->fHeld.Get());
    EXPECT_EQ(bare, inner);
    EXPECT_EQ(inner->GetRefCount(), 1u);
    EXPECT_EQ(deletions, 2);
    TKRCountedPtr<TNode> target;
    TKRCountedPtrOut<TNode> out(&target);
    out.Assign(bare);
    // Assign took its own reference for target, so the one in bare has to be given back by hand: a
    // bare pointer releases nothing itself.
    bare->Release();
    EXPECT_EQ(inner->GetRefCount(), 1u);
    out.Assign(target.Get()) /* the held object again */;
    EXPECT_EQ(inner->GetRefCount(), 1u);
    EXPECT_EQ(deletions, 2);
    target = nullptr;
    EXPECT_EQ(deletions, 3);
}

// A getter and a factory filling the caller's cell.
void Getter(TKRCountedPtr<TNode>* result, TNode* kept)
{
    // The adapter releases the cell's old object before Assign runs, so kept needs a reference
    // elsewhere; here the test holds one.
    TKRCountedPtrOut<TNode>(result).Assign(kept);
}
void Factory(TKRCountedPtr<TNode>* result, int* deletions)
{
    // AdoptNew adds no reference: the one the object is born with becomes the cell's.
    TKRCountedPtrOut<TNode>(result).AdoptNew(new TNode(deletions));
}
void FailingFactory(TKRCountedPtr<TNode>* result)
{
    TKRCountedPtrOut<TNode>(result).AdoptNew(nullptr);
}

TEST(CountedPtr, OutParameterCases)
{
    int deletions = 0;
    TNode* kept = new TNode(&deletions);

    struct Case {
        const char* name;
        bool cellFull; // the caller's cell holds an object before the call
    };
    for (const Case& c : {Case{"empty cell", false}, Case{"full cell", true}}) {
        SCOPED_TRACE(c.name);
        const int before = deletions;
        TKRCountedPtr<TNode> cell;
        if (c.cellFull) {
            TNode* previous = new TNode(&deletions);
            cell = previous;
            previous->Release();
        }
        // Wrapping alone empties the cell and releases what it held.
        {
            TKRCountedPtrOut<TNode> out(&cell);
            EXPECT_EQ(cell.Get(), nullptr);
            EXPECT_EQ(out.GetCell(), &cell);
        }
        EXPECT_EQ(deletions, before + (c.cellFull ? 1 : 0));

        Getter(&cell, kept);
        EXPECT_EQ(cell.Get(), kept);
        EXPECT_EQ(kept->GetRefCount(), 2u) << "exactly one reference for the caller";

        Factory(&cell, &deletions);
        ASSERT_NE(cell.Get(), nullptr);
        EXPECT_NE(cell.Get(), kept);
        EXPECT_EQ(cell->GetRefCount(), 1u) << "the first reference is the caller's";
        // The adapter in Factory dropped the cell's reference to kept, from 2 to 1.
        EXPECT_EQ(kept->GetRefCount(), 1u);

        const int beforeFailure = deletions;
        try {
            FailingFactory(&cell);
            ADD_FAILURE() << "AdoptNew(null) did not raise";
        } catch (const TKRException& e) {
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u);
            EXPECT_STREQ(e.GetSourceFile(), "krcore/publicapi/KRCountedPtrHelper");
            EXPECT_EQ(e.GetLine(), 166);
        }
        EXPECT_EQ(cell.Get(), nullptr) << "the adapter had emptied it; AdoptNew left it so";
        // The one deletion is the object Factory made, released when FailingFactory wrapped the
        // cell.
        EXPECT_EQ(deletions, beforeFailure + 1);
    }

    // The constructor tolerates a null cell.
    TKRCountedPtrOut<TNode> none(nullptr);
    EXPECT_EQ(none.GetCell(), nullptr);
    kept->Release();
}

struct TOwnedRecord {
    static int sLive;
    static int sDeleted;
    TOwnedRecord() { ++sLive; }
    virtual ~TOwnedRecord()
    {
        --sLive;
        ++sDeleted;
    }
    // Set before the constructor body raises sLive, so it holds the number of objects alive before
    // this one: 0 for the first, 1 for one built while the first still exists.
    int fGeneration = sLive;
};
int TOwnedRecord::sLive = 0;
int TOwnedRecord::sDeleted = 0;

TEST(OwnedPtr, ReplaceWithNewDeletesTheOldOnlyAfterTheNewExists)
{
    // Statics outlive a test, so a repeated run in the same process would otherwise start from old
    // totals.
    TOwnedRecord::sLive = TOwnedRecord::sDeleted = 0;
    {
        TKROwnedPtr<TOwnedRecord> cell;
        EXPECT_EQ(cell.Get(), nullptr);
        cell.ReplaceWithNew();
        ASSERT_NE(cell.Get(), nullptr);
        EXPECT_EQ(TOwnedRecord::sDeleted, 0);
        TOwnedRecord* first = cell.Get();
        cell.ReplaceWithNew();
        EXPECT_NE(cell.Get(), first);
        EXPECT_EQ(cell->fGeneration, 1) << "built while the first still lived";
        EXPECT_EQ(TOwnedRecord::sDeleted, 1);
        TOwnedRecord* same = cell.Get();
        EXPECT_EQ(KRAssignOwned(cell.GetCell(), same), same);
        EXPECT_EQ(TOwnedRecord::sDeleted, 1) << "assigning the held object deletes nothing";
        cell = new TOwnedRecord;
        EXPECT_EQ(TOwnedRecord::sDeleted, 2);
        TKRPlainPtr<TOwnedRecord> borrowed;
        borrowed = cell.Get();
    } // the plain pointer leaves the object alone, the owned one deletes it
    // Three objects were made in all: two by ReplaceWithNew and one by the assignment from new.
    // borrowed is destroyed before cell, and a delete from it would have raised this to 4.
    EXPECT_EQ(TOwnedRecord::sDeleted, 3);
    EXPECT_EQ(TOwnedRecord::sLive, 0);
}

} // namespace
