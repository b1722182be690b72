// A progress part and a dial in a 'Wind', in-process: the tree comes back as the
// framework writes it once read, every token of both sections kept, and neither has a
// string to take out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFDialPart.h"
#include "controls/KFProgressPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

class ProgressAndDial : public ExtractionFixture {};

TEST_F(ProgressAndDial, AWindowOfAProgressPartAndADialComesBackAsItWas)
{
    std::string tree;
    {
        // The parts live only in this block, so their counted pointers are gone before the
        // extraction runs and just the text in tree is left.
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        TKRCountedPtr<TKFProgressPart> bar;
        TKFProgressPart::Create(bar);
        bar->SetPartID(KFCode("Prog"));
        bar->SetBounds(TKRRect(10, 10, 210, 26), false, false);
        // The arguments are minimum, maximum and current value; the record writes the current
        // value first, as CurT 42.5, MinT -20, MaxT 180.
        bar->SetRange(-20.0f, 180.0f, 42.5f);
        // Each 16-bit channel is written in decimal: 0x1000, 0x2000 and 0x3000 become 4096, 8192
        // and 12288 in the FilC section.
        bar->SetColors(TKRColorRGB16(0x1000, 0x2000, 0x3000),
                       TKRColorRGB16(0xFF00, 0xEE00, 0xDD00));
        bar->SetTextOptions(true, false);
        root->AddChild(bar);
        TKRCountedPtr<TKFDialPart> dial;
        TKFDialPart::Create(dial);
        dial->SetPartID(3);
        dial->SetPosition(TKRPoint(220, 10), false, false);
        dial->SetAngleDegrees(135.0);
        dial->SetSnapAngle(0.5);
        dial->SetDrawsNeedle(true);
        dial->SetColor(TKRColorRGB16(0xFFFF, 0x8000, 0));
        TKRArray<int32_t> members;
        members.Append(KFCode("knob"));
        dial->SetMemberIDs(members);
        root->AddChild(dial);
        tree = KFWrittenRecord(root);
        root->Close();
    }
    // Checked before the round trip, because a token missing from both the input and the output
    // would still compare equal. CmpA is not set above, so its 0 is the dial's default.
    const std::vector<std::string> kept = {
        "FilC {\r\nRedT 4096\r\nGrnT 8192\r\nBluT 12288\r\n}\r\n",
        "CurT 42.5\r\nMinT -20\r\nMaxT 180\r\nShwV 1\r\nShwP 0\r\n",
        "SnAn 0.5\r\nDrwN 1\r\nCmpA 0\r\nAUMb {\r\nUMID knob\r\n}\r\n",
    };
    for (const std::string& token : kept)
        ASSERT_NE(tree.find(token), std::string::npos) << token << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Wind"), 400, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string written(out[0].data.begin(), out[0].data.end());
    // Read parts are of version 1.
    std::string expected = tree;
    // The replacement has the same length, and the search resumes at the same place, where "PVrs
    // 1" no longer matches, so the loop moves on and ends.
    for (size_t at = expected.find("PVrs 0"); at != std::string::npos;
         at = expected.find("PVrs 0", at))
        expected.replace(at, 6, "PVrs 1");
    EXPECT_EQ(expected, written);
    // Without strings the block still stands, holding only its resource id.
    EXPECT_EQ(StringsFile(Block("Wind", 400, {})), KRReadWholeFile(Strings()));
}

} // namespace
