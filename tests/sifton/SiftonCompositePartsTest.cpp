// The composite parts in a dialog, in-process: a chooser with its trigger and storage, a
// synchronizer with its two check boxes and a command-bindings editor with its eight
// children come back as the framework writes them, each title as its index in tree
// order. The extractor registers no bindings, so the editor stays inactive and its
// children are written as read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "compositeparts/KFChooserPart.h"
#include "compositeparts/KFCmdBindingsEditPart.h"
#include "compositeparts/KFSynchronizerPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "controls/KFTextPopupPart.h"
#include "lists/KFNameListPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

// Packs the first four characters into a 32-bit code, first character in the highest byte, so
// "trig" gives 0x74726967. The text must hold at least four characters, since the loop does not
// look for a terminator. The cast to uint8_t keeps a character above 0x7F from sign-extending over
// the bytes already packed.
int32_t Id(const char* text)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(text[i]);
    return static_cast<int32_t>(code);
}

// Adds a new part under the parent and returns it so that the caller can set the rest. The row
// only places it: row 3 spans 60 to 78 vertically. The order of the calls matters more, because
// children are written in the order they were added and the title indexes follow that order.
template <class T>
TKRCountedPtr<T> SiftonCompositePartsChild(TKFNodePart* parent, const char* id, int32_t row)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(Id(id));
    part->SetBounds(TKRRect(0, 20 * row, 160, 20 * row + 18), false, false);
    parent->AddChild(part);
    return part;
}

class CompositeParts : public ExtractionFixture {};

TEST_F(CompositeParts, ADialogOfTheCompositesComesBackWithItsTitlesAsIndexes)
{
    // Declared outside the block because the text must outlive the parts it was written from.
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);

        TKRCountedPtr<TKFChooserPart> chooser =
            SiftonCompositePartsChild<TKFChooserPart>(root, "choo", 0);
        chooser->SetTrigger(Id("trig"));
        chooser->SetStorage(Id("stor"));
        chooser->SetKind(KFChooseFolder);
        chooser->SetTitle(TKRString63("Choose a folder:"));
        TKRValueArray<uint32_t> types;
        types.Append(Id("TEXT"));
        types.Append(Id("PICT"));
        chooser->SetFileTypes(types);
        // The two children carry the IDs given to SetTrigger and SetStorage above. Their titles
        // take indexes 0 and 1 and the chooser's own takes 2, as its title is written after its
        // children.
        SiftonCompositePartsChild<TKFTextButtonPart>(chooser, "trig", 1)
            ->SetTitle(TKRString15("Browse"));
        SiftonCompositePartsChild<TKFStaticTextPart>(chooser, "stor", 2)
            ->SetTitle(TKRString15("Path"));

        TKRCountedPtr<TKFSynchronizerPart> sync =
            SiftonCompositePartsChild<TKFSynchronizerPart>(root, "sync", 3);
        sync->SetSource(Id("srce"));
        sync->SetDestination(Id("dest"));
        sync->SetDataType(KFValueTypeBool);
        SiftonCompositePartsChild<TKFCheckboxPart>(sync, "srce", 4);
        SiftonCompositePartsChild<TKFCheckboxPart>(sync, "dest", 5);

        TKRCountedPtr<TKFCmdBindingsEditPart> bindings =
            SiftonCompositePartsChild<TKFCmdBindingsEditPart>(root, "page", 6);
        // Rows 0 to 6 are taken by the parts above.
        int32_t row = 7;
        for (const char* id : {"oldc", "dup1", "dup2"})
            SiftonCompositePartsChild<TKFStaticTextPart>(bindings, id, row++)
                ->SetTitle(TKRString15(id));
        SiftonCompositePartsChild<TKFCmdEditTextPart>(bindings, "newc", row++)
            ->SetTitle(TKRString15("Press a key"));
        SiftonCompositePartsChild<TKFCheckboxPart>(bindings, "StkS", row++);
        // The popups and the name list add no title, so "Assign" directly follows the check box's
        // empty title in the expected list.
        SiftonCompositePartsChild<TKFTextPopupPart>(bindings, "ctxt", row++);
        SiftonCompositePartsChild<TKFTextPopupPart>(bindings, "catg", row++);
        SiftonCompositePartsChild<TKFNameListPart>(bindings, "List", row++);
        SiftonCompositePartsChild<TKFTextButtonPart>(bindings, "asgn", row++)
            ->SetTitle(TKRString15("Assign"));

        // As a read tree writes itself.
        const std::string written = KFWrittenRecord(root);
        root->Close();
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        // Stops the test here on a failed read, before the null part is written.
        ASSERT_TRUE(read);
        tree = KFWrittenRecord(read);
        read->Close();
    }
    // The file types are written as their count followed by the codes, in the order they were
    // appended.
    ASSERT_NE(tree.find("Ftyp 2,TEXT,PICT\r\nDFtp ****\r\n"), std::string::npos) << tree;
    ASSERT_NE(tree.find("SrcP srce\r\nDstP dest\r\nDtaT bool\r\n"), std::string::npos) << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    // Every title, in the order the tree holds them, becomes its index (the extractor's
    // string writer ends the index's line itself).
    std::string expected = tree;
    std::vector<std::string> titles;
    const std::string key = "Titl \"";
    // With a match at 100, "Browse" starts at 106 and its closing quote is at 112, so 15
    // characters, through the line end, give way to the 10 of the index text, and the search
    // resumes at 110.
    for (size_t at = expected.find(key); at != std::string::npos; at = expected.find(key, at)) {
        const size_t end = expected.find("\"\r\n", at + key.size());
        ASSERT_NE(end, std::string::npos);
        titles.push_back(expected.substr(at + key.size(), end - at - key.size()));
        // The title has already been pushed, so its index is the size less one.
        const std::string index = "Titl " + std::to_string(titles.size() - 1) + "\r\n\r\n";
        expected.replace(at, end + 3 - at, index);
        at += index.size();
    }
    // The check boxes' empty titles are strings too.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Browse", "Path", "Choose a folder:", "", "", "oldc",
                                        "dup1", "dup2", "Press a key", "", "Assign"}));
    // Compares the whole text, so a change to any token other than a title fails too.
    EXPECT_EQ(expected, text);
    std::vector<std::string> block = Block("Dlog", 300, titles);
    EXPECT_EQ(StringsFile(block), KRReadWholeFile(Strings()));
}

} // namespace
