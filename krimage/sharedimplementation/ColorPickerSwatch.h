// The small coloured square of the colour picker: the fill holds a colour of the library
// unit as it is (three signed 2.14 channels in the fill's 16-bit channels), drawn as the
// colour manager shows it on the monitor, framed white while selected, else black. A
// click selects it and tells the parts above; the picker deselects the other swatch.
#pragma once

#include <cstdint>

#include "controls/KFSolidColorPart.h"
#include "sharedimplementation/ColorValues.h"

class TColorPickerSwatch : public TKFSolidColorPart {
public:
    static const char kClassName[];

    TColorPickerSwatch();
    ~TColorPickerSwatch() override;
    static void Create(TKRCountedPtr<TColorPickerSwatch>& out);

    const char* GetClassName() override;
    // Replaces the solid fill: the manager's monitor colour, then the frame.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Selects, broadcasts message 5; handled and consumed.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // Stores and invalidates.
    void SetSelected(bool selected);
    bool IsSelected() const { return fSelected != 0; }

    // The fill's channels read as the library unit; setting stores and invalidates.
    KRColorRGB GetColor() const;
    void SetColor(const KRColorRGB& colour);

private:
    uint8_t fSelected;
};
