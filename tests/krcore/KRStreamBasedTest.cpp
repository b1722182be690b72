#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KRArray.h"
#include "KRMemMgr.h"
#include "KRStreamBased.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace {

constexpr uint32_t Key(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// A root class with two entries and a subclass with a rectangle, a contained object
// and a list: the usual shape of the system's stream-based classes.
class Shape : public TKRStreamBased {
public:
    int32_t size = 0;
    TKRString255 name;
    std::vector<uint32_t> keysSeen;

    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        keysSeen.push_back(key);
        switch (key) {
        case Key("Size"):
            size = KRReadTokenLong(stream);
            break;
        case Key("Name"):
            name = KRReadTokenWord(stream);
            break;
        default:
            TKRStreamBased::ReadToken(key, stream);
        }
    }
    void WriteTokens(TKRiostream& stream) override
    {
        TKRStreamBased::WriteTokens(stream);
        KRWriteLongToken(stream, Key("Size"), size);
        KRWriteQuotedToken(stream, Key("Name"), name, false);
    }
    uint32_t GetSectionKey() override { return Key("Shap"); }
};

class Frame : public Shape {
public:
    TKRRect bounds{0, 0, 0, 0};
    Shape child;
    TKRArray<int32_t> items;
    std::vector<std::pair<uint32_t, int32_t>> listed;

    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        switch (key) {
        case Key("Bnds"):
            bounds = KRReadTokenRect(stream);
            break;
        case Key("Chld"):
            child.ReadBlock(stream);
            break;
        case Key("Itms"):
            ReadTokenList(Key("Item"), stream, this);
            break;
        default:
            Shape::ReadToken(key, stream);
        }
    }
    void ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue) override
    {
        EXPECT_EQ(this, userValue);
        listed.emplace_back(key, KRReadTokenLong(stream));
    }
    void WriteTokens(TKRiostream& stream) override
    {
        Shape::WriteTokens(stream);
        KRWriteRectToken(stream, Key("Bnds"), bounds);
        KRWriteStreamBasedBlock(child, stream, Key("Chld"));
        WriteTokenList(Key("Itms"), stream, items);
    }
    void WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                           uint32_t index) override
    {
        EXPECT_EQ(&items, list);
        EXPECT_EQ(Key("Itms"), key);
        KRWriteLongToken(stream, Key("Item"), items[index]);
    }
    uint32_t GetSectionKey() override { return Key("Fram"); }
};

const char kFrameText[] = "Fram {\r\n"
                          "Size 12\r\n"
                          "Name \"big \\\"one\\\"\"\r\n"
                          "Bnds 2,1,4,3\r\n"
                          "Chld {\r\n"
                          "Size -5\r\n"
                          "Name \"\"\r\n"
                          "}\r\n"
                          "Itms {\r\n"
                          "Item 7\r\n"
                          "Item 8\r\n"
                          "}\r\n"
                          "}\r\n";

void FillFrame(Frame& f)
{
    f.size = 12;
    f.name = "big \"one\"";
    f.bounds = TKRRect(1, 2, 3, 4);
    f.child.size = -5;
    f.items.Append(7);
    f.items.Append(8);
}

TEST(KRStreamBased, WritesBaseClassEntriesFirst)
{
    Frame f;
    FillFrame(f);
    TKRstrstream out(KRTranscoderUTF8);
    f.WriteBlock(out);
    EXPECT_EQ(kFrameText, WrittenText(out));
}

TEST(KRStreamBased, ReadsWhatItWrote)
{
    TextInput in(kFrameText);
    Frame f;
    KRReadStreamBasedToken(f, *in);
    EXPECT_EQ(12, f.size);
    EXPECT_STREQ("big \"one\"", f.name.GetCString());
    EXPECT_EQ(TKRRect(1, 2, 3, 4), f.bounds);
    EXPECT_EQ(-5, f.child.size);
    EXPECT_STREQ("", f.child.name.GetCString());
    std::vector<std::pair<uint32_t, int32_t>> listed = {{Key("Item"), 7}, {Key("Item"), 8}};
    EXPECT_EQ(listed, f.listed);
    EXPECT_EQ("\r\n", in.Rest());
}

TEST(KRStreamBased, EntriesInAnyOrderAndUnknownKeysSkipped)
{
    TextInput in(" {\r\nBnds 2,1,4,3\r\n"
                 "Xtra {\r\nA { B { C 1 } D \"}\" }\r\n$00000002\r{}$\r\n}\r\n"
                 "Size 3\r\n}\r\nNext");
    Frame f;
    TKRTokenSkipStatus outer(true);
    f.ReadBlock(*in);
    EXPECT_TRUE(outer.WasClean()); // the inner status put the outer flag back
    outer.Restore();
    EXPECT_EQ(TKRRect(1, 2, 3, 4), f.bounds);
    EXPECT_EQ(3, f.size);
    // The subclass's own keys do not reach the base class.
    EXPECT_EQ((std::vector<uint32_t>{Key("Xtra"), Key("Size")}), f.keysSeen);
    EXPECT_EQ("\r\nNext", in.Rest());
}

TEST(KRStreamBased, KeyWithoutValueAtTheEndOfABlock)
{
    TextInput in(" {\r\nSize 4\r\nLone\r\n}\r\nSize 9\r\n");
    Shape s;
    s.ReadBlock(*in);
    EXPECT_EQ(4, s.size);
    EXPECT_EQ("\r\nSize 9\r\n", in.Rest());
}

TEST(KRStreamBased, EmptyBlockCallsReadTokenNever)
{
    TextInput in(" {}");
    Shape s;
    s.ReadBlock(*in);
    EXPECT_TRUE(s.keysSeen.empty());
}

TEST(KRStreamBased, ReadAllReadsToTheEnd)
{
    TextInput in("# settings\r\nSize 5\r\nOther \"x\"\r\nName \"n\" ");
    Shape s;
    s.ReadAll(*in);
    EXPECT_EQ(5, s.size);
    EXPECT_STREQ("n", s.name.GetCString());
    TextInput empty("");
    Shape t;
    t.ReadAll(*empty);
    EXPECT_TRUE(t.keysSeen.empty());
}

class Lister : public TKRStreamBased {
public:
    std::vector<uint32_t> keys;
    void ReadIndexedToken(uint32_t key, TKRiostream& stream, void*) override
    {
        keys.push_back(key);
        KRSkipTokenValue(stream);
    }
    void WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                           uint32_t index) override
    {
        EXPECT_EQ(nullptr, list);
        KRWriteULongToken(stream, key, index);
    }
};

TEST(KRStreamBased, ReadTokenListByKeyAndWildcard)
{
    const char text[] = " {\r\nItem 1\r\nOthr { x }\r\nItem 2\r\n}";
    {
        TextInput in(text);
        Lister l;
        l.ReadTokenList(KRTokenWildcardKey, *in, nullptr);
        EXPECT_EQ((std::vector<uint32_t>{Key("Item"), Key("Othr"), Key("Item")}), l.keys);
    }
    {
        TextInput in(text);
        Lister l;
        l.ReadTokenList(Key("Item"), *in, nullptr);
        EXPECT_EQ((std::vector<uint32_t>{Key("Item"), Key("Item")}), l.keys);
        EXPECT_EQ("", in.Rest());
    }
}

TEST(KRStreamBased, WriteListsAndDefaultSection)
{
    Lister l;
    TKRstrstream out(KRTranscoderUTF8);
    TKRArray<int32_t> none;
    l.WriteTokenList(Key("Chld"), out, none);
    l.WriteTokenListN(Key("Nums"), out, 2);
    l.WriteBlock(out);
    EXPECT_EQ("Chld {\r\n}\r\nNums {\r\nNums 0\r\nNums 1\r\n}\r\n@@@@ {\r\n}\r\n",
              WrittenText(out));
}

TEST(KRStreamBased, SkipStatusNestsAndRestores)
{
    EXPECT_TRUE(TKRTokenSkipStatus::GetSkipUnknown());
    TKRTokenSkipStatus outer(false);
    EXPECT_FALSE(TKRTokenSkipStatus::GetSkipUnknown());
    {
        TKRTokenSkipStatus inner(true);
        EXPECT_TRUE(TKRTokenSkipStatus::GetSkipUnknown());
        TextInput in(" 5 ");
        Shape().TKRStreamBased::ReadToken(Key("What"), *in);
        EXPECT_EQ(" ", in.Rest());
        EXPECT_FALSE(inner.WasClean());
        inner.Restore();
        EXPECT_FALSE(inner.WasClean());
        inner.Restore(); // a second end changes nothing
    }
    EXPECT_FALSE(TKRTokenSkipStatus::GetSkipUnknown());
    EXPECT_TRUE(outer.WasClean());
    // With the switch off the value stays in the stream.
    TextInput in(" 5");
    Shape().TKRStreamBased::ReadToken(Key("What"), *in);
    EXPECT_EQ(" 5", in.Rest());
    EXPECT_FALSE(outer.WasClean());
    outer.Restore();
    EXPECT_TRUE(TKRTokenSkipStatus::GetSkipUnknown());
    EXPECT_FALSE(TKRTokenSkipStatus::GetUnknownMet());
}

struct BlockError {
    const char* name;
    std::string text;
    KRErr code;
};

TEST(KRStreamBased, MalformedBlocksRaiseAndRestoreTheStatus)
{
    const KRErr eof = KRErrEndOfFile, bad = KRErrBadFormat;
    const BlockError cases[] = {
        {"no opening brace", " Size 1 }", bad},
        {"block without a key", " { { Size 1 } }", bad},
        {"end inside the block", " { Size 1\r\n", eof},
        {"end inside a nested block", " { Chld { Size 1 ", eof},
        {"end after a key", " { Size", eof},
        {"list without its brace", " { Itms Item 1 }", bad},
        {"list block without a key", " { Itms { { } } }", bad},
        {"bad rectangle", " { Bnds 1;2 }", bad},
        {"truncated string", " { Name \"abc", eof},
        {"empty text", "", eof},
    };
    for (const BlockError& c : cases) {
        TextInput in(c.text);
        Frame f;
        RaisedError raised = Raised([&] { f.ReadBlock(*in); });
        EXPECT_EQ(c.code, raised.code) << c.name;
        EXPECT_TRUE(TKRTokenSkipStatus::GetSkipUnknown()) << c.name;
        EXPECT_FALSE(TKRTokenSkipStatus::GetUnknownMet()) << c.name;
    }
    const BlockError top[] = {
        {"stray closing brace", "Size 1\r\n}\r\n", bad},
        {"stray opening brace", "{ Size 1 }", bad},
        {"end inside a value block", "Chld { Size 1", eof},
    };
    for (const BlockError& c : top) {
        TextInput in(c.text);
        Frame f;
        EXPECT_EQ(c.code, Raised([&] { f.ReadAll(*in); }).code) << c.name;
        EXPECT_FALSE(TKRTokenSkipStatus::GetUnknownMet()) << c.name;
    }
    TextInput nothing("  ");
    Frame f;
    RaisedError raised = Raised([&] { KRReadStreamBasedToken(f, *nothing); });
    EXPECT_EQ(eof, raised.code);
    EXPECT_EQ("", raised.source);
}

// ---- mutated texts

// Bytes that mean something to the tokenizer, and a few that do not.
const char kInteresting[] = "{}\"\\\x01$#,\r\n \t0123456789ABCDEF-.'*@Zz\x80\xFF";

std::string Mutate(const std::string& golden, std::mt19937& random)
{
    std::string text = golden;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        size_t at = random() % text.size();
        char byte = kInteresting[random() % (sizeof kInteresting - 1)];
        switch (random() % 6) {
        case 0:
            text.erase(at, 1);
            break;
        case 1:
            text.insert(at, 1, byte);
            break;
        case 2:
            text[at] = byte;
            break;
        case 3:
            text.resize(at);
            break;
        case 4:
            text.insert(at, text.substr(at, random() % 40));
            break;
        default:
            // A binary block whose length is anything at all.
            text.insert(at, "$" + std::string(1, "0F7"[random() % 3]) + "FFFFFF" +
                                std::string(1, "0E"[random() % 2]) + "\r");
            break;
        }
    }
    return text;
}

bool ExpectedCode(KRErr code)
{
    return code == 0 || code == KRErrBadFormat || code == KRErrEndOfFile ||
           code == KRErrBadParameter;
}

TEST(KRStreamBased, MutatedTextsNeverCrashOrHang)
{
    std::string hexAndSixBit = "Pixl 00FF10\r\nMORE 20\r\nSix Q9fH\r\n";
    const std::string records = "Wind {\r\nWndT 4\r\nClos 1\r\nRLim 1,2,3,4\r\nTitl \"T\"\r\n}\r\n"
                                "Styl {\r\nFace 1\r\nLogS 12\r\nFntN \"F\"\r\nUISt 3\r\n}\r\n"
                                "Colr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n";
    const std::string goldens[] = {kFrameText, std::string(kFrameText) + hexAndSixBit, records};
    std::mt19937 random(20261215);
    int raised = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string text = Mutate(goldens[round % 3], random);
        // The whole object.
        {
            TextInput in(text);
            Frame f;
            RaisedError r = Raised([&] {
                KRReadStreamBasedToken(f, *in);
                f.ReadAll(*in);
            });
            ASSERT_TRUE(ExpectedCode(r.code)) << std::hex << r.code << " for " << text;
            raised += r.code != 0;
            ASSERT_TRUE(TKRTokenSkipStatus::GetSkipUnknown());
            ASSERT_FALSE(TKRTokenSkipStatus::GetUnknownMet());
        }
        // The record handlers, each after its key.
        {
            TextInput in(text);
            RaisedError r = Raised([&] {
                TKRWindowInfo info;
                TKRTextStyle style;
                TKRColorRGB16 colour{0, 0, 0};
                KRReadTokenKey(*in);
                KRReadWindowInfoToken(*in, info);
                KRReadTokenKey(*in);
                KRReadTextStyleToken(*in, style);
                KRReadTokenKey(*in);
                KRReadRGBColorToken(*in, colour);
            });
            ASSERT_TRUE(ExpectedCode(r.code)) << std::hex << r.code << " for " << text;
        }
        // The value-level readers from a few bytes in.
        for (int op = 0; op < 6; ++op) {
            TextInput in(text.substr(text.size() > 5 ? 5 : 0));
            RaisedError r = Raised([&] {
                switch (op) {
                case 0:
                    for (int i = 0; i < 50; ++i)
                        KRSkipTokenValue(*in);
                    break;
                case 1: {
                    uint8_t* captured = nullptr;
                    int32_t length = 0;
                    KRReadBlockAsText(*in, &captured, &length);
                    KRFree(captured);
                    break;
                }
                case 2: {
                    TKRstrstream copy(KRTranscoderUTF8);
                    KRReadBlockIntoStream(*in, copy, nullptr);
                    break;
                }
                case 3: {
                    uint8_t bytes[70];
                    KRReadHexLines(*in, 70, bytes);
                    break;
                }
                case 4: {
                    uint8_t bytes[16];
                    uint32_t state = 0;
                    KRReadSixBitBytes(*in, bytes, 16, state);
                    KRReadBytes(*in, bytes, 16, false);
                    break;
                }
                default: {
                    TKRDynamicString s;
                    for (int i = 0; i < 20; ++i) {
                        KRReadTokenKey(*in);
                        KRReadQuotedString(*in, s, false);
                    }
                    break;
                }
                }
            });
            ASSERT_TRUE(ExpectedCode(r.code)) << op << ": " << std::hex << r.code;
        }
    }
    // The mutations do reach the error paths.
    EXPECT_GT(raised, 1000);
}

} // namespace
