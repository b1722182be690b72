// The palette's list of samples: drawing, the drag of a sample and the drops it takes.
#include <memory>

#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "editors/support/QMPartPalette.h"
#include "editors/visual/QMPartReader.h"
#include "parts/KFDragDrop.h"
#include "parts/KFNodePart.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The width of the bands the drop highlight draws in.
constexpr int32_t kHighlightBand = 5;

// Copies made through the part stream with the palette's reader: a class only the
// program that wrote the part knows still gives its registered ancestor.
std::unique_ptr<TKRCountedPtrArray<TKFLeafPart>>
CopyParts(const TKRCountedPtrArray<TKFLeafPart>& parts)
{
    // Has to stand before the clone and stay in scope until it returns, because the copies are
    // read back with the reader it installs.
    QMInstallPartReaderFactory reader(QMCreateTPartReader);
    return std::unique_ptr<TKRCountedPtrArray<TKFLeafPart>>(KFClonePartList(parts));
}

// Screen coordinates are what a dragged part and the list have in common, so a part's place passes
// through here before InList brings it into the list. The local bounds are converted in place.
TKRRect ScreenBounds(TKFLeafPart* part)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    return r;
}

// The screen rectangle in the list's coordinates: where a dropped part lands.
TKRRect InList(TKFLeafPart* list, const TKRRect& screen)
{
    // The conversion overwrites its argument, so it works on a copy. If the list's origin is at
    // screen (100, 200), a left top corner at (130, 250) becomes (30, 50).
    TKRRect r = screen;
    list->ScreenToLocalRect(r);
    return r;
}

// A null candidate counts as offering nothing, which lets OfferDropArea pass its candidate on
// unchecked.
bool Offers(TKFDropCandidate* candidate, uint32_t flavor)
{
    if (!candidate)
        return false;
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    return KFFlavorListContains(flavors, flavor);
}

} // namespace

// ---- the list

const char TQMPartPaletteScrollPart::kClassName[] = "TQMPartPaletteScrollPart";

TQMPartPaletteScrollPart::TQMPartPaletteScrollPart() = default;

TQMPartPaletteScrollPart::~TQMPartPaletteScrollPart() = default;

void TQMPartPaletteScrollPart::Create(TKRCountedPtr<TQMPartPaletteScrollPart>& out)
{
    TKRCountedPtrOut<TQMPartPaletteScrollPart>(&out).AdoptNew(new TQMPartPaletteScrollPart);
}

const char* TQMPartPaletteScrollPart::GetClassName() { return kClassName; }

int32_t TQMPartPaletteScrollPart::SampleAt(const TKRPoint& point)
{
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    // Runs from the highest index down, so where samples overlap the later one wins: with samples
    // 0 and 2 both under the point the answer is 2. The test comes before the decrement, so an
    // empty list ends at once and index 0 is still visited without the unsigned counter wrapping.
    for (uint32_t i = children.GetCount(); i-- > 0;) {
        TKFLeafPart* child = children[i];
        if (!child || !child->IsVisible())
            continue;
        TKRRect frame;
        child->GetBoundsInParent(frame);
        if (frame.Contains(point))
            return int32_t(i);
    }
    return -1;
}

void TQMPartPaletteScrollPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFScrollPart::DrawContent(context, update);
    if (!context)
        return;
    // Pen, origin and clip are put back when these two go out of scope, so the changes below don't
    // reach whatever is drawn next.
    TKRSavePen pen(context);
    TKRSaveOriginAndClip clip(context);
    BindGraphicContext(context);
    // The clip is set in root coordinates while the frames below are compared in the list's own,
    // so the conversion works on a copy and the update rectangle stays local.
    TKRRect inRoot = update;
    LocalToRootRect(inRoot);
    context->ClipToRect(inRoot);
    // An inverting pen undoes itself when it passes over the same pixels twice. The clip set above
    // matters for that reason: without it a frame only partly inside the update area would also
    // flip its older, still visible part and wipe it out.
    context->SetPen(KRPenModeInvert, KRPenPatternDotted, 1, TKRColorRGB16(0, 0, 0));
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (!children[i])
            continue;
        TKRRect frame;
        children[i]->GetBoundsInParent(frame);
        // A negative inset grows the frame by 2 on each side: 10, 10, 50, 30 becomes 8, 8, 52, 32.
        // It is grown before the test against the update area, so a frame is redrawn even when
        // only its ring outside the sample needs it.
        frame.Inset(-2, -2);
        if (frame.Intersects(update))
            context->FrameRect(frame);
    }
    if (fDropHighlight) {
        TKRRect visible;
        GetLocalBounds(visible);
        context->SetPen(KRPenModeCopy, KRPenPatternSolid, 2, TKRColorRGB16(0, 0, 0xFFFF));
        context->FrameRect(visible);
    }
}

void TQMPartPaletteScrollPart::SetDropHighlight(bool on)
{
    // Only the flag changes here; the blue frame appears or goes when DrawContent next runs over
    // the bands. They are 5 wide and the pen is 2, so they cover the frame, and the samples in the
    // middle need no redraw. In a list 200 wide and 100 high the lower band runs from 95 to 100
    // and the right one from 195 to 200.
    fDropHighlight = on ? 1 : 0;
    TKRRect v;
    GetLocalBounds(v);
    const TKRRect bands[] = {
        TKRRect(v.left, v.top, v.right, v.top + kHighlightBand),
        TKRRect(v.left, v.bottom - kHighlightBand, v.right, v.bottom),
        TKRRect(v.left, v.top, v.left + kHighlightBand, v.bottom),
        TKRRect(v.right - kHighlightBand, v.top, v.right, v.bottom),
    };
    for (const TKRRect& band : bands)
        InvalidateRect(band);
}

void TQMPartPaletteScrollPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                 TKRPlatformEvent* event)
{
    // The leaf part's dispatch: the list's own handling, its samples passed over.
    TKFLeafPart::DispatchMouseDown(result, point, event);
}

void TQMPartPaletteScrollPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                               TKRPlatformEvent* event)
{
    // The sample is found by its frame alone. A press on empty space gives -1 and is left to the
    // scroll part.
    const int32_t index = SampleAt(point);
    if (index < 0) {
        TKFScrollPart::HandleMouseDown(result, point, event);
        return;
    }
    StartSampleDrag(index, point, event);
    // Set whatever StartSampleDrag did, even if it began no drag, so a press on a sample doesn't
    // go on to the scroll part's handling.
    result = TKFFlagPair(true, true);
}

void TQMPartPaletteScrollPart::StartSampleDrag(int32_t index, const TKRPoint& point,
                                               TKRPlatformEvent* event)
{
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    if (index < 0 || uint32_t(index) >= children.GetCount())
        return;
    // Held by a counted pointer before the message goes out, since its receiver runs code outside
    // this method and the sample is still needed for the drag afterwards.
    TKRCountedPtr<TKFLeafPart> sample(children[uint32_t(index)]);
    // Sent before the desktop window is looked for, so the click is reported even when no drag can
    // follow.
    KFPassMessageToNext(this, QMPartPaletteMessageClick, this, index);
    if (!KFGetDesktopWindow())
        return;
    TKRCountedPtrArray<TKFLeafPart> samples;
    samples.Append(sample.Get());
    TKRCountedPtr<TQMPartPaletteClipping> clipping;
    // Making the clipping already puts a copy of the sample into the list, on top of the sample's
    // place. From here on the clipping has to take it out again if the drag comes to nothing.
    TKRCountedPtrOut<TQMPartPaletteClipping>(&clipping).AdoptNew(
        new TQMPartPaletteClipping(this, samples));
    // A fresh event is filled in because the caller's may be null; click count and modifiers then
    // keep their defaults. Its position is the point passed in, not the event's own.
    TKRPlatformEvent press;
    if (event) {
        press.clickCount = event->clickCount;
        press.modifiers = event->modifiers;
    }
    press.where = point;
    // Starts as the local point and is turned into the screen point in place by the next call.
    press.globalWhere = point;
    LocalToScreenPoint(press.globalWhere);
    // The sample's bounds serve for the copy too, as the clipping's constructor gave both the same
    // place.
    const TKRRect bounds = ScreenBounds(sample.Get());
    PostAction(new TKFDragAndDropAction(clipping.Get(), &press, bounds, bounds, true));
}

void TQMPartPaletteScrollPart::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                              TKFDropCandidate* candidate, uint32_t& flavor,
                                              TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    if (!out)
        return;
    *out = nullptr;
    // The out pointer is already cleared, so a list whose command 0 is not enabled leaves the
    // caller with no target. The children are not searched.
    if (IsCommandEnabled(0))
        OfferDropArea(point, candidate, flavor, out, accept);
}

void TQMPartPaletteScrollPart::OfferDropArea(const TKRPoint&, TKFDropCandidate* candidate,
                                             uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out,
                                             bool&)
{
    if (!out)
        return;
    *out = nullptr;
    // A drag from the palette carries both flavours, so the order of the tests decides: taking
    // 'OrgP' first makes a sample dragged within the list move instead of being added a second
    // time. The caller's flavour is written only when one was found, and it later selects the
    // branch in DropAreaAccept.
    uint32_t taken = 0;
    if (Offers(candidate, QMFlavorPaletteSamples))
        taken = QMFlavorPaletteSamples;
    else if (Offers(candidate, KFFlavorDraggedParts))
        taken = KFFlavorDraggedParts;
    else
        return;
    flavor = taken;
    TKRCountedPtrOut<TKFDropArea>(out).AdoptNew(new TQMPartPaletteDropCandidate(this));
}

// ---- the drag of samples

TQMPartPaletteClipping::TQMPartPaletteClipping(TQMPartPaletteScrollPart* owner,
                                               const TKRCountedPtrArray<TKFLeafPart>& samples)
    : TKFPartDropCandidate(nullptr, owner ? static_cast<IKFPart*>(owner) : nullptr), fOwner(owner)
{
    fSamples = samples;
    std::unique_ptr<TKRCountedPtrArray<TKFLeafPart>> copies = CopyParts(samples);
    if (!copies)
        KR_THROW(KRErrOutOfMemory);
    // This is the base class's own list, so filling it makes the copies the parts that the drag
    // carries. Copy i must belong to sample i: the loop below and MoveSamples both pair them by
    // index.
    TKRCountedPtrArray<TKFLeafPart>& parts = GetParts();
    parts = *copies;
    // Each copy stands where its sample does, so the drag starts from the sample.
    for (uint32_t i = 0; i < parts.GetCount() && i < fSamples.GetCount(); ++i) {
        TKFLeafPart* copy = parts[i];
        TKFLeafPart* sample = fSamples[i];
        TKFLeafPart* parent = sample ? sample->GetParentLeafPtr() : nullptr;
        // A sample without a node as parent has no place to share; its copy stays unattached but
        // is still carried.
        if (!copy || !parent || !parent->IsNodePart())
            continue;
        TKRRect bounds;
        sample->GetBoundsInParent(bounds);
        // Joined to the parent before the bounds are set, because bounds count in the parent's
        // coordinates. Both have the same parent, so the sample's bounds need no conversion.
        static_cast<TKFNodePart*>(parent)->AddChild(copy);
        copy->SetBounds(bounds, false, false);
    }
    if (!AddFlavor(QMFlavorPaletteSamples))
        KR_THROW(KRErrOutOfMemory);
}

TQMPartPaletteClipping::~TQMPartPaletteClipping()
{
    fSamples.Clear();
    fOwner = nullptr;
}

int32_t TQMPartPaletteClipping::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (flavor == QMFlavorPaletteSamples) {
        // Hands out the address of the clipping's own array. The receiver must not free it or use
        // it after the clipping is gone, and must read it as the same array type, as MoveSamples
        // does.
        data = &fSamples;
        return 0;
    }
    return TKFPartDropCandidate::GetFlavorData(flavor, reserved, data);
}

void TQMPartPaletteClipping::TakeCopiesBack()
{
    const TKRCountedPtrArray<TKFLeafPart>& parts = GetParts();
    for (uint32_t i = 0; i < parts.GetCount(); ++i) {
        TKFLeafPart* copy = parts[i];
        // Only copies whose parent is still the list are removed; one that has moved to another
        // parent is left alone. The loop walks the clipping's array and not the list's children,
        // so removals don't shift its index.
        if (copy && fOwner && copy->GetParentLeafPtr() == fOwner.Get()) {
            // Invalidated while still in the list, since after the removal the copy no longer has
            // a place there to redraw.
            copy->Invalidate();
            copy->RemoveFromParent();
        }
    }
}

void TQMPartPaletteClipping::DragEnded(bool dropped)
{
    if (dropped) {
        TKFPartDropCandidate::DragEnded(true);
        return;
    }
    // A drag that never took its copies leaves none behind in the list.
    TakeCopiesBack();
}

// The copies joined the list when the clipping was made, before any movement of the mouse, so a
// plain click has to clear them away as well.
void TQMPartPaletteClipping::ClickedWithoutDrag()
{
    TKFPartDropCandidate::ClickedWithoutDrag();
    TakeCopiesBack();
}

// ---- drops on the list

TQMPartPaletteDropCandidate::TQMPartPaletteDropCandidate(TQMPartPaletteScrollPart* list)
    : TKFDropArea(list), fList(list)
{
}

TQMPartPaletteDropCandidate::~TQMPartPaletteDropCandidate() { fList = nullptr; }

bool TQMPartPaletteDropCandidate::CanAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                            const TKRPoint& point)
{
    // Both flavours are taken at any point of the list; the base class decides about others.
    if (flavor == QMFlavorPaletteSamples || flavor == KFFlavorDraggedParts)
        return true;
    return TKFDropArea::CanAccept(candidate, flavor, point);
}

void TQMPartPaletteDropCandidate::DropAreaHighlight(bool on)
{
    if (fList)
        fList->SetDropHighlight(on);
}

void TQMPartPaletteDropCandidate::DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool,
                                                 const TKRPoint&)
{
    // MoveSamples and AddParts use both pointers without a test of their own.
    if (!fList || !candidate)
        return;
    if (flavor == QMFlavorPaletteSamples)
        MoveSamples(candidate);
    else if (flavor == KFFlavorDraggedParts)
        AddParts(candidate);
}

void TQMPartPaletteDropCandidate::MoveSamples(TKFDropCandidate* candidate)
{
    void* samplesData = nullptr;
    void* partsData = nullptr;
    // Needs both arrays: the samples to move and the copies that show where to. If either can't be
    // had, nothing moves and the list isn't marked as changed.
    if (candidate->GetFlavorData(QMFlavorPaletteSamples, 0, samplesData) != 0 || !samplesData ||
        candidate->GetFlavorData(KFFlavorDraggedParts, 0, partsData) != 0 || !partsData)
        return;
    const auto& samples = *static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(samplesData);
    const auto& copies = *static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(partsData);
    fList->SetChanged(true);
    fList->Invalidate();
    for (uint32_t i = 0; i < samples.GetCount() && i < copies.GetCount(); ++i) {
        if (!samples[i] || !copies[i])
            continue;
        // The copy was let go on the screen; the sample takes that place in the list.
        TKRRect screen = ScreenBounds(copies[i]);
        // A sample without a parent keeps the screen rectangle as it is. Otherwise only its bounds
        // change, so it keeps its index in the list.
        TKRRect bounds = screen;
        if (TKFLeafPart* parent = samples[i]->GetParentLeafPtr())
            bounds = InList(parent, screen);
        samples[i]->SetBounds(bounds, true, true);
    }
}

void TQMPartPaletteDropCandidate::AddParts(TKFDropCandidate* candidate)
{
    void* partsData = nullptr;
    if (candidate->GetFlavorData(KFFlavorDraggedParts, 0, partsData) != 0 || !partsData)
        return;
    const auto& parts = *static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(partsData);
    // The parts go back into their source as the drag ends: the palette keeps copies.
    if (auto* drag = dynamic_cast<TKFPartDropCandidate*>(candidate))
        drag->SetPutBackAlways(true);
    // Without copies the method ends here: the list stays unmarked, but the request to put the
    // parts back has already been made.
    std::unique_ptr<TKRCountedPtrArray<TKFLeafPart>> copies = CopyParts(parts);
    if (!copies)
        return;
    // A reference of its own keeps the list alive through the loop, whose messages run code
    // outside this class.
    TKRCountedPtr<TQMPartPaletteScrollPart> list(fList);
    for (uint32_t i = 0; i < copies->GetCount() && i < parts.GetCount(); ++i) {
        TKFLeafPart* copy = (*copies)[i];
        if (!copy || !parts[i])
            continue;
        // The place comes from the dragged part, which has one on the screen; the fresh copy has
        // none until it joins the list and gets these bounds.
        const TKRRect bounds = InList(list.Get(), ScreenBounds(parts[i]));
        list->AddChild(copy);
        copy->SetBounds(bounds, true, true);
        // Sent once per copy, after it has joined the list and has its bounds, so the receiver
        // finds the sample in place.
        KFPassMessageToNext(list.Get(), QMPartPaletteMessageAdd, list.Get(), 0);
    }
    list->SetChanged(true);
}
