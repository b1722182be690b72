// The spin control: the small up and down arrows an edit text shows beside itself. It has
// no value of its own; it changes the number of the edit text it is attached to. A press
// on the upper half steps the number up and one on the lower half steps it down, with a
// repeat that speeds up while the button is held; a press on the middle line, or a
// pointer that leaves the control while pressing, drags the number up and down instead.
// The edit text makes and owns it; it is never registered and never written.
#pragma once

#include <cstdint>

#include "KRUIImageDisplay.h"
#include "parts/KFImagePart.h"

class TKFEditTextPart;

// The arrows' interface image and the cursor of the middle band, resources of the program.
constexpr int16_t KFSpinControlImageID = 11102;
constexpr int32_t KFSpinControlDragCursorID = 10022;

class TKFSpinControl : public TKFImagePart {
public:
    // Sized to the arrows' image, which it shows; no cursor of its own and not writable.
    TKFSpinControl();
    ~TKFSpinControl() override;
    // Whatever out held is let go first.
    static void Create(TKRCountedPtr<TKFSpinControl>& out);

    // ---- the image part's: the image's own pointer reactions never apply
    bool IsPointInImage(const TKRPoint& point) override;

    // ---- added operations
    // The edit text whose number the control changes (null: none); no reference is kept.
    virtual void SetTarget(TKFEditTextPart* target);

    // The value moved by delta, scaled by the value's size and the kind (single precision).
    static float StepValue(float value, float delta, bool integerKind);

    // ---- IKFPart
    // The modal tracking of a press: arrows with their repeat, or a drag.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The drag cursor over the band just above the middle, the arrow elsewhere.
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;

    TKFEditTextPart* GetTarget() const { return fTarget; }
    const TKRUIImageDisplay& GetArrowImage() const { return fArrowImage; }

private:
    TKRUIImageDisplay fArrowImage;
    TKFEditTextPart* fTarget;
};
