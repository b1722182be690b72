/*
 * Shows a group as a column of collapsible sections, one for each folder that is on disk and has a
 * family. RebuildView throws the old sections away and makes new ones, and LayoutView then sets
 * the grids' columns, stacks the sections and fits the part's height to them. The children stand
 * in the reverse order of the group's folders, and both methods walk backwards to put the first
 * folder on top, so the two loops must change together. Sections dropped on one another arrive as
 * messages, which reorder the group and rebuild the view.
 */
#include "browser/BrowserPart.h"

#include <algorithm>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserFolderSection.h"
#include "browser/BrowserGroup.h"

const char TBrowserPart::kClassName[] = "TBrowserPart";

TBrowserPart::TBrowserPart() = default;

TBrowserPart::~TBrowserPart() = default;

void TBrowserPart::Create(TKRCountedPtr<TBrowserPart>& out)
{
    TKRCountedPtrOut<TBrowserPart>(&out).AdoptNew(new TBrowserPart);
}

// For this interface the slot must be a counted pointer to TBrowserPart, since it is cast to one
// unchecked.
KRErr TBrowserPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IBrowserPart)
        return TCommonBrowserPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<TBrowserPart>(static_cast<TKRCountedPtr<TBrowserPart>*>(slot)->GetCell(),
                                     this);
    return KRNoErr;
}

const char* TBrowserPart::GetClassName() { return kClassName; }

void TBrowserPart::RebuildView()
{
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    // Going from the end keeps the indexes still to be visited valid while children are removed.
    // The local reference keeps the child alive between RemoveChild and Close.
    for (uint32_t i = children.GetCount(); i > 0; --i) {
        TKRCountedPtr<TKFLeafPart> child(children[i - 1]);
        if (!child)
            continue;
        RemoveChild(child);
        child->Close();
    }
    // Clears the empty entries that the loop skipped.
    children.SetCount(0);
    if (TBrowserGroup* group = GetGroup()) {
        const TKRCountedPtrArray<TBrowserFolder>& folders = group->GetFolders();
        for (uint32_t i = folders.GetCount(); i > 0; --i) {
            TKRCountedPtr<TBrowserFolder> folder(folders[i - 1]);
            // A folder skipped here has no section but stays in the group and in its block.
            if (!folder || !folder->IsOnDisk() || !folder->GetFamily())
                continue;
            TKRCountedPtr<TBrowserFolderGrid> grid;
            TBrowserFolderGrid::Create(folder, this, grid);
            // LayoutView finds the grid inside its section by this id.
            grid->SetPartID(KFBrowserGridPartID);
            TKRCountedPtr<TBrowserFolderSection> section;
            TBrowserFolderSection::Create(section);
            // A folder shown as "Summer" in a family named "Brushes" gets the title "Summer
            // (Brushes)".
            TKRDynamicString title(folder->GetDisplayName());
            title.Append(TKRDynamicString(" ("));
            title.Append(folder->GetFamily()->GetName());
            title.Append(TKRDynamicString(")"));
            section->Configure(title, grid, folder->IsCollapsed() ? 1 : 0);
            TKRRect header, second;
            section->GetHeaderRects(header, second);
            header.right = KFBrowserSectionWidth;
            section->AlignHeader(header, second);
            AddChild(section);
            folder->SetPreviewsLoaded(false);
        }
    }
    LayoutView(false);
}

// The busy flag stops a nested call, made while children are being resized, from starting a second
// layout; such a call only invalidates and sends the message. Columns are set before any height is
// read, as they can change how tall a section is.
void TBrowserPart::LayoutView(bool force)
{
    Invalidate();
    if (!IsLayoutBusy()) {
        SetLayoutBusy(true);
        TKRRect bounds;
        GetLocalBounds(bounds);
        TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i) {
            TKFLeafPart* child = children[i];
            TBrowserFolderGrid* grid =
                child ? dynamic_cast<TBrowserFolderGrid*>(
                            child->FindPartByIDPtr(KFBrowserGridPartID, nullptr))
                      : nullptr;
            if (!grid)
                continue;
            TKRPoint cell;
            grid->CellSize(cell);
            // A width of 400 with cells of 90 gives 4 columns; a width of 50 gives 0, raised to 1.
            // A cell width of zero also gives 1 and avoids the division.
            const int32_t columns =
                cell.x > 0 ? std::max<int32_t>((bounds.right - bounds.left) / cell.x, 1) : 1;
            grid->SetColumns(columns, force);
        }
        // If the last child is 120 high and the one before it 80, they take 0 to 120 and 120 to
        // 200, and the part becomes 200 high.
        int32_t height = 0;
        for (uint32_t i = children.GetCount(); i > 0; --i) {
            TKFLeafPart* child = children[i - 1];
            if (!child)
                continue;
            TKRRect placed;
            child->GetBoundsInParent(placed);
            const int32_t childHeight = placed.bottom - placed.top;
            child->SetBounds(TKRRect(0, height, placed.right - placed.left, height + childHeight),
                             true, true);
            height += childHeight;
        }
        TKRRect own;
        GetBoundsInParent(own);
        own.bottom = own.top + height;
        // The qualified call goes straight to TKFNodePart and passes by any override of SetBounds
        // in a class nearer to this one.
        TKFNodePart::SetBounds(own, true, true);
        SetLayoutBusy(false);
    }
    if (IsVisible())
        SendPartMessage(KFBrowserMsgLayoutDone, reinterpret_cast<intptr_t>(GetCurrentFolderPtr()));
}

// Children that do not offer the collapsible interface are left as they are. One layout at the end
// closes the gaps for all sections.
void TBrowserPart::SetSectionsCollapsed(bool collapsed)
{
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKRCountedPtr<IKFCollapsiblePart> collapsible;
        if (children[i] &&
            children[i]->QueryInterface(g_KFCollapsiblePartInterfaceID, &collapsible) == KRNoErr &&
            collapsible)
            collapsible->SetCollapseState(collapsed ? 1 : 0, false);
    }
    LayoutView(true);
}

void TBrowserPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                   TKRPlatformEvent* event)
{
    SelectFileQuietly();
    TCommonBrowserPart::HandleMouseDown(result, point, event);
}

uint8_t TBrowserPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFBrowserMsgDroppedBelow && code != KFBrowserMsgDroppedAbove)
        return TCommonBrowserPart::HandleMessage(code, sender, data);
    // The data must be a TBrowserFolder pointer, the dragged folder; the sender is the section it
    // was dropped on.
    auto* folder = reinterpret_cast<TBrowserFolder*>(data);
    if (!folder || !sender)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    auto* section = dynamic_cast<TBrowserFolderSection*>(sender);
    MoveFolder(folder, section ? section->GetFolder() : nullptr, code == KFBrowserMsgDroppedAbove);
    return 0;
}

void TBrowserPart::MoveFolder(TBrowserFolder* folder, TBrowserFolder* target, bool before)
{
    TBrowserGroup* group = GetGroup();
    if (!folder || !group || folder->GetGroup() != group || folder == target)
        return;
    // Keeps the folder alive while it is in no list.
    TKRCountedPtr<TBrowserFolder> held(folder);
    // The folder is taken out before the target's index is looked up, so the index fits the
    // shortened list. Moving A below C in A, B, C leaves B, C with C at 1, and inserting at 2
    // gives B, C, A.
    group->RemoveFolder(folder);
    uint32_t index = 0;
    if (target) {
        const TKRCountedPtrArray<TBrowserFolder>& folders = group->GetFolders();
        for (uint32_t i = 0; i < folders.GetCount(); ++i)
            if (folders[i] == target)
                index = i;
    }
    group->InsertFolder(before ? index : index + 1, folder);
    // This closes the old sections, so a section pointer from before the call should not be used
    // after it.
    RebuildView();
}
