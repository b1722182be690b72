// Malformed part trees never hang the reader or leave windows, and what is written reads
// back the same: the windoid records that once made the reader spin, read as every
// windoid class and run through Sifton, and the seeded mutation run over the record of
// every registered class, which a writer that never writes the same twice must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "KRTokenValues.h"
#include "PartTreeMutation.h"
#include "SiftonProgram.h"
#include "SiftonTestSupport.h"
#include "TSiftonConsole.h"
#include "core/KFCode.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTable.h"
#include "support/KFPartTestSupport.h"
#include "support/KRFreshProgram.h"
#include "support/KRProcessWindows.h"
#include "windows/KFBaseWindow.h"

using namespace mutation;
using namespace records;
using namespace sifton;

namespace {

constexpr uint32_t kSeed = 0x5EED157;

// The classes of the windoid family, whose records read as one another.
const char* const kWindoidClasses[] = {
    "TKFWindoidPart",    "TKFSharedWindoidPart",  "TKFToolTipWindow", "TKFDialogoidPart",
    "TKFDrawerPart",     "TKFToolbarWindoidPart", "TKFToolbarDrawer", "TKFAlert",
    "TKFProgressWindow",
};

// A windoid record whose own 'PIDT' is the content id: the windoid itself was found as
// its content and took its default content's children back into that content for
// ever. With a content child the record also names the right part.
std::string SelfContentRecord(const std::string& className, bool withContent)
{
    std::string record = "PCls {\r\nClsN \"" + className + "\"\r\nPExt ''''\r\nRClN \"" +
                         className + "\"\r\nWind {\r\nPIDT 30\r\n";
    if (withContent)
        record += "Chld {\r\nPCls {\r\nClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN "
                  "\"TKFNodePart\"\r\nNode {\r\nPIDT 30\r\nPSzT 40,30\r\nCInN 1\r\n}\r\n}\r\n}\r\n";
    return record + "CInN 1\r\nWVrs 1\r\nCont 30\r\n}\r\n}\r\n";
}

TEST(MalformedTrees, AWindoidRecordNamingItselfAsContentLoadsAsEveryWindoidClass)
{
    TRoundTripper tripper;
    for (const char* className : kWindoidClasses)
        for (const bool withContent : {false, true})
            for (const TForm form : {TForm::Plain, TForm::Localized}) {
                SCOPED_TRACE(std::string(className) + (withContent ? " with" : " without") +
                             " a content child, " + (form == TForm::Plain ? "plain" : "localized"));
                std::string text = SelfContentRecord(className, withContent);
                TKRCountedPtr<TResourceStrings> strings;
                if (form == TForm::Localized)
                    text = tripper.Localize(KFCode("Wind"), text, strings);
                const TRoundTrip trip = tripper.Try(KFCode("Wind"), text, strings, form);
                EXPECT_TRUE(trip.loaded);
                EXPECT_EQ("", trip.failure);
            }
}

// Parts a class makes in code when its record lacks them (a windoid's content and
// controller, a drawer's, an alert's) are written as parts that were read: 'PVrs' 1,
// and a second load adds nothing. Each class's own record, in both forms.
TEST(MalformedTrees, ThePartsAClassMakesWhenItsRecordLacksThemReadBackAsTheSameParts)
{
    TRoundTripper tripper;
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    size_t tried = 0;
    for (const KFPartRecordSample& sample : samples) {
        const std::string className = RecordClassName(sample.record);
        if (std::find(std::begin(kWindoidClasses), std::end(kWindoidClasses), className) ==
            std::end(kWindoidClasses))
            continue;
        ++tried;
        // The record without its children: the class makes what it needs.
        std::string record = sample.record;
        const size_t first = record.find("Chld {");
        const size_t mark = record.find("CInN 1\r\nWInf");
        ASSERT_NE(mark, std::string::npos) << className;
        if (first != std::string::npos && first < mark)
            record.erase(first, mark - first);
        for (const TForm form : {TForm::Plain, TForm::Localized}) {
            SCOPED_TRACE(className + (form == TForm::Plain ? ", plain" : ", localized"));
            TKRCountedPtr<TResourceStrings> strings;
            const std::string text = form == TForm::Plain
                                         ? record
                                         : tripper.Localize(sample.resourceType, record, strings);
            const TRoundTrip trip = tripper.Try(sample.resourceType, text, strings, form);
            EXPECT_TRUE(trip.loaded);
            EXPECT_EQ("", trip.failure);
            EXPECT_EQ(std::string::npos, trip.firstWrite.find("PVrs 0")) << trip.firstWrite;
        }
    }
    EXPECT_EQ(tried, sizeof kWindoidClasses / sizeof kWindoidClasses[0] + 1)
        << "the windoid twice: its own row and the tip's";
}

// A value followed by more numbers than it takes ('CInN 1,2,3,4,5,6'): what the part
// then writes, it reads, and it writes the same again. Every numeric line of the node
// reference's, the toolbar's and the rect part's records in turn.
TEST(MalformedTrees, AValueWithMoreNumbersThanItTakesIsWrittenSoThatItReadsBack)
{
    TRoundTripper tripper;
    size_t tried = 0;
    for (const KFPartRecordSample& sample : KFPartTableSamples()) {
        const std::string className = RecordClassName(sample.record);
        if (className != "TKFNodeReferencePart" && className != "TKFToolbarPart" &&
            className != "TKFRectPart")
            continue;
        for (size_t end = sample.record.find("\r\n"); end != std::string::npos;
             end = sample.record.find("\r\n", end + 2)) {
            if (end == 0 || sample.record[end - 1] < '0' || sample.record[end - 1] > '9')
                continue;
            std::string record = sample.record;
            record.insert(end, ",2,3,4,5,6");
            for (const TForm form : {TForm::Plain, TForm::Localized}) {
                SCOPED_TRACE(record);
                TKRCountedPtr<TResourceStrings> strings;
                const std::string text =
                    form == TForm::Plain ? record
                                         : tripper.Localize(sample.resourceType, record, strings);
                EXPECT_EQ("", tripper.Try(sample.resourceType, text, strings, form).failure);
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 30u);
}

// A windoid's content whose record has a size below zero ('PSzT 0,-1'), in a windoid
// shown from the start ('IniV 1'): the windoid stands at the same place at every load,
// so what it writes reads back the same. Every windoid-family record with a content,
// and the controllers of those with one.
TEST(MalformedTrees, AWindoidContentOfNegativeSizeLeavesTheWindoidInPlace)
{
    TRoundTripper tripper;
    size_t tried = 0;
    for (const KFPartRecordSample& sample : KFPartTableSamples()) {
        const std::string className = RecordClassName(sample.record);
        if (std::find(std::begin(kWindoidClasses), std::end(kWindoidClasses), className) ==
            std::end(kWindoidClasses))
            continue;
        // The content (30), and the controller (31) where the class has one.
        for (const char* id : {"PIDT 30\r\n", "PIDT 31\r\n"}) {
            const size_t content = sample.record.find(id);
            const size_t visible = sample.record.find("IniV 0\r\n");
            if (content == std::string::npos || visible == std::string::npos)
                continue;
            const std::string size = "PSzT ";
            const size_t at = sample.record.find(size, content);
            ASSERT_NE(at, std::string::npos) << className;
            const size_t end = sample.record.find("\r\n", at);
            for (const char* negative : {"0,-1", "-1,0", "-3,-2"}) {
                std::string record = sample.record;
                record.replace(visible, 6, "IniV 1");
                record.replace(at + size.size(), end - at - size.size(), negative);
                for (const TForm form : {TForm::Plain, TForm::Localized}) {
                    SCOPED_TRACE(className + " " + negative +
                                 (form == TForm::Plain ? ", plain" : ", localized"));
                    TKRCountedPtr<TResourceStrings> strings;
                    const std::string text =
                        form == TForm::Plain
                            ? record
                            : tripper.Localize(sample.resourceType, record, strings);
                    const TRoundTrip trip = tripper.Try(sample.resourceType, text, strings, form);
                    EXPECT_TRUE(trip.loaded);
                    EXPECT_EQ("", trip.failure);
                }
            }
            ++tried;
        }
    }
    EXPECT_GE(tried, 4u);
}

class SiftonMalformedTreesRecordingConsole : public TSiftonConsole {
public:
    void WriteOut(const char* text) override { out += text; }
    void WriteError(const char* text) override { err += text; }
    std::string out;
    std::string err;
};

class MalformedTreesThroughSifton : public ExtractionFixture {};

// The program on a file of those records: it ends, in seconds, as a run ends.
TEST_F(MalformedTreesThroughSifton, SiftonOnTheRecordsThatSpunEndsInSeconds)
{
    ResourceFileBuilder b;
    int16_t id = 128;
    for (const char* className : kWindoidClasses)
        for (const bool withContent : {false, true})
            b.Add(::FourCC("Wind"), id++, Raw(SelfContentRecord(className, withContent)));
    WriteInput(b);
    std::string input = Input();
    std::string program = "Sifton.exe";
    char* argv[] = {&program[0], &input[0], nullptr};
    SiftonMalformedTreesRecordingConsole console;
    int exitCode = -1;
    const int windows = KRCountProcessWindows();
    const auto start = std::chrono::steady_clock::now();
    KRRunAsAFreshProgram([&] { exitCode = SiftonMain(2, argv, console); });
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_TRUE(exitCode == SiftonExitSuccess || exitCode == SiftonExitFailed) << exitCode;
    EXPECT_LT(seconds, 60);
    EXPECT_EQ("Extracting Resources: Foo\n", console.out);
    EXPECT_EQ("", console.err);
    EXPECT_EQ(windows, KRCountProcessWindows());
    // Every tree loaded and was written.
    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(size_t(id - 128), out.size());
    for (const Listed& resource : out)
        EXPECT_FALSE(resource.data.empty()) << resource;
}

TEST(MalformedTrees, MutantsAreMadeAgainFromTheirSeedAndIndex)
{
    const std::vector<std::string> records = {
        "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT 5\r\n}\r\n}\r\n",
        "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nDynS 0\r\n}\r\n}\r\n",
    };
    EXPECT_EQ("TKFNodePart", RecordClassName(records[1]));
    std::vector<std::string> texts;
    size_t unchanged = 0;
    for (uint32_t index = 0; index < 50; ++index) {
        const TMutant mutant = MakeMutant(kSeed, index, records);
        const TMutant again = MakeMutant(kSeed, index, records);
        EXPECT_EQ(mutant.text, again.text);
        EXPECT_EQ(mutant.steps, again.steps);
        EXPECT_LT(mutant.sample, records.size());
        EXPECT_FALSE(mutant.steps.empty());
        // Only steps that undo each other (a class swapped there and back) leave it.
        unchanged += mutant.text == records[mutant.sample];
        texts.push_back(mutant.text);
    }
    EXPECT_LT(unchanged, 5u);
    // Another seed makes other mutants.
    size_t same = 0;
    for (uint32_t index = 0; index < 50; ++index)
        same += MakeMutant(kSeed + 1, index, records).text == texts[index];
    EXPECT_LT(same, 10u);
}

// Asked to, a class is swapped at any depth: a child's record takes another class (both its
// names) while its parent keeps its own.
TEST(MalformedTrees, MutantsSwapTheClassOfChildRecordsToo)
{
    const std::string child =
        "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\n}\r\n}\r\n";
    const std::vector<std::string> records = {
        "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nChld {\r\n" + child +
            "}\r\nCInN 1\r\n}\r\n}\r\n",
        "PCls {\r\nClsN \"TKFRectPart\"\r\nRClN \"TKFRectPart\"\r\nRctP {\r\n}\r\n}\r\n",
    };
    size_t childSwapped = 0;
    for (uint32_t index = 0; index < 400; ++index) {
        const TMutant mutant = MakeMutant(kSeed, index, records, true);
        // Only the swap was done to it.
        if (mutant.sample != 0 || mutant.steps.find("class of the record") != 0 ||
            mutant.steps.find("; ") != mutant.steps.size() - 2)
            continue;
        const size_t inner = mutant.text.find("Chld {");
        if (inner == std::string::npos || RecordClassName(mutant.text) != "TKFNodePart")
            continue;
        const std::string nested = mutant.text.substr(inner);
        if (RecordClassName(nested) == "TKFLeafPart")
            continue;
        ++childSwapped;
        EXPECT_NE(std::string::npos, nested.find("RClN \"" + RecordClassName(nested) + "\""))
            << mutant.text;
    }
    EXPECT_GT(childSwapped, 0u);
}

// A local run may try another seed or more mutants: KR_MUTATION_SEED and
// KR_MUTATION_COUNT, when set to a number, stand for the committed ones, and
// KR_MUTATION_FIRST starts at a later mutant (one failure made again on its own);
// a class is swapped in any record of a tree, and KR_MUTATION_ANY_DEPTH=0 swaps the
// root's alone (the mutants of the earlier runs).
uint32_t FromEnvironment(const char* name, uint32_t fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 0);
    return *end ? fallback : uint32_t(number);
}

// The sample of a row with the tokens every part has set away from their defaults: the
// part information's entries (a text style with a font name beyond ASCII among them),
// the other position and size, a link, a group, a key no class knows followed by a
// comment, the target flag turned over. Mutants of these try what the defaults never
// write.
KFPartRecordSample WithLeafTokensSet(KFPartRecordSample sample)
{
    std::string& record = sample.record;
    const auto insertAfter = [&record](const std::string& after, const std::string& text) {
        const size_t at = record.find(after);
        if (at != std::string::npos)
            record.insert(at + after.size(), text);
    };
    const auto replace = [&record](const std::string& from, const std::string& to) {
        const size_t at = record.find(from);
        if (at != std::string::npos)
            record.replace(at, from.size(), to);
    };
    // At the end of the first 'PInT' block, after what the class's own record sets there.
    const auto insertAtEndOfInfo = [&record](const std::string& text) {
        const size_t open = record.find("PInT {\r\n");
        if (open == std::string::npos)
            return;
        int depth = 0;
        for (size_t line = open; line < record.size();) {
            const size_t end = record.find("\r\n", line);
            if (end == std::string::npos)
                return;
            if (end > line && record[end - 1] == '{')
                ++depth;
            else if (end == line + 1 && record[line] == '}' && --depth == 0) {
                record.insert(line, text);
                return;
            }
            line = end + 2;
        }
    };
    insertAtEndOfInfo("DatF 3\r\nEnbF 4\r\nDatS 0.5\r\nHlpB 700\r\nHlpI 2\r\nTTpB 800\r\n"
                      "TTpI 5\r\nTxtS {\r\nFace 1\r\nLogS 12\r\nFntN \"Caf\x8E \xA0\"\r\n"
                      "UISt -1\r\n}\r\nEnab 0\r\nShwn 0\r\nDely 1\r\nEmbs 0\r\nSndD 1\r\n"
                      "RcvE 1\r\nClpP 0\r\nUseD 5\r\nPErB 1\r\nMInv 1\r\nCtxM 140\r\n"
                      "SwpO 1\r\n");
    // The part's own position, whatever its sample placed it at (a split bar sits
    // between its siblings).
    const size_t position = record.find("\r\nPPsT ");
    if (position != std::string::npos)
        record.replace(position + 2, record.find("\r\n", position + 2) - position - 2,
                       "PPsT 12,34");
    if (record.find("Targ 0\r\n") != std::string::npos)
        replace("Targ 0\r\n", "Targ 1\r\n");
    else
        replace("Targ 1\r\n", "Targ 0\r\n");
    // A child of its own in a node part's list, with a position and size.
    const size_t children = record.find("CInN 1\r\n");
    if (children != std::string::npos)
        record.insert(children, "Chld {\r\nPCls {\r\nClsN \"TKFRectPart\"\r\nPExt ''''\r\n"
                                "RClN \"TKFRectPart\"\r\nRctP {\r\nPIDT 4242\r\nPPsT 5,6\r\n"
                                "PSzT 20,10\r\nPVrs 1\r\n}\r\n}\r\n}\r\n");
    insertAfter("PVrs 1\r\n", "SwpP 3,4\r\nSwpS 50,60\r\nwLnk \"http://example.org/\"\r\nGrpP 3\r\n"
                              "Xyzw 5 # a note\r\n");
    return sample;
}

// What the mutation run mutates: every row's record, then each with the leaf tokens set.
// A mutant's index counts in this list, so a mutant is made again only from it.
std::vector<KFPartRecordSample> MutationSamples()
{
    std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    const size_t rows = samples.size();
    for (size_t i = 0; i < rows; ++i)
        samples.push_back(WithLeafTokensSet(samples[i]));
    return samples;
}

// Unmutated, every row's record with those tokens loads and writes back the same in
// both forms, and keeps what it was given (parts their parent builds write nothing).
TEST(MalformedTrees, EveryRegisteredClassKeepsTheLeafTokensSetAwayFromTheirDefaults)
{
    TRoundTripper tripper;
    size_t written = 0;
    for (const KFPartRecordSample& row : KFPartTableSamples()) {
        const KFPartRecordSample sample = WithLeafTokensSet(row);
        for (const TForm form : {TForm::Plain, TForm::Localized}) {
            SCOPED_TRACE(sample.className + (form == TForm::Plain ? ", plain" : ", localized"));
            TKRCountedPtr<TResourceStrings> strings;
            const std::string text =
                form == TForm::Plain
                    ? sample.record
                    : tripper.Localize(sample.resourceType, sample.record, strings);
            // A part its parent builds writes nothing, so has no localized form.
            if (text.empty())
                continue;
            const TRoundTrip trip = tripper.Try(sample.resourceType, text, strings, form);
            EXPECT_TRUE(trip.loaded);
            EXPECT_EQ("", trip.failure);
            if (form == TForm::Localized || trip.firstWrite.empty())
                continue;
            ++written;
            for (const char* kept : {"FntN \"Caf\x8E \xA0\"\r\n", "Shwn 0\r\n", "Enab 0\r\n",
                                     "SwpS 50,60\r\n", "GrpP 3\r\n", "Xyzw 5\r", "UseD 5\r\n"})
                EXPECT_NE(std::string::npos, trip.firstWrite.find(kept)) << kept << " in\n"
                                                                         << trip.firstWrite;
            // The child given is kept once, with its size (a stacking part places it; a node
            // reference takes its children from the node it names).
            const size_t child = trip.firstWrite.find("PIDT 4242\r\n");
            if (sample.record.find("PIDT 4242") != std::string::npos &&
                sample.className != "TKFNodeReferencePart") {
                EXPECT_NE(std::string::npos, child) << trip.firstWrite;
                EXPECT_EQ(std::string::npos, trip.firstWrite.find("PIDT 4242", child + 1));
                EXPECT_NE(std::string::npos, trip.firstWrite.find("PSzT 20,10\r\n", child));
            }
            // A window's place and its target flag are its frame's and its own, not data.
            if (sample.resourceType != KFCode("Node"))
                continue;
            EXPECT_NE(std::string::npos, trip.firstWrite.find("PPsT 12,34\r\n")) << trip.firstWrite;
            // The target flag turned over stays turned over, also for a disabled part.
            const bool wasTarget = row.record.find("Targ 1\r\n") != std::string::npos;
            EXPECT_NE(std::string::npos,
                      trip.firstWrite.find(wasTarget ? "Targ 0\r\n" : "Targ 1\r\n"))
                << trip.firstWrite;
        }
    }
    EXPECT_GT(written, 80u);
}

TEST(MalformedTrees, MutantsOfEveryRegisteredClassLoadInTimeAndWriteBackTheSame)
{
    const std::vector<KFPartRecordSample> samples = MutationSamples();
    ASSERT_GT(samples.size(), 40u);
    for (const KFPartRecordSample& sample : samples)
        EXPECT_FALSE(RecordClassName(sample.record).empty()) << sample.className;
    // A document window's record makes the program's frame when there is none, and the
    // frame stays for the process: one is loaded first, so that the count below compares
    // only what the mutants' trees leave (a flipped bit makes a dialog a document).
    for (const KFPartRecordSample& sample : samples) {
        const size_t kind = sample.record.find("WndT 2\r\n");
        if (kind == std::string::npos)
            continue;
        std::string document = sample.record;
        document.replace(kind, 9, "WndT 3\r\n");
        TRoundTripper tripper;
        EXPECT_TRUE(tripper.Try(sample.resourceType, document, nullptr, TForm::Plain).loaded);
        break;
    }
    const int windows = KRCountProcessWindows();
    const uint32_t listed = TKFBaseWindow::CountWindowList();
    TMutationOptions options;
    options.seed = FromEnvironment("KR_MUTATION_SEED", kSeed);
    options.first = FromEnvironment("KR_MUTATION_FIRST", 0);
    options.count = FromEnvironment("KR_MUTATION_COUNT", 4000);
    options.anyDepth = FromEnvironment("KR_MUTATION_ANY_DEPTH", 1) != 0;
    const auto start = std::chrono::steady_clock::now();
    const TMutationReport report = RunMutations(samples, options);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
    std::printf("[ MUTANTS  ] seed %u: %u mutants in both forms, %u trees loaded, %u refused, "
                "slowest load %u ms, %lld ms in all\n",
                report.seed, report.mutants, report.loaded, report.refused, report.slowestLoad,
                static_cast<long long>(milliseconds));
    EXPECT_TRUE(report.failures.empty()) << report.Describe(samples, 5);
    // Both outcomes are tried often.
    EXPECT_GT(report.loaded, report.mutants / 2);
    EXPECT_GT(report.refused, report.mutants / 2);
    EXPECT_EQ(listed, TKFBaseWindow::CountWindowList());
    EXPECT_EQ(windows, KRCountProcessWindows());
}

// Two mutants of the run at any depth whose windows the system placed elsewhere than
// their trees said: a dialog whose bounds were read upside down and beyond 65535, and a
// progress window whose content, 32768 narrower than nothing, made the windoid as wide as
// the system allows. Both are refused now, in both forms.
TEST(MalformedTrees, WindowsBeyondWhereTheSystemPlacesThemAreRefused)
{
    const std::vector<KFPartRecordSample> samples = MutationSamples();
    for (const auto& [seed, index] : {std::pair<uint32_t, uint32_t>{9, 14090}, {13, 29389}}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", mutant " << index);
        TMutationOptions options;
        options.seed = seed;
        options.first = index;
        options.count = 1;
        options.anyDepth = true;
        const TMutationReport report = RunMutations(samples, options);
        EXPECT_TRUE(report.failures.empty()) << report.Describe(samples, 1);
        EXPECT_GE(report.refused, 1u);
    }
}

// A part that counts its own writes into its record: no two writes are the same.
class TUnstableWriterPart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestUnstableWriter";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<TUnstableWriterPart>& out)
    {
        TKRCountedPtrOut<TUnstableWriterPart>(&out).AdoptNew(new TUnstableWriterPart);
    }
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == KFCode("Wrtn"))
            fWrites = KRReadTokenLong(stream);
        else
            TKFLeafPart::ReadToken(key, stream);
    }
    void WriteTokens(TKRiostream& stream) override
    {
        TKFLeafPart::WriteTokens(stream);
        KRWriteLongToken(stream, KFCode("Wrtn"), ++fWrites);
    }

private:
    int32_t fWrites = 0;
};

TEST(MalformedTrees, AWriterThatNeverWritesTheSameTwiceFailsTheRunWithItsMutant)
{
    TClassRegister<TUnstableWriterPart> unstable;
    TKRCountedPtr<TUnstableWriterPart> part;
    TUnstableWriterPart::Create(part);
    const std::vector<KFPartRecordSample> samples = {
        {"TESTUNSTABLEWRITER", KFCode("Node"), KFWrittenRecord(part), {}}};
    part = nullptr;
    TMutationOptions options;
    options.seed = kSeed;
    options.count = 40;
    const TMutationReport report = RunMutations(samples, options);
    ASSERT_FALSE(report.failures.empty());
    const TMutationFailure& failure = report.failures[0];
    EXPECT_EQ(0u, failure.what.find("the second write differs from the first")) << failure.what;
    EXPECT_NE(std::string::npos, failure.what.find("Wrtn")) << failure.what;
    const std::string described = report.Describe(samples, 1);
    EXPECT_NE(std::string::npos, described.find("seed " + std::to_string(kSeed) + ", mutant " +
                                                std::to_string(failure.mutant.index)))
        << described;
    // What the mutant was made of, why it failed, and the mutant itself.
    EXPECT_NE(std::string::npos, described.find(failure.mutant.steps)) << described;
    EXPECT_NE(std::string::npos, described.find(failure.what)) << described;
    EXPECT_NE(std::string::npos, described.find("the mutant:\nPCls {\n")) << described;
}

} // namespace
