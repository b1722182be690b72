// The part kinds in-process: 'Node', 'Dlog' and 'Wind' resources are loaded as part
// trees with the extractor's reader and written again as token text whose strings are
// their indexes; what does not load is written empty, and the run goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "TPartReader.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindow.h"
#include "support/KFPartTestSupport.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"
#include "windows/KFBaseWindow.h"

using namespace records;
using namespace sifton;

namespace {

// One part record of the class read as the ancestor, its 'Part' section holding the
// entries given.
std::string Record(const std::string& className, const std::string& ancestor,
                   const std::string& entries)
{
    return "PCls {\r\nClsN \"" + className + "\"\r\nPExt ''''\r\nRClN \"" + ancestor +
           "\"\r\nPart {\r\n" + entries + "}\r\n}\r\n";
}

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class PartKinds : public ExtractionFixture {};

TEST_F(PartKinds, ALeafWithALinkIsWrittenWithTheLinksIndexAndNoNameOrAttributes)
{
    ResourceFileBuilder b;
    b.AddNamed(
        ::FourCC("Node"), 128, "Panel",
        Raw(Record("TKFLeafPart", "TKFLeafPart", "PIDT 3\r\nwLnk \"http://example.com/help\"\r\n")),
        0x20);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    EXPECT_EQ(128, out[0].id);
    EXPECT_EQ("", out[0].name);
    EXPECT_EQ(0u, out[0].attributes);
    const std::string text = TextOf(out[0].data);
    EXPECT_EQ(0u,
              text.find("PCls {\r\nClsN \"TKFLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"
                        "Part {\r\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\r\nPIDT 3\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\r\nwLnk 0\r\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("example")) << text;
    EXPECT_EQ(StringsFile(Block("Node", 128, {"http://example.com/help"})),
              KRReadWholeFile(Strings()));
}

// A part kind that this program does not register, with an ancestor it does not register
// either: an empty resource of the type and id, no block, and the next resource is
// handled. So is a tree whose token text breaks off, and data that holds no record.
TEST_F(PartKinds, WhatDoesNotLoadIsWrittenEmptyWithoutABlock)
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("Wind"), 128, "Main", Raw(Record("MyWindow", "TKFWindow", "")), 0x20);
    b.Add(::FourCC("Dlog"), 300,
          Raw("PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT 1"));
    b.Add(::FourCC("Dlog"), 301, Raw("not a part record"));
    b.Add(::FourCC("STR#"), 129, KRStringListBytes({"after"}));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> expected = {
        {::FourCC("Wind"), 128, "", 0, {}},
        {::FourCC("Dlog"), 300, "", 0, {}},
        {::FourCC("Dlog"), 301, "", 0, {}},
        {::FourCC("STR#"), 129, "", 0, Cat({BE16(1), Index(0)})},
    };
    EXPECT_EQ(expected, ListResources(Data()));
    EXPECT_EQ(StringsFile(Block("STR", 129, {"after"})), KRReadWholeFile(Strings()));
}

struct DisabledTag {
    static constexpr const char* name = "DisabledPanel";
};

// An ancestor whose only registration is disabled: the reader finds nothing to create
// and the framework's alert follows. Its default presenter answers at once on standard
// error, and the run goes on with the next resource.
TEST_F(PartKinds, TheReadersAlertNeverWaitsAndTheRunGoesOn)
{
    TClassRegister<KFNamedTestPart<DisabledTag>> disabled(false);
    ResourceFileBuilder b;
    b.Add(::FourCC("Dlog"), 7, Raw(Record("MyThing", "DisabledPanel", "")));
    b.Add(::FourCC("STR#"), 8, KRStringListBytes({"next"}));
    WriteInput(b);
    KRErr result = KRErrFailed;
    {
        KRStandardErrorToFile capture(tmp / "stderr.txt");
        ASSERT_TRUE(capture.Redirected());
        result = SiftonExtractResources(Input().c_str());
    }
    EXPECT_EQ(KRNoErr, result);
    EXPECT_NE(std::string::npos, KRReadWholeFile(tmp / "stderr.txt").find("MyThing"))
        << KRReadWholeFile(tmp / "stderr.txt");
    const std::vector<Listed> expected = {
        {::FourCC("Dlog"), 7, "", 0, {}},
        {::FourCC("STR#"), 8, "", 0, Cat({BE16(1), Index(0)})},
    };
    EXPECT_EQ(expected, ListResources(Data()));
    EXPECT_EQ(StringsFile(Block("STR", 8, {"next"})), KRReadWholeFile(Strings()));
}

TKFPartReader* OtherFactory() { return new TKFPartReader; }

TEST_F(PartKinds, TheReaderHookHoldsItsFormerValueAfterARunAlsoAFailedOne)
{
    const KFPartReaderFactory saved = g_KFPartReaderFactory;
    g_KFPartReaderFactory = &OtherFactory;
    ResourceFileBuilder good;
    good.Add(::FourCC("Node"), 1, Raw(Record("TKFLeafPart", "TKFLeafPart", "")));
    WriteInput(good);
    EXPECT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(&OtherFactory, g_KFPartReaderFactory);

    ResourceFileBuilder bad;
    bad.Add(::FourCC("Node"), 1, Raw(Record("TKFLeafPart", "TKFLeafPart", "")));
    bad.Add(::FourCC("STR#"), 2, {0x00, 0x03}); // three strings announced, none there
    WriteInput(bad);
    KRErr raised = KRNoErr;
    try {
        SiftonExtractResources(Input().c_str());
    } catch (const TKRException& e) {
        raised = e.GetCode();
    }
    EXPECT_EQ(KRErrBadFormat, raised);
    EXPECT_EQ(&OtherFactory, g_KFPartReaderFactory);
    g_KFPartReaderFactory = saved;
}

// A window class the test registers: the tree is closed as windows close, through
// TryClose, and leaves the list of base windows; any other tree is closed as a part.
TEST_F(PartKinds, AWindowIsClosedThroughTryCloseAndWrittenBackWithItsTitleIndexed)
{
    TClassRegister<KFRegisteredFakeWindow> registration;
    KFRegisteredFakeWindow::sTryCloseCount = 0;
    TKRCountedPtr<KFRegisteredFakeWindow> model;
    KFRegisteredFakeWindow::Create(model);
    model->SetName(TKRDynamicString("Main"));
    model->SetPartVersion(1);
    model->SetStaggers(true);
    const std::string record = KFWrittenRecord(model);
    model->Close();
    ASSERT_NE(std::string::npos, record.find("\r\nTitl \"Main\"\r\n")) << record;
    ASSERT_NE(std::string::npos, record.find("\r\nStrg 1\r\n")) << record;

    ResourceFileBuilder b;
    b.Add(::FourCC("Wind"), 128, Raw(record));
    b.Add(::FourCC("Node"), 129, Raw(Record("TKFLeafPart", "TKFLeafPart", "PIDT 3\r\n")));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(1, KFRegisteredFakeWindow::sTryCloseCount);
    EXPECT_EQ(0u, TKFBaseWindow::CountWindowList());

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(2u, out.size());
    // The extractor's string values end their line themselves, as every indexed string.
    std::string indexed = record;
    indexed.replace(indexed.find("Titl \"Main\""), 11, "Titl 0\r\n");
    EXPECT_EQ(indexed, TextOf(out[0].data));
    EXPECT_EQ(StringsFile({Block("Wind", 128, {"Main"}), Block("Node", 129, {})}),
              KRReadWholeFile(Strings()));
}

// The companion reader joins the new '.txt' to the new '.dat': the tree loads with its
// original link. Token text in a resource is Mac OS Roman; the '.txt' is UTF-8.
TEST_F(PartKinds, TheCompanionReaderGivesBackTheTreesStrings)
{
    const std::string link = "http://example.com/caf\xC3\xA9?a=\"b\"";
    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 5,
          Raw(Record("TKFLeafPart", "TKFLeafPart",
                     "wLnk \"http://example.com/caf\x8E?a=\\\"b\\\"\"\r\n")));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    EXPECT_EQ(StringsFile(Block("Node", 5, {"http://example.com/caf\xC3\xA9?a=\\\"b\\\""})),
              KRReadWholeFile(Strings()));

    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(::FourCC("Node"), 5, &part, true);
    ASSERT_TRUE(part);
    ASSERT_NE(nullptr, part->GetWebLink());
    EXPECT_EQ(link, part->GetWebLink()->GetCString());
    part->Close();
}

} // namespace
