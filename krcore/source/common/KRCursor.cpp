/*
 * Reads 16 by 16 one-bit cursor records, turns them into screen planes, and manages which cursor
 * is shown. Cursors fetched by id are made once and kept in g_cursors until KRDisposeCursors.
 * Shape, visibility and busy changes go through the table that Calls() picks, so one replaced
 * table redirects them together. The busy state lives in a flag and two handles: KRBeginBusyCursor
 * fills them, KRSetCursorShape consults them and KREndBusyCursor puts the earlier cursor back.
 * These globals have no lock, so callers must stay on one thread.
 */
#include "KRCursor.h"

#include "KRArray.h"
#include "KRRecordIO.h"
#include "KRResourceStream.h"

TKRCursor::TKRCursor(int32_t id) : fId(id) {}

TKRCursor::~TKRCursor() = default;

bool KRReadCursorRecord(TKRResourceStream& stream, KRCursorRecord& record)
{
    TKRRecordReader reader(stream);
    // A short record would leave planes of stale bytes: refuse it before any read.
    if (reader.Remaining() < KRCursorRecordBytes)
        return false;
    // The stream order is fixed: image, mask, then the hot spot with vertical before horizontal.
    // Swapping any two reads would still succeed but give a wrong cursor.
    for (uint8_t& b : record.image)
        b = reader.UChar();
    for (uint8_t& b : record.mask)
        b = reader.UChar();
    record.hotSpotVertical = reader.Short();
    record.hotSpotHorizontal = reader.Short();
    return true;
}

void KRBuildCursorPlanes(const KRCursorRecord& record, KRCursorPlanes& planes)
{
    constexpr uint32_t rowBytes = KRCursorSide / 8;
    // AND 0xFF with XOR 0 leaves the screen as it is, so whatever lies outside the 16 by 16 corner
    // filled below stays transparent.
    for (uint32_t i = 0; i < KRCursorPlaneBytes; ++i) {
        planes.andPlane[i] = 0xFF;
        planes.xorPlane[i] = 0;
    }
    // Per pixel: AND is the inverted mask, XOR is image differing from mask.
    for (uint32_t row = 0; row < 16; ++row) {
        for (uint32_t b = 0; b < 2; ++b) {
            const uint8_t image = record.image[row * 2 + b];
            const uint8_t mask = record.mask[row * 2 + b];
            // Image and mask bits 1,1 give AND 0, XOR 0: black. Bits 0,1 give 0,1: white. Bits 0,0
            // give 1,0: transparent. Bits 1,0 give 1,1: the screen inverted.
            planes.andPlane[row * rowBytes + b] = static_cast<uint8_t>(~mask);
            planes.xorPlane[row * rowBytes + b] = static_cast<uint8_t>(image ^ mask);
        }
    }
}

namespace {

TKRArray<TKRCursor*>* g_cursors = nullptr;
int32_t g_hideCount = 0; // 0 shown, below 0 hidden that many times
uint8_t g_busyFlag = 0;
KRCursorHandle g_cursorBeforeBusy = nullptr;
KRCursorHandle g_busyCursor = nullptr;
const KRCursorSystemCalls* g_calls = nullptr;

const KRCursorSystemCalls& Calls() { return g_calls ? *g_calls : KRSystemCursorCalls(); }

} // namespace

// The pointer is kept, not the table's contents, so the table must live as long as it is
// installed. Null goes back to the system calls; the returned pointer lets a caller restore what
// was there.
const KRCursorSystemCalls* KRSetCursorSystemCalls(const KRCursorSystemCalls* calls)
{
    const KRCursorSystemCalls* before = g_calls;
    g_calls = calls;
    return before;
}

const KRCursorSystemCalls& KRGetCursorSystemCalls() { return Calls(); }

void KRInitCursors()
{
    if (!g_cursors)
        g_cursors = new TKRArray<TKRCursor*>;
}

// Clearing the pointer lets a later KRGetCursor start a new list. Pointers handed out earlier are
// dead after this.
void KRDisposeCursors()
{
    if (!g_cursors)
        return;
    for (uint32_t i = 0; i < g_cursors->GetCount(); ++i)
        delete (*g_cursors)[i];
    delete g_cursors;
    g_cursors = nullptr;
}

// A linear search of the cache comes first, so asking twice for an id gives the same object. The
// list owns the result and callers must not delete it. Id 0 means no cursor.
TKRCursor* KRGetCursor(int32_t id)
{
    if (id == 0)
        return nullptr;
    KRInitCursors();
    for (uint32_t i = 0; i < g_cursors->GetCount(); ++i) {
        if ((*g_cursors)[i]->GetId() == id)
            return (*g_cursors)[i];
    }
    TKRCursor* cursor = KRNewCursor(id);
    // A cursor that cannot be listed would have no owner, so it is deleted and the caller gets
    // null.
    if (cursor && !g_cursors->Append(cursor)) {
        delete cursor;
        cursor = nullptr;
    }
    return cursor;
}

void KRSetCursorShape(int32_t kind)
{
    const KRCursorSystemCalls& calls = Calls();
    // While busy, KRCursorNoChange sets the busy cursor again; when not busy it does nothing. The
    // other kinds replace this starting value.
    KRCursorHandle toSet = KRIsBusyCursorActive() ? KRGetBusyCursor() : nullptr;
    switch (kind) {
    case KRCursorNoChange:
        break;
    case KRCursorArrow:
        toSet = calls.load(KRStandardCursor::Arrow);
        break;
    case KRCursorIBeam:
        toSet = calls.load(KRStandardCursor::IBeam);
        break;
    case KRCursorCross:
    case KRCursorCrossToo:
        toSet = calls.load(KRStandardCursor::Cross);
        break;
    case KRCursorWait:
        toSet = calls.load(KRStandardCursor::Wait);
        break;
    default:
        // A TKRCursor sets itself, so toSet is cleared to keep the busy cursor from being put over
        // it. An id without a cursor changes nothing.
        toSet = nullptr;
        if (TKRCursor* cursor = KRGetCursor(kind))
            cursor->Set();
        break;
    }
    if (toSet)
        calls.set(toSet);
}

void KRHideCursor()
{
    // The system is told only on the step from 0 to -1; deeper hides just count. Two hides
    // therefore need two shows before the cursor returns.
    if (g_hideCount == 0)
        Calls().show(false);
    --g_hideCount;
}

void KRShowCursor()
{
    ++g_hideCount;
    if (g_hideCount == 0)
        Calls().show(true);
}

void KRResetCursorVisibility()
{
    const KRCursorSystemCalls& calls = Calls();
    // show returns the system's own counter. The loop steps it towards 0 from either side, for
    // example from -2 by two show(true) calls, and then the local count starts again at 0.
    int32_t count = calls.show(true);
    while (count != 0)
        count = calls.show(count < 0);
    g_hideCount = 0;
}

void KRBeginBusyCursor(int32_t kind)
{
    if (KRIsBusyCursorActive())
        return;
    const KRCursorSystemCalls& calls = Calls();
    // Kinds 0 and 1 raise the flag and save the cursor that set() replaced. Another kind only
    // records the current cursor, so busy stays inactive and KREndBusyCursor will do nothing.
    if (kind == 0 || kind == 1) {
        KRSetBusyCursorFlag(1);
        const KRStandardCursor which =
            kind == 0 ? KRStandardCursor::Wait : KRStandardCursor::AppStarting;
        KRSetCursorBeforeBusy(calls.set(calls.load(which)));
    }
    KRSetBusyCursor(calls.current());
}

void KREndBusyCursor()
{
    if (!KRGetBusyCursorFlag())
        return;
    // The saved handle must be used before it is cleared. The busy handle stays stored, but
    // KRSetCursorShape reads it only while the flag is set.
    Calls().set(KRGetCursorBeforeBusy());
    KRSetBusyCursorFlag(0);
    KRSetCursorBeforeBusy(nullptr);
}

bool KRIsBusyCursorActive() { return KRGetBusyCursorFlag() != 0; }

uint8_t KRGetBusyCursorFlag() { return g_busyFlag; }
KRCursorHandle KRGetCursorBeforeBusy() { return g_cursorBeforeBusy; }
KRCursorHandle KRGetBusyCursor() { return g_busyCursor; }
void KRSetBusyCursorFlag(uint8_t flag) { g_busyFlag = flag; }
void KRSetCursorBeforeBusy(KRCursorHandle cursor) { g_cursorBeforeBusy = cursor; }
void KRSetBusyCursor(KRCursorHandle cursor) { g_busyCursor = cursor; }
