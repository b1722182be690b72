// A 'Node' tree with a collapsible list of two sections through the extractor
// in-process: one whose first child is its content ('useC'), one that must stay open
// ('colp' 0). It comes back as the framework writes it once read, with each title as
// its index, and the titles go to the strings file.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "lists/KFCollapsibleListPart.h"
#include "lists/KFCollapsiblePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

TKRCountedPtr<TKFLeafPart> Leaf(int32_t id, const TKRPoint& size)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 0, size.x, size.y), false, false);
    return part;
}

// The tree as the framework writes it once it has been read.
std::string CanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    root->SetBounds(TKRRect(0, 0, 300, 400), false, false);
    TKRCountedPtr<TKFCollapsibleListPart> list;
    TKFCollapsibleListPart::Create(list);
    list->SetPartID(2);
    root->AddChild(list);

    TKRCountedPtr<TKFCollapsiblePart> general;
    TKFCollapsiblePart::Create(general);
    general->SetPartID(3);
    general->SetTitle(TKRString255("General"), false);
    general->SetUsesFirstChild(true);
    general->SetContentPart(Leaf(4, TKRPoint(120, 40))->AsPart());
    list->InsertCollapsiblePart(general->AsCollapsible(), 0);

    TKRCountedPtr<TKFCollapsiblePart> advanced;
    TKFCollapsiblePart::Create(advanced);
    advanced->SetPartID(5);
    advanced->SetTitle(TKRString255("Advanced"), false);
    advanced->SetCollapsibleFlag(false);
    advanced->AddChild(Leaf(6, TKRPoint(80, 20)));
    list->InsertCollapsiblePart(advanced->AsCollapsible(), 1);

    const std::string first = KFWrittenRecord(root);
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

std::string SiftonCollapsiblePartsReplaced(std::string text, const std::string& from,
                                           const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class CollapsibleParts : public ExtractionFixture {};

TEST_F(CollapsibleParts, AListOfTwoSectionsComesBackByteForByteWithItsTitlesAsIndexes)
{
    const std::string tree = CanonicalTree();
    ASSERT_FALSE(tree.empty());
    // What the tree holds, so that nothing is lost on the way in.
    for (const char* part :
         {"\"TKFCollapsibleListPart\"", "Hnam \"General\"\r\nuseC 1\r\nFilH 1\r\n",
          "Hnam \"Advanced\"\r\nuseC 0\r\nFilH 1\r\ncolp 0\r\n", "PIDT 4\r\n", "PIDT 6\r\n"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
    // Read once more, the framework writes the same.
    {
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(tree);
        ASSERT_TRUE(again);
        EXPECT_EQ(KFWrittenRecord(again), tree);
        again->Close();
    }

    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 128, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    // The extractor's string writer ends the index's line itself.
    std::string expected =
        SiftonCollapsiblePartsReplaced(tree, "Hnam \"General\"\r\n", "Hnam 0\r\n\r\n");
    expected = SiftonCollapsiblePartsReplaced(expected, "Hnam \"Advanced\"\r\n", "Hnam 1\r\n\r\n");
    EXPECT_EQ(expected, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(StringsFile(Block("Node", 128, {"General", "Advanced"})), KRReadWholeFile(Strings()));
}

} // namespace
