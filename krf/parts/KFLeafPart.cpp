// The delegate's empty hooks, construction and destruction, identity, the tree, options
// and state, help texts and the web link, and the hooks a leaf part leaves empty.
#include "parts/KFLeafPart.h"

#include "KRCursor.h"
#include "KRGlobals.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "core/KFEditorBuild.h"
#include "parts/KFDropArea.h"
#include "parts/KFLeafPartInternal.h"
#include "parts/KFNodePart.h"

using KFLeafPartInternal::NewOrRaise;
using KFLeafPartInternal::Raise;

namespace {

// The lines the leaf part's errors name.
enum : int32_t {
    // These are fixed constants rather than the compiler's line counter, so moving code in this
    // file leaves the numbers reported with the errors unchanged.
    kLineQueryNoInterfaceID = 973,
    kLineQueryNoOut = 974,
    kLineQueryRequiredMissing = 985,
    kLineStoredClassName = 1138,
    kLineSetStoredClassName = 1148,
};

// Help and tool-tip texts: from the current chain, or from the recorded file the part
// was loaded from, reopened for the read and closed again when it was not open.
bool ReadPartString(int32_t fileReference, int32_t listID, int32_t index, TKRString& text)
{
    // The string reads take a 16-bit list number, so the ID has to fit that range. A larger one
    // would wrap: 70000 would ask for list 4464.
    const int16_t id = static_cast<int16_t>(listID);
    // A reference of -1 means no recorded file. KFInitLeafPart gives every part that value, so
    // texts come from the current chain until SetResourceID says otherwise.
    if (fileReference == -1)
        return KRGetIndexedStringCurrent(text, id, index) == KRNoErr;
    bool wasOpen = false;
    TKRResourceFile* file = KRReopenRecordedFile(static_cast<uint32_t>(fileReference), wasOpen);
    if (!file)
        return false;
    // The result is kept in a local because the file object may be deleted before the function
    // returns. A file that was open already belongs to other users and must survive this read.
    const KRErr result = file->GetIndexedString(text, id, index, true);
    if (!wasOpen)
        delete file;
    return result == KRNoErr;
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

// The initialisers matter although KFInitLeafPart repeats many of them. It does not touch
// fAltSize, fAltPosition, fWebLink, fMultipleValueState, fMarker or fOwnValue, and the destructor
// deletes the first three, so they must start as null here.
TKFLeafPart::TKFLeafPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                         const TKRPoint& size)
    : fPartSize(0, 0), fPartPosition(0, 0), fVisibleRectCache(0, 0, 0, 0), fDrawRegion(nullptr),
      fClipRegion(nullptr), fKeepsRegions(1), fWantsMouseMoved(0), fCoverMode(0), fIsStatic(0),
      fLocalStorageKey(nullptr), fPartVersion(0), fAltSize(nullptr), fAltPosition(nullptr),
      fWebLink(nullptr), fPartID(0), fStoredClassName(nullptr), fExtensionCode(0), fGroupFlag(0),
      fDelegate(nullptr), fIsPersistent(1), fConstraintDeficit(0, 0), fMenuIsFrameworkDrawn(1),
      fSourceFileRef(-1), fIsRegistered(0), fMultipleValueState(0), fMarker(0), fOwnValue(0)
{
    // Virtual calls made from here reach the leaf part's own versions, since a derived class is
    // not yet constructed at this point.
    KFInitLeafPart(*this, partID, info, position, size);
}

// Expects a part that owns nothing yet. The stored class name and the region pointers are set to
// null without being freed and a new storage key replaces the old value, so running this on a part
// in use would lose what it holds.
void KFInitLeafPart(TKFLeafPart& part, int32_t partID, const TKFPartInfo& info,
                    const TKRPoint& position, const TKRPoint& size)
{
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
    part.fVisibleRectCache.SetUnionStart();
    // Each part has a key of its own, started with a null value for the calling thread and given
    // back in the destructor.
    part.fLocalStorageKey = KRNewLocalStorageKey();
    KRSetLocalStorageValue(part.fLocalStorageKey, nullptr);
    part.fIsStatic = 0;
    part.SetAcceptsFirstResponder(false);
    part.fExtensionCode = 0;
    part.fGroupFlag = 0;
    part.fDelegate = nullptr;
    part.fPartVersion = 0;
    part.fConstraintDeficit = TKRPoint(0, 0);
    // This runs after the info was copied, so the standard style replaces the text style the
    // caller passed in. A caller that wants its own style has to assign it after construction.
    // Without a standard style the one from the info stays.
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
    // The delegate is only forgotten, not deleted: the part does not own it. The class name, web
    // link and alternate size and position are owned and are deleted below.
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
    // Emptied only after the walk. Removing entries inside the loop would shift the later ones
    // down and skip some of them.
    fDropAreas.SetCount(0);
}

// ---- counting

const KRInterfaceId g_KFPartInterfaceID =
    KRMakeInterfaceId(0x5A1D0C3E, 0x7B42, 0x4F6A, 0x9C, 0x1E, 0x3D, 0x8B, 0x2A, 0x6F, 0x4E, 0x10);

// For the part interface the slot must point at a live TKRCountedPtr<IKFPart>, because it is
// assigned to and not constructed. Other IDs, and a null slot, are left to the base class.
KRErr TKFLeafPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == g_KFPartInterfaceID && slot) {
        *static_cast<TKRCountedPtr<IKFPart>*>(slot) = AsPart();
        return KRNoErr;
    }
    return TKRSMPCountedObject::QueryInterface(id, slot);
}

uint32_t TKFLeafPart::AddRef() { return TKRSMPCountedObject::AddRef(); }

// A static part is not destroyed by counting: its count is reported but not lowered. AddRef still
// raises it, so the count of such a part says nothing about how many users remain.
uint32_t TKFLeafPart::Release()
{
    if (fIsStatic)
        return TKRSMPCountedObject::GetRefCount();
    return TKRSMPCountedObject::Release();
}

// ---- identity

const char TKFLeafPart::kClassName[] = "TKFLeafPart";

const char* TKFLeafPart::GetClassName() { return kClassName; }

// Until a name is set, the first call makes one from GetClassName and keeps it. The reference
// stays good while the part lives, because SetStoredClassName writes into the same string; a
// caller holding it will see the new name.
const TKRString255& TKFLeafPart::GetStoredClassName()
{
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

// What is stored is the reference of the file the part came from, not an ID of the part. The help
// and tool-tip reads use it to find their string lists.
void TKFLeafPart::SetResourceID(int32_t fileReference) { fSourceFileRef = fileReference; }

int32_t TKFLeafPart::GetPartID() { return fPartID; }

void TKFLeafPart::SetPartID(int32_t partID) { fPartID = partID; }

void TKFLeafPart::SetIdentifier(int32_t partID) { SetPartID(partID); }

// The signed ID is reinterpreted, so a part ID of -1 gives the tag 4294967295.
uint32_t TKFLeafPart::GetTag() { return static_cast<uint32_t>(GetPartID()); }

// ---- the tree

void TKFLeafPart::SetParent(TKFLeafPart* parent)
{
    // Only the child's side of the link is set; the parent's list of children is not touched. The
    // responder chain follows the parent, so a next responder set earlier is replaced, and a null
    // parent clears it.
    fParent = parent;
    SetNextResponder(parent ? parent->AsResponder() : static_cast<TKFResponder*>(nullptr));
}

TKFResponder* TKFLeafPart::GetNextResponderPtr()
{
    // An explicitly set next responder wins. The parent is the fallback, which keeps the chain
    // going up the tree when that one has been cleared.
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

// Walks from this part up to the root, so the part itself counts as a match. A null argument, or
// one that FromPart cannot turn into a leaf part, gives false.
bool TKFLeafPart::IsSelfOrAncestor(IKFPart* part)
{
    TKFLeafPart* wanted = FromPart(part);
    if (!wanted)
        return false;
    for (TKFLeafPart* p = this; p; p = p->fParent.Get())
        if (p == wanted)
            return true;
    return false;
}

// The walk starts at the given part, so a part counts as its own ancestor. A caller that needs a
// strict ancestor must rule out equality itself. Null gives false.
bool TKFLeafPart::IsAncestorOf(TKFLeafPart* part)
{
    for (TKFLeafPart* p = part; p; p = p->fParent.Get())
        if (p == this)
            return true;
    return false;
}

// Starts at the parent, so the part's own ID is not considered. When several ancestors share an
// ID, the nearest one is returned.
IKFPart* TKFLeafPart::FindAncestorByID(int32_t partID)
{
    for (TKFLeafPart* p = fParent.Get(); p; p = p->fParent.Get())
        if (p->GetPartID() == partID)
            return p->AsPart();
    return nullptr;
}

// The other lookups by ID in this file all end here. A leaf can only answer for itself and ignores
// the filter.
TKFLeafPart* TKFLeafPart::FindPartByIDPtr(int32_t partID, IKFPartFilter*)
{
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

// Fills many typed pointers in one pass: each entry names a part ID, an interface and the slot to
// receive it. If the second of three entries is required and missing, the first slot keeps its
// pointer, the second is null and the third has not been touched.
void TKFLeafPart::QuerySubPartInterfaces(TKRArray<TKFSubPartQuery>& table)
{
    // Entries handled before a failure keep what they found.
    for (uint32_t i = 0; i < table.GetCount(); ++i) {
        const TKFSubPartQuery& entry = table[i];
        // Raise must not return here, because the code below dereferences the pointers just
        // tested.
        if (!entry.interfaceID)
            Raise(KRErrBadParameter, kLineQueryNoInterfaceID);
        if (!entry.out)
            Raise(KRErrBadParameter, kLineQueryNoOut);
        // The slot is cleared before the search so that a pointer left from earlier cannot pass
        // for a result.
        auto* cell = static_cast<TKRCountedPtr<IKRUnknown>*>(entry.out);
        *cell = nullptr;
        // The result code is not looked at; the slot itself tells whether the interface was found.
        // A missing part and a part without the interface therefore end the same way.
        if (TKFLeafPart* part = FindPartByIDPtr(entry.partID, nullptr))
            part->QueryInterface(*entry.interfaceID, entry.out);
        // An optional entry that found nothing is no error: its slot is null, and the caller has
        // to test it.
        if (entry.required && !cell->Get())
            Raise(KRErrBadParameter, kLineQueryRequiredMissing);
    }
}

void TKFLeafPart::AddChildPart(IKFPart*) {}

// Only a node part holds children: another parent has nothing to remove.
void TKFLeafPart::RemoveFromParent()
{
    if (fParent && fParent->IsNodePart())
        static_cast<TKFNodePart*>(fParent.Get())->RemoveChild(this);
}

bool TKFLeafPart::HasChildren() { return false; }

// An override may return true only in a class derived from TKFNodePart, since RemoveFromParent and
// SetShown cast the parent on the strength of this answer.
bool TKFLeafPart::IsNodePart() { return false; }

// The question is passed up the tree until an ancestor overrides it; a part without a parent is
// not frontmost.
bool TKFLeafPart::IsFrontmost() { return fParent ? fParent->IsFrontmost() : false; }

bool TKFLeafPart::IsTabContainer() { return false; }

// ---- options and state

bool TKFLeafPart::IsEnabled()
{
    if (!fPartInfo.enabled)
        return false;
    // The effective state: one disabled ancestor disables everything below it. A part without a
    // parent depends on its own flag alone.
    return fParent ? fParent->IsEnabled() : true;
}

void TKFLeafPart::SetEnabled(bool enabled)
{
    // Compares with the part's own flag, not with IsEnabled. Under a disabled parent,
    // SetEnabled(true) on a part whose flag is already set does nothing, and IsEnabled stays
    // false.
    if (enabled == (fPartInfo.enabled != 0))
        return;
    fPartInfo.enabled = enabled;
    Invalidate();
}

bool TKFLeafPart::IsShown() { return fPartInfo.shown != 0; }

void TKFLeafPart::SetShown(bool shown, bool)
{
    // Asking for the current state ends here, so neither an invalidation nor the notice to the
    // parent is repeated.
    if (shown == IsShown())
        return;
    if (!shown) {
        // Still shown here, so the area it leaves is invalidated.
        ResetVisibleRect();
        Invalidate();
        fPartInfo.shown = 0;
    } else {
        // The reverse of the order used for hiding: the flag is set first, so the visible
        // rectangle is reset and the area invalidated with the part already counting as shown.
        fPartInfo.shown = 1;
        ResetVisibleRect();
        Invalidate();
    }
    // The editor's containers follow their children's visibility themselves.
    if (KFIsEditorBuild() && fParent && fParent->IsNodePart())
        static_cast<TKFNodePart*>(fParent.Get())->ChildVisibilityChanged(this);
}

// Unlike IsShown, this needs the whole chain of parents. A part without a parent is not visible
// however its flag stands, so the top of the tree has to override this to let anything below it be
// visible.
bool TKFLeafPart::IsVisible() { return fParent && IsShown() && fParent->IsVisible(); }

bool TKFLeafPart::ClipsToParent() { return fPartInfo.clipsToParent != 0; }

bool TKFLeafPart::ErasesBackground() { return fPartInfo.erasesBackground != 0; }

// Only the option changes. Nothing is invalidated, unlike in SetEnabled, so a caller that wants
// the effect on screen at once must ask for the redraw.
void TKFLeafPart::SetErasesBackground(bool erases) { fPartInfo.erasesBackground = erases; }

void TKFLeafPart::SetInvalidatesWhole(bool whole) { fPartInfo.invalidatesWhole = whole; }

void TKFLeafPart::SetCursorID(int32_t cursorID) { fPartInfo.cursorID = cursorID; }

void TKFLeafPart::SetAndShowCursorID(int32_t cursorID)
{
    SetCursorID(cursorID);
    KRSetCursorShape(cursorID);
}

void TKFLeafPart::SetWantsMouseMoved(bool wants) { fWantsMouseMoved = wants; }

// The wish is kept while the part is hidden and counts again once it is visible.
bool TKFLeafPart::WantsMouseMoved() { return fWantsMouseMoved && IsVisible(); }

void TKFLeafPart::AssignTextStyle(const TKRTextStyle& style) { fPartInfo.textStyle = style; }

void TKFLeafPart::SetTextStyle(int32_t standardStyle, const TKRString& fontName, int32_t size,
                               int32_t face)
{
    TKRTextStyle style;
    style.standardStyle = standardStyle;
    // Only -1 takes the font name, size and face from the caller. With a standard style of 3 and a
    // size of 12, the 12 is dropped and the style keeps its default size, which GetTextStyle then
    // reports.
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

// Removes the first match only, so an area listed twice needs two calls. An area that is not
// listed is ignored.
void TKFLeafPart::RemoveDropArea(TKFDropArea* area)
{
    for (uint32_t i = 0; i < fDropAreas.GetCount(); ++i) {
        if (fDropAreas[i] == area) {
            fDropAreas.RemoveElements(i, 1);
            return;
        }
    }
}

void TKFLeafPart::SetAlternateSize(const TKRPoint& size)
{
    // Allocated at first use and then reused, so the pointer stays null in a part that was never
    // given an alternate size. The destructor frees it.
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
    // A list ID of -1 marks a part without help text, and the caller's string is left as it was.
    if (fPartInfo.helpListID == -1)
        return false;
    return ReadPartString(fSourceFileRef, fPartInfo.helpListID, fPartInfo.helpIndex, text);
}

bool TKFLeafPart::ShowHelp(TKRString& text, TKRPoint&, const TKRPoint&)
{
    // A text that was read but is empty counts as no help. The read has to come first, because it
    // fills the string tested after it.
    return GetHelpText(text) && !text.IsEmpty();
}

bool TKFLeafPart::GetToolTipText(TKRString& text, int32_t, int32_t)
{
    // Tool tips also require the part to be visible, a condition GetHelpText does not set.
    if (fPartInfo.toolTipListID == -1 || !IsVisible())
        return false;
    return ReadPartString(fSourceFileRef, fPartInfo.toolTipListID, fPartInfo.toolTipIndex, text);
}

// The string remains the part's own and null means no link. A caller must not keep the pointer
// across SetWebLink, which deletes the string when given an empty link.
const TKRString* TKFLeafPart::GetWebLink() { return fWebLink; }

void TKFLeafPart::SetWebLink(const TKRString& link)
{
    // An empty link removes the stored one, so GetWebLink returns null in that case and not an
    // empty string.
    if (link.IsEmpty()) {
        delete fWebLink;
        fWebLink = nullptr;
        return;
    }
    if (!fWebLink)
        fWebLink = new TKRDynamicString;
    *fWebLink = link;
}

// ---- the value interface: a leaf part has no value (its SetValue is the gate of
// multiple values, with the operations of the state)

void TKFLeafPart::GetValue(void*, uint32_t) {}

void TKFLeafPart::ReadCustomData(const TKFPropertyRecord&) {}

void TKFLeafPart::WriteCustomData(const TKFPropertyRecord&) {}

// ---- empty hooks of the table

void TKFLeafPart::DrawContent(IKRGraphicContext*, const TKRRect&) {}

// Passes straight on to DrawContent, so a part that only has something to paint can override that
// and leave this alone.
void TKFLeafPart::Draw(IKRGraphicContext* context, const TKRRect& update)
{
    DrawContent(context, update);
}

void TKFLeafPart::ListHook(int32_t) {}

void TKFLeafPart::WindowShownChanged(bool) {}

void TKFLeafPart::SpareHook(int32_t) {}

// None of the arguments is written, so the count, the flag and the areas stay as the caller set
// them; they need sensible values before the call.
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

// A leaf has no children to offer the point to, so dispatching goes directly to its own handler.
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

// Neither this nor WriteSubParts moves the stream. An override of one needs a matching override of
// the other, or reading would fall out of step with what was written.
void TKFLeafPart::ReadSubParts(TKRiostream&) {}

void TKFLeafPart::WriteSubParts(TKRiostream&) {}

// The rectangle is emptied rather than left alone, so a caller does not go on with old bounds when
// there are no children.
void TKFLeafPart::GetChildrenBounds(TKRRect& bounds) { bounds.SetEmpty(); }
