/*
 * Checks how part records are written, read back and loaded from resources. A record is a 'PCls'
 * block with header entries ('ClsN', 'PExt', 'RClN') followed by a 'Part' block. The header
 * decides which class is made, and the block then fills that part in. The first tests pass text
 * straight through the stream functions, while the PartLoading tests put the same text into
 * resource files and go through the loader. The reader factory hook and the class registry are
 * shared by the whole program, so a test that changes either one puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace kfpartstreamtest {

// Copies by byte length instead of stopping at a terminator, so a zero byte inside the name would
// show in a comparison.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The part's own section as the leaf part writes it.
std::string SectionOf(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    KFWritePart(part, out);
    return WrittenText(out);
}

// The result is empty when the text gives no part. A raised error passes through to the caller, so
// tests that expect one wrap the call in Raised.
TKRCountedPtr<TKFLeafPart> ReadRecord(const std::string& text)
{
    TextInput in(text);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    return part;
}

// A record of the given header entries and a 'Part' block holding the entries given.
std::string Record(const std::string& header, const std::string& part = "")
{
    // Nothing is added between entries, so each entry passed in must bring its own "\r\n".
    // Record("A 1\r\n", "PIDT 3\r\n") puts 'A 1' on the line after 'PCls {' and 'PIDT 3' on the
    // line after 'Part {'.
    return "PCls {\r\n" + header + "Part {\r\n" + part + "}\r\n}\r\n";
}

TEST(PartRecords, APartMadeInCodeWritesItsClassUnderBothNames)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(7);
    // Only the header is spelled out here. The section comes from SectionOf, so this check also
    // proves that a record is the header, the part's own section and a closing brace, with nothing
    // in between. With no extension code set, 'PExt' is written as four single quotes.
    EXPECT_EQ(KFWrittenRecord(part), "PCls {\r\n"
                                     "ClsN \"TKFLeafPart\"\r\n"
                                     "PExt ''''\r\n"
                                     "RClN \"TKFLeafPart\"\r\n" +
                                         SectionOf(part) + "}\r\n");
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(SectionOf(part).rfind("Part {\r\nPIDT 7\r\n", 0), 0u) << SectionOf(part);
}

TEST(PartRecords, ARecordReadsBackAsTheSamePart)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPartID(12);
    part->SetSize(TKRPoint(40, 30), false, false);
    part->SetExtensionCode(static_cast<int32_t>(KFCode("Ext1")));
    const std::string written = KFWrittenRecord(part);
    EXPECT_NE(written.find("PExt Ext1\r\n"), std::string::npos) << written;

    TKRCountedPtr<TKFLeafPart> back = ReadRecord(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPartID(), 12);
    EXPECT_EQ(back->GetExtensionCode(), static_cast<int32_t>(KFCode("Ext1")));
    // The reader must keep no reference of its own: back is the part's only owner.
    EXPECT_EQ(back->GetRefCount(), 1u);
    // Every part read has version 1, so the text differs from the part made in code
    // only there.
    part->SetPartVersion(1);
    EXPECT_EQ(KFWrittenRecord(back), KFWrittenRecord(part));
}

TEST(PartRecords, TheHeaderEntriesInOtherOrders)
{
    // 'RClN' first: the part is made when 'ClsN' arrives.
    TKRCountedPtr<TKFLeafPart> reversed = ReadRecord(
        Record("RClN \"TKFLeafPart\"\r\nPExt Ext2\r\nClsN \"TKFLeafPart\"\r\n", "PIDT 3\r\n"));
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->GetPartID(), 3);
    // 'PExt' stands before 'ClsN', the second of the two names here, so the scan still picks it
    // up.
    EXPECT_EQ(reversed->GetExtensionCode(), static_cast<int32_t>(KFCode("Ext2")));

    // 'PExt' after both names comes too late for the part.
    TKRCountedPtr<TKFLeafPart> late = ReadRecord(
        "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT 4\r\n}\r\n"
        "PExt Ext3\r\n}\r\n");
    // The late entry is passed over without an error and the 'Part' block is still read, so the
    // extension code is all that is lost.
    ASSERT_TRUE(late);
    EXPECT_EQ(late->GetPartID(), 4);
    EXPECT_EQ(late->GetExtensionCode(), 0);
}

// The part keeps the name it was read under, so it is written back under it.
TEST(PartRecords, TheStoredClassNameIsWrittenBack)
{
    // 'ClsN' differs from the registered name only in case and still finds the class. The right
    // spelling in 'RClN' is not what saves it: a 'ClsN' that matches no class raises an error even
    // when 'RClN' names a known one.
    TKRCountedPtr<TKFLeafPart> part =
        ReadRecord(Record("ClsN \"tkfLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"));
    ASSERT_TRUE(part);
    EXPECT_EQ(Text(part->GetStoredClassName()), "tkfLeafPart");
    const std::string written = KFWrittenRecord(part);
    EXPECT_NE(written.find("ClsN \"tkfLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"),
              std::string::npos)
        << written;
}

TEST(PartRecords, NonPersistentPartsWriteNothing)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    part->SetPersistent(false);
    EXPECT_EQ(KFWrittenRecord(part), "");
}

TEST(PartRecords, RecordsThatGiveNoPart)
{
    // Another first token: no part, no error, and nothing more is read.
    TextInput other("Node {\r\nPIDT 1\r\n}\r\n");
    TKRCountedPtr<TKFLeafPart> part;
    EXPECT_EQ(Raised([&] { KFReadPartFromStream(*other, part); }).code, 0u);
    EXPECT_FALSE(part);
    // Just the token 'Node' has been consumed, so the rest begins with the space after it and a
    // caller could go on from there.
    EXPECT_EQ(other.Rest(), " {\r\nPIDT 1\r\n}\r\n");
    // Only one of the names: no part is made and the section is passed over.
    EXPECT_FALSE(ReadRecord(Record("ClsN \"TKFLeafPart\"\r\n")));
    // An empty stream cannot be read at all.
    TextInput empty("");
    RaisedError nothing = Raised([&] { KFReadPartFromStream(*empty, part); });
    EXPECT_EQ(nothing.code, KRErrEndOfFile);
    EXPECT_EQ(nothing.source, "krf/KFPartRegistry");
    // The place of the raise is checked along with the code, so the same error raised from
    // elsewhere fails the test.
    EXPECT_EQ(nothing.line, 502);
    // A record cut inside its block.
    TextInput cut("PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT 1");
    // Both names are complete before the text ends, so the failure comes while the part's own
    // entries are read. The caller's pointer must stay empty even then, never holding a half-read
    // part.
    EXPECT_NE(Raised([&] { KFReadPartFromStream(*cut, part); }).code, 0u);
    EXPECT_FALSE(part);
}

TEST(PartRecords, AnUnknownClassIsReportedAndRaised)
{
    // Has to exist before the read, so that the alert is recorded here and not shown by the
    // default presenter.
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TKFLeafPart> part;
    TextInput in(Record("ClsN \"MyPanel\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"));
    RaisedError raised = Raised([&] { KFReadPartFromStream(*in, part); });
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
    EXPECT_EQ(raised.source, "");
    EXPECT_FALSE(part);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    // No 'STR#' 10005 here: the parameters alone.
    EXPECT_EQ(alerts.alerts[0].message, "MyPanel  ");
}

// A console program's default presenter: one line on standard error, no wait.
TEST(PartRecords, TheUnknownClassAlertNeverWaits)
{
    KRTempFolder tmp;
    const std::string path = tmp / "stderr.txt";
    // Declared outside the block because the capture must end before the file is read back, while
    // the error is still needed after it.
    RaisedError raised;
    {
        KRStandardErrorToFile capture(path);
        // Without the redirection the file check below would prove nothing, so the test stops
        // here.
        ASSERT_TRUE(capture.Redirected());
        TKRCountedPtr<TKFLeafPart> part;
        TextInput in(Record("ClsN \"MyPanel\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"));
        raised = Raised([&] { KFReadPartFromStream(*in, part); });
    }
    EXPECT_EQ(raised.code, KFErrPartNotCreated);
    EXPECT_EQ(KRReadWholeFile(path), "Alert: MyPanel  \n");
}

TEST(PartRecords, TheHeaderScanStopsOnceBothNamesAreRead)
{
    // The result is true only when both names were found, and rest is what the scan left unread.
    // In the first case the unknown 'Xtra' block is skipped whole and the scan stops right after
    // "B", leaving the 'Part' block to the caller. In the second, 'PExt' follows both names, so it
    // stays unread and the extension is 0. A closing brace before the second name gives false, as
    // does a bare opening brace where an entry should start; either brace is consumed. A first
    // token other than 'PCls' gives false at once.
    struct Case {
        const char* text;
        bool result;
        const char* className;
        const char* ancestor;
        uint32_t extension;
        const char* rest;
    } cases[] = {
        {"PCls {\r\nPExt Ext1\r\nClsN \"A\"\r\nXtra {\r\n1\r\n}\r\nRClN \"B\"\r\nPart {\r\n}\r\n}",
         true, "A", "B", KFCode("Ext1"), "\r\nPart {\r\n}\r\n}"},
        {"PCls {\r\nRClN \"B\"\r\nClsN \"A\"\r\nPExt Ext1\r\n}", true, "A", "B", 0,
         "\r\nPExt Ext1\r\n}"},
        {"PCls {\r\nClsN \"A\"\r\n}\r\nafter", false, "A", "", 0, "\r\nafter"},
        {"PCls {\r\nClsN \"A\"\r\n{\r\nRClN \"B\"\r\n}", false, "A", "", 0, "\r\nRClN \"B\"\r\n}"},
        {"Node {\r\n}", false, "", "", 0, " {\r\n}"},
    };
    for (const Case& c : cases) {
        TextInput in(c.text);
        TKRString255 className, ancestor;
        // Starts at a value no case expects, so an expected 0 proves that the scan sets it, even
        // when it returns false.
        uint32_t extension = 99;
        EXPECT_EQ(KFScanPartRecordHeader(*in, className, ancestor, extension), c.result) << c.text;
        EXPECT_EQ(Text(className), c.className) << c.text;
        EXPECT_EQ(Text(ancestor), c.ancestor) << c.text;
        EXPECT_EQ(extension, c.extension) << c.text;
        EXPECT_EQ(in.Rest(), c.rest) << c.text;
    }
    // Running out of text raises an error, unlike a record that closes properly without its second
    // name, which just returns false.
    for (const char* text : {"", "PCls {\r\nClsN \"A\"\r\n"}) {
        TextInput in(text);
        TKRString255 className, ancestor;
        uint32_t extension = 0;
        RaisedError raised =
            Raised([&] { KFScanPartRecordHeader(*in, className, ancestor, extension); });
        EXPECT_EQ(raised.code, KRErrEndOfFile) << text;
        EXPECT_EQ(raised.source, "krf/KFPartRegistry") << text;
        // Text with no first character fails at 117, on the opening token; the record cut after
        // 'ClsN' fails at 125, inside the header.
        EXPECT_EQ(raised.line, *text ? 125 : 117) << text;
    }
}

// A reader whose parts count the readers that made them.
int gMadeReaders = 0;
// Overrides nothing, so it reads just as the base reader does. The count is global and grows with
// each construction, so a test has to reset it first.
class CountingReader : public TKFPartReader {
public:
    CountingReader() { ++gMadeReaders; }
};
TKFPartReader* NewCountingReader() { return new CountingReader; }
// Stands in for a factory that could not make a reader, which the read reports as
// KRErrOutOfMemory.
TKFPartReader* NoReader() { return nullptr; }

TEST(PartRecords, EveryReadGetsItsReaderFromTheHook)
{
    gMadeReaders = 0;
    // The hook is global, so it is restored before the test ends. The checks in between are EXPECT
    // and not ASSERT, since an ASSERT that failed would return before the restore.
    const KFPartReaderFactory saved = g_KFPartReaderFactory;
    g_KFPartReaderFactory = &NewCountingReader;
    const std::string record = Record("ClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\n");
    EXPECT_TRUE(ReadRecord(record));
    EXPECT_EQ(gMadeReaders, 1);
    g_KFPartReaderFactory = &NoReader;
    EXPECT_EQ(Raised([&] { ReadRecord(record); }).code, KRErrOutOfMemory);
    g_KFPartReaderFactory = saved;
    EXPECT_TRUE(ReadRecord(record));
    // Still 1: neither the null factory nor the restored one made a CountingReader.
    EXPECT_EQ(gMadeReaders, 1);
}

// ---- loading from resources

// A part that records what the loader hands it.
struct ProbeTag {
    // Must equal the 'ClsN' in the probe test's record, or the registry would not find the class.
    static constexpr const char* name = "LoadProbePart";
};
class LoadProbePart : public KFNamedTestPart<ProbeTag> {
public:
    static void Create(TKRCountedPtr<LoadProbePart>& out)
    {
        TKRCountedPtrOut<LoadProbePart>(&out).AdoptNew(new LoadProbePart);
    }
    void DidLoadFromResource() override { ++afterLoadCalls; }
    int32_t afterLoadCalls = 0;
};

// Exactly the characters of the text, with no terminator added, so a resource ends where its
// record ends.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string LeafRecord(const std::string& entries)
{
    return Record("ClsN \"TKFLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n", entries);
}

// Opens resource files in a temporary folder and owns them until the test is over; tests use the
// returned pointers but must not delete them.
class PartLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    // Deletes the files last opened first, and runs before the fixture's members, fTmp among them,
    // are destroyed.
    void TearDown() override
    {
        for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it)
            delete *it;
    }
    TKRResourceFile* Open(const std::string& base, const ResourceFileBuilder& builder,
                          const std::string* companion = nullptr)
    {
        // The companion shares the base name, as in "strings.txt" beside "strings.rsrc", and is
        // written first so that it is in place when the image is opened.
        if (companion) {
            EXPECT_TRUE(KRWriteWholeFile(fTmp / (base + ".txt"), *companion));
        }
        // Build runs on a copy, which leaves the caller's const builder as it was.
        ResourceFileBuilder copy = builder;
        TKRResourceFile* file = KROpenResourceImage(fTmp / (base + ".rsrc"), copy.Build());
        if (file)
            fFiles.push_back(file);
        return file;
    }
    static TKRCountedPtr<TKFLeafPart> Load(int16_t id, bool currentOnly)
    {
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(KFCode("Node"), id, &part, currentOnly);
        return part;
    }

    KRTempFolder fTmp;
    std::vector<TKRResourceFile*> fFiles;
};

TEST_F(PartLoading, MissingResourcesGiveNoPart)
{
    ResourceFileBuilder b;
    b.Add(KFCode("Node"), 128, Bytes(LeafRecord("PIDT 5\r\n")));
    ASSERT_TRUE(Open("one", b));
    // Wrapped in Raised to show that a missing resource is an empty result and not an error,
    // whether one file or all of them are searched.
    RaisedError raised = Raised([] {
        EXPECT_FALSE(Load(129, false));
        EXPECT_FALSE(Load(129, true));
    });
    EXPECT_EQ(raised.code, 0u);
    TKRCountedPtr<TKFLeafPart> part = Load(128, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetPartID(), 5);
    KFLoadPartFromResource(KFCode("Node"), 128, nullptr, false); // no cell: nothing done
}

TEST_F(PartLoading, CurrentFileOnlyPassesOverOlderFiles)
{
    ResourceFileBuilder older;
    older.Add(KFCode("Node"), 128, Bytes(LeafRecord("PIDT 6\r\n")));
    TKRResourceFile* first = Open("older", older);
    ASSERT_TRUE(first);
    ResourceFileBuilder newer;
    // An unrelated resource, so that the newer file is a real one but has no 'Node' 128.
    newer.Add(KFCode("TEXT"), 1, Bytes("x"));
    ASSERT_TRUE(Open("newer", newer));
    // The file opened last is the current one. Limited to it the search finds nothing; without the
    // limit it goes on to the older file and finds part 6.
    EXPECT_FALSE(Load(128, true));
    TKRCountedPtr<TKFLeafPart> part = Load(128, false);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetPartID(), 6);
    // The part knows the file it came from.
    EXPECT_EQ(part->GetResourceFileReference(), static_cast<int32_t>(first->GetRecordIndex()));
}

TEST_F(PartLoading, TheLoadedPartGetsItsFileAndItsAfterLoadCall)
{
    // Declared before the registration, so it is destroyed after it.
    KFRegistryScope scope;
    TClassRegister<LoadProbePart> probe;
    ResourceFileBuilder b;
    b.Add(KFCode("Node"), 200,
          Bytes(Record("ClsN \"LoadProbePart\"\r\nRClN \"LoadProbePart\"\r\n", "PIDT 8\r\n")));
    TKRResourceFile* file = Open("probe", b);
    ASSERT_TRUE(file);
    TKRCountedPtr<TKFLeafPart> part = Load(200, true);
    ASSERT_TRUE(part);
    // An unchecked cast, which holds only because the record's 'ClsN' names the class registered
    // above.
    auto* loaded = static_cast<LoadProbePart*>(part.Get());
    EXPECT_EQ(loaded->afterLoadCalls, 1);
    EXPECT_EQ(loaded->GetResourceFileReference(), static_cast<int32_t>(file->GetRecordIndex()));
    EXPECT_EQ(loaded->GetPartID(), 8);
    // Lets the part go while its class is still registered; loaded must not be used past this
    // line.
    part = nullptr;
}

TEST_F(PartLoading, StringsComeFromTheCompanion)
{
    ResourceFileBuilder b;
    // The number after 'wLnk' is a zero-based index into the 'Strg' entries the companion lists
    // under the same resource ID, so 0 picks the first one.
    b.Add(KFCode("Node"), 128, Bytes(LeafRecord("wLnk 0\r\n")));
    // The companion has one string: index 3 is beyond it.
    b.Add(KFCode("Node"), 129, Bytes(LeafRecord("wLnk 3\r\n")));
    const std::string companion =
        "Node {\r\n RsID 128\r\n Strg \"http://example.invalid/\"\r\n}\r\n"
        "Node {\r\n RsID 129\r\n Strg \"only one\"\r\n}\r\n";
    TKRResourceFile* file = Open("strings", b, &companion);
    ASSERT_TRUE(file);
    // Reads the strings in before either part is loaded, since the records themselves hold only
    // indexes.
    ASSERT_EQ(file->ReadLocalizedStrings(), KRNoErr);
    TKRCountedPtr<TKFLeafPart> part = Load(128, true);
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->GetWebLink());
    EXPECT_EQ(Text(*part->GetWebLink()), "http://example.invalid/");
    TKRCountedPtr<TKFLeafPart> beyond = Load(129, true);
    ASSERT_TRUE(beyond);
    // An index past the end raises no error and still gives the part a link.
    ASSERT_TRUE(beyond->GetWebLink());
    EXPECT_EQ(Text(*beyond->GetWebLink()), "");
}

// An error while reading lets the resource go and passes on.
TEST_F(PartLoading, AnErrorWhileReadingReleasesTheResource)
{
    // Three ways to fail: 300 is cut off in the middle of a 'Part' entry, 301 names classes nobody
    // registered, and 302 has no bytes at all.
    ResourceFileBuilder b;
    b.Add(KFCode("Node"), 300,
          Bytes("PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\n"
                "Part {\r\nPPsT 1,2"));
    b.Add(KFCode("Node"), 301, Bytes(Record("ClsN \"Unknown\"\r\nRClN \"AlsoUnknown\"\r\n")));
    b.Add(KFCode("Node"), 302, {});
    ASSERT_TRUE(Open("broken", b));
    KFRecordingAlertPresenter alerts;
    const struct {
        int16_t id;
        KRErr code;
    } cases[] = {{300, KRErrEndOfFile}, {301, KFErrPartNotCreated}, {302, KRErrEndOfFile}};
    for (const auto& c : cases) {
        TKRCountedPtr<TKFLeafPart> part;
        EXPECT_EQ(Raised([&] { KFLoadPartFromResource(KFCode("Node"), c.id, &part, true); }).code,
                  c.code)
            << c.id;
        EXPECT_FALSE(part) << c.id;
        TKRResourceHandle* handle = nullptr;
        ASSERT_EQ(KRGetResourceHere(KFCode("Node"), c.id, handle, true), KRNoErr);
        // The lookup just above takes one use itself. A count of 1 therefore means the failed load
        // kept none; had it not let go, this would be 2.
        EXPECT_EQ(handle->GetUseCount(), 1u) << c.id;
        // Gives back the use taken by the lookup.
        handle->Release();
    }
    // One alert for all three loads: only the unknown class of 301 is reported to the user, while
    // the two that run out of text just raise.
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

} // namespace kfpartstreamtest
