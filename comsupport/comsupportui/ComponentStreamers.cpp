// The component streamer, the registry of streamer factories, the class substitution
// table, and making components back from token text.
#include "comsupportui/ComponentStreamers.h"

#include <cstdint>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentIO2.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShTokenStream.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

struct TStreamerFactoryPair {
    uint32_t familyId;
    KRComponentStreamerFactory factory;
};

struct TClassSubstitution {
    uint32_t familyId;
    uint32_t classId;
    uint32_t replacement;
};

// A function-local static is built on the first call, so a factory can be registered from another
// file's static initialiser before this file's own statics are ready.
TKRValueArray<TStreamerFactoryPair>& Factories()
{
    static TKRValueArray<TStreamerFactoryPair> factories;
    return factories;
}

TKRValueArray<TClassSubstitution>& Substitutions()
{
    static TKRValueArray<TClassSubstitution> substitutions;
    return substitutions;
}

bool gAllowQuestions = true;

// The class id as the four characters it is written with.
TKRString15 ClassText(uint32_t classId)
{
    // The highest byte comes first: 0x63736967 becomes "csig", and the 0 ends the text.
    char text[5] = {static_cast<char>(classId >> 24), static_cast<char>(classId >> 16),
                    static_cast<char>(classId >> 8), static_cast<char>(classId), 0};
    return TKRString15(text);
}

bool SkipsAllMissing(TKRiostream& stream)
{
    // The presence of the entry is what counts; its value is not looked at.
    return stream.GetContextData(KRSkipAllMissingKey) != nullptr;
}

// The question about a class the program lacks: what the person answered, or "skip"
// when there is no dialog to ask with.
int32_t AskAboutMissingClass(uint32_t classId)
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KRMissingComponentDialogID, dialog);
    if (!dialog)
        return KRMissingComponentSkip;
    TKFDialogCloser closer(dialog.Get());
    if (TKFLeafPart* name = KFFindDialogPart(dialog.Get(), KRMissingComponentClassPart)) {
        const TKRString15 text = ClassText(classId);
        name->SetValue(static_cast<const TKRString*>(&text), KFValueTypeString, true, false);
    }
    int32_t result = 0;
    uint8_t skip = 0;
    // A true answer means skip this one, whatever the result; otherwise button 2 skips all later
    // ones and any other result abandons the read.
    if (KFRunDialogWithSkip(dialog.Get(), result, skip))
        return KRMissingComponentSkip;
    return result == KRMissingComponentSkipAllButton ? KRMissingComponentSkipAll
                                                     : KRMissingComponentAbandon;
}

// The component of the family, class and version, after the question about a class
// the program lacks and the family's fallback; none when nothing could be made.
void CreateForStream(TKRiostream& stream, uint32_t familyId, uint32_t classId, int32_t version,
                     TKRCountedPtr<IComponent>& out)
{
    out = nullptr;
    const uint32_t made = KRSubstituteComponentClass(familyId, classId);
    if (gShComponentServices)
        gShComponentServices->CreateComponentWithSubID(familyId, made, version, &out);
    if (out)
        return;
    if (!SkipsAllMissing(stream) && gAllowQuestions) {
        const int32_t answer = AskAboutMissingClass(made);
        // Code 0 marks a read given up on purpose and not a failure, so a catcher that turns
        // exceptions into codes must let it pass, as Answer in ComponentStreamService.cpp does.
        if (answer == KRMissingComponentAbandon)
            throw TKRException(KRNoErr);
        if (answer == KRMissingComponentSkipAll) {
            // Kept in the stream, so the choice holds for later components of this stream and not
            // for other files.
            const uint8_t yes = 1;
            stream.SetContextData(KRSkipAllMissingKey, &yes, sizeof yes);
        }
    }
    TComponentServer* server = KRGetComponentServer();
    if (!server)
        return;
    TKRCountedPtr<TComponent> fallback;
    // Unless the read was abandoned, the fallback is tried whether or not a question was asked.
    // Its class can differ from the stored one; KRMakeComponentFromStream checks for that before
    // reading the block.
    server->CreateDefaultInstance(fallback, familyId);
    if (fallback)
        out = static_cast<IComponent*>(fallback.Get());
}

// The token after the key: "{" (true) or another token, whose text is kept.
bool ReadOpensBlock(TKRiostream& stream, char* token)
{
    const KRErr read = KRReadRawToken(stream, token, false);
    if (read != KRNoErr)
        throw TKRException(read);
    return KRIsBeginBlock(token);
}

// A version is a whole number; any other token where it stands is malformed text.
int32_t ParseVersion(const char* token)
{
    const char* at = token;
    if (*at == '-')
        ++at;
    // Rejects a lone minus sign as well as empty text.
    if (*at == 0)
        throw TKRException(KRErrBadFormat);
    // Checking after each digit in 64 bits catches overflow before it can wrap: 2147483647 passes,
    // 2147483648 throws, and the lowest version accepted is -2147483647.
    int64_t value = 0;
    for (; *at; ++at) {
        if (*at < '0' || *at > '9')
            throw TKRException(KRErrBadFormat);
        value = value * 10 + (*at - '0');
        if (value > INT32_MAX)
            throw TKRException(KRErrBadFormat);
    }
    return static_cast<int32_t>(token[0] == '-' ? -value : value);
}

} // namespace

// ---- the component streamer

TComponentStreamer::TComponentStreamer()
    : fFamilyID(KRNoClassCode), fClassID(KRNoClassCode), fReserved(0)
{
}

TComponentStreamer::~TComponentStreamer() {}

TComponentStreamer* TComponentStreamer::Create() { return new TComponentStreamer; }

void TComponentStreamer::SetIDs(uint32_t familyId, uint32_t classId)
{
    fFamilyID = familyId;
    fClassID = classId;
}

void TComponentStreamer::SetTarget(IKRUnknown* component)
{
    // Cleared first, so a null component or an interface it lacks leaves no pointer to the
    // previous target.
    fComponent = nullptr;
    fComponentParameters = nullptr;
    if (component) {
        component->QueryInterface(IID_IComponent, &fComponent);
        component->QueryInterface(IID_IComponentParameters, &fComponentParameters);
    }
    // The base class reads and writes parameters through fParameters, so it gets the same
    // interface.
    fParameters = fComponentParameters.Get();
}

void TComponentStreamer::ReadBlock(TKRiostream& stream)
{
    // The opening brace must already be behind the stream; the callers here take it with
    // KRReadBeginBlock or ReadOpensBlock. The block's own closing brace is consumed as part of
    // this read.
    TComponentIOStreamBased::ReadAll(*this, stream);
}

void TComponentStreamer::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == KRInterfaceShownKey) {
        // The value is read even when nothing can take it, so the stream stands at the next key.
        const bool shown = KRReadTokenBool(stream);
        if (fComponentParameters)
            fComponentParameters->SetOption0(shown ? 1 : 0);
        return;
    }
    if (key == KRExtraDataKey) {
        TKRCountedPtr<IComponentExtraData> extra;
        if (fComponent)
            fComponent->QueryInterface(IID_IComponentExtraData, &extra);
        // A component without extra data still has to step over the stored value.
        if (!extra) {
            KRSkipTokenValue(stream);
            return;
        }
        TKRCountedPtr<IShTokenStream> adapter;
        ShMakeTokenStream(adapter, &stream, true);
        KRReadBeginBlock(stream);
        extra->ReadExtraData(adapter.Get(), KRComponentDataTokenCallback, this);
        return;
    }
    TComponentParameterStreamer::ReadToken(key, stream);
}

void TComponentStreamer::WriteBlock(TKRiostream& stream)
{
    const int32_t version = fComponent ? fComponent->GetClassVersion() : 1;
    // Version 1 is left out, and KRReadComponent assumes 1 when no version stands there. Version 3
    // gives the class key, then 3, then the brace.
    if (version == 1) {
        KRWriteBeginBlock(stream, fClassID, false);
    } else {
        KRRequireWritableKey(fClassID);
        KRWriteIndent(stream);
        KRWriteKey(stream, fClassID, true);
        stream.Write(" ", 1);
        stream.WriteLong(version);
        KRWriteAnonymousBeginBlock(stream);
    }
    WriteTokens(stream);
    KRWriteEndBlock(stream);
}

void TComponentStreamer::WriteTokens(TKRiostream& stream)
{
    TComponentParameterStreamer::WriteTokens(stream);
    TKRCountedPtr<IComponentExtraData> extra;
    if (fComponent)
        fComponent->QueryInterface(IID_IComponentExtraData, &extra);
    // A block of its own lets ReadToken skip the extra data as one value when the component cannot
    // take it.
    if (extra) {
        TKRCountedPtr<IShTokenStream> adapter;
        ShMakeTokenStream(adapter, &stream, true);
        KRWriteBeginBlock(stream, KRExtraDataKey, false);
        extra->WriteExtraData(adapter.Get());
        KRWriteEndBlock(stream);
    }
    if (fComponentParameters)
        KRWriteBoolToken(stream, KRInterfaceShownKey, fComponentParameters->GetOption0());
}

// ---- the registry and the substitution table

void KRAddComponentStreamerFactory(uint32_t familyId, KRComponentStreamerFactory factory)
{
    // A program started again registers the same pair again: it is kept once.
    const TKRValueArray<TStreamerFactoryPair>& factories = Factories();
    // A different factory for a family already listed is still appended, but the search takes the
    // first match, so the earlier one stays in use.
    for (uint32_t i = 0; i < factories.GetCount(); ++i)
        if (factories[i].familyId == familyId && factories[i].factory == factory)
            return;
    if (!Factories().Append(TStreamerFactoryPair{familyId, factory}))
        KR_THROW(KRErrOutOfMemory);
}

KRComponentStreamerFactory KRFindComponentStreamerFactory(uint32_t familyId)
{
    const TKRValueArray<TStreamerFactoryPair>& factories = Factories();
    for (uint32_t i = 0; i < factories.GetCount(); ++i)
        if (factories[i].familyId == familyId)
            return factories[i].factory;
    // A missing family throws and does not give null; CanStream in the stream service catches this
    // to answer false.
    throw TKRException(KRErrGeneric);
}

uint32_t KRSubstituteComponentClass(uint32_t familyId, uint32_t classId)
{
    const TKRValueArray<TClassSubstitution>& table = Substitutions();
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        if (table[i].familyId == familyId && table[i].classId == classId)
            return table[i].replacement;
    return classId;
}

bool KRAllowMissingComponentQuestions(bool allow)
{
    const bool before = gAllowQuestions;
    gAllowQuestions = allow;
    return before;
}

// ---- making and reading

TComponentStreamer* KRMakeComponentStreamer(IKRUnknown* object)
{
    if (!object)
        return nullptr;
    TKRCountedPtr<IComponent> component;
    object->QueryInterface(IID_IComponent, &component);
    // An object without IComponent goes on as family 0, which throws unless a factory is
    // registered for 0.
    const uint32_t familyId = component ? component->GetFamilyID() : 0;
    const uint32_t classId = component ? component->GetClassID() : 0;
    const KRComponentStreamerFactory factory = KRFindComponentStreamerFactory(familyId);
    TComponentStreamer* streamer = factory ? factory() : nullptr;
    if (!streamer)
        return nullptr;
    // The streamer is a plain pointer until it is returned, so it is deleted by hand if a call
    // throws.
    try {
        streamer->SetIDs(familyId, classId);
        streamer->SetTarget(object);
    } catch (...) {
        delete streamer;
        throw;
    }
    return streamer;
}

TPreferencesSettings* KRMakeComponentSettings(IKRUnknown* component)
{
    return KRMakeComponentStreamer(component);
}

KRErr KRReadComponentFromProvider(IKRUnknown* provider, IKRUnknown* component)
{
    TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component));
    TKRiostream* stream = nullptr;
    // Without a streamer or a raw stream nothing is read and the answer is still 0; read errors
    // leave as exceptions.
    if (streamer && provider &&
        provider->QueryInterface(IID_ShRawTokenStream, &stream) == KRNoErr && stream) {
        KRReadBeginBlock(*stream);
        streamer->ReadBlock(*stream);
    }
    return KRNoErr;
}

void KRReadComponentValue(TKRiostream& stream, TKRCountedPtr<IComponent>& out)
{
    out = nullptr;
    KRReadComponent(stream, KRReadTokenKey(stream), out);
}

void KRReadComponent(TKRiostream& stream, uint32_t familyId, TKRCountedPtr<IComponent>& out)
{
    out = nullptr;
    if (familyId == KRNoClassCode) {
        KRSkipTokenValue(stream);
        return;
    }
    KRReadBeginBlock(stream);
    const uint32_t classId = KRReadTokenKey(stream);
    char token[KRTokenBufferSize];
    int32_t version = 1;
    // After the class key comes either the brace, or a version and then the brace: a key followed
    // by 3 and "{" gives version 3, a key followed by "{" keeps 1. Any other token makes
    // ParseVersion throw.
    if (!ReadOpensBlock(stream, token)) {
        version = ParseVersion(token);
        KRReadBeginBlock(stream);
    }
    TKROwnedPtr<TComponentStreamer> streamer(
        KRMakeComponentFromStream(stream, familyId, classId, version));
    // The streamer goes away at the end of this function; out keeps the component alive by its own
    // reference.
    if (streamer)
        out = streamer->GetComponent();
    // Closes the outer block; the component's own closing brace was taken by ReadBlock or by the
    // skip.
    KRReadEndBlock(stream);
}

TComponentStreamer* KRMakeComponentFromStream(TKRiostream& stream, uint32_t familyId,
                                              uint32_t classId, int32_t version)
{
    // The caller has read the opening brace, so each normal return must have consumed the rest of
    // the block, or the next read starts in the wrong place.
    if (familyId == KRNoClassCode) {
        KRSkipTokenBlockRest(stream, true);
        return nullptr;
    }
    TKRCountedPtr<IComponent> component;
    CreateForStream(stream, familyId, classId, version, component);
    if (!component) {
        KRSkipTokenBlockRest(stream, true);
        return nullptr;
    }
    TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component.Get()));
    // A fallback or substituted class does not match the stored id. Its parameter keys could mean
    // something else, so the block is skipped and the component keeps the values it was made with.
    if (streamer && streamer->GetClassID() == classId)
        streamer->ReadBlock(stream);
    else
        KRSkipTokenBlockRest(stream, true);
    TKRCountedPtr<IComponentExtraData> extra;
    component->QueryInterface(IID_IComponentExtraData, &extra);
    if (extra)
        extra->SetStreamContext(&stream);
    TKRCountedPtr<IComponentParameters> parameters;
    component->QueryInterface(IID_IComponentParameters, &parameters);
    // One notice after the whole block, since reading stores the parameters with SetValue and
    // gives none.
    if (parameters)
        parameters->Notify(true, false);
    // Emptying the owner's cell keeps it from deleting the streamer, which now belongs to the
    // caller.
    TComponentStreamer* answer = streamer.Get();
    *streamer.GetCell() = nullptr;
    return answer;
}
