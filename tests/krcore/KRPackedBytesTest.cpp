// PackBits over the three byte encodings: goldens laid out from the header rules, round
// trips over a table of inputs, and the reader's edges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KRPackedBytes.h"
#include "KRToken.h"
#include "support/StreamTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Input bytes sit at every stride-th place of a buffer filled with 0xEE, so a writer that ignored
// the stride would pack filler and fail the round trips. The extra byte keeps the buffer
// non-empty, and its pointer real, for empty input.
std::string Packed(const Bytes& input, int32_t mode, bool inverted, int32_t stride = 1)
{
    Bytes spread(input.size() * stride + 1, 0xEE);
    for (size_t i = 0; i < input.size(); ++i)
        spread[i * stride] = input[i];
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteBytesPacked(spread.data(), out, static_cast<int32_t>(input.size()), stride, mode,
                       inverted);
    return WrittenText(out);
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PackedBytes, GoldenHeaders)
{
    // A repeat header h stands for 257 - h copies: 129 gives 128, and 213 gives the remaining 44,
    // which adds up to 300.
    EXPECT_EQ(AsBytes(Packed(Bytes(300, 7), KRByteModeRaw, false)),
              (Bytes{129, 7, 129, 7, 213, 7}));
    const Bytes five{1, 2, 2, 2, 3};
    EXPECT_EQ(AsBytes(Packed(five, KRByteModeRaw, false)), (Bytes{0x00, 1, 0xFE, 2, 0x00, 3}));
    // Inverting changes the headers and leaves the values alone. The repeat of three gets its
    // count less one, 2, and the one-byte literal gets 0xFF. It is not a plain complement, which
    // would turn 0xFE into 0x01.
    EXPECT_EQ(AsBytes(Packed(five, KRByteModeRaw, true)), (Bytes{0xFF, 1, 0x02, 2, 0xFF, 3}));
    EXPECT_EQ(Packed(five, KRByteModeHex, false), "0001FE020003");
    EXPECT_EQ(Packed({}, KRByteModeRaw, false), "");
    EXPECT_EQ(Packed(five, 3, false), "") << "an unknown mode writes nothing";

    // 129 different bytes: a literal of 127 (header 126), then one of 2.
    Bytes ramp(129);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i);
    const Bytes packed = AsBytes(Packed(ramp, KRByteModeRaw, false));
    // This one has to stop the test, because the checks below index up to 130. The size is 1 + 127
    // + 1 + 2.
    ASSERT_EQ(packed.size(), 131u);
    EXPECT_EQ(packed[0], 126);
    EXPECT_EQ(packed[128], 1);
    EXPECT_EQ(packed[129], 127);
    EXPECT_EQ(packed[130], 128);
}

// A thousand zeros pack to a few short runs, so the inner breaks cannot come from the length of
// the text; they follow the position in the input.
TEST(PackedBytes, SixBitTextBreaksLinesBeforeEvery400thByte)
{
    const std::string text = Packed(Bytes(1000, 0), KRByteModeSixBit, false);
    size_t breaks = 0;
    for (char c : text)
        breaks += c == '\n';
    EXPECT_EQ(breaks, 3u) << "before bytes 400 and 800, and at the end";
    EXPECT_EQ(text.back(), '\n');
    // Bits go out lowest first: bytes 0 and 5 form 0x0500, whose six-bit groups are 0, 20 and 0,
    // and 20 counted on from '0' is 'D'. The last group is filled up with zero bits.
    EXPECT_EQ(Packed({5}, KRByteModeSixBit, false), "0D0\n") << "header 0, byte 5, flushed";
}

// The target starts as 0xEE throughout, so a reader that writes between the strided places is
// caught below. With stride 1 there are no such places and the second loop checks nothing.
Bytes Unpacked(const std::string& packed, size_t count, int32_t mode, int32_t stride = 1)
{
    TextInput in(packed);
    Bytes spread(count * stride, 0xEE);
    KRReadBytesPacked(spread.data(), *in, static_cast<int32_t>(count), stride, mode);
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = spread[i * stride];
    for (size_t i = 0; i < spread.size(); ++i)
        if (i % stride != 0) {
            EXPECT_EQ(spread[i], 0xEE) << "between the strided bytes, at " << i;
        }
    return out;
}

TEST(PackedBytes, RoundTripsInEveryModeAndStride)
{
    std::mt19937 random(64);
    Bytes noise(1000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(random());
    auto literal = [](size_t n) {
        Bytes b(n);
        // Steps of 7 make neighbours differ even where the byte wraps, so these inputs hold no
        // repeat at all.
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 7 + 1);
        return b;
    };
    Bytes pairs, triples;
    for (int i = 0; i < 100; ++i) {
        pairs.insert(pairs.end(), {uint8_t(i), uint8_t(i)});
        triples.insert(triples.end(), {uint8_t(i), uint8_t(i + 1), uint8_t(i + 1), uint8_t(i + 1)});
    }
    // The lengths straddle the writer's limits of 127 bytes in a literal and 128 copies in a
    // repeat: literal 128 and repeat 129 are the first to need a second header.
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"literal 126", literal(126)},
        {"literal 127", literal(127)},
        {"literal 128", literal(128)},
        {"literal 129", literal(129)},
        {"repeat 2", Bytes(2, 9)},
        {"repeat 128", Bytes(128, 9)},
        {"repeat 129", Bytes(129, 9)},
        {"repeat 300", Bytes(300, 9)},
        {"alternating pairs", pairs},
        {"equal triples inside a literal", triples},
        {"random", noise},
    };
    for (const auto& c : cases)
        for (int32_t mode : {KRByteModeHex, KRByteModeRaw, KRByteModeSixBit})
            for (int32_t stride : {1, 3}) {
                const std::string packed = Packed(c.input, mode, false, stride);
                EXPECT_EQ(Unpacked(packed, c.input.size(), mode, stride), c.input)
                    << c.name << ", mode " << mode << ", stride " << stride;
            }
}

TEST(PackedBytes, ReaderCutsRunsToTheCountAndConsumesCutLiterals)
{
    // Header 128: 129 copies, of which 5 are wanted; nothing beyond.
    Bytes guard = Unpacked(std::string("\x80\x33", 2), 5, KRByteModeRaw);
    EXPECT_EQ(guard, Bytes(5, 0x33));

    TextInput in(std::string("\x80\x33", 2));
    Bytes block(16, 0xEE);
    KRReadBytesPacked(block.data() + 4, *in, 5, 1, KRByteModeRaw);
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(block[i], (i >= 4 && i < 9) ? 0x33 : 0xEE) << i;

    // Literal 127 with 5 wanted: its 128 bytes are read, the next run starts after them.
    std::string stream(1, '\x7F');
    for (int i = 0; i < 128; ++i)
        stream += static_cast<char>(i);
    stream += std::string("\xFE\x44", 2);
    TextInput both(stream);
    Bytes first(5), second(3);
    KRReadBytesPacked(first.data(), *both, 5, 1, KRByteModeRaw);
    KRReadBytesPacked(second.data(), *both, 3, 1, KRByteModeRaw);
    EXPECT_EQ(first, (Bytes{0, 1, 2, 3, 4}));
    EXPECT_EQ(second, Bytes(3, 0x44));
}

TEST(PackedBytes, ReaderErrorsAndEarlyEnds)
{
    // The raw read of a literal that breaks off raises end of file and stores nothing
    // of that run.
    TextInput raw(std::string("\x01\x10\x02\x05\x20", 5));
    Bytes block(12, 0xEE);
    EXPECT_EQ(Raised([&] { KRReadBytesPacked(block.data() + 2, *raw, 8, 1, KRByteModeRaw); }).code,
              KRErrEndOfFile);
    EXPECT_EQ(block,
              (Bytes{0xEE, 0xEE, 0x10, 0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    // A repeat header with no value byte after it.
    TextInput shortHex("FE");
    Bytes two(2, 0xEE);
    EXPECT_NE(Raised([&] { KRReadBytesPacked(two.data(), *shortHex, 2, 1, KRByteModeHex); }).code,
              0);
    EXPECT_EQ(two, Bytes(2, 0xEE));

    TextInput hex("0G");
    EXPECT_EQ(Raised([&] { KRReadBytesPacked(two.data(), *hex, 1, 1, KRByteModeHex); }).code,
              KRErrBadFormat);

    // Six bits counted on from '0' end at 'o', so '{' cannot be a digit.
    TextInput six("0{00");
    const RaisedError brace =
        Raised([&] { KRReadBytesPacked(two.data(), *six, 1, 1, KRByteModeSixBit); });
    EXPECT_EQ(brace.code, KRErrBadParameter);
    EXPECT_EQ(brace.source, "krcore/source/common/KRToken");
    EXPECT_EQ(brace.line, 1948);

    // An unknown mode decodes nothing it never read.
    TextInput unknown(std::string("\x80\x33", 2));
    KRReadBytesPacked(two.data(), *unknown, 2, 1, 7);
    // The failed hex and six-bit reads above had the same target, so this also shows that they
    // stored nothing.
    EXPECT_EQ(two, Bytes(2, 0xEE));
    EXPECT_EQ(unknown.Rest(), std::string("\x80\x33", 2));
}

} // namespace
