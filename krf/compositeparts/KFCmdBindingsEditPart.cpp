/*
 * Lets the user change command shortcuts on a working copy of the bindings database. Choices
 * narrow from context to group to binding, and each change refills whatever lies below it. A newly
 * typed key is checked against other bindings, and the clashes are both shown and remembered in
 * fConflicts. Assigning takes the key away from those bindings and gives it to the selected one.
 * Nothing is applied from the copy until the apply message arrives. The children are held only
 * between a successful ReadSubParts and ReleaseChildren, and fActive tells the message handler
 * which state holds.
 */
#include "compositeparts/KFCmdBindingsEditPart.h"

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFPartGlobals.h"

namespace {

// The children, by part ID.
enum : uint32_t {
    kOldKeyID = KFCode("oldc"),
    kNewKeyID = KFCode("newc"),
    kDuplicate1ID = KFCode("dup1"),
    kDuplicate2ID = KFCode("dup2"),
    kStickyShiftID = KFCode("StkS"),
    kContextsID = KFCode("ctxt"),
    kGroupsID = KFCode("catg"),
    kListID = KFCode("List"),
    kAssignID = KFCode("asgn"),
};

// A binding without a name is listed so.
constexpr const char* kUnnamedBinding = "????";
// Below this a key is no shortcut.
constexpr int16_t kFirstShortcutKey = 32;

// Each caller passes its own line constant, so the error tells which check failed.
void Raise(int32_t line) { KRThrow(KRErrBadParameter, KFCmdBindingsEditPartSourcePath, line); }

// Turns a list selection into an item, or null when nothing fits: with three items, -1 and 3 both
// give null. Testing for a negative index first keeps the cast to unsigned meaningful.
template <class T> T* ItemAt(const TKRArray<T*>& items, int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= items.GetCount())
        return nullptr;
    return items[static_cast<uint32_t>(index)];
}

} // namespace

const char TKFCmdBindingsEditPart::kClassName[] = "TKFCmdBindingsEditPart";

TKFCmdBindingsEditPart::TKFCmdBindingsEditPart() : fMainContext(nullptr), fActive(0) {}

void TKFCmdBindingsEditPart::Create(TKRCountedPtr<TKFCmdBindingsEditPart>& out)
{
    TKRCountedPtrOut<TKFCmdBindingsEditPart>(&out).AdoptNew(new TKFCmdBindingsEditPart);
}

TKFCmdBindingsEditPart::~TKFCmdBindingsEditPart() = default;

const char* TKFCmdBindingsEditPart::GetClassName() { return kClassName; }

// ---- set-up and release

void TKFCmdBindingsEditPart::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    // The state is cleared before the early returns below, so a page without a database or without
    // contexts stays inactive and its messages pass straight to the base.
    fActive = 0;
    fConflicts.SetCount(0);
    fMainContext = nullptr;
    TKRCommandBindingsDB* database = KRGetCommandBindingsDB();
    if (!database)
        return;
    // The new copy is owned locally until it is known to have contexts; returning early destroys
    // it and does not replace fCopy.
    std::unique_ptr<TKRCommandBindingAliasSet> copy(new TKRCommandBindingAliasSet);
    copy->Build(database);
    if (copy->contexts.GetCount() == 0)
        return;
    fCopy = std::move(copy);
    // This pointer leads into fCopy and must be looked up again whenever the copy is replaced.
    fMainContext = fCopy->FindContext(KFMainBindingContext);

    TKRArray<TKFSubPartQuery> table;
    // Each entry pairs a part ID with the interface wanted and the member that receives it. The
    // interface must match the member's type, as the address goes through an untyped slot.
    const TKFSubPartQuery entries[] = {
        {static_cast<int32_t>(kOldKeyID), &g_KFPartInterfaceID, 1, &fOldKey},
        {static_cast<int32_t>(kNewKeyID), &g_KFCmdEditTextPartInterfaceID, 1, &fNewKey},
        {static_cast<int32_t>(kContextsID), &g_KFTextPopupPartInterfaceID, 1, &fContexts},
        {static_cast<int32_t>(kGroupsID), &g_KFTextPopupPartInterfaceID, 1, &fGroups},
        {static_cast<int32_t>(kListID), &g_KFListPartInterfaceID, 1, &fList},
        {static_cast<int32_t>(kDuplicate1ID), &g_KFPartInterfaceID, 1, &fDuplicate1},
        {static_cast<int32_t>(kDuplicate2ID), &g_KFPartInterfaceID, 1, &fDuplicate2},
        {static_cast<int32_t>(kStickyShiftID), &g_KFPartInterfaceID, 1, &fStickyShift},
    };
    for (const TKFSubPartQuery& entry : entries)
        if (!table.Append(entry))
            KR_THROW(KRErrOutOfMemory);
    try {
        QuerySubPartInterfaces(table);
    } catch (...) {
        // A page that lacks a child holds none of the others either.
        ReleaseChildren();
        throw;
    }
    // Set only once all the children in the table have been obtained, since the message handler
    // uses them without testing for null.
    fActive = 1;
    // The order matters: groups need the chosen context, the list needs the chosen group, and the
    // key fields need the selected row.
    FillContexts();
    FillGroups();
    FillBindings();
    ShowSelectedBinding();
}

void TKFCmdBindingsEditPart::ReleaseChildren()
{
    // Going inactive comes first, so a message that arrives while the children are let go does not
    // reach a member that is already null.
    fActive = 0;
    fConflicts.SetCount(0);
    fOldKey = nullptr;
    fNewKey = nullptr;
    fDuplicate1 = nullptr;
    fDuplicate2 = nullptr;
    fStickyShift = nullptr;
    fContexts = nullptr;
    fGroups = nullptr;
    fList = nullptr;
}

void TKFCmdBindingsEditPart::Disconnect()
{
    TKFNodePart::Disconnect();
    ReleaseChildren();
}

// ---- messages

uint8_t TKFCmdBindingsEditPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // While the editor is active the copy and its children exist, which is why the cases below use
    // them unchecked.
    if (sender && fActive) {
        if (code == KFPartMessageApplyPreferences) {
            // Edits reach the database through this call alone; until then they live in the copy.
            fCopy->Apply();
            return 1;
        }
        if (code == KFPartMessageValueChanged) {
            // The children may let the editor go while it handles them.
            TKRCountedPtr<TKFCmdBindingsEditPart> keep(this);
            // A new context refills groups and bindings, a new group only the bindings, and a new
            // row only the key fields.
            switch (sender->GetTag()) {
            case kContextsID:
                FillGroups();
                FillBindings();
                ShowSelectedBinding();
                break;
            case kGroupsID:
                FillBindings();
                ShowSelectedBinding();
                break;
            case kListID:
                ShowSelectedBinding();
                break;
            case kNewKeyID:
                // The remembered conflicts are renewed at each change of the captured key, and a
                // later assignment relies on them.
                FindConflicts(fNewKey->GetCapturedKey());
                break;
            case kAssignID:
                AssignKey();
                break;
            default:
                break;
            }
        }
    }
    // Changes of value go on to the node part even after they were handled here; only the apply
    // message stops above.
    return TKFNodePart::HandleMessage(code, sender, data);
}

// ---- filling

void TKFCmdBindingsEditPart::FillContexts()
{
    fContexts->RemoveAllItems();
    // Items are added in array order because GetChosenContext uses the popup's selection as an
    // index into the same array.
    for (uint32_t i = 0; i < fCopy->contexts.GetCount(); ++i)
        fContexts->AppendItem(fCopy->contexts[i]->name);
    if (fCopy->contexts.GetCount() != 0)
        fContexts->SetSelectedItem(0, false);
}

void TKFCmdBindingsEditPart::FillGroups()
{
    TKRCommandBindingContext* context = GetChosenContext();
    // A group list makes no sense without a context, so this raises instead of leaving the old
    // groups on show.
    if (!context)
        Raise(KFCmdBindingsLineFillGroups);
    fGroups->RemoveAllItems();
    for (uint32_t i = 0; i < context->groups.GetCount(); ++i)
        if (context->groups[i])
            fGroups->AppendItem(context->groups[i]->name);
    if (context->groups.GetCount() != 0)
        fGroups->SetSelectedItem(0, false);
}

void TKFCmdBindingsEditPart::FillBindings()
{
    if (!GetChosenContext())
        Raise(KFCmdBindingsLineFillBindingsContext);
    TKRCommandBindingGroup* group = GetChosenGroup();
    if (!group)
        Raise(KFCmdBindingsLineFillBindingsGroup);
    TKRClassArray<TKRDynamicString> names;
    for (uint32_t i = 0; i < group->bindings.GetCount(); ++i) {
        const TKRCommandBinding* binding = group->bindings[i];
        // A missing or unnamed binding still gets a row. Leaving it out would shift later rows,
        // and row 4 would no longer mean bindings[4].
        const bool named = binding && binding->name.GetByteLength() != 0;
        if (!names.Append(named ? binding->name : TKRDynamicString(kUnnamedBinding)))
            KR_THROW(KRErrOutOfMemory);
    }
    fList->RemoveCells(0, -1, true);
    fList->SetNames(names);
    const int32_t first = 0;
    // The first row is selected with notify off, so callers follow up with ShowSelectedBinding
    // themselves.
    fList->GetPart()->SetValue(&first, KFValueTypeInt32, true, false);
}

// ---- choices

TKRCommandBindingContext* TKFCmdBindingsEditPart::GetChosenContext()
{
    // Answers null rather than raising, so each caller can report the missing context under its
    // own line.
    if (!fCopy || !fContexts)
        return nullptr;
    return ItemAt<TKRCommandBindingContextAlias>(fCopy->contexts, fContexts->GetSelectedItem());
}

TKRCommandBindingGroup* TKFCmdBindingsEditPart::GetChosenGroup()
{
    TKRCommandBindingContext* context = GetChosenContext();
    if (!context)
        Raise(KFCmdBindingsLineNoContextForGroup);
    return ItemAt<TKRCommandBindingGroup>(context->groups, fGroups->GetSelectedItem());
}

TKRCommandBinding* TKFCmdBindingsEditPart::GetSelectedBinding()
{
    TKRCommandBindingGroup* group = GetChosenGroup();
    if (!group)
        Raise(KFCmdBindingsLineNoGroupForBinding);
    // The row starts at -1, so a list that writes no selection yields null, as an empty group
    // does.
    int32_t row = -1;
    fList->GetPart()->GetValue(&row, KFValueTypeInt32);
    return ItemAt<TKRCommandBinding>(group->bindings, row);
}

// ---- showing and conflicts

void TKFCmdBindingsEditPart::ShowText(IKFPart* part, const TKRString& text)
{
    part->SetValue(&text, KFValueTypeString, true, false);
}

void TKFCmdBindingsEditPart::ShowSelectedBinding()
{
    TKRCommandBinding* binding = GetSelectedBinding();
    // With no row selected the fields keep what they show.
    if (!binding)
        return;
    // A binding without a key shows nothing rather than a stray character.
    TKRDynamicString text;
    if (binding->key != 0)
        KFBuildBindingKeyText(text, *binding);
    ShowText(fOldKey, text);
    const uint8_t sticky = binding->shiftOptional;
    fStickyShift->SetValue(&sticky, KFValueTypeBool, true, false);
    // The captured key is dropped, so a key typed for the previous binding cannot be assigned to
    // this one.
    fNewKey->ClearKey(binding->shiftOptional);
    // Run last, this replaces the conflicts of the earlier key with those of the binding's own.
    FindConflicts(*binding);
}

void TKFCmdBindingsEditPart::Describe(TKRString& text, const TKRCommandBinding& binding,
                                      const TKRCommandBindingContext& context,
                                      const TKRCommandBindingGroup& group)
{
    // A binding Save in group File of context Main reads as Save, a carriage return, then (Main,
    // File).
    text = binding.name;
    text.AppendChar(13);
    text.AppendChar('(');
    text.Append(context.name);
    text.Append(TKRDynamicString(", "));
    text.Append(group.name);
    text.AppendChar(')');
}

void TKFCmdBindingsEditPart::AddConflict(TKRCommandBinding* binding, TKRCommandBindingGroup* group)
{
    if (!fConflicts.Append(TConflict{binding, group}))
        KR_THROW(KRErrOutOfMemory);
}

void TKFCmdBindingsEditPart::FindConflicts(const TKRCommandBinding& key)
{
    // Old conflicts and their texts go before any early return; otherwise an assignment could
    // strip bindings that clash with a key no longer captured.
    fConflicts.SetCount(0);
    const TKRDynamicString empty;
    ShowText(fDuplicate1, empty);
    ShowText(fDuplicate2, empty);
    // Key 0, which stands for no key, and everything else below 32 cannot clash.
    if (key.key < kFirstShortcutKey)
        return;
    if (!fMainContext)
        Raise(KFCmdBindingsLineNoMainContext);
    TKRCommandBinding* selected = GetSelectedBinding();
    if (!selected)
        return;
    // The chosen context cannot be null here: GetSelectedBinding has already raised if it was.
    TKRCommandBindingContext* chosen = GetChosenContext();
    TKRDynamicString text;

    // In the chosen context: the first other binding of the key. The selected binding
    // may hold the key itself, so it is passed over rather than ending the search.
    for (uint32_t g = 0; g < chosen->groups.GetCount() && fConflicts.GetCount() == 0; ++g) {
        TKRCommandBindingGroup* group = chosen->groups[g];
        if (!group)
            continue;
        for (uint32_t b = 0; b < group->bindings.GetCount(); ++b) {
            TKRCommandBinding* binding = group->bindings[b];
            if (binding && binding != selected && binding->SameKeyAs(key)) {
                AddConflict(binding, group);
                Describe(text, *binding, *chosen, *group);
                ShowText(fDuplicate1, text);
                // This leaves only the inner loop; the count in the outer condition then ends the
                // search, so the chosen context adds at most one conflict.
                break;
            }
        }
    }

    TKRCommandBinding* found = nullptr;
    TKRCommandBindingGroup* group = nullptr;
    if (chosen != fMainContext) {
        // A sub-context's key collides with the application's.
        fMainContext->FindBindingForKey(key, found, group);
        if (found) {
            Describe(text, *found, *fMainContext, *group);
            // The count is read before the new conflict is added: with one clash already shown in
            // the first field this goes to the second, otherwise to the first.
            ShowText(fConflicts.GetCount() == 1 ? fDuplicate2 : fDuplicate1, text);
            AddConflict(found, group);
        }
        return;
    }
    // The application's key collides with every sub-context's; two sub-contexts never
    // meet.
    for (uint32_t c = 0; c < fCopy->contexts.GetCount(); ++c) {
        TKRCommandBindingContext* context = fCopy->contexts[c];
        if (!context || context == fMainContext)
            continue;
        context->FindBindingForKey(key, found, group);
        if (!found)
            continue;
        // Only two clashes can be shown, but all those found are kept. With three, the third has
        // no field, yet assigning the key clears it too.
        Describe(text, *found, *context, *group);
        if (fConflicts.GetCount() == 0)
            ShowText(fDuplicate1, text);
        else if (fConflicts.GetCount() == 1)
            ShowText(fDuplicate2, text);
        AddConflict(found, group);
    }
}

void TKFCmdBindingsEditPart::AssignKey()
{
    TKRCommandBinding* selected = GetSelectedBinding();
    if (!selected)
        return;
    // This is a reference into the key field, so the captured key must be used before
    // ShowSelectedBinding clears it.
    const TKRCommandBinding& captured = fNewKey->GetCapturedKey();
    // SetKey takes the name along with the key, so a copy is handed back to keep the binding's
    // name as it was.
    const TKRDynamicString name(selected->name);
    if (captured.key < kFirstShortcutKey) {
        // Nothing captured: the conflicts are those of the binding's own key, which no
        // one takes over, so only the binding loses it.
        fConflicts.SetCount(0);
        // Key 0 with no modifiers leaves the binding without a shortcut.
        selected->SetKey(0, 0, 0, 0, 0, name);
        ShowSelectedBinding();
        return;
    }
    // The other holders lose the key before the selected binding receives it, each keeping its own
    // name.
    for (uint32_t i = 0; i < fConflicts.GetCount(); ++i) {
        TKRCommandBinding* binding = fConflicts[i].binding;
        if (!binding)
            Raise(KFCmdBindingsLineEmptyConflict);
        const TKRDynamicString own(binding->name);
        binding->SetKey(0, 0, 0, 0, 0, own);
    }
    // The list is emptied once its bindings have been dealt with, so none of them can be cleared a
    // second time.
    fConflicts.SetCount(0);
    selected->SetKey(captured.shift, captured.shiftOptional, captured.control, captured.alt,
                     captured.key, name);
    // Showing the binding again displays its new key, empties the capture field and searches for
    // conflicts afresh.
    ShowSelectedBinding();
}
