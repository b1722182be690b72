// String slots of the streams: quoted text, lines, file references and attachments on
// the text stream; length-prefixed strings, fixed fields, C strings and the record
// field functions on the big-endian stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRCountedObject.h"
#include "KRException.h"
#include "KRRecordFields.h"
#include "KRString.h"
#include "KRstrstream.h"

namespace krstreamstringtest {

using Bytes = std::vector<uint8_t>;

Bytes Written(TKRstrstream& s) { return Bytes(s.GetStart(), s.GetStart() + s.GetOffset()); }

std::string StringWrittenText(TKRstrstream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetStart()), s.GetOffset());
}

// What is left to read, taken byte by byte.
std::string Rest(TKRiostream& s)
{
    std::string rest;
    for (;;) {
        char c = 0;
        s.GetByte(c);
        if (!s.IsClear())
            return rest;
        rest.push_back(c);
    }
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A big-endian stream over a copy of the fixture. An empty fixture gets one zero
// byte, which the stream measures as no data.
struct BinaryInput {
    explicit BinaryInput(const Bytes& fixture)
        : data(fixture.empty() ? Bytes(1, 0) : fixture),
          stream(data.data(), static_cast<int32_t>(fixture.size()), KRTranscoderMacRoman, 1)
    {
    }
    Bytes data;
    TKRByteSwapStream stream;
};

const char kEAcute[] = "\xC3\xA9"; // U+00E9 in UTF-8

// ---- quoted text

TEST(KRiostreamText, WriteTextEscapesQuoteAndBackslash)
{
    TKRstrstream s(KRTranscoderUTF8);
    TKRString15 text("a\"b\\");
    s.WriteText(text);
    EXPECT_EQ("\"a\\\"b\\\\\"", StringWrittenText(s));
    const std::string written = StringWrittenText(s);
    TKRstrstreamFromText in(written.c_str(), KRTranscoderUTF8);
    TKRString15 back("old");
    in.ReadText(back);
    EXPECT_STREQ("a\"b\\", back.GetCString());
    EXPECT_EQ(4u, back.GetCharCount());
}

TEST(KRiostreamText, WriteTextEncodesThroughTheTranscoder)
{
    struct Case {
        int32_t kind;
        const char* written;
    } cases[] = {
        {KRTranscoderMacRoman, "\"x\x8E\""},
        {KRTranscoderWindows1252, "\"x\xE9\""},
        {KRTranscoderUTF8, "\"x\xC3\xA9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TKRstrstream s(c.kind);
        TKRString15 text((std::string("x") + kEAcute).c_str());
        s.WriteText(text);
        EXPECT_EQ(c.written, StringWrittenText(s));
        TKRstrstreamFromText in(c.written, c.kind);
        TKRString15 back;
        in.ReadText(back);
        EXPECT_STREQ(text.GetCString(), back.GetCString());
    }
}

TEST(KRiostreamText, ReadQuotedTextCases)
{
    struct Case {
        const char* input;
        const char* text;
        const char* rest;
        uint32_t state; // after the read
    } cases[] = {
        {"  hello world", "hello", "world", 0}, // the space after the word is consumed
        {"\"abc\" x", "abc", " x", 0},
        {"\"a b\tc\"", "a b\tc", "", 0},
        {"\"a\\\"b\"z", "a\"b", "z", 0},
        {"\"\"next", "", "next", 0}, // an empty quoted text empties the string
        {"plain\tnext", "plain", "next", 0},
        {"pl\\ ain rest", "pl ain", "rest", 0}, // a backslash keeps a space in a word
        {"\"line\nbreak\"", "line\nbreak", "", 0},
        {"\"unterminated", "unterminated", "", KRStreamEnd},
        {"\"ends in \\", "ends in ", "", KRStreamEnd},
        {"word", "word", "", KRStreamEnd},
        {"", "", "", KRStreamEnd},
        {"   ", "", "", KRStreamEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TKRstrstreamFromText s(c.input, KRTranscoderUTF8);
        TKRString255 text("previous");
        s.ReadText(text);
        EXPECT_STREQ(c.text, text.GetCString());
        EXPECT_EQ(c.state, s.GetState());
        EXPECT_EQ(c.rest, Rest(s));
    }
}

TEST(KRiostreamText, ReadQuotedTextClampsAt256Bytes)
{
    const std::string exact(256, 'x');
    const std::string longer = std::string(256, 'y') + "zzzz";
    struct Case {
        std::string input;
        std::string text;
        bool failed;
        const char* rest;
    } cases[] = {
        {"\"" + exact + "\" next", exact, false, " next"},
        {exact + " next", exact, false, "next"},
        {"\"" + longer + "\" next", std::string(256, 'y'), true, " next"},
        {longer + " next", std::string(256, 'y'), true, "next"},
        // An escaped quote in the dropped part does not end the text early.
        {"\"" + longer + "\\\"zz\" next", std::string(256, 'y'), true, " next"},
        {"\"" + exact + "\\q\" next", exact, true, " next"},
        {"\"" + longer, std::string(256, 'y'), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(250));
        TKRstrstreamFromText s(c.input.c_str(), KRTranscoderUTF8);
        TKRDynamicString text;
        s.ReadText(text);
        EXPECT_EQ(c.text, text.GetCString());
        EXPECT_EQ(c.failed, s.Failed());
        EXPECT_EQ(c.rest, Rest(s));
    }
}

TEST(KRiostreamText, TextReadsNeedATranscoder)
{
    TKRstrstreamFromText s("\"abc\" \"def\"\r\n", 99); // unknown kind: no transcoder
    ASSERT_EQ(nullptr, s.GetTranscoder());
    TKRString15 text("keep");
    s.ReadText(text);
    EXPECT_STREQ("keep", text.GetCString());
    s.ReadLine(text, '\n');
    EXPECT_STREQ("keep", text.GetCString());
    EXPECT_EQ(7, s.GetLastCount());
    // Writing without one gives the text's own bytes.
    TKRstrstream out(99);
    out.WriteText(TKRString15((std::string("\"") + kEAcute).c_str()));
    EXPECT_EQ("\"\\\"\xC3\xA9\"", StringWrittenText(out));
}

TEST(KRiostreamText, ReadQuotedLineCases)
{
    struct Case {
        const char* input;
        int32_t maxLength;
        bool result;
        const char* text;
        const char* rest;
    } cases[] = {
        {"  \"hello\" x", 10, true, "hello", " x"},
        {"\"a\\nb\\rc\"", 10, true, "a\nb\rc", ""},
        {"\"\\\"q\\\\\"", 10, true, "\"q\\", ""},
        {"\"\"", 0, true, "", ""},
        {"\"abcde\"", 5, true, "abcde", ""},
        {"\"abcdef\"", 5, false, "", "\""}, // the byte that did not fit is consumed
        {"\"abc", 10, false, "", ""},
        {"\"ab\ncd\"", 10, false, "", "cd\""},
        {"\"ab\rcd\"", 10, false, "", "cd\""},
        {"abc\"", 10, false, "", "bc\""},
        {"\"ab\\", 10, false, "", ""},
        {"", 10, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TKRstrstreamFromText s(c.input, KRTranscoderUTF8);
        TKRDynamicString text("previous");
        EXPECT_EQ(c.result, s.ReadQuotedLine(text, c.maxLength));
        EXPECT_STREQ(c.text, text.GetCString());
        EXPECT_EQ(c.rest, Rest(s));
    }
}

TEST(KRiostreamText, ReadQuotedLineDecodes)
{
    TKRstrstreamFromText s("\"\x8E\"", KRTranscoderMacRoman);
    TKRDynamicString text;
    EXPECT_TRUE(s.ReadQuotedLine(text, 10));
    EXPECT_STREQ(kEAcute, text.GetCString());
}

TEST(KRiostreamText, ReadLineCases)
{
    struct Line {
        const char* text;
        int32_t count;
        uint32_t state;
    };
    struct Case {
        const char* input;
        char delimiter;
        std::vector<Line> lines;
    } cases[] = {
        {"one\r\ntwo", '\n', {{"one", 4, 0}, {"two", 3, 0}, {"", 0, KRStreamEnd}}},
        {"a\n\rb\n", '\n', {{"a", 2, 0}, {"b", 1, 0}, {"", 0, KRStreamEnd}}},
        {"a\rb\n\nc", '\n', {{"a", 1, 0}, {"b", 1, 0}, {"", 0, 0}, {"c", 1, 0}}},
        {"\r\r", '\n', {{"", 0, 0}, {"", 0, 0}, {"", 0, KRStreamEnd}}},
        {"x,y\nz", ',', {{"x", 1, 0}, {"y\nz", 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TKRstrstreamFromText s(c.input, KRTranscoderUTF8);
        for (const Line& line : c.lines) {
            TKRDynamicString text("previous");
            s.ReadLine(text, c.delimiter);
            EXPECT_STREQ(line.text, text.GetCString());
            EXPECT_EQ(line.count, s.GetLastCount());
            EXPECT_EQ(line.state, s.GetState());
        }
    }
}

TEST(KRiostreamText, ReadLineHasNoLengthLimit)
{
    const std::string line(5000, 'q');
    const std::string input = line + "\n\x8E\n";
    TKRstrstreamFromText s(input.c_str(), KRTranscoderMacRoman);
    TKRDynamicString text;
    s.ReadLine(text, '\n');
    EXPECT_EQ(line, text.GetCString());
    EXPECT_EQ(5000, s.GetLastCount());
    s.ReadLine(text, '\n');
    EXPECT_STREQ(kEAcute, text.GetCString());
}

TEST(KRiostreamText, FileReferences)
{
    TKRstrstream s(KRTranscoderMacRoman);
    s.WriteFileRef("C:\\dir\\a\"b\x8E.txt");
    EXPECT_EQ("\"C:\\\\dir\\\\a\\\"b\x8E.txt\"", StringWrittenText(s));

    const std::string written = StringWrittenText(s);
    struct Case {
        uint32_t size;
        const char* path;
    } cases[] = {
        {256, "C:\\dir\\a\"b\xC3\xA9.txt"}, // the system's text is UTF-8
        {6, "C:\\di"},
        {1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TKRstrstreamFromText in(written.c_str(), KRTranscoderMacRoman);
        char path[256];
        std::memset(path, '#', sizeof path);
        in.ReadFileRef(path, c.size);
        EXPECT_STREQ(c.path, path);
        if (c.size < sizeof path) {
            EXPECT_EQ('#', path[c.size]);
        }
    }
}

TEST(KRiostreamText, FileReferenceOfMoreThan255Bytes)
{
    const std::string longPath(300, 'p');
    TKRstrstream s(KRTranscoderUTF8);
    s.WriteFileRef(longPath.c_str());
    EXPECT_EQ(302, s.GetOffset()); // written whole
    const std::string written = StringWrittenText(s);
    TKRstrstreamFromText in(written.c_str(), KRTranscoderUTF8);
    char path[1024];
    in.ReadFileRef(path, sizeof path);
    EXPECT_EQ(std::string(255, 'p'), path);
}

TEST(KRiostreamText, StringValueHookWritesEscapedText)
{
    TKRstrstream a(KRTranscoderUTF8), b(KRTranscoderUTF8);
    TKRString63 text("say \"hi\"");
    a.WriteStringValue(text);
    b.WriteText(text);
    EXPECT_EQ("\"say \\\"hi\\\"\"", StringWrittenText(a));
    EXPECT_EQ(StringWrittenText(b), StringWrittenText(a));
}

TEST(KRiostreamText, StringValueHooksReadTokens)
{
    const std::string longText(300, 'L');
    struct Case {
        std::string input;
        std::string value;     // ReadStringValue
        std::string valueInto; // ReadStringValueInto
    } cases[] = {
        {"  \"a \\\"b\" next", "a \"b", "a \"b"},
        {"word next \"q\"", "word", "q"}, // the quoted read passes over what precedes
        {"\"" + longText + "\"", longText.substr(0, 255), longText},
        {"\"\x8E\"", kEAcute, kEAcute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        TKRstrstreamFromText a(c.input.c_str(), KRTranscoderMacRoman);
        TKRDynamicString value("previous");
        EXPECT_TRUE(a.ReadStringValue(value));
        EXPECT_EQ(c.value, value.GetCString());
        TKRstrstreamFromText b(c.input.c_str(), KRTranscoderMacRoman);
        TKRDynamicString into;
        EXPECT_EQ(&into, &b.ReadStringValueInto(into));
        EXPECT_EQ(c.valueInto, into.GetCString());
    }
}

TEST(KRiostreamText, StringValueAtTheEndRaises)
{
    TKRstrstreamFromText s("   ", KRTranscoderUTF8);
    TKRString15 value("keep");
    try {
        s.ReadStringValue(value);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrEndOfFile, e.GetCode());
        EXPECT_EQ(516, e.GetLine());
    }
    EXPECT_STREQ("keep", value.GetCString());
}

TEST(KRiostreamText, AttachmentIsCounted)
{
    TKRCountedObject* first = new TKRCountedObject;
    TKRCountedObject* second = new TKRCountedObject;
    {
        TKRstrstream s(KRTranscoderUTF8);
        EXPECT_EQ(nullptr, s.GetAttachment());
        s.SetAttachment(first);
        EXPECT_EQ(2u, first->GetRefCount());
        EXPECT_EQ(first, s.GetAttachment());
        s.SetAttachment(first); // the same object again keeps one reference
        EXPECT_EQ(2u, first->GetRefCount());
        s.SetAttachment(second);
        EXPECT_EQ(1u, first->GetRefCount());
        EXPECT_EQ(2u, second->GetRefCount());
        s.SetAttachment(nullptr);
        EXPECT_EQ(1u, second->GetRefCount());
        s.SetAttachment(second);
    }
    EXPECT_EQ(1u, second->GetRefCount()); // released with the stream
    first->Release();
    second->Release();
}

// ---- length-prefixed strings

// A class of its own below the dynamic string: it is a dynamic string all the same.
class TNamedDynamicString : public TKRDynamicString {
public:
    using TKRDynamicString::TKRDynamicString;
};

TEST(KRByteSwapStreamText, WriteTextPrefixFollowsCapacity)
{
    const std::string full255(255, 'f');
    const std::string long300(300, 'l');
    TKRString255 ok255("OK"), empty255, e255(kEAcute), max255(full255.c_str());
    TKRString1023 ok1023("OK"), empty1023, long1023(long300.c_str());
    TKRDynamicString okDynamic("OK"), longDynamic(long300.c_str());
    TNamedDynamicString okDerived("OK");
    TKRFixedString<100> ok100("OK");
    struct Case {
        const char* name;
        const TKRString& text;
        Bytes expected;
    } cases[] = {
        {"OK in 255", ok255, {0x02, 'O', 'K'}},
        {"OK in 1023", ok1023, {0x00, 0x00, 0x00, 0x02, 'O', 'K'}},
        {"empty 255", empty255, {0x00}},
        {"empty 1023", empty1023, {0x00, 0x00, 0x00, 0x00}},
        {"Mac OS Roman bytes", e255, {0x01, 0x8E}},
        {"255 bytes", max255, Cat({{0xFF}, Text(full255)})},
        {"300 bytes", long1023, Cat({{0x00, 0x00, 0x01, 0x2C}, Text(long300)})},
        // A dynamic string's width goes by its kind, never by what it held before.
        {"short dynamic", okDynamic, {0x00, 0x00, 0x00, 0x02, 'O', 'K'}},
        {"long dynamic", longDynamic, Cat({{0x00, 0x00, 0x01, 0x2C}, Text(long300)})},
        {"derived dynamic", okDerived, {0x00, 0x00, 0x00, 0x02, 'O', 'K'}},
        {"OK in 100", ok100, {0x02, 'O', 'K'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRByteSwapStream s;
        s.WriteText(c.text);
        EXPECT_TRUE(s.IsClear());
        EXPECT_EQ(c.expected, Written(s));
    }
}

// The text of a record is Mac OS Roman whatever the stream decodes with: only a Mac OS
// Roman transcoder of the stream's own stands in for the encoder's.
TEST(KRByteSwapStreamText, TextIsWrittenInMacOSRomanWhateverTheTranscoder)
{
    for (int32_t kind : {KRTranscoderMacRoman, KRTranscoderUTF8, KRTranscoderWindows1252}) {
        SCOPED_TRACE(kind);
        uint8_t buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        TKRByteSwapStream s(buffer, sizeof buffer, kind, 1);
        s.WriteText(TKRString255(kEAcute));
        s.WriteCString(TKRString255(kEAcute));
        EXPECT_TRUE(s.IsClear());
        EXPECT_EQ((Bytes{0x01, 0x8E, 0x8E, 0x00, 'x'}), Bytes(buffer, buffer + 5));
    }
}

TEST(KRByteSwapStreamText, ReadTextPrefixFollowsCapacity)
{
    const std::string long300(300, 'l');
    struct Case {
        const char* name;
        bool wide;
        Bytes fixture;
        std::string text;
        int32_t offset;
    } cases[] = {
        {"OK in 255", false, {0x02, 'O', 'K', 'x'}, "OK", 3},
        {"OK in 1023", true, {0x00, 0x00, 0x00, 0x02, 'O', 'K', 'x'}, "OK", 6},
        {"empty in 255", false, {0x00, 'x'}, "", 1},
        {"empty in 1023", true, {0x00, 0x00, 0x00, 0x00, 'x'}, "", 4},
        {"Mac Roman decoded", false, {0x01, 0x8E}, kEAcute, 2},
        // A NUL ends the decoded text; the whole length is consumed.
        {"NUL inside", false, {0x03, 'a', 0x00, 'b', 'x'}, "a", 4},
        {"NUL after Mac Roman", false, {0x03, 0x8E, 0x00, 'b', 'x'}, kEAcute, 4},
        {"300 bytes", true, Cat({{0x00, 0x00, 0x01, 0x2C}, Text(long300)}), long300, 304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryInput in(c.fixture);
        TKRString255 narrow("previous");
        TKRString1023 wide("previous");
        TKRString& text = c.wide ? static_cast<TKRString&>(wide) : narrow;
        in.stream.ReadText(text);
        EXPECT_EQ(c.text, text.GetCString());
        EXPECT_EQ(c.offset, in.stream.Tell());
        EXPECT_FALSE(in.stream.Failed());
    }
}

TEST(KRByteSwapStreamText, DynamicStringsOfEveryLengthReadBackIntoFreshOnes)
{
    // Every fifth character beyond ASCII: e acute, the euro sign, the ellipsis, omega.
    const char* const utf8[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xE2\x80\xA6", "\xCE\xA9"};
    const uint8_t mac[] = {0x8E, 0xDB, 0xC9, 0xBD};
    TKRDynamicString grown(std::string(2000, 'g').c_str()); // its capacity stays 2000
    for (uint32_t length = 0; length <= 600; ++length) {
        std::string text;
        Bytes stored = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                        uint8_t(length)};
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t pick = i * 7 + length;
            if (pick % 5 == 0) {
                text += utf8[pick % 4];
                stored.push_back(mac[pick % 4]);
            } else {
                text.push_back(static_cast<char>('!' + pick % 94));
                stored.push_back(static_cast<uint8_t>(text.back()));
            }
        }
        const TKRDynamicString fresh(text.c_str());
        grown.SetText(text.data(), static_cast<uint32_t>(text.size()));
        for (const TKRDynamicString* written :
             {&fresh, static_cast<const TKRDynamicString*>(&grown)}) {
            TKRByteSwapStream out;
            out.WriteText(*written);
            ASSERT_EQ(stored, Written(out)) << length;
            BinaryInput in(stored);
            TKRDynamicString back;
            in.stream.ReadText(back);
            ASSERT_EQ(text, back.GetCString()) << length;
            ASSERT_EQ(static_cast<int32_t>(stored.size()), in.stream.Tell());
        }
    }
}

TEST(KRByteSwapStreamText, MalformedLengthPrefixes)
{
    struct Case {
        const char* name;
        bool wide;
        Bytes fixture;
    } cases[] = {
        {"nothing at all", false, {}},
        {"wide prefix cut", true, {0x00, 0x00}},
        {"text shorter than its length", false, {0x05, 'a', 'b'}},
        {"wide text shorter than its length", true, {0x00, 0x00, 0x00, 0x09, 'a'}},
        {"length of 4 GB", true, {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}},
        {"length of 2 GB", true, {0x80, 0x00, 0x00, 0x00, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryInput in(c.fixture);
        TKRString255 narrow("previous");
        TKRString1023 wide("previous");
        TKRString& text = c.wide ? static_cast<TKRString&>(wide) : narrow;
        in.stream.ReadText(text);
        EXPECT_STREQ("", text.GetCString());
        EXPECT_TRUE(in.stream.AtEnd());
        EXPECT_EQ(static_cast<int32_t>(c.fixture.size()), in.stream.Tell());
    }
}

TEST(KRByteSwapStreamText, StringsRoundTripThroughRecords)
{
    TKRByteSwapStream out;
    TKRString255 a("alpha");
    TKRString1023 b((std::string(700, 'b') + "!").c_str());
    TKRString31 c("");
    out.WriteText(a).WriteText(b).WriteText(c).WriteULong(0x454E4421);
    BinaryInput in(Written(out));
    TKRString255 a2;
    TKRString1023 b2;
    TKRString31 c2("x");
    uint32_t tail = 0;
    in.stream.ReadText(a2).ReadText(b2).ReadText(c2).ReadULong(tail);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(b == b2);
    EXPECT_TRUE(c2.IsEmpty());
    EXPECT_EQ(0x454E4421u, tail);
}

// ---- fixed fields and C strings

TEST(KRByteSwapStreamText, FixedFieldFixtures)
{
    const std::string full(255, 'w');
    struct Case {
        int32_t n;
        std::string text;
        Bytes expected;
    } cases[] = {
        {31, "Hi", Cat({{0x02, 'H', 'i'}, Zeros(29)})},
        {0, "", {0x00}},
        {3, "abc", {0x03, 'a', 'b', 'c'}},
        {5, kEAcute, {0x02, 0xC3, 0xA9, 0x00, 0x00, 0x00}}, // no transcoding
        {255, full, Cat({{0xFF}, Text(full)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TKRByteSwapStream out;
        TKRString255 text(c.text.c_str());
        out.WriteFixedField(c.n, text);
        EXPECT_TRUE(out.IsClear());
        EXPECT_EQ(c.expected, Written(out));

        Bytes fixture = c.expected;
        fixture.push_back('!');
        BinaryInput in(fixture);
        TKRString255 back("previous");
        in.stream.ReadFixedField(c.n, back);
        EXPECT_EQ(c.text, back.GetCString());
        EXPECT_EQ(c.n + 1, in.stream.Tell());
        EXPECT_TRUE(in.stream.IsClear());
    }
}

// Over bytes already there the zero fill is written too; a field that does not fit a
// caller's buffer writes nothing.
TEST(KRByteSwapStreamText, FixedFieldOverwritesInPlace)
{
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    TKRByteSwapStream s(buffer, sizeof buffer, KRTranscoderMacRoman, 1);
    s.WriteFixedField(5, TKRString15("ab"));
    EXPECT_TRUE(s.IsClear());
    s.WriteFixedField(2, TKRString15("c"));
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(6, s.Tell());
    EXPECT_EQ((Bytes{0x02, 'a', 'b', 0, 0, 0, 0xEE, 0xEE}), Bytes(buffer, buffer + 8));
}

TEST(KRByteSwapStreamText, FixedFieldOutsideItsRangeMovesNothing)
{
    for (int32_t n : {-1, 256, 1000}) {
        SCOPED_TRACE(n);
        TKRByteSwapStream out;
        out.WriteFixedField(n, TKRString15("abc"));
        EXPECT_EQ(0, out.GetOffset());
        BinaryInput in({0x01, 'a', 'b'});
        TKRString15 text("keep");
        in.stream.ReadFixedField(n, text);
        EXPECT_STREQ("keep", text.GetCString());
        EXPECT_EQ(0, in.stream.Tell());
    }
}

TEST(KRByteSwapStreamText, FixedFieldLengthBeyondTheFieldIsClamped)
{
    struct Case {
        const char* name;
        int32_t n;
        Bytes fixture;
        const char* text;
        bool failed;
        int32_t offset;
    } cases[] = {
        {"length byte above n", 3, {0x09, 'a', 'b', 'c', 'X', 'Y'}, "abc", true, 4},
        {"length byte 255 in a 1-byte field", 0, {0xFF, 'X'}, "", true, 1},
        {"field cut by the end", 31, {0x05, 'H', 'i'}, "Hi", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryInput in(c.fixture);
        TKRString255 text;
        in.stream.ReadFixedField(c.n, text);
        EXPECT_STREQ(c.text, text.GetCString());
        EXPECT_EQ(c.failed, in.stream.Failed());
        EXPECT_EQ(c.offset, in.stream.Tell());
    }
}

TEST(KRByteSwapStreamText, FixedFieldTextLongerThanTheFieldIsCut)
{
    struct Case {
        int32_t n;
        std::string text;
        Bytes expected;
    } cases[] = {
        {3, "abcdef", {0x03, 'a', 'b', 'c'}},
        // Cut before a character that does not fit whole.
        {3, std::string("ab") + kEAcute, {0x02, 'a', 'b', 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TKRByteSwapStream out;
        out.WriteFixedField(c.n, TKRString255(c.text.c_str()));
        EXPECT_EQ(c.expected, Written(out));
        EXPECT_TRUE(out.Failed());
    }
}

TEST(KRByteSwapStreamText, CStrings)
{
    TKRByteSwapStream out;
    out.WriteCString(TKRString15("ab"));
    out.WriteCString(TKRString15(""));
    out.WriteCString("cd");                 // the C-string slot writes no terminator
    out.WriteCString(TKRString15(kEAcute)); // in the Mac OS Roman byte that reading decodes
    EXPECT_EQ((Bytes{'a', 'b', 0, 0, 'c', 'd', 0x8E, 0}), Written(out));

    struct Case {
        Bytes fixture;
        const char* text;
        int32_t offset;
        uint32_t state;
    } cases[] = {
        {{'a', 'b', 0, 'c'}, "ab", 3, 0},
        {{0, 'c'}, "", 1, 0},
        {{'x', 'y'}, "xy", 2, KRStreamEnd},
        {{0x8E, 0}, kEAcute, 2, 0},
    };
    for (const Case& c : cases) {
        BinaryInput in(c.fixture);
        TKRString15 text("previous");
        in.stream.ReadCString(text);
        EXPECT_STREQ(c.text, text.GetCString());
        EXPECT_EQ(c.offset, in.stream.Tell());
        EXPECT_EQ(c.state, in.stream.GetState());
    }
}

// ---- record field functions

Bytes Long(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes Short(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

TEST(KRRecordFields, RectAndPointFixtures)
{
    const Bytes rectBytes = Cat({Long(2), Long(1), Long(4), Long(3)});
    TKRByteSwapStream out;
    KRWriteRectFields(out, TKRRect(1, 2, 3, 4));
    EXPECT_EQ(rectBytes, Written(out));
    BinaryInput in(rectBytes);
    TKRRect rect(0, 0, 0, 0);
    KRReadRectFields(in.stream, rect);
    EXPECT_EQ(1, rect.left);
    EXPECT_EQ(2, rect.top);
    EXPECT_EQ(3, rect.right);
    EXPECT_EQ(4, rect.bottom);

    const Bytes pointBytes = Cat({Long(0xFFFFFFFF), Long(0x00010002)});
    TKRByteSwapStream pointOut;
    KRWritePointFields(pointOut, TKRPoint(-1, 0x10002));
    EXPECT_EQ(pointBytes, Written(pointOut));
    BinaryInput pointIn(pointBytes);
    TKRPoint point(0, 0);
    KRReadPointFields(pointIn.stream, point);
    EXPECT_EQ(-1, point.x);
    EXPECT_EQ(0x10002, point.y);
}

TEST(KRRecordFields, RGBColorFixture)
{
    const Bytes bytes = Cat({Short(0x1234), Short(0x5678), Short(0x9ABC)});
    TKRByteSwapStream out;
    KRWriteRGBColorFields(out, TKRColorRGB16{0x1234, 0x5678, 0x9ABC});
    EXPECT_EQ(bytes, Written(out));
    BinaryInput in(bytes);
    TKRColorRGB16 colour{0, 0, 0};
    KRReadRGBColorFields(in.stream, colour);
    EXPECT_EQ(0x1234, colour.red);
    EXPECT_EQ(0x5678, colour.green);
    EXPECT_EQ(0x9ABC, colour.blue);
}

TEST(KRRecordFields, TextStyleFixture)
{
    TKRTextStyle style;
    style.face = 0x8102;
    style.size = 12;
    style.reserved = 0x7777;
    style.fontName.SetCString("Serif");
    TKRByteSwapStream out;
    KRWriteTextStyleFields(out, style);
    EXPECT_EQ(Cat({Long(0x00008102), Short(12), {0x05}, Text("Serif")}), Written(out));

    // The face keeps the low 16 bits of its 32-bit value; the word after the size clears.
    BinaryInput in(Cat({Long(0x00050003), Short(9), {0x04}, Text("Mono")}));
    TKRTextStyle back;
    back.reserved = 0x7777;
    KRReadTextStyleFields(in.stream, back);
    EXPECT_EQ(0x0003, back.face);
    EXPECT_EQ(9, back.size);
    EXPECT_EQ(0, back.reserved);
    EXPECT_STREQ("Mono", back.fontName.GetCString());
    EXPECT_TRUE(in.stream.IsClear());
}

TEST(KRRecordFields, WindowInfoFixture)
{
    const Bytes fixture = Cat({Long(5),
                               {1, 0, 1, 0, 1, 0, 1},
                               {0x03},
                               Text("Win"),
                               Long(10),
                               Long(20),
                               Long(30),
                               Long(40),
                               Long(2),
                               {1},
                               Long(7),
                               {1}});
    BinaryInput in(fixture);
    TKRWindowInfo info;
    info.name.SetCString("second");
    KRReadWindowInfoFields(in.stream, info);
    EXPECT_EQ(static_cast<int32_t>(fixture.size()), in.stream.Tell());
    EXPECT_TRUE(in.stream.IsClear());
    EXPECT_EQ(5u, info.kind);
    const uint8_t flags[] = {info.closeBox, info.resizable, info.floating, info.toggle,
                             info.zoomBox,  info.dockable,  info.clickS};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(i % 2 == 0 ? 1 : 0, flags[i]) << i;
    EXPECT_STREQ("Win", info.title.GetCString());
    EXPECT_EQ(20, info.bounds.left);
    EXPECT_EQ(10, info.bounds.top);
    EXPECT_EQ(40, info.bounds.right);
    EXPECT_EQ(30, info.bounds.bottom);
    EXPECT_EQ(2u, info.sizeState);
    EXPECT_EQ(1, info.docked);
    EXPECT_EQ(7u, info.growState);
    EXPECT_EQ(1, info.initiallyVisible);
    // Untouched by the reader.
    EXPECT_STREQ("second", info.name.GetCString());
    EXPECT_EQ(-32768, info.limits.left);
    EXPECT_EQ(32767, info.limits.bottom);
    EXPECT_EQ(20, info.resizeLimits.top);
    EXPECT_EQ(32767, info.resizeLimits.right);
}

TEST(KRRecordFields, WindowInfoCutByTheEnd)
{
    BinaryInput in(Cat({Long(5), {1, 1}}));
    TKRWindowInfo info;
    KRReadWindowInfoFields(in.stream, info);
    EXPECT_TRUE(in.stream.AtEnd());
    EXPECT_EQ(5u, info.kind);
    EXPECT_EQ(1, info.closeBox);
    EXPECT_EQ(1, info.resizable);
    EXPECT_STREQ("", info.title.GetCString());
}

TEST(KRRecordFields, TextStreamGetsTheTextForms)
{
    TKRstrstreamFromText in("1 2 3 4 7 8 9", KRTranscoderUTF8);
    TKRRect rect(0, 0, 0, 0);
    KRReadRectFields(in, rect);
    EXPECT_EQ(2, rect.left);
    EXPECT_EQ(1, rect.top);
    EXPECT_EQ(4, rect.right);
    EXPECT_EQ(3, rect.bottom);
    TKRColorRGB16 colour{0, 0, 0};
    KRReadRGBColorFields(in, colour);
    EXPECT_EQ(7, colour.red);
    EXPECT_EQ(8, colour.green);
    EXPECT_EQ(9, colour.blue);

    TKRstrstream out(KRTranscoderUTF8);
    TKRTextStyle style;
    style.face = 1;
    style.size = 10;
    style.fontName.SetCString("Sans");
    KRWriteTextStyleFields(out, style);
    EXPECT_EQ("110\"Sans\"", StringWrittenText(out));
}

} // namespace krstreamstringtest
