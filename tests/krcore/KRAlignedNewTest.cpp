// Objects aligned beyond the memory manager's 4 bytes come out aligned through every
// form of new, and aligned SSE loads of them work: the compiler must not take a block
// for 16-byte aligned when it is not.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRObject.h"

namespace {

struct alignas(16) Vector4 {
    __m128 lanes;
    float extra[3];
};

// A core class aligned beyond a block: its class-level operators must honour it.
class alignas(16) TCoreVector : public TKRObject {
public:
    __m128 lanes;
};

template <class T> bool Aligned(const T* p, std::size_t alignment = alignof(T))
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// An aligned load and store (movaps): a fault on a misaligned address.
float SumThroughSSE(__m128* slot)
{
    const __m128 v = _mm_load_ps(reinterpret_cast<const float*>(slot));
    _mm_store_ps(reinterpret_cast<float*>(slot), _mm_add_ps(v, v));
    float out[4];
    _mm_storeu_ps(out, _mm_load_ps(reinterpret_cast<const float*>(slot)));
    return out[0] + out[1] + out[2] + out[3];
}

TEST(AlignedNew, EveryFormOfNewGivesA16AlignedObject)
{
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ == 4, "plain new promises what a block gives");
    // Several sizes and interleavings, so that blocks start at every 4-byte phase.
    std::vector<void*> padding;
    for (int round = 0; round < 8; ++round) {
        padding.push_back(KRAllocate(4 + 4 * round));

        Vector4* one = new Vector4;
        ASSERT_TRUE(Aligned(one));
        one->lanes = _mm_set1_ps(1.0f);
        EXPECT_EQ(8.0f, SumThroughSSE(&one->lanes));
        delete one;

        Vector4* many = new Vector4[3];
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Aligned(&many[i]));
            many[i].lanes = _mm_set1_ps(float(i));
            EXPECT_EQ(8.0f * i, SumThroughSSE(&many[i].lanes));
        }
        delete[] many;

        Vector4* quiet = new (std::nothrow) Vector4;
        ASSERT_NE(nullptr, quiet);
        EXPECT_TRUE(Aligned(quiet));
        delete quiet;
        Vector4* quietMany = new (std::nothrow) Vector4[2];
        ASSERT_NE(nullptr, quietMany);
        EXPECT_TRUE(Aligned(quietMany));
        delete[] quietMany;

        TCoreVector* core = new TCoreVector;
        ASSERT_TRUE(Aligned(core));
        core->lanes = _mm_set1_ps(2.0f);
        EXPECT_EQ(16.0f, SumThroughSSE(&core->lanes));
        delete core;
        TCoreVector* cores = new TCoreVector[2];
        EXPECT_TRUE(Aligned(&cores[1]));
        delete[] cores;

        // The library's allocations of such types go the same way.
        std::vector<Vector4> vector(5);
        for (Vector4& v : vector)
            EXPECT_TRUE(Aligned(&v));
        std::unique_ptr<Vector4> owned = std::make_unique<Vector4>();
        EXPECT_TRUE(Aligned(owned.get()));
    }
    for (void* p : padding)
        KRFree(p);
}

TEST(AlignedNew, AnyPowerOfTwoIsHonoured)
{
    for (std::size_t alignment = 1; alignment <= (std::size_t(1) << 20); alignment <<= 1) {
        void* p = operator new(100, std::align_val_t(alignment));
        EXPECT_TRUE(Aligned(static_cast<uint8_t*>(p), alignment)) << alignment;
        // Filled like any new object.
        EXPECT_EQ(0xFE, static_cast<uint8_t*>(p)[0]) << alignment;
        operator delete(p, std::align_val_t(alignment));
    }
    struct alignas(131072) Huge {
        uint8_t bytes[8];
    };
    Huge* huge = new Huge;
    EXPECT_TRUE(Aligned(huge));
    delete huge;
    // An alignment that is no power of two is refused.
    EXPECT_THROW(KRNewAlignedBlock(16, 24), TKRException);
}

} // namespace
