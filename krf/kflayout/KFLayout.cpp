/*
 * Connects windoids to the element tree by id and lays the tree out over the desktop. Attaching,
 * detaching and the queries start from a windoid's layout id or its leaf link, and the elements do
 * the work. For a layout pass the area is fetched, converted and given to the root, which hands it
 * down.
 */
#include "kflayout/KFLayout.h"

#include "KRException.h"
#include "kflayout/KFLayoutLeaf.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

void RequireWindow(TKFWindoidPart* window, int32_t line)
{
    if (!window)
        KRThrow(KRErrBadParameter, KFLayoutSourcePath, line);
}

} // namespace

TKFLayout::TKFLayout() = default;

TKFLayout::~TKFLayout() { fRootElement = nullptr; }

TKFLayoutElement* TKFLayout::Find(uint32_t id)
{
    return fRootElement ? fRootElement->FindByID(id) : nullptr;
}

bool TKFLayout::CanAttachWindow(TKFWindoidPart* window)
{
    RequireWindow(window, KFLayoutLineCanAttach);
    // New elements start with layout id 0, so searching for a windoid's 0 could match an element
    // that was given no id.
    if (window->GetLayoutLeaf() || window->GetLayoutBinID() == 0)
        return false;
    return Find(window->GetLayoutBinID()) != nullptr;
}

void TKFLayout::AttachWindowToLayout(TKFWindoidPart* window)
{
    RequireWindow(window, KFLayoutLineAttach);
    if (window->GetLayoutLeaf() || window->GetLayoutBinID() == 0)
        return;
    // An id that names a binary layout has no effect here: the base AttachWindow does nothing, and
    // a leaf is what takes the window.
    if (TKFLayoutElement* element = Find(window->GetLayoutBinID()))
        element->AttachWindow(window);
}

void TKFLayout::DetachWindowFromLayout(TKFWindoidPart* window)
{
    RequireWindow(window, KFLayoutLineDetach);
    if (TKFLayoutLeaf* leaf = window->GetLayoutLeaf())
        leaf->DetachWindow(window);
}

TKFWindoidPart* TKFLayout::GetWindowForID(uint32_t id)
{
    TKFLayoutElement* element = Find(id);
    return element ? element->GetWindow() : nullptr;
}

void TKFLayout::GetBoundsForID(uint32_t id, TKRRect& out)
{
    if (TKFLayoutElement* element = Find(id))
        out = element->GetLayoutBounds();
    else
        out.SetEmpty();
}

void TKFLayout::LayoutToDesktop()
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFLayoutSourcePath, KFLayoutLineToDesktop);
    KFRelayoutDesktop(*this, *desktop);
}

void KFRelayoutDesktop(TKFLayout& layout, TKFDesktopWindow& desktop)
{
    // Held: laying out may reach code that replaces the root.
    TKRCountedPtr<TKFLayoutElement> root(layout.GetRootElement());
    if (!root)
        return;
    TKRRect area;
    desktop.GetLayoutArea(area);
    // Converted in place before the root sees it, because the leaves hand their rectangles to the
    // windoids as root coordinates.
    desktop.LocalToRootRect(area);
    // Bounds go first, as LayoutChildren divides the stored ones. A root that is a single leaf is
    // already finished after this call.
    root->SetLayoutBounds(area, false);
    root->LayoutChildren();
}

void TKFLayout::SetRootElement(TKFLayoutElement* element) { fRootElement = element; }
