// Plug-in changes through the property drawer and the file: a 'Dlog' opened in the
// visual editor, a button added to the dialog's list, a linear slider given a second
// thumb and an image control given a pressed look and its toggle flag cleared, each
// applied in the drawer, undone and redone, saved, read back and compared; all undone,
// the save is an unedited one.
#include <gtest/gtest.h>

#include "KRMemMgr.h"
#include "QMPluginTestSupport.h"
#include "controls/KFImageControlPart.h"
#include "controls/KFLinearSliderPart.h"
#include "core/QMPreferences.h"
#include "editors/parteditors/QMDialogPEP.h"
#include "editors/parteditors/QMImageControlPEP.h"
#include "editors/parteditors/QMSlidersPEP.h"
#include "editors/support/QMImageInfoNode.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "windows/KFDialogoidPart.h"

namespace qmdrawerroundtriptest {

using namespace qmtest;

constexpr int16_t kID = 128;
constexpr int32_t kSliderID = 21;
constexpr int32_t kImageControlID = 22;

int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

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

// A dialogoid with the buttons Yes and No, a linear slider of one thumb and an image
// control with no images.
std::string DialogTree()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 260, 140);
    TKRCountedPtr<TKFDialogoidPart> dialog;
    TKFDialogoidPart::Create(dialog, info);
    TKRString255 yes("Yes");
    TKRString255 no("No");
    TKRArray<TKRString*> titles;
    titles.Append(&yes);
    titles.Append(&no);
    TKRArray<uint32_t> ids;
    ids.Append(1);
    ids.Append(2);
    dialog->SetUseDefaultButtons(false);
    dialog->SetButtons(titles, ids);
    TKRCountedPtr<TKFLinearSliderPart> slider;
    TKFLinearSliderPart::Create(slider);
    slider->SetRange(0.0f, 100.0f, true);
    const float thumb = 40.0f;
    slider->SetValue(&thumb, KFValueTypeReal32, false, false);
    PlaceTestPart(slider.Get(), kSliderID, TKRRect(10, 10, 150, 45),
                  static_cast<TKFNodePart*>(dialog->GetContentPartRaw()));
    TKRCountedPtr<TKFImageControlPart> control;
    TKFImageControlPart::Create(control);
    PlaceTestPart(control.Get(), kImageControlID, TKRRect(10, 60, 60, 110),
                  static_cast<TKFNodePart*>(dialog->GetContentPartRaw()));
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, dialog.Get());
    dialog->Close();
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

class DrawerRoundTrip : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        QMCreatePartKinds();
        QMGetPreferences()->drawerAutoApply = 0;
        TKRCountedPtrOut<TQMWindowPartEditorInterface>(&window).AdoptNew(
            new TQMWindowPartEditorInterface);
        window->SetNextResponder(app);
        const std::string tree = DialogTree();
        window->LoadData(tree.data(), uint32_t(tree.size()));
        ASSERT_NE(dynamic_cast<TKFDialogoidPart*>(window->GetEditedRoot()), nullptr);
    }
    void TearDown() override
    {
        QMCloseVisualEditorPanels();
        Perform();
        if (window)
            window->Close();
        window = nullptr;
        QMEditorRoundTrip::TearDown();
    }

    // The part in the drawer, the panel edited, then the drawer's apply button.
    void Change(TQMWindowPartEditorInterface* w, TKFLeafPart* part,
                const std::function<void(QMPartEditorPlugin*)>& edit)
    {
        ASSERT_NE(part, nullptr);
        QMShowPartInDrawer(part, w);
        TQMPartEditorWindow* drawer = QMOpenPropertyDrawer();
        ASSERT_NE(drawer, nullptr);
        ASSERT_FALSE(drawer->AutoApplies());
        ASSERT_NE(drawer->GetPlugin(), nullptr);
        edit(drawer->GetPlugin());
        TKFLeafPart* apply = drawer->FindPartByIDPtr(int32_t(QMPartEditorApplyID), nullptr);
        ASSERT_NE(apply, nullptr);
        apply->BroadcastValueChanged();
        Perform();
    }
    void Run(TQMWindowPartEditorInterface* w, int32_t command)
    {
        w->DoCommand(command);
        Perform();
    }
    static void Click(QMPartEditorPlugin* p, const char* id)
    {
        QMControl<TKFLeafPart>(p, Code(id))->BroadcastValueChanged();
    }
    static void Choose(QMPartEditorPlugin* p, const char* cluster, const char* button)
    {
        TKFLeafPart* control = QMControl<TKFLeafPart>(p, Code(cluster));
        const int32_t value = Code(button);
        control->SetValue(&value, KFValueTypeInt32, true, false);
        control->BroadcastValueChanged();
    }
    // The button, then the thumbs; with undoAll both undone, else both undone and redone.
    void Edit(TQMWindowPartEditorInterface* w, bool undoAll)
    {
        TKFLeafPart* root = w->GetEditedRoot();
        Change(w, root, [](QMPartEditorPlugin* p) {
            // The base section shows the cursor the window answers, 0, which a window's
            // record cannot keep (a 0 reads back as the class's -1): the window's own.
            QMField(p, Code("CrID"))->SetValueAsInt32(-1, true);
            QMField(p, Code("BTtl"))->SetValueAsString(TKRString255("Later"), true);
            QMField(p, Code("BtID"))->SetValueAsInt32(3, true);
            Click(p, "AddB");
        });
        Change(w, root->FindPartByIDPtr(kSliderID, nullptr), [](QMPartEditorPlugin* p) {
            Choose(p, "SNbT", "RTh2");
            QMField(p, Code("SVa1"))->SetValueAsReal32(20.0f, true);
            QMField(p, Code("SVa2"))->SetValueAsReal32(70.0f, true);
        });
        ASSERT_EQ(w->CountHistory(), 2u);
        EXPECT_EQ(w->GetHistoryEntry(0)->GetCommand(), QMDialogChangeCommand);
        EXPECT_EQ(w->GetHistoryEntry(1)->GetCommand(), QMSliderChangeCommand);
        Run(w, KFUndoCommand);
        Run(w, KFUndoCommand);
        if (undoAll)
            return;
        Run(w, KFRedoCommand);
        Run(w, KFRedoCommand);
    }
    // The pressed hilite look (no other look is made from it when the file is read) and
    // the toggle flag; with undoAll undone, else undone and redone.
    void EditImageControl(TQMWindowPartEditorInterface* w, bool undoAll)
    {
        TKFLeafPart* control = w->GetEditedRoot()->FindPartByIDPtr(kImageControlID, nullptr);
        Change(w, control, [](QMPartEditorPlugin* p) {
            auto* row = QMControl<TQMImageInfoNode>(p, Code("PRHi"));
            ASSERT_NE(row, nullptr);
            row->GetImageIDField()->SetValueAsInt32(3105, true);
            row->GetTransparencyField()->SetValueAsReal32(40.0f, true);
            row->GetHitImageField()->SetValueAsInt32(3106, true);
            QMBox(p, Code("Tggl"))->SetChecked(false, true);
        });
        ASSERT_EQ(w->CountHistory(), 1u);
        EXPECT_EQ(w->GetHistoryEntry(0)->GetCommand(), QMImageControlChangeCommand);
        Run(w, KFUndoCommand);
        if (!undoAll)
            Run(w, KFRedoCommand);
    }
    TQMWindowPartEditorInterface* Of(QMEditor* editor)
    {
        return EditorWindow<TQMWindowPartEditorInterface>(editor);
    }

    // The program's kinds made afresh for the test: another may have deleted them.
    QMOwnPartKinds kinds;
    TKRCountedPtr<TQMWindowPartEditorInterface> window;
};

TEST_F(DrawerRoundTrip, AButtonAndASecondThumbGoRoundTheFile)
{
    const Bytes unedited = DataOf(window.Get());
    ResourceFileBuilder file;
    file.Add(KFCode("Dlog"), kID, unedited);
    Edit(window.Get(), false);
    auto* dialog = dynamic_cast<TKFDialogoidPart*>(window->GetEditedRoot());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CountButtonTitles(), 3u);
    EXPECT_EQ(QMText(dialog->GetButtonTitle(2)), "Later");
    EXPECT_EQ(dialog->GetButtonIDs()[2], 3);
    auto* slider = dynamic_cast<TKFLinearSliderPart*>(dialog->FindPartByIDPtr(kSliderID, nullptr));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetThumbCount(), 2);
    EXPECT_FLOAT_EQ(slider->GetValueAt(1), 20.0f);
    EXPECT_FLOAT_EQ(slider->GetValueAt(2), 70.0f);
    const Bytes edited = DataOf(window.Get());
    ASSERT_NE(edited, unedited);
    {
        SCOPED_TRACE("edited");
        RoundTrip(
            file, KFCode("Dlog"), kID, [&](QMEditor* e) { Edit(Of(e), false); }, edited);
    }
    {
        SCOPED_TRACE("all undone");
        RoundTrip(
            file, KFCode("Dlog"), kID, [&](QMEditor* e) { Edit(Of(e), true); }, unedited);
    }
}

TEST_F(DrawerRoundTrip, AStateLookAndTheToggleFlagGoRoundTheFile)
{
    const Bytes unedited = DataOf(window.Get());
    ResourceFileBuilder file;
    file.Add(KFCode("Dlog"), kID, unedited);
    EditImageControl(window.Get(), false);
    auto* control = dynamic_cast<TKFImageControlPart*>(
        window->GetEditedRoot()->FindPartByIDPtr(kImageControlID, nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetStateImageID(KFImageStatePressedHilite), 3105);
    EXPECT_FLOAT_EQ(control->GetStateTransparency(KFImageStatePressedHilite), 0.4f);
    EXPECT_EQ(control->GetStateHitImageID(KFImageStatePressedHilite), 3106);
    EXPECT_EQ(control->GetStateImageID(KFImageStatePressed), 0);
    EXPECT_FALSE(control->Toggles());
    EXPECT_TRUE(control->IsSticky());
    const Bytes edited = DataOf(window.Get());
    ASSERT_NE(edited, unedited);
    {
        SCOPED_TRACE("edited");
        RoundTrip(
            file, KFCode("Dlog"), kID, [&](QMEditor* e) { EditImageControl(Of(e), false); },
            edited);
    }
    {
        SCOPED_TRACE("all undone");
        RoundTrip(
            file, KFCode("Dlog"), kID, [&](QMEditor* e) { EditImageControl(Of(e), true); },
            unedited);
    }
}

} // namespace qmdrawerroundtriptest
