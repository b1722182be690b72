/*
 * Keeps the registry of component families and their classes and makes components from it by
 * family and class id. Registration fills the families, and module classes also enter their module
 * in a list that the thread hooks walk to tell each module of threads starting and ending.
 * Creation goes from family to class record to instance, and an id without a record goes to
 * HandleMissingClass, where a mode that lasts between calls picks a default instance, none, or an
 * exception. Class lists and the shutdown notice read the same registry through the global server,
 * so they find nothing before KRCreateComponentServer or after KRDeleteComponentServer.
 */
#include "componentserver/ComponentServer.h"

#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"

int32_t g_ComponentServerScanMode = 0;

namespace {

TComponentServer* gServer = nullptr;

int16_t AnswerOne(const TKRString&, const TKRString&) { return 1; }
// Until a question is set, a missing class gets the answer 1, which makes no instance and lets the
// next missing class ask again.
KRMissingComponentQuestion gQuestion = AnswerOne;

void ServerThreadStarted()
{
    if (TComponentServer* server = gServer)
        server->ThreadStarted();
}

void ServerThreadEnded()
{
    if (TComponentServer* server = gServer)
        server->ThreadEnded();
}

// Turns a failed growth of an array into an out-of-memory exception.
void Grow(bool ok)
{
    if (!ok)
        KR_THROW(KRErrOutOfMemory);
}

TKRString15 CodeText(uint32_t code)
{
    // The highest byte comes first, so 0x72656769 gives "regi"; the fifth byte ends the text.
    const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return TKRString15(text);
}

} // namespace

KRMissingComponentQuestion KRSetMissingComponentQuestion(KRMissingComponentQuestion question)
{
    // The built-in answer is reported as null, and null installs it again, so a caller can hand
    // the returned value back later to restore what was set before.
    const KRMissingComponentQuestion before = gQuestion == AnswerOne ? nullptr : gQuestion;
    gQuestion = question ? question : AnswerOne;
    return before;
}

// ---- the global server

TComponentServer* KRCreateComponentServer()
{
    gServer = new TComponentServer;
    KRSetSystemThreadHooks(ServerThreadStarted, ServerThreadEnded);
    return gServer;
}

void KRDeleteComponentServer()
{
    if (!gServer)
        return;
    // The hooks go first, then the global pointer, and only then the object. A hook that still
    // runs finds no server once gServer is null, and code called while the families are deleted
    // cannot reach the half-destroyed server through KRGetComponentServer.
    KRSetSystemThreadHooks(nullptr, nullptr);
    TComponentServer* server = gServer;
    gServer = nullptr;
    delete server;
}

TComponentServer* KRGetComponentServer() { return gServer; }

// ---- the server

TComponentServer::TComponentServer()
    : fMissingClassMode(3), fRequirementWords{0, 0, 0}, fSubstitutions(nullptr),
      fRegisteredFile(nullptr)
{
}

TComponentServer::~TComponentServer()
{
    for (uint32_t i = 0; i < fFamilies.GetCount(); ++i)
        delete fFamilies[i];
    fFamilies.SetCount(0);
    if (fSubstitutions) {
        for (uint32_t i = 0; i < fSubstitutions->GetCount(); ++i)
            delete (*fSubstitutions)[i];
        delete fSubstitutions;
    }
}

TComponentFamily* TComponentServer::RegisterFamily(const TKRString& name,
                                                   const TKRString* secondText, uint32_t familyId,
                                                   KRComponentCreationFunction creation,
                                                   uint32_t defaultClassId, int16_t value,
                                                   uint8_t flag, bool group)
{
    TComponentFamily* family = group
                                   ? new TComponentFamilyGroup(familyId, name, secondText, creation,
                                                               defaultClassId, value, flag)
                                   : new TComponentFamily(familyId, name, secondText, creation,
                                                          defaultClassId, value, flag);
    // The array holds plain pointers, so a family it could not take has to be deleted here before
    // the exception leaves.
    if (!fFamilies.Append(family)) {
        delete family;
        KR_THROW(KRErrOutOfMemory);
    }
    return family;
}

TComponentFamily* TComponentServer::FindFamily(uint32_t familyId) const
{
    // The first match wins: of two families under one id, the one registered earlier is found.
    for (uint32_t i = 0; i < fFamilies.GetCount(); ++i)
        if (fFamilies[i]->GetFamilyID() == familyId)
            return fFamilies[i];
    return nullptr;
}

TComponentClass* TComponentServer::FindClass(uint32_t familyId, uint32_t classId) const
{
    TComponentFamily* family = FindFamily(familyId);
    return family ? family->FindClass(classId) : nullptr;
}

TComponentClass* TComponentServer::RegisterClass(const TCOMPRecord& record, TKRResourceHandle* data,
                                                 const TComponentIdentifiers& ids,
                                                 TComponentModule* module, int16_t resourceId,
                                                 const TComponentUIInfo* uiInfo,
                                                 const TComponentInfo* info)
{
    const uint32_t familyId = record.familyId;
    TComponentFamily* family = FindFamily(familyId);
    if (!family) {
        // A class whose family nobody registered is still kept, under a placeholder family without
        // a creation function and with default class id 0.
        RegisterFamily(TKRString63("Unknown family"), nullptr, familyId, nullptr, 0, -1, 1, false);
        family = FindFamily(familyId);
    }
    if (!family) {
        // This method answers for the caller's data handle, so it releases the handle before
        // throwing. On the normal path the handle passes to AddModuleClass.
        if (data)
            data->Release();
        KRThrow(KRErrBadParameter, KRComponentServerSourceFile, KRComponentServerLineUnknownFamily);
    }
    AddModule(module);
    return family->AddModuleClass(record, data, ids, module, resourceId, uiInfo, info);
}

void TComponentServer::CreateInstance(TKRCountedPtr<TComponent>& out, uint32_t familyId,
                                      uint32_t classId, KRComponentCreationFunction creation)
{
    // Empties out at once, so that each return without an instance leaves the caller with null
    // rather than an older component.
    TKRCountedPtrOut<TComponent> cell(&out);
    TComponentFamily* family = FindFamily(familyId);
    if (!family)
        return;
    if (TComponentClass* record = family->FindClass(classId)) {
        record->CreateInstance(out, creation);
        return;
    }
    if (fMissingClassMode != 0)
        HandleMissingClass(out, familyId, classId);
}

void TComponentServer::CreateInstanceInGroup(TKRCountedPtr<TComponent>& out, uint32_t familyId,
                                             uint32_t classId, int32_t memberVersion,
                                             KRComponentCreationFunction creation)
{
    TKRCountedPtrOut<TComponent> cell(&out);
    TComponentFamily* family = FindFamily(familyId);
    if (!family)
        return;
    // The lookup takes the version along with the id. When it finds no record, the class is
    // treated as missing, just as in CreateInstance.
    if (TComponentClass* record = family->FindClassVersion(classId, memberVersion)) {
        record->CreateInstance(out, creation);
        return;
    }
    if (fMissingClassMode != 0)
        HandleMissingClass(out, familyId, classId);
}

void TComponentServer::CreateDefaultInstance(TKRCountedPtr<TComponent>& out, uint32_t familyId)
{
    // Unlike CreateInstance, this leaves out as it was when the family is not registered.
    if (TComponentFamily* family = FindFamily(familyId))
        family->CreateDefaultInstance(out);
}

TComponentClass* TComponentServer::FindClassByIdentifier(const KRInterfaceId& classIdentifier) const
{
    for (uint32_t i = 0; i < fFamilies.GetCount(); ++i)
        if (TComponentClass* record = fFamilies[i]->FindClassByIdentifier(classIdentifier))
            return record;
    return nullptr;
}

void TComponentServer::CreateImplementation(TKRCountedPtr<IKRUnknown>& out, uint32_t familyId,
                                            uint32_t classId)
{
    TKRCountedPtrOut<IKRUnknown> cell(&out);
    // An unknown class just leaves out empty here; neither the question nor the default class
    // comes into play.
    if (TComponentClass* record = FindClass(familyId, classId))
        record->MakeImplementation(nullptr, out);
}

bool TComponentServer::IsSubstituted(uint32_t familyId, uint32_t classId) const
{
    if (!fSubstitutions)
        return false;
    for (uint32_t i = 0; i < fSubstitutions->GetCount(); ++i) {
        const TComponentClassPair* pair = (*fSubstitutions)[i];
        if (pair->familyId == familyId && pair->classId == classId)
            return true;
    }
    return false;
}

void TComponentServer::HandleMissingClass(TKRCountedPtr<TComponent>& out, uint32_t familyId,
                                          uint32_t classId)
{
    TKRCountedPtrOut<TComponent> cell(&out);
    TComponentFamily* family = FindFamily(familyId);
    if (!family)
        KRThrow(KRErrBadParameter, KRComponentServerSourceFile, KRComponentServerLineMissingFamily);
    const bool listed = IsSubstituted(familyId, classId);
    // Modes 2 and 4 are lasting answers and skip the question. In any other mode an unlisted class
    // asks, and the answer becomes the new mode: 1 makes nothing this time and asks again next
    // time, while 4 gives the default instance now and for later missing classes without asking.
    // An answer of 0 keeps later missing classes from reaching this method at all.
    if (fMissingClassMode != 2 && fMissingClassMode != 4) {
        if (listed) {
            family->CreateDefaultInstance(out);
            return;
        }
        fMissingClassMode = gQuestion(family->GetName(), CodeText(classId));
    }
    // A listed class gets the default instance even in mode 2, which otherwise makes nothing.
    if ((fMissingClassMode == 2 || fMissingClassMode == 4) && listed) {
        family->CreateDefaultInstance(out);
        return;
    }
    // Modes 3 and 4 both fall back to the default class; they differ only in that 3 asks again
    // next time. Modes 1 and 2 end in the default branch with out empty.
    switch (fMissingClassMode) {
    case 3:
    case 4:
        family->CreateDefaultInstance(out);
        break;
    case 5:
        throw TKRException(KRErrClassNotRegisteredNoFallback);
    default:
        break;
    }
}

void TComponentServer::CleanUpModules()
{
    for (uint32_t f = 0; f < fFamilies.GetCount(); ++f) {
        TComponentFamily* family = fFamilies[f];
        for (uint32_t l = 0; l < family->CountClassIdLists(); ++l) {
            const TComponentClassIdList* list = family->GetClassIdList(l);
            // Modules are reached through their class records, so a module with three records here
            // has its clean-up entry called three times.
            for (uint32_t r = 0; r < list->records.GetCount(); ++r)
                if (TComponentModule* module = list->records[r]->GetModule())
                    module->CallCleanUp();
        }
    }
}

void TComponentServer::ThreadStarted()
{
    TKRArray<TComponentModule*> modules;
    // Walks a copy, so that a module registered while an entry runs does not disturb the loop.
    modules = fModules;
    for (uint32_t i = 0; i < modules.GetCount(); ++i)
        modules[i]->CallThreadStarted();
}

void TComponentServer::ThreadEnded()
{
    TKRArray<TComponentModule*> modules;
    modules = fModules;
    for (uint32_t i = 0; i < modules.GetCount(); ++i)
        modules[i]->CallThreadEnded();
}

void TComponentServer::SetRequirementWords(uint16_t first, uint16_t second, uint16_t third)
{
    fRequirementWords[0] = first;
    fRequirementWords[1] = second;
    fRequirementWords[2] = third;
}

bool TComponentServer::MeetsRequirements(const TComponentInfo& info) const
{
    // The first word needs at least one bit in common, the other two need every required bit. With
    // required words 3, 5 and 0, flags 2, 7 and 0 pass, but 2, 4 and 0 fail because 4 lacks bit 1
    // of the 5. A first word of 0, the value the constructor sets, lets nothing pass.
    if ((info.flags[0] & fRequirementWords[0]) == 0)
        return false;
    if ((info.flags[1] & fRequirementWords[1]) != fRequirementWords[1])
        return false;
    return (info.flags[2] & fRequirementWords[2]) == fRequirementWords[2];
}

void TComponentServer::AddSubstitution(uint32_t familyId, uint32_t classId)
{
    if (!fSubstitutions)
        fSubstitutions = new TKRArray<TComponentClassPair*>;
    TComponentClassPair* pair = new TComponentClassPair{familyId, classId};
    if (!fSubstitutions->Append(pair)) {
        delete pair;
        KR_THROW(KRErrOutOfMemory);
    }
}

void TComponentServer::AddModule(TComponentModule* module)
{
    if (!module)
        return;
    // A module arrives once for each class registered from it but is entered once, so that its
    // thread entries run once per thread event. No reference is taken here.
    for (uint32_t i = 0; i < fModules.GetCount(); ++i)
        if (fModules[i] == module)
            return;
    Grow(fModules.Append(module));
}

// ---- the notice of family 'regi'

void KRNotifyRegiComponents()
{
    TComponentServer* server = KRGetComponentServer();
    if (!server)
        return;
    TComponentClassList classes(KRRegiFamily, false, false);
    while (TComponentClass* record = classes.Next()) {
        TKRCountedPtr<TComponent> component;
        server->CreateInstance(component, KRRegiFamily, record->GetClassID());
        if (!component)
            continue;
        // Declared before notification, so the class's resource file stays current through
        // ProgramEnding and until the notification reference is gone; the component itself is
        // released last.
        TModuleResourceScope scope(component.Get());
        TKRCountedPtr<IRegiNotification> notification;
        if (IKRUnknown* implementation = component->GetImplementation())
            implementation->QueryInterface(IID_IRegiNotification, &notification);
        if (notification)
            notification->ProgramEnding();
    }
}

// ---- class lists

TComponentClassList::TComponentClassList(uint32_t familyId, bool sorted, bool includeHidden)
    : fCursor(0)
{
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* family = server ? server->FindFamily(familyId) : nullptr;
    if (!family)
        return;
    TKRArray<TComponentFamily*> families;
    family->CollectFamilies(families, false);
    for (uint32_t f = 0; f < families.GetCount(); ++f) {
        TComponentFamily* member = families[f];
        // A group adds no classes of its own; they come from the other families collected.
        if (member->IsGroup())
            continue;
        for (uint32_t l = 0; l < member->CountClassIdLists(); ++l) {
            // One record stands for each class id, the one FindClass picks, even when the list
            // under that id holds several.
            TComponentClass* record = member->FindClass(member->GetClassIdList(l)->classId);
            if (!record || (record->IsHidden() && !includeHidden))
                continue;
            Add(record, sorted);
        }
    }
}

void TComponentClassList::Add(TComponentClass* record, bool sorted)
{
    if (sorted) {
        for (uint32_t i = 0; i < fRecords.GetCount(); ++i) {
            // Inserts before the first name that compares greater, so equal names keep their order
            // of arrival. Adding a second "Blur" to "Blur", "Glow" passes index 0, where the names
            // are equal, and inserts at 1.
            if (fRecords[i]->GetName().Compare(record->GetName()) > 0) {
                Grow(fRecords.InsertAt(i, record));
                return;
            }
        }
    }
    Grow(fRecords.Append(record));
}

TComponentClass* TComponentClassList::Next()
{
    // At the end the cursor stays put, so further calls keep answering null.
    return fCursor < fRecords.GetCount() ? fRecords[fCursor++] : nullptr;
}
