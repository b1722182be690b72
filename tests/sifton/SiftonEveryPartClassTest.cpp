// Every registered part class through the extractor in one run: a resource per row of
// the registry's table, and a window and a dialog holding a part of every class that is
// not a window. Each resource comes back as it went in, its localisable strings turned
// into their indexes in order, and the companion reader joins the strings back.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "TSiftonConsole.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTable.h"
#include "support/KFPartTestSupport.h"
#include "support/KRProcessWindows.h"
#include "support/KRStandardErrorCapture.h"
#include "windows/KFBaseWindow.h"

using namespace records;
using namespace sifton;

namespace {

class RecordingConsole : public TSiftonConsole {
public:
    void WriteOut(const char* text) override { out += text; }
    void WriteError(const char* text) override { err += text; }
    std::string out;
    std::string err;
};

std::vector<std::string> SiftonEveryPartClassLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

// The strings of one resource's block of the '.txt', as quoted there.
std::vector<std::string> BlockStrings(const std::string& txt, uint32_t type, int16_t id)
{
    std::vector<std::string> strings;
    const std::vector<std::string> lines = SiftonEveryPartClassLines(txt);
    const std::string head = CodeText(type) + " {";
    const std::string idLine = "RsID " + std::to_string(id);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string line = lines[i];
        if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        if (line != head || lines[i + 1] != idLine)
            continue;
        for (size_t j = i + 2; j < lines.size() && lines[j] != "}"; ++j)
            if (lines[j].compare(0, 6, "Strg \"") == 0)
                strings.push_back(lines[j].substr(6, lines[j].size() - 7));
        break;
    }
    return strings;
}

// The output and its input line by line: equal, or a quoted value of the input that the
// output holds as the next index on a line of its own, followed by the empty rest of
// the string's line. What the indexes stood for, in order; "" when all agree.
std::string CompareIndexed(const std::string& input, const std::string& output,
                           std::vector<std::string>& strings)
{
    const std::vector<std::string> in = SiftonEveryPartClassLines(input);
    const std::vector<std::string> out = SiftonEveryPartClassLines(output);
    size_t o = 0;
    for (size_t i = 0; i < in.size(); ++i, ++o) {
        if (o >= out.size())
            return "the output ends before input line " + std::to_string(i + 1) + ": " + in[i];
        if (in[i] == out[o])
            continue;
        const size_t quote = in[i].find(" \"");
        const std::string indexed = quote == std::string::npos ? ""
                                                               : in[i].substr(0, quote) + " " +
                                                                     std::to_string(strings.size());
        if (quote == std::string::npos || out[o] != indexed || o + 1 >= out.size() ||
            !out[o + 1].empty())
            return "input line " + std::to_string(i + 1) + " \"" + in[i] + "\" came out as \"" +
                   out[o] + "\"";
        strings.push_back(in[i].substr(quote + 2, in[i].size() - quote - 3));
        ++o;
    }
    return o == out.size() ? "" : "the output goes on: " + out[o];
}

// The parts the sample needs beside it, after it in the node.
void AddSiblings(TKFNodePart* node, const KFPartRecordSample& sample)
{
    for (const std::string& record : sample.siblings) {
        TKRCountedPtr<TKFLeafPart> sibling = KFReadPartRecord(record);
        if (sibling)
            node->AddChild(sibling);
    }
}

// The part a record reads into, in a node part when it is no window or dialog; the
// tree's text as a read tree writes itself.
std::string AsResource(const KFPartRecordSample& sample)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(sample.record);
    if (!part)
        return "";
    TKRCountedPtr<TKFLeafPart> root = part;
    if (sample.resourceType == KFCode("Node")) {
        TKRCountedPtr<TKFNodePart> node;
        TKFNodePart::Create(node);
        node->SetPartID(1);
        node->AddChild(part);
        AddSiblings(node, sample);
        root = node.Get();
    }
    const std::string written = KFWrittenRecord(root);
    root->AsPart()->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    if (!read)
        return "";
    const std::string again = KFWrittenRecord(read);
    read->AsPart()->Close();
    return again;
}

struct Resource {
    uint32_t type;
    int16_t id;
    std::string name;
    std::string text;
};

// A resource per sample, and the window and the dialog holding a part of every class
// that is no window, as the current form writes them.
std::vector<Resource> EveryClassResources(const std::vector<KFPartRecordSample>& samples)
{
    std::vector<Resource> inputs;
    int16_t id = 1000;
    for (const KFPartRecordSample& sample : samples)
        inputs.push_back({sample.resourceType, id++, sample.className, AsResource(sample)});
    inputs.push_back({KFCode("Wind"), 2000, "the window of every class",
                      KFEveryClassTreeRecord(samples, "TKFWindow")});
    inputs.push_back({KFCode("Dlog"), 2001, "the dialog of every class",
                      KFEveryClassTreeRecord(samples, "TKFDialog")});
    return inputs;
}

class EveryPartClass : public ExtractionFixture {
protected:
    // One run over a file of the resources; it reports nothing, leaves no window and
    // writes one output resource per input.
    void Extract(const std::vector<Resource>& inputs)
    {
        const int windows = KRCountProcessWindows();
        const uint32_t listed = TKFBaseWindow::CountWindowList();
        ResourceFileBuilder b;
        for (const Resource& input : inputs) {
            ASSERT_FALSE(input.text.empty()) << input.name;
            b.Add(input.type, input.id, Raw(input.text));
        }
        WriteInput(b);
        RecordingConsole console;
        const std::string errors = tmp / "stderr.txt";
        {
            KRStandardErrorToFile capture(errors);
            ASSERT_TRUE(capture.Redirected());
            EXPECT_EQ(KRNoErr, SiftonExtractResources(Input().c_str(), &console));
        }
        EXPECT_EQ("", console.err);
        EXPECT_EQ("", KRReadWholeFile(errors));
        EXPECT_EQ(windows, KRCountProcessWindows());
        EXPECT_EQ(listed, TKFBaseWindow::CountWindowList());
        output = ListResources(Data());
        ASSERT_EQ(inputs.size(), output.size());
    }

    const Listed* Output(const Resource& input) const
    {
        for (const Listed& l : output)
            if (l.type == input.type && l.id == input.id)
                return &l;
        return nullptr;
    }

    std::vector<Listed> output;
};

TEST_F(EveryPartClass, EveryResourceComesBackWithItsStringsAsIndexesAndJoinsBack)
{
    const int windows = KRCountProcessWindows();
    const std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    ASSERT_EQ(samples.size(), KFPartTable().size());
    const std::vector<Resource> inputs = EveryClassResources(samples);
    ASSERT_NO_FATAL_FAILURE(Extract(inputs));

    const std::string txt = KRReadWholeFile(Strings());
    size_t withStrings = 0;
    for (const Resource& input : inputs) {
        SCOPED_TRACE(input.name + " as '" + CodeText(input.type) + "' " + std::to_string(input.id));
        const Listed* found = Output(input);
        ASSERT_NE(nullptr, found);
        std::vector<std::string> strings;
        const std::string output(found->data.begin(), found->data.end());
        EXPECT_EQ("", CompareIndexed(input.text, output, strings)) << output;
        EXPECT_EQ(strings, BlockStrings(txt, input.type, input.id));
        withStrings += !strings.empty();
    }
    EXPECT_GT(withStrings, 10u);

    // The companion reader gives each tree back as it went in.
    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    for (const Resource& input : inputs) {
        SCOPED_TRACE(input.name);
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(input.type, input.id, &part, true);
        ASSERT_TRUE(part);
        EXPECT_EQ(input.text, KFWrittenRecord(part));
        part->AsPart()->Close();
    }
    EXPECT_EQ(windows, KRCountProcessWindows());
}

// Trees the editor's form wrote: the extractor keeps the tokens it does not read (the
// stacking part's 'SBFP', the collapsible's 'ArOf') with the part, and the editor's
// form reads what it wrote back into the same part.
TEST_F(EveryPartClass, TheEditorsFormsTokensComeThroughAndReadBackTheSame)
{
    std::vector<Resource> inputs;
    {
        KFScopedEditorBuild editor(true);
        inputs = EveryClassResources(KFPartTableSamples());
    }
    ASSERT_NO_FATAL_FAILURE(Extract(inputs));

    std::unique_ptr<TKRResourceFile> data;
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    KFScopedEditorBuild editor(true);
    size_t kept = 0;
    for (const Resource& input : inputs) {
        SCOPED_TRACE(input.name);
        const Listed* found = Output(input);
        ASSERT_NE(nullptr, found);
        const std::string output(found->data.begin(), found->data.end());
        // Kept as read: key, value and a carriage return.
        for (const std::string token : {"SBFP 1", "ArOf 12"})
            if (input.text.find(token + "\r\n") != std::string::npos) {
                EXPECT_NE(output.find(token + "\r"), std::string::npos) << token << " in\n"
                                                                        << output;
                ++kept;
            }
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(input.type, input.id, &part, true);
        ASSERT_TRUE(part);
        EXPECT_EQ(input.text, KFWrittenRecord(part));
        part->AsPart()->Close();
    }
    // The stacking classes and the collapsibles, alone and in both whole trees.
    EXPECT_GE(kept, 6u);
}

} // namespace
