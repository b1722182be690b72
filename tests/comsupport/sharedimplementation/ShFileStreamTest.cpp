// The file stream components get: the answers of an unopened one, a file written and
// read back in a temporary folder, a missing file, and the line reads that never write
// past the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRUnknownInterface.h"
#include "sharedimplementation/ShFileStream.h"
#include "support/KRTempFolder.h"

namespace {

// The returned pointer carries the stream's sole reference, so a stream made here ends with its
// test unless the caller passes it on. It is not opened yet; calling Open is the test's own job.
TKRCountedPtr<IShFileStream> MakeStream()
{
    TKRCountedPtr<IShFileStream> stream;
    ShMakeFileStream(stream);
    return stream;
}

TEST(ShFileStream, AnUnopenedStreamAnswersOutOfMemoryAndItsStates)
{
    TKRCountedPtr<IShFileStream> s = MakeStream();
    char buffer[8];
    int32_t l = 0;
    double d = 0;
    // The arguments are valid ones, real buffers and plausible sizes, so a refusal can only come
    // from the missing stream and not from an argument check.
    const std::vector<std::function<KRErr()>> calls = {
        [&] { return s->Seek(0, 0); },          [&] { return s->Read(buffer, 4); },
        [&] { return s->Write("ab", 2); },      [&] { return s->Advance(1); },
        [&] { return s->GetByte(buffer); },     [&] { return s->ReadUntil(buffer, 8, ';'); },
        [&] { return s->ReadLine(buffer, 8); }, [&] { return s->ReadLong(&l); },
        [&] { return s->ReadDouble(&d); },      [&] { return s->WriteByte(1); },
        [&] { return s->WriteWord(2); },        [&] { return s->WriteWordLine(3); },
        [&] { return s->WriteLineEnd(); },      [&] { return s->WriteLong(4); },
        [&] { return s->WriteDouble(5); },      [&] { return s->PutBack('x'); },
        [&] { return s->SetFileOption(1, 2); },
    };
    // The lambdas carry no names, so the message gives the index in the list, counted row by row:
    // call 3 is Advance, call 4 is GetByte.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), KRErrOutOfMemory) << "call " << i;
    EXPECT_EQ(s->Tell(), 0);
    EXPECT_FALSE(s->IsGood());
    EXPECT_TRUE(s->HasFailed());
    // An unopened stream counts as ended as well as failed, so a loop that reads until IsAtEnd
    // stops before its first read.
    EXPECT_TRUE(s->IsAtEnd());
    EXPECT_EQ(s->GetBufferedCount(), 0);

    // Asked by the token stream's identifier, it answers itself.
    TKRCountedPtr<IShFileStream> same;
    EXPECT_EQ(s->QueryInterface(IID_IShTokenStream, &same), KRNoErr);
    EXPECT_EQ(same.Get(), s.Get());
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(s->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    EXPECT_NE(identity.Get(), nullptr);
    // The pointer still holds the IUnknown from the query above; the null afterwards shows that it
    // does not outlive a refused query.
    EXPECT_EQ(s->QueryInterface(IID_ShRawTokenStream, &identity), KRErrNoInterface);
    EXPECT_EQ(identity.Get(), nullptr);
}

TEST(ShFileStream, AFileWrittenReadsBackAndAMissingOneOpensFailed)
{
    KRTempFolder tmp;
    const std::string path = tmp / "data.txt";
    {
        // The inner block drops the writer's last reference before the file is read back from
        // disk.
        TKRCountedPtr<IShFileStream> out = MakeStream();
        EXPECT_EQ(out->Open(path.c_str(), 2), KRNoErr);
        EXPECT_TRUE(out->IsGood());
        EXPECT_EQ(out->WriteLong(-42), KRNoErr);
        EXPECT_EQ(out->WriteLineEnd(), KRNoErr);
        EXPECT_EQ(out->Write("line two\n", 9), KRNoErr);
        EXPECT_EQ(out->WriteByte('z'), KRNoErr);
        // The position counts bytes: 3 for "-42", 2 for the line end, 9 for "line two\n" and 1 for
        // 'z' make 15.
        EXPECT_EQ(out->Tell(), 15);
    }
    // WriteLineEnd puts out CR LF, while Write passes its lone LF through unchanged, so both kinds
    // of line end are in the file for the reads below.
    EXPECT_EQ(KRReadWholeFile(path), "-42\r\nline two\nz");

    TKRCountedPtr<IShFileStream> in = MakeStream();
    EXPECT_EQ(in->Open(path.c_str(), 1), KRNoErr);
    int32_t value = 0;
    EXPECT_EQ(in->ReadLong(&value), KRNoErr);
    EXPECT_EQ(value, -42);
    char line[32];
    // ReadLong stops right after the digits, in front of the CR LF. The first ReadLine therefore
    // gets the empty rest of that line, and the second one gets "line two".
    EXPECT_EQ(in->ReadLine(line, sizeof line), KRNoErr);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(in->ReadLine(line, sizeof line), KRNoErr);
    EXPECT_STREQ(line, "line two");
    char byte = 0;
    EXPECT_EQ(in->GetByte(&byte), KRNoErr);
    EXPECT_EQ(byte, 'z');
    // Reading past 'z' is not an error by its result; a caller learns of the end from IsAtEnd.
    EXPECT_EQ(in->GetByte(&byte), KRNoErr);
    EXPECT_TRUE(in->IsAtEnd());

    TKRCountedPtr<IShFileStream> missing = MakeStream();
    // Open answers KRNoErr even for a file that is not there, so a caller has to ask HasFailed or
    // IsGood afterwards. Bad arguments, tried below, do come back in the result.
    EXPECT_EQ(missing->Open((tmp / "none.txt").c_str(), 1), KRNoErr);
    EXPECT_TRUE(missing->HasFailed());
    EXPECT_FALSE(missing->IsGood());
    EXPECT_EQ(missing->Open(nullptr, 1), KRErrInvalidArgument);
    EXPECT_EQ(missing->Open(path.c_str(), 64), KRErrInvalidArgument) << "only the three accesses";
    // A second open replaces the first stream.
    EXPECT_EQ(missing->Open(path.c_str(), 1), KRNoErr);
    EXPECT_TRUE(missing->IsGood());
    EXPECT_EQ(missing->ReadLong(&value), KRNoErr);
    EXPECT_EQ(value, -42);
}

TEST(ShFileStream, LineReadsStopAtTheCallersSizeWithItsZero)
{
    KRTempFolder tmp;
    const std::string path = tmp / "lines.txt";
    // The first line is longer than the 4 bytes offered first, and the second has a ';' inside it,
    // so both kinds of read can be cut short and then continued.
    ASSERT_TRUE(KRWriteWholeFile(path, "abcdefgh\nxy;rest"));
    TKRCountedPtr<IShFileStream> in = MakeStream();
    ASSERT_EQ(in->Open(path.c_str(), 1), KRNoErr);

    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    // The size includes the closing zero: 4 leaves room for "abc" and the zero, and bytes 4 to 11
    // must still hold their '#'.
    EXPECT_EQ(in->ReadLine(buffer, 4), KRNoErr);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(std::string(buffer + 4, 8), std::string(8, '#')) << "written past the size";

    std::memset(buffer, '#', sizeof buffer);
    // The part of a line that did not fit is kept for the next read, which goes on at 'd'.
    EXPECT_EQ(in->ReadLine(buffer, 12), KRNoErr);
    EXPECT_STREQ(buffer, "defgh");

    std::memset(buffer, '#', sizeof buffer);
    // Size 2 is the smallest that moves forward: one character and the zero.
    EXPECT_EQ(in->ReadUntil(buffer, 2, ';'), KRNoErr);
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(std::string(buffer + 2, 10), std::string(10, '#'));
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(in->ReadUntil(buffer, 12, ';'), KRNoErr);
    EXPECT_STREQ(buffer, "y");
    char next = 0;
    EXPECT_EQ(in->GetByte(&next), KRNoErr);
    EXPECT_EQ(next, ';') << "the delimiter is put back";

    std::memset(buffer, '#', sizeof buffer);
    // With size 0 not even the zero fits, so the call is refused and the buffer stays untouched.
    EXPECT_EQ(in->ReadLine(buffer, 0), KRErrInvalidArgument);
    EXPECT_EQ(in->ReadUntil(nullptr, 4, ';'), KRErrInvalidArgument);
    EXPECT_EQ(buffer[0], '#');
}

} // namespace
