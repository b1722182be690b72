/*
 * Moves an image display record into four controls and back, converting units on the way.
 * ReadSubParts must have found the controls before either direction is used, and Disconnect lets
 * them go again. Nothing is cached between the two: the controls themselves hold the edited state
 * until ReadInto collects it.
 */
#include "editors/support/QMImageInfoNode.h"

#include <cmath>

#include "KRException.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"

namespace {

constexpr uint32_t kImageID = KFCode("ImID");
constexpr uint32_t kTransparencyID = KFCode("ImgT");
constexpr uint32_t kChopID = KFCode("ImgC");
constexpr uint32_t kHitImageID = KFCode("ImgH");
constexpr uint32_t kTitleID = KFCode("Stat");

} // namespace

const char TQMImageInfoNode::kClassName[] = "TQMImageInfoNode";

TQMImageInfoNode::TQMImageInfoNode() = default;

TQMImageInfoNode::~TQMImageInfoNode() = default;

void TQMImageInfoNode::Create(TKRCountedPtr<TQMImageInfoNode>& out)
{
    TKRCountedPtrOut<TQMImageInfoNode>(&out).AdoptNew(new TQMImageInfoNode);
}

const char* TQMImageInfoNode::GetClassName() { return kClassName; }

template <class T> static T* FindControl(TKFLeafPart* panel, uint32_t id, int32_t line)
{
    // The cast also gives null for a control of another class, so a wrong type raises the same
    // error as a missing ID; line tells which control it was.
    T* part = dynamic_cast<T*>(panel->FindPartByIDPtr(int32_t(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMImageInfoNodeSourcePath, line);
    return part;
}

void TQMImageInfoNode::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    fImageID = FindControl<TKFEditTextPart>(this, kImageID, QMImageInfoLineNoImageID);
    fTransparency =
        FindControl<TKFEditTextPart>(this, kTransparencyID, QMImageInfoLineNoTransparency);
    fChop = FindControl<TKFTextPopupPart>(this, kChopID, QMImageInfoLineNoChop);
    fHitImage = FindControl<TKFEditTextPart>(this, kHitImageID, QMImageInfoLineNoHitImage);
}

void TQMImageInfoNode::Disconnect()
{
    TKFNodePart::Disconnect();
    fImageID = nullptr;
    fTransparency = nullptr;
    fChop = nullptr;
    fHitImage = nullptr;
}

void TQMImageInfoNode::SetPanelTitle(const TKRString& text)
{
    // Looked up at each call instead of being kept, so a panel without this control still loads
    // and raises only when it is given a title.
    FindControl<TKFStaticTextPart>(this, kTitleID, QMImageInfoLineNoTitle)->SetTitle(text);
}

void TQMImageInfoNode::ReadInto(TKRUIImageDisplay& record)
{
    // One test covers the four fields: a completed ReadSubParts sets them together and Disconnect
    // clears them together.
    if (!fImageID)
        KRThrow(KRErrBadParameter, QMImageInfoNodeSourcePath, QMImageInfoLineNoIDToRead);
    record.SetImageID(int16_t(fImageID->GetValueAsInt32()), KRNoTintIndex, 1.0f, 1.0f);
    record.SetTransparency(fTransparency->GetValueAsReal32() * 0.01f);
    // The popup's selection is the mode number itself, with no table between, so the menu's
    // entries must agree with the mode values.
    record.SetMode(uint32_t(fChop->GetSelectedItem()));
    record.SetAlternateImageID(int16_t(fHitImage->GetValueAsInt32()));
}

void TQMImageInfoNode::FillFrom(const TKRUIImageDisplay& record)
{
    if (!fImageID)
        KRThrow(KRErrBadParameter, QMImageInfoNodeSourcePath, QMImageInfoLineNoIDToFill);
    fImageID->SetValueAsInt32(record.GetImageID(), true);
    // The record holds a fraction and the field a percentage: 0.25 shows as 25, and ReadInto turns
    // 25 back into 0.25.
    fTransparency->SetValueAsReal32(record.GetTransparency() * 100.0f, true);
    fChop->SetSelectedItem(int32_t(record.GetMode()), true);
    fHitImage->SetValueAsInt32(record.GetAlternateImageID(), true);
}

void TQMImageInfoNode::SetImageDisplay(const TKRUIImageDisplay& display) { FillFrom(display); }
