// A window tree holding a toolbar goes through the extractor in-process and comes back
// as the framework wrote it: its tokens, its record id last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "toolbars/KFToolbarPart.h"

using namespace records;
using namespace sifton;

namespace {

class Toolbars : public ExtractionFixture {};

TEST_F(Toolbars, AWindowTreeWithAToolbarComesBackUnchanged)
{
    std::string toolbar;
    {
        TKRCountedPtr<TKFToolbarPart> bar;
        TKFToolbarPart::Create(bar);
        bar->SetActive(false);
        bar->SetCompact(true);
        bar->SetSpacing(7);
        bar->SetRequireTarget(true);
        bar->SetColumns(1);
        toolbar = KFWrittenRecord(bar);
        bar->Disconnect();
    }
    // A record no file holds: the toolbar keeps the id and loads no tools.
    const size_t at = toolbar.find("TBAR 0\r\n");
    ASSERT_NE(std::string::npos, at) << toolbar;
    toolbar.replace(at, 8, "TBAR 300\r\n");
    // A part read from a file is of version 1, one made in code of 0.
    const size_t version = toolbar.find("PVrs 0\r\n");
    ASSERT_NE(std::string::npos, version);
    toolbar.replace(version, 8, "PVrs 1\r\n");
    const std::string tree =
        "PCls {\r\nClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN \"TKFNodePart\"\r\n"
        "Node {\r\nPIDT 1\r\nChld {\r\n" +
        toolbar + "}\r\n}\r\n}\r\n";
    ResourceFileBuilder b;
    b.Add(::FourCC("Wind"), 9, Raw(tree));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    EXPECT_NE(std::string::npos, text.find("Chld {\r\n" + toolbar + "}\r\n")) << text;
    EXPECT_EQ(0u, g_KFActiveToolbars.GetCount()) << "read back inactive, and gone";
}

} // namespace
