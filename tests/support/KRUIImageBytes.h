// 'UImg' resources for tests, laid out byte by byte from the format's table: the
// 16-byte big-endian header (flags, width, height, channels), then a planar body
// (red, green, blue, then 255 - alpha) raw or packed, or a packed mask. PackBits runs
// are written from the header rules: h = n - 1 before n literal bytes, h = 257 - n
// before a byte repeated n times.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kruimage {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPacked = 0x2;
constexpr uint32_t kMask = 0x4;

inline void PutBE32(Bytes& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<uint8_t>(v >> shift));
}

inline Bytes Header(uint32_t flags, int32_t width, int32_t height, int32_t channels)
{
    Bytes out;
    PutBE32(out, flags);
    PutBE32(out, static_cast<uint32_t>(width));
    PutBE32(out, static_cast<uint32_t>(height));
    PutBE32(out, static_cast<uint32_t>(channels));
    return out;
}

// n (1 to 128) literal bytes.
inline void Literal(Bytes& out, const Bytes& bytes)
{
    out.push_back(static_cast<uint8_t>(bytes.size() - 1));
    out.insert(out.end(), bytes.begin(), bytes.end());
}
// One byte n (2 to 129) times.
inline void Repeat(Bytes& out, int n, uint8_t value)
{
    out.push_back(static_cast<uint8_t>(257 - n));
    out.push_back(value);
}

// The planes of a w x h image: value(plane, x, y) for planes 0 .. channels - 1.
inline Bytes Planes(int32_t w, int32_t h, int32_t channels,
                    const std::function<uint8_t(int, int, int)>& value)
{
    Bytes out;
    for (int p = 0; p < channels; ++p)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(value(p, x, y));
    return out;
}

// A raw colour image.
inline Bytes RawImage(int32_t w, int32_t h, int32_t channels,
                      const std::function<uint8_t(int, int, int)>& value)
{
    Bytes out = Header(0, w, h, channels);
    const Bytes body = Planes(w, h, channels, value);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A packed colour image or a mask whose body the caller lays out run by run.
inline Bytes PackedImage(int32_t w, int32_t h, int32_t channels, const Bytes& runs)
{
    Bytes out = Header(kPacked, w, h, channels);
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}
inline Bytes MaskImage(int32_t w, int32_t h, const Bytes& runs)
{
    Bytes out = Header(kMask, w, h, 0);
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

// An opaque image of one colour.
inline Bytes FlatImage(int32_t w, int32_t h, uint8_t red, uint8_t green, uint8_t blue)
{
    return RawImage(w, h, 3, [=](int plane, int, int) {
        return plane == 0 ? red : plane == 1 ? green : blue;
    });
}

// A grey opaque image of one level.
inline Bytes GreyImage(int32_t w, int32_t h, uint8_t level)
{
    return FlatImage(w, h, level, level, level);
}

} // namespace kruimage
