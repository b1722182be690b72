// The list, colour and hierarchical-list plug-ins: each fills from its part, applies
// its edits, and undo and redo give the values back; the list's cell height lays the
// list out only when it changes, the colour reaches the swatch's listeners both ways,
// and the column rows follow 'NumC', one set per filling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QMPluginTestSupport.h"
#include "controls/KFColorPart.h"
#include "controls/KFStaticTextPart.h"
#include "editors/parteditors/QMColorPEP.h"
#include "editors/parteditors/QMHierarchicalListPEP.h"
#include "editors/parteditors/QMListPEP.h"
#include "lists/KFHierarchicalListPart.h"
#include "lists/KFListPart.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFValueRecords.h"

namespace qmlistpluginstest {

int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// As the person typing a number and leaving the field.
void Enter(QMPartEditorPlugin* plugin, int32_t field, int32_t value)
{
    TKFEditTextPart* text = QMField(plugin, field);
    // The new number alone is not the whole act: the broadcast tells the plug-in, which then adds
    // or removes column rows. Tests of the column count therefore go through here.
    text->SetValueAsInt32(value, false);
    text->BroadcastValueChanged();
}

// One digit per flag, in the order of the panel's boxes 1 to 6, then the cell height. "110001 18"
// reads as single, multiple, and drag and drop on, the rest off, cells 18 high. Changing the order
// would break the tables that use it.
std::string ListFlags(TKFListPart* list)
{
    std::string out;
    out += list->GetSingleSelection() ? '1' : '0';
    out += list->GetMultipleSelection() ? '1' : '0';
    out += list->GetDisjointSelection() ? '1' : '0';
    out += list->GetDragCells() ? '1' : '0';
    out += list->GetCustomDraw() ? '1' : '0';
    out += list->GetDragAndDrop() ? '1' : '0';
    return out + " " + std::to_string(list->GetCellHeight());
}

// Hears the values a part hands its members.
class TListener : public TKFLeafPart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageAutoUpdateValue && data) {
            // The message carries its record as an address in an integer. Reading it as a colour
            // holds only because this listener is a member of a colour part alone; another sender
            // could pass another record.
            const auto* record = reinterpret_cast<const TKFRGBValue*>(data);
            // Red is enough to tell the colours of the test apart: 0x1000 before the edit and
            // 0xAAAA after it.
            heard.push_back(record->red);
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    std::vector<uint16_t> heard;
};

using ListPlugins = QMPluginTest;

TEST_F(ListPlugins, TheListsFlagsAndCellHeightAreShownAppliedAndUndone)
{
    TKRCountedPtr<TKFListPart> made;
    TKFListPart::Create(made);
    TKFListPart* list = Hold(made);
    list->SetMultipleSelection(true);
    list->SetDragAndDrop(true);
    list->SetCellHeight(18);
    const std::string before = ListFlags(list);
    // The first 1 comes without a call for single selection above. The tables below start from
    // this exact string, so the test stops if it differs.
    ASSERT_EQ(before, "110001 18");
    Fill(&QMListPEP::Create, list);
    // These are the six digits of the string above in the same order; box i + 1 belongs to entry
    // i, and part 7 is the cell height.
    const bool shown[] = {true, true, false, false, false, true};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(QMIsChecked(QMBox(plugin, i + 1)), shown[i]) << i + 1;
    EXPECT_EQ(QMField(plugin, 7)->GetValueAsInt32(), 18);

    // Each box toggled goes to its own flag.
    const char* const toggled[] = {"010001 18", "100001 18", "111001 18",
                                   "110101 18", "110011 18", "110000 18"};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        // Undo changes the list but does not refill the panel. Without a new filling, the box
        // toggled in the round before would be applied together with this one.
        Fill(&QMListPEP::Create, list);
        QMBox(plugin, i + 1)->SetChecked(!shown[i], true);
        QMPartChangeAction* action = Apply(list);
        EXPECT_EQ(action->GetCommand(), 23141);
        // Exactly one digit may differ from "110001 18". Box 3, for example, gives "111001 18"; a
        // box wired to the wrong flag would move another digit.
        EXPECT_EQ(ListFlags(list), toggled[i]);
        Undo();
        EXPECT_EQ(ListFlags(list), before);
    }

    Fill(&QMListPEP::Create, list);
    QMField(plugin, 7)->SetValueAsInt32(24, true);
    Apply(list);
    EXPECT_EQ(ListFlags(list), "110001 24");
    Undo();
    EXPECT_EQ(ListFlags(list), before);
    Redo();
    EXPECT_EQ(ListFlags(list), "110001 24");
}

// An empty list that does not fill its parent keeps the height it was given until its
// cells are laid out again, which makes it as high as its cells: none.
TEST_F(ListPlugins, OnlyAChangedCellHeightLaysTheListOut)
{
    // The list's own height is the witness of a layout. Typing 16 repeats the present cell height
    // and leaves 100; typing 20 changes it, and the empty list shrinks to 0.
    const struct {
        int32_t typed;
        int32_t height;
    } rows[] = {{16, 100}, {20, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        TKRCountedPtr<TKFListPart> made;
        TKFListPart::Create(made);
        TKFListPart* list = Hold(made);
        list->SetFillParent(false);
        list->SetBounds(TKRRect(0, 0, 100, 100), false, false);
        // The first row depends on 16 being the height a new list starts with, since only then is
        // typing 16 no change.
        ASSERT_EQ(list->GetCellHeight(), 16);
        Fill(&QMListPEP::Create, list);
        QMField(plugin, 7)->SetValueAsInt32(row.typed, true);
        Apply(list);
        TKRPoint size;
        list->GetSize(size);
        EXPECT_EQ(size.y, row.height);
    }
}

TEST_F(ListPlugins, TheColourAndItsFlagsReachTheSwatchAndItsListeners)
{
    TKRCountedPtr<TKFColorPart> made;
    TKFColorPart::Create(made);
    TKFColorPart* swatch = Hold(made);
    swatch->SetColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
    TKRCountedPtr<TListener> listener;
    TKRCountedPtrOut<TListener>(&listener).AdoptNew(new TListener);
    swatch->AddProceduralMember(listener);

    Fill(&QMColorPEP::Create, swatch);
    TKFColorPart* control = QMControl<TKFColorPart>(plugin, Code("DClr"));
    TKRColorRGB16 shown;
    control->GetColor(shown);
    EXPECT_EQ(shown, TKRColorRGB16(0x1000, 0x2000, 0x3000));
    EXPECT_TRUE(QMIsChecked(QMBox(plugin, Code("CClr")))) << "'Chos' starts as 1";
    EXPECT_TRUE(QMIsChecked(QMBox(plugin, Code("HPop")))) << "'PSwa' starts as 1";

    // This colours the panel's control, not the swatch. The swatch keeps its old colour until
    // Apply.
    control->SetColor(TKRColorRGB16(0xAAAA, 0xBBBB, 0xCCCC));
    QMBox(plugin, Code("CClr"))->SetChecked(false, true);
    QMBox(plugin, Code("HPop"))->SetChecked(false, true);
    // Whatever was heard up to here is dropped, so the list compared after Apply holds only what
    // Apply sent.
    listener->heard.clear();
    EXPECT_EQ(Apply(swatch)->GetCommand(), 23196);
    TKRColorRGB16 now;
    swatch->GetColor(now);
    EXPECT_EQ(now, TKRColorRGB16(0xAAAA, 0xBBBB, 0xCCCC));
    EXPECT_FALSE(swatch->IsChoosable());
    EXPECT_FALSE(swatch->HasPopupSwatch());
    // Comparing the whole list checks the number of messages too: one for the apply, not two. It
    // is not cleared before Undo, so the old red then follows as a second entry.
    EXPECT_EQ(listener->heard, std::vector<uint16_t>({0xAAAA}));

    Undo();
    swatch->GetColor(now);
    EXPECT_EQ(now, TKRColorRGB16(0x1000, 0x2000, 0x3000));
    EXPECT_TRUE(swatch->IsChoosable());
    EXPECT_TRUE(swatch->HasPopupSwatch());
    EXPECT_EQ(listener->heard, std::vector<uint16_t>({0xAAAA, 0x1000})) << "undo is heard too";
    // The listener leaves the swatch's members before it is closed, so the swatch, which outlives
    // this block, has no closed member to send to.
    swatch->RemoveMember(listener);
    listener->Close();
}

// ---- the hierarchical list

class HierarchicalListPlugin : public QMPluginTest {
protected:
    // The part calls these values starts, but they act as widths: {100, 50, 80} does not rise as
    // positions would, and each row of the panel edits one of them.
    TKFHierarchicalListPart* NewList(std::vector<int32_t> widths)
    {
        TKRCountedPtr<TKFHierarchicalListPart> made;
        TKFHierarchicalListPart::Create(made);
        made->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        TKRArray<int32_t> starts;
        for (int32_t v : widths)
            starts.Append(v);
        made->SetColumnStarts(starts);
        return Hold(made);
    }
    static std::vector<int32_t> Widths(TKFHierarchicalListPart* list)
    {
        // The reference is to the list's own array, so the values are copied out and a result
        // stays as it was when the list changes later.
        const TKRArray<int32_t>& starts = list->GetColumnStarts();
        return std::vector<int32_t>(starts.GetStorage(), starts.GetStorage() + starts.GetCount());
    }
    TKFNodePart* Rows() { return QMControl<TKFNodePart>(plugin, Code("CSts")); }

    struct Row {
        int32_t id;
        std::string label;
        int32_t width;
        int32_t y;
    };
    std::vector<Row> RowsShown()
    {
        std::vector<Row> out;
        TKFNodePart* rows = Rows();
        for (int32_t i = 0; i < rows->GetChildCount(); ++i) {
            TKFLeafPart* row = rows->GetChildren()[i];
            // The search begins at the row and not at the plug-in, because every row has a 'ColN'
            // and a 'CSta' with the same IDs.
            auto* number =
                dynamic_cast<TKFStaticTextPart*>(row->FindPartByIDPtr(Code("ColN"), nullptr));
            auto* width =
                dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(Code("CSta"), nullptr));
            if (!number || !width) {
                // A row without its controls is reported and left out, so the count no longer
                // matches in ExpectRows either.
                ADD_FAILURE() << "row " << i;
                continue;
            }
            TKRPoint at;
            row->GetPosition(at);
            EXPECT_EQ(at.x, 0);
            out.push_back(
                {row->GetPartID(), QMText(number->GetTitle()), width->GetValueAsInt32(), at.y});
        }
        return out;
    }
    int32_t RowHeight()
    {
        TKRPoint size;
        // This needs at least one row. The first row's height stands for all, and ExpectRows uses
        // it to work out where the others must be.
        Rows()->GetChildren()[0]->GetSize(size);
        return size.y;
    }
    void ExpectRows(const std::vector<int32_t>& widths)
    {
        const std::vector<Row> rows = RowsShown();
        ASSERT_EQ(rows.size(), widths.size());
        const int32_t h = RowHeight();
        EXPECT_GT(h, 0);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            // IDs run from 1000 and labels from 0, both in column order. The third row has ID
            // 1002, label "2" and stands at twice the row height.
            EXPECT_EQ(rows[i].id, 1000 + int32_t(i));
            EXPECT_EQ(rows[i].label, std::to_string(i));
            EXPECT_EQ(rows[i].width, widths[i]);
            EXPECT_EQ(rows[i].y, h * int32_t(i)) << "stacked without gaps";
        }
    }
    TKFEditTextPart* WidthOfRow(int32_t index)
    {
        TKFLeafPart* row = Rows()->FindPartByIDPtr(1000 + index, nullptr);
        // The result is null when the panel has no row of that index, for example row 4 before the
        // count was raised to 5.
        return row ? dynamic_cast<TKFEditTextPart*>(row->FindPartByIDPtr(Code("CSta"), nullptr))
                   : nullptr;
    }
};

TEST_F(HierarchicalListPlugin, FillingShowsOneRowPerColumnAndAnUntouchedApplyKeepsThem)
{
    TKFHierarchicalListPart* list = NewList({100, 50, 80});
    list->SetDrawColumnLines(true);
    list->SetDragFlavor(KFCode("Abcd"));
    Fill(&QMHierarchicalListPEP::Create, list);
    EXPECT_EQ(QMField(plugin, Code("NumC"))->GetValueAsInt32(), 3);
    ExpectRows({100, 50, 80});
    EXPECT_TRUE(QMIsChecked(QMBox(plugin, Code("DrwL"))));
    // The flavor is a four-character code kept in the field as an integer, so it is compared as a
    // number and not as text.
    EXPECT_EQ(QMField(plugin, Code("DrgF"))->GetValueAsInt32(), Code("Abcd"));
    EXPECT_EQ(Apply(list)->GetCommand(), 23171);
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 50, 80}));
    EXPECT_TRUE(list->GetDrawColumnLines());
    EXPECT_EQ(list->GetDragFlavor(), KFCode("Abcd"));
}

TEST_F(HierarchicalListPlugin, TheColumnCountAddsAndRemovesRows)
{
    TKFHierarchicalListPart* list = NewList({100, 50, 80});
    Fill(&QMHierarchicalListPEP::Create, list);
    // The steps run on one panel, each from the rows the last one left. 5 keeps three rows and
    // adds two of width 0, 2 cuts to two, and 0 and -1 change nothing. The last 4 brings zeros,
    // not the 80 that was cut.
    const struct {
        int32_t typed;
        std::vector<int32_t> rows;
    } steps[] = {
        {5, {100, 50, 80, 0, 0}}, {2, {100, 50}},       {0, {100, 50}},
        {-1, {100, 50}},          {4, {100, 50, 0, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        Enter(plugin, Code("NumC"), step.typed);
        ExpectRows(step.rows);
    }
}

TEST_F(HierarchicalListPlugin, BuildingReadsTheRowsThatRemain)
{
    TKFHierarchicalListPart* list = NewList({100, 50, 80});
    Fill(&QMHierarchicalListPEP::Create, list);
    // Rows 3 and 4 appear with width 0. Only row 4 is then given a width, so the untouched row 3
    // is applied as 0 between 80 and 30.
    Enter(plugin, Code("NumC"), 5);
    ASSERT_NE(WidthOfRow(4), nullptr);
    WidthOfRow(4)->SetValueAsInt32(30, true);
    WidthOfRow(1)->SetValueAsInt32(55, true);
    QMBox(plugin, Code("DrwL"))->SetChecked(true, true);
    Apply(list);
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 55, 80, 0, 30}));
    EXPECT_TRUE(list->GetDrawColumnLines());

    Fill(&QMHierarchicalListPEP::Create, list);
    // Lowering the count drops the last three rows at once, and Apply builds from the two that are
    // left.
    Enter(plugin, Code("NumC"), 2);
    Apply(list);
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 55}));
    Undo();
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 55, 80, 0, 30}));
    // Two applies were made, so the second Undo takes back the first of them, with its column
    // lines. The one Redo then returns to five columns, not to two.
    Undo();
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 50, 80}));
    EXPECT_FALSE(list->GetDrawColumnLines());
    Redo();
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 55, 80, 0, 30}));
}

// The drawer fills the same plug-in again after every apply and undo.
TEST_F(HierarchicalListPlugin, ASecondFillingLeavesOneSetOfRows)
{
    TKFHierarchicalListPart* list = NewList({100, 50, 80});
    Fill(&QMHierarchicalListPEP::Create, list);
    // The same panel is filled twice in a row. The rows of the first filling must go, or six would
    // stand here with their IDs doubled.
    plugin->UpdatePanelFromPart(list);
    ExpectRows({100, 50, 80});
    WidthOfRow(2)->SetValueAsInt32(90, true);
    Apply(list);
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 50, 90}));
    plugin->UpdatePanelFromPart(list);
    ExpectRows({100, 50, 90});
    Undo();
    // Undo reaches the list only; the rows still show 90 until the panel is filled again.
    plugin->UpdatePanelFromPart(list);
    ExpectRows({100, 50, 80});
}

TEST_F(HierarchicalListPlugin, TheRowClassIsItsOwnOnlyInsideThePlugin)
{
    TKFHierarchicalListPart* list = NewList({100});
    Fill(&QMHierarchicalListPEP::Create, list);
    EXPECT_NE(dynamic_cast<TQMColumnInfoNode*>(Rows()->GetChildren()[0]), nullptr);
    // The same resource is loaded here without the plug-in, and must give a plain node: the row's
    // own class may apply only while the plug-in loads its rows.
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(KFCode("Node"), QMColumnInfoRowID, &part, false);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(dynamic_cast<TQMColumnInfoNode*>(part.Get()), nullptr);
    EXPECT_EQ(QMText(TKRDynamicString(part->GetClassName())), "TKFNodePart");
    // This part was loaded by the test itself and not passed to Hold, so it is closed here.
    part->AsPart()->Close();
}

// A row resource without its number or its width names the line that missed it.
TEST_F(HierarchicalListPlugin, ARowWithoutItsControlsIsRefused)
{
    const struct {
        const char* control;
        int32_t line;
    } rows[] = {{"ColN", 396}, {"CSta", 413}};
    TKFHierarchicalListPart* list = NewList({100});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        HideControl(QMColumnInfoRowID, Code(row.control));
        TKRCountedPtr<QMPartEditorPlugin> made;
        // Creating stands outside the try because it must succeed: the rows are made when the
        // panel is filled, so the lack of a control shows only there.
        QMHierarchicalListPEP::Create(made);
        try {
            made->UpdatePanelFromPart(list);
            ADD_FAILURE() << "filled without the control";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/editors/parteditors/QMHierarchicalListPEP");
            EXPECT_EQ(e.GetLine(), row.line);
        }
        // This plug-in was made directly and not through Fill, so each round closes its own before
        // the next is made.
        made->Close();
    }
}

// Building looks each row up by its ID: a missing one is skipped, one of another class
// is refused.
TEST_F(HierarchicalListPlugin, BuildingSkipsAMissingRowAndRefusesAStrangerOne)
{
    TKFHierarchicalListPart* list = NewList({100, 50, 80});
    Fill(&QMHierarchicalListPEP::Create, list);
    // The counted pointer keeps the middle row alive after the parent lets go of it, so that it
    // can still be closed.
    TKRCountedPtr<TKFLeafPart> middle(Rows()->FindPartByIDPtr(1001, nullptr));
    ASSERT_NE(middle, nullptr);
    Rows()->RemoveChild(middle);
    middle->Close();
    Apply(list);
    // 'NumC' was not touched and the middle index is still visited, but it adds no entry: the
    // result has two widths, not a 0 between 100 and 80.
    EXPECT_EQ(Widths(list), std::vector<int32_t>({100, 80}));

    TKRCountedPtr<TKFNodePart> stranger;
    TKFNodePart::Create(stranger);
    // With the ID of the removed row this plain node is found by the lookup, so it is its class,
    // not its absence, that is refused.
    stranger->SetPartID(1001);
    Rows()->AddChild(stranger.Get());
    // The action comes back through a reference. Starting from null makes the delete at the end
    // harmless when the exception left it unset.
    QMPartChangeAction* action = nullptr;
    try {
        plugin->BuildChangeAction(list, window, action);
        ADD_FAILURE() << "built from a row of another class";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/editors/parteditors/QMHierarchicalListPEP");
        EXPECT_EQ(e.GetLine(), 407);
    }
    delete action;
}

} // namespace qmlistpluginstest
