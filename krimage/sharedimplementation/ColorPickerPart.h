// The colour-choosing panel: a foreground and a background colour in two swatches, a
// chooser of the colour models of the family 'pick' whose chosen model edits the
// selected colour, gamut marks, and a target part whose 'RGBc' value follows the
// foreground colour. Its children keep the places the resource gave them; the panel
// takes the bounds that enclose the shown ones.
#pragma once

#include <cstdint>

#include "controls/KFColorPickers.h"
#include "lists/KFStackingPart.h"
#include "sharedimplementation/ColorPickerSwatch.h"
#include "sharedimplementation/ColorValues.h"

class ISingleComponentChooser;

constexpr const char* KRColorPickerPartSourcePath = "krimage/sharedimplementation/ColorPickerPart";

// The family of the colour models.
constexpr uint32_t kKRColorModelFamily = 0x7069636B; // 'pick'

// The chooser's messages.
enum : uint32_t {
    KRColorPickerChooseModel = 5100,
    KRColorPickerModelChanged = 5101,
    KRColorPickerCollapseChanged = 5105,
    KRColorPickerModelChanging = 5107,
};

class TColorPickerPart : public TKFStackingPart, public IKFColorPicker {
public:
    static const char kClassName[];

    TColorPickerPart();
    ~TColorPickerPart() override;
    static void Create(TKRCountedPtr<TColorPickerPart>& out);

    // IID_IKFColorPicker answers the picker.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // The bounds that enclose the shown children, with the margin and spacing added.
    void Restack() override;

    // ---- IKFColorPicker
    // The nine children, then the chooser and the model; throws 0x80010005 at the
    // missing child's line, keeping those found before it.
    void BindChildren() override;
    void SetTarget(IKFPart* target) override;
    void ClearTarget(IKFPart* part) override;

    void SetForegroundColor(const KRColorRGB& colour);
    // Throws 0x80010005 at 469 without a first component, at 471 when it is no model.
    void BindModel();
    void UpdateModel();
    void ReadModelColor();
    void RefreshChildren();
    void BringIntoGamut();

    // ---- the responder side
    using TKFStackingPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    const KRColorRGB& GetForegroundColor() const { return fForeground; }
    const KRColorRGB& GetBackgroundColor() const { return fBackground; }
    const KRDeviceColor& GetForegroundDevice() const { return fForegroundDevice; }
    const KRDeviceColor& GetBackgroundDevice() const { return fBackgroundDevice; }
    bool IsForegroundSelected() const { return fForegroundSelected != 0; }
    bool IsOutOfGamut() const { return fOutOfGamut != 0; }
    IColorPickerModel* GetModel() const { return fModel.Get(); }
    TKFLeafPart* GetTarget() const { return fTarget.Get(); }
    // The children kept by BindChildren, in its order (0 the chooser); null before.
    TKFLeafPart* GetBoundChild(int32_t index) const;
    bool UsesBackground() const { return fUseBackground != 0; }
    bool ChecksGamut() const { return fCheckGamut != 0; }

protected:
    // The chooser's first component; false without one.
    virtual bool GetModelComponent(TKRCountedPtr<IKRUnknown>& out);
    // The two options, fixed at construction.
    TColorPickerPart(bool useBackground, bool checkGamut);

private:
    void Select(bool foreground);
    void SendForegroundToTarget(bool notify);
    const KRColorRGB& SelectedColor() const;
    const KRDeviceColor& SelectedDevice() const;

    TKRCountedPtr<IColorPickerModel> fModel;
    TKRCountedPtr<TKFLeafPart> fTarget;
    TKRCountedPtr<TColorPickerSwatch> fForegroundSwatch;
    TKRCountedPtr<TColorPickerSwatch> fBackgroundSwatch;
    TKRCountedPtr<TColorPickerSwatch> fWarningSwatch;
    TKRCountedPtr<TKFLeafPart> fMonitorGamutMark;
    TKRCountedPtr<TKFLeafPart> fOutputGamutMark;
    TKRCountedPtr<TKFLeafPart> fForegroundArrow;
    TKRCountedPtr<TKFLeafPart> fBackgroundArrow;
    TKRCountedPtr<TKFLeafPart> fSwapButton;
    ISingleComponentChooser* fChooser;
    TKFLeafPart* fChooserPart;
    KRColorRGB fForeground;
    KRColorRGB fBackground;
    KRDeviceColor fForegroundDevice;
    KRDeviceColor fBackgroundDevice;
    uint8_t fForegroundSelected;
    uint8_t fBackgroundSelected;
    uint8_t fOutOfGamut;
    uint8_t fUseBackground;
    uint8_t fCheckGamut;
    uint8_t fLayoutBusy;
};
