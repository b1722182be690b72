/*
 * Builds a Windows cursor from a cursor resource and supplies the table of system calls that
 * shared cursor code works through. TWIN_KRCursor makes its handle on construction, shows it
 * through that table and destroys it at the end. An id without a usable resource still gives an
 * object, just one with no handle.
 */
#include "TWIN_KRCursor.h"

#include <cstdint>

#include "KRErrors.h"
#include "KRPlatform.h"
#include "KRException.h"
#include "KRRect.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

// Reads the record under the handle; false when it is too short.
bool ReadRecord(TKRResourceHandle* handle, KRCursorRecord& record)
{
    TKRResourceStream stream(handle, 1);
    return KRReadCursorRecord(stream, record);
}

HCURSOR MakeSystemCursor(int32_t id)
{
    // Without this test the cast below would wrap: 65537 would become 1 and load some other
    // cursor.
    if (id < INT16_MIN || id > INT16_MAX)
        return nullptr; // no resource id can name it
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRCursorResourceType, static_cast<int16_t>(id), handle, true) != KRNoErr ||
        !handle)
        return nullptr;
    KRCursorRecord record;
    bool read = false;
    try {
        read = ReadRecord(handle, record);
    } catch (...) {
        handle->Release();
        throw;
    }
    // ReadRecord's stream is already gone by now, so nothing still reads through the handle when
    // it is released.
    handle->Release();
    if (!read)
        return nullptr;
    KRCursorPlanes planes;
    KRBuildCursorPlanes(record, planes);
    return CreateCursor(GetModuleHandleW(nullptr), record.hotSpotHorizontal, record.hotSpotVertical,
                        KRCursorSide, KRCursorSide, planes.andPlane, planes.xorPlane);
}

LPCSTR StandardCursorName(KRStandardCursor which)
{
    switch (which) {
    case KRStandardCursor::Arrow:
        return IDC_ARROW;
    case KRStandardCursor::IBeam:
        return IDC_IBEAM;
    case KRStandardCursor::Cross:
        return IDC_CROSS;
    case KRStandardCursor::Wait:
        return IDC_WAIT;
    case KRStandardCursor::AppStarting:
        return IDC_APPSTARTING;
    }
    return IDC_ARROW;
}

KRCursorHandle LoadStandard(KRStandardCursor which)
{
    // These are shared system cursors and must not be passed to DestroyCursor.
    return LoadCursorA(nullptr, StandardCursorName(which));
}

KRCursorHandle SetSystemCursor(KRCursorHandle cursor)
{
    return SetCursor(static_cast<HCURSOR>(cursor));
}

KRCursorHandle CurrentSystemCursor() { return GetCursor(); }

// The result is the system's display counter, not a yes or no: hides and shows have to balance.
int32_t ShowSystemCursor(bool visible) { return ShowCursor(visible ? TRUE : FALSE); }

const KRCursorSystemCalls g_systemCalls = {LoadStandard, SetSystemCursor, CurrentSystemCursor,
                                           ShowSystemCursor};

} // namespace

TWIN_KRCursor::TWIN_KRCursor(int32_t id) : TKRCursor(id), fHandle(MakeSystemCursor(id)) {}

TWIN_KRCursor::~TWIN_KRCursor()
{
    if (fHandle)
        DestroyCursor(fHandle);
}

void TWIN_KRCursor::Set()
{
    // Without a handle the cursor on screen stays as it is.
    if (fHandle)
        KRGetCursorSystemCalls().set(fHandle);
}

TKRCursor* KRNewCursor(int32_t id)
{
    try {
        return new TWIN_KRCursor(id);
    } catch (const TKRException& e) {
        // Running out of memory becomes a null result; other errors go on to the caller.
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return nullptr;
    }
}

void KRPlatformSetCursorPosition(const TKRPoint& where) { SetCursorPos(where.x, where.y); }

const KRCursorSystemCalls& KRSystemCursorCalls() { return g_systemCalls; }
