// A growable array of class objects: elements are constructed in place when they
// enter, assigned through their own assignment, destroyed in place when they leave,
// and relocated as raw bytes (so an element must not point into itself). Same
// header, flags word and growth rule as the plain arrays; never zero-filled.
#pragma once

#include <cstdint>
#include <new>

#include "KRArray.h"
#include "KRException.h"

// Where AppendNew reports an array that cannot grow.
constexpr const char* KRClassArrayFile = "krcore/publicapi/KRClassArray";
constexpr int32_t KRClassArrayAppendNewLine = 965;

template <class T> class TKRClassArray : public TKRArrayHeader<T> {
public:
    TKRClassArray()
    {
        Init(0, 0, 1);
        this->SetProportionalGrowth();
    }
    TKRClassArray(const TKRClassArray& other)
    {
        if (Init(0, 0, other.GetGrowStep()))
            *this = other;
    }
    ~TKRClassArray()
    {
        FreeStorage();
        this->fFlags &= ~KRArrayOwnsStorage;
    }

    // Called only on an array that holds nothing: overwrites the header.
    bool Init(uint32_t count, uint32_t capacity, uint32_t step)
    {
        this->fStorage = nullptr;
        this->fCount = this->fCapacity = this->fFlags = 0;
        if (count > capacity)
            return false;
        this->fFlags = KRArrayOwnsStorage | (step & KRArrayStepMask);
        if (!SetCapacity(capacity))
            return false;
        if (!SetCount(count)) {
            this->fFlags &= ~KRArrayOwnsStorage;
            return false;
        }
        return true;
    }

    void FreeStorage()
    {
        if (!(this->fFlags & KRArrayOwnsStorage))
            return;
        SetCount(0);
        if (this->fFlags & KRArrayFixedStorage)
            return;
        SetCapacity(0);
    }

    bool SetCapacity(uint32_t n)
    {
        if (n == this->fCapacity)
            return true;
        if (this->fFlags & KRArrayFixedStorage)
            return false;
        const std::size_t bytes = KRArrayByteSize(n, sizeof(T));
        if (n < this->fCount) {
            const uint32_t count = this->fCount;
            this->fCount = n;
            DestroyElements(this->fStorage + n, count - n);
        }
        T* fresh = nullptr;
        if (bytes) {
            fresh = static_cast<T*>(KRAllocate(bytes));
            if (!fresh)
                return false;
            if (this->fStorage && this->fCount)
                KRCopyMemory(static_cast<void*>(fresh), static_cast<const void*>(this->fStorage),
                             static_cast<std::size_t>(this->fCount) * sizeof(T));
        }
        T* previous = this->fStorage;
        this->fStorage = fresh;
        this->fCapacity = n;
        KRFree(previous);
        return true;
    }

    bool SetCount(uint32_t n)
    {
        if (n < this->fCount) {
            const uint32_t count = this->fCount;
            this->fCount = n;
            DestroyElements(this->fStorage + n, count - n);
        }
        if (n > this->fCapacity && !SetCapacity(n))
            return false;
        if (n > this->fCount) {
            const T model = T();
            ConstructElements(this->fStorage + this->fCount, n - this->fCount, model);
        }
        this->fCount = n;
        return true;
    }

    bool AddCount(uint32_t n)
    {
        const uint32_t m = KRArrayAddSizes(this->fCount, n);
        if (m > this->fCapacity) {
            const uint32_t step = this->GetGrowStep();
            if (step == 0)
                return false;
            if (!SetCapacity(KRArrayRoundUp(m, step)))
                return false;
        }
        if (m > this->fCount) {
            const T model = T();
            ConstructElements(this->fStorage + this->fCount, m - this->fCount, model);
        }
        this->fCount = m;
        return true;
    }

    bool Append(const T& x)
    {
        // x may be one of our own elements, which growing would move.
        if (Contains(&x)) {
            const T copy(x);
            return Append(copy);
        }
        if (!GrowForOne())
            return false;
        ConstructElements(this->fStorage + this->fCount, 1, x);
        ++this->fCount;
        return true;
    }

    T* AppendNew()
    {
        if (!GrowForOne())
            KRThrow(KRErrOutOfMemory, KRClassArrayFile, KRClassArrayAppendNewLine);
        T* slot = this->fStorage + this->fCount;
        ::new (static_cast<void*>(slot)) T();
        ++this->fCount;
        return slot;
    }

    bool InsertAt(uint32_t i, const T& x)
    {
        if (Contains(&x)) {
            const T copy(x);
            return InsertAt(i, copy);
        }
        const uint32_t count = this->fCount;
        if (i > count) {
            if (!AddCount(KRArrayAddSizes(i - count, 1)))
                return false;
            SetElem(i, x);
            return true;
        }
        if (!GrowForOne())
            return false;
        this->MoveSlots(i + 1, i, count - i);
        try {
            ConstructElements(this->fStorage + i, 1, x);
        } catch (...) {
            // Close the gap again: the array is as it was.
            this->MoveSlots(i, i + 1, count - i);
            throw;
        }
        ++this->fCount;
        return true;
    }

    void RemoveElements(uint32_t i, uint32_t n)
    {
        const uint32_t count = this->fCount;
        if (n == 0 || i > count)
            return;
        if (n > count - i)
            n = count - i;
        DestroyElements(this->fStorage + i, n);
        this->MoveSlots(i, i + n, count - i - n);
        this->fCount = count - n;
    }

    void SetElem(uint32_t i, const T& x) { this->fStorage[i] = x; }
    void GetElem(uint32_t i, T& v) const { v = this->fStorage[i]; }

    TKRClassArray& operator=(const TKRClassArray& other)
    {
        if (&other == this)
            return *this;
        if (other.fFlags & KRArrayProportional)
            this->SetProportionalGrowth();
        if (!SetCount(other.fCount))
            return *this;
        for (uint32_t i = 0; i < other.fCount; ++i)
            this->fStorage[i] = other.fStorage[i];
        return *this;
    }

    void Swap(TKRClassArray& other) { this->SwapHeader(other); }

    // Copy-constructs n elements from x in ascending order. If a constructor throws,
    // the ones already built are destroyed again before the exception goes on.
    static void ConstructElements(T* p, uint32_t n, const T& x)
    {
        uint32_t built = 0;
        try {
            for (; built < n; ++built)
                ::new (static_cast<void*>(p + built)) T(x);
        } catch (...) {
            DestroyElements(p, built);
            throw;
        }
    }

    // Runs the destructors of n elements in ascending order; frees nothing.
    static void DestroyElements(T* p, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            p[i].~T();
    }

private:
    bool Contains(const T* p) const
    {
        return this->fStorage && p >= this->fStorage && p < this->fStorage + this->fCount;
    }

    // Room for one more element. A stored step of 0 grows by one slot, as the plain
    // arrays do, so nothing is ever built past the capacity.
    bool GrowForOne()
    {
        if (this->fCount < this->fCapacity)
            return true;
        uint32_t step = this->GetGrowStep();
        if (step == 0)
            step = 1;
        return SetCapacity(KRArrayAddSizes(this->fCapacity, step));
    }
};
