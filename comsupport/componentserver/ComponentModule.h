// A component module: a library file that holds the implementations of component
// classes. It is loaded through the COM library's loader, found by its six exports,
// counted by its loads and freed with the last one; its own resource file lies beside
// it with the extension "dat". Implementations are made through its class factories,
// one thread at a time under the component critical section.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDll.h"
#include "componentserver/ComponentInterfaces.h"

class IKRFile;
class TComponent;
class TComponentClass;
class TKRResourceFile;
struct KRCriticalSection;

// Whether a module has its resource file.
enum : int32_t {
    KRModuleAvailabilityUnknown = 0,
    KRModuleAvailable = 1,
    KRModuleUnavailable = 2,
};

class TComponentModule : public TKRCountedObject, public IComponentModule {
public:
    // On a new file object with the file's path.
    TComponentModule(IKRFile* file, int32_t availability);

    // IComponentModule with its own side, IID_IUnknown with the counted side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // The first load opens the library and runs its init entries, with the module's
    // resource file current when it has one. Answers whether the library is open (a
    // later load answers true at once).
    bool Load() override;
    // The clean-up entry, then one load less; the last one frees the library.
    void Unload() override;
    // Under the component critical section: loads the module and makes the class's
    // object through its class factory. The status of the entry or the factory, or 0
    // when the module could not be loaded or has no class-object entry (out as it was).
    KRErr CreateInstance(const KRInterfaceId& classIdentifier, IKRUnknown* outer,
                         const KRInterfaceId& interfaceId, void* slot) override;

    // Opens the library (error mode 0 around the load) and finds the entries; false,
    // after an alert with the file's name, when it does not load.
    bool OpenLibrary();
    // One load returned without the clean-up entry: a class giving back what it holds.
    void ReturnLoad();
    // Whether the module has its resource file (asked of the disk once).
    bool IsAvailable();
    // The module's resource file, opened once read-only with its localized strings;
    // null when the module has none.
    TKRResourceFile* OpenResourceFile();

    // The entries; each does nothing when the module has no such entry or no library.
    void CallCleanUp();
    void CallThreadStarted();
    void CallThreadEnded();

    IKRFile* GetFile() const { return fFile; }
    int32_t GetLoadCount() const { return fLoadCount; }
    bool IsLibraryOpen() const;
    int32_t GetAvailability() const { return fAvailability; }

protected:
    // Frees the library when more than one load is outstanding, closes the resource
    // file the module opened.
    ~TComponentModule() override;

private:
    void FreeLibrary();
    void CallInitEntries();

    KRDllGetClassObjectEntry fGetClassObject;
    KRDllInitEntry fInit;
    KRDllInitWinEntry fInitWin;
    KRDllPlainEntry fCleanUp;
    KRDllPlainEntry fThreadStarted;
    KRDllPlainEntry fThreadEnded;
    TKRCountedPtr<IKRFile> fFile;
    int32_t fLoadCount;
    TKRCountedPtr<TKRDll> fLibrary;
    int32_t fAvailability;
    int32_t fResourceFileNumber;
    TKRResourceFile* fResourceFile;
};

// The one lock around every making of an implementation through a module: made at
// start-up, freed at shutdown; without it nothing is locked.
void KRCreateComponentCriticalSection();
void KRDeleteComponentCriticalSection();
KRCriticalSection* KRGetComponentCriticalSection();

// Makes the resource file of a component's class current on the calling thread while
// it lives, and puts the one that was current back at its end (when there was one and
// it is still open).
class TModuleResourceScope {
public:
    // A class in a module: its module's file; a built-in class: the file the server
    // registered from; neither: nothing. Without a class, the module's file.
    TModuleResourceScope(TComponentClass* record, TComponentModule* module);
    explicit TModuleResourceScope(TComponentModule* module);
    explicit TModuleResourceScope(TComponent* component);
    // The class the server has under the ids; nothing when it has none.
    TModuleResourceScope(uint32_t familyId, uint32_t classId);
    ~TModuleResourceScope();
    TModuleResourceScope(const TModuleResourceScope&) = delete;
    TModuleResourceScope& operator=(const TModuleResourceScope&) = delete;

private:
    void Enter();

    int32_t fSavedNumber;
    TComponentClass* fClass;
    TComponentModule* fModule;
};
