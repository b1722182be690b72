// The tab part's tabs: loading them from a 'TABS' resource, adding, numbering and
// removing them, switching between them and showing their pages in the host.
#include <memory>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRToolbarRecords.h"
#include "lists/KFTabPart.h"

namespace {

constexpr uint32_t kTabsType = KFCode("TABS");

int32_t Larger(int32_t a, int32_t b) { return a > b ? a : b; }

} // namespace

// ---- looking tabs up

KFTabRecord* TKFTabPart::FindTab(int32_t tabID) const
{
    const int32_t at = IndexOfTab(tabID);
    return at >= 0 ? fTabs[static_cast<uint32_t>(at)] : nullptr;
}

// Returns the position of the first record with the id, or -1. Positions count from 0 and ids from
// 1, so the two must not be mixed.
int32_t TKFTabPart::IndexOfTab(int32_t tabID) const
{
    for (uint32_t i = 0; i < fTabs.GetCount(); ++i)
        if (fTabs[i]->GetID() == tabID)
            return static_cast<int32_t>(i);
    return -1;
}

// ---- adding

void TKFTabPart::LoadTabs(int16_t tabsID)
{
    // The id is kept even when the resource cannot be read, so WriteTokens still writes it.
    fTabsID = tabsID;
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(kTabsType, tabsID, handle, true) == KRNoErr && handle) {
        TKRHeldResource held(handle);
        TTabsResourceRecord record;
        {
            TKRResourceStream stream(handle, 1);
            KRReadTabsRecord(stream, record);
        }
        for (uint32_t i = 0; i < record.tabs.GetCount(); ++i) {
            const TTabsEntry& entry = record.tabs[i];
            AddTabByID(entry.tabId, entry.name, entry.imageId, true, true, false, 0);
            // The entry's position, counted from the first tab of the list.
            SetTabEnabledAt(static_cast<int32_t>(i), true);
        }
    }
    LayoutTabs();
}

int32_t TKFTabPart::AddTabByID(int16_t pageNodeID, const TKRString& name, int16_t iconID,
                               bool relayout, bool renumber, bool fitToHost, int32_t)
{
    return InsertTabRecord(new KFTabRecord(this, pageNodeID, nullptr, name, iconID), relayout,
                           renumber, fitToHost, false);
}

int32_t TKFTabPart::AddTab(IKFPart* page, const TKRString& name, int16_t iconID, bool relayout,
                           bool renumber, bool fitToHost, bool keepSize)
{
    return InsertTabRecord(
        new KFTabRecord(this, KFTabNoPageNode, TKFLeafPart::FromPart(page), name, iconID), relayout,
        renumber, fitToHost, keepSize);
}

// Needs a host; the callers check for one first. With a host of 300 by 200, a page of 400 by 150
// becomes 400 by 200, or 300 by 200 when the width is fitted or fitBoth is set.
TKRPoint TKFTabPart::PageSizeFor(TKFLeafPart* page, bool fitBoth)
{
    TKRPoint host, size;
    fHost->GetSize(host);
    page->GetSize(size);
    if (fitBoth)
        return host;
    size.x = fFitWidth ? host.x : Larger(size.x, host.x);
    size.y = fFitHeight ? host.y : Larger(size.y, host.y);
    return size;
}

int32_t TKFTabPart::InsertTabRecord(KFTabRecord* record, bool relayout, bool renumber,
                                    bool fitToHost, bool keepSize)
{
    // Until the list has taken the record, a throw deletes it. After the release below the list
    // owns it, and RemoveTabAt is where it is deleted.
    std::unique_ptr<KFTabRecord> owned(record);
    // Taken before the append, this is the number the new last tab has after renumbering, so the
    // value set at the end agrees with RenumberTabs.
    const int32_t id = GetTabCount() + 1;
    if (TKFLeafPart* page = record->GetPage()) {
        if (fHost) {
            fHost->AddChildPart(page->AsPart());
            // A page keeps its own size only with keepSize on and fitToHost off; fitToHost wins
            // when both are set.
            if (fitToHost || !keepSize) {
                const TKRPoint size = PageSizeFor(page, fitToHost);
                TKRPoint now;
                page->GetSize(now);
                if (size != now)
                    page->SetSize(size, true, true);
            }
        }
        // A new page waits hidden in the host until ShowPage or ShowAsCurrent shows it, so adding
        // a tab does not change what is seen.
        page->SetShown(false, false);
    }
    if (!fTabs.Append(record))
        KR_THROW(KRErrOutOfMemory);
    owned.release();
    if (renumber)
        RenumberTabs();
    if (relayout)
        LayoutTabs();
    record->SetID(id);
    return id;
}

// Ids become positions counted from 1, and the current id follows its tab: ids 1, 3, 4 with 3
// current become 1, 2, 3 with 2 current. The comparison uses the old ids and stops at the first
// match, so an id handed out in this loop is not mistaken for the current one. No message is sent,
// as the same tab stays current.
void TKFTabPart::RenumberTabs()
{
    const int32_t current = fCurrentTab;
    bool moved = false;
    for (uint32_t i = 0; i < fTabs.GetCount(); ++i) {
        const int32_t old = fTabs[i]->GetID();
        fTabs[i]->SetID(static_cast<int32_t>(i) + 1);
        if (!moved && old == current) {
            fCurrentTab = static_cast<int32_t>(i) + 1;
            moved = true;
        }
    }
}

// ---- removing

void TKFTabPart::RemoveTab(int32_t tabID, bool renumber, bool relayout)
{
    const int32_t at = IndexOfTab(tabID);
    if (at >= 0)
        RemoveTabAt(at, renumber, relayout);
}

// The caller has already set fCurrentTab. Unlike ShowPage, this gives the page exactly the host's
// size, even if the page was larger, and it sends no tab-changed message.
void TKFTabPart::ShowAsCurrent(KFTabRecord* tab)
{
    // The next tab's page is shown as a switch would show it: left hidden, the host
    // would show nothing, and choosing the tab again would not change that.
    tab->SetSelected(true);
    fNamePart->SetTitle(tab->GetName());
    TKFLeafPart* page = tab->GetPage();
    if (page && fHost) {
        TKRPoint host;
        fHost->GetSize(host);
        page->SetSize(host, false, false);
        // A page already in the host is only moved within its children; adding is for a page that
        // has another parent or none.
        if (page->GetParentLeafPtr() == fHost.Get() && fHost->IsNodePart())
            static_cast<TKFNodePart*>(fHost.Get())->MoveChildToFront(page, false);
        else
            fHost->AddChildPart(page->AsPart());
        page->SetShown(true, false);
        page->AsResponder()->SetEnabled(true);
        PageShown(page);
    }
    if (fHost)
        fHost->Invalidate();
}

void TKFTabPart::RemoveTabAt(int32_t index, bool renumber, bool relayout)
{
    if (index < 0 || static_cast<uint32_t>(index) >= fTabs.GetCount())
        return;
    const uint32_t at = static_cast<uint32_t>(index);
    KFTabRecord* tab = fTabs[at];
    // The tab before takes over, or the one after when the first goes: with tabs 1, 2, 3, removing
    // current 2 shows 1, and removing current 1 shows 2. This must happen while the record is
    // still in the list, since the neighbours are found from its index.
    if (tab->GetID() == fCurrentTab) {
        // The pointer is passed on without a check, so an override of PageHidden has to accept
        // null.
        PageHidden(tab->GetLoadedPage());
        KFTabRecord* next = nullptr;
        if (at > 0)
            next = fTabs[at - 1];
        else if (at + 1 < fTabs.GetCount())
            next = fTabs[at + 1];
        // With no tab left the current id is 0, not '****'. Neither matches a record, and the keys
        // treat both as no current tab.
        fCurrentTab = next ? next->GetID() : 0;
        if (next)
            ShowAsCurrent(next);
        else if (fHost)
            fHost->Invalidate();
    }
    TKFLeafPart* page = tab->GetLoadedPage();
    if (page && fHost)
        page->RemoveFromParent();
    // The area may hold this record as the tab a drag rests on, so it must let go before the
    // record is deleted.
    if (fTabArea)
        fTabArea->ForgetTab(tab);
    fTabs.RemoveElements(at, 1);
    // The record is out of the list by now and is deleted when the method ends, even if the layout
    // throws.
    std::unique_ptr<KFTabRecord> gone(tab);
    Invalidate();
    if (renumber)
        RenumberTabs();
    if (relayout)
        LayoutTabs();
}

void TKFTabPart::RemoveAllTabs()
{
    // With a host, this leaves no tab current, so the removals below do not show one neighbour's
    // page after another.
    SetCurrentTab(KFNoTab);
    // Going from the last to the first keeps the remaining indices valid; numbering and layout are
    // skipped for each tab.
    for (uint32_t i = fTabs.GetCount(); i-- > 0;)
        RemoveTabAt(static_cast<int32_t>(i), false, false);
    fTabs.SetCount(0);
    LayoutTabs();
}

// ---- switching

void TKFTabPart::SetCurrentTab(int32_t tabID)
{
    if (tabID == fCurrentTab)
        return;
    const int32_t old = fCurrentTab;
    if (KFTabRecord* was = FindTab(old))
        was->SetSelected(false);
    // Set before ShowPage, which may put the old id back, and before the message, so a receiver
    // asking for the current tab gets the new one.
    fCurrentTab = tabID;
    if (KFTabRecord* now = FindTab(tabID)) {
        now->SetSelected(true);
        fNamePart->SetTitle(now->GetName());
    }
    ShowPage(tabID, old);
    Invalidate();
    ReceiveMessage(KFPartMessageTabChanged, this, tabID);
}

void TKFTabPart::ShowPage(int32_t newTabID, int32_t oldTabID)
{
    if (!fHost) {
        fCurrentTab = oldTabID;
        return;
    }
    // The old page is hidden and disabled before the new one appears, so hidden pages do not stay
    // enabled as responders.
    if (KFTabRecord* old = FindTab(oldTabID)) {
        if (TKFLeafPart* page = old->GetLoadedPage()) {
            page->SetShown(false, false);
            page->AsResponder()->SetEnabled(false);
            PageHidden(page);
        }
    }
    KFTabRecord* tab = FindTab(newTabID);
    if (TKFLeafPart* page = tab ? tab->GetPage() : nullptr) {
        page->SetSize(PageSizeFor(page, false), true, true);
        page->SetShown(true, false);
        page->AsResponder()->SetEnabled(true);
        PageShown(page);
        TKFLeafPart* parent = page->GetParentLeafPtr();
        if (parent && parent->IsNodePart()) {
            TKRRect bounds;
            page->GetBoundsInParent(bounds);
            static_cast<TKFNodePart*>(parent)->ResizeChildren(bounds, bounds, true);
        }
    }
    fHost->Invalidate();
}

void TKFTabPart::PageShown(TKFLeafPart*) {}

void TKFTabPart::PageHidden(TKFLeafPart*) {}

// Goes through GetPage, where SetBounds uses GetLoadedPage, so asking for the current page may
// load it.
IKFPart* TKFTabPart::GetCurrentTabPart()
{
    KFTabRecord* tab = FindTab(fCurrentTab);
    TKFLeafPart* page = tab ? tab->GetPage() : nullptr;
    return page ? page->AsPart() : nullptr;
}

void TKFTabPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    // The node part goes first because the page is sized from the host, whose own size may change
    // in this call.
    TKFNodePart::SetBounds(bounds, invalidate, notify);
    KFTabRecord* tab = fHost ? FindTab(fCurrentTab) : nullptr;
    // Other pages wait until ShowPage sizes them. Without a fit flag a page grows with the host
    // but does not shrink: when the host goes from 300 to 200 wide, a page of 300 stays at 300.
    if (TKFLeafPart* page = tab ? tab->GetLoadedPage() : nullptr)
        page->SetSize(PageSizeFor(page, false), true, true);
    // Icon tabs are placed from icon and name sizes alone, so new bounds do not move them.
    if (!fIconTabs)
        LayoutTabs();
}

// ---- a tab's state

void TKFTabPart::SetTabEnabledAt(int32_t index, bool enabled)
{
    // A negative index, such as the -1 IndexOfTab gives for an unknown id, is ignored, which
    // SetCurrentTabEnabled relies on.
    KFTabRecord* tab = index >= 0 ? GetTabAt(static_cast<uint32_t>(index)) : nullptr;
    if (!tab || tab->IsEnabled() == enabled)
        return;
    tab->SetEnabled(enabled);
    if (fTabArea)
        fTabArea->InvalidateRect(tab->GetRect());
}

void TKFTabPart::SetCurrentTabEnabled(bool enabled)
{
    SetTabEnabledAt(IndexOfTab(fCurrentTab), enabled);
}

void TKFTabPart::EnableTab(int32_t tabID, bool enabled)
{
    if (KFTabRecord* tab = FindTab(tabID))
        tab->SetEnabled(enabled);
}

void TKFTabPart::SetTabName(int32_t tabID, const TKRString& name)
{
    // Only the record is told: tab widths wait for the next LayoutTabs, and the name part keeps
    // its title until it is set again.
    if (KFTabRecord* tab = FindTab(tabID))
        tab->SetName(TKRString31(name));
}

bool TKFTabPart::IsTabEnabled(int32_t tabID)
{
    const KFTabRecord* tab = FindTab(tabID);
    return tab && tab->IsEnabled();
}

void TKFTabPart::GetTabName(int32_t tabID, TKRString& name)
{
    if (const KFTabRecord* tab = FindTab(tabID))
        name = tab->GetName();
}

// The first match in list order wins. Each page is fetched with GetPage until one matches, so the
// search may load pages on the way. When none matches, tabID is left as it was.
void TKFTabPart::GetTabRecord(int32_t partID, int32_t& tabID)
{
    for (uint32_t i = 0; i < fTabs.GetCount(); ++i) {
        TKFLeafPart* page = fTabs[i]->GetPage();
        if (page && page->GetPartID() == partID) {
            tabID = fTabs[i]->GetID();
            return;
        }
    }
    // Code 0: the application does not report it.
    KR_THROW(KRNoErr);
}
