// The core's process-wide objects and constants. The constants are fixed when the
// program is loaded; the objects that need a constructor are built before every other
// static object of the program, in the order of this file, and destroyed at exit in
// the reverse order.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "KRColorScheme.h"
#include "KRCountedObject.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "KRTextStyle.h"

extern const KRInterfaceId g_KRTranscoderInterfaceID; // KRTranscoder.cpp
extern const KRInterfaceId g_KRAudioBufferInterfaceID;
extern const KRInterfaceId g_KRPostscriptContextInterfaceID;
// Answered by file objects with their IKRFile side; documents ask their files for it.
extern const KRInterfaceId g_KRFileInterfaceID;
// Answered by the graphic contexts (the base, the anti-aliased and the Windows one)
// with their IKRGraphicContext side.
extern const KRInterfaceId g_KRGraphicContextInterfaceID;

// Turns a 16.16 fixed-point value into a float.
extern const float g_KRFixedToFloat;

extern const TKRColorRGB16 g_KRBlackColor;
extern const TKRColorRGB16 g_KRWhiteColor;
extern const TKRColorRGB16 g_KRRedColor;
extern const TKRColorRGB16 g_KRBlueColor;
extern const TKRColorRGB16 g_KRLightGrayColor;

extern const TKRPoint g_KRZeroPoint;
extern const TKRRect g_KRZeroRect;
extern const TKRRect g_KRZeroSlotRect;
// Contains nothing, and any union replaces it: the start of bounds accumulation.
extern const TKRRect g_KRInvertedRect;
// Contains every point of the 32-bit plane.
extern const TKRRect g_KRLargestRect;

extern const TKRString15 g_KREmptyString;
extern TKRString15 g_KRLanguageCode;
extern const TKRString15 g_KRSeparatorText;   // "-"
extern const TKRString15 g_KRNumberMarkText;  // "#"
extern const TKRString15 g_KRImageIntegerTag; // "{T}"
extern const TKRString15 g_KRImageFloatTag;   // "{S}"
extern const TKRString15 g_KRImageTextTag;    // "{TChp}"
// The text that stands for a separator item in lists of entries.
extern const TKRString15 g_KRSeparatorItemText; // "!Separator"
// Drawn at the right of a menu item that opens a menu of its own.
extern const TKRString15 g_KRSubmenuMarkText; // ">"
extern TKRString63 g_KRTempFolderName;
extern TKRString255 g_KRTempFolderPath;

// Indexes of recorded resource files whose localized strings were read.
extern TKRValueArray<int32_t> g_KRLocalizedFiles;
extern TKRValueArray<TKRRect> g_KRMonitorRects;
// The empty parameter list of alerts.
extern TKRArray<const TKRString*> g_KREmptyParamArray;

// An entry of the interface images' table of replaceable colours (KRSetUIImageColor).
struct TKRUIImageColorEntry {
    uint8_t set;
    TKRColorRGB16 color;
};
extern TKRValueArray<TKRUIImageColorEntry> g_KRUIImageColors;
// The shared-resource cache, one list per type (KRSharedResource.h); emptied by
// KRReleaseAllSharedResources.
class TKRSharedResourceList;
extern TKRArray<TKRSharedResourceList*> g_KRSharedResources;

// Default-constructed here; the interface defaults built right after them fill the
// standard table (KRInterfaceDefaults.h).
extern TKRTextStyle g_KRDefaultTextStyle;
extern TKRTextStyle g_KRStandardTextStyles[KRStandardTextStyleCount];

// The process-wide colour scheme, the default one at start.
extern TKRColorScheme g_KRColorScheme;

// State of the platform event code; all 0 at start, never destroyed.
struct KRPlatformEventState {
    uint32_t word;
    uint8_t bytes[3];
};
extern KRPlatformEventState g_KRPlatformEventState;

class TKRBinaryFileRegistry;
class TKFApplication;
// Made on first use by its getter.
extern TKRBinaryFileRegistry* g_KRBinaryFileRegistry;
// Stored by the application's constructor for the multiprocessing layer.
extern TKFApplication* g_KRSMPApplication;
// The platform's thread-local slot is kept by the Windows layer's thread support
// (KRPlatformGetThreadLocalSlot).
