// Hash maps with a fixed number of buckets. Each bucket lists entry indices; the
// entries lie in two dense parallel class arrays, entry i being key i and value i.
// Removing an entry moves the last one into its place, so an index stays valid
// until the next removal. Keys are hashed by the sum of their bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRErrors.h"
#include "KRException.h"

// Where a lookup reports a bucket that could not be made.
constexpr const char* KRHashFile = "krcore/include/KRHash";
constexpr int32_t KRHashMissingBucketLine = 330;

using TKRHashBucket = TKRArray<uint32_t>;

// Buckets and values. Only a base: the destructor is not virtual, so it is protected
// and a map is always destroyed through its own type.
template <class K, class V> class TKRHashCommon {
public:
    // The bucket table starts zero-filled with proportional growth (a pointer array's
    // limit is 0x8000); a bucket that cannot be made throws, and the buckets made
    // before it are freed. A count of 0 would leave the hash nothing to divide by: such
    // a map gets one bucket.
    explicit TKRHashCommon(uint32_t bucketCount) : fBucketTable(bucketCount ? bucketCount : 1, true)
    {
        bucketCount = fBucketTable.GetCount();
        fBucketCount = bucketCount;
        try {
            for (uint32_t i = 0; i < bucketCount; ++i)
                fBucketTable.SetElem(i, new TKRHashBucket);
        } catch (...) {
            DeleteBuckets();
            throw;
        }
    }
    TKRHashCommon(const TKRHashCommon&) = delete;
    TKRHashCommon& operator=(const TKRHashCommon&) = delete;

    // Room for count entries. Never shrinks an array below what it holds, so no
    // entry is lost; stops at the first step that fails.
    virtual bool Reserve(uint32_t count)
    {
        const uint32_t perBucket = count / fBucketCount + 1;
        for (uint32_t i = 0; i < fBucketCount; ++i) {
            TKRHashBucket* bucket = fBucketTable[i];
            if (bucket && !bucket->SetCapacity(AtLeastCount(perBucket, *bucket)))
                return false;
        }
        return fValues.SetCapacity(AtLeastCount(count, fValues));
    }

    // Empties the map; every capacity stays.
    virtual void RemoveAll()
    {
        fValues.SetCount(0);
        for (uint32_t i = 0; i < fBucketCount; ++i)
            if (TKRHashBucket* bucket = fBucketTable[i])
                bucket->SetCount(0);
    }

    // The byte sum of the key as it lies in memory, modulo the bucket count.
    virtual uint32_t Hash(const K& key) const
    {
        unsigned char bytes[sizeof(K)];
        std::memcpy(bytes, &key, sizeof(K));
        uint32_t sum = 0;
        for (unsigned char b : bytes)
            sum += b;
        return sum % fBucketCount;
    }

    uint32_t GetBucketCount() const { return fBucketCount; }
    // Null only when the bucket could not be made.
    const TKRHashBucket* GetBucket(uint32_t i) const { return fBucketTable[i]; }
    // Entry i's value is element i.
    const TKRClassArray<V>& GetValues() const { return fValues; }

protected:
    ~TKRHashCommon() { DeleteBuckets(); }

    void DeleteBuckets()
    {
        for (uint32_t i = 0; i < fBucketCount; ++i) {
            delete fBucketTable[i];
            fBucketTable.SetElem(i, nullptr);
        }
    }

    template <class A> static uint32_t AtLeastCount(uint32_t capacity, const A& array)
    {
        return capacity < array.GetCount() ? array.GetCount() : capacity;
    }

    uint32_t fBucketCount = 0;
    TKRArray<TKRHashBucket*> fBucketTable;
    TKRClassArray<V> fValues;
};

// Final: the destructor is not virtual, so nothing may be destroyed as a map but a map.
template <class K, class V> class TKRHashMap final : public TKRHashCommon<K, V> {
public:
    explicit TKRHashMap(uint32_t bucketCount) : TKRHashCommon<K, V>(bucketCount) {}
    ~TKRHashMap() = default;

    bool Reserve(uint32_t count) override
    {
        if (!TKRHashCommon<K, V>::Reserve(count))
            return false;
        return fKeys.SetCapacity(this->AtLeastCount(count, fKeys));
    }

    void RemoveAll() override
    {
        fKeys.SetCount(0);
        TKRHashCommon<K, V>::RemoveAll();
    }

    // The entry of key among the indices of one bucket, or -1. A nonzero forward
    // searches from the bucket's first position, zero from its last.
    int32_t FindInBucket(const TKRHashBucket* bucket, const K& key, uint8_t forward) const
    {
        if (!bucket)
            KRThrow(KRErrBadParameter, KRHashFile, KRHashMissingBucketLine);
        const int32_t n = static_cast<int32_t>(bucket->GetCount());
        if (forward) {
            for (int32_t j = 0; j < n; ++j)
                if (fKeys[(*bucket)[j]] == key)
                    return static_cast<int32_t>((*bucket)[j]);
        } else {
            for (int32_t j = n - 1; j >= 0; --j)
                if (fKeys[(*bucket)[j]] == key)
                    return static_cast<int32_t>((*bucket)[j]);
        }
        return -1;
    }

    // The stored value of key, valid until the next addition or removal; null when
    // the key is absent.
    V* Find(const K& key, uint8_t forward) const
    {
        const int32_t i = FindInBucket(this->fBucketTable[this->Hash(key)], key, forward);
        return i < 0 ? nullptr : this->fValues.GetStorage() + i;
    }

    // The index of key's entry. A present key keeps its value (*found = 1); an absent
    // one is added with value at the next index (*found = 0).
    uint32_t FindOrAdd(const K& key, const V& value, uint8_t* found, uint8_t forward)
    {
        TKRHashBucket* bucket = this->fBucketTable[this->Hash(key)];
        const int32_t present = FindInBucket(bucket, key, forward);
        if (present >= 0) {
            *found = 1;
            return static_cast<uint32_t>(present);
        }
        // The arrays grow without limit; a failed allocation throws from the memory
        // manager, so returning means all three appends happened.
        const uint32_t i = this->fValues.GetCount();
        this->fValues.Append(value);
        fKeys.Append(key);
        bucket->Append(i);
        *found = 0;
        return i;
    }

    // Removes key's entry when present; the last entry takes its index.
    void Remove(const K& key)
    {
        TKRHashBucket* bucket = this->fBucketTable[this->Hash(key)];
        if (!bucket)
            return;
        const uint32_t n = bucket->GetCount();
        uint32_t j = 0;
        while (j < n && !(fKeys[(*bucket)[j]] == key))
            ++j;
        if (j == n)
            return;
        const uint32_t r = (*bucket)[j];
        if (j != n - 1)
            bucket->SetElem(j, (*bucket)[n - 1]);
        bucket->RemoveElements(n - 1, 1);

        const uint32_t last = fKeys.GetCount() - 1;
        if (r != last) {
            fKeys[r] = fKeys[last];
            this->fValues[r] = this->fValues[last];
            TKRHashBucket* moved = this->fBucketTable[this->Hash(fKeys[r])];
            for (uint32_t p = 0; p < moved->GetCount(); ++p) {
                if ((*moved)[p] == last) {
                    moved->SetElem(p, r);
                    break;
                }
            }
        }
        fKeys.SetCount(last);
        this->fValues.SetCount(last);
    }

    uint32_t GetCount() const { return fKeys.GetCount(); }
    // Entry i's key is element i.
    const TKRClassArray<K>& GetKeys() const { return fKeys; }

private:
    TKRClassArray<K> fKeys;
};
