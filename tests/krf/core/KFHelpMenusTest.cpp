// The utility, web and help menus: entries from 'STR#' 10011 and from a help folder
// beside a program placed in a temporary folder, the token files of the help folder,
// and what choosing an entry hands to the shell (recorded, never launched).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/KFHelpFiles.h"
#include "support/KFTestApplication.h"
#include "KRException.h"
#include "KRLocalizedFileName.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFRecordingShell.h"
#include "support/KRStringListBytes.h"

namespace {

using Items = std::vector<std::pair<std::string, int32_t>>;

std::string UrlOf(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return "file://" + path;
}

class HelpMenus : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KRNewFile(&program);
        ASSERT_TRUE(program);
        // The program file itself is not created by the fixture; its path is enough, because the
        // help folder is looked for beside it.
        program->SetPathName((tmp / "prog.exe").c_str(), false);
        KFSetApplicationFile(program);
    }
    void TearDown() override
    {
        // Both settings live outside the application object and would outlast the test. A suffix
        // left at "fr" would make a later test pick other files.
        KFSetApplicationFile(nullptr);
        KRSetLocalizationSuffix("");
        ApplicationTest::TearDown();
    }

    // A bar kept in memory with empty menus of the ids.
    void MakeBar(std::initializer_list<int16_t> ids)
    {
        // A test may call this twice, so the earlier bar is let go before its place is filled
        // again.
        bar = nullptr;
        TKRCountedPtrOut<KFMemoryMenuBar>(&bar).AdoptNew(new KFMemoryMenuBar(KFMainMenuBarKind));
        for (int16_t id : ids) {
            KFMemoryMenuBar::Menu menu;
            menu.id = id;
            bar->menus.push_back(menu);
        }
    }
    // Separators are listed with -2 instead of a command. An id the bar does not have gives an
    // empty list, just like a menu without items.
    Items ItemsOf(int16_t id)
    {
        Items items;
        for (const KFMemoryMenuBar::Menu& m : bar->menus)
            if (m.id == id)
                for (const KFMemoryMenuBar::Item& i : m.items)
                    items.push_back({i.text, i.separator ? -2 : i.command});
        return items;
    }

    // The web entries, the help folder's name and the alert texts 14 and 15.
    void Resources(const std::vector<std::string>* web, const char* helpFolder)
    {
        // A null argument leaves its list out of the file altogether, which is not the same as an
        // empty list.
        ResourceFileBuilder b;
        if (web)
            b.Add(FourCC("STR#"), 10011, KRStringListBytes(*web));
        if (helpFolder)
            b.Add(FourCC("STR#"), 10012, KRStringListBytes({helpFolder}));
        std::vector<std::string> alertTexts(15);
        // The texts are counted from 1, so index 13 is text 14. The ^0 is replaced by the name of
        // the file in question, as in "Missing g.htm".
        alertTexts[13] = "Missing ^0";
        alertTexts[14] = "Cannot open ^0";
        b.Add(FourCC("STR#"), 10005, KRStringListBytes(alertTexts));
        // Each newer file comes first in the chain.
        TKRResourceFile* file =
            KROpenResourceImage(tmp / ("app" + std::to_string(++fFiles) + ".rsrc"), b.Build());
        ASSERT_NE(file, nullptr);
        app->SetResourceFiles(file);
    }

    // Beta and Alpha listed (and a folder that is missing), Gamma, Evil and Delta (no
    // info file) only walked, a loose file that is no folder.
    void MakeHelpTree()
    {
        // A null content makes a folder, and each folder stands before the things inside it. The
        // target of Evil climbs twice, from Help\Evil past Help, and so names the evil.exe beside
        // the program. The text files mix line breaks and spaces, bare and quoted values, and an
        // unknown block, all of which the reader must accept.
        ASSERT_TRUE(KRMakeTree(
            tmp.Path(),
            {{"Help", nullptr},
             {"Help\\help.txt", "{\r\n Fold Beta\r\n Fold \\Alpha\r\n Fold Missing\r\n}\r\n"},
             {"Help\\Alpha", nullptr},
             {"Help\\Alpha\\infos.txt", "{\r\n Name Alpha\r\n File a.html\r\n}\r\n"},
             {"Help\\Alpha\\a.html", "<html/>"},
             {"Help\\Beta", nullptr},
             {"Help\\Beta\\infos.txt", "{ Name \"Beta guide\" Skip { x 1 } File b.HTML }"},
             {"Help\\Beta\\b.HTML", "<html/>"},
             {"Help\\Gamma", nullptr},
             {"Help\\Gamma\\infos.txt", "{ Name Gamma File g.htm }"},
             {"Help\\Gamma\\g.htm", "<html/>"},
             {"Help\\Delta", nullptr},
             {"Help\\Delta\\readme.txt", "no info file here"},
             {"Help\\Evil", nullptr},
             {"Help\\Evil\\infos.txt", "{ Name Evil File ..\\..\\evil.exe }"},
             {"Help\\loose.txt", "{ Name Loose File x.html }"},
             {"evil.exe", "MZ"}}));
    }

    TKRCountedPtr<IKRFile> program;
    TKRCountedPtr<KFMemoryMenuBar> bar;
    // Members of a fixture are built before SetUp and destroyed after TearDown, so the recorder
    // stands in for the shell during the whole test.
    KFRecordingShell shell;
    KFRecordingAlertPresenter alerts;

private:
    int fFiles = 0;
};

TEST(MenuEntries, TextAndTargetAreSplitAtTheLastBraces)
{
    struct Case {
        const char* entry;
        const char* text;
        bool hasTarget;
        const char* target;
    } cases[] = {
        {"Home{}http://example.com/", "Home", true, "http://example.com/"},
        {"Plain entry", "Plain entry", false, ""},
        {"Set {a}{}mailto:x@example.com", "Set {a}", true, "mailto:x@example.com"},
        {"Title only{}", "Title only", true, ""},
        {"No open}target", "No open}target", true, "target"},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const TKRDynamicString entry(c.entry);
        EXPECT_EQ(KFText(KFGetMenuEntryText(entry)), c.text);
        // The variable starts with a known word, so the check can tell an untouched result from
        // one that was set to empty.
        TKRDynamicString target("unchanged");
        EXPECT_EQ(KFGetMenuEntryTarget(entry, target), c.hasTarget);
        EXPECT_EQ(KFText(target), c.hasTarget ? c.target : "unchanged");
    }
}

TEST(MenuEntries, APathLiesInsideTheFolderOnlyAfterDotsAreApplied)
{
    // The dots are worked out before the comparison. Topic\..\..\evil.exe comes to C:\app\evil.exe
    // and is outside, while Help\..\Help\a.html leaves the folder, returns and is inside. Letter
    // case makes no difference, forward slashes count as separators, and the folder itself does
    // not lie inside itself.
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"C:\\app\\Help\\Topic\\a.html", true},
        {"c:\\APP\\help\\Topic\\a.html", true},
        {"C:\\app\\Help\\Topic\\..\\b.html", true},
        {"C:\\app\\Help\\.\\x\\.\\b.html", true},
        {"C:\\app\\Help\\Topic\\..\\..\\evil.exe", false},
        {"C:\\app\\Help\\..\\Help\\a.html", true},
        {"C:\\app\\Helper\\a.html", false},
        {"C:\\app\\Help", false},
        {"C:\\app\\Help\\", false},
        {"C:\\app\\Help\\..\\..\\..\\..\\x", false},
        {"D:\\app\\Help\\a.html", false},
        {"C:/app/Help/Topic/a.html", true},
    };
    const TKRDynamicString folder("C:\\app\\Help\\");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KFIsPathInsideFolder(TKRDynamicString(c.path), folder), c.inside);
    }
    // An empty folder contains nothing; otherwise it would be the beginning of every path.
    EXPECT_FALSE(KFIsPathInsideFolder(TKRDynamicString("C:\\app\\Help\\a"), TKRDynamicString("")));
}

// ---- the web menu

TEST_F(HelpMenus, WebEntriesShowTheirTitleAndOpenOnlyWebAndMailAddresses)
{
    // Each entry gets its item, whether or not it can be opened. The decision falls when the item
    // is chosen: http, https and mailto addresses go on in any letter case and unchanged, while
    // file addresses, paths and command lines stop there.
    struct Case {
        const char* entry;
        const char* shown;
        const char* opened; // null: nothing reaches the shell
    } cases[] = {
        {"Home page{}http://example.com/a?b=1", "Home page", "http://example.com/a?b=1"},
        {"Plain entry", "Plain entry", nullptr},
        {"Write to us{}mailto:help@example.com", "Write to us", "mailto:help@example.com"},
        {"Secure{}HTTPS://example.com/", "Secure", "HTTPS://example.com/"},
        {"Local{}file:///C:/Windows/notepad.exe", "Local", nullptr},
        {"Program{}C:\\Windows\\notepad.exe", "Program", nullptr},
        {"Command{}cmd /c del x", "Command", nullptr},
        {"Braces {x}{}http://example.com/x", "Braces {x}", "http://example.com/x"},
        {"No target{}", "No target", nullptr},
    };
    std::vector<std::string> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    Resources(&entries, nullptr);
    MakeBar({10001});
    app->BuildWebMenu(bar);

    Items expected;
    // The commands are numbered from 1900 in the order of the list, without gaps for entries that
    // open nothing.
    for (size_t i = 0; i < entries.size(); ++i)
        expected.push_back({cases[i].shown, 1900 + static_cast<int32_t>(i)});
    EXPECT_EQ(ItemsOf(10001), expected);
    EXPECT_EQ(app->fNextWebCommand, 1900 + entries.size());

    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].entry);
        // The requests of the previous entry are dropped, so the counts below belong to this entry
        // alone.
        shell.Clear();
        app->OpenWebMenuEntry(1900 + static_cast<int32_t>(i));
        if (!cases[i].opened) {
            EXPECT_TRUE(shell.Requests().empty());
            continue;
        }
        ASSERT_EQ(shell.Requests().size(), 1u);
        EXPECT_EQ(shell.Requests()[0].kind, KFShellOpenText);
        EXPECT_EQ(shell.Requests()[0].text, cases[i].opened);
    }
    EXPECT_TRUE(alerts.alerts.empty()) << "a failing shell is not reported";
}

TEST_F(HelpMenus, TheHundredAndFirstWebEntryGetsNoItem)
{
    std::vector<std::string> entries;
    // The names run from Site 0 to Site 100, one more than the menu takes.
    for (int i = 0; i < 101; ++i)
        entries.push_back("Site " + std::to_string(i) + "{}http://example.com/" +
                          std::to_string(i));
    Resources(&entries, nullptr);
    MakeBar({10001});
    app->BuildWebMenu(bar);
    const Items items = ItemsOf(10001);
    // The size is asserted because back() needs at least one item.
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items.back(), std::make_pair(std::string("Site 99"), 1999));
    // The web commands end at 1999. The help commands start at 2000, so one more web item would
    // share its number with the first help entry.
    EXPECT_EQ(app->fNextWebCommand, 2000);

    // The commands reach the entries through the application's command handling.
    EXPECT_TRUE(app->DoCommand(1999));
    EXPECT_TRUE(app->DoCommand(1900));
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].text, "http://example.com/99");
    EXPECT_EQ(shell.Requests()[1].text, "http://example.com/0");
    // 2000 is no web command: the entry without an item is never chosen.
    shell.Clear();
    app->DoCommand(2000);
    // This is the number just below the first web command; together with 2000 it tests both ends
    // of the range.
    app->OpenWebMenuEntry(1899);
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(HelpMenus, WithoutTheListOrTheMenuTheWebMenuGetsNothing)
{
    Resources(nullptr, nullptr);
    MakeBar({10001});
    app->BuildWebMenu(bar);
    EXPECT_TRUE(ItemsOf(10001).empty());
    // With no list the next command stays at its starting value, and choosing the first number
    // hands nothing to the shell.
    EXPECT_EQ(app->fNextWebCommand, 1900);
    app->OpenWebMenuEntry(1900);
    EXPECT_TRUE(shell.Requests().empty());

    const std::vector<std::string> entries = {"Home{}http://example.com/"};
    Resources(&entries, nullptr);
    // This time the list is there and the menu is missing: the bar has the help menu's id and not
    // 10001.
    MakeBar({10002});
    app->BuildWebMenu(bar);
    EXPECT_TRUE(ItemsOf(10002).empty());
    EXPECT_EQ(app->fNextWebCommand, 1900) << "no menu 10001: the commands stay unused";
}

TEST_F(HelpMenus, TheUtilityMenuGetsNothingWithoutAFrameworkMenu)
{
    Resources(nullptr, nullptr);
    MakeBar({10000});
    app->BuildUtilityMenu(bar);
    EXPECT_TRUE(ItemsOf(10000).empty());
    // The menu is there but stays empty, and the commands stay at their start, 1800.
    EXPECT_EQ(app->fNextUtilityCommand, 1800);
}

// ---- the help menu

TEST_F(HelpMenus, ListedFoldersComeFirstAndTheWalkAddsTheRestOnce)
{
    MakeHelpTree();
    Resources(nullptr, "Help");
    const TKRClassArray<TKRDynamicString>& entries = app->GetHelpEntries();
    std::vector<std::string> found;
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        found.push_back(KFText(entries[i]));
    // Of the folders, Beta and Alpha come from the list, and Gamma and Evil from the walk. Missing
    // does not exist, Delta has no info file, and loose.txt is no folder. The two listed ones are
    // met again by the walk but must not appear twice.
    ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
    // An entry has the form of a web entry: the title, a pair of braces, then a colon and the path
    // from the program's folder. Beta comes before Alpha because help.txt lists it first.
    EXPECT_EQ(found[0], "Beta guide{}:Help\\Beta\\b.HTML");
    EXPECT_EQ(found[1], "Alpha{}:Help\\Alpha\\a.html");
    // The rest in the folder's order.
    std::vector<std::string> rest(found.begin() + 2, found.end());
    // The order in which a folder is walked depends on the file system, so these two are sorted
    // before they are compared.
    std::sort(rest.begin(), rest.end());
    // The entry of Evil is collected with its dots in place. Where it leads is judged when it is
    // opened, which a later test covers.
    EXPECT_EQ(rest, std::vector<std::string>(
                        {"Evil{}:Help\\Evil\\..\\..\\evil.exe", "Gamma{}:Help\\Gamma\\g.htm"}));
    // The mark makes later calls return the collected list instead of reading the folder again, as
    // the end of this test shows.
    EXPECT_EQ(app->fHelpEntriesLoaded, 1);

    MakeBar({10002});
    app->BuildHelpMenu(bar);
    const Items items = ItemsOf(10002);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], std::make_pair(std::string("Beta guide"), 2000));
    EXPECT_EQ(items[1], std::make_pair(std::string("Alpha"), 2001));
    // Four items take 2000 to 2003.
    EXPECT_EQ(app->fNextHelpCommand, 2004);

    // Collected once: a new topic is not seen until the next run.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Help\\Zeta", nullptr},
                                        {"Help\\Zeta\\infos.txt", "{ Name Zeta File z.html }"}}));
    EXPECT_EQ(app->GetHelpEntries().GetCount(), 4u);
}

TEST_F(HelpMenus, HtmlOfEitherCaseOpensByItsAddressOtherDocumentsLaunch)
{
    MakeHelpTree();
    Resources(nullptr, "Help");
    MakeBar({10002});
    app->BuildHelpMenu(bar);
    const std::string help = tmp / "Help\\";

    // The first entry goes through the command handling and the second straight to OpenHelp; both
    // must end in the same kind of request.
    EXPECT_TRUE(app->DoCommand(2000)); // Beta, b.HTML
    app->OpenHelp(2001);               // Alpha, a.html
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].kind, KFShellOpenText);
    EXPECT_EQ(shell.Requests()[0].text, UrlOf(help + "Beta\\b.HTML"));
    EXPECT_EQ(shell.Requests()[1].kind, KFShellOpenText);
    EXPECT_EQ(shell.Requests()[1].text, UrlOf(help + "Alpha\\a.html"));

    // Gamma comes from the walk, so its number may be 2002 or 2003. It is found by its text.
    int32_t gamma = -1;
    for (const auto& item : ItemsOf(10002))
        if (item.first == "Gamma")
            gamma = item.second;
    ASSERT_NE(gamma, -1);
    shell.Clear();
    app->OpenHelp(gamma);
    ASSERT_EQ(shell.Requests().size(), 1u);
    // An .htm file is not treated as .html: the shell gets the plain path to launch and not an
    // address.
    EXPECT_EQ(shell.Requests()[0].kind, KFShellLaunchFile);
    EXPECT_EQ(shell.Requests()[0].text, help + "Gamma\\g.htm");
    EXPECT_TRUE(alerts.alerts.empty());

    // The next launch is made to fail, so that the alert with text 15 appears. It names the file
    // without its folder.
    shell.Script({KRErrNoAssociation});
    app->OpenHelp(gamma);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Cannot open g.htm");

    ASSERT_TRUE(DeleteFileA((help + "Gamma\\g.htm").c_str()));
    shell.Clear();
    app->OpenHelp(gamma);
    // The missing file is noticed before the shell is asked, so there is an alert but no request.
    EXPECT_TRUE(shell.Requests().empty());
    ASSERT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts[1].message, "Missing g.htm");

    shell.Clear();
    // The two numbers lie just outside the range, one past the last entry and one before the
    // first. Both are ignored without an alert.
    app->OpenHelp(2004);
    app->OpenHelp(1999);
    EXPECT_TRUE(shell.Requests().empty());
    EXPECT_EQ(alerts.alerts.size(), 2u);
}

TEST_F(HelpMenus, AHelpDocumentOutsideTheHelpFolderIsNeverOpened)
{
    MakeHelpTree();
    Resources(nullptr, "Help");
    MakeBar({10002});
    app->BuildHelpMenu(bar);
    int32_t evil = -1;
    for (const auto& item : ItemsOf(10002))
        if (item.first == "Evil")
            evil = item.second;
    ASSERT_NE(evil, -1);
    // The target has to exist. Otherwise the missing file alone could explain why nothing is
    // opened.
    ASSERT_TRUE(KRReadWholeFile(tmp / "evil.exe") == "MZ") << "the file it aims at is there";
    app->OpenHelp(evil);
    // The refusal is silent: neither a request nor an alert, although the entry stands in the
    // menu.
    EXPECT_TRUE(shell.Requests().empty());
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(HelpMenus, WithoutTheHelpListTheMenuStaysEmptyAndIsAskedAgain)
{
    MakeHelpTree();
    Resources(nullptr, nullptr);
    MakeBar({10002});
    app->BuildHelpMenu(bar);
    EXPECT_TRUE(ItemsOf(10002).empty());
    EXPECT_EQ(app->fNextHelpCommand, 2000);
    // A missing list is not remembered as an empty result. The mark stays at 0, so the next call
    // looks again.
    EXPECT_EQ(app->fHelpEntriesLoaded, 0);
    app->OpenHelp(2000);
    EXPECT_TRUE(shell.Requests().empty());

    Resources(nullptr, "Help");
    EXPECT_EQ(app->GetHelpEntries().GetCount(), 4u) << "asked again once the list is there";
}

TEST_F(HelpMenus, TheLanguageVariantsOfTheFolderAndTheInfoFileAreTaken)
{
    // The folder's variant has a space before the suffix, "Help fr", and the info file's has none,
    // "infosfr.txt". Topic has both info files and must give the French one; Other has the plain
    // one alone and falls back to it. Nothing from the plain Help folder may be mixed in. There is
    // no help.txt, so the entries come from the walk.
    ASSERT_TRUE(
        KRMakeTree(tmp.Path(), {{"Help", nullptr},
                                {"Help\\Topic", nullptr},
                                {"Help\\Topic\\infos.txt", "{ Name English File e.html }"},
                                {"Help fr", nullptr},
                                {"Help fr\\Topic", nullptr},
                                {"Help fr\\Topic\\infos.txt", "{ Name Plain File p.html }"},
                                {"Help fr\\Topic\\infosfr.txt", "{ Name Francais File f.html }"},
                                {"Help fr\\Other", nullptr},
                                {"Help fr\\Other\\infos.txt", "{ Name Other File o.html }"}}));
    // The suffix has to be set before the entries are first asked for, because they are collected
    // once.
    KRSetLocalizationSuffix("fr");
    Resources(nullptr, "Help");
    const TKRClassArray<TKRDynamicString>& entries = app->GetHelpEntries();
    std::vector<std::string> found;
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        found.push_back(KFText(entries[i]));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<std::string>(
                         {"Francais{}:Help fr\\Topic\\f.html", "Other{}:Help fr\\Other\\o.html"}));
}

// ---- the help files

TEST_F(HelpMenus, FoldValuesGetOneLeadingSeparatorAndOtherKeysAreSkipped)
{
    // Alpha gets a separator in front, while \Beta keeps the one it has. The quotes around Gamma
    // Delta are dropped and the space inside stays. The Fold within the Skip block belongs to that
    // block and is passed over with it.
    ASSERT_TRUE(KRMakeTree(
        tmp.Path(), {{"help.txt", "{\r\n Fold Alpha\r\n Name Ignored\r\n Fold \\Beta\r\n"
                                  " Skip { Fold Inner }\r\n Fold \"Gamma Delta\"\r\n}\r\n"}}));
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName((tmp / "help.txt").c_str(), false);
    TKRClassArray<TKRDynamicString> list;
    ASSERT_TRUE(KFReadHelpFolderList(file, list));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(KFText(list[i]));
    EXPECT_EQ(names, std::vector<std::string>({"\\Alpha", "\\Beta", "\\Gamma Delta"}));

    TKRDynamicString entry("unchanged");
    file->SetPathName((tmp / "missing.txt").c_str(), false);
    // A missing file is an ordinary answer and gives false. Errors are raised for files that are
    // there but cannot be understood, as the test of malformed files shows.
    EXPECT_FALSE(KFReadHelpFolderList(file, list));
    EXPECT_FALSE(KFReadHelpInfo(file, TKRDynamicString(":Help\\T\\"), entry));
    EXPECT_EQ(KFText(entry), "unchanged");
}

TEST_F(HelpMenus, InfoFilesKeepTheLastNameAndFile)
{
    // When a key is repeated the last value counts, so two names and two files give Two and
    // b.html. Neither key is required: without a name the entry begins with the braces, and an
    // empty block gives just the folder's path.
    struct Case {
        const char* text;
        const char* entry;
    } cases[] = {
        {"{ Name One File a.html }", "One{}:H\\T\\a.html"},
        {"{ Name One Name Two File a.html File b.html }", "Two{}:H\\T\\b.html"},
        {"{ File a.html }", "{}:H\\T\\a.html"},
        {"{ }", "{}:H\\T\\"},
    };
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName((tmp / "infos.txt").c_str(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same path is written anew for each case, while the file object stays the same.
        ASSERT_TRUE(KRWriteWholeFile(tmp / "infos.txt", c.text));
        TKRDynamicString entry;
        ASSERT_TRUE(KFReadHelpInfo(file, TKRDynamicString(":H\\T\\"), entry));
        EXPECT_EQ(KFText(entry), c.entry);
    }
}

TEST_F(HelpMenus, MalformedHelpFilesRaise)
{
    TKRClassArray<TKRDynamicString> list;
    TKRDynamicString entry;
    // The exception is caught by hand where its code matters; EXPECT_THROW would check the type
    // alone.
    try {
        KFReadHelpFolderList(nullptr, list);
        ADD_FAILURE() << "a null file must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    EXPECT_THROW(KFReadHelpInfo(nullptr, TKRDynamicString(""), entry), TKRException);

    const char* malformed[] = {
        "Fold Alpha",       // no block
        "{ Fold Alpha",     // the file ends inside the block
        "{ Fold",           // a key without its value
        "",                 // nothing at all
        "{ Fold \"Alpha }", // an open quote
    };
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName((tmp / "bad.txt").c_str(), false);
    // Each text goes through both readers, since both must refuse what breaks the common form of a
    // block with keys and values.
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(KRWriteWholeFile(tmp / "bad.txt", text));
        try {
            KFReadHelpFolderList(file, list);
            ADD_FAILURE() << "malformed token text must raise";
        } catch (const TKRException& e) {
            // The exact code is left open here; it just must not claim success.
            EXPECT_NE(e.GetCode(), KRNoErr);
        }
        EXPECT_THROW(KFReadHelpInfo(file, TKRDynamicString(""), entry), TKRException);
    }

    // A name that is there but cannot be read as a file.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"folder.txt", nullptr}}));
    // The name exists but belongs to a folder. It is therefore not treated as a missing file,
    // which would give false, and the failed open raises KRErrBadFormat.
    file->SetPathName((tmp / "folder.txt").c_str(), false);
    try {
        KFReadHelpFolderList(file, list);
        ADD_FAILURE() << "a file that cannot be opened must raise";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }

    // Through the menu: the help menu's construction sees the error.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"Help", nullptr}, {"Help\\help.txt", "{ Fold"}}));
    Resources(nullptr, "Help");
    // The error passes through GetHelpEntries to the caller and is not turned into an empty list.
    EXPECT_THROW(app->GetHelpEntries(), TKRException);
}

} // namespace
