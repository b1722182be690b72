/*
 * Defines the interface ids and default colours that part code shares. Each id is spelled as the
 * first three groups of its braced form followed by the remaining eight bytes one by one, so a
 * tail of 9B6BAD3CE060 ends the call as 0x9B, 0x6B, 0xAD and so on. The two spellings must be
 * changed together.
 */
#include "KFPartGlobals.h"

#include "KRGlobals.h"

// {67B9CE27-36BA-4563-AB1A-9B6BAD3CE060}
const KRInterfaceId g_KFNodePartInterfaceID =
    KRMakeInterfaceId(0x67B9CE27, 0x36BA, 0x4563, 0xAB, 0x1A, 0x9B, 0x6B, 0xAD, 0x3C, 0xE0, 0x60);
// {77A1EF6A-524A-4F43-8A38-C38F70539DE9}
const KRInterfaceId g_KFOffscreenPartInterfaceID =
    KRMakeInterfaceId(0x77A1EF6A, 0x524A, 0x4F43, 0x8A, 0x38, 0xC3, 0x8F, 0x70, 0x53, 0x9D, 0xE9);
// {85E7453B-CEED-4983-8E2F-FD82EA7CE1F5}
const KRInterfaceId g_KFNodeReferencePartInterfaceID =
    KRMakeInterfaceId(0x85E7453B, 0xCEED, 0x4983, 0x8E, 0x2F, 0xFD, 0x82, 0xEA, 0x7C, 0xE1, 0xF5);
// {CD74B6B0-FC24-11D2-A4EE-0060973D5267}
const KRInterfaceId g_KFPrintTargetInterfaceID =
    KRMakeInterfaceId(0xCD74B6B0, 0xFC24, 0x11D2, 0xA4, 0xEE, 0x00, 0x60, 0x97, 0x3D, 0x52, 0x67);
// {4817EFD0-4D37-456F-B47C-6CD920569DC2}
const KRInterfaceId g_KFLayoutLeafInterfaceID =
    KRMakeInterfaceId(0x4817EFD0, 0x4D37, 0x456F, 0xB4, 0x7C, 0x6C, 0xD9, 0x20, 0x56, 0x9D, 0xC2);
// {93E35DF2-0A63-45D9-9C21-8A7575D234D1}
const KRInterfaceId g_KFWindowInterfaceID =
    KRMakeInterfaceId(0x93E35DF2, 0x0A63, 0x45D9, 0x9C, 0x21, 0x8A, 0x75, 0x75, 0xD2, 0x34, 0xD1);

// Every channel is at the 16-bit maximum, which gives white.
const TKRColorRGB16 g_KFImagePartDefaultColor = {65535, 65535, 65535};

// Every channel is at zero, which gives black.
const TKRColorRGB16 g_KFFramePartDefaultColor = {0, 0, 0};
