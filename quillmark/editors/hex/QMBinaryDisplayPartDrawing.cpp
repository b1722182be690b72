// Drawing the display: only the lines that meet the update rectangle, each from one
// short text.
#include "editors/hex/QMBinaryDisplayPart.h"

#include "KRTranscoder.h"
#include "core/KFResponder.h"

namespace {

// Paints the lines of the block that meet the update rectangle. DrawContent clears the area,
// measures the font on the first drawing, finds the first line from the rectangle's top and steps
// down until the rectangle or the data ends. For each line LineText turns the bytes into digits or
// characters, and the highlight, the text and the caret or frame are laid over one another in that
// order. LineText needs a block, so DrawContent returns before reaching it when there is none.
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);
// The alignments of the numbers and of the lines' texts.
constexpr uint32_t kAlignRight = 4;
constexpr uint32_t kAlignLeft = 1;

const char kHexDigits[] = "0123456789ABCDEF";

// What the character lines show of a byte: itself from the blank to 0xD9, a dot for
// every other byte.
constexpr uint8_t kFirstShownByte = 0x20;
constexpr uint8_t kLastShownByte = 0xD9;

} // namespace

// The text is built in a fixed array, so count must stay within 102 bytes in hexadecimal mode and
// 255 in character mode, and first + count within the data. Only character lines use roman; it may
// be null for hexadecimal ones.
void TQMBinaryDisplayPart::LineText(uint32_t first, uint32_t count, TKRString& out,
                                    ITranscoder* roman) const
{
    out.SetLength(0);
    const uint8_t* bytes = fData->bytes + first;
    if (fMode == QMBinaryModeHex) {
        char text[3 * QMBinaryMostHexBytes];
        uint32_t at = 0;
        for (uint32_t i = 0; i < count; ++i) {
            text[at++] = kHexDigits[bytes[i] >> 4];
            text[at++] = kHexDigits[bytes[i] & 0xF];
            // A blank follows each second byte unless it ends the line: 4F 0A 1B becomes "4F0A
            // 1B".
            if (i % 2 == 1 && i + 1 < count)
                text[at++] = ' ';
        }
        out.SetText(text, at);
        return;
    }
    char text[QMBinaryMostTextBytes];
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        text[i] = byte < kFirstShownByte || byte > kLastShownByte ? '.' : static_cast<char>(byte);
    }
    out.SetEncodedText(text, count, roman);
}

void TQMBinaryDisplayPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRRect local;
    GetLocalBounds(local);
    context->FillRectWithColor(update, kWhite);
    if (fMode == QMBinaryModeHex)
        context->DrawLine(QMBinaryRuleX, local.top, QMBinaryRuleX, local.bottom);
    if (!fData)
        return;
    const bool focused = KFGetFirstResponderPtr() == AsResponder();
    context->SetTextStyle(fStyle);
    // The style must be set by now, because Measure reads the character width and line height from
    // this context. The divisions by fLineHeight below depend on it.
    if (fBytesPerLine == 0)
        Measure(context);

    TKRRect line = local;
    // Starts at the top of the line the update cuts into: with a line height of 12 and update.top
    // 30, line.top is 24 and number 2.
    if (update.top > line.top)
        line.top = update.top - (update.top % fLineHeight);
    line.bottom = line.top + fLineHeight;
    uint32_t number = static_cast<uint32_t>(line.top / fLineHeight);
    // Multiplied in 64 bits, so that a far line number cannot wrap round to an offset inside the
    // data.
    uint64_t first = uint64_t(number) * fBytesPerLine;
    // Mac OS Roman is what the resources' texts are written in.
    TKRCountedPtr<ITranscoder> roman;
    if (fMode != QMBinaryModeHex)
        KRNewMacTranscoder(&roman);
    // 255 characters of up to three bytes each.
    TKRString1023 text;
    while (line.Intersects(update) && first < fData->length) {
        const uint32_t start = static_cast<uint32_t>(first);
        const uint32_t count =
            fData->length - start < fBytesPerLine ? fData->length - start : fBytesPerLine;
        const int32_t textLeft = line.left + TextLeft();
        if (fMode == QMBinaryModeHex) {
            TKRString15 shown;
            shown.SetInteger(static_cast<int32_t>(number + 1));
            context->DrawTextInRect(
                TKRRect(line.left, line.top, line.left + QMBinaryNumberWidth, line.bottom), shown,
                kAlignRight, 0);
        }
        LineText(start, count, text, roman);

        bool marked = false;
        TKRRect mark(0, 0, 0, 0);
        if (fSelStart <= uint64_t(start) + count && fSelEnd >= start) {
            marked = true;
            mark = TKRRect(textLeft, line.top, line.right, line.bottom);
            // A side is moved in only where the selection begins or ends within this line. With 16
            // bytes a line and a selection of 20 to 40, the line at 16 is marked from its byte 4
            // to the right edge, the line at 32 from its left edge to byte 8.
            if (fSelStart > start)
                mark.left = textLeft + OffsetToX(fSelStart - start);
            if (fSelEnd < uint64_t(start) + count)
                mark.right = textLeft + OffsetToX(fSelEnd - start);
        }
        const bool caret = marked && fSelStart == fSelEnd;
        // Filled before the text is drawn, since afterwards it would cover the characters.
        if (marked && !caret && focused)
            context->FillRectWithColor(mark, fHighlight);
        context->DrawTextInRect(TKRRect(textLeft, line.top, line.right, line.bottom), text,
                                kAlignLeft, 0);
        if (caret && focused && fCaretVisible)
            context->DrawLine(mark.left, line.top, mark.left, line.bottom);
        if (marked && !caret && !focused) {
            // Without the focus the selection is only framed. The colours are read first and put
            // back, so that the highlight does not stay behind as the pen.
            TKRColorRGB16 fill, back, pen;
            context->GetFillColor(fill);
            context->GetBackColor(back);
            context->GetPenColor(pen);
            context->SetPenColor(fHighlight);
            context->FrameRect(mark);
            context->SetFillColor(fill);
            context->SetBackColor(back);
            context->SetPenColor(pen);
        }
        // Only the last line can be short; a full last line ends the loop through the test of
        // first instead.
        if (count < fBytesPerLine)
            break;
        line.top += fLineHeight;
        line.bottom += fLineHeight;
        ++number;
        first += fBytesPerLine;
    }
}
