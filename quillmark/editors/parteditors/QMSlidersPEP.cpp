#include "editors/parteditors/QMSlidersPEP.h"

#include "controls/KFBasicSliderPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartKind.h"

namespace {

// The radio buttons of the three clusters, by the value each stands for.
const int32_t kThumbButtons[] = {KFCode("RTh1"), KFCode("RTh2"), KFCode("RTh3")};
const int32_t kTypeButtons[] = {KFCode("RDO1"), KFCode("RDO2"), KFCode("RDO3"), KFCode("RDO4")};
const int32_t kPositionButtons[] = {KFCode("RDP1"), KFCode("RDP2"), KFCode("RDP3")};

template <size_t N> int32_t ButtonFor(const int32_t (&buttons)[N], int32_t value, int32_t first)
{
    const int32_t index = value - first;
    return index >= 0 && static_cast<size_t>(index) < N ? buttons[index] : buttons[0];
}

template <size_t N> int32_t ValueOf(const int32_t (&buttons)[N], int32_t button, int32_t first)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i] == button)
            return first + static_cast<int32_t>(i);
    return first;
}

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

uint32_t ValueTypeFor(int32_t count)
{
    return count == 3 ? KFValueTypeVector3 : count == 2 ? KFValueTypeVector2 : KFValueTypeReal32;
}

// The thumbs by the present count; the ones past it read as the maximum.
void ReadThumbs(TKFSlider* slider, float (&thumbs)[3])
{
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
    ExchangeSliderValues();
}

void QMSliderChangeAction::ExchangeSliderValues()
{
    auto* slider = dynamic_cast<TKFSlider*>(GetPart());
    if (!slider)
        return;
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
    slider->SetThumbCount(v.thumbCount);
    slider->SetValue(v.thumbs, ValueTypeFor(v.thumbCount), false, false);
    // A snap value outside 0 to 100 leaves the slider's: its setter would clear it.
    if (v.snap >= 0.0f && v.snap <= 100.0f)
        slider->SetSnapValue(v.snap);
    for (int32_t slot = 0; slot < 3; ++slot)
        slider->SetThumbImageID(slot, v.thumbImageIDs[slot]);
    slider->LayoutThumbs();
    slider->SetTextLayout(v.displayPosition);
    slider->SetDecimals(v.decimals);
    slider->Invalidate();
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
    if (!action)
        action = new QMSliderChangeAction(QMSliderChangeCommand, target, part);
    auto* own = dynamic_cast<QMSliderChangeAction*>(action);
    auto* slider = dynamic_cast<TKFSlider*>(part);
    if (own && slider) {
        QMSliderValues& v = own->GetSliderValues();
        fTitle->GetValueAsString(v.title);
        v.displayType = ValueOf(kTypeButtons, ChosenButton(fDisplayType), 0);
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
    if (code != KFPartMessageValueChanged || !fThumbCount || sender != fThumbCount->AsResponder())
        return QMPartEditorPlugin::HandleMessage(code, sender, data);
    const int32_t button = ChosenButton(fThumbCount);
    int32_t open = -1;
    for (int32_t i = 0; i < 3; ++i)
        if (kThumbButtons[i] == button)
            open = i;
    if (open >= 0) {
        for (int32_t i = 1; i < 3; ++i) {
            fThumbs[i]->SetEnabled(i <= open);
            fThumbs[i]->Invalidate();
        }
    }
    return 1;
}

// ---- the circular slider

QMCircularSliderPEP::QMCircularSliderPEP()
{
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
    if (!action)
        action = new QMCircularSliderChangeAction(QMSliderChangeCommand, target, part);
    QMSliderPEP::BuildChangeAction(part, target, action);
}
