#include "KRPlatformFontWin.h"

#include "KRErrors.h"
#include "KRException.h"
#include "KRMemMgr.h"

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
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC Get() const { return fDC; }

private:
    HDC fDC;
};

// A font selected into a device context while it lives; deleted at the end.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT font)
        : fDC(dc), fFont(font), fPrevious(dc && font ? SelectObject(dc, font) : nullptr)
    {
    }
    ~SelectedFont()
    {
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

void KRCreatePlatformFont(const KRFontDescription& font, HFONT& handle)
{
    wchar_t face[LF_FACESIZE];
    FaceName(font, face);
    const int32_t size = KRTruncateFontSize(font.size);
    const int height = size == INT32_MIN ? INT32_MAX : -size;
    handle =
        CreateFontW(height, 0, 0, 0, KRWeightFromFace(font.face),
                    (font.face & KRFaceItalic) ? TRUE : FALSE, FALSE, FALSE, KRFontCharacterSet,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
}

HFONT KRCreateEmFont(const KRFontDescription& font)
{
    wchar_t face[LF_FACESIZE];
    FaceName(font, face);
    return CreateFontW(-KRFontEmUnits, 0, 0, 0, KREmFontWeight(font),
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

KRErr KRReadFontScaledMetrics(HDC dc, const KRFontDescription& font, KRFontMetrics& metrics)
{
    TEXTMETRICW tm;
    if (!ReadTextMetrics(dc, KRCreateEmFont(font), tm))
        return KRErrBadFormat;
    const int32_t size = static_cast<int16_t>(KRTruncateFontSize(font.size));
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

const TKRString255& KRGetSystemFontName()
{
    static TKRString255 name;
    static bool made = false;
    if (!made) {
        made = true;
        LOGFONTW logical;
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical)) {
            logical.lfFaceName[LF_FACESIZE - 1] = 0;
            name.SetUTF16(reinterpret_cast<const uint16_t*>(logical.lfFaceName));
        }
    }
    return name;
}

// ---- kerning

namespace {

KRKerningPairReader g_pairReader = nullptr;

} // namespace

bool KRReadSystemKerningPairs(const KRFontDescription& font, TKRValueArray<KRKerningPair>& pairs)
{
    pairs.SetCount(0);
    ScreenDC screen;
    HDC dc = screen.Get();
    if (!dc)
        return false;
    // Without the em-sized font the pairs come from the context's current font.
    SelectedFont selected(dc, KRCreateEmFont(font));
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
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        KRFree(system);
        return false;
    }
    const DWORD read = GetKerningPairsW(dc, count, system);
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

float WinKerning::GetKerning(uint16_t first, uint16_t second)
{
    if (first == 0 && second == 0)
        return fBaseAmount;
    if (!fLoaded) {
        const KRKerningPairReader reader = g_pairReader ? g_pairReader : KRReadSystemKerningPairs;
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
