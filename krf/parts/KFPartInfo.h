// The options every part shares, kept in the part and stored as its 'PInT' block: enabled
// and shown, clipping, help and tool-tip texts, the cursor, the contextual menu, the text
// style, the constraints, and the enable and data families through which parts hand
// enable states and values to each other. Only what differs from the defaults is written.
#pragma once

#include <cstdint>

#include "KRStreamBased.h"
#include "KRTextStyle.h"
#include "parts/KFConstraints.h"

class TKFPartInfo : public TKRStreamBased {
public:
    TKFPartInfo() = default;
    TKFPartInfo(const TKFPartInfo&) = default;
    TKFPartInfo& operator=(const TKFPartInfo&) = default;
    virtual ~TKFPartInfo() = default;

    // The first block read notes which entries the part's class starts away from their
    // defaults; then as ReadToken reads them.
    void ReadBlock(TKRiostream& stream) override;
    // Notes the class's entries once, as the first block read would: a record read
    // without a 'PInT' writes them as one read with an empty block does.
    void NoteClassEntries();
    // Any order, the last value wins; unknown keys are skipped.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // In a fixed order, each entry only when it differs from its default or when the
    // class of a part that was read starts it elsewhere (a static text invalidating
    // its whole self): a value read that equals the default would otherwise come back
    // as the class's at the next read. 'TxtS' always.
    void WriteTokens(TKRiostream& stream) override;

    int32_t infoVersion = 2;       // neither read nor written
    int32_t dataFamily = 0;        // 'DatF'
    int32_t enableFamily = 0;      // 'EnbF'
    float dataScale = 1.0f;        // 'DatS'
    int32_t helpListID = -1;       // 'HlpB': 'STR#' list of the help text; -1 none
    int32_t helpIndex = 0;         // 'HlpI'
    int16_t toolTipListID = -1;    // 'TTpB'
    int32_t toolTipIndex = 0;      // 'TTpI'
    TKRTextStyle textStyle;        // 'TxtS'
    uint8_t enabled = 1;           // 'Enab'
    uint8_t shown = 1;             // 'Shwn'
    uint8_t delayed = 0;           // 'Dely'
    uint8_t embossed = 1;          // 'Embs'
    uint8_t sendsData = 0;         // 'SndD'
    uint8_t sendsEnable = 0;       // 'SndE'
    uint8_t receivesData = 0;      // 'RcvD'
    uint8_t receivesEnable = 0;    // 'RcvE'
    uint8_t clipsToParent = 1;     // 'ClpP'
    int32_t cursorID = 0;          // 'CrID': 0 none
    TKFConstraints constraints;    // 'Cnst'
    uint8_t usesData = 0;          // 'UseD': a number some part classes keep
    uint8_t erasesBackground = 0;  // 'PErB'
    uint8_t invalidatesWhole = 0;  // 'MInv'
    uint8_t swapsOrientation = 0;  // 'SwpO'
    int16_t contextualMenuID = -1; // 'CtxM': -1 none

private:
    // One bit per entry that is away from its default now.
    uint32_t EntriesAwayFromDefaults() const;

    uint32_t fClassEntries = 0; // the entries away from their defaults before reading
    bool fClassEntriesTaken = false;
};
