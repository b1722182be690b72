// One registered component class: its ids and texts from the 'COMP' record and its
// companions, the family's creation function, and either the module it lives in or the
// program's creator of its built-in implementation.
#pragma once

#include <cstdint>

#include "KRBuiltInImplementation.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRObject.h"
#include "componentserver/ComponentCompanions.h"

class TComponent;
class TComponentModule;
class TKRResourceHandle;
class TKRstrstream;
struct KRCriticalSection;

constexpr const char* KRComponentClassSourceFile = "comsupport/componentserver/ComponentClass";
constexpr int32_t KRComponentClassLineNoComponent = 288;

// The 'STR#' lists a class reads from the current resource file: entry 1 of the first
// names a refused parameter list (^0 the class, ^1 the key), entry 1 of the second is the
// source name of a class built into the program.
constexpr int16_t KRRefusedParametersStringList = 2661;
constexpr int16_t KRBuiltInSourceStringList = 5422;
constexpr uint32_t KRComponentPreviewType = 0x58505657; // 'XPVW'

// Makes the base component object of a family's classes into out.
using KRComponentCreationFunction = void (*)(TKRCountedPtr<TComponent>& out);

constexpr uint32_t KRNoClassCode = 0x766F6964; // 'void'

// How a class makes its implementation.
enum : int32_t {
    KRComponentClassInModule = 0,
    KRComponentClassBuiltIn = 1,
    KRComponentClassBare = 2,
};

class TComponentClass : public TKRObject {
public:
    // The first one makes the class critical section, which stays to the end.
    TComponentClass();
    // Gives back the module loads it holds, frees its list and data.
    virtual ~TComponentClass();
    TComponentClass(const TComponentClass&) = delete;
    TComponentClass& operator=(const TComponentClass&) = delete;

    // A new record with this one's ids, texts, values and module (a reference of its
    // own); its data a copy of its own; no loads held, no parameter list and no 'XPVW'
    // data yet (read again on first use).
    virtual void Clone(TKROwnedPtr<TComponentClass>& out);
    // A component of the class into out: made by the creation function (the class's
    // when none is given; none at all raises KRErrBadParameter at line 288), then given
    // its implementation by the class's kind. A class in a module or built in that yields
    // no implementation yields no component.
    virtual void CreateInstance(TKRCountedPtr<TComponent>& out,
                                KRComponentCreationFunction creation);
    // Every load held goes back to the module, then the module is let go.
    virtual void ReleaseModuleLoads();
    // The module file's name; entry 1 of 'STR#' 5422 for a class without module.
    virtual void GetSourceName(TKRString& name);
    // True without module, else the module's answer.
    virtual bool IsAvailable();
    virtual bool HasXPVWData();

    int32_t GetKind() const;

    // The class's parameter list, read on first use from its 'PMap' (an empty list when
    // there is none) and kept. A list with an 'isEx' or 'xdat' key is refused at every
    // request: an alert names the class and the key, and TKRException -1 follows.
    TParameterList* GetParameterList();
    // A stream over a copy of the class's 'XPVW' bytes, read on first use; null when
    // the class has none.
    TKRstrstream* GetXPVWStream();

    // Held while a class reads its parameter list.
    static KRCriticalSection* GetClassSection();

    // An implementation through the module, made with outer as its controlling object
    // (or none); each one made holds a load of the module. Out empty without module or
    // when the module makes none.
    void MakeImplementation(IKRUnknown* outer, TKRCountedPtr<IKRUnknown>& out);

    uint32_t GetClassID() const { return fClassID; }
    uint32_t GetSecondCode() const { return fSecondCode; }
    const TKRString63& GetName() const { return fName; }
    const TKRString63& GetProperties() const { return fProperties; }
    const TKRString255& GetDescription() const { return fDescription; }
    int32_t GetClassVersion() const { return fClassVersion; }
    KRComponentCreationFunction GetCreationFunction() const { return fCreation; }
    KRBuiltInCreator GetCreator() const { return fCreator; }
    TKRResourceHandle* GetData() const { return fData; }
    uint32_t GetFamilyID() const { return fFamilyID; }
    int16_t GetResourceID() const { return fResourceID; }
    const uint32_t* GetUIValues() const { return fUIValues; }
    uint32_t GetUIFlag() const { return fUIFlag; }
    uint32_t GetPreferencesID() const { return fPreferencesID; }
    const uint16_t* GetFlagWords() const { return fFlagWords; }
    const KRInterfaceId& GetInterfaceIdentifier() const { return fInterfaceIdentifier; }
    const KRInterfaceId& GetClassIdentifier() const { return fClassIdentifier; }
    TComponentModule* GetModule() const { return fModule; }
    int32_t GetLoadsHeld() const { return fLoadsHeld; }
    bool IsHidden() const { return fHidden != 0; }

    // Registration fills the record through these.
    void SetClassID(uint32_t id) { fClassID = id; }
    void SetSecondCode(uint32_t code) { fSecondCode = code; }
    void SetName(const TKRString& name) { fName = name; }
    // "Hidden", byte for byte, hides the class.
    void SetProperties(const TKRString& properties);
    void SetDescription(const TKRString& description) { fDescription = description; }
    void SetClassVersion(int32_t version) { fClassVersion = version; }
    void SetCreationFunction(KRComponentCreationFunction creation) { fCreation = creation; }
    void SetCreator(KRBuiltInCreator creator) { fCreator = creator; }
    // Takes over the caller's use of a detached handle (null for none).
    void SetData(TKRResourceHandle* data);
    void SetFamilyID(uint32_t id) { fFamilyID = id; }
    void SetResourceID(int16_t id) { fResourceID = id; }
    void SetUIInfo(const TComponentUIInfo& info);
    void SetInfo(const TComponentInfo& info);
    void SetIdentifiers(const TComponentIdentifiers& ids);
    // Holds the module with a reference of its own.
    void SetModule(TComponentModule* module);

protected:
    uint32_t fClassID;
    uint32_t fSecondCode;
    TKRString63 fName;
    TKRString63 fProperties;
    TKRString255 fDescription;
    int32_t fClassVersion;
    KRComponentCreationFunction fCreation;
    KRBuiltInCreator fCreator;
    TKRResourceHandle* fData;
    uint32_t fFamilyID;
    int16_t fResourceID;
    int16_t fReserved;
    uint32_t fUIValues[4];
    uint32_t fUIFlag;
    uint32_t fPreferencesID;
    uint16_t fFlagWords[3];
    KRInterfaceId fInterfaceIdentifier;
    KRInterfaceId fClassIdentifier;
    TComponentModule* fModule;
    int32_t fLoadsHeld;
    uint32_t fHidden;
    TParameterList* fParameters;
    // Not tried yet, tried and none, or the stream over fPreviewBytes.
    uint8_t fPreviewRead;
    TKRstrstream* fPreview;
    uint8_t* fPreviewBytes;
};
