// The folder conversions over folders the test lays out: scene files compressed and
// decompressed (the scene type from the registry or from the program's file types, files
// already in the wanted state, read-only files, unreadable data), text files turned from
// Japanese double-byte text into UTF-8, the component records of a folder's resource
// files upgraded (sub-folders and malformed records), and writes that fail at every step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/DemoWizardConverter.h"
#include "core/localizers/QMCOMPUpgradeIterator.h"
#include "core/localizers/QMSceneCompressor.h"
#include "core/localizers/QMTextToUTF8Converter.h"
#include "krcoreextended/KRZlibTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRFolderLink.h"
#include "support/KRShortcutFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace qmfolderconversionstest {

using namespace qmlocalizer;

// The bytes must be exactly one whole gzip member. A failed inflate is recorded with EXPECT, so
// the caller still gets whatever text was produced and its own comparison runs as well.
std::string Gunzipped(const std::string& bytes)
{
    std::string plain;
    EXPECT_TRUE(zlibtest::Inflated(bytes, true, plain)) << "one whole gzip member";
    return plain;
}

bool IsReadOnly(const std::string& path)
{
    TKRFileInfo info;
    FileAt(path)->ReadInfo(info);
    return info.isReadOnly;
}

// The info is read first and handed back with one flag changed, so the other fields go back as
// they were read.
void SetReadOnly(const std::string& path)
{
    TKRCountedPtr<IKRFile> file = FileAt(path);
    TKRFileInfo info;
    ASSERT_EQ(file->ReadInfo(info), KRNoErr);
    info.isReadOnly = true;
    ASSERT_EQ(file->SetInfo(info), KRNoErr);
}

// The messages stay in the order in which they were recorded, so comparing the result with a
// vector checks number, order and wording at once.
std::vector<std::string> AlertTexts(const KFRecordingAlertPresenter& presenter)
{
    std::vector<std::string> texts;
    for (const auto& alert : presenter.alerts)
        texts.push_back(alert.message);
    return texts;
}

// A folder of files, the registry as it was afterwards, and the program's own data as
// the current resource file (its 'FTYP' 1000 knows the scene type).
class FolderConversions : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        // A copy by value, because one test adds a type to the registry. TearDown assigns the copy
        // back, so the addition does not reach the next test.
        fSavedRegistry = *KRGetFileTypeRegistry();
        // The tests rely on the scene type being unknown at the start. Were it registered already,
        // they could not tell which of the two sources the tool had used.
        ASSERT_EQ(KRGetFileTypeRegistry()->Find(FourCC("TVSC")), nullptr);
    }
    void TearDown() override
    {
        // Released here by hand: as a member it would be destroyed only after TearDown, when the
        // registry has been put back and KRStartResourceFiles has run.
        fData.reset();
        *KRGetFileTypeRegistry() = fSavedRegistry;
        KRStartResourceFiles();
    }
    // Left to the tests instead of SetUp, because one of them first needs a run in which nothing
    // knows the scene type.
    void OpenProgramData()
    {
        fData.reset(new TKRResourceFile(FileAt(QM_DATA_FILE), false, false));
        ASSERT_EQ(fData->GetOpenError(), KRNoErr);
    }
    std::string Folder() const { return tmp.Path(); }
    void Put(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(PutFile(tmp.Path(), path, bytes));
    }
    std::string At(const std::string& path) const { return KRReadWholeFile(tmp / path); }
    void Compress(bool compress)
    {
        QMRunSceneCompressor(TKRDynamicString(Folder().c_str()), compress);
    }
    void ToUTF8() { QMRunTextToUTF8Converter(TKRDynamicString(Folder().c_str())); }

    KRTempFolder tmp;
    // It is passed to no tool. The tests count on its mere existence during a run to have the
    // alerts recorded.
    KFRecordingAlertPresenter alerts;
    std::unique_ptr<TKRResourceFile> fData;

private:
    TKRFileTypeList fSavedRegistry;
};

const std::string kScene = "3DC {\r\n\tvers 3\r\n}\r\nmesh {\r\n\tpoints 1 2 3\r\n}\r\n";
const std::string kOther = "3DC {\r\n\tvers 4\r\n\tname \"other\"\r\n}\r\n";

TEST_F(FolderConversions, ScenesAreCompressedAndDecompressedOnlyWhenTheyDiffer)
{
    OpenProgramData();
    // Kept aside so that the file can later be compared byte for byte: a tool that packed it a
    // second time would change these bytes.
    const std::string packed = zlibtest::Deflated(kOther, true);
    Put("a.scn", kScene);
    // Two folders down and with the extension in capitals: the walk has to descend, and the
    // extension has to match without regard to case.
    Put("sub\\deep\\b.SCN", kOther);
    Put("z.scn", packed);
    // Holds the same text as a.scn, so only its name can keep it from being converted.
    Put("notes.txt", kScene);
    Put("empty.scn", "");

    Compress(true);
    const std::pair<const char*, std::string> converted[] = {{"a.scn", kScene},
                                                             {"sub\\deep\\b.SCN", kOther}};
    for (const auto& file : converted) {
        const std::string now = At(file.first);
        ASSERT_GE(now.size(), 2u) << file.first;
        // 1F 8B are the two bytes that open every gzip member. They show that the file itself was
        // replaced by packed data.
        EXPECT_EQ(now.substr(0, 2), "\x1F\x8B") << file.first;
        EXPECT_EQ(Gunzipped(now), file.second) << file.first;
        // Reads the file a second way, through the program's own stream, so that the result does
        // not rest on the test's inflating alone.
        const zlibtest::ReadBack back = zlibtest::ReadFile(tmp / file.first, true, false);
        EXPECT_FALSE(back.failed) << file.first;
        EXPECT_EQ(back.data, file.second) << file.first << ": through the zlib stream";
    }
    EXPECT_EQ(At("z.scn"), packed) << "already compressed";
    EXPECT_EQ(At("notes.txt"), kScene) << "no scene file";
    // An empty scene does not stay empty: it becomes a whole gzip member without data, which the
    // helper insists on.
    EXPECT_EQ(Gunzipped(At("empty.scn")), "");

    // A second compression changes nothing.
    const auto compressed = TreeAt(Folder());
    Compress(true);
    EXPECT_EQ(TreeAt(Folder()), compressed);

    Compress(false);
    EXPECT_EQ(At("a.scn"), kScene);
    EXPECT_EQ(At("sub\\deep\\b.SCN"), kOther);
    // This file was packed before the first run, yet it is unpacked too. The tool goes by what a
    // file holds now, not by what an earlier run did to it.
    EXPECT_EQ(At("z.scn"), kOther);
    EXPECT_EQ(At("empty.scn"), "");
    // Decompressing plain files changes nothing either.
    const auto plain = TreeAt(Folder());
    Compress(false);
    EXPECT_EQ(TreeAt(Folder()), plain);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_TRUE(TemporariesIn(TreeAt(Folder())).empty());
}

TEST_F(FolderConversions, TheSceneTypeComesFromTheRegistryElseFromTheProgramsFileTypes)
{
    // The same text under two extensions: whichever file changes tells which scene type was in
    // force.
    Put("a.scn", kScene);
    Put("b.tvs", kScene);
    // Neither the registry nor the chain knows it: nothing is done.
    Compress(true);
    EXPECT_EQ(At("a.scn"), kScene);
    EXPECT_EQ(At("b.tvs"), kScene);

    OpenProgramData();
    // The registered type lists tvs alone while the program's data lists scn, so the two sources
    // cannot be mistaken for each other.
    TKRFileTypeRecord registered(FourCC("TVSC"), 0);
    registered.AddExtension(TKRDynamicString("tvs"));
    KRGetFileTypeRegistry()->Add(registered);
    Compress(true);
    // The sources are not merged. Once the registry has the type, the extensions in the program's
    // data no longer count, and a.scn is passed over.
    EXPECT_EQ(At("a.scn"), kScene) << "the registry's type comes first";
    EXPECT_EQ(Gunzipped(At("b.tvs")), kScene);
}

TEST_F(FolderConversions, AReadOnlySceneIsConvertedAndLeftWritable)
{
    OpenProgramData();
    Put("a.scn", kScene);
    SetReadOnly(tmp / "a.scn");
    Compress(true);
    EXPECT_EQ(Gunzipped(At("a.scn")), kScene);
    // The flag is not put back after the conversion. This is the behaviour the test holds fast, so
    // a change that restores it has to change the test too.
    EXPECT_FALSE(IsReadOnly(tmp / "a.scn"));
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(FolderConversions, DataThatDoesNotInflateIsNamedAndTheWalkGoesOn)
{
    OpenProgramData();
    // A gzip header takes at least ten bytes, so a cut at 20 keeps the signature and loses the end
    // of the data. The file is still taken for compressed, and fails only while it is being
    // inflated.
    const std::string damaged = zlibtest::Deflated(kScene, true).substr(0, 20);
    Put("a.scn", damaged);
    Put("b.scn", zlibtest::Deflated(kOther, true));
    Compress(false);
    // What could be inflated before the error must not replace the file.
    EXPECT_EQ(At("a.scn"), damaged);
    EXPECT_EQ(At("b.scn"), kOther) << "the next file";
    // The operator / binds tighter than +, so the path is joined first and the message ends in the
    // full path. Comparing the whole vector also proves that b.scn raised no alert.
    EXPECT_EQ(AlertTexts(alerts), std::vector<std::string>{"cannot read file " + tmp / "a.scn"});
}

TEST_F(FolderConversions, TextFilesBecomeUTF8UnlessTheyAreAlready)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::string sig = kSignature;
    // The bytes 93 FA are one double-byte character and become the three bytes E6 97 A5, so
    // japan.txt grows from four bytes to six after its signature. In signed.txt the signature
    // alone decides: the Japanese bytes behind it stay. An empty file gets just the signature. The
    // last three names show that the extension must be exactly txt, at the end and after a dot, in
    // either case.
    const Case cases[] = {
        {"japan.txt", "\x93\xFA\x96\x7B", sig + "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"mixed.txt", "A \x93\xFA\r\n", sig + "A \xE6\x97\xA5\r\n"},
        {"signed.txt", sig + "\x93\xFA", sig + "\x93\xFA"},
        {"CAPITALS.TXT", "abc", sig + "abc"},
        {"empty.txt", "", sig},
        {"sub\\deep\\inner.Txt", "\x93\xFA", sig + "\xE6\x97\xA5"},
        {"long.text", "\x93\xFA", "\x93\xFA"},
        {"table.txt.bak", "\x93\xFA", "\x93\xFA"},
        {"txt", "\x93\xFA", "\x93\xFA"},
    };
    for (const Case& c : cases)
        Put(c.name, c.before);
    // One of the files to convert is read-only, which must neither stop the run nor survive it.
    SetReadOnly(tmp / "japan.txt");
    ToUTF8();
    for (const Case& c : cases)
        EXPECT_EQ(At(c.name), c.after) << c.name;
    EXPECT_FALSE(IsReadOnly(tmp / "japan.txt"));
    EXPECT_TRUE(alerts.alerts.empty());

    // Converted files are UTF-8 now: a second run changes nothing.
    const auto once = TreeAt(Folder());
    // Were the signature not recognised, this run would put a second one in front and read UTF-8
    // as double-byte text.
    ToUTF8();
    EXPECT_EQ(TreeAt(Folder()), once);
}

TEST_F(FolderConversions, TheFolderToolsNeverLeaveTheTreeThroughAFolderLinkOrAShortcut)
{
    // The list names s.scn and sets its demo entry to 1. With it the demo converter turns the name
    // line of the scene into a demo line, which is the difference between the next two strings.
    const std::string info = "{ name \"N\" file { fNam \"s.scn\" dNam \"S\" comm \"\" demo 1 } }";
    const std::string scene = "3DC {\r\nvers 1\r\nname \"x\"\r\n}\r\n";
    const std::string demo = "3DC {\r\nvers 1\r\ndemo 1\r\n}\r\n";
    const std::string japanese = "\x93\xFA";
    // Outside: what either tool would change there.
    KRTempFolder outside;
    // A null text makes a folder. The outside folder holds work for both tools, so a walk that
    // strayed there would leave a visible change.
    ASSERT_TRUE(KRMakeTree(outside.Path(), {{"victim.txt", japanese.c_str()},
                                            {"infos.txt", info.c_str()},
                                            {"s.scn", scene.c_str()},
                                            {"deep", nullptr},
                                            {"deep\\victim.txt", japanese.c_str()}}));
    // The tree: its own files, folder links to the outside folder at the top and below
    // it, and shortcuts below the top to a file and to the folder outside.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"a.txt", japanese.c_str()},
                                        {"infos.txt", info.c_str()},
                                        {"s.scn", scene.c_str()},
                                        {"sub", nullptr},
                                        {"sub\\b.txt", japanese.c_str()}}));
    // The path ends in a separator, which is cut off for the link and shortcut targets.
    const std::string target = outside.Path().substr(0, outside.Path().size() - 1);
    KRFolderLink topLink(tmp / "top-link", target);
    KRFolderLink innerLink(tmp / "sub\\inner-link", target);
    ASSERT_TRUE(KRWriteShortcut(tmp / "sub\\victim.lnk", outside / "victim.txt", false));
    ASSERT_TRUE(KRWriteShortcut(tmp / "sub\\outside.lnk", target, true));
    // Taken after the links and shortcuts are made and just before the tools run, so any
    // difference found later comes from the tools.
    const auto before = TreeAt(outside.Path());

    // The demo converter first: the other one gives the lists their signature.
    try {
        QMRunDemoConverter(TKRDynamicString(Folder().c_str()));
        ToUTF8();
    } catch (const TKRException& e) {
        // Caught and recorded instead of ending the test, so that the comparison of the outside
        // folder is still made.
        ADD_FAILURE() << "raised " << std::hex << e.GetCode();
    }

    EXPECT_EQ(TreeAt(outside.Path()), before) << "nothing outside the tree changed";
    EXPECT_EQ(At("a.txt"), kSignature + "\xE6\x97\xA5") << "the tree's own files converted";
    EXPECT_EQ(At("sub\\b.txt"), kSignature + "\xE6\x97\xA5");
    EXPECT_EQ(At("s.scn"), demo);
    EXPECT_TRUE(alerts.alerts.empty());
    // The skip stands last on purpose: where folder links cannot be made, the checks above have
    // already run for the shortcuts.
    if (!topLink.Made() || !innerLink.Made())
        GTEST_SKIP() << "no folder links on this system (" << topLink.Why() << innerLink.Why()
                     << "): only the shortcuts were tried";
}

TEST_F(FolderConversions, AFailedWriteIsNamedAndLeavesTheFileAsItWas)
{
    OpenProgramData();
    std::string text;
    // 20000 bytes of input that become 30000 in UTF-8, so the output takes more than a few bytes
    // to write.
    for (int i = 0; i < 10000; ++i)
        text += "\x93\xFA";
    std::string scene;
    // The multiplication scatters the numbers: 0, 7919, 5831, 3743 and so on, without a repeat
    // since 10007 is prime. Plain counting would pack far better and leave less compressed data to
    // write. The largest product is about 31.7 million, well inside an int.
    for (int i = 0; i < 4000; ++i)
        scene += "row " + std::to_string(i * 7919 % 10007) + "\r\n";
    struct Tool {
        const char* what;
        const char* name;
        std::string before;
        std::function<void()> run;
    };
    const Tool tools[] = {
        {"UTF-8", "t.txt", text, [&] { ToUTF8(); }},
        {"compress", "c.scn", scene, [&] { Compress(true); }},
        {"decompress", "d.scn", zlibtest::Deflated(scene, true), [&] { Compress(false); }},
    };
    for (const Tool& tool : tools) {
        Put(tool.name, tool.before);
        std::string result;
        uint32_t writes = 0, opens = 0;
        {
            // No failure is set, so this run only counts steps. The factory lives in its own
            // block, here and below, so that the test's own reading and writing stay outside it.
            KRFailingFileFactory clean;
            tool.run();
            writes = clean.MostWrites();
            opens = clean.MostOpens();
        }
        result = At(tool.name);
        // If the undisturbed run changed nothing, an unchanged file in the loops below would prove
        // nothing.
        ASSERT_NE(result, tool.before) << tool.what;
        ASSERT_GE(writes, 1u) << tool.what;
        // Round 0 refuses writes and round 1 refuses opens, in each case the first, the second and
        // so on up to the number the clean run counted.
        for (int kind = 0; kind < 2; ++kind) {
            const uint32_t steps = kind == 0 ? writes : opens;
            uint32_t refused = 0;
            for (uint32_t at = 1; at <= steps; ++at) {
                // The step before may have converted the file, and then the tool would pass over
                // it; each step has to start from the original bytes.
                Put(tool.name, tool.before);
                alerts.alerts.clear();
                {
                    KRFailingFileFactory factory;
                    (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                    // These tools report a failure through an alert and go on. An exception here
                    // would mean that one bad file ends the walk.
                    EXPECT_NO_THROW(tool.run()) << tool.what << " " << at;
                }
                const std::string now = At(tool.name);
                // Without an alert the file was converted, or passed over as being in
                // the wanted state already when the probe could not open it.
                if (alerts.alerts.empty()) {
                    EXPECT_TRUE(now == result || now == tool.before)
                        << tool.what << " " << kind << " " << at;
                    continue;
                }
                // Only a step that raised an alert counts, and for it the original bytes are the
                // one accepted outcome.
                ++refused;
                EXPECT_TRUE(now == tool.before) << tool.what << " " << kind << " " << at;
                ASSERT_EQ(alerts.alerts.size(), 1u) << tool.what << " " << at;
                const std::string& message = alerts.alerts[0].message;
                // A refused step can strike while the source is read or while the new file is
                // written, so either message is right; both must name the file.
                EXPECT_TRUE(message == "cannot write to file " + tmp / tool.name ||
                            message == "cannot read file " + tmp / tool.name)
                    << message;
                EXPECT_TRUE(TemporariesIn(TreeAt(Folder())).empty()) << tool.what << " " << at;
            }
            // Keeps the loop from passing emptily: at least one refusal of each kind has to reach
            // the tool and be reported.
            EXPECT_GE(refused, 1u) << tool.what << " " << kind;
        }
        // The file must be gone before the next tool's turn; a compressed c.scn left here would be
        // picked up by the decompressing run as well.
        ASSERT_TRUE(FileAt(tmp / tool.name)->Delete() == KRNoErr);
    }
}

// A 'COMP' record from the table: family, class, name (64), properties (64), class
// version, short text (32), description (256), interface version.
records::Bytes ComponentRecord(const char (&classCode)[5], const std::string& name, int32_t version)
{
    // The sizes add up to 4 + 4 + 64 + 64 + 4 + 32 + 256 + 4 = 432 bytes; a field made with 63
    // takes 64. The version comes last, big-endian, and the cast writes -1 as FF FF FF FF.
    return records::Cat({records::FourCC("regi"), records::FourCC(classCode),
                         records::Field(63, name), records::Field(63, "Hidden"),
                         records::BE32(0x01020304), records::Field(31, "Short " + name),
                         records::Field(255, "The description of " + name),
                         records::BE32(static_cast<uint32_t>(version))});
}

void PutResources(const std::string& path,
                  const std::vector<std::pair<int16_t, records::Bytes>>& components)
{
    ResourceFileBuilder b;
    // A resource of another type, so that the upgrade works on a file that does not consist of
    // components alone.
    b.Add(FourCC("STR#"), 1, {0, 1, 3, 'a', 'b', 'c'});
    for (const auto& c : components)
        b.Add(FourCC("COMP"), c.first, c.second);
    const std::vector<uint8_t> bytes = b.Build();
    ASSERT_TRUE(PutFile("", path, std::string(bytes.begin(), bytes.end())));
}

// The data of each 'COMP' of the file by id, read as the file holds it.
std::vector<std::pair<int16_t, records::Bytes>> ComponentsOf(const std::string& path)
{
    std::vector<std::pair<int16_t, records::Bytes>> found;
    TKRSaveResourceFile saved;
    TKRResourceFile file(FileAt(path), false, false);
    EXPECT_EQ(file.GetOpenError(), KRNoErr) << path;
    // Resource indexes run from 1 up to and including the count, not from 0.
    for (uint32_t i = 1; i <= file.CountResources(FourCC("COMP")); ++i) {
        TKRResourceHandle* handle = nullptr;
        EXPECT_EQ(file.GetIndexedResource(FourCC("COMP"), i, handle, true), KRNoErr);
        if (!handle)
            continue;
        // The bytes are copied out before the handle is released, so the result does not point
        // into resource data.
        found.push_back({handle->GetId(),
                         records::Bytes(handle->GetData(), handle->GetData() + handle->GetSize())});
        handle->Release();
    }
    return found;
}

// Works on its own copy of the record and overwrites the last four bytes, where the version lies.
// The record must therefore be a complete one.
records::Bytes Upgraded(records::Bytes bytes)
{
    const records::Bytes version = records::BE32(QMCurrentInterfaceVersion);
    std::copy(version.begin(), version.end(), bytes.end() - 4);
    return bytes;
}

TEST_F(FolderConversions, EveryComponentRecordOfTheFolderGetsTheInterfaceVersion)
{
    ScopedResourceFileType resourceFiles;
    // Three versions: one too low, one negative, and 102, which is expected to come out unchanged.
    const records::Bytes a = ComponentRecord("Smpl", "Sampler", 7);
    const records::Bytes b = ComponentRecord("Filt", "Filter", -1);
    const records::Bytes c = ComponentRecord("Dlay", "Delay", 102);
    PutResources(tmp / "one.rsr", {{128, a}, {129, b}});
    PutResources(tmp / "two.rsr", {{5, c}});
    // Holds a record that would be changed if the walk went down. Unlike the scene and text tools,
    // this one stays in the folder it is given.
    PutResources(tmp / "sub\\three.rsr", {{7, a}});
    Put("notes.txt", "not a resource file");
    QMRunCOMPUpgrade(TKRDynamicString(Folder().c_str()));
    using Components = std::vector<std::pair<int16_t, records::Bytes>>;
    EXPECT_EQ(ComponentsOf(tmp / "one.rsr"), (Components{{128, Upgraded(a)}, {129, Upgraded(b)}}))
        << "the version changed, the other 428 bytes not";
    EXPECT_EQ(ComponentsOf(tmp / "two.rsr"), (Components{{5, c}}));
    EXPECT_EQ(ComponentsOf(tmp / "sub\\three.rsr"), (Components{{7, a}})) << "not entered";
    EXPECT_EQ(At("notes.txt"), "not a resource file");
    EXPECT_EQ(KRGetCurrentResourceFile(), nullptr) << "no file left current";
}

TEST_F(FolderConversions, AMalformedComponentRecordEndsTheWalkWithItsFileAsItWas)
{
    ScopedResourceFileType resourceFiles;
    const records::Bytes a = ComponentRecord("Smpl", "Sampler", 7);
    // The first 100 of 432 bytes: the record breaks off inside the properties, which reach from
    // byte 72 to byte 136.
    const records::Bytes cut(a.begin(), a.begin() + 100);
    const records::Bytes c = ComponentRecord("Dlay", "Delay", 3);
    // The damaged record stands between two good ones, so 128 has already been read when the error
    // comes.
    PutResources(tmp / "one.rsr", {{128, a}, {129, cut}, {130, c}});
    const std::string before = At("one.rsr");
    try {
        QMRunCOMPUpgrade(TKRDynamicString(Folder().c_str()));
        ADD_FAILURE() << "the walk went on";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
    EXPECT_EQ(At("one.rsr"), before) << "the record read before the malformed one is not written";
    EXPECT_TRUE(TemporariesIn(TreeAt(Folder())).empty());
}

// The writer's flush or replacement refused.
class RefusingWriterFiles : public TKRResourceWriterFiles {
public:
    // Installs itself for its own lifetime. The destructor sets null and not the previous object,
    // so two of these must not be nested.
    RefusingWriterFiles() { KRSetResourceWriterFiles(this); }
    ~RefusingWriterFiles() override { KRSetResourceWriterFiles(nullptr); }
    KRErr Flush(IKRFile* file) override
    {
        // Without a refusal the call goes on to the real work in the base class, so the rest of
        // the writing happens as usual.
        return refuseFlush ? KRErrDiskFull : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        return refuseReplace ? KRErrAccessDenied
                             : TKRResourceWriterFiles::Replace(target, replacement);
    }
    bool refuseFlush = false;
    bool refuseReplace = false;
};

TEST_F(FolderConversions, AComponentUpgradeThatFailsPartWayLeavesTheFileAsItWas)
{
    ScopedResourceFileType resourceFiles;
    const records::Bytes a = ComponentRecord("Smpl", "Sampler", 7);
    const records::Bytes b = ComponentRecord("Filt", "Filter", -1);
    const records::Bytes c = ComponentRecord("Dlay", "Delay", 3);
    PutResources(tmp / "one.rsr", {{128, a}, {129, b}, {130, c}});
    const std::string before = At("one.rsr");
    const TKRDynamicString folder(Folder().c_str());

    // The clean run: how many writes and opens the file objects see, and the result.
    uint32_t writes = 0, opens = 0;
    {
        KRFailingFileFactory clean;
        QMRunCOMPUpgrade(folder);
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    const std::string upgraded = At("one.rsr");
    using Components = std::vector<std::pair<int16_t, records::Bytes>>;
    // Checked before any step is refused, because the loops below take these bytes as the mark of
    // a complete upgrade.
    ASSERT_EQ(ComponentsOf(tmp / "one.rsr"),
              (Components{{128, Upgraded(a)}, {129, Upgraded(b)}, {130, Upgraded(c)}}));
    ASSERT_GE(writes, 1u);

    // Each write and each open refused in turn: the file is upgraded whole or not at all.
    for (int kind = 0; kind < 2; ++kind) {
        uint32_t refused = 0;
        for (uint32_t at = 1; at <= (kind == 0 ? writes : opens); ++at) {
            // Written before the factory exists, so that restoring the file neither fails nor uses
            // up one of the counted steps.
            ASSERT_TRUE(KRWriteWholeFile(tmp / "one.rsr", before));
            bool raised = false;
            {
                KRFailingFileFactory factory;
                (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                try {
                    // Here a failure comes out as an exception, where the scene and text tools
                    // raise an alert.
                    QMRunCOMPUpgrade(folder);
                } catch (const TKRException&) {
                    raised = true;
                }
            }
            const std::string now = At("one.rsr");
            // Whole or not at all; an error raised once the new file is in place (its
            // reopening refused) leaves it upgraded.
            EXPECT_TRUE(now == upgraded || now == before) << kind << " " << at;
            // An error after the replacement is no refusal in this sense, so the count takes only
            // steps that raised and kept the old bytes.
            if (raised && now == before)
                ++refused;
            EXPECT_TRUE(TemporariesIn(TreeAt(Folder())).empty()) << kind << " " << at;
        }
        EXPECT_GE(refused, 1u) << kind;
    }

    // The new file's flush or its replacement refused.
    for (bool flush : {true, false}) {
        ASSERT_TRUE(KRWriteWholeFile(tmp / "one.rsr", before));
        RefusingWriterFiles files;
        (flush ? files.refuseFlush : files.refuseReplace) = true;
        EXPECT_THROW(QMRunCOMPUpgrade(folder), TKRException) << flush;
        EXPECT_EQ(At("one.rsr"), before) << flush;
        EXPECT_TRUE(TemporariesIn(TreeAt(Folder())).empty()) << flush;
    }
}

} // namespace qmfolderconversionstest
