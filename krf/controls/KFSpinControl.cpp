/*
 * Runs a press on the arrows as a modal loop that changes the number of the attached edit text.
 * HandleMouseDown reads the number once, keeps its own running copy, sends each new value to the
 * field and closes with FinishSpin. The loop is in one of three modes, up, down or drag; an arrow
 * mode can turn into a drag, but a drag lasts until the release. StepValue scales the steps of a
 * drag and those of the arrows on a number that is not an integer.
 */
#include "controls/KFSpinControl.h"

#include <cmath>
#include <cstdlib>

#include "KRCursor.h"
#include "KREvent.h"
#include "KRIdleTimer.h"
#include "controls/KFEditTextPart.h"

namespace {

constexpr uint32_t kNoTint = 0xFFFFFFFF;

// The repeat of an arrow: its first interval, how much faster it gets, and how often.
constexpr uint32_t kFirstInterval = 18;
// Each speed-up needs more than 35 ticks since the last one, and the interval then runs 18, 15,
// 12, 9, 6, 3, 1.
constexpr uint32_t kIntervalStep = 3;
constexpr uint32_t kAccelerationTicks = 35;
// A drag farther than this from the press puts the cursor back to it.
constexpr int32_t kDragLimit = 10;

int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

enum class Mode { Up, Down, Drag };

// Hides the cursor for the length of a press; shown again at the latest when it ends.
class THiddenCursor {
public:
    THiddenCursor() { KRHideCursor(); }
    ~THiddenCursor() { Show(); }
    // A copy would show the cursor a second time for a single hide.
    THiddenCursor(const THiddenCursor&) = delete;
    THiddenCursor& operator=(const THiddenCursor&) = delete;
    // May be called more than once: the flag lets only the first call through, so one hide is
    // matched by one show.
    void Show()
    {
        if (fHidden)
            KRShowCursor();
        fHidden = false;
    }

private:
    bool fHidden = true;
};

} // namespace

TKFSpinControl::TKFSpinControl() : fTarget(nullptr)
{
    SetCursorID(-1);
    // Its edit text makes it again when it shows its spin box; it is never a record.
    SetPersistent(false);
    // The image has to be set before its bounds are read, since they give the control its size.
    fArrowImage.SetImageID(KFSpinControlImageID, kNoTint, 1.0f, 1.0f);
    TKRRect image;
    fArrowImage.GetImageBounds(image);
    SetSize(TKRPoint(image.right - image.left, image.bottom - image.top), true, false);
    SetImageDisplay(fArrowImage);
}

TKFSpinControl::~TKFSpinControl() = default;

void TKFSpinControl::Create(TKRCountedPtr<TKFSpinControl>& out)
{
    out = nullptr;
    TKRCountedPtrOut<TKFSpinControl>(&out).AdoptNew(new TKFSpinControl);
}

bool TKFSpinControl::IsPointInImage(const TKRPoint&) { return false; }

void TKFSpinControl::SetTarget(TKFEditTextPart* target) { fTarget = target; }

float TKFSpinControl::StepValue(float value, float delta, bool integerKind)
{
    // The bands go by magnitude, so -30 steps like 30, and a limit belongs to the band above it.
    // With delta 1 a plain number goes from 5 to 5.2, from 30 to 31 and from 100 to 110; an
    // integer at 5 goes to 5.1, so a drag needs about ten pixels for a whole step.
    const float a = std::fabs(value);
    float step;
    if (a < 0.1f)
        step = integerKind ? delta / 10.0f : delta / 100.0f;
    else if (a < 2.0f)
        step = integerKind ? delta / 10.0f : delta / 20.0f;
    else if (a < 10.0f)
        step = integerKind ? delta / 10.0f : delta / 5.0f;
    else if (a < 20.0f)
        step = integerKind ? delta : delta / 5.0f;
    else if (a < 50.0f)
        step = delta;
    else if (a < 1000.0f)
        step = delta * 10.0f;
    else
        step = delta * 100.0f;
    return value + step;
}

int32_t TKFSpinControl::GetCursorAt(const TKRPoint& point, int32_t& cursorID)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t half = Height(bounds) / 2;
    // In a control 20 high, half is 10 and y from 7 to 10 gets the drag cursor.
    cursorID = point.y >= half - 3 && point.y <= half ? KFSpinControlDragCursorID : KRCursorArrow;
    return 0;
}

void TKFSpinControl::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*)
{
    // Set before the target is looked at, so a press gets the same answer with or without one.
    result = TKFFlagPair(true, true);
    if (!fTarget)
        return;
    // A listener of the field may let either go while the press runs.
    TKRCountedPtr<TKFSpinControl> self(this);
    TKRCountedPtr<TKFEditTextPart> target(fTarget);

    const bool integerKind = target->GetTextKind() == KFEditTextKindInteger;
    TKRPoint first = point;
    LocalToScreenPoint(first);

    float current = 0.0f;
    target->GetSpinValue(current);
    bool changed = false;
    uint32_t interval = kFirstInterval;
    const uint32_t pressed = KRCurrentTick();
    // The first step is due as soon as the tick count passes that of the press; only later steps
    // wait for the interval.
    uint32_t nextStep = pressed;
    uint32_t acceleration = pressed + kAccelerationTicks;

    TKRRect local;
    GetLocalBounds(local);
    TKRRect partRect = local;
    LocalToScreenRect(partRect);
    const int32_t half = Height(local) / 2;
    const int32_t middle = partRect.top + Height(partRect) / 2;
    Mode mode = Mode::Drag;
    TKRRect arrowRect = partRect;
    // In a control 20 high, y up to 8 steps up, y from 12 steps down, and 9 to 11 stays a drag.
    if (point.y < half - 1) {
        mode = Mode::Up;
        arrowRect.bottom = middle;
    } else if (point.y > half + 1) {
        mode = Mode::Down;
        arrowRect.top = middle;
    }

    RedrawNow();
    THiddenCursor hidden;
    TKRPoint previous = first;

    while (KRIsStillDown()) {
        const TKRPoint mouse = KRInputMousePosition();
        if (mode == Mode::Drag) {
            const float candidate =
                StepValue(current, static_cast<float>(previous.y - mouse.y), integerKind);
            // Putting the cursor back keeps it near the press however long the drag becomes.
            if (std::abs(mouse.y - first.y) > kDragLimit) {
                KRSetCursorPosition(first);
                // The cursor is where the press was: the next move is measured from
                // there, so the move just taken is not counted twice.
                previous = first;
            } else {
                previous = mouse;
            }
            // A pointer at rest gives a delta of 0 and the same value, so the field hears nothing.
            // The running copy keeps the fractions, so small moves add up.
            if (candidate != current) {
                target->SetSpinValue(candidate);
                current = candidate;
                changed = true;
            }
            continue;
        }
        // In the arrow modes the previous point is still the press, so the first drag step
        // measures the whole way from there.
        if (!partRect.Contains(mouse)) {
            mode = Mode::Drag;
            continue;
        }
        const uint32_t now = KRCurrentTick();
        if (now > nextStep) {
            if (arrowRect.Contains(mouse)) {
                changed = true;
                const float delta = mode == Mode::Up ? 1.0f : -1.0f;
                // An integer moves by exactly 1 here, because StepValue would add only 0.1 to a 5.
                current = integerKind ? current + delta : StepValue(current, delta, false);
                target->SetSpinValue(current);
                if (interval > 1 && now > acceleration) {
                    // The test stops the subtraction from reaching 0: from 6 the interval goes to
                    // 3, and from 3 straight to 1.
                    interval = interval > kIntervalStep + 1 ? interval - kIntervalStep : 1;
                    acceleration = now + kAccelerationTicks;
                }
            }
            // Set even when the pointer is off its arrow, and from a fresh tick count, so time
            // spent in the field's update is not made up by a burst of steps.
            nextStep = KRCurrentTick() + interval;
        }
    }

    // The flag tells whether a step was made, not whether the number ended up different.
    target->FinishSpin(changed);
    // The cursor goes back to the press before it is shown, so it reappears where the user left
    // it.
    KRSetCursorPosition(first);
    hidden.Show();
    KRSetCursorShape(KRCursorArrow);
    SetImageDisplay(fArrowImage);
}
