#include "KRMemFill.h"

#include <cstring>

void KRFillMemory32(void* dest, uint32_t pattern, std::size_t count)
{
    auto* d = static_cast<uint8_t*>(dest);
    std::size_t words = count / 4;
    for (std::size_t i = 0; i < words; ++i)
        std::memcpy(d + i * 4, &pattern, 4);
    for (std::size_t i = words * 4; i < count; ++i)
        d[i] = static_cast<uint8_t>(pattern >> (8 * (i & 3)));
}

void KRCopyMemory(void* dest, const void* src, std::size_t count)
{
    std::memcpy(dest, src, count);
}
