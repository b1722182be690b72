// The part core's start values: the identifiers interface queries of parts and windows
// compare, and the default colours of the part classes. All are fixed before main.
#pragma once

#include "KRColorRGB16.h"
#include "KRCountedObject.h"

// Answered by a node part with itself; the docking code asks for it.
extern const KRInterfaceId g_KFNodePartInterfaceID;
// Answered by an offscreen part with its IKFOffscreenPart side.
extern const KRInterfaceId g_KFOffscreenPartInterfaceID;
// Answered by a node-reference part with its IKFNodeReferencePart side.
extern const KRInterfaceId g_KFNodeReferencePartInterfaceID;
// Asked for by the print behaviour of its owner; no framework class answers it.
extern const KRInterfaceId g_KFPrintTargetInterfaceID;
// Answered by a layout leaf with itself.
extern const KRInterfaceId g_KFLayoutLeafInterfaceID;
// Answered by a base window with its IKFWindow side; the extractor asks for it to close
// the windows it loads.
extern const KRInterfaceId g_KFWindowInterfaceID;
// Answered by a windoid with itself; parts ask for it to learn whether a part is one.
extern const KRInterfaceId g_KFWindoidInterfaceID;
// Answered by a list part with its IKFListPart side.
extern const KRInterfaceId g_KFListPartInterfaceID;
// Answered by a text pop-up with its IKFTextPopupPart side; the command-bindings editor
// asks its children for it.
extern const KRInterfaceId g_KFTextPopupPartInterfaceID;

// An image part's tint starts white; 'gcol' is written only when it differs.
extern const TKRColorRGB16 g_KFImagePartDefaultColor;

// A frame part's pen colour starts black.
extern const TKRColorRGB16 g_KFFramePartDefaultColor;
