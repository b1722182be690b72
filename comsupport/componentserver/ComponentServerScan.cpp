// The registration scan of the server: the 'COMP' resources of a resource file and the
// companions of each.
#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRErrorAlert.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRStringUtils.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"

namespace {

constexpr uint32_t k3DOutputFamily = 0x33446F75; // '3Dou'

// Classes of '3Dou' that are never registered, whatever file describes them.
constexpr KRInterfaceId kRefusedClasses[] = {
    KRMakeInterfaceId(0x67F59407, 0xEB77, 0x459F, 0x86, 0x00, 0x06, 0x77, 0xDD, 0x94, 0x5B, 0x8B),
    KRMakeInterfaceId(0xAE74AFE3, 0x3586, 0x463D, 0xA0, 0xB1, 0x4F, 0x0B, 0xE8, 0xBF, 0xC8, 0x91),
    KRMakeInterfaceId(0x33042E36, 0x5EEB, 0x4C08, 0xAD, 0x8C, 0xD7, 0xE1, 0x80, 0xBF, 0xBE, 0x7F),
};

enum : int16_t {
    kExcludedEntry = 2,
    kTooOldEntry = 3,
    kTooNewEntry = 4,
};

// The family-typed data of a record until a class takes it.
class TScanData {
public:
    // Takes over one use of the handle without adding to it. Null is accepted, and then there is
    // nothing to release.
    explicit TScanData(TKRResourceHandle* handle) : fHandle(handle) {}
    ~TScanData()
    {
        if (fHandle)
            fHandle->Release();
    }
    TScanData(const TScanData&) = delete;
    TScanData& operator=(const TScanData&) = delete;
    // Hands the use to the caller and empties the field, so the destructor no longer releases it.
    TKRResourceHandle* Take()
    {
        TKRResourceHandle* handle = fHandle;
        fHandle = nullptr;
        return handle;
    }

private:
    TKRResourceHandle* fHandle;
};

// An entry of 'STR#' 1000 with the record's name in ^0; the name alone without one.
void ShowRecordAlert(int16_t entry, const TKRString& name)
{
    TKRDynamicString text;
    if (KRGetIndexedStringCurrent(text, KRComponentServerStringList, entry) == KRNoErr)
        KRReplaceParam(text, name, 0);
    else
        text = name;
    KRShowErrorAlert(text);
}

// The wildcard stands for the class and not the family: with it, the pair ('regi', '****') matches
// any class of 'regi' and nothing outside that family. Without it, '****' is compared like an
// ordinary class id.
bool Contains(const TComponentClassPairs& pairs, uint32_t familyId, uint32_t classId, bool wildcard)
{
    for (uint32_t i = 0; i < pairs.GetCount(); ++i) {
        const TComponentClassPair& pair = pairs[i];
        if (pair.familyId == familyId &&
            (pair.classId == classId || (wildcard && pair.classId == KRAnyComponentClass)))
            return true;
    }
    return false;
}

// The version table's verdict: 0 within bounds (or not in the table), else the entry
// that tells why not.
int16_t VersionRefusal(const uint32_t* versions, int32_t highest, const TCOMPRecord& record)
{
    // The table starts with its number of pairs, then holds a family id and its lowest version for
    // each, while highest is shared by the listed families. With {1, 'regi', 3} and highest 5, a
    // 'regi' record of version 2 gives entry 3, version 6 gives entry 4, and versions 3 to 5 give
    // 0.
    if (!versions)
        return 0;
    const uint32_t count = versions[0];
    for (uint32_t i = 0; i < count; ++i) {
        if (versions[1 + 2 * i] != record.familyId)
            continue;
        const int32_t lowest = static_cast<int32_t>(versions[2 + 2 * i]);
        if (record.recordVersion < lowest)
            return kTooOldEntry;
        if (record.recordVersion > highest)
            return kTooNewEntry;
        return 0;
    }
    return 0;
}

// Compares the identifier from the companion, not the record's four-byte class id, so the
// identifiers must be loaded before this is asked. The same identifier in another family is not
// refused.
bool IsRefusedClass(const TCOMPRecord& record, const TComponentIdentifiers& ids)
{
    if (record.familyId != k3DOutputFamily)
        return false;
    for (const KRInterfaceId& refused : kRefusedClasses)
        if (ids.classId == refused)
            return true;
    return false;
}

} // namespace

// A null file or one without a file object raises, but a file that does not exist is passed over
// quietly and leaves the remembered file as it was.
void TComponentServer::RegisterFromResourceFile(TKRResourceFile* file, KRBuiltInCreator creator)
{
    if (!file)
        KRThrow(KRErrBadParameter, KRComponentServerSourceFile,
                KRComponentServerLineNoResourceFile);
    if (!file->GetFile())
        KRThrow(KRErrBadParameter, KRComponentServerSourceFile, KRComponentServerLineNoFileObject);
    if (!file->GetFile()->Exists())
        return;
    ScanCOMPResources(nullptr, creator, file, nullptr, g_ComponentServerScanMode, nullptr, nullptr);
    // Set after the scan, so a scan that ends with an exception leaves the earlier file
    // remembered.
    fRegisteredFile = file;
}

void TComponentServer::ScanCOMPResources(TComponentModule* module, KRBuiltInCreator creator,
                                         TKRResourceFile* file, const uint32_t* versions,
                                         int32_t highest, const TComponentClassPairs* include,
                                         const TComponentClassPairs* exclude)
{
    if (!file)
        return;
    // Lookups through the chain start at the scanned file.
    TKRSaveResourceFile saved;
    // The companion loaders below are given a resource id but no file, so they depend on the
    // current file being set here.
    KRSetCurrentResourceFile(file);
    const uint32_t count = file->CountResources(KRComponentRecordType);
    // Resource indexes start at 1, so the last one equals the count.
    for (uint32_t index = 1; index <= count; ++index) {
        TKRResourceHandle* handle = nullptr;
        // A resource that cannot be fetched is skipped and the scan goes on. An exception from
        // reading the record leaves the loop instead, and the classes registered before it stay.
        if (file->GetIndexedResource(KRComponentRecordType, index, handle, true) != KRNoErr ||
            !handle)
            continue;
        const int16_t id = handle->GetId();
        TCOMPRecord record;
        {
            TKRHeldResource held(handle);
            TKRResourceStream stream(handle, 1);
            TCOMPRecord::Read(stream, record);
        }
        // Tested before the exclusion list and the versions, so a record outside the inclusion
        // list is dropped without an alert.
        if (include && !Contains(*include, record.familyId, record.classId, false))
            continue;
        if (exclude && Contains(*exclude, record.familyId, record.classId, true)) {
            ShowRecordAlert(kExcludedEntry, record.name);
            continue;
        }
        if (const int16_t refusal = VersionRefusal(versions, highest, record)) {
            ShowRecordAlert(refusal, record.name);
            continue;
        }
        // Owned from here on, so a record dropped further down, or an exception from a companion,
        // still gives the data back.
        TScanData data(KRLoadComponentData(record.familyId, id));
        TComponentIdentifiers ids;
        KRLoadComponentIdentifiers(id, ids);
        if (IsRefusedClass(record, ids))
            continue;
        TComponentUIInfo uiInfo;
        const bool hasUIInfo = KRLoadComponentUIInfo(id, uiInfo);
        TComponentInfo info;
        const bool hasInfo = KRLoadComponentInfo(id, info);
        // A record without this companion states no requirements and is kept.
        if (hasInfo && !MeetsRequirements(info))
            continue;
        const TComponentUIInfo* givenUIInfo = hasUIInfo ? &uiInfo : nullptr;
        const TComponentInfo* givenInfo = hasInfo ? &info : nullptr;
        if (module) {
            RegisterClass(record, data.Take(), ids, module, id, givenUIInfo, givenInfo);
            continue;
        }
        TComponentFamily* family = FindFamily(record.familyId);
        // Built-in classes need their family registered before the scan. Otherwise the record is
        // dropped without an alert, and its data is released at the end of this pass.
        if (!family)
            continue;
        family->AddBuiltInClass(record, data.Take(), ids, creator, id, givenUIInfo, givenInfo);
    }
}
