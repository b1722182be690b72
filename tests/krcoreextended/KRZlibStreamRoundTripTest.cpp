/*
 * Sends data of many sizes through KRZlibStream and back, and compares it with the original byte
 * for byte. The first test also crosses over to zlib: zlib inflates what the stream wrote, and the
 * stream reads what zlib deflated, so an error made alike in both directions of the stream cannot
 * hide. The other two change the buffer size and the size of each read, so that the boundaries
 * fall in ever different places.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "KRZlibTestSupport.h"
#include "support/KRTempFolder.h"
#include "support/KRTokenTextSample.h"

using namespace zlibtest;

namespace {

struct DataCase {
    const char* name;
    // A function and not the data itself, so the large samples are built only when their turn
    // comes and freed after it.
    std::function<std::string()> make;
};

// The sizes lie at nothing, one byte, one below, exactly at and one above 10000, and far beyond
// it, since off-by-one errors show next to a boundary.
const DataCase kData[] = {
    {"empty", [] { return std::string(); }},
    {"one byte", [] { return std::string("Q"); }},
    {"9999 bytes", [] { return RandomWithZeros(9999, 1); }},
    {"10000 bytes", [] { return RandomWithZeros(10000, 2); }},
    {"10001 bytes", [] { return RandomWithZeros(10001, 3); }},
    {"3 MB of token text", [] { return krsample::TokenText(3 * 1024 * 1024, 4); }},
    {"1000000 random bytes", [] { return RandomWithZeros(1000000, 5); }},
};

// The low four bits of the first byte must be 8, the deflate method, and both bytes, read high
// byte first, a multiple of 31. For 78 9C that is 30876 = 31 * 996. The size is tested first, so a
// short string is not read past its end.
bool StartsWithZlibHeader(const std::string& bytes)
{
    return bytes.size() >= 2 && (uint8_t(bytes[0]) & 0x0F) == 8 &&
           ((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1])) % 31 == 0;
}

// Every case, in both framings: what the stream writes is one whole member or stream
// for zlib and comes back whole through Read and through GetByte; what zlib writes the
// stream reads back whole too.
TEST(ZlibStreamRoundTrip, EveryByteComesBackInBothFramings)
{
    KRTempFolder tmp;
    for (const DataCase& c : kData) {
        const std::string data = c.make();
        for (bool gzip : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (gzip ? ", gzip" : ", zlib"));
            const std::string path = tmp / "trip.z";
            ASSERT_TRUE(WriteThrough(path, data, gzip));
            const std::string file = KRReadWholeFile(path);
            if (gzip) {
                ASSERT_GE(file.size(), 2u);
                EXPECT_EQ("\x1F\x8B", file.substr(0, 2));
            } else {
                EXPECT_TRUE(StartsWithZlibHeader(file));
            }
            std::string inflated;
            EXPECT_TRUE(Inflated(file, gzip, inflated));
            EXPECT_TRUE(inflated == data) << "zlib read " << inflated.size() << " bytes";

            for (bool byByte : {false, true}) {
                const ReadBack back = ReadFile(path, gzip, byByte);
                EXPECT_FALSE(back.failed) << (byByte ? "GetByte" : "Read");
                EXPECT_TRUE(back.ended) << (byByte ? "GetByte" : "Read");
                EXPECT_TRUE(back.data == data)
                    << (byByte ? "GetByte" : "Read") << " gave " << back.data.size() << " bytes";
            }

            const std::string other = tmp / "zlib.z";
            // This file does not pass through the stream's writer, so it shows that the reader
            // does not depend on the writer's own habits.
            ASSERT_TRUE(KRWriteWholeFile(other, Deflated(data, gzip)));
            const ReadBack back = ReadFile(other, gzip, false);
            EXPECT_FALSE(back.failed);
            EXPECT_TRUE(back.data == data) << "gave " << back.data.size() << " bytes";
            // The expectations let the loop go on, so this ends the test after the first case that
            // fails instead of repeating the report for all the later ones.
            if (HasFailure())
                return;
        }
    }
}

// Buffers smaller than what zlib hands over in one step: inflate still holds output
// with no input left, and every refill and flush meets a boundary.
TEST(ZlibStreamRoundTrip, SmallBuffersLoseNothing)
{
    KRTempFolder tmp;
    // Random bytes hardly shrink, token text does, and the run of one letter turns a few
    // compressed bytes into thousands, far more than the small buffers can take at once.
    const std::string data =
        RandomWithZeros(10001, 6) + krsample::TokenText(20000, 7) + std::string(3000, 'a');
    for (int32_t size : {1, 2, 7, 300}) {
        for (bool gzip : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (gzip ? " bytes, gzip" : " bytes, zlib"));
            const std::string path = tmp / "small.z";
            ASSERT_TRUE(WriteThrough(path, data, gzip, size, 777));
            std::string inflated;
            EXPECT_TRUE(Inflated(KRReadWholeFile(path), gzip, inflated));
            EXPECT_TRUE(inflated == data);
            for (bool byByte : {false, true}) {
                const ReadBack back = ReadFile(path, gzip, byByte, size);
                EXPECT_FALSE(back.failed);
                EXPECT_TRUE(back.ended);
                EXPECT_TRUE(back.data == data) << "gave " << back.data.size() << " bytes";
            }
            if (HasFailure())
                return;
        }
    }
}

// Reads of many sizes, each checked against the data where it stands: Tell counts
// what was handed out, a short read sets the end bit and puts a zero behind.
TEST(ZlibStreamRoundTrip, ReadsOfEverySizeDeliverTheRightBytes)
{
    KRTempFolder tmp;
    const std::string data = RandomWithZeros(54321, 8);
    const std::string path = tmp / "sizes.gz";
    ASSERT_TRUE(WriteThrough(path, data, true));
    KRZlibStream in(true, kBuffer);
    ASSERT_EQ(KRNoErr, in.OpenFile(path.c_str(), KRFilePermissionRead, KRTranscoderUTF8));
    const int32_t sizes[] = {1, 9999, 10000, 10001, 3, 20000, 65536};
    std::size_t at = 0;
    for (int round = 0; at < data.size(); ++round) {
        // The first six reads take 1 + 9999 + 10000 + 10001 + 3 + 20000 = 50004 bytes. The seventh
        // asks for 65536, gets the last 4317 and ends the loop as the one short read.
        const int32_t n = sizes[round % 7];
        // One byte more than is asked for, so a write behind a full read shows as a changed 0x55.
        std::string buffer(std::size_t(n) + 1, '\x55');
        in.Read(&buffer[0], n);
        const std::size_t expected = std::min(std::size_t(n), data.size() - at);
        ASSERT_EQ(int32_t(expected), in.GetLastCount()) << "round " << round;
        EXPECT_TRUE(buffer.compare(0, expected, data, at, expected) == 0) << "round " << round;
        at += expected;
        EXPECT_EQ(int32_t(at), in.Tell());
        if (expected < std::size_t(n)) {
            EXPECT_TRUE(in.AtEnd());
            EXPECT_EQ('\0', buffer[expected]);
            // The index is at most n here, because the read was short, so it stays inside the
            // buffer of n + 1 bytes.
            EXPECT_EQ('\x55', buffer[expected + 1]);
        } else {
            EXPECT_TRUE(in.IsClear()) << "round " << round;
            EXPECT_EQ('\x55', buffer[expected]);
        }
    }
    EXPECT_EQ(data.size(), at);
    EXPECT_FALSE(in.Failed());
}

} // namespace
