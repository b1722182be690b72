// The text, icon and language pop-ups in a dialog, in-process: the tree comes back as the
// framework writes it with each title as its index in tree order, while the menu the
// pop-ups name is a 'CMNU' of the same file, whose texts go out as that record's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFIconPopupPart.h"
#include "controls/KFLanguagePopupMenu.h"
#include "controls/KFTextPopupPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRMenuRecordBytes.h"

using namespace records;
using namespace sifton;

namespace {

template <class T>
TKRCountedPtr<T> SiftonPopupPartsChild(TKFNodePart* parent, int32_t id, const char* title)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 30 * id, 200, 30 * id + 24), false, false);
    part->SetTitle(TKRString63(title));
    part->SetMenuID(202);
    parent->AddChild(part);
    return part;
}

std::string SiftonPopupPartsReplaced(std::string text, const std::string& from,
                                     const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class PopupParts : public ExtractionFixture {};

TEST_F(PopupParts, ADialogOfThePopupsComesBackWithItsTitlesAsIndexes)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        SiftonPopupPartsChild<TKFTextPopupPart>(root, 2, "Size:");
        // The input holds no 'UImg' 120: the icon's id stays as it was asked for.
        SiftonPopupPartsChild<TKFIconPopupPart>(root, 3, "Tint")->SetIconID(120);
        SiftonPopupPartsChild<TKFLanguagePopupMenu>(root, 4, "Language:");
        // As a read tree writes itself: the pop-ups' parts of version 1 that redraw whole.
        const std::string written = KFWrittenRecord(root);
        root->Close();
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        ASSERT_TRUE(read);
        tree = KFWrittenRecord(read);
        read->Close();
    }
    ASSERT_NE(tree.find("Icon 120\r\n"), std::string::npos) << tree;
    ASSERT_EQ(tree.find("Small"), std::string::npos) << "the menu's items are not the tree's";

    ResourceFileBuilder b;
    b.Add(::FourCC("CMNU"), 202,
          MenuRecord(202, "Sizes", {{"Small", 0, 0, 0}, {"Large", 0, 0, 0}}, 0xFFFFFFFF));
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(2u, out.size());
    const Listed* dialog = nullptr;
    for (const Listed& l : out)
        if (l.type == ::FourCC("Dlog"))
            dialog = &l;
    ASSERT_NE(dialog, nullptr);
    const std::string text(dialog->data.begin(), dialog->data.end());
    std::string expected = tree;
    expected = SiftonPopupPartsReplaced(expected, "Titl \"Size:\"\r\n", "Titl 0\r\n\r\n");
    expected = SiftonPopupPartsReplaced(expected, "Titl \"Tint\"\r\n", "Titl 1\r\n\r\n");
    expected = SiftonPopupPartsReplaced(expected, "Titl \"Language:\"\r\n", "Titl 2\r\n\r\n");
    EXPECT_EQ(expected, text);
    const std::string strings = KRReadWholeFile(Strings());
    const std::string dialogBlock = StringsFile(Block("Dlog", 300, {"Size:", "Tint", "Language:"}));
    EXPECT_NE(strings.find(dialogBlock.substr(3)), std::string::npos) << strings;
    const std::string menuBlock = StringsFile(Block("CMNU", 202, {"Sizes", "Small", "Large", ""}));
    EXPECT_NE(strings.find(menuBlock.substr(3)), std::string::npos) << strings;
}

} // namespace
