// The image control with text: an image control that draws its title centred over the
// state image, in its pressed colour ('PTCo') in the pressed looks, shifted one pixel
// right and down, and in its unpressed colour ('UTCo') otherwise; disabled, in the
// scheme's disabled-text colour. Its section is 'Ticp'; the title is its localisable
// string.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "controls/KFImageControlPart.h"
#include "parts/KFFillAttributes.h"

// Black, drawn in the scheme's text role: both colours of a new part.
constexpr KFFillAttributes KFImageControlTextDefaultColor(0, 0, 0, 31);

class TKFImageControlTextPart : public TKFImageControlPart {
public:
    static const char kClassName[];

    TKFImageControlTextPart();
    ~TKFImageControlTextPart() override;
    static void Create(TKRCountedPtr<TKFImageControlTextPart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the stream side: the image control's, then 'Titl', 'PTCo', 'UTCo'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // A change invalidates.
    void SetTitle(const TKRString& title);
    const TKRDynamicString& GetTitle() const { return fTitle; }
    void SetPressedTextColor(const KFFillAttributes& color);
    void SetUnpressedTextColor(const KFFillAttributes& color);
    const KFFillAttributes& GetPressedTextColor() const { return fPressedColor; }
    const KFFillAttributes& GetUnpressedTextColor() const { return fUnpressedColor; }

private:
    TKRDynamicString fTitle;
    KFFillAttributes fPressedColor;
    KFFillAttributes fUnpressedColor;
};
