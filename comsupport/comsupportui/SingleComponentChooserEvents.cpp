// The single chooser's messages, collapse, drag and drop and presets.
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShPresetServices.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShUtilities.h"
#include "windows/KFAlert.h"

namespace {

// Hand-set value: HandleMessage compares incoming codes with it before it looks at the chooser's
// own range of codes.
constexpr uint32_t kValueChanged = 5;
constexpr uint32_t kPresetKind = KFCode("comp");
constexpr int32_t kMoveMode = 1;

// The folder presets were last saved in, for the whole run.
TKRString255& PresetFolder()
{
    // Built on the first call and handed back by reference, so that SavePreset's assignment is
    // what the next call reads.
    static TKRString255 folder;
    return folder;
}

// The list has holes on purpose for the caller's sake: 5105 or 5113, for example, gives false, so
// HandleMessage does not translate it.
bool IsChooserMessage(uint32_t code)
{
    return (code >= 5100 && code <= 5104) || code == 5107 || code == 5108 || code == 5111 ||
           code == 5112 || code == 5117;
}

template <class I> void HostService(const KRInterfaceId& id, TKRCountedPtr<I>& out)
{
    // Cleared first, so a caller finds null when there is no gShUtilities. Callers learn of a
    // missing service only by testing the pointer, since no error comes back.
    out = nullptr;
    if (gShUtilities)
        gShUtilities->QueryInterface(id, &out);
}

void ParametersOf(IKRUnknown* object, TKRCountedPtr<IComponentParameters>& out)
{
    out = nullptr;
    if (object)
        object->QueryInterface(IID_IComponentParameters, &out);
}

} // namespace

// ---- messages

uint8_t TSingleComponentChooser::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Choosing a class rebuilds and sends from inside this method. A message that comes back
    // meanwhile goes straight to the base, so it neither starts a second choice nor reads controls
    // that are being replaced.
    if (fInMessage)
        return TComponentListPartElement::HandleMessage(code, sender, data);
    if (code == kValueChanged && fPopup && sender == fPopup->AsResponder()) {
        TComponentClass* chosen = fPopup->SelectClass(fPopup->GetSelectedAction());
        // Picking the class already held counts as handled, but nothing is rebuilt and no message
        // goes out.
        if (chosen == fCurrentClass)
            return 1;
        // The flag must be cleared on both ways out. If a throw left it set, every later message
        // would pass to the base and the popup would stop working.
        fInMessage = 1;
        try {
            ChooseClass(chosen, KRInMultipleValueMode(this));
            // Redraw is true, so SetCollapseState does not take its early return for an unchanged
            // state. The component message goes last, after the new class is chosen and the
            // chooser opened.
            SetCollapseState(KFCollapseStateExpanded, true);
            Send(KRChooserMessageComponentChanged);
        } catch (...) {
            fInMessage = 0;
            throw;
        }
        fInMessage = 0;
        return 1;
    }
    if (code == kValueChanged) {
        auto* part = dynamic_cast<TKFLeafPart*>(sender);
        // The cast gives null for a sender that is no leaf part, and for no sender at all. Both
        // then go on as an ordinary value change below.
        if (part && fPresetPanel && fPresetPanel->IsAncestorOf(part)) {
            switch (part->GetPartID()) {
            case KFCode("open"):
                OpenPreset();
                return 1;
            case KFCode("prst"):
                ChoosePreset();
                return 1;
            case KFCode("save"):
                SavePreset();
                return 1;
            // Leaves only the switch: another control in the preset panel is treated like any
            // parameter control.
            default:
                break;
            }
        }
        // The component is updated before the message is sent, so a receiver that reads it finds
        // the update done.
        UpdateComponentFromUI();
        Send(KRChooserMessageValueChanged);
        return 1;
    }
    if (IsChooserMessage(code)) {
        UpdateComponentFromUI();
        // A message that names this chooser as its own sender goes to the base, so it is not
        // translated and sent out a second time.
        if (sender == AsResponder())
            return TComponentListPartElement::HandleMessage(code, sender, data);
        // Three outcomes: 5107, 5108 and 5112 become the relayed tracking message, 5117 goes on
        // under its own number, and the rest, such as 5100 or 5111, become a plain value change.
        if (code == 5107 || code == 5108 || code == 5112)
            Send(KRChooserMessageRelayedTracking);
        else if (code == 5117)
            Send(5117);
        else
            Send(KRChooserMessageValueChanged);
        return 1;
    }
    // Answers 0 where the branches above answer 1 after their own work, so the caller does not see
    // the message as used up.
    if (code == KRChooserMessageCollapseChanged) {
        UpdateComponentFromUI();
        return 0;
    }
    return TComponentListPartElement::HandleMessage(code, sender, data);
}

void TSingleComponentChooser::Disconnect()
{
    // The base runs while fPopup is still set. Afterwards the null pointer switches off the popup
    // branch of HandleMessage and the popup work in the layout methods.
    TComponentListPartElement::Disconnect();
    fPopup = nullptr;
}

// ---- collapse

void TSingleComponentChooser::SetCollapseState(int32_t state, bool redraw)
{
    // A request made while fBusy is set is dropped, not kept for later, and no message is sent for
    // it.
    if (fBusy)
        return;
    const bool shown = state != KFCollapseStateCollapsed;
    // Work is skipped only if all three agree: the shown flag, the exact state, and no redraw
    // asked for. With redraw true the whole path runs, message included, even for the state
    // already held.
    if (HeldShownState() == shown && !redraw && GetCollapseState() == state)
        return;
    // Components and sources get the new flag before the base changes state, and the message
    // follows last, so its receivers meet all three already in step. Empty slots are allowed in
    // both arrays.
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        if (fComponents[i])
            fComponents[i]->SetOption0(shown);
    for (uint32_t i = 0; i < fSources.GetCount(); ++i)
        if (fSources[i])
            fSources[i]->SetOption0(shown);
    TComponentListPartElement::SetCollapseState(state, redraw);
    Send(KRChooserMessageCollapseChanged);
}

// ---- drag and drop

void TSingleComponentChooser::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                              TKRPlatformEvent* event)
{
    // The base has the first say: a click it handles never starts a drag. A drag also needs an
    // event, a component in slot 0 and a single value, since several differing values give no one
    // component to carry.
    TComponentListPartElement::HandleMouseDown(result, point, event);
    if (result.IsHandled() || KRInMultipleValueMode(this) || !ComponentAt(0) || !event)
        return;
    TKRCountedPtr<TChooserDragItem> item;
    TKRCountedPtrOut<TChooserDragItem>(&item).AdoptNew(new TChooserDragItem(ComponentAt(0), this));
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    TKRRect outline;
    GetLocalBounds(outline);
    LocalToScreenRect(outline);
    TKRPlatformEvent start;
    // The event made for the drag holds the point twice: where stays as it was passed in,
    // globalWhere is the screen copy. The outline is in screen coordinates too.
    start.where = point;
    start.globalWhere = screen;
    start.clickCount = event->clickCount;
    start.modifiers = event->modifiers;
    PostAction(new TKFDragAndDropAction(item.Get(), &start, outline, outline, false));
    result = TKFFlagPair(true, true);
}

// Offers a drop area for the candidate, or null in out if the drop is refused. CanAccept sees the
// flavor the caller passed; only after it agrees is flavor replaced by this chooser's family. A
// null candidate makes CanAccept throw, unless drops are refused first.
void TSingleComponentChooser::FindDropTarget(const TKRPoint& point, TKFDropArea* current,
                                             TKFDropCandidate* candidate, uint32_t& flavor,
                                             TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    if (!out)
        return;
    if (fRefuseDrops) {
        *out = nullptr;
        return;
    }
    TKRCountedPtr<TSingleChooserDropArea> area;
    TKRCountedPtrOut<TSingleChooserDropArea>(&area).AdoptNew(new TSingleChooserDropArea(this));
    *out = nullptr;
    if (!area->CanAccept(candidate, flavor, point))
        return;
    flavor = fFamily;
    *out = area.Get();
    (void)current;
    (void)accept;
}

// Common end of a drop and of both ways to load a preset: the component is set first, then the
// change is announced.
void TSingleComponentChooser::AcceptComponent(IComponentParameters* component)
{
    SetComponent(component);
    Send(KRChooserMessageComponentChanged);
}

TChooserDragItem::TChooserDragItem(IComponentParameters* component,
                                   TSingleComponentChooser* chooser)
    : fComponent(component), fChooser(chooser), fMove(0)
{
    // The family ID serves as the drag's flavor. A component that reports 0 borrows the chooser's
    // family, so that drop areas can still match it.
    uint32_t family = component ? component->GetFamilyID() : 0;
    if (!family && chooser)
        family = chooser->GetFamily();
    AddFlavor(family);
}

TChooserDragItem::~TChooserDragItem() = default;

// Hands out the component for a listed flavor, answering 0 for success and 1 for no data. Any
// other flavor, or an item without a component, is left to the base.
int32_t TChooserDragItem::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (!KFFlavorListContains(GetFlavorList(), flavor) || !fComponent)
        return TKFDropCandidate::GetFlavorData(flavor, reserved, data);
    // Move mode gives out the held component itself, other modes a clone, so that later edits to
    // the copy leave the source alone. The item keeps the clone in fHandedOut; data is a bare
    // pointer, to be taken over before another request replaces the clone.
    if (reserved == kMoveMode) {
        data = fComponent.Get();
    } else {
        fComponent->Clone(&fHandedOut);
        data = fHandedOut.Get();
    }
    return data ? 0 : 1;
}

IKRUnknown* TChooserDragItem::GetSource(IKRUnknown*& source)
{
    // A null chooser gives a null source. The same pointer goes out through the argument and the
    // return value.
    source = fChooser ? static_cast<IKRUnknown*>(fChooser->AsCollapsiblePart()) : nullptr;
    return source;
}

// Gets the component out of a chooser's own drag item. A candidate of another kind, or one that
// yields no data, leaves out null.
void TChooserDragItem::TakeComponent(TKFDropCandidate* candidate, bool move,
                                     TKRCountedPtr<IComponentParameters>& out)
{
    out = nullptr;
    auto* item = dynamic_cast<TChooserDragItem*>(candidate);
    if (!item)
        return;
    void* data = nullptr;
    // The first listed flavor is the one the constructor added, so it passes GetFlavorData's own
    // check against the list.
    const uint32_t flavor = item->GetFlavorList().GetCount() ? item->GetFlavorList()[0] : 0;
    if (item->GetFlavorData(flavor, move ? kMoveMode : 0, data) == 0)
        out = static_cast<IComponentParameters*>(data);
}

// One matching flavor is enough. No server, an unknown family or an empty list all mean no.
bool KRFamilyAcceptsFlavors(uint32_t family, const TKRArray<uint32_t>& flavors)
{
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* known = server ? server->FindFamily(family) : nullptr;
    if (!known)
        return false;
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (known->HasFamilyID(flavors[i]))
            return true;
    return false;
}

TSingleChooserDropArea::TSingleChooserDropArea(TSingleComponentChooser* chooser)
    : TKFDropArea(chooser), fChooser(chooser)
{
}

// FindDropTarget makes a new area at each call, so areas are matched by their chooser and not by
// their own address.
bool TSingleChooserDropArea::HasSameOwner(TKFDropArea* other)
{
    auto* area = dynamic_cast<TSingleChooserDropArea*>(other);
    return area && area->fChooser == fChooser && TKFDropArea::HasSameOwner(other);
}

bool TSingleChooserDropArea::CanAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                       const TKRPoint& point)
{
    if (!candidate)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    // A component never goes back onto the chooser it came from.
    auto* item = dynamic_cast<TChooserDragItem*>(candidate);
    if (item && item->GetChooser() == fChooser)
        return false;
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // The candidate's whole flavor list is tried against the chooser's family first. Only if none
    // fits does the base decide, from the single flavor passed in.
    if (fChooser && KRFamilyAcceptsFlavors(fChooser->GetFamily(), flavors))
        return true;
    return TKFDropArea::CanAccept(candidate, flavor, point);
}

void TSingleChooserDropArea::DropAreaAccept(TKFDropCandidate* candidate, uint32_t, bool move,
                                            const TKRPoint&)
{
    if (!candidate)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IComponentParameters> component;
    TChooserDragItem::TakeComponent(candidate, move, component);
    // When TakeComponent found nothing, the chooser keeps what it has and sends no message.
    if (component && fChooser)
        fChooser->AcceptComponent(component.Get());
}

// ---- presets

void TSingleComponentChooser::SavePreset()
{
    // Having nothing single to save ends quietly, as does a missing gShUtilities; a missing dialog
    // service or file object throws.
    IComponentParameters* component = ComponentAt(0);
    if (KRInMultipleValueMode(this) || !component || !gShUtilities)
        return;
    TKRCountedPtr<IShFileTypeServices> dialogs;
    HostService(IID_IShFileTypeServices, dialogs);
    if (!dialogs)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    // The suggested path is the folder of the last save with the component's name put straight
    // after it.
    TKRString255 path(PresetFolder());
    TKRString255 name;
    component->GetName(name);
    path.Append(name);
    file->SetPathName(path.GetCString(), false);
    TKRString255 prompt;
    KRGetIndexedStringCurrent(prompt, KRPresetPromptList, 2);
    TKRArray<uint32_t> types;
    types.Append(KRPresetFileType);
    uint32_t selected = KRPresetFileType;
    // Any result but KRNoErr, a cancel included, ends without a word. An error from the save
    // itself is thrown further down.
    if (dialogs->ChooseFileToSave(prompt, file.Get(), types, &selected) != KRNoErr)
        return;
    const KRErr saved = gShUtilities->SavePreset(component, file.Get());
    if (saved != KRNoErr)
        KRThrow(saved, KRComponentChooserSourceFile, __LINE__);
    // Reached only after a successful save, so a cancelled or failed one leaves the remembered
    // folder alone. It also stays if the file cannot tell its folder.
    TKRString255 folder;
    if (file->GetFolderPath(folder) == KRNoErr)
        PresetFolder() = folder;
}

void TSingleComponentChooser::OpenPreset()
{
    TKRCountedPtr<IShFileTypeServices> dialogs;
    HostService(IID_IShFileTypeServices, dialogs);
    TKRCountedPtr<IShPresetServices> presets;
    HostService(IID_IShPresetServices, presets);
    if (!dialogs || !presets)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRString255 prompt;
    KRGetIndexedStringCurrent(prompt, KRPresetPromptList, 1);
    TKRArray<uint32_t> types;
    types.Append(KRPresetFileType);
    if (dialogs->ChooseFileToOpen(prompt, nullptr, types, file.Get()) != KRNoErr)
        return;
    TKRCountedPtr<IComponent> loaded;
    // The person is told why the preset did not load, in the service's own code.
    const KRErr read = presets->LoadComponent(fFamily, file.Get(), &loaded);
    if (read != KRNoErr)
        KRThrow(read, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IComponentParameters> component;
    ParametersOf(loaded.Get(), component);
    if (!component)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    IComponentParameters* held = ComponentAt(0);
    // With a component held, the preset must be of the same class, or an alert is shown and the
    // chooser stays as it was. An empty chooser takes any class the family loads.
    if (held && held->GetClassID() != component->GetClassID()) {
        KFShowAlertFromStringList(KRPresetAlertList, KRPresetAlertIndex, TKRString15());
        return;
    }
    AcceptComponent(component.Get());
}

void TSingleComponentChooser::ChoosePreset()
{
    TKRCountedPtr<IShPresetServices> presets;
    HostService(IID_IShPresetServices, presets);
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* family = server ? server->FindFamily(fFamily) : nullptr;
    // The family is needed as well as the service, because its second text and value are passed to
    // the preset chooser.
    if (!presets || !family)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IKRFile> file;
    const KRErr chosen =
        presets->ChoosePreset(family->GetSecondText(), kPresetKind, family->GetValue(), &file);
    // Only the person's "none" ends quietly: a chooser that failed says why.
    if (chosen == KRErrNoFileChosen)
        return;
    if (chosen != KRNoErr)
        KRThrow(chosen, KRComponentChooserSourceFile, __LINE__);
    if (!file)
        return;
    TKRCountedPtr<IComponent> loaded;
    // The person is told why the preset did not load, in the service's own code.
    const KRErr read = presets->LoadComponent(fFamily, file.Get(), &loaded);
    if (read != KRNoErr)
        KRThrow(read, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IComponentParameters> component;
    ParametersOf(loaded.Get(), component);
    if (!component)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    AcceptComponent(component.Get());
}
