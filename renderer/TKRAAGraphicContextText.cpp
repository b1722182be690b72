// The anti-aliased context's text: measured from the glyph advances of the glyph
// cache and drawn glyph by glyph from their outlines; the line metrics come from the
// font information as in every other context.
#include <cstdint>
#include <new>
#include <vector>

#include "CFixedMatrix.h"
#include "CFont.h"
#include "CFontRegistry.h"
#include "CShape.h"
#include "KRDynamicString.h"
#include "KRFixedMath.h"
#include "KRFixedString.h"
#include "KRInterfaceDefaults.h"
#include "KRRegion.h"
#include "KRShapeFill.h"
#include "TKRAAGraphicContext.h"

namespace {

// Bits that combine in one flags word. If both turning bits are set, the drawing code takes the
// clockwise road, because it tests only that bit to choose the direction.
enum : uint32_t {
    kEraseFirst = 0x1,
    kSingleLine = 0x2,
    kCentreVertically = 0x4,
    kTurnedCounterClockwise = 0x10,
    kTurnedClockwise = 0x20,
};
// AlignedOffset compares the low four bits with these as whole values, while LineOffset tests them
// as separate bits.
enum : uint32_t { kAlignCentre = 2, kAlignEnd = 4 };

// The text's 16-bit characters.
std::vector<uint16_t> Characters(const TKRString& text)
{
    std::vector<uint16_t> out;
    const char* bytes = text.GetCString();
    const uint32_t n = text.GetByteLength();
    out.reserve(text.GetCharCount());
    // Continuation bytes are stepped over, so each lead byte yields one entry: the bytes 41 C3 A9
    // give two characters, 0x41 and 0xE9.
    for (uint32_t i = 0; i < n; ++i)
        if (KRIsUTF8LeadByte(static_cast<uint8_t>(bytes[i])))
            out.push_back(KRDecodeUTF8Char(bytes + i));
    return out;
}

// The layout and drawing loops pass over these codes without drawing or moving the pen. Widths
// still keeps an entry for them, so indices stay in step.
bool Skipped(uint16_t c) { return c == 2 || c == 3; }

// A glyph advance (16.16 ems) times the size (16.16), back in 16.16 pixels.
int32_t Scaled(int32_t advance, int32_t size16)
{
    // The product needs 64 bits: half an em (32768) at size 12 (786432) is 25769803776 before the
    // division, which gives 393216, or 6 pixels. Division also rounds negative advances towards
    // zero, where a shift would round down.
    return static_cast<int32_t>(static_cast<int64_t>(advance) * size16 / 65536);
}

// A missing font or glyph measures as 0, so the character takes no room in the layout.
int32_t AdvanceX(CFont* font, uint16_t c, int32_t size16)
{
    const CGlyph* glyph = font ? font->GetGlyph(c) : nullptr;
    return glyph ? Scaled(glyph->metrics[2], size16) : 0;
}

// One entry for every character, line breaks included, so that one index serves both vectors. The
// look-ahead measures characters repeatedly and would otherwise search the font each time.
std::vector<int32_t> Widths(CFont* font, const std::vector<uint16_t>& chars, int32_t size16)
{
    std::vector<int32_t> widths(chars.size(), 0);
    for (size_t i = 0; i < chars.size(); ++i)
        widths[i] = AdvanceX(font, chars[i], size16);
    return widths;
}

// The word starting at i runs to the next space or the end; end receives where it ends.
int64_t WordWidth(const std::vector<uint16_t>& chars, const std::vector<int32_t>& widths, size_t i,
                  size_t& end)
{
    // Only code 32 ends a word. If i is itself a space the sum is 0 and end equals i.
    int64_t sum = 0;
    for (end = i; end < chars.size() && chars[end] != 32; ++end)
        sum += widths[end];
    return sum;
}

// Where rectangle text breaks a line: x is 16.16 from the line's start. A word that
// does not fit goes to the next line, unless it is half the width or more wide: such
// a word is broken where a character does not fit.
struct TWrapRule {
    // Held by reference: both vectors must outlive the rule and stay unchanged, as widths[i]
    // belongs to chars[i].
    const std::vector<uint16_t>& chars;
    const std::vector<int32_t>& widths;
    int64_t width16;
    int64_t half16;

    // Whether character i starts a new line; scanned is where the last measured word
    // ended.
    bool Wraps(size_t i, int64_t x, size_t& scanned) const
    {
        // A word is measured once, at its first character past scanned; its other characters, and
        // the space that ends it, are tested singly. In a width of 100, a word of 30 at x 80
        // wraps, since 110 is too far and 30 is under half. A word of 60 at x 80 stays if its
        // first character fits, and breaks later at the character that would pass 100.
        if (i > scanned) {
            size_t end = i;
            const int64_t word = WordWidth(chars, widths, i, end);
            scanned = end;
            return x + word > width16 && (word < half16 || x + widths[i] > width16);
        }
        return x + widths[i] > width16;
    }
    // The inked width of the line that starts at from: up to a line break or to where
    // the rule breaks it, spaces at its end not counted.
    int64_t LineWidth(size_t from, size_t scanned, uint16_t lineBreak) const
    {
        int64_t x = 0, inked = 0;
        for (size_t i = from; i < chars.size(); ++i) {
            const uint16_t c = chars[i];
            if (c == lineBreak)
                break;
            // These codes take up their advance without a wrap test, as in the drawing loop; they
            // count as inked only once a visible character follows.
            if (c == 13 || c == 10) {
                x += widths[i];
                continue;
            }
            if (Skipped(c))
                continue;
            // The first character stays on the line even when it is wider than the box; otherwise
            // such a line would measure 0.
            if (Wraps(i, x, scanned) && i > from)
                break;
            x += widths[i];
            // With letters of 10 and spaces of 5, "ab" and two spaces bring x to 30 but leave
            // inked at 20, so centred and end-aligned lines ignore the trailing spaces.
            if (c != 32)
                inked = x;
        }
        return inked;
    }
};

// Shifted as unsigned because shifting a negative signed value left is undefined before C++20; -1
// becomes -65536. Pixels must lie within -32768 to 32767 to fit in 16.16.
int32_t Fixed(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16); }

CPixelRect ToPixelRect(const TKRRect& r) { return CPixelRect(r.top, r.left, r.bottom, r.right); }

// The along offset of a line of width w (pixels) in a length.
int32_t AlignedOffset(uint32_t alignment, int32_t length, float w, int32_t unchanged)
{
    // The fraction is dropped: length 100 and width 60.5 leave 39, so a centred line starts at 19.
    // When the text is too wide, centring falls back to 0, but end alignment returns the negative
    // room, which keeps the end of the text at the far edge.
    const int32_t room = static_cast<int32_t>(static_cast<float>(length) - w);
    switch (alignment & 15) {
    case 1:
    case 8:
        return 0;
    case kAlignCentre:
        return room > 0 ? room / 2 : 0;
    case kAlignEnd:
        return room;
    default:
        return unchanged;
    }
}

// A later line's offset: its alignment bits, not the exact value.
int32_t LineOffset(uint32_t alignment, int32_t length, float w, int32_t unchanged)
{
    const int32_t room = static_cast<int32_t>(static_cast<float>(length) - w);
    // Centre is tested first, so alignment 6 centres here, while AlignedOffset finds no case for 6
    // and returns the caller's offset.
    if (alignment & kAlignCentre)
        return room > 0 ? room / 2 : 0;
    if (alignment & kAlignEnd)
        return room;
    return unchanged;
}

} // namespace

// ---- style and glyph font

void TKRAAGraphicContext::SetTextStyle(const TKRTextStyle& style)
{
    // An equal style keeps both caches, which makes setting the same style again cheap.
    if (fTextStyle.Equals(style))
        return;
    fTextStyle.Assign(style);
    // Metrics and glyph font both depend on the style and must be dropped together, or lines would
    // be spaced for one font and drawn in another.
    fFontInfoValid = 0;
    fGlyphFont = nullptr;
}

CFont* TKRAAGraphicContext::GetGlyphFont()
{
    // Kept until SetTextStyle clears it. A null result is not remembered as a failure, so the next
    // call searches again.
    if (fGlyphFont)
        return fGlyphFont;
    // A reference to the shared slot, so the registry made on first use is stored there and found
    // by later callers. If the allocation fails, the slot stays null and the caller gets no font.
    CFontRegistry*& registry = KRSharedGlyphFontSlot();
    if (!registry) {
        registry = new (std::nothrow) CFontRegistry(KRGetFontList(), KRSharedScanConverter());
        if (!registry)
            return nullptr;
    }
    fGlyphFont = registry->FindOrCreateFont(fTextStyle);
    if (!fGlyphFont) {
        // The fallback style only selects the outlines. The size drawn still comes from
        // GetTextSize, because glyph advances are in ems and are scaled later.
        TKRTextStyle fallback;
        fallback.SetFontName(TKRString15("Arial"));
        fallback.SetFace(0);
        fGlyphFont = registry->FindOrCreateFont(fallback);
    }
    // The line metrics come from the default font then: so must the glyphs, or the
    // text is invisible with lines spaced for it.
    if (!fGlyphFont && registry->GetFontList()) {
        // Keeps its reference on the default font until GetFont has returned.
        TKRCountedPtr<IKRFont> fallbackFont;
        registry->GetFontList()->GetDefaultFont(&fallbackFont);
        fGlyphFont = registry->GetFont(fallbackFont.Get());
    }
    return fGlyphFont;
}

// ---- measuring

float TKRAAGraphicContext::GetTextWidthF(const TKRString& text)
{
    CFont* font = GetGlyphFont();
    if (!font)
        return 0.0f;
    // Advances are summed in ems and scaled once, so no rounding builds up per glyph: three
    // half-em advances at size 12 give exactly 18 pixels. Line breaks get no special treatment;
    // the text is measured as one line.
    int64_t sum = 0;
    for (uint16_t c : Characters(text))
        if (const CGlyph* glyph = font->GetGlyph(c))
            sum += glyph->metrics[2];
    const int64_t pixels = sum * Fixed(GetTextSize()) / 65536;
    return static_cast<float>(pixels) / 65536.0f;
}

uint32_t TKRAAGraphicContext::GetTextWidth(const TKRString& text)
{
    // Rounds up to whole pixels: 4.25 gives 5 and 4.0 stays 4. The test before the cast matters
    // because converting a negative float to unsigned is undefined.
    const float width = GetTextWidthF(text) + 0.999999f;
    return width > 0.0f ? static_cast<uint32_t>(width) : 0;
}

// Returns the height the text needs when wrapped to maxWidth, not a width. The context's style is
// switched for the measurement and put back on every return.
uint32_t TKRAAGraphicContext::GetTextBounds(const TKRString& text, const TKRTextStyle& style,
                                            uint32_t maxWidth, uint32_t flags)
{
    TKRTextStyle saved;
    GetTextStyle(saved);
    // Declared after saved and so destroyed before it, which means the style it refers to is still
    // alive when it is restored.
    struct Restore {
        TKRAAGraphicContext* context;
        TKRTextStyle& style;
        ~Restore() { context->SetTextStyle(style); }
    } restore{this, saved};
    SetTextStyle(style);
    TKRFontInfo info;
    GetFontInfo(info);
    const int64_t h = info.ascent + info.descent + info.leading;
    if (flags & kSingleLine)
        return static_cast<uint32_t>(h);
    const std::vector<uint16_t> chars = Characters(text);
    const std::vector<int32_t> widths = Widths(GetGlyphFont(), chars, Fixed(GetTextSize()));
    const int64_t limit = static_cast<int64_t>(maxWidth) << 16;
    const uint16_t lineBreak = g_KRInterfaceDefaults.lineBreakCharacter;
    int64_t y = 0, x = 0;
    size_t scanned = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint16_t c = chars[i];
        if (c == lineBreak) {
            y += h;
            x = 0;
            continue;
        }
        if (c == 13 || c == 10) {
            x += widths[i];
            continue;
        }
        if (Skipped(c))
            continue;
        bool wrap;
        // Differs from TWrapRule in having no half-width exception: with a limit of 100, a word of
        // 60 at x 80 moves down whole here, whereas DrawTextInRect may split it.
        if (i > scanned) {
            size_t end = i;
            const int64_t word = WordWidth(chars, widths, i, end);
            scanned = end;
            wrap = x + word > limit;
        } else {
            wrap = x + widths[i] > limit;
        }
        if (wrap) {
            y += h;
            x = 0;
        }
        x += widths[i];
    }
    // y is the top of the last line, so its height is added. Empty text therefore measures one
    // line, and two lines of height 14 measure 28.
    return static_cast<uint32_t>(y + h);
}

// ---- drawing

template <class Fn> void TKRAAGraphicContext::ForEachTextClip(const TKRRect* within, Fn fn)
{
    // Calls fn once for each region rectangle that still overlaps the map's clip and within,
    // possibly not at all. Callers redraw their whole text on each call, so fn must start from a
    // fresh pen and fresh line state.
    const TKRRect limit = MapClip();
    TKRRect fallback = fClipRect;
    TKRRegionIterator walk(fClipRegion, &fallback);
    for (const TKRRect* r = walk.First(); walk.More(); r = walk.Next()) {
        if (!r)
            break;
        // A copy, because the intersections narrow it in place.
        TKRRect clip = *r;
        // Region rectangles can lie beyond the pixels, a bare map's clip too.
        if (!clip.Intersect(limit, true) || (within && !clip.Intersect(*within, true)))
            continue;
        fn(ToPixelRect(clip));
    }
}

void TKRAAGraphicContext::DrawTurnedChar(CFont* font, uint16_t code, int32_t size16,
                                         CFixedPoint& pen, bool turn32, const CPixelRect& clip,
                                         uint32_t colour)
{
    CGlyph* glyph = font->GetGlyph(code);
    if (!glyph)
        return;
    // Turns the glyph a quarter, scales it from ems to pixels and moves it to the pen in one
    // matrix. The two directions differ only in which term is negative.
    CFixedMatrix turned;
    if (turn32)
        turned.Set(0, size16, -size16, 0, pen.x, pen.y);
    else
        turned.Set(0, -size16, size16, 0, pen.x, pen.y);
    // Works on a copy, so the context's own transform is not changed by the glyph's placement.
    CFixedMatrix t = *fTransform;
    t.Concat(turned);
    const int32_t opacity = FixedOpacity();
    // The contours form a ring whose head is the glyph itself, so the walk ends on coming back to
    // it. Colour and opacity are written into the cached shapes before each fill, since the same
    // glyph may last have been drawn with others.
    for (CQueue* link = glyph->contours.First(); link != &glyph->contours; link = link->next) {
        CShape* contour = CShape::FromLink(link);
        contour->fillColor = colour;
        contour->fillOpacity = opacity;
        KRFillShape32(KRSharedScanConverter(), contour, fBlendMode, t, *fPixelMap, clip);
    }
    const int32_t ax = Scaled(glyph->metrics[2], size16);
    const int32_t ay = Scaled(glyph->metrics[3], size16);
    // Clockwise text runs down and the other way up: an advance of 6 pixels takes y from 100 to
    // 106 or to 94. A character without a glyph returned earlier and leaves the pen in place.
    if (turn32) {
        pen.y += ax;
        pen.x -= ay;
    } else {
        pen.y -= ax;
        pen.x += ay;
    }
}

void TKRAAGraphicContext::DrawTextAt(float x, float y, const TKRString& text, uint32_t flags)
{
    TKRFontInfo info;
    GetFontInfo(info);
    // y is the baseline, so the erased box reaches from the ascent above it to the descent below,
    // for one unturned line. It is given in local coordinates; fOrigin is added only afterwards,
    // for the glyphs.
    if (flags & kEraseFirst) {
        TKRRect erased;
        erased.left = static_cast<int32_t>(x);
        erased.top = static_cast<int32_t>(y - static_cast<float>(info.ascent));
        erased.right = static_cast<int32_t>(static_cast<float>(GetTextWidth(text)) + x);
        erased.bottom = erased.top + info.ascent + info.descent;
        EraseRect(erased);
    }
    CFont* font = GetGlyphFont();
    if (!font || !fPixelMap)
        return;
    const float px = static_cast<float>(fOrigin.x) + x;
    const float py = static_cast<float>(fOrigin.y) + y;
    const int32_t size16 = Fixed(GetTextSize());
    const uint32_t colour = KRColorToPixel32(fTextColor);
    const int32_t opacity = FixedOpacity();
    const int32_t lineStep = Fixed(info.ascent + info.descent + info.leading);
    const std::vector<uint16_t> chars = Characters(text);
    const uint16_t lineBreak = g_KRInterfaceDefaults.lineBreakCharacter;
    const bool vertical = (flags & (kTurnedCounterClockwise | kTurnedClockwise)) != 0;
    const bool turn32 = (flags & kTurnedClockwise) != 0;
    // Once per clip rectangle, so text stays inside the region as every other road.
    ForEachTextClip(nullptr, [&](const CPixelRect& clip) {
        if (!vertical) {
            // Set up anew for each clip rectangle. The loop does not add the advance after
            // DrawChar, so it relies on that call to move the pen.
            CFixedPoint pen(KRRoundToFixed(px), KRRoundToFixed(py));
            for (uint16_t c : chars) {
                if (c == lineBreak) {
                    pen.y += lineStep;
                    pen.x = KRRoundToFixed(px);
                } else if (c == 13 || c == 10) {
                    // Moves the pen by the glyph's advance without drawing its outline.
                    if (const CGlyph* glyph = font->GetGlyph(c)) {
                        pen.x += Scaled(glyph->metrics[2], size16);
                        pen.y += Scaled(glyph->metrics[3], size16);
                    }
                } else if (!Skipped(c)) {
                    font->DrawChar(*fPixelMap, c, size16, pen, colour, opacity, fBlendMode, &clip);
                }
            }
            return;
        }
        // Turned clockwise, the letters' tops point right, so the descent lies between x and the
        // baseline; the other way it is the ascent. With x 10, ascent 11 and descent 3 the
        // baseline is at 13 or 21.
        const float across = static_cast<float>(turn32 ? info.descent : info.ascent);
        CFixedPoint pen(KRRoundToFixed(px + across), KRRoundToFixed(py));
        for (uint16_t c : chars) {
            if (c == 13 || c == 10) {
                pen.y += lineStep;
                pen.x = KRRoundToFixed(px);
            } else if (!Skipped(c)) {
                DrawTurnedChar(font, c, size16, pen, turn32, clip, colour);
            }
        }
    });
}

void TKRAAGraphicContext::DrawTextInRect(const TKRRect& rect, const TKRString& text,
                                         uint32_t alignment, uint32_t flags)
{
    TKRRect r = rect;
    // Only the copy is moved to map coordinates; EraseRect below gets the caller's rectangle.
    r.Offset(fOrigin.x, fOrigin.y);
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    TKRFontInfo info;
    GetFontInfo(info);
    const int32_t a = info.ascent, d = info.descent;
    const int32_t lineHeight = a + d;
    const int32_t lineStep = a + d + info.leading;
    CFont* font = GetGlyphFont();
    // A copy, because TruncateText may shorten it while the caller's text is const.
    TKRDynamicString copy(text);
    if ((flags & kEraseFirst) && font)
        EraseRect(rect);
    if (!font || !fPixelMap)
        return;
    const bool vertical = (flags & (kTurnedCounterClockwise | kTurnedClockwise)) != 0;
    const bool turn32 = (flags & kTurnedClockwise) != 0;
    const bool single = (flags & kSingleLine) != 0;
    // The room in the direction the text runs, which for turned text is the height.
    const int32_t length = vertical ? height : width;
    const int32_t size16 = Fixed(GetTextSize());
    const uint16_t lineBreak = g_KRInterfaceDefaults.lineBreakCharacter;
    int32_t offX = 0, offY = 0;
    float w = 0.0f;
    std::vector<float> lineWidths;
    if (single) {
        (vertical ? offX : offY) = a;
        // Centres ascent plus descent: with ascent 11, descent 3 and height 40 the baseline is at
        // 27 - 3 = 24, so the line fills 13 to 27 with 13 free on either side.
        if (flags & kCentreVertically) {
            if (vertical)
                offX = a + (width - lineHeight) / 2;
            else
                offY = (lineHeight + height) / 2 - d;
        }
        w = static_cast<float>(GetTextWidth(copy));
        // Text is cut only if a truncation bit asks for it. It is then measured again, because the
        // alignment below must use the shortened width.
        if (w >= static_cast<float>(length) && (alignment & KRTruncateMask) != 0) {
            TruncateText(copy, static_cast<int16_t>(length), alignment);
            w = static_cast<float>(GetTextWidth(copy));
        }
    } else {
        // Widths between explicit line breaks, before any wrapping. The last one is added after
        // the loop, so even empty text has an entry for lineWidths[0].
        const std::vector<uint16_t> all = Characters(copy);
        int64_t line = 0;
        for (uint16_t c : all) {
            if (c == lineBreak) {
                lineWidths.push_back(static_cast<float>(line) / 65536.0f);
                line = 0;
            } else {
                line += AdvanceX(font, c, size16);
            }
        }
        lineWidths.push_back(static_cast<float>(line) / 65536.0f);
        w = lineWidths[0];
        if (flags & kCentreVertically) {
            const int32_t lines = static_cast<int32_t>(lineWidths.size());
            // Counts explicit lines only; lines made by wrapping do not enlarge the block. Three
            // lines of step 15 make 45, which in a height of 100 puts the first baseline at 27
            // plus the ascent.
            const int32_t block = lines == 1 ? lineHeight : lineStep * lines;
            if (!vertical)
                offY = ((height - block) >> 1) + a;
            else if (turn32)
                offX = ((width + block) >> 1) - a;
            else
                offX = ((width - block) >> 1) + a;
        } else {
            offY = a;
        }
    }
    // The offset in the running direction; the other variable places the baseline. An alignment
    // AlignedOffset does not know leaves the value already there.
    int32_t& along = vertical ? offY : offX;
    along = AlignedOffset(alignment, length, w, along);

    // Decoded only now, after a possible truncation, so that characters and widths match what will
    // be drawn.
    const std::vector<uint16_t> chars = Characters(copy);
    const std::vector<int32_t> widths = Widths(font, chars, size16);
    const uint32_t colour = KRColorToPixel32(fTextColor);
    const int32_t opacity = FixedOpacity();
    const TWrapRule rule{chars, widths, static_cast<int64_t>(width) << 16,
                         (static_cast<int64_t>(width) << 16) / 2};
    // Kept apart because lineAlong changes from line to line, and each clip rectangle must begin
    // with the same offset.
    const int32_t startAlong = along;
    ForEachTextClip(&r, [&](const CPixelRect& clip) {
        size_t line = 0;
        int32_t lineAlong = startAlong;
        if (!vertical) {
            CFixedPoint pen(Fixed(r.left + lineAlong), Fixed(r.top + offY));
            size_t scanned = 0;
            // Each line of several is aligned by its own width, also a line the wrap
            // made: by the width of the whole paragraph it would start outside the box.
            auto startLine = [&](size_t from, bool first) {
                // A single line keeps the offset already computed from its truncated width.
                if (single)
                    return;
                // Measured with the current scan position, so the look-ahead breaks the line by
                // the same tests as the loop will. A start at the end of the text gives 0.
                const float lw =
                    static_cast<float>(rule.LineWidth(from, scanned, lineBreak)) / 65536.0f;
                lineAlong = first ? AlignedOffset(alignment, width, lw, lineAlong)
                                  : LineOffset(alignment, width, lw, lineAlong);
                pen.x = Fixed(r.left + lineAlong);
            };
            startLine(0, true);
            for (size_t i = 0; i < chars.size(); ++i) {
                const uint16_t c = chars[i];
                // In single-line mode the break character is not special and goes on to the later
                // tests.
                if (!single && c == lineBreak) {
                    ++line;
                    pen.y += Fixed(lineStep);
                    startLine(i + 1, false);
                    continue;
                }
                if (c == 13 || c == 10) {
                    pen.x += widths[i];
                    if (const CGlyph* glyph = font->GetGlyph(c))
                        pen.y += Scaled(glyph->metrics[3], size16);
                    continue;
                }
                if (Skipped(c))
                    continue;
                if (!single &&
                    rule.Wraps(i, static_cast<int64_t>(pen.x) - Fixed(r.left + lineAlong),
                               scanned)) {
                    // Moves down only if the next line's top is still above the bottom edge. With
                    // bottom 50, ascent 11 and step 15, a baseline at 41 moves to 56, whose top is
                    // 45; from 47 the top would be 51, so the text continues on the same line and
                    // is clipped.
                    const int32_t nextBaseline = pen.y + Fixed(lineStep);
                    const bool down = static_cast<int64_t>(nextBaseline) - Fixed(a) <
                                      static_cast<int64_t>(r.bottom) << 16;
                    if (down)
                        pen.y = nextBaseline;
                    // The space that caused the break and those following it are consumed, so the
                    // new line starts, and is measured, at the next visible character.
                    if (c == 32) {
                        // The spaces where the line breaks are not drawn.
                        while (i + 1 < chars.size() && chars[i + 1] == 32)
                            ++i;
                        if (down)
                            startLine(i + 1, false);
                        continue;
                    }
                    // Character i opens the new line, so the pen must be realigned before it is
                    // drawn below.
                    if (down)
                        startLine(i, false);
                }
                font->DrawChar(*fPixelMap, c, size16, pen, colour, opacity, fBlendMode, &clip);
            }
            return;
        }
        // Clockwise text starts at the top with its lines counted from the right edge; the other
        // direction starts at the bottom with lines counted from the left.
        CFixedPoint pen = turn32 ? CFixedPoint(Fixed(r.right - offX), Fixed(r.top + lineAlong))
                                 : CFixedPoint(Fixed(r.left + offX), Fixed(r.bottom - lineAlong));
        for (size_t i = 0; i < chars.size(); ++i) {
            const uint16_t c = chars[i];
            if (!single && c == lineBreak) {
                ++line;
                // Turned text is not wrapped, so the widths collected per explicit line are enough
                // to align it; the test keeps the index in range.
                if (line < lineWidths.size())
                    lineAlong = LineOffset(alignment, height, lineWidths[line], lineAlong);
                // The next line lies to the left for clockwise text and to the right otherwise,
                // and the pen returns to that line's aligned start.
                pen.x += turn32 ? -Fixed(lineStep) : Fixed(lineStep);
                pen.y = turn32 ? Fixed(r.top + lineAlong) : Fixed(r.bottom - lineAlong);
                continue;
            }
            if (c == 13 || c == 10) {
                pen.y += Fixed(lineStep);
                pen.x = Fixed(r.left + offX);
                continue;
            }
            if (Skipped(c))
                continue;
            DrawTurnedChar(font, c, size16, pen, turn32, clip, colour);
        }
    });
}
