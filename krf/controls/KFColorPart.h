// The colour part: a colour swatch drawn as a bevelled well. A click on the well opens
// the colour dialog; a click on its small arrow at the right opens a palette window
// from which the user drags to pick any colour on the screen. Its value is the colour,
// as 'RGBc' (three 16-bit channels) or 'colo' (four floats). It derives from the image
// control for its messages and bound parts, but the image control's states play no
// part in its look, and its section reads and writes only the leaf part's tokens and
// its own. Its section is 'Colr'.
#pragma once

#include <cstdint>

#include "KRColorRGB.h"
#include "KRUIImageDisplay.h"
#include "controls/KFImageControlPart.h"
#include "core/KFAction.h"
#include "parts/KFMouseAction.h"
#include "parts/KFValueRecords.h"

// Names the colour part itself: QueryInterface answers the part.
extern const KRInterfaceId KFColorPartIID;

constexpr const char* KFColorPartSourcePath = "krf/KFColorPart";

// The palette window of the arrow, and the arrow's interface image.
constexpr int16_t KFColorPopupWindowID = 1601;
constexpr int16_t KFColorPopupArrowImageID = 10054;

class TKFDesktopWindow;

// Where the palette window goes, in screen coordinates, once its top-left corner was put
// at the swatch's top-right: on the screen of that corner (the desktop's bounds when no
// monitor holds it), clipped to the desktop, moved left and below the swatch when it
// passes the right edge, then above the swatch when it passes the bottom. Unchanged
// without a desktop.
TKRRect KFFitColorPopup(const TKRRect& popup, const TKRRect& swatch, TKFDesktopWindow* desktop);

// Message 4 after a pick from the palette: done, and the colour last sent.
struct TKFColorPickEnd {
    uint8_t done;
    const TKFRGBValue* colour;
};

class TKFColorPart : public TKFImageControlPart {
public:
    static const char kClassName[];

    TKFColorPart();
    ~TKFColorPart() override;
    static void Create(TKRCountedPtr<TKFColorPart>& out);

    // KFColorPartIID answers the part; every other id goes to the image control.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;
    // The well, raised or sunk, and the arrow when the part has one.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- added operations
    // The colour dialog from the colour; a confirmed colour is taken and reported
    // (message 5). Nothing for a part without a drawing context. With the library's
    // picker, its dialog instead when the resources hold it, the part its target while
    // it runs.
    virtual void OpenColorDialog();

    // With the library's picker: the picker window that stays open instead of a dialog.
    // Not part of the record.
    void SetFloatingPicker(bool floating) { fFloatingPicker = floating; }
    bool UsesFloatingPicker() const { return fFloatingPicker != 0; }

    // 'RGBc' with invalidate and notify.
    void SetColor(const TKRColorRGB16& colour);
    void GetColor(TKRColorRGB16& colour);
    // No redraw.
    void SetChoosable(bool choosable) { fChoosable = choosable; }
    bool IsChoosable() const { return fChoosable != 0; }
    // Invalidates.
    void SetPopupSwatch(bool popup);
    bool HasPopupSwatch() const { return fPopupSwatch != 0; }
    // A change is drawn at once.
    void SetPressedLook(bool pressed);
    bool HasPressedLook() const { return fPressedLook != 0; }
    // The palette window while the button is held: the colour follows the pointer.
    // False, with nothing done, when the window cannot be loaded.
    bool PickFromPopup();

    const TKRColorRGB& GetFloatColor() const { return fColour; }
    // The arrow's width as last drawn; 0 while the part shows no arrow.
    int32_t GetArrowWidth() const { return fArrowWidth; }

    // ---- the value
    // 'colo' (four floats, the alpha ignored) and 'RGBc' set the colour, stored even
    // when it is the same; notify hands the 'RGBc' record to the bound parts only.
    // Other types go to the image control.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- IKFPart
    // 'colo' answers alpha 1.0.
    void GetValue(void* value, uint32_t type) override;
    // Always handled: the arrow opens the palette, the well posts the click's tracking.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the stream side: the leaf part's tokens, then 'ClrT', 'Chos', 'PSwa'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // The floating picker forgets the part, then the base.
    void Disconnect() override;

private:
    // 'Dlog' 9001 run with its picker 'ClrP' aimed at the part; the colour is put back
    // and reported when the person cancels. False, with nothing done, without the
    // dialog or its picker.
    bool OpenLibraryPicker();
    // The stay-open window's picker aimed at the part, the window shown by a posted
    // action; the window is made and its picker bound on first use. False, with nothing
    // done, when it cannot be.
    bool OpenFloatingPicker();
    // The 'RGBc' record of the colour.
    TKFRGBValue ColourRecord() const;

    TKRColorRGB fColour;
    uint8_t fChoosable;
    uint8_t fPopupSwatch;
    uint8_t fPressedLook;
    uint8_t fFloatingPicker;
    // Whether the floating picker was last aimed at the part.
    uint8_t fAimedFloating;
    int32_t fArrowWidth;
    TKRUIImageDisplay fArrow;
};

// Follows one click on the well: sunk while the pointer is over it; released there, the
// well comes up and the colour dialog opens.
class TKFColorButtonMouseAction : public TKFMouseAction {
public:
    // The point and the swatch are in the part's coordinates.
    TKFColorButtonMouseAction(TKFColorPart* part, const TKRPoint& point, const TKRRect& swatch,
                              bool choosable);
    ~TKFColorButtonMouseAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    // Keeps the pressed look in step with the pointer.
    void TrackHilite(const TKRPoint& point);

    bool IsHilited() const { return fHilite != 0; }
    const TKRRect& GetSwatch() const { return fSwatch; }
    bool IsChoosable() const { return fChoosable != 0; }

private:
    TKRCountedPtr<TKFColorPart> fPart;
    TKRRect fSwatch;
    uint8_t fHilite;
    uint8_t fChoosable;
};

// An action of command 0 aimed at the application that does nothing; nothing in the
// framework makes one.
class TKFOpenPickerAction : public TKFAction {
public:
    TKFOpenPickerAction();
    ~TKFOpenPickerAction() override;
    void DoIt() override;
};
