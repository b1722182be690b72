// Runs outlines through a scan converter and keeps what its span callback reported,
// checking the callback's contract on the way: rows ascending and each row once, spans
// inside the grid.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CScanConverterBase.h"
#include "support/KRPolygonCoverage.h"

struct KRCoverageImage {
    int32_t width;
    int32_t height;
    // Reported 16.16 values read as signed; 0 where nothing was reported.
    std::vector<int64_t> values;
    std::vector<int32_t> rows;
    // Rows out of order or repeated, spans outside the grid or empty.
    int32_t faults = 0;

    KRCoverageImage(int32_t w, int32_t h)
        : width(w), height(h), values(static_cast<size_t>(w) * h, 0)
    {
    }

    int64_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }

    static void Collect(void* user, int16_t y, int32_t x, int32_t count, const uint32_t* coverage)
    {
        KRCoverageImage& image = *static_cast<KRCoverageImage*>(user);
        if ((!image.rows.empty() && y <= image.rows.back()) || y < 0 || y >= image.height ||
            x < 0 || count <= 0 || x + count > image.width) {
            ++image.faults;
            return;
        }
        image.rows.push_back(y);
        for (int32_t i = 0; i < count; ++i)
            image.values[static_cast<size_t>(y) * image.width + x + i] =
                static_cast<int32_t>(coverage[i]);
    }
};

inline int32_t KRToFixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

// Each side of the outline as an edge in 16.16, in the outline's order.
inline void KRAddOutline(CScanConverterBase& converter, const KRPolygon& outline)
{
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const KRPolygonPoint& p = outline[i];
        const KRPolygonPoint& q = outline[(i + 1) % n];
        converter.AddEdge(KRToFixed(p.x), KRToFixed(p.y), KRToFixed(q.x), KRToFixed(q.y));
    }
}

inline KRCoverageImage KRRenderOutlines(CScanConverterBase& converter,
                                        const std::vector<KRPolygon>& outlines, uint8_t rule,
                                        int32_t width, int32_t height, bool* rendered = nullptr)
{
    KRCoverageImage image(width, height);
    converter.Begin(rule, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    for (const KRPolygon& outline : outlines)
        KRAddOutline(converter, outline);
    const bool result = converter.Render(&image, &KRCoverageImage::Collect);
    if (rendered)
        *rendered = result;
    return image;
}

// The largest difference between the image and the exact areas, in 16.16 units, and
// where it is.
struct KRCoverageDifference {
    int64_t largest = 0;
    int32_t x = -1;
    int32_t y = -1;
};

inline KRCoverageDifference KRCompareWithAreas(const KRCoverageImage& image,
                                               const std::vector<double>& areas)
{
    KRCoverageDifference d;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const double want = areas[static_cast<size_t>(y) * image.width + x] * 65536.0;
            const int64_t diff = std::llabs(image.At(x, y) - std::llround(want));
            if (diff > d.largest) {
                d.largest = diff;
                d.x = x;
                d.y = y;
            }
        }
    return d;
}

// A new converter from make renders the outlines; Render must answer true and the
// callback's contract hold.
inline KRCoverageImage KRRenderChecked(CScanConverterBase* (*make)(),
                                       const std::vector<KRPolygon>& outlines, uint8_t rule,
                                       int32_t width, int32_t height)
{
    std::unique_ptr<CScanConverterBase> converter(make());
    bool rendered = false;
    KRCoverageImage image = KRRenderOutlines(*converter, outlines, rule, width, height, &rendered);
    EXPECT_TRUE(rendered);
    EXPECT_EQ(image.faults, 0);
    return image;
}

// Every pixel within tolerance (16.16 units) of the outlines' exact area.
inline void KRExpectNearAreas(const KRCoverageImage& image, const std::vector<KRPolygon>& outlines,
                              int64_t tolerance, const std::string& what)
{
    const KRCoverageDifference d =
        KRCompareWithAreas(image, KRPixelAreas(outlines, image.width, image.height));
    EXPECT_LE(d.largest, tolerance) << what << " at " << d.x << "," << d.y;
}
