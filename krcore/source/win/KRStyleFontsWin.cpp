// The GDI fonts of text styles and the four cached dialog fonts.
#include "KRPlatformFont.h"
#include "TWIN_KRGraphicContext.h"

namespace {

HFONT g_dialogFont = nullptr;
HFONT g_boldDialogFont = nullptr;
HFONT g_italicDialogFont = nullptr;
HFONT g_plainDialogFont = nullptr;

// The font is created on first use and stays owned by the cell, so callers must not delete it. A
// failed creation leaves the cell null, and the next call tries again.
HFONT Cached(HFONT& cell, bool bold, bool italic)
{
    if (!cell)
        cell = KRCreateDialogFont(0, bold, italic);
    return cell;
}

// Clearing the cell lets the next Cached call create a new font instead of returning a deleted
// handle.
void Release(HFONT& cell)
{
    if (cell)
        DeleteObject(cell);
    cell = nullptr;
}

} // namespace

// The result tells who owns the font: true means the caller must delete it, false means it belongs
// to the dialog font cache. Creation can fail in both cases, so the font must be tested for null
// as well.
bool KRCreateFontForStyle(const TKRTextStyle& style, HFONT& font)
{
    const uint16_t face = style.GetFace();
    if (style.GetStandardStyle() == KRDefaultStandardTextStyle) {
        font = face == 1   ? KRGetBoldDialogFont()
               : face == 2 ? KRGetItalicDialogFont()
                           : KRGetPlainDialogFont();
        return false;
    }
    TKRString255 effective;
    style.GetFontName(effective);
    TKRString31 name(effective);
    if (name == TKRString15("A") || name == TKRString15("a"))
        name = KRGetSystemFontName();
    wchar_t faceName[LF_FACESIZE];
    name.CopyToUTF16(reinterpret_cast<uint16_t*>(faceName), LF_FACESIZE);
    // A negative height asks GDI for the character height without internal leading: size 12
    // becomes -12. Face bits combine here, so face 3 gives weight 700 and italic.
    font = CreateFontW(-static_cast<int>(style.GetSize()), 0, 0, 0, (face & 0x1) ? 700 : 400,
                       (face & 0x2) ? TRUE : FALSE, FALSE, FALSE, KRStyleFontCharacterSet, 0, 0, 0,
                       0, faceName);
    return true;
}

HFONT KRCreateDialogFont(uint32_t, bool bold, bool italic)
{
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (!stock)
        return nullptr;
    LOGFONTW logical;
    if (GetObjectW(stock, sizeof logical, &logical) == 0)
        return nullptr;
    logical.lfWeight = bold ? 700 : 400;
    logical.lfItalic = italic ? TRUE : FALSE;
    // The low word is the average character width and the high word the height of the system font.
    // At width 8 the stock font keeps its own height; otherwise a height of 20 gives -(3 * 20) / 4
    // = -15.
    const LONG units = GetDialogBaseUnits();
    if (LOWORD(units) != 8)
        logical.lfHeight = -(3 * static_cast<int>(HIWORD(units))) / 4;
    logical.lfCharSet = KRDialogFontCharacterSet;
    return CreateFontIndirectW(&logical);
}

HFONT KRGetDialogFont() { return Cached(g_dialogFont, false, false); }

HFONT KRGetBoldDialogFont() { return Cached(g_boldDialogFont, true, false); }

HFONT KRGetItalicDialogFont() { return Cached(g_italicDialogFont, false, true); }

HFONT KRGetPlainDialogFont() { return Cached(g_plainDialogFont, false, false); }

// Handles obtained earlier from the four getters are invalid after this.
void KRReleaseDialogFonts()
{
    Release(g_dialogFont);
    Release(g_boldDialogFont);
    Release(g_italicDialogFont);
    Release(g_plainDialogFont);
}

int32_t KRGetFontLineHeight(const TKRTextStyle& style)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    HFONT font = nullptr;
    const bool owned = KRCreateFontForStyle(style, font);
    int32_t height = 0;
    if (font) {
        HGDIOBJ previous = SelectObject(screen, font);
        TEXTMETRICW metrics;
        if (GetTextMetricsW(screen, &metrics))
            height = metrics.tmAscent + metrics.tmDescent + metrics.tmExternalLeading;
        // The font must leave the device context before it is deleted. A cached font is only
        // deselected, since later callers share it.
        SelectObject(screen, previous);
        if (owned)
            DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
    return height;
}
