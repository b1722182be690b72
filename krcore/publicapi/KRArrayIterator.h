// Iterators over any array form (plain, counted and class arrays share the header).
// They hold the array's address and read its count at every step; they take no
// references on counted elements. The end test of every walk is the unsigned
// comparison index < count, which the end index -3 never passes.
#pragma once

#include <cstdint>

#include "KRArray.h"

// Index of an iterator at the end (not -1).
constexpr uint32_t KRArrayEndIndex = 0xFFFFFFFD;

// Position by index and byte offset; the offset stays valid when the storage moves.
template <class T> class TKRArrayIterator {
public:
    explicit TKRArrayIterator(TKRArrayHeader<T>& array) : fArray(&array) { Reset(); }

    void Reset()
    {
        fOffset = 0;
        fIndex = fArray->GetCount() > 0 ? 0 : KRArrayEndIndex;
    }

    // An iterator at the end stays there.
    TKRArrayIterator& Next()
    {
        const uint32_t next = fIndex + 1;
        if (next < fArray->GetCount()) {
            fIndex = next;
            fOffset += sizeof(T);
        } else {
            fIndex = KRArrayEndIndex;
        }
        return *this;
    }

    bool NotAtEnd() const { return fIndex < fArray->GetCount(); }

    T& Current() const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(fArray->GetStorage()) + fOffset);
    }
    T& operator*() const { return Current(); }
    T* operator->() const { return &Current(); }

    uint32_t GetIndex() const { return fIndex; }
    uint32_t GetOffset() const { return fOffset; }

    bool operator==(const TKRArrayIterator& other) const
    {
        if (fArray != other.fArray)
            return false;
        if (fArray->GetCount() == 0)
            return true;
        return fIndex == other.fIndex;
    }
    bool operator!=(const TKRArrayIterator& other) const { return !(*this == other); }

private:
    TKRArrayHeader<T>* fArray;
    uint32_t fOffset;
    uint32_t fIndex;
};

// Position by index alone; yields element values, T() (null) outside the array.
template <class T> class TKRArrayValueIterator {
public:
    explicit TKRArrayValueIterator(TKRArrayHeader<T>& array) : fArray(&array), fIndex(0) {}

    T First()
    {
        fIndex = 0;
        return ValueAt(0);
    }

    // The index keeps growing past the end.
    T Next()
    {
        ++fIndex;
        return ValueAt(fIndex);
    }

    // On an empty array the index becomes -1 and the answer is null.
    T Last()
    {
        fIndex = fArray->GetCount() - 1;
        return ValueAt(fIndex);
    }

    void GoToBegin() { fIndex = fArray->GetCount() > 0 ? 0 : KRArrayEndIndex; }
    void GoToEnd() { fIndex = KRArrayEndIndex; }

    void StepForward()
    {
        ++fIndex;
        if (!(fIndex < fArray->GetCount()))
            fIndex = KRArrayEndIndex;
    }

    void StepBackward()
    {
        if (fIndex == KRArrayEndIndex)
            fIndex = fArray->GetCount() - 1;
        else
            --fIndex;
    }

    bool NotAtEnd() const { return fIndex < fArray->GetCount(); }
    // The element at the current index; the caller keeps the index in range.
    T Current() const { return (*fArray)[fIndex]; }
    uint32_t GetIndex() const { return fIndex; }

    bool operator==(const TKRArrayValueIterator& other) const
    {
        if (fArray != other.fArray)
            return false;
        if (fArray->GetCount() == 0)
            return true;
        return fIndex == other.fIndex;
    }
    bool operator!=(const TKRArrayValueIterator& other) const { return !(*this == other); }

private:
    T ValueAt(uint32_t i) const { return i < fArray->GetCount() ? (*fArray)[i] : T(); }

    TKRArrayHeader<T>* fArray;
    uint32_t fIndex;
};

// Position by index and slot address. The address goes stale when the storage is
// reallocated: the array must not grow during a cursor walk.
template <class T> class TKRArrayCursor {
public:
    explicit TKRArrayCursor(TKRArrayHeader<T>& array) : fArray(&array), fElement(nullptr), fIndex(0)
    {
    }

    // The first slot's contents whenever there is storage, also at count 0: the
    // caller's loop tests index < count.
    T First()
    {
        fIndex = 0;
        T* storage = fArray->GetStorage();
        if (!storage)
            return T();
        fElement = storage;
        return *fElement;
    }

    T Next()
    {
        ++fIndex;
        if (fIndex < fArray->GetCount()) {
            ++fElement;
            return *fElement;
        }
        return T();
    }

    bool NotAtEnd() const { return fIndex < fArray->GetCount(); }
    T* GetElement() const { return fElement; }
    uint32_t GetIndex() const { return fIndex; }

private:
    TKRArrayHeader<T>* fArray;
    T* fElement;
    uint32_t fIndex;
};
