/*
 * Gives a dockable part its interface, and a windoid whose thickness, edge lines and drop zone
 * follow the line count and desktop side kept in its dock area. The area has to be set, by
 * SetDockArea or by ReadSubParts in an editor build, before the drawer is attached or asked for
 * its inset, or those calls raise. While a panel is dragged, repeated FindDockTarget calls drive
 * one hover clock shared by the drawers, and that clock decides when the area is offered as the
 * target.
 */
#include "toolbars/KFToolbarDrawer.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRIdleTimer.h"
#include "core/KFEditorBuild.h"
#include "kflayout/KFLayoutLeaf.h"
#include "toolbars/KFToolbarDockArea.h"

const char TKFDockablePart::kClassName[] = "TKFDockablePart";

TKFDockablePart::TKFDockablePart() : fManager(nullptr) {}

TKFDockablePart::~TKFDockablePart() = default;

void TKFDockablePart::Create(TKRCountedPtr<TKFDockablePart>& out)
{
    TKRCountedPtrOut<TKFDockablePart>(&out).AdoptNew(new TKFDockablePart);
}

KRErr TKFDockablePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFDockablePartInterfaceID)
        return TKFNodePart::QueryInterface(id, slot);
    // The slot is checked here only for this identifier; any other request goes to the node part
    // as it came. The cast requires the slot to be a counted pointer to IKFDockablePart.
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFDockablePart>(
        static_cast<TKRCountedPtr<IKFDockablePart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Forwarded, like Release, to the node part, so references taken through IKFDockablePart and
// through the part share one count.
uint32_t TKFDockablePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFDockablePart::Release() { return TKFNodePart::Release(); }

const char* TKFDockablePart::GetClassName() { return kClassName; }

// Refuses no area; the drawer still asks the area's own AcceptsPart before offering it.
bool TKFDockablePart::CanDockIn(IKFDockAreaPart*) { return true; }

// ---- the toolbar drawer

namespace {

constexpr int32_t kHoverMargin = 5;
constexpr uint32_t kHoverAnswerTicks = 20;
constexpr uint32_t kHoverRestartTicks = 40;
constexpr int32_t kFillRole = 23;
constexpr int32_t kOuterEdgeRole = 22;
constexpr int32_t kInnerEdgeRole = 25;

// Not counted: a drawer that goes clears it.
TKFToolbarDrawer* gHoveredDrawer = nullptr;
uint32_t gHoverStart = 0;

[[noreturn]] void Raise(int32_t line)
{
    KRThrow(KRErrBadParameter, KFToolbarDrawerSourcePath, line);
}

} // namespace

TKFToolbarDrawer* KFGetHoveredToolbarDrawer() { return gHoveredDrawer; }

uint32_t KFGetToolbarDrawerHoverStart() { return gHoverStart; }

const char TKFToolbarDrawer::kClassName[] = "TKFToolbarDrawer";

TKFToolbarDrawer::TKFToolbarDrawer() : TKFWindoidPart(KFWindoidKindDocument)
{
    SetInvalidatesWhole(true);
    SetHasTitleBar(false);
    SetContentMoveMode(0);
}

TKFToolbarDrawer::~TKFToolbarDrawer()
{
    // The global holds no reference, so left set it would dangle, and a new drawer at the same
    // address would inherit the old hover start.
    if (gHoveredDrawer == this)
        gHoveredDrawer = nullptr;
}

void TKFToolbarDrawer::Create(TKRCountedPtr<TKFToolbarDrawer>& out)
{
    TKRCountedPtrOut<TKFToolbarDrawer>(&out).AdoptNew(new TKFToolbarDrawer);
}

const char* TKFToolbarDrawer::GetClassName() { return kClassName; }

void TKFToolbarDrawer::SetDockArea(TKFToolbarDockArea* area) { fDockArea = area; }

void TKFToolbarDrawer::Disconnect()
{
    if (gHoveredDrawer == this)
        gHoveredDrawer = nullptr;
    TKFWindoidPart::Disconnect();
}

void TKFToolbarDrawer::AttachToDesktop(int32_t side)
{
    if (!fDockArea)
        Raise(KFToolbarDrawerLineAttach);
    // DrawContent picks the edge to draw from the area's side, so the area is told before the
    // windoid attaches.
    fDockArea->SetDesktopSide(side);
    TKFWindoidPart::AttachToDesktop(side);
}

bool TKFToolbarDrawer::IsMovable() { return false; }

int32_t TKFToolbarDrawer::GetEdgeInset(int32_t)
{
    if (!fDockArea)
        Raise(KFToolbarDrawerLineEdgeInset);
    // The side does not matter: two lines give 2 * 35 = 70 on any edge, and an area without lines
    // gives 0.
    return fDockArea->GetLineCount() * KFDockLineThickness;
}

void TKFToolbarDrawer::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFImagePart::DrawContent(context, update);
    context->FillRectWithColor(update, g_KRColorScheme.GetRoleColor(kFillRole));
    const int32_t side = fDockArea ? fDockArea->GetDesktopSide() : 0;
    if (side < 1 || side > 4)
        return;
    uint32_t mode = 0, pattern = 0, width = 0;
    TKRColorRGB16 colour;
    // The pen is saved here and put back at the end, because the loop changes its colour. The
    // early return above comes before any pen change.
    context->GetPen(mode, pattern, width, colour);
    TKRRect b;
    GetLocalBounds(b);
    // The outer line in 22, the inner one beside it in 25, on the side facing the desktop.
    for (int32_t i = 1; i <= 2; ++i) {
        context->SetPenColor(
            g_KRColorScheme.GetRoleColor(i == 1 ? kOuterEdgeRole : kInnerEdgeRole));
        switch (side) {
        case 1:
            // With a bottom of 35 the two passes draw at 34 and then 33.
            context->DrawLine(b.left, b.bottom - i, b.right, b.bottom - i);
            break;
        case 2:
            context->DrawLine(b.right - i, b.top, b.right - i, b.bottom);
            break;
        case 3:
            context->DrawLine(b.left, b.top + i, b.right, b.top + i);
            break;
        default:
            context->DrawLine(b.left + i, b.top, b.left + i, b.bottom);
            break;
        }
    }
    context->SetPen(mode, pattern, width, colour);
}

void TKFToolbarDrawer::FindDockTarget(IKRUnknown* docking, const TKRRect& rect,
                                      const TKRPoint& point, TKRCountedPtr<IKRUnknown>& target)
{
    TKFWindoidPart::FindDockTarget(docking, rect, point, target);
    if (target)
        return;
    if (!fDockArea)
        Raise(KFToolbarDrawerLineHover);
    TKFLayoutLeaf* leaf = GetLayoutLeaf();
    if (!leaf)
        return;
    TKRCountedPtr<IKFDockablePart> dockable;
    if (docking)
        docking->QueryInterface(g_KFDockablePartInterfaceID, &dockable);
    // Both sides must agree: the area has to accept the part and the part has to accept the area.
    if (!dockable || !fDockArea->AcceptsPart(dockable.Get()) ||
        !dockable->CanDockIn(fDockArea.Get()))
        return;
    // One line more than the area shows, leaving room for a new one: with two lines, 3 * 35 + 5 =
    // 110.
    const int32_t depth = (fDockArea->GetLineCount() + 1) * KFDockLineThickness + kHoverMargin;
    TKRPoint mouse = point;
    // The point arrives in the parent's coordinates and goes through local ones to the root's, in
    // which it is tested against the zone.
    ParentToLocalPoint(mouse);
    LocalToRootPoint(mouse);
    TKRRect zone;
    if (TKFLayoutElement* parent = leaf->GetParentElement())
        parent->GetBandRect(leaf, depth, zone);
    else
        zone.SetEmpty();
    if (zone.right < zone.left || zone.bottom < zone.top) {
        gHoveredDrawer = nullptr;
        return;
    }
    zone.Inset(kHoverMargin, kHoverMargin);
    if (!zone.Contains(mouse)) {
        gHoveredDrawer = nullptr;
        return;
    }
    IKFDockAreaPart* area = fDockArea.Get();
    // An area without lines is offered at once and leaves the hover clock untouched.
    if (fDockArea->GetLineCount() == 0) {
        target = area;
        return;
    }
    const uint32_t now = KRCurrentTick();
    if (gHoveredDrawer != this) {
        gHoveredDrawer = this;
        gHoverStart = now;
        return;
    }
    // With a start at tick 100, calls from 120 to 139 offer the area; a call at 140 offers nothing
    // and restarts the clock, so the next offer comes from 160. The unsigned difference stays
    // right when the tick counter wraps.
    const uint32_t rested = now - gHoverStart;
    if (rested >= kHoverRestartTicks)
        gHoverStart = now;
    else if (rested >= kHoverAnswerTicks)
        target = area;
}

void TKFToolbarDrawer::ReadSubParts(TKRiostream& stream)
{
    // Before the windoid's reading ends: a record that shows it places it there, with
    // the adornments it then has.
    SetHasFrame(false);
    SetHasTitleBar(false);
    TKFWindoidPart::ReadSubParts(stream);
    if (!KFIsEditorBuild())
        return;
    // Searched for only after the windoid has read its sub-parts. A missing child and a child of
    // another class raise with different line codes.
    IKFPart* child = AsPart()->FindPartByIDPtr(KFToolbarDrawerAreaID);
    if (!child)
        Raise(KFToolbarDrawerLineNoAreaChild);
    TKRCountedPtr<TKFToolbarDockArea> area;
    child->QueryInterface(g_KFToolbarDockAreaClassID, &area);
    if (!area)
        Raise(KFToolbarDrawerLineNotToolbarArea);
    fDockArea = area;
    fDockArea->SetRelayoutDesktop(true);
}
