// The spin box of a number field: shown on idle calls while Alt is held and the field is
// the first responder, at the field's right edge and centred on it, in the field's
// parent or beside a scroller; at load with 'ASSB'; and taken away with its target
// cleared when the field is disconnected, and when it is let go without Disconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KFEditTextLayoutTestSupport.h"
#include "KRResourceFile.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"

namespace kfedittextspinboxtest {

using namespace kfedittexttest;
using namespace kfeditlayout;

// The arrows' image is 11 x 21.
constexpr int32_t kSpinWidth = 11;
constexpr int32_t kSpinHeight = 21;

// The spin controls among a node's children.
std::vector<TKFSpinControl*> SpinControlsOf(TKFLeafPart* container)
{
    std::vector<TKFSpinControl*> found;
    if (!container->IsNodePart())
        return found;
    auto* node = static_cast<TKFNodePart*>(container);
    for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
        if (auto* spin = dynamic_cast<TKFSpinControl*>(node->GetChildren()[i]))
            found.push_back(spin);
    return found;
}

TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    return bounds;
}

class EditTextSpinBox : public EditTextStage {
protected:
    // A field of the info and text at the bounds in a holder of 300 x 100 at the
    // window's top left, so that the holder's coordinates are the window's.
    TKFEditTextPart* Field(const std::string& info, const std::string& text, const TKRRect& bounds)
    {
        TKRCountedPtr<TKFNodePart> holder;
        TKFNodePart::Create(holder);
        holder->SetBounds(TKRRect(0, 0, 300, 100), false, false);
        window->AddChild(holder);
        TKRCountedPtr<TKFEditTextPart> field = ReadField(info, text);
        holder->AddChild(field);
        field->SetBounds(bounds, false, false);
        holders.push_back(holder);
        fields.push_back(field);
        return field.Get();
    }
    // Idle calls with Alt held or not.
    void Idle(TKFEditTextPart* field, bool alt)
    {
        KRModifierState m;
        m.alt = alt;
        input.modifiers = {m};
        input.modifierReads = 0;
        EXPECT_TRUE(field->DoIdle(0, &context));
    }
};

TEST_F(EditTextSpinBox, ANumberFieldShowsItsControlAtItsRightEdgeOnlyWhileAltIsHeld)
{
    // 16 high: the 21-pixel control stands (21 - 16) / 2, truncated, above its top.
    TKFEditTextPart* field = Field("TxtK 1\r\n", "12", TKRRect(10, 10, 110, 26));
    TKFNodePart* holder = holders.back();
    ASSERT_TRUE(field->IsSpinBoxAllowed());
    Idle(field, true);
    EXPECT_TRUE(SpinControlsOf(holder).empty()) << "not while another part has the focus";

    KFSetFirstResponder(field->AsResponder());
    Idle(field, false);
    EXPECT_FALSE(field->IsSpinBoxShown());
    Idle(field, true);
    ASSERT_TRUE(field->IsSpinBoxShown());
    std::vector<TKFSpinControl*> spins = SpinControlsOf(holder);
    ASSERT_EQ(spins.size(), 1u);
    TKFSpinControl* spin = spins[0];
    EXPECT_EQ(spin, field->GetSpinControl());
    EXPECT_EQ(BoundsOf(spin), TKRRect(110, 8, 110 + kSpinWidth, 8 + kSpinHeight));
    EXPECT_EQ(spin->GetTarget(), field);
    EXPECT_TRUE(spin->IsShown());
    EXPECT_EQ(holder->GetLastChildPtr(), spin) << "in front";
    Idle(field, true);
    EXPECT_EQ(SpinControlsOf(holder).size(), 1u) << "shown once";

    TKRCountedPtr<TKFSpinControl> kept(spin);
    window->invalidated.clear();
    Idle(field, false);
    EXPECT_FALSE(field->IsSpinBoxShown());
    EXPECT_TRUE(SpinControlsOf(holder).empty());
    EXPECT_EQ(kept->GetTarget(), nullptr);
    EXPECT_EQ(kept->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(field->GetSpinControl(), nullptr) << "let go";
    // Where it stood is drawn again.
    const TKRRect stood(110, 8, 110 + kSpinWidth, 8 + kSpinHeight);
    EXPECT_NE(std::find(window->invalidated.begin(), window->invalidated.end(), stood),
              window->invalidated.end());

    // Without 'SpnB', or for a text, never.
    field->SetSpinBoxAllowed(false);
    Idle(field, true);
    EXPECT_TRUE(SpinControlsOf(holder).empty());
    TKFEditTextPart* text = Field("", "ab", TKRRect(10, 60, 110, 76));
    EXPECT_FALSE(text->IsSpinBoxAllowed()) << "switched off at load";
    KFSetFirstResponder(text->AsResponder());
    Idle(text, true);
    EXPECT_TRUE(SpinControlsOf(holders.back()).empty());
}

TEST_F(EditTextSpinBox, BesideAScrollerTheControlGoesToTheScrollersParent)
{
    TKRCountedPtr<TKFScrollPart> scroller;
    TKFScrollPart::Create(scroller);
    scroller->SetBounds(TKRRect(20, 30, 220, 130), false, false);
    window->AddChild(scroller);
    TKRCountedPtr<TKFEditTextPart> field = ReadField("TxtK 2\r\n", "1.5");
    scroller->AddChild(field);
    field->SetBounds(TKRRect(10, 10, 110, 26), false, false);
    fields.push_back(field);
    KFSetFirstResponder(field->AsResponder());
    Idle(field, true);
    EXPECT_TRUE(SpinControlsOf(scroller).empty());
    std::vector<TKFSpinControl*> spins = SpinControlsOf(window);
    ASSERT_EQ(spins.size(), 1u);
    // The field's right edge and centre, in the window.
    EXPECT_EQ(BoundsOf(spins[0]),
              TKRRect(20 + 110, 30 + 8, 20 + 110 + kSpinWidth, 38 + kSpinHeight));
    field->Disconnect();
    EXPECT_TRUE(SpinControlsOf(window).empty());
}

TEST_F(EditTextSpinBox, AlwaysShowSpinBoxShowsItAtLoadAndKeepsIt)
{
    std::string tree;
    {
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        root->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        TKRCountedPtr<TKFEditTextPart> field;
        TKFEditTextPart::Create(field);
        field->SetPartID(1);
        TEditTextInfo info;
        info.textKind = KFEditTextKindInteger;
        field->SetTextInfo(info);
        field->SetAlwaysShowsSpinBox(true);
        field->SetBounds(TKRRect(10, 10, 60, 31), false, false);
        root->AddChild(field);
        tree = KFWrittenRecord(root);
        root->Close();
    }
    KRTempFolder folder;
    ResourceFileBuilder b;
    b.Add(FourCC("Node"), 128, std::vector<uint8_t>(tree.begin(), tree.end()));
    TKRResourceFile* file = KROpenResourceImage(folder / "tree.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(KFCode("Node"), 128, &part, true);
    ASSERT_TRUE(part);
    auto* field = static_cast<TKFEditTextPart*>(part->FindPartByIDPtr(1, nullptr));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsSpinBoxShown());
    std::vector<TKFSpinControl*> spins = SpinControlsOf(part);
    ASSERT_EQ(spins.size(), 1u);
    EXPECT_EQ(spins[0]->GetTarget(), field);
    // 21 high as the field: level with it.
    EXPECT_EQ(BoundsOf(spins[0]), TKRRect(60, 10, 60 + kSpinWidth, 10 + kSpinHeight));
    // The control is never written: the tree holds one child, as it was read.
    const std::string written = KFWrittenRecord(part);
    EXPECT_EQ(written.find("TKFImagePart"), std::string::npos);
    EXPECT_EQ(written.find("Chld {"), written.rfind("Chld {"));
    EXPECT_NE(written.find("ASSB 1"), std::string::npos);

    // Neither Alt nor the end of editing hides it.
    static_cast<TKFNodePart*>(window.Get())->AddChild(part);
    KFSetFirstResponder(field->AsResponder());
    Idle(field, false);
    field->EndEditing();
    EXPECT_EQ(SpinControlsOf(part).size(), 1u);
    part->Close();
    part = nullptr;
    delete file;
}

TEST_F(EditTextSpinBox, DisconnectTakesTheControlAwayAndClearsItsTarget)
{
    TKFEditTextPart* field = Field("TxtK 1\r\n", "3", TKRRect(10, 20, 110, 41));
    KFSetFirstResponder(field->AsResponder());
    Idle(field, true);
    TKRCountedPtr<TKFSpinControl> spin(field->GetSpinControl());
    ASSERT_TRUE(spin);
    field->Disconnect();
    EXPECT_TRUE(SpinControlsOf(holders.back()).empty());
    EXPECT_EQ(spin->GetTarget(), nullptr);
    EXPECT_FALSE(field->IsSpinBoxShown());
}

TEST_F(EditTextSpinBox, AFieldLetGoWithoutDisconnectTakesItsControlWithIt)
{
    // Always shown: losing the focus does not hide it.
    TKFEditTextPart* field = Field("TxtK 1\r\n", "3", TKRRect(10, 20, 110, 41));
    TKFNodePart* holder = holders.back();
    field->SetAlwaysShowsSpinBox(true);
    field->ShowSpinBox();
    TKRCountedPtr<TKFSpinControl> spin(field->GetSpinControl());
    ASSERT_TRUE(spin);
    // Out of its window and let go: the holder and this test held the last references.
    holder->RemoveChild(field);
    ASSERT_EQ(SpinControlsOf(holder).size(), 1u) << "still shown as it leaves";
    ASSERT_EQ(field->GetRefCount(), 1u);
    fields.clear();
    // The field's block is freed (and filled as freed blocks are); the control must not
    // be left in the holder pointing at it.
    EXPECT_TRUE(SpinControlsOf(holder).empty());
    EXPECT_EQ(spin->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(spin->GetTarget(), nullptr);
    // A click on it now changes nothing and reads nothing of the field.
    input.buttons.clear();
    TKFFlagPair result;
    spin->HandleMouseDown(result, TKRPoint(5, 4), nullptr);
    EXPECT_TRUE(result.IsHandled());
}

} // namespace kfedittextspinboxtest
