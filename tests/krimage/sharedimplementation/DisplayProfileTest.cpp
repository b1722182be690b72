// A built display profile (gamma 2.2 curves, "Test") against bytes laid out here from
// the format's tables: header, reserved bytes, the directory in the writer's order,
// offsets, padding and size; and read back, the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "KRstrstream.h"
#include "componentserver/ComponentInterfaces.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedFileDialog.h"
#include "support/KRTempFolder.h"

namespace displayprofiletest {

// Pins down how a display profile is saved and encoded. One test scripts the file dialog and saves
// over an existing file three times, with a failing write, a cancelled dialog and a success,
// looking at the file after each. The other assembles the expected 548 bytes by hand with a
// big-endian byte builder, compares them with the written stream, then reads the profile back and
// writes it again. The curve entries are computed here from the power function rather than taken
// from the library, so the two derivations check each other.
struct Bytes {
    std::string data;
    void U8(uint8_t v) { data.push_back(static_cast<char>(v)); }
    // High byte first, as ICC data is big-endian: 0x0210 goes out as 02 then 10. U32 relies on
    // this for its halves.
    void U16(uint16_t v)
    {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v >> 16));
        U16(uint16_t(v));
    }
    void Sig(const char* t) { data.append(t, 4); }
    // Writes a 20-byte element: signature, four reserved bytes and three numbers. The format keeps
    // 16 fraction bits, one more than the stored components, hence the doubling.
    void XYZ(const TKRColorXYZ& v)
    {
        Sig("XYZ ");
        U32(0);
        U32(uint32_t(v.X) * 2);
        U32(uint32_t(v.Y) * 2);
        U32(uint32_t(v.Z) * 2);
    }
};

// The curve of gamma 2.2 as its rule says: after 0, for each level 16 ... 240 the first
// 14-bit input whose 8-bit value (int)(255 x (v / 16384)^(1 / 2.2)) exceeds it, times 4.
std::vector<uint16_t> ExpectedCurve()
{
    // Fifteen searched levels between the fixed ends 0 and 65535 make 17 entries. For level 16 the
    // search stops at v = 43, the first input whose 8-bit value reaches 17, and the entry is 172.
    // The last search, for level 240, ends well below 16384, so v * 4 still fits 16 bits.
    std::vector<uint16_t> entries{0};
    for (int level = 16; level <= 240; level += 16) {
        int v = 0;
        // The exponent widens the float 2.2f instead of using the double 2.2, because the library
        // is handed the float; the two differ slightly and could move an entry.
        while (static_cast<int>(255.0 * std::pow(v / 16384.0, 1.0 / double(2.2f))) <= level)
            ++v;
        entries.push_back(static_cast<uint16_t>(v * 4));
    }
    entries.push_back(65535);
    return entries;
}

// Named colours whose size is known but whose bytes cannot be made: the write fails
// after the file was chosen.
class BrokenColors final : public IKRNamedColorSet {
public:
    KRErr QueryInterface(const KRInterfaceId&, void* slot) override
    {
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t left = --fCount;
        if (left == 0)
            delete this;
        return left;
    }
    KRErr ReadNamedColors(const uint8_t*, uint32_t) override { return KRNoErr; }
    KRErr GetEncodedSize(uint32_t& size) override
    {
        size = 16;
        return KRNoErr;
    }
    KRErr EncodeNamedColors(uint8_t*, uint32_t) override { return KRErrFailed; }

private:
    ~BrokenColors() = default;
    uint32_t fCount = 1;
};

void BuildTest(TKRICCProfile& profile)
{
    TKRICCCurve curve;
    KRMakeGammaCurve(2.2f, curve);
    profile.BuildDisplayProfile(TKRColorXYZ(0.27f, 0.64f, 0.33f), TKRColorXYZ(0.65f, 0.3f, 0.6f),
                                TKRColorXYZ(0.08f, 0.15f, 0.06f), gWhitePointD50, curve, curve,
                                curve, TKRDynamicString("Saved"));
}

class SaveProfile : public ApplicationTest {
protected:
    KRScriptedFileDialog files;
    KRTempFolder folder;
};

TEST_F(SaveProfile, TheChosenFileIsReplacedWholeOrNotAtAll)
{
    const std::string path = folder / "monitor.icm";
    ASSERT_TRUE(KRWriteWholeFile(path, "the old profile"));
    TKRICCProfile profile;
    BuildTest(profile);
    TKRCountedPtr<IKRFile> saved;

    TKRCountedPtrOut<IKRNamedColorSet>(&profile.namedColors).AdoptNew(new BrokenColors);
    files.Choose(path);
    try {
        profile.SaveProfileAs(saved);
        ADD_FAILURE() << "the failed write was not raised";
    } catch (const TKRException& e) {
        // The caller is expected to see KRErrNotImplemented although the set's encoder answers
        // KRErrFailed, so the set's own code is not what arrives here.
        EXPECT_EQ(e.GetCode(), KRErrNotImplemented);
    }
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(KRReadWholeFile(path), "the old profile");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"monitor.icm"})) << "no temporary left";

    profile.namedColors = nullptr;
    files.Cancel();
    profile.SaveProfileAs(saved);
    EXPECT_EQ(saved, nullptr) << "cancelled";
    EXPECT_EQ(KRReadWholeFile(path), "the old profile");

    files.Choose(path);
    profile.SaveProfileAs(saved);
    ASSERT_NE(saved, nullptr);
    TKRDynamicString savedPath;
    saved->GetPathName(savedPath);
    EXPECT_STREQ(savedPath.GetCString(), path.c_str());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"monitor.icm"}));
    TKRICCProfile back;
    ASSERT_EQ(back.Read(path.c_str()), KRNoErr);
    EXPECT_TRUE(back.HasMatrixAndCurves());
    EXPECT_EQ(back.header.size, KRReadWholeFile(path).size());
    // Three dialogs were shown, one for each save including the one that failed, so the path had
    // been asked for before that write broke down.
    ASSERT_EQ(files.shown.size(), 3u);
    EXPECT_TRUE(files.shown[0].save);
    EXPECT_EQ(files.shown[0].typeCount, 1u);
    EXPECT_EQ(files.shown[0].initialType, KRICCFileType);
}

TEST(DisplayProfile, ABuiltProfileHasTheGoldenBytesAndReadsBackEqual)
{
    const TKRColorXYZ red(0.27f, 0.64f, 0.33f), green(0.65f, 0.30f, 0.60f),
        blue(0.08f, 0.15f, 0.06f);
    TKRICCCurve curve;
    KRMakeGammaCurve(2.2f, curve);
    TKRICCProfile profile;
    profile.BuildDisplayProfile(red, green, blue, gWhitePointD65, curve, curve, curve,
                                TKRDynamicString("Test"));
    TKRstrstream out(KRTranscoderWindows1252);
    ASSERT_EQ(profile.Write(out), KRNoErr);
    const std::string written(reinterpret_cast<const char*>(out.GetStart()),
                              static_cast<size_t>(out.GetOffset()));

    const std::vector<uint16_t> entries = ExpectedCurve();
    ASSERT_EQ(entries.size(), 17u);
    Bytes b;
    b.U32(548);
    b.U32(0);
    b.U32(0x02100000);
    b.Sig("mntr");
    b.Sig("RGB ");
    b.Sig("XYZ ");
    // Six 16-bit numbers, copied from the built profile, so the date's place and byte order are
    // checked but not its value.
    for (uint16_t d : profile.header.date)
        b.U16(d);
    b.Sig("acsp");
    b.Sig("MSFT");
    b.U32(0);
    b.Sig("none");
    b.Sig("none");
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(uint32_t(gWhitePointD65.X) * 2); // the illuminant is the white point, doubled
    b.U32(uint32_t(gWhitePointD65.Y) * 2);
    b.U32(uint32_t(gWhitePointD65.Z) * 2);
    b.Sig("KRRE");
    // Brings the header to its fixed 128 bytes; the tag count after it ends at 132.
    b.data.append(44, '\0');
    b.U32(8);
    // 132 + 8 x 12 = 228; curves of 46 bytes take 48, the description 95 takes 96.
    const struct {
        const char* signature;
        uint32_t offset, size;
    } table[] = {
        {"bTRC", 228, 46}, {"gTRC", 276, 46}, {"rTRC", 324, 46}, {"desc", 372, 95},
        {"bXYZ", 468, 20}, {"gXYZ", 488, 20}, {"rXYZ", 508, 20}, {"wtpt", 528, 20},
    };
    // Directory entries take 12 bytes. The offsets follow the data order below: 228 + 3 x 48 =
    // 372, + 96 = 468, and four XYZ elements of 20 bytes end at 548. The curves are equal yet have
    // three offsets, so the writer does not share their data.
    for (const auto& t : table) {
        b.Sig(t.signature);
        b.U32(t.offset);
        b.U32(t.size);
    }
    for (int c = 0; c < 3; ++c) {
        b.Sig("curv");
        b.U32(0);
        b.U32(17);
        for (uint16_t e : entries)
            b.U16(e);
        // 12 bytes of head and 17 x 2 of entries make 46, so two zeros bring the next element to a
        // multiple of four; the size in the directory leaves them out.
        b.U16(0); // padding
    }
    b.Sig("desc");
    b.U32(0);
    b.U32(5);
    // Five bytes take in the terminating zero of the literal, which the count above includes.
    b.data.append("Test", 5);
    b.U32(0); // Unicode language
    b.U32(0); // Unicode count
    b.U16(0); // ScriptCode code
    b.U8(66);
    // The field has a fixed 67 bytes: 66 spaces and a zero. With 28 bytes before it the element is
    // 95 long.
    b.data.append(66, ' ');
    b.U8(0);
    b.U8(0); // padding
    b.XYZ(blue);
    b.XYZ(green);
    b.XYZ(red);
    b.XYZ(gWhitePointD65);
    ASSERT_EQ(b.data.size(), 548u);
    ASSERT_EQ(written.size(), b.data.size());
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(uint8_t(written[i]), uint8_t(b.data[i])) << "byte " << i;

    KRTempFolder folder;
    const std::string path = folder / "built.icc";
    ASSERT_TRUE(KRWriteWholeFile(path, written));
    TKRICCProfile back;
    ASSERT_EQ(back.Read(path.c_str()), KRNoErr);
    EXPECT_TRUE(back.HasMatrixAndCurves());
    EXPECT_EQ(back.header.size, 548u);
    EXPECT_EQ(back.header.illuminant, gWhitePointD65);
    EXPECT_EQ(*back.redColorant, red);
    EXPECT_EQ(*back.greenColorant, green);
    EXPECT_EQ(*back.blueColorant, blue);
    EXPECT_EQ(*back.whitePoint, gWhitePointD65);
    ASSERT_EQ(back.blueCurve->count, 17u);
    for (uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(back.blueCurve->entries[i], entries[i]);
    ASSERT_NE(back.description, nullptr);
    EXPECT_EQ(std::string(back.description->ascii->GetCString(), 5), std::string("Test", 5));
    EXPECT_EQ(back.description->scriptCount, 66);
    // Writing the profile that was read must give the same bytes, the date included, so reading
    // loses nothing the writer needs.
    TKRstrstream again(KRTranscoderWindows1252);
    ASSERT_EQ(back.Write(again), KRNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetStart()),
                          static_cast<size_t>(again.GetOffset())),
              written);
}

} // namespace displayprofiletest
