// Times one mixed pattern of allocations and frees through the memory manager, through
// the process heap and through the C run time's malloc: a working set of 10,000 live
// blocks of 8 to 512 bytes, each step freeing one random live block and allocating a
// new one of random size in its place. The pattern is drawn once, before any timing,
// so every allocator replays exactly the same steps.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "KRBenchTiming.h"
#include "KRMemFill.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"

namespace {

constexpr int kLive = 10000;
constexpr int kSteps = 3000000;
constexpr int kRuns = 5;
constexpr uint32_t kMinSize = 8;
constexpr uint32_t kMaxSize = 512;

struct Step {
    uint16_t slot;
    uint16_t size;
};

using krbench::Median;
using krbench::Now;

// A small fixed generator, so the pattern is the same on every machine.
uint32_t Next(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

uint16_t RandomSize(uint32_t& state)
{
    return uint16_t(kMinSize + Next(state) % (kMaxSize - kMinSize + 1));
}

struct Allocator {
    const char* name;
    void* (*allocate)(std::size_t);
    void (*free)(void*);
};

// The manager as the allocation operators use it: every new block gets the new-object
// fill and every freed pool block the freed fill.
void* ManagerAllocate(std::size_t size) { return KRNewBlock(size); }
void ManagerFree(void* p) { KRFree(p); }
void* HeapAllocate(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void HeapRelease(void* p) { HeapFree(GetProcessHeap(), 0, p); }
void* CAllocate(std::size_t size) { return std::malloc(size); }
void CFree(void* p) { std::free(p); }

const Allocator kAllocators[] = {
    {"KRAllocate/KRFree (with fills)", ManagerAllocate, ManagerFree},
    {"HeapAlloc/HeapFree (process heap)", HeapAllocate, HeapRelease},
    {"malloc/free", CAllocate, CFree},
};

// One run: build the working set, replay the steps, free what is left. Each new block
// has its first byte touched so that no allocator gets away without a usable block.
double Run(const Allocator& a, const std::vector<uint16_t>& initial, const std::vector<Step>& steps,
           std::vector<void*>& live, uint32_t& checksum)
{
    const double t0 = Now();
    for (int i = 0; i < kLive; ++i) {
        auto* p = static_cast<uint8_t*>(a.allocate(initial[i]));
        p[0] = uint8_t(i);
        live[i] = p;
    }
    for (const Step& s : steps) {
        checksum += *static_cast<uint8_t*>(live[s.slot]);
        a.free(live[s.slot]);
        auto* p = static_cast<uint8_t*>(a.allocate(s.size));
        p[0] = uint8_t(s.size);
        live[s.slot] = p;
    }
    for (int i = 0; i < kLive; ++i)
        a.free(live[i]);
    return Now() - t0;
}

} // namespace

int main()
{
    KRInitPlatform();
    uint32_t state = 0x2545F491;
    std::vector<uint16_t> initial(kLive);
    for (uint16_t& size : initial)
        size = RandomSize(state);
    std::vector<Step> steps(kSteps);
    for (Step& s : steps) {
        s.slot = uint16_t(Next(state) % kLive);
        s.size = RandomSize(state);
    }
    std::vector<void*> live(kLive);

    std::printf("%d live blocks of %u-%u bytes, %d free+allocate steps, median of %d runs\n", kLive,
                kMinSize, kMaxSize, kSteps, kRuns);
    std::printf("processor flag (MMX fills): %s\n", KRProcessorHasMMX() ? "on" : "off");
    const int count = int(sizeof(kAllocators) / sizeof(kAllocators[0]));
    std::vector<std::vector<double>> times(count);
    uint32_t checksum = 0;
    // Runs interleaved, so a slow phase of the machine hits every allocator alike.
    for (int run = 0; run < kRuns; ++run)
        for (int i = 0; i < count; ++i)
            times[i].push_back(Run(kAllocators[i], initial, steps, live, checksum));
    std::vector<double> medians;
    for (int i = 0; i < count; ++i) {
        medians.push_back(Median(times[i]));
        std::printf("%-36s %8.3f s  %6.1f ns per step\n", kAllocators[i].name, medians[i],
                    medians[i] * 1e9 / (kSteps + kLive));
    }
    std::printf("ratio HeapAlloc / KRAllocate: %.2f\n", medians[1] / medians[0]);
    std::printf("ratio malloc / KRAllocate:    %.2f\n", medians[2] / medians[0]);
    std::printf("(checksum %u)\n", checksum);
    KRShutdownPlatform();
    return 0;
}
