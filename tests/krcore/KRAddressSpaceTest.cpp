// A 32-bit Windows program has about 2 GiB of address space. The processor emulator's
// settings (tools/wine-env.sh) must leave it whole: large blocks and many medium ones
// can still be reserved, as on a machine that runs the program natively.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr SIZE_T kMiB = 1024 * 1024;

class ReservedBlocks {
public:
    ~ReservedBlocks()
    {
        for (void* p : fBlocks)
            VirtualFree(p, 0, MEM_RELEASE);
    }
    bool Reserve(SIZE_T size)
    {
        void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (p != nullptr)
            fBlocks.push_back(p);
        return p != nullptr;
    }
    std::size_t Count() const { return fBlocks.size(); }

private:
    std::vector<void*> fBlocks;
};

TEST(AddressSpace, ReservesA256MiBBlockAndAGibibyteIn16MiBPieces)
{
    ReservedBlocks blocks;
    EXPECT_TRUE(blocks.Reserve(256 * kMiB));
    int pieces = 0;
    while (pieces < 64 && blocks.Reserve(16 * kMiB))
        ++pieces;
    EXPECT_EQ(pieces, 64) << "only " << pieces * 16 << " MiB more could be reserved";
}

TEST(AddressSpace, ReservedBlocksCanBeCommittedAndUsed)
{
    // A reservation the emulator grants must also be usable memory.
    void* p = VirtualAlloc(nullptr, 64 * kMiB, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    auto* bytes = static_cast<volatile unsigned char*>(p);
    for (SIZE_T i = 0; i < 64 * kMiB; i += 4096)
        bytes[i] = static_cast<unsigned char>(i >> 12);
    bool same = true;
    for (SIZE_T i = 0; i < 64 * kMiB; i += 4096)
        same = same && bytes[i] == static_cast<unsigned char>(i >> 12);
    EXPECT_TRUE(same);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(p, &info, sizeof info), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    VirtualFree(p, 0, MEM_RELEASE);
}

} // namespace
