// Browser files and their content: the path and description, the text a save writes
// (checked against text laid out from the token format), how far each read mode reads,
// plain and gzip-framed, the older information key, validity by kind, a save that
// fails at any step or is refused, the stored component read into a held one or made
// from the file, and malformed content.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "KRReplacingFile.h"
#include "KRZlibStream.h"
#include "browser/BrowserPreview.h"
#include "parts/KFDragDrop.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFileFactory.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Checks how a browser file reads, validates and saves its content against text that Content lays
// out block by block: information, preview, component. The tests write such text into the folder
// F, make a file object through the preset family, and compare what it holds after a read or what
// is on disk after a save. A scripted stream service stands behind the stored component; it
// records its calls and can be told to fail at a named step. Failed saves must leave the former
// bytes and no extra file, and failed reads must raise the expected code.
constexpr uint32_t kBrowserFileClass = KFCode("clsA");
// The UTF-8 byte order mark, which a save writes ahead of the first block.
const std::string kSignature = "\xEF\xBB\xBF";

// The wide fixture picture of the tests' files.
std::vector<uint8_t> WidePixels() { return PixelBytes(86 * 64, FixturePlane); }

// A file's content laid out from the token format: the information block, a wide
// preview and the component's block as the scripted service keeps it.
struct Content {
    // The defaults describe a complete file. A test switches a block off or changes one field, and
    // the rest stays well formed.
    bool info = true;
    std::string infoKey = "brow";
    std::string kind = "clsA";
    std::string comment = "About it";
    bool preview = true;
    bool component = true;
    std::string componentClass = "clsA";
    int32_t value = 5;

    // Puts the blocks in the order a save writes them. The component's outer key is always clsA,
    // while componentClass sets only the inner one, so the two can be made to differ.
    std::string Text() const
    {
        std::string text = kSignature;
        if (info)
            text +=
                infoKey + " {\r\nkind " + kind + "\r\nprvw 0\r\ncomm \"" + comment + "\"\r\n}\r\n";
        if (preview)
            text += "Prev {\r\nTVPr {\r\n" + PlanesText(WidePixels()) + "\r\n}\r\n}\r\n";
        if (component)
            text += "clsA {\r\n" + componentClass + " {\r\nvalu " + std::to_string(value) +
                    "\r\n}\r\n}\r\n";
        return text;
    }
};

bool WriteGzip(const std::string& path, const std::string& bytes)
{
    KRZlibStream stream(true, 4096);
    if (stream.OpenFile(path.c_str(), KRFilePermissionWrite, KRTranscoderUTF8) != KRNoErr)
        return false;
    // The length is passed as a signed 32-bit number, so the bytes must stay below 2 GB.
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Close();
    // Asked only after closing, because a gzip stream can still have packed data and its trailer
    // to write at that point.
    return !stream.Failed();
}

class BrowserFiles : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        NewBrowserPresetFamily(-1, -1, KFCode("Gcom"), kBrowserFileClass, -1, fFamily);
        fFamily->Init();
        fGroup = Group();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}}));
        fFolder = Folder(fGroup, tmp / "F");
        fFolder->SetFamilyObject(fFamily);
    }
    std::string PathOf(const std::string& name) const { return tmp / ("F\\" + name); }
    // The path need not exist: tests also use this for files about to be saved and for a missing
    // one. Each call makes a new object, so nothing read earlier carries over.
    TKRCountedPtr<TBrowserFile> File(const std::string& name)
    {
        TKRCountedPtr<TBrowserFile> file;
        fFamily->CreateFile(fFolder, file);
        file->SetFile(TKRDynamicString(PathOf(name).c_str()));
        return file;
    }
    TestComponent* Held(TBrowserFile& file)
    {
        // The cast is unchecked and holds only because the components in these tests are
        // TestComponent objects. Without a component the result is null.
        return static_cast<TestComponent*>(file.GetComponent());
    }

    ScriptedStreamService fService;
    KFRecordingAlertPresenter fAlerts;
    TKRCountedPtr<TBrowserFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserFolder> fFolder;
};

TEST_F(BrowserFiles, ThePathIsTheFoldersAndTheNameAndTheDescriptionComesFromTheFile)
{
    ASSERT_TRUE(KRWriteWholeFile(PathOf("Some file.prs"), "x"));
    TestFile file(fFolder, fFamily);
    // No name has been set yet, so there is no path to build and the request raises.
    const RaisedError unnamed = Raised([&] {
        TKRDynamicString path;
        file.GetPath(path);
    });
    EXPECT_EQ(unnamed.code, KRErrBadParameter);
    EXPECT_EQ(unnamed.line, 117);
    EXPECT_EQ(unnamed.source, "kfutils/browser/BrowserFile");

    // Only the last part of the path is taken. The directory "elsewhere" is not made, and the file
    // is still found, because the path is built from the folder's own.
    file.SetFile(TKRDynamicString((tmp / "elsewhere\\Some file.prs").c_str()));
    EXPECT_EQ(Text(file.GetFileName()), "Some file.prs");
    TKRDynamicString path;
    file.GetPath(path);
    EXPECT_EQ(Text(path), PathOf("Some file.prs")) << "the folder's path, not the one given";
    TKRCountedPtr<IKRFile> object;
    file.GetFile(object);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->Exists());
    EXPECT_EQ(file.GetFamily(), fFamily.Get());
    file.LoadDescription();
    // With no description in the folder, the display name is the file name without its extension
    // and the comment is empty.
    EXPECT_EQ(Text(file.GetDisplayName()), "Some file");
    EXPECT_TRUE(file.GetComment().IsEmpty());
    EXPECT_FALSE(file.IsDemo());
}

TEST_F(BrowserFiles, ASavedPresetHasTheTextOfItsBlocksInOrder)
{
    ASSERT_TRUE(KRWriteWholeFile(PathOf("in.prs"), Content().Text()));
    TKRCountedPtr<TBrowserFile> file = File("in.prs");
    // The held component starts at 9 and the stored value is 5, so finding 5 afterwards proves
    // that the read filled this very object.
    file->SetComponent(TestComponent::Make(kBrowserFileClass, 9));
    file->ReadContents();
    ASSERT_NE(Held(*file), nullptr);
    EXPECT_EQ(Held(*file)->value, 5) << "read into the held component";
    file->SetComment(TKRDynamicString("Saved here"));
    // A new name sends the save to a second file and leaves in.prs as it was, which makes the two
    // names counted at the end.
    file->SetFile(TKRDynamicString(PathOf("out.prs").c_str()));
    // Forgets the calls of the read, so the list below holds those of the save alone.
    fService.calls.clear();
    EXPECT_TRUE(file->Save(false));
    EXPECT_EQ(fService.calls, (std::vector<std::string>{"BeginWrite", "WriteFrom", "EndWrite"}));

    const std::string written = KRReadWholeFile(PathOf("out.prs"));
    // Everything before and after the pixel data is compared exactly, line ends included.
    const std::string head = kSignature +
                             "brow {\r\nkind clsA\r\nprvw 0\r\ncomm \"Saved here\"\r\n}\r\n"
                             "Prev {\r\nTVPr {\r\n";
    const std::string tail = "}\r\n}\r\nclsA {\r\nclsA {\r\nvalu 5\r\n}\r\n}\r\n";
    // Guards the subtraction below: the sizes are unsigned, and a text that is too short would
    // wrap to a huge length.
    ASSERT_GT(written.size(), head.size() + tail.size());
    EXPECT_EQ(written.substr(0, head.size()), head);
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
    // The pixel data is compared without white space, so it does not matter where the save breaks
    // its lines.
    EXPECT_EQ(
        WithoutWhiteSpace(written.substr(head.size(), written.size() - head.size() - tail.size())),
        PlanesText(WidePixels()));
    EXPECT_EQ(tmp.Names(), (std::vector<std::string>{"F", "app.rsrc", "prog"}));
    EXPECT_EQ(NamesIn(tmp / "F").size(), 2u) << "no temporary file is left";
}

TEST_F(BrowserFiles, EachReadModeReadsAsFarAsItSaysPlainAndGzipFramed)
{
    const std::string text = Content().Text();
    ASSERT_TRUE(KRWriteWholeFile(PathOf("plain.prs"), text));
    ASSERT_TRUE(WriteGzip(PathOf("packed.prs"), text));
    // 1F 8B opens every gzip file, so this confirms that the second fixture really is packed.
    ASSERT_EQ(KRReadWholeFile(PathOf("packed.prs")).substr(0, 2), "\x1F\x8B");
    for (const char* name : {"plain.prs", "packed.prs"}) {
        // Mode 0 takes the information only; mode 1 adds the preview and notes the kind of the
        // component; mode 2 takes just the component; mode 3 takes information, preview and
        // component. Both forms of the file must give the same results.
        for (int32_t mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            TKRCountedPtr<TBrowserFile> file = File(name);
            auto* preset = dynamic_cast<TBrowserPresetFile*>(file.Get());
            ASSERT_NE(preset, nullptr);
            file->SetReadMode(mode);
            fService.calls.clear();
            file->ReadContents();
            const bool info = mode != 2;
            EXPECT_EQ(Text(file->GetInfo().comment), info ? "About it" : "");
            EXPECT_EQ(file->GetInfo().kind, info ? kBrowserFileClass : 0u);
            const bool preview = mode == 1 || mode == 3;
            ASSERT_EQ(file->GetPreview() != nullptr, preview);
            if (preview) {
                const TBrowserPreview& p = *file->GetPreview();
                EXPECT_EQ(std::vector<uint8_t>(p.GetPixels(), p.GetPixels() + p.GetByteCount()),
                          WidePixels());
            }
            // The kind is noted only in mode 1, which passes the component without reading it.
            // Mode 3 reads the component and leaves the kind unset.
            EXPECT_EQ(preset->IsKindSeen(), mode == 1);
            EXPECT_EQ(preset->GetKindCode(), mode == 1 ? kBrowserFileClass : 0u);
            const bool component = mode >= 2;
            ASSERT_EQ(file->HasData(), component);
            if (component) {
                EXPECT_EQ(Held(*file)->classId, kBrowserFileClass);
                EXPECT_EQ(Held(*file)->value, 5);
                // The file held no component, so the service made exactly one. The list is cleared
                // to let the next mode count from nothing.
                EXPECT_EQ(fService.createdFor, std::vector<uint32_t>(1, kBrowserFileClass));
                fService.createdFor.clear();
            }
            // Each mode, even one that takes no component, is framed by a begin and an end.
            EXPECT_EQ(fService.calls.front(), "BeginRead");
            EXPECT_EQ(fService.calls.back(), "EndRead");
        }
    }
}

TEST_F(BrowserFiles, TheOlderInformationKeyIsReadAndMarksTheFile)
{
    Content older;
    // The trailing space belongs to the key and fills it up to four characters.
    older.infoKey = "3DC ";
    ASSERT_TRUE(KRWriteWholeFile(PathOf("old.prs"), older.Text()));
    ASSERT_TRUE(KRWriteWholeFile(PathOf("new.prs"), Content().Text()));
    TKRCountedPtr<TBrowserFile> old = File("old.prs");
    // Mode 0 is enough, as the mark comes from the information block.
    old->SetReadMode(0);
    old->ReadContents();
    EXPECT_TRUE(old->IsLegacy());
    EXPECT_EQ(Text(old->GetInfo().comment), "About it");
    TKRCountedPtr<TBrowserFile> current = File("new.prs");
    current->ReadContents();
    EXPECT_FALSE(current->IsLegacy());
}

TEST_F(BrowserFiles, AFileIsValidWhenItsFamilyIsForItsKind)
{
    Content none;
    none.info = false;
    Content other;
    other.kind = "clsB";
    ASSERT_TRUE(KRWriteWholeFile(PathOf("none.prs"), none.Text()));
    ASSERT_TRUE(KRWriteWholeFile(PathOf("other.prs"), other.Text()));
    ASSERT_TRUE(KRWriteWholeFile(PathOf("mine.prs"), Content().Text()));
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F\\folder.prs", nullptr}}));
    TKRCountedPtr<TBrowserFamily> keyless;
    // A family with key 0 accepts files for which no kind can be read, the opposite of the
    // fixture's family.
    NewBrowserPresetFamily(-1, -1, KFCode("Gcom"), 0, -1, keyless);
    const struct {
        const char* name;
        // Without a readable information block the kind is 0. That fits the family without a key,
        // so none.prs, missing.prs and the folder are valid there only. The kind clsB fits neither
        // family, and clsA fits only the fixture's.
        bool forClass, forNoKey;
    } cases[] = {
        {"none.prs", false, true},    {"other.prs", false, false}, {"mine.prs", true, false},
        {"missing.prs", false, true}, {"folder.prs", false, true},
    };
    for (const auto& c : cases)
        for (TBrowserFamily* family : {fFamily.Get(), keyless.Get()}) {
            TKRCountedPtr<TBrowserFile> file;
            family->CreateFile(fFolder, file);
            file->SetFile(TKRDynamicString(PathOf(c.name).c_str()));
            fService.calls.clear();
            EXPECT_EQ(file->Validate(), family == fFamily.Get() ? c.forClass : c.forNoKey)
                << c.name << (family == fFamily.Get() ? " clsA" : " no key");
            // The answer is also kept in the object, where it can be asked for without reading
            // again.
            EXPECT_EQ(file->IsValid(), family == fFamily.Get() ? c.forClass : c.forNoKey);
            // Validation may read in a lesser mode, but the file must be back in mode 3 afterwards
            // for a later full read.
            EXPECT_EQ(file->GetReadMode(), 3);
            EXPECT_FALSE(file->HasData()) << "validating reads no component";
            EXPECT_EQ(file->GetPreview(), nullptr);
        }
}

TEST_F(BrowserFiles, ASaveThatFailsAtAnyStepLeavesTheOldFileAndNoTemporaryOne)
{
    const std::string old = "old bytes";
    // Each attempt starts from a new object, so a failed save cannot influence the next.
    // Save(false) does not ask before replacing, so no answer is scripted. The comment of 20000
    // characters makes the written text long.
    auto attempt = [&]() {
        TKRCountedPtr<TBrowserFile> file = File("a.prs");
        file->SetComponent(TestComponent::Make(kBrowserFileClass, 1));
        file->SetComment(TKRDynamicString(std::string(20000, 'c').c_str()));
        return file->Save(false);
    };
    uint32_t writes = 0, opens = 0;
    {
        ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), old));
        // An undisturbed save is run first to count its writes and opens. These counts limit the
        // loops below, so each step that can fail is made to fail once.
        KRFailingFileFactory clean;
        EXPECT_TRUE(attempt());
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    ASSERT_GE(writes, 1u);
    ASSERT_GE(opens, 1u);
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        // Steps count from 1. With 3 writes and 2 opens, for example, the loops would run five
        // failing saves.
        for (uint32_t at = 1; at <= steps; ++at) {
            SCOPED_TRACE((kind == 0 ? "write " : "open ") + std::to_string(at));
            ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), old));
            {
                // The factory lives only in this block, so it is in place for the save alone and
                // gone when the disk is checked.
                KRFailingFileFactory factory;
                (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                EXPECT_THROW(attempt(), TKRException);
            }
            EXPECT_EQ(KRReadWholeFile(PathOf("a.prs")), old);
            EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"a.prs"});
        }
    }
    RefusingReplacement refusing;
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "flush" : "replace");
        ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), old));
        // Exactly one of the two steps is refused in each round; the other is set back to success.
        refusing.flush = step == 0 ? KRErrDiskFull : KRNoErr;
        refusing.replace = step == 1 ? KRErrAccessDenied : KRNoErr;
        EXPECT_THROW(attempt(), TKRException);
        EXPECT_EQ(KRReadWholeFile(PathOf("a.prs")), old);
        EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"a.prs"});
    }
    // The component's own write failing leaves the file too.
    refusing.replace = KRNoErr;
    // The loop left the flush at success and the replacement has just been reset, so the
    // component's write is the only step that can fail now.
    fService.failAt = "write";
    EXPECT_THROW(attempt(), TKRException);
    EXPECT_EQ(KRReadWholeFile(PathOf("a.prs")), old);
    EXPECT_EQ(NamesIn(tmp / "F"), std::vector<std::string>{"a.prs"});
}

TEST_F(BrowserFiles, ReplacingAFileIsAskedAndARefusalChangesNothing)
{
    ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), "old"));
    TKRCountedPtr<TBrowserFile> file = File("a.prs");
    fAlerts.Script({1});
    // The file has no component here, and the question comes all the same, since it depends on the
    // existing file.
    EXPECT_FALSE(file->Save(true));
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].message, "Replace the file " + PathOf("a.prs") + "?");
    EXPECT_EQ(fAlerts.alerts[0].titles, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(KRReadWholeFile(PathOf("a.prs")), "old");
    fAlerts.Script({0});
    EXPECT_TRUE(file->Save(true));
    // Nine bytes are the three of the signature and the six of "brow {", enough to tell the new
    // content from the old.
    EXPECT_EQ(KRReadWholeFile(PathOf("a.prs")).substr(0, 9), kSignature + "brow {");
    // A new file is written without a question.
    TKRCountedPtr<TBrowserFile> fresh = File("b.prs");
    EXPECT_TRUE(fresh->Save(true));
    // The count stays at the two questions about a.prs, so b.prs added none.
    EXPECT_EQ(fAlerts.alerts.size(), 2u);
}

TEST_F(BrowserFiles, TheStoredComponentMustBeOfTheHeldClassAndEachStepsCodeIsRaisedAtItsLine)
{
    ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), Content().Text()));
    // The rows follow the order of the steps in a read. Several steps share a code, so the line is
    // what tells them apart. The third row has no scripted failure: a held clsB simply does not
    // match the stored clsA.
    const struct {
        const char* failAt;
        uint32_t heldClass;
        uint32_t streamless;
        KRErr code;
        int32_t line;
    } cases[] = {
        {"begin", kBrowserFileClass, 0, KRErrBadFormat, 1301},
        {"class", kBrowserFileClass, 0, KRErrBadFormat, 1305},
        {"", KFCode("clsB"), 0, KRErrBadParameter, 1309},
        {"", kBrowserFileClass, kBrowserFileClass, KRErrBadParameter, 1313},
        {"read", kBrowserFileClass, 0, KRErrBadFormat, 1316},
        {"end", kBrowserFileClass, 0, KRErrBadFormat, 1319},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fService.failAt = c.failAt;
        fService.streamless = c.streamless;
        TKRCountedPtr<TBrowserFile> file = File("a.prs");
        TKRCountedPtr<TestComponent> held = TestComponent::Make(c.heldClass, 7);
        file->SetComponent(held);
        fService.calls.clear();
        const RaisedError raised = Raised([&] { file->ReadContents(); });
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(raised.source, "kfutils/browser/BrowserFile");
        // An unfinished read would leave the service open, so the end call must come last
        // whichever step failed.
        EXPECT_EQ(fService.calls.back(), "EndRead") << "the read is ended also on failure";
        // Only the last row gets past reading the value, so only there has 5 replaced the initial
        // 7.
        EXPECT_EQ(held->value, c.line == 1319 ? 5 : 7);
    }
}

TEST_F(BrowserFiles, LoadingTheComponentAloneAndAsDragData)
{
    ASSERT_TRUE(KRWriteWholeFile(PathOf("a.prs"), Content().Text()));
    TKRCountedPtr<TBrowserFile> file = File("a.prs");
    TKRCountedPtr<IKRUnknown> data;
    // A flavour that is neither the component's class nor the family's is declined.
    EXPECT_FALSE(file->GetFlavorData(KFCode("what"), 0, data));
    // Asking for the class flavour loads the component on demand; nothing was read before this
    // line.
    EXPECT_TRUE(file->GetFlavorData(kBrowserFileClass, 0, data));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data.Get(), static_cast<IKRUnknown*>(file->GetComponent()));
    EXPECT_EQ(file->GetReadMode(), 3);
    // A kind of 0 shows that the information block was passed over, as in mode 2, while the mode
    // itself is back at 3.
    EXPECT_EQ(file->GetInfo().kind, 0u) << "the component's read takes nothing else";
    EXPECT_TRUE(fAlerts.alerts.empty());
    // The family's own flavour yields the file object in place of its component.
    EXPECT_TRUE(file->GetFlavorData(KFCode("Gcom"), 0, data));
    EXPECT_EQ(data.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(file.Get())));

    // A component that cannot be made is reported with the file's path.
    TKRCountedPtr<TBrowserFile> other = File("a.prs");
    fService.failAt = "create";
    EXPECT_FALSE(other->LoadComponent());
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].message, "No component in " + PathOf("a.prs"));
    EXPECT_EQ(fAlerts.alerts[0].titles, std::vector<std::string>{"OK"});
    // Failing to load counts as having no data for the flavour.
    EXPECT_FALSE(other->GetFlavorData(kBrowserFileClass, 0, data));
    // The read mode is put back after a failure as well.
    EXPECT_EQ(other->GetReadMode(), 3);
}

TEST_F(BrowserFiles, MalformedContentRaisesTheReadersCodeAndTheHeaderLoadDropsThePreview)
{
    const std::string good = Content().Text();
    const std::string planes = PlanesText(WidePixels());
    // Everything up to here is the signature and a sound information block, so the damaged rows go
    // wrong only after it.
    const size_t prev = good.find("Prev {");
    std::string packedWhole;
    ASSERT_TRUE(WriteGzip(tmp / "whole.gz", good));
    packedWhole = KRReadWholeFile(tmp / "whole.gz");
    // Just one row keeps its preview: with four bytes cut from the trailer, all blocks can still
    // be unpacked and the fault shows only at the very end. In the others the damage comes in or
    // before the preview.
    const struct {
        const char* what;
        std::string bytes;
        KRErr code;         // of a whole read
        bool headerKeepsIt; // the damage lies beyond what a header read takes
    } cases[] = {
        {"gzip cut in its middle", packedWhole.substr(0, packedWhole.size() / 2), KRErrEndOfFile,
         false},
        {"gzip without its trailer", packedWhole.substr(0, packedWhole.size() - 4), KRErrBadFormat,
         true},
        {"a plane cut short",
         good.substr(0, prev) + "Prev {\r\nTVPr {\r\n" + planes.substr(0, 100) + "\r\n}\r\n}\r\n",
         KRErrBadParameter, false},
        {"a brace at the top", good.substr(0, prev) + "}\r\n", KRErrBadFormat, false},
        {"a block never closed", good.substr(0, prev) + "Prev {\r\nTVPr {\r\n", KRErrEndOfFile,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(KRWriteWholeFile(PathOf("bad.prs"), c.bytes));
        TKRCountedPtr<TBrowserFile> file = File("bad.prs");
        EXPECT_EQ(Raised([&] { file->ReadContents(); }).code, c.code);
        // A whole read that raises keeps a preview only if that block was complete before the
        // fault.
        EXPECT_EQ(file->GetPreview() != nullptr, c.headerKeepsIt)
            << "a preview that did not read whole is none";
        // The preview left by the whole read is dropped first. Otherwise the header load would
        // have nothing to do and the next check would prove nothing.
        file->DropPreview();
        // Called without a catch, so the test also fails if damaged content makes a header load
        // raise.
        file->LoadHeader();
        EXPECT_EQ(file->GetPreview() != nullptr, c.headerKeepsIt);
        EXPECT_EQ(file->GetReadMode(), 3);
    }
    // A good file keeps its preview through the header load, and a second load reads
    // nothing.
    ASSERT_TRUE(KRWriteWholeFile(PathOf("good.prs"), good));
    TKRCountedPtr<TBrowserFile> file = File("good.prs");
    file->LoadHeader();
    ASSERT_NE(file->GetPreview(), nullptr);
    EXPECT_EQ(dynamic_cast<TBrowserComponentFile*>(file.Get())->GetKindCode(), kBrowserFileClass);
    // The content is replaced by text without any block. Preview and kind surviving the next load
    // shows that the file was not read again.
    ASSERT_TRUE(KRWriteWholeFile(PathOf("good.prs"), "gone"));
    file->LoadHeader();
    EXPECT_NE(file->GetPreview(), nullptr);
    EXPECT_EQ(dynamic_cast<TBrowserComponentFile*>(file.Get())->GetKindCode(), kBrowserFileClass);
    file->DropPreview();
    EXPECT_EQ(file->GetPreview(), nullptr);
}

TEST_F(BrowserFiles, AMissingFileRaisesItsOpenCode)
{
    TKRCountedPtr<TBrowserFile> file = File("missing.prs");
    EXPECT_EQ(Raised([&] { file->ReadContents(); }).code, KRErrOpenFailed);
    // The same missing file raises on a direct read, but validation turns that into a plain false.
    EXPECT_FALSE(file->Validate());
}

} // namespace
