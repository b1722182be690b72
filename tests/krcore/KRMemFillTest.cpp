/*
 * Compares fill, copy and move routines with simple byte-by-byte models, once with the MMX flag
 * off and once with it on. Each table row pairs a routine with its model; both run through RunOnce
 * on identical guarded arenas, and the complete arenas are compared, so a stray write fails as
 * surely as a wrong byte. Moves are checked against memmove, and a last test spells out expected
 * bytes by hand. The fixture saves and restores the flag around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "KRMemFill.h"

namespace {

// Runs body once on the plain path and once on the MMX path (when the processor has
// it), restoring the flag afterwards.
class FillPaths : public testing::Test {
protected:
    void SetUp() override { fSaved = KRProcessorHasMMX(); }
    void TearDown() override { KRSetProcessorHasMMX(fSaved); }
    bool fSaved = false;
};

// The largest offset and count, 7 and 100, reach byte 107, well inside the arena.
constexpr int kArena = 160;
constexpr int kGuard = 16;
constexpr uint8_t kGuardByte = 0x5A;

using Op = void (*)(uint8_t* arena, int offset, int count);

// Both functions take the count in bytes; rows for wider elements divide it themselves, so one
// loop can drive them all.
struct Routine {
    const char* name;
    Op run;
    Op model; // the bytes the routine must leave, written byte by byte
};

// The step 7 is odd, so values repeat only after 256 bytes and a copy from a slightly wrong
// address shows up.
void SourceBytes(uint8_t* s, int n)
{
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<uint8_t>(i * 7 + 3);
}

const Routine kRoutines[] = {
    {"FillMemory32", [](uint8_t* a, int o, int n) { KRFillMemory32(0xAC1DCAFE, a + o, n); },
     [](uint8_t* a, int o, int n) {
         // Whole dwords are little-endian and the leftover bytes all get the low byte: n = 7 gives
         // FE CA 1D AC FE FE FE.
         for (int i = 0; i < n; ++i)
             a[o + i] = i < n / 4 * 4 ? static_cast<uint8_t>(0xAC1DCAFE >> (8 * (i % 4))) : 0xFE;
     }},
    {"FillDwords", [](uint8_t* a, int o, int n) { KRFillDwords(0xDECEA5ED, a + o, n / 4); },
     [](uint8_t* a, int o, int n) {
         // Leftover bytes stay untouched here: n = 7 writes one dword and leaves three guard
         // bytes.
         for (int i = 0; i < n / 4 * 4; ++i)
             a[o + i] = static_cast<uint8_t>(0xDECEA5ED >> (8 * (i % 4)));
     }},
    {"Fill16", [](uint8_t* a, int o, int n) { KRFill16(0x8001, a + o, n / 2); },
     [](uint8_t* a, int o, int n) {
         for (int i = 0; i < n / 2 * 2; ++i)
             a[o + i] = i % 2 ? 0x80 : 0x01;
     }},
    {"FillBytes", [](uint8_t* a, int o, int n) { KRFillBytes(0xC3, a + o, n); },
     [](uint8_t* a, int o, int n) { std::memset(a + o, 0xC3, n); }},
    {"CopyMemory",
     [](uint8_t* a, int o, int n) {
         uint8_t src[kArena + 8];
         SourceBytes(src, sizeof src);
         // The source shift differs from the destination's, for example 3 at offset 1, so the two
         // are misaligned relative to each other.
         KRCopyMemory(a + o, src + (o * 3) % 8, n);
     },
     [](uint8_t* a, int o, int n) {
         uint8_t src[kArena + 8];
         SourceBytes(src, sizeof src);
         for (int i = 0; i < n; ++i)
             a[o + i] = src[(o * 3) % 8 + i];
     }},
    {"CopyDwords",
     [](uint8_t* a, int o, int n) {
         uint8_t src[kArena + 8];
         SourceBytes(src, sizeof src);
         KRCopyDwords(a + o, src + (o * 5) % 8, n / 4);
     },
     [](uint8_t* a, int o, int n) {
         uint8_t src[kArena + 8];
         SourceBytes(src, sizeof src);
         for (int i = 0; i < n / 4 * 4; ++i)
             a[o + i] = src[(o * 5) % 8 + i];
     }},
};

std::vector<uint8_t> RunOnce(Op op, int offset, int count)
{
    std::vector<uint8_t> arena(kArena + 2 * kGuard + 8, kGuardByte);
    // Start the arena on an 8-byte boundary so offsets cover every alignment.
    uint8_t* base = arena.data();
    // An address ending in 5 moves up 3 and an aligned one moves 0; the 8 spare bytes in the
    // vector cover the shift.
    base += (8 - (reinterpret_cast<uintptr_t>(base) & 7)) & 7;
    op(base + kGuard, offset, count);
    return std::vector<uint8_t>(base, base + kArena + 2 * kGuard);
}

TEST_F(FillPaths, EveryRoutineMatchesItsByteModelOnBothPaths)
{
    for (const Routine& r : kRoutines) {
        for (int offset = 0; offset < 8; ++offset) {
            for (int count = -2; count <= 100; ++count) {
                // A negative count must write nothing, so the model runs with 0; memset would turn
                // -2 into a huge size.
                std::vector<uint8_t> expected = RunOnce(r.model, offset, count < 0 ? 0 : count);
                KRSetProcessorHasMMX(false);
                std::vector<uint8_t> plain = RunOnce(r.run, offset, count);
                EXPECT_EQ(plain, expected) << r.name << " plain, offset " << offset << ", count " << count;
                KRSetProcessorHasMMX(true);
                std::vector<uint8_t> mmx = RunOnce(r.run, offset, count);
                EXPECT_EQ(mmx, expected) << r.name << " mmx, offset " << offset << ", count " << count;
            }
        }
    }
}

TEST_F(FillPaths, MoveMatchesAByteWiseMoveForEveryDistance)
{
    for (bool mmx : {false, true}) {
        KRSetProcessorHasMMX(mmx);
        // A distance shorter than the count makes the ranges overlap, in both directions. Offsets
        // stay between 40 and 197, inside the 256-byte buffers.
        for (int distance = -40; distance <= 40; ++distance) {
            for (int count : {-1, 0, 1, 3, 4, 7, 10, 31, 32, 33, 64, 77}) {
                uint8_t a[256], b[256];
                SourceBytes(a, sizeof a);
                SourceBytes(b, sizeof b);
                const int from = 80;
                KRMoveMemory(a + from + distance, a + from, count);
                // memmove takes an unsigned size, so -1 must not reach it; b then stays unchanged
                // as the expected result.
                if (count > 0)
                    std::memmove(b + from + distance, b + from, count);
                EXPECT_EQ(0, std::memcmp(a, b, sizeof a))
                    << (mmx ? "mmx" : "plain") << ", distance " << distance << ", count " << count;
            }
        }
    }
}

TEST_F(FillPaths, EdgeCasesGiveTheirBytes)
{
    for (bool mmx : {false, true}) {
        KRSetProcessorHasMMX(mmx);
        alignas(8) uint8_t p[16] = {};
        KRFillMemory32(0xAC1DCAFE, p, 7);
        const uint8_t fill32[] = {0xFE, 0xCA, 0x1D, 0xAC, 0xFE, 0xFE, 0xFE, 0x00};
        EXPECT_EQ(0, std::memcmp(p, fill32, sizeof fill32));

        std::memset(p, 0, sizeof p);
        // Starting at p + 1 forces unaligned dwords; they cover bytes 1 to 12, and the zeros on
        // either side must survive.
        KRFillDwords(0xDECEA5ED, p + 1, 3);
        const uint8_t dwords[] = {0x00, 0xED, 0xA5, 0xCE, 0xDE, 0xED, 0xA5, 0xCE,
                                  0xDE, 0xED, 0xA5, 0xCE, 0xDE, 0x00};
        EXPECT_EQ(0, std::memcmp(p, dwords, sizeof dwords));

        std::memset(p, 0, sizeof p);
        KRFill16(0x8001, p, 3);
        const uint8_t fill16[] = {0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x00};
        EXPECT_EQ(0, std::memcmp(p, fill16, sizeof fill16));
    }
    EXPECT_FALSE(KRGetGlobalFlag());
}

} // namespace
