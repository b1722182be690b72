// A 'Node' tree holding a scroll part with a list of every option changed from its
// default (and an older record's colours) through the extractor in-process: it comes
// back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

// The tree as the framework writes it once it has been read (every part of version 1).
std::string CanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    root->SetBounds(TKRRect(0, 0, 240, 180), false, false);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetPartID(KFCode("scrl"));
    scroll->SetBounds(TKRRect(10, 10, 230, 170), false, false);
    TKRCountedPtr<TKFListPart> list;
    TKFListPart::Create(list);
    list->SetPartID(KFCode("lst1"));
    list->SetFillParent(false);
    list->SetCellHeight(20);
    list->SetSingleSelection(false);
    list->SetMultipleSelection(true);
    list->SetDisjointSelection(true);
    list->SetCustomDraw(true);
    list->SetDragCells(true);
    list->SetDragAndDrop(true);
    list->SetShowsCursorLine(true);
    // Given after the options: a new cell height fits the list to its (no) cells.
    list->SetBounds(TKRRect(0, 0, 220, 300), false, false);
    scroll->AddChild(list);
    root->AddChild(scroll);
    std::string first = KFWrittenRecord(root);
    // An older record's colours, which the list leaves to the kept tokens.
    const std::string colours = "BClr {\r\nRedT 4369\r\nGrnT 8738\r\nBluT 13107\r\n}\r\n";
    const size_t at = first.find("CelH 20\r\n");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return std::string();
    first.insert(at, colours);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    return read ? KFWrittenRecord(read) : std::string();
}

class ListParts : public ExtractionFixture {};

TEST_F(ListParts, AListInAScrollPartWithEveryOptionChangedComesBackByteForByte)
{
    const std::string tree = CanonicalTree();
    ASSERT_FALSE(tree.empty());
    for (const char* part :
         {"\"TKFScrollPart\"", "\"TKFListPart\"", "List {\r\n",
          "CelH 20\r\nSngl 0\r\nMult 1\r\n"
          "Disj 1\r\nCust 1\r\nDrgC 1\r\n"
          "DDrp 1\r\nFilP 0\r\nLCrs 1\r\n",
          "BClr {\r\nRedT 4369\r\nGrnT 8738\r\nBluT 13107\r\n}\r", "PSzT 220,300\r\n"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;

    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 128, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    EXPECT_EQ(tree, std::string(out[0].data.begin(), out[0].data.end()));
}

} // namespace
