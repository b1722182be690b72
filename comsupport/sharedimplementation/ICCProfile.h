// The image library's colour profile (version 2.1): the 128-byte header held as
// numbers, the tag directory, and one owned slot per tag it keeps. The writer puts
// every number out big-endian; the illuminant is kept in 1.15 and written doubled.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRObject.h"
#include "sharedimplementation/ColorConversion.h"
#include "sharedimplementation/ImageSupport.h"

class TKRString;

// Signatures the header and the directory use.
constexpr uint32_t KRICCProfileSignature = 0x61637370;  // 'acsp'
constexpr uint32_t KRICCPlatformMicrosoft = 0x4D534654; // 'MSFT'
constexpr uint32_t KRICCNone = 0x6E6F6E65;              // 'none'
constexpr uint32_t KRICCCreator = 0x4B525245;           // 'KRRE'
constexpr uint32_t KRICCVersion21 = 0x02100000;
constexpr uint32_t KRICCDisplayClass = 0x6D6E7472;     // 'mntr'
constexpr uint32_t KRICCSpaceRGB = 0x52474220;         // 'RGB '
constexpr uint32_t KRICCSpaceXYZ = 0x58595A20;         // 'XYZ '
constexpr uint32_t KRICCSpaceGray = 0x47524159;        // 'GRAY'
constexpr uint32_t KRICCTagRedColorant = 0x7258595A;   // 'rXYZ'
constexpr uint32_t KRICCTagGreenColorant = 0x6758595A; // 'gXYZ'
constexpr uint32_t KRICCTagBlueColorant = 0x6258595A;  // 'bXYZ'
constexpr uint32_t KRICCTagWhitePoint = 0x77747074;    // 'wtpt'
constexpr uint32_t KRICCTagRedCurve = 0x72545243;      // 'rTRC'
constexpr uint32_t KRICCTagGreenCurve = 0x67545243;    // 'gTRC'
constexpr uint32_t KRICCTagBlueCurve = 0x62545243;     // 'bTRC'
constexpr uint32_t KRICCTagGrayCurve = 0x6B545243;     // 'kTRC'
constexpr uint32_t KRICCTagDescription = 0x64657363;   // 'desc'

// Where the header's fields stand in a written profile, and its size.
enum : uint32_t {
    KRICCHeaderSize = 128,
    KRICCReservedBytes = 44,
    // The header, the tag count and one 12-byte entry per tag come before the tags.
    KRICCTagEntrySize = 12,
};

// The header's fields in their order in the file.
struct TKRICCHeader {
    uint32_t size = 0;
    uint32_t cmmType = 0;
    uint32_t version = 0;
    uint32_t deviceClass = 0;
    uint32_t colorSpace = 0;
    uint32_t connectionSpace = 0;
    uint16_t date[6] = {0, 0, 0, 0, 0, 0}; // year, month, day, hours, minutes, seconds
    uint32_t signature = 0;
    uint32_t platform = 0;
    uint32_t flags = 0;
    uint32_t manufacturer = 0;
    uint32_t model = 0;
    uint32_t attributes[2] = {0, 0};
    uint32_t intent = 0;
    TKRColorXYZ illuminant; // 1.15
    uint32_t creator = 0;
    uint8_t reserved[KRICCReservedBytes] = {};

    // The illuminant's X, Y or Z (0, 1, 2) as the s15Fixed16 number the file holds.
    uint32_t IlluminantFixed16(int component) const;
};

// One directory entry: the data's offset from the profile's start and its size
// without padding.
struct TKRICCTagEntry {
    uint32_t signature = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// A tone curve ('curv'): its 16-bit entries, owned.
class TKRICCCurve : public TKRObject {
public:
    TKRICCCurve() = default;
    ~TKRICCCurve();
    TKRICCCurve(const TKRICCCurve&) = delete;
    TKRICCCurve& operator=(const TKRICCCurve&) = delete;

    uint32_t count = 0;
    uint16_t* entries = nullptr;
};

// A text description ('desc' and its kin): the ASCII and the Unicode texts (owned,
// either may be absent) and the fixed script-code part.
class TICCTextTag : public TKRObject {
public:
    TICCTextTag() = default;
    ~TICCTextTag();
    TICCTextTag(const TICCTextTag&) = delete;
    TICCTextTag& operator=(const TICCTextTag&) = delete;

    // The bytes the tag takes in a file: the fixed fields (23) and the script-code part
    // (67), the ASCII bytes and the Unicode bytes.
    int32_t GetStoredSize() const;

    TKRString* ascii = nullptr;
    uint32_t unicodeLanguage = 0;
    TKRString* unicode = nullptr;
    uint16_t scriptCode = 0;
    uint8_t scriptCount = 0;
    uint8_t scriptText[67] = {};
};

class TKRICCProfile : public TKRObject {
public:
    TKRICCProfile() = default;
    // Deletes the slots, the directory and the records.
    ~TKRICCProfile();
    TKRICCProfile(const TKRICCProfile&) = delete;
    TKRICCProfile& operator=(const TKRICCProfile&) = delete;

    // A header of version 2.1 for the class and the two spaces, dated now (local time),
    // with the D50 illuminant and the reserved bytes zero; the size is left alone.
    void InitHeader(uint32_t deviceClass, uint32_t colorSpace, uint32_t connectionSpace);
    // A directory of count empty entries in place of the one held; KRErrOutOfMemory,
    // with no directory, for a count below 0 or one that cannot be had.
    KRErr AllocateTagDirectory(int32_t count);
    // Stores the entry at index with the size as given, then rounds the caller's size
    // up to a multiple of 4. An index outside the directory raises KRErrBadParameter.
    void SetTagEntry(int32_t index, uint32_t signature, uint32_t offset, uint32_t& size);
    // Whether the colorants and the white point are there, and with them either the
    // grey curve or all three colour curves.
    bool HasMatrixAndCurves() const;
    // The number of channels of a colour space; 3 for every space it does not name.
    static int32_t ICCChannelCount(uint32_t colorSpace);

    int32_t GetTagCount() const { return fTagCount; }
    // The entry at index; an index outside the directory raises KRErrBadParameter.
    const TKRICCTagEntry& GetTagEntry(int32_t index) const;

    TKRICCHeader header;

    // The slots; null for a tag the profile does not have. The profile owns them.
    TKRColorXYZ* redColorant = nullptr;
    TKRColorXYZ* greenColorant = nullptr;
    TKRColorXYZ* blueColorant = nullptr;
    TKRColorXYZ* whitePoint = nullptr;
    TKRICCCurve* redCurve = nullptr;
    TKRICCCurve* greenCurve = nullptr;
    TKRICCCurve* blueCurve = nullptr;
    TKRICCCurve* grayCurve = nullptr;

    TKRICCProfileSequence sequence;
    TKRICCScreening screening;
    TKRICCCRDInfo crdInfo;

private:
    void CheckIndex(int32_t index) const;

    int32_t fTagCount = 0;
    TKRICCTagEntry* fTags = nullptr;
};
