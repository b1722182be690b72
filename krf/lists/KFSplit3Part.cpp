/*
 * Divides one area among three node parts and sends added children to the middle one. A part built
 * by the full constructor has its panes at once; one built without arguments takes children
 * directly until SetPanes adopts or creates the panes. LayoutPanes then does the geometry and
 * needs both the panes and a parent. Nothing here calls it, so whoever creates the part or changes
 * its sizes must do so.
 */
#include "lists/KFSplit3Part.h"

#include "KRException.h"

namespace {

[[noreturn]] void Raise(int32_t line) { KRThrow(KRErrBadParameter, KFSplit3PartSourcePath, line); }

TKFConstraints Sticking(bool left, bool top, bool right, bool bottom)
{
    TKFConstraints constraints;
    constraints.stickLeft = left;
    constraints.stickTop = top;
    constraints.stickRight = right;
    constraints.stickBottom = bottom;
    return constraints;
}

} // namespace

const char TKFSplit3Part::kClassName[] = "TKFSplit3Part";

TKFSplit3Part::TKFSplit3Part() : fOrientation(0), fMiddleSize(0) {}

TKFSplit3Part::TKFSplit3Part(int32_t orientation, int32_t middleSize)
    : fOrientation(orientation), fMiddleSize(middleSize)
{
    SetErasesBackground(false);
    MakePanes();
}

void TKFSplit3Part::Create(TKRCountedPtr<TKFSplit3Part>& out)
{
    TKRCountedPtrOut<TKFSplit3Part>(&out).AdoptNew(new TKFSplit3Part);
}

void TKFSplit3Part::Create(TKRCountedPtr<TKFSplit3Part>& out, int32_t orientation,
                           int32_t middleSize)
{
    TKRCountedPtrOut<TKFSplit3Part>(&out).AdoptNew(new TKFSplit3Part(orientation, middleSize));
}

TKFSplit3Part::~TKFSplit3Part() = default;

const char* TKFSplit3Part::GetClassName() { return kClassName; }

void TKFSplit3Part::DrawContent(IKRGraphicContext*, const TKRRect&) {}

void TKFSplit3Part::MakePanes()
{
    // A pane is stored before it is added, so on the third pass HasPanes is already true when the
    // child goes in, and the virtual AddChild would redirect it.
    for (TKRCountedPtr<TKFNodePart>& pane : fPanes) {
        TKFNodePart::Create(pane);
        pane->SetErasesBackground(false);
        // The node part's own: the override would put the pane into the middle one.
        TKFNodePart::AddChild(pane);
    }
}

// The new orientation and middle size are stored even when the panes exist, but take effect at the
// next LayoutPanes.
void TKFSplit3Part::SetPanes(int32_t orientation, int32_t middleSize)
{
    fOrientation = orientation;
    fMiddleSize = middleSize;
    if (HasPanes())
        return;
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    bool adopt = children.GetCount() == kPaneCount;
    // The node part check is what permits the static_cast below; an empty slot also rules out
    // adoption.
    for (uint32_t i = 0; adopt && i < children.GetCount(); ++i)
        adopt = children[i] && children[i]->IsNodePart();
    // Children that do not qualify stay direct children of the split part, beside the new panes.
    if (!adopt) {
        MakePanes();
        return;
    }
    // Child order decides the role: the second child becomes the middle pane.
    for (int32_t i = 0; i < kPaneCount; ++i)
        fPanes[i] = static_cast<TKFNodePart*>(children[static_cast<uint32_t>(i)]);
}

// ---- children

void TKFSplit3Part::AddChild(TKFLeafPart* part)
{
    if (!HasPanes()) {
        TKFNodePart::AddChild(part);
        return;
    }
    fPanes[kMiddlePane]->AddChild(part);
}

void TKFSplit3Part::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    if (!HasPanes()) {
        TKFNodePart::InsertChild(part, afterPart);
        return;
    }
    TKFNodePart* middle = fPanes[kMiddlePane].Get();
    // The split part itself names the back, as it does for a node part.
    middle->InsertChild(part, afterPart == this ? middle : afterPart);
}

void TKFSplit3Part::AddToPane(int32_t paneIndex, TKFLeafPart* part)
{
    if (!HasPanes())
        Raise(KFSplit3LineAddWithoutPanes);
    if (paneIndex < 0 || paneIndex >= kPaneCount)
        Raise(KFSplit3LinePaneIndex);
    fPanes[paneIndex]->AddChild(part);
}

// ---- layout

void TKFSplit3Part::LayoutPanes()
{
    if (!HasPanes())
        Raise(KFSplit3LineLayoutWithoutPanes);
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent)
        Raise(KFSplit3LineLayoutWithoutParent);
    TKRRect area;
    parent->GetLocalBounds(area);
    // The part takes its parent's area first; its own local bounds are read afterwards, so the
    // panes are placed in the split part's coordinates.
    SetBounds(area, true, false);
    TKRRect b;
    GetLocalBounds(b);
    // Each pane starts as the whole area and just the edges along the split are moved. An
    // orientation that is neither bands nor columns leaves all three covering everything.
    TKRRect rects[kPaneCount] = {b, b, b};
    if (fOrientation == KFSplit3Bands) {
        // With a height of 100 and a middle of 20, m is 40 and the bands are 0 to 40, 40 to 60 and
        // 60 to 100. An odd remainder goes to the middle: at height 101 m is still 40 and the
        // middle band is 21 high.
        const int32_t m = ((b.bottom - b.top) - fMiddleSize) / 2;
        rects[0].bottom = b.top + m;
        rects[1].top = b.top + m;
        rects[1].bottom = b.bottom - m;
        rects[2].top = b.bottom - m;
    } else if (fOrientation == KFSplit3Columns) {
        const int32_t m = ((b.right - b.left) - fMiddleSize) / 2;
        rects[0].right = b.left + m;
        rects[1].left = b.left + m;
        rects[1].right = b.right - m;
        rects[2].left = b.right - m;
    }
    for (int32_t i = 0; i < kPaneCount; ++i)
        fPanes[i]->SetBounds(rects[i], true, false);
    fPanes[0]->SetConstraints(Sticking(true, true, true, false));
    fPanes[1]->SetConstraints(Sticking(true, false, true, false));
    fPanes[2]->SetConstraints(Sticking(true, false, true, true));
}
