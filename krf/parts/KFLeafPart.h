// The leaf part: the common object behind every element of the user interface. A part
// has a size and a position in its parent, an ID by which code finds it and the options
// of its part information; it is at once a thread-safe counted object, the part
// interface IKFPart through which other code sees parts, a responder with an undo
// history that takes commands and sends its messages up the chain, and a stream-based
// object that reads and writes its 'Part' section. All of it runs on the user-interface
// thread; only the reference count is interlocked.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "KRTextStyle.h"
#include "core/KFAction.h"
#include "core/KFCode.h"
#include "parts/KFConstraints.h"
#include "parts/KFPartInfo.h"

class IKFPart;
class IKFWindow;
class TKFDropArea;
class TKFDropCandidate;
class TKFLeafPart;
class TKFPropertyRecord;
class TKFWindow;
class TKRPlatformEvent;
class TKRPlatformWindow;
class TKRRegion;
class TKRLocalStorageKey;

// The link cursor, a cursor resource of the program.
constexpr int32_t KFLinkCursorID = 10016;

// Where the leaf part's errors are raised from.
constexpr const char* KFLeafPartSourcePath = "krf/KFLeafPart";

// The largest coordinate, of either sign, that a record may give a part's position or
// size: the geometry adds them up along a tree and around windows, which must stay
// within 32 bits. A record beyond it is refused.
constexpr int32_t KFLargestPartCoordinate = 1 << 24;
constexpr bool KFIsHeldPartCoordinate(int32_t value)
{
    return value >= -KFLargestPartCoordinate && value <= KFLargestPartCoordinate;
}

// The numbered messages parts send up the responder chain and to their listeners.
enum : uint32_t {
    KFPartMessageEnableFamily = 1, // data: KFEnableFamilyRecord
    KFPartMessageTrackBegin = 2,
    KFPartMessageTracking = 3,
    KFPartMessageTrackEnd = 4,
    KFPartMessageValueChanged = 5, // no data
    KFPartMessageRelay = 6,        // data: KFRelayRecord
    KFPartMessageCollectLive = 11, // data: TKRArray<TKFResponder*>
    KFPartMessageMenuItemChosen = 41,
    KFPartMessageMenuClosed = 42,
    KFPartMessageResignFocus = 54,
    KFPartMessageWheel = 61, // data: TKFTypedValue 'in32'
};

// Message 1: a part of an enable family tells the others its enabled state.
struct KFEnableFamilyRecord {
    int32_t family;
    uint8_t enabled;
};

// Message 6: carries another message up the chain until someone takes it.
struct KFRelayRecord {
    uint32_t message;
    KFEnableFamilyRecord* record;
    uint8_t handled;
};

// The representations of IKFPart::GetValue and IKFPart::SetValue.
enum : uint32_t {
    KFValueTypeBool = KFCode("bool"),
    KFValueTypeInt16 = KFCode("in16"),
    KFValueTypeInt32 = KFCode("in32"),
    KFValueTypeReal32 = KFCode("re32"),
    KFValueTypeReal64 = KFCode("re64"),
    KFValueTypeString = KFCode("str "),
    KFValueTypeMultiInt32 = KFCode("mi32"),
    KFValueTypeMultiReal32 = KFCode("mr32"),
    KFValueTypeCurvePointsInt = KFCode("mcpi"),
    KFValueTypeCurvePointsReal = KFCode("mcpr"),
    KFValueTypeVector2 = KFCode("vec2"),
    KFValueTypeVector3 = KFCode("vec3"),
    KFValueTypeRGBColor = KFCode("RGBc"),
    KFValueTypeColor = KFCode("colo"),
    KFValueTypeGradient = KFCode("grad"),
    KFValueTypeAction = KFCode("actn"),
    KFValueTypeList = KFCode("list"),
};

// A type code and a 32-bit value: the form of part values and of the wheel message.
struct TKFTypedValue {
    uint32_t type;
    int32_t value;
};

// The multiple-value state of a part: with it one part shows the values of several
// edited objects at once. Mode and passes are switched by the part's owner.
enum : uint8_t {
    KFMultipleValueTakesPart = 0x01,   // value parts set it when constructed
    KFMultipleValueKeepsTaking = 0x02, // a mixed pass still takes values
    KFMultipleValueMode = 0x04,
    KFMultipleValueMixed = 0x08,
    KFMultipleValuePassRunning = 0x10,
    KFMultipleValueFirstToCome = 0x20, // the running pass has had no value yet
    KFMultipleValueInvalidate = 0x40,  // a value of the pass changed the part, redraw asked
    KFMultipleValueNotify = 0x80,      // a value of the pass changed the part, notice asked
};

// The string list whose first string an edit text shows for a mixed value.
constexpr int16_t KFMixedValueStringList = 10018;

// What a click did: bit 0 says it was handled.
class TKFFlagPair {
public:
    TKFFlagPair() : fBits(0) {}
    TKFFlagPair(bool first, bool second) : fBits(0)
    {
        if (first)
            fBits |= 1;
        if (second)
            fBits |= 2;
    }
    bool IsHandled() const { return (fBits & 1) != 0; }
    bool GetSecond() const { return (fBits & 2) != 0; }
    uint32_t GetBits() const { return fBits; }

private:
    uint32_t fBits;
};

// Limits the searches by part ID below a node part; the leaf part never asks it.
class IKFPartFilter {
public:
    // True stops the search below the part.
    virtual bool Excludes(IKFPart* part) = 0;

protected:
    ~IKFPartFilter() = default;
};

// An object a program attaches to parts whose behaviour it extends: the part offers it
// its reading, bounds changes, drawing and mouse first. Every hook does nothing (or
// declines) until a delegate overrides it. The part neither owns nor counts it.
class IKFPartDelegate {
public:
    virtual ~IKFPartDelegate();
    // The part's block and sub-parts have been read.
    virtual void PartWasRead(TKFLeafPart* part);
    virtual void BoundsChanged(TKFLeafPart* part, const TKRRect& oldBounds,
                               const TKRRect& newBounds, bool invalidate);
    // A key no class level of the part knows; true when the delegate read its value.
    virtual bool ReadToken(TKFLeafPart* part, uint32_t key, TKRiostream& stream);
    virtual TKRPlatformWindow* GetPlatformWindow(TKFLeafPart* part);
    virtual void WindowActivated(TKFLeafPart* part, bool active);
    virtual void Draw(TKFLeafPart* part, IKRGraphicContext* context, const TKRRect& clip);
    virtual bool HasCursorAt(TKFLeafPart* part, const TKRPoint& point, TKRPlatformEvent* event);
    virtual TKFFlagPair MouseDown(TKFLeafPart* part, const TKRPoint& point,
                                  TKRPlatformEvent* event);
    virtual void MouseExited(TKFLeafPart* part, TKRPlatformEvent* event);
    virtual bool ContextClick(TKFLeafPart* part, const TKRPoint& point, TKRPlatformEvent* event);
    virtual bool MiddleClick(TKFLeafPart* part, const TKRPoint& point, TKRPlatformEvent* event);
    virtual bool MouseWheel(TKFLeafPart* part, const TKRPoint& point, const TKRPoint& globalPoint,
                            int16_t delta);
    virtual void DetachedFromWindow(TKFLeafPart* part);
};

// One entry of IKFPart::QuerySubPartInterfaces. out is the caller's TKRCountedPtr<I>
// for the interface I that interfaceID names (an interface derived from IKRUnknown
// alone, so its cell holds an IKRUnknown pointer).
struct TKFSubPartQuery {
    int32_t partID;
    const KRInterfaceId* interfaceID;
    uint8_t required;
    void* out;
};

// The identifier of IKFPart: a leaf part's interface query answers it with its part
// side, so that a responder can be asked whether it is a part.
extern const KRInterfaceId g_KFPartInterfaceID;

// The part interface. Every part is a TKFLeafPart; a part handed through the interface
// is its IKFPart side, and TKFLeafPart::FromPart turns it back.
class IKFPart : public IKRUnknown {
public:
    // Registers the part with its window; false when it has none.
    virtual bool AttachToWindow() = 0;
    virtual void Draw(IKRGraphicContext* context, const TKRRect& update) = 0;
    virtual void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                 TKRPlatformEvent* event) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Local coordinates.
    virtual void InvalidateRect(const TKRRect& rect) = 0;
    virtual void Invalidate() = 0;
    virtual void AddUpdateRect(const TKRRect& rect) = 0;
    virtual void RedrawNow() = 0;
    virtual IKFPart* FindPartByIDPtr(int32_t partID) = 0;
    virtual void FindPartByID(TKRCountedPtr<IKFPart>& out, int32_t partID) = 0;
    virtual void QuerySubPartInterfaces(TKRArray<TKFSubPartQuery>& table) = 0;
    virtual void AddChildPart(IKFPart* part) = 0;
    virtual void RemoveFromParent() = 0;
    virtual void* GetNativeWindowHandle() = 0;
    virtual void GetScreenContext(TKRCountedPtr<IKRGraphicContext>& out) = 0;
    virtual void GetParent(TKRCountedPtr<IKFPart>& out) = 0;
    virtual IKFPart* GetParentPtr() = 0;
    virtual void GetWindow(TKRCountedPtr<IKFPart>& out) = 0;
    virtual void GetBaseWindow(TKRCountedPtr<IKFPart>& out) = 0;
    virtual IKFWindow* GetWindowInterface() = 0;
    virtual void GetSize(TKRPoint& size) = 0;
    virtual int32_t GetPartID() = 0;
    virtual bool CanBeTarget() = 0;
    virtual void GetOriginInRoot(TKRPoint& origin) = 0;
    virtual void GetPosition(TKRPoint& position) = 0;
    virtual void GetLocalOrigin(TKRPoint& origin) = 0;
    virtual void GetBoundsInParent(TKRRect& bounds) = 0;
    virtual void GetBoundsInRoot(TKRRect& bounds) = 0;
    virtual void GetLocalBounds(TKRRect& bounds) = 0;
    virtual void GetVisibleRectLocal(TKRRect& rect) = 0;
    virtual void GetVisibleRectInParent(TKRRect& rect) = 0;
    virtual void GetVisibleRectInRoot(TKRRect& rect) = 0;
    virtual void GetChildrenBounds(TKRRect& bounds) = 0;
    virtual void SetSize(const TKRPoint& size, bool invalidate, bool notify) = 0;
    virtual void SetPosition(const TKRPoint& position, bool invalidate, bool notify) = 0;
    // Bounds in the parent's coordinates.
    virtual void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) = 0;
    virtual void SwapOrientation() = 0;
    virtual void GetValue(void* value, uint32_t type) = 0;
    virtual void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) = 0;
    virtual void SetShown(bool shown, bool deep) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetPartID(int32_t partID) = 0;
    virtual void SetCursorID(int32_t cursorID) = 0;
    virtual void SetAndShowCursorID(int32_t cursorID) = 0;
    virtual void SetErasesBackground(bool erases) = 0;
    virtual void SetInvalidatesWhole(bool whole) = 0;
    virtual void SetWantsMouseMoved(bool wants) = 0;
    virtual void SetKeepsRegions(bool keeps) = 0;
    virtual void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) = 0;
    virtual void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) = 0;
    virtual void MouseExited(TKRPlatformEvent* event) = 0;
    virtual void DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors) = 0;
    virtual void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) = 0;
    virtual void DragExited(const TKRArray<uint32_t>& flavors) = 0;
    virtual void BindGraphicContext(IKRGraphicContext* context) = 0;
    virtual void SetContextOrigin(IKRGraphicContext* context) = 0;
    virtual void ClipGraphicContext(IKRGraphicContext* context) = 0;
    // A new array owned by the caller, or null.
    virtual TKRArray<TKRRect>* GetVisibleRectList(bool useDrawRegion) = 0;
    virtual void DrawNow(bool useBackBuffer, const TKRRect* rect) = 0;
    virtual void Close() = 0;
    virtual void LocalToParentRect(TKRRect& rect) = 0;
    virtual void LocalToParentPoint(TKRPoint& point) = 0;
    virtual void LocalToRootRect(TKRRect& rect) = 0;
    virtual void LocalToRootPoint(TKRPoint& point) = 0;
    virtual void LocalToWindowRect(TKRRect& rect) = 0;
    virtual void LocalToWindowPoint(TKRPoint& point) = 0;
    virtual void LocalToScreenRect(TKRRect& rect) = 0;
    virtual void LocalToScreenPoint(TKRPoint& point) = 0;
    virtual void ParentToLocalRect(TKRRect& rect) = 0;
    virtual void ParentToLocalPoint(TKRPoint& point) = 0;
    virtual void RootToLocalRect(TKRRect& rect) = 0;
    virtual void RootToLocalPoint(TKRPoint& point) = 0;
    virtual void WindowToLocalRect(TKRRect& rect) = 0;
    virtual void WindowToLocalPoint(TKRPoint& point) = 0;
    virtual void ScreenToLocalRect(TKRRect& rect) = 0;
    virtual void ScreenToLocalPoint(TKRPoint& point) = 0;
    virtual void SetOpaque(bool opaque) = 0;
    // Index -1 takes the font name, size and face given; any other index is the
    // standard style of that index.
    virtual void SetTextStyle(int32_t standardStyle, const TKRString& fontName, int32_t size,
                              int32_t face) = 0;
    virtual void GetTextStyle(int32_t& standardStyle, TKRString& fontName, int32_t& size,
                              int32_t& face) = 0;
    virtual const TKRString* GetWebLink() = 0;
    // An empty text removes the link.
    virtual void SetWebLink(const TKRString& link) = 0;
    virtual void SetIdentifier(int32_t partID) = 0;
    // A part editor's property: read takes the record's value, write fills its storage.
    virtual void ReadCustomData(const TKFPropertyRecord& record) = 0;
    virtual void WriteCustomData(const TKFPropertyRecord& record) = 0;
    virtual void ReleaseFocus() = 0;
    virtual void* GetDeviceContext() = 0;
    virtual IKFPart* FindAncestorByID(int32_t partID) = 0;
    virtual int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) = 0;
    virtual IKFResponder* GetResponder() = 0;
    // 0 transparent, 1 covering, 2 opaque.
    virtual void SetCoverMode(int32_t mode) = 0;
    virtual bool IsSelfOrAncestor(IKFPart* part) = 0;
    // The marker (a byte, never in part records) and the multiple-value state.
    virtual void SetMarked(uint8_t flag) = 0;
    virtual uint8_t IsMarked() = 0;
    // The nearest marked ancestor, from the parent up; null for none. Not counted.
    virtual IKFPart* FindMarkedAncestor() = 0;
    // On only for a part that takes part; off keeps only whether it takes part and
    // keeps taking values. Nothing when the mode already is as asked.
    virtual void SetMultipleValueMode(bool on) = 0;
    virtual bool IsMultipleValueMode() = 0;
    virtual bool IsMixedValue() = 0;
    // The mode on, then mixed whatever the switch did.
    virtual void SetMixedValue() = 0;
    // In the mode: a new pass whose first value is still to come.
    virtual void BeginMultipleValuePass() = 0;
    // In the mode: the pass ends, and a pass that changed the part or turned it mixed
    // runs the part's value-changed step once for the type.
    virtual void EndMultipleValuePass(uint32_t type) = 0;
    // Bit 2 of the multiple-value state, the mode bit, for callers that read the state
    // byte by its bits.
    virtual bool GetStateBit2() = 0;

protected:
    ~IKFPart() = default;
};

class TKFLeafPart : public TKRSMPCountedObject,
                    public IKFPart,
                    public TKFActionResponder,
                    public TKRStreamBased {
public:
    // The counted object's allocation (both counted bases bring one).
    KR_CLASS_ALLOCATION

    // The name GetClassName answers and the class is registered under.
    static const char kClassName[];

    TKFLeafPart();
    TKFLeafPart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                const TKRPoint& size);
    // A new default part; its first reference goes to out.
    static void Create(TKRCountedPtr<TKFLeafPart>& out);

    // The part behind an interface pointer; null stays null.
    static TKFLeafPart* FromPart(IKFPart* part) { return static_cast<TKFLeafPart*>(part); }
    IKFPart* AsPart() { return this; }
    TKFResponder* AsResponder() { return this; }

    // ---- the main table (the counted object's four first)
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    // A static part is never freed: its count is answered unchanged.
    uint32_t Release() override;
    ~TKFLeafPart() override;
    virtual const char* GetClassName();
    virtual void DrawContent(IKRGraphicContext* context, const TKRRect& update);
    virtual void FindPartByID(int32_t partID, TKRCountedPtr<TKFLeafPart>& out,
                              IKFPartFilter* filter);
    virtual void ListHook(int32_t value);
    virtual void GetBoundsInWindow(TKRRect& bounds);
    // 'Enab' and every ancestor enabled.
    bool IsEnabled() override;
    virtual bool ClipsToParent();
    virtual bool GetToolTipText(TKRString& text, int32_t unused1, int32_t unused2);
    // The help the mouse-over tracking shows as a tip for the local point: the part's
    // help text here; parts with more than one tip (a toolbar's tools) answer for the
    // point and may place the tip (screen coordinates), otherwise the location stays.
    virtual bool ShowHelp(TKRString& text, TKRPoint& tipLocation, const TKRPoint& localPoint);
    // The nearest enclosing window; window classes answer themselves.
    virtual TKFWindow* GetWindowPtr();
    virtual void GetWindow(TKRCountedPtr<TKFLeafPart>& out);
    // The nearest enclosing base window, both of them.
    virtual TKFLeafPart* GetBaseWindowPtr();
    virtual TKFLeafPart* GetTopBaseWindowPtr();
    virtual void GetBaseWindow(TKRCountedPtr<TKFLeafPart>& out);
    virtual void GetEnclosingScroller(TKRCountedPtr<TKFLeafPart>& out, bool directParentOnly);
    virtual TKRPlatformWindow* GetPlatformWindowPtr();
    virtual void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out);
    virtual void GetDrawingContextRef(TKRCountedPtr<IKRGraphicContext>& out);
    virtual bool IsShown();
    virtual bool ErasesBackground();
    virtual void AssignTextStyle(const TKRTextStyle& style);
    virtual void SetConstraints(const TKFConstraints& constraints);
    virtual void MoveBy(const TKRPoint& delta, bool invalidate, bool notify);
    virtual void MoveToInRoot(const TKRPoint& point, bool invalidate, bool notify);
    virtual void SetBoundsLocal(const TKRRect& bounds, bool invalidate, bool notify);
    virtual void SetBoundsInRoot(const TKRRect& bounds, bool invalidate, bool notify);
    virtual bool IsFrontmost();
    // 0 no overlap, 1 overlap, 2 touching at a corner; asked up through the parents.
    virtual int32_t GetRectOverlap(const TKRRect& rect);
    virtual bool IsTabContainer();
    virtual void AddCoverage(TKRRegion& opaque, TKRRegion& covered);
    virtual void ClipOutSelf(IKRGraphicContext* context);
    virtual void ResetVisibleRect();
    virtual void ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered);
    // The parent is counted; the next responder becomes the parent's responder side.
    virtual void SetParent(TKFLeafPart* parent);
    virtual void InvalidateInWindow(const TKRRect& rect);
    virtual void InvalidateAllInWindow();
    virtual void InvalidateEdgeStripes(const TKRRect& a, const TKRRect& b, int32_t stripeWidth,
                                       int32_t stripeHeight);
    virtual void WindowShownChanged(bool shown);
    virtual void SpareHook(int32_t value);
    virtual bool ContainsPoint(const TKRPoint& localPoint);
    virtual bool HitTest(const TKRPoint& rootPoint);
    virtual bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                                     bool invalidate);
    virtual void ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                                    bool invalidate);
    virtual TKFLeafPart* FindPartByIDPtr(int32_t partID, IKFPartFilter* filter);
    virtual void FindPartAt(const TKRPoint& localPoint, TKRCountedPtr<TKFLeafPart>& out);
    virtual void ResizeForParentChange(TKRRect& bounds, const TKRRect& oldParentBounds,
                                       const TKRRect& newParentBounds);
    virtual void FindDropTarget(const TKRPoint& point, TKFDropArea* current,
                                TKFDropCandidate* candidate, uint32_t& flavor,
                                TKRCountedPtr<TKFDropArea>* out, bool& accept);
    virtual void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                               TKRCountedPtr<TKFDropArea>* out, bool& accept);
    virtual void TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                               const TKRArray<uint32_t>& flavors, int32_t phase);
    virtual void FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                                TKRCountedPtr<IKRUnknown>& target);
    virtual void SetWindowActive(bool active);
    virtual void SetActiveState(bool active);
    virtual void HandleMouseWheel(const TKRPoint& point, const TKRPoint& globalPoint,
                                  int16_t delta);
    virtual void SendWheelMessage(const TKRPoint& point, const TKRPoint& globalPoint,
                                  int16_t delta);
    virtual bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                 TKRCountedPtr<TKFLeafPart>& out);
    virtual bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event);
    // The cursor of the part at the mouse position.
    virtual void UpdateCursor();
    virtual void MouseEnter(const TKRPoint& point, TKRPlatformEvent* event);
    virtual void MouseMove(const TKRPoint& point, TKRPlatformEvent* event);
    virtual void MouseExit(TKRPlatformEvent* event);
    virtual void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                   TKRPlatformEvent* event);
    virtual bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event);
    virtual bool ShowContextualMenu(const TKRPoint& point, TKRPlatformEvent* event);
    virtual bool HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent* event);
    virtual bool DoMiddleClick(const TKRPoint& point, TKRPlatformEvent* event);
    virtual void DetachFromWindow();
    virtual void DrawInContext(IKRGraphicContext* context, const TKRRect& update);
    virtual bool DispatchPointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data);
    virtual bool HandlePointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data);
    virtual bool DoIdle(int32_t phase, IKRGraphicContext* context);
    virtual void BroadcastValueChanged();
    // Message 1 to the enable family, when 'SndE' is set.
    virtual void BroadcastEnable(bool enabled);
    virtual bool HasChildren();
    virtual bool IsNodePart();
    // Made from GetClassName on first use.
    virtual const TKRString255& GetStoredClassName();
    virtual void SetStoredClassName(const TKRString& name);
    virtual bool WantsMouseMoved();
    // The recorded resource file the part tree was loaded from.
    virtual void SetResourceID(int32_t fileReference);
    virtual void DidLoadFromResource();
    virtual void ReadSubParts(TKRiostream& stream);
    virtual void WriteSubParts(TKRiostream& stream);

    // ---- IKFPart
    bool AttachToWindow() override;
    void Draw(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void SetEnabled(bool enabled) override;
    void InvalidateRect(const TKRRect& rect) override;
    void Invalidate() override;
    void AddUpdateRect(const TKRRect& rect) override;
    void RedrawNow() override;
    IKFPart* FindPartByIDPtr(int32_t partID) override;
    void FindPartByID(TKRCountedPtr<IKFPart>& out, int32_t partID) override;
    void QuerySubPartInterfaces(TKRArray<TKFSubPartQuery>& table) override;
    void AddChildPart(IKFPart* part) override;
    void RemoveFromParent() override;
    void* GetNativeWindowHandle() override;
    void GetScreenContext(TKRCountedPtr<IKRGraphicContext>& out) override;
    void GetParent(TKRCountedPtr<IKFPart>& out) override;
    IKFPart* GetParentPtr() override;
    void GetWindow(TKRCountedPtr<IKFPart>& out) override;
    void GetBaseWindow(TKRCountedPtr<IKFPart>& out) override;
    IKFWindow* GetWindowInterface() override;
    void GetSize(TKRPoint& size) override;
    int32_t GetPartID() override;
    bool CanBeTarget() override;
    void GetOriginInRoot(TKRPoint& origin) override;
    void GetPosition(TKRPoint& position) override;
    void GetLocalOrigin(TKRPoint& origin) override;
    void GetBoundsInParent(TKRRect& bounds) override;
    void GetBoundsInRoot(TKRRect& bounds) override;
    void GetLocalBounds(TKRRect& bounds) override;
    void GetVisibleRectLocal(TKRRect& rect) override;
    void GetVisibleRectInParent(TKRRect& rect) override;
    void GetVisibleRectInRoot(TKRRect& rect) override;
    void GetChildrenBounds(TKRRect& bounds) override;
    void SetSize(const TKRPoint& size, bool invalidate, bool notify) override;
    void SetPosition(const TKRPoint& position, bool invalidate, bool notify) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void SwapOrientation() override;
    void GetValue(void* value, uint32_t type) override;
    // In multiple-value mode the pass decides what becomes of the value; outside it,
    // and for the part's own input, ApplyValue takes it.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    void SetShown(bool shown, bool deep) override;
    bool IsVisible() override;
    void SetPartID(int32_t partID) override;
    void SetCursorID(int32_t cursorID) override;
    void SetAndShowCursorID(int32_t cursorID) override;
    void SetErasesBackground(bool erases) override;
    void SetInvalidatesWhole(bool whole) override;
    void SetWantsMouseMoved(bool wants) override;
    void SetKeepsRegions(bool keeps) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;
    void DragEntered(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragMoved(const TKRPoint& point, const TKRArray<uint32_t>& flavors) override;
    void DragExited(const TKRArray<uint32_t>& flavors) override;
    void BindGraphicContext(IKRGraphicContext* context) override;
    void SetContextOrigin(IKRGraphicContext* context) override;
    void ClipGraphicContext(IKRGraphicContext* context) override;
    TKRArray<TKRRect>* GetVisibleRectList(bool useDrawRegion) override;
    void DrawNow(bool useBackBuffer, const TKRRect* rect) override;
    // Closes the responder side (also as the responder's own Close).
    void Close() override;
    void LocalToParentRect(TKRRect& rect) override;
    void LocalToParentPoint(TKRPoint& point) override;
    void LocalToRootRect(TKRRect& rect) override;
    void LocalToRootPoint(TKRPoint& point) override;
    void LocalToWindowRect(TKRRect& rect) override;
    void LocalToWindowPoint(TKRPoint& point) override;
    void LocalToScreenRect(TKRRect& rect) override;
    void LocalToScreenPoint(TKRPoint& point) override;
    void ParentToLocalRect(TKRRect& rect) override;
    void ParentToLocalPoint(TKRPoint& point) override;
    void RootToLocalRect(TKRRect& rect) override;
    void RootToLocalPoint(TKRPoint& point) override;
    void WindowToLocalRect(TKRRect& rect) override;
    void WindowToLocalPoint(TKRPoint& point) override;
    void ScreenToLocalRect(TKRRect& rect) override;
    void ScreenToLocalPoint(TKRPoint& point) override;
    void SetOpaque(bool opaque) override;
    void SetTextStyle(int32_t standardStyle, const TKRString& fontName, int32_t size,
                      int32_t face) override;
    void GetTextStyle(int32_t& standardStyle, TKRString& fontName, int32_t& size,
                      int32_t& face) override;
    const TKRString* GetWebLink() override;
    void SetWebLink(const TKRString& link) override;
    void SetIdentifier(int32_t partID) override;
    // Nothing: a leaf part has no properties of its own.
    void ReadCustomData(const TKFPropertyRecord& record) override;
    void WriteCustomData(const TKFPropertyRecord& record) override;
    void ReleaseFocus() override;
    void* GetDeviceContext() override;
    IKFPart* FindAncestorByID(int32_t partID) override;
    int32_t GetCursorAt(const TKRPoint& point, int32_t& cursorID) override;
    IKFResponder* GetResponder() override;
    void SetCoverMode(int32_t mode) override;
    bool IsSelfOrAncestor(IKFPart* part) override;

    // ---- multiple values: the nine operations, the gate of SetValue and the steps
    // that value parts split their values into
    void SetMarked(uint8_t flag) override;
    uint8_t IsMarked() override;
    IKFPart* FindMarkedAncestor() override;
    void SetMultipleValueMode(bool on) override;
    bool IsMultipleValueMode() override;
    bool GetStateBit2() override;
    bool IsMixedValue() override;
    void SetMixedValue() override;
    void BeginMultipleValuePass() override;
    void EndMultipleValuePass(uint32_t type) override;
    // A value part's value as outside multiple-value mode (its SetValue of old);
    // nothing in the leaf part. Value parts override it and the two steps below, not
    // SetValue, whose gate decides in the mode what becomes of a value.
    virtual void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify);
    // The store step: takes the value and answers whether it changed the part.
    virtual bool StoreValue(const void* value, uint32_t type);
    // The value-changed step: the redraw, the notice and the bound members.
    virtual void ValueChanged(uint32_t type, bool invalidate, bool notify);
    uint8_t GetMultipleValueState() const { return fMultipleValueState; }
    // Only the constructors of the classes that take part, keep taking or opt out.
    void SetMultipleValueFlag(uint8_t flag, bool on);
    // The part's own input (its mouse, keys, menu, bound members) sets its value as
    // outside the mode: the scope lets the part's next SetValue through the gate.
    class TOwnValueScope {
    public:
        explicit TOwnValueScope(TKFLeafPart& part) : fPart(part) { fPart.fOwnValue = 1; }
        ~TOwnValueScope() { fPart.fOwnValue = 0; }
        TOwnValueScope(const TOwnValueScope&) = delete;
        TOwnValueScope& operator=(const TOwnValueScope&) = delete;

    private:
        TKFLeafPart& fPart;
    };

    // ---- the responder side
    using TKFActionResponder::HandleMessage;
    using TKFActionResponder::ListenerMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    // The responder's own link when it has one, else the parent's responder side.
    TKFResponder* GetNextResponderPtr() override;
    void GetNextResponder(TKRCountedPtr<TKFResponder>& out) override;
    // The idle hook: DoIdle with the part's drawing context, false without one.
    bool HandleIdle(int32_t phase) override;
    // Not from the part itself.
    void ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The part ID.
    uint32_t GetTag() override;
    void RequestBringToFront(bool flag) override;

    // ---- the stream side: the 'Part' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    uint32_t GetRefCount() const { return TKRSMPCountedObject::GetRefCount(); }
    TKFLeafPart* GetParentLeafPtr() const { return fParent.Get(); }
    void GetParentRef(TKRCountedPtr<TKFLeafPart>& out);
    // This part is the given one or one of its ancestors.
    bool IsAncestorOf(TKFLeafPart* part);

    TKFPartInfo& GetPartInfo() { return fPartInfo; }
    const TKFPartInfo& GetPartInfo() const { return fPartInfo; }
    // The part's text style with the font name of its standard style written into it,
    // so that it no longer follows the standard table's name. A following style that
    // comes to stand alone takes its standard style's size and face with the name.
    void GetResolvedTextStyle(TKRTextStyle& style) const;
    void SetEmbossed(bool embossed) { fPartInfo.embossed = embossed; }

    bool GetHelpText(TKRString& text);
    int32_t GetHelpListID() const { return fPartInfo.helpListID; }
    int32_t GetHelpIndex() const { return fPartInfo.helpIndex; }
    int16_t GetToolTipListID() const { return fPartInfo.toolTipListID; }
    int32_t GetToolTipIndex() const { return fPartInfo.toolTipIndex; }

    // Messages 2 to 4 with the caller's data, up the chain and to the listeners.
    void BroadcastTrackBegin(intptr_t data);
    void BroadcastTracking(intptr_t data);
    void BroadcastTrackEnd(intptr_t data);
    // The two steps of every message a part sends: its own ReceiveMessage, then its
    // listeners.
    void SendPartMessage(uint32_t code, intptr_t data);

    // False when the array cannot grow.
    bool AddDropArea(TKFDropArea* area);
    // The first entry equal to it; nothing when it is not listed.
    void RemoveDropArea(TKFDropArea* area);
    uint32_t CountDropAreas() const { return fDropAreas.GetCount(); }
    TKFDropArea* GetDropArea(uint32_t index) const
    {
        return index < fDropAreas.GetCount() ? fDropAreas[index] : nullptr;
    }

    bool IsStatic() const { return fIsStatic != 0; }
    void SetStatic(bool flag) { fIsStatic = flag; }
    bool IsPersistent() const { return fIsPersistent != 0; }
    void SetPersistent(bool flag) { fIsPersistent = flag; }
    bool IsRegistered() const { return fIsRegistered != 0; }
    bool KeepsRegions() const { return fKeepsRegions != 0; }
    int32_t GetCoverMode() const { return fCoverMode; }
    bool GetWantsMouseMovedFlag() const { return fWantsMouseMoved != 0; }
    bool IsMenuFrameworkDrawn() const { return fMenuIsFrameworkDrawn != 0; }
    void SetMenuFrameworkDrawn(bool flag) { fMenuIsFrameworkDrawn = flag; }
    int32_t GetResourceFileReference() const { return fSourceFileRef; }
    int32_t GetExtensionCode() const { return fExtensionCode; }
    void SetExtensionCode(int32_t code) { fExtensionCode = code; }
    // 'GrpP': a byte the part only keeps (the editor's panels set it); written after
    // 'Targ', and only when it is not 0, so records without it read back unchanged.
    uint8_t GetGroupFlag() const { return fGroupFlag; }
    void SetGroupFlag(uint8_t flag) { fGroupFlag = flag; }
    int32_t GetPartVersion() const { return fPartVersion; }
    void SetPartVersion(int32_t version) { fPartVersion = version; }
    const TKRPoint& GetConstraintDeficit() const { return fConstraintDeficit; }
    TKRLocalStorageKey* GetLocalStorageKey() const { return fLocalStorageKey; }
    const TKRRect& GetCachedVisibleRect() const { return fVisibleRectCache; }
    const TKRPoint* GetAlternateSize() const { return fAltSize; }
    const TKRPoint* GetAlternatePosition() const { return fAltPosition; }
    // Created when absent.
    void SetAlternateSize(const TKRPoint& size);
    void SetAlternatePosition(const TKRPoint& position);

    IKFPartDelegate* GetDelegate() const { return fDelegate; }
    void SetDelegate(IKFPartDelegate* delegate) { fDelegate = delegate; }

    // The region pass's results (null while not computed); both bring the window's
    // regions up to date first when the part is visible.
    TKRRegion* GetDrawRegion();
    TKRRegion* GetClipRegion();

    // The text of the tokens no class level understood: per token its key, a space,
    // the value's text as read and a CR.
    void AppendKeptToken(uint32_t key, const TKRString& text);
    void SetKeptTokenText(const TKRString& text);
    const TKRString& GetKeptTokenText() const { return fKeptTokens; }

    friend void KFInitLeafPart(TKFLeafPart& part, int32_t partID, const TKFPartInfo& info,
                               const TKRPoint& position, const TKRPoint& size);

protected:
    void FreeRegions();
    // The region pass's two regions for the visible rectangle: the draw region less
    // what is covered, the clip region less what is opaque. A failed allocation is
    // raised as a bad parameter at the caller's source and line.
    void MakeRegions(const TKRRect& visible, const TKRRegion& opaque, const TKRRegion& covered,
                     const char* sourcePath, int32_t drawLine, int32_t clipLine);

private:
    // The cursor shape from GetCursorAt at the point, the arrow for none.
    void SetCursorFrom(const TKRPoint& point);
    // Sends message 6 to the window, else message 1 to the end of the chain.
    void RelayEnable(KFRelayRecord& relay);

    TKRPoint fPartSize;
    TKRPoint fPartPosition;
    TKRRect fVisibleRectCache;
    TKRRegion* fDrawRegion;
    TKRRegion* fClipRegion;
    uint8_t fKeepsRegions;
    uint8_t fWantsMouseMoved;
    int32_t fCoverMode;
    uint8_t fIsStatic;
    TKRLocalStorageKey* fLocalStorageKey;
    TKRArray<TKFDropArea*> fDropAreas;
    int32_t fPartVersion;
    TKRPoint* fAltSize;
    TKRPoint* fAltPosition;
    TKRDynamicString* fWebLink;
    TKRCountedPtr<TKFLeafPart> fParent;
    TKFPartInfo fPartInfo;
    int32_t fPartID;
    TKRString255* fStoredClassName;
    int32_t fExtensionCode;
    uint8_t fGroupFlag;
    IKFPartDelegate* fDelegate;
    TKRDynamicString fKeptTokens;
    uint8_t fIsPersistent;
    TKRPoint fConstraintDeficit;
    uint8_t fMenuIsFrameworkDrawn;
    int32_t fSourceFileRef;
    uint8_t fIsRegistered;
    // Multiple values: the state bits, the marker, and the own-input pass of the gate.
    uint8_t fMultipleValueState;
    uint8_t fMarker;
    uint8_t fOwnValue;
};

// The defaults of a new part, in this order: no parent, a copy of the information, the
// ID, position and size, no stored class name or regions, the flags, a new thread-local
// key whose value for this thread is 0, and standard text style 2.
void KFInitLeafPart(TKFLeafPart& part, int32_t partID, const TKFPartInfo& info,
                    const TKRPoint& position, const TKRPoint& size);

// Reads a new part's block (after its section key) and sub-parts; the part's version is
// 1 afterwards.
void KFReadPart(TKFLeafPart* part, TKRiostream& stream);
// The part's block under its section key, then its sub-parts.
void KFWritePart(TKFLeafPart* part, TKRiostream& stream);

// The part under the mouse; none at start.
void KFSetMouseOverPart(TKFLeafPart* part);
void KFGetMouseOverPart(TKRCountedPtr<TKFLeafPart>& out);
TKFLeafPart* KFGetMouseOverPartPtr();
