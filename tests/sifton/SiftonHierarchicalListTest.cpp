// A 'Node' tree holding a hierarchical list of three columns with column lines, self
// drop and a flavour of its own through the extractor in-process: it comes back byte
// for byte, and the list has no strings to give the text file.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "lists/KFHierarchicalListPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

// The tree as the framework writes it once it has been read.
std::string SiftonHierarchicalListCanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    root->SetBounds(TKRRect(0, 0, 320, 200), false, false);
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    list->SetPartID(KFCode("tree"));
    list->SetBounds(TKRRect(10, 10, 310, 190), false, false);
    TKRArray<int32_t> starts;
    for (int32_t x : {25, 120, 220})
        starts.Append(x);
    list->SetColumnStarts(starts);
    list->SetDrawColumnLines(true);
    list->SetSelfDrop(true);
    list->SetDragFlavor(KFCode("Fldr"));
    // Items are never stored.
    TKRClassArray<TKRString255> texts;
    texts.Append(TKRString255("Not written"));
    list->AppendItem(texts, true, false);
    root->AddChild(list);
    const std::string first = KFWrittenRecord(root);
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

class HierarchicalListParts : public ExtractionFixture {};

TEST_F(HierarchicalListParts, AListOfThreeColumnsComesBackByteForByte)
{
    const std::string tree = SiftonHierarchicalListCanonicalTree();
    ASSERT_FALSE(tree.empty());
    // The section as its table lays it out, after the leaf part's tokens.
    EXPECT_NE(tree.find("\"TKFHierarchicalListPart\""), std::string::npos);
    EXPECT_NE(
        tree.find("PVrs 1\r\nNClm 3\r\nCSrt 25,120,220\r\nDrwL 1\r\nDrgF Fldr\r\nSlfD 1\r\n}"),
        std::string::npos)
        << tree;
    EXPECT_EQ(tree.find("Not written"), std::string::npos);

    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 140, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    EXPECT_EQ(140, out[0].id);
    EXPECT_EQ(tree, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(StringsFile(Block("Node", 140, {})), KRReadWholeFile(Strings()));
}

} // namespace
