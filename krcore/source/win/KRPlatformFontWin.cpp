/*
 * Creates GDI fonts from font descriptions and reads metrics, kerning pairs and glyph outlines
 * from them. Measurements select a temporary font into a device context through SelectedFont,
 * which restores the context and deletes the font afterwards. Scaled metrics, kerning and outlines
 * measure a font made at em height and scale the numbers down, so that rounding at small sizes
 * does not enter the measurement. Kerning is loaded on the first real lookup, through a reader
 * that can be replaced.
 */
#include "KRPlatformFontWin.h"

#include "KRErrors.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRScopedBlock.h"
#include "KRTypeManagerWin.h"

namespace {

// The name as a face name: one unit per character, cut to what a face name holds.
void FaceName(const KRFontDescription& font, wchar_t (&face)[LF_FACESIZE])
{
    font.name.CopyToUTF16(reinterpret_cast<uint16_t*>(face), LF_FACESIZE);
}

// The screen's device context for the length of one call.
class ScreenDC {
public:
    ScreenDC() : fDC(GetDC(nullptr)) {}
    ~ScreenDC()
    {
        if (fDC)
            ReleaseDC(nullptr, fDC);
    }
    // A copy would release the same device context twice.
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC Get() const { return fDC; }

private:
    HDC fDC;
};

// A font selected into a device context while it lives; deleted at the end.
class SelectedFont {
public:
    // Takes ownership of the font even when it cannot be selected, so callers can pass a newly
    // made handle straight in and must not delete it themselves. fPrevious stays null when either
    // handle is missing or the selection fails, which is what IsSelected reports.
    SelectedFont(HDC dc, HFONT font)
        : fDC(dc), fFont(font), fPrevious(dc && font ? SelectObject(dc, font) : nullptr)
    {
    }
    ~SelectedFont()
    {
        // The old font goes back first: GDI does not delete a font properly while it is still
        // selected into a device context.
        if (fPrevious)
            SelectObject(fDC, fPrevious);
        if (fFont)
            DeleteObject(fFont);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    bool IsSelected() const { return fPrevious != nullptr; }

private:
    HDC fDC;
    HFONT fFont;
    HGDIOBJ fPrevious;
};

// The text metrics of the font on the device context; false when it could not be
// selected or measured.
bool ReadTextMetrics(HDC dc, HFONT font, TEXTMETRICW& metrics)
{
    SelectedFont selected(dc, font);
    return selected.IsSelected() && GetTextMetricsW(dc, &metrics);
}

} // namespace

// The caller owns the handle and must release it with DeleteObject, or pass it to SelectedFont,
// which does so.
void KRCreatePlatformFont(const KRFontDescription& font, HFONT& handle)
{
    wchar_t face[LF_FACESIZE];
    FaceName(font, face);
    const int32_t size = KRTruncateFontSize(font.size);
    // A negative height asks GDI for a character height, without internal leading, where a
    // positive one means the cell height. Size 12 becomes -12. INT32_MIN has no positive
    // counterpart in 32 bits, so it is replaced before the negation could overflow.
    const int height = size == INT32_MIN ? INT32_MAX : -size;
    handle =
        CreateFontW(height, 0, 0, 0, KRWeightFromFace(font.face),
                    (font.face & KRFaceItalic) ? TRUE : FALSE, FALSE, FALSE, KRFontCharacterSet,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
}

// The height is negated to select by em height, so callers pass it as a positive number. The new
// font belongs to the caller.
HFONT KRCreateEmFont(const KRFontDescription& font, int32_t height)
{
    wchar_t face[LF_FACESIZE];
    FaceName(font, face);
    return CreateFontW(-height, 0, 0, 0, KREmFontWeight(font),
                       (font.face & KRFaceItalic) ? TRUE : FALSE, FALSE, FALSE, KRFontCharacterSet,
                       0, 0, 0, font.pitchAndFamily, face);
}

KRErr KRReadFontMetrics(HDC dc, const KRFontDescription& font, KRFontMetrics& metrics)
{
    HFONT handle = nullptr;
    KRCreatePlatformFont(font, handle);
    TEXTMETRICW tm;
    // Untouched values must not pass for metrics: the caller learns that none came.
    if (!ReadTextMetrics(dc, handle, tm))
        return KRErrBadFormat;
    metrics.ascent = tm.tmAscent;
    metrics.descent = tm.tmDescent;
    metrics.widest = tm.tmMaxCharWidth;
    metrics.leading = tm.tmExternalLeading;
    return KRNoErr;
}

// Measures the font at em height and scales down to the wanted size. Unlike KRReadFontMetrics, it
// fills leading from the internal leading and leaves widest as the caller passed it.
KRErr KRReadFontScaledMetrics(HDC dc, const KRFontDescription& font, KRFontMetrics& metrics)
{
    TEXTMETRICW tm;
    if (!ReadTextMetrics(dc, KRCreateEmFont(font), tm))
        return KRErrBadFormat;
    const int32_t size = static_cast<int16_t>(KRTruncateFontSize(font.size));
    // Multiplying before dividing keeps the precision, and the integer division then drops the
    // fraction. An ascent of nine tenths of the em at size 12 gives 10, not 10.8.
    metrics.ascent = size * tm.tmAscent / KRFontEmUnits;
    metrics.descent = size * tm.tmDescent / KRFontEmUnits;
    metrics.leading = size * tm.tmInternalLeading / KRFontEmUnits;
    return KRNoErr;
}

KRErr KRGetFontMetrics(const KRFontDescription& font, KRFontMetrics& metrics)
{
    ScreenDC screen;
    return KRReadFontMetrics(screen.Get(), font, metrics);
}

KRErr KRGetFontScaledMetrics(const KRFontDescription& font, KRFontMetrics& metrics)
{
    ScreenDC screen;
    return KRReadFontScaledMetrics(screen.Get(), font, metrics);
}

// The name is read on the first call and the same object is returned from then on.
const TKRString255& KRGetSystemFontName()
{
    static TKRString255 name;
    static bool made = false;
    if (!made) {
        // Set before the attempt, so a failed read is not repeated and the name stays as
        // constructed.
        made = true;
        LOGFONTW logical;
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical)) {
            // Ends the string even if the face name fills the whole array.
            logical.lfFaceName[LF_FACESIZE - 1] = 0;
            name.SetUTF16(reinterpret_cast<const uint16_t*>(logical.lfFaceName));
        }
    }
    return name;
}

// ---- kerning

namespace {

// Null selects KRReadSystemKerningPairs. A WinKerning that has already loaded its pairs does not
// notice a later change.
KRKerningPairReader g_pairReader = nullptr;

} // namespace

// True with an empty list means that the system reported no pairs. False means that there was no
// device context or not enough memory.
bool KRReadSystemKerningPairs(const KRFontDescription& font, TKRValueArray<KRKerningPair>& pairs)
{
    pairs.SetCount(0);
    ScreenDC screen;
    HDC dc = screen.Get();
    if (!dc)
        return false;
    // Without the em-sized font the pairs come from the context's current font.
    SelectedFont selected(dc, KRCreateEmFont(font));
    // Without a buffer the call returns the number of pairs, which sizes both arrays below.
    const DWORD count = GetKerningPairsW(dc, 0, nullptr);
    if (count == 0)
        return true;
    KERNINGPAIR* system = nullptr;
    try {
        system = static_cast<KERNINGPAIR*>(KRAllocateZeroed(count, sizeof(KERNINGPAIR)));
        if (!pairs.SetCount(count)) {
            KRFree(system);
            return false;
        }
    } catch (const TKRException& e) {
        // Running out of memory becomes a plain false; other exceptions go on to the caller.
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        KRFree(system);
        return false;
    }
    const DWORD read = GetKerningPairsW(dc, count, system);
    // Only entries the second call really filled are copied, and the list is then cut to that
    // number.
    const uint32_t kept = read < count ? read : count;
    for (uint32_t i = 0; i < kept; ++i)
        pairs[i] = {system[i].wFirst, system[i].wSecond, system[i].iKernAmount};
    pairs.SetCount(kept);
    KRFree(system);
    return true;
}

KRKerningPairReader KRSetKerningPairReader(KRKerningPairReader reader)
{
    KRKerningPairReader before = g_pairReader;
    g_pairReader = reader;
    return before;
}

WinKerning::WinKerning(const KRFontDescription& font)
    : fLoaded(false), fFont(font), fBaseAmount(font.kerningOffset)
{
}

WinKerning::~WinKerning() = default;

// Returns the kerning as a fraction of the em, with the font's own offset added. A pair amount of
// minus a tenth of the em and an offset of 0.02 give -0.08. The list is searched in order and the
// first match counts; a pair not found gets the offset alone.
float WinKerning::GetKerning(uint16_t first, uint16_t second)
{
    // Asking for the pair 0, 0 yields the bare offset without loading the pairs.
    if (first == 0 && second == 0)
        return fBaseAmount;
    if (!fLoaded) {
        const KRKerningPairReader reader = g_pairReader ? g_pairReader : KRReadSystemKerningPairs;
        // A failed reader may have left entries behind, so the list is emptied.
        if (!reader(fFont, fPairs))
            fPairs.SetCount(0);
        fLoaded = true; // also without pairs: they are read once
    }
    for (uint32_t i = 0; i < fPairs.GetCount(); ++i) {
        const KRKerningPair& pair = fPairs[i];
        if (pair.first == first && pair.second == second)
            return static_cast<float>(pair.amount) / KRFontEmUnits + fBaseAmount;
    }
    return fBaseAmount;
}

// Returns null when memory runs out, so callers must check the result. The caller owns the new
// object.
TKRKerning* KRNewKerning(const KRFontDescription& font)
{
    try {
        return new WinKerning(font);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return nullptr;
    }
}

// ---- glyph outlines

namespace {

constexpr uint32_t kPolygonHeaderBytes = 16; // cb, type, start point
constexpr uint32_t kCurveHeaderBytes = 4;    // type, point count
constexpr uint32_t kPointBytes = 8;          // two FIXED values

// The system's records are little-endian fields, read one by one.
uint32_t ReadLong(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A FIXED is its fraction word, then its signed whole part: one 16.16 value.
TKRFloatPoint ReadPoint(const uint8_t* p, float scale)
{
    // The fraction word comes first in memory, so a little-endian read puts the whole part in the
    // upper 16 bits. The bytes 00 80 01 00 read as 98304, and divided by 65536 that is 1.5. The
    // signed cast keeps negative coordinates.
    const float x = static_cast<float>(static_cast<int32_t>(ReadLong(p))) / 65536.0f;
    const float y = static_cast<float>(static_cast<int32_t>(ReadLong(p + 4))) / 65536.0f;
    return TKRFloatPoint(x * scale, y * scale);
}

bool SamePoint(const TKRFloatPoint& a, const TKRFloatPoint& b) { return a.x == b.x && a.y == b.y; }

// One polygon of cb bytes; false when it was stopped or broken off.
bool WalkPolygon(const uint8_t* polygon, uint32_t cb, float scale, const KRGlyphOutlineProcs& procs,
                 void* data)
{
    const TKRFloatPoint start = ReadPoint(polygon + 8, scale);
    TKRFloatPoint last = start;
    if (procs.move)
        procs.move(start, 0, data);
    uint32_t at = kPolygonHeaderBytes;
    // Needs cb to be at least the header size, which KRWalkNativeOutline checks. From there at
    // never passes cb, so the unsigned subtraction cannot wrap.
    while (cb - at >= kCurveHeaderBytes) {
        const uint16_t type = ReadWord(polygon + at);
        const uint32_t n = ReadWord(polygon + at + 2);
        at += kCurveHeaderBytes;
        // Compares the count with the whole points that still fit: 20 bytes left hold 2 points, so
        // a count of 3 ends the polygon before anything is read past the record.
        if ((cb - at) / kPointBytes < n)
            return false;
        const uint8_t* points = polygon + at;
        at += n * kPointBytes;
        // at has already moved past the points, so a curve type not handled here, or a spline of
        // fewer than two points, is skipped and the walk goes on with the next curve.
        if (type == TT_PRIM_LINE) {
            for (uint32_t i = 0; i < n; ++i) {
                last = ReadPoint(points + i * kPointBytes, scale);
                if (procs.line && procs.line(last, data) != 0)
                    return false;
            }
        } else if (type == TT_PRIM_QSPLINE && n >= 2) {
            // Each point but the last is a control point, and between two control points the curve
            // passes through their midpoint. The points (0,10), (10,10), (10,0) give two curves:
            // control (0,10) ending at (5,10), then control (10,10) ending at (10,0).
            for (uint32_t i = 0; i + 2 <= n; ++i) {
                const TKRFloatPoint control = ReadPoint(points + i * kPointBytes, scale);
                const TKRFloatPoint next = ReadPoint(points + (i + 1) * kPointBytes, scale);
                const TKRFloatPoint end =
                    i + 2 == n ? next
                               : TKRFloatPoint((control.x + next.x) / 2, (control.y + next.y) / 2);
                if (procs.quad)
                    procs.quad(control, end, data); // its answer does not stop the record
                last = end;
            }
        }
    }
    // A polygon that ends on its start point is closed too, or it would be lost.
    if (!SamePoint(last, start) && procs.line && procs.line(start, data) != 0)
        return false;
    if (procs.close)
        procs.close(data);
    return true;
}

} // namespace

// Walks the polygon records one after another. Each starts with its own length, which leads to the
// next.
void KRWalkNativeOutline(const uint8_t* bytes, uint32_t size, float scale,
                         const KRGlyphOutlineProcs& procs, void* data)
{
    uint32_t at = 0;
    while (size - at >= kPolygonHeaderBytes) {
        const uint32_t cb = ReadLong(bytes + at);
        // A length below the header size would stall or misread the walk, and one beyond the
        // remaining bytes would run out of the buffer, so either ends it.
        if (cb < kPolygonHeaderBytes || cb > size - at)
            return;
        // The result is ignored: a polygon stopped by its callback does not keep the following
        // ones from being walked.
        WalkPolygon(bytes + at, cb, scale, procs, data);
        at += cb;
    }
}

// A return of 0 does not prove that an outline was delivered: an unsupported font kind, or a font
// or glyph GDI refuses, gives 0 too, without touching advance on this path. When advance is given
// it needs at least three elements, since entries 1 and 2 are written here and entry 0 is left
// alone.
int32_t KRGetGlyphOutline(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs,
                          float* advance, void* data)
{
    if (font.GetKind() == KRFontKindAlternate && KRIsEditorPlatform())
        return KRGetATMGlyphOutline(character, font, procs, advance, data);
    if (font.GetKind() != KRFontKindTrueType)
        return 0;
    ScreenDC screen;
    HDC dc = screen.Get();
    if (!dc)
        return static_cast<int32_t>(KRErrOutOfMemory);
    KRFontDescription description;
    font.GetDescription(description);
    uint32_t em = KRFontEmUnits;
    {
        // This first font serves to find the design em square. The block ends its life before the
        // second font is selected into the same context.
        SelectedFont probe(dc, KRCreateEmFont(description));
        if (!probe.IsSelected())
            return 0;
        const UINT needed = GetOutlineTextMetricsW(dc, 0, nullptr);
        // The record has a variable length because its strings follow the structure, so the system
        // is asked for the size first. If it cannot be read, em keeps KRFontEmUnits.
        if (needed >= sizeof(OUTLINETEXTMETRICW)) {
            TKRScopedBlock block(needed);
            if (GetOutlineTextMetricsW(dc, needed, static_cast<OUTLINETEXTMETRICW*>(block.Get())) &&
                static_cast<OUTLINETEXTMETRICW*>(block.Get())->otmEMSquare > 0)
                em = static_cast<OUTLINETEXTMETRICW*>(block.Get())->otmEMSquare;
        }
    }
    // Made again an em square high, the outline comes in font units.
    SelectedFont selected(dc, KRCreateEmFont(description, static_cast<int32_t>(em)));
    if (!selected.IsSelected())
        return 0;
    // Turns font units into the wanted size. At size 12 with an em of 2048, a coordinate of 1024
    // becomes 6.
    const float scale = font.GetSize() / static_cast<float>(em);
    MAT2 identity = {};
    // GetGlyphOutlineW requires a matrix. These are the whole parts of its FIXED values, so the
    // glyph is neither scaled nor turned.
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    GLYPHMETRICS metrics = {};
    const DWORD size = GetGlyphOutlineW(dc, character, GGO_NATIVE, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR)
        return 0;
    // A blank glyph such as a space has no outline and a size of 0, but its metrics are filled in,
    // so the advance below is still right.
    if (size > 0) {
        TKRScopedBlock block(size);
        if (GetGlyphOutlineW(dc, character, GGO_NATIVE, &metrics, size, block.Get(), &identity) ==
            GDI_ERROR)
            return 0;
        // The walk keeps to the size the system reported for the buffer.
        KRWalkNativeOutline(block.Bytes(), size, scale, procs, data);
    }
    if (advance) {
        advance[1] = static_cast<float>(metrics.gmCellIncX) * scale;
        advance[2] = static_cast<float>(metrics.gmCellIncY) * scale;
    }
    return 0;
}
