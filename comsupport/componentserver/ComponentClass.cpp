/*
 * Keeps the record of one component class and makes components from it. CreateInstance has a
 * creation function build the component, then attaches an implementation from the class's module
 * or its built-in creator; a bare class needs none. Successful creations by the module are counted
 * as loads, which the record returns when it lets the module go. The parameter list and the
 * preview stream are read from resources on first request and then kept and owned by the record.
 * Clones share the module but read their own parameters and preview.
 */
#include "componentserver/ComponentClass.h"

#include <cstring>

#include "KRCriticalSectionLock.h"
#include "KRDynamicString.h"
#include "KRErrorAlert.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "KRStringUtils.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"

namespace {

const TKRString63 kHiddenProperties("Hidden");
// Shared by all class records and made by the first constructor, so GetClassSection answers null
// until a record has existed.
KRCriticalSection* gClassSection = nullptr;

// A parameter map holding either key is rejected as a whole by GetParameterList.
constexpr uint32_t kRefusedKeys[] = {0x69734578, 0x78646174}; // 'isEx', 'xdat'

TKRString15 KeyText(uint32_t key)
{
    // The high byte comes first, so 0x69734578 reads as "isEx"; the final 0 ends the C string.
    const char text[5] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key), 0};
    return TKRString15(text);
}

// Entry 1 of 'STR#' 2661 for the class and the key; the two alone when it cannot be read.
void ShowRefusedParameters(const TKRString& className, uint32_t key)
{
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, KRRefusedParametersStringList, 1) == KRNoErr) {
        KRReplaceParam(text, className, 0);
        KRReplaceParam(text, KeyText(key), 1);
    } else {
        text = className;
        text.Append(TKRDynamicString(" "));
        text.Append(KeyText(key));
    }
    KRShowErrorAlert(text);
}

} // namespace

KRCriticalSection* TComponentClass::GetClassSection() { return gClassSection; }

TComponentClass::TComponentClass()
    : fClassID(KRNoClassCode), fSecondCode(KRNoClassCode), fClassVersion(0x300000),
      fCreation(nullptr), fCreator(nullptr), fData(nullptr), fFamilyID(KRNoClassCode),
      fResourceID(-1), fReserved(0), fUIValues{0, 0, 0, 0}, fUIFlag(1),
      fPreferencesID(0), fFlagWords{0xFFFF, 0xFFFF, 0xFFFF}, fInterfaceIdentifier{{0, 0, 0, 0}},
      fClassIdentifier{{0, 0, 0, 0}}, fModule(nullptr), fLoadsHeld(0), fHidden(0),
      fParameters(nullptr), fPreviewRead(0), fPreview(nullptr), fPreviewBytes(nullptr)
{
    if (!gClassSection)
        gClassSection = KRNewCriticalSection();
}

TComponentClass::~TComponentClass()
{
    // Loads go back while fModule is still set, since ReleaseModuleLoads needs it.
    ReleaseModuleLoads();
    delete fParameters;
    // The stream reads from fPreviewBytes, so it goes before its buffer.
    delete fPreview;
    KRFree(fPreviewBytes);
    SetData(nullptr);
}

void TComponentClass::Clone(TKROwnedPtr<TComponentClass>& out)
{
    TComponentClass* copy = new TComponentClass;
    // The caller's pointer owns the copy from here on, so an exception in a later step does not
    // leak it.
    out = copy;
    copy->fClassID = fClassID;
    copy->fSecondCode = fSecondCode;
    copy->fName = fName;
    copy->fProperties = fProperties;
    copy->fDescription = fDescription;
    copy->fClassVersion = fClassVersion;
    copy->fCreation = fCreation;
    copy->fCreator = fCreator;
    // Its own bytes: the two records are freed apart.
    copy->fData = fData ? fData->Clone() : nullptr;
    copy->fFamilyID = fFamilyID;
    copy->fResourceID = fResourceID;
    copy->fReserved = fReserved;
    std::memcpy(copy->fUIValues, fUIValues, sizeof fUIValues);
    copy->fUIFlag = fUIFlag;
    copy->fPreferencesID = fPreferencesID;
    std::memcpy(copy->fFlagWords, fFlagWords, sizeof fFlagWords);
    copy->fInterfaceIdentifier = fInterfaceIdentifier;
    copy->fClassIdentifier = fClassIdentifier;
    // Takes a module reference for the copy. The load count stays 0, because loads made through
    // this record are returned by this record; parameters and preview also stay unread in the
    // copy.
    copy->SetModule(fModule);
    copy->fHidden = fHidden;
}

void TComponentClass::CreateInstance(TKRCountedPtr<TComponent>& out,
                                     KRComponentCreationFunction creation)
{
    TKRCountedPtrOut<TComponent> cell(&out);
    // A function passed by the caller takes precedence over the one in the record.
    const KRComponentCreationFunction make = creation ? creation : fCreation;
    if (make)
        make(out);
    // Reached empty when there is no creation function or when it made nothing.
    if (!out)
        KRThrow(KRErrBadParameter, KRComponentClassSourceFile, KRComponentClassLineNoComponent);
    TComponent* component = out.Get();
    const int32_t kind = GetKind();
    TKRCountedPtr<IKRUnknown> implementation;
    try {
        if (kind == KRComponentClassInModule) {
            MakeImplementation(static_cast<IComponent*>(component), implementation);
        } else if (kind == KRComponentClassBuiltIn) {
            TKRCountedPtr<IKRBuiltInImplementation> made;
            fCreator(fClassIdentifier, made);
            if (made) {
                made->SetOwnerComponent(static_cast<IComponent*>(component));
                implementation = made.Get();
            }
        }
    } catch (...) {
        // The caller must not be left holding a component whose implementation failed halfway.
        out = nullptr;
        throw;
    }
    // The component stores this pointer without a reference, so the record has to outlive it.
    component->SetClassRecord(this);
    if (IKRUnknown* adopted = implementation.Get()) {
        // SetImplementation takes over a reference while the local cell drops its own at the end,
        // so one more is needed.
        adopted->AddRef();
        component->SetImplementation(adopted);
    } else if (kind != KRComponentClassBare) {
        // A module or built-in class that yields no implementation gives an empty result rather
        // than an exception; callers have to test out.
        out = nullptr;
    }
}

void TComponentClass::ReleaseModuleLoads()
{
    if (!fModule)
        return;
    // One return for each counted creation: after three successful calls of MakeImplementation,
    // ReturnLoad runs three times. The module reference is dropped last, as the loop still calls
    // through it.
    for (; fLoadsHeld > 0; --fLoadsHeld)
        fModule->ReturnLoad();
    SetModule(nullptr);
}

void TComponentClass::GetSourceName(TKRString& name)
{
    // Cleared first, so a module without a file gives an empty name.
    name.SetCString("");
    if (!fModule) {
        KRGetIndexedStringCurrent(name, KRBuiltInSourceStringList, 1);
        return;
    }
    if (IKRFile* file = fModule->GetFile())
        file->GetName(name);
}

bool TComponentClass::IsAvailable() { return !fModule || fModule->IsAvailable(); }

// The first call reads the preview resource, so this is more than a flag test.
bool TComponentClass::HasXPVWData() { return GetXPVWStream() != nullptr; }

// The list stays the property of the record and is deleted with it. A class without a map gets an
// empty list, so callers need not test for null.
TParameterList* TComponentClass::GetParameterList()
{
    if (fParameters)
        return fParameters;
    TModuleResourceScope scope(this, nullptr);
    TKRCriticalSectionLock lock(gClassSection);
    TParameterList* list = KRLoadParameterMap(fResourceID);
    if (!list)
        list = new TParameterList;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        for (uint32_t refused : kRefusedKeys) {
            if ((*list)[i].key != refused)
                continue;
            // Nothing has been cached yet, so a later call loads the map, shows the alert and
            // raises again.
            delete list;
            ShowRefusedParameters(fName, refused);
            throw TKRException(KRErrGeneric);
        }
    }
    fParameters = list;
    return list;
}

TKRstrstream* TComponentClass::GetXPVWStream()
{
    // The flag, not the pointer, tells whether reading was done: a null fPreview with the flag set
    // means the class has no preview.
    if (fPreviewRead)
        return fPreview;
    TModuleResourceScope scope(this, nullptr);
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRComponentPreviewType, fResourceID, handle, true) == KRNoErr && handle) {
        TKRHeldResource held(handle);
        const uint32_t size = handle->GetSize();
        // A zero after the bytes: an empty stream over a buffer reads up to its first zero.
        uint8_t* bytes = static_cast<uint8_t*>(KRAllocate(size + 1));
        if (!bytes)
            KR_THROW(KRErrOutOfMemory);
        if (size > 0)
            std::memcpy(bytes, handle->GetData(), size);
        bytes[size] = 0;
        // Stored before the stream is built, so the destructor frees the buffer even if that
        // construction raises.
        fPreviewBytes = bytes;
        fPreview =
            new TKRstrstreamFromBuffer(bytes, static_cast<int32_t>(size), KRTranscoderUTF8, 1);
    }
    // Set for a missing resource too, which saves a repeated search; an allocation failure leaves
    // it 0, so the next call tries again.
    fPreviewRead = 1;
    return fPreview;
}

int32_t TComponentClass::GetKind() const
{
    // A module outranks a creator when both are set.
    if (fModule)
        return KRComponentClassInModule;
    return fCreator ? KRComponentClassBuiltIn : KRComponentClassBare;
}

void TComponentClass::SetProperties(const TKRString& properties)
{
    fProperties = properties;
    // The whole text has to match; a longer text that merely contains the word leaves the class
    // visible.
    fHidden = fProperties == kHiddenProperties ? 1 : 0;
}

// Takes over the caller's reference and releases the previous handle, unless the same one is set
// again. Null just lets go of the old data, as the destructor does.
void TComponentClass::SetData(TKRResourceHandle* data)
{
    TKRResourceHandle* old = fData;
    fData = data;
    if (old && old != data)
        old->Release();
}

void TComponentClass::SetUIInfo(const TComponentUIInfo& info)
{
    std::memcpy(fUIValues, info.values, sizeof fUIValues);
    fUIFlag = info.flag;
}

void TComponentClass::SetInfo(const TComponentInfo& info)
{
    fPreferencesID = info.preferencesId;
    std::memcpy(fFlagWords, info.flags, sizeof fFlagWords);
}

void TComponentClass::SetIdentifiers(const TComponentIdentifiers& ids)
{
    // The module is asked for this interface; the class identifier below selects what the module
    // or the built-in creator makes.
    fInterfaceIdentifier = ids.interfaceId;
    fClassIdentifier = ids.classId;
}

void TComponentClass::SetModule(TComponentModule* module) { KRAssignCountedRef(&fModule, module); }

// Serves module classes only: without a module it makes nothing, and CreateInstance calls a
// built-in creator itself. The outer object is passed on so that the new implementation can be
// aggregated into it.
void TComponentClass::MakeImplementation(IKRUnknown* outer, TKRCountedPtr<IKRUnknown>& out)
{
    TKRCountedPtrOut<IKRUnknown> cell(&out);
    if (!fModule)
        return;
    const KRErr status =
        fModule->CreateInstance(fClassIdentifier, outer, fInterfaceIdentifier, &out);
    // A negative status is a failure. Only a success that also delivered an object counts as a
    // load for ReleaseModuleLoads to return.
    if (status >= 0 && out)
        ++fLoadsHeld;
    if (!out)
        return;
    TKRCountedPtr<IComponentModuleClient> client;
    out->QueryInterface(IID_IComponentModuleClient, &client);
    // The path goes only to implementations that offer the client interface, and only when the
    // module has a file.
    if (client && fModule->GetFile()) {
        TKRDynamicString path;
        fModule->GetFile()->GetPathName(path);
        client->SetModulePath(path.GetCString());
    }
}
