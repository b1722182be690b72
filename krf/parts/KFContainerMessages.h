// The messages between the scrolling and container parts and their owners: a part
// asks its scroller to show a rectangle (8), a scroll part and its scroll bars keep
// each other in step (15 with a 'sinf' record), a bar tells its listeners that its
// value moved ('sbtk'), a list asks its owner to draw or act on a cell ('list'), a
// window frame asks its windoid to move, resize, change layer or close (10) and is
// given a new frame image (46), a tab part tells its owners that another tab is
// current (36), a string list tells that editing changed a cell's string (55), a split
// bar's drag begins (104) and ends (105), a collapsible header asks for the split
// position (71546), a hierarchical list tells of an item double-clicked (20) and of
// items dropped on it (21), and the preferences dialog tells its pages to apply (62).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "core/KFCode.h"
#include "parts/KFAutoUpdate.h"

class TKFHierarchicalListPart;
class TKFScalableImage;

enum : uint32_t {
    KFPartMessageRevealRect = 8,                  // data: KFRevealRequest, may be null
    KFPartMessageWindowControl = 10,              // data: KFWindowControlRecord
    KFPartMessageHierarchicalItem = 20,           // data: KFHierarchicalListItemMessage
    KFPartMessageHierarchicalDrop = 21,           // data: KFHierarchicalListDropMessage
    KFPartMessageTabChanged = 36,                 // data: the new tab id
    KFPartMessageStringChanged = 55,              // no data
    KFPartMessageFrameImageChange = 46,           // data: KFFrameChangeRecord
    KFPartMessageSplitDragBegin = 104,            // no data
    KFPartMessageSplitDragEnd = 105,              // no data
    KFPartMessageScrollBarTrack = KFCode("sbtk"), // data: the scroll bar
    KFPartMessageList = KFCode("list"),           // data: KFListMessageRecord
    KFPartMessageSplitPosition = 71546,           // data: TKRPoint, see below
    KFPartMessageApplyPreferences = 62,           // no data
};
// Request 71546 carries a point set to (KFSplitPositionUnanswered, 0); a responder that
// answers overwrites it with the position in screen coordinates.
constexpr int32_t KFSplitPositionUnanswered = -9999;
// Message 15 carries a KFScrollInfo between a scroll part and its bars.
constexpr uint32_t KFPartMessageScrollInfo = KFPartMessageAutoUpdateValue;
constexpr uint32_t KFScrollInfoType = KFCode("sinf");

// The state a scroll part and its bars exchange, per axis, in scroll increments.
struct KFScrollInfo {
    uint32_t type; // always 'sinf'
    uint8_t horizontalPresent;
    uint8_t verticalPresent;
    int32_t valueH, valueV;
    int32_t minimumH, minimumV;
    int32_t maximumH, maximumV;
    int32_t pageH, pageV;
};

// Message 8: show the rectangle (root coordinates). A non-zero end preference aligns a
// rectangle larger than the view by its end, zero by its start.
struct KFRevealRequest {
    const TKRRect* rect;
    int32_t horizontalEnd;
    int32_t verticalEnd;
};

// Message 10, the request of a window frame to its windoid.
enum : int32_t {
    KFWindowControlResize = 0, // from the edges, at the screen point
    KFWindowControlLayer2 = 1,
    KFWindowControlLayer1 = 2,
    KFWindowControlLayer0 = 3,
    KFWindowControlClose = 4,
    KFWindowControlDrag = 5, // from the screen point
};
// The sizing edges of a resize request.
enum : uint32_t {
    KFWindowEdgeLeft = 1,
    KFWindowEdgeRight = 2,
    KFWindowEdgeTop = 4,
    KFWindowEdgeBottom = 8,
};
struct KFWindowControlRecord {
    int32_t kind;
    uint32_t edges;
    int32_t x, y;
    int32_t reserved;
};

// Message 46: the new frame image (or null) and the bounds the receiver reports: before
// and after the change in its parent, and the after-bounds less the new image's edge
// offsets.
struct KFFrameChangeRecord {
    TKFScalableImage* image;
    TKRRect before;
    TKRRect after;
    TKRRect content;
};

// Message 20: an item of a hierarchical list was double-clicked.
struct KFHierarchicalListItemMessage {
    TKRCountedPtr<TKFHierarchicalListPart> list;
    uint32_t identifier = 0;
};

// Message 21, to a hierarchical list's listeners only: items were dropped on it. The
// identifiers and the target are those from before the move.
struct KFHierarchicalListDropMessage {
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKRArray<uint32_t> identifiers;
    uint32_t target = 0;
    uint8_t inside = 0; // into the target as its first children, else after it
};
