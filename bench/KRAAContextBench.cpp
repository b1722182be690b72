// A seeded scene of 2,000 filled ovals, 2,000 round rectangles (radius 6), 500 stars of
// twelve points and 500 frames three pixels wide, 8 to 64 pixels across, drawn into a
// 512 x 512 32-bit offscreen by the anti-aliased context and through the Windows
// context on a DIB offscreen. Medians of 5 runs, interleaved: microseconds per shape and
// the ratio for each kind.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "KRBenchContexts.h"
#include "KRBenchMode.h"
#include "KRBenchTiming.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPolygon.h"
#include "TKRAAGraphicContext.h"

namespace {

constexpr int32_t kSide = 512;
constexpr int kRuns = 5;
constexpr double kPi = 3.14159265358979323846;

struct TItem {
    TKRRect rect;
    TKRColorRGB16 colour;
};

struct TKind {
    const char* name;
    int count;
    void (*draw)(TKRGraphicContext* c, const TItem& item);
    std::vector<TItem> items;
};

// The fixed start value gives each run the same scene, so figures from two runs compare like with
// like.
uint32_t g_seed = 12345;
uint32_t Next()
{
    // The unsigned product wraps modulo 2^32, which is the generator's modulus. The low bits of
    // such a generator repeat after very short cycles, so the shift drops eight of them and leaves
    // values of 24 bits.
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

void Oval(TKRGraphicContext* c, const TItem& i) { c->FillOvalWithColor(i.rect, i.colour); }

void RoundRect(TKRGraphicContext* c, const TItem& i)
{
    c->FillRoundRectWithColor(i.rect, i.colour, 6);
}

void Star(TKRGraphicContext* c, const TItem& i)
{
    TKRPolygon star;
    const double cx = (i.rect.left + i.rect.right) / 2.0, cy = (i.rect.top + i.rect.bottom) / 2.0;
    const double r = (i.rect.right - i.rect.left) / 2.0;
    // The 24 corners lie 15 degrees apart, even ones on the outer radius and odd ones on the
    // inner, which makes twelve points. A rectangle 40 wide gives radii 20 and 9. The height only
    // places the centre.
    for (int k = 0; k < 24; ++k) {
        const double a = k * kPi / 12, rr = (k % 2) ? r * 0.45 : r;
        const int32_t x = int32_t(std::lround(cx + rr * std::cos(a)));
        const int32_t y = int32_t(std::lround(cy + rr * std::sin(a)));
        if (k == 0)
            star.MoveTo(x, y);
        else
            star.LineTo(x, y);
    }
    c->FillPolygonWithColor(star, i.colour);
}

void Frame(TKRGraphicContext* c, const TItem& i)
{
    // The pen is set for each frame because its colour changes, so the time per shape includes
    // that call.
    c->SetPen(KRPenModeCopy, KRPenPatternSolid, 3, i.colour);
    c->FrameRect(i.rect);
}

// Returns the mean microseconds per shape over one pass; the division needs a kind with at least
// one item.
double Time(TKRGraphicContext* c, const TKind& kind)
{
    const double start = krbench::Now();
    for (const TItem& item : kind.items)
        kind.draw(c, item);
    return (krbench::Now() - start) * 1e6 / kind.items.size();
}

} // namespace

int main()
{
    // The order here is the index k into the times below. A fifth kind also needs the bound 4
    // raised there and in both loops over k.
    TKind kinds[] = {{"filled oval", 2000, Oval, {}},
                     {"round rectangle (6)", 2000, RoundRect, {}},
                     {"twelve-point star", 500, Star, {}},
                     {"three-pixel frame", 500, Frame, {}}};
    for (TKind& kind : kinds)
        for (int n = 0; n < kind.count; ++n) {
            // The remainder is 0 to 56, so each side is 8 to 64.
            const int32_t w = 8 + int32_t(Next() % 57), h = 8 + int32_t(Next() % 57);
            // The divisor is at least 512 - 64 = 448, so it cannot be zero, and the rectangle
            // stays inside the offscreen: with w = 64, x is at most 447 and the right edge 511.
            const int32_t x = int32_t(Next() % (kSide - w)), y = int32_t(Next() % (kSide - h));
            kind.items.push_back(
                {TKRRect(x, y, x + w, y + h),
                 TKRColorRGB16(uint16_t(Next()), uint16_t(Next()), uint16_t(Next()))});
        }
    krbench::ContextPair contexts;
    if (!contexts.Make(kSide, kSide))
        return 1;
    TKRGraphicContext* aa = contexts.aa.Get();
    TKRGraphicContext* gdi = contexts.gdi.Get();
    std::vector<double> times[4][2];
    for (int run = 0; run < kRuns; ++run)
        for (int k = 0; k < 4; ++k) {
            // Both contexts draw the same items back to back, so a ratio compares neighbouring
            // moments.
            times[k][0].push_back(Time(aa, kinds[k]));
            times[k][1].push_back(Time(gdi, kinds[k]));
        }
    std::printf("%d x %d pixels of 32 bits, shapes 8 to 64 px, median of %d runs, execution %s\n",
                kSide, kSide, kRuns, krbench::ExecutionMode());
    std::printf("%-22s %12s %12s %8s\n", "kind", "aa us/shape", "gdi us/shape", "aa/gdi");
    for (int k = 0; k < 4; ++k) {
        // A ratio below 1 means the anti-aliased context took less time.
        const double a = krbench::Median(times[k][0]), g = krbench::Median(times[k][1]);
        std::printf("%-22s %12.2f %12.2f %8.2f\n", kinds[k].name, a, g, a / g);
    }
    return 0;
}
