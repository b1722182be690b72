// The component tree's model: settings, nodes, the rebuild from the components and the
// edits.
#include "comsupportui/ComponentTreePartCommon.h"

#include <cstring>
#include <vector>

#include "KREvent.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/ComponentClass.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentParameterData.h"
#include "comsupportui/ComponentPreviewQueue.h"
#include "comsupportui/PopupFamilyID.h"
#include "core/KFResponder.h"
#include "menus/KFMenu.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// The stream keys are shared by reading and writing: ReadSettingToken and the tree's ReadToken
// match them, and WriteTokens emits the same values. Changing one means that data already written
// with the old value no longer matches its case.
constexpr uint32_t kFamilyKey = 0x666D6C79;        // 'fmly'
constexpr uint32_t kFixedClassKey = 0x52657343;    // 'ResC'
constexpr uint32_t kIncludeKey = 0x4D736B49;       // 'MskI'
constexpr uint32_t kExcludeKey = 0x4D736B45;       // 'MskE'
constexpr uint32_t kSortKey = 0x536F7274;          // 'Sort'
constexpr uint32_t kSubmenuKey = 0x5375626D;       // 'Subm'
constexpr uint32_t kNameKey = 0x4E616D65;          // 'Name'
constexpr uint32_t kOfferNoneKey = 0x626E6F6E;     // 'bnon'
constexpr uint32_t kDropKey = 0x44726F70;          // 'Drop'
constexpr uint32_t kCanChangeRootKey = 0x63637463; // 'cctc'
constexpr uint32_t kModuleKey = 0x6D6F6475;        // 'modu'
constexpr uint32_t kShaderFamily = 0x73686472;     // 'shdr'
constexpr uint32_t kMessageValueChanged = 5;

using TComponentList = TKRCountedPtrArray<IComponentParameters>;

bool IsList(uint32_t type)
{
    return type == KRParameterComponents || type == KRParameterSubComponents;
}

// The slot of a 'comp' parameter, or null.
IComponentParameters** SingleSlot(IComponentParameters* c, uint32_t key)
{
    // The result is the address of the slot, so two levels of null matter: a null result means the
    // parameter can't be reached, while a valid result may still point to a null component, which
    // is an empty slot. Callers test both.
    void* at = nullptr;
    if (!c || c->GetValueAddress(key, &at) != KRNoErr || !at)
        return nullptr;
    return static_cast<IComponentParameters**>(at);
}

// The cast is unchecked, so the key must belong to a parameter for which IsList is true. Null
// means no component or no address. An empty list still comes back as a valid pointer with a count
// of 0.
TComponentList* ListOf(IComponentParameters* c, uint32_t key)
{
    void* at = nullptr;
    if (!c || c->GetValueAddress(key, &at) != KRNoErr || !at)
        return nullptr;
    return static_cast<TComponentList*>(at);
}

// Compares by pointer and gives the first match, so a component held twice in the list is found at
// its lower index.
int32_t IndexIn(const TComponentList& list, IComponentParameters* c)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == c)
            return static_cast<int32_t>(i);
    return -1;
}

bool Entry(IComponentParameters* c, int32_t index, TParameterEntry& entry)
{
    // Zeroing first gives the attribute bytes a known end: whatever the call leaves unfilled reads
    // as 0, which is where AttributeLength stops.
    std::memset(&entry, 0, sizeof entry);
    return c->GetParameterEntry(index, &entry) == KRNoErr;
}

// The first parameter of the kinds the tree follows, for which pick answers true.
template <class Pick>
bool FirstParameter(IComponentParameters* c, TParameterEntry& found, Pick pick)
{
    // A null component counts as having no parameters. The search overwrites found with each entry
    // it looks at, so its contents mean something only when the result is true.
    const int32_t count = c ? c->GetParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (Entry(c, i, found) && pick(found.type))
            return true;
    return false;
}

// The size bound matters when the text fills the whole array and leaves no room for a terminating
// 0; strlen would then run past the field.
size_t AttributeLength(const TParameterEntry& entry)
{
    size_t length = 0;
    while (length < sizeof entry.attributes && entry.attributes[length] != 0)
        ++length;
    return length;
}

// The attribute text read as settings when it names a family.
bool ReadAttributeSettings(const TParameterEntry& entry, TComponentSlotSettings& settings)
{
    const size_t length = AttributeLength(entry);
    if (length == 0)
        return false;
    // Reading starts from a copy of the present settings, so keys missing from the text keep their
    // values. Family is then set to 0 as a marker: if it is still 0 afterwards, the text named no
    // family and the caller's settings stay untouched. For example, text giving only 'fmly' and
    // 'Sort' over default settings changes family and groupByName, while offerNone stays 1.
    TComponentSlotSettings read(settings);
    read.family = 0;
    {
        // The buffer is declared before the stream that reads it, so the stream is destroyed
        // first.
        char copy[sizeof entry.attributes];
        std::memcpy(copy, entry.attributes, length);
        TKRstrstreamFromBuffer text(copy, static_cast<int32_t>(length), KRTranscoderMacRoman, 1);
        read.ReadAll(text);
    }
    if (read.family == 0)
        return false;
    settings = read;
    return true;
}

// A component without a data component or class record counts as 0, so the caller needs no checks
// of its own beyond the one for a null component.
uint8_t InterfaceAfterChildren(IComponentParameters* c)
{
    TDataComponent* data = TDataComponent::FromParameters(c);
    TComponentClass* record = data ? data->GetClassRecord() : nullptr;
    return record && record->GetUIValues()[3] != 0 ? 1 : 0;
}

} // namespace

// ---- the slot settings

TComponentSlotSettings::TComponentSlotSettings()
    : family(kShaderFamily), fixedClass(0), includeMask(0), excludeMask(0), groupByName(0),
      submenus(0), offerNone(1), dropMessage(1)
{
}

TComponentSlotSettings::TComponentSlotSettings(const TComponentSlotSettings& other)
    : TKRStreamBased()
{
    *this = other;
}

// Copies the settings but not the stream base, which the copy constructor likewise starts afresh.
// A new setting has to be added here as well as in the constructor, ReadSettingToken and the
// tree's WriteTokens, or copies made for list elements would lose it.
TComponentSlotSettings& TComponentSlotSettings::operator=(const TComponentSlotSettings& other)
{
    family = other.family;
    fixedClass = other.fixedClass;
    includeMask = other.includeMask;
    excludeMask = other.excludeMask;
    groupByName = other.groupByName;
    submenus = other.submenus;
    label = other.label;
    offerNone = other.offerNone;
    dropMessage = other.dropMessage;
    return *this;
}

TComponentSlotSettings::~TComponentSlotSettings() = default;

void TComponentSlotSettings::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (!ReadSettingToken(key, stream))
        TKRStreamBased::ReadToken(key, stream);
}

// Answers false for a foreign key before taking anything from the stream, so the caller can still
// hand key and stream to its own base. Both ReadToken of this class and ReadToken of the tree
// depend on that; the tree can thus carry these keys directly among its own tokens.
bool TComponentSlotSettings::ReadSettingToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case kFamilyKey:
        family = KRReadTokenKey(stream);
        return true;
    case kFixedClassKey:
        fixedClass = KRReadTokenKey(stream);
        return true;
    case kIncludeKey:
        includeMask = KRReadTokenUInt(stream);
        return true;
    case kExcludeKey:
        excludeMask = KRReadTokenUInt(stream);
        return true;
    case kSortKey:
        groupByName = KRReadTokenBool(stream);
        return true;
    case kSubmenuKey:
        submenus = KRReadTokenBool(stream);
        return true;
    case kNameKey:
        KRReadTokenStringInto(stream, label);
        return true;
    case kOfferNoneKey:
        offerNone = KRReadTokenBool(stream);
        return true;
    case kDropKey:
        dropMessage = KRReadTokenUInt(stream);
        return true;
    default:
        return false;
    }
}

// ---- the nodes

TComponentTreeNode::TComponentTreeNode()
    : slotId(0), listIndex(-1), rowPart(nullptr), listParamId(0), dropMark(0),
      interfaceAfterChildren(0), isAddRow(0), hasChildRows(0), visible(0), smallPreviewDone(0),
      largePreviewDone(0), component(nullptr), selected(0), parent(-1), owner(nullptr)
{
}

// A copied node starts without preview images. CopyFields clears the two done flags to match, so a
// copy does not claim a preview that it doesn't hold.
TComponentTreeNode::TComponentTreeNode(const TComponentTreeNode& other) { CopyFields(other); }

TComponentTreeNode& TComponentTreeNode::operator=(const TComponentTreeNode& other)
{
    // Without the test, assigning a node to itself would throw away its own previews.
    if (this != &other) {
        CopyFields(other);
        smallPreview = nullptr;
        largePreview = nullptr;
    }
    return *this;
}

TComponentTreeNode::~TComponentTreeNode() = default;

void TComponentTreeNode::CopyFields(const TComponentTreeNode& other)
{
    own = other.own;
    elements = other.elements;
    removeRect = other.removeRect;
    rowRect = other.rowRect;
    expanderRect = other.expanderRect;
    labelRect = other.labelRect;
    popupRect = other.popupRect;
    addRect = other.addRect;
    fullRect = other.fullRect;
    previewRect = other.previewRect;
    slotId = other.slotId;
    listIndex = other.listIndex;
    rowPart = other.rowPart;
    listParamId = other.listParamId;
    dropMark = other.dropMark;
    interfaceAfterChildren = other.interfaceAfterChildren;
    isAddRow = other.isAddRow;
    hasChildRows = other.hasChildRows;
    visible = other.visible;
    smallPreviewDone = 0;
    largePreviewDone = 0;
    component = other.component;
    selected = other.selected;
    parent = other.parent;
    owner = other.owner;
}

IComponentParameters* TComponentTreeNode::GetComponent() { return component; }

// The parent is kept as an index because appending to the array can move the nodes, which would
// break a stored pointer. The root has -1 and gets null. The pointer returned here is itself good
// only until the array next grows or is emptied.
TComponentTreeNode* TComponentTreeNode::GetParentNode()
{
    if (!owner || parent < 0 || static_cast<uint32_t>(parent) >= owner->GetCount())
        return nullptr;
    return &(*owner)[static_cast<uint32_t>(parent)];
}

uint32_t TComponentTreeNode::GetSlotId() { return slotId; }

// Derives the index from the node's address, so it works only for a node that lives inside the
// array. A local node with owner already set, such as the one BuildNodes prepares, gives -1.
int32_t TComponentTreeNode::IndexInOwner() const
{
    if (!owner || owner->GetCount() == 0)
        return -1;
    const TComponentTreeNode* first = &(*owner)[0];
    if (this < first || this >= first + owner->GetCount())
        return -1;
    return static_cast<int32_t>(this - first);
}

// Relies on the order in which BuildNodes appends: a node, then its whole branch, so a first child
// can only be the very next entry. With parents -1, 0, 1, 0 for nodes 0 to 3, node 0 has first
// child 1 and node 1 has 2, while node 2 has none, because node 3 names 0 as its parent.
TComponentTreeNode* TComponentTreeNode::GetFirstChild()
{
    const int32_t at = IndexInOwner();
    if (at < 0 || static_cast<uint32_t>(at + 1) >= owner->GetCount())
        return nullptr;
    TComponentTreeNode& next = (*owner)[static_cast<uint32_t>(at + 1)];
    return next.parent == at ? &next : nullptr;
}

// Scans forward for the next node with the same parent, stepping over the branches in between:
// with parents -1, 0, 1, 0, the sibling after node 1 is node 3. Add rows are siblings too, so
// loops that adjust list indexes must skip them.
TComponentTreeNode* TComponentTreeNode::GetNextSibling()
{
    const int32_t at = IndexInOwner();
    if (at < 0)
        return nullptr;
    for (uint32_t i = static_cast<uint32_t>(at + 1); i < owner->GetCount(); ++i)
        if ((*owner)[i].parent == parent)
            return &(*owner)[i];
    return nullptr;
}

// ---- the tree

TComponentTreePartCommon::TComponentTreePartCommon(bool honourCollapsed)
    : fHonourCollapsed(honourCollapsed), fAutoFitLabels(1), fFilterPopups(1), fHideLeafRows(0),
      fModule(0), fCanChangeRoot(1), fChanged(0), fRebuildPending(1), fChildrenRead(0),
      fRebuildCount(0), fPopupNode(nullptr), fPopupInsertMode(0), fLargePreviewSize(-1)
{
    KRGetUIImageByID(KRComponentTreeSmallPendingImageID, &fSmallPendingImage, 1.0f, 1.0f,
                     KRNoTintIndex);
    if (!fSmallPendingImage)
        KRThrow(KRErrBadParameter, KRComponentTreeSourceFile, KRComponentTreeLineNoSmallPending);
    KRGetUIImageByID(KRComponentTreeSmallNoneImageID, &fSmallNoneImage, 1.0f, 1.0f, KRNoTintIndex);
    if (!fSmallNoneImage)
        KRThrow(KRErrBadParameter, KRComponentTreeSourceFile, KRComponentTreeLineNoSmallNone);
    TComponentPreviewQueue::GetPreviewQueue(&fPreviewQueue);
}

TComponentTreePartCommon::~TComponentTreePartCommon()
{
    // The nodes go before the root, because they point to components that the root may be the last
    // to keep alive.
    fPopup = nullptr;
    fNodes.SetCount(0);
    fRoot = nullptr;
    fPreviewRenderer = nullptr;
    fPreviewQueue = nullptr;
}

// The slot is taken to be a counted pointer to the interface, not a raw one. Its null check covers
// this class's own interface; other ids go to the base with the slot as given.
KRErr TComponentTreePartCommon::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IComponentTree)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IComponentTree>(static_cast<TKRCountedPtr<IComponentTree>*>(slot)->GetCell(),
                                       this);
    return KRNoErr;
}

uint32_t TComponentTreePartCommon::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TComponentTreePartCommon::Release() { return TKFNodePart::Release(); }

void TComponentTreePartCommon::SetLabel(const TKRString& text) { fSettings.label = text; }

void TComponentTreePartCommon::SendChange(uint32_t code, IComponentParameters* first,
                                          IComponentParameters* second)
{
    // The receiver gets the address of this local as an integer, so it must read the two
    // components during the call and not keep the address.
    TComponentTreeChange change;
    change.first = first;
    change.second = second;
    KFPassMessageToNext(this, code, this, reinterpret_cast<intptr_t>(&change));
}

// The expanded state lives in the component's option 0, not in the node, and so survives a rebuild
// that discards all nodes. Setting the value it already has leaves fChanged alone.
void TComponentTreePartCommon::SetExpanded(IComponentParameters* component, bool expanded)
{
    if (!component || component->GetOption0() == expanded)
        return;
    component->SetOption0(expanded);
    fChanged = 1;
}

// ---- rebuilding

void TComponentTreePartCommon::BuildNodes(IComponentParameters* c, int32_t parentIndex,
                                          const TKRString* label, bool recurse)
{
    // Appends the node for c first and then, by recursion, those of its sub-components, which
    // gives the parent-before-branch order that GetFirstChild and ClearComponents need. A null c
    // still gets a node, so an empty slot has a row.
    TComponentTreeNode fresh;
    fresh.owner = &fNodes;
    fresh.component = c;
    fresh.selected = c && c->GetOption1();
    fresh.parent = parentIndex;
    fresh.interfaceAfterChildren = c ? InterfaceAfterChildren(c) : 0;
    if (label)
        fresh.own.label = *label;
    if (!fNodes.Append(fresh))
        KR_THROW(KRErrOutOfMemory);
    const int32_t at = static_cast<int32_t>(fNodes.GetCount() - 1);
    // The node is fetched anew by index each time, because the appends further down can move the
    // array's storage and leave a held reference dangling.
    auto node = [&]() -> TComponentTreeNode& { return fNodes[static_cast<uint32_t>(at)]; };

    // When leaf rows are hidden, a node without sub-components is still built but not visible. The
    // root is exempt, so a tree that has a root shows at least that row.
    node().visible = !fHideLeafRows || parentIndex < 0 || (c && c->HasSubComponents());
    // A collapsed component ends here if fHonourCollapsed is set. Otherwise its direct children
    // are built as invisible nodes, with recurse false so that they stop here themselves: below a
    // collapsed A holding B holding C, B gets a node and C does not.
    if (!recurse || !c || (!c->GetOption0() && fHonourCollapsed))
        return;
    const bool showChildren = node().visible && c->GetOption0();

    const int32_t count = c->GetParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        TParameterEntry entry;
        if (!Entry(c, i, entry))
            continue;
        if (IsList(entry.type)) {
            node().listParamId = entry.key;
            ReadAttributeSettings(entry, node().elements);
            TComponentList* list = ListOf(c, entry.key);
            const uint32_t n = list ? list->GetCount() : 0;
            for (uint32_t e = 0; e < n; ++e) {
                // The child's index is noted before the call because the recursion may append a
                // whole branch after it; the last node of the array need not be the child.
                const uint32_t childAt = fNodes.GetCount();
                BuildNodes((*list)[e], at, nullptr, showChildren);
                TComponentTreeNode& child = fNodes[childAt];
                child.slotId = entry.key;
                child.listIndex = static_cast<int32_t>(e);
                // The elements of a list share the settings read from the list parameter's
                // attributes, whereas a single slot below reads its own.
                child.own = node().elements;
                if (!showChildren)
                    child.visible = 0;
            }
            // Each list ends with one extra row that stands for no component. Its listIndex is 0
            // although it is not an element, so code that works on indexes must test isAddRow.
            // Because of this row, even an empty list gives its node child rows.
            TComponentTreeNode add;
            add.owner = &fNodes;
            add.isAddRow = 1;
            add.listIndex = 0;
            add.slotId = entry.key;
            add.visible = showChildren;
            add.parent = at;
            if (!fNodes.Append(add))
                KR_THROW(KRErrOutOfMemory);
            node().hasChildRows = 1;
        } else if (entry.type == KRParameterComponent) {
            IComponentParameters** slot = SingleSlot(c, entry.key);
            IComponentParameters* sub = slot ? *slot : nullptr;
            const uint32_t childAt = fNodes.GetCount();
            BuildNodes(sub, at, nullptr, showChildren);
            // A child in a single slot keeps listIndex -1 from the constructor. Remove and Replace
            // read that as "set the parameter" instead of "edit the list".
            TComponentTreeNode& child = fNodes[childAt];
            child.slotId = entry.key;
            ReadAttributeSettings(entry, child.own);
            if (!showChildren)
                child.visible = 0;
            // With leaf rows hidden, a leaf or empty slot gives no visible row and so must not
            // count as a child row.
            if (!fHideLeafRows || (sub && sub->HasSubComponents()))
                node().hasChildRows = 1;
        }
    }
}

// Works in a fixed order: save previews and selection, drop rows and nodes, build from the root,
// then restore selection and previews. Node pointers taken before a rebuild are dead after it. The
// pending flag is cleared last, so if building throws, the next call tries again.
void TComponentTreePartCommon::Rebuild()
{
    fPopupNode = nullptr;
    if (!fRebuildPending)
        return;

    // Finished previews go back to the node of the same component or slot.
    struct Saved {
        IComponentParameters* component;
        IComponentParameters* parent;
        uint32_t slotId;
        TKRCountedPtr<TKRUIImage> small, large;
        uint8_t smallDone, largeDone;
    };
    std::vector<Saved> saved;
    if (fPreviewRenderer)
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
            TComponentTreeNode& n = fNodes[i];
            if (n.isAddRow)
                continue;
            // An empty slot has no component to be recognised by later, so the parent's component
            // is saved along with the slot id.
            TComponentTreeNode* p = n.GetParentNode();
            Saved keep;
            keep.component = n.component;
            keep.parent = p ? p->component : nullptr;
            keep.slotId = n.slotId;
            keep.small = n.smallPreview.Get();
            keep.large = n.largePreview.Get();
            keep.smallDone = n.smallPreviewDone;
            keep.largeDone = n.largePreviewDone;
            saved.push_back(std::move(keep));
        }

    // The first selected node, as its parent's component and its place among its
    // siblings: the pointer dies with the nodes.
    IComponentParameters* selectedParent = nullptr;
    int32_t selectedPlace = -1;
    bool selectedRoot = false;
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        TComponentTreeNode& n = fNodes[i];
        if (!n.selected)
            continue;
        TComponentTreeNode* p = n.GetParentNode();
        if (!p) {
            selectedRoot = true;
        } else {
            selectedParent = p->component;
            selectedPlace = 0;
            for (TComponentTreeNode* s = p->GetFirstChild(); s && s != &n; s = s->GetNextSibling())
                ++selectedPlace;
        }
        break;
    }

    // The row parts are children of this part, not of the nodes, so they must be removed by hand
    // before the nodes that know them are gone.
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (TKFLeafPart* row = fNodes[i].rowPart) {
            fNodes[i].rowPart = nullptr;
            RemoveChild(row);
        }
    fNodes.SetCount(0);
    ++fRebuildCount;

    if (fRoot) {
        // The root is forced open, since a collapsed root would hide the entire tree when
        // fHonourCollapsed is set.
        SetExpanded(fRoot.Get(), true);
        BuildNodes(fRoot.Get(), -1, &fSettings.label, true);
        TKRDynamicString label(fNodes[0].own.label);
        // The root sits in no parameter and has no attribute text, so its slot settings are the
        // part's own.
        fNodes[0].own = fSettings;
        fNodes[0].own.label = label;
    }

    // Finding the place again by position lets the selection survive a removal: if the second of
    // three elements was selected and removed, the former third now stands in its place and is
    // selected. The saved parent is only compared as a pointer, not dereferenced.
    if (selectedParent) {
        TComponentTreeNode* p = FindNode(selectedParent);
        TComponentTreeNode* s = p ? p->GetFirstChild() : nullptr;
        for (int32_t k = 0; s && k < selectedPlace; ++k)
            s = s->GetNextSibling();
        if (s)
            SelectNode(s, true);
    } else if (selectedRoot && fNodes.GetCount() != 0) {
        SelectNode(&fNodes[0], true);
    }

    // A selected node without sub-components would have no visible row here, so its selection
    // passes to its parent. The root is left out because its row stays visible.
    if (fHideLeafRows) {
        for (uint32_t i = 1; i < fNodes.GetCount(); ++i) {
            TComponentTreeNode& n = fNodes[i];
            if (!n.selected)
                continue;
            if (!n.component || !n.component->HasSubComponents()) {
                SelectNode(&n, false);
                if (TComponentTreeNode* p = n.GetParentNode())
                    SelectNode(p, true);
            }
            break;
        }
    }

    // Ensures that a tree with nodes leaves this method with a selection, falling back to the
    // root.
    bool any = false;
    for (uint32_t i = 0; i < fNodes.GetCount() && !any; ++i)
        any = fNodes[i].selected != 0;
    if (!any && fNodes.GetCount() != 0)
        SelectNode(&fNodes[0], true);

    for (const Saved& keep : saved)
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
            TComponentTreeNode& n = fNodes[i];
            if (n.isAddRow)
                continue;
            TComponentTreeNode* p = n.GetParentNode();
            // A saved component is matched by pointer. An empty slot matches only another empty
            // slot with the same id under the same parent component. The break after the first
            // match keeps one saved entry from filling several nodes.
            const bool same = keep.component ? n.component == keep.component
                                             : !n.component && p && p->component == keep.parent &&
                                                   n.slotId == keep.slotId;
            if (!same)
                continue;
            n.smallPreview = keep.small.Get();
            n.largePreview = keep.large.Get();
            n.smallPreviewDone = keep.smallDone;
            n.largePreviewDone = keep.largeDone;
            break;
        }

    Relayout();
    fRebuildPending = 0;
}

// The nodes point into the old root's components, which may go away with the assignment, so they
// are emptied at once even if the rebuild is left for later. Until they are, only their row parts
// are touched. The popup node is reset because it points into the same array.
void TComponentTreePartCommon::SetRoot(IComponentParameters* component, bool rebuildNow)
{
    fRoot = component;
    fChanged = 0;
    fPopupNode = nullptr;
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (TKFLeafPart* row = fNodes[i].rowPart) {
            fNodes[i].rowPart = nullptr;
            RemoveChild(row);
        }
    fNodes.SetCount(0);
    ++fRebuildCount;
    Invalidate();
    MarkRebuild();
    if (rebuildNow)
        Rebuild();
}

void TComponentTreePartCommon::GetRoot(TKRCountedPtr<IComponentParameters>* out)
{
    if (out)
        *out = fRoot.Get();
}

// ---- selection

void TComponentTreePartCommon::SelectNode(TComponentTreeNode* node, bool selected)
{
    if (!node)
        return;
    // Selection is held twice, in the node and in the component's option 1. Returning early needs
    // both to match: a node marked selected whose component says otherwise still gets written. A
    // node without a component has only its own flag.
    const bool agrees = !node->component || node->component->GetOption1() == selected;
    if ((node->selected != 0) == selected && agrees)
        return;
    node->selected = selected;
    if (node->component)
        node->component->SetOption1(selected);
    fChanged = 1;
}

void TComponentTreePartCommon::DeselectAll()
{
    for (uint32_t i = fNodes.GetCount(); i-- > 0;) {
        TComponentTreeNode& n = fNodes[i];
        if (n.selected || (n.component && n.component->GetOption1()))
            SelectNode(&n, false);
    }
}

// Appends to out without clearing it. The pointers lead into the node array and become invalid
// with the next Rebuild or SetRoot.
void TComponentTreePartCommon::GetSelectedNodes(TKRArray<TComponentTreeNode*>& out)
{
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (fNodes[i].selected)
            out.Append(&fNodes[i]);
}

// An entry may be null, because an empty slot or an add row can be selected too.
void TComponentTreePartCommon::GetSelectedComponents(TKRArray<IComponentParameters*>& out)
{
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
        if (fNodes[i].selected)
            out.Append(fNodes[i].component);
}

// ---- finding

TComponentTreeNode* TComponentTreePartCommon::FindNodeOtherThan(IComponentParameters* component,
                                                                TComponentTreeNode* node)
{
    // Searches from the end, so of several nodes with the same component the last is found. Add
    // rows are skipped because their null component would otherwise match a search for null, which
    // is meant to reach empty slots.
    for (uint32_t i = fNodes.GetCount(); i-- > 0;) {
        TComponentTreeNode& n = fNodes[i];
        if (&n != node && !n.isAddRow && n.component == component)
            return &n;
    }
    return nullptr;
}

TComponentTreeNode* TComponentTreePartCommon::FindNode(IComponentParameters* component)
{
    return FindNodeOtherThan(component, nullptr);
}

// Gives -1 for null, for a node of another tree and for a copy outside the array. Remove and
// Replace use this as their entry check.
int32_t TComponentTreePartCommon::IndexOfNode(TComponentTreeNode* node)
{
    if (!node || node->owner != &fNodes)
        return -1;
    return node->IndexInOwner();
}

// ---- edits

void TComponentTreePartCommon::InsertIntoList(TComponentTreeNode* listNode,
                                              IComponentParameters* component,
                                              TComponentTreeNode* before, bool notify)
{
    if (component) {
        // The new component's expanded state follows the sibling it is put before. Without one, it
        // opens unless listNode has listIndex 0; in that case the component's node id decides.
        bool expanded;
        if (before && before->component)
            expanded = before->component->GetOption0();
        else if (!listNode || listNode->listIndex != 0)
            expanded = true;
        else
            expanded = component->GetUINodeID32() <= 0;
        SetExpanded(component, expanded);
    }
    if (!listNode)
        KRThrow(KRErrBadParameter, KRComponentTreeSourceFile, KRComponentTreeLineNoListNode);

    IComponentParameters* host = listNode->component;
    if (TComponentList* list =
            listNode->listParamId ? ListOf(host, listNode->listParamId) : nullptr) {
        // The position is looked up in the list itself. If before is absent or not found there,
        // the component goes to the end.
        const int32_t at = before ? IndexIn(*list, before->component) : -1;
        if (at >= 0) {
            if (!list->InsertAt(static_cast<uint32_t>(at), component))
                KR_THROW(KRErrOutOfMemory);
            // The new component gets no node until the rebuild, but the existing nodes must
            // already match the list for further edits. Inserting before B in A, B, C moves B from
            // 1 to 2 and C from 2 to 3; rows of other parameters and the add row stay as they are.
            for (TComponentTreeNode* s = before; s; s = s->GetNextSibling())
                if (!s->isAddRow && s->slotId == before->slotId && s->listIndex >= 0)
                    ++s->listIndex;
        } else if (!list->Append(component)) {
            KR_THROW(KRErrOutOfMemory);
        }
    }
    SendChange(KRComponentTreeMessageInserted, host, component);
    DropPreviews(true);
    MarkRebuild();
    if (notify) {
        Rebuild();
        KFPassMessageToNext(this, kMessageValueChanged, this, 0);
    }
}

void TComponentTreePartCommon::ClearComponents(int32_t index)
{
    fNodes[static_cast<uint32_t>(index)].component = nullptr;
    // Descendants follow their node and end at the first node outside its branch.
    for (uint32_t i = static_cast<uint32_t>(index) + 1; i < fNodes.GetCount(); ++i) {
        // Climbs until the index is no longer above the branch's top; this ends because a parent
        // stands before its children. With parents -1, 0, 1, 2, 0 and index 1, node 3 climbs 2, 1
        // and is cleared, while node 4 arrives at 0 and stops the loop.
        int32_t p = fNodes[i].parent;
        while (p > index)
            p = fNodes[static_cast<uint32_t>(p)].parent;
        if (p != index)
            break;
        fNodes[i].component = nullptr;
    }
}

// Takes the component out of its slot but leaves the nodes in the array, so the caller's indexes
// and pointers hold over several removals; the caller then calls Rebuild. The root has no parent
// and is refused, as is a node whose parent has already lost its component.
bool TComponentTreePartCommon::Remove(TComponentTreeNode* node)
{
    const int32_t at = IndexOfNode(node);
    TComponentTreeNode* parent = node ? node->GetParentNode() : nullptr;
    if (at < 0 || !parent || !parent->component)
        return false;
    IComponentParameters* host = parent->component;
    bool removed = false;
    if (node->listIndex == -1) {
        IComponentParameters* none = nullptr;
        removed = host->SetValue(node->slotId, &none, true) == KRNoErr;
    } else if (node->listIndex >= 0) {
        TComponentList* list = ListOf(host, node->slotId);
        if (list && static_cast<uint32_t>(node->listIndex) < list->GetCount()) {
            list->RemoveElements(static_cast<uint32_t>(node->listIndex), 1);
            node->visible = 0;
            // Later elements of the same list move down to match it: removing B from A, B, C takes
            // C from 2 to 1. The removed node then gets -2, which is neither a single slot nor an
            // element, so a second Remove on it changes no list.
            for (TComponentTreeNode* s = node->GetNextSibling(); s; s = s->GetNextSibling())
                if (!s->isAddRow && s->slotId == node->slotId && s->listIndex > node->listIndex)
                    --s->listIndex;
            node->listIndex = -2;
            removed = true;
        }
    }
    // Once the slot has let go, the components of this branch may no longer exist, so its nodes
    // must not keep pointing to them.
    ClearComponents(at);
    if (!removed)
        return false;
    DropPreviews(true);
    MarkRebuild();
    SendChange(KRComponentTreeMessageRemovedOrReplaced, host, nullptr);
    return true;
}

// Puts component into the node's slot and carries over the expanded and selected state; with
// transfer it also tries to keep the old sub-components. It only marks the tree for rebuilding.
void TComponentTreePartCommon::Replace(TComponentTreeNode* node, IComponentParameters* component,
                                       bool transfer)
{
    if (IndexOfNode(node) < 0)
        return;
    TComponentTreeNode* parent = node->GetParentNode();
    // When the root may not be changed, it can still be replaced by a component of the same class,
    // but not by null or another class.
    if (!parent && !fCanChangeRoot &&
        !(node->component && component && node->component->GetClassID() == component->GetClassID()))
        return;

    // The old component is kept alive here: the slot gives up its reference.
    TKRCountedPtr<IComponentParameters> old;
    if (!parent) {
        old = fRoot.Get();
        fRoot = component;
        // The other nodes belong to the old root's tree; the given node gets its new component
        // further down.
        for (uint32_t i = 0; i < fNodes.GetCount(); ++i)
            fNodes[i].component = nullptr;
    } else if (node->listIndex == -1) {
        IComponentParameters** slot = SingleSlot(parent->component, node->slotId);
        old = slot ? *slot : nullptr;
        if (parent->component)
            parent->component->SetValue(node->slotId, &component, true);
    } else if (node->listIndex >= 0) {
        TComponentList* list = ListOf(parent->component, node->slotId);
        if (list && static_cast<uint32_t>(node->listIndex) < list->GetCount()) {
            old = (*list)[static_cast<uint32_t>(node->listIndex)];
            list->SetElem(static_cast<uint32_t>(node->listIndex), component);
        }
    }
    node->component = component;
    if (component && component->GetOption1() != (node->selected != 0))
        component->SetOption1(node->selected);

    if (old && component)
        SetExpanded(component, old->GetOption0());
    if (transfer && old) {
        if (component)
            TransferSubComponents(old.Get(), component);
        if (node->selected)
            old->SetOption1(false);
    }
    DropPreviews(true);
    // Sent while old is still held, so the receiver can look at it. Under the same code, Remove
    // sends the parent's component and null instead of the old and new component.
    SendChange(KRComponentTreeMessageRemovedOrReplaced, old.Get(), component);
    MarkRebuild();
}

void TComponentTreePartCommon::ReplaceAndRebuild(TComponentTreeNode* node,
                                                 IComponentParameters* component, bool notify)
{
    Replace(node, component, true);
    if (notify) {
        Rebuild();
        KFPassMessageToNext(this, kMessageValueChanged, this, 0);
    }
}

// Tries three ways in turn to fit the contents of old, or old itself, into fresh, and returns
// whether something was placed. The recursive calls go one level down on one side and start again
// with the first way. Null on either side, or the same component on both, gives false.
bool TComponentTreePartCommon::TransferSubComponents(IComponentParameters* old,
                                                     IComponentParameters* fresh)
{
    if (!old || !fresh || old == fresh)
        return false;

    // 1: the same parameter filled on both sides.
    bool moved = false;
    const int32_t count = old->GetParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        TParameterEntry entry;
        if (!Entry(old, i, entry))
            continue;
        // Key and type must both agree. A parameter that is empty in old is passed over and does
        // not count as moved, so it can't keep the later ways from being tried.
        uint32_t theirs = 0;
        if (fresh->GetParameterType(entry.key, &theirs) != KRNoErr || theirs != entry.type)
            continue;
        if (entry.type == KRParameterComponent) {
            IComponentParameters** from = SingleSlot(old, entry.key);
            IComponentParameters** to = SingleSlot(fresh, entry.key);
            if (from && *from && to) {
                fresh->SetValue(entry.key, from, false);
                moved = true;
            }
        } else if (entry.type == KRParameterComponents) {
            TComponentList* from = ListOf(old, entry.key);
            TComponentList* to = ListOf(fresh, entry.key);
            if (from && from->GetCount() != 0 && to) {
                fresh->SetValue(entry.key, from, false);
                moved = true;
            }
        }
    }
    if (moved)
        return true;

    TParameterEntry oldList;
    TParameterEntry freshList;
    const bool oldHasList = FirstParameter(old, oldList, IsList);
    const bool freshHasList = FirstParameter(fresh, freshList, IsList);

    // 2: a list's first element stands in for old.
    if (oldHasList) {
        if (freshHasList)
            return false;
        TComponentList* list = ListOf(old, oldList.key);
        if (!list || list->GetCount() == 0)
            return false;
        // With old holding A and B in its list and fresh having only one empty slot, A takes the
        // place of old. If A has no parameters, the third way puts it into that slot; B is not
        // carried over.
        return TransferSubComponents((*list)[0], fresh);
    }

    // 3: new's first sub-component parameter takes old.
    TParameterEntry first;
    if (!FirstParameter(fresh, first,
                        [](uint32_t type) { return IsList(type) || type == KRParameterComponent; }))
        return false;
    if (IsList(first.type)) {
        TComponentList* list = ListOf(fresh, first.key);
        if (!list)
            return false;
        // A list that already has elements is not extended; the search goes on inside its first
        // element. An empty list takes old whole, so fresh ends up wrapped around it.
        if (list->GetCount() != 0)
            return TransferSubComponents(old, (*list)[0]);
        if (!list->Append(old))
            KR_THROW(KRErrOutOfMemory);
        return true;
    }
    IComponentParameters** held = SingleSlot(fresh, first.key);
    // A held component with parameters may have room deeper down, so the search descends into it.
    // One without parameters has none and is replaced by old below.
    if (held && *held && (*held)->GetParameterCount() > 0)
        return TransferSubComponents(old, *held);
    TParameterEntry oldSingle;
    if (FirstParameter(old, oldSingle,
                       [](uint32_t type) { return type == KRParameterComponent; })) {
        IComponentParameters** inner = SingleSlot(old, oldSingle.key);
        // Keeps wrappers from piling up. If old is W holding an F and fresh is a new F, placing W
        // inside would give F around W around F; instead the inner F hands its contents to the new
        // one.
        if (inner && *inner && (*inner)->GetClassID() == fresh->GetClassID())
            return TransferSubComponents(*inner, fresh);
    }
    fresh->SetValue(first.key, &old, true);
    return true;
}

// Going from the end handles children before their parents. Remove does not shorten the node
// array, so the index stays valid, and one rebuild and one message serve all the removals.
void TComponentTreePartCommon::RemoveSelected()
{
    bool any = false;
    for (uint32_t i = fNodes.GetCount(); i-- > 0;)
        if (fNodes[i].selected && Remove(&fNodes[i]))
            any = true;
    if (any) {
        Rebuild();
        KFPassMessageToNext(this, kMessageValueChanged, this, 0);
    }
}

// Unlike RemoveSelected, this neither rebuilds nor sends the value message; the caller has to see
// to both.
bool TComponentTreePartCommon::RemoveComponent(IComponentParameters* component)
{
    TComponentTreeNode* node = FindNode(component);
    return node && Remove(node);
}

// ---- the node part

void TComponentTreePartCommon::GetValue(void* value, uint32_t type)
{
    if (type != KRParameterComponent) {
        TKFNodePart::GetValue(value, type);
        return;
    }
    *static_cast<IComponentParameters**>(value) = fRoot.Get();
}

// For a component, the value is just stored and both flags are ignored; building the nodes is left
// to ValueChanged.
void TComponentTreePartCommon::ApplyValue(const void* value, uint32_t type, bool invalidate,
                                          bool notify)
{
    if (type != KRParameterComponent) {
        TKFNodePart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    StoreValue(value, type);
}

// The value is the address of a component pointer, not the component itself. The nodes are emptied
// here but not yet built anew.
bool TComponentTreePartCommon::StoreValue(const void* value, uint32_t type)
{
    if (type != KRParameterComponent)
        return TKFNodePart::StoreValue(value, type);
    SetRoot(*static_cast<IComponentParameters* const*>(value), false);
    return true;
}

void TComponentTreePartCommon::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    if (type == KRParameterComponent) {
        // Rebuild returns early when nothing is pending, so repeated calls for an unchanged tree
        // cost little.
        if (invalidate)
            Rebuild();
        return;
    }
    TKFNodePart::ValueChanged(type, invalidate, notify);
}

void TComponentTreePartCommon::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    fChildrenRead = 1;
}

void TComponentTreePartCommon::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == kCanChangeRootKey) {
        fCanChangeRoot = KRReadTokenBool(stream);
        return;
    }
    if (key == kModuleKey) {
        fModule = KRReadTokenKey(stream);
        return;
    }
    // The part's two own keys come first, then the slot settings, and what neither knows goes to
    // the base.
    if (!fSettings.ReadSettingToken(key, stream))
        TKFNodePart::ReadToken(key, stream);
}

void TComponentTreePartCommon::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    // Only values that differ from the defaults are written, so a missing token means the
    // constructor's value: offerNone 1 is left out, 0 is written. Changing a default in a
    // constructor therefore changes the meaning of existing streams. The tests for fModule and
    // fCanChangeRoot repeat this class's own initial values and must stay in step with them.
    const TComponentSlotSettings defaults;
    if (fSettings.family != defaults.family)
        KRWriteKeyToken(stream, kFamilyKey, fSettings.family);
    if (fSettings.fixedClass != defaults.fixedClass)
        KRWriteKeyToken(stream, kFixedClassKey, fSettings.fixedClass);
    if (fSettings.includeMask != defaults.includeMask)
        KRWriteULongToken(stream, kIncludeKey, fSettings.includeMask);
    if (fSettings.excludeMask != defaults.excludeMask)
        KRWriteULongToken(stream, kExcludeKey, fSettings.excludeMask);
    if (fSettings.groupByName != defaults.groupByName)
        KRWriteBoolToken(stream, kSortKey, fSettings.groupByName != 0);
    if (fSettings.submenus != defaults.submenus)
        KRWriteBoolToken(stream, kSubmenuKey, fSettings.submenus != 0);
    if (fSettings.label.GetByteLength() > 0)
        KRWriteStringToken(stream, kNameKey, fSettings.label, true);
    if (fSettings.offerNone != defaults.offerNone)
        KRWriteBoolToken(stream, kOfferNoneKey, fSettings.offerNone != 0);
    if (fSettings.dropMessage != defaults.dropMessage)
        KRWriteULongToken(stream, kDropKey, fSettings.dropMessage);
    if (fModule != 0)
        KRWriteKeyToken(stream, kModuleKey, fModule);
    if (fCanChangeRoot != 1)
        KRWriteBoolToken(stream, kCanChangeRootKey, fCanChangeRoot != 0);
}

bool TComponentTreePartCommon::HandleCommandKey(TKRPlatformEvent* event)
{
    // Codes 8 and 127 are backspace and delete. The key counts as handled even when nothing could
    // be removed, so it does not go on to the base.
    if (event && (event->character == 8 || event->character == 127)) {
        RemoveSelected();
        return true;
    }
    return TKFNodePart::HandleCommandKey(event);
}
