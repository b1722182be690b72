// The icon pop-up: a text pop-up that shows only an icon, faint until the mouse is over
// it, and pops its menu up on a click anywhere on it. Menu, value, interface and
// messages are the text pop-up's; its section is the text pop-up's 'TxtP' with the icon
// ('Icon') after the text pop-up's tokens.
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "controls/KFTextPopupPart.h"

class TKFIconPopupPart : public TKFTextPopupPart {
public:
    static const char kClassName[];

    TKFIconPopupPart();
    ~TKFIconPopupPart() override;
    static void Create(TKRCountedPtr<TKFIconPopupPart>& out);

    const char* GetClassName() override;
    // The icon at its own size: opaque while the mouse is over the part, else at 0.3.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Everywhere on the part; no cursor of its own.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- IKFPart: the mouse over the part redraws it at once
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;

    // ---- the stream side: the text pop-up's tokens, then 'Icon' when there is one
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // 0 for none.
    void SetIconID(int16_t id);
    int16_t GetIconID() const { return fIconID; }
    const TKRUIImageDisplay& GetIconDisplay() const { return fIcon; }
    bool IsHot() const { return fHot != 0; }

private:
    void SetHot(bool hot);

    TKRUIImageDisplay fIcon;
    int16_t fIconID;
    uint8_t fHot;
};
