// The image-control plug-in: its seven state rows in their order, labelled and stacked
// in 'ImgL'; each row shows its own state's record and an edit reaches that state only;
// the flags; apply, undo and redo; a row that does not load as the panel's class and a
// missing 'ImgL' name their lines; and the row class stays a plain node outside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "QMPluginTestSupport.h"
#include "controls/KFImageControlPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "editors/parteditors/QMImageControlPEP.h"
#include "editors/support/QMImageInfoNode.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartRegistry.h"

namespace qmimagecontrolplugintest {

int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// What a state's record holds that the panel edits.
struct Look {
    int16_t image;
    float transparency;
    uint32_t chop;
    int16_t hitImage;
};

// The transparency goes through the percent the panel shows: the last bit may differ.
bool operator==(const Look& a, const Look& b)
{
    return a.image == b.image && std::fabs(a.transparency - b.transparency) < 1e-6f &&
           a.chop == b.chop && a.hitImage == b.hitImage;
}

std::ostream& operator<<(std::ostream& out, const Look& l)
{
    return out << "{" << l.image << ", " << l.transparency << ", " << l.chop << ", " << l.hitImage
               << "}";
}

// Ids no image of the test's resources has: each record keeps its pending id.
Look LookOfState(int32_t state)
{
    return {int16_t(3100 + state), 0.1f * float(state), uint32_t(state), int16_t(3200 + state)};
}

class ImageControlPlugin : public QMPluginTest {
protected:
    void TearDown() override
    {
        delete fRows;
        fRows = nullptr;
        QMPluginTest::TearDown();
    }

    // An image control whose every state has its own look, sticky and toggling off.
    TKFImageControlPart* NewControl()
    {
        TKRCountedPtr<TKFImageControlPart> made;
        TKFImageControlPart::Create(made);
        made->SetBounds(TKRRect(0, 0, 50, 50), false, false);
        for (int32_t s = 0; s < KFImageStateCount; ++s)
            SetLook(made.Get(), s, LookOfState(s));
        made->SetSticky(false);
        made->SetToggles(false);
        return Hold(made);
    }
    static void SetLook(TKFImageControlPart* control, int32_t state, const Look& look)
    {
        TKRUIImageDisplay record;
        record.SetImageID(look.image, KRNoTintIndex, 1.0f, 1.0f);
        record.SetTransparency(look.transparency);
        record.SetMode(look.chop);
        record.SetAlternateImageID(look.hitImage);
        control->SetStateImageDisplay(state, record);
    }
    static Look LookOf(TKFImageControlPart* control, int32_t state)
    {
        const TKRUIImageDisplay& r = control->GetStateImageDisplay(state);
        return {r.GetImageID(), r.GetTransparency(), r.GetMode(), r.GetAlternateImageID()};
    }
    static std::vector<Look> Looks(TKFImageControlPart* control)
    {
        std::vector<Look> out;
        for (int32_t s = 0; s < KFImageStateCount; ++s)
            out.push_back(LookOf(control, s));
        return out;
    }
    // What the row shows, transparency in percent.
    static Look Shown(TQMImageInfoNode* row)
    {
        return {int16_t(row->GetImageIDField()->GetValueAsInt32()),
                row->GetTransparencyField()->GetValueAsReal32(),
                uint32_t(row->GetChopPopup()->GetSelectedItem()),
                int16_t(row->GetHitImageField()->GetValueAsInt32())};
    }
    TQMImageInfoNode* Row(const char* id)
    {
        return dynamic_cast<TQMImageInfoNode*>(List()->FindPartByIDPtr(Code(id), nullptr));
    }
    TKFScrollPart* List() { return QMControl<TKFScrollPart>(plugin, Code("ImgL")); }

    // The program's 'Node' 200 in front of the chain with the text replaced.
    void ReplaceInRowTree(const std::string& from, const std::string& to)
    {
        const std::vector<uint8_t> bytes = PanelBytes(QMImageInfoNodeID);
        std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        ResourceFileBuilder b;
        b.Add(KFCode("Node"), QMImageInfoNodeID, std::vector<uint8_t>(text.begin(), text.end()));
        fRows = KROpenResourceImage(tmp / "rows.rsrc", b.Build());
        ASSERT_NE(fRows, nullptr);
    }

private:
    TKRResourceFile* fRows = nullptr;
};

TEST_F(ImageControlPlugin, TheRowsStandInTheirOrderLabelledAndStacked)
{
    TKFImageControlPart* control = NewControl();
    Fill(&QMImageControlPEP::Create, control);
    const struct {
        const char* id;
        const char* label;
    } expected[KFImageStateCount] = {
        {"UPrs", "Unpressed"}, {"UPMO", "Unpressed Mouse Over"}, {"UPHi", "Unpressed Hilite"},
        {"Prsd", "Pressed"},   {"PRMO", "Pressed Mouse Over"},   {"PRHi", "Pressed Hilite"},
        {"Disa", "Disabled"},
    };
    TKFScrollPart* list = List();
    ASSERT_EQ(list->GetChildCount(), KFImageStateCount);
    int32_t y = 0;
    for (int32_t i = 0; i < KFImageStateCount; ++i) {
        SCOPED_TRACE(expected[i].id);
        auto* row = dynamic_cast<TQMImageInfoNode*>(list->GetChildren()[i]);
        ASSERT_NE(row, nullptr) << "a row of the panel's own class";
        EXPECT_EQ(row, plugin->FindPartByIDPtr(Code(expected[i].id), nullptr));
        auto* title = dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(Code("Stat"), nullptr));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(QMText(title->GetTitle()), expected[i].label);
        TKRPoint at;
        TKRPoint size;
        row->GetPosition(at);
        row->GetSize(size);
        EXPECT_EQ(at, TKRPoint(0, y)) << "no gap above";
        EXPECT_GT(size.y, 0);
        y += size.y;
    }
    EXPECT_EQ(list->GetContentBounds(), TKRRect(0, 0, 240, y)) << "the list measured its rows";
}

// Each row shows the record of its own state: the pressed rows come after the
// unpressed ones although their states are numbered before them.
TEST_F(ImageControlPlugin, EachRowShowsItsStatesRecordAndTheFlags)
{
    TKFImageControlPart* control = NewControl();
    Fill(&QMImageControlPEP::Create, control);
    const int32_t states[KFImageStateCount] = {0, 2, 3, 1, 4, 5, 6};
    for (int32_t i = 0; i < KFImageStateCount; ++i) {
        SCOPED_TRACE(i);
        const Look want = LookOfState(states[i]);
        const Look shown = Shown(static_cast<QMImageControlPEP*>(plugin.Get())->GetRow(i));
        EXPECT_EQ(shown.image, want.image);
        EXPECT_FLOAT_EQ(shown.transparency, want.transparency * 100.0f);
        EXPECT_EQ(shown.chop, want.chop);
        EXPECT_EQ(shown.hitImage, want.hitImage);
    }
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("Stik"))));
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("Tggl"))));
    control->SetSticky(true);
    plugin->UpdatePanelFromPart(control);
    EXPECT_TRUE(QMIsChecked(QMBox(plugin, Code("Stik"))));
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("Tggl"))));
}

TEST_F(ImageControlPlugin, AnUntouchedApplyChangesNothing)
{
    TKFImageControlPart* control = NewControl();
    const std::vector<Look> before = Looks(control);
    Fill(&QMImageControlPEP::Create, control);
    QMPartChangeAction* action = Apply(control);
    EXPECT_EQ(action->GetCommand(), 23131);
    EXPECT_NE(dynamic_cast<QMImageControlChangeAction*>(action), nullptr);
    EXPECT_EQ(Looks(control), before);
    EXPECT_FALSE(control->IsSticky());
    EXPECT_FALSE(control->Toggles());
}

// An edit in one row reaches its state alone; undo gives back that state's look and
// the flags, redo the edit.
TEST_F(ImageControlPlugin, AnEditReachesItsStateAndUndoRestoresIt)
{
    const struct {
        const char* row;
        int32_t state;
    } rows[] = {{"UPrs", 0}, {"Prsd", 1}, {"UPMO", 2}, {"PRHi", 5}, {"Disa", 6}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        TKFImageControlPart* control = NewControl();
        const std::vector<Look> before = Looks(control);
        Fill(&QMImageControlPEP::Create, control);
        TQMImageInfoNode* row = Row(r.row);
        ASSERT_NE(row, nullptr);
        row->GetImageIDField()->SetValueAsInt32(555, true);
        row->GetTransparencyField()->SetValueAsReal32(50.0f, true);
        row->GetChopPopup()->SetSelectedItem(9, true);
        row->GetHitImageField()->SetValueAsInt32(556, true);
        QMBox(plugin, Code("Tggl"))->SetChecked(true, true);
        Apply(control);
        std::vector<Look> edited = before;
        edited[size_t(r.state)] = {555, 0.5f, 9, 556};
        EXPECT_EQ(Looks(control), edited) << "50 per cent stores 0.5";
        EXPECT_TRUE(control->Toggles());
        EXPECT_FALSE(control->IsSticky());

        plugin->UpdatePanelFromPart(control);
        EXPECT_EQ(Shown(Row(r.row)), (Look{555, 50.0f, 9, 556})) << "0.5 shows 50";

        Undo();
        EXPECT_EQ(Looks(control), before);
        EXPECT_FALSE(control->Toggles());
        Redo();
        EXPECT_EQ(Looks(control), edited);
        EXPECT_TRUE(control->Toggles());
    }
}

// The state the control is in shows the record it is given at once.
TEST_F(ImageControlPlugin, TheCurrentStateShowsItsNewRecord)
{
    TKFImageControlPart* control = NewControl();
    control->SetState(KFImageStatePressed);
    Fill(&QMImageControlPEP::Create, control);
    Row("Prsd")->GetImageIDField()->SetValueAsInt32(777, true);
    Apply(control);
    EXPECT_EQ(control->GetImageDisplay().GetImageID(), 777);
    Undo();
    EXPECT_EQ(control->GetImageDisplay().GetImageID(), LookOfState(KFImageStatePressed).image);
}

TEST_F(ImageControlPlugin, TheRowClassIsItsOwnOnlyInsideThePlugin)
{
    TKFImageControlPart* control = NewControl();
    Fill(&QMImageControlPEP::Create, control);
    ASSERT_NE(Row("UPrs"), nullptr);
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(KFCode("Node"), QMImageInfoNodeID, &part, false);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(dynamic_cast<TQMImageInfoNode*>(part.Get()), nullptr);
    EXPECT_EQ(QMText(TKRDynamicString(part->GetClassName())), "TKFNodePart");
    part->AsPart()->Close();
}

// A row tree that loads as a plain node is refused at the first row's line, with
// nothing left of the plug-in.
TEST_F(ImageControlPlugin, ARowOfAnotherClassIsRefusedAtItsLine)
{
    ReplaceInRowTree("ClsN \"TQMImageInfoNode\"", "ClsN \"TKFNodePart\"");
    TKRCountedPtr<QMPartEditorPlugin> made;
    try {
        QMImageControlPEP::Create(made);
        ADD_FAILURE() << "made with a row of another class";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), QMImageControlPEPSourcePath);
        EXPECT_EQ(e.GetLine(), 192);
    }
    EXPECT_EQ(made, nullptr);
}

TEST_F(ImageControlPlugin, FillingWithoutTheListIsRefused)
{
    TKFImageControlPart* control = NewControl();
    Fill(&QMImageControlPEP::Create, control);
    List()->SetPartID(Code("Gone"));
    try {
        plugin->UpdatePanelFromPart(control);
        ADD_FAILURE() << "filled without 'ImgL'";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), QMImageControlPEPSourcePath);
        EXPECT_EQ(e.GetLine(), 273);
    }
}

} // namespace qmimagecontrolplugintest
