// Sliders in a dialog through the extractor in-process: a linear slider of two thumbs
// with its texts beside the track and a knob with texts above it come back as the
// framework writes them once read, each 'SlTi' as its index in tree order, and the
// titles go to the strings file.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFLinearSliderPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

std::string SiftonSlidersReplaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class Sliders : public ExtractionFixture {};

TEST_F(Sliders, ADialogOfALinearSliderAndAKnobComesBackWithEachTitleAsAnIndex)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        TKRCountedPtr<TKFLinearSliderPart> linear;
        TKFLinearSliderPart::Create(linear);
        linear->SetPartID(2);
        linear->SetTextLayout(KFSliderTextsBeside);
        linear->SetSliderTitle(TKRDynamicString("Volume"));
        linear->SetDecimals(1);
        linear->SetScale(KFSliderScaleHigh);
        linear->SetTrackExtent(25.0f, 75.0f);
        root->AddChild(linear);
        linear->SetBounds(TKRRect(10, 10, 250, 40), false, false);
        TKRArray<float> values;
        for (float v : {0.0f, 20.0f, 80.0f, 100.0f})
            values.Append(v);
        linear->SetAllValues(&values);
        TKRCountedPtr<TKFCircularSliderPart> knob;
        TKFCircularSliderPart::Create(knob);
        knob->SetPartID(3);
        knob->SetTextLayout(KFSliderTextsAbove);
        knob->SetSliderTitle(TKRDynamicString("Pan"));
        knob->SetDisplayType(KFSliderDisplayDegrees);
        knob->SetZero(1.5707964f);
        knob->SetRange(-1.5707964f, 1.5707964f, true);
        root->AddChild(knob);
        knob->SetPosition(TKRPoint(260, 10), false, false);
        // The form a read tree has: every part of version 1, each laid out as read.
        tree = KFWrittenRecord(KFReadPartRecord(KFWrittenRecord(root)));
        root->Close();
    }
    ASSERT_NE(tree.find("NbTh 2\r\nVals 0,20,80,100,100\r\n"), std::string::npos) << tree;
    ASSERT_NE(tree.find("DiPa 2\r\nSlTi \"Volume\"\r\nRlI1 10012"), std::string::npos) << tree;
    ASSERT_NE(tree.find("ScDi 3\r\nCstR 0\r\nMnDp 0\r\nMxDp 100\r\nTDRa 25,75\r\n"),
              std::string::npos)
        << tree;
    ASSERT_NE(tree.find("CiSl {\r\nZero 1.57"), std::string::npos) << tree;
    ASSERT_NE(tree.find("DiTy 2\r\n"), std::string::npos) << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 400, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string written(out[0].data.begin(), out[0].data.end());
    // The extractor's string writer ends the index's line itself.
    std::string expected = tree;
    expected = SiftonSlidersReplaced(expected, "SlTi \"Volume\"\r\n", "SlTi 0\r\n\r\n");
    expected = SiftonSlidersReplaced(expected, "SlTi \"Pan\"\r\n", "SlTi 1\r\n\r\n");
    EXPECT_EQ(expected, written);
    EXPECT_EQ(StringsFile(Block("Dlog", 400, {"Volume", "Pan"})), KRReadWholeFile(Strings()));
}

} // namespace
