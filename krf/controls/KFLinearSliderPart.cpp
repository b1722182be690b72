/*
 * Maps values to points on a horizontal rail and back, and lays out the texts, the rail and its
 * four images around the thumbs. Layout runs in a fixed order: LayoutRegions sets the regions and
 * ends with LayoutRail, which finds the rail's ends inside the track, and LayoutRailImages then
 * places the images from those ends and the thumb values. ValueToPoint and PointToValue share the
 * rail ends, the range and the scale, so a change to one formula needs its inverse changed too. A
 * new custom or display range only marks the layout as needed, and the next DrawContent carries it
 * out; new bounds or a new title lay out at once.
 */
#include "controls/KFLinearSliderPart.h"

#include <cmath>

#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "parts/KFPropertyRecord.h"

namespace {

constexpr int32_t kEnabledState = 1;
constexpr int32_t kDisabledState = 0;

// The rail starts 8 pixels into the track and ends 10 before its right.
constexpr int32_t kRailStartInset = 8;
constexpr int32_t kRailEndInset = 10;
constexpr int32_t kDefaultValueWidth = 40;
constexpr float kDefaultExtentLeft = 20.0f;
constexpr float kDefaultExtentRight = 80.0f;
constexpr int16_t kDefaultRailIDs[4] = {KFLinearSliderBackgroundBody, KFLinearSliderOuterBody,
                                        KFLinearSliderInnerBody, KFLinearSliderOuterBody};

// Texts above the track: a row of up to 15 pixels, the track below it up to 30.
constexpr int32_t kTextRow = 15;
constexpr int32_t kTrackBottom = 30;
constexpr int32_t kValueRightInset = 5;
constexpr int32_t kMinimumTrack = 18;

constexpr float kPageFraction = 0.1f;

enum : int16_t {
    kKeyHome = 1,
    kKeyEnd = 4,
    kKeyPageUp = 11,
    kKeyPageDown = 12,
};

// The ends of the exponential scales: E = e^-2 and e^2.
const double kE = std::exp(-2.0);
const double kE2 = std::exp(2.0);

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// Limits the value before the cast, because converting a double that does not fit an int32_t is
// undefined in C++. The negated comparison also catches NaN, which gives INT32_MIN. Fractions are
// cut towards zero: 88.9 gives 88.
int32_t Truncate(double value)
{
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

const char TKFLinearSliderPart::kClassName[] = "TKFLinearSliderPart";

// ---- construction

TKFLinearSliderPart::TKFLinearSliderPart()
    : fRailStart(0, 0), fRailEnd(0, 0), fTrackSize(0, 0), fCustomRange(0), fDisplayMinimum(0.0f),
      fDisplayMaximum(100.0f), fScale(KFSliderScaleLinear), fRailHalfHeights{0, 0, 0, 0},
      fTrackExtentGiven(0), fTrackExtent{kDefaultExtentLeft, kDefaultExtentRight},
      fValueWidth(kDefaultValueWidth), fRailImageIDs{0, 0, 0, 0}, fThumbVerticalOffset(0)
{
    // Must come before ResetLinearDefaults, which copies the slider's minimum and maximum into the
    // display range and sets the image IDs that LoadRailImages needs.
    InitSlider(1, 0.0f, 100.0f, 0.0f, KFSliderDisplayFactor, 0);
    ResetLinearDefaults(KFSliderScaleLinear);
    LayoutThumbs();
    LoadRailImages();
    fValueWidth = kDefaultValueWidth;
}

TKFLinearSliderPart::~TKFLinearSliderPart()
{
    for (TKRCountedPtr<TKFScalableImage>& image : fRailImages)
        image = nullptr;
}

void TKFLinearSliderPart::Create(TKRCountedPtr<TKFLinearSliderPart>& out)
{
    TKRCountedPtrOut<TKFLinearSliderPart>(&out).AdoptNew(new TKFLinearSliderPart);
}

KRErr TKFLinearSliderPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFSlider::QueryInterface(id, slot);
}

uint32_t TKFLinearSliderPart::AddRef() { return TKFSlider::AddRef(); }

uint32_t TKFLinearSliderPart::Release() { return TKFSlider::Release(); }

const char* TKFLinearSliderPart::GetClassName() { return kClassName; }

// Sets fields only: the rail stays at (0, 0) until LayoutRail runs, and the new rail IDs have no
// effect on the images until LoadRailImages runs.
void TKFLinearSliderPart::ResetLinearDefaults(int32_t scale)
{
    fRailStart = fRailEnd = fTrackSize = TKRPoint(0, 0);
    fCustomRange = 0;
    fDisplayMinimum = GetMinimum();
    fDisplayMaximum = GetMaximum();
    fScale = scale;
    for (int32_t& half : fRailHalfHeights)
        half = 0;
    fTrackExtentGiven = 0;
    fTrackExtent[0] = kDefaultExtentLeft;
    fTrackExtent[1] = kDefaultExtentRight;
    fValueWidth = kDefaultValueWidth;
    for (int32_t i = 0; i < 4; ++i)
        fRailImageIDs[i] = kDefaultRailIDs[i];
    fThumbVerticalOffset = 0;
    for (int32_t slot = 0; slot < 3; ++slot)
        SetThumbImageID(slot, KFLinearSliderThumbBody);
}

// ---- the interfaces

void TKFLinearSliderPart::SetSliderTitle(const TKRString& title)
{
    // The title is stored first because LayoutTextsBeside measures it to place the track. The rail
    // may move as a result, so its images are placed again last.
    TKFSlider::SetSliderTitle(title);
    LayoutRegions();
    LayoutRailImages();
}

void TKFLinearSliderPart::SetCustomRange(bool flag)
{
    fCustomRange = flag;
    // The flag changes which range MappedRange returns, and so where the thumbs stand. The rail
    // images follow at the next draw.
    SetLayoutNeeded(true);
}

void TKFLinearSliderPart::SetDisplayRange(float minimum, float maximum)
{
    const float lo = GetMinimum();
    const float hi = GetMaximum();
    // An end outside the slider's own range is replaced by that range's end, and a reversed pair
    // resets both. With a slider from 0 to 100, (20, 150) becomes 20 to 100, and (80, 20) becomes
    // 0 to 100.
    fDisplayMinimum = lo <= minimum && minimum <= hi ? minimum : lo;
    fDisplayMaximum = lo <= maximum && maximum <= hi ? maximum : hi;
    if (minimum > maximum) {
        fDisplayMinimum = lo;
        fDisplayMaximum = hi;
    }
    SetLayoutNeeded(true);
}

void TKFLinearSliderPart::GetDisplayRange(float& minimum, float& maximum)
{
    minimum = fDisplayMinimum;
    maximum = fDisplayMaximum;
}

// Both numbers are percentages of the part's width. Once given, they replace the automatic track
// width in LayoutTextsBeside and are written to the record. No layout is done here.
void TKFLinearSliderPart::SetTrackExtent(float left, float right)
{
    fTrackExtent[0] = left;
    fTrackExtent[1] = right;
    fTrackExtentGiven = 1;
}

int16_t TKFLinearSliderPart::GetRailImageID(int32_t index) const
{
    return index >= 0 && index < 4 ? fRailImageIDs[index] : 0;
}

// Stores the ID only; the image shown stays the same until LoadRailImages runs. An index outside 0
// to 3 is ignored.
void TKFLinearSliderPart::SetRailImageID(int32_t index, int16_t id)
{
    if (index >= 0 && index < 4)
        fRailImageIDs[index] = id;
}

// The pointer is borrowed, as fRailImages holds the reference. It is null for an index outside 0
// to 3 and for a slot whose ID was 0 when the images were loaded.
TKFScalableImage* TKFLinearSliderPart::GetRailImage(int32_t index) const
{
    return index >= 0 && index < 4 ? fRailImages[index].Get() : nullptr;
}

int32_t TKFLinearSliderPart::GetRailHalfHeight(int32_t index) const
{
    return index >= 0 && index < 4 ? fRailHalfHeights[index] : 0;
}

// ---- geometry

void TKFLinearSliderPart::MappedRange(float& lo, float& hi)
{
    if (fCustomRange) {
        lo = fDisplayMinimum;
        hi = fDisplayMaximum;
    } else {
        lo = GetMinimum();
        hi = GetMaximum();
    }
}

TKRPoint TKFLinearSliderPart::ValueToPoint(float value)
{
    float lo, hi;
    MappedRange(lo, hi);
    // An empty custom range needs no test here: with lo equal to hi, the two comparisons below
    // already send each value to one end of the rail. Past them, value lies above lo and not above
    // hi, so the division by hi - lo has a positive divisor.
    if ((!fCustomRange && hi <= lo) || std::isnan(value))
        return fRailStart;
    if (value <= lo)
        return fRailStart;
    if (value > hi)
        return fRailEnd;
    const double s = fRailStart.x;
    const double x = fRailEnd.x;
    const double t = (static_cast<double>(value) - lo) / (static_cast<double>(hi) - lo);
    // Stretches the range to -2 to 2, the span over which the exponential scales are defined; the
    // middle value gives 0.
    const double u = -2.0 + 4.0 * t;
    int32_t at;
    switch (fScale) {
    // Gives the low values most of the rail. On a rail from 0 to 100 with a range of 0 to 100, the
    // value 50 has u = 0 and lands at 100 - 100 * 0.119, cut to 88.
    case KFSliderScaleLow:
        at = Truncate(x + (s - x) * (std::exp(-u) - kE) / (kE2 - kE));
        break;
    case KFSliderScaleCentre: {
        // The centre value lies in the middle of the rail, wherever the rail starts.
        const double m = s + (x - s) / 2.0;
        // Two mirrored curves meet at m, which spreads the values near the centre. On a rail from
        // 0 to 100 with a range of 0 to 100, 25 lands at 13, 50 at 50 and 75 at 86.
        if (u <= 0.0)
            at = Truncate(s + (std::exp(u) - kE) * (m - s) / (1.0 - kE));
        else
            at = Truncate(x + (std::exp(-u) - kE) * (m - x) / (1.0 - kE));
        break;
    }
    // The mirror image of the low scale: on a rail from 0 to 100 with a range of 0 to 100, the
    // value 50 lands at 11, leaving most of the rail to the high values.
    case KFSliderScaleHigh:
        at = Truncate(s + (std::exp(u) - kE) * (x - s) / (kE2 - kE));
        break;
    // Also takes a scale number that matches no case, which a record can bring in. A rail from 8
    // to 108 with a range of 0 to 50 puts the value 20 at 8 + 40 = 48.
    default: {
        const float fraction = (value - lo) / (hi - lo);
        at = fRailStart.x + Truncate(static_cast<float>(fRailEnd.x - fRailStart.x) * fraction);
        break;
    }
    }
    return TKRPoint(at, fRailStart.y);
}

// Undoes ValueToPoint by solving the same curve for w, the -2 to 2 position. Points beyond the
// rail give the end values. Whole pixels lose precision, so a round trip is not exact: on the low
// scale with rail and range both 0 to 100, 50 goes to pixel 88, which reads back as about 49.9.
float TKFLinearSliderPart::PointToValue(const TKRPoint& point)
{
    float lo, hi;
    MappedRange(lo, hi);
    // A rail without length reads every point as the minimum.
    if (fRailEnd.x <= fRailStart.x)
        return lo;
    if (point.x > fRailEnd.x)
        return hi;
    if (point.x < fRailStart.x)
        return lo;
    const double s = fRailStart.x;
    const double x = fRailEnd.x;
    const double p = point.x;
    double w;
    switch (fScale) {
    case KFSliderScaleLow:
        w = -std::log(kE + (kE2 - kE) * (p - x) / (s - x));
        break;
    case KFSliderScaleCentre: {
        const double m = s + (x - s) / 2.0;
        if (p <= m)
            w = std::log(kE + (1.0 - kE) * (p - s) / (m - s));
        else
            w = -std::log(kE + (1.0 - kE) * (p - x) / (m - x));
        break;
    }
    case KFSliderScaleHigh:
        w = std::log(kE + (kE2 - kE) * (p - s) / (x - s));
        break;
    default: {
        const float fraction = static_cast<float>((p - s) / (x - s));
        return lo + (hi - lo) * fraction;
    }
    }
    // Turns w from -2 to 2 back into the range: w = 0 gives the middle value. The linear scale has
    // already returned above.
    return static_cast<float>(lo + (w + 2.0) * (static_cast<double>(hi) - lo) / 4.0);
}

// Pushes thumbs apart so that equal values do not stack them, unless overlap is allowed. Indexes
// start at 1; the middle thumb of an odd count stays in place, lower ones move left and higher
// ones right. Two thumbs of half width 6 get -7 and 6, so at equal values their centres are 13
// pixels apart.
TKRPoint TKFLinearSliderPart::GetThumbOffset(int32_t index)
{
    const int32_t n = GetThumbCount();
    if (AllowsOverlap() || 2 * index == n + 1)
        return TKRPoint(0, fThumbVerticalOffset);
    int32_t x = 0;
    if (index > (n + 1) / 2) {
        for (int32_t j = 2 * index - 1; j >= n + 1; --j)
            x += GetThumbHalfSize(Min((j - 1) / 2, 2)).x;
    } else {
        for (int32_t j = 2 * index; j <= n; ++j)
            x += GetThumbHalfSize(Min((j + 1) / 2, 3)).x;
        x = -x - 1;
    }
    return TKRPoint(x, fThumbVerticalOffset);
}

void TKFLinearSliderPart::LayoutRegions()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const int32_t w = r - l, h = b - t;
    switch (GetTextLayout()) {
    case KFSliderTextsAbove: {
        // A part lower than 30 pixels shortens the track first: height 20 leaves the text row its
        // 15 pixels and the track 5. Below 15 the track has no height at all.
        const int32_t row = t + Min(h, kTextRow);
        // The regions go in as title, track, value and edit field. A part 200 wide with the
        // default value width has its edit field from 155 to 195; the Max keeps the field's left
        // side from passing the part's left side when the part is narrow.
        SetRegions(
            TKRRect(l, t, r, row), TKRRect(l, row, r, t + Min(h, kTrackBottom)),
            TKRRect(l, t, r - kValueRightInset, row),
            TKRRect(l + Max(w - fValueWidth - kValueRightInset, 0), t, r - kValueRightInset, row));
        break;
    }
    case KFSliderTextsBeside:
        LayoutTextsBeside(bounds);
        break;
    // Without texts the track takes all the bounds, and the inverted rectangle marks a region that
    // does not exist.
    default:
        SetRegions(g_KRInvertedRect, bounds, g_KRInvertedRect, g_KRInvertedRect);
        break;
    }
    // Reads the track region just set, so it must come last. The rail images are not placed here;
    // that is left to the caller.
    LayoutRail();
}

// Puts the title left, the track in the middle and the values right, each text centred in height.
// A given track extent is followed as it is; otherwise the track gets what the title and the value
// width leave over, and the title gives way when that is too little.
void TKFLinearSliderPart::LayoutTextsBeside(const TKRRect& bounds)
{
    const int32_t l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const int32_t w = r - l, h = b - t;
    const TKRTextStyle& style = GetPartInfo().textStyle;
    int32_t tw = static_cast<int32_t>(KRMeasureTextWidthWithStyle(GetTitle(), style));
    TKRFontInfo font;
    KRGetFontInfoWithStyle(style, font);
    const int32_t lh = font.ascent + font.descent;
    // The height of two lines of text with the leading between them; a text gets this taller block
    // only where the part is at least as high.
    const int32_t th = font.leading + 2 * lh;
    const int32_t vt = t + (h - lh) / 2;
    const int32_t vb = vt + lh;
    int32_t titleTop = vt, titleBottom = vb;
    int32_t valueTop = vt, valueBottom = vb;
    const int32_t blockTop = t + (h - th) / 2;
    int32_t trackLeft, trackRight;
    if (!fTrackExtentGiven) {
        int32_t minTrack = kMinimumTrack;
        for (int32_t i = 0; i <= 2 * GetThumbCount() - 1; ++i)
            minTrack += 2 * GetThumbHalfSize(Min(i, 2)).x;
        trackLeft = l + tw;
        trackRight = Max(r - fValueWidth, l);
        // Too narrow a track halves the title's width, and the title takes two lines if they fit.
        // With a part 200 wide, a title of 80 and a value width of 40, the track of 80 is under
        // 1.5 * 80, so it grows to run from 41 to 160. If even that is not enough for the thumbs,
        // the track takes the whole width less a pixel on each side.
        if (trackRight - trackLeft < 1.5 * tw || trackRight <= trackLeft + minTrack) {
            tw = tw / 2 + 1;
            trackLeft = l + tw;
            if (h >= th) {
                titleTop = blockTop;
                titleBottom = blockTop + th;
            }
            if (trackRight <= trackLeft + minTrack) {
                trackLeft = l + 1;
                trackRight = r - 1;
            }
        }
    } else {
        // Percent of the width: 20 and 80 in a part 200 wide give a track from 40 to 160. The
        // value width plays no part here, as the values get what is left to the right of the
        // track.
        trackLeft = Truncate(l + w * static_cast<double>(fTrackExtent[0]) / 100.0);
        trackRight = Truncate(l + w * static_cast<double>(fTrackExtent[1]) / 100.0);
        if (trackLeft - l < tw && h >= th) {
            titleTop = blockTop;
            titleBottom = blockTop + th;
        }
    }
    // Two thumbs mean two values, so the value region takes the two-line block when the part is
    // high enough.
    if (GetThumbCount() == 2 && h >= th) {
        valueTop = blockTop;
        valueBottom = blockTop + th;
    }
    const TKRRect value(trackRight, valueTop, r, valueBottom);
    const TKRRect edit(value.left, value.top - 1, value.right, value.bottom);
    SetRegions(TKRRect(l, titleTop, trackLeft, titleBottom), TKRRect(trackLeft, t, trackRight, b),
               TKRRect(value.left + 2, value.top - 1, value.right, value.bottom - 1), edit);
}

// Insets the rail from the track so that the thumbs stay inside at both ends. Without overlap each
// end also gives up thumb half widths: a track from 0 to 200 with one thumb of half width 6 has
// its rail from 14 to 184, and with overlap allowed from 8 to 190.
void TKFLinearSliderPart::LayoutRail()
{
    TKRRect track = GetTrackRegion();
    // A missing track counts as empty. The rail's end then lies left of its start, the case in
    // which PointToValue answers with the minimum.
    if (track == g_KRInvertedRect)
        track = TKRRect(0, 0, 0, 0);
    const int32_t width = track.right - track.left;
    fTrackSize = TKRPoint(width, track.bottom - track.top);
    const int32_t y = track.top + (track.bottom - track.top) / 2;
    int32_t start = track.left + kRailStartInset;
    int32_t end = track.left + width - kRailEndInset;
    if (!AllowsOverlap()) {
        const int32_t n = GetThumbCount();
        for (int32_t i = 1; i <= n; ++i)
            start += GetThumbHalfSize(Min((i - 1) / 2, 2)).x;
        for (int32_t j = n + 1; j <= 2 * n; ++j)
            end -= GetThumbHalfSize(Min(Min(n - 1, (j + 1) / 2), 2)).x;
    }
    fRailStart = TKRPoint(start, y);
    fRailEnd = TKRPoint(end, y);
}

// ---- the rail's images

void TKFLinearSliderPart::LoadRailImages()
{
    for (int32_t k = 0; k < 4; ++k) {
        fRailHalfHeights[k] = 0;
        // ID 0 means no image: the slot is emptied, and the layout and drawing code skip it.
        if (fRailImageIDs[k] == 0) {
            fRailImages[k] = nullptr;
            continue;
        }
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        if (!image)
            KRThrow(KRErrBadParameter, KFLinearSliderPartSourcePath, __LINE__);
        image->LoadFromResource(fRailImageIDs[k]);
        fRailImages[k] = image;
        TKRRect natural;
        image->GetNaturalBounds(natural);
        // Halved because the images are laid out evenly around the rail's middle. An odd height
        // loses a pixel: 15 gives 7, so the image is 14 high.
        fRailHalfHeights[k] = (natural.bottom - natural.top) / 2;
    }
    LayoutRailImages();
}

void TKFLinearSliderPart::LayoutRailImages()
{
    const TKRRect track = GetTrackRegion();
    const int32_t n = GetThumbCount();
    if (track.IsEmpty() || n < 1)
        return;
    // Where thumb i really stands: the point of its value plus the shift that keeps thumbs apart.
    // The images must meet there and not at the bare value point.
    auto at = [&](int32_t i) {
        const TKRPoint offset = GetThumbOffset(i);
        const TKRPoint p = ValueToPoint(GetValueAt(i));
        return TKRPoint(p.x + offset.x, p.y + offset.y);
    };
    const TKRPoint p1 = at(1);
    const TKRPoint p2 = n >= 2 ? at(2) : p1;
    const TKRPoint pn = at(n);
    const int32_t c = (track.bottom - track.top) / 2;
    const int32_t mid = track.top + c;
    const int32_t left =
        track.left + kRailStartInset + (AreBoundsThumbs() ? 0 : GetThumbHalfSize(0).x);
    const int32_t right =
        track.right - kRailEndInset - GetThumbHalfSize(Min(GetLastSelectable() - 1, 2)).x;
    const int32_t* half = fRailHalfHeights;
    // The background spans the full track width; the other three images divide the rail between
    // them at the thumbs.
    if (TKFScalableImage* background = fRailImages[0].Get()) {
        TKRRect r(0, c - half[0], track.right - track.left, c + half[0]);
        r.Offset(track.left, track.top);
        background->SetBounds(r);
    }
    if (TKFScalableImage* image = fRailImages[1].Get())
        image->SetBounds(TKRRect(left, mid - half[1], p1.x, mid + half[1]));
    TKFScalableImage* middle = fRailImages[2].Get();
    TKFScalableImage* rest = fRailImages[3].Get();
    if (!middle)
        return;
    // With one thumb, images 1 and 2 meet at it and image 3 keeps its old bounds, which is why
    // DrawContent draws image 3 only from two thumbs up.
    if (n == 1) {
        middle->SetBounds(TKRRect(p1.x, p1.y - half[2], right, mid + half[2]));
        return;
    }
    if (!rest)
        return;
    const TKRPoint& last = n == 2 ? p2 : pn;
    // Image 2 runs from the first thumb to the last and passes under any thumbs between them;
    // image 3 fills the rest of the rail.
    middle->SetBounds(TKRRect(p1.x, p1.y - half[2], last.x, last.y + half[2]));
    rest->SetBounds(TKRRect(last.x, last.y - half[3], right, mid + half[3]));
}

// ---- drawing, keys, the frame, sub-parts

void TKFLinearSliderPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFSlider::DrawContent(context, update);
    if (!context)
        return;
    const int32_t state = IsEnabled() ? kEnabledState : kDisabledState;
    // Settles the layout that the range setters put off. The rail comes first because the images
    // are placed through ValueToPoint, which reads its ends.
    if (IsLayoutNeeded()) {
        LayoutRail();
        LayoutRailImages();
        SetLayoutNeeded(false);
    }
    auto draw = [&](TKFScalableImage* image) {
        image->SetState(state);
        image->Draw(context, update);
    };
    if (fRailImages[0])
        draw(fRailImages[0]);
    // Drawn only as a pair: if either image is missing, the other is left out too.
    if (fRailImages[1] && fRailImages[2]) {
        draw(fRailImages[1]);
        draw(fRailImages[2]);
    }
    if (GetThumbCount() >= 2 && fRailImages[3])
        draw(fRailImages[3]);
    // Last, so that the thumbs lie on top of the rail images.
    DrawThumbs(context, update);
}

bool TKFLinearSliderPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // Only a custom range needs its own keys, since Home, End and the page keys must then work on
    // the displayed range and not on the whole one. With shift down, the slider's handling
    // applies.
    if (!event || !fCustomRange || event->modifiers.shift)
        return TKFSlider::HandleCommandKey(event);
    float lo, hi;
    GetDisplayRange(lo, hi);
    float value;
    switch (event->character) {
    case kKeyHome:
        value = lo;
        break;
    case kKeyEnd:
        value = hi;
        break;
    case kKeyPageUp:
        // A page is a tenth of the displayed range: 4 for a display from 20 to 60.
        value = GetCurrentValue() + (hi - lo) * kPageFraction;
        break;
    case kKeyPageDown:
        value = GetCurrentValue() - (hi - lo) * kPageFraction;
        break;
    default:
        return TKFSlider::HandleCommandKey(event);
    }
    SetThumbValues(GetCurrentIndex(), &value, 1, true, true, false);
    return true;
}

void TKFLinearSliderPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect current;
    GetBoundsInParent(current);
    if (current == bounds)
        return;
    TKFSlider::SetBounds(bounds, invalidate, notify);
    // Follows the slider's own step because the rail is computed from the track region, and the
    // images from the rail.
    LayoutRail();
    LayoutRailImages();
}

void TKFLinearSliderPart::ReadSubParts(TKRiostream& stream)
{
    // The program's own artwork, whatever the record named.
    for (int32_t i = 0; i < 4; ++i)
        fRailImageIDs[i] = kDefaultRailIDs[i];
    for (int32_t slot = 0; slot < 3; ++slot)
        SetThumbImageID(slot, KFLinearSliderThumbBody);
    TKFSlider::ReadSubParts(stream);
    // Comes after the default IDs are set above, so it loads those and also refreshes the half
    // heights.
    LoadRailImages();
    // ReadToken stores the display range unchecked, so it is brought inside the slider's range
    // here. With a slider from 0 to 100, a stored -10 to 120 becomes 0 to 100.
    if (fDisplayMinimum < GetMinimum())
        fDisplayMinimum = GetMinimum();
    if (fDisplayMaximum > GetMaximum())
        fDisplayMaximum = GetMaximum();
}

// ---- property records

void TKFLinearSliderPart::ReadCustomData(const TKFPropertyRecord& record)
{
    // A known key without a value changes nothing but still counts as handled; only unknown keys
    // go on to the slider.
    const void* value = record.GetValue();
    const uint32_t key = record.GetKey();
    switch (key) {
    case KFCode("CstR"):
        if (value)
            SetCustomRange(*record.ValueAs<uint8_t>() != 0);
        return;
    case KFCode("MnDp"):
        if (value)
            fDisplayMinimum = *record.ValueAs<float>();
        return;
    case KFCode("MxDp"):
        if (value)
            fDisplayMaximum = *record.ValueAs<float>();
        return;
    case KFCode("RlI1"):
    case KFCode("RlI2"):
    case KFCode("RlI3"):
        // Relies on the three codes being consecutive: RlI1 gives index 1 and RlI3 index 3. Index
        // 0, the background, has no key.
        if (value)
            fRailImageIDs[1 + key - KFCode("RlI1")] = *record.ValueAs<int16_t>();
        return;
    case KFCode("ScDi"):
        if (value)
            fScale = *record.ValueAs<int32_t>();
        return;
    case KFCode("TDRa"):
        if (value)
            SetTrackExtent(record.ValueAs<float>()[0], record.ValueAs<float>()[1]);
        return;
    default:
        TKFSlider::ReadCustomData(record);
        return;
    }
}

// The counterpart of ReadCustomData: copies each field into the record's storage with the same
// type that the reader expects, so a type changed in one must change in the other. A known key
// without storage writes nothing.
void TKFLinearSliderPart::WriteCustomData(const TKFPropertyRecord& record)
{
    void* storage = record.GetStorage();
    const uint32_t key = record.GetKey();
    switch (key) {
    case KFCode("CstR"):
        if (storage)
            *record.StorageAs<uint8_t>() = fCustomRange;
        return;
    case KFCode("MnDp"):
        if (storage)
            *record.StorageAs<float>() = fDisplayMinimum;
        return;
    case KFCode("MxDp"):
        if (storage)
            *record.StorageAs<float>() = fDisplayMaximum;
        return;
    case KFCode("RlI1"):
    case KFCode("RlI2"):
    case KFCode("RlI3"):
        if (storage)
            *record.StorageAs<int16_t>() = fRailImageIDs[1 + key - KFCode("RlI1")];
        return;
    case KFCode("ScDi"):
        if (storage)
            *record.StorageAs<int32_t>() = fScale;
        return;
    case KFCode("TDRa"):
        // Gives the stored percentages even when none were set, in which case they are the
        // defaults 20 and 80.
        if (storage) {
            record.StorageAs<float>()[0] = fTrackExtent[0];
            record.StorageAs<float>()[1] = fTrackExtent[1];
        }
        return;
    default:
        TKFSlider::WriteCustomData(record);
        return;
    }
}

// ---- the 'LnSl' section

uint32_t TKFLinearSliderPart::GetSectionKey() { return KFCode("LnSl"); }

void TKFLinearSliderPart::WriteTokens(TKRiostream& stream)
{
    TKFSlider::WriteTokens(stream);
    KRWriteShortToken(stream, KFCode("RlI1"), fRailImageIDs[1]);
    KRWriteShortToken(stream, KFCode("RlI2"), fRailImageIDs[2]);
    KRWriteShortToken(stream, KFCode("RlI3"), fRailImageIDs[3]);
    KRWriteLongToken(stream, KFCode("ScDi"), fScale);
    KRWriteBoolToken(stream, KFCode("CstR"), fCustomRange != 0);
    KRWriteFloatToken(stream, KFCode("MnDp"), fDisplayMinimum);
    KRWriteFloatToken(stream, KFCode("MxDp"), fDisplayMaximum);
    // Written only when given, because reading this token turns the automatic track width off.
    if (fTrackExtentGiven)
        KRWriteFloatArrayToken(stream, KFCode("TDRa"), 2, fTrackExtent);
    // Read, it is kept: a rewrite must not fall back to the default width.
    if (fValueWidth != kDefaultValueWidth)
        KRWriteLongToken(stream, KFCode("LSVW"), fValueWidth);
}

void TKFLinearSliderPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("CstR"):
        fCustomRange = KRReadTokenBool(stream);
        return;
    case KFCode("MnDp"):
        fDisplayMinimum = KRReadTokenFloat(stream);
        return;
    case KFCode("MxDp"):
        fDisplayMaximum = KRReadTokenFloat(stream);
        return;
    case KFCode("ScDi"):
        fScale = KRReadTokenLong(stream);
        return;
    // Another form of the scale that knows two choices only; WriteTokens does not write it, as
    // 'ScDi' carries the full number. If a record holds both, the later one wins.
    case KFCode("LinD"):
        fScale = KRReadTokenBool(stream) ? KFSliderScaleLinear : KFSliderScaleLow;
        return;
    case KFCode("LSVW"):
        fValueWidth = KRReadTokenLong(stream);
        return;
    case KFCode("RlI1"):
    case KFCode("RlI2"):
    case KFCode("RlI3"):
        fRailImageIDs[1 + key - KFCode("RlI1")] = KRReadTokenShort(stream);
        return;
    case KFCode("TDRa"): {
        float extent[2];
        KRReadTokenFloatArray(stream, 2, extent);
        // Goes through the setter so that the extent also counts as given; filling the array alone
        // would leave the automatic width in use.
        SetTrackExtent(extent[0], extent[1]);
        return;
    }
    default:
        TKFSlider::ReadToken(key, stream);
        return;
    }
}
