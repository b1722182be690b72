// The one registry of component families and classes: filled from the 'COMP' resources
// of resource files (the program's own, and those of component modules), asked for
// components by family id and class id, and at shutdown the notifier of family 'regi'
// and the caller of the modules' clean-up.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRBuiltInImplementation.h"
#include "KRCountedPtrHelper.h"
#include "KRObject.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentCompanions.h"

class TCOMPRecord;
class TComponent;
class TComponentFamily;
class TComponentModule;
class TKRResourceFile;
class TKRResourceHandle;
class TKRString;

constexpr const char* KRComponentServerSourceFile = "comsupport/componentserver/ComponentServer";
enum : int32_t {
    KRComponentServerLineUnknownFamily = 254,
    KRComponentServerLineMissingFamily = 322,
    KRComponentServerLineNoResourceFile = 799,
    KRComponentServerLineNoFileObject = 800,
};

constexpr uint32_t KRComponentRecordType = 0x434F4D50; // 'COMP'
constexpr uint32_t KRAnyComponentClass = 0x2A2A2A2A;   // '****' in an exclusion list
constexpr uint32_t KRRegiFamily = 0x72656769;          // 'regi'
// Entries 2, 3 and 4 (^0 the record's name): excluded, record too old, record too new.
constexpr int16_t KRComponentServerStringList = 1000;

// The record version a scan of the program's own file accepts at most; 0 at start.
extern int32_t g_ComponentServerScanMode;

struct TComponentClassPair {
    uint32_t familyId;
    uint32_t classId;
};
using TComponentClassPairs = TKRValueArray<TComponentClassPair>;

// Asked when a class is missing: the family's name and the class id as text; the answer
// is the missing-class mode from then on. The default answers 1 and asks nobody.
using KRMissingComponentQuestion = int16_t (*)(const TKRString& familyName,
                                               const TKRString& classIdText);
// Installs a question (null: the default) and answers the one before.
KRMissingComponentQuestion KRSetMissingComponentQuestion(KRMissingComponentQuestion question);

class TComponentServer : public TKRObject {
public:
    TComponentServer();
    // The families with their classes (each class giving back its module loads), the
    // substitution list, the modules list.
    ~TComponentServer();
    TComponentServer(const TComponentServer&) = delete;
    TComponentServer& operator=(const TComponentServer&) = delete;

    // A family (a group when asked) appended to the families.
    TComponentFamily* RegisterFamily(const TKRString& name, const TKRString* secondText,
                                     uint32_t familyId, KRComponentCreationFunction creation,
                                     uint32_t defaultClassId, int16_t value, uint8_t flag,
                                     bool group);
    // The first family of the id in registration order.
    TComponentFamily* FindFamily(uint32_t familyId) const;
    TComponentClass* FindClass(uint32_t familyId, uint32_t classId) const;
    uint32_t CountFamilies() const { return fFamilies.GetCount(); }
    TComponentFamily* GetFamily(uint32_t index) const { return fFamilies[index]; }

    // The classes of the file (which must exist to be scanned) as built-in classes with
    // the creator; the file is remembered as the one of the built-in classes.
    void RegisterFromResourceFile(TKRResourceFile* file, KRBuiltInCreator creator);
    // Every 'COMP' resource of the file in index order, its companions found from the
    // file back along the chain of files opened before it. Records are kept only when
    // the inclusion list (when given) holds their ids, the exclusion list does not (an
    // alert), their version lies within the table's bounds for their family (an alert),
    // their 'CINF' words meet the requirement words and their family is registered (the
    // "Unknown family" is made for a module's class). A record or companion that cannot
    // be read ends the scan with its exception.
    void ScanCOMPResources(TComponentModule* module, KRBuiltInCreator creator,
                           TKRResourceFile* file, const uint32_t* versions, int32_t highest,
                           const TComponentClassPairs* include,
                           const TComponentClassPairs* exclude);
    // A class that lives in the module; the class takes over the caller's use of data.
    TComponentClass* RegisterClass(const TCOMPRecord& record, TKRResourceHandle* data,
                                   const TComponentIdentifiers& ids, TComponentModule* module,
                                   int16_t resourceId, const TComponentUIInfo* uiInfo,
                                   const TComponentInfo* info);

    // A component of the class into out, by the creation function given or the class's;
    // a class that is not there goes to HandleMissingClass unless the mode is 0.
    void CreateInstance(TKRCountedPtr<TComponent>& out, uint32_t familyId, uint32_t classId,
                        KRComponentCreationFunction creation = nullptr);
    // The same from the registration whose class version is exactly memberVersion.
    void CreateInstanceInGroup(TKRCountedPtr<TComponent>& out, uint32_t familyId, uint32_t classId,
                               int32_t memberVersion,
                               KRComponentCreationFunction creation = nullptr);
    void CreateDefaultInstance(TKRCountedPtr<TComponent>& out, uint32_t familyId);
    TComponentClass* FindClassByIdentifier(const KRInterfaceId& classIdentifier) const;
    // The class's implementation through its module, with no outer object.
    void CreateImplementation(TKRCountedPtr<IKRUnknown>& out, uint32_t familyId, uint32_t classId);
    // By the missing-class mode: 1 or 2 nothing, 3 or 4 the family's default, 5 raises
    // 1028; a class of the substitution list always gets the default. Modes other than 2
    // and 4 ask the question first. An unknown family raises at line 322.
    void HandleMissingClass(TKRCountedPtr<TComponent>& out, uint32_t familyId, uint32_t classId);
    // Each class in a module calls its module's clean-up entry once.
    void CleanUpModules();
    // On the thread that starts or ends: each listed module's thread entry.
    void ThreadStarted();
    void ThreadEnded();

    int16_t GetMissingClassMode() const { return fMissingClassMode; }
    void SetMissingClassMode(int16_t mode) { fMissingClassMode = mode; }
    void SetRequirementWords(uint16_t first, uint16_t second, uint16_t third);
    void AddSubstitution(uint32_t familyId, uint32_t classId);
    // Lists a module for the thread entries (once).
    void AddModule(TComponentModule* module);
    uint32_t CountModules() const { return fModules.GetCount(); }
    TKRResourceFile* GetRegisteredResourceFile() const { return fRegisteredFile; }

private:
    bool IsSubstituted(uint32_t familyId, uint32_t classId) const;
    bool MeetsRequirements(const TComponentInfo& info) const;

    TKRArray<TComponentFamily*> fFamilies;
    int16_t fMissingClassMode;
    uint16_t fRequirementWords[3];
    TKRArray<TComponentClassPair*>* fSubstitutions;
    // Not counted: the classes hold their modules.
    TKRArray<TComponentModule*> fModules;
    TKRResourceFile* fRegisteredFile;
};

// The server in the global pointer (what was there before is overwritten); with it the
// core calls the server when a system thread starts and ends.
TComponentServer* KRCreateComponentServer();
void KRDeleteComponentServer();
TComponentServer* KRGetComponentServer();

// Every class of family 'regi' (not the hidden ones) makes a component, whose
// implementation hears through its 'regi' interface that the program ends.
void KRNotifyRegiComponents();

// The class of each class id of a family (of every sub-family of a group, in order),
// unsorted or sorted by name byte for byte, hidden ones only when asked; walked with
// a cursor.
class TComponentClassList {
public:
    TComponentClassList(uint32_t familyId, bool sorted, bool includeHidden);
    TComponentClassList(const TComponentClassList&) = delete;
    TComponentClassList& operator=(const TComponentClassList&) = delete;

    uint32_t GetCount() const { return fRecords.GetCount(); }
    TComponentClass* Get(uint32_t index) const { return fRecords[index]; }
    // The record at the cursor, moving on; null past the end.
    TComponentClass* Next();
    void Rewind() { fCursor = 0; }

private:
    void Add(TComponentClass* record, bool sorted);

    TKRArray<TComponentClass*> fRecords;
    uint32_t fCursor;
};
