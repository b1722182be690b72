// Check boxes, a radio cluster of three radios, an overlay image control and an image
// control with text in a dialog, in-process: the tree comes back as the framework
// writes it with each title as its index in tree order, and the overlays' ids, which no
// file holds, are kept state by state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFImageControlTextPart.h"
#include "controls/KFOverlayImageControlPart.h"
#include "controls/KFRadioCluster.h"
#include "controls/KFRadioPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T> TKRCountedPtr<T> SiftonValueControlsChild(TKFNodePart* parent, int32_t id)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 10 * id, 80, 10 * id + 8), false, false);
    parent->AddChild(part);
    return part;
}

std::string SiftonValueControlsReplaced(std::string text, const std::string& from,
                                        const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ValueControls : public ExtractionFixture {};

TEST_F(ValueControls, ADialogOfEveryClassComesBackWithItsTitlesAsIndexes)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        SiftonValueControlsChild<TKFCheckboxPart>(root, 2)->SetTitle(TKRString15("Keep it"));
        TKRCountedPtr<TKFRadioCluster> cluster = SiftonValueControlsChild<TKFRadioCluster>(root, 3);
        const char* sizes[] = {"Small", "Medium", "Large"};
        for (int i = 0; i < 3; ++i)
            SiftonValueControlsChild<TKFRadioPart>(cluster, 4 + i)->SetTitle(TKRString15(sizes[i]));
        TKRCountedPtr<TKFOverlayImageControlPart> overlay =
            SiftonValueControlsChild<TKFOverlayImageControlPart>(root, 7);
        overlay->SetOverlayImageID(KFImageStateUnpressed, 600);
        overlay->SetOverlayImageID(KFImageStatePressed, 601);
        overlay->SetOverlayImageID(KFImageStateDisabled, 602);
        overlay->SetOffsetsWhenPressed(true);
        // Fills the other looks and overlays as reading does.
        overlay->SetStateImage(KFImageStateUnpressed, 500);
        TKRCountedPtr<TKFImageControlTextPart> text =
            SiftonValueControlsChild<TKFImageControlTextPart>(root, 8);
        text->SetTitle(TKRString15("Go"));
        text->SetPressedTextColor(KFFillAttributes(0x1000, 0x2000, 0x3000, 0));
        tree = KFWrittenRecord(root);
    }
    for (const char* overlay : {"UnpO {\r\nImag 600\r\n}\r\n", "PrsO {\r\nImag 601\r\n}\r\n",
                                "PMOO {\r\nImag 601\r\n}\r\n", "PHiO {\r\nImag 601\r\n}\r\n",
                                "DisO {\r\nImag 602\r\n}\r\n"})
        ASSERT_NE(tree.find(overlay), std::string::npos) << overlay << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string written(out[0].data.begin(), out[0].data.end());
    // Read parts are of version 1; each title is its index in tree order (the extractor's
    // string writer ends the index's line itself).
    std::string expected = tree;
    for (size_t at = expected.find("PVrs 0"); at != std::string::npos;
         at = expected.find("PVrs 0", at))
        expected.replace(at, 6, "PVrs 1");
    const char* titles[] = {"Keep it", "Small", "Medium", "Large", "Go"};
    for (int i = 0; i < 5; ++i)
        expected =
            SiftonValueControlsReplaced(expected, std::string("Titl \"") + titles[i] + "\"\r\n",
                                        "Titl " + std::to_string(i) + "\r\n\r\n");
    EXPECT_EQ(expected, written);
    EXPECT_EQ(StringsFile(Block("Dlog", 300, {"Keep it", "Small", "Medium", "Large", "Go"})),
              KRReadWholeFile(Strings()));
}

} // namespace
