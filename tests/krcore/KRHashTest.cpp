/*
 * Exercises TKRHashMap, whose buckets hold indices into two parallel arrays of keys and values. A
 * key hashes to a bucket, the bucket's indices are searched for it, and the matching index picks
 * the value. Removal keeps the arrays dense by moving the last entry into the gap, so the bucket
 * that names the moved entry has to be renumbered. ExpectSound checks that bookkeeping after
 * changes, BucketOf exposes one bucket's indices in stored order, and Add wraps FindOrAdd for the
 * short cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRException.h"
#include "KRHash.h"

namespace {

using TUnitMap = TKRHashMap<uint16_t, uint8_t>;

// Every entry stands once, in the bucket its key hashes to; keys are unique and the
// two arrays are equally long.
template <class K, class V> void ExpectSound(const TKRHashMap<K, V>& map)
{
    const uint32_t n = map.GetCount();
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // statement.
    ASSERT_EQ(n, map.GetValues().GetCount());
    std::vector<int> seen(n, 0);
    for (uint32_t b = 0; b < map.GetBucketCount(); ++b) {
        const TKRHashBucket* bucket = map.GetBucket(b);
        ASSERT_NE(nullptr, bucket);
        for (uint32_t j = 0; j < bucket->GetCount(); ++j) {
            const uint32_t index = (*bucket)[j];
            // The bound is asserted, not just expected, because the same index is used right after
            // to read the keys and to write into seen.
            ASSERT_LT(index, n) << "bucket " << b;
            EXPECT_EQ(b, map.Hash(map.GetKeys()[index])) << "index " << index;
            ++seen[index];
        }
    }
    // A count of 0 means an entry no bucket names, which Find could not reach; 2 or more means an
    // index left behind in a bucket after a move or removal.
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(1, seen[i]) << "index " << i;
}

std::vector<uint32_t> BucketOf(const TUnitMap& map, uint16_t key)
{
    const TKRHashBucket* bucket = map.GetBucket(map.Hash(key));
    std::vector<uint32_t> indices;
    for (uint32_t j = 0; j < bucket->GetCount(); ++j)
        indices.push_back((*bucket)[j]);
    return indices;
}

uint32_t Add(TUnitMap& map, uint16_t key, uint8_t value, uint8_t* found = nullptr)
{
    // 0xEE is neither of the two answers, 0 for a new key and 1 for a present one, so a call that
    // leaves the flag unwritten shows up in the comparison.
    uint8_t f = 0xEE;
    const uint32_t i = map.FindOrAdd(key, value, &f, 1);
    if (found)
        *found = f;
    return i;
}

TEST(HashMap, NewMapHasEmptyBucketsAndTheGrowthRules)
{
    for (uint32_t buckets : {1u, 80u, 256u}) {
        TUnitMap map(buckets);
        EXPECT_EQ(buckets, map.GetBucketCount());
        EXPECT_EQ(0u, map.GetCount());
        EXPECT_EQ(0u, map.GetValues().GetCount());
        for (uint32_t b = 0; b < buckets; ++b) {
            const TKRHashBucket* bucket = map.GetBucket(b);
            ASSERT_NE(nullptr, bucket);
            EXPECT_EQ(0u, bucket->GetCount());
            // The whole flag word is compared, so an additional flag on a fresh bucket fails as
            // much as a missing one.
            EXPECT_EQ(KRArrayProportional | KRArrayZeroFill | KRArrayOwnsStorage | 0x8000,
                      bucket->GetFlags());
        }
        for (uint16_t key : {0, 1, 0x20AC, 0xFFFF})
            EXPECT_EQ(nullptr, map.Find(key, 1));
        // Proportional growth with the limits of one- and two-byte elements.
        EXPECT_EQ(KRArrayProportional | 0x20000,
                  map.GetValues().GetFlags() & (KRArrayProportional | KRArrayStepMask));
        EXPECT_EQ(KRArrayProportional | 0x10000,
                  map.GetKeys().GetFlags() & (KRArrayProportional | KRArrayStepMask));
        uint8_t found = 0xEE;
        EXPECT_EQ(0u, Add(map, 0x41, 7, &found));
        EXPECT_EQ(0, found);
    }
}

// The bucket is a remainder, so a count of zero would divide by zero; the map raises it to one,
// and then each key lands in bucket 0.
TEST(HashMap, ABucketCountOfZeroGivesOneBucket)
{
    TUnitMap map(0);
    ASSERT_EQ(1u, map.GetBucketCount());
    EXPECT_EQ(0u, map.Hash(0xFFFF));
    EXPECT_EQ(0u, Add(map, 0xFFFF, 1));
    EXPECT_EQ(1u, Add(map, 0x0001, 2));
    EXPECT_EQ(2, *map.Find(0x0001, 1));
    // This frees index 0, so key 0x0001 moves there from index 1. Both stand in the same bucket,
    // which has to lose one index and renumber the other.
    map.Remove(0xFFFF);
    EXPECT_EQ(2, *map.Find(0x0001, 1));
    ExpectSound(map);
}

TEST(HashMap, BucketIsTheByteSumModuloTheBucketCount)
{
    // For 0x20AC the bytes are 32 and 172, sum 204: 204 % 80 = 44, and 204 % 256 = 204. For 0xFFFF
    // the sum is 510, giving 30 and 254. The pair 0x0102 and 0x0201 shows that byte order does not
    // matter.
    const struct {
        uint16_t key;
        uint32_t buckets;
        uint32_t bucket;
    } cases[] = {
        {0x20AC, 80, 44}, {0x20AC, 256, 204}, {0xFFFF, 80, 30}, {0xFFFF, 256, 254},
        {0x0000, 80, 0},  {0x0102, 80, 3},    {0x0201, 80, 3},  {0x00FF, 7, 3},
    };
    for (const auto& c : cases) {
        TUnitMap map(c.buckets);
        EXPECT_EQ(c.bucket, map.Hash(c.key))
            << std::hex << c.key << " of " << std::dec << c.buckets;
        Add(map, c.key, 1);
        EXPECT_EQ(std::vector<uint32_t>{0}, BucketOf(map, c.key));
    }
    // Wider keys add all their bytes.
    TKRHashMap<uint32_t, uint8_t> wide(256);
    // 18 + 52 + 86 + 120 = 276, which wraps to bucket 20. Adding just the low two bytes would give
    // 206.
    EXPECT_EQ((0x12u + 0x34u + 0x56u + 0x78u) % 256u, wide.Hash(0x12345678u));
}

TEST(HashMap, FindOrAddNumbersInOrderAndKeepsStoredValues)
{
    TUnitMap map(80);
    const uint16_t keys[] = {0x20AC, 0x0041, 0x0152, 0x00E9, 0xFFFF, 0x0000};
    for (uint32_t k = 0; k < 6; ++k) {
        uint8_t found = 0xEE;
        EXPECT_EQ(k, Add(map, keys[k], static_cast<uint8_t>(10 + k), &found));
        EXPECT_EQ(0, found);
    }
    for (uint32_t k = 0; k < 6; ++k) {
        // Find answers with a pointer into the value array, so comparing addresses proves the
        // index as well as the value. Such a pointer is good only until the array grows or an
        // entry moves.
        EXPECT_EQ(map.GetValues().GetStorage() + k, map.Find(keys[k], 1));
        EXPECT_EQ(map.GetValues().GetStorage() + k, map.Find(keys[k], 0));
        uint8_t found = 0xEE;
        // The offered 99 must be ignored: the call returns the old index k and reports the key as
        // found.
        EXPECT_EQ(k, Add(map, keys[k], 99, &found));
        EXPECT_EQ(1, found);
        EXPECT_EQ(10 + k, *map.Find(keys[k], 1)) << "a present key keeps its value";
    }
    EXPECT_EQ(6u, map.GetCount());
    ExpectSound(map);
}

TEST(HashMap, KeysThatShareABucketAreFoundBothWays)
{
    // The first three pairs have the same byte sum of 3. The last pair has sums 1 and 81, which
    // meet only through the remainder, since 81 % 80 = 1.
    const struct {
        uint16_t a, b;
        uint32_t buckets;
    } cases[] = {
        {0x0102, 0x0201, 80}, {0x0003, 0x0300, 80}, {0x0003, 0x0300, 256}, {0x0001, 0x0051, 80}};
    for (const auto& c : cases) {
        TUnitMap map(c.buckets);
        Add(map, c.a, 1);
        Add(map, c.b, 2);
        ASSERT_EQ(map.Hash(c.a), map.Hash(c.b));
        EXPECT_EQ((std::vector<uint32_t>{0, 1}), BucketOf(map, c.a));
        for (uint8_t forward : {0, 1}) {
            ASSERT_NE(nullptr, map.Find(c.a, forward));
            ASSERT_NE(nullptr, map.Find(c.b, forward));
            EXPECT_EQ(1, *map.Find(c.a, forward));
            EXPECT_EQ(2, *map.Find(c.b, forward));
            const TKRHashBucket* bucket = map.GetBucket(map.Hash(c.a));
            // With two entries in one bucket of a fresh map, position in the bucket and index in
            // the arrays are the same number, so 0 and 1 fit either reading. A miss is -1, which
            // is why the result must be treated as signed.
            EXPECT_EQ(0, map.FindInBucket(bucket, c.a, forward));
            EXPECT_EQ(1, map.FindInBucket(bucket, c.b, forward));
            EXPECT_EQ(-1, map.FindInBucket(bucket, 0x7F7F, forward));
        }
    }
}

TEST(HashMap, RemoveAllKeepsCapacitiesAndRenumbers)
{
    TUnitMap map(4);
    // The keys 0 to 39 fit in one byte, so the sum is the key itself and the four buckets get ten
    // entries apiece, enough to make the arrays grow before they are emptied.
    for (uint16_t k = 0; k < 40; ++k)
        Add(map, k, static_cast<uint8_t>(k));
    const uint32_t valueCapacity = map.GetValues().GetCapacity();
    const uint32_t keyCapacity = map.GetKeys().GetCapacity();
    std::vector<uint32_t> bucketCapacities;
    for (uint32_t b = 0; b < 4; ++b)
        bucketCapacities.push_back(map.GetBucket(b)->GetCapacity());

    map.RemoveAll();
    EXPECT_EQ(0u, map.GetCount());
    EXPECT_EQ(0u, map.GetValues().GetCount());
    for (uint16_t k = 0; k < 40; ++k)
        EXPECT_EQ(nullptr, map.Find(k, 1));
    EXPECT_EQ(valueCapacity, map.GetValues().GetCapacity());
    EXPECT_EQ(keyCapacity, map.GetKeys().GetCapacity());
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(0u, map.GetBucket(b)->GetCount());
        EXPECT_EQ(bucketCapacities[b], map.GetBucket(b)->GetCapacity());
    }
    // Numbering starts again at 0, though key 33 had index 33 before.
    EXPECT_EQ(0u, Add(map, 33, 1));
    ExpectSound(map);
}

TEST(HashMap, RemoveMovesTheLastEntryIntoTheFreedIndex)
{
    // a and c share bucket 0 of 2 (even byte sums), b is in bucket 1.
    const uint16_t a = 0x0002, b = 0x0001, c = 0x0004;
    TUnitMap map(2);
    Add(map, a, 10);
    Add(map, b, 11);
    Add(map, c, 12);
    // Before this, bucket 0 holds {0, 2} and bucket 1 holds {1}. Removing a frees index 0, c moves
    // there from index 2, and bucket 0 must end as {0}; a leftover 2 would point past the end of
    // the arrays.
    map.Remove(a);
    ExpectSound(map);
    EXPECT_EQ(2u, map.GetCount());
    EXPECT_EQ(nullptr, map.Find(a, 1));
    EXPECT_EQ(map.GetValues().GetStorage() + 0, map.Find(c, 1));
    EXPECT_EQ(12, *map.Find(c, 1));
    EXPECT_EQ(map.GetValues().GetStorage() + 1, map.Find(b, 1));
    EXPECT_EQ(11, *map.Find(b, 1));
    EXPECT_EQ((std::vector<uint32_t>{0}), BucketOf(map, c));
    // The slot the removal freed reads as zero again.
    EXPECT_EQ(0u, map.GetBucket(0)->GetStorage()[1]);
    EXPECT_EQ(2u, Add(map, 0x0006, 13));
    ExpectSound(map);

    // Removing the highest index moves nothing.
    map.Remove(0x0006);
    EXPECT_EQ(2u, map.GetCount());
    EXPECT_EQ(0u, static_cast<uint32_t>(map.Find(c, 1) - map.GetValues().GetStorage()));
    EXPECT_EQ(1u, static_cast<uint32_t>(map.Find(b, 1) - map.GetValues().GetStorage()));
    ExpectSound(map);
}

TEST(HashMap, RemovingAnAbsentKeyChangesNothing)
{
    // An empty map covers the case where the bucket to search has no indices at all.
    TUnitMap empty(8);
    empty.Remove(5);
    EXPECT_EQ(0u, empty.GetCount());

    TUnitMap map(8);
    Add(map, 1, 1);
    Add(map, 9, 2); // same bucket as 1
    // 17 shares bucket 1 with both stored keys, so the search runs through real candidates and
    // misses. 2 and 0xFFFF (510 % 8 = 6) hash to empty buckets.
    for (uint16_t absent : {17, 2, 0xFFFF})
        map.Remove(absent);
    EXPECT_EQ(2u, map.GetCount());
    EXPECT_EQ(1, *map.Find(1, 1));
    EXPECT_EQ(2, *map.Find(9, 1));
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), BucketOf(map, 1));
}

// The map against a plain model, through a long mixed run of additions and removals.
TEST(HashMap, MixedAdditionsAndRemovalsMatchAModel)
{
    // Five buckets for up to 97 keys give long buckets, so removals often hit the middle of one
    // and moves often cross between buckets.
    TUnitMap map(5);
    std::map<uint16_t, uint8_t> model;
    // The fixed seed makes the sequence the same on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const uint16_t key = static_cast<uint16_t>((seed >> 8) % 97);
        const uint8_t value = static_cast<uint8_t>(seed >> 24);
        if ((seed >> 20) % 3 == 0) {
            map.Remove(key);
            model.erase(key);
        } else {
            uint8_t found = 0xEE;
            // The search direction alternates with the step; the result must not depend on it,
            // because keys are unique.
            map.FindOrAdd(key, value, &found, static_cast<uint8_t>(step & 1));
            EXPECT_EQ(model.count(key) ? 1 : 0, found);
            // emplace leaves a present key's value alone, which is the same rule FindOrAdd
            // follows, so the two stay comparable. It has to come after the check of found, which
            // needs the model as it was before the addition.
            model.emplace(key, value);
        }
        if (step % 100 == 0)
            ExpectSound(map);
    }
    ExpectSound(map);
    ASSERT_EQ(model.size(), map.GetCount());
    for (uint16_t key = 0; key < 97; ++key) {
        const uint8_t* v = map.Find(key, 1);
        if (model.count(key)) {
            ASSERT_NE(nullptr, v) << key;
            EXPECT_EQ(model[key], *v) << key;
        } else {
            EXPECT_EQ(nullptr, v) << key;
        }
    }
}

TEST(HashMap, ReserveSetsCapacitiesAndNeverDropsEntries)
{
    TUnitMap map(4);
    ASSERT_TRUE(map.Reserve(40));
    // The room is spread over the buckets with one to spare: 40 / 4 + 1 = 11. Reserve(0) below
    // gives 0 / 4 + 1 = 1 for an empty bucket.
    for (uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(11u, map.GetBucket(b)->GetCapacity());
    EXPECT_EQ(40u, map.GetValues().GetCapacity());
    EXPECT_EQ(40u, map.GetKeys().GetCapacity());

    for (uint16_t k = 0; k < 20; ++k)
        Add(map, static_cast<uint16_t>(k * 4), static_cast<uint8_t>(k)); // all in bucket 0
    // Asking for less than is stored shrinks the empty buckets, but bucket 0 keeps its 20 entries,
    // which had already outgrown the 11 reserved.
    ASSERT_TRUE(map.Reserve(0));
    EXPECT_EQ(20u, map.GetCount());
    EXPECT_EQ(20u, map.GetBucket(0)->GetCount());
    EXPECT_EQ(1u, map.GetBucket(1)->GetCapacity());
    for (uint16_t k = 0; k < 20; ++k)
        EXPECT_EQ(k, *map.Find(static_cast<uint16_t>(k * 4), 1));
    ExpectSound(map);
}

TEST(HashMap, AMissingBucketIsABadParameter)
{
    TUnitMap map(4);
    try {
        map.FindInBucket(nullptr, 1, 1);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrBadParameter, e.GetCode());
        // The reported source position is part of what is checked, so a raise from another place
        // fails even with the same code.
        EXPECT_STREQ("krcore/include/KRHash", e.GetSourceFile());
        EXPECT_EQ(330, e.GetLine());
    }
}

// Maps keyed by address with counted values: a stored value holds one reference.
class TCounted : public TKRCountedObject {};

TEST(HashMap, CountedValuesAreReleasedOnRemovalAndKeptWhenMoved)
{
    using TObjectMap = TKRHashMap<const void*, TKRCountedPtr<TCounted>>;
    // A new object starts with one reference, which the test keeps until the final loop; counts of
    // 2 below are that one plus the map's.
    TCounted* objects[3] = {new TCounted, new TCounted, new TCounted};
    {
        TObjectMap map(16);
        for (TCounted* o : objects) {
            uint8_t found = 0;
            // The temporary pointer adds a reference and drops it at the end of the statement, so
            // what remains is the stored copy's.
            map.FindOrAdd(o, TKRCountedPtr<TCounted>(o), &found, 1);
            EXPECT_EQ(0, found);
        }
        for (TCounted* o : objects)
            EXPECT_EQ(2u, o->GetRefCount());
        ASSERT_NE(nullptr, map.Find(objects[2], 1));
        EXPECT_EQ(objects[2], map.Find(objects[2], 1)->Get());

        map.Remove(objects[0]); // objects[2] moves into index 0
        // The removed value must be released at once, and the moved one must end at 2: a move that
        // copied without releasing the old slot would leave 3.
        EXPECT_EQ(1u, objects[0]->GetRefCount());
        EXPECT_EQ(2u, objects[1]->GetRefCount());
        EXPECT_EQ(2u, objects[2]->GetRefCount());
        EXPECT_EQ(map.GetValues().GetStorage() + 0, map.Find(objects[2], 1));
        EXPECT_EQ(objects[2], map.Find(objects[2], 1)->Get());
        ExpectSound(map);

        map.Remove(objects[1]); // the last entry: nothing moves
        EXPECT_EQ(1u, objects[1]->GetRefCount());
        EXPECT_EQ(2u, objects[2]->GetRefCount());
    }
    // Destroying the map drops what it still held.
    EXPECT_EQ(1u, objects[2]->GetRefCount());
    for (TCounted* o : objects)
        EXPECT_EQ(0u, o->Release());
}

} // namespace
