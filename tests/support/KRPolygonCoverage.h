// An exact reference for scan conversion: the integral of the winding number of a set
// of outlines over each pixel, by clipping the outlines to each pixel row and then to
// each column boundary in double. For outlines that do not overlap, with outer
// boundaries clockwise on the screen and holes the other way, that is the covered area.
// Also the seeded polygons the converter tests share.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

struct KRPolygonPoint {
    double x;
    double y;
};
using KRPolygon = std::vector<KRPolygonPoint>;

// Row-major, width x height, in pixels (1.0 = fully covered).
std::vector<double> KRPixelAreas(const std::vector<KRPolygon>& outlines, int32_t width,
                                 int32_t height);

// Shoelace area; positive for outlines clockwise on the screen (y down).
double KRSignedArea(const KRPolygon& polygon);

// Points on the 1/32768-pixel grid, so that 16.16 and 17.15 forms hold them exactly.
double KRSnapToGrid(double v);

// (l, t), (r, t), (r, b), (l, b): clockwise on the screen.
KRPolygon KRRectOutline(double l, double t, double r, double b);
KRPolygon KRReversed(KRPolygon polygon);

// Clockwise convex polygon: points at increasing angles on an ellipse with centre
// (cx, cy) and radii rx, ry, at least three of them.
KRPolygon KRRandomConvexPolygon(std::mt19937& random, double cx, double cy, double rx, double ry,
                                int32_t points);
// Clockwise star-shaped polygon around (cx, cy): increasing angles, radii in
// [minRadius, maxRadius].
KRPolygon KRRandomStarPolygon(std::mt19937& random, double cx, double cy, double minRadius,
                              double maxRadius, int32_t points);

// count clockwise polygons for a width x height grid, convex and star-shaped by turns,
// up to 256 rows tall, some of them crossing the grid's sides.
std::vector<KRPolygon> KRSeededTestPolygons(uint32_t seed, int32_t count, int32_t width,
                                            int32_t height);

struct KRNamedPolygon {
    const char* name;
    KRPolygon polygon;
};
// Clockwise shapes on a 200 x 128 grid with edges 32768 or more times longer one way
// than the other (their slopes in 17.15 need more than 32 bits).
std::vector<KRNamedPolygon> KRFarLongerEdgeShapes();
