// The radio part: an image control with its title to the right of its image and
// configurable off and on images ('ImOf', 'ImOn'), applied at its first draw or
// image-bounds query and again after either is read. A click checks it and never
// releases it. Radio parts exclude each other in a radio cluster, or through a shared
// binding: a radio that hears another become pressed unchecks itself. Its section is
// 'Rado'; the title is its localisable string.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "controls/KFImageControlPart.h"

constexpr int16_t KFRadioOffImageID = 10002;
constexpr int16_t KFRadioOnImageID = 10003;

class TKFRadioPart : public TKFImageControlPart {
public:
    static const char kClassName[];

    TKFRadioPart();
    ~TKFRadioPart() override;
    static void Create(TKRCountedPtr<TKFRadioPart>& out);

    const char* GetClassName() override;
    // The image and the title to its right.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- added operations
    // The 'bool' value, redrawn and notified.
    virtual void SetChecked(bool checked);

    // The off and on images in every state, once after each change of either.
    void ApplyDefaultImages();
    bool AreDefaultImagesApplied() const { return fDefaultImagesApplied != 0; }

    // ---- the image control's
    TKRRect GetImageBounds() override;
    bool HitTestImage(const TKRPoint& point) override;

    // ---- the value
    // 'bool': any byte but 0 checks.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;

    // ---- the responder side
    using TKFImageControlPart::HandleMessage;
    // A bound value (message 15): another radio pressed unchecks this one.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the stream side: the image control's, then 'Titl', 'ImOn', 'ImOf'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // No redraw.
    void SetTitle(const TKRString& title) { fTitle = title; }
    const TKRDynamicString& GetTitle() const { return fTitle; }
    int32_t GetTitleWidth() const { return fTitleWidth; }
    int16_t GetOffImageID() const { return fOffImageID; }
    int16_t GetOnImageID() const { return fOnImageID; }

private:
    // The look a 'bool' value asks for in the current state.
    int32_t StateOfChecked(const void* value);

    uint8_t fDefaultImagesApplied;
    int16_t fOffImageID;
    int16_t fOnImageID;
    TKRDynamicString fTitle;
    int32_t fTitleWidth;
};
