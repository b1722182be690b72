/*
 * Shows and edits one colour held as three floats. Setters, both colour dialogs and the screen
 * picker change that colour, then invalidate the part and tell others. A mouse-down is split by
 * the arrow width left by the last drawing: right of it the screen picker runs at once, elsewhere
 * a posted action tracks the click and opens a dialog on release. The dialog is the library's,
 * modal or floating, when that is switched on and can be bound, otherwise the system's. The
 * floating picker window is shared, so a part that aimed it at itself has to let go of it in
 * Disconnect.
 */
#include "controls/KFColorPart.h"

#include "KRBevels.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRFloatColor.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRSystemUtilities.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "controls/KFColorPickers.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

TKRColorRGB16 ColourOf(const TKRColorRGB& colour)
{
    TKRColorRGB16 out;
    colour.ToRGB16(out);
    return out;
}

} // namespace

// {7BFD696B-ED0E-4863-BD30-9875EEAC5B33}
const KRInterfaceId KFColorPartIID =
    KRMakeInterfaceId(0x7BFD696B, 0xED0E, 0x4863, 0xBD, 0x30, 0x98, 0x75, 0xEE, 0xAC, 0x5B, 0x33);

// Works on copies and returns the result, so the caller still has to move the window. The screen
// is chosen by the popup's top-left corner, not by where most of it lies.
TKRRect KFFitColorPopup(const TKRRect& popup, const TKRRect& swatch, TKFDesktopWindow* desktop)
{
    if (!desktop)
        return popup;
    TKRRect whole;
    desktop->GetScreenBounds(whole, false);
    TKRRect screen;
    desktop->GetBestScreenRect(screen, TKRPoint(popup.left, popup.top));
    if (screen.IsEmpty())
        screen = whole;
    // A screen the desktop does not reach gives no edge to keep to.
    if (!screen.Intersect(whole, true))
        return popup;
    TKRRect placed = popup;
    // With a screen of 1920 by 1080, a swatch of (1860, 100, 1900, 120) and a popup of (1900, 100,
    // 2100, 300), the popup moves by (-180, 20) to (1720, 120, 1920, 320): flush with the screen's
    // right edge and just under the swatch.
    if (placed.right > screen.right)
        placed.Offset(screen.right - placed.right, swatch.bottom - placed.top);
    // Tested after the move above, which may itself have pushed the popup down. With the swatch at
    // 1000 to 1020 and a popup 200 high, that move gives 1020 to 1220, which passes 1080, so the
    // popup goes up by 220 to 800 to 1000 and ends at the swatch's top.
    if (placed.bottom > screen.bottom)
        placed.Offset(0, swatch.top - placed.bottom);
    return placed;
}

// ---- the part

const char TKFColorPart::kClassName[] = "TKFColorPart";

// The arrow width stays 0 until the first drawing, so until then the whole part counts as well.
TKFColorPart::TKFColorPart()
    : fColour{0.0f, 0.0f, 0.0f}, fChoosable(1), fPopupSwatch(1), fPressedLook(0),
      fFloatingPicker(0), fAimedFloating(0), fArrowWidth(0)
{
    SetSticky(false);
    SetToggles(true);
    SetCursorID(-1);
}

TKFColorPart::~TKFColorPart() = default;

void TKFColorPart::Create(TKRCountedPtr<TKFColorPart>& out)
{
    TKRCountedPtrOut<TKFColorPart>(&out).AdoptNew(new TKFColorPart);
}

KRErr TKFColorPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Other ids leave before the null test, so the base decides about their slot. For this id the
    // slot must be a TKRCountedPtr<TKFColorPart>, because the cast below cannot check it.
    if (id != KFColorPartIID)
        return TKFImageControlPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<TKFColorPart>(static_cast<TKRCountedPtr<TKFColorPart>*>(slot)->GetCell(),
                                     this);
    return KRNoErr;
}

const char* TKFColorPart::GetClassName() { return kClassName; }

// The float colour is converted afresh for each record, so a record is a snapshot and does not
// follow later changes.
TKFRGBValue TKFColorPart::ColourRecord() const
{
    TKRColorRGB16 colour;
    fColour.ToRGB16(colour);
    return TKFRGBValue{KFValueTypeRGBColor, colour.red, colour.green, colour.blue};
}

// ---- the value

namespace {

bool IsColourType(uint32_t type) { return type == KFValueTypeColor || type == KFValueTypeRGBColor; }

} // namespace

void TKFColorPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value || !IsColourType(type)) {
        TKFImageControlPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // Both calls name the class and so bypass virtual dispatch: a subclass that overrides
    // StoreValue or ValueChanged is not reached from here and has to override ApplyValue as well.
    TKFColorPart::StoreValue(value, type);
    TKFColorPart::ValueChanged(type, invalidate, notify);
}

bool TKFColorPart::StoreValue(const void* value, uint32_t type)
{
    if (!value || !IsColourType(type))
        return TKFImageControlPart::StoreValue(value, type);
    // The old colour is kept for the result alone: true means the stored floats differ from
    // before. The new colour is written either way.
    const TKRColorRGB before = fColour;
    if (type == KFValueTypeColor) {
        const TKRFloatColor& colour = *static_cast<const TKRFloatColor*>(value);
        fColour = TKRColorRGB{colour.red, colour.green, colour.blue};
    } else {
        fColour.FromRGB16(*static_cast<const TKRColorRGB16*>(value));
    }
    return !before.Equals(fColour, 0.0f);
}

void TKFColorPart::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (!IsColourType(type)) {
        TKFImageControlPart::ValueChanged(type, invalidate, notify);
        return;
    }
    if (invalidate)
        Invalidate();
    // Bound parts receive the 16-bit record even when the value came in as four floats. The record
    // lives on this stack frame, so its address is good only during the call.
    if (notify) {
        TKFRGBValue record = ColourRecord();
        UpdateMembers(this, &record, nullptr);
    }
}

void TKFColorPart::GetValue(void* value, uint32_t type)
{
    // A null value fails both colour tests and ends at the image control, like an unknown type.
    if (value && type == KFValueTypeColor) {
        *static_cast<TKRFloatColor*>(value) =
            TKRFloatColor{fColour.red, fColour.green, fColour.blue, 1.0f};
        return;
    }
    if (value && type == KFValueTypeRGBColor) {
        fColour.ToRGB16(*static_cast<TKRColorRGB16*>(value));
        return;
    }
    TKFImageControlPart::GetValue(value, type);
}

void TKFColorPart::SetColor(const TKRColorRGB16& colour)
{
    SetValue(&colour, KFValueTypeRGBColor, true, true);
}

void TKFColorPart::GetColor(TKRColorRGB16& colour) { GetValue(&colour, KFValueTypeRGBColor); }

void TKFColorPart::SetPopupSwatch(bool popup)
{
    fPopupSwatch = popup;
    Invalidate();
}

void TKFColorPart::SetPressedLook(bool pressed)
{
    // Returning early when nothing changes spares the immediate redraw below, which would
    // otherwise run for every repeated call.
    if ((fPressedLook != 0) == pressed)
        return;
    fPressedLook = pressed;
    Invalidate();
    RedrawNow();
}

// ---- the colour dialog

void TKFColorPart::OpenColorDialog()
{
    // Without the library's dialog in the resources the system's serves.
    if (KFUsesLibraryColorPicker() &&
        (fFloatingPicker ? OpenFloatingPicker() : OpenLibraryPicker()))
        return;
    // The context is not drawn into; obtaining one is just the condition for opening the system's
    // dialog.
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context)
        return;
    // The dialog edits this local copy, so a cancel leaves the part's floats untouched, without
    // even a rounding to 16 bits.
    TKRColorRGB16 colour;
    fColour.ToRGB16(colour);
    if (!KRChooseColor(colour))
        return;
    fColour.FromRGB16(colour);
    Invalidate();
    BroadcastValueChanged();
}

namespace {

// Succeeds only if the window holds a part with the picker's id, that part answers the picker
// interface, and the pointer really was filled.
bool FindPicker(TKFBaseWindow* window, TKRCountedPtr<IKFColorPicker>& picker)
{
    TKFLeafPart* found = KFFindDialogPart(window, static_cast<int32_t>(KFCode("ClrP")));
    return found && found->QueryInterface(IID_IKFColorPicker, &picker) == KRNoErr && picker;
}

// A picker that cannot be bound (no colour model to edit with) leaves the choice to the
// system's dialog rather than failing every click.
bool Bind(IKFColorPicker* picker)
{
    try {
        picker->BindChildren();
    } catch (const TKRException&) {
        return false;
    }
    return true;
}

// Shows the picker window when the action is performed rather than during the click that asked for
// it. The counted pointer keeps the window alive while the action waits.
class TKFShowColorPickerAction : public TKFAction {
public:
    TKFShowColorPickerAction(TKFColorPart* part, TKFBaseWindow* window)
        : TKFAction(KFColorPickerDialogID, part, false, false, part), fWindow(window)
    {
    }
    void DoIt() override { fWindow->Show(true, true); }

private:
    TKRCountedPtr<TKFBaseWindow> fWindow;
};

} // namespace

bool TKFColorPart::OpenLibraryPicker()
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KFColorPickerDialogID, dialog);
    if (!dialog)
        return false;
    TKRCountedPtr<IKFColorPicker> picker;
    // The order matters: the picker must be found before it can be bound, and both must succeed
    // before it gets a target. On failure the new dialog is closed here, as nobody else would do
    // it.
    if (!FindPicker(dialog, picker) || !Bind(picker)) {
        KFCloseDialog(dialog);
        return false;
    }
    // The picker writes its edits into the part while the dialog runs, so the colour to return to
    // on a cancel must be taken before SetTarget.
    const TKRColorRGB16 kept = ColourOf(fColour);
    bool confirmed = false;
    try {
        picker->SetTarget(AsPart());
        confirmed = KFRunDialog(dialog);
    } catch (...) {
        // The target is cleared before the dialog closes on this path as on the normal one, so the
        // picker is not left aimed at the part when an exception passes through.
        picker->ClearTarget(AsPart());
        KFCloseDialog(dialog);
        throw;
    }
    picker->ClearTarget(AsPart());
    KFCloseDialog(dialog);
    // A confirmed colour is already in the part through the picker's edits; only a cancel has work
    // left. The value is put back silently, then one redraw and one broadcast follow.
    if (!confirmed) {
        SetValue(&kept, KFValueTypeRGBColor, false, false);
        Invalidate();
        BroadcastValueChanged();
    }
    // True after a cancel too: it means the dialog was run, and false here would make
    // OpenColorDialog open the system's dialog right after it.
    return true;
}

bool TKFColorPart::OpenFloatingPicker()
{
    TKRCountedPtr<TKFBaseWindow> window;
    KFGetFloatingColorPicker(window);
    TKRCountedPtr<IKFColorPicker> picker;
    if (!window) {
        KFCreateDialog(KFColorPickerDialogID, window);
        if (!window)
            return false;
        if (!FindPicker(window, picker) || !Bind(picker)) {
            KFCloseDialog(window);
            return false;
        }
        // Kept as the shared window only once its picker is found and bound, so later calls can
        // skip binding and just look the picker up.
        KFSetFloatingColorPicker(window);
    } else if (!FindPicker(window, picker)) {
        return false;
    }
    picker->SetTarget(AsPart());
    // Remembered for Disconnect, which has to clear the picker's target. Another part may have
    // taken the picker over since; ClearTarget then does nothing, as it acts only for the current
    // target.
    fAimedFloating = 1;
    PostAction(new TKFShowColorPickerAction(this, window));
    return true;
}

void TKFColorPart::Disconnect()
{
    if (fAimedFloating) {
        fAimedFloating = 0;
        TKRCountedPtr<TKFBaseWindow> window;
        KFGetFloatingColorPicker(window);
        TKRCountedPtr<IKFColorPicker> picker;
        if (window && FindPicker(window, picker))
            picker->ClearTarget(AsPart());
    }
    TKFImageControlPart::Disconnect();
}

// ---- the palette window

namespace {

// Hides and closes the palette window.
void ClosePopup(TKFLeafPart* popup, IKFWindow* window)
{
    window->Show(false, false);
    popup->Close();
}

} // namespace

bool TKFColorPart::PickFromPopup()
{
    TKRCountedPtr<TKFLeafPart> popup;
    // False is returned only before tracking starts, so the caller broadcasts a changed value only
    // after a real pick.
    KFLoadPartFromResource(KFCode("Wind"), KFColorPopupWindowID, &popup, false);
    if (!popup)
        return false;
    IKFWindow* window = popup->GetWindowInterface();
    if (!window) {
        // A record that is no window cannot be placed or shown.
        popup->Close();
        return false;
    }
    try {
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFGetDesktopWindowRef(desktop);
        TKRRect swatch;
        GetLocalBounds(swatch);
        LocalToScreenRect(swatch);
        TKRRect placed;
        window->GetClientRect(placed);
        // The first placement puts the popup's top-left corner at the swatch's top-right and keeps
        // its size. The bounds are then read back, so that the fitting works from what the window
        // reports.
        placed = TKRRect(swatch.right, swatch.top, swatch.right + Width(placed),
                         swatch.top + Height(placed));
        window->SetPlatformBounds(placed, false, true);
        window->GetClientRect(placed);
        window->SetPlatformBounds(KFFitColorPopup(placed, swatch, desktop), false, true);
        window->Show(true, false);
        AddUpdateRect(kDrawPendingNow);

        // Over the part the colour goes back to the one it started from, exactly.
        const TKRColorRGB start = fColour;
        // One record serves all the tracking messages. Its address is what travels, and it is
        // overwritten at each new colour, so a receiver that needs the colour later must copy it.
        TKFRGBValue message = ColourRecord();
        BroadcastTrackBegin(reinterpret_cast<intptr_t>(&message));
        TKRRect desktopScreen(0, 0, 0, 0);
        if (desktop)
            desktop->GetScreenBounds(desktopScreen, false);
        bool seen = false;
        TKRPoint last(0, 0);
        while (KRIsStillDown()) {
            const TKRPoint where = KRInputMousePosition();
            // A resting pointer causes no new sample. The flag lets the first pass through even if
            // the pointer is at (0, 0), the initial value of the last position.
            if (seen && where == last)
                continue;
            // Off the desktop there is no pixel to read: the colour stays.
            TKRColorRGB sample = fColour;
            // The swatch is tested before the desktop, since it lies on the desktop too and its
            // own pixels show the colour being picked.
            if (swatch.Contains(where)) {
                sample = start;
            } else if (desktop && desktopScreen.Contains(where)) {
                TKRColorRGB16 pixel;
                fColour.ToRGB16(pixel);
                desktop->GetPixelColorAt(where, pixel);
                sample.FromRGB16(pixel);
            }
            // Only a changed colour is stored, redrawn and sent, so moving across an area of one
            // colour sends nothing.
            if (!sample.Equals(fColour, 0.0f)) {
                fColour = sample;
                Invalidate();
                message = ColourRecord();
                BroadcastTracking(reinterpret_cast<intptr_t>(&message));
            }
            AddUpdateRect(kDrawPendingNow);
            last = where;
            seen = true;
        }
        // The end message points at the last record sent, or at the starting colour if no sample
        // differed from it.
        TKFColorPickEnd end = {1, &message};
        BroadcastTrackEnd(reinterpret_cast<intptr_t>(&end));
    } catch (...) {
        // The popup is closed on this path too before the exception goes on, so a failure while
        // tracking does not leave it on screen.
        ClosePopup(popup, window);
        throw;
    }
    ClosePopup(popup, window);
    AddUpdateRect(kDrawPendingNow);
    return true;
}

// ---- drawing and the mouse

void TKFColorPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKRSaveColors saved(context);
    // Calls the image part's drawing directly, past the image control's, which keeps that
    // control's states out of the look.
    TKFImagePart::DrawContent(context, update);
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRRect swatch = bounds;
    // Without the arrow the well reaches the right edge, and so do its clicks.
    fArrowWidth = 0;
    // The width is stored for HandleMouseDown as well as for the layout here. In a part 60 wide
    // with an arrow image 10 wide, the well covers 0 to 50 and a click at x 55 belongs to the
    // arrow.
    if (fChoosable && fPopupSwatch) {
        fArrow.SetImageID(KFColorPopupArrowImageID, KRNoTintIndex, 1.0f, 1.0f);
        TKRRect image;
        fArrow.GetImageBounds(image);
        fArrowWidth = Width(image);
        swatch.right -= fArrowWidth;
    }
    TKRColorRGB16 colour;
    fColour.ToRGB16(colour);
    if (fPressedLook)
        KRDrawSunkenColourWell(context, swatch, colour);
    else
        KRDrawColourWell(context, swatch, colour, IsEnabled());
    if (!fPopupSwatch || !fArrow.HasImage())
        return;
    TKRRect image;
    fArrow.GetImageBounds(image);
    // The arrow sits in the bottom right corner at its image size: in bounds of (0, 0, 60, 20) an
    // image of 10 by 12 lands at (50, 8, 60, 20).
    const TKRRect target(bounds.right - Width(image), bounds.bottom - Height(image), bounds.right,
                         bounds.bottom);
    TKRRect clip = target;
    if (clip.Intersect(update, true))
        fArrow.Draw(context, target, &clip);
}

void TKFColorPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*)
{
    // Set before any test, so a click on a part that is not choosable is still consumed, though
    // nothing opens.
    result = TKFFlagPair(true, true);
    if (!fChoosable)
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (fPopupSwatch && point.x > bounds.right - fArrowWidth) {
        if (PickFromPopup())
            BroadcastValueChanged();
        return;
    }
    TKRRect swatch = bounds;
    swatch.right -= fArrowWidth;
    PostAction(new TKFColorButtonMouseAction(this, point, swatch, fChoosable != 0));
}

// ---- the 'Colr' section: past the image control's and the image part's tokens

uint32_t TKFColorPart::GetSectionKey() { return KFCode("Colr"); }

// The tokens go straight into the fields, with no redraw and no notification.
void TKFColorPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("ClrT"): {
        // Read over the colour: a group that names only some channels keeps the others.
        TKRColorRGB16 colour;
        fColour.ToRGB16(colour);
        KRReadRGBColorToken(stream, colour);
        fColour.FromRGB16(colour);
        return;
    }
    case KFCode("Chos"):
        fChoosable = KRReadTokenBool(stream);
        return;
    case KFCode("PSwa"):
        fPopupSwatch = KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFColorPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    TKRColorRGB16 colour;
    fColour.ToRGB16(colour);
    KRWriteRGBColorToken(stream, KFCode("ClrT"), colour);
    // Written only when it differs from the constructor's 1, as is the next token. A record
    // without them therefore relies on that default: changing it in the constructor would change
    // how such records read.
    if (fChoosable != 1)
        KRWriteBoolToken(stream, KFCode("Chos"), fChoosable != 0);
    if (fPopupSwatch != 1)
        KRWriteBoolToken(stream, KFCode("PSwa"), fPopupSwatch != 0);
}

// ---- the click on the well

TKFColorButtonMouseAction::TKFColorButtonMouseAction(TKFColorPart* part, const TKRPoint& point,
                                                     const TKRRect& swatch, bool choosable)
    : TKFMouseAction(0, part, false, false, part, part, nullptr, &point, false), fPart(part),
      fSwatch(swatch), fHilite(0), fChoosable(choosable)
{
}

TKFColorButtonMouseAction::~TKFColorButtonMouseAction() = default;

TKFMouseAction* TKFColorButtonMouseAction::TrackMouse(int32_t phase, TKRPoint&, TKRPoint&,
                                                      TKRPoint& current, bool moved)
{
    if (!fPart)
        KRThrow(KRErrBadParameter, KFColorPartSourcePath, __LINE__);
    // A second counted reference keeps the part alive until this call returns, even if the dialog
    // opened below leads to its removal.
    TKRCountedPtr<TKFColorPart> part(fPart);
    switch (phase) {
    case kBegin:
        TrackHilite(current);
        return this;
    case kContinue:
        if (moved)
            TrackHilite(current);
        return this;
    default:
        break;
    }
    // The release does not test the pointer again; it goes by the last tracked state. Leaving the
    // well before letting go has cleared the flag, so no dialog opens.
    if (fHilite) {
        // Raised first, and redrawn at once by SetPressedLook, so the well does not stay sunk
        // while a dialog is open.
        part->SetPressedLook(false);
        part->OpenColorDialog();
    }
    return nullptr;
}

void TKFColorButtonMouseAction::TrackHilite(const TKRPoint& point)
{
    // Acts only when the pointer crosses the well's edge, so the flag and the part's look change
    // together and moves within one side cost nothing.
    const bool inside = fSwatch.Contains(point);
    if (inside && !fHilite) {
        fHilite = 1;
        fPart->SetPressedLook(true);
    } else if (!inside && fHilite) {
        fHilite = 0;
        fPart->SetPressedLook(false);
    }
}

// ---- the picker action

TKFOpenPickerAction::TKFOpenPickerAction()
    : TKFAction(0, KFGetApplication(), false, false, KFGetApplication())
{
}

TKFOpenPickerAction::~TKFOpenPickerAction() = default;

void TKFOpenPickerAction::DoIt() {}
