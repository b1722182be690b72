// What both scan converters offer: edges in device pixels in, anti-aliased coverage out,
// one pixel row at a time. A converter is reused: Begin, any number of AddLine or
// AddEdge, Render, then Begin again.
#pragma once

#include <cstdint>

// Called for each row with something covered, rows ascending: coverage holds count
// 16.16 values (0x10000 = fully covered) for pixels x .. x + count - 1, valid only
// during the call. Values are not clamped: 0 or below is uncovered, 0x10000 or above
// fully covered.
using KRSpanCallback = void (*)(void* user, int16_t y, int32_t x, int32_t count,
                                const uint32_t* coverage);

class CScanConverterBase {
public:
    // A nonzero rule selects the nonzero winding rule, zero the even-odd rule.
    virtual bool Begin(uint8_t fillRule, uint16_t width, uint16_t height) = 0;
    // Float pixels.
    virtual bool AddLine(float x1, float y1, float x2, float y2) = 0;
    // 16.16 pixels.
    virtual bool AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual bool Render(void* user, KRSpanCallback callback) = 0;
    virtual ~CScanConverterBase() = default;
};
