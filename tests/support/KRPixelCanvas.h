// A 32-bit offscreen of the platform with a platform context drawing into it, filled
// with one colour, for tests that read back the pixels a part drew. Pixels are read as
// 0xRRGGBB, y from the top.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "KRGraphicContext.h"
#include "KROffscreen.h"

class KRPixelCanvas {
public:
    KRPixelCanvas(int32_t width, int32_t height, uint32_t background = 0xFFFFFF)
        : fOffscreen(KRNewOffscreen(width, height, 32, 0, 0, true, true))
    {
        EXPECT_TRUE(fOffscreen && fOffscreen->HasDevice())
            << "no offscreen of " << width << "x" << height;
        if (!fOffscreen)
            return;
        KRMakeGraphicContext(fOffscreen.get(), &fContext);
        EXPECT_NE(fContext.Get(), nullptr);
        Fill(background);
    }

    // The pixel a 16-bit colour becomes.
    static uint32_t Of(const TKRColorRGB16& c)
    {
        return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    }

    IKRGraphicContext* Context() const { return fContext.Get(); }
    TKROffscreen* Offscreen() const { return fOffscreen.get(); }

    void Fill(uint32_t colour)
    {
        const TKRPixelBufferInfo* map = Map();
        if (!map)
            return;
        for (int32_t y = 0; y < map->height; ++y)
            for (int32_t x = 0; x < map->width; ++x)
                *map->GetPixelAddress32(x, y) = colour;
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const TKRPixelBufferInfo* map = Map();
        return map ? *map->GetPixelAddress32(x, y) & 0xFFFFFF : 0;
    }
    // The pixels of a row or a column as letters: the colour's letter from the key,
    // '.' for any other colour.
    std::string Row(int32_t y, int32_t from, int32_t to, const std::string& key,
                    const uint32_t* colours) const
    {
        std::string out;
        for (int32_t x = from; x < to; ++x)
            out += Letter(Pixel(x, y), key, colours);
        return out;
    }
    std::string Column(int32_t x, int32_t from, int32_t to, const std::string& key,
                       const uint32_t* colours) const
    {
        std::string out;
        for (int32_t y = from; y < to; ++y)
            out += Letter(Pixel(x, y), key, colours);
        return out;
    }

private:
    const TKRPixelBufferInfo* Map() const
    {
        return fOffscreen ? fOffscreen->GetPixelMap() : nullptr;
    }
    static char Letter(uint32_t pixel, const std::string& key, const uint32_t* colours)
    {
        for (size_t i = 0; i < key.size(); ++i)
            if (colours[i] == pixel)
                return key[i];
        return '.';
    }

    std::unique_ptr<TKROffscreen> fOffscreen;
    TKRCountedPtr<TKRGraphicContext> fContext;
};
