/*
 * Keeps the live dock areas in one process-wide list and decides whether a dragged part may dock
 * in an area. Construction enters an area into the list, and Disconnect or the destructor takes it
 * out, so KFFindRegisteredDockArea meets only live ones. During a drag, FindDockTarget passes the
 * dragged object to OfferSelfAsDockTarget, which stores the area as target if the point and both
 * sides agree. Here the docking hooks accept parts but move nothing.
 */
#include "KFDockAreaNodePart.h"

#include "KFDesktopWindow.h"
#include "KRArray.h"
#include "KRException.h"
#include "KRGlobals.h"

const KRInterfaceId g_KFDockablePartInterfaceID =
    KRMakeInterfaceId(0x0479E5B9, 0x16F4, 0x429B, 0xBF, 0x32, 0x2E, 0x07, 0xF1, 0xA1, 0x7A, 0xBB);
const KRInterfaceId g_KFDockAreaPartInterfaceID =
    KRMakeInterfaceId(0x5C0D2A61, 0x7E43, 0x4B8F, 0x9A, 0x16, 0x3D, 0x58, 0xC2, 0x07, 0xE4, 0x91);

namespace {

// The areas in the order they were made; not counted: each area leaves before it goes.
TKRArray<IKFDockAreaPart*>& AreaList()
{
    // A function-local static is built on first use, so an area constructed during static
    // initialisation still finds a ready list.
    static TKRArray<IKFDockAreaPart*> list;
    return list;
}

} // namespace

const char TKFDockAreaNodePart::kClassName[] = "TKFDockAreaNodePart";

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
    KRAssignCountedRef<IKFDockAreaPart>(
        static_cast<TKRCountedPtr<IKFDockAreaPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKFDockAreaNodePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFDockAreaNodePart::Release() { return TKFNodePart::Release(); }

const char* TKFDockAreaNodePart::GetClassName() { return kClassName; }

void TKFDockAreaNodePart::LeaveAreaList()
{
    // Runs from Disconnect and again from the destructor; the second search finds nothing and
    // changes nothing. An entry left behind would dangle, because the list holds no reference.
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
    // A point off the screen does not count as having left the zone.
    if (!screen.Contains(onScreen))
        return false;
    TKRRect near;
    GetLocalBounds(near);
    // The negative inset enlarges the bounds on all sides: a margin of 10 would turn (0, 0, 100,
    // 30) into (-10, -10, 110, 40), and only a point beyond that has left.
    near.Inset(-KFDockAreaTearOffMargin, -KFDockAreaTearOffMargin);
    return !near.Contains(point);
}

TKFDockInfo* TKFDockAreaNodePart::FindDockedPartAt(const TKRPoint&) { return nullptr; }

void TKFDockAreaNodePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                          TKRPlatformEvent* event)
{
    // The press on a docked part starts no drag of its own here.
    FindDockedPartAt(point);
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
    if (!dockable)
        KRThrow(KRErrBadParameter, sourcePath, line);
    // The point is in the parent's coordinates, so it is compared with the bounds there and not
    // with the local ones.
    TKRRect bounds;
    GetBoundsInParent(bounds);
    if (!bounds.Contains(point))
        return;
    // Both the area and the part must agree. On refusal the target keeps what the caller had in
    // it, so an earlier find survives.
    if (AcceptsPart(dockable.Get()) && dockable->CanDockIn(this))
        target = static_cast<IKFDockAreaPart*>(this);
}

void TKFDockAreaNodePart::FindDockTarget(IKRUnknown* docking, const TKRRect&, const TKRPoint& point,
                                         TKRCountedPtr<IKRUnknown>& target)
{
    OfferSelfAsDockTarget(docking, point, target, KFDockAreaNodePartSourcePath,
                          KFDockAreaNodePartLineFindDockArea);
}

IKFDockAreaPart* KFFindRegisteredDockArea(uint32_t key)
{
    // Key 0 finds no area, even if one answers 0 as its side. Among areas with the same side the
    // earliest made wins.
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
