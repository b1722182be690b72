// The multiple chooser: construction, the 'MuCh' tokens, the interface, the entries,
// the header, messages, keys and drops; and the form whose entries are single
// choosers.
#include "comsupportui/MultipleComponentChooser.h"

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentParameterData.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShUtilities.h"

// Edits an ordered list of components: a popup adds one by class, the remove button or a delete
// key takes out the selected ones, and drops insert or move them. Additions meet in
// InsertComponent, which wraps the component in an element from MakeElement and puts it in the
// list part; removals go through RemoveElement. Changes are reported upward by Send, and messages
// from the entries are folded into a few list messages. Setup chooses the family, empties the
// list, fills the menu and places the buttons, so it comes before any insertion; ReadSubParts
// calls it when a chooser is read.
const char TMultipleComponentChooser::kClassName[] = "TMultipleComponentChooser";
const char TMultiCompChooserWithSCC::kClassName[] = "TMultiCompChooserWithSCC";

namespace {

constexpr uint32_t kValueChanged = 5;
constexpr uint32_t kListValue = KRParameterComponents;
constexpr uint32_t kPopupDisplayOption = 17;
// A class's compact-header value, and its compact interface, is its 'CPUI' value 3.
constexpr int32_t kCompactHeaderValue = 3;
// Both places are for a title of no width. Setup starts again from these constants and moves
// copies right by the title's width, so repeated calls do not add up.
const TKRRect kAddRect(25, 2, 41, 16);
const TKRRect kRemoveRect(47, 2, 63, 16);
// The title: left-aligned, on one line, centred vertically.
constexpr uint32_t kTitleAlignLeft = 1;
constexpr uint32_t kTitleFlags = 4;

// The codes HandleMessage takes from entries and passes on in reduced form. 5105 and 5106, for
// example, are not among them and go to the collapsible part.
bool IsChooserMessage(uint32_t code)
{
    return (code >= 5100 && code <= 5104) || code == 5107 || code == 5108 || code == 5111 ||
           code == 5112 || code == 5117;
}

// Null when there is no component or no server, so callers test the result before they read class
// values from it.
TComponentClass* ClassOf(IComponentParameters* component)
{
    TComponentServer* server = KRGetComponentServer();
    return component && server
               ? server->FindClass(component->GetFamilyID(), component->GetClassID())
               : nullptr;
}

// A null element met while collecting is a broken list.
TComponentListPartElement* Required(TComponentListPartElement* element)
{
    if (!element)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    return element;
}

} // namespace

// Makes the popup and the list itself instead of reading them from a record, which is why both are
// marked as not persistent. The family is still 0 here, so the menu stays unfilled until Setup.
TMultipleComponentChooser::TMultipleComponentChooser()
    : fFamily(0), fMiniElements(0), fAddRect(kAddRect), fRemoveRect(kRemoveRect), fTree(0),
      fFitting(0)
{
    TPopupFamilyID::Create(fPopup);
    fPopup->SetBounds(TKRRect(0, 0, 16, 16), false, false);
    fPopup->SetPositionFlags(kPopupDisplayOption);
    fPopup->SetOfferNone(false);
    fPopup->SetPersistent(false);
    AddChild(fPopup.Get());
    TComponentListPart::Create(fList);
    fList->SetPersistent(false);
    fList->SetPosition(TKRPoint(0, 30), false, false);
    // The list is the collapsible part's content, so that the chooser sizes itself
    // round its header and the entries.
    SetContentPart(fList->AsPart());
    // The list refers back to this chooser for drops until Disconnect clears the link.
    fList->SetDropOwner(this);
}

TMultipleComponentChooser::~TMultipleComponentChooser()
{
    fList = nullptr;
    fPopup = nullptr;
}

void TMultipleComponentChooser::Create(TKRCountedPtr<TMultipleComponentChooser>& out)
{
    TKRCountedPtrOut<TMultipleComponentChooser>(&out).AdoptNew(new TMultipleComponentChooser);
}

KRErr TMultipleComponentChooser::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Only this one id is answered here; the others go to the collapsible part. The slot must be a
    // counted pointer to IMultipleComponentChooser, as its cell is filled through that type, and a
    // null slot is refused.
    if (id != IID_IMultipleComponentChooser)
        return TKFCollapsiblePart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IMultipleComponentChooser>(
        static_cast<TKRCountedPtr<IMultipleComponentChooser>*>(slot)->GetCell(), this);
    return KRNoErr;
}

// Counting is sent to the collapsible part, so references taken through the chooser interface and
// through the part share one count.
uint32_t TMultipleComponentChooser::AddRef() { return TKFCollapsiblePart::AddRef(); }

uint32_t TMultipleComponentChooser::Release() { return TKFCollapsiblePart::Release(); }

// ---- the interface

void TMultipleComponentChooser::Setup(const TMultipleChooserSettings& settings)
{
    fFamily = settings.family;
    RemoveAllComponents();
    // The menu is built again only for another family or when it has no items, so a repeated Setup
    // leaves it as it was.
    if (fPopup && (fPopup->GetFamily() != fFamily || fPopup->CountItems() == 0)) {
        fPopup->RemoveAllItems();
        fPopup->BuildFamilyMenu(fPopup->GetMenu(), fFamily, false, KRClassIdFilter());
    }
    // The two buttons stand right of the title as it is now.
    TKFCollapsiblePart::ComputeHeaderLayout();
    const TKRRect title = GetHeaderRect();
    // For a title 100 wide, the add button moves from x 25-41 to 125-141 and the remove button
    // from 47-63 to 147-163. The header rectangle then grows to take in both.
    const int32_t shift = title.right - title.left;
    fAddRect = kAddRect;
    fRemoveRect = kRemoveRect;
    fAddRect.Offset(shift, 0);
    fRemoveRect.Offset(shift, 0);
    TKRRect area = title;
    area.Union(fAddRect);
    area.Union(fRemoveRect);
    SetHeaderRect(area);
    // The entries start below the header as it is now.
    PlaceContentPart();
    if (fPopup)
        fPopup->SetBounds(fAddRect, false, false);
    TKRRect own;
    GetLocalBounds(own);
    // A part with less height than 16, the lower edge of the buttons, is raised to it; a taller
    // one keeps its height.
    const int32_t height = own.bottom - own.top > 16 ? own.bottom - own.top : 16;
    SetSize(TKRPoint(area.right - area.left, height), false, false);
}

// Rebuilds without Setup's test and leaves the entries alone, for use after a popup setting has
// changed. It passes the popup's own offer-none setting, where Setup passes false.
void TMultipleComponentChooser::RebuildMenu()
{
    fPopup->RemoveAllItems();
    fPopup->BuildFamilyMenu(fPopup->GetMenu(), fFamily, fPopup->GetOfferNone(), KRClassIdFilter());
}

// The step that decides what kind of entry the list holds; TMultiCompChooserWithSCC supplies its
// own. The component must not be null, since its name is read at once.
void TMultipleComponentChooser::MakeElement(TKRCountedPtr<TComponentListPartElement>& out,
                                            IComponentParameters* component)
{
    TComponentListPartElement::Create(out);
    TKRString255 name;
    component->GetName(name);
    out->SetTitle(name, false);
    out->SetComponent(component);
}

void TMultipleComponentChooser::EmptyHook() {}

// Puts a component into the list at an index; a null one is ignored. The element gets its owner
// list, collapse state and header style before it goes into the list, and its interface as content
// afterwards. With notify false nothing is sent, which lets SetComponents fill a whole list
// quietly.
void TMultipleComponentChooser::InsertComponent(IComponentParameters* component, int32_t index,
                                                bool notify)
{
    if (!component)
        return;
    TKRCountedPtr<TComponentUIPart> ui;
    TComponentUIPart::Create(ui);
    TKRCountedPtr<TComponentListPartElement> element;
    MakeElement(element, component);
    if (!element)
        KRThrow(KRErrOutOfMemory, KRComponentChooserSourceFile, __LINE__);
    // The interface part takes the interface's size: a part of no size shows none of
    // it when the entry opens.
    ui->SetComponent(element->ComponentAt(0), true, nullptr, true);
    element->SetOwnerList(fList->AsList());
    // The component's option 0 decides whether the entry starts open. ShowCompactInterface may
    // still open it below.
    element->SetCollapseState(
        component->GetOption0() ? KFCollapseStateExpanded : KFCollapseStateCollapsed, false);
    TComponentClass* record = ClassOf(component);
    const int32_t compact =
        record ? static_cast<int32_t>(record->GetUIValues()[kCompactHeaderValue]) : 0;
    // With mini elements the class value only chooses between two ruled styles; otherwise the
    // value itself is the header style, and 0 is used when no class is found.
    if (fMiniElements)
        element->SetHeaderStyle(compact ? KFHeaderStyleRuledBelow : KFHeaderStyleRuled);
    else
        element->SetHeaderStyle(compact);
    fList->InsertCollapsiblePart(element->AsCollapsible(), index);
    if (fMiniElements && compact && record)
        ShowCompactInterface(element.Get(), record, static_cast<int16_t>(compact));
    element->SetContentPart(ui->AsPart());
    if (notify)
        Send(KRChooserMessageComponentInserted);
}

// Gives an entry a second view of its component, placed in the header, while the full interface
// stays the content. The id names a 'Node' resource; when none can be loaded this throws, and by
// then the entry is already in the list.
void TMultipleComponentChooser::ShowCompactInterface(TComponentListPartElement* element,
                                                     TComponentClass* record, int16_t id)
{
    TKRCountedPtr<TKFLeafPart> tree;
    {
        // The class's own module file is searched first.
        TModuleResourceScope scope(record, record->GetModule());
        KFLoadPartFromResource(KFCode("Node"), id, &tree, false);
    }
    if (!tree)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<TComponentUIPart> compact;
    TComponentUIPart::Create(compact);
    compact->SetComponent(element->ComponentAt(0), true, tree->AsPart(), true);
    element->SetHeaderPart(compact->AsPart());
    element->SetCollapseState(KFCollapseStateExpanded, false);
}

int32_t TMultipleComponentChooser::CountElements()
{
    return fList ? fList->CountCollapsibleParts() : 0;
}

// Null for a missing list, for an index without a part, and for a part that is not a component
// element. CountElements counts that last kind too, so loops over the count must test the result.
TComponentListPartElement* TMultipleComponentChooser::ElementAt(int32_t index)
{
    IKFCollapsiblePart* part = fList ? fList->GetCollapsiblePart(index) : nullptr;
    return dynamic_cast<TComponentListPartElement*>(part ? TKFCollapsiblePart::FromInterface(part)
                                                         : nullptr);
}

// Finds the first entry with this component, or -1. An entry in multiple-value mode counts as
// holding null, whatever its first component is, so it is not found by that component.
int32_t TMultipleComponentChooser::IndexOfComponent(IComponentParameters* component)
{
    for (int32_t i = 0; i < CountElements(); ++i) {
        TComponentListPartElement* element = ElementAt(i);
        if (!element)
            continue;
        IComponentParameters* first =
            KRInMultipleValueMode(element) ? nullptr : element->ComponentAt(0);
        if (first == component)
            return i;
    }
    return -1;
}

// Takes an entry out without sending anything; callers report the change if it needs reporting.
void TMultipleComponentChooser::RemoveElement(TComponentListPartElement* element)
{
    // Held because the list may have the last reference, and the element is still used after it
    // leaves the list.
    TKRCountedPtr<TComponentListPartElement> keep(element);
    fList->RemoveCollapsiblePart(element->AsCollapsible());
    element->SetContentPart(nullptr);
    element->Close();
}

void TMultipleComponentChooser::RemoveSelectedComponents()
{
    // The selection is copied into an array first, so that removing entries does not disturb the
    // loop over it.
    TKRArray<IKFCollapsiblePart*> selected;
    fList->GetSelectedParts(selected);
    int removed = 0;
    for (uint32_t i = 0; i < selected.GetCount(); ++i) {
        auto* element = dynamic_cast<TComponentListPartElement*>(
            TKFCollapsiblePart::FromInterface(selected[i]));
        if (!element)
            continue;
        RemoveElement(element);
        ++removed;
    }
    // One message covers the whole selection, and none is sent when nothing was removed.
    if (removed)
        Send(KRChooserMessageComponentsRemoved);
}

void TMultipleComponentChooser::RemoveComponent(IComponentParameters* component)
{
    const int32_t index = IndexOfComponent(component);
    // The element is not null here, as IndexOfComponent passes over entries it cannot get.
    if (index >= 0)
        RemoveElement(ElementAt(index));
}

void TMultipleComponentChooser::RemoveAllComponents()
{
    while (CountElements() > 0) {
        TComponentListPartElement* element = ElementAt(0);
        if (!element) {
            // A part that is no component element is taken out by its index; skipping it would
            // leave the count above 0 and the loop without an end.
            fList->RemoveCollapsiblePartAt(0);
            continue;
        }
        RemoveElement(element);
    }
}

// Replaces the entries only when the new list differs in length, order or component. Setting A, B
// over A, B keeps the entries with their open or closed state; setting B, A removes both and
// inserts them again.
void TMultipleComponentChooser::SetComponents(const TComponentParametersArray& components)
{
    bool same = static_cast<int32_t>(components.GetCount()) == CountElements();
    for (int32_t i = 0; same && i < CountElements(); ++i) {
        TComponentListPartElement* element = ElementAt(i);
        same = element && element->ComponentAt(0) == components[static_cast<uint32_t>(i)];
    }
    if (same)
        return;
    RemoveAllComponents();
    // A null component makes no entry, so the place to insert at is the current count, not i.
    for (uint32_t i = 0; i < components.GetCount(); ++i)
        InsertComponent(components[i], CountElements(), false);
}

// Entries in multiple-value mode give null instead of being left out, so place i in the array
// still belongs to entry i.
void TMultipleComponentChooser::GetComponents(TComponentParametersArray* out)
{
    if (!out)
        return;
    out->Clear();
    for (int32_t i = 0; i < CountElements(); ++i) {
        TComponentListPartElement* element = Required(ElementAt(i));
        out->Append(KRInMultipleValueMode(element) ? nullptr : element->ComponentAt(0));
    }
}

// Unlike GetComponents, this asks each element through GetComponent and makes no exception for
// multiple-value mode. GetValue uses it for the list value.
void TMultipleComponentChooser::GetElementComponents(TComponentParametersArray* out)
{
    if (!out)
        return;
    out->Clear();
    for (int32_t i = 0; i < CountElements(); ++i) {
        TKRCountedPtr<IComponentParameters> copy;
        Required(ElementAt(i))->GetComponent(copy);
        out->Append(copy.Get());
    }
}

// Inserts a dropped component at a place counted before anything is removed. A move first takes
// the component out of this list, and a single inserted message reports the result.
void TMultipleComponentChooser::DropComponent(IComponentParameters* component, int32_t position,
                                              bool move)
{
    if (!component)
        return;
    // Held because RemoveComponent may let go of the last reference before the insertion.
    TKRCountedPtr<IComponentParameters> keep(component);
    if (move) {
        // Taking the component out shifts the entries after it: a place further down
        // moves up by one.
        const int32_t from = IndexOfComponent(component);
        // In A B C D, moving B from 1 to place 3 gives place 2: without B the list is A C D, and
        // inserting at 2 makes A C B D. Moving D to place 1 needs no change, and neither does a
        // component from elsewhere, whose index is -1.
        if (from >= 0 && from < position)
            --position;
        RemoveComponent(component);
    }
    InsertComponent(component, position, true);
}

// ---- values

void TMultipleComponentChooser::GetValue(void* value, uint32_t type)
{
    // The list value must point to a TComponentParametersArray; a null pointer or another type is
    // left to the collapsible part.
    if (type != kListValue || !value) {
        TKFCollapsiblePart::GetValue(value, type);
        return;
    }
    GetElementComponents(static_cast<TComponentParametersArray*>(value));
}

bool TMultipleComponentChooser::StoreValue(const void* value, uint32_t type)
{
    if (type != kListValue || !value)
        return TKFCollapsiblePart::StoreValue(value, type);
    SetComponents(*static_cast<const TComponentParametersArray*>(value));
    return false;
}

// ---- the header

void TMultipleComponentChooser::ComputeHeaderLayout()
{
    // The first layout gives the title its place; later ones keep Setup's rectangles.
    if (GetHeaderRect().right <= GetHeaderRect().left)
        TKFCollapsiblePart::ComputeHeaderLayout();
}

// Sizes the chooser to the union of header, popup and body. The base runs in nested calls as well;
// only the part that sets the size is guarded.
void TMultipleComponentChooser::SizeToFit()
{
    TKFCollapsiblePart::SizeToFit();
    // The size set here comes back through the layout of the children.
    if (fFitting)
        return;
    fFitting = 1;
    TKRRect all = GetHeaderRect();
    if (fPopup) {
        TKRRect popup;
        fPopup->GetBoundsInParent(popup);
        all.Union(popup);
    }
    all.Union(GetBodyRect());
    const TKRPoint size(KRChooserFilledWidth(this, all.right - all.left), all.bottom - all.top);
    TKRRect own;
    GetLocalBounds(own);
    // Setting the size only when it differs spares a further layout of the children.
    if (own.right - own.left != size.x || own.bottom - own.top != size.y)
        SetSize(size, false, true);
    fFitting = 0;
}

// The collapsible part draws first, and the title or the ruled lines, the button images and the
// split line go on top, so the order matters.
void TMultipleComponentChooser::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFCollapsiblePart::DrawContent(context, update);
    if (!context)
        return;
    if (!fMiniElements) {
        // The title again over what the header drew across it.
        TKRString255 title;
        GetTitle(title);
        TKRSaveFont saved(context);
        context->SetTextStyle(GetTitleStyle());
        context->SetTextColor(TextColor());
        context->DrawTextInRect(GetTitleRect(), title, kTitleAlignLeft, kTitleFlags);
    } else if (GetHeaderStyle() != KFHeaderStylePlain) {
        // A grey line at y 1 with a white one at y 2 below it; both run to x 1000 whatever the
        // width of the part.
        context->SetPenColor(TKRColorRGB16(0x8000, 0x8000, 0x8000));
        context->MoveTo(0, 1);
        context->LineTo(1000, 1);
        context->SetPenColor(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
        context->MoveTo(0, 2);
        context->LineTo(1000, 2);
    }
    if (gShUtilities) {
        // The two arrays run in parallel, image i belonging to rectangle i, and a button outside
        // the update area is not drawn.
        const TKRRect* rects[] = {&fAddRect, &fRemoveRect};
        const int16_t ids[] = {KRChooserAddImage, KRChooserRemoveImage};
        for (int i = 0; i < 2; ++i) {
            if (rects[i]->Intersects(update))
                gShUtilities->DrawUIImageByID(ids[i], context, *rects[i]);
        }
    }
    if (fMiniElements)
        DrawSplitLine(context, update);
}

void TMultipleComponentChooser::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                TKRPlatformEvent* event)
{
    // Only the remove button is handled here. The add button's rectangle is covered by the popup,
    // which Setup gave the same bounds.
    if (fRemoveRect.Contains(point)) {
        RemoveSelectedComponents();
        fList->Invalidate();
        Invalidate();
        result = TKFFlagPair(true, false);
        return;
    }
    TKFCollapsiblePart::HandleMouseDown(result, point, event);
}

bool TMultipleComponentChooser::HandleContextClick(const TKRPoint&, TKRPlatformEvent*)
{
    return false;
}

bool TMultipleComponentChooser::HandleCommandKey(TKRPlatformEvent* event)
{
    // 8 is backspace and 127 delete. The key counts as handled even when nothing was selected.
    if (event && (event->character == 8 || event->character == 127)) {
        RemoveSelectedComponents();
        return true;
    }
    return TKFCollapsiblePart::HandleCommandKey(event);
}

// ---- messages

void TMultipleComponentChooser::Send(uint32_t code) { KFPassMessageToNext(this, code, this, 0); }

// Turns messages from the popup and the entries into the chooser's own. A new choice in the popup
// adds a component at the end of the list; a value change from another sender is reported as a
// changed list.
uint8_t TMultipleComponentChooser::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == kValueChanged) {
        if (fPopup && sender == fPopup->AsResponder()) {
            TComponentClass* chosen = fPopup->SelectClass(fPopup->GetSelectedAction());
            if (chosen) {
                TKRCountedPtr<TComponent> made;
                chosen->CreateInstance(made, nullptr);
                // The instance is used only through its parameters interface, and a class that
                // offers none is an error. The counted pointer keeps the component alive until the
                // list has it.
                TKRCountedPtr<IComponentParameters> component;
                if (made)
                    made->QueryInterface(IID_IComponentParameters, &component);
                if (!component)
                    KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
                InsertComponent(component.Get(), CountElements(), true);
            } else {
                Send(KRChooserMessageListChanged);
            }
            return 1;
        }
        Send(KRChooserMessageListChanged);
        return 1;
    }
    // Messages this chooser sent itself are left to the base. Of the others, 5107, 5108 and 5112
    // become tracking, 5117 passes on unchanged, and the rest, such as 5100 or 5111, become a
    // changed list.
    if (IsChooserMessage(code) && sender != AsResponder()) {
        if (code == 5107 || code == 5108 || code == 5112)
            Send(KRChooserMessageListTracking);
        else if (code == 5117)
            Send(5117);
        else
            Send(KRChooserMessageListChanged);
        return 1;
    }
    return TKFCollapsiblePart::HandleMessage(code, sender, data);
}

// The popup is released but the list is kept, so code that may run later has to test fPopup before
// use.
void TMultipleComponentChooser::Disconnect()
{
    TKFCollapsiblePart::Disconnect();
    if (fList)
        fList->SetDropOwner(nullptr);
    fPopup = nullptr;
}

// ---- drops

void TMultipleComponentChooser::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                               TKFDropCandidate* candidate, uint32_t& flavor,
                                               TKRCountedPtr<TKFDropArea>* out, bool&)
{
    if (!out)
        return;
    *out = nullptr;
    if (!fList)
        return;
    // The point goes by way of root coordinates into the list's own, because FindInsertionPoint
    // works in those; CanAccept still gets the original point.
    TKRPoint inList = point;
    LocalToRootPoint(inList);
    fList->RootToLocalPoint(inList);
    int32_t position = 0;
    int32_t y = 0;
    fList->FindInsertionPoint(inList, position, y);
    TKRCountedPtr<TMultipleChooserDropArea> area;
    TKRCountedPtrOut<TMultipleChooserDropArea>(&area).AdoptNew(
        new TMultipleChooserDropArea(this, position));
    if (!area)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    // On refusal out stays null and flavor keeps its value; only an accepted drop changes flavor
    // to the family.
    if (!area->CanAccept(candidate, flavor, point))
        return;
    flavor = fFamily;
    *out = area.Get();
}

// The place is fixed when the area is made, so another place in the list means another area.
TMultipleChooserDropArea::TMultipleChooserDropArea(TMultipleComponentChooser* chooser,
                                                   int32_t position)
    : TKFDropArea(chooser), fChooser(chooser), fPosition(position)
{
}

bool TMultipleChooserDropArea::HasSameOwner(TKFDropArea* other)
{
    auto* area = dynamic_cast<TMultipleChooserDropArea*>(other);
    // The place is compared too: areas for places 1 and 2 of one chooser count as different.
    return area && area->fChooser == fChooser && area->fPosition == fPosition &&
           TKFDropArea::HasSameOwner(other);
}

bool TMultipleChooserDropArea::CanAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                         const TKRPoint& point)
{
    if (!candidate)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    // The family's own flavors are tried first, and the general test decides only when they do not
    // match.
    if (fChooser && KRFamilyAcceptsFlavors(fChooser->GetFamily(), flavors))
        return true;
    return TKFDropArea::CanAccept(candidate, flavor, point);
}

void TMultipleChooserDropArea::DropAreaAccept(TKFDropCandidate* candidate, uint32_t, bool move,
                                              const TKRPoint&)
{
    if (!candidate)
        KRThrow(KRErrBadParameter, KRComponentChooserSourceFile, __LINE__);
    TKRCountedPtr<IComponentParameters> component;
    // If no component comes out of the drag, DropComponent ignores the null and the list stays as
    // it is.
    TChooserDragItem::TakeComponent(candidate, move, component);
    if (fChooser)
        fChooser->DropComponent(component.Get(), fPosition, move);
}

// ---- the stream side

uint32_t TMultipleComponentChooser::GetSectionKey() { return KFCode("MuCh"); }

// Stores settings without building anything: the menu is filled in Setup, which ReadSubParts calls
// with the family read here.
void TMultipleComponentChooser::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Mini"):
        fMiniElements = KRReadTokenBool(stream);
        // Mini elements also make the header plain and the chooser not collapsible; a false value
        // leaves both settings alone.
        if (fMiniElements) {
            SetHeaderStyle(KFHeaderStylePlain);
            SetCollapsibleFlag(false);
        }
        return;
    case KFCode("MskE"):
        fPopup->SetExclusionMask(KRReadTokenULong(stream));
        return;
    case KFCode("MskI"):
        fPopup->SetInclusionMask(KRReadTokenULong(stream));
        return;
    case KFCode("Name"):
        SetTitle(KRReadTokenString(stream), true);
        return;
    case KFCode("Sort"):
        fPopup->SetGroupByName(KRReadTokenBool(stream));
        return;
    case KFCode("Subm"):
        fPopup->SetGroupsAsSubmenus(KRReadTokenBool(stream));
        return;
    case KFCode("Tree"):
        fTree = KRReadTokenBool(stream);
        return;
    case KFCode("fmly"):
        fFamily = KRReadTokenKey(stream);
        return;
    default:
        TKFCollapsiblePart::ReadToken(key, stream);
        return;
    }
}

void TMultipleComponentChooser::WriteTokens(TKRiostream& stream)
{
    TKFCollapsiblePart::WriteTokens(stream);
    // The family is written even when it is 0, unlike the settings below.
    KRWriteKeyToken(stream, KFCode("fmly"), fFamily);
    // What is read is written too, when it differs from its default.
    if (fMiniElements)
        KRWriteBoolToken(stream, KFCode("Mini"), true);
    if (fPopup->GetExclusionMask())
        KRWriteULongToken(stream, KFCode("MskE"), fPopup->GetExclusionMask());
    if (fPopup->GetInclusionMask())
        KRWriteULongToken(stream, KFCode("MskI"), fPopup->GetInclusionMask());
    if (fPopup->GetGroupByName())
        KRWriteBoolToken(stream, KFCode("Sort"), true);
    if (fPopup->GetGroupsAsSubmenus())
        KRWriteBoolToken(stream, KFCode("Subm"), true);
    if (fTree)
        KRWriteBoolToken(stream, KFCode("Tree"), true);
}

void TMultipleComponentChooser::ReadSubParts(TKRiostream& stream)
{
    TKFCollapsiblePart::ReadSubParts(stream);
    TMultipleChooserSettings settings;
    settings.family = fFamily;
    // Setup empties the list, so a chooser that was just read starts without entries.
    Setup(settings);
    TKRString255 title;
    GetTitle(title);
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* family = server ? server->FindFamily(fFamily) : nullptr;
    // An empty title is replaced by the family's name, provided the server knows the family.
    if (title.IsEmpty() && family)
        SetTitle(family->GetName(), true);
}

// ---- the form with single choosers

void TMultiCompChooserWithSCC::Create(TKRCountedPtr<TMultiCompChooserWithSCC>& out)
{
    TKRCountedPtrOut<TMultiCompChooserWithSCC>(&out).AdoptNew(new TMultiCompChooserWithSCC);
}

// Makes a single chooser as the entry, set up with this chooser's family, popup settings and
// header style, so that it looks and offers classes like its parent.
void TMultiCompChooserWithSCC::MakeElement(TKRCountedPtr<TComponentListPartElement>& out,
                                           IComponentParameters* component)
{
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString63(TSingleComponentChooser::kClassName), 0, &made, true);
    // The part is made by class name, so the cast checks that it really is a single chooser;
    // anything else throws.
    TKRCountedPtr<TSingleComponentChooser> chooser(
        dynamic_cast<TSingleComponentChooser*>(made.Get()));
    if (!chooser)
        KRThrow(KRErrOutOfMemory, KRComponentChooserSourceFile, __LINE__);
    chooser->GetPopup()->CopySettings(*GetPopup());
    chooser->SetHeaderStyle(GetHeaderStyle());
    chooser->SetMiniHeader(GetMiniElements());
    chooser->Setup(GetFamily(), false, false, component, true);
    // Entries refuse drops themselves, which leaves a drop over them to the list as a whole.
    chooser->SetRefuseDrops(true);
    chooser->SetSelectable(true);
    chooser->SetHeaderSelected(false);
    out = chooser.Get();
}
