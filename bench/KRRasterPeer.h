// The peer of the raster benchmark: a mature scanline rasterizer (Anti-Grain
// Geometry's), kept behind this small interface so that its headers reach one file of
// the benchmark only. It takes outlines already flattened, in its own 24.8 units.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Closed contours of 24.8 points (x, y pairs), or, for an edge soup, one two-point
// contour per edge with edges set.
struct TPeerOutline {
    std::vector<std::vector<int32_t>> contours;
    bool edges = false;
};

class TRasterPeer {
public:
    // Draws into width x height 32-bit pixels (blue in the low byte), rows of
    // rowBytes, top row first.
    TRasterPeer(uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes);
    ~TRasterPeer();
    TRasterPeer(const TRasterPeer&) = delete;
    TRasterPeer& operator=(const TRasterPeer&) = delete;

    // Nonzero rule, an opaque colour (0xAARRGGBB).
    void Fill(const TPeerOutline& outline, uint32_t color);
    // The coverage the rasterizer gives the outline, summed per row, in pixels, and the
    // number of partly covered pixels of each row (each may be a step of 1/255 off).
    void RowCoverage(const TPeerOutline& outline, int32_t rows, std::vector<double>& sums,
                     std::vector<int32_t>& partial);

private:
    void Feed(const TPeerOutline& outline);
    struct TState;
    std::unique_ptr<TState> fState;
};
