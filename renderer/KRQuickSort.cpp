/*
 * Sorts an array in two stages that share one element size and one swap buffer. Sort checks the
 * size, stores it for the helpers and runs SortPhase, which partitions until only small parts
 * remain; InsertionPass then finishes the nearly ordered array. The two public sorts differ only
 * in how the comparison's answer is read. Equal elements may change their relative order.
 */
#include "KRQuickSort.h"

#include <cstring>

namespace {

constexpr uint16_t kLargestElement = 256;
constexpr int32_t kStackPairs = 32;
// Parts of this many elements or fewer are left to the insertion pass.
constexpr int32_t kSmallPart = 10;

uint8_t g_swapBuffer[kLargestElement];
uint16_t g_elementSize;
int32_t g_deepestStack;

struct Part {
    uint8_t* lo;
    uint8_t* hi;
};

// Both bounds are inclusive. The part must hold at least three elements, one each for lo, m and
// hi, which the kSmallPart limit ensures.
template <class Greater> void SortPhase(uint8_t* lo, uint8_t* hi, Greater greater)
{
    const int32_t size = g_elementSize;
    Part stack[kStackPairs];
    int32_t depth = 0;
    for (;;) {
        // Dividing by size first keeps mid on an element boundary: with 12 elements the distance
        // is 11 sizes, so mid is element 5. Taking the middle keeps sorted input from splitting
        // badly.
        uint8_t* const mid = lo + (hi - lo) / size / 2 * size;
        uint8_t* const m = lo + size;
        KRSwapElements(m, mid);
        // Order lo, m and hi; the middle one is the pivot.
        if (!greater(lo, m)) {
            if (greater(m, hi)) {
                if (greater(lo, hi)) {
                    KRSwapElements(lo, hi);
                    KRSwapElements(hi, m);
                } else {
                    KRSwapElements(m, hi);
                }
            }
        } else if (greater(hi, m)) {
            if (greater(lo, hi)) {
                KRSwapElements(hi, lo);
                KRSwapElements(lo, m);
            } else {
                KRSwapElements(lo, m);
            }
        } else {
            KRSwapElements(hi, lo);
        }

        // Neither scan needs a bounds check: hi is not below the pivot and stops i, while the
        // pivot itself at m stops j. After an exchange, the swapped elements serve as the stops.
        uint8_t* i = m + size;
        uint8_t* j = hi;
        for (;;) {
            while (greater(m, i))
                i += size;
            do
                j -= size;
            while (greater(j, m));
            if (j <= i)
                break;
            KRSwapElements(i, j);
            i += size;
        }
        // The pivot moves to j, its final place, so the left part ends one element before it. If
        // both scans stopped on one element, i equals j and the pivot stays in the right part.
        KRSwapElements(m, j);

        const int32_t left = static_cast<int32_t>((j - lo) / size);
        const int32_t right = static_cast<int32_t>((hi - i) / size + 1);
        const Part leftPart{lo, j - size};
        const Part rightPart{i, hi};
        Part next = {lo, hi};
        bool pop = false;
        if (left > right) {
            if (left <= kSmallPart) {
                pop = true;
            } else if (right > kSmallPart) {
                // The larger part waits while the smaller, at most half of the current one, is
                // worked on. With at most 32767 elements the depth therefore stays well below
                // kStackPairs.
                stack[depth++] = leftPart;
                next = rightPart;
            } else {
                next = leftPart;
            }
        } else {
            if (right <= kSmallPart) {
                pop = true;
            } else if (left > kSmallPart) {
                stack[depth++] = rightPart;
                next = leftPart;
            } else {
                next = rightPart;
            }
        }
        if (depth > g_deepestStack)
            g_deepestStack = depth;
        if (pop) {
            if (depth == 0)
                return;
            next = stack[--depth];
        }
        lo = next.lo;
        hi = next.hi;
    }
}

// From the second-to-last element back to the first: each element moves up past the
// run of following elements it must come after.
template <class Greater> void InsertionPass(uint8_t* base, int32_t n, Greater greater)
{
    // Everything behind k is already in order, so the scan can stop at the first element that need
    // not precede this one. With 3, 1, 2, 5 and k = 0, j stops at 3; 1 and 2 move down and 3 lands
    // at index 2.
    const int32_t size = g_elementSize;
    for (int32_t k = n - 2; k >= 0; --k) {
        uint8_t* const at = base + k * size;
        int32_t j = k + 1;
        while (j < n && greater(at, base + j * size))
            ++j;
        if (j == k + 1)
            continue;
        std::memcpy(g_swapBuffer, at, size);
        std::memmove(at, at + size, static_cast<std::size_t>(j - k - 1) * size);
        std::memcpy(base + (j - 1) * size, g_swapBuffer, size);
    }
}

template <class Greater> void Sort(void* base, int16_t count, uint16_t size, Greater greater)
{
    // Reset before the checks, so a refused or trivial sort reports a depth of 0.
    g_deepestStack = 0;
    if (size == 0 || size > kLargestElement)
        return;
    g_elementSize = size;
    if (count <= 1)
        return;
    uint8_t* const first = static_cast<uint8_t*>(base);
    if (count > kSmallPart)
        SortPhase(first, first + (count - 1) * size, greater);
    InsertionPass(first, count, greater);
}

} // namespace

void KRSwapElements(void* a, void* b)
{
    // memcpy must not be given overlapping blocks, and the sort can ask to swap an element with
    // itself.
    if (a == b)
        return;
    std::memcpy(g_swapBuffer, a, g_elementSize);
    std::memcpy(a, b, g_elementSize);
    std::memcpy(b, g_swapBuffer, g_elementSize);
}

void KRQuickSort(void* base, int16_t count, uint16_t size, KRSortGreater greater)
{
    Sort(base, count, size, greater);
}

void KRQuickSortByWord(void* base, int16_t count, uint16_t size, KRSortGreaterWord greater)
{
    // Only the low byte counts: 0x100 reads as false, 0x101 as true.
    Sort(base, count, size,
         [greater](const void* a, const void* b) { return (greater(a, b) & 0xFF) != 0; });
}

int32_t KRQuickSortDeepestStack() { return g_deepestStack; }
