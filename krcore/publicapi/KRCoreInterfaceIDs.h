// The identifiers of the core interfaces that a component may ask the core's objects
// for beside the file, graphic-context, transcoder and audio-buffer ones (KRGlobals.h).
// Each is answered by the QueryInterface of the objects of its interface, with a
// reference.
#pragma once

#include "KRCountedObject.h"

// {E4F3B79A-CFBC-4C4F-ADC8-EE2F5C0F8254}: IKRLargeFile (TKRLargeFile).
extern const KRInterfaceId g_KRLargeFileInterfaceID;
// {E37B67B2-1768-11D3-BAB4-0000E8DD86D4}: IKRFontList (TFontList).
extern const KRInterfaceId g_KRFontListInterfaceID;
// {CE14A700-200D-11D3-A4CC-0060089603D4}: IKRFont (TKRFont).
extern const KRInterfaceId g_KRFontInterfaceID;
// {D5F6FC21-16BD-4AAD-ADFD-1F59810A7657}: IKRCollectionGraphicContext.
extern const KRInterfaceId g_KRCollectionContextInterfaceID;
// {19E4DDEC-7730-4268-BD12-485EF2762DA8}: IKRSocket (the platform's socket).
extern const KRInterfaceId g_KRSocketInterfaceID;
