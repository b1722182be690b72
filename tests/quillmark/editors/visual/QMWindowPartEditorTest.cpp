// The visual window-part editor through its document: 'Wind', 'Dlog' and 'Node'
// resources open through their rows as live trees inside the editor window, are written
// back byte for byte (the root's own position, shown flag, class name and extension),
// survive the round trip through the file and failing saves, revert into a new window,
// and a tree that does not load is refused with the alert and leaves everything as it
// was. The check of loadable bytes creates nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "core/QMClassRegistrations.h"
#include "editors/visual/QMPartReader.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "quillmark/editors/parteditors/QMPartEditorTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace qmwindowparteditortest {

using namespace qmtest;
using records::Code;

constexpr int16_t kID = 128;

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

std::string Written(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, part);
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

// The first class name "from" of the record renamed "to" (its ancestor name stays).
std::string Renamed(std::string record, const std::string& from, const std::string& to)
{
    const std::string key = "ClsN \"" + from + "\"";
    const size_t at = record.find(key);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        record.replace(at, key.size(), "ClsN \"" + to + "\"");
    return record;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The parts of the edited window: a label, a text button, a node holding a label, and a
// node of a class no program here registers.
void AddContent(TKFNodePart* into)
{
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetTitle(TKRDynamicString("Name:"));
    label->SetPartID(11);
    label->SetBounds(TKRRect(10, 10, 90, 26), false, false);
    into->AddChild(label.Get());
    TKRCountedPtr<TKFTextButtonPart> button;
    TKFTextButtonPart::Create(button);
    button->SetTitle(TKRDynamicString("OK"));
    button->SetPartID(12);
    button->SetBounds(TKRRect(100, 10, 160, 30), false, false);
    into->AddChild(button.Get());
    for (int32_t id : {13, 15}) {
        TKRCountedPtr<TKFNodePart> node;
        TKFNodePart::Create(node);
        node->SetPartID(id);
        node->SetBounds(TKRRect(10, 40 + 50 * (id - 13), 150, 80 + 50 * (id - 13)), false, false);
        TKRCountedPtr<TKFStaticTextPart> inner;
        TKFStaticTextPart::Create(inner);
        inner->SetPartID(id + 1);
        inner->SetTitle(TKRDynamicString("inside"));
        inner->SetBounds(TKRRect(5, 5, 60, 20), false, false);
        node->AddChild(inner.Get());
        into->AddChild(node.Get());
    }
}

// A 'Wind' record as another program writes it: a "TKFWindow" root, hidden, at (30, 40).
std::string WindowRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(30, 40, 230, 200);
    info.title = TKRDynamicString("Edited");
    TKRCountedPtr<TKFWindoidPart> window;
    TKFWindoidPart::Create(window, info, KFWindoidKindDocument);
    AddContent(static_cast<TKFNodePart*>(window->GetContentPartRaw()));
    std::string record = Written(window.Get());
    window->Close();
    record = Renamed(record, "TKFWindoidPart", "TKFWindow");
    // The second node is of the writing program's own class.
    const std::string node =
        "ClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN \"TKFNodePart\"\r\nNode {\r\nPIDT 15";
    const size_t at = record.find(node);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        record.replace(at, 20, "ClsN \"MyPanel\"\r\n");
    return record;
}

std::string DialogRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 240, 120);
    TKRCountedPtr<TKFDialogoidPart> dialog;
    TKFDialogoidPart::Create(dialog, info);
    AddContent(static_cast<TKFNodePart*>(dialog->GetContentPartRaw()));
    std::string record = Written(dialog.Get());
    dialog->Close();
    return Renamed(record, "TKFDialogoidPart", "TKFDialog");
}

std::string NodeRecord()
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetBounds(TKRRect(5, 6, 205, 106), false, false);
    node->SetShown(false, false);
    AddContent(node.Get());
    return Written(node.Get());
}

struct Kind {
    uint32_t type;
    std::string (*record)();
    bool window;
};

const Kind kKinds[] = {
    {Code("Wind"), &WindowRecord, true},
    {Code("Dlog"), &DialogRecord, true},
    {Code("Node"), &NodeRecord, false},
};

class WindowPartEditor : public QMEditorRoundTrip {
protected:
    // The creators make and delete part kinds: the test's own (made before the fixture's
    // creators, deleted after them).
    QMOwnPartKinds kinds;

    static TQMWindowPartEditorInterface* Window(QMEditor* editor)
    {
        return EditorWindow<TQMWindowPartEditorInterface>(editor);
    }
    static Bytes DataOf(TQMEditorWindow* window)
    {
        uint32_t size = 0;
        void* bytes = window->GetData(size);
        if (!bytes)
            return Bytes();
        Bytes out = BytesOf(bytes, size);
        KRFree(bytes);
        return out;
    }
    static ResourceFileBuilder File(uint32_t type, const std::string& record)
    {
        ResourceFileBuilder b;
        b.Add(type, kID, AsBytes(record));
        b.Add(Code("Othr"), 3, {1, 2});
        return b;
    }
    // The bytes the editor writes for the record.
    Bytes Canonical(uint32_t type, const std::string& record)
    {
        if (!OpenFile(File(type, record)))
            return Bytes();
        QMEditor* editor = OpenEditor(type, kID);
        const Bytes bytes = editor ? DataOf(editor->GetEditorWindow()) : Bytes();
        CloseDocument();
        return bytes;
    }
    static std::string FirstValue(const std::string& record, const std::string& key)
    {
        const size_t at = record.find(key);
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size();
        return record.substr(from, record.find_first_of("\r\n", from) - from);
    }
    // The registrations of the name and whether each is enabled.
    static std::vector<bool> Flags(const char* name)
    {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString255(name), found);
        std::vector<bool> flags;
        for (uint32_t i = 0; i < found.GetCount(); ++i)
            flags.push_back(found[i]->IsEnabled());
        return flags;
    }
};

TEST_F(WindowPartEditor, EachPartResourceOpensAsALiveTreeAndWritesItsOwnBytes)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(std::string(1, char(kind.type >> 24)));
        const std::string record = kind.record();
        ASSERT_NE(OpenFile(File(kind.type, record)), nullptr);
        QMEditor* editor = OpenEditor(kind.type, kID);
        ASSERT_NE(editor, nullptr) << std::hex << lastError;
        TQMWindowPartEditorInterface* window = Window(editor);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsEditing());
        TKFLeafPart* root = window->GetEditedRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetParentLeafPtr(), window->GetContentPartRaw());
        TKRPoint at;
        root->GetPosition(at);
        EXPECT_EQ(at, TKRPoint(10, 10));
        // A "TKFDialog" root is the framework's own dialog, whose shown state is its
        // platform window's.
        const bool dialog = kind.type == Code("Dlog");
        EXPECT_TRUE(dialog || root->IsShown()) << "shown while edited";
        if (kind.type == Code("Wind")) {
            EXPECT_NE(dynamic_cast<TKFWindoidPart*>(root), nullptr);
            EXPECT_TRUE(window->RootWasDesktopWindow());
            EXPECT_EQ(KFGetDesktopWindow()->FindLayerIndex(root), -1);
        }
        EXPECT_EQ(Text(root->GetStoredClassName()), kind.type == Code("Wind")   ? "TKFWindow"
                                                    : kind.type == Code("Dlog") ? "TKFDialog"
                                                                                : "TKFNodePart");
        // Twice, the same bytes; the root's record keeps the resource's own class name,
        // extension, position and shown flag.
        const Bytes first = DataOf(window);
        const std::string written(first.begin(), first.end());
        EXPECT_EQ(DataOf(window), first);
        for (const char* key : {"ClsN ", "PExt ", "PPsT "}) {
            EXPECT_EQ(FirstValue(written, key), FirstValue(record, key)) << key;
        }
        if (!dialog) {
            EXPECT_EQ(FirstValue(written, "Shwn "), "0") << "hidden in the resource";
        }
        if (kind.type == Code("Wind")) {
            EXPECT_EQ(FirstValue(written, "Bnds "), FirstValue(record, "Bnds "))
                << "the window's own bounds, not where the editor shows it";
        }
        root->GetPosition(at);
        EXPECT_EQ(at, TKRPoint(10, 10)) << "shown where it was after writing";
        EXPECT_TRUE(dialog || root->IsShown());
        EXPECT_TRUE(alerts.alerts.empty());
        EXPECT_TRUE(CloseEditor(editor));
        EXPECT_EQ(OpenEditorOf(kind.type, kID), nullptr);
        CloseDocument();
    }
}

// The edited window, dialog or node is seen whole: its bounds with the margin lie inside
// the part of the editor window that shows it, below the editor's own title bar and
// within its frame.
TEST_F(WindowPartEditor, TheEditorsFrameHoldsTheWholeRoot)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(std::string(1, char(kind.type >> 24)));
        ASSERT_NE(OpenFile(File(kind.type, kind.record())), nullptr);
        QMEditor* editor = OpenEditor(kind.type, kID);
        ASSERT_NE(editor, nullptr) << std::hex << lastError;
        TQMWindowPartEditorInterface* window = Window(editor);
        ASSERT_NE(window, nullptr);
        TKFLeafPart* root = window->GetEditedRoot();
        ASSERT_NE(root, nullptr);
        TKFLeafPart* shower = window->GetContentPartRaw();
        ASSERT_NE(shower, nullptr);
        TKRPoint rootSize, shown, frame;
        root->GetSize(rootSize);
        shower->GetSize(shown);
        window->GetSize(frame);
        EXPECT_GE(shown.x, rootSize.x + 20);
        EXPECT_GE(shown.y, rootSize.y + 20);
        EXPECT_LT(shown.x, frame.x + 1);
        // The root and its far margin inside the content (in the content's coordinates: a
        // dialog root answers the screen for its own platform window), the content inside
        // the frame (in the screen's).
        TKRRect r, c, f;
        root->GetBoundsInParent(r);
        shower->GetLocalBounds(c);
        EXPECT_LE(c.left, r.left);
        EXPECT_LE(c.top, r.top);
        EXPECT_LE(r.right + 10, c.right) << "the right edge is not cut off";
        EXPECT_LE(r.bottom + 10, c.bottom) << "the bottom edge is not cut off";
        shower->LocalToScreenRect(c);
        window->GetLocalBounds(f);
        window->LocalToScreenRect(f);
        EXPECT_LE(f.left, c.left);
        EXPECT_LE(f.top, c.top);
        EXPECT_LE(c.right, f.right);
        EXPECT_LE(c.bottom, f.bottom);
        EXPECT_TRUE(CloseEditor(editor));
        CloseDocument();
    }
}

// The drawer opens with the first editor window and shows the edited root of the window
// opened last; closing that window empties it.
TEST_F(WindowPartEditor, AnEditorWindowOpensThePropertyDrawerShowingItsRoot)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(std::string(1, char(kind.type >> 24)));
        ASSERT_NE(OpenFile(File(kind.type, kind.record())), nullptr);
        QMEditor* editor = OpenEditor(kind.type, kID);
        ASSERT_NE(editor, nullptr) << std::hex << lastError;
        TQMWindowPartEditorInterface* window = Window(editor);
        ASSERT_NE(window, nullptr);
        TQMPartEditorWindow* drawer = QMShownPropertyDrawer();
        ASSERT_NE(drawer, nullptr) << "no drawer beside the editor window";
        EXPECT_EQ(drawer->GetTargetWindow(), window);
        EXPECT_EQ(drawer->GetShownPart(), window->GetEditedRoot());
        EXPECT_TRUE(CloseEditor(editor));
        EXPECT_EQ(drawer->GetTargetWindow(), nullptr) << "the closed window is forgotten";
        CloseDocument();
    }
}

TEST_F(WindowPartEditor, TheTreeGoesRoundTheFileUnchanged)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(std::string(1, char(kind.type >> 24)));
        // The record as the editor writes it (the other program's parts were made in
        // code: the framework writes read parts a little differently).
        const Bytes record = Canonical(kind.type, kind.record());
        ASSERT_FALSE(record.empty());
        const Bytes again = Canonical(kind.type, std::string(record.begin(), record.end()));
        EXPECT_EQ(std::string(again.begin(), again.end()),
                  std::string(record.begin(), record.end()));
        RoundTrip(
            File(kind.type, std::string(record.begin(), record.end())), kind.type, kID,
            [](QMEditor*) {}, record);
    }
}

TEST_F(WindowPartEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(Code("Wind"), WindowRecord()), Code("Wind"), kID,
                                   [](QMEditor*) {});
}

TEST_F(WindowPartEditor, ATreeThatDoesNotLoadIsRefusedAndLeavesEverythingAsItWas)
{
    const std::vector<bool> windowFlags = Flags("TKFWindow");
    const std::vector<bool> ownFlags = Flags(TQMWindowPartEditorInterface::kClassName);
    const std::string record =
        "PCls {\r\nClsN \"MyWindow\"\r\nPExt ''''\r\nRClN \"MyBaseWindow\"\r\nNode {\r\n}\r\n}\r\n";
    ASSERT_NE(OpenFile(File(Code("Wind"), record)), nullptr);
    const std::string before = FileBytes();
    OpenEditor(Code("Wind"), kID);
    Perform();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{QMNotVisuallyEditableText});
    EXPECT_EQ(OpenEditorOf(Code("Wind"), kID), nullptr) << "no editor window left";
    EXPECT_EQ(g_KFPartReaderFactory, nullptr);
    EXPECT_EQ(Flags("TKFWindow"), windowFlags);
    EXPECT_EQ(Flags(TQMWindowPartEditorInterface::kClassName), ownFlags);
    Save();
    CloseDocument();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(WindowPartEditor, RevertShowsTheSavedBytesInANewWindow)
{
    const Bytes canonical = Canonical(Code("Node"), NodeRecord());
    const std::string record(canonical.begin(), canonical.end());
    ASSERT_NE(OpenFile(File(Code("Node"), record)), nullptr);
    QMEditor* editor = OpenEditor(Code("Node"), kID);
    ASSERT_NE(editor, nullptr);
    TKRCountedPtr<TQMEditorWindow> old(editor->GetEditorWindow());
    // What a move of the root would leave: a different place.
    Window(editor)->GetEditedRoot()->SetPosition(TKRPoint(40, 40), false, false);
    editor->Revert();
    Perform();
    TQMWindowPartEditorInterface* fresh = Window(editor);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.Get());
    EXPECT_EQ(DataOf(fresh), AsBytes(record));
    EXPECT_EQ(old->CountHistory(), 0u);
    EXPECT_EQ(static_cast<TQMWindowPartEditorInterface*>(old.Get())->GetEditedRoot(), nullptr)
        << "the old window let its tree go";
    TKRPoint at;
    fresh->GetEditedRoot()->GetPosition(at);
    EXPECT_EQ(at, TKRPoint(10, 10));
    CloseDocument();
}

TEST_F(WindowPartEditor, LoadableBytesAreTold)
{
    TKRCountedPtr<TQMWindowPartEditorInterface> window;
    TQMWindowPartEditorInterface::Create(window);
    struct Row {
        const char* what;
        std::string bytes;
        bool loadable;
    };
    const Row rows[] = {
        {"a node record", NodeRecord(), true},
        {"a record of classes nobody registers",
         "PCls {\r\nClsN \"A\"\r\nRClN \"B\"\r\nX {\r\n}\r\n}\r\n", true},
        {"no token text", std::string("\x01\x02\x00\xff", 4), false},
        {"nothing", "", false},
        {"a string without its end", "PCls {\r\nClsN \"A\"\r\nRClN \"B\"\r\nX {\r\nTitl \"open\r\n",
         false},
        {"no class names", "Node {\r\nPIDT 3\r\n}\r\n", false},
    };
    for (const Row& row : rows) {
        uint8_t flag = 7;
        EXPECT_EQ(
            window->IsLoadablePartResource(row.bytes.data(), uint32_t(row.bytes.size()), flag),
            row.loadable)
            << row.what;
        EXPECT_EQ(flag, row.loadable ? 7 : 0) << row.what;
    }
    EXPECT_EQ(window->GetEditedRoot(), nullptr) << "nothing was made";
    window->Close();
}

TEST_F(WindowPartEditor, TheBackgroundFillsTheContentWithinTheUpdate)
{
    ASSERT_NE(OpenFile(File(Code("Node"), NodeRecord())), nullptr);
    QMEditor* editor = OpenEditor(Code("Node"), kID);
    ASSERT_NE(editor, nullptr);
    TQMWindowPartEditorInterface* window = Window(editor);
    // The content in the window's own coordinates, which the update is given in.
    TKRRect content;
    window->GetContentPartRaw()->GetBoundsInRoot(content);
    window->RootToLocalRect(content);
    KRRecordingContext context;
    // An update that starts above the content and ends inside it.
    const TKRRect update(content.left + 5, content.top - 10, content.left + 50, content.top + 30);
    window->DrawContent(&context, update);
    const TKRRect expected(content.left + 5, content.top, content.left + 50, content.top + 30);
    const std::vector<std::string> fills = context.CallsNamed("FillRectWithColor");
    ASSERT_FALSE(fills.empty());
    EXPECT_NE(fills.back().find(KRRecordingContext::Text(expected)), std::string::npos)
        << fills.back();
    EXPECT_NE(fills.back().find(KRRecordingContext::Text(window->GetBackgroundColor())),
              std::string::npos)
        << fills.back();
    CloseDocument();
}

} // namespace qmwindowparteditortest
