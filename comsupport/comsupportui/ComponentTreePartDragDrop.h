// Dragging components out of a component tree and dropping them onto a row of the same
// or another tree. The drag outline carries the component; a drop target names one row
// of one tree and whether the drop inserts before it or replaces its component. A
// host takes part through messages 5115 and 5116 and hears every drop through 5118.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "comsupportui/ComponentTreePartCommon.h"
#include "parts/KFDragDrop.h"
#include "parts/KFDropArea.h"

class TKROffscreen;

constexpr const char* KRComponentTreeDragDropSourceFile =
    "comsupport/comsupportui/ComponentTreePartDragDrop";
enum : int32_t {
    KRComponentTreeLineNoCheckResponder = 109,
    KRComponentTreeLineNoDropResponder = 286,
    KRComponentTreeLineNoDropTarget = 1236,
    KRComponentTreeLineNoDragArray = 1519,
};

enum : uint32_t {
    KRComponentTreeMessageDropQuery = 5115,
    KRComponentTreeMessageDropOffer = 5116,
    KRComponentTreeMessageDropped = 5118,
};

// The dialog a refused drop asks with, its text part and the list the text comes from.
constexpr int16_t KRComponentTreeDropDialogID = 10001;
constexpr int16_t KRComponentTreeDropTextsID = 9800;

// The outline around the mouse while a row is dragged.
constexpr int32_t KRComponentDragOutlineLeft = -75;
constexpr int32_t KRComponentDragOutlineTop = -41;
constexpr int32_t KRComponentDragOutlineRight = 75;
constexpr int32_t KRComponentDragOutlineBottom = 15;

constexpr KRInterfaceId IID_IComponentDragged =
    KRMakeInterfaceId(0xDE9FD302, 0xD892, 0x11D1, 0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xD3, 0x07, 0xEB);

// The component a drag carries, counted out.
class IComponentDragged : public IKRUnknown {
public:
    virtual void GetComponent(TKRCountedPtr<IComponentParameters>* out) = 0;

protected:
    ~IComponentDragged() = default;
};

// 5115: a host that wants to take part sets answered.
struct TComponentTreeDropQuery {
    uint8_t answered = 0;
    const TKRArray<uint32_t>* flavors = nullptr;
    uint32_t* flavor = nullptr;
};

// 5116: a host that takes the drop sets accept and may supply the component.
struct TComponentTreeDropOffer {
    uint8_t accept = 0;
    uint32_t* flavor = nullptr;
    IKFDropCandidate* drag = nullptr;
    uint8_t rootNode = 0;
    TKRCountedPtr<IComponentParameters>* component = nullptr;
};

// 5118: what a drop did, for the host's undo.
struct TComponentTreeDropRecord {
    IComponentTree* source = nullptr;
    IComponentTree* target = nullptr;
    IComponentParameters* dropped = nullptr;
    IComponentParameters* replaced = nullptr;
    uint8_t insertion = 0;
    IComponentParameters* listOwner = nullptr;
};

class TComponentDragOutlinePart : public TKFDropCandidate, public IComponentDragged {
public:
    TComponentDragOutlinePart(const TKRArray<IComponentParameters*>& dragged,
                              TComponentTreePartCommon* tree, TComponentTreeNode* node);
    ~TComponentDragOutlinePart() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // Mode 1 hands out the component itself, any other a copy.
    int32_t GetFlavorData(uint32_t flavor, int32_t mode, void*& data) override;
    IKRUnknown* GetSource(IKRUnknown*& source) override;

    void GetComponent(TKRCountedPtr<IComponentParameters>* out) override;

    const TKRDynamicString& GetLabel() const { return fLabel; }
    const TKRDynamicString& GetName() const { return fName; }
    uint32_t GetFlavor() const { return fFlavor; }
    const TKRArray<IComponentParameters*>& GetDragged() const { return fDragged; }

private:
    TKRArray<IComponentParameters*> fDragged;
    TKRCountedPtr<IComponentParameters> fComponent;
    TKRCountedPtr<TComponentTreePartCommon> fSourceTree;
    TKRDynamicString fLabel;
    TKRDynamicString fName;
    uint32_t fFlavor;
    TKRCountedPtr<TKRUIImage> fPreview;
    TKRCountedPtr<IComponentParameters> fHandedOut;
};

// One drop place: a row of a tree. The row is a node pointer, which every rebuild of
// the tree kills, so the target remembers the rebuild it was made after and does nothing
// once the tree has rebuilt since.
class TComponentTreeDropTarget : public TKFDropArea {
public:
    TComponentTreeDropTarget(TComponentTreePartCommon* tree, TComponentTreeNode* node,
                             bool insertBefore);

    // SetHighlight: drop mark 1 (insertion line) or 2 (replacement box).
    void DropAreaHighlight(bool on) override;
    // IsSameAs: the same tree, row and insertBefore, made after the same rebuild.
    bool HasSameOwner(TKFDropArea* other) override;
    // HandleDrop; a move when move is set.
    void DropAreaAccept(TKFDropCandidate* drag, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    bool CanAccept(TKFDropCandidate* drag, uint32_t flavor, const TKRPoint& point) override;

    bool AcceptsFlavors(const TKRArray<uint32_t>& flavors, int32_t* index);
    // With checkComponent the component checked (the host's, else the drag's) goes to
    // checked when given.
    bool CheckDrop(TKFDropCandidate* drag, uint32_t& flavor, bool checkComponent,
                   TKRCountedPtr<IComponentParameters>* checked = nullptr);
    IComponentTree* GetTree();

    // Null once the tree rebuilt or went away.
    TComponentTreeNode* GetNode();
    bool InsertsBefore() const { return fInsertBefore != 0; }

private:
    TComponentTreePartCommon* LiveTree();
    bool AskToDrop(TComponentTreePartCommon* tree, TComponentTreeNode* node);

    TComponentTreePartCommon* fTree;
    TComponentTreeNode* fNode;
    uint8_t fInsertBefore;
    uint32_t fRebuild;
};

// The component a drag carries: through its dragged-component side, else its data of
// the flavour in move mode. Null when it carries none.
void KRDraggedComponent(TKFDropCandidate* drag, uint32_t flavor,
                        TKRCountedPtr<IComponentParameters>& out);
