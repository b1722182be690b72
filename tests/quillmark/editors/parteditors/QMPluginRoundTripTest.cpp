// Plug-in changes through the file: a 'Wind' opened in the visual editor, a static
// text's title and a scroll part's increments applied through their plug-ins as the
// editor's own actions, undone and redone, saved, read back and compared; all undone,
// the save is an unedited one.
#include <gtest/gtest.h>

#include "KRMemMgr.h"
#include "QMPluginTestSupport.h"
#include "editors/parteditors/QMScrollPEP.h"
#include "editors/parteditors/QMStaticTextPEP.h"
#include "lists/KFScrollPart.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"

namespace qmpluginroundtriptest {

using namespace qmtest;

constexpr int16_t kID = 128;
constexpr int32_t kLabelID = 11;
constexpr int32_t kScrollID = 15;

Bytes DataOf(TQMEditorWindow* window)
{
    uint32_t size = 0;
    void* bytes = window->GetData(size);
    if (!bytes)
        return Bytes();
    Bytes out(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    KRFree(bytes);
    return out;
}

// A root holding a label and a scroll part.
std::string Tree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetTitle(TKRString255("Before"));
    PlaceTestPart(label.Get(), kLabelID, TKRRect(10, 10, 90, 30), root.Get());
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetScrollIncrement(TKRPoint(8, 9), false, false);
    scroll->SetCursorID(130);
    PlaceTestPart(scroll.Get(), kScrollID, TKRRect(10, 40, 150, 180), root.Get());
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

class PluginRoundTrip : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        QMCreatePartKinds();
        TKRCountedPtrOut<TQMWindowPartEditorInterface>(&window).AdoptNew(
            new TQMWindowPartEditorInterface);
        window->SetNextResponder(app);
        const std::string tree = Tree();
        window->LoadData(tree.data(), uint32_t(tree.size()));
        ASSERT_NE(window->GetEditedRoot(), nullptr);
    }
    void TearDown() override
    {
        if (window)
            window->Close();
        window = nullptr;
        QMEditorRoundTrip::TearDown();
    }

    // The plug-in's change of the part, posted to the editor as the drawer posts it.
    void Change(TQMWindowPartEditorInterface* w, int32_t partID, QMPartKind::PluginFactory factory,
                const std::function<void(QMPartEditorPlugin*)>& edit)
    {
        TKFLeafPart* part = w->GetEditedRoot()->FindPartByIDPtr(partID, nullptr);
        ASSERT_NE(part, nullptr);
        TKRCountedPtr<QMPartEditorPlugin> plugin;
        factory(plugin);
        plugin->UpdatePanelFromPart(part);
        edit(plugin);
        QMPartChangeAction* action = nullptr;
        plugin->BuildChangeAction(part, w, action);
        plugin->Close();
        ASSERT_NE(action, nullptr);
        action->SetTarget(w);
        w->PostAction(action);
        Perform();
    }
    void Run(TQMWindowPartEditorInterface* w, int32_t command)
    {
        w->DoCommand(command);
        Perform();
    }
    // The title, then the increments; with undoAll both undone, else both undone and
    // redone.
    void Edit(TQMWindowPartEditorInterface* w, bool undoAll)
    {
        Change(w, kLabelID, &QMStaticTextPEP::Create, [](QMPartEditorPlugin* p) {
            QMField(p, 1)->SetValueAsString(TKRString255("After"), true);
        });
        Change(w, kScrollID, &QMScrollPEP::Create, [](QMPartEditorPlugin* p) {
            QMField(p, 6)->SetValueAsInt32(24, true);
            QMField(p, 7)->SetValueAsInt32(-3, true);
        });
        ASSERT_EQ(w->CountHistory(), 2u);
        EXPECT_EQ(w->GetHistoryEntry(0)->GetCommand(), QMStaticTextChangeCommand);
        EXPECT_EQ(w->GetHistoryEntry(1)->GetCommand(), QMScrollChangeCommand);
        Run(w, KFUndoCommand);
        Run(w, KFUndoCommand);
        if (undoAll)
            return;
        Run(w, KFRedoCommand);
        Run(w, KFRedoCommand);
    }
    TQMWindowPartEditorInterface* Of(QMEditor* editor)
    {
        return EditorWindow<TQMWindowPartEditorInterface>(editor);
    }
    ResourceFileBuilder File()
    {
        ResourceFileBuilder b;
        b.Add(KFCode("Wind"), kID, DataOf(window.Get()));
        return b;
    }

    // The program's kinds are made once and, once an earlier test's teardown deleted
    // them, never again: the test makes its own.
    QMOwnPartKinds kinds;
    TKRCountedPtr<TQMWindowPartEditorInterface> window;
};

TEST_F(PluginRoundTrip, ATitleAndIncrementsGoRoundTheFile)
{
    const Bytes unedited = DataOf(window.Get());
    const ResourceFileBuilder file = File();
    Edit(window.Get(), false);
    auto* label = dynamic_cast<TKFStaticTextPart*>(
        window->GetEditedRoot()->FindPartByIDPtr(kLabelID, nullptr));
    auto* scroll =
        dynamic_cast<TKFScrollPart*>(window->GetEditedRoot()->FindPartByIDPtr(kScrollID, nullptr));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(QMText(label->GetTitle()), "After");
    TKRPoint increment;
    bool h = false;
    bool v = false;
    scroll->GetScrollIncrement(increment, h, v);
    EXPECT_EQ(increment, TKRPoint(24, 1)) << "an increment below 1 is stored as 1";
    const Bytes edited = DataOf(window.Get());
    ASSERT_NE(edited, unedited);
    {
        SCOPED_TRACE("edited");
        RoundTrip(
            file, KFCode("Wind"), kID, [&](QMEditor* e) { Edit(Of(e), false); }, edited);
    }
    {
        SCOPED_TRACE("all undone");
        RoundTrip(
            file, KFCode("Wind"), kID, [&](QMEditor* e) { Edit(Of(e), true); }, unedited);
    }
}

} // namespace qmpluginroundtriptest
