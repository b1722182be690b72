// The static text, the buttons and the line, rect and frame parts in a dialog, in-process:
// the tree comes back as the framework writes it with each title as its index, the
// titles go to the strings file in tree order, and icon ids whose 'CICN' the input does
// not hold are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFButtonPart.h"
#include "controls/KFEditButtonPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFIconButtonPart.h"
#include "controls/KFLinePart.h"
#include "controls/KFRectPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T> TKRCountedPtr<T> Child(TKFNodePart* parent, int32_t id)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 10 * id, 80, 10 * id + 8), false, false);
    parent->AddChild(part);
    return part;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ButtonParts : public ExtractionFixture {};

TEST_F(ButtonParts, ADialogOfEveryClassComesBackWithItsTitlesAsIndexes)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        Child<TKFStaticTextPart>(root, 2)->SetTitle(TKRString15("Name:"));
        TKRCountedPtr<TKFFramePart> frame = Child<TKFFramePart>(root, 3);
        frame->SetFillRole(22);
        Child<TKFStaticTextPart>(frame, 4)->SetTitle(TKRString15("Inside"));
        TKRCountedPtr<TKFButtonPart> button = Child<TKFButtonPart>(root, 5);
        button->SetSticky(true);
        Child<TKFTextButtonPart>(root, 6)->SetTitle(TKRString15("OK"));
        TKRCountedPtr<TKFDialogButtonPart> cancel = Child<TKFDialogButtonPart>(root, 7);
        cancel->SetTitle(TKRString15("Cancel"));
        cancel->SetDialogButtonID(2);
        // The input holds no 'CICN': the ids stay as they were asked for.
        Child<TKFIconButtonPart>(root, 8)->SetIconIDs(128, 129, 0, 0, true);
        Child<TKFEditButtonPart>(root, 9);
        Child<TKFLinePart>(root, 10);
        TKRCountedPtr<TKFRectPart> rect = Child<TKFRectPart>(root, 11);
        rect->SetThickBorder(true);
        tree = KFWrittenRecord(root);
    }
    ASSERT_NE(tree.find("IcOn 65664\r\nIcOf 65665\r\n"), std::string::npos) << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    // Read parts are of version 1; each title is its index in tree order (the extractor's
    // string writer ends the index's line itself).
    std::string expected = tree;
    for (size_t at = expected.find("PVrs 0"); at != std::string::npos;
         at = expected.find("PVrs 0", at))
        expected.replace(at, 6, "PVrs 1");
    expected = Replaced(expected, "Titl \"Name:\"\r\n", "Titl 0\r\n\r\n");
    expected = Replaced(expected, "Titl \"Inside\"\r\n", "Titl 1\r\n\r\n");
    expected = Replaced(expected, "Titl \"OK\"\r\n", "Titl 2\r\n\r\n");
    expected = Replaced(expected, "Titl \"Cancel\"\r\n", "Titl 3\r\n\r\n");
    EXPECT_EQ(expected, text);
    EXPECT_EQ(StringsFile(Block("Dlog", 300, {"Name:", "Inside", "OK", "Cancel"})),
              KRReadWholeFile(Strings()));
}

} // namespace
