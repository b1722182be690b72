// Interface images: the table of replaceable colours, reading 'UImg' resources, names,
// scales, malformed resources and the cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRFixedString.h"
#include "KRGlobals.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KROffscreen.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace kruiimagetest {

// Entries this test adds go again, vacated slots reading as unset.
class ImageColors : public ::testing::Test {
protected:
    // Notes the length of the global table, which may already hold entries, so the tests count
    // from here instead of from 0.
    void SetUp() override { fBefore = g_KRUIImageColors.GetCount(); }
    // Removes what the test appended, and nothing below the noted length.
    void TearDown() override
    {
        g_KRUIImageColors.RemoveElements(fBefore, g_KRUIImageColors.GetCount() - fBefore);
    }
    uint32_t fBefore = 0;
};

TEST_F(ImageColors, SettingAnEntryPastTheEndAddsUnsetEntriesBeforeIt)
{
    const TKRColorRGB16 first(0x1000, 0x2000, 0x3000);
    const TKRColorRGB16 second(0xFFFF, 0, 0x8000);
    const uint32_t index = fBefore + 5;
    // Reading past the end answers null and must not make the table grow.
    EXPECT_EQ(KRGetUIImageColor(index), nullptr);
    KRSetUIImageColor(index, &first);
    ASSERT_EQ(g_KRUIImageColors.GetCount(), index + 1);
    for (uint32_t i = fBefore; i < index; ++i)
        EXPECT_EQ(KRGetUIImageColor(i), nullptr) << i;
    ASSERT_NE(KRGetUIImageColor(index), nullptr);
    EXPECT_EQ(*KRGetUIImageColor(index), first);

    // Fills one of the gap entries. Its neighbour at index - 1 must still read as unset, so
    // growing and setting are kept apart.
    KRSetUIImageColor(index - 2, &second);
    KRSetUIImageColor(index, &second);
    EXPECT_EQ(g_KRUIImageColors.GetCount(), index + 1) << "no growth for an entry it holds";
    ASSERT_NE(KRGetUIImageColor(index - 2), nullptr);
    EXPECT_EQ(*KRGetUIImageColor(index - 2), second);
    EXPECT_EQ(*KRGetUIImageColor(index), second);
    EXPECT_EQ(KRGetUIImageColor(index - 1), nullptr);
    EXPECT_EQ(KRGetUIImageColor(index + 1), nullptr);
}

TEST_F(ImageColors, NoColourOrAnIndexTheTableCannotHoldChangesNothing)
{
    const TKRColorRGB16 colour(1, 2, 3);
    KRSetUIImageColor(fBefore + 3, nullptr);
    // For 0xFFFFFFFF the count needed, index + 1, wraps to 0, and 0x7FFFFFFF would need 2^31
    // entries. Both have to be turned down before any growth.
    KRSetUIImageColor(0xFFFFFFFFu, &colour);
    KRSetUIImageColor(0x7FFFFFFFu, &colour);
    EXPECT_EQ(g_KRUIImageColors.GetCount(), fBefore);
    EXPECT_EQ(KRGetUIImageColor(0xFFFFFFFFu), nullptr);
}

// ---- reading 'UImg' resources

using namespace kruimage;

// Gives a marker value where there is no pixel map, so a check on a failed image reports a wrong
// pixel instead of crashing.
uint32_t PixelAt(TKRUIImage* image, int32_t x, int32_t y)
{
    TKRPixelBufferInfo* map = image->GetPixelMap();
    return map ? *map->GetPixelAddress32(x, y) : 0xDEADBEEF;
}

// The defaults are the neutral request, which lets {S} and {T} in a name take effect; arguments
// other than these override the name.
TKRCountedPtr<TKRUIImage> Load(int16_t id, float scale = 1.0f, float brightness = 1.0f,
                               uint32_t tint = KRNoTintIndex)
{
    TKRCountedPtr<TKRUIImage> image;
    KRGetUIImageByID(id, &image, scale, brightness, tint);
    return image;
}

// The list for this type may not exist at all, which counts as no images.
uint32_t CachedImages()
{
    const TKRSharedResourceList* list = KRFindSharedResourceList(KRUIImageType);
    return list ? list->GetCount() : 0;
}

// Some tests compare the number of cached images exactly, so each must begin with none left over
// from another.
class ImageReading : public ::testing::Test {
protected:
    KRUIImageFile fImages;
};

TEST_F(ImageReading, PlanesBecomeBlueGreenRedAlphaPixels)
{
    // Each plane can be told apart by its base value and by the axis it varies on, so swapped
    // planes or swapped axes give a wrong pixel. The fifth plane, 99, must leave no trace.
    auto planes = [](int p, int x, int y) {
        const uint8_t values[5] = {uint8_t(10 + x), uint8_t(20 + y), 30, uint8_t(x == 0 ? 0 : 255),
                                   99};
        return values[p];
    };
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, RawImage(2, 2, 3, planes));
    b.Add(FourCC("UImg"), 2, RawImage(2, 2, 4, planes));
    b.Add(FourCC("UImg"), 3, RawImage(2, 2, 5, planes), 0x20);
    fImages.Open(b);
    EXPECT_TRUE(Load(3)->IsPurgeable()) << "attribute 0x20";
    EXPECT_FALSE(Load(2)->IsPurgeable());

    TKRCountedPtr<TKRUIImage> three = Load(1);
    ASSERT_NE(three.Get(), nullptr);
    EXPECT_FALSE(three->HasAlpha());
    EXPECT_EQ(three->GetBounds(), TKRRect(0, 0, 2, 2));
    // Planes 0, 1 and 2 are red, green and blue: 10, 20, 30 become 0x0A, 0x14, 0x1E in the pixel
    // value.
    EXPECT_EQ(PixelAt(three, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(PixelAt(three, 1, 1), 0xFF0B151Eu) << "alpha 255 without a fourth plane";
    // Four bytes for each of the 2 x 2 pixels, although the resource held three planes.
    EXPECT_EQ(three->GetSize(), 16u) << "registered with its pixel bytes";
    for (int16_t id : {2, 3}) {
        TKRCountedPtr<TKRUIImage> four = Load(id);
        ASSERT_NE(four.Get(), nullptr) << id;
        EXPECT_TRUE(four->HasAlpha());
        // Plane 3 is inverted on reading: alpha is 255 minus its value.
        EXPECT_EQ(PixelAt(four, 0, 1), 0xFF0A151Eu) << "plane 3 value 0: opaque";
        EXPECT_EQ(PixelAt(four, 1, 0), 0x000B141Eu) << "plane 3 value 255: transparent";
    }
}

TEST_F(ImageReading, BrightnessMultipliesClampsAndTruncates)
{
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, RawImage(1, 1, 3, [](int p, int, int) {
              return uint8_t(p == 0 ? 200 : p == 1 ? 100 : 201);
          }));
    fImages.Open(b);
    // 200 * 2 = 400 is held at 255, 100 * 2 = 200 (0xC8) fits, and 201 * 2 is held at 255 again.
    EXPECT_EQ(PixelAt(Load(1, 1.0f, 2.0f), 0, 0), 0xFFFFC8FFu);
    // 201 * 0.5 = 100.5 drops its fraction and gives 100 (0x64). The alpha is not dimmed.
    EXPECT_EQ(PixelAt(Load(1, 1.0f, 0.5f), 0, 0), 0xFF643264u);
}

TEST_F(ImageReading, PackedRunsCrossRowsAndPlanesAndTheLastIsCut)
{
    // 3 x 2, three planes: 18 bytes from four runs, the last two bytes too long.
    Bytes runs;
    // The runs give 4 + 2 + 9 + 5 = 20 bytes. Red takes 10 10 10 10 11 12, green six of the 50s,
    // and blue the other three and then three 70s.
    Repeat(runs, 4, 10);
    Literal(runs, {11, 12});
    Repeat(runs, 9, 50);
    Repeat(runs, 5, 70);
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, PackedImage(3, 2, 3, runs));
    Bytes headed;
    Repeat(headed, 129, 5); // header 128: 129 copies
    // 43 x 1 x 3 is 129 bytes, so the single longest run fills the image exactly.
    b.Add(FourCC("UImg"), 2, PackedImage(43, 1, 3, headed));
    fImages.Open(b);
    TKRCountedPtr<TKRUIImage> image = Load(1);
    ASSERT_NE(image.Get(), nullptr);
    // Rows of x; 50 shows as 0x32 and 70 as 0x46. The blue byte changes between the rows, where
    // the third run ends inside its plane.
    const uint32_t expected[2][3] = {{0xFF0A3232, 0xFF0A3232, 0xFF0A3232},
                                     {0xFF0A3246, 0xFF0B3246, 0xFF0C3246}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(image, x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(PixelAt(Load(2), 42, 0), 0xFF050505u);
}

TEST_F(ImageReading, MasksStayPackedAndAreNeverRescaledOrTinted)
{
    Bytes runs;
    // Three literal bytes and three repeated ones make the 3 x 2 pixels.
    Literal(runs, {0, 255, 128});
    Repeat(runs, 3, 7);
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, "{S}2", MaskImage(3, 2, runs));
    fImages.Open(b);
    const TKRColorRGB16 red(0xFFFF, 0, 0);
    TKRCountedPtr<TKRUIImage> mask = Load(1);
    ASSERT_NE(mask.Get(), nullptr);
    ASSERT_TRUE(mask->IsMask());
    EXPECT_EQ(mask->GetBounds(), TKRRect(0, 0, 3, 2)) << "not rescaled";
    EXPECT_FALSE(mask->IsTinted());
    EXPECT_EQ(mask->GetPixelMap(), nullptr);
    EXPECT_EQ(mask->GetPackedMask()->byteCount, runs.size());
    // The runs are kept exactly as they stood in the resource; the image's size counts these
    // packed bytes.
    EXPECT_EQ(Bytes(mask->GetPackedMask()->data, mask->GetPackedMask()->data + runs.size()), runs);
    EXPECT_EQ(mask->GetSize(), runs.size());
    mask->ApplyTint(&red);
    EXPECT_FALSE(mask->IsTinted());
    uint8_t opacity = 9;
    mask->GetOpacityAt(TKRPoint(0, 0), opacity);
    EXPECT_EQ(opacity, 0);
    EXPECT_EQ(mask->MakeShadowOffscreen(2, 2, &red), nullptr);
}

TEST_F(ImageReading, NameParametersAndScales)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, "face {T}3 {S}2", GreyImage(6, 4, 0));
    b.AddNamed(FourCC("UImg"), 2, "{T}x3", GreyImage(2, 2, 0));
    b.AddNamed(FourCC("UImg"), 3, "{T}   ", GreyImage(2, 2, 0));
    b.AddNamed(FourCC("UImg"), 4, "{TChp}1", GreyImage(2, 2, 0));
    b.AddNamed(FourCC("UImg"), 5, "{TChp}2", GreyImage(2, 2, 0));
    b.AddNamed(FourCC("UImg"), 6, "{S}0.5", GreyImage(15, 9, 0));
    b.AddNamed(FourCC("UImg"), 7, "{S}-2", GreyImage(58, 10, 0));
    b.AddNamed(FourCC("UImg"), 8, "{S}-1", GreyImage(8, 4, 0));
    b.AddNamed(FourCC("UImg"), 9, "{S}-7", GreyImage(8, 4, 0));
    b.AddNamed(FourCC("UImg"), 10, "{S}0", GreyImage(8, 4, 0));
    fImages.Open(b);

    TKRCountedPtr<TKRUIImage> named = Load(1);
    ASSERT_NE(named.Get(), nullptr);
    EXPECT_EQ(named->GetTintIndex(), 3u);
    EXPECT_EQ(named->GetBounds(), TKRRect(0, 0, 12, 8));
    EXPECT_NE(named->GetOffscreen(), nullptr) << "rescaled into an offscreen";
    // Scale and tint given by the caller win over the name's {S}2 and {T}3: 6 x 4 at 0.75 is 4.5 x
    // 3, rounded to 5 x 3.
    TKRCountedPtr<TKRUIImage> asked = Load(1, 0.75f, 1.0f, 5);
    EXPECT_EQ(asked->GetScale(), 0.75f);
    EXPECT_EQ(asked->GetTintIndex(), 5u);
    EXPECT_EQ(asked->GetBounds(), TKRRect(0, 0, 5, 3));

    // A value that does not start with a digit, or is blank, leaves the image without a tint index
    // instead of giving it index 0.
    EXPECT_EQ(Load(2)->GetTintIndex(), KRNoTintIndex);
    EXPECT_EQ(Load(3)->GetTintIndex(), KRNoTintIndex);
    EXPECT_EQ(Load(4)->GetTintFunction(), &KRTintByMultiply);
    EXPECT_EQ(Load(5)->GetTintFunction(), &KRTintByLuminance);
    EXPECT_EQ(Load(6)->GetBounds(), TKRRect(0, 0, 8, 5));
    // Negative scales are codes, not factors: -2 halves 58 x 10 to 29 x 5, -1 takes three quarters
    // of 8 x 4, and -7 leaves the size alone.
    EXPECT_EQ(Load(7)->GetBounds(), TKRRect(0, 0, 29, 5));
    EXPECT_EQ(Load(8)->GetBounds(), TKRRect(0, 0, 6, 3));
    EXPECT_EQ(Load(9)->GetBounds(), TKRRect(0, 0, 8, 4));
    EXPECT_EQ(Load(10)->GetBounds(), TKRRect(0, 0, 8, 4)) << "0: no rescaling";
    EXPECT_EQ(Load(10)->GetOffscreen(), nullptr);
}

TEST(ImageNames, FindNameParameter)
{
    // Spaces before a value are skipped and the next space ends it, so "a {T} 12 b" gives "12".
    // The closing brace belongs to the keyword, which keeps "{T}" from matching "{TChp}".
    const struct {
        const char* name;
        const char* keyword;
        bool found;
        const char* value;
    } cases[] = {
        {"a {T} 12 b", "{T}", true, "12"}, {"{T}3 {S}2", "{S}", true, "2"},
        {"{T}", "{T}", false, ""},         {"{T}    ", "{T}", false, ""},
        {"plain", "{T}", false, ""},       {"{TChp}1", "{T}", false, ""},
    };
    for (const auto& c : cases) {
        TKRString255 value("unchanged?");
        EXPECT_EQ(KRFindNameParameter(TKRString255(c.name), TKRString255(c.keyword), value),
                  c.found)
            << c.name;
        // The value is compared only when something was found; after a miss this test makes no
        // demand on it.
        if (c.found) {
            EXPECT_STREQ(value.GetCString(), c.value) << c.name;
        }
    }
}

// Everything the header announces must be there, and nothing beyond the data is read.
TEST_F(ImageReading, MalformedResourcesAreRefused)
{
    std::vector<Bytes> bad;
    bad.push_back(Bytes(15, 0));
    // A zero width, a negative height and a count of two channels are each refused on the header
    // alone.
    bad.push_back(GreyImage(0, 3, 1));
    bad.push_back(RawImage(3, -1, 3, [](int, int, int) { return uint8_t(0); }));
    bad.push_back(Header(0, 2, 2, 2));
    bad.push_back(Header(0, 0x8000, 0x8000, 3)); // 4 x w x h beyond 31 bits
    // 4 x w x h is 2^30 here and would pass. It is the nine channels, 9 * 2^28, that go beyond
    // 2^31 - 1, so the two products need separate checks.
    bad.push_back(Header(0, 0x4000, 0x4000, 9)); // w x h x channels beyond 31 bits
    Bytes runs;
    Repeat(runs, 129, 1);
    bad.push_back(PackedImage(100, 10, 3, runs)); // 2 bytes cannot make 3000
    Bytes longRuns;
    // Twenty runs of 129 give 2580 bytes. There are many of them, yet too few for either image
    // that uses them.
    for (int i = 0; i < 20; ++i)
        Repeat(longRuns, 129, 1);
    bad.push_back(PackedImage(50, 20, 3, longRuns)); // 2580 of 3000
    bad.push_back(MaskImage(60, 60, longRuns));      // 2580 of 3600
    Bytes cutLiteral;
    Literal(cutLiteral, Bytes(10, 3));
    // The last literal run now announces one byte more than the data holds, so a reader trusting
    // the run's header would read past the end.
    cutLiteral.pop_back();
    bad.push_back(MaskImage(10, 1, cutLiteral));
    ResourceFileBuilder b;
    // Ids are handed out without gaps from 100, so the loop below can walk from 100 to id and meet
    // each resource once.
    int16_t id = 100;
    for (const Bytes& bytes : bad)
        b.Add(FourCC("UImg"), id++, bytes);
    // 10 * 0.01 = 0.1 leaves no whole pixel. At 100000 each side would be 1,000,000, and the area
    // 10^12.
    b.AddNamed(FourCC("UImg"), id++, "{S}0.01", GreyImage(10, 10, 1));   // rescaled below 1
    b.AddNamed(FourCC("UImg"), id++, "{S}100000", GreyImage(10, 10, 1)); // beyond 31 bits

    // Every cut of good raw, packed and mask resources.
    Bytes packed;
    Literal(packed, {1, 2, 3, 4, 5});
    Repeat(packed, 7, 9);
    Bytes mask;
    Repeat(mask, 3, 0);
    Literal(mask, {1, 2, 3});
    const Bytes good[] = {RawImage(2, 2, 4, [](int p, int x, int) { return uint8_t(p * 7 + x); }),
                          PackedImage(2, 2, 3, packed), MaskImage(3, 2, mask)};
    for (const Bytes& whole : good) {
        b.Add(FourCC("UImg"), id++, whole);
        // Takes each length from 0 to one byte short of the whole, so a cut falls inside the
        // header, between runs and inside a run.
        for (size_t n = 0; n < whole.size(); ++n)
            b.Add(FourCC("UImg"), id++, Bytes(whole.begin(), whole.begin() + n));
    }
    fImages.Open(b);

    int loaded = 0;
    for (int16_t i = 100; i < id; ++i) {
        TKRCountedPtr<TKRUIImage> image = Load(i);
        if (image) {
            ++loaded;
            continue;
        }
        // A display given a refused image must keep the id as pending, as it does for an id that
        // does not exist.
        TKRUIImageDisplay display;
        display.SetImageID(i, KRNoTintIndex, 1.0f, 1.0f);
        EXPECT_TRUE(display.IsImagePending()) << i;
        EXPECT_EQ(display.GetImageID(), i);
    }
    EXPECT_EQ(loaded, 3) << "only the three whole good ones";
    // A refused image must leave the cache again, or the next request for its id would be given an
    // unusable object.
    EXPECT_EQ(CachedImages(), 3u) << "nothing refused stays cached";
}

TEST_F(ImageReading, PixelsGoToAnOffscreenWhenTheMemoryIsRefused)
{
    ResourceFileBuilder b;
    // 200 x 200 pixels of 4 bytes are 160000 bytes, the threshold the hook looks for.
    b.Add(FourCC("UImg"), 1, GreyImage(200, 200, 77));
    fImages.Open(b);
    // The planes' array comes before the hook; pixel memory this large comes from the
    // heap, which the hook refuses.
    static int refused;
    refused = 0;
    // Refuses the first request of at least 160000 bytes and grants the others. The counter is
    // static because the lambda is passed with no captures.
    KRSetAllocationHook([](void*, std::size_t size,
                           void*) -> int32_t { return size >= 160000 && refused++ == 0 ? 2 : 0; },
                        nullptr);
    TKRCountedPtr<TKRUIImage> image = Load(1);
    // Taken away before the first assertion, so a failure cannot leave the hook in place for later
    // tests.
    KRSetAllocationHook(nullptr, nullptr);
    ASSERT_NE(image.Get(), nullptr);
    EXPECT_NE(image->GetOffscreen(), nullptr);
    EXPECT_EQ(PixelAt(image, 199, 199), 0xFF4D4D4Du);
    EXPECT_EQ(image->GetSize(), 160000u);
}

// A packed opaque image of one grey level, runs of 129 over the three planes.
Bytes PackedGrey(int32_t w, int32_t h, uint8_t level)
{
    Bytes runs;
    // Counts down in 64 bits. The last run may overshoot the planes, which the reader allows by
    // cutting it.
    for (int64_t left = 3 * int64_t(w) * h; left > 0; left -= 129)
        Repeat(runs, 129, level);
    return PackedImage(w, h, 3, runs);
}

TEST_F(ImageReading, ARescaledImageIsCountedAtItsNewSize)
{
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, "{S}2", GreyImage(4, 4, 9));
    b.AddNamed(FourCC("UImg"), 2, "{S}0.5", GreyImage(16, 8, 9));
    b.AddNamed(FourCC("UImg"), 3, "{S}300", GreyImage(1, 2, 9));
    fImages.Open(b);
    const struct {
        int16_t id;
        TKRRect bounds;
    } cases[] = {{1, TKRRect(0, 0, 8, 8)}, {2, TKRRect(0, 0, 8, 4)}, {3, TKRRect(0, 0, 300, 600)}};
    for (const auto& c : cases) {
        TKRCountedPtr<TKRUIImage> image = Load(c.id);
        ASSERT_NE(image.Get(), nullptr) << c.id;
        EXPECT_EQ(image->GetBounds(), c.bounds) << c.id;
        ASSERT_NE(image->GetOffscreen(), nullptr) << c.id;
        const TKRPixelBufferInfo* map = image->GetOffscreen()->GetPixelMapConst();
        // The size follows the offscreen's real rows, padding included, which is why the next
        // check asks for at least 4 bytes a pixel and not exactly 4.
        EXPECT_EQ(image->GetSize(), map->rowBytes * uint32_t(map->height)) << c.id;
        EXPECT_GE(image->GetSize(), 4u * uint32_t(c.bounds.right * c.bounds.bottom)) << c.id;
    }
}

TEST_F(ImageReading, ARescaleTheScalersRefuseLoadsNothing)
{
    // At scale 2 a side of 2^19 + 1 pixels becomes one beyond the scalers' 2^20.
    const int32_t side = (1 << 19) + 1;
    ResourceFileBuilder b;
    // 524289 doubled is 1048578, two more than 2^20. One image is too wide and the next too tall,
    // so both sides have to be checked.
    b.AddNamed(FourCC("UImg"), 1, "{S}2", PackedGrey(side, 1, 60));
    b.AddNamed(FourCC("UImg"), 2, "{S}2", PackedGrey(1, side, 60));
    // One pixel less doubles to exactly 2^20, the largest side still accepted. The first and last
    // pixels are read to show that the scaling reached both ends.
    b.AddNamed(FourCC("UImg"), 3, "{S}2", PackedGrey(side - 1, 1, 60));
    fImages.Open(b);
    EXPECT_EQ(Load(1).Get(), nullptr);
    EXPECT_EQ(Load(2).Get(), nullptr);
    EXPECT_EQ(CachedImages(), 0u) << "nothing refused stays cached";
    // 2^20 itself is scaled, its pixels not blank.
    TKRCountedPtr<TKRUIImage> widest = Load(3);
    ASSERT_NE(widest.Get(), nullptr);
    EXPECT_EQ(widest->GetBounds(), TKRRect(0, 0, 1 << 20, 2));
    EXPECT_EQ(PixelAt(widest, 0, 0), 0xFF3C3C3Cu);
    EXPECT_EQ(PixelAt(widest, (1 << 20) - 1, 1), 0xFF3C3C3Cu);
}

// ---- the cache

TEST_F(ImageReading, TheCacheSharesImagesByScaleAndBrightnessAndFile)
{
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, GreyImage(4, 4, 9));
    b.AddNamed(FourCC("UImg"), 2, "{S}2", GreyImage(4, 4, 9));
    TKRResourceFile* first = fImages.Open(b, "first.rsrc");
    TKRCountedPtr<TKRUIImage> a = Load(1);
    EXPECT_EQ(Load(1).Get(), a.Get());
    // The same id at another scale is a separate object, because scale and brightness are part of
    // what the cache compares.
    TKRCountedPtr<TKRUIImage> twice = Load(1, 2.0f);
    EXPECT_NE(twice.Get(), a.Get());
    EXPECT_EQ(Load(1, 2.0f).Get(), twice.Get()) << "the second scale is found too";
    EXPECT_NE(Load(1, 1.0f, 0.5f).Get(), a.Get());
    TKRCountedPtr<TKRUIImage> named = Load(2);
    EXPECT_EQ(named->GetBounds(), TKRRect(0, 0, 8, 8));
    // The cache has to compare the scale asked for, 1.0, not the 2 taken from the name; otherwise
    // each request would load another copy.
    EXPECT_EQ(Load(2).Get(), named.Get()) << "a {S} name asked at 1.0";
    // The plain image, the one at scale 2, the one at half brightness and the named one. The third
    // is still cached although nobody holds it.
    EXPECT_EQ(CachedImages(), 4u);

    // One id in two files: each file finds its own.
    ResourceFileBuilder other;
    other.Add(FourCC("UImg"), 1, GreyImage(3, 3, 9));
    TKRResourceFile* second = fImages.Open(other, "second.rsrc");
    TKRCountedPtr<TKRUIImage> fromSecond = Load(1);
    // The file opened last is searched first, so the plain request now reaches the 3 x 3 image.
    EXPECT_EQ(fromSecond->GetBounds(), TKRRect(0, 0, 3, 3));
    EXPECT_EQ(fromSecond->GetFileIndex(), second->GetRecordIndex());
    {
        // Puts the former current file back when the block ends, which the request after it relies
        // on.
        TKRSaveResourceFile keep;
        KRSetCurrentResourceFile(first);
        EXPECT_EQ(Load(1).Get(), a.Get());
    }
    EXPECT_EQ(Load(1).Get(), fromSecond.Get());

    // From one recorded file, reopened for the read and closed again.
    const uint32_t index = first->GetRecordIndex();
    // These references have to go before the purge, since the images must be out of the cache if
    // the load below is to read the file again.
    a = nullptr;
    twice = nullptr;
    named = nullptr;
    KRPurgeSharedResources(0, KRPurgeAllTypes, true);
    fImages.Close(first);
    TKRCountedPtr<TKRUIImage> reopened;
    KRLoadUIImageFromFile(1, index, &reopened);
    ASSERT_NE(reopened.Get(), nullptr);
    EXPECT_EQ(reopened->GetBounds(), TKRRect(0, 0, 4, 4));
    EXPECT_EQ(reopened->GetFileIndex(), index);
    // The file was opened just for the read, and the caller's current file must be unchanged
    // afterwards.
    EXPECT_EQ(KRGetCurrentResourceFile(), second) << "closed again";
    TKRCountedPtr<TKRUIImage> again;
    KRLoadUIImageFromFile(1, index, &again);
    EXPECT_EQ(again.Get(), reopened.Get());
    KRLoadUIImageFromFile(1, KRNoRecordIndex, &again);
    EXPECT_EQ(again.Get(), fromSecond.Get()) << "no file: the chain";
    KRLoadUIImageFromFile(2, second->GetRecordIndex(), &again);
    // A failed lookup clears the pointer passed in, which still held the image from the line
    // before.
    EXPECT_EQ(again.Get(), nullptr) << "not in that file, nor in the chain";
    // A null result pointer has to be tolerated; the test passes if the call returns.
    KRGetUIImageByID(1, nullptr, 1.0f, 1.0f, KRNoTintIndex);
}

// Memory running out anywhere in a load is caught: the loader answers an image or null.
TEST_F(ImageReading, MemoryRunningOutAnywhereInALoadIsCaught)
{
    Bytes runs;
    // 4 x 4 x 3 = 48 bytes, so a single run fills the planes. The name adds rescaling and a tint
    // index, which brings more allocations into the load.
    Repeat(runs, 48, 90);
    ResourceFileBuilder b;
    b.AddNamed(FourCC("UImg"), 1, "{S}2 {T}0", PackedImage(4, 4, 3, runs));
    fImages.Open(b);
    uint32_t nth = 1;
    // Each round makes a later allocation fail, so the failure moves step by step through the
    // whole load.
    for (;; ++nth) {
        bool threw = false;
        TKRCountedPtr<TKRUIImage> image;
        KRMemFailAllocationAt(nth);
        try {
            KRGetUIImageByID(1, &image, 1.0f, 1.0f, KRNoTintIndex);
        } catch (...) {
            threw = true;
        }
        // The count is read before the failing is switched off, as it decides whether this round
        // reached its target.
        const uint32_t counted = KRMemCountedAllocations();
        KRMemStopFailingAllocations();
        ASSERT_FALSE(threw) << "allocation " << nth;
        if (image) {
            // An image may still come back after a failed allocation, but then it must be
            // complete: 4 x 4 doubled to 8 x 8.
            EXPECT_EQ(image->GetBounds(), TKRRect(0, 0, 8, 8)) << nth;
        }
        // Released before the purge, so the next round loads from the file again and does not find
        // a finished image in the cache.
        image = nullptr;
        KRPurgeSharedResources(0, KRPurgeAllTypes, true);
        // If fewer than nth allocations were counted, the chosen one was never reached and the
        // load ran undisturbed.
        if (counted < nth)
            break; // no allocation failed: every one was tried
    }
    // Keeps the test from passing emptily, as it would if the load had allocated next to nothing
    // or the counting did not work.
    EXPECT_GT(nth, 5u);
}

} // namespace kruiimagetest
