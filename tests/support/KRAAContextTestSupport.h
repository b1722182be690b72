// An anti-aliased context on a 60 x 50 memory offscreen whose drawing origin is
// (40, 30), with platform contexts that record their calls.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "KRRegion.h"
#include "TKRAAGraphicContext.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"

namespace KRAATest {

// Gives each test a black target and a context that draws into it, then lets the test judge the
// outcome by reading pixels back from the offscreen. SetUp installs the recording factories before
// it makes the context, and TearDown lets go of the context before it restores the former ones.
// The pixel helpers compare with kBlack, so drawing in exactly that value goes unnoticed.
inline const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
inline const TKRColorRGB16 kRed(0xFFFF, 0, 0);
inline const TKRColorRGB16 kGreen(0, 0xFFFF, 0);
inline constexpr uint32_t kBlack = 0xFF000000u;

// A memory offscreen whose drawing origin is set.
struct TOriginOffscreen : KRMemoryOffscreen {
    TOriginOffscreen(int32_t w, int32_t h, int32_t x, int32_t y) : KRMemoryOffscreen(w, h)
    {
        // The base constructor takes only the size, so the origin is set through the inherited
        // fields.
        fOriginX = x;
        fOriginY = y;
    }
};

inline const KRGraphicsFactories kRecordingFactories = {KRNewMemoryOffscreen,
                                                        KRNewRecordingDeviceContext};

struct AAContext : ::testing::Test {
    TOriginOffscreen offscreen{60, 50, 40, 30};
    TKRCountedPtr<TKRGraphicContext> cell;
    TKRAAGraphicContext* context = nullptr;
    const KRGraphicsFactories* before = nullptr;

    void SetUp() override
    {
        before = KRSetGraphicsFactories(&kRecordingFactories);
        offscreen.Fill32(kBlack);
        KRNewAAGraphicContext(&offscreen, &cell);
        // A borrowed view of the object that cell keeps; not to be used once TearDown has cleared
        // cell.
        context = static_cast<TKRAAGraphicContext*>(cell.Get());
        context->SetOrigin(TKRPoint(40, 30)); // caller coordinates = target pixels
    }
    void TearDown() override
    {
        cell = nullptr;
        KRSetGraphicsFactories(before);
    }
    uint32_t At(int32_t x, int32_t y) const { return offscreen.Pixel32(x, y); }
    // Pixels other than black, inside the rectangle and outside it.
    int ChangedIn(const TKRRect& r) const
    {
        // Right and bottom are exclusive: a rectangle (0, 0, 2, 3) looks at 6 pixels. It is not
        // clipped to the offscreen here.
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += At(x, y) != kBlack;
        return n;
    }
    int Changed() const { return ChangedIn(TKRRect(0, 0, 60, 50)); }
    std::vector<uint32_t> Pixels() const
    {
        // Row by row from the top: pixel (x, y) is at index y * 60 + x, so (3, 2) is at 123.
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 60; ++x)
                all.push_back(At(x, y));
        return all;
    }
    void SetTwoRectangleRegion(const TKRRect& a, const TKRRect& b)
    {
        TKRRegion region;
        region.SetRect(a);
        region.UnionRect(b);
        context->SetClipRegion(&region);
    }
};

} // namespace KRAATest
