#include "lists/KFScrollbarPart.h"

#include <cstring>
#include <initializer_list>

#include "KRCursor.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRIdleTimer.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

namespace {

// The lines the bar's image errors name.
enum : int32_t {
    kLineTrackImage = 1304,
    kLineArrowsImage = 1321,
    kLineThumbImage = 1346,
};

// The four keys and the pause between repeated steps.
enum : int16_t { kKeyHome = 1, kKeyEnd = 4, kKeyPageUp = 11, kKeyPageDown = 12 };
constexpr uint32_t kStepPause = 9;

// The thumb's grab area: the track widened by these before the drag lets go.
constexpr int32_t kThumbSlackAcross = 10;
constexpr int32_t kThumbSlackAlong = 50;

int32_t ThumbFor(int32_t track, int32_t page, int32_t range)
{
    return static_cast<int32_t>(static_cast<double>(track) * page / (range + page));
}

} // namespace

const char TKFScrollbarPart::kClassName[] = "TKFScrollbarPart";

TKFScrollbarPart::TKFScrollbarPart()
    : fValue(0), fMinimum(0), fMaximum(100), fArrowStep(5), fPageStep(15), fFixedThumb(0),
      fThumbLength(KFScrollbarMinimumThumb), fOrientation(2), fVThumbID(4000), fHThumbID(4001),
      fVTrackID(4010), fHTrackID(4011), fVArrowsID(0), fHArrowsID(0), fArrowSize(16),
      fThumbPressed(0), fUpPressed(0), fDownPressed(0)
{
    SetInvalidatesWhole(true);
    SetCursorID(KRCursorArrow);
}

void TKFScrollbarPart::Create(TKRCountedPtr<TKFScrollbarPart>& out)
{
    TKRCountedPtrOut<TKFScrollbarPart>(&out).AdoptNew(new TKFScrollbarPart);
}

TKFScrollbarPart::~TKFScrollbarPart() = default;

const char* TKFScrollbarPart::GetClassName() { return kClassName; }

// ---- geometry

int32_t TKFScrollbarPart::Length()
{
    TKRRect b;
    GetLocalBounds(b);
    return IsVertical() ? b.bottom - b.top : b.right - b.left;
}

int32_t TKFScrollbarPart::Start()
{
    TKRRect b;
    GetLocalBounds(b);
    return IsVertical() ? b.top : b.left;
}

int32_t TKFScrollbarPart::GetThumbPosition()
{
    if (fMinimum == fMaximum)
        return Start();
    const double room = Length() - 2 * fArrowSize - fThumbLength;
    return Start() + fArrowSize +
           static_cast<int32_t>(static_cast<double>(fValue - fMinimum) * room /
                                (static_cast<double>(fMaximum) - fMinimum));
}

void TKFScrollbarPart::GetPartRects(TKRRect& up, TKRRect& down, TKRRect& track, TKRRect& thumb)
{
    TKRRect b;
    GetLocalBounds(b);
    const int32_t a = fArrowSize;
    up = TKRRect(b.left, b.top, b.left + a, b.top + a);
    if (IsVertical())
        down = TKRRect(b.left, b.bottom - a, b.left + a, b.bottom);
    else
        down = TKRRect(b.right - a, b.top, b.right, b.top + a);
    track = b;
    const int32_t position = GetThumbPosition();
    if (IsVertical())
        thumb = TKRRect(b.left, position, b.right, position + fThumbLength);
    else
        thumb = TKRRect(position, b.top, position + fThumbLength, b.bottom);
}

KFScrollBarZone TKFScrollbarPart::HitTestZone(const TKRPoint& point)
{
    TKRRect b;
    GetLocalBounds(b);
    if (!b.Contains(point) || fMinimum == fMaximum)
        return KFScrollBarZoneNone;
    if (fThumbImage && fThumbImage->HitTest(point) != 0)
        return KFScrollBarZoneThumb;
    if (fArrowsImage) {
        const uint16_t mask = fArrowsImage->HitTest(point);
        if (mask & KFScrollbarUpArrowFunctions)
            return KFScrollBarZoneUpArrow;
        if (mask & KFScrollbarDownArrowFunctions)
            return KFScrollBarZoneDownArrow;
    }
    const int32_t along = IsVertical() ? point.y : point.x;
    return GetThumbPosition() < along ? KFScrollBarZonePageAfter : KFScrollBarZonePageBefore;
}

int32_t TKFScrollbarPart::ValueFromPoint(const TKRPoint& point)
{
    int32_t span = Length() - (fThumbLength + 2 * fArrowSize);
    if (span == 0)
        span = 1;
    const int32_t along = IsVertical() ? point.y : point.x;
    const int32_t offset = along - (Start() + fArrowSize + fThumbLength / 2);
    // Signed and in double precision: a point before the start gives a value below the
    // minimum, which the clamp raises to it.
    const double value =
        fMinimum + (static_cast<double>(fMaximum) - fMinimum) * offset / static_cast<double>(span);
    if (value <= static_cast<double>(fMinimum))
        return fMinimum;
    if (value >= static_cast<double>(fMaximum))
        return fMaximum;
    return ClampValue(static_cast<int32_t>(value));
}

void TKFScrollbarPart::UpdateThumbLength()
{
    if (fFixedThumb || fMinimum >= fMaximum) {
        fThumbLength = KFScrollbarMinimumThumb;
        return;
    }
    const int32_t track = Length() - 2 * fArrowSize;
    fThumbLength = ThumbFor(track, fPageStep, fMaximum - fMinimum);
    if (fThumbLength < KFScrollbarMinimumThumb)
        fThumbLength = KFScrollbarMinimumThumb;
}

void TKFScrollbarPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    const int32_t length = IsVertical() ? bounds.bottom - bounds.top : bounds.right - bounds.left;
    const int32_t track = length - 2 * fArrowSize;
    fThumbLength = fMinimum < fMaximum ? ThumbFor(track, fPageStep, fMaximum - fMinimum) : track;
    if (fFixedThumb || fThumbLength < KFScrollbarMinimumThumb)
        fThumbLength = KFScrollbarMinimumThumb;
    TKRRect old;
    GetBoundsInParent(old);
    TKFLeafPart::SetBounds(bounds, invalidate, notify);
    if (bounds.SameSize(old))
        return;
    for (TKFScalableImage* image : {fArrowsImage.Get(), fTrackImage.Get()})
        if (image)
            image->ResizeAndInvalidate(old, bounds, invalidate ? AsPart() : nullptr);
}

// ---- the images

void TKFScrollbarPart::LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t id, int32_t line)
{
    try {
        TKFScalableImage::Create(image);
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrOutOfMemory)
            KRThrow(KRErrBadParameter, KFScrollbarPartSourcePath, line);
        throw;
    }
    image->LoadFromResource(id);
}

void TKFScrollbarPart::LoadImages()
{
    const bool vertical = IsVertical();
    TKRRect b;
    GetLocalBounds(b);
    const int16_t trackID = GetTrackImageID(vertical);
    if (!fTrackImage && trackID != 0) {
        LoadImage(fTrackImage, trackID, kLineTrackImage);
        fTrackImage->SetBounds(b);
    }
    const int16_t arrowsID = GetArrowsImageID(vertical);
    if (!fArrowsImage && arrowsID != 0) {
        LoadImage(fArrowsImage, arrowsID, kLineArrowsImage);
        fArrowsImage->SetBounds(b);
        fArrowSize = 16;
        for (uint32_t i = 0; i < fArrowsImage->CountSlices(); ++i) {
            const TKFScalableImageSlice& slice = fArrowsImage->GetSlice(i);
            if (slice.GetFunction() != KFScrollbarArrowSizeFunction)
                continue;
            const TKRRect& source = slice.GetSource();
            fArrowSize = vertical ? source.bottom - source.top : source.right - source.left;
        }
    }
    const int16_t thumbID = GetThumbImageID(vertical);
    if (!fThumbImage && thumbID != 0)
        LoadImage(fThumbImage, thumbID, kLineThumbImage);
}

void TKFScrollbarPart::ReadSubParts(TKRiostream& stream)
{
    TKFLeafPart::ReadSubParts(stream);
    // The program's own artwork, whatever the record named.
    fVThumbID = KFScrollbarVerticalThumbBody;
    fHThumbID = KFScrollbarHorizontalThumbBody;
    fVTrackID = KFScrollbarVerticalTrackBody;
    fHTrackID = KFScrollbarHorizontalTrackBody;
    fVArrowsID = KFScrollbarVerticalArrowsBody;
    fHArrowsID = KFScrollbarHorizontalArrowsBody;
    if (fOrientation == 2)
        fOrientation = 1;
    LoadImages();
}

// ---- drawing and the cursor

void TKFScrollbarPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    const bool active = fMinimum != fMaximum && CanBeTarget();
    TKRRect up, down, track, thumb;
    GetPartRects(up, down, track, thumb);
    if (fTrackImage && fArrowsImage && track.Intersects(update)) {
        fTrackImage->SetState(active ? 1 : 0);
        fArrowsImage->SetState(active ? 1 : 0);
        if (active) {
            fArrowsImage->SetSliceImageForFunction(KFScrollbarUpArrowFunctions,
                                                   fUpPressed ? 3 : -1);
            fArrowsImage->SetSliceImageForFunction(KFScrollbarDownArrowFunctions,
                                                   fDownPressed ? 3 : -1);
        }
        fTrackImage->Draw(context, update);
        fArrowsImage->Draw(context, update);
    }
    if (fThumbImage && active && thumb.Intersects(update)) {
        fThumbImage->SetState(fThumbPressed ? 3 : 1);
        fThumbImage->SetBounds(thumb);
        fThumbImage->Draw(context, update);
    }
}

void TKFScrollbarPart::SetActiveState(bool active)
{
    TKFLeafPart::SetActiveState(active);
    Invalidate();
}

bool TKFScrollbarPart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent*)
{
    return HitTestZone(point) != KFScrollBarZoneNone;
}

void TKFScrollbarPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent*)
{
    KRSetCursorShape(HitTestZone(point) == KFScrollBarZoneThumb ? KFScrollbarThumbCursorID
                                                                : KRCursorArrow);
}

void TKFScrollbarPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    MouseEntered(point, event);
}

// ---- the value

int32_t TKFScrollbarPart::ClampValue(int32_t value) const
{
    if (value < fMinimum)
        value = fMinimum;
    if (value > fMaximum)
        value = fMaximum;
    return value;
}

void TKFScrollbarPart::GetValue(void* value, uint32_t type)
{
    if (type != KFValueTypeInt32) {
        TKFLeafPart::GetValue(value, type);
        return;
    }
    if (value)
        *static_cast<int32_t*>(value) = fValue;
}

void TKFScrollbarPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != KFValueTypeInt32) {
        TKFLeafPart::SetValue(value, type, invalidate, notify);
        return;
    }
    if (!value)
        return;
    fValue = ClampValue(*static_cast<const int32_t*>(value));
    if (invalidate)
        Invalidate();
    if (notify)
        SendState(nullptr);
}

int32_t TKFScrollbarPart::GetIntValue()
{
    int32_t value = 0;
    GetValue(&value, KFValueTypeInt32);
    return value;
}

void TKFScrollbarPart::SetValueAndNotify(int32_t value)
{
    SetValue(&value, KFValueTypeInt32, false, true);
    Redraw();
}

void TKFScrollbarPart::SetMinimum(int32_t minimum)
{
    fMinimum = minimum;
    if (fValue < fMinimum)
        fValue = fMinimum;
    UpdateThumbLength();
    Redraw();
    SendRange();
}

void TKFScrollbarPart::SetMaximum(int32_t maximum)
{
    fMaximum = maximum;
    if (fValue > fMaximum)
        fValue = fMaximum;
    UpdateThumbLength();
    if (fMinimum != fMaximum)
        Redraw();
    SendRange();
}

void TKFScrollbarPart::SetFixedThumb(bool fixed)
{
    fFixedThumb = fixed;
    if (fixed)
        fThumbLength = KFScrollbarMinimumThumb;
}

void TKFScrollbarPart::SetCurrentValue(int32_t value)
{
    if (value == fValue)
        return;
    fValue = value;
    Redraw();
    KFNotifyListeners(this, KFPartMessageScrollBarTrack, this, reinterpret_cast<intptr_t>(this));
}

void TKFScrollbarPart::Redraw()
{
    Invalidate();
    AddUpdateRect(g_KRInvertedRect);
}

void TKFScrollbarPart::SendRange() { SendState(nullptr); }

void TKFScrollbarPart::SetPressed(bool thumb, bool up, bool down)
{
    fThumbPressed = thumb;
    fUpPressed = up;
    fDownPressed = down;
}

// ---- 'sinf' records

void TKFScrollbarPart::SendState(const TKRCountedPtrArray<TKFLeafPart>* excluded)
{
    KFScrollInfo info = {};
    info.type = KFScrollInfoType;
    if (IsVertical()) {
        info.verticalPresent = 1;
        info.valueV = fValue;
        info.minimumV = fMinimum;
        info.maximumV = fMaximum;
        info.pageV = fPageStep;
    } else {
        info.horizontalPresent = 1;
        info.valueH = fValue;
        info.minimumH = fMinimum;
        info.maximumH = fMaximum;
        info.pageH = fPageStep;
    }
    UpdateMembers(this, &info, excluded);
}

void TKFScrollbarPart::ApplyScrollInfo(const KFScrollInfo& info, TKFResponder* sender)
{
    const bool vertical = IsVertical();
    if (!(vertical ? info.verticalPresent : info.horizontalPresent))
        return;
    fValue = vertical ? info.valueV : info.valueH;
    fMinimum = vertical ? info.minimumV : info.minimumH;
    fMaximum = vertical ? info.maximumV : info.maximumH;
    fPageStep = vertical ? info.pageV : info.pageH;
    UpdateThumbLength();
    if (IsVisible())
        Invalidate();
    KFNotifyListeners(this, KFPartMessageScrollBarTrack, this, reinterpret_cast<intptr_t>(this));
    // Relayed to the other bound parts, so that several bars can share one scroller.
    TKRCountedPtrArray<TKFLeafPart> excluded;
    TKRCountedPtr<IKFPart> senderPart;
    if (sender && sender->QueryInterface(g_KFPartInterfaceID, &senderPart) == KRNoErr && senderPart)
        if (!excluded.Append(TKFLeafPart::FromPart(senderPart.Get())))
            KR_THROW(KRErrOutOfMemory);
    SendState(&excluded);
}

uint8_t TKFScrollbarPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageScrollInfo)
        return TKFLeafPart::HandleMessage(code, sender, data);
    if (!data)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    uint32_t type = 0;
    std::memcpy(&type, bytes, sizeof type);
    const float scale = GetPartInfo().dataScale;
    if (type == KFScrollInfoType) {
        ApplyScrollInfo(*reinterpret_cast<const KFScrollInfo*>(data), sender);
    } else if (type == KFValueTypeInt32) {
        int32_t value = 0;
        std::memcpy(&value, bytes + sizeof type, sizeof value);
        SetCurrentValue(ClampValue(static_cast<int32_t>(value * scale + 0.5)));
    } else if (type == KFValueTypeReal32) {
        float value = 0;
        std::memcpy(&value, bytes + sizeof type, sizeof value);
        SetCurrentValue(ClampValue(static_cast<int32_t>(value * scale)));
    }
    return 0;
}

void TKFScrollbarPart::Disconnect()
{
    TKFLeafPart::Disconnect();
    ResetMembers();
}

// ---- keys

bool TKFScrollbarPart::KeyValue(TKRPlatformEvent* event, int32_t& value)
{
    if (!event)
        return false;
    switch (event->character) {
    case kKeyHome:
        value = fMinimum;
        return true;
    case kKeyEnd:
        value = fMaximum;
        return true;
    case kKeyPageUp:
        value = fValue - fPageStep;
        return true;
    case kKeyPageDown:
        value = fValue + fPageStep;
        return true;
    default:
        return false;
    }
}

bool TKFScrollbarPart::HandleKeyDown(TKRPlatformEvent* event)
{
    int32_t value = 0;
    if (!KeyValue(event, value))
        return TKFLeafPart::HandleKeyDown(event);
    value = ClampValue(value);
    if (value != fValue) {
        SetCurrentValue(value);
        SendState(nullptr);
    }
    return true;
}

bool TKFScrollbarPart::HandleCommandKey(TKRPlatformEvent* event)
{
    int32_t value = 0;
    if (!KeyValue(event, value))
        return TKFLeafPart::HandleCommandKey(event);
    // Control goes with a horizontal bar; a vertical one takes the keys without it.
    const bool control = event->modifiers.control != 0;
    if (control != IsVertical()) {
        value = ClampValue(value);
        if (value != fValue) {
            SetCurrentValue(value);
            SendState(nullptr);
        }
    }
    return true;
}

// ---- the mouse

void TKFScrollbarPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                       TKRPlatformEvent*)
{
    result = TKFFlagPair(true, true);
    const KFScrollBarZone zone = HitTestZone(point);
    if (zone == KFScrollBarZoneNone)
        return;
    TKRRect up, down, track, thumb;
    GetPartRects(up, down, track, thumb);
    TKRRect actionRect = track;
    switch (zone) {
    case KFScrollBarZoneThumb:
        fThumbPressed = 1;
        actionRect.Inset(-kThumbSlackAcross, -kThumbSlackAlong);
        break;
    case KFScrollBarZoneUpArrow:
        fUpPressed = 1;
        actionRect = up;
        break;
    case KFScrollBarZoneDownArrow:
        fDownPressed = 1;
        actionRect = down;
        break;
    default:
        break;
    }
    // The queue takes the action's first reference.
    PostAction(new TKFScrollBarAction(this, actionRect, point, IsVertical(),
                                      GetPartInfo().delayed != 0, zone));
}

// ---- the 'SBar' section

uint32_t TKFScrollbarPart::GetSectionKey() { return KFCode("SBar"); }

void TKFScrollbarPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("CurV"):
        fValue = KRReadTokenLong(stream);
        return;
    case KFCode("MinV"):
        fMinimum = KRReadTokenLong(stream);
        return;
    case KFCode("MaxV"):
        fMaximum = KRReadTokenLong(stream);
        return;
    case KFCode("ArwD"):
        fArrowStep = KRReadTokenLong(stream);
        return;
    case KFCode("PagD"):
        fPageStep = KRReadTokenLong(stream);
        return;
    case KFCode("Fixd"):
        fFixedThumb = KRReadTokenBool(stream);
        return;
    case KFCode("Vert"):
        fOrientation = KRReadTokenBool(stream);
        return;
    case KFCode("VThm"):
        fVThumbID = KRReadTokenShort(stream);
        fThumbImage = nullptr;
        return;
    case KFCode("HThm"):
        fHThumbID = KRReadTokenShort(stream);
        fThumbImage = nullptr;
        return;
    case KFCode("VTrk"):
        fVTrackID = KRReadTokenShort(stream);
        fTrackImage = nullptr;
        return;
    case KFCode("HTrk"):
        fHTrackID = KRReadTokenShort(stream);
        fTrackImage = nullptr;
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    case KFCode("AcpK"):
    case KFCode("Deac"):
        KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFScrollbarPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteLongToken(stream, KFCode("CurV"), fValue);
    KRWriteLongToken(stream, KFCode("MinV"), fMinimum);
    KRWriteLongToken(stream, KFCode("MaxV"), fMaximum);
    KRWriteLongToken(stream, KFCode("ArwD"), fArrowStep);
    KRWriteLongToken(stream, KFCode("PagD"), fPageStep);
    KRWriteBoolToken(stream, KFCode("Fixd"), fFixedThumb != 0);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
    KRWriteShortToken(stream, KFCode("VThm"), fVThumbID);
    KRWriteShortToken(stream, KFCode("HThm"), fHThumbID);
    KRWriteShortToken(stream, KFCode("VTrk"), fVTrackID);
    KRWriteShortToken(stream, KFCode("HTrk"), fHTrackID);
    KRWriteBoolToken(stream, KFCode("Vert"), fOrientation != 0);
}

// ---- tracking

TKFScrollBarAction::TKFScrollBarAction(TKFScrollbarPart* bar, const TKRRect& actionRect,
                                       const TKRPoint& point, bool vertical, bool delayed,
                                       KFScrollBarZone zone)
    : TKFMouseAction(KFScrollBarActionCommand, nullptr, false, false, bar, bar, nullptr, &point,
                     false),
      fBar(bar), fVertical(vertical), fZone(zone), fActionRect(actionRect), fLastStepTime(0),
      fStartValue(0), fCurrentValue(0), fDelayed(delayed), fGrabOffset(0, 0)
{
}

TKFScrollBarAction::~TKFScrollBarAction() = default;

int32_t TKFScrollBarAction::StepValue(const TKRPoint& point)
{
    TKFScrollbarPart* bar = fBar.Get();
    if (!fActionRect.Contains(point))
        return fZone == KFScrollBarZoneThumb ? fStartValue : fCurrentValue;
    const int32_t thumbStart = bar->GetThumbPosition();
    const int32_t thumbEnd = thumbStart + bar->GetThumbLength();
    switch (fZone) {
    case KFScrollBarZoneThumb:
        return bar->ValueFromPoint(TKRPoint(point.x + fGrabOffset.x, point.y + fGrabOffset.y));
    case KFScrollBarZoneUpArrow:
        return fCurrentValue - bar->GetArrowStep();
    case KFScrollBarZoneDownArrow:
        return fCurrentValue + bar->GetArrowStep();
    case KFScrollBarZonePageBefore:
        return Along(point) < thumbStart ? fCurrentValue - bar->GetPageStep() : fCurrentValue;
    case KFScrollBarZonePageAfter:
        return Along(point) >= thumbEnd ? fCurrentValue + bar->GetPageStep() : fCurrentValue;
    default:
        return fCurrentValue;
    }
}

TKFMouseAction* TKFScrollBarAction::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint&,
                                               TKRPoint& current, bool)
{
    TKFScrollbarPart* bar = fBar.Get();
    if (!bar)
        return nullptr;
    bool changed = false;
    if (phase == kBegin) {
        fStartValue = fCurrentValue = bar->GetIntValue();
        const int32_t grab = bar->GetThumbPosition() + 1 + bar->GetThumbLength() / 2 - Along(first);
        fGrabOffset = fVertical ? TKRPoint(0, grab) : TKRPoint(grab, 0);
    } else if (phase == kContinue) {
        const uint32_t now = KRCurrentTick();
        if (fZone == KFScrollBarZoneThumb || now - fLastStepTime > kStepPause) {
            fLastStepTime = now;
            int32_t value = bar->ClampValue(StepValue(current));
            if (value != fCurrentValue) {
                bar->SetValue(&value, KFValueTypeInt32, true, !fDelayed);
                fCurrentValue = value;
                changed = true;
            }
        }
    } else {
        if (bar->IsThumbPressed() || bar->IsUpPressed() || bar->IsDownPressed()) {
            bar->SetPressed(false, false, false);
            bar->Invalidate();
            changed = true;
        }
        if (fDelayed && fCurrentValue != fStartValue) {
            int32_t value = fCurrentValue;
            bar->SetValue(&value, KFValueTypeInt32, true, true);
            bar->BroadcastValueChanged();
            changed = true;
        }
    }
    if (changed)
        bar->AddUpdateRect(g_KRInvertedRect);
    return this;
}
