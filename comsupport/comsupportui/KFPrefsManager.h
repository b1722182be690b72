// The preferences manager: the categories of preferences of the running program, each a
// record owned elsewhere and described by a 'PMap' parameter map, shown in one modal
// dialog ('Dlog' 10000) with a pop-up of categories ('popu') and one page per category
// in its host ('host'), and kept as one token block per category in the application's
// preferences ('prmg'). Pages are 'Node' trees whose controls are bound to the
// category's parameters by a component data part; the manager never touches a value
// itself. The framework reaches the one manager of the program through IKFPrefsManager.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRFixedString.h"
#include "KRStreamBased.h"
#include "core/KFPrefsManagerLink.h"
#include "sharedimplementation/ParameterComponent.h"
#include "windows/KFDialogoidPart.h"

class TComponentDataPart;

// Where the manager's errors are raised from, and the lines they name.
constexpr const char* KFPrefsManagerSourcePath = "krf/KFPrefsManager";
enum : int32_t {
    KFPrefsManagerLineNoDialog = 290,
    KFPrefsManagerLineNoHost = 505,
    KFPrefsManagerLineNoCategory = 512,
    KFPrefsManagerLineNoHolder = 527,
};

// The dialog and the part ids it is driven by.
constexpr int16_t KFPreferencesDialogID = 10000;
constexpr uint32_t KFPreferencesPopupID = 0x706F7075; // 'popu'
constexpr uint32_t KFPreferencesHostID = 0x686F7374;  // 'host'
// The message each part of an applied page hears.
constexpr uint32_t KFPreferencesAppliedMessage = 62;
// What a category answers as its kind.
constexpr uint32_t KFPrefsCategoryKind = 0x7072706E; // 'prpn'

class TKFPrefsCategory : public TParameterData, public IComponentParameters {
public:
    // The map is loaded from the current resource file chain.
    TKFPrefsCategory(uint32_t key, int16_t pageID, int16_t mapID, int16_t defaultsID, void* data,
                     int32_t dataSize, const TKRString& name, uint32_t resourceFile, int32_t group);
    ~TKFPrefsCategory() override;

    // ---- the binding interface, in slot order
    // Itself for both parameter identifiers; KRErrNoImplementation for any other.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    // The manager owns categories: nothing is counted.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint32_t GetFamilyID() override { return KFPrefsCategoryKind; }
    uint32_t GetClassID() override { return fKey; }
    KRErr GetName(TKRString&) override { return KRNoErr; }
    KRErr GetValue(uint32_t key, void* value) override;
    KRErr SetValue(uint32_t key, const void* value, bool notify) override;
    // KRErrNoImplementation for a key without a place in the record.
    KRErr GetParameterType(uint32_t key, uint32_t* type) override;
    int32_t GetParameterCount() override;
    // KRErrInvalidArgument for an index that is not below the count.
    KRErr GetParameterEntry(int32_t index, TParameterEntry* entry) override;
    // A category has no implementation, no component and no interface of its own: the
    // further slots answer that.
    KRErr Notify(bool, bool) override { return KRNoErr; }
    int16_t GetUINodeID() override { return fPageID; }
    int16_t GetEffectiveUINodeID() override { return fPageID; }
    KRErr LoadUI(TKRCountedPtr<IKFPart>*) override { return KRErrNoImplementation; }
    bool Equals(IComponentParameters* other) override { return other == this; }
    KRErr GetValueAddress(uint32_t key, void** address) override;
    KRErr Clone(TKRCountedPtr<IComponentParameters>*) override { return KRErrNoImplementation; }
    bool GetOption0() override { return false; }
    void SetOption0(uint32_t) override {}
    bool GetOption1() override { return false; }
    void SetOption1(uint32_t) override {}
    int32_t GetUINodeID32() override { return fPageID; }
    uint8_t HasSubComponents() override { return 0; }
    uint32_t GetAlternativeUINodeID() override { return 0; }
    IComponent* GetComponent() override { return nullptr; }
    int32_t HasTabbedUI() override { return 0; }
    void* GetSecondaryComponent() override { return nullptr; }
    int16_t GetParameterUINodeID(int32_t) override { return -1; }
    KRErr InitAfterCreation() override { return KRNoErr; }

    // ---- TParameterData
    TParameterList* GetDescription() override { return GetParameterMap(); }
    int32_t GetDeclaredSize() override { return fDataSize; }

    // ---- its own operations
    // Loaded from the category's resource file when missing.
    virtual TParameterList* GetParameterMap();
    void* GetData() override { return fData; }
    virtual int32_t GetDataSize() { return fDataSize; }

    IComponentParameters* AsParameters() { return this; }
    uint32_t GetKey() const { return fKey; }
    const TKRString63& GetCategoryName() const { return fName; }
    void SetCategoryName(const TKRString& name) { fName = name; }
    int16_t GetPageID() const { return fPageID; }
    int16_t GetMapID() const { return fMapID; }
    int16_t GetDefaultsID() const { return fDefaultsID; }
    int32_t GetPopupItem() const { return fPopupItem; }
    void SetPopupItem(int32_t item) { fPopupItem = item; }
    uint32_t GetResourceFile() const { return fResourceFile; }
    int32_t GetGroup() const { return fGroup; }
    // Both ids set: listed in the pop-up and shown as a page.
    bool IsShown() const { return fMapID != 0 && fPageID != 0; }

private:
    uint32_t fKey;
    TKRString63 fName;
    TParameterList* fMap;
    void* fData;
    int16_t fMapID;
    int16_t fPageID;
    int16_t fDefaultsID;
    int32_t fPopupItem;
    // The record index of the resource file current at registration.
    uint32_t fResourceFile;
    int32_t fGroup;
    int32_t fDataSize;
};

class TKFPrefsManager : public TKRStreamBased, public IKFPrefsManager {
public:
    TKFPrefsManager();
    virtual ~TKFPrefsManager();
    TKFPrefsManager(const TKFPrefsManager&) = delete;
    TKFPrefsManager& operator=(const TKFPrefsManager&) = delete;

    // ---- IKFPrefsManager
    // After the last category whose group is not greater, else first; then the 'prfs'
    // defaults, when the id names one, read into the record (a read that raises is
    // given up and the category stays).
    void RegisterCategory(uint32_t key, int16_t pageID, int16_t mapID, int16_t defaultsID,
                          void* data, int32_t dataSize, const TKRString& name,
                          int32_t group) override;
    void SetCategoryName(uint32_t key, const TKRString& name) override;
    void* GetCategoryData(uint32_t key) override;
    // Raises KRErrBadParameter (line 290) when 'Dlog' 10000 does not load.
    void RunDialog() override;
    TKRStreamBased& AsStreamBased() override { return *this; }
    void DeleteCategories() override;

    TKFPrefsCategory* FindCategory(uint32_t key) const;
    // The category index of the pop-up item; -1 for none (and for -1).
    int32_t IndexOfPopupItem(int32_t item) const;
    // The pop-up's items anew: a separator between groups (a group -1 before is none),
    // and an item per shown category.
    void FillCategoryPopup(TKFLeafPart* popup);

    // ---- the stream side: a block per category, keyed by its key
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    uint32_t CountCategories() const { return fCategories.GetCount(); }
    // Null outside the list.
    TKFPrefsCategory* GetCategory(int32_t index) const;
    int32_t GetCurrentCategory() const { return fCurrentCategory; }
    void SetCurrentCategory(int32_t index) { fCurrentCategory = index; }

private:
    void ReadDefaults(TKFPrefsCategory* category);

    TKRArray<TKFPrefsCategory*> fCategories;
    int32_t fCurrentCategory;
};

// The program's one manager, from static initialisation to exit.
TKFPrefsManager& KFGetProgramPrefsManager();
// Installs it as the framework's manager (the editor's start-up).
void KFInstallPrefsManager();

class TKFPreferencesDialog : public TKFDialogoidPart {
public:
    static const char kClassName[];

    // For the program's manager: an empty page per category, none current.
    TKFPreferencesDialog();
    // The current holder out of its parent, every loaded page closed, the holders let go.
    ~TKFPreferencesDialog() override;
    static void Create(TKRCountedPtr<TKFPreferencesDialog>& out);

    const char* GetClassName() override;

    // The categories of another manager, pages emptied.
    void SetManager(TKFPrefsManager* manager);
    // Nothing for -1 or the page shown. Raises KRErrBadParameter without a host (505)
    // or a category at the index (512), or when no holder is made (527).
    void SwitchToPage(int32_t index);
    // Every loaded page's values into its record, 62 to its parts, then the application's
    // settings applied.
    void ApplyPages();

    using TKFDialogoidPart::HandleMessage;
    // 5 from the pop-up shows the chosen category; with live preferences every 5 applies
    // after the dialogoid's own handling.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    int32_t GetCurrentPage() const { return fCurrentPage; }
    // Null while the category's page was never shown.
    TComponentDataPart* GetPageHolder(int32_t index) const;

private:
    TKFPrefsManager* fManager;
    int32_t fCurrentPage;
    TKRCountedPtrArray<TComponentDataPart> fPages;
};

// A row of swatches of the current colour scheme's derived colours, from a first role:
// the bounds in count cells of equal width, the remainder undrawn. Its 'CLID' (role code)
// and 'colC' stand in the 'Part' section after the leaf part's own.
class TKFShowPrefColorsPart : public TKFLeafPart {
public:
    static const char kClassName[];

    TKFShowPrefColorsPart();
    static void Create(TKRCountedPtr<TKFShowPrefColorsPart>& out);

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    int32_t GetFirstRole() const { return fFirstRole; }
    void SetFirstRole(int32_t role) { fFirstRole = role; }
    int32_t GetColorCount() const { return fColorCount; }
    void SetColorCount(int32_t count) { fColorCount = count; }

private:
    int32_t fFirstRole;
    int32_t fColorCount;
};
