/*
 * Holds the state that windows share, such as the window-info record, menu bar, owner and flags,
 * and gives plain answers for much of the window interface. Both constructors go through
 * InitFields, which sets the defaults and enters the window in a process-wide list ordered front
 * to back; the destructor takes it out again. Size and position requests read the client
 * rectangle, change it and pass it to SetPlatformBounds. A second shared list collects drawing
 * errors, and small action objects carry out commands on a window, such as closing it.
 */
#include "windows/KFBaseWindow.h"

#include "KRException.h"
#include "KRMenuBar.h"
#include "KRPlatformWindow.h"
#include "core/KFApplication.h"
#include "core/KFApplicationLink.h"
#include "core/KFBehavior.h"
#include "core/KFOwner.h"
#include "parts/KFPartGlobals.h"

namespace {

// Where a window's own menus start in the main menu bar.
constexpr int16_t kWindowMenusFirstPosition = 10000;

// Front (index 0) to back; user-interface thread only. The list holds no references:
// a window leaves it when it is disconnected and at the latest when it is destroyed.
TKRArray<TKFBaseWindow*>& WindowList()
{
    // Built at the first call, so the list exists however early the first window is made.
    static TKRArray<TKFBaseWindow*> list;
    return list;
}

// Compares addresses only and does not touch the windows. Answers -1 when the window is not
// listed, which callers must tell apart from 0, the front.
int32_t FindInList(TKFBaseWindow* window)
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == window)
            return static_cast<int32_t>(i);
    return -1;
}

TKRArray<KRErr>& DrawingErrors()
{
    static TKRArray<KRErr> errors;
    return errors;
}

} // namespace

// ---- construction

TKFBaseWindow::TKFBaseWindow() { InitFields(); }

TKFBaseWindow::TKFBaseWindow(const TKRWindowInfo& info)
{
    // Must come first: it resets the fields and sets fOwner, which SetNextResponder reads below.
    InitFields();
    SetWindowInfo(info);
    SetNextResponder(fOwner.Get());
    // The record's bounds are the window's already: they are not converted back.
    TKFNodePart::SetBounds(info.bounds, false, false);
}

// Run by both constructors before anything else. Besides the zeros it sets defaults that matter:
// closing the window closes the document, placement is forced, the application keeps the
// preferences, and a menu index of -1 means none.
void TKFBaseWindow::InitFields()
{
    fActive = 0;
    fHideOnSuspend = 0;
    fHasMenuBar = 0;
    fMenuBarID = 0;
    fFirstResponderID = 0;
    fDrawingErrorCount = 0;
    fWindowMenuFlag = 0;
    fUserSize = fUserPosition = fZoomedSize = fZoomedPosition = TKRPoint(0, 0);
    fCenterH = fCenterV = 0;
    fForcePlacement = 1;
    fFitWindow = 0;
    fStagger = 0;
    fClosesDocument = 1;
    fHighlighted = 0;
    fFirstShowPrepared = 0;
    fClosing = 0;
    fHideOnClose = 0;
    fPrefsKeptByApplication = 1;
    fBoundsRestored = 0;
    fActivePositionFlags = 0;
    fDefaultPositionFlags = 0;
    fPositionOffset = TKRPoint(0, 0);
    fHasFirstResponderID = 0;
    fWindowMenuIndex = -1;
    fWindowMenuShortcut = 0;
    fWindowFlag = 0;
    fPlatformAttribute = 0;
    fFirstResponder = nullptr;
    // The owner is whichever is current at construction; a later change of the current owner does
    // not reach this window, only SetOwner does.
    fOwner = KFGetCurrentOwner();
    SetCursorID(-1);
    AddBehavior(new TKFTabBehavior(true));
    SetPrefsKey(0, 0);
    // Done last, so a throw from a line above leaves no entry behind. The window is listed while a
    // derived class's constructor has yet to run, so code that walks the list can meet it half
    // built.
    EnterWindowList(this);
}

TKFBaseWindow::~TKFBaseWindow()
{
    fFirstResponder = nullptr;
    fOwner = nullptr;
    // A window released without being closed must not stay listed once it is freed.
    RemoveFromWindowList(this);
}

namespace {

// The address is kept, not a copy of the id, so the id must stay alive as long as it is set. Null
// means that there is no second id.
const KRInterfaceId* g_hostWindowInterfaceID = nullptr;

} // namespace

void TKFBaseWindow::SetHostWindowInterfaceID(const KRInterfaceId* id)
{
    g_hostWindowInterfaceID = id;
}

KRErr TKFBaseWindow::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // A second id that the host can register is answered just like the window interface's own; the
    // null test comes first because the pointer is dereferenced.
    const bool hostWindow = g_hostWindowInterfaceID && id == *g_hostWindowInterfaceID;
    if (id != g_KFWindowInterfaceID && !hostWindow)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot must really be a counted pointer to IKFWindow, as its type is lost in the void
    // pointer. Naming IKFWindow makes the conversion of this pick that base's address.
    KRAssignCountedRef<IKFWindow>(static_cast<TKRCountedPtr<IKFWindow>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// AddRef and Release both go to the node part, so a reference taken through either interface
// counts in the same place.
uint32_t TKFBaseWindow::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFBaseWindow::Release() { return TKFNodePart::Release(); }

// ---- the window-info record and the plain fields

void TKFBaseWindow::GetLocalContentBounds(TKRRect& out)
{
    // Moved so that the top left corner is 0,0: bounds from 100,50 to 400,250 become 0,0 to
    // 300,200.
    out = fWindowInfo.bounds;
    out.Offset(-out.left, -out.top);
}

void TKFBaseWindow::GetContentBounds(TKRRect& out) { out = fWindowInfo.bounds; }

uint32_t TKFBaseWindow::GetWindowFlag() { return fWindowFlag; }

void TKFBaseWindow::SetWindowFlag(uint32_t flag) { fWindowFlag = flag; }

TKRPoint TKFBaseWindow::GetPlatformSize()
{
    TKRRect r;
    GetClientRect(r);
    return TKRPoint(r.right - r.left, r.bottom - r.top);
}

TKRPoint TKFBaseWindow::GetPlatformOrigin()
{
    TKRRect r;
    GetClientRect(r);
    return TKRPoint(r.left, r.top);
}

// The top left corner stays where it is; only right and bottom are worked out anew from the size.
void TKFBaseWindow::SetPlatformSize(const TKRPoint& size)
{
    TKRRect r;
    GetClientRect(r);
    r.right = r.left + size.x;
    r.bottom = r.top + size.y;
    SetPlatformBounds(r, true, true);
}

void TKFBaseWindow::MovePlatformTo(const TKRPoint& point)
{
    TKRRect r;
    GetClientRect(r);
    // Shifts by the distance to the target, which keeps the size: an origin of 100,50 and a point
    // of 130,40 give a shift of 30,-10.
    r.Offset(point.x - r.left, point.y - r.top);
    SetPlatformBounds(r, true, true);
}

void TKFBaseWindow::SetHighlighted(bool highlighted)
{
    // An unchanged state returns early and saves a redraw.
    if (highlighted == (fHighlighted != 0))
        return;
    fHighlighted = highlighted;
    Invalidate();
}

// The name functions use the record's title field and the title functions its name field. SetName
// writes title too, so the pairs agree; changing one side alone would make GetName and SetName
// disagree.
TKRDynamicString TKFBaseWindow::GetName() { return TKRDynamicString(fWindowInfo.title); }

void TKFBaseWindow::CopyName(TKRString& out) { out = fWindowInfo.title; }

TKRDynamicString TKFBaseWindow::GetTitle() { return TKRDynamicString(fWindowInfo.name); }

void TKFBaseWindow::CopyTitle(TKRString& out) { out = fWindowInfo.name; }

uint32_t TKFBaseWindow::GetSizeState() { return fWindowInfo.sizeState; }

bool TKFBaseWindow::GetHideOnSuspend() { return fHideOnSuspend != 0; }

TKRPoint TKFBaseWindow::GetMaximumSize()
{
    // The right and bottom of the limits are used as a width and a height, not as a position.
    return TKRPoint(fWindowInfo.resizeLimits.right, fWindowInfo.resizeLimits.bottom);
}

bool TKFBaseWindow::HasMenuBar() { return fHasMenuBar != 0; }

int16_t TKFBaseWindow::GetMenuBarID() { return fMenuBarID; }

bool TKFBaseWindow::HasFirstResponderID() { return fHasFirstResponderID != 0; }

uint32_t TKFBaseWindow::GetFirstResponderID() { return fFirstResponderID; }

bool TKFBaseWindow::HidesOnClose() { return fHideOnClose != 0; }

bool TKFBaseWindow::IsHighlighted() { return fHighlighted != 0; }

TKFOwner* TKFBaseWindow::GetOwner() { return fOwner.Get(); }

void TKFBaseWindow::GetOwnerRef(TKRCountedPtr<TKFOwner>& out)
{
    TKRCountedPtrOut<TKFOwner>(&out).Assign(fOwner.Get());
}

bool TKFBaseWindow::IsDocumentWindow() { return fWindowInfo.kind == KRWindowKindDocument; }

bool TKFBaseWindow::ActsAsDocumentWindow() { return IsDocumentWindow(); }

void TKFBaseWindow::SetPlatformAttribute(uint32_t attribute) { fPlatformAttribute = attribute; }

void TKFBaseWindow::SetGrowState(uint32_t state) { fWindowInfo.growState = state; }

void TKFBaseWindow::SetWindowInfoFlag(bool flag) { fWindowInfo.clickS = flag; }

void TKFBaseWindow::SetName(const TKRString& name) { fWindowInfo.title = name; }

void TKFBaseWindow::SetWindowKind(uint32_t kind) { fWindowInfo.kind = kind; }

void TKFBaseWindow::SetHideOnSuspend(bool flag) { fHideOnSuspend = flag; }

void TKFBaseWindow::SetSizeState(uint32_t state, bool invalidate)
{
    // Without the invalidate flag only the record changes and nothing is redrawn.
    fWindowInfo.sizeState = state;
    if (!invalidate)
        return;
    Invalidate();
    // The empty rectangle has everything pending drawn at once.
    TKRRect everything;
    everything.SetUnionStart();
    AddUpdateRect(everything);
}

void TKFBaseWindow::SetWindowInfo(const TKRWindowInfo& info) { fWindowInfo = info; }

void TKFBaseWindow::SetHasMenuBar(bool flag) { fHasMenuBar = flag; }

void TKFBaseWindow::SetMenuBarID(int16_t id) { fMenuBarID = id; }

void TKFBaseWindow::SetHasFirstResponderID(bool flag) { fHasFirstResponderID = flag; }

void TKFBaseWindow::SetFirstResponderID(uint32_t id) { fFirstResponderID = id; }

void TKFBaseWindow::SetOwner(TKFOwner* owner) { fOwner = owner; }

void TKFBaseWindow::SetHidesOnClose(bool flag) { fHideOnClose = flag; }

bool TKFBaseWindow::IsWindowVisible() { return IsVisible(); }

bool TKFBaseWindow::CanBeActivated() { return true; }

void TKFBaseWindow::ToggleShown() { Show(!IsShown(), true); }

bool TKFBaseWindow::InstallMenuBar(TKRMenuBar* bar)
{
    // False means only that the window has no menu bar of its own; a failed installation raises
    // the error instead.
    if (!fHasMenuBar)
        return false;
    const KRErr error = KRInstallMenuBarResource(bar, fMenuBarID, kWindowMenusFirstPosition);
    if (error != KRNoErr)
        KR_THROW(error);
    return true;
}

bool TKFBaseWindow::MayClose() { return true; }

bool TKFBaseWindow::ClosesDocument() { return fClosesDocument != 0; }

bool TKFBaseWindow::IsDocumentKind() { return fWindowInfo.kind == KRWindowKindDocument; }

void TKFBaseWindow::ResizeStarted() {}

void TKFBaseWindow::Resized(const TKRPoint&) {}

void TKFBaseWindow::MoveStarted() {}

void TKFBaseWindow::Moved(const TKRPoint&) {}

void TKFBaseWindow::EnterNormalState() {}

void TKFBaseWindow::EnterMaximizedState() {}

void TKFBaseWindow::EnterMinimizedState() {}

void TKFBaseWindow::MaximizeInDesktop(TKFBaseWindow*) {}

TKFLeafPart* TKFBaseWindow::GetButtonBarPart() { return nullptr; }

void TKFBaseWindow::GetClientRectOf(TKRRect& rect) { GetClientRect(rect); }

// Moves the window to the front first and then shows it, so it comes up in its final place in the
// order.
void TKFBaseWindow::Activate()
{
    BringToFront();
    Show(true, true);
}

void TKFBaseWindow::NoteShownAsWindoid(bool activating)
{
    // A windoid shown without activation is set inactive explicitly. The menus are marked for
    // rebuilding only when the window has its window menu flag and an application exists.
    if (!activating)
        SetActiveState(false);
    if (fWindowMenuFlag)
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
}

// ---- IKFWindow

KRErr TKFBaseWindow::GetSideBarPart(TKRCountedPtr<IKFPart>&)
{
    // The base window has no side bar; the caller's pointer is left untouched and the error tells
    // that there is none. The title bar and content calls below answer alike.
    return KRErrInterfaceNotImplemented;
}

KRErr TKFBaseWindow::GetTitleBarPart(TKRCountedPtr<IKFPart>&)
{
    return KRErrInterfaceNotImplemented;
}

KRErr TKFBaseWindow::AddContentPart(IKFPart*) { return KRErrInterfaceNotImplemented; }

// Goes through CopyTitle, so it gives the record's name field just as the other GetTitle does.
void TKFBaseWindow::GetTitle(TKRString& out) { CopyTitle(out); }

void TKFBaseWindow::GetName(TKRString& out) { CopyName(out); }

bool TKFBaseWindow::GetWindowMenuFlag() { return fWindowMenuFlag != 0; }

void TKFBaseWindow::SetWindowMenuFlag(bool flag) { fWindowMenuFlag = flag; }

void TKFBaseWindow::SetClosesDocument(bool flag) { fClosesDocument = flag; }

void TKFBaseWindow::SetResizeLimits(const TKRRect& limits) { fWindowInfo.resizeLimits = limits; }

IKFPart* TKFBaseWindow::AsPart() { return TKFNodePart::AsPart(); }

void TKFBaseWindow::DetachAdornments() {}

// ---- the list of base windows

void TKFBaseWindow::EnterWindowList(TKFBaseWindow* window)
{
    // Null and windows already listed are ignored. Each window is thus listed at most once, which
    // RemoveFromWindowList relies on, as it takes out a single entry. A new window goes to the
    // back.
    if (!window || FindInList(window) >= 0)
        return;
    if (!WindowList().Append(window))
        KR_THROW(KRErrOutOfMemory);
}

void TKFBaseWindow::RemoveFromWindowList(TKFBaseWindow* window)
{
    // A window that is not listed is no error, so the destructor can call this after the window
    // has already left the list.
    const int32_t at = FindInList(window);
    if (at >= 0)
        WindowList().RemoveElements(static_cast<uint32_t>(at), 1);
}

void TKFBaseWindow::MoveToFrontOfWindowList(TKFBaseWindow* window)
{
    // Null is given position 0 and so returns with the window that is already in front. A window
    // that is not listed gets -1 and goes on, to be entered at the front.
    const int32_t at = window ? FindInList(window) : 0;
    if (at == 0)
        return;
    // Held meanwhile, as the window might otherwise go while it is out of the list.
    TKRCountedPtr<TKFBaseWindow> held(window);
    TKRArray<TKFBaseWindow*>& list = WindowList();
    // From A, B, C, moving C finds position 2, leaves A, B and then gives C, A, B. At -1 there is
    // nothing to take out.
    if (at > 0)
        list.RemoveElements(static_cast<uint32_t>(at), 1);
    if (!list.InsertAt(0, window))
        KR_THROW(KRErrOutOfMemory);
}

uint32_t TKFBaseWindow::CountWindowList() { return WindowList().GetCount(); }

TKFBaseWindow* TKFBaseWindow::GetWindowListEntry(uint32_t index)
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    // An index past the end gives null, so a loop whose windows may leave the list meanwhile can
    // test the entry instead of trusting an earlier count.
    return index < list.GetCount() ? list[index] : nullptr;
}

void KFClearWindowList()
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    // Only the entries go: the windows are neither closed nor released. Setting the capacity to 0
    // afterwards gives back the storage, and the list can still be used.
    list.SetCount(0);
    list.SetCapacity(0);
}

// ---- the drawing errors

void KFAppendDrawingError(KRErr code)
{
    // Codes are kept in the order they arrive, repeated ones included.
    if (!DrawingErrors().Append(code))
        KR_THROW(KRErrOutOfMemory);
}

// Hands out the shared list itself, not a copy, so what the caller changes or clears there is
// changed for everyone.
TKRArray<KRErr>& KFGetDrawingErrors() { return DrawingErrors(); }

void KFCompactDrawingErrors()
{
    TKRArray<KRErr>& errors = DrawingErrors();
    // Drops only the spare room: with 3 errors in space for 16 the capacity becomes 3 and the
    // errors stay.
    errors.SetCapacity(errors.GetCount());
}

// ---- window actions

TKFWindowAction::TKFWindowAction(int32_t command, TKFBaseWindow* window)
    : TKFAction(command, KFGetApplication(), false, false, KFGetApplication()), fWindow(window)
{
}

TKFWindowAction::~TKFWindowAction() {}

TKFCloseWindowAction::TKFCloseWindowAction(TKFBaseWindow* window)
    : TKFWindowAction(KFCloseCommand, window)
{
}

void TKFCloseWindowAction::DoIt()
{
    // The action may no longer have a window, and then nothing is closed. The window is let go of
    // only after Close has returned, since the plain pointer is in use until then.
    if (TKFBaseWindow* window = GetWindow())
        window->Close();
    ReleaseWindow();
}
