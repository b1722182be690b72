/*
 * Implements a window that lives as a part in the framework's own tree. Showing, raising and
 * sizing therefore become operations on the part and its parent, with conversions between screen
 * and parent coordinates. A layout leaf and the windoid point at each other, and both Disconnect
 * and the destructor undo that link. The kind is fixed at construction and decides whether the
 * windoid counts as a document window.
 */
#include "KFWindoidPart.h"

#include "KFCode.h"
#include "KRTokenValues.h"
#include "kflayout/KFLayoutLeaf.h"

TKFWindoidPart::TKFWindoidPart(int32_t kind) { Initialise(kind); }

TKFWindoidPart::TKFWindoidPart(const TKRWindowInfo& info, int32_t kind) : TKFBaseWindow(info)
{
    Initialise(kind);
}

TKFWindoidPart::~TKFWindoidPart()
{
    LeaveLayoutLeaf();
    fLayer = nullptr;
}

// The link is a plain pointer, so the leaf must be told before the windoid goes. Clearing it
// afterwards makes a second call harmless, as when the destructor follows Disconnect.
void TKFWindoidPart::LeaveLayoutLeaf()
{
    if (fLayoutLeaf)
        fLayoutLeaf->DetachWindow(this);
    fLayoutLeaf = nullptr;
}

// Both constructors end here, after the base has taken any window record, so a windoid starts
// hidden whatever the record did.
void TKFWindoidPart::Initialise(int32_t kind)
{
    fKind = kind;
    fLayoutBinID = 0;
    fLayoutLeaf = nullptr;
    TKFNodePart::SetShown(false, false);
}

void TKFWindoidPart::Create(TKRCountedPtr<TKFWindoidPart>& out)
{
    TKRCountedPtrOut<TKFWindoidPart>(&out).AdoptNew(new TKFWindoidPart(KFWindoidKindDocument));
}

void TKFWindoidPart::Create(TKRCountedPtr<TKFWindoidPart>& out, const TKRWindowInfo& info,
                            int32_t kind)
{
    TKRCountedPtrOut<TKFWindoidPart>(&out).AdoptNew(new TKFWindoidPart(info, kind));
}

KRErr TKFWindoidPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFWindoidInterfaceID)
        return TKFBaseWindow::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot must really be a TKRCountedPtr to TKFWindoidPart, since the cast from void cannot
    // check it.
    TKRCountedPtrOut<TKFWindoidPart>(static_cast<TKRCountedPtr<TKFWindoidPart>*>(slot))
        .Assign(this);
    return KRNoErr;
}

void TKFWindoidPart::SetLayerPart(TKFNodePart* layer) { fLayer = layer; }

// ---- the pane layout

void TKFWindoidPart::OnDocked(int32_t, int32_t&) {}

int32_t TKFWindoidPart::GetEdgeInset(int32_t side)
{
    TKRPoint size;
    GetSize(size);
    // A windoid 200 wide and 50 high answers 50 for sides 1 and 3, and 200 for any other side.
    return side == 1 || side == 3 ? size.y : size.x;
}

void TKFWindoidPart::SetBoundsFromLayout(const TKRRect& rootRect)
{
    SetBoundsInRoot(rootRect, true, true);
}

// ---- the base window's operations

int32_t TKFWindoidPart::GetContentOriginH() { return 0; }
int32_t TKFWindoidPart::GetContentOriginV() { return 0; }

void TKFWindoidPart::GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

TKFLeafPart* TKFWindoidPart::GetContentPartRaw() { return this; }

bool TKFWindoidPart::IsDocumentWindow() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::ActsAsDocumentWindow() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::IsDocumentKind() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::MayClose() { return fKind == KFWindoidKindDocument; }

void TKFWindoidPart::ResizeStarted() { NotifyListeners(KFWindoidResizeStartedMessage, this, 0); }

void TKFWindoidPart::Resized(const TKRPoint&)
{
    // The user placed it: its position flags no longer apply.
    SetActivePositionFlags(0);
    // Sent after the flags are cleared, so a listener that looks at them sees the user's
    // placement.
    NotifyListeners(KFWindoidResizedMessage, this, 0);
}

void TKFWindoidPart::OpenWindow() {}

// ---- IKFWindow

void TKFWindoidPart::Show(bool show, bool activate)
{
    // The preparation runs once, before the windoid first becomes visible; hiding never triggers
    // it.
    if (show && !IsFirstShowPrepared()) {
        PrepareFirstShow();
        SetFirstShowPrepared(true);
    }
    SetShown(show, true);
    if (show && activate)
        BringToFront();
}

void TKFWindoidPart::BringToFront()
{
    if (IsClosing())
        return;
    // Without a parent, or under one that is not a node part, there is no child order to change
    // and the call does nothing.
    TKFLeafPart* parent = GetParentLeafPtr();
    if (parent && parent->IsNodePart())
        static_cast<TKFNodePart*>(parent)->MoveChildToFront(this, true);
}

void TKFWindoidPart::GetClientRect(TKRRect& rect)
{
    GetLocalBounds(rect);
    LocalToScreenRect(rect);
}

void TKFWindoidPart::SetPlatformBounds(const TKRRect& rect, bool invalidate, bool notify)
{
    TKRRect bounds = rect;
    // The left edge moves to the right one, not the reverse: left 50 and right 30 give an empty
    // width at 30.
    if (bounds.right < bounds.left)
        bounds.left = bounds.right;
    if (bounds.bottom < bounds.top)
        bounds.top = bounds.bottom;
    // Bounds are kept in the parent's coordinates; without a parent the screen rectangle is used
    // as it stands.
    if (TKFLeafPart* parent = GetParentLeafPtr())
        parent->ScreenToLocalRect(bounds);
    SetBounds(bounds, invalidate, notify);
}

IKFPart* TKFWindoidPart::AsPartAgain() { return AsPart(); }

// ---- the responder side

void TKFWindoidPart::Disconnect()
{
    // The leaf lets go first, while the windoid is still connected.
    LeaveLayoutLeaf();
    TKFBaseWindow::Disconnect();
    fLayer = nullptr;
}

// ---- the stream side

void TKFWindoidPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KFCode("BnID")) {
        fLayoutBinID = KRReadTokenKey(stream);
        return;
    }
    TKFBaseWindow::ReadToken(key, stream);
}

void TKFWindoidPart::WriteTokens(TKRiostream& stream)
{
    TKFBaseWindow::WriteTokens(stream);
    // An ID of 0 means no bin and is not written; a new windoid that reads no such token keeps its
    // 0.
    if (fLayoutBinID)
        KRWriteKeyToken(stream, KFCode("BnID"), fLayoutBinID);
}
