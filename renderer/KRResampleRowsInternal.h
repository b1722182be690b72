// What the resampler's roads share: steps, the work blocks and the channel walk.
#pragma once

#include <cmath>
#include <cstdint>

#include "KRRendererMemory.h"

namespace KRResample {

// A 16.16 step from a float ratio, rounded to the nearest 1/65536.
inline int32_t Step(int32_t num, int32_t den)
{
    if (den <= 0)
        return 0;
    const float ratio = static_cast<float>(num) / static_cast<float>(den);
    return static_cast<int32_t>(std::lround(static_cast<double>(ratio) * 65536.0));
}

// The interpolating roads' step; a single destination pixel sits on the first source one.
inline int32_t EdgeStep(int32_t src, int32_t dst) { return dst > 1 ? Step(src - 1, dst - 1) : 0; }

// Work blocks freed when the road returns or an allocation raises.
class CBlocks {
public:
    CBlocks() = default;
    CBlocks(const CBlocks&) = delete;
    CBlocks& operator=(const CBlocks&) = delete;
    ~CBlocks()
    {
        for (int i = 0; i < fCount; ++i)
            KRRendererFree(fBlocks[i]);
    }
    // Null when the block was not had.
    template <class T> T* Get(int32_t count)
    {
        void* p = KRRendererAlloc(static_cast<int32_t>(sizeof(T)) * count);
        if (p)
            fBlocks[fCount++] = p;
        return static_cast<T*>(p);
    }

private:
    void* fBlocks[24] = {};
    int fCount = 0;
};

inline uint8_t* ChannelOf(uint32_t* pixels, int c)
{
    return reinterpret_cast<uint8_t*>(pixels) + c;
}
inline const uint8_t* ChannelOf(const uint32_t* pixels, int c)
{
    return reinterpret_cast<const uint8_t*>(pixels) + c;
}

} // namespace KRResample
