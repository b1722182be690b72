// A balloon holding children, an HTML part, a clock and a monitor chooser in a dialog,
// in-process: the tree comes back as the framework writes it once read, with the
// balloon's title as its index; the other three have no string to take out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFClockPart.h"
#include "controls/KFHtmlPart.h"
#include "controls/KFMonitorChooserPart.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"

using namespace records;
using namespace sifton;

namespace {

// Builds a dialog tree in memory, passes it once through the framework's writer and reader, and
// stores the resulting text as a 'Dlog' resource for the extractor. The extracted record must
// equal that text except for the balloon's title, which becomes an index into the strings file.
template <class T> T* Add(TKFNodePart* parent, int32_t id, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(id);
    parent->AddChild(part);
    part->SetBounds(bounds, false, false);
    // The local reference ends here, so the raw pointer is good only while the parent keeps the
    // child.
    return part.Get();
}

class BalloonAndDisplayParts : public ExtractionFixture {};

TEST_F(BalloonAndDisplayParts, ADialogComesBackWithTheBalloonsTitleAsAnIndex)
{
    // Declared outside the block because the text outlives the parts it was written from.
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetPartID(1);
        auto* balloon = Add<TKFBalloonPart>(root, 2, TKRRect(10, 10, 210, 110));
        balloon->SetTitle(TKRString63("Options"));
        balloon->SetCheckBoxIndent(true);
        Add<TKFLeafPart>(balloon, 21, TKRRect(10, 20, 90, 40));
        Add<TKFLeafPart>(balloon, 22, TKRRect(10, 50, 90, 70));
        Add<TKFHtmlPart>(root, 3, TKRRect(220, 10, 420, 110));
        Add<TKFClockPart>(root, 4, TKRRect(10, 120, 90, 140));
        Add<TKFMonitorChooserPart>(root, 5, TKRRect(100, 120, 200, 180));
        const std::string written = KFWrittenRecord(root);
        root->Close();
        // As a read tree writes itself.
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        ASSERT_TRUE(read);
        tree = KFWrittenRecord(read);
        read->Close();
    }
    // The balloon's record name has a single 'o' in "Ballon", unlike its C++ class, and the search
    // must match the record.
    for (const char* name :
         {"\"TKFBallonPart\"", "\"TKFHtmlPart\"", "\"TKFClockPart\"", "\"TKFMonitorChooserPart\""})
        ASSERT_NE(tree.find(name), std::string::npos) << name << tree;
    // Part 22 has its top left corner at 10,50 inside the balloon, so this line shows that the
    // balloon's children survived the reading.
    ASSERT_NE(tree.find("PPsT 10,50\r\n"), std::string::npos) << "the second child" << tree;

    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 300, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    std::string expected = tree;
    const std::string title = "Titl \"Options\"\r\n";
    const size_t at = expected.find(title);
    ASSERT_NE(at, std::string::npos);
    // The only string gets index 0. The extractor's string writer ends that line itself, hence the
    // second line break.
    expected.replace(at, title.size(), "Titl 0\r\n\r\n");
    EXPECT_EQ(expected, text);
    EXPECT_EQ(StringsFile(Block("Dlog", 300, {"Options"})), KRReadWholeFile(Strings()));
}

} // namespace
