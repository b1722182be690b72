/*
 * Shows a component's interface as a child part and keeps the two in step. In the ordinary mode
 * SetComponent goes to InstallComponent, which swaps component, interface and data sources in one
 * go. In multiple value mode it only collects components, and EndMultipleValuePass does the swap
 * when the pass ends. An interface stays while the class stays the same and no other part is
 * given; otherwise it is the part handed in, else one loaded from a resource, else, for a single
 * component, one built from the parameter map. After either path fHandlers matches fComponents
 * index by index.
 */
#include "comsupportui/ComponentUIPart.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"
#include "comsupportui/AutoPMAPPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ParameterComponent.h"
#include "windows/KFAlert.h"

const char TComponentUIPart::kClassName[] = "TComponentUIPart";

namespace {

// For this value type the cell behind value holds an IComponentParameters pointer; other types go
// to TComponentDataPart.
constexpr uint32_t kComponentValue = KRParameterComponent;

// Zero stands for no component; CollectComponent also uses it for a mix of classes.
uint32_t ClassOf(IComponentParameters* component)
{
    return component ? component->GetClassID() : 0;
}

bool SameComponent(IComponentParameters* a, IComponentParameters* b)
{
    if (!a || !b)
        return a == b;
    return a->Equals(b);
}

} // namespace

namespace {

// Every part alive, in the order they were made, so that a component's data block
// leads back to the part that shows it.
TKRArray<TComponentUIPart*>& LiveParts()
{
    // These are plain pointers that hold no reference, so the destructor must take out what the
    // constructor entered.
    static TKRArray<TComponentUIPart*> parts;
    return parts;
}

} // namespace

TComponentUIPart::TComponentUIPart()
    : fHandlerFunction(nullptr), fNotifiesEvents(0), fHandlesEvents(0), fPendingClassID(0),
      fPreviousClassID(0), fFirstValueEqualsShown(0), fAllValuesEqual(0), fFit(0),
      fBuiltAutomatically(0), fDialogListener(nullptr), fChangeAnnounced(0), fTracking(0),
      fUse32BitIDs(0), fUseFirstChild(0), fFirstChildPending(1)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    SetMultipleValueFlag(KFMultipleValueKeepsTaking, true);
    if (!LiveParts().Append(this))
        KR_THROW(KRErrOutOfMemory);
}

TComponentUIPart::~TComponentUIPart()
{
    TKRArray<TComponentUIPart*>& parts = LiveParts();
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i] == this) {
            parts.RemoveElements(i, 1);
            break;
        }
    DetachFromComponents();
}

TComponentUIPart* TComponentUIPart::FindOwnerOfData(const void* block)
{
    // Without this test a null block would match a component whose block is null. When several
    // parts show the same block, the one made first is returned.
    if (!block)
        return nullptr;
    // Asked through the components shown, which the part holds: a part that let its
    // components go shows no block.
    TKRArray<TComponentUIPart*>& parts = LiveParts();
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        for (uint32_t k = 0; k < parts[i]->CountComponents(); ++k) {
            TParameterData* source = parts[i]->GetShownComponent(k);
            if (source && source->GetBlock() == block)
                return parts[i];
        }
    return nullptr;
}

void TComponentUIPart::Update() { UpdatePartsFromData(true); }

void TComponentUIPart::Create(TKRCountedPtr<TComponentUIPart>& out)
{
    TKRCountedPtrOut<TComponentUIPart>(&out).AdoptNew(new TComponentUIPart);
}

KRErr TComponentUIPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentUIHost)
        return KRAnswerInterface<IComponentUIHost>(slot, this);
    return TComponentDataPart::QueryInterface(id, slot);
}

uint32_t TComponentUIPart::AddRef() { return TComponentDataPart::AddRef(); }

uint32_t TComponentUIPart::Release() { return TComponentDataPart::Release(); }

// The first component stands for the whole part. An entry may itself be null, so the result needs
// a test even when the list is not empty.
TDataComponent* TComponentUIPart::MainComponent() const
{
    return fComponents.GetCount() > 0 ? fComponents[0] : nullptr;
}

TKFResponder* TComponentUIPart::InterfaceResponder() const
{
    return fInterfacePart ? fInterfacePart->AsResponder() : nullptr;
}

// ---- the tokens

void TComponentUIPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KRUseFirstChildKey) {
        fUseFirstChild = KRReadTokenBool(stream) ? 1 : 0;
        return;
    }
    TComponentDataPart::ReadToken(key, stream);
}

void TComponentUIPart::WriteTokens(TKRiostream& stream)
{
    TComponentDataPart::WriteTokens(stream);
    KRWriteBoolToken(stream, KRUseFirstChildKey, fUseFirstChild != 0);
}

// ---- the host side

bool TComponentUIPart::SetComponent(IComponentParameters* component, bool notify, IKFPart* part)
{
    return SetComponent(component, notify, part, false);
}

void TComponentUIPart::GetComponent(TKRCountedPtr<IComponentParameters>* out)
{
    if (!out)
        return;
    // Several components have no single answer, so multiple value mode gives null here;
    // GetComponents lists them.
    TDataComponent* main = IsMultipleValueMode() ? nullptr : MainComponent();
    *out = main ? main->AsParameters() : nullptr;
}

void TComponentUIPart::GetComponents(TKRCountedPtrArray<IComponentParameters>* out)
{
    if (!out)
        return;
    if (!out->SetCount(fComponents.GetCount()))
        KR_THROW(KRErrOutOfMemory);
    // A null entry keeps its place, so the indexes match fComponents.
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        out->SetElem(i, fComponents[i] ? fComponents[i]->AsParameters() : nullptr);
}

bool TComponentUIPart::UpdateDataFromParts()
{
    if (!TComponentDataPart::UpdateDataFromParts())
        return false;
    // The components are notified only when the base class has answered true.
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        if (fComponents[i])
            fComponents[i]->AsParameters()->Notify(true, false);
    return true;
}

void TComponentUIPart::UpdatePartsFromData(bool notify)
{
    TComponentDataPart::UpdatePartsFromData(notify);
}

// ---- values

void TComponentUIPart::GetValue(void* value, uint32_t type)
{
    if (type != kComponentValue || !value) {
        TComponentDataPart::GetValue(value, type);
        return;
    }
    // The cell is left as it was, with the reference it already held.
    if (IsMultipleValueMode())
        return;
    // The cell gets the main component with a reference of its own.
    auto** cell = static_cast<IComponentParameters**>(value);
    // The cell must come in null or holding a counted pointer, because its old content is
    // released. That happens last, when the cell already holds its replacement, so a component
    // destroyed by it is no longer reachable through the cell.
    IComponentParameters* old = *cell;
    TDataComponent* main = MainComponent();
    *cell = main ? main->AsParameters() : nullptr;
    if (*cell)
        (*cell)->AddRef();
    if (old)
        old->Release();
}

void TComponentUIPart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (type != kComponentValue || !value) {
        TComponentDataPart::ApplyValue(value, type, invalidate, notify);
        return;
    }
    SetComponent(*static_cast<IComponentParameters* const*>(value), true, nullptr, false);
}

bool TComponentUIPart::StoreValue(const void* value, uint32_t type)
{
    if (type != kComponentValue || !value)
        return TComponentDataPart::StoreValue(value, type);
    // In a pass, true means a difference: for the first value, from what was shown before; for
    // later ones, that the values collected so far are not all equal. A first value that follows a
    // mixed pass counts as equal.
    const bool first = (GetMultipleValueState() & KFMultipleValueFirstToCome) != 0;
    SetComponent(*static_cast<IComponentParameters* const*>(value), true, nullptr, false);
    return first ? fFirstValueEqualsShown == 0 : fAllValuesEqual == 0;
}

// ---- installing and collecting

bool TComponentUIPart::SetComponent(IComponentParameters* component, bool notify, IKFPart* part,
                                    bool fit)
{
    if (!IsMultipleValueMode())
        return InstallComponent(component, notify, part, fit);
    // Collecting makes no use of notify and part: the interface is settled when the pass ends, so
    // the answer here is always true.
    CollectComponent(component, fit);
    return true;
}

void TComponentUIPart::DetachFromComponents()
{
    // The listener is removed while the components are still held; clearing the list may let go of
    // the last reference.
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        if (fComponents[i])
            fComponents[i]->RemoveListener(this);
    fHandlers.SetCount(0);
    fComponents.Clear();
}

// Gathers one value of a pass and tracks the class the values share. Classes 7, 7 leave
// fPendingClassID at 7; with 7, 9, 7 the second value sets it to 0 and the third cannot bring it
// back. At zero EndMultipleValuePass loads no interface.
void TComponentUIPart::CollectComponent(IComponentParameters* component, bool fit)
{
    fFit = fit;
    const uint32_t classId = ClassOf(component);
    if (GetMultipleValueState() & KFMultipleValueFirstToCome) {
        // The class left by the last pass or install is kept so that EndMultipleValuePass can tell
        // whether the interface has to change.
        fPreviousClassID = fPendingClassID;
        fPendingClassID = classId;
        TDataComponent* main = MainComponent();
        // Must run before DetachFromComponents, while the main component is still the one from
        // before this pass. If the values were mixed then, there is no single one to compare with
        // and the result is 1.
        fFirstValueEqualsShown =
            fAllValuesEqual ? SameComponent(component, main ? main->AsParameters() : nullptr) : 1;
        fAllValuesEqual = 1;
        DetachFromComponents();
    } else {
        if (classId != fPendingClassID)
            fPendingClassID = 0;
        TDataComponent* first = MainComponent();
        if (!SameComponent(component, first ? first->AsParameters() : nullptr))
            fAllValuesEqual = 0;
    }
    if (!fComponents.Append(TDataComponent::FromParameters(component)))
        KR_THROW(KRErrOutOfMemory);
}

// Puts the first child in place of the part the caller gave, if fUseFirstChild asks for it. The
// one chance is spent even when there is no child; part then keeps what the caller passed.
void TComponentUIPart::TakeFirstChild(IKFPart*& part)
{
    if (!fUseFirstChild || !fFirstChildPending)
        return;
    // Used once: later components of another class get their own interface.
    fFirstChildPending = 0;
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    if (children.GetCount() > 0 && children[0])
        part = children[0]->AsPart();
}

void TComponentUIPart::DropInterfacePart()
{
    if (!fInterfacePart)
        return;
    // The local reference keeps the old part alive through RemoveChild and Close. The bindings
    // were made for this interface, so they go with it.
    TKRCountedPtr<TKFLeafPart> old = fInterfacePart;
    fInterfacePart = nullptr;
    fBindings.SetCount(0);
    RemoveChild(old.Get());
    old->Close();
}

void TComponentUIPart::TakeInterface(TKFLeafPart* given)
{
    // A null given drops the current interface and so makes room for LoadInterface; the same part
    // given again stays untouched.
    if (fInterfacePart.Get() != given)
        DropInterfacePart();
    fInterfacePart = given;
}

void TComponentUIPart::LoadInterface(TDataComponent* component)
{
    // An interface already in place wins, so a part handed in is not replaced by the resource.
    if (fInterfacePart || !component)
        return;
    IComponentParameters* parameters = component->AsParameters();
    const int32_t id =
        fUse32BitIDs ? parameters->GetUINodeID32() : parameters->GetEffectiveUINodeID();
    // An exception is not passed on. If loading throws, fInterfacePart stays null and
    // InstallComponent goes on to BuildInterface; if ApplyMapAttributes throws, the loaded part is
    // already in place and is kept.
    try {
        TKRCountedPtr<TKFLeafPart> loaded;
        KFLoadPartFromResource(KFCode("Node"), static_cast<int16_t>(id), &loaded, false);
        if (loaded) {
            fInterfacePart = loaded;
            fBuiltAutomatically = 0;
            ApplyMapAttributes(loaded.Get(), static_cast<int16_t>(id));
        }
    } catch (const TKRException&) {
    }
}

bool TComponentUIPart::BuildInterface(TDataComponent* component)
{
    try {
        TKRCountedPtr<TAutoPMAPPart> automatic;
        TAutoPMAPPart::Create(automatic);
        // A false result does not discard the part: it is kept all the same, and InstallComponent
        // hands the answer to its caller.
        const bool built = automatic->BuildFromParameterMap(
            static_cast<int16_t>(component->AsParameters()->GetEffectiveUINodeID()));
        fInterfacePart = automatic.Get();
        fBuiltAutomatically = 1;
        return built;
    } catch (const TKRException&) {
        return true;
    }
}

void TComponentUIPart::AdoptInterface(bool fit)
{
    // The callers make sure that fInterfacePart is set before they come here. With fit this part
    // takes over the interface's size and text style; without it both stay as they are.
    TKFLeafPart* part = fInterfacePart.Get();
    if (fit) {
        TKRPoint size;
        part->GetSize(size);
        SetSize(size, true, false);
        int32_t style = 0, fontSize = 0, face = 0;
        TKRString255 font;
        part->GetTextStyle(style, font, fontSize, face);
        SetTextStyle(style, font, fontSize, face);
    }
    // A first child taken as the interface already belongs to this part and must not be added
    // again.
    if (part->GetParentLeafPtr() != this)
        AddChild(part);
}

void TComponentUIPart::TellInterfaceHandler(IComponentParameters* component)
{
    if (!fInterfacePart || !component)
        return;
    IKFResponderHandler* handler = fInterfacePart->AsResponder()->GetHandler();
    if (!handler)
        return;
    // The handler's value setter is the part side it answers.
    TKRCountedPtr<IKFPart> setter;
    handler->QueryInterface(g_KFPartInterfaceID, &setter);
    // The value is the address of the pointer, not the pointer itself, the same form that
    // ApplyValue reads.
    if (setter)
        setter->SetValue(&component, kComponentValue, true, false);
}

void TComponentUIPart::TellCompanion(IComponentParameters* component)
{
    if (!fCompanion || !component)
        return;
    TKRCountedPtr<IComponentUICompanion> companion;
    fCompanion->QueryInterface(IID_IComponentUICompanion, &companion);
    if (companion)
        companion->SetComponent(component);
    // The link goes both ways: the component gets its companion under KRCompanionKey, again
    // through the address of a pointer.
    IKRUnknown* told = fCompanion.Get();
    component->SetValue(KRCompanionKey, &told, false);
}

// Replaces the component at once. The interface is chosen anew when nothing was shown before or
// the class differs. For the same class the old interface and its bindings stay unless another
// part is given, and only the component, its handler and the data source are exchanged.
bool TComponentUIPart::InstallComponent(IComponentParameters* parameters, bool notify,
                                        IKFPart* part, bool fit)
{
    if (IsMultipleValueMode())
        return false;
    TDataComponent* component = TDataComponent::FromParameters(parameters);
    if (fDialogPart)
        fDialogPart->SetComponent(parameters, notify, part, false);
    TellCompanion(parameters);
    // Held while it is replaced: the part may hold the last reference to the old one.
    TKRCountedPtr<TDataComponent> previous(MainComponent());
    const uint32_t previousClass = previous ? previous->GetClassID() : 0;
    DetachFromComponents();
    TakeFirstChild(part);
    TKFLeafPart* given = TKFLeafPart::FromPart(part);
    bool built = true;
    if (!previous || previousClass != ClassOf(parameters)) {
        TModuleResourceScope scope(static_cast<TComponent*>(component));
        TakeInterface(given);
        LoadInterface(component);
        if (!fInterfacePart && component)
            built = BuildInterface(component);
        // Still null when no part was given and there is either no component or none of its
        // interfaces could be made. The previous component is already detached here, so the throw
        // leaves this part without one.
        if (!fInterfacePart)
            KRThrow(KRErrBadParameter, KRComponentUIPartSourceFile,
                    KRComponentUIPartLineNoInterface);
        AdoptInterface(fit);
        BindParts(component);
    } else if (given && given != fInterfacePart.Get()) {
        TakeInterface(given);
        AdoptInterface(fit);
        BindParts(component);
    }
    TellInterfaceHandler(parameters);
    // What a later pass compares its class with.
    fPendingClassID = ClassOf(parameters);
    if (component) {
        if (!fComponents.Append(component) || !fHandlers.Append(component->GetCloneSide()))
            KR_THROW(KRErrOutOfMemory);
        component->AddListener(this);
    }
    ClearDataSources();
    if (component)
        AppendDataSource(component);
    // The data goes to the parts first. The other way round, values still standing in the parts
    // from the previous component could be written into the new one.
    UpdatePartsFromData(notify);
    UpdateDataFromParts();
    QueryCapabilities(fHandlers.GetCount() > 0 ? fHandlers[0] : nullptr);
    if (HasCapabilities())
        AnnounceInterface(true);
    return built;
}

void TComponentUIPart::EndMultipleValuePass(uint32_t type)
{
    // For another type, or with no pass running, only the base class has work to do.
    if (type == kComponentValue && (GetMultipleValueState() & KFMultipleValuePassRunning)) {
        IKFPart* part = nullptr;
        TakeFirstChild(part);
        TKFLeafPart* given = TKFLeafPart::FromPart(part);
        TDataComponent* main = MainComponent();
        // Going from class 7 to a mix, which is 0, drops the interface and loads none, so nothing
        // is shown unless the first child steps in. Unlike InstallComponent, this path neither
        // builds an interface from the parameter map nor throws when there is none.
        if (fPendingClassID != fPreviousClassID) {
            TakeInterface(given);
            if (fPendingClassID != 0 && main) {
                TModuleResourceScope scope(static_cast<TComponent*>(main));
                LoadInterface(main);
            }
            if (fInterfacePart)
                AdoptInterface(fFit != 0);
        } else if (given && given != fInterfacePart.Get()) {
            TakeInterface(given);
            AdoptInterface(fFit != 0);
        }
        // Bindings need one class shared by the whole pass; for a mix they are emptied even if a
        // part is shown.
        if (fPendingClassID != 0 && main)
            BindParts(main);
        else
            fBindings.SetCount(0);
        fHandlers.SetCount(0);
        ClearDataSources();
        // A null component gets a null handler, which keeps the two arrays in step, but no data
        // source and no listener.
        for (uint32_t i = 0; i < fComponents.GetCount(); ++i) {
            TDataComponent* component = fComponents[i];
            if (!fHandlers.Append(component ? component->GetCloneSide() : nullptr))
                KR_THROW(KRErrOutOfMemory);
            if (component) {
                AppendDataSource(component);
                component->AddListener(this);
            }
        }
        UpdatePartsFromData(true);
        UpdateDataFromParts();
        if (fComponents.GetCount() > 0) {
            // The first component's handler answers for the whole pass.
            QueryCapabilities(fHandlers[0]);
            if (fHandlesEvents && main) {
                TKRDynamicString name;
                main->TComponent::GetName(name);
                name.Append(TKRDynamicString(": should implement GetUIHandler instead of "
                                             "HandleEvent !"));
                KFShowAlert(name);
            }
            if (HasCapabilities())
                AnnounceInterface(false);
        } else {
            QueryCapabilities(nullptr);
        }
    }
    TComponentDataPart::EndMultipleValuePass(type);
}

// ---- the map's attributes

void TComponentUIPart::ApplyMapAttributes(TKFLeafPart* interfacePart, int16_t id)
{
    if (!interfacePart)
        return;
    // The parameter map can carry attribute text for a part whose id is the entry's key. Entries
    // without text or without such a part are passed over, and with no map the interface stays as
    // loaded.
    TKROwnedPtr<TParameterList> map(KRLoadParameterMap(id));
    if (!map)
        return;
    for (uint32_t i = 0; i < map->GetCount(); ++i) {
        const TParameterEntry& entry = (*map)[i];
        if (entry.attributes[0] == 0)
            continue;
        TKFLeafPart* sub = interfacePart->FindPartByIDPtr(static_cast<int32_t>(entry.key), nullptr);
        if (!sub)
            continue;
        char attributes[sizeof entry.attributes];
        size_t length = 0;
        // The text may fill the array with no zero at its end, so the copy also stops at the
        // array's size and the stream is given the length.
        while (length < sizeof attributes && entry.attributes[length] != 0) {
            attributes[length] = entry.attributes[length];
            ++length;
        }
        TKRstrstreamFromBuffer text(attributes, static_cast<int32_t>(length), KRTranscoderMacRoman,
                                    1);
        static_cast<TKRStreamBased*>(sub)->ReadAll(text);
        if (IKFPartDelegate* delegate = sub->GetDelegate())
            delegate->PartWasRead(sub);
    }
}
