/*
 * Builds a windoid from a content node, a controller and adornments that are made once and
 * inserted as its flags demand. LayoutAdornments rebuilds that set and ends in FitToChildren,
 * which shifts the children and resizes the windoid to enclose them. SetKind and SetDisplayState
 * switch kinds and states; the normal rectangle and resize limits are saved on leaving the normal
 * state and put back on return. AddChild and its like pass parts to the content, so code that
 * means the windoid's own list calls TKFNodePart directly. ReadToken fills plain fields, and
 * WriteTokens writes the kind before the flags that depart from it.
 */
#include "windows/KFWindoidPart.h"

#include <algorithm>

#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "kflayout/KFLayoutLeaf.h"
#include "lists/KFWindowControllerPart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFScalableImage.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"

namespace {

// One row per kind: the code written to the stream and the adornments a windoid of that kind
// starts with. A single windoid may differ through its own flags.
struct KindRow {
    uint32_t code;
    uint8_t titleBar, sideBar, frame, shadow;
};

// The position in the table is the kind number, so the rows have to stay in the order of the kind
// constants, and kKindCount has to match their number.
const KindRow kKinds[] = {
    {KFCode("deco"), 0, 0, 0, 0}, {KFCode("tool"), 0, 0, 0, 0}, {KFCode("docu"), 1, 0, 0, 1},
    {KFCode("dock"), 0, 0, 0, 0}, {KFCode("flot"), 1, 0, 0, 1}, {KFCode("dlog"), 1, 0, 1, 1},
    {KFCode("menu"), 0, 0, 0, 1},
};
constexpr int32_t kKindCount = 7;

// Gives null for a number outside the table, such as one computed from an old stream; the callers
// then take the adornments as off.
const KindRow* RowOf(int32_t kind)
{
    return kind >= 0 && kind < kKindCount ? &kKinds[kind] : nullptr;
}

// Kinds whose content takes the first responder role.
bool ContentIsTarget(int32_t kind)
{
    return kind == KFWindoidKindDocument || kind == KFWindoidKindFloating ||
           kind == KFWindoidKindDialog;
}

const TKRRect kOpenResizeLimits(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
// Inside out on purpose: right is less than left, so the tests in EnterNormalState and
// GetClientRectOf see that no normal placement has been saved yet.
const TKRRect kEmptyNormalBounds(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001),
                                 static_cast<int32_t>(0x80000001));

TKFConstraints FourSided()
{
    TKFConstraints sides;
    sides.stickLeft = sides.stickTop = sides.stickRight = sides.stickBottom = 1;
    return sides;
}

void ScreenRectOf(TKFLeafPart* part, TKRRect& rect)
{
    part->GetLocalBounds(rect);
    part->LocalToScreenRect(rect);
}

} // namespace

// A number without a row becomes four asterisks, which KFWindoidCodeToKind does not find, so such
// a windoid is read back as a document.
uint32_t KFWindoidKindToCode(int32_t kind)
{
    const KindRow* row = RowOf(kind);
    return row ? row->code : KFCode("****");
}

int32_t KFWindoidCodeToKind(uint32_t code)
{
    for (int32_t kind = 0; kind < kKindCount; ++kind)
        if (kKinds[kind].code == code)
            return kind;
    return KFWindoidKindDocument;
}

const char TKFWindoidPart::kClassName[] = "TKFWindoidPart";

TKFWindoidPart::TKFWindoidPart(int32_t kind) { Initialise(kind); }

TKFWindoidPart::TKFWindoidPart(const TKRWindowInfo& info, int32_t kind) : TKFBaseWindow(info)
{
    // Initialise sets the saved limits wide open, so the record's have to be stored after it and
    // before EnterNormalState applies them.
    Initialise(kind);
    // The normal state puts the saved limits back: they are the record's.
    fSavedResizeLimits = info.resizeLimits;
    EnterNormalState();
}

TKFWindoidPart::~TKFWindoidPart()
{
    KFForgetRoomFrontDocument(this);
    LeaveLayoutLeaf();
    fLayer = nullptr;
    fController = nullptr;
    fContent = nullptr;
    fCurrentBackground = nullptr;
    for (auto& image : fBackgrounds)
        image = nullptr;
    fTitleBar = nullptr;
    fSideBar = nullptr;
    fResizer = nullptr;
    fFrame = nullptr;
    fShadow = nullptr;
}

// The leaf is told before the pointer is cleared. Disconnect and the destructor both call this;
// the second call finds null and does nothing.
void TKFWindoidPart::LeaveLayoutLeaf()
{
    if (fLayoutLeaf)
        fLayoutLeaf->DetachWindow(this);
    fLayoutLeaf = nullptr;
}

void TKFWindoidPart::Initialise(int32_t kind)
{
    fKind = kind;
    fLayoutLeaf = nullptr;
    TKFNodePart::Create(fContent);
    TKFWindowControllerPart::Create(fController);
    if (!fController)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoController);
    if (!fContent)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoContent);
    // Added through TKFNodePart because this class's own AddChild passes the part to fContent,
    // which exists by now: the content would be put into itself.
    TKFNodePart::AddChild(fController);
    TKFNodePart::AddChild(fContent);
    if (ContentIsTarget(kind))
        fContent->SetAcceptsFirstResponder(true);

    TKRRect bounds;
    GetLocalBounds(bounds);
    fController->SetPartID(KFWindoidControllerID);
    fController->SetBounds(bounds, true, false);
    fController->SetConstraints(FourSided());
    fContent->SetPartID(KFWindoidContentID);
    fContent->SetBounds(bounds, true, false);
    fContent->SetConstraints(FourSided());

    for (int32_t i = 0; i < 4; ++i) {
        fBackgroundIDs[i] = 0;
        fBackgrounds[i] = nullptr;
    }
    fDockOptions = 0;
    fLayer = nullptr;
    fCurrentBackground = nullptr;
    fNormalBounds = kEmptyNormalBounds;
    fShownBeforeStateChange = 0;
    fSavedResizeLimits = kOpenResizeLimits;
    fDisplayState = KFWindoidStateNone;
    fDockSide = 0;
    fContentMoveMode = 1;
    fClassContentMoveMode = 1;
    fReadStarted = 0;
    fReadingOwnParts = 0;
    fContentID = 0;
    fControllerID = 0;
    fLayoutBinID = 0;
    fStreamVersion = 0;
    fActive = 0;
    fKeepsOnScreen = 1;
    fKeepsWhollyInside = 0;

    TKFNodePart::SetShown(false, false);
    fAdornmentLayout = 1;
    ResetAdornmentOptions();
    SetAcceptsFirstResponder(false);
    // The adornments are made once and not inserted here. Turning one off and on again through its
    // flag therefore brings back the same object.
    TKRCountedPtr<TKFTitleBarIconAdornment> titleBar;
    TKFTitleBarIconAdornment::Create(titleBar);
    fTitleBar = titleBar.Get();
    TKFSideBarAdornment::Create(fSideBar);
    TKFResizerAdornment::Create(fResizer);
    TKFFrameAdornment::Create(fFrame);
    TKFShadowAdornment::Create(fShadow);
    fRenderingOffscreen = 0;
}

void TKFWindoidPart::ResetAdornmentOptions()
{
    const KindRow* row = RowOf(fKind);
    fHasTitleBar = row ? row->titleBar : 0;
    fHasSideBar = row ? row->sideBar : 0;
    fHasFrame = row ? row->frame : 0;
    fHasShadow = row ? row->shadow : 0;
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
    // slot has to point to a TKRCountedPtr to TKFWindoidPart; the cast does not check it. Other
    // IDs go to the base, even with a null slot.
    if (id != g_KFWindoidInterfaceID)
        return TKFBaseWindow::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    TKRCountedPtrOut<TKFWindoidPart>(static_cast<TKRCountedPtr<TKFWindoidPart>*>(slot))
        .Assign(this);
    return KRNoErr;
}

const char* TKFWindoidPart::GetClassName() { return kClassName; }

// ---- added operations

void TKFWindoidPart::AddContentPartAt(TKFLeafPart* part, TKFLeafPart* afterPart, bool relayout)
{
    // Goes into the windoid's own list beside the content, not into the content as InsertChild
    // would. With relayout false the windoid is not fitted round the part.
    TKFNodePart::InsertChild(part, afterPart);
    if (relayout)
        FitToChildren(false);
}

void TKFWindoidPart::AddContentPart(TKFLeafPart* part, bool relayout)
{
    TKFNodePart::AddChild(part);
    if (relayout)
        FitToChildren(false);
}

bool TKFWindoidPart::IsFrontInLayer()
{
    TKFLeafPart* parent = GetParentLeafPtr();
    if (!parent || !parent->IsNodePart())
        return false;
    // The last child of a node is its front one.
    return static_cast<TKFNodePart*>(parent)->GetLastChildPtr() == this;
}

void TKFWindoidPart::RefreshKind()
{
    const int32_t kind = fKind;
    // SetKind returns at once for the kind already set. Passing through KFWindoidKindNone makes it
    // do its full work again, including removing the windoid from the desktop and adding it under
    // its kind.
    SetKind(KFWindoidKindNone);
    SetKind(kind);
    TKRRect bounds;
    GetLocalBounds(bounds);
    ResizeChildren(bounds, bounds, true);
}

bool TKFWindoidPart::HasOption(int32_t option)
{
    // Options 1 to 4 are bits 0 to 3, numbered like the dock sides: option 3 is the value 4. Other
    // numbers are answered with false here and ignored by the two methods below.
    return option >= 1 && option <= 4 && (fDockOptions & (1u << (option - 1)));
}

void TKFWindoidPart::SetOption(int32_t option)
{
    if (option >= 1 && option <= 4)
        fDockOptions = static_cast<uint16_t>(fDockOptions | (1u << (option - 1)));
}

void TKFWindoidPart::ClearOption(int32_t option)
{
    if (option >= 1 && option <= 4)
        fDockOptions = static_cast<uint16_t>(fDockOptions & ~(1u << (option - 1)));
}

bool TKFWindoidPart::IsMovable() { return true; }
bool TKFWindoidPart::KeepsOnScreen() { return fKeepsOnScreen != 0; }
void TKFWindoidPart::SetKeepsOnScreen(bool flag) { fKeepsOnScreen = flag; }
bool TKFWindoidPart::KeepsWhollyInside() { return fKeepsWhollyInside != 0; }
void TKFWindoidPart::SetKeepsWhollyInside(bool flag) { fKeepsWhollyInside = flag; }

// An adornment turned on or off lays the adornments out again; the same value changes
// nothing.
void TKFWindoidPart::SetAdornmentFlag(uint8_t& field, bool flag)
{
    if (flag == (field != 0))
        return;
    field = flag;
    // While the record is read, content and controller are still the defaults: fitted
    // around them, the windoid would move by what the read ones then do not need. The
    // read lays the adornments out once its parts are in place.
    if (!fReadingOwnParts)
        LayoutAdornments();
}

void TKFWindoidPart::SetShadowed(bool flag) { SetAdornmentFlag(fHasShadow, flag); }

void TKFWindoidPart::SetHasTitleBar(bool flag) { SetAdornmentFlag(fHasTitleBar, flag); }

void TKFWindoidPart::SetHasSideBar(bool flag) { SetAdornmentFlag(fHasSideBar, flag); }

void TKFWindoidPart::SetHasFrame(bool flag) { SetAdornmentFlag(fHasFrame, flag); }

void TKFWindoidPart::CollectAdornments(TKRCountedPtrArray<TKFLeafPart>& list)
{
    TKFLeafPart* parts[] = {fTitleBar.Get(), fSideBar.Get(), fResizer.Get(),
                            fFrame.Get(),    fShadow.Get(),  fController.Get()};
    for (TKFLeafPart* part : parts)
        if (part)
            list.Append(part);
}

void TKFWindoidPart::GetTitleBar(TKRCountedPtr<TKFTitleBarAdornment>& out) { out = fTitleBar; }
void TKFWindoidPart::GetResizer(TKRCountedPtr<TKFResizerAdornment>& out) { out = fResizer; }
void TKFWindoidPart::GetFrame(TKRCountedPtr<TKFFrameAdornment>& out) { out = fFrame; }
void TKFWindoidPart::GetShadow(TKRCountedPtr<TKFShadowAdornment>& out) { out = fShadow; }

void TKFWindoidPart::OnDocked(int32_t, int32_t&) {}

int32_t TKFWindoidPart::GetEdgeInset(int32_t side)
{
    TKRPoint size;
    GetSize(size);
    // Sides 1 and 3 are top and bottom, as in FindDockSide, so the height counts there and the
    // width at the left and right.
    return side == 1 || side == 3 ? size.y : size.x;
}

void TKFWindoidPart::Redraw(const TKRRect& rect) { InvalidateRect(rect); }

void TKFWindoidPart::RemoveAdornments()
{
    // The controller is left out, though CollectAdornments lists it: it stays a child while the
    // adornments are laid out again.
    TKFLeafPart* parts[] = {fTitleBar.Get(), fSideBar.Get(), fResizer.Get(), fFrame.Get(),
                            fShadow.Get()};
    for (TKFLeafPart* part : parts)
        if (part)
            TKFNodePart::RemoveChild(part);
}

void TKFWindoidPart::LayoutAdornments()
{
    RemoveAdornments();
    TKFLeafPart* content = fContent.Get();
    // Each goes straight after the content; the node itself as afterPart means the back.
    TKFLeafPart* after = content ? content : nullptr;
    // Since each goes directly after the content, the last one inserted ends up nearest to it:
    // content, side bar, title bar, frame.
    if (fHasFrame && fFrame)
        TKFNodePart::InsertChild(fFrame, after);
    if (fHasTitleBar && fTitleBar) {
        TKFNodePart::InsertChild(fTitleBar, after);
        fTitleBar->SetHasCloseBox(GetWindowInfo().closeBox != 0);
    }
    if (fHasSideBar && fSideBar)
        TKFNodePart::InsertChild(fSideBar, after);
    // A maximized windoid gets no resizer. fDisplayState has to be current by now, which is why
    // SetDisplayState assigns it before it calls this method.
    if (GetWindowInfo().resizable && fDisplayState != KFWindoidStateMaximized && fResizer)
        TKFNodePart::InsertChild(fResizer, this);
    FitToChildren(true);
}

// ---- content and fitting

void TKFWindoidPart::SetContentNode(TKFLeafPart* part)
{
    if (part) {
        // A second content is refused silently, as is a leaf that is no node. To exchange the
        // content, call this with null first, which takes the old one out.
        if (!part->IsNodePart() || fContent)
            return;
        TKFNodePart::AddChild(part);
        part->SetPosition(TKRPoint(0, 0), true, true);
        fContent = static_cast<TKFNodePart*>(part);
        return;
    }
    if (fContent && fContent->GetParentLeafPtr() == this) {
        TKFNodePart::RemoveChild(fContent);
        fContent = nullptr;
    }
}

void TKFWindoidPart::KeepContentSizeAboveZero()
{
    TKFLeafPart* const parts[] = {fContent, fController.Get()};
    for (TKFLeafPart* part : parts) {
        if (!part)
            continue;
        TKRRect rect;
        part->GetBoundsInParent(rect);
        // An inside out rectangle is closed at its left or top edge: a span from 50 to 30 becomes
        // 50 to 50, an empty width.
        if (rect.right >= rect.left && rect.bottom >= rect.top)
            continue;
        rect.right = std::max(rect.left, rect.right);
        rect.bottom = std::max(rect.top, rect.bottom);
        part->SetBounds(rect, true, false);
    }
}

void TKFWindoidPart::FitToChildren(bool relayoutAdornments)
{
    KeepContentSizeAboveZero();
    // The controller lies over the content: one that kept a size the content left (a
    // section sized round its header) held the windoid at it until the next load.
    if (fContent && fController && fController.Get() != static_cast<TKFLeafPart*>(fContent.Get())) {
        TKRRect content, controller;
        fContent->GetBoundsInParent(content);
        fController->GetBoundsInParent(controller);
        if (content != controller)
            fController->SetBounds(content, true, false);
    }
    // This is the windoid's own list; GetChildren would answer with the content's.
    TKRCountedPtrArray<TKFLeafPart>& own = GetOwnChildren();
    TKRRect local;
    GetLocalBounds(local);
    if (relayoutAdornments)
        for (uint32_t i = own.GetCount(); i-- > 0;)
            if (own[i] != fContent.Get())
                own[i]->ParentBoundsChanged(local, local, true);

    // Starts inside out, so that the first child replaces all four values.
    TKRRect united(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                   static_cast<int32_t>(0x80000000));
    for (uint32_t i = 0; i < own.GetCount(); ++i) {
        TKRRect child;
        ScreenRectOf(own[i], child);
        united.left = std::min(united.left, child.left);
        united.top = std::min(united.top, child.top);
        united.right = std::max(united.right, child.right);
        united.bottom = std::max(united.bottom, child.bottom);
    }
    if (!own.GetCount())
        return;
    TKRRect window;
    ScreenRectOf(this, window);
    // Once the windoid encloses its children exactly there is nothing to move, so a second call in
    // a row stops here.
    if (united == window)
        return;
    // Children shift one way and the windoid the other, so they stay put on the screen. With the
    // windoid at 100, 100, 300, 200 and a title bar reaching up to 80, the union is 100, 80, 300,
    // 200 and delta is 0, 20: the children move down by 20 and the windoid's top goes up to 80.
    const TKRPoint delta(window.left - united.left, window.top - united.top);
    if (delta.x || delta.y)
        for (uint32_t i = 0; i < own.GetCount(); ++i)
            own[i]->MoveBy(delta, true, false);

    TKRRect bounds = united;
    if (TKFLeafPart* parent = GetParentLeafPtr())
        parent->ScreenToLocalRect(bounds);
    else {
        // Without a parent the union moves the windoid from where it is now.
        TKRRect inParent;
        GetBoundsInParent(inParent);
        bounds = TKRRect(
            inParent.left + united.left - window.left, inParent.top + united.top - window.top,
            inParent.left + united.right - window.left, inParent.top + united.bottom - window.top);
    }
    // The window's own limits must not bend the union.
    const TKRRect limits = GetWindowInfo().resizeLimits;
    // The limits are opened for one call and then put back. That call is the base's SetBounds, not
    // this class's, which would resize content and controller again after they have been placed.
    TKFBaseWindow::SetResizeLimits(TKRRect(20, 20, 0x7FFF, 0x7FFF));
    TKFBaseWindow::SetBounds(bounds, true, false);
    TKFBaseWindow::SetResizeLimits(limits);
}

// ---- the child list

void TKFWindoidPart::AddChild(TKFLeafPart* part)
{
    if (fContent)
        fContent->AddChild(part);
    else
        TKFNodePart::AddChild(part);
}

void TKFWindoidPart::InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart)
{
    // A caller that names the windoid as afterPart means the back of the list; the content expects
    // its own address for that.
    if (fContent)
        fContent->InsertChild(part, afterPart == this ? fContent.Get() : afterPart);
    else
        TKFNodePart::InsertChild(part, afterPart);
}

void TKFWindoidPart::RemoveChild(TKFLeafPart* part)
{
    if (fContent)
        fContent->RemoveChild(part);
    TKFNodePart::RemoveChild(part);
}

TKRCountedPtrArray<TKFLeafPart>& TKFWindoidPart::GetChildren()
{
    return fContent ? fContent->GetChildren() : TKFNodePart::GetChildren();
}

// ---- other node and part operations

bool TKFWindoidPart::FollowsChildrenSize() { return false; }

bool TKFWindoidPart::ContainsPoint(const TKRPoint& localPoint)
{
    if (!TKFBaseWindow::ContainsPoint(localPoint))
        return false;
    TKRRect client;
    GetClientRect(client);
    ScreenToLocalRect(client);
    if (client.Contains(localPoint))
        return true;
    // Outside the client rectangle the bounds are not enough: they enclose the union of the
    // children, gaps included. There a point counts when a visible child other than the content
    // claims it, so a click in a gap is not the windoid's.
    TKRPoint root = localPoint;
    LocalToRootPoint(root);
    TKRCountedPtrArray<TKFLeafPart>& own = GetOwnChildren();
    for (uint32_t i = own.GetCount(); i-- > 0;) {
        TKFLeafPart* child = own[i];
        if (child == fContent.Get() || !child->IsVisible())
            continue;
        TKRPoint point = root;
        child->RootToLocalPoint(point);
        if (child->ContainsPoint(point))
            return true;
    }
    return false;
}

void TKFWindoidPart::ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                    bool invalidate)
{
    // The content goes first because an adornment such as the frame places itself by the client
    // rectangle, which is the content's. FitToChildren comes last and takes in whatever they
    // changed.
    if (fContent)
        fContent->ParentBoundsChanged(oldBounds, newBounds, invalidate);
    TKRCountedPtrArray<TKFLeafPart>& own = GetOwnChildren();
    for (uint32_t i = own.GetCount(); i-- > 0;)
        if (own[i] != fContent.Get())
            own[i]->ParentBoundsChanged(oldBounds, newBounds, invalidate);
    FitToChildren(false);
}

void TKFWindoidPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect before;
    GetBoundsInParent(before);
    TKFBaseWindow::SetBounds(bounds, invalidate, notify);
    TKRRect after;
    GetBoundsInParent(after);
    // Recorded in the normal state alone, so that a maximized or minimized size does not overwrite
    // the placement to return to.
    if (fDisplayState == KFWindoidStateNormal)
        GetClientRect(fNormalBounds);
    if (notify)
        return;
    // Without notification the base part leaves the children alone: content and
    // controller follow their constraints here.
    const TKRRect oldLocal(0, 0, before.right - before.left, before.bottom - before.top);
    const TKRRect newLocal(0, 0, after.right - after.left, after.bottom - after.top);
    TKFLeafPart* followers[] = {fContent.Get(), fController.Get()};
    for (TKFLeafPart* part : followers) {
        if (!part)
            continue;
        TKRRect rect;
        part->GetBoundsInParent(rect);
        part->ResizeForParentChange(rect, oldLocal, newLocal);
        rect.right = std::max(rect.left, rect.right);
        rect.bottom = std::max(rect.top, rect.bottom);
        part->SetBounds(rect, invalidate, false);
    }
}

void TKFWindoidPart::SwapOrientation()
{
    TKFBaseWindow::SwapOrientation();
    LayoutAdornments();
}

void TKFWindoidPart::SetLayerPart(TKFNodePart* layer) { fLayer = layer; }

void TKFWindoidPart::SetBoundsFromLayout(const TKRRect& rootRect)
{
    SetBoundsInRoot(rootRect, true, true);
}

// ---- the base window's operations

int32_t TKFWindoidPart::GetContentOriginH()
{
    // The offset is negated: a background corner at -6 gives an origin of 6.
    return fCurrentBackground ? -fCurrentBackground->GetTopLeftOffset().x : 0;
}

int32_t TKFWindoidPart::GetContentOriginV()
{
    return fCurrentBackground ? -fCurrentBackground->GetTopLeftOffset().y : 0;
}

void TKFWindoidPart::GetContentPartRef(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(fContent.Get());
}

TKFLeafPart* TKFWindoidPart::GetContentPartRaw() { return fContent.Get(); }

bool TKFWindoidPart::IsDocumentWindow() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::ActsAsDocumentWindow() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::IsDocumentKind() { return fKind == KFWindoidKindDocument; }
bool TKFWindoidPart::MayClose() { return fKind == KFWindoidKindDocument; }

void TKFWindoidPart::SetName(const TKRString& name)
{
    TKFBaseWindow::SetName(name);
    // The title bar is gone after Disconnect, while a name can still be set.
    if (!fTitleBar)
        return;
    fTitleBar->SetTitleShown(true);
    fTitleBar->UpdateLayout();
    fTitleBar->Invalidate();
}

void TKFWindoidPart::SetWindowInfo(const TKRWindowInfo& info)
{
    TKFBaseWindow::SetWindowInfo(info);
}

// No desktop window holds a windoid without a parent (the extractor's, a test's): its
// local and screen coordinates are then one, and the base's centring would move it by
// the centred place again at every call, at every load of a record that centres.
void TKFWindoidPart::Center(bool horizontally, bool vertically)
{
    if (GetParentLeafPtr()) {
        TKFBaseWindow::Center(horizontally, vertically);
        return;
    }
    TKRRect window;
    GetBoundsInParent(window);
    TKRRect area;
    GetAvailableScreenArea(area);
    TKRPoint topLeft(window.left, window.top);
    // An area from 0 to 1000 and a window 300 wide give 0 + 700 / 2 = 350. A window wider than the
    // area starts to the left of it.
    if (horizontally)
        topLeft.x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
    if (vertically)
        topLeft.y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
    SetPosition(topLeft, false, false);
}

void TKFWindoidPart::GetClientRectOf(TKRRect& rect)
{
    // The preferences keep the normal placement of a maximized or minimized windoid.
    if (fNormalBounds.right >= fNormalBounds.left && fNormalBounds.bottom >= fNormalBounds.top)
        rect = fNormalBounds;
    else
        GetClientRect(rect);
}

void TKFWindoidPart::OpenWindow() {}

// ---- kinds and display states

void TKFWindoidPart::SetKind(int32_t kind)
{
    if (kind == fKind)
        return;
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        // RemoveWindoid needs the old kind and AddWindoid the new one, so fKind changes between
        // the two calls.
        if (fKind != KFWindoidKindNone)
            desktop->RemoveWindoid(fKind, this);
        fKind = kind;
        desktop->AddWindoid(kind, this);
    }
    if (fAdornmentLayout)
        LayoutAdornments();
    SetHighlighted(fKind == KFWindoidKindDocument);
    switch (fKind) {
    // The docked kind and KFWindoidKindNone fall to the default and keep the setting the windoid
    // came with.
    case KFWindoidKindDecoration:
    case KFWindoidKindMenu:
        SetKeepsOnScreen(false);
        break;
    case KFWindoidKindTool:
    case KFWindoidKindDocument:
    case KFWindoidKindFloating:
    case KFWindoidKindDialog:
        SetKeepsOnScreen(true);
        break;
    default:
        break;
    }
}

void TKFWindoidPart::SetDisplayState(int32_t state)
{
    if (state == fDisplayState)
        return;
    // Saved before an Enter method runs, since those change limits, background and bounds. Going
    // from maximized to minimized saves nothing, so the last normal placement survives both.
    if (fDisplayState == KFWindoidStateNormal) {
        fSavedResizeLimits = GetWindowInfo().resizeLimits;
        GetClientRect(fNormalBounds);
    }
    // The docked state has no Enter method: AttachToDesktop sets the record's flag and has the
    // desktop apply its layout.
    if (state == KFWindoidStateNormal)
        EnterNormalState();
    else if (state == KFWindoidStateMaximized)
        EnterMaximizedState();
    else if (state == KFWindoidStateMinimized)
        EnterMinimizedState();
    fDisplayState = state;
    if (fAdornmentLayout)
        LayoutAdornments();
}

void TKFWindoidPart::EnterNormalState()
{
    ClearDockedFlag();
    ApplyStateBackground(KFWindoidStateNormal);
    // The limits go back before the bounds, because the base applies them while bounds are set.
    // ApplyStateBackground has already made the state normal, so SetBounds records fNormalBounds
    // afresh on the way.
    TKFBaseWindow::SetResizeLimits(fSavedResizeLimits);
    if (fNormalBounds.right >= fNormalBounds.left && fNormalBounds.bottom >= fNormalBounds.top)
        SetPlatformBounds(fNormalBounds, true, true);
    LayoutAdornments();
    // A document that counts as shown in the current room is shown whatever
    // fShownBeforeStateChange says; for the rest that field decides.
    if (ActsAsDocumentWindow() && WasShownInRoom(KFGetCurrentRoom())) {
        Show(true, true);
        return;
    }
    if ((fShownBeforeStateChange != 0) != IsShown())
        Show(fShownBeforeStateChange != 0, true);
}

void TKFWindoidPart::ClearDockedFlag()
{
    TKRWindowInfo info = GetWindowInfo();
    if (!info.docked)
        return;
    info.docked = 0;
    TKFBaseWindow::SetWindowInfo(info);
}

void TKFWindoidPart::EnterMaximizedState()
{
    ClearDockedFlag();
    TKRRect area;
    KFGetDocumentArea(area, GetWindowInfo().kind);
    // Comes before the bounds: a new background can change the margins between windoid and
    // content, and SetPlatformBounds measures those margins.
    ApplyStateBackground(KFWindoidStateMaximized);
    SetPlatformBounds(area, true, true);
}

void TKFWindoidPart::EnterMinimizedState()
{
    ClearDockedFlag();
    TKRRect bounds;
    GetBoundsInParent(bounds);
    // Here the outer bounds, not the content's, become 64 by 64 with the top left corner kept:
    // 200, 100 gives 200, 100, 264, 164. The limits are opened first, or a larger minimum size
    // would win over the 64.
    bounds.right = bounds.left + 64;
    bounds.bottom = bounds.top + 64;
    ApplyStateBackground(KFWindoidStateMinimized);
    TKFBaseWindow::SetResizeLimits(kOpenResizeLimits);
    SetBounds(bounds, true, true);
}

void TKFWindoidPart::ApplyStateBackground(int32_t state)
{
    // Kept because fDisplayState is overwritten at the end, while the shadow may depend on the
    // state being left.
    const int32_t previous = fDisplayState;
    if (state >= 0 && state < 4) {
        TKRCountedPtr<TKFScalableImage>& image = fBackgrounds[state];
        // Only the normal state has shown a background so far; the other ids are kept
        // for writing.
        const uint16_t id = state == KFWindoidStateNormal ? fBackgroundIDs[state] : 0;
        // An ID of 0 stands for no background. An image that already has the wanted resource ID is
        // kept, so coming back to a state does not load it again.
        if (!id) {
            image = nullptr;
        } else if (!image || image->GetResourceID() != static_cast<int16_t>(id)) {
            TKFScalableImage::Create(image);
            if (!image)
                KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineNoBackground);
            image->LoadFromResource(static_cast<int16_t>(id));
        }
        fCurrentBackground = image;
    } else {
        fCurrentBackground = nullptr;
    }
    if (fController) {
        // The controller answers by filling in this record, which lives on the stack and is gone
        // when the block ends, so its address must not be kept. content is where the content goes;
        // the difference between before and after is how far the windoid's edges move.
        KFFrameChangeRecord record{fCurrentBackground.Get(), TKRRect(), TKRRect(), TKRRect()};
        fController->HandleMessage(KFPartMessageFrameImageChange, this,
                                   reinterpret_cast<intptr_t>(&record));
        if (fContent) {
            fContent->SetBounds(record.content, true, false);
            KeepContentSizeAboveZero();
        }
        if (record.after != record.before) {
            // Content and controller lose their constraints while the bounds change, so that
            // neither stretches with the windoid, and get the four sides back afterwards.
            TKFLeafPart* followers[] = {fContent.Get(), fController.Get()};
            for (TKFLeafPart* part : followers)
                if (part)
                    part->SetConstraints(TKFConstraints());
            TKRRect bounds;
            GetBoundsInParent(bounds);
            const TKRPoint shift(record.after.left - record.before.left,
                                 record.after.top - record.before.top);
            // With before at 10, 20, 210, 120 and after at 4, 0, 216, 126 the shift is -6, -20.
            // The windoid's left and top move out by 6 and 20, its right and bottom by 6 each, and
            // content and controller move by 6, 20 inside it, so on the screen they stay where
            // they were.
            if (shift.x || shift.y) {
                for (TKFLeafPart* part : followers)
                    if (part)
                        part->MoveBy(TKRPoint(-shift.x, -shift.y), true, false);
                bounds.left += shift.x;
                bounds.top += shift.y;
            }
            bounds.right += record.after.right - record.before.right;
            bounds.bottom += record.after.bottom - record.before.bottom;
            TKFBaseWindow::SetBounds(bounds, true, false);
            for (TKFLeafPart* part : followers)
                if (part)
                    part->SetConstraints(FourSided());
        }
    }
    if ((previous == KFWindoidStateDocked || state == KFWindoidStateDocked) && fShadow)
        fShadow->InvalidateCache();
    fDisplayState = state;
}

// ---- IKFWindow

void TKFWindoidPart::BringToFront()
{
    if (IsClosing())
        return;
    TKFLeafPart* parent = GetParentLeafPtr();
    if (parent && parent->IsNodePart())
        static_cast<TKFNodePart*>(parent)->MoveChildToFront(this, true);
}

void TKFWindoidPart::GetClientRect(TKRRect& rect)
{
    if (fContent) {
        fContent->GetBoundsInParent(rect);
        LocalToScreenRect(rect);
        return;
    }
    GetLocalBounds(rect);
    LocalToScreenRect(rect);
}

void TKFWindoidPart::SetPlatformBounds(const TKRRect& rect, bool invalidate, bool notify)
{
    TKRRect wanted = rect;
    // Here an inside out rectangle closes at its right or bottom edge, the opposite of
    // KeepContentSizeAboveZero.
    if (wanted.right < wanted.left)
        wanted.left = wanted.right;
    if (wanted.bottom < wanted.top)
        wanted.top = wanted.bottom;
    TKRRect bounds = wanted;
    if (fContent) {
        // The rectangle asked for is the content's, in screen coordinates, so the present margins
        // are added round it. With the windoid at 100, 80, 300, 200 and the content at 100, 100,
        // 300, 200, a wanted 0, 0, 400, 300 gives 0, -20, 400, 300.
        TKRRect window, content;
        ScreenRectOf(this, window);
        ScreenRectOf(fContent, content);
        bounds =
            TKRRect(window.left + wanted.left - content.left, window.top + wanted.top - content.top,
                    window.right + wanted.right - content.right,
                    window.bottom + wanted.bottom - content.bottom);
    }
    if (TKFLeafPart* parent = GetParentLeafPtr())
        parent->ScreenToLocalRect(bounds);
    SetBounds(bounds, invalidate, notify);
}

KRErr TKFWindoidPart::AddContentPart(IKFPart* part)
{
    AddContentPart(TKFLeafPart::FromPart(part), true);
    return KRNoErr;
}

KRErr TKFWindoidPart::GetSideBarPart(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtrOut<IKFPart>(&out).Assign(fSideBar ? fSideBar->AsPart() : nullptr);
    return KRNoErr;
}

KRErr TKFWindoidPart::GetTitleBarPart(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtrOut<IKFPart>(&out).Assign(fTitleBar ? fTitleBar->AsPart() : nullptr);
    return KRNoErr;
}

IKFPart* TKFWindoidPart::AsPartAgain() { return fContent ? fContent->AsPart() : nullptr; }

void TKFWindoidPart::DetachAdornments()
{
    if (!fShadow)
        return;
    fShadow->Invalidate();
    fShadow->InvalidateCache();
}

// ---- the responder side

void TKFWindoidPart::Disconnect()
{
    // The leaf goes first, while the base is still connected. This method drops the adornments but
    // not content and controller, hence the null tests on the adornments elsewhere.
    LeaveLayoutLeaf();
    TKFBaseWindow::Disconnect();
    fLayer = nullptr;
    fCurrentBackground = nullptr;
    fTitleBar = nullptr;
    fSideBar = nullptr;
    fResizer = nullptr;
    fFrame = nullptr;
    fShadow = nullptr;
}

// ---- the stream side

void TKFWindoidPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (!fReadStarted) {
        // What the class starts with, before the record says otherwise.
        fReadStarted = 1;
        fReadingOwnParts = 1;
        fClassContentMoveMode = fContentMoveMode;
    }
    switch (key) {
    // Reading a kind sets the four adornment flags to that kind's defaults, so it has to come
    // before the HTtl, HSdb, HFrm and HShd tokens, which override single flags. WriteTokens keeps
    // that order.
    case KFCode("WnLy"):
        fKind = KFWindoidCodeToKind(KRReadTokenKey(stream));
        ResetAdornmentOptions();
        return;
    case KFCode("WinL"):
        fKind = KFWindoidCodeToKind(static_cast<uint32_t>(KRReadTokenLong(stream)));
        ResetAdornmentOptions();
        return;
    case KFCode("WinT"): {
        // The older numbering had no decoration kind and no dock kind.
        int32_t kind = static_cast<int32_t>(KRReadTokenULong(stream)) + 1;
        // The old 0 and 1 become 1 and 2; the old 2 becomes 3 and is raised to 4, past the dock
        // row. The old 4 ends at 6, the last row.
        if (kind >= 3)
            ++kind;
        fKind = kind;
        ResetAdornmentOptions();
        return;
    }
    case KFCode("NorB"):
        fBackgroundIDs[0] = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("MaxB"):
        fBackgroundIDs[1] = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("MinB"):
        fBackgroundIDs[2] = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("DokB"):
        fBackgroundIDs[3] = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("CanD"):
        fDockOptions = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("OptB"): {
        const bool optimized = KRReadTokenBool(stream);
        if (fShadow)
            fShadow->SetOptimizedBlur(optimized);
        return;
    }
    case KFCode("WVrs"):
        fStreamVersion = KRReadTokenLong(stream);
        return;
    case KFCode("Ador"):
        fAdornmentLayout = static_cast<uint16_t>(KRReadTokenShort(stream));
        return;
    case KFCode("Cont"):
        fContentID = KRReadTokenLong(stream);
        return;
    case KFCode("Cntr"):
        fControllerID = KRReadTokenLong(stream);
        return;
    case KFCode("HTtl"):
        // The flags are set directly and not through SetHasTitleBar and its like, so that reading
        // triggers no layout.
        fHasTitleBar = KRReadTokenBool(stream);
        return;
    case KFCode("HSdb"):
        fHasSideBar = KRReadTokenBool(stream);
        return;
    case KFCode("HFrm"):
        fHasFrame = KRReadTokenBool(stream);
        return;
    case KFCode("HShd"):
        fHasShadow = KRReadTokenBool(stream);
        return;
    case KFCode("ACMv"):
        fContentMoveMode = KRReadTokenULong(stream);
        return;
    case KFCode("BnID"):
        fLayoutBinID = KRReadTokenKey(stream);
        return;
    default:
        TKFBaseWindow::ReadToken(key, stream);
    }
}

void TKFWindoidPart::WriteTokens(TKRiostream& stream)
{
    TKFBaseWindow::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("WnLy"), KFWindoidKindToCode(fKind));
    const uint32_t backgroundKeys[] = {KFCode("NorB"), KFCode("MaxB"), KFCode("MinB"),
                                       KFCode("DokB")};
    for (int32_t i = 0; i < 4; ++i)
        if (fBackgroundIDs[i])
            KRWriteShortToken(stream, backgroundKeys[i], static_cast<int16_t>(fBackgroundIDs[i]));
    KRWriteShortToken(stream, KFCode("CanD"), static_cast<int16_t>(fDockOptions));
    if (fShadow)
        KRWriteBoolToken(stream, KFCode("OptB"), fShadow->GetOptimizedBlur());
    KRWriteLongToken(stream, KFCode("WVrs"), 1);
    KRWriteShortToken(stream, KFCode("Ador"), static_cast<int16_t>(fAdornmentLayout));
    if (fContent)
        KRWriteLongToken(stream, KFCode("Cont"), fContent->GetPartID());
    if (fController)
        KRWriteLongToken(stream, KFCode("Cntr"), fController->GetPartID());
    // A flag is written when it departs from its kind's default, to match the reset in ReadToken.
    // A floating windoid starts with title bar and shadow: with just its title bar turned off, a
    // single HTtl token holding false is written.
    const KindRow* row = RowOf(fKind);
    const uint8_t defaults[] = {row ? row->titleBar : uint8_t(0), row ? row->sideBar : uint8_t(0),
                                row ? row->frame : uint8_t(0), row ? row->shadow : uint8_t(0)};
    const uint8_t options[] = {fHasTitleBar, fHasSideBar, fHasFrame, fHasShadow};
    const uint32_t optionKeys[] = {KFCode("HTtl"), KFCode("HSdb"), KFCode("HFrm"), KFCode("HShd")};
    for (int32_t i = 0; i < 4; ++i)
        if ((options[i] != 0) != (defaults[i] != 0))
            KRWriteBoolToken(stream, optionKeys[i], options[i] != 0);
    // Also a 1 read into a class that starts elsewhere (the toolbar drawer's 0).
    if (fContentMoveMode != 1 || fClassContentMoveMode != 1)
        KRWriteULongToken(stream, KFCode("ACMv"), fContentMoveMode);
    if (fLayoutBinID)
        KRWriteKeyToken(stream, KFCode("BnID"), fLayoutBinID);
}
