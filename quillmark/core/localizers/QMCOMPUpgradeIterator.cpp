#include "core/localizers/QMCOMPUpgradeIterator.h"

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "core/KFCode.h"

namespace {

constexpr uint32_t kComponentType = KFCode("COMP");

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

} // namespace

QMCOMPUpgradeIterator::QMCOMPUpgradeIterator(const TKRString& folder)
    : TRecursiveFileIterator(folder.GetCString(), false, nullptr, false)
{
    // Copied: the walk outlives no change to the registry.
    if (const TKRFileTypeList* registry = KRGetFileTypeRegistry())
        if (const TKRFileTypeRecord* resources = registry->Find(KFCode("Rsrc"))) {
            fFilterRecord = *resources;
            fFilter = &fFilterRecord;
        }
}

void QMCOMPUpgradeIterator::VisitFile(IKRFile* file) { QMUpgradeCOMPResources(file); }

void QMUpgradeCOMPResources(IKRFile* file)
{
    // The file current before is current again once this one is closed.
    TKRSaveResourceFile saved;
    TKRResourceFile resources(file, true, false);
    RaiseIf(resources.GetOpenError());
    // The records change in memory only; the update below writes the whole file anew
    // beside it and puts it in place in one step. A record that fails leaves the file
    // as it was, so closing must not write what was changed so far.
    resources.SetWriteOnClose(false);
    const uint32_t count = resources.CountResources(kComponentType);
    for (uint32_t i = 1; i <= count; ++i) {
        TKRResourceHandle* handle = nullptr;
        if (resources.GetIndexedResource(kComponentType, i, handle, true) != KRNoErr || !handle)
            continue;
        TKRHeldResource held(handle);
        TCOMPRecord record;
        {
            TKRResourceStream reading(handle, 1);
            TCOMPRecord::Read(reading, record);
        }
        record.recordVersion = QMCurrentInterfaceVersion;
        {
            TKRResourceStream writing(handle, 2);
            TCOMPRecord::Write(writing, record);
            if (writing.Failed())
                KR_THROW(KRErrBadFormat);
        }
        RaiseIf(resources.MarkChanged(handle));
    }
    RaiseIf(resources.Update(nullptr));
}

void QMRunCOMPUpgrade(const TKRString& folder)
{
    QMCOMPUpgradeIterator upgrade(folder);
    upgrade.Run();
}
