// The translation updater over a new localized folder of partially translated tables
// and their reference lists, and a translation folder of the translated lists: where
// each translated string goes, every problem it reports (with the resource named), that
// a table with a problem stays as it was, cancelling, and writes failing at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/QMTranslationUpdater.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFileFactory.h"

namespace qmtranslationupdatertest {

using namespace qmlocalizer;

// A block of a table file: the key's text, the id, then "index=text" per string (no
// index for a bare text).
std::string Block(const char* key, int id, const std::vector<std::string>& strings)
{
    // A string is split at its first equals sign: "0=A" gives SNdx 0 and Strg "A", while a bare
    // "x" gives a Strg line alone. Nothing is escaped, so the texts must hold no quotes or
    // backslashes, and a bare text no equals sign.
    std::string text = std::string(key) + " {\r\nRsID " + std::to_string(id) + "\r\n";
    for (const std::string& s : strings) {
        const size_t eq = s.find('=');
        if (eq != std::string::npos)
            text += "SNdx " + s.substr(0, eq) + "\r\n";
        text += "Strg \"" + (eq == std::string::npos ? s : s.substr(eq + 1)) + "\"\r\n";
    }
    return text + "}\r\n";
}

class TranslationUpdater : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"newL", nullptr}, {"trns", nullptr}}));
    }
    // The closing backslash matters: file names are joined straight onto the result, both here and
    // in the message for a missing translated file.
    std::string Folder(const char* name) const { return tmp / name + "\\"; }
    // The three files of one table.
    void Put(const std::string& base, const std::string& table, const std::string& reference,
             const std::string& translated)
    {
        // The table and its reference list share the new folder and differ in extension; the
        // translated list has the table's own name in the other folder. Base names must match
        // across the three, as the updater pairs the files by name.
        ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + base + ".txt", kSignature + table));
        ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + base + ".ref", kSignature + reference));
        ASSERT_TRUE(KRWriteWholeFile(Folder("trns") + base + ".txt", kSignature + translated));
    }
    void Run()
    {
        QMRunTranslationUpdater(TKRDynamicString(Folder("newL").c_str()),
                                TKRDynamicString(Folder("trns").c_str()));
    }
    std::string Table(const std::string& base) const
    {
        return KRReadWholeFile(Folder("newL") + base + ".txt");
    }
    std::vector<std::string> Alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& alert : alerts.alerts)
            texts.push_back(alert.message);
        return texts;
    }

    KRTempFolder tmp;
    // With no answers scripted, the updater goes on after a problem, which is what lets a test see
    // several alerts from one run. The list keeps growing over runs until a test clears it.
    KFRecordingAlertPresenter alerts;
};

const std::string kMismatch =
    "The resource ids, type or number of strings do not match, press cancel to abort ";

TEST_F(TranslationUpdater, TranslatedStringsGoWhereTheirIndexesSay)
{
    struct Case {
        const char* what;
        std::vector<std::string> reference;
        std::vector<std::string> translated;
        const char* table;
    };
    // The reference list's indexes play no part in placing: in the second case it names 1 and 2,
    // yet z goes to 2 and w to 0 because the translated list says so, and b stays. The expected
    // indexes are all -1 because the table is written without them.
    const Case cases[] = {
        {"no index: positions 0, 1, ...", {"0=A", "1=B"}, {"x", "y"}, "STR# 1 -1=x -1=y -1=c"},
        {"the translated list's own indexes",
         {"1=B", "2=C"},
         {"2=z", "0=w"},
         "STR# 1 -1=w -1=b -1=z"},
        {"one string of three",
         {"1=B"},
         {"1=\xC3\xA9t\xC3\xA9"},
         "STR# 1 -1=a -1=\xC3\xA9t\xC3\xA9 -1=c"},
    };
    for (const Case& c : cases) {
        Put("A", Block("STR", 1, {"a", "b", "c"}), Block("STR", 1, c.reference),
            Block("STR", 1, c.translated));
        Run();
        EXPECT_EQ(TableAt(Folder("newL") + "A.txt"), std::vector<std::string>{c.table}) << c.what;
        EXPECT_EQ(Table("A").find("SNdx"), std::string::npos) << "written without indexes";
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(TranslationUpdater, AProblemIsReportedPerEntryAndLeavesTheTable)
{
    struct Case {
        const char* what;
        std::string table, reference, translated;
        std::vector<std::string> alerts;
    };
    const std::string five = Block("STR", 1, {"1", "2", "3", "4", "5"});
    // Reference and translated entries are paired by position, and a message names the reference's
    // resource. Id 128 agrees in both lists, so that case fails at the lookup in the table
    // instead. For five strings the indexes 0 to 4 are in range; -3 and -2 are refused, although
    // -1 would mean no index.
    const Case cases[] = {
        {"entries in another order",
         Block("STR", 1, {"a"}) + Block("Dlog", 2, {"d"}),
         Block("STR", 1, {"0=A"}) + Block("Dlog", 2, {"0=D"}),
         Block("Dlog", 2, {"0=d2"}) + Block("STR", 1, {"0=a2"}),
         {kMismatch + "A (resource: STR#, number: 1)",
          kMismatch + "A (resource: Dlog, number: 2)"}},
        {"another number of strings",
         Block("STR", 1, {"a", "b"}),
         Block("STR", 1, {"0=A", "1=B"}),
         Block("STR", 1, {"0=x"}),
         {kMismatch + "A (resource: STR#, number: 1)"}},
        {"a resource the table lacks",
         Block("STR", 1, {"a"}),
         Block("STR", 128, {"0=A"}),
         Block("STR", 128, {"0=x"}),
         {"Cannot find the resource A (resource: STR#, number: 128)"}},
        {"index 5 of 5",
         five,
         Block("STR", 1, {"4=5"}),
         Block("STR", 1, {"5=five"}),
         {"Invalid string ID A (resource: STR#, number: 1)"}},
        {"index -3",
         five,
         Block("STR", 1, {"4=5"}),
         Block("STR", 1, {"-3=minus"}),
         {"Invalid string ID A (resource: STR#, number: 1)"}},
        {"two bad indexes, each reported",
         five,
         Block("STR", 1, {"0=1", "1=2"}),
         Block("STR", 1, {"7=x", "-2=y"}),
         {"Invalid string ID A (resource: STR#, number: 1)",
          "Invalid string ID A (resource: STR#, number: 1)"}},
    };
    for (const Case& c : cases) {
        Put("A", c.table, c.reference, c.translated);
        alerts.alerts.clear();
        Run();
        EXPECT_EQ(Alerts(), c.alerts) << c.what;
        EXPECT_EQ(Table("A"), kSignature + c.table) << c.what << ": the table stays as it was";
    }
}

TEST_F(TranslationUpdater, ListsOfDifferentLengthsMergeTheFirstEntries)
{
    // The reference has three entries and the translated list two, so the first two pairs merge
    // and entry 3 keeps c. Unlike a problem within an entry, a difference in length does not hold
    // back the write.
    Put("A", Block("STR", 1, {"a"}) + Block("STR", 2, {"b"}) + Block("STR", 3, {"c"}),
        Block("STR", 1, {"0=A"}) + Block("STR", 2, {"0=B"}) + Block("STR", 3, {"0=C"}),
        Block("STR", 1, {"0=x"}) + Block("STR", 2, {"0=y"}));
    Run();
    EXPECT_EQ(Alerts(), std::vector<std::string>{"The number of strings doesn't match in : A"});
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"),
              (std::vector<std::string>{"STR# 1 -1=x", "STR# 2 -1=y", "STR# 3 -1=c"}));
}

TEST_F(TranslationUpdater, EmptyListsRewriteTheTableAsTheWriterLaysItOut)
{
    // Mac OS Roman without the signature, LF line ends, indexes: read and written anew.
    ASSERT_TRUE(
        KRWriteWholeFile(Folder("newL") + "A.txt", "STR {\nRsID 1\nSNdx 0\nStrg \"caf\x8E\"\n}\n"));
    // Both lists hold no entries, so there is nothing to merge, yet the table is still written:
    // the signature is added, line ends become CR LF, SNdx is dropped and the Mac OS Roman byte 8E
    // becomes C3 A9 in UTF-8.
    ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "A.ref", kSignature));
    ASSERT_TRUE(KRWriteWholeFile(Folder("trns") + "A.txt", kSignature));
    Run();
    EXPECT_EQ(Table("A"), kSignature + "STR {\r\nRsID 1\r\nStrg \"caf\xC3\xA9\"\r\n}\r\n");
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(TranslationUpdater, MissingFilesAreReportedAndCancelStopsTheWalk)
{
    // The walk goes by the .ref files: this one alone makes the updater look for Lone.txt. The
    // first message names the file without its folder, the second gives the full path.
    ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "Lone.ref", kSignature));
    Run();
    EXPECT_EQ(Alerts(),
              std::vector<std::string>{"The partially translated file is missing ! Pressing cancel "
                                       "will abort the updater (recomended).Lone.txt"});
    ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "Lone.txt", kSignature + Block("STR", 1, {"a"})));
    alerts.alerts.clear();
    Run();
    EXPECT_EQ(Alerts(), std::vector<std::string>{"The translated file is missing ! Pressing "
                                                 "cancel will abort the updater." +
                                                 Folder("trns") + "Lone.txt"});
    // Cancel at either ends the walk quietly.
    for (int button : {1, 2}) {
        alerts.alerts.clear();
        // Both button numbers are taken as cancel, and one alert in all shows that nothing was
        // reported after it.
        alerts.Script({button});
        EXPECT_NO_THROW(Run()) << button;
        EXPECT_EQ(alerts.alerts.size(), 1u) << button;
    }
}

TEST_F(TranslationUpdater, CancelAtAProblemStopsTheWalkAndRewrittenTablesStay)
{
    Put("Good", Block("STR", 1, {"a"}), Block("STR", 1, {"0=A"}), Block("STR", 1, {"0=x"}));
    // The translated list says id 2 where the reference says 1, so the pair does not match, and
    // the message gives the reference's number.
    Put("Bad", Block("STR", 1, {"a"}), Block("STR", 1, {"0=A"}), Block("STR", 2, {"0=x"}));
    alerts.Script({1});
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(Alerts(), std::vector<std::string>{kMismatch + "Bad (resource: STR#, number: 1)"});
    EXPECT_EQ(Table("Bad"), kSignature + Block("STR", 1, {"a"}));
    // The folder's order is the system's: the good table was rewritten before the cancel
    // or not reached at all, never half.
    const std::vector<std::string> good = TableAt(Folder("newL") + "Good.txt");
    EXPECT_TRUE(good == std::vector<std::string>{"STR# 1 -1=x"} ||
                Table("Good") == kSignature + Block("STR", 1, {"a"}))
        << Table("Good");
}

TEST_F(TranslationUpdater, AWriteFailingAtAnyStepLeavesTheTable)
{
    std::vector<std::string> strings, asked, given;
    for (int i = 0; i < 2000; ++i) {
        strings.push_back("An English string of some length, number " + std::to_string(i));
        // strings.back() is the text pushed on the line above, so the order of these lines
        // matters. The three lists agree in position i, which makes the updater replace all 2000
        // strings.
        asked.push_back(std::to_string(i) + "=" + strings.back());
        given.push_back(std::to_string(i) + "=Une chaine traduite, numero " + std::to_string(i));
    }
    const std::string table = Block("STR", 1, strings);
    Put("A", table, Block("STR", 1, asked), Block("STR", 1, given));
    uint32_t writes = 0, opens = 0;
    {
        KRFailingFileFactory clean;
        Run();
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    const std::string merged = Table("A");
    // If the merged table were the same as the old one, the comparison in the loop could not tell
    // a failed run from a finished one.
    ASSERT_NE(merged, kSignature + table);
    ASSERT_GE(writes, 3u);
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        for (uint32_t at = 1; at <= steps; ++at) {
            // The table alone is put back, since a run reads the other two files and does not
            // write them.
            ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "A.txt", kSignature + table));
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
            // A refused open may or may not raise, so the expected bytes follow from what
            // happened: the old table after an exception, the merged one after a run that ended
            // normally. A half-merged table fits neither.
            EXPECT_EQ(Table("A"), raised ? kSignature + table : merged) << kind << " " << at;
            EXPECT_EQ(FolderNames(Folder("newL")), (std::vector<std::string>{"A.ref", "A.txt"}))
                << kind << " " << at;
            if (kind == 0) {
                EXPECT_TRUE(raised) << "every write is the table's: " << at;
            }
        }
    }
}

} // namespace qmtranslationupdatertest
