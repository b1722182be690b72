// An array that grows and shrinks at its end only and never moves its elements: they
// live in pages of 2^shift elements, each a counted block, found through a fixed
// table of page pointers. A copy shares the pages of its source.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedBlock.h"
#include "KRErrors.h"
#include "KRException.h"

template <class T> class TKRPagedArray {
public:
    using Page = TKRCountedBlock<T>;

    // count elements in the pages they need; at most 2^indexBits elements in all.
    TKRPagedArray(int32_t count, uint32_t indexBits, uint32_t pageShift, uint8_t zeroFill)
        : fIndexBits(indexBits), fPageShift(pageShift), fPageMask((1u << pageShift) - 1),
          fZeroFill(zeroFill), fCount(0), fPages(TableSize(indexBits, pageShift)),
          fPageStorage(TableSize(indexBits, pageShift), true)
    {
        if (count < 0 || static_cast<uint32_t>(count) > Capacity())
            KR_THROW(KRErrIndexOutOfRange);
        if (fPages.GetCount() != TableSize(indexBits, pageShift) ||
            fPageStorage.GetCount() != TableSize(indexBits, pageShift))
            KR_THROW(KRErrOutOfMemory);
        if (count > 0) {
            const uint32_t last = static_cast<uint32_t>(count - 1) >> fPageShift;
            for (uint32_t p = 0; p <= last; ++p)
                AddPage(p);
        }
        fCount = count;
    }

    // Shares every page of other; only the counts are separate from then on.
    TKRPagedArray(const TKRPagedArray& other)
        : fIndexBits(other.fIndexBits), fPageShift(other.fPageShift), fPageMask(other.fPageMask),
          fZeroFill(other.fZeroFill), fCount(other.fCount)
    {
        fPages = other.fPages;
        fPageStorage = other.fPageStorage;
        if (fPages.GetCount() != other.fPages.GetCount() ||
            fPageStorage.GetCount() != other.fPageStorage.GetCount())
            KR_THROW(KRErrOutOfMemory);
    }
    TKRPagedArray& operator=(const TKRPagedArray&) = delete;

    // The page-storage table goes first, then the pages with their references.
    ~TKRPagedArray() = default;

    // Refused with KRErrIndexOutOfRange when the array already holds 2^indexBits
    // elements: the page table has no entry for a further page.
    void Append(const T& x)
    {
        if (static_cast<uint32_t>(fCount) >= Capacity())
            KR_THROW(KRErrIndexOutOfRange);
        const uint32_t p = static_cast<uint32_t>(fCount) >> fPageShift;
        if (!fPageStorage[p])
            AddPage(p);
        fPageStorage[p][static_cast<uint32_t>(fCount) & fPageMask] = x;
        fCount += 1;
    }

    // Gives a page back when its first element goes. Refused with KRErrIndexOutOfRange
    // on an empty array.
    void RemoveLast()
    {
        if (fCount <= 0)
            KR_THROW(KRErrIndexOutOfRange);
        fCount -= 1;
        if ((static_cast<uint32_t>(fCount) & fPageMask) == 0) {
            const uint32_t p = static_cast<uint32_t>(fCount) >> fPageShift;
            fPages.SetElem(p, nullptr);
            fPageStorage.SetElem(p, nullptr);
        }
    }

    int32_t GetCount() const { return fCount; }
    uint32_t GetIndexBits() const { return fIndexBits; }
    uint32_t GetPageShift() const { return fPageShift; }
    uint32_t GetPageMask() const { return fPageMask; }
    uint8_t GetZeroFill() const { return fZeroFill; }
    // Element i by page and slot, unchecked: the owner keeps i below the count.
    T& operator[](int32_t i) const
    {
        return fPageStorage[static_cast<uint32_t>(i) >> fPageShift]
                           [static_cast<uint32_t>(i) & fPageMask];
    }
    const TKRCountedPtrArray<Page>& GetPages() const { return fPages; }
    const TKRArray<T*>& GetPageStorage() const { return fPageStorage; }

private:
    static uint32_t TableSize(uint32_t indexBits, uint32_t pageShift)
    {
        // Beyond 31 index bits the count could not be signed 32 bits; the shift must
        // leave at least one page.
        if (indexBits > 31 || pageShift > indexBits)
            KR_THROW(KRErrBadParameter);
        return 1u << (indexBits - pageShift);
    }
    uint32_t Capacity() const { return 1u << fIndexBits; }

    void AddPage(uint32_t p)
    {
        TKRCountedPtr<Page> page;
        KRNewCountedBlock<T>(&page, static_cast<int32_t>(fPageMask + 1), fZeroFill);
        fPages.SetElem(p, page);
        fPageStorage.SetElem(p, page->GetStorage());
    }

    uint32_t fIndexBits;
    uint32_t fPageShift;
    uint32_t fPageMask;
    uint8_t fZeroFill;
    int32_t fCount;
    TKRCountedPtrArray<Page> fPages;
    TKRArray<T*> fPageStorage;
};
