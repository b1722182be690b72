// Info files: what the reader takes from each form of the text (the encodings, the
// signature, tokens it passes over, the demo flag as a number), the malformed texts it
// refuses, both written forms byte for byte, the merge of a localized list with the
// English one, and the names that lead out of their folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/QMInfoList.h"
#include "support/KRTempFolder.h"

namespace qminfolisttest {

using namespace qmlocalizer;

// An entry as text: file|display|comment|demo.
std::string Describe(const QMInfoEntry& e)
{
    // The demo byte goes through std::to_string, so it shows as a number and not as a character:
    // 255 gives "255". An entry holding just the file name "f" comes out as "f|||0".
    return Text(e.fileName) + "|" + Text(e.displayName) + "|" + Text(e.comment) + "|" +
           std::to_string(e.demo);
}

// The list name is always element 0, even when it is empty, so a nameless list with one bare entry
// flagged 1 gives {"", "|||1"}.
std::vector<std::string> Describe(const QMInfoList& list)
{
    std::vector<std::string> out{Text(list.name)};
    for (uint32_t i = 0; i < list.entries.GetCount(); ++i)
        out.push_back(Describe(list.entries[i]));
    return out;
}

QMInfoEntry& Add(QMInfoList& list, const char* file, const char* display, const char* comment,
                 uint8_t demo)
{
    QMInfoEntry& e = list.AddEntry();
    e.fileName = TKRDynamicString(file);
    e.displayName = TKRDynamicString(display);
    e.comment = TKRDynamicString(comment);
    e.demo = demo;
    return e;
}

class InfoFiles : public testing::Test {
protected:
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value. An
    // exception from Read passes through to the caller, which ReadError depends on.
    std::vector<std::string> ReadText(const std::string& text, QMInfoEncoding encoding)
    {
        const std::string path = tmp / "infos.txt";
        EXPECT_TRUE(KRWriteWholeFile(path, text));
        QMInfoList list;
        list.Read(FileAt(path), encoding);
        return Describe(list);
    }
    // KRNoErr stands for "the text was accepted", so a malformed text that is read without
    // complaint fails the comparison with its expected code.
    KRErr ReadError(const std::string& text, QMInfoEncoding encoding)
    {
        try {
            ReadText(text, encoding);
        } catch (const TKRException& e) {
            return e.GetCode();
        }
        return KRNoErr;
    }

    KRTempFolder tmp;
};

TEST_F(InfoFiles, TheReaderTakesNamesEntriesAndFlagsAndPassesOverOtherTokens)
{
    struct Case {
        const char* what;
        std::string text;
        QMInfoEncoding encoding;
        std::vector<std::string> expected;
    };
    // Fields that a text leaves out come back empty, and an absent demo reads as 0. The flag keeps
    // its low eight bits: 257 gives 1 and -1 gives 255. In Mac OS Roman, byte 8E is e acute (C3 A9
    // in UTF-8) and C9 is the ellipsis (E2 80 A6), so those cases show a real conversion and not a
    // copy.
    const Case cases[] = {
        {"the regular block form",
         "{\r\nname \"Scenes\"\r\nfile {\r\nfNam \"a.scn\"\r\ndNam \"Alpha\"\r\ncomm \"First\"\r\n"
         "demo 1\r\n}\r\nfile {\r\nfNam \"b.scn\"\r\ndemo 0\r\n}\r\n}\r\n",
         QMInfoEncoding::UTF8,
         {"Scenes", "a.scn|Alpha|First|1", "b.scn|||0"}},
        {"the wizard form: the name on the opening line",
         kSignature + "{name\"W\"file {\r\nfNam \"x\"\r\ndemo 1\r\n}\r\n}\r\n",
         QMInfoEncoding::MacRomanOrSigned,
         {"W", "x|||1"}},
        {"Mac OS Roman without the signature",
         "{ name \"Caf\x8E\" file { dNam \"\xC9\" } }",
         QMInfoEncoding::MacRomanOrSigned,
         {"Caf\xC3\xA9", "|\xE2\x80\xA6||0"}},
        {"UTF-8 with the signature, looked for",
         kSignature + "{ name \"Caf\xC3\xA9\" }",
         QMInfoEncoding::MacRomanOrSigned,
         {"Caf\xC3\xA9"}},
        {"UTF-8 read as it is", "{ name \"Caf\xC3\xA9\" }", QMInfoEncoding::UTF8, {"Caf\xC3\xA9"}},
        {"tokens of other keys pass by themselves, inside entries too",
         "{ vers 3 name \"N\" file { size 9 fNam \"f\" } 7 }",
         QMInfoEncoding::UTF8,
         {"N", "f|||0"}},
        {"a flag is any number, kept as a byte",
         "{ file { demo 257 } file { demo -1 } }",
         QMInfoEncoding::UTF8,
         {"", "|||1", "|||255"}},
        {"escaped quotes and backslashes",
         "{ name \"a \\\"b\\\" \\\\ c\" }",
         QMInfoEncoding::UTF8,
         {"a \"b\" \\ c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.text, c.encoding), c.expected) << c.what;
}

TEST_F(InfoFiles, MalformedTextsAreRefused)
{
    struct Case {
        const char* what;
        std::string text;
        KRErr expected;
    };
    // Two codes are told apart. Text that has the wrong thing where a brace must stand is a bad
    // format, and so is an empty file. Text that starts well and then runs out is an end of file.
    // In the last case the open string swallows the closing brace too, so the end is reached
    // inside the string.
    const Case cases[] = {
        {"no opening brace", "name \"N\" }", KRErrBadFormat},
        {"an empty file", "", KRErrBadFormat},
        {"an entry without its brace", "{ file fNam \"a\" } }", KRErrBadFormat},
        {"the text ends inside the list", "{ name \"N\" file { fNam \"a\" }", KRErrEndOfFile},
        {"a string without its closing quote", "{ name \"N }\r\n", KRErrEndOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.text, QMInfoEncoding::UTF8), c.expected) << c.what;
    // A file that does not exist needs its own check, because ReadText writes the file before it
    // reads. The expected code is the one an empty file gives.
    QMInfoList list;
    try {
        list.Read(FileAt(tmp / "missing.txt"), QMInfoEncoding::UTF8);
        ADD_FAILURE() << "a missing file was read";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
}

TEST_F(InfoFiles, BothWrittenFormsByteForByteAndReadBack)
{
    QMInfoList list;
    // The name carries a two-byte UTF-8 character as well as a quote and a backslash, so encoding
    // and escaping are both exercised in one string.
    list.name = TKRDynamicString("Sc\xC3\xA8nes \"1\" \\");
    Add(list, "a.scn", "Alpha", "First one", 1);
    Add(list, "sub\\b.scn", "", "", 0);
    // Both forms share these bytes; they differ in what comes before the first entry. Empty texts
    // are still written as "", and the backslash in the file name is doubled in the file.
    const std::string entries =
        "file {\r\nfNam \"a.scn\"\r\ndNam \"Alpha\"\r\ncomm \"First one\"\r\n"
        "demo 1\r\n}\r\nfile {\r\nfNam \"sub\\\\b.scn\"\r\ndNam \"\"\r\n"
        "comm \"\"\r\ndemo 0\r\n}\r\n";
    struct Case {
        QMInfoForm form;
        std::string expected;
        QMInfoEncoding readAs;
    };
    // The wizard form has the signature and puts the name right after the brace. The block form
    // starts with a blank, has no signature and gives the name its own line. It must therefore be
    // read back as UTF8: the other mode would take unsigned bytes for Mac OS Roman.
    const Case cases[] = {
        {QMInfoForm::Wizard,
         kSignature + "{name\"Sc\xC3\xA8nes \\\"1\\\" \\\\\"" + entries + "}\r\n",
         QMInfoEncoding::MacRomanOrSigned},
        {QMInfoForm::Block, " {\r\nname \"Sc\xC3\xA8nes \\\"1\\\" \\\\\"\r\n" + entries + "}\r\n",
         QMInfoEncoding::UTF8},
    };
    for (const Case& c : cases) {
        const std::string path = tmp / "infos.txt";
        // Existing content is put there first, so the byte comparison also shows that Write
        // replaces the old file.
        ASSERT_TRUE(KRWriteWholeFile(path, "an older list"));
        list.Write(FileAt(path), c.form);
        EXPECT_EQ(KRReadWholeFile(path), c.expected);
        QMInfoList back;
        back.Read(FileAt(path), c.readAs);
        EXPECT_EQ(Describe(back), Describe(list));
        EXPECT_EQ(tmp.Names(), std::vector<std::string>{"infos.txt"}) << "no temporary file left";
    }
}

TEST_F(InfoFiles, TheMergeFollowsTheEnglishListWithTheLocalizedTexts)
{
    QMInfoList english, localized;
    english.name = TKRDynamicString("English");
    Add(english, "a", "A", "about a", 0);
    Add(english, "new", "New", "about new", 1);
    Add(english, "b", "B", "about b", 1);
    // The literal is split because "a" is a hexadecimal digit: written in one piece, the escape
    // would run on into "ais".
    localized.name = TKRDynamicString("Fran\xC3\xA7"
                                      "ais");
    // The localized entries are chosen to test the matching: "gone" has no English partner, the
    // order differs, the second "a" is a duplicate that must lose to the first, and "B" must not
    // match "b". The demo flags are the opposite of the English ones, which shows whose flag wins.
    Add(localized, "gone", "Parti", "plus la", 1);
    Add(localized, "b", "Be", "de b", 0);
    Add(localized, "a", "Ah", "de a", 1);
    Add(localized, "a", "Second", "ignored", 1);
    Add(localized, "B", "Capital", "another file", 0);

    QMInfoList dropped;
    // Without a callback, the English entry "new" that has no localized partner is left out. The
    // list name, display names and comments are the localized ones; order and demo flags are
    // English, so "a" ends with 0 although its localized flag was 1.
    QMMergeInfoLists(english, localized, dropped);
    EXPECT_EQ(Describe(dropped), (std::vector<std::string>{"Fran\xC3\xA7"
                                                           "ais",
                                                           "a|Ah|de a|0", "b|Be|de b|1"}));

    std::vector<std::string> told;
    QMInfoList kept;
    // Returning true keeps the unmatched English entry, with its English texts and in its English
    // place. The callback is told of "new" alone, not of matched entries.
    QMMergeInfoLists(english, localized, kept, [&](const QMInfoEntry& e) {
        told.push_back(Text(e.fileName));
        return true;
    });
    EXPECT_EQ(Describe(kept),
              (std::vector<std::string>{"Fran\xC3\xA7"
                                        "ais",
                                        "a|Ah|de a|0", "new|New|about new|1", "b|Be|de b|1"}));
    EXPECT_EQ(told, std::vector<std::string>{"new"});
}

TEST(InfoFileNames, NamesThatLeadOutOfTheirFolderAreTold)
{
    struct Case {
        const char* name;
        bool inside;
    };
    // Dots matter when they make up a whole part of the path: "..x" and "a..b" pass, while "..",
    // "..." and ". ." do not. A ".." is refused even where the path would stay inside, as in
    // "sub/..". A leading separator is refused, and so is a colon, which on Windows can name a
    // drive or a file stream.
    const Case cases[] = {
        {"scene.scn", true},
        {"sub\\scene.scn", true},
        {"sub/inner/x", true},
        {".\\x", true},
        {"a..b", true},
        {"..x", true},
        {"x..", true},
        {"", false},
        {"..", false},
        {"..\\x", false},
        {"../x", false},
        {"sub\\..\\..\\x", false},
        {"sub/..", false},
        {"...", false},
        {". .", false},
        {".. \\x", false},
        {"\\x", false},
        {"/x", false},
        {"\\\\server\\x", false},
        {"C:\\x", false},
        {"C:x", false},
        {"x:stream", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMIsNameInsideFolder(TKRDynamicString(c.name)), c.inside) << c.name;
}

} // namespace qminfolisttest
