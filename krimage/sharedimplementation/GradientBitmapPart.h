// The gradient strip of the gradient picker: the target's gradient drawn left (0.0) to
// right (1.0), with a cursor column marking the position being edited. Clicking or
// dragging moves the cursor through the picker that owns the strip.
#pragma once

#include <cstdint>
#include <vector>

#include "KRPixelBufferInfo.h"
#include "parts/KFMouseAction.h"
#include "parts/KFNodePart.h"

class TGradientPickerPart;

constexpr KRInterfaceId IID_IGradientBitmapPart =
    KRMakeInterfaceId(0x0CE7ACB7, 0x4D9F, 0x4A36, 0xB1, 0x0B, 0x1B, 0x0F, 0xC1, 0x9A, 0x8F, 0xE0);
class IGradientBitmapPart : public IKRUnknown {
protected:
    ~IGradientBitmapPart() = default;
};

class TGradientBitmapPart : public TKFNodePart, public IGradientBitmapPart {
public:
    static const char kClassName[];

    TGradientBitmapPart();
    ~TGradientBitmapPart() override;
    static void Create(TKRCountedPtr<TGradientBitmapPart>& out);

    // IID_IGradientBitmapPart answers the strip itself.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // The gradient column by column, the cursor column, then the buffer into the context,
    // faded while the owner is disabled.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Posts the tracking that moves the owner's cursor; handled and consumed.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    using TKFNodePart::HandleMessage;
    // Takes no message.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    void SetGradientSource(IKFPart* source);
    IKFPart* GetGradientSource() const { return fGradientSource.Get(); }
    void SetOwner(TGradientPickerPart* owner);
    TGradientPickerPart* GetOwner() const { return fOwner.Get(); }

    // 0.0 to 1.0; 0.0 for a strip of no width.
    float GetCursorPosition();
    // Limited to the strip's columns (0 for a strip of no width); the owner's colour
    // picker reads the colour under it again; drawn at once.
    void SetCursorX(int32_t x);
    void SetCursorPosition(float position);
    int32_t GetCursorX() const { return fCursorX; }

    // The buffer as last drawn; null before the first drawing.
    const TKRPixelBufferInfo* GetOffscreen() const { return fMade ? &fMap : nullptr; }

private:
    int32_t Width();

    TKRCountedPtr<IKFPart> fGradientSource;
    TKRCountedPtr<TGradientPickerPart> fOwner;
    std::vector<uint32_t> fPixels;
    TKRPixelBufferInfo fMap;
    bool fMade;
    int32_t fCursorX;
};

// Moves the owner's cursor to the anchor, then to the pointer while it moves.
class TGradientBitmapMouseAction : public TKFMouseAction {
public:
    TGradientBitmapMouseAction(TGradientBitmapPart* part, TGradientPickerPart* owner,
                               const TKRPoint& point);
    ~TGradientBitmapMouseAction() override;
    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

private:
    TKRCountedPtr<TGradientPickerPart> fOwner;
};
