// The tool-tip window: a windoid that shows one help text near the mouse, in its
// static-text child 'TTxt'. It is loaded from 'Wind' 1600 by the tool-tip behaviour
// only; the class name is registered twice, so that the same record loaded anywhere
// else makes a plain windoid. It never takes the mouse.
#pragma once

#include <cstdint>

#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "windows/KFWindoidPart.h"

class TClassRegistry;

constexpr int16_t KFToolTipWindowID = 1600;
constexpr int32_t KFToolTipTextPartID = KFCode("TTxt");
// Texts are measured as if wrapped to this width, and no wider.
constexpr int32_t KFToolTipMaxTextWidth = 300;

class TKFToolTipWindow : public TKFWindoidPart {
public:
    static const char kClassName[];

    // A document windoid until its record says otherwise.
    TKFToolTipWindow();
    static void Create(TKRCountedPtr<TKFToolTipWindow>& out);

    const char* GetClassName() override;
    // The windoid's, then the text part is found.
    void ReadSubParts(TKRiostream& stream) override;
    bool ContainsPoint(const TKRPoint& localPoint) override;

    // Grows or shrinks about its centre to fit the new text.
    void SetText(const TKRString& text);
    // Centred horizontally on the screen point, hanging below it.
    void PlaceAtPoint(const TKRPoint& screenPoint);
    // Centred horizontally under the screen rectangle.
    void PlaceBelowRect(const TKRRect& screenRect);
    // Off the cursor and on the monitor under the mouse (screen coordinates).
    void KeepOnScreen(TKRRect& rect);

    TKFStaticTextPart* GetTextPart() const { return fTextPart.Get(); }

private:
    void Apply(TKRRect& rect);

    TKRCountedPtr<TKFStaticTextPart> fTextPart;
};

// The two registrations of "TKFToolTipWindow": the tip's own (disabled) and the plain
// windoid's (enabled). The behaviour swaps them while it loads its window.
TClassRegistry& KFToolTipWindowRegistration();
TClassRegistry& KFToolTipAsWindoidRegistration();
