/*
 * Checks the array templates and their iterators: how capacity grows, what a reallocation or a
 * removal leaves in the slots, and how counted pointers gain and lose references. One flag word
 * per array holds the growth step in its low bits and the storage, zero-fill and growth modes
 * above them, so many tests compare it directly. CheckSharedSteps runs the same tables over four
 * array forms. Later tests follow reference counts with nodes that report their deletion, then
 * walk full, empty and storage-less arrays.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "KRArray.h"
#include "KRArrayIterator.h"
#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRException.h"
#include "support/KRCountingNode.h"

namespace {

// The element size decides the default step limit in the flag word; 16 divides the limit's base
// evenly and 20 does not.
struct T16 {
    uint32_t w[4];
};
struct T20 {
    uint32_t w[5];
};

TEST(Array, FlagWordsOfTheConstructors)
{
    TKRArray<uint32_t> plain;
    TKRValueArray<T16> values;
    TKRValueArray<T20> values20;
    TKRArray<uint8_t> sized(5, false);
    TKRCountedPtrArray<TKRCountedObject> counted;
    TKRCountedPtrArray<TKRCountedObject> children(0, 1, 4);
    TKRCountedPtrArray<TKRCountedObject> nulls(3);

    // The low 28 bits hold the step, by default 131072 divided by the element size: 32768 (0x8000)
    // for 4 bytes, 8192 (0x2000) for 16, 6553 (0x1999) for 20 and 131072 (0x20000) for 1. In the
    // top digit 8 marks proportional growth, 2 owned storage and 1 zero-fill, so B has all three,
    // A lacks zero-fill and 3 has a fixed step.
    struct Case {
        const char* name;
        uint32_t flags, expected;
    };
    const Case cases[] = {
        {"default, 4-byte", plain.GetFlags(), 0xB0008000},
        {"default, 16-byte", values.GetFlags(), 0xB0002000},
        {"default, 20-byte", values20.GetFlags(), 0xB0001999},
        {"count, no zero-fill", sized.GetFlags(), 0xA0020000},
        {"default, counted", counted.GetFlags(), 0xB0008000},
        {"count, capacity, step", children.GetFlags(), 0x30000004},
        {"count, counted", nulls.GetFlags(), 0xB0008000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.flags, c.expected) << c.name;
    EXPECT_EQ(plain.GetCount(), 0u);
    EXPECT_EQ(plain.GetCapacity(), 0u);
    EXPECT_EQ(plain.GetStorage(), nullptr);
    EXPECT_EQ(sized.GetCount(), 5u);
    EXPECT_EQ(sized.GetCapacity(), 5u);
    EXPECT_EQ(children.GetCapacity(), 1u);
    ASSERT_EQ(nulls.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(nulls[i], nullptr);

    // The copy constructor yields the source's growth mode and limit.
    TKRValueArray<T16> copied(values);
    EXPECT_EQ(copied.GetFlags(), 0xB0002000u);
}

TEST(Array, ProportionalGrowthCapacitySequence)
{
    // Each capacity is the previous plus trunc(count x 0.2) + 1, taken when full.
    const uint32_t expected[] = {1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, 26, 32, 39, 47, 57};
    // From a full capacity of 5 the step is trunc(1.0) + 1 = 2, giving 7; from 14 it is trunc(2.8)
    // + 1 = 3, giving 17, which is what 15 appends need.
    TKRArray<uint32_t> a;
    std::vector<uint32_t> seen;
    for (uint32_t i = 0; i < 50; ++i) {
        ASSERT_TRUE(a.Append(i));
        if (seen.empty() || seen.back() != a.GetCapacity())
            seen.push_back(a.GetCapacity());
        if (i + 1 == 15) {
            EXPECT_EQ(a.GetCapacity(), 17u) << "after 15 appends";
        }
        if (i + 1 == 40) {
            EXPECT_EQ(a.GetCapacity(), 47u) << "after 40 appends";
        }
    }
    EXPECT_EQ(seen, std::vector<uint32_t>(std::begin(expected), std::end(expected)));
    for (uint32_t i = 0; i < 50; ++i)
        ASSERT_EQ(a[i], i);
}

// Sets the header directly to ask the growth rule about any count.
template <class T> struct TProbeArray : TKRArray<T> {
    // The count no longer matches the storage after this, so the elements must not be touched
    // until Restore has set it back to 0.
    void Force(uint32_t count, uint32_t flags)
    {
        this->fCount = count;
        this->fFlags = flags;
    }
    void Restore() { this->fCount = 0; }
    void SetFlagBits(uint32_t bits) { this->fFlags |= bits; }
};

TEST(Array, GrowStepReachesItsLimit)
{
    struct Case {
        uint32_t count, step;
    };
    // The step is trunc(count x 0.2) + 1, capped by the low bits of the flag word. 163834 gives
    // 32766 + 1 = 32767, 163835 gives 32767 + 1 = 32768 and just meets the cap, and 500000 would
    // give 100001 but is held at 32768.
    const Case cases[] = {{0, 1},  {4, 1},          {5, 2},          {9, 2},
                          {10, 3}, {163834, 32767}, {163835, 32768}, {500000, 32768}};
    TProbeArray<uint32_t> a;
    for (const Case& c : cases) {
        a.Force(c.count, 0xB0008000);
        EXPECT_EQ(a.GetGrowStep(), c.step) << c.count;
    }
    // Without the proportional bit the low bits are the step itself; a count of 100 would
    // otherwise give 21.
    a.Force(100, 0x30000007);
    EXPECT_EQ(a.GetGrowStep(), 7u) << "fixed step";
    a.Restore();
}

TEST(Array, AddCountRoundsUpToTheStep)
{
    TKRCountedPtrArray<TKRCountedObject> zero(0, 0, 0);
    EXPECT_FALSE(zero.AddCount(1)) << "step 0 and more capacity needed";
    struct Case {
        uint32_t add, capacity;
    };
    // Capacity goes up to a multiple of the step, here 4: nine elements need 12, while eight fit
    // exactly and get no spare slot.
    for (const Case& c : {Case{9, 12}, Case{8, 8}}) {
        TKRCountedPtrArray<TKRCountedObject> a(0, 0, 4);
        ASSERT_TRUE(a.AddCount(c.add));
        EXPECT_EQ(a.GetCount(), c.add);
        EXPECT_EQ(a.GetCapacity(), c.capacity);
    }
}

TEST(Array, InitAndCapacityEdges)
{
    TKRArray<uint32_t> a;
    // A count of 2 does not fit a capacity of 1, so Init refuses and the array owns nothing. The
    // same array can still be initialised afterwards.
    EXPECT_FALSE(a.Init(2, 1, 1, true));
    EXPECT_EQ(a.GetStorage(), nullptr);
    EXPECT_EQ(a.GetFlags() & KRArrayOwnsStorage, 0u);
    ASSERT_TRUE(a.Init(0, 0, 1, true));
    for (uint32_t i = 0; i < 6; ++i)
        a.Append(i + 1);
    // The address is kept to show whether the next call moved the block.
    uint32_t* storage = a.GetStorage();
    EXPECT_TRUE(a.SetCapacity(a.GetCapacity()));
    EXPECT_EQ(a.GetStorage(), storage) << "same capacity: no reallocation";
    EXPECT_TRUE(a.SetCapacity(3));
    EXPECT_EQ(a.GetCount(), 3u) << "a smaller capacity cuts the count";
    EXPECT_EQ(a[2], 3u);

    TProbeArray<uint32_t> fixed;
    fixed.Append(1);
    // Marks the block as not the array's to resize or free: SetCapacity refuses, and FreeStorage
    // resets the count but leaves the pointer.
    fixed.SetFlagBits(KRArrayFixedStorage);
    EXPECT_FALSE(fixed.SetCapacity(10));
    fixed.FreeStorage();
    EXPECT_EQ(fixed.GetCount(), 0u);
    EXPECT_NE(fixed.GetStorage(), nullptr) << "fixed storage is kept";
    // With the mark removed, the second FreeStorage really gives the block back; otherwise it
    // would stay allocated.
    fixed.Force(0, fixed.GetFlags() & ~KRArrayFixedStorage);
    fixed.FreeStorage();
    EXPECT_EQ(fixed.GetStorage(), nullptr);
}

TEST(Array, PlainFormsDifferInWhatAReallocationKeeps)
{
    TKRArray<uint32_t> bytesKept(0, false);
    TKRValueArray<uint32_t> countKept(0, true);
    for (uint32_t i = 0; i < 4; ++i) {
        bytesKept.Append(0x11 * (i + 1));
        countKept.Append(0x11 * (i + 1));
    }
    // The count drops to 2, but 0x33 and 0x44 remain in the slots behind it. The new capacity
    // forces a move to another block, and raising the count to 4 then shows what was carried
    // along.
    bytesKept.SetCount(2);
    countKept.SetCount(2);
    bytesKept.SetCapacity(8);
    countKept.SetCapacity(8);
    bytesKept.SetCount(4);
    countKept.SetCount(4);
    EXPECT_EQ(bytesKept[3], 0x44u) << "TKRArray keeps every slot of the old capacity";
    EXPECT_EQ(countKept[3], 0u) << "TKRValueArray keeps the count and zeroes the rest";
}

// A byte size that wraps 32 bits fails before anything is allocated or written.
TEST(Array, SizesBeyond32BitsFailWithOutOfMemory)
{
    // Runs one operation and expects the out-of-memory code; returning normally counts as a
    // failure. The code is compared as unsigned because its top bit is set.
    auto expectOutOfMemory = [](const char* what, auto&& operation) {
        try {
            operation();
            ADD_FAILURE() << what << ": no exception";
        } catch (const TKRException& e) {
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u) << what;
        }
    };
    TKRValueArray<T16> records;
    records.Append(T16{{1, 2, 3, 4}});
    T16* storage = records.GetStorage();
    // With 16-byte elements 0x10000000 slots take exactly 2^32 bytes, which wraps to 0, and
    // 0x20000001 slots wrap to 16. Allocating the wrapped size would succeed with a block far too
    // small.
    expectOutOfMemory("SetCapacity", [&] { records.SetCapacity(0x10000000); });
    expectOutOfMemory("SetCount", [&] { records.SetCount(0x20000001); });
    // Here the count itself wraps: 1 + 0xFFFFFFFF is 0, as is the index 0xFFFFFFFF plus one in the
    // next case.
    expectOutOfMemory("AddCount", [&] { records.AddCount(0xFFFFFFFF); });
    expectOutOfMemory("InsertAt", [&] { records.InsertAt(0xFFFFFFFF, T16{}); });
    expectOutOfMemory("Init", [&] {
        TKRArray<uint32_t> a;
        a.Init(0x40000000, 0x40000000, 0, true);
    });
    TKRCountedPtrArray<TKRCountedObject> counted;
    expectOutOfMemory("counted InsertAt", [&] { counted.InsertAt(0xFFFFFFFF, nullptr); });
    // After all the failures the array still has its one element, in the same block.
    EXPECT_EQ(records.GetCount(), 1u);
    EXPECT_EQ(records.GetCapacity(), 1u);
    EXPECT_EQ(records.GetStorage(), storage);
    EXPECT_EQ(records[0].w[3], 4u);
    EXPECT_EQ(counted.GetCount(), 0u);
}

TEST(Array, InsertAndRemove)
{
    TKRArray<uint32_t> a;
    // Inserting beyond the count extends the array to index + 1, so an empty array gets four
    // elements.
    EXPECT_TRUE(a.InsertAt(3, 9));
    ASSERT_EQ(a.GetCount(), 4u);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[2], 0u) << "the gap is zero with zero-fill";
    EXPECT_EQ(a[3], 9u);
    EXPECT_TRUE(a.InsertAt(4, 10)) << "at the count";
    EXPECT_TRUE(a.InsertAt(1, 5));
    const uint32_t afterInsert[] = {0, 5, 0, 0, 9, 10};
    ASSERT_EQ(a.GetCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], afterInsert[i]) << i;

    const uint32_t capacity = a.GetCapacity();
    // A removal of zero elements changes nothing.
    a.RemoveElements(1, 0);
    EXPECT_EQ(a.GetCount(), 6u);
    a.RemoveElements(4, 100);
    EXPECT_EQ(a.GetCount(), 4u) << "past the end removes through the end";
    // The array is {0, 5, 0, 0} at this point and becomes {5, 0, 0}.
    a.RemoveElements(0, 1);
    EXPECT_EQ(a[0], 5u);
    // These slots lie past the count of 3 but within the capacity, so they are read through the
    // storage pointer. Slot 4 held 9 until the removal above.
    EXPECT_EQ(a.GetStorage()[3], 0u) << "vacated slot zeroed";
    EXPECT_EQ(a.GetStorage()[4], 0u);
    a.RemoveElements(9, 1); // beyond the count: nothing
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a.GetCapacity(), capacity) << "removal never reallocates";
}

TEST(Array, AssignmentSwitchesToProportionalGrowth)
{
    TKRValueArray<T16> source;
    source.Append(T16{{1, 1, 1, 1}});
    source.Append(T16{{2, 2, 2, 2}});
    TKRValueArray<T16> target;
    // The target starts with a fixed step of 5, so the flag word after the assignment shows that
    // the source's proportional mode replaced it.
    ASSERT_TRUE(target.Init(0, 0, 5, true));
    target = source;
    EXPECT_EQ(target.GetFlags(), 0xB0002000u);
    ASSERT_EQ(target.GetCount(), 2u);
    EXPECT_EQ(target[1].w[2], 2u);
    // Assigning an array to itself must not empty it before its elements are read.
    target = target;
    EXPECT_EQ(target.GetCount(), 2u);

    TKRValueArray<T16> fixedStep;
    ASSERT_TRUE(fixedStep.Init(0, 0, 5, true));
    TKRValueArray<T16> keeps;
    // This array has step 3 and no zero-fill; both survive the assignment, as neither the source's
    // step of 5 nor its zero-fill is taken over.
    ASSERT_TRUE(keeps.Init(0, 0, 3, false));
    keeps = fixedStep;
    EXPECT_EQ(keeps.GetFlags(), 0x20000003u) << "a fixed-step source leaves the word";
}

// Init, growth by the step and copying, which every form does alike, on each form.
template <class T> bool InitForm(TKRArray<T>& a, uint32_t count, uint32_t capacity, uint32_t step)
{
    // The plain and value arrays take a fourth argument for zero-fill, the other forms do not.
    // Overload resolution picks the more specialised template, so CheckSharedSteps can call one
    // name for every form.
    return a.Init(count, capacity, step, false);
}
template <class T>
bool InitForm(TKRValueArray<T>& a, uint32_t count, uint32_t capacity, uint32_t step)
{
    return a.Init(count, capacity, step, false);
}
template <class A> bool InitForm(A& a, uint32_t count, uint32_t capacity, uint32_t step)
{
    return a.Init(count, capacity, step);
}

template <class A> void CheckSharedSteps(const char* form)
{
    using Elem = typename std::remove_reference<decltype(std::declval<A&>()[0])>::type;
    // The first row asks for more elements than slots and must leave the array empty with no
    // flags. The third passes the largest step, which fills the step bits completely.
    struct InitCase {
        uint32_t count, capacity, step;
        bool ok;
        uint32_t flags;
    } inits[] = {
        {2, 1, 4, false, 0},
        {0, 0, 4, true, KRArrayOwnsStorage | 4},
        {3, 5, 0x0FFFFFFF, true, KRArrayOwnsStorage | KRArrayStepMask},
        {5, 5, 0, true, KRArrayOwnsStorage},
    };
    for (const InitCase& c : inits) {
        A a;
        EXPECT_EQ(InitForm(a, c.count, c.capacity, c.step), c.ok) << form;
        // The zero-fill bit is masked out because it differs between the forms.
        EXPECT_EQ(a.GetFlags() & ~KRArrayZeroFill, c.flags) << form << " " << c.count;
        EXPECT_EQ(a.GetCount(), c.ok ? c.count : 0u) << form;
        EXPECT_EQ(a.GetCapacity(), c.ok ? c.capacity : 0u) << form;
        EXPECT_EQ(a.GetStorage() != nullptr, c.ok && c.capacity != 0) << form;
    }

    // A capacity that already suffices stays as it is, such as 5 for five elements. Otherwise it
    // becomes the next multiple of the step, not the old capacity plus the step: six elements with
    // step 4 take 5 to 8, not 9. With step 0 nothing can grow, and a failed call leaves the count
    // at 0.
    struct GrowCase {
        uint32_t capacity, step, add;
        bool ok;
        uint32_t count, newCapacity;
    } grows[] = {
        {5, 4, 6, true, 6, 8}, {5, 4, 5, true, 5, 5},  {0, 4, 9, true, 9, 12},
        {0, 4, 8, true, 8, 8}, {5, 0, 6, false, 0, 5}, {5, 0, 5, true, 5, 5},
        {2, 7, 0, true, 0, 2}, {1, 3, 1, true, 1, 1},  {1, 3, 2, true, 2, 3},
    };
    for (const GrowCase& c : grows) {
        A a;
        ASSERT_TRUE(InitForm(a, 0, c.capacity, c.step)) << form;
        EXPECT_EQ(a.AddCount(c.add), c.ok) << form << " add " << c.add << " step " << c.step;
        EXPECT_EQ(a.GetCount(), c.count) << form << " add " << c.add << " step " << c.step;
        EXPECT_EQ(a.GetCapacity(), c.newCapacity) << form << " add " << c.add;
    }

    // A step of 0 still lets Append grow, one slot at a time.
    A one;
    // This differs from AddCount, which fails with a step of 0 as soon as more capacity is needed.
    ASSERT_TRUE(InitForm(one, 0, 0, 0)) << form;
    EXPECT_TRUE(one.Append(Elem())) << form;
    EXPECT_TRUE(one.Append(Elem())) << form;
    EXPECT_EQ(one.GetCount(), 2u) << form;
    EXPECT_EQ(one.GetCapacity(), 2u) << form;

    // Copying takes the count, and proportional growth only from a proportional source.
    A fixedStep;
    ASSERT_TRUE(InitForm(fixedStep, 3, 3, 6)) << form;
    A target;
    ASSERT_TRUE(InitForm(target, 1, 1, 2)) << form;
    target = fixedStep;
    EXPECT_EQ(target.GetCount(), 3u) << form;
    // The target keeps its own step of 2, not the source's 6.
    EXPECT_EQ(target.GetFlags() & ~KRArrayZeroFill, KRArrayOwnsStorage | 2) << form;
    // A default array is empty and grows proportionally, so assigning it both clears the target
    // and switches its growth mode.
    const A proportional;
    target = proportional;
    EXPECT_EQ(target.GetCount(), 0u) << form;
    EXPECT_EQ(target.GetFlags() & ~KRArrayZeroFill, proportional.GetFlags() & ~KRArrayZeroFill)
        << form;
    // Fills the target again, so that a self-assignment that clears first would show as a count of
    // 0.
    target = fixedStep;
    A& self = target;
    target = self;
    EXPECT_EQ(target.GetCount(), 3u) << form;
}

TEST(Array, SharedStepsOnEveryForm)
{
    CheckSharedSteps<TKRArray<uint32_t>>("array");
    CheckSharedSteps<TKRValueArray<T16>>("value array");
    CheckSharedSteps<TKRCountedPtrArray<TKRCountedObject>>("counted array");
    CheckSharedSteps<TKRClassArray<uint32_t>>("class array");
}

using TRefNode = TKRCountingNode;

TEST(CountedPtrArray, ReferencesFollowTheElements)
{
    int deletions = 0;
    TRefNode* n[4];
    // The test keeps the reference each node is created with, so a node's count is one more than
    // the number of holders among the arrays and pointers below.
    for (TRefNode*& p : n)
        p = new TRefNode(&deletions);
    {
        TKRCountedPtrArray<TRefNode> a;
        for (TRefNode* p : n)
            a.Append(p);
        for (TRefNode* p : n)
            EXPECT_EQ(p->GetRefCount(), 2u);
        a.SetElem(1, n[1]);
        EXPECT_EQ(n[1]->GetRefCount(), 2u) << "the same pointer again";

        TKRCountedPtr<TRefNode> got;
        // The pointer holds n3 beforehand, raising its count to 3. Had GetElem written over it
        // without a release, that count would stay at 3 for good.
        got = n[3];
        EXPECT_TRUE(a.GetElem(2, &got));
        EXPECT_EQ(got.Get(), n[2]);
        EXPECT_EQ(n[2]->GetRefCount(), 3u);
        EXPECT_EQ(n[3]->GetRefCount(), 2u) << "the target was emptied first";
        got = nullptr;

        // The array is now {n0, n3, n1, n2, n3}, so n3 has two slots and the test's reference.
        a.InsertAt(1, n[3]);
        EXPECT_EQ(n[3]->GetRefCount(), 3u);
        EXPECT_EQ(n[1]->GetRefCount(), 2u) << "moved up without a release";
        a.RemoveElements(0, 2); // n0 and the inserted n3
        EXPECT_EQ(n[0]->GetRefCount(), 1u);
        EXPECT_EQ(n[3]->GetRefCount(), 2u);
        // Five slots were in use and three are left. The two vacated ones must be null, as a
        // pointer left there would no longer stand for a counted reference.
        EXPECT_EQ(a.GetStorage()[a.GetCount()], nullptr);
        EXPECT_EQ(a.GetStorage()[a.GetCount() + 1], nullptr);

        TKRCountedPtrArray<TRefNode> copy;
        copy = a;
        // The test, the first array and the copy each hold n1.
        EXPECT_EQ(n[1]->GetRefCount(), 3u);
        a.SetCount(1); // drops n2 and n3 from the end
        EXPECT_EQ(n[2]->GetRefCount(), 2u);
        EXPECT_EQ(n[3]->GetRefCount(), 2u);
        copy.Clear();
        EXPECT_EQ(copy.GetStorage(), nullptr);
        EXPECT_EQ(n[1]->GetRefCount(), 2u);
        EXPECT_EQ(n[2]->GetRefCount(), 1u);
    }
    // The arrays are gone with the block, so only the test's own references remain.
    for (TRefNode* p : n)
        EXPECT_EQ(p->GetRefCount(), 1u);
    for (TRefNode* p : n)
        p->Release();
    EXPECT_EQ(deletions, 4);
}

// The slot's old element is the last holder of the new one.
TEST(CountedPtrArray, SetElemTakesTheNewReferenceFirst)
{
    int deletions = 0;
    TRefNode* outer = TRefNode::NewHolder(&deletions);
    TRefNode* inner = outer->fHeld.Get();
    TKRCountedPtrArray<TRefNode> a;
    a.Append(outer);
    // From here the array alone holds the outer node, and the outer node alone holds the inner
    // one.
    outer->Release();
    // Taking the new reference first raises inner to 2; releasing outer then deletes it and brings
    // inner back to 1. In the opposite order inner would be deleted together with outer before the
    // slot could hold it.
    a.SetElem(0, outer->fHeld.Get());
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(a[0], inner);
    EXPECT_EQ(inner->GetRefCount(), 1u);
    a.Clear();
    EXPECT_EQ(deletions, 2);

    // Shrinking the capacity below the count gives the dropped references back.
    TRefNode* kept = new TRefNode(&deletions);
    a.Append(kept);
    a.Append(kept);
    a.Append(kept);
    // One reference from the test and three from the slots; cutting to one slot returns two of
    // them.
    EXPECT_EQ(kept->GetRefCount(), 4u);
    ASSERT_TRUE(a.SetCapacity(1));
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(kept->GetRefCount(), 2u);
    a.Clear();
    kept->Release();
    EXPECT_EQ(deletions, 3);
}

TEST(ArrayIterator, WalksAndEnds)
{
    TKRArray<uint32_t> empty;
    TKRArrayIterator<uint32_t> e(empty), e2(empty);
    // 0xFFFFFFFD is the index that marks the end. An iterator on an empty array has it from the
    // start, and Next leaves it there.
    EXPECT_EQ(e.GetIndex(), 0xFFFFFFFDu);
    EXPECT_FALSE(e.NotAtEnd());
    e2.Next();
    EXPECT_TRUE(e == e2);
    e.Next();
    EXPECT_EQ(e.GetIndex(), 0xFFFFFFFDu);

    TKRArray<uint32_t> a;
    for (uint32_t v : {10u, 20u, 30u})
        a.Append(v);
    std::vector<uint32_t> seen;
    TKRArrayIterator<uint32_t> it(a);
    for (; it.NotAtEnd(); it.Next())
        seen.push_back(*it);
    EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(it.GetIndex(), 0xFFFFFFFDu);
    // The third 4-byte element lies at byte 8.
    EXPECT_EQ(it.GetOffset(), 8u) << "the offset stays on the last element";
    TKRArrayIterator<uint32_t> other(empty);
    other.Next();
    EXPECT_FALSE(it == other) << "different arrays, both at the end";

    TKRArrayValueIterator<uint32_t> ve(empty);
    EXPECT_EQ(ve.Last(), 0u);
    // Last computes count - 1, which wraps to 0xFFFFFFFF on an empty array. That differs from the
    // end mark, and the value returned is 0.
    EXPECT_EQ(ve.GetIndex(), 0xFFFFFFFFu);
    TKRArrayValueIterator<uint32_t> v(a);
    EXPECT_EQ(v.First(), 10u);
    EXPECT_EQ(v.Last(), 30u);
    EXPECT_EQ(v.Next(), 0u) << "past the end";
    std::vector<uint32_t> backwards;
    TKRArrayValueIterator<uint32_t> pos(a), begin(a);
    begin.GoToBegin();
    // The end position is one past the last element, so the loop steps back before it reads. It
    // stops once index 0 has been read and the position equals begin.
    pos.GoToEnd();
    while (pos != begin) {
        pos.StepBackward();
        backwards.push_back(pos.Current());
    }
    EXPECT_EQ(backwards, (std::vector<uint32_t>{30, 20, 10}));
    pos.GoToBegin();
    // Index 0 goes to 1, then 2, and the third step passes the last element and sets the end mark.
    pos.StepForward();
    pos.StepForward();
    pos.StepForward();
    EXPECT_EQ(pos.GetIndex(), 0xFFFFFFFDu);

    TKRArray<uint32_t> noStorage;
    TKRArrayCursor<uint32_t> c0(noStorage);
    EXPECT_EQ(c0.First(), 0u);
    EXPECT_EQ(c0.GetElement(), nullptr);
    TKRCountedPtrArray<TKRCountedObject> emptied;
    // Appending and then cutting the count to 0 leaves an empty array that still has its block.
    // The cursor then gives a non-null element address although it is at the end, so NotAtEnd must
    // decide, not the address.
    emptied.Append(nullptr);
    emptied.SetCount(0);
    TKRArrayCursor<TKRCountedObject*> c1(emptied);
    EXPECT_EQ(c1.First(), nullptr);
    EXPECT_NE(c1.GetElement(), nullptr) << "there is storage";
    EXPECT_FALSE(c1.NotAtEnd());
    TKRArrayCursor<uint32_t> c(a);
    std::vector<uint32_t> cursor;
    // The value is fetched before the end test, so x counts only while NotAtEnd holds; the one
    // fetched past the end is never stored.
    for (uint32_t x = c.First(); c.NotAtEnd(); x = c.Next())
        cursor.push_back(x);
    EXPECT_EQ(cursor, (std::vector<uint32_t>{10, 20, 30}));
}

} // namespace
