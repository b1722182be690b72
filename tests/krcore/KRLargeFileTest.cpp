/*
 * Checks a file wrapper with 64-bit sizes and positions by driving a real file in a temporary
 * folder past 4 GiB and back to ten bytes. A path goes into an IKRFile, that object goes to
 * SetFile, and Open follows before length, position, read or write calls succeed. Several checks
 * start from the position an earlier one left, so their order matters. A second test covers the
 * permission check SetFile makes against the disk.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "KRLargeFile.h"
#include "support/KRTempFolder.h"

namespace {

std::string PathOf(IKRFile* f)
{
    TKRDynamicString s;
    f->GetPathName(s);
    return std::string(s.GetCString(), s.GetByteLength());
}

TEST(LargeFile, SizesAndPositionsBeyondFourGiB)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "big.bin", ""));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName((tmp / "big.bin").c_str(), false);
    TKRCountedPtr<IKRLargeFile> large;
    KRNewLargeFile(&large);
    // Closed: nothing moves and the disk is not touched.
    uint64_t size = 7, position = 7;
    EXPECT_EQ(large->SetLength(5), KRErrBadFormat);
    EXPECT_EQ(large->SetPosition(5, 0), KRErrBadFormat);
    EXPECT_EQ(large->GetSize(size), KRErrBadFormat);
    // Size started at 7, so 0 shows that a failed GetSize still clears its output.
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(large->SetFile(file), KRNoErr);
    ASSERT_EQ(large->Open(), KRNoErr);
    const uint64_t fourGiB = 4294967296ull;
    ASSERT_EQ(large->SetLength(fourGiB), KRNoErr);
    ASSERT_EQ(large->GetSize(size), KRNoErr);
    EXPECT_EQ(size, fourGiB);
    ASSERT_EQ(large->GetPosition(position), KRNoErr);
    EXPECT_EQ(position, fourGiB);

    // Origins 0, 1 and 2 count from the start, the current position and the end. The last row
    // depends on the one before: fourGiB - 1 less 100 is fourGiB - 101.
    struct Case {
        int64_t offset;
        int32_t origin;
        uint64_t position;
    } cases[] = {
        {3000000000ll, 0, 3000000000ull},
        {0xFFFFFFFFll, 0, 0xFFFFFFFFull},
        {-1, 2, fourGiB - 1},
        {-100, 1, fourGiB - 101},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(large->SetPosition(c.offset, c.origin), KRNoErr) << c.offset;
        ASSERT_EQ(large->GetPosition(position), KRNoErr);
        EXPECT_EQ(position, c.position) << c.offset;
    }
    uint32_t n = 0;
    ASSERT_EQ(large->SetPosition(3000000000ll, 0), KRNoErr);
    ASSERT_EQ(large->Write("Q", 1, &n), KRNoErr);
    // The one-byte write moved the position on by one, so stepping back one reads the same byte.
    ASSERT_EQ(large->SetPosition(-1, 1), KRNoErr);
    char c = 0;
    ASSERT_EQ(large->Read(&c, 1, &n), KRNoErr);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(large->ReservedC(), KRNoErr);
    ASSERT_EQ(large->SetLength(10), KRNoErr);
    ASSERT_EQ(large->GetSize(size), KRNoErr);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(large->Close(), KRNoErr);

    // The file it hands out names the wrapped file.
    TKRCountedPtr<IKRFile> back;
    ASSERT_EQ(large->GetFile(&back), KRNoErr);
    ASSERT_NE(back.Get(), nullptr);
    EXPECT_NE(back.Get(), file.Get());
    EXPECT_EQ(PathOf(back), tmp / "big.bin");
    EXPECT_EQ(large->SetFile(nullptr), KRErrBadParameter);
}

TEST(LargeFile, SetFileChecksThePermission)
{
    KRTempFolder tmp;
    ASSERT_TRUE(KRWriteWholeFile(tmp / "ro.bin", "x"));
    ASSERT_TRUE(SetFileAttributesA((tmp / "ro.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName((tmp / "ro.bin").c_str(), false);
    TKRCountedPtr<IKRLargeFile> large;
    KRNewLargeFile(&large);
    // The file object's permission (3) is refused by a read-only file.
    EXPECT_EQ(large->SetFile(file), KRErrAccessDenied);
    file->SetPermission(1);
    EXPECT_EQ(large->SetFile(file), KRNoErr);
    // Windows refuses to delete a read-only file, so the attribute is cleared before the folder
    // object goes away.
    SetFileAttributesA((tmp / "ro.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
