// The slider base: what the linear slider and the knob share. A slider holds one or
// more thumbs inside a range: its value array keeps the minimum in entry 0, the thumbs
// in entries 1 to n and the maximum in entry n + 1. It snaps and orders its thumbs,
// shows them as numbers of its display type, draws their images, its title and its
// value text, tracks them with the mouse, steps them with keys, keeps its bound parts
// in step, and edits its value in a number field while it has the key focus. Where a
// value lies on the screen, which value lies under a point and where its regions are
// is its subclasses' matter. It is never registered: a slider of its own writes itself
// as a node part. Its section is 'TSld'; 'SlTi' is its localisable string.
//
// The files: KFBasicSliderPart.cpp (construction, the interface, the thumbs and their
// images, the display types, the setter of thumb values and the number field's class),
// KFBasicSliderPartValues.cpp (typed values, messages, keys and property records),
// KFBasicSliderPartTokens.cpp (the section), KFBasicSliderPartDrawing.cpp (the texts,
// the number field's life, the mouse, the frame and the sub-parts); the tracking action
// has a file of its own.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFNodePart.h"
#include "parts/KFScalableImage.h"

class TKFSlider;

// Where the slider's errors are raised from, and the lines they name: no value array,
// a thumb image that cannot be made, a tracking action without its slider (made,
// following the mouse, giving feedback).
constexpr const char* KFBasicSliderPartSourcePath = "krf/KFBasicSliderPart";
constexpr int32_t KFSliderLineNoValues = 278;
constexpr int32_t KFSliderLineThumbImage = 1237;
constexpr int32_t KFSliderLineActionMade = 1463;
constexpr int32_t KFSliderLineActionTrack = 1479;
constexpr int32_t KFSliderLineActionFeedback = 1493;

// The program's list of the slider's texts: the percent and degree suffixes and the
// separator of two values.
constexpr int16_t KFSliderStringList = 10002;
constexpr int32_t KFSliderPercentItem = 1;
constexpr int32_t KFSliderDegreeItem = 2;
constexpr int32_t KFSliderSeparatorItem = 3;

// How values are shown ('DiTy'); any other type multiplies by the factor 'ValF'.
enum : int32_t {
    KFSliderDisplayFactor = 0,
    KFSliderDisplayHundredths = 1, // v x 100, a percent sign
    KFSliderDisplayDegrees = 2,    // radians shown in degrees
    KFSliderDisplayPercent = 3,    // the percentage of the range
};

// Where the texts go ('DiPa'); the subclasses lay their regions out by it.
enum : int32_t {
    KFSliderTextsAbove = 0,
    KFSliderNoTexts = 1,
    KFSliderTextsBeside = 2,
};

// Radians to degrees, as a float.
constexpr float KFSliderDegreesPerRadian = 57.29578f;

// Toward zero; a value no 32-bit integer holds gives the nearer end, NaN 0.
int32_t KFSliderTruncate(float value);

// The data of part message 4 at the end of a drag: whether the value changed, and the
// value as an 'in32' record (messages 2 and 3 carry such a record alone).
struct KFSliderTrackEndRecord {
    uint8_t changed;
    TKFTypedValue* value;
};

class IKFSliderPart : public IKRUnknown {
public:
    virtual void SetSliderTitle(const TKRString& title) = 0;
    // A reversed pair is swapped; resetThumbs puts every thumb at the maximum.
    virtual void SetRange(float minimum, float maximum, bool resetThumbs) = 0;
    virtual float GetSnapValue() = 0;
    // A step outside 0 to 100 stores 0 (no snapping).
    virtual void SetSnapValue(float snap) = 0;
    virtual int32_t GetThumbCount() = 0;
    // The new thumb becomes current; an index outside 1 to n + 1 changes nothing.
    virtual void InsertThumb(int32_t index, float value) = 0;
    // Index - 1 becomes current; the last selectable index is answered. An index
    // outside 1 to n changes nothing.
    virtual int32_t RemoveThumb(int32_t index) = 0;
    // The part behind the interface.
    virtual IKFPart* GetPart() = 0;

protected:
    ~IKFSliderPart() = default;
};

// The number field: an edit text that the slider shows over its value text while it
// has the focus. It keeps its slider alive; the slider lets it go.
class TSliderEditText : public TKFEditTextPart {
public:
    // The field of the slider into out (what out held is released).
    static void Create(TKRCountedPtr<TSliderEditText>& out, TKFSlider* slider);
    ~TSliderEditText() override;

    // The field's own focus handling between two redraws: of the field, and of the
    // slider unless the slider has the focus itself.
    void RequestBringToFront(bool flag) override;
    // Only lets the slider go; the slider takes the field out of its children.
    void Disconnect() override;

    TKFSlider* GetSlider() const { return fSlider.Get(); }

private:
    explicit TSliderEditText(TKFSlider* slider);

    TKRCountedPtr<TKFSlider> fSlider;
};

class TKFSlider : public TKFNodePart, public TKFAutoUpdate, public IKFSliderPart {
public:
    TKFSlider();
    ~TKFSlider() override;

    // The node part's answers; counting through the slider side is the part's own.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    IKFSliderPart* AsSliderPart() { return this; }
    // The slider behind the interface; null stays null.
    static TKFSlider* FromSliderPart(IKFSliderPart* part) { return static_cast<TKFSlider*>(part); }

    // ---- IKFSliderPart
    void SetSliderTitle(const TKRString& title) override;
    void SetRange(float minimum, float maximum, bool resetThumbs) override;
    float GetSnapValue() override;
    void SetSnapValue(float snap) override;
    int32_t GetThumbCount() override;
    void InsertThumb(int32_t index, float value) override;
    int32_t RemoveThumb(int32_t index) override;
    IKFPart* GetPart() override;

    // ---- the slider's own operations
    // The thumbs rebuilt from an array laid out like the value array (the minimum, the
    // thumbs, the maximum). No array, or one without both ends, raises 0x80010005.
    virtual void SetAllValues(const TKRArray<float>* values);
    virtual float ToDisplayValue(float value);
    virtual float FromDisplayValue(float display);
    // The one setter of thumb values: first -1 inserts values[0] as a thumb; snapping
    // rewrites the caller's values; neighbours and the range ends stop a thumb.
    virtual void SetThumbValues(int32_t first, float* values, int32_t count, bool redraw,
                                bool updateData, bool notify);
    // Where a value lies on the track, and the value under a point (local coordinates).
    virtual TKRPoint ValueToPoint(float value) = 0;
    virtual float PointToValue(const TKRPoint& point) = 0;
    // Added to a thumb's point.
    virtual TKRPoint GetThumbOffset(int32_t index) = 0;
    // The title, track, value text and edit regions.
    virtual void LayoutRegions() = 0;
    // The value text: the current value, or both values of a two-thumb slider, with the
    // unit of the display type.
    virtual void BuildValueText(TKRString& text, IKRGraphicContext* context);

    // ---- the leaf part's table
    // The title and the value text; the field goes at the first drawing without the
    // focus. Nothing with 'DiPa' 1.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The children, the thumbs, no texts when 'DiPa' was not read, the regions.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    // The track starts a drag (or removes a thumb with control in add/remove mode); the
    // value text chooses a thumb of two and gives the field the focus.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The regions and the field follow the frame.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // 'in16', 'in32', 're32', 'vec2', 'vec3', 'mr32', 'mi32'.
    void GetValue(void* value, uint32_t type) override;

    // ---- the value: the same types; a range redraws when asked and notifies nothing
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    void ReadCustomData(const TKFPropertyRecord& record) override;
    void WriteCustomData(const TKFPropertyRecord& record) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    // Message 5 of the field commits its value; 5 and 15 with a value record set the
    // current thumb or the range and go on.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    // Home, End, the page keys and the arrows step the current thumb.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // The focus: the field is made when it comes.
    void RequestBringToFront(bool flag) override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the thumbs
    void InitSlider(int32_t count, float minimum, float maximum, float snap, int32_t displayType,
                    int32_t decimals);
    // A count below 1 is 1; new thumbs take the maximum.
    void SetThumbCount(int32_t count);
    // The images of the selectable thumbs and their half sizes.
    void LayoutThumbs();
    // Every thumb into the range.
    void ClampThumbValues();
    // The field, when there is one, shows the thumb.
    void SelectThumb(int32_t index);
    void PlaceThumb(int32_t index);
    // The current thumb last, on top.
    void DrawThumbs(IKRGraphicContext* context, const TKRRect& update);

    // ---- plain members
    float GetMinimum() const { return ValueAt(0); }
    float GetMaximum() const { return ValueAt(fThumbCount + 1); }
    // Entry index of the value array (0 the minimum, n + 1 the maximum); an index past
    // either end answers that end.
    float GetValueAt(int32_t index) const { return ValueAt(index); }
    uint32_t CountValues() const { return fValues.GetCount(); }
    float GetCurrentValue() const { return ValueAt(fCurrent); }
    int32_t GetCurrentIndex() const { return fCurrent; }
    int32_t GetFirstSelectable() const { return fFirstSelectable; }
    int32_t GetLastSelectable() const { return fLastSelectable; }
    const TKRString& GetTitle() const { return fTitle; }
    int32_t GetDisplayType() const { return fDisplayType; }
    void SetDisplayType(int32_t type) { fDisplayType = type; }
    int32_t GetDecimals() const { return fDecimals; }
    void SetDecimals(int32_t decimals) { fDecimals = decimals < 0 ? 0 : decimals; }
    int32_t GetTextLayout() const { return fTextLayout; }
    void SetTextLayout(int32_t layout)
    {
        fTextLayout = layout;
        fTextLayoutRead = 1;
    }
    bool IsTextLayoutRead() const { return fTextLayoutRead != 0; }
    bool IsThumbCountRead() const { return fThumbCountRead != 0; }
    float GetFactor() const { return fFactor; }
    void SetFactor(float factor) { fFactor = factor; }
    bool IsDisplayOnly() const { return fDisplayOnly != 0; }
    void SetDisplayOnly(bool flag) { fDisplayOnly = flag; }
    bool IsAddRemove() const { return fAddRemove != 0; }
    void SetAddRemove(bool flag) { fAddRemove = flag; }
    bool AllowsOverlap() const { return fAllowOverlap != 0; }
    void SetAllowOverlap(bool flag) { fAllowOverlap = flag; }
    // 'DBaT': the range ends become selectable; the thumbs are counted again.
    bool AreBoundsThumbs() const { return fBoundsAreThumbs != 0; }
    void SetBoundsAreThumbs(bool flag);
    int16_t GetThumbImageID(int32_t slot) const;
    void SetThumbImageID(int32_t slot, int16_t id);
    TKFScalableImage* GetThumbImage(int32_t index) const;
    TKRRect GetThumbRect(int32_t index) const;
    // Half width and height of the thumb image of slot 0 to 2 (below 0 is slot 0); slot
    // 3 and above answer the widest half width, which follows the three in the record.
    TKRPoint GetThumbHalfSize(int32_t slot) const;
    int32_t GetWidestHalfWidth() const { return fWidestHalfWidth; }
    const TKRRect& GetTitleRegion() const { return fTitleRegion; }
    const TKRRect& GetTrackRegion() const { return fTrackRegion; }
    const TKRRect& GetValueRegion() const { return fValueRegion; }
    const TKRRect& GetEditRegion() const { return fEditRegion; }
    int32_t GetSeparatorX() const { return fSeparatorX; }
    TSliderEditText* GetField() const { return fField.Get(); }
    bool IsLayoutNeeded() const { return fLayoutNeeded != 0; }
    int32_t GetStoredTPId() const { return fTPId; }

protected:
    float ValueAt(int32_t index) const;
    void SetValueAt(int32_t index, float value);
    // The snapped and ordered values stored, from first on (-1 inserts values[0]);
    // false when the thumbs named are not selectable, and nothing is stored.
    bool PlaceThumbValues(int32_t first, float* values, int32_t count);
    // The thumb values a value type gives (their count); false for other types.
    bool ThumbValuesOf(const void* value, uint32_t type, float (&values)[3], int32_t& count);
    // 'mr32' and 'mi32' set the range; false for other types.
    bool SetRangeOf(const void* value, uint32_t type);
    void SetLayoutNeeded(bool flag) { fLayoutNeeded = flag; }
    void SetRegions(const TKRRect& title, const TKRRect& track, const TKRRect& value,
                    const TKRRect& edit);
    void SetWidestHalfWidth(int32_t width) { fWidestHalfWidth = width; }
    // The field's frame follows the edit region.
    void PlaceField(bool invalidate, bool notify);

private:
    // Makes the field while the slider has the focus and shows texts.
    void MakeField();
    // Takes the field out of the children and closes it.
    void DropField();
    // 5 from the field: its value into the current thumb.
    uint8_t CommitField();
    // A bound value or range (messages 5 and 15).
    void TakeBoundValue(intptr_t data);
    // The unit suffix of the display type, empty for none.
    void GetUnit(TKRString& unit);
    // A value shown in the display type with the decimals.
    void FormatValue(float value, TKRString& text);
    // The older single-thumb keys set the count field alone.
    void SetLegacyCount() { fThumbCount = 1; }
    // The first and last selectable indexes for the count and 'DBaT'.
    void RecountSelectable();

    uint8_t fLayoutNeeded;
    uint8_t fDisplayOnly;
    uint8_t fAddRemove;
    uint8_t fAllowOverlap;
    uint8_t fBoundsAreThumbs;
    int32_t fThumbCount;
    int32_t fCurrent;
    int32_t fFirstSelectable;
    int32_t fLastSelectable;
    TKRPoint fHalfSizes[3];
    int32_t fWidestHalfWidth;
    TKRRect fTitleRegion;
    TKRRect fTrackRegion;
    TKRRect fValueRegion;
    TKRRect fEditRegion;
    TKRCountedPtr<TSliderEditText> fField;
    TKRArray<float> fValues;
    int16_t fThumbImageIDs[3];
    TKRCountedPtrArray<TKFScalableImage> fThumbImages;
    TKRArray<TKRRect> fThumbRects;
    TKRDynamicString fTitle;
    float fSnap;
    int32_t fDisplayType;
    int32_t fDecimals;
    int32_t fTextLayout;
    uint8_t fTextLayoutRead;
    uint8_t fThumbCountRead;
    int32_t fSeparatorX;
    float fFactor;
    int32_t fTPId;
    uint8_t fTPIdRead;
};
