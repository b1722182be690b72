// What every component tree part shares: the node array that mirrors a component and
// the components plugged into its 'comp', 'cmp#' and 'scc#' parameters, the settings of
// a slot, the tree operations (IComponentTree) and the edits with the messages they
// send. The tree holds one reference to its root; the components in its nodes are
// owned by their parents' parameters. Nodes live until the next rebuild.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "KRUIImage.h"
#include "comsupportui/ComponentPreviewQueue.h"
#include "parts/KFNodePart.h"

class IComponentParameters;
class TPopupFamilyID;

constexpr const char* KRComponentTreeSourceFile = "comsupport/comsupportui/ComponentTreePartCommon";
enum : int32_t {
    KRComponentTreeLineNoClass = 620,
    KRComponentTreeLineNoInstance = 625,
    KRComponentTreeLineNoSmallPending = 437,
    KRComponentTreeLineNoSmallNone = 440,
    KRComponentTreeLineNoListNode = 663,
};

constexpr int16_t KRComponentTreeSmallPendingImageID = 12305;
constexpr int16_t KRComponentTreeSmallNoneImageID = 12307;

// The messages the edits send up the chain; their data is a TComponentTreeChange.
enum : uint32_t {
    KRComponentTreeMessageRemovedOrReplaced = 5113,
    KRComponentTreeMessageInserted = 5121,
};

// The two components a 5113 or 5121 message is about.
struct TComponentTreeChange {
    IComponentParameters* first = nullptr;
    IComponentParameters* second = nullptr;
};

constexpr KRInterfaceId IID_IComponentTree =
    KRMakeInterfaceId(0xDE9FD301, 0xD892, 0x11D1, 0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xD3, 0x07, 0xEB);

// Which classes may fill one parameter slot and how its class popup looks. Read from
// tokens only.
class TComponentSlotSettings : public TKRStreamBased {
public:
    TComponentSlotSettings();
    TComponentSlotSettings(const TComponentSlotSettings& other);
    TComponentSlotSettings& operator=(const TComponentSlotSettings& other);
    ~TComponentSlotSettings();

    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // One of the nine keys read into the record; false for any other key.
    bool ReadSettingToken(uint32_t key, TKRiostream& stream);

    uint32_t family;
    uint32_t fixedClass;
    uint32_t includeMask;
    uint32_t excludeMask;
    uint8_t groupByName;
    uint8_t submenus;
    TKRDynamicString label;
    uint8_t offerNone;
    uint32_t dropMessage;
};

class TComponentTreeNode {
public:
    TComponentTreeNode();
    // Everything but the previews, which a copy starts without.
    TComponentTreeNode(const TComponentTreeNode& other);
    TComponentTreeNode& operator=(const TComponentTreeNode& other);
    virtual ~TComponentTreeNode();

    virtual IComponentParameters* GetComponent();
    virtual TComponentTreeNode* GetParentNode();
    virtual uint32_t GetSlotId();

    // The node directly after this one when it is a child of it; the next node with the
    // same parent.
    TComponentTreeNode* GetFirstChild();
    TComponentTreeNode* GetNextSibling();
    int32_t IndexInOwner() const;

    TComponentSlotSettings own;
    TComponentSlotSettings elements;
    TKRRect removeRect, rowRect, expanderRect, labelRect, popupRect, addRect, fullRect;
    TKRRect previewRect;
    uint32_t slotId;
    int32_t listIndex;
    TKFLeafPart* rowPart;
    uint32_t listParamId;
    uint32_t dropMark;
    uint8_t interfaceAfterChildren;
    uint8_t isAddRow;
    uint8_t hasChildRows;
    uint8_t visible;
    TKRCountedPtr<TKRUIImage> smallPreview;
    uint8_t smallPreviewDone;
    TKRCountedPtr<TKRUIImage> largePreview;
    uint8_t largePreviewDone;
    IComponentParameters* component;
    uint8_t selected;
    int32_t parent;
    TKRClassArray<TComponentTreeNode>* owner;

private:
    void CopyFields(const TComponentTreeNode& other);
};

using TComponentTreeNodeArray = TKRClassArray<TComponentTreeNode>;

class IComponentTree : public IKRUnknown {
public:
    virtual void SetLabel(const TKRString& text) = 0;
    virtual bool GetAutoFitLabels() = 0;
    virtual void SetAutoFitLabels(bool on) = 0;
    virtual bool GetFilterPopups() = 0;
    virtual void SetFilterPopups(bool on) = 0;
    virtual bool GetHideLeafRows() = 0;
    virtual void SetHideLeafRows(bool on) = 0;
    virtual void InsertIntoList(TComponentTreeNode* listNode, IComponentParameters* component,
                                TComponentTreeNode* before, bool notify) = 0;
    virtual void ReplaceAndRebuild(TComponentTreeNode* node, IComponentParameters* component,
                                   bool notify) = 0;
    virtual bool Remove(TComponentTreeNode* node) = 0;
    virtual void Replace(TComponentTreeNode* node, IComponentParameters* component,
                         bool transfer) = 0;
    virtual bool TransferSubComponents(IComponentParameters* old, IComponentParameters* fresh) = 0;
    virtual void Rebuild() = 0;
    virtual void MarkRebuild() = 0;
    virtual void InvalidateNode(TComponentTreeNode* node, bool now) = 0;
    virtual void GetRoot(TKRCountedPtr<IComponentParameters>* out) = 0;
    virtual void SetRoot(IComponentParameters* component, bool rebuildNow) = 0;
    virtual void GetSelectedNodes(TKRArray<TComponentTreeNode*>& out) = 0;
    virtual void GetSelectedNodesAgain(TKRArray<TComponentTreeNode*>& out) = 0;
    virtual void GetSelectedComponents(TKRArray<IComponentParameters*>& out) = 0;
    virtual void RemoveSelected() = 0;
    virtual bool RemoveComponent(IComponentParameters* component) = 0;
    virtual uint32_t GetFamily() = 0;
    virtual uint32_t GetModule() = 0;
    virtual bool GetCanChangeRoot() = 0;
    virtual TComponentTreeNode* FindNodeOtherThan(IComponentParameters* component,
                                                  TComponentTreeNode* node) = 0;
    virtual TComponentTreeNode* FindNode(IComponentParameters* component) = 0;
    virtual int32_t IndexOfNode(TComponentTreeNode* node) = 0;
    virtual void SetPreviewRenderer(IComponentPreviewRenderer* renderer) = 0;
    virtual TKRUIImage* GetSmallPreview(TComponentTreeNode* node, bool request) = 0;
    virtual void DropPreviews() = 0;
    virtual bool IsChanged() = 0;
    virtual void ClearChanged() = 0;

protected:
    ~IComponentTree() = default;
};

class TComponentTreePartCommon : public TKFNodePart, public IComponentTree {
public:
    explicit TComponentTreePartCommon(bool honourCollapsed);
    ~TComponentTreePartCommon() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IComponentTree
    void SetLabel(const TKRString& text) override;
    bool GetAutoFitLabels() override { return fAutoFitLabels != 0; }
    void SetAutoFitLabels(bool on) override { fAutoFitLabels = on; }
    bool GetFilterPopups() override { return fFilterPopups != 0; }
    void SetFilterPopups(bool on) override { fFilterPopups = on; }
    bool GetHideLeafRows() override { return fHideLeafRows != 0; }
    void SetHideLeafRows(bool on) override { fHideLeafRows = on; }
    void InsertIntoList(TComponentTreeNode* listNode, IComponentParameters* component,
                        TComponentTreeNode* before, bool notify) override;
    void ReplaceAndRebuild(TComponentTreeNode* node, IComponentParameters* component,
                           bool notify) override;
    bool Remove(TComponentTreeNode* node) override;
    void Replace(TComponentTreeNode* node, IComponentParameters* component, bool transfer) override;
    bool TransferSubComponents(IComponentParameters* old, IComponentParameters* fresh) override;
    void Rebuild() override;
    void MarkRebuild() override { fRebuildPending = 1; }
    void GetRoot(TKRCountedPtr<IComponentParameters>* out) override;
    void SetRoot(IComponentParameters* component, bool rebuildNow) override;
    void GetSelectedNodes(TKRArray<TComponentTreeNode*>& out) override;
    void GetSelectedNodesAgain(TKRArray<TComponentTreeNode*>& out) override
    {
        GetSelectedNodes(out);
    }
    void GetSelectedComponents(TKRArray<IComponentParameters*>& out) override;
    void RemoveSelected() override;
    bool RemoveComponent(IComponentParameters* component) override;
    uint32_t GetFamily() override { return fSettings.family; }
    uint32_t GetModule() override { return fModule; }
    bool GetCanChangeRoot() override { return fCanChangeRoot != 0; }
    TComponentTreeNode* FindNodeOtherThan(IComponentParameters* component,
                                          TComponentTreeNode* node) override;
    TComponentTreeNode* FindNode(IComponentParameters* component) override;
    int32_t IndexOfNode(TComponentTreeNode* node) override;
    void SetPreviewRenderer(IComponentPreviewRenderer* renderer) override;
    // The node's picture, the no-preview image when its making gave none, else the
    // pending image (asking for it when request is set). Not counted out.
    TKRUIImage* GetSmallPreview(TComponentTreeNode* node, bool request) override;
    void DropPreviews() override { DropPreviews(false); }
    bool IsChanged() override { return fChanged != 0; }
    void ClearChanged() override { fChanged = 0; }

    // ---- the node part
    // 'comp' is the root.
    void GetValue(void* value, uint32_t type) override;
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    void ReadSubParts(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // The keys it reads, those away from their defaults: a tree written and read again
    // keeps its family, its slot settings, its module and whether its root may change.
    void WriteTokens(TKRiostream& stream) override;
    // Backspace and Delete remove the selected components.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // A choice in the class popup ('ctpp') applies to the node it was opened for.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFNodePart::HandleMessage;

    // ---- added to the node part's table
    virtual void RedrawNodePreview(TComponentTreeNode* node) = 0;
    virtual void Relayout() = 0;

    // ---- previews
    TKRUIImage* GetLargePreview(TComponentTreeNode* node);
    void DropPreviews(bool redraw);
    void DropNodePreview(TComponentTreeNode* node);
    IComponentPreviewRenderer* GetPreviewRenderer() const;
    void SetLargePreviewSize(int32_t size) { fLargePreviewSize = size; }

    // ---- the class popup ('ctpp')
    // Whether a click's popup lists the whole family: always when popups are not
    // filtered, else with the control, shift or alt key down.
    bool ListsWholeFamily(const TKRPlatformEvent* event) const;
    // Opens the class popup for the node as a child of host, at rect (host's local), in
    // insert mode for the node's list; a popup that cannot be made fails at file, line.
    void OpenClassPopupIn(TKFNodePart* host, TComponentTreeNode* node, bool insert, bool unfiltered,
                          const TKRPoint& point, const TKRRect& rect, TKRPlatformEvent* event,
                          const char* file, int32_t line);
    TPopupFamilyID* GetClassPopup() const { return fPopup.Get(); }
    // Drops the class popup.
    void Close() override;

    // ---- selection
    void SelectNode(TComponentTreeNode* node, bool selected);
    void DeselectAll();

    TComponentTreeNodeArray& GetNodes() { return fNodes; }
    const TComponentSlotSettings& GetSettings() const { return fSettings; }
    bool IsRebuildPending() const { return fRebuildPending != 0; }
    bool HonoursCollapsed() const { return fHonourCollapsed != 0; }
    // Whether the children of the tree were read from its record.
    bool ChildrenWereRead() const { return fChildrenRead != 0; }
    // How often the nodes were made anew: a node pointer taken before is dead.
    uint32_t GetRebuildCount() const { return fRebuildCount; }

    // ---- drag and drop
    // Drags the node's component when the press turns into a drag; false otherwise.
    bool StartDrag(const TKRPoint& point, TComponentTreeNode* node, TKRPlatformEvent* event);
    // The drop target of the row under the point (local), handed out when the drag
    // offers the tree's family; line is where a failed creation is reported from.
    void FindRowDropTarget(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                           TKRCountedPtr<TKFDropArea>* out, int32_t line);

protected:
    // The edits' message up the chain.
    void SendChange(uint32_t code, IComponentParameters* first, IComponentParameters* second);

    TKRCountedPtr<IComponentParameters> fRoot;
    TComponentTreeNodeArray fNodes;
    TComponentSlotSettings fSettings;
    uint8_t fHonourCollapsed;
    uint8_t fAutoFitLabels;
    uint8_t fFilterPopups;
    uint8_t fHideLeafRows;
    uint32_t fModule;
    uint8_t fCanChangeRoot;
    uint8_t fChanged;
    uint8_t fRebuildPending;
    uint8_t fChildrenRead;
    uint32_t fRebuildCount;
    TComponentTreeNode* fPopupNode;
    uint8_t fPopupInsertMode;
    TKRCountedPtr<TPopupFamilyID> fPopup;
    int32_t fLargePreviewSize;
    TKRCountedPtr<TKRUIImage> fSmallPendingImage;
    TKRCountedPtr<TKRUIImage> fSmallNoneImage;
    TKRCountedPtr<TKRUIImage> fLargePendingImage;
    TKRCountedPtr<TKRUIImage> fLargeNoneImage;
    TKRCountedPtr<IComponentPreviewRenderer> fPreviewRenderer;
    TKRCountedPtr<TComponentPreviewQueue> fPreviewQueue;

private:
    void BuildNodes(IComponentParameters* component, int32_t parentIndex, const TKRString* label,
                    bool recurse);
    void ClearComponents(int32_t index);
    void ApplyPopupChoice(TKFLeafPart* popup);
    void SetExpanded(IComponentParameters* component, bool expanded);
};
