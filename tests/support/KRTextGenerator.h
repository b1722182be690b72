// Seeded texts for round trips of record text: Mac OS Roman texts, now and then with a
// zero byte, and now and then other characters (one beyond 16 bits among them), with
// the test of which is which.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRString.h"
#include "KRTranscoder.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace records {

// The characters Mac OS Roman holds, one a byte from 1 to 255, as 16-bit units.
inline const std::vector<uint16_t>& MacCharacters()
{
    static const std::vector<uint16_t> characters = [] {
        TKRCountedPtr<ITranscoder> mac;
        KRNewMacTranscoder(&mac);
        std::vector<uint16_t> all;
        for (uint32_t b = 1; b < 256; ++b)
            all.push_back(mac->DecodeByte(uint8_t(b)));
        return all;
    }();
    return characters;
}

// The zero byte is Mac OS Roman's too.
inline bool IsMacText(const std::string& utf8)
{
    static const std::set<uint16_t> held(MacCharacters().begin(), MacCharacters().end());
    for (size_t p = 0; p < utf8.size();) {
        const uint32_t length = KRUTF8SequenceLength(uint8_t(utf8[p]));
        if (length == 4 || (utf8[p] != 0 && !held.count(KRDecodeUTF8Char(utf8.c_str() + p))))
            return false;
        p += length;
    }
    return true;
}

inline bool HoldsZeroByte(const std::string& text) { return text.find('\0') != std::string::npos; }

class TextGenerator {
public:
    explicit TextGenerator(uint32_t seed) : fRandom(seed) {}

    uint32_t Below(uint32_t n)
    {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(fRandom);
    }

    // Up to maxChars characters: only Mac OS Roman ones, or with anyUnicode now and
    // then any other, a character beyond 16 bits among them. One text in four has a
    // zero byte in place of one of its characters.
    std::string Text(uint32_t maxChars, bool anyUnicode)
    {
        const uint32_t count = Below(maxChars + 1);
        const uint32_t zeroAt = count != 0 && Below(4) == 0 ? Below(count) : count;
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            if (i == zeroAt) {
                text.push_back('\0');
                continue;
            }
            if (anyUnicode && Below(8) == 0) {
                if (Below(4) == 0) {
                    text += "\xF0\x9F\x98\x80";
                    continue;
                }
                uint16_t unit = 0;
                while (unit < 0x80 || unit == 0xFFFF)
                    unit = static_cast<uint16_t>(Below(0x10000));
                char bytes[3];
                text.append(bytes, KREncodeUTF8Char(unit, bytes));
                continue;
            }
            char bytes[3];
            text.append(bytes, KREncodeUTF8Char(MacCharacters()[Below(255)], bytes));
        }
        return text;
    }

private:
    std::mt19937 fRandom;
};

// Rounds of a record whose text fields are set from generated texts of at most the
// given lengths: what the record holds after setting (a field may cut a text) comes
// back unchanged, zero bytes and all, through its writer and reader when it is all Mac
// OS Roman, and the writer refuses it with KRErrBadParameter otherwise. Zero-terminated
// fields cannot hold a zero byte: a text with one is refused there too.
template <class R> struct TextFields {
    const char* name;
    std::vector<uint32_t> maxChars;
    std::function<void(R&, const std::vector<std::string>&)> set;
    std::function<std::vector<std::string>(R&)> get; // R&: some exports share the import's call
    std::function<void(TKRResourceStream&, R&)> read;
    std::function<void(TKRResourceStream&, const R&)> write;
    bool zeroTerminated = false;
};

template <class R>
void ExpectTextFieldsRoundTrip(const TextFields<R>& fields, TextGenerator& generate, int32_t rounds)
{
    SCOPED_TRACE(fields.name);
    int32_t refused = 0;
    int32_t zeroRefused = 0;
    int32_t zeroKept = 0;
    for (int32_t round = 0; round < rounds; ++round) {
        const bool anyUnicode = round % 2 == 1;
        std::vector<std::string> texts;
        for (uint32_t maxChars : fields.maxChars)
            texts.push_back(generate.Text(maxChars, anyUnicode));
        R record;
        fields.set(record, texts);
        const std::vector<std::string> held = fields.get(record);
        bool mac = true;
        bool zero = false;
        for (const std::string& text : held) {
            mac = mac && IsMacText(text);
            zero = zero || HoldsZeroByte(text);
        }

        ResourceWriting writing(false);
        const RaisedError raised = Raised([&] { fields.write(*writing, record); });
        if (!mac || (zero && fields.zeroTerminated)) {
            EXPECT_EQ(KRErrBadParameter, raised.code) << "round " << round;
            if (mac)
                ++zeroRefused;
            else
                ++refused;
            continue;
        }
        ASSERT_EQ(0, raised.code) << "round " << round;
        R back;
        ReadRecord(fields.read, writing.Written(), back);
        EXPECT_EQ(held, fields.get(back)) << "round " << round;
        if (testing::Test::HasFailure())
            return;
        zeroKept += zero ? 1 : 0;
    }
    // Mac OS Roman texts are never refused for their characters; some of the others
    // are. Zero bytes came in both kinds of field.
    EXPECT_LE(refused, rounds / 2);
    EXPECT_GT(refused, 0);
    EXPECT_GT(fields.zeroTerminated ? zeroRefused : zeroKept, 0);
}

} // namespace records
