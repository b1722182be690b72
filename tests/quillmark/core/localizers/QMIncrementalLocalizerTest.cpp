// The incremental localizer over folders of resource files with their companions that
// the test lays out: what each case of a resource gives in the output table, the
// reference table, the translation folder and the report; the report's bytes; the
// override question; folders that coincide; resources that do not load; and writes
// that fail at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/IncrementalLocalizer.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFile.h"
#include "support/KRFailingFileFactory.h"

namespace qmincrementallocalizertest {

using namespace qmlocalizer;

const std::string kCRLF = "\r\n";
const char kQuestion[] =
    "Do you want to override the existing file ? Pressing cancel will abort the localiser.";

// Each test fills the five folders, runs the localizer and then reads what it left: the merged
// table and its reference in newL, the translators' copy in trns, and the report beside the
// tables.
class IncrementalLocalizer : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"oldE", nullptr},
                                            {"newE", nullptr},
                                            {"oldL", nullptr},
                                            {"newL", nullptr},
                                            {"trns", nullptr}}));
    }
    void TearDown() override { KRStartResourceFiles(); }

    // The operator / binds before +, so the separator lands at the end and a file name can be
    // appended directly.
    std::string Folder(const char* name) const { return tmp / name + "\\"; }
    void Run()
    {
        // The five arguments have the same type, so the compiler does not notice a swap: old
        // English, new English, old localized, new localized, translation.
        QMRunIncrementalLocalizer(
            TKRDynamicString(Folder("oldE").c_str()), TKRDynamicString(Folder("newE").c_str()),
            TKRDynamicString(Folder("oldL").c_str()), TKRDynamicString(Folder("newL").c_str()),
            TKRDynamicString(Folder("trns").c_str()));
    }
    std::string Report() const { return KRReadWholeFile(Folder("newL") + "report.log"); }
    // The three versions of one file: old English, old localized, new English.
    void PutVersions(const std::string& base, const std::vector<Res>& oldEnglish,
                     const std::vector<Res>& oldLocalized, const std::vector<Res>& newEnglish)
    {
        // One call lays out both the resource file and its table of the same base name; tests
        // later read the table in newE without having written it themselves.
        PutResourceFile(Folder("oldE"), base, oldEnglish);
        PutResourceFile(Folder("oldL"), base, oldLocalized);
        PutResourceFile(Folder("newE"), base, newEnglish);
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        // The search goes on one character after each hit, so overlapping hits would be counted
        // too.
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    KRTempFolder tmp;
    ScopedResourceFileType resourceFiles;
    KFRecordingAlertPresenter alerts;
};

// The resource part of a report line: "\t%s %5d %-40.40s ".
std::string ResourceText(const char* type, const char* id, const std::string& name)
{
    // Does by hand what the format does: a longer name is cut to 40 characters, a shorter one
    // filled with spaces. The id is inserted as given, so callers pass it already padded to five
    // places, such as "    5".
    std::string padded = name.substr(0, 40);
    padded.resize(40, ' ');
    return std::string("\t") + type + " " + id + " " + padded + " ";
}

TEST_F(IncrementalLocalizer, ChangedStringsStayInEnglishAndAreListedForTranslation)
{
    // The new string C pushes B from position 1 to position 2. B still gets its translation b, so
    // strings are matched by their text and not by their place.
    PutVersions("A", {{FourCC("STR#"), 128, {"A", "B"}}}, {{FourCC("STR#"), 128, {"a", "b"}}},
                {{FourCC("STR#"), 128, {"A", "C", "B"}}});
    Run();
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"),
              std::vector<std::string>{"STR# 128 -1=a -1=C -1=b"});
    // The number before a string is its index in the new resource, counted from 0; -1 in the
    // tables means that the string has no index. C is the second string, hence 1.
    EXPECT_EQ(TableAt(Folder("newL") + "A.ref"), std::vector<std::string>{"STR# 128 1=C"});
    EXPECT_EQ(KRReadWholeFile(Folder("trns") + "A.txt"), KRReadWholeFile(Folder("newL") + "A.ref"))
        << "the translators' copy, under the table's name";
    const std::string report = Report();
    // One mark for the resource, not one for each string in it.
    EXPECT_EQ(Count(report, "RELOCALIZE"), 1u);
    EXPECT_NE(report.find("RELOCALIZE \r\n\t           Strg : # 1,  \r\n"), std::string::npos)
        << report;
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(IncrementalLocalizer, AFileWhoseStringsAllKeptTheirTranslationsLeavesNothingToTranslate)
{
    // The new English file has its two resources in the opposite order, so the pairing has to go
    // by type and id.
    PutVersions("Kept", {{FourCC("STR#"), 128, {"Open", "Close"}}, {FourCC("MENU"), 3, {"File"}}},
                {{FourCC("STR#"), 128, {"Ouvrir", "Fermer"}}, {FourCC("MENU"), 3, {"Fichier"}}},
                {{FourCC("MENU"), 3, {"File"}}, {FourCC("STR#"), 128, {"Open", "Close"}}});
    // A reference file of an earlier run goes too, once the user agrees.
    ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "Kept.ref", kSignature + "STR {\r\n}\r\n"));
    Run();
    const std::vector<std::string> table = TableAt(Folder("newL") + "Kept.txt");
    EXPECT_EQ(table,
              (std::vector<std::string>{"MENU 3 -1=Fichier", "STR# 128 -1=Ouvrir -1=Fermer"}));
    // With nothing left to translate the old reference must be deleted, not merely left alone, or
    // it would ask for work that is already done.
    EXPECT_FALSE(FileAt(Folder("newL") + "Kept.ref")->Exists());
    EXPECT_TRUE(FolderNames(Folder("trns")).empty());
    const std::string report = Report();
    for (const char* tag : {"RELOCALIZE", "NEW RESOURCE", "ERROR"})
        EXPECT_EQ(report.find(tag), std::string::npos) << tag;
    // The question comes up even though the reference file is only going to be removed. No answer
    // is scripted, and the run takes that as consent.
    EXPECT_EQ(alerts.alerts.size(), 1u) << "the question about the old reference file";
}

TEST_F(IncrementalLocalizer, OldVersionsOfDifferentLengthsLeaveTheWholeResourceInEnglish)
{
    // Two English strings against three localized ones: positions no longer pair up, so even the
    // unchanged A and B cannot be given a translation. Both stay in English and go into the
    // reference with indexes 0 and 1.
    PutVersions("A", {{FourCC("STR#"), 1, {"A", "B"}}}, {{FourCC("STR#"), 1, {"a", "b", "c"}}},
                {{FourCC("STR#"), 1, {"A", "B"}}});
    Run();
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"), std::vector<std::string>{"STR# 1 -1=A -1=B"});
    EXPECT_EQ(TableAt(Folder("newL") + "A.ref"), std::vector<std::string>{"STR# 1 0=A 1=B"});
    const std::string report = Report();
    // The report names the mismatch first and then lists the resource as relocalized, all in one
    // piece of text, so the search covers the order too.
    EXPECT_NE(report.find("\r\n\terr : the following Res are NOT same in oldEnglishRes and "
                          "oldLangageRes.\r\n" +
                          ResourceText("STR#", "    1", "") +
                          "\tRELOCALIZE \r\n\t           Strg : # 0,  1,  "),
              std::string::npos)
        << report;
}

TEST_F(IncrementalLocalizer, ResourcesOfTheSameTypeButWithoutOldStringsAreRelocalizedWhole)
{
    // The old localized resource has no block: case A, every string in English.
    PutVersions("A", {{FourCC("Dlog"), 5, {"Go"}}}, {{FourCC("Dlog"), 5, {}, false}},
                {{FourCC("Dlog"), 5, {"Go", "Stop"}}});
    Run();
    // Go is unchanged since the old version but has no translation to take over, so it is treated
    // just like the new string Stop.
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"), std::vector<std::string>{"Dlog 5 -1=Go -1=Stop"});
    EXPECT_EQ(TableAt(Folder("newL") + "A.ref"), std::vector<std::string>{"Dlog 5 0=Go 1=Stop"});
    EXPECT_NE(Report().find("\tRELOCALIZE \r\n\t           Strg : # 0,  1,  "), std::string::npos);
}

TEST_F(IncrementalLocalizer, EachKindOfResourceOfARelocalizedFile)
{
    // One case for each resource of the new English file: an image with a string is an error, and
    // one without is passed over; Node 9 is in neither old file and counts as new; STR# 1 is
    // unchanged and keeps y; Wind 7 is in the old English but lacks a localized version; ghmn 2
    // changed from g to h and falls back to English.
    PutVersions(
        "A",
        {{FourCC("STR#"), 1, {"x"}}, {FourCC("Wind"), 7, {"Title"}}, {FourCC("ghmn"), 2, {"g"}}},
        {{FourCC("STR#"), 1, {"y"}}, {FourCC("ghmn"), 2, {"G"}}},
        {{FourCC("UImg"), 300, {"stray"}},
         {FourCC("UImg"), 301, {}, false},
         {FourCC("Node"), 9, {}, false, "Panel"},
         {FourCC("STR#"), 1, {"x"}},
         {FourCC("Wind"), 7, {"Title"}},
         {FourCC("ghmn"), 2, {"h"}}});
    Run();
    // The blocks come sorted by the bytes of the type, capitals before small letters, and not in
    // the order in which the file was built.
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"),
              (std::vector<std::string>{"Node 9", "STR# 1 -1=y", "Wind 7 -1=Title", "ghmn 2 -1=h"}))
        << "no block for the image; the new node's block holds its id alone";
    // STR# 1 is absent because it kept its translation. Wind 7 is listed whole and without an
    // index, while the changed string of ghmn 2 carries index 0.
    EXPECT_EQ(TableAt(Folder("newL") + "A.ref"),
              (std::vector<std::string>{"Node 9", "Wind 7 -1=Title", "ghmn 2 0=h"}));
    const std::string report = Report();
    EXPECT_NE(report.find("\r\n" + ResourceText("UImg", "  300", "") +
                          "\tERROR :  \r\n\t           Strg : # New English Res Has string\r\n"),
              std::string::npos)
        << report;
    // The id is searched with the blanks of its report column, so that digits elsewhere in the
    // text do not match by chance.
    EXPECT_EQ(report.find("  301 "), std::string::npos) << "an image without strings says nothing";
    EXPECT_NE(report.find("\r\n" + ResourceText("Node", "    9", "Panel") + "\tNEW RESOURCE "),
              std::string::npos);
    EXPECT_NE(report.find("\r\n" + ResourceText("Wind", "    7", "") +
                          "\tERROR :  \r\n\t           Strg : # This resource did not exist in the "
                          "localised version, but was in the old english one...\r\n0,  0,  "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(ResourceText("ghmn", "    2", "") + "\tRELOCALIZE "), std::string::npos);
}

TEST_F(IncrementalLocalizer, ANewFileGetsItsEnglishTableAndAReferenceOfAllOfIt)
{
    // A string with a bare carriage return, a type reported in its own way, and a resource without
    // any strings, which shows up in the report but not in the reference.
    PutResourceFile(Folder("newE"), "New",
                    {{FourCC("STR#"), 4, {"One line\rtwo"}},
                     {FourCC("ghmn"), 6, {"hm"}},
                     {FourCC("MENU"), 2, {}, false}});
    // A file without resources still gets its three outputs, each holding the signature alone.
    PutResourceFile(Folder("newE"), "Empty", {});
    // Known in both English versions but never localized: it is handled like a new file, with a
    // different line in the report.
    PutResourceFile(Folder("oldE"), "Half", {{FourCC("STR#"), 1, {"h"}}});
    PutResourceFile(Folder("newE"), "Half", {{FourCC("STR#"), 1, {"h"}}});
    Run();
    // For a new file the table is the English one byte for byte; nothing is merged.
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "New.txt"),
              KRReadWholeFile(Folder("newE") + "New.txt"));
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "New.ref"),
              kSignature + "STR {\r\nRsID 4\r\nStrg \"One line\r\ntwo\"\r\n}\r\n"
                           "ghmn {\r\nRsID 6\r\nStrg \"hm\"\r\n}\r\n")
        << "no indexes; a line break as CR LF";
    EXPECT_EQ(KRReadWholeFile(Folder("trns") + "New.txt"),
              KRReadWholeFile(Folder("newL") + "New.ref"));
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "Empty.ref"), kSignature) << "also an empty table";
    EXPECT_EQ(KRReadWholeFile(Folder("trns") + "Empty.txt"), kSignature);
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "Empty.txt"), kSignature);
    const std::string report = Report();
    EXPECT_NE(report.find("New.rsr\r\n\r\n\t New file\r\n"), std::string::npos);
    EXPECT_NE(report.find("Half.rsr\r\n\r\n\t This file does not exist in the old localized "
                          "version !!!\r\n"),
              std::string::npos);
    // Inside a new file this type gets a plain remark, whereas in a relocalized file it would
    // carry a tag such as RELOCALIZE.
    EXPECT_NE(report.find(ResourceText("ghmn", "    6", "") + "New English Res Has string\r\n"),
              std::string::npos)
        << "counted as not localizable in a new file";
    EXPECT_NE(report.find("\r\n" + ResourceText("MENU", "    2", "") + "\tNEW RESOURCE \r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\tNEW RESOURCE \r\n\t           Strg : # 0,  "), std::string::npos);
    // The carriage return separates words as a blank does, so the first string counts three. With
    // hm and the h of the other file the sum is 5: the count runs over the whole walk, not over
    // one file.
    EXPECT_NE(report.find("about : 5\r\n"), std::string::npos) << "One, line, two, hm and h";
}

TEST_F(IncrementalLocalizer, TheReportNeverTakesTheNameOfATable)
{
    // Resource files whose tables are named like the report once was: a new one (its
    // table a copy of the English one) and a relocalized one (a merged table).
    struct Case {
        const char* base;
        bool relocalized;
        std::vector<std::string> table;
    };
    const Case cases[] = {
        {"report", false, {"STR# 4 -1=Report"}},
        {"Report", true, {"STR# 1 -1=a -1=C"}},
    };
    for (const Case& c : cases) {
        // The two names differ only in case, which Windows file names ignore, so what the first
        // case left behind would get mixed up with the second.
        for (const char* folder : {"oldE", "newE", "oldL", "newL", "trns"})
            for (const std::string& name : FolderNames(Folder(folder)))
                ASSERT_EQ(FileAt(Folder(folder) + name)->Delete(), KRNoErr) << name;
        if (c.relocalized)
            PutVersions(c.base, {{FourCC("STR#"), 1, {"A", "B"}}},
                        {{FourCC("STR#"), 1, {"a", "b"}}}, {{FourCC("STR#"), 1, {"A", "C"}}});
        else
            PutResourceFile(Folder("newE"), c.base, {{FourCC("STR#"), 4, {"Report"}}});
        // A report of an earlier run is replaced.
        ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "report.log", "an older report"));
        Run();
        const std::string tablePath = Folder("newL") + c.base + ".txt";
        EXPECT_EQ(TableAt(tablePath), c.table) << c.base;
        // This phrase opens each file's part of the report; finding it in the table would mean
        // that the report had been written over it.
        EXPECT_EQ(KRReadWholeFile(tablePath).find("Processing : "), std::string::npos) << c.base;
        if (!c.relocalized) {
            EXPECT_EQ(KRReadWholeFile(tablePath), KRReadWholeFile(Folder("newE") + "report.txt"));
        }
        const std::string report = Report();
        EXPECT_NE(report.find("Processing : " + Folder("newE") + c.base + ".rsr"),
                  std::string::npos)
            << report;
        // One word in both cases: the string Report of the new file, and C as the only changed
        // string of the relocalized one.
        EXPECT_NE(report.find("The number of words to translate is about : 1"), std::string::npos)
            << report;
        // The old text must be gone, so the report is written anew and not appended to.
        EXPECT_EQ(report.find("an older report"), std::string::npos);
    }
}

TEST_F(IncrementalLocalizer, TheReportOfTwoFilesByteForByte)
{
    // The fourth value is the flag for a block in the table and the fifth the resource's name,
    // which the report shows in its 40-character column.
    PutVersions("One", {{FourCC("STR#"), 128, {"A", "B"}, true, "Greetings"}},
                {{FourCC("STR#"), 128, {"a", "b"}, true, "Greetings"}},
                {{FourCC("STR#"), 128, {"A", "C", "B"}, true, "Greetings"}});
    PutResourceFile(Folder("newE"), "Two", {{FourCC("STR#"), 5, {"Hello world"}}});
    Run();
    const std::string one = std::string(72, '_') + kCRLF + "Processing : " + Folder("newE") +
                            "One.rsr" + kCRLF + kCRLF + kCRLF +
                            ResourceText("STR#", "  128", "Greetings") + "\tRELOCALIZE " + kCRLF +
                            "\t           Strg : # 1,  " + kCRLF + kCRLF;
    const std::string two = std::string(72, '_') + kCRLF + "Processing : " + Folder("newE") +
                            "Two.rsr" + kCRLF + kCRLF + "\t New file" + kCRLF + kCRLF +
                            ResourceText("STR#", "    5", "") + "\tNEW RESOURCE " + kCRLF +
                            "\t           Strg : # 0,  " + kCRLF + kCRLF;
    // The closing lines come once, after both files. Three words: C from the first file, Hello and
    // world from the second.
    const std::string end = kCRLF + kCRLF + std::string(59, '*') + kCRLF +
                            "The number of words to translate is about : 3" + kCRLF + kCRLF;
    const std::string report = Report();
    // The folder's order is the system's.
    EXPECT_TRUE(report == kSignature + one + two + end || report == kSignature + two + one + end)
        << report;
}

TEST_F(IncrementalLocalizer, CancellingTheOverrideQuestionChangesNoFileOfTheName)
{
    // A is relocalized and B is new, so whichever comes first in the walk, both ways of writing
    // tables have files at stake.
    PutVersions("A", {{FourCC("STR#"), 128, {"A", "B"}}}, {{FourCC("STR#"), 128, {"a", "b"}}},
                {{FourCC("STR#"), 128, {"A", "C", "B"}}});
    PutResourceFile(Folder("newE"), "B", {{FourCC("STR#"), 1, {"new"}}});
    // Holds a character outside ASCII as two UTF-8 bytes, so that reading and rewriting the file
    // in another encoding would show.
    const std::string table =
        kSignature + "STR {\r\nRsID 128\r\nStrg \"a\"\r\nStrg \"\xC3\x87\"\r\n}\r\n";
    const std::string reference = kSignature + "STR {\r\nRsID 128\r\nSNdx 1\r\nStrg \"C\"\r\n}\r\n";
    for (const char* base : {"A", "B"}) {
        ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + base + ".txt", table));
        ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + base + ".ref", reference));
        ASSERT_TRUE(KRWriteWholeFile(Folder("trns") + base + ".txt", reference));
    }
    // The scripted 1 answers the question with cancel. The second run below has no script and goes
    // on as if the answer were OK.
    alerts.Script({1});
    EXPECT_NO_THROW(Run()) << "the cancel ends the walk quietly";
    // Both names have existing files, so a second alert would mean that the cancel had skipped one
    // file instead of ending the walk.
    ASSERT_EQ(alerts.alerts.size(), 1u) << "the walk stopped at the first question";
    EXPECT_EQ(alerts.alerts[0].message, kQuestion);
    for (const char* base : {"A", "B"}) {
        EXPECT_EQ(KRReadWholeFile(Folder("newL") + base + ".txt"), table) << base;
        EXPECT_EQ(KRReadWholeFile(Folder("newL") + base + ".ref"), reference) << base;
        EXPECT_EQ(KRReadWholeFile(Folder("trns") + base + ".txt"), reference) << base;
    }
    const std::string report = Report();
    // Even a cancelled run closes its report properly, with a count of 0 because no file was
    // finished.
    const std::string end = std::string(59, '*') + kCRLF +
                            "The number of words to translate is about : 0" + kCRLF + kCRLF;
    // Without this check the subtraction below would wrap around for a short report, and substr
    // would throw.
    ASSERT_GE(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);

    // Answered OK, the files are written anew.
    alerts.alerts.clear();
    Run();
    // One question for each resource file, not one for each of the three files about to be
    // replaced.
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"),
              std::vector<std::string>{"STR# 128 -1=a -1=C -1=b"});
    EXPECT_EQ(TableAt(Folder("newL") + "B.ref"), std::vector<std::string>{"STR# 1 -1=new"});
}

TEST_F(IncrementalLocalizer, FoldersThatCoincideAreRefusedBeforeAnythingIsWritten)
{
    PutVersions("A", {{FourCC("STR#"), 1, {"A"}}}, {{FourCC("STR#"), 1, {"a"}}},
                {{FourCC("STR#"), 1, {"B"}}});
    struct Case {
        const char* what;
        std::string newLocalized;
        std::string translation;
    };
    // Each case makes an output folder fall together with an input folder or with the other output
    // folder. The second one differs in spelling only, so paths have to be compared without regard
    // to case.
    const Case cases[] = {
        {"new localized is new English", Folder("newE"), Folder("trns")},
        {"new localized is old localized, spelt in capitals", tmp / "OLDL\\", Folder("trns")},
        {"translation is new localized", Folder("newL"), Folder("newL")},
        {"translation is new English", Folder("newL"), Folder("newE")},
        {"translation is old English", Folder("newL"), Folder("oldE")},
    };
    // Lists of names, in the order in which the loop compares them: newE, oldL, newL, trns. A
    // report created before the refusal would already show up here.
    const std::vector<std::string> before[] = {
        FolderNames(Folder("newE")), FolderNames(Folder("oldL")), FolderNames(Folder("newL")),
        FolderNames(Folder("trns"))};
    for (const Case& c : cases) {
        try {
            QMRunIncrementalLocalizer(
                TKRDynamicString(Folder("oldE").c_str()), TKRDynamicString(Folder("newE").c_str()),
                TKRDynamicString(Folder("oldL").c_str()), TKRDynamicString(c.newLocalized.c_str()),
                TKRDynamicString(c.translation.c_str()));
            ADD_FAILURE() << c.what << ": ran";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.what;
            // The source name proves that the localizer itself refused the folders; the same code
            // raised by some other call would not pass.
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/IncrementalLocalizer") << c.what;
        }
        EXPECT_EQ(FolderNames(Folder("newE")), before[0]) << c.what;
        EXPECT_EQ(FolderNames(Folder("oldL")), before[1]) << c.what;
        EXPECT_EQ(FolderNames(Folder("newL")), before[2]) << c.what;
        EXPECT_EQ(FolderNames(Folder("trns")), before[3]) << c.what;
    }
}

TEST_F(IncrementalLocalizer, AResourceThatDoesNotLoadGetsItsLineAndTheWalkGoesOn)
{
    // STR# 1 is the one that will not load. STR# 2 has a translation and STR# 3 is new, so the
    // rest of the file covers both ways of going on.
    PutVersions(
        "A", {{FourCC("STR#"), 1, {"A"}}, {FourCC("STR#"), 2, {"B"}}},
        {{FourCC("STR#"), 1, {"a"}}, {FourCC("STR#"), 2, {"b"}}},
        {{FourCC("STR#"), 1, {"A"}}, {FourCC("STR#"), 2, {"B"}}, {FourCC("STR#"), 3, {"N"}}});
    PutResourceFile(Folder("newE"), "New",
                    {{FourCC("MENU"), 0, {"x"}}, {FourCC("MENU"), 8, {"m"}}});
    // The read after those of the map is the first resource's: it fails once.
    auto failingFile = [&](const char* base) {
        TKRCountedPtr<IKRFile> probe = FileAt(Folder("newE") + base + ".rsr");
        // The first object fails nowhere and only counts the reads it takes to open the file as a
        // resource file.
        KRFailingFile* counting = new KRFailingFile;
        TKRCountedPtr<IKRFile> counted;
        TKRCountedPtrOut<IKRFile>(&counted).AdoptNew(counting);
        counting->SetFromFile(probe);
        {
            // Opened and closed again without loading a resource, so the count stops just after
            // the map.
            TKRResourceFile opened(counted, false, false);
        }
        KRFailingFile* failing = new KRFailingFile;
        TKRCountedPtr<IKRFile> file;
        TKRCountedPtrOut<IKRFile>(&file).AdoptNew(failing);
        failing->SetFromFile(probe);
        // If opening took four reads, for example, the fifth would fail, and that is the first
        // resource's data. A fixed number here would break as soon as the map were read in other
        // steps.
        failing->failReadAt = counting->reads + 1;
        return file;
    };
    {
        // Driven by hand because the usual run opens the files itself and could not be given the
        // failing ones. The block ends the localizer before its report is read.
        QMIncrementalLocalizer localizer(
            TKRDynamicString(Folder("oldE").c_str()), TKRDynamicString(Folder("newE").c_str()),
            TKRDynamicString(Folder("oldL").c_str()), TKRDynamicString(Folder("newL").c_str()),
            TKRDynamicString(Folder("trns").c_str()));
        localizer.VisitFile(failingFile("A"));
        localizer.VisitFile(failingFile("New"));
    }
    // STR# 1 has no block at all, neither translated nor in English, while the two resources after
    // it come out as usual.
    EXPECT_EQ(TableAt(Folder("newL") + "A.txt"),
              (std::vector<std::string>{"STR# 2 -1=b", "STR# 3 -1=N"}))
        << "the resources after it are relocalized";
    const std::string report = Report();
    // One line for each of the two files, so both the relocalized and the new file go on after the
    // failed read.
    EXPECT_EQ(Count(report, "\t error in GetIndResource: 0\r\n"), 2u) << report;
    // Sorted after the others, its line comes last.
    EXPECT_NE(report.find("Strg : # 0,  0,  \t error in GetIndResource: 0\r\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find(ResourceText("MENU", "    8", "") + "\tNEW RESOURCE "),
              std::string::npos);
    EXPECT_TRUE(FileAt(Folder("newL") + "New.ref")->Exists()) << "the next file is done too";
}

TEST_F(IncrementalLocalizer, AnOldTableWithAKeyButNoBraceEndsTheWalkAndChangesNothing)
{
    PutVersions("A", {{FourCC("STR#"), 1, {"A"}}}, {{FourCC("STR#"), 1, {"a"}}},
                {{FourCC("STR#"), 1, {"B"}}});
    // Replaces the companion table made above. Its first block is sound, but the key MENU is
    // followed directly by an entry where the brace should open, so the error comes after part of
    // the table has been read.
    ASSERT_TRUE(
        KRWriteWholeFile(Folder("oldL") + "A.txt",
                         kSignature + "STR {\r\nRsID 1\r\nStrg \"a\"\r\n}\r\nMENU RsID 2\r\n"));
    const std::string table = kSignature + "STR {\r\nRsID 1\r\nStrg \"kept\"\r\n}\r\n";
    ASSERT_TRUE(KRWriteWholeFile(Folder("newL") + "A.txt", table));
    try {
        Run();
        ADD_FAILURE() << "the walk went on";
    } catch (const TKRException& e) {
        // Unlike a resource that does not load, a malformed table is not noted and passed over:
        // the exception leaves the run.
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
    EXPECT_EQ(KRReadWholeFile(Folder("newL") + "A.txt"), table);
    EXPECT_FALSE(FileAt(Folder("newL") + "A.ref")->Exists());
    // The closing lines are written although the run ends by an exception, with a count of 0
    // because nothing was localized.
    EXPECT_NE(Report().find("about : 0"), std::string::npos) << "the report is finished";
}

TEST_F(IncrementalLocalizer, AWriteFailingAtAnyStepLeavesEveryTableAndReferenceFile)
{
    // Tables of several of the streams' windows, and old files of an earlier run.
    std::vector<std::string> english, oldEnglish, localized;
    // Every third string is changed, starting with the first: 500 go into the reference and 1000
    // keep their translation. Both files thus grow long enough for several writes, and a failure
    // can strike in the middle.
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        oldEnglish.push_back("An English string of some length, number " + n);
        localized.push_back("Une chaine traduite assez longue, numero " + n);
        english.push_back(i % 3 ? oldEnglish.back() : "A changed English string, number " + n);
    }
    PutVersions("A", {{FourCC("STR#"), 1, oldEnglish}}, {{FourCC("STR#"), 1, localized}},
                {{FourCC("STR#"), 1, english}});
    const std::vector<std::string> written = {"newL\\A.txt", "newL\\A.ref", "trns\\A.txt"};
    // Each file gets a text containing its own name, so a file left alone and one overwritten with
    // another's content can be told apart.
    auto putOld = [&] {
        for (const std::string& name : written)
            ASSERT_TRUE(KRWriteWholeFile(tmp / name, "old " + name));
    };
    // The old files have to be there for the clean run too, or it would take other steps than the
    // runs whose failures are counted from it.
    putOld();
    uint32_t writes = 0, opens = 0;
    {
        KRFailingFileFactory clean;
        Run();
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    std::vector<std::string> results;
    for (const std::string& name : written)
        results.push_back(KRReadWholeFile(tmp / name));
    ASSERT_GE(writes, 3u);
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        uint32_t failed = 0;
        for (uint32_t at = 1; at <= steps; ++at) {
            // Restores the three files outside the factory, so that a step which succeeded does
            // not change the start of the next one.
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
            // Adds 1 for a run that raised and 0 for one that did not.
            failed += raised;
            for (size_t i = 0; i < written.size(); ++i) {
                const std::string now = KRReadWholeFile(tmp / written[i]);
                // Either the step failed and nothing changed, or no table's step failed
                // and the run ended as the clean one did.
                EXPECT_EQ(now, raised ? "old " + written[i] : results[i]) << kind << " " << at;
            }
            for (const char* folder : {"newL", "trns"})
                for (const std::string& name : FolderNames(Folder(folder)))
                    EXPECT_NE(name.substr(0, 3), "Tmp") << "left behind: " << name;
        }
        // Not every refused step has to fail the run, so the counts are lower bounds. They make
        // sure that the loops really reached the writing of the tables.
        EXPECT_GE(failed, kind == 0 ? 3u : 2u) << "steps that failed the run";
    }
}

} // namespace qmincrementallocalizertest
