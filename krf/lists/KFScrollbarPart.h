// The scroll bar: a leaf part that shows a value between a minimum and a maximum as a
// thumb in a track between two arrows, changes it by the mouse and by Home, End, Page
// Up and Page Down, and keeps itself and its bound parts in step through 'sinf'
// records (message 15); its listeners hear 'sbtk' when the value moves. The artwork is
// three scalable images from the program's 'Body' resources. Its value is 'in32'; its
// section is 'SBar'.
#pragma once

#include <cstdint>

#include "parts/KFAutoUpdate.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFLeafPart.h"
#include "parts/KFMouseAction.h"
#include "parts/KFScalableImage.h"

constexpr const char* KFScrollbarPartSourcePath = "krf/KFScrollbarPart";
// The cursor over the thumb.
constexpr int32_t KFScrollbarThumbCursorID = 10017;
// A bar's mouse tracking is this command.
constexpr int32_t KFScrollBarActionCommand = 3006;
// The thumb is never shorter.
constexpr int32_t KFScrollbarMinimumThumb = 16;

// The artwork every bar read from a record draws with.
enum : int16_t {
    KFScrollbarVerticalThumbBody = 10014,
    KFScrollbarHorizontalThumbBody = 10015,
    KFScrollbarVerticalArrowsBody = 10016,
    KFScrollbarHorizontalArrowsBody = 10017,
    KFScrollbarVerticalTrackBody = 10018,
    KFScrollbarHorizontalTrackBody = 10019,
};

// The functions of the arrows image's slices: the up (left) and the down (right) arrow,
// and the slice whose size is the arrow size.
enum : uint16_t {
    KFScrollbarUpArrowFunctions = 0x0006,
    KFScrollbarDownArrowFunctions = 0x0018,
    KFScrollbarArrowSizeFunction = 6,
};

// Where a point lies on the bar.
enum KFScrollBarZone : int32_t {
    KFScrollBarZoneNone = 0,
    KFScrollBarZoneThumb = 1,
    KFScrollBarZoneUpArrow = 2,
    KFScrollBarZoneDownArrow = 3,
    KFScrollBarZonePageBefore = 4,
    KFScrollBarZonePageAfter = 5,
};

class TKFScrollbarPart : public TKFLeafPart, public TKFAutoUpdate {
public:
    static const char kClassName[];

    TKFScrollbarPart();
    static void Create(TKRCountedPtr<TKFScrollbarPart>& out);
    ~TKFScrollbarPart() override;

    // ---- the main table
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void SetActiveState(bool active) override;
    // True over a zone.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The fixed artwork ids, a vertical bar unless told, and the images.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- the responder side
    using TKFLeafPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    bool HandleKeyDown(TKRPlatformEvent* event) override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the bar's own
    int32_t GetIntValue();
    // SetValue with notification, then a redraw.
    void SetValueAndNotify(int32_t value);
    void SetMinimum(int32_t minimum);
    void SetMaximum(int32_t maximum);
    void SetFixedThumb(bool fixed);
    int32_t ClampValue(int32_t value) const;
    // A new value is redrawn and heard by the listeners ('sbtk').
    void SetCurrentValue(int32_t value);
    void Redraw();
    // The state record to the bound parts.
    void SendRange();
    void GetPartRects(TKRRect& up, TKRRect& down, TKRRect& track, TKRRect& thumb);
    int32_t GetThumbPosition();
    // The zone of a point (the leaf part's HitTest is another question).
    KFScrollBarZone HitTestZone(const TKRPoint& point);
    int32_t ValueFromPoint(const TKRPoint& point);
    void UpdateThumbLength();
    void LoadImages();

    int32_t GetMinimum() const { return fMinimum; }
    int32_t GetMaximum() const { return fMaximum; }
    int32_t GetArrowStep() const { return fArrowStep; }
    void SetArrowStep(int32_t step) { fArrowStep = step; }
    int32_t GetPageStep() const { return fPageStep; }
    void SetPageStep(int32_t step) { fPageStep = step; }
    bool IsFixedThumb() const { return fFixedThumb != 0; }
    int32_t GetThumbLength() const { return fThumbLength; }
    int32_t GetArrowSize() const { return fArrowSize; }
    // 0 horizontal, else vertical; 2 until told.
    uint8_t GetOrientation() const { return fOrientation; }
    void SetOrientation(uint8_t orientation) { fOrientation = orientation; }
    bool IsVertical() const { return fOrientation != 0; }
    int16_t GetThumbImageID(bool vertical) const { return vertical ? fVThumbID : fHThumbID; }
    int16_t GetTrackImageID(bool vertical) const { return vertical ? fVTrackID : fHTrackID; }
    int16_t GetArrowsImageID(bool vertical) const { return vertical ? fVArrowsID : fHArrowsID; }
    TKFScalableImage* GetThumbImage() const { return fThumbImage.Get(); }
    TKFScalableImage* GetTrackImage() const { return fTrackImage.Get(); }
    TKFScalableImage* GetArrowsImage() const { return fArrowsImage.Get(); }
    bool IsThumbPressed() const { return fThumbPressed != 0; }
    bool IsUpPressed() const { return fUpPressed != 0; }
    bool IsDownPressed() const { return fDownPressed != 0; }
    // Set at mouse-down, cleared when the tracking ends.
    void SetPressed(bool thumb, bool up, bool down);

private:
    // The bar's length along its axis and its start (left or top).
    int32_t Length();
    int32_t Start();
    void SendState(const TKRCountedPtrArray<TKFLeafPart>* excluded);
    void ApplyScrollInfo(const KFScrollInfo& info, TKFResponder* sender);
    // The new value of one of the four keys, or false for any other key.
    bool KeyValue(TKRPlatformEvent* event, int32_t& value);
    void LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t id, int32_t line);

    int32_t fValue;
    int32_t fMinimum;
    int32_t fMaximum;
    int32_t fArrowStep;
    int32_t fPageStep;
    uint8_t fFixedThumb;
    int32_t fThumbLength;
    uint8_t fOrientation;
    int16_t fVThumbID;
    int16_t fHThumbID;
    int16_t fVTrackID;
    int16_t fHTrackID;
    int16_t fVArrowsID;
    int16_t fHArrowsID;
    TKRCountedPtr<TKFScalableImage> fThumbImage;
    TKRCountedPtr<TKFScalableImage> fTrackImage;
    TKRCountedPtr<TKFScalableImage> fArrowsImage;
    int32_t fArrowSize;
    uint8_t fThumbPressed;
    uint8_t fUpPressed;
    uint8_t fDownPressed;
};

// The bar's tracking: the thumb follows every pass, the arrows and the page areas step
// at once and then every 10 ticks while the pointer stays in the action rectangle.
class TKFScrollBarAction : public TKFMouseAction {
public:
    TKFScrollBarAction(TKFScrollbarPart* bar, const TKRRect& actionRect, const TKRPoint& point,
                       bool vertical, bool delayed, KFScrollBarZone zone);
    ~TKFScrollBarAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;

    const TKRRect& GetActionRect() const { return fActionRect; }
    KFScrollBarZone GetZone() const { return fZone; }
    bool IsDelayed() const { return fDelayed != 0; }

private:
    int32_t Along(const TKRPoint& point) const { return fVertical ? point.y : point.x; }
    // The value after one step at the point; the current value when none is due.
    int32_t StepValue(const TKRPoint& point);

    TKRCountedPtr<TKFScrollbarPart> fBar;
    uint8_t fVertical;
    KFScrollBarZone fZone;
    TKRRect fActionRect;
    uint32_t fLastStepTime;
    int32_t fStartValue;
    int32_t fCurrentValue;
    uint8_t fDelayed;
    TKRPoint fGrabOffset;
};
