/*
 * Steps one shared state through a multiplicative sequence, seeding it from the clock unless a
 * seed was set before.
 */
#include "KRRendererRandom.h"

#include "KRPlatform.h"

namespace {

constexpr int32_t kQuotient = 127773; // (2^31 - 1) div 16807
constexpr int32_t kRemainder = 2836;  // (2^31 - 1) mod 16807
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 0x7FFFFFFF;
constexpr int32_t kFallbackSeed = 0x01234567;
// As a float this is exactly 2^-31, so the scaled state stays below 1.
constexpr float kUnitScale = 4.656613e-10f; // 1 / 2^31

int32_t g_state;
bool g_seeded;

} // namespace

int32_t KRRandomNext()
{
    if (!g_seeded) {
        const int32_t ticks = static_cast<int32_t>(KRGetTickCount());
        // Zero would never leave the cycle's edge, and large tick counts turn negative in the
        // cast; both take the fallback.
        g_state = ticks > 0 ? ticks : kFallbackSeed;
        g_seeded = true;
    }
    // Schrage: 16807 x state mod (2^31 - 1) without a 64-bit product.
    int32_t next = kMultiplier * (g_state % kQuotient) - kRemainder * (g_state / kQuotient);
    // State 127773 gives 0 - 2836, and adding the modulus yields 2147480811, which is 16807 x
    // 127773.
    if (next <= 0)
        next += kModulus;
    g_state = next;
    return g_state;
}

double KRRandomUnit()
{
    KRRandomNext();
    return g_state * static_cast<double>(kUnitScale);
}

int32_t KRRandomState() { return g_state; }

void KRRandomSetSeed(int32_t seed)
{
    g_state = seed;
    g_seeded = true;
}
