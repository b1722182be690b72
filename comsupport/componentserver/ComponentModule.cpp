/*
 * Loads a component module's library, calls its exported entries and makes implementations through
 * its class factories. CreateInstance takes the component critical section, loads the module, asks
 * the class-object entry for a factory and lets that factory make the object. The load count ties
 * these steps together: the first load opens the library and runs the init entries, and the last
 * one returned clears the entries and unloads it. TModuleResourceScope makes the resource file of
 * a class or module current and puts the earlier one back at its end. The critical section has to
 * be created before it can serialize anything.
 */
#include "componentserver/ComponentModule.h"

#include "KRCriticalSectionLock.h"
#include "KRDynamicString.h"
#include "KRErrorAlert.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRUnknownInterface.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ShUtilities.h"

namespace {

KRCriticalSection* gComponentSection = nullptr;

constexpr int32_t kNoResourceFile = -1;

// The module's resource file: its path with the extension "dat".
TKRCountedPtr<IKRFile> ResourceFileOf(IKRFile* module)
{
    // A second file object takes the new extension, so the module's own path stays as it is.
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || !module || file->SetFromFile(module) != KRNoErr ||
        file->SetExtension("dat") != KRNoErr)
        return TKRCountedPtr<IKRFile>();
    return file;
}

template <class Entry> Entry Lookup(TKRDll* library, const char* name)
{
    return reinterpret_cast<Entry>(library->GetFunction(TKRDynamicString(name)));
}

} // namespace

// ---- the component critical section

void KRCreateComponentCriticalSection()
{
    if (!gComponentSection)
        gComponentSection = KRNewCriticalSection();
}

void KRDeleteComponentCriticalSection()
{
    KRFreeCriticalSection(gComponentSection);
    // Null again, so that a later create makes a new section and the getter no longer hands out
    // the freed one.
    gComponentSection = nullptr;
}

KRCriticalSection* KRGetComponentCriticalSection() { return gComponentSection; }

// ---- the module

TComponentModule::TComponentModule(IKRFile* file, int32_t availability)
    : fGetClassObject(nullptr), fInit(nullptr), fInitWin(nullptr), fCleanUp(nullptr),
      fThreadStarted(nullptr), fThreadEnded(nullptr), fLoadCount(0), fAvailability(availability),
      fResourceFileNumber(kNoResourceFile), fResourceFile(nullptr)
{
    KRNewFile(&fFile);
    if (fFile && file)
        fFile->SetFromFile(file);
}

TComponentModule::~TComponentModule()
{
    // One load outstanding keeps the library: an implementation may still run in it.
    if (fLoadCount > 1) {
        fLoadCount = 0;
        FreeLibrary();
    }
    // The file is deleted only while its record number still leads to this same object. If it was
    // closed elsewhere, fResourceFile is a stale pointer and must not be deleted.
    if (fResourceFileNumber != kNoResourceFile && fResourceFile &&
        KRFindOpenRecordedFile(static_cast<uint32_t>(fResourceFileNumber)) == fResourceFile)
        delete fResourceFile;
    fResourceFile = nullptr;
}

KRErr TComponentModule::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentModule)
        return KRAnswerInterface<IComponentModule>(slot, this);
    // Both bases derive from IKRUnknown, so the cast has to pick one. Taking the counted side each
    // time gives the object a single identity pointer.
    if (id == IID_IUnknown)
        return KRAnswerInterface<IKRUnknown>(slot, static_cast<TKRCountedObject*>(this));
    return KRRefuseInterface(slot);
}

uint32_t TComponentModule::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TComponentModule::Release() { return TKRCountedObject::Release(); }

bool TComponentModule::IsLibraryOpen() const { return fLibrary && fLibrary->IsLoaded(); }

bool TComponentModule::OpenLibrary()
{
    TKRDynamicString path;
    if (fFile)
        fFile->GetPathName(path);
    if (!fLibrary)
        KRNewDll(fLibrary);
    if (fLibrary->LoadInErrorMode(path, KRDllSystemErrorMode) != 0 || !fLibrary->IsLoaded()) {
        TKRDynamicString text;
        if (fFile)
            fFile->GetName(text);
        text.Append(TKRDynamicString(" failed to load !"));
        KRShowErrorAlert(text);
        return false;
    }
    // A name the library does not export is no error here: each entry is tested for null before it
    // is called.
    fGetClassObject = Lookup<KRDllGetClassObjectEntry>(fLibrary, "KRDllGetClassObject");
    fInit = Lookup<KRDllInitEntry>(fLibrary, "KRDllInit");
    fInitWin = Lookup<KRDllInitWinEntry>(fLibrary, "KRDllInitWin");
    fCleanUp = Lookup<KRDllPlainEntry>(fLibrary, "KRDllCleanUp");
    fThreadStarted = Lookup<KRDllPlainEntry>(fLibrary, "KRDllInitExceptionTranslator");
    fThreadEnded = Lookup<KRDllPlainEntry>(fLibrary, "KRDllCleanUpExceptionTranslator");
    return true;
}

void TComponentModule::FreeLibrary()
{
    // Entries into a freed library must never be called: a clean-up at shutdown or a
    // thread's start would jump into unmapped code.
    fGetClassObject = nullptr;
    fInit = nullptr;
    fInitWin = nullptr;
    fCleanUp = nullptr;
    fThreadStarted = nullptr;
    fThreadEnded = nullptr;
    if (fLibrary)
        fLibrary->Unload();
}

void TComponentModule::CallInitEntries()
{
    // The host's utilities, or none before start-up made the host.
    if (fInit)
        fInit(gShUtilities ? static_cast<IKRUnknown*>(gShUtilities->AsUtilities()) : nullptr);
    if (fInitWin)
        fInitWin(KRGetProgramInstanceHandle(), KRGetMainFrameHandle());
}

bool TComponentModule::Load()
{
    // Only the step from 0 to 1 goes on to open the library and run the init entries.
    if (fLoadCount++ > 0)
        return true;
    const bool opened = OpenLibrary();
    if (!opened)
        return false;
    if (IsAvailable()) {
        TModuleResourceScope scope(this);
        CallInitEntries();
    } else {
        CallInitEntries();
    }
    return true;
}

void TComponentModule::Unload()
{
    // The clean-up entry runs on each Unload, not just the last, and before the count drops, while
    // the library is still mapped. With a count of 2 it runs and the library stays; with 1 it runs
    // and FreeLibrary follows.
    CallCleanUp();
    ReturnLoad();
}

void TComponentModule::ReturnLoad()
{
    if (--fLoadCount == 0)
        FreeLibrary();
}

KRErr TComponentModule::CreateInstance(const KRInterfaceId& classIdentifier, IKRUnknown* outer,
                                       const KRInterfaceId& interfaceId, void* slot)
{
    // Held until the return, so that two calls of CreateInstance cannot change the load count and
    // the entries under each other.
    TKRCriticalSectionLock lock(gComponentSection);
    KRErr result = KRNoErr;
    // Each call adds a load and does not give it back here, so the library stays mapped for the
    // code of the new object. ReturnLoad or Unload takes the load off again.
    if (Load() && fGetClassObject) {
        TKRCountedPtr<IKRClassFactory> factory;
        const KRErr status = fGetClassObject(classIdentifier, IID_IClassFactory, &factory);
        // Negative values are failures. A status of 0 or more without a factory leaves the result
        // at KRNoErr and the slot unfilled, so a caller has to look at the slot as well.
        if (status < 0)
            result = status;
        else if (factory)
            result = factory->CreateInstance(outer, interfaceId, slot);
    }
    return result;
}

bool TComponentModule::IsAvailable()
{
    // The disk is asked only in the unknown state. The answer then sticks, so a resource file that
    // appears later goes unnoticed.
    if (fAvailability == KRModuleAvailabilityUnknown) {
        TKRCountedPtr<IKRFile> file = ResourceFileOf(fFile);
        fAvailability = file && file->Exists() ? KRModuleAvailable : KRModuleUnavailable;
    }
    return fAvailability == KRModuleAvailable;
}

TKRResourceFile* TComponentModule::OpenResourceFile()
{
    if (!IsAvailable())
        return nullptr;
    if (fResourceFileNumber != kNoResourceFile) {
        // The number is looked up afresh on each call because the file may have been closed
        // elsewhere; in that case it is opened again below.
        TKRResourceFile* open = KRFindOpenRecordedFile(static_cast<uint32_t>(fResourceFileNumber));
        if (open)
            return open;
    }
    TKRCountedPtr<IKRFile> file = ResourceFileOf(fFile);
    if (!file)
        return nullptr;
    TKRResourceFile* resources = new TKRResourceFile(file, false, false);
    // A file without a resource map is not recorded, so the next call tries to open it again.
    if (!resources->HasMap()) {
        delete resources;
        return nullptr;
    }
    resources->ReadLocalizedStrings();
    fResourceFileNumber = static_cast<int32_t>(resources->GetRecordIndex());
    fResourceFile = resources;
    return resources;
}

void TComponentModule::CallCleanUp()
{
    if (fCleanUp && IsLibraryOpen())
        fCleanUp();
}

void TComponentModule::CallThreadStarted()
{
    if (fThreadStarted && IsLibraryOpen())
        fThreadStarted();
}

void TComponentModule::CallThreadEnded()
{
    if (fThreadEnded && IsLibraryOpen())
        fThreadEnded();
}

// ---- the resource scope

TModuleResourceScope::TModuleResourceScope(TComponentClass* record, TComponentModule* module)
    : fSavedNumber(-1), fClass(record), fModule(module)
{
    Enter();
}

TModuleResourceScope::TModuleResourceScope(TComponentModule* module)
    : TModuleResourceScope(nullptr, module)
{
}

TModuleResourceScope::TModuleResourceScope(TComponent* component)
    : TModuleResourceScope(component ? component->GetClassRecord() : nullptr, nullptr)
{
}

TModuleResourceScope::TModuleResourceScope(uint32_t familyId, uint32_t classId)
    : TModuleResourceScope(
          KRGetComponentServer() ? KRGetComponentServer()->FindClass(familyId, classId) : nullptr,
          nullptr)
{
}

void TModuleResourceScope::Enter()
{
    // Kept as a record number rather than a pointer, so that the destructor can find out whether
    // the file is still open. It stays -1 when no file was current, and then nothing is put back.
    if (TKRResourceFile* current = KRGetCurrentResourceFile())
        fSavedNumber = static_cast<int32_t>(current->GetRecordIndex());
    TKRResourceFile* file = nullptr;
    // A class decides before fModule does: one with neither a module nor a creator leaves the
    // current file alone, even when a module was passed too.
    if (fClass && fClass->GetModule()) {
        file = fClass->GetModule()->OpenResourceFile();
    } else if (fClass && fClass->GetCreator()) {
        if (TComponentServer* server = KRGetComponentServer())
            file = server->GetRegisteredResourceFile();
    } else if (!fClass && fModule) {
        file = fModule->OpenResourceFile();
    }
    if (file)
        KRSetCurrentResourceFile(file);
}

TModuleResourceScope::~TModuleResourceScope()
{
    if (fSavedNumber == -1)
        return;
    if (TKRResourceFile* saved = KRFindOpenRecordedFile(static_cast<uint32_t>(fSavedNumber)))
        KRSetCurrentResourceFile(saved);
}
