// The node part: the part that holds other parts, base of every container. It keeps its
// children in drawing order (index 0 is drawn first and lies at the back), holds one
// reference to each, reads and writes them as part records inside its 'Node' section,
// hands drawing, hit testing, the mouse, drags and messages down to them, passes its
// own bounds changes on so that their constraints apply, and can fit its size to
// them ('DynS'). It is an image part, so a container can show a background image.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "parts/KFImagePart.h"

// Where the node part's errors are raised from.
constexpr const char* KFNodePartSourcePath = "krf/KFNodePart";

// Part message 16: the parts of a subtree looked up by ID. The receiver appends every
// part it finds to found and sets handled.
constexpr uint32_t KFPartMessageLookUpParts = 16;
struct KFPartLookupRecord {
    TKRCountedPtrArray<TKFLeafPart>* found;
    const TKRArray<int32_t>* ids;
    uint8_t handled;
};

// The margin by which a child's bounds are grown when the dock-target search asks
// whether a dragged windoid's rectangle comes near it.
constexpr int32_t KFDockTargetMargin = 10;

class TKFNodePart : public TKFImagePart {
public:
    static const char kClassName[];

    TKFNodePart();
    TKFNodePart(int32_t partID, const TKFPartInfo& info, const TKRPoint& position,
                const TKRPoint& size);
    static void Create(TKRCountedPtr<TKFNodePart>& out);
    // Releases every child; their parent links are left as they are.
    ~TKFNodePart() override;

    // ---- the child list
    virtual int32_t GetChildCount();
    // Every child's ParentBoundsChanged with the node's old and new local bounds.
    virtual void ResizeChildren(const TKRRect& oldBounds, const TKRRect& newBounds,
                                bool invalidate);
    // In front of afterPart; the node itself as afterPart puts the part at the back, a
    // part that is not a child at the front.
    virtual void InsertChild(TKFLeafPart* part, TKFLeafPart* afterPart);
    // The frontmost child; a child of another node leaves it first.
    virtual void AddChild(TKFLeafPart* part);
    virtual void RemoveChild(TKFLeafPart* part);
    // False for the frontmost child, a node of fewer than two children or a part that is
    // not a child.
    virtual bool MoveChildToFront(TKFLeafPart* part, bool invalidate);
    virtual TKFLeafPart* GetLastChildPtr();
    virtual void GetLastChild(TKRCountedPtr<TKFLeafPart>& out);
    virtual TKRCountedPtrArray<TKFLeafPart>& GetChildren();
    virtual const TKRCountedPtrArray<TKFLeafPart>& GetChildrenConst();
    // One 'Chld' block per persistent child, then 'CInN' 1.
    virtual void WriteChildren(TKRiostream& stream);
    // Climbs to the root before a child is removed.
    virtual void ChildWillBeRemoved(TKFLeafPart* part);
    // A child's shown flag changed; only the editor's form calls it. Nothing here.
    virtual void ChildVisibilityChanged(TKFLeafPart* child);
    // Whether the node takes its children's size ('DynS'): the flag, unless the class
    // fits itself to its children in its own way.
    virtual bool FollowsChildrenSize();
    // Whether the node's size is made from its children's, by 'DynS' or by a fit of its
    // own: a child that fills such a node would stretch it, and itself, at every layout.
    virtual bool TakesSizeFromChildren();

    // ---- overrides of the main table
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    const char* GetClassName() override;
    void FindPartByID(int32_t partID, TKRCountedPtr<TKFLeafPart>& out,
                      IKFPartFilter* filter) override;
    bool IsTabContainer() override;
    void ClipOutSelf(IKRGraphicContext* context) override;
    void ResetVisibleRect() override;
    void ComputeVisibleRect(TKRRegion& opaque, TKRRegion& covered) override;
    void WindowShownChanged(bool shown) override;
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    void ChildBoundsChanged(const TKRRect& oldChildBounds, const TKRRect& newChildBounds,
                            bool invalidate) override;
    TKFLeafPart* FindPartByIDPtr(int32_t partID, IKFPartFilter* filter) override;
    void FindPartAt(const TKRPoint& localPoint, TKRCountedPtr<TKFLeafPart>& out) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                       const TKRArray<uint32_t>& flavors, int32_t phase) override;
    void FindDockTarget(IKRUnknown* docking, const TKRRect& rect, const TKRPoint& point,
                        TKRCountedPtr<IKRUnknown>& target) override;
    void SetWindowActive(bool active) override;
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                         TKRCountedPtr<TKFLeafPart>& out) override;
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event) override;
    bool HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent* event) override;
    void DrawInContext(IKRGraphicContext* context, const TKRRect& update) override;
    bool DispatchPointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data) override;
    bool HandlePointHook(const TKRPoint& point, TKRPlatformEvent* event, intptr_t data) override;
    bool HasChildren() override;
    bool IsNodePart() override;
    bool WantsMouseMoved() override;
    void SetResourceID(int32_t fileReference) override;
    void DidLoadFromResource() override;
    // The older form of the children, after the block, when the section held none.
    void ReadSubParts(TKRiostream& stream) override;
    void WriteSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    // Never handled: a node opens no web link.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void AddChildPart(IKFPart* part) override;
    void GetChildrenBounds(TKRRect& bounds) override;
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    void SwapOrientation() override;
    void SetShown(bool shown, bool deep) override;
    void Close() override;

    // ---- the responder side
    using TKFImagePart::HandleMessage;
    using TKFImagePart::ListenerMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // ---- the stream side: 'DynS', 'OtoF', 'Chld', 'CInN'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    bool AreChildrenIncluded() const { return fChildrenIncluded != 0; }
    bool HasDynamicSize() const { return fDynamicSize != 0; }
    void SetDynamicSize(bool dynamic) { fDynamicSize = dynamic; }
    bool AnswersPartLookup() const { return fAnswersPartLookup != 0; }
    void SetAnswersPartLookup(bool answers) { fAnswersPartLookup = answers; }
    bool ComputesChildrenRegionsFirst() const { return fChildrenRegionsFirst != 0; }
    void SetChildrenRegionsFirst(bool first) { fChildrenRegionsFirst = first; }

protected:
    // 'DynS': the node's size becomes that of its children, its position kept.
    void FitToChildren();
    // The answer to a part lookup (message 16): the parts below with the record's ids.
    uint8_t AnswerPartLookup(intptr_t data);

private:
    // One 'Chld' block; a record that yields no part adds nothing.
    void ReadChildBlock(TKRiostream& stream);
    void ReadLegacyChildren(TKRiostream& stream);
    int32_t IndexOf(TKFLeafPart* part);

    TKRCountedPtrArray<TKFLeafPart> fChildren;
    uint8_t fIsTabContainer;
    uint8_t fChildrenIncluded;
    uint8_t fDynamicSize;
    uint8_t fAnswersPartLookup;
    uint8_t fChildrenRegionsFirst;
};

// Copies of the parts made by writing each as a part record and reading it back (a null
// entry for a record that gives no part); the caller owns the new list.
TKRCountedPtrArray<TKFLeafPart>* KFClonePartList(const TKRCountedPtrArray<TKFLeafPart>& parts);
