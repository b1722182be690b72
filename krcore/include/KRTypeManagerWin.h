// The type-manager client library, which gives the editor's platform its Type 1 fonts:
// "ATMLIB.DLL" from the system folder, bound at run time. Its entry points, as this
// layer calls them (all __stdcall; 16.16 fixed-point numbers):
//   int ATMProperlyLoaded(): non-zero while the type manager runs and serves its fonts;
//   int ATMEnumFonts(int selector, FontProc proc, void* data): proc is called once per
//     font, int FontProc(const LOGFONTA* font, const char* fontName, void* data), and
//     the walk goes on while it answers non-zero;
//   int ATMFontAvailable(const char* faceName, int weight, BYTE italic, BYTE underline,
//     BYTE strikeOut, int* fromOutline): non-zero when the font can be had, *fromOutline
//     non-zero when it is drawn from its outline;
//   int ATMGetOutlineW(HDC dc, wchar_t character, const ATMFixedMatrix* matrix,
//     MoveProc, LineProc, CurveProc, CloseProc, void* data): walks the outline of the
//     character in the font selected into dc, y up, through
//     int MoveProc(const ATMFixedPoint*, void*), int LineProc(const ATMFixedPoint*, void*),
//     int CurveProc(const ATMFixedPoint*, const ATMFixedPoint*, const ATMFixedPoint*,
//     void*) and int CloseProc(void*), each given data; 0 on success, else its error.
#pragma once

#include <windows.h>

#include <cstdint>

#include "KRFont.h"

struct ATMFixedPoint {
    int32_t x;
    int32_t y;
};
// x' = a x + c y + tx, y' = b x + d y + ty.
struct ATMFixedMatrix {
    int32_t a, b, c, d, tx, ty;
};

// The client's load check: true once the library is loaded with its four entry points
// and says the type manager runs; a check that finds it missing, short of an entry or
// not running lets it go and tries again next time.
bool KRIsATMAvailable();
// Lets the next check load the library again (tests point its name elsewhere).
void KRUnloadATM();

// The weight asked of the system for a font's face bits: 400, then 100 for 0x4000, 200
// for 0x0100, 500 for 0x0400, 600 for 0x0800, 700 for 0x0001, 800 for 0x1000, 900 for
// 0x2000 (a later one wins), and the font's own weight for 0x8000 over all of them.
int32_t KRTypeManagerWeight(uint16_t face, uint32_t weight);

// Appends the client's fonts that are available from their outlines to the list, as
// fonts of kind 1 (their name the client's font name, their alternate name the face
// name), each raising both counters of the list. Nothing when the client is missing.
void KRAddATMFontFamilies(TFontList& list);

// The outline of the character in a font of kind 1 through the caller's routines (move,
// line, cubic for the client's curves, close), in units of the font's size, and the
// character's width into advance[1] (advance[2] becomes 0) on success. 0 on success, else
// the client's code; KRErrNoImplementation without the client; 0 without a screen device
// context or when the font cannot be made. The device context and the font are always
// given back.
int32_t KRGetATMGlyphOutline(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs,
                             float* advance, void* data);
