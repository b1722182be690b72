// Dragging rows of a component tree and dropping components onto them.
#include "comsupportui/ComponentTreePartDragDrop.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRUIImageDisplay.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/PopupFamilyID.h"
#include "core/KFCode.h"
#include "core/KFResponder.h"
#include "parts/KFSchemeColor.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShServices.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

// Carries a component from a tree row to another row, in the same tree or a different one.
// StartDrag wraps the row's component in an outline part, which draws itself and hands out the
// component or a clone of it. FindRowDropTarget makes a target for the row under the mouse; the
// target first judges the drag by flavor, then on the drop checks the component, asks the user if
// it does not fit, edits the tree and takes a moved component out of its old place. A target names
// its row by pointer and is therefore tied to the tree's rebuild count.
constexpr int32_t kMoveMode = 1;
constexpr uint32_t kMessageValueChanged = 5;
constexpr uint32_t kModuleFamily = KFCode("modu");
constexpr uint32_t kDropTextPart = KFCode("drop");
constexpr int32_t kSelectionRole = 17; // 'HlLi'
constexpr int32_t kPopupTextStyle = 7;
constexpr int32_t kPreviewSide = 22;
constexpr int32_t kInsertBand = 3;

TKRRect Outline()
{
    return TKRRect(KRComponentDragOutlineLeft, KRComponentDragOutlineTop,
                   KRComponentDragOutlineRight, KRComponentDragOutlineBottom);
}

// A node counts as its own ancestor, and a null node has none. Both pointers must come from the
// same build of the node array, as nodes are compared by address.
bool IsAncestorOrSelf(TComponentTreeNode* ancestor, TComponentTreeNode* node)
{
    for (TComponentTreeNode* n = node; n; n = n->GetParentNode())
        if (n == ancestor)
            return true;
    return false;
}

} // namespace

void KRDraggedComponent(TKFDropCandidate* drag, uint32_t flavor,
                        TKRCountedPtr<IComponentParameters>& out)
{
    out = nullptr;
    if (!drag)
        return;
    TKRCountedPtr<IComponentDragged> dragged;
    drag->QueryInterface(IID_IComponentDragged, &dragged);
    // A drag that knows the interface has the last word, even when it carries no component; the
    // flavor data is not tried after it.
    if (dragged) {
        dragged->GetComponent(&out);
        return;
    }
    void* data = nullptr;
    // Move mode is asked for even if the drop may end as a copy, because the outline part answers
    // it with the component itself and makes a clone for other modes. Here the component is only
    // looked at.
    if (drag->GetFlavorData(flavor, kMoveMode, data) == 0 && data)
        out = static_cast<IComponentParameters*>(data);
}

// ---- the drag outline

TComponentDragOutlinePart::TComponentDragOutlinePart(const TKRArray<IComponentParameters*>& dragged,
                                                     TComponentTreePartCommon* tree,
                                                     TComponentTreeNode* node)
    : fSourceTree(tree), fFlavor(0)
{
    for (uint32_t i = 0; i < dragged.GetCount(); ++i)
        if (!fDragged.Append(dragged[i]))
            KR_THROW(KRErrOutOfMemory);
    // Without a node the flavor stays 0 and there is no component, so the name falls back to the
    // chooser's string 1, the one the class popup uses as its none title.
    if (node) {
        fComponent = node->component;
        fLabel = node->own.label;
        fFlavor = node->own.family;
        // Request is false, so starting a drag queues no preview; the outline keeps whatever image
        // the row can show now.
        if (tree)
            fPreview = tree->GetSmallPreview(node, false);
    }
    if (fComponent)
        fComponent->GetName(fName);
    else
        KRGetIndexedStringCurrent(fName, KRChooserStringList, 1);
    AddFlavor(fFlavor);
    const TKRRect outline = Outline();
    SetBounds(TKRRect(0, 0, outline.right - outline.left, outline.bottom - outline.top), false,
              false);
}

TComponentDragOutlinePart::~TComponentDragOutlinePart() = default;

KRErr TComponentDragOutlinePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IComponentDragged)
        return TKFDropCandidate::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is taken to be a counted pointer of the requested interface, and the assignment
    // through its cell adds the caller's reference.
    KRAssignCountedRef<IComponentDragged>(
        static_cast<TKRCountedPtr<IComponentDragged>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TComponentDragOutlinePart::AddRef() { return TKFDropCandidate::AddRef(); }

uint32_t TComponentDragOutlinePart::Release() { return TKFDropCandidate::Release(); }

void TComponentDragOutlinePart::GetComponent(TKRCountedPtr<IComponentParameters>* out)
{
    if (out)
        *out = fComponent.Get();
}

// Gives 0 when data was set and 1 when cloning produced nothing. The pointer handed out is not
// counted for the caller, who must take a reference to keep it.
int32_t TComponentDragOutlinePart::GetFlavorData(uint32_t flavor, int32_t mode, void*& data)
{
    if (flavor != fFlavor || !fComponent)
        return TKFDropCandidate::GetFlavorData(flavor, mode, data);
    if (mode == kMoveMode) {
        data = fComponent.Get();
    } else {
        // The member keeps the clone alive after the return, since data is a bare pointer. The
        // next copy request releases it, so each request yields a separate component.
        fHandedOut = nullptr;
        fComponent->Clone(&fHandedOut);
        data = fHandedOut.Get();
    }
    return data ? 0 : 1;
}

IKRUnknown* TComponentDragOutlinePart::GetSource(IKRUnknown*& source)
{
    // The cast picks the tree interface as the way to IKRUnknown. The drop queries the result for
    // IID_IComponentTree to find out which tree to remove from.
    source = fSourceTree ? static_cast<IComponentTree*>(fSourceTree.Get()) : nullptr;
    return source;
}

void TComponentDragOutlinePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    // The part's origin is the outline's top left; the mouse is at (75, 41) in it.
    const TKRRect outline = Outline();
    const int32_t cx = -outline.left;
    const int32_t bottom = outline.bottom - outline.top;
    TKRTextStyle style;
    style.standardStyle = kPopupTextStyle;
    context->SetTextStyle(style);
    // Half the width of the backdrop, at least 30 and otherwise half of the wider text. With cx 75
    // and short texts the fill runs from 43 to 107; a text 100 wide gives half 50 and a fill from
    // 23 to 127.
    int32_t half = 30;
    half = std::max(half, static_cast<int32_t>(context->GetTextWidth(fLabel) / 2));
    half = std::max(half, static_cast<int32_t>(context->GetTextWidth(fName) / 2));
    context->FillRectWithColor(TKRRect(cx - half - 2, 0, cx + half + 2, bottom),
                               KFSchemeRoleColor(kSelectionRole));
    if (fPreview) {
        TKRUIImageDisplay display;
        display.SetImage(fPreview.Get());
        display.Draw(context,
                     TKRRect(cx - kPreviewSide / 2, 2, cx + kPreviewSide / 2, 2 + kPreviewSide),
                     &update);
    }
    context->DrawTextInRect(TKRRect(cx - half, bottom - 30, cx + half, bottom - 15), fLabel, 2, 4);
    context->DrawTextInRect(TKRRect(cx - half, bottom - 15, cx + half, bottom), fName, 2, 4);
}

// ---- starting a drag

bool TComponentTreePartCommon::StartDrag(const TKRPoint& point, TComponentTreeNode* node,
                                         TKRPlatformEvent* event)
{
    // A row with an empty slot cannot be dragged, and without the input services no press is taken
    // for a drag.
    if (!node || !node->component || !gShInputServices || !gShInputServices->IsDragStart())
        return false;
    TKRArray<IComponentParameters*> dragged;
    if (!dragged.Append(node->component))
        KRThrow(KRErrOutOfMemory, KRComponentTreeSourceFile, KRComponentTreeLineNoDragArray);
    TKRCountedPtr<TComponentDragOutlinePart> outline;
    TKRCountedPtrOut<TComponentDragOutlinePart>(&outline).AdoptNew(
        new TComponentDragOutlinePart(dragged, this, node));
    if (!outline)
        return false;
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    TKRPlatformEvent start;
    if (event) {
        start.modifiers = event->modifiers;
        start.clickCount = event->clickCount;
    }
    start.where = point;
    start.globalWhere = screen;
    TKRRect bounds = Outline();
    // The outline's edges are relative to the mouse, so shifting by the screen point puts the
    // mouse at its (75, 41): a press at screen (300, 200) gives a top left corner of (225, 159).
    bounds.Offset(screen.x, screen.y);
    PostAction(new TKFDragAndDropAction(outline.Get(), &start, bounds, TKRRect(0, 0, 0, 0), true));
    return true;
}

// ---- finding a drop place

void TComponentTreePartCommon::FindRowDropTarget(const TKRPoint& point, TKFDropCandidate* candidate,
                                                 uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out,
                                                 int32_t line)
{
    if (!out)
        return;
    *out = nullptr;
    TKRRect local;
    GetLocalBounds(local);
    const int32_t width = local.right - local.left;
    TComponentTreeNode* row = nullptr;
    // Runs from the last node to the first, so where areas overlap the node later in the array
    // wins.
    for (uint32_t i = fNodes.GetCount(); i-- > 0 && !row;) {
        TComponentTreeNode& n = fNodes[i];
        // The band reaches to the tree's right edge, so the blank space beside a short row belongs
        // to the row too. A row's embedded part counts by its own bounds, which may lie outside
        // the band.
        TKRRect band(n.rowRect.left, n.rowRect.top, std::max(n.rowRect.right, width),
                     n.rowRect.bottom);
        bool hit = !n.rowRect.IsEmpty() && band.Contains(point);
        if (!hit && n.rowPart) {
            TKRRect ui;
            n.rowPart->GetBoundsInParent(ui);
            hit = ui.Contains(point);
        }
        if (hit)
            row = &n;
    }
    if (!row || !candidate)
        return;
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // Only a list element has a place before it. Its top 3 units mean insertion and the rest of
    // the row means replacement: with rowRect.top at 40 the insert band spans 40 to 43.
    const bool insert =
        !row->isAddRow && row->listIndex != -1 &&
        TKRRect(row->fullRect.left, row->rowRect.top, width, row->rowRect.top + kInsertBand)
            .Contains(point);
    TKRCountedPtr<TComponentTreeDropTarget> target;
    TKRCountedPtrOut<TComponentTreeDropTarget>(&target).AdoptNew(
        new TComponentTreeDropTarget(this, row, insert));
    if (!target)
        KRThrow(KRErrBadParameter, KRComponentTreeDragDropSourceFile, line);
    // The target is handed out, and flavor written, only for a flavor equal to the tree's family.
    // Otherwise the caller's flavor is left alone and out stays null.
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == GetFamily()) {
            flavor = flavors[i];
            *out = target.Get();
            return;
        }
}

// ---- the drop target

TComponentTreeDropTarget::TComponentTreeDropTarget(TComponentTreePartCommon* tree,
                                                   TComponentTreeNode* node, bool insertBefore)
    : TKFDropArea(tree), fTree(tree), fNode(node), fInsertBefore(insertBefore),
      fRebuild(tree ? tree->GetRebuildCount() : 0)
{
}

TComponentTreePartCommon* TComponentTreeDropTarget::LiveTree()
{
    // The owner is forgotten when the tree goes away.
    if (!fTree || GetOwnerPart() != fTree)
        return nullptr;
    // A rebuild makes the node array anew, so fNode dangles once the counts differ: a target made
    // at count 4 yields null as soon as the tree is at 5. The owner test comes first because fTree
    // must not be followed after the tree has gone.
    return fTree->GetRebuildCount() == fRebuild ? fTree : nullptr;
}

TComponentTreeNode* TComponentTreeDropTarget::GetNode() { return LiveTree() ? fNode : nullptr; }

// Leaves out the rebuild count, since callers want the tree and not the row; flavors can still be
// judged after a rebuild.
IComponentTree* TComponentTreeDropTarget::GetTree()
{
    return fTree && GetOwnerPart() == fTree ? static_cast<IComponentTree*>(fTree) : nullptr;
}

void TComponentTreeDropTarget::DropAreaHighlight(bool on)
{
    TComponentTreePartCommon* tree = LiveTree();
    if (!tree || !fNode)
        return;
    // 0 clears the mark, 1 stands for inserting before the row and 2 for dropping onto it. An
    // unchanged mark is not drawn again.
    const uint32_t mark = !on ? 0 : fInsertBefore ? 1 : 2;
    if (fNode->dropMark == mark)
        return;
    fNode->dropMark = mark;
    tree->InvalidateNode(fNode, true);
}

bool TComponentTreeDropTarget::HasSameOwner(TKFDropArea* other)
{
    auto* target = dynamic_cast<TComponentTreeDropTarget*>(other);
    if (!target)
        return TKFDropArea::HasSameOwner(other);
    // FindRowDropTarget makes a new target on each call, so targets are compared by what they name
    // and not by address. Crossing from the insert band to the body of the row makes them differ,
    // and a target outdated by a rebuild equals nothing.
    return target->fTree == fTree && target->fNode == fNode &&
           target->fInsertBefore == fInsertBefore && target->fRebuild == fRebuild &&
           LiveTree() != nullptr;
}

bool TComponentTreeDropTarget::CanAccept(TKFDropCandidate* drag, uint32_t flavor, const TKRPoint&)
{
    // Judges by flavor only, so a component the slot would refuse can still be dropped; the drop
    // itself then asks the user.
    return CheckDrop(drag, flavor, false);
}

bool TComponentTreeDropTarget::AcceptsFlavors(const TKRArray<uint32_t>& flavors, int32_t* index)
{
    IComponentTree* tree = GetTree();
    if (!tree)
        return false;
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == tree->GetFamily()) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

// Flavor may be rewritten by the host through the query. With checkComponent false the answer
// rests on flavors alone; with it true the component must also fit the slot.
bool TComponentTreeDropTarget::CheckDrop(TKFDropCandidate* drag, uint32_t& flavor,
                                         bool checkComponent,
                                         TKRCountedPtr<IComponentParameters>* checked)
{
    if (checked)
        *checked = nullptr;
    TComponentTreePartCommon* tree = LiveTree();
    if (!tree || !drag || !fNode)
        return false;
    TKRArray<uint32_t> flavors;
    drag->GetFlavors(flavors);
    if (!tree->AsResponder())
        KRThrow(KRErrBadParameter, KRComponentTreeDragDropSourceFile,
                KRComponentTreeLineNoCheckResponder);

    bool acceptable = false;
    TKRCountedPtr<IComponentParameters> supplied;
    TComponentTreeDropQuery query;
    query.flavors = &flavors;
    query.flavor = &flavor;
    KFPassMessageToNext(tree, KRComponentTreeMessageDropQuery, tree,
                        reinterpret_cast<intptr_t>(&query));
    // The offer goes out only if the host answered the query, and counts only if it both accepts
    // and supplies a component.
    if (query.answered) {
        TComponentTreeDropOffer offer;
        offer.flavor = &flavor;
        offer.drag = drag;
        offer.rootNode = fNode->GetParentNode() == nullptr;
        offer.component = &supplied;
        KFPassMessageToNext(tree, KRComponentTreeMessageDropOffer, tree,
                            reinterpret_cast<intptr_t>(&offer));
        acceptable = offer.accept && supplied;
    }
    // A host that declines does not veto the drag: the tree's family among the flavors is still
    // enough.
    if (!acceptable)
        acceptable = AcceptsFlavors(flavors, nullptr);
    if (!acceptable)
        return false;
    if (!checkComponent)
        return true;
    // The host may have rebuilt the tree while it answered.
    if (!LiveTree())
        return false;

    TKRCountedPtr<IComponentParameters> dropped(supplied.Get());
    if (!dropped)
        KRDraggedComponent(drag, flavor, dropped);
    // Set before the remaining tests, so that after a false result the caller can tell a component
    // that does not fit from a drag that carried none.
    if (checked)
        *checked = dropped.Get();
    if (!fNode || !dropped)
        return false;
    // A fixed root takes only a component of the class it already has; an empty fixed root takes
    // nothing.
    if (!fNode->GetParentNode() && !tree->GetCanChangeRoot())
        return fNode->component && fNode->component->GetClassID() == dropped->GetClassID();

    TComponentServer* server = KRGetComponentServer();
    TComponentClass* record =
        server ? server->FindClass(tree->GetFamily(), dropped->GetClassID()) : nullptr;
    if (!record)
        return false;
    // This popup is never shown or given a parent. It is filled with the slot's settings just to
    // run its filter, so a drop is held to the same limits as a choice from the unexpanded class
    // popup.
    TKRCountedPtr<TPopupFamilyID> popup;
    TPopupFamilyID::Create(popup);
    if (!popup)
        return false;
    const TComponentSlotSettings& own = fNode->own;
    popup->SetFamily(own.family);
    popup->SetInclusionMask(own.includeMask);
    popup->SetExclusionMask(own.excludeMask);
    popup->SetFixedClass(own.fixedClass);
    popup->SetGroupByName(own.groupByName);
    popup->SetGroupsAsSubmenus(own.submenus);
    popup->SetOfferNone(own.offerNone);
    return popup->PassesFilter(record->GetClassID(), record->GetProperties());
}

bool TComponentTreeDropTarget::AskToDrop(TComponentTreePartCommon* tree, TComponentTreeNode* node)
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KRComponentTreeDropDialogID, dialog);
    if (!dialog)
        return false;
    TKFDialogCloser closer(dialog.Get());
    // The slot may name its own question, a string in the resources of the tree's module. With no
    // message, no module or a failed read the dialog keeps the text it came with.
    if (node->own.dropMessage != 0 && tree->GetModule() != 0 && gShResourceServices) {
        TModuleResourceScope* scope = nullptr;
        if (gShResourceServices->OpenModuleScope(kModuleFamily, tree->GetModule(), &scope) ==
            KRNoErr) {
            TKRDynamicString text;
            const KRErr read = KRGetIndexedStringCurrent(
                text, KRComponentTreeDropTextsID, static_cast<int32_t>(node->own.dropMessage));
            // The scope is needed only while the string is read and is closed before the dialog
            // runs.
            gShResourceServices->CloseModuleScope(scope);
            TKFLeafPart* part = KFFindDialogPart(dialog.Get(), static_cast<int32_t>(kDropTextPart));
            if (read == KRNoErr && part)
                part->SetValue(&text, KFValueTypeString, true, false);
        }
    }
    return KFRunDialog(dialog.Get());
}

void TComponentTreeDropTarget::DropAreaAccept(TKFDropCandidate* drag, uint32_t flavor, bool move,
                                              const TKRPoint&)
{
    // A target made before the tree's last rebuild names a dead row.
    TComponentTreePartCommon* tree = LiveTree();
    if (!tree || !drag || !fNode)
        return;
    // Keeps the tree alive through the messages and rebuilds below.
    TKRCountedPtr<TComponentTreePartCommon> hold(tree);
    const int32_t mode = move ? kMoveMode : 0;

    TKRCountedPtr<IComponentParameters> carried;
    // A refusal by the slot is not final, the user may overrule it. The dialog can outlast a
    // rebuild of the tree, hence the second look at LiveTree before the row is touched.
    if (!CheckDrop(drag, flavor, true, &carried)) {
        // A drag that carries nothing is not worth asking about.
        if (!carried || !LiveTree() || !AskToDrop(tree, fNode))
            return;
        if (!LiveTree())
            return;
    }

    if (!tree->AsResponder())
        KRThrow(KRErrBadParameter, KRComponentTreeDragDropSourceFile,
                KRComponentTreeLineNoDropResponder);
    TKRCountedPtr<IComponentParameters> dropped;
    // The component is fetched afresh here, now in the real mode, so a copy from the outline part
    // gives a clone and not the component that was checked. A host can therefore get the offer
    // message twice for one drop and must cope with that.
    TComponentTreeDropOffer offer;
    offer.flavor = &flavor;
    offer.drag = drag;
    offer.rootNode = fNode->GetParentNode() == nullptr;
    offer.component = &dropped;
    KFPassMessageToNext(tree, KRComponentTreeMessageDropOffer, tree,
                        reinterpret_cast<intptr_t>(&offer));
    if (!offer.accept) {
        dropped = nullptr;
        void* data = nullptr;
        if (drag->GetFlavorData(flavor, mode, data) == 0 && data)
            dropped = static_cast<IComponentParameters*>(data);
    }
    if (!dropped || !LiveTree())
        return;

    TComponentTreeNode* node = fNode;
    TComponentTreeNode* parent = node->GetParentNode();
    const bool insert = fInsertBefore || node->isAddRow;
    // Repeated because the user's consent in the dialog does not lift the rule for a fixed root.
    if (!parent && !tree->GetCanChangeRoot() &&
        !(node->component && node->component->GetClassID() == dropped->GetClassID()))
        return;
    // Moving a component onto itself or into its own branch would make it its own descendant, so
    // the walk goes from the target row up to the root. A copy may go there.
    if (move)
        for (TComponentTreeNode* n = node; n; n = n->GetParentNode())
            if (n->component == dropped.Get())
                return;

    IKRUnknown* sourceObject = nullptr;
    drag->GetSource(sourceObject);
    TKRCountedPtr<IComponentTree> source;
    if (sourceObject)
        sourceObject->QueryInterface(IID_IComponentTree, &source);
    IComponentTree* self = tree;
    if (source.Get() == self && node->component == dropped.Get())
        return;

    TComponentTreeDropRecord record;
    record.target = self;
    record.dropped = dropped.Get();
    TKRCountedPtr<IComponentParameters> replaced;
    bool copied = false;
    if (insert && parent && parent->component) {
        // The list belongs to the parent row, so that is the node passed, with the target row as
        // the place to go before. Notify is off because the messages are sent at the end, after
        // the source has been cleared too.
        tree->InsertIntoList(parent, dropped.Get(), node->isAddRow ? nullptr : node, false);
        record.insertion = 1;
        record.listOwner = parent->component;
    } else {
        // A component moved onto the root goes in as a clone, and the copied flag then keeps the
        // original in its old place. The record must be pointed at the clone, as it was filled in
        // before.
        if (move && (!parent || !parent->component)) {
            TKRCountedPtr<IComponentParameters> copy;
            dropped->Clone(&copy);
            if (!copy)
                return;
            dropped = copy.Get();
            record.dropped = dropped.Get();
            copied = true;
        }
        // This reference keeps the old component alive until the record has been sent; the slot
        // may have held the last one.
        replaced = node->component;
        record.replaced = replaced.Get();
        tree->Replace(node, dropped.Get(), false);
    }

    if (move && source && !copied) {
        if (source.Get() != self) {
            source->RemoveComponent(dropped.Get());
        } else if (record.insertion) {
            tree->RemoveComponent(dropped.Get());
        } else if (TComponentTreeNode* old = tree->FindNodeOtherThan(dropped.Get(), node)) {
            // A row inside the replaced branch went away with the component it was in.
            if (!IsAncestorOrSelf(node, old))
                tree->Remove(old);
        }
        // From here on node, parent and fNode may dangle, because the source can be this same
        // tree.
        source->MarkRebuild();
        source->Rebuild();
        record.source = source.Get();
    }

    tree->MarkRebuild();
    tree->Rebuild();
    // Both messages follow the rebuild, so a host that looks at the tree finds the new rows. The
    // record and the references behind its bare pointers are locals: a receiver that wants to keep
    // a component must take its own reference during the message.
    KFPassMessageToNext(tree, kMessageValueChanged, tree, 0);
    KFPassMessageToNext(tree, KRComponentTreeMessageDropped, tree,
                        reinterpret_cast<intptr_t>(&record));
}
