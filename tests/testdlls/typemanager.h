/* What the test type-manager client answers and records, shared by the library and
   the tests that read it. Points and matrix entries are 16.16 fixed-point numbers. */
#pragma once

#include <windows.h>

#define KRTEST_TM_FONTS 16
#define KRTEST_TM_STEPS 16

typedef struct {
    LOGFONTA font;
    char fontName[LF_FACESIZE]; /* empty: none is passed */
    int available;
    int fromOutline;
} KRTestTypeFace;

enum { KRTestStepMove, KRTestStepLine, KRTestStepCurve, KRTestStepClose };

typedef struct {
    int kind;
    int points[6]; /* x, y of up to three points */
} KRTestOutlineStep;

typedef struct {
    /* answers */
    int notRunning; /* ATMProperlyLoaded answers 0 when set */
    unsigned fontCount;
    KRTestTypeFace fonts[KRTEST_TM_FONTS];
    unsigned stepCount;
    KRTestOutlineStep steps[KRTEST_TM_STEPS];
    int outlineResult;
    /* records of the enumeration */
    unsigned enumCalls;
    int selector;
    int procAnswers[KRTEST_TM_FONTS];
    /* records of the availability questions, one per question */
    unsigned availableCalls;
    char askedFace[KRTEST_TM_FONTS][LF_FACESIZE];
    int askedWeight[KRTEST_TM_FONTS];
    unsigned char askedItalic[KRTEST_TM_FONTS];
    unsigned char askedUnderline[KRTEST_TM_FONTS];
    unsigned char askedStrikeOut[KRTEST_TM_FONTS];
    /* records of the last outline call */
    unsigned outlineCalls;
    unsigned character;
    int matrix[6];
    HGDIOBJ selectedFont; /* the font selected into the context during the call */
    LOGFONTW selected;
} KRTestTypeManagerScript;
