// A toolbar panel's 'Wind' resource through the extractor in-process: the tokens that
// act on its toolbar ('Glob', 'HorL', 'TlRc') are read before the 'tool' child is bound
// and come back in the '.dat' beside the indexed title.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "support/KFPartTestSupport.h"
#include "toolbars/KFToolbarWindoid.h"
#include "windows/KFBaseWindow.h"

using namespace records;
using namespace sifton;

namespace {

// A panel set up in code, named, its toolbar tokens written into its own section.
std::string PanelWithToolbarTokens()
{
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    TKFToolbarWindoidPart::Create(panel);
    panel->SetUpToolbar(true, false);
    panel->SetName(TKRDynamicString("Tools"));
    std::string record = KFWrittenRecord(panel);
    panel->Close();
    const std::string section = "Wind {\r\n";
    record.insert(record.find(section) + section.size(), "Glob 1\r\nHorL 0\r\nTlRc pens\r\n");
    return record;
}

class ToolbarPanel : public ExtractionFixture {};

TEST_F(ToolbarPanel, ItsToolbarTokensComeBackWholeBesideTheIndexedTitle)
{
    const std::string record = PanelWithToolbarTokens();
    // The form the panel writes once read: the tokens kept among the leaf part's.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
    ASSERT_TRUE(read);
    std::string expected = KFWrittenRecord(read);
    read->Close();
    ASSERT_NE(expected.find("Glob 1\rHorL 0\rTlRc pens\r"), std::string::npos) << expected;
    // The extractor's string values end their line themselves, as every indexed string.
    const size_t title = expected.find("Titl \"Tools\"");
    ASSERT_NE(title, std::string::npos) << expected;
    expected.replace(title, 12, "Titl 0\r\n");

    ResourceFileBuilder b;
    b.Add(::FourCC("Wind"), 5001, Raw(record));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(0u, TKFBaseWindow::CountWindowList());
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(expected, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(StringsFile({Block("Wind", 5001, {"Tools"})}), KRReadWholeFile(Strings()));
}

} // namespace
