// Localized string tables: the blocks a file holds as entries, the file a table writes
// (byte for byte as the core's token writer lays it out, and as the core's companion
// reader takes it), the word count and the line-break expansion, and a write that
// fails at any step leaving the old table whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/QMStringTable.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace qmstringtabletest {

using namespace qmlocalizer;

// The writers' file services with the flush or the replacement refused, installed for
// the object's lifetime.
struct RefusingWriterFiles : TKRResourceWriterFiles {
    // The destructor installs null instead of whatever was in place before, so two of these
    // objects must not overlap in time: the first to go would take the other's services away with
    // it.
    RefusingWriterFiles() { KRSetResourceWriterFiles(this); }
    ~RefusingWriterFiles() override { KRSetResourceWriterFiles(nullptr); }
    KRErr flush = KRNoErr;
    KRErr replace = KRNoErr;
    KRErr Flush(IKRFile* file) override
    {
        return flush != KRNoErr ? flush : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        return replace != KRNoErr ? replace : TKRResourceWriterFiles::Replace(target, replacement);
    }
};

class StringTable : public testing::Test {
protected:
    std::vector<std::string> ReadText(const std::string& bytes, bool convert = false)
    {
        // EXPECT rather than ASSERT: a fatal assertion returns from the function without a value,
        // which does not compile in a helper that returns one.
        EXPECT_TRUE(KRWriteWholeFile(tmp / "in.txt", bytes));
        QMStringTable table;
        table.Read(FileAt(tmp / "in.txt"), convert);
        return Describe(table);
    }
    std::string Written(const QMStringTable& table, bool withIndexes, bool expand,
                        int32_t* words = nullptr)
    {
        table.Write(FileAt(tmp / "out.txt"), withIndexes, expand, words);
        return KRReadWholeFile(tmp / "out.txt");
    }

    KRTempFolder tmp;
};

TEST_F(StringTable, TheExampleTableIsWrittenAsTheTokenWriterLaysItOut)
{
    QMStringTable table;
    // 'STR#' comes out as the key STR, and reading turns that key back into 'STR#'. The index 3
    // differs from the string's position, 0, so the SNdx line is seen to come from the stored
    // index.
    table.AddEntry(FourCC("STR#"), 128)->AddString(3, TKRDynamicString("Untitled"));
    const std::string golden =
        kSignature + "STR {\r\nRsID 128\r\nSNdx 3\r\nStrg \"Untitled\"\r\n}\r\n";
    EXPECT_EQ(Written(table, true, false), golden);
    EXPECT_EQ(ReadText(golden), std::vector<std::string>{"STR# 128 3=Untitled"});
}

TEST_F(StringTable, ARawTableReadsBackThroughTheCoresCompanionReader)
{
    // Every string the companion's own quoting has to carry.
    const std::vector<std::string> menu = {"Open\xE2\x80\xA6", "say \"hi\"", "back\\slash",
                                           "two\rlines", ""};
    QMStringTable table;
    QMStringTableEntry* strings = table.AddEntry(FourCC("STR#"), 128);
    for (const std::string& s : menu)
        strings->AddString(-1, TKRDynamicString(s.c_str()));
    table.AddEntry(FourCC("Dlog"), -200)->AddString(7, TKRDynamicString("caf\xC3\xA9"));
    // ReadLocalizedStrings is given no path, so the table is put beside the image under the same
    // base name.
    table.Write(FileAt(tmp / "App.txt"), true, false, nullptr);

    // The image needs a resource for each type and id looked up below. Its data is two zero bytes,
    // an empty 'STR#' list, and a single byte, so the expected strings can come from the companion
    // alone.
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 128, {0, 0});
    b.Add(FourCC("Dlog"), -200, {1});
    KRStartResourceFiles();
    TKRResourceFile* file = KROpenResourceImage(tmp / "App.rsr", b.Build());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->ReadLocalizedStrings(), KRNoErr);
    struct Expected {
        uint32_t type;
        int16_t id;
        std::vector<std::string> strings;
    };
    for (const Expected& e :
         {Expected{FourCC("STR#"), 128, menu}, Expected{FourCC("Dlog"), -200, {"caf\xC3\xA9"}}}) {
        TKRResourceHandle* handle = nullptr;
        ASSERT_EQ(file->GetResourceHere(e.type, e.id, handle, true), KRNoErr);
        ASSERT_NE(handle->GetLocalizedStrings(), nullptr) << e.id;
        std::vector<std::string> read;
        // The list belongs to the handle, so the texts are copied into read before the handle is
        // released and are compared afterwards.
        const TKRClassArray<TKRDynamicString>& list = handle->GetLocalizedStrings()->strings;
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            read.push_back(Text(list[i]));
        handle->Release();
        EXPECT_EQ(read, e.strings) << e.id;
    }
    delete file;
    KRStartResourceFiles();
}

TEST_F(StringTable, BlocksReadAsEntries)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> entries;
    };
    // In the index case, SNdx 4 goes to x and is used up, so y gets -1; SNdx 0 then gives z a real
    // index of 0, which must stay distinct from having none. The last case ends between two
    // tokens, which reading takes as the end of the block and not as an error.
    const Case cases[] = {
        {"'STR ' and 'STR#' both held as 'STR#'",
         kSignature +
             "STR {\r\nRsID 1\r\nStrg \"a\"\r\n}\r\n\"STR#\" {\r\nRsID 2\r\nStrg \"b\"\r\n}\r\n",
         {"STR# 1 -1=a", "STR# 2 -1=b"}},
        {"an index belongs to the next string only",
         kSignature + "Dlog {\r\nRsID -5\r\nSNdx 4\r\nStrg \"x\"\r\nStrg \"y\"\r\nSNdx 0\r\n"
                      "Strg \"z\"\r\n}\r\n",
         {"Dlog -5 4=x -1=y 0=z"}},
        {"LF and CR LF inside a string become CR",
         kSignature + "Wind {\r\nRsID 3\r\nStrg \"a\nb\r\nc\"\r\n}\r\n",
         {"Wind 3 -1=a\rb\rc"}},
        {"unknown keys passed over",
         kSignature + "Node {\r\nXtra 5\r\nRsID 9\r\nNote \"n\"\r\nStrg \"s\"\r\n}\r\n",
         {"Node 9 -1=s"}},
        {"a block without an id", kSignature + "TIPS {\r\n}\r\n", {"TIPS 0"}},
        {"the signature alone", kSignature, {}},
        {"nothing at all", "", {}},
        {"Mac OS Roman without the signature",
         "STR {\nRsID 1\nStrg \"caf\x8E\"\n}\n",
         {"STR# 1 -1=caf\xC3\xA9"}},
        {"the text ending inside a block keeps what was read",
         kSignature + "STR {\r\nRsID 1\r\nStrg \"a\"\r\n}\r\nMENU {\r\nRsID 2\r\nStrg \"b\"\r\n",
         {"STR# 1 -1=a", "MENU 2 -1=b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.bytes), c.entries) << c.what;

    QMStringTable table;
    // A missing file reads as an empty table without an exception, so a caller cannot tell it from
    // an empty file by the result.
    table.Read(FileAt(tmp / "missing.txt"), false);
    EXPECT_EQ(table.GetCount(), 0u) << "a file that does not open";
    EXPECT_TRUE(tmp.Names() == std::vector<std::string>{"in.txt"}) << "and it is not made";
}

TEST_F(StringTable, BadTablesRaiseWithWhatWasReadKept)
{
    struct Case {
        const char* what;
        std::string bytes;
        KRErr code;
    };
    // After Dlog the reader meets RsID where the brace belongs, a format error; the open quote
    // runs on to the end of the text, an end-of-file error. An end inside quoted text thus raises,
    // while an end between tokens does not.
    const Case cases[] = {
        {"a key without its brace", kSignature + "STR {\r\nRsID 1\r\n}\r\nDlog RsID 2\r\n",
         KRErrBadFormat},
        {"a string without its closing quote", kSignature + "STR {\r\nRsID 1\r\nStrg \"open\r\n",
         KRErrEndOfFile},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(KRWriteWholeFile(tmp / "bad.txt", c.bytes));
        QMStringTable table;
        try {
            table.Read(FileAt(tmp / "bad.txt"), false);
            ADD_FAILURE() << c.what << ": read";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.what;
        }
        ASSERT_GE(table.GetCount(), 1u) << c.what;
        // The first six characters are the type and id, "STR# 1"; how many strings the entry kept
        // is left open.
        EXPECT_EQ(Describe(*table.GetEntry(0)).substr(0, 6), "STR# 1") << c.what;
    }
}

TEST_F(StringTable, TheFlagsDecideIndexesAndLineBreaks)
{
    QMStringTable table;
    QMStringTableEntry* entry = table.AddEntry(FourCC("STR#"), 5);
    entry->AddString(2, TKRDynamicString("a\rb"));
    entry->AddString(-1, TKRDynamicString("c\r\nd"));
    struct Case {
        bool withIndexes;
        bool expand;
        std::string body;
    };
    // A string with index -1 gets no SNdx line even when indexes are on. Expansion puts an LF
    // after each CR without looking at what follows, so c CR LF d becomes c CR LF LF d.
    const Case cases[] = {
        {true, false, "SNdx 2\r\nStrg \"a\rb\"\r\nStrg \"c\r\nd\"\r\n"},
        {false, false, "Strg \"a\rb\"\r\nStrg \"c\r\nd\"\r\n"},
        {true, true, "SNdx 2\r\nStrg \"a\r\nb\"\r\nStrg \"c\r\n\nd\"\r\n"},
        {false, true, "Strg \"a\r\nb\"\r\nStrg \"c\r\n\nd\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(table, c.withIndexes, c.expand),
                  kSignature + "STR {\r\nRsID 5\r\n" + c.body + "}\r\n")
            << c.withIndexes << c.expand;

    // A string as reading holds it (single CRs) comes back from its expanded form; the
    // index not written is -1.
    QMStringTable held;
    // On disk the text is x CR LF y CR LF CR LF z; reading turns each CR LF into one CR, so the
    // two CRs before z come back as two.
    held.AddEntry(FourCC("STR#"), 6)->AddString(4, TKRDynamicString("x\ry\r\rz"));
    held.Write(FileAt(tmp / "again.txt"), false, true, nullptr);
    QMStringTable again;
    again.Read(FileAt(tmp / "again.txt"), false);
    EXPECT_EQ(Describe(again), std::vector<std::string>{"STR# 6 -1=x\ry\r\rz"});
}

TEST_F(StringTable, AnEmptyTableWritesTheSignatureAloneAndWordsAreAdded)
{
    QMStringTable empty;
    // The count starts at 7 to show that Write adds to the caller's variable and does not set it:
    // the empty table adds 0, then "Save as..." adds 2 and "Close all windows" 3, which makes 12.
    int32_t words = 7;
    EXPECT_EQ(Written(empty, true, true, &words), kSignature);
    EXPECT_EQ(words, 7);

    QMStringTable table;
    table.AddEntry(FourCC("STR#"), 1)->AddString(-1, TKRDynamicString("Save as..."));
    table.AddEntry(FourCC("MENU"), 2)->AddString(-1, TKRDynamicString("Close all windows"));
    Written(table, false, false, &words);
    EXPECT_EQ(words, 7 + 2 + 3);
    Written(table, false, false, nullptr);
}

TEST_F(StringTable, FindMatchesTheTypeAndTheIdsLow16Bits)
{
    QMStringTable table;
    table.AddEntry(FourCC("STR#"), -1);
    table.AddEntry(FourCC("MENU"), 128);
    table.AddEntry(FourCC("STR#"), 128);
    table.AddEntry(FourCC("STR#"), 128);
    EXPECT_EQ(table.Find(FourCC("STR#"), 128), table.GetEntry(2)) << "the first of two";
    // The id passed to Find may be wider than the stored 16 bits. 0xFFFF is -1 as a signed 16-bit
    // value, entry 0; 0x10080 loses its top bit and leaves 0x0080, which is 128, entry 2.
    EXPECT_EQ(table.Find(FourCC("STR#"), 0xFFFF), table.GetEntry(0));
    EXPECT_EQ(table.Find(FourCC("STR#"), 0x10080), table.GetEntry(2));
    EXPECT_EQ(table.Find(FourCC("Dlog"), 128), nullptr);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Find(FourCC("STR#"), 128), nullptr);
}

// Whatever is not an ASCII letter ends a word, so the apostrophe splits don't into don and t, and
// the two UTF-8 bytes of the accented letter split na from ve. Digits split too: x1y2z holds three
// words, and 42 none.
TEST(StringTableText, WordsAreRunsOfASCIILetters)
{
    const struct {
        const char* text;
        int32_t words;
    } cases[] = {
        {"Hello, world 42", 2}, {"don't", 2}, {"na\xC3\xAFve", 2}, {"", 0},
        {"  one", 1},           {"x1y2z", 3}, {"\xE6\x97\xA5", 0}, {"A\rB\r\nC", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMCountWords(TKRDynamicString(c.text)), c.words) << c.text;
}

TEST(StringTableText, EveryCRIsFollowedByAnLF)
{
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"a\rb", "a\r\nb"}, {"a\r\nb", "a\r\n\nb"}, {"\r\r", "\r\n\r\n"},
        {"", ""},           {"a\nb", "a\nb"},       {"end\r", "end\r\n"},
    };
    for (const auto& c : cases) {
        // The output starts with old text, so the empty case shows that the function replaces the
        // output and does not append.
        TKRDynamicString out("stale");
        QMExpandLineBreaks(TKRDynamicString(c.text), out);
        EXPECT_EQ(Text(out), c.expanded) << c.text;
    }
    TKRDynamicString same("x\ry");
    QMExpandLineBreaks(same, same);
    EXPECT_EQ(Text(same), "x\r\ny") << "the text may be the output";
}

TEST_F(StringTable, AWriteFailingAtAnyStepLeavesTheOldTable)
{
    // Enough strings for several writes of the stream's window.
    QMStringTable table;
    // The text alone comes to 4000 times 34 bytes, 136,000 bytes, and each string has an SNdx line
    // on top because its index is not negative.
    QMStringTableEntry* entry = table.AddEntry(FourCC("STR#"), 1);
    for (int i = 0; i < 4000; ++i)
        entry->AddString(i, TKRDynamicString("a translated string of some length"));
    const std::string old = kSignature + "STR {\r\nRsID 1\r\nStrg \"old\"\r\n}\r\n";
    uint32_t writes = 0, opens = 0;
    {
        ASSERT_TRUE(KRWriteWholeFile(tmp / "table.txt", old));
        // With no failure set, the factory just counts, and its totals become the bounds of the
        // loops below.
        KRFailingFileFactory clean;
        table.Write(FileAt(tmp / "table.txt"), true, false, nullptr);
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    ASSERT_GE(writes, 3u);
    ASSERT_GE(opens, 2u);
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        // Steps count from 1. Each one starts with the old table put back and sets one of the two
        // failure points, so a pass has a single cause to fail from.
        for (uint32_t at = 1; at <= steps; ++at) {
            ASSERT_TRUE(KRWriteWholeFile(tmp / "table.txt", old));
            int32_t words = 0;
            {
                // The factory goes out of scope before the checks, so their own reads of the
                // folder do not run into the failure.
                KRFailingFileFactory factory;
                (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                EXPECT_THROW(table.Write(FileAt(tmp / "table.txt"), true, false, &words),
                             TKRException)
                    << (kind == 0 ? "write " : "open ") << at;
            }
            EXPECT_EQ(KRReadWholeFile(tmp / "table.txt"), old) << kind << " " << at;
            EXPECT_EQ(tmp.Names(), std::vector<std::string>{"table.txt"}) << kind << " " << at;
            EXPECT_EQ(words, 0) << "nothing counted for a table not written";
        }
    }
    RefusingWriterFiles refusing;
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(KRWriteWholeFile(tmp / "table.txt", old));
        // Step 0 refuses the flush; step 1 lets the flush pass and refuses the replacement that
        // would put the new table in place of the old.
        refusing.flush = step == 0 ? KRErrDiskFull : KRNoErr;
        refusing.replace = step == 1 ? KRErrAccessDenied : KRNoErr;
        EXPECT_THROW(table.Write(FileAt(tmp / "table.txt"), true, false, nullptr), TKRException)
            << step;
        EXPECT_EQ(KRReadWholeFile(tmp / "table.txt"), old) << step;
        EXPECT_EQ(tmp.Names(), std::vector<std::string>{"table.txt"}) << step;
    }
}

} // namespace qmstringtabletest
