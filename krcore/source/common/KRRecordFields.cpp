#include "KRRecordFields.h"

void KRWriteTextStyleFields(TKRiostream& stream, const TKRTextStyle& style)
{
    stream.WriteULong(style.face);
    stream.WriteUShort(style.size);
    stream.WriteText(style.fontName);
}

void KRReadTextStyleFields(TKRiostream& stream, TKRTextStyle& style)
{
    uint32_t face = style.face;
    stream.ReadULong(face);
    style.face = static_cast<uint16_t>(face);
    stream.ReadUShort(style.size);
    style.reserved = 0;
    stream.ReadText(style.fontName);
}

void KRReadWindowInfoFields(TKRiostream& stream, TKRWindowInfo& info)
{
    stream.ReadULong(info.kind);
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

void KRWriteRectFields(TKRiostream& stream, const TKRRect& rect)
{
    stream.WriteLong(rect.top);
    stream.WriteLong(rect.left);
    stream.WriteLong(rect.bottom);
    stream.WriteLong(rect.right);
}

void KRReadRectFields(TKRiostream& stream, TKRRect& rect)
{
    stream.ReadLong(rect.top);
    stream.ReadLong(rect.left);
    stream.ReadLong(rect.bottom);
    stream.ReadLong(rect.right);
}

void KRWriteRGBColorFields(TKRiostream& stream, const TKRColorRGB16& colour)
{
    stream.WriteUShort(colour.red);
    stream.WriteUShort(colour.green);
    stream.WriteUShort(colour.blue);
}

void KRReadRGBColorFields(TKRiostream& stream, TKRColorRGB16& colour)
{
    stream.ReadUShort(colour.red);
    stream.ReadUShort(colour.green);
    stream.ReadUShort(colour.blue);
}

void KRWritePointFields(TKRiostream& stream, const TKRPoint& point)
{
    stream.WriteLong(point.x);
    stream.WriteLong(point.y);
}

void KRReadPointFields(TKRiostream& stream, TKRPoint& point)
{
    stream.ReadLong(point.x);
    stream.ReadLong(point.y);
}
