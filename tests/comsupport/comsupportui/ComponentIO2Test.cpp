#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "comsupportui/ComponentIO2.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Settings of a component: one value, every key it was handed.
class Settings : public TComponentIOStreamBased {
public:
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        keys.push_back(key);
        if (key == FourCC("Valu"))
            value = KRReadTokenLong(stream);
        else
            TKRStreamBased::ReadToken(key, stream);
    }
    void WriteTokens(TKRiostream& stream) override
    {
        KRWriteLongToken(stream, FourCC("Valu"), value);
    }
    uint32_t GetSectionKey() override { return FourCC("Objc"); }

    int32_t value = 0;
    std::vector<uint32_t> keys;
};

// Reads back what was written under its key: the object's block when there is one.
class Holder : public TComponentIOStreamBased {
public:
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        keys.push_back(key);
        if (key != FourCC("Objc")) {
            TKRStreamBased::ReadToken(key, stream);
            return;
        }
        KRReadBeginBlock(stream);
        TComponentIOStreamBased::ReadAll(object, stream);
    }
    Settings object;
    std::vector<uint32_t> keys;
};

std::string Written(TKRStreamBased* object)
{
    TKRstrstream stream(KRTranscoderUTF8);
    KRWriteOptionalStreamBasedBlock(stream, FourCC("Optn"), object);
    return std::string(reinterpret_cast<const char*>(stream.GetStart()),
                       static_cast<size_t>(stream.GetOffset()));
}

// The skip switch and the unknown-key flag, as every reader must leave them.
struct SkipSwitches {
    bool skip = TKRTokenSkipStatus::GetSkipUnknown();
    bool met = TKRTokenSkipStatus::GetUnknownMet();
    bool operator==(const SkipSwitches& o) const { return skip == o.skip && met == o.met; }
};

} // namespace

TEST(ComponentKeywordStreams, AnObjectIsWrittenNestedInItsKeysBlockAndNoneAsAnEmptyVoidBlock)
{
    Settings settings;
    settings.value = -42;
    EXPECT_EQ(Written(&settings), "Optn {\r\nObjc {\r\nValu -42\r\n}\r\n}\r\n");
    EXPECT_EQ(Written(nullptr), "Optn {\r\nvoid {\r\n}\r\n}\r\n");
}

TEST(ComponentKeywordStreams, WhatWasWrittenReadsBackThroughTheValueBlock)
{
    Settings settings;
    settings.value = 1234;
    std::string text = Written(&settings);
    Holder holder;
    TKRstrstreamFromBuffer with(&text[0], static_cast<int32_t>(text.size()), KRTranscoderUTF8, 1);
    TComponentIOStreamBased::ReadValueBlock(holder, with);
    EXPECT_EQ(holder.object.value, 1234);
    EXPECT_EQ(holder.keys, std::vector<uint32_t>{FourCC("Objc")});
    // Up to the closing brace, the line end after it left.
    EXPECT_EQ(with.Tell(), static_cast<int32_t>(text.size()) - 2);

    // Without an object the 'void' block is passed over and the holder keeps its own.
    text = Written(nullptr);
    Holder empty;
    empty.object.value = 5;
    TKRstrstreamFromBuffer without(&text[0], static_cast<int32_t>(text.size()), KRTranscoderUTF8,
                                   1);
    TComponentIOStreamBased::ReadValueBlock(empty, without);
    EXPECT_EQ(empty.keys, std::vector<uint32_t>{FourCC("void")});
    EXPECT_EQ(empty.object.value, 5);
    EXPECT_EQ(without.Tell(), static_cast<int32_t>(text.size()) - 2);
}

TEST(ComponentKeywordStreams, UnknownEntriesWithValuesOrBlocksAreSkippedAndTheBlockGoesOn)
{
    std::string text = "Objc {\r\nJunk 12\r\nNest {\r\nDeep { A 1 B { C 2 } }\r\n}\r\n"
                       "Word \"a } b\"\r\nValu 7\r\n}\r\nAftr 1\r\n";
    Settings settings;
    TKRstrstreamFromBuffer stream(&text[0], static_cast<int32_t>(text.size()), KRTranscoderUTF8, 1);
    TComponentIOStreamBased::ReadValueBlock(settings, stream);
    EXPECT_EQ(settings.value, 7);
    EXPECT_EQ(settings.keys, (std::vector<uint32_t>{FourCC("Junk"), FourCC("Nest"), FourCC("Word"),
                                                    FourCC("Valu")}));
    // The closing brace of the block is the last thing read.
    char token[KRTokenBufferSize];
    ASSERT_EQ(KRReadRawToken(stream, token, false), KRNoErr);
    EXPECT_STREQ(token, "Aftr");

    // The block reader tells whether every key was known.
    std::string known = "Valu 3 }";
    Settings clean;
    TKRstrstreamFromBuffer one(&known[0], static_cast<int32_t>(known.size()), KRTranscoderUTF8, 1);
    EXPECT_TRUE(TComponentIOStreamBased::ReadAll(clean, one));
    std::string unknown = "What 3 }";
    TKRstrstreamFromBuffer other(&unknown[0], static_cast<int32_t>(unknown.size()),
                                 KRTranscoderUTF8, 1);
    EXPECT_FALSE(TComponentIOStreamBased::ReadAll(clean, other));
}

TEST(ComponentKeywordStreams, OneTokenBetweenTheKeyAndTheBraceIsPassedOver)
{
    std::string text = "Objc 'void' {\r\nValu 3\r\n}\r\n";
    Settings settings;
    TKRstrstreamFromBuffer stream(&text[0], static_cast<int32_t>(text.size()), KRTranscoderUTF8, 1);
    TComponentIOStreamBased::ReadValueBlock(settings, stream);
    EXPECT_EQ(settings.value, 3);
}

TEST(ComponentKeywordStreams, MalformedBlocksRaiseAndLeaveTheSkipSwitchesAsTheyWere)
{
    struct Case {
        const char* text;
        KRErr code;
        bool checkWhere;
        const char* source; // null: none
        int32_t line;
    } cases[] = {
        // A brace where a key should stand.
        {"Objc {\r\nValu 1\r\n{\r\n}\r\n}\r\n", KRErrBadFormat, true, nullptr, 0},
        // The data ends inside the block.
        {"Objc {\r\nValu 1\r\n", KRErrEndOfFile, true, "comsupport/comsupportui/ComponentIO2", 828},
        {"Objc {", KRErrEndOfFile, true, "comsupport/comsupportui/ComponentIO2", 828},
        // The key, or the token after it, is missing.
        {"", KRErrEndOfFile, true, nullptr, 0},
        {"Objc", KRErrEndOfFile, true, nullptr, 0},
        // The token after the passed-over one is no brace: the core's block reader says so.
        {"Objc one two {\r\n}\r\n", KRErrBadFormat, false, nullptr, 0},
    };
    // A caller's own skip status stands around every case.
    TKRTokenSkipStatus outer(false);
    for (const Case& k : cases) {
        const SkipSwitches before;
        Settings settings;
        std::string text = k.text;
        TKRstrstreamFromBuffer stream(text.empty() ? nullptr : &text[0],
                                      static_cast<int32_t>(text.size()), KRTranscoderUTF8, 1);
        try {
            TComponentIOStreamBased::ReadValueBlock(settings, stream);
            ADD_FAILURE() << k.text << " was read";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), k.code) << k.text;
            if (k.checkWhere && !k.source) {
                EXPECT_EQ(e.GetSourceFile(), nullptr) << k.text;
            }
            if (k.checkWhere && k.source) {
                EXPECT_STREQ(e.GetSourceFile(), k.source) << k.text;
                EXPECT_EQ(e.GetLine(), k.line) << k.text;
            }
        }
        EXPECT_TRUE(SkipSwitches() == before) << k.text;
    }
    EXPECT_FALSE(TKRTokenSkipStatus::GetSkipUnknown());
    outer.Restore();
}
