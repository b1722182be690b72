// 'Node' trees through the extractor in-process: a scroll part with a list of every
// option changed from its default (and an older record's colours), and a name list, a
// ruled list and a string list holding names and strings, which are never written: both
// come back byte for byte, and the second has nothing in the strings file.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "lists/KFListPart.h"
#include "lists/KFNameListPart.h"
#include "lists/KFScrollPart.h"
#include "lists/KFStringListPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

// The tree as the framework writes it once it has been read (every part of version 1).
std::string SiftonListPartsCanonicalTree()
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
    const std::string tree = SiftonListPartsCanonicalTree();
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

// The three lists with names, cells and strings, as the framework writes them once read.
std::string NamedListsTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    TKRCountedPtr<TKFNameListPart> names;
    TKFNameListPart::Create(names);
    names->SetPartID(KFCode("nams"));
    names->SetFillParent(false);
    names->SetBounds(TKRRect(0, 0, 100, 0), false, false);
    TKRClassArray<TKRDynamicString> given;
    given.Append(TKRDynamicString("Alpha name"));
    given.Append(TKRDynamicString("Beta name"));
    names->SetNames(given);
    root->AddChild(names);
    TKRCountedPtr<TKFRuledListPart> ruled;
    TKFRuledListPart::Create(ruled);
    ruled->SetPartID(KFCode("rule"));
    ruled->SetFillParent(false);
    ruled->SetCellHeight(20);
    ruled->SetBounds(TKRRect(100, 0, 200, 0), false, false);
    ruled->InsertCells(0, 3, false);
    root->AddChild(ruled);
    TKRCountedPtr<TKFStringListPart> strings;
    TKFStringListPart::Create(strings);
    strings->SetPartID(KFCode("strs"));
    strings->SetFillParent(false);
    strings->SetMultipleSelection(true);
    strings->SetBounds(TKRRect(200, 0, 300, 0), false, false);
    TKRArray<TKRDynamicString*> texts;
    TKRDynamicString first("First string"), second("Second string");
    texts.Append(&first);
    texts.Append(&second);
    strings->SetStrings(texts, false);
    root->AddChild(strings);
    const std::string written = KFWrittenRecord(root);
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

TEST_F(ListParts, NameRuledAndStringListsComeBackByteForByteWithoutTheirNamesAndStrings)
{
    const std::string tree = NamedListsTree();
    ASSERT_FALSE(tree.empty());
    for (const char* part : {"\"TKFNameListPart\"", "\"TKFRuledListPart\"", "\"TKFStringListPart\"",
                             "CelH 20\r\nFilP 0\r\n", "Mult 1\r\nFilP 0\r\n"})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
    for (const char* text : {"Alpha name", "Beta name", "First string", "Second string"})
        EXPECT_EQ(tree.find(text), std::string::npos) << text;

    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 129, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    EXPECT_EQ(tree, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(StringsFile(Block("Node", 129, {})), KRReadWholeFile(Strings()));
}

} // namespace
