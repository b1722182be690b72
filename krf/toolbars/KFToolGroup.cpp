/*
 * Builds the panel of a tool group from a toolbar record or a window resource and puts a dockable
 * manager over it. CreateFromResource and CreateToolbarPanel both end in AttachPanel, which sets
 * fManager. Calls about visibility, parts and preferences then go to fManager, those about tools,
 * the linked part and the scale to fToolbar. An empty group has neither, and a group made from a
 * 'Wind' resource has a manager but no toolbar. NeedManager and NeedToolbar throw when theirs is
 * absent, while the three preference calls do nothing without a manager.
 */
#include "toolbars/KFToolGroup.h"

#include "KRException.h"
#include "KRGlobals.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "toolbars/KFDockableManager.h"
#include "toolbars/KFToolbarPart.h"
#include "toolbars/KFToolbarWindoid.h"
#include "windows/KFWindoidPart.h"

// {F868A942-6986-4642-BD71-CC2A9445ED67}
const KRInterfaceId g_KFToolGroupInterfaceID =
    KRMakeInterfaceId(0xF868A942, 0x6986, 0x4642, 0xBD, 0x71, 0xCC, 0x2A, 0x94, 0x45, 0xED, 0x67);
// {845540C8-F320-49BA-BCB8-4FD60BF03CD3}
const KRInterfaceId g_KFToolGroupClassID =
    KRMakeInterfaceId(0x845540C8, 0xF320, 0x49BA, 0xBC, 0xB8, 0x4F, 0xD6, 0x0B, 0xF0, 0x3C, 0xD3);

namespace {

constexpr uint32_t kToolbarRecordType = KFCode("TBAR");
constexpr uint32_t kWindowResourceType = KFCode("Wind");

// The number is a KFToolGroupLine code, not the real source line. Each check passes its own, so
// the code in the exception tells which one failed.
[[noreturn]] void Raise(int32_t line) { KRThrow(KRErrBadParameter, KFToolGroupSourcePath, line); }

} // namespace

TKFToolGroup::TKFToolGroup() = default;

TKFToolGroup::~TKFToolGroup()
{
    // The toolbar first: the manager closes the panel that shows it.
    fToolbar = nullptr;
    fManager = nullptr;
}

void TKFToolGroup::Create(TKRCountedPtr<TKFToolGroup>& out)
{
    TKRCountedPtrOut<TKFToolGroup>(&out).AdoptNew(new TKFToolGroup);
}

void TKFToolGroup::CreateFromResource(TKRCountedPtr<TKFToolGroup>& out, int16_t resourceID,
                                      uint32_t resourceType, uint32_t prefsKey, float scale)
{
    // The group is built in a local pointer and handed over at the end, so a throw on the way
    // leaves the caller's out as it was.
    TKRCountedPtr<TKFToolGroup> group;
    Create(group);
    if (resourceType == kToolbarRecordType) {
        // Family 0: the panel shares its placement with no other panel.
        TKRCountedPtr<TKFToolbarWindoidPart> panel;
        KFCreateToolbarWindoid(panel, resourceID, 1, 0, scale);
        group->fToolbar = panel->GetToolbar();
        if (!group->fToolbar) {
            panel->Close();
            Raise(KFToolGroupLineNoToolbar);
        }
        group->AttachPanel(panel, prefsKey, 0);
    } else if (resourceType == kWindowResourceType) {
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(kWindowResourceType, resourceID, &part, false);
        if (!part)
            Raise(KFToolGroupLineNoWindResource);
        TKRCountedPtr<TKFWindoidPart> windoid;
        // The resource may hold some other kind of part. The error code is not looked at: a
        // windoid that is still null is the sign of refusal.
        part->QueryInterface(g_KFWindoidInterfaceID, &windoid);
        if (!windoid) {
            part->Close();
            Raise(KFToolGroupLineNotWindoid);
        }
        group->fToolbar = nullptr;
        group->AttachPanel(windoid, prefsKey, 0);
    }
    out = group;
}

// The order matters: the key says which record to read, and the window must be known before
// ReadPrefs, so that the stored state has a panel to act on. Calling this again puts a new manager
// in place of the old one.
void TKFToolGroup::AttachPanel(TKFWindoidPart* panel, uint32_t prefsKey, uint32_t prefsIndex)
{
    KFCreateDockableManager(fManager);
    fManager->SetPrefsKey(prefsKey, prefsIndex);
    fManager->SetWindow(panel);
    fManager->ReadPrefs();
}

// Works on this group in place. fToolbar and fManager are set only after the checks have passed,
// so a throw from one of them leaves the group unchanged.
void TKFToolGroup::CreateToolbarPanel(uint32_t prefsKey, uint32_t prefsIndex)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(kWindowResourceType, KFToolbarPanelWindID, &part, false);
    if (!part)
        Raise(KFToolGroupLineNoPanelResource);
    // A window that is refused is closed: it holds its owner.
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    part->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel);
    if (!panel) {
        part->Close();
        Raise(KFToolGroupLineNotToolbarPanel);
    }
    panel->RefreshKind();
    if (!panel->GetToolbar()) {
        panel->Close();
        Raise(KFToolGroupLineNoPanelToolbar);
    }
    fToolbar = panel->GetToolbar();
    // Zero columns means a single row. It is set before AttachPanel, so the panel has its shape
    // when the preferences are read.
    fToolbar->SetColumns(0);
    AttachPanel(panel, prefsKey, prefsIndex);
}

void TKFToolGroup::LoadToolbarResource(int16_t recordID)
{
    // The list only receives the commands of the load and is dropped on return.
    TToolCommandList commands;
    NeedToolbar(KFToolGroupLineLoadToolbar)->LoadToolsFromResource(recordID, &commands);
}

// The pointer is borrowed: the group keeps the reference. The line is the caller's code.
TKFDockableManager* TKFToolGroup::NeedManager(int32_t line) const
{
    if (!fManager)
        Raise(line);
    return fManager.Get();
}

TKFToolbarPart* TKFToolGroup::NeedToolbar(int32_t line) const
{
    if (!fToolbar)
        Raise(line);
    return fToolbar.Get();
}

// The cast from void* is unchecked, so the slot must be a counted pointer of the type that belongs
// to the id: the interface for the first, the class itself for the second.
KRErr TKFToolGroup::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == g_KFToolGroupInterfaceID) {
        if (!slot)
            return KRErrBadParameter;
        KRAssignCountedRef<IKFToolGroup>(static_cast<TKRCountedPtr<IKFToolGroup>*>(slot)->GetCell(),
                                         this);
        return KRNoErr;
    }
    if (id == g_KFToolGroupClassID) {
        if (!slot)
            return KRErrBadParameter;
        KRAssignCountedRef<TKFToolGroup>(static_cast<TKRCountedPtr<TKFToolGroup>*>(slot)->GetCell(),
                                         this);
        return KRNoErr;
    }
    return TKRCountedObject::QueryInterface(id, slot);
}

// In the editor's build true means wanted, not on the screen: a wanted panel still shows only when
// the user's choice says so.
bool TKFToolGroup::IsVisible()
{
    TKFDockableManager* manager = NeedManager(KFToolGroupLineIsVisible);
    return KFIsEditorBuild() ? manager->IsWanted() : manager->IsVisible();
}

void TKFToolGroup::SetVisible(bool visible)
{
    TKFDockableManager* manager = NeedManager(KFToolGroupLineSetVisible);
    if (KFIsEditorBuild())
        manager->SetWanted(visible);
    else
        manager->SetVisible(visible);
}

void TKFToolGroup::SetLinkedPart(IKFResponder* part)
{
    NeedToolbar(KFToolGroupLineLinkedPart)->SetSecondLinkedPart(part);
}

void TKFToolGroup::AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                           const TKRString& name, int32_t clickCommand, bool alwaysEnabled,
                           bool shadow, int32_t insertBefore)
{
    NeedToolbar(KFToolGroupLineAddTool)
        ->AddTool(command, kind, imageIDs, key, name, clickCommand, alwaysEnabled, shadow,
                  insertBefore);
}

// Goes through the manager and not the toolbar, so it also serves a group made from a 'Wind'
// resource.
IKFPart* TKFToolGroup::FindPart(int32_t partID)
{
    return NeedManager(KFToolGroupLineFindPart)->FindContentPart(partID);
}

// Throws for a group without a toolbar, even when it has a panel.
float TKFToolGroup::GetScale()
{
    return NeedToolbar(KFToolGroupLineGetScale)->GetSecondImageFactor();
}

void TKFToolGroup::SetScale(float scale)
{
    NeedToolbar(KFToolGroupLineSetScale)->SetSecondImageFactor(scale);
}

void TKFToolGroup::WritePrefs()
{
    if (fManager)
        fManager->WritePrefs();
}

void TKFToolGroup::ReadPrefs()
{
    if (fManager)
        fManager->ReadPrefs();
}

void TKFToolGroup::WritePrefsWithValue(const TKRString& text)
{
    if (fManager)
        fManager->WriteDefaultPrefs(text);
}
