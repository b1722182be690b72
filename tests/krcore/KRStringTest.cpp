/*
 * These GoogleTest cases pin down the behaviour of the TKRString family: fixed-capacity classes,
 * the dynamic class that grows, and the free UTF-8 helpers beneath them. Most cases are
 * table-driven: a row gives the input, the expected bytes and the expected character count, and a
 * loop builds the string, applies one operation and compares. Text and ExpectSound do the reading
 * back, and Make lets one table run against several classes through the base type. Byte length and
 * character count are checked separately, because a stray byte occupies space without counting as
 * a character. Comparison and case tests run under StringTest, which holds the thread locale fixed
 * while they run. The last group feeds encoded bytes through transcoders into the same strings.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRString.h"

namespace {

// The copy is made from pointer and length, not up to the first NUL, so a zero byte inside the
// text survives and expected values such as "AB\0C" can be compared whole.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Counters and terminator agree with the text.
void ExpectSound(const TKRString& s)
{
    // A length equal to the capacity is legal. The terminator then sits at index capacity, so the
    // buffer needs one byte more than the capacity: a full TKRString15 is read at index 15 by the
    // next check.
    EXPECT_LE(s.GetByteLength(), s.GetCapacity());
    EXPECT_EQ(s.GetCString()[s.GetByteLength()], 0);
}

// Strings of every kind, made from the same bytes.
enum class Kind { S15, S31, S63, S255, S1023, Dynamic };

// The result is owned through a TKRString pointer, so destroying it relies on the base class
// having a virtual destructor. The explicit byte count lets a row carry zero bytes and lets the
// constructor see text longer than the capacity.
std::unique_ptr<TKRString> Make(Kind kind, const std::string& bytes)
{
    const char* p = bytes.data();
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    switch (kind) {
    case Kind::S15:
        return std::make_unique<TKRString15>(p, n);
    case Kind::S31:
        return std::make_unique<TKRString31>(p, n);
    case Kind::S63:
        return std::make_unique<TKRString63>(p, n);
    case Kind::S255:
        return std::make_unique<TKRString255>(p, n);
    case Kind::S1023:
        return std::make_unique<TKRString1023>(p, n);
    // Dynamic leaves the switch for the return below it, so the function also ends in a return for
    // a value that matches no case.
    case Kind::Dynamic:
        break;
    }
    return std::make_unique<TKRDynamicString>(p, n);
}

// The tests depend on the system's casing and comparison: pin the thread's locale
// to US English so the machine's settings do not change the results.
class StringTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The old locale must be read before the new one is set, since TearDown puts this value
        // back. Otherwise the pinned locale would leak into tests that run later on the same
        // thread.
        fSaved = GetThreadLocale();
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    }
    void TearDown() override { SetThreadLocale(fSaved); }

private:
    LCID fSaved = 0;
};

// ------------------------------------------------------------------------------
// UTF-8 helpers

TEST(UTF8, SequenceLengthOfEveryByte)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        uint32_t expected = 0;
        // Bytes that match no branch keep 0: the continuation bytes 80 to BF, C0 and C1, which
        // could only start overlong forms, and F5 to FF, which would lie beyond U+10FFFF.
        if (b < 0x80)
            expected = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            expected = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            expected = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            expected = 4;
        EXPECT_EQ(KRUTF8SequenceLength(static_cast<uint8_t>(b)), expected) << b;
        // ASCII bytes count as lead bytes here, so the two functions must agree: a byte is a lead
        // byte exactly when its sequence length is not 0.
        EXPECT_EQ(KRIsUTF8LeadByte(static_cast<uint8_t>(b)), expected != 0) << b;
    }
}

// The index counts characters and the offset counts bytes. The index is signed because negative
// values are part of the contract and give offset 0.
struct OffsetCase {
    const char* text;
    int32_t index;
    uint32_t offset;
};

TEST(UTF8, CountAndOffsets)
{
    EXPECT_EQ(KRCountUTF8Chars(nullptr), 0u);
    EXPECT_EQ(KRCountUTF8Chars(""), 0u);
    // The ten bytes are sequences of one, two, three and four bytes, so the count is 4.
    EXPECT_EQ(KRCountUTF8Chars("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(KRCountUTF8Chars("\x80\xC1\xF5"), 0u) << "bytes that start no character";

    // In "aéb" the characters start at bytes 0, 1 and 3 and the text ends at 4, so index 2 gives
    // 3, and index 9 is held at the end, 4. The literals are split after \xA9 because a hex escape
    // takes every hex digit that follows, and 'b' is one.
    const OffsetCase cases[] = {
        {"a\xC3\xA9"
         "b",
         0, 0},
        {"a\xC3\xA9"
         "b",
         1, 1},
        {"a\xC3\xA9"
         "b",
         2, 3},
        {"a\xC3\xA9"
         "b",
         3, 4},
        {"a\xC3\xA9"
         "b",
         9, 4},
        {"a\xC3\xA9"
         "b",
         -3, 0},
        {"\xF0\x9F\x98\x80x", 1, 4},
        {"", 0, 0},
        {"", 5, 0},
    };
    for (const OffsetCase& c : cases)
        EXPECT_EQ(KRUTF8CharOffset(c.text, c.index), c.offset) << c.text << " " << c.index;
}

// One struct serves both directions: decoding reads bytes and expects unit, encoding takes unit
// and expects bytes. The unit has 16 bits, so a character above U+FFFF cannot be held whole.
struct DecodeCase {
    const char* bytes;
    uint16_t unit;
};

TEST(UTF8, DecodeAndEncode)
{
    // The euro sign shows the arithmetic: E2 gives 2 << 12, 82 gives 2 << 6 and AC gives 0x2C,
    // together 0x20AC. A byte that cannot start a character decodes to 0.
    const DecodeCase decodes[] = {
        {"A", 0x41},
        {"\xC3\xA9", 0xE9},
        {"\xDF\xBF", 0x7FF},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x9F\x98\x80", 0xF600}, // low 16 bits of U+1F600
        {"\x80", 0},
        {"\xC1\x81", 0},
        // Cut short by the NUL: nothing after it is read.
        {"\xE2\0\x82", 0x2000},
    };
    for (const DecodeCase& c : decodes)
        EXPECT_EQ(KRDecodeUTF8Char(c.bytes), c.unit) << std::hex << c.unit;

    // The values sit on both sides of the length changes: 7F takes one byte and 80 two, 7FF takes
    // two and 800 three. D800 is encoded by itself as three bytes, so the encoder neither pairs
    // nor rejects surrogates.
    const DecodeCase encodes[] = {
        {"A", 0x41},
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xED\xA0\x80", 0xD800},
        {"\xEF\xBF\xBF", 0xFFFF},
    };
    for (const DecodeCase& c : encodes) {
        // A 16-bit unit needs at most three bytes. The comparison uses the returned count, so it
        // does not depend on the encoder writing a terminator.
        char out[4] = {};
        const uint32_t n = KREncodeUTF8Char(c.unit, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.unit;
    }
}

// ------------------------------------------------------------------------------
// Setting text and cutting at the capacity

struct CutCase {
    Kind kind;
    std::string bytes;
    std::string held;
    uint32_t characters;
};

TEST(StringCapacity, TextIsCutAtTheCapacityBeforeACharacterThatDoesNotFit)
{
    const std::string ascii40(40, 'x');
    const std::string e14 = std::string(14, 'a') + "\xC3\xA9";
    const std::string euro13 = std::string(13, 'a') + "\xE2\x82\xAC";
    const std::string four12 = std::string(12, 'a') + "\xF0\x9F\x98\x80";
    // The three rows with a split character are 16 bytes long, one more than the capacity. With 14
    // letters and é, cutting at byte 15 would leave a lone C3, so the text stops at 14. In the
    // last row the two 80 bytes stay in the text, yet only 'a' counts, giving 1.
    const CutCase cases[] = {
        {Kind::S15, "abcdefghijklmnopq", "abcdefghijklmno", 15},
        // A character that the capacity would split goes whole.
        {Kind::S15, e14, std::string(14, 'a'), 14},
        {Kind::S15, euro13, std::string(13, 'a'), 13},
        {Kind::S15, four12, std::string(12, 'a'), 12},
        {Kind::S15, std::string(13, 'a') + "\xC3\xA9xyz", std::string(13, 'a') + "\xC3\xA9", 14},
        {Kind::S31, ascii40, std::string(31, 'x'), 31},
        {Kind::S63, std::string(70, 'y'), std::string(63, 'y'), 63},
        {Kind::S255, std::string(300, 'z'), std::string(255, 'z'), 255},
        {Kind::S1023, std::string(2000, 'w'), std::string(1023, 'w'), 1023},
        {Kind::Dynamic, std::string(2000, 'w'), std::string(2000, 'w'), 2000},
        {Kind::S15, "", "", 0},
        {Kind::S15,
         "\x80\x80"
         "a",
         "\x80\x80"
         "a",
         1},
    };
    for (const CutCase& c : cases) {
        auto s = Make(c.kind, c.bytes);
        EXPECT_EQ(Text(*s), c.held) << c.bytes.size();
        EXPECT_EQ(s->GetCharCount(), c.characters) << c.bytes.size();
        ExpectSound(*s);
    }
}

TEST(StringCapacity, A31ByteNameLosesTheCharacterThatWouldNotFitWhole)
{
    // 32-byte names ending in a character of two, three and four bytes.
    const struct {
        std::string name;
        std::string held;
    } cases[] = {
        {std::string(30, 'n') + "\xC3\xA9", std::string(30, 'n')},
        {std::string(29, 'n') + "\xE2\x82\xAC", std::string(29, 'n')},
        {std::string(28, 'n') + "\xF0\x9F\x98\x80", std::string(28, 'n')},
        {std::string(29, 'n') + "\xC3\xA9", std::string(29, 'n') + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // The same name reaches the 31-byte limit by four routes: construction, assignment,
        // appending and shrinking the capacity. They must agree on where to cut. The last row is
        // exactly 31 bytes long and is kept whole, so it catches a cut made one byte too early.
        const TKRDynamicString source(c.name.c_str());
        TKRString31 constructed(source), assigned("old");
        assigned = source;
        // Ten bytes go in first and the rest of the name is appended from byte 10. The room left
        // is then 21 bytes, which makes Append find the character boundary relative to a text that
        // is already there.
        TKRString31 appended(std::string(10, 'n').c_str());
        appended.Append(TKRDynamicString(c.name.substr(10).c_str()));
        TKRDynamicString shrunk(source);
        shrunk.SetCapacity(31);
        // The casts give the list a single element type, since the four objects belong to
        // different classes and an initializer list cannot mix pointer types.
        for (const TKRString* s :
             {static_cast<const TKRString*>(&constructed), static_cast<const TKRString*>(&assigned),
              static_cast<const TKRString*>(&appended), static_cast<const TKRString*>(&shrunk)}) {
            EXPECT_EQ(Text(*s), c.held) << c.name.size();
            EXPECT_EQ(s->GetCharCount(), KRCountUTF8Chars(c.held.c_str()));
            ExpectSound(*s);
        }
    }
}

TEST(StringCapacity, SetTextFamily)
{
    TKRString15 s("abc");
    // A null source means no change for SetCString and SetLengthPrefixed; it does not clear the
    // text.
    s.SetCString(nullptr);
    EXPECT_EQ(Text(s), "abc");
    s.SetLengthPrefixed(nullptr);
    EXPECT_EQ(Text(s), "abc");
    // The first byte is the length, so only two text bytes are taken and 'z' is ignored. No
    // terminator is needed in such a source.
    const uint8_t prefixed[] = {2, 'x', 'y', 'z'};
    s.SetLengthPrefixed(prefixed);
    EXPECT_EQ(Text(s), "xy");
    // With no bytes, the text keeps what the buffer held up to the new length.
    s.SetCString("hello");
    // A null pointer with a count sets the length over the bytes already in the buffer: "hello"
    // becomes "hel". The character count must be worked out again from the bytes that remain, here
    // 3.
    s.SetText(nullptr, 3);
    EXPECT_EQ(Text(s), "hel");
    EXPECT_EQ(s.GetCharCount(), 3u);

    // The cast gives the argument the type const char*, so the constructor for C strings is the
    // one tested. Null yields an empty string here, as there is no earlier text to keep.
    TKRString15 fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    TKRDynamicString dynamicNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(dynamicNull.IsEmpty());
}

struct UTF16Case {
    Kind kind;
    std::u16string units;
    std::string held;
    uint32_t characters;
};

TEST(StringCapacity, SetUTF16StopsBeforeACharacterThatDoesNotFit)
{
    const std::u16string a14(14, u'a');
    // The capacity is measured in UTF-8 bytes, not in units: 14 letters and a euro sign are 15
    // units but 17 bytes, so the euro sign is left out. A surrogate pair is not joined; D83D and
    // DE00 become three bytes each and count as two characters. The last row fills 13 + 2 = 15
    // bytes exactly and drops only the 'x'.
    const UTF16Case cases[] = {
        {Kind::S15, a14 + u"\u20AC", std::string(14, 'a'), 14},
        {Kind::S15, u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC", 3},
        {Kind::Dynamic, a14 + u"\u20AC", std::string(14, 'a') + "\xE2\x82\xAC", 15},
        {Kind::S15, std::u16string(1, char16_t(0xD83D)) + char16_t(0xDE00),
         "\xED\xA0\xBD\xED\xB8\x80", 2},
        {Kind::S15, std::u16string(13, u'b') + u"\u00E9x", std::string(13, 'b') + "\xC3\xA9", 14},
    };
    for (const UTF16Case& c : cases) {
        auto s = Make(c.kind, "old");
        // No length is passed, so the text ends at the zero unit that c_str supplies.
        s->SetUTF16(reinterpret_cast<const uint16_t*>(c.units.c_str()));
        EXPECT_EQ(Text(*s), c.held);
        EXPECT_EQ(s->GetCharCount(), c.characters);
        ExpectSound(*s);
    }
    TKRString15 s("keep");
    // An empty UTF-16 text keeps the old content instead of clearing it. The test of long encoded
    // texts expects the same of SetEncodedText when it is given an empty C string.
    const uint16_t empty[] = {0};
    s.SetUTF16(empty);
    EXPECT_EQ(Text(s), "keep") << "an empty text leaves the string alone";
    s.SetUTF16(nullptr);
    EXPECT_EQ(Text(s), "keep");
}

// ------------------------------------------------------------------------------
// Numbers and codes

TEST(StringNumbers, SetIntegerCoversTheWholeRange)
{
    // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign is applied. It also has no positive counterpart in 32 bits, so a
    // conversion that simply negates its input would fail on this row.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1234567, "1234567"},
        {2147483647, "2147483647"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) {
        // The old text must be replaced, not added to. The longest result, "-2147483648", has 11
        // bytes, so 15 are enough for the whole range.
        TKRString15 s("junk");
        s.SetInteger(c.value);
        EXPECT_EQ(Text(s), c.text);
        EXPECT_EQ(s.GetCharCount(), std::strlen(c.text));
    }
}

TEST(StringNumbers, NumberOrCode)
{
    // 555819297 is 0x21212121 and is the last value written in decimal; one more, 0x21212122,
    // becomes the bytes 21 21 21 22. Without force the code text ends at its first zero byte, so
    // 0x41420043 gives "AB". With force all four bytes are kept, but the character count still
    // stops at the first zero: 2 for "AB\0C" and 0 when the first byte is zero.
    const struct {
        uint32_t value;
        bool force;
        std::string text;
        uint32_t characters;
    } cases[] = {
        {555819297, false, "555819297", 9},
        {555819298, false, "!!!\"", 4},
        {0x54455854, false, "TEXT", 4}, // 'TEXT'
        {0x41420043, false, "AB", 2},   // third byte 0
        {0x41420043, true, std::string("AB\0C", 4), 2},
        {0x00000041, true, std::string("\0\0\0A", 4), 0},
        {5, false, "5", 1},
        {0x80000000, false, "\x80", 0}, // above the threshold: code text
    };
    for (const auto& c : cases) {
        TKRString31 s;
        s.SetNumberOrCode(c.value, c.force);
        EXPECT_EQ(Text(s), c.text) << std::hex << c.value;
        EXPECT_EQ(s.GetCharCount(), c.characters) << std::hex << c.value;
        ExpectSound(s);
    }
    TKRString15 code("TEXT");
    // The first character goes into the highest byte: 'T' is 54, 'E' 45, 'X' 58 and 'T' 54.
    EXPECT_EQ(code.GetCode(), 0x54455854u);
    EXPECT_EQ(TKRString15("AB").GetCode(), 0x41420000u) << "missing characters give 0";
    // The code is built from characters, not bytes. The two bytes of é decode to 0xE9 and take one
    // place, which leaves room for x, y and z.
    EXPECT_EQ(TKRString15("\xC3\xA9xyz").GetCode(), 0xE978797Au) << "low byte of each character";
}

// ------------------------------------------------------------------------------
// Editing

struct DeleteCase {
    const char* text;
    int32_t index;
    int32_t count;
    bool result;
    const char* after;
    uint32_t characters;
};

TEST(StringEditing, Delete)
{
    // A count that runs past the end is cut to what is there, but an index equal to the character
    // count is refused. In the last row character 1 starts at byte 3 and is four bytes long, so
    // bytes 3 to 6 go and the 'z' closes up.
    const DeleteCase cases[] = {
        {"ab", 0, 5, true, "", 0},
        {"ab", 2, 1, false, "ab", 2},
        {"ab", -1, 1, false, "ab", 2},
        {"ab", 0, 0, false, "ab", 2},
        {"a\xC3\xA9"
         "b",
         1, 1, true, "ab", 2},
        {"a\xC3\xA9"
         "b",
         1, 9, true, "a", 1},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80z", 1, 1, true,
         "\xE2\x82\xAC"
         "z",
         2},
    };
    for (const DeleteCase& c : cases) {
        for (Kind kind : {Kind::S15, Kind::Dynamic}) {
            auto s = Make(kind, c.text);
            EXPECT_EQ(s->Delete(c.index, c.count), c.result) << c.text << " " << c.index;
            EXPECT_EQ(Text(*s), c.after) << c.text << " " << c.index;
            EXPECT_EQ(s->GetCharCount(), c.characters);
            ExpectSound(*s);
        }
    }
}

TEST(StringEditing, DeleteALoneLeadByteAtTheEnd)
{
    // 14 ASCII bytes and the lead byte of é alone: the last character is the lone C3.
    TKRString15 s(std::string(14, 'a').append("\xC3").c_str());
    // C3 announces two bytes but only one is left in the text. It still counts as a character, and
    // the checks below need index 14 to exist, hence the ASSERT.
    ASSERT_EQ(s.GetCharCount(), 15u);
    // The announced length must be limited to the end of the text. A count of 2 would take in the
    // terminator, and Delete would then remove more bytes than the text has.
    EXPECT_EQ(s.GetByteCount(14, 1), 1u);
    // Only the lead byte is inside the text: its payload bits, nothing after the NUL.
    EXPECT_EQ(s.GetCharAt(14), 0xC0u);
    EXPECT_TRUE(s.Delete(14, 1));
    EXPECT_EQ(Text(s), std::string(14, 'a'));
    EXPECT_EQ(s.GetCharCount(), 14u);
}

TEST(StringEditing, DeleteBytes)
{
    // Offsets here are bytes, so a deletion may split a sequence. Removing byte 1 of "aé" leaves
    // the continuation byte A9, which no longer counts, so the character count falls to 1 while
    // two bytes remain.
    const struct {
        const char* text;
        int32_t offset, count;
        bool result;
        const char* after;
        uint32_t characters;
    } cases[] = {
        {"abcdef", 1, 2, true, "adef", 4},    {"abcdef", 4, 100, true, "abcd", 4},
        {"abcdef", 6, 1, false, "abcdef", 6}, {"abcdef", -1, 1, false, "abcdef", 6},
        {"abcdef", 0, 0, false, "abcdef", 6}, {"a\xC3\xA9", 1, 1, true, "a\xA9", 1},
    };
    for (const auto& c : cases) {
        TKRString15 s(c.text);
        EXPECT_EQ(s.DeleteBytes(c.offset, c.count), c.result);
        EXPECT_EQ(Text(s), c.after);
        EXPECT_EQ(s.GetCharCount(), c.characters);
    }
}

// The index is a character position in the old text, and it may equal the character count, which
// appends.
struct InsertCase {
    Kind kind;
    const char* text;
    const char* inserted;
    int32_t index;
    std::string after;
    uint32_t characters;
};

TEST(StringEditing, Insert)
{
    // The inserted text takes its room first and the old tail gets the rest. With 13 bytes and
    // "XYZ" at 5, the head and insertion use 8 of 15, so 7 of the 8 tail bytes follow. In the row
    // ending in é the total would be 16, so é is dropped whole and 14 bytes remain.
    const InsertCase cases[] = {
        {Kind::S15, "ac", "b", 1, "abc", 3},
        {Kind::S15, "ab", "c", 2, "abc", 3}, // at the count: appends
        {Kind::S15, "ab", "c", 3, "ab", 2},  // beyond: nothing
        {Kind::S15, "ab", "c", -1, "ab", 2},
        {Kind::S15, "ab", "", 0, "ab", 2},
        {Kind::S15, "ab", "\x80", 0, "ab", 2}, // no characters: nothing
        {Kind::Dynamic, "a\xC3\xA9", "X", 1, "aX\xC3\xA9", 3},
        {Kind::S15, "a\xC3\xA9", "X", 2, "a\xC3\xA9X", 3},
        // Cut at the capacity: the part of the old tail that fits follows.
        {Kind::S15, "0123456789abc", "XYZ", 5, "01234XYZ56789ab", 15},
        // Inserted text itself passes the capacity: the old tail is dropped.
        {Kind::S15, "0123456789abc", "ABCDEFGHIJKLM", 5, "01234ABCDEFGHIJ", 15},
        {Kind::S15, "0123456789abcd", "\xE2\x82\xAC", 14, "0123456789abcd", 14},
        {Kind::S15, "01234567\xC3\xA9", "ABCDEF", 0, "ABCDEF01234567", 14},
        {Kind::Dynamic, "0123456789abc", "ABCDEFGHIJKLM", 5, "01234ABCDEFGHIJKLM56789abc", 26},
    };
    for (const InsertCase& c : cases) {
        auto s = Make(c.kind, c.text);
        TKRDynamicString inserted(c.inserted);
        s->Insert(inserted, c.index);
        EXPECT_EQ(Text(*s), c.after) << c.text << " + " << c.inserted << " @" << c.index;
        EXPECT_EQ(s->GetCharCount(), c.characters) << c.text << " @" << c.index;
        ExpectSound(*s);
    }
}

TEST(StringEditing, InsertAndAppendOfItself)
{
    TKRString15 fixed("abc");
    // Source and target are the same buffer, so the inserted bytes must be those from before the
    // tail was moved: "a" + "abc" + "bc". Copying from the buffer after the shift would pick up
    // moved bytes.
    fixed.Insert(fixed, 1);
    EXPECT_EQ(Text(fixed), "aabcbc");
    fixed.Append(fixed);
    EXPECT_EQ(Text(fixed), "aabcbcaabcbc");
    // The text has 12 bytes before this call, so only three more fit.
    fixed.Append(fixed);
    EXPECT_EQ(Text(fixed), "aabcbcaabcbcaab") << "cut at the capacity";

    TKRDynamicString dynamic("abc");
    dynamic.Append(dynamic);
    EXPECT_EQ(Text(dynamic), "abcabc");
    dynamic.Insert(dynamic, 3);
    EXPECT_EQ(Text(dynamic), "abcabcabcabc");
    // Six doublings take the 12 bytes to 12 * 64 = 768, which is "abc" 256 times. The old buffer
    // must stay readable until its bytes have been copied into the new one.
    for (int i = 0; i < 6; ++i)
        dynamic.Append(dynamic); // each append reallocates under its own source
    EXPECT_EQ(dynamic.GetByteLength(), 12u * 64);
    std::string expected;
    for (int i = 0; i < 256; ++i)
        expected += "abc";
    EXPECT_EQ(Text(dynamic), expected);
}

TEST(StringEditing, AppendAndAppendChar)
{
    TKRString15 s(std::string(13, 'a').c_str());
    // Thirteen bytes leave room for two: é fits exactly and "xyz" is cut off. The string is then
    // full at 15 bytes and 14 characters, which the following AppendChar must leave alone.
    s.Append(TKRString15("\xC3\xA9xyz"));
    EXPECT_EQ(Text(s), std::string(13, 'a') + "\xC3\xA9");
    s.AppendChar('q');
    EXPECT_EQ(s.GetByteLength(), 15u) << "no room: nothing changes";
    EXPECT_EQ(s.GetCharCount(), 14u);

    TKRString15 t("ab");
    // The value is not encoded as UTF-8. One byte, E9, is added and counted as one character, so
    // the byte length grows by one as well.
    t.AppendChar(0x1E9); // the low byte only
    EXPECT_EQ(Text(t), "ab\xE9");
    EXPECT_EQ(t.GetCharCount(), 3u);
}

TEST(StringEditing, TruncateExtractAndByteCount)
{
    // The text has five characters in six bytes. GetByteCount turns a character range into bytes:
    // two characters from 0 take 1 + 2 = 3, and a count of 99 from index 1 stops at the end with
    // 5.
    TKRString31 s("a\xC3\xA9"
                  "bcd");
    EXPECT_EQ(s.GetByteCount(0, 2), 3u);
    EXPECT_EQ(s.GetByteCount(1, 0), 0u);
    EXPECT_EQ(s.GetByteCount(1, 99), 5u);
    EXPECT_EQ(s.GetByteCount(5, 1), 0u);

    // Extract keeps only the given range of characters. A negative start is treated as 0, a long
    // count stops at the end, and a count of 0 leaves nothing, unlike the substring constructors,
    // where 0 means the rest of the text.
    const struct {
        int32_t first, count;
        const char* kept;
    } extracts[] = {
        {1, 2,
         "\xC3\xA9"
         "b"},
        {-1, 2, "a\xC3\xA9"},
        {3, 99, "cd"},
        {5, 1, ""},
        {0, 0, ""},
    };
    for (const auto& c : extracts) {
        TKRString31 e(s);
        e.Extract(c.first, c.count);
        EXPECT_EQ(Text(e), c.kept) << c.first << " " << c.count;
        EXPECT_EQ(e.GetCharCount(), KRCountUTF8Chars(c.kept));
    }

    TKRString31 t(s);
    // A limit above the character count is not an error and does not extend the text.
    t.TruncateChars(9);
    EXPECT_EQ(Text(t), Text(s));
    t.TruncateChars(2);
    EXPECT_EQ(Text(t), "a\xC3\xA9");
    EXPECT_EQ(t.GetCharCount(), 2u);
}

// ------------------------------------------------------------------------------
// Searching and replacing

struct FindCase {
    const char* text;
    const char* needle;
    int32_t start;
    int32_t found;
};

TEST(StringSearch, Find)
{
    // The result is converted back to characters: in "ééb" the 'b' lies at byte 4 but is character
    // 2. An empty needle is found at the start position itself, and a negative start finds
    // nothing.
    const FindCase cases[] = {
        {"a\xC3\xA9"
         "b",
         "\xC3\xA9", 0, 1},
        {"a\xC3\xA9"
         "b",
         "\xC3\xA9", 2, -1},
        {"\xC3\xA9\xC3\xA9"
         "b",
         "b", 1, 2},
        {"abcabc", "bc", 2, 4},
        {"abc", "", 1, 1},
        {"abc", "x", 0, -1},
        {"abc", "a", -1, -1},
        {"abc", "a", 3, -1},
        {"abc", "abcd", 0, -1},
        // A needle that matches in the middle of a sequence is not found there.
        {"\xE2\x82\xAC", "\x82\xAC", 0, -1},
        {"x\xF0\x9F\x98\x80y", "y", 0, 2},
    };
    for (const FindCase& c : cases) {
        TKRString31 s(c.text);
        EXPECT_EQ(s.Find(TKRString31(c.needle), c.start), c.found) << c.text << " / " << c.needle;
    }
}

TEST(StringSearch, FindBytesAndFindByte)
{
    // The search from byte 3 of "abcabc" does not see the "ca" at byte 2, since a match must begin
    // at or after the start.
    const FindCase cases[] = {
        {"\xE2\x82\xAC", "\x82\xAC", 0, 1}, // byte-wise: inside a sequence too
        {"abcabc", "ca", 0, 2},
        {"abcabc", "ca", 3, -1},
        {"abc", "", 2, 2},
        {"abc", "c", -1, -1},
    };
    for (const FindCase& c : cases) {
        TKRString31 s(c.text);
        EXPECT_EQ(s.FindBytes(TKRString31(c.needle), c.start), c.found) << c.text;
    }
    // The bytes are 61 C3 A9 61, so the second 'a' is at byte 3 although it is character 2. A
    // start equal to the length, 4, finds nothing.
    TKRString31 s("a\xC3\xA9"
                  "a");
    EXPECT_EQ(s.FindByte('a', 1), 3);
    EXPECT_EQ(s.FindByte(0xA9, 0), 2);
    EXPECT_EQ(s.FindByte('a', 4), -1);
    EXPECT_EQ(s.FindByte('a', -1), -1);
}

// Both directions are tried from the same start, so one row shows which side of it each search
// covers. Positions are characters, and -1 means not found.
struct FindCharCase {
    const char* text;
    uint16_t character;
    int32_t start;
    int32_t forward;
    int32_t backward;
};

TEST(StringSearch, FindCharBothWays)
{
    // Characters are compared as 16-bit units, so the four-byte character is found by 0xF600, the
    // low half of its code point. A start equal to the character count, or a negative one, gives
    // -1 both ways.
    const FindCharCase cases[] = {
        {"\xC3\xA9"
         "a",
         'a', 0, 1, -1},
        {"\xC3\xA9"
         "a",
         0xE9, 1, -1, 0},
        {"xyz", 'x', 2, -1, 0},
        {"xyz", 'z', 0, 2, -1},
        {"xyz", 'x', 3, -1, -1},
        {"xyz", 'x', -1, -1, -1},
        {"a\xF0\x9F\x98\x80"
         "b",
         0xF600, 0, 1, -1},
        {"a\xF0\x9F\x98\x80"
         "b",
         0xF600, 2, -1, 1},
        // A stray continuation byte ends the forward walk.
        {"a\x80"
         "b",
         'b', 0, -1, -1},
    };
    for (const FindCharCase& c : cases) {
        TKRString31 s(c.text);
        EXPECT_EQ(s.FindChar(c.character, c.start), c.forward) << c.text << " " << c.start;
        EXPECT_EQ(s.FindCharBackward(c.character, c.start), c.backward) << c.text << " " << c.start;
    }
}

// The start is a character position and the count is the number of replacements that ReplaceAll
// returns.
struct ReplaceCase {
    Kind kind;
    const char* text;
    const char* pattern;
    const char* replacement;
    int32_t start;
    int32_t count;
    std::string after;
};

TEST(StringSearch, ReplaceAll)
{
    // Replaced text is not searched again, or "a" to "aa" would never finish. In the row cut at 15
    // the full result would have 22 bytes; 1 + 6 + 1 + 6 + 1 = 15 are kept, and the count still
    // says 3 although the third replacement fell outside. An empty pattern replaces nothing.
    const ReplaceCase cases[] = {
        {Kind::S15, "a-b-c", "-", "+", 0, 2, "a+b+c"},
        {Kind::S15, "a-b-c", "", "+", 0, 0, "a-b-c"},
        {Kind::S15, "a-b-c", "-", "+", 2, 1, "a-b+c"},
        {Kind::S15, "aaa", "a", "aa", 0, 3, "aaaaaa"},
        {Kind::S15, "\xC3\xA9x\xC3\xA9", "\xC3\xA9", "e", 0, 2, "exe"},
        {Kind::S15, "a-b-c", "-", "<long>", 0, 2, "a<long>b<long>c"},
        {Kind::S15, "a-b-c-d", "-", "<long>", 0, 3, "a<long>b<long>c"}, // cut at 15
        {Kind::Dynamic, "a-b-c-d", "-", "<long>", 0, 3, "a<long>b<long>c<long>d"},
        {Kind::S15, "abc", "x", "y", 0, 0, "abc"},
    };
    for (const ReplaceCase& c : cases) {
        auto s = Make(c.kind, c.text);
        EXPECT_EQ(s->ReplaceAll(TKRString31(c.pattern), TKRString31(c.replacement), c.start),
                  c.count)
            << c.text;
        EXPECT_EQ(Text(*s), c.after) << c.text;
        ExpectSound(*s);
    }
}

// ------------------------------------------------------------------------------
// Characters and bytes

TEST(StringCharacters, GetAndSetCharAt)
{
    TKRString15 abc("abc");
    // The two ends differ: an index past the end reads as 0, while a negative index reads the
    // first character.
    EXPECT_EQ(abc.GetCharAt(5), 0);
    EXPECT_EQ(abc.GetCharAt(-1), 'a');
    EXPECT_EQ(abc.GetCharAt(2), 'c');

    // A new character may be wider or narrower than the old one, so the tail moves. A euro sign at
    // 0 in a full string of 15 needs 17 bytes, so the last two letters are lost and 13 characters
    // remain. At index 14 it would end at byte 17 and does not fit, so the old 'o' is gone and
    // nothing takes its place. The dynamic string grows to 17 bytes instead.
    const struct {
        Kind kind;
        const char* text;
        uint16_t character;
        int32_t index;
        std::string after;
        uint32_t characters;
    } cases[] = {
        {Kind::S15, "abc", 0x20AC, 0,
         "\xE2\x82\xAC"
         "bc",
         3},
        {Kind::S15, "abc", 'x', -4, "xbc", 3},
        {Kind::S15, "abc", 'x', 3, "abc", 3},
        {Kind::S15,
         "\xE2\x82\xAC"
         "bc",
         'x', 0, "xbc", 3},
        {Kind::S15,
         "a\xC3\xA9"
         "c",
         0x20AC, 1,
         "a\xE2\x82\xAC"
         "c",
         3},
        {Kind::S15, "abcdefghijklmno", 0x20AC, 0,
         "\xE2\x82\xAC"
         "bcdefghijklm",
         13},
        {Kind::S15, "abcdefghijklmno", 0x20AC, 14, "abcdefghijklmn", 14},
        {Kind::Dynamic, "abcdefghijklmno", 0x20AC, 0,
         "\xE2\x82\xAC"
         "bcdefghijklmno",
         15},
    };
    for (const auto& c : cases) {
        auto s = Make(c.kind, c.text);
        s->SetCharAt(c.character, c.index);
        EXPECT_EQ(Text(*s), c.after) << c.text << " @" << c.index;
        EXPECT_EQ(s->GetCharCount(), c.characters) << c.text << " @" << c.index;
        ExpectSound(*s);
    }
}

// Characters are counted four bytes at a time while the text is ASCII: whatever breaks
// a word (a NUL, a byte beyond ASCII, a byte that starts no character) is counted from
// there byte by byte, wherever in the word it falls.
TEST(StringCharacters, CountedUpToTheFirstNulWhereverTheWordsBreak)
{
    struct Case {
        std::string bytes;
        uint32_t characters;
    };
    // Rows with a NUL give their length of 8, because a plain literal would be cut at that NUL. In
    // "abcéfgh" the sequence starts in the first word and ends in the second, so its A9 must not
    // be counted again. C0, 80 and F5 add nothing, but counting goes on after them, whereas a NUL
    // ends it.
    const Case cases[] = {
        {"abcdefgh", 8},
        {"abcdefghijk", 11},
        {std::string("abcd\0fgh", 8), 4},
        {std::string("abcde\0gh", 8), 5},
        {std::string("\0bcdefgh", 8), 0},
        {"abc\xC3\xA9"
         "fgh",
         7},
        {"abcdefg\xC3\xA9", 8},
        {"\xE2\x82\xAC"
         "abcdefg",
         8},
        {"\xC0\x80"
         "abcdef",
         6},
        {"abcd\xF5"
         "efgh",
         8},
    };
    for (const Case& c : cases) {
        TKRDynamicString s(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(c.characters, s.GetCharCount()) << c.bytes.size();
    }
}

TEST(StringCharacters, SetAndGetByteAt)
{
    // Negative positions mean byte 0 for reading and writing alike. Past the end, writing is
    // ignored and reading gives 0, so the length cannot change through SetByteAt.
    TKRString15 s("abc");
    s.SetByteAt('X', -2);
    EXPECT_EQ(Text(s), "Xbc");
    s.SetByteAt('Y', 5);
    EXPECT_EQ(Text(s), "Xbc");
    EXPECT_EQ(s.GetByteAt(1), 'b');
    EXPECT_EQ(s.GetByteAt(3), 0);
    EXPECT_EQ(s.GetByteAt(-1), 'X');
    s.SetByteAt('Z', 2);
    EXPECT_EQ(s.GetByteAt(2), 'Z');
    EXPECT_EQ(s.GetCharCount(), 3u);
}

// ------------------------------------------------------------------------------
// Copies out: the destination's size is never passed.

TEST(StringCopies, CToCStringStaysInsideTheBuffer)
{
    // The size includes the terminator: size 4 leaves three text bytes, so "abé", which needs
    // four, is cut to "ab", and size 5 takes it whole. Size 1 leaves room for the terminator
    // alone.
    const struct {
        const char* text;
        uint32_t size;
        std::string written;
    } cases[] = {
        {"hello", 16, "hello"},          {"hello", 6, "hello"}, {"hello", 4, "hel"},
        {"ab\xC3\xA9", 4, "ab"}, // é does not fit whole
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"}, {"hello", 1, ""},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The filler makes a stray write visible from c.size onwards, and reading the result as a
        // C string works only if a terminator was written inside the given size.
        std::memset(buffer, '#', sizeof buffer);
        TKRDynamicString(c.text).CopyToCString(buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.written) << c.text << " " << c.size;
        for (uint32_t i = c.size; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
    // With size 0 there is no room even for the terminator, so nothing at all may be written.
    char untouched = '#';
    TKRDynamicString("x").CopyToCString(&untouched, 0);
    EXPECT_EQ(untouched, '#');
}

TEST(StringCopies, LengthPrefixedNeverPasses255TextBytes)
{
    // Two limits apply: the size, which includes the length byte, and 255, the most that one
    // length byte can state. Size 4 therefore holds three text bytes. 254 letters and é would make
    // 256, so é goes whole and the length is 254.
    const struct {
        std::string text;
        uint32_t size;
        uint32_t length;
    } cases[] = {
        {std::string(300, 'x'), 400, 255},
        {std::string(255, 'x'), 256, 255},
        {std::string(254, 'x') + "\xC3\xA9", 256, 254}, // é would end past 255
        {"abc", 256, 3},
        {"abcdef", 4, 3},
        {"", 256, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer(512, '#');
        TKRDynamicString(c.text.c_str()).CopyToLengthPrefixed(buffer.data(), c.size);
        EXPECT_EQ(buffer[0], c.length) << c.text.size();
        EXPECT_EQ(std::memcmp(buffer.data() + 1, c.text.data(), c.length), 0);
        // The check begins directly after the text, not at the given size, so a terminator written
        // there would fail too. The length byte alone marks the end.
        for (uint32_t i = 1 + c.length; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the text at " << i;
    }
}

TEST(StringCopies, UTF16TakesTheBufferSize)
{
    // The size is in 16-bit units and includes the zero unit, so 4 units hold three letters. A
    // four-byte character is written as one unit with its low 16 bits, not as a surrogate pair,
    // and a stray continuation byte produces no unit.
    const struct {
        std::string text;
        uint32_t units;
        std::u16string written;
    } cases[] = {
        {"\xC3\xA9", 8, u"\u00E9"},
        {"\x80", 8, u""},
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80"
         "b",
         8, std::u16string(u"a\u20AC") + char16_t(0xF600) + u"b"},
        {"abcdef", 4, u"abc"},
        {"abc", 1, u""},
    };
    for (const auto& c : cases) {
        uint16_t buffer[16];
        for (uint16_t& u : buffer)
            u = 0x2323;
        TKRDynamicString(c.text.c_str()).CopyToUTF16(buffer, c.units);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), c.written);
        for (uint32_t i = c.units; i < 16; ++i)
            ASSERT_EQ(buffer[i], 0x2323) << "written past the buffer at " << i;
    }
}

// ------------------------------------------------------------------------------
// Comparison and case

TEST_F(StringTest, Comparisons)
{
    // The ordering operators do not follow byte order: "apple" is less than "Banana" although 'a'
    // is 61 and 'B' is 42. For "a" and "A" neither less nor equal holds, so >= is true while == is
    // false; code must not derive one from the other.
    const struct {
        const char* a;
        const char* b;
        bool less, equal, equalIgnoringCase;
    } cases[] = {
        {"apple", "Banana", true, false, false}, {"a", "A", false, false, true},
        {"abc", "abd", true, false, false},      {"ABC", "abc", false, false, true},
        {"same", "same", false, true, true},     {"", "x", true, false, false},
    };
    for (const auto& c : cases) {
        TKRString31 a(c.a), b(c.b);
        EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
        EXPECT_EQ(b > a, c.less) << c.b << " > " << c.a;
        EXPECT_EQ(a >= b, !c.less);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        EXPECT_EQ(a.EqualsIgnoreCase(b), c.equalIgnoringCase) << c.a << " ~ " << c.b;
        EXPECT_EQ(KRCompareIgnoreCase(a, b) == 0, c.equalIgnoringCase);
    }
    // Compare works on bytes, unlike the operators above, so "B" comes before "a". The é check
    // needs bytes to be unsigned: C3 is above 7A, but as a signed char it would be negative and
    // sort before 'z'.
    EXPECT_LT(TKRString15("B").Compare(TKRString15("a")), 0) << "byte-wise";
    EXPECT_EQ(TKRString15("abc").Compare(TKRString15("abc")), 0);
    EXPECT_GT(TKRString15("\xC3\xA9").Compare(TKRString15("z")), 0);
}

TEST_F(StringTest, EqualsIgnoreCaseComparesTheWholeText)
{
    // The length is well beyond 1023 bytes, so a comparison that works through a buffer of limited
    // size would miss the change at byte 2000. The pair of 1023 and 1024 letters makes sure that a
    // common beginning is not taken for equality.
    std::string a(3000, 'k'), b(3000, 'K');
    TKRDynamicString x(a.c_str()), y(b.c_str());
    EXPECT_TRUE(x.EqualsIgnoreCase(y));
    b[2000] = 'Z';
    TKRDynamicString z(b.c_str());
    EXPECT_FALSE(x.EqualsIgnoreCase(z)) << "a difference after byte 1023 counts";
    TKRDynamicString longer((a + "k").c_str());
    EXPECT_FALSE(x.EqualsIgnoreCase(longer));
    EXPECT_FALSE(TKRDynamicString(std::string(1023, 'a').c_str())
                     .EqualsIgnoreCase(TKRDynamicString(std::string(1024, 'a').c_str())));
}

TEST_F(StringTest, CaseKeepsUTF8Intact)
{
    // Letters change as whole characters, not bytes: é, C3 A9, becomes É, C3 89, and the byte
    // length stays the same in these rows. A byte that belongs to no character passes through
    // unchanged while the letters around it still change.
    const struct {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"Hello World", "HELLO WORLD", "hello world"},
        {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9"},
        // The euro sign's lead byte E2 must not be taken for a letter of the code page.
        {"\xE2\x82\xAC"
         "x",
         "\xE2\x82\xAC"
         "X",
         "\xE2\x82\xAC"
         "x"},
        {"\xCE\xB1\xCE\x91", "\xCE\x91\xCE\x91", "\xCE\xB1\xCE\xB1"}, // Greek alpha
        {"a\x80"
         "b",
         "A\x80"
         "B",
         "a\x80"
         "b"},
    };
    for (const auto& c : cases) {
        TKRString31 up(c.text), down(c.text);
        up.MakeUpper();
        down.MakeLower();
        EXPECT_EQ(Text(up), c.upper) << c.text;
        EXPECT_EQ(Text(down), c.lower) << c.text;
        EXPECT_EQ(up.GetCharCount(), TKRString31(c.text).GetCharCount());
    }
    // The letters after the first become lower case, including those that start a second word. The
    // second row expects a text that begins with É to come out in lower case throughout.
    const struct {
        const char* text;
        const char* capitalized;
    } capitals[] = {{"hELLO wORLD", "Hello world"}, {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}};
    for (const auto& c : capitals) {
        TKRString31 s(c.text);
        s.CapitalizeFirst();
        EXPECT_EQ(Text(s), c.capitalized) << c.text;
    }
}

// ------------------------------------------------------------------------------
// Fixed-capacity and dynamic strings

TEST(FixedString, ConstructorsAndCopies)
{
    TKRDynamicString forty(std::string(40, 'q').c_str());
    TKRString31 cut(forty);
    EXPECT_EQ(cut.GetByteLength(), 31u);
    EXPECT_EQ(cut.GetCharCount(), 31u);
    EXPECT_EQ(cut.GetCapacity(), 31u);

    // A count of 0 means everything from the first character to the end, so (2, 0) on "abcdef"
    // gives "cdef". A first position at or beyond the end gives an empty string. Both constructors
    // must read the values the same way, and in characters.
    const struct {
        const char* text;
        uint32_t first, count;
        const char* sub;
    } subs[] = {
        {"abcdef", 2, 0, "cdef"},
        {"abcdef", 6, 0, ""},
        {"a\xC3\xA9"
         "b",
         1, 2,
         "\xC3\xA9"
         "b"},
        {"abcdef", 1, 2, "bc"},
        {"abcdef", 4, 9, "ef"},
        {"abcdef", 100, 1, ""},
    };
    for (const auto& c : subs) {
        TKRString63 source(c.text);
        TKRString15 fixed(source, c.first, c.count);
        TKRDynamicString dynamic(source, c.first, c.count);
        EXPECT_EQ(Text(fixed), c.sub) << c.text << " " << c.first;
        EXPECT_EQ(Text(dynamic), c.sub) << c.text << " " << c.first;
        EXPECT_EQ(fixed.GetCharCount(), KRCountUTF8Chars(c.sub));
    }

    TKRString15 original("copy me");
    TKRString15 copy(original);
    EXPECT_EQ(copy.GetByteLength(), original.GetByteLength());
    EXPECT_EQ(copy.GetCharCount(), original.GetCharCount());
    EXPECT_EQ(copy.GetCapacity(), 15u);
    EXPECT_TRUE(copy == original);
    EXPECT_NE(copy.GetCString(), original.GetCString());

    // The loop runs to index 15 inclusive, which is the terminator's place in a full string.
    TKRString15 empty;
    for (uint32_t i = 0; i <= 15; ++i)
        EXPECT_EQ(empty.GetCString()[i], 0) << "a new empty string is zero-filled";

    TKRString15 assigned("x");
    assigned = forty;
    EXPECT_EQ(Text(assigned), std::string(15, 'q'));
    // Assigning a string to itself must not clear or cut it before it is read.
    assigned = assigned;
    EXPECT_EQ(Text(assigned), std::string(15, 'q'));
    // Assignment through a base reference must still respect the capacity of the object behind it
    // and accept a source of another class.
    TKRString& base = assigned;
    base = TKRString255("via the base");
    EXPECT_EQ(Text(assigned), "via the base");
}

TEST(FixedString, Concat)
{
    // The result type holds at most 1023 bytes. The first text takes 600 of them, which leaves 423
    // for the second, and the other 177 are dropped.
    TKRDynamicString a(std::string(600, 'a').c_str()), b(std::string(600, 'b').c_str());
    TKRString1023 joined = KRStringConcat(a, b);
    EXPECT_EQ(joined.GetByteLength(), 1023u);
    EXPECT_EQ(Text(joined), std::string(600, 'a') + std::string(423, 'b'));
    EXPECT_EQ(Text(KRStringConcat(TKRString15("ab"), TKRString15("cd"))), "abcd");
}

TEST(DynamicString, CapacityFollowsTheText)
{
    // The buffer is sized to the text, and it grows when an append needs more: 3 + 2 = 5. Making
    // the text shorter does not give capacity back.
    TKRDynamicString s("abc");
    EXPECT_EQ(s.GetCapacity(), 3u);
    s.Append(TKRString15("de"));
    EXPECT_EQ(s.GetCapacity(), 5u);
    EXPECT_EQ(Text(s), "abcde");
    s.SetLength(2);
    EXPECT_EQ(s.GetCapacity(), 5u);

    // A null pointer with a count reserves room without setting any text. The append below fits in
    // the 100 bytes, so the capacity must not change.
    TKRDynamicString presized(nullptr, 100);
    EXPECT_EQ(presized.GetCapacity(), 100u);
    EXPECT_EQ(presized.GetByteLength(), 0u);
    EXPECT_EQ(presized.GetCharCount(), 0u);
    presized.Append(TKRString15("xyz"));
    EXPECT_EQ(presized.GetCapacity(), 100u);

    TKRDynamicString empty;
    EXPECT_EQ(empty.GetCapacity(), 0u);
    // Even with capacity 0 there is a buffer, holding just the terminator, so callers can read the
    // C string without a null check. The ASSERT guards the read that follows.
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_EQ(empty.GetCString()[0], 0);

    TKRDynamicString shrink("abcdef");
    shrink.SetCapacity(3);
    EXPECT_EQ(Text(shrink), "abc") << "a smaller capacity cuts the text";
    EXPECT_EQ(shrink.GetCharCount(), 3u);
    ExpectSound(shrink);
    // Growing again restores only the room; the bytes cut earlier do not come back.
    shrink.SetCapacity(50);
    EXPECT_EQ(shrink.GetCapacity(), 50u);
    EXPECT_EQ(Text(shrink), "abc");
}

TEST(DynamicString, InsertAndAppendChar)
{
    TKRDynamicString s("a\xC3\xA9");
    s.Insert(TKRString15("X"), 1);
    EXPECT_EQ(Text(s), "aX\xC3\xA9");
    EXPECT_EQ(s.GetCharCount(), 3u);
    EXPECT_EQ(s.GetByteLength(), 4u);

    TKRDynamicString chars;
    chars.AppendChar('A');
    EXPECT_EQ(Text(chars), "A");
    EXPECT_EQ(chars.GetCharCount(), 1u);
    // One hundred more characters make 101 bytes, and the capacity ends at exactly that number.
    // Code that appends long texts one character at a time must therefore expect the buffer to be
    // resized often.
    for (int i = 0; i < 100; ++i)
        chars.AppendChar('b');
    EXPECT_EQ(chars.GetByteLength(), 101u);
    EXPECT_EQ(chars.GetCapacity(), 101u) << "exact fit, no reserve";
}

TEST(DynamicString, AppendCharOnAWesternCodePage)
{
    // The expected byte is é in code page 1252. Under another ANSI code page the result may
    // differ, so the test ends here as skipped instead of failing.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP();
    TKRDynamicString western;
    western.AppendChar(0x00E9);
    EXPECT_EQ(Text(western), "\xE9");
    EXPECT_EQ(western.GetCharCount(), 1u);
}

TEST(DynamicString, CopiesOwnTheirBuffers)
{
    TKRDynamicString a("shared?");
    TKRDynamicString b(a);
    // Different addresses are needed for the edit below: if the two objects shared a buffer,
    // setting 'S' in b would change a too, and both destructors would release the same memory.
    EXPECT_NE(a.GetCString(), b.GetCString());
    b.SetCharAt('S', 0);
    EXPECT_EQ(Text(a), "shared?");
    EXPECT_EQ(Text(b), "Shared?");
    a = b;
    EXPECT_EQ(Text(a), "Shared?");
    a = a;
    EXPECT_EQ(Text(a), "Shared?");

    // Deleted through the base, as an exception deletes its message.
    TKRString* owned = new TKRDynamicString(std::string(5000, 'm').c_str());
    EXPECT_EQ(owned->GetByteLength(), 5000u);
    // The pointer has the base type, so this relies on a virtual destructor to reach the dynamic
    // string's own cleanup.
    delete owned;
}

} // namespace

#include "KRTranscoder.h"

namespace {

TEST(StringEncodedText, DecodesThroughTheTranscoder)
{
    // The same characters arrive from different encodings: the euro sign is 80 in Windows-1252,
    // and é is E9 there but 8E in Mac Roman. The string must hold UTF-8 afterwards whatever the
    // source was.
    const struct {
        int32_t kind;
        const char* bytes;
        std::string text;
    } cases[] = {
        {KRTranscoderUTF8, "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9\xE2\x82\xAC"},
        {KRTranscoderWindows1252, "\x80x\xE9",
         "\xE2\x82\xAC"
         "x\xC3\xA9"},
        {KRTranscoderMacRoman, "\x8E", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // The factory stores the new object in the counted pointer, which releases it at the end
        // of the pass. The ASSERT comes before first use because a null transcoder would make
        // SetEncodedText leave "old" in place and hide the real cause.
        TKRCountedPtr<ITranscoder> transcoder;
        KRNewTranscoder(&transcoder, c.kind);
        ASSERT_NE(nullptr, transcoder.Get());
        TKRDynamicString s("old");
        s.SetEncodedText(c.bytes, transcoder);
        EXPECT_EQ(Text(s), c.text) << c.kind;
        EXPECT_EQ(s.GetCharCount(), KRCountUTF8Chars(c.text.c_str()));
        // Null bytes leave the text as it is, and so does a null transcoder further down.
        s.SetEncodedText(nullptr, transcoder);
        EXPECT_EQ(Text(s), c.text);
    }
    TKRString15 kept("kept");
    kept.SetEncodedText("abc", nullptr);
    EXPECT_EQ(Text(kept), "kept");
}

// Counted bytes: a zero byte is a character of the text like any other, and ends an
// open multi-byte sequence as the end of the text does.
TEST(StringEncodedText, CountedBytesKeepTheirZeroBytes)
{
    using namespace std::string_literals;
    // The s suffix builds strings that keep their zero bytes, which plain literals would lose on
    // conversion. The last row matters for callers: counted bytes of length 0 replace "old" with
    // an empty text, whereas an empty C string leaves the old text in place.
    const struct {
        int32_t kind;
        std::string bytes;
        std::string text;
        uint32_t chars; // characters before the first zero byte
    } cases[] = {
        {KRTranscoderMacRoman, "\0"s, "\0"s, 0},
        {KRTranscoderMacRoman, "a\0b"s, "a\0b"s, 1},
        {KRTranscoderMacRoman, "\x8E\0\0\x01"s, "\xC3\xA9\0\0\x01"s, 1},
        {KRTranscoderWindows1252, "\0\x80"s, "\0\xE2\x82\xAC"s, 0},
        {KRTranscoderUTF8, "\xC3\xA9\0\xE2\x82\xAC"s, "\xC3\xA9\0\xE2\x82\xAC"s, 1},
        // A sequence cut by a zero byte is dropped; the zero byte and what follows stay.
        {KRTranscoderUTF8, "x\xE2\x82\0y"s, "x\0y"s, 1},
        {KRTranscoderUTF8, "\0\0"s, "\0\0"s, 0},
        {KRTranscoderMacRoman, ""s, ""s, 0},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<ITranscoder> transcoder;
        KRNewTranscoder(&transcoder, c.kind);
        ASSERT_NE(nullptr, transcoder.Get());
        TKRDynamicString s("old");
        s.SetEncodedText(c.bytes.data(), uint32_t(c.bytes.size()), transcoder);
        EXPECT_EQ(Text(s), c.text) << c.kind << " " << c.bytes.size();
        EXPECT_EQ(s.GetCharCount(), c.chars);
    }
    // A fixed string keeps what its capacity holds, zero bytes counted as bytes.
    TKRCountedPtr<ITranscoder> mac;
    KRNewMacTranscoder(&mac);
    // The zero byte and the 19 letters make 20 bytes. The fixed string keeps the first 15, which
    // are the zero byte and "a" to "n", so the leading zero uses up one place of the capacity.
    const std::string twenty = "\0abcdefghijklmnopqrs"s;
    TKRString15 fixed("old");
    fixed.SetEncodedText(twenty.data(), uint32_t(twenty.size()), mac);
    EXPECT_EQ(Text(fixed), twenty.substr(0, 15));
    TKRString15 kept("kept");
    kept.SetEncodedText("a\0b", 3, nullptr);
    EXPECT_EQ(Text(kept), "kept");
}

TEST(StringEncodedText, LongTextsDecodeWholeAndEmptyOnesChangeNothing)
{
    TKRCountedPtr<ITranscoder> transcoder;
    KRNewTranscoder(&transcoder, KRTranscoderWindows1252);
    ASSERT_NE(nullptr, transcoder.Get());
    // Far more units than a first allocation holds: every one of them arrives.
    std::string bytes, expected;
    // A third of the bytes are 80 and become three bytes each, the others stay single: 1000 * 3 +
    // 2000 = 5000 bytes from 3000 characters. The output is longer than the input, so a buffer
    // sized by the input length would be too small.
    for (int i = 0; i < 3000; ++i) {
        bytes += (i % 3 == 0) ? '\x80' : char('a' + i % 26);
        expected += (i % 3 == 0) ? std::string("\xE2\x82\xAC") : std::string(1, char('a' + i % 26));
    }
    TKRDynamicString s("old");
    s.SetEncodedText(bytes.c_str(), transcoder);
    EXPECT_EQ(Text(s), expected);
    EXPECT_EQ(s.GetCharCount(), 3000u);
    // No units at all: the string keeps its text, as with SetUTF16.
    s.SetEncodedText("", transcoder);
    // This is the C string form, where an empty source means no change. The counted form with
    // length 0 clears the text instead.
    EXPECT_EQ(Text(s), expected);
    EXPECT_EQ(s.GetCharCount(), 3000u);
}

} // namespace
