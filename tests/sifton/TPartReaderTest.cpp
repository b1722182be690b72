#include <gtest/gtest.h>

#include <string>

#include "TPartReader.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/StreamTestSupport.h"

namespace {

struct PanelTag {
    static constexpr const char* name = "MyPanel";
};

std::string Record(const char* className, const char* ancestor, const std::string& part = "")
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
    TKRCountedPtr<TKFLeafPart> part = Read(Record("MyPanel", "TKFLeafPart", "PIDT 9\r\n"));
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

TEST(SiftonPartReader, AKnownClassIsCreatedAsItself)
{
    KFRegistryScope scope;
    TClassRegister<KFNamedTestPart<PanelTag>> panel;
    TClassRegister<TKFLeafPart> leaf;
    TSetupAlternatePartReader setup;
    TKRCountedPtr<TKFLeafPart> part = Read(Record("MyPanel", "TKFLeafPart"));
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "MyPanel");
}

TEST(SiftonPartReader, BothNamesUnknownRaisesWithoutAnAlert)
{
    TSetupAlternatePartReader setup;
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFLeafPart> part;
    TextInput in(Record("MyPanel", "MyBasePanel"));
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
    TextInput in(Record("MyPanel", "TKFLeafPart"));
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
        Read(Record("MyPanel", "MyBasePanel"));
    });
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
    EXPECT_EQ(g_KFPartReaderFactory, &OtherFactory);
    g_KFPartReaderFactory = saved;
}

} // namespace
