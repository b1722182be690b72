/*
 * Edits sliders through panels: a shared level handles the common settings, and the linear and
 * circular plug-ins build on it. UpdatePanelFromPart turns the slider's raw values into display
 * units for the controls, and BuildChangeAction turns them back into a record inside a change
 * action. Running the action swaps its records with the slider's state, the common one before the
 * linear one. The derived plug-ins make their own action before calling the base, which then fills
 * the common record of that same action. Radio clusters are translated between button ids and
 * small numbers by the tables at the top.
 */
#include "editors/parteditors/QMSlidersPEP.h"

#include "controls/KFBasicSliderPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFLinearSliderPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

namespace {

// The radio buttons of the three clusters, by the value each stands for.
const int32_t kThumbButtons[] = {KFCode("RTh1"), KFCode("RTh2"), KFCode("RTh3")};
// The place in a table is the value, counted from 0 for these three and from 1 for the thumb
// buttons: 'RDO3' is display type 2, while 'RTh3' is three thumbs. Reordering a table changes
// which value a button stores.
const int32_t kTypeButtons[] = {KFCode("RDO1"), KFCode("RDO2"), KFCode("RDO3"), KFCode("RDO4")};
const int32_t kPositionButtons[] = {KFCode("RDP1"), KFCode("RDP2"), KFCode("RDP3")};
const int32_t kScaleButtons[] = {KFCode("RDS1"), KFCode("RDS2"), KFCode("RDS3"), KFCode("RDS4")};

// Turns a value into the button that shows it, where first is the value of the table's first
// button. With first 1, a value of 2 gives index 1 and so 'RTh2'; a value of 0 gives index -1,
// which is outside the table and falls back to 'RTh1'. The sign is tested before the cast, as a
// negative index would become a huge size_t.
template <size_t N> int32_t ButtonFor(const int32_t (&buttons)[N], int32_t value, int32_t first)
{
    const int32_t index = value - first;
    return index >= 0 && static_cast<size_t>(index) < N ? buttons[index] : buttons[0];
}

// The reverse of ButtonFor, by a search through the table: 'RDP3' with first 0 gives 2. An id that
// is not in the table gives first, so the result is a value the cluster can show.
template <size_t N> int32_t ValueOf(const int32_t (&buttons)[N], int32_t button, int32_t first)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i] == button)
            return first + static_cast<int32_t>(i);
    return first;
}

// The id starts at 0, which is in none of the tables, so a cluster that writes nothing ends up as
// the first value in ValueOf.
int32_t ChosenButton(TKFLeafPart* cluster)
{
    int32_t id = 0;
    cluster->GetValue(&id, KFValueTypeInt32);
    return id;
}

void ChooseButton(TKFLeafPart* cluster, int32_t id)
{
    cluster->SetValue(&id, KFValueTypeInt32, true, false);
}

// The type tells the slider how many floats to read or write at the given address: three, two or
// one. Every count other than 2 and 3 is treated as a single float, so a buffer of three is large
// enough for each result.
uint32_t ValueTypeFor(int32_t count)
{
    return count == 3 ? KFValueTypeVector3 : count == 2 ? KFValueTypeVector2 : KFValueTypeReal32;
}

// The thumbs by the present count; the ones past it read as the maximum.
void ReadThumbs(TKFSlider* slider, float (&thumbs)[3])
{
    // All three are set to the maximum first and GetValue then overwrites the ones in use. With a
    // maximum of 100 and two thumbs at 20 and 60, the result is 20, 60, 100.
    const int32_t count = slider->GetThumbCount();
    thumbs[0] = thumbs[1] = thumbs[2] = slider->GetMaximum();
    slider->GetValue(thumbs, ValueTypeFor(count));
}

} // namespace

// ---- the action

QMSliderChangeAction::QMSliderChangeAction(int32_t command, TKFActionResponder* target,
                                           TKFLeafPart* part)
    : QMPartChangeAction(command, target, part)
{
}

void QMSliderChangeAction::ExchangeLevels()
{
    QMPartChangeAction::ExchangeLevels();
    // The call is virtual: a linear slider's action gets its own override here, which swaps the
    // common record and then the linear one.
    ExchangeSliderValues();
}

void QMSliderChangeAction::ExchangeSliderValues()
{
    auto* slider = dynamic_cast<TKFSlider*>(GetPart());
    if (!slider)
        return;
    // The whole present state is gathered before the first setter runs, because the settings
    // depend on each other; a thumb read after SetRange could already reflect the new range.
    QMSliderValues old;
    old.title = TKRFixedString<63>(slider->GetTitle());
    old.minimum = slider->GetMinimum();
    old.maximum = slider->GetMaximum();
    ReadThumbs(slider, old.thumbs);
    old.thumbCount = slider->GetThumbCount();
    old.snap = slider->GetSnapValue();
    old.displayType = slider->GetDisplayType();
    for (int32_t slot = 0; slot < 3; ++slot)
        old.thumbImageIDs[slot] = slider->GetThumbImageID(slot);
    old.displayPosition = slider->GetTextLayout();
    old.decimals = slider->GetDecimals();

    QMSliderValues& v = fSlider;
    slider->SetSliderTitle(v.title);
    slider->SetDisplayType(v.displayType);
    slider->SetRange(v.minimum, v.maximum, false);
    // The range and the thumb count go in before the values, so the thumbs are placed against the
    // new range and the type passed to SetValue matches the count the slider has just been given.
    // Only the first thumbCount entries of the record are used for 1 to 3 thumbs.
    slider->SetThumbCount(v.thumbCount);
    slider->SetValue(v.thumbs, ValueTypeFor(v.thumbCount), false, false);
    // A snap value outside 0 to 100 leaves the slider's: its setter would clear it.
    if (v.snap >= 0.0f && v.snap <= 100.0f)
        slider->SetSnapValue(v.snap);
    for (int32_t slot = 0; slot < 3; ++slot)
        slider->SetThumbImageID(slot, v.thumbImageIDs[slot]);
    // The layout follows the new thumb images, so that the thumbs are arranged with the images now
    // set.
    slider->LayoutThumbs();
    slider->SetTextLayout(v.displayPosition);
    slider->SetDecimals(v.decimals);
    slider->Invalidate();
    // The action now holds the slider's earlier state, which the next run will put back in the
    // same way.
    v = old;
}

// ---- the slider plug-in

QMSliderPEP::QMSliderPEP()
{
    AddSection(QMSliderPanelID, QMSliderName, [this](TKFLeafPart* panel) {
        const char* source = QMSlidersPEPSourcePath;
        QMBindControl(panel, KFCode("SlTi"), source, 431, fTitle);
        QMBindControl(panel, KFCode("SMin"), source, 434, fMinimum);
        QMBindControl(panel, KFCode("SVa1"), source, 437, fThumbs[0]);
        QMBindControl(panel, KFCode("SVa2"), source, 440, fThumbs[1]);
        QMBindControl(panel, KFCode("SVa3"), source, 443, fThumbs[2]);
        QMBindControl(panel, KFCode("SMax"), source, 446, fMaximum);
        QMBindControl(panel, KFCode("SNbT"), source, 449, fThumbCount);
        QMBindControl(panel, KFCode("ST1I"), source, 452, fThumbImages[0]);
        QMBindControl(panel, KFCode("ST2I"), source, 455, fThumbImages[1]);
        QMBindControl(panel, KFCode("ST3I"), source, 458, fThumbImages[2]);
        QMBindControl(panel, KFCode("SSpV"), source, 461, fSnap);
        QMBindControl(panel, KFCode("DOpt"), source, 464, fDisplayType);
        QMBindControl(panel, KFCode("RDPO"), source, 467, fDisplayPosition);
        QMBindControl(panel, KFCode("NBDC"), source, 471, fDecimals);
    });
}

QMSliderPEP::~QMSliderPEP() {}

void QMSliderPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    if (!part)
        KRThrow(KRErrBadParameter, QMSlidersPEPSourcePath, 477);
    QMPartEditorPlugin::UpdatePanelFromPart(part);
    auto* slider = dynamic_cast<TKFSlider*>(part);
    if (!slider)
        return;
    fTitle->SetValueAsString(slider->GetTitle(), true);
    fMinimum->SetValueAsReal32(slider->ToDisplayValue(slider->GetMinimum()), true);
    fMaximum->SetValueAsReal32(slider->ToDisplayValue(slider->GetMaximum()), true);
    const int32_t count = slider->GetThumbCount();
    // The test keeps the loop within the three boxes. For another count the boxes stay as they
    // are, and the cluster below shows its first button. Boxes past a valid count are not written
    // either.
    if (count >= 1 && count <= 3) {
        float thumbs[3] = {0.0f, 0.0f, 0.0f};
        slider->GetValue(thumbs, ValueTypeFor(count));
        for (int32_t i = 0; i < count; ++i)
            fThumbs[i]->SetValueAsReal32(slider->ToDisplayValue(thumbs[i]), true);
    }
    ChooseButton(fThumbCount, ButtonFor(kThumbButtons, count, 1));
    fSnap->SetValueAsReal32(slider->ToDisplayValue(slider->GetSnapValue()), true);
    for (int32_t slot = 0; slot < 3; ++slot)
        fThumbImages[slot]->SetValueAsInt32(slider->GetThumbImageID(slot), true);
    ChooseButton(fDisplayType, ButtonFor(kTypeButtons, slider->GetDisplayType(), 0));
    ChooseButton(fDisplayPosition, ButtonFor(kPositionButtons, slider->GetTextLayout(), 0));
    fDecimals->SetValueAsInt32(slider->GetDecimals(), true);
}

void QMSliderPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                    QMPartChangeAction*& action)
{
    if (!part)
        KRThrow(KRErrBadParameter, QMSlidersPEPSourcePath, 570);
    // A derived plug-in arrives here with its own action already made, so a plain slider action is
    // made only when there is none. The cast below accepts the derived actions too, since they
    // inherit the common record.
    if (!action)
        action = new QMSliderChangeAction(QMSliderChangeCommand, target, part);
    auto* own = dynamic_cast<QMSliderChangeAction*>(action);
    auto* slider = dynamic_cast<TKFSlider*>(part);
    if (own && slider) {
        QMSliderValues& v = own->GetSliderValues();
        fTitle->GetValueAsString(v.title);
        v.displayType = ValueOf(kTypeButtons, ChosenButton(fDisplayType), 0);
        // The slider does the conversion back to raw values, the reverse of what
        // UpdatePanelFromPart did, so the record can go to the setters unconverted. This is why
        // the record is filled only when the part is a slider.
        v.minimum = slider->FromDisplayValue(fMinimum->GetValueAsReal32());
        for (int32_t i = 0; i < 3; ++i)
            v.thumbs[i] = slider->FromDisplayValue(fThumbs[i]->GetValueAsReal32());
        v.maximum = slider->FromDisplayValue(fMaximum->GetValueAsReal32());
        v.snap = slider->FromDisplayValue(fSnap->GetValueAsReal32());
        for (int32_t slot = 0; slot < 3; ++slot)
            v.thumbImageIDs[slot] = static_cast<int16_t>(fThumbImages[slot]->GetValueAsInt32());
        v.thumbCount = ValueOf(kThumbButtons, ChosenButton(fThumbCount), 1);
        v.displayPosition = ValueOf(kPositionButtons, ChosenButton(fDisplayPosition), 0);
        v.decimals = fDecimals->GetValueAsInt32();
    }
    QMPartEditorPlugin::BuildChangeAction(part, target, action);
}

uint8_t QMSliderPEP::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Until the thumb cluster is bound there is nothing to compare the sender with, so the message
    // goes to the base. The thumb boxes are bound before the cluster, so they have had their turn
    // once this test passes.
    if (code != KFPartMessageValueChanged || !fThumbCount || sender != fThumbCount->AsResponder())
        return QMPartEditorPlugin::HandleMessage(code, sender, data);
    const int32_t button = ChosenButton(fThumbCount);
    int32_t open = -1;
    for (int32_t i = 0; i < 3; ++i)
        if (kThumbButtons[i] == button)
            open = i;
    if (open >= 0) {
        // The loop starts at 1 because the first box is used with every count. Choosing 'RTh2'
        // gives open 1, which enables box 1 and disables box 2. An unknown button leaves open at
        // -1 and the boxes untouched.
        for (int32_t i = 1; i < 3; ++i) {
            fThumbs[i]->SetEnabled(i <= open);
            fThumbs[i]->Invalidate();
        }
    }
    return 1;
}

// ---- the linear slider

void QMLinearSliderChangeAction::ExchangeSliderValues()
{
    QMSliderChangeAction::ExchangeSliderValues();
    auto* slider = dynamic_cast<TKFLinearSliderPart*>(GetPart());
    if (!slider)
        return;
    QMLinearSliderValues old;
    // The slider numbers its rail images from 1 and the record from 0, hence the added 1 here and
    // in the setter loop.
    for (int32_t i = 0; i < 3; ++i)
        old.railImageIDs[i] = slider->GetRailImageID(i + 1);
    old.scale = slider->GetScale();
    old.customRail = slider->HasCustomRange() ? 1 : 0;
    slider->GetDisplayRange(old.displayMinimum, old.displayMaximum);
    old.hasTrackExtent = slider->IsTrackExtentGiven() ? 1 : 0;
    old.trackExtent[0] = slider->GetTrackExtent(0);
    old.trackExtent[1] = slider->GetTrackExtent(1);

    QMLinearSliderValues& v = fLinear;
    for (int32_t i = 0; i < 3; ++i)
        slider->SetRailImageID(i + 1, v.railImageIDs[i]);
    // The images are loaded once all three ids are in place, and they are laid out further down,
    // after the track extent and the regions.
    slider->LoadRailImages();
    slider->SetScale(v.scale);
    slider->AsLinearSliderPart()->SetCustomRange(v.customRail != 0);
    slider->AsLinearSliderPart()->SetDisplayRange(v.displayMinimum, v.displayMaximum);
    slider->SetTrackExtent(v.trackExtent[0], v.trackExtent[1]);
    slider->SetTrackExtentGiven(v.hasTrackExtent != 0);
    slider->LayoutRegions();
    slider->LayoutRail();
    slider->LayoutRailImages();
    slider->Invalidate();
    v = old;
}

QMLinearSliderPEP::QMLinearSliderPEP()
{
    AddSection(QMLinearSliderPanelID, QMLinearSliderName, [this](TKFLeafPart* panel) {
        const char* source = QMSlidersPEPSourcePath;
        QMBindControl(panel, KFCode("SR1I"), source, 703, fRailImages[0]);
        QMBindControl(panel, KFCode("SR2I"), source, 706, fRailImages[1]);
        QMBindControl(panel, KFCode("SR3I"), source, 709, fRailImages[2]);
        QMBindControl(panel, KFCode("SDSc"), source, 712, fScale);
        QMBindControl(panel, KFCode("CstR"), source, 715, fCustomRail);
        QMBindControl(panel, KFCode("MnDp"), source, 718, fDisplayMinimum);
        QMBindControl(panel, KFCode("MxDp"), source, 721, fDisplayMaximum);
        QMBindControl(panel, KFCode("UTVR"), source, 724, fHasTrackExtent);
        QMBindControl(panel, KFCode("TVRa"), source, 727, fTrackExtent);
        // The two fields are looked up inside fTrackExtent, not the panel, so that node has to be
        // bound first.
        QMBindControl(fTrackExtent.Get(), 1, source, 727, fTrackExtentFields[0]);
        QMBindControl(fTrackExtent.Get(), 2, source, 727, fTrackExtentFields[1]);
    });
}

QMLinearSliderPEP::~QMLinearSliderPEP() {}

void QMLinearSliderPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMLinearSliderPEP);
}

void QMLinearSliderPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    if (!part)
        KRThrow(KRErrBadParameter, QMSlidersPEPSourcePath, 733);
    QMSliderPEP::UpdatePanelFromPart(part);
    auto* slider = dynamic_cast<TKFLinearSliderPart*>(part);
    if (!slider)
        return;
    for (int32_t i = 0; i < 3; ++i)
        fRailImages[i]->SetValueAsInt32(slider->GetRailImageID(i + 1), true);
    ChooseButton(fScale, ButtonFor(kScaleButtons, slider->GetScale(), 0));
    fCustomRail->SetChecked(slider->HasCustomRange(), true);
    float lo = 0.0f;
    float hi = 0.0f;
    // The displayed range is raw in the slider and is converted for the boxes, while the track
    // extent below is shown unconverted. BuildChangeAction follows the same split.
    slider->GetDisplayRange(lo, hi);
    fDisplayMinimum->SetValueAsReal32(slider->ToDisplayValue(lo), true);
    fDisplayMaximum->SetValueAsReal32(slider->ToDisplayValue(hi), true);
    // Directly, without a redraw: the drawer shows the panel afresh.
    const bool beside = slider->GetTextLayout() == KFSliderTextsBeside;
    // The tick box depends on the text layout alone, and the extent node on the layout and the
    // tick together. With texts beside the rail but no extent given, the box can be ticked while
    // the node stays disabled.
    fHasTrackExtent->GetPartInfo().enabled = beside;
    fHasTrackExtent->SetChecked(slider->IsTrackExtentGiven(), true);
    fTrackExtent->GetPartInfo().enabled = beside && slider->IsTrackExtentGiven();
    for (int32_t end = 0; end < 2; ++end)
        fTrackExtentFields[end]->SetValueAsReal32(slider->GetTrackExtent(end), true);
}

void QMLinearSliderPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                          QMPartChangeAction*& action)
{
    if (!part)
        KRThrow(KRErrBadParameter, QMSlidersPEPSourcePath, 780);
    // The linear action has to be made before the base call. The base would otherwise make a plain
    // slider action, which has no linear record, and the rail settings would not reach the part.
    if (!action)
        action = new QMLinearSliderChangeAction(QMSliderChangeCommand, target, part);
    auto* own = dynamic_cast<QMLinearSliderChangeAction*>(action);
    auto* slider = dynamic_cast<TKFLinearSliderPart*>(part);
    if (own && slider) {
        QMLinearSliderValues& v = own->GetLinearValues();
        for (int32_t i = 0; i < 3; ++i)
            v.railImageIDs[i] = static_cast<int16_t>(fRailImages[i]->GetValueAsInt32());
        v.scale = ValueOf(kScaleButtons, ChosenButton(fScale), 0);
        v.customRail = QMCheckedByte(fCustomRail);
        v.displayMinimum = slider->FromDisplayValue(fDisplayMinimum->GetValueAsReal32());
        v.displayMaximum = slider->FromDisplayValue(fDisplayMaximum->GetValueAsReal32());
        v.hasTrackExtent = QMCheckedByte(fHasTrackExtent);
        for (int32_t end = 0; end < 2; ++end)
            v.trackExtent[end] = fTrackExtentFields[end]->GetValueAsReal32();
    }
    QMSliderPEP::BuildChangeAction(part, target, action);
}

// ---- the circular slider

QMCircularSliderPEP::QMCircularSliderPEP()
{
    // The section has no controls of its own to bind, so the callback is empty; the slider's
    // section comes from the base constructor.
    AddSection(QMCircularSliderPanelID, QMCircularSliderName, [](TKFLeafPart*) {});
}

void QMCircularSliderPEP::Create(TKRCountedPtr<QMPartEditorPlugin>& out)
{
    TKRCountedPtrOut<QMPartEditorPlugin>(&out).AdoptNew(new QMCircularSliderPEP);
}

void QMCircularSliderPEP::UpdatePanelFromPart(TKFLeafPart* part)
{
    if (!part)
        KRThrow(KRErrBadParameter, QMSlidersPEPSourcePath, 852);
    QMSliderPEP::UpdatePanelFromPart(part);
}

void QMCircularSliderPEP::BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                                            QMPartChangeAction*& action)
{
    // Making the action here keeps the base from making a plain one; the base then fills the whole
    // record, as this class adds no fields.
    if (!action)
        action = new QMCircularSliderChangeAction(QMSliderChangeCommand, target, part);
    QMSliderPEP::BuildChangeAction(part, target, action);
}
