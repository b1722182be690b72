// The scratch file: made at the first write, regions of freed tiles used again and joined,
// a failed write keeping nothing taken, and the file gone with the object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "sharedimplementation/ScratchFile.h"
#include "support/KRFailingFile.h"
#include "support/KRTempFolder.h"

namespace {

std::vector<uint8_t> Bytes(uint32_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

} // namespace

TEST(ScratchFile, MadeAtTheFirstWriteAndGoneWithTheObject)
{
    KRTempFolder folder;
    TKRCountedPtr<TKRScratchFile> scratch;
    TKRScratchFile::Create(scratch, folder.Path());
    EXPECT_FALSE(scratch->IsMade());
    EXPECT_TRUE(folder.Names().empty());
    uint32_t offset = 99;
    const std::vector<uint8_t> bytes = Bytes(100, 3);
    ASSERT_EQ(scratch->Write(bytes.data(), 100, offset), KRNoErr);
    EXPECT_EQ(offset, 0u);
    EXPECT_TRUE(scratch->IsMade());
    EXPECT_EQ(folder.Names().size(), 1u);
    std::vector<uint8_t> back(100);
    ASSERT_EQ(scratch->Read(offset, back.data(), 100), KRNoErr);
    EXPECT_EQ(back, bytes);
    EXPECT_NE(scratch->Read(50, back.data(), 100), KRNoErr) << "past what was written";
    scratch = nullptr;
    EXPECT_TRUE(folder.Names().empty());
}

TEST(ScratchFile, FreedRegionsAreUsedFirstAndJoined)
{
    KRTempFolder folder;
    TKRCountedPtr<TKRScratchFile> scratch;
    TKRScratchFile::Create(scratch, folder.Path());
    uint32_t at[4];
    for (uint8_t i = 0; i < 4; ++i) {
        const std::vector<uint8_t> bytes = Bytes(64, i);
        ASSERT_EQ(scratch->Write(bytes.data(), 64, at[i]), KRNoErr);
        EXPECT_EQ(at[i], 64u * i);
    }
    scratch->Free(at[1], 64);
    scratch->Free(at[2], 64);
    EXPECT_EQ(scratch->CountFreeRegions(), 1u) << "neighbours join";
    EXPECT_EQ(scratch->CountFreeBytes(), 128u);

    // A smaller region fits into the hole, the rest of it stays free.
    uint32_t offset = 0;
    const std::vector<uint8_t> small = Bytes(32, 9);
    ASSERT_EQ(scratch->Write(small.data(), 32, offset), KRNoErr);
    EXPECT_EQ(offset, 64u);
    EXPECT_EQ(scratch->CountFreeBytes(), 96u);
    // One too large for the hole goes to the end.
    const std::vector<uint8_t> large = Bytes(200, 1);
    ASSERT_EQ(scratch->Write(large.data(), 200, offset), KRNoErr);
    EXPECT_EQ(offset, 256u);
    std::vector<uint8_t> back(64);
    ASSERT_EQ(scratch->Read(at[3], back.data(), 64), KRNoErr);
    EXPECT_EQ(back, Bytes(64, 3)) << "the neighbours' bytes stay";

    // A free region at the end shortens the used part.
    scratch->Free(256, 200);
    EXPECT_EQ(scratch->GetEnd(), 256u);
}

TEST(ScratchFile, AFailedWriteKeepsNothingTaken)
{
    KRTempFolder folder;
    auto* file = new KRFailingFile;
    file->SetPathName((folder / "scratch.tmp").c_str(), false);
    TKRCountedPtr<TKRScratchFile> scratch;
    TKRScratchFile::CreateOnFile(scratch, file);
    const std::vector<uint8_t> bytes = Bytes(64, 5);
    uint32_t offset = 0;
    ASSERT_EQ(scratch->Write(bytes.data(), 64, offset), KRNoErr);
    file->failWriteAt = file->writes + 1;
    EXPECT_EQ(scratch->Write(bytes.data(), 64, offset), KRErrDiskFull);
    EXPECT_EQ(offset, KRNoScratchOffset);
    EXPECT_EQ(scratch->GetEnd(), 64u);
    EXPECT_EQ(scratch->CountFreeRegions(), 0u);
    scratch = nullptr;
    EXPECT_FALSE(file->Exists()) << "the file went with the scratch file";
    file->Release();
}
