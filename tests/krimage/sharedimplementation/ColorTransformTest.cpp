// The colour transform: a new one's state, the gamma estimate and the built curves, the
// display matrix, ConvertBlock's pixels through the display model, what a recording
// engine is told and does, the gamut tests and linked transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "sharedimplementation/ColorMatchingComponent.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KRTempFolder.h"

namespace colortransformtest {

using Texts = std::vector<std::string>;

// The engine: notes each call, answers the status it is given, and marks every pixel of
// a gamut mask whose packed X sample is at least markFrom.
class RecordingEngine final : public IColorMatchingEngine {
public:
    // Answers its own interface id alone and refuses every other one, so a caller cannot get a
    // pointer of the wrong type through the untyped slot.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IColorMatchingEngine)
            return KRAnswerInterface<IColorMatchingEngine>(slot, this);
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++count; }
    // The decremented value is kept in a local because the object may be gone by the return, when
    // reading count again would touch freed memory.
    uint32_t Release() override
    {
        const uint32_t left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    // Stands in for a real conversion with a result the tests can compute by hand. It returns 0
    // whatever answer holds, so setting answer to an error affects the profile and value setters
    // only.
    KRErr ConvertPixels(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* out) override
    {
        calls.push_back("ConvertPixels");
        // Every output pixel the packed X sample, in blue.
        for (int32_t y = 0; y < source->height; ++y)
            for (int32_t x = 0; x < source->width; ++x) {
                // Packed source pixels are three 16-bit samples, hence 6 bytes a pixel. The row
                // offset is added in bytes, before the cast, because rowBytes is a byte count.
                const uint16_t* s = reinterpret_cast<const uint16_t*>(
                    static_cast<const uint8_t*>(source->base) + source->rowBytes * y + 6 * x);
                uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->base) +
                                                          out->rowBytes * y + 4 * x);
                *d = 0xFF000000u | (s[0] >> 8);
            }
        return 0;
    }
    KRErr ReservedA() override { return 0; }
    KRErr ReservedB() override { return 0; }
    KRErr ReservedC() override { return 0; }
    KRErr ReservedD() override { return 0; }
    KRErr ReservedE() override { return 0; }
    // Writes one byte per pixel, 255 for a marked pixel and 0 for the others. Like ConvertPixels
    // it ignores answer.
    KRErr CheckGamut(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* mask) override
    {
        calls.push_back("CheckGamut");
        for (int32_t y = 0; y < source->height; ++y)
            for (int32_t x = 0; x < source->width; ++x) {
                const uint16_t* s = reinterpret_cast<const uint16_t*>(
                    static_cast<const uint8_t*>(source->base) + source->rowBytes * y + 6 * x);
                static_cast<uint8_t*>(mask->base)[mask->rowBytes * y + x] =
                    s[0] >= markFrom ? 255 : 0;
            }
        return 0;
    }
    // The text and value setters all go through Note, so their order in calls is the order in
    // which the transform made them.
    KRErr SetProfileTextA(const char* t) override { return Note("TextA " + Name(t)); }
    KRErr SetProfileTextB(const char* t) override { return Note("TextB " + Name(t)); }
    KRErr SetProfileTextC(const char* t) override { return Note("TextC " + Name(t)); }
    KRErr SetProfileTextD(const char* t) override { return Note("TextD " + Name(t)); }
    KRErr SetValueA(int32_t v) override { return Note("ValueA " + std::to_string(v)); }
    KRErr SetValueB(int32_t v) override { return Note("ValueB " + std::to_string(v)); }
    KRErr SetValueC(int32_t v) override { return Note("ValueC " + std::to_string(v)); }
    KRErr SetValueD(int32_t v) override { return Note("ValueD " + std::to_string(v)); }
    KRErr SetValueE(int32_t v) override { return Note("ValueE " + std::to_string(v)); }
    KRErr SetValueF(int32_t v) override { return Note("ValueF " + std::to_string(v)); }
    KRErr SetValueG(int32_t v) override { return Note("ValueG " + std::to_string(v)); }

    // Starts at 1 for the reference that new gives its creator. EngineFixture hands that one to
    // the component and never releases it itself.
    uint32_t count = 1;
    KRErr answer = 0;
    // With this default only a sample of 65535 is marked, so a test that wants marks has to lower
    // it first.
    uint16_t markFrom = 0xFFFF;
    Texts calls;

private:
    // Private, so that an engine can live only on the heap and end through Release. One on the
    // stack would be destroyed a second time by delete this.
    ~RecordingEngine() = default;
    // The file name alone: the folders differ from run to run.
    static std::string Name(const char* path)
    {
        const std::string p(path);
        const size_t slash = p.find_last_of("\\/");
        return slash == std::string::npos ? p : p.substr(slash + 1);
    }
    // The call is noted before the answer is given, so refused calls show up in the list as well.
    KRErr Note(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
};

struct EngineFixture {
    EngineFixture()
    {
        TColorMatchingComponent::Create(component);
        engine = new RecordingEngine;
        component->SetImplementation(engine); // the component takes the reference
    }
    TKRCountedPtr<TComponent> component;
    // A plain pointer without a reference of its own: it is good only as long as component keeps
    // the engine alive.
    RecordingEngine* engine;
    // The downcast holds because the constructor filled component through
    // TColorMatchingComponent::Create.
    TColorMatchingComponent* Get()
    {
        return static_cast<TColorMatchingComponent*>(component.Get());
    }
};

// Describes memory that the caller owns and must keep alive while the info is in use. rowBytes may
// exceed the width of the pixels, which is how EveryPixelOfABlockFollowsTheModel leaves gaps
// between its rows. Fields not set here stay zero.
TKRPixelBufferInfo Buffer(void* base, uint32_t rowBytes, int32_t width, int32_t height)
{
    TKRPixelBufferInfo info = {};
    info.base = base;
    info.rowBytes = rowBytes;
    info.width = width;
    info.height = height;
    info.topDown = 1;
    info.rowStep = static_cast<int32_t>(rowBytes);
    info.valid = 1;
    return info;
}

// A 2 x 2 block of 16-bit planes and its 32-bit output.
struct Block16 {
    // One plane per channel, pixels in the order top left, top right, bottom left, bottom right.
    // source and output point into this object, so a copy of a Block16 would still refer to the
    // arrays of the one it was copied from.
    int16_t planes[3][4];
    uint32_t out[4] = {0, 0, 0, 0};
    TKRColorBlockSource source;
    TKRPixelBufferInfo output;
    Block16(std::initializer_list<int16_t> r, std::initializer_list<int16_t> g,
            std::initializer_list<int16_t> b)
    {
        const std::initializer_list<int16_t>* lists[3] = {&r, &g, &b};
        for (int p = 0; p < 3; ++p) {
            int i = 0;
            // Each list must hold exactly four values: more would run past the plane, and fewer
            // would leave samples uninitialised.
            for (int16_t v : *lists[p])
                planes[p][i++] = v;
            // A row is 2 samples of 2 bytes, so 4 bytes. The output below has 2 pixels of 4 bytes,
            // so 8.
            source.planes[p] = Buffer(planes[p], 4, 2, 2);
        }
        source.format = KRBlockFormatPlanes16;
        output = Buffer(out, 8, 2, 2);
    }
};

// Returns a new curve that the caller has to delete or hand to a profile. An empty list gives
// count 0 and no allocation, the form that Estimate({}) tests.
TKRICCCurve* Curve(std::vector<uint16_t> entries)
{
    TKRICCCurve* c = new TKRICCCurve;
    c->count = static_cast<uint32_t>(entries.size());
    if (!entries.empty()) {
        c->entries = static_cast<uint16_t*>(KRAllocate(entries.size() * 2));
        for (size_t i = 0; i < entries.size(); ++i)
            c->entries[i] = entries[i];
    }
    return c;
}

float Estimate(std::vector<uint16_t> entries)
{
    TKRICCCurve* c = Curve(entries);
    const float g = KREstimateCurveGamma(*c);
    delete c;
    return g;
}

// Each entry is luminance Y followed by the chromaticities x and y. The three luminances add up to
// 1, that of the white point in the fourth place.
const TKRColorXYZ kSRGB[4] = {TKRColorXYZ(0.212671f, 0.64f, 0.33f),
                              TKRColorXYZ(0.715160f, 0.30f, 0.60f),
                              TKRColorXYZ(0.072169f, 0.15f, 0.06f), gWhitePointD65};

// A display profile file: the sRGB primaries, one-entry curves (u8.8) of the gammas
// given, the green one left out when it is 0 and a grey one given instead.
TKRCountedPtr<IKRFile> WriteDisplayProfile(const std::string& path, uint16_t red, uint16_t green,
                                           uint16_t blue, uint16_t gray = 0)
{
    // The gammas are u8.8 numbers, that is the value divided by 256: 0x0100 is 1.0, 0x01CD is 461
    // / 256 or about 1.80, and 0x0233 is 563 / 256 or about 2.20.
    TKRICCProfile p;
    p.InitHeader(KRICCDisplayClass, KRICCSpaceRGB, KRICCSpaceXYZ);
    p.redColorant = new TKRColorXYZ(kSRGB[0]);
    p.greenColorant = new TKRColorXYZ(kSRGB[1]);
    p.blueColorant = new TKRColorXYZ(kSRGB[2]);
    p.whitePoint = new TKRColorXYZ(kSRGB[3]);
    p.redCurve = Curve({red});
    if (green)
        p.greenCurve = Curve({green});
    p.blueCurve = Curve({blue});
    if (gray)
        p.grayCurve = Curve({gray});
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    {
        // The inner block ends the stream's life before the file is returned, so the transforms
        // under test open a file that is completely written.
        TKRfstreamFromFile stream(file, 2, KRTranscoderWindows1252, KRFileStreamWindowSize,
                                  nullptr);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so work
        // only in functions that return void.
        EXPECT_EQ(p.Write(stream), KRNoErr);
        EXPECT_EQ(stream.Close(), KRNoErr);
    }
    return file;
}

class ColorTransformTest : public testing::Test {
protected:
    void SetUp() override
    {
        TKRColorTransform::Create(transform);
        // This matrix is set through a free function and not held by a transform. Setting it
        // before each test keeps every test on the same image primaries, whatever ran earlier.
        KRSetRGBToXYZMatrix(kSRGB);
    }
    TKRCountedPtr<TKRColorTransform> transform;
    KRTempFolder folder;
};

TEST_F(ColorTransformTest, ANewTransformUsesTheDisplayModelWithIdentityAndGammaOne)
{
    EXPECT_EQ(transform->GetFlags(), KRTransformDisplayModel);
    // The matrix is in 16.16 fixed point, so 0x10000 is 1.0.
    const int32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(transform->GetDisplayMatrix()[i], identity[i]) << i;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(transform->GetGamma(c), 1.0f);
    EXPECT_EQ(transform->GetEngine(), nullptr);
    EXPECT_FALSE(transform->HasWorkBuffers());
}

TEST_F(ColorTransformTest, TheGammaEstimateOfProfileCurves)
{
    std::vector<uint16_t> power(256);
    // Samples a pure power curve at i / 255, so the estimate has a known exponent to find. The
    // cast cuts off the fraction, one of the reasons for comparing with a tolerance.
    for (int i = 0; i < 256; ++i)
        power[i] = static_cast<uint16_t>(65535.0 * std::pow(i / 255.0, 2.2));
    EXPECT_NEAR(Estimate(power), 2.2, 0.01);
    EXPECT_NEAR(Estimate({0x0233}), 2.2, 0.01) << "one entry: the u8.8 gamma";
    EXPECT_EQ(Estimate({}), 1.0f) << "no entry: gamma 1.0";
    EXPECT_EQ(Estimate({0, 0, 0, 65535}), 0.0f) << "every inner entry 0: nothing to estimate";
    EXPECT_NEAR(Estimate({32768, 65535}), 1.0, 1e-6);
    EXPECT_EQ(Estimate({0, 65535}), 0.0f) << "an estimate that is not finite";

    // Sets all three channels to a value other than the default 1.0, so that a gamma left alone
    // can be told from one that was reset.
    transform->SetGamma(1.8f);
    TKRICCCurve* zero = Curve({0, 0, 0, 65535});
    // This curve's estimate is 0, as checked above. Such a result must leave the channel's gamma
    // as it was, since a gamma of 0 has no usable inverse.
    transform->SetCurveFromProfile(1, *zero);
    delete zero;
    EXPECT_EQ(transform->GetGamma(1), 1.8f);
    // NaN needs its own case because every ordered comparison with it is false, so a check written
    // as gamma <= 0 would let it through.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        transform->SetGamma(bad);
        EXPECT_EQ(transform->GetGamma(0), 1.8f) << bad;
    }
}

TEST_F(ColorTransformTest, TheCurveOfAGammaHasSeventeenEntries)
{
    TKRICCCurve curve;
    KRMakeGammaCurve(2.2f, curve);
    ASSERT_EQ(curve.count, 17u);
    EXPECT_EQ(curve.entries[0], 0);
    EXPECT_EQ(curve.entries[16], 65535);
    const TKRGammaLookupTable* table = KRGetGammaTable(2.2f);
    // Entry k is four times the first table index whose 8-bit level exceeds 16 * k. For k = 8 the
    // level at entry / 4 is above 128 and the one just before it is at most 128. The loop stops at
    // 15 because the last entry is fixed at 65535, which is no multiple of 4.
    for (int k = 1; k <= 15; ++k) {
        const int32_t input = curve.entries[k] / 4;
        EXPECT_EQ(curve.entries[k] % 4, 0);
        EXPECT_GT(table->to8[input], 16 * k) << k;
        EXPECT_LE(table->to8[input - 1], 16 * k) << k;
    }
    // Its entries sit where the 8-bit levels step, a little off the power itself.
    EXPECT_NEAR(KREstimateCurveGamma(curve), 2.2, 0.1);
}

TEST_F(ColorTransformTest, TheDisplayMatrixOfTheImagesOwnPrimariesIsTheIdentity)
{
    // SetUp gave the image side these same primaries, so going to XYZ and back to the display
    // cancels out.
    transform->SetDisplayPrimaries(kSRGB);
    ASSERT_EQ(transform->RebuildDisplayMatrix(), KRNoErr);
    // Indices 0, 4 and 8 are the diagonal of the 3 x 3 matrix. The tolerance of 4 in 65536 leaves
    // room for rounding in the inversion and in the step to fixed point.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(transform->GetDisplayMatrix()[i], i % 4 == 0 ? 65536 : 0, 4) << i;

    // Values that no rebuild would produce, so any write to the matrix during the failing call
    // below is noticed.
    const int32_t before[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    transform->SetDisplayMatrix(before);
    // Three equal primaries lie on one line and give a matrix without an inverse. The rebuild must
    // report that and keep the previous matrix; the global setter refuses the same set.
    const TKRColorXYZ singular[4] = {kSRGB[0], kSRGB[0], kSRGB[0], kSRGB[3]};
    transform->SetDisplayPrimaries(singular);
    EXPECT_EQ(transform->RebuildDisplayMatrix(), KRErrBadProfile);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(transform->GetDisplayMatrix()[i], before[i]);
    EXPECT_EQ(KRSetRGBToXYZMatrix(singular), KRErrBadProfile);
}

TEST_F(ColorTransformTest, SixteenBitPlanesThroughTheDisplayModel)
{
    for (bool curvesOnly : {false, true}) {
        SCOPED_TRACE(curvesOnly ? "curves only" : "with the matrix");
        transform->SetFlag(KRTransformCurvesOnly, curvesOnly);
        // Full intensity is 16384. Half, 8192, gives 127.5 of 255 and comes out as 127 (0x7F). The
        // last pixel lies outside the range on two channels: red -100 becomes 0 and green 20000
        // becomes 255. With an identity matrix and gamma 1, both passes must agree.
        Block16 b({16384, 8192, 0, -100}, {0, 16384, 8192, 20000}, {8192, 0, 16384, 16384});
        ASSERT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)), KRNoErr);
        EXPECT_EQ(b.out[0], 0xFFFF007Fu);
        EXPECT_EQ(b.out[1], 0xFF7FFF00u);
        EXPECT_EQ(b.out[2], 0xFF007FFFu);
        EXPECT_EQ(b.out[3], 0xFF00FFFFu);
    }
    transform->SetFlag(KRTransformCurvesOnly, false);
    transform->SetGamma(2.2f);
    // Half intensity under gamma 2.2 is 0.5 to the power 1 / 2.2, about 0.7297, and times 255 that
    // is 186 or 0xBA.
    Block16 b({8192, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    ASSERT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 1, 1)), KRNoErr);
    EXPECT_EQ(b.out[0], 0xFFBA0000u);
    EXPECT_EQ(b.out[1], 0u) << "outside the rectangle";
}

TEST_F(ColorTransformTest, EightBitPlanesAreWidenedFirst)
{
    uint8_t r[2] = {255, 128}, g[2] = {0, 255}, bl[2] = {128, 0};
    uint32_t out[2] = {0, 0};
    TKRColorBlockSource source;
    source.format = KRBlockFormatPlanes8;
    source.planes[0] = Buffer(r, 2, 2, 1);
    source.planes[1] = Buffer(g, 2, 2, 1);
    source.planes[2] = Buffer(bl, 2, 2, 1);
    TKRPixelBufferInfo output = Buffer(out, 8, 2, 1);
    ASSERT_EQ(transform->ConvertBlock(source, output, TKRRect(0, 0, 2, 1)), KRNoErr);
    // An 8-bit 128 returns as 0x80, while the 16-bit half 8192 gives 0x7F in the test above:
    // widening followed by the table brings these byte values back unchanged.
    EXPECT_EQ(out[0], 0xFFFF0080u);
    EXPECT_EQ(out[1], 0xFF80FF00u);
}

TEST_F(ColorTransformTest, UnsupportedBlocksAreRefused)
{
    Block16 b({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    b.source.format = 15;
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)),
              KRErrNotImplemented);
    // The same buffers under the second 16-bit format are accepted, so the refusal above came from
    // the format alone.
    b.source.format = KRBlockFormatPlanes16Alt;
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)), KRNoErr);
    // The rectangle is 3 wide and the planes 2. Refusing it keeps the conversion from reading and
    // writing beyond the rows.
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 3, 2)), KRErrNotImplemented)
        << "planes smaller than the rectangle";
    // With the display model off, the block takes the other route, and an unknown format must be
    // refused there too.
    transform->SetFlag(KRTransformDisplayModel, false);
    b.source.format = 15;
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)), KRErrNotImplemented)
        << "nor does the pixel-conversion service know the format";
}

// Sums outside 0..32767 would index outside the table: they are held at its ends.
TEST_F(ColorTransformTest, AnOutOfRangeMatrixStaysInTheTable)
{
    // The argument is a 16.16 coefficient times a sample, so the index is the sum shifted right by
    // 16 and then clamped. 40000 would turn negative as a signed 16-bit number, and 70000 would
    // wrap to 4464 if it were narrowed before the clamp. The 64-bit type is needed because 40000
    // << 16 no longer fits in 32 signed bits.
    EXPECT_EQ(KRDisplayTableIndex(int64_t(123) << 16), 123);
    EXPECT_EQ(KRDisplayTableIndex(int64_t(32767) << 16), 32767);
    EXPECT_EQ(KRDisplayTableIndex(-(int64_t(1) << 16)), 0);
    EXPECT_EQ(KRDisplayTableIndex(int64_t(40000) << 16), 32767);
    EXPECT_EQ(KRDisplayTableIndex(int64_t(70000) << 16), 32767);
    // With every sample at 16384, red gives 49152 and is held at 32767, green gives -16384 and is
    // held at 0, and blue gives 131072 and is held at 32767. Blue's low 16 bits are all zero, so
    // narrowing too early would show as black instead of 0xFF.
    const int32_t tripled[9] = {3 << 16, 0, 0, 0, -(1 << 16), 0, 0, 0, 8 << 16};
    transform->SetDisplayMatrix(tripled);
    Block16 b({16384, 0, 0, 0}, {16384, 0, 0, 0}, {16384, 0, 0, 0});
    ASSERT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 1, 1)), KRNoErr);
    EXPECT_EQ(b.out[0], 0xFFFF00FFu);
}

// Blocks wider than one pixel (and than a step of eight), rows apart by more than their
// width, samples on both sides of the table's range, through each way of making the index: every
// pixel as the model defines it one at a time.
TEST_F(ColorTransformTest, EveryPixelOfABlockFollowsTheModel)
{
    // 21 is two steps of eight and five left over, so both whole steps and a remainder are run.
    // The stride of 23 leaves two unused pixels after each row.
    constexpr int32_t kWidth = 21, kHeight = 3, kStride = 23;
    const int16_t kSamples[] = {-32768, -100, -1, 0, 1, 255, 8192, 16383, 16384, 20000, 32767};
    const int32_t kUnit[9] = {1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 16};
    // Negative coefficients and gains above 1.0 push sums past both ends of the table: blue's own
    // 90000 times 32767 alone gives an index near 45000 before the clamp.
    const int32_t kMixed[9] = {45000, -9000, 300, 20000, 70000, -4000, 1000, -12000, 90000};
    struct Case {
        const char* name;
        const int32_t* matrix;
        bool curvesOnly;
        float gammas[3];
        // True for 16-bit planes, false for 8-bit ones that are widened first.
        bool wide;
    };
    const Case kCases[] = {
        {"unit matrix, one gamma", kUnit, false, {1.0f, 1.0f, 1.0f}, true},
        {"unit matrix, three gammas", kUnit, false, {1.0f, 1.8f, 2.2f}, true},
        {"curves only, one gamma", kMixed, true, {2.2f, 2.2f, 2.2f}, true},
        {"mixed matrix, one gamma", kMixed, false, {1.8f, 1.8f, 1.8f}, true},
        {"mixed matrix, three gammas", kMixed, false, {2.2f, 1.0f, 1.8f}, true},
        {"8-bit, unit matrix", kUnit, false, {1.0f, 1.0f, 1.0f}, false},
        {"8-bit, mixed matrix, three gammas", kMixed, false, {2.2f, 1.0f, 1.8f}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        transform->SetDisplayMatrix(c.matrix);
        transform->SetFlag(KRTransformCurvesOnly, c.curvesOnly);
        for (int ch = 0; ch < 3; ++ch) {
            // Rounds the gamma to u8.8: 1.8 * 256 + 0.5 is cut to 461, which reads back as about
            // 1.8008. The expected pixels therefore use GetGamma and not the figure in the case.
            TKRICCCurve* curve = Curve({static_cast<uint16_t>(c.gammas[ch] * 256.0f + 0.5f)});
            transform->SetCurveFromProfile(ch, *curve);
            delete curve;
        }
        int16_t wide[3][kStride * kHeight] = {};
        uint8_t narrow[3][kStride * kHeight] = {};
        // The samples as the model sees them, packed without the stride, so that pixel i has the
        // same index in all three channels.
        int32_t given[3][kWidth * kHeight];
        for (int ch = 0; ch < 3; ++ch)
            for (int32_t i = 0; i < kWidth * kHeight; ++i) {
                // Turns the packed index into a place in the strided buffer: i = 22 is row 1,
                // column 1, so 23 + 1 = 24.
                const int32_t at = (i / kWidth) * kStride + i % kWidth;
                // The channels step through the 11 samples by 2, 3 and 4 from different starts, so
                // neighbouring channels rarely agree. Pixel 1 picks entries 2, 4 and 6, that is
                // -1, 1 and 8192. As 11 is prime, each channel meets every sample within 11
                // pixels.
                const size_t pick = static_cast<size_t>(i * (ch + 2) + ch) % std::size(kSamples);
                wide[ch][at] = kSamples[pick];
                // The cast keeps the low byte. Adding i stops the 8-bit pattern from repeating
                // every 11 pixels.
                narrow[ch][at] = static_cast<uint8_t>(kSamples[pick] * 7 + i);
                given[ch][i] =
                    c.wide ? wide[ch][at] : static_cast<int16_t>(KRWidenSample8(narrow[ch][at]));
            }
        TKRColorBlockSource source;
        source.format = c.wide ? KRBlockFormatPlanes16 : KRBlockFormatPlanes8;
        for (int ch = 0; ch < 3; ++ch)
            source.planes[ch] = c.wide ? Buffer(wide[ch], kStride * 2, kWidth, kHeight)
                                       : Buffer(narrow[ch], kStride, kWidth, kHeight);
        uint32_t out[kStride * kHeight] = {};
        TKRPixelBufferInfo output = Buffer(out, kStride * 4, kWidth, kHeight);
        ASSERT_EQ(transform->ConvertBlock(source, output, TKRRect(0, 0, kWidth, kHeight)), KRNoErr);
        for (int32_t i = 0; i < kWidth * kHeight; ++i) {
            uint32_t expected = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                uint16_t index;
                if (c.curvesOnly) {
                    // Without the matrix nothing is clamped: a negative sample is reinterpreted,
                    // -1 becoming index 65535, so the table has to cover all 16-bit indices.
                    index = static_cast<uint16_t>(given[ch][i]);
                } else {
                    // The coefficients are stored by input channel: output ch takes elements ch,
                    // ch + 3 and ch + 6. The sum is 64-bit since 90000 * 32767 already exceeds a
                    // signed 32-bit integer.
                    const int64_t sum = int64_t(c.matrix[ch]) * given[0][i] +
                                        int64_t(c.matrix[ch + 3]) * given[1][i] +
                                        int64_t(c.matrix[ch + 6]) * given[2][i];
                    index = KRDisplayTableIndex(sum);
                }
                const uint8_t level = KRGetGammaTable(transform->GetGamma(ch))->to8[index];
                // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, below the opaque
                // alpha.
                expected |= uint32_t(level) << (16 - 8 * ch);
            }
            EXPECT_EQ(out[(i / kWidth) * kStride + i % kWidth], expected) << "pixel " << i;
        }
        // Index 21 is the first gap pixel after row 0. A step of eight that wrote past the end of
        // the row would change it.
        EXPECT_EQ(out[kWidth], 0u) << "between the rows";
    }
}

TEST_F(ColorTransformTest, TheEngineIsToldEachProfileAndItsIntents)
{
    EngineFixture e;
    transform->SetEngine(e.Get());
    // The engine has to be both set and enabled before any profile is given; the end of this test
    // shows that a disabled one hears nothing.
    transform->SetFlag(KRTransformEngineEnabled, true);
    TKRCountedPtr<IKRFile> display =
        WriteDisplayProfile(folder / "display.icc", 0x0233, 0x0233, 0x0233);
    EXPECT_EQ(transform->SetOutputProfile(display, 1), KRNoErr);
    // Compared as a whole list, so a missing, extra or reordered call fails the test.
    EXPECT_EQ(e.engine->calls, (Texts{"TextC display.icc", "ValueA 1", "ValueB 1", "ValueD 1",
                                      "ValueF 1", "ValueG 1"}));
    EXPECT_TRUE(transform->HasFlag(KRTransformCanConvert));
    EXPECT_TRUE(transform->HasFlag(KRTransformCanTestGamut));
    e.engine->calls.clear();
    EXPECT_EQ(transform->UseProfile(display, false), KRNoErr);
    EXPECT_EQ(e.engine->calls, (Texts{"TextA display.icc", "ValueA 1"}));
    e.engine->calls.clear();
    EXPECT_EQ(transform->SetWorkingProfile(display, 2), KRNoErr);
    EXPECT_EQ(transform->SetFourthProfile(display, 3), KRNoErr);
    EXPECT_EQ(e.engine->calls,
              (Texts{"TextB display.icc", "ValueC 2", "TextD display.icc", "ValueE 3"}));
    EXPECT_EQ(transform->GetFourthColorSpace(), KRICCSpaceRGB);

    // Refusals clear what the engine cannot do.
    transform->SetFlag(KRTransformEngineConverts, true);
    transform->SetFlag(KRTransformGamutMarking, true);
    e.engine->answer = -1;
    transform->SetOutputProfile(display, 1);
    EXPECT_FALSE(transform->HasFlag(KRTransformCanConvert));
    EXPECT_FALSE(transform->HasFlag(KRTransformEngineConverts));
    EXPECT_FALSE(transform->HasFlag(KRTransformCanTestGamut));
    EXPECT_FALSE(transform->HasFlag(KRTransformGamutMarking));
    // SetOutputProfile has just cleared this flag. It is set again to show that a refusal inside
    // UseProfile clears it as well.
    transform->SetFlag(KRTransformEngineConverts, true);
    transform->UseProfile(display, false);
    EXPECT_FALSE(transform->HasFlag(KRTransformEngineConverts));

    // The engine off: nothing is told.
    e.engine->calls.clear();
    transform->SetFlag(KRTransformEngineEnabled, false);
    transform->SetOutputProfile(display, 1);
    EXPECT_TRUE(e.engine->calls.empty());
}

TEST_F(ColorTransformTest, TheEngineConvertsAndMarksOutOfGamutPixels)
{
    EngineFixture e;
    transform->SetEngine(e.Get());
    transform->SetFlag(KRTransformEngineEnabled, true);
    transform->SetFlag(KRTransformGamutMarking, true);
    // X of full red is about 0.41 (13500 in 1.15); the marks start above that.
    e.engine->markFrom = 20000;
    // The pixels are full red, white, black and black.
    Block16 b({16384, 16384, 0, 0}, {0, 16384, 0, 0}, {0, 16384, 0, 0});
    ASSERT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)), KRNoErr);
    // Marking alone asks the engine for the mask only. The display model still makes the pixels,
    // and those marked in the mask are then overwritten.
    EXPECT_EQ(e.engine->calls, (Texts{"CheckGamut"}));
    EXPECT_EQ(b.out[0], 0xFFFF0000u) << "in gamut: the display model's pixel";
    EXPECT_EQ(b.out[1], KRMaskedPixelValue) << "white's X is about 0.95: out of gamut";
    EXPECT_EQ(b.out[2], 0xFF000000u);

    e.engine->calls.clear();
    // The opposite setting: the engine makes the pixels and no mask is asked for.
    transform->SetFlag(KRTransformEngineConverts, true);
    transform->SetFlag(KRTransformGamutMarking, false);
    Block16 c({16384, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    ASSERT_EQ(transform->ConvertBlock(c.source, c.output, TKRRect(0, 0, 2, 2)), KRNoErr);
    EXPECT_EQ(e.engine->calls, (Texts{"ConvertPixels"}));
    // Repeats the fixed-point step from RGB to XYZ for a pixel with red alone, where the green and
    // blue terms vanish. The result is about 13500, whose high byte, 52, the recording engine puts
    // in blue.
    const uint16_t redX =
        static_cast<uint16_t>((int64_t(KRGetRGBToXYZMatrix().toXYZ.coefficients[0]) * 16384) >> 16);
    EXPECT_EQ(c.out[0], 0xFF000000u | (redX >> 8)) << "the engine saw the XYZ of full red";
    EXPECT_TRUE(transform->HasWorkBuffers());

    // A device colour goes the same way once there are work buffers: white is marked.
    e.engine->calls.clear();
    KRDeviceColor white;
    white.count = 3;
    // 65532 is 16383 * 4, the top of the channel range that KRColorToValue produces. White's X
    // thus stays far above the mark at 20000, while red's stays below it.
    for (int k = 0; k < 3; ++k)
        white.channels[k] = 65532;
    KRDeviceColor red = white;
    red.channels[1] = red.channels[2] = 0;
    EXPECT_FALSE(transform->IsDeviceColourInGamut(white));
    EXPECT_TRUE(transform->IsDeviceColourInGamut(red));
    EXPECT_EQ(e.engine->calls, (Texts{"CheckGamut", "CheckGamut"}));
    // White was refused a moment ago, so the changed answer comes from the flag alone, with the
    // work buffers still there.
    transform->SetFlag(KRTransformEngineEnabled, false);
    EXPECT_TRUE(transform->IsDeviceColourInGamut(white)) << "the engine off";
}

TEST_F(ColorTransformTest, WithoutAnEngineTheEngineCallsAnswerNoImplementation)
{
    transform->SetFlag(KRTransformEngineEnabled, true);
    TKRCountedPtr<IKRFile> display = WriteDisplayProfile(folder / "d.icc", 0x0100, 0x0100, 0x0100);
    // Enabling the flag is not enough: with no engine set, the call reports that instead of
    // passing silently.
    EXPECT_EQ(transform->SetOutputProfile(display, 0), KRErrNoImplementation);
    EXPECT_EQ(transform->SetWorkingProfile(display, 0), KRErrNoImplementation);
    transform->SetFlag(KRTransformEngineConverts, true);
    Block16 b({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)),
              KRErrNoImplementation);
    // A component without an engine answers the same through the wrapper.
    TKRCountedPtr<TComponent> bare;
    TColorMatchingComponent::Create(bare);
    // Now the transform does hold a component, but nothing was given to it through
    // SetImplementation, so the error arises one level further down.
    transform->SetEngine(static_cast<TColorMatchingComponent*>(bare.Get()));
    EXPECT_EQ(transform->ConvertBlock(b.source, b.output, TKRRect(0, 0, 2, 2)),
              KRErrNoImplementation);
}

TEST_F(ColorTransformTest, ADisplayProfileWithoutGreenCurveTakesTheGreyOne)
{
    TKRCountedPtr<IKRFile> display =
        WriteDisplayProfile(folder / "grey.icc", 0x01CD, 0, 0x0100, 0x0233);
    ASSERT_EQ(transform->UseProfile(display, true), KRNoErr);
    EXPECT_TRUE(transform->HasFlag(KRTransformApplyToDisplay));
    EXPECT_NEAR(transform->GetGamma(0), 1.8, 0.01);
    EXPECT_NEAR(transform->GetGamma(1), 2.2, 0.01);
    EXPECT_NEAR(transform->GetGamma(2), 1.0, 0.01);
    EXPECT_EQ(transform->GetDisplayPrimaries()[0], kSRGB[0]);
    // The transform keeps the very file object it was given, so comparing pointers is enough.
    EXPECT_EQ(transform->GetDisplayProfile(), display.Get());

    // Without apply only the file is kept.
    TKRCountedPtr<TKRColorTransform> other;
    TKRColorTransform::Create(other);
    ASSERT_EQ(other->UseProfile(display, false), KRNoErr);
    EXPECT_EQ(other->GetGamma(1), 1.0f);
    EXPECT_EQ(other->GetDisplayProfile(), display.Get());
}

TEST_F(ColorTransformTest, GamutTestsOfTheDisplayModel)
{
    // Full intensity itself still counts as in gamut; 16385 is the first value beyond it.
    EXPECT_TRUE(transform->IsInGamut({16384, 16384, 16384}));
    EXPECT_FALSE(transform->IsInGamut({16385, 0, 0}));
    EXPECT_TRUE(transform->IsInGamut({-5, 0, 0}));
    transform->SetFlag(KRTransformCurvesOnly, true);
    EXPECT_TRUE(transform->IsInGamut({16384, 0, 16384}));
    // With curves only even -1 is out, whereas -5 passed through the matrix, in keeping with
    // KRDisplayTableIndex holding negative sums at 0.
    EXPECT_FALSE(transform->IsInGamut({-1, 0, 0}));
    const int32_t doubled[9] = {2 << 16, 0, 0, 0, 2 << 16, 0, 0, 0, 2 << 16};
    transform->SetFlag(KRTransformCurvesOnly, false);
    transform->SetDisplayMatrix(doubled);
    // 9000 doubled is 18000, above 16384, although the input itself is in range. The test is thus
    // made on the colour after the matrix.
    EXPECT_FALSE(transform->IsInGamut({9000, 0, 0}));

    KRDeviceColor device;
    EXPECT_TRUE(transform->IsDeviceColourInGamut(device)) << "no work buffers, no engine";
}

TEST_F(ColorTransformTest, LinkedTransformsGetTheProfilesAndPassThemOn)
{
    TKRCountedPtr<TKRColorTransform> first, second;
    TKRColorTransform::Create(first);
    TKRColorTransform::Create(second);
    transform->Link(first);
    // Linking the same transform again, or a transform to itself, adds nothing, which is why the
    // count below is 1.
    transform->Link(first);
    transform->Link(transform);
    first->Link(second);
    // ApplyToLinked passes the files from link to link, so it must notice the way back to the
    // start or it would never end.
    second->Link(transform); // a circle
    EXPECT_EQ(transform->CountLinked(), 1u);
    TKRCountedPtr<IKRFile> display =
        WriteDisplayProfile(folder / "linked.icc", 0x01CD, 0x01CD, 0x01CD);
    EXPECT_EQ(transform->ApplyToLinked(nullptr, display, nullptr, nullptr), KRNoErr);
    EXPECT_EQ(first->GetDisplayProfile(), display.Get());
    EXPECT_EQ(second->GetDisplayProfile(), display.Get());
    // The gamma changed, so linked transforms apply the display profile and do not just keep the
    // file, unlike UseProfile with false.
    EXPECT_NEAR(second->GetGamma(0), 1.8, 0.01);
    EXPECT_EQ(transform->GetDisplayProfile(), nullptr) << "the transform itself is not linked";
    EXPECT_EQ(first->GetWorkingProfile(), nullptr) << "only the files given";
    second->Unlink(transform);
    EXPECT_EQ(second->CountLinked(), 0u);
}

} // namespace colortransformtest
