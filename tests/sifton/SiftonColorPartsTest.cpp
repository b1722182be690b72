// A 'Dlog' of colour parts, gradient parts, solid colour parts and colour gradient
// buttons through the extractor in-process: none holds a localisable string, so the tree
// comes back byte for byte and its block in the strings file is empty.
#include <gtest/gtest.h>

#include <string>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFGradientPart.h"
#include "controls/KFSolidColorPart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

template <class T> TKRCountedPtr<T> Make(TKFNodePart* parent, int32_t id)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    part->SetBounds(TKRRect(0, 20 * id, 100, 20 * id + 16), false, false);
    parent->AddChild(part);
    return part;
}

// The tree as the framework writes it once it has been read (every part of version 1).
std::string SiftonColorPartsCanonicalTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPartID(1);
    Make<TKFColorPart>(root, 2)->SetColor(TKRColorRGB16(0xFFFF, 0x8000, 0x0101));
    TKRCountedPtr<TKFColorPart> plain = Make<TKFColorPart>(root, 3);
    plain->SetChoosable(false);
    plain->SetPopupSwatch(false);
    TKRCountedPtr<TKFGradientPart> gradient = Make<TKFGradientPart>(root, 4);
    gradient->SetGradient(KFFillAttributes(0, 0, 0, 21), KFFillAttributes(0x1000, 0x2000, 0x3000),
                          0.25f, 0.5f, true);
    // A solid colour part holding a child of its own.
    TKRCountedPtr<TKFSolidColorPart> solid = Make<TKFSolidColorPart>(root, 5);
    solid->SetFillColor(KFFillAttributes(0xFFFF, 0, 0));
    solid->SetTransparency(0.5f);
    Make<TKFSolidColorPart>(solid, 6);
    TKRCountedPtr<TKFColorGradientPart> button = Make<TKFColorGradientPart>(root, 7);
    TKRClassArray<TKRGradientStop> stops;
    stops.Append(TKRGradientStop(TKRFloatColor{1, 0, 0, 1}, 0.0f));
    button->SetGradient(stops, false, false);
    const std::string first = KFWrittenRecord(root);
    root->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(first);
    EXPECT_TRUE(read);
    const std::string canonical = read ? KFWrittenRecord(read) : std::string();
    if (read)
        read->Close();
    return canonical;
}

class ColorParts : public ExtractionFixture {};

TEST_F(ColorParts, ADialogOfTheFourClassesComesBackByteForByte)
{
    const std::string tree = SiftonColorPartsCanonicalTree();
    ASSERT_FALSE(tree.empty());
    // What the tree holds, so that nothing is lost on the way in.
    for (const char* part :
         {"\"TKFColorPart\"", "ClrT {\r\nRedT 65535\r\nGrnT 32768\r\nBluT 257\r\n}\r\n",
          "Chos 0\r\nPSwa 0\r\n", "\"TKFGradientPart\"", "SrtF {\r\nCLID BkVL\r\n}\r\n",
          "EndF {\r\nRedT 4096\r\nGrnT 8192\r\nBluT 12288\r\n}\r\nSrtT 0.25\r\nEndT 0.5\r\nVert 1",
          "\"TKFSolidColorPart\"", "Fill {\r\nRedT 65535\r\nGrnT 0\r\nBluT 0\r\n}\r\nTrns 0.5",
          "\"TKFColorGradientPart\""})
        EXPECT_NE(tree.find(part), std::string::npos) << part;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 310, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Dlog"), out[0].type);
    EXPECT_EQ(tree, std::string(out[0].data.begin(), out[0].data.end()));
    EXPECT_EQ(StringsFile(Block("Dlog", 310, {})), KRReadWholeFile(Strings()));
}

} // namespace
