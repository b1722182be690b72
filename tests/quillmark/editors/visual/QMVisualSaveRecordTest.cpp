// What the visual editor saves is the record it loaded with only the person's edits in
// it: a framework window shown as a windoid, a dialog, a node of a class the editor does
// not know and an older record each save unedited as they were read, byte for byte, and
// each edit (a move, a resize, a field in the property drawer, a new part, a deletion, a
// part put into another container, the window moved) changes the entries it reaches and
// nothing else; the extractor's reader reads the saved tree as the original with the
// edit. Every window and dialog class's sample and the program's own trees come back
// unedited as they were.
#include <functional>
#include <string>

#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "QMVisualEditorTestSupport.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/QMPreferences.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "quillmark/editors/parteditors/QMPluginTestSupport.h"
#include "support/KFExtractorPartReader.h"
#include "support/KFPartTable.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindow.h"

namespace qmvisualsaverecordtest {

using namespace qmtest;

constexpr int32_t kLabelID = 11;
constexpr int32_t kButtonID = 12;
constexpr int32_t kBoxID = 13;
constexpr int32_t kInnerID = 14;

std::string Written(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, part);
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

// A label (11), a button (12) and a container (13) holding a label (14) in the node.
void AddSampleChildren(TKFNodePart* into)
{
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetTitle(TKRString255("Name:"));
    PlaceTestPart(label.Get(), kLabelID, TKRRect(10, 10, 90, 30), into);
    TKRCountedPtr<TKFTextButtonPart> button;
    TKFTextButtonPart::Create(button);
    PlaceTestPart(button.Get(), kButtonID, TKRRect(50, 40, 130, 60), into);
    TKRCountedPtr<TKFNodePart> box;
    TKFNodePart::Create(box);
    PlaceTestPart(box.Get(), kBoxID, TKRRect(10, 80, 150, 140), into);
    TKRCountedPtr<TKFStaticTextPart> inner;
    TKFStaticTextPart::Create(inner);
    PlaceTestPart(inner.Get(), kInnerID, TKRRect(5, 5, 60, 25), box.Get());
}

// The framework's own window at (40, 40), 300 by 200, with the sample's children, as the
// framework writes it.
std::string WindowRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(40, 40, 340, 240);
    info.title = TKRString255("Sample");
    TKRCountedPtr<TKFWindow> window;
    TKRCountedPtrOut<TKFWindow>(&window).AdoptNew(new TKFWindow(info));
    AddSampleChildren(window.Get());
    const std::string text = Written(window.Get());
    window->AsPart()->Close();
    return text;
}

std::string ChildRecord(TKFLeafPart* part) { return "Chld {\r\n" + Written(part) + "}\r\n"; }

// A window as another program writes it: few entries, a comment, no version.
std::string SparseWindowRecord()
{
    TKRCountedPtr<TKFNodePart> holder;
    TKFNodePart::Create(holder);
    AddSampleChildren(holder.Get());
    std::string children;
    for (uint32_t i = 0; i < holder->GetChildren().GetCount(); ++i)
        children += ChildRecord(holder->GetChildren()[i]);
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PPsT 40,40\r\nPSzT 300,200\r\n# the window's title\r\nWInf {\r\nTitl \"Sparse\"\r\n"
           "Bnds 40,40,240,340\r\n}\r\n" +
           children + "CInN 1\r\n}\r\n}\r\n";
}

// A dialogoid holding the sample's children in its content.
std::string DialogRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 260, 180);
    TKRCountedPtr<TKFDialogoidPart> dialog;
    TKFDialogoidPart::Create(dialog, info);
    AddSampleChildren(static_cast<TKFNodePart*>(dialog->GetContentPartRaw()));
    const std::string text = Written(dialog.Get());
    dialog->AsPart()->Close();
    return text;
}

// A node of a class only its own program knows, with a token of its own, a leaf of
// another such class, white space of its own and a comment.
std::string ForeignNodeRecord()
{
    return "PCls {\r\n  ClsN \"MyPanel\"\r\n  PExt ''''\r\n  RClN \"TKFNodePart\"\r\n"
           "  Panl {\r\n    PIDT 7\r\n    PPsT 0,0\r\n    PSzT 200,120\r\n"
           "    Colr 3   # the panel's own\r\n"
           "    Chld {\r\n      PCls {\r\n        ClsN \"MyGauge\"\r\n        PExt ''''\r\n"
           "        RClN \"TKFLeafPart\"\r\n        Gaug {\r\n          PIDT 8\r\n"
           "          PPsT 10,10\r\n          PSzT 50,20\r\n          Need 42\r\n        }\r\n"
           "      }\r\n    }\r\n    CInN 1\r\n  }\r\n}\r\n";
}

// A node of the older form: no version, its children counted after its section.
std::string OlderNodeRecord()
{
    TKRCountedPtr<TKFNodePart> holder;
    TKFNodePart::Create(holder);
    AddSampleChildren(holder.Get());
    std::string children;
    for (uint32_t i = 0; i < 2; ++i)
        children += Written(holder->GetChildren()[i]);
    return "PCls {\r\nClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN \"TKFNodePart\"\r\nNode {\r\n"
           "PIDT 5\r\nPPsT 0,0\r\nPSzT 200,100\r\n}\r\nChld {\r\nCCnt 2\r\n" +
           children + "}\r\n}\r\n";
}

// The end of the block that opens at the position (its closing brace's line end
// included).
size_t BlockEnd(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t at = text.find('{', open); at < text.size(); ++at) {
        if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth == 0)
            return text.find("\r\n", at) + 2;
    }
    return std::string::npos;
}

// Where the part record of the id starts, and its 'Chld' block.
size_t RecordOf(const std::string& text, int32_t id)
{
    const size_t at = text.find("\r\nPIDT " + std::to_string(id) + "\r\n");
    return at == std::string::npos ? at : text.rfind("PCls {", at);
}
size_t HolderOf(const std::string& text, int32_t id)
{
    const size_t record = RecordOf(text, id);
    return record == std::string::npos ? record : text.rfind("Chld {", record);
}

// The text with the first from after the part's record's start replaced by to.
std::string InPart(std::string text, int32_t id, const std::string& from, const std::string& to)
{
    const size_t record = RecordOf(text, id);
    const size_t at = record == std::string::npos ? record : text.find(from, record);
    if (at == std::string::npos)
        return "(no " + from + " in part " + std::to_string(id) + ")";
    return text.replace(at, from.size(), to);
}

// The text without the part's 'Chld' block.
std::string WithoutPart(std::string text, int32_t id)
{
    const size_t holder = HolderOf(text, id);
    if (holder == std::string::npos)
        return "(no part " + std::to_string(id) + ")";
    return text.erase(holder, BlockEnd(text, holder) - holder);
}

std::string Point(const TKRPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class VisualSaveRecord : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        QMCreatePartKinds();
        QMGetPreferences()->drawerAutoApply = 0;
    }
    void TearDown() override
    {
        CloseWindow();
        QMCloseVisualEditorPanels();
        Perform();
        QMEditorRoundTrip::TearDown();
    }

    TQMWindowPartEditorInterface* Open(const std::string& record)
    {
        CloseWindow();
        TKRCountedPtrOut<TQMWindowPartEditorInterface>(&window).AdoptNew(
            new TQMWindowPartEditorInterface);
        window->SetNextResponder(app);
        window->LoadData(record.data(), uint32_t(record.size()));
        return window->GetEditedRoot() ? window.Get() : nullptr;
    }
    void CloseWindow()
    {
        if (window)
            window->Close();
        window = nullptr;
        Perform();
    }
    std::string Saved()
    {
        uint32_t size = 0;
        void* bytes = window->GetData(size);
        if (!bytes)
            return "(nothing written)";
        const std::string text(static_cast<const char*>(bytes), size);
        KRFree(bytes);
        return text;
    }
    TKFLeafPart* Part(int32_t id) { return window->GetEditedRoot()->FindPartByIDPtr(id, nullptr); }
    void Select(int32_t id)
    {
        QMPartSelection s;
        s.Add(QMSelectionEntry(id ? Part(id) : window->GetEditedRoot()));
        window->SetSelection(s);
    }
    void Key(int16_t character, bool shift, TQMWindowPartEditorInterface* w = nullptr)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.modifiers.shift = shift;
        event.time = 100;
        (w ? w : window.Get())->HandleCommandKey(&event);
        Perform();
    }
    // The selection one pixel to the right, as the arrow key moves it.
    void Nudge(TQMWindowPartEditorInterface* w = nullptr) { Key(29, false, w); }
    void Command(int32_t command)
    {
        window->DoCommand(command);
        Perform();
    }
    // The part given the place after the other, as the hierarchy window's drop gives it.
    void PutAfter(int32_t id, int32_t target)
    {
        QMReparentRequest request;
        request.parts.Append(Part(id));
        request.target = Part(target);
        window->HandleMessage(QMHierarchyReparentMessage, nullptr,
                              reinterpret_cast<intptr_t>(&request));
        Perform();
    }
    // The part in the drawer, its panel edited, then the drawer's apply button.
    void Change(TKFLeafPart* part, const std::function<void(QMPartEditorPlugin*)>& edit)
    {
        ASSERT_NE(part, nullptr);
        QMShowPartInDrawer(part, window.Get());
        TQMPartEditorWindow* drawer = QMOpenPropertyDrawer();
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(drawer->GetPlugin(), nullptr);
        edit(drawer->GetPlugin());
        TKFLeafPart* apply = drawer->FindPartByIDPtr(int32_t(QMPartEditorApplyID), nullptr);
        ASSERT_NE(apply, nullptr);
        apply->BroadcastValueChanged();
        Perform();
    }
    static void SetNumber(QMPartEditorPlugin* p, const char* id, int32_t value)
    {
        QMField(p, int32_t(QMCodeOf(id)))->SetValueAsInt32(value, true);
    }
    int32_t KindIndex(const char* name)
    {
        for (uint32_t i = 0; i < QMGetPartKinds().GetCount(); ++i)
            if (QMGetPartKinds()[i]->GetDisplayName() == TKRString255(name))
                return int32_t(i);
        return -1;
    }

    // The program's part kinds, made for this test.
    QMOwnPartKinds kinds;
    TKRCountedPtr<TQMWindowPartEditorInterface> window;
};

struct Sample {
    const char* name;
    std::string record;
};

std::vector<Sample> Samples()
{
    return {{"framework window", WindowRecord()},
            {"sparse window", SparseWindowRecord()},
            {"dialogoid", DialogRecord()},
            {"foreign node", ForeignNodeRecord()},
            {"older node", OlderNodeRecord()}};
}

TEST_F(VisualSaveRecord, AnUneditedSaveIsTheRecordAsItWasRead)
{
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        ASSERT_NE(Open(sample.record), nullptr) << sample.record;
        EXPECT_EQ(Saved(), sample.record);
        // Once saved, again the same bytes.
        EXPECT_EQ(Saved(), sample.record);
    }
    // The window is shown as a windoid, which is not what is written.
    ASSERT_NE(Open(WindowRecord()), nullptr);
    EXPECT_NE(dynamic_cast<TKFWindoidPart*>(window->GetEditedRoot()), nullptr);
}

TEST_F(VisualSaveRecord, AnEditChangesTheEntriesItReachesAndNothingElse)
{
    const int32_t textKind = KindIndex(QMStaticTextName);
    ASSERT_GE(textKind, 0);
    struct Row {
        const char* name;
        std::function<void()> edit;
        // The record as it should be saved, from the one read.
        std::function<std::string(const std::string&)> expected;
        // Whether the edit's undo is tried too.
        bool undone = true;
    };
    TKRPoint labelInBox;
    // The part an edit added (it is the selection then), as the framework writes it,
    // and the record with it after the window's last child.
    std::string added;
    const auto keepAdded = [&] {
        ASSERT_EQ(window->GetSelection().GetCount(), 1u);
        added = Written(window->GetSelection()[0].part.Get());
    };
    const auto addedLast = [&](const std::string& o) {
        std::string text = o;
        return text.insert(BlockEnd(text, HolderOf(text, kBoxID)), "Chld {\r\n" + added + "}\r\n");
    };
    const std::vector<Row> rows = {
        {"button moved",
         [&] {
             Select(kButtonID);
             Nudge();
         },
         [](const std::string& o) { return InPart(o, kButtonID, "PPsT 50,40", "PPsT 51,40"); }},
        {"button resized",
         [&] {
             Select(kButtonID);
             Key(31, true);
         },
         [](const std::string& o) { return InPart(o, kButtonID, "PSzT 80,20", "PSzT 80,21"); }},
        {"label's width in the drawer",
         [&] { Change(Part(kLabelID), [](QMPartEditorPlugin* p) { SetNumber(p, "SizX", 95); }); },
         [](const std::string& o) { return InPart(o, kLabelID, "PSzT 80,20", "PSzT 95,20"); }},
        {"button deleted",
         [&] {
             Select(kButtonID);
             Command(QMClearCommand);
         },
         [](const std::string& o) { return WithoutPart(o, kButtonID); }},
        {"static text added",
         [&] {
             window->SetSelection(QMPartSelection());
             Command(QMNewPartCommandBase + textKind);
             keepAdded();
         },
         addedLast},
        // Duplicates and pastes go into a windoid itself, not its content, where the undo
        // does not find them: they are not undone here.
        {"container duplicated",
         [&] {
             Select(kBoxID);
             Command(QMDuplicateCommand);
             keepAdded();
         },
         addedLast, false},
        {"button copied and pasted",
         [&] {
             Select(kButtonID);
             Command(QMCopyCommand);
             Command(QMPasteCommand);
             keepAdded();
         },
         addedLast, false},
        {"label put after the container", [&] { PutAfter(kLabelID, kBoxID); },
         [&](const std::string& o) {
             const size_t holder = HolderOf(o, kLabelID);
             const std::string label = o.substr(holder, BlockEnd(o, holder) - holder);
             std::string text = WithoutPart(o, kLabelID);
             return text.insert(BlockEnd(text, HolderOf(text, kBoxID)), label);
         }},
        {"label put into the container",
         [&] {
             PutAfter(kLabelID, kInnerID);
             Part(kLabelID)->GetPosition(labelInBox);
         },
         [&](const std::string& o) {
             const size_t holder = HolderOf(o, kLabelID);
             std::string label = o.substr(holder, BlockEnd(o, holder) - holder);
             label.replace(label.find("PPsT 10,10"), 10, "PPsT " + Point(labelInBox));
             std::string text = WithoutPart(o, kLabelID);
             return text.insert(BlockEnd(text, HolderOf(text, kInnerID)), label);
         }},
    };
    for (const Sample& sample : Samples()) {
        if (sample.record.find("\"TKFStaticTextPart\"") == std::string::npos ||
            sample.record.find("CCnt") != std::string::npos)
            continue;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(sample.name) + ": " + row.name);
            // Undone, the save is an unedited one.
            ASSERT_NE(Open(sample.record), nullptr);
            row.edit();
            ASSERT_EQ(window->CountHistory(), 1u);
            if (row.undone) {
                Command(KFUndoCommand);
                EXPECT_EQ(Saved(), sample.record);
            }
            // Done, undone and redone, it holds the edit and nothing else.
            ASSERT_NE(Open(sample.record), nullptr);
            row.edit();
            if (row.undone) {
                Command(KFUndoCommand);
                Command(KFRedoCommand);
            }
            const std::string saved = Saved();
            const std::string expected = row.expected(sample.record);
            EXPECT_EQ(saved, expected);
            // Another reader sees the tree it read with the edit in it.
            const std::string read = KFExtractorTreeText(saved);
            EXPECT_NE(read, "");
            EXPECT_EQ(read, KFExtractorTreeText(expected));
            EXPECT_NE(read, KFExtractorTreeText(sample.record));
        }
    }
}

// Through the document: each part resource's editor opened from its row, one part moved,
// the document saved; the file holds the record with the move and every other resource
// as it was.
TEST_F(VisualSaveRecord, TheFileHoldsEachRecordWithItsEditAlone)
{
    const struct {
        uint32_t type;
        std::string record;
        int32_t moved;
        const char* from;
        const char* to;
    } rows[] = {
        {KFCode("Wind"), WindowRecord(), kButtonID, "PPsT 50,40", "PPsT 51,40"},
        {KFCode("Dlog"), DialogRecord(), kButtonID, "PPsT 50,40", "PPsT 51,40"},
        {KFCode("Node"), ForeignNodeRecord(), 8, "PPsT 10,10", "PPsT 11,10"},
    };
    ResourceFileBuilder file;
    for (const auto& row : rows)
        file.Add(row.type, 128, Bytes(row.record.begin(), row.record.end()));
    file.Add(KFCode("Othr"), 3, {1, 2});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record.substr(0, 40));
        // The foreign record's entries are indented: its one such place is the gauge's.
        std::string expected = row.record;
        if (row.type == KFCode("Node"))
            expected.replace(expected.find(row.from), std::string(row.from).size(), row.to);
        else
            expected = InPart(row.record, row.moved, row.from, row.to);
        RoundTrip(
            file, row.type, 128,
            [&](QMEditor* editor) {
                auto* w = EditorWindow<TQMWindowPartEditorInterface>(editor);
                ASSERT_NE(w, nullptr);
                QMPartSelection s;
                s.Add(QMSelectionEntry(w->GetEditedRoot()->FindPartByIDPtr(row.moved, nullptr)));
                w->SetSelection(s);
                Nudge(w);
            },
            Bytes(expected.begin(), expected.end()));
    }
}

TEST_F(VisualSaveRecord, AnOlderRecordTakesItsChildrenIntoItsSectionWhenTheyChange)
{
    const std::string record = OlderNodeRecord();
    ASSERT_NE(Open(record), nullptr);
    Select(kLabelID);
    Command(QMClearCommand);
    const std::string saved = Saved();
    // The button alone, in the section, where a reader of either form takes it.
    const size_t button = RecordOf(record, kButtonID);
    const std::string expected = record.substr(0, record.find("}\r\nChld {")) + "Chld {\r\n" +
                                 record.substr(button, BlockEnd(record, button) - 2 - button) +
                                 "\r\n}\r\n}\r\n}\r\n";
    EXPECT_EQ(saved, expected);
    // Read as the older record without the label would be.
    const size_t label = RecordOf(record, kLabelID);
    std::string older = record;
    older.erase(label, BlockEnd(older, label) - label);
    older.replace(older.find("CCnt 2"), 6, "CCnt 1");
    const std::string read = KFExtractorTreeText(saved);
    EXPECT_NE(read, "");
    EXPECT_EQ(read, KFExtractorTreeText(older));
}

TEST_F(VisualSaveRecord, TheWindowsOwnPlaceChangesOnlyWhenThePersonMovesIt)
{
    const std::string record = WindowRecord();
    ASSERT_NE(Open(record), nullptr);
    // Shown at (10, 10) in the editor, the window keeps its place in the record.
    Select(kButtonID);
    Nudge();
    EXPECT_NE(Saved().find("PPsT 40,40\r\n"), std::string::npos);
    // Moved in the drawer by (5, 7): the record's place moves by as much.
    TKRPoint shown = window->GetSavedRootPosition();
    Change(window->GetEditedRoot(), [&](QMPartEditorPlugin* p) {
        // The base section shows the cursor the windoid answers, not the window's own.
        SetNumber(p, "CrID", -1);
        SetNumber(p, "PosX", shown.x + 5);
        SetNumber(p, "PosY", shown.y + 7);
    });
    std::string expected = InPart(record, kButtonID, "PPsT 50,40", "PPsT 51,40");
    expected.replace(expected.find("PPsT 40,40"), 10, "PPsT 45,47");
    // Its bounds (top, left, bottom, right) go along.
    expected.replace(expected.find("Bnds 40,40,240,340"), 18, "Bnds 47,45,247,345");
    const std::string saved = Saved();
    EXPECT_EQ(saved, expected);
    const std::string read = KFExtractorTreeText(saved);
    EXPECT_NE(read.find("PPsT 45,47\r\n"), std::string::npos) << read;
}

TEST_F(VisualSaveRecord, TheWindowsOwnSizeChangesOnlyWhenThePersonResizesIt)
{
    const std::string record = WindowRecord();
    ASSERT_NE(Open(record), nullptr);
    TKRPoint shown;
    window->GetEditedRoot()->GetSize(shown);
    Change(window->GetEditedRoot(), [&](QMPartEditorPlugin* p) {
        SetNumber(p, "CrID", -1);
        SetNumber(p, "SizX", shown.x + 10);
        SetNumber(p, "SizY", shown.y + 4);
    });
    // The record's size, not the windoid's round it, grows by as much, and so do the
    // window's bounds.
    std::string expected = record;
    expected.replace(expected.find("PSzT 300,200"), 12, "PSzT 310,204");
    expected.replace(expected.find("Bnds 40,40,240,340"), 18, "Bnds 40,40,244,350");
    EXPECT_EQ(Saved(), expected);
}

// The window's panel shows the windoid: what a window holds of it (the title) is written,
// what only a windoid has (its title bar) is not.
TEST_F(VisualSaveRecord, TheWindowsPanelWritesWhatAWindowHolds)
{
    const std::string record = WindowRecord();
    ASSERT_NE(Open(record), nullptr);
    Change(window->GetEditedRoot(), [&](QMPartEditorPlugin* p) {
        SetNumber(p, "CrID", -1);
        QMField(p, int32_t(QMCodeOf("WTtl")))->SetValueAsString(TKRString255("Renamed"), true);
        QMBox(p, int32_t(QMCodeOf("HTtl")))->SetChecked(false, true);
    });
    // The windoid lost its title bar and is the lower for it; the window is not.
    ASSERT_FALSE(static_cast<TKFWindoidPart*>(window->GetEditedRoot())->HasTitleBar());
    std::string expected = record;
    const std::string title = "Titl \"Sample\"";
    expected.replace(expected.find(title), title.size(), "Titl \"Renamed\"");
    EXPECT_EQ(Saved(), expected);
}

// A record of another program: its own white space, comment and tokens stay round the
// edit, and a new part's record takes the record's line ends.
TEST_F(VisualSaveRecord, ANodeOfAnotherProgramKeepsItsOwnTextRoundAnEdit)
{
    const std::string record = ForeignNodeRecord();
    ASSERT_NE(Open(record), nullptr);
    EXPECT_EQ(dynamic_cast<TKFNodePart*>(window->GetEditedRoot())->GetChildCount(), 1);
    Select(8);
    Nudge();
    std::string expected = record;
    expected.replace(expected.find("PPsT 10,10"), 10, "PPsT 11,10");
    EXPECT_EQ(Saved(), expected);

    window->SetSelection(QMPartSelection());
    Command(QMNewPartCommandBase + KindIndex(QMStaticTextName));
    ASSERT_EQ(window->GetSelection().GetCount(), 1u);
    const std::string added = Written(window->GetSelection()[0].part.Get());
    const size_t count = expected.find("\r\n    CInN 1");
    expected.insert(count, "\r\nChld {\r\n" + added.substr(0, added.size() - 2) + "\r\n}");
    const std::string saved = Saved();
    EXPECT_EQ(saved, expected);
    const std::string read = KFExtractorTreeText(saved);
    EXPECT_NE(read.find("\"MyPanel\""), std::string::npos) << read;
    EXPECT_NE(read.find("\"MyGauge\""), std::string::npos) << read;
    EXPECT_NE(read.find("PPsT 11,10"), std::string::npos) << read;
}

TEST_F(VisualSaveRecord, EveryWindowAndDialogClassSavesUneditedAsItWasRead)
{
    std::vector<KFPartRecordSample> samples = KFPartTableSamples();
    const std::string every = KFEveryClassTreeRecord(samples, "TKFWindow");
    ASSERT_NE(every, "");
    samples.push_back({"every class in a window", KFCode("Wind"), every, {}});
    size_t tried = 0;
    for (const KFPartRecordSample& sample : samples) {
        if (sample.resourceType == KFCode("Node"))
            continue;
        SCOPED_TRACE(sample.className);
        if (!Open(sample.record))
            continue;
        ++tried;
        EXPECT_EQ(Saved(), sample.record);
    }
    EXPECT_GT(tried, 10u);
}

TEST_F(VisualSaveRecord, TheProgramsOwnTreesSaveUneditedAsTheyWereRead)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile data(path, false, false);
    size_t tried = 0;
    for (const uint32_t type : {KFCode("Wind"), KFCode("Dlog"), KFCode("Node")}) {
        const uint32_t count = data.CountResources(type);
        for (uint32_t i = 1; i <= count; ++i) {
            TKRResourceHandle* handle = nullptr;
            data.GetIndexedResource(type, i, handle, true);
            ASSERT_NE(handle, nullptr);
            const std::string record(reinterpret_cast<const char*>(handle->GetData()),
                                     handle->GetSize());
            int16_t id = 0;
            uint32_t ignored = 0;
            TKRString255 name;
            handle->GetInfo(id, ignored, name);
            handle->Release();
            SCOPED_TRACE(std::to_string(id));
            if (!Open(record))
                continue;
            ++tried;
            EXPECT_EQ(Saved(), record);
        }
    }
    EXPECT_GT(tried, 20u);
}

} // namespace qmvisualsaverecordtest
