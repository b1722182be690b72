#include <gtest/gtest.h>

#include <string>

#include "KRTranscoder.h"
#include "TPartCloser.h"
#include "TPartReader.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/StreamTestSupport.h"
#include "windows/KFBaseWindow.h"

namespace {

struct PanelTag {
    static constexpr const char* name = "MyPanel";
};

std::string PartReaderRecord(const char* className, const char* ancestor,
                             const std::string& part = "")
{
    return std::string("PCls {\r\nClsN \"") + className + "\"\r\nPExt Ext7\r\nRClN \"" + ancestor +
           "\"\r\nPart {\r\n" + part + "}\r\n}\r\n";
}

TKRCountedPtr<TKFLeafPart> Read(const std::string& text)
{
    TextInput in(text);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    return part;
}

TEST(SiftonPartReader, AnUnknownClassReadsAsItsRegisteredAncestor)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFLeafPart> part =
        Read(PartReaderRecord("MyPanel", "TKFLeafPart", "PIDT 9\r\n"));
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFLeafPart");
    EXPECT_EQ(part->GetPartID(), 9);
    EXPECT_EQ(part->GetExtensionCode(), static_cast<int32_t>(KFCode("Ext7")));
    EXPECT_EQ(part->GetRefCount(), 1u);
    EXPECT_TRUE(alerts.alerts.empty());
    // Written back under the name it was read with.
    const std::string written = KFWrittenRecord(part);
    EXPECT_EQ(
        written.rfind("PCls {\r\nClsN \"MyPanel\"\r\nPExt Ext7\r\nRClN \"TKFLeafPart\"\r\n", 0), 0u)
        << written;
}

// The editor's swatch row, which the extractor does not register, is kept through the
// leaf part its record names and written back under its own name.
TEST(SiftonPartReader, TheEditorsSwatchRowReadsAsItsLeafPartAncestor)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFLeafPart> part = Read(PartReaderRecord("TKFShowPrefColorsPart", "TKFLeafPart",
                                                            "PIDT 4\r\nCLID mALi\r\ncolC 5\r\n"));
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFLeafPart");
    EXPECT_EQ(part->GetPartID(), 4);
    EXPECT_TRUE(alerts.alerts.empty());
    const std::string written = KFWrittenRecord(part);
    EXPECT_EQ(written.rfind("PCls {\r\nClsN \"TKFShowPrefColorsPart\"\r\nPExt Ext7\r\n"
                            "RClN \"TKFLeafPart\"\r\n",
                            0),
              0u)
        << written;
}

TEST(SiftonPartReader, AKnownClassIsCreatedAsItself)
{
    KFRegistryScope scope;
    TClassRegister<KFNamedTestPart<PanelTag>> panel;
    TClassRegister<TKFLeafPart> leaf;
    TSetupAlternatePartReader setup;
    TKRCountedPtr<TKFLeafPart> part = Read(PartReaderRecord("MyPanel", "TKFLeafPart"));
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "MyPanel");
}

TEST(SiftonPartReader, BothNamesUnknownRaisesWithoutAnAlert)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFLeafPart> part;
    TextInput in(PartReaderRecord("MyPanel", "MyBasePanel"));
    RaisedError raised = Raised([&] { KFReadPartFromStream(*in, part); });
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
    EXPECT_FALSE(part);
    // The ancestor check raised before the framework reader's own alert.
    EXPECT_TRUE(alerts.alerts.empty());
}

// The framework's reader, for comparison: the same record is an error there.
TEST(SiftonPartReader, TheFrameworkReaderRefusesTheRecord)
{
    KFRecordingAlertPresenter alerts;
    TextInput in(PartReaderRecord("MyPanel", "TKFLeafPart"));
    TKRCountedPtr<TKFLeafPart> part;
    EXPECT_EQ(Raised([&] { KFReadPartFromStream(*in, part); }).code, KFErrPartNotCreated);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_NE(alerts.alerts[0].message.find("MyPanel"), std::string::npos);
}

TKFPartReader* OtherFactory() { return new TKFPartReader; }

TEST(SiftonPartReader, TheHookGetsItsValueBackOnEveryPath)
{
    const KFPartReaderFactory saved = g_KFPartReaderFactory;
    g_KFPartReaderFactory = &OtherFactory;
    {
        TSetupAlternatePartReader setup;
        EXPECT_EQ(g_KFPartReaderFactory, &CreatePartReader);
        TKFPartReader* reader = KFCreatePartReader();
        EXPECT_NE(dynamic_cast<TPartReader*>(reader), nullptr);
        delete reader;
    }
    EXPECT_EQ(g_KFPartReaderFactory, &OtherFactory);
    RaisedError raised = Raised([] {
        TSetupAlternatePartReader setup;
        Read(PartReaderRecord("MyPanel", "MyBasePanel"));
    });
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
    EXPECT_EQ(g_KFPartReaderFactory, &OtherFactory);
    g_KFPartReaderFactory = saved;
}

// A class name with bytes above 127 is written back as the bytes it was read with, in
// the resources' encoding and in UTF-8: decoded at every read and written as UTF-8,
// it grew at every round trip.
TEST(SiftonPartReader, AClassNameWithBytesAbove127IsWrittenBackAsItsBytes)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    const std::string name = "Panneau\x8E\xE9";
    for (const int32_t kind : {int32_t(KRTranscoderMacRoman), int32_t(KRTranscoderUTF8)}) {
        SCOPED_TRACE(kind);
        std::string text = PartReaderRecord(name.c_str(), "TKFLeafPart");
        for (int round = 0; round < 2; ++round) {
            TextInput in(text, kind);
            TKRCountedPtr<TKFLeafPart> part;
            KFReadPartFromStream(*in, part);
            ASSERT_TRUE(part);
            EXPECT_EQ(std::string(part->GetStoredClassName().GetCString()), name);
            TKRstrstream out(kind);
            KFWritePartToStream(out, part);
            text = WrittenText(out);
            EXPECT_EQ(text.rfind("PCls {\r\nClsN \"" + name + "\"\r\n", 0), 0u) << text;
        }
        TextInput in(text, kind);
        TKRString255 className, ancestor;
        uint32_t extension = 0;
        ASSERT_TRUE(KFScanPartRecordHeader(*in, className, ancestor, extension));
        EXPECT_EQ(std::string(className.GetCString()), name);
    }
}

// The ancestor of a class nobody registers is looked up, not made: a window made only
// to look at stayed listed. A tree of such a class leaves no window once it is closed.
TEST(SiftonPartReader, AnUnknownClassOfAWindowAncestorLeavesNoWindowListed)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    const uint32_t listed = TKFBaseWindow::CountWindowList();
    const std::string alert = "PCls {\r\nClsN \"\xA5\xA5\xA5\"\r\nPExt ''''\r\n"
                              "RClN \"TKFAlert\"\r\nDdPt {\r\nCInN 1\r\n}\r\n}\r\n";
    {
        TKRCountedPtr<TKFLeafPart> part = Read(alert);
        ASSERT_TRUE(part);
        EXPECT_STREQ(part->GetClassName(), "TKFAlert");
        TPartCloser closer(part);
    }
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), listed);
    // Refused after the window was made: nothing stays either.
    const std::string broken = alert.substr(0, alert.find("CInN")) + "PPsT 1;2\r\n}\r\n}\r\n";
    EXPECT_EQ(Raised([&] { Read(broken); }).code, KRErrBadFormat);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), listed);
}

} // namespace
