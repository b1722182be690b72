// The curve parts through the extractor in-process: a 'Dlog' holding a curve button
// and a 'Node' of a curve editor with its display. None of them holds a localisable
// string or a token of its own, so both trees come back byte for byte and their blocks
// in the strings file are empty.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFCurveDisplayPart.h"
#include "controls/KFCurveEditorPart.h"
#include "controls/KFCurvePart.h"
#include "core/KFCode.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T>
TKRCountedPtr<T> SiftonCurvePartsMake(TKFNodePart* parent, int32_t id, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    parent->AddChild(part);
    return part;
}

// The tree as the framework writes it once it has been read (every part of version 1).
std::string Canonical(TKFNodePart* root)
{
    const std::string first = KFWrittenRecord(root);
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

std::string ButtonDialog()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    root->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    TKRCountedPtr<TKFCurvePart> button =
        SiftonCurvePartsMake<TKFCurvePart>(root, 2, TKRRect(10, 10, 74, 42));
    // What the client gives the button is not part of its record.
    TKRCurve curve;
    button->SetCurve(&curve);
    button->SetAxisTitles(TKRDynamicString("In"), TKRDynamicString("Out"));
    return Canonical(root);
}

std::string EditorNode()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 300), false, false);
    TKRCountedPtr<TKFCurveEditorPart> editor =
        SiftonCurvePartsMake<TKFCurveEditorPart>(root, KFCode("edit"), TKRRect(0, 0, 300, 300));
    SiftonCurvePartsMake<TKFCurveDisplayPart>(editor, KFCode("disp"), TKRRect(30, 10, 270, 250));
    return Canonical(root);
}

class CurveParts : public ExtractionFixture {};

TEST_F(CurveParts, AButtonDialogAndAnEditorNodeComeBackByteForByte)
{
    const std::string dialog = ButtonDialog();
    const std::string node = EditorNode();
    ASSERT_FALSE(dialog.empty());
    ASSERT_FALSE(node.empty());
    // What the trees hold, so that nothing is lost on the way in.
    EXPECT_NE(dialog.find("\"TKFCurvePart\""), std::string::npos);
    EXPECT_EQ(dialog.find("\"Out\""), std::string::npos) << "the captions are not written";
    for (const char* part :
         {"\"TKFCurveEditorPart\"", "\"TKFCurveDisplayPart\"", "PIDT 1684632432"})
        EXPECT_NE(node.find(part), std::string::npos) << part;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 320, Raw(dialog));
    b.Add(::FourCC("Node"), 10100, Raw(node));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(::FourCC("Dlog"), out[0].type);
    EXPECT_EQ(dialog, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(::FourCC("Node"), out[1].type);
    EXPECT_EQ(node, std::string(out[1].data.begin(), out[1].data.end()));
    EXPECT_EQ(StringsFile({Block("Dlog", 320, {}), Block("Node", 10100, {})}),
              KRReadWholeFile(Strings()));
}

} // namespace
