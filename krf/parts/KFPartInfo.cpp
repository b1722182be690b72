#include "parts/KFPartInfo.h"

#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

void TKFPartInfo::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("DatF"):
        dataFamily = KRReadTokenLong(stream);
        break;
    case KFCode("EnbF"):
        enableFamily = KRReadTokenLong(stream);
        break;
    case KFCode("HlpB"):
        helpListID = KRReadTokenLong(stream);
        break;
    case KFCode("HlpI"):
        helpIndex = KRReadTokenLong(stream);
        break;
    case KFCode("TTpI"):
        toolTipIndex = KRReadTokenLong(stream);
        break;
    case KFCode("TTpB"):
        toolTipListID = static_cast<int16_t>(KRReadTokenLong(stream));
        break;
    case KFCode("UseD"):
        usesData = static_cast<uint8_t>(KRReadTokenLong(stream));
        break;
    case KFCode("DatS"):
        dataScale = static_cast<float>(KRReadTokenDouble(stream));
        break;
    case KFCode("CrID"): {
        // A 0 keeps the cursor set before.
        const int32_t cursor = KRReadTokenLong(stream);
        if (cursor != 0)
            cursorID = cursor;
        break;
    }
    case KFCode("CtxM"):
        contextualMenuID = KRReadTokenShort(stream);
        break;
    case KFCode("Enab"):
        enabled = KRReadTokenBool(stream);
        break;
    case KFCode("Shwn"):
        shown = KRReadTokenBool(stream);
        break;
    case KFCode("Dely"):
        delayed = KRReadTokenBool(stream);
        break;
    case KFCode("Embs"):
        embossed = KRReadTokenBool(stream);
        break;
    case KFCode("SndD"):
        sendsData = KRReadTokenBool(stream);
        break;
    case KFCode("SndE"):
        sendsEnable = KRReadTokenBool(stream);
        break;
    case KFCode("RcvD"):
        receivesData = KRReadTokenBool(stream);
        break;
    case KFCode("RcvE"):
        receivesEnable = KRReadTokenBool(stream);
        break;
    case KFCode("ClpP"):
        clipsToParent = KRReadTokenBool(stream);
        break;
    case KFCode("PErB"):
        erasesBackground = KRReadTokenBool(stream);
        break;
    case KFCode("MInv"):
        invalidatesWhole = KRReadTokenBool(stream);
        break;
    case KFCode("SwpO"):
        swapsOrientation = KRReadTokenBool(stream);
        break;
    case KFCode("TxtS"):
        KRReadTextStyleToken(stream, textStyle);
        break;
    case KFCode("Cnst"):
        constraints.ReadBlock(stream);
        break;
    default:
        TKRStreamBased::ReadToken(key, stream);
    }
}

void TKFPartInfo::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    if (dataFamily != 0)
        KRWriteLongToken(stream, KFCode("DatF"), dataFamily);
    if (enableFamily != 0)
        KRWriteLongToken(stream, KFCode("EnbF"), enableFamily);
    if (dataScale != 1.0f)
        KRWriteDoubleToken(stream, KFCode("DatS"), dataScale);
    if (helpListID != -1) {
        KRWriteLongToken(stream, KFCode("HlpB"), helpListID);
        KRWriteLongToken(stream, KFCode("HlpI"), helpIndex);
    }
    if (toolTipListID != -1) {
        KRWriteLongToken(stream, KFCode("TTpB"), toolTipListID);
        KRWriteLongToken(stream, KFCode("TTpI"), toolTipIndex);
    }
    KRWriteTextStyleToken(stream, KFCode("TxtS"), textStyle);
    if (enabled != 1)
        KRWriteBoolToken(stream, KFCode("Enab"), enabled != 0);
    if (shown != 1)
        KRWriteBoolToken(stream, KFCode("Shwn"), shown != 0);
    if (delayed != 0)
        KRWriteBoolToken(stream, KFCode("Dely"), true);
    if (embossed != 1)
        KRWriteBoolToken(stream, KFCode("Embs"), embossed != 0);
    if (sendsData != 0)
        KRWriteBoolToken(stream, KFCode("SndD"), true);
    if (sendsEnable != 0)
        KRWriteBoolToken(stream, KFCode("SndE"), true);
    if (receivesData != 0)
        KRWriteBoolToken(stream, KFCode("RcvD"), true);
    if (receivesEnable != 0)
        KRWriteBoolToken(stream, KFCode("RcvE"), true);
    if (clipsToParent != 1)
        KRWriteBoolToken(stream, KFCode("ClpP"), clipsToParent != 0);
    if (cursorID != 0)
        KRWriteLongToken(stream, KFCode("CrID"), cursorID);
    if (constraints.HasConstraints())
        KRWriteStreamBasedBlock(constraints, stream, KFCode("Cnst"));
    // The number itself: written as a boolean, a 5 read back as 1 would be lost.
    if (usesData != 0)
        KRWriteLongToken(stream, KFCode("UseD"), usesData);
    if (erasesBackground != 0)
        KRWriteBoolToken(stream, KFCode("PErB"), true);
    if (invalidatesWhole != 0)
        KRWriteBoolToken(stream, KFCode("MInv"), true);
    if (contextualMenuID != -1)
        KRWriteShortToken(stream, KFCode("CtxM"), contextualMenuID);
    if (swapsOrientation != 0)
        KRWriteBoolToken(stream, KFCode("SwpO"), true);
}
