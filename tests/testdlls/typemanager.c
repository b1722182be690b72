/* A type-manager client of our own: it lists the test's fonts, answers whether each can
   be had, and walks the test's outline through the caller's routines, recording what it
   was asked. */
#include <string.h>
#include <windows.h>

#include "typemanager.h"

/* Serves font lists, availability answers and glyph outlines from one shared record, g_script, and
   notes each question in the same record. The test gets at it through KRTestTypeManagerScriptOf,
   sets the answers before the calls and reads the notes afterwards. Fonts and outline steps reach
   the caller through the routines it passes in, along with its own data pointer. Nothing here
   resets the counts. */
typedef struct {
    int x;
    int y;
} FixedPoint;

typedef int(__stdcall* FontProc)(const LOGFONTA* font, const char* fontName, void* data);
typedef int(__stdcall* PointProc)(const FixedPoint* point, void* data);
typedef int(__stdcall* CurveProc)(const FixedPoint* first, const FixedPoint* second,
                                  const FixedPoint* end, void* data);
typedef int(__stdcall* CloseProc)(void* data);

static KRTestTypeManagerScript g_script;

KRTestTypeManagerScript* KRTestTypeManagerScriptOf(void) { return &g_script; }

int __stdcall ATMProperlyLoaded(void) { return !g_script.notRunning; }

/* The routine's answers are kept per font but do not end the walk, so a caller that answers 0
   still gets the remaining fonts. */
int __stdcall ATMEnumFonts(int selector, FontProc proc, void* data)
{
    unsigned i;
    ++g_script.enumCalls;
    g_script.selector = selector;
    for (i = 0; i < g_script.fontCount && i < KRTEST_TM_FONTS; ++i) {
        const KRTestTypeFace* face = &g_script.fonts[i];
        g_script.procAnswers[i] =
            proc(&face->font, face->fontName[0] ? face->fontName : NULL, data);
    }
    return 0;
}

int __stdcall ATMFontAvailable(const char* faceName, int weight, BYTE italic, BYTE underline,
                               BYTE strikeOut, int* fromOutline)
{
    unsigned i;
    /* The count before this call is the slot for its record; the seventeenth question is still
       counted but leaves no details. */
    const unsigned n = g_script.availableCalls++;
    if (n < KRTEST_TM_FONTS) {
        lstrcpynA(g_script.askedFace[n], faceName, LF_FACESIZE);
        g_script.askedWeight[n] = weight;
        g_script.askedItalic[n] = italic;
        g_script.askedUnderline[n] = underline;
        g_script.askedStrikeOut[n] = strikeOut;
    }
    *fromOutline = 0;
    /* The first font with the same face, weight and italic flag decides; underline and strike-out
       are recorded but play no part. An unknown font answers 0 with fromOutline already cleared. */
    for (i = 0; i < g_script.fontCount && i < KRTEST_TM_FONTS; ++i) {
        const KRTestTypeFace* face = &g_script.fonts[i];
        if (strcmp(face->font.lfFaceName, faceName) == 0 && face->font.lfWeight == weight &&
            face->font.lfItalic == italic) {
            *fromOutline = face->fromOutline;
            return face->available;
        }
    }
    return 0;
}

int __stdcall ATMGetOutlineW(HDC dc, wchar_t character, const int* matrix, PointProc move,
                             PointProc line, CurveProc curve, CloseProc close, void* data)
{
    unsigned i;
    ++g_script.outlineCalls;
    g_script.character = character;
    memcpy(g_script.matrix, matrix, sizeof g_script.matrix);
    g_script.selectedFont = GetCurrentObject(dc, OBJ_FONT);
    /* Cleared first, so a failing GetObjectW leaves zeros and not the font of an earlier call. */
    memset(&g_script.selected, 0, sizeof g_script.selected);
    GetObjectW(g_script.selectedFont, sizeof g_script.selected, &g_script.selected);
    for (i = 0; i < g_script.stepCount && i < KRTEST_TM_STEPS; ++i) {
        const KRTestOutlineStep* step = &g_script.steps[i];
        /* All three points are filled whatever the step; a move or line passes on just the first.
           In 16.16 form a coordinate of 1.5 is 98304. */
        FixedPoint p[3];
        p[0].x = step->points[0];
        p[0].y = step->points[1];
        p[1].x = step->points[2];
        p[1].y = step->points[3];
        p[2].x = step->points[4];
        p[2].y = step->points[5];
        switch (step->kind) {
        case KRTestStepMove:
            move(&p[0], data);
            break;
        case KRTestStepLine:
            line(&p[0], data);
            break;
        case KRTestStepCurve:
            curve(&p[0], &p[1], &p[2], data);
            break;
        default:
            close(data);
            break;
        }
    }
    return g_script.outlineResult;
}
