/*
 * Checks the text form of vectors, matrices and float arrays in a TKRiostream, both as token lines
 * and as plain text. Writers run against an in-memory stream whose text is compared whole, and
 * readers run on a TextInput, whose Rest shows how far a read went. Token readers insist on a
 * comma between values and raise KRErrBadFormat otherwise, while the plain readers accept several
 * separators. The token readers start at the first value, so the key has to be removed beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KRToken.h"
#include "KRVectorText.h"
#include "support/StreamTestSupport.h"

namespace {

// Packs four letters with the first in the top byte, so "loca" becomes 0x6C6F6361. The array size
// of 5 includes the terminator and rejects keys of another length at compile time, so short keys
// are padded with blanks. The uint8_t casts keep a negative char from spreading its sign over the
// higher bytes.
constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

std::string Written(const std::function<void(TKRiostream&)>& write)
{
    TKRstrstream out(KRTranscoderUTF8);
    write(out);
    return WrittenText(out);
}

TEST(KRVectorText, TokenWritersLayOutOneLine)
{
    TKRstrstream indented(KRTranscoderUTF8);
    TKRTokenState* state = KRAttachTokenState(indented);
    // Indent 1 at depth 2 puts two blanks before the key. The table below is written without these
    // settings and starts at the key.
    state->indent = 1;
    state->depth = 2;
    KRWriteVector3Token(indented, Key("loca"), TKRVector3f(1, 2, 3));
    EXPECT_EQ("  loca 1,2,3\r\n", WrittenText(indented));

    const TKRMatrix33f m(1, 0.5f, -2.25f, 0, 1, 0, 0.1f, 0, 1);
    // The padding of a short key is not written in full: "Tr  " comes out with a single blank
    // before the first value.
    struct {
        const char* name;
        std::function<void(TKRiostream&)> write;
        const char* text;
    } cases[] = {
        {"vector 3",
         [](TKRiostream& s) {
             KRWriteVector3Token(s, Key("loca"), {1, 2, 3});
         },
         "loca 1,2,3\r\n"},
        {"triple", [](TKRiostream& s) { KRWriteFloatTripleToken(s, Key("Tr  "), -1, 0, 0.25f); },
         "Tr -1,0,0.25\r\n"},
        {"vector 2",
         [](TKRiostream& s) {
             KRWriteVector2Token(s, Key("vec2"), {1.5f, -2});
         },
         "vec2 1.5,-2\r\n"},
        {"pair", [](TKRiostream& s) { KRWriteFloatPairToken(s, Key("Pair"), 0.1f, 3); },
         "Pair 0.1,3\r\n"},
        {"quad", [](TKRiostream& s) { KRWriteFloatQuadToken(s, Key("Quad"), 1, 2, 3, 4); },
         "Quad 1,2,3,4\r\n"},
        {"value", [](TKRiostream& s) { KRWriteFloatValueToken(s, Key("Valu"), 0.75f); },
         "Valu 0.75\r\n"},
        {"matrix", [&](TKRiostream& s) { KRWriteMatrix33Token(s, Key("Mat3"), m); },
         "Mat3 1,0.5,-2.25,0,1,0,0.1,0,1\r\n"},
        {"array",
         [](TKRiostream& s) {
             const float values[] = {9, 8};
             KRWriteFloatArrayToken(s, Key("Arr "), 2, values);
         },
         "Arr 9,8\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Written(c.write)) << c.name;
}

TEST(KRVectorText, TokenReadersRoundTrip)
{
    TextInput pair("1.5,2\r\n");
    float x = 0, y = 0;
    KRReadFloatPairToken(*pair, &x, &y);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ("\n", pair.Rest()); // the number reader takes one separator after it

    TextInput spaced(" -0.5, 7");
    TKRVector2f v2;
    KRReadVector2Token(*spaced, v2);
    EXPECT_TRUE(v2.IsEqual(TKRVector2f(-0.5f, 7), 0));

    TextInput triple("1,2,3");
    TKRVector3f v3;
    KRReadVector3Token(*triple, v3);
    EXPECT_TRUE(v3.IsEqual(TKRVector3f(1, 2, 3), 0));

    TextInput quad("4,3,2,1");
    float q[4] = {};
    KRReadFloatQuadToken(*quad, &q[0], &q[1], &q[2], &q[3]);
    EXPECT_EQ(q[0], 4.0f);
    EXPECT_EQ(q[3], 1.0f);

    // Nine elements and exactly eight separators: the rest stays in the stream.
    TextInput matrix("1,0.5,-2.25,0,1,0,0.1,0,1,7");
    TKRMatrix33f m;
    KRReadMatrix33Token(*matrix, m);
    EXPECT_TRUE(m == TKRMatrix33f(1, 0.5f, -2.25f, 0, 1, 0, 0.1f, 0, 1));
    // A comma after the last value is left in the stream, while a blank there is swallowed, as the
    // array case below shows.
    EXPECT_EQ(",7", matrix.Rest());

    // The written text reads back.
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteMatrix33Token(out, Key("Mat3"), m);
    // The first five characters are the key and its blank, "Mat3 ", which the reader does not
    // expect.
    TextInput again(WrittenText(out).substr(5));
    TKRMatrix33f back;
    KRReadMatrix33Token(*again, back);
    EXPECT_TRUE(back == m);

    TextInput array("5,6,7 rest");
    float values[3] = {};
    KRReadFloatArrayToken(*array, 3, values);
    EXPECT_EQ(values[2], 7.0f);
    EXPECT_EQ("rest", array.Rest());
}

TEST(KRVectorText, ArrayFormsTouchNothingBelowACountOfOne)
{
    for (int32_t count : {0, -1, -100}) {
        TextInput in("1,2");
        // Null works here because a count below 1 must lead to no access of the array; the input
        // also stays unread.
        KRReadFloatArrayToken(*in, count, nullptr);
        EXPECT_EQ("1,2", in.Rest()) << count;
        TKRstrstream out(KRTranscoderUTF8);
        KRWriteFloatArrayToken(out, Key("Arr "), count, nullptr);
        EXPECT_EQ(std::string::npos, WrittenText(out).find(',')) << count;
    }
}

TEST(KRVectorText, BadSeparatorRaisesAfterTheValueBeforeIt)
{
    TextInput in("1.5;2");
    float x = 0, y = -1;
    const RaisedError raised = Raised([&] { KRReadFloatPairToken(*in, &x, &y); });
    EXPECT_EQ(KRErrBadFormat, raised.code);
    // Values are stored as they are read, so x has already changed when the error is raised and y
    // has not. The bad separator itself has been consumed, leaving just the 2.
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -1.0f);
    EXPECT_EQ("2", in.Rest());
}

// Every reader on every truncation of its good text, and on texts with a bad
// separator or number: each raises the token format error.
TEST(KRVectorText, TruncatedAndMalformedValuesRaise)
{
    float a = 0, b = 0, c = 0, d = 0;
    float array[5] = {};
    TKRVector2f v2;
    TKRVector3f v3;
    TKRMatrix33f m;
    struct {
        const char* name;
        std::function<void(TKRiostream&)> read;
        int32_t count;
    } readers[] = {
        {"pair", [&](TKRiostream& s) { KRReadFloatPairToken(s, &a, &b); }, 2},
        {"vector 2", [&](TKRiostream& s) { KRReadVector2Token(s, v2); }, 2},
        {"triple", [&](TKRiostream& s) { KRReadFloatTripleToken(s, &a, &b, &c); }, 3},
        {"vector 3", [&](TKRiostream& s) { KRReadVector3Token(s, v3); }, 3},
        {"quad", [&](TKRiostream& s) { KRReadFloatQuadToken(s, &a, &b, &c, &d); }, 4},
        {"array", [&](TKRiostream& s) { KRReadFloatArrayToken(s, 5, array); }, 5},
        {"matrix", [&](TKRiostream& s) { KRReadMatrix33Token(s, m); }, 9},
    };
    for (const auto& r : readers) {
        std::string good;
        // The values are single digits, 9 at most, so cutting the text anywhere loses at least one
        // whole value. A last value of 10 could be cut to 1 and still read as good text.
        for (int32_t i = 0; i < r.count; ++i)
            good += (i > 0 ? "," : "") + std::to_string(i + 1);
        TextInput whole(good);
        EXPECT_EQ(0, Raised([&] { r.read(*whole); }).code) << r.name;

        std::vector<std::string> bad;
        for (size_t n = 0; n < good.size(); ++n)
            bad.push_back(good.substr(0, n));
        for (size_t i = 0; i < good.size(); ++i) {
            if (good[i] != ',')
                continue;
            // An empty replacement joins two digits, so 1,2,3 becomes 12,3 and is one value short.
            // A lone blank is swallowed after the number, and the comma is then still missing.
            for (const char* with : {";", " ", "", ",,", ", ,", ",x", "x"}) {
                std::string text = good;
                text.replace(i, 1, with);
                bad.push_back(text);
            }
        }
        bad.push_back("x" + good);
        // The minus takes the place of the first digit, leaving a sign with no number after it.
        bad.push_back("-" + good.substr(1));
        for (const std::string& text : bad) {
            TextInput in(text);
            EXPECT_EQ(KRErrBadFormat, Raised([&] { r.read(*in); }).code)
                << r.name << " \"" << text << "\"";
        }
    }
}

TEST(KRVectorText, PlainText)
{
    EXPECT_EQ("1.5,-2", Written([](TKRiostream& s) { KRWriteVector2Text(s, {1.5f, -2}); }));
    EXPECT_EQ("1,2,0.125", Written([](TKRiostream& s) { KRWriteVector3Text(s, {1, 2, 0.125f}); }));
    const float quad[4] = {10, 20, 30, 40};
    const std::string quadText = Written([&](TKRiostream& s) { KRWriteQuadText(s, quad); });
    // Each pair is written with its two values swapped, and the reader swaps them back, so back
    // matches quad.
    EXPECT_EQ("20 10 40 30 ", quadText);
    TextInput quadIn(quadText);
    float back[4] = {};
    KRReadQuadText(*quadIn, back);
    EXPECT_EQ(back[0], 10.0f);
    EXPECT_EQ(back[1], 20.0f);
    EXPECT_EQ(back[2], 30.0f);
    EXPECT_EQ(back[3], 40.0f);

    // One separator character, with or without a blank beside it, is skipped between the numbers.
    for (const char* text : {"3 4", "3,4", "3;4", "3, 4", "3 ,4"}) {
        TextInput in(text);
        TKRVector2f v(0, 0);
        KRReadVector2Text(*in, v);
        EXPECT_TRUE(v.IsEqual(TKRVector2f(3, 4), 0)) << text;
    }
    for (const char* text : {"1,2,3", "1 2 3", "1/2/3", "1 -2 3"}) {
        TextInput in(text);
        TKRVector3f v(0, 0, 0);
        KRReadVector3Text(*in, v);
        EXPECT_EQ(v.x, 1.0f) << text;
        // Just the magnitude is compared, because the last text has a minus before the 2.
        EXPECT_EQ(std::fabs(v.y), 2.0f) << text;
        EXPECT_EQ(v.z, 3.0f) << text;
    }
    TextInput single(" 0.25 9");
    EXPECT_EQ(KRReadFloatText(*single), 0.25f);
    // The second call carries on where the first one stopped, at the 9.
    EXPECT_EQ(KRReadFloatText(*single), 9.0f);
}

} // namespace
