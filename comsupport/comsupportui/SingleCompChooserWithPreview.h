// The single chooser with a preview: the owner hands it a part that renders the chosen
// component, and the chooser keeps that part showing the current component whenever
// the component or a value in its interface changes. Registered and named
// "TSingleCompChooserWithPreview"; it keeps the single chooser's record.
#pragma once

#include "comsupportui/SingleComponentChooser.h"

constexpr KRInterfaceId IID_IComponentPreviewClient =
    KRMakeInterfaceId(0x205979B3, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
// What a preview part answers besides its part interface.
constexpr KRInterfaceId IID_IComponentPreviewPart =
    KRMakeInterfaceId(0x205979B4, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

class IComponentPreviewPart : public IKRUnknown {
public:
    // Null shows nothing.
    virtual void ShowComponent(IComponentParameters* component) = 0;
    virtual void SetPreviewActive(bool active) = 0;
    virtual void RefreshPreview() = 0;

protected:
    ~IComponentPreviewPart() = default;
};

class IComponentPreviewClient : public IKRUnknown {
public:
    virtual void SetPreviewPart(IKFPart* part) = 0;

protected:
    ~IComponentPreviewClient() = default;
};

class TSingleCompChooserWithPreview : public TSingleComponentChooser,
                                      public IComponentPreviewClient {
public:
    static const char kClassName[];

    TSingleCompChooserWithPreview();
    ~TSingleCompChooserWithPreview() override;
    static void Create(TKRCountedPtr<TSingleCompChooserWithPreview>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // The old preview refreshed, the new one shown the first component, active.
    void SetPreviewPart(IKFPart* part) override;
    // The preview shows the first component, active, unless none is offered and none is
    // held: then nothing, inactive.
    void UpdateComponentUI() override;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    IKFPart* GetPreviewPart() const { return fPreviewPart.Get(); }

private:
    TKRCountedPtr<IKFPart> fPreviewPart;
    TKRCountedPtr<IComponentPreviewPart> fPreview;
};
