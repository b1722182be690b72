// Shapes drawn into a 512 x 512 map of 32-bit pixels: a disc of radius 200 (four
// clockwise cubics), stars of 1,024 and 16,384 edges in the same 400 x 400 square
// (nonzero rule) and the disc's outline stroked 4 px wide with round joins. Each goes
// through this program's own feeder (the flattened outline into CScanConverter) and
// KRBlendSpan32Color in mode 19, opaque. Beside them in the same run: the pixel-effect
// engine's opaque fill of the square and memcpy of its bytes. Medians of 5 runs,
// interleaved so that a slow phase of the machine hits every figure alike.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CBezierFlattener.h"
#include "CScanConverter.h"
#include "CShape.h"
#include "CStroker.h"
#include "KRBenchTiming.h"
#include "KRBlendSpan32.h"
#include "KRPixelFX.h"
#include "KRPlatform.h"

namespace {

constexpr int32_t kSide = 512;
constexpr int32_t kLeft = 56; // the 400 x 400 square
constexpr int32_t kSquare = 400;
constexpr int kRuns = 5;
constexpr uint32_t kColor = 0xFFFFFFFF;
constexpr double kPi = 3.14159265358979323846;

using krbench::Median;
using krbench::Now;

CFixedPoint Fixed(double x, double y)
{
    return CFixedPoint(int32_t(std::lround(x * 65536)), int32_t(std::lround(y * 65536)));
}

// Chords of the flattened outlines, at a quarter pixel, as edges; an open outline is
// closed by a straight edge.
struct TFeeder {
    CScanConverterBase* converter;
    CFixedPoint current;

    static int16_t MoveTo(void* user, CFixedPoint p, CCurvePoint*)
    {
        static_cast<TFeeder*>(user)->current = p;
        return 0;
    }
    static int16_t LineTo(void* user, CFixedPoint p, CCurvePoint*)
    {
        TFeeder& f = *static_cast<TFeeder*>(user);
        f.converter->AddEdge(f.current.x, f.current.y, p.x, p.y);
        f.current = p;
        return 0;
    }
};

struct TTarget {
    uint32_t* pixels;
};

void BlendRow(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    uint32_t* row = static_cast<TTarget*>(user)->pixels + size_t(y) * kSide + x;
    KRBlendSpan32Color(kBlendNormalAccumulate, KRFixedOne, row, kColor,
                       reinterpret_cast<const int32_t*>(coverage), int16_t(count));
}

void Fill(CShape& shape, CScanConverter& converter, uint32_t* pixels)
{
    converter.Begin(1, kSide, kSide);
    CShapeApplyParams params;
    params.Init(KRApplyPoints | KRApplyCloseOpen);
    params.tolerance = 0x4000;
    params.moveTo = TFeeder::MoveTo;
    params.lineTo = TFeeder::LineTo;
    TFeeder feeder = {&converter, CFixedPoint(0, 0)};
    shape.Apply(params, &feeder);
    TTarget target = {pixels};
    converter.Render(&target, BlendRow);
}

void Stroke(CShape& shape, CScanConverter& converter, uint32_t* pixels)
{
    converter.Begin(1, kSide, kSide);
    CFixedMatrix identity;
    identity.SetIdentity();
    CStroker stroker(&converter, KRSharedBezierFlattener(), &shape, identity,
                     CPixelRect(0, 0, kSide, kSide));
    stroker.Stroke();
    TTarget target = {pixels};
    converter.Render(&target, BlendRow);
}

// Clockwise on the screen: tips at radius 200, valleys at 120, edges edges.
void MakeStar(CShape& star, int32_t edges)
{
    star.BeginPath();
    const double c = kLeft + kSquare / 2.0;
    for (int32_t i = 0; i < edges; ++i) {
        const double a = 2 * kPi * i / edges;
        const double r = i % 2 == 0 ? 200.0 : 120.0;
        const CFixedPoint p = Fixed(c + r * std::cos(a), c + r * std::sin(a));
        if (i == 0)
            star.MoveTo(p);
        else
            star.LineTo(p);
    }
    star.EndPath();
}

// The covered area in pixels, from the red channel.
double CoveredArea(const std::vector<uint32_t>& pixels)
{
    double sum = 0;
    for (uint32_t p : pixels)
        sum += (p >> 16 & 0xFF) / 255.0;
    return sum;
}

struct TFigure {
    explicit TFigure(const char* n) : name(n) {}
    const char* name;
    std::vector<double> times;
    double area = -1; // pixels covered, where the figure draws
};

} // namespace

int main()
{
    KRInitPlatform();
    std::vector<uint32_t> pixels(size_t(kSide) * kSide), copy(pixels.size());
    CScanConverter converter;
    const CFixedRect square(Fixed(kLeft, kLeft).x, Fixed(kLeft, kLeft).y,
                            Fixed(kLeft + kSquare, kLeft + kSquare).x,
                            Fixed(kLeft + kSquare, kLeft + kSquare).y);
    CShape disc;
    disc.flags = 0; // closed: SetOval turns it clockwise
    disc.SetOval(square);
    CShape outline;
    outline.flags = 0;
    outline.SetOval(square);
    outline.strokeWidth = 4 * KRFixedOne;
    outline.lineStyle = KRLineJoinRound << 4;
    CShape star, bigStar;
    MakeStar(star, 1024);
    MakeStar(bigStar, 16384);

    TKRPixelBufferInfo map(pixels.data(), kSide * 4, kSide, kSide, 32, 32, 4, true, 0);
    const TKRRect rect(kLeft, kLeft, kLeft + kSquare, kLeft + kSquare);
    const size_t squareBytes = size_t(kSquare) * kSquare * 4;

    TFigure disk("disc, filled"), star1("star of 1,024 edges"), star16("star of 16,384 edges"),
        ring("disc outline stroked 4 px"), engine("engine fill of the square"),
        plain("memcpy of the square");
    uint32_t checksum = 0;
    for (int run = 0; run < kRuns; ++run) {
        struct TShapeCase {
            TFigure* figure;
            CShape* shape;
            bool stroke;
        } cases[] = {{&disk, &disc, false},
                     {&star1, &star, false},
                     {&star16, &bigStar, false},
                     {&ring, &outline, true}};
        for (TShapeCase& c : cases) {
            std::fill(pixels.begin(), pixels.end(), 0u);
            const double t0 = Now();
            if (c.stroke)
                Stroke(*c.shape, converter, pixels.data());
            else
                Fill(*c.shape, converter, pixels.data());
            c.figure->times.push_back(Now() - t0);
            c.figure->area = CoveredArea(pixels);
        }
        std::fill(pixels.begin(), pixels.end(), 0u);
        TKRPixelFX fx;
        fx.clipRect = TKRRect(0, 0, kSide, kSide);
        fx.transparency = 0.0f;
        double t0 = Now();
        fx.RunOnPixelMap(&map, &rect, kColor);
        engine.times.push_back(Now() - t0);
        engine.area = CoveredArea(pixels);
        t0 = Now();
        std::memcpy(copy.data(), pixels.data(), squareBytes);
        plain.times.push_back(Now() - t0);
        checksum += copy[size_t(kLeft + run) * kSide + kLeft] >> 24;
    }

    const double fill = Median(engine.times);
    std::printf("%d x %d pixels of 32 bits, shapes in a %d x %d square, median of %d runs\n", kSide,
                kSide, kSquare, kSquare, kRuns);
    for (const TFigure* f : {&engine, &plain, &disk, &star1, &star16, &ring}) {
        const double m = Median(f->times);
        std::printf("%-28s %8.3f ms  %6.2f x the engine's fill", f->name, m * 1e3, m / fill);
        if (f->area >= 0)
            std::printf("  (%.0f px covered)", f->area);
        std::printf("\n");
    }
    std::printf("%-28s %8.2f x the star of 1,024 edges\n", "star of 16,384 edges",
                Median(star16.times) / Median(star1.times));
    std::printf("(exact disc %.0f px; checksum %u)\n", kPi * 200 * 200, checksum);
    KRShutdownPlatform();
    return 0;
}
