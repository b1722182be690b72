/*
 * Moves text styles, window records, rectangles, colours and points between memory and a
 * TKRiostream, one field at a time. The stream holds no field names, so the order of the calls is
 * the format, and a reader must follow it exactly. Rectangles, colours and points share one field
 * list for both directions, while the text style's order is written out twice and has to be
 * changed in both places.
 */
#include "KRRecordFields.h"

void KRWriteTextStyleFields(TKRiostream& stream, const TKRTextStyle& style)
{
    stream.WriteULong(style.face);
    stream.WriteUShort(style.size);
    stream.WriteText(style.fontName);
}

void KRReadTextStyleFields(TKRiostream& stream, TKRTextStyle& style)
{
    // The stream carries face as 32 bits but the record keeps 16, so it passes through a wider
    // local and the upper half is dropped.
    uint32_t face = style.face;
    stream.ReadULong(face);
    style.face = static_cast<uint16_t>(face);
    stream.ReadUShort(style.size);
    // This field is not in the stream, so it is cleared rather than left at the caller's old
    // value.
    style.reserved = 0;
    stream.ReadText(style.fontName);
}

void KRReadWindowInfoFields(TKRiostream& stream, TKRWindowInfo& info)
{
    stream.ReadULong(info.kind);
    // The array order is the stream order of these one-byte flags, not a free choice.
    uint8_t* const flags[] = {&info.closeBox, &info.resizable, &info.floating, &info.toggle,
                              &info.zoomBox,  &info.dockable,  &info.clickS};
    for (uint8_t* flag : flags)
        stream.ReadUChar(*flag);
    stream.ReadText(info.title);
    KRReadRectFields(stream, info.bounds);
    stream.ReadULong(info.sizeState);
    stream.ReadUChar(info.docked);
    stream.ReadULong(info.growState);
    stream.ReadUChar(info.initiallyVisible);
}

namespace {

// Each record's field order, written down once for both directions: f gets every
// field in the order it travels.
template <class Rect, class F> void RectFields(Rect& rect, F f)
{
    f(rect.top);
    f(rect.left);
    f(rect.bottom);
    f(rect.right);
}

template <class Colour, class F> void RGBColorFields(Colour& colour, F f)
{
    f(colour.red);
    f(colour.green);
    f(colour.blue);
}

template <class Point, class F> void PointFields(Point& point, F f)
{
    f(point.x);
    f(point.y);
}

} // namespace

void KRWriteRectFields(TKRiostream& stream, const TKRRect& rect)
{
    RectFields(rect, [&](int32_t value) { stream.WriteLong(value); });
}

void KRReadRectFields(TKRiostream& stream, TKRRect& rect)
{
    RectFields(rect, [&](int32_t& value) { stream.ReadLong(value); });
}

void KRWriteRGBColorFields(TKRiostream& stream, const TKRColorRGB16& colour)
{
    RGBColorFields(colour, [&](uint16_t value) { stream.WriteUShort(value); });
}

void KRReadRGBColorFields(TKRiostream& stream, TKRColorRGB16& colour)
{
    RGBColorFields(colour, [&](uint16_t& value) { stream.ReadUShort(value); });
}

void KRWritePointFields(TKRiostream& stream, const TKRPoint& point)
{
    PointFields(point, [&](int32_t value) { stream.WriteLong(value); });
}

void KRReadPointFields(TKRiostream& stream, TKRPoint& point)
{
    PointFields(point, [&](int32_t& value) { stream.ReadLong(value); });
}
