/*
 * Pins down the text of single entries and reads the values back: numbers, lists, keys, strings,
 * and hexadecimal, binary and six-bit data. Writers run on a memory stream, often through Written,
 * and the resulting text is compared directly or fed to a TextInput. Readers that take a value
 * expect its key to have been read first, so the round trips call KRReadTokenKey before each value
 * and in the order of writing. Raised collects errors, with code 0 when nothing was raised.
 * Six-bit data also carries leftover bits between calls in a state variable that the caller keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace krtokenvaluestest {

// The first character becomes the top byte, so Key("Flt ") is 0x466C7420. The array of five
// accepts only literals of four characters, hence the padded keys throughout the tests.
constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Runs the writer on a fresh UTF-8 stream with no state attached, so the shared default layout
// applies. Tests of the compact or indented layout build their own stream instead.
std::string Written(const std::function<void(TKRiostream&)>& write)
{
    TKRstrstream out(KRTranscoderUTF8);
    write(out);
    return WrittenText(out);
}

// ---- entry lines, byte for byte

struct EntryCase {
    const char* name;
    std::function<void(TKRiostream&)> write;
    std::string text;
};

TEST(KRTokenValues, WritesEntryLines)
{
    const int16_t shorts[] = {-1, 0, 32767};
    // The lowest 32-bit value is spelled as a subtraction because 2147483648 does not fit an int
    // and cannot simply be negated as one.
    const int32_t longs[] = {-2147483647 - 1, 7};
    const float floats[] = {0.1f, 1.0f, -2.5f, 0.0f, 3.25f};
    // Rectangles are built as left, top, right, bottom but written as top, left, bottom, right:
    // (10, 20, 110, 220) becomes 20,10,220,110. A float list with key 0 continues a line: it
    // begins with a space and adds no line end. An empty list still writes its key, the space and
    // the line end.
    const EntryCase cases[] = {
        {"char", [](TKRiostream& s) { KRWriteCharToken(s, Key("Chr "), 'x'); }, "Chr x\r\n"},
        {"uchar", [](TKRiostream& s) { KRWriteUCharToken(s, Key("UChr"), 0xE9); }, "UChr \xE9\r\n"},
        {"short", [](TKRiostream& s) { KRWriteShortToken(s, Key("LogS"), -12); }, "LogS -12\r\n"},
        {"ushort", [](TKRiostream& s) { KRWriteUShortToken(s, Key("RedT"), 65535); },
         "RedT 65535\r\n"},
        {"long", [](TKRiostream& s) { KRWriteLongToken(s, Key("Size"), -2147483647 - 1); },
         "Size -2147483648\r\n"},
        {"ulong", [](TKRiostream& s) { KRWriteULongToken(s, Key("WndT"), 4294967295u); },
         "WndT 4294967295\r\n"},
        {"uint", [](TKRiostream& s) { KRWriteUIntToken(s, Key("SzSt"), 0); }, "SzSt 0\r\n"},
        {"bool", [](TKRiostream& s) { KRWriteBoolToken(s, Key("Flag"), true); }, "Flag 1\r\n"},
        {"false", [](TKRiostream& s) { KRWriteBoolToken(s, Key("Flag"), false); }, "Flag 0\r\n"},
        {"float", [](TKRiostream& s) { KRWriteFloatToken(s, Key("Flt "), 0.1f); }, "Flt 0.1\r\n"},
        {"double", [](TKRiostream& s) { KRWriteDoubleToken(s, Key("Dbl "), -2.25); },
         "Dbl -2.25\r\n"},
        {"key", [](TKRiostream& s) { KRWriteKeyToken(s, Key("Kind"), Key("Flt ")); },
         "Kind Flt\r\n"},
        {"point", [](TKRiostream& s) { KRWritePointToken(s, Key("Pt  "), TKRPoint(-3, 4)); },
         "Pt -3,4\r\n"},
        {"rectangle",
         [](TKRiostream& s) { KRWriteRectToken(s, Key("Bnds"), TKRRect(10, 20, 110, 220)); },
         "Bnds 20,10,220,110\r\n"},
        {"shorts", [&](TKRiostream& s) { KRWriteShortArrayToken(s, Key("Shs "), 3, shorts); },
         "Shs -1,0,32767\r\n"},
        {"longs", [&](TKRiostream& s) { KRWriteLongArrayToken(s, Key("Lns "), 2, longs); },
         "Lns -2147483648,7\r\n"},
        {"no longs", [&](TKRiostream& s) { KRWriteLongArrayToken(s, Key("Lns "), 0, longs); },
         "Lns \r\n"},
        {"floats", [&](TKRiostream& s) { KRWriteFloatArrayToken(s, Key("Fls "), 3, floats); },
         "Fls 0.1,1,-2.5\r\n"},
        {"floats continuing a line",
         [&](TKRiostream& s) { KRWriteFloatArrayToken(s, 0, 2, floats); }, " 0.1,1"},
        {"five floats", [&](TKRiostream& s) { KRWriteFiveFloatToken(s, Key("Five"), floats); },
         "Five 0.1,1,-2.5,0,3.25\r\n"},
        {"value line", [](TKRiostream& s) { KRWriteLongValueLine(s, -5); }, " -5\r\n"},
        {"quoted",
         [](TKRiostream& s) { KRWriteQuotedToken(s, Key("FntN"), TKRString255("a\"b\\c"), false); },
         "FntN \"a\\\"b\\\\c\"\r\n"},
        {"quoted 255",
         [](TKRiostream& s) {
             // The bytes are UTF-8 and must come out unchanged. Each hex escape in the literal
             // ends at a character that is no hex digit, here the backslash, the t or the closing
             // quote.
             KRWriteQuotedStringToken(s, Key("Name"), TKRString255("\xC3\xA9t\xC3\xA9"), true);
         },
         "Name \"\xC3\xA9t\xC3\xA9\"\r\n"},
        {"empty quoted",
         [](TKRiostream& s) { KRWriteQuotedToken(s, Key("Titl"), TKRString255(), false); },
         "Titl \"\"\r\n"},
        {"binary block",
         [](TKRiostream& s) {
             // The header promises three bytes, and the caller must write exactly that many before
             // the end mark. The data holds a dollar and a zero byte, so both the Write call and
             // the expected text of 21 bytes need an explicit length.
             KRWriteBinaryHeader(s, Key("Data"), 3);
             s.Write("a$\0", 3);
             KRWriteBinaryEnd(s);
         },
         std::string("Data $00000003\ra$\0$\r\n", 21)},
        {"hex digits", [](TKRiostream& s) { KRWriteHexDigits(s, 0x0123ABCD); }, "0123ABCD"},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(c.text, Written(c.write)) << c.name;
}

TEST(KRTokenValues, CompactStateDropsTheSpaceOfStringEntriesOnly)
{
    TKRstrstream out(KRTranscoderUTF8);
    // The space can go before a quoted string because the opening quote itself ends the key.
    // Before a number it has to stay, or Size and 1 would read as one word.
    KRAttachTokenState(out)->compact = 1;
    KRWriteQuotedToken(out, Key("Titl"), TKRString255("t"), false);
    KRWriteLongToken(out, Key("Size"), 1);
    EXPECT_EQ("Titl\"t\"\r\nSize 1\r\n", WrittenText(out));
}

TEST(KRTokenValues, IndentedEntries)
{
    TKRstrstream out(KRTranscoderUTF8);
    TKRTokenState* state = KRAttachTokenState(out);
    state->indent = 1;
    // Depth is set by hand, without opening blocks, and gives two leading spaces. Only the start
    // of a binary entry is indented: a space between its data and the closing dollar would no
    // longer match the announced length.
    state->depth = 2;
    KRWriteLongToken(out, Key("Size"), 1);
    KRWriteBinaryHeader(out, Key("Bin "), 0);
    KRWriteBinaryEnd(out);
    EXPECT_EQ("  Size 1\r\n  Bin $00000000\r$\r\n", WrittenText(out));
}

// ---- values read back

TEST(KRTokenValues, NumbersRoundTrip)
{
    TKRstrstream out(KRTranscoderUTF8);
    const int16_t shorts[] = {-32768, -1, 0, 1, 32767};
    // Values above 32767 would turn negative in a signed 16-bit reader, and the unsigned 32-bit
    // list does the same for its size.
    const uint16_t ushorts[] = {0, 32768, 65535};
    const int32_t longs[] = {-2147483647 - 1, -1, 0, 2147483647};
    const uint32_t ulongs[] = {0, 1, 2147483648u, 4294967295u};
    const float floats[] = {0.0f, 0.1f, -1.5f, 123.456f, 1e-6f, 100000.0f};
    const double doubles[] = {0.0, -2.25, 0.000001, 123.456, 1234567.125};
    for (int16_t v : shorts)
        KRWriteShortToken(out, Key("S   "), v);
    for (uint16_t v : ushorts)
        KRWriteUShortToken(out, Key("U   "), v);
    for (int32_t v : longs)
        KRWriteLongToken(out, Key("L   "), v);
    for (uint32_t v : ulongs)
        KRWriteULongToken(out, Key("UL  "), v);
    for (float v : floats)
        KRWriteFloatToken(out, Key("F   "), v);
    for (double v : doubles)
        KRWriteDoubleToken(out, Key("D   "), v);
    KRWriteCharToken(out, Key("C   "), '~');
    KRWriteUCharToken(out, Key("UC  "), 0xFE);

    // Everything is written before reading starts, so a value that took too few or too many bytes
    // also upsets the next key.
    TextInput in(WrittenText(out));
    // Reads the next key and compares it, which keeps the loops below in step with the order of
    // writing.
    auto key = [&](const char(&k)[5]) { EXPECT_EQ(Key(k), KRReadTokenKey(*in)); };
    for (int16_t v : shorts) {
        key("S   ");
        EXPECT_EQ(v, KRReadTokenShort(*in));
    }
    for (uint16_t v : ushorts) {
        key("U   ");
        EXPECT_EQ(v, KRReadTokenUShort(*in));
    }
    for (int32_t v : longs) {
        key("L   ");
        EXPECT_EQ(v, KRReadTokenLong(*in));
    }
    for (uint32_t v : ulongs) {
        key("UL  ");
        // Written as unsigned long values but read with the unsigned int reader; both use the same
        // decimal text.
        EXPECT_EQ(v, KRReadTokenUInt(*in));
    }
    for (float v : floats) {
        key("F   ");
        // Decimal text need not give back the exact binary value, so floats are compared within a
        // few units in the last place, and doubles within 1e-8.
        EXPECT_FLOAT_EQ(v, KRReadTokenFloat(*in));
    }
    for (double v : doubles) {
        key("D   ");
        EXPECT_NEAR(v, KRReadTokenDouble(*in), 1e-8);
    }
    key("C   ");
    EXPECT_EQ('~', KRReadTokenChar(*in));
    key("UC  ");
    EXPECT_EQ(0xFE, KRReadTokenUChar(*in));
}

TEST(KRTokenValues, BooleansReadAnyNonZeroAsTrue)
{
    struct {
        const char* text;
        bool value;
    } cases[] = {{" 1", true}, {" 7", true}, {" -1", true}, {" 0", false}, {" x", false}};
    for (const auto& c : cases) {
        // The line end gives the value a following byte, as in a real entry. The text x is no
        // number, reads as zero and therefore counts as false.
        TextInput in(std::string(c.text) + "\r\n");
        EXPECT_EQ(c.value, KRReadTokenBool(*in)) << c.text;
    }
}

TEST(KRTokenValues, SeparatorCharactersCannotBeReadBack)
{
    // The entry comes out as C, two spaces and a line end. The character reader passes over white
    // space, so it takes the N of the next key as the value. Character entries can therefore carry
    // only characters that are not white space.
    TextInput in(Written([](TKRiostream& s) {
        KRWriteCharToken(s, Key("C   "), ' ');
        KRWriteLongToken(s, Key("N   "), 5);
    }));
    EXPECT_EQ(Key("C   "), KRReadTokenKey(*in));
    EXPECT_EQ('N', KRReadTokenChar(*in));
}

TEST(KRTokenValues, PointsRectanglesAndLists)
{
    TextInput in(Written([](TKRiostream& s) {
        KRWriteRectToken(s, Key("Bnds"), TKRRect(10, 20, 110, 220));
        KRWritePointToken(s, Key("Pt  "), TKRPoint(-7, 8));
        const int16_t sh[] = {1, -2, 3};
        KRWriteShortArrayToken(s, Key("Sh  "), 3, sh);
        // These fractions are sums of powers of two and have short decimal forms, so they survive
        // the text exactly and can be compared for equality.
        const float fl[] = {0.5f, -0.25f, 10.0f, 0.0f, 1.125f};
        KRWriteFiveFloatToken(s, Key("Fv  "), fl);
    }));
    EXPECT_EQ(Key("Bnds"), KRReadTokenKey(*in));
    EXPECT_EQ(TKRRect(10, 20, 110, 220), KRReadTokenRect(*in));
    EXPECT_EQ(Key("Pt  "), KRReadTokenKey(*in));
    EXPECT_EQ(TKRPoint(-7, 8), KRReadTokenPoint(*in));
    EXPECT_EQ(Key("Sh  "), KRReadTokenKey(*in));
    // Starts zeroed, so elements that the reader failed to fill would show in the comparison.
    int16_t sh[3] = {};
    KRReadTokenShortArray(*in, 3, sh);
    EXPECT_EQ((std::vector<int16_t>{1, -2, 3}), std::vector<int16_t>(sh, sh + 3));
    EXPECT_EQ(Key("Fv  "), KRReadTokenKey(*in));
    float fl[5] = {};
    KRReadTokenFloatArray(*in, 5, fl);
    EXPECT_EQ((std::vector<float>{0.5f, -0.25f, 10.0f, 0.0f, 1.125f}),
              std::vector<float>(fl, fl + 5));
}

TEST(KRTokenValues, ListSeparators)
{
    // One space before the comma is allowed, but a second one or a line end is not. Spaces after
    // the comma are skipped. A list that stops too early counts as bad format and not as the end
    // of the stream.
    struct {
        const char* text;
        bool reads;
    } cases[] = {
        {"3,4", true},  {"3, 4", true}, {"3 ,4", true},     {"3  ,4", false},
        {"3;4", false}, {"3", false},   {"3\r\n,4", false},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        int32_t values[2] = {0, 0};
        RaisedError raised = Raised([&] { KRReadTokenLongArray(*in, 2, values); });
        if (c.reads) {
            EXPECT_EQ(0, raised.code) << c.text;
            EXPECT_EQ(3, values[0]) << c.text;
            EXPECT_EQ(4, values[1]) << c.text;
        } else {
            EXPECT_EQ(KRErrBadFormat, raised.code) << c.text;
            EXPECT_EQ(0, raised.line) << c.text;
        }
    }
}

TEST(KRTokenValues, NumberReadersGiveZeroForTextThatIsNoNumber)
{
    // The unsigned forms leave the value alone when no number follows, so the zero
    // comes from the reader's own starting value.
    struct {
        const char* name;
        // Every result is widened to double so that one table can hold all readers; double
        // represents all the integer and float types used here exactly.
        std::function<double(TKRiostream&)> read;
    } cases[] = {
        {"short", [](TKRiostream& s) { return KRReadTokenShort(s); }},
        {"ushort", [](TKRiostream& s) { return KRReadTokenUShort(s); }},
        {"long", [](TKRiostream& s) { return KRReadTokenLong(s); }},
        {"ulong", [](TKRiostream& s) { return KRReadTokenULong(s); }},
        {"uint", [](TKRiostream& s) { return KRReadTokenUInt(s); }},
        {"float", [](TKRiostream& s) { return KRReadTokenFloat(s); }},
        {"double", [](TKRiostream& s) { return KRReadTokenDouble(s); }},
        {"bool", [](TKRiostream& s) { return KRReadTokenBool(s) ? 1.0 : 0.0; }},
    };
    for (const auto& c : cases) {
        // Each reader gets a new input because a failed number leaves the stream in an error
        // state.
        TextInput in(" x\r\n");
        EXPECT_EQ(0.0, c.read(*in)) << c.name;
        // The zero alone cannot be told from a written 0. The stream staying in its failed state
        // is what lets a caller notice the difference.
        EXPECT_FALSE(in->IsClear()) << c.name;
    }
}

// Reads count values with one of the array readers, as doubles for the comparison.
template <class T>
std::function<std::vector<double>(TKRiostream&)>
ArrayReader(void (*read)(TKRiostream&, int32_t, T*), int32_t count)
{
    // Captures the function pointer and count by value, because the returned function is called
    // after ArrayReader has returned. T is deduced from the reader, so the buffer has the element
    // type that the reader writes.
    return [=](TKRiostream& s) {
        std::vector<T> values(static_cast<size_t>(count));
        read(s, count, values.data());
        return std::vector<double>(values.begin(), values.end());
    };
}

TEST(KRTokenValues, EveryListReaderNeedsCommas)
{
    struct {
        const char* name;
        std::function<std::vector<double>(TKRiostream&)> read;
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"point",
         [](TKRiostream& s) {
             // The point is listed as x and then y, the order of the text.
             TKRPoint p = KRReadTokenPoint(s);
             return std::vector<double>{double(p.x), double(p.y)};
         },
         " -3, 4",
         {-3, 4}},
        {"rectangle",
         [](TKRiostream& s) {
             // The fields are listed as top, left, bottom, right so that they line up with the
             // numbers in the text.
             TKRRect r = KRReadTokenRect(s);
             return std::vector<double>{double(r.top), double(r.left), double(r.bottom),
                                        double(r.right)};
         },
         " 1,2 ,3,-4",
         {1, 2, 3, -4}},
        {"shorts", ArrayReader(KRReadTokenShortArray, 3), " -32768,0,32767", {-32768, 0, 32767}},
        {"longs", ArrayReader(KRReadTokenLongArray, 2), " 5,-6", {5, -6}},
        {"floats", ArrayReader(KRReadTokenFloatArray, 2), " 0.5,-1.25", {0.5, -1.25}},
    };
    for (const auto& c : cases) {
        // The bar ends the last number and must be all that is left, which shows that a reader
        // looks for no comma after the final value.
        TextInput good(std::string(c.text) + "|");
        std::vector<double> values;
        EXPECT_EQ(0, Raised([&] { values = c.read(*good); }).code) << c.name;
        EXPECT_EQ(c.values, values) << c.name;
        EXPECT_EQ("|", good.Rest()) << c.name;
        // The same text with its last comma turned into a semicolon.
        std::string text(c.text);
        // Changing the last comma proves that the check lasts to the end of the list: " 1,2 ,3,-4"
        // becomes " 1,2 ,3;-4", where three numbers are read correctly before the error.
        text[text.rfind(',')] = ';';
        TextInput bad(text);
        RaisedError raised = Raised([&] { c.read(*bad); });
        EXPECT_EQ(KRErrBadFormat, raised.code) << c.name;
        EXPECT_EQ(0, raised.line) << c.name;
    }
}

TEST(KRTokenValues, ListAndByteFunctionsRefuseMissingValues)
{
    // Each function is called twice with a null pointer. A count of two must raise an error, while
    // a count of zero needs no values and must succeed.
    struct {
        const char* name;
        std::function<void(TKRiostream&, int32_t)> call;
        // List writers still produce a key and a line end for no values, whereas hexadecimal lines
        // and plain bytes produce nothing at all.
        std::string emptyText; // written for a count of zero
    } cases[] = {
        {"write shorts",
         [](TKRiostream& s, int32_t n) { KRWriteShortArrayToken(s, Key("Shs "), n, nullptr); },
         "Shs \r\n"},
        {"write longs",
         [](TKRiostream& s, int32_t n) { KRWriteLongArrayToken(s, Key("Lns "), n, nullptr); },
         "Lns \r\n"},
        {"write floats",
         [](TKRiostream& s, int32_t n) { KRWriteFloatArrayToken(s, Key("Fls "), n, nullptr); },
         "Fls \r\n"},
        {"continue floats",
         [](TKRiostream& s, int32_t n) { KRWriteFloatArrayToken(s, 0, n, nullptr); }, " "},
        {"read shorts", [](TKRiostream& s, int32_t n) { KRReadTokenShortArray(s, n, nullptr); },
         ""},
        {"read longs", [](TKRiostream& s, int32_t n) { KRReadTokenLongArray(s, n, nullptr); }, ""},
        {"read floats", [](TKRiostream& s, int32_t n) { KRReadTokenFloatArray(s, n, nullptr); },
         ""},
        {"write hex lines",
         [](TKRiostream& s, int32_t n) { KRWriteHexLines(s, Key("Pixl"), n, nullptr); }, ""},
        {"read hex lines", [](TKRiostream& s, int32_t n) { KRReadHexLines(s, n, nullptr); }, ""},
        {"write pairs", [](TKRiostream& s, int32_t n) { KRWriteBytes(s, nullptr, n, false); }, ""},
        {"read pairs", [](TKRiostream& s, int32_t n) { KRReadBytes(s, nullptr, n, false); }, ""},
        {"write raw", [](TKRiostream& s, int32_t n) { KRWriteBytes(s, nullptr, n, true); }, ""},
        {"read raw", [](TKRiostream& s, int32_t n) { KRReadBytes(s, nullptr, n, true); }, ""},
        {"write six-bit",
         [](TKRiostream& s, int32_t n) {
             // The state is passed by reference and so needs a variable, even though no bits are
             // carried over here.
             uint32_t state = 0;
             KRWriteSixBitBytes(s, nullptr, n, state);
         },
         ""},
        {"read six-bit",
         [](TKRiostream& s, int32_t n) {
             uint32_t state = 0;
             KRReadSixBitBytes(s, nullptr, n, state);
         },
         ""},
    };
    for (const auto& c : cases) {
        TKRstrstream missing(KRTranscoderUTF8);
        EXPECT_EQ(KRErrBadParameter, Raised([&] { c.call(missing, 2); }).code) << c.name;
        // Nothing may have been written, not even the key, so the pointer has to be checked before
        // any output.
        EXPECT_EQ("", WrittenText(missing)) << c.name;
        TKRstrstream none(KRTranscoderUTF8);
        EXPECT_EQ(0, Raised([&] { c.call(none, 0); }).code) << c.name;
        EXPECT_EQ(c.emptyText, WrittenText(none)) << c.name;
    }
    // The count is fixed at five, so there is no empty case and a null pointer is refused
    // outright.
    TKRstrstream five(KRTranscoderUTF8);
    EXPECT_EQ(KRErrBadParameter,
              Raised([&] { KRWriteFiveFloatToken(five, Key("Five"), nullptr); }).code);
}

TEST(KRTokenValues, ReadsKeys)
{
    // At most four characters are taken, so Titles leaves es in the stream, while the tokenizer
    // would have used up the whole word. A shorter key reads one byte further to find its end: the
    // tab after A'C is used up, but a comma is left for the next reader. A key may also end with
    // the text, as x does.
    struct {
        const char* text;
        uint32_t key;
        const char* rest;
    } cases[] = {
        {"Flt,1", Key("Flt "), ",1"},  {"  \r\nBnds 1", Key("Bnds"), " 1"},
        {"Titles", Key("Titl"), "es"}, {"A'C\t", 0x41004320, ""},
        {"x", Key("x   "), ""},        {"MORE\r\n", Key("MORE"), "\r\n"},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        EXPECT_EQ(c.key, KRReadTokenKey(*in)) << c.text;
        EXPECT_EQ(c.rest, in.Rest()) << c.text;
    }
    // With nothing but white space there is no key to pad, so the reader raises an error instead
    // of returning four spaces.
    TextInput empty(" \r\n ");
    EXPECT_EQ(KRErrEndOfFile, Raised([&] { KRReadTokenKey(*empty); }).code);
}

// ---- strings

TEST(KRTokenValues, QuotedStringsReadBackThroughTheWordReader)
{
    // Line breaks, braces and # have no special meaning within quotes and are written as they are;
    // only quotes and backslashes are escaped. An empty string has to come back as a value of its
    // own.
    const char* texts[] = {"a\"b\\c", "", "line\r\nbreak {#}", "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6"};
    for (const char* text : texts) {
        TextInput in(Written([&](TKRiostream& s) {
            KRWriteQuotedToken(s, Key("Q   "), TKRString255(text), false);
        }));
        EXPECT_EQ(Key("Q   "), KRReadTokenKey(*in));
        // The word is a temporary, so its C string may be used only within this statement.
        EXPECT_STREQ(text, KRReadTokenWord(*in).GetCString()) << text;
    }
}

TEST(KRTokenValues, NonASCIITextReadsBackOnlyThroughUTF8)
{
    // The writer puts out the two UTF-8 bytes C3 A9 as they stand, without using the encoding of a
    // stream. What they mean is settled when the word reader decodes them with the transcoder of
    // its input.
    const std::string written = Written([](TKRiostream& s) {
        KRWriteQuotedToken(s, Key("Q   "), TKRString255("\xC3\xA9"), false);
    });
    TextInput utf8(written, KRTranscoderUTF8);
    KRReadTokenKey(*utf8);
    EXPECT_STREQ("\xC3\xA9", KRReadTokenWord(*utf8).GetCString());
    // In Windows-1252 the byte C3 is U+00C3 and A9 is U+00A9. As UTF-8 these become C3 83 and C2
    // A9, which makes four bytes out of two.
    TextInput ansi(written, KRTranscoderWindows1252);
    KRReadTokenKey(*ansi);
    // Each of the two bytes becomes a character of its own.
    EXPECT_STREQ("\xC3\x83\xC2\xA9", KRReadTokenWord(*ansi).GetCString());
}

TEST(KRTokenValues, LongStringsAreCutOnlyByTheWordReader)
{
    const std::string text(300, 'm');
    const std::string written = Written([&](TKRiostream& s) {
        // A dynamic string is needed here, since a string of 255 bytes could not hold the 300
        // letters before they are even written.
        KRWriteQuotedToken(s, Key("Long"), TKRDynamicString(text.c_str()), false);
    });
    TextInput word(written);
    KRReadTokenKey(*word);
    EXPECT_EQ(std::string(255, 'm'), KRReadTokenWord(*word).GetCString());
    TextInput whole(written);
    KRReadTokenKey(*whole);
    TKRDynamicString value;
    // Reads straight into the growing string and not through the token buffer, so all 300 letters
    // arrive. It stops right behind the closing quote and leaves the line end.
    KRReadQuotedString(*whole, value, true);
    EXPECT_EQ(text, value.GetCString());
    EXPECT_EQ("\r\n", whole.Rest());
}

TEST(KRTokenValues, WordReaders)
{
    // The space after next matters: without it the word would run into the end of the text and not
    // be delivered.
    TextInput in(" plain \"quoted text\" \"\" next ");
    EXPECT_STREQ("plain", KRReadTokenWord(*in).GetCString());
    // Starts with old contents to show that reading replaces them and does not append.
    TKRString31 into("old");
    EXPECT_STREQ("quoted text", KRReadTokenWordInto(*in, into).GetCString());
    // An empty token empties the string.
    EXPECT_STREQ("", KRReadTokenWordInto(*in, into).GetCString());
    EXPECT_STREQ("next", KRReadTokenWord(*in).GetCString());
    RaisedError word = Raised([&] { KRReadTokenWord(*in); });
    EXPECT_EQ(KRErrEndOfFile, word.code);
    // The two word readers report different lines, 516 and 575, so an error tells which of them
    // met the end of the text.
    EXPECT_EQ(516, word.line);
    EXPECT_EQ(KRTokenSourcePath, word.source);
    RaisedError wordInto = Raised([&] { KRReadTokenWordInto(*in, into); });
    EXPECT_EQ(KRErrEndOfFile, wordInto.code);
    EXPECT_EQ(575, wordInto.line);
}

TEST(KRTokenValues, QuotedStringReader)
{
    // Everything before the first quote is skipped, so the word junk is lost. Byte 1 works as an
    // escape like the backslash: in the second case it makes the quote literal, a backslash does
    // the same for the next backslash, and only the last quote closes the string.
    struct {
        const char* text;
        const char* value;
        const char* rest;
    } cases[] = {
        {"junk \"a\\\"b\" x", "a\"b", " x"},
        {"\"\x01\"\\\\\"", "\"\\", ""},
        {"\"\"", "", ""},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        TKRDynamicString value("old");
        KRReadQuotedString(*in, value, false);
        EXPECT_STREQ(c.value, value.GetCString()) << c.text;
        EXPECT_EQ(c.rest, in.Rest()) << c.text;
    }
    // The text can run out before the opening quote, inside the string, or because the last quote
    // is escaped and so does not close it.
    const char* truncated[] = {"", "no quote", "\"open", "\"escape\\"};
    for (const char* text : truncated) {
        TextInput in(text);
        TKRDynamicString value;
        RaisedError raised = Raised([&] { KRReadQuotedString(*in, value, false); });
        EXPECT_EQ(KRErrEndOfFile, raised.code) << text;
        EXPECT_EQ(0, raised.line) << text;
    }
}

// ---- hexadecimal and binary data

TEST(KRTokenValues, BinaryBlockRoundTrip)
{
    // Contains a zero, a dollar, a line end and both braces, which would upset any reader that
    // looked at the data instead of counting it. The explicit length keeps the bytes after the
    // leading zero.
    const std::string data("\0\x01$\r\n}{\xFF", 8);
    TextInput in(Written([&](TKRiostream& s) {
        KRWriteBinaryHeader(s, Key("Bin "), 8);
        s.Write(data.data(), 8);
        KRWriteBinaryEnd(s);
        KRWriteLongToken(s, Key("Next"), 1);
    }));
    EXPECT_EQ(Key("Bin "), KRReadTokenKey(*in));
    uint32_t length = 0;
    // Leaves the stream at the first data byte, so the caller can read the announced number of
    // bytes directly.
    KRReadBinaryHeader(*in, length);
    // Stops the test on a wrong length, because the fixed buffer and the read below rely on eight.
    ASSERT_EQ(8u, length);
    char read[8];
    in->Read(read, 8);
    EXPECT_EQ(data, std::string(read, 8));
    // Takes the closing dollar; without this call it would be read as the start of the next key.
    KRReadBinaryEnd(*in);
    EXPECT_EQ(Key("Next"), KRReadTokenKey(*in));
    EXPECT_EQ(1, KRReadTokenLong(*in));
}

TEST(KRTokenValues, HexLongReader)
{
    // Exactly eight upper-case digits are collected, and other characters between them are passed
    // over. Lower-case letters are not digits here: abcdef is skipped, 01234567 is the value and
    // 89 remains. A dollar is not skipped but raises an error and stays in the stream.
    struct {
        const char* text;
        KRErr code;
        uint32_t value;
        const char* rest;
    } cases[] = {
        {"0123ABCD", 0, 0x0123ABCD, ""},           {"00 00-00\r\n0F rest", 0, 0x0F, " rest"},
        {"abcdef0123456789", 0, 0x01234567, "89"}, {"0000$0000", KRErrBadFormat, 0, "$0000"},
        {"0000", KRErrEndOfFile, 0, ""},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        uint32_t value = 0;
        EXPECT_EQ(c.code, Raised([&] { KRReadHexLong(*in, value); }).code) << c.text;
        // After an error the output is not compared, so the test promises nothing about its
        // contents.
        if (c.code == 0) {
            EXPECT_EQ(c.value, value) << c.text;
        }
        EXPECT_EQ(c.rest, in.Rest()) << c.text;
    }
}

TEST(KRTokenValues, HexLines)
{
    std::vector<uint8_t> bytes(130);
    // Multiplying by an odd number modulo 256 makes all 130 bytes different, so a lost or repeated
    // line cannot go unnoticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::string written = Written([&](TKRiostream& s) {
        KRWriteHexLines(s, Key("Pixl"), 130, bytes.data());
        KRWriteLongToken(s, Key("Next"), 2);
    });
    // Golden: three lines of 64, 64 and 2 bytes.
    std::string expected;
    const char* keys[] = {"Pixl ", "MORE ", "MORE "};
    // Builds the expected text independently of the writer. The first line carries the key of the
    // entry and the following ones MORE, and the second loop condition cuts the last line down to
    // bytes 128 and 129.
    for (int line = 0; line < 3; ++line) {
        expected += keys[line];
        for (int i = line * 64; i < 130 && i < (line + 1) * 64; ++i) {
            static const char digits[] = "0123456789ABCDEF";
            expected += digits[bytes[i] >> 4];
            expected += digits[bytes[i] & 15];
        }
        expected += "\r\n";
    }
    expected += "Next 2\r\n";
    EXPECT_EQ(expected, written);

    TextInput in(written);
    EXPECT_EQ(Key("Pixl"), KRReadTokenKey(*in));
    std::vector<uint8_t> read(130);
    // The caller reads only the first key; the reader consumes the MORE keys by itself. It needs
    // the total length, since nothing in the text marks the last line.
    KRReadHexLines(*in, 130, read.data());
    EXPECT_EQ(bytes, read);
    EXPECT_EQ(Key("Next"), KRReadTokenKey(*in));
    // A length of zero leaves out the whole entry, key included, even when the pointer is valid.
    EXPECT_EQ("",
              Written([&](TKRiostream& s) { KRWriteHexLines(s, Key("None"), 0, bytes.data()); }));
}

TEST(KRTokenValues, MalformedHexLines)
{
    // A full line holds 128 digits, or 64 bytes, so a length of 65 forces the reader to look for a
    // MORE line. Unlike KRReadHexLong, this reader refuses lower-case digits. Text that ends where
    // digits should begin gives the end-of-file error with a line, while a line that is too short
    // is bad format.
    struct {
        const char* name;
        std::string text;
        int32_t length;
        KRErr code;
        int32_t line;
    } cases[] = {
        {"lower-case digit", " 0a\r\n", 1, KRErrBadFormat, 0},
        {"too few digits", " 0A0\r\n", 2, KRErrBadFormat, 0},
        {"missing MORE", " " + std::string(128, '0') + "\r\nMOAR 00\r\n", 65, KRErrBadFormat, 0},
        {"nothing after MORE", " " + std::string(128, '0') + "\r\nMORE", 65, KRErrEndOfFile, 1626},
        {"no digits at all", "", 1, KRErrEndOfFile, 1626},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        std::vector<uint8_t> out(static_cast<size_t>(c.length));
        RaisedError raised = Raised([&] { KRReadHexLines(*in, c.length, out.data()); });
        EXPECT_EQ(c.code, raised.code) << c.name;
        EXPECT_EQ(c.line, raised.line) << c.name;
    }
}

TEST(KRTokenValues, BytePairs)
{
    const uint8_t bytes[] = {0x00, 0x9A, 0xFF, 0x10};
    // The last argument chooses the form: false writes two hexadecimal digits for each byte, true
    // writes the bytes themselves.
    EXPECT_EQ("009AFF10", Written([&](TKRiostream& s) { KRWriteBytes(s, bytes, 4, false); }));
    EXPECT_EQ(std::string("\0\x9A\xFF\x10", 4),
              Written([&](TKRiostream& s) { KRWriteBytes(s, bytes, 4, true); }));

    // Line ends may fall between two pairs and even inside one: the F before the line feed and the
    // F after it make 0xFF.
    TextInput in("00\r\n9AF\nF10");
    uint8_t read[4] = {};
    KRReadBytes(*in, read, 4, false);
    EXPECT_EQ(0, std::memcmp(bytes, read, 4));

    // The characters / : and @ lie directly beside the ranges 0 to 9 and A to F, so they catch
    // range checks that are off by one. A pair broken off after its first digit counts as the end
    // of the stream, even when line ends follow.
    struct {
        const char* text;
        KRErr code;
    } bad[] = {{"0G", KRErrBadFormat}, {"0:", KRErrBadFormat},   {"0@", KRErrBadFormat},
               {"0/", KRErrBadFormat}, {"0a", KRErrBadFormat},   {"0", KRErrEndOfFile},
               {"", KRErrEndOfFile},   {"0\r\n", KRErrEndOfFile}};
    for (const auto& c : bad) {
        TextInput pairs(c.text);
        uint8_t one = 0;
        EXPECT_EQ(c.code, Raised([&] { KRReadBytes(*pairs, &one, 1, false); }).code) << c.text;
    }
    // Two bytes for a request of three: the raw form must report a short read as well.
    TextInput raw("ab");
    uint8_t three[3];
    EXPECT_EQ(KRErrEndOfFile, Raised([&] { KRReadBytes(*raw, three, 3, true); }).code);
}

TEST(KRTokenValues, SixBitGolden)
{
    // Six bits at a time are taken from the low end and added to '0'. The bytes 61 62 63 give 33,
    // 9, 54 and 24, which are Q, 9, f and H. Three bytes fill four characters exactly, so the
    // flush adds nothing.
    uint32_t state = 0;
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ("Q9fH", Written([&](TKRiostream& s) {
                  KRWriteSixBitBytes(s, abc, 3, state);
                  KRFlushSixBitState(s, state);
              }));
    // The low six bits of FF give 63, written as o. The two bits left wait in the state until the
    // flush writes them as 3.
    const uint8_t ff = 0xFF;
    EXPECT_EQ("o3", Written([&](TKRiostream& s) {
                  KRWriteSixBitBytes(s, &ff, 1, state);
                  EXPECT_NE(0u, state);
                  KRFlushSixBitState(s, state);
              }));
    // Flushing also clears the state, and the next group relies on that.
    EXPECT_EQ(0u, state);
    // Sixteen bits make two full characters and four bits over, value 15, which is written as a
    // question mark.
    const uint8_t two[] = {0xFF, 0xFF};
    EXPECT_EQ("oo?", Written([&](TKRiostream& s) {
                  KRWriteSixBitBytes(s, two, 2, state);
                  KRFlushSixBitState(s, state);
              }));
    state = 5;
    KRResetSixBitState(state);
    EXPECT_EQ(0u, state);
}

TEST(KRTokenValues, SixBitReadsOfAnySizeMatchWritesOfAnySize)
{
    std::vector<uint8_t> data(101);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    // Each row adds up to 101 bytes and is padded with zeros that the loops skip. The sizes cut
    // groups of three at different places, so bits have to pass from one call to the next.
    const int writeSizes[][4] = {{101, 0, 0, 0}, {1, 2, 50, 48}, {4, 4, 4, 89}, {2, 99, 0, 0}};
    const int readSizes[][4] = {{101, 0, 0, 0}, {1, 1, 98, 1}, {5, 50, 45, 1}, {3, 3, 94, 1}};
    for (const auto& writes : writeSizes) {
        // One state serves all the writes of a row and is flushed once at the end. A flush between
        // two pieces would pad an unfinished group and change the text.
        uint32_t state = 0;
        std::string text = Written([&](TKRiostream& s) {
            size_t at = 0;
            for (int n : writes) {
                if (n > 0)
                    KRWriteSixBitBytes(s, data.data() + at, n, state);
                at += static_cast<size_t>(n);
            }
            KRFlushSixBitState(s, state);
        });
        EXPECT_EQ(135u, text.size()); // 33 groups of four and a final group of two bytes
        for (char c : text)
            ASSERT_TRUE(c >= '0' && c <= 'o') << text;
        for (const auto& reads : readSizes) {
            // Line breaks and foreign characters between them are passed over.
            TextInput in(text.substr(0, 40) + "\r\n ~" + text.substr(40));
            std::vector<uint8_t> read(data.size());
            // Reading begins with a cleared state, which then holds the bits of a group that one
            // call used only in part.
            uint32_t readState = 0;
            size_t at = 0;
            for (int n : reads) {
                if (n > 0)
                    KRReadSixBitBytes(*in, read.data() + at, n, readState);
                at += static_cast<size_t>(n);
            }
            EXPECT_EQ(data, read);
        }
    }
}

TEST(KRTokenValues, SixBitReaderErrors)
{
    uint8_t bytes[3];
    uint32_t state = 0;
    // A closing brace is refused, unlike the foreign characters that are passed over, so data
    // cannot run on past the end of its block.
    TextInput brace("Q9}fH");
    RaisedError raised = Raised([&] { KRReadSixBitBytes(*brace, bytes, 3, state); });
    EXPECT_EQ(KRErrBadParameter, raised.code);
    EXPECT_EQ(1948, raised.line);
    EXPECT_EQ(KRTokenSourcePath, raised.source);
    // Three characters carry 18 bits, enough for two bytes but not for the third.
    TextInput shortText("Q9f");
    // The failed read may have left bits of its unfinished group behind, so the state is cleared
    // before it is used again.
    state = 0;
    EXPECT_EQ(KRErrEndOfFile, Raised([&] { KRReadSixBitBytes(*shortText, bytes, 3, state); }).code);
}

// ---- strings through the stream's hooks

TEST(KRTokenValues, StringEntriesThroughTheStream)
{
    TKRstrstream out(KRTranscoderWindows1252);
    // This form encodes the text for the stream: the UTF-8 bytes C3 A9 become the single
    // Windows-1252 byte E9. Quotes and backslashes are still escaped.
    KRWriteStringToken(out, Key("Titl"), TKRString255("\xC3\xA9\"x\\"), false);
    KRWriteStringToken(out, Key("Name"), "plain", true);
    KRWriteFileRefToken(out, Key("Path"), "folder:file.txt");
    EXPECT_EQ("Titl \"\xE9\\\"x\\\\\"\r\nName \"plain\"\r\nPath \"folder:file.txt\"\r\n",
              WrittenText(out));

    // The input must use the same transcoder as the writer, or E9 would not turn back into C3 A9.
    TextInput in(WrittenText(out), KRTranscoderWindows1252);
    EXPECT_EQ(Key("Titl"), KRReadTokenKey(*in));
    EXPECT_STREQ("\xC3\xA9\"x\\", KRReadTokenString(*in).GetCString());
    EXPECT_EQ(Key("Name"), KRReadTokenKey(*in));
    TKRDynamicString name("old");
    EXPECT_STREQ("plain", KRReadTokenStringInto(*in, name).GetCString());
    EXPECT_EQ(Key("Path"), KRReadTokenKey(*in));
    EXPECT_STREQ("folder:file.txt", KRReadTokenFileRef(*in).GetCString());
}

TEST(KRTokenValues, CompactStringEntries)
{
    TKRstrstream out(KRTranscoderUTF8);
    // Encoded strings and file references follow the same compact rule as quoted tokens: no space
    // before the opening quote.
    KRAttachTokenState(out)->compact = 1;
    KRWriteStringToken(out, Key("Titl"), "t", false);
    KRWriteFileRefToken(out, Key("Path"), "p");
    EXPECT_EQ("Titl\"t\"\r\nPath\"p\"\r\n", WrittenText(out));
}

TEST(KRTokenValues, LongStringThroughBothStringReaders)
{
    const std::string text(300, 'k');
    const std::string written =
        Written([&](TKRiostream& s) { KRWriteStringToken(s, Key("Long"), text.c_str(), false); });
    TextInput cut(written);
    KRReadTokenKey(*cut);
    // This reader returns at most 255 bytes, while the one below fills the caller's string, which
    // can grow to hold all 300.
    EXPECT_EQ(std::string(255, 'k'), KRReadTokenString(*cut).GetCString());
    TextInput whole(written);
    KRReadTokenKey(*whole);
    TKRDynamicString value;
    EXPECT_EQ(text, KRReadTokenStringInto(*whole, value).GetCString());
}

// Keeps string values in a table and writes their index in their place, as a stream
// that sends strings to a companion file does.
class TableStream : public TKRstrstream {
public:
    TableStream() : TKRstrstream(KRTranscoderUTF8) {}
    std::vector<std::string> table;

    TKRiostream& WriteStringValue(const TKRString& text) override
    {
        // The index is written before the text is added, so the size of the table is the position
        // that the text is about to take.
        WriteLong(static_cast<int32_t>(table.size()));
        table.push_back(text.GetCString());
        return *this;
    }
    bool ReadStringValue(TKRString& text) override
    {
        // If no number can be read, the starting value of -1 converts to a huge index, and at()
        // throws instead of reading outside the table.
        int32_t index = -1;
        ReadLong(index);
        text.SetCString(table.at(static_cast<size_t>(index)).c_str());
        return true;
    }
};

TEST(KRTokenValues, EncodedStringsGoThroughTheHooksRawStringsDoNot)
{
    TableStream stream;
    // The entry writer adds the key, the space and the line end around whatever the hook writes,
    // so the table index takes the place of the quoted text. The quoted writer does not call the
    // hook, and its string stays in the text.
    KRWriteStringToken(stream, Key("Titl"), "kept aside", false);
    KRWriteQuotedToken(stream, Key("FntN"), TKRString255("in the text"), false);
    EXPECT_EQ("Titl 0\r\nFntN \"in the text\"\r\n", WrittenText(stream));
    EXPECT_EQ((std::vector<std::string>{"kept aside"}), stream.table);
    // The same stream is read from its start, because the index means something only together with
    // the table that the stream holds.
    stream.Seek(0, 0);
    EXPECT_EQ(Key("Titl"), KRReadTokenKey(stream));
    EXPECT_STREQ("kept aside", KRReadTokenString(stream).GetCString());
}

} // namespace krtokenvaluestest
