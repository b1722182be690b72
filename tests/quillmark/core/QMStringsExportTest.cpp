// The strings export: one header a type, one line a collected string in Mac Roman with
// CR line ends, the data of resources loaded only while their strings are taken, and an
// export that cannot be written alerted with its path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/KRStringListBytes.h"
#include "support/RecordTestSupport.h"

#include "QMDocumentTestSupport.h"

namespace qmstringsexporttest {

using namespace qmtest;
using records::Code;

class StringsExport : public DocumentFixture {};

TEST_F(StringsExport, EachTypeHasItsHeaderAndEachStringItsLine)
{
    UseEditorCreators();
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 128, KRStringListBytes({"Open", "Caf\x8E", ""}));
    b.Add(Code("STR#"), 129, KRStringListBytes(std::vector<std::string>{}));
    b.Add(Code("abcd"), 3, {1, 2, 3});
    const std::string path = Write("export.rsrc", b);
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);

    document->ExportStrings();
    // The types in the list's order; the accented letter is read and written as Mac
    // Roman.
    const std::string expected = "Strings forexport.rsrc"
                                 "\rabcd resources.\r"
                                 "\rSTR# resources.\r"
                                 "Res ID #128\t0\tOpen\t \r"
                                 "Res ID #128\t1\tCaf\x8E\t \r"
                                 "Res ID #128\t2\t\t \r";
    EXPECT_EQ(KRReadWholeFile(path + ".strings"), expected);
    EXPECT_TRUE(alerts.alerts.empty());

    // Nothing was held before, so nothing is held after.
    TQMWindow* window = WindowOf(document);
    EXPECT_FALSE(Find(window, Code("STR#"), 128)->HoldsData());
    EXPECT_FALSE(Find(window, Code("abcd"), 3)->HoldsData());

    document->ExportStrings();
    EXPECT_EQ(KRReadWholeFile(path + ".strings"), expected) << "a second export is the same";
}

TEST_F(StringsExport, DataHeldBeforeTheExportStaysHeld)
{
    UseEditorCreators();
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 200, KRStringListBytes({"kept"}));
    const std::string path = Write("held.rsrc", b);
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    QMResourceDatabase* node = Find(WindowOf(document), Code("STR#"), 200);
    bool loaded = false, created = false;
    ASSERT_EQ(node->LoadData(WindowOf(document)->GetResourceFile(), loaded, created), KRNoErr);

    document->ExportStrings();
    EXPECT_TRUE(node->HoldsData());
    EXPECT_EQ(KRReadWholeFile(path + ".strings"),
              "Strings forheld.rsrc\rSTR# resources.\rRes ID #200\t0\tkept\t \r");
}

TEST_F(StringsExport, AnExportThatCannotBeWrittenIsAlertedWithItsPath)
{
    UseEditorCreators();
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 128, KRStringListBytes({"one"}));
    const std::string path = Write("blocked.rsrc", b);
    // A folder where the export would go: the file cannot take its place.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"blocked.rsrc.strings", nullptr}}));
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);

    document->ExportStrings();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    const std::string& message = alerts.alerts[0].message;
    EXPECT_NE(message.find(path + ".strings"), std::string::npos) << message;
    EXPECT_NE(message.find("0x8"), std::string::npos) << message;
    EXPECT_EQ(tmp.Names(), (std::vector<std::string>{"blocked.rsrc", "blocked.rsrc.strings"}))
        << "no temporary file is left";
}

TEST_F(StringsExport, AnUntitledDocumentExportsNothing)
{
    UseEditorCreators();
    QMDocument* document = Open("");
    ASSERT_NE(document, nullptr);
    document->ExportStrings();
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(tmp.Names().empty());
}

} // namespace qmstringsexporttest
