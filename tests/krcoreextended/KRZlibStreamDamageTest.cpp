/*
 * Feeds KRZlibStream damaged files, several members in a row, and a file object whose calls fail
 * on demand, and checks what the stream reports. The damage tests build a good file in memory,
 * change it by a row of a table, and read it back in blocks and byte by byte. The member tests do
 * the same with joined files and compare the data with what each case expects. The failing-file
 * tests hand the stream a KRFailingFile, keep their own pointer to it to look at its counters, and
 * release it themselves.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <functional>
#include <string>

#include "KRZlibTestSupport.h"
#include "support/KRFailingFile.h"
#include "support/KRTempFolder.h"
#include "support/KRTokenTextSample.h"

using namespace zlibtest;

namespace {

// The string comes in by value, so the caller's good file stays whole for the next row. XOR with
// 0xFF turns every bit, so the byte is sure to differ: 0x00 becomes 0xFF and 0x1F becomes 0xE0.
// The index must lie inside the string.
std::string Flipped(std::string bytes, std::size_t at)
{
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

enum Framing { kBoth, kGzipOnly, kZlibOnly };

struct Damage {
    const char* name;
    // A row runs for one framing only when it touches bytes that the other framing does not have,
    // such as the CRC-32 and the length of a gzip trailer.
    Framing framing;
    // The damaged bytes, from the whole file.
    std::function<std::string(const std::string&)> apply;
    bool cut; // what is delivered must be the start of the data
};

// The gzip trailer is the CRC-32 and the length, 4 bytes each, low byte first; the
// zlib trailer is the Adler-32.
const Damage kDamage[] = {
    {"a byte flipped early", kBoth, [](const std::string& f) { return Flipped(f, 14); }, false},
    {"a byte flipped late", kBoth, [](const std::string& f) { return Flipped(f, f.size() - 20); },
     false},
    {"a wrong CRC", kGzipOnly, [](const std::string& f) { return Flipped(f, f.size() - 7); },
     false},
    {"a wrong length", kGzipOnly, [](const std::string& f) { return Flipped(f, f.size() - 2); },
     false},
    {"a wrong Adler-32", kZlibOnly, [](const std::string& f) { return Flipped(f, f.size() - 1); },
     false},
    {"cut in the header", kBoth, [](const std::string& f) { return f.substr(0, 1); }, true},
    {"cut in the gzip header", kGzipOnly, [](const std::string& f) { return f.substr(0, 6); },
     true},
    {"cut in the middle", kBoth, [](const std::string& f) { return f.substr(0, f.size() / 2); },
     true},
    {"cut before the trailer", kBoth,
     [](const std::string& f) { return f.substr(0, f.size() - (f[0] == 0x1F ? 8 : 4)); }, true},
    {"cut in the trailer", kBoth, [](const std::string& f) { return f.substr(0, f.size() - 3); },
     true},
    {"cut one byte short", kBoth, [](const std::string& f) { return f.substr(0, f.size() - 1); },
     true},
    {"random bytes", kBoth, [](const std::string&) { return RandomWithZeros(5000, 20); }, false},
};

// The caller's buffer with guard bytes on both sides.
constexpr std::size_t kGuard = 64;
// One call takes less than the test data holds, so a file is read in several rounds, and the
// failure may come in a later one than the first.
constexpr int32_t kCall = 4096;

// Every damaged file: the failure bit at the latest by the read that meets the end of
// the data, never a clean end, and nothing written around the caller's buffer.
TEST(ZlibStreamDamage, DamagedDataFailsByTheEndAndStaysInsideTheBuffers)
{
    KRTempFolder tmp;
    const std::string data = krsample::TokenText(25000, 21) + RandomWithZeros(15000, 22);
    for (bool gzip : {true, false}) {
        const std::string good = Deflated(data, gzip, 9);
        for (const Damage& d : kDamage) {
            // With gzip the rows for zlib only are passed over, and the other way round; kBoth
            // equals neither value, so those rows run for both.
            if (d.framing == (gzip ? kZlibOnly : kGzipOnly))
                continue;
            // A buffer of 3 bytes is shorter than either trailer, so the checksums have to be put
            // together from several refills.
            for (int32_t size : {kBuffer, 3}) {
                SCOPED_TRACE(std::string(d.name) + (gzip ? ", gzip, " : ", zlib, ") +
                             std::to_string(size));
                const std::string path = tmp / "damaged.z";
                ASSERT_TRUE(KRWriteWholeFile(path, d.apply(good)));

                KRZlibStream in(gzip, size);
                ASSERT_EQ(KRNoErr, in.OpenFile(path.c_str(), KRFilePermissionRead, 1));
                // The area is 64 + 4096 + 64 = 4224 bytes of one pattern. Read gets the address of
                // byte 64, so a write before or behind its 4096 bytes changes the pattern.
                std::string area(kGuard + kCall + kGuard, '\xA5');
                std::string delivered;
                bool failed = false;
                for (int round = 0; round < 100; ++round) {
                    in.Read(&area[kGuard], kCall);
                    // Both limits are asserted before the count is used as a length: a larger one
                    // would take guard bytes as data, and a negative one would turn into a huge
                    // size.
                    ASSERT_LE(in.GetLastCount(), kCall);
                    ASSERT_GE(in.GetLastCount(), 0);
                    delivered.append(area, kGuard, std::size_t(in.GetLastCount()));
                    failed = failed || in.Failed();
                    // A read that gives less than was asked has met the end of the data, so the
                    // failure bit must be set by then. The 100 rounds only keep a stream that
                    // never ends from hanging the test.
                    if (in.AtEnd() || in.GetLastCount() < kCall) {
                        EXPECT_TRUE(in.Failed()) << "a clean end after " << delivered.size();
                        break;
                    }
                }
                // This also catches the case where all rounds pass without an end and without a
                // failure.
                EXPECT_TRUE(failed);
                EXPECT_EQ(std::string(kGuard, '\xA5'), area.substr(0, kGuard));
                EXPECT_EQ(std::string(kGuard, '\xA5'), area.substr(kGuard + kCall));
                // Only a cut leaves the remaining bytes right, so only then is the delivered data
                // compared. A flipped byte can inflate to wrong data before the checksum shows it.
                // An empty delivery passes as well.
                if (d.cut)
                    EXPECT_TRUE(data.compare(0, delivered.size(), delivered) == 0);

                // Byte by byte the same: it stops on a failure, never on a clean end.
                KRZlibStream bytes(gzip, size);
                // This reader opens the file while the first one still has it open. Both are local
                // to the loop body and gone before the next pass writes damaged.z again.
                bytes.OpenFile(path.c_str(), KRFilePermissionRead, 1);
                const ReadBack back = ReadThrough(bytes, true);
                EXPECT_TRUE(back.failed) << "a clean end after " << back.data.size();
                if (d.cut)
                    EXPECT_TRUE(data.compare(0, back.data.size(), back.data) == 0);
                // Reading on after the failure keeps failing.
                char c = 0;
                bytes.GetByte(c);
                EXPECT_TRUE(bytes.Failed());
            }
        }
    }
}

// Further gzip members are read; bytes behind the last member that start none end the
// data cleanly; a zlib stream ends at its own end.
TEST(ZlibStreamMembers, MembersFollowOneAnotherAndOtherBytesEndTheData)
{
    KRTempFolder tmp;
    const std::string a = RandomWithZeros(15000, 23), b = krsample::TokenText(12000, 24);
    const std::string c = "the third";
    struct Case {
        const char* name;
        bool gzip;
        std::string file;
        std::string data;
    } cases[] = {
        {"three members", true, Deflated(a, true) + Deflated(b, true, 1) + Deflated(c, true),
         a + b + c},
        {"an empty member between", true,
         Deflated(a, true) + Deflated("", true) + Deflated(c, true), a + c},
        {"trailing bytes", true, Deflated(a, true) + "garbage, not a member", a},
        {"one trailing byte of a magic", true, Deflated(a, true) + "\x1F", a},
        {"trailing zeros", true, Deflated(a, true) + std::string(700, '\0'), a},
        {"a zlib stream and more", false, Deflated(a, false) + Deflated(b, false), a},
    };
    for (const Case& k : cases) {
        // With a buffer of 2 bytes the end of one member and the start of the next are spread over
        // several refills.
        for (int32_t size : {kBuffer, 2, 999}) {
            for (bool byByte : {false, true}) {
                SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(size) +
                             (byByte ? ", GetByte" : ", Read"));
                const std::string path = tmp / "members.z";
                ASSERT_TRUE(KRWriteWholeFile(path, k.file));
                const ReadBack back = ReadFile(path, k.gzip, byByte, size);
                EXPECT_FALSE(back.failed);
                // Ending cleanly is asked for apart from not failing, so a reader that just stops
                // without the end bit does not pass.
                EXPECT_TRUE(back.ended);
                EXPECT_TRUE(back.data == k.data) << back.data.size() << " bytes";
            }
        }
    }
    // A damaged second member fails.
    const std::string path = tmp / "members.z";
    // The byte is flipped before the two members are joined, so 30 counts from the start of the
    // second one, behind its header. The first member is good, which is why only the failure is
    // checked and not the amount of data.
    ASSERT_TRUE(KRWriteWholeFile(path, Deflated(a, true) + Flipped(Deflated(b, true), 30)));
    const ReadBack back = ReadFile(path, true, false);
    EXPECT_TRUE(back.failed);
}

// ---- a failing file

KRFailingFile* FailingFileOn(const std::string& path)
{
    // The caller owns the object and has to call Release on it once it has finished with the
    // stream and the counters.
    KRFailingFile* file = new KRFailingFile;
    file->SetFullPathName(path.c_str(), false);
    return file;
}

TEST(ZlibStreamFailingFile, AFailingWriteStopsWriteAndCloseStillClosesTheFile)
{
    KRTempFolder tmp;
    const std::string data = RandomWithZeros(200000, 25);
    for (uint32_t failAt : {1u, 2u, 5u}) {
        SCOPED_TRACE(failAt);
        KRFailingFile* file = FailingFileOn(tmp / "failing.gz");
        file->failWriteAt = failAt;
        {
            KRZlibStream out(true, kBuffer);
            ASSERT_EQ(KRNoErr, out.Open(file, KRFilePermissionWrite, 2));
            out.Write(data.data(), int32_t(data.size()));
            EXPECT_TRUE(out.Failed());
            // The failing write is itself counted, so with failAt 2 the counter stands at 2. A
            // count of 3 would mean that the stream wrote on after the failure.
            EXPECT_EQ(failAt, file->writes); // nothing after the failure
            // A further Write on the failed stream must not reach the file, which the unchanged
            // counter shows after Close.
            out.Write("more", 4);
            EXPECT_TRUE(out.Failed());
            out.Close();
            EXPECT_TRUE(out.Failed());
            EXPECT_FALSE(file->IsOpen());
            EXPECT_EQ(failAt, file->writes);
        }
        file->Release();
    }
}

// The last write happens at Close: its failure shows there.
TEST(ZlibStreamFailingFile, AFailingWriteAtCloseShowsAfterClose)
{
    KRTempFolder tmp;
    KRFailingFile* file = FailingFileOn(tmp / "late.gz");
    file->failWriteAt = 1;
    KRZlibStream out(true, kBuffer);
    ASSERT_EQ(KRNoErr, out.Open(file, KRFilePermissionWrite, 2));
    out.Write("short", 5);
    // Five bytes stay inside the stream, so the file has not been written to yet and the first
    // write, the one set to fail, is still to come.
    EXPECT_FALSE(out.Failed());
    out.Close();
    EXPECT_TRUE(out.Failed());
    EXPECT_FALSE(file->IsOpen());
    file->Release();
}

// Close ends zlib's state also after a failure: a hundred failed streams leave no
// compressor behind (each holds about a quarter of a megabyte).
TEST(ZlibStreamFailingFile, FailedStreamsLeaveNoCompressorBehind)
{
    KRTempFolder tmp;
    const std::string data = RandomWithZeros(30000, 26);
    // PagefileUsage is the memory the process has committed, in bytes, so blocks that were
    // allocated and not given back show up in it.
    auto committed = [] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
        return counters.PagefileUsage;
    };
    auto failOnce = [&] {
        KRFailingFile* file = FailingFileOn(tmp / "leak.gz");
        file->failWriteAt = 1;
        KRZlibStream out(true, kBuffer);
        out.Open(file, KRFilePermissionWrite, 2);
        out.Write(data.data(), int32_t(data.size()));
        out.Close();
        // The state is taken after Close, so the result covers a failure in Write as well as one
        // in Close.
        const bool failed = out.Failed();
        file->Release();
        return failed;
    };
    // One run goes ahead of the measurement, so that memory taken once and kept for later runs is
    // already part of the starting value.
    ASSERT_TRUE(failOnce());
    const SIZE_T before = committed();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(failOnce());
    // A hundred compressors left behind would add about 25 MB. The limit of 4 MB is far below that
    // and still leaves room for ordinary changes in the heap.
    EXPECT_LT(committed(), before + 4 * 1024 * 1024);
}

TEST(ZlibStreamFailingFile, AFailingReadSetsTheFailureBit)
{
    KRTempFolder tmp;
    const std::string path = tmp / "read.gz";
    const std::string data = RandomWithZeros(50000, 27);
    ASSERT_TRUE(WriteThrough(path, data, true));
    // Failing at the first read leaves nothing to inflate; failing at the third lets some data
    // through first, which must then be the right start of the whole.
    for (uint32_t failAt : {1u, 3u}) {
        SCOPED_TRACE(failAt);
        KRFailingFile* file = FailingFileOn(path);
        file->failReadAt = failAt;
        {
            KRZlibStream in(true, kBuffer);
            ASSERT_EQ(KRNoErr, in.Open(file, KRFilePermissionRead, 1));
            const ReadBack back = ReadThrough(in, false, 1000);
            EXPECT_TRUE(back.failed);
            EXPECT_TRUE(data.compare(0, back.data.size(), back.data) == 0);
            EXPECT_LT(back.data.size(), data.size());
        }
        file->Release();
    }
}

TEST(ZlibStreamFailingFile, AFailingOpenIsTheResult)
{
    KRTempFolder tmp;
    const std::string path = tmp / "open.gz";
    ASSERT_TRUE(WriteThrough(path, "abc", true));
    for (int32_t mode : {KRFilePermissionRead, KRFilePermissionWrite}) {
        KRFailingFile* file = FailingFileOn(path);
        file->failOpenAt = 1;
        // The code set here must come out of Open unchanged, not replaced by a general error.
        file->failure = KRErrAccessDenied;
        {
            KRZlibStream stream(true, kBuffer);
            EXPECT_EQ(KRErrAccessDenied, stream.Open(file, mode, 1));
            EXPECT_TRUE(stream.Failed());
            char c = 0;
            // Neither call has an open file to work on; both must return and leave the failure
            // standing.
            stream.Read(&c, 1);
            stream.Write("x", 1);
            EXPECT_TRUE(stream.Failed());
            stream.Close();
        }
        file->Release();
    }
    std::string data;
    // One of the two modes was writing, which empties a file when it succeeds. The old content
    // must still be there after the failed open.
    EXPECT_TRUE(Inflated(KRReadWholeFile(path), true, data));
    EXPECT_EQ("abc", data);
}

} // namespace
