// Edit texts in a dialog through the extractor in-process: a text, a ranged integer, a
// real with units and a multi-line field come back as the framework writes them once
// read, each 'Text' as its index in tree order, and the texts go to the strings file.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

TKRCountedPtr<TKFEditTextPart> Field(TKFNodePart* parent, int32_t id, const TEditTextInfo& info,
                                     const char* text)
{
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    field->SetPartID(id);
    field->SetBounds(TKRRect(10, 20 * id, 150, 20 * id + 16), false, false);
    field->SetTextInfo(info);
    field->SetValueAsString(TKRDynamicString(text), false);
    parent->AddChild(field);
    return field;
}

std::string SiftonEditTextPartsReplaced(std::string text, const std::string& from,
                                        const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class EditTextParts : public ExtractionFixture {};

TEST_F(EditTextParts, ADialogOfEditTextsComesBackWithEachTextAsAnIndex)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        TEditTextInfo text;
        text.maxLength = 31;
        Field(root, 2, text, "Name");
        TEditTextInfo ranged;
        ranged.textKind = KFEditTextKindInteger;
        ranged.rangeCheck = 1;
        ranged.minimum = 1.0f;
        ranged.maximum = 99.0f;
        Field(root, 3, ranged, "42");
        TEditTextInfo inches;
        inches.textKind = KFEditTextKindReal;
        inches.units = 1;
        inches.displayUnit = 3;
        inches.decimals = 3;
        Field(root, 4, inches, "1.250 in")->SetNotifyAlways(true);
        TEditTextInfo lines;
        lines.multiLine = 1;
        lines.justification = KFEditTextJustifyCenter;
        Field(root, 5, lines, "first line\rsecond line");
        // The form a read tree has: spin boxes off where they cannot be, every part of
        // version 1.
        tree = KFWrittenRecord(KFReadPartRecord(KFWrittenRecord(root)));
    }
    ASSERT_NE(tree.find("Text \"1.250 in\"\r\nNtyA 1\r\nNtfy 1\r\nTInf {\r\nTxtK 2\r\nTBmp 3\r\n"
                        "TDec 3\r\nUnit 1\r\n}\r\n"),
              std::string::npos)
        << tree;
    ASSERT_NE(tree.find("Text \"first line\rsecond line\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\nJust "
                        "2\r\nMLin 1\r\n}\r\nFilP 1\r\n"),
              std::string::npos)
        << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 400, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string written(out[0].data.begin(), out[0].data.end());
    // The extractor's string writer ends the index's line itself.
    std::string expected = tree;
    expected = SiftonEditTextPartsReplaced(expected, "Text \"Name\"\r\n", "Text 0\r\n\r\n");
    expected = SiftonEditTextPartsReplaced(expected, "Text \"42\"\r\n", "Text 1\r\n\r\n");
    expected = SiftonEditTextPartsReplaced(expected, "Text \"1.250 in\"\r\n", "Text 2\r\n\r\n");
    expected = SiftonEditTextPartsReplaced(expected, "Text \"first line\rsecond line\"\r\n",
                                           "Text 3\r\n\r\n");
    EXPECT_EQ(expected, written);
    EXPECT_EQ(
        StringsFile(Block("Dlog", 400, {"Name", "42", "1.250 in", "first line\rsecond line"})),
        KRReadWholeFile(Strings()));
}

} // namespace
