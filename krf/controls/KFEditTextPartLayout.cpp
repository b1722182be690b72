// The line table, the geometry of lines, characters and the caret, the fit to the text
// and the bounds of a part that fills its parent.
#include "KRString.h"
#include "controls/KFEditTextPart.h"

namespace {

// GetCaretPoints puts the caret one pixel left of the text, so this inset also keeps it inside the
// bounds at the start of a left-aligned line.
constexpr int32_t kSideInset = 2;
constexpr int32_t kTopInset = 2;
// The fitted size holds the text and a 2-pixel margin all round.
constexpr int32_t kFitMargin = 4;
// Marks a width not yet measured. Zero will not do, because an empty line really is 0 wide.
constexpr int32_t kUnmeasured = -1;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

} // namespace

// ---- the line table

void TKFEditTextPart::BreakLines(uint32_t firstLine)
{
    // Line numbers count from 1. Lines before firstLine are kept; that line and all after it are
    // dropped and found again. An empty table is built from the start of the text.
    const uint32_t length = fText.GetCharCount();
    uint32_t p = 0;
    if (fLines.GetCount() > 0) {
        if (firstLine < 1)
            firstLine = 1;
        if (firstLine > fLines.GetCount())
            firstLine = fLines.GetCount();
        // The start is read before its entry is removed.
        p = fLines[firstLine - 1].start;
        fLines.RemoveElements(firstLine - 1, fLines.GetCount() - (firstLine - 1));
        // A line that began past the end of a shorter text: the whole text again.
        if (p > length) {
            fLines.RemoveElements(0, fLines.GetCount());
            p = 0;
        }
    }
    // One pass over the bytes: the line break is a single byte, and every lead byte
    // starts one character.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fText.GetCString());
    const uint32_t byteLength = fText.GetByteLength();
    uint32_t at = KRUTF8CharOffset(fText.GetCString(), static_cast<int32_t>(p));
    uint32_t index = p;
    for (;;) {
        uint32_t end = length;
        bool found = false;
        for (uint32_t b = at, i = index; b < byteLength; ++b) {
            if (!KRIsUTF8LeadByte(bytes[b]))
                continue;
            if (bytes[b] == KFEditTextLineBreak) {
                end = i;
                at = b + 1;
                found = true;
                break;
            }
            ++i;
        }
        // A line's end leaves out its line break. Even an empty text gets one line, 0 to 0, so the
        // table is never empty after a full pass.
        if (!fLines.Append(TKFEditTextLine{p, end, kUnmeasured}))
            KRThrow(KRErrOutOfMemory, KFEditTextPartSourcePath, __LINE__);
        if (!found || end == length)
            return;
        // The next line begins behind the break, so no index belongs to two lines. A break at the
        // end of the text adds an empty last line.
        p = end + 1;
        index = p;
    }
}

uint32_t TKFEditTextPart::FindLine(uint32_t index, uint32_t& start, uint32_t& end)
{
    const uint32_t length = fText.GetCharCount();
    if (index > length)
        index = length;
    const uint32_t count = fLines.GetCount();
    // Before any layout the answer is an empty first line, although the table has no such entry.
    if (count == 0) {
        start = end = 0;
        return 1;
    }
    uint32_t line = count;
    // The search starts from the nearer end, which shortens it for typing at the bottom of a long
    // text. If no line matches, the last one stands.
    if (index <= length / 2) {
        for (uint32_t i = 0; i < count; ++i)
            if (fLines[i].start <= index && index <= fLines[i].end) {
                line = i + 1;
                break;
            }
    } else {
        for (uint32_t i = count; i > 0; --i)
            if (fLines[i - 1].start <= index && index <= fLines[i - 1].end) {
                line = i;
                break;
            }
    }
    start = fLines[line - 1].start;
    end = fLines[line - 1].end;
    return line;
}

bool TKFEditTextPart::GetLineRange(uint32_t line, uint32_t& start, uint32_t& end)
{
    // Out-of-range numbers leave start and end untouched; MovePage relies on that for its default
    // index.
    if (line < 1 || line > fLines.GetCount())
        return false;
    start = fLines[line - 1].start;
    end = fLines[line - 1].end;
    return true;
}

void TKFEditTextPart::SpliceText(uint32_t position, uint32_t removedCount,
                                 const TKRString& inserted)
{
    // The line is looked up in the old table, before the text changes. The edit cannot move that
    // line's start, so breaking can resume there.
    uint32_t lineStart = 0, lineEnd = 0;
    const uint32_t line = FindLine(position, lineStart, lineEnd);
    // The lines after the edit keep their text, only moved: their widths stay known.
    TKRArray<TKFEditTextLine> after;
    // Copied because BreakLines drops these entries, and with them their measured widths.
    for (uint32_t i = line - 1; i < fLines.GetCount(); ++i)
        if (!after.Append(fLines[i]))
            KRThrow(KRErrOutOfMemory, KFEditTextPartSourcePath, __LINE__);
    // Deletion comes first, so the same position serves for the insertion.
    if (removedCount > 0)
        fText.Delete(static_cast<int32_t>(position), static_cast<int32_t>(removedCount));
    if (!inserted.IsEmpty())
        fText.Insert(inserted, static_cast<int32_t>(position));
    BreakLines(line);
    const int64_t shift = static_cast<int64_t>(inserted.GetCharCount()) - removedCount;
    const uint32_t oldEditEnd = position + removedCount;
    const uint32_t newEditEnd = position + inserted.GetCharCount();
    uint32_t k = 0;
    for (uint32_t i = line - 1; i < fLines.GetCount(); ++i) {
        TKFEditTextLine& entry = fLines[i];
        // Lines that begin before the end of the insertion contain new text and must be measured
        // again.
        if (entry.start < newEditEnd)
            continue;
        const int64_t oldStart = entry.start - shift;
        // Both lists rise by start, so k never has to go back.
        while (k < after.GetCount() && after[k].start < oldStart)
            ++k;
        if (k == after.GetCount())
            break;
        const TKFEditTextLine& old = after[k];
        // The width is reused only if both ends match and the old line began behind the removed
        // part. The tail of a split line has no old line with its start and stays unmeasured.
        if (old.start == oldStart && old.start >= oldEditEnd && old.end == entry.end - shift)
            entry.width = old.width;
    }
    FitToText();
}

// ---- measuring

void TKFEditTextPart::GetTextRange(uint32_t from, uint32_t to, TKRString& out) const
{
    if (to <= from) {
        out.SetText("", 0);
        return;
    }
    const char* text = fText.GetCString();
    // A text of single-byte characters needs no walk to find its offsets.
    const bool plain = fText.GetByteLength() == fText.GetCharCount();
    // Positions are characters but SetText wants bytes, so both ends are converted.
    const uint32_t first = plain ? from : KRUTF8CharOffset(text, static_cast<int32_t>(from));
    const uint32_t last = plain ? to : KRUTF8CharOffset(text, static_cast<int32_t>(to));
    out.SetText(text + first, last - first);
}

int32_t TKFEditTextPart::MeasureRange(IKRGraphicContext* context, uint32_t from, uint32_t to)
{
    if (to <= from)
        return 0;
    TKRDynamicString run;
    GetTextRange(from, to, run);
    return static_cast<int32_t>(context->GetTextWidthWithStyle(run, GetPartInfo().textStyle));
}

int32_t TKFEditTextPart::MeasureLine(IKRGraphicContext* context, uint32_t line)
{
    // The line must be in the table, as there is no check here. The width is measured once and
    // then kept in the entry until BreakLines replaces it.
    TKFEditTextLine& entry = fLines[line - 1];
    if (entry.width == kUnmeasured)
        entry.width = MeasureRange(context, entry.start, entry.end);
    return entry.width;
}

int32_t TKFEditTextPart::GetLineHeight(IKRGraphicContext* context)
{
    TKRFontInfo info;
    context->GetFontInfoWithStyle(GetPartInfo().textStyle, info);
    // Two pixels are added to the font's own height. LineAtV, MovePage and GetCharIndexAtPoint
    // divide by this result, so it must not be 0.
    return info.ascent + info.descent + info.leading + 2;
}

// ---- lines and points

bool TKFEditTextPart::GetLineRect(IKRGraphicContext* context, TKRRect& rect, uint32_t line,
                                  uint32_t& start, uint32_t& end, bool useGiven, bool run)
{
    // Works in three ways. With run set, start and end pick part of the line and are cut to fit
    // it. With only useGiven set, they are taken as the line's range without a look at the table.
    // With neither, the whole line is measured and its range is returned in them. False means
    // there is no such line.
    TKRRect bounds;
    GetLocalBounds(bounds);
    rect = bounds;
    rect.left += kSideInset;
    rect.right -= kSideInset;
    const int32_t height = GetLineHeight(context);
    const uint32_t justification = fInfo.justification;
    if (fText.IsEmpty()) {
        // An empty text has just one line, one pixel wide, placed where the first character would
        // go, so that the caret has a place.
        if (line != 1)
            return false;
        start = end = 0;
        if (fMultiLine) {
            rect.top = bounds.top + kTopInset;
        } else {
            rect.top = bounds.top + (Height(bounds) / 2 - height / 2);
            if (rect.top < bounds.top)
                rect.top = bounds.top;
        }
        rect.bottom = rect.top + height;
        if (justification == KFEditTextJustifyCenter)
            rect.left = (rect.left + rect.right) / 2;
        else if (justification == KFEditTextJustifyRight)
            rect.left = rect.right - 1;
        rect.right = rect.left + 1;
        return true;
    }
    uint32_t lineStart = 0, lineEnd = 0;
    uint32_t runStart = 0, runEnd = 0;
    const bool given = useGiven && !run;
    if (given) {
        lineStart = runStart = start;
        lineEnd = runEnd = end;
    } else {
        if (!GetLineRange(line, lineStart, lineEnd))
            return false;
        runStart = run ? start : lineStart;
        runEnd = run ? end : lineEnd;
        if (runStart < lineStart)
            runStart = lineStart;
        // One past the line's end is allowed, so a run may include the line break; its width is
        // taken off again below.
        if (runEnd > lineEnd + 1)
            runEnd = lineEnd + 1;
        if (runEnd < runStart)
            runEnd = runStart;
        if (!run) {
            start = lineStart;
            end = lineEnd;
        }
    }
    if (fMultiLine)
        rect.top = bounds.top + kTopInset + static_cast<int32_t>(line - 1) * height;
    else
        rect.top = bounds.top + (Height(bounds) / 2 - height / 2);
    rect.bottom = rect.top + height;
    // A line break ending the run takes no room.
    if (runEnd > runStart &&
        fText.GetCharAt(static_cast<int32_t>(runEnd - 1)) == KFEditTextLineBreak)
        --runEnd;
    // Only a whole line from the table may use the stored width; given ranges and partial runs are
    // measured afresh.
    const bool wholeLine = !given && runStart == lineStart && runEnd == lineEnd;
    const int32_t runWidth =
        wholeLine ? MeasureLine(context, line) : MeasureRange(context, runStart, runEnd);
    switch (justification) {
    case KFEditTextJustifyCenter: {
        // Centring goes by the whole line, even for a run. In a width of 100 a line of 40 starts
        // at 30, and a run that begins 10 into it starts at 40.
        const int32_t lineWidth = run && !wholeLine ? MeasureLine(context, line) : runWidth;
        rect.left += (Width(rect) - lineWidth) / 2;
        if (run)
            rect.left += MeasureRange(context, lineStart, runStart);
        rect.right = rect.left + runWidth;
        break;
    }
    case KFEditTextJustifyRight:
        // Right-aligned lines are placed from the right, so the text behind the run is what moves
        // it left.
        if (run)
            rect.right -= MeasureRange(context, runEnd, lineEnd);
        rect.left = rect.right - runWidth;
        break;
    default:
        if (run)
            rect.left += MeasureRange(context, lineStart, runStart);
        rect.right = rect.left + runWidth;
        break;
    }
    return true;
}

uint32_t TKFEditTextPart::LineAtV(IKRGraphicContext* context, int32_t v)
{
    if (!fMultiLine)
        return 1;
    TKRRect bounds;
    GetLocalBounds(bounds);
    const int32_t top = bounds.top + kTopInset;
    if (v < top)
        return 1;
    // Whole line heights below the inset: with lines of 14, an offset of 30 gives 30 / 14 + 1 = 3.
    // Below the last line the last one is returned.
    const uint32_t line = static_cast<uint32_t>((v - top) / GetLineHeight(context)) + 1;
    return line > fLines.GetCount() ? fLines.GetCount() : line;
}

uint32_t TKFEditTextPart::GetCharIndexAtPoint(IKRGraphicContext* context, const TKRPoint& point)
{
    const uint32_t length = fText.GetCharCount();
    TKRRect bounds;
    GetLocalBounds(bounds);
    uint32_t line = 1;
    if (fMultiLine) {
        const int32_t top = bounds.top + kTopInset;
        // Points above the first line go to the start of the text and points below the part to its
        // end, whatever their x.
        if (point.y < top)
            return 0;
        if (point.y >= bounds.bottom)
            return length;
        line = static_cast<uint32_t>((point.y - top) / GetLineHeight(context)) + 1;
    }
    TKRRect rect;
    uint32_t start = 0, end = 0;
    // A point inside the part but below the last line finds no line and also gives the end of the
    // text.
    if (!GetLineRect(context, rect, line, start, end, false, false))
        return length;
    if (point.x < rect.left)
        return start;
    if (point.x >= rect.right)
        return end;
    TKRDynamicString text;
    GetTextRange(start, end, text);
    const int32_t at = context->GetCharIndexAtOffsetWithStyle(point.x - rect.left + 1, text,
                                                              GetPartInfo().textStyle);
    // The offset found counts from the line's start. A negative answer becomes 0, and the result
    // never passes the line's end.
    const uint32_t index = start + static_cast<uint32_t>(at < 0 ? 0 : at);
    return index > end ? end : index;
}

void TKFEditTextPart::GetCaretPoints(IKRGraphicContext* context, TKRPoint& bottom, TKRPoint& top)
{
    uint32_t start = 0, end = 0;
    const uint32_t line = FindLine(fCaret, start, end);
    TKRRect rect;
    GetLineRect(context, rect, line, start, end, false, false);
    int32_t h = rect.left - 1;
    if (fCaret > start) {
        TKRDynamicString before;
        GetTextRange(start, fCaret, before);
        const float width = context->GetTextWidthWithStyleF(before, GetPartInfo().textStyle);
        // Adding 0.99 before the cut to a whole number rounds a fraction up: a base of 1 and a
        // width of 12.3 give 14.29, so 14, while a width of exactly 12 gives 13.
        h = static_cast<int32_t>(static_cast<float>(rect.left - 1) + width + 0.99f);
    }
    bottom = TKRPoint(h, rect.bottom - 1);
    top = TKRPoint(h, rect.top);
}

void TKFEditTextPart::GetCharPoint(IKRGraphicContext* context, uint32_t index, TKRPoint& point)
{
    uint32_t start = 0, end = 0;
    const uint32_t line = FindLine(index, start, end);
    TKRRect rect;
    // The run reaches from the line's start to the index, so its right edge is the point wanted
    // under every justification.
    uint32_t runStart = start, runEnd = index < start ? start : index;
    GetLineRect(context, rect, line, runStart, runEnd, false, true);
    point = TKRPoint(rect.right, (rect.top + rect.bottom) / 2);
}

void TKFEditTextPart::DrawCaret(IKRGraphicContext* context, const TKRColorRGB16& colour)
{
    TKRPoint bottom, top;
    GetCaretPoints(context, bottom, top);
    context->SetPenColor(colour);
    context->DrawLine(bottom.x, bottom.y, top.x, top.y);
}

// ---- sizing

void TKFEditTextPart::FitToText()
{
    // Runs after every splice, but only a part that fills its parent takes its size from the text.
    fLaidOut = 1;
    if (!fFillParent)
        return;
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    // Without a context nothing can be measured, so the mark set above is taken back.
    if (!context) {
        fLaidOut = 0;
        return;
    }
    const uint32_t count = fLines.GetCount();
    int32_t widest = 0;
    // Only lines without a stored width are really measured, so after a small edit in a long text
    // this loop stays cheap.
    for (uint32_t line = 1; line <= count; ++line) {
        const int32_t width = MeasureLine(context, line);
        if (width > widest)
            widest = width;
    }
    uint32_t lines = count;
    const uint32_t length = fText.GetCharCount();
    if (length > 0 && fText.GetCharAt(static_cast<int32_t>(length - 1)) == KFEditTextLineBreak)
        ++lines;
    const int32_t width = widest + kFitMargin;
    const int32_t height = static_cast<int32_t>(lines) * GetLineHeight(context) + kFitMargin;
    // An unchanged fit stops here, which spares a resize on every key.
    if (width == fMinWidth && height == fMinHeight)
        return;
    // Stored before the size is set, because SetBounds uses both as lower limits.
    fMinWidth = width;
    fMinHeight = height;
    SetSize(TKRPoint(width, height), true, true);
}

// A part that fills its parent keeps the given corner and takes the parent's size, then grows
// where its text needs more. A parent of 200 by 100 and a minimum of 240 by 46 give 240 by 100.
void TKFEditTextPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect r = bounds;
    if (fFillParent)
        if (TKFLeafPart* parent = GetParentLeafPtr()) {
            TKRRect area;
            parent->GetLocalBounds(area);
            r.right = r.left + Width(area);
            r.bottom = r.top + Height(area);
        }
    // Applied last, so that neither the caller nor the parent can make the part smaller than its
    // minimum; the right and bottom edges move, the corner stays.
    if (Width(r) < fMinWidth)
        r.right = r.left + fMinWidth;
    if (Height(r) < fMinHeight)
        r.bottom = r.top + fMinHeight;
    // The leaf part invalidates the uncovered strips itself when the corner stays.
    TKFLeafPart::SetBounds(r, invalidate, notify);
}
