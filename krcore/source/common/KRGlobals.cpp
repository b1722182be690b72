/*
 * Defines the values the whole program shares: interface ids that QueryInterface methods compare
 * against, common colours and rectangles, fixed strings, and the tables of styles, resources and
 * monitor rectangles. The order of the definitions matters for the objects with constructors,
 * because later ones may use earlier ones. The standard text styles are reached through a
 * range-checked accessor at the end.
 */
#include "KRGlobals.h"

#include "KRCoreInterfaceIDs.h"
#include "KRInterfaceDefaults.h"

// Everything plain is constant-initialised, so it holds its value before any code of
// the program runs. The objects with constructors carry one priority, which puts
// them before every static object without one (whatever the link order) and, among
// themselves, in the order of this file.
#define KR_CORE_GLOBAL __attribute__((init_priority(1000)))

// g_KRTranscoderInterfaceID is defined with the transcoders.
const KRInterfaceId g_KRAudioBufferInterfaceID =
    KRMakeInterfaceId(0x9BCD0330, 0x5DBC, 0x46C9, 0xBC, 0xB4, 0xC0, 0x0A, 0xCC, 0x00, 0x16, 0x51);
const KRInterfaceId g_KRPostscriptContextInterfaceID =
    KRMakeInterfaceId(0x54F6C681, 0x30A9, 0x11D3, 0x9B, 0x56, 0x00, 0x60, 0x97, 0x3D, 0x52, 0x67);
const KRInterfaceId g_KRFileInterfaceID =
    KRMakeInterfaceId(0x58F19440, 0x50E7, 0x11D2, 0xA6, 0x3C, 0x00, 0x00, 0xC0, 0x3B, 0x8B, 0x53);
const KRInterfaceId g_KRGraphicContextInterfaceID =
    KRMakeInterfaceId(0x9AB72E20, 0xD94F, 0x11D1, 0xA0, 0xD5, 0x00, 0xAA, 0x00, 0xD3, 0x07, 0xEB);
const KRInterfaceId g_KRLargeFileInterfaceID =
    KRMakeInterfaceId(0xE4F3B79A, 0xCFBC, 0x4C4F, 0xAD, 0xC8, 0xEE, 0x2F, 0x5C, 0x0F, 0x82, 0x54);
const KRInterfaceId g_KRFontListInterfaceID =
    KRMakeInterfaceId(0xE37B67B2, 0x1768, 0x11D3, 0xBA, 0xB4, 0x00, 0x00, 0xE8, 0xDD, 0x86, 0xD4);
const KRInterfaceId g_KRFontInterfaceID =
    KRMakeInterfaceId(0xCE14A700, 0x200D, 0x11D3, 0xA4, 0xCC, 0x00, 0x60, 0x08, 0x96, 0x03, 0xD4);
const KRInterfaceId g_KRCollectionContextInterfaceID =
    KRMakeInterfaceId(0xD5F6FC21, 0x16BD, 0x4AAD, 0xAD, 0xFD, 0x1F, 0x59, 0x81, 0x0A, 0x76, 0x57);
const KRInterfaceId g_KRSocketInterfaceID =
    KRMakeInterfaceId(0x19E4DDEC, 0x7730, 0x4268, 0xBD, 0x12, 0x48, 0x5E, 0xF2, 0x76, 0x2D, 0xA8);

constexpr float kFixedOne = 65536.0f;
// Multiplying by this turns a number with 16 fraction bits into a float: 98304 becomes 1.5. The
// factor is a power of two, so it is exact as a float.
const float g_KRFixedToFloat = 1.0f / kFixedOne;

const TKRColorRGB16 g_KRBlackColor(0, 0, 0);
const TKRColorRGB16 g_KRWhiteColor(0xFFFF, 0xFFFF, 0xFFFF);
const TKRColorRGB16 g_KRRedColor(0xFFFF, 0, 0);
const TKRColorRGB16 g_KRBlueColor(0, 0, 0xFFFF);
const TKRColorRGB16 g_KRLightGrayColor(0xDDDD, 0xDDDD, 0xDDDD);

const TKRPoint g_KRZeroPoint(0, 0);
const TKRRect g_KRZeroRect(0, 0, 0, 0);
const TKRRect g_KRZeroSlotRect(0, 0, 0, 0);
// Starting value for gathering bounds: the low edges sit at the maximum and the high edges at the
// minimum, so taking the minimum and maximum with a first rectangle yields just that rectangle.
const TKRRect g_KRInvertedRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
// The distance between its edges does not fit in 32 signed bits, so its width and height must not
// be worked out in int32_t.
const TKRRect g_KRLargestRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

KRPlatformEventState g_KRPlatformEventState = {0, {0, 0, 0}};
// Both pointers start as null, so code that may run before they are set has to test them.
TKRBinaryFileRegistry* g_KRBinaryFileRegistry = nullptr;
TKFApplication* g_KRSMPApplication = nullptr;
uint8_t g_KRCheckboxTakesFocus = 0;
uint8_t g_KRRadioTakesFocus = 0;

// An object elsewhere with a priority number below 1000 is built before these and must not use
// them in its constructor.
KR_CORE_GLOBAL const TKRString15 g_KREmptyString;
KR_CORE_GLOBAL TKRString15 g_KRLanguageCode;
KR_CORE_GLOBAL const TKRString15 g_KRSeparatorText("-");
KR_CORE_GLOBAL const TKRString15 g_KRNumberMarkText("#");
KR_CORE_GLOBAL const TKRString15 g_KRImageIntegerTag("{T}");
KR_CORE_GLOBAL const TKRString15 g_KRImageFloatTag("{S}");
KR_CORE_GLOBAL const TKRString15 g_KRImageTextTag("{TChp}");
KR_CORE_GLOBAL const TKRString15 g_KRSeparatorItemText("!Separator");
KR_CORE_GLOBAL const TKRString15 g_KRSubmenuMarkText(">");
KR_CORE_GLOBAL TKRString63 g_KRTempFolderName;
KR_CORE_GLOBAL TKRString255 g_KRTempFolderPath;

KR_CORE_GLOBAL TKRValueArray<int32_t> g_KRLocalizedFiles;
KR_CORE_GLOBAL TKRValueArray<TKRRect> g_KRMonitorRects;
// It is not const, so anything added to it would show up for every user of the shared array.
KR_CORE_GLOBAL TKRArray<const TKRString*> g_KREmptyParamArray;
KR_CORE_GLOBAL TKRValueArray<TKRUIImageColorEntry> g_KRUIImageColors;
KR_CORE_GLOBAL TKRArray<TKRSharedResourceList*> g_KRSharedResources;
KR_CORE_GLOBAL TKRTextStyle g_KRDefaultTextStyle;
// The count that sizes this array also limits KRGetStandardTextStyle, so the two stay in step when
// it changes.
KR_CORE_GLOBAL TKRTextStyle g_KRStandardTextStyles[KRStandardTextStyleCount];
// Fills the table above, so it comes after it.
KR_CORE_GLOBAL TKRInterfaceDefaults g_KRInterfaceDefaults;
// Destruction runs in reverse order, so this object goes before the styles and strings defined
// above it.
KR_CORE_GLOBAL TKRColorScheme g_KRColorScheme;

// Returns null for an index outside 0 to KRStandardTextStyleCount - 1. The pointer leads into the
// shared table: the caller must not delete it, and a change made through it is seen by all users
// of that style.
TKRTextStyle* KRGetStandardTextStyle(int32_t index)
{
    if (index < 0 || index >= KRStandardTextStyleCount)
        return nullptr;
    return &g_KRStandardTextStyles[index];
}
