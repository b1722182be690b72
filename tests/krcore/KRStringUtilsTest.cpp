/*
 * Checks the KR string code against fixed expected results: number formatting and parsing,
 * placeholders, UTF-16 copies, hashing, line ends, character tables and ANSI code page helpers.
 * Cases mostly sit in small local tables, and a loop builds a fresh string for each row, calls the
 * function and compares the bytes. Two settings outlive a single call, the decimal separator
 * source and the installed character table. Tests that change them put the old source back or
 * dispose of the table, so later tests don't inherit either. The code page and profile tests take
 * their expected values from Windows, so they depend on the machine's settings.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRCharacterTable.h"
#include "KRException.h"
#include "KRStringUtils.h"

namespace {

// Built from pointer and byte length, so a wrong length shows up in a comparison even when the
// bytes before the terminator are right.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

uint8_t Point() { return '.'; }
uint8_t Comma() { return ','; }

// Pins the decimal separator for one test and puts the platform's back after it.
class SeparatorTest : public testing::TestWithParam<char> {
protected:
    // The setter returns the source it replaces. That value has to be kept here, as TearDown has
    // no other way to get it back.
    void SetUp() override { fOld = KRSetDecimalSeparatorSource(GetParam() == ',' ? Comma : Point); }
    void TearDown() override { KRSetDecimalSeparatorSource(fOld); }
    // The text with every '.' written as the pinned separator.
    std::string Local(std::string s) const
    {
        for (char& c : s)
            if (c == '.')
                c = GetParam();
        return s;
    }

private:
    KRDecimalSeparatorSource fOld = nullptr;
};

TEST_P(SeparatorTest, FormatsWithTheSeparator)
{
    EXPECT_EQ(KRGetDecimalSeparator(), uint8_t(GetParam()));
    EXPECT_EQ(KRGetDecimalSeparatorCached(), uint8_t(GetParam()));
    // The second number means different things by kind. For SetFloat it is the count of decimals,
    // padded with zeros: 1.5 with 2 gives "1.50". For SetDouble it is significant digits without
    // padding: 1234.5678 with 6 gives "1234.57", and 0.5 with 3 stays "0.5". SetTwoDecimals takes
    // no count, so its rows hold 0.
    const struct {
        int kind; // 0 SetFloat, 1 SetDouble, 2 SetTwoDecimals
        double value;
        uint8_t n;
        const char* text;
    } cases[] = {
        {0, 1.5, 2, "1.50"},          {0, -0.75, 1, "-0.8"}, {0, 3, 0, "3"},
        {1, 1234.5678, 6, "1234.57"}, {1, 0.5, 3, "0.5"},    {2, 3.14159, 0, "3.14"},
        {2, -2.25, 0, "-2.25"},       {2, 10, 0, "10.00"},
    };
    for (const auto& c : cases) {
        TKRString63 s;
        if (c.kind == 0)
            s.SetFloat(static_cast<float>(c.value), c.n);
        else if (c.kind == 1)
            s.SetDouble(c.value, c.n);
        else
            s.SetTwoDecimals(c.value);
        EXPECT_EQ(Text(s), Local(c.text)) << c.value;
    }
}

TEST_P(SeparatorTest, LargePrecisionsNeverOverrunAndAreNotTruncatedInADynamicString)
{
    TKRDynamicString big;
    // The result is 295 bytes, more than a one-byte length could express, so the dynamic string
    // must both grow and report the full size.
    big.SetFloat(3.0e38f, 255); // 39 digits, the separator, 255 decimals
    EXPECT_EQ(big.GetByteLength(), 39u + 1 + 255);
    EXPECT_EQ(big.GetByteAt(39), uint8_t(GetParam()));
    // 1e300 has 301 digits before the separator; the separator and two decimals make 304 bytes.
    big.SetTwoDecimals(1e300);
    EXPECT_EQ(big.GetByteLength(), 301u + 3);
    big.SetDouble(1e300, 255);
    EXPECT_GT(big.GetByteLength(), 255u);
    TKRString15 small;
    // The cut falls within the whole part: a 1 and 14 zeros fill the 15 bytes. The separator is
    // never reached, so the expected text is the same for both parameters.
    small.SetTwoDecimals(1e300);
    EXPECT_EQ(small.GetByteLength(), 15u) << "a fixed string cuts it";
    EXPECT_EQ(Text(small), "100000000000000");
}

TEST_P(SeparatorTest, ParsesWithTheSeparator)
{
    // Leading blanks are skipped and parsing stops at the first character that doesn't belong, so
    // "  7.75x" gives 7.75. Text with no number at its start gives 0, not an error.
    const struct {
        const char* text;
        double value;
    } doubles[] = {
        {"2.5", 2.5}, {"-1.25", -1.25}, {"abc", 0}, {"", 0}, {"  7.75x", 7.75},
    };
    for (const auto& c : doubles)
        EXPECT_DOUBLE_EQ(TKRString31(Local(c.text).c_str()).ToDouble(), c.value) << c.text;

    // A text longer than any fixed buffer still parses.
    std::string longText = "1." + std::string(200, '5');
    EXPECT_NEAR(TKRDynamicString(Local(longText).c_str()).ToDouble(), 1.5555555, 1e-6);
    // The digits come after 100 blanks. A parser that copied only the first part of the text into
    // a short buffer would see nothing but blanks and return 0.
    std::string padded = std::string(100, ' ') + "42";
    EXPECT_DOUBLE_EQ(TKRDynamicString(padded.c_str()).ToDouble(), 42);

    // IsNumber is stricter than the parsers in one way and looser in another: an exponent is
    // refused, but empty text counts as a number.
    EXPECT_TRUE(TKRString15(Local("-12.5").c_str()).IsNumber());
    EXPECT_TRUE(TKRString15("").IsNumber());
    EXPECT_FALSE(TKRString15("1e5").IsNumber());
}

// Runs each SeparatorTest case twice, once with a point and once with a comma.
INSTANTIATE_TEST_SUITE_P(BothSeparators, SeparatorTest, testing::Values('.', ','));

TEST(NumberText, ToFloatWithAPoint)
{
    // This test doesn't use the fixture, so it must restore the source itself on its last line. A
    // failed EXPECT doesn't leave the function, so that line is still reached.
    KRDecimalSeparatorSource old = KRSetDecimalSeparatorSource(Point);
    // With a point as separator, commas are skipped as grouping marks, and a lone sign gives 0.
    // There is no exponent support: "1.5e3" stops at the 'e' and yields 1.5. The 4294967297 row
    // expects 4294967296 because a float can't hold the last digit; a 32-bit wrap would have given
    // 1 instead.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"1,234.5", 1234.5f},
        {"-", 0},
        {"+", 0},
        {"", 0},
        {"-3.25", -3.25f},
        {"0.1234567891234", 0.123456789f},
        {"12abc", 12},
        {"1.5e3", 1.5f},
        // Whole parts beyond 32 bits do not wrap.
        {"4294967297", 4294967296.0f},
        {"-4,294,967,297.5", -4294967296.0f},
        {"100000000000000000000", 1e20f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TKRString31(c.text).ToFloat(), c.value) << c.text;
    KRSetDecimalSeparatorSource(old);
}

TEST(NumberText, ToFloatWithAComma)
{
    KRDecimalSeparatorSource old = KRSetDecimalSeparatorSource(Comma);
    EXPECT_FLOAT_EQ(TKRString15("1.234,5").ToFloat(), 1.0f) << "'.' ends the integer part";
    EXPECT_FLOAT_EQ(TKRString15("2,75").ToFloat(), 2.75f);
    KRSetDecimalSeparatorSource(old);
}

TEST(NumberText, ToInteger)
{
    // Commas are skipped and values out of range stick at the nearest int32_t limit instead of
    // wrapping. The lower limit is written as -2147483647 - 1 because the literal 2147483648
    // doesn't fit in an int.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1,234,567", 1234567},
        {"12abc", 12},
        {"  -42", -42},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKRString31(c.text).ToInteger(), c.value) << c.text;
}

TEST(NumberText, IncrementAndTrim)
{
    // A 9 becomes 0 and carries to the left: "x19" turns into "x20". When no digit is left to take
    // the carry, a 1 goes in front of the whole text, even before letters, so "a9" becomes "1a0".
    const struct {
        const char* text;
        const char* incremented;
    } increments[] = {{"x19", "x20"}, {"999", "1000"}, {"a9", "1a0"}, {"", ""}, {"v1.8", "v1.9"}};
    for (const auto& c : increments) {
        TKRString15 s(c.text);
        KRIncrementNumberText(s);
        EXPECT_EQ(Text(s), c.incremented) << c.text;
    }
    // Zeros go only when they follow a separator, so "100" keeps its own. If no decimals remain
    // the separator goes too: "2.000" becomes "2". Both '.' and ',' are recognised, whichever one
    // is in force.
    const struct {
        const char* text;
        const char* trimmed;
    } trims[] = {
        {"1.500", "1.5"},  {"2.000", "2"}, {"100", "100"},
        {"3,250", "3,25"}, {"7.0", "7"},   {"10.01", "10.01"},
    };
    for (const auto& c : trims) {
        TKRString15 s(c.text);
        KRTrimTrailingZeros(s);
        EXPECT_EQ(Text(s), c.trimmed) << c.text;
        // The cached character count must shrink with the bytes. The texts are ASCII, so strlen
        // gives the right number.
        EXPECT_EQ(s.GetCharCount(), std::strlen(c.trimmed));
    }
    // An array and not a pointer to a literal, because the characters are replaced in place.
    char buffer[] = "a-b-c";
    KRReplaceChar(buffer, '-', '+');
    EXPECT_STREQ(buffer, "a+b+c");
    // Null is accepted and ignored; getting past this call is the check.
    KRReplaceChar(nullptr, '-', '+');
}

TEST(StringUtilities, ReplaceParam)
{
    const struct {
        const char* text;
        const char* value;
        int32_t index;
        const char* after;
    } cases[] = {
        {"File ^0 not found", "a.txt", 0, "File a.txt not found"},
        {"^1 and ^1", "x", 1, "x and x"},
        {"^0", "^0", 0, "^0"}, // inserted once, the search goes on after it
        {"^10", "V", 1, "V0"}, // placeholders match as prefixes
        {"none", "x", 0, "none"},
    };
    for (const auto& c : cases) {
        TKRDynamicString s(c.text);
        KRReplaceParam(s, TKRString31(c.value), c.index);
        EXPECT_EQ(Text(s), c.after) << c.text;
    }
    TKRDynamicString zero("<^0>");
    KRReplaceParam0(zero, TKRString15("z"));
    EXPECT_EQ(Text(zero), "<z>");
}

TEST(StringUtilities, SubstituteParams)
{
    TKRString15 first("one");
    TKRString15 third("^0"); // substituted texts are not searched again
    TKRDynamicString tenth("ten");
    TKRArray<TKRString*> params;
    // The array holds pointers to the local strings, so these must outlive it. The casts give the
    // braced list a single element type, which the loop needs to deduce it.
    for (TKRString* p : {static_cast<TKRString*>(&first), static_cast<TKRString*>(nullptr),
                         static_cast<TKRString*>(&third)})
        params.Append(p);

    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"^0 ^1 ^2", "one ^1 ^0"}, // a null element leaves its placeholder
        {"^2^0^2", "^0one^0"},
        {"^20", "^00"}, // "^2" matches the start of "^20"
        {"", ""},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& c : cases) {
        TKRDynamicString s(c.text);
        KRSubstituteParams(s, params);
        EXPECT_EQ(Text(s), c.after) << c.text;
    }

    // Element 10 is substituted after element 1 has taken its share of "^10".
    TKRArray<TKRString*> eleven(11, true);
    // Only element 10 is set. Element 1 is still null and can't claim the start of "^10", so the
    // whole placeholder is left for element 10.
    eleven.SetElem(10, &tenth);
    TKRDynamicString s("^10|^1");
    KRSubstituteParams(s, eleven);
    EXPECT_EQ(Text(s), "ten|^1");
    // With element 1 present, "^1" is replaced inside "^10" first, leaving "one0". Element 10 then
    // finds nothing to replace.
    eleven.SetElem(1, &first);
    TKRDynamicString t("^10|^1");
    KRSubstituteParams(t, eleven);
    EXPECT_EQ(Text(t), "one0|one");

    TKRArray<TKRString*> none;
    TKRDynamicString u("^0");
    KRSubstituteParams(u, none);
    EXPECT_EQ(Text(u), "^0");
}

TEST(StringUtilities, UTF16Text)
{
    using Units = std::vector<uint16_t>;
    const auto unitsOf = [](const TKRUTF16Text& t) {
        return Units(t.GetStorage(), t.GetStorage() + t.GetCount());
    };
    // A default-constructed object holds no units, not even a terminator. Setting it from empty
    // text gives a count of 1, as the first row below shows.
    const TKRUTF16Text empty;
    EXPECT_EQ(0u, empty.GetCount());

    // The count includes the closing 0. A character beyond 16 bits keeps only its low 16 bits and
    // gets no surrogate pair: U+1F600 is stored as 0xF600.
    const struct {
        const char* text;
        Units units;
    } cases[] = {
        {"", {0}},
        {"ab", {'a', 'b', 0}},
        {"\xC3\xA9\xE2\x82\xAC", {0x00E9, 0x20AC, 0}},
        {"\xF0\x9F\x98\x80!", {0xF600, '!', 0}}, // one unit per character
    };
    for (const auto& c : cases) {
        const TKRDynamicString s(c.text);
        EXPECT_EQ(c.units, unitsOf(TKRUTF16Text(s))) << c.text;
        EXPECT_EQ(c.units, unitsOf(TKRUTF16Text(c.text))) << c.text;
        // What the platform makes of the same bytes (4-byte characters aside).
        if (c.units.size() > 1 && c.units[0] != 0xF600) {
            wchar_t wide[16] = {};
            // The length of -1 makes Windows convert the terminator as well and include it in n,
            // which matches how the units are counted here. Windows would write a surrogate pair
            // for the 4-byte character, hence its exclusion.
            const int n = MultiByteToWideChar(CP_UTF8, 0, c.text, -1, wide, 16);
            EXPECT_EQ(c.units, Units(wide, wide + n)) << c.text;
        }
    }
    // The cast picks the const char* constructor. Null text behaves like empty text and gives just
    // the terminator.
    EXPECT_EQ(Units{0}, unitsOf(TKRUTF16Text(static_cast<const char*>(nullptr))));

    // Setting again replaces the whole copy, shorter or longer.
    TKRUTF16Text t(TKRString15("long text"));
    t = TKRString15("ok");
    EXPECT_EQ((Units{'o', 'k', 0}), unitsOf(t));
    t.Set(TKRString31("longer again"));
    // Twelve characters and the terminator.
    EXPECT_EQ(13u, t.GetCount());
    EXPECT_EQ(0, t[12]);
    EXPECT_EQ('l', t[0]);
}

TEST(StringUtilities, Hash8)
{
    // Characters are folded in by XOR, each shifted left by its index modulo 8, so an empty string
    // leaves the starting 0. In the nine-character case below, the first eight fill all bits to
    // 0xFF and the ninth clears bit 0, giving 0xFE.
    EXPECT_EQ(KRStringHash8(TKRString15("")), 0);
    // 'A' at 0: 0x41; 'B' << 1 = 0x84; 0x41 ^ 0x84 = 0xC5.
    EXPECT_EQ(KRStringHash8(TKRString15("AB")), 0xC5);
    // U+20AC at 0: 0xAC | 0x20 = 0xAC.
    EXPECT_EQ(KRStringHash8(TKRString15("\xE2\x82\xAC")), 0xAC);
    // Index 8 shifts by 0 again.
    EXPECT_EQ(KRStringHash8(TKRString15("\x01\x01\x01\x01\x01\x01\x01\x01\x01")),
              0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 ^ 0x20 ^ 0x40 ^ 0x80 ^ 0x01);
}

TEST(StringUtilities, ConvertLineEnds)
{
    // Holds all three kinds of line end. Mode 0 writes CR, 1 writes LF and 2 writes CR LF. An
    // existing CR LF counts as one end, so "\r\r\n" is two ends, not three.
    const std::string mixed = "a\rb\nc\r\n";
    const struct {
        int32_t mode;
        std::string text;
        std::string after;
    } cases[] = {
        {2, mixed, "a\r\nb\r\nc\r\n"}, {1, mixed, "a\nb\nc\n"},     {0, mixed, "a\rb\rc\r"},
        {0, "\xC3\xA9", "\xC3\xA9"},   {1, "\xC3\xA9", "\xC3\xA9"}, {2, "\xC3\xA9", "\xC3\xA9"},
        {2, "\n\n", "\r\n\r\n"},       {1, "\r\r\n", "\n\n"},
    };
    for (const auto& c : cases) {
        TKRDynamicString s(c.text.c_str());
        s.ConvertLineEnds(c.mode);
        EXPECT_EQ(Text(s), c.after) << c.mode;
        // Mode 2 adds bytes and mode 1 can remove them, so the cached count has to be brought up
        // to date along with the text.
        EXPECT_EQ(s.GetCharCount(), KRCountUTF8Chars(c.after.c_str()));
    }
}

// ------------------------------------------------------------------------------
// The character table, laid out from its resource format byte by byte.

std::vector<uint8_t> TableData(const uint8_t (&read)[256], const uint8_t (&write)[256],
                               const std::vector<uint8_t>& readList,
                               const std::vector<uint8_t>& writeList)
{
    // Two maps of 256 bytes, reading first and writing at 256. The two lists follow, each behind
    // its own length byte.
    std::vector<uint8_t> data(512);
    // Column by column: the output for 16 r + c lies at 16 c + r.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // For 'a', 0x61, r is 6 and c is 1, so its output goes to offset 16 * 1 + 6 = 22. A
            // loader that copied the map straight through would put it under the wrong character.
            data[16 * c + r] = read[16 * r + c];
            data[256 + 16 * c + r] = write[16 * r + c];
        }
    // The length is a single byte, so a list passed in must not exceed 255 bytes.
    data.push_back(static_cast<uint8_t>(readList.size()));
    data.insert(data.end(), readList.begin(), readList.end());
    data.push_back(static_cast<uint8_t>(writeList.size()));
    data.insert(data.end(), writeList.begin(), writeList.end());
    return data;
}

class CharacterTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Start from maps that change nothing, so each difference in a result comes from one of
        // the entries set below.
        for (int i = 0; i < 256; ++i)
            fRead[i] = fWrite[i] = static_cast<uint8_t>(i);
        fRead['x'] = 0;                          // dropped
        fRead['a'] = 'A';                        // mapped
        fRead['e'] = TKRCharacterTable::kExpand; // "eee"
        fRead['s'] = TKRCharacterTable::kExpand; // "" (nothing)
        fRead['q'] = TKRCharacterTable::kExpand; // no entry: dropped
        fWrite['A'] = 'a';
    }
    // Runs after tests that never installed a table, or already disposed of it, so disposing must
    // be harmless when there is none.
    void TearDown() override { KRDisposeCharacterTable(); }

    uint8_t fRead[256];
    uint8_t fWrite[256];
    // Each entry is the character, its replacement and a closing 0. The first 'e' is the key and
    // the other three are the text; 's' is followed at once by 0, so its replacement is empty.
    const std::vector<uint8_t> fReadList = {'e', 'e', 'e', 'e', 0, 's', 0};
};

TEST_F(CharacterTableTest, LoadsMapsAndLists)
{
    const auto data = TableData(fRead, fWrite, fReadList, {});
    TKRCharacterTable table;
    table.Load(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(table.GetMap(0)['a'], 'A');
    EXPECT_EQ(table.GetMap(0)['x'], 0);
    EXPECT_EQ(table.GetMap(1)['A'], 'a');
    EXPECT_EQ(table.GetMap(1)['a'], 'a');
    ASSERT_NE(table.FindExpansion('e', 0), nullptr);
    EXPECT_STREQ(table.FindExpansion('e', 0), "eee");
    // An empty replacement and a missing entry are different results here, "" against null, though
    // both make the character vanish when text is transliterated.
    EXPECT_STREQ(table.FindExpansion('s', 0), "");
    EXPECT_EQ(table.FindExpansion('q', 0), nullptr);
    EXPECT_EQ(table.FindExpansion('e', 1), nullptr) << "no writing list";
}

TEST_F(CharacterTableTest, TransliteratesInPlace)
{
    const auto data = TableData(fRead, fWrite, fReadList, {});
    KRInstallCharacterTable(data.data(), static_cast<uint32_t>(data.size()));
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"axb", "Ab"},    {"e", "eee"}, {"xxe", "eee"},
        {"ee", "eeeeee"}, {"sq", ""},   {"beard", "beeeArd"},
    };
    for (const auto& c : cases) {
        TKRDynamicString s(c.text);
        s.Transliterate();
        EXPECT_EQ(Text(s), c.read) << c.text;
        EXPECT_EQ(s.GetCharCount(), std::strlen(c.read));
        TKRDynamicString same(c.text);
        same.TransliterateIfNeeded();
        EXPECT_EQ(Text(same), c.text) << "no code page needs it";
    }
    // In the first row 14 mapped bytes are already written when the final 'e' needs three more, 17
    // in all against a capacity of 15, so it is left out whole. In the second, the 14 dropped
    // bytes leave plenty of room.
    const struct {
        const char* text;
        const char* read;
    } fixed[] = {
        // A fixed string that cannot grow drops the expansion that would not fit.
        {"abcdfghijklmnoe", "Abcdfghijklmno"},
        // Room freed by dropped bytes takes an expansion in place.
        {"xxxxxxxxxxxxxxe", "eee"},
    };
    for (const auto& c : fixed) {
        TKRString15 s(c.text);
        s.Transliterate();
        EXPECT_EQ(Text(s), c.read) << c.text;
    }
    TKRDynamicString back("AbA");
    // Table 1 is the writing map, which turns 'A' into 'a' and leaves 'b' alone.
    back.TransliterateWithTable(1);
    EXPECT_EQ(Text(back), "aba");
    TKRDynamicString copy;
    // The reading map would have turned "aba" into "AbA", so the expected text shows it isn't
    // applied to this copy.
    back.CopyTransliterated(copy);
    EXPECT_EQ(Text(copy), "aba");
}

TEST_F(CharacterTableTest, InstallingReplacesAndBadDataIsRefused)
{
    const auto data = TableData(fRead, fWrite, fReadList, {});
    KRInstallCharacterTable(data.data(), static_cast<uint32_t>(data.size()));
    TKRCharacterTable* first = KRGetCharacterTable();
    ASSERT_NE(first, nullptr);
    KRInstallCharacterTable(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_NE(KRGetCharacterTable(), nullptr);

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(100, 0));                  // short of the maps
    bad.push_back(std::vector<uint8_t>(512, 0));                  // no list length
    bad.push_back(TableData(fRead, fWrite, {'e', 'x', 'y'}, {})); // entry without 0
    auto cut = TableData(fRead, fWrite, fReadList, {});
    cut.pop_back(); // no writing length
    bad.push_back(cut);
    auto longList = TableData(fRead, fWrite, fReadList, {});
    // Offset 512 is the reading list's length byte. It now claims 200 bytes where only 8 follow.
    longList[512] = 200; // list past the end
    bad.push_back(longList);
    bad.push_back(TableData(fRead, fWrite, {}, {'a', 'b', 0, 'c'})); // cut last entry
    // Kept to compare by address: a refused load must leave the very same table object in place,
    // so bad data has to be detected before the old table is given up.
    TKRCharacterTable* installed = KRGetCharacterTable();
    for (const auto& b : bad) {
        try {
            KRInstallCharacterTable(b.data(), static_cast<uint32_t>(b.size()));
            ADD_FAILURE() << "accepted " << b.size() << " bytes";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadFormat);
        }
        EXPECT_EQ(KRGetCharacterTable(), installed) << "the installed table stays";
    }
    KRDisposeCharacterTable();
    EXPECT_EQ(KRGetCharacterTable(), nullptr);
    TKRDynamicString untouched("axe");
    untouched.Transliterate();
    EXPECT_EQ(Text(untouched), "axe") << "no table: nothing changes";
}

} // namespace

namespace {

TEST(CodePage, FunctionsFollowTheSystemsCodePage)
{
    EXPECT_FALSE(KRInitCodePageInfo());
    // Starts at 1 because 0 is the terminator and would make an empty string.
    for (int b = 1; b < 256; ++b) {
        const bool lead = IsDBCSLeadByte(static_cast<BYTE>(b)) != 0;
        EXPECT_EQ(KRAnsiCharSize(static_cast<uint8_t>(b)), lead ? 2 : 1) << b;
        // If b is a lead byte it joins with 'x' into one character, high byte first: 0x81 would
        // give 0x8178. Otherwise b stands alone and 'x' counts as a second character. On a
        // single-byte code page only this second case occurs.
        const char pair[3] = {static_cast<char>(b), 'x', 0};
        EXPECT_EQ(KRGetAnsiChar(pair), lead ? (b << 8 | 'x') : b) << b;
        EXPECT_EQ(KRCountAnsiChars(pair), lead ? 1u : 2u) << b;
    }
    const char* text = "abcd";
    EXPECT_EQ(KRAnsiAdvance(text, 3), text + 3);
    EXPECT_EQ(KRAnsiAdvance(text, 9), text + 4) << "never past the NUL";
    EXPECT_EQ(KRAnsiBackUp(text, text + 4, 2), text + 2);
    // Backing up stops at the start of the text, even when more steps are asked for.
    EXPECT_EQ(KRAnsiBackUp(text, text + 1, 5), text);
    EXPECT_EQ(KRCountAnsiChars(nullptr), 0u);
}

TEST(NumberText, PlatformSeparatorIsTheProfileSetting)
{
    // A null source selects the platform's own setting in place of a pinned function.
    KRDecimalSeparatorSource old = KRSetDecimalSeparatorSource(nullptr);
    wchar_t value[8] = {};
    GetProfileStringW(L"intl", L"sDecimal", L".", value, 8);
    // Only the low byte of the setting's first character is used, and an empty setting falls back
    // to a point.
    const uint8_t expected = value[0] ? static_cast<uint8_t>(value[0] & 0xFF) : '.';
    EXPECT_EQ(KRGetDecimalSeparator(), expected);
    EXPECT_EQ(KRGetDecimalSeparatorCached(), expected);
    KRSetDecimalSeparatorSource(old);
}

} // namespace
