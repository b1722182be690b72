// The editor platform's Type 1 fonts through the type-manager client library: its
// fonts join the font list after the system's, and its outlines feed the same routines
// as the TrueType reader's.
#include "KRTypeManagerWin.h"

#include "KRException.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"
#include "KRRunTimeLibraryWin.h"

namespace {

using ProperlyLoadedProc = int(WINAPI*)();
using FontProc = int(WINAPI*)(const LOGFONTA* font, const char* fontName, void* data);
using EnumFontsProc = int(WINAPI*)(int selector, FontProc proc, void* data);
using FontAvailableProc = int(WINAPI*)(const char* faceName, int weight, BYTE italic,
                                       BYTE underline, BYTE strikeOut, int* fromOutline);
using MoveProc = int(WINAPI*)(const ATMFixedPoint* point, void* data);
using LineProc = int(WINAPI*)(const ATMFixedPoint* point, void* data);
using CurveProc = int(WINAPI*)(const ATMFixedPoint* first, const ATMFixedPoint* second,
                               const ATMFixedPoint* end, void* data);
using CloseProc = int(WINAPI*)(void* data);
using GetOutlineProc = int(WINAPI*)(HDC dc, wchar_t character, const ATMFixedMatrix* matrix,
                                    MoveProc move, LineProc line, CurveProc curve, CloseProc close,
                                    void* data);

// What all fonts are enumerated with.
constexpr int kEnumerateAll = 4;

// A non-null library means that the three entry points are set too, because KRIsATMAvailable fills
// a local copy and assigns it to g_client only after its checks. Code that runs after that
// function has returned true relies on this.
struct Client {
    HMODULE library = nullptr;
    EnumFontsProc enumFonts = nullptr;
    FontAvailableProc fontAvailable = nullptr;
    GetOutlineProc getOutline = nullptr;
};
Client g_client;

// ---- the font list

struct AddState {
    TFontList* list;
    // An exception must not unwind through the client: it is raised again after the
    // walk, and the fonts after it are passed over.
    bool failed = false;
    KRErr error = KRNoErr;
};

// Copies at most LF_FACESIZE bytes, or fewer if a null or the capacity comes first, so a name that
// fills its field without a terminator is not read past its end. An empty name or a failed
// conversion gives an empty string.
TKRDynamicString FromAnsi(const char* text, size_t capacity)
{
    char bounded[LF_FACESIZE + 1] = {};
    size_t n = 0;
    for (; n < capacity && n < LF_FACESIZE && text[n]; ++n)
        bounded[n] = text[n];
    // The conversion gets an explicit length and writes no terminator of its own. The spare zeroed
    // unit at the end supplies it, even for a name of 32 bytes.
    wchar_t units[LF_FACESIZE + 1] = {};
    TKRDynamicString result;
    if (n > 0 &&
        MultiByteToWideChar(CP_ACP, 0, bounded, static_cast<int>(n), units, LF_FACESIZE) > 0)
        result.SetUTF16(reinterpret_cast<const uint16_t*>(units));
    return result;
}

// Called by the client for the fonts it lists. Every path returns 1, so a font that is skipped or
// has failed does not end the walk.
int WINAPI AddFont(const LOGFONTA* font, const char* fontName, void* data)
{
    auto* state = static_cast<AddState*>(data);
    if (state->failed || !font)
        return 1;
    // A font goes on the list only if the client has it available and also reports that it comes
    // from an outline.
    int fromOutline = 0;
    if (!g_client.fontAvailable(font->lfFaceName, font->lfWeight, font->lfItalic, 0, 0,
                                &fromOutline) ||
        !fromOutline)
        return 1;
    try {
        const TKRDynamicString face = FromAnsi(font->lfFaceName, LF_FACESIZE);
        const TKRDynamicString name =
            fontName ? FromAnsi(fontName, LF_FACESIZE) : TKRDynamicString();
        state->list->AddTypeManagerFace(face, name, static_cast<uint32_t>(font->lfWeight),
                                        font->lfItalic != 0);
    } catch (const TKRException& e) {
        state->failed = true;
        state->error = e.GetCode();
    }
    return 1;
}

// ---- outlines

struct OutlineState {
    const KRGlyphOutlineProcs* procs;
    void* data;
};

// Turns 16.16 fixed point into floats: 98304 / 65536 gives 1.5.
TKRFloatPoint FromFixed(const ATMFixedPoint* point)
{
    return TKRFloatPoint(static_cast<float>(point->x) / 65536.0f,
                         static_cast<float>(point->y) / 65536.0f);
}

// This callback and the three after it get the OutlineState back through data and hand the step to
// the caller's procedure, whose answer returns to the client unchanged. A missing procedure or
// point answers 0 without a call.
int WINAPI MoveTo(const ATMFixedPoint* point, void* data)
{
    auto* state = static_cast<OutlineState*>(data);
    return state->procs->move && point ? state->procs->move(FromFixed(point), 0, state->data) : 0;
}

int WINAPI LineTo(const ATMFixedPoint* point, void* data)
{
    auto* state = static_cast<OutlineState*>(data);
    return state->procs->line && point ? state->procs->line(FromFixed(point), state->data) : 0;
}

int WINAPI CurveTo(const ATMFixedPoint* first, const ATMFixedPoint* second,
                   const ATMFixedPoint* end, void* data)
{
    auto* state = static_cast<OutlineState*>(data);
    if (!state->procs->cubic || !first || !second || !end)
        return 0;
    return state->procs->cubic(FromFixed(first), FromFixed(second), FromFixed(end), state->data);
}

int WINAPI ClosePath(void* data)
{
    auto* state = static_cast<OutlineState*>(data);
    return state->procs->close ? state->procs->close(state->data) : 0;
}

// The screen's device context, and a font selected into it, for one call: both given
// back however the call ends.
class ScreenFont {
public:
    ScreenFont() : fDC(GetDC(nullptr)) {}
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context. The context itself is released last.
    ~ScreenFont()
    {
        if (fPrevious)
            SelectObject(fDC, fPrevious);
        if (fFont)
            DeleteObject(fFont);
        if (fDC)
            ReleaseDC(nullptr, fDC);
    }
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;
    HDC DC() const { return fDC; }
    // Takes ownership of the font even on failure, so the destructor deletes it either way. Call
    // it once per object: a second call would overwrite the handles that the destructor needs. A
    // null font fails without touching the context.
    bool Select(HFONT font)
    {
        fFont = font;
        fPrevious = font ? SelectObject(fDC, font) : nullptr;
        return fPrevious != nullptr;
    }

private:
    HDC fDC;
    HFONT fFont = nullptr;
    HGDIOBJ fPrevious = nullptr;
};

} // namespace

// Loads the client on first use and keeps it until KRUnloadATM. Only success is remembered, so
// after a failure the next call tries to load it again.
bool KRIsATMAvailable()
{
    if (g_client.library)
        return true;
    HMODULE library = KRLoadSystemLibrary(L"ATMLIB.DLL");
    if (!library)
        return false;
    Client client;
    client.library = library;
    client.enumFonts = reinterpret_cast<EnumFontsProc>(KRGetProcAddress(library, "ATMEnumFonts"));
    client.fontAvailable =
        reinterpret_cast<FontAvailableProc>(KRGetProcAddress(library, "ATMFontAvailable"));
    client.getOutline =
        reinterpret_cast<GetOutlineProc>(KRGetProcAddress(library, "ATMGetOutlineW"));
    auto properlyLoaded =
        reinterpret_cast<ProperlyLoadedProc>(KRGetProcAddress(library, "ATMProperlyLoaded"));
    // A library short of an entry point could not be called, and one that says the type
    // manager is not running (a system's stand-in of that name) has nothing to give:
    // both count as missing.
    if (!client.enumFonts || !client.fontAvailable || !client.getOutline || !properlyLoaded ||
        !properlyLoaded()) {
        FreeLibrary(library);
        return false;
    }
    g_client = client;
    return true;
}

// Clearing the record drops the pointers into the freed library, and a later KRIsATMAvailable then
// loads it afresh.
void KRUnloadATM()
{
    if (g_client.library)
        FreeLibrary(g_client.library);
    g_client = Client();
}

// The weight number counts only when the face carries the other-weight bit. Otherwise the weight
// follows from the face bits and the number is ignored.
int32_t KRTypeManagerWeight(uint16_t face, uint32_t weight)
{
    if (face & KRFaceOtherWeight)
        return static_cast<int32_t>(weight);
    return KRWeightFromFace(face);
}

void KRAddATMFontFamilies(TFontList& list)
{
    if (!KRIsATMAvailable())
        return;
    AddState state;
    state.list = &list;
    g_client.enumFonts(kEnumerateAll, AddFont, &state);
    if (state.failed)
        KR_THROW(state.error);
}

int32_t KRGetATMGlyphOutline(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs,
                             float* advance, void* data)
{
    // Without the client nothing was walked: the caller must not take the empty walk
    // for the character's outline.
    if (!KRIsATMAvailable())
        return static_cast<int32_t>(KRErrNoImplementation);
    ScreenFont screen;
    HDC dc = screen.DC();
    if (!dc)
        return 0;
    ATMFixedMatrix matrix = {};
    // On NT the matrix is the identity, 0x10000 being 1.0 in 16.16. Elsewhere it carries the size
    // itself, so size 12 gives 786432.
    const int32_t scale = KRIsWindowsNT()
                              ? 0x10000
                              : static_cast<int32_t>(static_cast<float>(font.GetSize()) * 65536.0f);
    matrix.a = scale;
    matrix.d = scale;
    // The second name is the face name the client knows the font by.
    const TKRDynamicString& name =
        font.GetAlternateName().IsEmpty() ? font.GetNameText() : font.GetAlternateName();
    wchar_t faceName[LF_FACESIZE];
    name.CopyToUTF16(reinterpret_cast<uint16_t*>(faceName), LF_FACESIZE);
    const uint16_t face = static_cast<uint16_t>(font.GetFace());
    const int32_t size = KRTruncateFontSize(font.GetSize());
    // A negative height asks GDI for the character height rather than the cell height, so size 12
    // becomes -12. INT32_MIN has no positive counterpart and negating it would overflow, hence the
    // separate case.
    HFONT handle = CreateFontW(size == INT32_MIN ? INT32_MAX : -size, 0, 0, 0,
                               KRTypeManagerWeight(face, static_cast<uint32_t>(font.GetWeight())),
                               (face & KRFaceItalic) ? TRUE : FALSE, FALSE, FALSE,
                               KRFontCharacterSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, font.GetPitchAndFamily(), faceName);
    if (!screen.Select(handle))
        return 0;
    OutlineState state = {&procs, data};
    const int code = g_client.getOutline(dc, static_cast<wchar_t>(character), &matrix, MoveTo,
                                         LineTo, CurveTo, ClosePath, &state);
    // Only a walk that ended with 0 sets the advance. Element 1 takes the width in the selected
    // font, or keeps its old value if the width cannot be read. Element 2 becomes 0 and element 0
    // is not touched, so the array needs at least three elements.
    if (code == 0 && advance) {
        INT width = 0;
        if (GetCharWidthW(dc, character, character, &width))
            advance[1] = static_cast<float>(width);
        advance[2] = 0.0f;
    }
    return code;
}
