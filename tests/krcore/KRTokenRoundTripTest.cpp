// Seeded round trips through the token writers and their readers: whatever a writer
// accepts comes back unchanged, and the entry after it still reads; whatever it
// refuses, it writes nothing of.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "KRStreamBased.h"
#include "KRToken.h"
#include "KRTokenArray.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace krtokenroundtriptest {

// The first character goes into the highest byte, so "Next" is 0x4E657874.
constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Key of the entry written after the value under test. If a reader takes too little or too much,
// this key does not come back as "Next".
constexpr uint32_t kNextKey = Key("Next");

// Bytes that mean something in token text, first among the generated ones.
const uint8_t kSpecialBytes[] = {0x00, ' ', '\t', '\r', '\n', '#', '{',  '}',  '"',
                                 '$',  ',', '\'', '\\', 0x01, '0', 0x7F, 0x80, 0xFF};

// Each test builds its own generator from a fixed seed, so a failing round can be repeated. The
// values depend on the order of the draws: one more or one fewer call changes everything after it.
// The standard does not fix the algorithm of uniform_int_distribution, so another standard library
// may give other values for the same seed.
class Generator {
public:
    explicit Generator(uint32_t seed) : fRandom(seed) {}

    // Gives 0 to n - 1, and n must be at least 1: with 0 the subtraction wraps and the upper bound
    // becomes 4294967295.
    uint32_t Below(uint32_t n)
    {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(fRandom);
    }

    // A character of the system's 16-bit text, the zero character among them; U+FFFF
    // is the decoders' "incomplete" mark and no text holds it.
    uint16_t Character()
    {
        // Each case has one chance in four. The last three follow the lengths of UTF-8: one byte
        // below 0x80, two below 0x800, three from there on. The highest value of the last case is
        // 0x800 + 0xF7FE = 0xFFFE, which keeps U+FFFF out.
        switch (Below(4)) {
        case 0:
            // The listed byte is taken as a character number here, so 0xFF becomes U+00FF and
            // takes two bytes in UTF-8.
            return kSpecialBytes[Below(sizeof kSpecialBytes)];
        case 1:
            return static_cast<uint16_t>(Below(0x80));
        case 2:
            return static_cast<uint16_t>(0x80 + Below(0x800 - 0x80));
        default:
            return static_cast<uint16_t>(0x800 + Below(0xFFFF - 0x800));
        }
    }

    // Mostly short texts, now and then one past the 255 bytes of a token.
    std::string Utf8Text()
    {
        // A long text has up to 199 characters, at most 597 bytes. A short one has up to 23, at
        // most 69 bytes, and so stays below the limit of a token.
        const uint32_t count = Below(10) == 0 ? Below(200) : Below(24);
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            // Three bytes are enough, since no 16-bit character needs more in UTF-8. The encoder's
            // result is the number of bytes to append, so a zero character is kept as one byte.
            char bytes[3];
            text.append(bytes, KREncodeUTF8Char(Character(), bytes));
        }
        return text;
    }

    // Any bytes, zero among them.
    std::string ByteText()
    {
        const uint32_t count = Below(10) == 0 ? Below(300) : Below(24);
        std::string text;
        for (uint32_t i = 0; i < count; ++i)
            text.push_back(static_cast<char>(
                Below(3) == 0 ? kSpecialBytes[Below(sizeof kSpecialBytes)] : Below(256)));
        return text;
    }

    // Half of the bytes come from the special list. One code in four may end in up to three
    // spaces, like a short key padded to four: with spaces at 2, the bytes at i = 2 and i = 3 are
    // replaced.
    uint32_t Code()
    {
        uint32_t code = 0;
        const int32_t spaces = Below(4) == 0 ? static_cast<int32_t>(Below(4)) : 0;
        for (int32_t i = 0; i < 4; ++i) {
            uint8_t byte = Below(2) == 0 ? kSpecialBytes[Below(sizeof kSpecialBytes)]
                                         : static_cast<uint8_t>(Below(256));
            if (i >= 4 - spaces)
                byte = ' ';
            code = code << 8 | byte;
        }
        return code;
    }

private:
    std::mt19937 fRandom;
};

std::string Hex(uint32_t code)
{
    // Eight digits and the terminator need nine bytes.
    char text[12];
    std::snprintf(text, sizeof text, "%08X", code);
    return text;
}

// The bytes of the text up to the last whole character within 255 bytes: what a
// token keeps of it.
std::string TokenPart(const std::string& text)
{
    if (text.size() <= 255)
        return text;
    // text[cut] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut falls
    // inside a character and moves back to that character's first byte. With a three-byte
    // character at 254 to 256, cut goes from 255 to 254 and 254 bytes are kept.
    size_t cut = 255;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// Returns the key as text, so a failed comparison shows what was found. A nonzero result from the
// raw reader becomes "<end>", which equals none of the keys expected here.
std::string ReadKeyToken(TKRiostream& stream)
{
    char token[KRTokenBufferSize];
    if (KRReadRawToken(stream, token, false) != 0)
        return "<end>";
    return token;
}

// ---- strings

std::string Bytes(const TKRString& text)
{
    // The length is passed along because the text may contain zero bytes, at which a plain C
    // string would stop.
    return std::string(text.GetCString(), text.GetByteLength());
}

// Names the write call that Write makes. Two of them can shorten the text: StringValueText stops
// at the first zero byte and Quoted255 goes through a string of 255 bytes. Expected must apply the
// same cuts.
enum class Writer { StringValue, StringValueText, Quoted, Quoted255, StreamText };
// Names the read call that Read makes. Word, WordInto and StringValue give at most 255 bytes of
// the text; the others are expected to return what was written.
enum class Reader { Word, WordInto, StringValue, StringValueInto, Quoted, StreamText };

// Writes the text as one Strg entry and then Next 7, the pair that ExpectRoundTrip looks for.
void Write(TKRiostream& out, Writer writer, const std::string& text)
{
    const TKRDynamicString value(text.data(), uint32_t(text.size()));
    switch (writer) {
    case Writer::StringValue:
        KRWriteStringToken(out, Key("Strg"), value, false);
        break;
    case Writer::StringValueText:
        KRWriteStringToken(out, Key("Strg"), text.c_str(), false);
        break;
    case Writer::Quoted:
        KRWriteQuotedToken(out, Key("Strg"), value, false);
        break;
    case Writer::Quoted255:
        KRWriteQuotedStringToken(out, Key("Strg"), TKRString255(value), false);
        break;
    case Writer::StreamText:
        // WriteText puts out the quoted text alone, so the key, the space and the line end are
        // written by hand to give the same layout as the other writers.
        KRWriteKey(out, Key("Strg"), true);
        out.Write(" ", 1);
        out.WriteText(value);
        KRStreamEndLine(out);
        break;
    }
    KRWriteLongToken(out, kNextKey, 7);
}

std::string Read(TKRiostream& in, Reader reader)
{
    // Both targets start with "previous", so a reader that appended to the old content or left it
    // in place would fail the comparison.
    TKRDynamicString into("previous");
    TKRString1023 text("previous");
    switch (reader) {
    case Reader::Word:
        return Bytes(KRReadTokenWord(in));
    case Reader::WordInto:
        return Bytes(KRReadTokenWordInto(in, into));
    case Reader::StringValue:
        return Bytes(KRReadTokenString(in));
    case Reader::StringValueInto:
        return Bytes(KRReadTokenStringInto(in, into));
    case Reader::Quoted:
        return Bytes(KRReadQuotedString(in, into, false));
    case Reader::StreamText:
        in.ReadText(text);
        return Bytes(text);
    }
    // The cases above all return, so this is reached only by a value outside the enumeration.
    return "";
}

// What the reader gives of a text the writer wrote whole; the writer of C text takes
// it up to its first zero byte.
std::string Expected(Writer writer, Reader reader, const std::string& text)
{
    // The 256th byte is kept for TokenPart, which looks at it to see whether the cut splits a
    // character. With 255 bytes it would return the text as it is, perhaps with half a character
    // at its end.
    std::string written = writer == Writer::Quoted255 ? TokenPart(text.substr(0, 256)) : text;
    if (writer == Writer::StringValueText)
        written = written.substr(0, written.find('\0'));
    // The reader's limit applies to what the writer left, so this step has to follow the two cuts
    // above.
    switch (reader) {
    case Reader::Word:
    case Reader::WordInto:
    case Reader::StringValue:
        return TokenPart(written);
    default:
        return written;
    }
}

void ExpectRoundTrip(Reader reader, const std::string& written, const std::string& expected,
                     int32_t kind)
{
    TextInput in(written, kind);
    // A failed ASSERT leaves only this function. The loops that call it therefore check HasFailure
    // themselves.
    ASSERT_EQ("Strg", ReadKeyToken(*in));
    EXPECT_EQ(expected, Read(*in, reader));
    // Nothing of the value is left over and nothing after it was swallowed.
    EXPECT_EQ("Next", ReadKeyToken(*in));
    EXPECT_EQ(7, KRReadTokenLong(*in));
}

TEST(TokenRoundTrip, AnyTextThroughEachStringWriterAndItsReaders)
{
    Generator generate(26001);
    // Pairs each writer with the readers that must understand its output. Expected works out the
    // result for each pair, so a new pair may need a new case there.
    const struct {
        Writer writer;
        std::vector<Reader> readers;
    } pairs[] = {
        {Writer::StringValue,
         {Reader::Word, Reader::WordInto, Reader::StringValue, Reader::StringValueInto,
          Reader::Quoted}},
        {Writer::StringValueText, {Reader::StringValueInto}},
        {Writer::Quoted,
         {Reader::Word, Reader::WordInto, Reader::StringValue, Reader::StringValueInto,
          Reader::Quoted}},
        {Writer::Quoted255, {Reader::StringValueInto, Reader::Word}},
        {Writer::StreamText, {Reader::StreamText}},
    };
    for (int32_t round = 0; round < 2000; ++round) {
        const std::string text = generate.Utf8Text();
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const auto& pair : pairs) {
            // The text reader keeps 256 bytes and says so; longer texts are its limit.
            if (pair.writer == Writer::StreamText && text.size() > 256)
                continue;
            // The text is written once for each writer, and each reader then gets an input of its
            // own, starting at the key.
            TKRstrstream out(KRTranscoderUTF8);
            Write(out, pair.writer, text);
            for (Reader reader : pair.readers)
                ExpectRoundTrip(reader, WrittenText(out), Expected(pair.writer, reader, text),
                                KRTranscoderUTF8);
        }
        // Stops after the first failing round, as the remaining ones would mostly bury its
        // message.
        if (HasFailure())
            return;
    }
}

TEST(TokenRoundTrip, AnyByteStringThroughTheStringValueOfASingleByteEncoding)
{
    Generator generate(26002);
    for (int32_t kind : {KRTranscoderMacRoman, KRTranscoderWindows1252}) {
        TKRCountedPtr<ITranscoder> transcoder;
        KRNewTranscoder(&transcoder, kind);
        for (int32_t round = 0; round < 1500; ++round) {
            // The bytes of a file in that encoding, and the text they stand for.
            const std::string bytes = generate.ByteText();
            TKRDynamicString value;
            // Decodes the random bytes with the transcoder of the same kind as the stream, so the
            // text consists of characters which that encoding can hold. Arbitrary UTF-8 text would
            // contain others. The comparison is then made on the decoded text, not on the bytes.
            value.SetEncodedText(bytes.data(), uint32_t(bytes.size()), transcoder.Get());
            const std::string text = Bytes(value);
            SCOPED_TRACE(testing::Message() << "kind " << kind << " round " << round);
            TKRstrstream out(kind);
            Write(out, Writer::StringValue, text);
            // One byte a character: a token keeps 255 of them.
            ExpectRoundTrip(Reader::StringValueInto, WrittenText(out), text, kind);
            // The word's string holds 255 bytes of the text.
            if (bytes.size() <= 255)
                ExpectRoundTrip(Reader::Word, WrittenText(out), TokenPart(text), kind);
            if (HasFailure())
                return;
        }
    }
}

TEST(TokenRoundTrip, TheEscapeByteAndTheZeroByteAreEscapedToo)
{
    using namespace std::string_literals;
    // A text ending in 0x01 must not escape its closing quote; a zero byte gets the
    // backslash too, so no reader of C text takes it for the end of the string.
    const struct {
        Writer writer;
        // A std::string with an s literal keeps its zero bytes: "a\0b\0"s has four characters,
        // where a plain literal would end after the "a".
        std::string text;
        std::string written;
    } cases[] = {
        {Writer::Quoted, "a\x01"s, "Strg \"a\\\x01\"\r\nNext 7\r\n"s},
        {Writer::StringValue, "\x01q\"\\"s, "Strg \"\\\x01q\\\"\\\\\"\r\nNext 7\r\n"s},
        {Writer::StreamText, "x\x01"s, "Strg \"x\\\x01\"\r\nNext 7\r\n"s},
        {Writer::Quoted, "\0"s, "Strg \"\\\0\"\r\nNext 7\r\n"s},
        {Writer::Quoted, "a\0b\0"s, "Strg \"a\\\0b\\\0\"\r\nNext 7\r\n"s},
        {Writer::StringValue, "\0\x01"s, "Strg \"\\\0\\\x01\"\r\nNext 7\r\n"s},
        {Writer::StreamText, "\0x"s, "Strg \"\\\0x\"\r\nNext 7\r\n"s},
    };
    for (const auto& c : cases) {
        TKRstrstream out(KRTranscoderUTF8);
        Write(out, c.writer, c.text);
        // Compares the exact bytes before reading them back, because a writer and a reader that
        // agreed on another escape would still pass the round trip.
        EXPECT_EQ(c.written, WrittenText(out));
        ExpectRoundTrip(c.writer == Writer::StreamText ? Reader::StreamText
                                                       : Reader::StringValueInto,
                        WrittenText(out), c.text, KRTranscoderUTF8);
    }
}

TEST(TokenRoundTrip, ATrailByteThatIsABackslashIsEscaped)
{
    // U+30BD is 83 5C in the Japanese encoding: its second byte is a backslash.
    const std::string so = "\xE3\x82\xBD";
    TKRstrstream out(KRTranscoderJapanese);
    Write(out, Writer::StringValue, so);
    // The character comes out as 83 5C 5C, with the trail byte doubled. Left single, it would be
    // taken for an escape of the closing quote, and the string would run on into the next entry.
    EXPECT_EQ("Strg \"\x83\\\\\"\r\nNext 7\r\n", WrittenText(out));
    ExpectRoundTrip(Reader::StringValueInto, WrittenText(out), so, KRTranscoderJapanese);
    ExpectRoundTrip(Reader::Word, WrittenText(out), so, KRTranscoderJapanese);
}

// ---- keys

bool HasApostrophe(uint32_t code)
{
    // Looks at the four bytes one by one, from the lowest up.
    for (int32_t shift = 0; shift < 32; shift += 8)
        if (((code >> shift) & 0xFF) == '\'')
            return true;
    return false;
}

// A block of one string entry and one number entry, then an entry after the block.
class Inner : public TKRStreamBased {
public:
    // Tells the entries apart by position, not by key, since the keys are random and both entries
    // carry the same one. The key is recorded first, so a count of 1 means the first entry.
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        keys.push_back(key);
        if (keys.size() == 1) {
            TKRDynamicString value;
            text = KRReadTokenStringInto(stream, value).GetCString();
        } else {
            number = KRReadTokenLong(stream);
        }
    }
    std::vector<uint32_t> keys;
    std::string text;
    int32_t number = 0;
};

// Works by position like Inner: the first entry is the block, which is passed on to inner, and
// later ones are read as numbers. ReadToken has to consume the value itself, or reading would go
// on in the middle of it.
class Outer : public TKRStreamBased {
public:
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        keys.push_back(key);
        if (keys.size() == 1)
            inner.ReadBlock(stream);
        else
            next = KRReadTokenLong(stream);
    }
    std::vector<uint32_t> keys;
    Inner inner;
    int32_t next = 0;
};

TEST(TokenRoundTrip, AnyCodeAsABlockKeyAndAnEntryKey)
{
    Generator generate(26003);
    int32_t refused = 0;
    for (int32_t round = 0; round < 4000; ++round) {
        // Both codes are drawn before anything can be refused, so a refusal does not shift the
        // codes of later rounds.
        const uint32_t blockKey = generate.Code();
        const uint32_t entryKey = generate.Code();
        SCOPED_TRACE(Hex(blockKey) + " " + Hex(entryKey) + " round " + std::to_string(round));
        TKRstrstream out(KRTranscoderUTF8);
        // Every layout: plain, compact (no space before a brace or a quote), indented.
        if (round % 3 != 0) {
            // Round 0, 3, 6 and so on write without an attached state; remainder 1 gives the
            // compact layout and remainder 2 the indented one.
            TKRTokenState* state = KRAttachTokenState(out);
            state->compact = round % 3 == 1;
            state->indent = round % 3 == 2;
        }
        const RaisedError begin = Raised([&] { KRWriteBeginBlock(out, blockKey, false); });
        if (begin.code != 0) {
            EXPECT_EQ(KRErrBadParameter, begin.code);
            EXPECT_TRUE(HasApostrophe(blockKey));
            EXPECT_EQ("", WrittenText(out));
            ++refused;
            continue;
        }
        const std::string before = WrittenText(out);
        // Both entries use the same key, so a bad key is refused at the first write and the second
        // is not reached. The output must then still equal before, the text up to the block's
        // opening.
        const RaisedError entry = Raised([&] {
            // The space and the braces in this value have a meaning outside quotes, so they would
            // upset the reading if the quotes were lost.
            KRWriteQuotedToken(out, entryKey, TKRString15("v {x}"), false);
            KRWriteLongToken(out, entryKey, -5);
        });
        if (entry.code != 0) {
            EXPECT_EQ(KRErrBadParameter, entry.code);
            EXPECT_TRUE(HasApostrophe(entryKey));
            EXPECT_EQ(before, WrittenText(out));
            ++refused;
            continue;
        }
        EXPECT_FALSE(HasApostrophe(blockKey) || HasApostrophe(entryKey));
        KRWriteEndBlock(out);
        KRWriteLongToken(out, kNextKey, 7);

        TextInput in(WrittenText(out));
        Outer outer;
        outer.ReadAll(*in);
        // Exactly two keys at the outer level show that the block was closed where it should be:
        // an entry leaking out of it would appear here as an extra key.
        EXPECT_EQ((std::vector<uint32_t>{blockKey, kNextKey}), outer.keys);
        EXPECT_EQ((std::vector<uint32_t>{entryKey, entryKey}), outer.inner.keys);
        EXPECT_EQ("v {x}", outer.inner.text);
        EXPECT_EQ(-5, outer.inner.number);
        EXPECT_EQ(7, outer.next);
        if (HasFailure())
            return;
    }
    // An apostrophe in one of the two codes: about one case in five.
    EXPECT_GT(refused, 400);
    // One case in five of 4000 rounds is about 800, and the bounds are half and twice that. They
    // guard against a test that passes because nearly everything, or nothing, was refused.
    EXPECT_LT(refused, 1600);
}

TEST(TokenRoundTrip, AnyCodeAsATokenArrayElementAndAKeyValue)
{
    Generator generate(26004);
    int32_t kept = 0;
    for (int32_t round = 0; round < 3000; ++round) {
        TKRValueArray<uint32_t> codes;
        // Gives 0 to 3 elements, so the empty array is covered too.
        const uint32_t count = generate.Below(4);
        for (uint32_t i = 0; i < count; ++i)
            codes.Append(generate.Code());
        const bool block = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round);

        TKRstrstream out(KRTranscoderUTF8);
        const RaisedError array =
            Raised([&] { KRWriteTokenArray(out, Key("Ints"), codes, block); });
        // One code that cannot be read back is enough for the whole array to be refused, and then
        // not even its key may be written.
        bool readable = true;
        for (uint32_t i = 0; i < count; ++i)
            readable = readable && KRIsReadableTokenCode(codes[i]);
        if (array.code != 0) {
            EXPECT_EQ(KRErrBadParameter, array.code);
            EXPECT_FALSE(readable);
            EXPECT_EQ("", WrittenText(out));
            continue;
        }
        const uint32_t value = generate.Code();
        // A refused value does not end the round: the Next entry must then follow the array
        // directly, which also shows that nothing of the Kind entry was left behind.
        const RaisedError key = Raised([&] { KRWriteKeyToken(out, Key("Kind"), value); });
        const bool keyWritten = key.code == 0;
        if (!keyWritten) {
            EXPECT_EQ(KRErrBadParameter, key.code);
        }
        KRWriteLongToken(out, kNextKey, 7);

        TextInput in(WrittenText(out));
        ASSERT_EQ("Ints", ReadKeyToken(*in));
        TKRValueArray<uint32_t> back;
        // The block flag must be the one used for writing, as both forms are tested and the reader
        // is told which to expect.
        KRReadTokenArray(*in, back, block);
        // Has to be an ASSERT, because the loop below indexes back up to count.
        ASSERT_EQ(count, back.GetCount());
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(Hex(codes[i]), Hex(back[i]));
        if (keyWritten) {
            ASSERT_EQ("Kind", ReadKeyToken(*in));
            EXPECT_EQ(Hex(value), Hex(KRReadTokenKey(*in)));
            ++kept;
        }
        EXPECT_EQ("Next", ReadKeyToken(*in));
        EXPECT_EQ(7, KRReadTokenLong(*in));
        if (HasFailure())
            return;
    }
    // Makes sure that enough rounds got as far as reading a value back, since both refusals
    // shorten the work of a round.
    EXPECT_GT(kept, 500);
}

TEST(TokenRoundTrip, WhichCodesAValueOrArrayCanHold)
{
    // By these cases, spaces may fill up the end of a code but not stand before another character
    // or make up the whole of it. A comma is accepted in first place only, and a tab, a line end
    // or an apostrophe is refused. Braces, quotes, "#", "$" and zero bytes are accepted.
    const struct {
        uint32_t code;
        bool readable;
    } cases[] = {
        {Key("TEXT"), true},   {Key("ab  "), true},   {Key("STR#"), true},  {Key("{}\"$"), true},
        {Key(",abc"), true},   {Key(",   "), true},   {0x00000000, true},   {0x80FF7F01, true},
        {Key("a,bc"), false},  {Key("a bc"), false},  {Key(" abc"), false}, {Key("    "), false},
        {Key("ab\tc"), false}, {Key("ab\r "), false}, {Key("a'bc"), false}, {Key("\nabc"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.readable, KRIsReadableTokenCode(c.code)) << Hex(c.code);
        TKRstrstream out(KRTranscoderUTF8);
        const KRErr raised = Raised([&] { KRWriteKeyToken(out, Key("Kind"), c.code); }).code;
        EXPECT_EQ(c.readable ? 0 : KRErrBadParameter, raised) << Hex(c.code);
        // A refused value must leave the stream empty, so the check has to come before the key is
        // written.
        if (!c.readable) {
            EXPECT_EQ("", WrittenText(out));
        }
    }
}

} // namespace krtokenroundtriptest
