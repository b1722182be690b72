// Binary file streams in both byte orders, and sectored files with their bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KRBinaryFileIO.h"
#include "KRSectoredFile.h"
#include "support/KRTempFolder.h"

namespace {

// Sets only the path and the permission; the test then hands the file to a reader, a writer or a
// sectored file and checks there whether that worked. The counted pointer keeps the file alive
// after this function returns.
TKRCountedPtr<IKRFile> FileAt(const std::string& path, uint32_t permission)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    file->SetPermission(permission);
    return file;
}

// Takes ints so that values such as 0xFF can stand in the list without a cast, and pushes them one
// at a time so that zero bytes count. A string built from a C literal would end at the first zero.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// ---- binary file streams

TEST(KRBinaryFileIO, WritesInBothByteOrders)
{
    KRTempFolder tmp;
    // The lambdas capture nothing, so they convert to plain function pointers and each row can
    // carry its own write call next to the two byte sequences it must produce.
    struct Case {
        const char* name;
        void (*write)(TKRBinaryFileIO&);
        std::string reversed; // byte order 0
        std::string native;   // byte order 1
    } cases[] = {
        {"WriteLong 1", [](TKRBinaryFileIO& s) { s.WriteLong(1); }, Bytes({0, 0, 0, 1}),
         Bytes({1, 0, 0, 0})},
        {"WriteULong", [](TKRBinaryFileIO& s) { s.WriteULong(0x12345678); },
         Bytes({0x12, 0x34, 0x56, 0x78}), Bytes({0x78, 0x56, 0x34, 0x12})},
        {"WriteShort -2", [](TKRBinaryFileIO& s) { s.WriteShort(-2); }, Bytes({0xFF, 0xFE}),
         Bytes({0xFE, 0xFF})},
        {"WriteUShort", [](TKRBinaryFileIO& s) { s.WriteUShort(0x0102); }, Bytes({1, 2}),
         Bytes({2, 1})},
        {"WriteFloat 1", [](TKRBinaryFileIO& s) { s.WriteFloat(1.0f); }, Bytes({0x3F, 0x80, 0, 0}),
         Bytes({0, 0, 0x80, 0x3F})},
        {"WriteDouble 1", [](TKRBinaryFileIO& s) { s.WriteDouble(1.0); },
         Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"bytes",
         [](TKRBinaryFileIO& s) {
             s.WriteChar('a');
             s.WriteUChar(0xFE);
             s.WriteByte(7);
         },
         Bytes({'a', 0xFE, 7}), Bytes({'a', 0xFE, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every run writes the same path, and the whole file is compared. A short output after a
        // long one, such as 3 bytes after the 8 of WriteDouble, therefore also shows that the old
        // contents are gone.
        for (int32_t order : {int32_t(KRByteOrderReversed), int32_t(KRByteOrderNative)}) {
            const std::string path = tmp / "out.bin";
            {
                // The inner scope ends before the file is read back: the writer is destroyed
                // first, then this reference, so the comparison sees what is on disk once both are
                // done.
                TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionWrite);
                TKRBinaryFileWriter writer(file, order);
                ASSERT_FALSE(writer.Failed());
                EXPECT_EQ(order != KRByteOrderNative, writer.NeedsSwap());
                c.write(writer);
            }
            EXPECT_EQ(order == KRByteOrderReversed ? c.reversed : c.native, KRReadWholeFile(path));
        }
    }
}

TEST(KRBinaryFileIO, ReadsInBothByteOrders)
{
    KRTempFolder tmp;
    const std::string path = tmp / "in.bin";
    // Both rows hold the same 19 bytes of values, in the order of the reads below: short, ushort,
    // long, ulong, float, char, uchar and one last byte. Only the multi-byte values differ, each
    // reversed within itself. A new read call needs its bytes at the same place in both rows.
    struct Case {
        int32_t order;
        std::string bytes;
    } cases[] = {
        {KRByteOrderReversed, Bytes({0xFF, 0xFE, 0x01, 0x02, 0x80, 0, 0, 1, 0x12, 0x34, 0x56, 0x78,
                                     0x3F, 0x80, 0, 0, 'z', 0xF0, 0x42})},
        {KRByteOrderNative, Bytes({0xFE, 0xFF, 0x02, 0x01, 1, 0, 0, 0x80, 0x78, 0x56, 0x34, 0x12, 0,
                                   0, 0x80, 0x3F, 'z', 0xF0, 0x42})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ASSERT_TRUE(KRWriteWholeFile(path, c.bytes));
        TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionRead);
        TKRBinaryFileReader reader(file, c.order);
        ASSERT_FALSE(reader.Failed());
        int16_t s = 0;
        uint16_t us = 0;
        int32_t l = 0;
        uint32_t ul = 0;
        float f = 0;
        char ch = 0;
        uint8_t uc = 0;
        reader.ReadShort(&s);
        reader.ReadUShort(&us);
        reader.ReadLong(&l);
        reader.ReadULong(&ul);
        reader.ReadFloat(&f);
        reader.ReadChar(&ch);
        reader.ReadUChar(&uc);
        EXPECT_EQ(-2, s);
        EXPECT_EQ(0x0102, us);
        // The top bit is set, so this value also checks that the sign survives the swap: 80 00 00
        // 01 in reversed order and 01 00 00 80 in native order are the same negative number.
        EXPECT_EQ(static_cast<int32_t>(0x80000001u), l);
        EXPECT_EQ(0x12345678u, ul);
        EXPECT_EQ(1.0f, f);
        EXPECT_EQ('z', ch);
        EXPECT_EQ(0xF0, uc);
        EXPECT_EQ(0x42, reader.ReadByte());
        // At the end a value keeps what it held.
        l = 99;
        reader.ReadLong(&l);
        EXPECT_EQ(99, l);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(KRBinaryFileIO, ValueCutByTheEndKeepsItsValue)
{
    KRTempFolder tmp;
    const std::string path = tmp / "cut.bin";
    // Three bytes are one short of a long, so the read finds data but cannot complete the value.
    ASSERT_TRUE(KRWriteWholeFile(path, Bytes({1, 2, 3})));
    TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionRead);
    TKRBinaryFileReader reader(file, KRByteOrderReversed);
    int32_t value = -7;
    reader.ReadLong(&value);
    EXPECT_EQ(-7, value);
    // Unknown seek modes seek from the start.
    reader.Seek(1, 9);
    // Counted from the start, offset 1 is the second byte of 1, 2, 3, so the next read must give
    // 2.
    EXPECT_EQ(1, reader.Tell());
    EXPECT_EQ(2, reader.ReadByte());
}

// Reads through one binary read slot into a value that starts as before.
template <typename T, void (TKRBinaryFileIO::*Slot)(T*)>
int64_t ReadFrom(TKRBinaryFileIO& s, int64_t before)
{
    // int64_t holds every integer type used in the table, which lets one function pointer type
    // serve all rows. A float has to start from a whole number, as 25 is, to compare equal after
    // the conversion.
    T value = T(before);
    (s.*Slot)(&value);
    return int64_t(value);
}

// Every binary read the file cannot give whole, from one byte short to none at all,
// leaves the value as it was.
TEST(KRBinaryFileIO, EveryReadCutByTheEndKeepsItsValue)
{
    KRTempFolder tmp;
    const std::string path = tmp / "one.bin";
    // With a single byte in the file, a two-byte read is one byte short and a four-byte read three
    // short. The one-byte reads start at offset 1 instead, where nothing is left.
    ASSERT_TRUE(KRWriteWholeFile(path, Bytes({0xAA})));
    struct Case {
        const char* name;
        int64_t (*read)(TKRBinaryFileIO&, int64_t);
        int32_t start; // 1 is the end of the file
        int64_t value;
    } cases[] = {
        {"short", ReadFrom<int16_t, &TKRBinaryFileIO::ReadShort>, 0, -3},
        {"ushort", ReadFrom<uint16_t, &TKRBinaryFileIO::ReadUShort>, 0, 0x1122},
        {"long", ReadFrom<int32_t, &TKRBinaryFileIO::ReadLong>, 0, -70000},
        {"ulong", ReadFrom<uint32_t, &TKRBinaryFileIO::ReadULong>, 0, 0x11223344},
        {"float", ReadFrom<float, &TKRBinaryFileIO::ReadFloat>, 0, 25},
        {"char", ReadFrom<char, &TKRBinaryFileIO::ReadChar>, 1, 'q'},
        {"uchar", ReadFrom<uint8_t, &TKRBinaryFileIO::ReadUChar>, 1, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t order : {int32_t(KRByteOrderReversed), int32_t(KRByteOrderNative)}) {
            SCOPED_TRACE(order);
            TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionRead);
            TKRBinaryFileReader reader(file, order);
            ASSERT_FALSE(reader.Failed());
            reader.Seek(c.start, 0);
            // The starting value is also the expected one, so a read that stored even part of the
            // 0xAA byte would show up as a difference.
            EXPECT_EQ(c.value, c.read(reader, c.value));
            // The reads that start at 0 still had one byte in front of them, so this also shows
            // that a cut read leaves the stream at its end and not where it began.
            EXPECT_TRUE(reader.AtEnd());
        }
    }
    // A byte read at the end gives 0.
    TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionRead);
    TKRBinaryFileReader reader(file, KRByteOrderReversed);
    EXPECT_EQ(0xAA, reader.ReadByte());
    // A stored zero byte gives the same answer, so the returned value alone does not tell a caller
    // that the file has run out.
    EXPECT_EQ(0, reader.ReadByte());
    EXPECT_TRUE(reader.AtEnd());
}

TEST(KRBinaryFileIO, FloatWordsDecodeByTheirFields)
{
    // The word splits into a sign bit, 8 exponent bits and 23 fraction bits. 0x3FC00000 has
    // exponent field 127 and half of the fraction range, so it is (1 + 0.5) * 2^0 = 1.5. The
    // all-zero word must give 0 although the same formula would give 2^-127, so it is a case of
    // its own. 0x00400000 gives 1.5 * 2^-127, where IEEE 754 would read 2^-127.
    struct Case {
        uint32_t word;
        float value;
    } cases[] = {
        {0x3F800000, 1.0f},
        {0x00000000, 0.0f},
        {0xC0000000, -2.0f},
        {0x3FC00000, 1.5f},
        {0x40490FDB, 3.14159274f},
        {0xBF000000, -0.5f},
        {0x00800000, std::ldexp(1.0f, -126)},
        // Exponent field 0 is not subnormal here: it follows the same formula.
        {0x00400000, static_cast<float>(std::ldexp(1.5, -127))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, KRDecodeFloatWord(c.word)) << std::hex << c.word;
}

TEST(KRBinaryFileIO, SwapBytesReversesOnlyInReversedOrder)
{
    KRTempFolder tmp;
    const std::string path = tmp / "swap.bin";
    ASSERT_TRUE(KRWriteWholeFile(path, "x"));
    // Order 5 is neither of the two named orders and must swap as the reversed one does:
    // everything but the native order counts as reversed.
    for (int32_t order : {int32_t(KRByteOrderReversed), int32_t(KRByteOrderNative), 5}) {
        TKRCountedPtr<IKRFile> file = FileAt(path, KRFilePermissionRead);
        TKRBinaryFileReader reader(file, order);
        uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        reader.SwapBytes(data, 8);
        const bool reversed = order != KRByteOrderNative;
        EXPECT_EQ(reversed ? 8 : 1, data[0]) << order;
        EXPECT_EQ(reversed ? 1 : 8, data[7]) << order;
        uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        reader.SwapBytes(nine, 9); // more than 8 bytes: left alone
        EXPECT_EQ(1, nine[0]);
    }
}

// ---- sectored files

struct SectoredFixture : ::testing::Test {
    // Declared before the file so that it is destroyed after it: the fixture lets go of its file
    // reference before the folder object goes.
    KRTempFolder tmp;
    TKRCountedPtr<IKRFile> file;
    void SetUp() override
    {
        ASSERT_TRUE(KRWriteWholeFile(tmp / "sectors.bin", ""));
        file = FileAt(tmp / "sectors.bin", KRFilePermissionReadWrite);
    }
};

using KRSectoredFileTest = SectoredFixture;

TEST_F(KRSectoredFileTest, SectorsPerBlock)
{
    TKRCountedPtr<TKRSectoredFile> sectored;
    // After the file come the sector size in bytes, the size of the bitmap in bytes and the number
    // of bytes the bitmap grows by. One bitmap byte covers 8 sectors.
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 64, 4, 1));
    struct Case {
        uint32_t length, sectors;
    } cases[] = {{100, 2}, {64, 1}, {65, 2}, {1, 1}, {128, 2}, {129, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.sectors, sectored->SectorsFor(c.length)) << c.length;
}

TEST_F(KRSectoredFileTest, NewBlocksFindFreeRunsAndGrowTheMap)
{
    TKRCountedPtr<TKRSectoredFile> sectored;
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 16, 1, 1));
    EXPECT_EQ(8u, sectored->GetSectorCount());
    const std::string data(48, 'd'); // 3 sectors
    int32_t firsts[3];
    for (int i = 0; i < 3; ++i) {
        // -1 asks Write to find a free run and to store its first sector here. A sector number
        // passed in means writing at that place instead.
        firsts[i] = -1;
        ASSERT_EQ(KRNoErr, sectored->Write(data.data(), 48, firsts[i])) << i;
    }
    EXPECT_EQ(0, firsts[0]);
    EXPECT_EQ(3, firsts[1]);
    // The first two blocks take sectors 0 to 5 of 8. The third needs 3 and finds only 6 and 7
    // free, so the map grows by one byte to 16 sectors, and the block starts in the free tail at 6
    // and not at the new sector 8.
    EXPECT_EQ(6, firsts[2]);
    EXPECT_EQ(2u, sectored->GetBitmapSize());
    EXPECT_EQ(16u, sectored->GetSectorCount());
    for (uint32_t s = 0; s < 16; ++s)
        EXPECT_EQ(s >= 9, sectored->IsSectorFree(s)) << s;

    // Freed at sector 0, a block of the same size lands there again.
    sectored->Free(0, 48);
    EXPECT_TRUE(sectored->IsSectorFree(0));
    int32_t again = -1;
    // 40 bytes round up to 3 sectors of 16, which fit exactly into the freed run 0 to 2 in front
    // of the blocks still in use.
    ASSERT_EQ(KRNoErr, sectored->Write(data.data(), 40, again));
    EXPECT_EQ(0, again);
}

TEST_F(KRSectoredFileTest, BlockLargerThanOneGrowthStepStaysInsideTheMap)
{
    TKRCountedPtr<TKRSectoredFile> sectored;
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 8, 1, 1));
    const std::string data(8 * 30, 'x'); // 30 sectors against 8 in the map
    int32_t first = -1;
    ASSERT_EQ(KRNoErr, sectored->Write(data.data(), static_cast<uint32_t>(data.size()), first));
    EXPECT_EQ(0, first);
    // One growth step adds only 8 sectors. The map must grow until 30 fit, which takes 4 bytes or
    // 32 sectors and leaves 30 and 31 free.
    EXPECT_EQ(32u, sectored->GetSectorCount());
    EXPECT_FALSE(sectored->IsSectorFree(29));
    EXPECT_TRUE(sectored->IsSectorFree(30));

    // Growth 0: the map grows by exactly what the block needs. (One object at a time
    // holds the file open.)
    sectored = nullptr;
    TKRCountedPtr<TKRSectoredFile> exact;
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(exact, file, 8, 0, 0));
    // Must go back to -1: the 0 left by the write above would name sector 0 as the place to write.
    first = -1;
    ASSERT_EQ(KRNoErr, exact->Write(data.data(), 8 * 9, first));
    // Nine sectors need nine bits, which round up to 2 bytes.
    EXPECT_EQ(2u, exact->GetBitmapSize());
}

TEST_F(KRSectoredFileTest, WrittenBlocksReadBackAfterReopening)
{
    struct Block {
        std::string bytes;
        int32_t first;
    };
    // At 64 bytes a sector these take 2, 1, 1 and 5 sectors, so they start at 0, 2, 3 and 4. The
    // last needs 5 and finds 4 left of the first 8, so this also runs across a growth of the map.
    std::vector<Block> blocks = {{std::string(100, 'a'), -1},
                                 {"short", -1},
                                 {std::string(64, 'c'), -1},
                                 {std::string(300, 'e'), -1}};
    {
        // The scope drops this object before the second one is made over the same file.
        TKRCountedPtr<TKRSectoredFile> sectored;
        ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 64, 1, 2));
        for (Block& b : blocks)
            ASSERT_EQ(KRNoErr, sectored->Write(b.bytes.data(),
                                               static_cast<uint32_t>(b.bytes.size()), b.first));
        // Rewritten in place.
        blocks[1].bytes = "SHORT";
        // A copy goes to Write, which takes it by reference, so the recorded sector stays as the
        // value to compare with.
        int32_t first = blocks[1].first;
        ASSERT_EQ(KRNoErr, sectored->Write("SHORT", 5, first));
        EXPECT_EQ(blocks[1].first, first);
    }
    EXPECT_EQ(0, blocks[0].first);
    EXPECT_EQ(2, blocks[1].first);
    EXPECT_EQ(3, blocks[2].first);
    EXPECT_EQ(4, blocks[3].first);
    // The bitmap is not stored: a new object over the same file reads blocks it is told
    // about, once its map covers them.
    TKRCountedPtr<TKRSectoredFile> reopened;
    // The blocks end at sector 8, so the map needs its second byte: with one byte the last block
    // would lie partly outside and could not be read.
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(reopened, file, 64, 2, 1));
    for (const Block& b : blocks) {
        std::string back(b.bytes.size(), '#');
        ASSERT_EQ(KRNoErr, reopened->Read(&back[0], static_cast<uint32_t>(back.size()), b.first));
        EXPECT_EQ(b.bytes, back) << b.first;
    }
}

TEST_F(KRSectoredFileTest, BlocksAtTheEdgeOfTheMap)
{
    TKRCountedPtr<TKRSectoredFile> sectored;
    // One bitmap byte gives sectors 0 to 7 of 4 bytes each, so an 8-byte block covers two sectors
    // and the last place it can start is 6.
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 4, 1, 1));
    // The block that ends exactly at the last sector.
    int32_t last = 6;
    ASSERT_EQ(KRNoErr, sectored->Write("12345678", 8, last));
    EXPECT_FALSE(sectored->IsSectorFree(7));
    char back[9] = {};
    ASSERT_EQ(KRNoErr, sectored->Read(back, 8, 6));
    EXPECT_STREQ("12345678", back);
    int32_t again = 6;
    // Sectors already in use are no obstacle when the caller names the place: the block is written
    // over.
    EXPECT_EQ(KRNoErr, sectored->Write("abcdefgh", 8, again));
    sectored->Free(6, 8);
    EXPECT_TRUE(sectored->IsSectorFree(6));
    EXPECT_TRUE(sectored->IsSectorFree(7));

    // One sector further leaves the map: refused, nothing read or freed.
    struct Case {
        // A block at 7 would need 7 and 8, of which only the first is in the map; 8 and 1000 start
        // outside it. -5 shows that a negative number other than -1 is not taken as a request for
        // a free run.
        int32_t first;
    } outside[] = {{7}, {8}, {1000}, {-5}};
    for (const Case& c : outside) {
        int32_t first = c.first;
        EXPECT_EQ(KRErrInvalidSocketArgument, sectored->Write("abcdefgh", 8, first)) << c.first;
        EXPECT_EQ(c.first, first);
        // Filled again before each read, so that an untouched buffer can be told from one that
        // still holds an earlier result.
        std::memset(back, '#', 8);
        sectored->Read(back, 8, c.first);
        EXPECT_EQ('#', back[0]) << c.first;
    }
    // Sector 7 was freed above, so it has to be marked used first; otherwise a Free that did
    // nothing would look the same as one that worked. The block at 7 is refused as a whole, not
    // freed up to the edge.
    sectored->SetSectorUsed(7, true);
    sectored->Free(7, 8);
    EXPECT_FALSE(sectored->IsSectorFree(7));
    EXPECT_FALSE(sectored->IsSectorFree(8)); // outside the map
    sectored->SetSectorUsed(8, true);        // ignored
    EXPECT_EQ(8u, sectored->GetSectorCount());
}

TEST_F(KRSectoredFileTest, InitAndSectorSize)
{
    TKRCountedPtr<TKRSectoredFile> refused;
    EXPECT_EQ(KRErrInvalidSocketArgument, KRNewSectoredFile(refused, file, 0, 1, 1));
    EXPECT_EQ(nullptr, refused.Get());

    TKRCountedPtr<TKRSectoredFile> sectored;
    ASSERT_EQ(KRNoErr, KRNewSectoredFile(sectored, file, 64, 2, 1));
    EXPECT_NE(nullptr, sectored->GetLargeFile());
    // A smaller map changes nothing.
    EXPECT_EQ(KRNoErr, sectored->Init(file, 32, 1, 1));
    // Init answers no error and still ignores the whole call: the sector size of 32 is not taken
    // over either, though it is smaller than 64.
    EXPECT_EQ(2u, sectored->GetBitmapSize());
    EXPECT_EQ(64u, sectored->GetSectorSize());

    sectored->SetSectorSize(128); // larger: refused
    EXPECT_EQ(64u, sectored->GetSectorSize());
    sectored->SetSectorSize(0);
    EXPECT_EQ(64u, sectored->GetSectorSize());
    // A smaller size is accepted only while nothing has been written. Sector numbers are handed
    // out in units of this size, so a later change would move every block.
    sectored->SetSectorSize(32);
    EXPECT_EQ(32u, sectored->GetSectorSize());
    int32_t first = -1;
    ASSERT_EQ(KRNoErr, sectored->Write("x", 1, first));
    sectored->SetSectorSize(16); // after the first write: refused
    EXPECT_EQ(32u, sectored->GetSectorSize());
    // An empty block succeeds without taking a sector, so -1 comes back unchanged and must not be
    // used as a place to read from.
    int32_t none = -1;
    EXPECT_EQ(KRNoErr, sectored->Write("x", 0, none));
    EXPECT_EQ(-1, none);
}

} // namespace
