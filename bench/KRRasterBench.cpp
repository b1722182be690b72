// Shapes drawn into a 512 x 512 map of 32-bit pixels by this renderer and, in the same
// run, by a mature scanline rasterizer (the peer): a disc of radius 200 (four clockwise
// cubics), stars of 1,024 and 16,384 edges in the same 400 x 400 square, and the disc's
// outline stroked 4 px wide with round joins. Both get the same flattened outlines (the
// renderer's own flattener at a quarter pixel; for the stroke, the edges CStroker makes),
// the nonzero rule and an opaque colour; ours go through CScanConverter and
// KRBlendSpan32Color in mode 19. Before timing, both coverages must agree in every row
// within a pixel (and the peer's 8-bit steps), and each is set against the outline's
// exact area. Medians of interleaved runs, each taking turns at going first; every
// figure is a ratio to the peer. The stroker's own time follows: it is ours alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CBezierFlattener.h"
#include "CScanConverter.h"
#include "CShape.h"
#include "CStroker.h"
#include "KRBenchMode.h"
#include "KRBenchTiming.h"
#include "KRBlendSpan32.h"
#include "KRPlatform.h"
#include "KRRasterPeer.h"

namespace {

constexpr int32_t kSide = 512;
constexpr int32_t kLeft = 56; // the 400 x 400 square
constexpr int32_t kSquare = 400;
constexpr int kRuns = 21;
constexpr uint32_t kColor = 0xFFFFFFFF;
constexpr double kPi = 3.14159265358979323846;

using krbench::Median;
using krbench::Now;

CFixedPoint Fixed(double x, double y)
{
    return CFixedPoint(int32_t(std::lround(x * 65536)), int32_t(std::lround(y * 65536)));
}

// Closed contours of 16.16 points, or (edges set) one two-point contour per edge.
struct TOutline {
    std::vector<std::vector<CFixedPoint>> contours;
    bool edges = false;
    size_t EdgeCount() const
    {
        size_t n = 0;
        for (const auto& c : contours)
            n += edges ? 1 : c.size();
        return n;
    }
};

// The flattened outline of a shape tree, as the fill routines feed it.
struct TFlattener {
    TOutline* outline;
    static int16_t MoveTo(void* user, CFixedPoint p, CCurvePoint*)
    {
        static_cast<TFlattener*>(user)->outline->contours.push_back({p});
        return 0;
    }
    static int16_t LineTo(void* user, CFixedPoint p, CCurvePoint*)
    {
        std::vector<CFixedPoint>& c = static_cast<TFlattener*>(user)->outline->contours.back();
        if (c.back().x != p.x || c.back().y != p.y)
            c.push_back(p);
        return 0;
    }
};

TOutline Flattened(CShape& shape)
{
    TOutline outline;
    CShapeApplyParams params;
    params.Init(KRApplyPoints | KRApplyCloseOpen);
    params.tolerance = 0x4000;
    params.moveTo = TFlattener::MoveTo;
    params.lineTo = TFlattener::LineTo;
    TFlattener flattener = {&outline};
    shape.Apply(params, &flattener);
    for (auto& c : outline.contours)
        if (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y)
            c.pop_back();
    return outline;
}

// A converter that keeps the edges it is given (record set) or drops them.
class TEdgeSink : public CScanConverterBase {
public:
    explicit TEdgeSink(TOutline* record) : fRecord(record) {}
    bool Begin(uint8_t, uint16_t, uint16_t) override { return true; }
    bool AddLine(float, float, float, float) override { return false; }
    bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        if (fRecord)
            fRecord->contours.push_back({CFixedPoint(x1, y1), CFixedPoint(x2, y2)});
        ++fCount;
        return true;
    }
    bool Render(void*, KRSpanCallback) override { return true; }
    size_t fCount = 0;

private:
    TOutline* fRecord;
};

void StrokeInto(CShape& shape, CScanConverterBase& converter)
{
    CFixedMatrix identity;
    identity.SetIdentity();
    CStroker stroker(&converter, KRSharedBezierFlattener(), &shape, identity,
                     CPixelRect(0, 0, kSide, kSide));
    stroker.Stroke();
}

TOutline StrokeEdges(CShape& shape)
{
    TOutline outline;
    outline.edges = true;
    TEdgeSink sink(&outline);
    StrokeInto(shape, sink);
    return outline;
}

TPeerOutline ForPeer(const TOutline& outline)
{
    TPeerOutline peer;
    peer.edges = outline.edges;
    for (const auto& c : outline.contours) {
        std::vector<int32_t> xy;
        for (const CFixedPoint& p : c) {
            xy.push_back((p.x + 128) >> 8);
            xy.push_back((p.y + 128) >> 8);
        }
        peer.contours.push_back(xy);
    }
    return peer;
}

void BlendRow(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
{
    uint32_t* row = static_cast<uint32_t*>(user) + size_t(y) * kSide + x;
    KRBlendSpan32Color(kBlendNormalAccumulate, KRFixedOne, row, kColor,
                       reinterpret_cast<const int32_t*>(coverage), int16_t(count));
}

void FeedEdges(CScanConverterBase& converter, const TOutline& outline)
{
    for (const auto& c : outline.contours) {
        if (outline.edges) {
            converter.AddEdge(c[0].x, c[0].y, c[1].x, c[1].y);
            continue;
        }
        const size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
            const CFixedPoint& p = c[i];
            const CFixedPoint& q = c[i + 1 < n ? i + 1 : 0];
            converter.AddEdge(p.x, p.y, q.x, q.y);
        }
    }
}

void DrawOurs(CScanConverter& converter, const TOutline& outline, uint32_t* pixels)
{
    converter.Begin(1, kSide, kSide);
    FeedEdges(converter, outline);
    converter.Render(pixels, BlendRow);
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

// Our coverage of the outline summed per row, in pixels: what the converter reports.
std::vector<double> RowCoverage(CScanConverter& converter, const TOutline& outline)
{
    std::vector<double> sums(kSide, 0.0);
    converter.Begin(1, kSide, kSide);
    FeedEdges(converter, outline);
    converter.Render(&sums, [](void* user, int16_t y, int32_t, int32_t count, const uint32_t* c) {
        double& sum = (*static_cast<std::vector<double>*>(user))[size_t(y)];
        for (int32_t i = 0; i < count; ++i)
            sum += std::min<uint32_t>(c[i], 0x10000) / 65536.0;
    });
    return sums;
}

struct TFigure {
    const char* name;
    TOutline outline;
    TPeerOutline peer;
    std::vector<double> ours, theirs;
};

// The outline's exact area in each row: the integral of its winding number over the
// row, each contour clipped to the row's band (its signed area, clockwise positive).
std::vector<double> ExactRowAreas(const TOutline& outline)
{
    std::vector<double> sums(kSide, 0.0);
    auto add = [&](double x0, double y0, double x1, double y1) {
        // Each edge's part within a row adds its trapezoid to the left side of the map.
        if (y0 == y1)
            return;
        const double sign = y1 > y0 ? 1 : -1;
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        for (int32_t r = std::max(0, int32_t(std::floor(y0))); r < kSide && r < y1; ++r) {
            const double a = std::max(y0, double(r)), b = std::min(y1, r + 1.0);
            if (b <= a)
                continue;
            const double xa = x0 + (x1 - x0) * (a - y0) / (y1 - y0);
            const double xb = x0 + (x1 - x0) * (b - y0) / (y1 - y0);
            sums[size_t(r)] += sign * (b - a) * (kSide - (xa + xb) / 2);
        }
    };
    for (const auto& c : outline.contours)
        for (size_t i = 0; i < (outline.edges ? 1 : c.size()); ++i) {
            const CFixedPoint& p = c[i];
            const CFixedPoint& q = c[(i + 1) % c.size()];
            add(p.x / 65536.0, p.y / 65536.0, q.x / 65536.0, q.y / 65536.0);
        }
    for (double& v : sums)
        v = std::fabs(v);
    return sums;
}

// Both drawings cover the outline's area, row by row: each row of ours within a pixel of
// the peer's, which may be a step of 1/255 off in each partly covered pixel besides.
bool SameCoverage(const TFigure& f, CScanConverter& converter, TRasterPeer& peer)
{
    const std::vector<double> exact = ExactRowAreas(f.outline);
    const std::vector<double> ours = RowCoverage(converter, f.outline);
    std::vector<double> theirs;
    std::vector<int32_t> partial;
    peer.RowCoverage(f.peer, kSide, theirs, partial);
    double a = 0, b = 0, e = 0, fromExactOurs = 0, fromExactPeer = 0, apart = 0, worst = 0;
    for (size_t y = 0; y < size_t(kSide); ++y) {
        a += ours[y];
        b += theirs[y];
        e += exact[y];
        fromExactOurs = std::max(fromExactOurs, std::fabs(ours[y] - exact[y]));
        fromExactPeer = std::max(fromExactPeer, std::fabs(theirs[y] - exact[y]));
        const double d = std::fabs(ours[y] - theirs[y]);
        apart = std::max(apart, d);
        worst = std::max(worst, d / (1.0 + partial[y] / 255.0));
    }
    const bool same = worst <= 1.0;
    std::printf("  %-26s %9.1f %9.1f (%5.3f) %9.1f (%5.3f)  %5.3f  %4.2f  %s\n", f.name, e, a,
                fromExactOurs, b, fromExactPeer, apart, worst, same ? "same" : "DIFFERENT");
    return same;
}

} // namespace

int main()
{
    KRInitPlatform();
    std::vector<uint32_t> ours(size_t(kSide) * kSide), theirs(ours.size());
    CScanConverter converter;
    TRasterPeer peer(theirs.data(), kSide, kSide, kSide * 4);

    const CFixedRect square(Fixed(kLeft, kLeft).x, Fixed(kLeft, kLeft).y,
                            Fixed(kLeft + kSquare, kLeft + kSquare).x,
                            Fixed(kLeft + kSquare, kLeft + kSquare).y);
    CShape disc;
    disc.flags = 0; // closed: SetOval turns it clockwise
    disc.SetOval(square);
    CShape ring;
    ring.flags = 0;
    ring.SetOval(square);
    ring.strokeWidth = 4 * KRFixedOne;
    ring.lineStyle = KRLineJoinRound << 4;
    CShape star, bigStar;
    MakeStar(star, 1024);
    MakeStar(bigStar, 16384);

    TFigure figures[] = {{"disc, filled", Flattened(disc), {}, {}, {}},
                         {"star of 1,024 edges", Flattened(star), {}, {}, {}},
                         {"star of 16,384 edges", Flattened(bigStar), {}, {}, {}},
                         {"disc outline stroked 4 px", StrokeEdges(ring), {}, {}, {}}};
    for (TFigure& f : figures)
        f.peer = ForPeer(f.outline);

    std::printf("%d x %d pixels of 32 bits, shapes in a %d x %d square, execution %s\n", kSide,
                kSide, kSquare, kSquare, krbench::ExecutionMode());
    std::printf("coverage in pixels, from the outline and as each draws it (the largest row\n"
                "difference from the outline's), the largest row difference between the two and\n"
                "its share of what a row may differ (a pixel, and 1/255 a partial pixel of the\n"
                "peer's):\n");
    std::printf("  %-26s %9s %9s %7s %9s %7s %6s %5s\n", "", "outline", "ours", "", "peer", "",
                "apart", "share");
    bool same = true;
    for (TFigure& f : figures)
        same = SameCoverage(f, converter, peer) && same;

    // The stroker's own cost: its edges made and dropped, and made into the converter.
    std::vector<double> strokeOnly, strokeDrawn;
    for (int run = 0; run < kRuns; ++run) {
        for (TFigure& f : figures) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (turn == 0) == (run % 2 == 0);
                std::vector<uint32_t>& pixels = oursNow ? ours : theirs;
                std::fill(pixels.begin(), pixels.end(), 0u);
                const double t0 = Now();
                if (oursNow)
                    DrawOurs(converter, f.outline, pixels.data());
                else
                    peer.Fill(f.peer, kColor);
                (oursNow ? f.ours : f.theirs).push_back(Now() - t0);
            }
        }
        TEdgeSink sink(nullptr);
        double t0 = Now();
        StrokeInto(ring, sink);
        strokeOnly.push_back(Now() - t0);
        std::fill(ours.begin(), ours.end(), 0u);
        t0 = Now();
        converter.Begin(1, kSide, kSide);
        StrokeInto(ring, converter);
        converter.Render(ours.data(), BlendRow);
        strokeDrawn.push_back(Now() - t0);
    }

    std::printf("median of %d interleaved runs          edges       ours       peer  ours/peer\n",
                kRuns);
    for (const TFigure& f : figures) {
        const double a = Median(f.ours), b = Median(f.theirs);
        std::printf("  %-28s %8u %8.3f ms %8.3f ms %8.2f\n", f.name,
                    unsigned(f.outline.EdgeCount()), a * 1e3, b * 1e3, a / b);
    }
    // The ring's path is the disc's outline: its chords are the disc's edges.
    std::printf("  %-28s          %8.3f ms (of it stroking %.3f ms, %.0f ns a chord)\n",
                "stroked by CStroker, drawn", Median(strokeDrawn) * 1e3, Median(strokeOnly) * 1e3,
                Median(strokeOnly) * 1e9 / double(figures[0].outline.EdgeCount()));
    std::printf("  %-28s %8.2f x the star of 1,024 edges (peer %.2f x)\n", "star of 16,384 edges",
                Median(figures[2].ours) / Median(figures[1].ours),
                Median(figures[2].theirs) / Median(figures[1].theirs));
    std::printf("coverage %s\n",
                same ? "the same" : "DIFFERENT: the timings compare unlike drawings");
    KRShutdownPlatform();
    return same ? 0 : 1;
}
