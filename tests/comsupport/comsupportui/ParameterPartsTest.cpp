// The parameter part over a caller's block, the vector part's fields, values and record,
// and the automatic interface built from a parameter map, alone and inside a component
// user-interface part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/AutoPMAPPart.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/KFVectorPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/ParameterPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFColorGradientPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "krf/controls/KFEditTextTestSupport.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KRStringListBytes.h"

namespace parameterpartstest {

// Returns the bounds by value, so they can be compared within one expression.
TKRRect InParent(TKFLeafPart* part)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    return bounds;
}

// The index is not checked here, so a test should assert the child count first. The pointer
// returned carries no reference of its own.
TKFLeafPart* Child(TKFNodePart* node, uint32_t index) { return node->GetChildren()[index]; }

// The most automatic interfaces on one path down from the part.
int AutoDepth(TKFLeafPart* part)
{
    // Takes the deepest child and adds one if the part itself is an automatic interface.
    // Neighbours do not add up: one automatic interface holding two others side by side gives 2,
    // not 3.
    int deepest = 0;
    if (part->IsNodePart()) {
        // The cast is unchecked and relies on IsNodePart() having answered true.
        auto* node = static_cast<TKFNodePart*>(part);
        for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
            deepest = std::max(deepest, AutoDepth(node->GetChildren()[i]));
    }
    return deepest + (dynamic_cast<TAutoPMAPPart*>(part) ? 1 : 0);
}

// Adds the automatic interface's strings to the inherited set-up, and two helpers that are used in
// turn: AddMap registers a class and gives the id of its map, and Build makes an interface from
// that id.
class ParameterParts : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        // The last string is the text that the placeholder must show when an interface has no
        // controls.
        resources.Add(FourCC("STR#"), KRAutoInterfaceStringList,
                      KRStringListBytes({"", "b", "c", "d", "Nothing to set"}));
    }
    // A class with the parameters, registered; its map's id.
    int16_t AddMap(uint32_t classId, std::vector<KRTestParameter> parameters)
    {
        KRTestClass type;
        type.classId = classId;
        type.name = "Mapped";
        type.parameters = std::move(parameters);
        // The id comes from the class's description after it has been added. Registration follows,
        // so a test has to add its other classes before calling AddMap if they are to be covered
        // by the same call.
        const int16_t id = AddClass(type).resourceID;
        Register();
        return id;
    }
    // What the automatic builder makes of the class's map, its file current.
    TKRCountedPtr<TAutoPMAPPart> Build(uint32_t classId, int16_t id, bool* answer)
    {
        // The scope makes the class's resource file current for as long as the part is being
        // built, and ends when the function returns. The caller gets the part and has to close it.
        TModuleResourceScope scope(kTestFamily, classId);
        TKRCountedPtr<TAutoPMAPPart> part;
        TAutoPMAPPart::Create(part);
        *answer = part->BuildFromParameterMap(id);
        return part;
    }
};

// ---- the parameter part

TEST_F(ParameterParts, APartBindsItsSubPartsToTheMapAndFillsThemFromTheBlock)
{
    // The offsets place 'aaaa' at the first and 'bbbb' at the second 32-bit number of an
    // eight-byte block, which is how block[0] and block[1] are laid out below.
    const int16_t id = AddMap(
        FourCC("Blok"), {{FourCC("aaaa"), FourCC("in32"), 0}, {FourCC("bbbb"), FourCC("in32"), 4}});
    TKRCountedPtr<TParameterPart> part;
    TParameterPart::Create(part);
    KRTestValuePart* shown[2];
    const uint32_t keys[2] = {FourCC("aaaa"), FourCC("bbbb")};
    for (int i = 0; i < 2; ++i) {
        TKRCountedPtr<KRTestValuePart> value;
        KRTestValuePart::Create(value);
        // The part id is the parameter's key. That is what ties a sub-part to its map entry.
        value->SetPartID(static_cast<int32_t>(keys[i]));
        part->AddChild(value.Get());
        // The plain pointer stays usable after the counted one ends, because the parent part now
        // holds the child.
        shown[i] = value.Get();
    }
    int32_t block[2] = {7, 9};
    // No map yet: the block has nowhere to go.
    part->SetData(block, true);
    EXPECT_FALSE(shown[0]->Holds(FourCC("in32")));

    TKRCountedPtr<IParameterHost> host;
    ASSERT_EQ(part->QueryInterface(IID_IParameterHost, &host), KRNoErr);
    ASSERT_TRUE(host);
    {
        // The scope is needed to find the map by its id. It closes before the data is set, so
        // filling the parts does not depend on it.
        TModuleResourceScope scope(kTestFamily, FourCC("Blok"));
        EXPECT_EQ(host->SetParameterMap(id, sizeof block), KRNoErr);
    }
    EXPECT_EQ(part->CountBindings(), 2u);
    EXPECT_EQ(part->GetMapData()->GetDeclaredSize(), static_cast<int32_t>(sizeof block));
    host->SetData(block, false);
    EXPECT_EQ(shown[0]->Get<int32_t>(FourCC("in32")), 7);
    EXPECT_EQ(shown[1]->Get<int32_t>(FourCC("in32")), 9);

    // The person's edit is written into the caller's block.
    shown[1]->Give(FourCC("in32"), int32_t(90));
    // The values are pulled from the parts when this is called, and written into the caller's own
    // array: block[1] goes from 9 to 90. The block must therefore outlive its use by the part.
    EXPECT_TRUE(part->UpdateDataFromParts());
    EXPECT_EQ(block[1], 90);

    // A second map forgets the block: edits no longer reach it.
    {
        TModuleResourceScope scope(kTestFamily, FourCC("Blok"));
        host->SetParameterMap(id, sizeof block);
    }
    // Setting a map, even the same one again, drops the pointer to the block. The caller has to
    // give the data anew afterwards.
    EXPECT_EQ(part->GetMapData()->GetData(), nullptr);
    shown[0]->Give(FourCC("in32"), int32_t(70));
    part->UpdateDataFromParts();
    // The part now holds 70, but with no block attached the array keeps the 7 it had.
    EXPECT_EQ(block[0], 7);
    // The interface reference is released before the part behind it is closed.
    host = nullptr;
    part->Close();
}

// An id with no map behind it is not an error: the call answers KRNoErr and leaves no bindings, so
// setting data afterwards reaches no sub-part.
TEST_F(ParameterParts, AMapIdWithoutAMapBindsNothing)
{
    Register();
    TKRCountedPtr<TParameterPart> part;
    TParameterPart::Create(part);
    TKRCountedPtr<KRTestValuePart> value;
    KRTestValuePart::Create(value);
    value->SetPartID(static_cast<int32_t>(FourCC("aaaa")));
    part->AddChild(value.Get());
    EXPECT_EQ(part->SetParameterMap(12345, 4), KRNoErr);
    EXPECT_EQ(part->CountBindings(), 0u);
    int32_t block = 5;
    part->SetData(&block, true);
    EXPECT_FALSE(value->Holds(FourCC("in32")));
    // The part reports the name of its base class, not its own.
    EXPECT_STREQ(part->GetClassName(), "TKFNodePart");
    part->Close();
}

// ---- the vector part

TEST_F(ParameterParts, AVectorPutsItsRowsFromTwentyDownAndItsFrameLast)
{
    TKRCountedPtr<TKFVectorPart> vector;
    TKFVectorPart::Create(vector);
    EXPECT_EQ(vector->GetMultipleValueState() & KFMultipleValueTakesPart, KFMultipleValueTakesPart);
    vector->SetBounds(TKRRect(0, 0, 130, 80), false, false);
    // The count has to be set before the fields are built, because it decides how many rows there
    // are.
    vector->SetCount(3);
    vector->BuildFields(TKRDynamicString("Position"));
    // Three rows of a label and a field, plus the frame, give 3 * 2 + 1 = 7 children.
    ASSERT_EQ(vector->GetChildCount(), 7);
    // The rows are 17 apart, 15 for the height and 2 between them: 20, 37, 54.
    const int32_t tops[3] = {20, 37, 54};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Row i has its label at child 2 * i and its field right after it, where the label ends at
        // 15.
        EXPECT_EQ(InParent(Child(vector.Get(), 2 * i)), TKRRect(5, tops[i], 15, tops[i] + 15));
        TKFEditTextPart* field = vector->GetField(i);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Child(vector.Get(), 2 * i + 1), field);
        EXPECT_EQ(InParent(field), TKRRect(15, tops[i], 120, tops[i] + 15));
        TEditTextInfo info;
        field->GetTextInfo(info);
        EXPECT_EQ(info.textKind, KFEditTextKindReal);
        EXPECT_EQ(info.maxLength, 255);
        // The fields are not stored in the record. They are built again from the count and the
        // title, which keeps a part that is read back from having two sets.
        EXPECT_FALSE(field->IsPersistent());
    }
    // The frame comes after the rows, at index 6 of 7.
    auto* frame = dynamic_cast<TKFBalloonPart*>(Child(vector.Get(), 6));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(InParent(frame), TKRRect(1, 1, 130, 80));
    EXPECT_EQ(std::string(frame->GetTitle().GetCString()), "Position");

    // Built again, the old parts go.
    vector->BuildFields(TKRDynamicString("Again"));
    // A second build must replace the parts. Adding to them would give 14.
    EXPECT_EQ(vector->GetChildCount(), 7);
    // A count of 4 or -1 is refused with an exception, not brought into range.
    EXPECT_THROW(vector->SetCount(4), TKRException);
    EXPECT_THROW(vector->SetCount(-1), TKRException);
    vector->Close();
}

TEST_F(ParameterParts, AVectorTakesOnlyTheValueOfItsCount)
{
    TKRCountedPtr<TKFVectorPart> vector;
    TKFVectorPart::Create(vector);
    vector->SetBounds(TKRRect(0, 0, 130, 60), false, false);
    vector->SetCount(2);
    vector->BuildFields(TKRDynamicString("Size"));
    const float two[2] = {1.5f, -2.25f};
    // The value kind has to match the count: two numbers as 'vec2' for a count of 2.
    vector->SetValue(two, KFVector2Value, false, false);
    EXPECT_FLOAT_EQ(vector->GetField(0)->GetValueAsReal32(), 1.5f);
    EXPECT_FLOAT_EQ(vector->GetField(1)->GetValueAsReal32(), -2.25f);
    // A 'vec3' goes to the node part, which takes nothing.
    const float three[3] = {7.0f, 8.0f, 9.0f};
    vector->SetValue(three, KFVector3Value, false, false);
    EXPECT_FLOAT_EQ(vector->GetField(0)->GetValueAsReal32(), 1.5f);
    // The buffer starts at -1, a number no field holds, so finding it unchanged shows that
    // GetValue wrote nothing for a kind that does not match.
    float out3[3] = {-1.0f, -1.0f, -1.0f};
    vector->GetValue(out3, KFVector3Value);
    EXPECT_FLOAT_EQ(out3[0], -1.0f);

    // What the person typed comes back as 'vec2'.
    for (uint32_t i = 0; i < 2; ++i) {
        // With the old text selected, the typed text replaces it. Otherwise the new characters
        // would be added to what is there.
        vector->GetField(i)->SelectAll(false);
        kfedittexttest::Type(vector->GetField(i), i == 0 ? "3.25" : "10");
    }
    float out[2] = {0.0f, 0.0f};
    vector->GetValue(out, KFVector2Value);
    EXPECT_FLOAT_EQ(out[0], 3.25f);
    EXPECT_FLOAT_EQ(out[1], 10.0f);
    vector->Close();
}

TEST_F(ParameterParts, AVectorRecordKeepsCountAndTitleAndOneSetOfFields)
{
    TKRCountedPtr<TKFVectorPart> vector;
    TKFVectorPart::Create(vector);
    vector->SetPersistent(true);
    vector->SetBounds(TKRRect(0, 0, 130, 80), false, false);
    vector->SetCount(3);
    vector->BuildFields(TKRDynamicString("Axis"));
    const std::string written = KFWrittenRecord(vector.Get());
    vector->Close();
    // The count is stored under 'vsiz' and the title under 'vtit'. These two are enough to build
    // the fields again.
    EXPECT_NE(written.find("vsiz"), std::string::npos);
    EXPECT_NE(written.find("vtit"), std::string::npos);

    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    auto* back = dynamic_cast<TKFVectorPart*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 3);
    EXPECT_EQ(std::string(back->GetTitle().GetCString()), "Axis");
    // Seven children after reading means that the fields were built once, from the count and
    // title, and that no stored set came on top.
    EXPECT_EQ(back->GetChildCount(), 7);
    EXPECT_STREQ(back->GetClassName(), "TKFVectorPart");
    // Read once more, the record stays the same.
    const std::string once = KFWrittenRecord(back);
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(once);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<TKFNodePart*>(again.Get())->GetChildCount(), 7);
    // The comparison is between the records of the first and the second part read, so the text
    // must have settled after one reading.
    EXPECT_EQ(KFWrittenRecord(again.Get()), once);
    again->Close();
    read->Close();

    // A count no vector has is refused.
    std::string damaged = written;
    // The stored count is replaced within the text, and the six characters are exactly "vsiz 3".
    // The assertion guards the replacement against a position that was not found.
    const size_t at = damaged.find("vsiz 3");
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, 6, "vsiz 70000");
    // Reading applies a limit to the count as SetCount does, so a damaged record ends in an
    // exception instead of a part with 70000 rows.
    EXPECT_THROW(KFReadPartRecord(damaged), TKRException);
}

// ---- the automatic interface

TEST_F(ParameterParts, OnlyAnEntryWithoutAutomaticControlGivesThePlaceholder)
{
    const int16_t id =
        AddMap(FourCC("Hide"),
               {{FourCC("aaaa"), FourCC("in32"), 0, KRParameterNoAutomaticControl, "", "Hidden"}});
    // Starts as true, so the false expected below must come from the builder.
    bool answer = true;
    TKRCountedPtr<TAutoPMAPPart> part = Build(FourCC("Hide"), id, &answer);
    EXPECT_FALSE(answer);
    // An interface without controls is not left empty: one static text stands in for them,
    // although the builder answers false.
    ASSERT_EQ(part->GetChildCount(), 1);
    auto* text = dynamic_cast<TKFStaticTextPart*>(Child(part.Get(), 0));
    ASSERT_NE(text, nullptr);
    TKRRect bounds;
    text->GetLocalBounds(bounds);
    EXPECT_EQ(bounds.right - bounds.left, 120);
    EXPECT_EQ(bounds.bottom - bounds.top, 20);
    EXPECT_EQ(std::string(text->GetTitle().GetCString()), "Nothing to set");
    // The part reports the name of the stacking part it is based on, not its own.
    EXPECT_STREQ(part->GetClassName(), "TKFStackingPart");
    EXPECT_EQ(part->GetLeftMargin(), 20);
    EXPECT_EQ(part->GetVerticalSpacing(), 2);
    EXPECT_FALSE(part->FitsParentWidth());
    part->Close();

    // No map at all: the same.
    TKRCountedPtr<TAutoPMAPPart> none;
    TAutoPMAPPart::Create(none);
    // The same call without a resource scope and with an id that has no map must end in the
    // placeholder too, not in a failure.
    EXPECT_FALSE(none->BuildFromParameterMap(12345));
    EXPECT_EQ(none->GetChildCount(), 1);
    none->Close();
}

TEST_F(ParameterParts, EntriesWithoutNameOrFamilyGetNoControl)
{
    // The first entry has no name, the next two hold components but name no family, and 'poit' has
    // a name but is a type that gets no control. Just 'eeee' has what it needs. The entries left
    // out must not disturb it, nor leave a gap among the children.
    const int16_t id =
        AddMap(FourCC("Skip"), {{FourCC("aaaa"), FourCC("in32"), 0, 0, "", ""},
                                {FourCC("bbbb"), FourCC("comp"), 4, 0, "colp 1", "Chooser"},
                                {FourCC("cccc"), FourCC("cmp#"), 8, 0, "", "Several"},
                                {FourCC("dddd"), FourCC("poit"), 24, 0, "", "Point"},
                                {FourCC("eeee"), FourCC("in32"), 32, 0, "", "Kept"}});
    // Starts as false, the opposite of what is expected, so the builder has to set it.
    bool answer = false;
    TKRCountedPtr<TAutoPMAPPart> part = Build(FourCC("Skip"), id, &answer);
    EXPECT_TRUE(answer);
    ASSERT_EQ(part->GetChildCount(), 1);
    EXPECT_NE(part->FindPartByIDPtr(static_cast<int32_t>(FourCC("eeee")), nullptr), nullptr);
    EXPECT_EQ(part->FindPartByIDPtr(static_cast<int32_t>(FourCC("aaaa")), nullptr), nullptr);
    part->Close();
}

TEST_F(ParameterParts, ComponentEntriesWithAFamilyGetTheirChoosers)
{
    // The choosers' family is another than the mapped class's, so that a chooser never
    // shows the class whose interface holds it.
    constexpr uint32_t kOther = FourCC("othr");
    // The second family must be known to the server before a class is added to it and before a
    // chooser asks for it.
    KRGetComponentServer()->RegisterFamily(TKRString63("Other family"), nullptr, kOther,
                                           TDataComponent::Create, KRNoClassCode, -1, 1, false);
    KRTestClass leaf;
    leaf.family = kOther;
    leaf.classId = FourCC("Leaf");
    leaf.name = "Leaf";
    leaf.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    leaf.node = KRTestTreeRecord({FourCC("aaaa")});
    // No separate registration is needed here, because AddMap below registers after both classes
    // have been added.
    AddClass(leaf);
    // The family stands in the entry's option string, as "fmly othr". The entry's type then
    // decides the chooser: 'comp' a single one, 'cmp#' the multiple one, 'scc#' the multiple one
    // whose entries are single choosers.
    const int16_t id =
        AddMap(FourCC("Held"), {{FourCC("one "), FourCC("comp"), 0, 0, "fmly othr", "Brush"},
                                {FourCC("many"), FourCC("cmp#"), 4, 0, "fmly othr", "Layers"},
                                {FourCC("subs"), FourCC("scc#"), 20, 0, "fmly othr", "Steps"}});
    bool answer = false;
    TKRCountedPtr<TAutoPMAPPart> part = Build(FourCC("Held"), id, &answer);
    EXPECT_TRUE(answer);
    ASSERT_EQ(part->GetChildCount(), 3);
    auto* single = dynamic_cast<TSingleComponentChooser*>(Child(part.Get(), 0));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetFamily(), kOther);
    EXPECT_EQ(single->GetPartID(), static_cast<int32_t>(FourCC("one ")));
    TKRString255 title, suffix;
    single->GetTitle(title);
    TSingleComponentChooser::GetTitleSuffix(suffix);
    TKRString255 expected("Brush");
    // The chooser's title is the entry's name followed by a common suffix, so the expected text is
    // put together the same way instead of being written out here.
    expected.Append(suffix);
    EXPECT_EQ(std::string(title.GetCString()), std::string(expected.GetCString()));
    auto* multiple = dynamic_cast<TMultipleComponentChooser*>(Child(part.Get(), 1));
    ASSERT_NE(multiple, nullptr);
    // The form with single choosers is derived from the multiple chooser, so the cast above would
    // succeed for it as well. This check tells the two apart.
    EXPECT_EQ(dynamic_cast<TMultiCompChooserWithSCC*>(multiple), nullptr);
    EXPECT_EQ(multiple->GetFamily(), kOther);
    auto* withSingles = dynamic_cast<TMultiCompChooserWithSCC*>(Child(part.Get(), 2));
    ASSERT_NE(withSingles, nullptr);
    EXPECT_EQ(withSingles->GetFamily(), kOther);
    part->Close();
}

TEST_F(ParameterParts, ControlsStandInMapOrderWithTheirLabelRows)
{
    // One entry for each kind of value that gets a plain control. The offsets leave room for the
    // value before them, such as 272 bytes for the text and 8 for the two floats of 'vec2'.
    const int16_t id =
        AddMap(FourCC("Many"), {{FourCC("text"), FourCC("s255"), 0, 0, "", "Name"},
                                {FourCC("intg"), FourCC("in32"), 272, 0, "", "Count"},
                                {FourCC("real"), FourCC("re32"), 276, 0, "", "Scale"},
                                {FourCC("flag"), FourCC("bool"), 280, 0, "", "Enabled"},
                                {FourCC("colr"), FourCC("RGBc"), 282, 0, "", "Tint"},
                                {FourCC("grad"), FourCC("grad"), 288, 0, "", "Ramp"},
                                {FourCC("pos2"), FourCC("vec2"), 304, 0, "", "Offset"},
                                {FourCC("pos3"), FourCC("vec3"), 312, 0, "", "Place"}});
    bool answer = false;
    TKRCountedPtr<TAutoPMAPPart> part = Build(FourCC("Many"), id, &answer);
    EXPECT_TRUE(answer);
    ASSERT_EQ(part->GetChildCount(), 8);

    // Kind, whether it stands in a label row, its size.
    struct Row {
        uint32_t key;
        bool labelled;
        int32_t width, height;
        const char* name;
    };
    // The checkbox and the vectors carry their names themselves and stand directly in the part.
    // The others stand in a row with a label. A vector's height grows by 20 with its third row,
    // from 60 to 80.
    const Row rows[] = {
        {FourCC("text"), true, 60, 20, "Name"},     {FourCC("intg"), true, 60, 20, "Count"},
        {FourCC("real"), true, 60, 20, "Scale"},    {FourCC("flag"), false, 60, 20, "Enabled"},
        {FourCC("colr"), true, 60, 30, "Tint"},     {FourCC("grad"), true, 90, 30, "Ramp"},
        {FourCC("pos2"), false, 130, 60, "Offset"}, {FourCC("pos3"), false, 130, 80, "Place"},
    };
    // Starts below zero, so that a first control at the very top would still pass the strict
    // comparison.
    int32_t lastTop = -1;
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        TKFLeafPart* child = Child(part.Get(), i);
        const TKRRect placed = InParent(child);
        EXPECT_EQ(placed.left, 20);
        // Strictly growing tops show that the children follow the order of the map and that no two
        // share a place.
        EXPECT_GT(placed.top, lastTop);
        lastTop = placed.top;
        // The search by key goes down into the label rows, so it finds the control itself, whether
        // or not it is a direct child.
        TKFLeafPart* control = part->FindPartByIDPtr(static_cast<int32_t>(rows[i].key), nullptr);
        ASSERT_NE(control, nullptr);
        TKRPoint size;
        control->GetSize(size);
        EXPECT_EQ(size, TKRPoint(rows[i].width, rows[i].height));
        if (!rows[i].labelled) {
            EXPECT_EQ(child, control);
            continue;
        }
        auto* row = dynamic_cast<TKFNodePart*>(child);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetChildCount(), 2);
        TKRPoint rowSize;
        row->GetSize(rowSize);
        // The control starts at 80 within its row and 10 are left after it, so a field of 60 makes
        // a row of 150.
        EXPECT_EQ(rowSize.x, rows[i].width + 90);
        auto* label = dynamic_cast<TKFStaticTextPart*>(Child(row, 0));
        ASSERT_NE(label, nullptr);
        // The label is 4 taller than its control, 24 for a field of 20, and ends at 75, which
        // leaves 5 before the control.
        EXPECT_EQ(InParent(label), TKRRect(0, 0, 75, rows[i].height + 4));
        EXPECT_EQ(label->GetJustification(), 33u);
        EXPECT_EQ(std::string(label->GetTitle().GetCString()), rows[i].name);
        EXPECT_EQ(InParent(control).left, 80);
    }
    auto* field = dynamic_cast<TKFEditTextPart*>(
        part->FindPartByIDPtr(static_cast<int32_t>(FourCC("intg")), nullptr));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetTextKind(), KFEditTextKindInteger);
    auto* box = dynamic_cast<TKFCheckboxPart*>(Child(part.Get(), 3));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(InParent(box).right - InParent(box).left, 60);
    auto* ramp = dynamic_cast<TKFColorGradientPart*>(
        part->FindPartByIDPtr(static_cast<int32_t>(FourCC("grad")), nullptr));
    ASSERT_NE(ramp, nullptr);
    // No value has been set, so the two stops are what a new gradient control starts with.
    EXPECT_EQ(ramp->GetStops().GetStopCount(), 2u);
    auto* place = dynamic_cast<TKFVectorPart*>(Child(part.Get(), 7));
    ASSERT_NE(place, nullptr);
    // The type 'vec3' must reach the vector part as a count of 3, and the entry's name as its
    // title.
    EXPECT_EQ(place->GetCount(), 3);
    EXPECT_EQ(std::string(place->GetTitle().GetCString()), "Place");
    part->Close();
}

// The class has parameters but is given no 'Node', so the component part has to build the
// interface from the map. The result must be bound and filled like one that was read.
TEST_F(ParameterParts, AComponentWithoutNodeShowsTheBuiltInterface)
{
    KRTestClass type;
    type.classId = FourCC("Auto");
    type.name = "Auto";
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0, 0, "", "First"},
                       {FourCC("bbbb"), FourCC("re32"), 4, 0, "", "Second"}};
    AddClass(type);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Auto"));
    ASSERT_TRUE(component);
    int32_t first = 12;
    // The value is set before the interface exists, so the 12 in the field must come from filling
    // it when the component is attached.
    component->AsParameters()->SetValue(FourCC("aaaa"), &first, false);
    TKRCountedPtr<TComponentUIPart> ui;
    TComponentUIPart::Create(ui);
    EXPECT_TRUE(ui->SetComponent(component->AsParameters(), true, nullptr, false));
    EXPECT_TRUE(ui->WasBuiltAutomatically());
    ASSERT_NE(dynamic_cast<TAutoPMAPPart*>(ui->GetInterfacePart()), nullptr);
    // Both map entries have to find their control in the interface that was built, through the
    // keys used as part ids.
    EXPECT_EQ(ui->CountBindings(), 2u);
    auto* field = dynamic_cast<TKFEditTextPart*>(
        ui->GetInterfacePart()->FindPartByIDPtr(static_cast<int32_t>(FourCC("aaaa")), nullptr));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValueAsInt32(), 12);
    ui->Close();
}

// Building an interface makes a chooser, whose component needs an interface with a chooser again.
// A count of the nesting ends this, and the test checks that it holds and that the count is given
// back.
TEST_F(ParameterParts, AClassWhoseMapHoldsItsOwnFamilyNestsOnlySoDeep)
{
    // The chooser shows a component of the first class of the family: this one, whose
    // interface holds a chooser again.
    const int16_t id =
        AddMap(FourCC("Self"), {{FourCC("one "), FourCC("comp"), 0, 0, "fmly tstf", "Me"},
                                {FourCC("two "), FourCC("in32"), 4, 0, "", "Number"}});
    bool answer = false;
    TKRCountedPtr<TAutoPMAPPart> part = Build(FourCC("Self"), id, &answer);
    EXPECT_TRUE(answer);
    // The count must be back at 0 when the build is over. If it stayed higher, later interfaces
    // would reach the limit too early.
    EXPECT_EQ(TAutoPMAPPart::GetNesting(), 0);
    auto* single = dynamic_cast<TSingleComponentChooser*>(Child(part.Get(), 0));
    ASSERT_NE(single, nullptr);
    // Expanding the chooser makes it show its component's interface, so the nested levels exist
    // before they are counted.
    single->SetCollapseState(KFCollapseStateExpanded, true);
    EXPECT_EQ(single->CountComponents(), 1u);
    // Automatic interfaces nest within the limit, the innermost one without a chooser.
    const int depth = AutoDepth(part.Get());
    // More than one level shows that nesting took place at all. Without this, an interface that
    // held no chooser content would also satisfy the limit below.
    EXPECT_GT(depth, 1);
    EXPECT_LE(depth, KRAutoInterfaceMaxNesting);
    part->Close();
}

} // namespace parameterpartstest
