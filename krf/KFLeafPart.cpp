/*
 * Implements the common behaviour of a part in the window tree: place, visibility, drawing, mouse
 * input, focus and stored form. Each part holds its position relative to its parent, and
 * coordinate conversions, window lookups and visibility are answered by climbing the parent links.
 * Changes of bounds or shown state reset a cached visible rectangle and mark the window's regions
 * stale; the next region request makes the window refresh them. Mouse and drawing calls consult an
 * optional delegate before, or instead of, the part's own hooks. Reading and writing go through
 * keyed tokens, and unknown keys are kept and written back.
 */
#include "KFLeafPart.h"

#include <memory>

#include "KFBehavior.h"
#include "KFContextualMenuAction.h"
#include "KFDropArea.h"
#include "KFMenu.h"
#include "KFNodePart.h"
#include "KFWebLink.h"
#include "KFWindow.h"
#include "KRCursor.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRRegion.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "KRToken.h"
#include "KRTokenValues.h"

namespace {

// The lines the leaf part's errors name.
enum : int32_t {
    kLineQueryNoInterfaceID = 973,
    kLineQueryNoOut = 974,
    kLineQueryRequiredMissing = 985,
    kLineStoredClassName = 1138,
    kLineSetStoredClassName = 1148,
    kLineVisibleRectList = 2285,
    kLineDrawRegion = 2331,
    kLineClipRegion = 2332,
};

[[noreturn]] void Raise(KRErr code, int32_t line) { KRThrow(code, KFLeafPartSourcePath, line); }

// A new object; a failed allocation is raised with code and the line of this module.
template <class T, class... Args> T* NewOrRaise(KRErr code, int32_t line, Args&&... args)
{
    // Only an out-of-memory TKRException is translated, and the caller picks the code it becomes:
    // GetVisibleRectList asks for KRErrBadParameter, so its callers do not see KRErrOutOfMemory
    // for the list object. Other exceptions, including those of T's constructor, pass through
    // unchanged.
    try {
        return new T(static_cast<Args&&>(args)...);
    } catch (const TKRException& e) {
        if (e.GetCode() == KRErrOutOfMemory)
            Raise(code, line);
        throw;
    }
}

// Help and tool-tip texts: from the current chain, or from the recorded file the part
// was loaded from, reopened for the read and closed again when it was not open.
bool ReadPartString(int32_t fileReference, int32_t listID, int32_t index, TKRString& text)
{
    const int16_t id = static_cast<int16_t>(listID);
    // A reference of -1 means no file was recorded for the part, so the text comes from the
    // resource files current at the time of the call.
    if (fileReference == -1)
        return KRGetIndexedStringCurrent(text, id, index) == KRNoErr;
    bool wasOpen = false;
    TKRResourceFile* file = KRReopenRecordedFile(static_cast<uint32_t>(fileReference), wasOpen);
    if (!file)
        return false;
    const KRErr result = file->GetIndexedString(text, id, index, true);
    // Only a file this call had to open is closed; one that was open already is still in use
    // elsewhere.
    if (!wasOpen)
        delete file;
    return result == KRNoErr;
}

// A zero-width or zero-height rectangle is valid; only an inverted one is not. The
// visible-rectangle cache depends on this, since an inverted rectangle there means "not computed
// yet" while an empty one is a real answer.
bool IsValid(const TKRRect& r) { return r.left <= r.right && r.top <= r.bottom; }

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// The stripes uncovered or newly covered along the right and the bottom edge when the
// bounds change from o to n with the top-left corner kept.
void EdgeStripes(const TKRRect& o, const TKRRect& n, TKRRect& right, TKRRect& bottom)
{
    // Both stripes reach to the larger extent, so they overlap in the corner. From (0, 0, 100, 50)
    // to (0, 0, 120, 40) the right stripe is (100, 0, 120, 50) and the bottom one (0, 40, 120,
    // 50). An unchanged edge leaves its stripe empty.
    right.SetEmpty();
    bottom.SetEmpty();
    if (o.right != n.right)
        right =
            TKRRect(Min(o.right, n.right), o.top, Max(o.right, n.right), Max(o.bottom, n.bottom));
    if (o.bottom != n.bottom)
        bottom = TKRRect(o.left, Min(o.bottom, n.bottom), Max(o.right, n.right),
                         Max(o.bottom, n.bottom));
}

TKRCountedPtr<TKFLeafPart>& MouseOverCell()
{
    // The cell is counted, so the part under the mouse stays alive until another part or null is
    // stored. Disconnect empties it for a part that leaves the tree.
    static TKRCountedPtr<TKFLeafPart> part;
    return part;
}

void AppendRect(const TKRRect* rect, void* userValue)
{
    // userValue must be the TKRArray<TKRRect> being filled. A failed append ends the walk over the
    // region by an exception, so the caller has to free a list it allocated.
    auto* list = static_cast<TKRArray<TKRRect>*>(userValue);
    if (!list->Append(*rect))
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

// ---- the delegate's hooks: nothing until a delegate overrides them

IKFPartDelegate::~IKFPartDelegate() {}
void IKFPartDelegate::PartWasRead(TKFLeafPart*) {}
void IKFPartDelegate::BoundsChanged(TKFLeafPart*, const TKRRect&, const TKRRect&, bool) {}
bool IKFPartDelegate::ReadToken(TKFLeafPart*, uint32_t, TKRiostream&) { return false; }
TKRPlatformWindow* IKFPartDelegate::GetPlatformWindow(TKFLeafPart*) { return nullptr; }
void IKFPartDelegate::WindowActivated(TKFLeafPart*, bool) {}
void IKFPartDelegate::Draw(TKFLeafPart*, IKRGraphicContext*, const TKRRect&) {}
bool IKFPartDelegate::HasCursorAt(TKFLeafPart*, const TKRPoint&, TKRPlatformEvent*)
{
    return false;
}
TKFFlagPair IKFPartDelegate::MouseDown(TKFLeafPart*, const TKRPoint&, TKRPlatformEvent*)
{
    return TKFFlagPair();
}
void IKFPartDelegate::MouseExited(TKFLeafPart*, TKRPlatformEvent*) {}
bool IKFPartDelegate::ContextClick(TKFLeafPart*, const TKRPoint&, TKRPlatformEvent*)
{
    return false;
}
bool IKFPartDelegate::MiddleClick(TKFLeafPart*, const TKRPoint&, TKRPlatformEvent*)
{
    return false;
}
bool IKFPartDelegate::MouseWheel(TKFLeafPart*, const TKRPoint&, const TKRPoint&, int16_t)
{
    return false;
}
void IKFPartDelegate::DetachedFromWindow(TKFLeafPart*) {}

// ---- construction and destruction

TKFLeafPart::TKFLeafPart() : TKFLeafPart(0, TKFPartInfo(), TKRPoint(0, 0), TKRPoint(0, 0)) {}

TKFLeafPart::TKFLeafPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                         const TKRPoint& size)
    : fPartSize(0, 0), fPartPosition(0, 0), fVisibleRectCache(0, 0, 0, 0), fDrawRegion(nullptr),
      fClipRegion(nullptr), fKeepsRegions(1), fWantsMouseMoved(0), fCoverMode(0), fIsStatic(0),
      fLocalStorageKey(nullptr), fPartVersion(0), fAltSize(nullptr), fAltPosition(nullptr),
      fWebLink(nullptr), fPartID(0), fStoredClassName(nullptr), fExtensionCode(0),
      fDelegate(nullptr), fIsPersistent(1), fConstraintDeficit(0, 0), fMenuIsFrameworkDrawn(1),
      fSourceFileRef(-1), fIsRegistered(0)
{
    // The initialiser list has already set the owned pointers to null. The shared function then
    // gives the fields their starting values.
    KFInitLeafPart(*this, partID, info, position, size);
}

void KFInitLeafPart(TKFLeafPart& part, int32_t partID, const TKFPartInfo& info,
                    const TKRPoint& position, const TKRPoint& size)
{
    // For a part under construction only: the owned pointers are overwritten without being freed
    // and a fresh local storage key is taken, so a second run on a used part would leak its
    // regions, class name and key.
    part.fParent = nullptr;
    part.fPartInfo = info;
    part.fPartID = partID;
    part.fPartPosition = position;
    part.fPartSize = size;
    part.fStoredClassName = nullptr;
    part.fDrawRegion = nullptr;
    part.fClipRegion = nullptr;
    part.fKeepsRegions = 1;
    part.fWantsMouseMoved = 0;
    part.fCoverMode = 0;
    part.fIsPersistent = 1;
    part.fSourceFileRef = -1;
    part.fMenuIsFrameworkDrawn = 1;
    // The zero rectangle from the constructor would count as a computed, empty visible area. The
    // union-start rectangle is inverted, which makes the first GetVisibleRectInRoot work it out.
    part.fVisibleRectCache.SetUnionStart();
    part.fLocalStorageKey = KRNewLocalStorageKey();
    KRSetLocalStorageValue(part.fLocalStorageKey, nullptr);
    part.fIsStatic = 0;
    part.SetAcceptsFirstResponder(false);
    part.fExtensionCode = 0;
    part.fDelegate = nullptr;
    part.fPartVersion = 0;
    part.fConstraintDeficit = TKRPoint(0, 0);
    // When this standard style exists it replaces the text style that came with info; a caller who
    // wants another style has to assign it after construction.
    if (const TKRTextStyle* standard = KRGetStandardTextStyle(2))
        part.fPartInfo.textStyle = *standard;
    part.fIsRegistered = 0;
}

void TKFLeafPart::Create(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).AdoptNew(new TKFLeafPart);
}

TKFLeafPart::~TKFLeafPart()
{
    KRFreeLocalStorageKey(fLocalStorageKey);
    fLocalStorageKey = nullptr;
    fDelegate = nullptr;
    FreeRegions();
    delete fStoredClassName;
    fStoredClassName = nullptr;
    fParent = nullptr;
    delete fWebLink;
    fWebLink = nullptr;
    delete fAltSize;
    fAltSize = nullptr;
    delete fAltPosition;
    fAltPosition = nullptr;
    // Drop areas that outlive the part must not reach back into it.
    for (uint32_t i = 0; i < fDropAreas.GetCount(); ++i)
        fDropAreas[i]->ClearOwnerPart();
    fDropAreas.SetCount(0);
}

// ---- counting

const KRInterfaceId g_KFPartInterfaceID =
    KRMakeInterfaceId(0x5A1D0C3E, 0x7B42, 0x4F6A, 0x9C, 0x1E, 0x3D, 0x8B, 0x2A, 0x6F, 0x4E, 0x10);

KRErr TKFLeafPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // The slot must be a TKRCountedPtr<IKFPart>, and the assignment to it takes the reference. A
    // null slot goes on to the base class together with the ids not known here.
    if (id == g_KFPartInterfaceID && slot) {
        *static_cast<TKRCountedPtr<IKFPart>*>(slot) = AsPart();
        return KRNoErr;
    }
    return TKRSMPCountedObject::QueryInterface(id, slot);
}

uint32_t TKFLeafPart::AddRef() { return TKRSMPCountedObject::AddRef(); }

uint32_t TKFLeafPart::Release()
{
    // A part marked static is not destroyed by its references: releasing leaves the count alone,
    // while AddRef still raises it.
    if (fIsStatic)
        return TKRSMPCountedObject::GetRefCount();
    return TKRSMPCountedObject::Release();
}

// ---- identity

const char TKFLeafPart::kClassName[] = "TKFLeafPart";

const char* TKFLeafPart::GetClassName() { return kClassName; }

const TKRString255& TKFLeafPart::GetStoredClassName()
{
    // Made on first demand from the class's own name. Once a name is stored, by this call or by
    // SetStoredClassName, later calls return that one.
    if (!fStoredClassName)
        fStoredClassName = NewOrRaise<TKRString255>(KRErrOutOfMemory, kLineStoredClassName,
                                                    static_cast<const char*>(GetClassName()));
    return *fStoredClassName;
}

void TKFLeafPart::SetStoredClassName(const TKRString& name)
{
    if (!fStoredClassName)
        fStoredClassName = NewOrRaise<TKRString255>(KRErrOutOfMemory, kLineSetStoredClassName);
    *fStoredClassName = name;
}

void TKFLeafPart::SetResourceID(int32_t fileReference) { fSourceFileRef = fileReference; }

int32_t TKFLeafPart::GetPartID() { return fPartID; }

void TKFLeafPart::SetPartID(int32_t partID) { fPartID = partID; }

void TKFLeafPart::SetIdentifier(int32_t partID) { SetPartID(partID); }

uint32_t TKFLeafPart::GetTag() { return static_cast<uint32_t>(GetPartID()); }

// ---- the tree

void TKFLeafPart::SetParent(TKFLeafPart* parent)
{
    fParent = parent;
    // The responder link follows the parent, so messages a part does not handle climb the same
    // path as the tree. Null clears both links.
    SetNextResponder(parent ? parent->AsResponder() : static_cast<TKFResponder*>(nullptr));
}

TKFResponder* TKFLeafPart::GetNextResponderPtr()
{
    // An explicitly set next responder wins; the parent is only the fallback.
    if (TKFResponder* own = TKFActionResponder::GetNextResponderPtr())
        return own;
    return fParent ? fParent->AsResponder() : nullptr;
}

void TKFLeafPart::GetNextResponder(TKRCountedPtr<TKFResponder>& out)
{
    TKRCountedPtrOut<TKFResponder>(&out).Assign(GetNextResponderPtr());
}

void TKFLeafPart::GetParentRef(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(fParent.Get());
}

IKFPart* TKFLeafPart::GetParentPtr() { return fParent ? fParent->AsPart() : nullptr; }

void TKFLeafPart::GetParent(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtrOut<IKFPart>(&out).Assign(GetParentPtr());
}

bool TKFLeafPart::IsSelfOrAncestor(IKFPart* part)
{
    TKFLeafPart* wanted = FromPart(part);
    if (!wanted)
        return false;
    // The walk starts at this part, so asking about the part itself answers true. A part that
    // FromPart cannot resolve answers false.
    for (TKFLeafPart* p = this; p; p = p->fParent.Get())
        if (p == wanted)
            return true;
    return false;
}

bool TKFLeafPart::IsAncestorOf(TKFLeafPart* part)
{
    // The same walk from the other end: the given part counts as its own ancestor, and null
    // answers false.
    for (TKFLeafPart* p = part; p; p = p->fParent.Get())
        if (p == this)
            return true;
    return false;
}

IKFPart* TKFLeafPart::FindAncestorByID(int32_t partID)
{
    // Starts at the parent, so the part's own id is not considered, and the nearest match wins
    // when ids repeat.
    for (TKFLeafPart* p = fParent.Get(); p; p = p->fParent.Get())
        if (p->GetPartID() == partID)
            return p->AsPart();
    return nullptr;
}

TKFLeafPart* TKFLeafPart::FindPartByIDPtr(int32_t partID, IKFPartFilter*)
{
    // A leaf can only find itself, and the filter has no say here.
    return GetPartID() == partID ? this : nullptr;
}

void TKFLeafPart::FindPartByID(int32_t partID, TKRCountedPtr<TKFLeafPart>& out,
                               IKFPartFilter* filter)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(FindPartByIDPtr(partID, filter));
}

IKFPart* TKFLeafPart::FindPartByIDPtr(int32_t partID)
{
    TKFLeafPart* found = FindPartByIDPtr(partID, nullptr);
    return found ? found->AsPart() : nullptr;
}

void TKFLeafPart::FindPartByID(TKRCountedPtr<IKFPart>& out, int32_t partID)
{
    TKRCountedPtrOut<IKFPart>(&out).Assign(FindPartByIDPtr(partID));
}

void TKFLeafPart::QuerySubPartInterfaces(TKRArray<TKFSubPartQuery>& table)
{
    // Entries handled before a failure keep what they found.
    for (uint32_t i = 0; i < table.GetCount(); ++i) {
        const TKFSubPartQuery& entry = table[i];
        if (!entry.interfaceID)
            Raise(KRErrBadParameter, kLineQueryNoInterfaceID);
        if (!entry.out)
            Raise(KRErrBadParameter, kLineQueryNoOut);
        // The cell is emptied before the search, so a value left from earlier use cannot pass for
        // a result. Each out must point to a counted pointer, which is treated here as one to
        // IKRUnknown.
        auto* cell = static_cast<TKRCountedPtr<IKRUnknown>*>(entry.out);
        *cell = nullptr;
        if (TKFLeafPart* part = FindPartByIDPtr(entry.partID, nullptr))
            part->QueryInterface(*entry.interfaceID, entry.out);
        // Testing the cell covers both failures at once: no part with that id, and a part without
        // the interface. An optional entry is simply left null.
        if (entry.required && !cell->Get())
            Raise(KRErrBadParameter, kLineQueryRequiredMissing);
    }
}

void TKFLeafPart::AddChildPart(IKFPart*) {}

// Only a node part holds children: another parent has nothing to remove.
void TKFLeafPart::RemoveFromParent()
{
    // The cast is valid only because IsNodePart was asked first.
    if (fParent && fParent->IsNodePart())
        static_cast<TKFNodePart*>(fParent.Get())->RemoveChild(this);
}

bool TKFLeafPart::HasChildren() { return false; }

bool TKFLeafPart::IsNodePart() { return false; }

bool TKFLeafPart::IsFrontmost() { return fParent ? fParent->IsFrontmost() : false; }

bool TKFLeafPart::IsTabContainer() { return false; }

// ---- window lookups: the parent's answers; window classes answer for themselves

TKFWindow* TKFLeafPart::GetWindowPtr() { return fParent ? fParent->GetWindowPtr() : nullptr; }

void TKFLeafPart::GetWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    if (fParent)
        fParent->GetWindow(out);
    else
        out = nullptr;
}

TKFLeafPart* TKFLeafPart::GetBaseWindowPtr()
{
    return fParent ? fParent->GetTopBaseWindowPtr() : nullptr;
}

TKFLeafPart* TKFLeafPart::GetTopBaseWindowPtr()
{
    return fParent ? fParent->GetTopBaseWindowPtr() : nullptr;
}

void TKFLeafPart::GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out)
{
    if (fParent)
        fParent->GetBaseWindow(out);
    else
        out = nullptr;
}

void TKFLeafPart::GetWindow(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetWindow(window);
    TKRCountedPtrOut<IKFPart>(&out).Assign(window ? window->AsPart() : nullptr);
}

void TKFLeafPart::GetBaseWindow(TKRCountedPtr<IKFPart>& out)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetBaseWindow(window);
    TKRCountedPtrOut<IKFPart>(&out).Assign(window ? window->AsPart() : nullptr);
}

IKFWindow* TKFLeafPart::GetWindowInterface()
{
    // Base windows answer their own interface.
    TKFLeafPart* window = GetTopBaseWindowPtr();
    // The test against this stops endless recursion for a class that names itself as its base
    // window without overriding this method.
    return window && window != this ? window->GetWindowInterface() : nullptr;
}

void TKFLeafPart::GetEnclosingScroller(TKRCountedPtr<TKFLeafPart>& out, bool directParentOnly)
{
    if (!fParent) {
        out = nullptr;
        return;
    }
    // The parent is asked without the restriction, so it may find a scroller at any height. The
    // result is then dropped if the caller wanted only a direct parent and the scroller sits
    // higher up.
    fParent->GetEnclosingScroller(out, false);
    if (directParentOnly && out.Get() != fParent.Get())
        out = nullptr;
}

bool TKFLeafPart::CanBeTarget()
{
    TKFLeafPart* window = GetBaseWindowPtr();
    return window && window != this ? window->CanBeTarget() : false;
}

bool TKFLeafPart::AttachToWindow()
{
    TKFWindow* window = GetWindowPtr();
    if (!window)
        return false;
    // The flag keeps the part from being queued twice; DetachFromWindow clears it so that a later
    // attachment queues the part again. Without a window the flag stays clear and the call can be
    // repeated.
    if (!fIsRegistered) {
        window->QueueAttachedPart(this);
        fIsRegistered = 1;
    }
    return true;
}

void TKFLeafPart::DetachFromWindow()
{
    fIsRegistered = 0;
    if (fDelegate)
        fDelegate->DetachedFromWindow(this);
}

// ---- options and state

bool TKFLeafPart::IsEnabled()
{
    // A part counts as enabled only if its own flag and those of its ancestors are set, so
    // disabling a container disables its content without touching the content's flags.
    if (!fPartInfo.enabled)
        return false;
    return fParent ? fParent->IsEnabled() : true;
}

void TKFLeafPart::SetEnabled(bool enabled)
{
    // Compares the part's own flag and not IsEnabled(), so a part inside a disabled parent can
    // still have its state changed for later.
    if (enabled == (fPartInfo.enabled != 0))
        return;
    fPartInfo.enabled = enabled;
    Invalidate();
}

bool TKFLeafPart::IsShown() { return fPartInfo.shown != 0; }

void TKFLeafPart::SetShown(bool shown, bool)
{
    if (shown == IsShown())
        return;
    if (!shown) {
        // Still shown here, so the area it leaves is invalidated.
        ResetVisibleRect();
        Invalidate();
        fPartInfo.shown = 0;
    } else {
        // The order is the reverse of hiding: Invalidate does nothing for a hidden part, so the
        // flag has to be set first. The stale visible rectangle must go too, or the new area would
        // be cut to it.
        fPartInfo.shown = 1;
        ResetVisibleRect();
        Invalidate();
    }
}

// A part without parent answers false, so the climb can only end in true at an ancestor class that
// answers for itself.
bool TKFLeafPart::IsVisible() { return fParent && IsShown() && fParent->IsVisible(); }

bool TKFLeafPart::ClipsToParent() { return fPartInfo.clipsToParent != 0; }

bool TKFLeafPart::ErasesBackground() { return fPartInfo.erasesBackground != 0; }

void TKFLeafPart::SetErasesBackground(bool erases) { fPartInfo.erasesBackground = erases; }

void TKFLeafPart::SetInvalidatesWhole(bool whole) { fPartInfo.invalidatesWhole = whole; }

void TKFLeafPart::SetCursorID(int32_t cursorID) { fPartInfo.cursorID = cursorID; }

void TKFLeafPart::SetAndShowCursorID(int32_t cursorID)
{
    SetCursorID(cursorID);
    KRSetCursorShape(cursorID);
}

void TKFLeafPart::SetWantsMouseMoved(bool wants) { fWantsMouseMoved = wants; }

bool TKFLeafPart::WantsMouseMoved() { return fWantsMouseMoved && IsVisible(); }

void TKFLeafPart::AssignTextStyle(const TKRTextStyle& style) { fPartInfo.textStyle = style; }

void TKFLeafPart::SetTextStyle(int32_t standardStyle, const TKRString& fontName, int32_t size,
                               int32_t face)
{
    TKRTextStyle style;
    style.standardStyle = standardStyle;
    // Only style -1 carries its own font, size and face. With another number those three arguments
    // are ignored and keep the defaults of a new style.
    if (standardStyle == -1) {
        style.fontName = fontName;
        style.size = static_cast<uint16_t>(size);
        style.face = static_cast<uint16_t>(face);
    }
    AssignTextStyle(style);
}

void TKFLeafPart::GetTextStyle(int32_t& standardStyle, TKRString& fontName, int32_t& size,
                               int32_t& face)
{
    const TKRTextStyle style = fPartInfo.textStyle;
    standardStyle = style.standardStyle;
    fontName = style.fontName;
    size = style.size;
    face = style.face;
}

void TKFLeafPart::SetConstraints(const TKFConstraints& constraints)
{
    fPartInfo.constraints.Assign(constraints);
}

bool TKFLeafPart::AddDropArea(TKFDropArea* area) { return fDropAreas.Append(area); }

void TKFLeafPart::RemoveDropArea(TKFDropArea* area)
{
    // Only the first match is removed, so an area added twice has to be removed twice. An area
    // that is not in the list is ignored.
    for (uint32_t i = 0; i < fDropAreas.GetCount(); ++i) {
        if (fDropAreas[i] == area) {
            fDropAreas.RemoveElements(i, 1);
            return;
        }
    }
}

void TKFLeafPart::SetAlternateSize(const TKRPoint& size)
{
    // Allocated only when set, because its presence is itself information: SwapOrientation then
    // exchanges it with the current size, and WriteTokens stores it.
    if (!fAltSize)
        fAltSize = new TKRPoint(0, 0);
    *fAltSize = size;
}

void TKFLeafPart::SetAlternatePosition(const TKRPoint& position)
{
    if (!fAltPosition)
        fAltPosition = new TKRPoint(0, 0);
    *fAltPosition = position;
}

// ---- help, tool tips and the web link

bool TKFLeafPart::GetHelpText(TKRString& text)
{
    if (fPartInfo.helpListID == -1)
        return false;
    return ReadPartString(fSourceFileRef, fPartInfo.helpListID, fPartInfo.helpIndex, text);
}

bool TKFLeafPart::GetToolTipText(TKRString& text, int32_t, int32_t)
{
    if (fPartInfo.toolTipListID == -1 || !IsVisible())
        return false;
    return ReadPartString(fSourceFileRef, fPartInfo.toolTipListID, fPartInfo.toolTipIndex, text);
}

const TKRString* TKFLeafPart::GetWebLink() { return fWebLink; }

void TKFLeafPart::SetWebLink(const TKRString& link)
{
    // An empty link removes the string altogether, so no link token is written for the part. A
    // link read from a stream may still be an existing but empty string, which is why the cursor
    // and click code also test for emptiness.
    if (link.IsEmpty()) {
        delete fWebLink;
        fWebLink = nullptr;
        return;
    }
    if (!fWebLink)
        fWebLink = new TKRDynamicString;
    *fWebLink = link;
}

// ---- the value interface: a leaf part has no value

void TKFLeafPart::GetValue(void*, uint32_t) {}

void TKFLeafPart::SetValue(const void*, uint32_t, bool, bool) {}

void TKFLeafPart::ReadCustomData(TKRiostream&) {}

void TKFLeafPart::WriteCustomData(TKRiostream&) {}

// ---- messages

void TKFLeafPart::SendPartMessage(uint32_t code, intptr_t data)
{
    // The part's own message path gets the message before the registered listeners do. Data that
    // points to a local value, as in SendWheelMessage, is valid only until this call returns.
    ReceiveMessage(code, this, data);
    KFNotifyListeners(this, code, this, data);
}

void TKFLeafPart::BroadcastTrackBegin(intptr_t data)
{
    SendPartMessage(KFPartMessageTrackBegin, data);
}

void TKFLeafPart::BroadcastTracking(intptr_t data) { SendPartMessage(KFPartMessageTracking, data); }

void TKFLeafPart::BroadcastTrackEnd(intptr_t data) { SendPartMessage(KFPartMessageTrackEnd, data); }

void TKFLeafPart::BroadcastValueChanged() { SendPartMessage(KFPartMessageValueChanged, 0); }

void TKFLeafPart::BroadcastEnable(bool enabled)
{
    if (!fPartInfo.sendsEnable)
        return;
    // Both records live on the stack, so receivers must not keep their addresses. A receiver that
    // sets handled while the first message travels prevents the wider relay.
    KFEnableFamilyRecord record = {fPartInfo.enableFamily, static_cast<uint8_t>(enabled)};
    KFRelayRecord relay = {KFPartMessageEnableFamily, &record, 0};
    ReceiveMessage(KFPartMessageRelay, this, reinterpret_cast<intptr_t>(&relay));
    if (!relay.handled)
        RelayEnable(relay);
}

void TKFLeafPart::RelayEnable(KFRelayRecord& relay)
{
    // Within a window the whole relay record goes to the top base window. Without one, the last
    // responder of the chain gets the inner record directly, under the enable code itself; the
    // walk to it relies on the chain having no cycle.
    if (TKFLeafPart* window = GetTopBaseWindowPtr()) {
        window->ReceiveMessage(KFPartMessageRelay, this, reinterpret_cast<intptr_t>(&relay));
        return;
    }
    TKFResponder* last = this;
    while (TKFResponder* next = last->GetNextResponderPtr())
        last = next;
    last->ListenerMessage(KFPartMessageEnableFamily, static_cast<TKFResponder*>(this),
                          reinterpret_cast<intptr_t>(relay.record));
}

uint8_t TKFLeafPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageEnableFamily: {
        // A part reacts only if it was set up to receive and its family matches, so one broadcast
        // can reach a whole window and switch just one group. Missing data is ignored.
        const auto* record = reinterpret_cast<const KFEnableFamilyRecord*>(data);
        if (fPartInfo.receivesEnable && record && record->family == fPartInfo.enableFamily)
            SetEnabled(record->enabled != 0);
        return 0;
    }
    case KFPartMessageCollectLive:
        // Data is the collecting array of responders; only visible parts that want mouse moves add
        // themselves.
        if (fWantsMouseMoved && IsVisible() && data)
            reinterpret_cast<TKRArray<TKFResponder*>*>(data)->Append(AsResponder());
        return 0;
    case KFPartMessageResignFocus:
        // Only the current first responder gives up the focus, which goes to the top base window
        // or, without one, to nobody.
        if (KFGetFirstResponderPtr() == AsResponder()) {
            TKFLeafPart* window = GetTopBaseWindowPtr();
            KFSetFirstResponder(window ? window->AsResponder() : nullptr);
        }
        return 0;
    default:
        return TKFActionResponder::HandleMessage(code, sender, data);
    }
}

void TKFLeafPart::ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // A part registered as a listener to itself would otherwise handle its own message a second
    // time, since SendPartMessage has already put it through ReceiveMessage.
    if (sender != AsResponder())
        HandleMessage(code, sender, data);
}

bool TKFLeafPart::HandleIdle(int32_t phase)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    // Idle work needs somewhere to draw, so DoIdle is not called for a part without drawing
    // context.
    if (!context)
        return false;
    return DoIdle(phase, context);
}

bool TKFLeafPart::DoIdle(int32_t, IKRGraphicContext*) { return false; }

void TKFLeafPart::RequestBringToFront(bool flag) { TKFActionResponder::RequestBringToFront(flag); }

void TKFLeafPart::Disconnect()
{
    // Dropping the parent below may drop the last other reference to this part.
    TKRCountedPtr<TKFLeafPart> keep(this);
    // Looked up first, because the window is found through the parent link that is cleared further
    // down. The focus moves to that window before the responder is disconnected.
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (KFGetFirstResponderPtr() == AsResponder())
        KFSetFirstResponder(window && window != this ? window->AsResponder() : nullptr);
    TKFActionResponder::Disconnect();
    // The mouse-over cell holds a reference and would otherwise keep the removed part alive.
    if (KFGetMouseOverPartPtr() == this)
        KFSetMouseOverPart(nullptr);
    // The window must not keep a part that left it as the one to give the focus back to.
    if (IKFWindow* windowSide = window ? window->GetWindowInterface() : nullptr) {
        if (windowSide->GetFirstResponderPart() == AsResponder())
            windowSide->SetFirstResponderPart(nullptr);
    }
    // The links are cut only after the steps that need the window are done. From here on, window
    // lookups answer null and the conversions leave coordinates unchanged.
    fParent = nullptr;
    SetSupervisor(nullptr);
    SetNextResponder(static_cast<TKFResponder*>(nullptr));
    // The part owns its behaviours. Each is removed before it is deleted, because the loop
    // advances only when the first entry of the list changes.
    while (TKFBehavior* behavior = GetFirstBehavior()) {
        RemoveBehavior(behavior);
        delete behavior;
    }
}

void TKFLeafPart::Close() { CloseResponder(); }

// ---- empty hooks of the table

void TKFLeafPart::DrawContent(IKRGraphicContext*, const TKRRect&) {}

void TKFLeafPart::Draw(IKRGraphicContext* context, const TKRRect& update)
{
    DrawContent(context, update);
}

void TKFLeafPart::ListHook(int32_t) {}

void TKFLeafPart::WindowShownChanged(bool) {}

void TKFLeafPart::SpareHook(int32_t) {}

void TKFLeafPart::OfferDropArea(const TKRPoint&, TKFDropCandidate*, uint32_t&,
                                TKRCountedPtr<TKFDropArea>*, bool&)
{
}

void TKFLeafPart::FindDockTarget(IKRUnknown*, const TKRRect&, const TKRPoint&,
                                 TKRCountedPtr<IKRUnknown>&)
{
}

void TKFLeafPart::SetActiveState(bool) {}

bool TKFLeafPart::DoMiddleClick(const TKRPoint&, TKRPlatformEvent*) { return false; }

bool TKFLeafPart::DispatchPointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data)
{
    return HandlePointHook(point, event, data);
}

bool TKFLeafPart::HandlePointHook(const TKRPoint&, TKRPlatformEvent*, intptr_t) { return false; }

void TKFLeafPart::DragEntered(const TKRPoint&, const TKRArray<uint32_t>&) {}

void TKFLeafPart::DragMoved(const TKRPoint&, const TKRArray<uint32_t>&) {}

void TKFLeafPart::DragExited(const TKRArray<uint32_t>&) {}

void TKFLeafPart::MouseExited(TKRPlatformEvent*) {}

void TKFLeafPart::DidLoadFromResource() {}

void TKFLeafPart::ReadSubParts(TKRiostream&) {}

void TKFLeafPart::WriteSubParts(TKRiostream&) {}

void TKFLeafPart::GetChildrenBounds(TKRRect& bounds) { bounds.SetEmpty(); }

// ---- invalidation and the drawing context

namespace {

// A local rectangle in the root's coordinates, cut to the part's visible rectangle.
TKRRect VisibleRootRect(TKFLeafPart& part, const TKRRect& rect)
{
    TKRRect r = rect;
    part.LocalToRootRect(r);
    TKRRect visible;
    part.GetVisibleRectInRoot(visible);
    r.Intersect(visible, true);
    return r;
}

// The context given, or else the part's own drawing context; null when it has none.
TKRCountedPtr<IKRGraphicContext> ContextOrDrawing(TKFLeafPart& part, IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held(context);
    if (!held)
        part.GetDrawingContextRef(held);
    return held;
}

} // namespace

void TKFLeafPart::InvalidateRect(const TKRRect& rect)
{
    // Takes a rectangle in the part's own coordinates and hands the window one in root
    // coordinates, cut to what can be seen. A part that is hidden, or has a hidden ancestor or no
    // window, has nothing to redraw.
    if (!IsVisible())
        return;
    TKFWindow* window = GetWindowPtr();
    if (!window)
        return;
    window->InvalidateRect(VisibleRootRect(*this, rect));
}

void TKFLeafPart::Invalidate()
{
    if (!IsShown())
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    InvalidateRect(bounds);
}

void TKFLeafPart::GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    if (fParent)
        fParent->GetDrawingContext(out);
    else
        out = nullptr;
}

void TKFLeafPart::GetDrawingContextRef(TKRCountedPtr<IKRGraphicContext>& out)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(context.Get());
}

// ---- the platform window and its contexts

TKRPlatformWindow* TKFLeafPart::GetPlatformWindowPtr()
{
    // A platform window from the delegate takes precedence over that of the enclosing window. The
    // later test against this prevents endless recursion in a window class that does not override
    // the method.
    if (fDelegate)
        if (TKRPlatformWindow* platform = fDelegate->GetPlatformWindow(this))
            return platform;
    // Window classes answer their own platform window.
    TKFWindow* window = GetWindowPtr();
    return window && window != this ? window->GetPlatformWindowPtr() : nullptr;
}

void* TKFLeafPart::GetNativeWindowHandle()
{
    TKRPlatformWindow* platform = GetPlatformWindowPtr();
    return platform ? platform->GetNativeHandle() : nullptr;
}

void* TKFLeafPart::GetDeviceContext()
{
    TKRPlatformWindow* platform = GetPlatformWindowPtr();
    return platform ? platform->GetDeviceContext() : nullptr;
}

void TKFLeafPart::GetScreenContext(TKRCountedPtr<IKRGraphicContext>& out)
{
    // Emptied first, so a caller can tell from null that there is no platform window and does not
    // go on with an old context.
    out = nullptr;
    if (TKRPlatformWindow* platform = GetPlatformWindowPtr())
        platform->GetGraphicContext(out);
}

void TKFLeafPart::BindGraphicContext(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held = ContextOrDrawing(*this, context);
    if (!held)
        return;
    TKRPoint origin;
    GetOriginInRoot(origin);
    // Moving the origin lets the content draw in local coordinates. The clip rectangles that
    // follow are still given in root coordinates, so they are not shifted by the part's position.
    held->SetOrigin(origin);
    ClipGraphicContext(held);
}

void TKFLeafPart::ClipGraphicContext(IKRGraphicContext* context)
{
    TKRCountedPtr<IKRGraphicContext> held = ContextOrDrawing(*this, context);
    if (!held)
        return;
    // The window applies its own clip before the part's visible rectangle is added. A part that is
    // itself the window skips the first step, which would call back into this method.
    TKFWindow* window = GetWindowPtr();
    if (window && window != this)
        window->ClipGraphicContext(held);
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    held->ClipToRect(visible);
}

void TKFLeafPart::SetContextOrigin(IKRGraphicContext* context)
{
    // A platform window supplied by the delegate belongs to this part alone, so drawing starts at
    // its corner and the position in the tree is not applied. A null context does nothing on this
    // path, whereas BindGraphicContext falls back to the part's drawing context.
    if (fDelegate && fDelegate->GetPlatformWindow(this)) {
        if (context) {
            context->SetOrigin(TKRPoint(0, 0));
            context->ClipToRect(fVisibleRectCache);
        }
        return;
    }
    BindGraphicContext(context);
}

namespace {

struct RectCollector {
    TKRArray<TKRRect> rects;
};

void CollectRect(const TKRRect* rect, void* userValue)
{
    if (!static_cast<RectCollector*>(userValue)->rects.Append(*rect))
        KR_THROW(KRErrOutOfMemory);
}

} // namespace

void TKFLeafPart::ClipOutSelf(IKRGraphicContext* context)
{
    // Only visible parts that want mouse moves cut themselves out of the context; for others it
    // stays as it is.
    if (!context || !IsVisible() || !fWantsMouseMoved)
        return;
    // The draw region leaves out what other parts cover, so just the area this part really shows
    // is cut out. Without a kept region the whole visible rectangle stands in for it.
    if (TKRRegion* region = GetDrawRegion()) {
        RectCollector collected;
        region->ForEachRect(CollectRect, &collected);
        for (uint32_t i = 0; i < collected.rects.GetCount(); ++i)
            context->ClipOutRect(collected.rects[i]);
        return;
    }
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    context->ClipOutRect(visible);
}

// ---- drawing

void TKFLeafPart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    if (!IsVisible())
        return;
    // The update rectangle arrives in local coordinates and is converted, so that visible
    // rectangle, update and clip region are compared in root coordinates. If nothing remains,
    // neither the context nor the content is touched.
    TKRRect clip;
    GetVisibleRectInRoot(clip);
    TKRRect updateInRoot = update;
    LocalToRootRect(updateInRoot);
    bool ok = clip.Intersect(updateInRoot, true);
    TKRRegion* region = GetClipRegion();
    if (region) {
        TKRRect bounds;
        region->GetBounds(bounds);
        // Overlapping the region's bounding box is not enough: an L-shaped region can miss a
        // rectangle in its empty corner. TestRect rules that case out.
        ok = ok && clip.Intersect(bounds, true) && region->TestRect(clip) != KRRegionRectOut;
    }
    if (!ok)
        return;
    BindGraphicContext(context);
    // BindGraphicContext has clipped to the visible rectangle only. Setting the region takes away
    // what opaque parts hide, and the rectangle then narrows the clip to this update.
    if (region && context) {
        context->SetClipRegion(region);
        context->ClipToRect(clip);
    }
    // Content is drawn with the origin at the part, so the area to erase and draw has to be local
    // again.
    RootToLocalRect(clip);
    if (ErasesBackground() && context)
        context->EraseRect(clip);
    // A delegate replaces DrawContent; the two do not both run.
    if (fDelegate)
        fDelegate->Draw(this, context, clip);
    else
        DrawContent(context, clip);
}

void TKFLeafPart::DrawNow(bool useBackBuffer, const TKRRect* rect)
{
    // Without this a part that kept no regions would have no draw region to work from. The setting
    // stays on afterwards, so later passes build the regions too.
    SetKeepsRegions(true);
    TKRRegion* drawRegion = GetDrawRegion();
    if (!drawRegion)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    if (useBackBuffer)
        GetDrawingContextRef(context);
    else
        GetScreenContext(context);
    if (!context)
        return;
    // Puts the caller's origin and clip back on every way out, including an exception from the
    // drawing code.
    TKRSaveOriginAndClip saved(context);
    BindGraphicContext(context);
    TKROwnedPtr<TKRRegion> copy;
    const TKRRegion* region = drawRegion;
    // Regions are in root coordinates, so the limit is converted first. The cut is made on a clone
    // because the draw region itself belongs to the part and serves later drawing.
    if (rect) {
        TKRRect limit = *rect;
        LocalToRootRect(limit);
        copy = drawRegion->Clone();
        copy->IntersectRect(limit);
        region = copy.Get();
    }
    // Drawing may bring the window's regions up to date, which replaces the draw
    // region: its rectangles and bounds are taken first.
    RectCollector collected;
    region->ForEachRect(CollectRect, &collected);
    TKRRect bounds;
    region->GetBounds(bounds);
    for (uint32_t i = 0; i < collected.rects.GetCount(); ++i) {
        // DrawInContext expects local coordinates and converts back itself, so the root rectangles
        // are turned into local ones here.
        TKRRect r = collected.rects[i];
        RootToLocalRect(r);
        DrawInContext(context, r);
    }
    if (!useBackBuffer)
        return;
    // The drawn area goes from the back buffer to the screen in one copy.
    TKRCountedPtr<IKRGraphicContext> screen;
    GetScreenContext(screen);
    if (!screen)
        return;
    TKRSaveOriginAndClip savedScreen(screen);
    // The bounds are in root coordinates, so the screen context must have its origin at (0, 0); a
    // remaining clip could cut part of the copy away.
    screen->ResetClip();
    screen->SetOrigin(TKRPoint(0, 0));
    context->CopyOffscreenWithMode(screen, bounds, bounds, nullptr, false, false);
}

void TKFLeafPart::RedrawNow()
{
    if (!IsVisible())
        return;
    if (TKFWindow* window = GetWindowPtr())
        window->RedrawPartNow(this);
}

// ---- invalidation

void TKFLeafPart::InvalidateInWindow(const TKRRect& rect)
{
    TKRCountedPtr<TKFLeafPart> window;
    GetWindow(window);
    // A window class has to take the rectangle itself; the test against this keeps a window
    // without such an override from calling itself for ever.
    if (!window || window.Get() == this)
        return;
    window->InvalidateInWindow(VisibleRootRect(*this, rect));
}

void TKFLeafPart::InvalidateAllInWindow()
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    InvalidateInWindow(bounds);
}

void TKFLeafPart::InvalidateEdgeStripes(const TKRRect& a, const TKRRect& b, int32_t stripeWidth,
                                        int32_t stripeHeight)
{
    // Works on the smaller of the two extents: with right edges at 100 and 120 and a stripe width
    // of 8, the stripe runs from 92 to 100, just inside the old or new edge. Both rectangles are
    // in the parent's coordinates, hence the conversion before InvalidateRect.
    if (a.right != b.right) {
        TKRRect stripe = a.right < b.right ? a : b;
        stripe.left = stripe.right - stripeWidth;
        ParentToLocalRect(stripe);
        InvalidateRect(stripe);
    }
    if (a.bottom != b.bottom) {
        TKRRect stripe = a.bottom < b.bottom ? a : b;
        stripe.top = stripe.bottom - stripeHeight;
        ParentToLocalRect(stripe);
        InvalidateRect(stripe);
    }
}

void TKFLeafPart::AddUpdateRect(const TKRRect& rect)
{
    if (!fParent)
        return;
    if (!IsValid(rect)) {
        // The union-start rectangle and its kind go up as they are.
        fParent->AddUpdateRect(rect);
        return;
    }
    // An area of zero adds nothing to the update, so it does not climb further. This test must
    // follow the one for inverted rectangles, which are passed on unconverted.
    if (rect.left == rect.right || rect.top == rect.bottom)
        return;
    TKRRect r = rect;
    LocalToParentRect(r);
    fParent->AddUpdateRect(r);
}

// ---- the cursor and the mouse

int32_t TKFLeafPart::GetCursorAt(const TKRPoint&, int32_t& cursorID)
{
    // An explicit cursor wins over the link cursor. The result 0 means the part has no cursor of
    // its own, and HasCursorAt and SetCursorFrom rely on that meaning.
    if (fPartInfo.cursorID != 0)
        cursorID = fPartInfo.cursorID;
    else if (fWebLink && !fWebLink->IsEmpty())
        cursorID = KFLinkCursorID;
    else
        cursorID = 0;
    return 0;
}

bool TKFLeafPart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent*)
{
    int32_t cursorID = 0;
    GetCursorAt(point, cursorID);
    return cursorID != 0;
}

void TKFLeafPart::SetCursorFrom(const TKRPoint& point)
{
    int32_t cursorID = 0;
    GetCursorAt(point, cursorID);
    KRSetCursorShape(cursorID != 0 ? cursorID : KRCursorArrow);
}

void TKFLeafPart::UpdateCursor()
{
    // The mouse position through the input source, which tests script.
    TKRPoint where = KRInputMousePosition();
    ScreenToLocalPoint(where);
    SetCursorFrom(where);
}

bool TKFLeafPart::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                  TKRCountedPtr<TKFLeafPart>& out)
{
    // A plain leaf becomes the mouse target only if it has a cursor for the point, either through
    // its delegate or its own answer. On false, out keeps its earlier value, so the caller has to
    // go by the result.
    if (!IsEnabled() || !IsVisible())
        return false;
    bool found = fDelegate && fDelegate->HasCursorAt(this, point, event);
    if (!found)
        found = HasCursorAt(point, event);
    if (found)
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
    return found;
}

void TKFLeafPart::MouseEnter(const TKRPoint& point, TKRPlatformEvent* event)
{
    // The part is recorded before the hook runs, so code in MouseEntered already finds it as the
    // mouse-over part.
    KFSetMouseOverPart(this);
    MouseEntered(point, event);
}

void TKFLeafPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent*) { SetCursorFrom(point); }

void TKFLeafPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent*) { SetCursorFrom(point); }

void TKFLeafPart::MouseMove(const TKRPoint& point, TKRPlatformEvent* event)
{
    MouseMoved(point, event);
}

void TKFLeafPart::MouseExit(TKRPlatformEvent* event)
{
    // With a delegate the part's own MouseExited is not called at all, even if the delegate does
    // nothing.
    if (fDelegate)
        fDelegate->MouseExited(this, event);
    else
        MouseExited(event);
}

// ---- clicks

void TKFLeafPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    // Starts as not handled, which is also the answer of a disabled part.
    result = TKFFlagPair();
    if (!IsEnabled())
        return;
    // A first responder that will not resign takes the click.
    if (AcceptsFirstResponder() && !BecomeFirstResponder()) {
        result = TKFFlagPair(true, true);
        return;
    }
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    // Binding moves the origin and clip of a shared context. The saved state is put back when this
    // scope ends, also when a click handler throws.
    TKROwnedPtr<TKRSaveOriginAndClip> saved;
    if (context)
        saved = new TKRSaveOriginAndClip(context);
    BindGraphicContext(context);
    // The delegate sees the click first; the part's own handler runs only when the delegate leaves
    // it unhandled.
    if (fDelegate)
        result = fDelegate->MouseDown(this, point, event);
    if (!result.IsHandled())
        HandleMouseDown(result, point, event);
}

void TKFLeafPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    if (fWebLink && !fWebLink->IsEmpty()) {
        // Only web and mail links reach the shell; the click counts as taken either way.
        KFOpenWebLink(*fWebLink);
        result = TKFFlagPair(true, true);
        return;
    }
    result = TKFFlagPair();
}

bool TKFLeafPart::HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fDelegate && fDelegate->ContextClick(this, point, event))
        return true;
    return ShowContextualMenu(point, event);
}

namespace {

// Puts the thread's current resource file back, and closes a file that was opened
// only for the menu, on every path out.
class TKFMenuFileScope {
public:
    // The current file is remembered before anything is reopened, because opening a file makes it
    // current. For a file that was open already, only the current setting changes and ownership
    // stays elsewhere. With -1, or when the file cannot be reopened, the current files serve as
    // they are.
    explicit TKFMenuFileScope(int32_t fileReference)
        : fSaved(KRGetCurrentResourceFile()), fOpened(nullptr)
    {
        if (fileReference == -1)
            return;
        bool wasOpen = false;
        TKRResourceFile* file = KRReopenRecordedFile(static_cast<uint32_t>(fileReference), wasOpen);
        if (!file)
            return;
        // A file that had to be reopened is current by being opened.
        if (wasOpen)
            KRSetCurrentResourceFile(file);
        else
            fOpened = file;
    }
    void CloseOpened()
    {
        // Clearing the pointer lets the destructor call this again after an early close without
        // deleting the file twice.
        delete fOpened;
        fOpened = nullptr;
    }
    ~TKFMenuFileScope()
    {
        // The menu's file is closed before the former file is made current, so the setting cannot
        // end up on a file that is gone.
        CloseOpened();
        KRSetCurrentResourceFile(fSaved);
    }
    TKFMenuFileScope(const TKFMenuFileScope&) = delete;
    TKFMenuFileScope& operator=(const TKFMenuFileScope&) = delete;

private:
    TKRResourceFile* fSaved;
    TKRResourceFile* fOpened;
};

} // namespace

bool TKFLeafPart::ShowContextualMenu(const TKRPoint&, TKRPlatformEvent*)
{
    const int16_t menuID = fPartInfo.contextualMenuID;
    // False is returned only when no menu is assigned. Later exits return true, even with the
    // mouse outside the bounds or a menu that fails to load, so the click counts as taken.
    if (menuID == -1)
        return false;
    // The mouse position through the input source, which tests script.
    TKRPoint where = KRInputMousePosition();
    ScreenToLocalPoint(where);
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (!bounds.Contains(where))
        return true;
    TKRCountedPtr<TKFLeafPart> window;
    GetBaseWindow(window);
    if (window)
        if (IKFWindow* windowSide = window->GetWindowInterface())
            windowSide->BringToFront();
    TKRCountedPtr<TKFMenu> menu;
    {
        TKFMenuFileScope files(fSourceFileRef);
        // A framework-drawn menu is tried first. A TKRException while loading it is not passed on
        // but leaves the menu null, and the same id is then looked up as a menu bar menu.
        if (fMenuIsFrameworkDrawn) {
            try {
                KFLoadFrameworkMenu(menuID, menu);
            } catch (const TKRException&) {
                menu = nullptr;
            }
        }
        if (!menu)
            KFLoadMenuBarMenu(menuID, menu);
        // The menu is loaded by now, so a file opened just for it is closed before the action is
        // made.
        files.CloseOpened();
        if (menu) {
            // The position was made local for the bounds test; the action is given screen
            // coordinates.
            LocalToScreenPoint(where);
            // The queue takes the new action's first reference.
            PostAction(new TKFContextualMenuAction(menu, this, where));
        }
    }
    return true;
}

bool TKFLeafPart::HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fDelegate && fDelegate->MiddleClick(this, point, event))
        return true;
    return DoMiddleClick(point, event);
}

void TKFLeafPart::HandleMouseWheel(const TKRPoint& point, const TKRPoint& globalPoint,
                                   int16_t delta)
{
    if (!IsEnabled() || !IsVisible())
        return;
    // A delegate that answers true keeps the wheel message from being sent.
    if (fDelegate && fDelegate->MouseWheel(this, point, globalPoint, delta))
        return;
    SendWheelMessage(point, globalPoint, delta);
}

void TKFLeafPart::SendWheelMessage(const TKRPoint&, const TKRPoint&, int16_t delta)
{
    // Receivers get a pointer to this local value, so they must read it during the message and not
    // store the address.
    TKFTypedValue value = {KFValueTypeInt32, static_cast<int32_t>(delta)};
    SendPartMessage(KFPartMessageWheel, reinterpret_cast<intptr_t>(&value));
}

// ---- drag tracking

void TKFLeafPart::TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                                const TKRArray<uint32_t>& flavors, int32_t phase)
{
    if (!IsVisible())
        return;
    // Phase 0 is reported as entering and phase 1 as leaving without looking at the points.
    if (phase == 0) {
        DragEntered(point, flavors);
        return;
    }
    if (phase == 1) {
        DragExited(flavors);
        return;
    }
    TKRRect bounds;
    GetLocalBounds(bounds);
    // In other phases the crossing is found by comparing the two points. With bounds (0, 0, 50,
    // 20), going from (60, 5) to (40, 5) enters and going back leaves. Two points on the same
    // side, both outside included, arrive as DragMoved.
    const bool inNow = bounds.Contains(point);
    const bool inBefore = bounds.Contains(previousPoint);
    if (inNow && !inBefore)
        DragEntered(point, flavors);
    else if (!inNow && inBefore)
        DragExited(flavors);
    else
        DragMoved(point, flavors);
}

void TKFLeafPart::FindDropTarget(const TKRPoint& point, TKFDropArea*, TKFDropCandidate* candidate,
                                 uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    if (!out)
        return;
    // When the command check refuses, out is emptied, while flavor and accept keep the caller's
    // values.
    if (IsCommandEnabled(0))
        OfferDropArea(point, candidate, flavor, out, accept);
    else
        *out = nullptr;
}

// ---- activation and focus

void TKFLeafPart::SetWindowActive(bool active)
{
    if (fDelegate)
        fDelegate->WindowActivated(this, active);
    SetActiveState(active);
}

void TKFLeafPart::ReleaseFocus()
{
    // The focus is held in two places: the process-wide first responder and the part the window
    // remembers. Both are moved to the window, since the remembered one may name this part even
    // while the first responder is another.
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (KFGetFirstResponderPtr() == AsResponder())
        KFSetFirstResponder(window ? window->AsResponder() : nullptr);
    if (!window)
        return;
    IKFWindow* windowSide = window->GetWindowInterface();
    if (windowSide && windowSide->GetFirstResponderPart() == AsResponder())
        windowSide->SetFirstResponderPart(window->AsResponder());
}

IKFResponder* TKFLeafPart::GetResponder() { return AsResponder()->AsInterface(); }

// ---- the mouse-over part

void KFSetMouseOverPart(TKFLeafPart* part) { MouseOverCell() = part; }

void KFGetMouseOverPart(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(MouseOverCell().Get());
}

TKFLeafPart* KFGetMouseOverPartPtr() { return MouseOverCell().Get(); }

// ---- geometry: bounds and conversions

void TKFLeafPart::GetSize(TKRPoint& size) { size = fPartSize; }

void TKFLeafPart::GetPosition(TKRPoint& position) { position = fPartPosition; }

void TKFLeafPart::GetLocalOrigin(TKRPoint& origin)
{
    // In this class the result is (0, 0): position (30, 40) minus itself. Going through the
    // conversion lets a class with a shifted coordinate system report its true origin, and
    // GetLocalBounds follows from it.
    GetPosition(origin);
    ParentToLocalPoint(origin);
}

void TKFLeafPart::GetLocalBounds(TKRRect& bounds)
{
    TKRPoint origin;
    GetLocalOrigin(origin);
    bounds = TKRRect(origin.x, origin.y, origin.x + fPartSize.x, origin.y + fPartSize.y);
}

void TKFLeafPart::GetBoundsInParent(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToParentRect(bounds);
}

void TKFLeafPart::GetBoundsInRoot(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToRootRect(bounds);
}

void TKFLeafPart::GetBoundsInWindow(TKRRect& bounds)
{
    GetLocalBounds(bounds);
    LocalToWindowRect(bounds);
}

void TKFLeafPart::GetOriginInRoot(TKRPoint& origin)
{
    GetLocalOrigin(origin);
    LocalToRootPoint(origin);
}

void TKFLeafPart::LocalToParentRect(TKRRect& rect)
{
    rect.Offset(fPartPosition.x, fPartPosition.y);
}

void TKFLeafPart::LocalToParentPoint(TKRPoint& point)
{
    point.x += fPartPosition.x;
    point.y += fPartPosition.y;
}

void TKFLeafPart::ParentToLocalRect(TKRRect& rect)
{
    rect.Offset(-fPartPosition.x, -fPartPosition.y);
}

void TKFLeafPart::ParentToLocalPoint(TKRPoint& point)
{
    point.x -= fPartPosition.x;
    point.y -= fPartPosition.y;
}

// The root's own position never enters: a part without parent converts nothing.
void TKFLeafPart::LocalToRootRect(TKRRect& rect)
{
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToRootRect(rect);
}

void TKFLeafPart::LocalToRootPoint(TKRPoint& point)
{
    // Each level adds its own position except the root. For a part at (5, 6) in a parent at (10,
    // 20) directly under the root, point (1, 1) becomes (6, 7) and then (16, 27).
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToRootPoint(point);
}

void TKFLeafPart::LocalToWindowRect(TKRRect& rect)
{
    // The root, window and screen conversions climb in the same way here; they give different
    // results only through an ancestor that answers one of them differently.
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToWindowRect(rect);
}

void TKFLeafPart::LocalToWindowPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToWindowPoint(point);
}

void TKFLeafPart::LocalToScreenRect(TKRRect& rect)
{
    if (!fParent)
        return;
    LocalToParentRect(rect);
    fParent->LocalToScreenRect(rect);
}

void TKFLeafPart::LocalToScreenPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    LocalToParentPoint(point);
    fParent->LocalToScreenPoint(point);
}

void TKFLeafPart::RootToLocalRect(TKRRect& rect)
{
    // Undoes LocalToRootRect although it subtracts in the same order, from the part upwards: with
    // plain offsets the order does not matter. A conversion that is more than an offset could not
    // rely on this.
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->RootToLocalRect(rect);
}

void TKFLeafPart::RootToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->RootToLocalPoint(point);
}

void TKFLeafPart::WindowToLocalRect(TKRRect& rect)
{
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->WindowToLocalRect(rect);
}

void TKFLeafPart::WindowToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->WindowToLocalPoint(point);
}

void TKFLeafPart::ScreenToLocalRect(TKRRect& rect)
{
    if (!fParent)
        return;
    ParentToLocalRect(rect);
    fParent->ScreenToLocalRect(rect);
}

void TKFLeafPart::ScreenToLocalPoint(TKRPoint& point)
{
    if (!fParent)
        return;
    ParentToLocalPoint(point);
    fParent->ScreenToLocalPoint(point);
}

// ---- geometry: changing the bounds

void TKFLeafPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // Bounds are in the parent's coordinates. The old ones are taken before the fields change,
    // since the repaint, the delegate and the parent all need them.
    TKRRect old;
    GetBoundsInParent(old);
    bool whole = true;
    TKRRect right(0, 0, 0, 0);
    TKRRect bottom(0, 0, 0, 0);
    // With the top-left corner kept, only the strips along the right and bottom edges change,
    // unless the part asks to be redrawn whole. A moved part is always treated as whole.
    if (invalidate && !fPartInfo.invalidatesWhole && bounds.left == old.left &&
        bounds.top == old.top) {
        whole = false;
        EdgeStripes(old, bounds, right, bottom);
    }
    // The old area has to be invalidated before the fields change and the new area after the
    // visible rectangle is reset, or one of the two would not be redrawn.
    if (whole && invalidate) {
        TKRRect area;
        GetLocalBounds(area);
        InvalidateRect(area);
    }
    fPartPosition = TKRPoint(bounds.left, bounds.top);
    fPartSize = TKRPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
    ResetVisibleRect();
    if (whole && invalidate)
        Invalidate();
    // The delegate is called once position and size are in place, so it can query the part for its
    // new geometry.
    if (fDelegate)
        fDelegate->BoundsChanged(this, old, bounds, invalidate);
    // The strips are in the parent's coordinates and go to the parent. A part that has shrunk no
    // longer covers its uncovered strip, and its own InvalidateRect would cut that strip away.
    if (!whole && invalidate && fParent) {
        if (!right.IsEmpty())
            fParent->InvalidateRect(right);
        if (!bottom.IsEmpty())
            fParent->InvalidateRect(bottom);
    }
    if (notify && fParent)
        fParent->ChildBoundsChanged(old, bounds, invalidate);
}

void TKFLeafPart::SetSize(const TKRPoint& size, bool invalidate, bool notify)
{
    SetBounds(TKRRect(fPartPosition.x, fPartPosition.y, fPartPosition.x + size.x,
                      fPartPosition.y + size.y),
              invalidate, notify);
}

void TKFLeafPart::SetPosition(const TKRPoint& position, bool invalidate, bool notify)
{
    SetBounds(TKRRect(position.x, position.y, position.x + fPartSize.x, position.y + fPartSize.y),
              invalidate, notify);
}

void TKFLeafPart::SetBoundsLocal(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The conversion uses the present position, so (0, 0, width, height) keeps the part where it
    // is in this class.
    TKRRect inParent = bounds;
    LocalToParentRect(inParent);
    SetBounds(inParent, invalidate, notify);
}

void TKFLeafPart::SetBoundsInRoot(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect local = bounds;
    RootToLocalRect(local);
    SetBoundsLocal(local, invalidate, notify);
}

void TKFLeafPart::MoveBy(const TKRPoint& delta, bool invalidate, bool notify)
{
    // The delta serves as the new local corner. At position (30, 40) with size (10, 10), a delta
    // of (5, 0) gives the local rectangle (5, 0, 15, 10) and, in the parent, (35, 40, 45, 50).
    SetBoundsLocal(TKRRect(delta.x, delta.y, delta.x + fPartSize.x, delta.y + fPartSize.y),
                   invalidate, notify);
}

void TKFLeafPart::MoveToInRoot(const TKRPoint& point, bool invalidate, bool notify)
{
    SetBoundsInRoot(TKRRect(point.x, point.y, point.x + fPartSize.x, point.y + fPartSize.y),
                    invalidate, notify);
}

void TKFLeafPart::SwapOrientation()
{
    if (!fPartInfo.swapsOrientation)
        return;
    // Without an alternate the axes are exchanged: (100, 20) becomes (20, 100). With one, current
    // and alternate values trade places, so a second call restores the first layout. Only the
    // fields change here; invalidation and notice to the parent, as SetBounds does them, are not
    // part of this.
    TKRPoint size(fPartSize.y, fPartSize.x);
    if (fAltSize) {
        size = *fAltSize;
        *fAltSize = fPartSize;
    }
    TKRPoint position(fPartPosition.y, fPartPosition.x);
    if (fAltPosition) {
        position = *fAltPosition;
        *fAltPosition = fPartPosition;
    }
    fPartPosition = position;
    fPartSize = size;
}

bool TKFLeafPart::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                      const TKRRect& newParentBounds, bool invalidate)
{
    bool changed = false;
    // A parent that only moved changes nothing in the part's relative bounds, so the constraints
    // run only on a change of size.
    if (!oldParentBounds.SameSize(newParentBounds)) {
        TKRRect old;
        GetBoundsInParent(old);
        TKRRect bounds = old;
        ResizeForParentChange(bounds, oldParentBounds, newParentBounds);
        if (bounds != old) {
            SetBounds(bounds, invalidate, true);
            // The areas are found in the parent's coordinates; InvalidateRect takes the
            // part's own, so they are converted first (with the new position).
            TKRRect areas[2] = {TKRRect(0, 0, 0, 0), TKRRect(0, 0, 0, 0)};
            if (bounds.left != old.left || bounds.top != old.top) {
                areas[0] = old;
                areas[1] = bounds;
            } else {
                EdgeStripes(old, bounds, areas[0], areas[1]);
            }
            for (TKRRect& area : areas) {
                if (area.IsEmpty())
                    continue;
                ParentToLocalRect(area);
                InvalidateRect(area);
            }
            changed = true;
        }
    }
    // Needed even when the bounds stayed the same, because the cached visible rectangle is in root
    // coordinates and depends on the parent's place and size.
    ResetVisibleRect();
    return changed;
}

void TKFLeafPart::ResizeForParentChange(TKRRect& bounds, const TKRRect& oldParentBounds,
                                        const TKRRect& newParentBounds)
{
    // A part squeezed below zero size gets back what it lost before it is resized again.
    if (fConstraintDeficit.x < 0 || fConstraintDeficit.y < 0) {
        // The deficit is zero or negative. With x = -5 and a right edge at 10, the edge goes to 5
        // before the constraints run. Without this, shrinking a parent and growing it again would
        // leave the part larger than it began.
        bounds.right += fConstraintDeficit.x;
        bounds.bottom += fConstraintDeficit.y;
    }
    TKRPoint deficit(0, 0);
    fPartInfo.constraints.ResizeInParent(bounds, oldParentBounds, newParentBounds, &deficit);
    // Only shortfalls are remembered; a positive value is stored as 0, and so cannot alter the
    // next resize.
    fConstraintDeficit.x = deficit.x < 0 ? deficit.x : 0;
    fConstraintDeficit.y = deficit.y < 0 ? deficit.y : 0;
}

void TKFLeafPart::ChildBoundsChanged(const TKRRect&, const TKRRect&, bool) {}

// ---- the visible rectangle and the region pass

void TKFLeafPart::GetVisibleRectInRoot(TKRRect& rect)
{
    // Computed on demand, from the parent downwards. With the parent's visible rectangle (0, 0,
    // 100, 100) and own bounds (80, 10, 140, 30) in the root, a clipping part gets (80, 10, 100,
    // 30). One that does not clip to its parent gets the parent's rectangle whole.
    if (!IsValid(fVisibleRectCache) && fParent) {
        fParent->GetVisibleRectInRoot(fVisibleRectCache);
        if (ClipsToParent()) {
            TKRRect bounds;
            GetBoundsInRoot(bounds);
            fVisibleRectCache.Intersect(bounds, true);
        }
    }
    rect = fVisibleRectCache;
}

void TKFLeafPart::GetVisibleRectLocal(TKRRect& rect)
{
    GetVisibleRectInRoot(rect);
    RootToLocalRect(rect);
}

void TKFLeafPart::GetVisibleRectInParent(TKRRect& rect)
{
    GetVisibleRectInRoot(rect);
    if (fParent)
        fParent->RootToLocalRect(rect);
}

void TKFLeafPart::ResetVisibleRect()
{
    // The inverted rectangle forces a new computation, and the window is told because its regions
    // were built from the old rectangle.
    fVisibleRectCache.SetUnionStart();
    if (TKFWindow* window = GetWindowPtr())
        window->MarkVisibilityStale();
}

void TKFLeafPart::MakeRegions(const TKRRect& visible, const TKRRegion& opaque,
                              const TKRRegion& covered, const char* sourcePath, int32_t drawLine,
                              int32_t clipLine)
{
    auto newRegion = [&](int32_t line) {
        try {
            return std::unique_ptr<TKRRegion>(new TKRRegion);
        } catch (const TKRException& e) {
            if (e.GetCode() == KRErrOutOfMemory)
                KRThrow(KRErrBadParameter, sourcePath, line);
            throw;
        }
    };
    // Both new regions exist before the old ones are freed, so a failure leaves the part with what
    // it had, and the smart pointers free a half-finished pair.
    std::unique_ptr<TKRRegion> draw = newRegion(drawLine);
    std::unique_ptr<TKRRegion> clip = newRegion(clipLine);
    draw->SetRect(visible);
    // The draw region loses what any covering part in front takes; the clip region loses only
    // opaque areas. A cover that is not opaque therefore shrinks the draw region but still lets
    // the part draw beneath it.
    draw->Subtract(covered);
    clip->SetRect(visible);
    clip->Subtract(opaque);
    FreeRegions();
    fDrawRegion = draw.release();
    fClipRegion = clip.release();
}

void TKFLeafPart::FreeRegions()
{
    delete fDrawRegion;
    fDrawRegion = nullptr;
    delete fClipRegion;
    fClipRegion = nullptr;
}

void TKFLeafPart::ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered)
{
    // The two regions accumulate over the pass, so parts in front must be visited before those
    // behind. The old regions go first, which leaves a hidden part with none.
    FreeRegions();
    if (!IsVisible())
        return;
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    if (fKeepsRegions)
        MakeRegions(visible, opaque, covered, KFLeafPartSourcePath, kLineDrawRegion,
                    kLineClipRegion);
    // Added after the part's own regions are made; otherwise the part would be subtracted from
    // itself.
    if (fCoverMode != 0 && IsShown())
        AddCoverage(opaque, covered);
}

void TKFLeafPart::AddCoverage(TKRRegion& opaque, TKRRegion& covered)
{
    TKRRect visible;
    GetVisibleRectInRoot(visible);
    if (visible.IsEmpty())
        return;
    // Mode 2 enters both regions, another nonzero mode only the covered one, and mode 0 neither.
    if (fCoverMode == 2)
        opaque.UnionRect(visible);
    if (fCoverMode != 0)
        covered.UnionRect(visible);
}

TKRRegion* TKFLeafPart::GetDrawRegion()
{
    if (!IsVisible())
        return nullptr;
    // The refresh may free and rebuild the regions, so the field is read only afterwards. The part
    // keeps ownership, and the pointer may be invalid after the next refresh. The result is also
    // null when the part keeps no regions.
    if (TKFWindow* window = GetWindowPtr())
        window->RefreshVisibility();
    return fDrawRegion;
}

TKRRegion* TKFLeafPart::GetClipRegion()
{
    if (!IsVisible())
        return nullptr;
    if (TKFWindow* window = GetWindowPtr())
        window->RefreshVisibility();
    return fClipRegion;
}

TKRArray<TKRRect>* TKFLeafPart::GetVisibleRectList(bool useDrawRegion)
{
    TKRRegion* region = useDrawRegion ? GetDrawRegion() : GetClipRegion();
    if (!region)
        return nullptr;
    // The caller owns the returned list and has to delete it; null means there was no region. If
    // filling fails, the list is freed here before the exception goes on.
    TKRArray<TKRRect>* list =
        NewOrRaise<TKRArray<TKRRect>>(KRErrBadParameter, kLineVisibleRectList);
    try {
        region->ForEachRect(AppendRect, list);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

void TKFLeafPart::SetKeepsRegions(bool keeps)
{
    // An unchanged setting must not mark the window's regions stale, since DrawNow makes this call
    // each time it draws.
    if (keeps == (fKeepsRegions != 0))
        return;
    fKeepsRegions = keeps;
    if (TKFWindow* window = GetWindowPtr())
        window->MarkVisibilityStale();
}

void TKFLeafPart::SetOpaque(bool opaque) { fCoverMode = opaque ? 2 : 0; }

void TKFLeafPart::SetCoverMode(int32_t mode) { fCoverMode = mode; }

// ---- hit testing

bool TKFLeafPart::ContainsPoint(const TKRPoint& localPoint)
{
    // The test uses the visible rectangle, so a portion clipped away by an ancestor cannot be hit.
    // Parts lying in front are not considered here.
    TKRRect visible;
    GetVisibleRectLocal(visible);
    return visible.Contains(localPoint);
}

bool TKFLeafPart::HitTest(const TKRPoint& rootPoint)
{
    TKRPoint local = rootPoint;
    RootToLocalPoint(local);
    return ContainsPoint(local);
}

void TKFLeafPart::FindPartAt(const TKRPoint& localPoint, TKRCountedPtr<TKFLeafPart>& out)
{
    // On a miss, out is left alone, so a find made earlier by the caller remains.
    if (ContainsPoint(localPoint))
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
}

int32_t TKFLeafPart::GetRectOverlap(const TKRRect& rect)
{
    if (!IsVisible())
        return 0;
    TKRRect mine;
    GetLocalBounds(mine);
    int32_t result = 0;
    // Answers 1 for a real overlap, 2 when only one of the two tested corners falls inside, and 0
    // for neither. Edges that merely touch are no overlap by the first test: a rectangle starting
    // at 50 does not overlap one ending at 50.
    if (rect.left < mine.right && rect.right > mine.left && rect.top < mine.bottom &&
        rect.bottom > mine.top)
        result = 1;
    else if (mine.Contains(TKRPoint(rect.left, rect.top)) ||
             mine.Contains(TKRPoint(rect.right, rect.bottom)))
        result = 2;
    if (result != 0 && fParent) {
        TKRRect inParent = rect;
        LocalToParentRect(inParent);
        const int32_t up = fParent->GetRectOverlap(inParent);
        // The rectangle must overlap every ancestor as well, so a parent's answer other than 1
        // replaces the part's own. An own result of 2 stays 2 when the parent says 1.
        if (up != 1)
            result = up;
    }
    return result;
}

// ---- the 'Part' section

uint32_t TKFLeafPart::GetSectionKey() { return KFCode("Part"); }

void TKFLeafPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("PIDT"):
        fPartID = KRReadTokenLong(stream);
        return;
    case KFCode("PInT"):
        fPartInfo.ReadBlock(stream);
        SetErasesBackground(fPartInfo.erasesBackground != 0);
        return;
    case KFCode("PPsT"):
        // Loading asks for neither invalidation nor notice to the parent. Position and size may
        // come in either order, because each call keeps the other value.
        SetPosition(KRReadTokenPoint(stream), false, false);
        return;
    case KFCode("PSzT"):
        SetSize(KRReadTokenPoint(stream), false, false);
        return;
    case KFCode("Targ"):
        SetAcceptsFirstResponder(KRReadTokenBool(stream));
        return;
    case KFCode("PVrs"):
        fPartVersion = KRReadTokenLong(stream);
        return;
    case KFCode("SwpP"):
        SetAlternatePosition(KRReadTokenPoint(stream));
        return;
    case KFCode("SwpS"):
        SetAlternateSize(KRReadTokenPoint(stream));
        return;
    case KFCode("wLnk"):
        if (!fWebLink)
            fWebLink = new TKRDynamicString;
        KRReadTokenStringInto(stream, *fWebLink);
        return;
    default:
        break;
    }
    // A key no class level knows: its value is skipped (or read by the delegate) and
    // kept as the text it was, so that writing the part gives it back.
    const int32_t start = stream.Tell();
    const bool consumed = fDelegate && fDelegate->ReadToken(this, key, stream);
    if (!consumed)
        TKRStreamBased::ReadToken(key, stream);
    const int32_t end = stream.Tell();
    TKRDynamicString text;
    // A stream position that could not be told, or an empty value, leaves the text empty; the key
    // is still kept.
    if (start >= 0 && end > start) {
        const int32_t length = end - start;
        char* buffer = static_cast<char*>(KRAllocate(static_cast<std::size_t>(length)));
        try {
            // Reading the same length again brings the stream back to the end of the value, where
            // the next key is expected.
            stream.Seek(start, 0);
            stream.Read(buffer, length);
            text.SetText(buffer, static_cast<uint32_t>(length));
        } catch (...) {
            KRFree(buffer);
            throw;
        }
        KRFree(buffer);
    }
    AppendKeptToken(key, text);
}

void TKFLeafPart::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // An id of 0 is the default and is left out. The alternates and the link are likewise written
    // only when they exist, so reading does not create them.
    if (fPartID != 0)
        KRWriteLongToken(stream, KFCode("PIDT"), fPartID);
    KRWriteStreamBasedBlock(fPartInfo, stream, KFCode("PInT"));
    KRWritePointToken(stream, KFCode("PPsT"), fPartPosition);
    KRWritePointToken(stream, KFCode("PSzT"), fPartSize);
    if (fAltPosition)
        KRWritePointToken(stream, KFCode("SwpP"), *fAltPosition);
    if (fAltSize)
        KRWritePointToken(stream, KFCode("SwpS"), *fAltSize);
    if (fWebLink)
        KRWriteStringToken(stream, KFCode("wLnk"), *fWebLink, true);
    KRWriteBoolToken(stream, KFCode("Targ"), AcceptsFirstResponder());
    KRWriteLongToken(stream, KFCode("PVrs"), fPartVersion);
    // Kept tokens are already in stream form and go out as raw bytes after the known ones.
    if (!fKeptTokens.IsEmpty())
        stream.Write(fKeptTokens.GetCString(), static_cast<int32_t>(fKeptTokens.GetByteLength()));
}

void TKFLeafPart::AppendKeptToken(uint32_t key, const TKRString& text)
{
    // Each entry is the key, a space, the value text and a carriage return. The closing return
    // separates entries, so several can be joined and written in one piece.
    TKRString15 keyText;
    keyText.SetNumberOrCode(key, false);
    fKeptTokens.AppendBytes(keyText.GetCString(), keyText.GetByteLength());
    fKeptTokens.AppendBytes(" ", 1);
    fKeptTokens.AppendBytes(text.GetCString(), text.GetByteLength());
    fKeptTokens.AppendBytes("\r", 1);
}

void TKFLeafPart::SetKeptTokenText(const TKRString& text) { fKeptTokens = text; }

void KFReadPart(TKFLeafPart* part, TKRiostream& stream)
{
    if (!part)
        KR_THROW(KRErrBadParameter);
    // The section key: the reader has chosen the class already.
    char key[KRTokenBufferSize];
    const KRErr read = KRReadRawToken(stream, key, false);
    if (read != KRNoErr)
        throw TKRException(read);
    // The part's tokens come first and its sub-parts after them, the order in which KFWritePart
    // stores them. The delegate is told last, when the children are present.
    static_cast<TKRStreamBased*>(part)->ReadBlock(stream);
    part->ReadSubParts(stream);
    if (IKFPartDelegate* delegate = part->GetDelegate())
        delegate->PartWasRead(part);
    // Set after the delegate's call, so PartWasRead still sees the version read from the stream;
    // afterwards the part counts as version 1.
    part->SetPartVersion(1);
}

void KFWritePart(TKFLeafPart* part, TKRiostream& stream)
{
    if (!part)
        KR_THROW(KRErrBadParameter);
    static_cast<TKRStreamBased*>(part)->WriteBlock(stream);
    part->WriteSubParts(stream);
}
