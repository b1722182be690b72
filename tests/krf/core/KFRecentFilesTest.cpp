// The recent-files list and its items above Quit: order and duplicates, the length
// of the list, shortened paths, the rebuilt items with their separator, and opening
// an item through the deferred open action.
#include <gtest/gtest.h>

#include "support/KFDocumentTestSupport.h"
#include "menus/KFMenu.h"
#include "core/KFStandardActions.h"
#include "KRStreamBased.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "support/KFRecordingAlertPresenter.h"

namespace {

// The menu's id, not its place in the bar: the tests find the same menu as menus[0].
constexpr int16_t kFileMenu = 1;

// Works on the application's own list through Add and Paths, and on the menu through
// UpdateRecentFilesMenu. Adding or removing just marks the menu dirty; its items change when a
// test calls the update.
class RecentFiles : public DocumentTest {
protected:
    void Add(const std::string& path, uint32_t type = kText)
    {
        app->AddRecentFile(FileAt(path), type);
    }
    // Index 0 is the file added last, so the paths come out newest first.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (uint32_t k = 0; k < app->CountRecentFiles(); ++k) {
            TKRDynamicString path;
            app->GetRecentFile(k)->file->GetPathName(path);
            paths.push_back(KFText(path));
        }
        return paths;
    }
};

TEST_F(RecentFiles, AFileAlreadyListedMovesToTheFrontAlsoInAnotherLetterCase)
{
    Add("C:\\Work\\a.txt");
    // The number is 'NOTE' as four ASCII bytes. A type unlike the default shows below that the
    // type moves with its path.
    Add("C:\\Work\\b.txt", 0x4E4F5445);
    Add("c:\\work\\A.TXT");
    // Two entries after three calls: the comparison ignores case, and the spelling given last is
    // the one kept.
    EXPECT_EQ(Paths(), std::vector<std::string>({"c:\\work\\A.TXT", "C:\\Work\\b.txt"}));
    EXPECT_EQ(app->GetRecentFile(1)->fileType, 0x4E4F5445u);
    EXPECT_TRUE(app->fRecentMenuDirty);

    // The calls to Add have set the flag, so it is cleared to see what the removal does by itself.
    app->fRecentMenuDirty = 0;
    app->RemoveRecentFile(FileAt("C:\\WORK\\B.txt"));
    EXPECT_EQ(Paths(), std::vector<std::string>({"c:\\work\\A.TXT"}));
    EXPECT_TRUE(app->fRecentMenuDirty);
    app->fRecentMenuDirty = 0;
    app->RemoveRecentFile(FileAt("C:\\Work\\none.txt"));
    EXPECT_FALSE(app->fRecentMenuDirty) << "nothing removed, nothing to rebuild";
}

TEST_F(RecentFiles, TheEleventhDistinctFileDropsTheOldest)
{
    for (int k = 1; k <= 11; ++k)
        Add("C:\\f" + std::to_string(k) + ".txt");
    ASSERT_EQ(app->CountRecentFiles(), 10u);
    // Ten places for eleven files: f11 stands in front, f2 at the end, and f1 is gone.
    EXPECT_EQ(Paths().front(), "C:\\f11.txt");
    EXPECT_EQ(Paths().back(), "C:\\f2.txt");
}

TEST_F(RecentFiles, LongPathsKeepTheirStartDotsAndEnd)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    // With a limit of 30, the second path keeps as many whole folders from the end as fit:
    // C:\...\Projects\report.txt has 26 characters, and \Documents would make it 36. In the third
    // the folder itself is too long and drops out. In the last even the file name does not fit, so
    // it is cut from its start to give exactly 30.
    const Case cases[] = {
        {"C:\\short\\file.txt", "C:\\short\\file.txt"},
        {"C:\\Users\\someone\\Documents\\Projects\\report.txt", "C:\\...\\Projects\\report.txt"},
        {"C:\\abcdefghijklmnopqrstuvw\\x.txt", "C:\\...\\x.txt"},
        {"C:\\folder\\averyveryverylongfilenamethatistoolong.txt",
         "C:\\...ilenamethatistoolong.txt"},
    };
    for (const Case& c : cases) {
        TKRDynamicString text(c.path);
        KFShortenPath(text, 30);
        EXPECT_EQ(KFText(text), c.shown) << c.path;
        EXPECT_LE(text.GetByteLength(), 30u) << c.path;
    }
}

TEST_F(RecentFiles, TheItemsStandAboveQuitClosedByASeparatorAndAreEnabled)
{
    // The recent files go in front of Quit, so Save stays above them as "item 1030" and Quit moves
    // down as "item 1036".
    KFInstalledMemoryBar menus(
        {KFInstalledMemoryBar::MenuOf(kFileMenu, {KFSaveCommand, KFQuitCommand})});
    // Reads the items anew at every call, because each update inserts or removes some.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& item : menus.bar->menus[0].items)
            out.push_back(item.text);
        return out;
    };
    app->UpdateRecentFilesMenu();
    EXPECT_EQ(texts(), std::vector<std::string>({"item 1030", "item 1036"}))
        << "an empty list adds no separator";
    // Position 1 is where Quit stands now and where the first recent file would go.
    EXPECT_EQ(app->fFirstRecentItem, 1);

    Add("C:\\a.txt");
    Add("C:\\Users\\someone\\Documents\\Projects\\report.txt");
    KRRefreshAllItemStates();
    app->UpdateRecentFilesMenu();
    EXPECT_EQ(texts(), std::vector<std::string>({"item 1030", "C:\\...\\Projects\\report.txt",
                                                 "C:\\a.txt", "-", "item 1036"}));
    const auto& items = menus.bar->menus[0].items;
    // No refresh of the item states follows the update here, so the new items have to be enabled
    // by the time it returns.
    EXPECT_TRUE(items[1].enabled);
    EXPECT_TRUE(items[2].enabled);

    // Already listed, so it just changes places. The update has to take out the old items and
    // their separator before adding the new ones, or the menu would grow each time.
    Add("C:\\a.txt");
    app->UpdateRecentFilesMenu();
    EXPECT_EQ(texts(),
              std::vector<std::string>(
                  {"item 1030", "C:\\a.txt", "C:\\...\\Projects\\report.txt", "-", "item 1036"}))
        << "rebuilt in place";

    app->RemoveRecentFile(FileAt("C:\\a.txt"));
    app->RemoveRecentFile(FileAt("C:\\Users\\someone\\Documents\\Projects\\report.txt"));
    app->UpdateRecentFilesMenu();
    // With the last file the separator goes too, and the menu is back to its first form.
    EXPECT_EQ(texts(), std::vector<std::string>({"item 1030", "item 1036"}));
}

TEST_F(RecentFiles, ChoosingAnItemPostsAnOpenAndOnlyItsOwnItemsCount)
{
    // Quit is alone in the first menu, so the recent files start at position 0. The second menu
    // has an item at that position as well, which must not be taken for one.
    KFInstalledMemoryBar menus({KFInstalledMemoryBar::MenuOf(kFileMenu, {KFQuitCommand}),
                                KFInstalledMemoryBar::MenuOf(2, {5000, 5001, 5002})});
    // A real file this time, since the test goes on to open it.
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", kSignature + "text\r\n"));
    Add(tmp / "R.txt", 0x4E4F5445);
    app->UpdateRecentFilesMenu();
    ASSERT_EQ(app->fFirstRecentItem, 0);

    EXPECT_FALSE(app->OpenRecentFile(2, 0)) << "another menu";
    // One file is listed, at position 0; position 1 already holds the separator.
    EXPECT_FALSE(app->OpenRecentFile(kFileMenu, 1)) << "the separator, past the list";
    EXPECT_EQ(app->CountDeferredActions(), 0u);

    // Choosing the item opens nothing yet. It leaves an action in the queue, and the document
    // appears when RunDeferredActions runs it.
    EXPECT_TRUE(app->DoCommand(KRGetItemCommand(kFileMenu, 0)));
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    auto* open = dynamic_cast<TKFOpenDocAction*>(app->GetDeferredAction(0));
    // The cast gives null for any other kind of action, so this stops the test before open is
    // used.
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetCommand(), KFReopenRecentCommand);
    EXPECT_EQ(open->GetFileType(), 0x4E4F5445u);
    EXPECT_FALSE(open->GetOpenFlag()) << "not as a copy";
    app->keep = &held;
    app->RunDeferredActions();
    ASSERT_EQ(KFCountDocuments(), 1u);
    EXPECT_EQ(app->kinds, std::vector<int32_t>({KFReopenRecentCommand}));
    app->keep = nullptr;
}

// On a framework bar a recent item has no command of its own: it answers the core's
// item command, never a real command number (position 7 of menu 4 is not Close).
TEST_F(RecentFiles, OnAFrameworkBarAChosenRecentFileOpens)
{
    constexpr int16_t kMenu = 4;
    TKRCountedPtr<TKFMenuBar> bar;
    TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
    TKRMenuItemInfo file;
    file.name.SetCString("File");
    file.menuId = kMenu;
    TKRCountedPtr<TKFMenu> menu;
    TKFMenuBar::CreateFromItem(file, menu);
    // Seven plain entries, commands 5100 to 5106, then Quit at position 7. The recent file takes
    // that position and pushes Quit down.
    for (int32_t i = 0; i < 8; ++i) {
        TKRMenuItemInfo item;
        item.name.SetCString("entry");
        item.command = i == 7 ? KFQuitCommand : 5100 + i;
        TKRCountedPtr<TKFMenu> made;
        TKFMenuBar::CreateFromItem(item, made);
        menu->AppendItem(made);
    }
    bar->AppendItem(menu);
    // From here on the application's update works on this bar, so the bar must be in place before
    // UpdateRecentFilesMenu is called.
    KRSetMainMenuBar(bar);
    ASSERT_TRUE(KRWriteWholeFile(tmp / "R.txt", kSignature + "text\r\n"));
    Add(tmp / "R.txt");
    app->UpdateRecentFilesMenu();
    ASSERT_EQ(app->fFirstRecentItem, 7);
    TKRCountedPtr<TKFMenu> recent;
    menu->GetItem(7, recent);
    // Menu 4 and position 7 can be read off the number: 0x8000 + 4 * 0x100 + 7 = 0x8407.
    EXPECT_EQ(recent->GetCommand(), 0x8407);
    EXPECT_TRUE(recent->IsEnabled());

    recent->PostMenuAction(true);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    app->keep = &held;
    app->RunDeferredActions(); // the menu action posts the open
    // The open was posted while the first run was under way, so it takes a second run to carry it
    // out.
    app->RunDeferredActions();
    EXPECT_EQ(KFCountDocuments(), 1u);
    EXPECT_EQ(app->kinds, std::vector<int32_t>({KFReopenRecentCommand}));
    // Quit stood at position 7 before the file was inserted, so an item looked up by its old place
    // would have ended the program.
    EXPECT_FALSE(app->fQuitRequested);
    app->keep = nullptr;
    // The main bar was set for the whole process and would otherwise stay for later tests.
    KRShutDownMenuBars();
}

TEST_F(RecentFiles, OpeningADeletedFileTakesItOffTheList)
{
    KFRecordingAlertPresenter alerts;
    Add(tmp / "gone.txt");
    // This file does not exist either, yet it stays on the list: an entry goes when opening it
    // fails, not because its file is missing.
    Add(tmp / "kept.txt");
    TKRCountedPtr<TKFDocument> document;
    try {
        app->OpenDocument(document, KFReopenRecentCommand, FileAt(tmp / "gone.txt"), kText, true,
                          false);
        ADD_FAILURE() << "a deleted file opened";
    } catch (const TKRException& e) {
        // The caller still gets the error; taking the entry off the list does not replace it.
        EXPECT_EQ(e.GetCode(), KRErrFileNotFound);
    }
    EXPECT_EQ(Paths(), std::vector<std::string>({tmp / "kept.txt"}));
}

// The record as a block: the path quoted under 'LstN', the type under 'Lstf'; read
// back it names the same path, also of a file that does not exist.
TEST_F(RecentFiles, ARecordWritesItsPathAndTypeAndReadsBackAFileThatIsGone)
{
    TKFApplication::LastOpenedFileInfo written(FileAt("C:\\Gone\\notes 1.txt"), 0x4E4F5445);
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(written, out, 0x4C737449); // 'LstI'
    const std::string text(reinterpret_cast<const char*>(out.GetStart()),
                           static_cast<size_t>(out.GetOffset()));
    // Backslashes are escaped inside the quotes; lines end in CR LF.
    EXPECT_EQ(text, "LstI {\r\nLstN \"C:\\\\Gone\\\\notes 1.txt\"\r\nLstf NOTE\r\n}\r\n");

    // Starts with no file and type 0, so whatever is found afterwards came from the text.
    TKFApplication::LastOpenedFileInfo read(nullptr, 0);
    TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
    KRReadStreamBasedToken(read, in);
    // Stops the test here if no path was read, since the lines below use the file.
    ASSERT_NE(read.file, nullptr);
    TKRDynamicString back;
    read.file->GetPathName(back);
    EXPECT_EQ(KFText(back), "C:\\Gone\\notes 1.txt");
    EXPECT_EQ(read.fileType, 0x4E4F5445u);
    // The record was read without looking for the file on disk, so a path that is gone keeps its
    // place.
    EXPECT_FALSE(read.file->Exists());
}

} // namespace
