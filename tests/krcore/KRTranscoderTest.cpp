/*
 * Checks the converters between bytes and 16-bit units for Windows-1252, Mac OS Roman, UTF-8 and
 * Japanese text, largely by comparing them with Windows' own conversions. Decoding takes one byte
 * per call and may keep state between calls: KRIncompleteSequence means that no unit is ready, and
 * a 0 unit ends the text. Encoding takes one unit and answers in an array the transcoder owns; a
 * unit its code page lacks comes out as UTF-8. Transcoders are reference counted, and a factory
 * puts the first reference into the caller's pointer cell, so several tests follow the count step
 * by step.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRPlatform.h"
#include "KRTranscoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;
using TTranscoderPtr = TKRCountedPtr<ITranscoder>;

TTranscoderPtr Make(int32_t kind)
{
    TTranscoderPtr t;
    KRNewTranscoder(&t, kind);
    return t;
}

Bytes Encoded(ITranscoder* t, uint16_t unit)
{
    // Copied at once, because the next EncodeChar reuses the same array.
    const TKRArray<uint8_t>& a = t->EncodeChar(unit);
    return Bytes(a.GetStorage(), a.GetStorage() + a.GetCount());
}

// Every answer of DecodeByte for the bytes, in order.
Units Answers(ITranscoder* t, const Bytes& bytes)
{
    Units answers;
    for (uint8_t b : bytes)
        answers.push_back(t->DecodeByte(b));
    return answers;
}

// Decodes as a text reader does: the units that come out, until the 0 unit.
Units DecodeText(ITranscoder* t, const Bytes& bytes)
{
    Units units;
    size_t i = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        // Past the end of the bytes zeros are fed in. A decoder that holds a byte back needs the
        // first zero to give up its last unit and one more to answer 0, which ends the loop.
        const uint8_t b = i < bytes.size() ? bytes[i++] : 0;
        const uint16_t u = t->DecodeByte(b);
        if (u == KRIncompleteSequence)
            continue;
        if (u == 0)
            return units;
        units.push_back(u);
    }
    ADD_FAILURE() << "the text never ended";
    return units;
}

// Written independently of the library: the 1-3 byte UTF-8 form of a unit.
Bytes UTF8Of(uint16_t u)
{
    // U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give
    // A9. U+20AC takes the last one and gives E2 82 AC. Surrogates are not singled out: D800
    // becomes ED A0 80.
    if (u < 0x80)
        return {static_cast<uint8_t>(u)};
    if (u < 0x800)
        return {static_cast<uint8_t>(0xC0 | (u >> 6)), static_cast<uint8_t>(0x80 | (u & 0x3F))};
    return {static_cast<uint8_t>(0xE0 | (u >> 12)), static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)),
            static_cast<uint8_t>(0x80 | (u & 0x3F))};
}

// The platform's conversions.
uint16_t PlatformDecode(UINT codePage, const Bytes& bytes, bool* ok = nullptr)
{
    wchar_t w[4] = {};
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                      reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<int>(bytes.size()), w, 4);
    // A returned 0 is ambiguous, because byte 0 also decodes to unit 0; ok tells a failure apart.
    // Bytes that make two units count as a failure too.
    if (ok)
        *ok = n == 1;
    return n == 1 ? static_cast<uint16_t>(w[0]) : 0;
}

// The exact bytes of a unit, or nothing when the code page has no such character.
Bytes PlatformEncode(UINT codePage, uint16_t unit)
{
    const wchar_t w = static_cast<wchar_t>(unit);
    char out[8] = {};
    BOOL usedDefault = FALSE;
    // UTF-8 takes neither flags nor a default character.
    const bool utf8 = codePage == CP_UTF8;
    // WC_NO_BEST_FIT_CHARS keeps the platform from writing a look-alike, such as a plain e for an
    // accented one; usedDefault then reveals that the page lacks the character.
    const int n = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, &w, 1, out,
                                      sizeof out, nullptr, utf8 ? nullptr : &usedDefault);
    if (n < 1 || usedDefault)
        return {};
    Bytes bytes(out, out + n);
    bool ok = false;
    // A result counts only if it decodes back to the same unit, which rules out one-way mappings
    // the platform might still offer.
    if (PlatformDecode(codePage, bytes, &ok) != unit || !ok)
        return {};
    return bytes;
}

// ---- factories and counting

uint32_t CountOf(ITranscoder* t)
{
    // The count is read by adding a reference and taking it back, so the caller must make sure one
    // is already held: otherwise the Release would bring the count to 0.
    const uint32_t n = t->AddRef();
    t->Release();
    return n - 1;
}

TEST(Transcoder, FactoriesMakeEachKind)
{
    // Kind 4 is accepted and yields the Windows-1252 transcoder, which reports its own kind and
    // not 4. UTF-8 is the one encoding here with a signature, the byte order mark EF BB BF.
    const struct {
        int32_t kind;
        int32_t made;
        const char* signature;
    } cases[] = {
        {0, KRTranscoderWindows1252, nullptr}, {1, KRTranscoderMacRoman, nullptr},
        {2, KRTranscoderUTF8, "\xEF\xBB\xBF"}, {3, KRTranscoderJapanese, nullptr},
        {4, KRTranscoderWindows1252, nullptr},
    };
    for (const auto& c : cases) {
        TTranscoderPtr t = Make(c.kind);
        ASSERT_NE(nullptr, t.Get()) << c.kind;
        EXPECT_EQ(c.made, t->GetEncodingKind()) << c.kind;
        if (c.signature)
            EXPECT_STREQ(c.signature, t->GetSignature());
        else
            EXPECT_EQ(nullptr, t->GetSignature()) << c.kind;
        // The factory handed over the first reference without adding one.
        EXPECT_EQ(2u, t->AddRef());
        EXPECT_EQ(1u, t->Release());
    }
    // The index is the kind, so this array has to follow the order of the kind numbers, 0 to 3.
    void (*const factories[])(TTranscoderPtr*) = {KRNewAnsiTranscoder, KRNewMacTranscoder,
                                                  KRNewUTF8Transcoder, KRNewJpnTranscoder};
    for (int32_t kind = 0; kind < 4; ++kind) {
        TTranscoderPtr t;
        factories[kind](&t);
        ASSERT_NE(nullptr, t.Get());
        EXPECT_EQ(kind, t->GetEncodingKind());
    }
}

TEST(Transcoder, FactoryReleasesWhatThePointerHeldAndUnknownKindsKeepIt)
{
    TTranscoderPtr cell = Make(KRTranscoderUTF8);
    ITranscoder* old = cell.Get();
    old->AddRef(); // our own reference, to watch the count
    EXPECT_EQ(2u, CountOf(old));

    for (int32_t kind : {5, -1, 9, 1000}) {
        KRNewTranscoder(&cell, kind);
        EXPECT_EQ(old, cell.Get()) << kind;
        EXPECT_EQ(2u, CountOf(old)) << kind;
    }
    KRNewTranscoder(&cell, KRTranscoderMacRoman);
    ASSERT_NE(nullptr, cell.Get());
    EXPECT_NE(old, cell.Get());
    EXPECT_EQ(KRTranscoderMacRoman, cell->GetEncodingKind());
    // The count goes from 2, one for the cell and one for the test, to 1 when the cell takes
    // another transcoder; the test's reference is what keeps old valid for these calls.
    EXPECT_EQ(1u, CountOf(old)) << "the cell gave its reference back";
    EXPECT_EQ(0u, old->Release());

    KRNewTranscoder(nullptr, KRTranscoderUTF8); // no cell: nothing to fill
}

TEST(Transcoder, QueryInterfaceAnswersOnlyTheTranscoderId)
{
    // {83EA30CF-7D91-4914-AAB4-9E656C01273E} laid out as the system lays out an
    // identifier: a 32-bit, two 16-bit fields, then eight bytes.
    const uint8_t expected[16] = {0xCF, 0x30, 0xEA, 0x83, 0x91, 0x7D, 0x14, 0x49,
                                  0xAA, 0xB4, 0x9E, 0x65, 0x6C, 0x01, 0x27, 0x3E};
    EXPECT_EQ(0, std::memcmp(expected, &g_KRTranscoderInterfaceID, 16));

    for (int32_t kind = 0; kind < 4; ++kind) {
        TTranscoderPtr t = Make(kind);
        TTranscoderPtr other = Make(KRTranscoderUTF8);
        ITranscoder* held = other.Get();
        held->AddRef();

        // An id is four 32-bit numbers here. The last of these differs from the real one in a
        // single bit, 0x3E27016D for 0x3E27016C, so a comparison that stopped after the first
        // three numbers would wrongly accept it.
        const KRInterfaceId unknownIds[] = {
            {{0, 0, 0, 0}},
            {{0x00000000, 0x00000000, 0x000000C0, 0x46000000}}, // the system's IUnknown
            {{0x83EA30CF, 0x49147D91, 0x659EB4AA, 0x3E27016D}},
        };
        for (const KRInterfaceId& id : unknownIds) {
            EXPECT_EQ(KRErrNoInterface, t->QueryInterface(id, &other)) << kind;
            EXPECT_EQ(held, other.Get());
        }
        EXPECT_EQ(KRErrBadParameter, t->QueryInterface(g_KRTranscoderInterfaceID, nullptr));
        EXPECT_EQ(0, t->QueryInterface(g_KRTranscoderInterfaceID, &other));
        EXPECT_EQ(t.Get(), other.Get());
        EXPECT_EQ(3u, t->AddRef()) << "a new transcoder's count became 2";
        t->Release();
        EXPECT_EQ(0u, held->Release()) << "the cell released what it held";

        // A cell that holds the transcoder's only reference keeps it alive.
        TTranscoderPtr alone = Make(kind);
        ITranscoder* p = alone.Get();
        // The cell is both the source of the call and the place for its result. Were the old
        // reference dropped before the new one was added, the count would reach 0 and the object
        // would be gone before the cell took it again.
        EXPECT_EQ(0, p->QueryInterface(g_KRTranscoderInterfaceID, &alone));
        EXPECT_EQ(p, alone.Get());
        EXPECT_EQ(2u, p->AddRef());
        p->Release();
    }
}

TEST(Transcoder, TheLastReleaseDestroysAndEarlierOnesCount)
{
    for (int32_t kind = 0; kind < 4; ++kind) {
        TTranscoderPtr cell = Make(kind);
        ITranscoder* t = cell.Get();
        t->AddRef();
        t->AddRef();
        cell = static_cast<ITranscoder*>(nullptr);
        EXPECT_EQ(1u, t->Release());
        EXPECT_EQ(0u, t->Release());
    }
}

// ---- the single-byte code pages

TEST(Transcoder, SingleByteCases)
{
    // Byte 0x81 has no character in Windows-1252 and decodes to the unit of the same number,
    // U+0081, so that it can survive a trip there and back.
    const struct {
        int32_t kind;
        uint8_t byte;
        uint16_t unit;
    } decodes[] = {
        {0, 0x80, 0x20AC}, {0, 0x88, 0x02C6}, {0, 0x81, 0x0081}, {0, 0x8C, 0x0152},
        {0, 0x9F, 0x0178}, {0, 0xA0, 0x00A0}, {0, 0xE9, 0x00E9}, {0, 0x41, 0x0041},
        {0, 0x00, 0x0000}, {1, 0x8E, 0x00E9}, {1, 0xDB, 0x20AC}, {1, 0xBD, 0x03A9},
        {1, 0xF0, 0xF8FF}, {1, 0x80, 0x00C4}, {1, 0xC9, 0x2026}, {1, 0xFF, 0x02C7},
        {1, 0x7F, 0x007F},
    };
    for (const auto& c : decodes) {
        TTranscoderPtr t = Make(c.kind);
        EXPECT_EQ(c.unit, t->DecodeByte(c.byte)) << c.kind << " " << int(c.byte);
    }
    // A unit the page lacks is written as UTF-8: U+4E00 becomes E4 B8 80. The pages differ on low
    // units: Windows-1252 writes U+0081 as the byte 81, while in Mac OS Roman 80 is another
    // letter, so U+0080 comes out as C2 80.
    const struct {
        int32_t kind;
        uint16_t unit;
        Bytes bytes;
    } encodes[] = {
        {0, 0x20AC, {0x80}},       {0, 0x02C6, {0x88}},       {0, 0x0152, {0x8C}},
        {0, 0x0081, {0x81}},       {0, 0x00E9, {0xE9}},       {0, 0x4E00, {0xE4, 0xB8, 0x80}},
        {0, 0x0100, {0xC4, 0x80}}, {0, 0x0041, {0x41}},       {1, 0x00E9, {0x8E}},
        {1, 0x20AC, {0xDB}},       {1, 0x00A4, {0xC2, 0xA4}}, {1, 0x00E8, {0x8F}},
        {1, 0x0080, {0xC2, 0x80}}, {1, 0xF8FF, {0xF0}},
    };
    for (const auto& c : encodes) {
        TTranscoderPtr t = Make(c.kind);
        EXPECT_EQ(c.bytes, Encoded(t, c.unit)) << c.kind << " " << std::hex << c.unit;
        // The array is the transcoder's own and is reused by the next call.
        const TKRArray<uint8_t>* array = &t->EncodeChar(c.unit);
        // The second call has to replace the contents, not add to them: after the three bytes of
        // U+4E00, 'x' must leave 1 byte and not 4.
        EXPECT_EQ(array, &t->EncodeChar('x'));
        EXPECT_EQ(1u, array->GetCount());
    }
}

// Where this system's code page and the transcoder's table part: Mac OS Roman 0xBD is
// the Greek capital omega in the table, the ohm sign in the system's page, and 0xF0
// (the private-use unit U+F8FF) is left out of the system's page. platforms is 0
// where the system has no character.
struct TPageDifference {
    UINT codePage;
    uint8_t byte;
    uint16_t ours;
    uint16_t platforms;
};
const TPageDifference kDifferences[] = {{10000, 0xBD, 0x03A9, 0x2126}, {10000, 0xF0, 0xF8FF, 0}};

const TPageDifference* DifferenceAt(UINT codePage, uint8_t byte)
{
    for (const TPageDifference& d : kDifferences)
        if (d.codePage == codePage && d.byte == byte)
            return &d;
    return nullptr;
}

const struct {
    int32_t kind;
    UINT codePage;
} kPages[] = {{KRTranscoderWindows1252, 1252}, {KRTranscoderMacRoman, 10000}};

TEST(Transcoder, SingleBytePagesMatchThePlatformOverEveryByte)
{
    for (const auto& page : kPages) {
        TTranscoderPtr t = Make(page.kind);
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = static_cast<uint8_t>(b);
            bool ok = false;
            uint16_t expected = PlatformDecode(page.codePage, {byte}, &ok);
            const TPageDifference* d = DifferenceAt(page.codePage, byte);
            // The transcoder's value is put in place just where the platform answers as the table
            // says; a system whose page agrees with the transcoder is compared directly. For byte
            // 0xF0 a failed decode answers 0, which equals platforms, and ok is set so the check
            // below passes.
            if (d && expected == d->platforms) {
                expected = d->ours;
                ok = true;
            }
            ASSERT_TRUE(ok) << page.codePage << " byte " << b;
            const uint16_t unit = t->DecodeByte(byte);
            EXPECT_EQ(expected, unit) << page.codePage << " byte " << b;
            // Every byte comes back from its unit.
            EXPECT_EQ(Bytes{byte}, Encoded(t, unit)) << page.codePage << " byte " << b;
        }
    }
}

TEST(Transcoder, SingleBytePagesEncodeEveryUnitAsThePlatformOrAsUTF8)
{
    for (const auto& page : kPages) {
        TTranscoderPtr t = Make(page.kind);
        int mismatches = 0;
        // u is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the loop
        // would not end. Ten mismatches are enough to see what is wrong.
        for (uint32_t u = 0; u <= 0xFFFF && mismatches < 10; ++u) {
            const uint16_t unit = static_cast<uint16_t>(u);
            Bytes expected = PlatformEncode(page.codePage, unit);
            for (const TPageDifference& d : kDifferences) {
                if (d.codePage != page.codePage)
                    continue;
                // U+03A9 is missing from the platform's page but expected as BD. U+2126 is the
                // reverse: the platform gives BD, so expected is cleared and becomes the UTF-8
                // form E2 84 A6. The comparison with the byte matters for the second entry, whose
                // platforms is 0: unit 0 encodes as byte 0, not F0, and must stay.
                if (unit == d.ours)
                    expected = {d.byte};
                else if (unit == d.platforms && expected == Bytes{d.byte})
                    expected.clear();
            }
            if (expected.empty())
                expected = UTF8Of(unit);
            const Bytes got = Encoded(t, unit);
            if (got != expected) {
                ++mismatches;
                ADD_FAILURE() << page.codePage << " unit " << std::hex << u;
            }
        }
    }
}

// ---- UTF-8

TEST(Transcoder, UTF8DecodesSequencesAndDropsBrokenOnes)
{
    const uint16_t X = KRIncompleteSequence;
    // A byte answers with a unit when it completes a sequence and with X otherwise. E2 82 41 drops
    // the broken start and still decodes 41; in C3 C3 A9 the second lead byte starts afresh; in C3
    // 00 A9 the zero ends the text and forgets C3, so A9 is stray. F0 9F 98 80 is U+1F600, of
    // which the low 16 bits F600 come out.
    const struct {
        Bytes bytes;
        Units answers;
    } cases[] = {
        {{0xC3, 0xA9}, {X, 0x00E9}},
        {{0xE2, 0x82, 0x41}, {X, X, 0x0041}},
        {{0x80}, {X}},
        {{0xF0, 0x9F, 0x98, 0x80}, {X, X, X, 0xF600}},
        {{0xE2, 0x82, 0xAC, 0xAC}, {X, X, 0x20AC, X}},
        {{0xC0, 0xC1, 0xF5, 0xFF, 0x41}, {X, X, X, X, 0x41}},
        {{0xC3, 0xC3, 0xA9}, {X, X, 0x00E9}},
        {{0xC3, 0x00, 0xA9}, {X, 0, X}},
        {{0x7F, 0x00}, {0x7F, 0}},
        {{0xEF, 0xBF, 0xBF}, {X, X, 0xFFFF}},
        {{0xDF, 0xBF}, {X, 0x07FF}},
    };
    for (const auto& c : cases) {
        TTranscoderPtr t = Make(KRTranscoderUTF8);
        EXPECT_EQ(c.answers, Answers(t, c.bytes)) << ::testing::PrintToString(c.bytes);
    }
}

TEST(Transcoder, UTF8MatchesThePlatformOverTheBasicPlane)
{
    TTranscoderPtr t = Make(KRTranscoderUTF8);
    int failures = 0;
    // The sweep starts at 1, because unit 0 ends the text in DecodeText and would read back as
    // nothing.
    for (uint32_t u = 1; u <= 0xFFFF && failures < 10; ++u) {
        const uint16_t unit = static_cast<uint16_t>(u);
        const Bytes got = Encoded(t, unit);
        if (got != UTF8Of(unit)) {
            ++failures;
            ADD_FAILURE() << "encode " << std::hex << u;
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            continue; // the platform refuses lone surrogates
        const Bytes platform = PlatformEncode(CP_UTF8, unit);
        // U+FFFF reads back as the answer that means "no unit yet": it cannot come
        // through a text reader.
        const Units back = DecodeText(t, got);
        if (platform != got || (u != 0xFFFF && back != Units{unit})) {
            ++failures;
            ADD_FAILURE() << "unit " << std::hex << u;
        }
    }
}

// ---- Japanese (code page 932)

bool IsLead932(uint8_t b) { return IsDBCSLeadByteEx(932, b) != 0; }

TEST(Transcoder, JapaneseSingleBytesMatchThePlatformOneByteBehind)
{
    const uint16_t X = KRIncompleteSequence;
    for (int b = 1; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        TTranscoderPtr t = Make(KRTranscoderJapanese);
        // The decoder holds a byte until the next one shows whether they form a pair. For 'A' the
        // answers are X, then 0x41 when the first zero arrives, then 0 for the end; that is why
        // two zeros are fed. Bytes the platform cannot decode answer like a cut lead byte.
        const Units answers = Answers(t, {byte, 0, 0});
        if (IsLead932(byte)) {
            // A lead byte cut by the end of the text makes no unit.
            EXPECT_EQ((Units{X, X, 0}), answers) << "byte " << b;
            continue;
        }
        bool ok = false;
        const uint16_t platform = PlatformDecode(932, {byte}, &ok);
        if (!ok) {
            EXPECT_EQ((Units{X, X, 0}), answers) << "byte " << b;
            continue;
        }
        EXPECT_EQ((Units{X, platform, 0}), answers) << "byte " << b;
    }
    TTranscoderPtr t = Make(KRTranscoderJapanese);
    EXPECT_EQ((Units{0}), Answers(t, {0}));
}

TEST(Transcoder, JapanesePairsMatchThePlatform)
{
    int failures = 0;
    // One transcoder serves all pairs: DecodeText runs until the 0 unit, after which no byte may
    // be held over into the next pair.
    TTranscoderPtr t = Make(KRTranscoderJapanese);
    for (int lead = 0x81; lead <= 0xFC && failures < 10; ++lead) {
        if (!IsLead932(static_cast<uint8_t>(lead)))
            continue;
        for (int trail = 0x01; trail <= 0xFF && failures < 10; ++trail) {
            const Bytes pair = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            bool ok = false;
            const uint16_t platform = PlatformDecode(932, pair, &ok);
            Units expected;
            if (ok) {
                expected = {platform};
            } else {
                // The lead byte is dropped; the other byte is read on its own.
                const Bytes rest = {pair[1]};
                bool restOk = false;
                const uint16_t single = PlatformDecode(932, rest, &restOk);
                // If the platform refuses the pair 81 20, the space U+0020 is expected alone. If
                // the second byte is itself a lead byte, it meets the end of the text and is
                // dropped too, so expected stays empty.
                if (restOk && !IsLead932(pair[1]))
                    expected = {single};
            }
            const Units got = DecodeText(t, pair);
            if (got != expected) {
                ++failures;
                ADD_FAILURE() << std::hex << lead << " " << trail;
            }
        }
    }
}

TEST(Transcoder, JapaneseStringsMatchThePlatformBothWays)
{
    const std::wstring texts[] = {
        L"\u65E5\u672C\u8A9E",                                // Japanese
        L"abc\u3042\u3044\u3046xyz",                          // hiragana among ASCII
        L"\u30BD\u30D5\u30C8\u8868\u793A",                    // trail bytes equal to '\'
        L"\uFF76\uFF80\uFF76\uFF85 \u30AB\u30BF\u30AB\u30CA", // half- and full-width kana
        L"\u3000\u3001\u3002\uFF01\uFF1F",                    // ideographic punctuation
        L"\u2460\u2461\u2170",                                // circled digits and roman numerals
        L"\u9AD9\u7E8A",                                      // extension kanji
        L"1\u5E74\u00A72\u6708",                              // the section sign of the page
        L"\\~",
    };
    for (const std::wstring& text : texts) {
        // With no output buffer the call just reports how many bytes are needed; the second call
        // below fills a string of that size.
        const int n =
            WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.c_str(),
                                static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        ASSERT_GT(n, 0);
        std::string platform(static_cast<size_t>(n), '\0');
        BOOL usedDefault = FALSE;
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                            &platform[0], n, nullptr, &usedDefault);
        ASSERT_FALSE(usedDefault);
        const Bytes bytes(platform.begin(), platform.end());

        TTranscoderPtr t = Make(KRTranscoderJapanese);
        const Units units(text.begin(), text.end());
        EXPECT_EQ(units, DecodeText(t, bytes)) << ::testing::PrintToString(bytes);
        Bytes encoded;
        for (uint16_t u : units) {
            const Bytes e = Encoded(t, u);
            encoded.insert(encoded.end(), e.begin(), e.end());
        }
        EXPECT_EQ(bytes, encoded) << ::testing::PrintToString(units);

        // A string reads the same text through the transcoder.
        TKRDynamicString s;
        s.SetEncodedText(platform.c_str(), t);
        std::vector<uint16_t> utf16(s.GetCharCount() + 1);
        s.CopyToUTF16(utf16.data(), static_cast<uint32_t>(utf16.size()));
        EXPECT_EQ(units, Units(utf16.begin(), utf16.end() - 1));
    }
}

TEST(Transcoder, JapaneseEncodesUnitsOutsideThePageAsUTF8)
{
    TTranscoderPtr t = Make(KRTranscoderJapanese);
    const struct {
        uint16_t unit;
        Bytes bytes;
    } cases[] = {
        {0x00E9, {0xC3, 0xA9}},       // no accented letters: not written as 'e'
        {0x20AC, {0xE2, 0x82, 0xAC}}, // no euro sign
        {0x0041, {0x41}},
        {0x3042, {0x82, 0xA0}},
        {0xFF76, {0xB6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, Encoded(t, c.unit)) << std::hex << c.unit;

    // The sweep expects the page's bytes where PlatformEncode finds an exact form and UTF-8
    // elsewhere, lone surrogates included.
    int failures = 0;
    for (uint32_t u = 1; u <= 0xFFFF && failures < 10; ++u) {
        const uint16_t unit = static_cast<uint16_t>(u);
        Bytes expected = PlatformEncode(932, unit);
        if (expected.empty())
            expected = UTF8Of(unit);
        if (Encoded(t, unit) != expected) {
            ++failures;
            ADD_FAILURE() << "unit " << std::hex << u;
        }
    }
}

TEST(Transcoder, JapaneseLeavesTheProcessLocaleAlone)
{
    // With a null pointer setlocale just reports the locale. The answer is copied into a string
    // because a later call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    TTranscoderPtr t = Make(KRTranscoderJapanese);
    DecodeText(t, {0x93, 0xFA, 0x96, 0x7B, 0x41});
    Encoded(t, 0x65E5);
    Encoded(t, 0x00E9);
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    // The library's own conversion still works in the default locale: byte by byte.
    wchar_t w = 0;
    // In the C locale mbtowc takes one byte and gives its value, 0x93. Had a Japanese locale been
    // left on, 93 FA would be read as one character of 2 bytes.
    EXPECT_EQ(1, std::mbtowc(&w, "\x93\xFA", 2));
    EXPECT_EQ(0x93, static_cast<int>(w));
}

} // namespace
