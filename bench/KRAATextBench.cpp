// 200 lines of 60 characters of Liberation Sans at 12 pixels drawn into an 800 x 600
// 32-bit offscreen by the anti-aliased context's DrawTextInRect and through the Windows
// context on a DIB offscreen, and the same lines measured by both contexts'
// GetTextWidth. A first run builds the glyphs and is shown apart; then medians of 5
// runs, interleaved: milliseconds, glyphs per second and the ratios.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KRBenchContexts.h"
#include "KRBenchMode.h"
#include "KRBenchTiming.h"
#include "KRDynamicString.h"
#include "KRFixedString.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "TKRAAGraphicContext.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr int kLines = 200, kColumns = 60, kRuns = 5;

uint32_t g_seed = 4711;
uint32_t Next()
{
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Words of 2 to 9 letters between single spaces, exactly kColumns characters.
std::vector<TKRDynamicString> Lines()
{
    // The text is made once, before any timing, and both contexts get the same strings.
    std::vector<TKRDynamicString> lines;
    for (int n = 0; n < kLines; ++n) {
        std::string s;
        while (s.size() < kColumns) {
            // The remainder 0 to 7 gives the 2 to 9 letters.
            const int word = 2 + int(Next() % 8);
            // The length test inside the word cuts the last one: after 57 characters a word of
            // five letters keeps three. The capital is decided at the first letter only, for about
            // one word in four.
            for (int k = 0; k < word && s.size() < kColumns; ++k)
                s += char((k == 0 && Next() % 4 == 0 ? 'A' : 'a') + Next() % 26);
            if (s.size() < kColumns)
                s += ' ';
        }
        lines.emplace_back(s.c_str());
    }
    return lines;
}

double Draw(TKRGraphicContext* c, const std::vector<TKRDynamicString>& lines)
{
    const double start = krbench::Now();
    for (int n = 0; n < kLines; ++n) {
        const int32_t y = (n * 3) % (kHeight - 14);
        c->DrawTextInRect(TKRRect(0, y, kWidth, y + 15), lines[size_t(n)], 1, 2);
    }
    return (krbench::Now() - start) * 1e3;
}

// Adds to the caller's sum instead of resetting it, so the total covers every pass made with that
// variable. Printing it later also keeps the measured widths in use.
double Measure(TKRGraphicContext* c, const std::vector<TKRDynamicString>& lines, uint64_t& sum)
{
    const double start = krbench::Now();
    for (const TKRDynamicString& line : lines)
        sum += c->GetTextWidth(line);
    return (krbench::Now() - start) * 1e3;
}

} // namespace

int main()
{
    const std::vector<TKRDynamicString> lines = Lines();
    krbench::ContextPair contexts;
    if (!contexts.Make(kWidth, kHeight))
        return 1;
    TKRGraphicContext* aa = contexts.aa.Get();
    TKRGraphicContext* gdi = contexts.gdi.Get();
    const TKRTextStyle style(TKRString63("Liberation Sans"), 12, 0);
    // Style and colour are set once per context, outside the timed passes.
    for (TKRGraphicContext* c : {aa, gdi}) {
        c->SetTextStyle(style);
        c->SetTextColor(TKRColorRGB16(0, 0, 0));
    }
    uint64_t widths[2] = {0, 0};
    // This has to be the first text the anti-aliased context draws, or the cost of building glyphs
    // would not show here. Measuring comes second, after the drawing has already gone through the
    // same lines.
    const double firstDraw = Draw(aa, lines);
    const double firstMeasure = Measure(aa, lines, widths[0]);
    std::vector<double> draw[2], measure[2];
    for (int run = 0; run < kRuns; ++run) {
        draw[0].push_back(Draw(aa, lines));
        draw[1].push_back(Draw(gdi, lines));
        measure[0].push_back(Measure(aa, lines, widths[0]));
        measure[1].push_back(Measure(gdi, lines, widths[1]));
    }
    // Spaces count as glyphs too: 200 lines of 60 make 12,000.
    const double glyphs = double(kLines) * kColumns;
    std::printf("%d lines of %d characters, Liberation Sans 12 px, %d x %d x 32, median of %d, "
                "execution %s\n",
                kLines, kColumns, kWidth, kHeight, kRuns, krbench::ExecutionMode());
    std::printf("first anti-aliased run (builds the glyphs): draw %.1f ms, measure %.2f ms\n",
                firstDraw, firstMeasure);
    std::printf("%-10s %12s %14s %12s %14s %8s\n", "", "aa ms", "aa glyphs/s", "gdi ms",
                "gdi glyphs/s", "aa/gdi");
    const char* names[2] = {"draw", "measure"};
    // Each entry points at the first of two vectors, so sets[k][0] holds the anti-aliased times
    // and sets[k][1] the Windows ones.
    const std::vector<double>* sets[2] = {draw, measure};
    for (int k = 0; k < 2; ++k) {
        const double a = krbench::Median(sets[k][0]), g = krbench::Median(sets[k][1]);
        // The medians are in milliseconds, hence the factor 1e3: 12,000 glyphs in 2 ms are
        // 6,000,000 a second.
        std::printf("%-10s %12.2f %14.0f %12.2f %14.0f %8.2f\n", names[k], a, glyphs / a * 1e3, g,
                    glyphs / g * 1e3, a / g);
    }
    // The first run also added to the anti-aliased sum, so that one covers six passes and the
    // Windows one five. Dividing by these counts gives the width of one pass for each.
    std::printf("widths per run: aa %llu, gdi %llu\n",
                (unsigned long long)(widths[0] / (kRuns + 1)),
                (unsigned long long)(widths[1] / kRuns));
    // Both contexts are released by hand because the pair itself lives until main returns, which
    // would be after the renderer has shut down. The offscreens stay with the pair until then.
    contexts.aa = nullptr;
    contexts.gdi = nullptr;
    KRShutDownAARenderer();
    return 0;
}
