// The image library's colour profile (version 2.1): the 128-byte header held as
// numbers, the tag directory, and one owned slot per tag it keeps. The writer puts
// every number out big-endian; the illuminant is kept in 1.15 and written doubled.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRObject.h"
#include "sharedimplementation/ColorConversion.h"
#include "sharedimplementation/ImageSupport.h"

class IKRFile;
class TKRString;
class TKRiostream;

// A profile that does not hold what its own directory or counts say, or a tag whose
// type is not the one its signature calls for.
constexpr KRErr KRErrBadProfile = KRErrCannotOpenDocument;
// The save dialog's command and the file type of saved profiles ('icm' and a zero byte).
constexpr int32_t KRICCSaveCommand = 1030;
constexpr uint32_t KRICCFileType = 0x69636D00;

// Signatures the header and the directory use.
constexpr uint32_t KRICCProfileSignature = 0x61637370;  // 'acsp'
constexpr uint32_t KRICCPlatformMicrosoft = 0x4D534654; // 'MSFT'
constexpr uint32_t KRICCNone = 0x6E6F6E65;              // 'none'
constexpr uint32_t KRICCCreator = 0x4B525245;           // 'KRRE'
constexpr uint32_t KRICCVersion21 = 0x02100000;
constexpr uint32_t KRICCDisplayClass = 0x6D6E7472;      // 'mntr'
constexpr uint32_t KRICCSpaceRGB = 0x52474220;          // 'RGB '
constexpr uint32_t KRICCSpaceXYZ = 0x58595A20;          // 'XYZ '
constexpr uint32_t KRICCSpaceGray = 0x47524159;         // 'GRAY'
constexpr uint32_t KRICCTagRedColorant = 0x7258595A;    // 'rXYZ'
constexpr uint32_t KRICCTagGreenColorant = 0x6758595A;  // 'gXYZ'
constexpr uint32_t KRICCTagBlueColorant = 0x6258595A;   // 'bXYZ'
constexpr uint32_t KRICCTagWhitePoint = 0x77747074;     // 'wtpt'
constexpr uint32_t KRICCTagRedCurve = 0x72545243;       // 'rTRC'
constexpr uint32_t KRICCTagGreenCurve = 0x67545243;     // 'gTRC'
constexpr uint32_t KRICCTagBlueCurve = 0x62545243;      // 'bTRC'
constexpr uint32_t KRICCTagGrayCurve = 0x6B545243;      // 'kTRC'
constexpr uint32_t KRICCTagDescription = 0x64657363;    // 'desc'
constexpr uint32_t KRICCTagNamedColors = 0x6E636C32;    // 'ncl2'
constexpr uint32_t KRICCTagOldNamedColors = 0x6E636F6C; // 'ncol'
// The family of the components that read and write named colours.
constexpr uint32_t KRColorSetFamily = 0x63736574; // 'cset'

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

// 'calt': year, month, day, hours, minutes, seconds.
struct TKRICCDateTime : public TKRObject {
    uint16_t fields[6] = {0, 0, 0, 0, 0, 0};
};

// 'meas': the measurement conditions, numbers as the file holds them.
struct TKRICCMeasurement : public TKRObject {
    uint32_t observer = 0;
    TKRColorXYZ backing; // 1.15
    uint32_t geometry = 0;
    uint32_t flare = 0;
    uint32_t illuminant = 0;
};

// 'view': the viewing conditions.
struct TKRICCViewingConditions : public TKRObject {
    TKRColorXYZ illuminant; // 1.15
    TKRColorXYZ surround;   // 1.15
    uint32_t illuminantType = 0;
};

// 'bfd ': the under-colour-removal and black-generation curves and the description
// bytes after them, owned.
class TKRICCUcrBg : public TKRObject {
public:
    TKRICCUcrBg() = default;
    ~TKRICCUcrBg();
    TKRICCUcrBg(const TKRICCUcrBg&) = delete;
    TKRICCUcrBg& operator=(const TKRICCUcrBg&) = delete;

    uint32_t ucrCount = 0;
    uint16_t* ucr = nullptr;
    uint32_t bgCount = 0;
    uint16_t* bg = nullptr;
    TKRString* description = nullptr;
};

// What a 'cset' component answers for named colours: it takes a tag's bytes (type
// signature first) and gives its 'ncl2' bytes back.
constexpr KRInterfaceId IID_IKRNamedColorSet =
    KRMakeInterfaceId(0xBF55B910, 0xBD55, 0x11D2, 0xA4, 0xC5, 0x00, 0x60, 0x97, 0x3D, 0x52, 0x67);
class IKRNamedColorSet : public IKRUnknown {
public:
    virtual KRErr ReadNamedColors(const uint8_t* data, uint32_t size) = 0;
    // The size of the tag it writes, and the tag into a block of that size.
    virtual KRErr GetEncodedSize(uint32_t& size) = 0;
    virtual KRErr EncodeNamedColors(uint8_t* data, uint32_t size) = 0;

protected:
    ~IKRNamedColorSet() = default;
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

    // Reads the profile of the path over what the profile holds: nothing for a null or
    // empty path; KRErrBadFormat when the file does not open. Every count, offset and
    // size is checked against the file before anything is allocated or read: a file
    // that does not hold them, or a tag of the wrong type, gives KRErrBadProfile, the
    // tags read before staying. A named-colour tag needs a 'cset' component of the
    // profile's colour space (KRErrNotImplemented without one). Tags of other
    // signatures are skipped; the first error ends the read; the file is closed.
    KRErr Read(const char* path);
    // The directory and the size for the slots present, in the writer's order; the
    // first tag's data at 132 + 12 x count, each tag's size rounded up to 4.
    // KRErrNotImplemented for a 'crdi' tag or a slot the writer cannot encode.
    KRErr ComputeLayout();
    // The header (the illuminant doubled), the reserved bytes, the directory and every
    // tag, big-endian, as ComputeLayout laid them out (it runs first).
    KRErr Write(TKRiostream& stream);
    // A monitor profile ('mntr', 'RGB ', 'XYZ ') of the colorants, the white point (also
    // the illuminant), copies of the three curves and a description whose script-code
    // part is 66 spaces; laid out.
    void BuildDisplayProfile(const TKRColorXYZ& red, const TKRColorXYZ& green,
                             const TKRColorXYZ& blue, const TKRColorXYZ& white,
                             const TKRICCCurve& redTone, const TKRICCCurve& greenTone,
                             const TKRICCCurve& blueTone, const TKRString& description);
    // Asks the application's save dialog for a file ("ICC Profiles") and writes the
    // profile there through a temporary file beside it that replaces the file in one
    // step, so a failure leaves the old file as it was. The saved file into out; out
    // empty when the person cancelled. Failures are raised.
    void SaveProfileAs(TKRCountedPtr<IKRFile>& out);

    // Every slot emptied.
    void ClearTags();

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
    TKRColorXYZ* blackPoint = nullptr;
    TKRColorXYZ* luminance = nullptr;
    TKRICCDateTime* calibrationDate = nullptr;
    TKRString* copyright = nullptr; // 'cprt': the text bytes as stored
    TKRString* target = nullptr;    // 'targ'
    TICCTextTag* description = nullptr;
    TICCTextTag* manufacturerDescription = nullptr; // 'dmnd'
    TICCTextTag* modelDescription = nullptr;        // 'dmdd'
    TICCTextTag* screeningDescription = nullptr;    // 'scrd'
    TICCTextTag* viewingDescription = nullptr;      // 'vued'
    TKRICCMeasurement* measurement = nullptr;
    TKRICCViewingConditions* viewing = nullptr;
    TKRICCUcrBg* ucrBg = nullptr;
    uint32_t* technology = nullptr; // 'tech'
    // The component holding the named colours and the tag they came from.
    TKRCountedPtr<IKRNamedColorSet> namedColors;
    uint32_t namedColorsTag = 0;

    // Present when the flag is set.
    TKRICCProfileSequence sequence;
    bool hasSequence = false;
    TKRICCScreening screening;
    bool hasScreening = false;
    TKRICCCRDInfo crdInfo;
    bool hasCRDInfo = false;

private:
    void CheckIndex(int32_t index) const;

    int32_t fTagCount = 0;
    TKRICCTagEntry* fTags = nullptr;
};
