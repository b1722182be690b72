/*
 * Works out the exact signed area that outlines cover in each pixel by clipping geometry rather
 * than sampling, and builds outlines to feed such a calculation. KRPixelAreas cuts an outline to
 * one pixel row, then measures the part left of each column edge; the difference between
 * neighbouring edges is one pixel's share. The random builders place points in angle order round a
 * centre and snap them to a grid of 1/32768, and the seeded builder draws everything from one
 * generator.
 */
#include "KRPolygonCoverage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sutherland-Hodgman against one half-plane: keeps the points where inside (p) holds;
// the signed area of the result is that of the winding number over the half-plane.
template <class Inside, class Cross>
KRPolygon ClipHalfPlane(const KRPolygon& in, Inside inside, Cross cross)
{
    KRPolygon out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const KRPolygonPoint& p = in[i];
        // The last point joins back to the first, so outlines are stored without repeating their
        // start.
        const KRPolygonPoint& q = in[(i + 1) % n];
        const bool pin = inside(p);
        const bool qin = inside(q);
        if (pin)
            out.push_back(p);
        // The crossing is asked for only when the two ends lie on different sides, which keeps the
        // divisors in CrossAtY and CrossAtX from being zero.
        if (pin != qin)
            out.push_back(cross(p, q));
    }
    return out;
}

KRPolygonPoint CrossAtY(const KRPolygonPoint& p, const KRPolygonPoint& q, double y)
{
    const double t = (y - p.y) / (q.y - p.y);
    // The cut coordinate is set to y itself, not interpolated, so the point lies exactly on the
    // line and later comparisons with it hold.
    return KRPolygonPoint{p.x + (q.x - p.x) * t, y};
}

KRPolygonPoint CrossAtX(const KRPolygonPoint& p, const KRPolygonPoint& q, double x)
{
    const double t = (x - p.x) / (q.x - p.x);
    return KRPolygonPoint{x, p.y + (q.y - p.y) * t};
}

KRPolygon ClipToRow(const KRPolygon& polygon, double top, double bottom)
{
    // The first pass drops what lies above the row, the second what lies under it. A concave
    // outline may keep edges running to and fro along the cut, but their areas cancel in the
    // signed sum.
    const KRPolygon below = ClipHalfPlane(
        polygon, [top](const KRPolygonPoint& p) { return p.y >= top; },
        [top](const KRPolygonPoint& p, const KRPolygonPoint& q) { return CrossAtY(p, q, top); });
    return ClipHalfPlane(
        below, [bottom](const KRPolygonPoint& p) { return p.y <= bottom; },
        [bottom](const KRPolygonPoint& p, const KRPolygonPoint& q) {
            return CrossAtY(p, q, bottom);
        });
}

double AreaLeftOf(const KRPolygon& polygon, double x)
{
    return KRSignedArea(ClipHalfPlane(
        polygon, [x](const KRPolygonPoint& p) { return p.x <= x; },
        [x](const KRPolygonPoint& p, const KRPolygonPoint& q) { return CrossAtX(p, q, x); }));
}

// Clockwise on the screen: angles grow from +x toward +y (down). radii (random, rx, ry)
// picks each point's two radii.
template <class Radii>
KRPolygon AroundCentre(std::mt19937& random, double cx, double cy, int32_t points, Radii radii)
{
    std::uniform_real_distribution<double> angle(0.0, 2.0 * kPi);
    // Fewer than three points asked for still gives three.
    std::vector<double> angles(static_cast<size_t>(std::max(points, 3)));
    for (double& t : angles)
        t = angle(random);
    // Without the sort the edges would jump back and forth across the centre.
    std::sort(angles.begin(), angles.end());
    KRPolygon polygon;
    for (double t : angles) {
        double rx;
        double ry;
        radii(random, rx, ry);
        polygon.push_back(KRPolygonPoint{KRSnapToGrid(cx + rx * std::cos(t)),
                                         KRSnapToGrid(cy + ry * std::sin(t))});
    }
    return polygon;
}

} // namespace

// Shoelace formula, positive for clockwise on the screen, where y grows downward. The unit square
// (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 and gives 1. Fewer than three points give 0.
double KRSignedArea(const KRPolygon& polygon)
{
    double sum = 0.0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const KRPolygonPoint& p = polygon[i];
        const KRPolygonPoint& q = polygon[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2.0;
}

// 0.1 is 3276.8 units, rounds to 3277 and becomes about 0.100006. Halves round away from zero.
double KRSnapToGrid(double v) { return std::round(v * 32768.0) / 32768.0; }

// Results are stored row by row. Outlines add up with their signs, so a pixel covered twice in the
// same direction holds 2, and an outline plus its reverse leaves 0.
std::vector<double> KRPixelAreas(const std::vector<KRPolygon>& outlines, int32_t width,
                                 int32_t height)
{
    std::vector<double> areas(static_cast<size_t>(width) * height, 0.0);
    for (const KRPolygon& outline : outlines) {
        for (int32_t y = 0; y < height; ++y) {
            const KRPolygon row = ClipToRow(outline, y, y + 1.0);
            if (row.size() < 3)
                continue;
            double left = row[0].x;
            double right = row[0].x;
            for (const KRPolygonPoint& p : row) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
            // Only columns the row's piece can touch are visited: from 2.3 to 4.5 means columns 2,
            // 3 and 4. A piece wholly beside the grid leaves an empty range.
            const int32_t from = std::max<int32_t>(0, static_cast<int32_t>(std::floor(left)));
            const int32_t to =
                std::min<int32_t>(width, static_cast<int32_t>(std::floor(right)) + 1);
            // When the piece starts left of the grid, this holds the area out there and keeps it
            // out of column 0.
            double before = AreaLeftOf(row, from);
            for (int32_t x = from; x < to; ++x) {
                const double after = AreaLeftOf(row, x + 1.0);
                areas[static_cast<size_t>(y) * width + x] += after - before;
                before = after;
            }
        }
    }
    return areas;
}

KRPolygon KRRandomConvexPolygon(std::mt19937& random, double cx, double cy, double rx, double ry,
                                int32_t points)
{
    // Fixed radii put every point on one ellipse, which in angle order makes the outline convex,
    // apart from the snapping.
    return AroundCentre(random, cx, cy, points, [rx, ry](std::mt19937&, double& x, double& y) {
        x = rx;
        y = ry;
    });
}

KRPolygon KRRandomStarPolygon(std::mt19937& random, double cx, double cy, double minRadius,
                              double maxRadius, int32_t points)
{
    std::uniform_real_distribution<double> radius(minRadius, maxRadius);
    // One draw serves both axes, so each point has its own distance from the centre and the
    // outline can be concave.
    return AroundCentre(random, cx, cy, points,
                        [&radius](std::mt19937& r, double& x, double& y) { x = y = radius(r); });
}

KRPolygon KRRectOutline(double l, double t, double r, double b)
{
    // Clockwise on the screen when l < r and t < b, so the area is positive.
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

// The argument is a copy, so the caller's outline stays; the result has the opposite signed area.
KRPolygon KRReversed(KRPolygon polygon)
{
    std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

std::vector<KRPolygon> KRSeededTestPolygons(uint32_t seed, int32_t count, int32_t width,
                                            int32_t height)
{
    std::mt19937 random(seed);
    // Centres up to 20 pixels outside, with radii up to 128, make shapes that hang over the grid's
    // edges or miss it.
    std::uniform_real_distribution<double> centreX(-20.0, width + 20.0);
    std::uniform_real_distribution<double> centreY(-20.0, height + 20.0);
    std::uniform_real_distribution<double> radius(3.0, 128.0);
    std::uniform_int_distribution<int32_t> points(3, 40);
    std::vector<KRPolygon> polygons;
    for (int32_t i = 0; i < count; ++i) {
        const double cx = centreX(random);
        const double cy = centreY(random);
        const double r = radius(random);
        // Odd indexes give stars whose inner radius is 30% of the outer one, even ones ellipses
        // with a second radius drawn for y.
        polygons.push_back(
            i % 2 ? KRRandomStarPolygon(random, cx, cy, r * 0.3, r, points(random))
                  : KRRandomConvexPolygon(random, cx, cy, r, radius(random), points(random)));
    }
    return polygons;
}

std::vector<KRNamedPolygon> KRFarLongerEdgeShapes()
{
    // A power of two, so the sums below are exact in a double and already lie on the grid of
    // KRSnapToGrid.
    const double step = 1.0 / 32768.0; // one 17.15 unit
    // Each shape has an edge whose extent along one axis dwarfs the other. The near-level one
    // falls 60 units over 140 pixels and passes y = 40 halfway, at x = 80.
    return {
        {"one pixel across, one unit down", {{20, 20}, {21, 20 + step}, {30, 50}, {10, 50}}},
        {"the same across a row boundary", {{20, 20 - step}, {21, 20}, {30, 50}, {10, 50}}},
        {"a long edge one unit off level", {{10, 30}, {150, 30 + step}, {150, 80}, {10, 80}}},
        {"the same across a row boundary", {{10, 30 - step}, {150, 30}, {150, 80}, {10, 80}}},
        {"a near-level edge across a row boundary",
         {{10, 40 - 30 * step}, {150, 40 + 30 * step}, {150, 90}, {10, 90}}},
        {"a hair off vertical", {{40, 10}, {80, 10}, {80 + step, 90}, {40, 90}}},
        {"both at once",
         {{5, 5}, {190, 5 + 2 * step}, {190 - step, 120}, {60, 121 - step}, {5, 120}}},
    };
}
