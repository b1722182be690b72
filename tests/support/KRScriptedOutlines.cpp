/*
 * Feeds scripted glyphs to a font's outline routines through the hook set by
 * KRSetGlyphOutlineReader. The reader looks a character up in g_glyphs, scales its contours from
 * ems to the font's size and walks them through the move, line and close routines. Glyphs, answer
 * and counts are file-level, so one script at a time is in force, and each constructor starts them
 * afresh.
 */
#include "KRScriptedOutlines.h"

#include "KRDynamicString.h"

namespace {

std::map<uint16_t, KRScriptedGlyph> g_glyphs;
int32_t g_scriptedOutlinesAnswer = 0;
int g_reads = 0;
std::set<std::string> g_families;

int32_t ScriptedReader(uint16_t character, TKRFont& font, const KRGlyphOutlineProcs& procs,
                       float* advance, void* data)
{
    ++g_reads;
    g_families.insert(font.GetNameText().GetCString());
    // A scripted failure comes after the counting, but before any routine is called or the advance
    // is written.
    if (g_scriptedOutlinesAnswer != 0)
        return g_scriptedOutlinesAnswer;
    const auto found = g_glyphs.find(character);
    // An unknown character succeeds with nothing drawn and leaves the advance as the caller set
    // it.
    if (found == g_glyphs.end())
        return 0;
    const KRScriptedGlyph& glyph = found->second;
    const float size = font.GetSize();
    // At size 12 a coordinate of 0.5 em becomes 6.
    auto at = [size](const TKRFloatPoint& p) { return TKRFloatPoint(p.x * size, p.y * size); };
    for (size_t c = 0; c < glyph.contours.size(); ++c) {
        const std::vector<TKRFloatPoint>& points = glyph.contours[c];
        if (points.empty())
            continue;
        procs.move(at(points[0]), 0, data);
        for (size_t i = 1; i < points.size(); ++i)
            procs.line(at(points[i]), data);
        // Leaves out both the line back to the start and the close. An empty last contour is
        // skipped earlier, so the one before it is then closed as usual.
        if (glyph.leaveLastOpen && c + 1 == glyph.contours.size())
            break;
        procs.line(at(points[0]), data);
        procs.close(data);
    }
    if (advance) {
        // The first element is not written.
        advance[1] = glyph.advance * size;
        advance[2] = 0.0f;
    }
    return 0;
}

} // namespace

KRScriptedGlyph KRScriptedGlyph::Square(float x, float y, float s, float advance)
{
    KRScriptedGlyph g;
    g.contours.push_back({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
    g.advance = advance;
    return g;
}

KRScriptedOutlines::KRScriptedOutlines(std::map<uint16_t, KRScriptedGlyph> glyphs)
{
    g_glyphs = std::move(glyphs);
    g_scriptedOutlinesAnswer = 0;
    g_reads = 0;
    g_families.clear();
    fBefore = KRSetGlyphOutlineReader(ScriptedReader);
}

KRScriptedOutlines::~KRScriptedOutlines()
{
    KRSetGlyphOutlineReader(fBefore);
    g_glyphs.clear();
}

void KRScriptedOutlines::Set(uint16_t code, const KRScriptedGlyph& glyph)
{
    g_glyphs[code] = glyph;
}

void KRScriptedOutlines::SetAnswer(int32_t answer) { g_scriptedOutlinesAnswer = answer; }

int KRScriptedOutlines::GetReadCount() const { return g_reads; }

const std::set<std::string>& KRScriptedOutlines::GetFamilies() const { return g_families; }
