// A fixed number of elements on the heap, shared by reference counting. The block
// never grows, shrinks or copies; owners address its elements through the storage
// pointer directly.
#pragma once

#include <cstdint>
#include <new>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRMemFill.h"
#include "KRMemMgr.h"

template <class T> class TKRCountedBlock : public TKRSMPCountedObject {
public:
    // count elements, each constructed as zero; zeroFill clears every byte as well.
    TKRCountedBlock(int32_t count, uint8_t zeroFill) : fStorage(nullptr), fCount(count)
    {
        // A negative count or one whose byte size does not fit 32 bits would make the
        // storage smaller than the count says.
        if (count < 0)
            KR_THROW(KRErrBadParameter);
        if (static_cast<uint32_t>(count) > INT32_MAX / sizeof(T))
            KR_THROW(KRErrOutOfMemory);
        const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
        fStorage = static_cast<T*>(KRAllocate(bytes));
        if (!fStorage)
            return;
        for (int32_t i = 0; i < count; ++i)
            new (static_cast<void*>(fStorage + i)) T();
        if (zeroFill)
            KRFillMemory32(0, fStorage, static_cast<int32_t>(bytes));
    }
    TKRCountedBlock(const TKRCountedBlock&) = delete;
    TKRCountedBlock& operator=(const TKRCountedBlock&) = delete;

    // Reached through Release only.
    ~TKRCountedBlock() override
    {
        if (fStorage) {
            for (int32_t i = 0; i < fCount; ++i)
                fStorage[i].~T();
        }
        KRFree(fStorage);
    }

    T* GetStorage() const { return fStorage; }
    int32_t GetCount() const { return fCount; }

private:
    T* fStorage;
    int32_t fCount;
};

// Empties the cell, then fills it with a new block of count elements, handing the
// block's first reference to the cell. A failure leaves the cell null.
template <class T>
TKRCountedPtr<TKRCountedBlock<T>>* KRNewCountedBlock(TKRCountedPtr<TKRCountedBlock<T>>* cell,
                                                     int32_t count, uint8_t zeroFill)
{
    TKRCountedPtrOut<TKRCountedBlock<T>> out(cell);
    return out.AdoptNew(new TKRCountedBlock<T>(count, zeroFill));
}
