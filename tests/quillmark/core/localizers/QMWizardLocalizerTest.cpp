// The wizard localizer over wizard trees the test lays out: the merged localized info
// file and the report byte for byte, folders without an old localized list, without an
// "infos.txt" or with one spelt in capitals, an empty language extension, new localized
// folders made on the way, paths outside the English folder, malformed lists and writes
// that fail at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/WizardLocalizer.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRTempFolder.h"

namespace qmwizardlocalizertest {

using namespace qmlocalizer;

const std::string kCRLF = "\r\n";

// An info file in the regular block form: the name, then per entry file, display name,
// comment and flag.
struct Entry {
    // The file name is what ties an English entry to its old translation; the display name and
    // comment are the translated parts, and demo is taken from the English list.
    std::string file, display, comment;
    int demo;
};
// A name in quotes as token text holds it: a backslash before each backslash and quote.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    // The backslash goes in before the character it protects, so say "hi" becomes "say \"hi\"".
    // Bytes beyond ASCII pass through unchanged, which lets a caller supply UTF-8 or Mac OS Roman.
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}
std::string InfoText(const std::string& name, const std::vector<Entry>& entries)
{
    // No signature is added: a caller that wants the text read as UTF-8 puts kSignature in front,
    // and a list without it is read as Mac OS Roman.
    std::string text = "{\r\n\tname " + Quoted(name) + "\r\n";
    for (const Entry& e : entries)
        text += "\tfile {\r\n\t\tfNam " + Quoted(e.file) + "\r\n\t\tdNam " + Quoted(e.display) +
                "\r\n\t\tcomm " + Quoted(e.comment) + "\r\n\t\tdemo " + std::to_string(e.demo) +
                "\r\n\t}\r\n";
    return text + "}\r\n";
}
// The same list as the wizard localizer writes it.
std::string WizardText(const std::string& name, const std::vector<Entry>& entries)
{
    // The layout is uneven and has to be matched exactly: nothing stands between name and its
    // quote, or between the closing quote and the first file key, and there are no tabs. The name
    // L gives {name"L"file { up to the first line break.
    std::string text = kSignature + "{name" + Quoted(name);
    for (const Entry& e : entries)
        text += "file {\r\nfNam " + Quoted(e.file) + "\r\ndNam " + Quoted(e.display) + "\r\ncomm " +
                Quoted(e.comment) + "\r\ndemo " + std::to_string(e.demo) + "\r\n}\r\n";
    return text + "}\r\n";
}

std::string ProcessingLine(const std::string& relative)
{
    return "*********** Processing \"" + relative + "infos.txt\" ***********" + kCRLF;
}

class WizardLocalizer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            KRMakeTree(tmp.Path(), {{"newE", nullptr}, {"oldL", nullptr}, {"newL", nullptr}}));
    }
    std::string Folder(const char* name) const { return tmp / name + "\\"; }
    void Put(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(PutFile(tmp.Path(), path, bytes));
    }
    // The extension goes between infos and .txt, so fr selects infosfr.txt in both the old and the
    // new localized folder.
    void Run(const char* extension = "fr")
    {
        QMRunWizardLocalizer(TKRDynamicString(Folder("newE").c_str()),
                             TKRDynamicString(Folder("oldL").c_str()),
                             TKRDynamicString(Folder("newL").c_str()), TKRDynamicString(extension));
    }
    std::string Report() const { return KRReadWholeFile(Folder("newL") + "report.txt"); }

    // The English list of the top folder and its old translation: one file new, one gone,
    // the others in another order with other flags.
    void PutTopLists()
    {
        Put("newE\\infos.txt", InfoText("Wizards", {{"a.scn", "Alpha", "The first", 1},
                                                    {"new.scn", "Newcomer", "Just added", 0},
                                                    {"b.scn", "Beta", "The second", 1}}));
        Put("oldL\\infosfr.txt",
            kSignature + InfoText("Assistants", {{"gone.scn", "Parti", "Disparu", 1},
                                                 {"b.scn", "B\xC3\xA9ta", "Le second", 0},
                                                 {"a.scn", "Alpha", "Le premier", 0}}));
    }

    KRTempFolder tmp;
};

TEST_F(WizardLocalizer, TheInfoFileAndTheReportByteForByte)
{
    PutTopLists();
    // Older files, longer than the new ones: replaced whole.
    Put("newL\\infosfr.txt", "an older translation " + std::string(4000, '.'));
    Put("newL\\report.txt", "an older report " + std::string(4000, '.'));
    Run();
    // Traced for b.scn: the English list has flag 1, the old list has the translated name, "Le
    // second" and flag 0; the result takes the texts from the old list and the 1 from the English.
    // The list's name, Assistants, is the old one, and gone.scn drops out because the English list
    // does not have it.
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "infosfr.txt"),
              WizardText("Assistants", {{"a.scn", "Alpha", "Le premier", 1},
                                        {"new.scn", "Newcomer", "Just added", 0},
                                        {"b.scn", "B\xC3\xA9ta", "Le second", 1}}))
        << "English order and flags, the old names and comments; the new file in English";
    EXPECT_EQ(Report(), kSignature + ProcessingLine("") +
                            "File \"new.scn\" is new and need to be localized" + kCRLF + kCRLF);
    EXPECT_EQ(TreeAt(Folder("newL")).size(), 2u) << "the info file and the report alone";
}

TEST_F(WizardLocalizer, EachKindOfFolderOfTheTree)
{
    PutTopLists();
    // An old list in Mac OS Roman, without the signature, for a folder made on the way.
    Put("newE\\deep\\inner\\infos.txt", InfoText("Deep", {{"x", "X", "ex", 1}}));
    // The byte 8E is read as Mac OS Roman and comes out as C3 A9, and the flag turns from 0 to 1
    // as in English. The folder newL\deep\inner does not exist yet.
    Put("oldL\\deep\\inner\\infosfr.txt", InfoText("Profond", {{"x", "Caf\x8E", "ex", 0}}));
    // No old localized list: nothing written.
    Put("newE\\fresh\\infos.txt", InfoText("Fresh", {{"y", "Y", "", 0}}));
    Put("oldL\\fresh\\other.txt", "not a list");
    // No "infos.txt", or one in capitals: no line at all.
    Put("newE\\plain\\readme.txt", "text");
    // The folder has an old translation too, so the capitals in the name are the sole reason it is
    // passed over: the name is compared with regard to case.
    Put("newE\\caps\\INFOS.TXT", InfoText("Caps", {{"z", "Z", "", 1}}));
    Put("oldL\\caps\\infosfr.txt", InfoText("Majuscules", {{"z", "Zed", "", 1}}));
    Run();

    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "deep\\inner\\infosfr.txt"),
              WizardText("Profond", {{"x", "Caf\xC3\xA9", "ex", 1}}))
        << "the folders are made";
    // Folders are listed with a closing backslash. None of fresh, plain or caps appears, so a
    // folder is made when a list is to be written into it, not for each folder visited.
    const auto written = TreeAt(Folder("newL"));
    std::vector<std::string> paths;
    for (const auto& entry : written)
        paths.push_back(entry.first);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"deep\\", "deep\\inner\\", "deep\\inner\\infosfr.txt",
                                        "infosfr.txt", "report.txt"}));

    // The walk's order is the system's: each folder's lines as one piece.
    const std::string report = Report();
    const std::vector<std::string> pieces = {
        ProcessingLine("") + "File \"new.scn\" is new and need to be localized" + kCRLF + kCRLF,
        ProcessingLine("deep\\inner\\") + kCRLF,
        ProcessingLine("fresh\\") + "Folder is new and need to be relocalized" + kCRLF + kCRLF,
    };
    // Finding the pieces would not show that nothing else is there. Their lengths plus the
    // signature's must give the report's whole size, so an extra line in whatever place makes the
    // sum fall short.
    size_t total = kSignature.size();
    for (const std::string& piece : pieces) {
        EXPECT_NE(report.find(piece), std::string::npos) << piece << "\nin\n" << report;
        total += piece.size();
    }
    EXPECT_EQ(report.size(), total) << "no other line: " << report;
    EXPECT_EQ(report.find("caps"), std::string::npos);
    EXPECT_EQ(report.find("plain"), std::string::npos);
}

TEST_F(WizardLocalizer, AnEmptyExtensionNamesTheLocalizedFileInfosTxt)
{
    Put("newE\\infos.txt", InfoText("E", {{"a", "A", "", 1}}));
    Put("oldL\\infos.txt", InfoText("L", {{"a", "Ah", "de a", 0}}));
    Put("oldL\\infosfr.txt", InfoText("other", {{"a", "wrong", "", 0}}));
    Run("");
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "infos.txt"),
              WizardText("L", {{"a", "Ah", "de a", 1}}));
    EXPECT_FALSE(FileAt(Folder("newL") + "infosfr.txt")->Exists());
}

TEST_F(WizardLocalizer, AnExtensionThatWouldLeaveTheFolderIsRefusedBeforeAnythingIsWritten)
{
    PutTopLists();
    Put("newE\\sub\\infos.txt", InfoText("Sub", {{"c.scn", "C", "", 1}}));
    // The snapshot takes in all three folders, so a report started before the check, or a folder
    // made on the way, would show.
    const auto before = TreeAt(tmp.Path());
    // The values hold a path separator, a double dot, a colon, a pipe and a control character. A
    // single dot inside, as in fr.1, is accepted further down, as is the empty extension.
    for (const char* extension : {"\\..\\..\\x", "/x", "..", "D:", "a|b", "\x1F"}) {
        KRErr code = KRNoErr;
        try {
            Run(extension);
        } catch (const TKRException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, KRErrBadParameter) << extension;
        EXPECT_EQ(TreeAt(tmp.Path()), before) << extension;
    }
    EXPECT_TRUE(QMIsUsableLanguageExtension(TKRDynamicString("")));
    EXPECT_TRUE(QMIsUsableLanguageExtension(TKRDynamicString("fr.1")));
    EXPECT_TRUE(QMIsUsableLanguageExtension(TKRDynamicString("\xC3\xA9"))) << "beyond ASCII";
}

TEST_F(WizardLocalizer, RelativePathsAreTheRestOfPathsThatStartWithTheBase)
{
    struct Case {
        const char* path;
        const char* base;
        const char* expected; // null: refused
    };
    const Case cases[] = {
        {"C:\\w\\sub\\", "C:\\w\\", "sub\\"},   {"C:\\w\\", "C:\\w\\", ""},
        {"C:\\w\\a\\b\\", "C:\\w\\", "a\\b\\"}, {"C:\\W\\sub\\", "C:\\w\\", nullptr},
        {"C:\\x\\", "C:\\w\\", nullptr},        {"C:\\", "C:\\w\\", nullptr},
    };
    for (const Case& c : cases) {
        TKRDynamicString result("stale");
        try {
            QMWizardLocalizer::RelativePath(result, TKRDynamicString(c.path),
                                            TKRDynamicString(c.base));
            ASSERT_NE(c.expected, nullptr) << c.path << " was taken";
            EXPECT_EQ(Text(result), c.expected) << c.path;
        } catch (const TKRException& e) {
            EXPECT_EQ(c.expected, nullptr) << c.path << " was refused";
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/WizardLocalizer");
            EXPECT_EQ(e.GetLine(), 222);
        }
    }
}

TEST_F(WizardLocalizer, ALocalizedFolderThatCannotBeMadeEndsTheWalk)
{
    Put("newE\\deep\\infos.txt", InfoText("E", {{"a", "A", "", 1}}));
    Put("oldL\\deep\\infosfr.txt", InfoText("L", {{"a", "Ah", "", 1}}));
    // A file holds the name the folder needs, so making newL\deep fails after the processing line
    // has gone into the report.
    Put("newL\\deep", "a file where the folder would be");
    try {
        Run();
        ADD_FAILURE() << "the walk went on";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/WizardLocalizer");
        EXPECT_EQ(e.GetLine(), 171);
    }
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "deep"), "a file where the folder would be");
    // The exception does not lose the report: it is still written, and stops right after the
    // processing line, without the blank line that ends a folder's part.
    EXPECT_EQ(Report(), kSignature + ProcessingLine("deep\\")) << "the report of the walk so far";
}

TEST_F(WizardLocalizer, MalformedListsEndTheWalkWithNothingWritten)
{
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        KRErr expected;
    };
    // The first text starts with name where the brace belongs, so it is a format error; the second
    // ends inside an open file block, so it is an end-of-file error.
    const Case cases[] = {
        {"an English list without its brace", "newE\\infos.txt", "name \"E\" }", KRErrBadFormat},
        {"an old list cut short", "oldL\\infosfr.txt", "{ name \"L\" file {", KRErrEndOfFile},
    };
    for (const Case& c : cases) {
        // Both lists are put back whole for each case, since the previous one left a malformed
        // file behind; the malformed text of this case then replaces one of them.
        PutTopLists();
        Put(c.file, c.text);
        Put("newL\\infosfr.txt", "the old translation");
        try {
            Run();
            ADD_FAILURE() << c.what << ": the walk went on";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), c.expected) << c.what;
        }
        EXPECT_EQ(KRReadWholeFile(Folder("newL") + "infosfr.txt"), "the old translation") << c.what;
        EXPECT_TRUE(TemporariesIn(TreeAt(Folder("newL"))).empty()) << c.what;
    }
}

TEST_F(WizardLocalizer, AWriteFailingAtAnyStepLeavesEachFileOldOrWhole)
{
    PutTopLists();
    // Long enough for several of the streams' windows.
    std::vector<Entry> many;
    // File names are the same in both lists, so the merge finds a translation for all 400 entries
    // and the report gets no line for new ones.
    for (int i = 0; i < 400; ++i)
        many.push_back({"file" + std::to_string(i), "Display name number " + std::to_string(i),
                        "A comment of some length for file " + std::to_string(i), i % 2});
    Put("newE\\many\\infos.txt", InfoText("Many", many));
    Put("oldL\\many\\infosfr.txt", InfoText("Beaucoup", many));
    auto putOld = [&] {
        Put("newL\\infosfr.txt", "old top");
        Put("newL\\many\\infosfr.txt", "old many");
        Put("newL\\report.txt", "old report");
    };
    putOld();
    uint32_t writes = 0, opens = 0;
    {
        KRFailingFileFactory clean;
        Run();
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    // The clean run's files are the standard for the passes below. The report comparison relies on
    // later walks taking the folders in the same order as this one.
    const auto results = TreeAt(Folder("newL"));
    ASSERT_GE(writes, 2u);
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        uint32_t failed = 0;
        for (uint32_t at = 1; at <= steps; ++at) {
            putOld();
            bool raised = false;
            {
                KRFailingFileFactory factory;
                (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                try {
                    Run();
                } catch (const TKRException&) {
                    raised = true;
                }
            }
            failed += raised;
            const auto now = TreeAt(Folder("newL"));
            EXPECT_TRUE(TemporariesIn(now).empty()) << kind << " " << at;
            for (const char* name : {"infosfr.txt", "many\\infosfr.txt"}) {
                const std::string old = name[0] == 'i' ? "old top" : "old many";
                // A missing file becomes the empty text, which equals neither the old nor the new
                // contents, so losing a file fails the check below.
                const std::string bytes = now.count(name) ? now.at(name) : std::string();
                EXPECT_TRUE(bytes == old || bytes == results.at(name))
                    << kind << " " << at << " " << name;
            }
            // A report is the old one, or the report of the walk up to where it ended.
            const std::string report = now.at("report.txt");
            const std::string whole = results.at("report.txt");
            // A failed run may leave a report that is a leading part of the clean one, for example
            // the signature and the first folder's lines; after a run that raised nothing, a
            // partial report is refused.
            EXPECT_TRUE(report == "old report" || (report == whole) ||
                        (raised && whole.compare(0, report.size(), report) == 0))
                << kind << " " << at << ": " << report;
        }
        // raised counts as 1 per failed pass, and the total starts again for writes and for opens,
        // so both kinds must fail a run at least twice.
        EXPECT_GE(failed, 2u) << "steps that failed the run";
    }
}

} // namespace qmwizardlocalizertest
