// The demo tools over demo and wizard folders the test lays out: the localized info
// files brought in line with the English ones byte for byte, an English sub-folder
// without its list, scene files reduced to what a demo keeps (plain and compressed, twice
// over, their kept values exactly as they stood), flagged files that are missing, names
// that lead out of the chosen folder, malformed input and writes that fail at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "QMLocalizerTestSupport.h"
#include "core/localizers/DemoWizardConverter.h"
#include "krcoreextended/KRZlibTestSupport.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRTempFolder.h"

namespace qmdemotoolstest {

using namespace qmlocalizer;

// One file entry of an info file. InfoText and BlockText both write from it, so a test can state
// the input and the expected output with the same values.
struct Entry {
    std::string file, display, comment;
    int demo;
};
// A name in quotes as token text holds it: a backslash before each backslash and quote.
std::string Quoted(const std::string& text)
{
    // The tests' file names hold backslashes, so the escape matters: sub\others.scn is written as
    // "sub\\others.scn" and reads back with one backslash.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}
// An info file as a person writes one: tabs, any order of keys.
std::string InfoText(const std::string& name, const std::vector<Entry>& entries)
{
    // The tabs and the demo key in front make this differ from BlockText even for equal entries. A
    // list the tool rewrote can therefore be told from one it left alone.
    std::string text = "{\r\n\tname " + Quoted(name) + "\r\n";
    for (const Entry& e : entries)
        text += "\tfile {\r\n\t\tdemo " + std::to_string(e.demo) + "\r\n\t\tfNam " +
                Quoted(e.file) + "\r\n\t\tdNam " + Quoted(e.display) + "\r\n\t\tcomm " +
                Quoted(e.comment) + "\r\n\t}\r\n";
    return text + "}\r\n";
}
// The same list as the demo tools write it.
std::string BlockText(const std::string& name, const std::vector<Entry>& entries)
{
    // Compared byte for byte: a space before the opening brace, no tabs, and the keys in the fixed
    // order fNam, dNam, comm, demo.
    std::string text = " {\r\nname " + Quoted(name) + "\r\n";
    for (const Entry& e : entries)
        text += "file {\r\nfNam " + Quoted(e.file) + "\r\ndNam " + Quoted(e.display) + "\r\ncomm " +
                Quoted(e.comment) + "\r\ndemo " + std::to_string(e.demo) + "\r\n}\r\n";
    return text + "}\r\n";
}

std::string Gzipped(const std::string& plain) { return zlibtest::Deflated(plain, true); }
std::string Gunzipped(const std::string& bytes)
{
    // The check fails the test but does not stop it, so the caller then compares whatever was
    // inflated.
    std::string plain;
    EXPECT_TRUE(zlibtest::Inflated(bytes, true, plain)) << "one whole gzip member";
    return plain;
}

class DemoTools : public testing::Test {
protected:
    // The tools are given their folders with a backslash at the end, and the tests append
    // sub-folder names straight to it.
    std::string Folder(const char* name) const { return tmp / name + "\\"; }
    void Put(const std::string& path, const std::string& bytes)
    {
        // A failed assertion returns from Put only. The test itself goes on and fails at its later
        // checks as well.
        ASSERT_TRUE(PutFile(tmp.Path(), path, bytes));
    }
    std::string At(const std::string& path) const { return KRReadWholeFile(tmp / path); }
    void Localize()
    {
        QMRunDemoLocalizer(TKRDynamicString(Folder("eng").c_str()),
                           TKRDynamicString(Folder("loc").c_str()));
    }
    void Convert() { QMRunDemoConverter(TKRDynamicString(Folder("wiz").c_str())); }
    // Turns the framework's exception into its code, and a normal return into KRNoErr, so both
    // outcomes compare as one value. An exception of another type passes through and fails the
    // test.
    template <class Tool> static KRErr ErrorOf(Tool tool)
    {
        try {
            tool();
        } catch (const TKRException& e) {
            return e.GetCode();
        }
        return KRNoErr;
    }

    KRTempFolder tmp;
};

// A scene: the '3DC ' block with kept and other keys, a preview, other top-level keys
// and the browser's information.
const std::string kScene = "3DC {\r\n"
                           "\tvers 3\r\n"
                           "\tname \"A big scene\"\r\n"
                           "\tprvw {\r\n\t\tdata 1 2 3\r\n\t\tsize { 4 5 }\r\n\t}\r\n"
                           "\tobjs {\r\n\t\tsphere 1\r\n\t}\r\n"
                           "\tsf  2\r\n"
                           "\tasci \"text, \\\"quoted\\\"\"\r\n"
                           "\tdemo 0\r\n"
                           "}\r\n"
                           "Prev {\r\n\timg 5\r\n}\r\n"
                           "mesh {\r\n\tpoints 123\r\n}\r\n"
                           "brow \"info\"\r\n";
// What a demo keeps of it: each kept value exactly as it stood behind its key.
const std::string kDemo = "3DC {\r\n"
                          "vers 3\r\n"
                          "prvw {\r\n\t\tdata 1 2 3\r\n\t\tsize { 4 5 }\r\n\t}\r\n"
                          "sf  2\r\n"
                          "asci \"text, \\\"quoted\\\"\"\r\n"
                          "demo 1\r\n"
                          "}\r\n"
                          "Prev {\r\n\timg 5\r\n}\r\n"
                          "brow \"info\"\r\n";

TEST_F(DemoTools, TheLocalizedListsFollowTheEnglishOnesAndLoseWhatTheyLack)
{
    // The top list names its sub-folders with fold keys, and the localizer follows these names in
    // their order.
    Put("eng\\infos.txt", "{\r\n\tfold \"one\"\r\n\tfold \"two\"\r\n\tvers 2\r\n}\r\n");
    Put("eng\\one\\infos.txt", InfoText("Scenes", {{"a.scn", "Alpha", "First", 1},
                                                   {"new.scn", "New", "Added", 1},
                                                   {"b.scn", "Beta", "Second", 0}}));
    // Order and flags are the reverse of the English ones: b.scn stands before a.scn, with 1 and 0
    // exchanged. The result shows that both come from the English list, while the names and
    // comments stay localized.
    Put("loc\\one\\infos.txt",
        InfoText("Sc\xC3\xA8nes", {{"gone.scn", "Parti", "Disparu", 1},
                                   {"b.scn", "B\xC3\xA9ta", "Deuxi\xC3\xA8me", 1},
                                   {"a.scn", "Alpha", "Premi\xC3\xA8re", 0}}));
    // A localized folder without its list gets none.
    Put("eng\\two\\infos.txt", InfoText("Two", {{"c.scn", "C", "", 1}}));
    // Only makes the localized folder exist, so that the missing list is the one thing it lacks.
    Put("loc\\two\\other.txt", "no list");
    Localize();
    EXPECT_EQ(At("loc\\one\\infos.txt"),
              BlockText("Sc\xC3\xA8nes", {{"a.scn", "Alpha", "Premi\xC3\xA8re", 1},
                                          {"b.scn", "B\xC3\xA9ta", "Deuxi\xC3\xA8me", 0}}))
        << "English order and flags; the new file not added, the gone one dropped";
    EXPECT_EQ(FolderNames(Folder("loc") + "two\\"), std::vector<std::string>{"other.txt"});
    EXPECT_EQ(FolderNames(Folder("loc")), (std::vector<std::string>{"one", "two"}))
        << "no top list is written";

    // Once more: the rewritten list reads back to the same bytes.
    const std::string once = At("loc\\one\\infos.txt");
    Localize();
    EXPECT_EQ(At("loc\\one\\infos.txt"), once);
}

TEST_F(DemoTools, AnEnglishSubFolderWithoutItsListEndsTheWalk)
{
    // The folder without a list stands between two good ones, so the test can see both what was
    // done before the error and what is left undone after it.
    Put("eng\\infos.txt", "{ fold \"one\" fold \"bare\" fold \"three\" }");
    Put("eng\\one\\infos.txt", InfoText("E", {{"a", "A", "", 1}}));
    Put("loc\\one\\infos.txt", InfoText("L", {{"a", "Ah", "", 0}}));
    Put("eng\\bare\\readme.txt", "no list here");
    Put("eng\\three\\infos.txt", InfoText("E3", {{"c", "C", "", 1}}));
    Put("loc\\three\\infos.txt", InfoText("L3", {{"c", "Ce", "", 0}}));
    try {
        Localize();
        ADD_FAILURE() << "the walk went on";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/DemoWizardConverter");
        EXPECT_EQ(e.GetLine(), 86);
    }
    // Each folder's list is written as the walk reaches it, and an error later on does not take it
    // back.
    EXPECT_EQ(At("loc\\one\\infos.txt"), BlockText("L", {{"a", "Ah", "", 1}}))
        << "the folder before stays rewritten";
    EXPECT_EQ(At("loc\\three\\infos.txt"), InfoText("L3", {{"c", "Ce", "", 0}}))
        << "the folder after is not reached";
}

TEST_F(DemoTools, AFolderNameThatLeadsOutOfTheFoldersTouchesNothing)
{
    // "..\x" below either folder is the same folder outside both.
    const std::string outside = InfoText("Outside", {{"a", "A", "", 1}, {"b", "B", "", 0}});
    // Lies beside eng and loc, where "..\x" leads from either. If the name were followed, this
    // list would serve as both the English and the localized one and come back in the tools' own
    // form.
    Put("x\\infos.txt", outside);
    // A backslash is escaped once for C++ and once for the token text, so the names are ..\x, an
    // empty one, C:\x and one. The good name stands last to show that refused names are skipped
    // without ending the walk.
    Put("eng\\infos.txt", "{ fold \"..\\\\x\" fold \"\" fold \"C:\\\\x\" fold \"one\" }");
    Put("eng\\one\\infos.txt", InfoText("E", {{"a", "A", "", 1}}));
    Put("loc\\one\\infos.txt", InfoText("L", {{"a", "Ah", "", 0}}));
    // An empty name would lead back to the loc folder itself. This list would then be matched with
    // the English top list, which has no file entries, and lose its own.
    const std::string top = InfoText("Top", {{"one", "One", "", 1}});
    Put("loc\\infos.txt", top);
    Localize();
    EXPECT_EQ(At("x\\infos.txt"), outside);
    EXPECT_EQ(At("loc\\infos.txt"), top) << "an empty name is no sub-folder";
    EXPECT_EQ(At("loc\\one\\infos.txt"), BlockText("L", {{"a", "Ah", "", 1}}))
        << "the walk went on";
}

TEST_F(DemoTools, WithoutAnEnglishListNothingHappens)
{
    Put("loc\\one\\infos.txt", InfoText("L", {{"a", "Ah", "", 0}}));
    // No English folder exists at all. A missing top list is no error, unlike the missing list of
    // a named sub-folder, which raises KRErrBadParameter.
    EXPECT_EQ(ErrorOf([&] { Localize(); }), KRNoErr);
    EXPECT_EQ(At("loc\\one\\infos.txt"), InfoText("L", {{"a", "Ah", "", 0}}));
}

TEST_F(DemoTools, FlaggedScenesKeepWhatADemoNeedsInTheirOwnForm)
{
    Put("wiz\\infos.txt", InfoText("Top", {{"plain.scn", "", "", 1},
                                           {"packed.scn", "", "", 1},
                                           {"missing.scn", "", "", 1},
                                           {"kept.scn", "", "", 0},
                                           {"sub\\others.scn", "", "", 1}}));
    Put("wiz\\plain.scn", kScene);
    Put("wiz\\packed.scn", Gzipped(kScene));
    Put("wiz\\kept.scn", kScene);
    // Has none of the keys a demo keeps and no demo key either. What remains is the block with
    // demo 1, so the flag is added where it was missing and not only changed.
    Put("wiz\\sub\\others.scn", "3DC {\r\n\tname \"x\"\r\n\tobjs { a 1 }\r\n}\r\n");
    // A list of a sub-folder, reached by the walk.
    Put("wiz\\deep\\infos.txt", InfoText("Deep", {{"inner.scn", "", "", 1}}));
    Put("wiz\\deep\\inner.scn", kScene);
    Convert();
    EXPECT_EQ(At("wiz\\plain.scn"), kDemo);
    const std::string packed = At("wiz\\packed.scn");
    ASSERT_GE(packed.size(), 2u);
    // These two bytes open every gzip file, so the scene was written back compressed and not as
    // plain text.
    EXPECT_EQ(packed.substr(0, 2), "\x1F\x8B") << "compressed as it came";
    EXPECT_EQ(Gunzipped(packed), kDemo);
    EXPECT_EQ(At("wiz\\kept.scn"), kScene) << "not flagged";
    EXPECT_EQ(At("wiz\\sub\\others.scn"), "3DC {\r\ndemo 1\r\n}\r\n");
    EXPECT_EQ(At("wiz\\deep\\inner.scn"), kDemo);
    EXPECT_FALSE(FileAt(tmp / "wiz\\missing.scn")->Exists()) << "a missing file is passed over";

    // A converted file converts to the same bytes again.
    const auto once = TreeAt(Folder("wiz"));
    Convert();
    const auto twice = TreeAt(Folder("wiz"));
    for (const auto& entry : once) {
        const std::string& again = twice.at(entry.first);
        // The compressed scene is compared by its inflated content, so its packed bytes need not
        // be equal between the two runs.
        if (entry.first == "packed.scn")
            EXPECT_EQ(Gunzipped(again), kDemo);
        else
            EXPECT_EQ(again, entry.second) << entry.first;
    }
    EXPECT_EQ(once.size(), twice.size());
}

TEST_F(DemoTools, AFileNameThatLeadsOutOfTheWizardFolderTouchesNothing)
{
    Put("outside.scn", kScene);
    Put("wiz\\elsewhere.scn", kScene);
    // The names are taken from the folder of this list, wiz\sub. The first leads to outside.scn
    // beside wiz, the last to wiz\elsewhere.scn, and both scenes are flagged, so they would be
    // reduced if the names were followed.
    Put("wiz\\sub\\infos.txt", InfoText("Sub", {{"..\\..\\outside.scn", "", "", 1},
                                                {"/outside.scn", "", "", 1},
                                                {"..\\elsewhere.scn", "", "", 1}}));
    Convert();
    EXPECT_EQ(At("outside.scn"), kScene);
    EXPECT_EQ(At("wiz\\elsewhere.scn"), kScene)
        << "inside the wizard folder, yet outside the list's";
}

TEST_F(DemoTools, MalformedInputEndsTheCommandWithNothingWritten)
{
    struct Case {
        const char* what;
        std::string scene;
        std::string list;
        KRErr expected;
    };
    // A sound list for the cases where the scene is at fault. It flags a.scn first, so the error
    // comes up before b.scn has its turn.
    const std::string list = InfoText("Top", {{"a.scn", "", "", 1}, {"b.scn", "", "", 1}});
    // Input that ends too soon, in a string or in a block, gives KRErrEndOfFile; input of the
    // wrong shape gives KRErrBadFormat. The last case has a complete ten-byte gzip header, so it
    // is taken for compressed data and fails only while inflating.
    const Case cases[] = {
        {"a list without its brace", kScene, "file { fNam \"a.scn\" demo 1 } }", KRErrBadFormat},
        {"a scene with an unclosed string", "3DC {\r\n\tvers \"3\r\n}\r\n", list, KRErrEndOfFile},
        {"a scene block cut short", "3DC {\r\n\tvers 3\r\n", list, KRErrEndOfFile},
        {"a scene block without its brace", "3DC vers 3\r\n", list, KRErrBadFormat},
        {"compressed data that does not inflate",
         std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + std::string(40, '\xFF'), list,
         KRErrBadFormat},
    };
    for (const Case& c : cases) {
        Put("wiz\\infos.txt", c.list);
        Put("wiz\\a.scn", c.scene);
        Put("wiz\\b.scn", kScene);
        EXPECT_EQ(ErrorOf([&] { Convert(); }), c.expected) << c.what;
        EXPECT_EQ(At("wiz\\a.scn"), c.scene) << c.what;
        // This scene is sound and flagged, so its old bytes show that the converter stopped at the
        // error and did not go on to the next file.
        EXPECT_EQ(At("wiz\\b.scn"), kScene) << c.what << ": the walk ended";
        EXPECT_TRUE(TemporariesIn(TreeAt(Folder("wiz"))).empty()) << c.what;
    }
}

TEST_F(DemoTools, AWriteFailingAtAnyStepLeavesEachFileOldOrWhole)
{
    // Long enough for several windows of both streams.
    std::string scene = "3DC {\r\n\tprvw {\r\n";
    // The product modulo 10007 scatters the first number of each row, so the scene stays large
    // when compressed and the packed file also takes more than one write.
    for (int i = 0; i < 3000; ++i)
        scene += "\t\trow " + std::to_string(i * 7919 % 10007) + " " + std::to_string(i) + "\r\n";
    scene += "\t}\r\n\tobjs 3\r\n}\r\n";
    const std::vector<std::string> names = {"wiz\\plain.scn", "wiz\\packed.scn",
                                            "loc\\one\\infos.txt"};
    std::vector<Entry> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({"f" + std::to_string(i), "Name " + std::to_string(i),
                        "Comment number " + std::to_string(i), i % 2});
    // Restores all the input, since a run that fails at a late step may already have rewritten
    // some of the files.
    auto putOld = [&] {
        Put("wiz\\infos.txt", InfoText("W", {{"plain.scn", "", "", 1}, {"packed.scn", "", "", 1}}));
        Put("wiz\\plain.scn", scene);
        Put("wiz\\packed.scn", Gzipped(scene));
        Put("eng\\infos.txt", "{ fold \"one\" }");
        Put("eng\\one\\infos.txt", InfoText("E", many));
        Put("loc\\one\\infos.txt", InfoText("L", many));
    };
    auto runBoth = [&] {
        Convert();
        Localize();
    };
    putOld();
    std::vector<std::string> before, results;
    for (const std::string& name : names)
        before.push_back(At(name));
    // A run without failures counts the writes and opens, and these counts are the bounds of the
    // loops below. Its output is also the only new content a file may have later.
    uint32_t writes = 0, opens = 0;
    {
        KRFailingFileFactory clean;
        runBoth();
        writes = clean.MostWrites();
        opens = clean.MostOpens();
    }
    for (const std::string& name : names)
        results.push_back(At(name));
    // With fewer writes the loop would hardly reach a failure in the middle of a file, which is
    // what the long scene is for.
    ASSERT_GE(writes, 3u);
    // Kind 0 fails the write numbered at, kind 1 the open with that number.
    for (int kind = 0; kind < 2; ++kind) {
        const uint32_t steps = kind == 0 ? writes : opens;
        uint32_t failed = 0;
        for (uint32_t at = 1; at <= steps; ++at) {
            putOld();
            {
                // The factory ends with this block, so the checks below read the files without
                // failures. The two tools have separate try blocks, so the localizer runs even
                // when the converter has failed.
                KRFailingFileFactory factory;
                (kind == 0 ? factory.failWriteAt : factory.failOpenAt) = at;
                try {
                    Convert();
                } catch (const TKRException&) {
                    ++failed;
                }
                try {
                    Localize();
                } catch (const TKRException&) {
                    ++failed;
                }
            }
            // A file may be the old one or the finished one, never a mixture or a part. Which of
            // the two depends on the step that failed, so either is accepted.
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string now = At(names[i]);
                EXPECT_TRUE(now == before[i] || now == results[i])
                    << kind << " " << at << " " << names[i];
            }
            for (const char* folder : {"wiz", "loc"})
                EXPECT_TRUE(TemporariesIn(TreeAt(Folder(folder))).empty()) << kind << " " << at;
        }
        // Guards the loop itself: if the factory's failures never reached the tools, the checks
        // above would pass without testing anything.
        EXPECT_GE(failed, 2u) << "steps that failed a tool";
    }
}

} // namespace qmdemotoolstest
