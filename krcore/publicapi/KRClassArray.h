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
        return this->InitHeader(*this, count, capacity,
                                KRArrayOwnsStorage | (step & KRArrayStepMask));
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
        KRArrayByteSize(n, sizeof(T));
        if (n < this->fCount)
            DropFrom(n);
        T* fresh = this->Reallocate(n, this->fCount);
        if (n != 0 && !fresh)
            return false;
        T* previous = this->fStorage;
        this->fStorage = fresh;
        this->fCapacity = n;
        KRFree(previous);
        return true;
    }

    bool SetCount(uint32_t n)
    {
        if (n < this->fCount)
            DropFrom(n);
        if (n > this->fCapacity && !SetCapacity(n))
            return false;
        BuildUpTo(n);
        return true;
    }

    bool AddCount(uint32_t n)
    {
        const uint32_t m = KRArrayAddSizes(this->fCount, n);
        if (!this->GrowToHold(*this, m))
            return false;
        BuildUpTo(m);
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
        if (this->MatchForCopy(*this, other))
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
    // Counts n elements, the ones past it destroyed (the count drops first).
    void DropFrom(uint32_t n)
    {
        const uint32_t count = this->fCount;
        this->fCount = n;
        DestroyElements(this->fStorage + n, count - n);
    }

    // Default-constructs the elements from the count up to m (room for them exists),
    // then counts m.
    void BuildUpTo(uint32_t m)
    {
        if (m > this->fCount) {
            const T model = T();
            ConstructElements(this->fStorage + this->fCount, m - this->fCount, model);
        }
        this->fCount = m;
    }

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
