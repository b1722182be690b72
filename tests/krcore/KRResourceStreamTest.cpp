// Resource streams (every string field kind, plain and localized, byte for byte) and
// the localized-strings companion read beside its resource file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFixedString.h"
#include "KRLocalizedFileName.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRToken.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

std::string Written(TKRstrstream& s) { return {(const char*)s.GetStart(), size_t(s.GetOffset())}; }

std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

TEST(KRResourceStream, EveryFieldKindPlainAndLocalized)
{
    const TKRString255 text("Hi");
    struct Case {
        const char* what;
        void (*write)(TKRResourceStream&, const TKRString&);
        std::string plain;
        std::string localized; // with the strings collected: index 0 and zero words
    } cases[] = {
        {"length-prefixed", [](TKRResourceStream& s, const TKRString& t) { s.WriteString(t); },
         std::string("\2Hi", 3), BE32(0)},
        {"C string", [](TKRResourceStream& s, const TKRString& t) { s.WriteCString(t); },
         std::string("Hi\0", 3), BE32(0)},
        {"31-byte field", [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(31, t); },
         std::string("\2Hi", 3) + std::string(29, '\0'), BE32(0) + std::string(28, '\0')},
        {"63-byte field", [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(63, t); },
         std::string("\2Hi", 3) + std::string(61, '\0'), BE32(0) + std::string(60, '\0')},
        {"255-byte field",
         [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(255, t); },
         std::string("\2Hi", 3) + std::string(253, '\0'), BE32(0) + std::string(252, '\0')},
        // 11 bytes: 4 + 4 * floor(7 / 4) = 8 in the localized form.
        {"10-byte field", [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(10, t); },
         std::string("\2Hi", 3) + std::string(8, '\0'), BE32(0) + std::string(4, '\0')},
        {"2-byte field", [](TKRResourceStream& s, const TKRString& t) { s.WriteTextField(2, t); },
         std::string("\2Hi", 3), BE32(0)},
    };
    for (const Case& c : cases) {
        TKRResourceStream plain(nullptr);
        c.write(plain, text);
        EXPECT_EQ(c.plain, Written(plain)) << c.what;

        TKRCountedPtr<TResourceStrings> strings = records::MakeStrings({});
        TKRResourceStream localized(strings);
        c.write(localized, text);
        EXPECT_EQ(c.localized, Written(localized)) << c.what;
        EXPECT_EQ(records::Texts(strings->strings), std::vector<std::string>{"Hi"}) << c.what;
    }
}

TEST(KRResourceStream, TextFieldCutSetsTheFailureBit)
{
    // The whole text counts, a zero byte inside it too; a character of two UTF-8 bytes
    // takes one byte of the field.
    struct Case {
        std::string text;
        int32_t n;
        std::string field; // the n + 1 bytes written
        bool cut;
    } cases[] = {
        {"abc", 3, std::string("\3abc", 4), false},
        {"abcd", 3, std::string("\3abc", 4), true},
        {std::string("ab\0cdef", 7), 3, std::string("\3ab\0", 4), true},
        {std::string("ab\0", 3), 3, std::string("\3ab\0", 4), false},
        {"Caf\xC3\xA9", 4, std::string("\4Caf\x8E", 5), false},
        {"Caf\xC3\xA9!", 4, std::string("\4Caf\x8E", 5), true},
        {"", 0, std::string("\0", 1), false},
        {"a", 0, std::string("\0", 1), true},
    };
    for (const Case& c : cases) {
        TKRDynamicString text;
        text.SetText(c.text.data(), static_cast<uint32_t>(c.text.size()));
        TKRResourceStream s(nullptr);
        s.WriteTextField(c.n, text);
        EXPECT_EQ(c.field, Written(s)) << c.n << " " << c.text.size();
        EXPECT_EQ(c.cut, s.Failed()) << c.n << " " << c.text.size();
    }
}

TEST(KRResourceStream, CollectingStreamNumbersItsStrings)
{
    TKRCountedPtr<TResourceStrings> strings = records::MakeStrings({});
    TKRResourceStream s(strings);
    s.WriteString(TKRString31("first"));
    s.WriteString(TKRString31("second"));
    EXPECT_EQ(BE32(0) + BE32(1), Written(s));
    EXPECT_EQ(records::Texts(strings->strings), (std::vector<std::string>{"first", "second"}));

    TKRstrstream tokens(2);
    s.WriteStringTokens(tokens);
    EXPECT_EQ("Strg \"first\"\r\nStrg \"second\"\r\n", Written(tokens));
    TKRResourceStream none(nullptr);
    TKRstrstream empty(2);
    none.WriteStringTokens(empty);
    EXPECT_EQ("", Written(empty));

    // Quotes and backslashes are escaped.
    TKRCountedPtr<TResourceStrings> odd = records::MakeStrings({"a\"b\\c"});
    TKRstrstream escaped(2);
    KRWriteStringTokens(escaped, *odd);
    EXPECT_EQ("Strg \"a\\\"b\\\\c\"\r\n", Written(escaped));
}

TEST(KRResourceStream, ReadingInlineOrThroughTheStrings)
{
    // Inline: a length-prefixed string, then a 32-bit word.
    uint8_t inlineBytes[] = {3, 'a', 'b', 'c', 0, 0, 0, 9};
    TKRResourceHandle h(nullptr, sizeof inlineBytes, 1, FourCC("TEXT"), true, nullptr);
    std::memcpy(h.GetData(), inlineBytes, sizeof inlineBytes);
    {
        TKRResourceStream s(&h, 1);
        TKRString255 text;
        s.ReadString(text);
        EXPECT_STREQ("abc", text.GetCString());
        uint32_t word = 0;
        s.ReadULong(word);
        EXPECT_EQ(9u, word);
    }
    // Localized: the same bytes hold index 3 (0x03616263 would be out of range), so
    // use a record written for the strings: index 1, then the word.
    uint8_t indexed[] = {0, 0, 0, 1, 0, 0, 0, 9};
    TKRResourceHandle l(nullptr, sizeof indexed, 1, FourCC("TEXT"), true, nullptr);
    std::memcpy(l.GetData(), indexed, sizeof indexed);
    TKRCountedPtr<TResourceStrings> strings = records::MakeStrings({"zero", "one"});
    l.SetLocalizedStrings(strings);
    {
        TKRResourceStream s(&l, 1);
        TKRString255 text;
        s.ReadString(text);
        EXPECT_STREQ("one", text.GetCString());
        EXPECT_EQ(4, s.GetOffset()); // exactly the index
        uint32_t word = 0;
        s.ReadULong(word);
        EXPECT_EQ(9u, word);
    }
    // An index these strings do not have (a stale companion, here inline text read as
    // an index) keeps the text; the stream goes on after the index.
    h.SetLocalizedStrings(strings);
    {
        TKRResourceStream s(&h, 1);
        TKRString255 text("kept");
        s.ReadString(text);
        EXPECT_STREQ("kept", text.GetCString());
        EXPECT_TRUE(s.IsClear());
        EXPECT_EQ(4, s.GetOffset());
        uint32_t word = 0;
        s.ReadULong(word);
        EXPECT_EQ(9u, word);
    }
    // A 32-byte field: the index and seven words.
    uint8_t field[32] = {0, 0, 0, 0};
    TKRResourceHandle f(nullptr, sizeof field, 1, FourCC("TEXT"), true, nullptr);
    std::memcpy(f.GetData(), field, sizeof field);
    f.SetLocalizedStrings(strings);
    {
        TKRResourceStream s(&f, 1);
        TKRString255 text;
        s.ReadTextField(31, text);
        EXPECT_STREQ("zero", text.GetCString());
        EXPECT_EQ(32, s.GetOffset());
    }
    // No bytes: every read ends the stream.
    TKRResourceHandle empty(nullptr, 0, 1, FourCC("TEXT"), true, nullptr);
    TKRResourceStream s(&empty, 1);
    EXPECT_EQ(0, KRReadStreamByte(s));
    EXPECT_TRUE(s.AtEnd());
    TKRResourceStream t(&h, 1);
    EXPECT_EQ(3, KRReadStreamByte(t));
}

TEST(KRResourceStream, LocalizedTextStreamHoldsIndexes)
{
    TKRCountedPtr<TResourceStrings> strings = records::MakeStrings({});
    TKRLocalizedTextResourceStream out(strings);
    out.WriteStringValue(TKRString31("alpha"));
    out.WriteStringValue(TKRString31("beta"));
    EXPECT_EQ("0\r\n1\r\n", Written(out));
    EXPECT_EQ(records::Texts(strings->strings), (std::vector<std::string>{"alpha", "beta"}));

    char text[] = "1 0 7 -1 x";
    TKRLocalizedTextResourceStream in(strings, text, int32_t(std::strlen(text)));
    TKRDynamicString value;
    EXPECT_TRUE(in.ReadStringValue(value));
    EXPECT_STREQ("beta", value.GetCString());
    EXPECT_STREQ("alpha", in.ReadStringValueInto(value).GetCString());
    // 7 and -1 lie outside the strings: the text stays, the stream stays good.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(in.ReadStringValue(value)) << i;
        EXPECT_STREQ("alpha", value.GetCString()) << i;
        EXPECT_FALSE(in.Failed()) << i;
    }
    try { // x is no number
        in.ReadStringValue(value);
        ADD_FAILURE();
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrBadFormat, e.GetCode());
    }
    EXPECT_STREQ("alpha", value.GetCString());
}

class CompanionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    TKRResourceFile* OpenWith(const std::string& base, const std::vector<uint8_t>& image,
                              const std::string* companion, const char* extension = ".rsrc")
    {
        if (companion) {
            EXPECT_TRUE(KRWriteWholeFile(tmp / (base + ".txt"), *companion));
        }
        return KROpenResourceImage(tmp / (base + extension), image);
    }
    KRTempFolder tmp;
};

// Type groups as "type:id=s1|s2;id=...".
std::string Describe(const TKRLocalizedStringTable* table)
{
    std::string out;
    if (!table)
        return "(none)";
    for (uint32_t g = 0; g < table->groups.GetCount(); ++g) {
        const TKRLocalizedStringGroup& group = table->groups[g];
        out += std::string(1, char(group.type >> 24)) + char(group.type >> 16) +
               char(group.type >> 8) + char(group.type) + ":";
        for (uint32_t e = 0; e < group.entries.GetCount(); ++e) {
            const TKRLocalizedStringEntry& entry = group.entries[e];
            out += std::to_string(entry.id) + "=";
            for (uint32_t s = 0; s < entry.strings->strings.GetCount(); ++s)
                out += (s ? "|" : "") + std::string(entry.strings->strings[s].GetCString());
            out += ";";
        }
        out += " ";
    }
    return out;
}

TEST_F(CompanionTest, BlocksGroupByTypeAndKeepTheirStrings)
{
    const std::string text =
        "\xEF\xBB\xBF"
        "MENU {\r\n RsID 128\r\n Strg \"File\"\r\n Strg \"Open\\\"x\\\"\"\r\n}\r\n"
        "MENU {\r\n RsID 129\r\n SNdx 7\r\n Strg \"Edit\"\r\n}\r\n"
        "STR  {\r\n RsID -200\r\n Strg \"a\r\nb\"\r\n Strg \"c\nd\re\"\r\n}\r\n"
        "MENU {\r\n Strg \"no id\"\r\n Xtra 5\r\n}\r\n"
        "MENU {\r\n RsID 128\r\n Strg \"second 128\"\r\n}\r\n";
    TKRResourceFile* file = OpenWith("menus", ResourceFileBuilder().Build(), &text);
    ASSERT_EQ(KRNoErr, file->ReadLocalizedStrings());
    EXPECT_EQ("MENU:128=File|Open\"x\";129=Edit;0=no id;128=second 128; "
              "STR#:-200=a\rb|c\rd\re; ",
              Describe(file->GetLocalizedStringTable()));
    // Lookups join the first entry of a type and id.
    EXPECT_STREQ(
        "File",
        file->GetLocalizedStringTable()->Find(FourCC("MENU"), 128)->strings[0].GetCString());
    delete file;
}

TEST_F(CompanionTest, MissingMalformedAndCutCompanions)
{
    const uint32_t listed = KRGetFilesWithCompanions().GetCount();
    TKRResourceFile* none = OpenWith("none", ResourceFileBuilder().Build(), nullptr);
    ASSERT_EQ(KRNoErr, none->ReadLocalizedStrings());
    EXPECT_EQ("", Describe(none->GetLocalizedStringTable()));
    ASSERT_EQ(KRNoErr, none->ReadLocalizedStrings());
    ASSERT_EQ(listed + 2, KRGetFilesWithCompanions().GetCount());
    EXPECT_EQ(none->GetRecordIndex(), KRGetFilesWithCompanions()[listed + 1]);
    delete none;

    const std::string malformed = "TEXT {\r\n RsID 1\r\n Strg \"kept\"\r\n}\r\nTEXT RsID 2\r\n";
    TKRResourceFile* bad = OpenWith("bad", ResourceFileBuilder().Build(), &malformed);
    try {
        bad->ReadLocalizedStrings();
        ADD_FAILURE() << "a block without its brace was read";
    } catch (const TKRException& e) {
        EXPECT_EQ(KRErrBadFormat, e.GetCode());
    }
    EXPECT_EQ("TEXT:1=kept;0=; ", Describe(bad->GetLocalizedStringTable()));
    delete bad;

    const std::string cut = "TEXT {\r\n RsID 1\r\n Strg \"one\"\r\n Strg \"tw";
    TKRResourceFile* short1 = OpenWith("cut", ResourceFileBuilder().Build(), &cut);
    ASSERT_EQ(KRNoErr, short1->ReadLocalizedStrings());
    EXPECT_EQ("TEXT:1=one; ", Describe(short1->GetLocalizedStringTable()));
    delete short1;
}

TEST_F(CompanionTest, AFileNamedTxtIsNotItsOwnCompanion)
{
    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 1, {'{', '}'});
    TKRResourceFile* file = OpenWith("itself", b.Build(), nullptr, ".txt");
    ASSERT_EQ(KRNoErr, file->ReadLocalizedStrings());
    EXPECT_EQ("", Describe(file->GetLocalizedStringTable()));
    delete file;
}

TEST_F(CompanionTest, AResourceReadThroughItsCompanionGetsTheLocalizedStrings)
{
    // The writer's side: a record with two strings and a number, its strings
    // collected, then the companion block written from them.
    TKRCountedPtr<TResourceStrings> collected = records::MakeStrings({});
    TKRResourceStream writer(collected);
    writer.WriteString(TKRString31("Hello"));
    writer.WriteTextField(31, TKRString31("World"));
    writer.WriteULong(42);
    const std::string record = Written(writer);
    ASSERT_EQ(4u + 32u + 4u, record.size());
    TKRstrstream companion(2);
    KRWriteBeginBlock(companion, FourCC("TEXT"), false);
    companion.Write(" RsID 7\r\n", 9);
    writer.WriteStringTokens(companion);
    KRWriteEndBlock(companion);
    // A translator's edit.
    std::string text = Written(companion);
    text.replace(text.find("Hello"), 5, "Bonjour");

    ResourceFileBuilder b;
    b.Add(FourCC("TEXT"), 7, std::vector<uint8_t>(record.begin(), record.end()));
    TKRResourceFile* file = OpenWith("pair", b.Build(), &text);
    ASSERT_EQ(KRNoErr, file->ReadLocalizedStrings());
    TKRResourceHandle* h = nullptr;
    ASSERT_EQ(KRNoErr, file->GetResourceHere(FourCC("TEXT"), 7, h, true));
    ASSERT_NE(nullptr, h->GetLocalizedStrings());
    {
        TKRResourceStream reader(h, 1);
        TKRString255 first, second;
        reader.ReadString(first);
        reader.ReadTextField(31, second);
        uint32_t number = 0;
        reader.ReadULong(number);
        EXPECT_STREQ("Bonjour", first.GetCString());
        EXPECT_STREQ("World", second.GetCString());
        EXPECT_EQ(42u, number);
    }
    h->Release();
    delete file;
}

TEST_F(CompanionTest, TheLanguageCompanionIsReadWhenItIsThere)
{
    struct SuffixReset {
        ~SuffixReset() { KRSetLocalizationSuffix(""); }
    } reset;
    const std::string plain = "TEXT {\r\n RsID 1\r\n Strg \"plain\"\r\n}\r\n";
    const std::string french = "TEXT {\r\n RsID 1\r\n Strg \"french\"\r\n}\r\n";
    TKRResourceFile* both = OpenWith("both", ResourceFileBuilder().Build(), &plain);
    ASSERT_TRUE(KRWriteWholeFile(tmp / "bothfr.txt", french));
    TKRResourceFile* only = OpenWith("only", ResourceFileBuilder().Build(), &plain);

    KRSetLocalizationSuffix("fr");
    ASSERT_EQ(KRNoErr, both->ReadLocalizedStrings());
    EXPECT_EQ("TEXT:1=french; ", Describe(both->GetLocalizedStringTable()));
    // No variant on disk: the plain companion.
    ASSERT_EQ(KRNoErr, only->ReadLocalizedStrings());
    EXPECT_EQ("TEXT:1=plain; ", Describe(only->GetLocalizedStringTable()));
    // The variant is named without a blank before the suffix.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "only fr.txt", french));
    ASSERT_EQ(KRNoErr, only->ReadLocalizedStrings());
    EXPECT_EQ("TEXT:1=plain; ", Describe(only->GetLocalizedStringTable()));

    KRSetLocalizationSuffix("");
    ASSERT_EQ(KRNoErr, both->ReadLocalizedStrings());
    EXPECT_EQ("TEXT:1=plain; ", Describe(both->GetLocalizedStringTable()));
    delete both;
    delete only;
}

} // namespace
