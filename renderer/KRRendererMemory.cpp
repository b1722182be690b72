/*
 * Allocates blocks that carry their own length in a small header, which lets KRRendererRealloc and
 * KRRendererBlockSize work from the pointer alone.
 */
#include "KRRendererMemory.h"

#include <cstring>

#include "KRMemMgr.h"

namespace {

constexpr int32_t kHeader = sizeof(int32_t);

uint8_t* Base(const void* block)
{
    return static_cast<uint8_t*>(const_cast<void*>(block)) - kHeader;
}

} // namespace

void* KRRendererAlloc(int32_t n)
{
    if (n < 0)
        return nullptr;
    // Widened before the header is added, so the largest n does not overflow the sum.
    uint8_t* base = static_cast<uint8_t*>(KRAllocate(static_cast<std::size_t>(n) + kHeader));
    if (!base)
        return nullptr;
    std::memcpy(base, &n, kHeader);
    return base + kHeader;
}

void* KRRendererAllocZeroed(int32_t n)
{
    void* block = KRRendererAlloc(n);
    if (block)
        KRFillBytes(0, block, n);
    return block;
}

void* KRRendererRealloc(void* block, int32_t n)
{
    // The new block comes first, so a failure leaves the old one untouched; a null block then
    // copies 0 bytes.
    void* fresh = KRRendererAlloc(n);
    if (!fresh)
        return nullptr;
    const int32_t old = KRRendererBlockSize(block);
    KRCopyMemory(fresh, block, old < n ? old : n);
    KRRendererFree(block);
    return fresh;
}

int32_t KRRendererBlockSize(const void* block)
{
    if (!block)
        return 0;
    int32_t n;
    std::memcpy(&n, Base(block), kHeader);
    return n;
}

void KRRendererFree(void* block)
{
    if (block)
        KRFree(Base(block));
}
