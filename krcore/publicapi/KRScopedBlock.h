// The one owner of a memory-manager block inside a scope: the block is freed on every
// way out (an early return, an error, an exception) unless it was handed on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRMemMgr.h"

class TKRScopedBlock {
public:
    TKRScopedBlock() = default;
    // A new block of size bytes (null for 0); raises KRErrOutOfMemory like KRAllocate.
    explicit TKRScopedBlock(std::size_t size) : fBlock(KRAllocate(size)) {}
    ~TKRScopedBlock() { KRFree(fBlock); }
    TKRScopedBlock(const TKRScopedBlock&) = delete;
    TKRScopedBlock& operator=(const TKRScopedBlock&) = delete;
    TKRScopedBlock(TKRScopedBlock&& other) noexcept : fBlock(other.fBlock)
    {
        other.fBlock = nullptr;
    }
    TKRScopedBlock& operator=(TKRScopedBlock&& other) noexcept
    {
        if (this != &other) {
            Reset(other.fBlock);
            other.fBlock = nullptr;
        }
        return *this;
    }

    void* Get() const { return fBlock; }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(fBlock); }
    // Frees what it held and takes block over.
    void Reset(void* block = nullptr)
    {
        if (block != fBlock) {
            KRFree(fBlock);
            fBlock = block;
        }
    }
    // Hands the block on; the owner is empty afterwards.
    void* Release()
    {
        void* block = fBlock;
        fBlock = nullptr;
        return block;
    }

private:
    void* fBlock = nullptr;
};
