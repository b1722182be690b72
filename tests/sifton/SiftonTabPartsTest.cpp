// A dialog of the tab, preview and switching parts through the extractor in-process: a
// tab part with its tab area and host naming a 'TABS' resource the input holds, a
// preview controller over the part it names, and a switcher with children come back
// byte for byte, and no page of the 'TABS' resource joins the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "core/KFCode.h"
#include "lists/KFTabPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

std::string Chld(const char* className, const std::string& section)
{
    return "Chld {\r\n" + KFPartRecord(className, section) + "}\r\n";
}

std::string SiftonTabPartsId(uint32_t code) { return std::to_string(static_cast<int32_t>(code)); }

std::string PageRecord()
{
    return KFPartRecord("TKFNodePart", "Node {\r\nPIDT 901\r\nPSzT 100,50\r\nCInN 1\r\n}\r\n");
}

// The tree as the framework writes it once it has been read.
std::string CanonicalTree()
{
    const std::string tabs =
        Chld("TKFTabPart",
             "Node {\r\nPIDT 10\r\nPSzT 400,300\r\n" +
                 Chld("TKFTabArea", "Node {\r\nPIDT " + SiftonTabPartsId(KFCode("TabA")) +
                                        "\r\nPSzT 400,20\r\nCInN 1\r\n}\r\n") +
                 Chld("TKFNodePart", "Node {\r\nPIDT " + SiftonTabPartsId(KFCode("Host")) +
                                         "\r\nPPsT 0,20\r\nPSzT 400,280\r\nCInN 1\r\n}\r\n") +
                 "CInN 1\r\nicoT 1\r\nTABS 300\r\nFitH 1,0\r\n}\r\n");
    const std::string controller =
        Chld("TKFPreviewControlerPart",
             "PCPt {\r\nPIDT 20\r\nPPsT 0,300\r\nPSzT 200,100\r\n" +
                 Chld("TKFLeafPart",
                      "Part {\r\nPIDT " + SiftonTabPartsId(KFCode("prev")) + "\r\n}\r\n") +
                 "CInN 1\r\nPVID prev\r\nPVKN colr\r\n}\r\n");
    const std::string switcher =
        Chld("TKFPartSwitcher", "Node {\r\nPIDT 30\r\nPPsT 200,300\r\nPSzT 200,100\r\n" +
                                    Chld("TKFLeafPart", "Part {\r\nPIDT 31\r\n}\r\n") +
                                    Chld("TKFLeafPart", "Part {\r\nPIDT 32\r\n}\r\n") +
                                    "CInN 1\r\n}\r\n");
    const std::string root =
        KFPartRecord("TKFNodePart", "Node {\r\nPIDT 1\r\nPSzT 400,400\r\n" + tabs + controller +
                                        switcher + "CInN 1\r\n}\r\n");
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(root);
    EXPECT_TRUE(read);
    if (!read)
        return std::string();
    const std::string written = KFWrittenRecord(read);
    read->Close();
    return written;
}

class TabParts : public ExtractionFixture {};

TEST_F(TabParts, ADialogOfTabPreviewAndSwitchingPartsComesBackByteForByte)
{
    const std::string tree = CanonicalTree();
    ASSERT_FALSE(tree.empty());
    for (const char* part :
         {"\"TKFTabPart\"", "\"TKFTabArea\"", "\"TKFPreviewControlerPart\"", "\"TKFPartSwitcher\"",
          "icoT 1\r\nalNI 0\r\nTABS 300\r\nTabA 0\r\nPage 707406378\r\nFitH 1,0\r\n",
          "PVID prev\r\nPVKN colr\r\n", "PIDT 31\r\n", "PIDT 32\r\n"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
    // Only the parts written: no page, no name part.
    EXPECT_EQ(tree.find("PIDT 901"), std::string::npos);
    EXPECT_EQ(tree.find("TKFStaticTextPart"), std::string::npos);

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    b.Add(::FourCC("TABS"), 300, Cat({BE16(1), BE16(401), Counted("First"), BE16(0)}));
    b.Add(::FourCC("Node"), 401, Raw(PageRecord()));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    const Listed* dialog = nullptr;
    for (const Listed& l : out)
        if (l.type == ::FourCC("Dlog"))
            dialog = &l;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, 300);
    EXPECT_EQ(tree, std::string(dialog->data.begin(), dialog->data.end()));
}

} // namespace
