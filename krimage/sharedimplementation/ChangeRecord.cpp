// Change records.
#include "sharedimplementation/ChangeRecord.h"

#include "KRUnknownInterface.h"

// The counted pointer keeps the subject alive as long as the record, which is what lets GetSubject
// return a plain pointer.
TKRChangeRecord::TKRChangeRecord(const TKRRect& rect, IKRUnknown* subject, uint32_t mask)
    : fRect(rect), fSubject(subject), fMask(mask)
{
}

void TKRChangeRecord::Create(TKRCountedPtr<TKRChangeRecord>& out, const TKRRect& rect,
                             IKRUnknown* subject, uint32_t mask)
{
    TKRCountedPtrOut<TKRChangeRecord>(&out).AdoptNew(new TKRChangeRecord(rect, subject, mask));
}

KRErr TKRChangeRecord::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (!slot)
        return KRErrNullPointer;
    if (id == IID_IKRChangeRecord) {
        TKRCountedPtrOut<IKRChangeRecord>(static_cast<TKRCountedPtr<IKRChangeRecord>*>(slot))
            .Assign(this);
        return KRNoErr;
    }
    if (id == IID_IUnknown) {
        TKRCountedPtrOut<IKRUnknown>(static_cast<TKRCountedPtr<IKRUnknown>*>(slot))
            .Assign(static_cast<TKRSMPCountedObject*>(this));
        // The cast picks one fixed base, so repeated requests for the identity get the same
        // pointer.
        return KRNoErr;
    }
    return KRErrNoInterface;
}

// Refuses only a content change whose mask shares a bit with the record's: 6 against 2 is refused,
// 6 against 1 accepted. A record with mask 0 refuses nothing.
bool TKRChangeRecord::Accepts(uint32_t kind, uint32_t mask)
{
    return !(kind == KRChangeContent && (fMask & mask) != 0);
}

// Leaves the output untouched when it returns false.
bool KRChangeRect(IKRUnknown* data, TKRRect& out)
{
    if (!data)
        return false;
    TKRCountedPtr<IKRChangeRecord> record;
    if (data->QueryInterface(IID_IKRChangeRecord, &record) != KRNoErr || !record)
        return false;
    record->GetRect(out);
    return true;
}
