// The single chooser: construction, the 'SiCh' tokens, the chooser interface, the
// components and their classes, the 'comp' value and multiple-value passes.
#include "comsupportui/SingleComponentChooser.h"

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentParameterData.h"
#include "comsupportui/ComponentUIPart.h"
#include "core/KFCode.h"
#include "sharedimplementation/ParameterComponent.h"

const char TSingleComponentChooser::kClassName[] = "TSingleComponentChooser";

namespace {

constexpr uint32_t kComponentValue = KRParameterComponent;
// Also marks that no host id was read: WriteTokens leaves out 'SHos' while the id still equals
// this value.
constexpr uint32_t kDefaultSelectionHost = KFCode("HHHH");
constexpr uint32_t kPopupDisplayOption = 17;
// The popup's standard text style.
constexpr int32_t kPopupTextStyle = 7;

// Null for a null component as well as for a missing server, so an empty entry compares equal to a
// null fCurrentClass.
TComponentClass* ClassOf(IComponentParameters* component)
{
    TComponentServer* server = KRGetComponentServer();
    if (!component || !server)
        return nullptr;
    return server->FindClass(component->GetFamilyID(), component->GetClassID());
}

TComponentFamily* FamilyOf(uint32_t family)
{
    TComponentServer* server = KRGetComponentServer();
    return server ? server->FindFamily(family) : nullptr;
}

void CopyOf(IComponentParameters* component, TKRCountedPtr<IComponentParameters>& out)
{
    // Cleared first, so that a null component leaves null in out and not whatever the caller had
    // there.
    out = nullptr;
    if (component)
        component->Clone(&out);
}

} // namespace

TSingleComponentChooser::TSingleComponentChooser()
    : fCurrentClass(nullptr), fOfferNone(1), fShowFamilyName(0), fFamily(KRNoClassCode),
      fChanged(0), fMiniHeader(0), fNoneTitleList(0), fNoneTitleIndex(0), fBusy(0), fInMessage(0),
      fSelectionHostID(kDefaultSelectionHost), fWrittenHostID(kDefaultSelectionHost),
      fSelectionHost(nullptr), fRefuseDrops(0), fMinimumWidth(0), fLayingOut(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    TPopupFamilyID::Create(fPopup);
    fPopup->SetBounds(TKRRect(0, 0, 100, 12), false, false);
    fPopup->SetPositionFlags(kPopupDisplayOption);
    // Made by the chooser, not a child of its record.
    fPopup->SetPersistent(false);
    // The popup lives as a child of the chooser from construction on, so the token reader and the
    // setters can use it before Setup has built its menu.
    AddChild(fPopup.Get());
}

TSingleComponentChooser::~TSingleComponentChooser()
{
    fSources.Clear();
    fPopup = nullptr;
    fPresetPanel = nullptr;
}

void TSingleComponentChooser::Create(TKRCountedPtr<TSingleComponentChooser>& out)
{
    TKRCountedPtrOut<TSingleComponentChooser>(&out).AdoptNew(new TSingleComponentChooser);
}

KRErr TSingleComponentChooser::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_ISingleComponentChooser)
        return TComponentListPartElement::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is cast without a check: the caller must pass the address of a TKRCountedPtr to the
    // chooser interface.
    KRAssignCountedRef<ISingleComponentChooser>(
        static_cast<TKRCountedPtr<ISingleComponentChooser>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TSingleComponentChooser::AddRef() { return TComponentListPartElement::AddRef(); }

uint32_t TSingleComponentChooser::Release() { return TComponentListPartElement::Release(); }

// ---- the interface

void TSingleComponentChooser::Setup(uint32_t family, bool offerNone, bool showFamilyName,
                                    IComponentParameters* component, bool loadPresetPanel)
{
    fOfferNone = offerNone;
    fShowFamilyName = showFamilyName;
    fFamily = family;
    // The family must already be known to the component server; an unknown one raises
    // KRErrBadParameter before the title or the menu is touched.
    TComponentFamily* known = FamilyOf(family);
    if (!known)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    if (showFamilyName) {
        TKRString255 title;
        // A title that is already set, for instance by the 'Name' token, wins over the family's
        // name; the suffix is added in both cases.
        GetTitle(title);
        if (title.IsEmpty())
            title = known->GetName();
        TKRString255 suffix;
        GetTitleSuffix(suffix);
        title.Append(suffix);
        SetTitle(title, false);
    }
    TKRString255 none;
    GetNoneTitle(none);
    fPopup->SetNoneTitle(none);
    fPopup->SetOfferNone(offerNone);
    // The menu is emptied before it is built, so that the classes of a family set up earlier do
    // not stay in it.
    fPopup->RemoveAllItems();
    fPopup->BuildFamilyMenu(fPopup->GetMenu(), family, offerNone, KRClassIdFilter());
    TKRTextStyle style;
    style.standardStyle = kPopupTextStyle;
    fPopup->SetTextStyle(style);
    LayoutPopup();
    ComputeHeaderLayout();

    // Null is a real choice when none is offered, so it goes through SetComponent. Otherwise a
    // null component means that a class has to be picked: the one the popup has selected, or else
    // its first.
    if (offerNone || component) {
        SetComponent(component);
    } else {
        TComponentClass* shown = fPopup->SelectClass(fPopup->GetSelectedAction());
        ChooseClass(shown ? shown : fPopup->GetFirstClass(), false);
    }
    if (!FamilyOf(fFamily))
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    if (loadPresetPanel)
        LoadPresetPanel();
    PlacePresetPanel();
    LayoutPopup();
}

void TSingleComponentChooser::SetCollapsibleFlag(bool collapsible)
{
    TComponentListPartElement::SetCollapsibleFlag(collapsible);
}

bool TSingleComponentChooser::GetCollapsibleFlag()
{
    return TComponentListPartElement::GetCollapsibleFlag();
}

void TSingleComponentChooser::SetComponent(IComponentParameters* component)
{
    // Outside multiple-value mode the component is shown at once. Inside it, components are only
    // collected here, and the interface and popup follow in EndMultipleValuePass.
    if (!KRInMultipleValueMode(this)) {
        SetSingleComponent(component);
        return;
    }
    // The first component of a pass throws away what the last pass or a single component left in
    // both arrays, and its class becomes the one the others are compared with.
    if (GetMultipleValueState() & KFMultipleValueFirstToCome) {
        fCurrentClass = ClassOf(component);
        fSources.Clear();
        fComponents.Clear();
    } else if (fCurrentClass != ClassOf(component)) {
        // Null marks differing classes and stays for the rest of the pass, since a later component
        // with a class differs from null too. Components of classes A, A, B, A leave fCurrentClass
        // at A, A, null, null.
        fCurrentClass = nullptr;
    }
    // fSources keeps the caller's own object, while fComponents gets a clone, so that editing in
    // the chooser does not change the original. Both arrays grow together during a pass, null
    // entries included.
    fSources.Append(component);
    TKRCountedPtr<IComponentParameters> copy;
    CopyOf(component, copy);
    fComponents.Append(copy.Get());
}

bool TSingleComponentChooser::GetComponent(TKRCountedPtr<IComponentParameters>* out)
{
    if (out)
        CopyOf(ComponentAt(0), *out);
    // The result tells whether the chooser was changed, not whether a component was found. A
    // caller has to test the pointer itself, which is null when nothing is held.
    return fChanged != 0;
}

void TSingleComponentChooser::GetComponents(TKRCountedPtrArray<IComponentParameters>* out)
{
    if (!out)
        return;
    out->Clear();
    // This arises when one component was given and none was chosen afterwards: MakeComponents
    // empties fComponents but leaves fSources. The single null entry keeps the answer as long as
    // the list of sources.
    if (fComponents.GetCount() == 0 && fSources.GetCount() == 1) {
        out->Append(nullptr);
        return;
    }
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i) {
        TKRCountedPtr<IComponentParameters> copy;
        CopyOf(fComponents[i], copy);
        out->Append(copy.Get());
    }
}

bool TSingleComponentChooser::GetFirstComponent(TKRCountedPtr<IComponentParameters>* out)
{
    IComponentParameters* first = KRInMultipleValueMode(this) ? nullptr : ComponentAt(0);
    if (out)
        *out = first;
    return first != nullptr;
}

bool TSingleComponentChooser::GetFirstSourceComponent(TKRCountedPtr<IComponentParameters>* out)
{
    IComponentParameters* first = nullptr;
    if (!KRInMultipleValueMode(this) && fSources.GetCount() > 0)
        first = fSources[0];
    if (out)
        *out = first;
    return first != nullptr;
}

void TSingleComponentChooser::RebuildMenu(const KRClassIdFilter& filter)
{
    fPopup->RemoveAllItems();
    // The offer-none setting comes from the popup, where Setup put it, and not from fOfferNone,
    // which the 'bnon' token can change without the popup knowing.
    fPopup->BuildFamilyMenu(fPopup->GetMenu(), fFamily, fPopup->GetOfferNone(), filter);
}

void TSingleComponentChooser::SetGroupsAsSubmenus(bool on) { fPopup->SetGroupsAsSubmenus(on); }

void TSingleComponentChooser::SetGroupByName(bool on) { fPopup->SetGroupByName(on); }

void TSingleComponentChooser::SetInclusionMask(uint32_t mask) { fPopup->SetInclusionMask(mask); }

void TSingleComponentChooser::SetExclusionMask(uint32_t mask) { fPopup->SetExclusionMask(mask); }

void TSingleComponentChooser::ShowFamilyPopup(bool show) { fPopup->SetShown(show, true); }

bool TSingleComponentChooser::IsFamilyPopupShown() { return fPopup && fPopup->IsShown(); }

// ---- components and classes

void TSingleComponentChooser::ChooseClass(TComponentClass* record, bool keepCount)
{
    if (record) {
        // With keepCount each held component is replaced by a new one of the class, so three held
        // components stay three.
        MakeComponents(record, nullptr, keepCount);
    } else if (!fOfferNone) {
        // An empty chooser is not allowed here, so a class is looked for in turn: the family's
        // default, the first in the popup, the first in the family. The popup's may differ from
        // the family's first, as its menu can be filtered. If all fail, fallback is null and the
        // chooser ends up empty.
        TComponentFamily* family = FamilyOf(fFamily);
        TComponentClass* fallback = family ? family->GetDefaultClass() : nullptr;
        if (!fallback)
            fallback = fPopup->GetFirstClass();
        if (!fallback && family && family->CountClasses() > 0)
            fallback = family->GetClassAt(0);
        MakeComponents(fallback, nullptr, false);
    } else {
        MakeComponents(nullptr, nullptr, false);
    }
    // Done last, so that the popup shows the class really taken, which may be the fallback and not
    // the one asked for.
    ShowCurrentClass();
}

void TSingleComponentChooser::MakeComponents(TComponentClass* record, IComponentParameters* source,
                                             bool keepCount)
{
    fChanged = 1;
    // Prepares the slots that the loop below fills. Two held components and a record give two
    // slots with keepCount and one without it; with no record and no keepCount there are none.
    if (!keepCount || fComponents.GetCount() == 0) {
        fComponents.Clear();
        if (record)
            fComponents.Append(nullptr);
    }
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i) {
        if (!record) {
            fComponents.SetElem(i, nullptr);
            continue;
        }
        TKRCountedPtr<IComponentParameters> made;
        if (source) {
            // Each slot gets its own clone, so the held component is separate from the source the
            // caller passed in.
            source->Clone(&made);
        } else {
            TKRCountedPtr<TComponent> component;
            record->CreateInstance(component, nullptr);
            if (component)
                component->QueryInterface(IID_IComponentParameters, &made);
        }
        // A failed clone, a failed creation and a component without the parameters interface all
        // end here. The throw comes before fCurrentClass is changed.
        if (!made)
            KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
        fComponents.SetElem(i, made.Get());
    }
    if (!record)
        fComponents.Clear();
    // Must be set before UpdateComponentUI, which compares it with the class of the first
    // component to decide whether the present interface part can be reused.
    fCurrentClass = record;
    UpdateComponentUI();
}

void TSingleComponentChooser::SetSingleComponent(IComponentParameters* component)
{
    // While this is set, SetCollapseState does nothing, so building the new interface cannot
    // collapse or expand the chooser. The catch below clears it, since a flag left at 1 would
    // block collapsing for good.
    fBusy = 1;
    fSources.Clear();
    if (component)
        fSources.Append(component);
    try {
        if (component) {
            fChanged = 1;
            IComponentParameters* first = ComponentAt(0);
            // An equal component keeps the held copy and its interface part, which avoids
            // rebuilding them. The source list has still been replaced and the changed flag set.
            if (first && first->Equals(component)) {
                ComponentUnchanged();
            } else {
                MakeComponents(ClassOf(component), component, false);
                ShowCurrentClass();
            }
        } else {
            // Null empties the chooser only when none is offered; otherwise ChooseClass falls back
            // to a class and makes a component of it.
            ChooseClass(nullptr, false);
        }
    } catch (...) {
        fBusy = 0;
        throw;
    }
    fBusy = 0;
    // Option 0 of the component holds its expanded state, and the chooser follows it. This has to
    // come after fBusy is back at 0, because SetCollapseState is ignored while busy.
    if (component) {
        const bool expanded = GetCollapseState() != KFCollapseStateCollapsed;
        if (component->GetOption0() != expanded)
            SetCollapseState(
                component->GetOption0() ? KFCollapseStateExpanded : KFCollapseStateCollapsed, true);
    }
}

void TSingleComponentChooser::SetPreviewPart(IKFPart* part)
{
    if (part)
        KRThrow(static_cast<KRErr>(-1), nullptr, 0);
}

// A hook for derived choosers, called by SetSingleComponent in place of a rebuild when the given
// component equals the held one.
void TSingleComponentChooser::ComponentUnchanged() {}

void TSingleComponentChooser::UpdateComponentUI()
{
    // The old value is saved because SetSingleComponent gets here, through MakeComponents, with
    // fBusy already 1. Ending at a plain 0 would let collapse changes through before that method
    // is done.
    const uint8_t busy = fBusy;
    fBusy = 1;
    IComponentParameters* first = ComponentAt(0);
    TKRCountedPtr<TComponentUIPart> ui(GetContentUIPartPtr());
    // The interface part is reused only while the first component's class is the current one. An
    // empty chooser and a pass of differing classes, where fCurrentClass is null, get a fresh
    // part; with nothing held it simply stays empty.
    if (!(first && ClassOf(first) == fCurrentClass && ui)) {
        ui = nullptr;
        TComponentUIPart::Create(ui);
        ui->SetPersistent(false);
    }
    // Only ever cleared here: a class without an interface leaves the chooser fixed
    // until the owner makes it collapsible again.
    if (first && fCurrentClass && !fCurrentClass->GetUIFlag())
        TComponentListPartElement::SetCollapsibleFlag(false);
    if (GetContentPartPtr() != ui.Get())
        SetContentPart(ui->AsPart());
    try {
        if (fComponents.GetCount() == 1) {
            // The interface part takes the interface's size: a part of no size shows
            // none of it.
            ui->SetComponent(first, true, nullptr, true);
        } else if (fComponents.GetCount() > 1) {
            // Several components are fed to the interface part as a pass of its own, one 'comp'
            // value each, so that it can work out which of its values they share.
            ui->SetMultipleValueMode(true);
            ui->BeginMultipleValuePass();
            for (uint32_t i = 0; i < fComponents.GetCount(); ++i) {
                IComponentParameters* value = fComponents[i];
                ui->SetValue(&value, kComponentValue, true, false);
            }
            ui->EndMultipleValuePass(kComponentValue);
            // The first component's class stands in for all of them here, even when they differ;
            // EndMultipleValuePass sets it back to null in that case.
            fCurrentClass = ClassOf(first);
        }
    } catch (...) {
        fBusy = busy;
        throw;
    }
    fBusy = busy;
}

void TSingleComponentChooser::GetNoneTitle(TKRString& title)
{
    int16_t list = fNoneTitleList;
    int16_t index = fNoneTitleIndex;
    // Only when list and index are both 0, as the constructor leaves them, is the first string of
    // the chooser's list used.
    if (list == 0 && index == 0) {
        list = KRChooserStringList;
        index = 1;
    }
    title.SetLength(0);
    KRGetIndexedStringCurrent(title, list, index);
}

void TSingleComponentChooser::GetContentUIPart(TKRCountedPtr<TComponentUIPart>& out)
{
    out = GetContentUIPartPtr();
}

void TSingleComponentChooser::GetTitleSuffix(TKRString& suffix)
{
    suffix.SetLength(0);
    KRGetIndexedStringCurrent(suffix, KRChooserStringList, 2);
}

void TSingleComponentChooser::ShowCurrentClass()
{
    // The class id doubles as the popup's menu command, with KRNoClassCode for the empty choice.
    // An action that is already selected is not set again.
    const int32_t command =
        static_cast<int32_t>(fCurrentClass ? fCurrentClass->GetClassID() : KRNoClassCode);
    if (fPopup->GetSelectedAction() != command)
        fPopup->SetSelectedAction(command, true);
}

// ---- values and passes

void TSingleComponentChooser::GetValue(void* value, uint32_t type)
{
    if (type != kComponentValue || !value) {
        TComponentListPartElement::GetValue(value, type);
        return;
    }
    // For the component value, the caller passes the address of a component pointer. It must hold
    // null or a counted reference on entry, because the old one is released below.
    auto** cell = static_cast<IComponentParameters**>(value);
    IComponentParameters* old = *cell;
    TKRCountedPtr<IComponentParameters> copy;
    GetComponent(&copy);
    *cell = copy.Get();
    // The caller's cell needs a reference of its own, since the local pointer gives up its one on
    // return. The caller has to release it later.
    if (*cell)
        (*cell)->AddRef();
    if (old)
        old->Release();
}

void TSingleComponentChooser::ApplyValue(const void* value, uint32_t type, bool invalidate,
                                         bool notify)
{
    if (type != kComponentValue || !value) {
        TComponentListPartElement::ApplyValue(value, type, invalidate, notify);
        return;
    }
    // The value is the address of a component pointer, and that pointer may be null. Unlike
    // StoreValue, this also runs ValueChanged, which can send the change message.
    SetComponent(*static_cast<IComponentParameters* const*>(value));
    ValueChanged(type, invalidate, notify);
}

bool TSingleComponentChooser::StoreValue(const void* value, uint32_t type)
{
    if (type != kComponentValue || !value)
        return TComponentListPartElement::StoreValue(value, type);
    SetComponent(*static_cast<IComponentParameters* const*>(value));
    return true;
}

void TSingleComponentChooser::ValueChanged(uint32_t type, bool invalidate, bool notify)
{
    TComponentListPartElement::ValueChanged(type, invalidate, notify);
    // The message goes up only for the component value and only when the caller asks for
    // notification, so a value can be set without the owner hearing of it.
    if (type == kComponentValue && notify)
        Send(KRChooserMessageComponentChanged);
}

void TSingleComponentChooser::EndMultipleValuePass(uint32_t type)
{
    if (type == kComponentValue && (GetMultipleValueState() & KFMultipleValuePassRunning)) {
        // Whether the pass's components are of different classes is known only before
        // the interface takes them: that takes the first one's class as current.
        bool anyHeld = false;
        for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
            anyHeld = anyHeld || fComponents[i] != nullptr;
        // Classes A and B leave fCurrentClass null with something held, so they are mixed. A and A
        // keep A as current, and two null entries hold nothing, so neither pair is mixed and the
        // popup shows A or none.
        const bool mixed = fComponents.GetCount() > 1 && !fCurrentClass && anyHeld;
        UpdateComponentUI();
        // UpdateComponentUI has just made the first component's class current, which would be
        // untrue for a mixed pass.
        if (mixed)
            fCurrentClass = nullptr;
        if (fPopup) {
            if (mixed) {
                fPopup->SetMixedValue();
            } else {
                // The popup leaves multiple-value mode before it is given the one class that all
                // the components share.
                fPopup->SetMultipleValueMode(false);
                ShowCurrentClass();
            }
        }
    }
    TComponentListPartElement::EndMultipleValuePass(type);
}

void TSingleComponentChooser::Send(uint32_t code) { KFPassMessageToNext(this, code, this, 0); }

void TSingleComponentChooser::UpdateComponentFromUI()
{
    // Without a content part there is nothing to take over, and the held component stays as it is.
    if (TComponentUIPart* ui = GetContentUIPartPtr())
        ui->UpdateDataFromParts();
}

bool TSingleComponentChooser::HeldShownState() const
{
    // One component with option 0 set is enough: false and true give true, while null entries are
    // skipped and an empty chooser gives false.
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        if (fComponents[i] && fComponents[i]->GetOption0())
            return true;
    return false;
}

// ---- the stream side

uint32_t TSingleComponentChooser::GetSectionKey() { return KFCode("SiCh"); }

void TSingleComponentChooser::ReadToken(uint32_t key, TKRiostream& stream)
{
    // The tokens only store settings, so their order does not matter. The menu is built from them
    // later, when ReadSubParts calls Setup.
    switch (key) {
    case KFCode("Mini"):
        fMiniHeader = KRReadTokenBool(stream);
        return;
    case KFCode("MskE"):
        fPopup->SetExclusionMask(KRReadTokenULong(stream));
        return;
    case KFCode("MskI"):
        fPopup->SetInclusionMask(KRReadTokenULong(stream));
        return;
    case KFCode("Name"):
        SetTitle(KRReadTokenString(stream), false);
        return;
    case KFCode("SHos"):
        fSelectionHostID = KRReadTokenKey(stream);
        // Kept apart from fSelectionHostID so that WriteTokens still has the id from the record if
        // the working id changes.
        fWrittenHostID = fSelectionHostID;
        return;
    case KFCode("Sort"):
        fPopup->SetGroupByName(KRReadTokenBool(stream));
        return;
    case KFCode("Subm"):
        fPopup->SetGroupsAsSubmenus(KRReadTokenBool(stream));
        return;
    case KFCode("bnon"):
        fOfferNone = KRReadTokenBool(stream);
        return;
    case KFCode("fmly"):
        fFamily = KRReadTokenKey(stream);
        return;
    case KFCode("shof"):
        fShowFamilyName = KRReadTokenBool(stream);
        return;
    case KFCode("shpp"):
        fPopup->SetShown(KRReadTokenBool(stream), false);
        return;
    default:
        TComponentListPartElement::ReadToken(key, stream);
        return;
    }
}

void TSingleComponentChooser::WriteTokens(TKRiostream& stream)
{
    // The base's tokens come first, then the chooser's own, under the keys that ReadToken handles.
    TComponentListPartElement::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("fmly"), fFamily);
    KRWriteBoolToken(stream, KFCode("bnon"), fOfferNone != 0);
    KRWriteBoolToken(stream, KFCode("shof"), fShowFamilyName != 0);
    KRWriteULongToken(stream, KFCode("MskI"), fPopup->GetInclusionMask());
    KRWriteULongToken(stream, KFCode("MskE"), fPopup->GetExclusionMask());
    KRWriteBoolToken(stream, KFCode("Sort"), fPopup->GetGroupByName());
    KRWriteBoolToken(stream, KFCode("Subm"), fPopup->GetGroupsAsSubmenus());
    KRWriteBoolToken(stream, KFCode("Mini"), fMiniHeader != 0);
    KRWriteBoolToken(stream, KFCode("shpp"), IsFamilyPopupShown());
    // The id as it was read, also once the host was found: a record written again
    // finds the same host.
    if (fWrittenHostID != kDefaultSelectionHost)
        KRWriteKeyToken(stream, KFCode("SHos"), fWrittenHostID);
}

void TSingleComponentChooser::ReadSubParts(TKRiostream& stream)
{
    TComponentListPartElement::ReadSubParts(stream);
    // Setup needs the family, the flags and the masks from the tokens, so it runs only now. With
    // no component given, it starts at none if 'bnon' was set, and otherwise at a class from the
    // popup. A record without a family leaves Setup to the owner.
    if (fFamily != KRNoClassCode)
        Setup(fFamily, fOfferNone != 0, fShowFamilyName != 0, nullptr, true);
    // The popup takes over the chooser's own part id, whether or not a family was read.
    fPopup->SetPartID(GetPartID());
}
