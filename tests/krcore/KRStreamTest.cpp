/*
 * Exercises in-memory streams in two forms, text and big-endian binary, through a common set of
 * typed read and write operations. Writing tests fill a stream and compare the bytes between its
 * start and its current offset, while reading tests lay a stream over fixed text or bytes and
 * check value, position, last count and state. State is checked right after the operation that set
 * it, because a later successful operation clears an earlier failure or end. Many tests run a
 * table of cases through one loop, with a fresh stream for each case so that nothing carries over.
 * Two derived streams near the end watch or replace the byte-level operations beneath the typed
 * ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRMemMgr.h"
#include "KRstrstream.h"

namespace krstreamtest {

using Bytes = std::vector<uint8_t>;

// A four-character code as its big-endian 32-bit value.
constexpr uint32_t Code(const char (&c)[5])
{
    // Each character goes through uint8_t first, so one of 0x80 or above is not sign-extended over
    // the higher bytes. "STR#" gives 0x53545223. The array type of the parameter admits literals
    // of exactly four characters plus the terminator.
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// The bytes written so far into a growable stream.
Bytes Written(TKRstrstream& s) { return Bytes(s.GetStart(), s.GetStart() + s.GetOffset()); }

// Takes the length from the offset, so no terminator is needed and a null byte would be kept. The
// stream must still stand at the end of what was written: after a seek back to 0 the result would
// be empty.
std::string StreamWrittenText(TKRstrstream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetStart()), s.GetOffset());
}

// ---- memory stream

TEST(KRstrstream, NewWritingStreamIsEmptyAtEnd)
{
    // A read from an empty stream sets both the end and the failed state, and leaves the caller's
    // variable as it was, which the preset 'q' shows.
    TKRstrstream s(KRTranscoderUTF8);
    EXPECT_EQ(0, s.Tell());
    char c = 'q';
    s.GetByte(c);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ('q', c);
    EXPECT_EQ(0, s.GetLength());
    EXPECT_TRUE(s.Failed());
}

// A small need is met by a step up to 8192, while a need beyond that, 10000 here, is met exactly.
// Both buffers grow in one step, since each gets its data in a single write.
TEST(KRstrstream, GrowthIsProportional)
{
    TKRstrstream a(1);
    std::vector<char> data(20000, 'x');
    a.Write(data.data(), 5000);
    EXPECT_EQ(8192, a.GetCapacity());
    TKRstrstream b(1);
    b.Write(data.data(), 10000);
    EXPECT_EQ(10000, b.GetCapacity());
    // Byte by byte: the number of reallocations grows with the log of the size.
    TKRstrstream c(1);
    // The expected 8 fits a capacity that doubles from 4096, as 4096 times 256 is 1048576. The
    // final byte fills the buffer exactly and must not cause a ninth growth.
    int growths = 0;
    int32_t last = c.GetCapacity();
    for (int i = 0; i < 1 << 20; ++i) {
        c.Write("y", 1);
        if (c.GetCapacity() != last) {
            ++growths;
            last = c.GetCapacity();
        }
    }
    EXPECT_EQ(1 << 20, c.GetOffset());
    EXPECT_EQ(8, growths);
}

// The end state means that a read asked for more than there was, not that the position reached the
// end. Asking for 5 of 3 bytes sets it, asking for exactly 3 does not, and the next read of 1
// does, with a count of 0.
TEST(KRstrstream, ReadOverText)
{
    TKRstrstreamFromText s("abc", 1);
    // Zeroed so that the string comparison finds a terminator after the three bytes delivered.
    char buffer[8] = {};
    s.Read(buffer, 5);
    EXPECT_EQ(3, s.GetLastCount());
    EXPECT_TRUE(s.AtEnd());
    EXPECT_STREQ("abc", buffer);
    s.Seek(0, 0);
    s.Read(buffer, 3);
    EXPECT_EQ(3, s.GetLastCount());
    EXPECT_TRUE(s.IsClear());
    s.Read(buffer, 1);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(0, s.GetLastCount());
}

// Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
// Seek(1, 2) in three bytes lands on 3 - 1 = 2. Landing on the end sets the end state, and a later
// seek to an earlier place clears it.
TEST(KRstrstream, SeekCases)
{
    TKRstrstreamFromText s("abc", 1);
    s.Seek(0, 2);
    EXPECT_EQ(3, s.Tell());
    EXPECT_TRUE(s.AtEnd());
    s.Seek(1, 2);
    EXPECT_EQ(2, s.Tell());
    EXPECT_TRUE(s.IsClear());
    // A target outside the data fails and leaves the position alone. Offset 4 lies past the 3
    // bytes, and the next seek from 2 by -3 would land on -1.
    s.Seek(4, 0);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(2, s.Tell());
    s.Seek(-3, 1);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(2, s.Tell());
    s.Seek(-2, 1);
    EXPECT_EQ(0, s.Tell());
    s.Seek(0, 7); // unknown origin: nothing
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(0, s.Tell());
}

// PutBack steps back one byte and stores its argument there, so it changes the caller's buffer
// even when the character differs from the one read. At position 0 there is nothing to step back
// over and it fails. The length stays the same.
TEST(KRstrstream, PutBack)
{
    char text[] = "abc";
    TKRstrstreamFromBuffer s(text, 3, 1, 1);
    s.PutBack('z');
    EXPECT_TRUE(s.Failed());
    char c = 0;
    // The read succeeds although the PutBack before it failed: a failed state does not block the
    // next operation.
    s.GetByte(c);
    EXPECT_EQ('a', c);
    s.PutBack('Q');
    EXPECT_EQ(0, s.Tell());
    EXPECT_EQ('Q', text[0]);
    EXPECT_EQ(3, s.GetLength());
}

// Detaching hands the memory to the caller, who must release it with KRFree, as the last line
// does. The comparison runs after the stream is destroyed, which shows that the destructor no
// longer frees the buffer.
TEST(KRstrstream, DetachBufferEndsTheStream)
{
    uint8_t* detached;
    int32_t count;
    {
        TKRstrstream s(1);
        s.Write("hello", 5);
        // Taken before the detach, because the stream no longer has a buffer to describe
        // afterwards.
        count = s.GetOffset();
        detached = s.DetachBuffer();
        s.Write("x", 1);
        EXPECT_TRUE(s.Failed());
        s.Seek(0, 0);
        EXPECT_TRUE(s.Failed());
        char buffer[4];
        s.Read(buffer, 4);
        EXPECT_EQ(0, s.GetLastCount());
    }
    ASSERT_EQ(5, count);
    EXPECT_EQ(0, std::memcmp(detached, "hello", 5));
    KRFree(detached);
}

TEST(KRstrstream, CallerBufferCannotGrow)
{
    char buffer[4] = {'1', '2', '3', '4'};
    TKRstrstreamFromBuffer s(buffer, 4, 1, 1);
    s.Seek(2, 0);
    // From position 2 the four bytes would reach 6 in a buffer of 4. The write is refused whole:
    // no byte is stored and the position stays at 2, so the two-byte write that follows still fits
    // exactly.
    s.Write("abcd", 4);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(0, std::memcmp(buffer, "1234", 4));
    EXPECT_EQ(2, s.Tell());
    s.Write("ab", 2); // in place, within the data
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(0, std::memcmp(buffer, "12ab", 4));
    s.Seek(0, 0);
    s.Write("abcde", 5); // at the start: fails without Overflow
    EXPECT_TRUE(s.Failed());
}

TEST(KRstrstream, BufferConstructorCases)
{
    // A null buffer with a nonzero length gives a failed stream of length 0, so the claimed length
    // is not believed.
    TKRstrstreamFromBuffer nullWithLength(nullptr, 5, 1, 1);
    EXPECT_TRUE(nullWithLength.Failed());
    EXPECT_EQ(0, nullWithLength.GetLength());
    char text[] = "hi there";
    // The last argument decides what a length of 0 means for the same text: with 2 it is an error,
    // with 1 the text is measured up to its terminator, here 8 characters.
    TKRstrstreamFromBuffer mustBePositive(text, 0, 1, 2);
    EXPECT_TRUE(mustBePositive.Failed());
    TKRstrstreamFromBuffer measured(text, 0, 1, 1);
    EXPECT_TRUE(measured.IsClear());
    EXPECT_EQ(8, measured.GetLength());
    TKRstrstreamFromText empty(nullptr, 1);
    EXPECT_TRUE(empty.AtEnd());
}

// ---- state, flags, contexts

TEST(KRiostream, PrecisionWidthAndFlags)
{
    TKRstrstream s(1);
    // The setter returns the previous value, which also reveals the starting precision of 8.
    // Values outside 0 to 15 are clamped, so 20 becomes 15 and -1 becomes 0. SetWidth returns the
    // previous value in the same way, starting from 12.
    EXPECT_EQ(8, s.SetPrecision(20));
    EXPECT_EQ(15, s.GetPrecision());
    s.SetPrecision(-1);
    EXPECT_EQ(0, s.GetPrecision());
    EXPECT_EQ(12, s.SetWidth(3));
    EXPECT_EQ(3, s.SetWidth(4));
    // The unrelated bit 0x10 must survive both manipulators, and the second must leave nothing of
    // the first: the result is 0x12. One manipulator is called directly and the other through
    // ApplyOutputManipulator, as both routes must work.
    s.SetFlagBits(0x10);
    KRStreamSetFlag1(s);
    s.ApplyOutputManipulator(KRStreamSetFlag2);
    EXPECT_EQ(0x12u, s.GetFlags());
    // Gives the flags after clearing, unlike the precision and width setters, which give the old
    // value: 0x12 without 2 is 0x10.
    EXPECT_EQ(0x10u, s.ClearFlagBits(2));
}

// The stream keeps its own copy of the bytes, so changing the source to 99 does not reach the
// stored 1. Setting a key again replaces its data and leaves other keys alone. After the
// replacement the test uses the pointer from the latest call, not the first one, and an unknown
// key gives null.
TEST(KRiostream, ContextDataIsPrivateAndKeyedOnce)
{
    TKRstrstream s(1);
    uint32_t first = 1, second = 2;
    void* a = s.SetContextData(Code("Tokn"), &first, 4);
    first = 99;
    EXPECT_EQ(1u, *static_cast<uint32_t*>(a));
    s.SetContextData(Code("Othr"), &first, 4);
    void* b = s.SetContextData(Code("Tokn"), &second, 4);
    EXPECT_EQ(b, s.GetContextData(Code("Tokn")));
    EXPECT_EQ(2u, *static_cast<uint32_t*>(s.GetContextData(Code("Tokn"))));
    EXPECT_EQ(99u, *static_cast<uint32_t*>(s.GetContextData(Code("Othr"))));
    EXPECT_EQ(nullptr, s.GetContextData(Code("None")));
}

// Starts from position 2, since a measurement that went to the end and failed to come back would
// go unnoticed only if the stream already stood there.
TEST(KRiostream, MeasureLengthKeepsPosition)
{
    TKRstrstreamFromText s("abcdef", 1);
    s.Seek(2, 0);
    EXPECT_EQ(6, s.MeasureLength());
    EXPECT_EQ(2, s.Tell());
}

TEST(KRiostream, SignatureAndManipulators)
{
    TKRstrstream s(KRTranscoderUTF8);
    // The UTF-8 stream writes the three-byte mark EF BB BF, while the Mac Roman stream below
    // writes nothing, as that encoding has no such mark.
    s.WriteSignature();
    EXPECT_EQ(3, s.GetSignatureLength());
    s.ApplyOutputManipulator(KRStreamEndLine).ApplyOutputManipulator(KRStreamEndString);
    EXPECT_EQ((Bytes{0xEF, 0xBB, 0xBF, 13, 10, 0}), Written(s));
    TKRstrstream mac(KRTranscoderMacRoman);
    mac.WriteSignature();
    EXPECT_EQ(0, mac.GetOffset());

    // The hex escape ends at 'o' because that is not a hex digit. A letter from a to f in that
    // place would be taken into the escape.
    char text[] = "\xEF\xBB\xBFok";
    TKRstrstreamFromText r(text, KRTranscoderMacRoman);
    // Finding the mark replaces the Mac Roman transcoder with the UTF-8 one. Tell gives 0
    // afterwards, so the caller starts at position 0 with the signature length reported
    // separately. Text shorter than the mark is simply taken as having none.
    r.ReadSignature();
    EXPECT_EQ(3, r.GetSignatureLength());
    EXPECT_EQ(KRTranscoderUTF8, r.GetTranscoder()->GetEncodingKind());
    EXPECT_EQ(0, r.Tell());
    TKRstrstreamFromText shortText("ab", KRTranscoderMacRoman);
    shortText.ReadSignature();
    EXPECT_EQ(0, shortText.GetSignatureLength());
}

// ---- text numbers

struct IntReadCase {
    const char* text;
    int32_t value;
    bool fails;
    int32_t nextOffset; // where the stream stands afterwards
};

// White space before the number is skipped. The byte that ends it is consumed if it is a space, so
// "+7 " ends at 3, but is left if it is anything else, so " -42x" ends at 4. Where no digit comes,
// the offending byte is consumed. Running into the end after a digit is not a failure.
TEST(KRiostream, ReadIntCases)
{
    const IntReadCase cases[] = {
        {" -42x", -42, false, 4},
        {"  abc", 0, true, 3},
        {"+7 ", 7, false, 3},
        {"12", 12, false, 2},
        {"-", 0, true, 1},
        {"", 0, true, 0},
        {"4294967297", 1, false, 10},
        {"-2147483648", INT32_MIN, false, 11},
    };
    for (const auto& c : cases) {
        TKRstrstreamFromText s(c.text, 1);
        // A value that appears in no case, so a result of 0 proves that a failed signed read
        // stores 0. Too many digits wrap instead of failing: 4294967297 is 2 to the 32nd plus 1
        // and gives 1.
        int32_t v = 1234;
        s.ReadInt(v);
        EXPECT_EQ(c.value, v) << c.text;
        EXPECT_EQ(c.fails, s.Failed()) << c.text;
        EXPECT_EQ(c.nextOffset, s.Tell()) << c.text;
    }
}

// Unsigned reads refuse a plus sign but accept a minus, which wraps: -5 becomes 4294967291. Unlike
// the signed reads, a failure leaves the variable untouched.
TEST(KRiostream, ReadUnsignedCases)
{
    TKRstrstreamFromText plus("+5", 1);
    uint32_t u = 77;
    plus.ReadUInt(u);
    EXPECT_TRUE(plus.Failed());
    EXPECT_EQ(77u, u);
    TKRstrstreamFromText minus("-5", 1);
    minus.ReadUInt(u);
    EXPECT_EQ(static_cast<uint32_t>(-5), u);
    TKRstrstreamFromText shortText("70000 x", 1);
    uint16_t us = 3;
    shortText.ReadUShort(us);
    // The number is read wide and then cut to 16 bits, so 70000 becomes 70000 - 65536 = 4464. The
    // failed read below must leave that same value in place.
    EXPECT_EQ(70000 & 0xFFFF, us);
    TKRstrstreamFromText bad("x", 1);
    bad.ReadUShort(us);
    EXPECT_EQ(70000 & 0xFFFF, us);
}

struct DoubleReadCase {
    const char* text;
    double value;
    bool fails;
    int32_t nextOffset;
};

TEST(KRiostream, ReadDoubleCases)
{
    const DoubleReadCase cases[] = {
        {"2.5e2", 250.0, false, 5},  {"2.5e5", 0.0, false, 5},  {".5", 0.5, false, 2},
        {"5.", 5.0, false, 2},       {"1e", -1.0, true, 2},     {"3:", 3.0, false, 2},
        {"-1.25 ", -1.25, false, 6}, {"1e-6", 0.0, false, 4},   {"x", -1.0, true, 1},
        {"7,", 7.0, false, 1},       {"1E+2", 100.0, false, 4},
    };
    for (const auto& c : cases) {
        TKRstrstreamFromText s(c.text, 1);
        // No successful case expects -1, so finding it afterwards shows that a failed read stored
        // nothing.
        double v = -1.0;
        s.ReadDouble(v);
        EXPECT_DOUBLE_EQ(c.value, v) << c.text;
        EXPECT_EQ(c.fails, s.Failed()) << c.text;
        EXPECT_EQ(c.nextOffset, s.Tell()) << c.text;
    }
}

struct DoubleWriteCase {
    double value;
    const char* text;
};

// With the starting precision of 8, values are rounded to eight decimals and trailing zeros
// dropped, so 0.999999999 carries into "1". The sign comes from the value before rounding:
// -0.000000001 gives "-0", while negative zero gives "0". A whole part too large for 32 bits is
// held at 2147483647.
TEST(KRiostream, WriteDoubleCases)
{
    const DoubleWriteCase cases[] = {
        {-0.000000001, "-0"},
        {3000000000.0, "2147483647"},
        {-2.25, "-2.25"},
        {1.5, "1.5"},
        {2.0, "2"},
        {0.1, "0.1"},
        {0.000001, "0.000001"},
        {1e-9, "0"},
        {123.456, "123.456"},
        {-0.0, "0"},
        {0.999999999, "1"},
        {-3.9999999999, "-4"},
    };
    for (const auto& c : cases) {
        TKRstrstream s(1);
        s.WriteDouble(c.value);
        EXPECT_EQ(c.text, StreamWrittenText(s)) << c.value;
    }
    TKRstrstream f(1);
    // As a float, 0.1 is about 0.10000000149, and the extra digits fall beyond the eighth decimal,
    // so they do not show.
    f.WriteFloat(0.1f);
    f.WriteChar(' ');
    f.WriteFloat(1.0f);
    EXPECT_EQ("0.1 1", StreamWrittenText(f));
    // Precision 15 takes the full 64-bit fraction.
    TKRstrstream p(1);
    // Twelve decimals are needed here, as the starting eight would round the value to 0.12345679.
    p.SetPrecision(12);
    p.WriteDouble(0.123456789012);
    EXPECT_EQ("0.123456789012", StreamWrittenText(p));
}

TEST(KRiostream, WriteIntegers)
{
    TKRstrstream s(1);
    // INT32_MIN has no positive counterpart in 32 bits, so a writer that simply negated the value
    // would break on it. Zero must still produce one digit.
    s.WriteInt(INT32_MIN).WriteChar(' ').WriteUInt(0).WriteChar(' ');
    s.WriteShort(-5).WriteChar(' ').WriteUShort(65535).WriteChar(' ');
    s.WriteULong(4294967295u).WriteChar(' ').WriteLong(42).WriteCString("!");
    EXPECT_EQ("-2147483648 0 -5 65535 4294967295 42!", StreamWrittenText(s));
}

// Reads through one number slot of the text form, starting from 77; a floating result is
// scaled so that its fraction shows.
template <typename T, TKRiostream& (TKRiostream::*Slot)(T&)> int64_t ReadFrom77(TKRiostream& s)
{
    T value = T(77);
    (s.*Slot)(value);
    if constexpr (std::is_floating_point_v<T>)
        return int64_t(value * 100);
    else
        return int64_t(value);
}

// Every integer slot and the float slot of the text form: the wide reader's result
// narrowed to the slot's type, and what a failed read leaves behind.
TEST(KRiostream, EveryNumberSlotReadsText)
{
    // Each instance has the same signature whatever type its slot takes, which lets readers for
    // different types share one table.
    const auto readInt = ReadFrom77<int32_t, &TKRiostream::ReadInt>;
    const auto readLong = ReadFrom77<int32_t, &TKRiostream::ReadLong>;
    const auto readShort = ReadFrom77<int16_t, &TKRiostream::ReadShort>;
    const auto readUInt = ReadFrom77<uint32_t, &TKRiostream::ReadUInt>;
    const auto readULong = ReadFrom77<uint32_t, &TKRiostream::ReadULong>;
    const auto readUShort = ReadFrom77<uint16_t, &TKRiostream::ReadUShort>;
    const auto readFloat = ReadFrom77<float, &TKRiostream::ReadFloat>;
    // On failure the signed slots store 0, while the unsigned and float slots keep the starting
    // 77, shown as 7700 for the float. The 16-bit slots both give 4464 for 70000, and -5 read as
    // UShort gives 65536 - 5 = 65531.
    struct Case {
        const char* slot;
        int64_t (*read)(TKRiostream&);
        const char* text;
        int64_t value;
        bool fails;
    } cases[] = {
        {"Int", readInt, "-5", -5, false},
        {"Int", readInt, "70000", 70000, false},
        {"Int", readInt, "+5", 5, false},
        {"Int", readInt, "x", 0, true},
        {"Long", readLong, "-5", -5, false},
        {"Long", readLong, "70000", 70000, false},
        {"Long", readLong, "+5", 5, false},
        {"Long", readLong, "x", 0, true},
        {"Short", readShort, "-5", -5, false},
        {"Short", readShort, "70000", 70000 - 65536, false},
        {"Short", readShort, "+5", 5, false},
        {"Short", readShort, "x", 0, true},
        {"UInt", readUInt, "-5", 4294967291LL, false},
        {"UInt", readUInt, "70000", 70000, false},
        {"UInt", readUInt, "+5", 77, true},
        {"UInt", readUInt, "x", 77, true},
        {"ULong", readULong, "-5", 4294967291LL, false},
        {"ULong", readULong, "70000", 70000, false},
        {"ULong", readULong, "+5", 77, true},
        {"ULong", readULong, "x", 77, true},
        {"UShort", readUShort, "-5", 65531, false},
        {"UShort", readUShort, "70000", 70000 - 65536, false},
        {"UShort", readUShort, "+5", 77, true},
        {"UShort", readUShort, "x", 77, true},
        {"Float", readFloat, "-1.25e2", -12500, false},
        {"Float", readFloat, "2.5", 250, false},
        {"Float", readFloat, "x", 7700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " " + c.text);
        TKRstrstreamFromText s(c.text, 1);
        // The read happens inside this check, so the failure check must come after it.
        EXPECT_EQ(c.value, c.read(s));
        EXPECT_EQ(c.fails, s.Failed());
    }
}

TEST(KRiostream, TextRoundTrip)
{
    TKRstrstream s(1);
    // The separators are part of the format: without them the digits of neighbouring numbers would
    // run together. Any white space serves, here a space and a tab.
    s.WriteInt(-17).WriteChar(' ').WriteDouble(3.25).WriteChar('\t').WriteUInt(9);
    s.Seek(0, 0);
    int32_t i = 0;
    double d = 0;
    uint32_t u = 0;
    s.ReadInt(i).ReadDouble(d).ReadUInt(u);
    EXPECT_EQ(-17, i);
    EXPECT_EQ(3.25, d);
    EXPECT_EQ(9u, u);
}

// In text form ReadChar skips white space first. At the end of the data it stores 0, replacing the
// 'x' left by the read before.
TEST(KRiostream, ReadChars)
{
    TKRstrstreamFromText s("  x", 1);
    char c = 0;
    s.ReadChar(c);
    EXPECT_EQ('x', c);
    TKRstrstreamFromText empty("", 1);
    empty.ReadChar(c);
    EXPECT_EQ(0, c);
    EXPECT_TRUE(empty.AtEnd());
}

// ---- words and lines

TEST(KRiostream, ReadWordTakesTheDestinationSize)
{
    TKRstrstreamFromText s("  hello world", 1);
    char word[8];
    s.ReadWord(word, sizeof word);
    EXPECT_STREQ("hello", word);
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(7, s.Tell()); // the space was put back

    // A word longer than the buffer is cut, reported, and skipped as a whole.
    TKRstrstreamFromText longer("abcdefghijkl next", 1);
    char small[5];
    // Filled with a nonzero byte, so the terminator found after "abcd" must come from ReadWord
    // itself. Five bytes hold four characters and the terminator.
    std::memset(small, 'Z', sizeof small);
    longer.ReadWord(small, sizeof small);
    EXPECT_STREQ("abcd", small);
    EXPECT_TRUE(longer.Failed());
    longer.ReadWord(small, sizeof small);
    EXPECT_STREQ("next", small);
    EXPECT_TRUE(longer.AtEnd());
    EXPECT_FALSE(longer.Failed());

    TKRstrstreamFromText nul("ab\0cd", 1);
    uint8_t bytes[4];
    nul.ReadWord(bytes, sizeof bytes);
    EXPECT_STREQ("ab", reinterpret_cast<char*>(bytes));
}

// The result tells whether the whole word fitted. A size of 0 fails without consuming anything, as
// the next call still starts at 'a'. With size 4, three characters are kept and 'd' is lost, so
// the third call sees "ef".
TEST(KRiostream, ReadWordMax)
{
    char buffer[4];
    TKRstrstreamFromText s("abcdef", 1);
    EXPECT_FALSE(s.ReadWordMax(buffer, 0));
    EXPECT_FALSE(s.ReadWordMax(buffer, 4));
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(4, s.Tell()); // the byte that did not fit is consumed
    EXPECT_TRUE(s.ReadWordMax(buffer, 4));
    EXPECT_STREQ("ef", buffer);
}

// The limit counts characters without the terminator, so a limit of 15 suits the 16-byte buffer
// and a limit of 3 yields "thr". ReadUntil and GetLine consume the delimiter, whereas Get leaves
// it for the next read.
TEST(KRiostream, LineReads)
{
    TKRstrstreamFromText s("one\r\ntwo\nthree", 1);
    char line[16];
    EXPECT_EQ('\n', s.ReadUntil(line, 15, '\n'));
    EXPECT_STREQ("one", line);
    EXPECT_EQ(4, s.GetLastCount());
    s.GetLine(line, 15, '\n');
    EXPECT_STREQ("two", line);
    EXPECT_EQ(3, s.GetLastCount());
    s.GetLine(line, 3, '\n');
    EXPECT_STREQ("thr", line);
    TKRstrstreamFromText g("ab;cd", 1);
    g.Get(line, 15, ';');
    EXPECT_STREQ("ab", line);
    char c = 0;
    g.GetByte(c);
    EXPECT_EQ(';', c);
}

// Line reads until the end of the data, one "[text] count end" per read: the text with
// CR and LF named, the last count, the delimiter ReadUntil reported ("-" for none) and
// "end" once the end of the data is set.
std::string ReadUntilTrace(const char* input, char delimiter)
{
    TKRstrstreamFromText s(input, 1);
    std::string trace;
    // The body runs before the state is tested, so even empty input gives one entry. The loop
    // stops at the first read that leaves the stream at its end or failed.
    do {
        char buffer[16];
        const char ended = s.ReadUntil(buffer, 15, delimiter);
        std::string text;
        for (const char* p = buffer; *p != 0; ++p)
            text += *p == '\r' ? "CR" : *p == '\n' ? "LF" : std::string(1, *p);
        if (!trace.empty())
            trace += " | ";
        trace += "[" + text + "] " + std::to_string(s.GetLastCount());
        trace += ended == 0 ? " -" : ended == '\n' ? " LF" : " " + std::string(1, ended);
        if (s.AtEnd())
            trace += " end";
    } while (s.IsClear());
    return trace;
}

// The line ends ReadUntil takes: with LF as delimiter, CR also ends a line and the pairs
// CR LF and LF CR are one line end (counted in the last count).
TEST(KRiostream, ReadUntilLineEndCases)
{
    // The count is the text length, plus one when the line end was a pair: "one" with CR LF gives
    // 4, "a" with a lone CR gives 1. A line end as the last byte reports LF and the end together,
    // so no empty line follows it. Two CRs are two line ends, and with a comma as delimiter CR and
    // LF are plain text.
    EXPECT_EQ("[one] 4 LF | [two] 3 - end", ReadUntilTrace("one\r\ntwo", '\n'));
    EXPECT_EQ("[a] 2 LF | [b] 1 LF end", ReadUntilTrace("a\n\rb\n", '\n'));
    EXPECT_EQ("[a] 1 LF | [b] 1 LF | [] 0 LF | [c] 1 - end", ReadUntilTrace("a\rb\n\nc", '\n'));
    EXPECT_EQ("[] 0 LF | [] 0 LF end", ReadUntilTrace("\r\r", '\n'));
    EXPECT_EQ("[x] 1 , | [yCRLFz] 4 - end", ReadUntilTrace("x,y\r\nz", ','));
}

// ---- big-endian stream

struct BinaryWriteCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*write)(TKRByteSwapStream&);
    Bytes bytes;
};

TEST(KRByteSwapStream, WritesBigEndianFixtures)
{
    const BinaryWriteCase cases[] = {
        {"long", [](TKRByteSwapStream& s) { s.WriteLong(0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"short", [](TKRByteSwapStream& s) { s.WriteShort(-2); }, {0xFF, 0xFE}},
        {"ushort", [](TKRByteSwapStream& s) { s.WriteUShort(0xABCD); }, {0xAB, 0xCD}},
        {"double",
         [](TKRByteSwapStream& s) { s.WriteDouble(1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"float", [](TKRByteSwapStream& s) { s.WriteFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"int", [](TKRByteSwapStream& s) { s.WriteInt(1); }, {0, 0, 0, 1}},
        {"uint", [](TKRByteSwapStream& s) { s.WriteUInt(0xFEDCBA98u); }, {0xFE, 0xDC, 0xBA, 0x98}},
        {"code", [](TKRByteSwapStream& s) { s.WriteULong(Code("STR#")); }, {'S', 'T', 'R', '#'}},
        {"chars",
         [](TKRByteSwapStream& s) {
             s.WriteChar(' ').WriteUChar(0xFF);
             s.WriteByte(7);
         },
         {0x20, 0xFF, 7}},
        {"cstring", [](TKRByteSwapStream& s) { s.WriteCString("ab"); }, {'a', 'b'}},
        {"endline",
         [](TKRByteSwapStream& s) { s.ApplyOutputManipulator(KRStreamEndLine); },
         {13, 10}},
        {"mixed",
         [](TKRByteSwapStream& s) { s.WriteUChar(1).WriteShort(0x0203).WriteLong(-1); },
         {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        TKRByteSwapStream s;
        c.write(s);
        EXPECT_EQ(c.bytes, Written(s)) << c.name;
        EXPECT_TRUE(s.IsClear()) << c.name;
    }
}

TEST(KRByteSwapStream, ReadsBigEndianFixtures)
{
    // In order: a long, a 16-bit pair read first unsigned and then signed, a double, a float, a
    // char, an unsigned char and a four-character code, 26 bytes in all. The repeated FF FE gives
    // 65534 and then -2.
    uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE, 0xFF, 0xFE, 0x3F, 0xF0, 0,   0,   0,
                      0,    0,    0,    0x3F, 0x80, 0,    0,    0x20, 0xC0, 'S',  'T', 'R', '#'};
    TKRByteSwapStream s(data, sizeof data, KRTranscoderMacRoman, 1);
    int32_t l = 0;
    uint16_t us = 0;
    int16_t sh = 0;
    double d = 0;
    float f = 0;
    char c = 0;
    uint8_t uc = 0;
    uint32_t code = 0;
    s.ReadLong(l).ReadUShort(us).ReadShort(sh).ReadDouble(d).ReadFloat(f).ReadChar(c);
    s.ReadUChar(uc).ReadULong(code);
    // Still clear because the last value ended exactly at the end of the data. The extra read
    // below is the one that sets the end.
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(0x12345678, l);
    EXPECT_EQ(65534, us);
    EXPECT_EQ(-2, sh);
    EXPECT_EQ(1.0, d);
    EXPECT_EQ(1.0f, f);
    EXPECT_EQ(' ', c); // binary: no white space skipped
    EXPECT_EQ(0xC0, uc);
    EXPECT_EQ(static_cast<uint32_t>(Code("STR#")), code);
    s.ReadUChar(uc);
    EXPECT_TRUE(s.AtEnd());
}

TEST(KRByteSwapStream, ValueCutByTheEnd)
{
    uint8_t data[] = {0xAA, 0xBB};
    TKRByteSwapStream s(data, 2, 1, 1);
    uint32_t v = 0x11223344;
    s.ReadULong(v);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(2, s.GetLastCount());
    // The two bytes that came fill the upper half, and the lower half keeps the 3344 it held
    // before the read.
    EXPECT_EQ(0xAABB3344u, v);
}

// Reads through one typed slot a value whose bytes start as those of bits, low byte
// first as in memory; gives the value's bytes after the read the same way.
template <typename T, TKRiostream& (TKRiostream::*Slot)(T&)>
uint64_t ReadOverBits(TKRiostream& s, uint64_t bits)
{
    T value;
    // Copies bytes rather than converting, so a float or double gets exactly these bits. The first
    // bytes of the 64-bit value are its low ones on a little-endian machine, which the table's
    // expected values rely on.
    std::memcpy(&value, &bits, sizeof value);
    (s.*Slot)(value);
    uint64_t after = 0;
    std::memcpy(&after, &value, sizeof value);
    return after;
}

// Every typed read cut by the end of the data: the byte that came takes the value's most
// significant place and the other bytes keep what the value held. At the end, a one-byte
// value keeps what it held.
TEST(KRByteSwapStream, EveryReadCutByTheEndKeepsTheRest)
{
    struct Case {
        const char* name;
        uint64_t (*read)(TKRiostream&, uint64_t);
        int32_t start; // 1 is the end of the data
        uint64_t before;
        uint64_t after;
    } cases[] = {
        {"short", ReadOverBits<int16_t, &TKRiostream::ReadShort>, 0, 0x1122, 0xAA22},
        {"ushort", ReadOverBits<uint16_t, &TKRiostream::ReadUShort>, 0, 0x1122, 0xAA22},
        {"int", ReadOverBits<int32_t, &TKRiostream::ReadInt>, 0, 0x11223344, 0xAA223344},
        {"uint", ReadOverBits<uint32_t, &TKRiostream::ReadUInt>, 0, 0x11223344, 0xAA223344},
        {"long", ReadOverBits<int32_t, &TKRiostream::ReadLong>, 0, 0x11223344, 0xAA223344},
        {"float", ReadOverBits<float, &TKRiostream::ReadFloat>, 0, 0x11223344, 0xAA223344},
        {"double", ReadOverBits<double, &TKRiostream::ReadDouble>, 0, 0x1122334455667788ull,
         0xAA22334455667788ull},
        {"char whole", ReadOverBits<char, &TKRiostream::ReadChar>, 0, 0x71, 0xAA},
        {"char", ReadOverBits<char, &TKRiostream::ReadChar>, 1, 0x71, 0x71},
        {"uchar", ReadOverBits<uint8_t, &TKRiostream::ReadUChar>, 1, 0x55, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t data[] = {0xAA};
        TKRByteSwapStream s(data, 1, 1, 1);
        // The cases that start at 1 have no byte left to read, so they show an untouched value.
        // Both starts must finish at position 1.
        s.Seek(c.start, 0);
        EXPECT_EQ(c.after, c.read(s, c.before));
        EXPECT_EQ(1, s.Tell());
        // The one-byte read from the start is the single case that gets all it asked for, so it
        // alone does not set the end. The std::string makes this a comparison of text instead of
        // pointers.
        EXPECT_EQ(c.name != std::string("char whole"), s.AtEnd());
    }
}

TEST(KRByteSwapStream, RoundTripsEveryNumberType)
{
    TKRByteSwapStream s;
    // The reads below must take the types in this same order, since the bytes carry no type marks.
    // The values include the lowest 16-bit and 32-bit integers, and the final line feed must come
    // back as data, not be skipped as white space.
    s.WriteDouble(-1234.5e-3).WriteFloat(3.5f).WriteUInt(4000000000u).WriteInt(-7);
    s.WriteUShort(65000).WriteShort(-32768).WriteULong(1).WriteLong(INT32_MIN);
    s.WriteUChar(200).WriteChar('\n');
    int32_t n = s.GetOffset();
    EXPECT_EQ(8 + 4 + 4 + 4 + 2 + 2 + 4 + 4 + 1 + 1, n);
    s.Seek(0, 0);
    double d;
    float f;
    uint32_t u, ul;
    int32_t i, l;
    uint16_t us;
    int16_t sh;
    uint8_t uc;
    char c;
    s.ReadDouble(d).ReadFloat(f).ReadUInt(u).ReadInt(i).ReadUShort(us).ReadShort(sh);
    s.ReadULong(ul).ReadLong(l).ReadUChar(uc).ReadChar(c);
    EXPECT_TRUE(s.IsClear());
    EXPECT_EQ(-1234.5e-3, d);
    EXPECT_EQ(3.5f, f);
    EXPECT_EQ(4000000000u, u);
    EXPECT_EQ(-7, i);
    EXPECT_EQ(65000, us);
    EXPECT_EQ(-32768, sh);
    EXPECT_EQ(1u, ul);
    EXPECT_EQ(INT32_MIN, l);
    EXPECT_EQ(200, uc);
    EXPECT_EQ('\n', c);
}

// Logs every byte operation and passes it on: the typed values must reach a derived
// stream's Write and Read exactly as before, one call each.
class TLoggingSwapStream : public TKRByteSwapStream {
public:
    using TKRByteSwapStream::TKRByteSwapStream;
    std::vector<int32_t> writes, reads;
    // Logs the count asked for before passing the call on, so even a write that is then refused
    // would be recorded.
    void Write(const void* buffer, int32_t count) override
    {
        writes.push_back(count);
        TKRByteSwapStream::Write(buffer, count);
    }
    void Read(void* buffer, int32_t count) override
    {
        reads.push_back(count);
        TKRByteSwapStream::Read(buffer, count);
    }
};

TEST(KRByteSwapStream, DerivedByteOperationsSeeEveryTypedValue)
{
    TLoggingSwapStream s;
    s.WriteDouble(2.0).WriteFloat(1.0f).WriteUInt(1).WriteInt(2).WriteUShort(3).WriteShort(4);
    s.WriteULong(5).WriteLong(6).WriteUChar(7).WriteChar('8');
    // One entry per typed value, of that value's full size. A typed write that stored straight
    // into the buffer would be missing here, and one that went byte by byte would show a run of
    // ones.
    EXPECT_EQ((std::vector<int32_t>{8, 4, 4, 4, 2, 2, 4, 4, 1, 1}), s.writes);
    EXPECT_EQ((Bytes{0x40, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 1, 0,
                     0,    0, 2, 0, 3, 0, 4, 0, 0,    0,    5, 0, 0, 0, 6, 7, '8'}),
              Written(s));
    s.Seek(0, 0);
    double d = 0;
    float f = 0;
    uint32_t u = 0, ul = 0;
    int32_t i = 0, l = 0;
    uint16_t us = 0;
    int16_t sh = 0;
    uint8_t uc = 0;
    char c = 0;
    s.ReadDouble(d).ReadFloat(f).ReadUInt(u).ReadInt(i).ReadUShort(us).ReadShort(sh);
    s.ReadULong(ul).ReadLong(l).ReadUChar(uc).ReadChar(c);
    EXPECT_EQ((std::vector<int32_t>{8, 4, 4, 4, 2, 2, 4, 4, 1, 1}), s.reads);
    EXPECT_EQ(2.0, d);
    EXPECT_EQ(6, l);
    EXPECT_EQ('8', c);
}

// Drains the buffer into a sink when a write does not fit, as an output stream to a
// device does, and starts again at the front.
class TDrainingSwapStream : public TKRByteSwapStream {
public:
    using TKRByteSwapStream::TKRByteSwapStream;
    Bytes sink;
    void Overflow() override
    {
        // The bytes must be copied out before the seek, because the offset that marks how many
        // there are becomes 0 with it.
        sink.insert(sink.end(), GetStart(), GetStart() + GetOffset());
        Seek(0, 0);
    }
};

// Typed values where the common path ends: the growth of an owned buffer, a caller's
// buffer that is full, one whose Overflow makes room, and a handed-over buffer.
TEST(KRByteSwapStream, TypedValuesAtTheEdgeOfTheBuffer)
{
    {
        TKRByteSwapStream grown;
        // Leaves the buffer two bytes short of 4096, so the four-byte value crosses the old
        // capacity and the growth must happen in the middle of the typed writes.
        const Bytes filler(4094, 0x11);
        grown.Write(filler.data(), 4094);
        grown.WriteLong(0x01020304).WriteShort(0x0506);
        EXPECT_TRUE(grown.IsClear());
        EXPECT_EQ(8192, grown.GetCapacity());
        const Bytes written = Written(grown);
        // Starts at the last filler byte, index 4093, to show that the old data survived the
        // growth and that the new bytes follow it without a gap.
        EXPECT_EQ((Bytes{0x11, 1, 2, 3, 4, 5, 6}), Bytes(written.begin() + 4093, written.end()));
    }
    {
        // The nines mark the places no write has reached, so a refused value that stored even part
        // of itself would show.
        uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
        TKRByteSwapStream full(buffer, 6, KRTranscoderMacRoman, 1);
        full.WriteLong(0x0A0B0C0D); // in place
        EXPECT_TRUE(full.IsClear());
        full.WriteLong(0x01020304); // two bytes left: refused whole
        EXPECT_TRUE(full.Failed());
        EXPECT_EQ(4, full.Tell());
        EXPECT_EQ((Bytes{0x0A, 0x0B, 0x0C, 0x0D, 9, 9}), Bytes(buffer, buffer + 6));
        full.WriteShort(0x0102); // exactly what is left
        EXPECT_TRUE(full.IsClear());
        EXPECT_EQ(6, full.Tell());
        EXPECT_EQ(6, full.GetLength());
    }
    {
        uint8_t buffer[4] = {};
        TDrainingSwapStream draining(buffer, 4, KRTranscoderMacRoman, 1);
        // The long needs 4 bytes with 2 left, so Overflow moves the first two to the sink and
        // rewinds, and the write then goes in at the front. The last value stays in the buffer and
        // is not in the sink.
        draining.WriteShort(0x0102).WriteLong(0x03040506);
        EXPECT_TRUE(draining.IsClear());
        EXPECT_EQ((Bytes{1, 2}), draining.sink);
        EXPECT_EQ((Bytes{3, 4, 5, 6}), Bytes(buffer, buffer + 4));
    }
    {
        TKRByteSwapStream handedOver;
        handedOver.WriteLong(1);
        // Frees the memory at once, so the later write and read must not touch it. The write
        // fails, and the read delivers 0 bytes and leaves the 7 in place.
        KRFree(handedOver.DetachBuffer());
        handedOver.WriteLong(2);
        EXPECT_TRUE(handedOver.Failed());
        int32_t value = 7;
        handedOver.ReadLong(value);
        EXPECT_EQ(7, value);
        EXPECT_EQ(0, handedOver.GetLastCount());
    }
}

TEST(KRByteSwapStream, TypedOperationsThroughTheBase)
{
    // One record writer serves both forms through the virtual operations.
    auto writeRecord = [](TKRiostream& s) {
        s.WriteShort(-2);
        s.WriteChar(' ');
        s.WriteLong(258);
    };
    TKRstrstream text(1);
    writeRecord(text);
    EXPECT_EQ("-2 258", StreamWrittenText(text));
    TKRByteSwapStream binary;
    writeRecord(binary);
    EXPECT_EQ((Bytes{0xFF, 0xFE, ' ', 0, 0, 1, 2}), Written(binary));
}

} // namespace krstreamtest
