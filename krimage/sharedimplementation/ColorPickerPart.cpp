/*
 * Keeps a foreground and a background colour, each as RGB samples and as device channels, in step
 * with a colour model, the swatches and a target part. BindChildren has to run before the model
 * can take part, since it finds the children and attaches the model. Colours then travel two ways:
 * UpdateModel pushes the selected colour into the model, while the chooser's messages reach
 * HandleMessage, where ReadModelColor pulls the model's colour back before the children are
 * refreshed and the foreground goes to the target. Clicks on the two colour swatches arrive there
 * too and change which colour is selected.
 */
#include "sharedimplementation/ColorPickerPart.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "controls/KFColorPart.h"
#include "core/KFCode.h"
#include "lists/KFCollapsiblePart.h"
#include "sharedimplementation/ColorManager.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// Both failures of BindModel throw the same error code, so these numbers alone tell them apart.
// They are fixed values and do not follow the position of the code.
constexpr int32_t kLineNoModelComponent = 469;
constexpr int32_t kLineNotAModel = 471;

KRDeviceColor FreshDevice()
{
    // Four channels are only the starting count: TKRColorManager::ToDeviceColor replaces the whole
    // value with one of three.
    KRDeviceColor colour;
    colour.count = 4;
    return colour;
}

TKRCountedPtr<TKRColorManager> Manager()
{
    TKRCountedPtr<TKRColorManager> manager;
    KRGetColorManager(manager);
    return manager;
}

// Null is accepted, so the callers can run before BindChildren has found the parts and after
// Disconnect has dropped them.
void Show(TKFLeafPart* part, bool shown)
{
    if (part)
        part->SetShown(shown, false);
}

} // namespace

const char TColorPickerPart::kClassName[] = "TColorPickerPart";

TColorPickerPart::TColorPickerPart() : TColorPickerPart(false, false) {}

// The foreground starts as the selected colour. fOutOfGamut starts at 1, so RefreshChildren gives
// the warning swatch a colour even before ReadModelColor has asked a model. The two options have
// no setter; the public constructor turns both off, which keeps the gamut marks hidden in
// RefreshChildren.
TColorPickerPart::TColorPickerPart(bool useBackground, bool checkGamut)
    : fChooser(nullptr),
      fChooserPart(nullptr), fForeground{kKRColorZero, kKRColorZero, kKRColorZero},
      fBackground{kKRColorZero, kKRColorZero, kKRColorZero}, fForegroundDevice(FreshDevice()),
      fBackgroundDevice(FreshDevice()), fForegroundSelected(1), fBackgroundSelected(0),
      fOutOfGamut(1), fUseBackground(useBackground), fCheckGamut(checkGamut), fLayoutBusy(0)
{
    // The children keep their own places: no header stretches to the parent's edge.
    SetFitsParentWidth(false);
}

TColorPickerPart::~TColorPickerPart()
{
    // A picker still aimed at a colour part is the stay-open one: the framework lets
    // its window go with it.
    TKRCountedPtr<TKFColorPart> colourPart;
    if (fTarget && fTarget->QueryInterface(KFColorPartIID, &colourPart) == KRNoErr && colourPart)
        KFReleaseFloatingColorPicker();
}

void TColorPickerPart::Create(TKRCountedPtr<TColorPickerPart>& out)
{
    TKRCountedPtrOut<TColorPickerPart>(&out).AdoptNew(new TColorPickerPart);
}

KRErr TColorPickerPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IKFColorPicker)
        return TKFStackingPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is taken to be a TKRCountedPtr<IKFColorPicker>, so a caller must pass exactly that
    // type with this id. The conversion of this to the IKFColorPicker base happens here, before
    // the pointer is stored.
    KRAssignCountedRef<IKFColorPicker>(static_cast<TKRCountedPtr<IKFColorPicker>*>(slot)->GetCell(),
                                       this);
    return KRNoErr;
}

// Pointers to either base share the one reference count kept by TKFStackingPart.
uint32_t TColorPickerPart::AddRef() { return TKFStackingPart::AddRef(); }

uint32_t TColorPickerPart::Release() { return TKFStackingPart::Release(); }

const char* TColorPickerPart::GetClassName() { return kClassName; }

// ---- binding

void TColorPickerPart::BindChildren()
{
    // The array reference of five chars takes a four-character literal with its terminator, so an
    // id of another length does not compile.
    auto find = [this](const char(&id)[5], int32_t line) {
        TKFLeafPart* part = FindPartByIDPtr(static_cast<int32_t>(KFCode(id)), nullptr);
        if (!part)
            KRThrow(KRErrBadParameter, KRColorPickerPartSourcePath, line);
        return part;
    };
    auto swatch = [&](const char(&id)[5], int32_t line) {
        auto* s = dynamic_cast<TColorPickerSwatch*>(find(id, line));
        // A part of another class in a swatch's place cannot hold the colours.
        if (!s)
            KRThrow(KRErrBadParameter, KRColorPickerPartSourcePath, line);
        return s;
    };
    TKFLeafPart* chooserPart = find("cpik", 322);
    TKRCountedPtr<ISingleComponentChooser> chooser;
    if (chooserPart->QueryInterface(IID_ISingleComponentChooser, &chooser) != KRNoErr || !chooser)
        KRThrow(KRErrBadParameter, KRColorPickerPartSourcePath, 322);
    // The child keeps it alive.
    fChooser = chooser.Get();
    fChooserPart = chooserPart;
    fForegroundSwatch = swatch("Cfor", 324);
    fBackgroundSwatch = swatch("Cbck", 326);
    fWarningSwatch = swatch("Cwrn", 328);
    fMonitorGamutMark = find("Moog", 330);
    fOutputGamutMark = find("Poog", 332);
    fForegroundArrow = find("Farr", 334);
    fBackgroundArrow = find("Barr", 336);
    fSwapButton = find("swit", 338);

    // The chooser is given the model family before BindModel, at the end, asks it for its first
    // component.
    fChooser->Setup(kKRColorModelFamily, false, true, nullptr, true);
    if (IKFCollapsiblePart* collapsible = fChooser->AsCollapsiblePart()) {
        collapsible->SetTitle(TKRDynamicString("          "), true);
        collapsible->SetCollapsibleFlag(false);
    }
    Show(fBackgroundSwatch, fUseBackground);
    Show(fSwapButton, fUseBackground);
    // The marks and the warning swatch start hidden; BindModel below reaches RefreshChildren,
    // which shows them if the gamut check is on and the selected colour fails it.
    Show(fMonitorGamutMark, false);
    Show(fOutputGamutMark, false);
    Show(fWarningSwatch, false);
    Show(fForegroundArrow, fUseBackground && fForegroundSelected);
    Show(fBackgroundArrow, fUseBackground && fBackgroundSelected);
    BindModel();
}

// The out pointer is written only on success. Being virtual, this is the place where a derived
// class can supply a component without the chooser.
bool TColorPickerPart::GetModelComponent(TKRCountedPtr<IKRUnknown>& out)
{
    TKRCountedPtr<IComponentParameters> first;
    if (!fChooser || !fChooser->GetFirstComponent(&first) || !first)
        return false;
    out = first.Get();
    return true;
}

void TColorPickerPart::BindModel()
{
    TKRCountedPtr<IKRUnknown> component;
    if (!GetModelComponent(component) || !component)
        KRThrow(KRErrBadParameter, KRColorPickerPartSourcePath, kLineNoModelComponent);
    TKRCountedPtr<IColorPickerModel> model;
    if (component->QueryInterface(IID_IColorPickerModel, &model) != KRNoErr || !model)
        KRThrow(KRErrBadParameter, KRColorPickerPartSourcePath, kLineNotAModel);
    // The model is replaced only after both checks, so a throw leaves the previous one attached.
    // UpdateModel then loads the selected colour into the new model, which is how a colour
    // outlives a change of model.
    fModel = model;
    UpdateModel();
    Invalidate();
    RedrawNow();
}

TKFLeafPart* TColorPickerPart::GetBoundChild(int32_t index) const
{
    switch (index) {
    case 0:
        return fChooserPart;
    case 1:
        return fForegroundSwatch.Get();
    case 2:
        return fBackgroundSwatch.Get();
    case 3:
        return fWarningSwatch.Get();
    case 4:
        return fMonitorGamutMark.Get();
    case 5:
        return fOutputGamutMark.Get();
    case 6:
        return fForegroundArrow.Get();
    case 7:
        return fBackgroundArrow.Get();
    case 8:
        return fSwapButton.Get();
    default:
        return nullptr;
    }
}

// ---- the target

void TColorPickerPart::SetTarget(IKFPart* target)
{
    // A target that is no TKFLeafPart clears the old one and leaves the colours as they were.
    // Otherwise the picker starts from the target's own colour, and SetForegroundColor does not
    // itself write it back.
    fTarget = dynamic_cast<TKFLeafPart*>(target);
    if (!fTarget)
        return;
    TKRColorRGB16 value;
    fTarget->GetValue(&value, KFValueTypeRGBColor);
    SetForegroundColor(KRColorFromValue(value));
}

void TColorPickerPart::ClearTarget(IKFPart* part)
{
    // Only the current target can be cleared; a call for another part changes nothing. AsPart
    // gives both sides of the comparison the same interface type.
    if (part && fTarget && fTarget->AsPart() == part)
        fTarget = nullptr;
}

// The foreground is sent whichever colour is selected, so while the background is being edited the
// target gets the unchanged foreground again. With notify false the value is set without the
// broadcast.
void TColorPickerPart::SendForegroundToTarget(bool notify)
{
    if (!fTarget)
        return;
    const TKRColorRGB16 value = KRColorToValue(fForeground);
    fTarget->SetValue(&value, KFValueTypeRGBColor, true, notify);
    if (notify)
        fTarget->BroadcastValueChanged();
}

// ---- the colours

const KRColorRGB& TColorPickerPart::SelectedColor() const
{
    // Exactly one of the two selection flags is set: the constructor starts them at 1 and 0, and
    // Select writes them as opposites. Testing one is therefore enough.
    return fForegroundSelected ? fForeground : fBackground;
}

const KRDeviceColor& TColorPickerPart::SelectedDevice() const
{
    return fForegroundSelected ? fForegroundDevice : fBackgroundDevice;
}

void TColorPickerPart::SetForegroundColor(const KRColorRGB& colour)
{
    fForeground = colour;
    // The device channels are renewed together with the samples, because the gamut check and a
    // CMYK model read the device form. UpdateModel still loads the selected colour, which may be
    // the background.
    Manager()->ToDeviceColor(colour, fForegroundDevice);
    RefreshChildren();
    UpdateModel();
}

void TColorPickerPart::UpdateModel()
{
    if (!fModel)
        return;
    if (fModel->GetKind() == kKRColorModelKindCMYK)
        fModel->SetDeviceColor(SelectedDevice());
    else
        fModel->SetRGB(SelectedColor());
    RefreshChildren();
    if (!fChooser)
        return;
    // Without a collapsible part the content stays null, the cast then yields null too, and no
    // controls are updated.
    TKRCountedPtr<IKFPart> content;
    if (IKFCollapsiblePart* collapsible = fChooser->AsCollapsiblePart())
        collapsible->GetContentPart(content);
    if (auto* ui = dynamic_cast<TComponentUIPart*>(content.Get()))
        ui->UpdatePartsFromData(true);
}

void TColorPickerPart::ReadModelColor()
{
    if (!fModel)
        return;
    KRColorModelColor read;
    read.device.count = 4;
    // A negative result leaves both colours and the gamut flag untouched.
    if (fModel->GetColor(read) < 0)
        return;
    fOutOfGamut = fModel->IsInGamut(read.device) == 0;
    if (fForegroundSelected) {
        fForeground = read.rgb;
        KRCopyDeviceColor(fForegroundDevice, read.device);
    }
    if (fBackgroundSelected) {
        fBackground = read.rgb;
        KRCopyDeviceColor(fBackgroundDevice, read.device);
    }
}

void TColorPickerPart::RefreshChildren()
{
    if (fForegroundSwatch)
        fForegroundSwatch->SetColor(fForeground);
    if (fBackgroundSwatch)
        fBackgroundSwatch->SetColor(fBackground);
    TKRCountedPtr<TKRColorManager> manager = Manager();
    const KRColorRGB& colour = SelectedColor();
    const KRDeviceColor& device = SelectedDevice();
    // The device colour is tested for the output mark and the RGB samples for the monitor mark, so
    // either can show without the other. With the gamut check off, the manager is not asked at
    // all.
    const bool outsideOutput = fCheckGamut && !manager->IsDeviceColourInGamut(device);
    Show(fMonitorGamutMark, fCheckGamut && !manager->IsInGamut(colour));
    Show(fOutputGamutMark, outsideOutput);
    Show(fWarningSwatch, outsideOutput);
    if (fOutOfGamut && fWarningSwatch) {
        KRColorRGB inGamut;
        manager->FromDeviceColor(device, inGamut);
        fWarningSwatch->SetColor(inGamut);
    }
}

// The samples are rebuilt from the stored device channels. After SetForegroundColor with a red of
// 20000, the device channel is 65532 and red comes back as 16383. The caller must follow with
// UpdateModel, since neither the model nor the swatches are touched here.
void TColorPickerPart::BringIntoGamut()
{
    TKRCountedPtr<TKRColorManager> manager = Manager();
    if (fForegroundSelected)
        manager->FromDeviceColor(fForegroundDevice, fForeground);
    if (fBackgroundSelected)
        manager->FromDeviceColor(fBackgroundDevice, fBackground);
}

// ---- sizing

void TColorPickerPart::Restack()
{
    // SetBounds and the header alignment below may lead back here; the flag makes such a nested
    // call return at once.
    if (fLayoutBusy)
        return;
    fLayoutBusy = 1;
    // Starting from an empty rectangle at the origin keeps the origin inside the union. One child
    // spanning 10 to 110 across gives a width of 110, not 100, before the margin is added, so its
    // offset from the edge is kept.
    TKRRect united(0, 0, 0, 0);
    TKRCountedPtrArray<TKFLeafPart> children;
    children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child || !child->IsShown())
            continue;
        TKRRect r;
        child->GetBoundsInParent(r);
        united.left = r.left < united.left ? r.left : united.left;
        united.top = r.top < united.top ? r.top : united.top;
        united.right = r.right > united.right ? r.right : united.right;
        united.bottom = r.bottom > united.bottom ? r.bottom : united.bottom;
    }
    TKRRect bounds;
    GetBoundsInParent(bounds);
    // Only the right and bottom edges move; the panel's position and its children's places stay.
    bounds.right = bounds.left + GetLeftMargin() + (united.right - united.left);
    bounds.bottom = bounds.top + GetVerticalSpacing() + (united.bottom - united.top);
    SetBounds(bounds, true, true);
    AlignCollapsibleHeaders();
    Invalidate();
    fLayoutBusy = 0;
}

// ---- messages

void TColorPickerPart::Select(bool foreground)
{
    // The flags must change before UpdateModel, which picks the colour by them. The clicked swatch
    // has already marked itself in HandleMouseDown, so only the other one is cleared, and
    // SetSelected sends no message that could come back here.
    fForegroundSelected = foreground;
    fBackgroundSelected = !foreground;
    TColorPickerSwatch* other = foreground ? fBackgroundSwatch.Get() : fForegroundSwatch.Get();
    if (other)
        other->SetSelected(false);
    UpdateModel();
    Show(fForegroundArrow, foreground);
    Show(fBackgroundArrow, !foreground);
    Invalidate();
    BroadcastValueChanged();
}

uint8_t TColorPickerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    TKFLeafPart* part = dynamic_cast<TKFLeafPart*>(sender);
    if (!part)
        return TKFStackingPart::HandleMessage(code, sender, data);
    // The target or the model may let the picker go while it handles them.
    TKRCountedPtr<TColorPickerPart> keep(this);
    // A match also means that fChooser is set, since BindChildren and Disconnect set and clear the
    // two pointers together. The cases below rely on that.
    const bool fromChooser = fChooserPart && part == fChooserPart;
    if (code == KFPartMessageValueChanged) {
        if (part == fForegroundSwatch.Get()) {
            Select(true);
            return 1;
        }
        if (part == fBackgroundSwatch.Get()) {
            Select(false);
            return 1;
        }
        if (part == fWarningSwatch.Get()) {
            BringIntoGamut();
            UpdateModel();
            Invalidate();
            BroadcastValueChanged();
            return 1;
        }
        return TKFStackingPart::HandleMessage(code, sender, data);
    }
    if (!fromChooser)
        return TKFStackingPart::HandleMessage(code, sender, data);
    switch (code) {
    case KRColorPickerChooseModel:
        BindModel();
        return 1;
    case KRColorPickerModelChanged:
        // The order matters: the model's colour must be read before the swatches and the target
        // are given it. KRColorPickerModelChanging takes the same path but sets the target quietly
        // and sends no broadcast from the picker.
        ReadModelColor();
        RefreshChildren();
        SendForegroundToTarget(true);
        BroadcastValueChanged();
        return 1;
    case KRColorPickerCollapseChanged: {
        IKFCollapsiblePart* collapsible = fChooser->AsCollapsiblePart();
        const bool shown = collapsible && collapsible->GetCollapseState() == 0;
        Show(fForegroundSwatch, shown);
        Show(fBackgroundSwatch, shown);
        Show(fSwapButton, shown);
        Show(fForegroundArrow, shown && fForegroundSelected);
        Show(fBackgroundArrow, shown && fBackgroundSelected);
        Restack();
        return 0;
    }
    case KRColorPickerModelChanging:
        ReadModelColor();
        RefreshChildren();
        SendForegroundToTarget(false);
        return 0;
    default:
        return TKFStackingPart::HandleMessage(code, sender, data);
    }
}

void TColorPickerPart::Disconnect()
{
    // The chooser pointers are plain ones that own nothing, so they are cleared with the rest and
    // cannot outlive the child. Later colour changes still reach the stored fields, as the null
    // checks skip the parts and the model.
    TKFStackingPart::Disconnect();
    fModel = nullptr;
    fTarget = nullptr;
    fForegroundSwatch = nullptr;
    fBackgroundSwatch = nullptr;
    fWarningSwatch = nullptr;
    fMonitorGamutMark = nullptr;
    fOutputGamutMark = nullptr;
    fForegroundArrow = nullptr;
    fBackgroundArrow = nullptr;
    fSwapButton = nullptr;
    fChooser = nullptr;
    fChooserPart = nullptr;
}
