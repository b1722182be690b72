// The installed TrueType fonts, as the screen's font families list them, and in the
// editor's platform the type-manager client's fonts after them.
#include <windows.h>

#include "KRException.h"
#include "KRFont.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"
#include "KRTypeManagerWin.h"

namespace {

struct EnumerationState {
    TFontList* list;
    TKRString255 interfaceFontName;
    // An exception must not unwind through the system's enumeration: it stops the
    // walk and is raised again after it.
    bool failed = false;
    KRErr error = KRNoErr;
};

TKRDynamicString FromUnits(const wchar_t* units, size_t capacity)
{
    // The system's names end within their buffers; a copy ends there in any case.
    wchar_t text[LF_FULLFACESIZE + 1];
    size_t n = 0;
    for (; n < capacity && n < LF_FULLFACESIZE && units[n]; ++n)
        text[n] = units[n];
    text[n] = 0;
    TKRDynamicString result;
    if (n > 0)
        result.SetUTF16(reinterpret_cast<const uint16_t*>(text));
    return result;
}

int CALLBACK StyleProc(const LOGFONTW* logical, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    // Raster and device fonts are not listed; a raster bit on a TrueType type is.
    if ((type & ~static_cast<DWORD>(RASTER_FONTTYPE)) != TRUETYPE_FONTTYPE)
        return 1;
    auto* state = reinterpret_cast<EnumerationState*>(data);
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(logical);
    const TKRDynamicString face = FromUnits(logical->lfFaceName, LF_FACESIZE);
    const TKRDynamicString fullName = FromUnits(full->elfFullName, LF_FULLFACESIZE);
    try {
        state->list->AddSystemFace(face, fullName, static_cast<uint32_t>(logical->lfWeight),
                                   logical->lfItalic != 0, logical->lfCharSet,
                                   state->interfaceFontName);
    } catch (const TKRException& e) {
        state->failed = true;
        state->error = e.GetCode();
        return 0;
    }
    return 1;
}

int CALLBACK FamilyProc(const LOGFONTW* logical, const TEXTMETRICW*, DWORD, LPARAM data)
{
    if (reinterpret_cast<EnumerationState*>(data)->failed)
        return 0;
    HDC dc = GetDC(nullptr);
    if (dc) {
        LOGFONTW family = *logical;
        EnumFontFamiliesExW(dc, &family, StyleProc, data, 0);
        ReleaseDC(nullptr, dc);
    }
    return 1;
}

} // namespace

void KRBuildSystemFontList(TFontList& list)
{
    EnumerationState state;
    state.list = &list;
    state.interfaceFontName = KRGetSystemFontName();
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    LOGFONTW any = {};
    any.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &any, FamilyProc, reinterpret_cast<LPARAM>(&state), 0);
    ReleaseDC(nullptr, dc);
    if (state.failed)
        KR_THROW(state.error);
    // The editor's Type 1 fonts come after the system's.
    if (KRIsEditorPlatform() && KRIsATMAvailable())
        KRAddATMFontFamilies(list);
}
