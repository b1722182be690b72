#include "KRPostscriptGraphicContext.h"

#include <cstring>

#include "KRException.h"
#include "KRGlobals.h"
#include "KRPrintManager.h"
#include "KRString.h"
#include "KRiostream.h"

namespace {

// Multiplied in single precision, so 32768 reads 0.500008 and 65535 reads 1.
constexpr float kChannelScale = 1.0f / 65535.0f;

constexpr const char* kSwatchColours[8][2] = {
    {"0 0 1 0 setcmykcolor ", "0 0 0.5 0 setcmykcolor "},
    {"0 1 1 0 setcmykcolor ", "0 0.5 0.5 0 setcmykcolor "},
    {"0 1 0 0 setcmykcolor ", "0 0.5 0 0 setcmykcolor "},
    {"1 1 0 0 setcmykcolor ", "0.5 0.5 0 0 setcmykcolor "},
    {"1 0 0 0 setcmykcolor ", "0.5 0 0 0 setcmykcolor "},
    {"1 0 1 0 setcmykcolor ", "0.5 0 0.5 0 setcmykcolor "},
    {"1 1 1 0 setcmykcolor ", "0.5 0.5 0.5 0 setcmykcolor "},
    {"0 0 0 1 setcmykcolor ", "0 0 0 0.5 setcmykcolor "},
};

// A 16-bit sample as 12 bits: 16384 is full intensity, and anything above it stays
// full rather than growing a fourth digit that would shift every later pixel.
uint32_t TwelveBits(uint16_t v)
{
    const uint32_t value = (static_cast<uint32_t>(v) >> 2) - (static_cast<uint32_t>(v) >> 14);
    return value > 0xFFF ? 0xFFF : value;
}

void PutHex3(char* at, uint32_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    at[0] = kDigits[(value >> 8) & 0xF];
    at[1] = kDigits[(value >> 4) & 0xF];
    at[2] = kDigits[value & 0xF];
}

} // namespace

TKRPostscriptGraphicContext::TKRPostscriptGraphicContext(TKRPrintManager* manager, int32_t,
                                                         int32_t paperHeight, uint16_t resolution,
                                                         uint8_t)
    : fPaperHeight(paperHeight)
{
    if (manager == nullptr)
        KR_THROW(KRErrBadParameter);
    manager->NewPostscriptStream(fStream);
    if (fStream == nullptr)
        KR_THROW(KRErrOutOfMemory);

    const float half = static_cast<float>(resolution) * 0.138f;
    const float radius = half * 0.85f;
    Text("%Begin Quelmar specific setup\n");
    Text("initclip 0 setgray 0.1 setlinewidth 0 setlinecap 1 setlinejoin\n");
    Text("40 dict begin /level2 systemdict /languagelevel known {languagelevel 2 ge} {false} "
         "ifelse def\n");
    Text("/level3 systemdict /languagelevel known {languagelevel 3 ge} {false} ifelse def\n");
    Text("/registrationmark { gsave translate newpath ");
    Real(half);
    Text(" 0 moveto ");
    Real(-half);
    Text(" 0 lineto\n0 ");
    Real(-half);
    Text(" moveto 0 ");
    Real(half);
    Text(" lineto 0 0 moveto 0 0 ");
    Real(radius);
    Text(" 0 360 arc closepath stroke grestore } def\n");
    Text("/Helvetica findfont 12 scalefont setfont\n");
    Text("%End Setup\n");
}

TKRPostscriptGraphicContext::~TKRPostscriptGraphicContext()
{
    Text("end grestore\n");
    delete fStream;
}

KRErr TKRPostscriptGraphicContext::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KRPostscriptContextInterfaceID)
        return TKRGraphicContext::QueryInterface(id, slot);
    if (slot == nullptr)
        return KRErrBadParameter;
    KRAssignCountedRef<TKRPostscriptGraphicContext>(
        static_cast<TKRCountedPtr<TKRPostscriptGraphicContext>*>(slot)->GetCell(), this);
    return 0;
}

void TKRPostscriptGraphicContext::Text(const char* text) { fStream->WriteCString(text); }

void TKRPostscriptGraphicContext::Integer(int32_t value) { fStream->WriteLong(value); }

void TKRPostscriptGraphicContext::Real(float value) { fStream->WriteFloat(value); }

void TKRPostscriptGraphicContext::Colour(const TKRColorRGB16& colour)
{
    Real(static_cast<float>(colour.red) * kChannelScale);
    Text(" ");
    Real(static_cast<float>(colour.green) * kChannelScale);
    Text(" ");
    Real(static_cast<float>(colour.blue) * kChannelScale);
}

void TKRPostscriptGraphicContext::EscapedText(const TKRString& text)
{
    const char* bytes = text.GetCString();
    if (bytes == nullptr)
        return;
    // Runs without a special byte go out whole.
    const char* run = bytes;
    for (const char* at = bytes; *at != '\0'; ++at) {
        if (*at != '\\' && *at != '(' && *at != ')')
            continue;
        fStream->Write(run, static_cast<int32_t>(at - run));
        fStream->Write("\\", 1);
        run = at;
    }
    fStream->Write(run, static_cast<int32_t>(std::strlen(run)));
}

void TKRPostscriptGraphicContext::SetOrigin(const TKRPoint& origin)
{
    Integer(origin.x);
    Text(" ");
    Integer(origin.y);
    Text(" translate\n");
}

void TKRPostscriptGraphicContext::SetPenColor(const TKRColorRGB16& colour)
{
    Colour(colour);
    Text(" setrgbcolor ");
}

void TKRPostscriptGraphicContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Text("gsave newpath ");
    MoveTo(x1, y1);
    LineTo(x2, y2);
    Text("closepath stroke grestore\n");
}

void TKRPostscriptGraphicContext::MoveBy(int32_t dx, int32_t dy)
{
    Integer(dx);
    Text(" ");
    Integer(dy);
    Text(" rmoveto\n");
}

void TKRPostscriptGraphicContext::MoveTo(int32_t x, int32_t y)
{
    Integer(x);
    Text(" ");
    Integer(y);
    Text(" moveto\n");
}

void TKRPostscriptGraphicContext::LineBy(int32_t dx, int32_t dy)
{
    Integer(dx);
    Text(" ");
    Integer(dy);
    Text(" rlineto\n");
}

void TKRPostscriptGraphicContext::LineTo(int32_t x, int32_t y)
{
    Integer(x);
    Text(" ");
    Integer(y);
    Text(" lineto\n");
}

void TKRPostscriptGraphicContext::FrameRect(const TKRRect& rect)
{
    Integer(rect.left);
    Text(" ");
    Integer(rect.top);
    Text(" ");
    Integer(rect.right - rect.left);
    Text(" ");
    Integer(rect.bottom - rect.top);
    Text(" rectstroke\n");
}

void TKRPostscriptGraphicContext::FillRectWithColor(const TKRRect& rect,
                                                    const TKRColorRGB16& colour)
{
    Colour(colour);
    Text(" setrgbcolor\n");
    Integer(rect.left);
    Text(" ");
    Integer(rect.top);
    Text(" ");
    Integer(rect.right - rect.left);
    Text(" ");
    Integer(rect.bottom - rect.top);
    Text(" rectfill\n");
}

// "gsave cx cy translate w h scale newpath 0 0 0.5 ": a unit circle over the rectangle.
void TKRPostscriptGraphicContext::UnitCircleAt(const TKRRect& rect)
{
    TKRPoint centre;
    rect.GetCenter(centre);
    Text("gsave ");
    Integer(centre.x);
    Text(" ");
    Integer(centre.y);
    Text(" translate ");
    Integer(rect.right - rect.left);
    Text(" ");
    Integer(rect.bottom - rect.top);
    Text(" scale newpath 0 0 0.5 ");
}

void TKRPostscriptGraphicContext::FrameOval(const TKRRect& rect)
{
    UnitCircleAt(rect);
    Text("0 360 arc closepath 0.01 setlinewidth stroke grestore\n");
}

void TKRPostscriptGraphicContext::FillOvalWithColor(const TKRRect& rect,
                                                    const TKRColorRGB16& colour)
{
    SetPenColor(colour);
    UnitCircleAt(rect);
    Text("0 360 arc closepath fill grestore\n");
}

void TKRPostscriptGraphicContext::ArcPieces(const TKRRect& rect, float start, float arc)
{
    UnitCircleAt(rect);
    Real(start * 360.0f);
    Text(" ");
    Real((start + arc) * 360.0f);
}

void TKRPostscriptGraphicContext::FrameArc(const TKRRect& rect, float start, float arc)
{
    ArcPieces(rect, start, arc);
    Text(" arc closepath stroke grestore\n");
}

void TKRPostscriptGraphicContext::FillArcWithColor(const TKRRect& rect, float start, float arc,
                                                   const TKRColorRGB16& colour)
{
    SetPenColor(colour);
    ArcPieces(rect, start, arc);
    Text(" arc closepath fill grestore\n");
}

void TKRPostscriptGraphicContext::DrawTextInRect(const TKRRect& rect, const TKRString& text,
                                                 uint32_t alignment, uint32_t flags)
{
    if (alignment != 2 && alignment != 4) {
        DrawTextAt(static_cast<float>(rect.left), static_cast<float>(rect.bottom), text, flags);
        return;
    }
    // The printer measures the text in its own current font.
    Text("gsave (");
    EscapedText(text);
    Text(") dup stringwidth pop ");
    if (alignment == 4) {
        Integer(rect.right);
        Text(" exch sub ");
    } else {
        TKRPoint middle;
        rect.GetTopCenter(middle);
        Integer(middle.x);
        Text(" exch 2 div sub ");
    }
    Real(static_cast<float>(rect.bottom));
    Text(" moveto 1 -1 scale show grestore\n");
}

void TKRPostscriptGraphicContext::SetTextStyle(const TKRTextStyle& style)
{
    Text("currentfont ");
    Real(static_cast<float>(style.GetSize()) / 10.0f);
    Text(" scalefont setfont\n");
}

void TKRPostscriptGraphicContext::DrawTextAt(float x, float y, const TKRString& text, uint32_t)
{
    Text("gsave ");
    Real(x);
    Text(" ");
    Real(y);
    Text(" moveto 1 -1 scale\n(");
    EscapedText(text);
    Text(") show grestore\n");
}

void TKRPostscriptGraphicContext::ReservedAfterTextBounds(uint32_t) {}

void TKRPostscriptGraphicContext::SetGray(float level)
{
    Real(level);
    Text(" setgray ");
}

void TKRPostscriptGraphicContext::DrawRegistrationMark(float x, float y)
{
    Real(x);
    Text(" ");
    Real(y);
    Text(" registrationmark\n");
}

void TKRPostscriptGraphicContext::DrawColorSwatches(const TKRRect& rect, int32_t gap, int32_t size)
{
    const int32_t side = size * 15 / 16;
    Text("1 dict begin /swatch\n{gsave newpath moveto ");
    Integer(side);
    Text(" 0 rlineto 0 ");
    Integer(side);
    Text(" rlineto ");
    Integer(-side);
    Text(" 0 rlineto closepath fill stroke grestore} def\n");

    TKRPoint bottomMiddle;
    rect.GetBottomCenter(bottomMiddle);
    const int32_t rowLeft = static_cast<int32_t>(bottomMiddle.x - size * 5.5);
    const int32_t rowTop = rect.bottom + gap;
    for (int16_t i = 0; i <= 10; ++i) {
        fStream->WriteShort(i);
        Text(" 10 div setgray ");
        Integer(rowLeft + i * size);
        Text(" ");
        Integer(rowTop);
        Text(" swatch\n");
    }

    Text("systemdict /setcmykcolor known {");
    TKRPoint leftMiddle;
    rect.GetLeftCenter(leftMiddle);
    const int32_t columnLeft = rect.left - gap - size;
    const int32_t columnTop = static_cast<int32_t>(leftMiddle.y - size * 5.5);
    for (int16_t i = 0; i <= 10; ++i) {
        fStream->WriteShort(i);
        Text(" 10 div dup dup 0 setcmykcolor ");
        Integer(columnLeft);
        Text(" ");
        Integer(columnTop + i * size);
        Text(" swatch\n");
    }

    const int32_t colourLeft = rect.right + gap;
    const int32_t colourTop = leftMiddle.y - 4 * size;
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 2; ++column) {
            Text(kSwatchColours[row][column]);
            Integer(colourLeft + column * size);
            Text(" ");
            Integer(colourTop + row * size);
            Text(" swatch\n");
        }
    }
    Text("} if\n");
    Text("end %% swatch dictionary\n");
}

void TKRPostscriptGraphicContext::BeginImage(const TKRRect& source, const TKRRect& destination,
                                             bool flip, bool cmyk)
{
    const int32_t width = source.right - source.left;
    const int32_t height = source.bottom - source.top;
    Text("gsave\n");
    Integer(destination.left);
    Text(" ");
    Integer(destination.top);
    Text(cmyk ? " translate " : " translate\n");
    Integer(destination.right - destination.left);
    Text(" ");
    Integer(destination.bottom - destination.top);
    Text(cmyk ? " scale " : " scale\n");
    Text(cmyk ? "level2 { /DeviceCMYK setcolorspace } if\n"
              : "level2 { /DeviceRGB setcolorspace } if\n");
    Text("/picstr1 ");
    Integer(width * (cmyk ? 4 : 3));
    Text(" string def\n");
    Text("/readdata {currentfile exch readhexstring pop} def\n");
    Text("/image2 level2 {/image load def} {{begin Width Height BitsPerComponent ImageMatrix "
         "/DataSource load image end} def} ifelse\n");
    Text("/beginimage { image2 } def\n");
    Text("12 dict begin\n");
    Text("/ImageType 1 def\n/Width ");
    Integer(width);
    Text(" def\n");
    Text("/Height ");
    Integer(height);
    Text(" def\n");
    Text("/ImageMatrix [ ");
    Integer(width);
    Text(" 0 0 ");
    Integer(flip ? height : -height);
    Text(" 0 ");
    Integer(flip ? 0 : height);
    Text(" ] def\n");
    Text(cmyk ? " /BitsPerComponent 12 def\n/Decode [0 1 0 1 0 1 0 1] def\n"
              : "/BitsPerComponent 12 def\n/Decode [0 1 0 1 0 1] def\n");
    Text("/DataSource {picstr1 readdata} def\ncurrentdict end beginimage\n");
}

void TKRPostscriptGraphicContext::BeginImageRGB(const TKRRect& source, const TKRRect& destination,
                                                bool flip)
{
    BeginImage(source, destination, flip, false);
}

void TKRPostscriptGraphicContext::BeginImageCMYK(const TKRRect& source, const TKRRect& destination,
                                                 bool flip)
{
    BeginImage(source, destination, flip, true);
}

void TKRPostscriptGraphicContext::WriteImageData(const KRSamplePlane* const* planes,
                                                 int32_t planeCount, const TKRRect& rect)
{
    // Counted in 32 bits: wide images must not wrap a counter and read outside.
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    const int32_t pixelDigits = 3 * planeCount;
    const int32_t lineDigits = planeCount == 4 ? 72 : 63; // 6 or 7 pixels a line
    // A row ends on a whole byte; an RGB row of odd width needs one more digit.
    const bool padRow = (width > 0 && (width * pixelDigits) % 2 != 0);
    // A pixel outside a plane's samples (a negative column, one past the row, a row past
    // the last) is read as 0, as the padding is: the header still counts it.
    auto sampleAt = [](const KRSamplePlane& plane, int64_t y, int64_t x) -> uint16_t {
        const int64_t rowSamples = (static_cast<int64_t>(plane.rowBytes) + 1) / 2;
        if (!plane.samples || x < 0 || x >= rowSamples)
            return 0;
        const int64_t at = y * rowSamples + x;
        return at < static_cast<int64_t>(plane.sampleCount) ? plane.samples[at] : 0;
    };

    int64_t written = 0; // digits, pads included
    int32_t sinceBreak = 0;
    char pixel[12];
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = rect.left; x < rect.right; ++x) {
            for (int32_t p = 0; p < planeCount; ++p)
                PutHex3(pixel + 3 * p, TwelveBits(sampleAt(*planes[p], y, x)));
            fStream->Write(pixel, pixelDigits);
            written += pixelDigits;
            sinceBreak += pixelDigits;
            if (sinceBreak == lineDigits) {
                Text("\n");
                sinceBreak = 0;
            }
        }
        if (padRow) {
            Text("0");
            ++written;
        }
    }
    // The header reads whole strings of 2 x planeCount x width digits; completing the
    // last one keeps the printer from taking the trailer as data.
    const int64_t stringDigits = 2 * planeCount * width;
    if (stringDigits > 0 && written % stringDigits != 0) {
        static const char kZeros[] =
            "0000000000000000000000000000000000000000000000000000000000000000";
        for (int64_t left = stringDigits - written % stringDigits; left > 0;) {
            const int32_t piece = left < 64 ? static_cast<int32_t>(left) : 64;
            fStream->Write(kZeros, piece);
            left -= piece;
        }
    }
    Text("\n");
}

void TKRPostscriptGraphicContext::WriteImageDataRGB(const KRSamplePlane* const* planes,
                                                    const TKRRect& rect)
{
    WriteImageData(planes, 3, rect);
}

void TKRPostscriptGraphicContext::WriteImageDataCMYK(const KRSamplePlane* const* planes,
                                                     const TKRRect& rect)
{
    WriteImageData(planes, 4, rect);
}

void TKRPostscriptGraphicContext::EndImage() { Text("\ngrestore\n"); }

void KRNewPostscriptGraphicContext(TKRCountedPtr<IKRGraphicContext>* context,
                                   TKRPrintManager* manager, int32_t pageLeft, int32_t paperHeight,
                                   uint16_t resolution, uint8_t flag)
{
    if (context == nullptr)
        return;
    TKRCountedPtrOut<IKRGraphicContext> out(context);
    out.AdoptNew(new TKRPostscriptGraphicContext(manager, pageLeft, paperHeight, resolution, flag));
}
