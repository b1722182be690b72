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

TRasterPeer::~TRasterPeer() = default;

void TRasterPeer::Fill(const TPeerOutline& outline, uint32_t color)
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
    const agg::rgba8 paint(agg::int8u(color >> 16), agg::int8u(color >> 8), agg::int8u(color),
                           agg::int8u(color >> 24));
    agg::render_scanlines_aa_solid(ras, fState->scanline, fState->base, paint);
}
