/*
 * Checks TKRICCProfile as it is built up in memory: header defaults, tag directory, sizes of text
 * tags, the test for matrix and curves, and channel counts. Most tests run a table of cases
 * through one method, with small helpers that dirty a header, read the clock or fill tag slots.
 * The directory follows a fixed order of calls: AllocateTagDirectory sets the number of entries,
 * then SetTagEntry fills them and hands back the padded size that leads to the next offset. The
 * last test takes the same path with directories from real files, and is skipped when the
 * environment names no folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KRDateTime.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRfstream.h"
#include "sharedimplementation/ICCProfile.h"
#include "sharedimplementation/ImageSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

// A header whose every field holds something InitHeader must replace or keep.
void Scribble(TKRICCHeader& h)
{
    // Unlike the pattern below, a number that the test can recognise afterwards, since InitHeader
    // is to leave the size alone. The other fields must not start at zero, or a field that ought
    // to be cleared would pass untouched.
    h.size = 1234;
    h.cmmType = h.version = h.deviceClass = h.colorSpace = h.connectionSpace = 0xA5A5A5A5;
    for (uint16_t& d : h.date)
        d = 0xA5A5;
    h.signature = h.platform = h.flags = h.manufacturer = h.model = 0xA5A5A5A5;
    h.attributes[0] = h.attributes[1] = h.intent = h.creator = 0xA5A5A5A5;
    h.illuminant = TKRColorXYZ::FromValues(0xA5A5, 0xA5A5, 0xA5A5);
    std::memset(h.reserved, 0xFF, sizeof h.reserved);
}

// Year, month, day, hour, minute and second, in the same order as Now, so that the two can be
// compared directly.
std::vector<uint16_t> DateOf(const TKRICCHeader& h) { return {h.date, h.date + 6}; }

std::vector<uint16_t> Now()
{
    TKRDateTime now;
    now.SetToNow();
    TKRDateFields f;
    now.GetFields(f);
    return {uint16_t(f.year), uint16_t(f.month),  uint16_t(f.day),
            uint16_t(f.hour), uint16_t(f.minute), uint16_t(f.second)};
}

// Passes the length along, so zero bytes inside the text survive. The new string is handed over as
// a raw pointer to the tag that stores it.
TKRString* Text(const std::string& bytes)
{
    return new TKRDynamicString(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// One bit for each slot. The bit's position is the index into the table in MarkSlots, so the two
// must stay in step: kKC is 128, bit 7, and entry 7 is 'kTRC'.
enum Slot : unsigned {
    kR = 1,
    kG = 2,
    kB = 4,
    kW = 8,
    kRC = 16,
    kGC = 32,
    kBC = 64,
    kKC = 128,
};

// The slot of a tag signature, marked present with an empty record.
void Mark(TKRICCProfile& p, uint32_t signature)
{
    // Signatures without a case are ignored, which lets the distribution test pass in whatever a
    // directory contains.
    switch (signature) {
    case FourCC("rXYZ"):
        p.redColorant = new TKRColorXYZ;
        break;
    case FourCC("gXYZ"):
        p.greenColorant = new TKRColorXYZ;
        break;
    case FourCC("bXYZ"):
        p.blueColorant = new TKRColorXYZ;
        break;
    case FourCC("wtpt"):
        p.whitePoint = new TKRColorXYZ;
        break;
    case FourCC("rTRC"):
        p.redCurve = new TKRICCCurve;
        break;
    case FourCC("gTRC"):
        p.greenCurve = new TKRICCCurve;
        break;
    case FourCC("bTRC"):
        p.blueCurve = new TKRICCCurve;
        break;
    case FourCC("kTRC"):
        p.grayCurve = new TKRICCCurve;
        break;
    }
}

void MarkSlots(TKRICCProfile& p, unsigned slots)
{
    const uint32_t tags[] = {FourCC("rXYZ"), FourCC("gXYZ"), FourCC("bXYZ"), FourCC("wtpt"),
                             FourCC("rTRC"), FourCC("gTRC"), FourCC("bTRC"), FourCC("kTRC")};
    for (unsigned i = 0; i < 8; ++i)
        if (slots & (1u << i))
            Mark(p, tags[i]);
}

} // namespace

TEST(ICCProfile, InitHeaderFillsEveryFieldButTheSize)
{
    TKRICCProfile profile;
    Scribble(profile.header);
    profile.InitHeader(FourCC("mntr"), FourCC("RGB "), FourCC("XYZ "));
    const TKRICCHeader& h = profile.header;
    // The expected codes are written as numbers, so the table also checks the byte order of
    // FourCC: 'mntr' must be 0x6D6E7472, first letter highest.
    const struct {
        const char* field;
        uint32_t value, expected;
    } fields[] = {
        {"size", h.size, 1234},
        {"CMM", h.cmmType, 0},
        {"version", h.version, 0x02100000},
        {"class", h.deviceClass, 0x6D6E7472},
        {"space", h.colorSpace, 0x52474220},
        {"connection space", h.connectionSpace, 0x58595A20},
        {"file signature", h.signature, 0x61637370},
        {"platform", h.platform, 0x4D534654},
        {"flags", h.flags, 0},
        {"manufacturer", h.manufacturer, 0x6E6F6E65},
        {"model", h.model, 0x6E6F6E65},
        {"attributes high", h.attributes[0], 0},
        {"attributes low", h.attributes[1], 0},
        {"intent", h.intent, 0},
        {"illuminant X 1.15", h.illuminant.X, 0x7B6B},
        {"illuminant Y 1.15", h.illuminant.Y, 0x8000},
        {"illuminant Z 1.15", h.illuminant.Z, 0x698D},
        {"illuminant X written", h.IlluminantFixed16(0), 0x0000F6D6},
        {"illuminant Y written", h.IlluminantFixed16(1), 0x00010000},
        {"illuminant Z written", h.IlluminantFixed16(2), 0x0000D31A},
        {"creator", h.creator, 0x4B525245},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, f.expected) << f.field;
    EXPECT_EQ(std::vector<uint8_t>(h.reserved, h.reserved + 44), std::vector<uint8_t>(44, 0));
    // The index picks X, Y or Z as 0, 1 or 2; the next one throws.
    EXPECT_THROW(h.IlluminantFixed16(3), TKRException);
}

TEST(ICCProfile, TheHeaderIsDatedNowAndTwoCallsInOneSecondAgree)
{
    // A second may turn between the readings; then the round is tried again.
    bool compared = false;
    for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
        const std::vector<uint16_t> before = Now();
        TKRICCProfile first, second;
        first.InitHeader(FourCC("scnr"), FourCC("GRAY"), FourCC("Lab "));
        second.InitHeader(FourCC("mntr"), FourCC("RGB "), FourCC("XYZ "));
        // If the clock reads the same before and after, no second turned in between and both
        // headers must carry exactly that time. Otherwise the round proves nothing and is
        // repeated, up to five times.
        if (Now() != before)
            continue;
        compared = true;
        EXPECT_EQ(DateOf(first.header), before);
        EXPECT_EQ(DateOf(second.header), before);
        EXPECT_EQ(first.header.deviceClass, FourCC("scnr"));
    }
    // Fails the test if no round could be compared, instead of letting it pass without a check.
    ASSERT_TRUE(compared);
}

TEST(ICCProfile, SetTagEntryStoresTheSizeAndHandsBackItsPaddedForm)
{
    TKRICCProfile profile;
    ASSERT_EQ(profile.AllocateTagDirectory(5), KRNoErr);
    const struct {
        uint32_t size, handedBack;
    } cases[] = {{20, 20}, {21, 24}, {22, 24}, {23, 24}, {24, 24}};
    // The first free byte behind a directory of five entries, 132 + 60 = 192.
    uint32_t offset = 132 + 12 * 5;
    int32_t index = 0;
    for (const auto& c : cases) {
        uint32_t size = c.size;
        // The size goes in by reference and comes back rounded up to a multiple of four, while the
        // entry keeps the plain one: 21 is stored and 24 handed back.
        profile.SetTagEntry(index, FourCC("wtpt") + index, offset, size);
        EXPECT_EQ(size, c.handedBack) << c.size;
        const TKRICCTagEntry& entry = profile.GetTagEntry(index);
        EXPECT_EQ(entry.signature, FourCC("wtpt") + index);
        EXPECT_EQ(entry.offset, offset);
        EXPECT_EQ(entry.size, c.size);
        // Adding the padded size gives the start of the next tag. After the five cases this is 192
        // + 20 + 4 * 24 = 308.
        offset += size;
        ++index;
    }
    EXPECT_EQ(offset, 192u + 20 + 24 * 4);

    // No entry outside the directory is touched, nor the caller's size.
    uint32_t size = 21;
    for (int32_t outside : {-1, 5})
        EXPECT_THROW(profile.SetTagEntry(outside, 1, 2, size), TKRException) << outside;
    EXPECT_EQ(size, 21u);
    EXPECT_THROW(profile.GetTagEntry(5), TKRException);
}

TEST(ICCProfile, TheDirectoryIsMadeAnewAndRefusesCountsItCannotHold)
{
    TKRICCProfile profile;
    ASSERT_EQ(profile.AllocateTagDirectory(2), KRNoErr);
    uint32_t size = 20;
    profile.SetTagEntry(1, FourCC("desc"), 156, size);
    ASSERT_EQ(profile.AllocateTagDirectory(3), KRNoErr);
    EXPECT_EQ(profile.GetTagCount(), 3);
    // The entry filled above is gone: a new directory starts with cleared entries and takes
    // nothing over from the old one.
    EXPECT_EQ(profile.GetTagEntry(1).signature, 0u);
    // Negative counts, and one whose entries at 12 bytes each would need 0x180000000 bytes, more
    // than 32 bits can express. A refusal also drops the directory that was there, so the count
    // falls from 3 to 0.
    for (int32_t count : {-1, INT32_MIN, 0x20000000}) {
        EXPECT_EQ(profile.AllocateTagDirectory(count), KRErrOutOfMemory) << count;
        EXPECT_EQ(profile.GetTagCount(), 0);
    }
    // Zero is a valid count and gives an empty directory, not an error.
    EXPECT_EQ(profile.AllocateTagDirectory(0), KRNoErr);
    EXPECT_EQ(profile.GetTagCount(), 0);
}

TEST(ICCProfile, TextTagsTake90BytesAndTheirTexts)
{
    using namespace std::string_literals;
    // The size is 90 plus the bytes of both texts, closing zeros included where the text has them:
    // 90 + 5 + 10 = 105. It is not rounded to four, and an empty text counts the same as a missing
    // one.
    const struct {
        bool hasAscii;
        std::string ascii;
        bool hasUnicode;
        std::string unicode;
        int32_t size;
    } cases[] = {
        {false, "", false, "", 90},
        {true, "0123456789", false, "", 100},
        {false, "", true, "a\0b\0c\0"s, 96},
        {true, "", true, "", 90},
        {true, "sRGB\0"s, true, "s\0R\0G\0B\0\0\0"s, 105},
    };
    for (const auto& c : cases) {
        TICCTextTag tag;
        if (c.hasAscii)
            tag.ascii = Text(c.ascii);
        if (c.hasUnicode)
            tag.unicode = Text(c.unicode);
        EXPECT_EQ(tag.GetStoredSize(), c.size) << c.ascii.size() << " " << c.unicode.size();
    }
}

TEST(ICCProfile, MatrixAndCurvesNeedTheColorantsTheWhitePointAndCurves)
{
    const unsigned colorants = kR | kG | kB | kW;
    // The three colorants and the white point are all required, and with them either the grey
    // curve or the full set of three. Two colour curves alone fail, but do no harm beside a grey
    // one.
    const struct {
        unsigned slots;
        bool expected;
        const char* why;
    } cases[] = {
        {0, false, "empty"},
        {colorants | kRC | kGC, false, "two of the three curves"},
        {colorants | kRC | kGC | kKC, true, "with the grey curve"},
        {colorants | kKC, true, "the grey curve alone"},
        {colorants | kRC | kGC | kBC, true, "the three curves"},
        {kR | kG | kB | kKC | kRC | kGC | kBC, false, "no white point"},
        {kR | kG | kW | kRC | kGC | kBC, false, "no blue colorant"},
        {kG | kB | kW | kKC, false, "no red colorant"},
        {kR | kB | kW | kKC, false, "no green colorant"},
        {kKC | kRC | kGC | kBC | kW, false, "curves and white point only"},
    };
    for (const auto& c : cases) {
        TKRICCProfile profile;
        MarkSlots(profile, c.slots);
        EXPECT_EQ(profile.HasMatrixAndCurves(), c.expected) << c.why;
    }
}

TEST(ICCProfile, ChannelCountsFollowTheSpaceTable)
{
    // 'GRAY' has one channel and 'CMYK' four; the numbered spaces take their hexadecimal digit,
    // from '2CLR' to 'FCLR' with 15. What the table does not know counts as 3, including
    // lower-case spellings, '1CLR' and 'GCLR'.
    const struct {
        const char* space;
        int32_t channels;
    } rows[] = {
        {"GRAY", 1},  {"2CLR", 2},  {"4CLR", 4},  {"CMYK", 4},  {"5CLR", 5},  {"6CLR", 6},
        {"7CLR", 7},  {"8CLR", 8},  {"9CLR", 9},  {"ACLR", 10}, {"BCLR", 11}, {"CCLR", 12},
        {"DCLR", 13}, {"ECLR", 14}, {"FCLR", 15}, {"RGB ", 3},  {"XYZ ", 3},  {"Lab ", 3},
        {"3CLR", 3},  {"cmyk", 3},  {"gray", 3},  {"GCLR", 3},  {"1CLR", 3},  {"aCLR", 3},
        {"4clr", 3},  {"YCbr", 3},
    };
    for (const auto& row : rows) {
        const uint32_t space = uint32_t(uint8_t(row.space[0])) << 24 |
                               uint32_t(uint8_t(row.space[1])) << 16 |
                               uint32_t(uint8_t(row.space[2])) << 8 | uint8_t(row.space[3]);
        EXPECT_EQ(TKRICCProfile::ICCChannelCount(space), row.channels) << row.space;
    }
    EXPECT_EQ(TKRICCProfile::ICCChannelCount(0), 3);
}

// Two profiles of the distribution's free profile set, whose folder the test command
// hands over: their directories read entry by entry into a profile.
TEST(ICCProfile, DistributionProfilesReadThroughTheDirectory)
{
    const char* folder = std::getenv("KR_ICC_PROFILES");
    if (!folder || !*folder)
        GTEST_SKIP() << "KR_ICC_PROFILES names no folder (tools/test.sh sets it)";
    const struct {
        const char* file;
        bool matrixAndCurves;
        int32_t channels;
        const char* description; // its ASCII bytes, the zero byte included
        size_t descriptionLength;
    } cases[] = {
        {"sRGB.icc", true, 3, "sRGB", 5},
        {"Gray.icc", false, 1, "Gray", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string("Z:") + folder + "/" + c.file;
        TKRfstreamFromPath stream(path.c_str(), KRTranscoderWindows1252, 1, KRFileStreamWindowSize,
                                  nullptr);
        ASSERT_FALSE(stream.Failed()) << path;
        const uint32_t fileSize = stream.GetLength();
        // The first word of the header states the size of the whole file.
        EXPECT_EQ(KRReadBigEndian32(stream), fileSize);
        // Byte 16 holds the colour space, 36 the file signature and 128 the tag count. The
        // directory follows the count directly, so the loop below reads on without another seek.
        stream.Seek(16, 0);
        const uint32_t space = KRReadBigEndian32(stream);
        stream.Seek(36, 0);
        EXPECT_EQ(KRReadBigEndian32(stream), 0x61637370u);
        stream.Seek(128, 0);
        const int32_t count = static_cast<int32_t>(KRReadBigEndian32(stream));
        ASSERT_GT(count, 0);
        // Keeps a misread count from driving the loop and the allocation far beyond the file.
        ASSERT_LT(count, 100);

        TKRICCProfile profile;
        ASSERT_EQ(profile.AllocateTagDirectory(count), KRNoErr);
        uint32_t descriptionOffset = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t signature = KRReadBigEndian32(stream);
            const uint32_t offset = KRReadBigEndian32(stream);
            uint32_t size = KRReadBigEndian32(stream);
            // Added in 64 bits so that a large offset cannot wrap round. The check must come
            // before SetTagEntry, which rounds size up and could push the last tag past the end of
            // the file.
            EXPECT_LE(uint64_t(offset) + size, fileSize);
            profile.SetTagEntry(i, signature, offset, size);
            Mark(profile, signature);
            if (signature == FourCC("desc"))
                descriptionOffset = offset;
        }
        EXPECT_FALSE(stream.Failed());
        EXPECT_EQ(profile.HasMatrixAndCurves(), c.matrixAndCurves);
        EXPECT_EQ(TKRICCProfile::ICCChannelCount(space), c.channels);

        // Zero serves as the mark for no 'desc' found; a tag cannot start there, because the
        // header does.
        ASSERT_NE(descriptionOffset, 0u);
        stream.Seek(static_cast<int32_t>(descriptionOffset), 0);
        EXPECT_EQ(KRReadBigEndian32(stream), FourCC("desc"));
        // Skips the reserved word between the type signature and the count.
        KRReadBigEndian32(stream);
        const uint32_t asciiCount = KRReadBigEndian32(stream);
        TKRString* ascii = nullptr;
        ASSERT_EQ(KRReadCountedText(stream, ascii, asciiCount), KRNoErr);
        ASSERT_NE(ascii, nullptr);
        EXPECT_EQ(std::string(ascii->GetBuffer(), ascii->GetByteLength()),
                  std::string(c.description, c.descriptionLength));
        // The string was made by KRReadCountedText and no profile took it over, so the test
        // deletes it.
        delete ascii;
    }
}
