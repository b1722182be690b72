#include "KRPostscriptGraphicContext.h"

#include <cmath>
#include <cstdio>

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

// Printers of language level 1 have no Latin-1 encoding: the setup makes one from the
// standard encoding's ASCII half (with the minus sign at 45) and these upper 128 names.
constexpr const char* kLatin1Upper =
    "/.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef\n"
    "/.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef /.notdef\n"
    "/dotlessi /grave /acute /circumflex /tilde /macron /breve /dotaccent\n"
    "/dieresis /.notdef /ring /cedilla /.notdef /hungarumlaut /ogonek /caron\n"
    "/space /exclamdown /cent /sterling /currency /yen /brokenbar /section\n"
    "/dieresis /copyright /ordfeminine /guillemotleft /logicalnot /hyphen /registered /macron\n"
    "/degree /plusminus /twosuperior /threesuperior /acute /mu /paragraph /periodcentered\n"
    "/cedilla /onesuperior /ordmasculine /guillemotright /onequarter /onehalf /threequarters "
    "/questiondown\n"
    "/Agrave /Aacute /Acircumflex /Atilde /Adieresis /Aring /AE /Ccedilla\n"
    "/Egrave /Eacute /Ecircumflex /Edieresis /Igrave /Iacute /Icircumflex /Idieresis\n"
    "/Eth /Ntilde /Ograve /Oacute /Ocircumflex /Otilde /Odieresis /multiply\n"
    "/Oslash /Ugrave /Uacute /Ucircumflex /Udieresis /Yacute /Thorn /germandbls\n"
    "/agrave /aacute /acircumflex /atilde /adieresis /aring /ae /ccedilla\n"
    "/egrave /eacute /ecircumflex /edieresis /igrave /iacute /icircumflex /idieresis\n"
    "/eth /ntilde /ograve /oacute /ocircumflex /otilde /odieresis /divide\n"
    "/oslash /ugrave /uacute /ucircumflex /udieresis /yacute /thorn /ydieresis\n";

// Starts beyond this many turns keep only their fraction: in degrees they would pass
// what a printer's reals hold to the degree.
constexpr float kStartTurnsBound = 65536.0f;

int32_t Bounded(int32_t v)
{
    const int32_t bound = TKRPostscriptGraphicContext::kEdgeBound;
    return v < -bound ? -bound : (v > bound ? bound : v);
}

TKRRect Bounded(const TKRRect& rect)
{
    return TKRRect(Bounded(rect.left), Bounded(rect.top), Bounded(rect.right),
                   Bounded(rect.bottom));
}

// The Latin-1 byte of the UTF-8 character at p, 0 for one outside Latin-1's printable
// characters, for a byte that starts none and for a character cut short; length is
// what it takes (a cut character its bytes so far). Never reads past the terminating
// NUL, which is no continuation byte.
uint8_t Latin1At(const uint8_t* p, uint32_t& length)
{
    length = 1;
    const uint32_t expected = KRUTF8SequenceLength(p[0]);
    if (expected < 2)
        return 0;
    for (; length < expected; ++length)
        if ((p[length] & 0xC0) != 0x80)
            return 0;
    if (expected != 2)
        return 0;
    const uint32_t code = static_cast<uint32_t>(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    return code >= 0xA0 ? static_cast<uint8_t>(code) : 0;
}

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
    // Helvetica in Latin-1, so that text beyond ASCII prints as written.
    Text("systemdict /ISOLatin1Encoding known not {/ISOLatin1Encoding 256 array def\n"
         "ISOLatin1Encoding 0 StandardEncoding 0 128 getinterval putinterval\n"
         "ISOLatin1Encoding 45 /minus put ISOLatin1Encoding 128 [\n");
    Text(kLatin1Upper);
    Text("] putinterval} if\n");
    Text("/Helvetica findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} "
         "forall\n/Encoding ISOLatin1Encoding def currentdict end /Helvetica-ISOLatin1 exch "
         "definefont 12 scalefont setfont\n");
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
    // ASCII goes out as it is, in runs; each other character as its Latin-1 byte in
    // octal, or "?" when Latin-1 has none.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* run = at;
    auto endRun = [&] { fStream->Write(run, static_cast<int32_t>(at - run)); };
    while (*at != 0) {
        const uint8_t byte = *at;
        if (byte < 0x80 && byte != '\\' && byte != '(' && byte != ')') {
            ++at;
            continue;
        }
        endRun();
        if (byte < 0x80) {
            const char escaped[2] = {'\\', static_cast<char>(byte)};
            fStream->Write(escaped, 2);
            ++at;
        } else {
            uint32_t length = 1;
            const uint8_t latin1 = Latin1At(at, length);
            if (latin1 == 0) {
                fStream->Write("?", 1);
            } else {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", latin1);
                fStream->Write(octal, 4);
            }
            at += length;
        }
        run = at;
    }
    endRun();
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

// "l t w h" of the rectangle within the edge bound, so no size wraps.
void TKRPostscriptGraphicContext::RectPieces(const TKRRect& rect)
{
    const TKRRect bounded = Bounded(rect);
    Integer(bounded.left);
    Text(" ");
    Integer(bounded.top);
    Text(" ");
    Integer(bounded.right - bounded.left);
    Text(" ");
    Integer(bounded.bottom - bounded.top);
}

void TKRPostscriptGraphicContext::FrameRect(const TKRRect& rect)
{
    RectPieces(rect);
    Text(" rectstroke\n");
}

void TKRPostscriptGraphicContext::FillRectWithColor(const TKRRect& rect,
                                                    const TKRColorRGB16& colour)
{
    Colour(colour);
    Text(" setrgbcolor\n");
    RectPieces(rect);
    Text(" rectfill\n");
}

// "gsave cx cy translate w h scale newpath 0 0 0.5 ": a unit circle over the rectangle,
// within the edge bound (a larger one would stop arc with limitcheck).
void TKRPostscriptGraphicContext::UnitCircleAt(const TKRRect& rect)
{
    const TKRRect bounded = Bounded(rect);
    TKRPoint centre;
    bounded.GetCenter(centre);
    Text("gsave ");
    Integer(centre.x);
    Text(" ");
    Integer(centre.y);
    Text(" translate ");
    Integer(bounded.right - bounded.left);
    Text(" ");
    Integer(bounded.bottom - bounded.top);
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

// The arc up to its end angle; false, and nothing written, when it has no angles. A
// sweep of a turn or more is the full turn, which arc draws from any start (a huge
// angle stops arc with limitcheck).
bool TKRPostscriptGraphicContext::ArcPieces(const TKRRect& rect, float start, float arc)
{
    if (std::isnan(arc) || !std::isfinite(start))
        return false;
    if (std::fabs(start) >= kStartTurnsBound)
        start = std::fmod(start, 1.0f);
    if (std::fabs(arc) >= 1.0f)
        arc = 1.0f;
    UnitCircleAt(rect);
    Real(start * 360.0f);
    Text(" ");
    Real((start + arc) * 360.0f);
    return true;
}

void TKRPostscriptGraphicContext::FrameArc(const TKRRect& rect, float start, float arc)
{
    if (ArcPieces(rect, start, arc))
        Text(" arc closepath stroke grestore\n");
}

void TKRPostscriptGraphicContext::FillArcWithColor(const TKRRect& rect, float start, float arc,
                                                   const TKRColorRGB16& colour)
{
    // The colour stays the printer's current one, as after any fill.
    SetPenColor(colour);
    if (ArcPieces(rect, start, arc))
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
    // A font scaled by 0 fails every later show.
    if (style.GetSize() == 0)
        return;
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
    const int32_t width = KRRectDetail::Sub(source.right, source.left);
    const int32_t height = KRRectDetail::Sub(source.bottom, source.top);
    fImage = Image();
    // An image of Width or Height 0 stops the printer (undefinedresult): none at all.
    if (width <= 0 || height <= 0) {
        fImage.state = Image::kEmpty;
        return;
    }
    fImage.state = Image::kOpen;
    fImage.planes = cmyk ? 4 : 3;
    fImage.width = width;
    fImage.height = height;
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

// One pixel into the open image; a row ends on a whole byte, and the image on a whole
// string of the header, so the printer takes neither pads as pixels nor what follows
// as data.
void TKRPostscriptGraphicContext::ImagePixel(const char* digits)
{
    const int32_t pixelDigits = 3 * fImage.planes;
    fStream->Write(digits, pixelDigits);
    fImage.digits += pixelDigits;
    if (++fImage.column < fImage.width)
        return;
    fImage.column = 0;
    if ((fImage.width * pixelDigits) % 2 != 0) {
        Text("0");
        ++fImage.digits;
    }
    if (++fImage.rows < fImage.height)
        return;
    const int64_t stringDigits = 2 * fImage.planes * fImage.width;
    const int64_t rest = fImage.digits % stringDigits;
    if (rest != 0)
        WriteZeros(stringDigits - rest);
}

void TKRPostscriptGraphicContext::WriteZeros(int64_t count)
{
    static const char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
    while (count > 0) {
        const int32_t piece = count < 64 ? static_cast<int32_t>(count) : 64;
        fStream->Write(kZeros, piece);
        fImage.digits += piece;
        count -= piece;
    }
}

void TKRPostscriptGraphicContext::WriteImageData(const KRSamplePlane* const* planes,
                                                 int32_t planeCount, const TKRRect& rect)
{
    // After an empty source there is no image to take the data.
    if (fImage.state == Image::kEmpty)
        return;
    // Counted in 64 bits: wide images must not wrap a counter and read outside.
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    // Without a header this call is a whole image of the rectangle's size.
    const bool alone = fImage.state == Image::kNone;
    if (alone && width > 0 && height > 0) {
        fImage.state = Image::kOpen;
        fImage.planes = planeCount;
        fImage.width = width;
        fImage.height = height;
    }
    const int32_t lineDigits = planeCount == 4 ? 72 : 63; // 6 or 7 pixels a line
    // A pixel outside a plane's samples (a negative column, one past the row, a row past
    // the last) is read as 0, as the padding is: the header still counts it.
    auto sampleAt = [](const KRSamplePlane& plane, int64_t y, int64_t x) -> uint16_t {
        const int64_t rowSamples = (static_cast<int64_t>(plane.rowBytes) + 1) / 2;
        if (!plane.samples || x < 0 || x >= rowSamples)
            return 0;
        const int64_t at = y * rowSamples + x;
        return at < static_cast<int64_t>(plane.sampleCount) ? plane.samples[at] : 0;
    };

    // Pixels of the other kind than the header's, or beyond its last row, would be run
    // as PostScript.
    const bool takes = fImage.state == Image::kOpen && fImage.planes == planeCount;
    int32_t sinceBreak = 0;
    char pixel[12];
    for (int64_t y = 0; takes && width > 0 && y < height && fImage.rows < fImage.height; ++y) {
        for (int64_t x = rect.left; x < rect.right && fImage.rows < fImage.height; ++x) {
            for (int32_t p = 0; p < planeCount; ++p)
                PutHex3(pixel + 3 * p, TwelveBits(sampleAt(*planes[p], y, x)));
            ImagePixel(pixel);
            sinceBreak += 3 * planeCount;
            if (sinceBreak == lineDigits) {
                Text("\n");
                sinceBreak = 0;
            }
        }
    }
    Text("\n");
    if (alone)
        fImage = Image();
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

void TKRPostscriptGraphicContext::EndImage()
{
    const bool empty = fImage.state == Image::kEmpty;
    fImage = Image();
    if (!empty)
        Text("\ngrestore\n");
}

void KRNewPostscriptGraphicContext(TKRCountedPtr<IKRGraphicContext>* context,
                                   TKRPrintManager* manager, int32_t pageLeft, int32_t paperHeight,
                                   uint16_t resolution, uint8_t flag)
{
    if (context == nullptr)
        return;
    TKRCountedPtrOut<IKRGraphicContext> out(context);
    out.AdoptNew(new TKRPostscriptGraphicContext(manager, pageLeft, paperHeight, resolution, flag));
}
