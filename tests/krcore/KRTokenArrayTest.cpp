/*
 * Checks the text form in which KRWriteTokenArray and KRReadTokenArray store a list of four-byte
 * codes, either inline or as a block in braces. One golden table drives both the write and the
 * read test, so the two directions cannot drift apart. A second table pairs malformed texts with
 * the error each must raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTokenArray.h"
#include "support/StreamTestSupport.h"

namespace {

// The first letter goes into the highest byte, so "TEXT" becomes 0x54455854. The parameter type
// admits only literals of four characters, and the uint8_t casts keep a negative char from
// spreading into the other bytes.
constexpr uint32_t Code(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

TKRValueArray<uint32_t> Array(const std::vector<uint32_t>& codes)
{
    TKRValueArray<uint32_t> a;
    for (uint32_t c : codes)
        a.Append(c);
    return a;
}

std::vector<uint32_t> Codes(const TKRValueArray<uint32_t>& a)
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < a.GetCount(); ++i)
        v.push_back(a[i]);
    return v;
}

// In the third case the trailing spaces of "ab  " are dropped in the text and come back on
// reading, while the zero byte in 0x61620063 is written as an apostrophe.
const struct GoldenCase {
    const char* name;
    std::vector<uint32_t> codes;
    bool block;
    const char* text;
} kGolden[] = {
    {"empty inline", {}, false, "FTYP 0\r\n"},
    {"two inline", {Code("TEXT"), Code("PICT")}, false, "FTYP 2,TEXT,PICT\r\n"},
    {"trimmed and zero bytes", {Code("ab  "), 0x61620063}, false, "FTYP 2,ab,ab'c\r\n"},
    {"empty block", {}, true, "FTYP {\r\n0\r\n}\r\n"},
    {"two in a block", {Code("TEXT"), Code("ab  ")}, true, "FTYP {\r\n2\r\nTEXT\r\nab\r\n}\r\n"},
};

TEST(TokenArray, WritesTheGoldenTexts)
{
    for (const GoldenCase& c : kGolden) {
        TKRstrstream out(0);
        KRWriteTokenArray(out, Code("FTYP"), Array(c.codes), c.block);
        EXPECT_EQ(WrittenText(out), c.text) << c.name;
    }
}

TEST(TokenArray, ReadsTheGoldenTextsBack)
{
    for (const GoldenCase& c : kGolden) {
        // The caller has read the key.
        TextInput in(std::string(c.text).substr(4));
        // Starts with an old code to show that reading replaces the contents and does not append.
        TKRValueArray<uint32_t> a = Array({Code("OLD ")});
        KRReadTokenArray(*in, a, c.block);
        EXPECT_EQ(Codes(a), c.codes) << c.name;
    }
}

TEST(TokenArray, ReadsCodesWithoutCommasAndAMissingCount)
{
    TextInput spaced(" 3 TEXT PICT\tSTR#\r\n");
    TKRValueArray<uint32_t> a;
    KRReadTokenArray(*spaced, a, false);
    EXPECT_EQ(Codes(a), (std::vector<uint32_t>{Code("TEXT"), Code("PICT"), Code("STR#")}));

    // No number where the count should be: an empty array and the stream's failure.
    TextInput noCount(" x,TEXT\r\n");
    TKRValueArray<uint32_t> b = Array({Code("OLD ")});
    KRReadTokenArray(*noCount, b, false);
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_TRUE(noCount->Failed());
}

TEST(TokenArray, MalformedCountsAndTextsAreRefused)
{
    const struct {
        const char* name;
        const char* text;
        bool block;
        KRErr code;
    } cases[] = {
        {"negative count", " -1,TEXT\r\n", false, KRErrBadFormat},
        {"count beyond the data", " 5,ab\r\n", false, KRErrBadFormat},
        {"huge count", " 2000000000,TEXT\r\n", false, KRErrBadFormat},
        {"fewer codes than counted", " 3,ab,cd", false, KRErrBadFormat},
        {"block without opening brace", " 1\r\nTEXT\r\n}\r\n", true, KRErrBadFormat},
        {"block without closing brace", " {\r\n1\r\nTEXT\r\n", true, KRErrEndOfFile},
        {"negative count in a block", " {\r\n-3\r\n}\r\n", true, KRErrBadFormat},
    };
    for (const auto& c : cases) {
        TextInput in(c.text);
        TKRValueArray<uint32_t> a;
        EXPECT_EQ(Raised([&] { KRReadTokenArray(*in, a, c.block); }).code, c.code) << c.name;
        // A count such as 2000000000 must be refused before room is made for it, so the capacity
        // has to stay small even after a failure.
        EXPECT_LE(a.GetCapacity(), 16u) << c.name;
    }
}

} // namespace
