// The static text part: the framework's label. It shows one text in its bounds, in the
// part's text style and a colour of its own (channels or a scheme role), aligned left,
// centred or right, on one line or wrapped, horizontal or turned on its side. It takes
// no input and sends no messages. Its value is its text, so that a dialog can fill a
// label from a number. Its title is its one localisable string. Its section is 'STxt'.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "parts/KFFillAttributes.h"
#include "parts/KFLeafPart.h"

class TKFStaticTextPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFStaticTextPart();
    static void Create(TKRCountedPtr<TKFStaticTextPart>& out);
    ~TKFStaticTextPart() override;

    const char* GetClassName() override;
    // The whole label, whatever the update rectangle.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the label's own: each setter invalidates the part only on a change
    void SetTitle(const TKRString& text);
    const TKRString& GetTitle() const { return fTitle; }
    // Alignment bits of DrawTextInRect: 1 or 8 left, 2 centred, 4 right; 0x70 shortens.
    void SetJustification(uint32_t justification);
    uint32_t GetJustification() const { return fJustification; }
    void SetWrap(bool wrap);
    bool GetWrap() const { return fWrap != 0; }
    // Upward wins when both are set.
    void SetOrientation(bool upward, bool downward);
    void GetOrientation(bool& upward, bool& downward) const;
    // The channels; the role stays.
    void SetTextColor(const TKRColorRGB16& colour);
    void SetTextColorRole(int32_t role);
    const KFFillAttributes& GetTextColor() const { return fTextColor; }
    // Puts the text in place of the marker "^n" (n from 0 to 9); the rest of the title
    // stays. False, and the title as it was, when the result could grow past 255
    // characters; true without a change when the title has no such marker.
    bool ReplaceParameter(const TKRString& text, uint8_t parameter);

    // ---- IKFPart: the title as text or a number
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the stream side: 'Just', 'Titl', 'Wrap', 'Orie', 'Fill' when not the default
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    TKRDynamicString fTitle;
    uint32_t fJustification;
    uint8_t fWrap;
    uint8_t fUpward;
    uint8_t fDownward;
    KFFillAttributes fTextColor;
};
