// Every registration of the framework against the table of them: each name finds the
// registration the table gives, and the record of every row reads into its class and
// is written back as it was read, in both builds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/KFEditorBuild.h"
#include "lists/KFPartSwitcher.h"
#include "lists/KFSplit3Part.h"
#include "lists/KFSplitBarPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTable.h"
#include "support/KFPartTestSupport.h"
#include "support/KRProcessWindows.h"
#include "support/StreamTestSupport.h"
#include "windows/KFToolTipWindow.h"

namespace kfparttabletest {

std::string Upper(const char* name)
{
    std::string text(name);
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::string DefaultClass(const char* name)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255(name), 0, &part, false);
    if (!part)
        return "";
    const std::string className = part->GetClassName();
    part->AsPart()->Close();
    return className;
}

TEST(PartTable, HoldsTheFrameworksNinetyFourRegistrationsInOrder)
{
    const std::vector<KFPartTableRow>& rows = KFPartTable();
    ASSERT_EQ(rows.size(), 94u);
    EXPECT_STREQ(rows[0].registeredName, "TKFGradientPart");
    EXPECT_STREQ(rows[71].registeredName, "TKFToolTipWindow");
    EXPECT_FALSE(rows[71].enabled);
    EXPECT_STREQ(rows[93].registeredName, "TKFStringListPart");
    size_t disabled = 0, aliases = 0;
    std::set<std::string> classes;
    for (const KFPartTableRow& row : rows) {
        disabled += !row.enabled;
        aliases += std::string(row.registeredName) != row.className;
        classes.insert(row.className);
    }
    EXPECT_EQ(disabled, 1u);
    // Three names for the sliders, and the tip's windoid.
    EXPECT_EQ(aliases, 4u);
    EXPECT_EQ(classes.size(), 90u);
}

// The program's registry against the table: registrations the editor's build or a
// test adds are told apart by their names, which the table does not hold.
TEST(PartTable, TheFrameworkMakesExactlyTheTablesRegistrations)
{
    std::map<std::string, std::vector<const KFPartTableRow*>> byName;
    for (const KFPartTableRow& row : KFPartTable())
        byName[Upper(row.registeredName)].push_back(&row);

    TKRArray<TClassRegistry*> all;
    KFListClassRegistrations(all);
    std::map<std::string, std::vector<TClassRegistry*>> registered;
    for (uint32_t i = 0; i < all.GetCount(); ++i) {
        const TKRString255& name = all[i]->GetClassName();
        const std::string text(name.GetCString(), name.GetByteLength());
        if (byName.count(text))
            registered[text].push_back(all[i]);
    }
    ASSERT_EQ(registered.size(), byName.size());
    for (const auto& entry : byName) {
        SCOPED_TRACE(entry.first);
        const std::vector<TClassRegistry*>& found = registered[entry.first];
        ASSERT_EQ(found.size(), entry.second.size());
        // One bucket keeps a name's registrations in construction order.
        for (size_t i = 0; i < found.size(); ++i) {
            const KFPartTableRow& row = *entry.second[i];
            EXPECT_EQ(found[i]->IsEnabled(), row.enabled);
            EXPECT_EQ(found[i], KFTableRegistration(row));
            TKRCountedPtr<TKFLeafPart> part;
            found[i]->GetFactory()(&part);
            ASSERT_TRUE(part);
            EXPECT_STREQ(part->GetClassName(), row.className);
            part->AsPart()->Close();
        }
    }
}

TEST(PartTable, EveryNameReadsAndMakesTheClassTheTableGives)
{
    const int windows = KRCountProcessWindows();
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    ASSERT_EQ(samples.size(), KFPartTable().size());
    std::set<std::string> tried;
    for (size_t i = 0; i < samples.size(); ++i) {
        const KFPartTableRow& row = KFPartTable()[i];
        if (!tried.insert(row.registeredName).second)
            continue;
        SCOPED_TRACE(row.registeredName);
        // A default instance comes from the first registration of the name, enabled
        // or not; a record reads through the first enabled one, which for the tip's
        // name makes a windoid.
        EXPECT_EQ(DefaultClass(row.registeredName), row.className);
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(samples[i].record);
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), row.enabled ? row.className : "TKFWindoidPart");
        read->AsPart()->Close();
    }
    EXPECT_EQ(tried.size(), 93u);
    EXPECT_EQ(windows, KRCountProcessWindows());
}

TEST(PartTable, TheTipsNameTheSlidersAliasesAndTheBalloonsSpelling)
{
    TKRArray<TClassRegistry*> tips;
    KFFindClassRegistrations(TKRString255("TKFToolTipWindow"), tips);
    ASSERT_EQ(tips.GetCount(), 2u);
    EXPECT_EQ(tips[0], &KFToolTipWindowRegistration());
    EXPECT_FALSE(tips[0]->IsEnabled());
    EXPECT_EQ(tips[1], &KFToolTipAsWindoidRegistration());
    EXPECT_TRUE(tips[1]->IsEnabled());
    EXPECT_EQ(DefaultClass("TKFToolTipWindow"), "TKFToolTipWindow");

    EXPECT_EQ(DefaultClass("TKFCircularSlider"), "TKFCircularSliderPart");
    EXPECT_EQ(DefaultClass("TKFSliderPart"), "TKFLinearSliderPart");
    EXPECT_EQ(DefaultClass("TKFLinearSlider"), "TKFLinearSliderPart");

    TKRArray<TClassRegistry*> balloon;
    KFFindClassRegistrations(TKRString255("TKFBalloonPart"), balloon);
    EXPECT_EQ(balloon.GetCount(), 0u);
    EXPECT_EQ(DefaultClass("TKFBalloonPart"), "");
    EXPECT_EQ(DefaultClass("TKFBallonPart"), "TKFBallonPart");
}

// The 'ClsN' a record keeps, which names its row, and the 'RClN' it names its class in.
std::string Quoted(const std::string& record, const char* key)
{
    const size_t at = record.find(std::string(key) + " \"");
    if (at == std::string::npos)
        return "";
    const size_t start = at + 6;
    return record.substr(start, record.find('"', start) - start);
}

class PartTableRoundTrip : public ::testing::TestWithParam<bool> {};

// Each row's record reads into its class, is written back as it was read and the same
// again; a default instance writes, reads and writes the same text.
TEST_P(PartTableRoundTrip, EveryRowsRecordIsWrittenBackAsItWasRead)
{
    KFScopedEditorBuild form(GetParam());
    const int windows = KRCountProcessWindows();
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    ASSERT_EQ(samples.size(), KFPartTable().size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const KFPartTableRow& row = KFPartTable()[i];
        const std::string& record = samples[i].record;
        SCOPED_TRACE(std::to_string(i + 1) + " " + row.registeredName + "\n" + record);
        const RaisedError raised = Raised([&] {
            EXPECT_EQ(Quoted(record, "ClsN"), row.registeredName);
            EXPECT_EQ(Quoted(record, "RClN"), row.className);

            KFRowReadsItsName reads(row);
            TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
            ASSERT_TRUE(part);
            EXPECT_STREQ(part->GetClassName(), row.className);
            part->SetPersistent(true);
            const std::string first = KFWrittenRecord(part);
            EXPECT_EQ(first, record);
            TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(first);
            ASSERT_TRUE(again);
            again->SetPersistent(true);
            EXPECT_EQ(KFWrittenRecord(again), first);
            part->AsPart()->Close();
            again->AsPart()->Close();
        });
        EXPECT_EQ(raised.code, 0u) << raised.source << ":" << raised.line;
    }
    EXPECT_EQ(windows, KRCountProcessWindows());
}

// A class whose tokens the table sets away from their defaults keeps every one of them:
// each set line, and each child the class needs, is in the sample, which is what the
// part read from it writes.
TEST_P(PartTableRoundTrip, EveryTokenSetAwayFromItsDefaultIsKeptInTheSample)
{
    KFScopedEditorBuild form(GetParam());
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    ASSERT_EQ(samples.size(), KFPartTable().size());
    size_t checked = 0;
    for (const KFTokensSet& set : KFPartTableTokensSet()) {
        bool found = false;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (std::string(KFPartTable()[i].className) != set.className)
                continue;
            found = true;
            for (const auto& line : set.lines) {
                if (!line.first.empty() && line.first[0] == '#' && !KFIsEditorBuild())
                    continue;
                EXPECT_NE(samples[i].record.find(line.second), std::string::npos)
                    << KFPartTable()[i].registeredName << " lost " << line.second << "\n"
                    << samples[i].record;
                ++checked;
            }
            // The children the class needs are kept, each under its id.
            for (size_t at = set.children.find("PIDT "); at != std::string::npos;
                 at = set.children.find("PIDT ", at + 1)) {
                const std::string id = set.children.substr(at, set.children.find('\n', at) - at);
                EXPECT_NE(samples[i].record.find(id), std::string::npos)
                    << KFPartTable()[i].registeredName << " lost its child " << id << "\n"
                    << samples[i].record;
                ++checked;
            }
        }
        EXPECT_TRUE(found) << set.className << " is no row's class";
    }
    EXPECT_GT(checked, 0u);
}

const KFPartRecordSample& SampleOf(const std::vector<KFPartRecordSample>& samples, const char* name)
{
    for (const KFPartRecordSample& sample : samples)
        if (sample.className == name)
            return sample;
    static const KFPartRecordSample none{};
    return none;
}

// The sample in a node part with its siblings, written and read again.
TKRCountedPtr<TKFNodePart> InNodeReadBack(const KFPartRecordSample& sample)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetPersistent(true);
    node->AddChild(KFReadPartRecord(sample.record));
    for (const std::string& record : sample.siblings)
        node->AddChild(KFReadPartRecord(record));
    const std::string written = KFWrittenRecord(node);
    node->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    TKRCountedPtr<TKFNodePart> again;
    if (read)
        read->QueryInterface(g_KFNodePartInterfaceID, &again);
    if (!again)
        return again;
    // As read, it writes the same text at each write.
    const std::string once = KFWrittenRecord(again);
    TKRCountedPtr<TKFLeafPart> twice = KFReadPartRecord(once);
    EXPECT_TRUE(twice);
    if (twice) {
        EXPECT_EQ(KFWrittenRecord(twice), once);
        twice->AsPart()->Close();
    }
    return again;
}

// The children and siblings the samples give the split parts and the switcher are the
// ones they work with once read.
TEST_P(PartTableRoundTrip, TheSplitPartsAndTheSwitcherWorkWithWhatTheirSamplesGiveThem)
{
    KFScopedEditorBuild form(GetParam());
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();

    // The bar moves the boundary between the two parts it names.
    TKRCountedPtr<TKFNodePart> node = InNodeReadBack(SampleOf(samples, "TKFSplitBarPart"));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->GetChildrenConst().GetCount(), 3u);
    auto* bar = dynamic_cast<TKFSplitBarPart*>(node->GetChildrenConst()[0]);
    ASSERT_NE(bar, nullptr);
    TKFLeafPart* first = bar->FindSplitPart(bar->GetFirstPartID());
    TKFLeafPart* second = bar->FindSplitPart(bar->GetSecondPartID());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetPartID(), int32_t(KFCode("lftp")));
    EXPECT_EQ(second->GetPartID(), int32_t(KFCode("rgtp")));
    bar->MoveSplitBy(5);
    TKRRect bounds;
    first->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 25));
    bar->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 25, 100, 31));
    second->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 31, 100, 46));
    node->Close();

    // The three-pane split adopts its three node children as its panes.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(SampleOf(samples, "TKFSplit3Part").record);
    auto* split = dynamic_cast<TKFSplit3Part*>(read.Get());
    ASSERT_NE(split, nullptr);
    const TKRCountedPtrArray<TKFLeafPart>& panes = split->GetChildrenConst();
    ASSERT_EQ(panes.GetCount(), 3u);
    split->SetPanes(KFSplit3Bands, 20);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(split->GetPane(i), panes[uint32_t(i)]);
        EXPECT_EQ(panes[uint32_t(i)]->GetPartID(), i + 1);
    }
    TKRCountedPtr<TKFNodePart> added;
    TKFNodePart::Create(added);
    split->AddChild(added);
    EXPECT_EQ(split->GetPane(1)->GetChildrenConst().GetCount(), 1u);
    EXPECT_EQ(panes.GetCount(), 3u);
    read->AsPart()->Close();

    // The switcher keeps both parts, the one not shown hidden and disabled.
    read = KFReadPartRecord(SampleOf(samples, "TKFPartSwitcher").record);
    auto* switcher = dynamic_cast<TKFPartSwitcher*>(read.Get());
    ASSERT_NE(switcher, nullptr);
    const TKRCountedPtrArray<TKFLeafPart>& switched = switcher->GetChildrenConst();
    ASSERT_EQ(switched.GetCount(), 2u);
    EXPECT_TRUE(switched[0]->IsShown());
    EXPECT_TRUE(switched[0]->IsEnabled());
    EXPECT_FALSE(switched[1]->IsShown());
    EXPECT_FALSE(switched[1]->IsEnabled());
    read->AsPart()->Close();
}

// A default instance, with the children its class needs, written reads into its
// class; what that part writes reads and writes the same again.
TEST_P(PartTableRoundTrip, ADefaultInstanceOfEveryRowWritesReadsAndWritesTheSame)
{
    KFScopedEditorBuild form(GetParam());
    const int windows = KRCountProcessWindows();
    for (const KFPartTableRow& row : KFPartTable()) {
        SCOPED_TRACE(row.registeredName);
        TClassRegistry* registration = KFTableRegistration(row);
        ASSERT_TRUE(registration);
        const RaisedError raised = Raised([&] {
            TKRCountedPtr<TKFLeafPart> made = KFTableInstance(row);
            ASSERT_TRUE(made);
            const std::string written = KFWrittenRecord(made);
            made->AsPart()->Close();
            KFRowReadsItsName reads(row);
            TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(written);
            ASSERT_TRUE(part);
            // Read under the class's own name: an alias's class, or the tip's windoid.
            EXPECT_STREQ(part->GetClassName(), row.className);
            part->SetPersistent(true);
            const std::string first = KFWrittenRecord(part);
            part->AsPart()->Close();
            TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(first);
            ASSERT_TRUE(again);
            again->SetPersistent(true);
            EXPECT_EQ(KFWrittenRecord(again), first);
            again->AsPart()->Close();
        });
        EXPECT_EQ(raised.code, 0u) << raised.source << ":" << raised.line;
    }
    EXPECT_EQ(windows, KRCountProcessWindows());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, PartTableRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Editor" : "Extractor");
                         });

} // namespace kfparttabletest
