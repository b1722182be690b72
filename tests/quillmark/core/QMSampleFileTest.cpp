// The editor's sample resource file of the repository is laid out here from the
// records' tables: the checked-in file must be these bytes exactly, and each record must
// read back as the editors read it. A mismatch leaves the rebuilt bytes beside the test
// program as QuillmarkSample.rsr.rebuilt.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "support/KRTempFolder.h"
#include "support/QMSampleTree.h"

using namespace qmsample;

namespace {

std::string BesideTheProgram(const std::string& name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

std::string String(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(QuillmarkSample, TheCheckedInFileIsTheFileTheTablesGive)
{
    const std::string rebuilt = String(SampleFile().Build());
    const std::string checkedIn = KRReadWholeFile(QM_SAMPLE_FILE);
    if (checkedIn != rebuilt)
        KRWriteWholeFile(BesideTheProgram("QuillmarkSample.rsr.rebuilt"), rebuilt);
    EXPECT_TRUE(checkedIn == rebuilt)
        << QM_SAMPLE_FILE << " differs from the bytes rebuilt here (" << checkedIn.size()
        << " against " << rebuilt.size() << " bytes)";
}

// The core's reader finds every record with its bytes, name and attributes.
TEST(QuillmarkSample, TheCoreReaderFindsEveryRecord)
{
    KRStartResourceFiles();
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(QM_SAMPLE_FILE, false);
    TKRResourceFile resources(file, false, false);
    ASSERT_EQ(resources.GetOpenError(), KRNoErr);
    ResourceFileBuilder sample = SampleFile();
    EXPECT_EQ(resources.CountTypes(), 4u);
    for (const TestResource& r : sample.Resources()) {
        const ReadRecord read = ReadRecordOf(resources, r.type, r.id);
        ASSERT_TRUE(read.found) << r.name;
        EXPECT_TRUE(read.bytes == r.data) << r.name;
        EXPECT_EQ(read.name, r.name);
        EXPECT_EQ(read.attributes, r.attributes) << r.name;
    }
}

// The window record loads through the editor's reader into the table's tree.
TEST(QuillmarkSample, TheWindowRecordReadsBackAsTheTable)
{
    FreshPartKinds kinds;
    const ReadTree tree = ReadWindowRecord(WindowRecord());
    EXPECT_EQ(tree.rootClass, "TKFWindow");
    EXPECT_EQ(tree.rootID, kRootPartID);
    EXPECT_EQ(tree.windowTitle, kWindowTitle);
    // The windoid's frame holds the title bar above the record's 300 x 200 at (40, 40).
    const int32_t bar = tree.rootSize.y - 200;
    EXPECT_GT(bar, 0);
    EXPECT_EQ(tree.rootPosition, TKRPoint(40, 40 - bar));
    EXPECT_EQ(tree.rootSize.x, 300);
    for (const std::string& difference : TreeDifferences(ExpectedParts(0), tree.parts))
        ADD_FAILURE() << difference;
    EXPECT_FALSE(TreeDifferences(ExpectedParts(20), tree.parts).empty())
        << "a moved label must show as a difference";
}
