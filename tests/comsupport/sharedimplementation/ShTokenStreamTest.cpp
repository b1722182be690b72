// The token stream components read and write through: the golden text of its arrays and
// lists in both forms and what reads them back, six-bit binary runs against the rule of
// the format, the queries, the operations without a stream, the counted value lists and
// who deletes the stream.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRException.h"
#include "KRUnknownInterface.h"
#include "KRstrstream.h"
#include "sharedimplementation/ShTokenStream.h"
#include "support/StreamTestSupport.h"

namespace shtokenstreamtest {

constexpr uint32_t kList = 0x4C495354; // 'LIST'

// A writing token stream over a memory stream the test keeps.
struct Writer {
    // The last argument true leaves the stream with the caller, as it must for a member. The
    // tokens are declared after the stream and so are destroyed before it.
    Writer() { ShMakeTokenStream(tokens, &stream, true); }
    std::string Text() { return WrittenText(stream); }
    TKRstrstream stream{KRTranscoderUTF8};
    TKRCountedPtr<IShTokenStream> tokens;
};

// A reading token stream over the text.
struct Reader {
    // Members are built in the order of their declaration, so the input is complete when its
    // address goes to the token stream, and it is destroyed after the tokens.
    explicit Reader(const std::string& text) : input(text)
    {
        ShMakeTokenStream(tokens, &*input, true);
    }
    TextInput input;
    TKRCountedPtr<IShTokenStream> tokens;
};

// Copies the array into a vector, which can be compared as a whole and is printed element by
// element when a check fails.
std::vector<int32_t> Values(const TKRArray<int32_t>& array)
{
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        values.push_back(array[i]);
    return values;
}

// Empties the array first, so the given values replace the old contents and do not follow them.
void Fill(TKRArray<int32_t>& array, std::initializer_list<int32_t> values)
{
    array.SetCount(0);
    for (int32_t v : values)
        array.Append(v);
}

// ---- arrays and lists

TEST(ShTokenStreamArrays, TheInlineAndBlockFormsOfAnArrayAreTheGoldenText)
{
    TKRArray<int32_t> three;
    Fill(three, {1, 2, 3});
    TKRArray<int32_t> none;
    // In both forms the count comes first. The block form puts each number on a line of its own,
    // with the closing brace straight after the last one, even when that is the count 0.
    const struct {
        const TKRArray<int32_t>* array;
        bool inBlock;
        const char* text;
    } cases[] = {
        {&three, false, "LIST 3,1,2,3\r\n"},
        {&three, true, "LIST {\r\n3\r\n1\r\n2\r\n3}\r\n"},
        {&none, false, "LIST 0\r\n"},
        {&none, true, "LIST {\r\n0}\r\n"},
    };
    for (const auto& c : cases) {
        Writer w;
        w.tokens->WriteLongArray(kList, *c.array, c.inBlock);
        EXPECT_EQ(w.Text(), c.text);

        Reader r(c.text);
        // The key has to be taken first, because ReadLongArray starts at the count, or at the
        // brace in block form.
        EXPECT_EQ(r.tokens->ReadKey(), kList);
        TKRArray<int32_t> read;
        // Five old elements are more than any case holds, so a reader that only overwrote or
        // appended would leave some nines behind. The array must shrink to three or to none.
        Fill(read, {9, 9, 9, 9, 9});
        EXPECT_TRUE(r.tokens->ReadLongArray(read, c.inBlock)) << c.text;
        EXPECT_EQ(Values(read), Values(*c.array)) << c.text;
    }
}

TEST(ShTokenStreamArrays, BlanksServeAsCommasInTheInlineForm)
{
    // These texts start at the count, so no key is read. The last one has no line end, and the end
    // of the input must close its final number.
    for (const char* text : {" 3 1 2 3\r\n", " 3,1 2,3\r\n", "3, 1, 2, 3"}) {
        Reader r(text);
        TKRArray<int32_t> read;
        EXPECT_TRUE(r.tokens->ReadLongArray(read, false)) << text;
        EXPECT_EQ(Values(read), (std::vector<int32_t>{1, 2, 3})) << text;
    }
}

// A count below zero would size the target to billions of elements, and a count that
// the data cannot hold is as wrong: both are refused before the array changes.
TEST(ShTokenStreamArrays, ACountBelowZeroOrBeyondTheDataIsRefusedBeforeTheArrayIsSized)
{
    for (const char* text : {"-5,1,2", "-1", "{ -2 1 2 }", "1000000,1"}) {
        // The form follows from the text itself: only the one that opens with a brace is read as a
        // block.
        const bool inBlock = text[0] == '{';
        Reader r(text);
        TKRArray<int32_t> read;
        // Gives the array contents that must survive. Had it been resized before the count was
        // checked, 4 and 5 would be gone.
        Fill(read, {4, 5});
        const RaisedError raised = Raised([&] { r.tokens->ReadLongArray(read, inBlock); });
        EXPECT_EQ(raised.code, KRErrBadFormat) << text;
        EXPECT_EQ(Values(read), (std::vector<int32_t>{4, 5})) << text;

        // Uses a new reader, since the failed attempt has already moved the first one. The vector
        // array must apply the same check to its count and stay empty.
        Reader v(text);
        TKRArray<TShVector> vectors;
        EXPECT_EQ(Raised([&] { v.tokens->ReadVectorArray(vectors, inBlock); }).code, KRErrBadFormat)
            << text;
        EXPECT_EQ(vectors.GetCount(), 0u);
    }
}

TEST(ShTokenStreamArrays, VectorsAreWrittenAsXYZAndReadBack)
{
    TKRArray<TShVector> vectors;
    vectors.Append({1.0f, 2.0f, 3.0f});
    vectors.Append({0.5f, -1.0f, 4.0f});
    // The count is that of vectors, not of numbers: 2 is followed by six values. The block form
    // keeps the three parts of a vector on one line.
    const struct {
        bool inBlock;
        const char* text;
    } cases[] = {
        {false, "LIST 2,1,2,3,0.5,-1,4\r\n"},
        {true, "LIST {\r\n2\r\n1,2,3\r\n0.5,-1,4}\r\n"},
    };
    for (const auto& c : cases) {
        Writer w;
        w.tokens->WriteVectorArray(kList, vectors, c.inBlock);
        EXPECT_EQ(w.Text(), c.text);
        Reader r(c.text);
        EXPECT_EQ(r.tokens->ReadKey(), kList);
        TKRArray<TShVector> read;
        EXPECT_TRUE(r.tokens->ReadVectorArray(read, c.inBlock));
        ASSERT_EQ(read.GetCount(), 2u);
        // The numbers can be compared exactly because each of them, such as 0.5 and -1, has an
        // exact binary form.
        EXPECT_EQ(read[1].x, 0.5f);
        EXPECT_EQ(read[1].y, -1.0f);
        EXPECT_EQ(read[1].z, 4.0f);
        EXPECT_EQ(read[0].z, 3.0f);
    }

    Writer one;
    // One call takes three separate numbers and the other a record, but both give the same kind of
    // line.
    one.tokens->WriteVectorToken(kList, 1.5f, 2.0f, -3.0f);
    TShVector record = {7.0f, 8.0f, 9.0f};
    one.tokens->WriteVectorRefToken(kList, record);
    EXPECT_EQ(one.Text(), "LIST 1.5,2,-3\r\nLIST 7,8,9\r\n");
    // Blanks before and after a comma are skipped here, but the comma itself is required, as the
    // next reader shows.
    Reader back(" 1.5, 2 ,-3");
    float xyz[3] = {};
    back.tokens->ReadVector(xyz);
    EXPECT_EQ(xyz[0], 1.5f);
    EXPECT_EQ(xyz[1], 2.0f);
    EXPECT_EQ(xyz[2], -3.0f);
    // A blank alone does not separate the parts of a single vector, unlike in the inline array
    // form. The reader therefore refuses the text at the gap between 1 and 2.
    Reader missing("1 2,3");
    EXPECT_EQ(Raised([&] { missing.tokens->ReadVector(xyz); }).code, KRErrBadFormat);
}

// The caller's list: it hears the count, then reads and writes its elements through the
// token stream it is handed.
class ScriptedList : public IShTokenListReader, public IShTokenListWriter {
public:
    // The cast would turn a negative count into an enormous size, so the token stream has to
    // refuse one before calling. The answer 7 marks the sizing, and the -1 values show elements
    // that were not read.
    KRErr SetCount(int32_t count) override
    {
        counts.push_back(count);
        values.assign(static_cast<size_t>(count), -1);
        return 7;
    }
    // Answers 100 plus the index, so the result of ReadList reveals which element it came from. An
    // index outside the announced count throws from at().
    KRErr ReadElement(IShTokenStream* stream, int32_t index) override
    {
        streams.push_back(stream);
        int32_t value = 0;
        stream->ReadLongValue(&value);
        values.at(static_cast<size_t>(index)) = value;
        return 100 + index;
    }
    // Counts the questions, so the test can tell that the writer asks for the size once and not
    // before each element.
    int32_t GetCount() override
    {
        ++countAsked;
        return static_cast<int32_t>(values.size());
    }
    // Writes the bare number to the underlying stream. Commas, line ends and braces in the golden
    // text therefore come from WriteList and not from the caller.
    void WriteElement(IShTokenStream* stream, int32_t index) override
    {
        streams.push_back(stream);
        stream->GetStream()->WriteLong(values.at(static_cast<size_t>(index)));
    }

    std::vector<int32_t> counts;
    std::vector<int32_t> values;
    std::vector<IShTokenStream*> streams;
    int countAsked = 0;
};

TEST(ShTokenStreamLists, AListIsWrittenAndReadThroughItsCallBacksInBothForms)
{
    // The inline form answers what its last element answered, 100 + 2 = 102 for three elements.
    // The block form answers 0 although its elements gave the same results.
    const struct {
        bool inBlock;
        const char* text;
        KRErr readResult;
    } cases[] = {
        {false, "LIST 3,10,-20,30\r\n", 102},
        {true, "LIST {\r\n3\r\n10\r\n-20\r\n30}\r\n", 0},
    };
    for (const auto& c : cases) {
        ScriptedList out;
        out.values = {10, -20, 30};
        Writer w;
        w.tokens->WriteList(kList, &out, c.inBlock);
        EXPECT_EQ(w.Text(), c.text);
        EXPECT_EQ(out.countAsked, 1);
        ASSERT_EQ(out.streams.size(), 3u);
        // The call back is handed the very token stream the test called, so elements are written
        // at its current position.
        EXPECT_EQ(out.streams[0], w.tokens.Get());

        ScriptedList in;
        Reader r(c.text);
        EXPECT_EQ(r.tokens->ReadKey(), kList);
        EXPECT_EQ(r.tokens->ReadList(&in, c.inBlock), c.readResult) << c.text;
        // The list is sized once, with the whole count, before its elements arrive. The check of
        // values would fail if an index were skipped or repeated.
        EXPECT_EQ(in.counts, std::vector<int32_t>{3});
        EXPECT_EQ(in.values, (std::vector<int32_t>{10, -20, 30}));
        ASSERT_EQ(in.streams.size(), 3u);
        EXPECT_EQ(in.streams[2], r.tokens.Get());
    }

    // No elements: the answer of the sizing.
    ScriptedList empty;
    Reader r(" 0\r\n");
    EXPECT_EQ(r.tokens->ReadList(&empty, false), 7);
    EXPECT_EQ(empty.counts, std::vector<int32_t>{0});

    ScriptedList never;
    // The refusal must come before SetCount is called, which the empty record of counts proves.
    Reader negative(" -3,1,2,3");
    EXPECT_EQ(Raised([&] { negative.tokens->ReadList(&never, false); }).code, KRErrBadFormat);
    EXPECT_TRUE(never.counts.empty()) << "the list was sized from a negative count";
}

// ---- binary text

// The format's rule, from its description: three bytes as one 24-bit little-endian
// number, four characters of six bits plus '0', the least significant first; one or two
// bytes left over give two or three characters.
std::string SixBitText(const std::vector<uint8_t>& bytes)
{
    // Worked example: the bytes FF 00 81 form the number 0x8100FF. Its six-bit parts from the
    // lowest up are 63, 3, 16 and 32, and adding '0' gives the text "o3@P".
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - at);
        uint32_t value = 0;
        for (size_t k = 0; k < n; ++k)
            value |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
        // A leftover group needs one character more than it has bytes: 8 bits fill two characters
        // and 16 bits fill three. A single byte FF gives "o3", with the unused high bits left at
        // zero.
        for (size_t k = 0; k < (n == 3 ? 4 : n + 1); ++k)
            text += static_cast<char>(((value >> (6 * k)) & 0x3F) + '0');
    }
    return text;
}

TEST(ShTokenStreamBinary, RunsOfOneToSevenBytesFollowTheRuleAndReadBack)
{
    // Lengths 1 to 7 meet each possible remainder at least twice: 1, 4 and 7 leave one byte, 2 and
    // 5 leave two, 3 and 6 leave none.
    const std::vector<uint8_t> source = {0xFF, 0x00, 0x81, 0x7E, 0x3C, 0xC3, 0x01};
    for (size_t length = 1; length <= source.size(); ++length) {
        const std::vector<uint8_t> bytes(source.begin(), source.begin() + length);
        SCOPED_TRACE(length);
        Writer w;
        // Starts with rubbish, so the zero expected below must have been written by BeginBinary.
        uint32_t state = 0xDEAD;
        w.tokens->BeginBinary(&state);
        EXPECT_EQ(state, 0u);
        // In two pieces: the state carries the unfinished group.
        const int32_t first = static_cast<int32_t>(length / 2);
        // For length 1 this piece is empty, which must change nothing. For length 5 it holds two
        // bytes, so the second call has to finish the group that this one began.
        w.tokens->WriteBinary(bytes.data(), first, &state);
        w.tokens->WriteBinary(bytes.data() + first, static_cast<int32_t>(length) - first, &state);
        // Must come before the text is taken, because it closes a group that did not reach three
        // bytes. Without it lengths such as 4 would lack their end.
        w.tokens->EndBinary(&state);
        const std::string text = w.Text();
        EXPECT_EQ(text, SixBitText(bytes));

        Reader r(text);
        // Two bytes more than needed, filled with a marker, so that a reader which unpacks a whole
        // group past the requested count is noticed.
        std::vector<uint8_t> read(length + 2, 0xEE);
        uint32_t readState = 0;
        r.tokens->BeginBinary(&readState);
        // Splits the reading after the first byte, mostly in another place than the writing was
        // split, so the two sides need not agree on their pieces. For length 1 the second call
        // reads nothing.
        r.tokens->ReadBinary(read.data(), 1, &readState);
        r.tokens->ReadBinary(read.data() + 1, static_cast<int32_t>(length) - 1, &readState);
        EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + length), bytes);
        EXPECT_EQ(read[length], 0xEE) << "written past the count";
    }
}

// ---- the queries

TEST(ShTokenStreamQueries, TheRawStreamQueryAnswersTheStreamAndLeavesTheCount)
{
    TKRstrstream stream(KRTranscoderUTF8);
    TKRCountedPtr<IShTokenStream> tokens;
    ShMakeTokenStream(tokens, &stream, true);
    // The cast to the concrete class is there to read the reference count, which the interface
    // pointer is not used for.
    auto* object = static_cast<ShTokenStream*>(tokens.Get());
    EXPECT_EQ(object->GetRefCount(), 1u);
    TKRiostream* raw = nullptr;
    // This query hands out a plain pointer without adding a reference, so the caller must not
    // release it. The count therefore stays at 1, while the two queries below each add one.
    EXPECT_EQ(tokens->QueryInterface(IID_ShRawTokenStream, &raw), KRNoErr);
    EXPECT_EQ(raw, &stream);
    EXPECT_EQ(object->GetRefCount(), 1u);

    TKRCountedPtr<IShTokenStream> again;
    EXPECT_EQ(tokens->QueryInterface(IID_IShTokenStream, &again), KRNoErr);
    EXPECT_EQ(again.Get(), tokens.Get());
    EXPECT_EQ(object->GetRefCount(), 2u);
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(tokens->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    // The cast goes through the counted base on purpose: the identity is the IKRUnknown of that
    // base, and the comparison has to name the same one.
    EXPECT_EQ(identity.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(object)));
    EXPECT_EQ(object->GetRefCount(), 3u);

    // An unknown identifier releases what the slot held.
    const KRInterfaceId other =
        KRMakeInterfaceId(0x12345678, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA);
    // The slot still holds the reference from the query before. Letting go of it takes the count
    // from 3 to 2, even though the query fails.
    EXPECT_EQ(tokens->QueryInterface(other, &identity), KRErrNoInterface);
    EXPECT_EQ(identity.Get(), nullptr);
    EXPECT_EQ(object->GetRefCount(), 2u);
}

TEST(ShTokenStreamQueries, WithoutAStreamTheRawStreamQueryLeavesTheSlotEmpty)
{
    TKRCountedPtr<IShTokenStream> tokens;
    ShMakeTokenStream(tokens, nullptr, false);
    TKRstrstream someStream(KRTranscoderUTF8);
    // Starts out pointing at a real stream, so the null expected afterwards shows that the failing
    // query cleared the slot.
    TKRiostream* raw = &someStream;
    EXPECT_EQ(tokens->QueryInterface(IID_ShRawTokenStream, &raw), KRErrNoInterface);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(tokens->GetStream(), nullptr);
}

// ---- without a stream

TEST(ShTokenStreamWithoutStream, EveryOperationWithALineRaisesItsLine)
{
    TKRCountedPtr<IShTokenStream> t;
    ShMakeTokenStream(t, nullptr, false);
    char buffer[256];
    TKRPoint point;
    TKRRect rect;
    TKRString255 text;
    TKRArray<int32_t> longs;
    TKRArray<TShVector> vectors;
    int16_t shorts[2] = {};
    int32_t ints[2] = {};
    float floats[2] = {};
    ScriptedList list;
    // Pairs each operation with the line number its error must carry. The long and vector arrays
    // share a number, 225 for reading and 412 for writing, so two entries repeat.
    const struct {
        int32_t line;
        std::function<void()> call;
    } cases[] = {
        {76, [&] { t->ReadBeginBlock(); }},
        {82, [&] { t->ReadEndBlock(); }},
        {88, [&] { t->ReadRawToken(buffer); }},
        {94, [&] { t->KeyFromString("abcd"); }},
        {110, [&] { t->SkipBlock(true); }},
        {116, [&] { t->SkipValue(); }},
        {122, [&] { t->ReadChar(); }},
        {128, [&] { t->ReadShort(); }},
        {134, [&] { t->ReadLong(); }},
        {140, [&] { t->ReadUChar(); }},
        {146, [&] { t->ReadUShort(); }},
        {152, [&] { t->ReadULong(); }},
        {158, [&] { t->ReadFloat(); }},
        {164, [&] { t->ReadDouble(); }},
        {170, [&] { t->ReadKeyValue(); }},
        {176, [&] { t->ReadUInt(); }},
        {182, [&] { t->ReadBool(); }},
        {188, [&] { t->ReadPoint(point); }},
        {194, [&] { t->ReadRect(rect); }},
        {200, [&] { t->ReadShortList(2, shorts); }},
        {225, [&] { t->ReadLongArray(longs, true); }},
        {206, [&] { t->ReadLongList(2, ints); }},
        {212, [&] { t->ReadFloatList(2, floats); }},
        {218, [&] { t->ReadString(text); }},
        {225, [&] { t->ReadVectorArray(vectors, false); }},
        {264, [&] { t->ReadList(&list, false); }},
        {293, [&] { t->WriteBeginBlock(kList); }},
        {303, [&] { t->WriteEndBlock(); }},
        {309, [&] { t->WriteKeyToken(kList, kList); }},
        {315, [&] { t->WriteCharToken(kList, 1); }},
        {321, [&] { t->WriteShortToken(kList, 1); }},
        {327, [&] { t->WriteLongToken(kList, 1); }},
        {333, [&] { t->WriteUCharToken(kList, 1); }},
        {339, [&] { t->WriteUShortToken(kList, 1); }},
        {345, [&] { t->WriteULongToken(kList, 1); }},
        {351, [&] { t->WriteFloatToken(kList, 1); }},
        {357, [&] { t->WriteDoubleToken(kList, 1); }},
        {363, [&] { t->WriteUIntToken(kList, 1); }},
        {369, [&] { t->WriteBoolToken(kList, true); }},
        {375, [&] { t->WritePointToken(kList, point); }},
        {381, [&] { t->WriteRectToken(kList, rect); }},
        {412, [&] { t->WriteLongArray(kList, longs, false); }},
        {387, [&] { t->WriteLongListToken(kList, 2, ints); }},
        {393, [&] { t->WriteShortListToken(kList, 2, shorts); }},
        {399, [&] { t->WriteFloatListToken(0, 2, floats); }},
        {405, [&] { t->WriteStringToken(kList, text); }},
        {412, [&] { t->WriteVectorArray(kList, vectors, true); }},
        {463, [&] { t->WriteList(kList, &list, true); }},
    };
    // Raised runs the call and hands back the error it threw, so one failing entry does not stop
    // the others. Code, line and source are compared, which makes the numbers in the table part of
    // the checked behaviour.
    for (const auto& c : cases) {
        const RaisedError raised = Raised(c.call);
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(raised.source, "comsupport/sharedimplementation/ShTokenStream") << c.line;
    }
    // The list entries must fail before their call backs are used, so the list was not sized.
    EXPECT_TRUE(list.counts.empty());
}

TEST(ShTokenStreamWithoutStream, StatusOperationsAnswerOne)
{
    TKRCountedPtr<IShTokenStream> t;
    ShMakeTokenStream(t, nullptr, false);
    uint32_t key = 0;
    int32_t value = 0;
    float f[9] = {};
    int16_t s[2] = {};
    char buffer[256];
    // These operations report a missing stream through their result. If one of them raised
    // instead, the exception would leave the loop and fail the test.
    const std::vector<std::function<KRErr()>> calls = {
        [&] { return t->TryKeyFromString("abcd", &key); },
        [&] { return t->TryReadBeginBlock(); },
        [&] { return t->TryReadEndBlock(); },
        [&] { return t->ReadLongValue(&value); },
        [&] { return t->ReadFloatValue(f); },
        [&] { return t->ReadFloatPairValue(f, f + 1); },
        [&] { return t->ReadFloatTripleValue(f, f + 1, f + 2); },
        [&] { return t->ReadShortValues(2, s); },
        [&] { return t->ReadLongValues(1, &value); },
        [&] { return t->ReadStringValue(buffer); },
        [&] { return t->ReadFloatValues(2, f); },
        [&] { return t->ReadMatrixValue(f); },
        [&] { return t->TryReadVector(f); },
        [&] { return t->TryReadFloatTriple(f); },
        [&] { return t->WriteIndent(); },
        [&] { return t->WriteKey(kList); },
        [&] { return t->TryWriteBeginBlock(kList); },
        [&] { return t->TryWriteEndBlock(); },
        [&] { return t->WriteOpenBrace(); },
        [&] { return t->WriteLongValue(1); },
        [&] { return t->WriteFloatValue(1); },
        [&] { return t->WriteFloatPairValue(1, 2); },
        [&] { return t->WriteFloatTripleValue(1, 2, 3); },
        [&] { return t->WriteShortValues(2, s); },
        [&] { return t->WriteLongValues(1, &value); },
        [&] { return t->WriteQuotedText("x"); },
        [&] { return t->WriteFloatValues(2, f); },
        [&] { return t->WriteMatrixValue(f); },
        [&] { return t->EnableIndentation(); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), 1) << "call " << i;
    // Cleared first, so the four spaces must have been stored by the failing call itself.
    key = 0;
    EXPECT_EQ(t->TryReadKey(&key), 1);
    EXPECT_EQ(key, 0x20202020u) << "four spaces when the key cannot be read";
    // A count of zero succeeds before the stream is looked at.
    EXPECT_EQ(t->ReadShortValues(0, nullptr), 0);
    // A negative count is treated like zero when writing, and the null pointer is not followed in
    // either call.
    EXPECT_EQ(t->WriteLongValues(-1, nullptr), 0);
    // The binary operations do nothing.
    uint32_t state = 0x55;
    // With a stream this call sets the state to zero. Without one the old value must remain, which
    // the marker 0x55 shows.
    t->BeginBinary(&state);
    EXPECT_EQ(state, 0x55u);
    // Those that need a stream and have no line of their own raise too.
    EXPECT_EQ(Raised([&] { t->ReadKey(); }).code, KRErrBadParameter);
    // Only the error code is compared here, since no line number is promised for these operations.
    EXPECT_EQ(Raised([&] { t->ReadFloatDirect(); }).code, KRErrBadParameter);
    EXPECT_EQ(Raised([&] { t->GetStreamAttachment(); }).code, KRErrBadParameter);
}

// ---- counted values and single separators

TEST(ShTokenStreamValues, CountedValuesTakeTheVeryNextByteAndPairsTakeBlanks)
{
    Reader shorts("1,-2,3");
    int16_t s[3] = {};
    EXPECT_EQ(shorts.tokens->ReadShortValues(3, s), 0);
    EXPECT_EQ(s[1], -2);
    EXPECT_EQ(s[2], 3);

    // The blank stands where the comma should be, so reading stops after the first number. The
    // second target keeps its 9, which means a caller may find its values partly filled after a
    // result of 1.
    Reader floats("1.5 ,2.5");
    float f[2] = {9.0f, 9.0f};
    EXPECT_EQ(floats.tokens->ReadFloatValues(2, f), 1);
    EXPECT_EQ(f[0], 1.5f) << "the value before the blank is kept";
    EXPECT_EQ(f[1], 9.0f);

    // The separator is right but no number follows it, and the call reports this with 1 instead of
    // raising.
    Reader notANumber("1,x");
    int32_t l[2] = {};
    EXPECT_EQ(notANumber.tokens->ReadLongValues(2, l), 1);

    Reader pair("1.5 , 2.5");
    float first = 0, second = 0;
    EXPECT_EQ(pair.tokens->ReadFloatPairValue(&first, &second), 0);
    EXPECT_EQ(first, 1.5f);
    EXPECT_EQ(second, 2.5f);
    Reader triple("1 ,2 , 3");
    float t[3] = {};
    EXPECT_EQ(triple.tokens->ReadFloatTripleValue(t, t + 1, t + 2), 0);
    EXPECT_EQ(t[2], 3.0f);
    // Only a comma separates the two numbers; blanks are skipped, but a semicolon is refused with
    // the status 1.
    Reader wrong("1;2");
    EXPECT_EQ(wrong.tokens->ReadFloatPairValue(&first, &second), 1);

    Writer w;
    const int16_t values[] = {4, -5, 6};
    EXPECT_EQ(w.tokens->WriteShortValues(3, values), 0);
    EXPECT_EQ(w.tokens->WriteFloatPairValue(0.5f, 2.0f), 0);
    // The inner quote is written with a backslash before it. Unlike the two value lists above, the
    // quoted text gets no line end after it.
    EXPECT_EQ(w.tokens->WriteQuotedText("a\"b"), 0);
    EXPECT_EQ(w.Text(), "4,-5,6\r\n0.5,2\r\n\"a\\\"b\"");
}

TEST(ShTokenStreamValues, KeysAndBlocksForwardToTheTokenText)
{
    Writer w;
    w.tokens->WriteBeginBlock(kList);
    w.tokens->WriteLongToken(0x56414C55, -7);                    // 'VALU'
    w.tokens->WriteStringToken(0x4E414D45, TKRString255("x y")); // 'NAME'
    w.tokens->WriteEndBlock();
    EXPECT_EQ(w.Text(), "LIST {\r\nVALU -7\r\nNAME \"x y\"\r\n}\r\n");

    // Reads the text that was just written, so the calls have to follow its order: key, opening
    // brace, each key with its value, closing brace.
    Reader r(w.Text());
    uint32_t key = 0;
    EXPECT_EQ(r.tokens->TryReadKey(&key), 0);
    EXPECT_EQ(key, kList);
    r.tokens->ReadBeginBlock();
    EXPECT_EQ(r.tokens->ReadKey(), 0x56414C55u);
    EXPECT_EQ(r.tokens->ReadLong(), -7);
    EXPECT_EQ(r.tokens->ReadKey(), 0x4E414D45u);
    char word[256];
    EXPECT_EQ(r.tokens->ReadStringValue(word), 0);
    EXPECT_STREQ(word, "x y");
    r.tokens->ReadEndBlock();
    // At the end of the input the two key readers differ: ReadKey answers all bits set, while
    // TryReadKey answers status 1 and stores four spaces.
    EXPECT_EQ(r.tokens->ReadKey(), 0xFFFFFFFFu) << "nothing left to read";
    EXPECT_EQ(r.tokens->TryReadKey(&key), 1);
    EXPECT_EQ(key, 0x20202020u);
}

// ---- who owns the stream

class WatchedStream : public TKRstrstream {
public:
    // The flag belongs to the test and is written by the destructor, so it has to be declared
    // before the stream and outlive it.
    explicit WatchedStream(bool* deleted) : TKRstrstream(KRTranscoderUTF8), fDeleted(deleted) {}
    ~WatchedStream() override { *fDeleted = true; }

private:
    bool* fDeleted;
};

TEST(ShTokenStreamOwnership, TheLastReleaseDeletesAnOwnedStreamAndKeepsABorrowedOne)
{
    bool borrowedDeleted = false;
    WatchedStream borrowed(&borrowedDeleted);
    {
        TKRCountedPtr<IShTokenStream> tokens;
        // The stream lives on the stack, so it must be passed as borrowed. The inner block ends
        // the only reference, which makes this the last release while the stream still exists.
        ShMakeTokenStream(tokens, &borrowed, true);
        tokens->WriteLongValue(5);
    }
    EXPECT_FALSE(borrowedDeleted);
    EXPECT_EQ(WrittenText(borrowed), "5\r\n") << "the stream is still usable";

    bool ownedDeleted = false;
    TKRCountedPtr<IShTokenStream> owner;
    // With false the token stream takes over the new stream, and the test does not delete it.
    ShMakeTokenStream(owner, new WatchedStream(&ownedDeleted), false);
    // Built from a raw pointer, this one adds its own reference. Clearing owner then leaves one,
    // and the stream goes only when second is cleared too.
    TKRCountedPtr<IShTokenStream> second(owner.Get());
    owner = nullptr;
    EXPECT_FALSE(ownedDeleted) << "one reference is left";
    second = nullptr;
    EXPECT_TRUE(ownedDeleted);
}

} // namespace shtokenstreamtest
