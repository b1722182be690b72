/*
 * Checks the single rules of KRZlibStream at its edges: opening, the refusal of the wrong
 * direction, the state bits after short reads, stepping back, seeking around a signature, and the
 * totals. Most tests write a small file through the stream, open it again with OpenReader and
 * follow Tell, GetLastCount and the state bits from call to call. The order of the calls within a
 * test matters, since each one starts from the position and state left by the one before. Where
 * the file itself counts, zlib inflates it apart from the stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KRException.h"
#include "KRZlibTestSupport.h"
#include "support/KRTempFolder.h"

using namespace zlibtest;

namespace {

// The UTF-8 signature. The array also holds a closing zero, which drops out where the tests turn
// it into a std::string.
const char kSignature[] = "\xEF\xBB\xBF";

KRZlibStream* OpenReader(KRZlibStream& in, const std::string& path, int32_t kind = 1)
{
    // An expectation is used because the function returns a value, and an assertion can only leave
    // a void function. A failed open is therefore reported and the test goes on.
    EXPECT_EQ(KRNoErr, in.OpenFile(path.c_str(), KRFilePermissionRead, kind));
    return &in;
}

// Asks for n bytes and cuts the string to the count the stream reports, so the zero that a short
// read puts behind its data is not part of the result. Asking 100 bytes of a 7-byte payload gives
// a string of 7.
std::string ReadCount(KRZlibStream& in, int32_t n)
{
    std::string s(std::size_t(n), '\0');
    in.Read(&s[0], n);
    s.resize(std::size_t(in.GetLastCount()));
    return s;
}

TEST(ZlibStreamOpen, ANullFileRaisesWithTheStreamsSourceAndLine)
{
    KRZlibStream stream(true, kBuffer);
    try {
        stream.Open(nullptr, KRFilePermissionRead, KRTranscoderUTF8);
        // Reached only if Open returns. A null file is reported by an exception, unlike a missing
        // one, which gives an error code.
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrBadParameter, e.GetCode());
        EXPECT_STREQ("krcoreextended/zlibutils/KRZlibStream", e.GetSourceFile());
        // The number is part of what is checked: the exception has to carry exactly this line,
        // wherever the raising statement stands in the stream's source.
        EXPECT_EQ(86, e.GetLine());
    }
}

TEST(ZlibStreamOpen, AMissingFileForReadingFailsAndIsNotMade)
{
    KRTempFolder tmp;
    const std::string path = tmp / "missing.gz";
    for (bool gzip : {true, false}) {
        KRZlibStream in(gzip, kBuffer);
        EXPECT_EQ(KRErrFileNotFound, in.OpenFile(path.c_str(), KRFilePermissionRead, 1));
        EXPECT_TRUE(in.Failed());
        char c = 'x';
        in.Read(&c, 1);
        // The read without an open file must not turn the failed open into a clean end of data.
        EXPECT_TRUE(in.Failed());
        EXPECT_FALSE(in.IsGzip());
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path.c_str(), false);
        // The same stream is opened a second time, now through a file object, so the path and the
        // object must lead to the same result, also after an earlier failure.
        EXPECT_EQ(KRErrFileNotFound, in.Open(file, KRFilePermissionRead, 1));
        EXPECT_TRUE(in.Failed());
    }
    // The folder was empty at the start, so any name found here would be a file that one of the
    // attempts made.
    EXPECT_TRUE(tmp.Names().empty());
}

TEST(ZlibStreamOpen, WritingEmptiesAnExistingFileAndMakesAMissingOne)
{
    KRTempFolder tmp;
    const std::string existing = tmp / "existing.gz";
    // The old content is far longer than the new file. If it were only written over and not
    // emptied, the size check would still find about 50000 bytes.
    ASSERT_TRUE(KRWriteWholeFile(existing, std::string(50000, 'j')));
    for (const std::string& path : {existing, tmp / "missing.gz"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(WriteThrough(path, "abc", true));
        const std::string file = KRReadWholeFile(path);
        std::string data;
        EXPECT_TRUE(Inflated(file, true, data));
        EXPECT_EQ("abc", data);
        // Three bytes of text need a 10-byte header, a few bytes of deflate data and an 8-byte
        // trailer, which stays well under 40.
        EXPECT_LT(file.size(), 40u);
    }
}

// Less than a buffer, then Close: one whole member whose trailer holds the data's
// CRC-32 and length, low byte first.
TEST(ZlibStreamOpen, LessThanABufferThenCloseGivesAWholeMember)
{
    KRTempFolder tmp;
    const std::string path = tmp / "short.gz";
    const char text[] = "A short text, with a zero byte: \0 and after it.";
    // The length is given because the text holds a zero byte, at which a plain conversion would
    // stop. Only the literal's own closing zero is taken off, which leaves 47 bytes.
    const std::string data(text, sizeof text - 1);
    ASSERT_TRUE(WriteThrough(path, data, true));
    const std::string file = KRReadWholeFile(path);
    std::string back;
    ASSERT_TRUE(Inflated(file, true, back));
    EXPECT_EQ(data, back);
    // A gzip header takes at least 10 bytes and the trailer 8, so a longer file has data between
    // them and the offsets below stay inside the string.
    ASSERT_GT(file.size(), 18u);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(back.data()), uInt(back.size()));
    // Each byte goes through uint8_t first, since a char of 0x80 or more could be negative and
    // would fill the upper bits. The length 47 stands in the file as 2F 00 00 00.
    auto word = [&](std::size_t at) {
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    EXPECT_EQ(uint32_t(crc), word(file.size() - 8));
    EXPECT_EQ(uint32_t(data.size()), word(file.size() - 4));
}

// Each framing read with the other's flag fails at the first read, delivering nothing.
TEST(ZlibStreamOpen, TheWrongFramingFailsAtTheFirstRead)
{
    KRTempFolder tmp;
    for (bool gzip : {true, false}) {
        const std::string path = tmp / "framed.z";
        ASSERT_TRUE(WriteThrough(path, RandomWithZeros(30000, 9), gzip));
        KRZlibStream in(!gzip, kBuffer);
        OpenReader(in, path);
        // Opening does not look at the framing, so the mismatch can only show once data is asked
        // for.
        EXPECT_FALSE(in.Failed());
        char c = 'x';
        in.Read(&c, 1);
        EXPECT_TRUE(in.Failed()) << gzip;
        EXPECT_EQ(0, in.GetLastCount());
        in.GetByte(c);
        EXPECT_TRUE(in.Failed());
    }
}

TEST(ZlibStreamOpen, IsGzipLooksAtTheMagicAndPutsThePositionBack)
{
    KRTempFolder tmp;
    const std::string gz = tmp / "a.gz", zl = tmp / "a.z", one = tmp / "one", two = tmp / "two";
    ASSERT_TRUE(WriteThrough(gz, "payload", true));
    ASSERT_TRUE(WriteThrough(zl, "payload", false));
    ASSERT_TRUE(KRWriteWholeFile(one, "\x1F"));
    ASSERT_TRUE(KRWriteWholeFile(two, "\x8B\x1F"));
    // With the flag the answer is true only for the bytes 1F 8B in this order. Without it the
    // cases expect true for each file of two bytes or more, even for 8B 1F, and false for the file
    // of one byte.
    struct Case {
        const std::string* path;
        bool gzip;
        bool answer;
    } cases[] = {
        {&gz, true, true},   {&gz, false, true},   {&zl, true, false},  {&zl, false, true},
        {&one, true, false}, {&one, false, false}, {&two, true, false}, {&two, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.path + (c.gzip ? " with the flag" : " without"));
        KRZlibStream in(c.gzip, kBuffer);
        OpenReader(in, *c.path);
        EXPECT_EQ(c.answer, in.IsGzip());
        EXPECT_EQ(c.answer, in.IsGzip()); // the file was put back
        if (c.path == &gz || c.path == &zl) {
            // The payload can be read only where the flag fits the framing of the file; for the
            // other two pairs just the answer is checked.
            if (c.gzip == (c.path == &gz)) {
                EXPECT_EQ("payload", ReadCount(in, 100));
                EXPECT_FALSE(in.Failed());
            }
        } else {
            char c1 = 0;
            in.Read(&c1, 1);
            EXPECT_TRUE(in.Failed()); // the data, read from the start, is no stream
        }
    }
}

TEST(ZlibStreamOpen, OpeningAgainOnAnotherFileClosesTheFirstWhole)
{
    KRTempFolder tmp;
    KRZlibStream out(true, kBuffer);
    ASSERT_EQ(KRNoErr, out.OpenFile((tmp / "first.gz").c_str(), KRFilePermissionWrite, 2));
    out.Write("first", 5);
    // There is no Close before this call, so Open itself has to write out the first file's
    // remaining data and trailer before it turns to the second.
    ASSERT_EQ(KRNoErr, out.OpenFile((tmp / "second.gz").c_str(), KRFilePermissionWrite, 2));
    out.Write("second", 6);
    out.Close();
    EXPECT_FALSE(out.Failed());
    std::string data;
    EXPECT_TRUE(Inflated(KRReadWholeFile(tmp / "first.gz"), true, data));
    EXPECT_EQ("first", data);
    EXPECT_TRUE(Inflated(KRReadWholeFile(tmp / "second.gz"), true, data));
    EXPECT_EQ("second", data);
}

// ---- the directions

TEST(ZlibStreamDirections, EachDirectionRefusesTheOther)
{
    KRTempFolder tmp;
    const std::string path = tmp / "dir.gz";
    KRZlibStream out(true, kBuffer);
    ASSERT_EQ(KRNoErr, out.OpenFile(path.c_str(), KRFilePermissionWrite, 2));
    out.Write("abcdef", 6);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    out.Read(buffer, 4);
    EXPECT_TRUE(out.Failed());
    // The refused read must leave the buffer alone, without even the zero that a short read
    // writes.
    EXPECT_EQ('x', buffer[0]);
    // Without clearing, the failure from Read would still be set and the check after PutBack would
    // pass whatever PutBack did.
    out.ClearState();
    out.PutBack('f');
    EXPECT_TRUE(out.Failed());
    out.ClearState();
    out.Seek(2, 1); // skipping forward does nothing on a writer
    EXPECT_EQ(6, out.Tell());
    out.Write("gh", 2);
    out.Close();
    // The refused calls must not have harmed the data: the reader below gets all eight letters.
    EXPECT_FALSE(out.Failed());

    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    in.Write("zz", 2);
    EXPECT_TRUE(in.Failed());
    // No ClearState is needed after the refused Write. The read still delivers from the start, and
    // asking 20 bytes of 8 sets the end bit.
    EXPECT_EQ("abcdefgh", ReadCount(in, 20));
    EXPECT_TRUE(in.AtEnd());
    in.Close();
    in.Read(buffer, 1);
    EXPECT_TRUE(in.Failed()); // closed
}

TEST(ZlibStreamDirections, ANullBufferFails)
{
    KRTempFolder tmp;
    const std::string path = tmp / "null.gz";
    ASSERT_TRUE(WriteThrough(path, "abc", true));
    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    in.Read(nullptr, 2);
    EXPECT_TRUE(in.Failed());
    // The refused read took nothing, so the data starts at its first byte. The state is clear
    // afterwards although nobody cleared it, so a good read replaces the old failure.
    EXPECT_EQ("abc", ReadCount(in, 3));
    EXPECT_TRUE(in.IsClear());
}

// ---- reading

TEST(ZlibStreamReading, AShortReadEndsWithAZeroAndTheEndBit)
{
    KRTempFolder tmp;
    const std::string path = tmp / "ten.gz";
    ASSERT_TRUE(WriteThrough(path, "0123456789", true));
    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    EXPECT_EQ("012345", ReadCount(in, 6));
    // Getting exactly what was asked does not set the end bit; only a read that comes up short
    // does.
    EXPECT_TRUE(in.IsClear());
    char buffer[11];
    std::memset(buffer, 'x', sizeof buffer);
    in.Read(buffer, 10);
    EXPECT_EQ(4, in.GetLastCount());
    // Four bytes remain of the ten asked for. The length 5 takes in the literal's closing zero, so
    // the zero behind the data is compared too, and the x after it shows that nothing more was
    // written.
    EXPECT_EQ(std::string("6789", 5), std::string(buffer, 5));
    EXPECT_EQ('x', buffer[5]);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
    in.Read(buffer, 1);
    EXPECT_EQ(0, in.GetLastCount());
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ZlibStreamReading, AnEmptyFileReadsAsEmpty)
{
    KRTempFolder tmp;
    const std::string path = tmp / "empty";
    ASSERT_TRUE(KRWriteWholeFile(path, ""));
    for (bool gzip : {true, false}) {
        KRZlibStream in(gzip, kBuffer);
        OpenReader(in, path);
        char c = 'x';
        // A file without a single byte counts as data of length zero in both framings, while a
        // file of one byte fails.
        in.Read(&c, 1);
        EXPECT_EQ('\0', c);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_FALSE(in.Failed());
    }
}

// A byte-by-byte reader goes on past zero bytes; the end bit comes only after the last.
TEST(ZlibStreamReading, GetByteTakesZeroBytesAsData)
{
    KRTempFolder tmp;
    const std::string data("a\0\0b\0", 5);
    const std::string path = tmp / "zeros.gz";
    ASSERT_TRUE(WriteThrough(path, data, true));
    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    for (char expected : data) {
        char c = 'x';
        in.GetByte(c);
        EXPECT_TRUE(in.IsClear());
        EXPECT_EQ(expected, c);
    }
    char c = 'x';
    in.GetByte(c);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
    // The GetByte that met the end is not counted: the position stays at the five bytes handed
    // out.
    EXPECT_EQ(5, in.Tell());
}

TEST(ZlibStreamReading, PutBackStepsBackInsideWhatWasRead)
{
    KRTempFolder tmp;
    const std::string path = tmp / "back.gz";
    ASSERT_TRUE(WriteThrough(path, "abcdef", true));
    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    in.PutBack('a'); // before any read
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(0, in.Tell());
    char c = 0;
    // GetByte returns the stream, so the calls can be chained. The second one overwrites c, which
    // then holds the b.
    in.GetByte(c).GetByte(c);
    EXPECT_EQ('b', c);
    in.PutBack(c);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(1, in.Tell());
    // From position 2 two steps back are allowed, giving 1 and then 0. A third has nothing before
    // it, so it fails and leaves the position at 0.
    in.PutBack('a');
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(0, in.Tell());
    in.PutBack('a'); // once more: before the first byte
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(0, in.Tell());
    EXPECT_EQ("abcdef", ReadCount(in, 6));
}

// One step back right after a byte, the token reader's use, works at every refill.
TEST(ZlibStreamReading, PutBackAfterEachByteWorksAcrossRefills)
{
    KRTempFolder tmp;
    const std::string path = tmp / "steps.gz";
    const std::string data = RandomWithZeros(3000, 12);
    ASSERT_TRUE(WriteThrough(path, data, true));
    // Different buffer sizes move the refills to different bytes. The last byte handed out must
    // still be there after a refill, or the step back would fail.
    for (int32_t size : {2, 5, 1000}) {
        SCOPED_TRACE(size);
        KRZlibStream in(true, size);
        OpenReader(in, path);
        for (std::size_t i = 0; i < data.size(); ++i) {
            char c = 0, again = 0;
            in.GetByte(c);
            in.PutBack(c);
            in.GetByte(again);
            ASSERT_TRUE(in.IsClear()) << i;
            ASSERT_EQ(data[i], again) << i;
        }
        char c = 0;
        in.GetByte(c);
        EXPECT_TRUE(in.AtEnd());
    }
}

// After the signature: a rewind lands behind it, a seek to any other place from the
// start does nothing, and skipping forward skips exactly the offset.
TEST(ZlibStreamReading, SeekRewindsBehindTheSignatureAndSkipsTheOffset)
{
    KRTempFolder tmp;
    const std::string path = tmp / "sig.gz";
    ASSERT_TRUE(WriteThrough(path, std::string(kSignature) + "hello, world", true));
    for (int32_t size : {kBuffer, 2}) {
        SCOPED_TRACE(size);
        KRZlibStream in(true, size);
        // The stream starts with another encoding on purpose, so the UTF-8 transcoder found below
        // can only come from ReadSignature.
        OpenReader(in, path, KRTranscoderMacRoman);
        ASSERT_TRUE(in.IsGzip());
        in.ReadSignature();
        EXPECT_EQ(3, in.GetSignatureLength());
        EXPECT_EQ(KRTranscoderUTF8, in.GetTranscoder()->GetEncodingKind());
        // Positions count from behind the signature, so its three bytes do not appear in Tell.
        // With the buffer of 2 bytes the signature does not even fit into one refill.
        EXPECT_EQ(0, in.Tell());
        EXPECT_EQ("hel", ReadCount(in, 3));
        in.Seek(5, 0);
        EXPECT_EQ(3, in.Tell());
        EXPECT_EQ("lo", ReadCount(in, 2));
        // From 5 the skip goes over the comma and the space to 7, where the next word starts.
        in.Seek(2, 1);
        EXPECT_EQ(7, in.Tell());
        EXPECT_EQ("world", ReadCount(in, 5));
        in.Seek(0, 0);
        EXPECT_EQ(0, in.Tell());
        EXPECT_EQ("hello", ReadCount(in, 5));
        // After the rewind and five bytes the position is 5, and only 7 of the 100 bytes exist.
        // The skip stops at 12 with the end bit, which is no failure.
        in.Seek(100, 1);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(12, in.Tell());
    }
}

TEST(ZlibStreamReading, ReadSignatureOnTextWithoutOneLeavesTheStart)
{
    KRTempFolder tmp;
    const std::string path = tmp / "plain.gz";
    ASSERT_TRUE(WriteThrough(path, "ab", true));
    KRZlibStream in(true, kBuffer);
    OpenReader(in, path, KRTranscoderMacRoman);
    // The text is shorter than a signature, so the search runs into the end of the data. Both
    // bytes and a clear state have to be given back.
    in.ReadSignature();
    EXPECT_EQ(0, in.GetSignatureLength());
    EXPECT_EQ("ab", ReadCount(in, 2));
    EXPECT_TRUE(in.IsClear());
}

// ---- writing

TEST(ZlibStreamWriting, RewindingAWriterStartsTheDataAgainAfterTheSignature)
{
    KRTempFolder tmp;
    const std::string path = tmp / "rewind.gz";
    KRZlibStream out(true, kBuffer);
    ASSERT_EQ(KRNoErr, out.OpenFile(path.c_str(), KRFilePermissionWrite, KRTranscoderUTF8));
    out.WriteSignature();
    EXPECT_EQ(0, out.Tell());
    const std::string junk = RandomWithZeros(25000, 10);
    out.Write(junk.data(), int32_t(junk.size()));
    EXPECT_EQ(25000, out.Tell());
    // The rewind has to drop the compressed junk, whether it is still in the stream or already in
    // the file.
    out.Seek(0, 0);
    EXPECT_EQ(0, out.Tell());
    out.Write("good", 4);
    EXPECT_EQ(4, out.Tell());
    out.Close();
    EXPECT_FALSE(out.Failed());
    std::string data;
    EXPECT_TRUE(Inflated(KRReadWholeFile(path), true, data));
    // The test writes the signature only once, before the rewind, so it is up to the stream to
    // have it in front of the new data.
    EXPECT_EQ(std::string(kSignature) + "good", data);
}

TEST(ZlibStreamWriting, TheCompressedTotalFollowsTheFile)
{
    KRTempFolder tmp;
    const std::string path = tmp / "total.gz";
    const std::string data = RandomWithZeros(45000, 11);
    KRZlibStream out(true, kBuffer);
    ASSERT_EQ(KRNoErr, out.OpenFile(path.c_str(), KRFilePermissionWrite, KRTranscoderUTF8));
    out.Write(data.data(), int32_t(data.size()));
    out.Close();
    const std::string file = KRReadWholeFile(path);
    // The total is compared after Close, when the remaining data and the trailer are in the file,
    // so header and trailer count as well.
    EXPECT_EQ(file.size(), out.GetCompressedTotal());

    KRZlibStream in(true, kBuffer);
    OpenReader(in, path);
    // Reading to the end comes first, since the reader's total reaches the size of the file only
    // once all of it has been taken in.
    EXPECT_TRUE(ReadThrough(in, false).data == data);
    EXPECT_EQ(file.size(), in.GetCompressedTotal());
}

} // namespace
