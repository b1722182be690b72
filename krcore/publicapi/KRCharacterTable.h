// The character table that converts texts byte by byte, read from 'TRSL' 10000: a
// map per direction (0 drops the byte, 27 replaces it by its expansion text) and an
// optional expansion list per direction.
#pragma once

#include <cstdint>

#include "KRObject.h"

class TKRCharacterTable : public TKRObject {
public:
    TKRCharacterTable();
    ~TKRCharacterTable();
    TKRCharacterTable(const TKRCharacterTable&) = delete;
    TKRCharacterTable& operator=(const TKRCharacterTable&) = delete;

    // Fills the maps and lists from table data of the given size. Data that is too
    // short for its maps or lists, or a list entry without its terminating 0, throws
    // KRErrBadFormat and leaves the table as it was.
    void Load(const uint8_t* data, uint32_t size);
    // The replacement text of the byte in the list of the direction (0 reading,
    // 1 writing); null when the list or the entry is missing.
    const char* FindExpansion(uint8_t byte, int32_t direction) const;
    const uint8_t* GetMap(int32_t direction) const { return direction ? fWriteMap : fReadMap; }

    static constexpr uint8_t kDrop = 0;
    static constexpr uint8_t kExpand = 27;

private:
    uint8_t fReadMap[256];
    uint8_t fWriteMap[256];
    uint8_t* fReadList; // length byte and entries; null when none
    uint8_t* fWriteList;
};

// Makes a new table from the data and installs it, deleting the one it replaces.
// Bad data throws and leaves the installed table in place.
void KRInstallCharacterTable(const uint8_t* data, uint32_t size);
void KRDisposeCharacterTable();
TKRCharacterTable* KRGetCharacterTable();
bool KRCharacterTableDisabled();
