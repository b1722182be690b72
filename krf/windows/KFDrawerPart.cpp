// The drawer: its states and depths, snapping after the user changed its depth,
// docking and undocking, the dock button, its adornments, its tokens and its
// preference record.
#include "windows/KFDrawerPart.h"

#include "core/KFApplication.h"
#include "parts/KFConstraints.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "KRArray.h"
#include "kflayout/KFLayoutLeaf.h"

const KRInterfaceId g_KFDrawerPartInterfaceID =
    KRMakeInterfaceId(0x9C41E7D2, 0x3B58, 0x4F0A, 0xA6, 0x1D, 0x72, 0xE8, 0x05, 0xC3, 0x9B, 0x14);

const char TKFDrawerPart::kClassName[] = "TKFDrawerPart";

namespace {

// Left and top hold the smallest width and height, right and bottom the largest.
const TKRRect kOpenLimits(0, 0, 32000, 32000);
constexpr int32_t kMinimumExtent = 9;
// How near a depth must be to snap to the open or the maximum depth.
constexpr int32_t kSnapDistance = 50;
// The depth below which a drawer without a maximum closes.
constexpr int32_t kCloseWithoutMaximum = 50;
// How far an undocked drawer lands from its side, and how much narrower it is.
constexpr int32_t kUndockOffset = 50;
// AnimateToState appends two steps in between and then the target by hand, so a change here needs
// a change there too.
constexpr int32_t kAnimationSteps = 3;

bool Animates()
{
    TKFApplication* application = KFGetApplication();
    return application && application->GetDisplayOptions().interfaceAnimation != 0;
}

// Sides read from a preference record: anything outside 0..4 is none.
int32_t CheckedSide(int32_t side) { return side >= 0 && side <= 4 ? side : 0; }

} // namespace

TKFDrawerPart::TKFDrawerPart()
    : TKFWindoidPart(KFWindoidKindDocument), fType(0), fState(KFDrawerStateNone),
      fStoredState(KFDrawerStateNone), fOpenDepth(0), fMaxDepth(0), fCentred(0), fJustDocked(0),
      fChanging(0),
      fLastSide(0), fDockedLimits(kOpenLimits), fFloatingLimits(kOpenLimits),
      fMaximizeButtonID(KFCode("MaxD")), fDockButtonID(KFCode("UnDk"))
{
    // The kind is switched from the document kind given to the base class, and the drawer is
    // marked dockable. The handle is made now but becomes a child only when LayoutAdornments finds
    // the drawer docked.
    SetKind(KFWindoidKindFloating);
    TKRWindowInfo info = GetWindowInfo();
    info.dockable = 1;
    TKFBaseWindow::SetWindowInfo(info);
    TKRCountedPtrOut<TKFDrawerHandlePart>(&fHandle).AdoptNew(new TKFDrawerHandlePart(this));
}

TKFDrawerPart::~TKFDrawerPart()
{
    // Others may still hold the handle after the drawer is gone, so its pointer back must be
    // cleared.
    if (fHandle)
        fHandle->ForgetDrawer();
}

void TKFDrawerPart::Create(TKRCountedPtr<TKFDrawerPart>& out)
{
    TKRCountedPtrOut<TKFDrawerPart>(&out).AdoptNew(new TKFDrawerPart);
}

KRErr TKFDrawerPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFDrawerPartInterfaceID)
        return TKFWindoidPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is cast without a test: for this id the caller must pass the address of a
    // TKRCountedPtr<IKFDrawerPart>.
    KRAssignCountedRef<IKFDrawerPart>(static_cast<TKRCountedPtr<IKFDrawerPart>*>(slot)->GetCell(),
                                      this);
    return KRNoErr;
}

uint32_t TKFDrawerPart::AddRef() { return TKFWindoidPart::AddRef(); }

uint32_t TKFDrawerPart::Release() { return TKFWindoidPart::Release(); }

const char* TKFDrawerPart::GetClassName() { return kClassName; }

IKFWindow* TKFDrawerPart::AsWindow() { return static_cast<IKFWindow*>(this); }

IKFPart* TKFDrawerPart::GetHandle() { return fHandle ? fHandle->AsPart() : nullptr; }

// ---- states and depths

bool TKFDrawerPart::IsOpen()
{
    // A docked drawer in the middle of a change, in KFDrawerStateNone, counts as open; a floating
    // one is open while it is shown.
    if (IsDocked())
        return fState != KFDrawerStateClosed;
    return IsShown();
}

// Turns a dock side, numbered top, left, bottom, right from 1, into an inset index, numbered left,
// top, right, bottom from 0. Side 1 gives 1 and side 4 gives 2.
int32_t TKFDrawerPart::InsetSideOf(int32_t side)
{
    switch (side) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
        return 3;
    default:
        return 2;
    }
}

// Calls the windoid's method directly, because the drawer's own GetEdgeInset would use up
// fJustDocked.
int32_t TKFDrawerPart::CurrentDepth()
{
    return TKFWindoidPart::GetEdgeInset(InsetSideOf(GetDockSide()));
}

// Gives -1 for a floating drawer and for the stored own depth, where no depth is known here. The
// default case, which takes in an own depth, measures the drawer as it stands.
int32_t TKFDrawerPart::DepthForState(int32_t state)
{
    if (!IsDocked())
        return -1;
    switch (state) {
    case KFDrawerStateClosed:
        return 0;
    case KFDrawerStateOpen:
        return fOpenDepth;
    case KFDrawerStateMaximum:
        return fMaxDepth;
    case KFDrawerStateStoredOwnDepth:
        return -1;
    default:
        return CurrentDepth();
    }
}

void TKFDrawerPart::AnimateToState(int32_t state, bool animate)
{
    // KFDrawerStateNone is both the first value and the mark of a change under way, and in both
    // cases a request is ignored. A docked drawer first leaves it through SetBounds.
    if (fState == KFDrawerStateNone || fState == state)
        return;
    const int32_t oldDepth = DepthForState(fState);
    const int32_t newDepth = DepthForState(state);
    TKFLayoutLeaf* leaf = GetLayoutLeaf();
    if (!IsDocked() || oldDepth == newDepth || !leaf)
        return;
    // Set before the layout is touched, so that a call coming back into this method returns at
    // once.
    fState = KFDrawerStateNone;
    TKRValueArray<int32_t> depths;
    if (Animates() && animate) {
        // From 0 to 200 the step is 66 and the depths are 66, 132 and 200. The last one is the
        // target itself, so what the division drops does not matter.
        const int32_t step = (newDepth - oldDepth) / kAnimationSteps;
        depths.Append(oldDepth + step);
        depths.Append(oldDepth + 2 * step);
    }
    depths.Append(newDepth);
    // Held: the layout may reach code that lets the leaf go.
    TKRCountedPtr<TKFLayoutElement> held(leaf);
    // The bounds the steps give must not take the state out of -1: the layout's end
    // of sizing calls Resized, whose snapping would start another change inside this
    // one, and so on without end.
    fChanging = 1;
    try {
        leaf->SetExtents(depths);
    } catch (...) {
        // The flag and the state must be settled on failure too; left at KFDrawerStateNone, the
        // drawer would refuse later changes.
        fChanging = 0;
        fState = state == KFDrawerStateStoredOwnDepth ? KFDrawerStateOwnDepth : state;
        throw;
    }
    fChanging = 0;
    fState = state == KFDrawerStateStoredOwnDepth ? KFDrawerStateOwnDepth : state;
}

// Types 0 and 1 switch between closed and, in turn, their own or the open depth. Type 2 goes from
// maximum to open, from open to closed and from closed to open, so toggling never leads to the
// maximum. Any other type closes.
void TKFDrawerPart::ToggleState()
{
    int32_t next = KFDrawerStateClosed;
    switch (fType) {
    case 0:
        next = fState == KFDrawerStateClosed ? KFDrawerStateOwnDepth : KFDrawerStateClosed;
        break;
    case 1:
        next = fState == KFDrawerStateClosed ? KFDrawerStateOpen : KFDrawerStateClosed;
        break;
    case 2:
        if (fState == KFDrawerStateClosed || fState == KFDrawerStateMaximum)
            next = KFDrawerStateOpen;
        break;
    default:
        break;
    }
    AnimateToState(next, true);
}

void TKFDrawerPart::SetDrawerState(int32_t state)
{
    // Ignored for a floating drawer, which has no depth to change.
    if (state != fState && IsDocked())
        AnimateToState(state, false);
}

void TKFDrawerPart::SetOpenDepth(int32_t depth)
{
    if (depth == fOpenDepth)
        return;
    // The new depth is always kept, but the layout changes now only if the drawer is in the open
    // state; otherwise it is used at the next change to that state.
    fOpenDepth = depth;
    GiveDepthInState(depth, KFDrawerStateOpen);
}

void TKFDrawerPart::SetMaxDepth(int32_t depth)
{
    if (depth == fMaxDepth)
        return;
    fMaxDepth = depth;
    GiveDepthInState(depth, KFDrawerStateMaximum);
}

// Does nothing unless the drawer is in the given state. Setting the extents may come back through
// SetBounds, which can pick another state from the new depth, so the state is written again at the
// end.
void TKFDrawerPart::GiveDepthInState(int32_t depth, int32_t state)
{
    TKFLayoutLeaf* leaf = GetLayoutLeaf();
    if (!leaf || fState != state)
        return;
    TKRValueArray<int32_t> depths;
    depths.Append(depth);
    leaf->SetExtents(depths);
    // At once and without animation; the drawer stays in its state.
    fState = state;
}

void TKFDrawerPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect current;
    GetBoundsInParent(current);
    // Unchanged bounds stop here, before the state is worked out again and the children are
    // fitted.
    if (bounds == current)
        return;
    TKFWindoidPart::SetBounds(bounds, invalidate, notify);
    if (!IsDocked())
        return;
    const int32_t depth = CurrentDepth();
    // Works out the state from the depth. With type 2, open 200 and maximum 400, a depth of 200 is
    // open, 400 is maximum and 250 is an own depth; if the two are equal, open wins. A depth of 0
    // leaves the state alone, so a closed drawer stays closed, and during AnimateToState the state
    // is not touched at all.
    if (depth >= 1 && !fChanging) {
        if (depth == fOpenDepth && (fType == 1 || fType == 2))
            fState = KFDrawerStateOpen;
        else if (depth == fMaxDepth)
            fState = KFDrawerStateMaximum;
        else
            fState = KFDrawerStateOwnDepth;
    }
    // The handle is placed from the content's bounds, so it has to be laid out again after they
    // may have moved.
    UpdateHandle();
    FitToChildren(false);
}

void TKFDrawerPart::Resized(const TKRPoint& newSize)
{
    const int32_t depth = DepthForState(fState);
    const int32_t open = fOpenDepth;
    const int32_t maximum = fMaxDepth;
    // The closing test comes first. With open 200 and maximum 400, a depth of 190 closes although
    // it is near the open depth, 200 to 250 snaps to open, 350 to 450 snaps to the maximum, and
    // 251 to 349 stays.
    if (fType == 2) {
        if ((maximum > 0 && depth < maximum / 2) || (maximum == 0 && depth < kCloseWithoutMaximum))
            AnimateToState(KFDrawerStateClosed, true);
        else if (open - kSnapDistance <= depth && depth <= open + kSnapDistance)
            AnimateToState(KFDrawerStateOpen, true);
        else if (maximum - kSnapDistance <= depth && depth <= maximum + kSnapDistance)
            AnimateToState(KFDrawerStateMaximum, true);
    } else if (fType == 1) {
        // Type 1 has no snapping distance: with an open depth of 200, a depth of 90 closes and 120
        // is kept as the drawer's own.
        if (depth < open / 2)
            AnimateToState(KFDrawerStateClosed, true);
        else
            AnimateToState(KFDrawerStateOwnDepth, true);
    }
    TKFWindoidPart::Resized(newSize);
}

void TKFDrawerPart::OnDocked(int32_t, int32_t& extent)
{
    // Raises a smaller extent, so 4 becomes 9, and leaves a larger one as it is.
    if (extent < kMinimumExtent)
        extent = kMinimumExtent;
}

int32_t TKFDrawerPart::GetEdgeInset(int32_t side)
{
    // Answers once after docking, for whichever side is asked first, with the open depth instead
    // of the measured inset. The flag is cleared at once, so an extra call in between would take
    // the answer away from the caller meant to get it.
    if (fJustDocked) {
        fJustDocked = 0;
        return fOpenDepth;
    }
    return TKFWindoidPart::GetEdgeInset(side);
}

// ---- docking

void TKFDrawerPart::AttachToDesktop(int32_t side)
{
    // The flag and the limits must be in place before the windoid docks. The base class is called
    // for the limits because the drawer is not docked yet, and its own SetResizeLimits would store
    // them as the floating ones.
    fJustDocked = 1;
    TKFBaseWindow::SetResizeLimits(fDockedLimits);
    TKFWindoidPart::AttachToDesktop(side);
    UpdateDockButton();
}

void TKFDrawerPart::DetachFromDesktop()
{
    // Read before detaching, while the side is still known; docking by the button goes back to it.
    // The limits again go past the drawer's own method, which would now overwrite the docked ones.
    fLastSide = GetDockSide();
    TKFBaseWindow::SetResizeLimits(fFloatingLimits);
    // Docking saved the docked limits as those of the normal state, which the windoid
    // puts back as it floats again: there they are the floating ones.
    SetSavedResizeLimits(fFloatingLimits);
    TKFWindoidPart::DetachFromDesktop();
    UpdateDockButton();
}

void TKFDrawerPart::UpdateDockButton()
{
    if (!fDockButton)
        return;
    // The button follows the real docking. Should the new value come back as a message,
    // DockButtonChanged finds that it agrees and does nothing.
    const uint8_t docked = GetDockSide() != 0;
    fDockButton->SetValue(&docked, KFValueTypeBool, true, false);
}

void TKFDrawerPart::SetBoundsFor(const TKRRect& limits, bool docked)
{
    (docked ? fDockedLimits : fFloatingLimits) = limits;
    // Limits for the other condition are only kept, and take effect when the drawer next docks or
    // floats.
    if (docked == IsDocked())
        TKFBaseWindow::SetResizeLimits(limits);
}

void TKFDrawerPart::GetBoundsFor(TKRRect& limits, bool docked)
{
    limits = docked ? fDockedLimits : fFloatingLimits;
}

void TKFDrawerPart::SetResizeLimits(const TKRRect& limits)
{
    (IsDocked() ? fDockedLimits : fFloatingLimits) = limits;
    TKFBaseWindow::SetResizeLimits(limits);
}

TKFMouseAction* TKFDrawerPart::CreateDragger(const TKRPoint& point)
{
    return new TKFDrawerDocker(this, point);
}

// ---- messages

uint8_t TKFDrawerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // For this code data is the address of a KFWindoidRequest. Requests other than resize and drag
    // go on to the windoid, as do all those of a floating drawer.
    if (code == KFWindoidRequestMessage && data && IsDocked()) {
        const auto& request = *reinterpret_cast<const KFWindoidRequest*>(data);
        TKRPoint point = request.screenPoint;
        ScreenToLocalPoint(point);
        // A docked drawer is not resized by its resizer.
        if (request.request == KFWindoidRequestResize)
            return 1;
        if (request.request == KFWindoidRequestDrag) {
            PostAction(new TKFDrawerDocker(this, point));
            return 1;
        }
    }
    if (code == KFPartMessageValueChanged && sender && sender->GetTag() == fDockButtonID) {
        DockButtonChanged(sender);
        return 1;
    }
    return TKFWindoidPart::HandleMessage(code, sender, data);
}

void TKFDrawerPart::DockButtonChanged(TKFResponder* sender)
{
    TKRCountedPtr<IKFPart> part;
    sender->QueryInterface(g_KFPartInterfaceID, &part);
    if (!part)
        KRThrow(KRErrBadParameter, KFDrawerPartSourcePath, __LINE__);
    uint8_t docked = 0;
    part->GetValue(&docked, KFValueTypeBool);
    // Acts only where the button and the docking disagree.
    if (!docked && IsDocked()) {
        TKRRect place;
        // Shortens the drawer by 50 at both ends along its side and moves it 50 away from that
        // side. Docked at the top with 0,0,800,200 it lands at 50,50,750,250.
        GetClientRect(place);
        switch (GetDockSide()) {
        case 1:
        case 3:
            place.left += kUndockOffset;
            place.right -= kUndockOffset;
            place.Offset(0, GetDockSide() == 1 ? kUndockOffset : -kUndockOffset);
            break;
        default:
            place.top += kUndockOffset;
            place.bottom -= kUndockOffset;
            place.Offset(GetDockSide() == 2 ? kUndockOffset : -kUndockOffset, 0);
            break;
        }
        // The place must be set first, because detaching is what makes the drawer float again, and
        // the dock side used above is gone after it.
        SetNormalBounds(place);
        DetachFromDesktop();
    } else if (docked && !IsDocked()) {
        // Without a desktop bin there is nothing to dock to, so the button, which already shows
        // docked, is set back.
        if (HasDesktopBin())
            AttachToDesktop(fLastSide);
        else
            UpdateDockButton();
    }
}

// ---- showing and adornments

void TKFDrawerPart::Show(bool show, bool activate)
{
    // A docked drawer is not hidden: showing and hiding both toggle its state, and the flags only
    // decide whether it comes to the front. One that is not shown yet is shown first.
    if (IsDocked()) {
        if (!IsShown())
            TKFWindoidPart::Show(true, false);
        ToggleState();
        if (show && activate)
            BringToFront();
        return;
    }
    if (TKFApplication* application = KFGetApplication())
        application->SetMenusDirty();
    TKFWindoidPart::Show(show, activate);
}

void TKFDrawerPart::LayoutAdornments()
{
    TKRWindowInfo info = GetWindowInfo();
    // Kept because a docked drawer gives up being resizable only while the windoid lays out its
    // adornments; the value is put back at the end.
    const uint8_t resizable = info.resizable;
    SetHasSideBar(false);
    if (IsDocked()) {
        const int32_t side = GetDockSide();
        SetHasFrame(false);
        // The fill flag is always set: a docked drawer never has a title bar.
        SetHasTitleBar(false);
        // No shadow at the bottom side, nor while the drawer is closed or in the middle of a
        // change.
        SetShadowed(side != 3 && fState != KFDrawerStateClosed && fState != KFDrawerStateNone);
        info.resizable = 0;
        TKFBaseWindow::SetWindowInfo(info);
        if (fHandle) {
            // This runs at each layout, so the handle is added only if it is not a child already.
            if (fHandle->GetParentLeafPtr() != this)
                AddContentPart(fHandle->AsPart());
            fHandle->Layout();
            TKFConstraints sides;
            // The handle sticks to all sides but the docked one. On side 2 it lets go of the left,
            // follows the right edge and stretches from top to bottom.
            sides.stickLeft = side != 2;
            sides.stickTop = side != 1;
            sides.stickRight = side != 4;
            sides.stickBottom = side != 3;
            fHandle->SetConstraints(sides);
        }
    } else {
        if (fHandle && fHandle->GetParentLeafPtr() == this)
            RemoveChild(fHandle);
        SetHasTitleBar(true);
        SetShadowed(true);
        SetHasFrame(true);
    }
    TKFWindoidPart::LayoutAdornments();
    // Read again, so that what the windoid changed meanwhile is kept and only the resizable flag
    // is put back.
    info = GetWindowInfo();
    info.resizable = resizable;
    TKFBaseWindow::SetWindowInfo(info);
}

void TKFDrawerPart::UpdateHandle()
{
    if (fHandle)
        fHandle->Layout();
}

bool TKFDrawerPart::CanBeTarget()
{
    // With no settled state the windoid decides; otherwise a drawer can be a target unless it is
    // closed.
    if (fState == KFDrawerStateNone)
        return TKFWindoidPart::CanBeTarget();
    return fState != KFDrawerStateClosed;
}

void TKFDrawerPart::Disconnect()
{
    if (fHandle) {
        // Comes before the removal, so that the handle no longer reaches for the drawer while it
        // is being taken out.
        fHandle->ForgetDrawer();
        if (fHandle->GetParentLeafPtr() == this)
            RemoveChild(fHandle);
    }
    fHandle = nullptr;
    fDockButton = nullptr;
    fMaximizeButton = nullptr;
    TKFWindoidPart::Disconnect();
}

// ---- reading and writing

void TKFDrawerPart::ReadSubParts(TKRiostream& stream)
{
    fMaximizeButton = FindPartByIDPtr(static_cast<int32_t>(fMaximizeButtonID), nullptr);
    fDockButton = FindPartByIDPtr(static_cast<int32_t>(fDockButtonID), nullptr);
    const TKRRect current = GetWindowInfo().resizeLimits;
    // Type 1 loses its lower limit when docked so that it can close completely: limits of
    // 100,80,600,400 become 0,0,600,400. Here fType must already have been read. Other types keep
    // the wide docked limits.
    if (fType == 1)
        fDockedLimits = TKRRect(0, 0, current.right, current.bottom);
    fFloatingLimits = current;
    SetHasFrame(false);
    TKFWindoidPart::ReadSubParts(stream);
}

void TKFDrawerPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Fill"):
        SetFill(KRReadTokenBool(stream));
        return;
    case KFCode("DrwT"):
        SetDrawerType(static_cast<int32_t>(KRReadTokenULong(stream)));
        return;
    case KFCode("DrwS"): {
        const int32_t state = static_cast<int32_t>(KRReadTokenULong(stream));
        // A floating drawer keeps what it read, to write it back.
        fStoredState = state;
        // Has an effect only on a docked drawer that already has a state.
        SetDrawerState(state);
        return;
    }
    case KFCode("TDep"):
        SetOpenDepth(KRReadTokenLong(stream));
        return;
    case KFCode("MDep"):
        SetMaxDepth(KRReadTokenLong(stream));
        return;
    case KFCode("Cent"):
        fCentred = KRReadTokenBool(stream);
        return;
    default:
        TKFWindoidPart::ReadToken(key, stream);
        return;
    }
}

void TKFDrawerPart::WriteTokens(TKRiostream& stream)
{
    TKFWindoidPart::WriteTokens(stream);
    KRWriteBoolToken(stream, KFCode("Fill"), true);
    KRWriteULongToken(stream, KFCode("DrwT"), static_cast<uint32_t>(fType));
    // A drawer without a settled state writes the one it read, so loading and saving do not lose
    // it.
    const int32_t state = fState == KFDrawerStateNone ? fStoredState : fState;
    KRWriteULongToken(stream, KFCode("DrwS"), static_cast<uint32_t>(state));
    // 32-bit: a depth beyond 32767 reads back unchanged.
    KRWriteLongToken(stream, KFCode("TDep"), fOpenDepth);
    KRWriteLongToken(stream, KFCode("MDep"), fMaxDepth);
    KRWriteBoolToken(stream, KFCode("Cent"), fCentred != 0);
}

void TKFDrawerPart::ReadPrefToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Fill"):
        // The value is read and dropped, so that the stream stands at the next token.
        KRReadTokenBool(stream);
        return;
    case KFCode("dock"): {
        // A side outside 0 to 4, such as 7, becomes 0, which undocks the drawer.
        const int32_t side = CheckedSide(KRReadTokenLong(stream));
        if (side == 0) {
            if (IsDocked())
                DetachFromDesktop();
            return;
        }
        // A drawer docked elsewhere has to float first, before it is attached to the new side.
        if (IsDocked() && GetDockSide() != side)
            DetachFromDesktop();
        TKRWindowInfo info = GetWindowInfo();
        info.clickS = 0;
        TKFBaseWindow::SetWindowInfo(info);
        // Without a desktop bin the drawer stays floating, whatever the record says.
        if (HasDesktopBin()) {
            AttachToDesktop(side);
            SetDisplayState(KFWindoidStateDocked);
        }
        return;
    }
    case KFCode("drst"):
        SetDrawerState(KRReadTokenLong(stream));
        return;
    case KFCode("lstS"):
        fLastSide = CheckedSide(KRReadTokenLong(stream));
        return;
    default:
        TKFWindoidPart::ReadPrefToken(key, stream);
        return;
    }
}

void TKFDrawerPart::WritePrefTokens(TKRiostream& stream)
{
    TKFWindoidPart::WritePrefTokens(stream);
    KRWriteBoolToken(stream, KFCode("Fill"), true);
    // The order matters on reading. The state is ignored while the drawer floats, so the docking
    // must come before it, and the last side follows because detaching during the docking token
    // overwrites fLastSide.
    KRWriteLongToken(stream, KFCode("dock"), GetDockSide());
    KRWriteLongToken(stream, KFCode("drst"), fState);
    KRWriteLongToken(stream, KFCode("lstS"), fLastSide);
}
