// Growable arrays. Every form shares one four-word header (count, capacity, flags,
// storage) and one flags word that holds the growth policy and the storage switches.
// TKRArray<T> and TKRValueArray<T> hold plain elements moved as bytes;
// TKRCountedPtrArray<T> holds one reference per non-null element. Failures are
// answered with false; an allocation failure arrives as the memory manager's
// KRErrOutOfMemory, and so does a size whose byte count would not fit 32 bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "KRCountedPtrHelper.h"
#include "KRMemFill.h"
#include "KRMemMgr.h"
#include "KRObject.h"

// The flags word.
constexpr uint32_t KRArrayStepMask = 0x07FFFFFF;      // step, or limit with proportional growth
constexpr uint32_t KRArrayFixedStorage = 0x08000000;  // storage never reallocated or freed
constexpr uint32_t KRArrayZeroFill = 0x10000000;      // new and vacated slots read as zero
constexpr uint32_t KRArrayOwnsStorage = 0x20000000;   // set by Init, cleared at destruction
constexpr uint32_t KRArrayProportional = 0x80000000u; // step = a fifth of the count plus one
constexpr uint32_t KRArrayHighBits = 0xF8000000u;     // kept when the step bits are rewritten

// Largest growth step of a proportional array: 128 KiB of elements.
constexpr uint32_t KRArrayGrowLimit(std::size_t elementSize)
{
    return static_cast<uint32_t>(0x20000 / elementSize);
}

// The growth step for an array of count elements with this flags word.
inline uint32_t KRArrayGrowStep(uint32_t count, uint32_t flags)
{
    const uint32_t stored = flags & KRArrayStepMask;
    if (!(flags & KRArrayProportional))
        return stored;
    // The single-precision 0.2, widened: slightly above a fifth.
    const double fifth = static_cast<double>(0.2f);
    const uint32_t step = static_cast<uint32_t>(static_cast<double>(count) * fifth) + 1;
    return step < stored ? step : stored;
}

// Raises KRErrOutOfMemory: a size beyond what 32 bits can address was asked for.
[[noreturn]] void KRArraySizeOverflow();

// a + b, or KRErrOutOfMemory when the sum wraps.
inline uint32_t KRArrayAddSizes(uint32_t a, uint32_t b)
{
    if (b > UINT32_MAX - a)
        KRArraySizeOverflow();
    return a + b;
}

// n elements' byte size, or KRErrOutOfMemory when it does not fit 32 bits.
inline std::size_t KRArrayByteSize(uint32_t n, std::size_t elementSize)
{
    if (n > UINT32_MAX / elementSize)
        KRArraySizeOverflow();
    return static_cast<std::size_t>(n) * elementSize;
}

// m rounded up to a multiple of step (step > 0), checked against wrapping.
inline uint32_t KRArrayRoundUp(uint32_t m, uint32_t step)
{
    if (m % step == 0)
        return m;
    const uint64_t rounded = (static_cast<uint64_t>(m) / step + 1) * step;
    if (rounded > UINT32_MAX)
        KRArraySizeOverflow();
    return static_cast<uint32_t>(rounded);
}

// The header all array forms share, class arrays included.
template <class T> class TKRArrayHeader : public TKRObject {
public:
    uint32_t GetCount() const { return fCount; }
    uint32_t GetCapacity() const { return fCapacity; }
    uint32_t GetFlags() const { return fFlags; }
    T* GetStorage() const { return fStorage; }
    T& operator[](uint32_t i) const { return fStorage[i]; }
    uint32_t GetGrowStep() const { return KRArrayGrowStep(fCount, fFlags); }
    // Growth by a fixed step of elements from now on, proportional growth off.
    void SetFixedGrowStep(uint32_t step)
    {
        fFlags = (fFlags & KRArrayHighBits & ~KRArrayProportional) | (step & KRArrayStepMask);
    }

protected:
    // Exchanges all four header fields; each form offers it for its own type only.
    void SwapHeader(TKRArrayHeader& other)
    {
        TKRArrayHeader t = *this;
        *this = other;
        other = t;
    }

    TKRArrayHeader() : fCount(0), fCapacity(0), fFlags(0), fStorage(nullptr) {}
    TKRArrayHeader(const TKRArrayHeader&) = default;
    TKRArrayHeader& operator=(const TKRArrayHeader&) = default;
    ~TKRArrayHeader() = default;

    // Growth word of the default constructors: proportional, the type's limit.
    void SetProportionalGrowth()
    {
        fFlags = (fFlags & KRArrayHighBits) | KRArrayProportional | KRArrayGrowLimit(sizeof(T));
    }

    void MoveSlots(uint32_t to, uint32_t from, uint32_t n)
    {
        if (n)
            std::memmove(static_cast<void*>(fStorage + to),
                         static_cast<const void*>(fStorage + from),
                         static_cast<std::size_t>(n) * sizeof(T));
    }

    void ZeroSlots(uint32_t from, uint32_t n)
    {
        if (n)
            KRFillMemory32(0, fStorage + from, static_cast<int32_t>(n * sizeof(T)));
    }

    // The start every form's Init shares: an empty header with these flags, then room for
    // capacity elements with count of them in use. Self supplies SetCapacity and SetCount.
    template <class Self>
    bool InitHeader(Self& self, uint32_t count, uint32_t capacity, uint32_t flags)
    {
        fStorage = nullptr;
        fCount = fCapacity = fFlags = 0;
        if (count > capacity)
            return false;
        fFlags = flags;
        if (!self.SetCapacity(capacity))
            return false;
        if (!self.SetCount(count)) {
            fFlags &= ~KRArrayOwnsStorage;
            return false;
        }
        return true;
    }

    // Room for m elements, the capacity rounded up to the growth step; a step of 0
    // cannot grow.
    template <class Self> bool GrowToHold(Self& self, uint32_t m)
    {
        if (m <= fCapacity)
            return true;
        const uint32_t step = GetGrowStep();
        if (step == 0)
            return false;
        return self.SetCapacity(KRArrayRoundUp(m, step));
    }

    // Counts one more slot at the end; with a step of 0 the capacity grows by exactly one.
    template <class Self> bool AddSlot(Self& self)
    {
        if (fCount == fCapacity && !self.SetCapacity(KRArrayAddSizes(fCapacity, GetGrowStep())))
            return false;
        return self.SetCount(KRArrayAddSizes(fCount, 1));
    }

    // The part of a copy that is not about elements: other's growth kind when it is
    // proportional, and its count. False when there is nothing to copy into.
    template <class Self> bool MatchForCopy(Self& self, const TKRArrayHeader& other)
    {
        if (&other == this)
            return false;
        if (other.fFlags & KRArrayProportional)
            SetProportionalGrowth();
        return self.SetCount(other.fCount);
    }

    // Allocates n slots and copies keep elements from the old storage; returns null
    // for a capacity of 0 (the caller frees the old storage either way).
    T* Reallocate(uint32_t n, uint32_t keep)
    {
        const std::size_t bytes = KRArrayByteSize(n, sizeof(T));
        if (bytes == 0)
            return nullptr;
        T* fresh = static_cast<T*>(KRAllocate(bytes));
        if (fresh && fStorage && keep)
            KRCopyMemory(static_cast<void*>(fresh), static_cast<const void*>(fStorage),
                         static_cast<std::size_t>(keep) * sizeof(T));
        return fresh;
    }

    uint32_t fCount;
    uint32_t fCapacity;
    uint32_t fFlags;
    T* fStorage;
};

// The two plain forms; Derived supplies SetCapacity and SetElem.
template <class T, class Derived> class TKRPlainArrayBase : public TKRArrayHeader<T> {
    static_assert(std::is_trivially_copyable<T>::value, "plain arrays move elements as bytes");

public:
    bool Init(uint32_t count, uint32_t capacity, uint32_t step, bool zeroFill)
    {
        return this->InitHeader(self(), count, capacity,
                                KRArrayOwnsStorage | (step & KRArrayStepMask) |
                                    (zeroFill ? KRArrayZeroFill : 0));
    }

    void FreeStorage()
    {
        if (!(this->fFlags & KRArrayOwnsStorage))
            return;
        if (this->fFlags & KRArrayFixedStorage)
            SetCount(0);
        else
            self().SetCapacity(0);
    }

    // Grows the capacity to exactly n when needed; a shrinking count clears nothing.
    bool SetCount(uint32_t n)
    {
        if (n > this->fCapacity && !self().SetCapacity(n))
            return false;
        this->fCount = n;
        return true;
    }

    bool AddCount(uint32_t n)
    {
        const uint32_t m = KRArrayAddSizes(this->fCount, n);
        if (!this->GrowToHold(self(), m))
            return false;
        this->fCount = m;
        return true;
    }

    bool Append(T value)
    {
        if (!this->AddSlot(self()))
            return false;
        self().SetElem(this->fCount - 1, value);
        return true;
    }

    bool InsertAt(uint32_t index, T value)
    {
        const uint32_t count = this->fCount;
        if (index > count) {
            if (!AddCount(KRArrayAddSizes(index - count, 1)))
                return false;
            self().SetElem(index, value);
            return true;
        }
        if (!AddCount(1))
            return false;
        if (count > index) {
            this->MoveSlots(index + 1, index, count - index);
            if (this->fFlags & KRArrayZeroFill)
                this->ZeroSlots(index, 1);
        }
        self().SetElem(index, value);
        return true;
    }

    void Swap(Derived& other) { this->SwapHeader(other); }

    // Removes through the end when the range runs past it; never shrinks storage.
    void RemoveElements(uint32_t index, uint32_t n)
    {
        const uint32_t count = this->fCount;
        if (n == 0 || index > count)
            return;
        if (n > count - index)
            n = count - index;
        this->MoveSlots(index, index + n, count - index - n);
        if (this->fFlags & KRArrayZeroFill)
            this->ZeroSlots(count - n, n);
        SetCount(count - n);
    }

protected:
    TKRPlainArrayBase() = default;
    ~TKRPlainArrayBase() = default;

    void CopyFrom(const TKRPlainArrayBase& other)
    {
        if (this->MatchForCopy(self(), other) && other.fCount)
            KRCopyMemory(this->fStorage, other.fStorage,
                         static_cast<std::size_t>(other.fCount) * sizeof(T));
    }

    // TKRArray keeps every slot of the old capacity, TKRValueArray only the elements in
    // use; with zero-fill the slots past those read as zero.
    template <bool KeepEverySlot> bool ResizeStorage(uint32_t n)
    {
        const uint32_t old = this->fCapacity;
        if (n == old)
            return true;
        if (this->fFlags & KRArrayFixedStorage)
            return false;
        KRArrayByteSize(n, sizeof(T));
        if (n < this->fCount)
            this->fCount = n;
        T* fresh = this->Reallocate(n, KeepEverySlot ? (old < n ? old : n) : this->fCount);
        if (n != 0 && !fresh)
            return false;
        T* previous = this->fStorage;
        this->fStorage = fresh;
        this->fCapacity = n;
        const uint32_t kept = KeepEverySlot ? old : this->fCount;
        if ((this->fFlags & KRArrayZeroFill) && n > kept)
            this->ZeroSlots(kept, n - kept);
        KRFree(previous);
        return true;
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

// Pointers and 32-bit values; reallocation keeps every slot of the old capacity.
template <class T> class TKRArray : public TKRPlainArrayBase<T, TKRArray<T>> {
public:
    TKRArray()
    {
        this->Init(0, 0, 1, true);
        this->SetProportionalGrowth();
    }
    // count elements, all zero with zeroFill.
    TKRArray(uint32_t count, bool zeroFill)
    {
        this->Init(count, count, 0, zeroFill);
        this->SetProportionalGrowth();
    }
    TKRArray(const TKRArray&) = delete;
    ~TKRArray()
    {
        this->FreeStorage();
        this->fFlags &= ~KRArrayOwnsStorage;
    }

    TKRArray& operator=(const TKRArray& other)
    {
        this->CopyFrom(other);
        return *this;
    }

    void SetElem(uint32_t i, T value) { this->fStorage[i] = value; }

    bool SetCapacity(uint32_t n) { return this->template ResizeStorage<true>(n); }
};

// Value records; reallocation keeps only the elements in use.
template <class T> class TKRValueArray : public TKRPlainArrayBase<T, TKRValueArray<T>> {
public:
    TKRValueArray()
    {
        this->Init(0, 0, 1, true);
        this->SetProportionalGrowth();
    }
    TKRValueArray(uint32_t count, bool zeroFill)
    {
        this->Init(count, count, 0, zeroFill);
        this->SetProportionalGrowth();
    }
    TKRValueArray(const TKRValueArray& other)
    {
        if (this->Init(0, 0, other.GetGrowStep(), true))
            this->CopyFrom(other);
    }
    ~TKRValueArray()
    {
        this->FreeStorage();
        this->fFlags &= ~KRArrayOwnsStorage;
    }

    TKRValueArray& operator=(const TKRValueArray& other)
    {
        this->CopyFrom(other);
        return *this;
    }

    void SetElem(uint32_t i, const T& value)
    {
        if (sizeof(T) <= 8)
            this->fStorage[i] = value;
        else
            KRCopyMemory(this->fStorage + i, &value, sizeof(T));
    }

    bool SetCapacity(uint32_t n) { return this->template ResizeStorage<false>(n); }
};

// Pointers to counted objects, one reference per non-null element. Slots from the
// count to the capacity are always null.
template <class T> class TKRCountedPtrArray : public TKRArrayHeader<T*> {
public:
    TKRCountedPtrArray()
    {
        if (Init(0, 0, 1))
            this->fFlags |= KRArrayZeroFill;
        this->SetProportionalGrowth();
    }
    // count null elements.
    explicit TKRCountedPtrArray(uint32_t count)
    {
        if (Init(count, count, 0))
            this->fFlags |= KRArrayZeroFill;
        this->SetProportionalGrowth();
    }
    // Fixed-step growth.
    TKRCountedPtrArray(uint32_t count, uint32_t capacity, uint32_t step)
    {
        if (Init(count, capacity, step))
            this->fFlags |= KRArrayZeroFill;
    }
    TKRCountedPtrArray(const TKRCountedPtrArray&) = delete;
    ~TKRCountedPtrArray()
    {
        Clear();
        this->fFlags &= ~KRArrayOwnsStorage;
    }

    bool Init(uint32_t count, uint32_t capacity, uint32_t step)
    {
        return this->InitHeader(*this, count, capacity,
                                KRArrayOwnsStorage | (step & KRArrayStepMask));
    }

    void Swap(TKRCountedPtrArray& other) { this->SwapHeader(other); }

    // Releases every element and gives the storage back.
    void Clear()
    {
        if (!(this->fFlags & KRArrayOwnsStorage))
            return;
        for (uint32_t i = 0; i < this->fCount; ++i)
            SetElem(i, nullptr);
        SetCount(0);
        if (!(this->fFlags & KRArrayFixedStorage))
            SetCapacity(0);
    }

    bool SetCapacity(uint32_t n)
    {
        const uint32_t old = this->fCapacity;
        if (n == old)
            return true;
        if (this->fFlags & KRArrayFixedStorage)
            return false;
        KRArrayByteSize(n, sizeof(T*));
        // Elements that would fall outside the storage give their references back
        // first, so no reference is lost and the count never exceeds the capacity.
        if (n < this->fCount)
            SetCount(n);
        T** fresh = this->Reallocate(n, old < n ? old : n);
        if (n != 0 && !fresh)
            return false;
        T** previous = this->fStorage;
        this->fStorage = fresh;
        this->fCapacity = n;
        if (n > old)
            this->ZeroSlots(old, n - old);
        KRFree(previous);
        return true;
    }

    bool SetCount(uint32_t n)
    {
        for (uint32_t i = this->fCount; i > n; --i)
            SetElem(i - 1, nullptr);
        if (n > this->fCapacity && !SetCapacity(n))
            return false;
        this->fCount = n;
        return true;
    }

    // The new element's reference is taken before the old one is released: the old
    // element may be the last holder of the new one.
    bool SetElem(uint32_t i, T* p)
    {
        T* old = this->fStorage[i];
        if (old == p)
            return true;
        if (p)
            p->AddRef();
        this->fStorage[i] = p;
        if (old)
            old->Release();
        return true;
    }

    // The caller's cell is emptied, then receives element i with its own reference.
    bool GetElem(uint32_t i, TKRCountedPtr<T>* target) const
    {
        TKRCountedPtrOut<T> out(target);
        out.Assign(this->fStorage[i]);
        return true;
    }

    bool Append(T* p)
    {
        if (!this->AddSlot(*this))
            return false;
        return SetElem(this->fCount - 1, p);
    }

    bool InsertAt(uint32_t index, T* p)
    {
        const uint32_t count = this->fCount;
        if (index > count) {
            if (!AddCount(KRArrayAddSizes(index - count, 1)))
                return false;
            return SetElem(index, p);
        }
        if (!AddCount(1))
            return false;
        if (count > index) {
            this->MoveSlots(index + 1, index, count - index);
            // Its reference moved up with the element.
            this->fStorage[index] = nullptr;
        }
        return SetElem(index, p);
    }

    bool RemoveElements(uint32_t index, uint32_t n)
    {
        const uint32_t count = this->fCount;
        if (n == 0 || index > count)
            return true;
        if (n > count - index)
            n = count - index;
        for (uint32_t i = index; i < index + n; ++i)
            if (this->fStorage[i])
                this->fStorage[i]->Release();
        this->MoveSlots(index, index + n, count - index - n);
        this->ZeroSlots(count - n, n);
        this->fCount = count - n;
        return true;
    }

    bool AddCount(uint32_t n)
    {
        const uint32_t m = KRArrayAddSizes(this->fCount, n);
        if (!this->GrowToHold(*this, m))
            return false;
        this->fCount = m;
        return true;
    }

    // One reference taken per element; replaced elements released.
    TKRCountedPtrArray& operator=(const TKRCountedPtrArray& other)
    {
        if (this->MatchForCopy(*this, other))
            for (uint32_t i = 0; i < other.fCount; ++i)
                SetElem(i, other.fStorage[i]);
        return *this;
    }
};
