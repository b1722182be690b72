/*
 * Turns a part's shared options into keyed tokens and back, leaving out most that stand at their
 * defaults. Two things decide what is written: the entries that differ from their defaults now,
 * and those that already did when the first read began, kept in fClassEntries. NoteClassEntries
 * therefore has to run after the part's class has set its start values and before a token is read.
 * A new option needs a case in ReadToken, a write in WriteTokens and, unless it is always written,
 * a bit of its own.
 */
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
        // The token is read as a long but the field has 16 bits; -1, the value for no list,
        // survives the cast.
        toolTipListID = static_cast<int16_t>(KRReadTokenLong(stream));
        break;
    case KFCode("UseD"):
        // Kept as a number in 8 bits: 5 stays 5, while 256 would become 0.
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

namespace {

// The entries that are written only away from their defaults, one bit each.
enum : uint32_t {
    // The bits live only in memory, so they may be renumbered as long as they stay distinct.
    kDataFamily = 1u << 0,
    kEnableFamily = 1u << 1,
    kDataScale = 1u << 2,
    kHelp = 1u << 3,
    kToolTip = 1u << 4,
    kEnabled = 1u << 5,
    kShown = 1u << 6,
    kDelayed = 1u << 7,
    kEmbossed = 1u << 8,
    kSendsData = 1u << 9,
    kSendsEnable = 1u << 10,
    kReceivesData = 1u << 11,
    kReceivesEnable = 1u << 12,
    kClipsToParent = 1u << 13,
    kCursor = 1u << 14,
    kConstraints = 1u << 15,
    kUsesData = 1u << 16,
    kErasesBackground = 1u << 17,
    kInvalidatesWhole = 1u << 18,
    kContextualMenu = 1u << 19,
    kSwapsOrientation = 1u << 20,
};

} // namespace

uint32_t TKFPartInfo::EntriesAwayFromDefaults() const
{
    // These values repeat the initialisers in the class and must change with them, or a value
    // equal to the old default goes unwritten and reads back as the new one. Help and tool tip are
    // judged by the list ID alone, so an index without a list does not count.
    const struct {
        uint32_t bit;
        bool away;
    } entries[] = {
        {kDataFamily, dataFamily != 0},
        {kEnableFamily, enableFamily != 0},
        {kDataScale, dataScale != 1.0f},
        {kHelp, helpListID != -1},
        {kToolTip, toolTipListID != -1},
        {kEnabled, enabled != 1},
        {kShown, shown != 1},
        {kDelayed, delayed != 0},
        {kEmbossed, embossed != 1},
        {kSendsData, sendsData != 0},
        {kSendsEnable, sendsEnable != 0},
        {kReceivesData, receivesData != 0},
        {kReceivesEnable, receivesEnable != 0},
        {kClipsToParent, clipsToParent != 1},
        {kCursor, cursorID != 0},
        {kConstraints, constraints.HasConstraints()},
        {kUsesData, usesData != 0},
        {kErasesBackground, erasesBackground != 0},
        {kInvalidatesWhole, invalidatesWhole != 0},
        {kContextualMenu, contextualMenuID != -1},
        {kSwapsOrientation, swapsOrientation != 0},
    };
    // With enabled 0, cursorID 7 and the rest at their defaults, bits 5 and 14 give 0x4020.
    uint32_t away = 0;
    for (const auto& entry : entries)
        if (entry.away)
            away |= entry.bit;
    return away;
}

void TKFPartInfo::NoteClassEntries()
{
    // Only the first call counts; a second read would otherwise take the values of the first for
    // the class's own.
    if (fClassEntriesTaken)
        return;
    fClassEntries = EntriesAwayFromDefaults();
    fClassEntriesTaken = true;
}

void TKFPartInfo::ReadBlock(TKRiostream& stream)
{
    // Has to come before the tokens, which overwrite the start values it looks at.
    NoteClassEntries();
    TKRStreamBased::ReadBlock(stream);
}

void TKFPartInfo::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    // If a class starts invalidatesWhole at 1 and the part now has 0, the value equals the default
    // and sets no bit, but the class's bit still gets the 0 written. Without that the next read
    // would leave the class's 1 in place.
    const uint32_t written = EntriesAwayFromDefaults() | fClassEntries;
    if (written & kDataFamily)
        KRWriteLongToken(stream, KFCode("DatF"), dataFamily);
    if (written & kEnableFamily)
        KRWriteLongToken(stream, KFCode("EnbF"), enableFamily);
    if (written & kDataScale)
        KRWriteDoubleToken(stream, KFCode("DatS"), dataScale);
    // One bit covers both tokens, so the index goes out with its list even when it is 0.
    if (written & kHelp) {
        KRWriteLongToken(stream, KFCode("HlpB"), helpListID);
        KRWriteLongToken(stream, KFCode("HlpI"), helpIndex);
    }
    if (written & kToolTip) {
        KRWriteLongToken(stream, KFCode("TTpB"), toolTipListID);
        KRWriteLongToken(stream, KFCode("TTpI"), toolTipIndex);
    }
    KRWriteTextStyleToken(stream, KFCode("TxtS"), textStyle);
    const struct {
        uint32_t bit;
        uint32_t key;
        uint8_t value;
    } flags[] = {
        {kEnabled, KFCode("Enab"), enabled},
        {kShown, KFCode("Shwn"), shown},
        {kDelayed, KFCode("Dely"), delayed},
        {kEmbossed, KFCode("Embs"), embossed},
        {kSendsData, KFCode("SndD"), sendsData},
        {kSendsEnable, KFCode("SndE"), sendsEnable},
        {kReceivesData, KFCode("RcvD"), receivesData},
        {kReceivesEnable, KFCode("RcvE"), receivesEnable},
        {kClipsToParent, KFCode("ClpP"), clipsToParent},
    };
    // The order of the table is the order in the stream, so moving a row changes the records
    // written.
    for (const auto& flag : flags)
        if (written & flag.bit)
            KRWriteBoolToken(stream, flag.key, flag.value != 0);
    if (written & kCursor)
        KRWriteLongToken(stream, KFCode("CrID"), cursorID);
    if (written & kConstraints)
        KRWriteStreamBasedBlock(constraints, stream, KFCode("Cnst"));
    // The number itself: written as a boolean, a 5 read back as 1 would be lost.
    if (written & kUsesData)
        KRWriteLongToken(stream, KFCode("UseD"), usesData);
    // Stays out of the table, as do the entries after it, because they follow the cursor, the
    // constraints and 'UseD' in the stream.
    if (written & kErasesBackground)
        KRWriteBoolToken(stream, KFCode("PErB"), erasesBackground != 0);
    if (written & kInvalidatesWhole)
        KRWriteBoolToken(stream, KFCode("MInv"), invalidatesWhole != 0);
    if (written & kContextualMenu)
        KRWriteShortToken(stream, KFCode("CtxM"), contextualMenuID);
    if (written & kSwapsOrientation)
        KRWriteBoolToken(stream, KFCode("SwpO"), swapsOrientation != 0);
}
