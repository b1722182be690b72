/*
 * Implements a graphics context that writes down the calls it receives, one line of text each, in
 * fCalls. An override records first and then does one of three things: it passes the call to
 * TKRGraphicContext, answers from state kept in fields such as fClip and fTransparency, or answers
 * from values a test has set beforehand. Because recording comes first, any calls the base class
 * makes back into the object land after the call that caused them. CallsNamed, Count and Names
 * read the list, and contexts made for a device can be found again through g_lastDeviceContext.
 */
#include "KRRecordingContext.h"

#include <cstdio>
#include <sstream>

#include "KRDynamicString.h"
#include "KROffscreen.h"
#include "KRPolygon.h"
#include "KRRegion.h"

namespace {

// The clip of a context without one.
const TKRRect kUnlimited(-32767, -32767, 32767, 32767);

// A borrowed pointer that keeps nothing alive. A newer device context replaces it, and when that
// one is destroyed it becomes null rather than going back to an earlier context that may still
// exist.
KRRecordingContext* g_lastDeviceContext = nullptr;

// One overload for each kind of argument that Record is given.
std::string Word(int32_t v) { return std::to_string(v); }
std::string Word(uint32_t v) { return std::to_string(v); }
std::string Word(int16_t v) { return std::to_string(v); }
// Without this overload a bool would be promoted to int and recorded as 1 or 0.
std::string Word(bool v) { return v ? "true" : "false"; }
std::string Word(float v)
{
    // %g keeps six significant digits and drops trailing zeros, so 0.25f reads 0.25 and 1.0f reads
    // 1.
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}
// These go through the public Text functions, so a test that builds its expected line with Text
// gets the same format.
std::string Word(const TKRRect& v) { return KRRecordingContext::Text(v); }
std::string Word(const TKRPoint& v) { return KRRecordingContext::Text(v); }
std::string Word(const TKRColorRGB16& v) { return KRRecordingContext::Text(v); }
std::string Word(const TKRString& v) { return KRRecordingContext::Text(v); }
std::string Word(const TKRTextStyle& v) { return KRRecordingContext::Text(v); }
// Writes out all the points, as in "polygon{(0 0) (4 0) (4 3)}"; a polygon without points gives
// "polygon{}".
std::string Word(const TKRPolygon& v)
{
    std::string out = "polygon{";
    const TKRPoint* points = v.GetPoints();
    for (int32_t i = 0; i < v.GetPointCount(); ++i)
        out += (i ? " " : "") + KRRecordingContext::Text(points[i]);
    return out + "}";
}
// Only whether a pointer is null is recorded, because addresses change from run to run and could
// not be compared with fixed text.
template <class T> std::string Word(T* v) { return v ? "ptr" : "null"; }
std::string Word(KRPixelEffectRoutine v) { return v ? "ptr" : "null"; }

} // namespace

// The order is left, top, right, bottom, as in "[5 10 80 30]", so the last two numbers are edges
// and not a size.
std::string KRRecordingContext::Text(const TKRRect& rect)
{
    return "[" + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
           std::to_string(rect.right) + " " + std::to_string(rect.bottom) + "]";
}

std::string KRRecordingContext::Text(const TKRPoint& point)
{
    return "(" + std::to_string(point.x) + " " + std::to_string(point.y) + ")";
}

// Channels are padded to four lower-case hex digits: 65535, 0, 32768 gives "rgb(ffff,0000,8000)".
std::string KRRecordingContext::Text(const TKRColorRGB16& colour)
{
    char text[40];
    std::snprintf(text, sizeof text, "rgb(%04x,%04x,%04x)", colour.red, colour.green, colour.blue);
    return text;
}

// The length is passed explicitly, so a zero byte inside the text does not cut it short. Quotes
// within the text are not escaped.
std::string KRRecordingContext::Text(const TKRString& text)
{
    return "\"" + std::string(text.GetCString(), text.GetByteLength()) + "\"";
}

// Gives the standard style number, the quoted font name, the size and the face, in that order.
std::string KRRecordingContext::Text(const TKRTextStyle& style)
{
    TKRString255 name;
    style.GetFontName(name);
    return "style{" + std::to_string(style.GetStandardStyle()) + " " + Text(name) + " " +
           std::to_string(style.GetSize()) + " " + std::to_string(style.GetFace()) + "}";
}

// Turns each argument into text through the Word overloads and joins them with commas: MoveTo with
// 3 and -4 becomes "MoveTo(3, -4)", and a call without arguments becomes "GetOrigin()". An
// overload for a new argument type belongs above this template, where the lookup of Word can find
// it.
template <class... A> void KRRecordingContext::Record(const char* name, const A&... args)
{
    // The empty first element keeps the array from having zero length when there are no arguments;
    // the loop therefore starts at 1.
    const std::string words[] = {std::string(), Word(args)...};
    std::string line = name;
    line += "(";
    for (size_t i = 1; i < sizeof words / sizeof words[0]; ++i) {
        if (i > 1)
            line += ", ";
        line += words[i];
    }
    line += ")";
    fCalls.push_back(line);
}

KRRecordingContext::KRRecordingContext() : fClip(kUnlimited), fTransparency(0.0f) {}

// Only the context that was made last clears the global pointer; destroying an older one leaves it
// alone.
KRRecordingContext::~KRRecordingContext()
{
    if (g_lastDeviceContext == this)
        g_lastDeviceContext = nullptr;
    // Called last, when KRLastRecordingDeviceContext no longer returns this object. The fields are
    // still intact here, so the hook can read the recorded calls, but it must not keep the
    // pointer.
    if (onDestroy)
        onDestroy(this);
}

// Returns the full lines in the order they were recorded.
std::vector<std::string> KRRecordingContext::CallsNamed(const std::string& name) const
{
    std::vector<std::string> out;
    for (const std::string& call : fCalls)
        if (call.compare(0, name.size() + 1, name + "(") == 0)
            out.push_back(call);
    return out;
}

int KRRecordingContext::Count(const std::string& name) const
{
    return static_cast<int>(CallsNamed(name).size());
}

// Gives the order of calls without their arguments, separated by single spaces, such as "SetPen
// MoveTo LineTo"; it is empty when nothing was recorded.
std::string KRRecordingContext::Names() const
{
    std::string out;
    for (const std::string& call : fCalls) {
        if (!out.empty())
            out += " ";
        // A name holds no bracket, so the first one ends it, even when a text argument has
        // brackets of its own.
        out += call.substr(0, call.find('('));
    }
    return out;
}

void KRRecordingContext::SetOrigin(const TKRPoint& origin)
{
    Record("SetOrigin", origin);
    TKRGraphicContext::SetOrigin(origin);
}

void KRRecordingContext::GetOrigin(TKRPoint& origin)
{
    Record("GetOrigin");
    TKRGraphicContext::GetOrigin(origin);
}

// The clip rectangle is kept in fClip alone; ResetClip, ClipToRect and GetClipBounds do not call
// the base class.
void KRRecordingContext::ResetClip()
{
    Record("ResetClip");
    fClip = kUnlimited;
}

// Clips add up: each call can only narrow the current rectangle until ResetClip widens it again.
void KRRecordingContext::ClipToRect(const TKRRect& rect)
{
    Record("ClipToRect", rect);
    TKRRect clip = fClip;
    // Rectangles that do not meet give a fixed empty clip: [0 0 10 10] followed by [20 20 30 30]
    // leaves [0 0 0 0].
    if (!clip.Intersect(rect, true))
        clip = TKRRect(0, 0, 0, 0);
    fClip = clip;
}

// The excluded area is recorded but not taken out of fClip, so GetClipBounds answers the same
// before and after.
void KRRecordingContext::ClipOutRect(const TKRRect& rect) { Record("ClipOutRect", rect); }

void KRRecordingContext::GetClipBounds(TKRRect& bounds)
{
    Record("GetClipBounds");
    bounds = fClip;
}

// The region goes to the base class and this override does not touch fClip, so the bounds reported
// by GetClipBounds do not come from it.
void KRRecordingContext::SetClipRegion(const TKRRegion* region)
{
    Record("SetClipRegion", region);
    TKRGraphicContext::SetClipRegion(region);
}

TKRRegion* KRRecordingContext::GetClipRegion(bool copy)
{
    Record("GetClipRegion", copy);
    return TKRGraphicContext::GetClipRegion(copy);
}

// Nothing is scrolled. The two rectangles the caller gets back are whatever the test put in
// scrollFirstAnswer and scrollSecondAnswer; being outputs, they are not recorded.
void KRRecordingContext::ScrollRect(const TKRRect& rect, int32_t dx, int32_t dy, TKRRect& first,
                                    TKRRect& second)
{
    Record("ScrollRect", rect, dx, dy);
    first = scrollFirstAnswer;
    second = scrollSecondAnswer;
}

bool KRRecordingContext::GetPixelColor(TKRColorRGB16& colour, int32_t x, int32_t y)
{
    Record("GetPixelColor", x, y);
    // When pixelsAnswer is false the caller's colour is left as it was, so a caller has to check
    // the result before using it.
    if (pixelsAnswer)
        colour = pixelColour;
    return pixelsAnswer;
}

void KRRecordingContext::SetPixelColor(int32_t x, int32_t y, const TKRColorRGB16& colour)
{
    Record("SetPixelColor", x, y, colour);
}

// The pen is stored through StorePenState, with the colour split into channels, and the base
// class's SetPen is not called.
void KRRecordingContext::SetPen(uint32_t mode, uint32_t pattern, uint32_t width,
                                const TKRColorRGB16& colour)
{
    Record("SetPen", mode, pattern, width, colour);
    StorePenState(mode, pattern, width, colour.red, colour.green, colour.blue);
}

void KRRecordingContext::GetPen(uint32_t& mode, uint32_t& pattern, uint32_t& width,
                                TKRColorRGB16& colour)
{
    Record("GetPen");
    TKRGraphicContext::GetPen(mode, pattern, width, colour);
}

void KRRecordingContext::SetDefaultPen()
{
    Record("SetDefaultPen");
    TKRGraphicContext::SetDefaultPen();
}

void KRRecordingContext::GetFillColor(TKRColorRGB16& colour)
{
    Record("GetFillColor");
    TKRGraphicContext::GetFillColor(colour);
}

void KRRecordingContext::GetBackColor(TKRColorRGB16& colour)
{
    Record("GetBackColor");
    TKRGraphicContext::GetBackColor(colour);
}

void KRRecordingContext::GetPenColor(TKRColorRGB16& colour)
{
    Record("GetPenColor");
    TKRGraphicContext::GetPenColor(colour);
}

// The three colour setters write their field directly and skip the base class's setters, while the
// matching getters above do ask the base class.
void KRRecordingContext::SetFillColor(const TKRColorRGB16& colour)
{
    Record("SetFillColor", colour);
    fFillColor = colour;
}

void KRRecordingContext::SetBackColor(const TKRColorRGB16& colour)
{
    Record("SetBackColor", colour);
    fBackColor = colour;
}

void KRRecordingContext::SetPenColor(const TKRColorRGB16& colour)
{
    Record("SetPenColor", colour);
    fPenColor = colour;
}

// From here to LineTo the calls are only recorded. No pen position is kept, so MoveBy and LineBy
// show the distances as given and not the point reached.
void KRRecordingContext::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Record("DrawLine", x1, y1, x2, y2);
}

void KRRecordingContext::MoveBy(int32_t dx, int32_t dy) { Record("MoveBy", dx, dy); }

void KRRecordingContext::MoveTo(int32_t x, int32_t y) { Record("MoveTo", x, y); }

void KRRecordingContext::LineBy(int32_t dx, int32_t dy) { Record("LineBy", dx, dy); }

void KRRecordingContext::LineTo(int32_t x, int32_t y) { Record("LineTo", x, y); }

void KRRecordingContext::EraseRect(const TKRRect& rect) { Record("EraseRect", rect); }

void KRRecordingContext::InvertRect(const TKRRect& rect) { Record("InvertRect", rect); }

// Unlike the rectangle calls around it, this one also runs the base version, so any drawing that
// version does through this object is recorded after it.
void KRRecordingContext::HighlightRect(const TKRRect& rect)
{
    Record("HighlightRect", rect);
    TKRGraphicContext::HighlightRect(rect);
}

void KRRecordingContext::FrameRect(const TKRRect& rect) { Record("FrameRect", rect); }

void KRRecordingContext::FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    Record("FillRectWithColor", rect, colour);
}

void KRRecordingContext::PaintRect(const TKRRect& rect) { Record("PaintRect", rect); }

void KRRecordingContext::ShadeRect(const TKRRect& rect) { Record("ShadeRect", rect); }

void KRRecordingContext::FrameRoundRect(const TKRRect& rect, int32_t radius)
{
    Record("FrameRoundRect", rect, radius);
}

void KRRecordingContext::FillRoundRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour,
                                                int32_t radius)
{
    Record("FillRoundRectWithColor", rect, colour, radius);
}

void KRRecordingContext::PaintRoundRect(const TKRRect& rect, int32_t radius)
{
    Record("PaintRoundRect", rect, radius);
}

void KRRecordingContext::FrameOval(const TKRRect& rect) { Record("FrameOval", rect); }

void KRRecordingContext::FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour)
{
    Record("FillOvalWithColor", rect, colour);
}

void KRRecordingContext::PaintOval(const TKRRect& rect) { Record("PaintOval", rect); }

// The fractions are recorded as given, without conversion to degrees: "FrameArc([0 0 10 20], 0.25,
// 0.5)".
void KRRecordingContext::FrameArc(const TKRRect& rect, float start, float arc)
{
    Record("FrameArc", rect, start, arc);
}

void KRRecordingContext::PaintArc(const TKRRect& rect, float start, float arc)
{
    Record("PaintArc", rect, start, arc);
}

void KRRecordingContext::FillArcWithColor(const TKRRect& rect, float start, float arc,
                                          const TKRColorRGB16& colour)
{
    Record("FillArcWithColor", rect, start, arc, colour);
}

void KRRecordingContext::FramePolygon(const TKRPolygon& polygon)
{
    Record("FramePolygon", polygon);
}

void KRRecordingContext::FillPolygonWithColor(const TKRPolygon& polygon,
                                              const TKRColorRGB16& colour)
{
    Record("FillPolygonWithColor", polygon, colour);
}

void KRRecordingContext::PaintPolygon(const TKRPolygon& polygon)
{
    Record("PaintPolygon", polygon);
}

// Alignment and flags are recorded in decimal, so a flag written as 0x20 in a test reads 32 here.
void KRRecordingContext::DrawTextInRect(const TKRRect& rect, const TKRString& text,
                                        uint32_t alignment, uint32_t flags)
{
    Record("DrawTextInRect", rect, text, alignment, flags);
}

void KRRecordingContext::TruncateTextWithStyle(TKRString& text, int16_t maxWidth, uint32_t flags,
                                               const TKRTextStyle& style)
{
    // The text is recorded before the base class gets to work on it, so the line shows it as it
    // was passed in, not as it was cut.
    Record("TruncateTextWithStyle", text, maxWidth, flags, style);
    TKRGraphicContext::TruncateTextWithStyle(text, maxWidth, flags, style);
}

void KRRecordingContext::TruncateText(TKRString& text, int16_t maxWidth, uint32_t flags)
{
    Record("TruncateText", text, maxWidth, flags);
    TKRGraphicContext::TruncateText(text, maxWidth, flags);
}

uint32_t KRRecordingContext::GetTextWidthWithStyle(const TKRString& text, const TKRTextStyle& style)
{
    Record("GetTextWidthWithStyle", text, style);
    return TKRGraphicContext::GetTextWidthWithStyle(text, style);
}

// Every character counts as charWidth wide, which makes the widths independent of installed fonts:
// with charWidth 7, five characters measure 35. The count is of characters, not bytes. The other
// measuring calls go to the base class instead.
uint32_t KRRecordingContext::GetTextWidth(const TKRString& text)
{
    Record("GetTextWidth", text);
    return static_cast<uint32_t>(charWidth) * text.GetCharCount();
}

float KRRecordingContext::GetTextWidthWithStyleF(const TKRString& text, const TKRTextStyle& style)
{
    Record("GetTextWidthWithStyleF", text, style);
    return TKRGraphicContext::GetTextWidthWithStyleF(text, style);
}

float KRRecordingContext::GetTextWidthF(const TKRString& text)
{
    Record("GetTextWidthF", text);
    return TKRGraphicContext::GetTextWidthF(text);
}

int32_t KRRecordingContext::GetCharIndexAtOffset(int32_t offset, const TKRString& text)
{
    Record("GetCharIndexAtOffset", offset, text);
    return TKRGraphicContext::GetCharIndexAtOffset(offset, text);
}

int32_t KRRecordingContext::GetCharIndexAtOffsetWithStyle(int32_t offset, const TKRString& text,
                                                          const TKRTextStyle& style)
{
    Record("GetCharIndexAtOffsetWithStyle", offset, text, style);
    return TKRGraphicContext::GetCharIndexAtOffsetWithStyle(offset, text, style);
}

void KRRecordingContext::SetTextStyle(const TKRTextStyle& style)
{
    Record("SetTextStyle", style);
    // The field already holds the new style when the base version runs.
    fTextStyle = style;
    TKRGraphicContext::SetTextStyle(style);
}

void KRRecordingContext::SetTextColor(const TKRColorRGB16& colour)
{
    Record("SetTextColor", colour);
    TKRGraphicContext::SetTextColor(colour);
}

void KRRecordingContext::GetTextStyle(TKRTextStyle& style)
{
    Record("GetTextStyle");
    TKRGraphicContext::GetTextStyle(style);
}

void KRRecordingContext::GetTextColor(TKRColorRGB16& colour)
{
    Record("GetTextColor");
    TKRGraphicContext::GetTextColor(colour);
}

// The font information is an output, so only the style appears in the recorded line.
void KRRecordingContext::GetFontInfoWithStyle(const TKRTextStyle& style, TKRFontInfo& info)
{
    Record("GetFontInfoWithStyle", style);
    TKRGraphicContext::GetFontInfoWithStyle(style, info);
}

void KRRecordingContext::GetFontInfo(TKRFontInfo& info)
{
    Record("GetFontInfo");
    TKRGraphicContext::GetFontInfo(info);
}

// The offscreen and pixel calls from here to ApplyPixelEffect record their pointers merely as
// "ptr" or "null", then pass all arguments on unchanged. A test can tell from the line that an
// engine was given, but not which one.
void KRRecordingContext::CopyOffscreen(TKROffscreen* destination, const TKRRect& srcRect,
                                       const TKRRect& dstRect)
{
    Record("CopyOffscreen", destination, srcRect, dstRect);
    TKRGraphicContext::CopyOffscreen(destination, srcRect, dstRect);
}

void KRRecordingContext::CopyOffscreenWithMode(IKRGraphicContext* destination,
                                               const TKRRect& srcRect, const TKRRect& dstRect,
                                               TKRPixelFX* engine, bool blitFlag, bool effectFlag)
{
    Record("CopyOffscreenWithMode", destination, srcRect, dstRect, engine, blitFlag, effectFlag);
    TKRGraphicContext::CopyOffscreenWithMode(destination, srcRect, dstRect, engine, blitFlag,
                                             effectFlag);
}

void KRRecordingContext::DrawOffscreenBlended(TKROffscreen* source, const TKRRect& srcRect,
                                              const TKRRect& dstRect, const TKRRect& clipRect,
                                              TKRPixelFX* engine, bool blitFlag, bool effectFlag)
{
    Record("DrawOffscreenBlended", source, srcRect, dstRect, clipRect, engine, blitFlag,
           effectFlag);
    TKRGraphicContext::DrawOffscreenBlended(source, srcRect, dstRect, clipRect, engine, blitFlag,
                                            effectFlag);
}

void KRRecordingContext::DrawOffscreenMasked(const TKRPixelBufferInfo* source,
                                             const TKRRect& srcRect, const TKRRect& dstRect,
                                             const TKRRect& clipRect, TKRPixelFX* engine,
                                             bool blitFlag, bool effectFlag)
{
    Record("DrawOffscreenMasked", source, srcRect, dstRect, clipRect, engine, blitFlag, effectFlag);
    TKRGraphicContext::DrawOffscreenMasked(source, srcRect, dstRect, clipRect, engine, blitFlag,
                                           effectFlag);
}

void KRRecordingContext::DrawPixelMapWithColor(const TKRPackedMask* source, const TKRRect& srcRect,
                                               const TKRRect& dstRect, const TKRColorRGB16& colour,
                                               TKRPixelFX* engine, const TKRRect& clipRect)
{
    Record("DrawPixelMapWithColor", source, srcRect, dstRect, colour, engine, clipRect);
    TKRGraphicContext::DrawPixelMapWithColor(source, srcRect, dstRect, colour, engine, clipRect);
}

void KRRecordingContext::ApplyPixelEffect(TKRPixelFX* engine, const TKRRect& clipRect,
                                          const TKRRect& dstRect, KRPixelEffectRoutine routine,
                                          TKRPixelEffectParams* params)
{
    // Both routine and params appear only as "ptr" or "null"; whether the routine is ever called
    // is up to the base version.
    Record("ApplyPixelEffect", engine, clipRect, dstRect, routine, params);
    TKRGraphicContext::ApplyPixelEffect(engine, clipRect, dstRect, routine, params);
}

void KRRecordingContext::ReservedAfterPixelEffect(uint32_t first, uint32_t second)
{
    Record("ReservedAfterPixelEffect", first, second);
}

// The value is kept exactly as given, with no limit to a range, and GetTransparency returns it
// without asking the base class.
void KRRecordingContext::SetTransparency(float transparency)
{
    Record("SetTransparency", transparency);
    fTransparency = transparency;
}

float KRRecordingContext::GetTransparency()
{
    Record("GetTransparency");
    return fTransparency;
}

// The transparency passed here belongs to this one call; the override does not store it in
// fTransparency.
void KRRecordingContext::FillRectWithTransparency(const TKRRect& rect, const TKRColorRGB16& colour,
                                                  float transparency)
{
    Record("FillRectWithTransparency", rect, colour, transparency);
    TKRGraphicContext::FillRectWithTransparency(rect, colour, transparency);
}

// Answers with the device given to KRNewRecordingDeviceContext, or with whatever a test has stored
// in the field.
KRDeviceContext KRRecordingContext::GetPlatformHandle()
{
    Record("GetPlatformHandle");
    return platformHandle;
}

void KRRecordingContext::GetTargetPixelMap(const TKRPixelBufferInfo*& map)
{
    Record("GetTargetPixelMap");
    TKRGraphicContext::GetTargetPixelMap(map);
}

int32_t KRRecordingContext::ReleaseTargetOffscreenRef(uint32_t first, uint32_t second,
                                                      IKRUnknown*& object)
{
    // The object is recorded as the caller passed it in; a value the base class puts there does
    // not show.
    Record("ReleaseTargetOffscreenRef", first, second, object);
    return TKRGraphicContext::ReleaseTargetOffscreenRef(first, second, object);
}

void KRRecordingContext::ReservedBeforeAdoptClip(uint32_t word)
{
    Record("ReservedBeforeAdoptClip", word);
}

// The region is handed on to the base class; nothing is kept or freed here.
void KRRecordingContext::AdoptClipRegion(TKRRegion* region)
{
    Record("AdoptClipRegion", region);
    TKRGraphicContext::AdoptClipRegion(region);
}

// Unlike DrawTextInRect, which is only recorded, this also runs the base version.
void KRRecordingContext::DrawTextAt(float x, float y, const TKRString& text, uint32_t flags)
{
    Record("DrawTextAt", x, y, text, flags);
    TKRGraphicContext::DrawTextAt(x, y, text, flags);
}

// The answer is fixed by the test and does not depend on the text, the style or the width.
uint32_t KRRecordingContext::GetTextBounds(const TKRString& text, const TKRTextStyle& style,
                                           uint32_t maxWidth, uint32_t flags)
{
    Record("GetTextBounds", text, style, maxWidth, flags);
    return textBoundsAnswer;
}

void KRRecordingContext::ReservedAfterTextBounds(uint32_t word)
{
    Record("ReservedAfterTextBounds", word);
}

TKROffscreen* KRRecordingContext::GetTargetOffscreen()
{
    Record("GetTargetOffscreen");
    return TKRGraphicContext::GetTargetOffscreen();
}

void KRRecordingContext::DetachTargetOffscreen()
{
    Record("DetachTargetOffscreen");
    TKRGraphicContext::DetachTargetOffscreen();
}

void KRRecordingContext::GetDrawableBounds(TKRRect& bounds)
{
    Record("GetDrawableBounds");
    TKRGraphicContext::GetDrawableBounds(bounds);
}

// Makes a context for the device and gives it to the caller's counted pointer. The global keeps
// only a plain pointer to it, so the context lives as long as counted references do.
void KRNewRecordingDeviceContext(KRDeviceContext device, TKRCountedPtr<TKRGraphicContext>* context)
{
    TKRCountedPtrOut<TKRGraphicContext> out(context);
    auto* made = new KRRecordingContext;
    // Set before the object is handed over, so whoever receives it already sees the right device.
    made->platformHandle = device;
    out.AdoptNew(made);
    g_lastDeviceContext = made;
}

// Returns null before the first device context is made and after the newest one is destroyed. The
// caller must not release the result.
KRRecordingContext* KRLastRecordingDeviceContext() { return g_lastDeviceContext; }
