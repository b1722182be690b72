/*
 * Edits the gradient held by a target part through a slider with one thumb per stop, a strip with
 * a cursor, a colour picker and a position field. AttachTarget finds these children and has to run
 * first; their messages then arrive in HandleMessage. An edit reads the target's gradient into a
 * local copy, changes that and stores it back, so the picker keeps no gradient of its own. It does
 * keep fStopCount, which FollowSlider compares with the slider's thumbs to tell an added or
 * removed thumb from a moved one. Thumbs count from 1, stops from 0.
 */
#include "sharedimplementation/GradientPickerPart.h"

#include "KRColorRGB16.h"
#include "KREvent.h"
#include "KRException.h"
#include "core/KFCode.h"

namespace {

constexpr float kStopTolerance = 0.03f;
constexpr int16_t kBackspace = 8;
constexpr int16_t kDelete = 127;

constexpr int32_t kSliderID = KFCode("slid");
constexpr int32_t kStripID = KFCode("bitm");
constexpr int32_t kColorPickerID = KFCode("ClrP");
constexpr int32_t kPositionID = KFCode("posi");
constexpr int32_t kAddID = KFCode("addk");
constexpr int32_t kRemoveID = KFCode("delk");

// The thumb within the tolerance of v nearest to it, or -1.
int32_t ThumbNear(TKFLinearSliderPart* slider, float v)
{
    // The first thumb may lie exactly at the tolerance, but a later one has to be strictly nearer,
    // so the lower index wins a tie. For v = 0.50, thumbs at 0.48 and 0.51 give thumb 2.
    int32_t best = -1;
    float bestDistance = kStopTolerance;
    const int32_t n = slider->GetThumbCount();
    for (int32_t i = 1; i <= n; ++i) {
        float d = slider->GetValueAt(i) - v;
        if (d < 0.0f)
            d = -d;
        if (d <= bestDistance && (best == -1 || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

const char TGradientPickerPart::kClassName[] = "TGradientPickerPart";

TGradientPickerPart::TGradientPickerPart()
    : fStopSlider(nullptr), fColorPicker(nullptr), fStopCount(0), fSelectedStop(-1)
{
}

TGradientPickerPart::~TGradientPickerPart() = default;

void TGradientPickerPart::Create(TKRCountedPtr<TGradientPickerPart>& out)
{
    TKRCountedPtrOut<TGradientPickerPart>(&out).AdoptNew(new TGradientPickerPart);
}

KRErr TGradientPickerPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IKFGradientPicker)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFGradientPicker>(
        static_cast<TKRCountedPtr<IKFGradientPicker>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TGradientPickerPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TGradientPickerPart::Release() { return TKFNodePart::Release(); }

const char* TGradientPickerPart::GetClassName() { return kClassName; }

// ---- attaching

void TGradientPickerPart::AttachTarget(IKFPart* target)
{
    // A null target fails the cast just as a part of another kind does, and both throw before any
    // member is changed.
    TKFLeafPart* part = dynamic_cast<TKFLeafPart*>(target);
    if (!part)
        KRThrow(KRErrBadParameter, KRGradientPickerPartSourcePath, __LINE__);
    fTarget = part;
    // The stops need a slider: without one nothing could be edited.
    fStopSlider = dynamic_cast<TKFLinearSliderPart*>(FindPartByIDPtr(kSliderID, nullptr));
    if (!fStopSlider)
        KRThrow(KRErrBadParameter, KRGradientPickerPartSourcePath, __LINE__);
    // Cleared before the search, so a strip found by an earlier attachment is not kept when there
    // is none now.
    fGradientBitmap = nullptr;
    if (TKFLeafPart* strip = FindPartByIDPtr(kStripID, nullptr)) {
        TKRCountedPtr<TGradientBitmapPart> bitmap;
        if (strip->QueryInterface(IID_IGradientBitmapPart, &bitmap) == KRNoErr && bitmap) {
            fGradientBitmap = bitmap;
            // The strip reads the gradient straight from the target; it needs the picker only for
            // cursor moves and the enabled state.
            fGradientBitmap->SetGradientSource(fTarget.Get());
            fGradientBitmap->SetOwner(this);
        }
    }
    fColorPicker = nullptr;
    if (TKFLeafPart* picker = FindPartByIDPtr(kColorPickerID, nullptr)) {
        TKRCountedPtr<IKFColorPicker> colour;
        if (picker->QueryInterface(IID_IKFColorPicker, &colour) == KRNoErr && colour) {
            // The child keeps it alive; the plain reference is enough.
            fColorPicker = colour.Get();
            fColorPicker->BindChildren();
            // The picker makes itself the target, not the gradient's part, because its own
            // GetValue and SetValue translate between an RGB colour and the stop at the cursor.
            fColorPicker->SetTarget(this);
        }
    }
    fPositionField = FindPartByIDPtr(kPositionID, nullptr);
    SetEnabled(true);
    fStopSlider->SetEnabled(true);
    RebuildThumbs();
    ConfigureSlider();
    RetargetColorPicker();

    TKRGradient gradient(true);
    ReadGradient(gradient);
    TKRGradientStop stop;
    // Without stops the cursor starts at the left end.
    const int32_t current = fStopSlider->GetCurrentIndex();
    // Thumb 1 stands for stop 0. An index of 0 would wrap to a huge unsigned number, and the
    // second test rejects it whatever GetStop answers.
    const float x = gradient.GetStop(static_cast<uint32_t>(current - 1), stop) && current >= 1
                        ? stop.position
                        : 0.0f;
    if (fGradientBitmap)
        fGradientBitmap->SetCursorPosition(x);
    ShowPosition(x);
}

void TGradientPickerPart::ConfigureSlider()
{
    for (int32_t slot = 0; slot < 3; ++slot)
        fStopSlider->SetThumbImageID(slot, KRGradientPickerThumbBody);
    fStopSlider->LayoutThumbs();
    for (int32_t i = 1; i < 4; ++i)
        fStopSlider->SetRailImageID(i, 0);
    fStopSlider->SetRailImageID(0, 0);
    fStopSlider->LoadRailImages();
    fStopSlider->SetRailImageID(0, KRGradientPickerRailBody);
    fStopSlider->LoadRailImages();
    fStopSlider->DrawNow(false, nullptr);
}

void TGradientPickerPart::RebuildThumbs()
{
    // Removal runs from the last thumb down, so that the indices still to be visited do not shift.
    for (int32_t i = fStopSlider->GetThumbCount(); i >= 1; --i)
        fStopSlider->RemoveThumb(i);
    fStopCount = 0;
    TKRGradient gradient(true);
    ReadGradient(gradient);
    const uint32_t n = gradient.GetStopCount();
    for (uint32_t j = 0; j < n; ++j) {
        TKRGradientStop stop;
        gradient.GetStop(j, stop);
        // Stop j becomes thumb j + 1, the numbering that later insertions rely on. At the end
        // fStopCount equals the number of stops in the gradient.
        fStopSlider->InsertThumb(static_cast<int32_t>(j) + 1, stop.position);
        ++fStopCount;
    }
}

void TGradientPickerPart::RetargetColorPicker()
{
    // Setting the same target again makes the colour picker read the colour at the cursor afresh.
    if (fColorPicker)
        fColorPicker->SetTarget(this);
}

// ---- helpers

void TGradientPickerPart::ReadGradient(TKRGradient& gradient)
{
    // Emptied first, so that without a target the caller gets no stops, whatever the constructor
    // put there.
    gradient.GetStops().SetCount(0);
    if (fTarget)
        fTarget->GetValue(&gradient.GetStops(), KFValueTypeGradient);
}

void TGradientPickerPart::StoreGradient(TKRGradient& gradient)
{
    // The target must not be null here; the editing methods check it before they call. The last
    // argument holds back the notification, which is left to TargetChanged so that a drag can
    // store many times and announce once.
    fTarget->SetValue(&gradient.GetStops(), KFValueTypeGradient, true, false);
}

float TGradientPickerPart::CursorPosition()
{
    return fGradientBitmap ? fGradientBitmap->GetCursorPosition() : 0.0f;
}

void TGradientPickerPart::DrawStripNow()
{
    if (fGradientBitmap)
        fGradientBitmap->DrawNow(false, nullptr);
}

void TGradientPickerPart::ShowPosition(float x)
{
    if (!fPositionField)
        return;
    // No notification is sent, because HandleMessage would take a change message from this field
    // as a position typed by the user and could move a stop.
    fPositionField->SetValue(&x, KFValueTypeReal32, true, false);
    fPositionField->DrawNow(false, nullptr);
}

void TGradientPickerPart::TargetChanged()
{
    if (fTarget)
        fTarget->BroadcastValueChanged();
}

// ---- editing

void TGradientPickerPart::MoveCursorToPixel(int32_t x)
{
    if (!fGradientBitmap)
        return;
    fGradientBitmap->SetCursorX(x);
    // The position is read back from the strip because SetCursorX may have limited x.
    ShowPosition(fGradientBitmap->GetCursorPosition());
}

void TGradientPickerPart::SetColorAtCursor(float red, float green, float blue)
{
    if (!fTarget)
        return;
    TKRGradient gradient(true);
    ReadGradient(gradient);
    const float x = CursorPosition();
    const int32_t at = gradient.FindStopNear(x, kStopTolerance);
    // Away from the stops the colour makes a new stop at the cursor; near one it recolours that
    // stop. With stops at 0.0 and 1.0, a cursor at 0.5 adds a stop, while one at 0.98 recolours
    // the last.
    if (at == -1) {
        const int32_t d = gradient.AddStop(red, green, blue, 1.0f, x);
        // An answer of -1 means that no stop was added; the target, the thumbs and the count then
        // stay as they were.
        if (d != -1) {
            StoreGradient(gradient);
            if (fStopSlider)
                fStopSlider->InsertThumb(d + 1, x);
            ++fStopCount;
        }
    } else {
        gradient.SetStopColor(static_cast<uint32_t>(at), TKRFloatColor{red, green, blue, 1.0f});
        StoreGradient(gradient);
    }
    DrawStripNow();
}

void TGradientPickerPart::AddOrRemoveStopAtCursor(bool add)
{
    if (!fTarget)
        return;
    TKRGradient gradient(true);
    ReadGradient(gradient);
    const float x = CursorPosition();
    const int32_t b = gradient.FindStopNear(x, kStopTolerance);
    if (add && b == -1) {
        TKRFloatColor colour;
        // The new stop takes the colour the gradient already has at this place, so adding it gives
        // the user a handle without choosing a new colour.
        gradient.Evaluate(x, colour);
        const int32_t c = gradient.AddStop(colour, x);
        if (c != -1) {
            StoreGradient(gradient);
            fStopSlider->InsertThumb(c + 1, x);
            ++fStopCount;
        }
    } else if (!add && b != -1 && gradient.RemoveStop(static_cast<uint32_t>(b))) {
        StoreGradient(gradient);
        // With no thumb near the cursor none is removed.
        const int32_t thumb = ThumbNear(fStopSlider, x);
        if (thumb != -1)
            fStopSlider->RemoveThumb(thumb);
        --fStopCount;
        // With the stop gone the colour at the cursor may differ, so the colour picker has to read
        // it again.
        RetargetColorPicker();
    }
    // From here on the steps also run when no stop was added or removed, so the target announces a
    // change in that case too.
    DrawStripNow();
    Invalidate();
    TargetChanged();
}

void TGradientPickerPart::MoveSelectedStop(float v)
{
    if (!fTarget)
        return;
    TKRGradient gradient(true);
    ReadGradient(gradient);
    // The stop was selected by an earlier message and the target's gradient is read anew, so the
    // index may no longer fit. No selection and an index past the end are both ignored.
    if (fSelectedStop < 0 || static_cast<uint32_t>(fSelectedStop) >= gradient.GetStopCount())
        return;
    gradient.MoveStop(static_cast<uint32_t>(fSelectedStop), v);
    StoreGradient(gradient);
    // The cursor goes along with the stop, so a following colour change applies to the stop just
    // moved.
    if (fGradientBitmap)
        fGradientBitmap->SetCursorPosition(v);
    ShowPosition(v);
}

void TGradientPickerPart::FollowSlider()
{
    if (!fTarget || !fStopSlider)
        return;
    const int32_t i = fStopSlider->GetCurrentIndex();
    const float v = fStopSlider->GetCurrentValue();
    const int32_t n = fStopSlider->GetThumbCount();
    const int32_t k = fStopCount;
    TKRGradient gradient(true);
    ReadGradient(gradient);
    // The slider has already changed its thumbs when this runs. With 3 known stops, 4 thumbs mean
    // that one was added and 2 that one was taken away; any other count is treated as a move of
    // the selected stop.
    if (n == k + 1) {
        TKRFloatColor colour;
        gradient.Evaluate(v, colour);
        // The added stop becomes the selected one, so further tracking messages of the same drag
        // move it instead of adding another.
        fSelectedStop = gradient.AddStop(colour, v);
        if (fSelectedStop != -1) {
            StoreGradient(gradient);
            ++fStopCount;
        }
        if (fGradientBitmap)
            fGradientBitmap->SetCursorPosition(v);
    } else if (k == n + 1) {
        if (i >= 0 && gradient.RemoveStop(static_cast<uint32_t>(i))) {
            StoreGradient(gradient);
            --fStopCount;
        } else {
            // When no stop could be removed, the thumbs are built again from the gradient, so that
            // slider and stops agree.
            RebuildThumbs();
        }
    } else {
        MoveSelectedStop(v);
    }
    DrawStripNow();
}

// ---- the value

void TGradientPickerPart::GetValue(void* value, uint32_t type)
{
    // A null value, any other type or a picker without a target is left to the base class.
    if (!value || (type != KFValueTypeGradient && type != KFValueTypeRGBColor) || !fTarget) {
        TKFNodePart::GetValue(value, type);
        return;
    }
    if (type == KFValueTypeGradient) {
        fTarget->GetValue(value, type);
        return;
    }
    TKRGradient gradient(true);
    ReadGradient(gradient);
    TKRFloatColor colour;
    gradient.Evaluate(CursorPosition(), colour);
    auto* rgb = static_cast<TKRColorRGB16*>(value);
    // Components from 0.0 to 1.0 are spread over 16 bits with the fraction cut off, so 0.5 gives
    // 32767.
    rgb->red = static_cast<uint16_t>(colour.red * 65535.0f);
    rgb->green = static_cast<uint16_t>(colour.green * 65535.0f);
    rgb->blue = static_cast<uint16_t>(colour.blue * 65535.0f);
}

void TGradientPickerPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (!value || (type != KFValueTypeGradient && type != KFValueTypeRGBColor) || !fTarget) {
        TKFNodePart::SetValue(value, type, invalidate, notify);
        return;
    }
    if (type == KFValueTypeGradient) {
        fTarget->SetValue(value, type, invalidate, notify);
        return;
    }
    const auto* rgb = static_cast<const TKRColorRGB16*>(value);
    SetColorAtCursor(static_cast<float>(rgb->red) / 65535.0f,
                     static_cast<float>(rgb->green) / 65535.0f,
                     static_cast<float>(rgb->blue) / 65535.0f);
    // SetColorAtCursor stores without notifying, so the caller's two flags are honoured here.
    if (invalidate)
        Invalidate();
    if (notify)
        TargetChanged();
}

// ---- the responder side

uint8_t TGradientPickerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    TKFLeafPart* part = dynamic_cast<TKFLeafPart*>(sender);
    // Until a target and a slider are attached, messages go to the base class unhandled.
    if (!fTarget || !part || !fStopSlider)
        return TKFNodePart::HandleMessage(code, sender, data);
    // The children may let the picker go while it handles them.
    TKRCountedPtr<TGradientPickerPart> keep(this);
    const int32_t id = part->GetPartID();
    if (code == KFPartMessageValueChanged) {
        switch (id) {
        case kAddID:
            AddOrRemoveStopAtCursor(true);
            return 1;
        case kRemoveID:
            AddOrRemoveStopAtCursor(false);
            return 1;
        case kPositionID: {
            float v = 0.0f;
            part->GetValue(&v, KFValueTypeReal32);
            TKRGradient gradient(true);
            ReadGradient(gradient);
            // The stop is looked for where the cursor still stands, not at the typed value. With
            // the cursor on a stop at 0.50, typing 0.70 moves that stop to 0.70; with no stop
            // there, only the cursor moves.
            fSelectedStop = gradient.FindStopNear(CursorPosition(), kStopTolerance);
            if (fSelectedStop == -1) {
                if (fGradientBitmap)
                    fGradientBitmap->SetCursorPosition(v);
            } else {
                MoveSelectedStop(v);
                // The selection served this one move. The slider took no part in it, so its thumbs
                // are rebuilt from the stored gradient.
                fSelectedStop = -1;
                RebuildThumbs();
                fStopSlider->DrawNow(false, nullptr);
            }
            DrawStripNow();
            return 1;
        }
        case kSliderID:
            // FollowSlider still needs the selected stop, so the selection is dropped only
            // afterwards. The target and the picker's listeners are told here and not during
            // tracking, which gives one announcement per finished change.
            FollowSlider();
            fSelectedStop = -1;
            TargetChanged();
            Invalidate();
            BroadcastValueChanged();
            return 1;
        default:
            break;
        }
    } else if (id == kSliderID && code == KFPartMessageTrackBegin) {
        TKRGradient gradient(true);
        ReadGradient(gradient);
        // The stop is picked by the thumb's value before the drag changes it; from then on the
        // tracking messages move it by index.
        fSelectedStop = gradient.FindStopNear(fStopSlider->GetCurrentValue(), kStopTolerance);
        return 1;
    } else if (id == kSliderID && code == KFPartMessageTracking) {
        FollowSlider();
        return 1;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TGradientPickerPart::Disconnect()
{
    // The references are dropped before the base class disconnects, because the colour picker is a
    // plain pointer that only the child part keeps valid. With no target or slider, later messages
    // and keys fall through to the base class.
    fGradientBitmap = nullptr;
    fTarget = nullptr;
    fStopSlider = nullptr;
    fColorPicker = nullptr;
    TKFNodePart::Disconnect();
}

bool TGradientPickerPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (event && fTarget && fStopSlider &&
        (event->character == kBackspace || event->character == kDelete)) {
        // Either key does what the remove button does. The key counts as handled even when no stop
        // lies near the cursor.
        AddOrRemoveStopAtCursor(false);
        return true;
    }
    return TKFNodePart::HandleCommandKey(event);
}
