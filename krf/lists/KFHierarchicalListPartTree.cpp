// The items and their identifiers: adding, inserting and removing, the lookups by
// identifier and by point, rows and size, expansion and the selection.
#include "lists/KFHierarchicalListPart.h"

#include <climits>

#include "KRException.h"
#include "core/KFEditorBuild.h"

namespace {

// Keeps the tree and the selection in step. Identifiers rise in depth-first order from 0 at the
// root, and the lookups rely on that order to skip whole branches, so an item that comes or goes
// moves the identifiers after it, in the tree and in fSelection alike. Additions pass through
// AddItem and removals through RemoveItem, which also bring the size up to date. The selection is
// held twice, as a flag in the item and as a list in the order of selecting, and both have to
// change together. The two forms differ in row numbering and in what the item objects hear.
int32_t RowTop(int32_t row, int32_t height = KFHierarchicalRowHeight)
{
    const int64_t top = static_cast<int64_t>(height) * row;
    if (top < INT32_MIN)
        return INT32_MIN;
    return top > INT32_MAX ? INT32_MAX : static_cast<int32_t>(top);
}

bool ListContains(const TKRArray<uint32_t>& list, uint32_t value)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

// Delta is added as an unsigned number, so -1 works by wrapping: 5 + 4294967295 gives 4.
void ShiftSubtree(THierarchicalListItem* item, int32_t delta)
{
    item->identifier += static_cast<uint32_t>(delta);
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        ShiftSubtree(item->GetChild(i), delta);
}

// Counts the item and what is open below it: an open root with two closed children gives 3.
int32_t CountVisible(const THierarchicalListItem* item)
{
    int32_t count = 1;
    if (item->expanded)
        for (uint32_t i = 0; i < item->CountChildren(); ++i)
            count += CountVisible(item->GetChild(i));
    return count;
}

// The editor's rows: only items with a row count, the first from -1 + 1.
bool FindEditorRow(const THierarchicalListItem* item, uint32_t identifier, int32_t& row)
{
    if (item->shown)
        ++row;
    // An item without a row is recognised but reported as having none.
    if (item->identifier == identifier)
        return item->shown != 0;
    // Descendants have higher identifiers than the item, so an item already beyond the one sought
    // rules out its whole branch.
    if (!item->expanded || item->identifier > identifier)
        return false;
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        if (FindEditorRow(item->GetChild(i), identifier, row))
            return true;
    return false;
}

// The caller sets row to that of the item, and each child visited takes the next number. With root
// 0 open, item 1 closed over item 2, and item 3 after it, 3 is found at row 2. Item 2 is not
// found, and row then means nothing.
bool FindRow(const THierarchicalListItem* item, uint32_t identifier, int32_t& row)
{
    if (item->identifier == identifier)
        return true;
    if (!item->expanded || item->identifier > identifier)
        return false;
    for (uint32_t i = 0; i < item->CountChildren(); ++i) {
        ++row;
        if (FindRow(item->GetChild(i), identifier, row))
            return true;
    }
    return false;
}

// Stops at a closed item, so branches left open beneath it are not listed, and a later
// SetExpandedItems with this list closes them.
void CollectExpanded(const THierarchicalListItem* item, TKRArray<uint32_t>& out)
{
    if (!item->expanded)
        return;
    if (!out.Append(item->identifier))
        KR_THROW(KRErrOutOfMemory);
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        CollectExpanded(item->GetChild(i), out);
}

// Returns the first match in depth-first order. A null object would match an item that has none,
// which is why FindItemWithObject turns null away.
THierarchicalListItem* FindWithObject(THierarchicalListItem* item,
                                      const IKFHierarchicalListItemObject* object)
{
    if (item->object.Get() == object)
        return item;
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        if (THierarchicalListItem* found = FindWithObject(item->GetChild(i), object))
            return found;
    return nullptr;
}

// Goes into closed branches as well, so the objects of items out of view hear their state too.
void NotifyExpanded(THierarchicalListItem* item)
{
    if (item->object)
        item->object->SetExpandedState(item->expanded);
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        NotifyExpanded(item->GetChild(i));
}

void CollapseAll(THierarchicalListItem* item)
{
    // The root is closed even without children; other items without children keep their flag.
    if (!item->parent || item->HasChildren())
        item->expanded = 0;
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        CollapseAll(item->GetChild(i));
}

// The items whose identifiers lie in [low, high], in depth-first (identifier) order.
void CollectRange(THierarchicalListItem* item, uint32_t low, uint32_t high,
                  TKRArray<THierarchicalListItem*>& out)
{
    // Descendants come after their item, so a branch starting beyond high is skipped. One starting
    // below low must still be entered, as its children may lie in the range.
    if (item->identifier > high)
        return;
    if (item->identifier >= low && !out.Append(item))
        KR_THROW(KRErrOutOfMemory);
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        CollectRange(item->GetChild(i), low, high, out);
}

// Compares addresses without reading through item, so it can be asked about an item that may
// already have been deleted.
bool IsInTree(const THierarchicalListItem* node, const THierarchicalListItem* item)
{
    if (node == item)
        return true;
    for (uint32_t i = 0; i < node->CountChildren(); ++i)
        if (IsInTree(node->GetChild(i), item))
            return true;
    return false;
}

// Deletes the item unless it was handed on.
class TItemHolder {
public:
    // Takes over a new item until the tree holds it; if linking it throws, the destructor deletes
    // it.
    explicit TItemHolder(THierarchicalListItem* item) : fItem(item) {}
    ~TItemHolder() { delete fItem; }
    // A copy would delete the same item a second time.
    TItemHolder(const TItemHolder&) = delete;
    TItemHolder& operator=(const TItemHolder&) = delete;
    THierarchicalListItem* Get() const { return fItem; }
    THierarchicalListItem* Release()
    {
        // Leaves null behind, which the destructor deletes without effect.
        THierarchicalListItem* item = fItem;
        fItem = nullptr;
        return item;
    }

private:
    THierarchicalListItem* fItem;
};

} // namespace

// ---- the item

THierarchicalListItem::THierarchicalListItem(const TKRClassArray<TKRString255>& sourceTexts,
                                             bool canHave, const TKRArray<int32_t>* starts,
                                             TKRUIImageDisplay* const* sharedImages,
                                             IKFHierarchicalListItemObject* itemObject)
    : object(itemObject), texts(sourceTexts), identifier(0), expanded(0), selected(0),
      canHaveChildren(canHave), shown(1), parent(nullptr), columnStarts(starts)
{
    // A copy that fell short is noticed by its count. The widths get one entry for each text
    // because drawing writes them by the same index.
    if (texts.GetCount() != sourceTexts.GetCount() || !textWidths.SetCount(texts.GetCount()))
        KR_THROW(KRErrOutOfMemory);
    // A width of 0 keeps a text from being hit until drawing has measured it.
    for (uint32_t i = 0; i < textWidths.GetCount(); ++i)
        textWidths[i] = 0;
    // The images stay with whoever passed them in; the item's destructor does not delete them.
    for (int32_t i = 0; i < 4; ++i)
        images[i] = sharedImages ? sharedImages[i] : nullptr;
}

THierarchicalListItem::~THierarchicalListItem()
{
    // Deletes the whole branch. The parent's list is not touched, so an item still linked has to
    // go through TakeOutItem first.
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        delete children[i];
    children.SetCount(0);
}

// Gives the item with the highest identifier of the branch, open or closed; whatever follows the
// branch is numbered after it. Without children that is the item itself.
THierarchicalListItem* THierarchicalListItem::LastInSubtree()
{
    THierarchicalListItem* item = this;
    while (item->HasChildren())
        item = item->children[item->children.GetCount() - 1];
    return item;
}

int32_t THierarchicalListItem::IndexInParent() const
{
    if (!parent)
        return -1;
    for (uint32_t i = 0; i < parent->children.GetCount(); ++i)
        if (parent->children[i] == this)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t THierarchicalListItem::GetDepth() const
{
    // Counts the root as a level even when it has no row. The editor's form passes a depth down
    // its own walks instead and leaves such a root out.
    int32_t depth = 0;
    for (const THierarchicalListItem* p = parent; p; p = p->parent)
        ++depth;
    return depth;
}

bool THierarchicalListItem::IsVisible() const
{
    // Looks at the ancestors alone; the item's own state concerns its children.
    for (const THierarchicalListItem* p = parent; p; p = p->parent)
        if (!p->expanded)
            return false;
    return true;
}

bool THierarchicalListItem::IsInBranchOf(const THierarchicalListItem* ancestor) const
{
    // Starts at the item itself, so an item is in its own branch.
    for (const THierarchicalListItem* p = this; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

int32_t THierarchicalListItem::TextLeft(uint32_t column, int32_t depth) const
{
    if (!columnStarts || column >= columnStarts->GetCount())
        return 0;
    const int32_t start = (*columnStarts)[column];
    // The indent moves the first column; the others stay aligned down the list.
    if (column != 0)
        return start;
    const int64_t left = static_cast<int64_t>(start) + int64_t(KFHierarchicalIndentStep) * depth;
    return left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

TKRRect THierarchicalListItem::ExpanderRect(const TKRUIImageDisplay* image, int32_t row)
{
    TKRRect rect(0, 0, 0, 0);
    if (image)
        image->GetImageBounds(rect);
    const int32_t height = rect.bottom - rect.top;
    // The x does not take in the depth, so in this form the triangles of all levels stand in one
    // column.
    rect.Offset(KFHierarchicalExpanderX, RowTop(row) + KFHierarchicalRowHeight / 2 - height / 2);
    return rect;
}

THierarchicalListItem* THierarchicalListItem::FindItemAt(const TKRPoint& point, int32_t& row,
                                                         int32_t depth, int32_t& area,
                                                         int32_t& detail)
{
    // Row arrives as this item's own number, whereas FindItemAtEditor raises it itself.
    const int64_t top = static_cast<int64_t>(KFHierarchicalRowHeight) * row;
    if (point.y < top)
        return nullptr;
    if (point.y >= top + KFHierarchicalRowHeight) {
        if (!expanded)
            return nullptr;
        for (uint32_t i = 0; i < children.GetCount(); ++i) {
            // Raised before each child, and it keeps what an open child added, which gives the
            // next sibling its true row.
            ++row;
            if (THierarchicalListItem* found =
                    children[i]->FindItemAt(point, row, depth + 1, area, detail))
                return found;
        }
        return nullptr;
    }

    // A collapsed item shows its triangle when it has children, so that is where it
    // is toggled too, whatever it said about having them.
    const TKRUIImageDisplay* expander = nullptr;
    if (expanded)
        expander = images[KFHierarchicalExpanded];
    else if (canHaveChildren || HasChildren())
        expander = images[KFHierarchicalCollapsed];
    if (expander && ExpanderRect(expander, row).Contains(point)) {
        area = KFHierarchicalAreaExpander;
        detail = 0;
        return this;
    }
    // Points up to this edge count as indent, and detail tells how many whole steps they lie left
    // of it.
    const int64_t zone = int64_t(KFHierarchicalIndentStep) * depth + KFHierarchicalIndentZone;
    if (point.x <= zone) {
        area = KFHierarchicalAreaIndent;
        detail = static_cast<int32_t>((zone - point.x) / KFHierarchicalIndentStep);
        return this;
    }
    area = KFHierarchicalAreaRow;
    detail = 0;
    const uint32_t columns = columnStarts ? columnStarts->GetCount() : 0;
    for (uint32_t c = 0; c < texts.GetCount() && c < columns && c < textWidths.GetCount(); ++c) {
        const int64_t left = TextLeft(c, depth);
        if (point.x > left && point.x < left + textWidths[c]) {
            area = KFHierarchicalAreaText;
            detail = static_cast<int32_t>(c);
        }
    }
    return this;
}

// ---- adding and removing

THierarchicalListItem* TKFHierarchicalListPart::NewItem(const TKRClassArray<TKRString255>& texts,
                                                        bool canHaveChildren,
                                                        IKFHierarchicalListItemObject* object)
{
    // Items keep the addresses of the part's images and column starts. They see later changes to
    // them, but must not outlive the part.
    TKRUIImageDisplay* const images[4] = {&fImages[0], &fImages[1], &fImages[2], &fImages[3]};
    return new THierarchicalListItem(texts, canHaveChildren, &fColumnStarts, images, object);
}

uint32_t TKFHierarchicalListPart::AppendToTree(THierarchicalListItem* item, bool asChild)
{
    THierarchicalListItem* last = fRoot->LastInSubtree();
    // The root can have no sibling, so an item added after a lone root becomes its child whatever
    // asChild says. With 1 under the root and 2 under 1, the new item 3 goes under 2 as a child
    // and otherwise beside it under 1.
    THierarchicalListItem* parent = (last == fRoot || asChild) ? last : last->parent;
    // If this throws, the caller's holder still owns the item.
    if (!parent->children.Append(item))
        KR_THROW(KRErrOutOfMemory);
    item->parent = parent;
    // The last item of the tree: nothing follows it.
    item->identifier = last->identifier + 1;
    return item->identifier;
}

void TKFHierarchicalListPart::PlaceItem(THierarchicalListItem* item, THierarchicalListItem* parent,
                                        uint32_t index, uint32_t identifier)
{
    if (!parent->children.InsertAt(index, item))
        KR_THROW(KRErrOutOfMemory);
    item->parent = parent;
    item->identifier = identifier;
    // Needs the parent link set above, as it climbs by it. The item itself keeps the number just
    // given.
    ShiftFollowing(item, 1);
    // Placing identifier 3 turns a selection of 2, 3, 5 into 2, 4, 6, so the list still names the
    // same items.
    ShiftSelection(identifier, 1);
}

void TKFHierarchicalListPart::ShiftFollowing(THierarchicalListItem* item, int32_t delta)
{
    // What follows an item depth-first is the later siblings of the item and of its ancestors,
    // with their branches. The item's own branch is left alone.
    for (THierarchicalListItem* node = item; node->parent; node = node->parent) {
        const int32_t index = node->IndexInParent();
        for (uint32_t i = static_cast<uint32_t>(index) + 1; i < node->parent->CountChildren(); ++i)
            ShiftSubtree(node->parent->GetChild(i), delta);
    }
}

void TKFHierarchicalListPart::ShiftSelection(uint32_t from, int32_t delta)
{
    for (uint32_t i = 0; i < fSelection.GetCount(); ++i)
        if (fSelection[i] >= from)
            fSelection[i] += static_cast<uint32_t>(delta);
}

void TKFHierarchicalListPart::ForgetSelectionOf(THierarchicalListItem* item)
{
    // The subtree's identifiers are exactly those from its first to its last item.
    const uint32_t low = item->identifier;
    const uint32_t high = item->LastInSubtree()->identifier;
    // Runs backwards, because a removal moves the later entries down.
    for (uint32_t i = fSelection.GetCount(); i-- > 0;)
        if (fSelection[i] >= low && fSelection[i] <= high)
            fSelection.RemoveElements(i, 1);
}

void TKFHierarchicalListPart::TakeOutItem(THierarchicalListItem* item)
{
    // The selection and the followers are dealt with while the item is still linked, since these
    // steps find their way through its children and its parent.
    ForgetSelectionOf(item);
    ShiftFollowing(item, -1);
    // Followers drop by one whatever the size of the branch: taking out 2 with children 3 and 4
    // turns 5 into 4, here as in the tree. The order is kept, but gaps may stay.
    ShiftSelection(item->identifier + 1, -1);
    const int32_t index = item->IndexInParent();
    if (index >= 0)
        item->parent->children.RemoveElements(static_cast<uint32_t>(index), 1);
    // Unlinked but not deleted: the item now belongs to the caller.
    item->parent = nullptr;
}

void TKFHierarchicalListPart::RenumberFrom(THierarchicalListItem* start)
{
    // Depth-first from start to the end of the tree: start's subtree, then what follows
    // each of its ancestors.
    uint32_t next = start->identifier;
    struct TWalk {
        static void Subtree(THierarchicalListItem* item, uint32_t& next, bool first)
        {
            // Start keeps its identifier and the rest count on from it without gaps: from 4, the
            // items after it become 5, 6, 7.
            if (!first)
                item->identifier = ++next;
            for (uint32_t i = 0; i < item->CountChildren(); ++i)
                Subtree(item->GetChild(i), next, false);
        }
    };
    TWalk::Subtree(start, next, true);
    // fSelection is left as it was, so a caller that renumbers selected items has to adjust it.
    for (THierarchicalListItem* node = start; node->parent; node = node->parent) {
        const int32_t index = node->IndexInParent();
        for (uint32_t i = static_cast<uint32_t>(index) + 1; i < node->parent->CountChildren(); ++i)
            TWalk::Subtree(node->parent->GetChild(i), next, false);
    }
}

uint32_t TKFHierarchicalListPart::AppendItem(const TKRClassArray<TKRString255>& texts,
                                             bool canHaveChildren, bool asChild)
{
    return AddItem(nullptr, texts, canHaveChildren, asChild, KFHierarchicalNoItem, false);
}

uint32_t TKFHierarchicalListPart::AppendItem(IKFHierarchicalListItemObject* object,
                                             const TKRClassArray<TKRString255>& texts,
                                             bool canHaveChildren, bool asChild)
{
    return AddItem(object, texts, canHaveChildren, asChild, KFHierarchicalNoItem, false);
}

uint32_t TKFHierarchicalListPart::InsertItem(const TKRClassArray<TKRString255>& texts,
                                             bool canHaveChildren, bool asChild, uint32_t target)
{
    return AddItem(nullptr, texts, canHaveChildren, asChild, target, true);
}

uint32_t TKFHierarchicalListPart::InsertItem(IKFHierarchicalListItemObject* object,
                                             const TKRClassArray<TKRString255>& texts,
                                             bool canHaveChildren, bool asChild, uint32_t target)
{
    return AddItem(object, texts, canHaveChildren, asChild, target, true);
}

// Returns the new identifier, but 0 has two meanings: the item became the root, or the target was
// not found and the item was deleted by its holder.
uint32_t TKFHierarchicalListPart::AddItem(IKFHierarchicalListItemObject* object,
                                          const TKRClassArray<TKRString255>& texts,
                                          bool canHaveChildren, bool asChild, uint32_t target,
                                          bool insert)
{
    TItemHolder item(NewItem(texts, canHaveChildren, object));
    if (!fRoot) {
        // The editor's form inserts a root open, with its row as show root says; the
        // object is not asked.
        if (insert && KFIsEditorBuild()) {
            item.Get()->expanded = 1;
            item.Get()->shown = fShowRoot;
        }
        // The identifier 0 set by the constructor is already the root's number.
        fRoot = item.Release();
        UpdateSize();
        Invalidate();
        return 0;
    }
    // Without a target, or with nothing under the root yet, the item goes to the end of the tree
    // even when an insertion was asked for.
    if (!insert || target == KFHierarchicalNoItem || !fRoot->HasChildren()) {
        // The holder lets go only after the tree has the item. The identifier is kept apart
        // because ItemAdded may lead to the item's removal.
        const uint32_t identifier = AppendToTree(item.Get(), asChild);
        ItemAdded(item.Release());
        UpdateSize();
        Invalidate();
        return identifier;
    }
    THierarchicalListItem* found = nullptr;
    for (THierarchicalListItem* node = fRoot; !found;) {
        THierarchicalListItem* below = nullptr;
        // Takes the last child that does not start beyond the target: with children 1, 4, 7 and
        // target 5, the branch of 4 is the one that can hold it.
        for (uint32_t i = node->CountChildren(); i-- > 0;)
            if (node->GetChild(i)->identifier <= target) {
                below = node->GetChild(i);
                break;
            }
        if (!below) {
            // The target names no item here (or the root itself): nothing goes in.
            UpdateSize();
            return 0;
        }
        if (below->identifier == target)
            found = below;
        else
            node = below;
    }
    uint32_t identifier = 0;
    // With 2 found and its children 3 and 4, a child goes in first as 3, and a sibling goes after
    // the whole branch as 5.
    if (asChild) {
        identifier = found->identifier + 1;
        PlaceItem(item.Get(), found, 0, identifier);
    } else {
        identifier = found->LastInSubtree()->identifier + 1;
        PlaceItem(item.Get(), found->parent, static_cast<uint32_t>(found->IndexInParent()) + 1,
                  identifier);
    }
    ItemAdded(item.Release());
    UpdateSize();
    Invalidate();
    return identifier;
}

void TKFHierarchicalListPart::ItemAdded(THierarchicalListItem* item)
{
    if (!KFIsEditorBuild() || !item->object)
        return;
    // The object is held: WillExpand may take the item out again.
    TKRCountedPtr<IKFHierarchicalListItemObject> object(item->object);
    // Called once the item is in the tree, so children added by WillExpand find their place below
    // it. The item is not used after that call.
    item->expanded = object->StartsExpanded();
    if (item->expanded)
        object->WillExpand(item, this);
}

void TKFHierarchicalListPart::RemoveItem(uint32_t identifier)
{
    if (!fRoot)
        return;
    // The item under a drag may be among those that go.
    fHoverItem = nullptr;
    // Taking the root away empties the list, so no identifiers remain to be shifted.
    if (identifier == 0) {
        delete fRoot;
        fRoot = nullptr;
        fSelection.SetCount(0);
        UpdateSize();
        Invalidate();
        return;
    }
    THierarchicalListItem* item = FindItem(identifier);
    if (!item)
        return;
    // Unlinked before it is deleted; the destructor then takes the descendants along.
    TakeOutItem(item);
    delete item;
    UpdateSize();
    Invalidate();
}

// ---- lookups

THierarchicalListItem* TKFHierarchicalListPart::FindItem(uint32_t identifier) const
{
    THierarchicalListItem* node = fRoot;
    while (node && node->identifier != identifier) {
        THierarchicalListItem* below = nullptr;
        // One branch is followed at each level, as in AddItem, and it does not matter whether
        // items are open. Where no child can hold the identifier the result is null.
        for (uint32_t i = node->CountChildren(); i-- > 0;)
            if (node->GetChild(i)->identifier <= identifier) {
                below = node->GetChild(i);
                break;
            }
        node = below;
    }
    return node;
}

bool TKFHierarchicalListPart::OwnsItem(const THierarchicalListItem* item) const
{
    return fRoot && item && IsInTree(fRoot, item);
}

bool TKFHierarchicalListPart::GetItemRow(uint32_t identifier, int32_t& row) const
{
    if (KFIsEditorBuild()) {
        // FindEditorRow raises row for the first item too, so it starts one lower than FindRow.
        // When the answer is false, row holds no usable number.
        row = -1;
        return fRoot && FindEditorRow(fRoot, identifier, row);
    }
    row = 0;
    return fRoot && FindRow(fRoot, identifier, row);
}

int32_t TKFHierarchicalListPart::CountVisibleItems() const
{
    return fRoot ? CountVisible(fRoot) : 0;
}

THierarchicalListItem* TKFHierarchicalListPart::FindItemAt(const TKRPoint& point, int32_t& row,
                                                           int32_t& area, int32_t& detail) const
{
    area = KFHierarchicalAreaRow;
    detail = 0;
    if (KFIsEditorBuild()) {
        row = -1;
        return fRoot ? fRoot->FindItemAtEditor(point, row, 0, area, detail) : nullptr;
    }
    row = 0;
    return fRoot ? fRoot->FindItemAt(point, row, 0, area, detail) : nullptr;
}

int32_t TKFHierarchicalListPart::GetRowHeight() const
{
    return KFIsEditorBuild() ? KFHierarchicalEditorRowHeight : KFHierarchicalRowHeight;
}

TKRRect TKFHierarchicalListPart::GetRowRect(int32_t row)
{
    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t height = GetRowHeight();
    return TKRRect(bounds.left, RowTop(row, height), bounds.right, RowTop(row + 1, height));
}

void TKFHierarchicalListPart::InvalidateItem(uint32_t identifier)
{
    int32_t row = 0;
    // An item inside a closed branch has no row, so there is nothing to redraw.
    if (GetItemRow(identifier, row))
        InvalidateRect(GetRowRect(row));
}

void TKFHierarchicalListPart::UpdateSize()
{
    if (KFIsEditorBuild()) {
        UpdateSizeEditor();
        return;
    }
    TKRPoint size;
    GetSize(size);
    // An empty list keeps its height; otherwise the height follows the visible rows. The width is
    // not changed in this form.
    int32_t wanted = size.y;
    if (fRoot) {
        const int64_t height = static_cast<int64_t>(KFHierarchicalRowHeight) * CountVisibleItems();
        wanted = height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(height);
    }
    if (wanted != size.y)
        SetSize(TKRPoint(size.x, wanted), true, true);
}

// ---- expansion

void TKFHierarchicalListPart::GetExpandedItems(TKRArray<uint32_t>& out) const
{
    out.SetCount(0);
    if (fRoot)
        CollectExpanded(fRoot, out);
}

void TKFHierarchicalListPart::SetExpandedItems(const TKRArray<uint32_t>& identifiers)
{
    SetExpandedItems(identifiers, 1);
}

void TKFHierarchicalListPart::SetExpandedItems(const TKRArray<uint32_t>& identifiers, uint8_t state)
{
    if (!fRoot)
        return;
    // Closing comes first, so that items with children that are missing from the list end up
    // closed. The objects are not told here; NotifyExpandedStates does that.
    CollapseAll(fRoot);
    for (uint32_t i = 0; i < identifiers.GetCount(); ++i) {
        THierarchicalListItem* item = FindItem(identifiers[i]);
        if (!item)
            continue;
        item->expanded = state;
        InvalidateItem(item->identifier);
    }
    UpdateSize();
    Invalidate();
}

void TKFHierarchicalListPart::NotifyExpandedStates()
{
    if (fRoot)
        NotifyExpanded(fRoot);
}

// ---- selection

void TKFHierarchicalListPart::SelectItem(THierarchicalListItem* item)
{
    if (!item)
        return;
    if (KFIsEditorBuild()) {
        if (item->selected)
            return;
        // Has to come before the new item is entered, because it empties the list.
        if (!fMultipleSelection)
            DeselectAll();
        item->selected = 1;
        if (!fSelection.Append(item->identifier))
            KR_THROW(KRErrOutOfMemory);
        // Told last, so an object that looks at the selection finds its item there.
        if (item->object)
            item->object->Selected();
        return;
    }
    // Prevents a second entry, which DeselectItem would leave behind as it removes just one.
    if (!ListContains(fSelection, item->identifier) && !fSelection.Append(item->identifier))
        KR_THROW(KRErrOutOfMemory);
    item->selected = 1;
}

void TKFHierarchicalListPart::DeselectItem(THierarchicalListItem* item)
{
    if (!item)
        return;
    if (KFIsEditorBuild()) {
        if (!item->selected)
            return;
        // The object hears of it while the item still counts as selected.
        if (item->object)
            item->object->Deselected();
    }
    item->selected = 0;
    for (uint32_t i = 0; i < fSelection.GetCount(); ++i)
        if (fSelection[i] == item->identifier) {
            fSelection.RemoveElements(i, 1);
            return;
        }
}

void TKFHierarchicalListPart::ToggleItem(THierarchicalListItem* item)
{
    if (item->selected)
        DeselectItem(item);
    else
        SelectItem(item);
}

void TKFHierarchicalListPart::DeselectAll()
{
    const bool editor = KFIsEditorBuild();
    for (uint32_t i = 0; i < fSelection.GetCount(); ++i) {
        THierarchicalListItem* item = FindItem(fSelection[i]);
        if (!item || (editor && !item->selected))
            continue;
        if (editor && item->object)
            item->object->Deselected();
        item->selected = 0;
        InvalidateItem(item->identifier);
    }
    // Emptied after the loop, which finds the items through this list.
    fSelection.SetCount(0);
}

void TKFHierarchicalListPart::SelectRow(uint32_t identifier)
{
    if (!fRoot)
        KRThrow(KRErrBadParameter, KFHierarchicalListPartSourcePath,
                KFHierarchicalListLineSelectRowNoRoot);
    THierarchicalListItem* item = FindItem(identifier);
    if (!item || item->selected)
        return;
    // Selecting this way redraws the row but broadcasts no change to the owner.
    SelectItem(item);
    InvalidateItem(item->identifier);
}

void TKFHierarchicalListPart::SelectItem(IKFHierarchicalListItemObject* object)
{
    if (!fRoot)
        KRThrow(KRErrBadParameter, KFHierarchicalListPartSourcePath,
                KFHierarchicalListLineSelectItemNoRoot);
    if (!object)
        return;
    THierarchicalListItem* item = FindItemWithObject(object);
    if (!item || item->selected)
        return;
    SelectItem(item);
    InvalidateItem(item->identifier);
}

void TKFHierarchicalListPart::ToggleItemSelection(uint32_t identifier)
{
    // Unlike in SelectRow, a list without a root is no error here.
    THierarchicalListItem* item = fRoot ? FindItem(identifier) : nullptr;
    if (!item)
        return;
    ToggleItem(item);
    InvalidateItem(item->identifier);
}

// Answers whether the owner should hear of the click, which is not quite whether the selection
// changed. Control is looked at before Shift, so with both held the one item is toggled.
bool TKFHierarchicalListPart::ClickSelect(THierarchicalListItem* item, bool shift, bool control)
{
    if (!item)
        return false;
    if (control) {
        ToggleItem(item);
        return true;
    }
    if (shift) {
        // Nothing to extend from: still a change, so the owner hears of the click.
        if (fSelection.GetCount() == 0)
            return true;
        // The anchor is the item selected last, not the topmost one.
        const uint32_t anchor = fSelection[fSelection.GetCount() - 1];
        if (anchor == item->identifier) {
            ToggleItem(item);
            return true;
        }
        const uint32_t low = anchor < item->identifier ? anchor : item->identifier;
        const uint32_t high = anchor < item->identifier ? item->identifier : anchor;
        // Gathered before toggling starts, and items hidden in closed branches are included. With
        // anchor 3 and a click on 6, items 4, 5 and 6 are toggled, so one that was selected before
        // is deselected.
        TKRArray<THierarchicalListItem*> range;
        CollectRange(fRoot, low, high, range);
        for (uint32_t i = 0; i < range.GetCount(); ++i) {
            if (range[i]->identifier == anchor)
                continue;
            // The order decides the next anchor: from anchor 6 to a click on 3, items 3, 4, 5 are
            // toggled in turn, and a newly selected 5 comes last in the list.
            ToggleItem(range[i]);
            InvalidateItem(range[i]->identifier);
        }
        return true;
    }
    // A plain click on one of several selected items leaves them all selected.
    if (item->selected)
        return false;
    DeselectAll();
    SelectItem(item);
    return true;
}

THierarchicalListItem*
TKFHierarchicalListPart::FindItemWithObject(const IKFHierarchicalListItemObject* object) const
{
    return fRoot && object ? FindWithObject(fRoot, object) : nullptr;
}

IKFHierarchicalListItemObject* TKFHierarchicalListPart::GetItemObject(uint32_t identifier)
{
    THierarchicalListItem* item = FindItem(identifier);
    return item ? item->object.Get() : nullptr;
}

uint32_t TKFHierarchicalListPart::GetLastItemID() const
{
    // The answer 0 stands for an empty list as well as for a root alone.
    return fRoot ? fRoot->LastInSubtree()->identifier : 0;
}

void TKFHierarchicalListPart::GetItemTexts(TKRClassArray<TKRString255>& out, uint32_t identifier)
{
    // The signed test turns away identifiers from 2147483648 up. Then, and where no item is found,
    // out stays as it was.
    if (static_cast<int32_t>(identifier) < 0 || identifier > GetLastItemID())
        return;
    if (THierarchicalListItem* item = FindItem(identifier))
        out = item->texts;
}

uint32_t TKFHierarchicalListPart::GetNextSelectedItem(uint32_t previous) const
{
    // Walks in the order of selecting: with 4 selected before 2, successive calls give 4, 2 and
    // then KFHierarchicalNoItem. If previous has been deselected meanwhile, the walk ends.
    const uint32_t count = fSelection.GetCount();
    if (previous == KFHierarchicalNoItem)
        return count ? fSelection[0] : KFHierarchicalNoItem;
    for (uint32_t i = 0; i < count; ++i)
        if (fSelection[i] == previous)
            return i + 1 < count ? fSelection[i + 1] : KFHierarchicalNoItem;
    return KFHierarchicalNoItem;
}
