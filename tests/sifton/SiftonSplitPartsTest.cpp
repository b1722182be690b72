// A 'Node' tree of splitting and stacking parts through the extractor in-process: a
// stacking part with its margin, spacing and tree lines, a split bar between two parts
// and a three-pane split part with children come back byte for byte, and a stacking
// record the editor's form wrote keeps its 'SBFP'.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "core/KFEditorBuild.h"
#include "lists/KFSplit3Part.h"
#include "lists/KFSplitBarPart.h"
#include "lists/KFStackingPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T> TKRCountedPtr<T> SiftonSplitPartsMake(int32_t id, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    return part;
}

// The tree as the framework writes it once it has been read (every part of version 1).
std::string SiftonSplitPartsCanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root = SiftonSplitPartsMake<TKFNodePart>(1, TKRRect(0, 0, 300, 400));
    TKRCountedPtr<TKFStackingPart> stack =
        SiftonSplitPartsMake<TKFStackingPart>(2, TKRRect(0, 0, 300, 10));
    stack->SetLeftMargin(4);
    stack->SetVerticalSpacing(3);
    stack->AddChild(SiftonSplitPartsMake<TKFLeafPart>(3, TKRRect(0, 0, 80, 12)));
    stack->AddChild(SiftonSplitPartsMake<TKFLeafPart>(4, TKRRect(0, 0, 90, 14)));
    root->AddChild(stack);
    root->AddChild(SiftonSplitPartsMake<TKFLeafPart>(KFCode("top "), TKRRect(0, 40, 300, 140)));
    TKRCountedPtr<TKFSplitBarPart> bar =
        SiftonSplitPartsMake<TKFSplitBarPart>(5, TKRRect(0, 140, 300, 146));
    bar->SetFirstPartID(KFCode("top "));
    bar->SetSecondPartID(KFCode("bott"));
    bar->SetStartMargin(15);
    bar->SetSplitMode(KFSplitModeProportional);
    root->AddChild(bar);
    root->AddChild(SiftonSplitPartsMake<TKFLeafPart>(KFCode("bott"), TKRRect(0, 146, 300, 250)));
    TKRCountedPtr<TKFSplit3Part> split;
    TKFSplit3Part::Create(split, KFSplit3Columns, 60);
    split->SetPartID(6);
    split->AddToPane(0, SiftonSplitPartsMake<TKFLeafPart>(7, TKRRect(0, 0, 20, 20)));
    split->AddChild(SiftonSplitPartsMake<TKFLeafPart>(8, TKRRect(0, 0, 20, 20)));
    root->AddChild(split);
    std::string first = KFWrittenRecord(root);
    // The tree lines' flag as a record sets it.
    const size_t at = first.find("VSpc 3\r\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        first.insert(at + 8, "Tree 1\r\n");
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

class SplitParts : public ExtractionFixture {};

TEST_F(SplitParts, AStackASplitBarAndAThreePaneSplitComeBackByteForByte)
{
    const std::string tree = SiftonSplitPartsCanonicalTree();
    ASSERT_FALSE(tree.empty());
    // What the tree holds, so that nothing is lost on the way in.
    for (const char* part :
         {"\"TKFStackingPart\"", "LMar 4\r\nVSpc 3\r\nTree 1\r\n", "\"TKFSplitBarPart\"",
          "spl1 top\r\nspl2 bott\r\nminS 15\r\nmaxS 20\r\nSptM 1\r\nSptD 0\r\n",
          "\"TKFSplit3Part\""})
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

TEST_F(SplitParts, AStackingRecordOfTheEditorsFormKeepsItsSpaceBeforeTheFirstPart)
{
    std::string record;
    {
        KFScopedEditorBuild editor(true);
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
            KFPartRecord("TKFStackingPart", "Node {\r\nPIDT 2\r\nVSpc 6\r\nSBFP 1\r\n}\r\n"));
        ASSERT_TRUE(part);
        record = KFWrittenRecord(part);
        ASSERT_NE(record.find("VSpc 6\r\nSBFP 1\r\n"), std::string::npos) << record;
    }
    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 129, Raw(record));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string written(out[0].data.begin(), out[0].data.end());
    EXPECT_NE(written.find("SBFP 1"), std::string::npos) << written;
    // The editor's form reads the flag back from what the extractor wrote.
    KFScopedEditorBuild editor(true);
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    ASSERT_STREQ(back->GetClassName(), "TKFStackingPart");
    auto* stack = static_cast<TKFStackingPart*>(back.Get());
    EXPECT_TRUE(stack->HasSpaceBeforeFirstPart());
    EXPECT_EQ(stack->GetVerticalSpacing(), 6);
}

} // namespace
