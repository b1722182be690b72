/*
 * Builds the tabs of a browser window from the shared database and keeps its controls in step with
 * the database's layout and view kind. BuildTabs makes one view per group and keeps a counted
 * reference to each in fBrowserParts, which ClearTabs later uses to close them. A changed control
 * arrives in HandleMessage, is stored in the database first, and only then leads to new tabs or a
 * new layout. Menu commands go through GetCurrentBrowserPart, which raises when no view is there,
 * whereas DoUpdateCommands looks the view up for itself and copes with none.
 */
#include "browser/BrowserContentPart.h"

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRMenuBar.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "browser/BrowserPart.h"
#include "browser/CommonBrowserPart.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"

const char TBrowserContentPart::kClassName[] = "TBrowserContentPart";

TBrowserContentPart::TBrowserContentPart() = default;

TBrowserContentPart::~TBrowserContentPart() = default;

void TBrowserContentPart::Create(TKRCountedPtr<TBrowserContentPart>& out)
{
    TKRCountedPtrOut<TBrowserContentPart>(&out).AdoptNew(new TBrowserContentPart);
}

KRErr TBrowserContentPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Other ids go to the base with the slot unchecked. For this id the slot must be the address
    // of a TKRCountedPtr<TBrowserContentPart>, since it is cast to exactly that type.
    if (id != IID_IBrowserContentPart)
        return TKFNodePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<TBrowserContentPart>(
        static_cast<TKRCountedPtr<TBrowserContentPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

const char* TBrowserContentPart::GetClassName() { return kClassName; }

// ---- the tabs

IKFTabPart* TBrowserContentPart::GetTabPart()
{
    auto* tabs = dynamic_cast<IKFTabPart*>(FindPartByIDPtr(KFBrowserTabsPartID, nullptr));
    if (!tabs)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    return tabs;
}

TCommonBrowserPart* TBrowserContentPart::GetCurrentBrowserPart()
{
    IKFPart* page = GetTabPart()->GetCurrentTabPart();
    TKRCountedPtr<TCommonBrowserPart> browser;
    // No page, a page that is no browser view, and an empty answer all raise the same error, so
    // callers can use the result without a check.
    if (!page || page->QueryInterface(IID_ICommonBrowserPart, &browser) != KRNoErr || !browser)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    // The tab's page holds it.
    return browser.Get();
}

void TBrowserContentPart::MakeBrowserPart(TKRCountedPtr<TCommonBrowserPart>& out)
{
    // Only the square layout is built in code. Every other value, the unset one included, takes
    // its view from the wide part tree in the resources.
    if (GetBrowserDB()->GetPreviewLayout() == KFBrowserLayoutSquare) {
        TKRCountedPtr<TBrowserPart> part;
        TBrowserPart::Create(part);
        out = part.Get();
        return;
    }
    TKRCountedPtr<TKFLeafPart> tree;
    KFLoadPartFromResource(KFCode("Node"), KFBrowserWideViewNode, &tree, false);
    // The tree's root must itself answer as a browser view; the query puts that view straight into
    // out.
    if (!tree || tree->QueryInterface(IID_ICommonBrowserPart, &out) != KRNoErr || !out)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
}

void TBrowserContentPart::BuildTabs()
{
    IKFTabPart* tabs = GetTabPart();
    // Read before ClearTabs, which removes the tabs, and set again once the new ones exist, so a
    // change of layout leaves the user on the same tab. With no tab chosen yet the first, number
    // 1, is taken.
    int32_t current = tabs->GetCurrentTab();
    if (current == KFNoTab)
        current = 1;
    ClearTabs();
    TBrowserDB* db = GetBrowserDB();
    const TKRCountedPtrArray<TBrowserGroup>& groups = db->GetGroups();
    for (uint32_t i = 0; i < groups.GetCount(); ++i) {
        TBrowserGroup* group = groups[i];
        if (!group)
            KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
        TKRCountedPtr<TCommonBrowserPart> part;
        MakeBrowserPart(part);
        // Recorded before the view joins the tabs, so that ClearTabs can still close it if a later
        // step raises.
        if (!fBrowserParts.Append(part))
            KRThrow(KRErrOutOfMemory, KFBrowserPartSourcePath, __LINE__);
        tabs->AddTab(part->AsPart(), group->GetName(), 0, true, true, true, false);
        part->SetGroupByKey(group->GetGroupKey());
    }
    tabs->SetCurrentTab(current);
    // The popup and the check box are optional, and a window without them is still built. The
    // square-only part further down is required.
    if (TKFLeafPart* kind = FindPartByIDPtr(KFBrowserViewKindID, nullptr)) {
        const int16_t value = static_cast<int16_t>(db->GetViewKind());
        kind->SetValue(&value, KFValueTypeInt16, true, false);
    }
    if (TKFLeafPart* layout = FindPartByIDPtr(KFBrowserLayoutBoxID, nullptr)) {
        // Any layout but wide clears the box. An unset layout thus gives a clear box and a hidden
        // square-only part, although MakeBrowserPart builds wide views for it.
        const uint8_t wide = db->GetPreviewLayout() == KFBrowserLayoutWide ? 1 : 0;
        layout->SetValue(&wide, KFValueTypeBool, true, false);
    }
    TKFLeafPart* squareOnly = FindPartByIDPtr(KFBrowserSquareOnlyID, nullptr);
    if (!squareOnly)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    squareOnly->SetShown(db->GetPreviewLayout() == KFBrowserLayoutSquare, false);
}

void TBrowserContentPart::ClearTabs()
{
    // The tabs let go of their pages first. The views are still held by fBrowserParts, so they can
    // be closed before the last step drops those references.
    GetTabPart()->RemoveAllTabs();
    for (uint32_t i = 0; i < fBrowserParts.GetCount(); ++i)
        if (TCommonBrowserPart* part = fBrowserParts[i])
            part->Close();
    fBrowserParts.SetCount(0);
}

void TBrowserContentPart::UpdateItemCount(TBrowserFolder* folder)
{
    TKFLeafPart* count = FindPartByIDPtr(KFBrowserCountPartID, nullptr);
    if (!count)
        return;
    TKRDynamicString text("");
    // A folder with 12 files shows as 12. Only the folder's own list is counted, not the files of
    // its subfolders.
    if (folder)
        text.SetInteger(static_cast<int32_t>(folder->GetFiles().GetCount()));
    count->SetValue(static_cast<const TKRString*>(&text), KFValueTypeString, true, false);
}

// ---- the responder

bool TBrowserContentPart::DoCommand(int32_t command)
{
    // A command listed here counts as handled whatever the view made of it; unlisted ones go to
    // the base. Two pairs share a method and differ by its flag: AddFolder takes true for
    // libraries, and ResaveFiles takes true for all files rather than the current folder.
    switch (command) {
    case KFBrowserCmdEditFile:
        GetCurrentBrowserPart()->EditSelectedFile();
        return true;
    case KFBrowserCmdDeleteFile:
        GetCurrentBrowserPart()->DeleteSelectedFile();
        return true;
    case KFBrowserCmdDuplicateFile:
        GetCurrentBrowserPart()->DuplicateSelectedFile();
        return true;
    case KFBrowserCmdAddFolder:
        GetCurrentBrowserPart()->AddFolder(false);
        return true;
    case KFBrowserCmdRemoveFolder:
        GetCurrentBrowserPart()->RemoveCurrentFolder();
        return true;
    case KFBrowserCmdRefreshFolder:
        GetCurrentBrowserPart()->RefreshCurrentFolder();
        return true;
    case KFBrowserCmdWriteDescription:
        GetCurrentBrowserPart()->WriteFolderDescription();
        return true;
    case KFBrowserCmdCollapseAll:
        GetCurrentBrowserPart()->SetSectionsCollapsed(true);
        return true;
    case KFBrowserCmdExpandAll:
        GetCurrentBrowserPart()->SetSectionsCollapsed(false);
        return true;
    case KFBrowserCmdResaveFolder:
        GetCurrentBrowserPart()->ResaveFiles(false);
        return true;
    case KFBrowserCmdResaveAll:
        GetCurrentBrowserPart()->ResaveFiles(true);
        return true;
    case KFBrowserCmdAddLibraries:
        GetCurrentBrowserPart()->AddFolder(true);
        return true;
    default:
        return TKFNodePart::DoCommand(command);
    }
}

void TBrowserContentPart::DoUpdateCommands()
{
    // The base goes first, so the settings below have the last word. Commands passed over for want
    // of a file or folder stay as the base left them.
    TKFNodePart::DoUpdateCommands();
    auto* window = dynamic_cast<TKFBaseWindow*>(GetBaseWindowPtr());
    const bool active = window && window->IsHighlighted();
    // The menus are updated whatever the window holds: without a view there is nothing
    // to act on, so only the commands that need none are set.
    TCommonBrowserPart* browser = nullptr;
    if (TKFLeafPart* tabs = FindPartByIDPtr(KFBrowserTabsPartID, nullptr))
        if (auto* tabPart = dynamic_cast<IKFTabPart*>(tabs))
            if (IKFPart* page = tabPart->GetCurrentTabPart()) {
                TKRCountedPtr<TCommonBrowserPart> found;
                if (page->QueryInterface(IID_ICommonBrowserPart, &found) == KRNoErr)
                    browser = found.Get();
            }
    TBrowserGroup* group = browser ? browser->GetGroup() : nullptr;
    // True as well when there is no view or no group, so only a known runtime group blocks
    // editing.
    const bool editable = !(group && group->IsRuntimeGroup());
    TBrowserFolder* folder = browser ? browser->GetCurrentFolderPtr() : nullptr;
    if (browser && browser->GetSelectedFilePtr() && editable) {
        KREnableCommand(KFBrowserCmdEditFile, active);
        KREnableCommand(KFBrowserCmdDeleteFile, active);
        KREnableCommand(KFBrowserCmdDuplicateFile, active);
    }
    if (folder) {
        KREnableCommand(KFBrowserCmdRefreshFolder, active);
        // Only a folder at the top of its group can be removed; a subfolder comes and goes with
        // its parent.
        KREnableCommand(KFBrowserCmdRemoveFolder, active && !folder->GetParentFolder());
        KREnableCommand(KFBrowserCmdWriteDescription, active && editable);
        KREnableCommand(KFBrowserCmdResaveFolder, active && editable);
    }
    KREnableCommand(KFBrowserCmdAddFolder, active);
    const bool sections = active && browser && browser->HasSections();
    KREnableCommand(KFBrowserCmdCollapseAll, sections);
    KREnableCommand(KFBrowserCmdExpandAll, sections);
    KREnableCommand(KFBrowserCmdResaveAll, active && editable);
    KREnableCommand(KFBrowserCmdAddLibraries, !editable);
}

uint8_t TBrowserContentPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case KFPartMessageValueChanged: {
        auto* control = dynamic_cast<TKFLeafPart*>(sender);
        // A sender that is no leaf part gets id 0, which matches neither control, so its message
        // falls through to the base.
        const int32_t id = control ? control->GetPartID() : 0;
        TBrowserDB* db = GetBrowserDB();
        if (id == KFBrowserLayoutBoxID) {
            uint8_t wide = 0;
            control->GetValue(&wide, KFValueTypeBool);
            // Stored before the rebuild because BuildTabs and MakeBrowserPart read the layout back
            // from the database, not from the box.
            db->SetPreviewLayout(wide ? KFBrowserLayoutWide : KFBrowserLayoutSquare);
            BuildTabs();
            return 1;
        }
        if (id == KFBrowserViewKindID) {
            int16_t kind = 0;
            control->GetValue(&kind, KFValueTypeInt16);
            // Zero, also what remains if the control writes nothing, leaves the view kind alone,
            // yet the message still counts as handled.
            if (kind != 0) {
                db->SetViewKind(kind);
                GetCurrentBrowserPart()->LayoutView(true);
            }
            return 1;
        }
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    case KFBrowserMsgGroupSet:
    case KFBrowserMsgFileSelected:
        return 1;
    case KFBrowserMsgFolderSelected:
    case KFBrowserMsgLayoutDone:
        // The message's data is the folder itself, and may be null, which UpdateItemCount accepts.
        UpdateItemCount(reinterpret_cast<TBrowserFolder*>(data));
        return 1;
    default:
        return TKFNodePart::HandleMessage(code, sender, data);
    }
}

void TBrowserContentPart::Disconnect()
{
    // A tree read without its tab part still lets its views go.
    if (FindPartByIDPtr(KFBrowserTabsPartID, nullptr))
        ClearTabs();
    // After ClearTabs the array is already empty. This loop does its work when there is no tab
    // part, where ClearTabs could not be called because GetTabPart would raise.
    for (uint32_t i = 0; i < fBrowserParts.GetCount(); ++i)
        if (TCommonBrowserPart* part = fBrowserParts[i])
            part->Close();
    fBrowserParts.SetCount(0);
    TKFNodePart::Disconnect();
    // The database lives on until the program ends, so what it holds for the browser has to be let
    // go here.
    GetBrowserDB()->HeldObject() = static_cast<IKRUnknown*>(nullptr);
}

void TBrowserContentPart::DetachFromWindow()
{
    TKRRect bounds;
    // The bounds are read and set again while the part is still in its window, before the base
    // detaches it.
    GetBoundsInParent(bounds);
    SetBounds(bounds, true, true);
    TKFNodePart::DetachFromWindow();
}
