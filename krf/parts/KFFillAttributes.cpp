#include "parts/KFFillAttributes.h"

#include <cstdint>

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
    const int32_t role = fRecord->role;
    if (role >= 1 && role < KRColorRoleCount) {
        KRWriteKeyToken(stream, KFCode("CLID"), KRColorRoleToCode(role));
        return;
    }
    if (role != 0) {
        // No code names this role; its index reads back as it is. 'CInd' holds 16 bits:
        // a role beyond them stays outside the scheme, which draws every such role alike.
        const int32_t kept = role < INT16_MIN ? INT16_MIN : role > INT16_MAX ? INT16_MAX : role;
        KRWriteShortToken(stream, KFCode("CInd"), static_cast<int16_t>(kept));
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
