// The mouse cursor: its shape by kind or by 'CURS' resource id, its position, hiding
// with a nesting count and the busy cursor that overrides the shape.
#pragma once

#include <cstdint>

class TKRResourceStream;
struct TKRPoint;
struct TKRRect;

// One cursor made from a 'CURS' resource: made on first request and kept in the
// cursor list for the rest of the run.
class TKRCursor {
public:
    explicit TKRCursor(int32_t id);
    virtual ~TKRCursor();
    TKRCursor(const TKRCursor&) = delete;
    TKRCursor& operator=(const TKRCursor&) = delete;

    // Makes it the current cursor; nothing when it has no system cursor.
    virtual void Set() = 0;
    virtual bool IsLoaded() const = 0;

    int32_t GetId() const { return fId; }

protected:
    int32_t fId;
};

// The 'CURS' record: 16 rows of 16 pixels for image and mask (2 bytes a row, the most
// significant bit leftmost), then the hot spot, vertical first.
constexpr uint32_t KRCursorResourceType = 0x43555253; // 'CURS'
constexpr uint32_t KRCursorRecordBytes = 68;
struct KRCursorRecord {
    uint8_t image[32];
    uint8_t mask[32];
    int16_t hotSpotVertical;
    int16_t hotSpotHorizontal;
};
// Reads one record. False, with nothing read, when fewer than 68 bytes remain.
bool KRReadCursorRecord(TKRResourceStream& stream, KRCursorRecord& record);

// The system's monochrome cursor: 32 x 32 pixels, AND and XOR planes of 4 bytes a row.
constexpr int32_t KRCursorSide = 32;
constexpr uint32_t KRCursorPlaneBytes = 128;
struct KRCursorPlanes {
    uint8_t andPlane[KRCursorPlaneBytes];
    uint8_t xorPlane[KRCursorPlaneBytes];
};
// The record's pixels in the top-left 16 x 16 corner (image and mask 1 1 black, 1 0
// inverted, 0 1 white, 0 0 transparent); every other pixel transparent.
void KRBuildCursorPlanes(const KRCursorRecord& record, KRCursorPlanes& planes);

// A new platform cursor for the 'CURS' resource id (without a system cursor when the
// resource is missing or short); null when memory runs out.
TKRCursor* KRNewCursor(int32_t id);
// The cursor of the id from the list, made and added on first request (also when its
// resource is missing, so it is not looked up again); null for id 0.
TKRCursor* KRGetCursor(int32_t id);
void KRInitCursors();
// Deletes every cursor and the list.
void KRDisposeCursors();

// Kinds of KRSetCursorShape; any other kind is a 'CURS' resource id.
enum : int32_t {
    KRCursorArrow = -1,
    KRCursorNoChange = 0, // the busy cursor again while it is active
    KRCursorIBeam = 1,
    KRCursorCross = 2,
    KRCursorCrossToo = 3,
    KRCursorWait = 4,
};
void KRSetCursorShape(int32_t kind);
// Screen coordinates.
void KRSetCursorPosition(const TKRPoint& where);
// The mouse position (through the input source, so scripted in tests) and the
// rectangle of the system cursor's size from it, both in screen coordinates.
void KRGetCursorRect(TKRRect& rect, TKRPoint& point);

// Hiding nests: only the first hide and the matching last show reach the system.
void KRHideCursor();
void KRShowCursor();
// Visible whatever the nesting; the nesting starts again from 0.
void KRResetCursorVisibility();

// Busy kinds: 0 the wait cursor, 1 the arrow with hourglass.
void KRBeginBusyCursor(int32_t kind);
void KREndBusyCursor();
bool KRIsBusyCursorActive();

// A system cursor.
using KRCursorHandle = void*;
// The three parts of the busy state, plain reads and stores.
uint8_t KRGetBusyCursorFlag();
KRCursorHandle KRGetCursorBeforeBusy(); // null when none
KRCursorHandle KRGetBusyCursor();
void KRSetBusyCursorFlag(uint8_t flag);
void KRSetCursorBeforeBusy(KRCursorHandle cursor);
void KRSetBusyCursor(KRCursorHandle cursor);

// The system calls the cursor code makes, replaceable so that tests can count them.
enum class KRStandardCursor { Arrow, IBeam, Cross, Wait, AppStarting };
struct KRCursorSystemCalls {
    KRCursorHandle (*load)(KRStandardCursor which);
    KRCursorHandle (*set)(KRCursorHandle cursor); // answers the cursor showing before
    KRCursorHandle (*current)();
    int32_t (*show)(bool visible); // answers the system's display count
};
// The Windows layer's calls.
const KRCursorSystemCalls& KRSystemCursorCalls();
// Installs calls (null: the system's again) and answers those installed before (null
// when they were the system's).
const KRCursorSystemCalls* KRSetCursorSystemCalls(const KRCursorSystemCalls* calls);
const KRCursorSystemCalls& KRGetCursorSystemCalls();
