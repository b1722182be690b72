// A seeded random run of every pixel operation over maps of random size, depth, row
// order and slack, with rectangles empty, inverted, partly or wholly outside. Each map
// and the packed data sit against a page that may not be touched, at its start or at
// its end, so a read or write past them faults; the bytes around the pixels (the rest
// of the page and the row slack) hold a pattern that must survive every call.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "KRGaussianBlur.h"
#include "KRGradientEffects.h"
#include "KRPixelFX.h"
#include "KRSmoothLines.h"
#include "support/KRGuardedPage.h"
#include "support/KRPixelTestSupport.h"

namespace {

// Fills the whole page before a map's random pixels go in, so the row slack and the rest of the
// page start from a known value and a stray write of another value shows up against the snapshot.
constexpr uint8_t kPattern = 0x5C;

// A pixel map laid into a guarded page, against its start or its end.
class TGuardedMap {
public:
    // Building a map wipes the page it is given, so one page serves one map at a time. The number
    // of draws from gen matters: adding or removing one changes the maps and arguments of the
    // rounds after it.
    TGuardedMap(TGuardedPage& page, std::mt19937& gen, bool atEnd) : fPage(page)
    {
        // Repeated entries act as weights: 32 bits comes up three times in seven, 8 bits twice, 16
        // and 24 bits once each.
        const uint32_t depths[] = {8, 8, 16, 24, 32, 32, 32};
        fDepth = depths[gen() % 7];
        // Sizes run from 0 to 13. A zero width or height leaves a map without pixel bytes, which
        // the operations must still accept without touching memory outside it.
        fWidth = int32_t(gen() % 14); // 0 now and then
        fHeight = int32_t(gen() % 14);
        fPixelBytes = int32_t(fDepth / 8);
        // One in four of the maps below 32 bits steps four bytes per pixel. The spare bytes keep
        // the pattern here, but IsPixelByte counts them as part of the pixel.
        if (fDepth < 32 && gen() % 4 == 0)
            fPixelBytes = 4;
        // Rows of 32-bit maps stay whole words.
        const int32_t slack = fDepth == 32 ? int32_t(gen() % 3) * 4 : int32_t(gen() % 6);
        // Five 24-bit pixels of 3 bytes with a slack of 4 give rows of 19 bytes.
        fRowBytes = fWidth * fPixelBytes + slack;
        fTopDown = gen() % 2 == 0;
        // The last row keeps its slack too. The largest map is 13 rows of 13 * 4 + 8 bytes, 780 in
        // all, which the page has to hold.
        const size_t size = size_t(fRowBytes) * fHeight;
        std::memset(page.Start(), kPattern, page.Size());
        // At the end of the page the map's last byte touches the forbidden memory, so without
        // slack one pixel too many faults at once. A map of size 0 then points at the first
        // forbidden byte, and a single read through it faults.
        fPixels = atEnd ? page.Start() + page.Size() - size : page.Start();
        for (int32_t y = 0; y < fHeight; ++y)
            for (int32_t x = 0; x < fWidth; ++x)
                for (int32_t k = 0; k < fPixelBytes; ++k)
                    if (k < int32_t(fDepth / 8))
                        fPixels[y * fRowBytes + x * fPixelBytes + k] = uint8_t(gen());
        // A map that is not top-down passes its height negated, while the pixel pointer stays at
        // the lowest address and the row bytes stay positive. Height() still returns the positive
        // number.
        fInfo =
            TKRPixelBufferInfo(fPixels, uint32_t(fRowBytes), fWidth, fTopDown ? fHeight : -fHeight,
                               fDepth, fDepth, uint32_t(fPixelBytes), fTopDown, 0);
        // Taken after the random pixels are in, so it holds both them and the pattern around them.
        fSnapshot.assign(page.Start(), page.Start() + page.Size());
    }

    TKRPixelBufferInfo* Info() { return &fInfo; }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }

    // Every byte of the page outside the rows' pixels still holds what it held.
    bool OutsideIntact() const
    {
        const uint8_t* start = fPage.Start();
        for (size_t i = 0; i < fPage.Size(); ++i) {
            const uint8_t* p = start + i;
            // A destination's own pixels may change in a call, so they are skipped and the
            // remaining bytes are compared.
            if (IsPixelByte(p))
                continue;
            if (*p != fSnapshot[i])
                return false;
        }
        return true;
    }
    // The stricter check, for a map that is only read: its pixels count as well as the bytes
    // around them.
    bool Unchanged() const
    {
        return std::memcmp(fPage.Start(), fSnapshot.data(), fPage.Size()) == 0;
    }
    // Taken after a call that may write the pixels.
    void TakeSnapshot() { fSnapshot.assign(fPage.Start(), fPage.Start() + fPage.Size()); }

private:
    bool IsPixelByte(const uint8_t* p) const
    {
        // This test has to come first. It keeps the subtraction below from going negative and
        // wrapping, and with rows of 0 bytes the range is empty, so the remainder by fRowBytes is
        // not reached. With rows of 19 bytes and 15 of pixels, offsets 15 to 18 are slack.
        if (p < fPixels || p >= fPixels + size_t(fRowBytes) * fHeight)
            return false;
        // The whole pixel step counts: the copies move the source's bytes per pixel.
        return size_t(p - fPixels) % fRowBytes < size_t(fWidth) * fPixelBytes;
    }

    // Held by reference: the page must outlive the map, and the map's pixels and checks all go
    // through it.
    TGuardedPage& fPage;
    uint32_t fDepth;
    int32_t fWidth, fHeight, fPixelBytes, fRowBytes;
    bool fTopDown;
    uint8_t* fPixels;
    TKRPixelBufferInfo fInfo;
    std::vector<uint8_t> fSnapshot;
};

// Rectangles near a map of size w x h: inside, partly or wholly outside, empty,
// inverted.
TKRRect RandomRect(std::mt19937& gen, int32_t w, int32_t h)
{
    // Gives -8 to extent + 7, so for a map 13 wide the edges fall between -8 and 20, up to eight
    // units beyond either side.
    auto coord = [&](int32_t extent) { return int32_t(gen() % uint32_t(extent + 16)) - 8; };
    TKRRect r(coord(w), coord(h), coord(w), coord(h));
    switch (gen() % 4) {
    case 0: // ordered
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        break;
    // With both insets 0, one time in nine, the rectangle is exactly the map's bounds.
    case 1: // inside the map when it has one
        r = TKRRect(0, 0, w, h);
        r.Inset(int32_t(gen() % 3), int32_t(gen() % 3));
        break;
    // The shift of 1000 is horizontal and far exceeds the largest map, so the rectangle misses it
    // whatever its height.
    case 2: // far away
        r.Offset(int32_t(gen() % 2 ? 1000 : -1000), 0);
        break;
    default: // as drawn: maybe empty or inverted
        break;
    }
    return r;
}

// As opacities these are 256 three times (0 twice and the negative value), 192, 128, 255, and 0
// twice. Thus the opaque, mixed, nearly opaque and refused paths all come up.
const float kTransparencies[] = {0.0f, 0.0f, 0.25f, 0.5f, 1.0f / 256, 1.0f, 1.5f, -0.5f};

TEST(PixelFXGuards, RandomCallsTouchNothingOutsideTheirMaps)
{
    const TFaultReporter faults("PixelFXGuards");
    TGuardedPage dstPage, srcPage, dataPage;
    // Without all three pages nothing below may run, since the maps are written straight into
    // them.
    ASSERT_TRUE(dstPage.Ready() && srcPage.Ready() && dataPage.Ready());
    // One entry for every 16-bit index. As 13 is odd, any 256 consecutive entries hold each byte
    // value once.
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 13);
    // The processor flags change every round; they are put back however the test ends.
    struct TFlagsBack {
        // Read when flagsBack is built, which must stay ahead of the loop: a later reading would
        // pick up flags already changed by a round.
        bool mmx = KRProcessorHasMMX(), kind3 = KRProcessorIsKind3();
        ~TFlagsBack()
        {
            KRSetProcessorHasMMX(mmx);
            KRSetProcessorKind3(kind3);
        }
    } flagsBack;
    // The fixed seed makes a failing round repeatable, but only by running from the start, because
    // each round goes on from the generator state the previous one left.
    std::mt19937 gen(20240611);
    for (int round = 0; round < 2000; ++round) {
        KRSetProcessorHasMMX(gen() % 2 == 0);
        KRSetProcessorKind3(gen() % 2 == 0);
        // The two maps are drawn independently, so their depths, sizes and row orders often differ
        // and calls meet pairs they have to refuse as well as pairs they can draw.
        TGuardedMap dst(dstPage, gen, gen() % 2 == 0);
        TGuardedMap src(srcPage, gen, gen() % 2 == 0);
        TKRPixelFX fx;
        fx.transparency = kTransparencies[gen() % 8];
        // Modes 0 and 11 have no routine and give null, so two draws in twelve run without one.
        fx.pixelRoutine = KRGetPixelRoutine(int32_t(gen() % 12));
        if (gen() % 2)
            fx.clipRect = RandomRect(gen, dst.Width(), dst.Height());
        if (gen() % 2)
            fx.colorTable = table.data();

        // Packed data of random runs, against the end of its page.
        std::vector<uint8_t> packed(gen() % 40);
        for (auto& b : packed)
            b = uint8_t(gen());
        // The bytes end exactly at the page's end, so a decoder reading past the count faults.
        // With no bytes, data points at the first forbidden one.
        uint8_t* data = dataPage.Start() + dataPage.Size() - packed.size();
        std::memcpy(data, packed.data(), packed.size());
        // Width and height run from -1 to 10 independently of the data, so the stream may end
        // early, run beyond the mask or belong to a mask without area.
        const TKRPackedMask mask{int32_t(gen() % 12) - 1, int32_t(gen() % 12) - 1, data,
                                 uint32_t(packed.size())};

        auto rect = [&](TGuardedMap& m) { return RandomRect(gen, m.Width(), m.Height()); };
        const TKRRect d = rect(dst), s = rect(src);
        // Keeps the size of s and moves it by up to four units each way, so that TransferPixels
        // also meets rectangles of equal size, which two random ones seldom are.
        TKRRect sameSize = s;
        sameSize.Offset(int32_t(gen() % 9) - 4, int32_t(gen() % 9) - 4);
        // The same size as d, moved by (-2, 1): DrawPackedMask refuses rectangles of different
        // sizes, so an unrelated one would seldom get as far as decoding.
        const TKRRect maskRect(d.left - 2, d.top + 1, d.right - 2, d.bottom + 1);
        const TKRPoint point(int32_t(gen() % 20) - 6, int32_t(gen() % 20) - 6);
        const bool useRect = gen() % 4 != 0;
        // Null, one time in four, stands for the operation's default area and takes a different
        // path from a rectangle.
        const TKRRect* dr = useRect ? &d : nullptr;
        const TKRRect* sr = gen() % 4 ? &s : nullptr;
        const uint32_t colour = gen();
        const bool flagA = gen() % 2 == 0, flagB = gen() % 2 == 0;

        // Returns the outcome instead of asserting, because a fatal gtest assertion needs a
        // function returning void and would leave only the lambda.
        auto intact = [&](const char* what) {
            const bool ok = dst.OutsideIntact() && src.Unchanged() &&
                            std::memcmp(data, packed.data(), packed.size()) == 0;
            EXPECT_TRUE(ok) << "round " << round << ": " << what;
            dst.TakeSnapshot();
            return ok;
        };
// Leaves the test at the first damaged call, so the name reported is the operation that did it and
// later calls do not work on broken surroundings.
#define KR_CHECK(what)                                                                             \
    if (!intact(what))                                                                             \
    return
        fx.RunOnPixelMap(dst.Info(), dr, colour);
        KR_CHECK("RunOnPixelMap");
        fx.RunOnPixelMapColor(dst.Info(), dr, colour);
        KR_CHECK("RunOnPixelMapColor");
        fx.RunOnPixelMapAlpha(dst.Info(), dr, colour);
        KR_CHECK("RunOnPixelMapAlpha");
        fx.BlendPixels(dst.Info(), dr, src.Info(), sr, colour);
        KR_CHECK("BlendPixels");
        fx.BlendPixelsSameSize(dst.Info(), gen() % 4 ? &point : nullptr, src.Info(), sr, colour);
        KR_CHECK("BlendPixelsSameSize");
        fx.BlendPixels8(dst.Info(), dr, src.Info(), sr, colour);
        KR_CHECK("BlendPixels8");
        fx.ExtractAlpha(dst.Info(), dr, src.Info(), sr);
        KR_CHECK("ExtractAlpha");
        fx.ExtractAlphaSameSize(dst.Info(), gen() % 4 ? &point : nullptr, src.Info(), sr);
        KR_CHECK("ExtractAlphaSameSize");
        fx.DrawPackedMask(dst.Info(), &d, &mask, &maskRect, colour);
        KR_CHECK("DrawPackedMask");
        fx.TransferPixels(dst.Info(), dr, src.Info(), sr, flagA, flagB);
        KR_CHECK("TransferPixels");
        fx.TransferPixels(dst.Info(), &sameSize, src.Info(), &s, flagA, flagB);
        KR_CHECK("TransferPixels, equal sizes");
        // From here the 32-bit transfers are called directly, with unclipped rectangles and maps
        // of whatever depth was drawn, so each must itself refuse or cut what does not fit.
        fx.TransferSameSize32(dst.Info(), &d, src.Info(), &s, fx.GetOpacity(), flagB,
                              fx.pixelRoutine);
        KR_CHECK("TransferSameSize32");
        fx.TransferScaled32(dst.Info(), &d, src.Info(), &s, fx.GetOpacity(), flagB,
                            fx.pixelRoutine);
        KR_CHECK("TransferScaled32");
        fx.TransferBilinear32(dst.Info(), &d, src.Info(), &s);
        KR_CHECK("TransferBilinear32");
        fx.TransferSmooth32(dst.Info(), &d, src.Info(), &s, fx.GetOpacity(), flagB,
                            fx.pixelRoutine);
        KR_CHECK("TransferSmooth32");
        fx.Downsample2x(dst.Info(), src.Info());
        KR_CHECK("Downsample2x");
        fx.InvertPixels(dst.Info(), dr, flagA, flagB);
        KR_CHECK("InvertPixels");
        // Shifts of -4 to 4 include no movement at all and, on small maps, more than the whole
        // width or height.
        fx.ScrollPixels(dst.Info(), dr, int32_t(gen() % 9) - 4, int32_t(gen() % 9) - 4);
        KR_CHECK("ScrollPixels");
        KRCopyPixelRect(dst.Info(), &d, src.Info(), &point);
        KR_CHECK("KRCopyPixelRect");
        KRCopyPixelMap(dst.Info(), src.Info());
        KR_CHECK("KRCopyPixelMap");
        KRFillPixelMap(dst.Info(), colour);
        KR_CHECK("KRFillPixelMap");

        // Gradients, lines and blurs, their weights now and then beyond 0..256.
        auto weight = [&] { return int32_t(gen() % 280) - 10; };
        // Weights lie between -10 and 269.
        const int32_t w0 = weight(), w1 = weight();
        fx.DrawVerticalGradient(dst.Info(), dr, w0, w1, colour, ~colour);
        KR_CHECK("DrawVerticalGradient");
        fx.DrawHorizontalGradient(dst.Info(), dr, w0, w1, colour, ~colour);
        KR_CHECK("DrawHorizontalGradient");
        fx.DrawAlphaRamp(dst.Info(), dr, src.Info(), sr, w0, w1, colour);
        KR_CHECK("DrawAlphaRamp");
        TKRGradientEffectParams gradient;
        gradient.targetMap = dst.Info();
        gradient.clip = rect(dst);
        gradient.destination = d;
        gradient.startWeight = w0;
        gradient.endWeight = w1;
        gradient.firstColour = colour;
        gradient.secondColour = colour >> 3;
        fx.VerticalGradientEffect(&gradient);
        KR_CHECK("VerticalGradientEffect");
        fx.HorizontalGradientEffect(&gradient);
        KR_CHECK("HorizontalGradientEffect");
        TKRAlphaRampParams ramp;
        ramp.targetMap = dst.Info();
        ramp.clip = gradient.clip;
        ramp.destination = d;
        ramp.source = src.Info();
        ramp.sourceRect = s;
        ramp.startWeight = w0;
        ramp.endWeight = w1;
        fx.AlphaRampEffect(&ramp);
        KR_CHECK("AlphaRampEffect");
        // Points reach from two units before the map to two beyond its size, so even an empty map
        // gets lines around it.
        auto linePoint = [&](TGuardedMap& m) {
            return TKRPoint(int32_t(gen() % uint32_t(m.Width() + 5)) - 2,
                            int32_t(gen() % uint32_t(m.Height() + 5)) - 2);
        };
        for (int line = 0; line < 4; ++line) {
            TKRPoint a = linePoint(dst), b = linePoint(dst);
            if (line == 1)
                b.y = a.y;
            if (line == 2)
                b.x = a.x;
            const TKRRect lineClip = rect(dst);
            const TKRRect* lc = gen() % 3 ? &lineClip : nullptr;
            fx.DrawSmoothLine(dst.Info(), &a, &b, colour, lc);
            KR_CHECK("DrawSmoothLine");
            fx.DrawLine(dst.Info(), &a, &b, colour, lc, int32_t(gen() % 300) - 20);
            KR_CHECK("DrawLine");
            KRBlendHorizontalSpan(&a, &b, lc, weight(), colour, dst.Info());
            KR_CHECK("KRBlendHorizontalSpan");
            KRBlendVerticalSpan(&a, &b, lc, weight(), colour, dst.Info());
            KR_CHECK("KRBlendVerticalSpan");
        }
        // Runs from -0.5 to 5.5 in halves, so negative and zero radii are tried too.
        const float radius = float(gen() % 13) / 2.0f - 0.5f;
        TKRGaussInfo record;
        const bool ownRecord = gen() % 2 == 0;
        // The record is made with numbers unrelated to the blur's radius and rectangle, so the
        // blurs also meet a record that does not fit them.
        if (ownRecord)
            TKRPixelFX::InitGauss(&record, float(gen() % 5), int32_t(gen() % 16),
                                  int32_t(gen() % 16));
        fx.GaussianBlur8(dst.Info(), dr, radius, ownRecord ? &record : nullptr);
        KR_CHECK("GaussianBlur8");
        fx.GaussianBlur32(dst.Info(), dr, radius, ownRecord ? &record : nullptr);
        // Released after the second blur, since both share the record. It is also called on a
        // record that InitGauss never filled, which FreeGauss must accept.
        TKRPixelFX::FreeGauss(&record);
        KR_CHECK("GaussianBlur32");

        // The pair clipping leaves a destination inside its bounds.
        const TKRRect srcBounds(0, 0, src.Width(), src.Height());
        const TKRRect dstBounds(0, 0, dst.Width(), dst.Height());
        // ClipRectPair changes the rectangles in place, so it gets copies.
        TKRRect cs = s, cd = d;
        if (TKRPixelFX::ClipRectPair(&srcBounds, &dstBounds, &cs, &cd)) {
            ASSERT_TRUE(dstBounds.ContainsRect(cd)) << "round " << round;
            // The source need only overlap its bounds, while the destination must lie wholly
            // within its own.
            ASSERT_TRUE(cs.Intersects(srcBounds)) << "round " << round;
        }
    }
#undef KR_CHECK
}

} // namespace
