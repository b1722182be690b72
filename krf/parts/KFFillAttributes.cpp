#include "parts/KFFillAttributes.h"

#include "KRColorScheme.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

const KFFillAttributes g_KFDefaultFillAttributes;

void TKFFillAttributesTokenHandler::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("RedT"):
        fRecord->red = KRReadTokenUShort(stream);
        return;
    case KFCode("GrnT"):
        fRecord->green = KRReadTokenUShort(stream);
        return;
    case KFCode("BluT"):
        fRecord->blue = KRReadTokenUShort(stream);
        return;
    case KFCode("CInd"):
        // The older form: the index as it was stored.
        fRecord->role = KRReadTokenShort(stream);
        return;
    case KFCode("CLID"):
        fRecord->role = KRColorRoleFromCode(KRReadTokenKey(stream));
        return;
    default:
        TKRStreamBased::ReadToken(key, stream);
        return;
    }
}

void TKFFillAttributesTokenHandler::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    if (fRecord->role != 0) {
        KRWriteKeyToken(stream, KFCode("CLID"), KRColorRoleToCode(fRecord->role));
        return;
    }
    KRWriteUShortToken(stream, KFCode("RedT"), fRecord->red);
    KRWriteUShortToken(stream, KFCode("GrnT"), fRecord->green);
    KRWriteUShortToken(stream, KFCode("BluT"), fRecord->blue);
}

void KFReadFillAttributes(TKRiostream& stream, KFFillAttributes& record)
{
    TKFFillAttributesTokenHandler handler(&record);
    handler.ReadBlock(stream);
}

void KFWriteFillAttributes(TKRiostream& stream, uint32_t key, const KFFillAttributes& record)
{
    // The handler only reads the record while it writes.
    KFFillAttributes copy = record;
    TKFFillAttributesTokenHandler handler(&copy);
    KRWriteStreamBasedBlock(handler, stream, key);
}
