/*
 * Checks the reading of dotted version text into four integers, the taking of one part at a time
 * from the front of such text, and the writing of the integers back as text. Writing is not the
 * reverse of reading: in the cases here the fourth number is left out, and so is a third of zero.
 */
#include <gtest/gtest.h>

#include "KRString.h"
#include "KRVersion.h"

namespace {

TEST(KRVersion, ParseCases)
{
    struct Case {
        const char* text;
        int32_t major, minor, third, fourth;
    } cases[] = {
        {"2.1.3", 2, 1, 3, 0},     {"5", 5, 0, 0, 0},
        {"1..2", 1, 0, 2, 0},      {"", 0, 0, 0, 0},
        {"1.2.3.4.5", 1, 2, 3, 4}, {"7.", 7, 0, 0, 0},
        {".9", 0, 9, 0, 0},        {"1,000.2", 1000, 2, 0, 0}, // commas are ignored
        {"-3.4", -3, 4, 0, 0},     {"10.20.30.40", 10, 20, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TKRVersion v;
        // Parts missing from the text must be written as 0, so "5" has to replace three of these
        // 99s.
        v.major = v.minor = v.third = v.fourth = 99;
        KRParseVersion(v, TKRString63(c.text));
        EXPECT_EQ(c.major, v.major);
        EXPECT_EQ(c.minor, v.minor);
        EXPECT_EQ(c.third, v.third);
        EXPECT_EQ(c.fourth, v.fourth);
    }
}

TEST(KRVersion, ParsePartTakesOnePart)
{
    // Each call shortens the text it is given: it returns 12 and leaves "34.5", with the dot gone
    // too. Empty text yields 0.
    TKRDynamicString text("12.34.5");
    EXPECT_EQ(12, KRParseVersionPart(text));
    EXPECT_STREQ("34.5", text.GetCString());
    EXPECT_EQ(34, KRParseVersionPart(text));
    EXPECT_STREQ("5", text.GetCString());
    EXPECT_EQ(5, KRParseVersionPart(text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, KRParseVersionPart(text));
}

TEST(KRVersion, FormatCases)
{
    struct Case {
        int32_t major, minor, third, fourth;
        const char* text;
    } cases[] = {
        {2, 0, 0, 7, "2.0"},   {1, 5, 3, 0, "1.5.3"},          {1, 0, 0, 0, "1.0"},
        {-1, 2, 0, 0, "-1.2"}, {10, 11, -12, 13, "10.11.-12"}, {0, 0, 0, 0, "0.0"},
    };
    for (const Case& c : cases) {
        TKRVersion v;
        v.major = c.major;
        v.minor = c.minor;
        v.third = c.third;
        v.fourth = c.fourth;
        // The old content must be replaced, not appended to.
        TKRString63 text("previous");
        KRFormatVersion(v, text);
        EXPECT_STREQ(c.text, text.GetCString());
    }
}

} // namespace
