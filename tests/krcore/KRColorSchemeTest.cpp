// The colour scheme: its default token text, the shades its roles derive from the base
// colours, the role codes, and loading from 'CSch' resources.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace krcolorschemetest {

const TKRColorRGB16 kBlack(0, 0, 0);
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);

// Packs the characters into one number with the first in the highest byte, so "MAVL" becomes
// 0x4D41564C. It turns the role codes held as text in a table into values that compare equal to
// those from FourCC.
uint32_t CodeOf(const std::string& text)
{
    uint32_t code = 0;
    // The cast to uint8_t in the body stops a character above 0x7F from sign-extending over the
    // bytes already packed.
    for (char c : text)
        code = code << 8 | uint8_t(c);
    return code;
}

// Colours are compared as text so that a failed check prints all three channels: (1, 2, 3) gives
// 0001,0002,0003. Three groups of four digits, two commas and the ending null take 15 of the 32
// bytes.
std::string Hex(const TKRColorRGB16& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x,%04x,%04x", c.red, c.green, c.blue);
    return text;
}

// Writes the scheme with its 'CSch' key and braces around it, which is the form ReadBlock below
// takes, so one can feed the other.
std::string Written(TKRColorScheme& scheme)
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteStreamBasedBlock(scheme, out, FourCC("CSch"));
    return WrittenText(out);
}

// The text read as a block whose key was read.
void ReadBlock(TKRColorScheme& scheme, const std::string& text)
{
    TextInput in(text);
    // The key has to come off the stream first, because the scheme's own ReadBlock starts behind
    // it. A wrong key is reported but does not stop the read.
    EXPECT_EQ(FourCC("CSch"), KRReadTokenKey(*in));
    scheme.ReadBlock(*in);
}

// Compares the base colours and ramp, which a scheme is given, and also the role colours, which it
// derives from them. A copy or a read that carried over the bases but left stale shades would fail
// only in the last check of the loop.
void ExpectSameScheme(const TKRColorScheme& a, const TKRColorScheme& b)
{
    EXPECT_EQ(Hex(a.GetMajorColor()), Hex(b.GetMajorColor()));
    EXPECT_EQ(Hex(a.GetMinorColor()), Hex(b.GetMinorColor()));
    EXPECT_EQ(Hex(a.GetControlColor()), Hex(b.GetControlColor()));
    EXPECT_EQ(Hex(a.GetHighlightColor()), Hex(b.GetHighlightColor()));
    EXPECT_EQ(Hex(a.GetBackgroundColor()), Hex(b.GetBackgroundColor()));
    EXPECT_EQ(Hex(a.GetDragColor()), Hex(b.GetDragColor()));
    EXPECT_EQ(Hex(a.GetTextBaseColor()), Hex(b.GetTextBaseColor()));
    for (int32_t role = 0; role < KRColorRoleCount; ++role) {
        // The floats are compared exactly, so a ramp value such as 0.3 must come through the
        // written text without losing a bit.
        EXPECT_EQ(a.GetRampValue(role), b.GetRampValue(role)) << role;
        EXPECT_EQ(Hex(a.GetRoleColor(role)), Hex(b.GetRoleColor(role))) << role;
    }
}

// Channels are decimal 16-bit values: 30840 is 0x7878 and 37265 is 0x9191. The ramp is one line of
// 32 values, role 0 first, so the drag role 26 has 0 and the text roles 27 to 31 have 1, 0.75,
// 0.5, 0.25 and 0. The literals join without a break inside that line.
const char kDefaultText[] = "CSch {\r\n"
                            "MajB {\r\nRedT 30840\r\nGrnT 30840\r\nBluT 37265\r\n}\r\n"
                            "MinB {\r\nRedT 49344\r\nGrnT 46260\r\nBluT 35723\r\n}\r\n"
                            "CtrB {\r\nRedT 33667\r\nGrnT 39578\r\nBluT 43947\r\n}\r\n"
                            "HilB {\r\nRedT 0\r\nGrnT 65535\r\nBluT 65535\r\n}\r\n"
                            "BckB {\r\nRedT 30840\r\nGrnT 30840\r\nBluT 37265\r\n}\r\n"
                            "DnDB {\r\nRedT 0\r\nGrnT 65535\r\nBluT 0\r\n}\r\n"
                            "Text {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\n}\r\n"
                            "Ramp 0,0.75,0.55,0.48,0.27,0.18,0.91,0.81,0.71,0.51,0.41,0.91,0.79,"
                            "0.59,0.4,0.2,0.9,0.8,0.75,0.5,0.4,0.87,0.65,0.48,0.25,0.18,0,1,0.75,"
                            "0.5,0.25,0\r\n"
                            "}\r\n";

TEST(ColorScheme, TheDefaultSchemeWritesItsTokenText)
{
    TKRColorScheme scheme;
    EXPECT_EQ(Written(scheme), kDefaultText);
    // This reads shared state, so it holds only while no test run earlier in the same process
    // changes g_KRColorScheme.
    EXPECT_EQ(Written(g_KRColorScheme), kDefaultText) << "the process-wide scheme is the default";
}

// A grey base keeps its lum, so every shade of it is the grey of the role's ramp.
TEST(ColorScheme, ShadesOfAGreyBaseAreTheGreyOfTheirRamp)
{
    // 0x6000 is about 0.375 of full scale. The default ramps lie on both sides of it, such as 0.27
    // and 0.75, so some roles have to come out darker than the base and others lighter.
    const TKRColorRGB16 grey(0x6000, 0x6000, 0x6000);
    TKRColorScheme scheme;
    scheme.SetMajorColor(grey);
    scheme.SetMinorColor(grey);
    scheme.SetControlColor(grey);
    scheme.SetBackgroundColor(grey);
    scheme.SetTextBaseColor(grey);
    // Role 0 is left out because it belongs to none of the base colours set above.
    for (int32_t role = 1; role < KRColorRoleCount; ++role) {
        // Highlight and drag roles show their base colour itself and not a shade, so the ramp says
        // nothing about them.
        if ((role >= KRFirstHighlightRole && role <= KRLastHighlightRole) || role == KRDragRole)
            continue;
        const double expected = scheme.GetRampValue(role) * 65535.0;
        const TKRColorRGB16& c = scheme.GetRoleColor(role);
        // The margin absorbs rounding in the shade arithmetic. Role 3 has ramp 0.48, which gives
        // 31456.8, so both 31456 and 31457 pass. The channels must still equal each other exactly,
        // or the grey would pick up a tint.
        EXPECT_NEAR(c.red, expected, 1.5) << role;
        EXPECT_EQ(c.red, c.green) << role;
        EXPECT_EQ(c.red, c.blue) << role;
    }
}

// The text roles 27 and 31 are white and black at ramp 1.0 and 0.0 whatever the colour.
TEST(ColorScheme, EachBaseColourShadesItsOwnRoles)
{
    // The setter is a pointer to member, so one loop can drive every base colour. The role range
    // includes both first and last.
    struct Case {
        const char* name;
        void (TKRColorScheme::*setter)(const TKRColorRGB16&);
        int32_t first, last;
    };
    const Case cases[] = {
        {"major", &TKRColorScheme::SetMajorColor, 1, 5},
        {"minor", &TKRColorScheme::SetMinorColor, 6, 10},
        {"control", &TKRColorScheme::SetControlColor, 11, 15},
        {"highlight", &TKRColorScheme::SetHighlightColor, 16, 20},
        {"background", &TKRColorScheme::SetBackgroundColor, 21, 25},
        {"drag", &TKRColorScheme::SetDragColor, 26, 26},
        {"text", &TKRColorScheme::SetTextBaseColor, 28, 30},
    };
    for (const Case& c : cases) {
        const TKRColorScheme before;
        TKRColorScheme scheme;
        (scheme.*c.setter)(TKRColorRGB16(0x1234, 0xC000, 0x4321));
        // Every role is checked, not just those in the range, so a setter that also recolours a
        // neighbour fails. For "major", roles 1 to 5 must differ from the default and role 6 must
        // not.
        for (int32_t role = 0; role < KRColorRoleCount; ++role) {
            const bool changed = Hex(scheme.GetRoleColor(role)) != Hex(before.GetRoleColor(role));
            EXPECT_EQ(changed, role >= c.first && role <= c.last) << c.name << " role " << role;
        }
    }
}

// Roles 27, 29 and 31 have default ramps 1, 0.5 and 0. The middle one gives 32767.5, which is cut
// to 0x7fff. Black and white are both greys, so the starting colour drops out of the result.
TEST(ColorScheme, TextShadesOfBlackAndWhite)
{
    struct Case {
        TKRColorRGB16 text;
        const char* name;
    };
    for (const Case& c : {Case{kBlack, "black"}, Case{kWhite, "white"}}) {
        TKRColorScheme scheme;
        scheme.SetTextBaseColor(c.text);
        EXPECT_EQ(Hex(scheme.GetRoleColor(KRColorRoleFromCode(FourCC("TxVL")))), "ffff,ffff,ffff")
            << c.name;
        EXPECT_EQ(Hex(scheme.GetRoleColor(KRColorRoleFromCode(FourCC("TxCl")))), "7fff,7fff,7fff")
            << c.name;
        EXPECT_EQ(Hex(scheme.GetRoleColor(KRColorRoleFromCode(FourCC("TxVD")))), "0000,0000,0000")
            << c.name;
    }
}

TEST(ColorScheme, HighlightAndDragRolesAreTheirBaseColourWhateverTheRamp)
{
    TKRColorScheme scheme;
    // The ramps are set before the colours, so the colour setters work with them already in place.
    // On a shaded role a ramp of 0 would give black and 1 would give white, so any use of the ramp
    // here would show.
    scheme.SetRampValue(16, 0.0f);
    scheme.SetRampValue(18, 0.1f);
    scheme.SetRampValue(20, 1.0f);
    scheme.SetRampValue(KRDragRole, 0.9f);
    const TKRColorRGB16 highlight(0x1111, 0x2222, 0x3333);
    const TKRColorRGB16 drag(0x4444, 0x5555, 0x6666);
    scheme.SetHighlightColor(highlight);
    scheme.SetDragColor(drag);
    for (int32_t role = KRFirstHighlightRole; role <= KRLastHighlightRole; ++role)
        EXPECT_EQ(Hex(scheme.GetRoleColor(role)), Hex(highlight)) << role;
    EXPECT_EQ(Hex(scheme.GetRoleColor(KRDragRole)), Hex(drag));
    EXPECT_FLOAT_EQ(scheme.GetRampValue(18), 0.1f) << "the ramp value is kept all the same";
}

// Below 0 would darken black by dividing by its lum of 0.
TEST(ColorScheme, BlackDarkenedBelowZeroStaysBlack)
{
    // The text base is black by default, and role 31 is one of its shades, so only the ramp has to
    // change. The role colour is read straight after, with no separate update call.
    TKRColorScheme scheme;
    scheme.SetRampValue(31, -0.5f);
    EXPECT_EQ(Hex(scheme.GetRoleColor(31)), "0000,0000,0000");

    TKRColorScheme read;
    std::string text = "CSch {\r\nRamp ";
    // Builds all 32 values with the negative one last and without a trailing comma. No base colour
    // is in the text, so the text base stays black for the checks below.
    for (int32_t role = 0; role < KRColorRoleCount; ++role)
        text += role == 31 ? "-0.5" : "0.5,";
    ReadBlock(read, text + "\r\n}\r\n");
    EXPECT_FLOAT_EQ(read.GetRampValue(31), -0.5f);
    EXPECT_EQ(Hex(read.GetRoleColor(31)), "0000,0000,0000");
    EXPECT_EQ(Hex(read.GetRoleColor(30)), "7fff,7fff,7fff");
    EXPECT_EQ(Hex(read.GetRoleColor(0)), "7fff,7fff,7fff") << "role 0 shades black too";
}

TEST(ColorScheme, AChangedSchemeReadsBackEqual)
{
    // Each base colour is moved off its default, with channels at both ends of the range and some
    // very small. The ramp changes fall in different role ranges, including role 0 and the drag
    // role.
    TKRColorScheme scheme;
    scheme.SetMajorColor(TKRColorRGB16(1, 2, 3));
    scheme.SetMinorColor(TKRColorRGB16(0xFFFF, 0x8000, 0));
    scheme.SetControlColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
    scheme.SetHighlightColor(TKRColorRGB16(0xAAAA, 0xBBBB, 0xCCCC));
    scheme.SetBackgroundColor(TKRColorRGB16(0x0101, 0xFEFE, 0x7F7F));
    scheme.SetDragColor(TKRColorRGB16(9, 8, 7));
    scheme.SetTextBaseColor(TKRColorRGB16(0x4000, 0x4000, 0xC000));
    scheme.SetRampValue(0, 0.125f);
    scheme.SetRampValue(3, 0.3f);
    scheme.SetRampValue(KRDragRole, 0.6f);
    scheme.SetRampValue(29, 0.65f);

    // Starts from the defaults, so a value missing from the written text would show up as a
    // default that differs from the changed scheme.
    TKRColorScheme read;
    ReadBlock(read, Written(scheme));
    ExpectSameScheme(scheme, read);

    // Copying and assignment must carry the derived role colours along with the bases, which the
    // comparison checks as well.
    TKRColorScheme copy(scheme);
    ExpectSameScheme(scheme, copy);
    TKRColorScheme assigned;
    assigned = scheme;
    ExpectSameScheme(scheme, assigned);
}

TEST(ColorScheme, ABlockKeepsWhatItLeavesOutAndSkipsWhatItDoesNotKnow)
{
    TKRColorScheme scheme;
    // Only green is given, so the minor colour keeps its default red 49344 (0xc0c0) and blue 35723
    // (0x8b8b). The unknown 'Xtra' must be passed over together with its value, or the closing
    // brace would not be reached properly.
    ReadBlock(scheme, "CSch {\r\nMinB {\r\nGrnT 7\r\n}\r\nXtra 5\r\n}\r\n");
    const TKRColorScheme fresh;
    EXPECT_EQ(Hex(scheme.GetMinorColor()), "c0c0,0007,8b8b");
    EXPECT_EQ(Hex(scheme.GetMajorColor()), Hex(fresh.GetMajorColor()));
    EXPECT_NE(Hex(scheme.GetRoleColor(8)), Hex(fresh.GetRoleColor(8))) << "recomputed";
}

TEST(ColorScheme, RoleCodes)
{
    // The position gives the role: the first code is role 1 and the last is role 31. Case matters,
    // as "MAVL" is role 1 and "mAVL" is role 6, so the order and spelling must both stay as they
    // are.
    const char* const codes[] = {"MAVL", "MALi", "MjAc", "MADa", "MAVD", "mAVL", "mALi", "miAc",
                                 "mADa", "mAVD", "CtVL", "CtLi", "CtCl", "CtDa", "CtVD", "HlVL",
                                 "HlLi", "HlCl", "HlDa", "HlVD", "BkVL", "BkLi", "BkCl", "BkDa",
                                 "BkVD", "DNDC", "TxVL", "TxLi", "TxCl", "TxDa", "TxVD"};
    int32_t role = 1;
    for (const char* code : codes) {
        const uint32_t value = CodeOf(code);
        EXPECT_EQ(KRColorRoleFromCode(value), role) << code;
        EXPECT_EQ(KRColorRoleToCode(role), value) << code;
        ++role;
    }
    // Near misses count as unknown: "mavl" differs from two real codes only by case, and "TxV "
    // ends in a space. An unknown code gives role 0, whose own code is "****".
    for (const char* code : {"****", "mavl", "XXXX", "TxV "})
        EXPECT_EQ(KRColorRoleFromCode(CodeOf(code)), 0) << code;
    EXPECT_EQ(KRColorRoleFromCode(0), 0);
    for (int32_t outside : {0, 32, -1, 1000})
        EXPECT_EQ(KRColorRoleToCode(outside), FourCC("****")) << outside;

    const TKRColorScheme scheme;
    // Addresses are compared, not values, because role 31 is black by default too and an equal
    // colour would not prove which entry came back. The values -1 and 32 lie just outside the two
    // ends.
    for (int32_t outside : {-1, 32, 100000})
        EXPECT_EQ(&scheme.GetRoleColor(outside), &scheme.GetRoleColor(0)) << outside;
    EXPECT_EQ(Hex(scheme.GetRoleColor(0)), "0000,0000,0000");
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Resource files are started before each test opens one. TearDown deletes the file while the
// temporary folder still exists, since members are destroyed after it; deleting a null fFile does
// nothing.
class SchemeResource : public ::testing::Test {
protected:
    void SetUp() override { KRStartResourceFiles(); }
    void TearDown() override { delete fFile; }
    void Open(ResourceFileBuilder& b)
    {
        fFile = KROpenResourceImage(fTmp / "scheme.rsrc", b.Build());
        // A failed ASSERT here returns from Open only, so the test body would still carry on.
        ASSERT_NE(fFile, nullptr);
    }

    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(SchemeResource, LoadsTheTextOfItsCSchResource)
{
    // One ramp value for every role, with a comma before each but the first.
    std::string ramp = "Ramp ";
    for (int32_t role = 0; role < KRColorRoleCount; ++role)
        ramp += role ? ",0.25" : "0.25";
    ResourceFileBuilder b;
    // The resource text is what stands inside the block, without the 'CSch' key and its outer
    // braces. That is why the extra closing brace in 129 is stray.
    b.Add(FourCC("CSch"), 128,
          Bytes("MajB {\r\nRedT 100\r\nGrnT 200\r\nBluT 300\r\n}\r\n" + ramp + "\r\n"));
    b.Add(FourCC("CSch"), 129, Bytes("MajB {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n}\r\n"));
    b.Add(FourCC("CSch"), 130, {});
    Open(b);

    TKRColorScheme scheme;
    const TKRColorScheme fresh;
    // Id 0 succeeds without changing the scheme, whereas an absent id reports an error; both leave
    // the scheme as it was.
    EXPECT_EQ(scheme.LoadFromResource(0), KRNoErr);
    ExpectSameScheme(scheme, fresh);
    EXPECT_EQ(scheme.LoadFromResource(5), KRErrResourceNotFound);
    ExpectSameScheme(scheme, fresh);

    // Applied to a copy first: the bad one changes nothing though its 'MajB' came before
    // the stray brace.
    EXPECT_EQ(scheme.LoadFromResource(129), KRCode(0x80010024));
    ExpectSameScheme(scheme, fresh);

    EXPECT_EQ(scheme.LoadFromResource(128), KRNoErr);
    EXPECT_EQ(Hex(scheme.GetMajorColor()), Hex(TKRColorRGB16(100, 200, 300)));
    for (int32_t role = 0; role < KRColorRoleCount; ++role)
        EXPECT_FLOAT_EQ(scheme.GetRampValue(role), 0.25f) << role;
    EXPECT_EQ(Hex(scheme.GetMinorColor()), Hex(fresh.GetMinorColor()));
    // A snapshot taken after loading 128, so the empty resource is shown to keep the current
    // values and not to bring back the defaults.
    const TKRColorScheme loaded = scheme;

    EXPECT_EQ(scheme.LoadFromResource(130), KRNoErr) << "an empty text holds nothing";
    ExpectSameScheme(scheme, loaded);
    // KRGetResource adds a use of its own, so a count of 1 means the loads left none behind, even
    // the one of 129 that failed. Release then gives that use back.
    for (int16_t id : {128, 129, 130}) {
        TKRResourceHandle* handle = nullptr;
        ASSERT_EQ(KRGetResource(FourCC("CSch"), id, handle, true), KRNoErr);
        EXPECT_EQ(handle->GetUseCount(), 1u) << "released after loading " << id;
        handle->Release();
    }
}

} // namespace krcolorschemetest
