/*
 * Keeps the process-wide list of dock areas and runs the drag of a part docked in one of them. The
 * plain area docks nothing itself: finding, inserting and removing docked parts are empty here and
 * meant for derived areas. A press on a docked part posts a dragger, which moves the part until
 * HasLeftDockZone reports that the mouse has gone. The dragger then has the part's manager undock
 * the panel and posts a dragger of the panel's window, which takes over the same mouse movement.
 */
#include "toolbars/KFDockAreaNodePart.h"

#include "KRArray.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "core/KFApplication.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarDockArea.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

const KRInterfaceId g_KFDockablePartInterfaceID =
    KRMakeInterfaceId(0x0479E5B9, 0x16F4, 0x429B, 0xBF, 0x32, 0x2E, 0x07, 0xF1, 0xA1, 0x7A, 0xBB);
const KRInterfaceId g_KFDockAreaPartInterfaceID =
    KRMakeInterfaceId(0x5C0D2A61, 0x7E43, 0x4B8F, 0x9A, 0x16, 0x3D, 0x58, 0xC2, 0x07, 0xE4, 0x91);

namespace {

// The areas in the order they were made; not counted: each area leaves before it goes.
TKRArray<IKFDockAreaPart*>& AreaList()
{
    // Made on first use, so an area constructed during static initialisation already finds a list.
    static TKRArray<IKFDockAreaPart*> list;
    return list;
}

} // namespace

const char TKFDockAreaNodePart::kClassName[] = "TKFDockAreaNodePart";

// The key starts at 0, which KFFindRegisteredDockArea refuses, so the area is listed at once but
// cannot be found until SetSide gives it a key.
TKFDockAreaNodePart::TKFDockAreaNodePart() : fAreaKey(0)
{
    AreaList().Append(static_cast<IKFDockAreaPart*>(this));
}

TKFDockAreaNodePart::~TKFDockAreaNodePart() { LeaveAreaList(); }

void TKFDockAreaNodePart::Create(TKRCountedPtr<TKFDockAreaNodePart>& out)
{
    TKRCountedPtrOut<TKFDockAreaNodePart>(&out).AdoptNew(new TKFDockAreaNodePart);
}

KRErr TKFDockAreaNodePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFDockAreaPartInterfaceID)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot receives the IKFDockAreaPart base, whose address can differ from that of the part
    // because the class has two bases.
    KRAssignCountedRef<IKFDockAreaPart>(
        static_cast<TKRCountedPtr<IKFDockAreaPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Both bases declare AddRef and Release; sending them to TKFNodePart gives the part one count,
// whichever interface a caller holds.
uint32_t TKFDockAreaNodePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFDockAreaNodePart::Release() { return TKFNodePart::Release(); }

const char* TKFDockAreaNodePart::GetClassName() { return kClassName; }

// Runs from Disconnect and again from the destructor; the second time it finds no entry and
// changes nothing.
void TKFDockAreaNodePart::LeaveAreaList()
{
    TKRArray<IKFDockAreaPart*>& list = AreaList();
    IKFDockAreaPart* self = this;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == self) {
            list.RemoveElements(i, 1);
            return;
        }
    }
}

void TKFDockAreaNodePart::Disconnect()
{
    // The area leaves the list first, so a lookup made while the base class disconnects no longer
    // finds it.
    LeaveAreaList();
    TKFNodePart::Disconnect();
}

bool TKFDockAreaNodePart::HasLeftDockZone(const TKRPoint& point)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFDockAreaNodePartSourcePath,
                KFDockAreaNodePartLineHasLeftDockZone);
    TKRRect screen;
    desktop->GetScreenBounds(screen, true);
    TKRPoint onScreen = point;
    LocalToScreenPoint(onScreen);
    // A point outside the desktop's screen bounds does not tear the part off, however far from the
    // area it lies.
    if (!screen.Contains(onScreen))
        return false;
    TKRRect near;
    GetLocalBounds(near);
    // A negative inset enlarges the rectangle. Bounds of 0 to 200 by 0 to 30 become -5 to 205 by
    // -5 to 35, so a mouse at (100, 33) keeps the part docked and one at (100, 40) tears it off.
    near.Inset(-KFDockAreaTearOffMargin, -KFDockAreaTearOffMargin);
    return !near.Contains(point);
}

TKFDockedPartDragger* TKFDockAreaNodePart::CreateDockedPartDragger(TKFDockInfo* info,
                                                                   const TKRPoint& pressPoint)
{
    return new TKFDockedPartDragger(info, pressPoint, this);
}

TKFDockInfo* TKFDockAreaNodePart::FindDockedPartAt(const TKRPoint&) { return nullptr; }

void TKFDockAreaNodePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent* event)
{
    if (TKFDockInfo* info = FindDockedPartAt(point)) {
        // The press is turned into the docked part's own coordinates because the dragger later
        // passes it to Undock as the anchor, the spot of the panel to keep under the mouse.
        TKRPoint press = point;
        TKFLeafPart::FromPart(info->dockable->AsPart())->ParentToLocalPoint(press);
        PostAction(CreateDockedPartDragger(info, press));
        result = TKFFlagPair(true, true);
        return;
    }
    TKFNodePart::HandleMouseDown(result, point, event);
}

bool TKFDockAreaNodePart::AcceptsPart(IKFDockablePart*) { return true; }

void TKFDockAreaNodePart::HandleDockDrag(IKFDockablePart*, const TKRPoint&, const TKRPoint&, bool)
{
}

void TKFDockAreaNodePart::RemoveDockedPart(IKFDockablePart*, TKRPoint*) {}

void TKFDockAreaNodePart::InsertDockedPart(IKFDockablePart*, const TKRPoint&) {}

void TKFDockAreaNodePart::OfferSelfAsDockTarget(IKRUnknown* docking, const TKRPoint& point,
                                                TKRCountedPtr<IKRUnknown>& target,
                                                const char* sourcePath, int32_t line)
{
    TKRCountedPtr<IKFDockablePart> dockable;
    if (docking)
        docking->QueryInterface(g_KFDockablePartInterfaceID, &dockable);
    // Raised before the bounds are tested, so an object that is not dockable is an error even when
    // the point lies elsewhere.
    if (!dockable)
        KRThrow(KRErrBadParameter, sourcePath, line);
    TKRRect bounds;
    GetBoundsInParent(bounds);
    if (!bounds.Contains(point))
        return;
    // The area and the part must both agree; otherwise the target stays as the caller passed it.
    if (AcceptsPart(dockable.Get()) && dockable->CanDockIn(this))
        target = static_cast<IKFDockAreaPart*>(this);
}

void TKFDockAreaNodePart::FindDockTarget(IKRUnknown* docking, const TKRRect&, const TKRPoint& point,
                                         TKRCountedPtr<IKRUnknown>& target)
{
    OfferSelfAsDockTarget(docking, point, target, KFDockAreaNodePartSourcePath,
                          KFDockAreaNodePartLineFindDockArea);
}

// ---- dragging a docked part

namespace {

// Checked before the part dragger is made of the info's part.
TKFLeafPart* DockedPartOf(TKFDockInfo* info, TKFDockAreaNodePart* area)
{
    if (!info || !area || !info->dockable)
        KRThrow(KRErrBadParameter, KFDockAreaNodePartSourcePath, KFDockAreaNodePartLineDragger);
    return TKFLeafPart::FromPart(info->dockable->AsPart());
}

bool IsVerticalArea(TKFDockAreaNodePart* area)
{
    TKRRect local;
    area->GetLocalBounds(local);
    // A square area counts as horizontal: 30 wide by 200 high is vertical, 30 by 30 is not.
    return local.right - local.left < local.bottom - local.top;
}

} // namespace

// DockedPartOf runs as an argument of the base constructor, before the fields are set, so its
// check for a null area also covers the call to IsVerticalArea.
TKFDockedPartDragger::TKFDockedPartDragger(TKFDockInfo* info, const TKRPoint& pressPoint,
                                           TKFDockAreaNodePart* area)
    : TKFPartDragger(DockedPartOf(info, area), pressPoint, false), fInfo(info), fArea(area),
      fPressPoint(pressPoint), fVerticalArea(IsVerticalArea(area)), fTornOff(0)
{
}

void TKFDockedPartDragger::SnapToLine(const TKRPoint&, const TKRPoint&, TKRPoint&) {}

// Reporting the button as up ends this action after the tear-off, although the user still holds it
// and the window's dragger goes on.
bool TKFDockedPartDragger::IsMouseUp() { return fTornOff || TKFPartDragger::IsMouseUp(); }

TKFMouseAction* TKFDockedPartDragger::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                                 TKRPoint& current, bool moved)
{
    // After the tear-off the part is no longer in the area, so the base class must not move it
    // again.
    if (fTornOff)
        return this;
    if (phase == kContinue && moved && fArea->HasLeftDockZone(current)) {
        TearOff(current);
        return this;
    }
    // May change the current point, and so must come before the base class moves the part there.
    SnapToLine(first, previous, current);
    return TKFPartDragger::TrackMouse(phase, first, previous, current, moved);
}

void TKFDockedPartDragger::TearOff(const TKRPoint& current)
{
    // The manager is read first: undocking removes the info.
    IKFDockableManager* manager = fInfo ? fInfo->dockable->GetDockableManager() : nullptr;
    if (!manager)
        KRThrow(KRErrBadParameter, KFDockAreaNodePartSourcePath, KFDockAreaNodePartLineNoManager);
    // Converted while the area is at hand; the screen point is what the manager and the window
    // share after the part has left the area.
    TKRPoint screen = current;
    fArea->LocalToScreenPoint(screen);
    manager->Undock(&screen, &fPressPoint);
    TKRCountedPtr<TKFDockableManager> object;
    manager->QueryInterface(g_KFDockableManagerClassID, &object);
    if (!object)
        KRThrow(KRErrBadParameter, KFDockAreaNodePartSourcePath,
                KFDockAreaNodePartLineNoManagerObject);
    TKFWindoidPart* window = object->GetWindow();
    if (!window)
        KRThrow(KRErrBadParameter, KFDockAreaNodePartSourcePath, KFDockAreaNodePartLineNoWindow);
    // Converted only after Undock has moved the window, since the same screen point had another
    // place in it before.
    TKRPoint inWindow = screen;
    window->ScreenToLocalPoint(inWindow);
    TKFMouseAction* dragger = window->CreateDragger(inWindow);
    if (TKFApplication* application = KFGetApplication())
        application->PostAction(dragger);
    else
        window->PostAction(dragger);
    // From here on TrackMouse does nothing and IsMouseUp answers true.
    fTornOff = 1;
    fInfo = nullptr;
}

IKFDockAreaPart* KFFindRegisteredDockArea(uint32_t key)
{
    // Areas that were given no key hold 0, so without this test a lookup of 0 would return one of
    // them.
    if (key == 0)
        return nullptr;
    TKRArray<IKFDockAreaPart*>& list = AreaList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i]->GetSide() == key)
            return list[i];
    }
    return nullptr;
}

uint32_t KFCountRegisteredDockAreas() { return AreaList().GetCount(); }
