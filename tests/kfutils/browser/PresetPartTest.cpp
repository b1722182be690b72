/*
 * Builds a preset browser by hand from a folder list, a scroller, a scroll position and two text
 * parts, and checks how they follow one another. Setting a group fills the list and selects a
 * folder; the folder gets a grid inside the scroller, and the grid's selected file supplies the
 * title, the info text and the large preview. ReadTree has to run before a group is set, as it
 * lets the part collect its children. Folders come from real files in a temporary directory, and
 * messages leaving the part end in a recording responder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRstrstream.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserPart.h"
#include "browser/PresetPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFHierarchicalListPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRRecordingContext.h"

using namespace browsertest;

namespace {

// The scroller's position: a part that keeps its 32-bit value.
class PositionPart : public TKFLeafPart {
public:
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFValueTypeInt32)
            *static_cast<int32_t*>(value) = position;
    }
    void SetValue(const void* value, uint32_t type, bool, bool) override
    {
        if (type == KFValueTypeInt32) {
            position = *static_cast<const int32_t*>(value);
            ++sets;
        }
    }
    int32_t position = 0;
    int sets = 0;
};

// What travels on from the part.
class PresetPartRecordingResponder : public TKFActionResponder {
public:
    // Answers 1 and calls nothing further, so a recorded message stops here although the fixture
    // links the application behind it.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        codes.push_back(code);
        return 1;
    }
    std::vector<uint32_t> codes;
};

// Reads through the general value interface, so the title and the info part are read the same way.
std::string TextOf(TKFLeafPart* part)
{
    TKRDynamicString text;
    part->GetValue(&text, KFValueTypeString);
    return Text(text);
}

// A failed step of a fixture helper that answers a pointer.
#define ASSERT_TRUE_OR_NULL(x)                                                                     \
    if (!(x)) {                                                                                    \
        ADD_FAILURE() << #x;                                                                       \
        return TKRCountedPtr<TBrowserGroup>();                                                     \
    }

// SetUp leaves the tree unread, so that a test can look at the children before the part changes
// them. Each test calls ReadTree itself.
class PresetPartTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        TPresetPart::Create(fPart);
        fPart->SetBounds(TKRRect(0, 0, 600, 400), false, false);
        TKFHierarchicalListPart::Create(fList);
        // The IDs are how the part recognises its children, so they are set before the children
        // are added and the tree is read.
        fList->SetPartID(KFPresetListID);
        fList->SetBounds(TKRRect(0, 0, 150, 400), false, false);
        TKFNodePart::Create(fScroller);
        fScroller->SetPartID(KFPresetScrollerID);
        fScroller->SetBounds(TKRRect(160, 100, 600, 400), false, false);
        TKRCountedPtrOut<PositionPart>(&fPosition).AdoptNew(new PositionPart);
        fPosition->SetPartID(KFPresetScrollID);
        TKFStaticTextPart::Create(fTitle);
        fTitle->SetPartID(KFPresetTitleID);
        fTitle->SetBounds(TKRRect(300, 20, 580, 40), false, false);
        TKFStaticTextPart::Create(fInfo);
        fInfo->SetPartID(KFPresetInfoID);
        fInfo->SetBounds(TKRRect(300, 50, 580, 90), false, false);
        for (TKFLeafPart* child : std::vector<TKFLeafPart*>{
                 fList.Get(), fScroller.Get(), fPosition.Get(), fTitle.Get(), fInfo.Get()})
            fPart->AddChild(child);
        TKRCountedPtrOut<PresetPartRecordingResponder>(&fNext).AdoptNew(
            new PresetPartRecordingResponder);
        // Messages the part passes on go to the recorder first; the application stands behind it.
        fPart->SetNextResponder(fNext.Get());
        fNext->SetNextResponder(app.Get());
    }
    void TearDown() override
    {
        // Taken apart from the part outwards: the part is closed, the recorder lets go of the
        // application, and queued actions are dropped while fPart still holds the part. Only then
        // does the base class end its own set-up.
        fPart->Disconnect();
        fPart->Close();
        fNext->SetNextResponder(nullptr);
        app->DropQueued();
        fPart = static_cast<TPresetPart*>(nullptr);
        BrowserTest::TearDown();
    }
    // The children collected, as after the part's record was read.
    void ReadTree(TPresetPart* part)
    {
        part->SetPartVersion(1);
        // No child comes from the empty stream; the part finds those added with AddChild, or none
        // for a part created bare.
        TKRstrstream empty(KRTranscoderUTF8);
        part->ReadSubParts(empty);
    }
    // A group of the database with one scanned folder of the files per name; a name
    // ending in '-' stands for a folder that is not there.
    TKRCountedPtr<TBrowserGroup>
    DBGroup(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders)
    {
        // The files are made before their folder is scanned, so the scan finds them. For {"One",
        // {"a.prs", "b.prs"}} this creates One, One\a.prs and One\b.prs, then adds and scans the
        // folder. "Gone-" gets a folder object whose path, dash included, is never created.
        TKRCountedPtr<TBrowserGroup> group = Group(KFCode("grpP"));
        group->SetName(TKRDynamicString("Presets"));
        GetBrowserDB()->AddGroup(group);
        for (const auto& f : folders) {
            // Calling back() needs a name of at least one character.
            if (f.first.back() != '-') {
                // The ASSERT macros of gtest return without a value and cannot be used in a
                // function with a result, hence the macro that records the failure and returns a
                // null group.
                ASSERT_TRUE_OR_NULL(KRMakeTree(tmp.Path(), {{f.first.c_str(), nullptr}}));
                for (const std::string& file : f.second) {
                    const std::string path = f.first + "\\" + file;
                    ASSERT_TRUE_OR_NULL(KRMakeTree(tmp.Path(), {{path.c_str(), "x"}}));
                }
            }
            TKRCountedPtr<TBrowserFolder> folder = Folder(group, tmp / f.first);
            // The family is set before the scan, so that it is known when the files are looked at.
            folder->SetFamilyObject(fFamily);
            folder->RescanIfNeeded();
        }
        return group;
    }

    // The browser lives in the editor, whose lists select one row at a time when told so.
    KFScopedEditorBuild fEditor{true};
    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TPresetPart> fPart;
    TKRCountedPtr<TKFHierarchicalListPart> fList;
    TKRCountedPtr<TKFNodePart> fScroller;
    TKRCountedPtr<PositionPart> fPosition;
    TKRCountedPtr<TKFStaticTextPart> fTitle, fInfo;
    TKRCountedPtr<PresetPartRecordingResponder> fNext;
};

TEST_F(PresetPartTest, NeedsItsListAndTurnsItsOptionsOff)
{
    // A part with no children at all: collecting them must fail because the list is missing.
    TKRCountedPtr<TPresetPart> bare;
    TPresetPart::Create(bare);
    try {
        ReadTree(bare);
        ADD_FAILURE() << "no list raised nothing";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "kfutils/browser/PresetPart");
    }
    bare->Close();
    // The list's settings are checked before the tree is read too, so the later values are known
    // to come from the part and not from the list's defaults.
    EXPECT_NE(fList->GetDragFlavor(), 0u);
    EXPECT_TRUE(fList->GetMultipleSelection());
    EXPECT_TRUE(fList->GetShowRoot());
    TKRTextStyle before;
    fTitle->GetResolvedTextStyle(before);
    ReadTree(fPart);
    EXPECT_EQ(fList->GetDragFlavor(), 0u);
    EXPECT_FALSE(fList->GetMultipleSelection());
    EXPECT_FALSE(fList->GetShowRoot());
    TKRTextStyle after;
    fTitle->GetResolvedTextStyle(after);
    // Only the size of the title's style is replaced; the font name is the one it had before.
    EXPECT_EQ(after.size, KFPresetTitleSize);
    TKRDynamicString name, base;
    after.GetFontName(name);
    before.GetFontName(base);
    EXPECT_EQ(Text(name), Text(base)) << "the base style's font";
    EXPECT_FALSE(Text(name).empty());
    TKRCountedPtr<TPresetPart> own;
    TKRCountedPtr<TCommonBrowserPart> common;
    EXPECT_EQ(fPart->QueryInterface(IID_IPresetPart, &own), KRNoErr);
    EXPECT_EQ(fPart->QueryInterface(IID_ICommonBrowserPart, &common), KRNoErr);
    // The interface query hands back the part itself, not a separate object.
    EXPECT_EQ(own.Get(), fPart.Get());
}

TEST_F(PresetPartTest, AGroupWithoutFoldersAlertsOnlyInADialog)
{
    ReadTree(fPart);
    TKRCountedPtr<TBrowserGroup> group = DBGroup({});
    // The presenter is new in each pass, so the counts do not add up. SetGroup rebuilds the view
    // once and RebuildView does so again, which makes two alerts in a dialog and none outside it.
    for (bool inDialog : {false, true}) {
        KFRecordingAlertPresenter alerts;
        fPart->SetInDialog(inDialog);
        fPart->SetGroup(group);
        fPart->RebuildView();
        ASSERT_EQ(alerts.alerts.size(), inDialog ? 2u : 0u) << "once per rebuild";
        if (inDialog) {
            EXPECT_EQ(alerts.alerts[0].message, "The folder list holds no folders.");
        }
        EXPECT_EQ(fPart->GetGrid(), nullptr);
    }
}

TEST_F(PresetPartTest, TheFirstFolderShowsWithItsFirstValidFile)
{
    ReadTree(fPart);
    TKRCountedPtr<TBrowserGroup> group =
        DBGroup({{"One", {"a.prs", "b.prs"}}, {"Gone-", {}}, {"Two", {"c.prs"}}});
    fPart->SetGroup(group);
    // The group keeps the missing folder at index 1, so "Two" is at index 2 here although it
    // becomes the second row of the list.
    TBrowserFolder* one = group->GetFolders()[0];
    TBrowserFolder* two = group->GetFolders()[2];
    EXPECT_EQ(fPart->RowOf(group->GetFolders()[1]), KFHierarchicalNoItem) << "not on disk";
    ASSERT_NE(fPart->RowOf(one), KFHierarchicalNoItem);
    ASSERT_NE(fPart->RowOf(two), KFHierarchicalNoItem);
    // The group's row has no row of its own and stays open: the folders are the first
    // rows the list shows.
    int32_t row = -1;
    // RowOf answers the list's own number for a folder, the one that selection uses; GetItemRow
    // turns it into the position shown. With "Gone-" left out, "Two" is at position 1, not 2.
    EXPECT_TRUE(fList->GetItemRow(fPart->RowOf(one), row));
    EXPECT_EQ(row, 0);
    EXPECT_TRUE(fList->GetItemRow(fPart->RowOf(two), row));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(fList->GetSelection().GetCount(), 1u);
    EXPECT_EQ(fList->GetSelection()[0], fPart->RowOf(one));
    // Holding a reference keeps the grid alive past the point where the part drops it, so its
    // parent can still be checked at the end.
    TKRCountedPtr<TBrowserFolderGrid> grid(fPart->GetGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetParentLeafPtr(), fScroller.Get());
    EXPECT_EQ(grid->GetPartID(), KFBrowserGridPartID);
    EXPECT_EQ(grid->GetFolder(), one);
    EXPECT_EQ(grid->GetMode(), KFBrowserGridInPresetPart);
    EXPECT_TRUE(grid->IsDraggable());
    TKRPoint size;
    grid->GetSize(size);
    // The scroller spans (160, 100) to (600, 400), which gives 600 - 160 = 440 by 400 - 100 = 300.
    EXPECT_EQ(size, TKRPoint(440, 300)) << "the scroller's size";
    EXPECT_EQ(fPart->GetCurrentFolderPtr(), one);
    // The grid rescanned the folder: the file selected is one of those it shows.
    ASSERT_EQ(fPart->GetSelectedFilePtr(), one->GetFiles()[0]);
    EXPECT_EQ(TextOf(fTitle), Text(one->GetFiles()[0]->GetDisplayName()));
    EXPECT_EQ(TextOf(fInfo), Text(one->GetFiles()[0]->GetComment()));
    // The same folder again keeps the scroller where it was; another scrolls to the top.
    fPosition->position = 50;
    // The position was set to 50 by hand, so a value still at 50 shows that nothing scrolled.
    fPart->ShowSelectedFolder();
    EXPECT_EQ(fPosition->position, 50);
    fList->SelectRow(fPart->RowOf(two));
    // The test delivers the list's change message itself after selecting the row.
    fPart->HandleMessage(KFPartMessageValueChanged, fList.Get(), 0);
    EXPECT_EQ(fPart->GetGrid(), grid.Get()) << "the grid is reused";
    EXPECT_EQ(grid->GetFolder(), two);
    EXPECT_EQ(fPart->GetCurrentFolderPtr(), two);
    EXPECT_EQ(fPart->GetSelectedFilePtr(), two->GetFiles()[0]) << "not the other folder's";
    EXPECT_EQ(TextOf(fTitle), Text(two->GetFiles()[0]->GetDisplayName()));
    EXPECT_EQ(fPosition->position, 0);
    // The list losing its selection throws the grid away.
    fList->DeselectAll();
    fPart->ShowSelectedFolder();
    EXPECT_EQ(fPart->GetGrid(), nullptr);
    // Only the local reference keeps the grid now; it has been taken out of the scroller.
    EXPECT_EQ(grid->GetParentLeafPtr(), nullptr);
}

TEST_F(PresetPartTest, InADialogTheGridOnlySelectsAndReturnAccepts)
{
    ReadTree(fPart);
    // Set before the group, because SetGroup creates the grid and the grid's mode depends on this
    // setting.
    fPart->SetInDialog(true);
    TKRCountedPtr<TBrowserGroup> group = DBGroup({{"One", {"a.prs"}}});
    fPart->SetGroup(group);
    TBrowserFolderGrid* grid = fPart->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetMode(), KFBrowserGridInPresetDialog);
    EXPECT_FALSE(grid->IsDraggable());
    // Building the view may already have sent messages, so the record is emptied before the key is
    // pressed.
    fNext->codes.clear();
    TKRPlatformEvent key;
    // 13 is the carriage return character.
    key.character = 13;
    grid->HandleCommandKey(&key);
    // The code is searched for, since other messages may be recorded around it.
    EXPECT_NE(std::find(fNext->codes.begin(), fNext->codes.end(), KFBrowserMsgPresetOpened),
              fNext->codes.end());
    // Outside a dialog the file opens and nothing is reported.
    fPart->SetInDialog(false);
    fNext->codes.clear();
    EXPECT_TRUE(fPart->OpenSelectedFile(true));
    EXPECT_EQ(std::find(fNext->codes.begin(), fNext->codes.end(), KFBrowserMsgPresetOpened),
              fNext->codes.end());
}

TEST_F(PresetPartTest, TheLargePreviewSitsBesideTheTitle)
{
    ReadTree(fPart);
    // The title at (300, 20): the anchor at (189, 12).
    EXPECT_EQ(fPart->PreviewBox(KFBrowserLayoutSquare), TKRRect(193, 14, 257, 78));
    EXPECT_EQ(fPart->PreviewBox(KFBrowserLayoutWide), TKRRect(193, 14, 279, 78));
    EXPECT_TRUE(fPart->PreviewBox(KFBrowserLayoutNotSet).IsEmpty()) << "no box for it";
}

TEST_F(PresetPartTest, TheLargePreviewIsDrawnFramedForBothLayouts)
{
    ReadTree(fPart);
    TKRCountedPtr<TBrowserGroup> group = DBGroup({{"One", {"a.prs"}}});
    fPart->SetGroup(group);
    TBrowserFolder* one = group->GetFolders()[0];
    TBrowserFile* file = fPart->GetSelectedFilePtr();
    ASSERT_NE(file, nullptr);
    // 5 is neither of the two layouts that have a box, so drawing must leave the preview out
    // without failing.
    for (int32_t layout : {KFBrowserLayoutSquare, KFBrowserLayoutWide, 5}) {
        one->SetPreviewLayout(layout);
        TKRCountedPtr<KRRecordingContext> context;
        // Each layout draws into a new context, which keeps the counts below to a single drawing.
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        fPart->DrawContent(context, TKRRect(0, 0, 600, 400));
        const TKRRect box = fPart->PreviewBox(layout);
        if (box.IsEmpty()) {
            EXPECT_EQ(context->Count("FrameRect"), 0) << "no preview for layout " << layout;
            continue;
        }
        TKRRect image;
        // Only the width and height of this rectangle are used below, not its position.
        file->GetImageRect(layout, KFBrowserLargeIcons, image);
        ASSERT_FALSE(image.IsEmpty());
        // The image is centred across the box and starts at its top. An image 64 wide in the wide
        // box would get left = 193 + (86 - 64) / 2 = 204 and right = 268.
        const int32_t left = box.left + ((box.right - box.left) - (image.right - image.left)) / 2;
        const TKRRect placed(left, box.top, left + image.right - image.left,
                             box.top + image.bottom - image.top);
        const std::vector<std::string> fills = context->CallsNamed("FillRectWithColor");
        ASSERT_FALSE(fills.empty()) << layout;
        // The first fill covers the whole box, also where the image leaves room at the sides,
        // while the frame below follows the image.
        EXPECT_NE(fills[0].find(KRRecordingContext::Text(box)), std::string::npos) << fills[0];
        const std::vector<std::string> frames = context->CallsNamed("FrameRect");
        ASSERT_EQ(frames.size(), 1u) << layout;
        EXPECT_EQ(frames[0], "FrameRect(" + KRRecordingContext::Text(placed) + ")");
        bool wide = false;
        // The width is looked for as a middle argument in the recorded text, and one matching pen
        // is enough.
        for (const std::string& pen : context->CallsNamed("SetPen"))
            wide = wide || pen.find(", 4, ") != std::string::npos;
        EXPECT_TRUE(wide) << "a pen 4 units wide";
    }
}

TEST_F(PresetPartTest, MessagesFromItsControls)
{
    ReadTree(fPart);
    TKRCountedPtr<TBrowserGroup> group = DBGroup({{"One", {"a.prs", "b.prs"}}});
    fPart->SetGroup(group);
    TBrowserFolder* one = group->GetFolders()[0];
    // A file the grid selects shows its texts.
    one->GetFiles()[1]->SetDisplayName(TKRDynamicString("Second"));
    // The message carries the file's pointer in its integer argument, and the answer 1 says the
    // part handled it.
    EXPECT_EQ(fPart->HandleMessage(KFBrowserMsgSelectFile, fPart->GetGrid(),
                                   reinterpret_cast<intptr_t>(one->GetFiles()[1])),
              1);
    EXPECT_EQ(fPart->GetSelectedFilePtr(), one->GetFiles()[1]);
    EXPECT_EQ(TextOf(fTitle), "Second");
    // The same message from the list switches folders. From the grid it is answered as handled but
    // leaves the selection alone.
    EXPECT_EQ(fPart->HandleMessage(KFPartMessageValueChanged, fPart->GetGrid(), 0), 1);
    EXPECT_EQ(fPart->GetSelectedFilePtr(), one->GetFiles()[1]) << "the grid's change is nothing";
    // A click beside the files selects none, and the folder's first file comes back.
    fPart->HandleMessage(KFBrowserMsgSelectFile, fPart->GetGrid(), 0);
    EXPECT_EQ(fPart->GetSelectedFilePtr(), one->GetFiles()[0]);
    EXPECT_EQ(TextOf(fTitle), Text(one->GetFiles()[0]->GetDisplayName()));
}

} // namespace
