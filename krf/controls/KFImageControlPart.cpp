/*
 * Shows one of seven image records according to the current state and lets values, the mouse and a
 * stream change what is shown. Values come in through ApplyValue or StoreValue, which turn them
 * into a state with StateOfValue, switch records with SetState and report through SendEnableFor;
 * ApplyValue also redraws and updates the bound parts. The pointer moves the state between its
 * plain and over forms, and a press posts a TKFImageControlMouseAction that finishes the click.
 * After reading, UpdateStateImage lends images to records that have none.
 */
#include "controls/KFImageControlPart.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "controls/KFImageControlMouseAction.h"

namespace {

// The state blocks in the order they are written; the state each belongs to.
struct TStateKey {
    uint32_t key;
    int32_t state;
};
// ReadToken and WriteTokens both run over this table, so a state without an entry would be neither
// read nor written here.
constexpr TStateKey kStateKeys[KFImageStateCount] = {
    {KFCode("Unpr"), KFImageStateUnpressed},       {KFCode("MOvr"), KFImageStateUnpressedOver},
    {KFCode("UPHl"), KFImageStateUnpressedHilite}, {KFCode("Prsd"), KFImageStatePressed},
    {KFCode("PMOv"), KFImageStatePressedOver},     {KFCode("PHil"), KFImageStatePressedHilite},
    {KFCode("Disa"), KFImageStateDisabled},
};

// Handed up to the window: draw what is pending now.
const TKRRect kDrawPendingNow(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

constexpr float kDisabledTransparency = 0.5f;

} // namespace

const char TKFImageControlPart::kClassName[] = "TKFImageControlPart";

// WriteTokens leaves out the flags that have these values, so changing a default here changes how
// streams without the token read.
TKFImageControlPart::TKFImageControlPart()
    : fState(KFImageStateUnpressed), fSticky(1), fToggles(1), fSendDoubleClick(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    SetImageDisplay(fStateImages[KFImageStateUnpressed]);
    SetCursorID(-1);
}

TKFImageControlPart::~TKFImageControlPart() = default;

void TKFImageControlPart::Create(TKRCountedPtr<TKFImageControlPart>& out)
{
    TKRCountedPtrOut<TKFImageControlPart>(&out).AdoptNew(new TKFImageControlPart);
}

KRErr TKFImageControlPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFImagePart::QueryInterface(id, slot);
}

uint32_t TKFImageControlPart::AddRef() { return TKFImagePart::AddRef(); }

uint32_t TKFImageControlPart::Release() { return TKFImagePart::Release(); }

const char* TKFImageControlPart::GetClassName() { return kClassName; }

// ---- the state records

TKRUIImageDisplay& TKFImageControlPart::Record(int32_t state, int32_t line)
{
    // The state indexes the records: one outside them is refused, not read.
    if (state < 0 || state >= KFImageStateCount)
        KRThrow(KRErrBadParameter, KFImageControlPartSourcePath, line);
    return fStateImages[state];
}

void TKFImageControlPart::StateRecordChanged(int32_t state)
{
    if (state == fState)
        SetImageDisplay(fStateImages[state]);
    Invalidate();
}

void TKFImageControlPart::SetStateImage(int32_t state, int16_t id)
{
    // Record throws on a state out of range, before anything is changed; the line passed names
    // this accessor in the error.
    TKRUIImageDisplay& record = Record(state, __LINE__);
    if (id == record.GetImageID())
        return;
    record.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    UpdateStateImage();
    StateRecordChanged(state);
}

void TKFImageControlPart::SetStateHitImageID(int32_t state, int16_t id)
{
    Record(state, __LINE__).SetAlternateImageID(id);
    StateRecordChanged(state);
}

void TKFImageControlPart::SetStateTransparency(int32_t state, float transparency)
{
    Record(state, __LINE__).SetTransparency(transparency);
    StateRecordChanged(state);
}

void TKFImageControlPart::SetStateChop(int32_t state, uint32_t chop)
{
    Record(state, __LINE__).SetMode(chop);
    StateRecordChanged(state);
}

void TKFImageControlPart::SetStateImageDisplay(int32_t state, const TKRUIImageDisplay& display)
{
    // Replaces the whole record; empty records do not borrow from it until UpdateStateImage next
    // runs.
    Record(state, __LINE__) = display;
    StateRecordChanged(state);
}

int16_t TKFImageControlPart::GetStateImageID(int32_t state)
{
    return Record(state, __LINE__).GetImageID();
}

int16_t TKFImageControlPart::GetStateHitImageID(int32_t state)
{
    return Record(state, __LINE__).GetAlternateImageID();
}

float TKFImageControlPart::GetStateTransparency(int32_t state)
{
    return Record(state, __LINE__).GetTransparency();
}

uint32_t TKFImageControlPart::GetStateChop(int32_t state)
{
    return Record(state, __LINE__).GetMode();
}

// Edits made through the reference bypass StateRecordChanged, so the caller has to see to the
// redraw.
TKRUIImageDisplay& TKFImageControlPart::GetStateImageDisplay(int32_t state)
{
    return Record(state, __LINE__);
}

int32_t TKFImageControlPart::GetState()
{
    int32_t state = 0;
    GetValue(&state, KFValueTypeInt32);
    return state;
}

void TKFImageControlPart::FillRecord(int32_t to, int32_t from, bool hitImage)
{
    // A record names an image when it has an id, found or still pending: a pending id
    // is the record's own and is written back as such.
    TKRUIImageDisplay& target = fStateImages[to];
    const TKRUIImageDisplay& source = fStateImages[from];
    if (target.GetImageID() != 0)
        return;
    // The hit image is borrowed even when the source has no image of its own, but one already set
    // is kept.
    if (hitImage && target.GetAlternateImageID() == 0 && source.GetAlternateImageID() != 0)
        target.SetAlternateImageID(source.GetAlternateImageID());
    if (source.GetImageID() == 0)
        return;
    target.SetImageID(source.GetImageID(), KRNoTintIndex, 1.0f, 1.0f);
    // Only a borrowed image is dimmed; a disabled record with its own image keeps its own
    // transparency.
    if (to == KFImageStateDisabled)
        target.SetTransparency(kDisabledTransparency);
}

// On a new control, image 200 for the unpressed state spreads to all the others, the disabled one
// at transparency 0.5. Setting 300 there later changes only the unpressed record, since the others
// now have an id.
void TKFImageControlPart::UpdateStateImage()
{
    // In this order, so that the pressed looks see state 1 after it was filled.
    FillRecord(KFImageStateUnpressedOver, KFImageStateUnpressed, true);
    FillRecord(KFImageStateUnpressedHilite, KFImageStateUnpressed, true);
    FillRecord(KFImageStatePressed, KFImageStateUnpressed, true);
    FillRecord(KFImageStatePressedOver, KFImageStatePressed, true);
    FillRecord(KFImageStatePressedHilite, KFImageStatePressed, false);
    FillRecord(KFImageStateDisabled, KFImageStateUnpressed, false);
}

// Switches the look without redrawing or sending a message; DrawHilite relies on that. A bad state
// throws before fState changes.
void TKFImageControlPart::SetState(int32_t state)
{
    TKRUIImageDisplay& record = Record(state, __LINE__);
    fState = state;
    SetImageDisplay(record);
}

// ---- the value

void TKFImageControlPart::SetStateValue(int32_t state, bool invalidate, bool notify)
{
    SetValue(&state, KFValueTypeInt32, invalidate, notify);
}

void TKFImageControlPart::SendEnableFor(int32_t oldState, int32_t newState)
{
    // Moves inside a pair are silent: pressed to pressed-over sends nothing, while unpressed to
    // pressed-over sends true. Entering a hilite or the disabled state sends nothing, but leaving
    // disabled for unpressed sends false.
    if ((newState == KFImageStatePressed && oldState != KFImageStatePressedOver) ||
        (newState == KFImageStatePressedOver && oldState != KFImageStatePressed))
        BroadcastEnable(true);
    else if ((newState == KFImageStateUnpressed && oldState != KFImageStateUnpressedOver) ||
             (newState == KFImageStateUnpressedOver && oldState != KFImageStateUnpressed))
        BroadcastEnable(false);
}

// False means the value is not a state, being null or of another type, and the callers then pass
// it to the image part.
bool TKFImageControlPart::StateOfValue(const void* value, uint32_t type, int32_t& state)
{
    if (!value)
        return false;
    switch (type) {
    case KFValueTypeBool:
        state = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
        break;
    case KFValueTypeInt16:
        state = *static_cast<const int16_t*>(value);
        break;
    case KFValueTypeInt32:
        state = *static_cast<const int32_t*>(value);
        break;
    default:
        return false;
    }
    // A number out of range is not refused as in Record: 9 or -1 becomes the unpressed state.
    if (state < 0 || state >= KFImageStateCount)
        state = KFImageStateUnpressed;
    return true;
}

void TKFImageControlPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    int32_t state = 0;
    if (!StateOfValue(value, type, state)) {
        TKFImagePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    if (state == fState)
        return;
    const int32_t old = fState;
    SetState(state);
    TKFImageControlPart::ValueChanged(type, invalidate, notify);
    // This does not depend on notify: a change from unpressed to pressed is told even when the
    // bound parts are not.
    SendEnableFor(old, state);
}

// For a state value, true means that the state changed. The redraw is left to ValueChanged, but
// the enable message goes out from here.
bool TKFImageControlPart::StoreValue(const void* value, uint32_t type)
{
    int32_t state = 0;
    if (!StateOfValue(value, type, state))
        return TKFImagePart::StoreValue(value, type);
    if (state == fState)
        return false;
    const int32_t old = fState;
    SetState(state);
    SendEnableFor(old, state);
    return true;
}

void TKFImageControlPart::ValueChanged(uint32_t, bool invalidate, bool notify)
{
    if (invalidate)
        Invalidate();
    if (notify) {
        BroadcastValueChanged();
        TKFTypedValue typed = {KFValueTypeInt32, fState};
        UpdateMembers(this, &typed, nullptr);
    }
}

void TKFImageControlPart::GetValue(void* value, uint32_t type)
{
    // The value must point to storage of the named type. A bool tells only pressed from unpressed,
    // so the over form is lost in it.
    switch (type) {
    case KFValueTypeInt32:
        *static_cast<int32_t*>(value) = fState;
        return;
    case KFValueTypeInt16:
        *static_cast<int16_t*>(value) = static_cast<int16_t>(fState);
        return;
    case KFValueTypeBool:
        *static_cast<uint8_t*>(value) = IsPressedState(fState) ? 1 : 0;
        return;
    default:
        TKFImagePart::GetValue(value, type);
        return;
    }
}

// ---- drawing and the mouse

void TKFImageControlPart::DrawHilite(IKRGraphicContext*, bool hilite)
{
    if (!IsVisible())
        return;
    const int32_t saved = fState;
    int32_t look = saved;
    if (hilite) {
        // The hilite previews the other side: an unpressed control shows the pressed hilite, a
        // pressed one the unpressed hilite. Other states keep their look.
        if (saved == KFImageStateUnpressed || saved == KFImageStateUnpressedOver)
            look = KFImageStatePressedHilite;
        else if (saved == KFImageStatePressed || saved == KFImageStatePressedOver)
            look = KFImageStateUnpressedHilite;
    }
    // fState is swapped directly, past SetValue, so no message goes out. The swap has to last
    // until AddUpdateRect has had the window draw, and the restore does not invalidate, so the
    // hilite stays on the screen.
    SetState(look);
    InvalidateRect(GetImageBounds());
    AddUpdateRect(kDrawPendingNow);
    SetState(saved);
}

void TKFImageControlPart::BroadcastStateChanged(intptr_t data)
{
    SendPartMessage(KFPartMessageValueChanged, data);
}

bool TKFImageControlPart::HitTestImage(const TKRPoint& point)
{
    const TKRRect bounds = GetImageBounds();
    if (!bounds.Contains(point))
        return false;
    // The image test works from the image's corner: with bounds at (10, 20), the point (15, 26) is
    // asked as (5, 6).
    return IsPointInImage(TKRPoint(point.x - bounds.left, point.y - bounds.top));
}

void TKFImageControlPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (!context || !HitTestImage(point))
        return;
    // Only a count of exactly 2 is a double click; a third quick click is handled as a plain one.
    const bool doubleClick = fSendDoubleClick && event && event->clickCount == 2;
    PostAction(new TKFImageControlMouseAction(this, point, fSticky != 0, fToggles != 0, doubleClick,
                                              event));
    result = TKFFlagPair(true, true);
}

void TKFImageControlPart::ResetCursor(bool hit, const TKRPoint& point, TKRPlatformEvent* event)
{
    int32_t over = -1;
    // Only the two plain states have an over form to enter, so repeated calls while over change
    // nothing.
    if (fState == KFImageStateUnpressed)
        over = KFImageStateUnpressedOver;
    else if (fState == KFImageStatePressed)
        over = KFImageStatePressedOver;
    if (over >= 0) {
        {
            // The inner block ends the scope before RedrawNow runs. The hover is not notified to
            // the bound parts.
            TOwnValueScope own(*this);
            SetStateValue(over, true, false);
        }
        RedrawNow();
    }
    TKFImagePart::ResetCursor(hit, point, event);
}

void TKFImageControlPart::MouseLeftImage(const TKRPoint& point)
{
    int32_t left = -1;
    if (fState == KFImageStateUnpressedOver)
        left = KFImageStateUnpressed;
    else if (fState == KFImageStatePressedOver)
        left = KFImageStatePressed;
    if (left >= 0) {
        TOwnValueScope own(*this);
        SetStateValue(left, true, false);
    }
    TKFImagePart::MouseLeftImage(point);
}

void TKFImageControlPart::Disconnect()
{
    TKFImagePart::Disconnect();
    ResetMembers();
}

// ---- the 'ImgB' section

void TKFImageControlPart::ReadSubParts(TKRiostream& stream)
{
    TKFImagePart::ReadSubParts(stream);
    // ReadToken read the records in place, so missing images are lent first and then the current
    // record is handed to the image part again.
    UpdateStateImage();
    SetState(fState);
}

uint32_t TKFImageControlPart::GetSectionKey() { return KFCode("ImgB"); }

void TKFImageControlPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    for (const TStateKey& entry : kStateKeys) {
        if (entry.key == key) {
            fStateImages[entry.state].ReadBlock(stream);
            return;
        }
    }
    switch (key) {
    case KFCode("Stik"):
        fSticky = KRReadTokenBool(stream);
        return;
    case KFCode("Togl"):
        fToggles = KRReadTokenBool(stream);
        return;
    case KFCode("SDCM"):
        fSendDoubleClick = KRReadTokenBool(stream);
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    default:
        TKFImagePart::ReadToken(key, stream);
        return;
    }
}

void TKFImageControlPart::WriteTokens(TKRiostream& stream)
{
    // The image part's own tokens are not written: the state records hold the images.
    TKFLeafPart::WriteTokens(stream);
    if (fSticky != 1)
        KRWriteBoolToken(stream, KFCode("Stik"), fSticky != 0);
    if (fToggles != 1)
        KRWriteBoolToken(stream, KFCode("Togl"), fToggles != 0);
    if (fSendDoubleClick != 0)
        KRWriteBoolToken(stream, KFCode("SDCM"), true);
    // All seven records go out, also those FillRecord filled, so a borrowed image comes back as
    // the record's own.
    for (const TStateKey& entry : kStateKeys)
        KRWriteStreamBasedBlock(fStateImages[entry.state], stream, entry.key);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
}
