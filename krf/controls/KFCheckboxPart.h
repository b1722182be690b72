// The check box: an image control whose title stands to the right of its image. Its
// value is 'bool'; a click or the space bar toggles it. Whatever its record says, it
// shows the interface images 10000 (off) and 10001 (on), applied at its first draw or
// image-bounds query. It reads and writes the leaf part's tokens and its title only;
// its section is 'Chkb' and the title is its localisable string.
#pragma once

#include <cstdint>

#include "KRFixedString.h"
#include "controls/KFImageControlPart.h"

// The interface images of the check box.
constexpr int16_t KFCheckboxOffImageID = 10000;
constexpr int16_t KFCheckboxOnImageID = 10001;

// The image rectangle of a control whose title follows its image: the image's size at
// the left edge of the bounds, centred vertically.
TKRRect KFTitledImageRect(const TKRRect& bounds, const TKRRect& image);
// Where such a control is hit: once its title is measured, the image rectangle widened
// over the title; before that anywhere in its bounds.
bool KFTitledImageHit(const TKRRect& bounds, const TKRRect& imageRect, int32_t titleWidth,
                      const TKRPoint& point);

class TKFCheckboxPart : public TKFImageControlPart {
public:
    static const char kClassName[];

    TKFCheckboxPart();
    ~TKFCheckboxPart() override;
    static void Create(TKRCountedPtr<TKFCheckboxPart>& out);

    const char* GetClassName() override;
    // The image, the focus background behind it and the title to its right.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- added operations
    // The 'bool' value, redrawn.
    virtual void SetChecked(bool checked, bool notify);

    // The off and on images in every state, once.
    void ApplyDefaultImages();
    bool AreDefaultImagesApplied() const { return fDefaultImagesApplied != 0; }

    // ---- the image control's
    TKRRect GetImageBounds() override;
    bool HitTestImage(const TKRPoint& point) override;

    // ---- the value
    // 'bool': exactly 1 checks; 'str ' sets the title without a redraw.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;

    // ---- the responder side
    // Space toggles (notified); every key then goes on.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // The focus background follows the first responder.
    void RequestBringToFront(bool flag) override;

    // ---- the stream side: the leaf part's tokens, then 'Titl'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // As the 'str ' value: no redraw.
    void SetTitle(const TKRString& title) { fTitle = title; }
    const TKRString255& GetTitle() const { return fTitle; }
    // Measured at the first draw and kept; 0 until then.
    int32_t GetTitleWidth() const { return fTitleWidth; }

private:
    // The look a 'bool' value asks for in the current state.
    int32_t StateOfChecked(const void* value);

    TKRString255 fTitle;
    uint8_t fDefaultImagesApplied;
    int32_t fTitleWidth;
};
