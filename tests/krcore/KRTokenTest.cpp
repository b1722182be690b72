/*
 * Checks the reading and writing of a token text format byte for byte: splitting text into tokens,
 * turning four-byte keys into text and back, laying out blocks, and skipping, capturing and
 * copying values. Reading tests wrap a text in a TextInput, run a function on it and mostly
 * compare Rest(), the bytes left for the next reader, as well as the result. Writing tests fill a
 * TKRstrstream and compare WrittenText. Errors pass through Raised, which yields code, line and
 * source. Streams without an attached token state share a default one, so tests that need another
 * layout attach their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace krtokentest {

// Packs the first character into the top byte, so Key("Bnds") is 0x426E6473. The parameter is an
// array of five, so a literal must have exactly four characters before its terminator; shorter
// keys are padded with spaces by hand.
constexpr uint32_t Key(const char (&c)[5])
{
    // Without the uint8_t casts a character from 0x80 up could be sign-extended where char is
    // signed, and would then set all the bits above its own byte.
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Every token up to the end of the stream; "<EOF>" marks the final result.
std::vector<std::string> Tokens(const std::string& text, bool keepRaw = false)
{
    TextInput in(text);
    std::vector<std::string> tokens;
    // The bound turns a reader that makes no progress into a test failure instead of an endless
    // loop. The end must come within 1000 calls, so a text may hold at most 999 tokens.
    for (int guard = 0; guard < 1000; ++guard) {
        char token[KRTokenBufferSize];
        // Filling the buffer with a non-zero byte lets the memchr check below notice a token that
        // was left without its terminator.
        std::memset(token, 'Z', sizeof token);
        KRErr r = KRReadRawToken(*in, token, keepRaw);
        // The buffer is ignored once the end is reported, so a word cut off by the end of the text
        // does not show up in the list.
        if (r != 0) {
            EXPECT_EQ(KRErrEndOfFile, r);
            tokens.push_back("<EOF>");
            return tokens;
        }
        EXPECT_NE(nullptr, std::memchr(token, 0, sizeof token));
        tokens.push_back(token);
    }
    ADD_FAILURE() << "no end of stream";
    return tokens;
}

using List = std::vector<std::string>;

// ---- tokenizer

struct TokenCase {
    // Printed when a case fails, since the loop over the table gives each case the same source
    // line.
    const char* name;
    std::string text;
    List tokens;
};

TEST(KRToken, ReadsTokensOfEveryForm)
{
    const std::string word300(300, 'w');
    // Some rows depend on fine rules. A word needs a following byte to end it, so "A 12" gives
    // only A, while a brace is complete by itself. In quotes both the backslash and byte 1 make
    // the next byte literal. A binary length is honoured before the closing dollar is looked for:
    // with length 5 the dollar after abc lies within the counted bytes, so the block ends at the
    // one after X.
    const TokenCase cases[] = {
        {"key touching a brace", "KEY{", {"KEY", "{", "<EOF>"}},
        {"brace touching a key", "}KEY ", {"}", "KEY", "<EOF>"}},
        {"final brace needs no line end", "A 1\r\n}", {"A", "1", "}", "<EOF>"}},
        {"word at the end is not delivered", "A 12", {"A", "<EOF>"}},
        {"white space of every kind", " \t\r\nA\t\tB\r\n", {"A", "B", "<EOF>"}},
        {"quoted string with line ends and braces",
         "T \"a\r\nb#{c}\" X\n",
         {"T", "a\r\nb#{c}", "X", "<EOF>"}},
        {"escapes make the next byte literal",
         "\"q\\\"b\\\\s\\x\x01\"\" ",
         {"q\"b\\sx\"", "<EOF>"}},
        {"quote ends a word", "ab\"cd\" ", {"ab", "cd", "<EOF>"}},
        {"comment lines between and after entries",
         "# head\r\nA 1\r\n  # mid\nB 2\r\n# tail\r\n",
         {"A", "1", "B", "2", "<EOF>"}},
        {"comment ends a word", "A#c\nB ", {"A", "B", "<EOF>"}},
        {"text ending inside a comment", "A 1\r\n# no end", {"A", "1", "<EOF>"}},
        {"comment before a quoted string", "# c\n\"s t\" ", {"s t", "<EOF>"}},
        {"binary block is one empty token", "D $00000003 a$c$\r\nN ", {"D", "", "N", "<EOF>"}},
        {"unknown length scans to the next dollar", "$FFFFFFFF\rxyz$ N ", {"", "N", "<EOF>"}},
        {"short length: the first dollar after it", "$00000001 abc$ N ", {"", "N", "<EOF>"}},
        {"long length skips a dollar inside it", "$00000005 abc$ X$ N ", {"", "N", "<EOF>"}},
        {"long word is cut, not split", word300 + " N ", {std::string(255, 'w'), "N", "<EOF>"}},
        {"empty text", "", {"<EOF>"}},
        {"only white space", " \r\n\t", {"<EOF>"}},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(c.tokens, Tokens(c.text)) << c.name;
}

// In raw mode quotes and backslashes stay in the token. A comment stays too, and joins the word
// after it: "#c", its carriage return and W arrive as one token.
TEST(KRToken, KeepRawKeepsQuotesEscapesAndComments)
{
    EXPECT_EQ((List{"\"a\\\"b\"", "<EOF>"}), Tokens("\"a\\\"b\" ", true));
    EXPECT_EQ((List{"#c\rW", "<EOF>"}), Tokens("#c\rW ", true));
    EXPECT_EQ((List{"{", "}", "<EOF>"}), Tokens("{}", true));
    // The quotes count against the 255 bytes as well.
    List cut = Tokens("\"" + std::string(300, 's') + "\" ", true);
    // Two entries mean one cut token and the end marker: the dropped part of the string must not
    // come back as a second token. The assertion also guards the index below.
    ASSERT_EQ(2u, cut.size());
    // The opening quote and 254 letters make 255 bytes. The other 46 letters and the closing quote
    // are read but dropped.
    EXPECT_EQ("\"" + std::string(254, 's'), cut[0]);
}

// The brace both ends the word and is a token of its own, so the reader has to leave it for the
// next call.
TEST(KRToken, WordEndingByteStaysInTheStream)
{
    TextInput in("ab{");
    char token[KRTokenBufferSize];
    ASSERT_EQ(0, KRReadRawToken(*in, token, false));
    EXPECT_STREQ("ab", token);
    EXPECT_EQ("{", in.Rest());
}

// ---- keys

TEST(KRToken, KeysFromText)
{
    // Short texts are padded with spaces, long ones are cut after four bytes, and an apostrophe
    // becomes a zero byte: "A'C" gives 41 00 43 20. Bytes from 0x80 up must keep their value
    // without spreading into their neighbours.
    struct {
        const char* text;
        uint32_t key;
    } cases[] = {
        {"Bnds", Key("Bnds")},   {"Flt", Key("Flt ")},    {"", 0x20202020},
        {"A'C", 0x41004320},     {"Titles", Key("Titl")}, {"''''", 0},
        {"\x80xyz", 0x8078797A}, {"ab\xFF", 0x6162FF20},  {"W", 0x57202020},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, KRKeyFromString(c.text)) << c.text;
    // A null pointer counts as an empty text, which gives four spaces.
    EXPECT_EQ(0x20202020u, KRKeyFromString(nullptr));
}

TEST(KRToken, KeysAsText)
{
    // Trailing spaces are left out because reading pads them back; a leading space has to stay and
    // therefore forces quotes. A dollar forces them only in first place, where it would open a
    // binary block, while # would begin a comment anywhere. Byte 1 is escaped inside quotes, where
    // it would otherwise act as an escape itself, but stands bare in an unquoted key. With trim
    // false, "Flt " is quoted although its text would read back.
    struct {
        uint32_t key;
        bool trim;
        const char* text;
    } cases[] = {
        {Key("Bnds"), true, "Bnds"},
        {Key("Flt "), true, "Flt"},
        {0x41004320, true, "A'C"},
        {0, true, "''''"},
        {0x8078797A, true, "\x80xyz"},
        {0x80FF7F01, true, "\x80\xFF\x7F\x01"},
        {Key("a$bc"), true, "a$bc"},
        // Texts that would not read back as one word go in quotes.
        {Key("$abc"), false, "\"$abc\""},
        {Key("Flt "), false, "\"Flt\""},
        {0x20414243, true, "\" ABC\""},
        {0x20414243, false, "\" ABC\""},
        {Key("A B "), true, "\"A B\""},
        {Key("STR#"), true, "\"STR#\""},
        {Key("{}  "), true, "\"{}\""},
        {Key("a\"\\b"), true, "\"a\\\"\\\\b\""},
        {0x41010D0A, true, "\"A\\\x01\r\n\""},
        {0x09000000, true, "\"\t'''\""},
        {0x20202020, true, "\"\""},
    };
    for (const auto& c : cases) {
        TKRstrstream out(KRTranscoderUTF8);
        KRWriteKey(out, c.key, c.trim);
        EXPECT_EQ(c.text, WrittenText(out)) << std::hex << c.key;
    }
}

TEST(KRToken, AKeyWithAnApostropheIsRefused)
{
    // The apostrophe stands for a zero byte, so no text carries one.
    for (uint32_t key : {Key("'abc"), Key("ab'c"), Key("abc'"), Key("' ' ")}) {
        // Written plainly, 0x27616263 would come out as 'abc and read back as 0x00616263, a
        // different key. The empty output shows that the key is checked before the first byte is
        // written.
        TKRstrstream out(KRTranscoderUTF8);
        EXPECT_EQ(KRErrBadParameter, Raised([&] { KRWriteKey(out, key, true); }).code);
        EXPECT_EQ("", WrittenText(out));
        // The block writer has to refuse in the same way, without leaving a brace that has no key.
        TKRstrstream block(KRTranscoderUTF8);
        EXPECT_EQ(KRErrBadParameter, Raised([&] { KRWriteBeginBlock(block, key, false); }).code);
        EXPECT_EQ("", WrittenText(block));
    }
}

TEST(KRToken, WrittenKeysReadBackAsTokens)
{
    const uint32_t keys[] = {Key("Bnds"), Key("Flt "), 0x41004320,  0x80FF7F01,  0x00000000,
                             0x20202020,  Key("****"), Key("@@@@"), Key("STR#"), 0x20414243};
    // Covers both forms a key can take, plain and quoted. Four spaces are the extreme case: they
    // are written as an empty quoted string, read as an empty token and padded back to 0x20202020.
    for (uint32_t key : keys) {
        for (bool trim : {true, false}) {
            TKRstrstream out(KRTranscoderUTF8);
            KRWriteKey(out, key, trim);
            // The space ends an unquoted key, which would not be delivered at the end of the text.
            // Reading the 1 afterwards shows that the key took no byte too many.
            out.Write(" 1\r\n", 4);
            TextInput in(WrittenText(out));
            char token[KRTokenBufferSize];
            ASSERT_EQ(0, KRReadRawToken(*in, token, false));
            EXPECT_EQ(key, KRKeyFromString(token)) << std::hex << key;
            EXPECT_EQ(1, KRReadTokenLong(*in));
        }
    }
}

// ---- token state

TEST(KRToken, StreamsShareTheDefaultStateUntilOneIsAttached)
{
    // Neither stream has a state of its own yet, so both lead to the same object. The checks below
    // expect its default values, which hold only while other tests leave the shared state as they
    // found it.
    TKRstrstream a(KRTranscoderUTF8), b(KRTranscoderUTF8);
    TKRTokenState* shared = KRGetTokenState(a);
    EXPECT_EQ(shared, KRGetTokenState(b));
    EXPECT_EQ(1, shared->reserved);
    EXPECT_EQ(0, shared->compact);
    EXPECT_EQ(0, shared->indent);
    EXPECT_EQ(0, shared->depth);
    EXPECT_EQ(1u, shared->userValue);

    // The shared state outlives this test, so the changed value has to be put back.
    uint32_t saved = KRGetTokenUserValue(a);
    KRSetTokenUserValue(a, 77);
    EXPECT_EQ(77u, KRGetTokenUserValue(b));
    KRSetTokenUserValue(a, saved);

    // The new state is stored as context data of this stream under KRTokenStateKey. It starts from
    // the defaults, and from here on changes through a no longer reach b.
    TKRTokenState* own = KRAttachTokenState(a);
    EXPECT_NE(shared, own);
    EXPECT_EQ(own, KRGetTokenState(a));
    EXPECT_EQ(own, a.GetContextData(KRTokenStateKey));
    EXPECT_EQ(1u, own->userValue);
    KRSetTokenUserValue(a, 9);
    EXPECT_EQ(9u, KRGetTokenUserValue(a));
    EXPECT_EQ(saved, KRGetTokenUserValue(b));
    // Attaching again replaces the state with a fresh one.
    KRAttachTokenState(a);
    EXPECT_EQ(1u, KRGetTokenUserValue(a));
}

// ---- writing blocks

TEST(KRToken, WritesTheDemoObject)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteBeginBlock(out, Key("Demo"), false);
    KRWriteLongToken(out, Key("Size"), 12);
    KRWriteRectToken(out, Key("Bnds"), TKRRect(1, 2, 3, 4));
    KRWriteBoolToken(out, Key("Flag"), true);
    KRWriteEndBlock(out);
    EXPECT_EQ("Demo {\r\nSize 12\r\nBnds 2,1,4,3\r\nFlag 1\r\n}\r\n", WrittenText(out));
}

TEST(KRToken, IndentedAndCompactLayouts)
{
    TKRstrstream out(KRTranscoderUTF8);
    TKRTokenState* state = KRAttachTokenState(out);
    // One space is written for each level of depth. Opening a block raises the depth after its
    // line and closing lowers it after the brace, so a closing brace stands one column deeper than
    // its key: Innr is written at depth 1, its brace at depth 2.
    state->indent = 1;
    KRWriteBeginBlock(out, Key("Outr"), false);
    KRWriteLongToken(out, Key("A   "), 1);
    KRWriteBeginBlock(out, Key("Innr"), false);
    KRWriteLongToken(out, Key("B   "), 2);
    KRWriteEndBlock(out);
    KRWriteEndBlock(out);
    EXPECT_EQ("Outr {\r\n A 1\r\n Innr {\r\n  B 2\r\n  }\r\n }\r\n", WrittenText(out));
    EXPECT_EQ(0, state->depth);

    // Compact layout drops the space before an opening brace, with or without a key, but the space
    // between a key and a number stays, as nothing else would part them.
    TKRstrstream compact(KRTranscoderUTF8);
    KRAttachTokenState(compact)->compact = 1;
    KRWriteBeginBlock(compact, Key("Blk "), false);
    KRWriteAnonymousBeginBlock(compact);
    KRWriteLongToken(compact, Key("N   "), 3);
    KRWriteEndBlock(compact);
    EXPECT_EQ("Blk{\r\n{\r\nN 3\r\n}\r\n", WrittenText(compact));
}

TEST(KRToken, BeginBlockMarkOfAMemoryStreamIsNull)
{
    // Even with the last argument true a memory stream gives no mark back, and the text is the
    // same as without it. A block without a key still begins with a space in this layout.
    TKRstrstream out(KRTranscoderUTF8);
    EXPECT_EQ(nullptr, KRWriteBeginBlock(out, Key("Mark"), true));
    KRWriteAnonymousBeginBlock(out);
    EXPECT_EQ("Mark {\r\n {\r\n", WrittenText(out));
}

TEST(KRToken, ReadBeginAndEndBlock)
{
    TextInput in(" {\r\n}");
    KRReadBeginBlock(*in);
    KRReadEndBlock(*in);
    // Only the first character decides, so "{x" counts as a beginning. Empty and null texts are
    // accepted and are no end of a block.
    EXPECT_TRUE(KRIsBeginBlock("{x"));
    EXPECT_FALSE(KRIsBeginBlock("x{"));
    EXPECT_TRUE(KRIsEndBlock("}"));
    EXPECT_FALSE(KRIsEndBlock(""));
    EXPECT_FALSE(KRIsEndBlock(nullptr));
}

// ---- skipping

struct SkipCase {
    const char* name;
    std::string text; // starts after the key
    std::string rest; // what the next reader sees
};

TEST(KRToken, SkipsOneValue)
{
    // The line end after a value is left in the stream. A list such as 1,2,3 is skipped as a
    // single word, since a comma does not end one. When the block closes before a value, the white
    // space is used up but the brace stays, so the reader of the enclosing block still finds its
    // end.
    const SkipCase cases[] = {
        {"word", " 12\r\nNext 1", "\r\nNext 1"},
        {"list", " 1,2,3\r\nNext 1", "\r\nNext 1"},
        {"quoted string", " \"a } b\"\r\nNext 1", "\r\nNext 1"},
        {"quoted brace is not a block", " \"{\"\r\nNext 1", "\r\nNext 1"},
        {"binary block", " $00000002\rab$\r\nNext 1", "\r\nNext 1"},
        {"nested blocks", " {\r\nA {\r\nB { C 1 }\r\n}\r\nD \"}\"\r\n}\r\nNext 1", "\r\nNext 1"},
        {"no value before the end of the block", "\r\n}\r\nNext 1", "}\r\nNext 1"},
    };
    for (const SkipCase& c : cases) {
        TextInput in(c.text);
        KRSkipTokenValue(*in);
        EXPECT_EQ(c.rest, in.Rest()) << c.name;
    }
}

TEST(KRToken, SkipsTheRestOfABlock)
{
    // With true the opening brace has already been read, so counting starts at one level: B opens
    // a second, the first brace closes it and the next ends the skip. With false the opening brace
    // is still to come.
    TextInput in("A 1\r\nB { C 2 }\r\n}\r\nNext 1");
    KRSkipTokenBlockRest(*in, true);
    EXPECT_EQ("\r\nNext 1", in.Rest());
    TextInput outside(" { A 1 } Next 1");
    KRSkipTokenBlockRest(*outside, false);
    EXPECT_EQ(" Next 1", outside.Rest());
}

// ---- capturing a value as text

struct CaptureCase {
    const char* name;
    std::string text;
    std::string captured;
    std::string rest;
};

TEST(KRToken, CapturesAValueAsText)
{
    // Dropping a comment also drops the white space after it, so the two spaces before A 1 vanish.
    // If that would join two words, one space takes its place: 12#note and Name become "12 Name".
    const CaptureCase cases[] = {
        {"word with its leading space", " 12\r\nN", " 12", "\r\nN"},
        {"quoted string kept as written", "\t\"a\\\"b\" N", "\t\"a\\\"b\"", " N"},
        {"block to its matching brace", " {\r\nA { B 1 }\r\n}\r\nN", " {\r\nA { B 1 }\r\n}",
         "\r\nN"},
        {"comments dropped with the white space after them", " {\r\n# note\r\n  A 1\r\n}\r\n",
         " {\r\nA 1\r\n}", "\r\n"},
        {"binary blocks left out", " { D $00000002\rzz$\r\n} ", " { D \r\n}", " "},
        // A comment parts the words around it as white space does.
        {"comment ending a word", " {12#note\r\nName}\r\n", " {12 Name}", "\r\n"},
        {"comment ending the key before its value", "#note\r\n12 N", " 12", " N"},
    };
    for (const CaptureCase& c : cases) {
        TextInput in(c.text);
        uint8_t* text = nullptr;
        int32_t length = -1;
        KRReadBlockAsText(*in, &text, &length);
        ASSERT_NE(nullptr, text) << c.name;
        // The text is built from pointer and length, so the test does not count on a terminating
        // zero.
        EXPECT_EQ(c.captured, std::string(reinterpret_cast<char*>(text), length)) << c.name;
        EXPECT_EQ(c.rest, in.Rest()) << c.name;
        // The captured text belongs to the caller and is released with KRFree.
        KRFree(text);
    }
}

TEST(KRToken, CaptureOfAMissingValueTouchesNothing)
{
    // The closing brace means there is no value. Only the white space before it is read, and both
    // outputs keep their old contents, so a caller must set them beforehand to tell this case
    // apart. The pointer aims at a local byte here and must not be freed.
    TextInput in("\r\n}");
    uint8_t sentinel = 0;
    uint8_t* text = &sentinel;
    int32_t length = -7;
    KRReadBlockAsText(*in, &text, &length);
    EXPECT_EQ(&sentinel, text);
    EXPECT_EQ(-7, length);
    EXPECT_EQ("}", in.Rest());
}

// ---- copying a block through a memory stream

TEST(KRToken, CopiesABlockIntoAMemoryStreamAndBack)
{
    const std::string block =
        " {\r\nA 1\r\nB {\r\nC \"x y\\\"z\"\r\n}\r\n# note\r\nD 2,3\r\n}\r\nN";
    TextInput in(block);
    TKRstrstream copy(KRTranscoderUTF8);
    int32_t length = -1;
    int32_t result = KRReadBlockIntoStream(*in, copy, &length);
    // The outer braces are not copied, the comment is dropped, and line ends become single spaces.
    // A closing brace gets no space after it, as the brace ends itself, which is why D follows it
    // directly.
    const std::string copied = "A 1 B { C \"x y\\\"z\" }D 2,3 ";
    EXPECT_EQ(copied, WrittenText(copy));
    EXPECT_EQ(static_cast<int32_t>(copied.size()), result);
    EXPECT_EQ(result, length);
    EXPECT_EQ("\r\nN", in.Rest());

    TKRstrstream out(KRTranscoderUTF8);
    // Puts back a key and the outer braces around the copied contents.
    KRWriteBlockFromStream(out, Key("Copy"), copy);
    EXPECT_EQ("Copy {\r\n" + copied + "}\r\n", WrittenText(out));

    // The copy reads as the same tokens as the block it came from.
    List original = Tokens(block.substr(0, block.size() - 1));
    List again = Tokens(WrittenText(out));
    ASSERT_GE(again.size(), 2u);
    // The captured block had no key in front of it, so both lists must begin with the opening
    // brace.
    again.erase(again.begin()); // the key
    EXPECT_EQ(original, again);
}

TEST(KRToken, CopyKeepsLongStringsQuoted)
{
    // A raw token holds 255 bytes with its quotes, so copying this string through one buffer would
    // lose its closing quote. Reading S, 255 letters and then a regular end shows that the copied
    // string is still closed.
    const std::string text = " { S \"" + std::string(300, 'q') + "\" }";
    TextInput in(text);
    TKRstrstream copy(KRTranscoderUTF8);
    KRReadBlockIntoStream(*in, copy, nullptr);
    EXPECT_EQ((List{"S", std::string(255, 'q'), "<EOF>"}), Tokens(WrittenText(copy)));
}

// ---- errors of malformed text

struct MalformedCase {
    const char* name;
    std::string text;
    int operation; // see RunOperation
    KRErr code;
    int32_t line; // 0: raised without a source
};

enum { SkipValue, SkipRest, BeginBlock, EndBlock, Capture, CopyBlock };

// Skipping the rest starts inside a block, so the texts for that operation have no opening brace
// of their own.
void RunOperation(int operation, TKRiostream& stream)
{
    switch (operation) {
    case SkipValue:
        KRSkipTokenValue(stream);
        break;
    case SkipRest:
        KRSkipTokenBlockRest(stream, true);
        break;
    case BeginBlock:
        KRReadBeginBlock(stream);
        break;
    case EndBlock:
        KRReadEndBlock(stream);
        break;
    case Capture: {
        uint8_t* text = nullptr;
        int32_t length = 0;
        KRReadBlockAsText(stream, &text, &length);
        KRFree(text);
        break;
    }
    case CopyBlock: {
        TKRstrstream copy(KRTranscoderUTF8);
        KRReadBlockIntoStream(stream, copy, nullptr);
        break;
    }
    }
}

TEST(KRToken, MalformedTextRaisesTheRightError)
{
    const KRErr eof = KRErrEndOfFile, bad = KRErrBadFormat;
    const MalformedCase cases[] = {
        {"skip: nothing left", "  ", SkipValue, eof, 416},
        {"skip: unterminated block", " { A 1 { B 2 }", SkipValue, eof, 416},
        {"skip: unterminated string", " \"abc", SkipValue, eof, 416},
        {"skip: escape at the end", " \"abc\\", SkipValue, eof, 416},
        {"skip: truncated binary data", " $00000010\rabc", SkipValue, eof, 416},
        {"skip: huge binary length", " $7FFFFFFF\rabc$", SkipValue, eof, 416},
        {"skip: largest binary length", " $FFFFFFFE\rabc$", SkipValue, eof, 416},
        {"skip: unknown length without end", " $FFFFFFFF\rabc", SkipValue, eof, 416},
        {"skip: truncated binary length", " $0000", SkipValue, eof, 0},
        {"skip: dollar inside a binary length", " $00$00000 x$", SkipValue, bad, 0},
        {"rest: unterminated block", "A 1\r\nB {", SkipRest, eof, 437},
        {"begin: end of text", "\r\n", BeginBlock, eof, 493},
        {"begin: a word", " Size 1", BeginBlock, bad, 0},
        {"begin: a closing brace", " }", BeginBlock, bad, 0},
        {"begin: a quoted brace", " \"{\"", BeginBlock, bad, 0},
        {"end: end of text", "", EndBlock, eof, 504},
        {"end: a word", "A ", EndBlock, bad, 0},
        {"capture: end of text", "", Capture, eof, 285},
        {"capture: only white space", " \r\n", Capture, eof, 293},
        {"capture: unterminated string", " \"abc", Capture, eof, 305},
        {"capture: truncated binary block", " $00000004\rab", Capture, eof, 344},
        {"capture: unterminated comment", " # note", Capture, eof, 358},
        {"capture: comment at the end", " # note\r\n ", Capture, eof, 365},
        {"capture: word at the end", " 12", Capture, eof, 387},
        {"capture: unterminated block", " { A 1\r\n", Capture, eof, 293},
        {"copy: no block", " A 1", CopyBlock, bad, 0},
        {"copy: end of text", "", CopyBlock, eof, 1541},
        {"copy: empty after brace", " {", CopyBlock, eof, 1519},
        {"copy: unterminated block", " { A 1 ", CopyBlock, eof, 1529},
        {"copy: unterminated inner block", " { A { ", CopyBlock, eof, 1519},
    };
    for (const MalformedCase& c : cases) {
        TextInput in(c.text);
        RaisedError raised = Raised([&] { RunOperation(c.operation, *in); });
        EXPECT_EQ(c.code, raised.code) << c.name;
        EXPECT_EQ(c.line, raised.line) << c.name;
        // An error raised without a line must carry no source path either.
        EXPECT_EQ(c.line != 0 ? KRTokenSourcePath : "", raised.source) << c.name;
    }
}

TEST(KRToken, ThrowHelpersRaiseWithoutSource)
{
    RaisedError format = Raised([] { KRThrowTokenFormatError(); });
    EXPECT_EQ(KRErrBadFormat, format.code);
    EXPECT_EQ(0, format.line);
    EXPECT_EQ("", format.source);
    RaisedError end = Raised([] { KRThrowTokenEndOfStream(); });
    EXPECT_EQ(KRErrEndOfFile, end.code);
    EXPECT_EQ("", end.source);
}

TEST(KRToken, DeeplyNestedBlocksNeedNoStack)
{
    // A reader that called itself for each level would need 200000 nested calls here, so the depth
    // has to be counted instead.
    const std::string deep = " " + std::string(200000, '{') + std::string(200000, '}') + "\r\n";
    TextInput skip(deep);
    KRSkipTokenValue(*skip);
    EXPECT_EQ("\r\n", skip.Rest());
    TextInput copy(deep);
    // The outer pair is left out, which leaves 199999 pairs of three bytes each, 599997 in all.
    TKRstrstream into(KRTranscoderUTF8);
    // Every inner block is copied as "{ " and "}".
    EXPECT_EQ(3 * 199999, KRReadBlockIntoStream(*copy, into, nullptr));
}

} // namespace krtokentest
