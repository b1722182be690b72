/*
 * Checks the core's global objects in two stages. A static object copies a selection of them while
 * static objects are still being constructed, and the first test compares those copies once the
 * test program runs, which shows that the globals were ready in time. The other tests read the
 * globals directly and compare their texts, capacities, identifier bytes, colours, rectangles and
 * starting states with values written out here. They only read, so they need no order among
 * themselves, but they do expect that nothing else in the program has changed the globals before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KRCoreInterfaceIDs.h"
#include "KRGlobals.h"

namespace {

// A static object of the ordinary kind: whatever the link order, the core's globals
// must be built before it runs.
struct TEarlyReader {
    std::string separator, mark, integerTag, textTag, separatorItem, submenuMark;
    // Members whose expected value is 0 start at 99 instead, so a count that was never read cannot
    // pass for a correct one.
    uint32_t emptyCapacity = 0, pathCapacity = 0, rects = 99, lastStyleNameCapacity = 0;
    uint16_t lastStyleSize = 0;
    int32_t lastStyleIndex = -1;
    uint16_t schemeWhite = 0, imageColors = 99;
    // Only copies values into its own members and leaves the checking to a test, since it runs
    // before the test framework has started any test. The texts are copied into std::string, so
    // later changes to the globals would not alter what was seen here.
    TEarlyReader()
    {
        separator = g_KRSeparatorText.GetCString();
        mark = g_KRNumberMarkText.GetCString();
        integerTag = g_KRImageIntegerTag.GetCString();
        textTag = g_KRImageTextTag.GetCString();
        separatorItem = g_KRSeparatorItemText.GetCString();
        submenuMark = g_KRSubmenuMarkText.GetCString();
        emptyCapacity = g_KREmptyString.GetCapacity();
        pathCapacity = g_KRTempFolderPath.GetCapacity();
        rects = g_KRMonitorRects.GetCount();
        // Entry 11 is the last of the twelve styles, so finding it complete suggests the whole
        // array was constructed and filled, not just its beginning.
        lastStyleNameCapacity = g_KRStandardTextStyles[11].fontName.GetCapacity();
        // The interface defaults have filled the table by now.
        lastStyleSize = g_KRStandardTextStyles[11].GetSize();
        lastStyleIndex = g_KRStandardTextStyles[11].GetStandardStyle();
        // The default scheme's 'TxVL' is white once its constructor has run.
        schemeWhite = g_KRColorScheme.GetRoleColor(27).green;
        imageColors = static_cast<uint16_t>(g_KRUIImageColors.GetCount());
    }
};
// C++ does not fix the order in which static objects of different source files are constructed, so
// an ordinary object like this one could otherwise meet globals that are not yet built.
TEarlyReader g_earlyReader;

TEST(CoreGlobals, ObjectsAreBuiltBeforeOtherStaticObjects)
{
    EXPECT_EQ(g_earlyReader.separator, "-");
    EXPECT_EQ(g_earlyReader.mark, "#");
    EXPECT_EQ(g_earlyReader.integerTag, "{T}");
    EXPECT_EQ(g_earlyReader.textTag, "{TChp}");
    EXPECT_EQ(g_earlyReader.separatorItem, "!Separator");
    EXPECT_EQ(g_earlyReader.submenuMark, ">");
    EXPECT_EQ(g_earlyReader.emptyCapacity, 15u);
    EXPECT_EQ(g_earlyReader.pathCapacity, 255u);
    EXPECT_EQ(g_earlyReader.rects, 0u);
    EXPECT_EQ(g_earlyReader.lastStyleNameCapacity, 63u);
    EXPECT_EQ(g_earlyReader.lastStyleSize, 12);
    EXPECT_EQ(g_earlyReader.lastStyleIndex, 11);
    EXPECT_EQ(g_earlyReader.schemeWhite, 0xFFFF);
    EXPECT_EQ(g_earlyReader.imageColors, 0);
}

TEST(CoreGlobals, StandardTextStylesAreTheTwelveEntries)
{
    // Addresses are compared, not contents: the function must hand out the table entry itself, so
    // that a change made through the pointer reaches the shared style.
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
        EXPECT_EQ(KRGetStandardTextStyle(i), &g_KRStandardTextStyles[i]) << i;
    // The values lie just below the range, just past the last index of 11, and far outside; each
    // must give null instead of a pointer beyond the array.
    for (int32_t i : {-1, 12, 1000})
        EXPECT_EQ(KRGetStandardTextStyle(i), nullptr) << i;
    // The global default style is compared with a newly constructed one, so the test follows the
    // constructor's defaults without repeating their numbers.
    const TKRTextStyle fresh;
    EXPECT_EQ(g_KRDefaultTextStyle.standardStyle, fresh.standardStyle);
    EXPECT_EQ(g_KRDefaultTextStyle.size, fresh.size);
    EXPECT_TRUE(g_KRDefaultTextStyle.fontName.IsEmpty());
}

TEST(CoreGlobals, StringsAndTheirCapacities)
{
    const struct {
        const char* name;
        // A reference, so the checks look at the global itself; a copied string might not keep the
        // same capacity.
        const TKRString& string;
        const char* text;
        uint32_t capacity;
    } cases[] = {
        {"empty", g_KREmptyString, "", 15},
        {"language", g_KRLanguageCode, "", 15},
        {"separator", g_KRSeparatorText, "-", 15},
        {"number mark", g_KRNumberMarkText, "#", 15},
        {"integer tag", g_KRImageIntegerTag, "{T}", 15},
        {"float tag", g_KRImageFloatTag, "{S}", 15},
        {"text tag", g_KRImageTextTag, "{TChp}", 15},
        {"separator item", g_KRSeparatorItemText, "!Separator", 15},
        {"submenu mark", g_KRSubmenuMarkText, ">", 15},
        {"temp folder name", g_KRTempFolderName, "", 63},
        {"temp folder path", g_KRTempFolderPath, "", 255},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.string.GetCString(), c.text) << c.name;
        // The byte length leaves out the terminating zero, as strlen does. Capacity is checked
        // apart from it: "!Separator" uses 10 bytes of 15, and the empty folder path still has
        // room for 255.
        EXPECT_EQ(c.string.GetByteLength(), std::strlen(c.text)) << c.name;
        EXPECT_EQ(c.string.GetCapacity(), c.capacity) << c.name;
    }
}

// The 16 bytes of an identifier from its registry text, parsed here on its own: the
// first three fields little-endian, the last eight bytes in order.
std::vector<uint8_t> RegistryBytes(const char* text)
{
    // Braces and dashes are dropped first, leaving 32 hex digits, so byte i is always the two
    // digits at 2 * i.
    std::string hex;
    for (const char* p = text; *p; ++p)
        if (*p != '{' && *p != '}' && *p != '-')
            hex += *p;
    auto byteAt = [&](int i) { return uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), 0, 16)); };
    // The 4-byte field and the two 2-byte fields are reversed, the rest is kept in order.
    // "83EA30CF-7D91-4914-AAB4..." becomes CF 30 EA 83, 91 7D, 14 49, AA B4 and so on.
    return {byteAt(3),  byteAt(2),  byteAt(1),  byteAt(0), byteAt(5),  byteAt(4),
            byteAt(7),  byteAt(6),  byteAt(8),  byteAt(9), byteAt(10), byteAt(11),
            byteAt(12), byteAt(13), byteAt(14), byteAt(15)};
}

TEST(CoreGlobals, InterfaceIdentifiersInMemoryOrder)
{
    const struct {
        const KRInterfaceId& id;
        const char* text;
    } cases[] = {
        {g_KRTranscoderInterfaceID, "{83EA30CF-7D91-4914-AAB4-9E656C01273E}"},
        {g_KRAudioBufferInterfaceID, "{9BCD0330-5DBC-46C9-BCB4-C00ACC001651}"},
        {g_KRPostscriptContextInterfaceID, "{54F6C681-30A9-11D3-9B56-0060973D5267}"},
        {g_KRFileInterfaceID, "{58F19440-50E7-11D2-A63C-0000C03B8B53}"},
        {g_KRGraphicContextInterfaceID, "{9AB72E20-D94F-11D1-A0D5-00AA00D307EB}"},
        {g_KRLargeFileInterfaceID, "{E4F3B79A-CFBC-4C4F-ADC8-EE2F5C0F8254}"},
        {g_KRFontListInterfaceID, "{E37B67B2-1768-11D3-BAB4-0000E8DD86D4}"},
        {g_KRFontInterfaceID, "{CE14A700-200D-11D3-A4CC-0060089603D4}"},
        {g_KRCollectionContextInterfaceID, "{D5F6FC21-16BD-4AAD-ADFD-1F59810A7657}"},
        {g_KRSocketInterfaceID, "{19E4DDEC-7730-4268-BD12-485EF2762DA8}"},
    };
    // The raw copy below takes exactly 16 bytes, so a structure with padding or another size must
    // stop the build.
    static_assert(sizeof(KRInterfaceId) == 16, "identifiers are 16 bytes");
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(16);
        std::memcpy(bytes.data(), &c.id, 16);
        EXPECT_EQ(bytes, RegistryBytes(c.text)) << c.text;
    }
    EXPECT_NE(g_KRTranscoderInterfaceID, g_KRAudioBufferInterfaceID);
}

TEST(CoreGlobals, ColoursPointsAndRectangles)
{
    const struct {
        const char* name;
        const TKRColorRGB16& colour;
        uint16_t r, g, b;
    } colours[] = {
        {"black", g_KRBlackColor, 0, 0, 0},
        {"white", g_KRWhiteColor, 0xFFFF, 0xFFFF, 0xFFFF},
        {"red", g_KRRedColor, 0xFFFF, 0, 0},
        {"blue", g_KRBlueColor, 0, 0, 0xFFFF},
        {"light gray", g_KRLightGrayColor, 0xDDDD, 0xDDDD, 0xDDDD},
    };
    for (const auto& c : colours) {
        EXPECT_EQ(c.colour.red, c.r) << c.name;
        EXPECT_EQ(c.colour.green, c.g) << c.name;
        EXPECT_EQ(c.colour.blue, c.b) << c.name;
    }
    EXPECT_EQ(g_KRZeroPoint, TKRPoint(0, 0));
    const struct {
        const char* name;
        const TKRRect& rect;
        // The expected edges are unsigned because 0x80000000 does not fit a signed 32-bit number.
        // The comparison casts the real edges the same way, so INT32_MIN matches 0x80000000 bit
        // for bit.
        uint32_t l, t, r, b;
    } rects[] = {
        {"zero", g_KRZeroRect, 0, 0, 0, 0},
        {"zero slot", g_KRZeroSlotRect, 0, 0, 0, 0},
        {"inverted", g_KRInvertedRect, 0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000000},
        {"largest", g_KRLargestRect, 0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(uint32_t(c.rect.left), c.l) << c.name;
        EXPECT_EQ(uint32_t(c.rect.top), c.t) << c.name;
        EXPECT_EQ(uint32_t(c.rect.right), c.r) << c.name;
        EXPECT_EQ(uint32_t(c.rect.bottom), c.b) << c.name;
    }
    // The two zero rectangles have equal values but must remain separate objects with their own
    // addresses.
    EXPECT_NE(&g_KRZeroRect, &g_KRZeroSlotRect);
}

TEST(CoreGlobals, TheInvertedRectangleIsEmptyAndAnyUnionReplacesIt)
{
    EXPECT_TRUE(g_KRInvertedRect.IsEmpty());
    const TKRRect others[] = {{0, 0, 1, 1},
                              {-5, -7, 3, 2},
                              {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                              {100, 200, 100, 200}};
    // The inverted rectangle works as the starting value for gathering bounds: its left and top
    // are the largest numbers and its right and bottom the smallest, so the other rectangle's
    // edges win. This must hold even for {100, 200, 100, 200}, which has no area.
    for (const TKRRect& o : others) {
        TKRRect r = g_KRInvertedRect;
        r.Union(o);
        EXPECT_EQ(r.left, o.left);
        EXPECT_EQ(r.top, o.top);
        EXPECT_EQ(r.right, o.right);
        EXPECT_EQ(r.bottom, o.bottom);
    }
}

TEST(CoreGlobals, TheLargestRectangleContainsEveryPoint)
{
    // Right and bottom are excluded, so the one column and row at INT32_MAX are not
    // inside: the largest rectangle is the plane a 32-bit rectangle can hold.
    const TKRPoint points[] = {{0, 0},
                               {INT32_MIN, INT32_MIN},
                               {INT32_MAX - 1, INT32_MAX - 1},
                               {INT32_MIN, INT32_MAX - 1},
                               {-1, 1}};
    for (const TKRPoint& p : points)
        EXPECT_TRUE(g_KRLargestRect.Contains(p)) << p.x << "," << p.y;
    // The width, INT32_MAX - INT32_MIN, is 2^32 - 1 and does not fit a signed 32-bit number;
    // wrapped, it would read as -1. Emptiness must therefore not be judged from such a difference.
    EXPECT_FALSE(g_KRLargestRect.IsEmpty());
}

TEST(CoreGlobals, NumbersContainersAndRecords)
{
    // The factor is 1/65536, a power of two that a float holds exactly, so plain equality is
    // enough. 0x18000 is 98304, and 98304 / 65536 = 1.5.
    EXPECT_EQ(g_KRFixedToFloat * 65536.0f, 1.0f);
    EXPECT_EQ(g_KRFixedToFloat * float(0x18000), 1.5f);
    EXPECT_EQ(g_KRLocalizedFiles.GetCount(), 0u);
    EXPECT_EQ(g_KRMonitorRects.GetCount(), 0u);
    EXPECT_EQ(g_KREmptyParamArray.GetCount(), 0u);
    EXPECT_EQ(g_KRPlatformEventState.word, 0u);
    // The state can be read as one word or as separate bytes, and both views must start at zero.
    for (uint8_t b : g_KRPlatformEventState.bytes)
        EXPECT_EQ(b, 0);
    // Both pointers start as null, so code that uses them has to cope with null until something
    // sets them.
    EXPECT_EQ(g_KRBinaryFileRegistry, nullptr);
    EXPECT_EQ(g_KRSMPApplication, nullptr);
}

} // namespace
