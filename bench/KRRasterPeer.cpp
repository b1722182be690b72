// Anti-Grain Geometry's rasterizer with its packed scanline and solid renderer on a
// plain (not premultiplied) 32-bit pixel format whose byte order is ours (blue, green, red,
// top): the usual way that library fills a solid shape.
#include "KRRasterPeer.h"

#include "agg_pixfmt_rgba.h"
#include "agg_rasterizer_scanline_aa.h"
#include "agg_renderer_base.h"
#include "agg_renderer_scanline.h"
#include "agg_rendering_buffer.h"
#include "agg_scanline_p.h"
#include "agg_scanline_u.h"

// Turns flattened outlines into pixels or into per-row coverage sums. The members form a chain,
// each built on the one before: buffer, pixel format, base renderer, so their declaration order
// matters. Fill and RowCoverage both load the one shared rasterizer through Feed, which resets it
// first, so no outline carries over into the next call.
struct TRasterPeer::TState {
    agg::rendering_buffer buffer;
    agg::pixfmt_bgra32 format{buffer};
    agg::renderer_base<agg::pixfmt_bgra32> base{format};
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
};

TRasterPeer::TRasterPeer(uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes)
    : fState(new TState)
{
    fState->buffer.attach(reinterpret_cast<agg::int8u*>(pixels), unsigned(width), unsigned(height),
                          rowBytes);
    // The renderer took its clip box from the buffer before it was attached.
    fState->base.reset_clipping(true);
}

// Defaulted here, where TState is complete, because the unique_ptr needs the full type to delete
// it.
TRasterPeer::~TRasterPeer() = default;

// An edge contour must hold four values, any other at least one point. The side back to the first
// point is not fed: the rasterizer closes the polygon itself.
void TRasterPeer::Feed(const TPeerOutline& outline)
{
    agg::rasterizer_scanline_aa<>& ras = fState->rasterizer;
    ras.reset();
    ras.filling_rule(agg::fill_non_zero);
    for (const std::vector<int32_t>& c : outline.contours) {
        if (outline.edges) {
            ras.edge(c[0], c[1], c[2], c[3]);
            continue;
        }
        ras.move_to(c[0], c[1]);
        for (size_t i = 2; i + 1 < c.size(); i += 2)
            ras.line_to(c[i], c[i + 1]);
    }
}

void TRasterPeer::Fill(const TPeerOutline& outline, uint32_t color)
{
    Feed(outline);
    // 0xFF336699 becomes red 0x33, green 0x66, blue 0x99, alpha 0xFF.
    const agg::rgba8 paint(agg::int8u(color >> 16), agg::int8u(color >> 8), agg::int8u(color),
                           agg::int8u(color >> 24));
    agg::render_scanlines_aa_solid(fState->rasterizer, fState->scanline, fState->base, paint);
}

void TRasterPeer::RowCoverage(const TPeerOutline& outline, int32_t rows, std::vector<double>& sums,
                              std::vector<int32_t>& partial)
{
    sums.assign(size_t(rows), 0.0);
    partial.assign(size_t(rows), 0);
    Feed(outline);
    agg::rasterizer_scanline_aa<>& ras = fState->rasterizer;
    // Unlike the packed scanline used by Fill, this kind stores one cover per pixel, which the
    // loop over span->len relies on.
    agg::scanline_u8 line;
    if (!ras.rewind_scanlines())
        return;
    line.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(line)) {
        const size_t y = size_t(line.y());
        // The base renderer's clipping plays no part here, so rows outside the sums must be
        // skipped.
        if (line.y() < 0 || line.y() >= rows)
            continue;
        unsigned n = line.num_spans();
        for (agg::scanline_u8::const_iterator span = line.begin(); n > 0; --n, ++span)
            for (int i = 0; i < span->len; ++i) {
                // A cover of 51 adds 0.2 and counts as partial; 255 adds 1 and does not.
                sums[y] += span->covers[i] / 255.0;
                partial[y] += span->covers[i] < 255;
            }
    }
}
