// A 'Node' tree of scrolling and frame parts through the extractor in-process: a scroll
// part and two bars bound to it by ID, an auto-centering part and a window controller
// read with its 'SScl' flag come back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "lists/KFAutoCenteringPart.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "lists/KFWindowControllerPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T> TKRCountedPtr<T> SiftonScrollPartsMake(int32_t id, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    return part;
}

// The tree as the framework writes it once it has been read (every part of version 1).
std::string SiftonScrollPartsCanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root =
        SiftonScrollPartsMake<TKFNodePart>(1, TKRRect(0, 0, 300, 200));
    root->SetAnswersPartLookup(true);
    TKRCountedPtr<TKFAutoCenteringPart> centre =
        SiftonScrollPartsMake<TKFAutoCenteringPart>(2, TKRRect(0, 0, 280, 180));
    centre->SetBorder(6);
    TKRCountedPtr<TKFScrollPart> scroll =
        SiftonScrollPartsMake<TKFScrollPart>(KFCode("scrl"), TKRRect(0, 0, 264, 164));
    scroll->SetScrollIncrement(TKRPoint(8, 4), false, true);
    scroll->AddMemberID(KFCode("vbar"));
    scroll->AddMemberID(KFCode("hbar"));
    TKRCountedPtr<TKFLeafPart> content =
        SiftonScrollPartsMake<TKFLeafPart>(3, TKRRect(0, 0, 500, 400));
    scroll->AddChild(content);
    centre->AddChild(scroll);
    root->AddChild(centre);
    TKRCountedPtr<TKFScrollbarPart> vertical =
        SiftonScrollPartsMake<TKFScrollbarPart>(KFCode("vbar"), TKRRect(284, 0, 300, 184));
    vertical->AddMemberID(KFCode("scrl"));
    TKRCountedPtr<TKFScrollbarPart> horizontal =
        SiftonScrollPartsMake<TKFScrollbarPart>(KFCode("hbar"), TKRRect(0, 184, 284, 200));
    horizontal->SetOrientation(0);
    horizontal->AddMemberID(KFCode("scrl"));
    root->AddChild(vertical);
    root->AddChild(horizontal);
    const std::string first = KFWrittenRecord(root);
    // The controller as a windoid's record holds it: the flag, no image.
    const std::string controller = KFPartRecord(
        "TKFWindowControllerPart", "SIPt {\r\nPIDT 4\r\nPSzT 300,200\r\nSScl 1\r\nCInN 1\r\n}\r\n");
    std::string withController = first;
    withController.insert(withController.rfind("CInN 1\r\n"), "Chld {\r\n" + controller + "}\r\n");
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(withController);
    EXPECT_TRUE(read);
    return read ? KFWrittenRecord(read) : std::string();
}

class ScrollParts : public ExtractionFixture {};

TEST_F(ScrollParts, AScrollerWithBoundBarsACentringPartAndAControllerComeBackByteForByte)
{
    const std::string tree = SiftonScrollPartsCanonicalTree();
    ASSERT_FALSE(tree.empty());
    // What the tree holds, so that nothing is lost on the way in.
    for (const char* part :
         {"\"TKFScrollPart\"", "\"TKFScrollbarPart\"", "\"TKFAutoCenteringPart\"",
          "\"TKFWindowControllerPart\"", "SInc 8,4\r\n", "CVrt 1\r\n", "UMID vbar\r\nUMID hbar\r\n",
          "UMID scrl\r\n", "Bord 6\r\n", "VThm 10014\r\n", "SScl 1\r\n"})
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
