// The manager's categories, their token blocks and the pop-up. The dialog and the
// swatch row are in KFPreferencesDialog.cpp.
#include "comsupportui/KFPrefsManager.h"

#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "componentserver/ComponentInterfaces.h"
#include "comsupportui/ComponentStreamers.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"

// ---- a category

TKFPrefsCategory::TKFPrefsCategory(uint32_t key, int16_t pageID, int16_t mapID, int16_t defaultsID,
                                   void* data, int32_t dataSize, const TKRString& name,
                                   uint32_t resourceFile, int32_t group)
    : fKey(key), fName(name), fMap(nullptr), fData(data), fMapID(mapID), fPageID(pageID),
      fDefaultsID(defaultsID), fPopupItem(-1), fResourceFile(resourceFile), fGroup(group),
      fDataSize(dataSize)
{
    // A map id of 0 means no map. This first attempt uses whatever resource file is current;
    // GetParameterMap tries again with the recorded one.
    if (fMapID != 0)
        fMap = KRLoadParameterMap(fMapID);
}

// The map belongs to the category and is deleted here, but the record behind fData stays with its
// owner.
TKFPrefsCategory::~TKFPrefsCategory() { delete fMap; }

TParameterList* TKFPrefsCategory::GetParameterMap()
{
    // Repeats the load when the constructor found no map, this time with the category's own
    // resource file current if it is open. A map once loaded is kept.
    if (!fMap && fMapID != 0) {
        TKRSaveResourceFile saved;
        if (TKRResourceFile* file = KRFindOpenRecordedFile(fResourceFile))
            KRSetCurrentResourceFile(file);
        fMap = KRLoadParameterMap(fMapID);
    }
    return fMap;
}

KRErr TKFPrefsCategory::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentParameters || id == IID_IComponentParameters2)
        return KRAnswerInterface<IComponentParameters>(slot, this);
    KRRefuseInterface(slot);
    return KRErrNoImplementation;
}

KRErr TKFPrefsCategory::GetValue(uint32_t key, void* value)
{
    return GetParameterValue(key, value);
}

// The notify flag is ignored, so storing a value tells no one; ApplyPages sends its own message
// once the records are written.
KRErr TKFPrefsCategory::SetValue(uint32_t key, const void* value, bool)
{
    return SetParameter(key, value);
}

KRErr TKFPrefsCategory::GetParameterType(uint32_t key, uint32_t* type)
{
    // A key needs both a slot in the map and a record to hold it. The type pointer may be null
    // when the caller just wants to know whether the key exists.
    const TParameterSlot slot = FindSlot(key);
    if (slot.type == KRParameterAbsentType || !GetData())
        return KRErrNoImplementation;
    if (type)
        *type = slot.type;
    return KRNoErr;
}

int32_t TKFPrefsCategory::GetParameterCount()
{
    TParameterList* map = GetParameterMap();
    return map ? static_cast<int32_t>(map->GetCount()) : 0;
}

KRErr TKFPrefsCategory::GetParameterEntry(int32_t index, TParameterEntry* entry)
{
    // Passing this test means the count is above zero, so the map dereferenced below cannot be
    // null.
    if (index < 0 || index >= GetParameterCount())
        return KRErrInvalidArgument;
    if (entry)
        *entry = (*GetParameterMap())[static_cast<uint32_t>(index)];
    return KRNoErr;
}

KRErr TKFPrefsCategory::GetValueAddress(uint32_t key, void** address)
{
    return GetParameterAddress(key, address);
}

// ---- the manager

TKFPrefsManager::TKFPrefsManager() : fCurrentCategory(0) {}

TKFPrefsManager::~TKFPrefsManager() { DeleteCategories(); }

TKFPrefsCategory* TKFPrefsManager::GetCategory(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= fCategories.GetCount())
        return nullptr;
    return fCategories[static_cast<uint32_t>(index)];
}

// RegisterCategory refuses a second category with the same key, so the first match is the sole
// one.
TKFPrefsCategory* TKFPrefsManager::FindCategory(uint32_t key) const
{
    for (uint32_t i = 0; i < fCategories.GetCount(); ++i)
        if (fCategories[i]->GetKey() == key)
            return fCategories[i];
    return nullptr;
}

void TKFPrefsManager::RegisterCategory(uint32_t key, int16_t pageID, int16_t mapID,
                                       int16_t defaultsID, void* data, int32_t dataSize,
                                       const TKRString& name, int32_t group)
{
    // Registering a key again changes nothing: the first registration keeps its record, name and
    // group.
    if (FindCategory(key))
        return;
    TKRResourceFile* current = KRGetCurrentResourceFile();
    auto* category =
        new TKFPrefsCategory(key, pageID, mapID, defaultsID, data, dataSize, name,
                             current ? current->GetRecordIndex() : KRNoRecordIndex, group);
    // Equal groups keep the order of registration.
    uint32_t at = 0;
    // Walks back to the last category whose group is not greater. With groups 1, 1, 3 a new group
    // 1 passes the 3, stops at i = 2 and goes in before the 3. With no such category it goes to
    // the front.
    for (uint32_t i = fCategories.GetCount(); i > 0; --i)
        if (fCategories[i - 1]->GetGroup() <= group) {
            at = i;
            break;
        }
    if (!fCategories.InsertAt(at, category)) {
        // The list has not taken the category, so it must be deleted before raising.
        delete category;
        KR_THROW(KRErrOutOfMemory);
    }
    // Must follow the insertion: ReadDefaults goes through ReadToken, which finds the category by
    // key in the list.
    ReadDefaults(category);
}

void TKFPrefsManager::ReadDefaults(TKFPrefsCategory* category)
{
    if (category->GetDefaultsID() == 0)
        return;
    TKRResourceHandle* handle = nullptr;
    // A missing defaults resource is no error; the record keeps the values its owner gave it.
    if (KRGetResource(KFCode("prfs"), category->GetDefaultsID(), handle, true) != KRNoErr ||
        !handle)
        return;
    TKRHeldResource held(handle);
    // The stream reads from a buffer of its own: the resource's bytes stay untouched.
    const uint8_t* bytes = static_cast<const uint8_t*>(handle->GetData());
    // The copy gets a closing zero that the stream is not told about: 5 bytes of resource make a
    // buffer of 6 and a stream size of 5.
    std::vector<char> text(bytes, bytes + handle->GetSize());
    text.push_back('\0');
    try {
        TKRstrstreamFromBuffer stream(text.data(), static_cast<int32_t>(handle->GetSize()),
                                      KRTranscoderMacRoman, 1);
        // Defaults take the same path as stored preferences, so a 'prfs' resource has the form of
        // a category's block.
        ReadToken(category->GetKey(), stream);
    } catch (const TKRException&) {
        // Defaults that do not read leave the record as its owner made it.
    }
}

void TKFPrefsManager::SetCategoryName(uint32_t key, const TKRString& name)
{
    if (TKFPrefsCategory* category = FindCategory(key))
        category->SetCategoryName(name);
}

void* TKFPrefsManager::GetCategoryData(uint32_t key)
{
    TKFPrefsCategory* category = FindCategory(key);
    return category ? category->GetData() : nullptr;
}

// Item numbers and category indexes differ once a category is hidden. With A shown, B hidden and C
// shown in one group, C is item 1 but index 2.
int32_t TKFPrefsManager::IndexOfPopupItem(int32_t item) const
{
    // Hidden categories keep the initial item number -1, so without this test -1 would match the
    // first of them.
    if (item == -1)
        return -1;
    for (uint32_t i = 0; i < fCategories.GetCount(); ++i)
        if (fCategories[i]->GetPopupItem() == item)
            return static_cast<int32_t>(i);
    return -1;
}

void TKFPrefsManager::FillCategoryPopup(TKFLeafPart* popupPart)
{
    TKRCountedPtr<IKFTextPopupPart> popup;
    if (!popupPart || popupPart->QueryInterface(g_KFTextPopupPartInterfaceID, &popup) != KRNoErr ||
        !popup)
        return;
    popup->RemoveAllItems();
    // -1 stands for no previous group, so no separator is placed before the first category.
    int32_t previousGroup = -1;
    for (uint32_t i = 0; i < fCategories.GetCount(); ++i) {
        TKFPrefsCategory* category = fCategories[i];
        // Hidden categories count as previous ones too.
        if (previousGroup != -1 && previousGroup != category->GetGroup())
            popup->AppendEmptyItem();
        previousGroup = category->GetGroup();
        if (!category->IsShown())
            continue;
        popup->AppendItem(category->GetCategoryName());
        // Taken from the count after appending, so the number includes any separators placed
        // before it. IndexOfPopupItem later searches for it.
        category->SetPopupItem(popup->CountItems() - 1);
    }
}

void TKFPrefsManager::RunDialog()
{
    TKRCountedPtr<TKFLeafPart> root;
    KFLoadPartFromResource(KFCode("Dlog"), KFPreferencesDialogID, &root, false);
    auto* dialog = dynamic_cast<TKFPreferencesDialog*>(root.Get());
    if (!dialog) {
        // A root of some other class was still loaded and has to be closed before raising.
        if (root)
            root->AsPart()->Close();
        KRThrow(KRErrBadParameter, KFPrefsManagerSourcePath, KFPrefsManagerLineNoDialog);
    }
    // The dialog closes on every way out, also when a page raises.
    struct TCloser {
        TKFPreferencesDialog* dialog;
        ~TCloser() { dialog->CloseDialog(); }
    } closer{dialog};
    // Must come before SwitchToPage, since it empties the slots and sets the current page to -1.
    dialog->SetManager(this);
    if (TKFLeafPart* popup = dialog->FindPartByIDPtr(int32_t(KFPreferencesPopupID), nullptr)) {
        FillCategoryPopup(popup);
        if (TKFPrefsCategory* current = GetCategory(fCurrentCategory)) {
            const int32_t item = current->GetPopupItem();
            popup->AsPart()->SetValue(&item, KFCode("in32"), false, false);
        }
    }
    // Shows the remembered page directly, without depending on a message from the pop-up.
    dialog->SwitchToPage(fCurrentCategory);
    // When Run answers false, this final apply is skipped and the remembered category stays as it
    // was. With live preferences, changes already applied by HandleMessage remain in the records.
    if (dialog->Run()) {
        dialog->ApplyPages();
        fCurrentCategory = dialog->GetCurrentPage();
    }
}

void TKFPrefsManager::DeleteCategories()
{
    for (uint32_t i = 0; i < fCategories.GetCount(); ++i)
        delete fCategories[i];
    // Emptying the list keeps the destructor from deleting the same categories again after an
    // explicit call.
    fCategories.SetCount(0);
}

void TKFPrefsManager::ReadToken(uint32_t key, TKRiostream& stream)
{
    TKFPrefsCategory* category = FindCategory(key);
    // Keys that match no category go to the base class; a matching one has its block read into the
    // record through the streamer.
    if (!category) {
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
    TComponentParameterStreamer adapter;
    adapter.SetTarget(category->AsParameters());
    adapter.ReadBlock(stream);
}

void TKFPrefsManager::WriteTokens(TKRiostream& stream)
{
    // Each block is written under the key that ReadToken searches for, so reading does not depend
    // on the order of categories.
    for (uint32_t i = 0; i < fCategories.GetCount(); ++i) {
        TComponentParameterStreamer adapter;
        adapter.SetTarget(fCategories[i]->AsParameters());
        KRWriteStreamBasedBlock(adapter, stream, fCategories[i]->GetKey());
    }
}

// ---- the program's manager

namespace {

// A static object: its destructor deletes the categories at program exit.
TKFPrefsManager gProgramPrefsManager;

} // namespace

TKFPrefsManager& KFGetProgramPrefsManager() { return gProgramPrefsManager; }

// Passes the address of the static manager, so the framework receives nothing it would have to
// delete.
void KFInstallPrefsManager() { KFSetPrefsManager(&gProgramPrefsManager); }
