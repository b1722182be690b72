// Maximized document windoids, per room: the room table, each windoid's memory of
// whether it was shown in a room, and the switch between free and maximized documents.
#include "KRException.h"
#include "KRTokenArray.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "parts/KFLayerPart.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

// Keeps a record per room of whether its documents are maximized and which windoid is in front,
// and carries out the switch between the two states. KFSetDocumentsMaximized records the new
// state, then walks the window list and asks each document window to maximize or go back to
// normal. MaximizeInDesktop hides a windoid that is not the front one and notes that it had been
// shown, while the front one goes into the desktop's layout. FindFrontDocument reads those notes
// later, so a hidden document can still be chosen. The table is one static object shared by the
// free functions.
TKRValueArray<TKFRoomRecord>& RoomTable()
{
    static TKRValueArray<TKFRoomRecord> table;
    return table;
}

// Set while a switch runs. KFSetDocumentsMaximized returns at once when it finds it set, so a
// window that calls back during its own show or hide starts no second switch.
bool gMaximizing = false;

// Cleared on every way out, a throw included, or maximizing would stop for good.
class ReentrancyGuard {
public:
    ReentrancyGuard() { gMaximizing = true; }
    ~ReentrancyGuard() { gMaximizing = false; }
    // A copy would clear the flag at its own end while the switch was still running.
    ReentrancyGuard(const ReentrancyGuard&) = delete;
    ReentrancyGuard& operator=(const ReentrancyGuard&) = delete;
};

const uint32_t kDocumentBin = KFCode("DocL");

// Walks the layer from its last child to its first, so the qualifying child nearest the end wins.
// Returns null when none qualifies; a missing desktop, layer or child throws instead.
TKFWindoidPart* FindFrontDocument(uint32_t room)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    TKFLayerPart* layer = desktop ? desktop->GetLayer(KFLayerDocument) : nullptr;
    if (!layer)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoDocumentLayer);
    TKRCountedPtrArray<TKFLeafPart>& children = layer->GetChildren();
    // The test comes before the decrement is used: with 3 children i runs 2, 1, 0, and with none
    // the body is not entered.
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        TKFLeafPart* child = children[i];
        if (!child)
            KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNullInDocumentLayer);
        TKRCountedPtr<TKFWindoidPart> windoid;
        child->QueryInterface(g_KFWindoidInterfaceID, &windoid);
        // A hidden windoid counts too if it was noted for this room, because maximizing hides the
        // documents behind the front one.
        if (windoid && windoid->ActsAsDocumentWindow() &&
            (windoid->IsShown() || windoid->WasShownInRoom(room)))
            return windoid.Get();
    }
    return nullptr;
}

} // namespace

// Null means the room has no record, which the callers read as not maximized and without a front
// document. The pointer leads into the table, so do not hold it across an Append.
TKFRoomRecord* KFFindRoomRecord(uint32_t room)
{
    TKRValueArray<TKFRoomRecord>& table = RoomTable();
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        if (table[i].room == room)
            return &table[i];
    return nullptr;
}

TKFWindoidPart* KFGetRoomFrontDocument(uint32_t room)
{
    TKFRoomRecord* record = KFFindRoomRecord(room);
    return record ? record->frontDocument : nullptr;
}

uint32_t KFGetCurrentRoom()
{
    TKFApplication* application = KFGetApplication();
    // Without an application the answer is 0, and callers then work on the record of room 0.
    return application ? static_cast<uint32_t>(application->GetCurrentRoom()) : 0;
}

bool KFAreDocumentsMaximized()
{
    TKFRoomRecord* record = KFFindRoomRecord(KFGetCurrentRoom());
    return record && record->maximized;
}

// An existing record keeps its front document. An unknown room gets a record even when maximized
// is false.
void KFSetRoomMaximized(uint32_t room, bool maximized)
{
    if (TKFRoomRecord* record = KFFindRoomRecord(room)) {
        record->maximized = maximized;
        return;
    }
    if (!RoomTable().Append(TKFRoomRecord{room, nullptr, static_cast<uint8_t>(maximized)}))
        KR_THROW(KRErrOutOfMemory);
}

void KFSetRoomFrontDocument(uint32_t room, TKFWindoidPart* windoid)
{
    if (TKFRoomRecord* record = KFFindRoomRecord(room)) {
        record->frontDocument = windoid;
        return;
    }
    // Null for an unknown room adds nothing, since a missing record already reads as no front
    // document. A record made here starts as not maximized.
    if (windoid && !RoomTable().Append(TKFRoomRecord{room, windoid, 0}))
        KR_THROW(KRErrOutOfMemory);
}

void KFClearRoomTable() { RoomTable().SetCount(0); }

// Only room numbers are written, so a record made by reading them back has a null front document.
void KFWriteMaximizedRooms(TKRiostream& stream)
{
    TKRValueArray<uint32_t> rooms;
    const TKRValueArray<TKFRoomRecord>& table = RoomTable();
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        if (table[i].maximized && !rooms.Append(table[i].room))
            KR_THROW(KRErrOutOfMemory);
    KRWriteTokenArray(stream, KFCode("MxDc"), rooms, false);
}

// Only sets flags: a room absent from the stream keeps the state it has, and no window is moved.
void KFReadMaximizedRooms(TKRiostream& stream)
{
    TKRValueArray<uint32_t> rooms;
    KRReadTokenArray(stream, rooms, false);
    for (uint32_t i = 0; i < rooms.GetCount(); ++i)
        KFSetRoomMaximized(rooms[i], true);
}

// A windoid that goes must not be left in any record.
void KFForgetRoomFrontDocument(TKFWindoidPart* windoid)
{
    // The loop does not stop at the first match, as one windoid may be in front in several rooms.
    // The maximized flags stay.
    TKRValueArray<TKFRoomRecord>& table = RoomTable();
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        if (table[i].frontDocument == windoid)
            table[i].frontDocument = nullptr;
}

// A null front asks for a search of the document layer. If that finds nothing, windoids are still
// told to maximize with null, which hides them, and the recorded front document is left alone.
void KFSetDocumentsMaximized(bool maximize, TKFWindoidPart* front)
{
    if (gMaximizing)
        return;
    ReentrancyGuard guard;
    const uint32_t room = KFGetCurrentRoom();
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!maximize && desktop) {
        // Whatever holds the document bin leaves the layout before the windows are told to return
        // to normal.
        TKFLayout& layout = desktop->GetLayoutHolder();
        if (TKFWindoidPart* held = layout.GetWindowForID(kDocumentBin))
            layout.DetachWindowFromLayout(held);
    }
    if (maximize && !front)
        front = FindFrontDocument(room);
    // Recorded before any window changes, so code that runs during the walk and asks
    // KFAreDocumentsMaximized gets the new state.
    KFSetRoomMaximized(room, maximize);
    // Windows show and hide meanwhile, which may reorder the list: walk a copy.
    TKRCountedPtrArray<TKFBaseWindow> windows;
    // The copy holds counted references, so a window that closes during the walk stays valid until
    // the end.
    for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i)
        windows.Append(TKFBaseWindow::GetWindowListEntry(i));
    for (uint32_t i = 0; i < windows.GetCount(); ++i) {
        TKFBaseWindow* window = windows[i];
        if (!window->ActsAsDocumentWindow())
            continue;
        if (maximize)
            window->MaximizeInDesktop(front);
        else
            window->EnterNormalState();
    }
    if (maximize && front)
        KFSetRoomFrontDocument(room, front);
}

// ---- the windoid's side

TKFWindoidPart::RoomShown* TKFWindoidPart::FindRoomShown(uint32_t room)
{
    for (uint32_t i = 0; i < fRoomsShown.GetCount(); ++i)
        if (fRoomsShown[i].room == room)
            return &fRoomsShown[i];
    return nullptr;
}

bool TKFWindoidPart::WasShownInRoom(uint32_t room)
{
    RoomShown* entry = FindRoomShown(room);
    return entry && entry->shown;
}

// False for a room without an entry adds none, since absence already reads as not shown.
void TKFWindoidPart::SetShownInRoom(uint32_t room, bool shown)
{
    if (RoomShown* entry = FindRoomShown(room)) {
        entry->shown = shown;
        return;
    }
    if (shown)
        fRoomsShown.Append(RoomShown{room, 1});
}

void TKFWindoidPart::MaximizeInDesktop(TKFBaseWindow* front)
{
    // Read first, because Show below changes the answer.
    const bool shown = IsShown();
    fShownBeforeStateChange = shown;
    // Saved only from the normal state; a second maximize would otherwise overwrite the normal
    // bounds and limits with the maximized ones.
    if (fDisplayState == KFWindoidStateNormal) {
        fSavedResizeLimits = GetWindowInfo().resizeLimits;
        GetClientRect(fNormalBounds);
    }
    if (front != this) {
        Show(false, false);
        if (shown)
            SetShownInRoom(KFGetCurrentRoom(), true);
        return;
    }
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineMaximizeWithoutDesktop);
    // A windoid that already has its place in a layout is not attached a second time.
    if (fLayoutLeaf)
        return;
    fDisplayState = KFWindoidStateMaximized;
    LayoutAdornments();
    // The same ID that KFSetDocumentsMaximized looks up to find the held document when leaving the
    // maximized state.
    fLayoutBinID = kDocumentBin;
    TKFLayout& layout = desktop->GetLayoutHolder();
    if (layout.CanAttachWindow(this))
        layout.AttachWindowToLayout(this);
    desktop->ApplyLayout();
}

void TKFWindoidPart::DoClose()
{
    // Parent and desktop are fetched before closing, which may change them, and keep holds the
    // windoid so that it outlives its removal from the layer.
    TKRCountedPtr<TKFLeafPart> layer(GetParentLeafPtr());
    TKRCountedPtr<TKFDesktopWindow> desktop(KFGetDesktopWindow());
    TKRCountedPtr<TKFWindoidPart> keep(this);
    fContent = nullptr;
    TKFBaseWindow::DoClose();
    if (desktop) {
        Invalidate();
        desktop->RemoveWindoidFromItsLayer(this);
    }
    // The desktop may have removed it already, so the parent is compared again before the child is
    // taken out here.
    if (layer && layer->IsNodePart() && GetParentLeafPtr() == layer.Get())
        static_cast<TKFNodePart*>(layer.Get())->RemoveChild(this);
    if (KFAreDocumentsMaximized() && ActsAsDocumentWindow() &&
        KFGetRoomFrontDocument(KFGetCurrentRoom()) == this) {
        // Off and on again: the first call empties the document bin, and the second, given no
        // front, looks for a successor in the layer.
        KFSetDocumentsMaximized(false, nullptr);
        KFSetDocumentsMaximized(true, nullptr);
    }
}
