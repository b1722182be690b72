/*
 * Streams the key bindings that a component's implementation provides, as nested blocks for
 * contexts, groups and single bindings. The component finds the provider when its implementation
 * is set, and the streamer reaches the binding table through the component's interface. Reading
 * changes only bindings that already exist in the table: each id token selects an entry, later
 * tokens apply to it, and unknown ids are read past. The id therefore has to come first in its
 * block, which is the order the writer keeps.
 */
#include "comsupportui/PrefsComponent.h"

#include "KRException.h"
#include "KRFixedString.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ComponentPreferences.h"

// ---- the component

TPrefsComponent::TPrefsComponent() : fProvider(nullptr) {}

void TPrefsComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new TPrefsComponent);
}

KRErr TPrefsComponent::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IKeyBindingsPrefs)
        return KRAnswerInterface<IKeyBindingsPrefs>(slot, this);
    return TDataComponent::QueryInterface(id, slot);
}

void TPrefsComponent::SetImplementation(IKRUnknown* implementation)
{
    TDataComponent::SetImplementation(implementation);
    // Cleared first, so a null implementation, or one that does not answer the provider interface,
    // leaves no provider from before. GetBindings then gives null.
    fProvider = nullptr;
    IKRUnknown* held = GetImplementation();
    if (!held)
        return;
    TKRCountedPtr<IKeyBindingsProvider> provider;
    if (held->QueryInterface(IID_IKeyBindingsProvider, &provider) == KRNoErr && provider)
        fProvider = provider.Get();
}

IKRUnknown* TPrefsComponent::GetParameters() { return AsParameters(); }

TKRCommandBindingContextList* TPrefsComponent::GetBindings()
{
    return fProvider ? fProvider->GetBindings() : nullptr;
}

// ---- the streamer

TComponentStreamer* TPrefsComponentStreamer::Create() { return new TPrefsComponentStreamer; }

void TPrefsComponentStreamer::SetTarget(IKRUnknown* component)
{
    TComponentStreamer::SetTarget(component);
    fPrefs = nullptr;
    if (component)
        component->QueryInterface(IID_IKeyBindingsPrefs, &fPrefs);
    // A null component ends here as well. The base has already taken the target by the time this
    // throws.
    if (!fPrefs)
        KRThrow(KRErrBadParameter, KRPrefsComponentSourceFile, KRPrefsComponentLineNoBindings);
}

// Clears the reading position, so tokens of a later read cannot land in an entry selected by an
// earlier one.
KRErr TPrefsComponentStreamer::Reset()
{
    fTable = nullptr;
    fContext = nullptr;
    fGroup = nullptr;
    fBinding = nullptr;
    return KRNoErr;
}

void TPrefsComponentStreamer::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KRBindingsKey:
        // The table is fetched as its block opens, because the context ids inside are looked up in
        // it.
        fTable = fPrefs ? fPrefs->GetBindings() : nullptr;
        KRReadBeginBlock(stream);
        // The streamer hands itself over, so the nested tokens come back to this method; the
        // position between them is kept in the four fields.
        TComponentIOStreamBased::ReadAll(*this, stream);
        return;
    case KRBindingContextKey:
    case KRBindingGroupKey:
    case KRBindingKey:
        // Opening one of these blocks selects nothing. The selection changes only when the id or
        // command token inside is read.
        KRReadBeginBlock(stream);
        TComponentIOStreamBased::ReadAll(*this, stream);
        return;
    case KRBindingContextIdKey: {
        // The lower levels are cleared with each new context. Otherwise a binding token after an
        // unknown id would change an entry of the previous context.
        fGroup = nullptr;
        fBinding = nullptr;
        const uint32_t id = KRReadTokenKey(stream);
        // A context id with no table to look in is an error, unlike an id that the table does not
        // have, which is skipped.
        if (!fTable)
            KRThrow(KRErrBadParameter, KRPrefsComponentSourceFile, KRPrefsComponentLineNoTable);
        fContext = nullptr;
        // The first entry with the id wins and null slots are passed over. With no match the
        // context stays null, so the groups, bindings and values under it find nothing to change.
        for (uint32_t i = 0; i < fTable->GetCount(); ++i)
            if ((*fTable)[i] && (*fTable)[i]->id == id) {
                fContext = (*fTable)[i];
                break;
            }
        return;
    }
    case KRBindingGroupIdKey: {
        fBinding = nullptr;
        const uint32_t id = KRReadTokenKey(stream);
        fGroup = fContext ? fContext->FindGroup(id) : nullptr;
        return;
    }
    case KRBindingCommandKey: {
        const int32_t command = KRReadTokenLong(stream);
        fBinding = fGroup ? fGroup->FindBinding(command) : nullptr;
        return;
    }
    case KRBindingShiftKey:
    case KRBindingShiftOptionalKey:
    case KRBindingControlKey:
    case KRBindingAltKey: {
        // The value is read even when no binding is selected, so that the stream stands at the
        // next token.
        const uint8_t on = KRReadTokenBool(stream) ? 1 : 0;
        if (!fBinding)
            return;
        if (key == KRBindingShiftKey)
            fBinding->shift = on;
        else if (key == KRBindingShiftOptionalKey)
            fBinding->shiftOptional = on;
        else if (key == KRBindingControlKey)
            fBinding->control = on;
        else
            fBinding->alt = on;
        return;
    }
    case KRBindingCharKey: {
        const int16_t character = KRReadTokenShort(stream);
        if (fBinding)
            fBinding->key = character;
        return;
    }
    default:
        TComponentStreamer::ReadToken(key, stream);
        return;
    }
}

void TPrefsComponentStreamer::WriteTokens(TKRiostream& stream)
{
    TComponentStreamer::WriteTokens(stream);
    TKRCommandBindingContextList* table = fPrefs ? fPrefs->GetBindings() : nullptr;
    // Without a provider the table is null, and the base's tokens are all that is written.
    if (!table)
        return;
    KRWriteBeginBlock(stream, KRBindingsKey, false);
    for (uint32_t c = 0; c < table->GetCount(); ++c) {
        const TKRCommandBindingContext* context = (*table)[c];
        // Null entries are skipped before their block is opened, here and in the inner loops, so
        // each begin keeps its matching end.
        if (!context)
            continue;
        KRWriteBeginBlock(stream, KRBindingContextKey, false);
        // Written ahead of the groups, because the reader needs the context selected before it can
        // find a group in it. The group id and the command lead their blocks for the same reason.
        KRWriteKeyToken(stream, KRBindingContextIdKey, context->id);
        for (uint32_t g = 0; g < context->groups.GetCount(); ++g) {
            const TKRCommandBindingGroup* group = context->groups[g];
            if (!group)
                continue;
            KRWriteBeginBlock(stream, KRBindingGroupKey, false);
            KRWriteKeyToken(stream, KRBindingGroupIdKey, group->id);
            for (uint32_t b = 0; b < group->bindings.GetCount(); ++b) {
                const TKRCommandBinding* binding = group->bindings[b];
                if (!binding)
                    continue;
                KRWriteBeginBlock(stream, KRBindingKey, false);
                KRWriteLongToken(stream, KRBindingCommandKey, binding->command);
                KRWriteBoolToken(stream, KRBindingShiftKey, binding->shift != 0);
                KRWriteBoolToken(stream, KRBindingShiftOptionalKey, binding->shiftOptional != 0);
                KRWriteBoolToken(stream, KRBindingControlKey, binding->control != 0);
                KRWriteBoolToken(stream, KRBindingAltKey, binding->alt != 0);
                KRWriteShortToken(stream, KRBindingCharKey, binding->key);
                KRWriteEndBlock(stream);
            }
            KRWriteEndBlock(stream);
        }
        KRWriteEndBlock(stream);
    }
    KRWriteEndBlock(stream);
}

// ---- the family

void KRRegisterPrefsFamily()
{
    // Without a server the family is not registered, but the streamer factory still is. Both calls
    // use the same family code, which ties the streamer to the component.
    if (TComponentServer* server = KRGetComponentServer()) {
        const TKRString15 noName;
        server->RegisterFamily(noName, nullptr, KRPreferencesFamily, TPrefsComponent::Create,
                               KRNoClassCode, -1, 1, false);
    }
    KRAddComponentStreamerFactory(KRPreferencesFamily, TPrefsComponentStreamer::Create);
}
