// Resource-file documents: opening read-write and read-only (also after the lock
// question), a file that is none, the tree and the lists it fills, the placement of the
// windows, the enabling table, opening resources by keys and modifiers, and an editor
// closing on a resource that was never saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileInfo.h"
#include "controls/KFStaticTextPart.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "parts/KFImagePart.h"
#include "support/KRScriptedInput.h"
#include "support/RecordTestSupport.h"
#include "windows/KFDesktopWindow.h"

#include "QMDocumentTestSupport.h"

namespace qmdocumenttest {

using namespace qmtest;
using records::Code;

// The five resources go in out of order by type and by id, so a test can tell a sorted list from
// one in file order. Of "abcd", id 3 has three bytes, id 1 has a name and one byte, and id 2 is
// empty.
ResourceFileBuilder ThreeTypes()
{
    ResourceFileBuilder b;
    b.Add(Code("STR#"), 128, {0, 0});
    b.Add(Code("ABCE"), 5, {1});
    b.Add(Code("abcd"), 3, {1, 2, 3});
    b.AddNamed(Code("abcd"), 1, "first", {9});
    b.Add(Code("abcd"), 2, {});
    return b;
}

// Built from the byte length, so a zero byte within the string does not cut the text short.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Reads the file's info, changes the read-only flag and writes the whole record back, so the other
// fields keep their values. An ASSERT that fails in here leaves this function alone; the calling
// test runs on.
void SetLocked(const std::string& path, bool locked)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRFileInfo info;
    ASSERT_EQ(file->ReadInfo(info), KRNoErr);
    info.isReadOnly = locked;
    ASSERT_EQ(file->SetInfo(info), KRNoErr);
}

class Documents : public DocumentFixture {};

TEST_F(Documents, AWritableFileOpensWithItsTypesSortedAndTheFirstShown)
{
    const std::string path = Write("three.rsrc", ThreeTypes());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetClassName(), "TQMWindow");
    EXPECT_FALSE(window->IsReadOnly());
    EXPECT_NE(window->GetResourceFile(), nullptr);
    // The sort takes no notice of case: "abcd" comes before "ABCE" because d is before e. By raw
    // byte values the capitals would come first, giving "ABCE", "STR#", "abcd".
    EXPECT_EQ(TypeTexts(window), (std::vector<std::string>{"abcd", "ABCE", "STR#"}));
    EXPECT_EQ(window->GetTypeList()->GetCellCount(), 3);
    EXPECT_EQ(window->GetShownType(), 0);
    EXPECT_EQ(ShownIDs(window), (std::vector<int32_t>{1, 2, 3})) << "sorted by id";
    auto* count = dynamic_cast<TKFStaticTextPart*>(window->GetPart(QMWindowTypeCount));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Text(count->GetTitle()), "3");
    // The class is named in the call to pick the windoid part's GetName; the window is a
    // QMDatabase as well.
    EXPECT_EQ(Text(window->TKFWindoidPart::GetName()), path) << "named after the document";
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->IsTypeListFocused());

    // Sizes from the map, no bytes loaded.
    QMResourceDatabase* three = Find(window, Code("abcd"), 3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetSize(), 3u);
    EXPECT_FALSE(three->HoldsData());
    EXPECT_TRUE(three->IsInFile());
    ASSERT_NE(Find(window, Code("abcd"), 1)->GetName(), nullptr);
    EXPECT_EQ(Text(*Find(window, Code("abcd"), 1)->GetName()), "first");
    EXPECT_FALSE(window->IsModified(0));

    EXPECT_EQ(QMCountOpenDocumentFiles(), 1u);
    // The entry in the list is the window's own file object, not a second opening of the same
    // path.
    EXPECT_EQ(QMGetOpenDocumentFile(0), window->GetResourceFile());
    EXPECT_TRUE(QMIsDocumentResourceFinderInstalled());
    EXPECT_TRUE(alerts.alerts.empty());

    // Another type chosen shows its resources.
    ChooseType(window, Code("STR#"));
    // Rows count from 0 in sorted order, so "STR#", the last of the three, is row 2.
    EXPECT_EQ(window->GetShownType(), 2);
    EXPECT_EQ(ShownIDs(window), std::vector<int32_t>{128});
    // The fixture keeps its reference, so the document outlives this close, and TearDown calls
    // CloseNow on it once more.
    document->CloseNow();
    EXPECT_EQ(QMCountOpenDocumentFiles(), 0u) << "the file left the list with its window";
}

TEST_F(Documents, TheFinderLooksLostResourcesUpInTheOpenDocuments)
{
    ResourceFileBuilder b;
    b.Add(Code("Lost"), 77, {7, 7});
    QMDocument* document = Open(Write("lost.rsrc", b));
    ASSERT_NE(document, nullptr);
    // The application's file is current; the document's file is passed over.
    KRSetCurrentResourceFile(app->GetResourceFiles());
    TKRResourceHandle* handle = nullptr;
    // With the application's file current, the lookup has to reach the document's file through the
    // installed finder.
    ASSERT_EQ(KRGetResource(Code("Lost"), 77, handle, true), KRNoErr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(BytesOf(handle->GetData(), handle->GetSize()), (Bytes{7, 7}));
    // The lookup gave the test a reference, which is handed back here. The next lookup asks for id
    // 78, which the document does not have, so the finder must not answer with a resource of the
    // same type but another id.
    handle->Release();
    EXPECT_EQ(KRGetResource(Code("Lost"), 78, handle, true), KRErrResourceNotFound);
}

TEST_F(Documents, AReadOnlyDocumentShowsTheLockAndRefusesItsChanges)
{
    const std::string path = Write("ro.rsrc", ThreeTypes());
    SetLocked(path, true);
    // Scripted before Open, because the question is put while the document is being opened.
    alerts.Script({1}); // the lock question: keep it locked
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    EXPECT_TRUE(window->IsReadOnly());
    ASSERT_NE(window->GetLockImage(), nullptr);
    EXPECT_EQ(window->GetLockImage()->GetImageDisplay().GetImageID(), 300);
    ASSERT_EQ(alerts.alerts.size(), 1u) << "the question only";

    // Everything that would change the file is off, even with a selection and a scrap.
    QMScrapEntry entry;
    entry.type = Code("abcd");
    // QMNewBytes gives a block of the memory manager, so the shared pointer gets KRFree as its
    // deleter; the default delete would not match the allocation.
    entry.bytes = std::shared_ptr<void>(QMNewBytes(0), KRFree);
    QMGetResourceScrap().push_back(entry);
    SelectResources(window, {1});
    // Save is off on an unchanged document anyway. With the mark set, its refusal in the table
    // below has to come from the lock.
    window->SetModified(true);
    struct Row {
        int32_t command;
        bool enabled;
    };
    const Row rows[] = {{KFSaveCommand, false},      {QMPasteCommand, false},
                        {QMCutCommand, false},       {QMClearCommand, false},
                        {QMDuplicateCommand, false}, {QMNewResourceCommand, false},
                        {QMCopyCommand, true},       {QMResourceInfoCommand, true}};
    for (const Row& row : rows) {
        // Starts as the opposite of the expected answer, so a command state that claims to decide
        // but leaves the flag alone fails the check.
        bool enabled = !row.enabled;
        EXPECT_TRUE(window->GetCommandState(row.command, enabled)) << row.command;
        EXPECT_EQ(enabled, row.enabled) << row.command;
    }
    // DoCommand is called directly, without asking for the command's state first, so the command
    // itself has to refuse.
    window->DoCommand(QMClearCommand);
    EXPECT_NE(Find(window, Code("abcd"), 1), nullptr) << "a refused clear does nothing";
    // The mark was set for the Save row of the table; it is taken back so that the window closes
    // as an unchanged one.
    window->SetModified(false);
    document->CloseNow();
    SetLocked(path, false);
}

TEST_F(Documents, TheLockQuestionOnAFileHeldOpen)
{
    struct Case {
        int32_t answer;
        std::vector<std::string> alerts;
    };
    const std::string question = "\"held.rsrc\" is read-only. Open it anyway?";
    // Answer 0 brings a second alert, because a file held open by someone else cannot be opened
    // for writing; answer 1 accepts the lock and brings no more. Either way the window ends up
    // read-only with all three types listed.
    const Case cases[] = {
        {0, {question, "This file is locked you will not be able to save any changes!"}},
        {1, {question}},
    };
    for (const Case& c : cases) {
        const std::string path = Write("held.rsrc", ThreeTypes());
        SetLocked(path, true);
        // Held open for reading: no one may write it meanwhile.
        TKRCountedPtr<IKRFile> held;
        KRNewFile(&held);
        held->SetFullPathName(path.c_str(), false);
        ASSERT_EQ(held->SetPermission(1), KRNoErr);
        ASSERT_EQ(held->Open(), KRNoErr);
        // AlertTexts lists what was recorded since the last clear; without this the second round
        // would also see the two alerts of the first.
        alerts.alerts.clear();
        alerts.Script({c.answer});
        QMDocument* document = Open(path);
        ASSERT_NE(document, nullptr) << c.answer;
        EXPECT_TRUE(WindowOf(document)->IsReadOnly()) << c.answer;
        EXPECT_EQ(AlertTexts(), c.alerts) << c.answer;
        EXPECT_EQ(TypeTexts(WindowOf(document)).size(), 3u);
        document->CloseNow();
        // The next round writes the same path again, so the document and the held file are closed
        // and the lock is taken off before it starts.
        held->Close();
        SetLocked(path, false);
    }
}

TEST_F(Documents, AFileThatIsNoResourceFileIsAlertedAndLeftAsItWas)
{
    const std::string path = tmp / "plain.txt";
    const std::string text = "not a resource file, only some text of its own\r\n";
    ASSERT_TRUE(KRWriteWholeFile(path, text));
    // Create raises on this file; the fixture's Open turns that into a null document and keeps the
    // code in lastError.
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(lastError, KRErrFailed);
    // The number is 0x80010001 read as a signed 32-bit value: -2147483648 + 65537 = -2147418111.
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{
                  "Could not continue because an error of type -2147418111 occured."});
    // The file was writable when it was opened, so equal text shows that the failed opening wrote
    // nothing into it.
    EXPECT_EQ(KRReadWholeFile(path), text);
    EXPECT_EQ(QMCountOpenDocumentFiles(), 0u);
    EXPECT_EQ(KFCountDocuments(), 0u);
}

TEST_F(Documents, TheSecondWindowOpens15RightAnd30Down)
{
    std::vector<TKRPoint> places;
    for (int i = 0; i < 3; ++i) {
        QMDocument* document = Open(Write("window" + std::to_string(i) + ".rsrc", ThreeTypes()));
        ASSERT_NE(document, nullptr);
        places.push_back(WindowOf(document)->GetPlatformOrigin());
    }
    // SetUp resets the placement, so the first window opens at (20, 80). The documents stay open
    // during the loop, and the third lands at 20 + 2 * 15 = 50 and 80 + 2 * 30 = 140.
    EXPECT_EQ(places, (std::vector<TKRPoint>{{20, 80}, {35, 110}, {50, 140}}));
}

// A window grows for its type rows, but no further than the desktop's content area
// below the place it opens at: a file of as many types as a system file keeps the whole
// window on the screen and its type list scrolls to the last type.
TEST_F(Documents, AWindowGrowsForItsTypesOnlyAsFarAsTheDesktopReaches)
{
    struct Case {
        int32_t types;
        bool reachesTheBottom;
    } const cases[] = {{3, false}, {20, false}, {109, true}};
    // The work area is converted to screen coordinates, as the window's bounds are further down;
    // the two bottoms can be compared in the same system alone.
    TKRRect area;
    desktop->Get()->GetWorkArea(area);
    desktop->Get()->LocalToScreenRect(area);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        // Puts each window at (20, 80) again. Otherwise the second case would open 30 lower and
        // have that much less room to grow.
        QMResetDocumentWindowPlacement();
        ResourceFileBuilder b;
        for (int32_t i = 0; i < c.types; ++i) {
            // Makes a different code for each index: 0 gives "TyAa", 27 gives "TyBb" and 108 gives
            // "TyEe" (108 / 26 = 4, remainder 4).
            const char code[5] = {'T', 'y', char('A' + i / 26), char('a' + i % 26), 0};
            b.Add(Code(code), 128, {1});
        }
        QMDocument* document = Open(Write("types" + std::to_string(c.types) + ".rsrc", b));
        ASSERT_NE(document, nullptr);
        TQMWindow* window = WindowOf(document);
        TKRRect bounds;
        window->GetLocalBounds(bounds);
        window->LocalToScreenRect(bounds);
        EXPECT_EQ(window->GetPlatformOrigin(), TKRPoint(20, 80));
        EXPECT_LE(bounds.bottom, area.bottom);
        auto* frame = dynamic_cast<TKFScrollPart*>(window->GetPart(QMWindowTypeFrame));
        ASSERT_NE(frame, nullptr);
        TKRRect shown;
        frame->GetLocalBounds(shown);
        // The height that the whole list needs, against which the height of the frame is measured.
        const int32_t rows = window->GetTypeList()->GetCellHeight() * c.types;
        if (c.reachesTheBottom) {
            EXPECT_EQ(bounds.bottom, area.bottom);
            EXPECT_LT(shown.bottom - shown.top, rows);
            // The last type scrolls into the frame.
            frame->ScrollBy(TKRPoint(0, rows), false, true);
            // The scroll asked for the full height of the rows, which is too far. The frame has to
            // stop where the last row meets its lower edge, at the height of the rows less the
            // height shown.
            EXPECT_EQ(frame->GetScrollOffset().y, rows - (shown.bottom - shown.top));
        } else {
            EXPECT_GE(shown.bottom - shown.top, rows) << "every type shows";
            // With few types the frame may be taller than its rows, up to 209; once the rows need
            // more than that, it may not exceed them.
            EXPECT_LE(shown.bottom - shown.top, std::max(rows, 209));
        }
        document->CloseNow();
    }
}

// The type list of a file of 109 types and the resource list of its first type (120
// resources) scroll with their bars: the frame tells its bar the range, the bar moved
// to its end scrolls the last row into the frame, and the frame's own scroll (the
// wheel's) moves the bar.
TEST_F(Documents, TheListsScrollWithTheirBars)
{
    QMResetDocumentWindowPlacement();
    ResourceFileBuilder b;
    for (int32_t i = 0; i < 109; ++i) {
        const char code[5] = {'T', 'y', char('A' + i / 26), char('a' + i % 26), 0};
        b.Add(Code(code), 128, {1});
    }
    // "AAAA" sorts before the "Ty" codes, so it is the type shown when the document opens, and its
    // 120 resources fill the resource list.
    for (int16_t id = 1; id <= 120; ++id)
        b.Add(Code("AAAA"), id, {2});
    QMDocument* document = Open(Write("bars.rsrc", b));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    const struct {
        uint32_t bar;
        int32_t frame;
        TKFListPart* list;
    } cases[] = {{QMWindowTypeBar, QMWindowTypeFrame, window->GetTypeList()},
                 {QMWindowResourceBar, QMWindowResourceFrame, window->GetResourceList()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        auto* bar = dynamic_cast<TKFScrollbarPart*>(
            window->FindPartByIDPtr(static_cast<int32_t>(c.bar), nullptr));
        auto* frame = dynamic_cast<TKFScrollPart*>(window->GetPart(c.frame));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(c.list, nullptr);
        TKRRect shown;
        frame->GetLocalBounds(shown);
        const int32_t rows = c.list->GetCellHeight() * int32_t(c.list->GetCellCount());
        // With fewer rows there would be nothing to scroll, and the checks of the offset below
        // would say nothing about the bar.
        ASSERT_GT(rows, shown.bottom - shown.top) << "more rows than the frame shows";
        EXPECT_GT(bar->GetMaximum(), bar->GetMinimum()) << "the bar knows the range";
        // From the bar to the frame: the notification has to carry the new value over, as nothing
        // here scrolls the frame directly.
        bar->SetValueAndNotify(bar->GetMaximum());
        EXPECT_EQ(frame->GetScrollOffset().y, rows - (shown.bottom - shown.top))
            << "the bar at its end shows the last row";
        // From the frame to the bar: scrolling back by the whole offset returns the frame to the
        // top, and the bar has to go to its minimum by itself.
        frame->ScrollBy(TKRPoint(0, -frame->GetScrollOffset().y), false, true);
        EXPECT_EQ(bar->GetIntValue(), bar->GetMinimum()) << "the bar follows the frame";
    }
    document->CloseNow();
}

TEST_F(Documents, TheEnablingTableFollowsFocusSelectionAndScrap)
{
    const std::string path = Write("enable.rsrc", ThreeTypes());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    struct State {
        const char* what;
        bool resourcesFocused;
        bool selection;
        bool scrap;
    };
    const State states[] = {{"types focused", false, false, false},
                            {"resources focused, nothing selected", true, false, false},
                            {"resources focused and selected", true, true, false},
                            {"and a scrap", true, true, true}};
    // Each command's answer in each state: 0 off, 1 on, -1 left to the framework.
    struct Row {
        int32_t command;
        // One answer for each entry of states, in the same order. For -1 GetCommandState has to
        // return false, and the enabled flag is not looked at.
        int answers[4];
    };
    // Read across, a row shows what its command depends on. Paste turns on in the last state, when
    // the scrap is filled. Rewrite is on with the types focused, off with the resources focused
    // and none selected, and on again once one is selected.
    const Row rows[] = {
        {QMCopyCommand, {0, 0, 1, 1}},          {QMSelectAllCommand, {0, 1, 1, 1}},
        {QMPasteCommand, {-1, 0, 0, 1}},        {QMCutCommand, {-1, 0, 1, 1}},
        {QMClearCommand, {-1, 0, 1, 1}},        {QMDuplicateCommand, {-1, 0, 1, 1}},
        {QMResourceInfoCommand, {-1, 0, 1, 1}}, {QMNewResourceCommand, {1, 1, 1, 1}},
        {QMRewriteCommand, {1, 0, 1, 1}},       {KFSaveCommand, {0, 0, 0, 0}},
        {QMExportStringsCommand, {1, 1, 1, 1}}, {QMQuietCommand, {1, 1, 1, 1}},
        {KFRevertCommand, {-1, -1, -1, -1}},
    };
    for (int s = 0; s < 4; ++s) {
        const State& state = states[s];
        // The scrap is shared and outlives a round, so each state starts from an empty one.
        QMGetResourceScrap().clear();
        if (state.scrap) {
            QMScrapEntry entry;
            entry.bytes = std::shared_ptr<void>(QMNewBytes(0), KRFree);
            QMGetResourceScrap().push_back(entry);
        }
        // SelectResources also moves the focus to the resource list, so FocusTypes has to come
        // after it. The other way round, the first state would be tested with the wrong list
        // focused.
        SelectResources(window, state.selection ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        if (!state.resourcesFocused)
            FocusTypes(window);
        for (const Row& row : rows) {
            bool enabled = false;
            const bool decided = window->GetCommandState(row.command, enabled);
            EXPECT_EQ(decided, row.answers[s] >= 0) << state.what << " " << row.command;
            if (decided) {
                EXPECT_EQ(enabled, row.answers[s] == 1) << state.what << " " << row.command;
            }
        }
    }
    // A change, or only a pending deletion, enables Save.
    Find(window, Code("abcd"), 3)->SetModified(true);
    // The mark sits on one resource and not on the window, yet the window's answer for Save has to
    // take it into account.
    bool enabled = false;
    window->GetCommandState(KFSaveCommand, enabled);
    EXPECT_TRUE(enabled);
    // Taken back so that the deletion below is the one change left.
    Find(window, Code("abcd"), 3)->SetModified(false);
    SelectResources(window, {3});
    window->DoCommand(QMClearCommand);
    // Id 3 is in the file, so clearing its row is not enough: the removal has to be remembered
    // until the document is saved.
    EXPECT_EQ(window->CountPendingDeletions(), 1u);
    window->GetCommandState(KFSaveCommand, enabled);
    EXPECT_TRUE(enabled) << "a pending deletion is a change";
}

TEST_F(Documents, ReturnOpensTheSelectedResourcesWithTheModifiersMode)
{
    // Recording creators take the place of the real editors. Their lists of titles grow with each
    // opening, which shows which creator was chosen.
    TestCreator* own = AddCreator(Code("abcd"));
    TestCreator* hex = AddCreator(QMHexEditorType);
    TestCreator* textual = AddCreator(QMTextualEditorType);
    const std::string path = Write("keys.rsrc", ThreeTypes());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    KRScriptedInput& input = pump.input;
    TKRPlatformEvent key;
    key.character = 13;

    // The type list focused: Return opens nothing.
    window->GetResourceList()->SelectCell(0, true, false);
    // A resource is selected while the type list has the focus, so it must be the focus that
    // decides. The key still counts as handled.
    FocusTypes(window);
    EXPECT_TRUE(window->HandleCommandKey(&key));
    EXPECT_TRUE(own->titles.empty());

    struct Case {
        const char* what;
        uint8_t control, alt;
        TestCreator* expected;
        int32_t id;
    };
    const Case cases[] = {{"plain", 0, 0, own, 1},
                          {"Control: the textual editor", 1, 0, textual, 2},
                          {"Alt: the hex editor", 0, 1, hex, 3},
                          {"both: Control wins", 1, 1, textual, 1}};
    for (const Case& c : cases) {
        // Id 1 is opened by the first case and again by the last. Its editor is closed in between,
        // so that the last case has to ask a creator for a new one.
        if (QMResourceDatabase* node = Find(window, Code("abcd"), c.id))
            if (node->GetEditor())
                node->CloseEditors();
        SelectResources(window, {c.id});
        KRModifierState state;
        state.control = c.control;
        state.alt = c.alt;
        input.modifiers = {state};
        // Counted relative to the state before the key, because the textual creator is expected
        // twice and keeps its earlier title.
        const size_t before = c.expected->titles.size();
        key.character = c.id == 3 ? 3 : 13; // Enter opens as Return does
        EXPECT_TRUE(window->HandleCommandKey(&key)) << c.what;
        EXPECT_EQ(c.expected->titles.size(), before + 1) << c.what;
    }
    // With the modifiers released, the double click is a plain one and not still the last case's
    // Control and Alt.
    input.modifiers = {KRModifierState()};
    // A double click on a row opens that row's resource.
    Find(window, Code("abcd"), 2)->CloseEditors();
    KFListMessageRecord record;
    record.partID = QMWindowResourceList;
    record.kind = KFListCellDoubleClicked;
    // Cells count from 0, so with the ids 1, 2 and 3 shown, cell 1 is id 2.
    record.cell = 1;
    // The message carries the address of the local record as an integer, so the record has to live
    // until the call returns.
    window->HandleMessage(KFPartMessageList, nullptr, reinterpret_cast<intptr_t>(&record));
    EXPECT_NE(Find(window, Code("abcd"), 2)->GetEditor(), nullptr);
}

// A double click on a resource row, delivered as the desktop gets it, opens the editor
// during the click. Without the window's click flag ('ClkS') the document window comes
// forward after the click, over the editor; with it, before the click, so the editor it
// opens stays in front.
TEST_F(Documents, AnEditorOpenedByADoubleClickEndsInFront)
{
    // The real creators are needed here, since the check is about real editor windows and their
    // order on the desktop.
    UseEditorCreators();
    QMDocument* document = Open(Write("front.rsrc", ThreeTypes()));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    EXPECT_EQ(window->GetWindowInfo().clickS, 1) << "the program's document window sets 'ClkS'";
    TKFDesktopWindow* shown = desktop->Get();
    // No creator lists "abcd", so it falls to the default one, the hex editor, while "STR#" has an
    // editor of its own.
    for (const uint32_t type : {Code("abcd"), Code("STR#")}) {
        SCOPED_TRACE(type == Code("STR#") ? "the string list editor" : "the hex editor");
        ChooseType(window, type);
        // A point within the first row, given in the list's own coordinates and converted to the
        // screen for the event.
        TKRPoint row(10, 9);
        window->GetResourceList()->LocalToScreenPoint(row);
        // A double click arrives as two presses, the first with a click count of 1 and the second
        // with 2.
        for (int16_t clicks : {1, 2}) {
            TKRPlatformEvent press;
            press.kind = 1;
            press.clickCount = clicks;
            press.window = shown->GetPlatformWindowPtr();
            press.globalWhere = row;
            // The local point starts as a copy of the screen point and is converted in place;
            // globalWhere keeps the screen coordinates.
            press.where = row;
            shown->ScreenToLocalPoint(press.where);
            pump.input.buttons = {false};
            app->DispatchEvent(&press);
            // Actions put off by a press are run before the next press and before the check, so
            // the order of the windows is final when it is read.
            app->RunDeferredActions();
        }
        QMResourceDatabase* node = window->GetShownResource(0);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetEditor(), nullptr) << "the double click opened the row";
        TKFLeafPart* editorWindow = node->GetEditor()->GetEditorWindow();
        ASSERT_NE(editorWindow, nullptr);
        EXPECT_TRUE(editorWindow->IsShown());
        EXPECT_EQ(shown->GetFrontWindowPtr(KFLayerDocument), editorWindow);
        // Closed before the next type, so that its editor cannot be confused with one left from
        // this round.
        node->CloseEditors();
    }
}

TEST_F(Documents, AnEditorOfANeverSavedResourceLeavingNoBytesTakesItsRowAway)
{
    AddCreator(Code("abcd"));
    const std::string path = Write("cdbe.rsrc", ThreeTypes());
    QMDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    KFSetFirstResponder(window->GetResourceList()->AsResponder());
    window->DoCommand(QMNewResourceCommand);
    // The new resource goes into the shown type and gets id 128, not the next free number 4, so
    // its row comes after 1, 2 and 3.
    QMResourceDatabase* fresh = Find(window, Code("abcd"), 128);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->GetEditor(), nullptr);
    EXPECT_EQ(ShownIDs(window), (std::vector<int32_t>{1, 2, 3, 128}));
    // Its new bytes thrown away (an undo of the creation's change), then closed.
    TKRCountedPtr<QMEditor> editor(fresh->GetEditor());
    editor->SetChangeCount(0);
    // The cast holds because the creator added for "abcd" makes TestEditor objects. The counted
    // pointer keeps the editor alive while its window closes; fresh is not to be used afterwards,
    // as its node leaves the tree.
    static_cast<TestEditor*>(editor.Get())->Window()->Close();
    EXPECT_EQ(Find(window, Code("abcd"), 128), nullptr);
    EXPECT_EQ(ShownIDs(window), (std::vector<int32_t>{1, 2, 3}));

    // One in the file keeps its row.
    ASSERT_EQ(Find(window, Code("abcd"), 3)->OpenEditor(document, window->GetResourceFile(), 0),
              KRNoErr);
    editor = Find(window, Code("abcd"), 3)->GetEditor();
    static_cast<TestEditor*>(editor.Get())->Window()->Close();
    // This editor closes without changes too, but its resource is in the file, so the row has to
    // stay.
    EXPECT_EQ(ShownIDs(window), (std::vector<int32_t>{1, 2, 3}));
}

} // namespace qmdocumenttest
